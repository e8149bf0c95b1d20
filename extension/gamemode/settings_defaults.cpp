/*
 * Fills a JSON settings tree with default values, driven by one table of keys. Each row names a
 * section, a key, a kind and the number of a template argument, through which WriteDefault finds
 * the context field that holds the default. BuildNewSettings makes the whole tree,
 * MergeMissingSettings adds the keys a tree lacks, and ResetSettingsPage overwrites those of one
 * page that it already has. PercentOf serves the reading side and turns a stored fraction into a
 * whole percentage.
 */
#include "extension/gamemode/settings_defaults.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <variant>

#include "core/base/profile_json_document.h"
#include "extension/gamemode/template_context.h"

namespace gamemode {
namespace {

using S = SettingKind;

// New trees get their members in this row order. The array size must follow the number of rows:
// too many rows do not compile, but too few leave blank rows at the end that would be written as
// settings with empty names.
constexpr std::array<SettingKey, 41> kKeys = {{
    {"Config", "Page", S::kInt, 0},
    {"System", "Effect", S::kBool, 49},
    {"System", "FullScreen", S::kBool, 50},
    {"System", "Dialog", S::kBool, 51},
    {"System", "MouseHide", S::kBool, 52},
    {"System", "AutoSave", S::kBool, 53},
    {"System", "MouseMove", S::kBool, 54},
    {"System", "AutoSkipIcon", S::kBool, 55},
    {"System", "Shooting", S::kBool, 56},
    {"System", "Continue", S::kBool, 57},
    {"Text", "WndAlpha", S::kPercent, 58},
    {"Text", "TextSpeed", S::kPercent, 59},
    {"Text", "AutoSpeed", S::kPercent, 60},
    {"Text", "TextColor", S::kBool, 61},
    {"Text", "TextAllSkip", S::kBool, 62},
    {"Text", "TextSkip", S::kBool, 63},
    {"Text", "SkipContinue", S::kBool, 64},
    {"Text", "AutoCancel", S::kBool, 65},
    {"Sound", "MasterVolume", S::kPercent, 66},
    {"Sound", "MasterMute", S::kBool, 67},
    {"Sound", "VoiceVolume", S::kPercent, 68},
    {"Sound", "VoiceMute", S::kBool, 69},
    {"Sound", "BGVoiceVolume", S::kPercent, 70},
    {"Sound", "BGVoiceMute", S::kBool, 71},
    {"Sound", "MusicVolume", S::kPercent, 72},
    {"Sound", "MusicMute", S::kBool, 73},
    {"Sound", "VoiceMusicVolume", S::kPercent, 74},
    {"Sound", "MovieVolume", S::kPercent, 75},
    {"Sound", "MovieMute", S::kBool, 76},
    {"Sound", "EffectVolume", S::kPercent, 77},
    {"Sound", "EffectMute", S::kBool, 78},
    {"Sound", "BGEffectVolume", S::kPercent, 79},
    {"Sound", "BGEffectMute", S::kBool, 80},
    {"Sound", "SystemVolume", S::kPercent, 81},
    {"Sound", "SystemMute", S::kBool, 82},
    {"Sound", "VoiceCancel", S::kBool, 83},
    {"Sound", "VoiceMusic", S::kBool, 84},
    {"Sound", "AutoVoice", S::kBool, 85},
    // A number that holds a switch: written through the boolean setter.
    {"Comic", "PageAnime", S::kPercent, 86},
    {"Game", "Auto", S::kBool, 0},
    {"Game", "Save", S::kBool, 0},
}};

constexpr size_t kKeyCount = kKeys.size();

struct PageKey {
  std::string_view section;
  std::string_view key;
};

// The keys that page 3 resets, picked from several sections. Each pair must match a row of kKeys
// exactly, because WriteIfPresent silently passes over a pair that FindKey does not know.
constexpr PageKey kComicPage[] = {
    {"Comic", "PageAnime"},     {"System", "FullScreen"}, {"System", "Continue"},
    {"System", "Effect"},       {"System", "Dialog"},     {"System", "AutoSkipIcon"},
    {"System", "MouseHide"},    {"Text", "AutoSpeed"},    {"Text", "WndAlpha"},
    {"Text", "TextAllSkip"},    {"Sound", "MasterVolume"}, {"Sound", "MasterMute"},
    {"Sound", "VoiceVolume"},   {"Sound", "VoiceMute"},   {"Sound", "MusicVolume"},
    {"Sound", "MusicMute"},     {"Sound", "EffectVolume"}, {"Sound", "EffectMute"},
    {"Sound", "VoiceCancel"},
};

const SettingKey* FindKey(std::string_view section, std::string_view key) {
  for (size_t i = 0; i < kKeyCount; ++i) {
    if (kKeys[i].section == section && kKeys[i].key == key) return &kKeys[i];
  }
  return nullptr;
}

// The default of a key from the configuration; writes it into `node`.
void WriteDefault(const TemplateContext& context, const SettingKey& key, IProfileJson& node) {
  const TemplateArgument* argument = FindTemplateArgument(key.argument);
  if (argument == nullptr) {  // "Config" "Page" and the "Game" switches
    if (key.kind == S::kInt) {
      node.SetInt(0);
    } else {
      node.SetBool(false);
    }
    return;
  }
  // The argument's kind decides here, not the key's, because it tells which member pointer the
  // variant holds; std::get with the other type would throw std::bad_variant_access.
  if (argument->kind == TemplateArgKind::kPercent) {
    node.SetFloat(context.*std::get<float TemplateContext::*>(argument->field));
  } else {
    node.SetBool(context.*std::get<bool TemplateContext::*>(argument->field));
  }
}

JsonNodeKind NodeKindOf(const SettingKey& key) {
  switch (key.kind) {
    case S::kInt:
      return kJsonInt;
    case S::kBool:
      return kJsonBool;
    case S::kPercent:
      // Percent settings are stored as fractions, so 0.5 stands for 50 percent; PercentOf
      // multiplies by 100 again.
      return kJsonFloat;
  }
  return kJsonBool;
}

// Creates nothing: when the section or the key is absent, or the section is no object, the tree
// stays as it is. Adding is left to MergeMissingSettings.
void WriteIfPresent(const TemplateContext& context, IProfileJsonObject& root,
                    std::string_view section, std::string_view key) {
  const SettingKey* row = FindKey(section, key);
  if (row == nullptr) return;
  IProfileJson* object = root.GetMember(CStringUTF8(std::string(section)));
  if (object == nullptr || (object->GetKind() & kJsonObject) == 0) return;
  IProfileJson* node = object->GetMember(CStringUTF8(std::string(key)));
  if (node != nullptr) WriteDefault(context, *row, *node);
}

}  // namespace

std::span<const SettingKey> SettingKeys() { return std::span<const SettingKey>(kKeys.data(), kKeyCount); }

// Pages 0 to 2 reset a whole section each, page 3 the mixed list, and other numbers do nothing.
// The pages overlap, so "MasterVolume" is reset by page 2 and by page 3. No page touches "Config"
// or "Game".
void ResetSettingsPage(const TemplateContext& context, IProfileJsonObject& root, int32_t page) {
  static constexpr std::string_view kPageSections[] = {"System", "Text", "Sound"};
  if (page >= 0 && page <= 2) {
    for (const SettingKey& key : SettingKeys()) {
      if (key.section == kPageSections[page]) WriteIfPresent(context, root, key.section, key.key);
    }
    return;
  }
  if (page == 3) {
    for (const PageKey& key : kComicPage) WriteIfPresent(context, root, key.section, key.key);
  }
}

void BuildNewSettings(const TemplateContext& context, CProfileJsonDocument& document) {
  // The document takes ownership of the new root and drops its former content, so the root is
  // fetched back from it for filling.
  document.SetRoot(std::make_unique<IProfileJsonObject>());
  IProfileJsonObject& root = *document.GetRoot();
  for (const SettingKey& key : SettingKeys()) {
    // The first key of a section creates it and later keys find it again, so the 41 rows end up in
    // six sections.
    IProfileJson* section = root.GetOrAddMember(CStringUTF8(std::string(key.section)), kJsonObject);
    IProfileJson* node = section->AddValue(CStringUTF8(std::string(key.key)), NodeKindOf(key));
    if (node != nullptr) WriteDefault(context, key, *node);
  }
}

int32_t MergeMissingSettings(const TemplateContext& context, IProfileJsonObject& root) {
  int32_t added = 0;
  for (const SettingKey& key : SettingKeys()) {
    const CStringUTF8 section_name(std::string(key.section));
    IProfileJson* section = root.GetMember(section_name);
    if (section == nullptr) section = root.AddObject(section_name);
    // A section that is not an object is the file's own business.
    if (section == nullptr || (section->GetKind() & kJsonObject) == 0) continue;
    const CStringUTF8 key_name(std::string(key.key));
    // Presence alone counts: an existing value is kept even when its kind differs from the
    // table's.
    if (section->HasMember(key_name)) continue;
    IProfileJson* node = section->AddValue(key_name, NodeKindOf(key));
    if (node == nullptr) continue;
    WriteDefault(context, key, *node);
    // Counts keys, not sections: a tree that lacks just the "Game" section gets the section and
    // its two switches, and the result is 2.
    ++added;
  }
  return added;
}

// A node that is neither double nor float, such as an integer or a switch, gives 0.
int32_t PercentOf(const IProfileJson& node) {
  const JsonNodeKind kind = node.GetKind();
  double value = 0.0;
  if (kind & kJsonDouble) {
    value = node.GetDouble() * 100.0;
  } else if (kind & kJsonFloat) {
    value = static_cast<double>(node.GetFloat()) * 100.0;
  }
  // Infinity becomes 100, negative infinity and NaN become 0. This must precede the next line,
  // since NaN passes through std::clamp and std::lround has no defined result for it.
  if (!std::isfinite(value)) return value > 0 ? 100 : 0;
  // Rounding matters because a float 0.29 is slightly below its decimal value: times 100 it is
  // about 28.999999, which truncation would turn into 28. A stored 1.5 is clamped to 100.
  return static_cast<int32_t>(std::lround(std::clamp(value, 0.0, 100.0)));
}

}  // namespace gamemode
