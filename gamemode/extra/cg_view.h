#pragma once
// The CG gallery's viewer: one variation full screen through the template
// manager's image manager (the "base" picture with the "sub" pictures laid
// over it at (0, 0)), stepping through every variation whose Global flag is
// exactly 1, across CGs, without wrapping. Decide, tap and wheel down step
// forward; Back and wheel up step back; cancel returns to the variation grid
// of the CG shown last. Its end only clears the running byte.
//
// Ownership: the gallery mode owns the viewer. Main thread only.
#include <cstdint>
#include <vector>

#include "gamemode/extra/extra_data.h"
#include "gamemode/play/play_screen_common.h"

class IProfileJson;

namespace gamemode {

class CExCgModeObject;

class CExCgView : public CExScreenObject {
 public:
  explicit CExCgView(TemplateContext& context);
  ~CExCgView() override;

  void SetPage(CExCgModeObject* page) { m_page = page; }
  // The place and the CG list the next Start shows.
  void SetPlace(int32_t cg, int32_t variation, std::vector<IProfileJson*> cgs);

  bool Start() override;
  void End() override { SetRunning(false); }
  void OnIdle() override;
  void OnDecide(uint8_t pressed) override { ShowNext(pressed); }
  void OnCancel(uint8_t pressed) override;
  void OnBackKey(uint8_t pressed) override { ShowPrevious(pressed); }
  void OnTap(int32_t /*x*/, int32_t /*y*/, uint8_t pressed) override { ShowNext(pressed); }
  void OnMouseWheel(int32_t count) override;

  void ShowImage();
  void ShowNext(uint8_t pressed);
  void ShowPrevious(uint8_t pressed);

  ViewerPlace GetPlace() const { return m_place; }

 private:
  void RunSharedSync();

  CExCgModeObject* m_page = nullptr;
  std::vector<IProfileJson*> m_cgs;
  ViewerPlace m_place;
};

}  // namespace gamemode
