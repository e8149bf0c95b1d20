#pragma once
// The CG gallery, mode 1 of the extra menu. CExCgMode holds the gallery's
// three screens (the page CExCgModeObject on "extra_gallary", the variation
// grid CExCgSubSelect on "cgmode_sub_thumb", the viewer CExCgView), the page's
// thumbnail image set, the variation sets (lower-cased CG name to the file of
// the CG's variation image set) and the CG list copied from the gallery data
// when the mode opens. Opening the gallery without gallery data is a script
// error ("The gallery data is not loaded.") and the page opens empty; its
// tabs and cancel still leave it.
//
// The page also holds what every extra screen shares (the music room and
// scene replay use them as they are): HitTestElement (the screen's own
// package, then "extra_base"), the entry groups' show and hide animations,
// the cancel that leaves the menu with -1 and a fade to black, and the wheel
// handler that only resets the wheel count.
//
// Ownership: the template manager owns the mode; the mode owns its screens
// and its image set. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app/ex_context.h"
#include "core/base/string_utf8.h"
#include "gamemode/extra/extra_data.h"
#include "gamemode/extra/extra_menu.h"
#include "gamemode/play/play_screen_common.h"

class IProfileJson;
namespace render {
class CPackageImageSet;
struct ImagePackItem;
}

namespace gamemode {

struct TemplateContext;
class CExCgMode;
class CExCgSubSelect;
class CExCgView;

// The template manager's extra menu, or null.
CExExtra* CurrentExtraMenu();

// Copies an image-set item's picture into a "thumb" element's drawing layer
// at (0, 0), clipped to both; nothing without an item, a picture or a layer
// of the thumb's own (a thumb drawing from its package's shared picture).
void CopyThumbnail(CStyleObject* thumb, const render::ImagePackItem* item);
// Gives a "thumb" its package picture back (the locked face).
void RestoreOwnFace(CStyleObject* thumb);

// The gallery page.
class CExCgModeObject : public CExScreenObject {
 public:
  static constexpr const char* kPackageName = "extra_gallary";

  CExCgModeObject(TemplateContext& context, CStylePackage* package, CExCgMode& mode);
  ~CExCgModeObject() override;

  bool Start() override;
  void End() override;
  void OnIdle() override;
  void OnDecide(uint8_t pressed) override;
  void OnCancel(uint8_t pressed) override { SharedCancel(*this, pressed); }
  void OnUpKey(uint8_t pressed) override { OnArrow(ArrowKey::kUp, pressed); }
  void OnDownKey(uint8_t pressed) override { OnArrow(ArrowKey::kDown, pressed); }
  void OnLeftKey(uint8_t pressed) override { OnArrow(ArrowKey::kLeft, pressed); }
  void OnRightKey(uint8_t pressed) override { OnArrow(ArrowKey::kRight, pressed); }
  void OnTap(int32_t x, int32_t y, uint8_t pressed) override;
  void OnMouseWheel(int32_t /*count*/) override { SharedMouseWheel(); }

  // Groups "0"-"19" hidden; the entries below min(CGs, 20) shown at alpha 0
  // (fade_shown) or 255 with their thumbnails or the package's locked face.
  void FillEntries(bool fade_shown);
  bool IsCgUnlocked(IProfileJson* cg) const;
  void SetElementState(const CStringUTF8& path, int32_t state);
  void OnButtonEvent(const CStringUTF8& path, uint8_t pressed);
  void PlayShowAnime() { PlayShowAnime(*this); }
  void PlayHideAnime() { PlayHideAnime(*this); }
  // The variation grid behind the viewer, prepared for CG `cg` and shown at
  // once.
  void ReopenSubSelect(int32_t cg);

  const CStringUTF8& GetFocus() const { return m_focus; }
  uint8_t GetHeld() const { return m_held; }

  // ---- Shared by every extra screen ----
  // The element under a logical point: `own`'s name first, then
  // "extra_base"'s; "" for none.
  static CStringUTF8 HitTestElement(const CStylePackage* own, int32_t x, int32_t y);
  // The entry groups' fade in (with the menu's base and container as the
  // fade manager and the container's visibility ask) and fade out, run
  // modally on the screen's own sync.
  static void PlayShowAnime(CExScreenObject& screen);
  static void PlayHideAnime(CExScreenObject& screen);
  // Cancel: a press plays the cancel sound; a release ends the screen,
  // pushes -1 and fades to opaque black over ScreenFadeTime.
  static void SharedCancel(CExScreenObject& screen, uint8_t pressed);
  // The wheel neither scrolls nor pages: the count goes back to 0.
  static void SharedMouseWheel();
  // The opening steps of every extra screen's Start: the base start, the
  // click latch cleared, the wheel count back to 0, the capture released and
  // the pointer warped to "0:bt" (when the package has it).
  static void SharedStart(CExScreenObject& screen);
  // Leaves the menu: -1 pushed, the fade to black waited for, the screen
  // ended.
  static void LeaveWithFade(CExScreenObject& screen);

 private:
  void OnArrow(ArrowKey key, uint8_t pressed);
  int32_t ShownCount() const;

  CExCgMode& m_mode;
  CStringUTF8 m_focus;
  uint8_t m_held = 0;
};

class CExCgMode : public ExModule, public IExtraObject {
 public:
  static constexpr const char* kNoGalleryData = "The gallery data is not loaded.";

  explicit CExCgMode(TemplateContext& context);
  ~CExCgMode() override;

  // The page, the variation grid and the viewer, linked (the packages are
  // looked up in the running document; a missing one leaves its screen
  // without a package, which draws nothing).
  void CreateObjects();

  void Open() override;
  CRunObject* GetRunObject() override;
  // A new thumbnail image set from the file; every variation set is removed.
  void SetThumbnailSet(const CStringUTF8& file) override;
  // The variation image set of a CG, stored under the lower-cased name.
  void SetVariationSet(const CStringUTF8& name, const CStringUTF8& file);
  // The file registered for the CG, looked up lower-cased; empty for none.
  CStringUTF8 FindVariationSet(const CStringUTF8& name) const;
  // Deletes the thumbnail image set (the page's end).
  void DeleteThumbnailSet();

  // The gallery data's CG list, read anew.
  std::vector<IProfileJson*> ReadCgList() const;
  // The CG's name (its member name in "image"), empty when out of range.
  CStringUTF8 CgName(int32_t index) const;

  render::CPackageImageSet* GetThumbnailSet() const { return m_thumbnails.get(); }
  const std::vector<IProfileJson*>& GetCgList() const { return m_cgs; }
  size_t GetVariationSetCount() const { return m_variation_sets.size(); }
  CExCgModeObject* GetPage() const { return m_page.get(); }
  CExCgSubSelect* GetSubSelect() const { return m_sub_select.get(); }
  CExCgView* GetView() const { return m_view.get(); }
  TemplateContext& Context() const { return m_context; }

 private:
  TemplateContext& m_context;
  std::unique_ptr<render::CPackageImageSet> m_thumbnails;
  std::map<std::string, CStringUTF8> m_variation_sets;
  std::vector<IProfileJson*> m_cgs;
  std::unique_ptr<CExCgModeObject> m_page;
  std::unique_ptr<CExCgSubSelect> m_sub_select;
  std::unique_ptr<CExCgView> m_view;
};

// The lower-cased form of a CG name (ASCII letters; other bytes kept).
CStringUTF8 LowerCgName(const CStringUTF8& name);

}  // namespace gamemode
