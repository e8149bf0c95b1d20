#pragma once
// What the extra screens (the extra menu, the CG gallery's page, variation grid
// and viewer) read from their data and decide without drawing: the Global flag
// of a variation, the leading number of an element path, the CG and variation
// lists of the gallery data, the unlock rules, the variation grid's layout,
// the keyboard tables, the help texts, the tab states, the viewer's stepping
// and the one loader of the scene and gallery data.
//
// Everything here is bounds-checked: a flag number past the Global bank, a
// node of the wrong type or a count a file dictates answers a plain value and
// never reads outside a vector. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/base/profile_json_document.h"
#include "core/base/string_utf8.h"

class CVariableTable;
namespace script {
class ScriptHost;
}

namespace gamemode {

// The entry groups of the gallery page ("0" to "19").
inline constexpr int32_t kGalleryEntryCount = 20;
// Entries per keyboard row on the gallery page.
inline constexpr int32_t kGalleryRowLength = 5;

// Mode numbers of the extra menu.
inline constexpr int32_t kExtraModeScene = 0;
inline constexpr int32_t kExtraModeGallery = 1;
inline constexpr int32_t kExtraModeMusic = 2;

// The integer value of the Global flag that `variation`'s "flag" names: 0 when
// there is no table, the variation is no object, "flag" is missing or not a
// non-negative integer, or the number lies past the bank. References are
// followed.
int32_t ReadVariationFlag(const CVariableTable* table, IProfileJson* variation);

// A path's leading decimal number as strtol reads it with base 10 (leading
// blanks and a sign allowed, 0 when there are no digits), clamped to int32.
int32_t LeadingNumber(std::string_view path);

// The members of the gallery data's "image" object in file order; empty
// without a document, a root or an "image" object.
std::vector<IProfileJson*> GalleryCgList(CProfileJsonDocument* gallery);
// The variations of a CG: its array's elements; empty for a node that is no
// array (or null).
std::vector<IProfileJson*> CgVariations(IProfileJson* cg);
// The gallery data's "cx": at least 1 (0, missing or not an unsigned integer
// read as 1).
int32_t GalleryColumns(CProfileJsonDocument* gallery);

// A CG is unlocked when a variation's flag is exactly 1.
bool IsCgUnlocked(const CVariableTable* table, IProfileJson* cg);

// The variation grid: columns = min(cx, n), rows = (n - 1 + cx) / cx, placed in
// the middle of a screen of W x H by cells of w x h (division toward zero).
struct VariationGrid {
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t x0 = 0;
  int32_t y0 = 0;
};
// cx below 1 counts as 1; n below 1 gives no columns and no rows.
VariationGrid LayoutVariationGrid(int32_t n, int32_t cx, int32_t screen_w, int32_t screen_h,
                                  int32_t cell_w, int32_t cell_h);
// The top-left corner of variation k in the grid.
struct GridPoint {
  int32_t x = 0;
  int32_t y = 0;
};
GridPoint VariationCellOrigin(const VariationGrid& grid, int32_t k, int32_t cell_w, int32_t cell_h);

enum class ArrowKey { kUp, kDown, kLeft, kRight };

// The element an arrow key moves the pointer to on the gallery page, from
// focus, with c = min(number of CGs, 20); empty for none.
CStringUTF8 GalleryArrowTarget(std::string_view focus, ArrowKey key, int32_t cgs);
// The same on the variation grid over n variations in c columns.
CStringUTF8 VariationArrowTarget(std::string_view focus, ArrowKey key, int32_t n, int32_t columns);

// The help text (0 to 11) for the element at `path` with the menu on `mode`;
// none for an empty path, a "base:" path with no known second part (also
// "base" alone) or a mode without texts. `music_playing` picks text 6 for the
// music room's "play".
std::optional<int32_t> ExtraHelpText(std::string_view path, int32_t mode, bool music_playing);

// The state a tab of "extra_base" gets when `state` is asked with the menu on
// `mode`: the current mode's tab always shows 2.
int32_t ExtraTabState(std::string_view path, int32_t state, int32_t mode);
// The tab of a mode ("base:scene", "base:gallery", "base:music"); empty for
// another number.
std::string_view ExtraModeTab(int32_t mode);

// The viewer's place: a CG of the list and one of its variations.
struct ViewerPlace {
  int32_t cg = 0;
  int32_t variation = 0;
  bool operator==(const ViewerPlace&) const = default;
};
// The next (or previous) variation whose flag is exactly 1, across CGs, without
// wrapping; none at the end (or the start) of the list.
std::optional<ViewerPlace> NextShownVariation(const CVariableTable* table,
                                              const std::vector<IProfileJson*>& cgs,
                                              ViewerPlace from);
std::optional<ViewerPlace> PreviousShownVariation(const CVariableTable* table,
                                                  const std::vector<IProfileJson*>& cgs,
                                                  ViewerPlace from);

// Loads a JSON data file of the extra modes (the scene data, the gallery data)
// from the data archive into `slot`: the old document goes first; an absent
// file leaves the slot empty (the archive read has shown its message); a text
// that does not parse shows the document's error text + "\n" + the file name
// with the script trace and leaves the slot empty. A UTF-8 byte-order mark is
// skipped. Answers whether a document is held.
bool LoadExtraDataFile(script::ScriptHost& host, const CStringUTF8& file,
                       std::unique_ptr<CProfileJsonDocument>& slot);
// The same over bytes already read (the parse step of the loader).
std::unique_ptr<CProfileJsonDocument> ParseExtraData(std::string_view bytes);

}  // namespace gamemode
