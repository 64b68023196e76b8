// The frame's passes. With a recording stand-in for OpenGL: which instance ranges each pass
// draws, with which program and depth and blend state (foliage or none, the blended marks,
// the x-ray step, the race's shadow limits, the WORLD shadow marks, the finer unit surfaces).
// In a real context: a small battle scene of boxes through every pass, read back and saved as
// a picture: the ground is lit, each box sits where the camera projects it, and each box
// throws its shadow beside it. Also the light-space matrix and the temporal reset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "platform/plat.h"
#include "race/race.h"
#include "battle_view.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/fx.h"
#include "scene/vegetation.h"
#include "support/x_session.h"
#include "world/world.h"

#include "support/pictures.h"

// ---- the light-space matrix and the temporal reset ------------------------------------------

namespace {

void apply(const float* m, float x, float y, float z, float* out) {
  for (int r = 0; r < 4; r++) out[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
}

}  // namespace

TEST(FrameLightMatrix, CentreGoesToTheMiddleAndTheSunSideIsNearer) {
  Vec3 l = vec3_normalize(vec3_make(0.62f, 0.62f, -0.48f));
  float w[16];
  gfx_light_matrix(l, vec3_make(13.0f, 0.0f, 13.0f), 1.0f / 19.0f, 1.0f / 30.0f, w);
  float p[4];
  apply(w, 13.0f, 0.0f, 13.0f, p);
  EXPECT_NEAR(p[0], 0.0f, 1e-5f);
  EXPECT_NEAR(p[1], 0.0f, 1e-5f);
  EXPECT_NEAR(p[2], 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(p[3], 1.0f);
  // 19 units across the light's right axis is the edge of the map; a point 30 units toward
  // the sun is at the near end of the depth range.
  Vec3 toward = vec3_add(vec3_make(13.0f, 0.0f, 13.0f), vec3_scale(l, 30.0f));
  apply(w, toward.x, toward.y, toward.z, p);
  EXPECT_NEAR(p[2], -1.0f, 1e-5f);
  EXPECT_NEAR(p[0], 0.0f, 1e-5f);
  Vec3 r = vec3_normalize(vec3_cross(vec3_scale(l, -1.0f), vec3_make(0.0f, 1.0f, 0.0f)));
  Vec3 side = vec3_add(vec3_make(13.0f, 0.0f, 13.0f), vec3_scale(r, 19.0f));
  apply(w, side.x, side.y, side.z, p);
  EXPECT_NEAR(p[0], 1.0f, 1e-5f);
}

TEST(FrameTemporalReset, AJumpOrAStateChangeRestartsTheHistoryForTwoFrames) {
  game_state = PLAY;
  float move[2];
  cam_eye = vec3_make(0.0f, 10.0f, 0.0f);
  gfx_temporal_reset_check(move);  // the first frame remembers
  gfx_reset_frames = 0;
  struct Step {
    Vec3 eye;
    uint32_t state;
    int32_t want;
  } steps[] = {
      {{2.0f, 10.0f, 2.0f}, PLAY, 0},     // 2.83 units: a pan, not a jump
      {{5.0f, 10.0f, 2.0f}, PLAY, 0},     // exactly 3 units: still not more than 3
      {{8.1f, 10.0f, 2.0f}, PLAY, 2},     // 3.1 units
      {{8.1f, 10.0f, 2.0f}, MENU, 2},     // the state changed
  };
  for (const Step& s : steps) {
    gfx_reset_frames = 0;
    cam_eye = s.eye;
    game_state = s.state;
    gfx_temporal_reset_check(move);
    EXPECT_EQ(gfx_reset_frames, s.want) << s.eye.x << " " << s.state;
  }
  // In WORLD the map sliding by more than 3 units (1.5 units a cell) restarts it, and the move
  // is handed to the temporal pass.
  game_state = WORLD;
  gfx_temporal_reset_check(move);
  gfx_reset_frames = 0;
  ship_cell_x += 1;
  ship_offset_y = 0.5f;
  gfx_temporal_reset_check(move);
  EXPECT_EQ(gfx_reset_frames, 0);
  EXPECT_FLOAT_EQ(move[0], 1.5f);
  EXPECT_FLOAT_EQ(move[1], 0.75f);
  ship_cell_x += 2;  // exactly 3 units: not more than 3
  gfx_temporal_reset_check(move);
  EXPECT_EQ(gfx_reset_frames, 0);
  EXPECT_FLOAT_EQ(move[0], 3.0f);
  ship_cell_x += 3;
  gfx_temporal_reset_check(move);
  EXPECT_EQ(gfx_reset_frames, 2);
  EXPECT_FLOAT_EQ(move[0], 4.5f);
}

// ---- the passes through a recording OpenGL ----------------------------------------------------

namespace {

struct Draw {
  GLuint program;
  GLuint framebuffer;
  int32_t first, count;
  int32_t quad;  // the foliage quad instead of the box
  int32_t depth_test;
  GLenum depth_func;
  int32_t depth_mask, blend, coverage;
  float xray_w;
  float ps;
};

struct Recorder {
  GLuint program = 0;
  GLuint framebuffer = 0;
  GLenum depth_func = GL_LESS;
  int32_t depth_mask = 1;
  std::map<GLenum, int32_t> enabled;
  uintptr_t instance_offset = 0;
  std::vector<std::string> names;
  std::map<std::pair<GLuint, std::string>, std::vector<float>> uniforms;
  std::vector<Draw> draws;
  std::vector<GLuint> fullscreen_targets;
};
Recorder rec;

intptr_t gl_zero() { return 0; }
const GLubyte* gl_get_string(GLenum) { return (const GLubyte*)"3.3 (Compatibility Profile) recording"; }
void* recording_loader(const char* name) {
  if (std::strcmp(name, "glGetString") == 0) return (void*)&gl_get_string;
  return (void*)&gl_zero;
}

void gl_use_program(GLuint p) { rec.program = p; }
void gl_bind_framebuffer(GLenum target, GLuint f) {
  if (target != GL_READ_FRAMEBUFFER) rec.framebuffer = f;
}
void gl_enable(GLenum cap) { rec.enabled[cap] = 1; }
void gl_disable(GLenum cap) { rec.enabled[cap] = 0; }
void gl_depth_func(GLenum f) { rec.depth_func = f; }
void gl_depth_mask(GLboolean m) { rec.depth_mask = m; }
GLint gl_uniform_location(GLuint, const GLchar* name) {
  for (size_t i = 0; i < rec.names.size(); i++)
    if (rec.names[i] == name) return (GLint)i;
  rec.names.push_back(name);
  return (GLint)rec.names.size() - 1;
}
void gl_uniform1f(GLint loc, GLfloat v) { rec.uniforms[{rec.program, rec.names[loc]}] = {v}; }
void gl_uniform4f(GLint loc, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
  rec.uniforms[{rec.program, rec.names[loc]}] = {x, y, z, w};
}
void gl_attrib_pointer(GLuint index, GLint, GLenum, GLboolean, GLsizei, const void* at) {
  if (index == 2) rec.instance_offset = (uintptr_t)at;
}
float uniform_of(GLuint p, const char* name, size_t i) {
  auto it = rec.uniforms.find({p, name});
  return it == rec.uniforms.end() || it->second.size() <= i ? 0.0f : it->second[i];
}
void gl_draw_instanced(GLenum, GLsizei indices, GLenum, const void* at, GLsizei count) {
  Draw d;
  d.program = rec.program;
  d.framebuffer = rec.framebuffer;
  d.first = (int32_t)(rec.instance_offset / sizeof(Instance));
  d.count = count;
  d.quad = (uintptr_t)at == (uintptr_t)GFX_QUAD_FIRST * 2 && indices == GFX_QUAD_COUNT;
  d.depth_test = rec.enabled[GL_DEPTH_TEST];
  d.depth_func = rec.depth_func;
  d.depth_mask = rec.depth_mask;
  d.blend = rec.enabled[GL_BLEND];
  d.coverage = rec.enabled[GL_SAMPLE_ALPHA_TO_COVERAGE];
  d.xray_w = uniform_of(rec.program, "X", 3);
  d.ps = uniform_of(rec.program, "Ps", 0);
  rec.draws.push_back(d);
}
void gl_draw_arrays(GLenum, GLint, GLsizei) { rec.fullscreen_targets.push_back(rec.framebuffer); }
std::vector<GLsizei> uploads;  // the widths of the texture uploads
void gl_tex_sub_image(GLenum, GLint, GLint, GLint, GLsizei w, GLsizei, GLenum, GLenum, const void*) {
  uploads.push_back(w);
}
int32_t uploads_of(GLsizei w) {
  int32_t n = 0;
  for (GLsizei u : uploads) n += u == w;
  return n;
}

enum : GLuint { P_MAIN = 11, P_DEPTH, P_UF, P_POST, P_TEMPORAL, P_COPY };
enum : GLuint { F_SHADOW = 21, F_MSAA, F_RESOLVE, F_POST, F_HISTORY0, F_HISTORY1, F_SHADOW_LOW };

struct RecordingGl {
  RecordingGl() {
    gfx_test_set_proc_loader(recording_loader);
    EXPECT_EQ(gfx_load_gl(), 1);
    gfx_test_set_proc_loader(nullptr);
    gfx_gl.UseProgram = gl_use_program;
    gfx_gl.BindFramebuffer = gl_bind_framebuffer;
    gfx_gl.GetUniformLocation = gl_uniform_location;
    gfx_gl.Uniform1f = gl_uniform1f;
    gfx_gl.Uniform4f = gl_uniform4f;
    gfx_gl.VertexAttribPointer = gl_attrib_pointer;
    gfx_gl.DrawElementsInstanced = gl_draw_instanced;
    gfx_gl11.Enable = gl_enable;
    gfx_gl11.Disable = gl_disable;
    gfx_gl11.DepthFunc = gl_depth_func;
    gfx_gl11.DepthMask = gl_depth_mask;
    gfx_gl11.DrawArrays = gl_draw_arrays;
    gfx_gl11.TexSubImage2D = gl_tex_sub_image;
    gfx_mesh_build();
    for (int32_t& s : gfx_switches) s = 0;  // the plain path: one draw per range
    gfx_prog_main = gfx_prog_scene = P_MAIN;
    gfx_prog_depth = P_DEPTH;
    gfx_prog_uf = P_UF;
    gfx_prog_post = P_POST;
    gfx_prog_temporal = P_TEMPORAL;
    gfx_prog_copy = P_COPY;
    gfx_shadow_fbo = F_SHADOW;
    gfx_shadow_low_fbo = F_SHADOW_LOW;
    gfx_msaa_fbo = F_MSAA;
    gfx_resolve_fbo = F_RESOLVE;
    gfx_post_fbo = F_POST;
    gfx_history_fbo[0] = F_HISTORY0;
    gfx_history_fbo[1] = F_HISTORY1;
    screen_w = 64;
    screen_h = 36;
  }
};

// A stream of n plain boxes with the marks given.
void stream(int32_t n, int32_t foliage, int32_t units, int32_t enemies, int32_t enemies_end, int32_t overlay,
            int32_t depth_blend) {
  mdl_begin_frame();
  const float grey[3] = {0.5f, 0.5f, 0.5f};
  for (int32_t i = 0; i < n; i++) mdl_box_at((float)(i % 26), 0.5f, (float)(i / 26), 0.4f, 0.5f, 0.4f, 0.1f, grey, 3);
  mdl_mark_foliage = foliage;
  mdl_mark_units = units;
  mdl_mark_enemies = enemies;
  mdl_mark_enemies_end = enemies_end;
  mdl_mark_overlay = overlay;
  mdl_mark_depth_blend = depth_blend;
}

std::vector<Draw> frame_draws(GLuint framebuffer) {
  rec.draws.clear();
  rec.fullscreen_targets.clear();
  gfx_frame_passes(gfx_sun_direction());
  std::vector<Draw> out;
  for (const Draw& d : rec.draws)
    if (d.framebuffer == framebuffer) out.push_back(d);
  return out;
}

std::string ranges(const std::vector<Draw>& draws) {
  std::string s;
  for (const Draw& d : draws)
    s += "[" + std::to_string(d.first) + "," + std::to_string(d.first + d.count) + (d.quad ? ")q " : ") ");
  return s;
}

}  // namespace

TEST(FramePasses, ShadowAndMainRangesByTheMarks) {
  RecordingGl gl;
  game_state = PLAY;
  cfg_graphics_high = 1;
  struct Case {
    const char* what;
    int32_t foliage, units, enemies, enemies_end, overlay, depth_blend;
    const char* shadow;
    const char* main;
  } cases[] = {
      {"foliage and every range", 40, 50, 60, 70, 80, 90, "[1,40) [40,50)q [50,80) ",
       "[0,40) [40,50)q [50,60) [60,70) [50,80) [80,90) [90,100) "},
      // No foliage: the opaque range runs to the units, shadows come from [1, overlay).
      {"no foliage", -1, 50, 60, 70, 80, 90, "[1,80) ", "[0,50) [50,60) [60,70) [50,80) [80,90) [90,100) "},
      // A foliage mark at or past the units is no foliage range.
      {"foliage past the units", 50, 50, 60, 70, 80, 90, "[1,80) ",
       "[0,50) [50,60) [60,70) [50,80) [80,90) [90,100) "},
      // The depth-tested blended range starts at the overlay when its own mark lies below.
      {"depth blend below the overlay", -1, 50, 50, 50, 80, 0, "[1,80) ", "[0,50) [50,80) [80,100) "},
      // No units, no blended instances.
      {"only the opaque scene", -1, 100, 100, 100, 100, 100, "[1,100) ", "[0,100) "},
  };
  for (const Case& c : cases) {
    stream(100, c.foliage, c.units, c.enemies, c.enemies_end, c.overlay, c.depth_blend);
    std::vector<Draw> shadow = frame_draws(F_SHADOW);
    EXPECT_EQ(ranges(shadow), c.shadow) << c.what;
    for (const Draw& d : shadow) {
      EXPECT_EQ(d.program, P_DEPTH) << c.what;
      EXPECT_TRUE(d.depth_test && d.depth_mask && !d.blend) << c.what;
    }
    std::vector<Draw> main = frame_draws(F_MSAA);
    EXPECT_EQ(ranges(main), c.main) << c.what;
  }

  // The states of the main pass, on the first case.
  stream(100, 40, 50, 60, 70, 80, 90);
  std::vector<Draw> m = frame_draws(F_MSAA);
  ASSERT_EQ(m.size(), 7u);
  EXPECT_TRUE(m[0].depth_test && m[0].depth_func == GL_LESS && m[0].depth_mask && !m[0].blend && !m[0].coverage);
  EXPECT_TRUE(m[1].coverage && m[1].blend);  // leaves: alpha to coverage
  for (int32_t i : {2, 3}) {                  // x-ray: only where something is in front
    EXPECT_EQ(m[i].depth_func, (GLenum)GL_GREATER) << i;
    EXPECT_FALSE(m[i].depth_mask) << i;
    EXPECT_EQ(m[i].xray_w, 1.0f) << i;
  }
  EXPECT_EQ(uniform_of(P_MAIN, "X", 0), 0.0f);
  EXPECT_TRUE(m[4].depth_func == GL_LESS && m[4].depth_mask && !m[4].blend && m[4].xray_w == 0.0f);
  EXPECT_TRUE(!m[5].depth_test && m[5].blend && !m[5].depth_mask && m[5].ps == 1.0f);  // highlights
  EXPECT_TRUE(m[6].depth_test && m[6].blend && !m[6].depth_mask && m[6].ps == 1.0f);   // particles
  // The post pass into its target, then the temporal pass into a history, then the copy to
  // the screen; with the setting off the post pass goes straight to the screen.
  EXPECT_EQ(rec.fullscreen_targets.size(), 3u);
  EXPECT_EQ(rec.fullscreen_targets[0], (GLuint)F_POST);
  EXPECT_TRUE(rec.fullscreen_targets[1] == F_HISTORY0 || rec.fullscreen_targets[1] == F_HISTORY1);
  EXPECT_EQ(rec.fullscreen_targets[2], 0u);
  cfg_graphics_high = 0;
  // Low graphics: the same draws straight into the single-sample resolved scene, the leaves
  // cut out by their program instead of by coverage.
  EXPECT_TRUE(frame_draws(F_MSAA).empty());
  std::vector<Draw> low = frame_draws(F_RESOLVE);
  EXPECT_EQ(ranges(low), ranges(m));
  ASSERT_EQ(low.size(), 7u);
  EXPECT_TRUE(low[1].blend && !low[1].coverage);
  // The same casters into the smaller shadow map of low graphics.
  std::vector<Draw> low_shadow = frame_draws(F_SHADOW_LOW);
  EXPECT_EQ(ranges(low_shadow), "[1,40) [40,50)q [50,80) ");
  EXPECT_TRUE(frame_draws(F_SHADOW).empty());
  ASSERT_EQ(rec.fullscreen_targets.size(), 1u);
  EXPECT_EQ(rec.fullscreen_targets[0], 0u);
  EXPECT_EQ(gfx_reset_frames, 2);
}

TEST(FramePasses, NoSilhouettesDuringTheIntroOrInTheBase) {
  RecordingGl gl;
  stream(100, -1, 50, 60, 70, 80, 90);
  game_state = PLAY;
  battle_intro_timer = 2.0f;
  EXPECT_EQ(ranges(frame_draws(F_MSAA)), "[0,50) [50,80) [80,90) [90,100) ");
  battle_intro_timer = 0.0f;
  game_state = BASE;
  EXPECT_EQ(ranges(frame_draws(F_MSAA)), "[0,50) [50,80) [80,90) [90,100) ");
}

TEST(FramePasses, RaceAndWorldShadowRanges) {
  RecordingGl gl;
  cfg_graphics_high = 1;
  stream(100, 40, 50, 50, 50, 80, 90);
  game_state = FAC;
  race_active = 1;
  mdl_mark_race_scenery = 30;  // far scenery from 30 on casts nothing
  mdl_mark_race_leaves = 45;   // nor do the leaves after the near ones
  EXPECT_EQ(ranges(frame_draws(F_SHADOW)), "[1,30) [40,45)q [50,80) ");
  race_active = 0;

  game_state = WORLD;
  stream(100, 40, 50, 50, 50, 80, 90);
  // A stream without tree markers: the vegetation's copy lists hold none of an earlier frame's.
  std::memset(scene_veg.count, 0, sizeof scene_veg.count);
  scene_veg.total = 0;
  mdl_mark_world_shadow_begin = 10;
  mdl_mark_world_shadow_end = 48;
  EXPECT_EQ(ranges(frame_draws(F_SHADOW)), "[10,40) [40,48)q ");
}

TEST(FramePasses, TheFinerUnitSurfacesChooseTheProgram) {
  RecordingGl gl;
  game_state = PLAY;
  struct Case {
    int32_t at;  // the instance with material 41, -1 none
    GLuint scene, units;
  } cases[] = {{-1, P_MAIN, P_MAIN}, {60, P_MAIN, P_UF}, {10, P_UF, P_UF}, {95, P_UF, P_UF}};
  for (const Case& c : cases) {
    stream(100, -1, 50, 50, 50, 80, 90);
    if (c.at >= 0) mdl_instances[c.at].ic[3] = 41.0f;
    std::vector<Draw> m = frame_draws(F_MSAA);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].program, c.scene) << c.at;
    EXPECT_EQ(m[1].program, c.units) << c.at;
    EXPECT_EQ(m[3].program, c.scene) << c.at;
  }
  // Without the UF variant everything stays on the main program.
  gfx_prog_uf = 0;
  stream(100, -1, 50, 50, 50, 80, 90);
  mdl_instances[60].ic[3] = 41.0f;
  for (const Draw& d : frame_draws(F_MSAA)) EXPECT_EQ(d.program, P_MAIN);
}

TEST(FramePasses, DataTexturesAreUploadedWhenTheirSourceChanged) {
  RecordingGl gl;
  stream(10, -1, 10, 10, 10, 10, 10);
  game_state = PLAY;
  frame_draws(F_MSAA);  // the first frame builds everything once
  struct Step {
    const char* what;
    int32_t zone_change, battle_asks, new_objects;
    int32_t battle_map, part, fog, cells;
  } steps[] = {
      {"nothing changed", 0, 0, 0, 0, 0, 1, 1},
      {"a cell's ground changed", 1, 0, 0, 0, 1, 1, 1},
      {"the battle asks", 0, 1, 0, 1, 0, 1, 1},
      {"nothing changed again", 0, 0, 0, 0, 0, 1, 1},
      // New GL objects (a new context) hold nothing: the same map is drawn whole into them.
      {"the GL objects made anew", 0, 0, 1, 1, 0, 1, 1},
      {"a cell's ground changed", 1, 0, 0, 0, 1, 1, 1},
  };
  for (const Step& s : steps) {
    // Cell 100 is (22, 3): the cells 20..24 across redraw, 5 x 16 texels wide.
    if (s.zone_change) battle_grid.zone[100] ^= 1;
    if (s.battle_asks) gfx_battle_map_changed = 1;
    if (s.new_objects) gfx_frame_forget_uploads();
    uploads.clear();
    frame_draws(F_MSAA);
    EXPECT_EQ(uploads_of(GFX_BATTLE_MAP_SIZE), s.battle_map) << s.what;
    EXPECT_EQ(uploads_of(5 * 16), s.part) << s.what;
    EXPECT_EQ(uploads_of(26), s.fog + s.cells) << s.what;  // fog of war and cell map every frame
  }
  // The WORLD map only when one of its floats changed.
  game_state = WORLD;
  frame_draws(F_MSAA);
  for (int32_t change : {0, 1, 0}) {
    if (change) world_map_texels[77] += 1.0f;
    uploads.clear();
    frame_draws(F_MSAA);
    EXPECT_EQ(uploads_of(34), change);
  }
}

// ---- a real frame -----------------------------------------------------------------------------

namespace {

struct Box {
  float x, z, hx, hy, hz, radius;
  float rgb[3];
};

// The boxes of the picture: sizes, colours and roundings, all standing on the ground, each
// far enough from the others that its shadow falls on open ground.
const Box kBoxes[] = {
    {7.0f, 8.0f, 0.5f, 1.2f, 0.5f, 0.05f, {0.8f, 0.1f, 0.08f}},     // red, sharp
    {14.0f, 9.0f, 0.9f, 1.0f, 0.6f, 0.45f, {0.1f, 0.6f, 0.15f}},    // green, well rounded
    {20.0f, 12.0f, 0.35f, 1.6f, 0.35f, 0.35f, {0.15f, 0.25f, 0.85f}},  // blue pill
    {10.0f, 15.0f, 0.4f, 0.9f, 1.4f, 0.1f, {0.85f, 0.75f, 0.2f}},   // yellow wall
    {17.0f, 17.5f, 0.6f, 1.3f, 0.6f, 0.2f, {0.9f, 0.9f, 0.9f}},     // white
};

struct Pixels {
  std::vector<uint8_t> rgb;
  int32_t w = 0, h = 0;
  // The mean of a 5 x 5 patch around the window pixel (x, y) (y down).
  void mean(float sx, float sy, float* out) const {
    int32_t cx = (int32_t)sx, cy = h - 1 - (int32_t)sy;
    out[0] = out[1] = out[2] = 0.0f;
    int32_t n = 0;
    for (int32_t y = cy - 2; y <= cy + 2; y++)
      for (int32_t x = cx - 2; x <= cx + 2; x++) {
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const uint8_t* p = &rgb[((size_t)y * w + x) * 3];
        for (int32_t k = 0; k < 3; k++) out[k] += p[k];
        n++;
      }
    for (int32_t k = 0; k < 3; k++) out[k] /= (float)(n ? n : 1);
  }
  float luma(float sx, float sy) const {
    float c[3];
    mean(sx, sy, c);
    return 0.3f * c[0] + 0.5f * c[1] + 0.2f * c[2];
  }
};

void fill_scene() {
  mdl_begin_frame();
  // The ground slab first: instance 0 never casts a shadow.
  const float ground[3] = {0.45f, 0.42f, 0.36f};
  mdl_box_at(13.0f, -0.1f, 13.0f, 13.0f, 0.1f, 13.0f, 0.0f, ground, 1);
  for (const Box& b : kBoxes) {
    mdl_place(b.x, 0.0f, b.z, 0.0f);
    mdl_box_at(0.0f, b.hy, 0.0f, b.hx, b.hy, b.hz, b.radius, b.rgb, 3);
  }
  mdl_mark_units = mdl_mark_enemies = mdl_mark_enemies_end = mdl_mark_overlay = mdl_mark_depth_blend =
      mdl_instance_count;
}

Pixels render(int32_t frames) {
  Pixels px;
  for (int32_t i = 0; i < frames; i++) {
    cam_update();
    fill_scene();
    gfx_frame_passes(gfx_sun_direction());
  }
  gfx_gl11.Finish();
  px.w = screen_w;
  px.h = screen_h;
  px.rgb.resize((size_t)px.w * px.h * 3);
  gfx_gl11.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gfx_gl11.ReadPixels(0, 0, px.w, px.h, GL_RGB, GL_UNSIGNED_BYTE, px.rgb.data());
  return px;
}

void save_png(const Pixels& px, const char* name) {
  EXPECT_TRUE(test_save_png(name, px.w, px.h, 3, px.rgb.data(), true)) << name;
}

}  // namespace

TEST(FrameGl, BoxesLitAndShadowedThroughEveryPass) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_gl_window(display, "frame test"), "");
  ASSERT_EQ(gfx_unpack_shaders(), 1);
  gfx_init();
  ASSERT_EQ(gfx_error_text, nullptr) << gfx_error_text;

  test_battle_view_on_concrete();
  cfg_graphics_high = 1;
  Pixels px = render(6);
  save_png(px, "render_frame_boxes.png");

  // Open ground, away from every box and shadow, is lit and well above the fog colour.
  float sx = 0.0f, sy = 0.0f;
  ASSERT_TRUE(gfx_project(vec3_make(13.0f, 0.0f, 4.5f), &sx, &sy));
  float lit = px.luma(sx, sy);
  EXPECT_GT(lit, 90.0f);

  Vec3 l = gfx_sun_direction();
  for (const Box& b : kBoxes) {
    // The top of the box shows the box's own colour where the camera projects it.
    ASSERT_TRUE(gfx_project(vec3_make(b.x, 2.0f * b.hy, b.z), &sx, &sy)) << b.x;
    float top[3];
    px.mean(sx, sy, top);
    int32_t strongest = b.rgb[0] >= b.rgb[1] && b.rgb[0] >= b.rgb[2] ? 0 : b.rgb[1] >= b.rgb[2] ? 1 : 2;
    if (b.rgb[0] > 0.8f && b.rgb[1] > 0.8f) {
      EXPECT_GT(top[0] + top[1] + top[2], 3.0f * 150.0f) << "white box at " << b.x;
    } else {
      for (int32_t k = 0; k < 3; k++) {
        if (k != strongest && b.rgb[k] < 0.5f * b.rgb[strongest]) {
          EXPECT_GT(top[strongest], top[k] + 25.0f) << "box at " << b.x << " channel " << k;
        }
      }
    }
    // Its shadow: the ground point whose sun ray passes through the box at 0.75 of its
    // height, which lies beside the box on the side away from the sun.
    float h = 2.0f * b.hy * 0.75f;
    Vec3 ground = vec3_make(b.x - l.x / l.y * h, 0.0f, b.z - l.z / l.y * h);
    ASSERT_GT(std::fabs(ground.x - b.x), b.hx + 0.2f) << "the shadow point must lie off the box";
    ASSERT_TRUE(gfx_project(ground, &sx, &sy));
    float shade = px.luma(sx, sy);
    EXPECT_LT(shade, 0.72f * lit) << "shadow of the box at " << b.x << "," << b.z;
    // The same distance toward the camera's side but across the sun's path is lit.
    Vec3 beside = vec3_make(b.x - l.x / l.y * h, 0.0f, b.z + l.z / l.y * h + 0.0f);
    if (gfx_project(beside, &sx, &sy)) {
      EXPECT_GT(px.luma(sx, sy), 0.8f * lit) << "beside the box at " << b.x;
    }
  }

  // The plain path without accumulation draws the same picture, and a light flash brightens
  // the ground under it.
  cfg_graphics_high = 0;
  Vec3 spot = vec3_make(13.5f, 0.0f, 12.5f);
  Pixels before = render(1);
  save_png(before, "render_frame_boxes_plain.png");
  ASSERT_TRUE(gfx_project(spot, &sx, &sy));
  float dark = before.luma(sx, sy);
  fx_light_count = 1;
  fx_light_pool[0] = LightFlash{spot.x, 0.6f, spot.z, 1.0f, 1.0f, 1.0f, 0.6f, 0.3f, 6.0f, 3.0f};
  Pixels after = render(1);
  save_png(after, "render_frame_boxes_flash.png");
  EXPECT_GT(after.luma(sx, sy), dark + 20.0f);
  float warm[3];
  after.mean(sx, sy, warm);
  EXPECT_GT(warm[0], warm[2]);
  fx_light_count = 0;
}
