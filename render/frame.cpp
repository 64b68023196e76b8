// The frame: once per frame after the update step the camera is set, the scene builder fills
// the instance stream, and the passes draw it: the shadow map from the sun, the 4-sample HDR
// scene by instance ranges, the resolve, the post pass (and, with high graphics, the temporal
// accumulation and its sharpening copy), and last the interface in the 2D pass.
#include <cstring>

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "data/rules.h"
#include "factory/factory.h"
#include "factory/level.h"
#include "net/net.h"
#include "race/race.h"
#include "render/camera.h"
#include "render/cull.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/fx.h"
#include "scene/scene.h"
#include "ui/frame.h"
#include "ui/ui.h"
#include "world/gen.h"
#include "world/world.h"
#include "worldui/worldui.h"

int32_t gfx_reset_frames = 2;
int32_t gfx_history_index = 0;
float gfx_prev_viewproj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
int32_t gfx_shadow_pass = 0;
int64_t gfx_pass_indices[2] = {0, 0};

void gfx_count_indices(int32_t indices, int32_t instances) {
  if (indices > 0 && instances > 0) gfx_pass_indices[gfx_shadow_pass ? 0 : 1] += (int64_t)indices * instances;
}
int32_t gfx_uploaded_count = 0;
float gfx_light_W[16];
Vec3 gfx_sun = {0.0f, 1.0f, 0.0f};

// The range marks of the frame, clamped to the uploaded stream.
struct FrameMarks {
  int32_t count;
  int32_t foliage;  // -1 when the frame has no valid foliage range
  int32_t units, enemies, enemies_end, overlay, depth_blend;
  int32_t world_begin, world_end;
  int32_t race_scenery, race_leaves;
};
static FrameMarks s_marks;

// The battle-map texture is rebuilt only when the zone layer changes (or the battle asks).
static uint8_t s_zone_cache[BATTLE_CELLS];
static uint8_t s_battle_map[GFX_BATTLE_MAP_BYTES];
// The WORLD map is uploaded only when it changes.
static float s_world_map_cache[GFX_WORLD_MAP_FLOATS];
static int32_t s_world_map_uploaded = 0;
// The UF+PK variant is built on the first air-combat frame, and only tried once.
static int32_t s_ufpk_tried = 0;

// ---- small helpers ------------------------------------------------------------------------

void gfx_frame_forget_uploads() {
  s_world_map_uploaded = 0;
  gfx_battle_map_changed = 1;
  s_ufpk_tried = 0;
  gfx_prog_ufpk = 0;
}

static int32_t clamp_mark(int32_t v, int32_t count) { return v < 0 ? 0 : v > count ? count : v; }

static float fract(float v) { return v - (float)math_floor_int(v); }

// Uniforms by name on the current program; a name the program does not use is skipped.
static GLint loc(GLuint p, const char* name) { return gfx_gl.GetUniformLocation(p, name); }
static void set_i(GLuint p, const char* n, int32_t v) {
  GLint l = loc(p, n);
  if (l >= 0) gfx_gl.Uniform1i(l, v);
}
static void set_f(GLuint p, const char* n, float v) {
  GLint l = loc(p, n);
  if (l >= 0) gfx_gl.Uniform1f(l, v);
}
static void set_3f(GLuint p, const char* n, float x, float y, float z) {
  GLint l = loc(p, n);
  if (l >= 0) gfx_gl.Uniform3f(l, x, y, z);
}
static void set_3v(GLuint p, const char* n, const float* v) { set_3f(p, n, v[0], v[1], v[2]); }
static void set_4f(GLuint p, const char* n, float x, float y, float z, float w) {
  GLint l = loc(p, n);
  if (l >= 0) gfx_gl.Uniform4f(l, x, y, z, w);
}
static void set_4fv(GLuint p, const char* n, int32_t count, const float* v) {
  GLint l = loc(p, n);
  if (l >= 0 && count > 0) gfx_gl.Uniform4fv(l, count, v);
}
static void set_mat4(GLuint p, const char* n, const float* m) {
  GLint l = loc(p, n);
  if (l >= 0) gfx_gl.UniformMatrix4fv(l, 1, 0, m);
}

static void bind_texture(int32_t unit, GLuint tex) {
  gfx_gl.ActiveTexture(GL_TEXTURE0 + (GLenum)unit);
  gfx_gl11.BindTexture(GL_TEXTURE_2D, tex);
}

static void draw_fullscreen() { gfx_gl11.DrawArrays(GL_TRIANGLES, 0, 3); }

// ---- drawing ranges -----------------------------------------------------------------------

void gfx_bind_instances(int32_t first) {
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, gfx_mesh_vbo);
  for (GLuint a = 0; a < 2; a++) {
    gfx_gl.EnableVertexAttribArray(a);
    gfx_gl.VertexAttribPointer(a, 3, GL_FLOAT, 0, GFX_VERTEX_FLOATS * 4, (const void*)(uintptr_t)(a * 12));
    gfx_gl.VertexAttribDivisor(a, 0);
  }
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, gfx_instance_vbo);
  for (GLuint a = 2; a < 8; a++) {
    gfx_gl.EnableVertexAttribArray(a);
    uintptr_t at = (uintptr_t)first * sizeof(Instance) + (uintptr_t)(a - 2) * 16;
    gfx_gl.VertexAttribPointer(a, 4, GL_FLOAT, 0, (GLsizei)sizeof(Instance), (const void*)at);
    gfx_gl.VertexAttribDivisor(a, 1);
  }
  gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gfx_mesh_ibo);
}

void gfx_unbind_instances() {
  for (GLuint a = 0; a < 8; a++) {
    gfx_gl.DisableVertexAttribArray(a);
    gfx_gl.VertexAttribDivisor(a, 0);
  }
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, 0);
}

void gfx_draw_range(int32_t first, int32_t count) {
  // Only what was uploaded this frame is drawn; a range past it would read beyond the buffer.
  if (first < 0) {
    count += first;
    first = 0;
  }
  if (count > gfx_uploaded_count - first) count = gfx_uploaded_count - first;
  if (count < 1) return;
  int32_t foliage = s_marks.foliage >= 0 && first >= s_marks.foliage && first + count <= s_marks.units;
  if (gfx_switches[5] && !foliage && gfx_draw_buckets(first, count)) return;
  // The plain path: level 0, two-sided; the foliage range as one flat quad per leaf.
  gfx_gl11.Disable(GL_CULL_FACE);
  gfx_bind_instances(first);
  int32_t index_first = foliage ? GFX_QUAD_FIRST : gfx_lod_first[0];
  int32_t index_count = foliage ? GFX_QUAD_COUNT : gfx_lod_count[0];
  gfx_gl.DrawElementsInstanced(GL_TRIANGLES, index_count, GL_UNSIGNED_SHORT,
                               (const void*)(uintptr_t)(index_first * 2), count);
  gfx_count_indices(index_count, count);
  gfx_unbind_instances();
}

static void draw_between(int32_t a, int32_t b) { gfx_draw_range(a, b - a); }

// Whether the uploaded stream's instance i is of material m. The ranges this is asked of are
// uploaded in the order they were built (the culling sorts only opaque ranges), so the built
// instance is the uploaded one.
static int32_t material_is(int32_t i, float m) {
  float v = mdl_instances[i].ic[3];
  return v > m - 0.5f && v < m + 0.5f;
}

// [a, b) drawn in its order, each run of material m by the program made for that material
// alone and every other run by the scene's program; the same pixels as the scene's program
// drawing it all, for a fraction of a software rasteriser's time. Leaves the scene's program in use.
static void draw_material_runs(int32_t a, int32_t b, float m, GLuint alone, GLuint scene) {
  a = clamp_mark(a, gfx_uploaded_count);
  b = clamp_mark(b, gfx_uploaded_count);
  if (!alone) {
    draw_between(a, b);
    return;
  }
  GLuint current = scene;
  while (a < b) {
    int32_t run = material_is(a, m), end = a + 1;
    while (end < b && material_is(end, m) == run) end++;
    GLuint want = run ? alone : scene;
    if (want != current) {
      gfx_gl.UseProgram(want);
      current = want;
    }
    draw_between(a, end);
    a = end;
  }
  if (current != scene) gfx_gl.UseProgram(scene);
}

// Whether [a, b) holds an instance of material m, clamped to the upload.
static int32_t range_has_material(int32_t a, int32_t b, float m) {
  a = clamp_mark(a, gfx_uploaded_count);
  b = clamp_mark(b, gfx_uploaded_count);
  for (int32_t i = a; i < b; i++) {
    if (material_is(i, m)) return 1;
  }
  return 0;
}

int32_t gfx_scene_needs_uf(int32_t first, int32_t end) {
  if (first < 0) first = 0;
  if (end > mdl_instance_count) end = mdl_instance_count;
  if (end > MDL_MAX_INSTANCES) end = MDL_MAX_INSTANCES;
  for (int32_t i = first; i < end; i++) {
    float m = mdl_instances[i].ic[3];
    if (m > 39.5f && m < 44.5f) return 1;
  }
  return 0;
}

GLuint gfx_get_ufpk_program() {
  if (!s_ufpk_tried) {
    s_ufpk_tried = 1;
    gfx_prog_ufpk = gfx_build_variant("#define UF\n#define PK\n");
  }
  if (gfx_prog_ufpk) return gfx_prog_ufpk;
  return gfx_prog_uf ? gfx_prog_uf : gfx_prog_main;
}

void gfx_camera_uniforms(GLuint program) {
  gfx_gl.UseProgram(program);
  set_3f(program, "I", cam_eye.x, cam_eye.y, cam_eye.z);
  set_3f(program, "Rr", cam_right.x, cam_right.y, cam_right.z);
  set_3f(program, "Ru", cam_up.x, cam_up.y, cam_up.z);
  set_3f(program, "Rf", cam_forward.x, cam_forward.y, cam_forward.z);
}

// ---- the light-space matrix ---------------------------------------------------------------

void gfx_light_matrix(Vec3 l, Vec3 c, float s, float d, float out[16]) {
  Vec3 dir = vec3_scale(l, -1.0f);
  Vec3 r = vec3_normalize(vec3_cross(dir, vec3_make(0.0f, 1.0f, 0.0f)));
  Vec3 u = vec3_cross(r, dir);
  for (int32_t i = 0; i < 16; i++) out[i] = 0.0f;
  out[0] = s * r.x;
  out[4] = s * r.y;
  out[8] = s * r.z;
  out[12] = -s * vec3_dot(r, c);
  out[1] = s * u.x;
  out[5] = s * u.y;
  out[9] = s * u.z;
  out[13] = -s * vec3_dot(u, c);
  out[2] = d * dir.x;
  out[6] = d * dir.y;
  out[10] = d * dir.z;
  out[14] = -d * vec3_dot(dir, c);
  out[15] = 1.0f;
}

void gfx_frame_light_matrix(Vec3 l, float out[16]) {
  // The battle map is 26 units wide; the air arena and the race carry their own scale.
  int32_t mode = gfx_mode();
  Vec3 c = vec3_make(13.0f, 0.0f, 13.0f);
  float s = 1.0f / 19.0f, d = 1.0f / 30.0f;
  if (mode == GFX_MODE_AIR) {
    c = vec3_make(110.0f, 44.0f, 110.0f);
    s = 1.0f / 70.0f;
    d = 1.0f / 260.0f;
  } else if (mode == GFX_MODE_RACE) {
    // The race's shadow follows the view: centred 26 units ahead of the player.
    float fx = cam_forward.x, fz = cam_forward.z;
    float len = math_sqrt(fx * fx + fz * fz) + 0.0001f;
    c = vec3_make(60.0f + 26.0f * fx / len, 0.0f, 60.0f + 26.0f * fz / len);
    s = 1.0f / 44.0f;
    d = 1.0f / 50.0f;
  }
  gfx_light_matrix(l, c, s, d, out);
}

// ---- the temporal reset -------------------------------------------------------------------

void gfx_temporal_reset_check(float move[2]) {
  static int32_t have = 0;
  static Vec3 eye;
  static uint32_t state;
  static int32_t cell_x, cell_y;
  static float off_x, off_y;
  move[0] = move[1] = 0.0f;
  int32_t reset = !have;
  if (have) {
    Vec3 d = vec3_sub(cam_eye, eye);
    if (vec3_dot(d, d) > 9.0f || state != game_state) reset = 1;
    if (game_state == WORLD) {
      // One world cell is 1.5 scene units; the map slides under the airship as it travels.
      move[0] = 1.5f * ((float)wgen_cell_sub(ship_cell_x, cell_x) + (ship_offset_x - off_x));
      move[1] = 1.5f * ((float)wgen_cell_sub(ship_cell_y, cell_y) + (ship_offset_y - off_y));
      if (move[0] * move[0] + move[1] * move[1] > 9.0f) reset = 1;
    }
  }
  if (reset) gfx_reset_frames = 2;
  have = 1;
  eye = cam_eye;
  state = game_state;
  cell_x = ship_cell_x;
  cell_y = ship_cell_y;
  off_x = ship_offset_x;
  off_y = ship_offset_y;
}

// ---- the passes ---------------------------------------------------------------------------

static void take_marks(int32_t count) {
  FrameMarks* m = &s_marks;
  m->count = count;
  m->units = clamp_mark(mdl_mark_units, count);
  m->enemies = clamp_mark(mdl_mark_enemies, count);
  m->enemies_end = clamp_mark(mdl_mark_enemies_end, count);
  m->overlay = clamp_mark(mdl_mark_overlay, count);
  m->depth_blend = clamp_mark(mdl_mark_depth_blend, count);
  m->world_begin = clamp_mark(mdl_mark_world_shadow_begin, count);
  m->world_end = clamp_mark(mdl_mark_world_shadow_end, count);
  m->race_scenery = clamp_mark(mdl_mark_race_scenery, count);
  m->race_leaves = clamp_mark(mdl_mark_race_leaves, count);
  // The foliage range counts only when it lies before the units.
  m->foliage = mdl_mark_foliage >= 0 && mdl_mark_foliage < mdl_mark_units && mdl_mark_foliage <= count
                   ? mdl_mark_foliage
                   : -1;
}

// The shadow map of the setting: low graphics casts into the smaller one.
static GLuint shadow_map() { return cfg_graphics_high ? gfx_shadow_tex : gfx_shadow_low_tex; }

static void shadow_pass() {
  const FrameMarks* m = &s_marks;
  gfx_gl11.Enable(GL_DEPTH_TEST);
  gfx_gl11.DepthFunc(GL_LESS);
  gfx_gl11.DepthMask(1);
  gfx_gl11.Disable(GL_BLEND);
  gfx_gl11.Disable(GL_CULL_FACE);
  int32_t size = cfg_graphics_high ? GFX_SHADOW_SIZE : GFX_SHADOW_SIZE_LOW;
  gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, cfg_graphics_high ? gfx_shadow_fbo : gfx_shadow_low_fbo);
  gfx_gl11.Viewport(0, 0, size, size);
  gfx_gl11.ClearDepth(1.0);
  gfx_gl11.Clear(GL_DEPTH_BUFFER_BIT);
  GLuint p = gfx_prog_depth;
  gfx_gl.UseProgram(p);
  set_mat4(p, "V", gfx_light_W);
  set_i(p, "Mc", 0);
  gfx_gl11.Enable(GL_POLYGON_OFFSET_FILL);
  gfx_gl11.PolygonOffset(1.5f, 2.0f);
  gfx_shadow_pass = 1;
  if (game_state == WORLD) {
    if (m->foliage >= 0) {
      draw_between(m->world_begin, m->foliage);
      draw_between(m->foliage, m->world_end);
    } else {
      draw_between(m->world_begin, m->world_end);
    }
    scene_vegetation_draw(p, 1, 0);
    gfx_gl.UseProgram(p);
  } else if (m->foliage >= 0) {
    // The ground slab (instance 0) never casts; in the race the far scenery and the late
    // leaves cast nothing either.
    int32_t race = gfx_mode() == GFX_MODE_RACE;
    int32_t f = race ? math_imin(m->foliage, m->race_scenery) : m->foliage;
    int32_t g = race ? math_imin(m->units, m->race_leaves) : m->units;
    draw_between(1, f);
    draw_between(m->foliage, g);
    draw_between(m->units, m->overlay);
  } else {
    draw_between(1, m->overlay);
  }
  draw_relief();
  gfx_gl11.Disable(GL_POLYGON_OFFSET_FILL);
  gfx_shadow_pass = 0;
}

// The atmosphere of the state: sun, fog and ambient colours.
static void state_atmosphere(float sun[3], float fog[3], float ambient[3]) {
  int32_t mode = gfx_mode();
  int32_t row = gfx_map_kind_row(battle_bio);
  if (game_state == WORLD) row = GFX_ROW_SKY;
  else if (mode == GFX_MODE_FACTORY) row = GFX_ROW_FACTORY;
  else if (mode == GFX_MODE_RACE) row = GFX_ROW_RACE;
  else if (mode == GFX_MODE_CREW) row = GFX_ROW_CREW;
  else if (mode == GFX_MODE_AIR) row = GFX_ROW_AIR;
  const GfxAtmosphere* a = &gfx_atmosphere[row];
  for (int32_t i = 0; i < 3; i++) {
    sun[i] = a->sun[i];
    fog[i] = a->fog[i];
    ambient[i] = a->ambient[i];
  }
  if (row < GFX_MAP_KINDS) gfx_fog_colour(fog, row);
  if (mode == GFX_MODE_RACE) {
    for (int32_t i = 0; i < 3; i++) {
      sun[i] = race_sun_colour[i];
      fog[i] = race_fog_colour[i];
      ambient[i] = race_ambient_colour[i];
    }
  }
}

// The values every main-pass program receives this frame.
struct MainUniforms {
  float wet;
  float sun[3], fog[3], ambient[3];
  float vz, vh, mn, kh, kb, mk;
  float spheres[GFX_UNIT_SPHERES * 4];
  float map_o[4];
};

static void set_main_uniforms(GLuint p, const MainUniforms* u) {
  uint32_t state = game_state;
  int32_t race = gfx_mode() == GFX_MODE_RACE;
  gfx_gl.UseProgram(p);
  set_f(p, "Wet", u->wet);
  set_f(p, "Sm", 1.0f);
  set_i(p, "MapC", 4);
  set_f(p, "MapArt", state == WORLD ? 1.0f : 0.0f);
  set_4f(p, "Se", world_fog_puff_x, world_fog_puff_z, 6.0f, 12.0f);
  set_4fv(p, "A", GFX_LIGHTS_MAX, &gfx_lights.a[0][0]);
  set_4fv(p, "B", GFX_LIGHTS_MAX, &gfx_lights.b[0][0]);
  set_i(p, "Nl", gfx_lights.count);
  set_mat4(p, "V", cam_viewproj);
  set_mat4(p, "W", gfx_light_W);
  set_3f(p, "I", cam_eye.x, cam_eye.y, cam_eye.z);
  set_3f(p, "J", gfx_sun.x, gfx_sun.y, gfx_sun.z);
  set_3v(p, "Sc", u->sun);
  set_3v(p, "Fg", u->fog);
  set_3v(p, "Am", u->ambient);
  set_i(p, "Y", 2);
  set_f(p, "Vh", u->vh);
  set_f(p, "Vz", u->vz);
  set_f(p, "t", game_time);
  set_f(p, "MN", u->mn);
  set_3f(p, "Ro", race ? -race_origin_x : 0.0f, 0.0f, race ? -race_origin_z : 0.0f);
  set_f(p, "Rc", race ? 1.0f : 0.0f);
  set_i(p, "S", 0);
  set_i(p, "T", 1);
  set_4fv(p, "Q", GFX_UNIT_SPHERES, u->spheres);
  set_i(p, "Kc", 3);
  set_f(p, "Hi", cfg_graphics_high ? 1.0f : 0.0f);
  set_f(p, "Mk", u->mk);
  set_f(p, "Kh", u->kh);
  set_f(p, "Kb", u->kb);
  set_f(p, "Ps", 0.0f);
  set_4f(p, "X", 0.0f, 0.0f, 0.0f, 0.0f);
  set_i(p, "Mc", 0);
  if (state == WORLD) set_4f(p, "MapO", u->map_o[0], u->map_o[1], u->map_o[2], u->map_o[3]);
}

static int32_t terrain_param(int32_t i) { return i >= 0 && i < 12 ? data_rules[1096 + i] : 0; }

static void collect_main_uniforms(MainUniforms* u) {
  uint32_t state = game_state;
  int32_t mode = gfx_mode();
  u->wet = gfx_wetness();
  state_atmosphere(u->sun, u->fog, u->ambient);
  u->vh = state == PLAY && battle_craft_mode != 0 ? 0.75f : 0.0f;
  if (state == FAC) u->vz = 1.0f;
  else if (state == BASE || state == WORLD || state == WMENU) u->vz = 0.9f;
  else if (battle_intro_timer > 0.0f) u->vz = 1.0f - math_smoothstep(9.6f, 11.2f, battle_intro_timer);
  else u->vz = 0.0f;
  u->mn = mode == GFX_MODE_RACE ? 120.0f
          : mode == GFX_MODE_AIR ? 220.0f
          : (mode == GFX_MODE_FACTORY || mode == GFX_MODE_CREW) ? 160.0f
                                                                 : 26.0f;
  u->mk = state == PLAY || (state == FAC && mode != GFX_MODE_AIR) ? 1.0f : 0.0f;
  float b1 = (float)terrain_param(1), b8 = (float)terrain_param(8), b9 = (float)terrain_param(9);
  int32_t relief = state == PLAY && bmap_relief_on;
  u->kh = state == FAC ? 12.0f : relief ? (b8 + b9) * b1 * 0.01f + 5.0f : 2.18f;
  u->kb = relief ? b1 * b9 * 0.01f + 1.0f : 0.0f;
  gfx_unit_spheres(u->spheres);
  // The WORLD map's origin and the airship's place on it (the remainder toward zero).
  u->map_o[0] = world_map_origin_x;
  u->map_o[1] = world_map_origin_z;
  u->map_o[2] = 1.5f * ((float)(ship_cell_x % 4096) + ship_offset_x) - 11.0f;
  u->map_o[3] = 1.5f * ((float)(ship_cell_y % 4096) + ship_offset_y) - 11.0f;
}

static void main_pass_textures(const MainUniforms* u) {
  gfx_gl11.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Unit 1: the fog of war, every frame.
  bind_texture(1, gfx_fog_tex);
  gfx_gl11.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 26, 26, GL_LUMINANCE, GL_FLOAT, battle_fog);
  // Unit 2: the ground kinds, only when the zone layer changed.
  bind_texture(2, gfx_battle_map_tex);
  // A new map is drawn whole; a few changed cells (a wall blown open, water drained) redraw
  // and upload only the cells whose texels they reach.
  int32_t area[4];
  if (gfx_battle_map_changed) {
    std::memcpy(s_zone_cache, battle_grid.zone, sizeof s_zone_cache);
    gfx_battlemap_texture(s_zone_cache, s_battle_map);
    gfx_gl11.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GFX_BATTLE_MAP_SIZE, GFX_BATTLE_MAP_SIZE, GL_LUMINANCE_ALPHA,
                           GL_UNSIGNED_BYTE, s_battle_map);
    gfx_battle_map_changed = 0;
  } else if (gfx_battlemap_changed_area(s_zone_cache, battle_grid.zone, area)) {
    std::memcpy(s_zone_cache, battle_grid.zone, sizeof s_zone_cache);
    gfx_battlemap_texture_area(s_zone_cache, s_battle_map, area[0], area[1], area[2], area[3]);
    const int32_t t = GFX_BATTLE_MAP_CELL_TEXELS;
    gfx_gl11.PixelStorei(GL_UNPACK_ROW_LENGTH, GFX_BATTLE_MAP_SIZE);
    gfx_gl11.TexSubImage2D(GL_TEXTURE_2D, 0, area[0] * t, area[1] * t, (area[2] - area[0] + 1) * t,
                           (area[3] - area[1] + 1) * t, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                           &s_battle_map[((size_t)area[1] * t * GFX_BATTLE_MAP_SIZE + (size_t)area[0] * t) * 2]);
    gfx_gl11.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  // Unit 0: the shadow map.
  bind_texture(0, shadow_map());
  // Unit 3: the factory's walls in FAC, else the cell heights and kinds, every frame.
  if (game_state == FAC) {
    // A new factory level leaves its wall image to be uploaded here, where the context is.
    if (fac_wall_image_changed) {
      gfx_luminance_texture(&fac_wall_texture, fac_wall_image, FAC_WALL_IMAGE_SIZE, FAC_WALL_IMAGE_SIZE);
      fac_wall_image_changed = 0;
    }
    bind_texture(3, fac_wall_texture);
  } else {
    static uint8_t cells[BATTLE_CELLS];
    gfx_cell_map_values(cells, u->kb, u->kh);
    bind_texture(3, gfx_cell_map_tex);
    gfx_gl11.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 26, 26, GL_LUMINANCE, GL_UNSIGNED_BYTE, cells);
  }
  // Unit 4: the WORLD map, when it changed (and the first time).
  if (game_state == WORLD) {
    bind_texture(4, gfx_world_map_tex);
    if (!s_world_map_uploaded || std::memcmp(s_world_map_cache, world_map_texels, sizeof s_world_map_cache) != 0) {
      std::memcpy(s_world_map_cache, world_map_texels, sizeof s_world_map_cache);
      gfx_gl11.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 34, 17, GL_RGBA, GL_FLOAT, s_world_map_cache);
      s_world_map_uploaded = 1;
    }
  }
  gfx_gl.ActiveTexture(GL_TEXTURE0);
}

// The main pass starts from the fog colour of the state, with alpha 0 (nothing to reflect).
static void clear_colour() {
  int32_t mode = gfx_mode();
  float c[3];
  if (mode == GFX_MODE_RACE) {
    for (int32_t i = 0; i < 3; i++) c[i] = race_fog_colour[i];
  } else if (mode == GFX_MODE_AIR) {
    c[0] = 0.15f, c[1] = 0.21f, c[2] = 0.3f;
  } else if (mode == GFX_MODE_CREW) {
    c[0] = 0.13f, c[1] = 0.2f, c[2] = 0.31f;
  } else if (mode == GFX_MODE_FACTORY) {
    c[0] = 0.004f, c[1] = 0.005f, c[2] = 0.007f;
  } else if (game_state == WORLD) {
    for (int32_t i = 0; i < 3; i++) c[i] = world_sky_fog[i];
  } else {
    gfx_fog_colour(c, gfx_map_kind_row(battle_bio));
  }
  gfx_gl11.ClearColor(c[0], c[1], c[2], 0.0f);
}

static void main_pass() {
  const FrameMarks* m = &s_marks;
  uint32_t state = game_state;
  int32_t mode = gfx_mode();
  MainUniforms u;
  collect_main_uniforms(&u);

  // High graphics draws into the 4-sample target; low graphics straight into the single-sample
  // resolved scene, which spares the software renderer four times the fragments and the resolve.
  gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, cfg_graphics_high ? gfx_msaa_fbo : gfx_resolve_fbo);
  gfx_gl11.Viewport(0, 0, screen_w, screen_h);
  gfx_gl11.DepthMask(1);
  clear_colour();
  gfx_gl11.ClearDepth(1.0);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // The programs: the finer unit surfaces need the UF variant; the air combat its terrain.
  gfx_prog_scene = gfx_prog_main;
  GLuint unit_prog = gfx_prog_scene;
  if (mode == GFX_MODE_AIR) {
    gfx_prog_scene = unit_prog = gfx_get_ufpk_program();
  } else if (gfx_prog_uf) {
    if (gfx_scene_needs_uf(m->units, m->overlay)) unit_prog = gfx_prog_uf;
    if (gfx_scene_needs_uf(0, m->units) || gfx_scene_needs_uf(m->overlay, m->count)) {
      gfx_prog_scene = unit_prog = gfx_prog_uf;
    }
  }
  gfx_build_lights(&gfx_lights);
  set_main_uniforms(gfx_prog_scene, &u);
  if (unit_prog != gfx_prog_scene) set_main_uniforms(unit_prog, &u);
  // The one-material programs, when this frame has runs for them: the blended glow, the leaves.
  GLuint glow = gfx_prog_glow && range_has_material(m->overlay, m->count, 5.0f) ? gfx_prog_glow : 0;
  GLuint leaf = gfx_prog_leaf && (m->foliage >= 0 || state == WORLD) ? gfx_prog_leaf : 0;
  if (glow) {
    set_main_uniforms(glow, &u);
    set_f(glow, "Ps", 1.0f);
  }
  if (leaf) set_main_uniforms(leaf, &u);
  main_pass_textures(&u);

  GLuint scene = gfx_prog_scene;
  gfx_gl.UseProgram(scene);
  gfx_gl11.Enable(GL_DEPTH_TEST);
  gfx_gl11.DepthFunc(GL_LESS);
  gfx_gl11.DepthMask(1);
  gfx_gl11.Disable(GL_BLEND);
  // Opaque, then the leaves: their alpha becomes coverage of the 4 samples (with low graphics
  // the leaf program cuts them out instead), and they leave alpha 0 (no reflection) behind.
  draw_between(0, m->foliage >= 0 ? m->foliage : m->units);
  if (m->foliage >= 0) {
    if (cfg_graphics_high) gfx_gl11.Enable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    gfx_gl11.Enable(GL_BLEND);
    gfx_gl.BlendFuncSeparate(GL_ONE, GL_ZERO, GL_ZERO, GL_ZERO);
    draw_material_runs(m->foliage, m->units, 23.0f, leaf, scene);
    gfx_gl11.Disable(GL_BLEND);
    gfx_gl11.Disable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  }
  if (state == WORLD) {
    scene_vegetation_draw(scene, 0, leaf);
    gfx_gl.UseProgram(scene);
  }
  // The x-ray silhouettes of units hidden behind walls: only where something is in front.
  if (!(battle_intro_timer > 0.0f) && state != BASE) {
    gfx_gl.UseProgram(unit_prog);
    gfx_gl11.DepthFunc(GL_GREATER);
    gfx_gl11.DepthMask(0);
    set_4f(unit_prog, "X", 0.03f, 0.2f, 0.26f, 1.0f);
    draw_between(m->units, m->enemies);
    set_4f(unit_prog, "X", 0.24f, 0.035f, 0.025f, 1.0f);
    draw_between(m->enemies, m->enemies_end);
    set_4f(unit_prog, "X", 0.0f, 0.0f, 0.0f, 0.0f);
    gfx_gl11.DepthFunc(GL_LESS);
    gfx_gl11.DepthMask(1);
    gfx_gl.UseProgram(scene);
  }
  draw_relief();
  if (mode == GFX_MODE_RACE) race_draw_track_mesh();
  if (mode == GFX_MODE_AIR) air_draw_terrain();
  gfx_gl.UseProgram(unit_prog);
  draw_between(m->units, m->overlay);
  if (state == WORLD || mode == GFX_MODE_AIR) ship_draw_hull_names();
  if (world_emblems_on) ship_draw_hull_emblems();
  // The blended ranges: highlights over everything, then particles, beams and weather
  // against the depth; neither writes depth, and the scene's alpha keeps its reflectivity.
  gfx_gl.UseProgram(scene);
  gfx_gl11.Enable(GL_BLEND);
  gfx_gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  gfx_gl11.DepthMask(0);
  set_f(scene, "Ps", 1.0f);
  gfx_gl11.Disable(GL_DEPTH_TEST);
  draw_material_runs(m->overlay, m->depth_blend, 5.0f, glow, scene);
  gfx_gl11.Enable(GL_DEPTH_TEST);
  draw_material_runs(math_imax(m->overlay, m->depth_blend), m->count, 5.0f, glow, scene);
  gfx_gl11.Disable(GL_BLEND);
  gfx_gl11.DepthMask(1);
}

static void resolve_pass() {
  // Low graphics drew the scene into the resolved target itself.
  if (cfg_graphics_high) {
    gfx_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, gfx_msaa_fbo);
    gfx_gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, gfx_resolve_fbo);
    gfx_gl.BlitFramebuffer(0, 0, screen_w, screen_h, 0, 0, screen_w, screen_h,
                           GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
  gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  bind_texture(0, gfx_resolve_colour);
  gfx_gl.GenerateMipmap(GL_TEXTURE_2D);
  bind_texture(1, gfx_resolve_depth);
  gfx_gl11.Disable(GL_DEPTH_TEST);
}

static float post_far() {
  int32_t mode = gfx_mode();
  return mode == GFX_MODE_RACE ? 300.0f : mode == GFX_MODE_AIR ? 800.0f : 90.0f;
}

static void post_uniforms(float inv_w, float inv_h) {
  GLuint p = gfx_prog_post;
  uint32_t state = game_state;
  int32_t mode = gfx_mode();
  gfx_gl.UseProgram(p);
  set_i(p, "S", 0);
  set_i(p, "T", 1);
  set_4f(p, "K", cam_tan_x, cam_tan_y, cam_near, post_far());
  set_4f(p, "F", fract(game_time), fx_vignette, inv_w, inv_h);
  set_f(p, "MapArt", state == WORLD ? 1.0f : 0.0f);
  set_f(p, "Hi", cfg_graphics_high ? 1.0f : 0.0f);
  bind_texture(2, shadow_map());
  gfx_gl.ActiveTexture(GL_TEXTURE0);
  set_i(p, "Sh", 2);
  set_mat4(p, "W", gfx_light_W);
  set_4fv(p, "A", GFX_LIGHTS_MAX, &gfx_lights.a[0][0]);
  set_4fv(p, "B", GFX_LIGHTS_MAX, &gfx_lights.b[0][0]);
  set_i(p, "Nl", gfx_lights.count);
  set_3f(p, "J", gfx_sun.x, gfx_sun.y, gfx_sun.z);
  float sun[3], fog[3], ambient[3];
  state_atmosphere(sun, fog, ambient);
  const float* sc = state == WORLD ? world_sky_sun : gfx_atmosphere[gfx_map_kind_row(battle_bio)].sun;
  set_3v(p, "Sc", sc);
  set_3v(p, "Fg", fog);
  set_3v(p, "Am", ambient);
  set_f(p, "Vk", state == WORLD || state == FAC ? 0.0f : state == BASE ? 0.00042f : 0.0004f);
  int32_t sky = mode == GFX_MODE_RACE || mode == GFX_MODE_CREW || mode == GFX_MODE_AIR;
  set_f(p, "Sk", sky ? 1.0f : 0.0f);
  if (sky) {
    // The open-air modes bring their own sky colours.
    const GfxAtmosphere* a = &gfx_atmosphere[mode == GFX_MODE_AIR ? GFX_ROW_AIR : GFX_ROW_CREW];
    if (mode == GFX_MODE_RACE) {
      set_3v(p, "Fg", race_fog_colour);
      set_3v(p, "Am", race_ambient_colour);
      set_3v(p, "Sc", race_sun_colour);
    } else {
      set_3v(p, "Fg", a->fog);
      set_3v(p, "Am", a->ambient);
      set_3v(p, "Sc", a->sun);
    }
    set_f(p, "Ct", game_time - 4000.0f * (float)math_floor_int(game_time / 4000.0f));
  }
  gfx_camera_uniforms(p);
}

static void post_and_temporal() {
  float inv_w = 1.0f / (float)(screen_w > 0 ? screen_w : 1);
  float inv_h = 1.0f / (float)(screen_h > 0 ? screen_h : 1);
  post_uniforms(inv_w, inv_h);
  if (!cfg_graphics_high) {
    // Without accumulation the post pass goes straight to the screen, and the history will
    // start clean when the setting comes back.
    gfx_reset_frames = 2;
    gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    draw_fullscreen();
    return;
  }
  gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, gfx_post_fbo);
  draw_fullscreen();

  float move[2];
  gfx_temporal_reset_check(move);
  int32_t w = gfx_history_index & 1;
  gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, gfx_history_fbo[w]);
  GLuint p = gfx_prog_temporal;
  gfx_gl.UseProgram(p);
  bind_texture(0, gfx_post_tex);
  bind_texture(1, gfx_resolve_depth);
  bind_texture(2, gfx_history_tex[w ^ 1]);
  gfx_gl.ActiveTexture(GL_TEXTURE0);
  set_i(p, "S", 0);
  set_i(p, "T", 1);
  set_i(p, "H", 2);
  set_4f(p, "K", cam_tan_x, cam_tan_y, cam_near, post_far());
  set_4f(p, "F", 0.0f, 0.0f, inv_w, inv_h);
  set_mat4(p, "Vp", gfx_prev_viewproj);
  set_f(p, "Rs", gfx_reset_frames >= 1 ? 1.0f : 0.0f);
  gfx_camera_uniforms(p);
  set_3f(p, "D", move[0], 0.0f, move[1]);
  draw_fullscreen();
  if (gfx_reset_frames > 0) gfx_reset_frames--;

  gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  p = gfx_prog_copy;
  gfx_gl.UseProgram(p);
  bind_texture(0, gfx_history_tex[w]);
  set_i(p, "S", 0);
  set_4f(p, "F", fract(game_time), 0.0f, inv_w, inv_h);
  draw_fullscreen();
  cam_jitter_index++;
  gfx_history_index = w ^ 1;
  std::memcpy(gfx_prev_viewproj, cam_viewproj_plain, sizeof gfx_prev_viewproj);
}

static void interface_pass() {
  gfx_gl.UseProgram(0);
  gfx_gl.ActiveTexture(GL_TEXTURE0);
  gfx_gl11.Disable(GL_DEPTH_TEST);
  gfx_gl11.Disable(GL_CULL_FACE);
  gfx_gl11.Viewport(0, 0, screen_w, screen_h);
  gfx_gl11.MatrixMode(GL_PROJECTION);
  gfx_gl11.LoadIdentity();
  gfx_gl11.Ortho(0.0, (GLdouble)screen_w, (GLdouble)screen_h, 0.0, -1.0, 1.0);
  gfx_gl11.MatrixMode(GL_MODELVIEW);
  gfx_gl11.LoadIdentity();
  gfx_gl11.Enable(GL_BLEND);
  gfx_gl11.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  ui_hover = 0;
  ui_hint_text = nullptr;
  ui_frame_and_event_panel();
  ui_draw_hint();
  ui_draw_item_tooltips();
  update_banner();
  ui_hover_cursor_kind();
  // The frame is what the player sees from now on: its stacking decides where the next click and
  // keys go, and what it did not draw is closed.
  ui_click_frame_end();
  gfx_gl11.Disable(GL_BLEND);
}

void gfx_frame_passes(Vec3 sun) {
  gfx_sun = sun;
  // High graphics chosen after a start with low graphics: its targets are made now; and the
  // low one's shadow map on its first frame.
  if (cfg_graphics_high) gfx_temporal_targets();
  else gfx_shadow_low_target();
  int32_t count = math_imax(0, math_imin(mdl_instance_count, MDL_MAX_INSTANCES));
  take_marks(count);
  // One upload of the whole stream, in the order the culling sorted it.
  const Instance* stream = cull_prepare(sun);
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, gfx_instance_vbo);
  gfx_gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)sizeof(Instance) * count, stream, GL_STREAM_DRAW);
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gfx_uploaded_count = count;
  gfx_pass_indices[0] = gfx_pass_indices[1] = 0;
  gfx_frame_light_matrix(sun, gfx_light_W);
  shadow_pass();
  main_pass();
  resolve_pass();
  post_and_temporal();
  interface_pass();
}

void gfx_frame() {
  // The WORLD sky moves with game time: at most half a second per frame.
  static float prev_time = 0.0f;
  static int32_t have_prev = 0;
  float dt = have_prev ? math_clamp(game_time - prev_time, 0.0f, 0.5f) : 0.0f;
  prev_time = game_time;
  have_prev = 1;
  if (game_state == WORLD) {
    world_sky_update(dt);
    GfxAtmosphere* sky = &gfx_atmosphere[GFX_ROW_SKY];
    for (int32_t i = 0; i < 3; i++) {
      sky->sun[i] = world_sky_sun[i];
      sky->fog[i] = world_sky_fog[i];
      sky->ambient[i] = 0.62f * world_sky_ambient[i];
    }
  }
  Vec3 sun = gfx_sun_direction();
  cam_update();
  scene_build();
  if (gfx_mode() == GFX_MODE_RACE) race_drape_instances(0, mdl_instance_count);
  gfx_frame_passes(sun);
}
