/*
 * Runs the choice screen: the document's choices are laid out in boxes page by page, and the
 * picked one's value plus one is pushed on the script's value stack. CExSelect takes the script's
 * sub-commands and pushes CExSelectObject as the run object; Start resets its state, fills the
 * first page and fades it in. A press is kept in m_pressed and the release acts on that path, so
 * the phases depend on each other. The save/load, backlog, config and seek bar screens open
 * between PlayHideAnime and PlayShowAnime, which track visibility in m_shown. The paging, enable
 * and arrow rules are free functions working from their arguments alone.
 */
#include "gamemode/play/select.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "audio/func_audio.h"
#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/containers.h"
#include "extension/gamemode/seek_manager.h"
#include "extension/gamemode/sys_info.h"
#include "gamemode/play/sys_menu.h"
#include "modules/sprite_anime_sync.h"
#include "render/container_sprite.h"
#include "render/sprite.h"
#include "script/script.h"
#include "script/script_vm.h"
#include "script/variable_table.h"
#include "ui/style_object.h"
#include "ui/style_package.h"
#include "ui/text_area.h"

namespace gamemode {

namespace {

using render::SpriteAnimeStep;

constexpr const char kPrev[] = "prev";
constexpr const char kNext[] = "next";
constexpr const char kElementMissing[] = "スタイルパッケージ %s に %s はありません";
constexpr uint32_t kEnabledColour = 0xFFFFFFFFu;

// Null without a document, so callers test it before they push a result.
CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

// The path up to its first ':', so "box1:bt" gives "box1"; a path without ':' comes back whole
// because substr cuts npos to the length. The view borrows the characters of `path`.
std::string_view FirstPart(const CStringUTF8& path) {
  const std::string_view text = path.str();
  return text.substr(0, text.find(':'));
}

CStringUTF8 BoxPath(int32_t box, const char* tail = "") {
  return CStringUTF8("box" + std::to_string(box) + tail);
}

// No mouse counts as a shown cursor, so the hover sound still plays when the focus moves without
// one.
bool CursorShown() {
  CInputDevices* input = GetInputDevices();
  IMouse* mouse = input != nullptr ? input->GetMouse() : nullptr;
  return mouse == nullptr || mouse->IsCursorShown();
}

void ResetWheel() {
  CInputDevices* input = GetInputDevices();
  if (IMouse* mouse = input != nullptr ? input->GetMouse() : nullptr) mouse->SetWheelCount(0);
}

// Without a manager or system info every key reads 0: tests against 1 then fail, while the
// "Text:SkipContinue" test against 0 succeeds.
int32_t Setting(const char* key) {
  CExTempManager* manager = CurrentTempManager();
  CExSysInfo* info = manager != nullptr ? manager->GetSysInfo() : nullptr;
  return info != nullptr ? info->GetInt(CStringUTF8(key)) : 0;
}

// Mode 2 serves as the query here, where Start passes 0 to clear a flag and End passes 1 to set
// it.
bool DocumentFlag(uint32_t bits) {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr && document->ChangeSystemFlag(bits, 2);
}

CSeekManager* SeekManager() {
  CExTempManager* manager = CurrentTempManager();
  return manager != nullptr ? manager->GetSeekManager() : nullptr;
}

// Only queues the steps; they play once the sync holding the element runs. The element is made
// visible at time 0, as a hidden one would not show its alpha climbing.
void AddFadeIn(CStyleObject& element, uint32_t d) {
  element.AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, 0, 0, SpriteAnimeStep::Visible{1}));
  element.AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, d, SpriteAnimeStep::Alpha{0.0f, 1.0f}));
}

// Hiding is placed at time d, when alpha has reached 0; placed earlier it would cut the fade
// short.
void AddFadeOut(CStyleObject& element, uint32_t d) {
  element.AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, d, SpriteAnimeStep::Alpha{1.0f, 0.0f}));
  element.AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, d, d, SpriteAnimeStep::Visible{0}));
}

}  // namespace

// ---- Paging, enable table, keyboard table, flick ----

int32_t SelectLastPage(int32_t count) { return count > kChoicesPerPage ? (count - 1) / kChoicesPerPage : 0; }

// What is left from this page on, held to 0..kChoicesPerPage. With three to a page, 7 choices
// leave 7 - 3 * 2 = 1 on page 2, and page 3 gives -2, held to 0. The 64-bit product cannot
// overflow for a large page.
int32_t SelectBoxesOnPage(int32_t count, int32_t page) {
  const int64_t left = static_cast<int64_t>(count) - static_cast<int64_t>(kChoicesPerPage) * page;
  return static_cast<int32_t>(std::clamp<int64_t>(left, 0, kChoicesPerPage));
}

// A choice is enabled unless the table is switched on, has a base other than -1 and holds a zero
// for it.
bool IsChoiceEnabled(uint32_t flag_word, int32_t base, int32_t page, int32_t box,
                     const std::vector<CScriptValue>* global) {
  if ((flag_word & kSelectFlagEnableTable) == 0 || base == -1 || global == nullptr) return true;
  // With three to a page, base 100, page 1 and box 2 read entry 100 + 3 + 2 = 105. The sum is 64
  // bits wide so that a large base cannot wrap to a valid index.
  const int64_t index = static_cast<int64_t>(base) + static_cast<int64_t>(kChoicesPerPage) * page + box;
  // An entry the bank does not hold: enabled (nothing read past the bank).
  if (index < 0 || static_cast<uint64_t>(index) >= global->size()) return true;
  return (*global)[static_cast<size_t>(index)].GetIntDeref() != 0;
}

// Reads just the digit after "box": "box1" and "box1:bt" both give 1, and so would "box12".
// SetElementState and OnButtonEvent therefore also ask for a first part of four characters.
int32_t SelectBoxOfPath(const CStringUTF8& path) {
  const std::string_view text = path.str();
  if (text.size() < 4 || text.substr(0, 3) != "box" || text[3] < '0' || text[3] > '9') return -1;
  return text[3] - '0';
}

// The path the pointer goes to from `from`, or an empty one to stay. The rules are tried in order:
// no element yet leads to the first box, then the page arrows, then the way up from the parent
// menu, then the menu's own navigation, and last the box order.
CStringUTF8 SelectArrowTarget(SelectArrow arrow, const CStringUTF8& from, const SelectNavigation& nav) {
  const CStringUTF8 first_box("box0:bt");
  if (from.str().empty()) return first_box;
  if (from == CStringUTF8(kPrev)) return arrow == SelectArrow::kRight ? first_box : CStringUTF8();
  if (from == CStringUTF8(kNext)) return arrow == SelectArrow::kLeft ? first_box : CStringUTF8();
  if (arrow == SelectArrow::kUp &&
      (from == CStringUTF8("parent_menu:close") || from == CStringUTF8("parent_menu:menu") ||
       from == CStringUTF8("parent_menu:seek"))) {
    return BoxPath(nav.last_box, ":bt");
  }
  // The menu is asked before the box rule, so its answer wins when it has one; an empty answer
  // falls through.
  if (nav.menu) {
    CStringUTF8 moved = nav.menu(arrow, from);
    if (!moved.str().empty()) return moved;
  }
  // The box rule applies to box paths only; a menu path has no fallback.
  const int32_t box = SelectBoxOfPath(from);
  switch (arrow) {
    case SelectArrow::kUp:
      return box > 0 ? BoxPath(box - 1, ":bt") : CStringUTF8();
    case SelectArrow::kDown:
      // Needed because a path that is no box has box -1, and box + 1 would send it to box 0.
      if (box < 0) return CStringUTF8();
      // Below the page's last box the parent menu follows; which of its buttons is entered depends
      // on the presentation.
      if (box >= nav.last_box) return CStringUTF8(nav.adv ? "parent_menu:close" : "parent_menu:menu");
      return BoxPath(box + 1, ":bt");
    case SelectArrow::kLeft:
      return nav.prev_visible ? CStringUTF8(kPrev) : CStringUTF8();
    case SelectArrow::kRight:
      return nav.next_visible ? CStringUTF8(kNext) : CStringUTF8();
  }
  return CStringUTF8();
}

// One position back, or -1 when that is outside 0..last_index - 1: current 5 gives 4 if last_index
// is at least 5, and current 0 gives -1. The subtraction is done in 64 bits so that the lowest
// int32_t does not overflow.
int32_t SelectFlickTarget(int32_t current, int32_t last_index) {
  const int64_t target = static_cast<int64_t>(current) - 1;
  return target >= 0 && target < last_index ? static_cast<int32_t>(target) : -1;
}

// ---- CExSelectObject ----

CExSelectObject::CExSelectObject(TemplateContext& context, CStylePackage* package)
    : CExScreenObject(context, package != nullptr ? package : FindScreenPackage(context, kPackageName),
                      /*persistent=*/true),
      m_links(DefaultSelectLinks()) {}

CExSelectObject::~CExSelectObject() = default;

// A menu set on this object takes precedence over the current one. It is looked up at each call
// and may be null.
CExSysMenuObject* CExSelectObject::Menu() const {
  return m_menu != nullptr ? m_menu : CurrentSysMenuObject();
}

// Without a document the count is 0, which makes Start end the screen at once.
int32_t CExSelectObject::ChoiceCount() const {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? static_cast<int32_t>(document->GetChoiceList().size()) : 0;
}

void CExSelectObject::SetVisible(const char* path, bool visible) const {
  if (CStyleObject* element = Find(CStringUTF8(path))) element->SetVisible(visible ? 1 : 0);
}

bool CExSelectObject::IsVisible(const char* path) const {
  CStyleObject* element = Find(CStringUTF8(path));
  return element != nullptr && element->IsVisible();
}

// `box` counts within the current page. The table is read at each call, so a change to it takes
// effect at the next hover, press or release without refilling the page.
bool CExSelectObject::IsBoxEnabled(int32_t box) const {
  CVUMAWinDoc* document = GetDocument();
  if (document == nullptr) return true;
  CVariableTable* table = document->GetVariableTable();
  return IsChoiceEnabled(table != nullptr ? table->flag_word : 0, m_enable_base, m_page, box,
                         table != nullptr ? &table->bank1.values() : nullptr);
}

// Returns true even when there is nothing to choose; the script then already has its 0 and the
// screen is no longer running. Otherwise the page must be filled before PlayShowAnime, which fades
// in m_boxes boxes and decides on the arrows from m_page and m_last_page.
bool CExSelectObject::Start() {
  CExPackageRunObject::Start();
  ClearSystemFlags(kClickLatchFlag);
  CExTempManager* manager = CurrentTempManager();
  if (manager != nullptr) manager->CurrentMessageText() = CStringUTF8();
  CVUMAWinDoc* document = GetDocument();
  // Read before the flag is cleared below; End sets it again only if it was on here.
  m_history_was_on = DocumentFlag(kSelectFlagHistory);
  // The captions run below are not recorded in the history.
  if (document != nullptr) document->ChangeSystemFlag(kSelectFlagHistory, 0);
  ResetWheel();
  m_pressed = CStringUTF8();
  m_press = false;
  m_page = 0;
  m_boxes = 0;
  CScriptVM* vm = Machine();
  const int32_t count = ChoiceCount();
  // A game may load its package after the template start; a placeholder
  // without boxes cannot show a choice.
  if (m_package == nullptr) m_package = FindScreenPackage(m_context, kPackageName);
  const char* missing = m_package == nullptr ? "box0" : nullptr;
  // Without a package `missing` is already set, so Find is not reached; otherwise the first absent
  // path is the one the error names.
  for (const char* path : {"box0", "box0:bt", "box0:text", kPrev, kNext}) {
    if (missing == nullptr && Find(CStringUTF8(path)) == nullptr) missing = path;
  }
  if (missing != nullptr) {
    ShowGameModeError(m_context, FormatString(kElementMissing, CStringUTF8(kPackageName), CStringUTF8(missing)));
  }
  if (count == 0 || missing != nullptr) {
    // Nothing could be decided: the script gets 0 at once.
    if (vm != nullptr) vm->PushInt(0);
    SetRunning(false);
    return true;
  }
  CExSysMenuObject* menu = Menu();
  if (menu != nullptr) {
    // With the setting at 0 a choice stops auto and skip mode; any other value lets them carry on
    // past it.
    if (Setting("Text:SkipContinue") == 0) {
      menu->SetAuto(false);
      menu->SetSkip(false, true);
      SetRedrawFlag();
    }
    menu->Reset(-1, true);
  }
  // With three to a page, 7 choices end on page (7 - 1) / 3 = 2, and 3 choices stay on page 0.
  m_last_page = SelectLastPage(count);
  // The boxes are filled but left hidden, since PlayShowAnime makes them visible; shown here they
  // would appear before their fade starts.
  ShowPage(false);
  if (menu != nullptr) menu->SetShootingCount(0);
  PlayShowAnime();
  if (manager != nullptr) {
    // Captured after the show animation was run, so that the choices belong to the picture.
    manager->ClearCapture();
    manager->CaptureScreen();
    if (Setting("System:AutoSave") != 0 && vm != nullptr) SelectAutoSave(*vm, *manager);
    if (CStyleObject* first = Find(CStringUTF8("box0:bt"))) {
      const platform::Point at = ElementAnchor(*first);
      manager->WarpMouse(at.x, at.y);
    }
  }
  // From a blank state the first OnIdle sees whatever is under the pointer as new and gives it its
  // hover face.
  m_press = false;
  m_pressed = CStringUTF8();
  return true;
}

// Hides everything without animation. That also clears m_shown, without which the next Start would
// find PlayShowAnime returning early.
void CExSelectObject::End() {
  CExPackageRunObject::End();
  SetRunning(false);
  if (m_history_was_on) {
    if (CVUMAWinDoc* document = GetDocument()) document->ChangeSystemFlag(kSelectFlagHistory, 1);
  }
  QueueHideAnime(nullptr);
}

// Fills the current page: each caption is code that is run, and the text it leaves in the
// document's buffer becomes the box's text. The visibility of "prev" and "next" is not touched
// here; SetElementState brings it in line. `show_boxes` is false where a fade follows and true
// when paging on a screen already shown.
void CExSelectObject::ShowPage(bool show_boxes) {
  CVUMAWinDoc* document = GetDocument();
  m_boxes = SelectBoxesOnPage(ChoiceCount(), m_page);
  SetFace(CStringUTF8(kPrev), 0);
  SetFace(CStringUTF8(kNext), 0);
  for (int32_t i = 0; i < kChoicesPerPage; ++i) {
    if (CStyleObject* box = Find(BoxPath(i))) box->SetVisible(0);
    SetFace(BoxPath(i, ":bt"), 0);
  }
  if (document == nullptr) return;
  // Text the script left in the buffer is not a caption's: it is kept aside
  // while the captions run and put back after them.
  CStringUTF8 pending = document->GetTextBuffer();
  document->GetTextBuffer().Clear();
  for (int32_t i = 0; i < m_boxes; ++i) {
    // With three to a page, box 1 of page 2 is entry 3 * 2 + 1 = 7.
    const size_t k = static_cast<size_t>(kChoicesPerPage * m_page + i);
    // Looked up for each caption: a caption's code may change the list.
    std::vector<script::ChoiceEntry>& choices = document->GetChoiceList();
    // If an earlier caption shortened the list, the entry is skipped and its box gets an empty
    // text.
    if (k < choices.size()) {
      const script::CodeAddress caption = choices[k].caption;
      if (caption.valid()) {
        // What a caption's code leaves on the value stack (a failed call's
        // neutral result) is not the script's: the depth is kept.
        CScriptVM* vm = document->GetVM();
        const size_t depth = vm != nullptr ? vm->GetValueStack().size() : 0;
        document->RunCodeNested(caption);
        // Only cuts off surplus values; resizing upwards would invent some if the caption had
        // popped below the depth.
        if (vm != nullptr && vm->GetValueStack().size() > depth) vm->GetValueStack().resize(depth);
      }
    }
    if (show_boxes) {
      if (CStyleObject* box = Find(BoxPath(i))) box->SetVisible(1);
    }
    CStringUTF8& buffer = document->GetTextBuffer();
    if (auto* text = dynamic_cast<CTextAreaStyleObject*>(Find(BoxPath(i, ":text")))) {
      // A disabled choice takes the read-text colour with its alpha forced to full: 0x00808080
      // becomes 0xFF808080.
      text->SetFrontColor(IsBoxEnabled(i) ? kEnabledColour
                                          : (static_cast<uint32_t>(m_context.ReadTextColour) | 0xFF000000u));
      // Shown complete: no typewriter on a caption.
      text->SetText(buffer);
      text->SetSecondText(buffer);
    }
    // Emptied for each box, or the next caption would be appended to this one.
    buffer.Clear();
  }
  document->GetTextBuffer() = pending;
}

// Fades in the current page. It does nothing while the page is shown or once the screen has
// stopped running, so callers can use it after any side screen without checking.
void CExSelectObject::PlayShowAnime() {
  if (m_shown || !IsRunning()) return;
  // A negative fade time would turn into a huge unsigned duration, hence the floor of 0.
  const uint32_t d = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
  for (int32_t i = 0; i < m_boxes; ++i) {
    if (CStyleObject* box = Find(BoxPath(i))) {
      AddFadeIn(*box, d);
      m_sync->AddSprite(box);
    }
  }
  auto arrow = [&](const char* path, bool wanted) {
    CStyleObject* element = Find(CStringUTF8(path));
    if (element == nullptr || !wanted) return;
    AddFadeIn(*element, d);
    m_sync->AddSprite(element);
  };
  arrow(kPrev, m_page > 0);
  arrow(kNext, m_page < m_last_page);
  // In the ADV presentation the window link gets the first chance to join the animation; if it is
  // unset or returns false, the parent menu is opened instead.
  const bool window = IsAdvPresentation(m_context) && m_links.show_window && m_links.show_window(*m_sync);
  if (!window) {
    if (CExSysMenuObject* menu = Menu()) menu->OpenParentMenu(m_sync.get(), true);
  }
  RunSync();
  m_shown = true;
}

// With a null sync every box and both arrows are hidden at once. With a sync only the elements of
// the current page get a fade, and the caller has to run the sync for it to play.
void CExSelectObject::QueueHideAnime(modules::CSpriteAnimeSync* sync) {
  if (sync == nullptr) {
    for (int32_t i = 0; i < kChoicesPerPage; ++i) {
      if (CStyleObject* box = Find(BoxPath(i))) box->SetVisible(0);
    }
    SetVisible(kPrev, false);
    SetVisible(kNext, false);
    m_shown = false;
    return;
  }
  const uint32_t d = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
  auto fade = [&](CStyleObject* element) {
    if (element == nullptr) return;
    AddFadeOut(*element, d);
    sync->AddSprite(element);
  };
  for (int32_t i = 0; i < m_boxes; ++i) fade(Find(BoxPath(i)));
  if (m_page > 0) fade(Find(CStringUTF8(kPrev)));
  if (m_page < m_last_page) fade(Find(CStringUTF8(kNext)));
  m_shown = false;
}

// The counterpart of PlayShowAnime, with the same choice between window and parent menu. It does
// nothing when already hidden, so a second call queues no second fade.
void CExSelectObject::PlayHideAnime() {
  if (!m_shown) return;
  QueueHideAnime(m_sync.get());
  const bool window = IsAdvPresentation(m_context) && m_links.hide_window && m_links.hide_window(*m_sync);
  if (!window) {
    if (CExSysMenuObject* menu = Menu()) menu->CloseParentMenu(m_sync.get());
  }
  RunSync();
}

// Menu paths go to the menu. For the rest, the page arrows are first shown or hidden to match
// m_page, whatever `path` is, and then the face is set: 0 idle, 1 hover, 2 pressed.
void CExSelectObject::SetElementState(const CStringUTF8& path, int32_t state) {
  const std::string_view first = FirstPart(path);
  if (first == "child_menu" || first == "parent_menu") {
    if (CExSysMenuObject* menu = Menu()) menu->OnButtonEvent(path, state, false);
    return;
  }
  if (CStyleObject* prev = Find(CStringUTF8(kPrev))) {
    if (m_page == 0 && prev->IsVisible()) prev->SetVisible(0);
    if (m_page > 0 && !prev->IsVisible()) prev->SetVisible(1);
  }
  if (CStyleObject* next = Find(CStringUTF8(kNext))) {
    if (m_page >= m_last_page) {
      if (next->IsVisible()) next->SetVisible(0);
    } else if (!next->IsVisible()) {
      next->SetVisible(1);
    }
  }
  const int32_t box = SelectBoxOfPath(path);
  // A disabled box is held at face 0, which also keeps it from the hover sound below.
  if (box >= 0 && box < kChoicesPerPage && first.size() == 4 && !IsBoxEnabled(box)) state = 0;
  if (state == 1 && CursorShown()) PlayCursorOverSound(m_context);
  SetFace(path, state);
}

// Follows the pointer: m_pressed doubles as the hovered path while nothing is held down.
void CExSelectObject::OnIdle() {
  CExSysMenuObject* menu = Menu();
  if (m_shown && menu != nullptr) {
    // Brings the menu's skip state back in line when the setting was changed elsewhere.
    const bool skip = Setting("Text:TextSkip") == 1;
    if (skip != menu->m_skip) menu->SyncSkip(true);
  }
  // While a press is held the hover is frozen, because the release needs m_pressed to be the
  // element that was pressed.
  if (!m_press) {
    const CStringUTF8 path = ButtonAtPointer();
    if (!(path == m_pressed)) {
      if (!m_pressed.str().empty()) SetElementState(m_pressed, 0);
      m_pressed = path;
      if (!m_pressed.str().empty()) SetElementState(m_pressed, 1);
      SetRedrawFlag();
    }
  }
  if (CVUMAWinApp* app = GetApp()) app->Sleep(1);
}

void CExSelectObject::OnDecide(uint8_t pressed) { OnButtonEvent(ButtonAtPointer(), pressed); }

void CExSelectObject::OnTap(int32_t x, int32_t y, uint8_t pressed) {
  OnButtonEvent(GetButtonAt(m_package, Menu(), x, y), pressed);
}

// Phase 1 is the press, 0 the release. The press tests whether the element may be used, plays the
// sound and records the path; the release does not look at `path` but at the recorded one, so
// sliding off an element before letting go still triggers it.
void CExSelectObject::OnButtonEvent(const CStringUTF8& path, uint8_t phase) {
  if (phase == 0 && !m_shown) {
    // The boxes were put away by "parent_menu:close": any release brings them back.
    PlayShowAnime();
    m_pressed = CStringUTF8();
    m_press = false;
    return;
  }
  m_press = phase == 1;
  CExSysMenuObject* menu = Menu();
  CExTempManager* manager = CurrentTempManager();
  const int32_t box = SelectBoxOfPath(path);
  // A refused press returns without touching m_pressed, which may still hold the hovered path.
  // That is why the release below repeats the tests instead of relying on these.
  if (phase == 1) {
    if (path.str().empty() || path == CStringUTF8("parent_menu:voice") ||
        path == CStringUTF8("child_menu:next")) {
      return;
    }
    if (path == CStringUTF8("child_menu:prev") && (menu == nullptr || menu->GetSeekIndex() == -1)) return;
    if (path == CStringUTF8("child_menu:saveload") && IsSaveLoadRefused()) return;
    if (path == CStringUTF8(kPrev) && m_page == 0) return;
    if (path == CStringUTF8(kNext) && m_page >= m_last_page) return;
    if (box >= 0 && FirstPart(path).size() == 4 && !IsBoxEnabled(box)) return;
    if (manager != nullptr) {
      if (CAdvComicAudioManager* audio = manager->GetAudioManager()) audio->PlayPresetEffect1();
    }
    m_pressed = path;
    SetElementState(m_pressed, 2);
    SetRedrawFlag();
    return;
  }
  // The release acts on the element of the press.
  const CStringUTF8 pressed = m_pressed;
  // A copy is used from here on, as the branches clear m_pressed. Paths that are no box give -1
  // and miss the box branch.
  const int32_t pressed_box = FirstPart(pressed).size() == 4 ? SelectBoxOfPath(pressed) : -1;
  // Set for elements that did nothing: their path stays in m_pressed, so OnIdle sees no change.
  // Otherwise it is cleared, and OnIdle applies the hover face afresh to what lies under the
  // pointer.
  bool keep = false;
  if (pressed == CStringUTF8("parent_menu:close")) {
    PlayHideAnime();
    SetElementState(pressed, 0);
  } else if (pressed == CStringUTF8("parent_menu:voice") || pressed == CStringUTF8("child_menu:next")) {
    keep = true;
  } else if (pressed == CStringUTF8("parent_menu:menu")) {
    if (menu != nullptr) {
      if (!menu->m_child_open) {
        menu->OpenChildMenu();
      } else {
        menu->CloseChildMenu();
      }
    }
    SetElementState(pressed, 0);
    SetRedrawFlag();
  } else if (pressed == CStringUTF8("parent_menu:seek")) {
    m_pressed = CStringUTF8();
    RunSeekBar(pressed);
    return;
  } else if (pressed == CStringUTF8("child_menu:saveload")) {
    if (IsSaveLoadRefused()) {
      keep = true;
    } else {
      SetElementState(pressed, 0);
      SetRedrawFlag();
      PlayHideAnime();
      CaptureRecord record;
      // Without a manager the save/load screen is opened with a default record.
      if (manager != nullptr) {
        manager->EnsureCapture();
        record = manager->GetCaptureRecord();
      }
      if (m_links.open_saveload) m_links.open_saveload(record);
      PlayShowAnime();
    }
  } else if (pressed == CStringUTF8("child_menu:log")) {
    if (menu != nullptr && menu->m_history) {
      PlayHideAnime();
      SetElementState(pressed, 0);
      if (m_links.open_backlog) m_links.open_backlog();
      PlayShowAnime();
    }
  } else if (pressed == CStringUTF8("child_menu:skip") || pressed == CStringUTF8("parent_menu:skip")) {
    // Toggles from the stored setting rather than the menu's flag: 1 switches skip off, any other
    // value switches it on.
    if (menu != nullptr) menu->SetSkip(Setting("Text:TextSkip") != 1, true);
    SetElementState(pressed, 0);
    SetRedrawFlag();
  } else if (pressed == CStringUTF8("child_menu:auto") || pressed == CStringUTF8("parent_menu:auto")) {
    if (menu != nullptr) menu->SetAuto(Setting("Game:Auto") != 1);
    SetElementState(pressed, 0);
    SetRedrawFlag();
  } else if (pressed == CStringUTF8("child_menu:config")) {
    PlayHideAnime();
    SetElementState(pressed, 0);
    if (m_links.open_config) m_links.open_config();
    // The config screen may have changed skip and auto, so the menu is synchronised before it is
    // shown again.
    if (menu != nullptr) {
      menu->SyncSkip(false);
      menu->SyncAuto(0);
    }
    PlayShowAnime();
  } else if (pressed == CStringUTF8("child_menu:prev")) {
    if (menu != nullptr && menu->GetSeekIndex() != -1) {
      menu->OnButtonEvent(pressed, 0, true);
      CScriptVM* vm = Machine();
      int32_t answer = 0;
      if (manager != nullptr && vm != nullptr) {
        CMessageContainer* container = manager->GetMessageContainer();
        answer = manager->RunLocalDialog(*vm, 14, container != nullptr ? container->Get() : nullptr);
      }
      // An answer of 0 drops the jump and leaves the choice as it was.
      if (answer != 0) {
        CSeekManager* seek = SeekManager();
        if (seek != nullptr && vm != nullptr) seek->JumpTo(*vm, menu->GetSeekIndex());
      }
    }
  } else if (pressed == CStringUTF8(kPrev)) {
    if (m_page > 0) {
      --m_page;
      ShowPage(true);
      // These calls update the arrows' visibility for the new page, which ShowPage does not do:
      // going back to page 0 hides "prev" here.
      SetElementState(CStringUTF8(kPrev), 0);
      SetElementState(CStringUTF8(kNext), 0);
      SetRedrawFlag();
    }
  } else if (pressed == CStringUTF8(kNext)) {
    if (m_page < m_last_page) {
      ++m_page;
      ShowPage(true);
      SetElementState(CStringUTF8(kNext), 0);
      SetElementState(CStringUTF8(kPrev), 0);
      SetRedrawFlag();
    }
  } else if (pressed_box >= 0 && pressed_box < kChoicesPerPage) {
    // m_boxes is tested too, so on a last page with one choice a release on box 1 decides nothing.
    if (!IsBoxEnabled(pressed_box) || pressed_box >= m_boxes) {
      keep = true;
    } else {
      Decide(pressed_box);
      return;
    }
  }
  if (!keep) m_pressed = CStringUTF8();
}

// Pushes the choice's value plus one, so value 0 answers 1 and stays distinct from the 0 that
// Start pushes when there is nothing to choose; 2147483647 wraps to -2147483648. The result is
// pushed before the screen stops running.
void CExSelectObject::Decide(int32_t box) {
  CVUMAWinDoc* document = GetDocument();
  CScriptVM* vm = Machine();
  const size_t k = static_cast<size_t>(kChoicesPerPage * m_page + box);
  // The list is checked again because a caption's code may have shortened it since the page was
  // filled. In that case nothing is pushed and the screen goes on.
  if (document == nullptr || vm == nullptr || k >= document->GetChoiceList().size()) return;
  const int32_t value = document->GetChoiceList()[k].value;
  // 32-bit wrap-around, as script integers have it.
  vm->PushInt(static_cast<int32_t>(static_cast<uint32_t>(value) + 1u));
  m_pressed = CStringUTF8();
  PlayHideAnime();
  SetRunning(false);
}

// Hides the choices, runs the seek bar and acts on its target. With current index 5, a target of 8
// pushes kSelectSeekAhead and ends the screen, 3 jumps back, and 5 or -1 shows the choices again.
void CExSelectObject::RunSeekBar(const CStringUTF8& path) {
  PlayHideAnime();
  if (CExSysMenuObject* menu = Menu()) menu->OnButtonEvent(path, 0, false);
  const int32_t target = m_links.run_seek_bar ? m_links.run_seek_bar() : -1;
  CSeekManager* seek = SeekManager();
  // Without a seek manager current is -1, so a target of 0 or more counts as ahead.
  const int32_t current = seek != nullptr ? seek->GetCurrentIndex() : -1;
  if (target == -1 || target == current) {
    PlayShowAnime();
    return;
  }
  if (target > current) {
    if (CScriptVM* vm = Machine()) vm->PushInt(kSelectSeekAhead);
    SetRunning(false);
    return;
  }
  JumpToSeekTarget();
}

// Takes no index: the point comes from the seek_target_point link, so the target has to be set
// before the call, by the seek bar or by OnFlick.
void CExSelectObject::JumpToSeekTarget() {
  CSeekManager* seek = SeekManager();
  CScriptVM* vm = Machine();
  if (seek == nullptr || vm == nullptr || !m_links.seek_target_point) return;
  seek->JumpTo(*vm, m_links.seek_target_point());
}

void CExSelectObject::OpenBacklog() {
  PlayHideAnime();
  if (m_links.open_backlog) m_links.open_backlog();
  PlayShowAnime();
}

// Acts on the release only, so one key stroke opens the backlog once.
void CExSelectObject::OnBackKey(uint8_t pressed) {
  if (pressed == 0) OpenBacklog();
}

// The count is cleared before and after, so that turns made while the backlog was open do not
// count as new ones here.
void CExSelectObject::OnMouseWheel(int32_t notches) {
  ResetWheel();
  CExSysMenuObject* menu = Menu();
  if (notches > 0 && menu != nullptr && menu->m_history) OpenBacklog();
  ResetWheel();
}

// Only direction 4 acts, going back one position without opening the seek bar. The target is
// stored before the jump because JumpToSeekTarget reads it through the links.
void CExSelectObject::OnFlick(int32_t direction) {
  if (direction != 4) return;
  CSeekManager* seek = SeekManager();
  if (seek == nullptr || !m_links.seek_last_index) return;
  const int32_t target = SelectFlickTarget(seek->GetCurrentIndex(), m_links.seek_last_index());
  if (target < 0) return;
  if (m_links.set_seek_target) m_links.set_seek_target(target);
  JumpToSeekTarget();
}

// Moves the pointer rather than a selection of its own; OnIdle then finds the element under it and
// OnDecide uses the same place. m_press also follows the key, so the hover changes only after the
// key is let go.
void CExSelectObject::Arrow(SelectArrow arrow, uint8_t pressed) {
  m_press = pressed == 1;
  if (pressed != 1 || !m_shown) return;
  CExSysMenuObject* menu = Menu();
  SelectNavigation nav;
  // Held at 0 so that a page without boxes does not yield "box-1".
  nav.last_box = std::max(0, m_boxes - 1);
  nav.adv = IsAdvPresentation(m_context);
  nav.prev_visible = IsVisible(kPrev);
  nav.next_visible = IsVisible(kNext);
  if (menu != nullptr) {
    nav.menu = [menu](SelectArrow key, const CStringUTF8& from) {
      switch (key) {
        case SelectArrow::kUp:
          return menu->NavigateUp(from);
        case SelectArrow::kDown:
          return menu->NavigateDown(from);
        case SelectArrow::kLeft:
          return menu->NavigateLeft(from);
        case SelectArrow::kRight:
          return menu->NavigateRight(from);
      }
      return CStringUTF8();
    };
  }
  const CStringUTF8 target = SelectArrowTarget(arrow, m_pressed, nav);
  if (target.str().empty()) return;
  // The target may belong to the menu or to this screen; the menu is searched first.
  CStyleObject* element = menu != nullptr ? menu->Find(target) : nullptr;
  if (element == nullptr) element = Find(target);
  if (element != nullptr) MovePointerTo(ElementAnchor(*element));
}

// ---- CExSelect ----

CExSelect::~CExSelect() = default;

// The object is created even without a package, since its Start looks for one again.
void CExSelect::CreateObject() {
  CStylePackage* package = FindScreenPackage(m_context, CExSelectObject::kPackageName);
  // A package that shows choices must hold every element of them; one without
  // boxes (a placeholder) is refused at the first choice instead.
  if (package != nullptr && FindObjectByPath(CStringUTF8("box0"), package) != nullptr) {
    RequirePackage(m_context, CExSelectObject::kPackageName,
                   {"box0", "box0:bt", "box0:text", "box1", "box1:bt", "box1:text", "box2", "box2:bt",
                    "box2:text", kPrev, kNext},
                   kSelectCreateFailed);
  }
  m_object = std::make_unique<CExSelectObject>(m_context, package);
}

void CExSelect::Execute(CScriptVM& vm, CScript&) {
  const int32_t sub = vm.PopInt();
  switch (sub) {
    case 0:
      // The run list is handed a plain pointer; the module stays the owner, so it has to outlive
      // the run.
      if (CVUMAWinApp* app = GetApp(); app != nullptr && m_object != nullptr) app->PushRunObject(m_object.get());
      return;
    case 1:
      if (m_object != nullptr) {
        m_object->SetEnableBase(vm.PopInt());
      } else {
        // The argument is popped even without an object, or it would be left on the script's
        // stack.
        vm.PopInt();
      }
      return;
    default:
      return;
  }
}

// The screen object is created before the module is handed out, so sub-commands find it in place.
std::unique_ptr<ExModule> MakeSelect(const ModuleCreateArgs& args) {
  auto module = std::make_unique<CExSelect>(args.context);
  module->CreateObject();
  return module;
}

}  // namespace gamemode
