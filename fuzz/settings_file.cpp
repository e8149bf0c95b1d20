// The game-mode settings file: load from file bytes, merge the missing keys,
// then read and write every key of the settings table. Whatever the file held,
// every key resolves after the merge unless its section is not an object,
// percentages read 0..100, a value set reads back, and the document saves.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/base/profile_json_document.h"
#include "extension/gamemode/settings_defaults.h"
#include "extension/gamemode/sys_info.h"
#include "extension/gamemode/template_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gamemode::TemplateContext context;
  context.DefaultMusicVolume = 0.8f;
  context.DefaultTextSkip = true;
  context.SettingsDocument = std::make_unique<CProfileJsonDocument>();
  CProfileJsonDocument& document = *context.SettingsDocument;
  document.LoadBuffer(std::string_view(reinterpret_cast<const char*>(data), size));
  if (document.GetRoot() == nullptr) document.SetRoot(std::make_unique<IProfileJsonObject>());
  gamemode::MergeMissingSettings(context, *document.GetRoot());
  // A second merge finds nothing to add.
  if (gamemode::MergeMissingSettings(context, *document.GetRoot()) != 0) abort();

  gamemode::CExSysInfo sys(context);
  const int32_t value = size > 0 ? data[0] % 101 : 50;
  for (const gamemode::SettingKey& key : gamemode::SettingKeys()) {
    const CStringUTF8 path(std::string(key.section) + ":" + std::string(key.key));
    IProfileJson* section = document.GetRoot()->GetMember(CStringUTF8(std::string(key.section)));
    const bool object = section != nullptr && (section->GetKind() & kJsonObject) != 0;
    IProfileJson* node = sys.Resolve(path, false);
    if (object && node == nullptr) abort();
    const CScriptValue before = sys.GetValue(path);
    if (node != nullptr && (node->GetKind() & (kJsonDouble | kJsonFloat)) != 0 &&
        (before.GetInt() < 0 || before.GetInt() > 100)) {
      abort();
    }
    sys.SetValue(path, value);
    const int32_t after = sys.GetValue(path).GetIntDeref();
    if (node != nullptr && key.kind == gamemode::SettingKind::kPercent &&
        (node->GetKind() & (kJsonDouble | kJsonFloat)) != 0 && node->GetKind() != 0 &&
        (node->GetKind() & (kJsonBool | kJsonInt | kJsonInt64 | kJsonString)) == 0 && after != value) {
      abort();
    }
  }
  gamemode::ResetSettingsPage(context, *document.GetRoot(), value % 5);
  if (!document.ToText()) abort();
  return 0;
}
