// The readers of script values, variable tables and flag tables. The first byte
// picks the reader; whatever is accepted must write back and read again to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "script/byte_io.h"
#include "script/script_value.h"
#include "script/variable_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  script::ByteReader in(data + 1, size - 1);
  std::vector<uint8_t> first;
  std::vector<uint8_t> second;
  script::ByteWriter w1(first);
  script::ByteWriter w2(second);
  switch (data[0] % 3) {
    case 0: {
      CScriptValue v;
      if (!v.ReadFrom(in)) return 0;
      v.WriteTo(w1);
      script::ByteReader again(first);
      CScriptValue back;
      if (!back.ReadFrom(again)) std::abort();
      back.WriteTo(w2);
      break;
    }
    case 1: {
      CVariableTable t;
      if (!t.ReadFrom(in)) return 0;
      t.WriteTo(w1);
      script::ByteReader again(first);
      CVariableTable back;
      if (!back.ReadFrom(again)) std::abort();
      back.WriteTo(w2);
      break;
    }
    default: {
      CFlagTable t;
      if (!t.Load(in)) return 0;
      t.Save(w1);
      script::ByteReader again(first);
      CFlagTable back;
      if (!back.Load(again)) std::abort();
      back.Save(w2);
      break;
    }
  }
  if (first != second) std::abort();
  return 0;
}
