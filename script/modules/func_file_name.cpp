/*
 * Pops a path and pushes one part of it; macros are expanded for the folder only.
 */
#include "script/modules/func_file_name.h"

#include <string>

#include "core/base/path.h"
#include "core/base/path_macros.h"

void CFuncFileName::Execute(CScript& /*script*/) {
  const int32_t sub = PopInt();
  // An unknown number returns before the path is popped, leaving it on the stack.
  if (sub < 0 || sub > 2) return;
  CStringUTF8 path = PopText();
  if (sub == 0) {
    ExpandPathMacroText(path);
    PushResult(CScriptValue(PathGetFolder(path).str()));
    return;
  }
  const base::PathParts parts = base::split_path(path.view());
  PushResult(CScriptValue(std::string(sub == 1 ? parts.name : parts.extension)));
}
