// Arbitrary bytes as gallery data through the extra screens' data rules: the
// parse, the CG list, the unlock tests on a small Global bank, the variation
// grid of every CG and the viewer's stepping from every place in both
// directions. Nothing may read outside a vector or loop without end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "gamemode/extra/extra_data.h"
#include "script/variable_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace gamemode;
  std::unique_ptr<CProfileJsonDocument> doc =
      ParseExtraData(std::string_view(reinterpret_cast<const char*>(data), size));
  CVariableTable table;
  table.bank1.resize(8);
  for (size_t i = 0; i < table.bank1.size(); ++i) table.bank1[i].SetInt(static_cast<int32_t>(i % 3));
  const std::vector<IProfileJson*> cgs = GalleryCgList(doc.get());
  const int32_t cx = GalleryColumns(doc.get());
  if (cx < 1) abort();
  int32_t steps = 0;
  for (size_t cg = 0; cg < cgs.size() && cg < 64; ++cg) {
    (void)IsCgUnlocked(&table, cgs[cg]);
    const std::vector<IProfileJson*> variations = CgVariations(cgs[cg]);
    const int32_t n = static_cast<int32_t>(variations.size());
    const VariationGrid grid = LayoutVariationGrid(n, cx, 320, 240, 40, 30);
    if (n > 0 && (grid.columns < 1 || grid.columns > n || grid.rows < 1)) abort();
    for (int32_t v = 0; v < n && v < 64; ++v) {
      (void)ReadVariationFlag(&table, variations[static_cast<size_t>(v)]);
      const ViewerPlace from{static_cast<int32_t>(cg), v};
      if (auto next = NextShownVariation(&table, cgs, from)) {
        if (next->cg < from.cg || (next->cg == from.cg && next->variation <= v)) abort();
      }
      if (auto prev = PreviousShownVariation(&table, cgs, from)) {
        if (prev->cg > from.cg || (prev->cg == from.cg && prev->variation >= v)) abort();
      }
      ++steps;
    }
  }
  (void)steps;
  return 0;
}
