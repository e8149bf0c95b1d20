/*
 * Drives one message from its first character to the result left for the script. StartMessage
 * picks the skip or the typing branch, then OnIdle types, follows the pointer and advances by
 * itself for skip and auto, while the input handlers turn clicks, keys and the wheel into the same
 * calls. Nearly every advance goes through HandleButton, which first completes unfinished text,
 * then brings back a hidden window, and only then runs a menu command or finishes the message.
 * m_shown counts how much of m_text is on screen, and m_element remembers the menu element hovered
 * or pressed. Finish can clear running in the middle of OnIdle, so it is tested again after each
 * advance.
 */
#include "gamemode/play/message_progression.h"

#include <algorithm>
#include <limits>

namespace gamemode {

namespace {

constexpr const char* kTextSpeed = "Text:TextSpeed";
constexpr const char* kAutoSpeed = "Text:AutoSpeed";
constexpr const char* kTextSkip = "Text:TextSkip";
constexpr const char* kAutoCancel = "Text:AutoCancel";
constexpr const char* kAutoVoice = "Sound:AutoVoice";
constexpr const char* kVoiceCancel = "Sound:VoiceCancel";

}  // namespace

// Out-of-range settings are pulled to the nearest end: 150 reads as 100 and -5 as 0.
int32_t HoldPercent(int32_t value) { return std::clamp(value, 0, 100); }

// A speed of 80 with 50 ms per character gives 20 * 50 / 100 = 10 ms. The division truncates, so
// speed 99 with 50 ms already gives 0, which StartMessage treats as showing the text whole.
int32_t TypingInterval(int32_t text_speed, int32_t per_char_ms) {
  const int64_t speed = HoldPercent(text_speed);
  const int64_t interval = (100 - speed) * int64_t{per_char_ms} / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(interval, 0, std::numeric_limits<int32_t>::max()));
}

// With 100 ms per character, speed 50 and 30 characters, the wait is 100 * 50 * 30 / 100 = 1500
// ms. Ten characters give 500 ms, which a minimum of 1000 raises to 1000.
uint32_t AutoWait(int32_t per_char_ms, int32_t auto_speed, int32_t chars, int32_t min_ms) {
  // In 32 bits a long page at a slow auto speed wrapped into a negative
  // product, which read as unsigned is a wait of weeks.
  // 64 bits hold per_char * speed; times the count it may still overflow,
  // which only means "longer than any 32-bit wait".
  const int64_t per_char_at_speed = int64_t{per_char_ms} * HoldPercent(auto_speed);
  int64_t product = 0;
  uint32_t held = 0;
  if (__builtin_mul_overflow(per_char_at_speed, int64_t{chars}, &product)) {
    // The true product is negative exactly when the signs differ, so it is held to 0 then and to
    // the largest wait otherwise.
    held = (per_char_at_speed < 0) != (chars < 0) ? 0 : std::numeric_limits<uint32_t>::max();
  } else {
    held = static_cast<uint32_t>(
        std::clamp<int64_t>(product / 100, 0, std::numeric_limits<uint32_t>::max()));
  }
  return std::max(static_cast<uint32_t>(min_ms), held);
}

uint32_t TextColour(ProgressionPolicy::ReadColour rule, int32_t text_color_setting, bool read,
                    bool skip_allowed, uint32_t read_colour) {
  // Only the flag chosen by the rule counts; the other one is ignored.
  const bool marked = rule == ProgressionPolicy::ReadColour::kReadOnly ? read : skip_allowed;
  return text_color_setting == 1 && marked ? (read_colour | 0xFF000000u) : 0xFFFFFFFFu;
}

// The setting is a transparency: 30 gives 0.7 * 255 = 178.5, cut to 178.
uint8_t WindowOpacity(int32_t wnd_alpha_percent) {
  const float transparency = static_cast<float>(100 - HoldPercent(wnd_alpha_percent)) / 100.0f;
  return static_cast<uint8_t>(transparency * 255.0f);
}

// Unsigned subtraction survives the wrap: from 0xFFFFFFF0 to 0x10 it gives 32 ms, so a wait of 30
// has passed.
bool WaitPassed(uint32_t now, uint32_t start, uint32_t wait) {
  return static_cast<uint32_t>(now - start) >= wait;
}

MessageProgression::MessageProgression(ProgressionHost& host, const ProgressionPolicy& policy,
                                       Timing timing)
    : m_host(host), m_policy(policy), m_timing(timing) {}

// The two go together, since the shown count is a position in the text.
void MessageProgression::ClearPage() {
  m_text = CStringUTF8();
  m_shown = 0;
}

// The shown count stays. With 20 characters shown and 15 added, typing resumes at index 20 and the
// auto wait covers 15.
void MessageProgression::AppendPage(const CStringUTF8& text) { m_text.AppendString(text); }

int32_t MessageProgression::CurrentTypingInterval() {
  return TypingInterval(m_host.GetSetting(kTextSpeed), m_timing.type_interval_ms);
}

uint32_t MessageProgression::ComputeAutoWait(int32_t chars) {
  return AutoWait(m_timing.auto_per_char_ms, m_host.GetSetting(kAutoSpeed), chars,
                  m_timing.auto_min_ms);
}

bool MessageProgression::SkipApplies() { return m_host.MenuSkip() && m_host.IsSkipAllowed(); }

bool MessageProgression::AutoCancelApplies() {
  return m_policy.interruption_cancels_auto && m_host.GetSetting(kAutoCancel) == 1;
}

void MessageProgression::StartMessage() {
  if (SkipApplies()) {
    m_host.SetSkipLatch(true);
    // Skipping shows the whole text at once and starts neither a voice nor the auto timer.
    FinishTyping();
    m_host.ShowWindow();
    m_host.CaptureScreen();
    // With Ctrl-skip allowed a click released just before still counts for
    // one cycle, so the player can stop the skip.
    if (m_host.SystemFlags() & kFlagCtrlSkip) {
      m_host.SetSystemFlags(kFlagClickLatch);
    } else {
      m_host.ClearSystemFlags(kFlagClickLatch);
    }
  } else {
    const uint32_t now = m_host.Now();
    m_auto_wait = ComputeAutoWait(m_text.GetLength() - m_shown);
    // A zero interval is passed at once, so the first idle call types the first character without
    // delay.
    m_interval = 0;
    if (m_policy.voice_queue) {
      m_voice = CStringUTF8();
      m_next_voice = 0;
      const bool voiced = m_host.MenuVoice();
      // The queue is copied before its first voice is asked for; m_next_voice then points at the
      // second, which auto mode plays later.
      if (voiced) m_host.TakeVoiceQueue();
      m_auto_start = m_last_step = now;
      if (voiced) m_host.PlayQueuedVoice(m_next_voice++, m_policy.music_lowered_under_voice);
      m_host.ShowWindow();
    } else {
      m_voice = m_host.MenuVoice() ? m_host.QueuedVoiceName() : CStringUTF8();
      // At interval 0 the page appears complete instead of growing by one character per idle call.
      if (CurrentTypingInterval() == 0) FinishTyping();
      m_host.ShowWindow();
      // The clock is read again after the window has finished showing, so its animation does not
      // use up the auto wait.
      m_auto_start = m_last_step = m_host.Now();
      if (m_host.MenuVoice()) m_host.PlayVoice(m_voice, m_policy.music_lowered_under_voice);
    }
    m_host.ClearSystemFlags(kFlagClickLatch);
  }
  m_host.RequestRedraw();
  // Forgetting the element makes the next idle call send a hover event again, even if the pointer
  // has not moved.
  m_element.clear();
  m_held = false;
}

void MessageProgression::EndMessage() {
  m_host.ClearVoiceQueue();
  if (m_host.GetSetting(kVoiceCancel) != 0) m_host.StopVoice();
  // The number -1 stands for no message and is never marked; 0 is an ordinary number.
  if (!(m_host.SystemFlags() & kFlagNoReadMark) && m_message_number != -1) {
    m_host.MarkRead(m_message_number);
  }
}

// Types one step and appends it to the screen. For A, backslash, n, B the shown count goes 1, 3,
// 4.
void MessageProgression::TypeStep() {
  if (!m_policy.typewriter || TypingFinished()) return;
  CStringUTF8 taken = m_text.CharAt(m_shown);
  int32_t step = 1;
  // The escaped line break is one step, so no frame shows a lone backslash.
  if (taken == CStringUTF8("\\") && m_text.CharAt(m_shown + 1) == CStringUTF8("n")) {
    taken.AppendString(CStringUTF8("n"));
    step = 2;
  }
  m_shown += step;
  m_host.ShowText(taken, true);
}

void MessageProgression::ReplayVoice() {
  if (m_policy.voice_queue) {
    // Voice 0 is played here, so auto mode carries on with voice 1 when it ends.
    m_next_voice = 1;
    m_host.PlayQueuedVoice(0, m_policy.music_lowered_under_voice);
  } else {
    m_host.PlayVoice(m_voice, m_policy.music_lowered_under_voice);
  }
  m_host.RequestRedraw();
}

// Replaces the shown text instead of appending, so it is correct from any typing position and may
// be called when nothing is left to type.
void MessageProgression::FinishTyping() {
  m_shown = m_text.GetLength();
  m_host.ShowText(m_text, false);
}

void MessageProgression::OnIdle() {
  // The setting is the reference: a change made elsewhere, such as HandleButton writing 0, reaches
  // the menu here.
  if (m_host.MenuSkip() != (m_host.GetSetting(kTextSkip) == 1)) m_host.SyncSkip();

  const uint32_t now = m_host.Now();
  if (!TypingFinished() && m_policy.typewriter && WaitPassed(now, m_last_step, m_interval)) {
    TypeStep();
    m_host.RequestRedraw();
    if (TypingFinished()) m_host.CaptureScreen();
    // Counted from this call's time, one step per call; after a long frame the missed characters
    // are not caught up.
    m_last_step = now;
    m_interval = CurrentTypingInterval();
  }

  const bool skip = SkipApplies();
  // While the click latch is set skip does not advance, which leaves the player a chance to stop
  // it.
  if (skip && !(m_host.SystemFlags() & kFlagClickLatch)) {
    FinishTyping();
    HandleButton(kSkipElement, false);
    m_host.RequestRedraw();
  }
  if (!m_host.IsRunning()) return;

  if (m_host.MenuAuto() && !skip) {
    // Auto does not advance a message while its window is hidden.
    if (!m_host.IsShown()) {
      m_host.SleepOneMs();
      return;
    }
    // A voiced message waits for the voice and the typing, not for the clock. With a queue, the
    // next voice is tried first, and the message advances only when none could be played.
    if (m_host.MenuVoice() && m_host.GetSetting(kAutoVoice) != 0) {
      if (!m_host.IsVoicePlaying() && TypingFinished()) {
        if (!m_policy.voice_queue ||
            !m_host.PlayQueuedVoice(m_next_voice++, m_policy.music_lowered_under_voice)) {
          HandleButton(kSkipElement, false);
        }
      }
    } else if (WaitPassed(now, m_auto_start, m_auto_wait) && TypingFinished()) {
      HandleButton(kSkipElement, false);
    }
    if (!m_host.IsRunning()) return;
  }

  // While a button is held the hover is frozen, so the pressed element stays remembered until the
  // release.
  if (m_host.IsShown() && !m_held) {
    const std::string name = m_host.MenuElementUnderPointer();
    if (name != m_element) {
      if (!m_element.empty()) m_host.MenuButtonEvent(m_element, 0);
      m_element = name;
      if (!m_element.empty()) m_host.MenuButtonEvent(m_element, 1);
      m_host.RequestRedraw();
    }
  }
  m_host.SleepOneMs();
}

// Returns true when the event has been used up and the caller must not handle it. Presses are
// swallowed and the release does the work.
bool MessageProgression::InterruptAutoSkip(bool pressed, const std::string& name) {
  if (SkipApplies()) {
    if (pressed) return true;
    m_host.SetSkipLatch(false);
    FinishTyping();
    if (AutoCancelApplies()) {
      m_host.SetAuto(false);
      m_host.SyncAuto();
    }
    m_host.SetSkip(false);
    m_host.RequestRedraw();
    // The text is already whole, so this release goes on through the normal handling instead of
    // merely ending skip mode.
    HandleButton("", false);
    return true;
  }
  // A click on a menu element is not an interruption; auto stays on and the button acts.
  if (m_host.MenuAuto() && m_host.IsShown() && name.empty()) {
    if (pressed) return true;
    FinishTyping();
    m_host.RequestRedraw();
    if (AutoCancelApplies()) {
      m_host.SetAuto(false);
      m_host.SyncAuto();
      // With auto cancel the release only stops auto. Without it the code falls through to false,
      // and the caller's HandleButton handles the now complete message.
      return true;
    }
  }
  return false;
}

void MessageProgression::OnDecide(const std::string& name, bool pressed) {
  if (!InterruptAutoSkip(pressed, name)) HandleButton(name, pressed);
}

void MessageProgression::HandleButton(const std::string& name, bool pressed) {
  if (!pressed && !TypingFinished()) {
    FinishTyping();
    m_host.RequestRedraw();
    // A release on nothing only completes the text, and a second one is needed to advance. A named
    // element completes the text and still acts.
    if (name.empty()) {
      m_element.clear();
      m_held = false;
      return;
    }
  }
  if (!pressed && !m_host.IsShown()) {
    m_host.ShowWindow();
    m_element.clear();
    m_held = false;
    return;
  }
  // Taken before button faces, commands or the child menu change the screen.
  m_host.CaptureScreen();
  m_held = pressed;

  if (pressed) {
    const uint32_t flags = m_host.SystemFlags();
    // Saving is refused on every play screen inside a section that forbids
    // it, whatever the screen.
    const bool refused =
        (name == "parent_menu:voice" && !m_host.MenuVoice()) ||
        (name == "child_menu:prev" && !m_host.HasPreviousPoint()) ||
        (name == "child_menu:next" && !m_host.HasNextPoint()) ||
        (name == "child_menu:saveload" &&
         (!(flags & kFlagSaveAllowed) || (flags & kFlagNoReadMark)));
    if (refused) return;
    if (!name.empty()) m_host.PlayDecideSound();
    m_element = name;
    m_host.MenuButtonEvent(name, 2);
    m_host.RequestRedraw();
    return;
  }

  // An automatic advance replaces whatever element is hovered, so skip and auto cannot set off a
  // menu command.
  if (name == kSkipElement) m_element = kSkipElement;
  // The element pressed before decides, wherever the pointer is now.
  if (!m_element.empty() && m_element != kSkipElement &&
      m_host.RunMenuCommand(m_element, m_policy.sync_after_config)) {
    m_element.clear();
    return;
  }
  // Only a true empty release can end skip mode; the advances named "skip" leave the setting
  // alone.
  if (name.empty()) {
    const bool stop = m_policy.empty_release_stops_skip ==
                              ProgressionPolicy::EmptyReleaseStopsSkip::kAlways
                          ? m_host.MenuSkip()
                          : SkipApplies();
    if (stop) m_host.SetSetting(kTextSkip, 0);
  }
  m_element.clear();
  if (m_policy.advance_closes_child_menu && m_host.IsChildMenuOpen()) m_host.CloseChildMenu();
  m_host.Finish(kResultGoOn);
}

void MessageProgression::OnCancel(bool pressed) {
  if (!InterruptAutoSkip(pressed, "")) HandleCancel(pressed);
}

// The press completes the text, and the release then shows, asks or hides.
void MessageProgression::HandleCancel(bool pressed) {
  if (pressed) {
    FinishTyping();
    m_host.RequestRedraw();
    if (m_host.IsShown()) m_host.PlayCancelSound();
    return;
  }
  if (!m_host.IsShown()) {
    m_host.ShowWindow();
    return;
  }
  if (m_policy.cancel_asks_under_no_record && (m_host.SystemFlags() & kFlagNoReadMark)) {
    // Any answer but 0 ends the message with the cancelled result; 0 leaves it running with its
    // window shown.
    if (m_host.AskDialog(kCancelDialogKind) != 0) m_host.Finish(kResultCancelled);
    return;
  }
  m_host.HideWindow();
}

void MessageProgression::OpenBacklog() {
  // Captured while the message is still on screen, before the window hides for the backlog.
  m_host.CaptureScreen();
  m_host.HideWindow();
  m_host.RunBacklog();
  m_host.ShowWindow();
}

void MessageProgression::OnBackKey(bool pressed) {
  if (pressed) {
    if (!TypingFinished()) {
      FinishTyping();
      m_host.RequestRedraw();
    }
    return;
  }
  OpenBacklog();
}

void MessageProgression::OnSkipKey() {
  FinishTyping();
  m_host.RequestRedraw();
  // If the window is hidden this only shows it; the next press of the key advances.
  HandleButton(kSkipElement, false);
}

void MessageProgression::OnMouseWheel(int32_t count) {
  m_host.ResetWheel();
  if (count > 0) {
    using WheelUp = ProgressionPolicy::WheelUp;
    if (m_policy.wheel_up != WheelUp::kNothing) {
      if (m_host.IsShown()) {
        if (m_host.MenuHistory()) {
          FinishTyping();
          m_host.RequestRedraw();
          OpenBacklog();
        }
      } else if (m_policy.wheel_up == WheelUp::kBacklogOrShow) {
        m_host.ShowWindow();
      }
    }
  } else {
    // Turning down, or a count of 0, acts as a release on nothing: first it completes the text,
    // then it advances.
    HandleButton("", false);
  }
  // Cleared a second time to drop wheel movement gathered while the backlog or an animation was
  // running.
  m_host.ResetWheel();
}

}  // namespace gamemode
