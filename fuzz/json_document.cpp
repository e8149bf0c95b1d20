// The JSON document load from file bytes (byte-order mark, zero byte, strict
// parse, nesting limit, tree building), then the save text: whatever loads
// without an error must save to a text that loads again and saves the same,
// and every member found by walking answers its getters without a fault.
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base/profile_json.h"
#include "core/base/profile_json_document.h"

namespace {

void walk(IProfileJson* node) {
  (void)node->GetInt();
  (void)node->GetUInt();
  (void)node->GetDouble();
  (void)node->GetBool();
  int32_t index = 0;
  for (IProfileJson* child : node->GetChildren()) {
    IProfileJson* found = node->GetMember((node->GetKind() & kJsonArray)
                                              ? CStringUTF8(std::to_string(index))
                                              : child->GetName());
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
  const std::string text = doc.ToText().value();
  CProfileJsonDocument again{CStringUTF8(text)};
  if (again.HasError()) abort();
  const std::string second = again.ToText().value();
  CProfileJsonDocument third{CStringUTF8(second)};
  if (third.ToText().value() != second) abort();
  return 0;
}
