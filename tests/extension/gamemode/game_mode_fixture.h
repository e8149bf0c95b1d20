#pragma once
// An application (for the extension context), a fake script host with a VM
// that knows module 100, a scratch save folder, and a game-mode factory of the
// test's own with the engine's creators: the template manager is made through
// the door on the first call, with that factory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app/ex_context.h"
#include "core/app/vuma_win_app.h"
#include "core/base/exceptions.h"
#include "core/base/path_macros.h"
#include "extension/ex_modules.h"
#include "extension/gamemode/module_factory.h"
#include "extension/gamemode/sys_info.h"
#include "extension/gamemode/temp_manager.h"
#include "platform/headless/manual_clock.h"
#include "platform/headless/scripted_message_box.h"
#include "tests/script/fake_script_host.h"
#include "tests/support/template_args.h"
#include "tests/support/temp_folder.h"

namespace gamemode_test {

using gamemode::CExTempManager;
using gamemode::GameModeCell;
using gamemode::GameModeFactory;
using gamemode::ModuleCreateArgs;
using test_support::TemplateArgs;

// A module that records what reached it and takes one argument.
struct Probe : ExModule {
  explicit Probe(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
  void Execute(CScriptVM& vm, CScript&) override {
    log->push_back(name + ":" + std::to_string(vm.PopInt()));
  }
  std::vector<std::string>* log;
  std::string name;
};

class GameModeTest : public ::testing::Test {
 protected:
  GameModeTest() {
    AppEnvironment env;
    env.clock = &clock;
    env.message_box = &box;
    env.random_seed = 1;
    app = std::make_unique<CVUMAWinApp>(env);
    host.SetVM(&vm);
    extension::RegisterExtensionModules(table);
    base::set_macro_save_folder(CStringUTF8(save.path().string()));
    extension::RegisterGameModeCreators(factory);
    ExContext::SetModuleCreator(ExContext::kTempManager, [this](CScriptVM&) {
      ++managers_made;
      return std::make_unique<CExTempManager>(&factory);
    });
  }
  ~GameModeTest() override {
    app.reset();
    extension::RegisterExtensionCreators();
    base::set_macro_save_folder(CStringUTF8());
  }

  // Module 100 with the values given (first popped first).
  void Door(const std::vector<CScriptValue>& arguments) {
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) vm.Push(*it);
    vm.PushInt(100);
    vm.CallModule(script);
  }
  // A template call: id 0, the sub, then the arguments.
  void Template(int32_t sub, std::vector<CScriptValue> arguments = {}) {
    arguments.insert(arguments.begin(), {CScriptValue(0), CScriptValue(sub)});
    Door(arguments);
  }
  void StartWith(const TemplateArgs& args, int32_t sub = 0) { Template(sub, args.Values()); }
  CExTempManager* Manager() { return GetExContext()->GetTempManager(); }

  platform::headless::ManualClock clock;
  platform::headless::ScriptedMessageBox box;
  std::unique_ptr<CVUMAWinApp> app;
  script::testing::FakeScriptHost host;
  script::ModuleTable table;
  CScriptVM vm{host, table};
  CScript script{0};
  test_support::TempFolder save{"gm-door"};
  GameModeFactory factory;
  int managers_made = 0;
};

}  // namespace gamemode_test
