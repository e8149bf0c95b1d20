/*
 * Shows a question from a style package and pushes the player's answer to the script as an int.
 * Start pops the kind, then either answers at once or prepares the elements, fades them in and
 * moves the mouse to the default button. From there OnIdle tracks the element under the pointer in
 * m_pressed, and decide and tap input goes to OnButtonEvent, where a press selects and a release
 * answers. m_press stops the tracking between the two. Each ending goes through Answer, which
 * pushes the value and stops the run.
 */
#include "gamemode/play/dialog.h"

#include <algorithm>
#include <string_view>

#include "audio/func_audio.h"
#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/sys_info.h"
#include "extension/gamemode/temp_manager.h"
#include "modules/sprite_anime_sync.h"
#include "render/container_sprite.h"
#include "render/sprite.h"
#include "script/script_vm.h"
#include "ui/style_object.h"
#include "ui/style_package.h"

namespace gamemode {

namespace {

using render::SpriteAnimeStep;

constexpr const char kWhole[] = "dialog";
constexpr const char kBase[] = "dialog:base";
constexpr const char kYes[] = "dialog:yes";
constexpr const char kNo[] = "dialog:no";
constexpr const char kOk[] = "dialog:ok";
constexpr const char kString[] = "dialog:string";
constexpr const char kPackageMissing[] = "%s が見つかりません。";

CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

// Gives "yes" for "dialog:yes" and an empty view when there is no colon. The view owns no text, so
// the path must outlive it.
std::string_view SecondPart(const CStringUTF8& path) {
  const std::string_view text = path.str();
  const size_t colon = text.find(':');
  return colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
}

bool CursorShown() {
  CInputDevices* input = GetInputDevices();
  IMouse* mouse = input != nullptr ? input->GetMouse() : nullptr;
  // With no mouse device the cursor counts as shown, so the hover face and sound still work.
  return mouse == nullptr || mouse->IsCursorShown();
}

}  // namespace

// The package may end up null here; Start looks it up again before giving up.
CExDialogObject::CExDialogObject(TemplateContext& context, bool persistent, CStylePackage* package)
    : CExScreenObject(context, package != nullptr ? package : FindScreenPackage(context, kPackageName),
                      persistent) {}

CExDialogObject::~CExDialogObject() = default;

bool CExDialogObject::Start() {
  CExPackageRunObject::Start();
  ClearSystemFlags(kClickLatchFlag);
  CScriptVM* vm = Machine();
  // Popped before any early answer, so the stack stays balanced even when nothing is shown.
  m_kind = vm != nullptr ? vm->PopInt() : 0;
  m_pressed = CStringUTF8();
  m_press = false;
  CExTempManager* manager = CurrentTempManager();
  CExSysInfo* info = manager != nullptr ? manager->GetSysInfo() : nullptr;
  // Only a setting that is present and 0 skips the question; without system info the dialog is
  // shown.
  if (info != nullptr && info->GetInt(CStringUTF8("System:Dialog")) == 0) {
    Answer(1);
    return true;
  }
  // A game may load its "dialog" package after the template start.
  if (m_package == nullptr) m_package = FindScreenPackage(m_context, kPackageName);
  if (m_package == nullptr) {
    // Without its package the question cannot be asked: said once per ask,
    // and the careful answer (no) is given.
    ShowGameModeError(m_context, FormatString(kPackageMissing, CStringUTF8(kPackageName)));
    Answer(0);
    return true;
  }
  if (m_parent != nullptr) {
    // The elements are hung in the parent before their priorities are set; End takes them back
    // out.
    m_package->NotifyObjects(m_parent);
    ApplyLocalPriorities();
  }
  // Must come before the fade, so that the first frames already show the right buttons and
  // question.
  ApplyKind(m_kind);
  PlayShowAnime();
  if (manager != nullptr) {
    // The mouse starts on OK for kind 10 and on Yes for any other kind.
    if (CStyleObject* target = Find(CStringUTF8(m_kind == kDialogKindOk ? kOk : kYes))) {
      const platform::Point at = ElementAnchor(*target);
      manager->WarpMouse(at.x, at.y);
    }
  }
  return true;
}

void CExDialogObject::End() {
  CExPackageRunObject::End();
  // Returns the elements to the package's own places. It depends on m_parent, so the caller may
  // clear the parent only after End.
  if (m_parent != nullptr && m_package != nullptr) m_package->NotifyNamedObjects();
}

// Keeps the frame at 110 and the buttons and text at 111, so they stay above it. Elements the
// package lacks are skipped.
void CExDialogObject::ApplyLocalPriorities() {
  if (CStyleObject* base = Find(CStringUTF8(kBase))) base->SetPriority(kLocalDialogBasePriority);
  for (const char* path : {kYes, kNo, kOk, kString}) {
    if (CStyleObject* element = Find(CStringUTF8(path))) element->SetPriority(kLocalDialogButtonPriority);
  }
}

// The script expects one value per question, so each run must come here exactly once. The value is
// pushed before the run is stopped.
void CExDialogObject::Answer(int32_t answer) {
  if (CScriptVM* vm = Machine()) vm->PushInt(answer);
  SetRunning(false);
}

void CExDialogObject::ApplyKind(int32_t kind) {
  if (CStyleObject* whole = Find(CStringUTF8(kWhole))) {
    whole->SetVisible(1);
    whole->SetPriority(kLocalDialogBasePriority);
    // The group's priority reaches its members: a local dialog's buttons go
    // back above its frame.
    if (m_parent != nullptr) ApplyLocalPriorities();
  }
  // State 0 sets the face without a sound, clearing any hover or pressed look left from the last
  // question.
  for (const char* path : {kYes, kNo, kOk}) SetElementState(CStringUTF8(path), 0);
  const bool ok_only = kind == kDialogKindOk;
  for (const char* path : {kYes, kNo}) {
    if (CStyleObject* element = Find(CStringUTF8(path))) element->SetVisible(ok_only ? 0 : 1);
  }
  if (CStyleObject* ok = Find(CStringUTF8(kOk))) ok->SetVisible(ok_only ? 1 : 0);
  if (CStyleObject* question = Find(CStringUTF8(kString))) {
    question->SetVisible(1);
    // The kind doubles as the face of the question element: kind 3 asks for face 3 of
    // "dialog:string".
    SetElementFace(m_context, question, kind);
  }
}

// Fades the whole group, so buttons hidden by ApplyKind need no steps of their own. Returns after
// RunSync; without the group it does nothing.
void CExDialogObject::PlayShowAnime() {
  CStyleObject* whole = Find(CStringUTF8(kWhole));
  if (whole == nullptr) return;
  const uint32_t d = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
  whole->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, 0, 0, SpriteAnimeStep::Visible{1}));
  whole->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, d, SpriteAnimeStep::Alpha{0.0f, 1.0f}));
  m_sync->AddSprite(whole);
  RunSync();
}

void CExDialogObject::PlayHideAnime() {
  CStyleObject* whole = Find(CStringUTF8(kWhole));
  if (whole == nullptr) return;
  const uint32_t d = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
  // The group turns invisible only when the ramp ends: with a fade of 200, both finish at 200.
  whole->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, d, d, SpriteAnimeStep::Visible{0}));
  whole->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, d, SpriteAnimeStep::Alpha{1.0f, 0.0f}));
  m_sync->AddSprite(whole);
  RunSync();
}

void CExDialogObject::OnIdle() {
  // While a button or key is held the selection is frozen, so the release acts on the element that
  // was pressed.
  if (!m_press && m_package != nullptr) {
    const platform::Point at = LogicalPointer();
    const CStringUTF8 path = m_package->HitTestName(at.x, at.y);
    // Acts only on a change, so the hover sound plays once per entry and not on every idle pass.
    // An empty path means nothing is under the pointer.
    if (!(path == m_pressed)) {
      if (!m_pressed.str().empty()) SetElementState(m_pressed, 0);
      m_pressed = path;
      if (!m_pressed.str().empty()) SetElementState(m_pressed, 1);
      SetRedrawFlag();
    }
  }
  // Gives up a little time on each pass, so waiting for an answer does not spin the processor.
  if (CVUMAWinApp* app = GetApp()) app->Sleep(1);
}

// States are the faces: 0 normal, 1 under the pointer, 2 pressed. With the cursor hidden, state 1
// changes nothing and makes no sound, though OnIdle has already recorded the element.
void CExDialogObject::SetElementState(const CStringUTF8& path, int32_t state) {
  if (state == 1) {
    if (!CursorShown()) return;
    PlayCursorOverSound(m_context);
  }
  SetFace(path, state);
}

// Phase 1 is the press and any other value the release. The release ignores `path` and uses
// m_pressed: pressing No, sliding to Yes and letting go still answers 0.
void CExDialogObject::OnButtonEvent(const CStringUTF8& path, uint8_t phase) {
  m_press = phase == 1;
  CExTempManager* manager = CurrentTempManager();
  CAdvComicAudioManager* audio = manager != nullptr ? manager->GetAudioManager() : nullptr;
  if (phase == 1) {
    if (path.str().empty()) return;
    m_pressed = path;
    if (audio != nullptr) {
      if (path == CStringUTF8(kNo)) {
        audio->PlayPresetEffect2();
      } else {
        audio->PlayPresetEffect1();
      }
    }
    SetElementState(m_pressed, 2);
    SetRedrawFlag();
    return;
  }
  if (m_pressed.str().empty()) return;
  // Stays -1 for an element that is neither Yes, OK nor No.
  int32_t answer = -1;
  if (m_pressed == CStringUTF8(kYes) || m_pressed == CStringUTF8(kOk)) {
    answer = 1;
  } else if (m_pressed == CStringUTF8(kNo)) {
    answer = 0;
  }
  if (answer < 0) {
    // Another button of the package answers nothing: its face goes back and
    // the question stays.
    SetElementState(m_pressed, 0);
    m_pressed = CStringUTF8();
    SetRedrawFlag();
    return;
  }
  // The fade out runs to its end first, since Answer stops the run.
  PlayHideAnime();
  Answer(answer);
}

void CExDialogObject::OnDecide(uint8_t pressed) {
  const platform::Point at = LogicalPointer();
  // Without a package the path is empty, which OnButtonEvent treats as a hit on nothing.
  OnButtonEvent(m_package != nullptr ? m_package->HitTestName(at.x, at.y) : CStringUTF8(), pressed);
}

// Tests the tap's own position, where OnDecide uses the pointer's.
void CExDialogObject::OnTap(int32_t x, int32_t y, uint8_t pressed) {
  OnButtonEvent(m_package != nullptr ? m_package->HitTestName(x, y) : CStringUTF8(), pressed);
}

void CExDialogObject::OnCancel(uint8_t pressed) {
  // The press only plays the sound, the same one as No; the answer waits for the release.
  if (pressed == 1) {
    CExTempManager* manager = CurrentTempManager();
    if (CAdvComicAudioManager* audio = manager != nullptr ? manager->GetAudioManager() : nullptr) {
      audio->PlayPresetEffect2();
    }
    return;
  }
  PlayHideAnime();
  // Kind 10 has no No button, so cancelling it counts as OK.
  Answer(m_kind == kDialogKindOk ? 1 : 0);
}

// Only moves the pointer. The element is selected by OnIdle's hit test, once m_press is false
// again.
void CExDialogObject::MoveCursorTo(const char* path) const {
  if (CStyleObject* element = Find(CStringUTF8(path))) MovePointerTo(ElementAnchor(*element));
}

void CExDialogObject::WarpToDefault() const { MoveCursorTo(m_kind == kDialogKindOk ? kOk : kYes); }

// Up and down never switch between buttons; they bring the pointer to the default one when nothing
// is selected.
void CExDialogObject::OnUpKey(uint8_t pressed) {
  m_press = pressed == 1;
  if (pressed == 1 && m_pressed.str().empty()) WarpToDefault();
}

void CExDialogObject::OnDownKey(uint8_t pressed) { OnUpKey(pressed); }

// Moves only from No to Yes. On Yes or OK the pointer stays where it is, so kind 10 never reaches
// a hidden button.
void CExDialogObject::OnLeftKey(uint8_t pressed) {
  m_press = pressed == 1;
  if (pressed != 1) return;
  if (m_pressed.str().empty()) {
    WarpToDefault();
  } else if (SecondPart(m_pressed) == "no") {
    MoveCursorTo(kYes);
  }
}

// The mirror of OnLeftKey: only Yes leads on, to No.
void CExDialogObject::OnRightKey(uint8_t pressed) {
  m_press = pressed == 1;
  if (pressed != 1) return;
  if (m_pressed.str().empty()) {
    WarpToDefault();
  } else if (SecondPart(m_pressed) == "yes") {
    MoveCursorTo(kNo);
  }
}

// ---- CExDialog ----

void CExDialog::CreateObject() {
  MakeObject(
      [&]() -> std::unique_ptr<CExPackageRunObject> {
        // A registered package must hold what the dialog shows; a game with
        // no "dialog" package is told so when it first asks.
        CStylePackage* package = FindScreenPackage(m_context, CExDialogObject::kPackageName);
        // The elements are checked only when the package is registered. A null package is passed
        // on, and Start tries the lookup again.
        if (package != nullptr) {
          RequirePackage(m_context, CExDialogObject::kPackageName, {kWhole, kYes, kNo, kOk, kString},
                         kCreateFailed);
        }
        return std::make_unique<CExDialogObject>(m_context, true, package);
      },
      kCreateFailed);
}

CExDialogObject* CExDialog::GetDialogObject() const {
  // The cast holds because CreateObject puts a CExDialogObject in m_object.
  return static_cast<CExDialogObject*>(m_object.get());
}

}  // namespace gamemode
