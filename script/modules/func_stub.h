#pragma once
// Stand-ins for script modules whose subsystems are still to come. A stand-in
// pops the sub-function number and then the arguments that sub-function of the
// real module takes, and pushes the real module's neutral result (integer 0, -1
// or the empty text), so a script that calls it runs on with a balanced value
// stack. Sub-function numbers the real module does not know do nothing, as
// there.
//
// Each module's sub-functions are described by a line of tokens "SUB:POPS RESULT"
// where RESULT is '-' (nothing), 'i' (integer 0), 'm' (integer -1) or 't' (empty
// text); a POPS of '*' marks a sub-function whose argument count depends on an
// argument and is handled in code (func_stub.cpp).
#include <cstdint>
#include <string_view>

#include "script/func.h"

namespace script {

// The description line of a listed module number; empty when the module pops
// only its sub-function number.
std::string_view StubDescription(uint32_t module);

// Runs a '*' sub-function: pops what it takes (a count read from the stack never
// pops more values than the stack holds) and pushes its neutral result.
void RunVariableStub(CScriptVM& vm, uint32_t module, int32_t sub);

// The stand-in entry for module `number` (null for a number the table refuses).
ModuleFn StubModuleEntry(uint32_t number);

}  // namespace script
