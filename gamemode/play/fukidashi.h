#pragma once
// CExFukidashi and its object CExFukidashiObject: the speech-balloon window.
// Template sub-command 17 runs one message typed into a balloon that module
// 52 made; the start pops an ignored int, the text, the balloon number and
// the message number, and the script finds the result (0 or -2) on its value
// stack. Balloons 0 to BalloonCount - 1 fade in and out together in place of
// a window; a balloon the script showed or hid itself is left as it is. The
// balloon window has no package of its own: only the system menu's buttons
// answer, and it shows no name.
//
// Outside "adv" presentation a message takes its four values, shows nothing,
// leaves 0 for the script and ends in the next frame, read.
//
// A balloon number with no balloon is a script error ("吹き出し番号 %d は作成
// されていません", with the trace); the start leaves 0 for the script first,
// so the value stack stays balanced. Main thread only.
#include <cstdint>

#include "core/base/string_utf8.h"
#include "gamemode/play/balloon_window.h"
#include "gamemode/play/message_screen.h"

namespace render {
class CFukidashiSprite;
}

namespace gamemode {

class CExFukidashiObject : public CExMessageScreenObject {
 public:
  explicit CExFukidashiObject(TemplateContext& context);
  ~CExFukidashiObject() override;

  bool Start() override;
  void End() override;

  // "Text:WndAlpha" and "Text:TextColor" on every balloon; the running
  // message is shown whole.
  void ApplyTextSettings();
  // The typing interval now.
  int32_t GetTypeInterval();
  // The fades of balloons 0 to BalloonCount - 1 into the own sync, run to
  // their end, with the system menu's parent panel.
  void ShowBalloons();
  void HideBalloons();
  // The system menu's element under a logical point.
  std::string GetMenuButtonAt(int32_t x, int32_t y) const;

  render::CFukidashiSprite* CurrentBalloon() const { return m_balloon; }

  // ---- ProgressionHost: the balloons ----
  void ShowWindow() override { ShowBalloons(); }
  void HideWindow() override { HideBalloons(); }
  void ShowText(const CStringUTF8& text, bool append) override;
  void PlayVoice(const CStringUTF8& name, bool lower_music) override;
  std::string ElementAt(int32_t x, int32_t y) const override { return GetMenuButtonAt(x, y); }

 private:
  bool Adv() const { return IsAdvPresentation(m_context); }
  // Balloon i of the registry, or null.
  render::CFukidashiSprite* Balloon(int32_t number) const;
  void Fade(bool show);

  render::CFukidashiSprite* m_balloon = nullptr;
};

class CExFukidashi : public CExScreenModule {
 public:
  using CExScreenModule::CExScreenModule;
  void CreateObject();
  CExFukidashiObject* GetWindow() const;
};

}  // namespace gamemode
