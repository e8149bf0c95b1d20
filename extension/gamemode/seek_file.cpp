#include "extension/gamemode/seek_file.h"

#include "script/byte_io.h"

namespace gamemode {

std::vector<uint8_t> EncodeSeekFile(std::span<const SeekPoint> points,
                                    std::span<const CVariableTable> records) {
  std::vector<uint8_t> bytes;
  script::ByteWriter out(bytes);
  // S is written as 4 first and patched once the entries are there.
  out.write_i32(4);
  out.write_i32(static_cast<int32_t>(points.size()));
  for (const SeekPoint& point : points) {
    out.write_i32(point.record_index);
    out.write_i32(point.message_id);
    out.write_u8(point.kind);
    point.flags.Save(out);
  }
  out.patch_u32(0, static_cast<uint32_t>(bytes.size() - 4));
  out.write_i32(static_cast<int32_t>(records.size()));
  for (const CVariableTable& record : records) record.WriteTo(out);
  return bytes;
}

bool DecodeSeekFile(std::span<const uint8_t> bytes, std::vector<SeekPoint>& points,
                    std::vector<CVariableTable>& records) {
  script::ByteReader file(bytes);
  int32_t section_size = 0;
  if (!file.read_i32(section_size)) return false;
  // The point section and the record count after it must lie in the file.
  if (section_size < 4 || static_cast<uint64_t>(section_size) + 8 > bytes.size()) return false;
  std::span<const uint8_t> section;
  if (!file.read_span(static_cast<uint64_t>(section_size), section)) return false;

  script::ByteReader in(section);
  int32_t point_count = 0;
  if (!in.read_i32(point_count) || point_count < 0) return false;
  // Each entry takes at least 9 bytes besides its flag table.
  if (uint64_t{9} * static_cast<uint64_t>(point_count) > in.remaining()) return false;
  std::vector<SeekPoint> read_points(static_cast<size_t>(point_count));
  for (SeekPoint& point : read_points) {
    if (!in.read_i32(point.record_index) || !in.read_i32(point.message_id) ||
        !in.read_u8(point.kind) || !point.flags.Load(in)) {
      return false;
    }
  }

  int32_t record_count = 0;
  if (!file.read_i32(record_count) || record_count < 0) return false;
  // A record takes at least 21 bytes (empty name and banks).
  if (uint64_t{21} * static_cast<uint64_t>(record_count) > file.remaining()) return false;
  std::vector<CVariableTable> read_records(static_cast<size_t>(record_count));
  for (CVariableTable& record : read_records) {
    if (!record.ReadFrom(file)) return false;
  }
  for (const SeekPoint& point : read_points) {
    if (point.record_index < 0 || point.record_index >= record_count) return false;
  }
  points = std::move(read_points);
  records = std::move(read_records);
  return true;
}

}  // namespace gamemode
