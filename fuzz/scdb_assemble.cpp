// The assembler on arbitrary text: an error or an image, never a crash or a
// native stack overflow (nesting is capped). An image it makes lists and
// assembles back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/scdb-asm/assembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const scdb_asm::AssembleResult first = scdb_asm::assemble(text);
  if (!first.ok) return 0;
  const scdb_asm::AssembleResult again = scdb_asm::assemble(scdb_asm::disassemble(first.bytes));
  if (!again.ok || again.bytes != first.bytes) std::abort();
  return 0;
}
