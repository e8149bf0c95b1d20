// The message window and the balloon window as screens: template
// sub-commands 16 and 17 run whole messages in a game on the manual clock,
// and a probe task reads the window, the text areas and the balloons at
// every frame.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/app/app_task.h"
#include "core/app/backlog_list.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/ex_func_flag.h"
#include "extension/gamemode/sys_info.h"
#include "gamemode/play/backlog.h"
#include "gamemode/play/fukidashi.h"
#include "gamemode/play/mes_wnd.h"
#include "modules/func_fukidashi.h"
#include "modules/sprite_registry.h"
#include "render/fukidashi_sprite.h"
#include "script/script_vm.h"
#include "tests/gamemode/play/backlog_seek_packages.h"
#include "tests/gamemode/play/play_game.h"
#include "tests/gamemode/play/screen_closer.h"
#include "tests/support/gamemode_screen_stand_ins.h"
#include "tests/ui/style_test_support.h"
#include "ui/style_object.h"
#include "ui/text_area.h"

namespace {

using play_test::PlayGame;

// A task that runs `fn` at the start of every frame.
class Probe final : public IAppTask {
 public:
  Probe() : IAppTask(0, true) {}
  void Execute() override {
    if (fn) fn();
  }
  std::function<void()> fn;
};

gamemode::CExMesWndObject* Window() {
  gamemode::CExMesWnd* module = PlayGame::Manager()->GetMesWnd<gamemode::CExMesWnd>();
  return module != nullptr ? module->GetWindow() : nullptr;
}
gamemode::CExFukidashiObject* Balloons() {
  gamemode::CExFukidashi* module = PlayGame::Manager()->GetFukidashi<gamemode::CExFukidashi>();
  return module != nullptr ? module->GetWindow() : nullptr;
}
CStyleObject* Element(const char* path) { return Window()->Find(CStringUTF8(path)); }
std::string ShownText(const char* path) {
  auto* area = dynamic_cast<CTextAreaStyleObject*>(Element(path));
  return area != nullptr ? area->GetSecondText().str() : std::string("<none>");
}
void SetSetting(const char* key, int32_t value) {
  PlayGame::Manager()->GetSysInfo()->SetValue(CStringUTF8(key), value);
}
int32_t PopResult() {
  CScriptVM* vm = GetDocument()->GetVM();
  return vm->GetValueStack().empty() ? -99 : vm->PopInt();
}
bool IsRead(int32_t n) {
  return gamemode::CExFuncOneMes(*GetDocument()->GetVM(), &PlayGame::Manager()->Context())
      .IsRead(static_cast<uint32_t>(n));
}

// System command 5: the read record made (and loaded when its file exists).
constexpr const char kMakeReadRecord[] = "call 100 0 9 5\n";

// The settings give the game a read record of 64 messages.
void WithReadRecord(PlayGame& game) {
  auto edit = game.h.edit_system_info;
  game.h.edit_system_info = [edit](std::string info) {
    info = edit ? edit(info) : info;
    info.insert(info.find("\"GameTitle\""),
                "\"OneMes\": {\"Size\": 64, \"File\": \"%SAVE%read.dat\"},\n");
    return info;
  };
}

std::string Message(const std::string& text, int continuation, int number) {
  return "call 100 0 16 4 \"" + text + "\" " + std::to_string(continuation) + " " +
         std::to_string(number) + "\n";
}
std::string Click(int frame, const char* at = "640 100", const char* button = "left") {
  return std::to_string(frame) + " mousemove " + at + "\n" + std::to_string(frame + 8) +
         " mousedown " + button + "\n" + std::to_string(frame + 16) + " mouseup " + button + "\n";
}

// What the probe saw at one frame.
struct Seen {
  uint32_t t;
  bool running;
  bool visible;
  int32_t y;
  std::string text;
  std::string name;
};

// A game with the message window; `setup` runs at the first checkpoint,
// then `body` (assembly) with the probe running, then `after` at the last
// checkpoint.
struct WindowGame {
  PlayGame game;
  Probe probe;
  std::vector<Seen> seen;

  WindowGame() {
    game.args.Set("ScreenFadeTime", 100).Set("TypeInterval", 40);
    WithReadRecord(game);
    game.h.ms_per_frame = 5;
    game.h.frames = 4000;
    probe.fn = [this] {
      gamemode::CExMesWndObject* w = Window();
      if (w == nullptr) return;
      CStyleObject* wnd = Element("wnd");
      seen.push_back({GetTickTime(), w->IsRunning(), wnd->IsVisible(), wnd->GetPosition().y,
                      ShownText("wnd:text"), ShownText("wnd:name")});
    };
  }
  // `middle` runs at the checkpoints `body` holds, in order.
  void Run(const std::string& body, std::function<void()> setup, std::function<void()> after,
           std::vector<std::function<void()>> middle = {}) {
    game.Check([this, setup] {
      GetApp()->GetTaskList()->Add(&probe);
      if (setup) setup();
    });
    for (auto& check : middle) game.Check(check);
    game.Check([this, after] {
      GetApp()->GetTaskList()->Remove(&probe);
      if (after) after();
    });
    game.Run(kMakeReadRecord + std::string(play_test::kCheckpoint) + "call 100 0 16 0\n" + body +
                 play_test::kCheckpoint,
             /*record_channels=*/true);
    EXPECT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
  }
  // The run of message `k` (0 first): its first and last running frames.
  std::pair<uint32_t, uint32_t> Span(int k) const {
    int index = -1;
    bool was = false;
    std::pair<uint32_t, uint32_t> span{0, 0};
    for (const Seen& s : seen) {
      if (s.running && !was) ++index;
      if (s.running && index == k) {
        if (!was) span.first = s.t;
        span.second = s.t;
      }
      was = s.running;
    }
    return span;
  }
  // The first frame at which `pred` holds, or null.
  const Seen* First(const std::function<bool(const Seen&)>& pred) const {
    for (const Seen& s : seen) {
      if (pred(s)) return &s;
    }
    return nullptr;
  }
};

size_t Chars(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

TEST(MessageWindowScreen, TypesAtTheSpeedSlidesUpAndAClickCompletesThenAdvances) {
  WindowGame g;
  g.game.h.events = Click(700);
  int32_t result = -99;
  std::string current;
  bool read = false;
  g.Run(Message("あいうえおかきくけこさしすせそ", 0, 3),
        [] { SetSetting("Text:TextSpeed", 50); },  // 40 ms * 50 / 100: 20 ms a character
        [&] {
          result = PopResult();
          current = PlayGame::Manager()->CurrentMessageText().str();
          read = IsRead(3);
        });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(current, "あいうえおかきくけこさしすせそ");
  EXPECT_TRUE(read);

  // Hidden by the clear, then the slide from 720 to 470 over 100 ms.
  const Seen* shown = g.First([](const Seen& s) { return s.visible; });
  ASSERT_NE(shown, nullptr);
  const Seen* rest = g.First([](const Seen& s) { return s.visible && s.y == 470; });
  ASSERT_NE(rest, nullptr);
  EXPECT_GT(shown->y, 600);
  EXPECT_NEAR(static_cast<double>(rest->t - shown->t), 100.0, 10.0);
  // Typing starts after the slide: one character per input cycle (20 ms),
  // never two in one step.
  size_t last = 0;
  uint32_t first_char = 0, tenth_char = 0;
  for (const Seen& s : g.seen) {
    if (s.running) {
      const size_t n = Chars(s.text);
      EXPECT_LE(n, last + 1) << "at " << s.t;
      if (n == 1 && last == 0) first_char = s.t;
      if (n == 10 && last == 9) tenth_char = s.t;
      last = n;
    }
  }
  ASSERT_GT(first_char, 0u);
  ASSERT_GT(tenth_char, 0u);
  EXPECT_NEAR(static_cast<double>(tenth_char - first_char), 180.0, 25.0);
  // The click released at frame 716 (3580 ms) finds the text complete and
  // advances.
  const Seen* ended = g.First([](const Seen& s) { return s.t > 1000 && !s.running; });
  ASSERT_NE(ended, nullptr);
  EXPECT_GE(ended->t, 3580u);
  EXPECT_LT(ended->t, 3620u);
}

TEST(MessageWindowScreen, AClickOnNothingWhileTypingCompletesTheTextAndTheNextAdvances) {
  WindowGame g;
  // Slow typing: 200 ms a character from about 0.9 s; the first click
  // (released at frame 416, 2080 ms) lands mid-text.
  g.game.args.Set("TypeInterval", 400);
  g.game.h.events = Click(400) + Click(600);
  int32_t result = -99;
  g.Run(Message("あいうえおかきくけこ", 0, 4), [] { SetSetting("Text:TextSpeed", 50); },
        [&] { result = PopResult(); });
  EXPECT_EQ(result, 0);
  const Seen* whole = g.First([](const Seen& s) { return Chars(s.text) == 10; });
  ASSERT_NE(whole, nullptr);
  EXPECT_GE(whole->t, 2080u);
  EXPECT_LT(whole->t, 2110u);
  EXPECT_TRUE(whole->running);
  const auto span = g.Span(0);
  EXPECT_GE(span.second, 3075u);  // the second release at frame 616
  EXPECT_LT(span.second, 3110u);
}

TEST(MessageWindowScreen, AContinuedPageTypesOnAfterTheFirstMessageAndTheNameComesFromHistory) {
  WindowGame g;
  g.game.args.Set("AutoWaitPerChar", 10).Set("AutoWaitMin", 200);
  std::vector<int32_t> results;
  std::string current;
  g.Run(Message("はじめ。", 1, 1) + Message("つづき。", 0, 2) + Message("新しい頁", 0, 3),
        [] {
          SetSetting("Game:Auto", 1);
          SetSetting("Text:TextSpeed", 50);
          CBacklogList& history = GetDocument()->GetBacklog();
          history.OpenEntry();
          history.GetNewest()->value = CScriptValue(CStringUTF8("葵"));
        },
        [&] {
          for (int i = 0; i < 3; ++i) results.push_back(PopResult());
          current = PlayGame::Manager()->CurrentMessageText().str();
        });
  EXPECT_EQ(results, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(current, "新しい頁");
  // The second message starts with the first's four characters shown.
  const Seen* second = g.First([](const Seen& s) { return s.text.find("つ") != std::string::npos; });
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->text, "はじめ。つ");
  const Seen* both = g.First([](const Seen& s) { return s.text == "はじめ。つづき。"; });
  ASSERT_NE(both, nullptr);
  // The third starts a fresh page.
  const Seen* fresh = g.First([](const Seen& s) { return s.text.rfind("新", 0) == 0; });
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->text, "新");
  EXPECT_EQ(fresh->name, "葵");
}

TEST(MessageWindowScreen, RightClickSlidesTheWindowDownAndBackWithoutEndingTheMessage) {
  WindowGame g;
  g.game.h.events = Click(400, "640 100", "right") + Click(600, "640 100", "right") + Click(800);
  int32_t result = -99;
  g.Run(Message("みぎ", 0, 5), [] { SetSetting("Text:TextSpeed", 100); },
        [&] { result = PopResult(); });
  EXPECT_EQ(result, 0);
  const Seen* hidden = g.First([](const Seen& s) { return s.t > 2000 && !s.visible; });
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(hidden->running);
  EXPECT_LT(hidden->t, 2250u);  // released at frame 416, slid down over 100 ms
  const Seen* back = g.First([&](const Seen& s) { return s.t > hidden->t && s.visible && s.y == 470; });
  ASSERT_NE(back, nullptr);
  EXPECT_GT(back->t, 3080u);  // released at frame 616
  EXPECT_LT(back->t, 3250u);
  EXPECT_TRUE(back->running);
}

TEST(MessageWindowScreen, SkipPassesAReadMessageAtOnceAndWaitsOnAnUnreadOne) {
  WindowGame g;
  g.game.args.Set("AutoWaitPerChar", 10).Set("AutoWaitMin", 200);
  g.game.h.events = Click(600);
  std::vector<int32_t> results;
  g.Run(Message("既読", 0, 7) + play_test::kCheckpoint + Message("既読", 0, 7) + Message("未読", 0, 8),
        [] {
          SetSetting("Text:TextSpeed", 50);
          SetSetting("Text:TextAllSkip", 0);
          SetSetting("Game:Auto", 1);  // the first run reads message 7 by itself
        },
        [&] {
          for (int i = 0; i < 2; ++i) results.push_back(PopResult());
        },
        {[&] {
          results.push_back(PopResult());
          SetSetting("Game:Auto", 0);
          SetSetting("Text:TextSkip", 1);
        }});
  EXPECT_EQ(results, (std::vector<int32_t>{0, 0, 0}));
  // Message 7 read: shown whole at once and passed within two input cycles.
  const auto read = g.Span(1);
  EXPECT_LE(read.second - read.first, 45u);
  const Seen* whole = g.First([&](const Seen& s) { return s.t == read.first; });
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->text, "既読");
  // Message 8 unread with all-skip off: typed, and it waits for the click
  // (frame 616 released: 3080 ms).
  const auto unread = g.Span(2);
  EXPECT_LT(unread.first, read.second + 60);
  EXPECT_GE(unread.second, 3075u);
}

TEST(MessageWindowScreen, SubCommandsSetTheNameColourTheTextSizeAndTheCountAndHide) {
  WindowGame g;
  g.game.h.events = Click(300);
  uint32_t name_colour = 0;
  int32_t font = 0, count = -1;
  bool hidden_after = true;
  g.Run("call 100 0 16 1 1\n"  // no message runs: the menu is reset, nothing shows
        "call 100 0 16 2 0x00FF8000\n"
        "call 100 0 16 3 30 32 34\n"
        "call 100 0 16 5 6\n"
        "call 100 0 16 99\n" +
            Message("ABC", 0, 9) + play_test::kCheckpoint + "call 100 0 16 1 0\n",
        [] {
          SetSetting("Text:TextSpeed", 100);
          CBacklogList& history = GetDocument()->GetBacklog();
          history.OpenEntry();
          history.GetNewest()->value = CScriptValue(CStringUTF8("名"));
        },
        [&] {
          hidden_after = Element("wnd")->IsVisible() || Window()->IsShown();
        },
        {[&] {
          EXPECT_EQ(PopResult(), 0);
          auto* text = dynamic_cast<CTextAreaStyleObject*>(Element("wnd:text"));
          auto* name = dynamic_cast<CTextAreaStyleObject*>(Element("wnd:name"));
          font = text->GetFontSize();
          name_colour = name->GetFrontColor();
          count = PlayGame::Menu()->m_shooting_count;
        }});
  EXPECT_EQ(font, 30);
  EXPECT_EQ(name_colour, 0xFFFF8000u);
  EXPECT_EQ(count, 6);
  EXPECT_FALSE(hidden_after);
  // Sub-command 1 with 1 before the message showed nothing.
  const Seen* first_visible = g.First([](const Seen& s) { return s.visible; });
  ASSERT_NE(first_visible, nullptr);
  EXPECT_TRUE(first_visible->running);
  // Hidden by sub-command 1 with 0: a slide down, then invisible.
  const Seen* last = &g.seen.back();
  EXPECT_FALSE(last->visible);
  EXPECT_EQ(last->y, 720);
}

// The player's input on a shown message, one row per case: which screen
// behind the menu ran (the real backlog, closed by a cancel; stand-ins for
// the others), the message's result and whether the message was still
// waiting at frame 480.
TEST(MessageWindowScreen, InputTableOverTheMenuTheWheelAndTheDialogs) {
  using test_support::StandInScreen;
  constexpr const char kLog[] = "120 575", kConfig[] = "300 575", kSaveLoad[] = "60 575",
                       kNext[] = "420 575", kDialogYes[] = "540 410";
  const std::string press_log_release_elsewhere =
      std::string("300 mousemove ") + kLog + "\n308 mousedown left\n312 mousemove 640 100\n" +
      "316 mouseup left\n";
  struct Row {
    const char* name;
    std::string events;
    uint32_t flags;  // document flags set before the message
    bool history;
    int32_t backlog;
    size_t config, saveload;
    int32_t result;
    bool waiting_at_480;
  };
  const Row rows[] = {
      {"log pressed and released elsewhere", press_log_release_elsewhere + Click(500), 0, true, 1, 0, 0, 0, true},
      {"log without history", press_log_release_elsewhere + Click(500), 0, false, 0, 0, 0, 0, true},
      {"config", Click(300, kConfig) + Click(500), 0, false, 0, 1, 0, 0, true},
      {"saveload in a game", Click(300, kSaveLoad) + Click(500), 0x4, false, 0, 0, 1, 0, true},
      {"saveload outside a game", Click(300, kSaveLoad) + Click(500), 0, false, 0, 0, 0, 0, true},
      {"saveload without a record", Click(300, kSaveLoad) + Click(500), 0x4 | 0x1000, false, 0, 0, 0, 0, true},
      {"wheel up with history", "300 mousemove 640 100\n300 wheel 1\n" + Click(500), 0, true, 1, 0, 0, 0, true},
      {"wheel up without history", "300 mousemove 640 100\n300 wheel 1\n" + Click(500), 0, false, 0, 0, 0, 0, true},
      {"wheel down advances", "300 mousemove 640 100\n300 wheel -1\n", 0, false, 0, 0, 0, 0, false},
      {"next answered yes", Click(300, kNext) + Click(380, kDialogYes), 0, false, 0, 0, 0, -2, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WindowGame g;
    test_support::ScreenStandIns stand_ins;
    g.game.h.game_modules = [&](gamemode::GameModeFactory& factory) {
      stand_ins.Install(factory, {StandInScreen::kConfig, StandInScreen::kSaveLoad});
    };
    g.game.packages = {"sysmenu", "dialog", "localdialog", "log"};
    g.game.h.after_write = [&g] {
      play_test::WritePlayPackages(g.game.h.game.dir());
      play_test::WriteBacklogSeekPackages(g.game.h.game.dir());
    };
    play_test::ScreenCloser backlog([]() -> gamemode::CExScreenObject* {
      return PlayGame::Manager()->GetBackLog<gamemode::CExBackLog>()->GetBackLogObject();
    });
    g.game.args.Set("SeekButtonsEnabled", 1);  // "prev" and "next" shown
    g.game.h.events = row.events;
    int32_t result = -99;
    std::string captured;
    g.Run(Message("ABC", 0, 9),
          [&] {
            SetSetting("Text:TextSpeed", 100);
            GetDocument()->ChangeSystemFlag(0x4 | 0x1000, 0);
            if (row.flags != 0) GetDocument()->ChangeSystemFlag(row.flags, 1);
            // "next" needs a read message.
            gamemode::CExFuncOneMes(*GetDocument()->GetVM(), &PlayGame::Manager()->Context()).MarkRead(9);
            if (row.history) GetDocument()->GetBacklog().OpenEntry();
            GetApp()->GetTaskList()->Add(&backlog);
          },
          [&] { result = PopResult(); });
    EXPECT_EQ(backlog.openings, row.backlog);
    EXPECT_EQ(stand_ins.Count(StandInScreen::kConfig), row.config);
    EXPECT_EQ(stand_ins.Count(StandInScreen::kSaveLoad), row.saveload);
    for (const test_support::StandInRun& run : stand_ins.RunsOf(StandInScreen::kSaveLoad)) {
      EXPECT_EQ(run.handed, (std::vector<int32_t>{0}));
      EXPECT_TRUE(run.ended);
    }
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(g.Span(0).second >= 2400, row.waiting_at_480);
    // Every screen the menu opened came back to the message with its window.
    if (row.waiting_at_480) {
      const Seen* at480 = g.First([](const Seen& s) { return s.t >= 2400; });
      ASSERT_NE(at480, nullptr);
      EXPECT_TRUE(at480->visible);
    }
  }
}

// Auto with "Sound:AutoVoice" 1 waits for voice channel 1, however short the
// auto wait, and advances in the first idle step after it stops; End stops
// the voice only with "Sound:VoiceCancel" 1. The probe stops the voice 400 ms
// after it started (the recording channel plays until told).
TEST(MessageWindowScreen, AutoWaitsForTheVoiceAndVoiceCancelDecidesWhetherItPlaysOn) {
  for (int32_t cancel : {1, 0}) {
    SCOPED_TRACE(cancel);
    WindowGame g;
    g.game.args.Set("AutoWaitPerChar", 1).Set("AutoWaitMin", 1);
    uint32_t voice_start = 0, stopped_at = 0;
    auto inner = g.probe.fn;
    g.probe.fn = [&, inner] {
      inner();
      if (g.game.h.channels[2].size() < 2) return;
      gamemode_test::RecordingChannel* voice = g.game.h.channels[2][1];
      if (voice->playing && voice_start == 0) voice_start = GetTickTime();
      if (voice->playing && voice_start != 0 && GetTickTime() - voice_start >= 400 &&
          stopped_at == 0) {
        voice->playing = false;
        stopped_at = GetTickTime();
      }
    };
    int32_t result = -99;
    g.Run("call 31 3 \"v001\" 0 1\n" + Message("声", 0, 11),
          [&] {
            SetSetting("Game:Auto", 1);
            SetSetting("Sound:AutoVoice", 1);
            SetSetting("Sound:VoiceCancel", cancel);
            SetSetting("Text:TextSpeed", 50);
            GetDocument()->ChangeSystemFlag(0x800, 1);  // voices on
          },
          [&] { result = PopResult(); });
    EXPECT_EQ(result, 0);
    ASSERT_GT(voice_start, 0u);
    ASSERT_GT(stopped_at, 0u);
    const auto span = g.Span(0);
    EXPECT_GE(span.second + 5, stopped_at);
    EXPECT_LE(span.second, stopped_at + 25);  // the next idle step
    std::vector<std::string> log;
    for (const std::string& line : g.game.h.Log("voice1 ")) {
      if (line.rfind("Play(", 0) == 0 || line.rfind("Stop(", 0) == 0) log.push_back(line);
    }
    const std::vector<std::string> want =
        cancel ? std::vector<std::string>{"Play(v001,0)", "Stop(1)"}
               : std::vector<std::string>{"Play(v001,0)"};
    EXPECT_EQ(log, want);
  }
}

TEST(MessageWindowScreen, AMessageWindowPackageWithoutAnElementFailsTheStartNamingIt) {
  for (const char* element : {"\"name\": \"base\"", "\"name\": \"name\""}) {
    SCOPED_TRACE(element);
    PlayGame game;
    game.h.after_write = [&game, element] {
      play_test::WritePlayPackages(game.h.game.dir());
      std::string meswnd = play_test::Fixture("meswnd.style");
      const size_t at = meswnd.find(element);
      ASSERT_NE(at, std::string::npos);
      meswnd.replace(at, std::string(element).size(), "\"name\": \"other\"");
      std::ofstream(game.h.game.dir() / "ui/meswnd.style") << meswnd;
    };
    const auto& r = game.Run("");
    EXPECT_NE(r.status, 0);
    const std::string missing = std::string(element).find("base") != std::string::npos
                                    ? "wnd:base"
                                    : "wnd:name";
    const std::string want = std::string(gamemode::kMesWndCreateFailed) +
                             "\\nスタイルパッケージ meswnd に " + missing + " はありません";
    EXPECT_NE(r.out.find(want), std::string::npos) << r.out << r.err;
  }
}

// ---- The balloon window ----

// Balloon n of module 52 at (x, y) on the panel picture, IPAGothic 12.
std::string MakeBalloon(int n, int x, int y) {
  return "call 52 0 0 " + std::to_string(n) + " \"panel.png\" " + std::to_string(x) + " " +
         std::to_string(y) +
         " 100 10 \"IPAGothic\" 12 14 14 0 6 0 0 0 0 0x00FFFFFF 0 0 0 8 8\n";
}
std::string BalloonMessage(const std::string& text, int balloon, int number) {
  return "call 100 0 17 0 \"" + text + "\" " + std::to_string(balloon) + " " +
         std::to_string(number) + "\n";
}
render::CFukidashiSprite* BalloonAt(int n) {
  IdObjectMap* registry = modules::FindBalloonRegistry(GetDocument()->GetVM()->GetHost());
  return registry != nullptr
             ? dynamic_cast<render::CFukidashiSprite*>(modules::FindRegistered(*registry, n))
             : nullptr;
}
std::string BalloonShown(int n) {
  render::CFukidashiSprite* balloon = BalloonAt(n);
  auto* area = balloon != nullptr ? gamemode::BalloonTextArea(*balloon) : nullptr;
  return area != nullptr ? area->GetSecondText().str() : std::string("<none>");
}

struct BalloonSeen {
  uint32_t t;
  bool running;
  bool visible[3];
  bool frame_visible = false;
  int frame_alpha = -1;
  std::string text[3];
  std::string layout0;
};

TEST(BalloonWindowScreen, ThreeMessagesTypeIntoTheirBalloonsWhichFadeInTogether) {
  PlayGame game;
  game.args.Set("ScreenFadeTime", 100).Set("TypeInterval", 40).Set("BalloonCount", 3);
  game.args.Set("AutoWaitPerChar", 10).Set("AutoWaitMin", 150);
  WithReadRecord(game);
  game.h.ms_per_frame = 5;
  game.h.frames = 4000;
  Probe probe;
  std::vector<BalloonSeen> seen;
  probe.fn = [&] {
    gamemode::CExFukidashiObject* window = Balloons();
    if (window == nullptr || BalloonAt(0) == nullptr) return;
    BalloonSeen s{GetTickTime(), window->IsRunning(), {}, false, -1, {}, {}};
    for (int i = 0; i < 3; ++i) {
      s.visible[i] = BalloonAt(i)->IsVisible();
      s.text[i] = BalloonShown(i);
    }
    s.layout0 = gamemode::BalloonTextArea(*BalloonAt(0))->GetText().str();
    if (auto* frame = BalloonAt(0)->GetFrame()) {
      s.frame_visible = frame->IsVisible();
      s.frame_alpha = frame->GetAlpha();
    }
    seen.push_back(s);
  };
  std::vector<int32_t> results;
  std::string current;
  bool read[3] = {};
  game.Check([&] {
    GetApp()->GetTaskList()->Add(&probe);
    SetSetting("Game:Auto", 1);
    SetSetting("Text:TextSpeed", 50);
  });
  game.Check([&] {
    GetApp()->GetTaskList()->Remove(&probe);
    for (int i = 0; i < 3; ++i) results.push_back(PopResult());
    current = PlayGame::Manager()->CurrentMessageText().str();
    for (int i = 0; i < 3; ++i) read[i] = IsRead(20 + i);
  });
  // The first message carries a section between carriage returns: laid out,
  // never typed.
  game.Run(kMakeReadRecord + MakeBalloon(0, 100, 100) + MakeBalloon(1, 600, 100) + MakeBalloon(2, 300, 350) +
           play_test::kCheckpoint + BalloonMessage("あ\r注\rい", 0, 20) +
           BalloonMessage("二番", 2, 21) + BalloonMessage("一番", 1, 22) + play_test::kCheckpoint,
           /*record_channels=*/true);
  ASSERT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
  EXPECT_EQ(results, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(current, "一番");
  EXPECT_TRUE(read[0] && read[1] && read[2]);
  ASSERT_FALSE(seen.empty());
  // Hidden until the first message fades all three in together.
  EXPECT_FALSE(seen.front().visible[0] || seen.front().visible[1] || seen.front().visible[2]);
  const BalloonSeen* in = nullptr;
  for (const BalloonSeen& s : seen) {
    if (s.visible[0]) {
      in = &s;
      break;
    }
  }
  ASSERT_NE(in, nullptr);
  EXPECT_TRUE(in->visible[1] && in->visible[2]);
  // The typed text drops the section; the layout text keeps it.
  std::vector<std::string> typed0;
  for (const BalloonSeen& s : seen) {
    if (typed0.empty() || typed0.back() != s.text[0]) typed0.push_back(s.text[0]);
  }
  EXPECT_EQ(typed0, (std::vector<std::string>{"", "あ", "あい"}));
  EXPECT_EQ(seen.back().layout0, "あ\r注\rい");
  // The frame faded in with its text, to the window opacity ("Text:WndAlpha"
  // 80 of the defaults: 51).
  EXPECT_TRUE(seen.back().frame_visible);
  EXPECT_EQ(seen.back().frame_alpha, 51);
  // Balloon 2 has its message, balloon 1 the last.
  EXPECT_EQ(seen.back().text[2], "二番");
  EXPECT_EQ(seen.back().text[1], "一番");
  // The fade-in of the first message lasted ScreenFadeTime: typing began
  // only after it.
  const BalloonSeen* typed = nullptr;
  for (const BalloonSeen& s : seen) {
    if (s.text[0] == "あ") {
      typed = &s;
      break;
    }
  }
  ASSERT_NE(typed, nullptr);
  EXPECT_GE(typed->t - in->t, 95u);
}

TEST(BalloonWindowScreen, ABalloonNumberWithoutABalloonIsAScriptErrorWithTheNumber) {
  PlayGame game;
  game.args.Set("BalloonCount", 3);
  size_t depth = 0;
  game.Check([&] { depth = GetDocument()->GetVM()->GetValueStack().size(); });
  const auto& r = game.Run(std::string(play_test::kCheckpoint) + BalloonMessage("x", 7, 1));
  EXPECT_NE(r.out.find("吹き出し番号 7 は作成されていません"), std::string::npos) << r.out << r.err;
  (void)depth;
}

TEST(BalloonWindowScreen, OutsideAdvAMessageShowsNothingLeavesZeroAndIsRead) {
  PlayGame game;
  game.args.Set("PresentationMode", "comic").Set("BalloonCount", 3);
  WithReadRecord(game);
  game.h.ms_per_frame = 5;
  size_t depth = 0;
  std::vector<uint32_t> at;
  int32_t result = -99;
  bool read = false;
  game.Check([&] { at.push_back(GetTickTime()); });
  game.Check([&] {
    at.push_back(GetTickTime());
    depth = GetDocument()->GetVM()->GetValueStack().size();
  });
  game.Check([&] {
    at.push_back(GetTickTime());
    EXPECT_EQ(GetDocument()->GetVM()->GetValueStack().size(), depth + 1);
    result = PopResult();
    read = IsRead(12);
  });
  // Between the first two checkpoints a call that does nothing: the
  // message's run ends on its own within one input cycle (20 ms), with no
  // input and no fade.
  game.Run(kMakeReadRecord + MakeBalloon(0, 100, 100) + "drop\n" + play_test::kCheckpoint +
               "call 100 0 16 99\n" + play_test::kCheckpoint + BalloonMessage("見えない", 0, 12) +
               play_test::kCheckpoint,
           /*record_channels=*/true);
  ASSERT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(read);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_LE((at[2] - at[1]) - (at[1] - at[0]), 20u);
}

}  // namespace
