#pragma once
// CImageTable: one file packing named PNG images for a change animation. The
// table is read whole and kept as each entry's encoded bytes by name; an entry
// is decoded into a layer by the ".png" loader when it is shown.
//
// File (little-endian): uint32 count, then count entries of 536 bytes: a name
// of 256 UTF-16LE units ending in a zero within them, int32 x, int32 y, two
// int32 kept unused, uint32 data size (0: no image), uint32 data offset from
// the start of the file. A later entry of the same name replaces the earlier
// one's numbers and, when it has data, its data.
//
// A damaged table (a count, name, offset or size that does not fit the file)
// is refused whole: the error is shown and the table keeps what it had. An
// image is copied only when its decoded size equals the layer's and it fits
// at the entry's (x, y); anything else shows the size report and answers false.
//
// Ownership: the table owns its entries; the image archive is borrowed and
// must outlive it. Threading: main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/base/string_utf8.h"
#include "render/image_archive.h"
#include "render/layer.h"

namespace render {

class CImageTable {
 public:
  static constexpr size_t kHeaderSize = 4;
  static constexpr size_t kEntrySize = 536;
  static constexpr size_t kNameUnits = 256;
  static constexpr const char* kNotFound = "%s が見つかりません。";
  static constexpr const char* kDamaged = "%s\n イメージテーブルの形式が正しくありません。";

  struct Entry {
    int32_t x = 0;
    int32_t y = 0;
    int32_t unused1 = 0;
    int32_t unused2 = 0;
    std::vector<uint8_t> data;  // the encoded image; empty: none
  };
  using EntryMap = std::map<std::string, Entry>;

  // `archive` null: the current image archive (GetImageArchive()).
  explicit CImageTable(CImageArchive* archive = nullptr);

  // Reads the table `name` from the image archive and adds its entries. False
  // (the failure shown, nothing changed) when it is missing or damaged.
  bool Load(const CStringUTF8& name);
  // Decodes entry `name` into `layer` at its (x, y). True when copied and when
  // the entry has no data; false when the name is unknown, no ".png" loader
  // decodes it, the decode fails, or the image does not fit (report shown).
  bool DecodeEntry(const CStringUTF8& name, ILayer& layer);

  // Parses a whole table file into `out` (replacing it). False on a damaged
  // table, `out` then unchanged.
  static bool Parse(const uint8_t* data, size_t size, EntryMap& out);
  // The size-mismatch report for `name`: image and layer sizes.
  static CStringUTF8 SizeReport(const CStringUTF8& name, uint32_t width, uint32_t height,
                                uint32_t layer_width, uint32_t layer_height);

  const EntryMap& GetEntries() const { return m_entries; }
  const Entry* Find(const CStringUTF8& name) const;

 private:
  CImageArchive* archive() const;

  CImageArchive* m_archive;
  EntryMap m_entries;
};

// One entry to write: the name (UTF-8), its position and the encoded image.
struct ImageTableItem {
  std::string name;
  int32_t x = 0;
  int32_t y = 0;
  std::vector<uint8_t> data;
};
// The table file of `items`, in order. False (with `error`) when a name is
// empty, does not fit 255 UTF-16 units, or the file would pass 4 GiB.
bool BuildImageTable(const std::vector<ImageTableItem>& items, std::vector<uint8_t>& out,
                     std::string* error = nullptr);

// Copies a decoded image (pixels bottom-up, header int32 width, int32 height)
// into `layer` at (x, y) when its size equals the layer's and it fits there,
// then marks the layer modified. `fitted` tells a size mismatch from a bad
// block: false with `fitted` true means the blocks were short.
bool CopyImageToLayer(ILayer& layer, int x, int y, const LoaderBlock& pixels,
                      const LoaderBlock& header, bool* fitted = nullptr);

}  // namespace render
