#pragma once
// CExSaveLoadObject: the save/load screen, the persistent screen object of
// CExSaveLoad. Eleven pages of five boxes (pages 0-9 for the manual slots
// 0-49, page 10 "auto" for the automatic slots 50-54); each box shows a
// slot's thumbnail, comment and date with save, load and delete buttons;
// the frame ("saveload") holds the page buttons, back, title and a help line.
//
// Packages: "saveload" (page buttons "page:0" to "page:9", "page:auto",
// "base:back", "base:title", "help", "help:string") and "saveload_box" (two
// sets of five boxes, "box0".."box4" and "sox0".."sox4", each a group with
// "thumb", "new", "select", "daytime", "text", "year", "month", "day",
// "hour", "mini", "sec", "save", "load", "delete"). The boxes hang in the
// screen's own box container, which shows them only inside the window
// (385, 80) 839 x 545; a page slide moves them by that height.
//
// Opening: the opener sets the save source (SetSaveSource: the record a
// save takes its comment and thumbnail from; ClearSaveSource for none),
// then pushes the object and waits (CExSaveLoad::RunScreen does both).
// Without a source a save takes the template manager's capture
// (CExTempManager::EnsureCapture). With both system containers in use the
// screen does not open: one script error, and it ends at once.
//
// Saves are refused outside a game or in a no-save section (flag 0x4 clear
// or 0x1000 set): the save buttons and "base:title" show the disabled face.
// A load that succeeds leaves through the control event the flag load
// throws, which pops the screen.
//
// A used slot whose thumbnail file is missing or damaged shows its box
// without a thumbnail; a thumbnail is copied clipped to both sizes.
//
// Main thread only; dialogs and slides run nested frame loops.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/string_utf8.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/play/play_screen_common.h"

class IAppTask;

namespace render {
class CContainerSprite;
class ILayer;
}  // namespace render

namespace gamemode {

class CExSaveLoad;

// Layout of the screen (logical pixels).
inline constexpr int32_t kSaveBoxStep = 108;          // box i at y = 108 x i
inline constexpr int32_t kSavePageSlide = 545;        // the window's height
inline constexpr int32_t kSaveWindowX = 385;
inline constexpr int32_t kSaveWindowY = 80;
inline constexpr int32_t kSaveWindowWidth = 839;
inline constexpr int32_t kSaveWindowHeight = kSavePageSlide;
inline constexpr int32_t kSaveLoadButtonX = 891;      // ":load" on pages 0-9
inline constexpr int32_t kSaveLoadButtonAutoX = 1104;  // ":load" on the page "auto"
inline constexpr int32_t kSaveLoadButtonY = 145;
inline constexpr int32_t kSaveBoxesPerPage = 5;
inline constexpr int32_t kSaveManualPages = 10;
inline constexpr int32_t kSaveAutoPage = 10;

// Dialog kinds the screen asks.
inline constexpr int32_t kDialogDeleteSlot = 7;
inline constexpr int32_t kDialogSaved = 10;
inline constexpr int32_t kDialogOverwrite = 11;
inline constexpr int32_t kDialogLoadSlot = 12;

// The main window's menu command "return to the title".
inline constexpr int32_t kCommandReturnToTitle = 40001;

inline constexpr const char kSaveLoadNoContainer[] = "セーブロード画面を表示できるシステムコンテナがありません";

// The page the screen opens on: "new" / 5 when it is not -1, else the page
// "auto" when "auto" is not -1, else 0.
int32_t SaveLoadOpeningPage(int32_t newest_manual, int32_t newest_auto);

// Where an arrow key moves the cursor from `from` (the element remembered,
// empty for none) on `page`; box names use `prefix` ("box" or "sox"). Empty
// for none.
enum class SaveArrow { kUp, kDown, kLeft, kRight };
std::string SaveLoadArrowTarget(std::string_view from, SaveArrow arrow, int32_t page,
                                std::string_view prefix);

// What a box shows of slot `slot` as the index holds it: nothing unless
// "%d:flag" is set; then the comment and the six date numbers ("year",
// "month", "day", "hour", "min", "sec"). A missing member reads as 0 (and is
// reported by the module).
struct SlotBoxContent {
  bool used = false;
  CStringUTF8 comment;
  std::array<int32_t, 6> stamp{};
};
SlotBoxContent ReadSlotBox(CExSaveLoad& module, int32_t slot);

// The face of "help:string" for an element, or none.
std::optional<int32_t> SaveLoadHelpFace(std::string_view name);

class CExSaveLoadObject : public CExScreenObject {
 public:
  static constexpr const char* kPackageName = "saveload";
  static constexpr const char* kBoxPackageName = "saveload_box";

  // The packages come from the registry (`frame` and `boxes` override).
  CExSaveLoadObject(TemplateContext& context, CExSaveLoad& module, CStylePackage* frame = nullptr,
                    CStylePackage* boxes = nullptr);
  ~CExSaveLoadObject() override;

  bool Start() override;
  void End() override;
  void OnIdle() override;
  void OnDecide(uint8_t pressed) override;
  void OnCancel(uint8_t pressed) override;
  void OnUpKey(uint8_t pressed) override;
  void OnDownKey(uint8_t pressed) override;
  void OnLeftKey(uint8_t pressed) override;
  void OnRightKey(uint8_t pressed) override;
  void OnTap(int32_t x, int32_t y, uint8_t pressed) override;
  void OnMouseWheel(int32_t notches) override;

  // The record the next saves take (copied; its sprite must outlive the
  // opening).
  void SetSaveSource(const CaptureRecord& record) { m_source = record; }
  void ClearSaveSource() { m_source.reset(); }
  bool HasSaveSource() const { return m_source.has_value(); }

  void OnButtonEvent(const CStringUTF8& name, uint8_t pressed);
  // "saveload" first, then "saveload_box"; empty for none.
  CStringUTF8 HitTestElement(int32_t x, int32_t y) const;
  void FillBox(int32_t slot, int32_t box, int32_t offset);
  // The five boxes of the current page at one offset; flips the set.
  void FillPage(int32_t offset);
  void SetElementState(const CStringUTF8& name, int32_t state);
  void ShowHelp(const CStringUTF8& name);
  void PlayHideAnime();
  void PlayNextPageAnime();
  void PlayPrevPageAnime();

  int32_t GetCurrentPage() const { return m_page; }
  int32_t GetBoxSet() const { return m_box_set; }
  const std::string& GetLastPrefix() const { return m_last_prefix; }
  const CStringUTF8& GetElementName() const { return m_element; }
  render::CContainerSprite* GetBoxContainer() const { return m_box_container.get(); }
  render::CContainerSprite* GetParentContainer() const { return m_parent; }
  CStylePackage* GetBoxPackage() const { return m_boxes; }
  // An element of either package by colon path ("saveload" first).
  CStyleObject* FindElement(const CStringUTF8& path) const;

 private:
  bool InGame() const;
  bool SlotUsed(int32_t slot) const;
  // The box set (0 or 1) and box index a name like "sox3:save" names.
  std::optional<int32_t> BoxIndexOf(std::string_view name) const;
  CaptureRecord SaveRecord() const;
  void ChangePage(int32_t page);
  void RefreshBox(int32_t slot);
  void Slide(int32_t direction);
  bool ShowThumbnail(int32_t slot, CStyleObject& thumb);
  void DoSave(int32_t slot);
  void DoLoad(int32_t slot);
  void DoDelete(int32_t slot);
  int32_t Ask(int32_t kind);
  void MoveTo(const std::string& target, bool vertical);
  void Arrow(SaveArrow arrow, uint8_t pressed);

  CExSaveLoad& m_module;
  // A load chosen while the screen runs inside another screen's modal wait
  // (the system menu's): it runs at the first main-loop frame after.
  std::unique_ptr<IAppTask> m_pending_load;
  CStylePackage* m_boxes;
  render::CContainerSprite* m_parent = nullptr;
  std::unique_ptr<render::CContainerSprite> m_box_container;
  std::optional<CaptureRecord> m_source;
  std::unique_ptr<render::ILayer> m_work;
  int32_t m_new = -1;
  int32_t m_auto = -1;
  int32_t m_page = 0;
  int32_t m_thumb_width = 0;
  int32_t m_thumb_height = 0;
  CStringUTF8 m_element;
  uint8_t m_pressed = 0;
  int32_t m_box_set = 0;
  std::string m_last_prefix = "box";
};

}  // namespace gamemode
