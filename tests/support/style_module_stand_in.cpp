/*
 * Script calls become operations on the style packages that the current document owns. Execute
 * pops a function number, then an operation number, then that operation's operands in a fixed
 * order; the helpers above it turn a package name and an object path into pointers. A failed
 * lookup travels on as null, and the operands are popped before the null tests, so a missing
 * target uses up the same operands as a present one. Nothing is kept between calls except in the
 * document's registry.
 */
#include "tests/support/style_module_stand_in.h"

#include <memory>
#include <string>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "modules/module_args.h"
#include "ui/style_package.h"
#include "ui/text_area.h"

namespace {

// The registry key of a file: folders go first, then the last extension. "a.b/menu.main.sty" gives
// "menu.main". Cutting the folders first keeps a dot in a folder name from ending the key.
CStringUTF8 BaseName(const CStringUTF8& file) {
  std::string name = file.str();
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name = name.substr(0, dot);
  return CStringUTF8(name);
}

// Null when there is no document. Otherwise the pointer refers to the document's own map, so
// callers don't own it.
NamedObjectMap<CDocumentObject>* Registry() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? &document->GetStylePackages() : nullptr;
}

// Null for a missing document, an unknown name or an entry of another type. The pointer is
// borrowed from the registry and dies when the entry is erased.
CStylePackage* FindPackage(const CStringUTF8& name) {
  NamedObjectMap<CDocumentObject>* registry = Registry();
  if (registry == nullptr) return nullptr;
  auto it = registry->find(name);
  return it == registry->end() ? nullptr : dynamic_cast<CStylePackage*>(it->second.get());
}

// "name" among the top-level widgets, each further ":name" among a group's members.
CStyleObject* FindItem(CStylePackage* package, const CStringUTF8& path) {
  if (package == nullptr) return nullptr;
  const std::string text = path.str();
  size_t start = 0;
  size_t colon = text.find(':');
  // Without a colon the length is npos and substr takes the whole path.
  CStyleObject* item = package->Find(CStringUTF8(text.substr(0, colon)));
  // For "menu:row:ok" the first Find takes "menu"; then start 5 and colon 8 give "row", and start
  // 9 with length npos gives "ok". An item that isn't a group but has a further part gives null,
  // which ends the walk.
  while (item != nullptr && colon != std::string::npos) {
    start = colon + 1;
    colon = text.find(':', start);
    auto* group = dynamic_cast<CGroupStyleObject*>(item);
    const size_t length = colon == std::string::npos ? std::string::npos : colon - start;
    item = group != nullptr ? group->FindChild(CStringUTF8(text.substr(start, length))) : nullptr;
  }
  return item;
}

}  // namespace

void CStyleModuleStandIn::Execute(CScript& /*script*/) {
  const int32_t function = PopInt();
  switch (function) {
    case 0: {
      const int32_t mode = PopInt();
      // An unknown mode returns before its operands are popped and without setting the redraw
      // flag.
      if (mode < 0 || mode > 2) return;
      const CStringUTF8 file = PopText();
      const CStringUTF8 key = BaseName(file);
      NamedObjectMap<CDocumentObject>* registry = Registry();
      if (mode == 0) {
        const bool texture = PopInt() != 0;
        // The first package under a key stays: a second file with the same base name, even from
        // another folder, isn't loaded.
        if (registry == nullptr || registry->count(key) != 0) return;
        auto package = std::make_unique<CStylePackage>();
        // Only a loaded package moves into the registry; otherwise the unique_ptr deletes it at
        // the end of this block.
        if (package->Load(file, texture)) registry->emplace(key, std::move(package));
      } else if (mode == 1) {
        if (registry != nullptr) registry->erase(key);
      } else {
        PushResult(registry != nullptr && registry->count(key) != 0 ? 1 : 0);
      }
      m_document.SetRedrawFlag();
      return;
    }
    case 1: {
      const int32_t mode = PopInt();
      if (mode < 0 || mode > 4) return;
      CStylePackage* package = FindPackage(PopText());
      switch (mode) {
        case 0:
        case 1:
          if (package != nullptr) package->SetObjectsState(mode == 0);
          break;
        case 2: {
          const CScriptValue container = PopValue();
          if (package != nullptr) package->NotifyObjects(modules::ContainerOf(container));
          break;
        }
        case 3:
          if (package != nullptr) package->NotifyNamedObjects();
          break;
        case 4: {
          const int32_t x = PopInt();
          const int32_t y = PopInt();
          // The script gets a result even without the package: an empty string. Nothing changed,
          // so the redraw flag is left alone.
          PushResult(package != nullptr ? package->HitTestName(x, y) : CStringUTF8());
          return;
        }
      }
      m_document.SetRedrawFlag();
      return;
    }
    case 2: {
      const int32_t operation = PopInt();
      if (operation < 1 || (operation > 4 && operation != 8)) return;
      const CStringUTF8 name = PopText();
      const CStringUTF8 path = PopText();
      CStyleObject* item = FindItem(FindPackage(name), path);
      switch (operation) {
        case 1:
        case 2:
          if (item != nullptr) item->SetVisible(operation == 1 ? 1 : 0);
          break;
        case 3: {
          const int32_t percent = PopInt();
          if (item != nullptr) item->SetAlpha(modules::OpacityFromPercent(percent));
          break;
        }
        case 4: {
          const int32_t x = PopInt();
          const int32_t y = PopInt();
          if (item != nullptr) item->SetPosition(x, y);
          break;
        }
        case 8: {
          const int32_t state = PopInt();
          if (item != nullptr) item->SetState(state);
          break;
        }
      }
      m_document.SetRedrawFlag();
      return;
    }
    case 4: {
      // Text-area operations: 0 set the text, 1 add to it, 2 set the shown
      // text, 3 push the shown text, 4 append to the shown text.
      const int32_t operation = PopInt();
      if (operation < 0 || operation > 4) return;
      const CStringUTF8 name = PopText();
      const CStringUTF8 path = PopText();
      // One null covers a missing package, a missing object and an object that isn't a text area.
      auto* area = dynamic_cast<CTextAreaStyleObject*>(FindItem(FindPackage(name), path));
      if (operation == 3) {
        PushResult(area != nullptr ? area->GetSecondText() : CStringUTF8());
        return;
      }
      // Popped before the null test, so the text doesn't stay on the stack when the area is
      // missing.
      const CStringUTF8 text = PopText();
      if (area == nullptr) return;
      switch (operation) {
        case 0:
          area->SetText(text);
          break;
        case 1:
          area->AddText(text);
          break;
        case 2:
          area->SetSecondText(text);
          break;
        case 4:
          area->AppendSecondText(text);
          break;
      }
      m_document.SetRedrawFlag();
      return;
    }
    default:
      return;
  }
}
