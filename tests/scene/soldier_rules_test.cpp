// The soldier model's rules beside its pieces: colours by side and tint, outfit bits, rank
// chevrons, shoulder pads by class, the VIP's hat, no item while falling or in bed, the head
// tables and the heads' level of detail.
#include <gtest/gtest.h>

#include <cmath>

#include "app/app_main.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/anim_units.h"
#include "scene/soldier.h"
#include "squad/squad.h"

using anim_test::place_unit;

namespace {

// Draws the unit in the base (full detail) and returns the instance count.
int32_t drawn(Unit* u, int32_t heavy = 0) {
  mdl_begin_frame();
  anim_pose_current = nullptr;
  draw_soldier(u, 1.0f, heavy);
  return mdl_instance_count;
}

// How many instances carry this colour.
int32_t with_colour(float r, float g, float b) {
  int32_t n = 0;
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    const Instance& in = mdl_instances[i];
    n += std::fabs(in.ic[0] - r) < 1e-6f && std::fabs(in.ic[1] - g) < 1e-6f && std::fabs(in.ic[2] - b) < 1e-6f;
  }
  return n;
}

}  // namespace

TEST(SoldierRules, HeadTablesAndPadSizes) {
  EXPECT_FLOAT_EQ(draw_skin_tones[2][0], 0.25f);
  EXPECT_FLOAT_EQ(draw_hair_colours[3][2], 0.31f);
  double skin = 0.0, hair = 0.0, pads = 0.0, weighted = 0.0;
  for (int32_t r = 0; r < 4; r++)
    for (int32_t c = 0; c < 3; c++) {
      skin += draw_skin_tones[r][c];
      hair += draw_hair_colours[r][c];
    }
  for (int32_t k = 0; k < 8; k++)
    for (int32_t s = 0; s < 2; s++) {
      pads += draw_pad_sizes[k][s];
      weighted += (2 * k + s + 1) * (double)draw_pad_sizes[k][s];
    }
  EXPECT_NEAR(skin, 4.36, 1e-5);
  EXPECT_NEAR(hair, 2.255, 1e-5);
  EXPECT_NEAR(pads, 16.05, 1e-5);
  EXPECT_NEAR(weighted, 130.05, 1e-4);
}

TEST(SoldierRules, ColoursBySideAndTint) {
  game_state = BASE;
  struct Case {
    int32_t kind, side, tint;
    float primary[3], accent[3];
  } cases[] = {
      {1, 0, 3, {0.4f, 0.05f, 0.05f}, {0.4f, 1.0f, 0.5f}},     // a tint replaces the primary only
      {1, 0, 12, {0.16f, 0.26f, 0.18f}, {0.4f, 1.0f, 0.5f}},   // tint 10..15 keeps the row
      {1, 1, 3, {0.3f, 0.05f, 0.05f}, {1.0f, 0.25f, 0.15f}},   // an enemy person, whatever its tint
      {10, 0, 0, {0.08f, 0.2f, 0.28f}, {0.2f, 0.7f, 1.0f}},    // an own machine
  };
  for (const Case& c : cases) {
    Unit* u = place_unit(0, c.kind, 0.0f, 0.0f);
    u->side = c.side;
    u->look = c.tint << 4;
    drawn(u);
    EXPECT_GT(with_colour(c.primary[0], c.primary[1], c.primary[2]), 0) << c.kind << " " << c.side << " " << c.tint;
    EXPECT_GT(with_colour(c.accent[0], c.accent[1], c.accent[2]), 0) << c.kind << " " << c.side << " " << c.tint;
  }
}

TEST(SoldierRules, OutfitBitsAndChevrons) {
  game_state = BASE;
  Unit* u = place_unit(0, 1, 0.0f, 0.0f);
  int32_t kit = drawn(u);
  u->look = 12 << 8;  // outfit bits 10..15 count as none: the kit
  EXPECT_EQ(drawn(u), kit);
  u->look = 3 << 8;
  EXPECT_NE(drawn(u), kit);
  u->look = 0;
  struct Case {
    int32_t level, chevrons;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {8, 3}};
  for (const Case& c : cases) {
    u->level = c.level;
    drawn(u);
    EXPECT_EQ(with_colour(draw_brass_colour[0], draw_brass_colour[1], draw_brass_colour[2]) - 1, c.chevrons)
        << c.level;  // the belt buckle is brass too
  }
}

TEST(SoldierRules, PadsByClassAndTheVipsHat) {
  game_state = BASE;
  // Pads and knee pads are lathe 69: two knee pads, a pad per side of size above 0, a second
  // plate under each pad above 0.9. Kind 2 has no left pad.
  auto lathe69 = [] {
    int32_t n = 0;
    for (int32_t i = 0; i < mdl_instance_count; i++) n += mdl_instances[i].ie[1] == 69.0f;
    return n;
  };
  struct Case {
    int32_t kind, pieces;
  } cases[] = {{0, 2 + 4}, {1, 2 + 3}, {2, 2 + 2}, {25, 2 + 2}, {8, 2}};
  for (const Case& c : cases) {
    Unit* u = place_unit(0, c.kind, 0.0f, 0.0f);
    drawn(u);
    EXPECT_EQ(lathe69(), c.pieces) << c.kind;
  }
  // The VIP (kind 8) wears the brass hat in the base, not in the battle.
  Unit* vip = place_unit(1, 8, 0.0f, 0.0f);
  const float* brass = draw_brass_colour;
  drawn(vip);
  EXPECT_EQ(with_colour(brass[0], brass[1], brass[2]), 2);  // the hat and its brim
  game_state = PLAY;
  drawn(vip);
  EXPECT_EQ(with_colour(brass[0], brass[1], brass[2]), 0);
}

TEST(SoldierRules, NoHeldItemWhileFallingOrInBed) {
  game_state = BASE;
  Unit* u = place_unit(0, 1, 0.0f, 0.0f, 47);
  int32_t armed = drawn(u);
  u->weapon = 17;  // an item without a model
  int32_t bare = drawn(u);
  EXPECT_GT(armed, bare);
  u->weapon = 47;
  anim_pose_static = 1;
  EXPECT_EQ(drawn(u), bare);
  anim_pose_static = 0;
  u->dead_time = 0.2f;
  EXPECT_EQ(drawn(u), bare);
}

TEST(SoldierRules, HeadsByKindAndDetail) {
  // Beards for name slots 3 and 6, hair knots for 0 and 9, on the cheap head.
  struct Case {
    int32_t slot, extra;
  } cases[] = {{3, 1}, {6, 1}, {0, 1}, {9, 1}, {1, 0}, {2, 0}, {4, 0}, {5, 0}};
  for (const Case& c : cases) {
    Unit u = {};
    u.name_index = c.slot;
    mdl_begin_frame();
    draw_head_simple(draw_skin_tones[0], draw_hair_colours[0], &u);
    EXPECT_EQ(mdl_instance_count, 10 + c.extra) << c.slot;
  }
  // Far from the camera the heads take their cheap form; in the base always the detailed one.
  screen_w = 1280;
  screen_h = 720;
  game_state = PLAY;
  cam_update();
  mdl_begin_frame();
  mdl_identity();
  mdl_translate(cam_eye.x + 400.0f * cam_forward.x, 0.0f, cam_eye.z + 400.0f * cam_forward.z);
  EXPECT_EQ(draw_is_large_on_screen(), 0);
  mdl_identity();
  mdl_translate(cam_eye.x + 2.0f * cam_forward.x, cam_eye.y + 2.0f * cam_forward.y, cam_eye.z + 2.0f * cam_forward.z);
  EXPECT_EQ(draw_is_large_on_screen(), 1);
  game_state = BASE;
  mdl_identity();
  mdl_translate(cam_eye.x + 400.0f * cam_forward.x, 0.0f, cam_eye.z + 400.0f * cam_forward.z);
  EXPECT_EQ(draw_is_large_on_screen(), 1);
}
