/*
 * Shows the text history as a scrolling screen where the player can hear a line's voice again or
 * jump back to it. Start takes a free system container, switches history off and fills the rows,
 * whose texts come from running the entries' script records again. Input meets in m_pressed:
 * OnIdle keeps it on the element under the pointer, a press pins it and the release acts on it,
 * while the arrow keys merely move the pointer. A confirmed jump is left to a task that the task
 * list runs later. End puts the history flag back and lets go of the container, so a Start needs
 * its End.
 */
#include "gamemode/play/backlog.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "audio/func_audio.h"
#include "core/app/app_task.h"
#include "core/app/backlog_list.h"
#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "core/base/system_info.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/containers.h"
#include "extension/gamemode/ex_func_flag.h"
#include "extension/gamemode/sys_info.h"
#include "extension/gamemode/tasks.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/play/save_load.h"
#include "modules/sprite_anime_sync.h"
#include "render/container_sprite.h"
#include "render/sprite.h"
#include "script/script.h"
#include "script/script_vm.h"
#include "ui/style_object.h"
#include "ui/style_package.h"
#include "ui/text_area.h"
#include "ui/value_widgets.h"

namespace gamemode {

namespace {

using render::SpriteAnimeStep;

constexpr const char kBack[] = "base:back";
constexpr const char kBar[] = "base:bar";
// Cleared while the screen is open, so that replayed records run with history off; End sets it
// again if it was set before.
constexpr uint32_t kHistoryFlag = 0x10;
// While set, the jump buttons show face 3 and ignore both press and release.
constexpr uint32_t kNoJumpFlag = 0x1000;
// The message voices play on voice channel 1.
constexpr int32_t kBacklogVoiceChannel = 1;
constexpr const char kPackageMissing[] = "%s が見つかりません。";

CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

// Mode 2 of ChangeSystemFlag is the query; ChangeFlag passes 0 to clear and 1 to set. Without a
// document a flag reads as off.
bool TestFlag(uint32_t bits) {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr && document->ChangeSystemFlag(bits, 2);
}

void ChangeFlag(uint32_t bits, int32_t mode) {
  if (CVUMAWinDoc* document = GetDocument()) document->ChangeSystemFlag(bits, mode);
}

// The list lives in the document, so callers fetch it at each use and must check for null.
CBacklogList* History() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? &document->GetBacklog() : nullptr;
}

IMouse* Mouse() {
  CInputDevices* input = GetInputDevices();
  return input != nullptr ? input->GetMouse() : nullptr;
}

// A missing mouse counts as a shown cursor, so hover faces still work without one.
bool CursorShown() {
  IMouse* mouse = Mouse();
  return mouse == nullptr || mouse->IsCursorShown();
}

// Drops the notches counted so far, so that turns made before the screen opens or closes do not
// carry over.
void ResetWheel() {
  if (IMouse* mouse = Mouse()) mouse->SetWheelCount(0);
}

// Without a colon find gives npos and the whole text comes back: "0:jmp" and "0" both give "0".
// The view points into the path's text and must not outlive it.
std::string_view FirstPart(const CStringUTF8& path) {
  const std::string_view text = path.str();
  return text.substr(0, text.find(':'));
}

// Empty without a colon, so a bare group name such as "0" matches neither "jmp" nor "voice".
std::string_view SecondPart(const CStringUTF8& path) {
  const std::string_view text = path.str();
  const size_t colon = text.find(':');
  return colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
}

// The row number of a row element's path ("0:jmp" -> 0), or -1.
int32_t RowOf(const CStringUTF8& path) {
  // Just one digit is read, so the naming scheme carries at most ten rows. "base:bar" fails the
  // size test and gives -1, which the key handlers use to tell rows from the other elements.
  const std::string_view first = FirstPart(path);
  if (first.size() != 1 || first[0] < '0' || first[0] >= '0' + kBacklogRows) return -1;
  return first[0] - '0';
}

CStringUTF8 RowPath(int32_t row, const char* suffix) {
  return CStringUTF8(std::to_string(row) + suffix);
}

// "System" "BackLog" of the game description: the largest history.
int32_t HistoryCapacity() {
  IProfileJson* node = CSystemInfo::Instance().GetValueByPath("System:BackLog");
  // 0 stands for a missing setting; Start raises it to 1 before dividing by it.
  return node != nullptr ? node->GetInt() : 0;
}

// The entry's text: its record run to its end with history off, taken from
// the document's text buffer; what the buffer held before is put back. The
// value stack keeps its depth whatever the record does.
CStringUTF8 ReplayEntry(const TemplateContext& context, std::vector<uint8_t> code) {
  CVUMAWinDoc* document = GetDocument();
  CScriptVM* vm = Machine();
  if (document == nullptr || vm == nullptr) return CStringUTF8();
  auto image = std::make_shared<script::ScriptImage>();
  image->bytes = std::move(code);
  // The record needs a closing zero byte to end on; an empty record becomes that single zero.
  if (image->bytes.empty() || image->bytes.back() != 0) image->bytes.push_back(0);
  const size_t depth = vm->GetValueStack().size();
  // Text the game has not shown yet waits outside the replay.
  CStringUTF8 pending = std::move(document->GetTextBuffer());
  // A moved-from string may still hold something, so the buffer is emptied explicitly before the
  // record writes into it.
  document->GetTextBuffer() = CStringUTF8();
  try {
    document->RunCodeNested(script::CodeAddress{image, 0});
  } catch (const CExecException& error) {
    // The error is shown but not passed on: the stack and buffer are still tidied below, and the
    // text written up to the error is returned.
    ShowGameModeError(context, CStringUTF8(error.str()));
  }
  std::vector<CScriptValue>& stack = vm->GetValueStack();
  // Values left over by the record are cut off: with a depth of 5 before and 7 after, the last two
  // go.
  if (stack.size() > depth) stack.resize(depth);
  CStringUTF8& buffer = document->GetTextBuffer();
  CStringUTF8 text = buffer;
  buffer = std::move(pending);
  return text;
}

// A text area's whole text, shown complete.
void ShowWhole(CStyleObject* element, const CStringUTF8& text) {
  auto* area = dynamic_cast<CTextAreaStyleObject*>(element);
  if (area == nullptr) return;
  area->SetText(text);
  area->SetSecondText(text);
}

// The jump back to a history entry, run once by the task list.
class BacklogJumpTask final : public IAppTask {
 public:
  // The task list does not own the task, the screen object does. The context is held by reference
  // and must outlive it.
  explicit BacklogJumpTask(const TemplateContext& context) : IAppTask(0, /*not_owned=*/true), m_context(context) {}
  // The list keeps a plain pointer, so the task has to leave it before it dies.
  ~BacklogJumpTask() override { Unlist(); }

  // Arming again before the task has run replaces the entry, so one jump at most is pending.
  void Arm(int32_t entry) {
    m_entry = entry;
    CVUMAWinApp* app = GetApp();
    if (CAppTask* tasks = app != nullptr ? app->GetTaskList() : nullptr) tasks->Add(this);
  }
  int32_t Entry() const { return m_entry; }

  void Execute() override {
    // Only in the main loop's frames: inside a modal wait the restart would
    // return into the waiting screen's handler.
    CVUMAWinApp* app = GetApp();
    // Returning without Unlist keeps the task listed, so it tries again on a later pass.
    if (app != nullptr && app->GetModalDepth() > 0) return;
    // Leaving the list and clearing m_entry come first because the jump normally does not return;
    // done afterwards, they would be skipped and the jump would run again.
    Unlist();
    const int32_t entry = m_entry;
    m_entry = -1;
    CScriptVM* vm = Machine();
    if (vm == nullptr || entry < 0) return;
    // Restores the entry's tables and restarts there (it does not return
    // unless the entry is gone, which it says).
    CExFuncBacklog(*vm, &m_context).JumpToEntry(entry);
  }

 private:
  void Unlist() {
    CVUMAWinApp* app = GetApp();
    if (CAppTask* tasks = app != nullptr ? app->GetTaskList() : nullptr) tasks->Remove(this);
  }
  const TemplateContext& m_context;
  int32_t m_entry = -1;
};

}  // namespace

CExBackLogObject::CExBackLogObject(TemplateContext& context, CStylePackage* package)
    : CExScreenObject(context, package != nullptr ? package : FindScreenPackage(context, kPackageName),
                      /*persistent=*/true),
      m_jump(std::make_unique<BacklogJumpTask>(context)) {}

// A jump still armed at this point is dropped, as the task's destructor takes it off the list.
CExBackLogObject::~CExBackLogObject() = default;

// -1 when no jump is waiting. The cast holds because the constructor creates m_jump as a
// BacklogJumpTask.
int32_t CExBackLogObject::GetPendingJump() const {
  return static_cast<const BacklogJumpTask&>(*m_jump).Entry();
}

CScrollBarStyleObject* CExBackLogObject::Bar() const {
  return dynamic_cast<CScrollBarStyleObject*>(Find(CStringUTF8(kBar)));
}

// The left and right keys ask this to decide whether the bar is a stop on their way or is passed
// over.
bool CExBackLogObject::BarHasKnob() const {
  const CScrollBarStyleObject* bar = Bar();
  return bar != nullptr && m_last_position > 0 && bar->GetExcess() > 0;
}

// Entry shown in row 0; row r shows the entry r below it. With ten entries and three rows,
// position 7 gives 10 - 1 - 7 = 2, so the rows show 2, 1 and 0, and position 0 gives 9, 8 and 7.
// The floor of 2 keeps a short history at the bottom: with two entries row 0 asks for entry 2,
// while 1 and 0 fill the rows under it.
int32_t CExBackLogObject::FirstEntry() const {
  return std::max(2, m_count - 1 - static_cast<int32_t>(std::trunc(m_position)));
}

// Returns true on failure too; a failed start shows in the error message and in the running state
// being switched off. The members are reset first, so that End after a failed start finds no
// container and no flag to restore.
bool CExBackLogObject::Start() {
  CExPackageRunObject::Start();
  ClearSystemFlags(kClickLatchFlag);
  ResetWheel();
  m_press = false;
  m_pressed = CStringUTF8();
  m_parent = nullptr;
  m_history_was_on = false;
  if (m_package == nullptr) m_package = FindScreenPackage(m_context, kPackageName);
  if (m_package == nullptr) {
    ShowGameModeError(m_context, FormatString(kPackageMissing, CStringUTF8(kPackageName)));
    SetRunning(false);
    return true;
  }
  CExTempManager* manager = CurrentTempManager();
  CSystemContainer* containers = manager != nullptr ? manager->GetSystemContainer() : nullptr;
  m_parent = containers != nullptr ? containers->FreeSystemContainer() : nullptr;
  if (m_parent == nullptr) {
    // Both system containers are in use: the screen would have nothing to
    // show itself in.
    ShowGameModeError(m_context, CStringUTF8(kBacklogNoContainer));
    SetRunning(false);
    return true;
  }
  m_package->NotifyObjects(m_parent);
  m_package->SetObjectsState(true);

  // The old state is read before clearing and must be off before the first FillRow, which runs
  // script records.
  m_history_was_on = TestFlag(kHistoryFlag);
  ChangeFlag(kHistoryFlag, 0);

  CScrollBarStyleObject* bar = Bar();
  const int32_t bar_height = bar != nullptr ? bar->GetRect().bottom - bar->GetRect().top : 0;
  // Bar pixels per entry, measured against the largest history, not the present one: a bar 400
  // high with a capacity of 100 gives 4. At least 1, since JumpBarToPoint and OnIdle divide by it.
  m_entry_step = std::max(1, bar_height / std::max(1, HistoryCapacity()));

  CBacklogList* history = History();
  m_count = history != nullptr ? static_cast<int32_t>(history->GetCount()) : 0;
  // Largest scroll position, 0 when the entries fit the rows. The screen opens there, at the end
  // of the history.
  m_last_position = std::max(0, m_count - kBacklogRows);
  m_position = static_cast<float>(m_last_position);

  if (bar != nullptr) {
    // With 4 pixels an entry and a last position of 57 the range is 228, and the opening position
    // puts the knob at that end.
    bar->SetRange(m_entry_step * m_last_position);
    bar->MeasureParts();
    bar->DrawBar();
    bar->SetPosition(static_cast<int32_t>(std::trunc(static_cast<float>(m_entry_step) * m_position)));
  }
  SetFace(CStringUTF8(kBack), 0);
  SetFace(CStringUTF8(kBar), 0);

  // The message voices stop; the background voice (channel 0) goes on.
  if (CScriptVM* vm = Machine()) {
    audio::CFuncVoice voice(*vm);
    for (int32_t channel = 1; channel < m_context.VoiceChannelCount; ++channel) voice.Stop(channel, true);
  }
  if (manager != nullptr) {
    CVUMAWinApp* app = GetApp();
    CAppTask* tasks = app != nullptr ? app->GetTaskList() : nullptr;
    if (CMusicVoiceTask* task = manager->GetMusicVoiceTask(); task != nullptr && tasks != nullptr) {
      tasks->Remove(task);
    }
    if (CAdvComicAudioManager* audio = manager->GetAudioManager()) audio->UpdateMusicVolume(0);
  }

  for (int32_t row = 0; row < kBacklogRows; ++row) FillRow(FirstEntry() - row, row);

  // A negative time would turn into a huge unsigned duration, so it is raised to 0.
  const uint32_t d = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
  m_parent->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, 0, 0, SpriteAnimeStep::Visible{1}));
  m_parent->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, d, SpriteAnimeStep::Alpha{0.0f, 1.0f}));
  m_sync->AddSprite(m_parent);
  RunSync();

  if (manager != nullptr) {
    if (CStyleObject* back = Find(CStringUTF8(kBack))) {
      // The pointer starts on the back button, so the next idle hit test can focus it and the
      // arrow keys have a place to start from.
      const platform::Point at = ElementAnchor(*back);
      manager->WarpMouse(at.x, at.y);
    }
  }
  return true;
}

// m_parent tells whether Start got as far as taking a container, so it is tested before it is
// cleared. The history flag is set again only if Start found it set, which leaves a game that runs
// without history as it was.
void CExBackLogObject::End() {
  CExPackageRunObject::End();
  SetRunning(false);
  if (m_history_was_on) ChangeFlag(kHistoryFlag, 1);
  m_history_was_on = false;
  ResetWheel();
  if (m_package != nullptr && m_parent != nullptr) m_package->NotifyNamedObjects();
  if (m_parent != nullptr) m_parent->SetVisible(0);
  m_parent = nullptr;
  SetRedrawFlag();
}

// Puts one entry into one row, or hides the row if the history has none for that index. Filling
// runs the entry's record, so it costs more than a redraw and can have the side effects of a
// script.
void CExBackLogObject::FillRow(int32_t entry_index, int32_t row) {
  CStyleObject* group = Find(CStringUTF8(std::to_string(row)));
  CBacklogList* history = History();
  CBacklogEntry* entry = history != nullptr && entry_index >= 0 ? history->GetEntry(entry_index) : nullptr;
  if (entry == nullptr) {
    if (group != nullptr) group->SetVisible(0);
    return;
  }
  if (group != nullptr) group->SetVisible(1);
  // The replay below may open a screen or change the history: what the
  // entry holds is read first.
  const CStringUTF8 name = entry->value.GetText();
  const bool voiced = entry->voice_mark != 0;
  std::vector<uint8_t> code = entry->code;
  ShowWhole(Find(RowPath(row, ":name")), name);
  // State 0 also serves a barred jump button, since SetElementState turns it into 3.
  SetElementState(RowPath(row, ":jmp"), 0);
  SetElementState(RowPath(row, ":voice"), 0);
  if (CStyleObject* voice = Find(RowPath(row, ":voice"))) voice->SetVisible(voiced ? 1 : 0);
  const CStringUTF8 text = ReplayEntry(m_context, std::move(code));
  ShowWhole(Find(RowPath(row, ":text")), text);
}

// Expects a position already within 0 and m_last_position. It replays the record of each filled
// row, which is why the callers skip it when the position does not change.
void CExBackLogObject::SetPositionTo(float position) {
  m_position = position;
  if (CScrollBarStyleObject* bar = Bar()) {
    bar->SetPosition(static_cast<int32_t>(std::trunc(static_cast<float>(m_entry_step) * m_position)));
  }
  for (int32_t row = 0; row < kBacklogRows; ++row) FillRow(FirstEntry() - row, row);
  SetRedrawFlag();
}

void CExBackLogObject::PlayCloseAnime() {
  if (m_parent == nullptr) return;
  const uint32_t d = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
  m_parent->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, d, SpriteAnimeStep::Alpha{1.0f, 0.0f}));
  // Hiding is timed at d, when the fade ends; any earlier would cut the fade off.
  m_parent->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, d, d, SpriteAnimeStep::Visible{0}));
  m_sync->AddSprite(m_parent);
  RunSync();
}

// Stops the screen but restores nothing itself; the history flag and the container wait for End.
void CExBackLogObject::Close() {
  PlayCloseAnime();
  SetRunning(false);
}

void CExBackLogObject::OnMouseWheel(int32_t notches) {
  ResetWheel();
  if (notches == 0) return;
  const int32_t now = static_cast<int32_t>(std::trunc(m_position));
  // One entry per call whatever the number of notches: a count of 3 still moves by one.
  int32_t next = notches > 0 ? now - 1 : now + 1;
  // Scrolling on past the end closes the screen. When all entries fit, the last position is 0 and
  // the first turn that way closes it.
  if (next > m_last_position) {
    Close();
    return;
  }
  next = std::max(0, next);
  if (static_cast<float>(next) != m_position) SetPositionTo(static_cast<float>(next));
}

void CExBackLogObject::JumpBarToPoint(int32_t x, int32_t y) {
  // Set before any early return, because a drag that begins on the knob measures from this point.
  m_drag_y = y;
  CScrollBarStyleObject* bar = Bar();
  if (bar == nullptr) return;
  // The knob's logical rectangle.
  const render::SpritePoint top_left = bar->GetAnchorPoint(1);
  const render::SpritePoint bottom_right = bar->GetAnchorPoint(2);
  if (x >= top_left.x && x < bottom_right.x && y >= top_left.y && y < bottom_right.y) return;
  const int32_t centre = (top_left.y + bottom_right.y) / 2;
  // Whole entries between the knob's centre and the press: with a step of 20, a centre at 100 and
  // a press at 165, 65 / 20 moves on by 3. Less than one step away gives 0 and nothing moves.
  const int32_t d = (y - centre) / m_entry_step;
  const float next = std::clamp(m_position + static_cast<float>(d), 0.0f, static_cast<float>(m_last_position));
  if (next != m_position) SetPositionTo(next);
}

// While a button is held, only a bar drag is followed and m_pressed stays as it is, so the release
// acts on the pressed element even if the pointer has left it. Otherwise m_pressed follows the
// pointer, and the faces of the old and new element change with it.
void CExBackLogObject::OnIdle() {
  const platform::Point at = LogicalPointer();
  if (m_press) {
    if (m_pressed == CStringUTF8(kBar) && m_last_position > 0) {
      // Movement below one step gives 0 and leaves m_drag_y alone, so slow drags add up until they
      // reach a step.
      const int32_t d = (at.y - m_drag_y) / m_entry_step;
      if (d != 0) {
        const int32_t next = std::clamp(static_cast<int32_t>(std::trunc(m_position)) + d, 0, m_last_position);
        if (static_cast<float>(next) != m_position) {
          SetPositionTo(static_cast<float>(next));
          // The start point moves to the pointer, dropping the remainder: 50 pixels at a step of
          // 20 scroll by 2, and the last 10 do not count toward the next step.
          m_drag_y = at.y;
        }
      }
    }
  } else if (m_package != nullptr) {
    const CStringUTF8 path = m_package->HitTestName(at.x, at.y);
    if (!(path == m_pressed)) {
      if (!m_pressed.str().empty()) SetElementState(m_pressed, 0);
      m_pressed = path;
      if (!m_pressed.str().empty()) SetElementState(m_pressed, 1);
      SetRedrawFlag();
    }
  }
  // Gives up the processor briefly so that idling does not spin.
  if (CVUMAWinApp* app = GetApp()) app->Sleep(1);
}

// States used here: 0 at rest, 1 hover, 2 pressed, 3 barred jump. The corrections come before the
// hover sound, so a bar with nothing to scroll and a barred jump button stay silent.
void CExBackLogObject::SetElementState(const CStringUTF8& path, int32_t state) {
  if (state == 1 && !CursorShown()) return;
  if (path == CStringUTF8(kBar) && m_last_position == 0) state = 0;
  if (SecondPart(path) == "jmp" && TestFlag(kNoJumpFlag)) state = 3;
  if (state == 1 && IsAdvPresentation(m_context)) {
    // A game that names no hover sound hears none (and is told nothing).
    if (CScriptVM* vm = Machine(); vm != nullptr && !m_context.CursorOverSound.IsEmpty()) {
      audio::CFuncEffect(*vm).Play(m_context.CursorOverSound, 0, 0, true);
    }
  }
  SetFace(path, state);
}

// Phase 1 is the press; any other value counts as the release. The press chooses the element and
// the release carries out its action, using m_pressed and not the path passed in.
void CExBackLogObject::OnButtonEvent(const CStringUTF8& path, int32_t x, int32_t y, uint8_t phase) {
  m_press = phase == 1;
  CExTempManager* manager = CurrentTempManager();
  if (phase == 1) {
    if (path.str().empty()) return;
    if (path == CStringUTF8(kBar)) {
      if (m_last_position == 0) return;
      JumpBarToPoint(x, y);
    }
    if (SecondPart(path) == "jmp" && TestFlag(kNoJumpFlag)) return;
    if (CAdvComicAudioManager* audio = manager != nullptr ? manager->GetAudioManager() : nullptr) {
      audio->PlayPresetEffect1();
    }
    m_pressed = path;
    SetElementState(m_pressed, 2);
    SetRedrawFlag();
    return;
  }
  if (m_pressed.str().empty()) return;
  // A copy, so the path stays the same through the dialog and the steps after it even if m_pressed
  // changes.
  const CStringUTF8 pressed = m_pressed;
  if (pressed == CStringUTF8(kBack)) {
    Close();
    return;
  }
  if (FirstPart(pressed) == "base") return;
  const int32_t row = RowOf(pressed);
  if (row < 0) return;
  // Same reckoning as in SetPositionTo: with FirstEntry at 2, row 1 stands for entry 1.
  const int32_t entry = FirstEntry() - row;
  CScriptVM* vm = Machine();
  if (SecondPart(pressed) == "jmp") {
    if (TestFlag(kNoJumpFlag) || manager == nullptr || vm == nullptr) return;
    const int32_t answer = manager->RunLocalDialog(*vm, kBacklogJumpDialogKind, m_parent);
    // Answer 0 declines: the button goes back to rest and the screen stays open.
    if (answer == 0) {
      SetElementState(pressed, 0);
      SetRedrawFlag();
      return;
    }
    PlayCloseAnime();
    CExSysInfo* info = manager->GetSysInfo();
    if (info != nullptr && info->GetInt(CStringUTF8("System:AutoSave")) != 0) {
      if (CExSaveLoad* saves = manager->GetSaveLoad()) {
        // The auto save takes the capture record, so the capture must exist before it and is
        // cleared only afterwards.
        manager->EnsureCapture();
        saves->AutoSave(*vm, manager->GetCaptureRecord());
      }
    }
    manager->ClearCapture();
    // Read marks and flags are saved before the jump is armed, since the jump restarts the script
    // at the entry and does not come back here.
    manager->SaveReadTextAndFlags();
    static_cast<BacklogJumpTask&>(*m_jump).Arm(entry);
    // The screen stops at once, while the armed task waits until no modal loop is running.
    SetRunning(false);
    return;
  }
  if (SecondPart(pressed) == "voice") {
    // Opening and scrolling replay the rows from top to bottom, so the last record run may belong
    // to another row. Filling this row again makes its record the latest before the queued voice
    // is played.
    FillRow(entry, row);
    if (vm != nullptr) audio::CFuncVoice(*vm).PlayQueued(kBacklogVoiceChannel);
    SetElementState(pressed, 0);
    SetRedrawFlag();
  }
}

void CExBackLogObject::OnDecide(uint8_t pressed) {
  const platform::Point at = LogicalPointer();
  OnButtonEvent(m_package != nullptr ? m_package->HitTestName(at.x, at.y) : CStringUTF8(), at.x, at.y,
                pressed);
}

// Same path as OnDecide, but the hit test uses the touch point and not the pointer.
void CExBackLogObject::OnTap(int32_t x, int32_t y, uint8_t pressed) {
  OnButtonEvent(m_package != nullptr ? m_package->HitTestName(x, y) : CStringUTF8(), x, y, pressed);
}

// The press only plays the sound; the screen closes on the release.
void CExBackLogObject::OnCancel(uint8_t pressed) {
  if (pressed == 1) {
    CExTempManager* manager = CurrentTempManager();
    if (CAdvComicAudioManager* audio = manager != nullptr ? manager->GetAudioManager() : nullptr) {
      audio->PlayPresetEffect2();
    }
    return;
  }
  Close();
}

// ---- Keyboard focus ----

bool CExBackLogObject::RowVisible(int32_t row) const {
  // The range test lets callers pass a neighbouring row unchecked, as OnDownKey does with row + 1
  // on the last row.
  if (row < 0 || row >= kBacklogRows) return false;
  const CStyleObject* group = Find(CStringUTF8(std::to_string(row)));
  return group != nullptr && group->IsVisible();
}

bool CExBackLogObject::VoiceVisible(int32_t row) const {
  // FillRow hides just the group of an empty row and leaves its voice button as it was, so the row
  // is tested first.
  if (!RowVisible(row)) return false;
  const CStyleObject* voice = Find(RowPath(row, ":voice"));
  return voice != nullptr && voice->IsVisible();
}

// Not always row 0: a single entry in three rows sits in the last one, giving "2:jmp". Empty when
// no row is shown, which MoveCursorTo ignores.
CStringUTF8 CExBackLogObject::FirstVisibleJump() const {
  for (int32_t row = 0; row < kBacklogRows; ++row) {
    if (RowVisible(row)) return RowPath(row, ":jmp");
  }
  return CStringUTF8();
}

// Leaves m_pressed alone: the focus follows when OnIdle next hit-tests the pointer, which it does
// once the key is up. An anchor of (-1, -1) is taken as no place to go.
void CExBackLogObject::MoveCursorTo(const CStringUTF8& path) const {
  if (path.str().empty()) return;
  const CStyleObject* element = Find(path);
  if (element == nullptr) return;
  const platform::Point at = ElementAnchor(*element);
  if (at.x == -1 && at.y == -1) return;
  MovePointerTo(at);
}

// Walks the column upwards: a voice button leads to its row's jump button, and that to the row
// above, at its voice button if shown. From "0:jmp" or a "base:" element nothing happens.
void CExBackLogObject::OnUpKey(uint8_t pressed) {
  m_press = pressed == 1;
  if (pressed != 1) return;
  if (m_pressed.str().empty()) return MoveCursorTo(CStringUTF8(kBack));
  const int32_t row = RowOf(m_pressed);
  if (row < 0) return;
  if (SecondPart(m_pressed) == "voice") return MoveCursorTo(RowPath(row, ":jmp"));
  if (SecondPart(m_pressed) != "jmp" || row == 0 || !RowVisible(row - 1)) return;
  MoveCursorTo(VoiceVisible(row - 1) ? RowPath(row - 1, ":voice") : RowPath(row - 1, ":jmp"));
}

// The reverse walk: jump button, then the row's voice button if shown, then the next row's jump
// button.
void CExBackLogObject::OnDownKey(uint8_t pressed) {
  m_press = pressed == 1;
  if (pressed != 1) return;
  if (m_pressed.str().empty()) return MoveCursorTo(CStringUTF8(kBack));
  const int32_t row = RowOf(m_pressed);
  if (row < 0) return;
  if (SecondPart(m_pressed) == "jmp" && VoiceVisible(row)) return MoveCursorTo(RowPath(row, ":voice"));
  if (SecondPart(m_pressed) != "jmp" && SecondPart(m_pressed) != "voice") return;
  if (RowVisible(row + 1)) MoveCursorTo(RowPath(row + 1, ":jmp"));
}

// Moves from back to the bar and from there to the rows; without a knob the bar is skipped.
// OnRightKey goes the other way.
void CExBackLogObject::OnLeftKey(uint8_t pressed) {
  m_press = pressed == 1;
  if (pressed != 1) return;
  if (m_pressed.str().empty()) return MoveCursorTo(CStringUTF8(kBack));
  if (m_pressed == CStringUTF8(kBar)) return MoveCursorTo(FirstVisibleJump());
  if (m_pressed == CStringUTF8(kBack)) {
    MoveCursorTo(BarHasKnob() ? CStringUTF8(kBar) : FirstVisibleJump());
  }
}

void CExBackLogObject::OnRightKey(uint8_t pressed) {
  m_press = pressed == 1;
  if (pressed != 1) return;
  if (m_pressed.str().empty()) return MoveCursorTo(CStringUTF8(kBack));
  if (m_pressed == CStringUTF8(kBar)) return MoveCursorTo(CStringUTF8(kBack));
  if (RowOf(m_pressed) >= 0) MoveCursorTo(BarHasKnob() ? CStringUTF8(kBar) : CStringUTF8(kBack));
}

// ---- CExBackLog ----

void CExBackLog::CreateObject() {
  MakeObject(
      [&]() -> std::unique_ptr<CExPackageRunObject> {
        CStylePackage* package = FindScreenPackage(m_context, CExBackLogObject::kPackageName);
        // A missing package is let through here: Start looks for it again and reports it if it is
        // still not there. A package that is found has its elements checked at once.
        if (package != nullptr) {
          RequirePackage(m_context, CExBackLogObject::kPackageName,
                         {kBack, kBar, "0", "0:name", "0:text", "0:voice", "0:jmp", "1", "1:name",
                          "1:text", "1:voice", "1:jmp", "2", "2:name", "2:text", "2:voice", "2:jmp"},
                         kCreateFailed);
        }
        return std::make_unique<CExBackLogObject>(m_context, package);
      },
      kCreateFailed);
}

CExBackLogObject* CExBackLog::GetBackLogObject() const {
  return static_cast<CExBackLogObject*>(m_object.get());
}

}  // namespace gamemode
