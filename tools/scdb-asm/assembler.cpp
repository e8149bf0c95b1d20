/*
 * Turns assembly text into a script image in memory. The source is cut into lines of tokens,
 * .labels is read ahead of everything else, and then one walk over the lines writes code into
 * blocks. A jump to a label leaves a gap that is filled once its block is complete, and nested
 * blocks are assembled by recursion over the same line cursor, then copied into their parent. Last
 * come the header, the source name, the label table and the code. Any error in the source throws a
 * Failure, which assemble() turns into a result.
 */
#include "tools/scdb-asm/assembler.h"

#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/base/codepage.h"
#include "core/base/limits.h"
#include "tools/scdb-asm/instructions.h"

namespace scdb_asm {
namespace {

// `text` holds what the token means, not its spelling: a string has its escapes replaced and no
// quotes, and a label definition has lost its colon. The kind must be checked too, since the
// string "5" and the word 5 have the same text.
struct Token {
  enum Kind { kWord, kString, kLabelDef, kOpen, kClose } kind = kWord;
  std::string text;
};

// `number` is the line in the source, counted from 1. tokenize drops lines without tokens, so
// `tokens` is never empty and run() can look at tokens[0] unchecked.
struct Line {
  int number = 0;
  std::vector<Token> tokens;
};

// Thrown for errors in the source and caught in assemble(). It doesn't derive from std::exception,
// so a handler for standard exceptions won't stop it.
struct Failure {
  std::string message;
};

[[noreturn]] void fail(int line, const std::string& what) {
  throw Failure{"line " + std::to_string(line) + ": " + what};
}

// The characters listed end a word even without a space, so "choice{" gives a word and an opening
// brace. A newline needs no mention, as lines are split before this is asked.
bool is_word_char(char c) {
  return c != ' ' && c != '\t' && c != '\r' && c != '"' && c != ';' && c != '{' && c != '}';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<Line> tokenize(std::string_view source) {
  std::vector<Line> lines;
  int number = 0;
  size_t pos = 0;
  while (pos <= source.size()) {
    // A last line without a newline ends at the size of the source; `pos` then becomes size + 1,
    // which ends the loop.
    size_t end = source.find('\n', pos);
    if (end == std::string_view::npos) end = source.size();
    const std::string_view text = source.substr(pos, end - pos);
    ++number;
    Line line;
    line.number = number;
    size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (c == ';') {
        // The rest of the line is a comment. A ';' inside quotes doesn't get here, because the
        // string branch consumes it.
        break;
      } else if (c == '{' || c == '}') {
        line.tokens.push_back({c == '{' ? Token::kOpen : Token::kClose, std::string(1, c)});
        ++i;
      } else if (c == '"') {
        std::string value;
        ++i;
        bool closed = false;
        while (i < text.size()) {
          char d = text[i++];
          if (d == '"') {
            closed = true;
            break;
          }
          if (d == '\\') {
            if (i >= text.size()) fail(number, "unfinished escape in a string");
            const char e = text[i++];
            switch (e) {
              case 'n':
                d = '\n';
                break;
              case 'r':
                d = '\r';
                break;
              case 't':
                d = '\t';
                break;
              case '0':
                d = '\0';
                break;
              case '\\':
                d = '\\';
                break;
              case '"':
                d = '"';
                break;
              case 'x': {
                // Exactly two digits are taken, so "\x412" is the byte 4 * 16 + 1 = 65 followed by
                // the character '2'.
                if (i + 2 > text.size() || hex_value(text[i]) < 0 || hex_value(text[i + 1]) < 0) {
                  fail(number, "\\x needs two hex digits");
                }
                d = static_cast<char>(hex_value(text[i]) * 16 + hex_value(text[i + 1]));
                i += 2;
                break;
              }
              default:
                fail(number, std::string("unknown escape \\") + e);
            }
          }
          value.push_back(d);
        }
        // `text` stops at the end of the line, so a string can't run on to the next one; a line
        // break inside it has to be written as \n.
        if (!closed) fail(number, "string not closed");
        line.tokens.push_back({Token::kString, value});
      } else {
        size_t j = i;
        while (j < text.size() && is_word_char(text[j])) ++j;
        std::string word(text.substr(i, j - i));
        // A colon makes a label only at the end of a word with something before it: "start:"
        // defines start, while ":" alone and "a:b" stay plain words.
        if (word.size() > 1 && word.back() == ':') {
          word.pop_back();
          line.tokens.push_back({Token::kLabelDef, word});
        } else {
          line.tokens.push_back({Token::kWord, word});
        }
        i = j;
      }
    }
    if (!line.tokens.empty()) lines.push_back(std::move(line));
    pos = end + 1;
  }
  return lines;
}

// Reads an optional sign, then decimal or 0x digits, with a magnitude of at most 32 bits: "-0x10"
// gives -16. An empty result means "not a number", which put_target and run() use to tell a raw
// offset from a label name, so widening what is accepted here takes names away from labels.
std::optional<int64_t> parse_number(const std::string& word) {
  std::string_view s = word;
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  // "0x" with nothing after it keeps base 10 and then fails at the 'x'.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  uint64_t value = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  // from_chars stops at the first character it can't use, so the end pointer must be compared as
  // well; otherwise "12ab" would pass as 12.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  if (value > 0xFFFFFFFFull) return std::nullopt;
  const int64_t v = static_cast<int64_t>(value);
  return negative ? -v : v;
}

// A four-byte operand waiting for its label. `at` is the operand's offset in the block's code, and
// `line` lets an unknown label be reported where it was used.
struct Fixup {
  uint32_t at;
  std::string name;
  int line;
};

// Label and fixup offsets count from the start of this block's own code. That is why a finished
// nested block can be copied anywhere into its parent without changing its jumps.
struct Block {
  std::vector<uint8_t> code;
  std::map<std::string, uint32_t> labels;
  std::vector<Fixup> fixups;

  void put_u8(uint8_t b) { code.push_back(b); }
  // Operands in code go high byte first: 258 becomes 00 00 01 02. The header and the label table
  // use the opposite order, through put32 in run().
  void put_be32(uint32_t v) {
    for (int i = 3; i >= 0; --i) code.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  // Overwrites four bytes in place and never grows the code, so the placeholder must already have
  // been written at `at`.
  void patch_be32(uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) code[at + i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
  }
};

struct Assembler {
  std::vector<Line> lines;
  // The index of the next unread line, shared by all nesting levels: a nested block moves it past
  // its '}', and the parent goes on from there.
  size_t next = 0;
  std::string source_name;
  int64_t locals = 0;
  std::vector<std::string> label_table;  // names or raw numbers
  int label_table_line = 0;
  // Owns the nested blocks for the whole run. Holding them by pointer keeps the reference in
  // nested_block valid when deeper blocks make this vector grow.
  std::vector<std::unique_ptr<Block>> blocks;
  int depth = 0;  // nesting of the block being read

  void put_text(Block& b, const Token& t, int line) {
    if (t.kind != Token::kString) fail(line, "expected a string");
    // A zero byte ends the text in the code, so one inside the string would cut it short and turn
    // the rest into instructions.
    if (t.text.find('\0') != std::string::npos)
      fail(line, "a string operand cannot hold a zero byte");
    for (char c : t.text) b.put_u8(static_cast<uint8_t>(c));
    b.put_u8(0);
  }

  void put_int(Block& b, const Token& t, int line) {
    if (t.kind == Token::kWord && t.text.size() > 1 && t.text[0] == '#') {
      // The index of a name in the label table (.labels is read before any code).
      const std::string wanted = t.text.substr(1);
      for (size_t i = 0; i < label_table.size(); ++i) {
        // Entries are compared as written. After ".labels a b c", the operand #c becomes 2; if a
        // name is listed twice, the first index is used.
        if (label_table[i] == wanted) {
          b.put_be32(static_cast<uint32_t>(i));
          return;
        }
      }
      fail(line, "'" + t.text + "' is not in .labels");
    }
    if (t.kind != Token::kWord) fail(line, "expected an integer");
    const auto v = parse_number(t.text);
    // Signed and unsigned spellings of 32 bits are both accepted: -1 and 4294967295 each become FF
    // FF FF FF.
    if (!v || *v < INT32_MIN || *v > UINT32_MAX) fail(line, "bad integer '" + t.text + "'");
    b.put_be32(static_cast<uint32_t>(*v));
  }

  void put_target(Block& b, const Token& t, int line) {
    if (t.kind != Token::kWord) fail(line, "expected a label");
    // A number is used as a raw offset in the block, with no check that an instruction starts
    // there. A label whose name reads as a number therefore can't be reached by name.
    if (const auto v = parse_number(t.text)) {
      b.put_be32(static_cast<uint32_t>(*v));
      return;
    }
    // Recorded before the placeholder is written, while the code size is still the operand's own
    // offset.
    b.fixups.push_back({static_cast<uint32_t>(b.code.size()), t.text, line});
    b.put_be32(0);
  }

  // Assembles a nested block opened on `line` (its '{' already consumed) into a
  // block of its own, ended by an end instruction. Answers its bytes.
  std::vector<uint8_t> nested_block(int line) {
    // The engine runs embedded code no deeper than this; deeper source is an
    // error here too, not a native stack overflow.
    if (depth >= base::kMaxCodeNesting) {
      fail(line, "blocks nested more than " + std::to_string(base::kMaxCodeNesting) + " deep");
    }
    ++depth;
    // Lowers the depth again on return and on a thrown Failure alike.
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{depth};
    auto owned = std::make_unique<Block>();
    Block& b = *owned;
    blocks.push_back(std::move(owned));
    if (!assemble_block(b, true)) fail(line, "block not closed");
    // The source writes no end instruction for a block; it is added here. A label just before the
    // '}' thus points at this end byte.
    b.put_u8(kOpEnd);
    resolve(b);
    return b.code;
  }

  // Must run after the whole block is read, so that jumps forward find their labels. The search
  // covers this block alone: a jump in a caption can't name a label of the code around it.
  void resolve(Block& b) {
    for (const Fixup& f : b.fixups) {
      auto it = b.labels.find(f.name);
      if (it == b.labels.end()) fail(f.line, "unknown label '" + f.name + "'");
      b.patch_be32(f.at, it->second);
    }
    b.fixups.clear();
  }

  void instruction(Block& b, const Line& ln, size_t first) {
    const std::vector<Token>& t = ln.tokens;
    const int line = ln.number;
    if (t[first].kind != Token::kWord) fail(line, "expected an instruction");
    std::string name = t[first].text;
    size_t arg = first + 1;
    // `arg` never exceeds t.size(), so the subtraction can't wrap. This checks for too few
    // operands; too many are caught at the end of the method.
    auto need = [&](size_t count) {
      if (t.size() - arg < count)
        fail(line, "'" + name + "' needs " + std::to_string(count) + " operand(s)");
    };
    if (name == "call") {
      need(2);
      // call MODULE SUB args... : arguments are written in pop order, so they are
      // pushed last first, then the sub-function, then the module.
      for (size_t i = t.size(); i-- > arg + 2;) {
        // For call 3 7 "a" 5 this loop writes a push of 5 and then of "a"; the lines after it push
        // 7, then 3, and add the call.
        if (t[i].kind == Token::kString) {
          b.put_u8(kOpPushText);
          put_text(b, t[i], line);
        } else {
          b.put_u8(kOpPushInt);
          put_int(b, t[i], line);
        }
      }
      b.put_u8(kOpPushInt);
      put_int(b, t[arg + 1], line);
      b.put_u8(kOpPushInt);
      put_int(b, t[arg], line);
      b.put_u8(kOpCall);
      return;
    }
    // Puts raw bytes into the code with no opcode. The disassembler lists a cut-off instruction
    // this way.
    if (name == "bytes") {
      need(1);
      for (; arg < t.size(); ++arg) {
        const auto v = t[arg].kind == Token::kWord ? parse_number(t[arg].text) : std::nullopt;
        if (!v || *v < 0 || *v > 255) fail(line, "bytes takes values from 0 to 255");
        b.put_u8(static_cast<uint8_t>(*v));
      }
      return;
    }
    int opcode = -1;
    // Gives the opcode by number. Its operands are still read in the shape the instruction table
    // states for that opcode, exactly as for a named instruction.
    if (name == "op") {
      need(1);
      const auto v = parse_number(t[arg].text);
      if (!v || *v < 0 || *v > 255) fail(line, "op needs an opcode from 0 to 255");
      opcode = static_cast<int>(*v);
      ++arg;
    } else if (const InstructionInfo* info = find_instruction(name)) {
      opcode = info->opcode;
    } else {
      fail(line, "unknown instruction '" + name + "'");
    }
    const InstructionInfo& info = instruction_info(static_cast<uint8_t>(opcode));
    b.put_u8(static_cast<uint8_t>(opcode));
    switch (info.operands) {
      case Operands::kNone:
        break;
      case Operands::kInt:
        need(1);
        put_int(b, t[arg++], line);
        break;
      case Operands::kTwoInts:
        need(2);
        put_int(b, t[arg++], line);
        put_int(b, t[arg++], line);
        break;
      case Operands::kTarget:
        need(1);
        put_target(b, t[arg++], line);
        break;
      case Operands::kText:
        need(1);
        put_text(b, t[arg++], line);
        break;
      case Operands::kChoice: {
        // choice [TARGET] { caption }: the caption code follows the operand;
        // without a target the jump lands right after the caption.
        std::optional<Token> target;
        if (arg < t.size() && t[arg].kind == Token::kWord) target = t[arg++];
        if (target && arg == t.size()) {
          // A bare choice: the caption code follows as ordinary code.
          put_target(b, *target, line);
          return;
        }
        if (arg >= t.size() || t[arg].kind != Token::kOpen)
          fail(line, "choice needs a { caption } block");
        ++arg;
        if (arg != t.size()) fail(line, "nothing may follow '{' on its line");
        const uint32_t operand_at = static_cast<uint32_t>(b.code.size());
        if (target) {
          put_target(b, *target, line);
        } else {
          b.put_be32(0);
        }
        const std::vector<uint8_t> caption = nested_block(line);
        b.code.insert(b.code.end(), caption.begin(), caption.end());
        // With the opcode at 10, the operand fills 11 to 14; a caption of 6 bytes, its end
        // included, fills 15 to 20, and the operand becomes 21. This has to wait for the insert,
        // as the caption's length isn't known earlier.
        if (!target) b.patch_be32(operand_at, static_cast<uint32_t>(b.code.size()));
        return;
      }
      case Operands::kEscape: {
        need(1);
        const auto v = parse_number(t[arg].text);
        if (!v || *v < 0 || *v > 255) fail(line, "escape needs a byte");
        ++arg;
        b.put_u8(static_cast<uint8_t>(*v));
        // Without a brace, escape 1 is written as just its two bytes, and the code after it comes
        // from the following lines.
        if (*v == 1 && arg < t.size()) {
          if (t[arg].kind != Token::kOpen) fail(line, "escape 1 takes a { code } block");
          ++arg;
          if (arg != t.size()) fail(line, "nothing may follow '{' on its line");
          const std::vector<uint8_t> code = nested_block(line);
          b.code.insert(b.code.end(), code.begin(), code.end());
          return;
        }
        break;
      }
    }
    if (arg != t.size()) fail(line, "too many operands for '" + name + "'");
  }

  // Reads statements into `b` until the end of the source (top level) or a
  // closing brace (nested). Answers false when a nested block hits the end.
  bool assemble_block(Block& b, bool nested) {
    while (next < lines.size()) {
      const Line& ln = lines[next++];
      const std::vector<Token>& t = ln.tokens;
      size_t first = 0;
      while (first < t.size() && t[first].kind == Token::kLabelDef) {
        // A label takes the current code size, the offset of whatever is written next. Several
        // labels may share a line or an offset, but a name can be defined once in a block.
        if (!b.labels.emplace(t[first].text, static_cast<uint32_t>(b.code.size())).second) {
          fail(ln.number, "label '" + t[first].text + "' defined twice");
        }
        ++first;
      }
      // A line of labels alone writes nothing, so its labels belong to the next instruction in the
      // block.
      if (first == t.size()) continue;
      if (t[first].kind == Token::kClose) {
        if (!nested) fail(ln.number, "'}' without a block");
        if (first + 1 != t.size()) fail(ln.number, "nothing may follow '}' on its line");
        return true;
      }
      if (t[first].kind == Token::kWord && !t[first].text.empty() && t[first].text[0] == '.') {
        if (nested) fail(ln.number, "directives belong outside blocks");
        directive(ln, first);
        continue;
      }
      instruction(b, ln, first);
    }
    // Running out of lines is the normal end at the top level, but means a missing '}' in a nested
    // block.
    return !nested;
  }

  void directive(const Line& ln, size_t first) {
    const std::vector<Token>& t = ln.tokens;
    const std::string& d = t[first].text;
    if (d == ".source") {
      if (t.size() != first + 2 || t[first + 1].kind != Token::kString)
        fail(ln.number, ".source needs one string");
      source_name = t[first + 1].text;
    } else if (d == ".locals") {
      const auto v = t.size() == first + 2 ? parse_number(t[first + 1].text) : std::nullopt;
      if (!v || *v < 0) fail(ln.number, ".locals needs a count");
      locals = *v;
    } else if (d == ".labels") {
      // The directive is met twice, once in the scan in run() and again in the main walk. The
      // stored line number tells that repeat from a second .labels; 0 can stand for "none yet"
      // because lines count from 1.
      if (label_table_line == ln.number) return;  // read by the first scan
      if (label_table_line != 0) fail(ln.number, "only one .labels directive");
      label_table_line = ln.number;
      for (size_t i = first + 1; i < t.size(); ++i) {
        if (t[i].kind != Token::kWord) fail(ln.number, ".labels takes label names or offsets");
        label_table.push_back(t[i].text);
      }
    } else {
      fail(ln.number, "unknown directive '" + d + "'");
    }
  }

  std::vector<uint8_t> run(std::string_view source) {
    lines = tokenize(source);
    for (const Line& ln : lines) {
      // Read ahead so that a #name operand works even above the .labels line. The entries stay as
      // text, since no label has an offset yet.
      if (ln.tokens[0].kind == Token::kWord && ln.tokens[0].text == ".labels") directive(ln, 0);
    }
    Block top;
    assemble_block(top, false);
    resolve(top);
    // Label-table entries: label names of the top level, or raw code offsets.
    std::vector<uint32_t> entries;
    for (const std::string& name : label_table) {
      // Entries are resolved only now, when all top-level labels are known. As with jump targets,
      // a number is taken as an offset.
      if (const auto v = parse_number(name)) {
        entries.push_back(static_cast<uint32_t>(*v));
        continue;
      }
      auto it = top.labels.find(name);
      if (it == top.labels.end()) fail(label_table_line, "unknown label '" + name + "' in .labels");
      entries.push_back(it->second);
    }
    std::vector<uint8_t> image;
    auto put32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) image.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const std::u16string name16 = Utf8ToWide(source_name);
    // Five 32-bit words make 20 bytes, followed by the name in UTF-16 with its terminator, rounded
    // up to a multiple of 4. The name "ab" gives 20 + 6 = 26, rounded to 28; with two label
    // entries the code then starts at 36.
    size_t header_end = 20 + (name16.size() + 1) * 2;
    header_end = (header_end + 3) & ~size_t{3};
    const uint32_t label_offset = static_cast<uint32_t>(header_end);
    const uint32_t code_offset = label_offset + static_cast<uint32_t>(entries.size() * 4);
    // The order of these five calls is the header layout. The disassembler reads the words at 0,
    // 4, 12 and 16 and skips the one at 8, which is written as zero.
    put32(kScdbMagicValue);
    put32(static_cast<uint32_t>(locals));
    put32(0);
    put32(label_offset);
    put32(code_offset);
    for (char16_t u : name16) {
      image.push_back(static_cast<uint8_t>(u));
      image.push_back(static_cast<uint8_t>(u >> 8));
    }
    image.push_back(0);
    image.push_back(0);
    // Pads with zeros up to label_offset, so the table written next starts exactly where the
    // header says.
    image.resize(header_end, 0);
    for (uint32_t e : entries) put32(e);
    image.insert(image.end(), top.code.begin(), top.code.end());
    return image;
  }
};

}  // namespace

AssembleResult assemble(std::string_view source) {
  AssembleResult result;
  try {
    Assembler a;
    result.bytes = a.run(source);
    result.ok = true;
  } catch (const Failure& f) {
    result.error = f.message;
  }
  return result;
}

std::vector<uint8_t> assemble_or_throw(std::string_view source) {
  AssembleResult r = assemble(source);
  if (!r.ok) throw std::runtime_error(r.error);
  // A member of a local isn't moved on return by itself, so without std::move the bytes would be
  // copied.
  return std::move(r.bytes);
}

}  // namespace scdb_asm
