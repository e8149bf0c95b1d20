/*
 * Keeps one module slot per known id, filled on demand by creators that the whole process shares,
 * and forwards library requests to m_caller. CellOf turns ids into array positions 0 to 6 for both
 * arrays. A creator must be registered before GetOrCreateModule can fill an empty slot; until then
 * the call returns null, and a later call tries again.
 */
#include "core/app/ex_context.h"

#include "core/base/exceptions.h"

void ExModule::Execute(CScriptVM&, CScript&) {}

namespace {

// Creators by cell index, for every context of the process.
std::array<ExContext::ModuleCreator, 7>& Creators() {
  // Built on first use, so a creator can be registered even during static initialisation.
  static std::array<ExContext::ModuleCreator, 7> creators;
  return creators;
}

}  // namespace

CStringUTF8 ExContext::LibraryName(int32_t number) const {
  auto it = m_libraries.find(number);
  return it == m_libraries.end() ? CStringUTF8() : it->second;
}

void ExContext::ReloadLibrary(int32_t number) {
  auto it = m_libraries.find(number);
  if (it == m_libraries.end() || !m_caller) return;
  // A library named "abc" is passed as "abc.lib"; true asks for a reload, and UnloadLibrary passes
  // false.
  m_caller(it->second + CStringUTF8(".lib"), number, true);
}

void ExContext::UnloadLibrary(int32_t number) {
  auto it = m_libraries.find(number);
  if (it == m_libraries.end() || !m_caller) return;
  m_caller(it->second + CStringUTF8(".lib"), number, false);
}

int ExContext::CellOf(int32_t id) {
  switch (id) {
    case kTempManager:
      return 0;
    case kFadeManager:
      return 1;
    case kAudioManager:
      return 2;
    case kImageManager:
      return 3;
    case kCharManager:
      return 4;
    case kCrossAnime:
      return 5;
    case kPackage:
      return 6;
    default:
      return -1;
  }
}

bool ExContext::IsModuleId(int32_t id) {
  // The unsigned cast rejects negative ids too: -1 becomes 4294967295.
  return static_cast<uint32_t>(id) <= 99 && CellOf(id) >= 0;
}

void ExContext::SetModuleCreator(int32_t id, ModuleCreator creator) {
  const int cell = CellOf(id);
  if (cell >= 0) Creators()[static_cast<size_t>(cell)] = std::move(creator);
}

bool ExContext::HasModuleCreator(int32_t id) {
  const int cell = CellOf(id);
  return cell >= 0 && static_cast<bool>(Creators()[static_cast<size_t>(cell)]);
}

ExModule* ExContext::GetModule(int32_t id) const {
  const int cell = CellOf(id);
  return cell >= 0 ? m_cells[static_cast<size_t>(cell)].get() : nullptr;
}

ExModule* ExContext::GetOrCreateModule(int32_t id, CScriptVM& vm) {
  const int cell = CellOf(id);
  if (cell < 0) return nullptr;
  std::unique_ptr<ExModule>& slot = m_cells[static_cast<size_t>(cell)];
  if (slot) return slot.get();
  const ModuleCreator& creator = Creators()[static_cast<size_t>(cell)];
  if (!creator) return nullptr;
  std::unique_ptr<ExModule> made = creator(vm);
  // Only the fade and image managers raise an error here; another id returns null and its slot
  // stays empty.
  if (!made) {
    if (id == kFadeManager) {
      throw CExecException("拡張フェードマネージャーオブジェクトの作成に失敗しました。");
    }
    if (id == kImageManager) {
      throw CExecException("拡張イメージマネージャーオブジェクトの作成に失敗しました。");
    }
    return nullptr;
  }
  // The slot is filled only after the creator returns, so a creator that throws leaves it empty.
  // One that asks for its own id would be entered again.
  slot = std::move(made);
  return slot.get();
}

void ExContext::SetModule(int32_t id, std::unique_ptr<ExModule> module) {
  const int cell = CellOf(id);
  if (cell >= 0) m_cells[static_cast<size_t>(cell)] = std::move(module);
}

void ExContext::ReleaseModules() {
  // Released in this order, not by cell: the audio manager, cell 2, goes after the image,
  // character and cross-animation modules.
  for (int32_t id : {kTempManager, kFadeManager, kImageManager, kCharManager, kCrossAnime,
                     kAudioManager, kPackage}) {
    m_cells[static_cast<size_t>(CellOf(id))].reset();
  }
}
