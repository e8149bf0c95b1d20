#pragma once
// The seek file: the rewind points of a play-through and the variable tables
// they refer to, saved beside a slot ("%SAVE%<mode>_NNNN.seek").
//
// Layout, little-endian, no padding:
//   i32 S   bytes of the point section that follows (the count and the entries)
//   i32 P   number of points
//   P x     i32 record index, i32 message id, u8 kind, flag table stream
//   i32 R   number of variable-table records
//   R x     variable table
// S is 4 plus, for each point, 9 plus its flag table's bytes.
//
// The reader checks every size and count against the bytes there are
// (4 <= S <= size - 8, 0 <= P with 9 * P <= S - 4, each flag table within the
// point section, R and every record within the file, every record index in
// 0..R-1) and parses into temporaries: a damaged file gives nothing.
//
// Threading: any; no shared state.
#include <cstdint>
#include <span>
#include <vector>

#include "script/variable_table.h"

namespace gamemode {

// One rewind point.
struct SeekPoint {
  CFlagTable flags;          // the marker snapshot, "message stack" included
  int32_t record_index = 0;  // into the record list
  int32_t message_id = 0;    // the marker label stored in the variable table
  uint8_t kind = 0;          // the marker's kind operand
};

// The file's bytes for these points and records.
std::vector<uint8_t> EncodeSeekFile(std::span<const SeekPoint> points,
                                    std::span<const CVariableTable> records);

// Parses a whole seek file. False (both outputs untouched) when any size, count
// or index does not hold. Bytes after the last record are ignored.
bool DecodeSeekFile(std::span<const uint8_t> bytes, std::vector<SeekPoint>& points,
                    std::vector<CVariableTable>& records);

}  // namespace gamemode
