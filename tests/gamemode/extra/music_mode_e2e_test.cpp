// The music room inside the extra menu, run by the headless runner through
// the real template start: a sound data of four tracks (track 2 locked) on
// recording music channels, clicks from the event script, the element states
// followed frame by frame, the channel calls and the settings the script
// reads back afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/app/ex_context.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/extra/extra_menu.h"
#include "gamemode/extra/music_mode.h"
#include "modules/func_style.h"
#include "script/variable_table.h"
#include "tests/gamemode/extra/mode_packages.h"
#include "tests/support/gamemode_harness.h"
#include "tests/support/png_files.h"
#include "tests/support/template_args.h"
#include "ui/slider_widget.h"
#include "ui/style_widgets.h"
#include "ui/text_area.h"

namespace {

using namespace extra_test;

constexpr const char* kSoundData = R"({
  "t0": {"file": "bgm/t0.wav", "title": "First", "distribution": "one", "flag": 10},
  "t1": {"file": "bgm/t1.wav", "title": "Second", "distribution": "two", "flag": 11},
  "t2": {"file": "bgm/t2.wav", "title": "Locked", "distribution": "three", "flag": 12},
  "t3": {"file": "bgm/t3.wav", "title": "Fourth", "distribution": "four", "flag": 13},
  "t4": {"file": "bgm/t4.wav", "title": "No group", "flag": 14}
})";

gamemode::CExMusicModeObject* Screen() {
  ExContext* context = GetExContext();
  gamemode::CExTempManager* manager = context ? context->GetTempManager() : nullptr;
  auto* mode = manager ? manager->GetCellAs<gamemode::CExMusicMode>(gamemode::GameModeCell::kMusicMode)
                       : nullptr;
  return mode ? mode->GetScreen() : nullptr;
}

int32_t StateOf(gamemode::CExMusicModeObject& screen, const char* path) {
  CStyleObject* element = gamemode::FindObjectByPath(CStringUTF8(path), screen.GetPackage());
  if (auto* button = dynamic_cast<CButtonStyleObject*>(element)) return button->GetState();
  return -100;
}

// What the room shows, once per frame while it is on top.
class RoomWatch final : public IAppTask {
 public:
  RoomWatch() : IAppTask(0, /*not_owned=*/true) {}
  void Execute() override {
    gamemode::CExMusicModeObject* screen = Screen();
    if (screen == nullptr || GetApp()->GetTopRunObject() != screen) return;
    CStyleObject* slider = screen->Find(CStringUTF8("slider"));
    const std::string shown =
        "play " + std::to_string(StateOf(*screen, "play")) + " prev " +
        std::to_string(StateOf(*screen, "prev")) + " next " + std::to_string(StateOf(*screen, "next")) +
        " mute " + std::to_string(StateOf(*screen, "mute")) + " volume " +
        std::to_string(screen->GetShownVolume()) + " focus " + screen->GetFocus().str() + " current " +
        std::to_string(screen->GetCurrentTrack()) + " slider " +
        (slider != nullptr && slider->IsVisible() ? "shown" : "hidden");
    frames[gamemode_test::CurrentFrame()] = shown;
  }
  // What was shown on the last frame before `frame` that the room was on top.
  std::string Before(uint64_t frame) const {
    auto at = frames.lower_bound(frame);
    if (at == frames.begin()) return "";
    return std::prev(at)->second;
  }
  std::map<uint64_t, std::string> frames;
};

std::string Click(int frame, int x, int y) {
  return std::to_string(frame) + " mousedown left " + std::to_string(x) + " " + std::to_string(y) +
         "\n" + std::to_string(frame + 8) + " mouseup left " + std::to_string(x) + " " +
         std::to_string(y) + "\n";
}

class MusicRoom : public ::testing::Test {
 protected:
  MusicRoom() {
    h.style_packages = {"meswnd", "select", "sysmenu"};
    h.ms_per_frame = 10;
    h.frames = 3000;
    h.after_write = [this] {
      WriteModePackages(h, extra_test::MusicRoom(4), SceneReplay(4));
      std::ofstream(h.game.dir() / "sound.json") << kSoundData;
    };
    h.after_call = [this](int32_t sub) {
      if (sub != 5) return;
      // Tracks 0, 1 and 3 heard before; 2 not.
      auto& bank = GetDocument()->GetVariableTable()->bank1;
      for (int flag : {10, 11, 13, 14}) bank[static_cast<size_t>(flag)].SetInt(1);
      if (!GetApp()->GetTaskList()->Contains(&watch)) GetApp()->GetTaskList()->Add(&watch);
      // The second call comes after the room has ended.
      if (!watch.frames.empty()) playing_after = h.channels[0][0]->playing;
    };
  }
  // The template start with the extras, the sound data, the flags; then the
  // room is opened and run, and its result and the settings are shown.
  std::string Script() const {
    test_support::TemplateArgs args;
    args.Set("ExtraButtonEnabled", 1);
    return h.LoadPackages() + LoadModePackages() + args.AsmCall() + "call 200 0\n" +
           "call 100 0 14 50 \"sound.json\"\ncall 200 5 1000\n" + "call 100 0 22 0 2\ncall 100 0 22 1\n" +
           "call 2 0 1 \"result=%d\"\ncall 0 16\n" + "call 100 0 22 2\ncall 200 5 1000\n" +
           "call 100 0 1 0 \"Sound:MusicMute\"\ncall 2 0 1 \"mute=%d\"\ncall 0 16\n" +
           "call 100 0 1 0 \"Sound:MusicVolume\"\ncall 2 0 1 \"volume=%d\"\ncall 0 16\n";
  }
  bool Shown(const std::string& text) const {
    for (const std::string& box : h.Boxes()) {
      if (box.rfind(text, 0) == 0) return true;
    }
    return false;
  }
  RoomWatch watch;
  bool playing_after = false;
  gamemode_test::GameModeHarness h;
};

TEST_F(MusicRoom, PlaysStepsStopsSetsTheVolumeMutesAndLeaves) {
  const int half = kSliderX + kSliderWidth / 2;
  h.events = Click(400, 22, 103)                  // track 0
             + Click(440, kNextX + 2, kControlY + 3)  // track 1
             + Click(480, kNextX + 2, kControlY + 3)  // over the locked track 2 to 3
             + Click(520, kNextX + 2, kControlY + 3)  // nothing after 3
             + Click(560, kPlayX + 2, kControlY + 3)  // stop
             + Click(600, kPlayX + 2, kControlY + 3)  // again
             + Click(640, 62, 103)                    // the locked track: nothing
             + Click(680, half, kControlY + 3)        // the volume at half
             + Click(720, kMuteX + 2, kControlY + 3)  // mute
             + "760 mousemove 300 450\n" + Click(800, TabX(3) + 2, kTabY + 3);  // base:back
  const std::filesystem::path opened = h.game.dir().parent_path() / "music-opened.png";
  const std::filesystem::path muted = h.game.dir().parent_path() / "music-muted.png";
  h.captures = {{399, opened.string()}, {759, muted.string()}};
  h.Run(Script());
  ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
  // The captures read the faces back by their colours.
  const test_support::raster::Image first = test_support::ReadPng(opened);
  const test_support::raster::Image second = test_support::ReadPng(muted);
  std::filesystem::remove(opened);
  std::filesystem::remove(muted);
  ASSERT_TRUE(first.inside(kSliderX + 50, kControlY + 3) && second.inside(kSliderX + 50, kControlY + 3));
  auto face = [](const test_support::raster::Image& image, int x) {
    const uint32_t pixel = image.at(x + 4, kControlY + 3) | 0xFF000000u;
    for (int k = 0; k < 12; ++k) {
      if (pixel == kFaceColours[k]) return k;
    }
    return -1;
  };
  EXPECT_EQ(face(first, kPlayX), 4) << "no current track";
  EXPECT_EQ(face(first, kPrevX), 3);
  EXPECT_EQ(face(first, kNextX), 3);
  EXPECT_EQ(face(first, kMuteX), 0);
  EXPECT_EQ(face(first, kSliderX), 0) << "the slider's knob at its face 0";
  EXPECT_EQ(face(second, kMuteX), 1) << "muted, under the pointer";
  EXPECT_EQ(face(second, kPlayX), 2) << "playing";
  EXPECT_EQ(face(second, kSliderX), -1) << "the slider hidden while muted";

  // What the room showed just before each next click (the pointer then
  // rests on the element it clicked, which shows its hover state).
  const std::pair<uint64_t, const char*> shown[] = {
      // Opened with nothing playing: no current track, "play" unavailable.
      {400, "play 4 prev 3 next 3 mute 0 volume 80"},
      // Track 0 plays: "play" on, "prev" unavailable, "next" available.
      {440, "play 2 prev 3 next 0 mute 0 volume 80 focus 0:bt current 0"},
      {480, "play 2 prev 0 next 1 mute 0 volume 80 focus next current 1"},
      // "next" skipped the locked track 2, and is then unavailable.
      {520, "play 2 prev 0 next 3 mute 0 volume 80 focus next current 3"},
      {560, "play 2 prev 0 next 3 mute 0 volume 80 focus next current 3"},
      // Stopped: the track stays current; "play" under the pointer shows 1.
      {600, "play 1 prev 0 next 3 mute 0 volume 80 focus play current 3"},
      // Playing again: "play" under the pointer shows 3.
      {640, "play 3 prev 0 next 3 mute 0 volume 80 focus play current 3"},
      // The locked track did nothing.
      {680, "play 2 prev 0 next 3 mute 0 volume 80 focus 2:bt current 3"},
      {720, "play 2 prev 0 next 3 mute 0 volume 50 focus slider current 3 slider shown"},
      // Muted: the slider is hidden, the mute button's hover state stays 1.
      {760, "play 2 prev 0 next 3 mute 1 volume 50 focus mute current 3 slider hidden"},
      {800, "play 2 prev 0 next 3 mute 2 volume 50 focus  current 3 slider hidden"},
  };
  for (const auto& [frame, expected] : shown) {
    EXPECT_EQ(watch.Before(frame).rfind(expected, 0), 0u) << "before " << frame << ": " << watch.Before(frame);
  }

  const std::vector<std::string> music0 = h.Log("music0 ");
  std::vector<std::string> plays;
  for (const std::string& line : music0) {
    if (line.rfind("Play(", 0) == 0 || line.rfind("Stop(", 0) == 0) plays.push_back(line);
  }
  // PlayMusic stops the channel first; the "play" button's stop clears the queue.
  // (The engine may stop the channels once more when the run ends.)
  if (plays.size() == 10 && plays.back() == "Stop(1)") plays.pop_back();
  EXPECT_EQ(plays, (std::vector<std::string>{"Stop(1)", "Play(bgm/t0.wav,1)", "Stop(1)",
                                             "Play(bgm/t1.wav,1)", "Stop(1)", "Play(bgm/t3.wav,1)",
                                             "Stop(1)", "Stop(1)", "Play(bgm/t3.wav,1)"}));
  // The volume at half reaches both music channels (master 100 %).
  for (const char* channel : {"music0 ", "music1 "}) {
    const std::vector<std::string> log = h.Log(channel);
    EXPECT_NE(std::find(log.begin(), log.end(), "SetVolume(50)"), log.end()) << channel;
  }

  EXPECT_TRUE(Shown("result=-1")) << h.output.out;
  EXPECT_TRUE(Shown("mute=1")) << h.output.out;
  EXPECT_TRUE(Shown("volume=50")) << h.output.out;
  EXPECT_TRUE(playing_after) << "the music plays on after the room";
}

TEST_F(MusicRoom, OpensOnTheTrackThatPlaysAndHeldSettings) {
  // The script stored a volume of 150 and a mute of 7; the track that plays
  // (by its lower-case base name) is current at the opening.
  test_support::TemplateArgs args;
  args.Set("ExtraButtonEnabled", 1);
  std::map<std::string, int32_t> seen;
  h.after_call = [&](int32_t sub) {
    auto& bank = GetDocument()->GetVariableTable()->bank1;
    if (sub == 5) {
      for (int flag : {10, 11, 13}) bank[static_cast<size_t>(flag)].SetInt(1);
      return;
    }
    if (sub != 10 || Screen() == nullptr) return;
    gamemode::CExMusicModeObject& screen = *Screen();
    seen["current"] = screen.GetCurrentTrack();
    seen["volume"] = screen.GetShownVolume();
    seen["mute"] = screen.GetShownMute();
    seen["mute state"] = StateOf(screen, "mute");
    seen["slider"] = screen.Find(CStringUTF8("slider"))->IsVisible() ? 1 : 0;
    seen["tracks"] = screen.ShownTrackCount();
    auto* name = dynamic_cast<CTextAreaStyleObject*>(screen.Find(CStringUTF8("1:name")));
    auto* locked = dynamic_cast<CTextAreaStyleObject*>(screen.Find(CStringUTF8("2:name")));
    auto* title = dynamic_cast<CTextAreaStyleObject*>(screen.Find(CStringUTF8("title")));
    seen["names"] = name && name->GetText().str() == "Second" && locked && locked->GetText().str().empty();
    seen["title"] = title && title->GetText().str() == "two";
  };
  h.Run(h.LoadPackages() + LoadModePackages() + args.AsmCall() + "call 200 0\n" +
        "call 100 0 14 50 \"sound.json\"\ncall 200 5 1000\n" +
        "call 100 0 1 1 \"Sound:MusicVolume\" 150\ncall 100 0 1 1 \"Sound:MusicMute\" 7\n" +
        "call 100 0 14 1 \"BGM/T1.WAV\" 1 0\n" + "call 100 0 22 0 2\ncall 200 10 1\n");
  ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
  EXPECT_EQ(seen["current"], 1);
  EXPECT_EQ(seen["tracks"], 4) << "the fifth track has no group";
  EXPECT_EQ(seen["volume"], 100);
  EXPECT_EQ(seen["mute"], 1);
  EXPECT_EQ(seen["mute state"], 2);
  EXPECT_EQ(seen["slider"], 0);
  EXPECT_EQ(seen["names"], 1);
  EXPECT_EQ(seen["title"], 1);
}

}  // namespace

namespace {

using namespace extra_test;

// The mute and the volume set in the room are kept: the script saves the
// settings (sub-command 99) and the next start in the same save folder opens
// the room with them.
TEST(MusicRoomSettings, KeptAcrossTwoStarts) {
  const std::filesystem::path save =
      std::filesystem::temp_directory_path() / ("vuma-music-save-" + std::to_string(::getpid()));
  std::filesystem::remove_all(save);
  test_support::TemplateArgs args;
  args.Set("ExtraButtonEnabled", 1);
  auto game = [&](gamemode_test::GameModeHarness& h) {
    h.style_packages = {"meswnd", "select", "sysmenu"};
    h.ms_per_frame = 10;
    h.frames = 3000;
    h.save_dir = save.string();
    h.after_write = [&h] {
      WriteModePackages(h, extra_test::MusicRoom(4), SceneReplay(4));
      std::ofstream(h.game.dir() / "sound.json") << kSoundData;
    };
  };
  {
    gamemode_test::GameModeHarness h;
    game(h);
    h.events = Click(400, kSliderX + kSliderWidth / 2, kControlY + 3) + Click(440, kMuteX + 2, kControlY + 3) +
               Click(480, TabX(3) + 2, kTabY + 3);
    h.Run(h.LoadPackages() + LoadModePackages() + args.AsmCall() + "call 100 0 14 50 \"sound.json\"\n" +
          "call 100 0 22 0 2\ncall 100 0 22 1\ncall 100 0 22 2\n" + args.AsmCall(99));
    ASSERT_EQ(h.output.status, 0) << h.output.out;
  }
  std::ifstream in(save / "adv_systemstatus.json");
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto doc = gamemode::ParseExtraData(saved);
  ASSERT_FALSE(doc->HasError()) << saved;
  IProfileJson* sound = doc->GetMember(CStringUTF8("Sound"));
  ASSERT_NE(sound, nullptr) << saved;
  EXPECT_EQ(sound->GetMember(CStringUTF8("MusicMute"))->GetString().str(), "1") << saved;
  EXPECT_DOUBLE_EQ(sound->GetMember(CStringUTF8("MusicVolume"))->GetDouble(), 0.5) << saved;
  {
    gamemode_test::GameModeHarness h;
    game(h);
    std::map<std::string, int32_t> seen;
    h.after_call = [&](int32_t) {
      gamemode::CExMusicModeObject* screen = Screen();
      if (screen == nullptr) return;
      seen["volume"] = screen->GetShownVolume();
      seen["mute"] = screen->GetShownMute();
      seen["slider"] = screen->Find(CStringUTF8("slider"))->IsVisible() ? 1 : 0;
      auto* slider = dynamic_cast<CSliderStyleObject*>(screen->Find(CStringUTF8("slider")));
      seen["knob"] = slider ? slider->GetSliderPosition() : -1;
      seen["travel"] = slider ? slider->GetTrackWidth() : -1;
      gamemode::CExTempManager* manager = GetExContext()->GetTempManager();
      seen["channel volume"] = manager->GetAudioManager()->GetMusicVolume(0);
    };
    h.Run(h.LoadPackages() + LoadModePackages() + args.AsmCall() + "call 100 0 14 50 \"sound.json\"\n" +
          "call 100 0 22 0 2\ncall 200 5 1000\n");
    ASSERT_EQ(h.output.status, 0) << h.output.out;
    EXPECT_EQ(seen["volume"], 50);
    EXPECT_EQ(seen["mute"], 1);
    EXPECT_EQ(seen["slider"], 0) << "hidden while muted";
    EXPECT_EQ(seen["channel volume"], 50);
    // The knob lies half-way along its travel.
    EXPECT_EQ(seen["knob"], seen["travel"] / 2);
    EXPECT_GT(seen["travel"], 0);
  }
  std::filesystem::remove_all(save);
}

// Damaged or outsized sound data: the room opens and runs, and never looks
// past its groups.
TEST(MusicRoomData, RefusedAndHugeSoundDataOpenARoomThatRuns) {
  struct Case {
    const char* what;
    std::string data;
    int32_t tracks;
    bool message;
  };
  std::string huge = "{";
  for (int i = 0; i < 10000; ++i) {
    huge += std::string(i ? "," : "") + "\"t" + std::to_string(i) + "\": {\"file\": \"t.wav\", \"flag\": " +
            std::to_string(i % 3) + ", \"title\": " + (i % 2 ? "5" : "\"x\"") + "}";
  }
  const Case cases[] = {
      {"cut off", R"({"t0": {"file": "a.wav", "fl)", 0, true},
      {"not an object", R"([1, 2, 3])", 0, true},
      {"wrong member types", R"({"t0": 5, "t1": {"file": 7, "flag": -1}, "t2": {"flag": 99999999999}})", 3, false},
      {"10,000 tracks", huge + "}", 4, false},
  };
  for (const Case& c : cases) {
    gamemode_test::GameModeHarness h;
    h.style_packages = {"meswnd", "select", "sysmenu"};
    h.ms_per_frame = 10;
    h.frames = 2000;
    h.after_write = [&] {
      WriteModePackages(h, extra_test::MusicRoom(4), SceneReplay(4));
      std::ofstream(h.game.dir() / "sound.json") << c.data;
    };
    int32_t tracks = -1;
    h.after_call = [&](int32_t sub) {
      if (sub == 5) {
        auto& bank = GetDocument()->GetVariableTable()->bank1;
        for (size_t i = 0; i < bank.size(); ++i) bank[i].SetInt(1);
      } else if (Screen() != nullptr) {
        tracks = Screen()->ShownTrackCount();
      }
    };
    // Clicks on every track, "next", "play" and the slider, then back.
    h.events = Click(400, EntryX(0) + 2, EntryY(0) + 3) + Click(440, EntryX(3) + 2, EntryY(3) + 3) +
               Click(480, kNextX + 2, kControlY + 3) + Click(520, kPlayX + 2, kControlY + 3) +
               Click(560, TabX(3) + 2, kTabY + 3);
    test_support::TemplateArgs args;
    args.Set("ExtraButtonEnabled", 1);
    h.Run(h.LoadPackages() + LoadModePackages() + args.AsmCall() + "call 200 0\ncall 200 5 1000\n" +
          "call 100 0 14 50 \"sound.json\"\ncall 100 0 22 0 2\ncall 200 10 1\ncall 100 0 22 1\n" +
          "call 2 0 1 \"result=%d\"\ncall 0 16\n");
    ASSERT_EQ(h.output.status, 0) << c.what << "\n" << h.output.out;
    EXPECT_EQ(tracks, c.tracks) << c.what;
    bool boxed = false;
    bool result = false;
    for (const std::string& box : h.Boxes()) {
      if (box.rfind("result=-1", 0) == 0) result = true;
      if (box.find("sound.json") != std::string::npos) boxed = true;
    }
    EXPECT_TRUE(result) << c.what << "\n" << h.output.out;
    EXPECT_EQ(boxed, c.message) << c.what << "\n" << h.output.out;
  }
}

}  // namespace

namespace {

using namespace extra_test;

// The arrow keys move the pointer by the room's table (four tracks a row,
// the control row below, "slider" above "base:back"), and the element under
// the moved pointer takes the focus.
TEST_F(MusicRoom, ArrowKeysWalkTheTable) {
  struct Step {
    int code;
    const char* focus;
  };
  // From "base:scene" (the pointer starts at 0, 0).
  const Step steps[] = {{0xD0, "0:bt"},   {0xCD, "1:bt"},      {0xD0, "play"},     {0xCD, "next"},
                        {0xCD, "mute"},   {0xCD, "slider"},    {0xD0, "base:back"}, {0xC8, "slider"},
                        {0xC8, "3:bt"},   {0xCB, "2:bt"},      {0xC8, "base:music"}, {0xCB, "base:gallery"}};
  int frame = 400;
  for (const Step& step : steps) {
    h.events += std::to_string(frame) + " keydown " + std::to_string(step.code) + "\n" +
                std::to_string(frame + 8) + " keyup " + std::to_string(step.code) + "\n";
    frame += 40;
  }
  h.events += std::to_string(frame) + " keydown 1\n" + std::to_string(frame + 8) + " keyup 1\n";  // Escape
  h.Run(Script());
  ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
  frame = 400;
  for (const Step& step : steps) {
    frame += 40;
    const std::string shown = watch.Before(frame);
    EXPECT_NE(shown.find(std::string("focus ") + step.focus + " "), std::string::npos)
        << "before " << frame << ": " << shown;
  }
  EXPECT_TRUE(Shown("result=-1")) << "Escape leaves";
}

}  // namespace

namespace {

using namespace extra_test;

// The cursor-over and decide sounds sound in "adv" only: a "comic" game's
// room is silent on effect channel 0 for the same pointing and clicks.
TEST(MusicRoomSounds, HoverAndDecideSoundOnlyInAdv) {
  for (const char* mode : {"adv", "comic"}) {
    gamemode_test::GameModeHarness h;
    h.style_packages = {"meswnd", "select", "sysmenu"};
    h.ms_per_frame = 10;
    h.frames = 2000;
    h.after_write = [&h] {
      WriteModePackages(h, extra_test::MusicRoom(4), SceneReplay(4));
      std::ofstream(h.game.dir() / "sound.json") << kSoundData;
    };
    h.after_call = [](int32_t sub) {
      if (sub == 5) GetDocument()->GetVariableTable()->bank1[10].SetInt(1);
    };
    test_support::TemplateArgs args;
    args.Set("ExtraButtonEnabled", 1).Set("PresentationMode", mode);
    args.Set("CursorOverSound", "over.wav").Set("DecideSound", "decide.wav");
    h.events = "380 mousemove 62 103\n" + Click(400, EntryX(0) + 2, EntryY(0) + 3) +
               Click(440, TabX(3) + 2, kTabY + 3);
    h.Run(h.LoadPackages() + LoadModePackages() + args.AsmCall() + "call 200 0\ncall 200 5 1000\n" +
          "call 100 0 14 50 \"sound.json\"\ncall 100 0 22 0 2\ncall 100 0 22 1\n");
    ASSERT_EQ(h.output.status, 0) << mode << "\n" << h.output.out;
    int over = 0, decide = 0;
    for (const std::string& line : h.Log("effect0 ")) {
      over += line == "Play(over.wav,0)";
      decide += line == "Play(decide.wav,0)";
    }
    if (std::string(mode) == "adv") {
      EXPECT_GT(over, 0) << mode;
      EXPECT_GT(decide, 0) << mode;
    } else {
      EXPECT_EQ(over, 0) << mode;
      EXPECT_EQ(decide, 0) << mode;
    }
    // The click on track 0 played it in both modes.
    const std::vector<std::string> music = h.Log("music0 ");
    EXPECT_NE(std::find(music.begin(), music.end(), "Play(bgm/t0.wav,1)"), music.end()) << mode;
  }
}

}  // namespace
