/*
 * Reads and writes settings two levels deep, section then key, in the document the view supplies
 * at each call. Readers fall back to false or 0 when any level is missing, while the writer
 * creates a missing section or key but does nothing without a document.
 */
#include "extension/gamemode/gamemode_view.h"

#include <cmath>

namespace gamemode {

IProfileJson* FindSetting(GameModeView& view, const char* section, const char* key) {
  CProfileJsonDocument* settings = view.GetSettings();
  IProfileJson* node = settings ? settings->GetMember(section) : nullptr;
  return node ? node->GetMember(key) : nullptr;
}

bool ReadSettingBool(GameModeView& view, const char* section, const char* key) {
  const IProfileJson* node = FindSetting(view, section, key);
  return node != nullptr && node->GetBool();
}

float ReadSettingVolume(GameModeView& view, const char* section, const char* key) {
  const IProfileJson* node = FindSetting(view, section, key);
  const float value = node ? node->GetFloat() : 0.0f;
  // The negated test catches NaN because every ordered comparison with it is false; `value <=
  // 0.0f` would let it through.
  if (!(value > 0.0f)) return 0.0f;  // also NaN
  return value > 1.0f ? 1.0f : value;
}

void WriteSettingBool(GameModeView& view, const char* section, const char* key, bool value) {
  CProfileJsonDocument* settings = view.GetSettings();
  if (settings == nullptr) return;
  IProfileJson* node = settings->GetOrAddMember(section, kJsonObject);
  IProfileJson* item = node ? node->GetOrAddMember(key, kJsonBool) : nullptr;
  if (item) item->SetBool(value);
}

}  // namespace gamemode
