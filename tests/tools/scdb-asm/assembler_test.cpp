#include "tools/scdb-asm/assembler.h"

#include <gtest/gtest.h>

#include "script/script.h"

namespace {

std::vector<uint8_t> CodeOf(const std::vector<uint8_t>& image) {
  auto parsed = script::ParseScriptImage(image);
  EXPECT_NE(parsed, nullptr);
  if (!parsed) return {};
  return std::vector<uint8_t>(image.begin() + parsed->code_offset, image.end());
}

TEST(ScdbAsm, InstructionsAssembleToTheirBytes) {
  struct Case {
    const char* source;
    std::vector<uint8_t> code;
  };
  const Case cases[] = {
      {"push 5\npush 3\nsub", {50, 0, 0, 0, 5, 50, 0, 0, 0, 3, 53}},
      {"push -7", {50, 0xFF, 0xFF, 0xFF, 0xF9}},
      {"op 50 0x01020304", {50, 1, 2, 3, 4}},
      {"escape 1 {\n text \"ab\"\n}\nend", {26, 1, 20, 'a', 'b', 0, 0, 0}},
      {"escape 0", {26, 0}},
      {"op 30\nbytes 1 2", {30, 1, 2}},
      {"pushs \"a\\n\\x01\"", {51, 'a', '\n', 1, 0}},
      {"marker 1 -1", {24, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"top:\nop 30\njmp top\njz 9", {30, 22, 0, 0, 0, 0, 21, 0, 0, 0, 9}},
      // The choice jumps to the first byte after its caption and the caption's end.
      {"choice {\n text \"c\"\n}", {25, 0, 0, 0, 9, 20, 'c', 0, 0}},
      // Arguments are written in pop order and pushed last first.
      {"call 0 2 16 \"s\"", {51, 's', 0, 50, 0, 0, 0, 16, 50, 0, 0, 0, 2, 50, 0, 0, 0, 0, 23}},
      // Labels in a nested block count from the block's start.
      {"escape 1 {\n op 30\n in:\n jmp in\n}", {26, 1, 30, 22, 0, 0, 0, 1, 0}},
      {"read.local\nassign.frame\ndrop\ndrop2\nresult\nreturn", {10, 17, 250, 254, 255, 1}},
      // A plug-in function: mode, argument count, id, base name, sub-function 1
      // of the kind's module, the offset after the body, the body.
      {"function \"u\" 3 2 1\n return\nend function\nend",
       {50, 0, 0, 0, 1, 50, 0, 0, 0, 2, 50, 0, 0, 0, 3, 51, 'u', 0, 50, 0, 0, 0, 1, 50, 0, 0, 0,
        11, 23, 0, 0, 0, 34, 1, 0}},
      {"function \"fx.anime\" 0 0 0\nend function",
       {50, 0, 0, 0, 0, 50, 0, 0, 0, 0, 50, 0, 0, 0, 0, 51, 'f', 'x', 0, 50, 0, 0, 0, 1, 50, 0, 0,
        0, 13, 23, 0, 0, 0, 34}},
  };
  for (const Case& c : cases) {
    const scdb_asm::AssembleResult r = scdb_asm::assemble(c.source);
    ASSERT_TRUE(r.ok) << c.source << ": " << r.error;
    EXPECT_EQ(CodeOf(r.bytes), c.code) << c.source;
  }
}

TEST(ScdbAsm, HeaderFields) {
  const std::vector<uint8_t> image = scdb_asm::assemble_or_throw(
      ".source \"名前\"\n.locals 3\n.labels b a\na:\nop 30\nb:\nmarker #a 0\nend");
  auto parsed = script::ParseScriptImage(image);
  ASSERT_NE(parsed, nullptr);
  EXPECT_TRUE(parsed->has_magic);
  EXPECT_EQ(parsed->local_count, 3u);
  EXPECT_EQ(parsed->source_name, "名前");
  ASSERT_EQ(parsed->label_count, 2u);
  uint32_t at = 0;
  ASSERT_TRUE(parsed->label(0, at));
  EXPECT_EQ(at, 1u);
  ASSERT_TRUE(parsed->label(1, at));
  EXPECT_EQ(at, 0u);
  // "#a" is the index of "a" in the label table.
  EXPECT_EQ(CodeOf(image)[5], 1);
}

TEST(ScdbAsm, ListingAssemblesBackToTheSameBytes) {
  const char* source = R"(
.source "round"
.locals 2
.labels start loop
start:
    push 5
    pushs "tab\there \"q\""
    text "あいう"
    escape 1 {
        push 1
        jz out
        text "x"
    out:
        text "y"
    }
    choice {
        text "cap"
    }
    choice start
    call 0 9 500
loop:
    marker #loop 7
    jmp loop
    op 99
    end
)";
  const std::vector<uint8_t> first = scdb_asm::assemble_or_throw(source);
  const std::string listing = scdb_asm::disassemble(first);
  const scdb_asm::AssembleResult again = scdb_asm::assemble(listing);
  ASSERT_TRUE(again.ok) << again.error << "\n" << listing;
  EXPECT_EQ(again.bytes, first) << listing;
  EXPECT_NE(listing.find("escape 1 {"), std::string::npos);
  EXPECT_NE(listing.find("text \"あいう\""), std::string::npos);
}

TEST(ScdbAsm, ErrorsNameTheLine) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"push", "line 1:"},
      {"nop\n", "line 1: unknown instruction"},
      {"end\njmp nowhere", "line 2: unknown label"},
      {"escape 1 {\n text \"a\"\n", "line 1: block not closed"},
      {"}", "line 1:"},
      {"pushs \"a\\0b\"", "zero byte"},
      {".labels x", "unknown label"},
      {"push 99999999999", "bad integer"},
      {"a:\na:", "defined twice"},
      {"escape 1 {\n.locals 2\n}", "directives belong outside blocks"},
      {"function \"a\" 0 0 0\n return", "line 1: function not closed"},
      {"function \"a\" 0 0 0\nfunction \"b\" 0 0 0", "line 2: function blocks do not nest"},
      {"end function", "line 1: 'end function' without a function"},
      {"escape 1 {\n function \"a\" 0 0 0\n}", "top level"},
      {"function \"a\" 0 0", "BASE ID ARGC MODE"},
  };
  for (const Case& c : cases) {
    const scdb_asm::AssembleResult r = scdb_asm::assemble(c.source);
    EXPECT_FALSE(r.ok) << c.source;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.source << " -> " << r.error;
  }
}

TEST(ScdbAsm, ListingOfDamagedImagesSaysSo) {
  EXPECT_NE(scdb_asm::disassemble(std::vector<uint8_t>(5, 0)).find("shorter than the header"),
            std::string::npos);
  std::vector<uint8_t> image = scdb_asm::assemble_or_throw("push 1\nend");
  image.resize(image.size() - 3);  // cut the push operand
  EXPECT_NE(scdb_asm::disassemble(image).find("truncated"), std::string::npos);
}

}  // namespace
