// The battle map's relief: one mesh over the 27 x 27 cell corners with a skirt hanging 0.6 below
// its edges, drawn in one instanced call in the shadow and main passes; and the small height
// functions of the raised platforms that the ground, the structures and the cells share.
#include "app/game_state.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "data/rules.h"
#include "render/gfx.h"
#include "render/frame.h"
#include "render/gl_api.h"
#include "render/model_kit.h"
#include "scene/map.h"
#include "scene/scene.h"

float scene_relief_vertices[SCENE_RELIEF_VERTICES * 6];
uint16_t scene_relief_indices[SCENE_RELIEF_INDICES];
int32_t scene_relief_current = 0;

static GLuint s_vertex_buffer = 0, s_index_buffer = 0, s_instance_buffer = 0;
// The heights the mesh was built from (the relief generator's state) and the map it belongs to.
static uint32_t s_built_seed = 0, s_built_serial = 0;

float bmap_level_height() { return (float)data_rules[1191] * 0.01f; }

// The platforms' and ramps' extra height is the battle's own rule for the ground.
float scene_ground_offset(float x, float z) { return bmap_platform_offset(x, z); }

float bmap_corner_height_at(int32_t x, int32_t y) {
  x = math_imin(math_imax(x, 0), 26);
  y = math_imin(math_imax(y, 0), 26);
  return bmap_corner_height[y * 27 + x] * (float)data_rules[1097] * 0.01f;
}

void bmap_relief_mesh_fill() {
  for (int32_t layer = 0; layer < 2; layer++) {
    float drop = layer == 0 ? 0.0f : 0.6f;
    for (int32_t y = 0; y <= 26; y++) {
      for (int32_t x = 0; x <= 26; x++) {
        float h = bmap_corner_height_at(x, y);
        Vec3 n = vec3_normalize(vec3_make((bmap_corner_height_at(x - 1, y) - bmap_corner_height_at(x + 1, y)) * 0.5f,
                                          1.0f,
                                          (bmap_corner_height_at(x, y - 1) - bmap_corner_height_at(x, y + 1)) * 0.5f));
        float* v = &scene_relief_vertices[(layer * 729 + y * 27 + x) * 6];
        v[0] = n.x;
        v[1] = n.y;
        v[2] = n.z;
        v[3] = (float)x / 1000.0f;
        v[4] = (h - drop) / 1000.0f;
        v[5] = (float)y / 1000.0f;
      }
    }
  }
  int32_t k = 0;
  for (int32_t y = 0; y < 26; y++) {
    for (int32_t x = 0; x < 26; x++) {
      uint16_t a = (uint16_t)(27 * y + x);
      const uint16_t tri[6] = {a, (uint16_t)(a + 28), (uint16_t)(a + 1), a, (uint16_t)(a + 27), (uint16_t)(a + 28)};
      for (uint16_t t : tri) scene_relief_indices[k++] = t;
    }
  }
  for (int32_t i = 0; i < 26; i++) {
    const uint16_t pairs[4][2] = {{(uint16_t)i, (uint16_t)(i + 1)},
                                  {(uint16_t)(27 * i + 26), (uint16_t)(27 * i + 53)},
                                  {(uint16_t)(702 + i), (uint16_t)(703 + i)},
                                  {(uint16_t)(27 * i), (uint16_t)(27 * i + 27)}};
    for (const auto& pq : pairs) {
      uint16_t p = pq[0], q = pq[1];
      const uint16_t tri[6] = {p, q, (uint16_t)(q + 729), p, (uint16_t)(q + 729), (uint16_t)(p + 729)};
      for (uint16_t t : tri) scene_relief_indices[k++] = t;
    }
  }
}

void bmap_relief_build() {
  bmap_relief_mesh_fill();
  if (!s_vertex_buffer) {
    gfx_gl.GenBuffers(1, &s_vertex_buffer);
    gfx_gl.GenBuffers(1, &s_index_buffer);
    gfx_gl.GenBuffers(1, &s_instance_buffer);
  }
  Instance in = {};
  in.r0[0] = in.r1[1] = in.r2[2] = 1.0f;
  in.ih[0] = in.ih[1] = in.ih[2] = 1000.0f;
  in.ic[0] = 0.25f;
  in.ic[1] = 0.245f;
  in.ic[2] = 0.235f;
  in.ic[3] = 1.0f;
  in.ie[1] = 98.0f;
  in.ie[2] = 1.0f;
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, s_vertex_buffer);
  gfx_gl.BufferData(GL_ARRAY_BUFFER, sizeof scene_relief_vertices, scene_relief_vertices, GL_STATIC_DRAW);
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, s_instance_buffer);
  gfx_gl.BufferData(GL_ARRAY_BUFFER, sizeof in, &in, GL_STATIC_DRAW);
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s_index_buffer);
  gfx_gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof scene_relief_indices, scene_relief_indices, GL_STATIC_DRAW);
  gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  scene_relief_current = 1;
  s_built_seed = bmap_relief_seed;
  s_built_serial = mapgen_map_serial;
}

void draw_relief() {
  if (game_state != PLAY && game_state != WIN && game_state != LOSE) return;
  if (!bmap_relief_on) return;
  // The generator does not reach into the scene: a new map or a new relief seed makes the mesh
  // stale.
  if (s_built_seed != bmap_relief_seed || s_built_serial != mapgen_map_serial) scene_relief_current = 0;
  if (!scene_relief_current) bmap_relief_build();
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, s_vertex_buffer);
  for (GLuint a = 0; a < 2; a++) {
    gfx_gl.EnableVertexAttribArray(a);
    gfx_gl.VertexAttribPointer(a, 3, GL_FLOAT, 0, 24, (const void*)(uintptr_t)(a * 12));
    gfx_gl.VertexAttribDivisor(a, 0);
  }
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, s_instance_buffer);
  for (GLuint a = 2; a < 8; a++) {
    gfx_gl.EnableVertexAttribArray(a);
    gfx_gl.VertexAttribPointer(a, 4, GL_FLOAT, 0, (GLsizei)sizeof(Instance), (const void*)(uintptr_t)((a - 2) * 16));
    gfx_gl.VertexAttribDivisor(a, 1);
  }
  gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s_index_buffer);
  gfx_gl.DrawElementsInstanced(GL_TRIANGLES, SCENE_RELIEF_INDICES, GL_UNSIGNED_SHORT, nullptr, 1);
  gfx_count_indices(SCENE_RELIEF_INDICES, 1);
  for (GLuint a = 0; a < 8; a++) {
    gfx_gl.DisableVertexAttribArray(a);
    gfx_gl.VertexAttribDivisor(a, 0);
  }
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

