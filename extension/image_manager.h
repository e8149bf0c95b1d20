#pragma once
// CImageManager: the background of a scene. A base picture and sub-pictures
// laid over it are composed once into the hidden one of two texture banks,
// which an instant switch, a cross-fade, a mask transition or a fade-out then
// brings on screen, with an optional move and zoom. A flag list loaded from
// the data archive sets a Global variable to 1 when a picture combination
// matches one of its entries.
//
// Registry numbers (the document's registries own the sprites; both image
// managers use the same numbers and look them up at each use, see
// HeldSprite): BANK 0 181932355, BANK 1 181932354, work sprites 171932355,
// 171932354, 171932353 (sprites), work container 161932354 (containers).
//
// Commands (Execute, arguments in script order; a time of -1 is the default
// time; percentages are divided by 100):
//   0 priority, slot count, default time, animation   CreateImageSprites
//   1 name  SetImage          2 x, y  position         3 percent  scale
//   4 name, slot  SetSubImage 5 name, x, y, slot  SetSubImageAt
//   6 Compose   7 instant switch   8 time  cross-fade   9 mask, time  mask
//   10 x, y, percent, time  move and zoom   11 dx, dy  visible bank offset
//   12 reset   13 finish (pushes 1 or 0)   14 tone filter on the hidden bank
//   15 time  fade-out   16 run the animation   17/18 push the hidden/visible
//   bank   19 file  LoadFlagList   20 UpdateFlags
// The creation messages are CString; Execute rethrows them as CExecException
// with the script trace.
//
// The game-mode screens use the same operations (ShowImageLayer is Compose,
// the end of their transitions FinishTransition) and, when they move the
// banks themselves, record it with MarkTransition.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/profile_json_document.h"
#include "core/base/string_utf8.h"
#include "extension/gamemode/temp_manager.h"
#include "extension/manager_handles.h"
#include "render/container_sprite.h"
#include "core/app/ex_context.h"

namespace extension {

struct SubImageSlot {
  bool used = false;
  int32_t x = 0;
  int32_t y = 0;
  CStringUTF8 name;
};

struct ImageSetup {
  int32_t priority = 0;
  int32_t slot_count = 0;
  int32_t default_time = 0;
  // Null: the manager makes its own sync. `animation_share`, when set, keeps
  // a cross-animation sync alive while the manager holds it.
  render::ISpriteAnime* animation = nullptr;
  std::shared_ptr<render::ISpriteAnime> animation_share;
};

class CImageManager final : public ExModule, public gamemode::IImageBankServices {
 public:
  static constexpr int32_t kBankIds[2] = {181932355, 181932354};
  static constexpr int32_t kWorkSpriteId = 171932355;  // minus the index
  static constexpr int32_t kWorkContainerId = 161932354;
  // More slots than this are refused with the setup's creation message.
  static constexpr int32_t kMaxSlots = 4096;
  static constexpr const char* kBank0Failed = "BANK 0 イメージスプライトの作成に失敗しました";
  static constexpr const char* kBank1Failed = "BANK 1 イメージスプライトの作成に失敗しました";
  static constexpr const char* kWorkFailed = "BANK %d ワークスプライトの作成に失敗しました";
  static constexpr const char* kContainerFailed = "コンテナオブジェクトの作成に失敗しました。";

  CImageManager();
  ~CImageManager();

  void Execute(CScriptVM& vm, CScript& script) override;

  void CreateImageSprites(const ImageSetup& setup);
  void SetImage(const CStringUTF8& name);
  void SetSubImage(const CStringUTF8& name, int32_t slot);
  void SetSubImageAt(const CStringUTF8& name, int32_t x, int32_t y, int32_t slot);
  void SetPosition(int32_t x, int32_t y) {
    m_x = x;
    m_y = y;
  }
  void SetScale(float scale) { m_scale = scale; }
  void Compose();
  void SwitchInstantly();
  void StartBankTransition(int32_t time);
  void StartMaskTransition(const CStringUTF8& mask, int32_t time);
  void StartMoveScale(int32_t time);
  void StartFadeAnimation(int32_t time);
  void MoveVisibleBy(int32_t dx, int32_t dy);
  void Reset();
  // Command 13: true when a transition was pending.
  bool FinishTransition();
  void ApplyToneFilter();
  void RunAnimation();
  void LoadFlagList(const CStringUTF8& file);
  void UpdateFlags();
  // Whether the used slots' names match the entry's "sub" names.
  static bool MatchSubImages(const std::vector<CStringUTF8>& used, IProfileJson* subs);

  // For the screens and the effect manager.
  render::ISpriteLayer* GetBank(int index);
  render::ISpriteLayer* GetHiddenBank();
  render::ISpriteLayer* GetVisibleBank();
  int32_t GetX() const { return m_x; }
  int32_t GetY() const { return m_y; }
  float GetScale() const { return m_scale; }
  int32_t GetPriority() const { return m_priority; }
  bool IsTransitionPending() const { return m_pending; }
  // A screen moved the banks itself: the transition record, finished by 13.
  void MarkTransition(render::ISpriteLayer* incoming, render::ISpriteLayer* outgoing);
  // Both banks back on the display's draw list (the settings screens took
  // them off).
  void AddBanksToLayerList() override;
  const CStringUTF8& GetPictureName() const { return m_picture; }
  const std::vector<SubImageSlot>& GetSlots() const { return m_slots; }
  render::ISpriteAnime* GetAnimation() const { return m_animation.Get(); }
  bool HasFlagList() const { return m_flag_list != nullptr; }

 private:
  // Work sprite `index` made (priority given) unless it exists; throws kWorkFailed.
  render::ISpriteLayer* CreateWorkSprite(int index, int32_t priority);
  render::ISpriteLayer* GetWorkSprite(int index);
  void ReleaseWorkSprite(int index);
  render::CContainerSprite* CreateWorkContainer(render::ISpriteLayer& source);
  render::CContainerSprite* GetWorkContainer();
  void ReleaseWorkContainer();
  static void CopyPicture(render::ISpriteLayer& source, render::ISpriteLayer& target);
  std::unique_ptr<render::ISpriteLayer> MakeBank() const;
  // The bank index of a sprite (or -1).
  int IndexOf(const render::ISpriteLayer* bank);
  uint32_t TimeOf(int32_t time) const;
  void Place(render::ISpriteLayer& bank, int32_t priority, bool visible);

  extension::HostSlot m_host;
  bool m_pending = false;
  int m_incoming = -1;
  int m_outgoing = -1;
  int32_t m_x = 0;
  int32_t m_y = 0;
  float m_scale = 1.0f;
  CStringUTF8 m_picture;
  std::vector<SubImageSlot> m_slots;
  int32_t m_priority = 0;
  int32_t m_slot_count = 0;
  int32_t m_default_time = 0;
  bool m_set_up = false;
  extension::HeldAnime m_animation;
  std::unique_ptr<CProfileJsonDocument> m_flag_list;
  extension::HeldSprite m_banks[2];
  extension::HeldSprite m_work[3];
  extension::HeldSprite m_container;
  bool m_changed = false;
  bool m_composed = false;
};

}  // namespace extension
