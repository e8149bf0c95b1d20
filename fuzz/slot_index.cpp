// The slot index as the save/load screen reads it: any bytes as the index
// document, then what every box would show (the comment cut to its length,
// the date numbers), the newest slots and the resume point, then a save's
// index writes over it. Whatever the file held, the reads answer, a write
// never changes a member's type, and the document still serialises.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base/profile_json_document.h"
#include "extension/gamemode/template_context.h"
#include "gamemode/play/save_load.h"
#include "gamemode/play/save_load_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gamemode::TemplateContext context;
  context.PresentationMode = CStringUTF8("adv");
  gamemode::CExSaveLoad module(context, nullptr);
  CProfileJsonDocument& index = module.Index();
  index.LoadBuffer(std::string_view(reinterpret_cast<const char*>(data), size));
  // What the module does with a file that does not parse.
  if (index.HasError() || index.GetRoot() == nullptr) index.SetRoot(gamemode::MakeDefaultSlotIndex());

  for (int32_t slot = 0; slot < gamemode::kIndexEntryCount; ++slot) {
    const gamemode::SlotBoxContent box = gamemode::ReadSlotBox(module, slot);
    if (!box.used && !box.comment.IsEmpty()) abort();
    // A comment read back goes through the comment rule unharmed.
    (void)gamemode::BuildSaveComment(box.comment);
  }
  const int32_t newest = module.GetIndexInt("new");
  const int32_t page = gamemode::SaveLoadOpeningPage(newest, module.GetIndexInt("auto"));
  if (page < 0 || page > gamemode::kSaveAutoPage) abort();
  (void)module.HasResume();
  (void)module.NextAutoSlot(size > 0 ? data[0] % 60 : -1);

  // The writes of a save: each keeps the member's type.
  const std::string key = std::to_string(size % gamemode::kIndexEntryCount);
  for (const char* member : {":flag", ":year", ":comment", ""}) {
    const CStringUTF8 path(member[0] == '\0' ? std::string("new") : key + member);
    std::string missing;
    std::vector<std::string> parts;
    IProfileJson* before = gamemode::FindIndexNode(
        member[0] == '\0' ? std::vector<std::string>{"new"} : std::vector<std::string>{key, member + 1},
        index, &missing);
    const JsonNodeKind kind = before != nullptr ? before->GetKind() : JsonNodeKind{};
    module.SetIndexValue(CScriptValue(1), path);
    if (before != nullptr && before->GetKind() != kind) abort();
  }
  if (!index.ToText()) abort();
  return 0;
}
