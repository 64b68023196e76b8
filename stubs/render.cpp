// Stand-ins for the renderer's culling until it is built: the stream is uploaded as emitted
// and every range is drawn by the plain path.
#include "render/cull.h"

const Instance* cull_prepare(Vec3 l) { return mdl_instances; }
int32_t gfx_draw_buckets(int32_t first, int32_t count) { return 0; }
