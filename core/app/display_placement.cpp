/*
 * Maps points in double arithmetic, with Usable guarding each factor and Truncate each result.
 * CurrentDisplayPlacement supplies the placement for callers that hold none.
 */
#include "core/app/display_placement.h"

#include <cmath>
#include <cstdint>

#include "core/app/vuma_win_app.h"

namespace {

// Truncated toward zero and kept inside 32 bits (converting an out-of-range
// double is undefined).
int32_t Truncate(double v) {
  // NaN goes first: it fails both comparisons below and would reach the cast.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

double Usable(double factor) { return factor > 0.0 && std::isfinite(factor) ? factor : 1.0; }

}  // namespace

platform::Point ClientToLogical(platform::Point client, const DisplayPlacement& placement) {
  // Example: client x 110 with origin 10 and factor 1.5 gives 150, and LogicalToClient turns 150
  // back into 110.
  return {
      Truncate((static_cast<double>(client.x) - placement.origin_x) * Usable(placement.factor_x)),
      Truncate((static_cast<double>(client.y) - placement.origin_y) * Usable(placement.factor_y))};
}

platform::Point LogicalToClient(platform::Point logical, const DisplayPlacement& placement) {
  return {Truncate(logical.x / Usable(placement.factor_x) + placement.origin_x),
          Truncate(logical.y / Usable(placement.factor_y) + placement.origin_y)};
}

DisplayPlacement CurrentDisplayPlacement() {
  CVUMAWinApp* app = GetApp();
  IFrameDisplay* display = app ? app->GetDisplay() : nullptr;
  return display ? display->GetPlacement() : DisplayPlacement{};
}
