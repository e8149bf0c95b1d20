/*
 * Runs one script message at a time as text typed into a speech balloon that already exists in the
 * script host's registry. Start pops the message from the script's value stack, picks the balloon
 * and its colours, loads the typed text into m_progression and starts it. The progression then
 * calls back through ShowText, ShowWindow and HideWindow, the last two ending in Fade, which moves
 * the balloons and the system menu's panel together. m_balloon is the target of the running
 * message, and End drops it before the progression closes the message.
 */
#include "gamemode/play/fukidashi.h"

#include "core/app/input_devices.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/play/sys_menu.h"
#include "modules/func_fukidashi.h"
#include "modules/sprite_anime_sync.h"
#include "modules/sprite_registry.h"
#include "render/fukidashi_sprite.h"
#include "script/script_vm.h"
#include "ui/text_area.h"

namespace gamemode {

namespace {

CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

}  // namespace

CExFukidashiObject::CExFukidashiObject(TemplateContext& context)
    : CExMessageScreenObject(context, nullptr, BalloonWindowPolicy()) {}

CExFukidashiObject::~CExFukidashiObject() = default;

// Any link of the chain can be absent, and an object of another type under that number also gives
// null through the cast, so each caller checks the result.
render::CFukidashiSprite* CExFukidashiObject::Balloon(int32_t number) const {
  CScriptVM* vm = Machine();
  if (vm == nullptr) return nullptr;
  IdObjectMap* registry = modules::FindBalloonRegistry(vm->GetHost());
  if (registry == nullptr) return nullptr;
  return dynamic_cast<render::CFukidashiSprite*>(modules::FindRegistered(*registry, number));
}

// Each path that pops the arguments without starting the message pushes its own result, because
// the progression's Finish will not run for it. Without a script machine nothing is popped or
// pushed.
bool CExFukidashiObject::Start() {
  SetRunning(false);
  CScriptVM* vm = Machine();
  if (vm == nullptr) return false;
  if (!Adv()) {
    // Nothing shows; End marks the message read. The script pops one
    // result, so it gets one.
    const BalloonArguments args = PopBalloonArguments(*vm);
    m_progression.SetMessageNumber(args.message_number);
    vm->PushInt(kResultGoOn);
    return false;
  }
  BeginStart();
  m_progression.SetPolicy(BalloonWindowPolicy());
  const BalloonArguments args = PopBalloonArguments(*vm);
  m_progression.SetMessageNumber(args.message_number);
  try {
    m_balloon = &CFuncFukidashi::GetBalloon(vm->GetHost(), args.balloon);
  } catch (...) {
    // The script error ends the run; the stack keeps its one result and the
    // message is not marked.
    m_progression.SetMessageNumber(-1);
    // The -1 set just before is the number EndMessage refuses to mark.
    SetRunning(false);
    vm->PushInt(kResultGoOn);
    throw;
  }
  ApplyBalloonOpacity(*m_balloon, GetSetting("Text:WndAlpha"));
  CExSysMenuObject* menu = SysMenu();
  // Reset comes before m_read is looked at, so the flag belongs to this message and not to the one
  // before.
  if (menu != nullptr) menu->Reset(args.message_number, false);
  const bool read = menu != nullptr && menu->m_read;
  const uint32_t colour =
      TextColour(ProgressionPolicy::ReadColour::kSkipAllowed, GetSetting("Text:TextColor"), read,
                 IsSkipAllowed(), static_cast<uint32_t>(m_context.ReadTextColour));
  PlaceBalloonText(*m_balloon, args.text, colour);
  // A balloon message never continues a page: text and shown count both restart at zero, so typing
  // begins at the first character.
  m_progression.ClearPage();
  // Every message fades in again (which opens the parent panel again).
  SetShown(false);
  if (menu != nullptr) menu->SetShootingCount(0);
  const CStringUTF8 typed = BalloonTypedText(args.text);
  m_progression.AppendPage(typed);
  if (CExTempManager* manager = CurrentTempManager()) manager->CurrentMessageText() = typed;
  if (CInputDevices* input = GetInputDevices()) {
    input->SetSkipFlag(false);
    input->SetSecondModeFlag(false);
  }
  // Comes last because it may finish the typing and show the window straight away, which needs the
  // balloon, the page text and the cleared shown flag in place.
  m_progression.StartMessage();
  m_element_name = CStringUTF8();
  m_held = 0;
  return true;
}

void CExFukidashiObject::End() {
  CExPackageRunObject::End();
  SetRunning(false);
  m_balloon = nullptr;
  m_progression.EndMessage();
}

// Shows or hides the whole set. The shown flag makes a repeated call do nothing, so no second fade
// is queued.
void CExFukidashiObject::Fade(bool show) {
  if (show == IsShown()) return;
  // Only a running message fades the balloons in.
  if (show && !IsRunning()) return;
  if (Adv()) {
    for (int32_t i = 0; i < m_context.BalloonCount; ++i) {
      render::CFukidashiSprite* balloon = Balloon(i);
      // Numbers below BalloonCount need not all have a balloon; gaps are passed over.
      if (balloon == nullptr) continue;
      if (QueueBalloonFade(*balloon, &GetSync(), show,
                           static_cast<uint32_t>(m_context.ScreenFadeTime)) &&
          show) {
        // The visible step reaches the balloon but not its frame, which
        // module 52 filed hidden: shown with the balloon, its alpha from the
        // fade's first step.
        balloon->Show();
      }
    }
  }
  if (CExSysMenuObject* menu = SysMenu()) {
    if (show) {
      menu->OpenParentMenu(&GetSync(), false);
    } else {
      menu->CloseParentMenu(&GetSync());
    }
  }
  SetShown(show);
  // The balloon fades and the menu panel were queued into the same sync, so this one run plays
  // them side by side.
  RunSync();
}

void CExFukidashiObject::ShowBalloons() { Fade(true); }

void CExFukidashiObject::HideBalloons() { Fade(false); }

void CExFukidashiObject::ApplyTextSettings() {
  const int32_t alpha = GetSetting("Text:WndAlpha");
  // The OR forces full opacity whatever the top byte of the context's colour holds: 0x00FF8000
  // becomes 0xFFFF8000.
  const uint32_t colour = GetSetting("Text:TextColor") == 1
                              ? (static_cast<uint32_t>(m_context.ReadTextColour) | 0xFF000000u)
                              : 0xFFFFFFFFu;
  for (int32_t i = 0; i < m_context.BalloonCount; ++i) {
    render::CFukidashiSprite* balloon = Balloon(i);
    if (balloon == nullptr) continue;
    ApplyBalloonOpacity(*balloon, alpha);
    // The running message's balloon is left for the block below, since its whole text comes from
    // the progression's page and not from what has been typed so far.
    if (balloon == m_balloon) continue;
    if (CTextAreaStyleObject* area = BalloonTextArea(*balloon)) {
      // Held in a local copy so both texts can be written again from it once the colour has
      // changed.
      const CStringUTF8 shown = area->GetSecondText();
      area->SetFrontColor(colour);
      area->SetText(shown);
      area->SetSecondText(shown);
    }
  }
  if (m_balloon == nullptr) return;
  if (CTextAreaStyleObject* area = BalloonTextArea(*m_balloon)) {
    area->SetFrontColor(colour);
    area->SetText(m_progression.PageText());
  }
  // Moves the shown count to the end of the page. Otherwise the next typing step would append
  // characters that are already on screen.
  m_progression.FinishTyping();
}

int32_t CExFukidashiObject::GetTypeInterval() {
  // The timing is taken from the context again first, so the answer does not depend on when the
  // last message started.
  m_progression.SetTiming(ContextTiming());
  return m_progression.CurrentTypingInterval();
}

std::string CExFukidashiObject::GetMenuButtonAt(int32_t x, int32_t y) const {
  const CExSysMenuObject* menu = SysMenu();
  return menu != nullptr ? menu->HitTest(x, y).str() : std::string();
}

void CExFukidashiObject::ShowText(const CStringUTF8& text, bool append) {
  // The progression can call this with no target balloon, before the first message or after End;
  // the text is then dropped.
  if (!Adv() || m_balloon == nullptr) return;
  ShowBalloonText(*m_balloon, text, append);
}

void CExFukidashiObject::PlayVoice(const CStringUTF8& name, bool lower_music) {
  PlayMessageVoice(name, lower_music);
}

// ---- CExFukidashi ----

void CExFukidashi::CreateObject() {
  MakeObject([this] { return std::make_unique<CExFukidashiObject>(m_context); }, "");
}

// The cast is unchecked and relies on CreateObject building this type.
CExFukidashiObject* CExFukidashi::GetWindow() const {
  return static_cast<CExFukidashiObject*>(GetObject());
}

}  // namespace gamemode
