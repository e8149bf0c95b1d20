/*
 * Checks CScriptValue as a plain value, as a reference into a ValueBank and as a holder of objects
 * it does not own. Reads and Assign follow a reference chain to its end, while SetInt, GetType and
 * the binary form use the value's own fields. Banks and tokens are destroyed in inner blocks to
 * show that a stale link is noticed rather than followed.
 */
#include "script/script_value.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Bytes(const CScriptValue& v) {
  std::vector<uint8_t> out;
  script::ByteWriter w(out);
  v.WriteTo(w);
  return out;
}

TEST(ScriptValue, ReadersFollowTheWholeChain) {
  script::ValueBank bank(3);
  bank[2] = CScriptValue(CStringUTF8("c"));
  // SetInt leaves the type and text alone, so this value is a text that also carries 9.
  bank[2].SetInt(9);
  bank[1] = bank.MakeReference(2);         // B -> C
  CScriptValue a = bank.MakeReference(1);  // A -> B -> C
  EXPECT_EQ(a.GetIntDeref(), 9);
  EXPECT_EQ(a.ResolveText(), "c");
  EXPECT_EQ(a.GetTypeDeref(), CScriptValue::kTypeText);

  // The write passes through B and replaces C whole, type included; both links stay as they were.
  a.Assign(CScriptValue(42));
  EXPECT_EQ(bank[2].GetType(), CScriptValue::kTypeInt);
  EXPECT_EQ(bank[2].GetInt(), 42);
  EXPECT_TRUE(bank[1].HasReference()) << "the middle of the chain is not changed";
  EXPECT_EQ(a.GetType(), CScriptValue::kTypeReference);
}

TEST(ScriptValue, AssigningAReferenceCopiesTheContents) {
  script::ValueBank bank(1);
  bank[0] = CScriptValue(CStringUTF8("abc"));
  CScriptValue var;
  // Assign takes the contents at the end of the chain, whereas copy construction, in the next
  // test, keeps the link.
  var.Assign(bank.MakeReference(0));
  EXPECT_EQ(var.GetType(), CScriptValue::kTypeText);
  EXPECT_EQ(var.GetOwnText(), "abc");
  EXPECT_FALSE(var.HasReference());
}

TEST(ScriptValue, CopyOfAReferenceStillAliases) {
  script::ValueBank bank(1);
  CScriptValue ref = bank.MakeReference(0);
  CScriptValue copy = ref;
  copy.Assign(CScriptValue(5));
  EXPECT_EQ(bank[0].GetInt(), 5);
}

TEST(ScriptValue, ReferenceIntoAVanishedBankIsDetected) {
  CScriptValue ref;
  {
    script::ValueBank bank(2);
    bank[1] = CScriptValue(7);
    ref = bank.MakeReference(1);
    EXPECT_EQ(ref.GetIntDeref(), 7);
  }
  // The bank is gone: the chain ends at the reference itself.
  EXPECT_EQ(ref.GetReferenced(), nullptr);
  EXPECT_EQ(&ref.ResolveValue(), &ref);
  EXPECT_EQ(ref.GetTypeDeref(), CScriptValue::kTypeReference);
  ref.Assign(CScriptValue(3));  // lands in the value itself, no use after free
  EXPECT_EQ(ref.GetInt(), 3);
}

TEST(ScriptValue, ReferencePastAShrunkBankIsGoneAndBackWhenItGrows) {
  script::ValueBank bank(4);
  CScriptValue ref = bank.MakeReference(3);
  bank.resize(2);
  EXPECT_EQ(ref.GetReferenced(), nullptr);
  // The index is checked against the bank's size on each read, so the link to element 3 is dead at
  // size 2 and works again at size 4.
  bank.resize(4);
  bank[3] = CScriptValue(11);
  EXPECT_EQ(ref.GetIntDeref(), 11);
}

TEST(ScriptValue, ReferenceCycleEndsInsteadOfLooping) {
  script::ValueBank bank(2);
  bank[0] = bank.MakeReference(1);
  // The two elements refer to each other, so an unbounded walk would hang here; the number
  // returned is left open.
  bank[1] = bank.MakeReference(0);
  (void)bank[0].GetIntDeref();  // must return
  SUCCEED();
}

TEST(ScriptValue, VanishedObjectAnswersAsTheWrongKind) {
  CScriptValue v;
  {
    script::LifeToken token;
    int dummy = 0;
    v.SetObject7(&dummy, token.watch());
    EXPECT_EQ(v.GetObject7(), &dummy);
    EXPECT_EQ(v.GetTypeDeref(), CScriptValue::kTypeObject7);
    EXPECT_EQ(v.GetObject6(), nullptr) << "typed getters test the type";
  }
  EXPECT_EQ(v.GetObject7(), nullptr);
  // With the token gone the resolved type falls back to int, while the stored type checked next is
  // still the object's.
  EXPECT_EQ(v.GetTypeDeref(), CScriptValue::kTypeInt);
  EXPECT_EQ(v.GetType(), CScriptValue::kTypeObject7);
}

TEST(ScriptValue, AddEqualsAndDiffers) {
  script::LifeToken token;
  int object = 0;
  CScriptValue sprite;
  sprite.SetObject6(&object, token.watch());
  struct Case {
    const char* name;
    CScriptValue left, right;
    int32_t type;
    int32_t value;
    const char* text;
  };
  // The left operand decides the result's type. A text adds only the right side's text, so "ab" +
  // 5 stays "ab" with integer 0; an int adds the right side's integer field, which is 0 for "ab",
  // so 5 + "ab" is 5. An object on the left gives a plain 0 and the 1 is dropped.
  const Case cases[] = {
      {"int+int", CScriptValue(2), CScriptValue(3), 0, 5, ""},
      {"wraps", CScriptValue(INT32_MAX), CScriptValue(1), 0, INT32_MIN, ""},
      {"text+int", CScriptValue("ab"), CScriptValue(5), 1, 0, "ab"},
      {"int+text", CScriptValue(5), CScriptValue("ab"), 0, 5, ""},
      {"text+text", CScriptValue("ab"), CScriptValue("cd"), 1, 0, "abcd"},
      {"object+int", sprite, CScriptValue(1), 0, 0, ""},
  };
  for (const Case& c : cases) {
    CScriptValue out;
    c.left.Add(out, c.right);
    EXPECT_EQ(out.GetType(), c.type) << c.name;
    EXPECT_EQ(out.GetInt(), c.value) << c.name;
    EXPECT_EQ(out.GetOwnText(), c.text) << c.name;
  }
  EXPECT_FALSE(CScriptValue("1").Equals(CScriptValue(1)));
  EXPECT_TRUE(CScriptValue("x").Equals(CScriptValue("x")));
  EXPECT_TRUE(CScriptValue(4).Differs(CScriptValue(5)));
  CScriptValue other;
  // The object pointers differ, null against a real address, so equality cannot be comparing them.
  other.SetObject6(nullptr, script::Liveness());
  EXPECT_TRUE(sprite.Equals(other)) << "objects of one type with empty texts are equal";
}

TEST(ScriptValue, BinaryLayout) {
  // type 1, int 0, length 3, the three bytes of "あ".
  const std::vector<uint8_t> expected = {1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0xE3, 0x81, 0x82};
  EXPECT_EQ(Bytes(CScriptValue("あ")), expected);

  // The writer takes the value's own fields, never the referenced value's.
  script::ValueBank bank(1);
  bank[0] = CScriptValue("zz");
  CScriptValue ref = bank.MakeReference(0);
  // On a reference SetInt writes the value's own field, not bank[0]. The bytes therefore hold type
  // 2, then -2 as FE FF FF FF, then length 0, with no trace of "zz".
  ref.SetInt(-2);
  const std::vector<uint8_t> own = {2, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(ref), own);

  CScriptValue back;
  std::vector<uint8_t> bytes = Bytes(ref);
  script::ByteReader r(bytes);
  ASSERT_TRUE(back.ReadFrom(r));
  EXPECT_EQ(back.GetType(), 2);
  EXPECT_FALSE(back.HasReference()) << "a read value has no referent";
}

TEST(ScriptValue, ReaderEdgeCases) {
  {
    // Length 4, bytes "ab", 0, "c": the text ends at the zero.
    const std::vector<uint8_t> in = {1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 0, 'c'};
    script::ByteReader r(in);
    CScriptValue v;
    ASSERT_TRUE(v.ReadFrom(r));
    EXPECT_EQ(v.GetOwnText(), "ab");
    // All four declared bytes are consumed although the text stops after two, so a value stored
    // next would be read from its proper start.
    EXPECT_TRUE(r.at_end());
  }
  // The last length is the wrapping one: 12 header bytes plus 0xFFFFFFFF is 11 in 32 bits, which
  // would seem to fit in the 13 bytes given.
  const std::vector<std::vector<uint8_t>> refused = {
      {},
      {1, 0, 0, 0, 0, 0, 0},
      {1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 'a'},              // length past the end
      {1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a'},  // length that would wrap
  };
  for (const auto& in : refused) {
    script::ByteReader r(in);
    CScriptValue v(77);
    EXPECT_FALSE(v.ReadFrom(r));
    EXPECT_EQ(v.GetInt(), 77) << "a refused read leaves the value alone";
    EXPECT_EQ(r.position(), 0u);
  }
}

TEST(ScriptValue, ClearValueVectorKeepsLinks) {
  script::ValueBank target(1);
  std::vector<CScriptValue> values = {CScriptValue("t"), target.MakeReference(0)};
  // Type and text are reset but the link is kept, so the second value ends as type 0 that still
  // has a referent.
  ClearValueVector(values);
  EXPECT_EQ(values[0].GetType(), 0);
  EXPECT_EQ(values[0].GetOwnText(), "");
  EXPECT_TRUE(values[1].HasReference());
  EXPECT_EQ(values[1].GetType(), 0);
}

}  // namespace
