/*
 * Drives MessageProgression without a window, clock or sound device, through a fake host that
 * keeps its state in plain fields and logs effects as text. A test sets the fields, places a page
 * and starts the message, then sends input or idle steps and reads the trace, the typed pieces and
 * the results. The settings are filled in before the start, since the start already acts on them.
 * Time moves only when a test adds to the fake clock, so waits are checked to the millisecond.
 * Most input rules run under both the message window's and the balloon window's policy, and the
 * rows where the two differ are spelled out.
 */
#include "gamemode/play/message_progression.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gamemode/play/balloon_window.h"
#include "gamemode/play/message_window.h"

namespace gamemode {
namespace {

// A screen over plain state: the clock, settings, flags and the system
// menu are fields; every effect is recorded in `trace`.
class FakeScreen : public ProgressionHost {
 public:
  // Milliseconds. Tests move it by hand, and nothing else advances it.
  uint32_t now = 1000;
  // Text speed 0 is the slowest typing, with the full interval per character; auto speed 100 gives
  // the full auto wait per character.
  std::map<std::string, int32_t> settings{{"Text:TextSpeed", 0}, {"Text:AutoSpeed", 100},
                                          {"Text:TextSkip", 0},  {"Text:AutoCancel", 0},
                                          {"Sound:AutoVoice", 0}, {"Sound:VoiceCancel", 0}};
  uint32_t flags = kFlagSaveAllowed;
  // Cleared by Finish. A test that continues with another page has to set it again, because Cycles
  // and ShowWindow do nothing while it is false.
  bool running = true;
  bool shown = false;
  // The menu's switches. skip_allowed is separate from skip, so a test can have skip switched on
  // for a message it may not apply to.
  bool skip = false, automatic = false, voice = false, history = false, skip_allowed = false;
  bool child_open = false;
  bool voice_playing = false;
  // Number of voices waiting; PlayQueuedVoice accepts the indexes below it.
  int32_t queued_voices = 0;
  int32_t dialog_answer = 1;
  std::string under_pointer;
  // The names RunMenuCommand accepts. Others are refused without a trace entry.
  std::vector<std::string> commands{"child_menu:log", "child_menu:config"};

  // The text as the window would show it, whether typed piece by piece or set whole.
  CStringUTF8 shown_text;
  std::vector<std::string> typed;  // each append, in order
  std::vector<std::string> trace;
  // A list rather than one value, so a message that finished twice would show up as two entries.
  std::vector<int32_t> results;

  // Compares whole entries, not prefixes: "voice v001.ogg lowered" does not count as "voice
  // v001.ogg". The policy rows rely on this to tell the screens apart.
  bool Has(const std::string& entry) const {
    for (const auto& e : trace) {
      if (e == entry) return true;
    }
    return false;
  }

  uint32_t Now() override { return now; }
  // A key that is not in the map reads as 0 and is added to it.
  int32_t GetSetting(const char* key) override { return settings[key]; }
  void SetSetting(const char* key, int32_t value) override {
    settings[key] = value;
    trace.push_back(std::string("set ") + key + "=" + std::to_string(value));
  }
  uint32_t SystemFlags() override { return flags; }
  // Sets the given bits and leaves the others; ClearSystemFlags is its counterpart.
  void SetSystemFlags(uint32_t bits) override { flags |= bits; }
  void ClearSystemFlags(uint32_t bits) override { flags &= ~bits; }
  void RequestRedraw() override {}
  bool IsRunning() override { return running; }
  bool MenuSkip() override { return skip; }
  bool MenuAuto() override { return automatic; }
  bool MenuVoice() override { return voice; }
  bool MenuHistory() override { return history; }
  bool IsSkipAllowed() override { return skip_allowed; }
  bool HasPreviousPoint() override { return false; }
  bool HasNextPoint() override { return false; }
  // Takes skip over from the setting, while SetSkip changes the field and leaves the setting
  // alone. SyncAuto merely records that it was called.
  void SyncSkip() override { skip = settings["Text:TextSkip"] == 1; trace.push_back("sync skip"); }
  void SyncAuto() override { trace.push_back("sync auto"); }
  void SetAuto(bool on) override { automatic = on; trace.push_back(on ? "auto on" : "auto off"); }
  void SetSkip(bool on) override { skip = on; trace.push_back(on ? "skip on" : "skip off"); }
  bool IsChildMenuOpen() override { return child_open; }
  void CloseChildMenu() override { child_open = false; trace.push_back("close child"); }
  std::string MenuElementUnderPointer() override { return under_pointer; }
  void MenuButtonEvent(const std::string& name, int32_t state) override {
    trace.push_back("face " + name + " " + std::to_string(state));
  }
  // Adds " sync" to the entry when the caller asks for a sync after the configuration, so one
  // trace entry carries both facts.
  bool RunMenuCommand(const std::string& name, bool sync_after_config) override {
    for (const auto& c : commands) {
      if (c == name) {
        trace.push_back("command " + name + (sync_after_config ? " sync" : ""));
        return true;
      }
    }
    return false;
  }
  bool IsShown() override { return shown; }
  // Logs only a real change: showing a visible window, or one whose message has finished, leaves
  // no entry.
  void ShowWindow() override {
    if (!shown && running) {
      shown = true;
      trace.push_back("show");
    }
  }
  void HideWindow() override {
    if (shown) {
      shown = false;
      trace.push_back("hide");
    }
  }
  // Appended pieces go to both shown_text and typed; a replacement changes shown_text alone. A
  // text shown whole therefore never counts as typed.
  void ShowText(const CStringUTF8& text, bool append) override {
    if (append) {
      shown_text.AppendString(text);
      typed.push_back(text.GetString());
    } else {
      shown_text = text;
    }
  }
  void CaptureScreen() override {}
  void PlayDecideSound() override { trace.push_back("decide sound"); }
  void PlayCancelSound() override { trace.push_back("cancel sound"); }
  void SetSkipLatch(bool on) override { trace.push_back(on ? "latch on" : "latch off"); }
  void ResetWheel() override {}
  bool IsVoicePlaying() override { return voice_playing; }
  CStringUTF8 QueuedVoiceName() override { return CStringUTF8("v001.ogg"); }
  // The voice then plays until a test clears voice_playing; StopVoice below just records the call.
  void PlayVoice(const CStringUTF8& name, bool lower_music) override {
    trace.push_back("voice " + std::string(name.GetString()) + (lower_music ? " lowered" : ""));
    voice_playing = true;
  }
  int32_t TakeVoiceQueue() override { return queued_voices; }
  // Refuses an index past the end of the queue, which is how the caller learns that no voice is
  // left.
  bool PlayQueuedVoice(int32_t index, bool lower_music) override {
    if (index >= queued_voices) return false;
    trace.push_back("queued " + std::to_string(index) + (lower_music ? " lowered" : ""));
    voice_playing = true;
    return true;
  }
  void ClearVoiceQueue() override { trace.push_back("clear queue"); }
  void StopVoice() override { trace.push_back("stop voice"); }
  void MarkRead(int32_t number) override { trace.push_back("read " + std::to_string(number)); }
  void RunBacklog() override { trace.push_back("backlog"); }
  int32_t AskDialog(int32_t kind) override {
    trace.push_back("ask " + std::to_string(kind));
    return dialog_answer;
  }
  // Clearing running ends the loop in Cycles, so idle steps stop at the first result.
  void Finish(int32_t result) override {
    results.push_back(result);
    running = false;
  }
};

// 40 ms of typing per character at text speed 0 and 100 ms of auto wait per character at auto
// speed 100.
constexpr MessageProgression::Timing kTiming{40, 100, 0};

struct Screen {
  const char* name;
  ProgressionPolicy policy;
};

// The two screens that share the input rules. The comic presentation, MessageWindowPolicy(false),
// has tests of its own.
std::vector<Screen> PlayScreens() {
  return {{"message window", MessageWindowPolicy(true)}, {"balloon window", BalloonWindowPolicy()}};
}

// Starts a message of `text` the way a screen does: the page placed, then
// the shared start.
void Begin(MessageProgression& p, const char* text, bool fresh = true) {
  // The page must be placed first, because the start works out the typing and the auto wait from
  // its text.
  PlaceMessageText(p, CStringUTF8(text), fresh);
  p.StartMessage();
}

// Idle steps one input cycle (four 5 ms frames) apart.
void Cycles(FakeScreen& s, MessageProgression& p, int n) {
  // The clock moves before the idle step, so after n cycles the last step sees n * 20 ms. The loop
  // ends early once the message has finished.
  for (int i = 0; i < n && s.running; ++i) {
    s.now += 20;
    p.OnIdle();
  }
}

TEST(MessageTiming, TypingIntervalAndAutoWaitTables) {
  struct Row {
    int32_t speed, per_char, expected;
  };
  // The interval is per_char * (100 - speed) / 100, rounded down: 7 * 70 / 100 = 4.9 gives 4.
  // Speeds of 150 and -20 count as 100 and 0.
  for (const Row& r : {Row{50, 40, 20}, Row{100, 40, 0}, Row{0, 40, 40}, Row{30, 7, 4},
                       // a hand-edited settings file is held to 0-100
                       Row{150, 40, 0}, Row{-20, 40, 40}}) {
    EXPECT_EQ(TypingInterval(r.speed, r.per_char), r.expected) << r.speed << " " << r.per_char;
  }

  // The wait is per_char * speed * chars / 100, but at least min: 100 * 50 * 20 / 100 = 1000 is
  // raised to 1500 by a minimum of 1500, while 40 characters give 2000 and keep it. A speed of 500
  // counts as 100.
  struct WaitRow {
    int32_t per_char, speed, chars, min;
    uint32_t expected;
  };
  for (const WaitRow& r : {WaitRow{100, 50, 20, 0, 1000}, WaitRow{100, 50, 20, 1500, 1500},
                           WaitRow{100, 50, 40, 1500, 2000},
                           // 1000 * 100 * 30000 wraps 32 bits; the wait is 30000 s
                           WaitRow{1000, 100, 30000, 1500, 30000000},
                           // beyond 32 bits the wait is held at the largest value
                           WaitRow{2000000000, 100, 2000000000, 0, 0xFFFFFFFFu},
                           WaitRow{100, 500, 20, 0, 2000}}) {
    EXPECT_EQ(AutoWait(r.per_char, r.speed, r.chars, r.min), r.expected)
        << r.per_char << " " << r.speed << " " << r.chars;
  }
}

TEST(MessageTiming, WaitsSurviveTheClockWrapping) {
  // The elapsed time is an unsigned difference: 4 - 0xFFFFFFF0 wraps to 20, so a wait of 20 has
  // passed and one of 21 has not. Comparing against start + wait would fail around the wrap.
  EXPECT_TRUE(WaitPassed(4, 0xFFFFFFF0u, 20));
  EXPECT_FALSE(WaitPassed(4, 0xFFFFFFF0u, 21));
  EXPECT_FALSE(WaitPassed(0xFFFFFFF0u, 0xFFFFFFE0u, 17));

  // An auto wait started just before the wrap ends on time after it.
  FakeScreen s;
  // 256 ms before the wrap. After 980 ms the clock reads 724, which is smaller than the start.
  s.now = 0xFFFFFF00u;
  s.automatic = true;
  // Shows the text whole at the start, so that only the auto wait is measured.
  s.settings["Text:TextSpeed"] = 100;
  MessageProgression p(s, MessageWindowPolicy(true), {40, 100, 0});
  Begin(p, "0123456789");  // 1000 ms
  s.now += 980;
  p.OnIdle();
  EXPECT_TRUE(s.running);
  s.now += 20;
  p.OnIdle();
  EXPECT_EQ(s.results, std::vector<int32_t>{kResultGoOn});
}

TEST(MessageTiming, OpacityAndTextColourTables) {
  // Opacity is 255 * (100 - percent) / 100 rounded down, so 30 gives 178.5 and then 178. Values
  // outside 0 to 100 are held at the ends.
  for (auto [percent, alpha] : std::vector<std::pair<int32_t, int>>{
           {0, 255}, {30, 178}, {100, 0}, {1000000000, 0}, {-5, 255}}) {
    EXPECT_EQ(WindowOpacity(percent), alpha) << percent;
  }

  // "Text:TextColor" x read x "Text:TextAllSkip" (which makes skip allowed).
  constexpr uint32_t kRead = 0x8080FF;
  // The read colour comes without alpha; the result carries it with full alpha.
  constexpr uint32_t kWhite = 0xFFFFFFFF, kReadOpaque = 0xFF8080FF;
  struct Row {
    int32_t setting;
    bool read, all_skip;
    uint32_t window, balloon;
  };
  for (const Row& r : {Row{1, false, false, kWhite, kWhite}, Row{1, true, false, kReadOpaque, kReadOpaque},
                       Row{1, false, true, kWhite, kReadOpaque}, Row{1, true, true, kReadOpaque, kReadOpaque},
                       Row{0, true, true, kWhite, kWhite}, Row{0, false, true, kWhite, kWhite}}) {
    // Skip is allowed for a read message or when all-skip is on. The message window colours by
    // read, the balloon window by allowed, so the row with an unread message and all-skip is where
    // they part.
    const bool allowed = r.read || r.all_skip;
    EXPECT_EQ(TextColour(MessageWindowPolicy(true).read_colour, r.setting, r.read, allowed, kRead),
              r.window)
        << r.setting << r.read << r.all_skip;
    EXPECT_EQ(TextColour(BalloonWindowPolicy().read_colour, r.setting, r.read, allowed, kRead),
              r.balloon)
        << r.setting << r.read << r.all_skip;
  }
}

// Follows the typing step by step: the page holds five characters but types in four steps, because
// the escaped break comes out as one piece.
TEST(MessageTyping, OneStepPerCycleWithTheEscapedBreakAndWideCharactersAsOne) {
  FakeScreen s;
  MessageProgression p(s, MessageWindowPolicy(true), kTiming);  // 40 ms per character
  Begin(p, "あb\\nc");
  // Counts characters, not bytes: the wide one is a single character, and the backslash and the n
  // count separately.
  EXPECT_EQ(p.PageText().GetLength(), 5);
  EXPECT_TRUE(s.Has("show"));
  // The first character comes at the first idle step; each later one needs
  // 40 ms, two cycles.
  p.OnIdle();
  EXPECT_EQ(s.typed, std::vector<std::string>{"あ"});
  // 20 ms have passed of the 40 needed, so nothing new appears; the next cycle completes the
  // interval.
  Cycles(s, p, 1);
  EXPECT_EQ(s.typed.size(), 1u);
  Cycles(s, p, 1);
  Cycles(s, p, 2);
  Cycles(s, p, 2);
  EXPECT_EQ(s.typed, (std::vector<std::string>{"あ", "b", "\\n", "c"}));
  EXPECT_TRUE(p.TypingFinished());
  EXPECT_EQ(std::string(s.shown_text.GetString()), "あb\\nc");

  // An interval shorter than a cycle types at the pace of the cycles.
  FakeScreen fast;
  // 40 * 10 / 100 = 4 ms. Sixty milliseconds would have room for 15 characters, yet three cycles
  // type three, one per idle step.
  fast.settings["Text:TextSpeed"] = 90;  // 4 ms
  MessageProgression q(fast, MessageWindowPolicy(true), kTiming);
  Begin(q, "abcd");
  Cycles(fast, q, 3);
  EXPECT_EQ(fast.typed.size(), 3u);

  // Speed 100 shows the whole text at once.
  FakeScreen instant;
  instant.settings["Text:TextSpeed"] = 100;
  MessageProgression r(instant, MessageWindowPolicy(true), kTiming);
  Begin(r, "abcd");
  EXPECT_TRUE(r.TypingFinished());
  EXPECT_EQ(std::string(instant.shown_text.GetString()), "abcd");
}

// Covers a second page added to a message still on screen: the old text stays, and only the new
// part is typed and counted for the auto wait.
TEST(MessageTyping, AContinuedPageTypesOnAfterTheFirstMessage) {
  FakeScreen s;
  MessageProgression p(s, MessageWindowPolicy(true), kTiming);
  Begin(p, "ab");
  p.HandleButton("", false);  // completes
  p.HandleButton("", false);  // advances
  ASSERT_EQ(s.results.size(), 1u);
  EXPECT_FALSE(NextPageIsFresh(1));
  // Finish has cleared it; without this, Cycles would not take a step.
  s.running = true;
  s.typed.clear();
  // The span between the two carriage returns is dropped, so "cd" is appended to the "ab" already
  // on the page.
  const CStringUTF8& page = PlaceMessageText(p, CStringUTF8("c\rsection\rd"), false);
  EXPECT_EQ(std::string(page.GetString()), "abcd");  // the current message text
  p.StartMessage();
  // Typing resumes behind the two characters already shown.
  EXPECT_EQ(p.ShownCount(), 2);
  EXPECT_EQ(p.AutoWaitMs(), 200u);  // the two added characters
  Cycles(s, p, 4);
  EXPECT_EQ(s.typed, (std::vector<std::string>{"c", "d"}));
  EXPECT_TRUE(NextPageIsFresh(0));
}

// MessageWindowPolicy(false) leaves the typing out, even for a page that has text.
TEST(MessageTyping, TheComicPresentationTypesNothing) {
  FakeScreen s;
  MessageProgression p(s, MessageWindowPolicy(false), kTiming);
  Begin(p, "abc");
  Cycles(s, p, 5);
  EXPECT_TRUE(s.typed.empty());
}

TEST(BalloonText, TheTypedTextDropsCarriageReturnSpans) {
  EXPECT_EQ(std::string(BalloonTypedText(CStringUTF8("a\rmark\rb")).GetString()), "ab");
  FakeScreen s;
  MessageProgression p(s, BalloonWindowPolicy(), kTiming);
  // The balloon's page is filled by hand, because its text goes through BalloonTypedText first,
  // not through PlaceMessageText.
  p.ClearPage();
  p.AppendPage(BalloonTypedText(CStringUTF8("a\rmark\rb")));
  p.StartMessage();
  // 2 * 100 ms. The raw string has eight characters and would wait 800 ms.
  EXPECT_EQ(p.AutoWaitMs(), 200u);  // two characters
  Cycles(s, p, 4);
  EXPECT_EQ(s.typed, (std::vector<std::string>{"a", "b"}));
  // The index must lie from 0 to count - 1, so 3 of 3 and -1 are both refused.
  EXPECT_TRUE(IsWindowBalloon(0, 3));
  EXPECT_FALSE(IsWindowBalloon(3, 3));
  EXPECT_FALSE(IsWindowBalloon(-1, 3));
}

// The player's input on both play screens.
TEST(MessageInput, EdgeTableOnBothScreens) {
  // One situation: setup prepares the fake before the message starts, act sends the input
  // afterwards. Both are plain function pointers, so their lambdas cannot capture and work on
  // their argument alone.
  struct Row {
    const char* name;
    void (*setup)(FakeScreen&);
    void (*act)(MessageProgression&);
    std::vector<int32_t> results;
    std::vector<std::string> expected;    // trace entries that must be there
    std::vector<std::string> forbidden;   // trace entries that must not
    bool balloon_differs = false;         // the row is for the message window only
  };
  auto none = [](FakeScreen&) {};
  // A full click on empty space; the rules act on the press and release as a pair.
  auto click = [](MessageProgression& p) {
    p.OnDecide("", true);
    p.OnDecide("", false);
  };
  const std::vector<Row> rows = {
      {"click on nothing while typing completes, the next advances", none,
       [](MessageProgression& p) {
         // The first pair is used up by completing the text, so the message finishes with the
         // second.
         p.OnDecide("", true);
         p.OnDecide("", false);
         EXPECT_TRUE(p.TypingFinished());
         p.OnDecide("", true);
         p.OnDecide("", false);
       },
       {0}, {}, {}},
      {"click during skip, AutoCancel 0: skip off, auto kept",
       [](FakeScreen& s) {
         // Skip is both on and allowed, so the text is already whole at the start and a single
         // click is enough to advance.
         s.skip = s.skip_allowed = s.automatic = true;
         s.settings["Text:TextSkip"] = 1;
       },
       click, {0}, {"skip off", "latch off"}, {"auto off"}},
      {"click during skip, AutoCancel 1: skip and auto off",
       [](FakeScreen& s) {
         s.skip = s.skip_allowed = s.automatic = true;
         s.settings["Text:AutoCancel"] = 1;
       },
       click, {0}, {"skip off", "auto off", "sync auto"}, {}},
      {"press on the log released elsewhere opens the backlog", none,
       [](MessageProgression& p) {
         p.FinishTyping();
         p.OnDecide("child_menu:log", true);
         p.OnDecide("", false);
       },
       {}, {"decide sound", "face child_menu:log 2", "command child_menu:log sync"}, {}, true},
      {"right click hides, the next shows", none,
       [](MessageProgression& p) {
         p.OnCancel(true);
         p.OnCancel(false);
         p.OnCancel(true);
         p.OnCancel(false);
       },
       {}, {"cancel sound", "hide", "show"}, {"ask 15"}},
      {"right click under the no-record flag asks; yes gives -3",
       [](FakeScreen& s) { s.flags |= kFlagNoReadMark; },
       [](MessageProgression& p) {
         p.OnCancel(true);
         p.OnCancel(false);
       },
       {-3}, {"ask 15"}, {"hide"}, true},
      {"wheel up with history opens the backlog",
       [](FakeScreen& s) { s.history = true; },
       [](MessageProgression& p) { p.OnMouseWheel(1); }, {}, {"hide", "backlog"}, {}},
      {"wheel up without history does nothing", none,
       [](MessageProgression& p) { p.OnMouseWheel(1); }, {}, {}, {"backlog", "hide"}},
      {"wheel down advances", none,
       [](MessageProgression& p) {
         p.FinishTyping();
         p.OnMouseWheel(-1);
       },
       {0}, {}, {}},
      {"Ctrl runs through an unread message", none,
       [](MessageProgression& p) { p.OnSkipKey(); }, {0}, {}, {}},
      {"saveload is refused where saving is forbidden",
       [](FakeScreen& s) {
         s.flags = 0;
         // The command is made known to the fake, so its absence from the sounds and faces comes
         // from the cleared flag and not from an unknown name.
         s.commands.push_back("child_menu:saveload");
       },
       [](MessageProgression& p) {
         p.FinishTyping();
         p.OnDecide("child_menu:saveload", true);
       },
       {}, {}, {"decide sound", "face child_menu:saveload 2"}},
  };
  for (const Screen& screen : PlayScreens()) {
    for (const Row& row : rows) {
      // The policy has no name of its own, so the balloon window is recognised by its read-colour
      // rule.
      const bool balloon = screen.policy.read_colour == ProgressionPolicy::ReadColour::kSkipAllowed;
      if (balloon && row.balloon_differs) continue;
      SCOPED_TRACE(std::string(screen.name) + ": " + row.name);
      FakeScreen s;
      row.setup(s);
      MessageProgression p(s, screen.policy, kTiming);
      // Starts after setup, because the start already depends on skip, auto and the settings.
      Begin(p, "abcdef");
      row.act(p);
      EXPECT_EQ(s.results, row.results);
      // Expected and forbidden entries are checked for presence only; their order is free. The
      // results must match exactly.
      for (const auto& e : row.expected) EXPECT_TRUE(s.Has(e)) << e;
      for (const auto& e : row.forbidden) EXPECT_FALSE(s.Has(e)) << e;
    }
  }
}

// Each rule a screen sets, one row per screen.
TEST(MessageInput, PolicyRowsPerScreen) {
  // The configuration command: the message window syncs afterwards.
  for (const auto& [policy, sync] : {std::pair{MessageWindowPolicy(true), true},
                                     std::pair{BalloonWindowPolicy(), false}}) {
    FakeScreen s;
    MessageProgression p(s, policy, kTiming);
    Begin(p, "a");
    p.FinishTyping();
    p.OnDecide("child_menu:config", true);
    p.OnDecide("child_menu:config", false);
    EXPECT_TRUE(s.Has(sync ? "command child_menu:config sync" : "command child_menu:config"));
  }
  // A release on nothing with skip on but not allowed (an unread message):
  // only the balloon window turns skip off.
  for (const auto& [policy, stops] : {std::pair{MessageWindowPolicy(true), false},
                                      std::pair{BalloonWindowPolicy(), true}}) {
    FakeScreen s;
    // skip_allowed stays false, which makes this the unread case.
    s.skip = true;
    s.settings["Text:TextSkip"] = 1;
    MessageProgression p(s, policy, kTiming);
    Begin(p, "a");
    p.FinishTyping();
    p.OnDecide("", true);
    p.OnDecide("", false);
    EXPECT_EQ(s.Has("set Text:TextSkip=0"), stops);
    // Both screens advance on this click; the difference lies in whether the skip setting is
    // written back to 0.
    EXPECT_EQ(s.results, std::vector<int32_t>{0});
  }
  // The voice lowers the music in the message window only.
  for (const auto& [policy, lowered] : {std::pair{MessageWindowPolicy(true), true},
                                        std::pair{BalloonWindowPolicy(), false}}) {
    FakeScreen s;
    // With the menu's voice switch on, the message's start plays the voice without further input.
    s.voice = true;
    MessageProgression p(s, policy, kTiming);
    Begin(p, "a");
    EXPECT_TRUE(s.Has(lowered ? "voice v001.ogg lowered" : "voice v001.ogg"));
  }
  // Wheel up on a hidden window shows it on both.
  for (const Screen& screen : PlayScreens()) {
    FakeScreen s;
    MessageProgression p(s, screen.policy, kTiming);
    Begin(p, "a");
    // Hidden through the field, so no "hide" entry or cancel input is involved.
    s.shown = false;
    p.OnMouseWheel(2);
    EXPECT_TRUE(s.shown) << screen.name;
  }
  // The comic presentation: a click on nothing under auto with AutoCancel 1
  // advances and keeps auto, and the advance closes an open child menu.
  {
    FakeScreen s;
    s.automatic = true;
    s.child_open = true;
    s.settings["Text:AutoCancel"] = 1;
    MessageProgression p(s, MessageWindowPolicy(false), kTiming);
    // An empty page leaves no text to complete, so the click can advance at once.
    Begin(p, "");
    p.OnDecide("", true);
    p.OnDecide("", false);
    EXPECT_EQ(s.results, std::vector<int32_t>{0});
    EXPECT_FALSE(s.Has("auto off"));
    EXPECT_TRUE(s.Has("close child"));
  }
  // The same click in "adv" turns auto off and does not advance.
  {
    FakeScreen s;
    s.automatic = true;
    s.settings["Text:AutoCancel"] = 1;
    MessageProgression p(s, MessageWindowPolicy(true), kTiming);
    Begin(p, "abc");
    p.OnDecide("", true);
    p.OnDecide("", false);
    EXPECT_TRUE(s.results.empty());
    EXPECT_TRUE(s.Has("auto off"));
    // The click is spent on turning auto off, but it still brings up the rest of the text.
    EXPECT_TRUE(p.TypingFinished());
  }
}

// Covers what can hold back the automatic advance: first the clock alone, then a playing voice.
TEST(MessageAuto, WaitsForTheTextTheClockAndTheVoice) {
  for (const Screen& screen : PlayScreens()) {
    SCOPED_TRACE(screen.name);
    // Without a voice: 20 characters at speed 50 wait 1000 ms from the
    // start, typing time included.
    FakeScreen s;
    s.automatic = true;
    s.settings["Text:AutoSpeed"] = 50;
    // Typing takes 20 cycles, or 400 ms. Were the wait added after the typing, the message would
    // end at 1400 ms instead of the 1000 checked here.
    s.settings["Text:TextSpeed"] = 50;  // 20 ms a character
    MessageProgression p(s, screen.policy, {40, 100, 0});
    Begin(p, "01234567890123456789");
    Cycles(s, p, 49);  // 980 ms
    EXPECT_TRUE(s.running);
    Cycles(s, p, 1);
    EXPECT_EQ(s.results, std::vector<int32_t>{0});

    // With "Sound:AutoVoice" 1 the voice decides, however short the wait.
    FakeScreen v;
    v.automatic = v.voice = true;
    v.settings["Sound:AutoVoice"] = 1;
    v.settings["Text:TextSpeed"] = 100;
    MessageProgression q(v, screen.policy, {40, 100, 0});
    Begin(q, "a");
    // 400 ms, four times the 100 ms wait of a one-character text; the playing voice alone keeps
    // the message open.
    Cycles(v, q, 20);
    EXPECT_TRUE(v.running);
    v.voice_playing = false;
    Cycles(v, q, 1);
    EXPECT_EQ(v.results, std::vector<int32_t>{0});
  }
}

// Each round lets a voice play for three cycles without an advance and then ends it. The next idle
// step starts the following voice, or finishes the message after the third.
TEST(MessageAuto, TheComicPresentationPlaysQueuedVoicesInOrderThenAdvances) {
  FakeScreen s;
  s.automatic = s.voice = true;
  s.queued_voices = 3;
  s.settings["Sound:AutoVoice"] = 1;
  MessageProgression p(s, MessageWindowPolicy(false), kTiming);
  Begin(p, "");
  for (int i = 0; i < 3; ++i) {
    Cycles(s, p, 3);
    EXPECT_TRUE(s.running);
    s.voice_playing = false;
    Cycles(s, p, 1);
  }
  EXPECT_EQ(s.results, std::vector<int32_t>{0});
  std::vector<std::string> voices;
  // Other effects are in the trace as well, so the queued voices are picked out to compare their
  // order.
  for (const auto& e : s.trace) {
    if (e.rfind("queued", 0) == 0) voices.push_back(e);
  }
  EXPECT_EQ(voices, (std::vector<std::string>{"queued 0 lowered", "queued 1 lowered",
                                              "queued 2 lowered"}));
}

TEST(MessageSkip, AReadMessageShowsWholeAndEndsOnTheNextIdleStep) {
  for (const Screen& screen : PlayScreens()) {
    for (bool ctrl_allowed : {false, true}) {
      SCOPED_TRACE(std::string(screen.name) + (ctrl_allowed ? " with 0x200" : ""));
      FakeScreen s;
      s.skip = s.skip_allowed = true;
      s.settings["Text:TextSkip"] = 1;
      if (ctrl_allowed) s.flags |= kFlagCtrlSkip;
      MessageProgression p(s, screen.policy, kTiming);
      Begin(p, "abcdef");
      EXPECT_TRUE(p.TypingFinished());
      EXPECT_TRUE(s.Has("latch on"));
      // The click latch is a bit in the system flags, distinct from the "latch on" call, which
      // happens in both cases.
      EXPECT_EQ((s.flags & kFlagClickLatch) != 0, ctrl_allowed);
      p.OnIdle();
      // Under 0x200 the latch holds the message one cycle, then the input
      // model clears it.
      EXPECT_EQ(s.results.empty(), ctrl_allowed);
      // The test takes the input model's part here, since nothing in the fake clears the bit.
      s.flags &= ~kFlagClickLatch;
      // Without the flag the message has already finished, so this takes no step and the result
      // stays a single entry.
      Cycles(s, p, 1);
      EXPECT_EQ(s.results, std::vector<int32_t>{0});
    }
  }
  // Unread with all-skip off: skip does not apply, the message types.
  FakeScreen s;
  s.skip = true;
  s.settings["Text:TextSkip"] = 1;
  MessageProgression p(s, MessageWindowPolicy(true), kTiming);
  Begin(p, "abc");
  // Ten cycles are 200 ms; the three characters need five cycles, so the message has finished
  // typing and simply waits.
  Cycles(s, p, 10);
  EXPECT_TRUE(s.running);
  EXPECT_TRUE(p.TypingFinished());
}

TEST(MessageEnd, VoiceCancelAndTheReadMark) {
  struct Row {
    int32_t voice_cancel;
    uint32_t flags;
    int32_t number;
    bool stops, marks;
  };
  // Stopping the voice depends on the setting alone. The read mark needs a real message number and
  // the no-mark flag unset, so number -1 leaves none.
  for (const Row& r : {Row{1, 0, 7, true, true}, Row{0, 0, 7, false, true},
                       Row{0, kFlagNoReadMark, 7, false, false}, Row{1, 0, -1, true, false}}) {
    FakeScreen s;
    s.settings["Sound:VoiceCancel"] = r.voice_cancel;
    s.flags = r.flags;
    MessageProgression p(s, MessageWindowPolicy(true), kTiming);
    p.SetMessageNumber(r.number);
    // Called without starting a message, since the end rules need just the settings, the flags and
    // the number.
    p.EndMessage();
    EXPECT_TRUE(s.Has("clear queue"));
    EXPECT_EQ(s.Has("stop voice"), r.stops) << r.voice_cancel;
    EXPECT_EQ(s.Has("read 7"), r.marks) << r.flags << " " << r.number;
  }
}

TEST(MessageInput, HoverFollowsThePointerOverTheMenuOnly) {
  FakeScreen s;
  MessageProgression p(s, MessageWindowPolicy(true), kTiming);
  Begin(p, "a");
  // The pointer's target is looked up in the idle step, so changing the field is enough to move
  // it.
  s.under_pointer = "parent_menu:auto";
  p.OnIdle();
  s.under_pointer = "";
  s.now += 20;
  p.OnIdle();
  // Leaving puts the button back to face 0, and it is the last effect recorded; entering had given
  // it face 1.
  EXPECT_EQ(s.trace.back(), "face parent_menu:auto 0");
  EXPECT_TRUE(s.Has("face parent_menu:auto 1"));
}

}  // namespace
}  // namespace gamemode
