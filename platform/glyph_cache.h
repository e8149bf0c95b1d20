#pragma once
// The process's glyph cache: rendered masks and their metrics, kept per face
// file, size, weight, escapement and glyph index, least recently used first
// out, within a byte bound (4 MiB by default). A page of text asks for the
// same few hundred glyphs again and again; rendering each one again from its
// outline costs far more than the copy into the layer.
//
// A cached glyph is the very mask the face rendered, so drawing with and
// without the cache gives the same pixels.
//
// Ownership: entries are owned by the cache. A reference returned by find or
// insert stays valid until the next insert (which may evict it) or
// set_capacity. Threading: main thread only.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "platform/glyphs.h"

namespace platform {

struct GlyphKey {
  uint32_t face = 0;        // GlyphCache::face_id of the face file and index
  int32_t size = 0;         // the face's requested size (26.6 pixels)
  int32_t weight = 0;       // 700 when synthetically emboldened, else 400
  int32_t escapement = 0;   // tenths of a degree
  uint32_t glyph_index = 0;

  bool operator==(const GlyphKey&) const = default;
};

class GlyphCache {
 public:
  static constexpr size_t kDefaultCapacity = size_t{4} << 20;

  explicit GlyphCache(size_t capacity_bytes = kDefaultCapacity);
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // A small number naming a face file and face index, the same for the whole run.
  uint32_t face_id(const std::string& file, int index);

  // The cached glyph, made most recently used; null when not cached.
  const GlyphMask* find(const GlyphKey& key);
  // Stores a copy of `mask` and evicts the least recently used entries until
  // the bound holds again. A mask larger than the whole bound is not kept:
  // the result is then null and the caller uses its own copy.
  const GlyphMask* insert(const GlyphKey& key, const GlyphMask& mask);

  // Drops entries until the new bound holds (0 keeps nothing).
  void set_capacity(size_t capacity_bytes);
  void clear();

  size_t capacity() const { return m_capacity; }
  size_t bytes() const { return m_bytes; }
  size_t entries() const { return m_lru.size(); }
  uint64_t hits() const { return m_hits; }
  uint64_t misses() const { return m_misses; }

  // What one entry counts against the bound: its levels and its bookkeeping.
  static size_t entry_bytes(const GlyphMask& mask);

 private:
  struct KeyHash {
    size_t operator()(const GlyphKey& k) const;
  };
  struct Entry {
    GlyphKey key;
    GlyphMask mask;
  };
  using List = std::list<Entry>;

  void evict_to(size_t bound);

  size_t m_capacity;
  size_t m_bytes = 0;
  uint64_t m_hits = 0;
  uint64_t m_misses = 0;
  List m_lru;  // most recently used first
  std::unordered_map<GlyphKey, List::iterator, KeyHash> m_index;
  std::unordered_map<std::string, uint32_t> m_face_ids;
};

// The cache every font of the default glyph source shares.
GlyphCache& process_glyph_cache();

}  // namespace platform
