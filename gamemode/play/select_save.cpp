// The choice's automatic save, apart from the screen: the save/load module's
// header and the system menu's cannot share one file.
#include "gamemode/play/save_load.h"
#include "gamemode/play/select.h"

namespace gamemode {

void SelectAutoSave(CScriptVM& vm, CExTempManager& manager) {
  manager.EnsureCapture();
  if (CExSaveLoad* saves = manager.GetSaveLoad()) saves->AutoSave(vm, manager.GetCaptureRecord());
}

}  // namespace gamemode
