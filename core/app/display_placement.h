#pragma once
// Mapping pointer positions between the window's client pixels and the
// logical screen, through the display's placement (frame_services.h):
//   logical = (client - origin) x factor, truncated toward zero;
//   client  = logical / factor + origin, truncated toward zero.
// A factor that cannot map (0, negative, not a number) counts as 1, so a
// display that has not placed its screen yet never divides by zero; results
// are held inside 32 bits.
#include "core/app/frame_services.h"
#include "platform/input_state.h"

platform::Point ClientToLogical(platform::Point client, const DisplayPlacement& placement);
platform::Point LogicalToClient(platform::Point logical, const DisplayPlacement& placement);

// The placement of the application's display now (the identity without one).
DisplayPlacement CurrentDisplayPlacement();
