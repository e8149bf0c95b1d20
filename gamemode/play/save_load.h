#pragma once
// CExSaveLoad: the save/load module, the template manager's sub-command 3.
// It owns the slot index "%SAVE%<mode>_saveload.json" in memory and
// everything a save or a load of a slot does.
//
// Slots: 0-49 manual (ten pages of five), 50-54 a ring of automatic saves;
// slot n keeps its files under number n + 1: the thumbnail
// "<mode>_thumb%d.dat", the seek file "<mode>_%04d.seek" and the flag file
// "<mode>_SaveData%03d.dat" (names lower-cased in the save folder). The
// resume point uses number 99 and has no thumbnail and no index entry.
//
// Index document, members in this order: "new" and "auto" (the manual and
// automatic slot saved last, -1 for none), the entries "0" to "59" (each
// "flag", "year", "month", "day", "hour", "min", "sec", "comment") and
// "resume" ({"flag": ...}). Members are addressed by colon paths ("new",
// "12:flag").
//
// What the player keeps is never lost on the way:
// - a slot save writes the thumbnail, the seek file and the flag files
//   first; only when every one is written does the index entry change, and
//   the index is then written at once (also after a delete and a resume
//   save), so a failed save never leaves a slot claiming files it lacks;
// - the index is written atomically; a failure is shown with the file name
//   and the old file stays;
// - an index file that cannot be read or parsed is renamed "<name>.broken"
//   (the next free "<name>.broken<N>" when that exists), reported once, and
//   the default index is used, so the next save never overwrites the only
//   list of the player's slots.
//
// Sub-commands (Execute pops the sub number, then its arguments): 0 push the
// screen (no save source: a save takes the template manager's capture); 1 (sprite, text) automatic save; 2 push 1 when a resume point
// exists, else 0; 3 resume save; 4 resume load; 5 (n) numbered save; 6 (n)
// numbered load. Other numbers do nothing.
//
// Flag word bits: 0x4 is set while a game is in progress (a slot save needs
// it); 0x1000 marks a section where nothing is recorded (automatic saves and
// the resume save do nothing there).
//
// Main thread only. A load that succeeds does not return (the resume event).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/ex_context.h"
#include "core/base/profile_json_document.h"
#include "core/base/string_utf8.h"
#include "extension/gamemode/module_factory.h"
#include "extension/gamemode/temp_manager.h"
#include "extension/gamemode/template_context.h"
#include "gamemode/play/document_flags.h"
#include "script/script_value.h"

class CScriptVM;

namespace gamemode {

class CSeekManager;
class CExSaveLoadObject;

inline constexpr const char* kSaveLoadCreateFailed = "セーブロードオブジェクトの作成に失敗しました。";
inline constexpr const char* kIndexMemberMissing = "%s がありません";
inline constexpr const char* kIndexCreateFailed = "%s の作成に失敗しました。";
inline constexpr const char* kIndexReadFailed = "%s の読み込みに失敗しました。";

inline constexpr int32_t kManualSlotCount = 50;
inline constexpr int32_t kFirstAutoSlot = 50;
inline constexpr int32_t kAutoSlotCount = 5;
inline constexpr int32_t kIndexEntryCount = 60;
inline constexpr int32_t kResumeFileNumber = 99;
inline constexpr int32_t kCommentLength = 22;

// A local date and time as a save stamps it.
struct LocalTime {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t min = 0;
  int32_t sec = 0;
};
using LocalTimeSource = std::function<LocalTime()>;
// The local time of the engine clock (the system's, or a headless run's
// fixed epoch plus its clock).
LocalTime SystemLocalTime();

// The comment of a save from the message text: characters (not bytes), at
// most 22 counted; "\n" dropped; "\r" dropped and flips a switch under which
// characters ride along uncounted; a text of more than 22 characters in all
// gets "…" in place of the comment's last character (an empty comment stays
// empty).
CStringUTF8 BuildSaveComment(const CStringUTF8& text);

// The index a save folder without one starts with.
std::unique_ptr<IProfileJsonObject> MakeDefaultSlotIndex();

// The node a colon path names: no part is the root; each part is a member of
// the node before. Null when a member is missing (`missing` gets its name).
IProfileJson* FindIndexNode(const std::vector<std::string>& parts, CProfileJsonDocument& index,
                            std::string* missing = nullptr);

class CExSaveLoad : public ExModule, public ISaveLoadServices {
 public:
  // `manager` (may be null in tests) gives the seek manager and the screens.
  CExSaveLoad(TemplateContext& context, CExTempManager* manager);
  ~CExSaveLoad() override;

  // Reads the index and builds the screen object when "saveload" and
  // "saveload_box" are registered (else at the first opening); a bare
  // message thrown while it is built passes on.
  void CreateObject();

  // The screen object (null while its packages are not registered).
  CExSaveLoadObject* GetScreenObject();
  // Opens the screen modally with `source` as its save source (null: none,
  // a save then takes EnsureCapture's record). Returns when it has closed;
  // a load does not return. Missing packages: shown once, nothing opens.
  void RunScreen(const CaptureRecord* source);

  void Execute(CScriptVM& vm, CScript& script) override;

  // Saves into the next automatic slot (50, 51, ... 54, 50); nothing under
  // flag 0x1000. `avoid` (a slot being loaded) is skipped over.
  void AutoSave(CScriptVM& vm, const CaptureRecord& record, int32_t avoid = -1);
  // The slot AutoSave would write next.
  int32_t NextAutoSlot(int32_t avoid = -1);
  // Saves one slot; false when refused or when a file could not be written
  // (the index then stays as it was).
  bool SaveToSlot(CScriptVM& vm, int32_t slot, const CaptureRecord& record);
  // Marks a slot free (its files stay) and writes the index.
  void DeleteSlot(int32_t slot);
  void SaveResume(CScriptVM& vm);
  void LoadResume(CScriptVM& vm);
  bool HasResume();
  // Seek file and flag file n (no index entry, no thumbnail).
  void SaveNumbered(CScriptVM& vm, int32_t n);
  void LoadNumbered(CScriptVM& vm, int32_t n);

  // Index values by colon path: booleans 0/1, reals x 100, integers as they
  // are, strings as text; a missing member is shown ("%s がありません" with
  // the script trace when a VM is given) and reads 0 / writes nothing. A
  // write never changes a member's type.
  CScriptValue GetIndexValue(const CStringUTF8& path, CScriptVM* vm = nullptr);
  void SetIndexValue(const CScriptValue& value, const CStringUTF8& path, CScriptVM* vm = nullptr);
  int32_t GetIndexInt(const std::string& path) { return GetIndexValue(CStringUTF8(path)).GetIntDeref(); }

  // ISaveLoadServices.
  void GetThumbSize(int32_t& width, int32_t& height) const override;
  void WriteSaveLoadJson() override;
  void LoadSaveLoadJson() override;
  void MarkResumePoint() override;
  // WriteSaveLoadJson's answer: false when the file could not be written.
  bool WriteIndex();

  CStringUTF8 IndexFileName() const;
  CStringUTF8 SlotFileName(const char* tail, int32_t number) const;
  CProfileJsonDocument& Index() { return *m_index; }

  // Tests: the clock of the save stamps and the seek manager to use (null:
  // the template manager's).
  void SetLocalTimeSource(LocalTimeSource source) { m_local_time = std::move(source); }
  void SetSeekManager(CSeekManager* seek) { m_seek = seek; }

 private:
  CSeekManager* SeekManager() const;
  // Seek file then flag file `number`; false when either failed.
  bool SaveSeekAndFlags(CScriptVM& vm, int32_t number);
  void ShowMissing(const std::string& name, CScriptVM* vm);

  TemplateContext& m_context;
  CExTempManager* m_manager;
  std::unique_ptr<CExSaveLoadObject> m_object;
  bool m_missing_reported = false;
  CSeekManager* m_seek = nullptr;
  std::unique_ptr<CProfileJsonDocument> m_index;
  LocalTimeSource m_local_time;
};

// The template manager's creator of the cell: the module with its index read.
std::unique_ptr<ExModule> MakeSaveLoad(const ModuleCreateArgs& args);

}  // namespace gamemode
