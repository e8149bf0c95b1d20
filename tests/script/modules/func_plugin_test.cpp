// The plug-in registry and modules 11 and 13 on the fake host: argument
// tables, call modes, the registry's refusals and the user-animation stages.
// Loading from files, tasks, packages and hooks run end to end through
// vuma-run (tests/tools/vuma-run/plugins_e2e_test.cpp).
#include "script/modules/func_plugin.h"

#include <gtest/gtest.h>

#include "core/base/exceptions.h"
#include "core/base/system_info.h"
#include "script/modules/script_user_anime.h"
#include "tests/script/vm_fixture.h"

namespace {

using script::RunModule;

// util.lib: 0 (A, B) -> A - B run nested; 1 (ref) writes "changed" through
// its argument; 2 (no arguments, call mode 0) sets global 1 to 5.
constexpr const char* kUtil = R"(
.source "util"
.locals 1
    function "util" 0 2 1
        push 0
        push 1
        read.frame
        push 0
        push 0
        read.frame
        sub
        return
    end function
    function "util" 1 1 1
        pushs "changed"
        push 0
        assign.frame
        return
    end function
    function "util" 2 0 0
        push 5
        push 1
        assign.global
        return
    end function
    end
)";

class PluginTest : public script::testing::VmFixture {
 protected:
  PluginTest() {
    modules.Set(11, &RunModule<CFuncLibrary>);
    modules.Set(13, &RunModule<CFuncUserAnime>);
    host.variables.bank1.resize(8);
  }
  ~PluginTest() override { CSystemInfo::Instance().SetSpeedMode(kSpeedModeNormal); }

  // Loads `source` as the plug-in `name` the way module 11 does after reading
  // the file: registered, kept, its top-level code run.
  CScript* Plugin(const char* name, const char* source, int32_t kind = script::kScriptLibrary) {
    auto plugin = std::make_unique<CScript>(kind);
    plugin->LoadFromMemory(CStringUTF8(name), scdb_asm::assemble_or_throw(source));
    EXPECT_TRUE(vm.RegisterPlugin(CStringUTF8(name)));
    CScript* raw = plugin.get();
    m_plugins.push_back(std::move(plugin));
    host.RunScriptNested(raw);
    return raw;
  }
  int32_t Global(size_t i) { return host.variables.bank1[i].GetIntDeref(); }
  std::string GlobalText(size_t i) { return host.variables.bank1[i].ResolveText(); }

 private:
  std::vector<std::unique_ptr<CScript>> m_plugins;
};

TEST_F(PluginTest, ArgumentsGoTopFirstAndReferencesReachTheCallersVariable) {
  Plugin("util.lib", kUtil);
  // A = 10 is pushed first, B = 3 last: slot 0 is B, so the function answers 7.
  RunSource("start", "call 11 2 \"util\" 0 3 10\npush 0\nassign.global\nend");
  EXPECT_EQ(Global(0), 7);
  EXPECT_TRUE(host.frame_values.empty()) << "the return pops the argument table";

  // A reference argument: a plug-in function's locals are references to the
  // plug-in's own, so a copy of one passed on still names that variable.
  CScript& util = *vm.FindPluginFunction(CStringUTF8("util.lib"), 1)->plugin_script;
  util.GetLocals()[0] = CScriptValue("before");
  CScript caller(script::kScriptPlain);
  util.Attach(caller);
  vm.Push(caller.GetLocals()[0]);
  vm.CallPluginFunction(CStringUTF8("util.lib"), 1);
  EXPECT_EQ(util.GetLocals()[0].ResolveText(), "changed");
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(PluginTest, CallModeOneHasFinishedWhenTheCallEndsModeZeroHasNotStarted) {
  Plugin("util.lib", kUtil);
  script = std::make_unique<CScript>(script::kScriptPlain);
  script->LoadFromMemory(CStringUTF8("start"),
                         scdb_asm::assemble_or_throw("call 11 2 \"util\" 2\nend"));
  host.PushScript(script.get());
  // The call is four pushes and the call instruction.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(host.Step());
  EXPECT_EQ(host.GetScriptStack().size(), 2u) << "the function is the running script now";
  EXPECT_EQ(Global(1), 0) << "but it has not executed an instruction yet";
  EXPECT_EQ(host.GetScriptStack().back()->GetKind(), script::kScriptAttached);
  while (host.GetScriptStack().size() > 1) ASSERT_TRUE(host.Step());
  EXPECT_EQ(Global(1), 5);
  std::erase(host.GetScriptStack(), script.get());
}

TEST_F(PluginTest, AnUnregisteredFunctionIsRefusedBeforeAnythingIsPopped) {
  Plugin("util.lib", kUtil);
  script = std::make_unique<CScript>(script::kScriptPlain);
  script->LoadFromMemory(CStringUTF8("start.scd"),
                         scdb_asm::assemble_or_throw("push 111\ncall 11 2 \"util\" 3\nend"));
  try {
    host.RunToEnd(*script);
    FAIL() << "no error";
  } catch (const CExecException& e) {
    const std::string text = e.utf8_text();
    EXPECT_EQ(text.substr(0, text.find('\n')), "Plugin util.lib ID:3 is an unregistered function.");
    EXPECT_NE(text.find("\nstart.scd("), std::string::npos) << text;
  }
  // The fake host leaves a failed script on its frame.
  host.GetScriptStack().clear();
  ASSERT_EQ(stack().size(), 1u);
  EXPECT_EQ(TopInt(), 111);
  EXPECT_TRUE(host.frame_values.empty());

  const struct {
    const char* code;
    const char* first_line;
  } refusals[] = {
      {"call 11 2 \"nothing\" 0", "Plugin nothing.lib is an unregistered."},
      {"call 11 2 \"util\" -1", "Plugin util.lib ID:4294967295 is an unregistered function."},
  };
  for (const auto& r : refusals) {
    try {
      RunSource("start.scd", r.code);
      ADD_FAILURE() << r.code;
    } catch (const CExecException& e) {
      const std::string text = e.utf8_text();
      EXPECT_EQ(text.substr(0, text.find('\n')), r.first_line);
    }
    host.GetScriptStack().clear();
  }
}

TEST_F(PluginTest, AFileThatCannotBeLoadedLeavesTheRegistryAsItWas) {
  // The fake document loads nothing: every load fails as a missing file would.
  EXPECT_THROW(RunSource("start", "call 11 0 0 \"none.lib\"\nend"), CExecException);
  host.GetScriptStack().clear();
  EXPECT_FALSE(vm.IsPluginRegistered(CStringUTF8("none.lib")));
  EXPECT_TRUE(vm.GetPluginRegistry().empty());
}

TEST_F(PluginTest, RegistryRefusalsAreShownOnceAndChangeNothing) {
  // A second definition of an id is refused; the first stays.
  Plugin("dup.lib", R"(
    function "dup" 0 0 1
        push 1
        push 0
        assign.global
        return
    end function
    function "dup" 0 0 1
        push 2
        push 0
        assign.global
        return
    end function
    end
  )");
  EXPECT_EQ(host.messages,
            (std::vector<std::string>{"Plugin dup.lib ID:0 is a registered function."}));
  RunSource("start", "call 11 2 \"dup\" 0\nend");
  EXPECT_EQ(Global(0), 1);

  host.messages.clear();
  EXPECT_FALSE(vm.RegisterPlugin(CStringUTF8("dup.lib")));
  EXPECT_TRUE(vm.RegisterPlugin(CStringUTF8("other.lib")));
  EXPECT_FALSE(vm.RenamePlugin(CStringUTF8("dup.lib"), CStringUTF8("other.lib")));
  EXPECT_FALSE(vm.RenamePlugin(CStringUTF8("gone.lib"), CStringUTF8("new.lib")));
  EXPECT_EQ(host.messages, (std::vector<std::string>{"Plugin dup.lib is a registered.",
                                                     "Plugin other.lib is a registered.",
                                                     "Plugin gone.lib is an unregistered."}));
  EXPECT_TRUE(vm.IsPluginFunctionRegistered(CStringUTF8("dup.lib"), 0));
  EXPECT_FALSE(vm.IsPluginRegistered(CStringUTF8("new.lib")));

  // A rename moves the entries without copying them.
  PluginFunctionEntry* before = vm.FindPluginFunction(CStringUTF8("dup.lib"), 0);
  EXPECT_TRUE(vm.RenamePlugin(CStringUTF8("dup.lib"), CStringUTF8("alias")));
  EXPECT_EQ(vm.FindPluginFunction(CStringUTF8("alias"), 0), before);
  EXPECT_FALSE(vm.IsPluginRegistered(CStringUTF8("dup.lib")));
}

TEST_F(PluginTest, DefinitionsSkipTheirBodiesAndTheQueryAnswersByBaseName) {
  // The body's offset lies past the code's end: loading ends there, and the
  // body never runs while the file loads.
  Plugin("far.lib", R"(
    push 0
    push 0
    push 7
    pushs "far"
    push 1
    push 11
    callm
    bytes 0 0 0x7F 0xFF
    push 9
    push 0
    assign.global
    end
  )");
  EXPECT_EQ(Global(0), 0);
  EXPECT_TRUE(vm.IsPluginFunctionRegistered(CStringUTF8("far.lib"), 7));
  RunSource("start",
            "call 11 0 1 \"far\"\npush 2\nassign.global\ncall 11 0 1 \"near\"\npush "
            "3\nassign.global\nend");
  EXPECT_EQ(Global(2), 1);
  EXPECT_EQ(Global(3), 0);
  // A definition run by code that is no plug-in is refused (its entry would
  // outlive the script), and its body is still skipped.
  RunSource("start",
            "function \"x\" 0 0 1\n  push 4\n  push 4\n  assign.global\nend function\nend");
  EXPECT_EQ(Global(4), 0);
  EXPECT_FALSE(vm.IsPluginRegistered(CStringUTF8("x.lib")));
  ASSERT_EQ(host.messages.size(), 1u);
}

// fx.anime: 1 (begin) and 2 (step) store their two arguments in globals 0, 1
// and count their runs in local 0, copied to global 2.
constexpr const char* kFx = R"(
.locals 1
    function "fx.anime" 1 2 0
        push 0
        push 0
        read.frame
        push 0
        assign.global
        push 0
        push 1
        read.frame
        push 1
        assign.global
        return
    end function
    function "fx.anime" 2 2 0
        push 0
        push 0
        read.script
        push 1
        add
        push 0
        assign.script
        push 0
        push 0
        read.script
        push 2
        assign.global
        return
    end function
    end
)";

TEST_F(PluginTest, UserAnimationStagesScaleByTheSpeedModeAndResetTheLocals) {
  Plugin("fx.anime", kFx, script::kScriptUserAnime);
  RunSource("start", "call 13 3 \"fx\"\nend");
  ASSERT_EQ(stack().size(), 1u);
  ASSERT_NE(stack().back().GetUserAnime(), nullptr);
  // An animation step takes its own share.
  std::shared_ptr<CScriptUserAnime> anime = stack().back().GetUserAnime()->shared_from_this();
  EXPECT_EQ(stack().back().GetTypeDeref(), CScriptValue::kTypeUserAnime);
  // The document's share goes at its next reset; the step's keeps it alive,
  // and once both are gone the value answers as no user animation.
  host.DropObjectShares();
  EXPECT_EQ(anime.use_count(), 1);
  EXPECT_EQ(stack().back().GetUserAnime(), anime.get());

  const AnimeStepTimes step{1000, 1600};
  const struct {
    int32_t mode;
    int32_t since_start;
    int32_t duration;
  } cases[] = {
      {kSpeedModeNormal, 250, 600}, {kSpeedModeHalf, 750, 300}, {kSpeedModeInstant, 1250, 0}};
  for (const auto& c : cases) {
    CSystemInfo::Instance().SetSpeedMode(c.mode);
    anime->AnimeBegin(step, 1250);
    EXPECT_EQ(Global(0), c.since_start) << "mode " << c.mode;
    EXPECT_EQ(Global(1), c.duration) << "mode " << c.mode;
  }
  CSystemInfo::Instance().SetSpeedMode(kSpeedModeNormal);

  anime->AnimeStep(step, 1300);
  anime->AnimeStep(step, 1400);
  EXPECT_EQ(Global(2), 2);
  // No prepare or end function: nothing runs and no table is pushed, but the
  // end still gives the next animation fresh locals.
  anime->AnimePrepare(step);
  anime->AnimeEnd(step, 600);
  EXPECT_TRUE(host.frame_values.empty());
  anime->AnimeStep(step, 1300);
  EXPECT_EQ(Global(2), 1);

  CScriptValue value = stack().back();
  stack().clear();
  std::weak_ptr<CScriptUserAnime> watch = anime;
  anime.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(value.GetUserAnime(), nullptr);
  EXPECT_EQ(value.GetTypeDeref(), CScriptValue::kTypeInt);
}

TEST_F(PluginTest, TheEndStageGetsTheTimeSinceTheStepsStartAsItIs) {
  Plugin("end.anime", R"(
    function "end.anime" 3 2 1
        push 0
        push 0
        read.frame
        push 3
        assign.global
        return
    end function
    end
  )",
         script::kScriptUserAnime);
  RunSource("start", "call 13 3 \"end\"\nend");
  ASSERT_NE(stack().back().GetUserAnime(), nullptr);
  stack().back().GetUserAnime()->AnimeEnd(AnimeStepTimes{1000, 1600}, 600);
  EXPECT_EQ(Global(3), 600);
}

}  // namespace
