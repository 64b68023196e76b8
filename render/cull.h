// Culling, level of detail and occlusion: before the upload every instance is sorted into a
// bucket (level of detail, one- or two-sided, both passes or shadow only, or not drawn), and
// the bucket drawer draws each range bucket by bucket.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "render/model_kit.h"

// Sorts the frame's stream for the sun direction l; returns the instances to upload: the
// stream itself when no switch is on, else the sorted copy.
const Instance* cull_prepare(Vec3 l);
// Draws [first, first + count) of the uploaded stream bucket by bucket and returns 1; 0 when
// the plain path must draw it (no switch on, or the range is foliage).
int32_t gfx_draw_buckets(int32_t first, int32_t count);
