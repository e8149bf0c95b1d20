#pragma once
// CScriptValue: the one value type of the script engine (value stack entries,
// variables, locals, call-frame arguments, module arguments and results).
//
// A value is an integer (type 0), a text (1), a reference to another value (2) or
// a handle to an engine object (3 user animation, 4 sprite-like object, 5 sprite
// animation, 6 and 7 plug-in objects). Every reader goes to the final value of
// the reference chain first.
//
// Nothing here ever dangles:
// - A reference names a slot of a ValueBank (an index into a bank's shared
//   storage) and watches the storage's lifetime. When the bank is gone, or the
//   index lies past its current size, the reference is "gone": the chain ends at
//   the value holding it, which then answers as a type-2 value of its own.
// - An object handle keeps a borrowed pointer plus a weak liveness token of the
//   object (script::LifeToken). When the object is destroyed, the typed getters
//   answer null and GetTypeDeref answers 0, so modules report a value of the
//   wrong kind instead of touching freed memory.
// - A value keeps one object slot: the typed getters answer the object only
//   when the final value has the matching type (a caller tests the type first
//   anyway).
//
// Threading: main thread only, like the whole VM.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/base/string_utf8.h"
#include "script/byte_io.h"

class CScriptValue;
class CScriptUserAnime;
class CSprite;
class CSpriteAnime;

namespace script {

// Weak observer of an object's lifetime (see LifeToken).
using Liveness = std::weak_ptr<const void>;

// Embedded in an object that script values may name: the token dies with its
// owner, and every value naming the object sees it gone. A copied object gets a
// token of its own.
class LifeToken {
 public:
  LifeToken() : m_alive(std::make_shared<char>(0)) {}
  LifeToken(const LifeToken&) : LifeToken() {}
  LifeToken& operator=(const LifeToken&) { return *this; }
  Liveness watch() const { return m_alive; }

 private:
  std::shared_ptr<char> m_alive;
};

struct ValueStore;

// A vector of values that references may point into. The storage is shared and
// stays put across resizes, so a reference (storage, index) stays valid as long
// as the bank lives and the index is inside it. Copying a bank copies its values
// into new storage (references keep naming the old bank); moving hands the
// storage over and leaves the source empty with storage of its own.
class ValueBank {
 public:
  ValueBank();
  explicit ValueBank(size_t count);
  ValueBank(const ValueBank& other);
  ValueBank(ValueBank&& other) noexcept;
  ValueBank& operator=(const ValueBank& other);
  ValueBank& operator=(ValueBank&& other) noexcept;
  ~ValueBank();

  size_t size() const;
  bool empty() const { return size() == 0; }
  // New values are integer 0 with empty text.
  void resize(size_t count);
  void clear();
  CScriptValue& operator[](size_t i);
  const CScriptValue& operator[](size_t i) const;
  // Null when i is outside the bank.
  CScriptValue* get(size_t i);
  std::vector<CScriptValue>& values();
  const std::vector<CScriptValue>& values() const;
  // The reference type-2 values use to point at slot `index` of this bank.
  CScriptValue MakeReference(uint32_t index) const;

 private:
  friend class ::CScriptValue;
  std::shared_ptr<ValueStore> m_store;
};

}  // namespace script

class CScriptValue {
 public:
  enum : int32_t {
    kTypeInt = 0,
    kTypeText = 1,
    kTypeReference = 2,
    kTypeUserAnime = 3,
    kTypeSprite = 4,
    kTypeSpriteAnime = 5,
    kTypeObject6 = 6,
    kTypeObject7 = 7,
  };

  CScriptValue() = default;
  explicit CScriptValue(int32_t value) : m_int(value) {}
  explicit CScriptValue(const CStringUTF8& text) : m_type(kTypeText), m_text(text.str()) {}
  explicit CScriptValue(std::string text) : m_type(kTypeText), m_text(std::move(text)) {}
  explicit CScriptValue(const char* text) : m_type(kTypeText), m_text(text ? text : "") {}
  // Copies every field as it stands, the reference included (a copy of a
  // reference still aliases the same value).
  CScriptValue(const CScriptValue&) = default;
  CScriptValue(CScriptValue&&) noexcept = default;
  CScriptValue& operator=(const CScriptValue&) = default;
  CScriptValue& operator=(CScriptValue&&) noexcept = default;
  ~CScriptValue() = default;

  // --- This value's own fields (no chain following) ---
  int32_t GetType() const { return m_type; }
  int32_t GetInt() const { return m_int; }
  const std::string& GetOwnText() const { return m_text; }
  void SetType(int32_t type) { m_type = type; }
  void SetInt(int32_t value) { m_int = value; }
  void SetOwnText(std::string text) { m_text = std::move(text); }
  // True when this value holds a reference field (live or gone).
  bool HasReference() const { return m_is_reference; }
  // The value the reference field names, null when there is none or it is gone.
  CScriptValue* GetReferenced() const;
  // Turns this value into a reference (type 2) to slot `index` of `bank`.
  void SetReference(const script::ValueBank& bank, uint32_t index);
  // Drops reference and object fields (type, int and text stay).
  void ClearLinks();

  // --- Readers (each goes to the final value of the chain first) ---
  const CScriptValue& ResolveValue() const { return m_is_reference ? ResolveSlow() : *this; }
  CScriptValue& ResolveValue() {
    return m_is_reference ? const_cast<CScriptValue&>(ResolveSlow()) : *this;
  }
  int32_t* Resolve() { return &ResolveValue().m_int; }
  int32_t GetIntDeref() const { return ResolveValue().m_int; }
  const std::string& ResolveText() const { return ResolveValue().m_text; }
  CStringUTF8 GetText() const { return CStringUTF8(ResolveValue().m_text); }
  // Characters (not bytes) of the final text.
  int32_t GetCharCount() const;
  // The final value's type, except that an object value whose object is gone
  // answers 0: it is no longer a value of its kind.
  int32_t GetTypeDeref() const;
  // True when the final value holds no object at all: an object value that was
  // emptied (given a null object). An object value whose object is gone
  // answers false, so the two can be told apart.
  bool IsEmptied() const;

  CScriptUserAnime* GetUserAnime() const;
  CSprite* GetSprite() const;
  CSpriteAnime* GetSpriteAnime() const;
  void* GetObject6() const;
  void* GetObject7() const;
  // Typed setters: write the final value's object slot and type. `alive` watches
  // the object's lifetime (LifeToken::watch of the object).
  void SetUserAnime(CScriptUserAnime* object, script::Liveness alive);
  void SetSprite(CSprite* object, script::Liveness alive);
  void SetSpriteAnime(CSpriteAnime* object, script::Liveness alive);
  void SetObject6(void* object, script::Liveness alive);
  void SetObject7(void* object, script::Liveness alive);

  // --- Operations ---
  // Assignment through references: writes the final value of this value's chain
  // with the contents of the final value of source (never the reference itself).
  void Assign(const CScriptValue& source);
  // out := this + right (integer sum, text concatenation, or integer 0).
  void Add(CScriptValue& out, const CScriptValue& right) const;
  // Equality at the final values: same type and, for type 0, the same integer,
  // for every other type byte-equal texts.
  bool Equals(const CScriptValue& other) const;
  bool Differs(const CScriptValue& other) const { return !Equals(other); }

  // --- Binary layout: type, int, text length, text bytes (little-endian) ---
  // Writes this value's own fields; answers the bytes written (12 + text length).
  size_t WriteTo(script::ByteWriter& out) const;
  // Reads one value; answers false (this value unchanged) when the bytes are not
  // all there. The text is taken up to its first zero byte; no reference and no
  // object afterwards.
  bool ReadFrom(script::ByteReader& in);

 private:
  const CScriptValue& ResolveSlow() const;
  void* GetObjectOfType(int32_t type) const;
  void SetObjectOfType(int32_t type, void* object, script::Liveness alive);

  int32_t m_type = kTypeInt;
  int32_t m_int = 0;
  std::string m_text;
  // For a reference: the ValueStore and the index. For an object: the object.
  void* m_link = nullptr;
  script::Liveness m_alive;
  uint32_t m_index = 0;
  bool m_is_reference = false;
};

namespace script {

struct ValueStore {
  std::vector<CScriptValue> values;
};

}  // namespace script

// Every value of the vector becomes integer 0 with empty text; reference and
// object slots are left as they are.
void ClearValueVector(std::vector<CScriptValue>& values);
void ClearValueVector(script::ValueBank& values);
