/*
 * Turns a script image back into assembly text. The header gives the source name, the label table
 * and the start of the code; the code is then decoded once for instruction boundaries, so that
 * table entries can be named, and again to print it. Decoding and the search for a block's end
 * call each other, because an instruction may contain a block that has to be measured first. Both
 * use the search state that disassemble() sets up in g_search, so it must be in place before
 * anything is decoded. Offsets inside a nested block count from that block's start.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "tools/scdb-asm/assembler.h"
#include "core/base/codepage.h"
#include "core/base/limits.h"
#include "tools/scdb-asm/instructions.h"

namespace scdb_asm {
namespace {

// For the header and the label table, which are stored low byte first. There is no bounds check:
// the caller must know that four bytes exist at `at`.
uint32_t le32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// For operands inside code, stored high byte first. decode checks the length with need() before
// calling it.
uint32_t be32(std::span<const uint8_t> b, size_t at) {
  return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
         (static_cast<uint32_t>(b[at + 2]) << 8) | static_cast<uint32_t>(b[at + 3]);
}

// Writes a string that the assembler's tokenizer reads back to the same bytes. Bytes from 0x80 up
// are passed through as they are.
std::string quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    const auto u = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      char buf[8];
      // Always two digits, since the tokenizer takes exactly two: byte 1 followed by the character
      // '2' becomes "\x012" and is read back as those two.
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string label_name(uint32_t offset) {
  char buf[16];
  // At least four digits, so 26 gives L_001A, and more for larger offsets; the buffer has room for
  // all eight. The leading letter keeps the assembler from reading the name as a number.
  std::snprintf(buf, sizeof buf, "L_%04X", offset);
  return buf;
}

std::string offset_comment(uint32_t offset) {
  char buf[16];
  // Starts with ';', so the assembler ignores it when the listing is fed back.
  std::snprintf(buf, sizeof buf, "  ; %04X", offset);
  return buf;
}

// One decoded instruction of a block (offsets relative to the block's start).
struct Insn {
  uint32_t pos = 0;
  uint32_t size = 0;  // including any nested block
  uint8_t opcode = 0;
  bool truncated = false;  // operands run past the end: listed as raw bytes
  uint32_t a = 0, b = 0;   // integer operands / target
  std::string text;        // text operand
  bool unterminated = false;
  // A nested block (escape 1 code or choice caption), relative to this block.
  bool has_block = false;
  uint32_t block_begin = 0, block_end = 0;  // block_end excludes the implied end byte
  // The target is the spot just past the caption. It is left out of the listing, because the
  // assembler works it out again from the caption's length.
  bool choice_implicit_target = false;
};

// The offset just past the first end instruction at this level, or none.
bool find_block_end(std::span<const uint8_t> code, uint32_t begin, uint32_t& end_pos, int depth);

// Where each block search of one listing ended, so no block is searched twice,
// and a budget of bytes the searches may decode: linear in the code's size.
// Code that would take more (blocks that never end, nested without end) is
// listed as plain instructions from then on.
struct BlockSearch {
  // The limit is part of the key because a caption is searched in a span cut at its target, so one
  // start can have different answers. The depth counts too, since decode stops looking for blocks
  // near the nesting limit.
  struct Key {
    const uint8_t* begin;
    const uint8_t* limit;
    int depth;
    bool operator<(const Key& o) const {
      return std::tie(begin, limit, depth) < std::tie(o.begin, o.limit, o.depth);
    }
  };
  // An empty value records that a search was made and found no end, which saves repeating it.
  std::map<Key, std::optional<uint32_t>> found;
  uint64_t budget = 0;
};

// Lets decode and find_block_end share the state without passing it along. Being per thread,
// listings made on different threads don't touch each other's results or budget.
thread_local BlockSearch* g_search = nullptr;

// `pos` must lie inside `code`. The size in the result is at least 1, so a loop that steps by it
// always moves on.
Insn decode(std::span<const uint8_t> code, uint32_t pos, int depth) {
  Insn in;
  in.pos = pos;
  in.opcode = code[pos];
  const uint32_t size = static_cast<uint32_t>(code.size());
  const InstructionInfo& info = instruction_info(in.opcode);
  uint32_t p = pos + 1;
  auto need = [&](uint32_t n) {
    // `p` is at most `size` here, so the subtraction can't wrap, whereas p + n might. A cut-off
    // instruction takes all the remaining bytes, which makes it the last one in its block.
    if (size - p < n) {
      in.truncated = true;
      in.size = size - pos;
      return false;
    }
    return true;
  };
  switch (info.operands) {
    case Operands::kNone:
      break;
    case Operands::kInt:
    case Operands::kTarget:
      if (!need(4)) return in;
      in.a = be32(code, p);
      p += 4;
      break;
    case Operands::kTwoInts:
      if (!need(8)) return in;
      in.a = be32(code, p);
      in.b = be32(code, p + 4);
      p += 8;
      break;
    case Operands::kText:
      while (p < size && code[p] != 0) in.text.push_back(static_cast<char>(code[p++]));
      // The terminator counts in the size but not in the text. Text that reaches the end of the
      // code without one is kept and flagged.
      if (p < size) {
        ++p;
      } else {
        in.unterminated = true;
      }
      break;
    case Operands::kChoice: {
      if (!need(4)) return in;
      in.a = be32(code, p);
      p += 4;
      // The canonical shape: the target lies just past the caption, whose code
      // ends with its own end instruction.
      uint32_t end = 0;
      // With the choice at 10, `p` is 15; a target of 21 fits if the first end at this level is
      // byte 20. The block is then 15 to 20, without its end byte, and decoding goes on at 21. If
      // anything differs, the caption is listed as ordinary instructions after the choice.
      if (depth + 1 < base::kMaxCodeNesting && in.a > p && in.a <= size &&
          find_block_end(code.first(in.a), p, end, depth + 1) && end == in.a) {
        in.has_block = true;
        in.block_begin = p;
        in.block_end = in.a - 1;
        in.choice_implicit_target = true;
        p = in.a;
      }
      break;
    }
    case Operands::kEscape: {
      if (!need(1)) return in;
      in.a = code[p++];
      uint32_t end = 0;
      // An escape stores no length or target, so its block is found by the search alone. If no end
      // turns up, it is listed bare and the code after it as ordinary instructions.
      if (in.a == 1 && depth + 1 < base::kMaxCodeNesting && find_block_end(code, p, end, depth + 1)) {
        in.has_block = true;
        in.block_begin = p;
        in.block_end = end - 1;
        p = end;
      }
      break;
    }
  }
  in.size = p - pos;
  return in;
}

bool find_block_end(std::span<const uint8_t> code, uint32_t begin, uint32_t& end_pos, int depth) {
  if (g_search == nullptr) return false;
  const BlockSearch::Key key{code.data() + begin, code.data() + code.size(), depth};
  if (auto it = g_search->found.find(key); it != g_search->found.end()) {
    if (!it->second) return false;
    end_pos = *it->second;
    return true;
  }
  std::optional<uint32_t> result;
  uint32_t p = begin;
  while (p < code.size()) {
    if (g_search->budget == 0) return false;  // not remembered: the budget decides
    const Insn in = decode(code, p, depth);
    // The cost is capped at what is left, so the unsigned budget stops at zero instead of
    // wrapping.
    g_search->budget -= std::min<uint64_t>(g_search->budget, in.size);
    if (in.truncated) break;
    p += in.size;
    // An end inside a block that decode recognised isn't seen here, because in.size has already
    // stepped over that block.
    if (in.opcode == kOpEnd) {
      result = p;
      break;
    }
  }
  // Failures are stored too. Both this and the early return for an empty budget make the caller
  // treat the code as having no block.
  g_search->found.emplace(key, result);
  if (!result) return false;
  end_pos = *result;
  return true;
}

// Works in two passes because a jump may point backwards: a label line has to be printed before
// the instruction that needs it has been reached.
void list_block(std::span<const uint8_t> code, int depth, std::string& out,
                const std::set<uint32_t>& extra_labels) {
  // First pass: instruction boundaries and jump targets.
  std::vector<Insn> insns;
  std::set<uint32_t> starts;
  for (uint32_t p = 0; p < code.size();) {
    Insn in = decode(code, p, depth);
    starts.insert(p);
    insns.push_back(in);
    p += in.size;
  }
  std::set<uint32_t> targets = extra_labels;
  for (const Insn& in : insns) {
    const Operands kind = instruction_info(in.opcode).operands;
    if (!in.truncated &&
        (kind == Operands::kTarget || (kind == Operands::kChoice && !in.choice_implicit_target))) {
      targets.insert(in.a);
    }
  }
  const std::string indent(static_cast<size_t>(depth + 1) * 4, ' ');
  auto target_text = [&](uint32_t t) {
    // A target that isn't the start of an instruction in this block is printed as a number, which
    // the assembler takes as a raw offset, so the operand keeps its value.
    return starts.count(t) ? label_name(t) : std::to_string(t);
  };
  for (const Insn& in : insns) {
    if (targets.count(in.pos))
      out += std::string(static_cast<size_t>(depth) * 4, ' ') + label_name(in.pos) + ":\n";
    const InstructionInfo& info = instruction_info(in.opcode);
    std::string line = indent;
    if (in.truncated) {
      line += "bytes";
      // Printed as plain byte values, since the instruction's own form would need operands that
      // aren't there.
      for (uint32_t i = 0; i < in.size; ++i) line += " " + std::to_string(code[in.pos + i]);
      out += line + offset_comment(in.pos) + " (truncated instruction)\n";
      continue;
    }
    // An opcode without a name is still followed by its operands in the usual form, which the
    // assembler's op instruction reads in the same shape.
    line += info.name ? info.name : "op " + std::to_string(in.opcode);
    switch (info.operands) {
      case Operands::kNone:
        break;
      case Operands::kInt:
        // Shown as signed, so FF FF FF FF appears as -1; the assembler turns that into the same
        // four bytes.
        line += " " + std::to_string(static_cast<int32_t>(in.a));
        break;
      case Operands::kTwoInts:
        line += " " + std::to_string(static_cast<int32_t>(in.a)) + " " +
                std::to_string(static_cast<int32_t>(in.b));
        break;
      case Operands::kTarget:
        line += " " + target_text(in.a);
        break;
      case Operands::kText:
        line += " " + quote(in.text);
        break;
      case Operands::kChoice:
        if (!in.choice_implicit_target) line += " " + target_text(in.a);
        break;
      case Operands::kEscape:
        line += " " + std::to_string(in.a);
        break;
    }
    if (in.has_block) {
      out += line + " {" + offset_comment(in.pos) + "\n";
      // The span begins at the nested block, so its offsets and labels start again from 0, as they
      // do in the assembler. No extra labels are passed, because the label table refers to
      // top-level code.
      list_block(code.subspan(in.block_begin, in.block_end - in.block_begin), depth + 1, out, {});
      out += indent + "}\n";
      continue;
    }
    out += line + offset_comment(in.pos);
    if (in.unterminated) out += " (text runs to the end of the code)";
    out += "\n";
  }
  // Labels at the very end of the block (a jump to its end).
  if (targets.count(static_cast<uint32_t>(code.size()))) {
    out += std::string(static_cast<size_t>(depth) * 4, ' ') +
           label_name(static_cast<uint32_t>(code.size())) + ":\n";
  }
}

}  // namespace

std::string disassemble(std::span<const uint8_t> image) {
  BlockSearch search;
  // For an image of 100 bytes this allows 6400 + 65536 = 71936 bytes of decoding in searches. The
  // fixed part gives small images room to spare.
  search.budget = uint64_t{64} * image.size() + 65536;
  BlockSearch* const outer = g_search;
  g_search = &search;
  // Puts the former pointer back on every return, so g_search never keeps the address of this
  // call's local `search`.
  struct Restore {
    BlockSearch* outer;
    ~Restore() { g_search = outer; }
  } restore{outer};
  std::string out = "; scdb-asm listing\n";
  if (image.size() < 20) {
    return out + "; not a compiled script: " + std::to_string(image.size()) +
           " bytes, shorter than the header\n";
  }
  const uint32_t magic = le32(image, 0);
  const uint32_t locals = le32(image, 4);
  const uint32_t label_offset = le32(image, 12);
  const uint32_t code_offset = le32(image, 16);
  if (magic != kScdbMagicValue) out += "; the magic is not \"SCDB\"\n";
  if (magic == kScdbMagicValue) {
    std::u16string name;
    size_t p = 20;
    // Stops at the zero unit or at the end of the image, so a name without a terminator can't lead
    // past the data.
    while (p + 1 < image.size()) {
      const char16_t u = static_cast<char16_t>(image[p] | (image[p + 1] << 8));
      p += 2;
      if (u == 0) break;
      name.push_back(u);
    }
    out += ".source " + quote(WideToUtf8(name)) + "\n";
  }
  out += ".locals " + std::to_string(locals) + "\n";
  // The spans and reads below rely on this check. An offset equal to the size is allowed and means
  // an empty table or empty code.
  if (label_offset > image.size() || code_offset > image.size()) {
    return out + "; the label table or the code lies past the end of the file\n";
  }
  // The header holds no entry count, so it comes from the gap: a table at 28 and code at 36 give
  // two entries. If the code lies before the table, the table is taken to run to the end of the
  // file. Spare bytes that don't fill an entry are dropped.
  const uint64_t label_end = code_offset >= label_offset ? code_offset : image.size();
  const uint32_t label_count = static_cast<uint32_t>((label_end - label_offset) / 4);
  const std::span<const uint8_t> code = image.subspan(code_offset);
  std::set<uint32_t> starts;
  for (uint32_t p = 0; p < code.size();) {
    starts.insert(p);
    // Decodes at depth 0 just as list_block will, so both agree on where instructions start.
    p += decode(code, p, 0).size;
  }
  std::set<uint32_t> entry_labels;
  if (label_count > 0) {
    out += ".labels";
    for (uint32_t i = 0; i < label_count; ++i) {
      const uint32_t e = le32(image, label_offset + size_t{i} * 4);
      // An entry gets a name only where list_block can print that label: at an instruction or at
      // the very end of the code. Any other value stays a number, which .labels also accepts.
      if (starts.count(e) || e == code.size()) {
        out += " " + label_name(e);
        entry_labels.insert(e);
      } else {
        out += " " + std::to_string(e);
      }
    }
    out += "\n";
  }
  list_block(code, 0, out, entry_labels);
  return out;
}

}  // namespace scdb_asm
