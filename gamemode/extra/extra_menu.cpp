/*
 * Dispatches the extra menu's script commands to its modes and keeps the frame they share, the
 * tabs and the help panel. Execute pops a command number and then that command's arguments;
 * opening records the mode number, resets the tabs and opens the mode, and running pushes the
 * mode's screen object for the script host to run. Mode screens call back into SetTabState for
 * their own elements, so help and tab faces follow m_mode_number. The creators at the end build
 * the menu and the gallery and check the package elements they depend on.
 */
#include "gamemode/extra/extra_menu.h"

#include "audio/func_audio.h"
#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/run_object.h"
#include "core/app/vuma_win_doc.h"
#include "core/app/vuma_win_app.h"
#include "core/base/exceptions.h"
#include "core/base/system_info.h"
#include "extension/gamemode/module_factory.h"
#include "extension/gamemode/template_context.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/extra/cg_mode.h"
#include "gamemode/extra/cg_sub_select.h"
#include "gamemode/extra/extra_data.h"
#include "gamemode/play/play_screen_common.h"
#include "modules/func_style.h"
#include "modules/module_args.h"
#include "render/container_sprite.h"
#include "script/script_vm.h"
#include "ui/style_object.h"
#include "ui/style_package.h"

namespace gamemode {

namespace {

constexpr const char* kTabs[] = {"base:scene", "base:gallery", "base:music", "base:back"};

CStyleObject* FindElement(CStylePackage* package, const char* path) {
  return FindObjectByPath(CStringUTF8(path), package);
}

// With no input devices or no mouse the cursor counts as shown, so hover handling is not
// suppressed.
bool CursorShown() {
  CInputDevices* input = GetInputDevices();
  IMouse* mouse = input != nullptr ? input->GetMouse() : nullptr;
  return mouse == nullptr || mouse->IsCursorShown();
}

CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

}  // namespace

// RequirePackage gets an empty element list because the elements are looked up here, one by one,
// to name the first one missing. With "0:bt" present and "0:thumb" absent, the thrown text ends in
// the line about "0:thumb".
CStylePackage* RequireExtraPackage(TemplateContext& context, const char* name,
                                   const std::vector<std::string>& elements, const char* message) {
  CStylePackage* package = RequirePackage(context, name, {}, message);
  if (package == nullptr) return nullptr;
  for (const std::string& element : elements) {
    if (FindObjectByPath(CStringUTF8(element), package) == nullptr) {
      throw CString(CStringUTF8(std::string(message) + "\nスタイルパッケージ " + name + " に " +
                                element + " はありません"));
    }
  }
  return package;
}

// Builds two paths per entry group, from "0:bt" and "0:thumb" up to "19:bt" and "19:thumb", 40 in
// all.
std::vector<std::string> GalleryPageElements() {
  std::vector<std::string> elements;
  for (int32_t i = 0; i < kGalleryEntryCount; ++i) {
    elements.push_back(std::to_string(i) + ":bt");
    elements.push_back(std::to_string(i) + ":thumb");
  }
  return elements;
}

std::vector<std::string> VariationGridElements() { return {"0:bt", "0:thumb", "base", "back"}; }

void IExtraObject::Run(script::ScriptHost& host) {
  if (CRunObject* object = GetRunObject()) host.PushRunObject(object);
}

CExExtra::CExExtra(TemplateContext& context) : m_context(context) {}

CExExtra::~CExExtra() = default;

// m_container is assigned last, so a throw on the size or on Create leaves the member as it was.
// The container starts hidden and is made visible by the opening mode.
void CExExtra::CreateContainer() {
  CSystemInfo& settings = CSystemInfo::Instance();
  const int32_t width = static_cast<int32_t>(settings.GetScreenSize("width"));
  const int32_t height = static_cast<int32_t>(settings.GetScreenSize("height"));
  if (!modules::IsPictureSizeAllowed(width, height)) throw CString(CStringUTF8(kContainerFailed));
  // A container over a software layer of the screen's size; Create lists it
  // on the display's draw list in place of its inner layer.
  auto container = std::make_unique<render::CContainerSprite>(render::CContainerSprite::kSoftware);
  if (!container->Create(0, 0, width, height, 0, render::CContainerSprite::kSoftware)) {
    throw CString(CStringUTF8(kContainerFailed));
  }
  container->SetClipRect(0, 0, width, height);
  container->SetVisible(0);
  m_container = std::move(container);
}

// A lookup set with SetModeLookup replaces the template manager completely: its null answer is
// final and the cells are not tried.
IExtraObject* CExExtra::FindMode(int32_t mode) const {
  if (m_modes) return m_modes(mode);
  ExContext* context = GetExContext();
  CExTempManager* manager = context ? context->GetTempManager() : nullptr;
  if (manager == nullptr) return nullptr;
  switch (mode) {
    case kExtraModeScene: return manager->GetCellAs<IExtraObject>(GameModeCell::kSceneMode);
    case kExtraModeGallery: return manager->GetCellAs<IExtraObject>(GameModeCell::kCgMode);
    case kExtraModeMusic: return manager->GetCellAs<IExtraObject>(GameModeCell::kMusicMode);
    default: return nullptr;
  }
}

// The cast gives null when the gallery's mode object is of another class; the callers then skip
// their command.
CExCgMode* CExExtra::FindGallery() const {
  if (m_gallery) return m_gallery();
  return dynamic_cast<CExCgMode*>(FindMode(kExtraModeGallery));
}

void CExExtra::Execute(CScriptVM& vm, CScript&) {
  script::ScriptHost& host = vm.GetHost();
  // The command number lies on top of the stack and the arguments below it, so each case pops its
  // own after this.
  const int32_t sub = vm.PopInt();
  switch (sub) {
    case kSubOpen:
      OpenMenu(host, vm.PopInt());
      return;
    case kSubRun:
      if (m_current == nullptr) {
        modules::ShowScriptError(host, CStringUTF8(kNoModeOpen));
        return;
      }
      m_current->Run(host);
      return;
    case kSubClose:
      CloseMenu();
      return;
    case kSubSceneThumbnails: {
      // The text is popped before the mode is looked up, so the value stack stays balanced even
      // when there is no scene mode.
      const CStringUTF8 file = vm.PopText();
      if (IExtraObject* scene = FindMode(kExtraModeScene)) scene->SetThumbnailSet(file);
      return;
    }
    case kSubSceneData:
      LoadExtraDataFile(host, vm.PopText(), m_context.SceneDocument);
      return;
    case kSubGalleryThumbnails: {
      const CStringUTF8 file = vm.PopText();
      if (CExCgMode* gallery = FindGallery()) gallery->SetThumbnailSet(file);
      return;
    }
    case kSubVariationSet: {
      // The CG's name is popped before the file; swapping these two lines would exchange the
      // arguments.
      const CStringUTF8 name = vm.PopText();
      const CStringUTF8 file = vm.PopText();
      if (CExCgMode* gallery = FindGallery()) gallery->SetVariationSet(name, file);
      return;
    }
    case kSubGalleryData:
      LoadExtraDataFile(host, vm.PopText(), m_context.GalleryDocument);
      return;
    default:
      return;
  }
}

void CExExtra::OpenMenu(script::ScriptHost& host, int32_t mode) {
  // Set before the tab loop, because SetTabState picks the face of the current mode's tab from
  // this number.
  m_mode_number = mode;
  if (m_package != nullptr && m_container != nullptr) {
    m_package->NotifyObjects(m_container.get());
    m_package->SetObjectsState(true);
  }
  for (const char* tab : kTabs) SetTabState(tab, 0);
  // m_current changes only when the number is a mode and FindMode supplies it; otherwise the mode
  // opened before is opened again. The error below is for a menu that never had one.
  if (mode >= kExtraModeScene && mode <= kExtraModeMusic) {
    if (IExtraObject* found = FindMode(mode)) m_current = found;
  }
  if (m_current == nullptr) {
    modules::ShowScriptError(host, CStringUTF8(kNoModeOpen));
    return;
  }
  m_current->Open();
}

// m_current, the package and the container object are kept, so a later OpenMenu can reuse them.
void CExExtra::CloseMenu() {
  if (m_package != nullptr) m_package->NotifyNamedObjects();
  if (m_container != nullptr) {
    m_container->RemoveAllChildren();
    m_container->SetVisible(0);
  }
}

// Takes the paths of the mode screens' elements as well as the tabs. Help is handled first for any
// path; only "base" paths go on to get a face here. For "3:bt" with state 1 the help is looked up
// and the function then returns.
void CExExtra::SetTabState(std::string_view path, int32_t state) {
  if (state == 1) {
    if (!CursorShown()) return;
    ShowHelp(path);
  } else if (state == 0) {
    for (const char* panel : {"base:help_base", "base:help"}) {
      if (CStyleObject* element = FindElement(m_package, panel)) element->SetVisible(0);
    }
  }
  // Without a colon find answers npos and substr keeps the whole path, so plain "base" passes too.
  if (path.empty() || path.substr(0, path.find(':')) != "base") return;
  const int32_t shown = ExtraTabState(path, state, m_mode_number);
  // Tests the translated state, not the one asked for: hovering the current mode's tab turns 1
  // into 2 and makes no sound.
  if (shown == 1) PlayCursorOverSound(m_context);
  SetElementFace(m_context, FindElement(m_package, std::string(path).c_str()), shown);
}

platform::Point CExExtra::GetTabAnchor(std::string_view path) const {
  CStyleObject* element = FindElement(m_package, std::string(path).c_str());
  return element != nullptr ? ElementAnchor(*element) : platform::Point{-1, -1};
}

void MovePointerToExtraTarget(const CExExtra* menu, const CStylePackage* package,
                              const CStringUTF8& target) {
  const std::string_view path = target.str();
  platform::Point at{-1, -1};
  if (path.substr(0, path.find(':')) == "base") {
    if (menu != nullptr) at = menu->GetTabAnchor(path);
  } else if (CStyleObject* element = FindObjectByPath(target, package)) {
    at = ElementAnchor(*element);
  }
  // Both coordinates must be -1 to mean "no anchor"; a point with just one of them at -1 still
  // moves the pointer.
  if (at.x == -1 && at.y == -1) return;
  MovePointerTo(at);
}

void CExExtra::ShowHelp(std::string_view path) {
  bool music_playing = false;
  // Only the music room's "play" has a text that depends on playback, so the audio is asked in
  // that case alone.
  if (m_mode_number == kExtraModeMusic && path == "play") {
    if (CScriptVM* vm = Machine()) music_playing = audio::CFuncMusic(*vm).IsPlaying(0);
  }
  const std::optional<int32_t> text = ExtraHelpText(path, m_mode_number, music_playing);
  // Without a text the panel is left as it is; hiding it is the work of SetTabState with state 0.
  if (!text) return;
  CStyleObject* help = FindElement(m_package, "base:help");
  CStyleObject* panel = FindElement(m_package, "base:help_base");
  if (panel != nullptr) panel->SetVisible(1);
  if (help != nullptr) {
    help->SetVisible(1);
    // The help text's number serves directly as the face number of "base:help".
    SetElementFace(m_context, help, *text);
  }
}

void RegisterExtraModes(GameModeFactory& factory) {
  // The package check runs before CreateContainer, so a missing element throws before a container
  // is made. The unique_ptr frees the half-built menu on a throw.
  factory.Set(GameModeCell::kExtra, [](const ModuleCreateArgs& args) -> std::unique_ptr<ExModule> {
    auto menu = std::make_unique<CExExtra>(args.context);
    CStylePackage* package = RequireExtraPackage(
        args.context, CExExtra::kPackageName,
        {"base", "base:scene", "base:gallery", "base:music", "base:back", "base:help_base",
         "base:help"},
        CExExtra::kContainerFailed);
    menu->CreateContainer();
    menu->SetPackage(package);
    return menu;
  });
  factory.Set(GameModeCell::kCgMode, [](const ModuleCreateArgs& args) -> std::unique_ptr<ExModule> {
    auto gallery = std::make_unique<CExCgMode>(args.context);
    // The packages are demanded only if the menu's cell is already filled when this creator runs;
    // without a menu the gallery is built unchecked.
    if (args.manager.GetCellAs<CExExtra>(GameModeCell::kExtra) != nullptr) {
      RequireExtraPackage(args.context, CExCgModeObject::kPackageName, GalleryPageElements(),
                          CExExtra::kContainerFailed);
      RequireExtraPackage(args.context, CExCgSubSelect::kPackageName, VariationGridElements(),
                          CExExtra::kContainerFailed);
    }
    gallery->CreateObjects();
    return gallery;
  });
}

}  // namespace gamemode
