// The shared box mesh: the counts and first indices of the three levels and the foliage quad,
// and that each level, placed the way the vertex shader places it, is a closed box whose
// faces point outward.
#include <gtest/gtest.h>

#include "render/gfx.h"

namespace {

// The vertex shader's rounded box: g * (h - r) + n * r.
Vec3 place(int32_t v, Vec3 h, float r) {
  const float* f = &gfx_mesh_vertices[v * GFX_VERTEX_FLOATS];
  return vec3_make(f[3] * (h.x - r) + f[0] * r, f[4] * (h.y - r) + f[1] * r, f[5] * (h.z - r) + f[2] * r);
}

// The volume enclosed by index range [first, first + count): positive only for a closed,
// outward-wound surface.
double volume(int32_t first, int32_t count, Vec3 h, float r) {
  double sum = 0.0;
  for (int32_t i = first; i < first + count; i += 3) {
    Vec3 a = place(gfx_mesh_indices[i], h, r);
    Vec3 b = place(gfx_mesh_indices[i + 1], h, r);
    Vec3 c = place(gfx_mesh_indices[i + 2], h, r);
    sum += (double)vec3_dot(a, vec3_cross(b, c)) / 6.0;
  }
  return sum;
}

}  // namespace

TEST(BoxMesh, LevelsQuadCountsAndFirstIndices) {
  gfx_mesh_build();
  EXPECT_EQ(gfx_mesh_vertex_count, 308);
  EXPECT_EQ(gfx_mesh_index_count, 1626);
  struct Case {
    int32_t level, first, count, vertex_lo, vertex_count;
  } cases[] = {
      {0, 0, 1092, 0, 200},    // 10 rings of 20
      {1, 1098, 372, 204, 72},  // 6 rings of 12
      {2, 1470, 156, 276, 32},  // 4 rings of 8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gfx_lod_first[c.level], c.first) << c.level;
    EXPECT_EQ(gfx_lod_count[c.level], c.count) << c.level;
    // Every index of a level stays among its own vertices.
    for (int32_t i = c.first; i < c.first + c.count; i++) {
      ASSERT_GE(gfx_mesh_indices[i], c.vertex_lo) << c.level;
      ASSERT_LT(gfx_mesh_indices[i], c.vertex_lo + c.vertex_count) << c.level;
    }
  }
  // The quad: the six indices after level 0, four flat vertices facing up.
  static const float g[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  static const uint16_t tri[6] = {200, 201, 202, 200, 202, 203};
  for (int32_t i = 0; i < 6; i++) EXPECT_EQ(gfx_mesh_indices[GFX_QUAD_FIRST + i], tri[i]);
  for (int32_t v = 0; v < 4; v++) {
    const float* f = &gfx_mesh_vertices[(200 + v) * GFX_VERTEX_FLOATS];
    EXPECT_EQ(f[1], 1.0f);
    EXPECT_EQ(f[3], g[v][0]);
    EXPECT_EQ(f[4], 0.0f);
    EXPECT_EQ(f[5], g[v][1]);
  }
}

TEST(BoxMesh, EachLevelIsAClosedOutwardBox) {
  gfx_mesh_build();
  Vec3 h = vec3_make(1.0f, 2.0f, 3.0f);
  for (int32_t level = 0; level < 3; level++) {
    // Sharp: exactly the box (the collapsed triangles add nothing).
    EXPECT_NEAR(volume(gfx_lod_first[level], gfx_lod_count[level], h, 0.0f), 48.0, 1e-3) << level;
    // Fully rounded with radius 1 along the thin side: the mesh lies inside the true rounded
    // box (16 + 6 pi + 4/3 pi by Steiner's formula), closer to it at the finer levels.
    double truth = 16.0 + 6.0 * 3.14159265 + 4.0 / 3.0 * 3.14159265;
    static const double at_least[3] = {0.97, 0.88, 0.6};
    double rounded = volume(gfx_lod_first[level], gfx_lod_count[level], h, 1.0f);
    EXPECT_GT(rounded, at_least[level] * truth) << level;
    EXPECT_LT(rounded, truth) << level;
  }
  // Every vertex: a unit direction inside its own octant.
  for (int32_t v = 0; v < 200; v++) {
    const float* f = &gfx_mesh_vertices[v * GFX_VERTEX_FLOATS];
    EXPECT_NEAR(f[0] * f[0] + f[1] * f[1] + f[2] * f[2], 1.0f, 1e-4f) << v;
    for (int32_t k = 0; k < 3; k++) EXPECT_GE(f[k] * f[3 + k], -1e-6f) << v << " axis " << k;
  }
}
