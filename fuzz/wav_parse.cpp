// The RIFF/WAVE parse on arbitrary bytes, with and without an entry size:
// whatever it accepts lies inside the entry and has a format with frames.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "audio/wave_sound_thread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("wav", MFD_CLOEXEC);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) abort();
  for (uint64_t entry : {uint64_t{0}, uint64_t{size / 2}}) {
    lseek(fd, 0, SEEK_SET);
    audio::SoundSourceFile file;
    if (!file.Attach(fd)) abort();
    audio::WaveFormat format;
    uint64_t offset = 0, length = 0;
    audio::SampleLoop loop;
    int32_t status = 0;
    if (audio::ParseWaveFile(file, entry, format, offset, length, loop, status)) {
      const uint64_t end = entry ? entry : size;
      if (status != 0 || offset + length > end || length == 0) abort();
      if (format.block_align == 0 || length % format.block_align != 0) abort();
    } else if (status != 19 && status != 20 && status != 21) {
      abort();
    }
  }
  close(fd);
  return 0;
}
