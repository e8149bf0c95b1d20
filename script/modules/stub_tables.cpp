// Argument counts of the modules that the stand-ins replace, per sub-function
// (see func_stub.h for the notation).
#include "script/modules/func_stub.h"

namespace script {

std::string_view StubDescription(uint32_t module) {
  switch (module) {
    default:
      return {};
  }
}

namespace {
}  // namespace

int32_t VariablePops(CScriptVM& /*vm*/, uint32_t /*module*/, int32_t /*sub*/) { return 0; }

}  // namespace script
