// The Ogg Vorbis decoder on arbitrary bytes: open (scan, headers, comments),
// a bounded decode, a loop restart and a little more; no crash, no hang.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "audio/ogg_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("ogg", MFD_CLOEXEC);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) abort();
  audio::SoundSourceFile file;
  if (!file.Attach(fd)) abort();
  audio::COggDecodeUser decoder;
  audio::WaveFormat format;
  format.channels = 2;
  format.samples_per_sec = 44100;
  format.bits_per_sample = static_cast<uint16_t>(size % 3 == 0 ? 8 : size % 3 == 1 ? 16 : 24);
  decoder.Init(format, 1 << 20);
  audio::SampleLoop loop;
  // A window that reaches past the data must end with it.
  if (decoder.Open(&file, size + 4096, 0, &loop)) {
    std::vector<uint8_t> staging(decoder.format().avg_bytes_per_sec ? decoder.format().avg_bytes_per_sec : 1);
    size_t total = 0;
    int32_t state = 0;
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 4 && state <= 1 && total < (8u << 20); ++i)
        total += decoder.Read(staging.data(), static_cast<uint32_t>(staging.size()), state);
      decoder.RestartAt(loop.start == 0xFFFFFFFFu ? 100 : loop.start % 1000000);
      state = 0;
    }
  }
  audio::TakeSoundMessages();
  close(fd);
  return 0;
}
