/*
 * Reads the clock once and writes the eight fields through references popped from the stack, so
 * all of them belong to the same moment.
 */
#include "script/modules/func_date.h"

#include <array>

#include "script/modules/time_source.h"

void CFuncDate::Execute(CScript& /*script*/) {
  if (PopInt() != 0) return;
  const script::LocalTime now = script::GetTimeSource().Now();
  // This is the pop order: the argument pushed last receives the year.
  const std::array<int32_t, 8> fields = {now.year, now.month,  now.day,    now.day_of_week,
                                         now.hour, now.minute, now.second, now.milliseconds};
  for (int32_t field : fields) {
    CScriptValue argument = PopValue();
    CScriptValue& target = argument.ResolveValue();
    target.ClearLinks();
    target.SetType(CScriptValue::kTypeInt);
    target.SetInt(field);
  }
}
