#include "modules/register_modules.h"

namespace modules {

void RegisterPresentationModules(script::ModuleTable& table) {
  // One line per module, in number order.
  (void)table;
}

}  // namespace modules
