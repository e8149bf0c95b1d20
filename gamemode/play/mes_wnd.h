#pragma once
// CExMesWnd and its object CExMesWndObject: the message window on the
// package "meswnd" ("wnd", "wnd:base", "wnd:text", "wnd:name"). Template
// sub-command 16 reaches the module: 0 clears the window, 1 shows or hides
// it, 2 sets the name colour, 3 the text's font size and cell, 4 runs one
// message (its start pops the text, the continuation and the number; the
// script finds the result, 0, -2 or -3, on its value stack), 5 stores the
// shooting count handed to the system menu at the next message.
//
// In "adv" presentation the message is typed into "wnd:text" with the
// speaker's name in "wnd:name", and "wnd" slides up from the bottom edge when
// it shows and down when it hides, the system menu's parent panel riding
// along. In the comic presentation the window shows no text: a message
// plays its queued voices and waits.
//
// Other screens (the choices) show and hide the window through ShowWindow
// and HideWindow. Main thread only.
#include <cstdint>

#include "core/base/string_utf8.h"
#include "gamemode/play/message_screen.h"
#include "gamemode/play/message_window.h"

namespace modules {
class CSpriteAnimeSync;
}

namespace gamemode {

class CExMesWndObject : public CExMessageScreenObject {
 public:
  // Finds "meswnd" and its four elements; a missing one throws the module's
  // creation message naming it. `package` null: the registry's.
  CExMesWndObject(TemplateContext& context, CStylePackage* package = nullptr);
  ~CExMesWndObject() override;

  bool Start() override;
  void End() override;

  // Fresh page, nothing shown, the window hidden at once, texts empty.
  void Clear();
  // "Text:WndAlpha" on "wnd:base", the text colour, the page shown whole.
  void ApplyTextSettings();
  // The slide into `sync` and the parent panel opened (`flag` hides the
  // skip mark); the caller runs the sync. Nothing while shown.
  void ShowWindow(modules::CSpriteAnimeSync* sync, bool flag);
  // The slide down into `sync` (null: hidden at once) and the parent panel
  // closed. Nothing while hidden.
  void HideWindow(modules::CSpriteAnimeSync* sync);
  // The name in NameTextColour at full opacity; empty clears it.
  void SetName(const CStringUTF8& name);
  // Extends or replaces the shown text ("adv" only).
  void ShowText(const CStringUTF8& text, bool append) override;
  // Sub-command 3: font size and character cell of "wnd:text".
  void SetTextSize(int32_t size, int32_t cell_width, int32_t cell_height);

  void SetShootingCount(int32_t count) { m_shooting_count = count; }
  int32_t ShootingCount() const { return m_shooting_count; }
  bool IsFreshPage() const { return m_fresh_page; }

  // ---- ProgressionHost: the window ----
  void ShowWindow() override;
  void HideWindow() override;
  void PlayVoice(const CStringUTF8& name, bool lower_music) override;
  std::string ElementAt(int32_t x, int32_t y) const override;

 private:
  bool Adv() const { return IsAdvPresentation(m_context); }
  uint32_t TextColourNow() const;

  MessageWindowElements m_elements;
  int32_t m_continuation = 0;
  bool m_fresh_page = true;  // treated as set before the first clear or end
  int32_t m_shooting_count = 0;
};

class CExMesWnd : public CExScreenModule {
 public:
  using CExScreenModule::CExScreenModule;
  void CreateObject();
  // Pops the sub-command and its arguments and acts on them.
  void Execute(CScriptVM& vm, CScript& script) override;
  CExMesWndObject* GetWindow() const;
};

}  // namespace gamemode
