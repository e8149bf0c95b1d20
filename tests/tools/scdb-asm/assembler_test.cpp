/*
 * Checks the script assembler and its disassembler against each other and against bytes written
 * out by hand. Sources are assembled into images, and the engine's own parser then finds the
 * header fields and the start of the code, so the header layout isn't repeated here. Round trips
 * compare images and not listings, because one image can be written in several ways. The remaining
 * tests cover error messages, the nesting limit, the listing of unclosed blocks in bounded time,
 * and damaged images.
 */
#include "tools/scdb-asm/assembler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "script/script.h"

namespace {

std::string repeat(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// Cuts the header off, so expected bytes and jump targets both count from the first instruction.
// An image the parser refuses records a failure and gives no code.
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
  // Operands are 4 bytes, high byte first, so -7 is FF FF FF F9. In the escape case the three
  // closing zeros are the end of the text, the end of the block and the "end" instruction. In the
  // choice case, 1 opcode byte, 4 address bytes, 3 bytes of text and 1 closing zero make the
  // target 9.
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
  };
  for (const Case& c : cases) {
    const scdb_asm::AssembleResult r = scdb_asm::assemble(c.source);
    // Stops here on failure, since the bytes of a failed run are not worth parsing.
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
  // The table follows the order of .labels, not of the code: entry 0 is b, which stands after the
  // one-byte "op 30", and entry 1 is a at 0. The code begins 30, 24, 0, 0, 0, 1, so byte 5 checked
  // at the end is the low byte of the marker's first operand.
  ASSERT_TRUE(parsed->label(0, at));
  EXPECT_EQ(at, 1u);
  ASSERT_TRUE(parsed->label(1, at));
  EXPECT_EQ(at, 0u);
  // "#a" is the index of "a" in the label table.
  EXPECT_EQ(CodeOf(image)[5], 1);
}

TEST(ScdbAsm, ListingAssemblesBackToTheSameBytes) {
  // A raw string, so the backslashes reach the assembler: "tab\there" is tab, a tab character, and
  // here. The source uses a label inside a block, a choice with a block and one with a label, and
  // a code given by number.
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
  // The listing is printed on failure because it shows which instruction was written differently.
  EXPECT_EQ(again.bytes, first) << listing;
  EXPECT_NE(listing.find("escape 1 {"), std::string::npos);
  EXPECT_NE(listing.find("text \"あいう\""), std::string::npos);
}

TEST(ScdbAsm, ErrorsNameTheLine) {
  struct Case {
    // Owns its text, since two cases build theirs at run time; a pointer would be left dangling
    // once the table is initialised.
    std::string source;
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
      // Deeper than the engine runs: refused, never a native stack overflow.
      {(repeat("escape 1 {\n", 4000) + repeat("}\n", 4000)).c_str(), "line 65: blocks nested"},
      {(repeat("choice {\n", 5000) + repeat("}\n", 5000)).c_str(), "line 65: blocks nested"},
  };
  for (const Case& c : cases) {
    const scdb_asm::AssembleResult r = scdb_asm::assemble(c.source);
    EXPECT_FALSE(r.ok) << c.source.substr(0, 80);
    // The message only has to contain the expected part, so its other wording can change.
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.source.substr(0, 80) << " -> " << r.error;
  }
}

TEST(ScdbAsm, NestingToTheEnginesCapRoundTrips) {
  // 32 + 31 = 63 open blocks, closed by 63 braces, just inside the limit that the errors above
  // show. Both kinds of block are nested, so each has to count towards the same depth on the way
  // out and back.
  const std::string source =
      repeat("escape 1 {\n", 32) + repeat("choice {\n", 31) + "text \"deep\"\n" + repeat("}\n", 63) + "end";
  const std::vector<uint8_t> image = scdb_asm::assemble_or_throw(source);
  EXPECT_EQ(scdb_asm::assemble_or_throw(scdb_asm::disassemble(image)), image);
}

TEST(ScdbAsm, ListingOfBlocksThatNeverEndIsLinear) {
  // The header, then escape 1 thirty times with no end anywhere (84 bytes): each
  // level used to search every level below it again.
  std::vector<uint8_t> image = scdb_asm::assemble_or_throw(".locals 0\n");
  // An image without code is the header alone; the offsets expected below rely on that.
  ASSERT_EQ(image.size(), 24u);
  // 0x1A is 26, the escape opcode, followed by its argument 1.
  for (int i = 0; i < 30; ++i) image.insert(image.end(), {0x1A, 0x01});
  const auto start = std::chrono::steady_clock::now();
  const std::string listing = scdb_asm::disassemble(image);
  // A generous limit for 84 bytes: it allows for a slow machine but not for work that doubles with
  // each level.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  // The thirtieth escape starts at 29 * 2 = 58, which is 003A. It is listed without a brace
  // because its block is not closed.
  EXPECT_NE(listing.find("escape 1  ; 003A"), std::string::npos) << listing;
  // Fifty thousand levels that do end: listed to the cap, then as plain code.
  std::vector<uint8_t> deep = scdb_asm::assemble_or_throw(".locals 0\n");
  for (int i = 0; i < 50000; ++i) deep.insert(deep.end(), {0x1A, 0x01});
  // One zero closes each level, so every block has an end and only the depth is extreme.
  deep.insert(deep.end(), 50000, 0);
  const std::string deep_listing = scdb_asm::disassemble(deep);
  // Whatever form the levels beyond the cap are listed in, they must assemble to the same bytes.
  EXPECT_EQ(scdb_asm::assemble_or_throw(deep_listing), deep);
}

TEST(ScdbAsm, ListingOfDamagedImagesSaysSo) {
  EXPECT_NE(scdb_asm::disassemble(std::vector<uint8_t>(5, 0)).find("shorter than the header"),
            std::string::npos);
  std::vector<uint8_t> image = scdb_asm::assemble_or_throw("push 1\nend");
  // The code is 50, 0, 0, 0, 1, 0. Dropping three bytes takes "end" and half of the operand, and
  // leaves the opcode with two bytes.
  image.resize(image.size() - 3);  // cut the push operand
  EXPECT_NE(scdb_asm::disassemble(image).find("truncated"), std::string::npos);
}

}  // namespace
