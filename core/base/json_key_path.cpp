#include "core/base/json_key_path.h"

std::vector<CStringUTF8> JsonSplitKeyPath(const CStringUTF8& path) {
  return path.Split(CStringUTF8(":"));
}

IProfileJson* JsonFindPath(const std::vector<CStringUTF8>& keys, CProfileJsonDocument* document) {
  if (document == nullptr) return nullptr;
  if (keys.empty()) return document->GetRoot();
  if (!JsonHasMember(document, keys.front())) return nullptr;
  IProfileJson* node = document->GetMember(keys.front());
  for (size_t i = 1; i < keys.size() && node != nullptr; ++i) {
    // HasMember is false for arrays and values, so the walk never asks an array
    // for an element (which could throw for an index past its end).
    if (!node->HasMember(keys[i])) return nullptr;
    node = node->GetMember(keys[i]);
  }
  return node;
}

bool JsonHasMember(CProfileJsonDocument* document, CStringUTF8 name) {
  if (document == nullptr || document->GetRoot() == nullptr) return false;
  return document->GetRoot()->HasMember(std::move(name));
}

std::vector<IProfileJson*> JsonGetChildren(const IProfileJson* node) {
  if (node == nullptr) return {};
  return node->GetChildren();
}

void JsonRemoveMember(IProfileJson* object, CStringUTF8 name) {
  auto* target = dynamic_cast<IProfileJsonObject*>(object);
  if (target == nullptr) return;
  // RemoveMember takes the first member of the name; a later one of the same
  // name then answers lookups, so repeating removes them all.
  while (target->RemoveMember(name)) {
  }
}
