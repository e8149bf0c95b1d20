#pragma once
// Script module 41, CFuncArea: named area maps (render::CArea), never drawn,
// only asked which area lies under a point.
//   0 (file, name): loads the area map file from the data archive and files it
//     under the name; a failed load (reported by the loader) files nothing and
//     the script goes on
//   1 (name): removes and deletes it
//   2 (name, x, y) -> the area number under the point, 0 to 65535 (65535: none)
//   3 (name, scale x %, scale y %): the scale, each percent divided by 100 in
//     integers and then made a float, so 150 is 1.0 (scripts are written to
//     it); a scaled size of 0 or less on an axis is an empty map (65535
//     everywhere) until a later good scale
//   4 (name, x, y): the screen point the map's centre lies at
//   5 (name, x, y): the map point, in whole pixels, that lies at the position
// "既に %s は登録されています." (0) and "%s は登録されていません." (1 to 5)
// end the game (thrown with the script trace). Every function pops all its
// arguments first.
#include "core/app/document_registry.h"
#include "render/area_map.h"
#include "script/func.h"

namespace modules {

// What the document's area registry holds.
class AreaMapObject : public CDocumentObject {
 public:
  render::CArea& area() { return m_area; }

 private:
  render::CArea m_area;
};

}  // namespace modules

class CFuncArea : public CFunc {
 public:
  static constexpr const char* kTaken = "既に %s は登録されています.";
  static constexpr const char* kUnknown = "%s は登録されていません.";

  explicit CFuncArea(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

 private:
  void Register(const CStringUTF8& file, const CStringUTF8& name);
  void Release(const CStringUTF8& name);
  // The registered area of `name`; throws the unknown-name error.
  render::CArea& Find(const CStringUTF8& name);
  [[noreturn]] void Throw(const char* format, const CStringUTF8& name);
};
