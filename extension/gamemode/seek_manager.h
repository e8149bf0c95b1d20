#pragma once
// CSeekManager: the rewind points of a play-through, one per message marker
// passed, each with the marker's flag snapshot and the variable table as they
// were there. The seek bar, the system menu and the screens' step back jump
// to a point; a save slot and the resume slot keep the points in a seek file
// ("%SAVE%<mode>_NNNN.seek", seek_file.h). Everything works only while the
// seek switch is on.
//
// Recording: consecutive points share one variable-table record while the
// Local bank and the flag word are unchanged (the Global bank takes no part).
// A point is named by (first value of its "message stack" record, message id);
// passing the same message again updates that point in place. Bit 0x1000 of
// the flag word suspends recording; bit 0x2000 is never stored in a record.
//
// A jump to point i keeps points 0..i and the records up to the highest one a
// remaining point still uses (a point updated in place may use a later record
// than the points after it), restores the tables of point i, keeps the Global
// bank, and throws the resume event (which runs script library 3). A jump to
// an index outside the list does nothing.
//
// A seek file that does not exist loads as an empty history; a damaged one
// also, with the read message. Saving is atomic.
//
// A cell of the template manager (its sub-command 8), made with its context;
// the VM comes with each call. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app/ex_context.h"
#include "core/base/string_utf8.h"
#include "extension/gamemode/seek_file.h"
#include "extension/gamemode/template_context.h"
#include "script/script_vm.h"

namespace gamemode {

class CSeekManager : public ExModule {
 public:
  // `context` must outlive the manager.
  explicit CSeekManager(const TemplateContext* context);
  CSeekManager(const CSeekManager&) = delete;
  CSeekManager& operator=(const CSeekManager&) = delete;
  ~CSeekManager() override;

  // Makes every message marker of this manager's VM call RecordPoint (one
  // manager at a time); destroying the connected manager disconnects it.
  void ConnectToMarkers();

  // Template sub-command 8: pops the sub number and its arguments. 0 (n) save
  // file n; 1 (n) load file n; 2 clear; 3 push the current index; 4 (kind)
  // push the previous point of that kind; 5 push the current kind; 6 (index)
  // jump. A bare message from inside is rethrown with the script trace.
  void Execute(CScriptVM& vm, CScript& script) override;

  // The message marker's hook (kind operand).
  void RecordPoint(CScriptVM& vm, int32_t kind);
  // False when the file could not be written (shown); true with seek off.
  bool SaveSeekFile(CScriptVM& vm, int32_t number);
  void LoadSeekFile(CScriptVM& vm, int32_t number);
  void ClearPoints();
  // The nearest point of `kind` before the current one, -1 when none.
  int32_t FindPreviousPoint(uint8_t kind) const;
  // Does not return for a valid index (the resume event); nothing otherwise.
  void JumpTo(CScriptVM& vm, int32_t index);

  // Index and kind of the current point, -1 without one.
  int32_t GetCurrentIndex() const;
  int32_t GetCurrentKind() const;

  CStringUTF8 GetSeekFileName(int32_t number) const;
  size_t GetPointCount() const { return m_points.size(); }
  const SeekPoint& GetPoint(size_t i) const { return *m_points[i]; }
  size_t GetRecordCount() const { return m_records.size(); }
  const CVariableTable& GetRecord(size_t i) const { return m_records[i]; }

 private:
  bool SeekOn() const { return m_context != nullptr && m_context->SeekButtonsEnabled; }
  void AddToIndex(SeekPoint* point);
  void RebuildIndex();

  const TemplateContext* m_context;
  std::map<std::string, std::map<uint32_t, SeekPoint*>> m_index;
  std::vector<std::unique_ptr<SeekPoint>> m_points;
  std::vector<CVariableTable> m_records;
  SeekPoint* m_current = nullptr;
};

}  // namespace gamemode
