#pragma once
// The CG gallery's variation grid on "cgmode_sub_thumb": the variations of
// one CG as a centred grid of thumbnails (groups "0", "1", ... with "bt" and
// "thumb"), "base" behind them and "back" to the page. A variation whose
// Global flag is not 0 shows its thumbnail, takes the hover and pressed faces
// and accepts a press; one whose flag is exactly 1 opens the viewer on
// release. Variations beyond the package's groups are not shown.
//
// Ownership: the gallery mode owns the screen; the screen owns its variation
// image set (loaded by Prepare, deleted at its end). Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/string_utf8.h"
#include "gamemode/extra/extra_data.h"
#include "gamemode/play/play_screen_common.h"

class IProfileJson;
namespace render {
class CPackageImageSet;
}

namespace gamemode {

class CExCgView;

class CExCgSubSelect : public CExScreenObject {
 public:
  static constexpr const char* kPackageName = "cgmode_sub_thumb";

  CExCgSubSelect(TemplateContext& context, CStylePackage* package);
  ~CExCgSubSelect() override;

  void SetView(CExCgView* view) { m_view = view; }

  // Attaches the package to the menu's container hidden, takes CG `cg` of
  // the gallery data and loads the variation image set from `file` (empty:
  // none).
  void Prepare(int32_t cg, const CStringUTF8& file);
  // Places and fills the grid; the columns are kept for the arrow keys.
  void LayoutVariations();
  void PlayShowAnime();
  void PlayHideAnime();
  void ShowAtOnce();

  bool Start() override;
  void End() override;
  void OnIdle() override;
  void OnDecide(uint8_t pressed) override;
  void OnCancel(uint8_t pressed) override;
  void OnUpKey(uint8_t pressed) override { OnArrow(ArrowKey::kUp, pressed); }
  void OnDownKey(uint8_t pressed) override { OnArrow(ArrowKey::kDown, pressed); }
  void OnLeftKey(uint8_t pressed) override { OnArrow(ArrowKey::kLeft, pressed); }
  void OnRightKey(uint8_t pressed) override { OnArrow(ArrowKey::kRight, pressed); }
  void OnTap(int32_t x, int32_t y, uint8_t pressed) override;
  void OnMouseWheel(int32_t count) override;

  void SetElementState(const CStringUTF8& path, int32_t state);
  void OnButtonEvent(const CStringUTF8& path, uint8_t pressed);

  int32_t GetCgIndex() const { return m_cg_index; }
  int32_t GetColumns() const { return m_columns; }
  // The variations shown (at most the package's groups).
  int32_t ShownCount() const;
  const CStringUTF8& GetFocus() const { return m_focus; }
  render::CPackageImageSet* GetImageSet() const { return m_images.get(); }

 private:
  void OnArrow(ArrowKey key, uint8_t pressed);
  int32_t VariationFlag(int32_t k) const;
  int32_t GroupCount() const;

  CExCgView* m_view = nullptr;
  std::unique_ptr<render::CPackageImageSet> m_images;
  std::vector<IProfileJson*> m_cgs;
  std::vector<IProfileJson*> m_variations;
  int32_t m_cg_index = 0;
  int32_t m_columns = 1;
  CStringUTF8 m_focus;
  uint8_t m_held = 0;
};

}  // namespace gamemode
