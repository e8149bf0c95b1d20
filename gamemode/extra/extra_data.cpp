/*
 * Reads the extra mode's JSON data and works out which CGs and variations are unlocked, where grid
 * cells lie, where an arrow key leads and which help text applies. Nothing here keeps state
 * between calls. LoadExtraDataFile fills a document through ParseExtraData, GalleryCgList takes
 * the CGs out of it, and CgVariations with ReadVariationFlag then tell what may be shown. A
 * variation counts as unlocked only when its flag reads exactly 1. Missing or malformed nodes give
 * defaults such as 0, 1 or an empty list.
 */
#include "gamemode/extra/extra_data.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

#include "modules/module_args.h"
#include "script/script_host.h"
#include "script/variable_table.h"

namespace gamemode {

namespace {

// A node holding a non-negative integer, as an unsigned 64-bit value.
std::optional<uint64_t> NonNegativeInteger(const IProfileJson* node) {
  if (node == nullptr) return std::nullopt;
  if ((node->GetKind() & (kJsonInt | kJsonInt64)) == 0) return std::nullopt;
  const std::string text = node->GetString().str();
  // strtoull accepts a minus sign and wraps, turning "-1" into 18446744073709551615, so the sign
  // is refused first.
  if (text.empty() || text[0] == '-') return std::nullopt;
  // strtoull sets errno on overflow but does not clear it on success, so a stale value would
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str()) return std::nullopt;
  return static_cast<uint64_t>(value);
}

IProfileJson* Member(IProfileJson* node, const char* name) {
  if (node == nullptr || node->GetKind() != kJsonObject) return nullptr;
  return node->GetMember(CStringUTF8(name));
}

bool StartsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

}  // namespace

// The "flag" member is an index into bank1, not the flag's value. Without a table, or with an
// index that is unusable or past the bank, the result is 0, which the callers here treat as
// locked.
int32_t ReadVariationFlag(const CVariableTable* table, IProfileJson* variation) {
  if (table == nullptr) return 0;
  const std::optional<uint64_t> number = NonNegativeInteger(Member(variation, "flag"));
  if (!number || *number >= table->bank1.size()) return 0;
  return table->bank1[static_cast<size_t>(*number)].GetIntDeref();
}

// "12:bt" gives 12; a path without leading digits gives 0 and so counts as entry 0 in the arrow
// functions. The copy supplies the terminator that strtol needs.
int32_t LeadingNumber(std::string_view path) {
  const std::string text(path);
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str()) return 0;
  return static_cast<int32_t>(std::clamp<long>(value, std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max()));
}

std::vector<IProfileJson*> GalleryCgList(CProfileJsonDocument* gallery) {
  if (gallery == nullptr || gallery->GetRoot() == nullptr) return {};
  IProfileJson* image = gallery->GetMember(CStringUTF8("image"));
  if (image == nullptr || image->GetKind() != kJsonObject) return {};
  return image->GetChildren();
}

std::vector<IProfileJson*> CgVariations(IProfileJson* cg) {
  if (cg == nullptr || cg->GetKind() != kJsonArray) return {};
  return cg->GetChildren();
}

int32_t GalleryColumns(CProfileJsonDocument* gallery) {
  if (gallery == nullptr || gallery->GetRoot() == nullptr) return 1;
  const std::optional<uint64_t> cx = NonNegativeInteger(gallery->GetMember(CStringUTF8("cx")));
  // A missing, negative or zero "cx" gives 1, so the column count is always at least 1.
  if (!cx || *cx == 0) return 1;
  return static_cast<int32_t>(std::min<uint64_t>(*cx, std::numeric_limits<int32_t>::max()));
}

bool IsCgUnlocked(const CVariableTable* table, IProfileJson* cg) {
  for (IProfileJson* variation : CgVariations(cg)) {
    if (ReadVariationFlag(table, variation) == 1) return true;
  }
  return false;
}

// Centres the grid on the screen. With n = 7, cx = 3, a 1280x720 screen and 200x150 cells there
// are 3 columns, (7 - 1 + 3) / 3 = 3 rows and an origin of (340, 135). With n = 2 the grid shrinks
// to 2 columns and x0 becomes 440. A grid larger than the screen gets a negative origin.
VariationGrid LayoutVariationGrid(int32_t n, int32_t cx, int32_t screen_w, int32_t screen_h,
                                  int32_t cell_w, int32_t cell_h) {
  VariationGrid grid;
  if (n < 1) return grid;
  const int64_t columns_wanted = std::max(cx, 1);
  grid.columns = static_cast<int32_t>(std::min<int64_t>(columns_wanted, n));
  grid.rows = static_cast<int32_t>((int64_t{n} - 1 + columns_wanted) / columns_wanted);
  // 64-bit products: a large cell times many columns must not overflow.
  const int64_t x0 = (int64_t{screen_w} - int64_t{cell_w} * grid.columns) / 2;
  const int64_t y0 = (int64_t{screen_h} - int64_t{cell_h} * grid.rows) / 2;
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  grid.x0 = static_cast<int32_t>(std::clamp(x0, lo, hi));
  grid.y0 = static_cast<int32_t>(std::clamp(y0, lo, hi));
  return grid;
}

// Cells run row by row: in a 3-column grid at (340, 135) with 200x150 cells, k = 4 is column 1,
// row 1, at (540, 285). The guard keeps a grid without columns from dividing by zero.
GridPoint VariationCellOrigin(const VariationGrid& grid, int32_t k, int32_t cell_w, int32_t cell_h) {
  if (grid.columns < 1 || k < 0) return {grid.x0, grid.y0};
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  const int64_t x = grid.x0 + int64_t{k % grid.columns} * cell_w;
  const int64_t y = grid.y0 + int64_t{k / grid.columns} * cell_h;
  return {static_cast<int32_t>(std::clamp(x, lo, hi)), static_cast<int32_t>(std::clamp(y, lo, hi))};
}

namespace {

CStringUTF8 EntryButton(int32_t k) { return CStringUTF8(std::to_string(k) + ":bt"); }

}  // namespace

// An empty result means there is no target that way. The CG count is capped at kGalleryEntryCount,
// so down, right and the way up from "base:back" stay within the entry buttons.
CStringUTF8 GalleryArrowTarget(std::string_view focus, ArrowKey key, int32_t cgs) {
  const int32_t c = std::clamp(cgs, 0, kGalleryEntryCount);
  if (focus.empty()) return EntryButton(0);
  if (focus == "base:scene") {
    if (key == ArrowKey::kDown) return EntryButton(0);
    if (key == ArrowKey::kRight) return CStringUTF8("base:gallery");
    return {};
  }
  if (focus == "base:gallery") {
    if (key == ArrowKey::kDown) return EntryButton(0);
    if (key == ArrowKey::kLeft) return CStringUTF8("base:scene");
    if (key == ArrowKey::kRight) return CStringUTF8("base:music");
    return {};
  }
  if (focus == "base:music") {
    if (key == ArrowKey::kDown) return EntryButton(0);
    if (key == ArrowKey::kLeft) return CStringUTF8("base:gallery");
    return {};
  }
  if (focus == "base:back") {
    // No CGs: no last entry to move up to.
    if (key == ArrowKey::kUp && c > 0) return EntryButton(c - 1);
    return {};
  }
  if (StartsWith(focus, "base:") || focus == "base") {
    return key == ArrowKey::kDown ? EntryButton(0) : CStringUTF8();
  }
  const int32_t n = LeadingNumber(focus);
  switch (key) {
    case ArrowKey::kUp:
      return n < kGalleryRowLength ? CStringUTF8("base:gallery") : EntryButton(n - kGalleryRowLength);
    case ArrowKey::kDown:
      // Only the entry straight below counts: if a row held 4 and there were 6 CGs, entry 1 would
      // lead to 5 but entry 2 to "base:back", as 2 + 4 reaches 6. The 64-bit sum holds even for
      // LeadingNumber's clamped maximum.
      return int64_t{n} + kGalleryRowLength >= c ? CStringUTF8("base:back")
                                                 : EntryButton(n + kGalleryRowLength);
    case ArrowKey::kLeft:
      return n % kGalleryRowLength == 0 ? CStringUTF8() : EntryButton(n - 1);
    case ArrowKey::kRight:
      return (n % kGalleryRowLength == kGalleryRowLength - 1 || int64_t{n} + 1 >= c)
                 ? CStringUTF8()
                 : EntryButton(n + 1);
  }
  return {};
}

// Unlike in the gallery, the top row has nothing above it. With 7 variations in 3 columns, down
// from 3 gives 6, down from 4 gives "back", and up from "back" returns to 6.
CStringUTF8 VariationArrowTarget(std::string_view focus, ArrowKey key, int32_t n, int32_t columns) {
  const int32_t c = std::max(columns, 1);
  if (focus.empty()) return EntryButton(0);
  if (focus == "back") {
    if (key == ArrowKey::kUp && n > 0) return EntryButton(n - 1);
    return {};
  }
  const int32_t k = LeadingNumber(focus);
  switch (key) {
    case ArrowKey::kUp:
      return k < c ? CStringUTF8() : EntryButton(k - c);
    case ArrowKey::kDown:
      return int64_t{k} + c >= n ? CStringUTF8("back") : EntryButton(k + c);
    case ArrowKey::kLeft:
      return k % c == 0 ? CStringUTF8() : EntryButton(k - 1);
    case ArrowKey::kRight:
      return (k % c == c - 1 || int64_t{k} + 1 >= n) ? CStringUTF8() : EntryButton(k + 1);
  }
  return {};
}

// 0 is a real text number, so having no text is nullopt. "base:" elements are answered before the
// mode is looked at and read the same in each mode.
std::optional<int32_t> ExtraHelpText(std::string_view path, int32_t mode, bool music_playing) {
  if (path.empty()) return std::nullopt;
  if (path == "base") return std::nullopt;
  if (StartsWith(path, "base:")) {
    // Takes the part between the first and second colon. Without a second one the count is npos -
    // 5, which substr cuts to the rest of the path.
    const std::string_view second = path.substr(5, path.find(':', 5) - 5);
    if (second == "scene") return 0;
    if (second == "gallery") return 1;
    if (second == "music") return 2;
    if (second == "back") return 11;
    return std::nullopt;
  }
  switch (mode) {
    case kExtraModeScene: return 3;
    case kExtraModeGallery: return 4;
    case kExtraModeMusic:
      if (path == "play") return music_playing ? 6 : 5;
      if (path == "prev") return 7;
      if (path == "next") return 8;
      if (path == "slider") return 9;
      if (path == "mute") return 10;
      return 5;
    default: return std::nullopt;
  }
}

std::string_view ExtraModeTab(int32_t mode) {
  switch (mode) {
    case kExtraModeScene: return "base:scene";
    case kExtraModeGallery: return "base:gallery";
    case kExtraModeMusic: return "base:music";
    default: return {};
  }
}

int32_t ExtraTabState(std::string_view path, int32_t state, int32_t mode) {
  const std::string_view tab = ExtraModeTab(mode);
  // For an unknown mode the tab is empty, and without the first test an empty path would match it.
  return !tab.empty() && path == tab ? 2 : state;
}

// Searches the rest of from's CG, then the following CGs from their first variation, and does not
// wrap at the end. A from.variation of -1 makes the search include variation 0.
std::optional<ViewerPlace> NextShownVariation(const CVariableTable* table,
                                              const std::vector<IProfileJson*>& cgs,
                                              ViewerPlace from) {
  if (from.cg < 0 || static_cast<size_t>(from.cg) >= cgs.size()) return std::nullopt;
  int64_t start = int64_t{from.variation} + 1;
  for (size_t cg = static_cast<size_t>(from.cg); cg < cgs.size(); ++cg) {
    const std::vector<IProfileJson*> variations = CgVariations(cgs[cg]);
    for (int64_t v = std::max<int64_t>(start, 0); v < static_cast<int64_t>(variations.size()); ++v) {
      if (ReadVariationFlag(table, variations[static_cast<size_t>(v)]) == 1) {
        return ViewerPlace{static_cast<int32_t>(cg), static_cast<int32_t>(v)};
      }
    }
    start = 0;
  }
  return std::nullopt;
}

std::optional<ViewerPlace> PreviousShownVariation(const CVariableTable* table,
                                                  const std::vector<IProfileJson*>& cgs,
                                                  ViewerPlace from) {
  if (from.cg < 0 || static_cast<size_t>(from.cg) >= cgs.size()) return std::nullopt;
  int64_t start = int64_t{from.variation} - 1;
  for (int64_t cg = from.cg; cg >= 0; --cg) {
    const std::vector<IProfileJson*> variations = CgVariations(cgs[static_cast<size_t>(cg)]);
    const int64_t count = static_cast<int64_t>(variations.size());
    for (int64_t v = std::min(start, count - 1); v >= 0; --v) {
      if (ReadVariationFlag(table, variations[static_cast<size_t>(v)]) == 1) {
        return ViewerPlace{static_cast<int32_t>(cg), static_cast<int32_t>(v)};
      }
    }
    // Earlier CGs are entered at their last variation: the min above cuts this maximum to count -
    // 1. An empty CG gives -1 and is passed over.
    start = std::numeric_limits<int64_t>::max();
  }
  return std::nullopt;
}

// Bad input still returns a document, so the caller has to check HasError before using it.
std::unique_ptr<CProfileJsonDocument> ParseExtraData(std::string_view bytes) {
  auto document = std::make_unique<CProfileJsonDocument>();
  // LoadBuffer skips a byte-order mark and ends the text at a zero byte.
  document->LoadBuffer(bytes);
  return document;
}

bool LoadExtraDataFile(script::ScriptHost& host, const CStringUTF8& file,
                       std::unique_ptr<CProfileJsonDocument>& slot) {
  // The former document goes first and the new one is stored only after it parses, so a failure
  // leaves slot null.
  slot.reset();
  std::vector<uint8_t> bytes;
  if (!host.ReadArchiveFile(file, bytes)) return false;
  std::unique_ptr<CProfileJsonDocument> document = ParseExtraData(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (document->HasError()) {
    modules::ShowScriptError(host, document->GetErrorText() + CStringUTF8("\n") + file);
    return false;
  }
  slot = std::move(document);
  return true;
}

}  // namespace gamemode
