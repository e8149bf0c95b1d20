// The JSON node tree: kinds and texts of parsed values, the getters and
// setters over the text, writing back by kind, and the walks by name and index.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/base/profile_json.h"
#include "core/base/profile_json_document.h"

namespace {

// The text a document made from `json` saves, for one-line comparisons: the
// pretty output with its line breaks and indentation removed.
std::string compact(const CProfileJsonDocument& doc) {
  std::string out;
  bool in_string = false;
  for (char c : doc.ToText().value_or("<no root>")) {
    if (c == '"') in_string = !in_string;
    if (!in_string && (c == '\n' || c == ' ')) continue;
    out += c;
  }
  return out;
}

TEST(JsonNodeTest, ParsedKindsTextsAndWrittenForms) {
  struct Case {
    const char* json;  // the value of member "v"
    JsonNodeKind kind;
    const char* text;
    const char* written;  // how a save writes the member back
  };
  const Case cases[] = {
      {"true", kJsonBool, "1", "true"},
      {"false", kJsonBool, "0", "false"},
      {"42", kJsonInt64 | kJsonInt, "42", "42"},
      {"-7", kJsonInt64 | kJsonInt, "-7", "-7"},
      {"1.25", kJsonDouble | kJsonFloat, "1.250000", "1.25"},
      {"0.1234567", kJsonDouble | kJsonFloat, "0.123457", "0.123457"},
      {"1e300", kJsonDouble, nullptr, "1e300"},
      {"\"abc\"", kJsonString, "abc", "\"abc\""},
      {"\"a\\u0000b\"", kJsonString, "a", "\"a\""},
      {"null", 0, "", "null"},
      // Numbers beyond 32 bits keep their full text and are written back
      // unchanged; the 32-bit getters answer the low bits (below).
      {"3000000000", kJsonInt64, "3000000000", "3000000000"},
      {"-9223372036854775808", kJsonInt64, "-9223372036854775808", "-9223372036854775808"},
      {"18446744073709551615", 0, "", "18446744073709551615"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    CProfileJsonDocument doc(CStringUTF8(std::string("{\"v\":") + c.json + "}"));
    ASSERT_FALSE(doc.HasError()) << doc.GetErrorText().str();
    IProfileJson* v = doc.GetMember("v");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetKind(), c.kind);
    if (c.text) {
      EXPECT_EQ(v->GetString().str(), c.text);
    }
    EXPECT_EQ(compact(doc), std::string("{\"v\":") + c.written + "}");
  }
}

TEST(JsonNodeTest, WideIntegerGettersAnswerLowBits) {
  CProfileJsonDocument doc(CStringUTF8("{\"big\":3000000000,\"small\":42}"));
  IProfileJson* big = doc.GetMember("big");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->GetInt(), -1294967296);
  EXPECT_EQ(big->GetUInt(), 3000000000u);
  EXPECT_EQ(big->GetDouble(), 3000000000.0);

  // Writing the same unsigned value back keeps the number.
  big->SetUInt(3000000000u);
  EXPECT_EQ(compact(doc), "{\"big\":3000000000,\"small\":42}");
  big->SetInt(-5);
  EXPECT_EQ(compact(doc), "{\"big\":-5,\"small\":42}");

  IProfileJson* small = doc.GetMember("small");
  EXPECT_EQ(small->GetInt(), 42);
  small->SetInt(7);
  EXPECT_EQ(small->GetString().str(), "7");
  EXPECT_EQ(compact(doc), "{\"big\":-5,\"small\":7}");
  // A 32-bit node keeps the bits of an unsigned value as a signed number.
  small->SetUInt(4294967295u);
  EXPECT_EQ(small->GetUInt(), 4294967295u);
  EXPECT_EQ(small->GetInt(), -1);
}

TEST(JsonNodeTest, SettersKeepTheKindAndWritingConvertsTheText) {
  CProfileJsonDocument doc(CStringUTF8("{\"i\":1,\"s\":\"x\",\"b\":false,\"d\":0.5,\"j\":2}"));
  doc.GetMember("i")->SetString("abc");  // not a number: written as 0
  doc.GetMember("j")->SetString("12");
  doc.GetMember("s")->SetInt(5);  // a string node stays a string
  doc.GetMember("b")->SetBool(true);
  doc.GetMember("d")->SetDouble(2.0);
  EXPECT_EQ(doc.GetMember("d")->GetString().str(), "2.000000");
  EXPECT_EQ(compact(doc), "{\"i\":0,\"s\":\"5\",\"b\":true,\"d\":2.0,\"j\":12}");

  // A text that does not convert to a finite double still writes valid JSON.
  doc.GetMember("d")->SetString("1e999");
  EXPECT_EQ(compact(doc), "{\"i\":0,\"s\":\"5\",\"b\":true,\"d\":null,\"j\":12}");
}

TEST(JsonNodeTest, GetBoolIsTrueOnlyForTheTextOne) {
  IProfileJsonObject root;
  IProfileJson* v = root.AddValue("v", kJsonString);
  for (const char* text : {"0", "01", "2", "true", ""}) {
    v->SetString(text);
    EXPECT_FALSE(v->GetBool()) << text;
  }
  v->SetString("1");
  EXPECT_TRUE(v->GetBool());
}

TEST(JsonNodeTest, ArraysAreAddressedByDecimalNames) {
  CProfileJsonDocument doc(CStringUTF8("{\"a\":[10,20,30]}"));
  IProfileJson* a = doc.GetMember("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetKind(), kJsonArray);
  ASSERT_NE(a->GetMember("2"), nullptr);
  EXPECT_EQ(a->GetMember("2")->GetInt(), 30);
  EXPECT_EQ(a->GetAt(0)->GetInt(), 10);
  // A name that is not a number finds nothing (it does not fall back to 0).
  for (const char* name : {"abc", "", "1x", " "}) EXPECT_EQ(a->GetMember(name), nullptr) << name;
  EXPECT_FALSE(a->HasMember("0"));

  // Out of range: the standard out-of-range error with the index as its text.
  for (const char* name : {"5", "3", "-1"}) {
    try {
      a->GetMember(name);
      ADD_FAILURE() << "no throw for " << name;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), name);
    }
  }
  EXPECT_THROW(a->GetAt(3), std::out_of_range);
  EXPECT_EQ(static_cast<IProfileJsonArray*>(a)->FindAt(3), nullptr);
}

TEST(JsonNodeTest, MissingMembersAnswerNullAndAddNothing) {
  CProfileJsonDocument doc(CStringUTF8("{\"a\":{\"b\":1}}"));
  EXPECT_EQ(doc.GetMember("x"), nullptr);
  EXPECT_FALSE(doc.GetRoot()->HasMember("x"));
  IProfileJson* a = doc.GetMember("a");
  EXPECT_EQ(a->GetMember("c"), nullptr);
  EXPECT_FALSE(a->HasMember("c"));
  EXPECT_EQ(a->GetMember("b")->GetMember("x"), nullptr);  // below a value
  EXPECT_EQ(compact(doc), "{\"a\":{\"b\":1}}");
}

TEST(JsonNodeTest, GetOrAddMemberCreatesOnlyWhenMissing) {
  CProfileJsonDocument doc(CStringUTF8("{\"Text\":{\"Speed\":3}}"));
  IProfileJson* text = doc.GetOrAddMember("Text", kJsonObject);
  EXPECT_EQ(text, doc.GetMember("Text"));
  EXPECT_EQ(text->GetOrAddMember("Speed", kJsonInt)->GetInt(), 3);
  IProfileJson* fresh = doc.GetOrAddMember("Game", kJsonObject)->GetOrAddMember("Auto", kJsonBool);
  EXPECT_EQ(fresh->GetString().str(), "0");
  fresh->SetBool(true);
  doc.GetOrAddMember("Name", kJsonString)->SetString("n");
  doc.GetOrAddMember("List", kJsonArray)->AddValue("", kJsonInt);
  EXPECT_EQ(compact(doc),
            "{\"Text\":{\"Speed\":3},\"Game\":{\"Auto\":true},\"Name\":\"n\",\"List\":[0]}");
  // Values never add; arrays only find.
  EXPECT_EQ(fresh->GetOrAddMember("x", kJsonInt), nullptr);
  EXPECT_EQ(doc.GetMember("List")->GetOrAddMember("0", kJsonInt)->GetInt(), 0);
  EXPECT_EQ(doc.GetMember("List")->GetOrAddMember("1", kJsonInt), nullptr);
}

TEST(JsonNodeTest, AddAndInsertKeepOrderAndNewValueTexts) {
  IProfileJsonObject root;
  EXPECT_EQ(root.AddValue("s", kJsonString)->GetString().str(), "");
  EXPECT_EQ(root.AddValue("n", kJsonInt)->GetString().str(), "0");
  auto* list = static_cast<IProfileJsonArray*>(root.AddArray("list"));
  list->AddValue("ignored", kJsonInt)->SetInt(2);
  list->InsertValue(0, kJsonInt)->SetInt(1);
  list->InsertObject(2)->AddValue("k", kJsonBool);
  EXPECT_EQ(list->InsertArray(5), nullptr);
  EXPECT_EQ(list->InsertArray(-1), nullptr);
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetAt(1)->GetName().str(), "");
  // A name added twice is written twice; lookups find the first.
  root.AddValue("n", kJsonString)->SetString("second");
  EXPECT_EQ(root.GetMember("n")->GetKind(), kJsonInt);

  CProfileJsonDocument doc;
  auto owned = std::make_unique<IProfileJsonObject>();
  IProfileJsonObject* raw = owned.get();
  doc.SetRoot(std::move(owned));
  raw->AddValue("s", kJsonString);
  raw->AddValue("", kJsonInt);      // an empty member name still gets its key
  raw->AddValue("x", kJsonObject);  // a value without a scalar kind
  EXPECT_EQ(compact(doc), "{\"s\":\"\",\"\":0,\"x\":null}");
}

TEST(JsonNodeTest, RemoveMemberAndRemoveAt) {
  CProfileJsonDocument doc(CStringUTF8("{\"a\":1,\"b\":2,\"c\":3,\"b\":4,\"l\":[1,2,3]}"));
  IProfileJsonObject* root = doc.GetRoot();
  // Each duplicate is built from its own value; the map finds the first.
  EXPECT_EQ(root->GetCount(), 5);
  EXPECT_EQ(root->GetMember("b")->GetInt(), 2);
  EXPECT_TRUE(root->RemoveMember("b"));
  EXPECT_EQ(root->GetMember("b")->GetInt(), 4);
  EXPECT_FALSE(root->RemoveMember("zz"));
  auto* list = static_cast<IProfileJsonArray*>(root->GetMember("l"));
  EXPECT_TRUE(list->RemoveAt(1));
  EXPECT_FALSE(list->RemoveAt(2));
  EXPECT_EQ(compact(doc), "{\"a\":1,\"c\":3,\"b\":4,\"l\":[1,3]}");
}

TEST(JsonNodeTest, ChildrenKeepFileOrder) {
  CProfileJsonDocument doc(CStringUTF8("{\"z\":1,\"a\":2,\"m\":[true,\"t\"]}"));
  const auto children = doc.GetRoot()->GetChildren();
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0]->GetName().str(), "z");
  EXPECT_EQ(children[1]->GetName().str(), "a");
  const auto elements = children[2]->GetChildren();
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0]->GetKind(), kJsonBool);
  EXPECT_EQ(elements[1]->GetString().str(), "t");
  EXPECT_TRUE(children[0]->GetChildren().empty());
}

}  // namespace
