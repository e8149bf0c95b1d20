#include "script/modules/register_data_modules.h"

#include "script/func.h"
#include "script/modules/func_csv.h"
#include "script/modules/func_date.h"
#include "script/modules/func_file_name.h"
#include "script/modules/func_json.h"
#include "script/modules/func_script.h"
#include "script/modules/func_select.h"
#include "script/modules/func_string.h"
#include "script/modules/func_value.h"

namespace script {

void RegisterDataModules(ModuleTable& table) {
  table.Set(2, &RunModule<CFuncString>);
  table.Set(3, &RunModule<CFuncDate>);
  table.Set(4, &RunModule<CFuncFileName>);
  table.Set(10, &RunModule<CFuncScript>);
  table.Set(15, &RunModule<CFuncJson>);
  table.Set(16, &RunModule<CFuncCsv>);
  table.Set(22, &RunModule<CFuncSelect>);
  table.Set(26, &RunModule<CFuncValue>);
}

}  // namespace script
