// The gallery through the vuma-run binary: events, captures, the save
// folder and the recorded mix. The cursor-over tone sounds when the pointer
// comes over "base:back" in "adv", not over the current tab, and never in a
// "comic" game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/gamemode/extra/gallery_game.h"
#include "tests/support/png_files.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/vuma-run/extra_mode_binary.h"
#include "tools/sound-gen/sound_gen.h"

namespace {

using namespace gallery_test;

// The runner gets this as --ms-per-frame and Peak uses it to turn frames into samples, so both
// must share the one constant. At 5 ms and 44100 Hz a frame is 220.5 samples, so the conversions
// multiply first and divide by 1000 last.
constexpr int kMs = 5;
constexpr int kRate = 44100;

// The constructor fills a game folder, then Run leaves the captures there and the mix in m_wav.
// Pixel and Peak read those results, so call Run first; a second Run replaces the mix.
class GalleryBinary {
 public:
  explicit GalleryBinary(const std::string& mode) {
    test_support::TemplateArgs args = GalleryArgs();
    args.Set("PresentationMode", mode);
    // Only the cursor-over sound gets an audible file. Decide and cancel play silence, so they add
    // nothing to the peaks the test measures.
    args.Set("CursorOverSound", "over.wav");
    args.Set("DecideSound", "quiet.wav");
    args.Set("CancelSound", "quiet.wav");
    std::string script;
    for (const char* name : {"meswnd", "select", "sysmenu"}) script += "call 38 0 0 \"ui/" + std::string(name) + ".style\" 0\n";
    // The flag banks of the settings ("Global" 1000).
    script += "call 27 0\n";
    m_game.AddScript("start.scd", script + GalleryStart(args, kFlags) + RunGallery() + "end\n");
    m_game.Write();
    // Written after m_game.Write(), so this text is what stays in the folder.
    std::ofstream(dir() / "SystemInfo.json") << extra_binary::ExtraGameSystemInfo(m_game);
    // The copy below must come later, because its cut-down ui/meswnd.style has to be the one that
    // remains.
    style_test::WriteMenuPackages(dir(), {"meswnd", "select", "sysmenu"});
    // The message window checks its four elements at the template start.
    std::filesystem::copy_file(std::filesystem::path(VUMA_SOURCE_DIR) / "tests/fixtures/gamemode/meswnd_min.style",
                               dir() / "ui/meswnd.style", std::filesystem::copy_options::overwrite_existing);
    WriteGalleryFiles(dir());
    Tone("over.wav", "tone 1000 0.08 0.5\n");
    Tone("quiet.wav", "silence 0.05\n");
  }

  const std::filesystem::path& dir() const { return m_game.dir(); }

  // A separate void method because ASSERT_TRUE returns from its function and cannot stand in a
  // constructor. If the list does not parse, no file is written and the constructor carries on.
  void Tone(const std::string& name, const std::string& list_text) {
    sound_gen::ToneList list;
    std::string error;
    ASSERT_TRUE(sound_gen::ParseToneList(list_text, list, &error)) << error;
    const std::vector<uint8_t> bytes = sound_gen::EncodeWav(list);
    std::ofstream(dir() / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  // Runs the binary with the events and the captures (frame, name).
  test_support::CommandOutput Run(const std::string& events, const std::vector<std::pair<int, std::string>>& shots) {
    // The temporary stream closes at the end of this statement, so the events are on disk before
    // the command starts.
    std::ofstream(dir() / "events.txt") << events;
    std::string command = "XDG_RUNTIME_DIR='" + dir().string() + "' " + std::string(VUMA_RUN_EXE) + " '" +
                          dir().string() + "' --ms-per-frame " + std::to_string(kMs) + " --events '" +
                          (dir() / "events.txt").string() + "' --save-dir '" + (dir() / "save").string() +
                          "' --audio-out '" + (dir() / "out.wav").string() + "'";
    for (const auto& [frame, name] : shots) {
      command += " --capture " + std::to_string(frame) + ":'" + (dir() / (name + ".png")).string() + "'";
    }
    // Error output is merged into the result, so a failed check prints it too.
    const test_support::CommandOutput ran = test_support::RunCommand(command + " 2>&1");
    std::ifstream in(dir() / "out.wav", std::ios::binary);
    m_wav.assign(std::istreambuf_iterator<char>(in), {});
    return ran;
  }

  // A point outside the capture gives 0 instead of an out-of-range read.
  uint32_t Pixel(const std::string& name, Spot at) const {
    const test_support::raster::Image image = test_support::ReadPng(dir() / (name + ".png"));
    return image.inside(at.x, at.y) ? image.at(at.x, at.y) : 0u;
  }

  // The loudest left sample between two game frames.
  int Peak(int from_frame, int to_frame) const {
    int peak = 0;
    // Skips a 44-byte header and counts 4 bytes per stereo pair of 16-bit samples; a shorter file
    // counts as empty.
    const size_t frames = m_wav.size() < 44 ? 0 : (m_wav.size() - 44) / 4;
    // Frame 340 starts at sample 340 * 5 * 44100 / 1000 = 74970.
    const size_t from = static_cast<size_t>(from_frame) * kMs * kRate / 1000;
    // The end is exclusive and cut to the recording. A range past the end therefore gives 0, just
    // like silence.
    const size_t to = std::min(frames, static_cast<size_t>(to_frame) * kMs * kRate / 1000);
    for (size_t i = from; i < to; ++i) {
      int16_t v = 0;
      std::memcpy(&v, m_wav.data() + 44 + i * 4, 2);
      // Widened to int before abs, so -32768 becomes 32768 without overflow.
      peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    return peak;
  }
  // Counts stereo sample pairs, not game frames.
  size_t MixFrames() const { return m_wav.size() < 44 ? 0 : (m_wav.size() - 44) / 4; }

 private:
  test_game::GameFolder m_game;
  std::vector<uint8_t> m_wav;
};

std::string Move(int frame, Spot at) {
  return std::to_string(frame) + " mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
}

TEST(GalleryBinary, TheHoverToneSoundsOverBackInAdvOnly) {
  // The page is up well before frame 300 in both games.
  constexpr int t = 300;
  // The pointer reaches the current tab at frame 300 and "back" at 340; the key goes down at 380,
  // after both captures (330 and 370).
  const std::string events = Move(t, kTab[1]) + Move(t + 40, kTab[3]) + std::to_string(t + 80) + " keydown 0x01\n" +
                             std::to_string(t + 85) + " keyup 0x01\n";
  for (const char* mode : {"adv", "comic"}) {
    SCOPED_TRACE(mode);
    GalleryBinary game(mode);
    const test_support::CommandOutput ran = game.Run(events, {{t + 30, "tab"}, {t + 70, "back"}});
    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_NE(ran.out.find("result -1"), std::string::npos) << ran.out;
    EXPECT_EQ(game.Pixel("tab", kTab[1]), TabColour(1, 2));
    EXPECT_EQ(game.Pixel("tab", kHelp), HelpColour(1));
    EXPECT_EQ(game.Pixel("back", kTab[3]), TabColour(3, 1));
    EXPECT_EQ(game.Pixel("back", kHelp), HelpColour(11));
    // Shows that the mix runs past sample 83790, the start of frame 380. Without this a short
    // recording would pass the silence checks below.
    ASSERT_GT(game.MixFrames(), static_cast<size_t>((t + 80) * kMs * kRate / 1000));
    // Nothing sounds while the pointer lies over the current tab.
    EXPECT_EQ(game.Peak(0, t + 40), 0);
    if (std::string(mode) == "adv") {
      EXPECT_GT(game.Peak(t + 40, t + 70), 4000);
    } else {
      EXPECT_EQ(game.Peak(t + 40, t + 70), 0);
    }
  }
}

}  // namespace
