#pragma once
// A headless rig for the presentation modules: a display device on the
// headless render device, a fake document with its own sprite registries, and
// a VM with the script modules and the presentation modules registered.
// Scripts come from scdb-asm source; Call() writes one module call whose
// arguments may be sprite values.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modules/module_args.h"
#include "modules/register_modules.h"
#include "modules/sprite_registry.h"
#include "platform/headless/headless_render_device.h"
#include "render/display_device.h"
#include "script/modules/register_modules.h"
#include "tests/script/fake_script_host.h"
#include "tools/scdb-asm/assembler.h"

namespace modules::testing {

struct Host : script::testing::FakeScriptHost, SpriteRegistries {};

// One argument of a call, in script order:
//   "12", "-1", "0x80FF0000"  an integer
//   "\"name\""               a text
//   "S3"                      the sprite value of sprite 3 (module 32, function 2)
//   "C3"                      the sprite value of container 3 (module 33, function 1)
//   "L5"                      a copy of script local 5 (a value kept earlier)
//   "R5"                      a reference to script local 5
inline std::string PushArgument(const std::string& arg) {
  if (arg.size() > 1 && arg[0] == 'S') return "call 32 2 " + arg.substr(1) + "\n";
  if (arg.size() > 1 && arg[0] == 'C') return "call 33 1 " + arg.substr(1) + "\n";
  if (arg.size() > 1 && arg[0] == 'L') return "push 0\npush " + arg.substr(1) + "\nread.script\n";
  if (arg.size() > 1 && arg[0] == 'R') return "call 17 0 2 " + arg.substr(1) + " 1\n";
  if (!arg.empty() && arg[0] == '"') return "pushs " + arg + "\n";
  return "push " + arg + "\n";
}

// The source of `call module function args...` with any kind of argument.
inline std::string Call(int module, int function, const std::vector<std::string>& args) {
  std::string out;
  for (auto it = args.rbegin(); it != args.rend(); ++it) out += PushArgument(*it);
  out += "push " + std::to_string(function) + "\npush " + std::to_string(module) + "\ncallm\n";
  return out;
}

// Keeps the value on top of the stack in script local `index`.
inline std::string Keep(int index) { return "push " + std::to_string(index) + "\nassign.script\n"; }

class Rig {
 public:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

  Rig() : vm(host, table) {
    display.Create(
        {{kWidth, kHeight}, {kWidth, kHeight}, 0},
        std::make_unique<platform::headless::HeadlessRenderDevice>(16384, kWidth, kHeight));
    host.SetVM(&vm);
    script::RegisterScriptModules(table);
    RegisterPresentationModules(table);
  }
  ~Rig() {
    // The sprites leave the draw list before the display goes.
    host.sprites.clear();
    host.containers.clear();
  }

  // Runs `source` (16 script locals) to its end; a thrown error passes through.
  void Run(const std::string& source) {
    script = std::make_unique<CScript>(script::kScriptPlain);
    script->LoadFromMemory(CStringUTF8("rig.sc"),
                           scdb_asm::assemble_or_throw(".locals 16\n" + source + "\nend\n"));
    host.RunToEnd(*script);
  }
  // The text of the error `source` throws, or "" when it throws none.
  std::string RunThrowing(const std::string& source) {
    try {
      Run(source);
    } catch (const CExecException& e) {
      return e.str();
    }
    return {};
  }

  std::vector<CScriptValue>& stack() { return vm.GetValueStack(); }
  render::ISpriteLayer* Sprite(int32_t number) { return FindRegistered(host.sprites, number); }
  render::CContainerSprite* Container(int32_t number) {
    return dynamic_cast<render::CContainerSprite*>(FindRegistered(host.containers, number));
  }
  // The first line of every message shown so far.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const std::string& m : host.messages) out.push_back(m.substr(0, m.find('\n')));
    return out;
  }

  render::CDisplayDevice display;
  Host host;
  script::ModuleTable table;
  CScriptVM vm;
  std::unique_ptr<CScript> script;
};

}  // namespace modules::testing
