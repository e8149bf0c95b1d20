#pragma once
// CExSeekFunc and CExSeekFuncObject: the scene seek bar. The scripts
// describe the story's positions through the template manager's
// sub-command 21 (the module's Execute); the comic page screen and the
// choice screen push the screen object (Run, then RunModal) and act on
// GetSeekTarget afterwards: -1 none, an index ahead ends their screen with
// -2, an index behind jumps back (CSeekManager::JumpTo).
//
// Sub-commands (sub-command first, then its arguments, in pop order):
//   0 v  BarLength := v          1 v  LastIndex := v      2 v  StartIndex := v
//   3 v  add a mark index        4    clear the marks
//   5 first last template        add a thumbnail range; the template holds
//        exactly one integer conversion (%d, %i, %u, %x, %X, %o with flags
//        "-+ 0#" and a width; "%%" stands for '%'); any other template is
//        refused with the script error "%s" naming it and nothing is added
//   6    clear the ranges        7    pushes StartIndex
//   8 v  target := v when 0 <= v < LastIndex; pushes 1 when set, else 0
//
// On the bar index 0 lies at the right end: index v sits at the slider ratio
// 1 - v / BarLength. The index under the knob is computed in integers from
// the knob's pixel, BarLength * (w - d) / w held to 0..LastIndex. A
// BarLength of 0 or less, or a "seek" slider of no width, ends the bar at
// once with target -1.
//
// Packages: "seek" ("base", "base_bar", "seek", "close", "num:max",
// "num:page", "prev", "prev_skip", "next", "next_skip"; definitions
// "select" and "button" place the marks) and "seek_thumb" ("thumb" and one
// image definition per thumbnail name).
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/string_utf8.h"
#include "gamemode/play/play_screen_common.h"

class CSliderStyleObject;
namespace render {
class CSpriteLayer;
}

namespace gamemode {

struct SeekThumbRange {
  int32_t first = 0;
  int32_t last = 0;
  CStringUTF8 name_template;
};

// The template's one integer conversion filled with `index`, or nullopt
// when the template holds no conversion, more than one, or any other kind.
std::optional<std::string> FormatSeekThumbName(std::string_view name_template, int32_t index);

// The data the scripts set; the screen object reads it at each opening.
struct SeekBarData {
  int32_t BarLength = 0;
  int32_t LastIndex = 0;
  int32_t StartIndex = 0;
  std::vector<int32_t> MarkIndexes;
  std::vector<SeekThumbRange> ThumbRanges;
};

class CExSeekFuncObject : public CExScreenObject {
 public:
  static constexpr const char* kPackageName = "seek";
  static constexpr const char* kThumbPackageName = "seek_thumb";

  // The packages from the registry (`package`, `thumbs` override them).
  CExSeekFuncObject(TemplateContext& context, SeekBarData& data, CStylePackage* package = nullptr,
                    CStylePackage* thumbs = nullptr);
  ~CExSeekFuncObject() override;

  bool Start() override;
  void End() override;
  void OnIdle() override;
  void OnDecide(uint8_t pressed) override;
  void OnCancel(uint8_t pressed) override;
  void OnUpKey(uint8_t pressed) override;
  void OnDownKey(uint8_t pressed) override { OnUpKey(pressed); }
  void OnLeftKey(uint8_t pressed) override;
  void OnRightKey(uint8_t pressed) override;
  void OnTap(int32_t x, int32_t y, uint8_t pressed) override;
  void OnTouchDrag(int32_t x, int32_t y, uint8_t pressed) override { OnTap(x, y, pressed); }

  // Moves the knob under logical x; the index there.
  int32_t MoveKnobTo(int32_t x);
  // Shows the thumbnail and the number of `index` under the knob; `index`.
  int32_t ShowThumb(int32_t index);
  void SetElementState(const CStringUTF8& name, int32_t state);
  void OnButtonEvent(const CStringUTF8& name, int32_t x, int32_t y, uint8_t pressed);
  void PlayShowAnime();
  void PlayHideAnime();

  int32_t GetTarget() const { return m_target; }
  void SetTarget(int32_t target) { m_target = target; }
  float GetKnobRatio() const { return m_knob_ratio; }
  bool IsBarShown() const { return m_shown != 0; }
  const CStringUTF8& GetElementName() const { return m_name; }
  size_t GetMarkCount() const { return m_marks.size(); }
  // The thumbnail name last shown ("" for none).
  const CStringUTF8& GetThumbName() const { return m_thumb_name; }

 private:
  void BuildMarks();
  void RemoveMarks();
  void Finish();
  void MoveCursorTo(const char* name) const;
  CSliderStyleObject* Slider(const char* name) const;

  SeekBarData& m_data;
  CStylePackage* m_thumbs;
  CStringUTF8 m_name;
  uint8_t m_pressed = 0;
  uint8_t m_shown = 0;
  int32_t m_target = -1;
  float m_knob_ratio = 0.0f;
  CStringUTF8 m_thumb_name;
  std::vector<std::unique_ptr<render::CSpriteLayer>> m_marks;
};

class CExSeekFunc : public CExScreenModule {
 public:
  static constexpr const char* kCreateFailed = "シークバーオブジェクトの作成に失敗しました。";

  using CExScreenModule::CExScreenModule;
  void CreateObject();
  // Sub-command 21's rest: the sub-command and its arguments.
  void Execute(CScriptVM& vm, CScript& script) override;

  // Appends a range; false (nothing added) for a template FormatSeekThumbName refuses.
  bool AddThumbRange(int32_t first, int32_t last, const CStringUTF8& name_template);
  // The screen object's target (-1 none).
  int32_t GetSeekTarget() const;
  // Sets the target for 0 <= v < LastIndex; true when set.
  bool SetSeekTarget(int32_t v);

  SeekBarData& Data() { return m_data; }
  const SeekBarData& Data() const { return m_data; }
  CExSeekFuncObject* GetSeekObject() const;

 private:
  SeekBarData m_data;
};

}  // namespace gamemode
