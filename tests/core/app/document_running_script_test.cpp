// The document keeps the script on top of its current frame between frames.
// Every change of the frames made from inside an instruction (a module that
// pushes a script, pushes the document again for a plug-in frame, or runs a
// script nested) must be seen by the very next frame.
#include <gtest/gtest.h>

#include <random>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "platform/headless/manual_clock.h"
#include "platform/headless/scripted_message_box.h"
#include "script/modules/register_modules.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

constexpr uint32_t kTestModule = 200;

enum class Action { kPushScript, kRepushDocument, kNestedRun };

CVUMAWinDoc* g_doc = nullptr;
CVUMAWinApp* g_app = nullptr;
Action g_action = Action::kPushScript;
int g_calls = 0;

void TestModule(CScriptVM&, CScript&) {
  ++g_calls;
  switch (g_action) {
    case Action::kPushScript:
      g_doc->PushScript(g_doc->LoadScript("b.scd", 0).release());
      break;
    case Action::kRepushDocument:
      g_doc->SetPendingScript(g_doc->LoadScript("b.scd", 0).release());
      g_app->PushRunObject(g_doc);
      break;
    case Action::kNestedRun:
      g_doc->RunScriptNested(g_doc->LoadScript("c.scd", 0).release());
      break;
  }
}

class DocumentRunningScript : public ::testing::TestWithParam<Action> {
 protected:
  void SetUp() override {
    // The module call is the second instruction; three more follow it.
    game.AddScript("start.scd", "push 200\ncallm\npush 1\ndrop\npush 2\ndrop\nend\n");
    game.AddScript("b.scd", "push 3\ndrop\npush 4\ndrop\nend\n");
    game.AddScript("c.scd", "push 5\ndrop\nend\n");
    game.Write();
    const AppEnvironment env = test_game::HeadlessEnvironment(game, clock, box, audio);
    script::RegisterScriptModules();
    m_saved_module = script::GlobalModuleTable().Get(kTestModule);
    ASSERT_TRUE(script::GlobalModuleTable().Set(kTestModule, &TestModule));
    app = std::make_unique<CVUMAWinApp>(env);
    ASSERT_TRUE(app->StartUp());
    ASSERT_TRUE(app->InitInstance());
    doc = app->GetDocument();
    g_doc = doc;
    g_app = app.get();
    g_action = GetParam();
    g_calls = 0;
  }
  void TearDown() override {
    if (app) app->ExitInstance();
    script::GlobalModuleTable().Set(kTestModule, m_saved_module);
    g_doc = nullptr;
    g_app = nullptr;
  }

  const CScript* Top() const { return doc->GetFrames().back().back(); }
  bool Frame() { return app->RunFrame(generator); }

  test_game::GameFolder game;
  platform::headless::ManualClock clock{0};
  platform::headless::ScriptedMessageBox box;
  SilentAudioDevice audio;
  std::unique_ptr<CVUMAWinApp> app;
  CVUMAWinDoc* doc = nullptr;
  std::mt19937 generator{1};
  script::ModuleFn m_saved_module = nullptr;
};

TEST_P(DocumentRunningScript, TheNextFrameRunsWhatTheInstructionLeftOnTop) {
  ASSERT_EQ(Top()->GetName().str(), "start.scd");
  ASSERT_TRUE(Frame());  // push 200
  ASSERT_TRUE(Frame());  // callm: the module changes the frames
  ASSERT_EQ(g_calls, 1);
  ASSERT_TRUE(box.log().empty());
  const CScript* start = doc->GetFrames().front().front();
  const uint32_t start_ip = start->GetIP();

  if (GetParam() == Action::kNestedRun) {
    // The nested script ran to its end inside the call; the caller goes on.
    EXPECT_EQ(doc->GetFrames().back().size(), 1u);
    ASSERT_TRUE(Frame());
    EXPECT_GT(start->GetIP(), start_ip);
  } else {
    ASSERT_EQ(Top()->GetName().str(), "b.scd");
    const CScript* pushed = Top();
    ASSERT_TRUE(Frame());
    EXPECT_GT(pushed->GetIP(), 0u);           // the new top ran
    EXPECT_EQ(start->GetIP(), start_ip);      // the caller did not
    // b.scd runs to its end; then the caller resumes where it stopped.
    for (int i = 0; i < 10 && Top() == pushed; ++i) ASSERT_TRUE(Frame());
    ASSERT_EQ(Top(), start);
    EXPECT_EQ(start->GetIP(), start_ip);
    ASSERT_TRUE(Frame());
    EXPECT_GT(start->GetIP(), start_ip);
  }
  // The caller runs to its end and the game ends with it.
  for (int i = 0; i < 10 && app->GetRunObjectCount() > 0; ++i) Frame();
  EXPECT_EQ(app->GetRunObjectCount(), 0u);
  EXPECT_EQ(g_calls, 1);
  EXPECT_TRUE(box.log().empty());
}

INSTANTIATE_TEST_SUITE_P(ModuleChanges, DocumentRunningScript,
                         ::testing::Values(Action::kPushScript, Action::kRepushDocument,
                                           Action::kNestedRun));

}  // namespace
