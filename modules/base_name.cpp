/*
 * Passes the name to base::split_path and returns its name part as an owned string.
 */
#include "modules/base_name.h"

#include <string>

#include "core/base/path.h"

namespace modules {

CStringUTF8 RegistryBaseName(const CStringUTF8& name) {
  return CStringUTF8(std::string(base::split_path(name.view()).name));
}

}  // namespace modules
