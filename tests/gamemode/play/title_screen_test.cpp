// The title screen on a running game: the fade-in schedule, the optional
// buttons, the faces of "mode" and "resume", what each button's release does,
// and a second build.
#include <gtest/gtest.h>

#include "core/app/app_task.h"
#include "render/container_sprite.h"
#include "tests/gamemode/play/save_load_fixture.h"
#include "ui/style_object.h"
#include "ui/style_package.h"
#include "ui/style_widgets.h"

namespace {

using gamemode::CExTitleObject;
using save_screen_test::SaveScreenGame;

// Null when the manager has no title module. Button() and Release() use the result unchecked, so
// call them only from a Check callback, while the game is up.
CExTitleObject* Title() {
  auto* module = play_test::PlayGame::Manager()->GetTitle();
  return module != nullptr ? module->GetTitleObject() : nullptr;
}
CStyleObject* Button(const char* name) { return Title()->Find(CStringUTF8(name)); }
// A missing element and one that is not a button both end as a null cast and answer -99, which no
// test expects as a face.
int32_t Face(const char* name) {
  auto* button = dynamic_cast<CButtonStyleObject*>(Button(name));
  return button != nullptr ? button->GetState() : -99;
}
// A 1 presses and a 0 releases; the tests look at what has happened once both were sent.
void Release(const char* name) {
  Title()->OnButtonEvent(CStringUTF8(name), 1);
  Title()->OnButtonEvent(CStringUTF8(name), 0);
}

// Samples opacities at given times after it is armed.
class AlphaProbe final : public IAppTask {
 public:
  // The probe lives on the test's stack, so the task list must not own it.
  AlphaProbe() : IAppTask(0, /*not_owned=*/true) {}
  struct Sample {
    uint32_t at;
    CStyleObject* element;
    // -1 marks a sample not yet taken. Real opacities start at 0, so each sample is filled just
    // once.
    int32_t alpha = -1;
    bool visible = false;
  };
  void Execute() override {
    const uint32_t now = GetApp()->GetTickTime() - start;
    for (Sample& s : samples) {
      // Takes the first tick at or after the wanted time, which may be a little late. The fade
      // gains 255 / 500, about 0.5 a millisecond, so the tolerance of 16 allows for some 31 ms.
      if (s.alpha == -1 && now >= s.at) {
        s.alpha = s.element->GetAlpha();
        s.visible = s.element->IsVisible();
      }
    }
  }
  uint32_t start = 0;
  std::vector<Sample> samples;
};

// Runs with both optional buttons off, then both on. The module's Execute is called directly from
// the checkpoint while the probe, stepped by the task list, reads opacities during the fade.
TEST(TitleScreen, TheLogoFadesInThenTheOfferedButtons) {
  struct Case {
    bool mode, extra;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.mode);
    SaveScreenGame g;
    g.game.args.Set("ScreenFadeTime", 500).Set("ModeButtonEnabled", c.mode ? 1 : 0);
    g.game.args.Set("ExtraButtonEnabled", c.extra ? 1 : 0);
    // The extra screens have packages of their own: left out here.
    auto modules = g.game.h.game_modules;
    // The callback replaces the very member it extends, so it holds a copy of the old one. That
    // copy runs first; the empty cells set afterwards then take the place of what it registered.
    g.game.h.game_modules = [modules](gamemode::GameModeFactory& factory) {
      modules(factory);
      for (auto cell : {gamemode::GameModeCell::kExtra, gamemode::GameModeCell::kCgMode,
                        gamemode::GameModeCell::kMusicMode, gamemode::GameModeCell::kSceneMode}) {
        factory.Set(cell, {});
      }
    };
    AlphaProbe probe;
    bool mode_shown = false, extra_shown = false;
    int32_t done_alpha = -1;
    uint32_t done_ms = 0;
    g.game.Check([&] {
      CStyleObject* logo = Title()->GetLogoPackage() == nullptr
                               ? nullptr
                               : Title()->GetLogoPackage()->Find(CStringUTF8("logo"));
      // The logo package may not have been found yet, but the probe needs the element before the
      // fade starts. A container is made and freed just for this; the package is still there after
      // Free().
      if (logo == nullptr) {
        CExTitleObject* title = Title();
        title->CreateContainer();  // finds the logo package
        title->Free();
        logo = title->GetLogoPackage()->Find(CStringUTF8("logo"));
      }
      // With D = 500 the logo fades over 0-500 ms and the buttons over 800-1300 ms. So 250 is half
      // way for the logo, 700 lies before the buttons start, and 1200 is (1200 - 800) / 500 = 4/5,
      // or 204 of 255.
      probe.samples = {{250, logo}, {700, Button("start")}, {1200, Button("start")}};
      GetApp()->GetTaskList()->Add(&probe);
      // Must be set before the next tick: with a start of 0 the whole tick count would pass for
      // elapsed time and all samples would be taken at once.
      probe.start = GetApp()->GetTickTime();
      GetDocument()->GetVM()->PushInt(1);
      CScript none(0);
      play_test::PlayGame::Manager()->GetTitle()->Execute(*GetDocument()->GetVM(), none);
      // Taken off the list here because the probe goes out of scope at the end of this case.
      GetApp()->GetTaskList()->Remove(&probe);
      // The build returns when the buttons' fade (800-1300 ms) is done.
      done_alpha = Button("start")->GetAlpha();
      done_ms = GetApp()->GetTickTime() - probe.start;
      mode_shown = Button("mode")->IsVisible();
      extra_shown = Button("extra")->IsVisible();
    });
    g.game.Run(play_test::kCheckpoint);
    ASSERT_TRUE(g.game.AllChecked()) << g.game.h.output.out << g.game.h.output.err;
    ASSERT_EQ(probe.samples.size(), 3u);
    EXPECT_NEAR(probe.samples[0].alpha, 127, 16);  // half way at D / 2
    // Either hidden or fully transparent will do before the fade begins.
    EXPECT_FALSE(probe.samples[1].visible && probe.samples[1].alpha > 0);  // not before D + 300
    EXPECT_TRUE(probe.samples[2].visible);
    EXPECT_NEAR(probe.samples[2].alpha, 204, 16);  // 4/5 of the way at 1200 ms
    EXPECT_EQ(done_alpha, 255);
    EXPECT_GE(done_ms, 1300u);
    EXPECT_LE(done_ms, 1340u);
    EXPECT_EQ(mode_shown, c.mode);
    EXPECT_EQ(extra_shown, c.extra);
  }
}

// Counts its calls and the number each popped.
class ConfigStandIn final : public ExModule {
 public:
  explicit ConfigStandIn(std::vector<int32_t>& calls) : m_calls(calls) {}
  // Popping the argument matters beyond recording it: left on the stack, it would show up as a
  // depth change for "config".
  void Execute(CScriptVM& vm, CScript&) override { m_calls.push_back(vm.PopInt()); }

 private:
  std::vector<int32_t>& m_calls;
};

TEST(TitleScreen, ButtonsActAndOnlyStartModeAndExtraEndTheTitle) {
  SaveScreenGame g;
  std::vector<int32_t> config_calls;
  auto modules = g.game.h.game_modules;
  g.game.h.game_modules = [&, modules](gamemode::GameModeFactory& factory) {
    modules(factory);
    factory.Set(gamemode::GameModeCell::kConfig, [&](const gamemode::ModuleCreateArgs&) {
      return std::unique_ptr<ExModule>(std::make_unique<ConfigStandIn>(config_calls));
    });
  };
  struct Seen {
    std::string result;
    bool running = true;
    // Unsigned, so a stack that shrank gives a huge number and not a negative one; neither 0 nor 1
    // can come from it.
    size_t depth_change = 99;
  };
  std::vector<std::pair<std::string, Seen>> seen;
  int32_t mode_face = -1, resume_face = -1, resume_face_with_point = -1;
  std::string pressed_after_resume = "?";
  g.game.Check([&] {
    CExTitleObject* title = Title();
    title->Build();
    mode_face = Face("mode");
    resume_face = Face("resume");
    // Pressed while the resume flag is still unset, so the title must not record it as the pressed
    // element.
    title->OnButtonEvent(CStringUTF8("resume"), 1);
    pressed_after_resume = title->GetPressedElement().str();
    SaveScreenGame::Module()->SetIndexValue(CScriptValue(1), CStringUTF8("resume:flag"));
    // State 0 is applied again after the flag is set, so that the face is chosen anew: 3 before, 0
    // now.
    title->SetElementState(CStringUTF8("resume"), 0);
    resume_face_with_point = Face("resume");
    CScriptVM& vm = *GetDocument()->GetVM();
    for (const char* name : {"config", "start", "mode", "extra"}) {
      // Started afresh for each button, since the one before may have ended the title.
      title->Start();
      const size_t depth = vm.GetValueStack().size();
      Release(name);
      Seen s;
      s.running = title->IsRunning();
      s.depth_change = vm.GetValueStack().size() - depth;
      // Popped only if exactly one value was pushed, which also restores the depth for the next
      // button. Otherwise the result stays empty and the comparison with the name fails.
      if (s.depth_change == 1) s.result = vm.PopText().str();
      seen.emplace_back(name, s);
    }
    title->Free();
  });
  g.game.Run(play_test::kCheckpoint);
  ASSERT_TRUE(g.game.AllChecked()) << g.game.h.output.out << g.game.h.output.err;
  EXPECT_EQ(mode_face, 3);  // "adv": normal is picture 3
  EXPECT_EQ(resume_face, 3);
  EXPECT_EQ(pressed_after_resume, "");  // inert without a resume point
  EXPECT_EQ(resume_face_with_point, 0);
  EXPECT_EQ(config_calls, (std::vector<int32_t>{0}));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(seen[0].second.running);
  EXPECT_EQ(seen[0].second.depth_change, 0u);
  // Entry 0 is "config", which leaves the title running and pushes nothing.
  for (size_t i = 1; i < seen.size(); ++i) {
    EXPECT_FALSE(seen[i].second.running) << seen[i].first;
    EXPECT_EQ(seen[i].second.result, seen[i].first);
  }
}

TEST(TitleScreen, ASecondBuildReplacesTheFirstAndExitQuits) {
  SaveScreenGame g;
  // All start false, so a checkpoint that is never reached fails the test.
  bool replaced = false, one_parent = false, freed = false;
  g.game.Check([&] {
    CExTitleObject* title = Title();
    title->Build();
    title->Build();  // the first container and its elements go first
    replaced = title->GetContainer() != nullptr && title->IsBuilt();
    one_parent = Button("start")->GetParent() == title->GetContainer();
    title->Free();
    // Free() detaches the elements but they can still be found by name, which lets the next
    // Build() use them again.
    freed = !title->IsBuilt() && Button("start")->GetParent() == nullptr;
    title->Build();
    title->Start();
    Release("exit");
  });
  g.game.Run(std::string(play_test::kCheckpoint) + "call 200 5 1000\n");
  EXPECT_TRUE(replaced);
  EXPECT_TRUE(one_parent);
  EXPECT_TRUE(freed);
  // The quit request ends the run before the script does.
  EXPECT_NE(g.game.h.output.out.find(" quit"), std::string::npos) << g.game.h.output.out;
}

}  // namespace
