// The MP3 decoder on arbitrary bytes: tag trims, the header check, a bounded
// frame-by-frame decode, a rewind; no crash, no hang, no read past the window.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "audio/mp3_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("mp3", MFD_CLOEXEC);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) abort();
  audio::SoundSourceFile file;
  if (!file.Attach(fd)) abort();
  audio::Mp3Decoder decoder;
  if (decoder.Open(&file, size, 0)) {
    if (decoder.window_start() + decoder.window_size() > size) abort();
    for (int pass = 0; pass < 2; ++pass) {
      const uint8_t* pcm = nullptr;
      size_t bytes = 0;
      for (int frame = 0; frame < 2000 && decoder.Convert(&pcm, &bytes); ++frame) {
        if (bytes > 1152 * 2 * 2 * 4) abort();
      }
      decoder.Rewind();
    }
  }
  audio::TakeSoundMessages();
  close(fd);
  return 0;
}
