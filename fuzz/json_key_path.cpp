// Parses a JSON document and walks arbitrary colon key paths over it with the
// lenient walk, then removes and lists members: a miss answers null, never a
// throw or a read outside the tree.
#include "core/base/json_key_path.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input is "document\x00path\x00path...".
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  CProfileJsonDocument document;
  document.LoadBuffer(input.substr(0, split));
  if (document.GetRoot() == nullptr) return 0;
  std::string_view rest =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  for (int round = 0; round < 8 && !rest.empty(); ++round) {
    const size_t end = rest.find('\0');
    const CStringUTF8 path(std::string(rest.substr(0, end)));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::vector<CStringUTF8> keys = JsonSplitKeyPath(path);
    IProfileJson* node = JsonFindPath(keys, &document);
    if (node == nullptr) continue;
    for (IProfileJson* child : JsonGetChildren(node)) (void)child->GetName();
    if (!keys.empty()) (void)JsonHasMember(&document, keys.front());
    // Remove the last key from its parent when the parent is an object.
    if (keys.size() >= 1) {
      const std::vector<CStringUTF8> parent_keys(keys.begin(), keys.end() - 1);
      JsonRemoveMember(JsonFindPath(parent_keys, &document), keys.back());
      if (JsonFindPath(keys, &document) != nullptr) __builtin_trap();
    }
  }
  (void)document.ToText();
  return 0;
}
