/*
 * Files objects under unique ids and decides by layer kind whether an object dies with its entry.
 * Removal and clear each make that test, so a change to the kinds must be made in both.
 */
#include "core/app/document_registry.h"

bool IdObjectMap::IdObjectMapCommand(int32_t operation, int32_t id,
                                     std::unique_ptr<CDocumentObject>* object) {
  switch (operation) {
    case kRemove: {
      auto it = m_objects.find(id);
      // Removing an unknown id counts as success.
      if (it == m_objects.end()) return true;
      std::unique_ptr<CDocumentObject> taken = std::move(it->second);
      // The entry goes before the object is destroyed, so a destructor that looks up its id no
      // longer finds it.
      m_objects.erase(it);
      const int32_t kind = taken->GetLayerKind();
      // Kind 5 and kinds above 6 are owned elsewhere: unregister only.
      if (kind == 5 || kind > 6) (void)taken.release();
      return true;
    }
    case kAdd:
      if (object == nullptr || !*object) return false;
      return IdObjectMapFindOrInsert(id, *object);
    case kContains:
      return IdObjectMapContains(id);
    default:
      return true;
  }
}

bool IdObjectMap::IdObjectMapFindOrInsert(int32_t id, std::unique_ptr<CDocumentObject>& object) {
  if (m_objects.count(id) != 0) return false;
  m_objects.emplace(id, std::move(object));
  return true;
}

CDocumentObject* IdObjectMap::Find(int32_t id) const {
  auto it = m_objects.find(id);
  return it == m_objects.end() ? nullptr : it->second.get();
}

void IdObjectMap::clear() {
  for (auto& [id, object] : m_objects) {
    const int32_t kind = object->GetLayerKind();
    // Released entries hold null, so the clear below deletes only the others.
    if (kind == 5 || kind > 6) (void)object.release();
  }
  m_objects.clear();
}
