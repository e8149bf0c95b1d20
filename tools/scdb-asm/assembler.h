#pragma once
// The scdb-asm language: a readable assembly form of compiled scripts ("SCDB"
// files). The language is described in README.md beside this file.
//
// assemble() turns source text into a complete file image; disassemble() turns an
// image back into source that assembles to the same bytes (for images this
// assembler wrote). Both are pure functions: no files, no state kept between
// calls. Blocks nest at most 64 deep (deeper source is an error; a deeper image
// is listed as plain instructions there), and a listing takes time linear in
// the image.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scdb_asm {

struct AssembleResult {
  bool ok = false;
  std::vector<uint8_t> bytes;  // the file image when ok
  std::string error;           // "line N: what" when not ok
};

AssembleResult assemble(std::string_view source);

// A listing of `image`. An image too short for a header, or with offsets past its
// end, gives a listing that says so in a comment and lists what it can.
std::string disassemble(std::span<const uint8_t> image);

// Assembles or throws std::runtime_error with the error text (for tests).
std::vector<uint8_t> assemble_or_throw(std::string_view source);

}  // namespace scdb_asm
