/*
 * Loads a style package: a JSON file from the data archive is parsed, its image set is found or
 * loaded through a shared registry, and its elements become widgets. Members of a group move into
 * that group, while the other widgets are owned here, sorted by number and entered into the draw
 * list. The image set must be attached before elements are read, because they look their pictures
 * up in it. Helpers signal failure by throwing a CString, which Load catches, reports and turns
 * into false. The remaining methods walk the owned widgets to move, show, search or free them.
 */
#include "ui/style_package.h"

#include <algorithm>
#include <string_view>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/archive_file.h"
#include "core/base/exceptions.h"
#include "core/base/profile_json.h"
#include "core/base/profile_json_document.h"
#include "platform/png_codec.h"
#include "render/container_sprite.h"
#include "ui/text_style_desc.h"

namespace {

// `kinds` is a bit mask, so one call can accept several node kinds, as UInt does with both integer
// kinds. A null node matches none.
bool HasKind(IProfileJson* node, JsonNodeKind kinds) {
  return node != nullptr && (node->GetKind() & kinds) != 0;
}

// Anything that is not an object, null included, yields null, so lookups can be chained and the
// check left to the last step.
IProfileJson* Member(IProfileJson* object, const char* key) {
  if (!HasKind(object, kJsonObject)) return nullptr;
  return object->GetMember(CStringUTF8(key));
}

// The file name without its folders.
CStringUTF8 FileNamePart(const CStringUTF8& path) {
  const std::string& text = path.str();
  // Both separators count: "style/main\set" gives "set", and a path without either is returned
  // whole.
  const size_t cut = text.find_last_of("/\\");
  return cut == std::string::npos ? path : CStringUTF8(text.substr(cut + 1));
}

// A picture size the engine can make.
bool WithinPictureCaps(int64_t width, int64_t height) {
  // The sides are checked before the product, and the product is 64-bit, so two large 32-bit sides
  // cannot overflow it.
  return width > 0 && height > 0 && width <= platform::png::kMaxSide &&
         height <= platform::png::kMaxSide && width * height <= platform::png::kMaxPixels;
}

// The reader of one element's keys, which names the widget in its messages.
class KeyReader {
 public:
  // The widget name is held by reference, so the string must outlive the reader.
  KeyReader(IProfileJson* object, const CStringUTF8& widget) : m_object(object), m_widget(widget) {}

  IProfileJson* Require(const char* key, JsonNodeKind kinds) const {
    IProfileJson* node = Member(m_object, key);
    // A missing key and a key of the wrong kind end in the same message.
    if (!HasKind(node, kinds)) throw CString(FormatString(CStylePackage::kNoKey, m_widget, key));
    return node;
  }
  // Unsigned keys keep the low 32 bits of their integer (-1 is 0xFFFFFFFF).
  int32_t UInt(const char* key) const {
    return static_cast<int32_t>(Require(key, kJsonInt | kJsonInt64)->GetUInt());
  }
  bool Bool(const char* key) const { return Require(key, kJsonBool)->GetBool(); }
  CStringUTF8 String(const char* key) const { return Require(key, kJsonString)->GetString(); }

 private:
  IProfileJson* m_object;
  const CStringUTF8& m_widget;
};

// Adds with wrap-around, since overflow of a signed sum would be undefined: 2147483647 + 1 gives
// -2147483648.
int32_t Wrap(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

CStylePackage::CStylePackage(StylePackageHost host) : m_host(std::move(host)) {}

CStylePackage::~CStylePackage() { Release(); }

// A reporter supplied by the host replaces the force-quit question entirely. Without one, the
// document formats the message if there is a document, else it is shown as it is.
void CStylePackage::Report(const CStringUTF8& message) {
  if (m_host.report) {
    m_host.report(message);
    return;
  }
  CVUMAWinDoc* document = GetDocument();
  ConfirmForceQuit(document != nullptr ? document->FormatScriptError(message) : message);
}

// An entry already registered under the name is kept, and the result is then false.
bool CStylePackage::InsertNamedEntry(SharedNamedObjectMap<CDocumentObject>& registry,
                                     const CStringUTF8& name,
                                     std::shared_ptr<CDocumentObject> set) {
  return registry.emplace(name, std::move(set)).second;
}

void CStylePackage::EraseNamedEntry(SharedNamedObjectMap<CDocumentObject>& registry,
                                    const CStringUTF8& name) {
  registry.erase(name);
}

// The host's archive goes before the document's. m_buffer is replaced only after a complete read,
// so a failure leaves the former contents in place.
void CStylePackage::ReadFile(const CStringUTF8& name) {
  CArchiveFile* data = m_host.data;
  if (data == nullptr) {
    if (CVUMAWinDoc* document = GetDocument()) data = document->GetDataArchive();
  }
  if (data == nullptr || !data->OpenEntry(name)) throw CString(FormatString(kNotFound, name));
  std::vector<uint8_t> bytes;
  bool read = false;
  try {
    bytes.resize(data->GetSize());
    // An empty entry counts as read, without calling Read on a null buffer.
    read = bytes.empty() || data->Read(bytes.data());
  } catch (const CFileException& e) {
    data->Close();
    // The file error is rethrown as a CString so that Load's single handler reports it like any
    // other failure.
    throw CString(CStringUTF8(e.utf8_text()));
  }
  data->Close();
  if (!read) throw CString(FormatString(kNotFound, name));
  // The terminating zero is part of the buffer's size, so the view that Load parses includes it: a
  // 10-byte entry gives 11 bytes.
  bytes.push_back(0);
  m_buffer = std::move(bytes);
}

void CStylePackage::ReadElement(IProfileJson* base, StyleItemDesc& definition, bool picture) const {
  IProfileJson* name = Member(base, "name");
  // The name is read before the other keys because their error messages quote it.
  if (!HasKind(name, kJsonString)) throw CString(CStringUTF8(kNoName));
  definition.name = name->GetString();
  const KeyReader keys(base, definition.name);
  definition.number = keys.UInt("no");
  definition.atr = keys.UInt("atr");
  definition.fbShow = keys.Bool("fbShow");
  definition.fbGroup = keys.Bool("fbGroup");
  definition.group = keys.String("group");
  IProfileJson* direct = Member(base, "direct");
  // This key is optional: when it is absent or not a boolean, the value is false instead of an
  // error.
  definition.direct = HasKind(direct, kJsonBool) && direct->GetBool();
  definition.image = nullptr;
  definition.sub = -1;
  if (picture) {
    const int32_t type = keys.UInt("type");
    // "sub" must be present for a base picture too, although its value is used only for type 2.
    const int32_t sub = keys.UInt("sub");
    const CStringUTF8 object = keys.String("object");
    const render::ImagePackItem* item = nullptr;
    if (m_set != nullptr && type == 1) item = m_set->GetBaseItem(object);
    if (m_set != nullptr && type == 2) item = m_set->GetSubItem(object);
    // A type other than 1 or 2, an unknown object name and an unattached set all arrive here with
    // a null item.
    if (item == nullptr) throw CString(FormatString(kNoPicture, definition.name, object));
    // Frame -1 of a sub picture would read as a base picture.
    if (type == 2 && sub == -1) throw CString(FormatString(kStyleNoFrame, definition.name, sub));
    definition.image = item;
    definition.sub = type == 2 ? sub : -1;
  }
  const int32_t x = keys.UInt("x");
  const int32_t y = keys.UInt("y");
  const int32_t w = keys.UInt("w");
  const int32_t h = keys.UInt("h");
  // The file gives sizes and the rectangle stores edges: x 10 with w 100 gives right 110.
  definition.rect = render::SpriteRect{x, y, Wrap(x, w), Wrap(y, h)};
}

std::unique_ptr<CStyleObject> CStylePackage::BuildGroup(IProfileJson* element, bool texture) {
  StyleItemDesc definition;
  ReadElement(Member(element, "base"), definition, false);
  // "edit" lies beside "base" in the element, not inside it, hence a second reader. ReadElement
  // has filled in the name that its message needs.
  const bool edit = KeyReader(element, definition.name).Bool("edit");
  auto group = std::make_unique<CGroupStyleObject>();
  group->Setup(definition, edit, texture);
  return group;
}

// Null means the element was refused, which Load turns into a thrown message; faults in the keys
// are thrown from here directly.
std::unique_ptr<CStyleObject> CStylePackage::BuildElement(int32_t kind, IProfileJson* element,
                                                          bool texture) {
  if (kind == CStyleObject::kGroup) return BuildGroup(element, texture);
  // Text areas and inputs have no picture, so "type", "sub" and "object" are not demanded of them.
  const bool picture = kind != CStyleObject::kTextArea && kind != CStyleObject::kInput;
  StyleItemDesc definition;
  ReadElement(Member(element, "base"), definition, picture);
  if (kind == CStyleObject::kTextArea) return BuildTextArea(element, definition, texture);
  if (kind != CStyleObject::kImage && kind != CStyleObject::kButton &&
      kind != CStyleObject::kCheckBox) {
    return nullptr;  // the text and control widgets are not built by this loader
  }
  // The picture (or its frame) sizes the widget: one past the caps is refused.
  if (definition.sub != -1) {
    // Only a frame that exists is measured here; a missing one passes on to Setup.
    if (const render::FrameRect* frame = FindStyleFrame(definition.image, definition.sub)) {
      if (!WithinPictureCaps(frame->w, frame->h)) return nullptr;
    }
  } else {
    render::ILayer* surface = StylePictureSurface(definition.image, -1);
    if (surface == nullptr || !WithinPictureCaps(surface->GetWidth(), surface->GetHeight())) {
      return nullptr;
    }
  }
  std::unique_ptr<CButtonStyleObject> widget;
  if (kind == CStyleObject::kImage) {
    widget = std::make_unique<CImageStyleObject>();
  } else {
    widget = std::make_unique<CButtonStyleObject>(kind);
  }
  widget->Setup(definition, texture);
  return widget;
}

// `texture` matters only when the set is loaded here; a set already in the registry is reused as
// it was loaded. An entry of another type under the same name is an error.
bool CStylePackage::AttachImageSet(const CStringUTF8& set_name, bool texture) {
  SharedNamedObjectMap<CDocumentObject>* registry = m_host.image_sets;
  if (registry == nullptr) {
    if (CVUMAWinDoc* document = GetDocument()) registry = &document->GetPackageImageSets();
  }
  if (registry == nullptr) throw CString(CStringUTF8(kSetFailed));
  m_set_name = set_name;
  auto found = registry->find(set_name);
  if (found != registry->end()) {
    auto* entry = dynamic_cast<CStyleImageSet*>(found->second.get());
    if (entry == nullptr) throw CString(CStringUTF8(kSetFailed));
    // The share keeps the set alive for this package even if its registry entry is erased; m_set
    // is just a raw pointer into it.
    m_set_share = found->second;
    m_set = &entry->Get();
    return true;
  }
  auto entry = std::make_shared<CStyleImageSet>(m_host.images);
  InsertNamedEntry(*registry, set_name, entry);
  bool loaded = false;
  try {
    loaded = entry->Get().Load(set_name, texture);
  } catch (const CFileException& e) {
    // A picture the set names that cannot be read: the set has failed.
    EraseNamedEntry(*registry, set_name);
    throw CString(CStringUTF8(e.utf8_text()));
  }
  if (!loaded) {
    // A half-loaded set would serve every later package: the next one retries.
    EraseNamedEntry(*registry, set_name);
    return false;
  }
  m_set_share = entry;
  m_set = &entry->Get();
  return true;
}

bool CStylePackage::Load(const CStringUTF8& file_name, bool texture) {
  try {
    ReadFile(file_name);
    CProfileJsonDocument document;
    document.LoadBuffer(std::string_view(reinterpret_cast<const char*>(m_buffer.data()),
                                         m_buffer.size()));
    if (document.HasError()) {
      throw CString(FormatString(kParseError, file_name, document.GetErrorText()));
    }
    IProfileJson* package = document.GetMember(CStringUTF8("package"));
    if (!HasKind(package, kJsonString)) throw CString(FormatString(kNoPackage, file_name));
    if (!AttachImageSet(FileNamePart(package->GetString()), texture)) return false;

    // The index is both the Kind value and the position in kKindKeys. Groups are kind 0, so they
    // exist before members of later kinds look them up. Each of the nine keys must hold an array,
    // though it may be empty.
    for (int32_t kind = 0; kind < 9; ++kind) {
      IProfileJson* list = document.GetMember(CStringUTF8(kKindKeys[kind]));
      if (!HasKind(list, kJsonArray)) {
        throw CString(FormatString(kNotArray, file_name, kKindKeys[kind]));
      }
      const int32_t count = list->GetCount();
      for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CStyleObject> widget = BuildElement(kind, list->GetAt(i), texture);
        if (!widget) throw CString(CStringUTF8(kObjectFailed));
        if (widget->IsGrouped()) {
          const CStringUTF8 group_name = widget->GetGroupName();
          // Only top-level widgets are registered by name, so a group that is itself a member
          // cannot be found here. Among groups, the one named must come earlier in the file.
          CStyleObject* group = Find(group_name);
          if (group == nullptr || group->GetKind() != CStyleObject::kGroup) {
            throw CString(FormatString(kNoGroup, widget->GetName(), group_name));
          }
          static_cast<CGroupStyleObject*>(group)->AddChild(std::move(widget));
          continue;
        }
        // Registered before the move, which would leave `widget` null. With a duplicate name the
        // first widget keeps the entry, while the later one is still owned and drawn but not found
        // by name.
        m_by_name.emplace(widget->GetName(), widget.get());
        m_objects.push_back(std::move(widget));
      }
    }
    // Stable, so widgets with equal numbers keep the order they were built in: by kind, then by
    // position in the file.
    std::stable_sort(m_objects.begin(), m_objects.end(),
                     [](const std::unique_ptr<CStyleObject>& a, const std::unique_ptr<CStyleObject>& b) {
                       return CompareObjects(a.get(), b.get());
                     });
    // Listing waits until the whole file has been built and sorted, so an element that throws ends
    // the load before this loop.
    for (const auto& widget : m_objects) widget->SetParent(nullptr);
    return true;
  } catch (const CString& message) {
    Report(message);
    return false;
  }
}

// A member is placed by its group's number, and by its own only against members of the same group.
// Member 1 of group 5 therefore comes after a top-level widget numbered 3. The list Load sorts
// holds ungrouped widgets, which the last line compares.
bool CStylePackage::CompareObjects(const CStyleObject* a, const CStyleObject* b) {
  const CGroupStyleObject* ga = a->GetGroup();
  const CGroupStyleObject* gb = b->GetGroup();
  if (ga != nullptr && gb != nullptr) {
    if (a->GetGroupName() == b->GetGroupName()) return a->GetNumber() < b->GetNumber();
    return ga->GetNumber() < gb->GetNumber();
  }
  if (ga != nullptr) return ga->GetNumber() < b->GetNumber();
  if (gb != nullptr) return a->GetNumber() < gb->GetNumber();
  return a->GetNumber() < b->GetNumber();
}

// A null container puts the widgets back into the draw list. Group members are not visited, since
// they stay with their group.
void CStylePackage::NotifyObjects(render::CContainerSprite* container) {
  for (const auto& widget : m_objects) widget->SetParent(container);
}

void CStylePackage::NotifyNamedObjects() {
  // Sorting a separate list of pointers leaves m_objects in number order, which HitTestName relies
  // on. Only the detaching follows the names, compared as raw strings; ownership does not change.
  std::vector<CStyleObject*> by_name;
  by_name.reserve(m_objects.size());
  for (const auto& widget : m_objects) by_name.push_back(widget.get());
  std::stable_sort(by_name.begin(), by_name.end(), [](const CStyleObject* a, const CStyleObject* b) {
    return a->GetName().str() < b->GetName().str();
  });
  for (CStyleObject* widget : by_name) widget->DetachFromParent();
}

void CStylePackage::SetObjectsState(bool visible) {
  for (const auto& widget : m_objects) widget->SetVisible(visible ? 1 : 0);
}

// Matches are appended and `out` is not cleared. Asking for kGroup returns the top-level groups
// themselves without looking inside them, because the first branch takes them.
void CStylePackage::CollectObjectsByKind(int32_t kind, std::vector<CStyleObject*>& out) const {
  for (const auto& widget : m_objects) {
    if (widget->GetKind() == kind) {
      out.push_back(widget.get());
    } else if (widget->GetKind() == CStyleObject::kGroup) {
      static_cast<const CGroupStyleObject*>(widget.get())->CollectByKind(kind, out);
    }
  }
}

CStringUTF8 CStylePackage::HitTestName(int x, int y) const {
  // Searched from the back, so where widgets overlap the highest number answers first. A hit
  // inside a group is named with it, such as "menu:ok"; no hit gives an empty string.
  for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
    CStyleObject* hit = (*it)->HitTest(x, y, 0, 0);
    if (hit == nullptr) continue;
    if (hit->IsGrouped()) return FormatString("%s:%s", hit->GetGroupName(), hit->GetName());
    return hit->GetName();
  }
  return CStringUTF8();
}

CStyleObject* CStylePackage::Find(const CStringUTF8& name) const {
  auto it = m_by_name.find(name);
  return it == m_by_name.end() ? nullptr : it->second;
}

void CStylePackage::Release() {
  // The name map holds raw pointers, so it is emptied before the widgets are destroyed. They go
  // from the last to the first, each leaving its list in its destructor. The image set is kept, so
  // the pictures they refer to outlive them.
  m_by_name.clear();
  while (!m_objects.empty()) m_objects.pop_back();
}
