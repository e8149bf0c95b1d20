/*
 * Carries out the script's message-window commands and runs messages in that window. Execute pops
 * a command and either acts on the window object at once or stores a value for later; command 4
 * runs a message, whose Start pops the text, places it and hands the typing to m_progression. The
 * fresh-page flag, the continuation value and the shooting count live on between messages, so one
 * message's End and a Clear decide how the next one begins. Showing and hiding only queue into a
 * sync, which must be run for anything to move.
 */
#include "gamemode/play/mes_wnd.h"

#include "core/app/input_devices.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/play/sys_menu.h"
#include "modules/sprite_anime_sync.h"
#include "script/script_vm.h"
#include "ui/style_object.h"
#include "ui/style_package.h"
#include "ui/text_area.h"

namespace gamemode {

namespace {

// Called while the base class's arguments are being built, so a failure here leaves no half-made
// window object. A package passed in is used as it is, without the element check.
CStylePackage* WindowPackage(TemplateContext& context, CStylePackage* package) {
  if (package != nullptr) return package;
  return RequirePackage(context, kMesWndPackage, {"wnd", "wnd:base", "wnd:text", "wnd:name"},
                        kMesWndCreateFailed);
}

// Drops skip input left over from before the message, so it does not carry into the new one.
void ClearSkipLatches() {
  if (CInputDevices* input = GetInputDevices()) {
    input->SetSkipFlag(false);
    input->SetSecondModeFlag(false);
  }
}

}  // namespace

CExMesWndObject::CExMesWndObject(TemplateContext& context, CStylePackage* package)
    : CExMessageScreenObject(context, WindowPackage(context, package),
                             MessageWindowPolicy(IsAdvPresentation(context))) {
  // A host without a package registry (no document) has no elements.
  if (m_package != nullptr) m_elements = FindMessageWindowElements(*m_package);
}

CExMesWndObject::~CExMesWndObject() = default;

uint32_t CExMesWndObject::TextColourNow() const {
  const CExSysMenuObject* menu = SysMenu();
  const bool read = menu != nullptr && menu->m_read;
  const bool allowed = menu != nullptr && menu->IsSkipAllowed();
  // Under kReadOnly the colour follows the read flag alone; `allowed` is passed but does not
  // affect the result. The const_cast is there because GetSetting is not const.
  return TextColour(ProgressionPolicy::ReadColour::kReadOnly,
                    const_cast<CExMesWndObject*>(this)->GetSetting("Text:TextColor"), read, allowed,
                    static_cast<uint32_t>(m_context.ReadTextColour));
}

bool CExMesWndObject::Start() {
  BeginStart();
  // The presentation can differ from the one at construction, so the policy is chosen again for
  // each message.
  m_progression.SetPolicy(MessageWindowPolicy(Adv()));
  CScriptVM* vm = GetDocument() != nullptr ? GetDocument()->GetVM() : nullptr;
  if (vm == nullptr) {
    SetRunning(false);
    return false;
  }
  const MessageArguments args = PopMessageArguments(*vm);
  // Kept until End, where it decides whether the following message starts a fresh page.
  m_continuation = args.continuation;
  m_progression.SetMessageNumber(args.message_number);
  CExSysMenuObject* menu = SysMenu();
  // Must precede TextColourNow, which reads the menu's read flag for this message.
  if (menu != nullptr) menu->Reset(args.message_number, false);
  // Outside "adv" no text is placed, but the steps after this block still run, so voices and
  // waiting work without text.
  if (Adv() && m_elements.text != nullptr) {
    MessageWindowText text(m_elements);
    m_elements.text->SetFrontColor(TextColourNow());
    m_elements.text->SetPreviousLength(0);
    // The window and the progression get the same fresh-page flag, so the displayed text and the
    // page that typing counts through stay in step.
    text.PlaceText(args.text, m_fresh_page);
    const CStringUTF8& page = PlaceMessageText(m_progression, args.text, m_fresh_page);
    if (CExTempManager* manager = CurrentTempManager()) manager->CurrentMessageText() = page;
    CVUMAWinDoc* document = GetDocument();
    SetName(document != nullptr ? SpeakerName(document->GetBacklog()) : CStringUTF8());
    ClearSkipLatches();
  }
  if (menu != nullptr) menu->SetShootingCount(m_shooting_count);
  m_progression.StartMessage();
  m_element_name = CStringUTF8();
  m_held = 0;
  return true;
}

void CExMesWndObject::End() {
  CExPackageRunObject::End();
  SetRunning(false);
  // Uses the continuation of the message that just ended. A Clear before the next message
  // overrides it with true.
  m_fresh_page = NextPageIsFresh(m_continuation);
  m_progression.EndMessage();
}

void CExMesWndObject::Clear() {
  m_fresh_page = true;
  // Emptied before ApplyTextSettings, which writes the page text back to the window and would
  // otherwise bring the old message back.
  m_progression.ClearPage();
  SetShown(false);
  ApplyTextSettings();
  if (m_package == nullptr || m_elements.window == nullptr) return;
  m_package->SetObjectsState(true);
  m_elements.window->SetVisible(0);  // at once, without a slide
  MessageWindowText(m_elements).ClearTexts();
}

void CExMesWndObject::ApplyTextSettings() {
  if (m_elements.text == nullptr) return;
  MessageWindowText text(m_elements);
  text.ApplyOpacity(GetSetting("Text:WndAlpha"));
  text.SetTextColour(TextColourNow(), m_progression.PageText());
  // The text area now holds the full page, so the shown count has to follow, or typing would add
  // the rest a second time.
  m_progression.FinishTyping();
}

// Only queues the slide and marks the window as shown at once; the movement happens when the
// caller runs `sync`. The menu's panel opens in either presentation, the slide only in "adv".
void CExMesWndObject::ShowWindow(modules::CSpriteAnimeSync* sync, bool flag) {
  if (IsShown()) return;
  if (Adv() && m_elements.window != nullptr) {
    QueueWindowSlide(*m_elements.window, sync, true, static_cast<uint32_t>(m_context.ScreenFadeTime));
  }
  if (CExSysMenuObject* menu = SysMenu()) menu->OpenParentMenu(sync, flag);
  SetShown(true);
}

void CExMesWndObject::HideWindow(modules::CSpriteAnimeSync* sync) {
  if (!IsShown()) return;
  if (Adv() && m_elements.window != nullptr) {
    QueueWindowSlide(*m_elements.window, sync, false, static_cast<uint32_t>(m_context.ScreenFadeTime));
  }
  if (CExSysMenuObject* menu = SysMenu()) menu->CloseParentMenu(sync);
  SetShown(false);
}

void CExMesWndObject::ShowWindow() {
  // The overload below makes the same test, but stopping here also avoids running the sync when
  // nothing was queued.
  if (IsShown()) return;
  ShowWindow(&GetSync(), false);
  RunSync();
}

void CExMesWndObject::HideWindow() {
  if (!IsShown()) return;
  HideWindow(&GetSync());
  RunSync();
}

void CExMesWndObject::SetName(const CStringUTF8& name) {
  if (m_elements.name == nullptr) return;
  MessageWindowText(m_elements).SetName(name, static_cast<uint32_t>(m_context.NameTextColour));
}

void CExMesWndObject::ShowText(const CStringUTF8& text, bool append) {
  if (!Adv() || m_elements.text == nullptr) return;
  MessageWindowText(m_elements).ShowText(text, append);
}

void CExMesWndObject::SetTextSize(int32_t size, int32_t cell_width, int32_t cell_height) {
  // Null when the element is missing or is not a text area; the command then has no effect.
  auto* area = dynamic_cast<CTextAreaStyleObject*>(Find(CStringUTF8("wnd:text")));
  if (area == nullptr) return;
  area->SetFontSize(size);
  area->SetCellSize(cell_width, cell_height);
}

void CExMesWndObject::PlayVoice(const CStringUTF8& name, bool lower_music) {
  PlayMessageVoice(name, lower_music);
}

std::string CExMesWndObject::ElementAt(int32_t x, int32_t y) const {
  return CExMessageScreenObject::ElementAt(x, y);
}

// ---- CExMesWnd ----

void CExMesWnd::CreateObject() {
  MakeObject([this] { return std::make_unique<CExMesWndObject>(m_context); }, kMesWndCreateFailed);
}

CExMesWndObject* CExMesWnd::GetWindow() const {
  return static_cast<CExMesWndObject*>(GetObject());
}

void CExMesWnd::Execute(CScriptVM& vm, CScript&) {
  // Popped before the window is checked, so the arguments leave the value stack even when there is
  // no window to act on.
  const MesWndCall call = PopMesWndCall(vm);
  CExMesWndObject* window = GetWindow();
  if (window == nullptr) return;
  switch (call.sub) {
    case 0:
      window->Clear();
      return;
    case 1:
      // Only the value 1 shows the window; any other value hides it.
      if (call.show == 1) {
        if (CExSysMenuObject* menu = window->SysMenu()) menu->Reset(-1, false);
        // Only a message on screen shows the window; otherwise the next one does.
        if (window->IsRunning() && !window->IsShown()) window->ShowWindow();
      } else {
        window->HideWindow();
      }
      return;
    case 2:
      // Takes effect at the next SetName; a name already on screen keeps its colour.
      m_context.NameTextColour = call.colour;
      return;
    case 3:
      window->SetTextSize(call.font_size, call.cell_width, call.cell_height);
      return;
    case 4:
      Run();
      return;
    case 5:
      // Handed to the system menu by the next Start, and by later ones until another command
      // replaces it.
      window->SetShootingCount(call.count);
      return;
    default:
      return;
  }
}

}  // namespace gamemode
