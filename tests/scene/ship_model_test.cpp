// The airship model: instance counts and bounds of the seven types, the cannons by module tier,
// the one-shot inputs consumed by a draw and the caller's state left as it was, the livery
// colours, the hit pulse, the hull-art records, and a picture of the seven types.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/ship_model.h"
#include "scene_pictures.h"
#include "squad/airship.h"
#include "squad/cards.h"
#include "squad/squad.h"
#include "stream_colour.h"

namespace {

struct Box {
  float lo[3], hi[3];
};

void reset_inputs() {
  ship_draw_scale = 1.0f;
  ship_draw_type = -1;
  ship_prop_clock = -1.0f;
  ship_gear_override[0] = -1;
  ship_enc_slot = -1;
  ship_livery = ship_own_livery = 0;
  ship_preview_livery = -1;
  ship_draw_bare = 0;
  ship_draw_pulse = 0.0f;
  ship_label_nick[0] = 0;
  ship_lanterns = 0;
  ship_gun_recoil = 0.0f;
  ship_name_plate_count = ship_emblem_count = 0;
  for (int32_t i = 0; i < 7; i++) cam_craft_pose[i] = 0.0f;
  cam_craft_pose[SHIP_POSE_Y] = 3.0f;
  cam_craft_pose[SHIP_POSE_X] = 10.0f;
  cam_craft_pose[SHIP_POSE_Z] = 10.0f;
  game_state = WORLD;
  game_time = 1.0f;
  battle_intro_timer = 0.0f;
  battle_craft_mode = 0;
}

void set_near(int32_t near) { cam_eye = near ? vec3_make(20.0f, 10.0f, 20.0f) : vec3_make(200.0f, 100.0f, 200.0f); }

// One draw of a type into an empty stream; the number of instances and the box their centres span.
int32_t draw_type(int32_t type, Box* box = nullptr) {
  mdl_begin_frame();
  ship_draw_type = type;
  ship_draw_model();
  ship_draw_type = -1;
  if (box) {
    for (int32_t k = 0; k < 3; k++) box->lo[k] = 1e9f, box->hi[k] = -1e9f;
    for (int32_t i = 0; i < mdl_instance_count; i++) {
      const Instance& in = mdl_instances[i];
      float c[3] = {in.r0[3], in.r1[3], in.r2[3]};
      for (int32_t k = 0; k < 3; k++) box->lo[k] = c[k] < box->lo[k] ? c[k] : box->lo[k], box->hi[k] = c[k] > box->hi[k] ? c[k] : box->hi[k];
    }
  }
  return mdl_instance_count;
}

int32_t count_colour(const float* rgb) { return stream_colour_count(rgb[0], rgb[1], rgb[2]); }

}  // namespace

// Every type draws a few hundred instances at most, within its size around the pose point; a
// far ship leaves out the railings, stays and exhaust pipes.
TEST(ShipModel, TypesCountsAndBounds) {
  reset_inputs();
  for (int32_t t = 0; t < SHIP_TYPES; t++) {
    set_near(1);
    Box box;
    int32_t near = draw_type(t, &box);
    set_near(0);
    int32_t far = draw_type(t);
    EXPECT_GT(near, 60) << t;
    EXPECT_LT(near, 700) << t;
    if (t != 6) EXPECT_LT(far, near) << t;  // the rigid type has no railings or stays
    else EXPECT_EQ(far, near);
    // Heading 0: the length along z, the beam across x, the envelope above the pose height.
    EXPECT_GT(box.hi[1], 3.0f + 1.25f + 2.5f) << t;
    EXPECT_LT(box.hi[1], 3.0f + 1.25f + 6.0f) << t;
    EXPECT_GT(box.lo[1], 3.0f + 1.25f - 2.0f) << t;
    EXPECT_LT(box.hi[0] - box.lo[0], 7.5f) << t;
    EXPECT_GT(box.hi[2] - box.lo[2], 8.0f) << t;
    EXPECT_LT(box.hi[2] - box.lo[2], t == 6 ? 23.0f : 13.0f) << t;
    EXPECT_NEAR(0.5f * (box.lo[0] + box.hi[0]), 10.0f, 0.8f) << t;
  }
  // Twice the scale: twice the length.
  set_near(0);
  Box one, two;
  draw_type(4, &one);
  ship_draw_scale = 2.0f;
  draw_type(4, &two);
  ship_draw_scale = 1.0f;
  EXPECT_NEAR(two.hi[2] - two.lo[2], 2.0f * (one.hi[2] - one.lo[2]), 0.05f);
  // Type 9 is type 2; a negative type is the player's own.
  EXPECT_EQ(draw_type(9), draw_type(2));
  EXPECT_EQ(draw_type(-1), draw_type(profile_airship_type() % 7));
}

// The cannons by module tier: barrels 1, 2, 3 from gun tiers 3, 4, 8; rings by T1 near and far;
// the underslung store on neither side of type 4 and on the right side only of a class 1 hull.
TEST(ShipModel, CannonsByTier) {
  reset_inputs();
  static const float BARREL[3] = {0.22f, 0.23f, 0.25f};
  static const float RED[3] = {0.6f, 0.07f, 0.05f};
  auto grey = [&](int32_t type, int32_t t0, int32_t t1, int32_t t2, int32_t near) {
    set_near(near);
    ship_gear_override[0] = t0, ship_gear_override[1] = t1, ship_gear_override[2] = t2;
    draw_type(type);
    return count_colour(BARREL);
  };
  int32_t g3 = grey(0, 3, 0, 0, 0), g4 = grey(0, 4, 0, 0, 0), g8 = grey(0, 8, 0, 0, 0);
  EXPECT_EQ(g4 - g3, 2);  // one more barrel per side
  EXPECT_EQ(g8 - g3, 4);
  auto brass = [&](int32_t near, int32_t t1) {
    static const float BRASS[3] = {0.70f, 0.45f, 0.08f};
    set_near(near);
    ship_gear_override[0] = 0, ship_gear_override[1] = t1, ship_gear_override[2] = 0;
    draw_type(0);
    return count_colour(BRASS);
  };
  EXPECT_EQ(brass(0, 4) - brass(0, 0), 2);  // far: one ring per side
  EXPECT_EQ(brass(1, 4) - brass(1, 0), 4);  // near: two
  set_near(0);
  const int32_t stores[3][2] = {{4, 0}, {1, 1}, {0, 2}};  // type, sides with a store
  for (const auto& s : stores) {
    ship_gear_override[0] = 0;
    draw_type(s[0]);
    EXPECT_EQ(count_colour(RED), 3 * s[1]) << s[0];
    for (int32_t i = 0; i < mdl_instance_count; i++) {
      const Instance& in = mdl_instances[i];
      if (in.ic[0] == RED[0] && in.ic[1] == RED[1] && s[0] == 1) {
        EXPECT_GT(in.r0[3], 10.0f);
      }
    }
  }
  // The store grows 30 percent thicker from T2 9 on: the widest red nose instance.
  auto nose_width = [&](int32_t t2) {
    ship_gear_override[0] = 0, ship_gear_override[2] = t2;
    draw_type(0);
    float w = 0.0f;
    for (int32_t i = 0; i < mdl_instance_count; i++) {
      const Instance& in = mdl_instances[i];
      if (in.ic[0] == RED[0] && in.ic[1] == RED[1] && in.ie[1] > 0.5f) w = in.ih[0] > w ? in.ih[0] : w;
    }
    return w;
  };
  EXPECT_NEAR(nose_width(9) / nose_width(2), 1.3f, 1e-4f);
  // The own ship reads the module bytes of its type; another ship has tier 0.
  std::memset(base_airship_modules, 0, sizeof base_airship_modules);
  int32_t own = profile_airship_type() % 7;
  if (own != 6) {
    int32_t plain = draw_type(-1);
    base_airship_modules[own][0] = 8;
    EXPECT_EQ(draw_type(-1) - plain, 4);
    EXPECT_EQ(draw_type(own), plain);
    base_airship_modules[own][0] = 0;
  }
}

// A draw consumes the one-shot inputs and leaves the pose, the scale, the type and the kit's
// matrix and stack as they were.
TEST(ShipModel, OneShotInputsAndCallerState) {
  reset_inputs();
  set_near(1);
  mdl_begin_frame();
  mdl_translate(1.0f, 2.0f, 3.0f);
  Mat34 before = mdl_matrix;
  float pose[7];
  std::memcpy(pose, cam_craft_pose, sizeof pose);
  ship_draw_type = 3;
  ship_draw_scale = 0.5f;
  ship_livery = 12;
  ship_lanterns = 3;
  ship_draw_pulse = 0.4f;
  ship_label_nick[0] = 'A', ship_label_nick[1] = 0;
  ship_gear_override[0] = 5, ship_gear_override[1] = 2, ship_gear_override[2] = 6;
  ship_enc_slot = 1;
  ship_gun_recoil = 0.3f;
  ship_enc_slots[1].drawn = 0;
  ship_draw_model();
  EXPECT_EQ(ship_livery, 0);
  EXPECT_EQ(ship_lanterns, 0);
  EXPECT_EQ(ship_draw_pulse, 0.0f);
  EXPECT_EQ(ship_label_nick[0], 0);
  EXPECT_EQ(ship_gear_override[0], -1);
  EXPECT_EQ(ship_enc_slot, -1);
  EXPECT_EQ(ship_gun_recoil, 0.0f);
  EXPECT_EQ(ship_enc_slots[1].drawn, 1);
  EXPECT_EQ(ship_enc_slots[1].type, 3);
  EXPECT_EQ(ship_draw_type, 3);
  EXPECT_EQ(ship_draw_scale, 0.5f);
  EXPECT_EQ(std::memcmp(pose, cam_craft_pose, sizeof pose), 0);
  EXPECT_EQ(std::memcmp(&before, &mdl_matrix, sizeof before), 0);
  EXPECT_EQ(mdl_stack_depth, 0);
  EXPECT_EQ(mdl_glow, 0.0f);
  // The encounter cannon only on the draw right after the slot was set.
  ship_enc_slots[1].drawn = 0;
  ship_draw_model();
  EXPECT_EQ(ship_enc_slots[1].drawn, 0);
}

// Livery h: A palette[(h - 1) / 7 + 1], B never equal to A, C = 0.45 A.
TEST(ShipModel, LiveryColours) {
  static const float P1[3] = {0.07f, 0.07f, 0.08f}, P2[3] = {0.45f, 0.36f, 0.22f};
  static const float P7[3] = {0.48f, 0.20f, 0.03f}, P8[3] = {0.22f, 0.07f, 0.30f};
  float a[3], b[3], c[3];
  ship_livery_colours(1, a, b, c);
  for (int32_t k = 0; k < 3; k++) {
    EXPECT_EQ(a[k], P1[k]);
    EXPECT_EQ(b[k], P2[k]);
    EXPECT_FLOAT_EQ(c[k], 0.45f * P1[k]);
  }
  ship_livery_colours(56, a, b, c);
  for (int32_t k = 0; k < 3; k++) {
    EXPECT_EQ(a[k], P8[k]);
    EXPECT_EQ(b[k], P7[k]);
  }
  for (int32_t h = 1; h <= 56; h++) {
    ship_livery_colours(h, a, b, c);
    EXPECT_FALSE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << h;
  }
  // A livery paints the hull of another ship; the own ship takes the server's rank byte, in
  // BASE the preview's.
  reset_inputs();
  set_near(0);
  static const float HULL0[3] = {0.12f, 0.13f, 0.12f};
  draw_type(0);
  int32_t plain = count_colour(HULL0);
  EXPECT_GT(plain, 0);
  ship_livery = 20;
  draw_type(0);
  EXPECT_EQ(count_colour(HULL0), 0);
  draw_type(0);
  EXPECT_EQ(count_colour(HULL0), plain);  // consumed
}

// The envelope profile and the rigid hull's rows.
TEST(ShipModel, Profiles) {
  EXPECT_FLOAT_EQ(ship_envelope_radius(2.0f, 5.0f, 0.0f), 2.0f);
  EXPECT_FLOAT_EQ(ship_envelope_radius(2.0f, 5.0f, 0.78f * 1.03f * 5.0f), 2.0f * 0.689f);
  EXPECT_FLOAT_EQ(ship_envelope_radius(2.0f, 5.0f, -0.6f * 1.06f * 5.0f), 2.0f * 0.793f);
  EXPECT_EQ(ship_envelope_radius(2.0f, 5.0f, 6.0f), 0.0f);
  EXPECT_FLOAT_EQ(ship_rigid_profile(0.475f, 0), 0.955f);
  EXPECT_FLOAT_EQ(ship_rigid_profile(1.5f, 0), 0.5f);
  EXPECT_FLOAT_EQ(ship_rigid_profile(1.0f, 1), 0.28f);
  EXPECT_FLOAT_EQ(ship_rigid_profile(0.1f, 1), 1.0f);
}

// The hit pulse bulges the envelope and leaves the hull below it; pulse 0 changes nothing.
TEST(ShipModel, HitPulse) {
  reset_inputs();
  set_near(0);
  draw_type(4);
  std::vector<Instance> calm(mdl_instances, mdl_instances + mdl_instance_count);
  draw_type(4);
  ASSERT_EQ((size_t)mdl_instance_count, calm.size());
  EXPECT_EQ(std::memcmp(calm.data(), mdl_instances, calm.size() * sizeof(Instance)), 0);
  ship_draw_pulse = 1.0f;
  draw_type(4);
  ASSERT_EQ((size_t)mdl_instance_count, calm.size());
  int32_t moved = 0, low_moved = 0;
  for (size_t i = 0; i < calm.size(); i++) {
    if (std::memcmp(&calm[i], &mdl_instances[i], sizeof(Instance)) == 0) continue;
    moved++;
    if (calm[i].r1[3] < 3.0f + 1.25f + 2.75f - 1.25f) low_moved++;
  }
  EXPECT_GT(moved, 10);
  EXPECT_EQ(low_moved, 0);
}

// Name plates only in WORLD, at most 24 a frame; in BASE the propellers stand and the engine
// glows are off.
TEST(ShipModel, RecordsAndBase) {
  reset_inputs();
  set_near(0);
  for (int32_t i = 0; i < 25; i++) {
    ship_label_nick[0] = 'N', ship_label_nick[1] = 0;
    draw_type(1);
  }
  EXPECT_EQ(ship_name_plate_count, SHIP_RECORDS_MAX);
  ship_name_plate_count = 0;
  game_state = BASE;
  ship_label_nick[0] = 'N';
  draw_type(1);
  EXPECT_EQ(ship_name_plate_count, 0);
  EXPECT_EQ(ship_label_nick[0], 0);
  EXPECT_EQ(stream_colour_count(1.0f, 0.45f, 0.1f), 0);
  EXPECT_FLOAT_EQ(ship_prop_angle(1.3f, 0.0f), 0.6f);
  static const float ROPE[3] = {0.42f, 0.32f, 0.18f};
  EXPECT_EQ(count_colour(ROPE), 3);  // the mooring lines
  game_state = WORLD;
  draw_type(1);
  EXPECT_EQ(stream_colour_count(1.0f, 0.45f, 0.1f), 2);
  EXPECT_EQ(count_colour(ROPE), 0);
  ship_prop_clock = 2.0f;
  EXPECT_FLOAT_EQ(ship_prop_angle(0.5f, 16.0f), 2.0f * 16.0f * 0.0625f + 0.5f);
  ship_prop_clock = -1.0f;
  // The bare wreck: no lanterns, cannons or records, the envelope collapsed (no nose mast).
  ship_draw_bare = 1;
  ship_lanterns = 4;
  int32_t bare = draw_type(0);
  ship_draw_bare = 0;
  EXPECT_EQ(stream_colour_count(1.0f, 0.65f, 0.18f), 0);
  EXPECT_LT(bare, draw_type(0));
  ship_lanterns = 7;  // (7 - 1) mod 5 + 1 = 2 per side
  draw_type(0);
  EXPECT_EQ(stream_colour_count(1.0f, 0.65f, 0.18f), 4);
}

// The seven types side by side, seen from above the bow quarter.
TEST(ShipModel, SevenTypesPicture) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "ships"), "");
  scene_test_concrete(13.0f, 13.0f, 34.0f);
  reset_inputs();
  game_state = PLAY;
  game_time = 2.0f;
  cam_yaw = cam_yaw_target = 0.9f;
  cam_update();
  mdl_begin_frame();
  const float ground[3] = {0.45f, 0.42f, 0.36f};
  mdl_box_at(13.0f, -0.1f, 13.0f, 13.0f, 0.1f, 13.0f, 0.0f, ground, 1);
  for (int32_t t = 0; t < SHIP_TYPES; t++) {
    cam_craft_pose[SHIP_POSE_X] = 1.0f + 4.0f * (float)t;
    cam_craft_pose[SHIP_POSE_Z] = 13.0f;
    cam_craft_pose[SHIP_POSE_Y] = 0.6f;
    cam_craft_pose[SHIP_POSE_YAW] = 0.0f;
    cam_craft_pose[SHIP_POSE_RAMP] = t == 0 ? 1.0f : 0.0f;
    ship_draw_scale = 0.62f;
    ship_draw_type = t;
    ship_draw_model();
  }
  reset_inputs();
  std::vector<uint8_t> rgb = scene_test_render("scene_ship_types.png");
  int32_t lo = 255, hi = 0;
  for (size_t i = 0; i < rgb.size(); i += 3 * 97) {
    int32_t l = (rgb[i] + rgb[i + 1] + rgb[i + 2]) / 3;
    lo = l < lo ? l : lo, hi = l > hi ? l : hi;
  }
  EXPECT_GT(hi - lo, 40);
}
