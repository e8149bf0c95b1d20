/*
 * Runs the scene replay screen, a grid of scene buttons shown with the extra menu's tabs, and
 * leaves its outcome as a text on the script machine. The screen object must be created before
 * thumbnails are set or the mode is opened, as both do nothing without it, and the thumbnails must
 * be set before opening, which copies them once. From then on the idle step turns the pointer
 * position into m_focus, and a release acts on that focus, pushes its text, plays a closing effect
 * and stops the run. While m_held is set, hovering cannot move the focus.
 */
#include "gamemode/extra/scene_mode.h"

#include <algorithm>
#include <string>

#include "audio/func_audio.h"
#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/profile_json_document.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/module_factory.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/extra/cg_mode.h"
#include "gamemode/extra/music_mode.h"
#include "modules/sprite_anime_sync.h"
#include "render/container_sprite.h"
#include "render/layer.h"
#include "render/package_image_set.h"
#include "render/sprite.h"
#include "render/sprite_anime_step.h"
#include "script/script_vm.h"
#include "script/variable_table.h"
#include "ui/style_object.h"
#include "ui/style_package.h"

namespace gamemode {

namespace {

CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

const CVariableTable* Variables() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVariableTable() : nullptr;
}

// Without input devices or a mouse the cursor counts as shown, so hover states still work there.
bool CursorShown() {
  CInputDevices* input = GetInputDevices();
  IMouse* mouse = input != nullptr ? input->GetMouse() : nullptr;
  return mouse == nullptr || mouse->IsCursorShown();
}

CAdvComicAudioManager* Audio() {
  CExTempManager* manager = CurrentTempManager();
  return manager != nullptr ? manager->GetAudioManager() : nullptr;
}

// Without a colon, find gives npos and substr keeps the whole path, so a plain "base" matches as
// "base:music" does, while "12:bt" compares "12" and fails.
bool IsBasePath(std::string_view path) { return path.substr(0, path.find(':')) == "base"; }

CStringUTF8 SceneButton(int32_t n) { return CStringUTF8(std::to_string(n) + ":bt"); }

}  // namespace

std::vector<IProfileJson*> SceneList(CProfileJsonDocument* scene_data) {
  return MusicTrackList(scene_data);
}

// `unlocked` matters only for scene buttons; a tab is accepted whatever its value, except
// "base:scene", the tab of this very screen.
bool ScenePressAccepted(std::string_view path, bool unlocked) {
  if (path.empty()) return false;
  if (IsBasePath(path)) return path != "base:scene";
  return unlocked;
}

// Tabs give fixed texts, and an unlocked scene gives its number: focus "3:bt" becomes "scene:3"
// with a fade. The default result, kNothing, covers an empty focus, locked scenes and the
// remaining "base:" paths, "base:scene" among them.
SceneRelease SceneReleaseAction(std::string_view focus, bool unlocked) {
  using R = SceneRelease;
  if (focus.empty()) return {};
  if (focus == "base:gallery") return {R::kTab, CStringUTF8("base:1")};
  if (focus == "base:music") return {R::kTab, CStringUTF8("base:2")};
  if (focus == "base:back") return {R::kFade, CStringUTF8("base:-1")};
  if (IsBasePath(focus) || !unlocked) return {};
  return {R::kFade, CStringUTF8("scene:" + std::to_string(LeadingNumber(focus)))};
}

// `v` is the number of shown scenes, so the valid buttons run from 0 to v - 1. An empty result
// means the pointer stays where it is. Locked scenes are not skipped, since the pointer may rest
// on them.
CStringUTF8 SceneArrowTarget(std::string_view focus, ArrowKey key, int32_t v) {
  using K = ArrowKey;
  auto scene = [](int32_t n) { return SceneButton(n); };
  const CStringUTF8 none;
  if (focus.empty()) return CStringUTF8("0:bt");
  if (focus == "base:scene") {
    return key == K::kDown ? CStringUTF8("0:bt") : key == K::kRight ? CStringUTF8("base:gallery") : none;
  }
  if (focus == "base:gallery") {
    if (key == K::kDown) return CStringUTF8("0:bt");
    if (key == K::kLeft) return CStringUTF8("base:scene");
    if (key == K::kRight) return CStringUTF8("base:music");
    return none;
  }
  if (focus == "base:music") {
    return key == K::kDown ? CStringUTF8("0:bt") : key == K::kLeft ? CStringUTF8("base:gallery") : none;
  }
  // Up from the back button goes to the last shown scene; with no scenes there is none to go to.
  if (focus == "base:back") return key == K::kUp && v > 0 ? scene(v - 1) : none;
  if (IsBasePath(focus)) return key == K::kDown ? CStringUTF8("0:bt") : none;
  const int32_t n = LeadingNumber(focus);
  switch (key) {
    case K::kUp: return n < kSceneRowLength ? CStringUTF8("base:scene") : scene(n - kSceneRowLength);
    // The target must exist in the same column, otherwise down leaves the grid. With a row length
    // of 3 and v = 5, scene 1 goes to 4, but scene 2 would need 5 and goes to the back button.
    case K::kDown: return n + kSceneRowLength < v ? scene(n + kSceneRowLength) : CStringUTF8("base:back");
    case K::kLeft: return n % kSceneRowLength == 0 ? none : scene(n - 1);
    // Stops at the row's last column and at the last scene, which may sit in a partly filled row.
    case K::kRight:
      return n % kSceneRowLength == kSceneRowLength - 1 || n + 1 >= v ? none : scene(n + 1);
  }
  return none;
}

// ---- CExSceneModeObject ----

CExSceneModeObject::CExSceneModeObject(TemplateContext& context, CStylePackage* package)
    : CExScreenObject(context, package, true) {}

CExSceneModeObject::~CExSceneModeObject() = default;

CExExtra* CExSceneModeObject::Menu() const {
  if (m_menu != nullptr) return m_menu;
  CExTempManager* manager = CurrentTempManager();
  return manager != nullptr ? manager->GetCellAs<CExExtra>(GameModeCell::kExtra) : nullptr;
}

// Scenes beyond the package's groups are cut off here, which also keeps them locked and out of
// reach of the arrow keys.
int32_t CExSceneModeObject::ShownSceneCount() const {
  return static_cast<int32_t>(std::min<size_t>(m_scenes.size(), kSceneGroups));
}

// The range check comes before the indexing because callers pass numbers read from element paths,
// which need not name a shown scene.
bool CExSceneModeObject::IsSceneUnlocked(int32_t scene) const {
  if (scene < 0 || scene >= ShownSceneCount()) return false;
  return ReadVariationFlag(Variables(), m_scenes[static_cast<size_t>(scene)]) != 0;
}

CStringUTF8 CExSceneModeObject::HitTestElement(int32_t x, int32_t y) const {
  return CExCgModeObject::HitTestElement(m_package, x, y);
}

void CExSceneModeObject::SetThumbnails(const CStringUTF8& file) {
  m_thumbnails.reset();
  auto set = std::make_unique<render::CPackageImageSet>();
  // A set that failed to load keeps what it read (perhaps nothing); the
  // scenes are shown without the pictures it lacks.
  set->Load(file, false);
  m_thumbnails = std::move(set);
}

void CExSceneModeObject::Open() {
  const bool fade_shown = IsFadeCovering();
  CExExtra* menu = Menu();
  if (m_package != nullptr && menu != nullptr && menu->GetContainer() != nullptr) {
    m_package->NotifyObjects(menu->GetContainer());
  }
  // These are raw pointers into the scene document, which must therefore outlive their use here;
  // ShowScenes reads the list, so it has to be filled first.
  m_scenes = SceneList(m_context.SceneDocument.get());
  ShowScenes(fade_shown);
  PlayShowAnime();
}

// Hides every group before showing the used ones, so that groups without a scene do not stay
// visible. Shown groups start at alpha 0 when the fade sprite covers the screen, otherwise at 255.
void CExSceneModeObject::ShowScenes(bool fade_shown) {
  for (int32_t n = 0; n < kSceneGroups; ++n) {
    if (CStyleObject* group = Find(CStringUTF8(std::to_string(n)))) group->SetVisible(0);
  }
  const int32_t a = fade_shown ? 0 : 255;
  const int32_t shown = ShownSceneCount();
  for (int32_t n = 0; n < shown; ++n) {
    const std::string name = std::to_string(n);
    if (CStyleObject* group = Find(CStringUTF8(name))) {
      group->SetVisible(1);
      group->SetAlpha(a);
    }
    SetFace(SceneButton(n), 0);
    CStyleObject* thumb = Find(CStringUTF8(name + ":thumb"));
    if (!IsSceneUnlocked(n)) {
      RestoreOwnFace(thumb);
    } else if (m_thumbnails != nullptr) {
      // Without an item for the scene the thumb keeps what it shows.
      CopyThumbnail(thumb, m_thumbnails->GetBaseItem(CStringUTF8(name)));
    }
  }
}

void CExSceneModeObject::PlayShowAnime() { CExCgModeObject::PlayShowAnime(*this); }

void CExSceneModeObject::PlayHideAnime() { CExCgModeObject::PlayHideAnime(*this); }

// State 0 is the resting face, 1 hover and 2 pressed. Hover is dropped while the cursor is hidden.
// The menu is told of every remaining path, but only unlocked scenes go on to the sound and the
// face change.
void CExSceneModeObject::SetElementState(const CStringUTF8& path, int32_t state) {
  if (path.str().empty()) return;
  if (state == 1 && !CursorShown()) return;
  if (CExExtra* menu = Menu()) menu->SetTabState(path.str(), state);
  if (IsBasePath(path.str())) return;
  if (!IsSceneUnlocked(LeadingNumber(path.str()))) return;
  if (state == 1 && IsAdvPresentation(m_context)) {
    if (CScriptVM* vm = Machine()) audio::CFuncEffect(*vm).Play(m_context.CursorOverSound, 0, 0, true);
  }
  SetFace(path, state);
}

// On a press `path` decides what happens; on a release it is ignored and m_focus decides, so
// letting go elsewhere still triggers the pressed element. m_held is set even for a refused press,
// which freezes hovering until the release.
void CExSceneModeObject::OnButtonEvent(const CStringUTF8& path, uint8_t pressed) {
  m_held = pressed != 0;
  if (pressed != 0) {
    const bool unlocked = !IsBasePath(path.str()) && IsSceneUnlocked(LeadingNumber(path.str()));
    if (!ScenePressAccepted(path.str(), unlocked)) {
      // The release acts on focus: a press elsewhere must not leave the
      // element last pointed at to act.
      if (!(path == m_focus)) {
        if (!m_focus.str().empty()) SetElementState(m_focus, 0);
        m_focus = CStringUTF8();
      }
      return;
    }
    if (CAdvComicAudioManager* audio = Audio()) audio->PlayPresetEffect1();
    m_focus = path;
    SetElementState(path, 2);
    SetRedrawFlag();
    return;
  }
  if (m_focus.str().empty()) return;
  const bool unlocked = !IsBasePath(m_focus.str()) && IsSceneUnlocked(LeadingNumber(m_focus.str()));
  const SceneRelease action = SceneReleaseAction(m_focus.str(), unlocked);
  if (action.kind != SceneRelease::kNothing) {
    // The text is pushed before the closing effect and the stop, so the result is already in place
    // when the run ends.
    if (CScriptVM* vm = Machine()) vm->PushText(action.text);
    if (action.kind == SceneRelease::kTab) {
      PlayHideAnime();
    } else {
      FadeToBlack(m_context);
    }
    SetRunning(false);
    return;
  }
  // Nothing was triggered, so the focus is emptied and the next idle step picks up whatever lies
  // under the pointer as a new hover.
  m_focus = CStringUTF8();
}

void CExSceneModeObject::OnDecide(uint8_t pressed) {
  const platform::Point at = LogicalPointer();
  OnButtonEvent(HitTestElement(at.x, at.y), pressed);
}

void CExSceneModeObject::OnTap(int32_t x, int32_t y, uint8_t pressed) {
  OnButtonEvent(HitTestElement(x, y), pressed);
}

// The press only sounds; leaving waits for the release and pushes the same text as the back
// button.
void CExSceneModeObject::OnCancel(uint8_t pressed) {
  if (pressed != 0) {
    if (CAdvComicAudioManager* audio = Audio()) audio->PlayPresetEffect2();
    return;
  }
  if (CScriptVM* vm = Machine()) vm->PushText(CStringUTF8("base:-1"));
  FadeToBlack(m_context);
  SetRunning(false);
}

void CExSceneModeObject::OnMouseWheel(int32_t) { CExCgModeObject::SharedMouseWheel(); }

// Focus follows the pointer only while nothing is held. The old element returns to state 0 before
// the new one gets state 1, and an unchanged element is left alone, so the hover sound does not
// repeat.
void CExSceneModeObject::OnIdle() {
  if (!m_held) {
    const platform::Point at = LogicalPointer();
    const CStringUTF8 name = HitTestElement(at.x, at.y);
    if (!(name == m_focus)) {
      if (!m_focus.str().empty()) SetElementState(m_focus, 0);
      m_focus = name;
      if (!name.str().empty()) SetElementState(name, 1);
      SetRedrawFlag();
    }
  }
  if (CVUMAWinApp* app = GetApp()) app->Sleep(1);
}

// Only the pointer moves here. Since m_held is set during the press, the idle step gives focus to
// the new element after the key is released.
void CExSceneModeObject::OnArrow(ArrowKey key, uint8_t pressed) {
  m_held = pressed != 0;
  if (pressed == 0) return;
  const CStringUTF8 target = SceneArrowTarget(m_focus.str(), key, ShownSceneCount());
  if (target.str().empty()) return;
  // The pointer moves whatever "System:MouseMove" says.
  MovePointerToExtraTarget(Menu(), m_package, target);
}

bool CExSceneModeObject::Start() {
  m_focus = CStringUTF8();
  m_held = false;
  CExCgModeObject::SharedStart(*this);
  return true;
}

void CExSceneModeObject::End() {
  CExPackageRunObject::End();
  if (m_package != nullptr) m_package->NotifyNamedObjects();
  // The pictures go with the run, so a later Open copies none until a set is loaded again.
  m_thumbnails.reset();
  SetRunning(false);
}

// ---- CExSceneMode ----

CExSceneMode::CExSceneMode(TemplateContext& context) : m_context(context) {}

CExSceneMode::~CExSceneMode() = default;

void CExSceneMode::CreateObject(CStylePackage* package) {
  m_object = std::make_unique<CExSceneModeObject>(m_context, package);
}

void CExSceneMode::Open() {
  if (m_object != nullptr) m_object->Open();
}

CRunObject* CExSceneMode::GetRunObject() { return m_object.get(); }

void CExSceneMode::SetThumbnailSet(const CStringUTF8& file) {
  if (m_object != nullptr) m_object->SetThumbnails(file);
}

}  // namespace gamemode
