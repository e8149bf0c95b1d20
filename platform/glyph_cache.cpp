#include "platform/glyph_cache.h"

namespace platform {

GlyphCache::GlyphCache(size_t capacity_bytes) : m_capacity(capacity_bytes) {}

size_t GlyphCache::KeyHash::operator()(const GlyphKey& k) const {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  auto mix = [&h](uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  };
  mix(k.face);
  mix(static_cast<uint32_t>(k.size));
  mix(static_cast<uint32_t>(k.weight));
  mix(static_cast<uint32_t>(k.escapement));
  mix(k.glyph_index);
  return static_cast<size_t>(h);
}

size_t GlyphCache::entry_bytes(const GlyphMask& mask) {
  // The list node, the index node and the levels' heap block.
  return mask.levels.size() + sizeof(Entry) + 4 * sizeof(void*) + sizeof(GlyphKey) +
         sizeof(List::iterator);
}

uint32_t GlyphCache::face_id(const std::string& file, int index) {
  std::string name = file;
  name += '\n';
  name += std::to_string(index);
  auto [it, added] = m_face_ids.emplace(std::move(name), static_cast<uint32_t>(m_face_ids.size()));
  (void)added;
  return it->second;
}

const GlyphMask* GlyphCache::find(const GlyphKey& key) {
  auto it = m_index.find(key);
  if (it == m_index.end()) {
    ++m_misses;
    return nullptr;
  }
  ++m_hits;
  if (it->second != m_lru.begin()) m_lru.splice(m_lru.begin(), m_lru, it->second);
  return &it->second->mask;
}

const GlyphMask* GlyphCache::insert(const GlyphKey& key, const GlyphMask& mask) {
  const size_t size = entry_bytes(mask);
  if (size > m_capacity) return nullptr;
  auto found = m_index.find(key);
  if (found != m_index.end()) {
    m_bytes -= entry_bytes(found->second->mask);
    m_lru.erase(found->second);
    m_index.erase(found);
  }
  evict_to(m_capacity - size);
  m_lru.push_front(Entry{key, mask});
  m_index.emplace(key, m_lru.begin());
  m_bytes += size;
  return &m_lru.front().mask;
}

void GlyphCache::evict_to(size_t bound) {
  while (m_bytes > bound && !m_lru.empty()) {
    Entry& last = m_lru.back();
    m_bytes -= entry_bytes(last.mask);
    m_index.erase(last.key);
    m_lru.pop_back();
  }
}

void GlyphCache::set_capacity(size_t capacity_bytes) {
  m_capacity = capacity_bytes;
  evict_to(m_capacity);
}

void GlyphCache::clear() {
  m_lru.clear();
  m_index.clear();
  m_bytes = 0;
}

GlyphCache& process_glyph_cache() {
  // Made before the default glyph source that uses it, so destroyed after it.
  static GlyphCache cache;
  return cache;
}

}  // namespace platform
