#pragma once
// CExComicFuncObject: the comic page screen, the comic counterpart of the
// message window. For one message of the page on screen it shows the
// message's panel (the element named by the panel number), takes the panel's
// texts as the message text (complete at once: there is no typewriter),
// plays the message's voice and waits until the player, auto or skip mode
// advances; its End marks the message read.
//
// Start pops, in this order: the panel number, show panel (1 shows the panel
// in front; otherwise the page's visible panels fade out) and the message
// number (-1 for none). The screen leaves 0 when the message advances and -2
// when the player chose a later page (seek bar, flick) or confirmed "next";
// a jump back to an earlier page does not return.
//
// The progression core runs the message with the comic page policy; the
// window it shows and hides is the page (ShowPage, HidePage). The paths the
// message window does not know are handled here: "parent_menu:seek" (the
// seek bar), "child_menu:window" (full screen or back), "child_menu:title"
// (back to the title), and "parent_menu:close" reports its release to the
// menu.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/string_utf8.h"
#include "gamemode/play/comic_pages.h"
#include "gamemode/play/message_screen.h"

class CStyleObject;

namespace gamemode {

enum class MainWindowState;

// The policy of the comic page screen.
ProgressionPolicy ComicScreenPolicy();

// The page a flick in `direction` (4 left, 5 right) aims at from page
// `current`, or -1 when it aims at none: the target must lie in 0 to
// `last_index` - 1.
int32_t ComicFlickTarget(int32_t direction, int32_t current, int32_t last_index);

class CExComicFuncObject final : public CExMessageScreenObject, public IComicScreen {
 public:
  CExComicFuncObject(TemplateContext& context, CExComicFunc& pages);
  ~CExComicFuncObject() override;

  bool Start() override;
  void End() override;

  void OnIdle() override;
  void OnFlick(int32_t direction) override;

  void ShowPage();
  // The page's panels fading out into `sync` and the parent panel closing;
  // the caller runs the sync.
  void HidePage(modules::CSpriteAnimeSync& sync);
  void FadeOutPanels();
  // The seek bar run to its end; true when the screen ended.
  bool RunSeekBar();

  // ---- IComicScreen ----
  CRunObject& RunObject() override { return *this; }
  void SetSeekPending(bool pending) override { m_seek_pending = pending; }
  bool IsPageShown() const override { return m_shown != 0; }
  void HidePageAndWait() override;
  void ForgetPage() override;

  // ---- ProgressionHost: the page ----
  void ShowWindow() override;
  void HideWindow() override;
  bool IsShown() override { return m_shown != 0; }
  void ShowText(const CStringUTF8&, bool) override {}
  void PlayVoice(const CStringUTF8& name, bool lower_music) override;
  // The page of a comic is captured at its first panel only.
  void CaptureScreen() override {}
  bool RunMenuCommand(const std::string& name, bool sync_after_config) override;

  bool SeekPending() const { return m_seek_pending; }
  int32_t PanelNumber() const { return m_panel; }
  const CStringUTF8& CurrentText() const { return m_current_text; }
  const std::vector<CStyleObject*>& FadedElements() const { return m_faded; }
  MainWindowState LastWindowState() const { return m_window_state; }
  // Test seam: the main window's state.
  void SetWindowStateSource(MainWindowState (*source)()) { m_window_source = source; }

 private:
  MainWindowState ReadWindowState() const;
  void FadeOut(modules::CSpriteAnimeSync& sync);
  void ToggleFullScreen();
  // Jumps back to the seek bar's target (does not return in a game).
  void JumpToSeekTarget();

  CExComicFunc& m_pages;
  int32_t m_panel = 0;
  CStringUTF8 m_panel_name;
  bool m_show_panel = false;
  bool m_seek_pending = false;
  // The start's show: with show panel 0 it fades the panels out instead.
  bool m_starting = false;
  MainWindowState m_window_state;
  MainWindowState (*m_window_source)() = nullptr;
  CStringUTF8 m_current_text;
  std::vector<CStyleObject*> m_faded;
};

// The screen maker the comic module's cell hands to CreateObject.
std::unique_ptr<IComicScreen> MakeComicScreen(TemplateContext& context, CExComicFunc& pages);
// The comic module's cell: the pages with their screen.
std::unique_ptr<ExModule> MakeComicFunc(const ModuleCreateArgs& args);

}  // namespace gamemode
