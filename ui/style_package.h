#pragma once
// CStylePackage: one screen's widgets, read from a JSON style package of the
// data archive. The package names its image set (a CPackageImageSet filed in
// the document's image-set registry under its file name with extension, shared
// by every package that names it) and lists groups, images, buttons, check
// boxes and the other widget kinds. Load builds one widget per element, puts
// members into the top-level groups named before them, sorts the top-level
// widgets by number and enters them, hidden, into the draw list.
//
// A broken package shows the loader's message with the script trace and asks
// whether to end the game (ConfirmForceQuit): No makes Load answer false, Yes
// ends the game. Widgets built before the error stay in the package (not in
// the draw list) until the caller deletes it.
//
// Ownership: the package owns every top-level widget (a second widget of a
// taken name too: it is displayed, not named, and deleted with the package)
// and keeps its own share of the image set, so a set the registry drops lives
// while the package draws from it. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/app/document_registry.h"
#include "core/base/string_utf8.h"
#include "render/package_image_set.h"
#include "ui/style_widgets.h"

class CArchiveFile;
class CProfileJsonDocument;
class IProfileJson;

namespace render {
class CContainerSprite;
class CImageArchive;
}  // namespace render

// An image set as the document's registry files it.
class CStyleImageSet final : public CDocumentObject {
 public:
  explicit CStyleImageSet(render::CImageArchive* archive = nullptr) : m_set(archive) {}
  ~CStyleImageSet() override { m_set.DeleteThis(); }
  render::CPackageImageSet& Get() { return m_set; }

 private:
  render::CPackageImageSet m_set;
};

// Where a package reads from and how it reports; every null member takes the
// running game's (the document's data archive and image-set registry, the
// current image archive, the trace and the force-quit question).
struct StylePackageHost {
  CArchiveFile* data = nullptr;
  render::CImageArchive* images = nullptr;
  SharedNamedObjectMap<CDocumentObject>* image_sets = nullptr;
  // Shows a loader message and asks the question; throws to end the game.
  std::function<void(const CStringUTF8&)> report;
};

class CStylePackage : public CDocumentObject {
 public:
  static constexpr const char* kNotFound = "%s が見つかりません。";
  static constexpr const char* kParseError = "%s\n%s";
  static constexpr const char* kNoPackage = "%s\n package オブジェクトが文字列ではありません。";
  static constexpr const char* kSetFailed = "パッケージオブジェクトの作成に失敗しました。";
  static constexpr const char* kNotArray = "%s\n %s オブジェクトが配列ではありません。";
  static constexpr const char* kObjectFailed = "スタイルオブジェクトの作成に失敗しました。";
  static constexpr const char* kNoName = "name オブジェクトがありません";
  static constexpr const char* kNoKey = "%s に %s オブジェクトがありません。";
  static constexpr const char* kNoPicture = "%s のオブジェクト %s オブジェクトがありません。";
  static constexpr const char* kNoGroup = "%s のグループ %s がありません。";
  // The element arrays in reading order; the index is the widget kind.
  static constexpr const char* kKindKeys[9] = {"group",     "image", "button",
                                               "checkbox",  "textarea", "num",
                                               "input",     "scrollbar", "slider"};

  explicit CStylePackage(StylePackageHost host = {});
  ~CStylePackage() override;
  CStylePackage(const CStylePackage&) = delete;
  CStylePackage& operator=(const CStylePackage&) = delete;

  // Reads and builds the package; false after a reported error (answered No)
  // or a failed image set. `texture`: texture inner sprites instead of layer
  // sprites.
  bool Load(const CStringUTF8& file_name, bool texture);
  // Every top-level widget enters `container` (or the draw list with none).
  void NotifyObjects(render::CContainerSprite* container);
  // Every top-level widget leaves the display, in name order.
  void NotifyNamedObjects();
  void SetObjectsState(bool visible);
  // The top-level widgets of `kind`, and the members of that kind of the
  // top-level groups that are not of it, in list order.
  void CollectObjectsByKind(int32_t kind, std::vector<CStyleObject*>& out) const;
  // "name", or "group:name" for a member, of the widget under (x, y); "" for none.
  CStringUTF8 HitTestName(int x, int y) const;
  // Deletes every widget.
  void Release();
  void DeleteThis() { Release(); }

  // The first top-level widget of that name, or null.
  CStyleObject* Find(const CStringUTF8& name) const;
  const std::vector<std::unique_ptr<CStyleObject>>& GetObjects() const { return m_objects; }
  render::CPackageImageSet* GetImageSet() const { return m_set; }
  const CStringUTF8& GetImageSetName() const { return m_set_name; }

  // True when a is ordered before b: by number, members by their groups' numbers.
  static bool CompareObjects(const CStyleObject* a, const CStyleObject* b);
  // The registry's side: an existing entry is never replaced; erasing drops
  // the registry's share of the set.
  static bool InsertNamedEntry(SharedNamedObjectMap<CDocumentObject>& registry,
                               const CStringUTF8& name, std::shared_ptr<CDocumentObject> set);
  static void EraseNamedEntry(SharedNamedObjectMap<CDocumentObject>& registry,
                              const CStringUTF8& name);

 private:
  // The whole file into the buffer (plus a zero byte); throws "%s が見つかりません。".
  void ReadFile(const CStringUTF8& name);
  // The keys of `base` into `definition`; throws the missing-key messages.
  void ReadElement(IProfileJson* base, StyleItemDesc& definition, bool picture) const;
  std::unique_ptr<CStyleObject> BuildElement(int32_t kind, IProfileJson* element, bool texture);
  std::unique_ptr<CStyleObject> BuildGroup(IProfileJson* element, bool texture);
  std::unique_ptr<CStyleObject> BuildNum(IProfileJson* element, const StyleItemDesc& base,
                                         bool texture);
  std::unique_ptr<CStyleObject> BuildScrollBar(IProfileJson* element, const StyleItemDesc& base,
                                               bool texture);
  std::unique_ptr<CStyleObject> BuildSlider(IProfileJson* element, const StyleItemDesc& base,
                                            bool texture);
  // A parts file read into the buffer, parsed and checked by `check` (which
  // throws its message); throws "%s が見つかりません。" or "%s\n%s".
  std::shared_ptr<CProfileJsonDocument> ReadParts(const CStringUTF8& name,
                                                  bool (*check)(IProfileJson*));
  // The registered image set of that name, or a new one loaded and filed;
  // false when loading it failed (it is not kept).
  bool AttachImageSet(const CStringUTF8& set_name, bool texture);
  void Report(const CStringUTF8& message);

  StylePackageHost m_host;
  std::shared_ptr<CDocumentObject> m_set_share;
  render::CPackageImageSet* m_set = nullptr;
  CStringUTF8 m_set_name;
  std::map<CStringUTF8, CStyleObject*> m_by_name;
  std::vector<std::unique_ptr<CStyleObject>> m_objects;
  std::vector<uint8_t> m_buffer;
};
