/*
 * Runs one message of a comic page: Start pops the arguments, joins the panel's texts and gives
 * them to m_progression, which shows and hides the page through ShowWindow and HideWindow. Fades
 * are queued on a sync and play in RunSync, so whoever queues steps must also run it. FadeOut
 * records in m_faded what it hid, and ShowPage brings back those same elements. Page changes go
 * through ComicSeekLink, which MakeComicFunc binds to the seek module: a later target finishes
 * this screen, an earlier one jumps through the seek manager.
 */
#include "gamemode/play/comic_screen.h"

#include "gamemode/play/seek_bar.h"
#include "gamemode/play/sys_menu.h"

#include <algorithm>
#include <memory>

#include "core/app/display_switch.h"
#include "core/app/main_window.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "extension/gamemode/seek_manager.h"
#include "extension/gamemode/temp_manager.h"
#include "modules/sprite_anime_sync.h"
#include "platform/message_record.h"
#include "render/sprite.h"
#include "script/modules/format_script_text.h"
#include "script/script_vm.h"
#include "ui/style_object.h"
#include "ui/style_package.h"
#include "ui/style_widgets.h"
#include "ui/text_area.h"

namespace gamemode {

namespace {

using Step = render::SpriteAnimeStep;

// Kinds of the page's elements: panels (and groups), text areas.
constexpr int32_t kPanelKind = 0;
constexpr int32_t kTextAreaKind = 4;
constexpr int32_t kShownPanelPriority = 4;
// A screen started with no page on screen (my wording).
constexpr const char kNoPage[] = "コミックのページが読み込まれていません。";

CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

}  // namespace

ProgressionPolicy ComicScreenPolicy() {
  ProgressionPolicy policy;
  policy.sync_after_config = true;
  policy.empty_release_stops_skip = ProgressionPolicy::EmptyReleaseStopsSkip::kIfAllowed;
  policy.music_lowered_under_voice = true;
  policy.typewriter = false;
  policy.voice_queue = false;
  policy.cancel_asks_under_no_record = false;
  policy.wheel_up = ProgressionPolicy::WheelUp::kNothing;
  policy.interruption_cancels_auto = false;
  policy.advance_closes_child_menu = true;
  return policy;
}

// The upper bound is exclusive. With last_index 5, direction 5 from page 3 gives 4, but from page
// 4 it gives -1; direction 4 from page 0 also gives -1. A last_index of 0 refuses every flick.
int32_t ComicFlickTarget(int32_t direction, int32_t current, int32_t last_index) {
  if (direction != 4 && direction != 5) return -1;
  // Added in 64 bits, so a step past the int32_t range cannot overflow before the range test.
  const int64_t target = static_cast<int64_t>(current) + (direction == 4 ? -1 : 1);
  return target >= 0 && target < last_index ? static_cast<int32_t>(target) : -1;
}

// The base gets no package here; Start sets the one of the page then on screen.
CExComicFuncObject::CExComicFuncObject(TemplateContext& context, CExComicFunc& pages)
    : CExMessageScreenObject(context, nullptr, ComicScreenPolicy()),
      m_pages(pages),
      m_window_state(MainWindowState::kNormal) {}

CExComicFuncObject::~CExComicFuncObject() = default;

MainWindowState CExComicFuncObject::ReadWindowState() const {
  return m_window_source != nullptr ? m_window_source() : CurrentMainWindowState();
}

bool CExComicFuncObject::Start() {
  SetRunning(true);
  ResetCycle();
  ClearSystemFlags(kFlagClickLatch);
  m_progression.SetTiming(ContextTiming());
  // Without a VM nothing is popped: the panel number and show flag keep their previous values and
  // the message stays -1.
  CScriptVM* vm = Machine();
  int32_t message = -1;
  if (vm != nullptr) {
    // Values come off the stack in reverse, so the script pushes the message number first and the
    // panel number last.
    m_panel = vm->PopInt();
    m_show_panel = vm->PopInt() == 1;
    message = vm->PopInt();
  }
  ResetWheel();

  // The element's name is the plain decimal number: panel 3 is looked up as "3". ShowPage uses the
  // name too, so it must be set before StartMessage.
  m_panel_name = FormatString("%d", m_panel);
  // Fetched again at each start, since the page may have changed or ForgetPage may have cleared
  // it. The Find below needs it.
  SetPackage(m_pages.CurrentPackage());
  if (m_package == nullptr) {
    // Static, so the box appears once per program run, however many messages start without a page.
    static bool warned = false;
    if (!warned && vm != nullptr) {
      warned = true;
      vm->GetHost().ShowMessageBox(vm->GetHost().FormatScriptError(CStringUTF8(kNoPage)), 0);
    }
  }
  // The panel's texts, complete, joined in the group's order.
  CStringUTF8 joined;
  // A missing element or one that is not a group gives null here, and the message text is then
  // built from an empty string.
  if (auto* panel = dynamic_cast<CGroupStyleObject*>(Find(m_panel_name))) {
    std::vector<CStyleObject*> areas;
    panel->CollectByKind(kTextAreaKind, areas);
    for (CStyleObject* area : areas) {
      auto* text = dynamic_cast<CTextAreaStyleObject*>(area);
      if (text == nullptr) continue;
      text->SetEscapedText();
      joined.AppendString(text->GetSecondText());
    }
  }
  CExSysMenuObject* menu = SysMenu();
  if (menu != nullptr) {
    menu->Reset(message, false);
    menu->SetShootingCount(0);
  }
  // The baseline for OnIdle, which then reports only switches made after this point.
  m_window_state = ReadWindowState();
  m_current_text = FormatScriptText(0, joined);
  CExTempManager* manager = CurrentTempManager();
  if (manager != nullptr) manager->CurrentMessageText() = m_current_text;
  // The first panel of a page is what a save shows.
  if (m_panel == 0 && manager != nullptr) {
    manager->ClearCapture();
    manager->CaptureScreen();
  }
  // Drops pointers kept from an earlier message, so ShowPage cannot fade in elements that were
  // hidden for that one.
  m_faded.clear();
  m_progression.ClearPage();
  m_progression.AppendPage(m_current_text);
  m_progression.SetMessageNumber(message);

  // A skipped start leaves m_seek_pending set, so the bar opens at the next start that does not
  // skip.
  const bool skip = m_progression.SkipApplies();
  if (!skip && m_seek_pending) {
    // Cleared before the bar runs, because RunSeekBar sets it again when another page is chosen.
    // If it returns true the message is never started.
    m_seek_pending = false;
    m_held = 0;
    if (RunSeekBar()) return true;
    ResetWheel();
  }
  // Set only around StartMessage, where ShowWindow reads it. Under skip it stays false, so a
  // hidden panel goes through ShowPage and is switched off at once instead of fading.
  m_starting = !skip;
  m_progression.StartMessage();
  m_starting = false;
  // No typing: the texts are complete from the start.
  m_progression.FinishTyping();
  return true;
}

void CExComicFuncObject::End() {
  CExPackageRunObject::End();
  SetRunning(false);
  m_progression.EndMessage();
}

// ---- The page ----

void CExComicFuncObject::ShowPage() {
  // Start sets the running flag and End clears it, so a show requested outside that span changes
  // nothing.
  if (!CRunObject::IsRunning()) return;
  CExSysMenuObject* menu = SysMenu();
  // A negative time is raised to 0 first; cast directly, -1 would become a fade of 4294967295.
  const uint32_t fade = static_cast<uint32_t>(std::max(m_context.ScreenFadeTime, 0));
  if (!CExPlayScreenObject::IsShown()) {
    if (m_show_panel) {
      for (CStyleObject* element : m_faded) {
        // FadeOut ends with the element invisible, so it must be made visible at time 0 for the
        // alpha ramp to be seen.
        element->AddAnime(Step::Make(Step::kVisible, 0, 0, Step::Visible{1}));
        element->AddAnime(Step::Make(Step::kAlpha, 0, fade, Step::Alpha{0.0f, 1.0f}));
        m_sync->AddSprite(element);
      }
    }
    if (menu != nullptr) menu->OpenParentMenu(m_sync.get(), false);
    SetShown(true);
    RunSync();
  } else if (menu != nullptr) {
    // The page is already up and only its parent menu may be closed, so the menu is reopened
    // without fading the panels again.
    CStyleObject* parent = FindObjectByPath(CStringUTF8("parent_menu"), menu->GetPackage());
    if (parent != nullptr && !parent->IsVisible()) {
      menu->OpenParentMenu(m_sync.get(), false);
      RunSync();
    }
  }
  // Set directly after the fades, so the current panel ends in the right state even when it was
  // not in m_faded. SetAlpha takes 0 to 255, while the alpha steps run from 0.0 to 1.0.
  if (CStyleObject* panel = Find(m_panel_name)) {
    if (m_show_panel) {
      panel->SetPriority(kShownPanelPriority);
      panel->SetAlpha(255);
      panel->SetVisible(1);
    } else {
      panel->SetAlpha(0);
      panel->SetVisible(0);
    }
  }
  RequestRedraw();
}

// Only queues the steps; the caller runs the sync, which lets HidePage close the menu in the same
// run.
void CExComicFuncObject::FadeOut(modules::CSpriteAnimeSync& sync) {
  m_faded.clear();
  if (m_package == nullptr) return;
  const uint32_t fade = static_cast<uint32_t>(std::max(m_context.ScreenFadeTime, 0));
  std::vector<CStyleObject*> panels;
  m_package->CollectObjectsByKind(kPanelKind, panels);
  for (CStyleObject* element : panels) {
    // Panels already hidden are left out of m_faded, or the next ShowPage would reveal them.
    if (!element->IsVisible()) continue;
    // Visibility drops at the end of the ramp: with a fade of 300, alpha falls from 0 to 300 and
    // the element is hidden at 300. Hidden at 0, it would vanish without fading.
    element->AddAnime(Step::Make(Step::kVisible, fade, fade, Step::Visible{0}));
    element->AddAnime(Step::Make(Step::kAlpha, 0, fade, Step::Alpha{1.0f, 0.0f}));
    sync.AddSprite(element);
    m_faded.push_back(element);
  }
}

void CExComicFuncObject::HidePage(modules::CSpriteAnimeSync& sync) {
  CExSysMenuObject* menu = SysMenu();
  // An open child menu counts as something to hide even when the page itself is not shown.
  const bool child_open = menu != nullptr && menu->m_child_open;
  if (!CExPlayScreenObject::IsShown() && !child_open) return;
  if (m_show_panel) FadeOut(sync);
  if (menu != nullptr) menu->CloseParentMenu(&sync);
  SetShown(false);
}

// Fades the panels alone: the shown flag stays set and the parent menu stays as it was.
void CExComicFuncObject::FadeOutPanels() {
  if (!CExPlayScreenObject::IsShown()) return;
  FadeOut(*m_sync);
  RunSync();
}

void CExComicFuncObject::HidePageAndWait() {
  HidePage(*m_sync);
  RunSync();
}

void CExComicFuncObject::ForgetPage() {
  SetPackage(nullptr);
  // These point at elements of the package just released, so they must go with it.
  m_faded.clear();
}

// ---- ProgressionHost ----

void CExComicFuncObject::ShowWindow() {
  if (m_starting && !m_show_panel) {
    FadeOutPanels();
  } else {
    ShowPage();
  }
}

void CExComicFuncObject::HideWindow() {
  CExSysMenuObject* menu = SysMenu();
  const bool child_open = menu != nullptr && menu->m_child_open;
  // The same test as in HidePage, repeated because HidePageAndWait would still run the sync with
  // nothing queued.
  if (!CExPlayScreenObject::IsShown() && !child_open) return;
  HidePageAndWait();
}

void CExComicFuncObject::PlayVoice(const CStringUTF8& name, bool lower_music) {
  PlayMessageVoice(name, lower_music);
}

bool CExComicFuncObject::RunMenuCommand(const std::string& name, bool sync_after_config) {
  if (name == "parent_menu:close") {
    // The base handles the close first; its result is returned unchanged after the menu has had
    // its release event.
    const bool handled = CExMessageScreenObject::RunMenuCommand(name, sync_after_config);
    MenuButtonEvent(name, 0);
    return handled;
  }
  if (name == "parent_menu:seek") {
    HideWindow();
    MenuButtonEvent(name, 0);
    // False means no other page was chosen, so the page hidden above comes back and the message
    // goes on.
    if (!RunSeekBar()) ShowPage();
    return true;
  }
  // The message window's seek entry is not this screen's: it advances.
  if (name == "child_menu:seek") return false;
  if (name == "child_menu:window") {
    ToggleFullScreen();
    return true;
  }
  if (name == "child_menu:title") {
    MenuButtonEvent(name, 0);
    if (CVUMAWinView* view = GetView()) {
      view->SendMessage(platform::WM_COMMAND, CVUMAWinView::kCmdTitle, 0);
    }
    return true;
  }
  return CExMessageScreenObject::RunMenuCommand(name, sync_after_config);
}

void CExComicFuncObject::ToggleFullScreen() {
  CVUMAWinView* view = GetView();
  if (view != nullptr) {
    CDisplay* display = view->GetDisplay();
    // While the display is busy no switch is made, but the event and the setting below are still
    // handled.
    if (ReadWindowState() == MainWindowState::kNormal) {
      view->SetFullScreen();
    } else if (display != nullptr && !display->IsBusy()) {
      // The display marks itself busy for the switch.
      display->Restore(true);
    }
  }
  MenuButtonEvent("child_menu:window", 0);
  // Read back instead of assumed, so the setting holds the state really reached. Storing it also
  // keeps OnIdle from reporting this switch a second time.
  m_window_state = ReadWindowState();
  SetSetting("System:FullScreen", m_window_state != MainWindowState::kNormal ? 1 : 0);
}

// ---- Idle, flicks and the seek bar ----

void CExComicFuncObject::OnIdle() {
  // Catches switches made by other means than ToggleFullScreen and gives the menu's window button
  // its event. Storing the new state makes each change count once.
  const MainWindowState state = ReadWindowState();
  if (state != m_window_state) {
    if (CExSysMenuObject* menu = SysMenu()) {
      menu->OnButtonEvent(CStringUTF8("child_menu:window"), 0, false);
    }
    m_window_state = state;
    RequestRedraw();
  }
  CExMessageScreenObject::OnIdle();
}

// Reads the target at the moment of the jump, so it must already be set in the seek link. Does
// nothing when the manager, the VM or the link is absent.
void CExComicFuncObject::JumpToSeekTarget() {
  const ComicSeekLink& seek = m_pages.SeekLink();
  CExTempManager* manager = CurrentTempManager();
  CSeekManager* points = manager != nullptr ? manager->GetSeekManager() : nullptr;
  CScriptVM* vm = Machine();
  if (points == nullptr || vm == nullptr || !seek.seek_target) return;
  points->JumpTo(*vm, seek.seek_target());
}

bool CExComicFuncObject::RunSeekBar() {
  const ComicSeekLink& seek = m_pages.SeekLink();
  // Blocks in the bar's modal loop, so the target read next is the player's final choice.
  if (seek.run_bar) seek.run_bar();
  const int32_t target = seek.seek_target ? seek.seek_target() : -1;
  const int32_t current = m_pages.GetPageNumber();
  if (target == -1 || target == current) return false;
  // Set before leaving either way, so the next Start opens the bar again. From page 3, target 5
  // finishes this screen and target 1 jumps back; -1 or 3 has already returned false.
  m_seek_pending = true;
  if (target > current) {
    Finish(kResultNext);
    return true;
  }
  JumpToSeekTarget();
  return true;
}

void CExComicFuncObject::OnFlick(int32_t direction) {
  const ComicSeekLink& seek = m_pages.SeekLink();
  const int32_t current = m_pages.GetPageNumber();
  const int32_t last = seek.last_index ? seek.last_index() : 0;
  const int32_t target = ComicFlickTarget(direction, current, last);
  // The flick leaves m_seek_pending alone, so unlike a choice in the bar it does not open the bar
  // on the next page.
  if (target < 0 || !seek.set_seek_target) return;
  seek.set_seek_target(target);
  if (target > current) {
    Finish(kResultNext);
  } else if (target < current) {
    JumpToSeekTarget();
  }
}

std::unique_ptr<IComicScreen> MakeComicScreen(TemplateContext& context, CExComicFunc& pages) {
  return std::make_unique<CExComicFuncObject>(context, pages);
}

std::unique_ptr<ExModule> MakeComicFunc(const ModuleCreateArgs& args) {
  auto pages = std::make_unique<CExComicFunc>(args.context);
  pages->CreateObject(&MakeComicScreen);
  // The seek bar is made after the pages: looked up at each use.
  CExTempManager* manager = &args.manager;
  auto bar = [manager] { return manager->GetSeekFunc<CExSeekFunc>(); };
  ComicSeekLink link;
  link.set_start_index = [bar](int32_t page) {
    if (CExSeekFunc* seek = bar()) seek->Data().StartIndex = page;
  };
  link.seek_target = [bar] {
    CExSeekFunc* seek = bar();
    // -1 is what RunSeekBar reads as no choice, so a missing seek module leaves the page as it is.
    return seek != nullptr ? seek->GetSeekTarget() : -1;
  };
  link.set_seek_target = [bar](int32_t page) {
    if (CExSeekFunc* seek = bar()) seek->SetSeekTarget(page);
  };
  link.last_index = [bar] {
    CExSeekFunc* seek = bar();
    return seek != nullptr ? seek->Data().LastIndex : 0;
  };
  link.run_bar = [bar] {
    CExSeekFunc* seek = bar();
    CVUMAWinApp* app = GetApp();
    // The modal loop is entered only when Run succeeded; otherwise there would be no bar to end
    // it.
    if (seek != nullptr && app != nullptr && seek->Run()) app->RunModal();
  };
  pages->SetSeekLink(std::move(link));
  return pages;
}

}  // namespace gamemode
