/*
 * Builds an owned tree of nodes from a parsed RapidJSON value, lets callers read and change it,
 * and writes it back through a RapidJSON writer. CreateJsonNode picks the node class and calls
 * Read, and the Read of a container calls CreateJsonNode for its children, so one call builds a
 * whole subtree. Scalars are held as text: getters parse it, setters format into it, and the kind
 * bits decide how it is written. Containers own their children and hand out raw pointers, which
 * dangle once the child is removed or the container is read again.
 */
#include "core/base/profile_json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/base/json_rapidjson.h"

namespace {

// "%f" in the "C" locale: fixed notation with six decimals.
std::string format_fixed6(double value) {
  // The longest finite double needs 309 digits before the point, plus sign, point and six
  // decimals: 317 characters, which fit.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return "0.000000";
  return std::string(buffer, result.ptr);
}

template <typename T>
std::string format_integer(T value) {
  // The longest 64-bit value, INT64_MIN, takes 20 characters, so the conversion cannot run out of
  // room and its error code is not tested.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

bool is_c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strtoll in the "C" locale, radix 10: leading white space, a sign, the
// longest run of digits; saturates at the 64-bit range; 0 without digits.
int64_t parse_int64_prefix(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && is_c_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate the magnitude as unsigned so INT64_MIN is reachable.
  constexpr uint64_t kLimitPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // The negative range reaches one further than the positive one, so the limit depends on the
  // sign.
  const uint64_t limit = negative ? kLimitPositive + 1 : kLimitPositive;
  uint64_t magnitude = 0;
  bool saturated = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    // Tests magnitude * 10 + digit > limit without computing a product that could wrap. With the
    // positive limit, 922337203685477580 may still take a 7 but saturates on an 8.
    if (saturated || magnitude > (limit - digit) / 10) {
      saturated = true;
      continue;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (saturated) magnitude = limit;
  if (negative) {
    // A magnitude of 2^63 does not fit int64_t, so it cannot be converted and then negated like
    // the others.
    return magnitude == kLimitPositive + 1 ? std::numeric_limits<int64_t>::min()
                                           : -static_cast<int64_t>(magnitude);
  }
  return static_cast<int64_t>(magnitude);
}

}  // namespace

namespace base {

JsonNodeKind json_kind_of(const rapidjson::Value& value) {
  if (value.IsArray()) return kJsonArray;
  if (value.IsObject()) return kJsonObject;
  if (value.IsBool()) return kJsonBool;
  if (value.IsString()) return kJsonString;
  // A number can carry several bits: 5 gets Int64 and Int, 3000000000 only Int64, and 0.5 both
  // Double and Float. Null gets none, and neither does an integer above INT64_MAX, which Read
  // keeps separately.
  JsonNodeKind kind = 0;
  if (value.IsNumber()) {
    if (value.IsDouble()) kind |= kJsonDouble;
    if (value.IsFloat()) kind |= kJsonFloat;
    if (value.IsInt64()) kind |= kJsonInt64;
    if (value.IsInt()) kind |= kJsonInt;
  }
  return kind;
}

// Checks the form only, not the range: "+3" and "-1" pass, while an empty text, a lone sign and
// "1a" fail. The caller still has to test the index against the array.
bool is_decimal_index(const CStringUTF8& text) {
  const std::string_view s = text.view();
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

}  // namespace base

// ---------------------------------------------------------------------------
// IProfileJson

IProfileJson::IProfileJson(JsonNodeKind kind, const rapidjson::Value* value, CStringUTF8 name)
    : m_kind(kind), m_value(value), m_name(std::move(name)) {}

IProfileJson::~IProfileJson() = default;

// An unnamed node writes its value alone. Containers do not come through here for their children;
// they call WriteValue and handle keys themselves.
void IProfileJson::Write(JsonWriter& writer) const {
  if (!m_name.IsEmpty()) {
    writer.Key(m_name.GetData(), static_cast<rapidjson::SizeType>(m_name.str().size()));
  }
  WriteValue(writer);
}

void IProfileJson::WriteValue(JsonWriter& writer) const { WriteScalar(writer); }

void IProfileJson::WriteScalar(JsonWriter& writer) const {
  // The order matters because kinds overlap: a parsed fraction within float range has both the
  // Double and Float bits and must be written from the double, and a small integer has both Int64
  // and Int.
  if (m_kind & kJsonBool) {
    writer.Bool(m_text.ToBool());
  } else if (m_kind & kJsonDouble) {
    const double d = m_text.ToDouble();
    // The writer refuses infinities and NaN after it has already written the
    // separator; null keeps the file valid JSON.
    if (std::isfinite(d)) {
      writer.Double(d);
    } else {
      writer.Null();
    }
  } else if (m_kind & kJsonFloat) {
    const double d = static_cast<double>(m_text.ToFloat());
    if (std::isfinite(d)) {
      writer.Double(d);
    } else {
      writer.Null();
    }
  } else if (m_kind & kJsonInt64) {
    writer.Int64(IsWideInteger() ? parse_int64_prefix(m_text.view())
                                 : static_cast<int64_t>(m_text.ToInt(10)));
  } else if (m_kind & kJsonInt) {
    writer.Int(m_text.ToInt(10));
  } else if (m_kind & kJsonString) {
    writer.String(m_text.GetData(), static_cast<rapidjson::SizeType>(m_text.str().size()));
  } else if (m_big_unsigned) {
    // Reached only when no scalar bit is set, as for 18446744073709551615 from a file, which would
    // otherwise be saved as null.
    writer.Uint64(*m_big_unsigned);
  } else {
    // Null, or a value node made with no scalar kind: always a valid value.
    writer.Null();
  }
}

// True for a number that needs 64 bits. A parsed 5 also has the Int bit and so takes the 32-bit
// path everywhere.
bool IProfileJson::IsWideInteger() const {
  return (m_kind & kJsonInt64) != 0 && (m_kind & kJsonInt) == 0;
}

// Defaults for nodes without children: lookups and additions answer null, counts answer 0. The
// object and array classes override the ones they support.
IProfileJson* IProfileJson::GetMember(CStringUTF8) { return nullptr; }
IProfileJson* IProfileJson::GetAt(int32_t) { return nullptr; }
IProfileJson* IProfileJson::GetOrAddMember(CStringUTF8, JsonNodeKind) { return nullptr; }
IProfileJson* IProfileJson::AddArray(CStringUTF8) { return nullptr; }
IProfileJson* IProfileJson::AddObject(CStringUTF8) { return nullptr; }
IProfileJson* IProfileJson::AddValue(CStringUTF8, JsonNodeKind) { return nullptr; }
bool IProfileJson::HasMember(CStringUTF8) const { return false; }
std::vector<IProfileJson*> IProfileJson::GetChildren() const { return {}; }
int32_t IProfileJson::GetCount() const { return 0; }

bool IProfileJson::GetBool() const { return m_text.ToBool(); }
double IProfileJson::GetDouble() const { return m_text.ToDouble(); }
float IProfileJson::GetFloat() const { return m_text.ToFloat(); }

int32_t IProfileJson::GetInt() const {
  // A stored 3000000000 answers -1294967296 here and 3000000000 from GetUInt.
  if (IsWideInteger()) {
    // The low 32 bits of the full number, as a signed value.
    return static_cast<int32_t>(
        static_cast<uint32_t>(static_cast<uint64_t>(parse_int64_prefix(m_text.view()))));
  }
  return m_text.ToInt(10);
}

uint32_t IProfileJson::GetUInt() const {
  if (IsWideInteger()) {
    return static_cast<uint32_t>(static_cast<uint64_t>(parse_int64_prefix(m_text.view())));
  }
  return static_cast<uint32_t>(m_text.ToInt(10));
}

// The setters replace the text but never the kind, and the kind decides the output: SetInt(5) on a
// string node is saved as the string "5".
void IProfileJson::SetBool(bool value) { m_text = value ? "1" : "0"; }
// Six decimals are all that is kept, here and when a file is read: 0.1234567 is stored as
// 0.123457.
void IProfileJson::SetDouble(double value) { m_text = format_fixed6(value); }
void IProfileJson::SetFloat(float value) { m_text = format_fixed6(static_cast<double>(value)); }
void IProfileJson::SetInt(int32_t value) { m_text = format_integer(value); }

void IProfileJson::SetUInt(uint32_t value) {
  // A 64-bit node keeps the number itself; a 32-bit node keeps the same bits
  // as a signed value, which GetUInt reads back unchanged.
  if (IsWideInteger()) {
    m_text = format_integer(value);
  } else {
    // For example 4000000000 is stored as -294967296, and the cast in GetUInt turns it back into
    // 4000000000.
    m_text = format_integer(static_cast<int32_t>(value));
  }
}

void IProfileJson::SetString(CStringUTF8 value) { m_text = std::move(value); }

void IProfileJson::Read() {
  // A node made in memory has no parsed value behind it and keeps the text it was given.
  if (m_value == nullptr) return;
  const rapidjson::Value& v = *m_value;
  // Each branch tests the value's real type as well as the kind, because RapidJSON's getters
  // assert when called on another type.
  if ((m_kind & kJsonBool) && v.IsBool()) {
    m_text = v.GetBool() ? "1" : "0";
  } else if ((m_kind & (kJsonDouble | kJsonFloat)) && v.IsNumber()) {
    m_text = format_fixed6(v.GetDouble());
  } else if ((m_kind & kJsonInt64) && v.IsInt64()) {
    // The full number, so a load and save keeps it; GetInt answers the low
    // 32 bits.
    m_text = format_integer(v.GetInt64());
  } else if ((m_kind & kJsonInt) && v.IsInt()) {
    m_text = format_integer(v.GetInt());
  } else if ((m_kind & kJsonString) && v.IsString()) {
    // Up to the first zero byte, as every engine string ends there.
    m_text = v.GetString();
  } else if (m_kind == 0 && v.IsUint64()) {
    // Covers 9223372036854775808 to 18446744073709551615. A null also has kind 0 but fails the
    // type test, so it stays unset and is written as null.
    m_big_unsigned = v.GetUint64();
  }
}

// ---------------------------------------------------------------------------
// IProfileJsonValue

IProfileJsonValue::IProfileJsonValue(JsonNodeKind kind, CStringUTF8 name)
    : IProfileJson(kind, nullptr, std::move(name)) {
  // A new string is empty; any other new value reads as 0.
  SetString(kind == kJsonString ? "" : "0");
}

// Only remembers the value, which it does not own; the text is filled when Read runs. The
// RapidJSON value must stay alive and in place for as long as Read may be called.
IProfileJsonValue::IProfileJsonValue(JsonNodeKind kind, const rapidjson::Value* value,
                                     CStringUTF8 name)
    : IProfileJson(kind, value, std::move(name)) {}

// ---------------------------------------------------------------------------
// IProfileJsonObject

IProfileJsonObject::IProfileJsonObject(CStringUTF8 name)
    : IProfileJson(kJsonObject, nullptr, std::move(name)) {}

IProfileJsonObject::IProfileJsonObject(const rapidjson::Value* value, CStringUTF8 name)
    : IProfileJson(kJsonObject, value, std::move(name)) {}

IProfileJsonObject::~IProfileJsonObject() = default;

void IProfileJsonObject::WriteValue(JsonWriter& writer) const {
  writer.StartObject();
  for (const auto& member : m_members) {
    // Every member gets its key, also one whose name is empty.
    const CStringUTF8& name = member->GetName();
    writer.Key(name.GetData(), static_cast<rapidjson::SizeType>(name.str().size()));
    // WriteValue rather than Write, which would put out the key of a named member a second time.
    member->WriteValue(writer);
  }
  writer.EndObject();
}

IProfileJson* IProfileJsonObject::GetMember(CStringUTF8 name) {
  const auto it = m_by_name.find(name.str());
  return it == m_by_name.end() ? nullptr : it->second;
}

IProfileJson* IProfileJsonObject::GetOrAddMember(CStringUTF8 name, JsonNodeKind kind) {
  // An existing member is returned whatever its kind; the requested kind counts only when a member
  // is added. GetMember takes a copy, so the name is still intact for the moves below.
  if (IProfileJson* found = GetMember(name)) return found;
  if (kind == kJsonObject) return AddObject(std::move(name));
  if (kind == kJsonArray) return AddArray(std::move(name));
  return AddValue(std::move(name), kind);
}

// Additions go through here to keep both containers in step: m_members owns the nodes and holds
// their order, m_by_name only points at them. For {"a":1,"a":2} both members are kept, counted and
// saved, but lookups find the 1.
IProfileJson* IProfileJsonObject::Append(std::unique_ptr<IProfileJson> node) {
  IProfileJson* raw = node.get();
  m_by_name.emplace(raw->GetName().str(), raw);  // the first of a name stays
  m_members.push_back(std::move(node));
  return raw;
}

IProfileJson* IProfileJsonObject::AddArray(CStringUTF8 name) {
  return Append(std::make_unique<IProfileJsonArray>(std::move(name)));
}

IProfileJson* IProfileJsonObject::AddObject(CStringUTF8 name) {
  return Append(std::make_unique<IProfileJsonObject>(std::move(name)));
}

IProfileJson* IProfileJsonObject::AddValue(CStringUTF8 name, JsonNodeKind kind) {
  return Append(std::make_unique<IProfileJsonValue>(kind, std::move(name)));
}

bool IProfileJsonObject::HasMember(CStringUTF8 name) const {
  return m_by_name.find(name.str()) != m_by_name.end();
}

void IProfileJsonObject::Read() {
  // This deletes the current children, so the map, which points at them, is emptied with it. On an
  // object made in memory the call therefore just leaves it empty.
  m_members.clear();
  m_by_name.clear();
  const rapidjson::Value* value = GetValue();
  if (value == nullptr || !value->IsObject()) return;
  // Each member is built from its own value, also when a name repeats; the
  // name map keeps the first of a name.
  for (auto it = value->MemberBegin(); it != value->MemberEnd(); ++it) {
    // The new node has already read its own value when it is appended, so nested containers arrive
    // complete.
    Append(CreateJsonNode(it->value, CStringUTF8(it->name.GetString())));
  }
}

std::vector<IProfileJson*> IProfileJsonObject::GetChildren() const {
  std::vector<IProfileJson*> children;
  children.reserve(m_members.size());
  for (const auto& member : m_members) children.push_back(member.get());
  return children;
}

int32_t IProfileJsonObject::GetCount() const { return static_cast<int32_t>(m_members.size()); }

// Removes one member per call, the one that lookups find, and answers false once the name is gone,
// so a caller can repeat it to remove all repeats.
bool IProfileJsonObject::RemoveMember(CStringUTF8 name) {
  const auto found = m_by_name.find(name.str());
  if (found == m_by_name.end()) return false;
  IProfileJson* target = found->second;
  // The entry has to go before the search below, since emplace does not replace an existing key
  // and the old pointer would outlive its node.
  m_by_name.erase(found);
  for (auto it = m_members.begin(); it != m_members.end(); ++it) {
    if (it->get() == target) {
      // Deletes the node with its descendants and invalidates the iterator, hence the break.
      m_members.erase(it);
      break;
    }
  }
  // A later member of the same name now answers lookups.
  for (const auto& member : m_members) {
    if (member->GetName() == name) {
      // After "a" is removed from {"a":1,"b":2,"a":3}, "a" finds the 3.
      m_by_name.emplace(name.str(), member.get());
      break;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// IProfileJsonArray

IProfileJsonArray::IProfileJsonArray(CStringUTF8 name)
    : IProfileJson(kJsonArray, nullptr, std::move(name)) {}

IProfileJsonArray::IProfileJsonArray(const rapidjson::Value* value, CStringUTF8 name)
    : IProfileJson(kJsonArray, value, std::move(name)) {}

IProfileJsonArray::~IProfileJsonArray() = default;

void IProfileJsonArray::WriteValue(JsonWriter& writer) const {
  writer.StartArray();
  for (const auto& element : m_elements) element->WriteValue(writer);
  writer.EndArray();
}

IProfileJson* IProfileJsonArray::GetMember(CStringUTF8 name) {
  // "Loader:abc" must not quietly hit element 0.
  if (!base::is_decimal_index(name)) return nullptr;
  // An index outside the array throws through GetAt: "5" on three elements does not answer null
  // here, as it does in GetOrAddMember.
  return GetAt(name.ToInt(10));
}

IProfileJson* IProfileJsonArray::GetAt(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_elements.size()) {
    // The exception's text is just the index, such as "5".
    throw std::out_of_range(format_integer(index));
  }
  return m_elements[static_cast<size_t>(index)].get();
}

IProfileJson* IProfileJsonArray::FindAt(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_elements.size()) return nullptr;
  return m_elements[static_cast<size_t>(index)].get();
}

// Despite the name nothing is ever added to an array: a bad or missing index answers null and the
// kind is ignored.
IProfileJson* IProfileJsonArray::GetOrAddMember(CStringUTF8 name, JsonNodeKind) {
  if (!base::is_decimal_index(name)) return nullptr;
  return FindAt(name.ToInt(10));
}

IProfileJson* IProfileJsonArray::Insert(int32_t index, std::unique_ptr<IProfileJson> node) {
  // An index equal to the size is allowed and appends, so three elements accept 0 to 3. When the
  // index is refused, the new node is deleted on return.
  if (index < 0 || static_cast<size_t>(index) > m_elements.size()) return nullptr;
  IProfileJson* raw = node.get();
  // Only the owning pointers shift, so raw pointers to other elements stay valid while their
  // indexes change.
  m_elements.insert(m_elements.begin() + index, std::move(node));
  return raw;
}

IProfileJson* IProfileJsonArray::AddArray(CStringUTF8) {
  // The name is dropped because elements have none; GetCount() as the index means append.
  return Insert(GetCount(), std::make_unique<IProfileJsonArray>());
}

IProfileJson* IProfileJsonArray::AddObject(CStringUTF8) {
  return Insert(GetCount(), std::make_unique<IProfileJsonObject>());
}

IProfileJson* IProfileJsonArray::AddValue(CStringUTF8, JsonNodeKind kind) {
  return Insert(GetCount(), std::make_unique<IProfileJsonValue>(kind, CStringUTF8()));
}

IProfileJson* IProfileJsonArray::InsertArray(int32_t index) {
  return Insert(index, std::make_unique<IProfileJsonArray>());
}

IProfileJson* IProfileJsonArray::InsertObject(int32_t index) {
  return Insert(index, std::make_unique<IProfileJsonObject>());
}

IProfileJson* IProfileJsonArray::InsertValue(int32_t index, JsonNodeKind kind) {
  return Insert(index, std::make_unique<IProfileJsonValue>(kind, CStringUTF8()));
}

bool IProfileJsonArray::RemoveAt(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_elements.size()) return false;
  // Later elements move down by one, so a loop that removes several should run from the last index
  // to the first.
  m_elements.erase(m_elements.begin() + index);
  return true;
}

void IProfileJsonArray::Read() {
  m_elements.clear();
  const rapidjson::Value* value = GetValue();
  if (value == nullptr || !value->IsArray()) return;
  m_elements.reserve(value->Size());
  for (auto it = value->Begin(); it != value->End(); ++it) {
    // The empty name keeps Write from putting a key before an element.
    m_elements.push_back(CreateJsonNode(*it, CStringUTF8()));
  }
}

std::vector<IProfileJson*> IProfileJsonArray::GetChildren() const {
  std::vector<IProfileJson*> children;
  children.reserve(m_elements.size());
  for (const auto& element : m_elements) children.push_back(element.get());
  return children;
}

int32_t IProfileJsonArray::GetCount() const { return static_cast<int32_t>(m_elements.size()); }

// ---------------------------------------------------------------------------

std::unique_ptr<IProfileJson> CreateJsonNode(const rapidjson::Value& value, CStringUTF8 name) {
  std::unique_ptr<IProfileJson> node;
  if (value.IsArray()) {
    node = std::make_unique<IProfileJsonArray>(&value, std::move(name));
  } else if (value.IsObject()) {
    node = std::make_unique<IProfileJsonObject>(&value, std::move(name));
  } else {
    node = std::make_unique<IProfileJsonValue>(base::json_kind_of(value), &value, std::move(name));
  }
  // Read runs after construction so that the call reaches the derived class. For containers it
  // comes back here for each child, so the recursion goes as deep as the JSON is nested.
  node->Read();
  return node;
}
