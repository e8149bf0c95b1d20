// The JSON document load from file bytes (byte-order mark, zero byte, strict
// parse, nesting limit, tree building), then the save text: whatever loads
// without an error must save to a text that loads again and saves the same,
// with the same tree (names, kinds and every text but those of doubles, which
// the parser's default number reading may move by a unit in the last place),
// and every member found by walking answers its getters without a fault.
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base/profile_json.h"
#include "core/base/profile_json_document.h"

namespace {

// Names, kinds and non-double texts of the tree, in order.
void shape(const IProfileJson* node, std::string& out) {
  out += node->GetName().str();
  const JsonNodeKind kind = node->GetKind();
  const bool is_double = (kind & kJsonDouble) != 0;
  // A double near the float limit may cross it when it moves.
  out += ':' + std::to_string(is_double ? kJsonDouble : kind) + ':';
  if (!is_double) out += node->GetString().str();
  out += '\n';
  for (const IProfileJson* child : node->GetChildren()) shape(child, out);
}

void walk(IProfileJson* node) {
  (void)node->GetInt();
  (void)node->GetUInt();
  (void)node->GetDouble();
  (void)node->GetBool();
  int32_t index = 0;
  for (IProfileJson* child : node->GetChildren()) {
    IProfileJson* found = node->GetMember(
        (node->GetKind() & kJsonArray) ? CStringUTF8(std::to_string(index)) : child->GetName());
    if (found == nullptr) abort();
    walk(child);
    ++index;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CProfileJsonDocument doc;
  doc.LoadBuffer(std::string_view(reinterpret_cast<const char*>(data), size));
  if (doc.HasError()) {
    if (doc.GetErrorText().IsEmpty()) abort();
    return 0;
  }
  walk(doc.GetRoot());
  CProfileJsonDocument again{CStringUTF8(doc.ToText().value())};
  if (again.HasError()) abort();
  std::string before, after;
  shape(doc.GetRoot(), before);
  shape(again.GetRoot(), after);
  if (before != after) abort();
  return 0;
}
