/*
 * Keeps a history of message markers, writes and reads it as seek files, and jumps back into it.
 * m_points owns the points in the order they were first passed, and each refers by number to an
 * entry of m_records, which several points may share. m_index and m_current hold plain pointers
 * into m_points, so code that removes points must also mend both. RecordPoint grows the lists,
 * JumpTo cuts them and restores the tables, and Execute maps the script's sub numbers to these
 * methods.
 */
#include "extension/gamemode/seek_manager.h"

#include <algorithm>

#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "extension/gamemode/ex_func_flag.h"
#include "script/modules/save_files.h"
#include "script/script_host.h"
#include "script/seek_recorder.h"

namespace gamemode {

namespace {

constexpr uint32_t kFlagSeekSuspended = 0x1000;
constexpr uint32_t kFlagNotRecorded = 0x2000;

CSeekManager* g_connected = nullptr;  // the manager the message markers call

// The text a point is indexed under: the first value of its "message stack"
// record (the bottom script's name).
std::string PointText(const SeekPoint& point) {
  for (const CFlagRecord& record : point.flags.GetRecords()) {
    if (record.name.view() == "message stack") {
      return record.values.empty() ? std::string() : std::string(record.values[0].GetText().view());
    }
  }
  // Points without a usable record share this one empty key, so among them the message id alone
  // decides whether a point is updated or added.
  return std::string();
}

// The marker is not compared, since each point keeps its own in message_id; otherwise hardly any
// two messages could share a record. The size check also keeps the loop inside b's bank.
bool SameLocals(const CVariableTable& a, const CVariableTable& b) {
  if (a.flag_word != b.flag_word || a.bank0.size() != b.bank0.size()) return false;
  for (size_t i = 0; i < a.bank0.size(); ++i) {
    if (a.bank0[i].Differs(b.bank0[i])) return false;
  }
  return true;
}

}  // namespace

CSeekManager::CSeekManager(const TemplateContext* context) : m_context(context) {}

CSeekManager::~CSeekManager() {
  // A manager whose place was taken by a later ConnectToMarkers must not remove its successor's
  // recorder. The connected one must remove its own, because the recorder holds this pointer.
  if (g_connected != this) return;
  script::SetSeekRecorder({});
  g_connected = nullptr;
}

void CSeekManager::ConnectToMarkers() {
  g_connected = this;
  script::SetSeekRecorder([this](CScriptVM& vm, int32_t kind) { RecordPoint(vm, kind); });
}

// Number 7 gives the ending "_0007.seek". The result can be empty, which the callers check before
// they touch a file.
CStringUTF8 CSeekManager::GetSeekFileName(int32_t number) const {
  return ModeFileName(m_context ? m_context->PresentationMode : CStringUTF8(), "_%04d.seek",
                      number);
}

// ---- Recording ----

void CSeekManager::RecordPoint(CScriptVM& vm, int32_t kind) {
  script::ScriptHost& host = vm.GetHost();
  CVariableTable* table = host.GetVariableTable();
  if (!SeekOn() || table == nullptr || (table->flag_word & kFlagSeekSuspended)) return;
  CFlagTable& snapshot = host.GetSnapshotFlagTable();
  // The stack must be in the snapshot before it is copied, because PointText names the point by
  // the "message stack" record of the copy.
  host.SaveMessageStack(snapshot);
  auto point = std::make_unique<SeekPoint>();
  point->flags.Assign(snapshot);
  point->message_id = table->marker;
  point->kind = static_cast<uint8_t>(kind);

  const uint32_t not_recorded = table->flag_word & kFlagNotRecorded;
  // Bit 0x2000 is taken out of the live word for the comparison and the copy, then put back:
  // 0x2001 is compared and stored as 0x0001, so a change of that bit alone makes no new record.
  table->flag_word &= ~kFlagNotRecorded;
  // The comparison is with the last record alone, so locals that go from A to B and back to A give
  // three records.
  if (m_records.empty() || !SameLocals(m_records.back(), *table)) m_records.push_back(*table);
  table->flag_word |= not_recorded;
  point->record_index = static_cast<int32_t>(m_records.size() - 1);

  auto& by_id = m_index[PointText(*point)];
  auto found = by_id.find(static_cast<uint32_t>(point->message_id));
  if (found != by_id.end()) {
    // The old object is refilled rather than replaced, so its place in m_points and the pointer in
    // m_index stay valid. The current point can therefore lie in the middle of the list.
    SeekPoint* existing = found->second;
    existing->flags = std::move(point->flags);
    existing->record_index = point->record_index;
    existing->kind = point->kind;
    m_current = existing;
    return;
  }
  m_current = point.get();
  by_id.emplace(static_cast<uint32_t>(point->message_id), point.get());
  m_points.push_back(std::move(point));
}

void CSeekManager::AddToIndex(SeekPoint* point) {
  // For two points with the same name and id, as a file may hold, the later one is indexed while
  // both stay in m_points.
  m_index[PointText(*point)][static_cast<uint32_t>(point->message_id)] = point;
}

void CSeekManager::RebuildIndex() {
  m_index.clear();
  for (const auto& point : m_points) AddToIndex(point.get());
}

void CSeekManager::ClearPoints() {
  m_index.clear();
  m_current = nullptr;
  m_points.clear();
  m_records.clear();
}

// ---- Queries ----

int32_t CSeekManager::GetCurrentIndex() const {
  for (size_t i = 0; i < m_points.size(); ++i) {
    if (m_points[i].get() == m_current) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t CSeekManager::GetCurrentKind() const {
  // A found index also proves that m_current is not null, so it is checked before the pointer is
  // followed.
  return GetCurrentIndex() < 0 ? -1 : static_cast<int32_t>(m_current->kind);
}

int32_t CSeekManager::FindPreviousPoint(uint8_t kind) const {
  const int32_t current = GetCurrentIndex();
  // Without a current point, as after LoadSeekFile, the search begins at the end: with 5 points it
  // tries index 4 first, while a current index of 3 makes it start at 2.
  const int32_t from = current < 0 ? static_cast<int32_t>(m_points.size()) : current;
  for (int32_t i = from - 1; i >= 0; --i) {
    if (m_points[static_cast<size_t>(i)]->kind == kind) return i;
  }
  return -1;
}

// ---- Jump ----

void CSeekManager::JumpTo(CScriptVM& vm, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_points.size()) return;
  script::ScriptHost& host = vm.GetHost();
  CVariableTable* table = host.GetVariableTable();
  if (table == nullptr) return;
  // The scripts the point resumes in must load and hold its positions (a
  // point read from a file may name a script the game no longer has); a
  // refused point changes nothing.
  if (auto* doc = dynamic_cast<CVUMAWinDoc*>(&host)) {
    try {
      (void)doc->LoadMessageStack(m_points[static_cast<size_t>(index)]->flags);
    } catch (const CExecException& error) {
      host.ShowMessageBox(CStringUTF8(error.GetString()), 0);
      return;
    }
  }

  // The points after the target go, then every record no remaining point uses
  // any more (only those above the highest index still in use).
  const size_t keep = static_cast<size_t>(index) + 1;
  // This has to run before the resize, which frees the points that m_current is compared with.
  for (size_t i = keep; i < m_points.size(); ++i) {
    if (m_points[i].get() == m_current) m_current = nullptr;
  }
  m_points.resize(keep);
  int32_t highest = 0;
  // If the kept points use records 0, 4 and 2, five records stay. Cutting after the target's
  // record 2 would leave the middle point without its record.
  for (const auto& point : m_points) highest = std::max(highest, point->record_index);
  if (static_cast<size_t>(highest) + 1 < m_records.size()) {
    m_records.resize(static_cast<size_t>(highest) + 1);
  }
  RebuildIndex();

  const SeekPoint& target = *m_points[static_cast<size_t>(index)];
  // Every index comes from recording or from a checked file.
  const CVariableTable& record = m_records.at(static_cast<size_t>(target.record_index));
  CExFuncFlag flags(vm, m_context);
  flags.RestoreKeepingGlobals([&] {
    table->CopyValues(record);
    // Set after the copy and from the point, because a shared record was taken at an earlier
    // message.
    table->marker = target.message_id;
    host.GetSnapshotFlagTable().Assign(target.flags);
  });
  host.ThrowExceptionEvent(script::kEventResume);
}

// ---- Files ----

bool CSeekManager::SaveSeekFile(CScriptVM& vm, int32_t number) {
  if (!SeekOn()) return true;
  std::vector<SeekPoint> points;
  points.reserve(m_points.size());
  for (const auto& point : m_points) points.push_back(*point);
  const std::vector<uint8_t> bytes = gamemode::EncodeSeekFile(points, m_records);
  const CStringUTF8 name = GetSeekFileName(number);
  if (name.IsEmpty() || !script::WriteSaveFile(name, bytes)) {
    vm.GetHost().ShowMessageBox(FormatString("%s の作成に失敗しました。", name), 0);
    return false;
  }
  return true;
}

void CSeekManager::LoadSeekFile(CScriptVM& vm, int32_t number) {
  if (!SeekOn()) return;
  ClearPoints();
  const CStringUTF8 name = GetSeekFileName(number);
  if (name.IsEmpty() || !script::SaveFileExists(name)) return;
  std::vector<uint8_t> bytes;
  std::vector<SeekPoint> points;
  std::vector<CVariableTable> records;
  if (!script::ReadSaveFile(name, bytes) || !gamemode::DecodeSeekFile(bytes, points, records)) {
    vm.GetHost().ShowMessageBox(FormatString("%s の読み込みに失敗しました。", name), 0);
    return;
  }
  for (SeekPoint& point : points) {
    // Each point gets its own heap object, so the pointers in m_index survive the growth of
    // m_points.
    m_points.push_back(std::make_unique<SeekPoint>(std::move(point)));
    AddToIndex(m_points.back().get());
  }
  m_records = std::move(records);
}

// ---- Script surface ----

void CSeekManager::Execute(CScriptVM& vm, CScript& /*script*/) {
  script::ScriptHost& host = vm.GetHost();
  try {
    // The sub number is on top of the stack and its argument below it: a script that pushes 12 and
    // then 6 jumps to point 12.
    switch (vm.PopInt()) {
      case 0:
        SaveSeekFile(vm, vm.PopInt());
        return;
      case 1:
        LoadSeekFile(vm, vm.PopInt());
        return;
      case 2:
        ClearPoints();
        return;
      case 3:
        vm.PushInt(GetCurrentIndex());
        return;
      case 4:
        // The kind is cut to 8 bits just as RecordPoint does it, so 257 looks for kind 1.
        vm.PushInt(FindPreviousPoint(static_cast<uint8_t>(vm.PopInt())));
        return;
      case 5:
        vm.PushInt(GetCurrentKind());
        return;
      case 6: {
        const int32_t index = vm.PopInt();
        if (index < 0 || static_cast<size_t>(index) >= m_points.size()) {
          host.ShowMessageBox(host.FormatScriptError(FormatString("シーク番号 %d は不正です", index)),
                              0);
          return;
        }
        JumpTo(vm, index);
        return;
      }
      default:
        return;
    }
  } catch (const CString& text) {
    throw CExecException(host.FormatScriptError(CStringUTF8(text.GetString())));
  }
}

}  // namespace gamemode
