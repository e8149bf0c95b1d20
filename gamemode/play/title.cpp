/*
 * Runs the title screen: a script command builds or frees its picture, or runs the object that
 * handles the buttons. Build puts the elements of the title package and the logo package into one
 * container and fades them in, the logo elements first and the buttons after. While it runs,
 * OnIdle keeps the hovered element in m_pressed; a press stores its target there too, and the
 * release acts on that stored name. Some buttons finish the screen by pushing a result text for
 * the script, while others open a further screen or load and leave the title's own state ready for
 * more input.
 */
#include "gamemode/play/title.h"

#include <algorithm>

#include "audio/func_audio.h"
#include "core/app/input_devices.h"
#include "core/app/main_window.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "core/base/system_info.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/play/save_load.h"
#include "modules/module_args.h"
#include "modules/sprite_anime_sync.h"
#include "platform/message_record.h"
#include "render/container_sprite.h"
#include "render/sprite.h"
#include "script/script.h"
#include "script/script_vm.h"
#include "ui/style_object.h"
#include "ui/style_package.h"

namespace gamemode {

namespace {

using render::SpriteAnimeStep;

constexpr int32_t kTitleContainerPriority = 2;
// ResetElements gives every name here its idle face, while Build leaves out "mode" and "extra"
// when their settings are off.
constexpr const char* kButtons[] = {"mode", "start", "resume", "load", "config", "extra", "exit"};

CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

// With no input devices or no mouse object the cursor counts as shown, so hover faces are not
// suppressed.
bool CursorShown() {
  CInputDevices* input = GetInputDevices();
  IMouse* mouse = input != nullptr ? input->GetMouse() : nullptr;
  return mouse == nullptr || mouse->IsCursorShown();
}

// The visible step starts and ends at the same time as the alpha ramp begins, so the element is
// switched on at alpha 0 and not before its turn. A null element is skipped, so a package may lack
// one.
void AddFadeIn(modules::CSpriteAnimeSync& sync, CStyleObject* element, const TitleFade& fade) {
  if (element == nullptr) return;
  const auto start = static_cast<uint32_t>(std::max(0, fade.start_ms));
  const auto end = static_cast<uint32_t>(std::max(fade.start_ms, fade.end_ms));
  element->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, start, start, SpriteAnimeStep::Visible{1}));
  element->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, start, end, SpriteAnimeStep::Alpha{0.0f, 1.0f}));
  sync.AddSprite(element);
}

}  // namespace

// Maps a logical state (0 idle, 1 hover, 2 pressed) to the picture number of the mode button. In
// "adv" hover gives picture 0 and idle gives 3; in "comic" hover gives 2. Other states and other
// modes pass through unchanged.
int32_t TitleModePicture(std::string_view mode, int32_t state) {
  if (state < 0 || state > 2) return state;
  static constexpr int32_t kAdv[] = {3, 0, 1};
  static constexpr int32_t kComic[] = {1, 2, 3};
  if (mode == "adv") return kAdv[state];
  if (mode == "comic") return kComic[state];
  return state;
}

TitleFade TitleLogoFade(int32_t fade_ms) { return {0, fade_ms}; }

// Buttons wait for the whole logo fade plus the delay, then take as long as the logo did.
TitleFade TitleButtonFade(int32_t fade_ms) {
  const int32_t start = fade_ms + kTitleButtonDelayMs;
  return {start, start + fade_ms};
}

// The two range checks also protect the division: when end is not after start, one of them returns
// first and span is never zero. For a fade from 0 to 500, t = 250 gives 250 * 255 / 500 = 127,
// rounded down.
int32_t TitleFadeAlpha(const TitleFade& fade, int32_t t_ms) {
  if (t_ms < fade.start_ms) return 0;
  if (t_ms >= fade.end_ms) return 255;
  const int64_t span = fade.end_ms - fade.start_ms;
  return static_cast<int32_t>((int64_t{t_ms - fade.start_ms} * 255) / span);
}

// With nothing selected any arrow, left and right included, leads to "start". Otherwise only up
// and down move, along a column that does not wrap. Disabled entries are stepped over: without
// "extra", down from "config" gives "exit" and up from "exit" gives "config". An empty result
// means no move.
std::string TitleArrowTarget(std::string_view pressed, TitleArrow arrow, bool mode_enabled,
                             bool extra_enabled) {
  if (pressed.empty()) return "start";
  if (arrow == TitleArrow::kLeft || arrow == TitleArrow::kRight) return {};
  const bool up = arrow == TitleArrow::kUp;
  struct Row {
    std::string_view name, up, down;
  };
  const Row rows[] = {
      {"mode", "", "start"},
      {"start", mode_enabled ? "mode" : "", "resume"},
      {"resume", "start", "load"},
      {"load", "resume", "config"},
      {"config", "load", extra_enabled ? "extra" : "exit"},
      {"extra", "config", "exit"},
      {"exit", extra_enabled ? "extra" : "config", ""},
  };
  for (const Row& row : rows) {
    if (row.name == pressed) return std::string(up ? row.up : row.down);
  }
  return {};
}

// ---- CExTitleObject ----

CExTitleObject::CExTitleObject(TemplateContext& context, CStylePackage* package)
    : CExScreenObject(context, package != nullptr ? package : FindScreenPackage(context, kPackageName),
                      true) {}

// The packages may be gone by now: the container's own destructor lets go of
// whatever is still in it.
CExTitleObject::~CExTitleObject() = default;

// A missing manager or save module reads as no resume point, which makes "resume" take its refused
// face and ignore presses.
bool CExTitleObject::HasResumePoint() const {
  CExTempManager* manager = CurrentTempManager();
  CExSaveLoad* save_load = manager != nullptr ? manager->GetSaveLoad() : nullptr;
  return save_load != nullptr && save_load->HasResume();
}

// The title package is searched first, so its element wins when both packages use the same name.
CStyleObject* CExTitleObject::FindAny(const char* name) const {
  if (CStyleObject* own = FindObjectByPath(CStringUTF8(name), m_package)) return own;
  return FindObjectByPath(CStringUTF8(name), m_logo);
}

void CExTitleObject::CreateContainer() {
  CSystemInfo& settings = CSystemInfo::Instance();
  const int32_t width = static_cast<int32_t>(settings.GetScreenSize("width"));
  const int32_t height = static_cast<int32_t>(settings.GetScreenSize("height"));
  if (!modules::IsPictureSizeAllowed(width, height)) throw CString(CStringUTF8(kTitleContainerFailed));
  auto container = std::make_unique<render::CContainerSprite>(render::CContainerSprite::kTexture);
  if (!container->Create(0, 0, width, height, kTitleContainerPriority,
                         render::CContainerSprite::kTexture)) {
    throw CString(CStringUTF8(kTitleContainerFailed));
  }
  // The member is set only once creation has succeeded. Build has freed the old container by then,
  // so a throw above leaves m_container null and a later Free returns at once.
  m_container = std::move(container);
  // Loaded by the script before the build.
  if (m_package == nullptr) m_package = FindScreenPackage(m_context, kPackageName);
  m_logo = FindScreenPackage(m_context, m_context.TitleLogoPackage.str().c_str());
}

void CExTitleObject::ResetElements() {
  for (CStylePackage* package : {m_package, m_logo}) {
    if (package == nullptr) continue;
    package->NotifyObjects(m_container.get());
    package->SetObjectsState(false);
  }
  if (m_container != nullptr) {
    m_container->SetVisible(1);
    m_container->SetAlpha(255);
  }
  // These go through SetElementState rather than SetFace, so "mode" gets the picture for the
  // current presentation and "resume" gets face 3 when there is nothing to resume.
  for (const char* name : kButtons) SetElementState(CStringUTF8(name), 0);
}

void CExTitleObject::Build() {
  // Built twice without a free: the first container and its elements go
  // first, so one title shows.
  Free();
  CreateContainer();
  ResetElements();
  // A negative fade time is treated as 0, which puts the logo at full alpha from the start.
  const int32_t d = std::max(0, m_context.ScreenFadeTime);
  for (const char* name : {"logo", "brand"}) {
    AddFadeIn(*m_sync, FindObjectByPath(CStringUTF8(name), m_logo), TitleLogoFade(d));
  }
  for (const char* name : kButtons) {
    const std::string_view button = name;
    if (button == "mode" && !m_context.ModeButtonEnabled) continue;
    if (button == "extra" && !m_context.ExtraButtonEnabled) continue;
    AddFadeIn(*m_sync, Find(CStringUTF8(name)), TitleButtonFade(d));
  }
  RunSync();
}

// Does nothing without a container, so it can be called repeatedly. The packages are notified
// while the container still exists, and only then is it destroyed.
void CExTitleObject::Free() {
  if (m_container == nullptr) return;
  m_container->SetVisible(0);
  for (CStylePackage* package : {m_package, m_logo}) {
    if (package != nullptr) package->NotifyNamedObjects();
  }
  m_container.reset();
  SetRedrawFlag();
}

bool CExTitleObject::Start() {
  CExPackageRunObject::Start();
  ClearSystemFlags(kClickLatchFlag);
  // Looked up again because the package may not have been registered when the object was
  // constructed.
  if (m_package == nullptr) m_package = FindScreenPackage(m_context, kPackageName);
  SetElementState(CStringUTF8("mode"), 0);
  SetRedrawFlag();
  m_press = false;
  // Clearing the name makes OnIdle treat whatever lies under the pointer as newly entered, so the
  // button the pointer is warped to below can get its hover face.
  m_pressed = CStringUTF8();
  if (CExTempManager* manager = CurrentTempManager()) {
    if (CStyleObject* start = Find(CStringUTF8("start"))) {
      const platform::Point at = ElementAnchor(*start);
      manager->WarpMouse(at.x, at.y);
    }
  }
  return true;
}

void CExTitleObject::SetElementState(const CStringUTF8& name, int32_t state) {
  const std::string_view button = name.view();
  if (button.empty()) return;
  // A hover request is dropped while the cursor is hidden, leaving the face as it was; idle and
  // pressed faces still apply.
  if (state == 1 && !CursorShown()) return;
  const bool adv = IsAdvPresentation(m_context);
  // Decided from the requested state, before the "mode" branch replaces it with a picture number:
  // in "adv" a hover on "mode" turns from 1 into 0.
  bool sound = state == 1 && adv;
  if (button == "mode") {
    state = TitleModePicture(m_context.PresentationMode.view(), state);
  } else if (button == "resume" && !HasResumePoint()) {
    state = 3;
    sound = false;
  }
  if (sound) {
    // A game that names no hover sound hears none (and is told nothing).
    if (CScriptVM* vm = Machine(); vm != nullptr && !m_context.CursorOverSound.IsEmpty()) {
      audio::CFuncEffect(*vm).Play(m_context.CursorOverSound, 0, 0, true);
    }
  }
  SetFace(name, state);
}

void CExTitleObject::OnIdle() {
  // Hover is frozen while a press or an arrow key is held, so m_pressed cannot change between a
  // press and its release. Faces change only when the name under the pointer changes, which also
  // keeps the hover sound from repeating on each idle call.
  if (!m_press && m_package != nullptr) {
    const platform::Point at = LogicalPointer();
    const CStringUTF8 name = m_package->HitTestName(at.x, at.y);
    if (!(name == m_pressed)) {
      if (!m_pressed.str().empty()) SetElementState(m_pressed, 0);
      m_pressed = name;
      if (!m_pressed.str().empty()) SetElementState(m_pressed, 1);
      SetRedrawFlag();
    }
  }
  if (CVUMAWinApp* app = GetApp()) app->Sleep(1);
}

void CExTitleObject::OnDecide(uint8_t pressed) {
  const platform::Point at = LogicalPointer();
  OnButtonEvent(m_package != nullptr ? m_package->HitTestName(at.x, at.y) : CStringUTF8(), pressed);
}

void CExTitleObject::OnTap(int32_t x, int32_t y, uint8_t pressed) {
  OnButtonEvent(m_package != nullptr ? m_package->HitTestName(x, y) : CStringUTF8(), pressed);
}

void CExTitleObject::Finish(const char* result) {
  if (CScriptVM* vm = Machine()) vm->PushText(CStringUTF8(result));
  m_pressed = CStringUTF8();
  SetRunning(false);
}

// Phase 1 is the press and any other phase counts as the release. The press uses the given name to
// set the face and m_pressed; the release ignores that name and runs the command of m_pressed.
void CExTitleObject::OnButtonEvent(const CStringUTF8& name, uint8_t phase) {
  m_press = phase == 1;
  CExTempManager* manager = CurrentTempManager();
  if (phase == 1) {
    if (name.str().empty()) return;
    if (name == CStringUTF8("resume") && !HasResumePoint()) return;
    if (CAdvComicAudioManager* audio = manager != nullptr ? manager->GetAudioManager() : nullptr) {
      audio->PlayPresetEffect1();
    }
    m_pressed = name;
    SetElementState(m_pressed, 2);
    SetRedrawFlag();
    return;
  }
  // Copied because Finish and the branches below clear m_pressed while the name is still needed.
  const CStringUTF8 released = m_pressed;
  const std::string_view button = released.view();
  if (button == "mode") {
    SetElementState(released, 0);
    SetRedrawFlag();
    Finish("mode");
    return;
  }
  if (button == "start" || button == "extra") {
    Finish(button == "start" ? "start" : "extra");
    return;
  }
  if (button == "resume") {
    if (!HasResumePoint()) return;  // the pressed element stays
    SetElementState(released, 0);
    m_pressed = CStringUTF8();
    CExSaveLoad* save_load = manager != nullptr ? manager->GetSaveLoad() : nullptr;
    CScriptVM* vm = Machine();
    if (save_load != nullptr && vm != nullptr) save_load->LoadResume(*vm);
    return;
  }
  // Cleared before the nested screens run, so that on return OnIdle picks the hovered element
  // afresh.
  m_pressed = CStringUTF8();
  if (button == "load") {
    SetElementState(released, 0);
    if (CExSaveLoad* save_load = manager != nullptr ? manager->GetSaveLoad() : nullptr) {
      save_load->RunScreen(nullptr);
    }
  } else if (button == "config") {
    SetElementState(released, 0);
    ExModule* config = manager != nullptr ? manager->GetCell(GameModeCell::kConfig) : nullptr;
    CScriptVM* vm = Machine();
    if (config != nullptr && vm != nullptr) {
      CVUMAWinApp* app = GetApp();
      const size_t before = app != nullptr ? app->GetRunObjectCount() : 0;
      // The configuration's entry takes nothing and pushes its screen; no
      // script of its own runs.
      CScript none(0);
      config->Execute(*vm, none);
      // Waited on only when a screen was pushed: a nested loop over the
      // document would run the script on under the title.
      if (app != nullptr && app->GetRunObjectCount() > before) app->RunModal();
    }
  } else if (button == "exit") {
    SetElementState(released, 0);
    if (CVUMAWinApp* app = GetApp()) {
      // The quit goes to the main view as a window command; with any other kind of window nothing
      // is sent.
      if (auto* view = dynamic_cast<CVUMAWinView*>(&app->GetWindow())) {
        view->SendMessage(platform::WM_COMMAND, platform::make_wparam(static_cast<uint32_t>(kCommandQuitGame), 0));
      }
    }
  }
}

// An arrow only moves the pointer. m_pressed follows in OnIdle once the key is released, so
// repeated presses without a release compute the same target from the same element.
void CExTitleObject::Arrow(TitleArrow arrow, uint8_t pressed) {
  m_press = pressed == 1;
  if (pressed != 1) return;
  const std::string target = TitleArrowTarget(m_pressed.view(), arrow, m_context.ModeButtonEnabled,
                                              m_context.ExtraButtonEnabled);
  if (target.empty()) return;
  CStyleObject* element = Find(CStringUTF8(target));
  if (element == nullptr) return;
  const platform::Point at = ElementAnchor(*element);
  // An anchor of (-1, -1) is taken as no position, and the pointer stays where it is.
  if (at.x == -1 && at.y == -1) return;
  MovePointerTo(at);
}

void CExTitleObject::OnUpKey(uint8_t pressed) { Arrow(TitleArrow::kUp, pressed); }
void CExTitleObject::OnDownKey(uint8_t pressed) { Arrow(TitleArrow::kDown, pressed); }
void CExTitleObject::OnLeftKey(uint8_t pressed) { Arrow(TitleArrow::kLeft, pressed); }
void CExTitleObject::OnRightKey(uint8_t pressed) { Arrow(TitleArrow::kRight, pressed); }

// ---- CExTitle ----

void CExTitle::CreateObject() {
  MakeObject([&]() -> std::unique_ptr<CExPackageRunObject> {
    return std::make_unique<CExTitleObject>(m_context);
  }, kCreateFailed);
}

// The unchecked cast relies on CreateObject storing nothing but a CExTitleObject in m_object;
// before that the result is null.
CExTitleObject* CExTitle::GetTitleObject() const { return static_cast<CExTitleObject*>(m_object.get()); }

void CExTitle::Execute(CScriptVM& vm, CScript& script) {
  // The sub-command is popped before the null check, so the script's argument leaves the stack
  // even when there is no title object. 0 runs the screen, 1 builds it, 2 frees it, and other
  // values do nothing.
  const int32_t sub = vm.PopInt();
  CExTitleObject* title = GetTitleObject();
  if (title == nullptr) return;
  switch (sub) {
    case 0:
      CExScreenModule::Execute(vm, script);
      return;
    case 1:
      title->Build();
      return;
    case 2:
      title->Free();
      return;
    default:
      return;
  }
}

}  // namespace gamemode
