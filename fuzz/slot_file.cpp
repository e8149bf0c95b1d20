// The slot-file load of the flag module over a headless engine: the input is
// written as slot 1 and loaded. A slot that is refused must leave every table
// as it was; a slot that is taken must resume (its message stack was checked).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/app/frame_services.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "platform/headless/manual_clock.h"
#include "platform/headless/scripted_message_box.h"
#include "script/func.h"
#include "script/modules/func_flag.h"
#include "script/modules/register_modules.h"
#include "tools/scdb-asm/assembler.h"

namespace {

// One headless engine over its own temporary game folder. The clock, message box and audio device
// are declared before `app`, which is handed pointers to them, so they are destroyed after it.
struct Engine {
  platform::headless::ManualClock clock{0};
  platform::headless::ScriptedMessageBox box;
  SilentAudioDevice audio;
  std::unique_ptr<CVUMAWinApp> app;
  std::filesystem::path dir;
  std::filesystem::path slot;

  Engine() {
    // mkdtemp overwrites the X's in place, so the template has to be a writable array.
    char name[] = "/tmp/vuma-fuzz-slot-XXXXXX";
    dir = ::mkdtemp(name);
    const std::vector<uint8_t> script =
        scdb_asm::assemble_or_throw(".labels a b\na:\npush 1\ndrop\nb:\nend\n");
    std::ofstream(dir / "start.scd", std::ios::binary)
        .write(reinterpret_cast<const char*>(script.data()),
               static_cast<std::streamsize>(script.size()));
    // The slot name pattern is formatted with the slot number: slot 1 gives "flag01.dat" in the
    // save folder, the same path `slot` is set to below.
    std::ofstream(dir / "SystemInfo.json")
        << "{\"System\": {\"Flag\": {\"Local\": 2, \"Global\": 2, \"SystemNo\": 0, \"Name\": "
           "\"%SAVE%flag%02d.dat\"}, \"GameTitle\": \"Fuzz\", \"UniqueGameID\": \"fuzz-slot\"},\n"
           "\"Screen\": {\"Size\": {\"width\": 64, \"height\": 64}},\n"
           "\"GameFile\": {\"script\": {\"Archive\": \"script.arc\", \"Encode\": false, "
           "\"Enable\": "
           "false, \"StartUp\": \"start.scd\"}, \"data\": {\"Archive\": \"data.arc\", \"Encode\": "
           "false, \"Enable\": false}}}\n";
    AppEnvironment env;
    env.clock = &clock;
    env.message_box = &box;
    env.executable_folder = dir.string();
    env.audio = &audio;
    env.save_folder_override = (dir / "save").string();
    env.random_seed = 1;
    env.instance_lock_folder = dir.string();
    script::RegisterScriptModules();
    app = std::make_unique<CVUMAWinApp>(env);
    if (!app->StartUp() || !app->InitInstance()) std::abort();
    // An ofstream creates no folders, so the save folder must exist before the first input is
    // written.
    std::filesystem::create_directories(dir / "save");
    slot = dir / "save" / "flag01.dat";
    CScriptVM& vm = *app->GetDocument()->GetVM();
    vm.PushInt(0);
    script::RunModule<CFuncFlag>(vm, *app->GetDocument()->GetScriptStack().back());
  }
  ~Engine() {
    // The application goes before its folder, so nothing is removed from under it while it shuts
    // down.
    app->ExitInstance();
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// Joins the serialized variable table and snapshot flag table, so one vector compare covers both.
std::vector<uint8_t> State(CVUMAWinDoc& doc) {
  std::vector<uint8_t> bytes = doc.GetVariableTable()->Serialize();
  const std::vector<uint8_t> flags = doc.GetSnapshotFlagTable().Serialize();
  bytes.insert(bytes.end(), flags.begin(), flags.end());
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and shared by the later ones. Tables changed by a taken slot carry
  // over, which is why `before` is read afresh for each input.
  static Engine engine;
  CVUMAWinDoc& doc = *engine.app->GetDocument();
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the load opens it. Truncating drops the tail of a longer earlier input.
  std::ofstream(engine.slot, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const std::vector<uint8_t> before = State(doc);
  CScriptVM& vm = *doc.GetVM();
  // Clears values an earlier run may have left. The slot number goes in first and the sub-function
  // number last, on top, where the module pops it first.
  vm.ResetValueStack();
  vm.PushInt(1);
  vm.PushInt(2);
  try {
    script::RunModule<CFuncFlag>(vm, *doc.GetScriptStack().back());
  } catch (script::ExceptionEvent) {
    engine.app->PopToDocument();
    doc.ResetForControlEvent();
    doc.ResumeFromSnapshot();  // a checked slot resumes; anything thrown here is a fault
    return 0;
  }
  // Reached only when no control event was thrown, which means the slot was refused.
  if (State(doc) != before) std::abort();
  return 0;
}
