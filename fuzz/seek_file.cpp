// A seek file as a load reads it: a refused file leaves the lists as they
// were; an accepted one holds only record indices inside its record list, and
// writing it again gives a file that reads back to the same bytes.
#include <cstdlib>

#include "extension/gamemode/seek_file.h"

using gamemode::SeekPoint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<SeekPoint> points(1);
  std::vector<CVariableTable> records(2);
  if (!gamemode::DecodeSeekFile({data, size}, points, records)) {
    if (points.size() != 1 || records.size() != 2) abort();
    return 0;
  }
  for (const SeekPoint& point : points) {
    if (point.record_index < 0 || static_cast<size_t>(point.record_index) >= records.size()) {
      abort();
    }
  }
  const std::vector<uint8_t> again = gamemode::EncodeSeekFile(points, records);
  std::vector<SeekPoint> points2;
  std::vector<CVariableTable> records2;
  if (!gamemode::DecodeSeekFile(again, points2, records2)) abort();
  if (gamemode::EncodeSeekFile(points2, records2) != again) abort();
  return 0;
}
