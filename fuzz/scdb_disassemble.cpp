// The lister on arbitrary bytes: it must finish in time linear in the input
// (blocks that never end, deep nesting) and never read outside the image.
#include <cstddef>
#include <cstdint>
#include <span>

#include "tools/scdb-asm/assembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)scdb_asm::disassemble(std::span<const uint8_t>(data, size));
  return 0;
}
