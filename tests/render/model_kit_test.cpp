// The model kit: matrices through rotations, translations and the stack as they land in the
// instances, the cap of the stream, the material remap, the bounded stack, and the emitters
// leaving the kit as they found it.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "app/game_state.h"
#include "bench/busy_battle_stream.h"
#include "render/model_kit.h"

namespace {

// The world point of local point p under instance i's stored rows.
Vec3 apply(const Instance& in, Vec3 p) {
  return vec3_make(in.r0[0] * p.x + in.r0[1] * p.y + in.r0[2] * p.z + in.r0[3],
                   in.r1[0] * p.x + in.r1[1] * p.y + in.r1[2] * p.z + in.r1[3],
                   in.r2[0] * p.x + in.r2[1] * p.y + in.r2[2] * p.z + in.r2[3]);
}

void expect_near(Vec3 got, Vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

const float kGrey[3] = {0.5f, 0.5f, 0.5f};

}  // namespace

TEST(ModelKit, PlaceTurnAndOffsetLandInTheStoredRows) {
  mdl_begin_frame();
  // Standing a box on the ground at (2, 3) turned a quarter: local +Z points along +X.
  mdl_place(2.0f, 0.0f, 3.0f, MATH_HALF_PI);
  mdl_box_at(0.0f, 0.4f, 0.0f, 0.3f, 0.4f, 0.5f, 0.1f, kGrey, 3);
  ASSERT_EQ(mdl_instance_count, 1);
  const Instance& in = mdl_instances[0];
  expect_near(apply(in, vec3_make(0, 0, 0)), vec3_make(2.0f, 0.4f, 3.0f), "centre");
  expect_near(apply(in, vec3_make(0, 0, 1)), vec3_make(3.0f, 0.4f, 3.0f), "local +Z");
  expect_near(apply(in, vec3_make(1, 0, 0)), vec3_make(2.0f, 0.4f, 2.0f), "local +X");
  // The rows are the transposed columns: X.x Y.x Z.x T.x ...
  EXPECT_NEAR(in.r0[2], 1.0f, 1e-4f);
  EXPECT_NEAR(in.r2[0], -1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(in.r1[3], 0.4f);
  // The placement is still the current matrix; the offset was the emitter's own.
  expect_near(mdl_matrix.translation, vec3_make(2.0f, 0.0f, 3.0f), "matrix after the emitter");

  // Nested frames through the stack: each operation acts in the current local frame.
  mdl_identity();
  mdl_translate(1.0f, 0.0f, 0.0f);
  ASSERT_EQ(mdl_push(), 1);
  mdl_rotate_z(MATH_HALF_PI);  // local +X turns toward +Y
  mdl_translate(2.0f, 0.0f, 0.0f);
  mdl_rotate_x(MATH_HALF_PI);  // local +Y turns toward +Z
  mdl_scale(2.0f);
  mdl_box(1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 4);
  ASSERT_EQ(mdl_pop(), 1);
  mdl_box(1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 4);
  const Instance& nested = mdl_instances[1];
  expect_near(apply(nested, vec3_make(0, 0, 0)), vec3_make(1.0f, 2.0f, 0.0f), "nested origin");
  expect_near(apply(nested, vec3_make(0, 1, 0)), vec3_make(1.0f, 2.0f, 2.0f), "nested local +Y");
  expect_near(apply(nested, vec3_make(0, 0, 1)), vec3_make(3.0f, 2.0f, 0.0f), "nested local +Z");
  expect_near(apply(mdl_instances[2], vec3_make(0, 0, 0)), vec3_make(1.0f, 0.0f, 0.0f), "after the pop");

  // The three rotations are the pairs (1, 2), (2, 0) and (0, 1).
  for (int32_t axis = 0; axis < 3; axis++) {
    static const int32_t pairs[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    mdl_identity();
    if (axis == 0) mdl_rotate_x(0.7f);
    if (axis == 1) mdl_rotate_y(0.7f);
    if (axis == 2) mdl_rotate_z(0.7f);
    Mat34 a = mdl_matrix;
    mdl_identity();
    mdl_rotate_pair(pairs[axis][0], pairs[axis][1], 0.7f);
    EXPECT_EQ(0, memcmp(&a, &mdl_matrix, sizeof a)) << axis;
  }
}

TEST(ModelKit, TheStreamStopsAt18000AndTheBoxKeepsItsValues) {
  mdl_begin_frame();
  mdl_glow = 0.25f;
  mdl_shape = 92.0f;
  mdl_alpha = 0.5f;
  mdl_seed = 7.0f;
  // A radius larger than the smallest half extent is that half extent.
  mdl_box(1.0f, 0.3f, 2.0f, 5.0f, 0.1f, 0.2f, 0.3f, 12);
  const Instance& in = mdl_instances[0];
  EXPECT_FLOAT_EQ(in.ih[3], 0.3f);
  EXPECT_FLOAT_EQ(in.ic[3], 12.0f);
  EXPECT_FLOAT_EQ(in.ie[0], 0.25f);
  EXPECT_FLOAT_EQ(in.ie[1], 92.0f);
  EXPECT_FLOAT_EQ(in.ie[2], 0.5f);
  EXPECT_FLOAT_EQ(in.ie[3], 7.0f);

  mdl_begin_frame();
  for (int32_t i = 0; i < MDL_MAX_INSTANCES; i++) mdl_box(1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, i % 30);
  ASSERT_EQ(mdl_instance_count, 18000);
  Instance last = mdl_instances[17999];
  mdl_box(9.0f, 9.0f, 9.0f, 0.0f, 1.0f, 1.0f, 1.0f, 5);  // the 18001st
  EXPECT_EQ(mdl_instance_count, 18000);
  EXPECT_EQ(0, memcmp(&last, &mdl_instances[17999], sizeof last));
  mdl_box_at(0, 0, 0, 1, 1, 1, 0, kGrey, 2);
  EXPECT_EQ(mdl_instance_count, 18000);
}

TEST(ModelKit, MaterialRemapModes) {
  struct Case {
    int32_t mode, material, want;
  } cases[] = {
      {0, 4, 4},   {0, 14, 14}, {0, 13, 13}, {0, 6, 6},   {1, 4, 40},  {1, 14, 40}, {1, 13, 41}, {1, 6, 42},
      {1, 16, 16}, {1, 5, 5},   {1, 43, 43}, {2, 4, 16},  {2, 14, 40}, {2, 13, 41}, {2, 6, 42},  {2, 3, 3},
  };
  for (const Case& c : cases) {
    mdl_begin_frame();
    mdl_material_remap = c.mode;
    mdl_box(1, 1, 1, 0, 1, 1, 1, c.material);
    EXPECT_FLOAT_EQ(mdl_instances[0].ic[3], (float)c.want) << "mode " << c.mode << " material " << c.material;
  }
}

TEST(ModelKit, TheStackRefusesOverflowAndUnderflow) {
  mdl_begin_frame();
  EXPECT_EQ(mdl_pop(), 0);  // nothing saved: refused, the matrix stays
  EXPECT_EQ(mdl_stack_depth, 0);
  for (int32_t i = 0; i < MDL_STACK_SIZE; i++) {
    mdl_translate(1.0f, 0.0f, 0.0f);
    ASSERT_EQ(mdl_push(), 1) << i;
  }
  EXPECT_EQ(mdl_stack_depth, 16);
  mdl_translate(1.0f, 0.0f, 0.0f);  // x = 17
  EXPECT_EQ(mdl_push(), 0);         // the 17th: refused, nothing written
  EXPECT_EQ(mdl_stack_depth, 16);
  mdl_translate(5.0f, 0.0f, 0.0f);
  // The pop that matches the refused push is refused too, so the 16 saved frames stay paired
  // with their own pops.
  EXPECT_EQ(mdl_pop(), 0);
  EXPECT_FLOAT_EQ(mdl_matrix.translation.x, 22.0f);
  for (int32_t i = MDL_STACK_SIZE; i >= 1; i--) {
    ASSERT_EQ(mdl_pop(), 1) << i;
    EXPECT_FLOAT_EQ(mdl_matrix.translation.x, (float)i) << i;
  }
  EXPECT_EQ(mdl_pop(), 0);
  EXPECT_FLOAT_EQ(mdl_matrix.translation.x, 1.0f);

  // Emitters used at the deepest nesting still leave the matrix as they found it.
  mdl_begin_frame();
  for (int32_t i = 0; i < MDL_STACK_SIZE; i++) mdl_push();
  mdl_translate(3.0f, 0.0f, 0.0f);
  Mat34 deep = mdl_matrix;
  mdl_box_at(1, 2, 3, 1, 1, 1, 0, kGrey, 2);
  mdl_glow_post(0, 0, 0, 1, 1, 1, 1, 2);
  Vec3 b = vec3_make(0, 0, 2);
  mdl_beam(vec3_make(0, 0, 0), &b, 0.1f, 0.0f, kGrey, 4);
  EXPECT_EQ(0, memcmp(&deep, &mdl_matrix, sizeof deep));
  expect_near(apply(mdl_instances[0], vec3_make(0, 0, 0)), vec3_make(4.0f, 2.0f, 3.0f), "deep emitter");
}

TEST(ModelKit, BeamsBuildAnOrthonormalFrameAlongTheirPoints) {
  struct Case {
    Vec3 a, b;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 2}},     // only z differs: the hint becomes (1, 0, 0)
      {{1, 1, 1}, {1, 3, 1}},     // straight up
      {{0, 0, 0}, {3, 0, 4}},     // level
      {{-1, 2, 0}, {1, 0, 0.5f}}, // slanted
  };
  for (const Case& c : cases) {
    mdl_begin_frame();
    mdl_shape = 3.0f;
    mdl_beam(c.a, &c.b, 0.1f, 60.0f, kGrey, 4);
    EXPECT_FLOAT_EQ(mdl_shape, 3.0f);
    const Instance& in = mdl_instances[0];
    Vec3 x = vec3_make(in.r0[0], in.r1[0], in.r2[0]);
    Vec3 y = vec3_make(in.r0[1], in.r1[1], in.r2[1]);
    Vec3 z = vec3_make(in.r0[2], in.r1[2], in.r2[2]);
    EXPECT_NEAR(vec3_length(x), 1.0f, 1e-5f);
    EXPECT_NEAR(vec3_length(y), 1.0f, 1e-5f);
    EXPECT_NEAR(vec3_length(z), 1.0f, 1e-5f);
    EXPECT_NEAR(vec3_dot(x, y), 0.0f, 1e-5f);
    EXPECT_NEAR(vec3_dot(y, z), 0.0f, 1e-5f);
    EXPECT_NEAR(vec3_dot(z, x), 0.0f, 1e-5f);
    expect_near(vec3_cross(x, y), z, "right-handed");
    float len = vec3_length(vec3_sub(c.b, c.a));
    expect_near(y, vec3_scale(vec3_sub(c.b, c.a), 1.0f / len), "local Y along a -> b");
    expect_near(apply(in, vec3_make(0, 0, 0)), vec3_scale(vec3_add(c.a, c.b), 0.5f), "midpoint");
    EXPECT_FLOAT_EQ(in.ih[1], len * 0.5f + 0.1f * 0.55f);
    EXPECT_FLOAT_EQ(in.ie[1], 60.0f);
  }
  // Segments and cylinders between points: lathe 75 and cylinder 86, unrounded.
  mdl_begin_frame();
  Vec3 dir = vec3_make(0, 1, 0);
  mdl_segment(vec3_make(0, 1, 0), &dir, 0.2f, 0.5f, kGrey, 43);
  Vec3 top = vec3_make(0, 2, 0);
  mdl_cylinder_beam(vec3_make(0, 0, 0), &top, 0.3f, kGrey, 4);
  EXPECT_FLOAT_EQ(mdl_instances[0].ie[1], 75.0f);
  EXPECT_FLOAT_EQ(mdl_instances[0].ih[1], 0.5f);
  EXPECT_FLOAT_EQ(mdl_instances[1].ie[1], 86.0f);
  EXPECT_FLOAT_EQ(mdl_instances[1].ih[0], 0.3f);
  EXPECT_FLOAT_EQ(mdl_instances[1].ih[3], 0.0f);
}

TEST(ModelKit, CompositePiecesAndTheirRestoredState) {
  mdl_begin_frame();
  mdl_glow = 0.0f;
  mdl_shape = 0.0f;
  const float rgb[3] = {0.8f, 0.1f, 0.1f};
  mdl_post_with_rungs(0.0f, 0.0f, 0.0f, 1.0f, 0.05f, 3, rgb);
  // Sleeve, coloured barrel, three collars, head and cap.
  ASSERT_EQ(mdl_instance_count, 7);
  int32_t materials[7] = {43, 4, 43, 43, 43, 43, 6};
  for (int32_t i = 0; i < 7; i++) EXPECT_FLOAT_EQ(mdl_instances[i].ic[3], (float)materials[i]) << i;
  // The collars spread from 16 % to 55 % of the length.
  EXPECT_NEAR(mdl_instances[2].r2[3], 0.16f, 1e-5f);
  EXPECT_NEAR(mdl_instances[4].r2[3], 0.55f, 1e-5f);

  mdl_begin_frame();
  mdl_glow_post(0, 0, 0, 1.0f, 1, 1, 0, 3.0f);
  ASSERT_EQ(mdl_instance_count, 3);
  EXPECT_FLOAT_EQ(mdl_instances[2].ic[3], 5.0f);
  EXPECT_FLOAT_EQ(mdl_instances[2].ie[0], 3.0f);
  EXPECT_FLOAT_EQ(mdl_instances[2].ie[1], 96.0f);
  mdl_glow_cross_at(0, 0, 0, 1.0f, 1, 1, 1);
  EXPECT_FLOAT_EQ(mdl_instances[3].ie[0], 1.1f);
  EXPECT_FLOAT_EQ(mdl_instances[3].ih[3], 0.008f);  // the rounding kept within the flat side
  mdl_glow_pill_at(0, 0, 0, 0.5f, 0.2f, 0.4f, 1, 1, 1, 1);
  EXPECT_FLOAT_EQ(mdl_instances[5].ih[3], 0.2f);
  EXPECT_FLOAT_EQ(mdl_glow, 0.0f);
  EXPECT_FLOAT_EQ(mdl_shape, 0.0f);

  // The rod with a tip draws nothing in the WORLD view.
  const float colours[6] = {0, 0, 0, 0.2f, 0.3f, 0.4f};
  Vec3 b = vec3_make(0, 0, 1);
  game_state = WORLD;
  int32_t before = mdl_instance_count;
  mdl_rod_with_tip(vec3_make(0, 0, 0), &b, 0.05f, colours);
  EXPECT_EQ(mdl_instance_count, before);
  game_state = PLAY;
  mdl_rod_with_tip(vec3_make(0, 0, 0), &b, 0.05f, colours);
  EXPECT_EQ(mdl_instance_count, before + 2);
  EXPECT_FLOAT_EQ(mdl_instances[before].ic[0], 0.2f);
  EXPECT_FLOAT_EQ(mdl_instances[before].ic[3], 14.0f);
}

// ---- the stream bit for bit -----------------------------------------------------------------
// The kit's arithmetic is part of every picture and of the duel effect stream, so a faster
// emitter must write the very same bits. These hashes were taken from the stream as the kit
// first wrote it; a change to any float of any instance changes them.

namespace {

uint64_t stream_hash() {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the bytes of the filled instances
  const unsigned char* p = reinterpret_cast<const unsigned char*>(mdl_instances);
  size_t n = sizeof(Instance) * (size_t)mdl_instance_count;
  for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Every matrix operation and emitter of the kit, at angles and scales that round.
void fill_every_emitter() {
  static const float rods[6] = {0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
  mdl_begin_frame();
  for (int32_t i = 0; i < 40; i++) {
    float f = (float)i;
    mdl_place(0.37f * f, 0.1f, 0.61f * f, 0.23f * f);
    mdl_push();
    mdl_rotate_x(0.11f * f);
    mdl_rotate_z(-0.07f * f);
    mdl_scale(1.0f + 0.013f * f);
    mdl_box_at(0.1f, 0.2f, 0.3f, 0.3f, 0.4f, 0.5f, 0.07f, kGrey, 4 + i % 3);
    mdl_rotate_pair(i % 3, (i + 1) % 3, 0.3f + 0.05f * f);
    mdl_scale_y(0.9f);
    mdl_shape_at(i % 7, 0.0f, 0.1f * f, 0.0f, 0.2f, 0.3f, 0.2f, kGrey, 3);
    mdl_cylinder_at(0.2f, 0.0f, 0.1f, 0.1f, 0.5f, 0.1f, kGrey, 9);
    mdl_ellipsoid_at(-0.2f, 0.3f, 0.0f, 0.2f, 0.1f, 0.3f, kGrey, 8);
    mdl_pop();
    mdl_material_remap = i % 3;
    mdl_glow_box_at(0.0f, 1.0f, 0.0f, 0.05f, 0.06f, 0.07f, 1.0f, 0.5f, 0.2f, 0.1f * f);
    mdl_glow_ellipsoid_at(0.1f, 1.1f, 0.0f, 0.05f, 0.06f, 0.07f, 0.2f, 0.5f, 1.0f, 2.0f);
    mdl_glow_pill_at(0.0f, 1.2f, 0.1f, 0.05f, 0.16f, 0.07f, 0.3f, 0.5f, 0.2f, 1.0f);
    mdl_glow_box_on_ground(0.5f * f, 0.2f, 0.3f * f, 0.1f, 0.1f, 0.1f, 1.0f, 1.0f, 1.0f, 3.0f);
    mdl_glow_cross_at(0.0f, 2.0f, 0.0f, 0.3f + 0.01f * f, 1.0f, 0.2f, 0.2f);
    mdl_material_remap = 0;
    Vec3 a = vec3_make(0.1f * f, 0.2f, -0.3f);
    Vec3 b = vec3_make(0.5f, 1.0f + 0.1f * f, i % 2 ? 0.3f : 4.0f);
    mdl_beam(a, &b, 0.05f, (float)(i % 3), kGrey, 14);
    mdl_beam_shaped(70 + i % 10, a, &b, 0.1f, 0.08f, 0.02f, kGrey, 4);
    mdl_cylinder_beam(b, &a, 0.04f, kGrey, 6);
    Vec3 dir = vec3_normalize(vec3_make(0.3f, 1.0f, 0.1f * f));
    mdl_segment(a, &dir, 0.06f, 0.3f, kGrey, 13);
    mdl_glow_post(0.0f, 0.5f, 1.0f, 0.2f + 0.01f * f, 1.0f, 0.8f, 0.5f, 2.5f);
    mdl_post_with_rungs(0.3f, 0.0f, 0.0f, 1.5f + 0.1f * f, 0.04f, 1 + i % 5, kGrey);
    mdl_rod_with_tip(a, &b, 0.03f, rods);
    mdl_ground_tile(0.5f + f, 0.5f, 0.4f, 0.4f, 0.3f, 0.6f, 0.3f, 0.5f);
  }
}

}  // namespace

TEST(ModelKit, TheStreamStaysBitIdentical) {
  bench_fill_busy_battle(true, true);
  EXPECT_EQ(mdl_instance_count, MDL_MAX_INSTANCES);  // one over: the last particle is dropped
  EXPECT_EQ(stream_hash(), 0x1914cbc84427ab36ull) << "busy battle";
  fill_every_emitter();
  EXPECT_EQ(stream_hash(), 0x8fad6c98d1cd17f9ull) << "every emitter";
}

// A turn whose angle is near the last one starts from the whole turns the last angle took off;
// the cosine and sine must still be exactly math_cos and math_sin, also when the angle crosses
// into another turn, jumps far, repeats, or is not a number. Each turn about Y from the identity
// stores X = (1 c - 0 s, 0 c - 0 s, 0 c - 1 s) in the first instance rows.
TEST(ModelKit, TurnsKeepTheBitsOfTheSineAndCosine) {
  std::vector<float> angles;
  for (float a = -40.0f; a < 40.0f; a += 0.0137f) angles.push_back(a);  // steady steps over many turns
  uint32_t seed = 12345u;
  for (int32_t i = 0; i < 20000; i++) {  // jumps of every size, near and far
    seed = seed * 1664525u + 1013904223u;
    float r = (float)(seed >> 8) / 16777216.0f;
    float scale = (i % 3 == 0) ? 4.0f : (i % 3 == 1) ? 400.0f : 3.0e6f;
    angles.push_back((r - 0.5f) * scale);
  }
  const float edges[] = {0.0f, -0.0f, MATH_PI, -MATH_PI, MATH_HALF_PI, -MATH_HALF_PI, MATH_TWO_PI, -MATH_TWO_PI,
                         3.1415925f, 3.1415929f, -3.1415925f, 1e-30f, 1e30f, -1e30f, 1.3e10f, -1.3e10f,
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f, 0.5f};
  for (float e : edges) {
    angles.push_back(e);
    angles.push_back(e);  // a repeat takes the remembered pair
  }
  for (float a : angles) {
    mdl_begin_frame();
    mdl_rotate_y(a);
    mdl_box(1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1);
    float c = math_cos(a), s = math_sin(a);
    float want[3] = {1.0f * c - 0.0f * s, 0.0f * c - 0.0f * s, 0.0f * c - 1.0f * s};
    float got[3] = {mdl_instances[0].r0[0], mdl_instances[0].r1[0], mdl_instances[0].r2[0]};
    ASSERT_EQ(std::memcmp(got, want, sizeof(want)), 0) << "angle " << a;
  }
}
