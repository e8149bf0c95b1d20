/*
 * Checks how colon-separated key paths are split and then looked up in a parsed JSON document, and
 * how a node's children are listed and its members removed. Keys turns a split path into plain
 * strings for comparison, while Parse builds the document from literal text. The lookups hand back
 * raw node pointers, so the document stays in a local while its nodes are used.
 */
#include "core/base/json_key_path.h"

#include <gtest/gtest.h>

namespace {

// A parse error is recorded as a failure without stopping the test, and the document is returned
// either way.
std::unique_ptr<CProfileJsonDocument> Parse(const char* text) {
  auto doc = std::make_unique<CProfileJsonDocument>(CStringUTF8(text));
  EXPECT_FALSE(doc->HasError()) << doc->GetErrorText().str();
  return doc;
}

std::vector<std::string> Keys(const char* path) {
  std::vector<std::string> out;
  for (const CStringUTF8& k : JsonSplitKeyPath(CStringUTF8(path))) out.push_back(k.str());
  return out;
}

TEST(JsonKeyPath, Split) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Keys("a:b"), (V{"a", "b"}));
  EXPECT_EQ(Keys("a::b"), (V{"a", "", "b"}));
  // One trailing separator adds no key, while a leading or doubled one yields an empty key.
  EXPECT_EQ(Keys("a:b:"), (V{"a", "b"}));
  EXPECT_EQ(Keys(":a"), (V{"", "a"}));
  EXPECT_EQ(Keys(""), V{});
  EXPECT_EQ(Keys("名前:値"), (V{"名前", "値"}));
}

TEST(JsonKeyPath, FindPath) {
  // Members with empty names sit under "a" and "e" so that empty keys have something to match.
  auto doc = Parse(R"({"a":{"b":1,"":{"x":2}},"list":[{"x":1}],"e":{"":3}})");
  struct Case {
    const char* path;
    const char* found;  // the node's text, "root", or null for a miss
  };
  const Case cases[] = {
      {"", "root"},        {"a:b", "1"},          {"a:c", nullptr},
      {"a:b:c", nullptr},  {"list:0:x", nullptr},                // arrays are not entered
      {"list:0", nullptr}, {"a::x", "2"},         {"e::", "3"},  // keys e and the empty name
      {"zz", nullptr},     {"a:b:", "1"},
  };
  for (const Case& c : cases) {
    // "e::" loses only its last empty piece, leaving the keys "e" and "", which lead to 3.
    IProfileJson* node = JsonFindPath(JsonSplitKeyPath(CStringUTF8(c.path)), doc.get());
    // The null check comes first because a std::string must not be built from a null pointer.
    if (c.found == nullptr) {
      EXPECT_EQ(node, nullptr) << c.path;
    } else if (std::string(c.found) == "root") {
      EXPECT_EQ(node, doc->GetRoot()) << c.path;
    } else {
      // The assertion ends the test on a miss, before the next line dereferences the node.
      ASSERT_NE(node, nullptr) << c.path;
      EXPECT_EQ(node->GetString().str(), c.found) << c.path;
    }
  }
  EXPECT_NE(JsonFindPath({CStringUTF8("e"), CStringUTF8("")}, doc.get()), nullptr)
      << "an empty key matches a member whose name is empty";
  EXPECT_EQ(JsonFindPath({CStringUTF8("a")}, nullptr), nullptr);
  CProfileJsonDocument rootless;
  EXPECT_EQ(JsonFindPath({}, &rootless), nullptr);
  EXPECT_FALSE(JsonHasMember(&rootless, CStringUTF8("a")));
  EXPECT_TRUE(JsonHasMember(doc.get(), CStringUTF8("list")));
  // "b" exists only inside "a", so the check covers top-level members alone.
  EXPECT_FALSE(JsonHasMember(doc.get(), CStringUTF8("b")));
}

TEST(JsonKeyPath, ChildrenKeepFileOrder) {
  auto doc = Parse(R"({"z":1,"a":2,"arr":[5,6],"v":7})");
  std::vector<std::string> names;
  for (IProfileJson* child : JsonGetChildren(doc->GetRoot()))
    names.push_back(child->GetName().str());
  EXPECT_EQ(names, (std::vector<std::string>{"z", "a", "arr", "v"}));
  EXPECT_EQ(JsonGetChildren(doc->GetMember(CStringUTF8("arr"))).size(), 2u);
  EXPECT_TRUE(JsonGetChildren(doc->GetMember(CStringUTF8("v"))).empty()) << "a value has none";
  EXPECT_TRUE(JsonGetChildren(nullptr).empty());
  // The copy does not follow later changes.
  std::vector<IProfileJson*> before = JsonGetChildren(doc->GetRoot());
  doc->GetRoot()->AddValue(CStringUTF8("new"), kJsonInt);
  EXPECT_EQ(before.size(), 4u);
}

TEST(JsonKeyPath, RemoveMember) {
  auto doc = Parse(R"({"a":1,"b":{"deep":[1,2]},"c":3})");
  JsonRemoveMember(doc->GetRoot(), CStringUTF8("missing"));
  JsonRemoveMember(doc->GetMember(CStringUTF8("a")), CStringUTF8("a"));  // a value: nothing
  JsonRemoveMember(doc->GetRoot(), CStringUTF8("b"));
  EXPECT_EQ(doc->ToText().value_or(""), "{\n    \"a\": 1,\n    \"c\": 3\n}");

  // A repeated name: every member of that name goes, none is left unreachable.
  auto dup = Parse(R"({"k":1,"x":0,"k":2})");
  JsonRemoveMember(dup->GetRoot(), CStringUTF8("k"));
  EXPECT_EQ(dup->ToText().value_or(""), "{\n    \"x\": 0\n}");
  // The saved text shows the remaining children; this checks that lookup by name has forgotten "k"
  // too.
  EXPECT_FALSE(dup->GetRoot()->HasMember(CStringUTF8("k")));
}

}  // namespace
