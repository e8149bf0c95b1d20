// The configuration screen answering the player, in-process: every control
// (press and release: the setting, the look, what else it sets off), the
// slider drag of the idle step, hover tracking, the text sample's timing,
// the window state followed from outside, the window switch and the default
// reset with its dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/func_audio.h"
#include "core/app/input_devices.h"
#include "core/app/main_window.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/system_info.h"
#include "extension/gamemode/settings_defaults.h"
#include "extension/gamemode/sys_info.h"
#include "gamemode/play/mes_wnd.h"
#include "gamemode/play/sys_menu.h"
#include "tests/gamemode/extra/config_game.h"
#include "ui/slider_widget.h"
#include "ui/style_widgets.h"
#include "ui/text_area.h"
#include "ui/value_widgets.h"

namespace {

using config_test::ConfigGame;
using gamemode::CExConfigObject;

// The cast gives null for a missing element as well as for one that is no button, and both read as
// -99, which no test expects, so a wrong path fails its comparison instead of crashing. The tests
// below read 0 as off, 1 as hovered, 2 as on or the current tab, and 3 as disabled.
int32_t State(const char* path) {
  auto* button = dynamic_cast<CButtonStyleObject*>(ConfigGame::Element(path));
  return button != nullptr ? button->GetState() : -99;
}
// A missing element reads as hidden, the same as one that exists and is not shown.
bool Visible(const char* path) {
  CStyleObject* element = ConfigGame::Element(path);
  return element != nullptr && element->IsVisible();
}
void Set(const char* key, int32_t value) { ConfigGame::Settings()->SetValue(CStringUTF8(key), value); }
int32_t Get(const char* key) { return ConfigGame::Settings()->GetInt(CStringUTF8(key)); }
int32_t Number(const char* path) {
  auto* num = dynamic_cast<CNumStyleObject*>(ConfigGame::Element(path));
  return num != nullptr ? num->GetValue() : -99;
}
// The position is in the slider's own units. The tests only compare two positions of one slider
// with each other, so nothing depends on its range.
int32_t Knob(const char* path) {
  auto* slider = dynamic_cast<CSliderStyleObject*>(ConfigGame::Element(path));
  return slider != nullptr ? slider->GetSliderPosition() : -99;
}

// An element's rectangle on the screen (its group's position added).
render::SpriteRect Rect(const char* path) {
  CStyleObject* element = ConfigGame::Element(path);
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value. A
  // missing element is recorded as a failure and the caller goes on with an empty rectangle.
  EXPECT_NE(element, nullptr) << path;
  if (element == nullptr) return {};
  render::SpriteRect rect = element->GetRect();
  // Only the position of the element's direct group is added. Both edges of each axis move by the
  // same amount, so the size stays as it was.
  if (const CGroupStyleObject* group = element->GetGroup()) {
    const render::SpritePoint at = group->GetPosition();
    rect.left += at.x;
    rect.right += at.x;
    rect.top += at.y;
    rect.bottom += at.y;
  }
  return rect;
}
// The integer midpoint keeps the pointer away from the edges, so a hover test does not depend on
// whether an edge pixel counts as inside.
platform::Point Middle(const char* path) {
  const render::SpriteRect r = Rect(path);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Every setting of the table, as "Section:Key=value" lines.
std::string Snapshot() {
  // The lines follow the order of the settings table, so two snapshots are equal exactly when
  // every listed setting holds the same value, and a failed comparison shows the key that differs.
  std::string all;
  for (const gamemode::SettingKey& key : gamemode::SettingKeys()) {
    const std::string path = std::string(key.section) + ":" + std::string(key.key);
    all += path + "=" + std::to_string(Get(path.c_str())) + "\n";
  }
  return all;
}

// This only moves the mouse. The screen takes note of it at its next OnIdle, so a test has to call
// that before it looks for hover or drag effects.
void PointerTo(platform::Point at) { GetInputDevices()->GetMouse()->SetPosition(at); }

// Calls the screen's handler directly, without going through mouse or key events. The x matters
// for sliders, which take their value from it; switches and tabs can leave it at 0.
void Press(CExConfigObject* screen, const char* path, int32_t x = 0) {
  screen->OnControl(CStringUTF8(path), x, 0, true);
}
// The path passed here has no effect: a release acts on the element stored in the screen. That is
// why tests can also release after a bare SetCurrentElement, or release twice after one press.
void Release(CExConfigObject* screen, int32_t x = 0) { screen->OnControl(CStringUTF8("ignored"), x, 0, false); }

// The body is handed over before Run because it is executed during the run, while the game is
// alive. An ASSERT that fails inside the body leaves only the lambda, and one that fails here
// leaves only this helper, so the code after a WithGame call runs in either case.
void WithGame(ConfigGame& game, std::function<void()> body) {
  game.Check(std::move(body));
  game.Run(play_test::kCheckpoint, /*record_channels=*/true);
  ASSERT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
}

// Log returns what follows the prefix on each matching line, so the strings here are mere
// remainders and the tests use only their number. The count means something only when the game was
// given "se_decide" as its DecideSound.
std::vector<std::string> Decides(ConfigGame& game) { return game.h.Log("effect0 Play(se_decide"); }

// Each switch is driven from both values, so one that merely sets its setting would fail. From 0
// the press shows state 2 and the release leaves the setting at 1; from 1 the press shows state 0
// and the release leaves it at 0.
TEST(ConfigControls, EverySwitchTogglesItsOwnSetting) {
  struct Row {
    int32_t page;
    const char* path;
    const char* key;
  };
  // The rows are grouped by page, so the loop rebuilds the screen only where the page number
  // changes.
  const Row rows[] = {
      {0, "adv_system:effect", "System:Effect"},       {0, "adv_system:dialog", "System:Dialog"},
      {0, "adv_system:auto", "System:AutoSave"},       {0, "adv_system:icon", "System:AutoSkipIcon"},
      {0, "adv_system:continue", "System:Continue"},   {0, "adv_system:mousehide", "System:MouseHide"},
      {0, "adv_system:mousemove", "System:MouseMove"}, {0, "adv_system:shooting", "System:Shooting"},
      {1, "adv_text:readcolor", "Text:TextColor"},     {1, "adv_text:allskip", "Text:TextAllSkip"},
      {1, "adv_text:onemes", "Text:TextSkip"},         {1, "adv_text:skipcontinue", "Text:SkipContinue"},
      {1, "adv_text:autocancel", "Text:AutoCancel"},   {2, "adv_sound:voiceskip", "Sound:VoiceCancel"},
      {2, "adv_sound:musicvoice", "Sound:VoiceMusic"}, {2, "adv_sound:autovoice", "Sound:AutoVoice"},
  };
  ConfigGame game;
  // Arguments have to be set before WithGame, which starts the run.
  game.args.Set("DecideSound", "se_decide");
  WithGame(game, [&] {
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    for (const Row& row : rows) {
      SCOPED_TRACE(row.path);
      if (screen->GetPage() != row.page) screen->BuildPages(row.page);
      for (int32_t from : {0, 1}) {
        // The setting is written without telling the screen, so the right look after the press
        // shows that the press reads the setting afresh.
        Set(row.key, from);
        // Cleared for each press, so the count of one belongs to this press alone. The same count
        // after the release shows that the release adds no second sound.
        game.h.channel_log.clear();
        Press(screen, row.path);
        // The pressed look is the look after the release; the decide sound plays once.
        EXPECT_EQ(State(row.path), from == 0 ? 2 : 0);
        EXPECT_EQ(Decides(game).size(), 1u);
        EXPECT_TRUE(screen->IsHeld());
        EXPECT_EQ(screen->GetCurrentElement().str(), row.path);
        Release(screen);
        EXPECT_FALSE(screen->IsHeld());
        EXPECT_EQ(Get(row.key), from == 0 ? 1 : 0);
        EXPECT_EQ(State(row.path), from == 0 ? 2 : 0);
        EXPECT_EQ(Decides(game).size(), 1u);
      }
    }
    // "Config:Page" is never written.
    EXPECT_EQ(Get("Config:Page"), 0);
    screen->End();
  });
}

TEST(ConfigControls, SwitchesWithSideEffects) {
  ConfigGame game;
  WithGame(game, [&] {
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    CSystemInfo& info = CSystemInfo::Instance();
    // The effect switch sets the animation speed at once.
    Set("System:Effect", 1);
    Press(screen, "adv_system:effect");
    Release(screen);
    // The switch went from 1 to 0, and effects off means instant animation. The second press takes
    // the setting back to 1 and the speed back to normal.
    EXPECT_EQ(info.GetSpeedMode(), kSpeedModeInstant);
    Press(screen, "adv_system:effect");
    Release(screen);
    EXPECT_EQ(info.GetSpeedMode(), kSpeedModeNormal);

    // The mouse-hide switch shows the cursor before it toggles.
    IMouse* mouse = GetInputDevices()->GetMouse();
    // Hidden beforehand, so a shown cursor afterwards can only come from the switch, even though
    // the setting it ends with asks for hiding.
    mouse->ShowCursor(false);
    Set("System:MouseHide", 0);
    Press(screen, "adv_system:mousehide");
    Release(screen);
    EXPECT_TRUE(mouse->IsCursorShown());
    EXPECT_EQ(Get("System:MouseHide"), 1);

    // A path of another group with the same item answers as the page's switch.
    Set("System:Dialog", 0);
    // The current element is set directly, so the result rests on how the release matches the path
    // and not on whether such an element can be pressed.
    screen->SetCurrentElement(CStringUTF8("elsewhere:dialog"));
    Release(screen);
    EXPECT_EQ(Get("System:Dialog"), 1);
    // A top-level element matches no second part.
    screen->SetCurrentElement(CStringUTF8("dialog"));
    Release(screen);
    EXPECT_EQ(Get("System:Dialog"), 1);
    screen->End();
  });
  // The comic page: its effect switch leaves the speed alone; its onemes edits TextAllSkip.
  ConfigGame comic;
  comic.args.Set("PresentationMode", "comic");
  WithGame(comic, [&] {
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    // The comic mode opens on page 3, the page that holds the "comic:" elements used below.
    ASSERT_EQ(screen->GetPage(), 3);
    // Set to normal before the loop, because the "comic:effect" row takes "System:Effect" from 1
    // to 0, the change that makes the speed instant on the adv page. The check after the loop then
    // shows that it does not happen here.
    CSystemInfo::Instance().SetSpeedMode(kSpeedModeNormal);
    struct Row {
      const char* path;
      const char* key;
    };
    // Every row starts at 1 and is toggled once, so 0 is expected throughout.
    for (const Row& row : {Row{"comic:continue", "System:Continue"}, Row{"comic:pageanm", "Comic:PageAnime"},
                           Row{"comic:effect", "System:Effect"}, Row{"comic:dialog", "System:Dialog"},
                           Row{"comic:icon", "System:AutoSkipIcon"}, Row{"comic:mousehide", "System:MouseHide"},
                           Row{"comic:onemes", "Text:TextAllSkip"}, Row{"comic:voiceskip", "Sound:VoiceCancel"}}) {
      SCOPED_TRACE(row.path);
      Set(row.key, 1);
      Press(screen, row.path);
      Release(screen);
      EXPECT_EQ(Get(row.key), 0);
    }
    EXPECT_EQ(CSystemInfo::Instance().GetSpeedMode(), kSpeedModeNormal);
    EXPECT_EQ(Get("Text:TextSkip"), ConfigGame::Settings()->GetInt(CStringUTF8("Text:TextSkip")));
    // On the comic page the switches match their whole path only.
    Set("System:Dialog", 0);
    screen->SetCurrentElement(CStringUTF8("adv_system:dialog"));
    Release(screen);
    EXPECT_EQ(Get("System:Dialog"), 0);
    screen->End();
  });
}

TEST(ConfigControls, ReadColourAndShootingReachTheirScreens) {
  ConfigGame game;
  WithGame(game, [&] {
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    // The system menu's shot count shows only while "System:Shooting" is on.
    gamemode::CExSysMenuObject* menu = ConfigGame::Menu();
    ASSERT_NE(menu, nullptr);
    Set("System:Shooting", 0);
    // The count arrives while the setting is off, so the number stays 0. The menu must still keep
    // the 42, since the switch's release shows it without a second call.
    menu->SetShootingCount(42);
    auto* count = dynamic_cast<CNumStyleObject*>(menu->Find(CStringUTF8("count")));
    ASSERT_NE(count, nullptr);
    ASSERT_EQ(count->GetValue(), 0);
    Press(screen, "adv_system:shooting");
    Release(screen);
    EXPECT_EQ(count->GetValue(), 42);

    // The message window takes its text colour again at the read-colour release.
    screen->BuildPages(1);
    gamemode::CExMesWnd* module = ConfigGame::Manager()->GetMesWnd<gamemode::CExMesWnd>();
    ASSERT_NE(module, nullptr);
    ASSERT_NE(module->GetWindow(), nullptr);
    auto* text = dynamic_cast<CTextAreaStyleObject*>(
        gamemode::FindObjectByPath(CStringUTF8("wnd:text"), ConfigGame::Package("meswnd")));
    ASSERT_NE(text, nullptr);
    text->SetFrontColor(0x123456);
    // The colour is read back instead of being compared with the literal, so the check holds
    // whatever form the getter returns it in. The final comparison then fails only if the release
    // left the marked colour in place.
    const uint32_t marked = text->GetFrontColor();
    Press(screen, "adv_text:readcolor");
    Release(screen);
    EXPECT_NE(text->GetFrontColor(), marked);
    screen->End();
  });
}

TEST(ConfigControls, ThePressedElementIsTheOneReleased) {
  ConfigGame game;
  game.args.Set("DecideSound", "se_decide");
  WithGame(game, [&] {
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    // Both switches start at 0, so the values after the release tell which of the two was acted
    // on.
    Set("System:Dialog", 0);
    Set("System:AutoSave", 0);
    Press(screen, "adv_system:dialog");
    // The pointer ends over another switch: the idle step follows nothing while held.
    PointerTo(Middle("adv_system:auto"));
    // While something is held, the idle step must not move the current element to the one under
    // the pointer; otherwise the release would toggle the wrong switch.
    screen->OnIdle();
    EXPECT_EQ(screen->GetCurrentElement().str(), "adv_system:dialog");
    screen->OnControl(CStringUTF8("adv_system:auto"), 0, 0, false);
    EXPECT_EQ(Get("System:Dialog"), 1);
    EXPECT_EQ(Get("System:AutoSave"), 0);
    // A press on nothing keeps the element; its release acts on it again.
    game.h.channel_log.clear();
    Press(screen, "");
    // Even a press that hits nothing counts as held. The earlier release left "adv_system:dialog"
    // current, so the next release toggles it a second time, from 1 back to 0.
    EXPECT_TRUE(screen->IsHeld());
    EXPECT_EQ(screen->GetCurrentElement().str(), "adv_system:dialog");
    EXPECT_TRUE(Decides(game).empty());
    Release(screen);
    EXPECT_EQ(Get("System:Dialog"), 0);
    // A release with nothing current does nothing.
    screen->SetCurrentElement(CStringUTF8());
    Release(screen);
    EXPECT_EQ(Get("System:Dialog"), 0);
    screen->End();
  });
}

TEST(ConfigControls, TabsAndTheTitleButton) {
  ConfigGame game;
  game.args.Set("DecideSound", "se_decide");
  WithGame(game, [&] {
    // The title button depends on this flag. It is cleared before Start, so the screen opens with
    // the button already disabled.
    GetDocument()->ChangeSystemFlag(gamemode::kFlagInGame, 0);
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    // From here to the check that no decide sound was played, the log covers both the press on the
    // current tab and the press on the disabled title button.
    game.h.channel_log.clear();
    // The current page's tab: no sound, no look, no page.
    screen->SetCurrentElement(CStringUTF8("base:system"));
    Press(screen, "base:system");
    EXPECT_EQ(State("base:system"), 2);
    Release(screen);
    EXPECT_EQ(screen->GetPage(), 0);
    // The title without a game in progress: nothing, disabled.
    screen->SetCurrentElement(CStringUTF8("base:title"));
    Press(screen, "base:title");
    Release(screen);
    EXPECT_EQ(State("base:title"), 3);
    EXPECT_TRUE(screen->IsRunning());
    EXPECT_TRUE(Decides(game).empty());
    // Another tab: the sound at the press, the page at the release.
    Press(screen, "base:sound");
    EXPECT_EQ(Decides(game).size(), 1u);
    EXPECT_EQ(screen->GetPage(), 0);
    Release(screen);
    EXPECT_EQ(screen->GetPage(), 2);
    EXPECT_TRUE(Visible("adv_master"));
    EXPECT_EQ(State("base:sound"), 2);
    EXPECT_EQ(State("base:system"), 0);
    EXPECT_EQ(Decides(game).size(), 1u);
    // The page now shown is 2, yet the stored page is still 0: changing tabs does not write the
    // setting.
    EXPECT_EQ(Get("Config:Page"), 0);
    screen->End();
  });
}

TEST(ConfigControls, TextSlidersFromThePressAndReleasePoints) {
  ConfigGame game;
  game.args.Set("DecideSound", "se_decide");
  WithGame(game, [&] {
    // Start opens the page stored in this setting, so it has to be written first.
    Set("Config:Page", 1);
    int alpha_calls = 0;
    // The callback holds a reference to a local counter, so it must be erased from the shared
    // table before this body returns. A later alpha change would otherwise write to a variable
    // that no longer exists.
    gamemode::LiveWindowAlpha()["test"] = [&] { ++alpha_calls; };
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    // Start may apply the alpha by itself, so counting begins after it.
    alpha_calls = 0;
    struct Row {
      const char* slider;
      const char* key;
      const char* num;
      bool applies_alpha;
    };
    for (const Row& row : {Row{"adv_textwnd:slider", "Text:WndAlpha", "adv_textwnd:num", true},
                           Row{"adv_textspeed:slider", "Text:TextSpeed", "adv_textspeed:num", false},
                           Row{"adv_autospeed:slider", "Text:AutoSpeed", "adv_autospeed:num", false}}) {
      SCOPED_TRACE(row.slider);
      const render::SpriteRect bar = Rect(row.slider);
      // A start value in the middle lets both ends show as a change.
      Set(row.key, 50);
      alpha_calls = 0;
      // Points outside the bar are cut to its ends: 20 pixels left of it gives 0, and the release
      // 20 pixels right of it gives 100.
      Press(screen, row.slider, bar.left - 20);
      EXPECT_EQ(Get(row.key), 0);
      EXPECT_EQ(Number(row.num), 0);
      const int32_t knob_left = Knob(row.slider);
      EXPECT_EQ(alpha_calls, row.applies_alpha ? 1 : 0);
      Release(screen, bar.right + 20);
      EXPECT_EQ(Get(row.key), 100);
      EXPECT_GT(Knob(row.slider), knob_left);
      EXPECT_EQ(Number(row.num), 100);
      // The count runs on from the press: one call there and a second at the release. The two
      // speed sliders must make none.
      EXPECT_EQ(alpha_calls, row.applies_alpha ? 2 : 0);
      // A second release without a press still works, because the slider stays current. A quarter
      // of the way along the bar gives 25.
      Release(screen, bar.left + (bar.right - bar.left) / 4);
      EXPECT_EQ(Get(row.key), 25);
    }
    // The text speed re-times the sample from the press on: 40 ms at speed 0.
    const render::SpriteRect speed = Rect("adv_textspeed:slider");
    Press(screen, "adv_textspeed:slider", speed.left);
    EXPECT_EQ(screen->GetSampleInterval(), 40u);
    // The middle of the bar gives speed 50, and the delay per character falls from 40 ms to 20 ms.
    Release(screen, speed.left + (speed.right - speed.left) / 2);
    EXPECT_EQ(screen->GetSampleInterval(), 20u);
    gamemode::LiveWindowAlpha().erase("test");
    screen->End();
  });
  // The comic twin of the window alpha applies at the release only, also while dragged.
  ConfigGame comic;
  comic.args.Set("PresentationMode", "comic");
  WithGame(comic, [&] {
    int alpha_calls = 0;
    gamemode::LiveWindowAlpha()["test"] = [&] { ++alpha_calls; };
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    alpha_calls = 0;
    const render::SpriteRect bar = Rect("comic_textwnd:slider");
    // The press already stores the value, 100 at the right edge, but on the comic page it does not
    // apply the alpha to live windows.
    Press(screen, "comic_textwnd:slider", bar.right);
    EXPECT_EQ(Get("Text:WndAlpha"), 100);
    PointerTo({bar.left, (bar.top + bar.bottom) / 2});
    // The idle step drags the held slider to the left end. The setting may follow at once, but the
    // counter has to stay 0 until the release.
    screen->OnIdle();
    EXPECT_EQ(alpha_calls, 0);
    Release(screen, bar.left);
    EXPECT_EQ(Get("Text:WndAlpha"), 0);
    EXPECT_EQ(alpha_calls, 1);
    // Auto speed: from the point, nothing applied.
    const render::SpriteRect autospeed = Rect("comic_autospeed:slider");
    Press(screen, "comic_autospeed:slider", autospeed.right + 5);
    EXPECT_EQ(Get("Text:AutoSpeed"), 100);
    Release(screen, autospeed.left - 5);
    EXPECT_EQ(Get("Text:AutoSpeed"), 0);
    gamemode::LiveWindowAlpha().erase("test");
    screen->End();
  });
}

TEST(ConfigControls, SoundSlidersPreviewUntilTheRelease) {
  ConfigGame game;
  game.args.Set("DecideSound", "se_decide");
  WithGame(game, [&] {
    Set("Config:Page", 2);
    GetDocument()->ChangeSystemFlag(audio::kFlagVoiceOn, 1);
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    auto& h = game.h;
    struct Row {
      const char* group;
      const char* key;
      const char* channel;  // where the preview plays
      const char* sample;
    };
    // Several rows share a channel: master, music and movie preview on music0, and the two voice
    // sliders on voice1. The last row even shares effect0 with the decide sound, so the previews
    // are matched by sample name as well as by channel.
    const Row rows[] = {
        {"adv_master", "Sound:MasterVolume", "music0", "smp_music"},
        {"adv_voice", "Sound:VoiceVolume", "voice1", "smp_voice"},
        {"adv_bgvoice", "Sound:BGVoiceVolume", "voice0", "smp_voice"},
        {"adv_music", "Sound:MusicVolume", "music0", "smp_music"},
        {"adv_musicvoice", "Sound:VoiceMusicVolume", "voice1", "smp_voice"},
        {"adv_movie", "Sound:MovieVolume", "music0", "smp_music"},
        {"adv_se", "Sound:EffectVolume", "effect2", "smp_se"},
        {"adv_bgse", "Sound:BGEffectVolume", "effect1", "smp_se"},
        {"adv_sysse", "Sound:SystemVolume", "effect0", "smp_sys"},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.group);
      const std::string slider = std::string(row.group) + ":slider";
      const std::string num = std::string(row.group) + ":num";
      const render::SpriteRect bar = Rect(slider.c_str());
      Set(row.key, 60);
      h.channel_log.clear();
      Press(screen, slider.c_str(), bar.left);
      // The decide sound comes before the preview on this page.
      const std::vector<std::string> effects = h.Log("effect0 Play(");
      ASSERT_FALSE(effects.empty());
      // Log strips the prefix, so the sample name comes first. The order is really put to the test
      // in the "adv_sysse" row, where the decide sound and the preview both play on effect0.
      EXPECT_EQ(effects.front(), "se_decide,0)");
      EXPECT_EQ(Get(row.key), 0);
      EXPECT_EQ(Number(num.c_str()), 0);
      const int32_t knob_left = Knob(slider.c_str());
      EXPECT_TRUE(screen->IsPreviewActive());
      // The log was cleared just before the press, so this counts the preview's starts since then.
      // The same count after the drag shows that moving the slider does not start the sample
      // again.
      EXPECT_EQ(h.Log(std::string(row.channel) + " Play(" + row.sample).size(), 1u);
      // Dragged past the right end: 100 in the same frame, the preview goes on.
      PointerTo({bar.right + 40, (bar.top + bar.bottom) / 2});
      // One idle call must do the whole drag step: read the pointer, cut it to the bar, store the
      // value, and move both the number and the knob.
      screen->OnIdle();
      EXPECT_EQ(Get(row.key), 100);
      EXPECT_EQ(Number(num.c_str()), 100);
      EXPECT_GT(Knob(slider.c_str()), knob_left);
      EXPECT_EQ(h.Log(std::string(row.channel) + " Play(" + row.sample).size(), 1u);
      // Past the left end.
      PointerTo({bar.left - 40, (bar.top + bar.bottom) / 2});
      screen->OnIdle();
      EXPECT_EQ(Get(row.key), 0);
      EXPECT_EQ(Number(num.c_str()), 0);
      h.channel_log.clear();
      // Three tenths of the way along the bar gives 30. Multiplying before dividing keeps the
      // integer rounding small when the width is no multiple of ten.
      Release(screen, bar.left + (bar.right - bar.left) * 3 / 10);
      EXPECT_EQ(Get(row.key), 30);
      EXPECT_FALSE(screen->IsPreviewActive());
      const std::vector<std::string> after = h.Log(std::string(row.channel) + " ");
      // The stop is looked for anywhere in the channel's lines since the release, because other
      // calls on that channel may come before or after it.
      EXPECT_NE(std::find(after.begin(), after.end(), "Stop(1)"), after.end());
    }
    screen->End();
  });
}

TEST(ConfigControls, MuteSwitchesHideTheirSliders) {
  ConfigGame game;
  WithGame(game, [&] {
    Set("Config:Page", 2);
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    // "adv_musicvoice" is left out because it has no mute; the end of this test covers it.
    for (const char* group : {"adv_master", "adv_voice", "adv_bgvoice", "adv_music", "adv_movie", "adv_se",
                              "adv_bgse", "adv_sysse"}) {
      SCOPED_TRACE(group);
      const std::string mute = std::string(group) + ":mute";
      const std::string slider = std::string(group) + ":slider";
      const std::string num = std::string(group) + ":num";
      // The setting's name comes from the screen's own element table, so this test needs no second
      // list of mute keys.
      const gamemode::ConfigElement* row = gamemode::FindConfigElement(group);
      ASSERT_NE(row, nullptr);
      const std::string key(row->mute_key);
      Set(key.c_str(), 0);
      Press(screen, mute.c_str());
      Release(screen);
      EXPECT_EQ(Get(key.c_str()), 1);
      EXPECT_FALSE(Visible(slider.c_str()));
      EXPECT_FALSE(Visible(num.c_str()));
      EXPECT_EQ(State(mute.c_str()), 2);
      // The second round sets the mute back to 0 and must bring back both the slider and its
      // number.
      Press(screen, mute.c_str());
      Release(screen);
      EXPECT_EQ(Get(key.c_str()), 0);
      EXPECT_TRUE(Visible(slider.c_str()));
      EXPECT_TRUE(Visible(num.c_str()));
    }
    // The movie's mute takes the music's channels along.
    auto& h = game.h;
    Set("Sound:MovieMute", 0);
    Set("Sound:MusicMute", 1);
    Press(screen, "adv_movie:mute");
    Release(screen);
    // The music's own mute was written with Set, and only the movie's press and release follow it,
    // yet the music channel is now off. The second half shows the same in the other direction.
    EXPECT_FALSE(h.channels[0][0]->On());
    Set("Sound:MusicMute", 0);
    Press(screen, "adv_movie:mute");
    Release(screen);
    EXPECT_TRUE(h.channels[0][0]->On());
    // The music voice has no mute: its other paths do nothing.
    screen->SetCurrentElement(CStringUTF8("adv_musicvoice:mute"));
    Release(screen);
    EXPECT_TRUE(Visible("adv_musicvoice:slider"));
    screen->End();
  });
}

TEST(ConfigControls, AHeldKeyDragsNothingAndSwitchesNeverDrag) {
  ConfigGame game;
  WithGame(game, [&] {
    Set("Config:Page", 2);
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    const render::SpriteRect bar = Rect("adv_se:slider");
    Press(screen, "adv_se:slider", bar.left + 10);
    // The value after the press is taken as it comes, since it depends on the bar's width. Only
    // its staying the same matters below.
    const int32_t pressed = Get("Sound:EffectVolume");
    // A key holds the slider (Left/Right): the pointer's place changes nothing.
    screen->SetPointerHeld(false);
    PointerTo({bar.right + 20, bar.top + 1});
    // The pointer lies 20 pixels past the right end, so a drag would have set 100.
    screen->OnIdle();
    EXPECT_EQ(Get("Sound:EffectVolume"), pressed);
    Release(screen, bar.left + 10);
    // A held switch neither drags nor hovers.
    Press(screen, "adv_sound:voiceskip");
    PointerTo(Middle("adv_se:slider"));
    screen->OnIdle();
    EXPECT_EQ(screen->GetCurrentElement().str(), "adv_sound:voiceskip");
    Release(screen);
    screen->End();
  });
}

TEST(ConfigControls, HoverLeavesAndEntersInOneCall) {
  ConfigGame game;
  WithGame(game, [&] {
    CExConfigObject* screen = ConfigGame::Screen();
    // Set before Start, so the dialog switch has the "on" look to return to when the pointer
    // leaves it. That keeps its resting state, 2, apart from the hover state, 1.
    Set("System:Dialog", 1);
    screen->Start();
    PointerTo(Middle("adv_system:dialog"));
    screen->OnIdle();
    EXPECT_EQ(screen->GetCurrentElement().str(), "adv_system:dialog");
    EXPECT_EQ(State("adv_system:dialog"), 1);
    // Straight onto the next switch: the first left (its look from its setting), the second entered.
    PointerTo(Middle("adv_system:auto"));
    screen->OnIdle();
    EXPECT_EQ(screen->GetCurrentElement().str(), "adv_system:auto");
    // The dialog switch returns to 2 because its setting is 1. The auto-save switch later returns
    // to 0, as its setting is off.
    EXPECT_EQ(State("adv_system:dialog"), 2);
    EXPECT_EQ(State("adv_system:auto"), 1);
    EXPECT_TRUE(Visible("help"));
    // Off every element: left, nothing entered, the help gone.
    PointerTo({319, 239});
    screen->OnIdle();
    EXPECT_TRUE(screen->GetCurrentElement().str().empty());
    EXPECT_EQ(State("adv_system:auto"), 0);
    EXPECT_FALSE(Visible("help"));
    screen->End();
  });
}

TEST(ConfigControls, TheSampleTypesOnTheTextPageOnlyAcrossAClockWrap) {
  ConfigGame game;
  WithGame(game, [&] {
    Set("Config:Page", 1);
    Set("Text:TextSpeed", 50);  // 20 ms a character
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    // Read once and used for every case, so the test relies on the tick time standing still while
    // the body runs.
    const uint32_t now = GetTickTime();
    struct Case {
      const char* name;
      uint32_t tick;
      bool steps;
    };
    // At 20 ms a character, 10 ms elapsed is too early and 20 ms is just due. In the last case the
    // unsigned difference now - tick is 0x80000000, a very long time, so a step is due; a signed
    // comparison would see a negative number and wait.
    const Case cases[] = {
        {"not yet due", now - 10, false},
        {"due", now - 20, true},
        // A tick taken before the clock wrapped: long ago, not far ahead.
        {"across the wrap", now + 0x80000000u, true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const int32_t length = screen->GetSampleLength();
      screen->SetSampleTick(c.tick);
      screen->OnIdle();
      // The lengths are compared for any difference, not for growth by one, so a sample that
      // starts over after its last character also counts as a step.
      EXPECT_EQ(screen->GetSampleLength() != length, c.steps);
      if (c.steps) {
        EXPECT_EQ(screen->GetSampleTick(), GetTickTime());
      }
    }
    // The system page: no sample.
    screen->BuildPages(0);
    const int32_t length = screen->GetSampleLength();
    // A whole second overdue, so only the page can be what keeps the sample from typing.
    screen->SetSampleTick(GetTickTime() - 1000);
    screen->OnIdle();
    EXPECT_EQ(screen->GetSampleLength(), length);
    screen->End();
  });
  // Without the text-speed option the sample never types.
  ConfigGame off;
  off.args.Set(18 + 11, 0);
  WithGame(off, [&] {
    Set("Config:Page", 1);
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    const int32_t length = screen->GetSampleLength();
    screen->SetSampleTick(GetTickTime() - 1000);
    screen->OnIdle();
    EXPECT_EQ(screen->GetSampleLength(), length);
    screen->End();
  });
}

TEST(ConfigControls, TheWindowStateIsFollowedOncePerPage) {
  // Page 0 holds the full-screen switch and page 2 is a sound page, so the window has to be
  // followed whether or not the switch is on the page.
  for (int32_t page : {0, 2}) {
    SCOPED_TRACE(page);
    ConfigGame game;
    WithGame(game, [&] {
      Set("Config:Page", page);
      CExConfigObject* screen = ConfigGame::Screen();
      screen->Start();
      ASSERT_EQ(screen->GetWindowState(), 0);
      // Following the window changes the screen's own record of it; the player's stored setting
      // must stay as it was.
      const int32_t stored = Get("System:FullScreen");
      // The window changes without the switch being used, so the screen can learn of it only in
      // its idle step.
      GetView()->SetFullScreen();
      ASSERT_EQ(CExConfigObject::CurrentWindowState(), 1);
      screen->OnIdle();
      EXPECT_EQ(screen->GetWindowState(), 1);
      EXPECT_EQ(Get("System:FullScreen"), stored);
      if (page == 0) {
        EXPECT_EQ(State("adv_system:screen"), 2);
      }
      // Once: a second call with the switch pressed-looking changes nothing.
      screen->OnItemEvent(CStringUTF8("adv_system:screen"), 2);
      // The look is read after the event changed it. If the idle step still took the window state
      // as new, it would refresh the switch and the look would differ.
      const int32_t look = State("adv_system:screen");
      screen->OnIdle();
      EXPECT_EQ(State("adv_system:screen"), look);
      GetView()->ApplyDisplayMode();
      screen->End();
    });
  }
}

TEST(ConfigControls, TheFullScreenSwitchFollowsTheWindow) {
  ConfigGame game;
  WithGame(game, [&] {
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    Press(screen, "adv_system:screen");
    Release(screen);
    // Four things have to agree after each release: the window itself, the screen's record of it,
    // the stored setting and the look of the switch.
    EXPECT_EQ(CExConfigObject::CurrentWindowState(), 1);
    EXPECT_EQ(screen->GetWindowState(), 1);
    EXPECT_EQ(Get("System:FullScreen"), 1);
    EXPECT_EQ(State("adv_system:screen"), 2);
    Press(screen, "adv_system:screen");
    Release(screen);
    EXPECT_EQ(CExConfigObject::CurrentWindowState(), 0);
    EXPECT_EQ(Get("System:FullScreen"), 0);
    EXPECT_EQ(State("adv_system:screen"), 0);
    screen->End();
  });
}

// The default reset's dialog answered by Escape (no) or Enter on yes.
void DefaultReset(bool yes) {
  ConfigGame game;
  game.packages = {"sysmenu", "dialog", "localdialog", "config"};
  // The run has to last well past frame 600, where the answer to the dialog is sent.
  game.h.frames = 3000;
  // The input is scheduled before the run because the release on "base:default" does not return
  // until the dialog is answered, so the body cannot send it. For yes, the pointer is moved onto
  // the button before Enter is pressed.
  game.h.events = yes ? "600 mousemove 540 410\n610 keydown 0x1C\n618 keyup 0x1C\n"
                      : "600 keydown 0x01\n608 keyup 0x01\n";
  WithGame(game, [&] {
    // Taken before any edit. After a yes, the settings must match this again, so the game has to
    // start with the default values.
    const std::string fresh = Snapshot();
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    // The edits touch the System, Sound, Text and Comic sections, so a reset that skips one of
    // them shows in the snapshot.
    Set("System:Effect", 0);
    Set("Sound:MusicVolume", 12);
    Set("Text:WndAlpha", 3);
    Set("Sound:VoiceMute", 1);
    Set("Comic:PageAnime", 0);
    // Set does not act on the animation speed as the switch does, so the speed is brought in line
    // with the effect setting by hand. After a yes it must be normal again.
    CSystemInfo::Instance().SetSpeedMode(kSpeedModeInstant);
    Press(screen, "adv_system:screen");
    Release(screen);
    ASSERT_EQ(Get("System:FullScreen"), 1);
    // Includes the full-screen switch above, and is what must remain after a no.
    const std::string edited = Snapshot();
    // A preview is running when the reset comes.
    screen->BuildPages(2);
    Press(screen, "adv_music:slider", Rect("adv_music:slider").left + 5);
    Release(screen, Rect("adv_music:slider").left + 5);
    // The press on the slider overwrote the volume. It is put back to 12, or the settings would no
    // longer match the edited snapshot when the answer is no.
    Set("Sound:MusicVolume", 12);
    screen->BuildPages(0);
    Press(screen, "base:default");
    Release(screen);
    // The dialog ran until the answer came.
    EXPECT_GE(gamemode_test::CurrentFrame(), 600u);
    EXPECT_EQ(screen->GetPage(), 0);
    if (!yes) {
      EXPECT_EQ(Snapshot(), edited);
      EXPECT_EQ(CExConfigObject::CurrentWindowState(), 1);
      GetView()->ApplyDisplayMode();
    } else {
      EXPECT_EQ(Snapshot(), fresh);
      EXPECT_EQ(CExConfigObject::CurrentWindowState(), 0);
      EXPECT_EQ(screen->GetWindowState(), 0);
      EXPECT_EQ(State("adv_system:screen"), 0);
      // The default for effects is on, so the switch shows 2 and the speed below is normal.
      EXPECT_EQ(State("adv_system:effect"), 2);
      EXPECT_EQ(CSystemInfo::Instance().GetSpeedMode(), kSpeedModeNormal);
      EXPECT_FALSE(screen->IsPreviewActive());
    }
    screen->End();
  });
}

TEST(ConfigControls, DefaultResetAnsweredNoKeepsEverything) { DefaultReset(false); }
TEST(ConfigControls, DefaultResetAnsweredYesRestoresDefaultsAndTheWindow) { DefaultReset(true); }

TEST(ConfigControls, BackClosesAndEndStopsAPreview) {
  ConfigGame game;
  WithGame(game, [&] {
    Set("Config:Page", 2);
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    // No release follows, so the slider is still held and its preview still playing when the
    // screen ends.
    Press(screen, "adv_se:slider", Rect("adv_se:slider").left);
    ASSERT_TRUE(screen->IsPreviewActive());
    // Left mid-drag (as a return to the title does): the preview ends with the screen.
    screen->End();
    EXPECT_FALSE(screen->IsPreviewActive());
    // The last line on the channel must be the stop, so nothing may start or change the sample
    // after it.
    EXPECT_EQ(game.h.Log("effect2 ").back(), "Stop(1)");

    // The same screen object is started again after End, which therefore must not leave the
    // earlier hold or preview behind.
    screen->Start();
    Press(screen, "base:back");
    Release(screen);
    // The release alone ends the running state and hides the backdrop; both are checked before End
    // is called.
    EXPECT_FALSE(screen->IsRunning());
    EXPECT_FALSE(screen->Backdrop()->IsVisible());
    screen->End();
  });
}

}  // namespace
