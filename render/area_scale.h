#pragma once
// The halftone stretch of captures and thumbnails: an area average.
//
// Per axis, with a source extent S and a target extent T, measured in units of
// 1/T of a source pixel (equivalently 1/S of a target pixel): target pixel i
// spans [i*S, (i+1)*S) and source pixel j spans [j*T, (j+1)*T); the weight of
// j in i is the length of their overlap, an integer. A target pixel's blue,
// green and red are
//     (sum of wx * wy * v + W / 2) / W,   W = sum of wx * wy,
// computed exactly in 64 bits; W is Sx * Sy whenever the source rectangle lies
// inside the source layer. Alpha is set to 255 (the stretched picture is
// opaque). Equal extents copy the colours unchanged.
//
// Clipping (both layers, whatever the caller passes): the mapping is the one of
// the rectangles as given; target pixels outside the target layer are not
// written, and source pixels outside the source layer carry no weight (a target
// pixel that covers none keeps what it had).
//
// Main thread only; the layers are locked while they are read and written.
#include "render/layer.h"

namespace render {

// Stretches source rectangle (sx, sy, sw, sh) of `src` onto target rectangle
// (dx, dy, dw, dh) of `dst`. Nothing happens when a rectangle is empty or a
// layer has no pixels. `src` and `dst` must be different layers.
void AreaScale(ILayer& dst, int dx, int dy, int dw, int dh, ILayer& src, int sx, int sy, int sw,
               int sh);

// The whole of `src` onto the whole of `dst`.
void AreaScaleWhole(ILayer& dst, ILayer& src);

}  // namespace render
