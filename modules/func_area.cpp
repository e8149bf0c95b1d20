/*
 * Runs the script calls on named area maps. Execute pops the function number, then that call's
 * arguments, and only then touches the registry that AreaRegistry finds on the document. Register
 * files a loaded map under its name, Release erases it, and functions 2 to 5 go through Find,
 * which returns a filed map or throws. The registry owns the maps, so a reference from Find is
 * good only until that name is released.
 */
#include "modules/func_area.h"

#include <memory>

#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "modules/module_args.h"

namespace {

// Null when the host is not a CVUMAWinDoc: Register then returns silently, while Release and Find
// report the name as unknown.
NamedObjectMap<CDocumentObject>* AreaRegistry(script::ScriptHost& host) {
  auto* doc = dynamic_cast<CVUMAWinDoc*>(&host);
  return doc != nullptr ? &doc->GetAreaMaps() : nullptr;
}

}  // namespace

void CFuncArea::Execute(CScript& /*script*/) {
  const int32_t sub = PopInt();
  switch (sub) {
    case 0: {
      const CStringUTF8 file = PopText();
      const CStringUTF8 name = PopText();
      Register(file, name);
      return;
    }
    case 1:
      Release(PopText());
      return;
    case 2:
    case 3:
    case 4:
    case 5: {
      const CStringUTF8 name = PopText();
      const int32_t x = PopInt();
      const int32_t y = PopInt();
      if (sub == 2) {
        // The result is pushed before the lookup can throw, so even the error
        // leaves the stack as the call expects.
        render::CArea* area = nullptr;
        try {
          area = &Find(name);
        } catch (...) {
          PushResult(0);
          throw;
        }
        PushResult(static_cast<int32_t>(area->GetAreaAt(x, y)));
        return;
      }
      render::CArea& area = Find(name);
      if (sub == 3) {
        // The division truncates toward zero before the cast: 250 gives 2.0, while 99 and -99 both
        // give 0.0.
        area.SetScale(static_cast<float>(x / 100), static_cast<float>(y / 100));
      } else if (sub == 4) {
        area.SetPosition(x, y);
      } else {
        area.SetCenter(static_cast<float>(x), static_cast<float>(y));
      }
      return;
    }
    default:
      return;
  }
}

void CFuncArea::Register(const CStringUTF8& file, const CStringUTF8& name) {
  NamedObjectMap<CDocumentObject>* registry = AreaRegistry(m_document);
  if (registry == nullptr) return;
  if (registry->count(name) != 0) Throw(kTaken, name);
  auto entry = std::make_unique<modules::AreaMapObject>();
  // The map is loaded before it is filed, so a failed load destroys the entry here and the name
  // stays free for another try.
  if (!entry->area().LoadAreaMap(file, m_document)) return;
  registry->emplace(name, std::move(entry));
}

void CFuncArea::Release(const CStringUTF8& name) {
  NamedObjectMap<CDocumentObject>* registry = AreaRegistry(m_document);
  if (registry == nullptr || registry->erase(name) == 0) Throw(kUnknown, name);
}

render::CArea& CFuncArea::Find(const CStringUTF8& name) {
  NamedObjectMap<CDocumentObject>* registry = AreaRegistry(m_document);
  if (registry != nullptr) {
    auto found = registry->find(name);
    if (found != registry->end()) {
      // An entry of another type under this name ends in the same throw as a missing one.
      if (auto* entry = dynamic_cast<modules::AreaMapObject*>(found->second.get())) {
        return entry->area();
      }
    }
  }
  Throw(kUnknown, name);
}

void CFuncArea::Throw(const char* format, const CStringUTF8& name) {
  modules::ThrowScriptError(m_document, FormatString(format, name));
}
