#pragma once
// Script module 38: style packages from scripts. Packages live in the
// document's style-package registry under the base name of their file
// ("ui/menu.style" is "menu"); single widgets are addressed by a package name
// and a colon path ("name", "group:name"). Arguments are popped in script
// order (the call's first argument is on top).
//   0 (mode, file; mode 0 also a texture flag): mode 0 loads and files the
//     package unless its base name is registered (a failed load asks "スタイル
//     パッケージ %s が見つかりません。" after the loader's own question), mode 1
//     removes it, mode 2 pushes 1 or 0.
//   1 (mode, package; mode 2 also a container, mode 4 also x, y): 0 shows and
//     1 hides the top-level widgets, 2 attaches them to the container, 3
//     detaches them, 4 pushes the name under the point ("", "name" or
//     "group:name").
//   2 (operation, package, path, ...): 0 pushes whether the path names a
//     widget; 1 show, 2 hide, 3 (opacity %), 4 (x, y), 5 -> visible, 6 ->
//     opacity %, 7 (ref x, ref y) position, 8 (state), 9 (anchor, ref x, ref
//     y), 10 (r, g, b, a, whole) fill, 11 (sprite) unblended copy at (0, 0),
//     12 -> the widget's sprite value (the package keeps owning it).
//   3 (operation, package, path, ...): 0 (sx %, sy %), 1 (angle), 2 (ref x,
//     ref y) scale %, 3 -> angle.
//   4-8: the text-area, scroll-bar, slider, number and input-field commands,
//     acting only on a widget of their kind (4, 7, 8, 5, 6); any other widget
//     is left alone without a message. Function 8: 0 IME on (the field's IME
//     hook joins the main window's hook list once and opens the IME; nothing
//     when already on), 1 IME off (a composition under way is cancelled and
//     the window pumped until it has ended, at most 1000 times with a 1 ms
//     pause, then its end is forced; the hook leaves the list and the IME
//     closes; nothing when off), 2 (text), 3 -> text, 4 (show) caret, 5 ->
//     the changed flag, cleared.
// Other function numbers, and operations without an entry, pop nothing more.
//
// Stack balance: every known function and operation pops all its arguments
// before the registry, path and kind checks, and a refused call that has a
// result pushes its neutral one (0, or "" for 1 mode 4, 4 op 3 and 8 op 3).
//
// Messages, each with the script trace: a container argument that is not a
// container shows "コンテナオブジェクトを渡してください" in an OK box; "スタイル
// パッケージ %s は登録されていません" (also for an entry that holds no package),
// "スタイルパッケージ %s に %s はありません" and "スプライトオブジェクトを渡して
// ください" ask whether to end the game (Yes ends it). Function 2 shows every
// message, and any message a widget raises, as "<package>\n<message>".
//
// Main thread only.
#include <array>
#include <cstdint>
#include <memory>

#include "core/app/document_registry.h"
#include "core/base/string_utf8.h"
#include "script/func.h"

class CInputStyleObject;
class CScrollBarStyleObject;
class CSliderStyleObject;
class CStyleObject;
class CStylePackage;
class CTextAreaStyleObject;

namespace modules {

// A style-package registry of its own for hosts that are not the document (tests).
struct StyleRegistries {
  NamedObjectMap<CDocumentObject> style_packages;
};

// The host's style-package registry, or null.
NamedObjectMap<CDocumentObject>* FindStyleRegistry(script::ScriptHost& host);

// The file name without folders, drive and extension: the registry key.
CStringUTF8 StylePackageKey(const CStringUTF8& file_name);

// Erases the entry of `name` first, then deletes what it held; nothing when absent.
void RemoveNamedPackage(NamedObjectMap<CDocumentObject>& registry, CStringUTF8 name);
// Files `package` under `name` when the name is absent (`package` is then
// empty) and answers true; a present name keeps its entry, and `package`
// stays with the caller.
bool EnsureNamedPackage(NamedObjectMap<CDocumentObject>& registry, CStringUTF8 name,
                        std::unique_ptr<CDocumentObject>& package);

}  // namespace modules

class CFuncStyle : public CFunc {
 public:
  static constexpr int32_t kModule = 38;
  static constexpr const char* kNotFound = "スタイルパッケージ %s が見つかりません。";
  static constexpr const char* kNotRegistered = "スタイルパッケージ %s は登録されていません";
  static constexpr const char* kNoObject = "スタイルパッケージ %s に %s はありません";

  explicit CFuncStyle(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

  // The widget `path` names in `package`, or null. The first name is looked up
  // among the top-level widgets; each further name among the members of the
  // group found so far (a widget that is not a group ends the lookup with
  // none). While no name has been found yet, the next name is again looked up
  // at the top level, so "missing:img" finds the top-level "img".
  static CStyleObject* FindStyleItem(CStringUTF8 path, const CStylePackage& package);

 private:
  void LoadStylePackage();
  void PackageCommand();
  void ObjectCommand();
  void TransformCommand();
  // Functions 4-8: pops the operation's arguments and checks the widget.
  void WidgetCommand(int32_t function);
  void TextAreaCommand(CTextAreaStyleObject& area, int32_t operation,
                       const std::array<CScriptValue, 4>& args);
  void ScrollBarCommand(CScrollBarStyleObject& bar, int32_t operation,
                        const std::array<CScriptValue, 4>& args);
  void SliderCommand(CSliderStyleObject& slider, int32_t operation,
                     const std::array<CScriptValue, 4>& args);
  void InputFieldCommand(CInputStyleObject& field, int32_t operation,
                         const std::array<CScriptValue, 4>& args);
  // Function 8 operations 0 and 1: the field's IME hook joins the main window
  // and opens the IME, or cancels a composition, waits (bounded) for its end,
  // leaves and closes the IME.
  void ImeOn(CInputStyleObject& field);
  void ImeOff(CInputStyleObject& field);

  // The registered package of that name, or null (no entry, or one holding no package).
  CStylePackage* FindPackage(const CStringUTF8& name);
  // The message with the trace, then the force-quit question (Yes throws).
  void Ask(const CStringUTF8& message);
};
