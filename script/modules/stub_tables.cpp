// Argument counts of the modules that the stand-ins replace, per sub-function
// (see func_stub.h for the notation).
#include <algorithm>

#include "script/modules/func_stub.h"

namespace script {

std::string_view StubDescription(uint32_t module) {
  switch (module) {
    case 1:
      return "0:2- 1:1- 2:1-";  // hooks
    case 2:
      return "0:* 1:* 2:2t 3:3t 4:1i 5:1t";  // strings
    case 3:
      return "0:8-";  // date
    case 4:
      return "0:1t 1:1t 2:1t";  // file names
    case 10:
      return "0:1- 1:1-";  // script
    case 11:
      return "0:* 1:4- 2:*";  // library
    case 12:
      return "0:* 1:4- 2:* 3:1- 4:*";  // package
    case 13:
      return "0:* 1:4- 2:* 3:1i";  // user animation
    case 14:
      return "0:* 1:4- 2:* 3:2- 4:1-";  // task
    case 15:
      return "0:* 1:1- 2:3- 3:2- 4:3- 5:4- 6:2i 7:3- 8:2i 9:2i";  // JSON
    case 16:
      return "0:1- 1:1- 2:* 3:1i";  // CSV
    case 22:
      return "0:0- 1:0i 2:1t 3:1i";  // select
    case 26:
      return "0:3t";  // value
    default:
      return {};  // module 100 (CFuncExec, extension/) and the rest pop only the number
  }
}

namespace {

void PopN(CScriptVM& vm, int64_t n) {
  const int64_t available = static_cast<int64_t>(vm.GetValueStack().size());
  for (int64_t i = 0; i < std::clamp<int64_t>(n, 0, available); ++i) vm.Pop();
}

}  // namespace

void RunVariableStub(CScriptVM& vm, uint32_t module, int32_t sub) {
  switch (module * 1000 + static_cast<uint32_t>(sub)) {
    case 2000: {  // count n, format, n values -> text
      const int32_t n = vm.PopInt();
      vm.Pop();
      PopN(vm, n);
      vm.PushText(CStringUTF8());
      return;
    }
    case 2001:  // selector; text unless 0; selector 0 pushes the text buffer
      if (vm.PopInt() != 0) {
        vm.Pop();
      } else {
        vm.PushText(CStringUTF8());
      }
      return;
    case 11000:
    case 12000:
    case 13000:
    case 14000: {  // mode; name (and a task's alias) or base name -> integer
      const int32_t mode = vm.PopInt();
      vm.Pop();
      if (mode == 0) {
        if (module == 14) vm.Pop();
      } else {
        vm.PushInt(0);
      }
      return;
    }
    case 11002:
    case 12002:
    case 13002:
    case 14002:  // base name, ID; the function's own arguments are the function's
      PopN(vm, 2);
      return;
    case 12004: {  // base name, result -> the result
      vm.Pop();
      CScriptValue result;
      vm.Pop(result);
      vm.Push(result);
      return;
    }
    case 15000: {  // mode, path; modes 4 and 5 push an integer
      const int32_t mode = vm.PopInt();
      vm.Pop();
      if (mode == 4 || mode == 5) vm.PushInt(0);
      return;
    }
    case 16002: {  // table, cell, mode -> text in mode 0, else integer
      PopN(vm, 2);
      if (vm.PopInt() == 0) {
        vm.PushText(CStringUTF8());
      } else {
        vm.PushInt(0);
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace script
