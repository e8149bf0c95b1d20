#pragma once
// The extra menu (template sub-command 22): the frame in which the extra modes
// run. CExExtra holds the menu's container and the package "extra_base" (its
// tabs "base:scene", "base:gallery", "base:music", "base:back" and the help
// panel "base:help_base" / "base:help"), the current mode and its number, and
// answers the menu's sub-commands:
//   0 M        open the menu on mode M (0 scene replay, 1 CG gallery, 2 music
//              room; another number keeps the current mode)
//   1          run the current mode (the script resumes when its screen ends,
//              with the screen's result on the value stack)
//   2          close the menu
//   3 F        scene replay's thumbnail image set
//   4 F        load the scene data (JSON from the data archive)
//   5 F        the gallery's thumbnail image set (empties its variation sets)
//   6 N F      the variation image set F of CG N
//   7 F        load the gallery data (as 4 loads the scene data)
// Another number pops nothing more. Running with no mode open is a script
// error ("The extra menu has no mode open."), and nothing is pushed.
//
// Ownership: the template manager owns the menu and the modes; the menu holds
// its container. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/ex_context.h"
#include "core/base/string_utf8.h"
#include "platform/input_state.h"

class CRunObject;
class CStyleObject;
class CStylePackage;
namespace render {
class CContainerSprite;
}
namespace script {
class ScriptHost;
}

namespace gamemode {

struct TemplateContext;

// The package `name` from the document's registry, with every element of
// `elements` (colon paths); otherwise throws CString(message + "\n" + a line
// naming what is missing: "%s が見つかりません。" or
// "スタイルパッケージ %s に %s はありません").
CStylePackage* RequireExtraPackage(TemplateContext& context, const char* name,
                                   const std::vector<std::string>& elements, const char* message);
// The elements the gallery page and the variation grid cannot run without.
std::vector<std::string> GalleryPageElements();
std::vector<std::string> VariationGridElements();

// A mode of the extra menu.
class IExtraObject {
 public:
  virtual ~IExtraObject() = default;
  // Builds and shows the mode's screen inside the menu's container.
  virtual void Open() = 0;
  // The screen object Run pushes; null when the mode has none to run.
  virtual CRunObject* GetRunObject() = 0;
  // The mode's thumbnail image set (sub-commands 3 and 5); by default unused.
  virtual void SetThumbnailSet(const CStringUTF8& /*file*/) {}
  // Pushes the screen object on the run-object stack without waiting.
  void Run(script::ScriptHost& host);
};

class CExCgMode;

class CExExtra : public ExModule {
 public:
  static constexpr const char* kContainerFailed = "エクストラコンテナの作成に失敗しました。";
  static constexpr const char* kNoModeOpen = "The extra menu has no mode open.";
  static constexpr const char* kPackageName = "extra_base";

  enum Sub : int32_t {
    kSubOpen = 0,
    kSubRun = 1,
    kSubClose = 2,
    kSubSceneThumbnails = 3,
    kSubSceneData = 4,
    kSubGalleryThumbnails = 5,
    kSubVariationSet = 6,
    kSubGalleryData = 7,
  };

  // Where the menu finds its modes: by mode number, and the gallery for the
  // variation sets. By default the current template manager's cells.
  using ModeLookup = std::function<IExtraObject*(int32_t mode)>;
  using GalleryLookup = std::function<CExCgMode*()>;

  explicit CExExtra(TemplateContext& context);
  ~CExExtra() override;

  // The container of the screen's size (hidden) and the package lookup;
  // throws the container message as a CString when the container cannot be
  // made.
  void CreateContainer();

  void Execute(CScriptVM& vm, CScript& script) override;

  void OpenMenu(script::ScriptHost& host, int32_t mode);
  void CloseMenu();
  // The menu's part of a mode screen's element state: help on cursor over,
  // the help panel hidden on state 0, the current mode's tab kept at 2.
  void SetTabState(std::string_view path, int32_t state);
  void ShowHelp(std::string_view path);
  // The logical anchor point (kind 0) of an element of "extra_base", or
  // (-1, -1) when there is none.
  platform::Point GetTabAnchor(std::string_view path) const;

  void SetModeLookup(ModeLookup modes) { m_modes = std::move(modes); }
  void SetGalleryLookup(GalleryLookup gallery) { m_gallery = std::move(gallery); }
  void SetPackage(CStylePackage* package) { m_package = package; }

  IExtraObject* GetCurrentMode() const { return m_current; }
  int32_t GetModeNumber() const { return m_mode_number; }
  CStylePackage* GetPackage() const { return m_package; }
  render::CContainerSprite* GetContainer() const { return m_container.get(); }
  TemplateContext& Context() { return m_context; }

 private:
  IExtraObject* FindMode(int32_t mode) const;
  CExCgMode* FindGallery() const;

  TemplateContext& m_context;
  CStylePackage* m_package = nullptr;
  std::unique_ptr<render::CContainerSprite> m_container;
  IExtraObject* m_current = nullptr;
  int32_t m_mode_number = -1;
  ModeLookup m_modes;
  GalleryLookup m_gallery;
};

// Moves the pointer to an arrow key's target on an extra screen: a "base:"
// path to the menu's tab, any other to the element of `package`. A target
// without an anchor (or no menu for a tab) leaves the pointer where it is.
void MovePointerToExtraTarget(const CExExtra* menu, const CStylePackage* package,
                              const CStringUTF8& target);

class GameModeFactory;
// The creators of the extra menu's cells: the menu (its container and
// "extra_base" with the tabs and the help panel) and the CG gallery (its
// packages "extra_gallary" and "cgmode_sub_thumb", checked when the real menu
// exists). A missing package or element fails the template start.
void RegisterExtraModes(GameModeFactory& factory);

}  // namespace gamemode
