// The window-event hook over the in-process plug-in loader: what reaches the
// plug-in, the request bit, missing exports, loads that replace or fail, and
// the paths that never reach the loader.
#include "core/app/wnd_event_module.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/path_macros.h"
#include "platform/system.h"
#include "platform/window_event_abi.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The fake plug-in's state: the exports are plain functions over it.
struct Counters {
  int messages = 0;
  int checks = 0;
  int get_code = 0;
  int clear_code = 0;
  int32_t check_answer = 1;
  int32_t proc_answer = 0;
  uint32_t last_message = 0;
  void* last_window = nullptr;
};
Counters g;

int32_t Proc(void* window, uint32_t message, uintptr_t, intptr_t) {
  ++g.messages;
  g.last_message = message;
  g.last_window = window;
  return g.proc_answer;
}
int32_t Check() {
  ++g.checks;
  return g.check_answer;
}
int32_t GetCode() { return ++g.get_code; }
int32_t ClearCode() { return ++g.clear_code; }

void* Address(auto* function) { return reinterpret_cast<void*>(function); }

class WndEventModule : public ::testing::Test {
 protected:
  void SetUp() override {
    g = Counters{};
    fs::create_directories(game / "save");
    folder.write("game/all.so", "x");
    folder.write("game/proc_only.so", "x");
    folder.write("game/check_only.so", "x");
    folder.write("game/save/all.so", "x");
    platform::set_executable_folder(game);
    base::set_macro_save_folder(CStringUTF8((game / "save").string() + "/"));
    const fs::path all = fs::canonical(game / "all.so");
    loader.add(all, {{VUMA_WINDOW_EVENT_PROC, Address(&Proc)},
                     {VUMA_WINDOW_EVENT_CHECK, Address(&Check)},
                     {VUMA_WINDOW_EVENT_GET_CODE, Address(&GetCode)},
                     {VUMA_WINDOW_EVENT_CLEAR_CODE, Address(&ClearCode)}});
    loader.add(fs::canonical(game / "proc_only.so"), {{VUMA_WINDOW_EVENT_PROC, Address(&Proc)}});
    loader.add(fs::canonical(game / "check_only.so"), {{VUMA_WINDOW_EVENT_CHECK, Address(&Check)}});
    // The same object where the save folder is, as a downloaded save might carry it.
    loader.add(fs::canonical(game / "save" / "all.so"), {{VUMA_WINDOW_EVENT_PROC, Address(&Proc)}});
  }
  void TearDown() override {
    platform::clear_executable_folder();
    base::set_macro_save_folder(CStringUTF8());
  }
  CStringUTF8 Path(const char* name) { return CStringUTF8((game / name).string()); }

  test_support::TempFolder folder{"vuma-wnd-event"};
  const fs::path game = folder.path() / "game";
  platform::InProcessPluginLoader loader;
  CWinHookList hooks;
  uint32_t request = 0;
};

TEST_F(WndEventModule, WithoutAPluginMessagesPassUntouched) {
  CWndEventModule module(&hooks, &request, &loader);
  EXPECT_EQ(hooks.GetCount(), 1u);
  EXPECT_EQ(hooks.Dispatch(nullptr, 0x0100, 0x41, 0), 0);
  EXPECT_EQ(request, 0u);
  EXPECT_FALSE(module.HasLibrary());
  module.CallGetEventCode();
  module.CallClearEventCode();
  EXPECT_EQ(loader.open_count(), 0);
}

TEST_F(WndEventModule, EveryMessageReachesThePluginAndItsSignalSetsTheRequest) {
  CWndEventModule module(&hooks, &request, &loader);
  ASSERT_TRUE(module.Load(Path("all.so")));
  EXPECT_EQ(module.GetLibraryPath(), Path("all.so"));
  int token = 0;
  EXPECT_EQ(module.OnMessage(reinterpret_cast<CWindow*>(&token), 0x0201, 1, 2), 0);
  EXPECT_EQ(g.last_message, 0x0201u);
  EXPECT_EQ(g.last_window, &token);
  EXPECT_EQ(request, CWndEventModule::kRequestPlugin);
  EXPECT_EQ(g.checks, 1);

  request = 0x01;
  g.check_answer = 2;  // only 1 means an event
  g.proc_answer = 5;
  EXPECT_EQ(hooks.Dispatch(nullptr, 0x0200, 0, 0), 5) << "the plug-in's answer is the hook's";
  EXPECT_EQ(request, 0x01u);
  g.check_answer = 1;
  for (int i = 0; i < 3; ++i) hooks.Dispatch(nullptr, 0x0200, 0, 0);
  EXPECT_EQ(request, 0x21u);
  EXPECT_EQ(g.messages, 5);
  // Each export is looked up again before every use.
  EXPECT_EQ(loader.lookups(VUMA_WINDOW_EVENT_PROC), 5);
  EXPECT_EQ(loader.lookups(VUMA_WINDOW_EVENT_CHECK), 5);

  module.CallGetEventCode();
  module.CallGetEventCode();
  module.CallClearEventCode();
  EXPECT_EQ(g.get_code, 2);
  EXPECT_EQ(g.clear_code, 1);
}

TEST_F(WndEventModule, MissingExportsAreSkipped) {
  CWndEventModule module(&hooks, &request, &loader);
  ASSERT_TRUE(module.Load(Path("proc_only.so")));
  hooks.Dispatch(nullptr, 0x0100, 0, 0);
  module.CallGetEventCode();
  module.CallClearEventCode();
  EXPECT_EQ(g.messages, 1);
  EXPECT_EQ(request, 0u) << "no Check, no signal";

  ASSERT_TRUE(module.Load(Path("check_only.so")));
  EXPECT_EQ(hooks.Dispatch(nullptr, 0x0100, 0, 0), 0);
  EXPECT_EQ(g.checks, 0) << "Check follows WindowProck only";
  EXPECT_EQ(request, 0u);
}

TEST_F(WndEventModule, LaterLoadsReplaceAndEveryLoadedPluginStaysUntilTheEnd) {
  {
    CWndEventModule module(&hooks, &request, &loader);
    ASSERT_TRUE(module.Load(Path("proc_only.so")));
    ASSERT_TRUE(module.Load(Path("all.so")));
    hooks.Dispatch(nullptr, 0x0100, 0, 0);
    EXPECT_EQ(g.checks, 1) << "the newer plug-in sees the messages";
    // A failed load leaves no plug-in, and the older ones loaded.
    EXPECT_FALSE(module.Load(Path("missing.so")));
    EXPECT_FALSE(module.HasLibrary());
    hooks.Dispatch(nullptr, 0x0100, 0, 0);
    EXPECT_EQ(g.messages, 1);
    EXPECT_EQ(loader.close_count(), 0);
  }
  EXPECT_EQ(loader.close_count(), 2);
  EXPECT_EQ(hooks.GetCount(), 0u) << "the module left the hook list";
}

TEST_F(WndEventModule, RefusedPathsNeverReachTheLoader) {
  CWndEventModule module(&hooks, &request, &loader);
  const fs::path outside = fs::canonical(folder.path()) / "outside.so";
  folder.write("outside.so", "x");
  loader.add(outside, {{VUMA_WINDOW_EVENT_PROC, Address(&Proc)}});
  for (const CStringUTF8& path : {Path("save/all.so"), CStringUTF8(outside.string()),
                                  Path("../outside.so"), CStringUTF8(""), Path("")}) {
    EXPECT_FALSE(module.Load(path)) << path.str();
  }
  EXPECT_TRUE(loader.opened().empty());
  hooks.Dispatch(nullptr, 0x0100, 0, 0);
  EXPECT_EQ(g.messages, 0);
}

}  // namespace
