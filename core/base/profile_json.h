#pragma once
// The JSON node tree: every JSON file of the engine is held as a tree of
// IProfileJsonObject (objects), IProfileJsonArray (arrays) and
// IProfileJsonValue (scalars), all on the base IProfileJson.
//
// A node keeps its scalar value as TEXT: reading a parsed value converts it to
// text once, the typed getters convert the text, the setters format new text,
// and writing converts the text back according to the node's kind, which is
// fixed when the node is made. Setters and getters work on any node (also an
// object or an array) and never change the kind.
//
// Integers are 32-bit for the getters and setters. A number that only fits 64
// bits keeps its full decimal text, so a load and save writes it back
// unchanged; GetInt and GetUInt answer its low 32 bits.
//
// Ownership: an object or array owns its child nodes and deletes them with
// itself. Pointers handed out by GetMember, GetAt, the add and insert
// operations and GetChildren are non-owning and stay valid until that child
// is removed or its parent is deleted. A node built from a parsed value keeps
// a pointer into the parsed document (CProfileJsonDocument), which outlives
// the tree.
//
// Threading: none; a tree is used by one thread at a time.
#include <rapidjson/fwd.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/string_utf8.h"

// Kind bits of a node. Several may be set on a parsed number: 42 has
// kJsonInt64 | kJsonInt (0x30), 1.25 has kJsonDouble | kJsonFloat (0x0C).
// Null, and an unsigned integer above 2^63 - 1, have kind 0.
using JsonNodeKind = uint16_t;
inline constexpr JsonNodeKind kJsonArray = 0x01;
inline constexpr JsonNodeKind kJsonBool = 0x02;
inline constexpr JsonNodeKind kJsonDouble = 0x04;
inline constexpr JsonNodeKind kJsonFloat = 0x08;
inline constexpr JsonNodeKind kJsonInt64 = 0x10;
inline constexpr JsonNodeKind kJsonInt = 0x20;
inline constexpr JsonNodeKind kJsonObject = 0x40;
inline constexpr JsonNodeKind kJsonString = 0x80;

// The writer every node writes through: RapidJSON's pretty writer over a
// string buffer, with the default encodings and flags.
using JsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer, rapidjson::UTF8<char>,
                                           rapidjson::UTF8<char>, rapidjson::CrtAllocator, 0>;

class IProfileJson {
 public:
  IProfileJson(const IProfileJson&) = delete;
  IProfileJson& operator=(const IProfileJson&) = delete;
  virtual ~IProfileJson();

  // Writes the member name as a key when it is not empty, then the value.
  void Write(JsonWriter& writer) const;
  // Writes the value only (objects write their members' keys themselves, so
  // a member whose name is empty still gets its key).
  virtual void WriteValue(JsonWriter& writer) const;

  // The member of that name (objects), the element whose decimal index the
  // name gives (arrays), or null. A missing name answers null and changes
  // nothing. On an array, a name that is not a decimal number answers null;
  // a number at or beyond the element count (or negative) throws
  // std::out_of_range whose what() is the index in decimal, as GetAt does.
  virtual IProfileJson* GetMember(CStringUTF8 name);
  // The element at the index (arrays; throws std::out_of_range as above), or
  // null for objects and values.
  virtual IProfileJson* GetAt(int32_t index);
  // The member of that name, or a new member of that kind appended when there
  // is none (kJsonObject and kJsonArray make an empty object or array, any
  // other kind a value). Only objects add: an array answers its element as
  // GetMember does (null instead of throwing), a value answers null.
  virtual IProfileJson* GetOrAddMember(CStringUTF8 name, JsonNodeKind kind);
  int32_t GetZero() const { return 0; }
  // The parsed value this node mirrors, or null for a node made in memory.
  const rapidjson::Value* GetValue() const { return m_value; }

  // Appends a child and answers it; values answer null and add nothing. On an
  // array the name is not used.
  virtual IProfileJson* AddArray(CStringUTF8 name);
  virtual IProfileJson* AddObject(CStringUTF8 name);
  virtual IProfileJson* AddValue(CStringUTF8 name, JsonNodeKind kind);

  // Getters over the text. GetBool is true only for the text "1".
  bool GetBool() const;
  double GetDouble() const;
  float GetFloat() const;
  int32_t GetInt() const;
  uint32_t GetUInt() const;
  CStringUTF8 GetString() const { return m_text; }

  // Setters: new text, kind unchanged. Doubles and floats take six decimals.
  void SetBool(bool value);
  void SetDouble(double value);
  void SetFloat(float value);
  void SetInt(int32_t value);
  void SetUInt(uint32_t value);
  void SetString(CStringUTF8 value);

  // True when an object has a member of that name; false for arrays and values.
  virtual bool HasMember(CStringUTF8 name) const;
  // Builds the text (values) or the children (objects, arrays) from the
  // mirrored parsed value.
  virtual void Read();

  // A copy of the child list (members in order, or elements by index);
  // empty for a value. The copy does not follow later changes.
  virtual std::vector<IProfileJson*> GetChildren() const;
  // Number of children (0 for a value).
  virtual int32_t GetCount() const;

  JsonNodeKind GetKind() const { return m_kind; }
  const CStringUTF8& GetName() const { return m_name; }

 protected:
  IProfileJson(JsonNodeKind kind, const rapidjson::Value* value, CStringUTF8 name);

 private:
  // Writes a scalar by the first kind bit set, or null when none is.
  void WriteScalar(JsonWriter& writer) const;
  // True for a number that only fits 64 bits (kind 0x10 without 0x20).
  bool IsWideInteger() const;

  JsonNodeKind m_kind;
  const rapidjson::Value* m_value;
  CStringUTF8 m_name;
  CStringUTF8 m_text;
  // An unsigned integer above 2^63 - 1 read from a file: kind 0 like null,
  // but written back as the same number rather than lost.
  std::optional<uint64_t> m_big_unsigned;
};

class IProfileJsonValue final : public IProfileJson {
 public:
  IProfileJsonValue(JsonNodeKind kind, CStringUTF8 name);
  IProfileJsonValue(JsonNodeKind kind, const rapidjson::Value* value, CStringUTF8 name);
};

class IProfileJsonObject final : public IProfileJson {
 public:
  explicit IProfileJsonObject(CStringUTF8 name = CStringUTF8());
  IProfileJsonObject(const rapidjson::Value* value, CStringUTF8 name);
  ~IProfileJsonObject() override;

  void WriteValue(JsonWriter& writer) const override;
  IProfileJson* GetMember(CStringUTF8 name) override;
  IProfileJson* GetOrAddMember(CStringUTF8 name, JsonNodeKind kind) override;
  IProfileJson* AddArray(CStringUTF8 name) override;
  IProfileJson* AddObject(CStringUTF8 name) override;
  IProfileJson* AddValue(CStringUTF8 name, JsonNodeKind kind) override;
  bool HasMember(CStringUTF8 name) const override;
  void Read() override;
  std::vector<IProfileJson*> GetChildren() const override;
  int32_t GetCount() const override;

  // Removes the first member of that name and deletes it with everything
  // below it; a later member of the same name then answers lookups. False
  // when there is no such member.
  bool RemoveMember(CStringUTF8 name);

 private:
  IProfileJson* Append(std::unique_ptr<IProfileJson> node);

  // Members in the order they were read or added: the written order.
  std::vector<std::unique_ptr<IProfileJson>> m_members;
  // Name to the first member of that name (byte-wise order).
  std::map<std::string, IProfileJson*> m_by_name;
};

class IProfileJsonArray final : public IProfileJson {
 public:
  explicit IProfileJsonArray(CStringUTF8 name = CStringUTF8());
  IProfileJsonArray(const rapidjson::Value* value, CStringUTF8 name);
  ~IProfileJsonArray() override;

  void WriteValue(JsonWriter& writer) const override;
  IProfileJson* GetMember(CStringUTF8 name) override;
  IProfileJson* GetAt(int32_t index) override;
  IProfileJson* GetOrAddMember(CStringUTF8 name, JsonNodeKind kind) override;
  IProfileJson* AddArray(CStringUTF8 name) override;
  IProfileJson* AddObject(CStringUTF8 name) override;
  IProfileJson* AddValue(CStringUTF8 name, JsonNodeKind kind) override;
  void Read() override;
  std::vector<IProfileJson*> GetChildren() const override;
  int32_t GetCount() const override;

  // Insert a new element before `index` (0 to the element count, the count
  // appends) and answer it; any other index answers null and inserts nothing.
  IProfileJson* InsertArray(int32_t index);
  IProfileJson* InsertObject(int32_t index);
  IProfileJson* InsertValue(int32_t index, JsonNodeKind kind);

  // Removes the element at the index (later ones move up) and deletes it;
  // false when the index is out of range.
  bool RemoveAt(int32_t index);

  // The element at the index, or null when out of range (never throws).
  IProfileJson* FindAt(int32_t index) const;

 private:
  IProfileJson* Insert(int32_t index, std::unique_ptr<IProfileJson> node);

  std::vector<std::unique_ptr<IProfileJson>> m_elements;
};

// The factory used while a document is read: an array value gives an
// IProfileJsonArray, an object value an IProfileJsonObject (children built
// recursively), any other value an IProfileJsonValue of the computed kind;
// each is Read before it is answered. `value` must outlive the node.
std::unique_ptr<IProfileJson> CreateJsonNode(const rapidjson::Value& value, CStringUTF8 name);

namespace base {
// The kind bits of a parsed value.
JsonNodeKind json_kind_of(const rapidjson::Value& value);
// True when the text is a decimal index as arrays take it: an optional sign
// and at least one digit, nothing else.
bool is_decimal_index(const CStringUTF8& text);
}  // namespace base
