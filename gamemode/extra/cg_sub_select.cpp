/*
 * Runs the grid that offers one CG's variations as thumbnails and opens the viewer on the one
 * chosen. Prepare has to come first, because it selects the CG, the variation list and the image
 * set that LayoutVariations draws from. Start then lays the grid out at alpha 0 and fades it in,
 * while ShowAtOnce raises an already laid out grid without a fade. Decide and tap both end in
 * OnButtonEvent, where a press marks an element in m_focus and the release acts on that mark.
 * Arrow keys only move the pointer; OnIdle turns the pointer's place into the hover focus.
 */
#include "gamemode/extra/cg_sub_select.h"

#include <algorithm>
#include <string>

#include "audio/func_audio.h"
#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/system_info.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/template_context.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/extra/cg_mode.h"
#include "gamemode/extra/cg_view.h"
#include "modules/sprite_anime_sync.h"
#include "render/layer.h"
#include "render/package_image_set.h"
#include "script/script_vm.h"
#include "ui/style_object.h"
#include "ui/style_package.h"

namespace gamemode {

namespace {

using render::SpriteAnimeStep;

const CVariableTable* GlobalTable() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVariableTable() : nullptr;
}

IMouse* Mouse() {
  CInputDevices* input = GetInputDevices();
  return input != nullptr ? input->GetMouse() : nullptr;
}

CAdvComicAudioManager* AudioManager() {
  CExTempManager* manager = CurrentTempManager();
  return manager != nullptr ? manager->GetAudioManager() : nullptr;
}

}  // namespace

CExCgSubSelect::CExCgSubSelect(TemplateContext& context, CStylePackage* package)
    : CExScreenObject(context, package, true) {}

CExCgSubSelect::~CExCgSubSelect() = default;

// An index outside the list reads as flag 0, that is locked, so callers may pass a number taken
// straight from an element path.
int32_t CExCgSubSelect::VariationFlag(int32_t k) const {
  if (k < 0 || static_cast<size_t>(k) >= m_variations.size()) return 0;
  return ReadVariationFlag(GlobalTable(), m_variations[static_cast<size_t>(k)]);
}

// Counts upwards from "0" and stops at the first gap: with five variations and groups "0", "1",
// "2" and "4" the result is 3, and "4" stays unused.
int32_t CExCgSubSelect::GroupCount() const {
  // Only as many groups as there are variations are ever looked for.
  int32_t count = 0;
  while (static_cast<size_t>(count) < m_variations.size() &&
         Find(CStringUTF8(std::to_string(count))) != nullptr) {
    ++count;
  }
  return count;
}

int32_t CExCgSubSelect::ShownCount() const { return GroupCount(); }

void CExCgSubSelect::Prepare(int32_t cg, const CStringUTF8& file) {
  if (m_package != nullptr) {
    CExExtra* menu = CurrentExtraMenu();
    if (menu != nullptr && menu->GetContainer() != nullptr) m_package->NotifyObjects(menu->GetContainer());
    m_package->SetObjectsState(false);
  }
  m_cgs = GalleryCgList(m_context.GalleryDocument.get());
  // The index is kept even when it lies outside the list. The variations are then empty, so no
  // group is shown and every flag reads 0.
  m_cg_index = cg;
  m_variations = cg >= 0 && static_cast<size_t>(cg) < m_cgs.size()
                     ? CgVariations(m_cgs[static_cast<size_t>(cg)])
                     : std::vector<IProfileJson*>();
  // The old set goes before the file name is looked at, otherwise a CG without a file would show
  // the thumbnails of the CG prepared before it.
  m_images.reset();
  // A CG without a registered set opens with no thumbnails.
  if (!file.str().empty()) {
    auto images = std::make_unique<render::CPackageImageSet>();
    images->Load(file, false);
    m_images = std::move(images);
  }
  m_focus = CStringUTF8();
  m_held = 0;
}

void CExCgSubSelect::LayoutVariations() {
  const int32_t n = ShownCount();
  CSystemInfo& settings = CSystemInfo::Instance();
  const int32_t screen_w = static_cast<int32_t>(settings.GetScreenSize("width"));
  const int32_t screen_h = static_cast<int32_t>(settings.GetScreenSize("height"));
  int32_t cell_w = 0;
  int32_t cell_h = 0;
  // The button of group 0 gives the cell size for the whole grid. Without it, or without its pixel
  // layer, the size stays 0 by 0.
  if (CStyleObject* button = Find(CStringUTF8("0:bt"))) {
    if (render::ILayer* layer = button->GetPixelLayer()) {
      cell_w = layer->GetWidth();
      cell_h = layer->GetHeight();
    }
  }
  const VariationGrid grid = LayoutVariationGrid(n, GalleryColumns(m_context.GalleryDocument.get()),
                                                 screen_w, screen_h, cell_w, cell_h);
  for (int32_t k = 0; k < n; ++k) {
    const std::string name = std::to_string(k);
    CStyleObject* group = Find(CStringUTF8(name));
    if (group == nullptr) continue;
    const GridPoint at = VariationCellOrigin(grid, k, cell_w, cell_h);
    // Visible at alpha 0 is the state both ways of showing rely on: PlayShowAnime and ShowAtOnce
    // pick the groups by IsVisible and then raise the alpha.
    group->SetVisible(1);
    group->SetAlpha(0);
    group->SetPosition(at.x, at.y);
    SetFace(CStringUTF8(name + ":bt"), 0);
    CStyleObject* thumb = Find(CStringUTF8(name + ":thumb"));
    // Pictures are found by the variation's number, so variation 3 takes the item named "3". A
    // locked one gets its own face back, since the thumb may still carry a picture copied for
    // another CG.
    if (VariationFlag(k) != 0) {
      if (m_images != nullptr) CopyThumbnail(thumb, m_images->GetBaseItem(CStringUTF8(name)));
    } else {
      RestoreOwnFace(thumb);
    }
  }
  SetElementState(CStringUTF8("back"), 0);
  // Kept at 1 or more, so the arrow keys have a positive column count even when the grid is empty.
  m_columns = std::max(grid.columns, 1);
  SetRedrawFlag();
}

// A negative fade time counts as 0. "base" and "back" need a step that makes them visible, because
// Prepare hid the whole package and LayoutVariations turned only the groups on again.
void CExCgSubSelect::PlayShowAnime() {
  const uint32_t d = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
  const int32_t n = ShownCount();
  for (int32_t k = 0; k < n; ++k) {
    CStyleObject* group = Find(CStringUTF8(std::to_string(k)));
    if (group == nullptr || !group->IsVisible()) continue;
    group->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, d, SpriteAnimeStep::Alpha{0.0f, 1.0f}));
    m_sync->AddSprite(group);
  }
  for (const char* path : {"base", "back"}) {
    CStyleObject* element = Find(CStringUTF8(path));
    if (element == nullptr) continue;
    element->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, 0, 0, SpriteAnimeStep::Visible{1}));
    element->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, d, SpriteAnimeStep::Alpha{0.0f, 1.0f}));
    m_sync->AddSprite(element);
  }
  RunSync();
}

void CExCgSubSelect::PlayHideAnime() {
  const uint32_t d = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
  auto hide = [&](CStyleObject* element) {
    // Visibility goes off at the end of the fade, not at its start: with d = 500 the alpha runs
    // down from 0 to 500 and the element is switched off at 500. Switching it off earlier would
    // cut the fade short.
    element->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, d, d, SpriteAnimeStep::Visible{0}));
    element->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, d, SpriteAnimeStep::Alpha{1.0f, 0.0f}));
    m_sync->AddSprite(element);
  };
  const int32_t n = ShownCount();
  for (int32_t k = 0; k < n; ++k) {
    CStyleObject* group = Find(CStringUTF8(std::to_string(k)));
    if (group != nullptr && group->IsVisible()) hide(group);
  }
  for (const char* path : {"base", "back"}) {
    if (CStyleObject* element = Find(CStringUTF8(path))) hide(element);
  }
  RunSync();
}

// Needs LayoutVariations to have run, as it raises only groups that are already visible. "base"
// and "back" are turned on here.
void CExCgSubSelect::ShowAtOnce() {
  const int32_t n = ShownCount();
  for (int32_t k = 0; k < n; ++k) {
    CStyleObject* group = Find(CStringUTF8(std::to_string(k)));
    if (group != nullptr && group->IsVisible()) group->SetAlpha(255);
  }
  for (const char* path : {"base", "back"}) {
    if (CStyleObject* element = Find(CStringUTF8(path))) {
      element->SetVisible(1);
      element->SetAlpha(255);
    }
  }
  SetRedrawFlag();
}

bool CExCgSubSelect::Start() {
  CExPackageRunObject::Start();
  ClearSystemFlags(kClickLatchFlag);
  if (IMouse* mouse = Mouse()) mouse->SetWheelCount(0);
  CExTempManager* manager = CurrentTempManager();
  if (manager != nullptr) manager->ClearCapture();
  LayoutVariations();
  PlayShowAnime();
  m_focus = CStringUTF8();
  m_held = 0;
  if (manager != nullptr) {
    // The anchor is read only now, after LayoutVariations has moved group "0" to its cell. The
    // warp puts the pointer on the first variation, where OnIdle finds it.
    if (CStyleObject* first = Find(CStringUTF8("0:bt"))) {
      const platform::Point at = ElementAnchor(*first);
      manager->WarpMouse(at.x, at.y);
    }
  }
  return true;
}

void CExCgSubSelect::End() {
  CExPackageRunObject::End();
  if (m_package != nullptr) m_package->NotifyNamedObjects();
  // The thumbnails end with the screen, so another Prepare is needed before the grid can show them
  // again.
  m_images.reset();
  SetRunning(false);
}

void CExCgSubSelect::OnIdle() {
  // Hover tracking rests while a button or arrow key is held. The focus thus stays on the pressed
  // element, and the release acts on it even if the pointer has drifted off.
  if (m_held == 0 && m_package != nullptr) {
    const platform::Point at = LogicalPointer();
    const CStringUTF8 path = m_package->HitTestName(at.x, at.y);
    if (!(path == m_focus)) {
      if (!m_focus.str().empty()) SetElementState(m_focus, 0);
      m_focus = path;
      if (!m_focus.str().empty()) SetElementState(m_focus, 1);
      SetRedrawFlag();
    }
  }
  if (CVUMAWinApp* app = GetApp()) app->Sleep(1);
}

void CExCgSubSelect::SetElementState(const CStringUTF8& path, int32_t state) {
  if (path.str().empty()) return;
  // With the cursor hidden no hover face or sound is given, although OnIdle still records the
  // element as the focus.
  if (state == 1) {
    IMouse* mouse = Mouse();
    if (mouse != nullptr && !mouse->IsCursorShown()) return;
  }
  // "back" is no variation and skips the flag test. For the others the number leads the path, so
  // "12:bt" asks for variation 12; a locked one returns before the sound and keeps its face.
  if (!(path == CStringUTF8("back")) && VariationFlag(LeadingNumber(path.str())) == 0) return;
  if (state == 1) PlayCursorOverSound(m_context);
  SetFace(path, state);
}

// The path matters only on a press. On a release it is ignored and m_focus decides.
void CExCgSubSelect::OnButtonEvent(const CStringUTF8& path, uint8_t pressed) {
  m_held = pressed;
  if (pressed == 1) {
    if (path.str().empty()) return;
    // "back" has no leading number and so reads variation 0.
    if (VariationFlag(LeadingNumber(path.str())) == 0) return;
    if (CAdvComicAudioManager* audio = AudioManager()) audio->PlayPresetEffect1();
    m_focus = path;
    SetElementState(m_focus, 2);
    SetRedrawFlag();
    return;
  }
  if (m_focus.str().empty()) return;
  if (m_focus == CStringUTF8("back")) {
    PlayHideAnime();
    SetRunning(false);
  } else {
    // The flag is tested again because a refused press leaves the hover focus in place, so a
    // release can arrive here for a locked variation.
    const int32_t k = LeadingNumber(m_focus.str());
    if (k < ShownCount() && VariationFlag(k) == 1 && m_view != nullptr) {
      m_view->SetPlace(m_cg_index, k, GalleryCgList(m_context.GalleryDocument.get()));
      RunObjectModal(m_view);
    }
  }
  // An emptied focus makes the next OnIdle treat the element under the pointer as new, which
  // replaces its pressed face with the hover face.
  m_focus = CStringUTF8();
}

void CExCgSubSelect::OnDecide(uint8_t pressed) {
  const platform::Point at = LogicalPointer();
  OnButtonEvent(m_package != nullptr ? m_package->HitTestName(at.x, at.y) : CStringUTF8(), pressed);
}

void CExCgSubSelect::OnTap(int32_t x, int32_t y, uint8_t pressed) {
  OnButtonEvent(m_package != nullptr ? m_package->HitTestName(x, y) : CStringUTF8(), pressed);
}

void CExCgSubSelect::OnCancel(uint8_t pressed) {
  if (pressed == 1) {
    if (CAdvComicAudioManager* audio = AudioManager()) audio->PlayPresetEffect2();
    return;
  }
  // The hide animation is played before the running state is cleared, so the grid fades while its
  // screen is still alive.
  PlayHideAnime();
  SetRunning(false);
}

void CExCgSubSelect::OnMouseWheel(int32_t) { CExCgModeObject::SharedMouseWheel(); }

void CExCgSubSelect::OnArrow(ArrowKey key, uint8_t pressed) {
  // Holding the key also pauses hover tracking. After the release OnIdle finds the pointer at its
  // new place and moves the focus there.
  m_held = pressed;
  if (pressed != 1) return;
  const CStringUTF8 target = VariationArrowTarget(m_focus.str(), key, ShownCount(), m_columns);
  if (target.str().empty()) return;
  CStyleObject* element = Find(target);
  if (element == nullptr) return;
  const platform::Point at = ElementAnchor(*element);
  // An anchor with -1 in either coordinate is taken as no position, and the pointer stays where it
  // is.
  if (at.x == -1 || at.y == -1) return;
  MovePointerTo(at);
}

}  // namespace gamemode
