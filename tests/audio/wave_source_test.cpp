// The RIFF/WAVE parse: chunk order, pad bytes, skipped chunks, sampler loops,
// and damaged files (each with the status it leaves), as a table.
#include <gtest/gtest.h>

#include "audio/wave_sound_thread.h"
#include "tests/audio/sound_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace sound_test;

// Builds small RIFF files in memory, writes each one to disk and checks what ParseWaveFile reports
// for it. A row pairs a file with its expected status and, when that is 0, the place and size of
// the sample data and the loop. The rows are collected first; one loop at the end then writes,
// attaches and parses them in turn. Accepted rows share one set of format checks, so they must all
// hold 2 channels of 16 bits at 8000 Hz.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b) { return b; }
// The parentheses ask for n bytes of 0x11; braces would be read as a list of two elements.
std::vector<uint8_t> Data(size_t n) { return std::vector<uint8_t>(n, 0x11); }

TEST(WaveSource, ParsesOrRefusesEachFile) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    uint64_t entry = 0;  // 0: the whole file
    // 20 stands for a missing or wrong RIFF tag, 21 for a form other than WAVE, 19 for a file
    // without a usable fmt or data chunk.
    int32_t status;
    uint64_t data_offset = 0, data_size = 0;
    uint32_t loop_start = 0xFFFFFFFFu, loop_end = 0;
  };
  std::vector<Case> cases;
  auto chunks = [](std::initializer_list<std::pair<const char*, std::vector<uint8_t>>> list) {
    std::vector<uint8_t> v;
    for (const auto& [id, body] : list) Chunk(v, id, body);
    return v;
  };
  const auto fmt = FmtBody(2, 8000, 16);
  // 12 bytes of RIFF header, 8 + 16 of fmt and 8 of data header put the first sample at 44.
  cases.push_back({"fmt then data", Riff(chunks({{"fmt ", fmt}, {"data", Data(400)}})), 0, 0, 44, 400});
  cases.push_back({"data before fmt", Riff(chunks({{"data", Data(400)}, {"fmt ", fmt}})), 0, 0, 20, 400});
  // The junk chunk takes 8 + 3 bytes and one pad byte, so the data header is at 48 and the samples
  // at 56. Without the pad step the next header would be read one byte early.
  cases.push_back({"an odd chunk and its pad byte",
                   Riff(chunks({{"fmt ", fmt}, {"junk", Data(3)}, {"data", Data(8)}})), 0, 0, 56, 8});
  cases.push_back({"a list chunk is skipped",
                   Riff(chunks({{"fmt ", fmt}, {"LIST", Data(30)}, {"data", Data(40)}})), 0, 0, 82, 40});
  cases.push_back({"an 18-byte fmt", Riff(chunks({{"fmt ", FmtBody(2, 8000, 16, 18)}, {"data", Data(4)}})),
                   0, 0, 46, 4});
  cases.push_back({"a sampler chunk without loops",
                   Riff(chunks({{"fmt ", fmt}, {"smpl", SmplBody(0, 0, 0)}, {"data", Data(40)}})), 0, 0,
                   88, 40});
  // 36 bytes before the chunk, 8 + 60 for it and 8 of data header give 112; the 60 are 36 fixed
  // bytes and one loop record of 24.
  cases.push_back({"a sampler loop",
                   Riff(chunks({{"fmt ", fmt}, {"smpl", SmplBody(2, 3, 9)}, {"data", Data(40)}})), 0, 0,
                   112, 40, 3, 9});
  cases.push_back({"not RIFF", Bytes({'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}), 0, 20});
  cases.push_back({"shorter than a header", Bytes({'R', 'I'}), 0, 20});
  cases.push_back({"not WAVE", Bytes({'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}), 0, 21});
  cases.push_back({"no data chunk", Riff(chunks({{"fmt ", fmt}})), 0, 19});
  cases.push_back({"no fmt chunk", Riff(chunks({{"data", Data(40)}})), 0, 19});
  cases.push_back({"a 12-byte fmt", Riff(chunks({{"fmt ", Data(12)}, {"data", Data(4)}})), 0, 19});
  cases.push_back({"zero channels", Riff(chunks({{"fmt ", FmtBody(0, 8000, 16)}, {"data", Data(4)}})), 0, 19});
  cases.push_back({"zero rate", Riff(chunks({{"fmt ", FmtBody(1, 0, 16)}, {"data", Data(4)}})), 0, 19});
  {
    // A data size that lies: clamped to what the file holds, whole frames.
    std::vector<uint8_t> v;
    Chunk(v, "fmt ", fmt);
    // 402 bytes really follow the header; at 4 bytes a frame that is 100 whole frames, so 400.
    Chunk(v, "data", Data(402), 0x7FFFFFF0);
    cases.push_back({"a data size past the file", Riff(v), 0, 0, 44, 400});
    // The same inside an archive entry: nothing of the next entry is read.
    std::vector<uint8_t> entry = Riff(v);
    // Cut at 144 bytes, the entry keeps 100 bytes of samples while its size fields still claim
    // more. Only the entry size handed to the parser can stop it there, as the file itself goes
    // on.
    entry.resize(44 + 100);
    std::vector<uint8_t> file = entry;
    const std::vector<uint8_t> next = Data(1000);
    file.insert(file.end(), next.begin(), next.end());
    cases.push_back({"a data size past the entry", file, entry.size(), 0, 44, 100});
  }
  {
    // A chunk of size 0xFFFFFFFF ends the walk (no wrap to where it was).
    std::vector<uint8_t> v;
    Chunk(v, "fmt ", fmt);
    Chunk(v, "huge", Data(8), 0xFFFFFFFF);
    Chunk(v, "data", Data(8));
    cases.push_back({"a chunk of 0xFFFFFFFF bytes", Riff(v), 0, 19});
  }
  {
    // A RIFF size of 0xFFFFFFFF on a short file: the walk ends with the file.
    std::vector<uint8_t> v;
    Chunk(v, "fmt ", fmt);
    Chunk(v, "data", Data(8));
    cases.push_back({"a RIFF size of 0xFFFFFFFF", Riff(v, 0xFFFFFFFF), 0, 0, 44, 8});
    std::vector<uint8_t> cut = Riff(v);
    // The fmt body starts at 20, so 10 of its 16 bytes are left.
    cut.resize(30);
    cases.push_back({"cut inside the fmt chunk", cut, 0, 19});
  }
  test_support::TempFolder folder("vuma-riff");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder.path() / "f.wav";
    WriteFile(path, c.file);
    Handle handle(path);
    audio::SoundSourceFile file;
    ASSERT_TRUE(file.Attach(handle.fd()));
    audio::WaveFormat format;
    uint64_t offset = 0, size = 0;
    audio::SampleLoop loop;
    // No row expects -1, so a parse that leaves the status unset fails the check below.
    int32_t status = -1;
    const bool ok = audio::ParseWaveFile(file, c.entry, format, offset, size, loop, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(ok, c.status == 0);
    if (!ok) continue;
    EXPECT_EQ(offset, c.data_offset);
    EXPECT_EQ(size, c.data_size);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.block_align, 4);
    EXPECT_EQ(format.avg_bytes_per_sec, 32000u);
    EXPECT_EQ(loop.start, c.loop_start);
    EXPECT_EQ(loop.end, c.loop_end);
  }
}

}  // namespace
