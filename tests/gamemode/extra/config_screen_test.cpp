// The configuration screen over the test package "config": opening, page
// filling, looks and help, the sample window, the sound groups and leaving.
// Most tests start the screen object in-process at a checkpoint (its fades
// run there as nested frames), look at it and end it; the last ones open it
// through the template manager's sub-command 2.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "audio/func_audio.h"
#include "core/base/system_info.h"
#include "gamemode/play/sys_menu.h"
#include "extension/gamemode/containers.h"
#include "extension/gamemode/sys_info.h"
#include "extension/gamemode/tasks.h"
#include "render/container_sprite.h"
#include "tests/gamemode/extra/config_game.h"
#include "ui/slider_widget.h"
#include "ui/style_widgets.h"
#include "ui/text_area.h"
#include "ui/value_widgets.h"

namespace {

using config_test::ConfigGame;
using gamemode::CExConfigObject;

int32_t State(const char* path) {
  auto* button = dynamic_cast<CButtonStyleObject*>(ConfigGame::Element(path));
  return button != nullptr ? button->GetState() : -99;
}
bool Visible(const char* path) {
  CStyleObject* element = ConfigGame::Element(path);
  return element != nullptr && element->IsVisible();
}
void Set(const char* key, int32_t value) { ConfigGame::Settings()->SetValue(CStringUTF8(key), value); }
platform::Point Pos(const char* path) {
  const render::SpritePoint p = ConfigGame::Element(path)->GetPosition();
  return {p.x, p.y};
}

// Runs `body` at a checkpoint of a game with the template started.
void WithGame(ConfigGame& game, std::function<void()> body, bool record_channels = true) {
  game.Check(std::move(body));
  game.Run(play_test::kCheckpoint, record_channels);
  ASSERT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
}

TEST(ConfigScreen, OpensOnAValidPageWhateverIsStored) {
  struct Case {
    const char* name;
    int32_t stored;  // -1: not set
    const char* mode;
    int32_t page;
  };
  const Case cases[] = {
      {"new settings", -1, "adv", 0}, {"text page", 1, "adv", 1}, {"sound page", 2, "adv", 2},
      {"outside the tabs", 7, "adv", 0}, {"the comic page stored", 3, "adv", 0},
      {"negative", -5, "adv", 0}, {"comic mode", 1, "comic", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigGame game;
    game.args.Set("PresentationMode", c.mode);
    WithGame(game, [&] {
      if (c.stored != -1) Set("Config:Page", c.stored);
      GetDocument()->ChangeSystemFlag(gamemode::kFlagInGame, 0);
      CExConfigObject* screen = ConfigGame::Screen();
      ASSERT_NE(screen, nullptr);
      screen->Start();
      EXPECT_EQ(screen->GetPage(), c.page);
      EXPECT_TRUE(screen->Backdrop()->IsVisible());
      EXPECT_TRUE(Visible(std::string(gamemode::kConfigPageContainers[c.page]).c_str()));
      // Tabs: shown with the current one pressed, or hidden on the comic page.
      for (int32_t tab = 0; tab < 3; ++tab) {
        const std::string tab_path(gamemode::kConfigPageTabs[tab]);
        EXPECT_EQ(Visible(tab_path.c_str()), c.page != 3) << tab_path;
        if (c.page != 3) {
          EXPECT_EQ(State(tab_path.c_str()), tab == c.page ? 2 : 0) << tab_path;
        }
      }
      // No game in progress: the title button shows itself disabled.
      EXPECT_EQ(State("base:title"), 3);
      // The page shown is never stored.
      EXPECT_EQ(ConfigGame::Settings()->GetInt(CStringUTF8("Config:Page")), c.stored == -1 ? 0 : c.stored);
      screen->End();
      EXPECT_FALSE(screen->Backdrop()->IsVisible());
    });
  }
}

TEST(ConfigScreen, DisabledOptionsCloseRanks) {
  ConfigGame game;
  game.args.Set(20, 0);  // display flag 2: the full-screen switch
  WithGame(game, [&] {
    const platform::Point slot5 = Pos("adv_system:screen");
    const platform::Point slot8 = Pos("adv_system:shooting");
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    EXPECT_FALSE(Visible("adv_system:screen"));
    EXPECT_TRUE(Visible("adv_system:mousehide"));
    EXPECT_EQ(Pos("adv_system:mousehide").x, slot5.x);
    EXPECT_EQ(Pos("adv_system:mousehide").y, slot5.y);
    const platform::Point shooting = Pos("adv_system:shooting");
    EXPECT_NE(shooting.x * 1000 + shooting.y, slot8.x * 1000 + slot8.y);
    const auto& points = screen->GetNavPoints();
    ASSERT_EQ(points.size(), 9u);
    EXPECT_EQ(points[8].x, -1);
    EXPECT_EQ(points[8].y, -1);
    EXPECT_NE(points[7].x, -1);
    EXPECT_EQ(screen->GetNavIndex().at("adv_system:mousehide"), 5);
    EXPECT_EQ(screen->GetNavIndex().count("adv_system:screen"), 0u);
    screen->End();
  });
}

TEST(ConfigScreen, LooksAndValuesFollowTheSettings) {
  ConfigGame game;
  WithGame(game, [&] {
    Set("System:AutoSave", 1);
    Set("System:Effect", 0);
    Set("Config:Page", 2);
    Set("Sound:MusicVolume", 30);
    Set("Sound:VoiceMute", 1);
    Set("Sound:VoiceMusicVolume", 80);
    // Far outside the range, as a hand-edited file may hold it.
    Set("Sound:SystemVolume", 400);
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    auto percent = [](const char* path) {
      auto* slider = dynamic_cast<CSliderStyleObject*>(ConfigGame::Element(path));
      return slider != nullptr ? slider->GetSliderPosition() : -99;
    };
    auto number = [](const char* path) {
      auto* num = dynamic_cast<CNumStyleObject*>(ConfigGame::Element(path));
      return num != nullptr ? num->GetValue() : -99;
    };
    EXPECT_EQ(number("adv_music:num"), 30);
    EXPECT_EQ(number("adv_sysse:num"), 100);
    EXPECT_EQ(number("adv_musicvoice:num"), 80);
    EXPECT_GE(percent("adv_music:slider"), 0);
    // The muted voice group: no slider, no number, the mute on.
    EXPECT_FALSE(Visible("adv_voice:slider"));
    EXPECT_FALSE(Visible("adv_voice:num"));
    EXPECT_EQ(State("adv_voice:mute"), 2);
    EXPECT_TRUE(Visible("adv_music:slider"));
    EXPECT_EQ(State("adv_music:mute"), 0);
    EXPECT_TRUE(Visible("adv_musicvoice:slider"));
    // The sound page starts without a preview.
    EXPECT_FALSE(screen->IsPreviewActive());
    EXPECT_TRUE(screen->GetPreviewGroup().str().empty());
    // The keys reach the navigation by the slider and the mute.
    EXPECT_EQ(screen->GetNavIndex().at("adv_voice:slider"), 1);
    EXPECT_EQ(screen->GetNavIndex().at("adv_voice:mute"), 1);
    EXPECT_EQ(screen->GetNavIndex().count("adv_musicvoice:mute"), 0u);

    // The system page: switches by their keys.
    screen->BuildPages(0);
    EXPECT_EQ(State("adv_system:auto"), 2);
    EXPECT_EQ(State("adv_system:effect"), 0);
    // The full-screen switch stores the window's state first (a window: off).
    Set("System:FullScreen", 1);
    screen->BuildPages(0);
    EXPECT_EQ(ConfigGame::Settings()->GetInt(CStringUTF8("System:FullScreen")), 0);
    EXPECT_EQ(State("adv_system:screen"), 0);
    screen->End();
  });
}

TEST(ConfigScreen, FirstFillFadesTheBackdropPageChangesCrossFade) {
  for (int32_t mode : {kSpeedModeNormal, kSpeedModeHalf, kSpeedModeInstant}) {
    SCOPED_TRACE(mode);
    ConfigGame game;
    WithGame(game, [&] {
      CExConfigObject* screen = ConfigGame::Screen();
      CSystemInfo::Instance().SetSpeedMode(mode);
      const uint32_t before = GetTickTime();
      screen->Start();
      const uint32_t first = GetTickTime() - before;
      // The first fill: every option of page 0 at once, the backdrop faded in.
      EXPECT_EQ(screen->GetShownElements().size(), 9u);
      EXPECT_EQ(ConfigGame::Element("adv_system:effect")->GetAlpha(), 255);
      EXPECT_TRUE(Visible("adv_system:effect"));
      EXPECT_EQ(screen->Backdrop()->GetAlpha(), 255);

      const uint32_t change_start = GetTickTime();
      screen->BuildPages(1);
      const uint32_t change = GetTickTime() - change_start;
      EXPECT_EQ(screen->GetPage(), 1);
      EXPECT_FALSE(Visible("adv_system:effect"));
      EXPECT_TRUE(Visible("adv_textwnd"));
      EXPECT_TRUE(Visible("adv_wnd"));
      EXPECT_FALSE(Visible("bg_base"));
      EXPECT_TRUE(Visible("bg_text"));
      EXPECT_EQ(ConfigGame::Element("adv_textwnd")->GetAlpha(), 255);
      // The text page's eight options and the sample window.
      EXPECT_EQ(screen->GetShownElements().size(), 9u);

      // A refill of the same page changes looks, not visibility, and waits for nothing.
      Set("Text:TextColor", 1);
      const uint32_t refill_start = GetTickTime();
      screen->BuildPages(1);
      const uint32_t refill = GetTickTime() - refill_start;
      EXPECT_EQ(State("adv_text:readcolor"), 2);
      EXPECT_TRUE(Visible("adv_textwnd"));
      EXPECT_EQ(screen->GetShownElements().size(), 9u);

      // Back to page 0: "bg_text" stays, "bg_base" comes back.
      screen->BuildPages(0);
      EXPECT_TRUE(Visible("bg_text"));
      EXPECT_TRUE(Visible("bg_base"));
      EXPECT_FALSE(Visible("adv_wnd"));
      screen->End();
      CSystemInfo::Instance().SetSpeedMode(kSpeedModeNormal);

      // 100 ms of change time: whole, halved, instant (a frame is 5 ms).
      const uint32_t want = mode == kSpeedModeNormal ? 100 : mode == kSpeedModeHalf ? 50 : 0;
      for (uint32_t took : {first, change}) {
        EXPECT_GE(took, want);
        EXPECT_LE(took, want + 15);
      }
      EXPECT_LE(refill, 10u);
    });
  }
}

TEST(ConfigScreen, HoverLooksSoundAndHelp) {
  ConfigGame game;
  WithGame(game, [&] {
    CExConfigObject* screen = ConfigGame::Screen();
    Set("Config:Page", 1);
    Set("Text:TextSkip", 1);
    screen->Start();
    game.h.channel_log.clear();
    screen->OnItemEvent(CStringUTF8("adv_textwnd:num"), 1);
    EXPECT_TRUE(Visible("help"));
    EXPECT_EQ(State("help:string"), 24);
    // A number has no on/off look but hovers like any element.
    EXPECT_EQ(game.h.Log("effect0 Play("), std::vector<std::string>{"se_over,0)"});
    game.h.channel_log.clear();
    screen->OnItemEvent(CStringUTF8("adv_textwnd:num"), 0);
    EXPECT_FALSE(Visible("help"));
    // A switch that is on: 2 at rest, 1 hovered with the sound, 0 pressed.
    screen->OnItemEvent(CStringUTF8("adv_text:onemes"), 1);
    EXPECT_EQ(State("adv_text:onemes"), 1);
    EXPECT_EQ(State("help:string"), 13);
    screen->OnItemEvent(CStringUTF8("adv_text:onemes"), 2);
    EXPECT_EQ(State("adv_text:onemes"), 0);
    screen->OnItemEvent(CStringUTF8("adv_text:onemes"), 0);
    EXPECT_EQ(State("adv_text:onemes"), 2);
    // The current tab stays pressed and silent.
    screen->OnItemEvent(CStringUTF8("base:text"), 1);
    EXPECT_EQ(State("base:text"), 2);
    const std::vector<std::string> sounds = game.h.Log("effect0 Play(");
    EXPECT_EQ(sounds, std::vector<std::string>{"se_over,0)"});
    // With the cursor hidden nothing changes.
    IMouse* mouse = GetInputDevices()->GetMouse();
    mouse->ShowCursor(false);
    screen->OnItemEvent(CStringUTF8("adv_text:allskip"), 1);
    EXPECT_EQ(State("adv_text:allskip"), 0);
    EXPECT_EQ(State("help:string"), 19);  // the tab's help
    mouse->ShowCursor(true);
    screen->End();
  });
}

TEST(ConfigScreen, TextSampleAndWindowAlpha) {
  ConfigGame game;
  WithGame(game, [&] {
    CExConfigObject* screen = ConfigGame::Screen();
    Set("Config:Page", 1);
    Set("Text:TextSpeed", 50);
    Set("Text:WndAlpha", 30);
    int calls = 0;
    gamemode::LiveWindowAlpha()["test"] = [&] { ++calls; };
    screen->Start();
    auto* text = dynamic_cast<CTextAreaStyleObject*>(ConfigGame::Element("adv_wnd:text"));
    ASSERT_NE(text, nullptr);
    // The fill shows the whole sample and times it: 40 ms x (100 - 50) / 100.
    EXPECT_EQ(text->GetText().str(), gamemode::kConfigSampleText);
    EXPECT_EQ(screen->GetSampleInterval(), 20u);
    EXPECT_EQ(screen->GetSampleLength(), 0);
    EXPECT_EQ(ConfigGame::Element("adv_wnd:base")->GetAlpha(), 178);
    EXPECT_EQ(calls, 1);
    screen->ShowTextSpeedSample();
    EXPECT_EQ(text->GetText().str(), "");
    for (int i = 0; i < 3; ++i) screen->ShowTextSpeedSample();
    EXPECT_EQ(text->GetText().str(), "メッセ");
    for (int i = 0; i < 6; ++i) screen->ShowTextSpeedSample();
    EXPECT_EQ(text->GetText().str(), gamemode::kConfigSampleText);
    screen->ShowTextSpeedSample();  // the hold
    EXPECT_EQ(screen->GetSampleInterval(), 500u);
    screen->ShowTextSpeedSample();  // the clear
    EXPECT_EQ(text->GetText().str(), "");
    EXPECT_EQ(screen->GetSampleInterval(), 20u);

    // Stored values far outside the range are held: no wrapped interval, no negative alpha.
    Set("Text:TextSpeed", 150);
    Set("Text:WndAlpha", -3);
    screen->UpdateTextSpeed();
    EXPECT_EQ(screen->GetSampleInterval(), 0u);
    screen->ApplyWindowAlpha();
    EXPECT_EQ(ConfigGame::Element("adv_wnd:base")->GetAlpha(), 255);
    screen->ShowTextSpeedSample();
    EXPECT_EQ(text->GetText().str(), gamemode::kConfigSampleText);
    for (int32_t v : {0, 50, 100}) {
      Set("Text:WndAlpha", v);
      screen->ApplyWindowAlpha();
    }
    EXPECT_EQ(ConfigGame::Element("adv_wnd:base")->GetAlpha(), 0);
    EXPECT_EQ(calls, 5);
    gamemode::LiveWindowAlpha().erase("test");
    screen->End();
  });
}

TEST(ConfigScreen, SliderPercentFromThePointer) {
  ConfigGame game;
  WithGame(game, [&] {
    CExConfigObject* screen = ConfigGame::Screen();
    Set("Config:Page", 2);
    screen->Start();
    // "adv_music" lies at (10, 72); its slider spans x 10..110.
    const int32_t left = Pos("adv_music").x;
    const CStringUTF8 path("adv_music:slider");
    EXPECT_EQ(screen->GetSliderPercent(path, left - 30), 0);
    EXPECT_EQ(screen->GetSliderPercent(path, left), 0);
    EXPECT_EQ(screen->GetSliderPercent(path, left + 25), 25);
    EXPECT_EQ(screen->GetSliderPercent(path, left + 100), 100);
    EXPECT_EQ(screen->GetSliderPercent(path, left + 400), 100);
    screen->End();
  });
}

TEST(ConfigScreen, SoundGroupsMutesVolumesAndPreviews) {
  ConfigGame game;
  WithGame(game, [&] {
    CExConfigObject* screen = ConfigGame::Screen();
    Set("Config:Page", 2);
    GetDocument()->ChangeSystemFlag(audio::kFlagVoiceOn, 1);
    screen->Start();
    auto& h = game.h;
    auto plays = [&](const char* channel) {
      std::vector<std::string> got;
      for (const std::string& line : h.Log(std::string(channel) + " ")) {
        if (line.rfind("Play(", 0) == 0 || line.rfind("Stop(", 0) == 0) got.push_back(line);
      }
      return got;
    };

    // A silent voice group: the sample on voice 1 until the release.
    h.channel_log.clear();
    screen->ApplyAudioVolumes(CStringUTF8("adv_voice"));
    EXPECT_TRUE(screen->IsPreviewActive());
    EXPECT_EQ(plays("voice1"), (std::vector<std::string>{"Stop(1)", "Play(smp_voice,1)"}));
    screen->ApplyAudioVolumes(CStringUTF8("adv_voice"));  // a drag step: goes on
    screen->ApplyAudioVolumes(CStringUTF8());
    EXPECT_FALSE(screen->IsPreviewActive());
    EXPECT_EQ(plays("voice1").back(), "Stop(1)");

    // The game's music plays: nothing starts, the release stops nothing.
    h.channels[0][1]->playing = true;
    h.channel_log.clear();
    screen->ApplyAudioVolumes(CStringUTF8("comic_music"));
    EXPECT_FALSE(screen->IsPreviewActive());
    screen->ApplyAudioVolumes(CStringUTF8());
    EXPECT_EQ(plays("music0"), std::vector<std::string>{});
    EXPECT_EQ(plays("music1"), std::vector<std::string>{});
    h.channels[0][1]->playing = false;

    // The system sounds: channel 0 stopped first, then the sample.
    h.channel_log.clear();
    screen->ApplyAudioVolumes(CStringUTF8("adv_sysse"));
    EXPECT_EQ(plays("effect0"), (std::vector<std::string>{"Stop(1)", "Stop(1)", "Play(smp_sys,1)"}));
    screen->ApplyAudioVolumes(CStringUTF8());
    EXPECT_EQ(plays("effect0").back(), "Stop(1)");

    // Effects preview on channel 2, background effects on 1.
    h.channel_log.clear();
    screen->ApplyAudioVolumes(CStringUTF8("adv_bgse"));
    EXPECT_EQ(plays("effect1").back(), "Play(smp_se,1)");
    screen->ApplyAudioVolumes(CStringUTF8());
    EXPECT_EQ(plays("effect1").back(), "Stop(1)");

    // The movie with no movie open: music 0 takes the movie volume, the
    // music sample plays there; the release gives the music its volume back.
    Set("Sound:MovieVolume", 20);
    Set("Sound:MusicVolume", 90);
    h.channel_log.clear();
    screen->ApplyAudioMutes(CStringUTF8("adv_movie"));
    const int32_t movie_volume = h.channels[0][0]->Volume();
    screen->ApplyAudioMutes(CStringUTF8("adv_music"));
    const int32_t music_volume = h.channels[0][0]->Volume();
    EXPECT_NE(movie_volume, music_volume);
    screen->ApplyAudioVolumes(CStringUTF8("adv_movie"));
    EXPECT_TRUE(screen->IsMusicPreview());
    EXPECT_EQ(h.channels[0][0]->Volume(), movie_volume);
    EXPECT_EQ(plays("music0").back(), "Play(smp_music,1)");
    screen->ApplyAudioVolumes(CStringUTF8());
    EXPECT_EQ(plays("music0").back(), "Stop(1)");
    EXPECT_EQ(h.channels[0][0]->Volume(), music_volume);

    // Mutes: the music's channels off and the key kept; the voices' by channel.
    Set("Sound:MusicMute", 1);
    screen->ApplyAudioMutes(CStringUTF8("adv_music"));
    EXPECT_FALSE(h.channels[0][0]->On());
    EXPECT_FALSE(h.channels[0][1]->On());
    EXPECT_EQ(ConfigGame::Settings()->GetInt(CStringUTF8("Sound:MusicMute")), 1);
    Set("Sound:BGVoiceMute", 1);
    screen->ApplyAudioMutes(CStringUTF8("adv_bgvoice"));
    EXPECT_FALSE(h.channels[2][0]->On());
    EXPECT_TRUE(h.channels[2][1]->On());
    screen->End();
  });
}

TEST(ConfigScreen, StartSilencesWhatFadesAwayAndTheMessageVoices) {
  ConfigGame game;
  WithGame(game, [&] {
    auto& h = game.h;
    h.channels[0][0]->playing = true;  // fading in: plays on
    h.channels[0][0]->fade_state = 1;
    h.channels[0][1]->playing = true;  // fading out: stops
    h.channels[0][1]->fade_state = 2;
    h.channels[1][2]->playing = true;
    h.channels[1][2]->fade_state = 2;
    h.channels[2][0]->playing = true;  // the background voice without a fade
    h.channels[2][1]->playing = true;  // a message voice
    gamemode::CMusicVoiceTask* task = ConfigGame::Manager()->GetMusicVoiceTask();
    ASSERT_NE(task, nullptr);
    GetApp()->GetTaskList()->Add(task);
    h.channel_log.clear();
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    EXPECT_TRUE(h.channels[0][0]->playing);
    EXPECT_FALSE(h.channels[0][1]->playing);
    EXPECT_FALSE(h.channels[1][2]->playing);
    EXPECT_TRUE(h.channels[2][0]->playing);
    EXPECT_FALSE(h.channels[2][1]->playing);
    EXPECT_FALSE(GetApp()->GetTaskList()->Contains(task));
    EXPECT_EQ(h.Log("music0 Stop("), std::vector<std::string>{});
    EXPECT_EQ(h.Log("music1 Stop("), std::vector<std::string>{"1)"});
    EXPECT_EQ(h.Log("voice1 Stop("), std::vector<std::string>{"1)"});
    screen->End();
  });
}

TEST(ConfigScreen, WarpsToTheFirstOptionOnlyWhenAsked) {
  struct Case {
    const char* mode;
    int32_t mouse_move;
    bool warps;
  };
  for (const Case& c : {Case{"adv", 0, false}, Case{"adv", 1, true}, Case{"comic", 1, false}}) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.mouse_move));
    ConfigGame game;
    game.args.Set("PresentationMode", c.mode);
    game.args.Set(19, 0);  // the effect switch off: the first point is slot 0's next option
    WithGame(game, [&] {
      Set("System:MouseMove", c.mouse_move);
      IMouse* mouse = GetInputDevices()->GetMouse();
      mouse->SetPosition({3, 3});
      CExConfigObject* screen = ConfigGame::Screen();
      screen->Start();
      const platform::Point first = screen->GetNavPoints()[0];
      const platform::Point at = mouse->GetPosition();
      if (c.warps) {
        EXPECT_NE(first.x, -1);
        EXPECT_EQ(at.x, first.x);
        EXPECT_EQ(at.y, first.y);
      } else {
        EXPECT_EQ(at.x, 3);
        EXPECT_EQ(at.y, 3);
      }
      screen->End();
    });
  }
}

TEST(ConfigScreen, AMissingElementFailsTheTemplateStart) {
  ConfigGame game;
  // The help cells' element is gone from the package.
  game.edit_package = [](std::string style) {
    const std::string from = "\"name\": \"string\"";
    style.replace(style.find(from), from.size(), "\"name\": \"strung\"");
    return style;
  };
  game.Run("");
  const std::vector<std::string> boxes = game.h.Boxes();
  const bool named = std::any_of(boxes.begin(), boxes.end(), [](const std::string& box) {
    return box.find(gamemode::CExConfig::kCreateFailed) != std::string::npos &&
           box.find("スタイルパッケージ config に help:string はありません") != std::string::npos;
  });
  EXPECT_TRUE(named) << game.h.output.out;
}

TEST(ConfigScreen, OpensBySubCommandAndEscapeClosesWithTheFade) {
  ConfigGame game;
  // Escape down and up a while after the screen has faded in.
  game.h.events = "200 keydown 0x01\n210 keyup 0x01\n";
  game.h.frames = 2000;
  uint64_t back_at = 0;
  CExConfigObject* screen = nullptr;
  game.Check([&] { screen = ConfigGame::Screen(); });
  game.Check([&] {
    back_at = gamemode_test::CurrentFrame();
    EXPECT_FALSE(ConfigGame::Screen()->Backdrop()->IsVisible());
    EXPECT_FALSE(Visible("base:back") && ConfigGame::Screen()->Backdrop()->IsVisible());
  });
  game.Run(std::string(play_test::kCheckpoint) + "call 100 0 2\n" + play_test::kCheckpoint, true);
  ASSERT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
  const auto span = game.h.watch.Span(screen);
  EXPECT_GT(span.first, 0);
  // The release at frame 210 starts the 100 ms (20 frames) fade; then the script goes on.
  EXPECT_GE(back_at, 230u);
  EXPECT_LE(back_at, 240u);
  EXPECT_EQ(game.h.Log("effect0 Play("), std::vector<std::string>{"se_cancel,0)"});
  // Nothing reached the disk.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(game.h.game.dir())) {
    EXPECT_EQ(entry.path().filename().string().find("systemstatus"), std::string::npos) << entry.path();
  }
}

TEST(ConfigScreen, BothSystemContainersInUseLeaveTheScreenClosed) {
  ConfigGame game;
  game.Check([&] {
    gamemode::CSystemContainer* banks = ConfigGame::Manager()->GetSystemContainer();
    banks->GetBank(0)->SetVisible(1);
    banks->GetBank(1)->SetVisible(1);
  });
  game.Check([&] {
    EXPECT_EQ(ConfigGame::Screen()->GetPage(), -1);
    EXPECT_FALSE(Visible("base"));
  });
  game.Run(std::string(play_test::kCheckpoint) + "call 100 0 2\n" + play_test::kCheckpoint, true);
  ASSERT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
  const std::vector<std::string> boxes = game.h.Boxes();
  ASSERT_EQ(boxes.size(), 1u) << game.h.output.out;
  EXPECT_NE(boxes[0].find(CExConfigObject::kNoFreeContainer), std::string::npos);
}

}  // namespace

namespace {

TEST(ConfigScreen, AMissingSampleIsSaidOncePerPreviewAndTheScreenGoesOn) {
  ConfigGame game;
  bool active = false;
  game.Check([&] {
    CExConfigObject* screen = ConfigGame::Screen();
    Set("Config:Page", 2);
    screen->Start();
    // The effect sample is not in the game: the real channels say so.
    screen->ApplyAudioVolumes(CStringUTF8("adv_se"));
    active = screen->IsPreviewActive();
    screen->ApplyAudioVolumes(CStringUTF8("adv_se"));  // a drag step: no second start
    screen->ApplyAudioVolumes(CStringUTF8());
    screen->End();
  });
  game.Run(play_test::kCheckpoint, /*record_channels=*/false);
  ASSERT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
  const std::vector<std::string> boxes = game.h.Boxes();
  const auto said = std::count_if(boxes.begin(), boxes.end(),
                                  [](const std::string& box) { return box.find("smp_se") != std::string::npos; });
  EXPECT_EQ(said, 1) << game.h.output.out;
  EXPECT_TRUE(active);
  EXPECT_NE(game.h.output.out.find("end "), std::string::npos);
}

}  // namespace
