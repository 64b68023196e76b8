// The shared unit mesh: a sphere cut into its eight octants, each vertex carrying its unit
// direction n and the sign vector g of its octant. The vertex shader puts a vertex at
// g * (half extents - radius) + n * radius, so this one mesh draws every box size and
// rounding; three levels of detail and the flat foliage quad share one buffer pair.
#include "render/gfx.h"

float gfx_mesh_vertices[GFX_MESH_VERTICES * GFX_VERTEX_FLOATS];
uint16_t gfx_mesh_indices[GFX_MESH_INDICES];
int32_t gfx_mesh_vertex_count = 0;
int32_t gfx_mesh_index_count = 0;
int32_t gfx_lod_first[3] = {0, 0, 0};
int32_t gfx_lod_count[3] = {0, 0, 0};

static void put_vertex(float nx, float ny, float nz, float gx, float gy, float gz) {
  float* v = &gfx_mesh_vertices[gfx_mesh_vertex_count++ * GFX_VERTEX_FLOATS];
  v[0] = nx;
  v[1] = ny;
  v[2] = nz;
  v[3] = gx;
  v[4] = gy;
  v[5] = gz;
}

static void put_triangle(int32_t base, int32_t a, int32_t b, int32_t c) {
  gfx_mesh_indices[gfx_mesh_index_count++] = (uint16_t)(base + a);
  gfx_mesh_indices[gfx_mesh_index_count++] = (uint16_t)(base + b);
  gfx_mesh_indices[gfx_mesh_index_count++] = (uint16_t)(base + c);
}

int32_t gfx_mesh_add_box(int32_t q) {
  if (q < 1 || q > 16) return 0;
  int32_t rings = 2 * q + 2;
  int32_t per_ring = 4 * q + 4;
  int32_t vertices = rings * per_ring;
  int32_t indices = (rings - 1) * per_ring * 6 + 12;
  if (gfx_mesh_vertex_count + vertices > GFX_MESH_VERTICES || gfx_mesh_index_count + indices > GFX_MESH_INDICES ||
      gfx_mesh_vertex_count + vertices > 65536) {
    return 0;
  }
  int32_t base = gfx_mesh_vertex_count;
  float step = MATH_HALF_PI / (float)q;
  // Rings from the south pole up; the equator exists twice, once for each hemisphere, and each
  // quadrant repeats its neighbour's boundary longitude, so the octants can be pushed apart
  // into the flat faces and straight edges of the box.
  for (int32_t k = 0; k < rings; k++) {
    int32_t h = k <= q ? 0 : 1;
    float lat = (float)(k - h) * step - MATH_HALF_PI;
    float cl = math_cos(lat), sl = math_sin(lat);
    for (int32_t j = 0; j < per_ring; j++) {
      int32_t c = j / (q + 1);
      float lon = (float)(j - c) * step;
      float gx = (c == 0 || c == 3) ? 1.0f : -1.0f;
      float gy = h ? 1.0f : -1.0f;
      float gz = (c == 0 || c == 1) ? 1.0f : -1.0f;
      put_vertex(math_cos(lon) * cl, sl, math_sin(lon) * cl, gx, gy, gz);
    }
  }
  int32_t p = per_ring;
  for (int32_t k = 0; k + 1 < rings; k++) {
    for (int32_t j = 0; j < p; j++) {
      int32_t j1 = (j + 1) % p;
      put_triangle(base, k * p + j, (k + 1) * p + j, k * p + j1);
      put_triangle(base, k * p + j1, (k + 1) * p + j, (k + 1) * p + j1);
    }
  }
  // The flat bottom and top: the four quadrant starts of the pole rings.
  int32_t s = q + 1;
  put_triangle(base, 0, s, 2 * s);
  put_triangle(base, 0, 2 * s, 3 * s);
  int32_t top = (rings - 1) * p;
  put_triangle(base, top, top + 2 * s, top + s);
  put_triangle(base, top, top + 3 * s, top + 2 * s);
  return 1;
}

void gfx_mesh_build() {
  gfx_mesh_vertex_count = 0;
  gfx_mesh_index_count = 0;
  gfx_lod_first[0] = gfx_mesh_index_count;
  gfx_mesh_add_box(4);
  gfx_lod_count[0] = gfx_mesh_index_count - gfx_lod_first[0];
  // The foliage quad right after level 0: with radius 0 the shader makes it a horizontal quad
  // of half extents hx, hz.
  int32_t base = gfx_mesh_vertex_count;
  put_vertex(0.0f, 1.0f, 0.0f, -1.0f, 0.0f, -1.0f);
  put_vertex(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f);
  put_vertex(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  put_vertex(0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 1.0f);
  put_triangle(base, 0, 1, 2);
  put_triangle(base, 0, 2, 3);
  for (int32_t level = 1; level < 3; level++) {
    gfx_lod_first[level] = gfx_mesh_index_count;
    gfx_mesh_add_box(level == 1 ? 2 : 1);
    gfx_lod_count[level] = gfx_mesh_index_count - gfx_lod_first[level];
  }
}
