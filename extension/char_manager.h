#pragma once
// CCharManager: the characters of a scene. Each of a fixed number of cells
// holds one character whose picture is built from a character pack (a base
// item and sub items), shown with a fade-in, changed with a cross-fade,
// moved, zoomed and faded out; while the screen is covered by the fade
// sprite every change happens at once. A character list (JSON: pack name ->
// {"id"}) tells whether a new picture is the same character (changed in
// place) or another one (the old one leaves first, inside the call).
//
// Packs are shared between the manager's pack map and the document's
// character-pack registry (under the pack's base name): a release erases the
// registry entry only when it holds that very pack, and a pack a character
// still uses is never freed under it.
//
// Commands (Execute, arguments in script order; -1 is the default time for
// 5, 6 and 7; 8 and 9 take their times as given):
//   0 count, priority, default time, animation  Initialize
//   1 file  LoadNameList
//   2 pack, base id, scale %, x, y, id  SetChar     3 sub id, index, id  AddSubPicture
//   4 id  Build     5 id, time  Show     6 id, time  Hide     7 time  hide all
//   8 id, x0, y0, x1, y1, start, end  MoveTo     9 id, dx, dy, time  MoveBy
//   10 id, dx, dy  offset at once     11 run the animation     12 Collect
// An unknown id in 3 and 4 shows "キャラが登録されていません。"; a CString
// raised inside is rethrown as CExecException with the script trace.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/base/profile_json_document.h"
#include "core/base/string_utf8.h"
#include "extension/manager_handles.h"
#include "render/container_sprite.h"
#include "render/image_pack.h"
#include "core/app/ex_context.h"

namespace extension {

class CFadeManager;

struct CharSubPicture {
  CStringUTF8 sub_id;
  int32_t index = 0;
};

struct CharPictureSpec {
  int32_t built = 0;
  CStringUTF8 name;
  int32_t base_id = 0;
  int32_t scale = 100;
  int32_t x = 0;
  int32_t y = 0;
  int32_t priority = 0;
  std::vector<CharSubPicture> subs;
};

struct CharSetup {
  int32_t entry_count = 0;
  int32_t priority = 0;
  int32_t default_time = 0;
  render::ISpriteAnime* animation = nullptr;
  std::shared_ptr<render::ISpriteAnime> animation_share;
};

struct CharEntry {
  int32_t id = 0;
  int32_t pack_id = -1;
  int32_t scale = 100;
  CharPictureSpec spec;
  int32_t shown_x = 0;
  int32_t shown_y = 0;
  CStringUTF8 pack_name;
  std::shared_ptr<render::CImagePack> pack;
  std::unique_ptr<render::ISpriteLayer> picture;
  std::unique_ptr<render::CContainerSprite> display;
  std::unique_ptr<render::CContainerSprite> work;

  ~CharEntry();
  // Builds the picture into a new work container; false when the pack lacks
  // an item (it has said so).
  bool BuildPicture();
  void CreateDisplaySprite(int width, int height, int32_t priority);
  // "Built": a work container holds a picture to show.
  bool IsBuilt() const { return work != nullptr; }
  void Show(render::ISpriteAnime* anime, uint32_t time, bool covered);
  void Hide(render::ISpriteAnime* anime, uint32_t time, bool covered);
  void MoveTo(render::ISpriteAnime* anime, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
              uint32_t start, uint32_t end, bool covered);
};

// Frees the entry's sprites, strings and list (the pack share included).
void FreeCharEntry(CharEntry& entry);

class CCharManager final : public ExModule {
 public:
  static constexpr const char* kNotRegistered = "キャラが登録されていません。";
  // More cells than this are refused with the setup's creation message.
  static constexpr int32_t kMaxEntries = 4096;
  static constexpr const char* kSetupFailed = "キャラマネージャーオブジェクトの作成に失敗しました。";

  CCharManager();
  ~CCharManager();

  void Execute(CScriptVM& vm, CScript& script) override;

  void Initialize(const CharSetup& setup);
  void LoadNameList(const CStringUTF8& file);
  void AcquireCharPack(const CStringUTF8& name);
  void ReleaseCharPack(const CStringUTF8& name);
  void SetChar(const CharPictureSpec& description, int32_t id);
  void AddSubPicture(const CStringUTF8& sub_id, int32_t index, int32_t id);
  void Build(int32_t id);
  void Show(int32_t id, int32_t time);
  void Hide(int32_t id, int32_t time);
  void HideAll(int32_t time);
  void MoveTo(int32_t id, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t start,
              int32_t end);
  void MoveBy(int32_t id, int32_t dx, int32_t dy, int32_t time);
  void OffsetBy(int32_t id, int32_t dx, int32_t dy);
  void RunAnimation();
  void Collect();

  // The fade manager whose sprite tells whether the screen is covered (the
  // template's, else extension id 1's); null answers "not covered".
  void SetFadeSource(std::function<CFadeManager*()> source) { m_fade_source = std::move(source); }
  bool IsCovered() const;

  // For the effect manager and tests.
  const std::vector<std::unique_ptr<CharEntry>>& GetEntries() const { return m_entries; }
  CharEntry* FindEntry(int32_t id) const;
  int32_t GetUseCount(const CStringUTF8& name) const;
  size_t GetPackCount() const { return m_packs.size(); }
  render::ISpriteAnime* GetAnimation() const { return m_animation.Get(); }
  // The pack id the character list gives the name, or -1.
  int32_t PackIdOf(const CStringUTF8& name) const;

 private:
  struct PackUse {
    std::shared_ptr<render::CImagePack> pack;
    int32_t uses = 0;
  };
  void FreeAll();
  void ErasePack(const CStringUTF8& name, const std::shared_ptr<render::CImagePack>& pack);
  uint32_t TimeOf(int32_t time) const;
  void NotRegistered();

  extension::HostSlot m_host;
  int32_t m_entry_count = 0;
  int32_t m_priority = 0;
  int32_t m_default_time = 0;
  extension::HeldAnime m_animation;
  std::vector<std::unique_ptr<CharEntry>> m_entries;
  CharEntry* m_current = nullptr;
  std::unique_ptr<CProfileJsonDocument> m_list;
  std::map<CStringUTF8, PackUse> m_packs;
  std::function<CFadeManager*()> m_fade_source;
  bool m_leaving = false;
};

}  // namespace extension
