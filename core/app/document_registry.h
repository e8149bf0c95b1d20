#pragma once
// The document's registries: the objects that scripts name by number (sprites,
// containers, speech balloons) or by name (packs, style packages, image sets,
// change animations, JSON documents, CSV tables, area maps). The document owns
// every registered object and deletes it with itself or when it is removed.
//
// The registries are plain maps here; the presentation and data modules fill
// them with their own types, all derived from CDocumentObject. Main thread only.
#include <cstdint>
#include <map>
#include <memory>

#include "core/base/string_utf8.h"

class CDocumentObject {
 public:
  virtual ~CDocumentObject() = default;
  // The pixel-layer kind of a sprite-like object. Objects of kind 5 or above 6
  // belong to another owner, so removing their number does not delete them.
  virtual int32_t GetLayerKind() const { return 0; }
};

// A registry by number, with the three shared operations.
class IdObjectMap {
 public:
  enum Operation : int32_t { kRemove = 0, kAdd = 1, kContains = 2 };

  // Operation 0 removes `id` (deleting its object unless another owner keeps
  // it); 1 adds `object` under `id` (IdObjectMapFindOrInsert); 2 answers
  // whether `id` is registered. Other operations do nothing and answer true.
  bool IdObjectMapCommand(int32_t operation, int32_t id,
                          std::unique_ptr<CDocumentObject>* object = nullptr);
  bool IdObjectMapContains(int32_t id) const { return m_objects.count(id) != 0; }
  // Files `object` under `id` unless the id is registered. A taken id keeps its
  // object and answers false, leaving `object` with the caller: nothing is
  // dropped on the floor unowned.
  bool IdObjectMapFindOrInsert(int32_t id, std::unique_ptr<CDocumentObject>& object);
  CDocumentObject* Find(int32_t id) const;
  size_t size() const { return m_objects.size(); }
  void clear();

 private:
  std::map<int32_t, std::unique_ptr<CDocumentObject>> m_objects;
};

// A registry by name (byte-wise, case-sensitive order).
template <class T>
using NamedObjectMap = std::map<CStringUTF8, std::unique_ptr<T>>;

// A registry by name whose objects other owners may share: removing a name
// drops the registry's share only, so an object still in use elsewhere (an
// image set a style package draws from) lives until its last owner lets go.
template <class T>
using SharedNamedObjectMap = std::map<CStringUTF8, std::shared_ptr<T>>;
