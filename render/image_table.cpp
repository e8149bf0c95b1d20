/*
 * Reads, merges, writes and decodes tables of named pictures. Load fetches a whole table from the
 * archive, has Parse check it into a map of its own, and only then merges the result into the kept
 * entries. DecodeEntry later looks an entry up, runs its bytes through the ".png" loader and hands
 * the pixels to CopyImageToLayer. BuildImageTable is the writing side and must keep the same field
 * offsets as Parse.
 */
#include "render/image_table.h"

#include <cstring>
#include <utility>

#include "core/base/exceptions.h"
#include "core/base/unicode_utf8.h"

namespace render {
namespace {

// Assembles the value byte by byte, so neither the alignment of p nor the byte order of the host
// matters: 18 02 00 00 (hex) gives 0x218 = 536. Widening each byte before the shift keeps a top
// byte of 0x80 or more out of signed arithmetic.
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)); }

// Files `entry` under `name` the way the table does: the numbers always, the
// data only when the entry has some.
void Merge(CImageTable::EntryMap& map, const std::string& name, CImageTable::Entry entry) {
  // Creates the entry when the name is new. An entry without data that meets an earlier one of its
  // name moves that picture to the new x and y but leaves its bytes in place.
  CImageTable::Entry& slot = map[name];
  slot.x = entry.x;
  slot.y = entry.y;
  slot.unused1 = entry.unused1;
  slot.unused2 = entry.unused2;
  if (!entry.data.empty()) slot.data = std::move(entry.data);
}

}  // namespace

CImageTable::CImageTable(CImageArchive* archive) : m_archive(archive) {}

// Resolved on each call, so a table built with null follows whichever archive is current at that
// moment.
CImageArchive* CImageTable::archive() const {
  return m_archive != nullptr ? m_archive : GetImageArchive();
}

bool CImageTable::Parse(const uint8_t* data, size_t size, EntryMap& out) {
  if (data == nullptr || size < kHeaderSize) return false;
  const uint64_t count = ReadU32(data);
  // Dividing the space left, instead of multiplying the count, bounds the count before any entry
  // is read. A file of 1076 bytes has room for (1076 - 4) / 536 = 2 entries, so a count of 3 is
  // refused.
  if (count > (size - kHeaderSize) / kEntrySize) return false;
  EntryMap parsed;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* e = data + kHeaderSize + i * kEntrySize;
    std::u16string name;
    size_t units = 0;
    for (; units < kNameUnits; ++units) {
      const char16_t c = static_cast<char16_t>(e[2 * units] | e[2 * units + 1] << 8);
      if (c == 0) break;
      name.push_back(c);
    }
    if (units == kNameUnits) return false;  // no terminating zero inside the field
    Entry entry;
    entry.x = ReadI32(e + 512);
    entry.y = ReadI32(e + 516);
    entry.unused1 = ReadI32(e + 520);
    entry.unused2 = ReadI32(e + 524);
    const uint64_t data_size = ReadU32(e + 528);
    const uint64_t offset = ReadU32(e + 532);
    if (data_size != 0) {
      // The order of the two tests matters: size - offset would wrap around if offset were larger
      // than size. The offset of an entry without data is not looked at.
      if (offset > size || data_size > size - offset) return false;
      entry.data.assign(data + offset, data + offset + data_size);
    }
    Merge(parsed, base::utf16_to_utf8(name), std::move(entry));
  }
  // Reached only after the last entry has passed, which is how a failure midway leaves the
  // caller's map untouched.
  out = std::move(parsed);
  return true;
}

bool CImageTable::Load(const CStringUTF8& name) {
  CImageArchive* images = archive();
  try {
    CArchiveFile* file = images != nullptr ? images->GetArchive() : nullptr;
    if (file == nullptr || !file->OpenEntry(name)) throw CString(FormatString(kNotFound, name));
    std::vector<uint8_t> bytes(file->GetSize());
    bool read = true;
    try {
      read = bytes.empty() || file->Read(bytes.data());
    } catch (const CFileException& e) {
      // The entry is closed here because the throw skips the Close below. Rethrowing as a CString
      // brings a read error to the same handler as a missing or damaged table.
      file->Close();
      throw CString(CStringUTF8(e.utf8_text()));
    }
    file->Close();
    EntryMap parsed;
    if (!read || !Parse(bytes.data(), bytes.size(), parsed)) {
      throw CString(FormatString(kDamaged, name));
    }
    // Tables add up over several loads: a name already held takes the new numbers, and its bytes
    // are replaced only if the new entry has some.
    for (auto& [key, entry] : parsed) Merge(m_entries, key, std::move(entry));
    return true;
  } catch (const CString& message) {
    if (images != nullptr) images->ShowFailure(message);
    return false;
  }
}

const CImageTable::Entry* CImageTable::Find(const CStringUTF8& name) const {
  auto it = m_entries.find(name.str());
  return it == m_entries.end() ? nullptr : &it->second;
}

CStringUTF8 CImageTable::SizeReport(const CStringUTF8& name, uint32_t width, uint32_t height,
                                    uint32_t layer_width, uint32_t layer_height) {
  const std::string indent(16, ' ');
  std::string text = FormatString("%s : Width  = %4u, Height = %4u", name, width, height).str();
  text += "\n" + indent + std::string(70, '-');
  text += "\n" + indent + "Function Target Area";
  text += "\n" + indent +
          FormatString("IMAGE   : X      = 0, Y      = 0, SizeX  = %4u, SizeY  = %4u", width,
                       height)
              .str();
  text += "\n" + indent +
          FormatString("SPRITE  : X      = 0, Y      = 0, SizeX  = %4u, SizeY = %4u", layer_width,
                       layer_height)
              .str();
  return CStringUTF8(text);
}

bool BuildImageTable(const std::vector<ImageTableItem>& items, std::vector<uint8_t>& out,
                     std::string* error) {
  auto fail = [&](std::string text) {
    if (error != nullptr) *error = std::move(text);
    return false;
  };
  uint64_t total = CImageTable::kHeaderSize + uint64_t{items.size()} * CImageTable::kEntrySize;
  for (const ImageTableItem& item : items) total += item.data.size();
  // Summed in 64 bits and checked before anything is allocated; the 32-bit casts of sizes and
  // offsets below rely on this limit.
  if (total > UINT32_MAX) return fail("the table would be larger than 4 GiB");
  // The zero fill supplies what is not written later: the zero ending each name and the two unused
  // numbers at 520 and 524.
  std::vector<uint8_t> file(CImageTable::kHeaderSize + items.size() * CImageTable::kEntrySize, 0);
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(0, static_cast<uint32_t>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    const ImageTableItem& item = items[i];
    const std::u16string name = base::utf8_to_utf16(item.name);
    if (name.empty()) return fail("an entry has no name");
    if (name.size() >= CImageTable::kNameUnits) {
      return fail("the name " + item.name + " is longer than 255 UTF-16 units");
    }
    const size_t at = CImageTable::kHeaderSize + i * CImageTable::kEntrySize;
    for (size_t u = 0; u < name.size(); ++u) {
      file[at + 2 * u] = static_cast<uint8_t>(name[u]);
      file[at + 2 * u + 1] = static_cast<uint8_t>(name[u] >> 8);
    }
    put(at + 512, static_cast<uint32_t>(item.x));
    put(at + 516, static_cast<uint32_t>(item.y));
    put(at + 528, static_cast<uint32_t>(item.data.size()));
    // The data goes to the current end of the file, so its offset must be taken before the insert.
    // With two items the entries end at 4 + 2 * 536 = 1076; if the first has 10 bytes, its offset
    // is 1076 and the second's is 1086.
    put(at + 532, item.data.empty() ? 0u : static_cast<uint32_t>(file.size()));
    file.insert(file.end(), item.data.begin(), item.data.end());
  }
  // Handed over only when complete, so a failed build leaves out as it was.
  out = std::move(file);
  return true;
}

bool CopyImageToLayer(ILayer& layer, int x, int y, const LoaderBlock& pixels,
                      const LoaderBlock& header, bool* fitted) {
  if (fitted != nullptr) *fitted = false;
  if (header.size() < 8) return false;
  const int32_t width = ReadI32(header.data());
  const int32_t height = ReadI32(header.data() + 4);
  const int lw = layer.GetWidth();
  const int lh = layer.GetHeight();
  if (width <= 0 || height <= 0 || width != lw || height != lh) return false;
  // Since the size already equals the layer's, this lets only (0, 0) through. The sums are made in
  // 64 bits so that a large x or y cannot overflow.
  if (x < 0 || y < 0 || int64_t{x} + width > lw || int64_t{y} + height > lh) return false;
  if (fitted != nullptr) *fitted = true;
  const size_t row = static_cast<size_t>(width) * 4;
  // Counts the whole rows present without multiplying by the height. An 800 x 600 picture has rows
  // of 3200 bytes and needs 600 of them, 1920000 bytes.
  if (pixels.size() / row < static_cast<size_t>(height)) return false;
  layer.Lock();
  uint8_t* bits = layer.GetBits();
  if (bits != nullptr) {
    uint8_t* dst = bits + layer.GetPixelOffset(x, y);
    // The top row of the picture is the last in the block, so reading starts there and steps back
    // while dst follows the layer's own signed row step.
    const uint8_t* src = pixels.data() + static_cast<size_t>(height - 1) * row;
    for (int r = 0; r < height; ++r) {
      std::memcpy(dst, src, row);
      dst += layer.GetRowStep();
      src -= row;
    }
    layer.MarkModified();
  }
  layer.Unlock();
  return bits != nullptr;
}

bool CImageTable::DecodeEntry(const CStringUTF8& name, ILayer& layer) {
  const Entry* entry = Find(name);
  if (entry == nullptr) return false;
  if (entry->data.empty()) return true;
  CImageArchive* images = archive();
  const ImageLoaderModule* loader =
      images != nullptr ? images->FindLoader(CStringUTF8(".png")) : nullptr;
  if (loader == nullptr || loader->get_image == nullptr) return false;
  LoaderBlock header;
  LoaderBlock pixels;
  VumaImageBlock* h = header.Receive();
  VumaImageBlock* p = pixels.Receive();
  if (loader->get_image(entry->data.data(), 1, static_cast<uint32_t>(entry->data.size()), h, p) !=
      0) {
    return false;
  }
  bool fitted = false;
  if (CopyImageToLayer(layer, entry->x, entry->y, pixels, header, &fitted)) return true;
  // Without the length test a header under 8 bytes, which also leaves fitted false, would be read
  // past its end. Blocks that are too short give false without a report.
  if (!fitted && header.size() >= 8) {
    const uint32_t width = ReadU32(header.data());
    const uint32_t height = ReadU32(header.data() + 4);
    images->ShowFailure(SizeReport(name, width, height, static_cast<uint32_t>(layer.GetWidth()),
                                   static_cast<uint32_t>(layer.GetHeight())));
  }
  return false;
}

}  // namespace render
