#pragma once
// The key a name-keyed registry files an object of a file under (packs, image
// sets): the file name without its folders (dropped at the last '/' or '\'
// and after a drive "X:") and without its last extension. "chars/chara01.json"
// and "chara01" are both "chara01"; "a.b.json" is "a.b". The letters keep
// their case.
#include "core/base/string_utf8.h"

namespace modules {

CStringUTF8 RegistryBaseName(const CStringUTF8& name);

}  // namespace modules
