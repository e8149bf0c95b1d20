#pragma once
// CExSysInfo: the game-mode settings access (template sub-command 1). Reads
// and writes the settings document by "Section:Key" paths; every game-mode
// module reads its options through GetValue and SetValue.
//
// Sub-commands (arguments in script order): 0 path -> value (GetValue);
// 1 path, value (SetValue); 2 path: remove the node; 3 path, kind: add a node
// (1 array, 64 object, 32 integer, 128 text); 4: a new empty document;
// 5 file: save the document there; 6 file: load it from there (keys of the
// settings table that the file lacks get their defaults); 7 file -> 1 when it
// exists, else 0. File names may begin with a folder macro and resolve in the
// game or save folder only. Another number takes nothing.
//
// Numbers read as percentages: a float or double node reads round(v x 100)
// held to 0..100 and is set from an integer / 100. A path part not found shows
// "%s がありません" with that part and the script trace.
//
// Ownership: the document belongs to the TemplateContext. Main thread only.
#include <cstdint>

#include "core/app/ex_context.h"
#include "core/base/profile_json.h"
#include "core/base/string_utf8.h"
#include "script/script_value.h"

class CProfileJsonDocument;

namespace gamemode {

struct TemplateContext;

class CExSysInfo : public ExModule {
 public:
  explicit CExSysInfo(TemplateContext& context) : m_context(&context) {}

  void Execute(CScriptVM& vm, CScript& script) override;

  // A boolean as 1 or 0, a number as its percentage, an integer as itself, a
  // text as text; anything else, or a path that does not resolve, integer 0.
  CScriptValue GetValue(const CStringUTF8& path) const;
  // Stores by the node's kind (boolean: value != 0; float/double: value /
  // 100; integer: value; text: the value's text). Another kind, or a path
  // that does not resolve, changes nothing.
  void SetValue(const CStringUTF8& path, const CScriptValue& value);
  // The same with the value first, as the screens call it.
  void SetValue(const CScriptValue& value, const CStringUTF8& path) { SetValue(path, value); }
  // Convenience for modules: an integer value.
  void SetValue(const CStringUTF8& path, int32_t value) { SetValue(path, CScriptValue(value)); }
  int32_t GetInt(const CStringUTF8& path) const { return GetValue(path).GetIntDeref(); }

  // The node a path names, or null; `report` shows the missing part.
  IProfileJson* Resolve(const CStringUTF8& path, bool report) const;

  // Sub-commands 2 to 7 as operations.
  void RemoveNode(const CStringUTF8& path);
  void AddNode(const CStringUTF8& path, int32_t kind);
  void ResetDocument();
  bool SaveDocument(const CStringUTF8& file);
  void LoadDocument(const CStringUTF8& file);
  bool FileExists(const CStringUTF8& file) const;

 private:
  CProfileJsonDocument* Document() const;

  TemplateContext* m_context;
};

}  // namespace gamemode
