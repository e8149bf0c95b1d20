// The choice's links to the screens around it: the message window, the seek
// bar, the backlog, the configuration and save/load, each looked up through
// the template manager at each use. Apart from the screen itself: the
// save/load module's header and the system menu's cannot share one file.
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/play/backlog.h"
#include "gamemode/play/mes_wnd.h"
#include "gamemode/play/save_load.h"
#include "gamemode/play/seek_bar.h"
#include "gamemode/play/select.h"
#include "script/script.h"
#include "script/script_vm.h"

namespace gamemode {

namespace {

// Runs a screen module's screen and waits for it: the shared entry of a
// screen module, or the module's entry with 0 on the value stack. Nothing
// when the module is not built or pushed nothing.
void RunScreenOf(ExModule* module) {
  CVUMAWinApp* app = GetApp();
  if (module == nullptr || app == nullptr) return;
  const size_t before = app->GetRunObjectCount();
  if (auto* screen = dynamic_cast<CExScreenModule*>(module)) {
    screen->Run();
  } else {
    CVUMAWinDoc* document = GetDocument();
    CScriptVM* vm = document != nullptr ? document->GetVM() : nullptr;
    if (vm == nullptr) return;
    vm->PushInt(0);
    CScript none(0);
    module->Execute(*vm, none);
  }
  if (app->GetRunObjectCount() > before) app->RunModal();
}

CExMesWndObject* Window() {
  CExTempManager* manager = CurrentTempManager();
  CExMesWnd* module = manager != nullptr ? manager->GetMesWnd() : nullptr;
  return module != nullptr ? module->GetWindow() : nullptr;
}

CExSeekFunc* SeekBar() {
  CExTempManager* manager = CurrentTempManager();
  return manager != nullptr ? manager->GetSeekFunc() : nullptr;
}

}  // namespace

void SelectAutoSave(CScriptVM& vm, CExTempManager& manager) {
  manager.EnsureCapture();
  if (CExSaveLoad* saves = manager.GetSaveLoad()) saves->AutoSave(vm, manager.GetCaptureRecord());
}

SelectLinks DefaultSelectLinks() {
  SelectLinks links;
  links.show_window = [](modules::CSpriteAnimeSync& sync) {
    CExMesWndObject* window = Window();
    if (window != nullptr) window->ShowWindow(&sync, true);
    return window != nullptr;
  };
  links.hide_window = [](modules::CSpriteAnimeSync& sync) {
    CExMesWndObject* window = Window();
    if (window != nullptr) window->HideWindow(&sync);
    return window != nullptr;
  };
  links.run_seek_bar = []() -> int32_t {
    CExSeekFunc* bar = SeekBar();
    if (bar == nullptr) return -1;
    RunScreenOf(bar);
    return bar->GetSeekTarget();
  };
  links.seek_last_index = []() -> int32_t {
    CExSeekFunc* bar = SeekBar();
    return bar != nullptr ? bar->Data().LastIndex : -1;
  };
  links.set_seek_target = [](int32_t target) {
    if (CExSeekFunc* bar = SeekBar()) bar->SetSeekTarget(target);
  };
  links.seek_target_point = []() -> int32_t {
    CExSeekFunc* bar = SeekBar();
    return bar != nullptr ? bar->GetSeekTarget() : -1;
  };
  links.open_backlog = [] {
    CExTempManager* manager = CurrentTempManager();
    RunScreenOf(manager != nullptr ? manager->GetBackLog() : nullptr);
  };
  links.open_config = [] {
    CExTempManager* manager = CurrentTempManager();
    RunScreenOf(manager != nullptr ? manager->GetCell(GameModeCell::kConfig) : nullptr);
  };
  links.open_saveload = [](const CaptureRecord& record) {
    CExTempManager* manager = CurrentTempManager();
    if (CExSaveLoad* saves = manager != nullptr ? manager->GetSaveLoad() : nullptr) saves->RunScreen(&record);
  };
  return links;
}

}  // namespace gamemode
