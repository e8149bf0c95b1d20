// A comic game through the vuma-run executable: three pages over their own
// backgrounds, each panel a picture of its own colour with a caption, one
// panel voiced. The player clicks through the panels; the captures show the
// page turns (the first one cross-faded, the later ones sliding in from the
// left) and every panel as it waits; the voice starts in the mix with its
// panel; the read record holds the panels' bits. Further runs of the same
// folder flick ahead to the next page (the script fast-forwarding with the
// seek query), drag the seek bar back to the first page, return to the title
// from the comic menu, and save from that menu and load the save back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/gamemode/play/backlog_seek_packages.h"
#include "tests/gamemode/play/play_game.h"
#include "tests/gamemode/play/save_load_fixture.h"
#include "tests/support/png_files.h"
#include "tests/support/run_command.h"
#include "tools/sound-gen/sound_gen.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMsPerFrame = 5;
constexpr int kRate = 44100;
constexpr int kPages = 3;
// Panels per page: three, three, two.
constexpr int kPanels[kPages] = {3, 3, 2};
// The read record's message number of panel k on page p.
int Message(int p, int k) { return 10 + p * 3 + k; }

// Panel k of every page lies at (80 + 400 k, 100): a 300 x 200 picture with a
// caption box under it at (0, 210), 300 x 40.
constexpr int kPanelX0 = 80, kPanelStep = 400, kPanelY = 100, kPanelW = 300, kPanelH = 200;
int PanelX(int k) { return kPanelX0 + kPanelStep * k; }

uint32_t PanelColour(int p, int k) {
  return 0xFF000000u | static_cast<uint32_t>((60 + 60 * k) << 16) | static_cast<uint32_t>((200 - 60 * p) << 8) |
         static_cast<uint32_t>(40 + 50 * p);
}
uint32_t BackgroundColour(int p) {
  return 0xFF000000u | static_cast<uint32_t>(0x20 + 0x30 * p) << 16 | 0x3000u | static_cast<uint32_t>(0x60 - 0x20 * p);
}

std::string PagePackage(int p) {
  std::string groups, images, areas;
  int no = 1;
  for (int k = 0; k < kPanels[p]; ++k) {
    const std::string name = std::to_string(k);
    if (k > 0) groups += ",\n", images += ",\n", areas += ",\n";
    groups += R"(  {"base": {"name": ")" + name + R"(", "no": )" + std::to_string(no++) +
              R"(, "atr": 0, "fbShow": true, "fbGroup": false, "group": "", "x": )" + std::to_string(PanelX(k)) +
              R"(, "y": )" + std::to_string(kPanelY) + R"(, "w": 0, "h": 0}, "edit": true})";
    images += R"(  {"base": {"name": "pic", "no": )" + std::to_string(no++) +
              R"(, "atr": 0, "fbShow": true, "fbGroup": true, "group": ")" + name +
              R"(", "type": 1, "sub": 0, "object": "p)" + std::to_string(p) + name +
              R"(", "x": 0, "y": 0, "w": 300, "h": 200}})";
    areas += R"(  {"base": {"name": "text", "no": )" + std::to_string(no++) +
             R"(, "atr": 0, "fbShow": true, "fbGroup": true, "group": ")" + name +
             R"(", "x": 0, "y": 210, "w": 300, "h": 40},
   "face": "IPAGothic", "cs": 24, "cx": 24, "cy": 30, "rubi": false, "rubi_face": "IPAGothic",
   "rubi_cs": 12, "bold": false, "border": false, "layout": 0, "string": "ページ)" +
             std::to_string(p + 1) + "の" + std::to_string(k + 1) +
             R"(", "front_color": 16777215, "border_color": 0, "line_bound": 1, "vertical": false})";
  }
  return "{\n \"package\": \"comic_set.json\",\n \"group\": [\n" + groups + "\n ],\n \"image\": [\n" + images +
         "\n ],\n \"textarea\": [\n" + areas +
         "\n ],\n \"button\": [], \"checkbox\": [], \"num\": [], \"input\": [], \"scrollbar\": [], "
         "\"slider\": []\n}\n";
}

std::string ImageSet() {
  std::string files, base;
  for (int p = 0; p < kPages; ++p) {
    for (int k = 0; k < kPanels[p]; ++k) {
      const std::string name = "p" + std::to_string(p) + std::to_string(k);
      if (!files.empty()) files += ", ", base += ",\n";
      files += "\"" + name + ".png\"";
      base += "  \"" + name + "\": {\"x\": 0, \"y\": 0, \"width\": 300, \"height\": 200, \"fileid\": \"" + name +
              "\"}";
    }
  }
  return "{\n \"version\": 1,\n \"file\": [" + files +
         "],\n \"size\": {\"width\": 1280, \"height\": 720},\n \"base\": {\n" + base + "\n },\n \"sub\": {}\n}\n";
}

// A message box "label=<value>" of the integer on the stack.
std::string Say(const std::string& label) { return "call 2 0 1 \"" + label + "=%d\"\ncall 0 16\n"; }
std::string SayText(const std::string& text) { return "call 0 16 \"" + text + "\"\n"; }

// The game's script. Each page starts at a rewind point (its marker). While
// Global 5 is set the script fast-forwards: it asks the pages module whether
// page p is the seek target and skips the page while it is not. A panel that
// answers -2 (a flick or the seek bar aiming ahead) starts the fast-forward.
std::string Script() {
  std::string s = "call 100 0 9 4\ncall 100 0 9 5\n"  // the flag banks and the read record
                  "call 0 2 4 1\n"                      // a game in progress
                  "call 0 2 0x800 1\n"                  // voices on
                  "call 100 0 1 1 \"System:Dialog\" 0\n"  // questions answered yes
                  "call 31 10 100 1\n"                    // the message voices at full level
                  "call 100 0 21 0 10\ncall 100 0 21 1 3\n"
                  "call 1 0 1 \"menu.lib\"\ncall 1 0 3 \"menu.lib\"\n"  // the title's and the resume's hooks
                  ".labels P0 P1 P2\n";
  for (int p = 0; p < kPages; ++p) {
    const std::string n = std::to_string(p);
    s += "marker " + n + " 1\nP" + n + ":\n";
    s += "push 0\npush 5\nread.global\njz PLAY" + n + "\n";
    s += "call 100 0 20 4 " + n + "\npush 4\nassign.global\npush 0\npush 4\nread.global\n" + Say("ask" + n) +
         "push 0\npush 4\nread.global\njz NEXT" + n + "\npush 0\npush 5\nassign.global\n";
    s += "PLAY" + n + ":\n";
    s += "call 100 0 20 0 " + n + " \"ui/c_page" + n + ".style\"\n";
    s += "call 100 0 12 1 \"bg" + n + ".png\"\n";
    s += SayText("turn=" + n) + "call 100 0 20 1\n";
    for (int k = 0; k < kPanels[p]; ++k) {
      const std::string m = std::to_string(Message(p, k));
      if (p == 0 && k == 1) s += "call 31 3 \"v01.wav\" 0 1\n";  // this panel's voice, queued on channel 1
      s += "call 100 0 20 2 " + std::to_string(k) + " 1 " + m + "\n";
      s += "push 3\nassign.global\npush 0\npush 3\nread.global\n" + Say("r" + m);
      s += "push 0\npush 3\nread.global\npush -2\neq\njz C" + m + "\n";
      s += "push 1\npush 5\nassign.global\njmp NEXT" + n + "\nC" + m + ":\n";
    }
    s += "NEXT" + n + ":\n";
  }
  s += "call 100 0 20 3\n" + SayText("closed") + "call 100 0 9 0\n";  // the read record saved, and quit
  return s;
}

struct RunResult {
  int status = -1;
  std::string out;
  std::vector<std::pair<int64_t, std::string>> boxes;  // frame, text
  std::vector<int16_t> left;

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& [frame, text] : boxes) texts.push_back(text);
    return texts;
  }
  // The frame of the first box `text` at or after the box numbered `from`, or -1.
  int64_t Frame(const std::string& text, size_t from = 0) const {
    for (size_t i = from; i < boxes.size(); ++i) {
      if (boxes[i].second == text) return boxes[i].first;
    }
    return -1;
  }
};

class ComicExecutable {
 public:
  ComicExecutable() {
    game.args.Set("PresentationMode", "comic")
        .Set("PageAnimeTime", 500)
        .Set("ScreenFadeTime", 100)
        .Set("ImagePriority", 1)
        .Set("SeekButtonsEnabled", 1)
        .Set(58, 0);  // "Text:WndAlpha" 0: the pictures opaque
    game.packages = {"sysmenu", "dialog", "localdialog", "seek", "seek_thumb", "saveload", "saveload_box"};
    auto sized = game.h.edit_system_info;
    game.h.edit_system_info = [sized](std::string info) {
      info = sized(std::move(info));
      const std::string audio = "\"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16}}";
      info.replace(info.find(audio), audio.size(),
                   "\"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16},\n"
                   "  \"voice\": {\"cnt\": 2, \"format\": \"pcm\"}}");
      const std::string files = "\"GameFile\": {\n";
      info.replace(info.find(files), files.size(),
                   files + "    \"voice\": {\"Archive\": \"voice.arc\", \"Encode\": false, \"Enable\": false},\n");
      info.insert(info.find("\"GameTitle\""),
                  "\"Flag\": {\"SystemNo\": 0, \"Name\": \"%save%flag%03d.dat\", \"Local\": 100, \"Global\": 100}, "
                  "\"OneMes\": {\"Size\": 32, \"File\": \"%SAVE%read.dat\"}, ");
      return info;
    };
    game.h.after_write = [this] {
      const fs::path dir = game.h.game.dir();
      play_test::WritePlayPackages(dir);
      play_test::WriteBacklogSeekPackages(dir);
      save_screen_test::WriteSaveLoadPackages(dir);
      std::ofstream(dir / "comic_set.json") << ImageSet();
      for (int p = 0; p < kPages; ++p) {
        std::ofstream(dir / ("ui/c_page" + std::to_string(p) + ".style")) << PagePackage(p);
        std::ofstream(dir / ("bg" + std::to_string(p) + ".png"), std::ios::binary)
            << style_test::SolidBlocksPng(1280, 720, 1280, {BackgroundColour(p)});
        for (int k = 0; k < kPanels[p]; ++k) {
          std::ofstream(dir / ("p" + std::to_string(p) + std::to_string(k) + ".png"), std::ios::binary)
              << style_test::SolidBlocksPng(kPanelW, kPanelH, kPanelW, {PanelColour(p, k)});
        }
      }
    };
    // The hooks of the title request and of a resume say so and serve their
    // requests.
    game.h.game.AddScript("menu.lib", "function \"menu\" 1 0 0\n" + SayText("title") +
                                          "  call 1 2 2\n  return\nend function\n"
                                          "function \"menu\" 3 0 0\n" + SayText("resumed") +
                                          "  call 1 2 8\n  return\nend function\nend\n");
    game.Write(Script());
    sound_gen::ToneList tones;
    std::string error;
    EXPECT_TRUE(sound_gen::ParseToneList("rate 44100\nchannels 2\ntone 660 0.4 0.5\n", tones, &error)) << error;
    const std::vector<uint8_t> wav = sound_gen::EncodeWav(tones);
    std::ofstream(game.h.game.dir() / "v01.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  }

  RunResult Start(const std::string& events, const std::vector<std::pair<int64_t, std::string>>& captures,
                  int64_t frames) {
    const fs::path dir = game.h.game.dir();
    save = dir / ("save" + std::to_string(++m_runs));
    fs::create_directories(save);
    std::ofstream(dir / "events.txt") << events;
    std::string args = "'" + dir.string() + "' --ms-per-frame " + std::to_string(kMsPerFrame) + " --frames " +
                       std::to_string(frames) + " --events '" + (dir / "events.txt").string() +
                       "' --save-dir '" + save.string() + "' --audio-out '" + (dir / "mix.wav").string() + "'";
    for (const auto& [frame, name] : captures) {
      args += " --capture " + std::to_string(frame) + ":'" + Shot(name).string() + "'";
    }
    const test_support::CommandOutput ran = test_support::RunCommand(
        "XDG_RUNTIME_DIR='" + dir.string() + "' " + VUMA_RUN_EXE + " " + args + " 2>'" +
        (dir / "err.txt").string() + "'");
    RunResult r;
    r.status = ran.status;
    std::ifstream err(dir / "err.txt");
    r.out = ran.out + std::string((std::istreambuf_iterator<char>(err)), {});
    const std::regex box("messagebox (\\d+) \\d+ \\d+ ([^\\n\\\\]*)");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), box); it != std::sregex_iterator(); ++it) {
      r.boxes.emplace_back(std::stoll((*it)[1]), (*it)[2]);
    }
    std::ifstream in(dir / "mix.wav", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const size_t data = bytes.find("data");
    for (size_t at = data == std::string::npos ? bytes.size() : data + 8; at + 4 <= bytes.size(); at += 4) {
      r.left.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                            (static_cast<uint8_t>(bytes[at + 1]) << 8)));
    }
    return r;
  }

  fs::path Shot(const std::string& name) const { return game.h.game.dir() / (name + ".png"); }
  uint32_t At(const std::string& name, int x, int y) const {
    const auto image = test_support::ReadPng(Shot(name));
    return image.inside(x, y) ? image.at(x, y) | 0xFF000000u : 0xDEADu;
  }

  play_test::PlayGame game;
  fs::path save;

 private:
  int m_runs = 0;
};

std::string Click(int64_t frame, int x = 640, int y = 400) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return std::to_string(frame) + " mousemove " + at + "\n" + std::to_string(frame + 4) + " mousedown left\n" +
         std::to_string(frame + 8) + " mouseup left " + at + "\n";
}

// The player's clicks, one per panel, from frame `first` every `step` frames.
std::string Clicks(int64_t first, int count, int64_t step) {
  std::string events;
  for (int i = 0; i < count; ++i) events += Click(first + step * i);
  return events;
}

// A captured frame without its captions: the band of the caption boxes
// (y 310-350) filled with one colour, since glyphs depend on the machine's
// FreeType and font. The rest must equal the golden picture
// tests/fixtures/tools/vuma-run/comic/<name>.png pixel for pixel;
// VUMA_UPDATE_GOLDENS=1 writes the goldens anew (look at them before keeping
// them). Gives the number of differing pixels, or -1 without a golden.
int64_t GoldenDifference(const fs::path& shot, const std::string& name) {
  test_support::raster::Image image = test_support::ReadPng(shot);
  for (int y = kPanelY + kPanelH + 5; y < kPanelY + kPanelH + 55 && y < image.h; ++y) {
    for (int x = 0; x < image.w; ++x) image.at(x, y) = 0xFFFF00FFu;
  }
  const fs::path golden = fs::path(VUMA_SOURCE_DIR) / "tests/fixtures/tools/vuma-run/comic" / (name + ".png");
  const char* update = std::getenv("VUMA_UPDATE_GOLDENS");
  if (update != nullptr && std::string(update) == "1") {
    fs::create_directories(golden.parent_path());
    test_support::WritePng(golden, image);
  }
  const test_support::raster::Image expected = test_support::ReadPng(golden);
  if (expected.w != image.w || expected.h != image.h) return -1;
  int64_t differing = 0;
  for (size_t i = 0; i < image.px.size(); ++i) differing += image.px[i] != expected.px[i] ? 1 : 0;
  return differing;
}

// The first frame whose samples are not silent, or -1.
int64_t FirstSoundFrame(const std::vector<int16_t>& left) {
  for (size_t i = 0; i < left.size(); ++i) {
    if (left[i] != 0) return static_cast<int64_t>(i) * 1000 / (kMsPerFrame * kRate);
  }
  return -1;
}

constexpr int64_t kFirstClick = 400;
constexpr int64_t kClickStep = 200;

TEST(ComicExecutable, PagesTurnPanelsWaitTheVoiceSoundsAndTheReadRecordFills) {
  ComicExecutable g;
  const std::string events = Clicks(kFirstClick, 8, kClickStep);
  const RunResult probe = g.Start(events, {}, kFirstClick + 8 * kClickStep + 400);
  ASSERT_EQ(probe.status, 0) << probe.out;
  std::vector<std::string> expected;
  for (int p = 0; p < kPages; ++p) {
    expected.push_back("turn=" + std::to_string(p));
    for (int k = 0; k < kPanels[p]; ++k) expected.push_back("r" + std::to_string(Message(p, k)) + "=0");
  }
  expected.push_back("closed");
  ASSERT_EQ(probe.Texts(), expected) << probe.out;
  // Every panel was waiting when its click came: the first page was up
  // before the first click, and each answer came with its click.
  EXPECT_LT(probe.Frame("turn=0") + 150, kFirstClick);
  for (int i = 0; i < 8; ++i) {
    const int p = i < 3 ? 0 : i < 6 ? 1 : 2, k = i < 6 ? i % 3 : i - 6;
    const int64_t answered = probe.Frame("r" + std::to_string(Message(p, k)) + "=0");
    EXPECT_GE(answered, kFirstClick + kClickStep * i + 8) << i;
    EXPECT_LE(answered, kFirstClick + kClickStep * i + 30) << i;
  }
  // The read record: messages 10 to 17, message n in bit 7 - n % 8 of byte n / 8.
  EXPECT_EQ(test_game::ReadBytes(g.save / "read.dat"), (std::vector<uint8_t>{0x00, 0x3F, 0xC0, 0x00}));
  // The voice of panel 1 starts with it: after panel 0's answer, once the
  // menu bar that the advance put away is back (its 100 ms slide, 20 frames).
  const int64_t heard = FirstSoundFrame(probe.left), voiced = probe.Frame("r10=0");
  ASSERT_GE(heard, 0) << "the mix is silent";
  EXPECT_GE(heard, voiced);
  EXPECT_LE(heard, voiced + 24);

  // The same run again, captured: halfway through each turn and after it,
  // and every panel just before its click.
  std::vector<std::pair<int64_t, std::string>> shots;
  for (int p = 0; p < kPages; ++p) {
    const int64_t turn = probe.Frame("turn=" + std::to_string(p));
    shots.emplace_back(turn + 52, "turn" + std::to_string(p) + "_mid");
    shots.emplace_back(turn + 110, "turn" + std::to_string(p) + "_end");
  }
  for (int i = 0; i < 8; ++i) shots.emplace_back(kFirstClick + kClickStep * i - 2, "panel" + std::to_string(i));
  const RunResult r = g.Start(events, shots, kFirstClick + 8 * kClickStep + 400);
  ASSERT_EQ(r.boxes, probe.boxes) << r.out;

  const uint32_t bg0 = BackgroundColour(0), bg1 = BackgroundColour(1), bg2 = BackgroundColour(2);
  auto centre = [](int k) { return PanelX(k) + kPanelW / 2; };
  // The first page cross-fades in: halfway, its background neither black nor
  // whole; no panel shows yet.
  const uint32_t mid_fade = g.At("turn0_mid", 640, 600);
  EXPECT_NE(mid_fade, bg0);
  EXPECT_NE(mid_fade, 0xFF000000u);
  EXPECT_EQ(g.At("turn0_end", 640, 450), bg0);
  EXPECT_EQ(g.At("turn0_end", centre(0), 200), bg0);
  // Panel by panel, the pictures shown so far and nothing further.
  for (int i = 0; i < 8; ++i) {
    const int p = i < 3 ? 0 : i < 6 ? 1 : 2, k = i < 6 ? i % 3 : i - 6;
    const std::string shot = "panel" + std::to_string(i);
    for (int j = 0; j < kPanels[p]; ++j) {
      EXPECT_EQ(g.At(shot, centre(j), 200), j <= k ? PanelColour(p, j) : BackgroundColour(p)) << shot << " " << j;
    }
  }
  // A later turn slides: halfway, the old page's background and its panel 0
  // half a screen to the right, the new background filling the left half.
  for (int p = 1; p < kPages; ++p) {
    const std::string mid = "turn" + std::to_string(p) + "_mid";
    const uint32_t incoming = p == 1 ? bg1 : bg2, outgoing = p == 1 ? bg0 : bg1;
    EXPECT_EQ(g.At(mid, 100, 450), incoming) << mid;
    EXPECT_EQ(g.At(mid, 1180, 450), outgoing) << mid;
    EXPECT_NE(g.At(mid, centre(0), 200), PanelColour(p - 1, 0)) << mid;
    // The new page arrives empty: its panels come message by message.
    const std::string end = "turn" + std::to_string(p) + "_end";
    EXPECT_EQ(g.At(end, 100, 450), incoming) << end;
    EXPECT_EQ(g.At(end, 1180, 450), incoming) << end;
    for (int j = 0; j < kPanels[p]; ++j) EXPECT_EQ(g.At(end, centre(j), 200), incoming) << end << " " << j;
  }
  for (const auto& [frame, name] : shots) EXPECT_EQ(GoldenDifference(g.Shot(name), name), 0) << name;
  if (const char* keep = std::getenv("VUMA_KEEP_CAPTURES")) {
    for (const auto& [frame, name] : shots) {
      fs::copy_file(g.Shot(name), fs::path(keep) / ("comic_" + name + ".png"), fs::copy_options::overwrite_existing);
    }
    fs::copy_file(g.game.h.game.dir() / "mix.wav", fs::path(keep) / "comic_mix.wav",
                  fs::copy_options::overwrite_existing);
  }
}

// With "Comic:PageAnime" 0 a later page switches at once: right after the
// turn, the new background fills the screen, the old page is gone, and
// nothing waits for a slide.
TEST(ComicExecutable, WithoutThePageAnimationLaterPagesSwitchAtOnce) {
  ComicExecutable g;
  g.game.args.Set(86, 0);
  g.game.Write(Script());
  const std::string events = Clicks(kFirstClick, 8, kClickStep);
  const RunResult probe = g.Start(events, {}, kFirstClick + 8 * kClickStep + 400);
  ASSERT_EQ(probe.status, 0) << probe.out;
  const int64_t turn = probe.Frame("turn=1");
  ASSERT_GT(turn, 0) << probe.out;
  const RunResult r = g.Start(events, {{turn + 5, "switched"}}, kFirstClick + 8 * kClickStep + 400);
  ASSERT_EQ(r.boxes, probe.boxes) << r.out;
  // Page 1's first panel answers as soon as its click comes, as on page 0.
  EXPECT_LE(r.Frame("r13=0"), kFirstClick + 3 * kClickStep + 30);
  for (const auto& [x, y] : {std::pair{100, 450}, {640, 450}, {1180, 450}, {PanelX(0) + 150, 200}}) {
    EXPECT_EQ(g.At("switched", x, y), BackgroundColour(1)) << x << " " << y;
  }
  EXPECT_EQ(GoldenDifference(g.Shot("switched"), "switched"), 0);
  if (const char* keep = std::getenv("VUMA_KEEP_CAPTURES")) {
    fs::copy_file(g.Shot("switched"), fs::path(keep) / "comic_switched.png", fs::copy_options::overwrite_existing);
  }
}

// Runs of the same game that leave the plain order of the pages. Each case's
// events, the boxes its run must show first, and its frame limit.
TEST(ComicExecutable, FlicksTheSeekBarAndTheTitleButtonLeaveTheOrderOfThePages) {
  struct Case {
    const char* name;
    std::string events;
    std::vector<std::string> boxes;
    bool saves = false;
  };
  const std::vector<std::string> page0 = {"turn=0", "r10=0", "r11=0", "r12=0", "turn=1"};
  auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // A flick to the right: a finger drawn 300 px in 30 ms.
  const std::string flick = "1100 touchdown 600 300\n1106 touchmove 900 300\n1106 touchup 900 300\n";
  // The seek bar from the menu on page 2, its knob (at index 2, x 260) drawn
  // to the right end (index 0) and let go there.
  const std::string drag = Click(1700, 1100, 535) +
                           "1800 mousemove 260 540\n1804 mousedown left\n1808 mousemove 295 540\n"
                           "1812 mousemove 295 540\n1816 mouseup left 295 540\n";
  // The menu (its button on the bar), then its save/load button (in the
  // comic menu where the backlog's button is in the message window's).
  auto saveload = [](int64_t at) { return Click(at, 1040, 535) + Click(at + 100, 120, 575); };
  const Case cases[] = {
      // Page 1 ends with -2; the script asks page 2, which is the target, and
      // plays it through.
      {"flick right on page 1", Clicks(kFirstClick, 3, kClickStep) + flick + Clicks(1300, 2, kClickStep),
       with(page0, {"r13=-2", "ask2=1", "turn=2", "r16=0", "r17=0", "closed"})},
      // Page 0 again from its rewind point; the bar opens once more there
      // (the seek still pending), a click beside it closes it, and page 0's
      // first panel waits for its click again.
      {"seek bar back to page 0",
       Clicks(kFirstClick, 6, kClickStep) + drag + Click(2100, 640, 100) + Click(2300),
       with(page0, {"r13=0", "r14=0", "r15=0", "turn=2", "resumed", "turn=0", "r10=0"})},
      // The menu's title button asks the game for its title (the hook's box);
      // the page stays and its panel still answers.
      {"title from the comic menu", Click(500, 1040, 535) + Click(600, 480, 575) + Click(800),
       {"turn=0", "title", "r10=0"}},
      // Saved into box 0 from the menu on page 1 (then back to the page and
      // on), loaded from the menu on page 2: page 1 comes back from its start.
      {"save on page 1, load on page 2",
       Clicks(kFirstClick, 3, kClickStep) + saveload(1100) + Click(1400, 820, 155) + Click(1500, 1200, 680) +
           Clicks(1700, 3, kClickStep) + saveload(2400) + Click(2700, 911, 155),
       with(page0, {"r13=0", "r14=0", "r15=0", "turn=2", "turn=1"}), /*saves=*/true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComicExecutable g;
    const RunResult r = g.Start(c.events, {}, 3000);
    std::vector<std::string> texts = r.Texts();
    if (texts.size() > c.boxes.size()) texts.resize(c.boxes.size());
    EXPECT_EQ(texts, c.boxes) << r.out;
    if (c.saves) {
      // Box 0's entry holds the first panel's text, which the menu showed.
      const std::vector<uint8_t> index = test_game::ReadBytes(g.save / "comic_saveload.json");
      EXPECT_NE(std::string(index.begin(), index.end()).find("ページ2の1"), std::string::npos);
    }
  }
}

}  // namespace
