#pragma once
// What every game-mode screen shares, and what the play screens (message
// window, balloon window, comic pages, choices) share on top of it.
//
// The screen module pattern. A screen module (CExDialog, CExSysMenu, ...)
// derives from CExScreenModule: it owns one persistent screen object, made by
// its CreateObject (which the factory cell's creator calls right after
// construction) through MakeObject, which passes on a CString thrown while
// the object is built and throws the module's own creation message when no
// object results. Its script entry is the shared Execute: it pops nothing,
// pushes the object with PushRunObject and leaves Start's answer in
// LastStartResult(). A caller that needs the outcome runs RunModal after it.
//
// Registering a screen: one line in extension/ex_modules.cpp, e.g.
//   factory.Set(GameModeCell::kDialog, &gamemode::MakeScreenModule<gamemode::CExDialog>);
// (MakeScreenModule constructs the module with the template context, checks
// nothing more and calls CreateObject).
//
// Screen objects derive from CExScreenObject (the Enter/Escape forwarders,
// the context, the package, the own sync); play screens from
// CExPlayScreenObject, which adds the hover name, the held and shown bytes and
// the four shared arrow-key handlers that move the pointer between the
// system menu's elements.
//
// The package check at creation: RequirePackage(context, "name", {elements},
// creation message) finds the package in the registry and every element the
// screen relies on; a missing one throws "<creation message>\n<line naming
// it>", which fails the template start.
//
// Faces: every screen sets an element's state through SetElementFace. A
// face the element's pictures lack shows "%s の %d は存在しません" once per
// element and face (with the script trace) and keeps the old face.
//
// Main thread only. The screens reach the script machine through the running
// document (GetDocument()->GetVM()) at each use.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "core/app/ex_context.h"
#include "core/base/string_utf8.h"
#include "extension/gamemode/package_run_object.h"
#include "extension/gamemode/module_factory.h"
#include "extension/gamemode/template_context.h"

class CScriptVM;
class CStyleObject;
class CStylePackage;
namespace modules {
class CSpriteAnimeSync;
}

namespace gamemode {

class CExTempManager;
class CExSysMenuObject;

// ---- Presentation ----
// "adv" presentation: PresentationMode is exactly "adv" (anything else is comic).
bool IsAdvPresentation(const TemplateContext& context);
// "is comic": PresentationMode is exactly "comic" (anything else is not).
bool IsComicPresentation(const TemplateContext& context);

// ---- Lookups ----
// The element a colon path names in the package, or null (the style module's
// FindStyleItem: one function, two names). Null package: null.
CStyleObject* FindObjectByPath(const CStringUTF8& path, const CStylePackage* package);
// The package registered under `name` in the running document (or the
// context's host), or null.
CStylePackage* FindScreenPackage(const TemplateContext& context, const char* name);
// The package and the elements a screen relies on; throws the CString
// "<creation_message>\n<line>" naming the first missing package ("%s が見つか
// りません。") or element ("スタイルパッケージ %s に %s はありません").
// Null (nothing checked) on a host without a package registry.
CStylePackage* RequirePackage(const TemplateContext& context, const char* name,
                              std::initializer_list<const char*> elements,
                              const char* creation_message);

// The template manager and its system menu object, or null.
CExTempManager* CurrentTempManager();
CExSysMenuObject* CurrentSysMenuObject();

// The element under a logical point: the screen's own package first, then the
// system menu (`menu`; null: the template manager's). "" for none.
CStringUTF8 GetButtonAt(const CStylePackage* package, int32_t x, int32_t y);
CStringUTF8 GetButtonAt(const CStylePackage* package, const CExSysMenuObject* menu, int32_t x,
                        int32_t y);

// ---- Faces ----
// Sets the element's state; a face its pictures lack is reported once per
// element and face and the old face stays. Null element: nothing.
void SetElementFace(const TemplateContext& context, CStyleObject* element, int32_t state);
// The same for a path of the package (a path that finds nothing: nothing).
void SetElementFace(const TemplateContext& context, const CStylePackage* package,
                    const CStringUTF8& path, int32_t state);
// Forgets which missing faces were reported (tests).
void ResetReportedFaces();

// ---- Voices and skipping ----
// Ctrl-skip: document flag 0x200 with a left or right Control key held, the
// skip latch or the script's skip latch.
bool IsCtrlSkipActive();
// A message's voice: nothing while Ctrl-skip is active; else voice channel
// 1's queue cleared, the voice played there (when the name is not empty) and
// the music-under-voice task armed and listed.
void PlayVoiceUnlessSkipping(const CStringUTF8& name);

// The cursor-over sound of "adv" presentation (CursorOverSound on the effect
// module); nothing in any other presentation or when the game names none.
void PlayCursorOverSound(const TemplateContext& context);

// ---- Pointer ----
// The logical anchor point of an element (kind 0), or (-1, -1); a member's
// point includes its group's position.
platform::Point ElementAnchor(const CStyleObject& element);
// Moves the pointer to a logical point (client = logical / scale + offset).
void MovePointerTo(platform::Point logical);

// ---- Screen objects ----
// The base of a game-mode screen object: the context, the package, an own
// sync, the Enter and Escape forwarders.
class CExScreenObject : public CExPackageRunObject {
 public:
  CExScreenObject(TemplateContext& context, CStylePackage* package, bool persistent);
  ~CExScreenObject() override;

  // Enter acts as the decide button, Escape as the cancel button.
  void OnEnterKey(uint8_t pressed) override { OnDecide(pressed); }
  void OnEscapeKey(uint8_t pressed) override { OnCancel(pressed); }

  TemplateContext& Context() const { return m_context; }
  CStylePackage* GetPackage() const { return m_package; }
  void SetPackage(CStylePackage* package) { m_package = package; }
  modules::CSpriteAnimeSync& GetSync() const { return *m_sync; }

  CStyleObject* Find(const CStringUTF8& path) const { return FindObjectByPath(path, m_package); }
  // SetElementFace on an element of the package.
  void SetFace(const CStringUTF8& path, int32_t state) const;
  // The element under the logical pointer (own package, then the menu).
  CStringUTF8 ButtonAtPointer() const;

  // Pushes the own sync and waits for it.
  void RunSync();

 protected:
  TemplateContext& m_context;
  CStylePackage* m_package;
  std::unique_ptr<modules::CSpriteAnimeSync> m_sync;
};

// What the play screens share: the hover name, the held byte (the last arrow
// key's pressed flag) and the shown byte (the window is on screen), with the
// four shared arrow handlers.
class CExPlayScreenObject : public CExScreenObject {
 public:
  using CExScreenObject::CExScreenObject;

  void OnUpKey(uint8_t pressed) override { SharedUpKey(pressed); }
  void OnDownKey(uint8_t pressed) override { SharedDownKey(pressed); }
  void OnLeftKey(uint8_t pressed) override { SharedLeftKey(pressed); }
  void OnRightKey(uint8_t pressed) override { SharedRightKey(pressed); }

  // The four routines (a screen that overrides one arrow key may still call
  // the others).
  void SharedUpKey(uint8_t pressed);
  void SharedDownKey(uint8_t pressed);
  void SharedLeftKey(uint8_t pressed);
  void SharedRightKey(uint8_t pressed);

  const CStringUTF8& GetElementName() const { return m_element_name; }
  void SetElementName(const CStringUTF8& name) { m_element_name = name; }
  uint8_t GetHeld() const { return m_held; }
  bool IsShown() const { return m_shown != 0; }
  void SetShown(bool shown) { m_shown = shown ? 1 : 0; }

  // The system menu these handlers consult (null: the template manager's).
  void SetSysMenu(CExSysMenuObject* menu) { m_menu = menu; }
  CExSysMenuObject* SysMenu() const;

 protected:
  enum class Arrow { kUp, kDown, kLeft, kRight };
  void SharedArrow(Arrow arrow, uint8_t pressed);

  CStringUTF8 m_element_name;
  uint8_t m_held = 0;
  uint8_t m_shown = 0;
  CExSysMenuObject* m_menu = nullptr;
};

// ---- Screen modules ----
class CExScreenModule : public ExModule {
 public:
  explicit CExScreenModule(TemplateContext& context) : m_context(context) {}
  ~CExScreenModule() override;

  // The shared entry: pops nothing, pushes the object (Start runs there).
  void Execute(CScriptVM& vm, CScript& script) override;
  // The same for callers in the program: Start's answer.
  bool Run();
  bool LastStartResult() const { return m_last_start; }

  CExPackageRunObject* GetObject() const { return m_object.get(); }
  TemplateContext& Context() const { return m_context; }

 protected:
  // Keeps what `make` builds; null: throws CString(creation_message).
  void MakeObject(const std::function<std::unique_ptr<CExPackageRunObject>()>& make,
                  const char* creation_message);

  TemplateContext& m_context;
  std::unique_ptr<CExPackageRunObject> m_object;
  bool m_last_start = false;
};

// The factory cell's creator of a screen module: constructed with the
// context, then CreateObject.
template <class Module>
std::unique_ptr<ExModule> MakeScreenModule(const ModuleCreateArgs& args) {
  auto module = std::make_unique<Module>(args.context);
  module->CreateObject();
  return module;
}

// The cells this folder's common ground registers: the system menu, the
// dialog and the local dialog. One line in extension/ex_modules.cpp.
void RegisterPlayCommonScreens(GameModeFactory& factory);

}  // namespace gamemode
