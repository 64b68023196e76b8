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

// The bucket of a bounding sphere (centre, radius) whose level-of-detail feature has the
// given size: lod + 3 x twosided, plus 6 when drawn only in the shadow pass; 12 not drawn.
int32_t cull_classify(float x, float y, float z, float radius, float size, int32_t twosided);
int32_t cull_classify_instance(const Instance* in);
// 1 when the instance must be drawn without back-face culling.
int32_t cull_two_sided(const Instance* in);
// Fills the occlusion buffer for the frame from the largest nearby boxes.
void cull_occluders();
// 1 when the cube around the sphere is hidden behind the occluders (only while the current
// stretch of the stream may be occlusion-tested).
int32_t cull_occluded(float x, float y, float z, float radius);

// The sorted copy and the occlusion buffer: 64 columns by cull_occ_rows rows of 1/w (0 empty),
// written only by cull_occluders; cull_occ_valid is 1 when at least one occluder was drawn
// this frame.
extern Instance cull_sorted[MDL_MAX_INSTANCES];
extern float cull_occ_buffer[64 * 64];
extern int32_t cull_occ_rows;
extern int32_t cull_occ_valid;
// Test seam: 1 makes cull_prepare classify every instance one by one through
// cull_classify_instance instead of four at a time, which must give the same buckets.
extern int32_t cull_test_one_by_one;
// The bucket the last cull_prepare gave stream instance index (3 for the stretches copied
// unchanged); -1 when it sorted nothing there.
int32_t cull_bucket_of(int32_t index);

// One WORLD vegetation list (copies placed by their own transforms, each drawing the template
// parts of set_a, and set_b where the list has a second set): classifies every copy with the
// view of the last cull_prepare and copies them into sorted by the seven vegetation buckets,
// levels 0..2 in both passes, levels 0..2 in the shadow pass only, then not drawn; bucket j
// runs from start[j] to start[j + 1]. Returns 1 when the list needs two-sided drawing.
enum { CULL_VEG_MAX_COPIES = 4096 };
int32_t cull_vegetation_sort(const Instance* copies, int32_t count, const Instance* set_a, int32_t count_a,
                             const Instance* set_b, int32_t count_b, Instance* sorted, int32_t start[8]);
