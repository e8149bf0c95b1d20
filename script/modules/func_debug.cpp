#include "script/modules/func_debug.h"

void CFuncDebug::PopAtMost(int64_t n) {
  if (n <= 0) return;
  const int64_t available = static_cast<int64_t>(m_vm.GetValueStack().size());
  for (int64_t i = 0; i < n && i < available; ++i) m_vm.Pop();
  // One pop of the empty stack shows its message once; a pop per missing
  // value would show a box for each of them.
  if (n > available) m_vm.Pop();
}

void CFuncDebug::Execute(CScript& /*script*/) {
  const int32_t sub = PopInt();
  switch (sub) {
    case 0:
    case 1:
      PopAtMost(3);
      return;
    case 2:
    case 5:
    case 6:
      PopAtMost(1);
      return;
    case 3:
    case 4:
      PopAtMost(2);
      return;
    case 100:
    case 101: {
      PopAtMost(sub == 100 ? 3 : 2);
      const int32_t pairs = PopInt();
      PopAtMost(int64_t{2} * pairs);
      return;
    }
    default:
      return;
  }
}
