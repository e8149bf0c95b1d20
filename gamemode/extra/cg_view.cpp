/*
 * Shows one variation at a time through the image manager and steps to its neighbours. SetPlace
 * must supply the place and the CG list before Start, which draws that place at once. Each step
 * asks for the next or previous place, stores it and goes through ShowImage, which composes the
 * pictures and plays the change on the template's shared animation sync. Cancel brings the grid
 * back first and then fades the picture away over it.
 */
#include "gamemode/extra/cg_view.h"

#include <string>

#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/profile_json.h"
#include "extension/gamemode/template_context.h"
#include "extension/gamemode/temp_manager.h"
#include "extension/image_manager.h"
#include "gamemode/extra/cg_mode.h"
#include "modules/sprite_anime_sync.h"

namespace gamemode {

namespace {

const CVariableTable* GlobalTable() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVariableTable() : nullptr;
}

IMouse* Mouse() {
  CInputDevices* input = GetInputDevices();
  return input != nullptr ? input->GetMouse() : nullptr;
}

extension::CImageManager* Images() {
  CExTempManager* manager = CurrentTempManager();
  return manager != nullptr ? manager->GetImageManager() : nullptr;
}

// A member of a variation that is a text, or an empty text.
CStringUTF8 TextMember(IProfileJson* node, const char* name) {
  // Members are asked only of an object and text only of a string, so gallery data of another
  // shape gives an empty text.
  if (node == nullptr || node->GetKind() != kJsonObject) return CStringUTF8();
  IProfileJson* member = node->GetMember(CStringUTF8(name));
  if (member == nullptr || member->GetKind() != kJsonString) return CStringUTF8();
  return member->GetString();
}

}  // namespace

CExCgView::CExCgView(TemplateContext& context) : CExScreenObject(context, nullptr, true) {}

CExCgView::~CExCgView() = default;

// The list is taken over whole, so the viewer steps through its own copy whatever the grid later
// does with its list.
void CExCgView::SetPlace(int32_t cg, int32_t variation, std::vector<IProfileJson*> cgs) {
  m_place = ViewerPlace{cg, variation};
  m_cgs = std::move(cgs);
}

bool CExCgView::Start() {
  CExPackageRunObject::Start();
  ClearSystemFlags(kClickLatchFlag);
  if (IMouse* mouse = Mouse()) mouse->SetWheelCount(0);
  if (CExTempManager* manager = CurrentTempManager()) manager->ClearCapture();
  ShowImage();
  return true;
}

// Without a shared sync nothing is waited for, and the caller's FinishTransition follows directly.
void CExCgView::RunSharedSync() {
  if (m_context.SharedAnimeSync != nullptr) RunObjectModal(m_context.SharedAnimeSync.get());
}

void CExCgView::ShowImage() {
  // A place outside the list returns before the image manager is touched, so the picture already
  // on screen stays.
  if (m_place.cg < 0 || static_cast<size_t>(m_place.cg) >= m_cgs.size()) return;
  const std::vector<IProfileJson*> variations = CgVariations(m_cgs[static_cast<size_t>(m_place.cg)]);
  if (m_place.variation < 0 || static_cast<size_t>(m_place.variation) >= variations.size()) return;
  IProfileJson* variation = variations[static_cast<size_t>(m_place.variation)];
  extension::CImageManager* images = Images();
  if (images == nullptr) return;
  images->SetImage(TextMember(variation, "base") + CStringUTF8(".png"));
  IProfileJson* subs = variation->GetKind() == kJsonObject ? variation->GetMember(CStringUTF8("sub")) : nullptr;
  if (subs != nullptr && subs->GetKind() == kJsonArray) {
    const std::vector<IProfileJson*> names = subs->GetChildren();
    const size_t slots = images->GetSlots().size();
    // Names beyond the overlay slots, or that are no texts, are ignored.
    for (size_t j = 0; j < names.size() && j < slots; ++j) {
      // A skipped name still uses up its slot number: for "a", a number and "c", the files "a.png"
      // and "c.png" go to slots 0 and 2.
      if (names[j]->GetKind() != kJsonString) continue;
      images->SetSubImageAt(names[j]->GetString() + CStringUTF8(".png"), 0, 0, static_cast<int32_t>(j));
    }
  }
  // The order matters: base and overlays are set, then composed, then the transition to the result
  // is started, run on the sync and finished.
  images->Compose();
  images->StartBankTransition(m_context.ScreenFadeTime);
  RunSharedSync();
  images->FinishTransition();
}

void CExCgView::ShowNext(uint8_t pressed) {
  // Steps happen on release. The wheel handler passes 0 to get through this test.
  if (pressed != 0) return;
  // At the last shown variation there is no next place, so neither the place nor the picture
  // changes.
  if (const std::optional<ViewerPlace> next = NextShownVariation(GlobalTable(), m_cgs, m_place)) {
    m_place = *next;
    ShowImage();
  }
}

void CExCgView::ShowPrevious(uint8_t pressed) {
  if (pressed != 0) return;
  if (const std::optional<ViewerPlace> previous = PreviousShownVariation(GlobalTable(), m_cgs, m_place)) {
    m_place = *previous;
    ShowImage();
  }
}

void CExCgView::OnMouseWheel(int32_t count) {
  IMouse* mouse = Mouse();
  // The count is cleared before the step and again after it, because the step plays an animation
  // during which the wheel may turn further; those turns are dropped.
  if (mouse != nullptr) mouse->SetWheelCount(0);
  if (count > 0) {
    ShowPrevious(0);
  } else {
    ShowNext(0);
  }
  if (mouse != nullptr) mouse->SetWheelCount(0);
}

void CExCgView::OnIdle() {
  if (CVUMAWinApp* app = GetApp()) app->Sleep(1);
}

void CExCgView::OnCancel(uint8_t pressed) {
  if (pressed != 0) return;
  // The grid has to be back before the fade begins, or the picture would fade away with no grid
  // behind it. The grid's OnButtonEvent may still be waiting for this viewer to end, so its CG can
  // differ when that call resumes: opened on CG 2 and stepped to CG 3, it returns to the grid of
  // CG 3.
  if (m_page != nullptr) m_page->ReopenSubSelect(m_place.cg);
  if (extension::CImageManager* images = Images()) {
    images->StartFadeAnimation(m_context.ScreenFadeTime);
    RunSharedSync();
    images->FinishTransition();
  }
  SetRunning(false);
}

}  // namespace gamemode
