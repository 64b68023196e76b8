// Trees: the one tree model of the game (battle map, world, race roadside), the bare tree, the
// stylised fir of the base, and the world's instanced vegetation: each world tree is one marker
// instance that the scene builder moves into a per-kind copy list, and every copy repeats its
// kind's prototype parts in a few instanced draws.
#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "render/camera.h"
#include "render/cull.h"
#include "render/gfx.h"
#include "render/frame.h"
#include "render/gl_api.h"
#include "scene/map.h"
#include "scene/map_kit.h"
#include "scene/scene.h"
#include "scene/vegetation.h"

// Refilled by scene_vegetation_begin: parts[0] holds the solid parts of a kind and parts[1] its
// leaf cards, which are drawn with different meshes and states.
VegPrototype scene_veg_prototypes[SCENE_VEG_KINDS];
VegCopyLists scene_veg;
// Non-zero makes draw_plant use fewer leaf clusters per layer; the prototypes are always recorded
// with it off.
int32_t scene_plant_low_detail = 0;
// Stretches the trees outside the base; the base fir gains or loses tiers with it instead.
float scene_tree_height = 1.0f;

static const float k_trunk[4][3] = {
    {0.26f, 0.16f, 0.09f}, {0.36f, 0.18f, 0.085f}, {0.72f, 0.73f, 0.66f}, {0.26f, 0.16f, 0.09f}};
static const float k_leaf[4][3] = {
    {0.04f, 0.115f, 0.09f}, {0.065f, 0.14f, 0.085f}, {0.24f, 0.33f, 0.12f}, {0.14f, 0.26f, 0.075f}};
static const float k_dark_metal[3] = {0.10f, 0.11f, 0.12f};

// GL enums the vegetation needs beyond the shared list.
enum : GLenum { VEG_DYNAMIC_DRAW = 0x88E8, VEG_FUNC_REVERSE_SUBTRACT = 0x800B };

// ---- the plant models ------------------------------------------------------------------------

void draw_dead_tree(int32_t x, int32_t z, int32_t kind) {
  (void)kind;
  static const float bark[3] = {0.24f, 0.21f, 0.17f};
  // The hash depends on the cell alone, so a tree keeps its turn and size from frame to frame.
  uint32_t h = scene_cell_hash(x, z);
  MapFrame f;
  mdl_rotate_y(0.21f * (float)(h % 31u));
  mdl_scale(0.94f + 0.035f * (float)((h >> 8) % 5u));
  map_beam(0.0f, 0.0f, 0.0f, 0.08f, 4.2f, 0.0f, 0.12f, bark, 10, -0.45f);
  for (int32_t i = 0; i < 3; i++) {
    float fi = (float)i;
    // Each branch starts 0.45 higher than the last and rises 0.55, turned 2.1 radians further. The
    // third runs from 3.8 to 4.35 and so ends above the trunk's top at 4.2.
    map_beam(0.04f, 2.9f + 0.45f * fi, 0.0f, 0.65f * math_sin(2.1f * fi), 3.45f + 0.45f * fi, 0.65f * math_cos(2.1f * fi),
             0.055f, bark, 10, -0.7f);
  }
}

// Builds a tree from a trunk and leaf clusters wound around it in layers, each cluster on its own
// twig with two cards. Kind 4 is the bare tree, and any other kind outside 0 to 3 draws nothing.
void draw_plant(int32_t x, int32_t z, int32_t kind) {
  if (kind == 4) {
    draw_dead_tree(x, z, 4);
    return;
  }
  if (kind < 0 || kind > 3) return;
  uint32_t h = scene_cell_hash(x, z);
  float turn = 0.21f * (float)(h % 31u);
  MapFrame f;
  // The clusters overwrite these three globals, so they are saved here and put back at the end for
  // whatever is drawn next.
  float saved_seed = mdl_seed, saved_shape = mdl_shape, saved_alpha = mdl_alpha;
  mdl_rotate_y(turn);
  // scene_tree_marker repeats the turn and size formulas to cancel them out, so a change here or
  // in draw_dead_tree must be made there too.
  mdl_scale(0.94f + 0.035f * (float)((h >> 8) % 5u));
  const float* trunk = k_trunk[kind];
  // Every kind stands on a trunk; the white-barked kind 2 shows four dark bark marks on it.
  map_beam(0.0f, 0.0f, 0.0f, 0.08f, 4.2f, 0.0f, 0.19f, trunk, 10);
  if (kind == 2) {
    for (int32_t i = 0; i < 4; i++) mdl_box_at(0.0f, 0.6f + 0.7f * (float)i, 0.0f, 0.12f, 0.035f, 0.125f, 0.02f, k_dark_metal, 4);
  }
  // For kind 0 both detail levels give four layers, 16 / 4 or 12 / 3, so the crown keeps its
  // height and only gets thinner.
  int32_t clusters = kind == 0 ? (scene_plant_low_detail ? 12 : 16) : kind == 2 ? 12 : 10;
  int32_t per_layer = scene_plant_low_detail ? 3 : 4;
  float tilt = kind == 2 ? 0.65f : kind == 0 ? 0.16f : -0.15f;
  float lift = kind == 0 ? -0.12f : kind == 2 ? 0.28f : 0.35f;
  // Asked once per tree; it fades the leaves to 0.25, while the trunk above is already drawn.
  int32_t hidden = scene_plant_hides_point(x, z);
  for (int32_t i = 0; i < clusters; i++) {
    // The integer division comes before the conversion, so all clusters of one layer share a whole
    // number.
    float layer = (float)(i / per_layer), fi = (float)i;
    // Steps of about 137.5 degrees keep clusters of neighbouring layers from standing above each
    // other.
    float a = 2.39996f * fi + turn;
    // The sway depends on the time, the tree's turn and the cluster's index, so neither trees nor
    // clusters swing in unison.
    float q = math_sin(turn * 3.0f + game_time * 0.85f + 0.7f * fi);
    float radius, height;
    if (kind == 0) {
      // Radius shrinks as height grows, which makes a cone: 0.46 at height 3.6 in layer 0, 0.10 at
      // 5.31 in layer 3.
      radius = 0.46f - 0.12f * layer;
      height = 3.6f + 0.57f * layer;
    } else if (kind == 1) {
      radius = 0.62f;
      height = 4.35f + 0.2f * layer;
    } else {
      radius = kind == 2 ? 0.59f : 0.98f;
      height = 3.55f + 0.5f * layer;
    }
    float cx = radius * math_sin(a), cy = height + lift, cz = radius * math_cos(a);
    map_beam(0.0f, height - 0.22f, 0.0f, cx, cy, cz, 0.04f, trunk, 10);
    MapFrame c;
    mdl_translate(cx, cy, cz);
    mdl_rotate_y(a);
    mdl_rotate_x(tilt + 0.035f * q);
    mdl_rotate_z(0.021f * q);
    // Gives each cluster its own seed, fixed by cell and index so that it does not change between
    // frames.
    mdl_seed = 1.73f * fi + (float)(h % 97u);
    mdl_shape = kind <= 1 ? 94.0f : 95.0f;
    mdl_alpha = hidden ? 0.25f : 1.0f;
    float w, l;
    if (kind == 0) {
      w = 0.64f - 0.13f * layer;
      l = 0.8f - 0.16f * layer;
    } else if (kind == 1) {
      w = 0.67f;
      l = 0.73f;
    } else if (kind == 2) {
      w = 0.4f;
      l = 0.65f;
    } else {
      w = 0.55f;
      l = 0.64f;
    }
    for (int32_t j = 0; j < 2; j++) {
      // The second card is tilted further from the first one's frame, so the pair crosses and the
      // cluster does not look like a single flat sheet.
      if (j == 1) {
        mdl_rotate_x(kind == 1 ? 0.48f : 1.12f);
        mdl_translate(0.0f, -0.06f, 0.0f);
      }
      float tone = 0.82f + 0.12f * layer + 0.07f * (float)j;
      // The last argument, 23, is what scene_vegetation_begin looks for when it sorts parts into
      // leaf cards and solid parts.
      mdl_box(w, 0.002f, l, 0.0f, k_leaf[kind][0] * tone, k_leaf[kind][1] * tone, k_leaf[kind][2] * tone, 23);
    }
  }
  // Closes the top of the cone with two upright cards, a quarter turn apart, above the last layer
  // at 5.31.
  if (kind == 0) {
    mdl_shape = 93.0f;
    for (int32_t j = 0; j < 2; j++) {
      MapFrame t;
      mdl_translate(0.0f, 5.48f, 0.0f);
      mdl_rotate_y(1.5707964f * (float)j + turn);
      mdl_rotate_x(-1.5707964f);
      mdl_box(0.22f, 0.04f, 0.4f, 0.0f, k_leaf[0][0], k_leaf[0][1], k_leaf[0][2], 23);
    }
  }
  mdl_seed = saved_seed;
  mdl_shape = saved_shape;
  mdl_alpha = saved_alpha;
}

// ---- placement by game state ------------------------------------------------------------------

void scene_tree_marker(int32_t x, int32_t z, int32_t kind) {
  // The second hash is that of cell (17, 23), where the prototypes are drawn; the two places must
  // name the same cell.
  uint32_t h = scene_cell_hash(x, z), r = scene_cell_hash(17, 23);
  MapFrame f;
  // The prototype already carries its own turn, so only the difference is applied: remainders 10
  // and 4 give 1.26, which with the prototype's 0.84 makes the 2.1 of draw_plant. The size is
  // corrected by a ratio in the same way.
  mdl_rotate_y(0.21f * ((float)(h % 31u) - (float)(r % 31u)));
  mdl_scale((0.94f + 0.035f * (float)((h >> 8) % 5u)) / (0.94f + 0.035f * (float)((r >> 8) % 5u)));
  // The box itself is not meant to be seen: scene_vegetation_collect takes it out by its material,
  // 25 to 29. The double remainder keeps negative kinds in range, so -1 becomes 4 and material 29.
  mdl_box(1.7f, 5.9f, 1.7f, 0.0f, 0.0f, 0.0f, 0.0f, 25 + (kind % 5 + 5) % 5);
}

static void stylised_fir(float v, float s) {
  static const float trunk[3] = {0.26f, 0.16f, 0.09f};
  float e = math_sin(0.9f * game_time + 2.0f * v), f = scene_tree_height, g = f - 1.0f;
  // o is the number of tiers with its fraction: height 1 gives 3, height 1.5 gives 4.3. h divides
  // below, so the height must stay above about 0.23 to keep it positive.
  float h = 2.6f * g + 2.0f, o = 2.6f * g + 3.0f;
  int32_t n = math_trunc_int(o);
  // The margin of 0.01 keeps a rounding error just above a whole number from adding an empty tier.
  if (o > (float)n + 0.01f) n++;
  MapFrame frame;
  mdl_rotate_y(1.7f * v);
  mdl_scale(s);
  map_beam(0.0f, 0.0f, 0.0f, 0.02f * e, 1.9f * f, 0.0f, 0.11f, trunk, 10, -0.3f);
  const float leaf[3] = {0.049f + 0.0028f * v, 0.1125f + 0.0045f * v, 0.06f};
  for (int32_t i = 0; i < n; i++) {
    float fi = (float)i;
    float u = math_fmin(1.0f, fi / h);
    // The top tier grows in smoothly: with o = 4.3 there are five tiers and the last has size 0.3.
    float w = i < 2 ? 1.0f : math_fmin(1.0f, o - fi);
    MapFrame tier;
    mdl_translate((0.048f * u + 0.024f) * e * f, math_fmin(fi, h) * (2.39f * f - 1.15f) / h + 1.15f - 0.3f * (1.0f - w),
                  0.0f);
    mdl_rotate_y(1.1f * fi);
    mdl_scale(w);
    // Tiers narrow towards the top; at height 1 the width value goes from 0.62 down to 0.36.
    float a = 0.052f * g + 0.62f - u * (0.182f * g + 0.26f);
    mdl_shape = -0.72f;
    mdl_box(a, 0.42f, a, 0.25f, leaf[0], leaf[1], leaf[2], 9);
    mdl_shape = 0.0f;
  }
}

// Repeats the rounding of stylised_fir and must be changed with it; 1.5 gives 5.
int32_t scene_fir_tier_count(float f) {
  float o = 2.6f * (f - 1.0f) + 3.0f;
  int32_t n = math_trunc_int(o);
  return o > (float)n + 0.01f ? n + 1 : n;
}

// The world only leaves a marker for the copy lists, the base draws its fir, and every other state
// draws a full kind 0 plant at once.
void scene_tree(float v, float s) {
  if (game_state == WORLD) {
    MapFrame f;
    mdl_scale(0.48f * s);
    mdl_scale_y(scene_tree_height);
    // v stands in for a cell and a kind: 2.5 gives cell (17, 32) and kind 2, so equal values give
    // equal trees.
    scene_tree_marker(math_trunc_int(7.0f * v), math_trunc_int(13.0f * v), math_trunc_int(v) % 5);
    return;
  }
  if (game_state == BASE) {
    stylised_fir(v, s);
    return;
  }
  // Elsewhere the plants ignore the frame's reveal points and carry fewer leaves.
  int32_t saved_points = scene_reveal_count;
  scene_reveal_count = 0;
  scene_plant_low_detail = 1;
  {
    MapFrame f;
    mdl_scale(0.6f * s);
    mdl_scale_y(0.88f * scene_tree_height);
    draw_plant(math_trunc_int(7.0f * v), math_trunc_int(13.0f * v), 0);
  }
  scene_plant_low_detail = 0;
  scene_reveal_count = saved_points;
}

// ---- the copy lists ------------------------------------------------------------------------------

void scene_vegetation_begin() {
  // A new generation tells scene_vegetation_draw, when it does not cull, that its buffers are out
  // of date.
  scene_veg.generation++;
  scene_veg.total = 0;
  scene_veg.dropped = 0;
  int32_t saved_detail = scene_plant_low_detail;
  scene_plant_low_detail = 0;
  for (int32_t k = 0; k < SCENE_VEG_KINDS; k++) {
    scene_veg.count[k] = 0;
    VegPrototype* p = &scene_veg_prototypes[k];
    p->count[0] = p->count[1] = 0;
    // The prototype is drawn into the shared instance list, copied out, and the list is wound back
    // to this mark, so nothing of it reaches the frame.
    int32_t mark = mdl_instance_count;
    // Parts are recorded in the tree's own space; a matrix or seed left from earlier drawing would
    // be carried into every copy.
    mdl_identity();
    mdl_seed = 0.0f;
    draw_plant(17, 23, k);
    for (int32_t i = mark; i < mdl_instance_count; i++) {
      int32_t group = math_trunc_int(mdl_instances[i].ic[3]) == 23 ? 1 : 0;
      if (p->count[group] < SCENE_VEG_PARTS) p->parts[group][p->count[group]++] = mdl_instances[i];
    }
    mdl_instance_count = mark;
  }
  scene_plant_low_detail = saved_detail;
  mdl_identity();
  mdl_glow = mdl_shape = mdl_seed = 0.0f;
  mdl_alpha = 1.0f;
}

// Moves the tree markers out of the instance list and closes the gaps in place, keeping the order
// of the rest. It must run after the scene is built and before that list is drawn.
void scene_vegetation_collect(int32_t* split) {
  int32_t kept = 0;
  int32_t n = mdl_instance_count;
  // *split shrinks during the loop, so positions are compared with its first value: a split of 10
  // with markers at 3, 7 and 12 becomes 8.
  int32_t split_in = split ? *split : 0;
  for (int32_t i = 0; i < n; i++) {
    const Instance* in = &mdl_instances[i];
    int32_t m = math_trunc_int(in->ic[3]);
    if (m >= 25 && m <= 29) {
      if (scene_veg.total < SCENE_VEG_COPIES) {
        int32_t k = m - 25;
        scene_veg.copies[k][scene_veg.count[k]++] = *in;
        scene_veg.total++;
      } else {
        // A marker beyond the limit is counted here and still removed, so its box does not show up
        // in the scene.
        scene_veg.dropped++;
      }
      if (split && i < split_in) (*split)--;
      continue;
    }
    if (kept != i) mdl_instances[kept] = *in;
    kept++;
  }
  mdl_instance_count = kept;
}

// ---- drawing ---------------------------------------------------------------------------------------

static GLuint s_kind_buffer[SCENE_VEG_KINDS];
// Names the data now in each kind's buffer, so that later passes with the same key skip the sort
// and the upload.
static uint32_t s_kind_key[SCENE_VEG_KINDS];
static int32_t s_kind_start[SCENE_VEG_KINDS][8];
static int32_t s_kind_twosided[SCENE_VEG_KINDS];
static Instance s_sorted[SCENE_VEG_COPIES];

// Points attributes 2 to 7 at the six vec4s of an Instance in the buffer bound at that moment, so
// the kind's buffer must be bound first. The divisor holds each copy for that many instances.
static void point_copies(int32_t first, int32_t divisor) {
  for (GLuint a = 2; a < 8; a++) {
    gfx_gl.EnableVertexAttribArray(a);
    uintptr_t at = (uintptr_t)first * sizeof(Instance) + (uintptr_t)(a - 2) * 16;
    gfx_gl.VertexAttribPointer(a, 4, GL_FLOAT, 0, (GLsizei)sizeof(Instance), (const void*)at);
    gfx_gl.VertexAttribDivisor(a, (GLuint)divisor);
  }
}

static void draw_mesh(int32_t first_index, int32_t count, int32_t instances) {
  if (instances <= 0) return;
  // Indices are 16 bits wide, so the byte offset is twice the index.
  gfx_gl.DrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, (const void*)(uintptr_t)(first_index * 2),
                               instances);
  gfx_count_indices(count, instances);
}

// Draws all parts of all copies of a kind together: the parts go into Mt, their number g into Mc,
// and each copy lasts for g instances. With g = 3, instances 3 to 5 read copy 1. program must
// already be in use, since its uniforms are set without binding it.
void scene_vegetation_draw(uint32_t program, int32_t shadow, uint32_t leaf_program) {
  if (scene_veg.total <= 0) return;
  int32_t culling = gfx_switches[5];
  GLint mc = gfx_gl.GetUniformLocation(program, "Mc");
  GLint mt = gfx_gl.GetUniformLocation(program, "Mt");
  // The leaves' own program paints leaf cards alone (the same pixels for far less work on a
  // software rasteriser); its template uniforms are set alongside.
  uint32_t leaf = !shadow && leaf_program ? leaf_program : program;
  GLint leaf_mc = leaf != program ? gfx_gl.GetUniformLocation(leaf, "Mc") : mc;
  GLint leaf_mt = leaf != program ? gfx_gl.GetUniformLocation(leaf, "Mt") : mt;
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, gfx_mesh_vbo);
  for (GLuint a = 0; a < 2; a++) {
    gfx_gl.EnableVertexAttribArray(a);
    gfx_gl.VertexAttribPointer(a, 3, GL_FLOAT, 0, GFX_VERTEX_FLOATS * 4, (const void*)(uintptr_t)(a * 12));
    gfx_gl.VertexAttribDivisor(a, 0);
  }
  gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gfx_mesh_ibo);
  for (int32_t k = 0; k < SCENE_VEG_KINDS; k++) {
    int32_t copies = scene_veg.count[k];
    if (copies <= 0) continue;
    const VegPrototype* proto = &scene_veg_prototypes[k];
    if (!s_kind_buffer[k]) gfx_gl.GenBuffers(1, &s_kind_buffer[k]);
    gfx_gl.BindBuffer(GL_ARRAY_BUFFER, s_kind_buffer[k]);
    // The low bit separates the two modes: generation 7 gives 14, jitter index 7 gives 15, so
    // switching culling never matches stale data. The pass is not part of the key, because one
    // sort serves both camera and shadow.
    uint32_t key = culling ? (uint32_t)cam_jitter_index * 2u + 1u : scene_veg.generation * 2u;
    if (key != s_kind_key[k]) {
      s_kind_key[k] = key;
      const Instance* data = scene_veg.copies[k];
      if (culling) {
        s_kind_twosided[k] = cull_vegetation_sort(scene_veg.copies[k], copies, proto->parts[0], proto->count[0],
                                                  proto->parts[1], proto->count[1], s_sorted, s_kind_start[k]);
        data = s_sorted;
      }
      gfx_gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)copies * (GLsizeiptr)sizeof(Instance), data, VEG_DYNAMIC_DRAW);
    }
    const int32_t* start = s_kind_start[k];
    for (int32_t group = 0; group < 2; group++) {
      int32_t g = proto->count[group];
      if (g <= 0) continue;
      int32_t leaves = group == 1 && !shadow;
      if (leaves && leaf != program) {
        gfx_gl.UseProgram(leaf);
        gfx_gl.Uniform1i(leaf_mc, g);
        // Reads six vec4s per part in one run from r0 of the first, so it relies on the parts
        // lying without gaps.
        gfx_gl.Uniform4fv(leaf_mt, g * 6, &proto->parts[group][0].r0[0]);
      } else {
        gfx_gl.Uniform1i(mc, g);
        gfx_gl.Uniform4fv(mt, g * 6, &proto->parts[group][0].r0[0]);
      }
      if (leaves) {
        // Low graphics has one sample: the leaf program cuts the cards out instead.
        if (cfg_graphics_high) gfx_gl11.Enable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        gfx_gl11.Enable(GL_BLEND);
        // With these factors the alpha equation gives 0 times the target minus 1 times the source,
        // so a coverage of 0.8 is written as -0.8.
        gfx_gl.BlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
        // The colour is written as it is; the target's alpha receives the negated coverage.
        gfx_gl.BlendEquationSeparate(GL_FUNC_ADD, VEG_FUNC_REVERSE_SUBTRACT);
      }
      if (!culling) {
        point_copies(0, g);
        if (group == 0) draw_mesh(gfx_lod_first[0], gfx_lod_count[0], g * copies);
        else draw_mesh(GFX_QUAD_FIRST, GFX_QUAD_COUNT, g * copies);
      } else if (group == 0) {
        // Back faces are dropped only if the sort did not report the kind as two-sided, and in the
        // shadow pass only with switch 2 on.
        int32_t cull_back = !s_kind_twosided[k] && (!shadow || gfx_switches[2]);
        if (cull_back) gfx_gl11.Enable(GL_CULL_FACE);
        for (int32_t b = 0; b < 6; b++) {
          // Ranges 0 to 2 serve the camera at three mesh levels. The shadow pass also takes 3 to
          // 5, which repeat those levels, so range 4 uses level 1.
          if (b >= 3 && !shadow) break;
          int32_t n = start[b + 1] - start[b];
          if (n <= 0) continue;
          int32_t level = b % 3;
          point_copies(start[b], g);
          draw_mesh(gfx_lod_first[level], gfx_lod_count[level], g * n);
        }
        gfx_gl11.Disable(GL_CULL_FACE);
      } else {
        // Leaf quads have no mesh levels, so the neighbouring ranges go out in one draw.
        int32_t n = (shadow ? start[6] : start[3]) - start[0];
        point_copies(start[0], g);
        draw_mesh(GFX_QUAD_FIRST, GFX_QUAD_COUNT, g * n);
      }
      if (leaves) {
        if (leaf != program) {
          // Cleared while the leaf program is still bound, because a uniform call reaches only the
          // program in use.
          gfx_gl.Uniform1i(leaf_mc, 0);
          gfx_gl.UseProgram(program);
        }
        gfx_gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        gfx_gl11.Disable(GL_BLEND);
        gfx_gl11.Disable(GL_SAMPLE_ALPHA_TO_COVERAGE);
      }
    }
  }
  gfx_gl.Uniform1i(mc, 0);
  // Divisors outlast the draw; left set, they would make later meshes advance these attributes per
  // instance.
  for (GLuint a = 0; a < 8; a++) {
    gfx_gl.DisableVertexAttribArray(a);
    gfx_gl.VertexAttribDivisor(a, 0);
  }
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
