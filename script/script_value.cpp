/*
 * Implements script values, the banks that hold them and the references between them. A reference
 * is a store pointer, an index and a weak handle on the store, so it survives growth of the bank
 * and is found dead once the bank is destroyed. Assign and SetObjectOfType first follow the chain
 * to the final value, while SetReference and ReadFrom change the value itself. Objects use the
 * same link slot without being owned, and m_is_reference tells the two uses apart.
 */
#include "script/script_value.h"

#include <cstring>

#include "core/base/unicode_utf8.h"

namespace script {

ValueBank::ValueBank() : m_store(std::make_shared<ValueStore>()) {}

ValueBank::ValueBank(size_t count) : ValueBank() { m_store->values.resize(count); }

// The copy gets a store of its own. References among the copied values still name the bank they
// named before, not the copy.
ValueBank::ValueBank(const ValueBank& other) : ValueBank() {
  m_store->values = other.m_store->values;
}

// The store itself changes hands, so references into the source bank now name this one.
ValueBank::ValueBank(ValueBank&& other) noexcept : m_store(std::move(other.m_store)) {
  // The source keeps storage of its own; allocation failure here would be fatal anyway.
  other.m_store = std::make_shared<ValueStore>();
}

ValueBank& ValueBank::operator=(const ValueBank& other) {
  if (this != &other) {
    // Values are copied in place: references into this bank keep naming it.
    std::vector<CScriptValue> copy = other.m_store->values;
    // The copy is complete before the old values go, so a failed allocation leaves this bank
    // unchanged.
    m_store->values = std::move(copy);
  }
  return *this;
}

ValueBank& ValueBank::operator=(ValueBank&& other) noexcept {
  if (this != &other) {
    // Unlike the move constructor, this moves the values and not the store: references into this
    // bank stay good, while those into `other` find their index out of range until it is filled
    // again.
    m_store->values = std::move(other.m_store->values);
    other.m_store->values.clear();
  }
  return *this;
}

ValueBank::~ValueBank() = default;

size_t ValueBank::size() const { return m_store->values.size(); }
void ValueBank::resize(size_t count) { m_store->values.resize(count); }
void ValueBank::clear() { m_store->values.clear(); }
// No bounds check: i must be below size(); get() is the checked form. A resize may move the
// values, so keep a reference value rather than an address.
CScriptValue& ValueBank::operator[](size_t i) { return m_store->values[i]; }
const CScriptValue& ValueBank::operator[](size_t i) const { return m_store->values[i]; }
CScriptValue* ValueBank::get(size_t i) {
  return i < m_store->values.size() ? &m_store->values[i] : nullptr;
}
std::vector<CScriptValue>& ValueBank::values() { return m_store->values; }
const std::vector<CScriptValue>& ValueBank::values() const { return m_store->values; }

// The index is not checked here, because GetReferenced tests it at each use.
CScriptValue ValueBank::MakeReference(uint32_t index) const {
  CScriptValue v;
  v.SetReference(*this, index);
  return v;
}

}  // namespace script

namespace {
// A chain longer than this can only be a cycle built through copies of
// references; it ends there instead of looping forever.
constexpr int kMaxReferenceHops = 64;
}  // namespace

// Follows one hop. m_link points at a ValueStore only while m_is_reference is set, and the handle
// must be tested before the store is touched, since the pointer alone cannot show that the bank is
// gone.
CScriptValue* CScriptValue::GetReferenced() const {
  if (!m_is_reference || m_link == nullptr || m_alive.expired()) return nullptr;
  auto* store = static_cast<script::ValueStore*>(m_link);
  if (m_index >= store->values.size()) return nullptr;
  return &store->values[m_index];
}

// Overwrites this value itself, even if it already was a reference. m_int and m_text stay as they
// were.
void CScriptValue::SetReference(const script::ValueBank& bank, uint32_t index) {
  m_type = kTypeReference;
  m_is_reference = true;
  m_link = bank.m_store.get();
  m_alive = std::static_pointer_cast<const void>(bank.m_store);
  m_index = index;
}

void CScriptValue::ClearLinks() {
  m_is_reference = false;
  m_link = nullptr;
  m_alive.reset();
  m_index = 0;
}

// Answers the last value that can be reached, so the result may itself be a dead reference;
// callers that use the link therefore test m_is_reference again.
const CScriptValue& CScriptValue::ResolveSlow() const {
  const CScriptValue* v = this;
  for (int hop = 0; hop < kMaxReferenceHops && v->m_is_reference; ++hop) {
    CScriptValue* next = v->GetReferenced();
    if (next == nullptr) break;  // the referenced value is gone: the chain ends here
    v = next;
  }
  return *v;
}

int32_t CScriptValue::GetCharCount() const {
  const std::string& text = ResolveText();
  int32_t count = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    const uint32_t len = base::utf8_char_length(text, pos);
    // A length of 0 still advances one byte, or the loop would never end. "aあ" is 1 + 3 bytes and
    // counts 2.
    pos += len == 0 ? 1 : len;
    ++count;
  }
  return count;
}

int32_t CScriptValue::GetTypeDeref() const {
  const CScriptValue& v = ResolveValue();
  // An object value whose object is gone reports itself as an integer, though the stored type is
  // left alone.
  if (v.m_type >= kTypeUserAnime && v.m_type <= kTypeObject7 &&
      v.GetObjectOfType(v.m_type) == nullptr) {
    return kTypeInt;
  }
  return v.m_type;
}

// Tells whether the link slot is empty, not whether an object is alive: an object that has expired
// leaves m_link set and answers false, as does a dead reference.
bool CScriptValue::IsEmptied() const {
  const CScriptValue& v = ResolveValue();
  return !v.m_is_reference && v.m_link == nullptr;
}

void* CScriptValue::GetObjectOfType(int32_t type) const {
  const CScriptValue& v = ResolveValue();
  // The exact type match is what permits the casts in the getters below, as the link is stored as
  // void*.
  if (v.m_type != type || v.m_is_reference || v.m_link == nullptr || v.m_alive.expired()) {
    return nullptr;
  }
  return v.m_link;
}

// Writes through references, so the final value receives the object. Nothing is owned: `alive` has
// to expire with the object, or GetObjectOfType would hand out a dangling pointer.
void CScriptValue::SetObjectOfType(int32_t type, void* object, script::Liveness alive) {
  CScriptValue& v = ResolveValue();
  // The final value holds no live reference, so its link slot is free for the object.
  v.m_is_reference = false;
  v.m_index = 0;
  v.m_link = object;
  v.m_alive = std::move(alive);
  v.m_type = type;
}

CScriptUserAnime* CScriptValue::GetUserAnime() const {
  return static_cast<CScriptUserAnime*>(GetObjectOfType(kTypeUserAnime));
}
CSprite* CScriptValue::GetSprite() const {
  return static_cast<CSprite*>(GetObjectOfType(kTypeSprite));
}
CSpriteAnime* CScriptValue::GetSpriteAnime() const {
  return static_cast<CSpriteAnime*>(GetObjectOfType(kTypeSpriteAnime));
}
void* CScriptValue::GetObject6() const { return GetObjectOfType(kTypeObject6); }
void* CScriptValue::GetObject7() const { return GetObjectOfType(kTypeObject7); }

void CScriptValue::SetUserAnime(CScriptUserAnime* object, script::Liveness alive) {
  SetObjectOfType(kTypeUserAnime, object, std::move(alive));
}
void CScriptValue::SetSprite(CSprite* object, script::Liveness alive) {
  SetObjectOfType(kTypeSprite, object, std::move(alive));
}
void CScriptValue::SetSpriteAnime(CSpriteAnime* object, script::Liveness alive) {
  SetObjectOfType(kTypeSpriteAnime, object, std::move(alive));
}
void CScriptValue::SetObject6(void* object, script::Liveness alive) {
  SetObjectOfType(kTypeObject6, object, std::move(alive));
}
void CScriptValue::SetObject7(void* object, script::Liveness alive) {
  SetObjectOfType(kTypeObject7, object, std::move(alive));
}

// Both sides are followed to their final values, so assigning to an attached script's local
// changes the local it refers to. An object is shared, not duplicated: the link and its handle are
// copied.
void CScriptValue::Assign(const CScriptValue& source) {
  CScriptValue& target = ResolveValue();
  const CScriptValue& s = source.ResolveValue();
  if (&target == &s) return;
  target.m_int = s.m_int;
  target.m_text = s.m_text;
  target.m_type = s.m_type;
  if (s.m_is_reference) {
    // The source chain ended at a reference that is gone: its contents are the
    // value itself, without the dead link.
    target.m_link = nullptr;
    target.m_alive.reset();
  } else {
    target.m_link = s.m_link;
    target.m_alive = s.m_alive;
  }
  target.m_index = 0;
  target.m_is_reference = false;
}

void CScriptValue::Add(CScriptValue& out, const CScriptValue& right) const {
  const CScriptValue& l = ResolveValue();
  const CScriptValue& r = right.ResolveValue();
  // The left operand's type picks the operation and the right one is not converted: its m_int or
  // m_text is used as it stands.
  if (l.m_type == kTypeInt) {
    out = CScriptValue(
        static_cast<int32_t>(static_cast<uint32_t>(l.m_int) + static_cast<uint32_t>(r.m_int)));
  } else if (l.m_type == kTypeText) {
    std::string text;
    text.reserve(l.m_text.size() + r.m_text.size());
    text += l.m_text;
    text += r.m_text;
    // The text is finished before `out` is written, so `out` may be one of the operands.
    out = CScriptValue(std::move(text));
  } else {
    out = CScriptValue(0);
  }
}

bool CScriptValue::Equals(const CScriptValue& other) const {
  const CScriptValue& a = ResolveValue();
  const CScriptValue& b = other.ResolveValue();
  // No conversion takes place: integer 1 and text "1" differ.
  if (a.m_type != b.m_type) return false;
  if (a.m_type == kTypeInt) return a.m_int == b.m_int;
  return a.m_text == b.m_text;
}

// Writes this value's own fields without following a reference. The link is left out, as an
// address means nothing in a later run. Text "abc" takes 12 + 3 = 15 bytes.
size_t CScriptValue::WriteTo(script::ByteWriter& out) const {
  out.write_i32(m_type);
  out.write_i32(m_int);
  out.write_u32(static_cast<uint32_t>(m_text.size()));
  out.write_bytes(m_text.data(), m_text.size());
  return 12 + m_text.size();
}

bool CScriptValue::ReadFrom(script::ByteReader& in) {
  // Reading goes through a copy of the reader, so a record cut short leaves both `in` and this
  // value untouched.
  script::ByteReader probe = in;
  int32_t type = 0;
  int32_t value = 0;
  uint32_t length = 0;
  std::span<const uint8_t> bytes;
  if (!probe.read_i32(type) || !probe.read_i32(value) || !probe.read_u32(length) ||
      !probe.read_span(length, bytes)) {
    return false;
  }
  // Text ends at its first zero byte, though the reader moves past the full length: 5 bytes "ab",
  // 0, "cd" give "ab".
  const void* zero = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
  const size_t text_size =
      zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes.data()) : bytes.size();
  m_type = type;
  m_int = value;
  if (text_size == 0) {
    m_text.clear();
  } else {
    m_text.assign(reinterpret_cast<const char*>(bytes.data()), text_size);
  }
  // A value read back with an object type has no object, so GetTypeDeref answers integer for it.
  ClearLinks();
  in = probe;
  return true;
}

// Resets the values but keeps their number, unlike ValueBank::clear, so references by index into
// the bank still find a value.
void ClearValueVector(std::vector<CScriptValue>& values) {
  for (CScriptValue& v : values) {
    v.SetType(CScriptValue::kTypeInt);
    v.SetInt(0);
    v.SetOwnText(std::string());
  }
}

void ClearValueVector(script::ValueBank& values) { ClearValueVector(values.values()); }
