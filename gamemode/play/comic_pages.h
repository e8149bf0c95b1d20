#pragma once
// CExComicFunc: the pages of a comic game. A page is a style package whose
// elements are the page's pictures, panels and speech texts; the module keeps
// two screen-size page containers, loads the next page into the one off
// screen, turns the page (the old page and its background slide out to the
// right while the new ones slide in from the left, or switch at once with
// "Comic:PageAnime" 0), releases pages, and runs the comic page screen.
//
// The page containers are texture containers of priority 5 filed in the
// document's sprite registry, container 1 under 29295656 at (0, 0) and
// container 2 under 29295657 at (-W, 0). They belong to the registry: every
// use looks them up by number and a container a script released is made
// again. Which one holds the page on screen is decided by position alone: the
// one at x = 0.
//
// Element kinds stand for the page's groups: kind 0 (the panels and groups)
// are the elements the screen fades, kind 1 (the images) take the window
// opacity "Text:WndAlpha".
//
// Sub-commands (arguments in pop order): 0 page number, package path
// LoadPage; 1 TurnPage; 2 run the comic page screen; 3 ClosePages; 4 page
// number -> 1 when no seek is in progress or the seek bar aims at that page,
// else 0; 5 flag: the screen's seek-pending flag (flag = 1).
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/app/ex_context.h"
#include "core/base/string_utf8.h"

class CRunObject;
class CStylePackage;
namespace render {
class CContainerSprite;
class ISpriteLayer;
}  // namespace render

namespace gamemode {

struct TemplateContext;
class CExComicFunc;

inline constexpr int32_t kComicContainer1Number = 29295656;
inline constexpr int32_t kComicContainer2Number = 29295657;
inline constexpr int32_t kComicContainerPriority = 5;
// Elements of kind 0 get this priority when their page loads.
inline constexpr int32_t kComicPanelPriority = 2;

inline constexpr const char kComicObjectFailed[] = "コミックオブジェクトの作成に失敗しました。";
inline constexpr const char kComicContainerFailed[] = "ページコンテナの作成に失敗しました";
// A page load under the name of the page on screen (my wording).
inline constexpr const char kComicPageOnScreen[] = "ページ %s は表示中です。";

// What the page module needs of its screen.
class IComicScreen {
 public:
  virtual ~IComicScreen() = default;
  // The run object sub-command 2 pushes.
  virtual CRunObject& RunObject() = 0;
  virtual void SetSeekPending(bool pending) = 0;
  // The page's panels are on screen.
  virtual bool IsPageShown() const = 0;
  // Hides the page with the screen's sync, pushed and waited on.
  virtual void HidePageAndWait() = 0;
  // The page package is going: the screen forgets it and what it faded.
  virtual void ForgetPage() = 0;
};
using ComicScreenMaker = std::function<std::unique_ptr<IComicScreen>(TemplateContext&, CExComicFunc&)>;

// The seek bar, seen from the pages: where its index starts, its target (-1
// for no seek), its last index, and its screen run to the end. Unset: nothing
// to tell, no seek, no bar.
struct ComicSeekLink {
  std::function<void(int32_t page)> set_start_index;
  std::function<int32_t()> seek_target;
  std::function<void(int32_t page)> set_seek_target;
  std::function<int32_t()> last_index;
  std::function<void()> run_bar;
};

// The rectangle of a picture at (px, py), w x h pixels, that lies on a W x H
// screen, in the picture's own coordinates; empty (w or h 0) when none does.
struct AlphaRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
};
AlphaRect ScreenPartOfPicture(int32_t px, int32_t py, int32_t w, int32_t h, int32_t screen_w,
                              int32_t screen_h);

// The opacity of the window elements for "Text:WndAlpha" (0-100).
int32_t ComicWindowAlpha(int32_t wnd_alpha_percent);

class CExComicFunc final : public ExModule {
 public:
  explicit CExComicFunc(TemplateContext& context);
  ~CExComicFunc() override;

  // The screen object (`make` null or answering null: kComicObjectFailed),
  // then container 1 and container 2 (kComicContainerFailed); throws CString.
  void CreateObject(const ComicScreenMaker& make);
  void SetSeekLink(ComicSeekLink link) { m_seek = std::move(link); }
  const ComicSeekLink& SeekLink() const { return m_seek; }

  void Execute(CScriptVM& vm, CScript& script) override;

  void LoadPage(CScriptVM& vm, int32_t page, const CStringUTF8& path);
  void TurnPage();
  void ClosePages();
  void ApplyWindowAlpha();
  // Sub-command 4's answer for page `page`.
  bool SeekAllows(int32_t page) const;
  // Clears the alpha of `sprite`'s picture but where it lies on the screen.
  static void MaskImageToScreen(render::ISpriteLayer& sprite, int32_t screen_w, int32_t screen_h);

  // Container 1 or 2 (made again when a script released it); null without
  // a sprite registry.
  render::CContainerSprite* GetContainer(int index);
  // The container off screen (the next page's), and the other one.
  render::CContainerSprite* OffScreenContainer();
  render::CContainerSprite* OnScreenContainer();
  // The registered package of the current page, or null.
  CStylePackage* CurrentPackage() const;

  int32_t GetPageNumber() const { return m_page; }
  const CStringUTF8& GetCurrentName() const { return m_current_name; }
  const CStringUTF8& GetPreviousName() const { return m_previous_name; }
  const CStringUTF8& GetShownName() const { return m_shown_name; }
  IComicScreen* GetScreen() const { return m_screen.get(); }

 private:
  // Detaches the package's elements, takes it out of the registry and, when
  // `erase_set` and no other package names its image set, the set too.
  void ReleasePage(const CStringUTF8& name, bool erase_set);
  void RunSharedSync();

  TemplateContext& m_context;
  int32_t m_page = 0;
  CStringUTF8 m_current_name;
  CStringUTF8 m_previous_name;
  // The page turned in last (on screen), empty after ClosePages.
  CStringUTF8 m_shown_name;
  std::unique_ptr<IComicScreen> m_screen;
  ComicSeekLink m_seek;
};

}  // namespace gamemode
