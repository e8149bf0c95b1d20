#pragma once
// CExBackLog and CExBackLogObject: the backlog screen on the package "log".
// It shows the message history three rows at a time (newest in the bottom
// row) with the speaker's name, replays an entry's voice and jumps the game
// back to an entry's message. The module has no sub-command of its own: the
// play screens open it through the shared entry (CExScreenModule::Run, or
// Execute from a script) and wait with RunModal. It pushes no result.
//
// Elements: "base:back" (close), "base:bar" (scroll bar), rows "0", "1",
// "2", each with ":name", ":text", ":voice" (shown only with a voice) and
// ":jmp" (disabled, state 3, while document flag 0x1000 is set).
//
// Rows: first := max(2, count - 1 - trunc(position)); row r shows history
// entry first - r (0 = newest). Position 0 shows the oldest three entries;
// the screen opens at the newest page (count - 3, at least 0).
//
// The parent container is the first hidden system container (BANK 0, then
// BANK 1). With both in use the screen does not open: one script error, and
// it ends at once. "System" "BackLog" of the game description of 0 or less
// counts as 1 for the entry step.
//
// The jump back restores the entry's state and restarts the game there. It
// runs from a one-shot task at the start of the first frame of the main loop
// after the screen has ended: the screen runs inside its opener's modal wait
// (and the opener may wait again, sliding its window back), and a restart
// thrown from a modal loop would return into the waiting handler.
//
// Main thread only; the screen reaches the script machine through the
// running document at each use.
#include <cstdint>
#include <memory>

#include "core/base/string_utf8.h"
#include "gamemode/play/play_screen_common.h"

namespace render {
class CContainerSprite;
}
class CScrollBarStyleObject;
class IAppTask;

namespace gamemode {

inline constexpr int32_t kBacklogRows = 3;
// The local dialog that asks before a jump back.
inline constexpr int32_t kBacklogJumpDialogKind = 6;
// The script error when no system container is free.
inline constexpr const char kBacklogNoContainer[] = "バックログを表示できるシステムコンテナがありません。";

class CExBackLogObject : public CExScreenObject {
 public:
  static constexpr const char* kPackageName = "log";

  // The package "log" from the registry (`package` overrides it).
  explicit CExBackLogObject(TemplateContext& context, CStylePackage* package = nullptr);
  ~CExBackLogObject() override;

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
  void OnTouchDrag(int32_t x, int32_t y, uint8_t pressed) override { OnTap(x, y, pressed); }
  void OnMouseWheel(int32_t notches) override;

  // Row `row` (0-2) shows history entry `entry`, or hides when there is none.
  void FillRow(int32_t entry, int32_t row);
  void PlayCloseAnime();
  void OnButtonEvent(const CStringUTF8& path, int32_t x, int32_t y, uint8_t phase);
  void SetElementState(const CStringUTF8& path, int32_t state);
  // A press on the bar outside its knob moves the position by whole entry steps.
  void JumpBarToPoint(int32_t x, int32_t y);

  // The history entry row 0 shows (rows r show FirstEntry() - r).
  int32_t FirstEntry() const;
  float GetPosition() const { return m_position; }
  int32_t GetLastPosition() const { return m_last_position; }
  int32_t GetCount() const { return m_count; }
  int32_t GetEntryStep() const { return m_entry_step; }
  const CStringUTF8& GetPressedElement() const { return m_pressed; }
  render::CContainerSprite* GetParentContainer() const { return m_parent; }
  // The entry a jump back waits to restart at, or -1.
  int32_t GetPendingJump() const;

 private:
  void SetPositionTo(float position);
  void Close();
  CScrollBarStyleObject* Bar() const;
  bool BarHasKnob() const;
  bool RowVisible(int32_t row) const;
  bool VoiceVisible(int32_t row) const;
  CStringUTF8 FirstVisibleJump() const;
  void MoveCursorTo(const CStringUTF8& path) const;

  render::CContainerSprite* m_parent = nullptr;
  CStringUTF8 m_pressed;
  bool m_press = false;
  bool m_history_was_on = false;
  int32_t m_entry_step = 1;
  float m_position = 0.0f;
  int32_t m_last_position = 0;
  int32_t m_count = 0;
  int32_t m_drag_y = 0;
  std::unique_ptr<IAppTask> m_jump;  // the one-shot jump task, listed while pending
};

class CExBackLog : public CExScreenModule {
 public:
  static constexpr const char* kCreateFailed = "バックログオブジェクトの作成に失敗しました。";

  using CExScreenModule::CExScreenModule;
  void CreateObject();
  CExBackLogObject* GetBackLogObject() const;
};

}  // namespace gamemode
