/*
 * Resolves style packages and their elements by name, and gives the game-mode screens their shared
 * hit testing, face changes, voice start, pointer moves and run entry. A lookup goes from the
 * context's host to its package registry, then to a package and down a colon path; a failed step
 * gives null, which RequirePackage turns into a thrown CString. Arrow keys pick no element
 * themselves: they move the mouse pointer onto one. A module builds its object through MakeObject
 * first, and Run then pushes that same object each time. The set of faces already reported is
 * shared by all screens.
 */
#include "gamemode/play/play_screen_common.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

#include "audio/func_audio.h"
#include "core/app/app_task.h"
#include "core/app/display_placement.h"
#include "core/app/input_devices.h"
#include "core/app/keyboard.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/tasks.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/play/dialog.h"
#include "gamemode/play/sys_menu.h"
#include "modules/func_style.h"
#include "modules/sprite_anime_sync.h"
#include "render/container_sprite.h"
#include "script/script_vm.h"
#include "ui/style_object.h"
#include "ui/style_package.h"
#include "ui/style_widgets.h"

namespace gamemode {

namespace {

constexpr const char kPackageMissing[] = "%s が見つかりません。";
constexpr const char kElementMissing[] = "スタイルパッケージ %s に %s はありません";
// The right key's code is the left one's plus 0x80 (0x1D + 0x80 = 0x9D); either key counts for
// skipping.
constexpr uint8_t kLeftControl = 0x1D;
constexpr uint8_t kRightControl = 0x9D;
constexpr uint32_t kCtrlSkipFlag = 0x200;
constexpr int32_t kMessageVoiceChannel = 1;

// Null when there is no document, so a caller tests the result before use.
CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

// (element, face) pairs already reported missing.
std::set<std::pair<const CStyleObject*, int32_t>>& ReportedFaces() {
  // The element pointer is only compared as a key, never followed, so an entry may outlive its
  // element.
  static std::set<std::pair<const CStyleObject*, int32_t>> reported;
  return reported;
}

}  // namespace

bool IsAdvPresentation(const TemplateContext& context) {
  return context.PresentationMode == CStringUTF8("adv");
}

// Not the opposite of IsAdvPresentation: for a third value, such as an empty mode, both return
// false.
bool IsComicPresentation(const TemplateContext& context) {
  return context.PresentationMode == CStringUTF8("comic");
}

// Null for an empty path as well, since it yields no parts and the walk never starts.
CStyleObject* FindObjectByPath(const CStringUTF8& path, const CStylePackage* package) {
  if (package == nullptr) return nullptr;
  // The parts between colons; an empty part after the last colon is dropped
  // (so "wnd:" is "wnd"), empty parts elsewhere stay.
  std::vector<std::string_view> parts;
  const std::string_view text = path.str();
  // "a::b" gives "a", "" and "b". For "wnd:" the start becomes 4, the text's size, and the loop
  // ends with "wnd" alone.
  for (size_t start = 0; start < text.size();) {
    const size_t colon = text.find(':', start);
    if (colon == std::string_view::npos) {
      parts.push_back(text.substr(start));
      break;
    }
    parts.push_back(text.substr(start, colon - start));
    start = colon + 1;
  }
  CStyleObject* current = nullptr;
  // Until a first part is found, each part is tried at the top level: "x:wnd:base" without an "x"
  // still reaches "base" inside "wnd". After that first hit, a part that is not found ends the
  // walk with null.
  for (std::string_view part : parts) {
    const CStringUTF8 name{std::string(part)};
    if (current == nullptr) {
      current = package->Find(name);  // names not at the top level are passed over
      continue;
    }
    // Only kind 0 may be cast to a group. This test is what makes the static_cast below valid, and
    // it makes a path that goes on below a plain element end in null.
    if (current->GetKind() != 0) return nullptr;
    current = static_cast<CGroupStyleObject*>(current)->FindChild(name);
    if (current == nullptr) return nullptr;
  }
  return current;
}

CStylePackage* FindScreenPackage(const TemplateContext& context, const char* name) {
  script::ScriptHost* host = MessageHost(context);
  if (host == nullptr) return nullptr;
  NamedObjectMap<CDocumentObject>* registry = modules::FindStyleRegistry(*host);
  if (registry == nullptr) return nullptr;
  auto found = registry->find(CStringUTF8(name));
  // The registry holds document objects of a more general type; an entry that is no style package
  // counts as not found.
  return found == registry->end() ? nullptr : dynamic_cast<CStylePackage*>(found->second.get());
}

CStylePackage* RequirePackage(const TemplateContext& context, const char* name,
                              std::initializer_list<const char*> elements,
                              const char* creation_message) {
  CStylePackage* package = FindScreenPackage(context, name);
  // A host without a package registry (no document) has nothing to check.
  script::ScriptHost* host = MessageHost(context);
  // A null package alone does not tell a missing registry from a missing package. Only the second
  // is an error, so the registry is asked for again before anything is thrown.
  if (host == nullptr || modules::FindStyleRegistry(*host) == nullptr) return nullptr;
  if (package == nullptr) {
    throw CString(CStringUTF8(creation_message) + CStringUTF8("\n") +
                  FormatString(kPackageMissing, CStringUTF8(name)));
  }
  for (const char* element : elements) {
    if (FindObjectByPath(CStringUTF8(element), package) == nullptr) {
      throw CString(CStringUTF8(creation_message) + CStringUTF8("\n") +
                    FormatString(kElementMissing, CStringUTF8(name), CStringUTF8(element)));
    }
  }
  return package;
}

CExTempManager* CurrentTempManager() {
  ExContext* context = GetExContext();
  return context != nullptr ? context->GetTempManager<CExTempManager>() : nullptr;
}

CExSysMenuObject* CurrentSysMenuObject() {
  CExTempManager* manager = CurrentTempManager();
  CExSysMenu* menu = manager != nullptr ? manager->GetSysMenu() : nullptr;
  return menu != nullptr ? menu->GetMenuObject() : nullptr;
}

CStringUTF8 GetButtonAt(const CStylePackage* package, int32_t x, int32_t y) {
  return GetButtonAt(package, CurrentSysMenuObject(), x, y);
}

// A null menu here means that no menu is tested. The template manager's menu comes in through the
// overload without a menu argument.
CStringUTF8 GetButtonAt(const CStylePackage* package, const CExSysMenuObject* menu, int32_t x,
                        int32_t y) {
  if (package != nullptr) {
    // An element of the screen hides a menu element at the same point; an empty name counts as no
    // hit.
    CStringUTF8 own = package->HitTestName(x, y);
    if (!own.str().empty()) return own;
  }
  if (menu != nullptr) return menu->HitTest(x, y);
  return CStringUTF8();
}

void SetElementFace(const TemplateContext& context, CStyleObject* element, int32_t state) {
  if (element == nullptr) return;
  // Only a CString is caught; other exceptions pass on to the caller. insert().second is true just
  // the first time a pair goes in, so setting the same missing face again and again shows one
  // message.
  try {
    element->SetState(state);
  } catch (const CString& message) {
    // The old face stays; the game goes on.
    if (ReportedFaces().insert({element, state}).second) ShowGameModeError(context, message);
  }
}

void SetElementFace(const TemplateContext& context, const CStylePackage* package,
                    const CStringUTF8& path, int32_t state) {
  SetElementFace(context, FindObjectByPath(path, package), state);
}

void ResetReportedFaces() { ReportedFaces().clear(); }

bool IsCtrlSkipActive() {
  CVUMAWinDoc* document = GetDocument();
  // This result gates all the rest: when it is false, neither the latches nor a held Control key
  // count.
  if (document == nullptr || !document->ChangeSystemFlag(kCtrlSkipFlag, 2)) return false;
  CInputDevices* input = GetInputDevices();
  if (input == nullptr) return false;
  // Tested before the keyboard is fetched, so the latches work without a keyboard device.
  if (input->GetSkipFlag() || input->GetSecondModeFlag()) return true;
  IKeyboard* keyboard = input->GetKeyboard();
  return keyboard != nullptr &&
         (keyboard->IsKeyDown(kLeftControl) || keyboard->IsKeyDown(kRightControl));
}

void PlayVoiceUnlessSkipping(const CStringUTF8& name) {
  if (IsCtrlSkipActive()) return;
  CScriptVM* vm = Machine();
  if (vm == nullptr) return;
  {
    // The queue is cleared for an empty name too, so voices queued for an earlier message do not
    // carry over into a message that has none.
    audio::CFuncVoice voice(*vm);
    voice.ClearQueue(kMessageVoiceChannel);
    if (!name.str().empty()) voice.Play(name, 0, kMessageVoiceChannel, true);
  }
  CExTempManager* manager = CurrentTempManager();
  CMusicVoiceTask* task = manager != nullptr ? manager->GetMusicVoiceTask() : nullptr;
  if (task == nullptr) return;
  // Begin comes before Add, so the task is armed by the time the list holds it. This also happens
  // for a message without a voice.
  task->Begin();
  CVUMAWinApp* app = GetApp();
  if (CAppTask* tasks = app != nullptr ? app->GetTaskList() : nullptr) tasks->Add(task);
}

platform::Point ElementAnchor(const CStyleObject& element) {
  const render::SpritePoint at = element.GetAnchorPoint(0);
  return platform::Point{at.x, at.y};
}

void PlayCursorOverSound(const TemplateContext& context) {
  if (!IsAdvPresentation(context) || context.CursorOverSound.IsEmpty()) return;
  CVUMAWinDoc* document = GetDocument();
  if (CScriptVM* vm = document != nullptr ? document->GetVM() : nullptr) {
    audio::CFuncEffect(*vm).Play(context.CursorOverSound, 0, 0, true);
  }
}

// The placement is asked for at each call and not kept, so the conversion follows the display as
// it is now. Without a mouse device nothing happens.
void MovePointerTo(platform::Point logical) {
  CInputDevices* input = GetInputDevices();
  IMouse* mouse = input != nullptr ? input->GetMouse() : nullptr;
  if (mouse == nullptr) return;
  mouse->SetPosition(LogicalToClient(logical, CurrentDisplayPlacement()));
}

// ---- CExScreenObject ----

CExScreenObject::CExScreenObject(TemplateContext& context, CStylePackage* package,
                                 bool persistent)
    : CExPackageRunObject(persistent),
      m_context(context),
      m_package(package),
      m_sync(std::make_unique<modules::CSpriteAnimeSync>()) {
  // Reused for every animation of the screen.
  m_sync->SetPersistent(true);
}

// Defined here because the header only forward-declares the sync class, and the unique_ptr needs
// the complete type to delete it.
CExScreenObject::~CExScreenObject() = default;

void CExScreenObject::SetFace(const CStringUTF8& path, int32_t state) const {
  SetElementFace(m_context, m_package, path, state);
}

// The menu tested is the template manager's, even on a play screen that was given another one
// through SetSysMenu.
CStringUTF8 CExScreenObject::ButtonAtPointer() const {
  const platform::Point at = LogicalPointer();
  return GetButtonAt(m_package, at.x, at.y);
}

void CExScreenObject::RunSync() {
  RunObjectModal(m_sync.get());
}

// ---- CExPlayScreenObject ----

CExSysMenuObject* CExPlayScreenObject::SysMenu() const {
  return m_menu != nullptr ? m_menu : CurrentSysMenuObject();
}

void CExPlayScreenObject::SharedUpKey(uint8_t pressed) { SharedArrow(Arrow::kUp, pressed); }
void CExPlayScreenObject::SharedDownKey(uint8_t pressed) { SharedArrow(Arrow::kDown, pressed); }
void CExPlayScreenObject::SharedLeftKey(uint8_t pressed) { SharedArrow(Arrow::kLeft, pressed); }
void CExPlayScreenObject::SharedRightKey(uint8_t pressed) { SharedArrow(Arrow::kRight, pressed); }

// Asks the menu for the neighbour of the hovered element and puts the pointer on its anchor. The
// hover name is read but not changed here.
void CExPlayScreenObject::SharedArrow(Arrow arrow, uint8_t pressed) {
  // Stored before the early return, so a release (0) clears the held byte even while the window is
  // hidden.
  m_held = pressed;
  if (pressed == 0 || m_shown == 0) return;
  CExSysMenuObject* menu = SysMenu();
  if (menu == nullptr) return;
  const CStringUTF8& current = m_element_name;
  // Puts the pointer above the element's anchor instead of on a neighbour, which is how Up leaves
  // the menu; y grows downwards, so the distance is subtracted.
  auto above = [&](const CStringUTF8& path) {
    if (CStyleObject* element = menu->Find(path)) {
      platform::Point at = ElementAnchor(*element);
      at.y -= kLeaveMenuUpDistance;
      MovePointerTo(at);
    }
  };
  CStringUTF8 target;
  switch (arrow) {
    case Arrow::kUp:
      // With nothing hovered both special cases are passed over, and the empty name goes to
      // NavigateUp as it is.
      if (!current.str().empty()) {
        if (current == CStringUTF8("parent_menu:close")) {
          above(current);
          return;
        }
        // In the comic presentation an element with nothing above it lets the pointer leave the
        // menu. In other presentations the empty answer reaches the test below and the pointer
        // stays.
        if (IsComicPresentation(m_context) && menu->NavigateUp(current).str().empty()) {
          above(current);
          return;
        }
      }
      target = menu->NavigateUp(current);
      break;
    case Arrow::kDown:
      target = menu->NavigateDown(current);
      break;
    case Arrow::kLeft:
      target = menu->NavigateLeft(current);
      break;
    case Arrow::kRight:
      target = menu->NavigateRight(current);
      break;
  }
  // No neighbour in that direction: the pointer stays where it is.
  if (target.str().empty()) return;
  if (CStyleObject* element = menu->Find(target)) MovePointerTo(ElementAnchor(*element));
}

// ---- CExScreenModule ----

CExScreenModule::~CExScreenModule() = default;

void CExScreenModule::Execute(CScriptVM&, CScript&) { Run(); }

bool CExScreenModule::Run() {
  // Cleared first, so a run that ends early does not leave the previous run's answer in
  // LastStartResult().
  m_last_start = false;
  if (m_object == nullptr) return false;
  CVUMAWinApp* app = GetApp();
  if (app == nullptr) return false;
  // The app gets a plain pointer; the module keeps ownership and can push the object again.
  m_last_start = app->PushRunObject(m_object.get());
  return m_last_start;
}

// When make throws, the assignment does not take place and an earlier object stays. When it
// returns null, the earlier object is already gone.
void CExScreenModule::MakeObject(const std::function<std::unique_ptr<CExPackageRunObject>()>& make,
                                 const char* creation_message) {
  // A CString thrown while the object is built passes on unchanged.
  m_object = make();
  if (m_object == nullptr) throw CString(CStringUTF8(creation_message));
}

// ---- Registration ----

void RegisterPlayCommonScreens(GameModeFactory& factory) {
  factory.Set(GameModeCell::kSysMenu, &MakeScreenModule<CExSysMenu>);
  factory.Set(GameModeCell::kDialog, &MakeScreenModule<CExDialog>);
  // Unlike the dialog module, which keeps its one object, this builds a new dialog for each
  // request and hands it to the caller to own.
  factory.SetLocalDialog([](const LocalDialogArgs& args) -> std::unique_ptr<CRunObject> {
    auto dialog = std::make_unique<CExDialogObject>(args.context, false, args.package);
    // A parent that is null or not a container sprite becomes a null container.
    dialog->SetParentContainer(dynamic_cast<render::CContainerSprite*>(args.parent));
    return dialog;
  });
}

}  // namespace gamemode
