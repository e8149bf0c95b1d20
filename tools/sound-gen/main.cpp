// sound-gen LIST OUT.wav|OUT.ogg [--quality Q]: see sound_gen.h for the list.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/sound-gen/sound_gen.h"

int main(int argc, char** argv) {
  // The count is tested first, so argv[3] is read only when it exists. The option is accepted only
  // after both paths.
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--quality")) {
    std::cerr << "usage: sound-gen LIST OUT.wav|OUT.ogg [--quality Q]\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "sound-gen: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  sound_gen::ToneList list;
  std::string error;
  if (!sound_gen::ParseToneList(text.str(), list, &error)) {
    std::cerr << "sound-gen: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  const std::string out_path = argv[2];
  std::vector<uint8_t> bytes;
  // The length test keeps the subtraction from wrapping on short names. Every name without a
  // lower-case ".ogg" ending gets WAV data, and the quality value is read only on the Ogg path.
  if (out_path.size() > 4 && out_path.substr(out_path.size() - 4) == ".ogg") {
    const float quality = argc == 5 ? std::stof(argv[4]) : 0.4f;
    if (!sound_gen::EncodeOgg(list, quality, bytes, &error)) {
      std::cerr << "sound-gen: " << error << "\n";
      return 1;
    }
  } else {
    bytes = sound_gen::EncodeWav(list);
  }
  std::ofstream out(out_path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // One test covers both a failed open and a failed write, since a stream that did not open stays
  // in the failed state.
  if (!out) {
    std::cerr << "sound-gen: cannot write " << out_path << "\n";
    return 1;
  }
  return 0;
}
