/*
 * Copies the dialog's three texts out of the settings by path.
 */
#include "core/app/version_dialog.h"

#include "core/base/system_info.h"

namespace {
// Missing settings or a missing node gives an empty line, not an error.
std::string Text(CSystemInfo* settings, const char* path) {
  IProfileJson* node = settings ? settings->GetValueByPath(path) : nullptr;
  return node ? node->GetString().str() : std::string();
}
}  // namespace

void CVersion::OnInitDialog() {
  m_version = Text(m_settings, "System:Version");
  m_game_title = Text(m_settings, "System:GameTitle");
  m_maker = Text(m_settings, "System:MakerLabel");
  m_result = -1;
}
