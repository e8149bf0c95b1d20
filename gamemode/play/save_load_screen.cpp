/*
 * Shows five save slots at a time with thumbnail, date and comment, and turns pointer and key
 * input into saves, loads, deletes and page changes. CExSaveLoadObject draws from two style
 * packages, the frame in m_package and the boxes in m_boxes, and reads slot data from the index
 * that CExSaveLoad holds. OnIdle keeps the hovered element in m_element; OnButtonEvent marks it on
 * a press and acts on it at the release. The boxes exist twice, as "box" and "sox", so that one
 * page can slide out while the next slides in; m_box_set tells which set is filled next. The
 * arrow, help and opening-page rules are free functions that touch no screen state.
 */
#include "gamemode/play/save_load_screen.h"

#include <algorithm>
#include <array>
#include <vector>

#include "audio/func_audio.h"
#include "core/app/app_task.h"
#include "core/app/input_devices.h"
#include "core/app/main_window.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/system_info.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/containers.h"
#include "extension/gamemode/ex_func_flag.h"
#include "extension/gamemode/seek_manager.h"
#include "extension/gamemode/sys_info.h"
#include "gamemode/play/save_load.h"
#include "modules/capture_file.h"
#include "modules/sprite_anime_sync.h"
#include "platform/message_record.h"
#include "render/container_sprite.h"
#include "render/layer.h"
#include "render/sprite.h"
#include "script/modules/save_files.h"
#include "script/script_vm.h"
#include "script/variable_table.h"
#include "ui/style_object.h"
#include "ui/style_package.h"
#include "ui/text_area.h"
#include "ui/value_widgets.h"

namespace gamemode {

namespace {

using render::SpriteAnimeStep;

// Where the box container sits among the frame's elements.
constexpr int32_t kBoxContainerPriority = 10;

// FillBox hides these on every fill and shows them again only for a used slot, so nothing of the
// slot drawn there before stays visible.
constexpr const char* kHiddenWhenFree[] = {":thumb", ":new",   ":select", ":daytime",
                                           ":text",  ":year",  ":month",  ":day",
                                           ":hour",  ":mini",  ":sec"};
// Element of a box, then the member of the index entry it shows; the names differ for ":mini" and
// "min". The order is also that of SlotBoxContent::stamp: ReadSlotBox fills it and FillBox reads
// it by the same position.
constexpr std::array<std::pair<const char*, const char*>, 6> kNumbers = {{
    {":year", "year"}, {":month", "month"}, {":day", "day"},
    {":hour", "hour"}, {":mini", "min"},    {":sec", "sec"},
}};

CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

// Reads 0 when there is no script machine or variable table, which the callers take as "no game in
// progress": saving and the title button are then refused.
uint32_t FlagWord() {
  CScriptVM* vm = Machine();
  CVariableTable* vars = vm != nullptr ? vm->GetHost().GetVariableTable() : nullptr;
  return vars != nullptr ? vars->flag_word : 0;
}

bool StartsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

// The part after the first colon ("" for none).
std::string_view Member(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(colon + 1);
}

// The length test must come first, since name[3] is read here and by the callers that take the box
// number from it. A bare "box2" matches as well as "box2:save"; "box7" does not.
bool IsBoxName(std::string_view name) {
  return name.size() >= 4 && (StartsWith(name, "box") || StartsWith(name, "sox")) &&
         name[3] >= '0' && name[3] <= '4';
}

// Page button N, "page:auto" (10), or -1.
int32_t PageOf(std::string_view name) {
  if (!StartsWith(name, "page:")) return -1;
  const std::string_view rest = name.substr(5);
  if (rest == "auto") return kSaveAutoPage;
  if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') return rest[0] - '0';
  return -1;
}

// The reverse of PageOf for pages 0 to 10: 3 gives "page:3", 10 gives "page:auto".
std::string PageName(int32_t page) {
  return page == kSaveAutoPage ? std::string("page:auto") : "page:" + std::to_string(page);
}

// Without an application or a mouse the cursor counts as shown, so SetElementState still gives
// elements their hover state.
bool CursorShown() {
  CVUMAWinApp* app = GetApp();
  if (app == nullptr) return true;
  CInputDevices* input = GetInputDevices();
  IMouse* mouse = input != nullptr ? input->GetMouse() : nullptr;
  return mouse == nullptr || mouse->IsCursorShown();
}

CAdvComicAudioManager* Audio() {
  CExTempManager* manager = CurrentTempManager();
  return manager != nullptr ? manager->GetAudioManager() : nullptr;
}

void SendMainWindowCommand(int32_t command) {
  CVUMAWinApp* app = GetApp();
  if (app == nullptr) return;
  if (auto* view = dynamic_cast<CVUMAWinView*>(&app->GetWindow())) {
    view->SendMessage(platform::WM_COMMAND, platform::make_wparam(static_cast<uint32_t>(command), 0));
  }
}

}  // namespace

// A missing flag reads as 0, so an entry the index lacks comes back as a free slot with the
// default content.
SlotBoxContent ReadSlotBox(CExSaveLoad& module, int32_t slot) {
  SlotBoxContent content;
  const std::string key = std::to_string(slot);
  if (module.GetIndexInt(key + ":flag") == 0) return content;
  content.used = true;
  content.comment = module.GetIndexValue(CStringUTF8(key + ":comment")).GetText();
  for (size_t i = 0; i < kNumbers.size(); ++i) {
    content.stamp[i] = module.GetIndexInt(key + ":" + kNumbers[i].second);
  }
  return content;
}

// The newest manual save wins over the newest automatic one, whichever was made later. Manual slot
// 23 opens page 23 / 5 = 4; with no manual save, any automatic one opens page 10; with neither it
// is page 0. The clamp keeps an out-of-range number from the index on an existing page.
int32_t SaveLoadOpeningPage(int32_t newest_manual, int32_t newest_auto) {
  if (newest_manual != -1) return std::clamp(newest_manual / kSaveBoxesPerPage, 0, kSaveAutoPage);
  if (newest_auto != -1) return kSaveAutoPage;
  return 0;
}

// Gives the face of "help:string" for an element. Other parts of a box, such as ":thumb" or
// ":select", have no help, and ShowHelp then changes nothing.
std::optional<int32_t> SaveLoadHelpFace(std::string_view name) {
  if (name == "base:back") return 1;
  if (name == "base:title") return 0;
  if (StartsWith(name, "page:")) return 2;
  if (IsBoxName(name)) {
    const std::string_view member = Member(name);
    if (member == "save") return 3;
    if (member == "load") return 4;
    if (member == "delete") return 5;
  }
  return std::nullopt;
}

// Names the element an arrow key leads to; an empty result means the pointer stays. The layout is
// a column of pages on the left, the boxes with save, load and delete side by side, and the title
// and back buttons below. On page 10 only ":load" is a target, because FillBox hides the other two
// buttons there. `prefix` must be the set on show, as the other set has the same names but is off
// screen.
std::string SaveLoadArrowTarget(std::string_view from, SaveArrow arrow, int32_t page,
                                std::string_view prefix) {
  const bool automatic = page == kSaveAutoPage;
  auto box = [&](int32_t i, std::string_view member) {
    return std::string(prefix) + std::to_string(i) + ":" + std::string(member);
  };
  // "box k" in the right column: ":load" on the page "auto", ":save" elsewhere.
  auto box_entry = [&](int32_t i) { return box(i, automatic ? "load" : "save"); };
  // Matches the way back in the kRight case below. From "box2:save" left leads to "page:5", and
  // right from page 5 leads to box 2 again; box 4 pairs with "page:auto". Change both tables
  // together.
  auto page_by_box = [](int32_t i) {
    static constexpr int32_t kPages[] = {0, 2, 5, 7, kSaveAutoPage};
    return PageName(kPages[i]);
  };
  if (from.empty()) return "page:0";
  const int32_t from_page = PageOf(from);
  if (from_page >= 0 && from_page <= 9) {
    switch (arrow) {
      case SaveArrow::kUp:
        return from_page == 0 ? std::string() : PageName(from_page - 1);
      case SaveArrow::kDown:
        return PageName(from_page == 9 ? kSaveAutoPage : from_page + 1);
      case SaveArrow::kLeft:
        return {};
      case SaveArrow::kRight: {
        if (from_page == 0) return box_entry(0);
        if (from_page <= 2) return box_entry(1);
        if (from_page <= 5) return box_entry(2);
        if (from_page <= 7) return box_entry(3);
        return box_entry(4);
      }
    }
  }
  if (from == "page:auto") {
    switch (arrow) {
      case SaveArrow::kUp:
        return "page:9";
      case SaveArrow::kDown:
        return "base:title";
      case SaveArrow::kLeft:
        return {};
      case SaveArrow::kRight:
        return box_entry(4);
    }
  }
  if (from == "base:back" || from == "base:title") {
    const bool back = from == "base:back";
    switch (arrow) {
      case SaveArrow::kUp:
        return box(4, automatic ? "load" : "delete");
      case SaveArrow::kDown:
        return {};
      case SaveArrow::kLeft:
        return back ? "base:title" : std::string();
      case SaveArrow::kRight:
        return back ? std::string() : "base:back";
    }
  }
  if (IsBoxName(from)) {
    // Only the digit is taken from the old name and box() puts `prefix` in front, so a name left
    // over from the other set still leads into the shown one.
    const int32_t i = from[3] - '0';
    const std::string_view member = Member(from);
    if (member != "save" && member != "load" && member != "delete") return {};
    switch (arrow) {
      case SaveArrow::kUp:
        return i == 0 ? std::string() : box(i - 1, member);
      case SaveArrow::kDown:
        return i == 4 ? std::string("base:title") : box(i + 1, member);
      case SaveArrow::kLeft:
        if (member == "save") return page_by_box(i);
        if (member == "load") return automatic ? page_by_box(i) : box(i, "save");
        return box(i, "load");
      case SaveArrow::kRight:
        if (member == "save") return box(i, "load");
        if (member == "load") return automatic ? std::string() : box(i, "delete");
        return {};
    }
  }
  return {};
}

// ---- CExSaveLoadObject ----

namespace {

// The load of a numbered save file, run once by the task list. A resume
// thrown inside a modal wait would be taken by that wait's frame and return
// into the waiting screen's handler, with the scripts it ran for replaced.
class SaveLoadLoadTask final : public IAppTask {
 public:
  explicit SaveLoadLoadTask(CExSaveLoad& module) : IAppTask(0, /*not_owned=*/true), m_module(module) {}
  // The task list holds a bare pointer to this task, so it has to leave the list before it goes
  // away.
  ~SaveLoadLoadTask() override { Unlist(); }

  void Arm(int32_t number) {
    m_number = number;
    CVUMAWinApp* app = GetApp();
    if (CAppTask* tasks = app != nullptr ? app->GetTaskList() : nullptr) tasks->Add(this);
  }

  void Execute() override {
    CVUMAWinApp* app = GetApp();
    // Stays on the list while any modal wait is open and tries again at a later run, until the
    // wait has ended.
    if (app != nullptr && app->GetModalDepth() > 0) return;
    // Leaves the list and clears the number before loading, because a successful load throws out
    // of this method and nothing after it would run. Left listed, the task would load again on a
    // later pass.
    Unlist();
    const int32_t number = m_number;
    m_number = -1;
    CVUMAWinDoc* document = GetDocument();
    CScriptVM* vm = document != nullptr ? document->GetVM() : nullptr;
    if (vm == nullptr || number < 0) return;
    // Throws the resume event when the slot loads; a refused load says why.
    m_module.LoadNumbered(*vm, number);
  }

 private:
  void Unlist() {
    CVUMAWinApp* app = GetApp();
    if (CAppTask* tasks = app != nullptr ? app->GetTaskList() : nullptr) tasks->Remove(this);
  }
  CExSaveLoad& m_module;
  int32_t m_number = -1;
};

}  // namespace

// The box container is built once and its sprites are attached here; Start hangs it into a system
// container and End takes it out again. A package that cannot be found leaves its pointer null,
// and Start then ends the screen.
CExSaveLoadObject::CExSaveLoadObject(TemplateContext& context, CExSaveLoad& module,
                                     CStylePackage* frame, CStylePackage* boxes)
    : CExScreenObject(context, frame != nullptr ? frame : FindScreenPackage(context, kPackageName),
                      true),
      m_module(module),
      m_pending_load(std::make_unique<SaveLoadLoadTask>(module)),
      m_boxes(boxes != nullptr ? boxes : FindScreenPackage(context, kBoxPackageName)) {
  CSystemInfo& settings = CSystemInfo::Instance();
  const int32_t width = static_cast<int32_t>(settings.GetScreenSize("width"));
  const int32_t height = static_cast<int32_t>(settings.GetScreenSize("height"));
  m_box_container = std::make_unique<render::CContainerSprite>(render::CContainerSprite::kSoftware);
  if (width > 0 && height > 0) {
    m_box_container->Create(0, 0, width, height, -1, render::CContainerSprite::kSoftware);
  }
  // The boxes show only inside the window; a page slides by its height.
  m_box_container->SetClipRect(kSaveWindowX, kSaveWindowY, kSaveWindowWidth, kSaveWindowHeight);
  m_box_container->SetVisible(0);
  if (m_boxes != nullptr) m_boxes->NotifyObjects(m_box_container.get());
}

// The packages and the system containers may be gone by now: the box
// container's own destructor lets go of whatever is still in it.
CExSaveLoadObject::~CExSaveLoadObject() = default;

CStyleObject* CExSaveLoadObject::FindElement(const CStringUTF8& path) const {
  if (CStyleObject* own = FindObjectByPath(path, m_package)) return own;
  return FindObjectByPath(path, m_boxes);
}

// Saving needs a game in progress and a section where recording is allowed. The title button tests
// only the first of these, so it stays usable in a section that records nothing.
bool CExSaveLoadObject::InGame() const {
  const uint32_t flags = FlagWord();
  return (flags & kFlagInGame) != 0 && (flags & kFlagNoRecord) == 0;
}

bool CExSaveLoadObject::SlotUsed(int32_t slot) const {
  return m_module.GetIndexInt(std::to_string(slot) + ":flag") == 1;
}

std::optional<int32_t> CExSaveLoadObject::BoxIndexOf(std::string_view name) const {
  if (!IsBoxName(name)) return std::nullopt;
  return name[3] - '0';
}

// Borrows a free system container, hangs the frame and the boxes in it, fills the opening page and
// fades in. On failure it still returns true, but with running switched off and m_parent null,
// which PlayHideAnime and End check for.
bool CExSaveLoadObject::Start() {
  CExPackageRunObject::Start();
  ClearSystemFlags(kClickLatchFlag);
  CExTempManager* manager = CurrentTempManager();
  CSystemContainer* banks = manager != nullptr ? manager->GetSystemContainer() : nullptr;
  m_parent = banks != nullptr ? banks->FreeSystemContainer() : nullptr;
  if (m_parent == nullptr || m_package == nullptr || m_boxes == nullptr) {
    // Nothing to show in: said once, and the screen ends at once.
    ShowGameModeError(m_context, CStringUTF8(kSaveLoadNoContainer));
    m_parent = nullptr;
    SetRunning(false);
    return true;
  }
  m_package->NotifyObjects(m_parent);
  m_package->SetObjectsState(true);
  m_boxes->SetObjectsState(false);
  m_box_container->SetPriority(kBoxContainerPriority);
  m_parent->AddChild(m_box_container.get());
  m_box_container->SetVisible(1);

  // These values come before any drawing: SetElementState compares page buttons with m_page, and
  // FillBox needs m_new, m_auto and the thumbnail size.
  m_new = m_module.GetIndexInt("new");
  m_auto = m_module.GetIndexInt("auto");
  m_page = SaveLoadOpeningPage(m_new, m_auto);
  m_module.GetThumbSize(m_thumb_width, m_thumb_height);
  m_element = CStringUTF8();
  for (const char* name : {"base:back", "base:title", "page:auto"}) SetElementState(CStringUTF8(name), 0);
  for (int32_t n = 0; n < kSaveManualPages; ++n) SetElementState(CStringUTF8(PageName(n)), 0);
  // FillPage fills "box" and flips m_box_set to 1, so from here on the set on show is the one
  // m_box_set does not name.
  m_box_set = 0;
  FillPage(0);

  // A negative fade time would turn into a huge unsigned duration, so it is held at 0, which makes
  // the change immediate.
  const uint32_t d = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
  m_parent->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, 0, 0, SpriteAnimeStep::Visible{1}));
  m_parent->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, d, SpriteAnimeStep::Alpha{0.0f, 1.0f}));
  m_sync->AddSprite(m_parent);
  RunSync();

  if (manager != nullptr) {
    if (CStyleObject* first = FindObjectByPath(CStringUTF8("page:0"), m_package)) {
      const platform::Point at = ElementAnchor(*first);
      manager->WarpMouse(at.x, at.y);
    }
  }
  // With no element remembered, the next OnIdle sees whatever lies under the moved pointer as new
  // and gives it its hover state and help.
  m_pressed = 0;
  m_element = CStringUTF8();
  return true;
}

void CExSaveLoadObject::End() {
  CExPackageRunObject::End();
  CInputDevices* input = GetInputDevices();
  if (IMouse* mouse = input != nullptr ? input->GetMouse() : nullptr) mouse->SetWheelCount(0);
  if (m_package != nullptr) m_package->NotifyNamedObjects();
  if (m_parent != nullptr) {
    // The box container belongs to this object while m_parent is only borrowed, so it is taken out
    // before the pointer is dropped. m_parent is null here when Start found nothing to show in.
    m_parent->RemoveChild(m_box_container.get());
    m_parent->SetVisible(0);
  }
  m_box_container->SetVisible(0);
  m_parent = nullptr;
  SetRedrawFlag();
}

// Fades out over d and hides the container only when the fade is done; hiding it at time 0 would
// cut the fade off.
void CExSaveLoadObject::PlayHideAnime() {
  if (m_parent == nullptr) return;
  const uint32_t d = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
  m_parent->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, d, SpriteAnimeStep::Alpha{1.0f, 0.0f}));
  m_parent->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, d, d, SpriteAnimeStep::Visible{0}));
  m_sync->AddSprite(m_parent);
  RunSync();
}

// Box i of page p shows slot p * 5 + i, so page 3 shows 15 to 19 and page 10 the automatic slots
// 50 to 54. The flip at the end makes the next call fill the other set, and Slide relies on it
// having happened.
void CExSaveLoadObject::FillPage(int32_t offset) {
  for (int32_t i = 0; i < kSaveBoxesPerPage; ++i) FillBox(m_page * kSaveBoxesPerPage + i, i, offset);
  m_box_set ^= 1;
}

// Files are numbered from 1, so slot 0 reads number 1. False leaves the element hidden, as FillBox
// hid it beforehand.
bool CExSaveLoadObject::ShowThumbnail(int32_t slot, CStyleObject& thumb) {
  std::vector<uint8_t> bytes;
  const CStringUTF8 name = m_module.SlotFileName("_thumb%d.dat", slot + 1);
  if (name.IsEmpty() || !script::ReadSaveFile(name, bytes)) return false;
  // A damaged file (cut, lying sizes, past the caps) gives no picture.
  m_work = modules::DecodeCaptureFile(bytes, 0, 0);
  render::ILayer* target = thumb.GetPixelLayer();
  if (m_work == nullptr || target == nullptr) return false;
  // The copy must fit the source, the target and the wanted size. Wanted 160, picture 200 and
  // layer 128 copies 128 pixels; a wanted size of 0 is replaced by the layer's own.
  const int32_t w = std::min({m_thumb_width > 0 ? m_thumb_width : target->GetWidth(),
                              m_work->GetWidth(), target->GetWidth()});
  const int32_t h = std::min({m_thumb_height > 0 ? m_thumb_height : target->GetHeight(),
                              m_work->GetHeight(), target->GetHeight()});
  if (w <= 0 || h <= 0) return false;
  target->Copy(0, 0, w, h, m_work.get(), 0, 0, 1);
  target->MarkModified();
  return true;
}

// Draws one slot into box `box` of the set m_box_set names, `offset` pixels away from its resting
// place. It works in the order hide, buttons, content, so a free slot returns early with just its
// buttons. m_last_prefix follows the set filled last, which is the one on show once a slide has
// ended, and the arrow keys use it.
void CExSaveLoadObject::FillBox(int32_t slot, int32_t box, int32_t offset) {
  if (m_boxes == nullptr || box < 0 || box >= kSaveBoxesPerPage) return;
  m_last_prefix = m_box_set == 0 ? "box" : "sox";
  const std::string set_name = m_last_prefix + std::to_string(box);
  auto find = [&](const char* member) {
    return FindObjectByPath(CStringUTF8(set_name + member), m_boxes);
  };
  if (CStyleObject* group = m_boxes->Find(CStringUTF8(set_name))) {
    group->SetVisible(1);
    group->SetPosition(0, kSaveBoxStep * box + offset);
  }
  for (const char* member : kHiddenWhenFree) {
    if (CStyleObject* element = find(member)) element->SetVisible(0);
  }
  const bool automatic = m_page == kSaveAutoPage;
  if (CStyleObject* save = find(":save")) save->SetVisible(automatic ? 0 : 1);
  if (CStyleObject* load = find(":load")) {
    load->SetVisible(1);
    load->SetPosition(automatic ? kSaveLoadButtonAutoX : kSaveLoadButtonX, kSaveLoadButtonY);
  }
  if (CStyleObject* del = find(":delete")) del->SetVisible(automatic ? 0 : 1);
  // State 0 is a request: SetElementState turns it into 3 where saving is not possible or the slot
  // is free.
  for (const char* member : {":save", ":load", ":delete"}) {
    SetElementState(CStringUTF8(set_name + member), 0);
  }
  const SlotBoxContent content = ReadSlotBox(m_module, slot);
  if (!content.used) return;
  if (CStyleObject* thumb = find(":thumb")) {
    if (ShowThumbnail(slot, *thumb)) thumb->SetVisible(1);
  }
  if (CStyleObject* mark = find(":new")) {
    // The mark goes to the newest save of the kind this page shows; manual and automatic saves
    // each have their own.
    mark->SetVisible(slot == (automatic ? m_auto : m_new) ? 1 : 0);
  }
  if (CStyleObject* select = find(":select")) {
    select->SetVisible(1);
    SetElementFace(m_context, select, 0);
  }
  if (auto* text = dynamic_cast<CTextAreaStyleObject*>(find(":text"))) {
    text->SetVisible(1);
    // Laid out and shown whole (no typewriter here).
    text->SetText(content.comment);
    text->SetSecondText(content.comment);
  }
  if (CStyleObject* daytime = find(":daytime")) daytime->SetVisible(1);
  for (size_t i = 0; i < kNumbers.size(); ++i) {
    if (auto* number = dynamic_cast<CNumStyleObject*>(find(kNumbers[i].first))) {
      number->SetVisible(1);
      number->SetValue(content.stamp[i]);
    }
  }
}

void CExSaveLoadObject::ShowHelp(const CStringUTF8& name) {
  const std::optional<int32_t> face = SaveLoadHelpFace(name.view());
  if (!face) return;
  if (CStyleObject* help = FindObjectByPath(CStringUTF8("help"), m_package)) help->SetVisible(1);
  SetElementFace(m_context, m_package, CStringUTF8("help:string"), *face);
}

// Turns a requested state into the face an element may have: 0 at rest, 1 hovered, 2 pressed or
// the current page, 3 unavailable. State 0 also hides the help and state 1 shows it, even for a
// button that ends up as 3. A hover request is dropped while the cursor is hidden. Page and slot
// conditions are read at the time of the call, so m_page must be up to date before it.
void CExSaveLoadObject::SetElementState(const CStringUTF8& name, int32_t requested) {
  if (requested == 1 && !CursorShown()) return;
  if (requested == 0) {
    if (CStyleObject* help = FindObjectByPath(CStringUTF8("help"), m_package)) help->SetVisible(0);
  } else if (requested == 1) {
    ShowHelp(name);
  }
  const std::string_view path = name.view();
  if (path.empty()) return;
  int32_t state = requested;
  CStylePackage* package = m_package;
  if (path == "base:title") {
    if ((FlagWord() & kFlagInGame) == 0) state = 3;
  } else if (const int32_t page = PageOf(path); page >= 0) {
    // The current page keeps face 2 whatever is requested, so hovering it or leaving it does not
    // change its look.
    if (page == m_page) state = 2;
  } else if (const std::optional<int32_t> box = BoxIndexOf(path)) {
    package = m_boxes;
    const int32_t slot = m_page * kSaveBoxesPerPage + *box;
    const std::string_view member = Member(path);
    if (member == "save" && !InGame()) state = 3;
    if ((member == "load" || member == "delete") && !SlotUsed(slot)) state = 3;
    // The ":select" element of the box follows its usable buttons, so pointing at "box1:load" also
    // lights "box1:select". An unavailable button leaves it as it was.
    if (state != 3 && (member == "save" || member == "load" || member == "delete")) {
      const std::string select = std::string(path.substr(0, 4)) + ":select";
      SetElementFace(m_context, m_boxes, CStringUTF8(select), state);
    }
  }
  // Tests the resulting state and not the request, so unavailable buttons and the current page
  // make no hover sound.
  if (state == 1 && IsAdvPresentation(m_context)) {
    // A game that names no hover sound hears none (and is told nothing).
    if (CScriptVM* vm = Machine(); vm != nullptr && !m_context.CursorOverSound.IsEmpty()) {
      audio::CFuncEffect(*vm).Play(m_context.CursorOverSound, 0, 0, true);
    }
  }
  SetElementFace(m_context, package, name, state);
}

// The frame is asked first, so its elements win where they overlap a box.
CStringUTF8 CExSaveLoadObject::HitTestElement(int32_t x, int32_t y) const {
  if (m_package != nullptr) {
    CStringUTF8 own = m_package->HitTestName(x, y);
    if (!own.str().empty()) return own;
  }
  return m_boxes != nullptr ? m_boxes->HitTestName(x, y) : CStringUTF8();
}

void CExSaveLoadObject::OnIdle() {
  // Hover is followed only while nothing is held down; during a press m_element has to stay the
  // element that was pressed, since the release acts on it.
  if (m_pressed == 0) {
    const platform::Point at = LogicalPointer();
    const CStringUTF8 name = HitTestElement(at.x, at.y);
    if (!(name == m_element)) {
      // The old element is reset before the new one is lit. State 0 hides the help and state 1
      // shows it, so the other order would hide the new element's help at once.
      if (!m_element.str().empty()) SetElementState(m_element, 0);
      m_element = name;
      if (!m_element.str().empty()) SetElementState(m_element, 1);
      SetRedrawFlag();
      return;
    }
  }
  if (CVUMAWinApp* app = GetApp()) app->Sleep(1);
}

void CExSaveLoadObject::OnDecide(uint8_t pressed) {
  const platform::Point at = LogicalPointer();
  OnButtonEvent(HitTestElement(at.x, at.y), pressed);
}

void CExSaveLoadObject::OnTap(int32_t x, int32_t y, uint8_t pressed) {
  OnButtonEvent(HitTestElement(x, y), pressed);
}

// The press only makes the sound; the screen closes at the release.
void CExSaveLoadObject::OnCancel(uint8_t pressed) {
  if (pressed == 1) {
    if (CAdvComicAudioManager* audio = Audio()) audio->PlayPresetEffect2();
    return;
  }
  PlayHideAnime();
  SetRunning(false);
}

// The wheel does nothing on this screen. Its count is cleared so that the movement is not left
// over for a later reader.
void CExSaveLoadObject::OnMouseWheel(int32_t) {
  CInputDevices* input = GetInputDevices();
  if (IMouse* mouse = input != nullptr ? input->GetMouse() : nullptr) mouse->SetWheelCount(0);
}

// A press (1) checks that the element can be used, plays the sound and stores it in m_element; any
// other value counts as the release and carries out the action. The release ignores `name`, so
// letting go elsewhere still acts on the pressed element.
void CExSaveLoadObject::OnButtonEvent(const CStringUTF8& name, uint8_t pressed) {
  m_pressed = pressed;
  const std::string_view path = name.view();
  if (pressed == 1) {
    if (path.empty()) return;
    bool accepted = true;
    if (path == "base:title") {
      accepted = (FlagWord() & kFlagInGame) != 0;
    } else if (const int32_t page = PageOf(path); page >= 0) {
      accepted = page != m_page;
    } else if (const std::optional<int32_t> box = BoxIndexOf(path)) {
      const int32_t slot = m_page * kSaveBoxesPerPage + *box;
      const std::string_view member = Member(path);
      if (member == "save") accepted = InGame();
      if (member == "load" || member == "delete") accepted = SlotUsed(slot);
    }
    if (!accepted) return;
    if (CAdvComicAudioManager* audio = Audio()) audio->PlayPresetEffect1();
    m_element = name;
    SetElementState(m_element, 2);
    SetRedrawFlag();
    return;
  }
  // A refused press returns without clearing m_element, so the hovered element may still be there
  // at the release. That is why the title branch, ChangePage, DoSave, DoLoad and DoDelete each
  // test their condition again. Working on a copy keeps `acted` valid if m_element changes
  // meanwhile.
  const CStringUTF8 target = m_element;
  const std::string_view acted = target.view();
  if (acted.empty()) return;
  if (acted == "base:back") {
    PlayHideAnime();
    SetElementState(target, 0);
    SetRunning(false);
    return;
  }
  if (acted == "base:title") {
    if ((FlagWord() & kFlagInGame) != 0) {
      SendMainWindowCommand(kCommandReturnToTitle);
      SetElementState(target, 0);
    }
    return;
  }
  if (const int32_t page = PageOf(acted); page >= 0) {
    ChangePage(page);
    return;
  }
  if (const std::optional<int32_t> box = BoxIndexOf(acted)) {
    SetElementState(target, 0);
    const int32_t slot = m_page * kSaveBoxesPerPage + *box;
    const std::string_view member = Member(acted);
    if (member == "save") {
      DoSave(slot);
    } else if (member == "load") {
      DoLoad(slot);
    } else if (member == "delete") {
      DoDelete(slot);
    }
    SetRedrawFlag();
  }
}

void CExSaveLoadObject::ChangePage(int32_t page) {
  if (page == m_page) return;
  const int32_t old = m_page;
  // Set before the two state calls: the old button then loses face 2 and the new one gets it.
  // FillPage also takes its slots from m_page.
  m_page = page;
  SetElementState(CStringUTF8(PageName(old)), 0);
  SetElementState(CStringUTF8(PageName(page)), 0);
  const bool higher = page > old;
  // The new page is filled one slide away, at the same spot where Slide starts moving it, so it
  // does not jump. A higher page comes in from below, a lower one from above.
  FillPage(higher ? kSavePageSlide : -kSavePageSlide);
  Slide(higher ? 1 : -1);
  SetRedrawFlag();
}

void CExSaveLoadObject::PlayNextPageAnime() { Slide(1); }
void CExSaveLoadObject::PlayPrevPageAnime() { Slide(-1); }

// Moves both sets together and hides the old one at the end. If the step were 100 and the slide
// 500, direction 1 would take the shown box 2 from 200 to -300 and bring the new box 2 from 700 to
// 200.
void CExSaveLoadObject::Slide(int32_t direction) {
  if (m_boxes == nullptr) return;
  // FillPage flipped the set: the one shown so far is the set filled next.
  const std::string shown = m_box_set == 0 ? "box" : "sox";
  const std::string incoming = m_box_set == 0 ? "sox" : "box";
  const uint32_t d = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
  const int32_t move = kSavePageSlide * direction;
  for (int32_t i = 0; i < kSaveBoxesPerPage; ++i) {
    const int32_t y = kSaveBoxStep * i;
    if (CStyleObject* old = m_boxes->Find(CStringUTF8(shown + std::to_string(i)))) {
      old->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kMove, 0, d, SpriteAnimeStep::Move{0, y, 0, y - move}));
      old->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, d, d, SpriteAnimeStep::Visible{0}));
      m_sync->AddSprite(old);
    }
    if (CStyleObject* next = m_boxes->Find(CStringUTF8(incoming + std::to_string(i)))) {
      next->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kMove, 0, d, SpriteAnimeStep::Move{0, y + move, 0, y}));
      next->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, 0, 0, SpriteAnimeStep::Visible{1}));
      m_sync->AddSprite(next);
    }
  }
  RunSync();
}

void CExSaveLoadObject::RefreshBox(int32_t slot) {
  // A slot on another page needs no redraw, because FillPage reads the index again when that page
  // opens. On page 2, slot 12 is box 12 % 5 = 2.
  if (slot / kSaveBoxesPerPage != m_page) return;
  // Into the shown set, in place.
  m_box_set ^= 1;
  FillBox(slot, slot % kSaveBoxesPerPage, 0);
  m_box_set ^= 1;
}

CaptureRecord CExSaveLoadObject::SaveRecord() const {
  if (m_source) return *m_source;
  // Opened without a source (the script's sub-command, the title's load):
  // the capture of the current screen and message.
  CExTempManager* manager = CurrentTempManager();
  if (manager == nullptr) return {};
  manager->EnsureCapture();
  return manager->GetCaptureRecord();
}

// Callers take 1 as yes. Without a manager or script machine no dialog can open and the answer
// counts as yes.
int32_t CExSaveLoadObject::Ask(int32_t kind) {
  CExTempManager* manager = CurrentTempManager();
  CScriptVM* vm = Machine();
  if (manager == nullptr || vm == nullptr) return 1;
  return manager->RunLocalDialog(*vm, kind, m_parent);
}

void CExSaveLoadObject::DoSave(int32_t slot) {
  if (!InGame()) return;
  CScriptVM* vm = Machine();
  if (vm == nullptr) return;
  if (SlotUsed(slot) && Ask(kDialogOverwrite) != 1) return;
  // Remembers which slot carries the ":new" mark before the save moves it. If m_new is 12 and slot
  // 14 is saved, boxes 2 and 4 of page 2 are both redrawn; m_new must be read again first, or slot
  // 12 would keep the mark.
  const int32_t previous = slot < kManualSlotCount ? m_new : m_auto;
  if (!m_module.SaveToSlot(*vm, slot, SaveRecord())) return;
  m_new = m_module.GetIndexInt("new");
  m_auto = m_module.GetIndexInt("auto");
  if (previous != -1 && previous != slot) RefreshBox(previous);
  RefreshBox(slot);
  SetRedrawFlag();
  Ask(kDialogSaved);
}

// Whatever must survive is stored before the load, since a successful one does not come back here:
// first the optional automatic save, then the read-text record and flags.
void CExSaveLoadObject::DoLoad(int32_t slot) {
  if (!SlotUsed(slot)) return;
  CScriptVM* vm = Machine();
  if (vm == nullptr) return;
  if (Ask(kDialogLoadSlot) != 1) return;
  CExTempManager* manager = CurrentTempManager();
  CExSysInfo* info = manager != nullptr ? manager->GetSysInfo() : nullptr;
  if (info != nullptr && info->GetInt(CStringUTF8("System:AutoSave")) != 0) {
    // Never over the slot being loaded.
    m_module.AutoSave(*vm, SaveRecord(), slot);
  }
  if (manager != nullptr) manager->SaveReadTextAndFlags();
  // Inside the adv message window's modal wait (its system menu) the screen
  // closes and the load runs from the main loop; otherwise a successful load
  // throws the resume event at once and a refused one leaves the screen open.
  // (The comic pages' menu takes the resume in its own wait.)
  CVUMAWinApp* app = GetApp();
  if (app != nullptr && app->GetModalDepth() > 0 && IsAdvPresentation(m_context)) {
    // The constructor puts a SaveLoadLoadTask into m_pending_load, which the cast relies on.
    // Arming before the fade is fine, as the task does nothing while a modal wait is open.
    static_cast<SaveLoadLoadTask&>(*m_pending_load).Arm(slot + 1);
    PlayHideAnime();
    SetRunning(false);
    return;
  }
  m_module.LoadNumbered(*vm, slot + 1);
}

// m_new and m_auto are not read again here. A free slot returns from FillBox before the ":new"
// mark, so a remembered number cannot show on it.
void CExSaveLoadObject::DoDelete(int32_t slot) {
  if (!SlotUsed(slot)) return;
  if (Ask(kDialogDeleteSlot) != 1) return;
  m_module.DeleteSlot(slot);
  RefreshBox(slot);
}

// Moves the pointer only; OnIdle then finds the element beneath it and gives it the hover state,
// so keys and mouse share one path.
void CExSaveLoadObject::MoveTo(const std::string& target, bool vertical) {
  if (target.empty()) return;
  CStyleObject* element = nullptr;
  if (IsBoxName(target)) {
    element = FindObjectByPath(CStringUTF8(target), m_boxes);
    if (element == nullptr) element = FindObjectByPath(CStringUTF8(target), m_package);
  } else {
    element = FindObjectByPath(CStringUTF8(target), m_package);
  }
  if (element == nullptr) return;
  const platform::Point at = ElementAnchor(*element);
  if (vertical && at.x == -1 && at.y == -1) return;
  MovePointerTo(at);
}

// The target is worked out from m_element, which OnIdle does not update until m_pressed is 0
// again. Repeated presses without a release between them therefore lead to the same place.
void CExSaveLoadObject::Arrow(SaveArrow arrow, uint8_t pressed) {
  m_pressed = pressed;
  if (pressed != 1) return;
  const std::string target = SaveLoadArrowTarget(m_element.view(), arrow, m_page, m_last_prefix);
  MoveTo(target, arrow == SaveArrow::kUp || arrow == SaveArrow::kDown);
}

void CExSaveLoadObject::OnUpKey(uint8_t pressed) { Arrow(SaveArrow::kUp, pressed); }
void CExSaveLoadObject::OnDownKey(uint8_t pressed) { Arrow(SaveArrow::kDown, pressed); }
void CExSaveLoadObject::OnLeftKey(uint8_t pressed) { Arrow(SaveArrow::kLeft, pressed); }
void CExSaveLoadObject::OnRightKey(uint8_t pressed) { Arrow(SaveArrow::kRight, pressed); }

}  // namespace gamemode
