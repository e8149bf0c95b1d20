#pragma once
// CExSelect and CExSelectObject: the choice screen on the package "select",
// the template manager's sub-command 18.
//
// The choices are the document's choice list (caption code, value), filled by
// the script's choice instruction; entry k shows in box k mod 3 of page
// k div 3. The screen only reads the list.
//
// Package elements: groups "box0" to "box2", each with the button ":bt" (faces
// 0 normal, 1 cursor over, 2 pressed) and the text area ":text"; the buttons
// "prev" and "next" (shown only while there is a page that way).
//
// Sub-commands (Execute pops the sub number first):
//   0  pushes the screen object and returns; the script resumes when it ends.
//   1  (base) the enable-table base: Global entry base + 3 x page + box holds
//      the enable flag of that choice while document flag 0x1000 is set; -1
//      switches the table off. The base lasts until it is set again.
//   other numbers pop nothing more.
//
// Result, one int pushed when the screen ends by itself: the chosen entry's
// value + 1 (32-bit wrap-around); -2 when the seek bar picked a point ahead;
// 0 at once for an empty choice list (nothing could be decided). A jump back
// (seek bar, flick, "child_menu:prev") does not return and pushes nothing.
//
// An enable-table entry outside the Global bank counts as enabled. The
// system menu stays usable while the boxes are up; the screens it opens run
// modally over the choice, which hides its boxes meanwhile.
//
// Main thread only. The screen reaches the script machine through the
// running document at each use.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/base/string_utf8.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/play/play_screen_common.h"
#include "script/script_value.h"

namespace modules {
class CSpriteAnimeSync;
}

namespace gamemode {

inline constexpr const char* kSelectCreateFailed = "選択肢オブジェクトの作成に失敗しました。";
inline constexpr int32_t kChoicesPerPage = 3;
// Document flag bits the screen reads.
inline constexpr uint32_t kSelectFlagHistory = 0x10;
inline constexpr uint32_t kSelectFlagEnableTable = 0x1000;
// The result after the seek bar chose a point ahead.
inline constexpr int32_t kSelectSeekAhead = -2;

// ---- Paging ----
// Index of the last page: (count - 1) / 3 for more than three, else 0.
int32_t SelectLastPage(int32_t count);
// Boxes in use on a page: min(3, count - 3 x page), never below 0.
int32_t SelectBoxesOnPage(int32_t count, int32_t page);

// ---- The enable table ----
// Whether the choice in `box` of `page` may be decided: without flag 0x1000
// in `flag_word`, with base -1, or with an index outside `global`, yes;
// otherwise the int of Global[base + 3 x page + box] is not 0.
bool IsChoiceEnabled(uint32_t flag_word, int32_t base, int32_t page, int32_t box,
                     const std::vector<CScriptValue>* global);

// ---- The keyboard table ----
enum class SelectArrow { kUp, kDown, kLeft, kRight };
struct SelectNavigation {
  int32_t last_box = 0;  // the last box in use on the page
  bool adv = true;       // "adv" presentation
  bool prev_visible = false;
  bool next_visible = false;
  // The system menu's move from a path ("" for none); null: none.
  std::function<CStringUTF8(SelectArrow, const CStringUTF8&)> menu;
};
// The box number of a path "box<digit>..." (-1 for any other path).
int32_t SelectBoxOfPath(const CStringUTF8& path);
// The element an arrow key moves the pointer to from the element `from`
// ("" for no move).
CStringUTF8 SelectArrowTarget(SelectArrow arrow, const CStringUTF8& from,
                              const SelectNavigation& nav);

// ---- The left flick ----
// The seek point a flick to the left goes back to from `current`: current - 1
// when 0 <= it < `last_index`, else -1 (no jump).
int32_t SelectFlickTarget(int32_t current, int32_t last_index);

// The automatic save of the choice: the capture ensured, then the save/load
// module's next automatic slot with it (nothing without the module).
void SelectAutoSave(CScriptVM& vm, CExTempManager& manager);

// What the choice reaches outside itself. DefaultSelectLinks reaches the
// template manager's modules at each use (a module not built: nothing
// happens, the seek bar answers -1); tests replace single links. An empty
// link does nothing.
struct SelectLinks {
  // The message window's show and hide slides with the system menu's parent
  // menu, queued into the screen's sync ("adv"); false when there is no
  // window (the screen then opens or closes the parent menu alone).
  std::function<bool(modules::CSpriteAnimeSync&)> show_window;
  std::function<bool(modules::CSpriteAnimeSync&)> hide_window;
  // Runs the seek bar modally and answers its target (-1: none).
  std::function<int32_t()> run_seek_bar;
  // The seek bar's LastIndex; its target set from outside (sub-command 8's
  // rule); the seek point that target names (GetSeekTarget).
  std::function<int32_t()> seek_last_index;
  std::function<void(int32_t)> set_seek_target;
  std::function<int32_t()> seek_target_point;
  // The other screens, each run modally: the backlog, the configuration and
  // save/load with the capture as its save source.
  std::function<void()> open_backlog;
  std::function<void()> open_config;
  std::function<void(const CaptureRecord&)> open_saveload;
};

SelectLinks DefaultSelectLinks();

class CExSelectObject : public CExScreenObject {
 public:
  static constexpr const char* kPackageName = "select";

  // `package` null: the registry's "select".
  explicit CExSelectObject(TemplateContext& context, CStylePackage* package = nullptr);
  ~CExSelectObject() override;

  bool Start() override;
  void End() override;
  void OnIdle() override;
  void OnDecide(uint8_t pressed) override;
  void OnCancel(uint8_t) override {}
  void OnBackKey(uint8_t pressed) override;
  void OnUpKey(uint8_t pressed) override { Arrow(SelectArrow::kUp, pressed); }
  void OnDownKey(uint8_t pressed) override { Arrow(SelectArrow::kDown, pressed); }
  void OnLeftKey(uint8_t pressed) override { Arrow(SelectArrow::kLeft, pressed); }
  void OnRightKey(uint8_t pressed) override { Arrow(SelectArrow::kRight, pressed); }
  void OnTap(int32_t x, int32_t y, uint8_t pressed) override;
  void OnFlick(int32_t direction) override;
  void OnMouseWheel(int32_t notches) override;

  void ShowPage(bool show_boxes);
  void PlayShowAnime();
  void QueueHideAnime(modules::CSpriteAnimeSync* sync);
  void PlayHideAnime();
  void OnButtonEvent(const CStringUTF8& path, uint8_t phase);
  void SetElementState(const CStringUTF8& path, int32_t state);

  // Whether the choice in box `box` of the current page may be decided.
  bool IsBoxEnabled(int32_t box) const;

  void SetEnableBase(int32_t base) { m_enable_base = base; }
  int32_t GetEnableBase() const { return m_enable_base; }
  int32_t GetPage() const { return m_page; }
  int32_t GetLastPage() const { return m_last_page; }
  int32_t GetBoxesOnPage() const { return m_boxes; }
  bool IsShown() const { return m_shown; }
  const CStringUTF8& GetPressedElement() const { return m_pressed; }
  bool IsPressInProgress() const { return m_press; }

  SelectLinks& Links() { return m_links; }
  // The system menu consulted (null: the template manager's).
  void SetSysMenu(CExSysMenuObject* menu) { m_menu = menu; }

 private:
  CExSysMenuObject* Menu() const;
  int32_t ChoiceCount() const;
  void Arrow(SelectArrow arrow, uint8_t pressed);
  void OpenBacklog();
  void RunSeekBar(const CStringUTF8& path);
  // JumpTo the point the seek bar's target names (does not return).
  void JumpToSeekTarget();
  void Decide(int32_t box);
  void SetVisible(const char* path, bool visible) const;
  bool IsVisible(const char* path) const;

  SelectLinks m_links;
  CExSysMenuObject* m_menu = nullptr;
  CStringUTF8 m_pressed;
  bool m_press = false;
  int32_t m_page = 0;
  int32_t m_last_page = 0;
  int32_t m_boxes = 0;
  int32_t m_enable_base = -1;
  bool m_shown = false;
  bool m_history_was_on = false;
};

class CExSelect : public ExModule {
 public:
  explicit CExSelect(TemplateContext& context) : m_context(context) {}
  ~CExSelect() override;

  // Builds the screen object; a package that holds choice boxes must hold
  // every element the screen uses (else the creation message with a line
  // naming the missing one).
  void CreateObject();
  void Execute(CScriptVM& vm, CScript& script) override;

  CExSelectObject* GetSelectObject() const { return m_object.get(); }

 private:
  TemplateContext& m_context;
  std::unique_ptr<CExSelectObject> m_object;
};

// The factory cell's creator (one line in extension/ex_modules.cpp).
std::unique_ptr<ExModule> MakeSelect(const ModuleCreateArgs& args);

}  // namespace gamemode
