// scdb-asm: assembles the readable script language into compiled scripts, and
// lists compiled scripts in that language.
//   scdb-asm FILE.asm -o FILE     assemble
//   scdb-asm --list FILE          print a listing
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/scdb-asm/assembler.h"

namespace {

int usage() {
  std::cerr << "usage: scdb-asm FILE.asm -o OUTPUT\n       scdb-asm --list FILE\n";
  return 2;
}

bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes through a temporary file renamed over the target, so a failed run never
// leaves a half-written script behind.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--list") {
    std::string bytes;
    if (!read_file(args[1], bytes)) {
      std::cerr << "scdb-asm: cannot read " << args[1] << "\n";
      return 1;
    }
    std::cout << scdb_asm::disassemble(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    return 0;
  }
  if (args.size() == 3 && args[1] == "-o") {
    std::string source;
    if (!read_file(args[0], source)) {
      std::cerr << "scdb-asm: cannot read " << args[0] << "\n";
      return 1;
    }
    const scdb_asm::AssembleResult result = scdb_asm::assemble(source);
    if (!result.ok) {
      std::cerr << args[0] << ":" << result.error << "\n";
      return 1;
    }
    if (!write_file(args[2], result.bytes)) {
      std::cerr << "scdb-asm: cannot write " << args[2] << "\n";
      return 1;
    }
    return 0;
  }
  return usage();
}
