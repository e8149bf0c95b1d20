#pragma once
// The settings document's table: every section and key of a new document, in
// document order, with its kind and the start argument that gives its
// default, and the keys each configuration page's reset writes.
//
// Main thread only; no state.
#include <cstdint>
#include <span>
#include <string_view>

#include "core/base/profile_json.h"

class CProfileJsonDocument;
class IProfileJsonObject;

namespace gamemode {

struct TemplateContext;

enum class SettingKind { kInt, kBool, kPercent };

struct SettingKey {
  std::string_view section;
  std::string_view key;
  SettingKind kind;
  // The start argument of the default (0: "Config" "Page" 0, "Game" false).
  int32_t argument;
};

// Every key of a new document, sections in the order "Config", "System",
// "Text", "Sound", "Comic", "Game".
std::span<const SettingKey> SettingKeys();

// Writes the defaults of a page (0 system, 1 text, 2 sound, 3 comic) into
// the keys the document has; another page writes nothing.
void ResetSettingsPage(const TemplateContext& context, IProfileJsonObject& root, int32_t page);

// Gives `document` a new root filled with every key and its default (floats
// for the numbers, "Page" an integer).
void BuildNewSettings(const TemplateContext& context, CProfileJsonDocument& document);

// Adds each key of the table that the root lacks, with its default, at the
// end of its section (a missing section at the end of the root). Keys the
// table does not know stay. Answers how many keys were added.
int32_t MergeMissingSettings(const TemplateContext& context, IProfileJsonObject& root);

// Reads a number node as a percentage: round(v x 100), held to 0..100.
int32_t PercentOf(const IProfileJson& node);

}  // namespace gamemode
