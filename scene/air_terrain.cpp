// The air combat arena's terrain and cave ceiling: the meshes the arena builder keeps in memory,
// uploaded once per arena build into buffers created on the first build, and drawn in the main
// pass shifted by the arena offset, in the way the battle's relief mesh is drawn.
#include "aircombat/aircombat.h"
#include "aircombat/arena.h"
#include "aircombat/match.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/gl_api.h"
#include "render/model_kit.h"

static GLuint s_buffers[3] = {0, 0, 0};          // terrain vertices, indices, instance
static GLuint s_ceiling_buffers[2] = {0, 0};     // ceiling vertices, indices
static uint32_t s_uploaded_serial = 0;
static int32_t s_ceiling_indices = 0;

static void upload() {
  if (!s_buffers[0]) gfx_gl.GenBuffers(3, s_buffers);
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, s_buffers[0]);
  gfx_gl.BufferData(GL_ARRAY_BUFFER, sizeof air_terrain_vertices, air_terrain_vertices, GL_STATIC_DRAW);
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s_buffers[1]);
  gfx_gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof air_terrain_indices, air_terrain_indices, GL_STATIC_DRAW);
  s_ceiling_indices = 0;
  if (air_caves_on && !s_ceiling_buffers[0]) gfx_gl.GenBuffers(2, s_ceiling_buffers);
  if (s_ceiling_buffers[0] && air_ceiling_index_count > 0) {
    gfx_gl.BindBuffer(GL_ARRAY_BUFFER, s_ceiling_buffers[0]);
    gfx_gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(air_ceiling_vertex_count * 6 * sizeof(float)), air_ceiling_vertices,
                      GL_STATIC_DRAW);
    gfx_gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s_ceiling_buffers[1]);
    gfx_gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(air_ceiling_index_count * sizeof(uint16_t)),
                      air_ceiling_indices, GL_STATIC_DRAW);
    s_ceiling_indices = air_ceiling_index_count;
  }
  gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  s_uploaded_serial = air_arena_serial;
}

// The ground and the cave ceiling are one rock: the same instance draws both meshes.
static void draw_mesh(GLuint vertices, GLuint indices, int32_t count) {
  Instance in = {};
  in.r0[0] = in.r1[1] = in.r2[2] = 1.0f;
  in.r0[3] = air_scene_offset_x;
  in.r2[3] = air_scene_offset_z;
  in.ih[0] = in.ih[1] = in.ih[2] = 1000.0f;
  // Material 32 is the air combat's terrain surface; its other fields are 1.
  in.ic[0] = 0.3f, in.ic[1] = 0.28f, in.ic[2] = 0.26f, in.ic[3] = 32.0f;
  for (float& f : in.ie) f = 1.0f;
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, s_buffers[2]);
  gfx_gl.BufferData(GL_ARRAY_BUFFER, sizeof in, &in, GL_STREAM_DRAW);
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, vertices);
  for (GLuint a = 0; a < 2; a++) {
    gfx_gl.EnableVertexAttribArray(a);
    gfx_gl.VertexAttribPointer(a, 3, GL_FLOAT, 0, 24, (const void*)(uintptr_t)(a * 12));
    gfx_gl.VertexAttribDivisor(a, 0);
  }
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, s_buffers[2]);
  for (GLuint a = 2; a < 8; a++) {
    gfx_gl.EnableVertexAttribArray(a);
    gfx_gl.VertexAttribPointer(a, 4, GL_FLOAT, 0, (GLsizei)sizeof(Instance), (const void*)(uintptr_t)((a - 2) * 16));
    gfx_gl.VertexAttribDivisor(a, 1);
  }
  gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
  gfx_gl.DrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, nullptr, 1);
  gfx_count_indices(count, 1);
  for (GLuint a = 0; a < 8; a++) {
    gfx_gl.DisableVertexAttribArray(a);
    gfx_gl.VertexAttribDivisor(a, 0);
  }
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void air_draw_terrain() {
  if (!air_combat_active || air_arena_serial == 0) return;
  if (s_uploaded_serial != air_arena_serial) upload();
  draw_mesh(s_buffers[0], s_buffers[1], AIR_TERRAIN_INDICES);
  if (air_caves_on && s_ceiling_indices > 0) draw_mesh(s_ceiling_buffers[0], s_ceiling_buffers[1], s_ceiling_indices);
}
