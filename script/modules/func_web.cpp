#include "script/modules/func_web.h"

void CFuncWeb::Execute(CScript& /*script*/) {
  if (PopInt() == 1) PopValue();
}
