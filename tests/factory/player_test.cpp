// The factory player: damage through the armour (offline and with the online gear reduction),
// going down, walking speed with two keys, the hot floor under a jumping player, the crusher
// gate, the lights picked near the player, and the mouse look.
#include <gtest/gtest.h>

#include <cstring>

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "data/rules.h"
#include "factory/factory.h"
#include "factory/level.h"
#include "factory/player.h"
#include "platform/plat.h"
#include "scene/fx.h"
#include "squad/squad.h"

namespace {

struct FacPlayer : ::testing::Test {
  void SetUp() override {
    fac_generate_level(31u);
    const FacRoom& st = fac_rooms[fac_start_room];
    fac_player_x = fac_cell_to_world(st.cx);
    fac_player_z = fac_cell_to_world(st.cz);
    fac_player_h = fac_player_vy = 0.0f;
    fac_player_yaw = 0.0f;
    fac_health = 100.0f;
    fac_armour = 0.0f;
    fac_state = 0;
    fac_coop_on = 0;
    wmode = 0;
    fx_light_count = 0;
    game_time = 0.0f;
    std::memset(input_keys, 0, sizeof(int32_t) * 256);
  }
  void TearDown() override {
    wmode = 0;
    fac_state = 0;
    data_rules[1121] = 0;
    std::memset(input_keys, 0, sizeof(int32_t) * 256);
  }
};

TEST_F(FacPlayer, DamageGoesThroughTheArmourFirst) {
  struct Case {
    float armour, damage, armour_after, health_after;
  };
  const Case cases[] = {{4.0f, 10.0f, 0.0f, 94.0f}, {20.0f, 10.0f, 10.0f, 100.0f}, {0.0f, 7.5f, 0.0f, 92.5f}};
  for (const Case& c : cases) {
    fac_health = 100.0f;
    fac_armour = c.armour;
    fac_armour_flash = 0.0f;
    fac_damage_player(c.damage, fac_player_x + 3.0f, fac_player_z);
    EXPECT_FLOAT_EQ(fac_armour, c.armour_after) << c.armour << " " << c.damage;
    EXPECT_FLOAT_EQ(fac_health, c.health_after) << c.armour << " " << c.damage;
    EXPECT_EQ(fac_armour_flash, c.armour > 0.0f ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(fac_since_hit, 0.0f);
    EXPECT_NEAR(fac_hit_dir, MATH_HALF_PI, 1e-3f);  // the source lies toward +x
  }
  // Online the rest past the armour shrinks by the gear stat.
  wmode = 1;
  data_rules[1121] = 5;
  fac_gear_grade = 2;
  int32_t g = item_gear_grade_stat(2, 0);
  fac_health = 100.0f;
  fac_armour = 4.0f;
  fac_damage_player(10.0f, fac_player_x, fac_player_z);
  EXPECT_FLOAT_EQ(fac_health, 100.0f - 6.0f * math_fmax(0.0f, 1.0f - (float)g * 5.0f * 0.01f));
}

TEST_F(FacPlayer, GoingDownKeepsTheSpotAndIgnoresLaterDamage) {
  fac_player_x += 1.0f;
  fac_damage_player(150.0f, 0.0f, 0.0f);
  EXPECT_EQ(fac_state, 2);
  EXPECT_EQ(fac_health, 0.0f);
  EXPECT_EQ(fac_spawn_x, fac_player_x);
  EXPECT_EQ(fac_end_time, 0.0f);
  fac_damage_player(10.0f, 0.0f, 0.0f);
  EXPECT_EQ(fac_health, 0.0f);
  // In co-operation the revive guard protects.
  fac_state = 0;
  fac_health = 50.0f;
  fac_coop_on = 1;
  fac_revive_guard = 1.0f;
  fac_damage_player(10.0f, 0.0f, 0.0f);
  EXPECT_EQ(fac_health, 50.0f);
  fac_coop_on = 0;
  fac_revive_guard = 0.0f;
}

TEST_F(FacPlayer, TwoKeysWalkAsFastAsOne) {
  float x0 = fac_player_x, z0 = fac_player_z;
  input_keys[0x57] = 1;
  fac_player_frame(0.05f);
  float one = math_sqrt((fac_player_x - x0) * (fac_player_x - x0) + (fac_player_z - z0) * (fac_player_z - z0));
  EXPECT_NEAR(one, 5.5f * 0.05f, 1e-4f);
  fac_player_x = x0;
  fac_player_z = z0;
  input_keys[0x41] = 1;
  fac_player_frame(0.05f);
  float two = math_sqrt((fac_player_x - x0) * (fac_player_x - x0) + (fac_player_z - z0) * (fac_player_z - z0));
  EXPECT_NEAR(two, one, 1e-4f);
  // A wall stops the step along it: walking far into -x ends at the room's side.
  input_keys[0x57] = input_keys[0x41] = 0;
  input_keys[0x44] = 1;  // D walks toward -x at yaw 0
  for (int32_t i = 0; i < 200; i++) fac_player_frame(0.05f);
  EXPECT_TRUE(fac_player_fits(fac_player_x, fac_player_z, 0.0f));
}

TEST_F(FacPlayer, JumpLandsAndTheHotFloorSparesThePlayerInTheAir) {
  fac_trap_count = 0;
  fac_add_trap(fac_player_x, fac_player_z, 1.0f, 1.0f, FAC_TRAP_HOT_FLOOR, 0);
  fac_player_h = 1.3f;
  fac_update_traps(0.1f);
  EXPECT_EQ(fac_health, 100.0f);
  fac_player_h = 0.0f;
  fac_update_traps(0.1f);
  EXPECT_FLOAT_EQ(fac_health, 97.0f);
  // A jump of 4.6 comes back to the floor.
  fac_trap_count = 0;
  fac_player_vy = 4.6f;
  float top = 0.0f;
  for (int32_t i = 0; i < 100; i++) {
    fac_player_frame(0.02f);
    top = math_fmax(top, fac_player_h);
  }
  EXPECT_NEAR(top, 4.6f * 4.6f / 28.0f, 0.1f);
  EXPECT_EQ(fac_player_h, 0.0f);
  EXPECT_EQ(fac_player_vy, 0.0f);
}

TEST_F(FacPlayer, ClosedGateHurtsPushesAndBlocks) {
  fac_trap_count = 0;
  fac_box_count = 0;
  int32_t t = fac_add_trap(fac_player_x, fac_player_z, 0.15f, 3.75f, FAC_TRAP_GATE, 1);
  fac_traps[t].phase = 0.0f;
  fac_player_x -= 0.1f;
  float x0 = fac_player_x;
  game_time = 5.0f;  // the middle of the closed part of the cycle
  fac_update_traps(0.016f);
  EXPECT_EQ(fac_boxes[fac_traps[t].box].top, 7.0f);
  EXPECT_FLOAT_EQ(fac_health, 60.0f);
  EXPECT_FLOAT_EQ(fac_player_x, x0 - 0.5f);
  game_time = 1.0f;  // open
  fac_update_traps(0.016f);
  EXPECT_EQ(fac_boxes[fac_traps[t].box].top, 0.0f);
  EXPECT_FLOAT_EQ(fac_health, 60.0f);
}

TEST_F(FacPlayer, LightsWithinThirtySixAndFewerWhileFlashesBurn) {
  fac_level_light_count = 0;
  fac_player_x = 100.0f;
  fac_player_z = 100.0f;
  fac_add_light(136.0f, 2.0f, 100.0f, 8.0f, 1, 1, 1, 5.0f, FAC_LIGHT_STEADY);
  fac_add_light(136.01f, 2.0f, 100.0f, 8.0f, 1, 1, 1, 5.0f, FAC_LIGHT_STEADY);
  fac_pick_lights();
  ASSERT_EQ(fac_light_count, 1);
  EXPECT_EQ(fac_lights[0].x, 136.0f);
  EXPECT_EQ(fac_lights[0].intensity, 5.0f);
  struct Case {
    int32_t flashes, used;
  };
  const Case cases[] = {{0, 14}, {1, 13}, {2, 12}, {3, 12}};
  fac_level_light_count = 0;
  for (int32_t i = 0; i < 20; i++) fac_add_light(100.0f + (float)i, 2.0f, 100.0f, 8.0f, 1, 1, 1, 5.0f, FAC_LIGHT_STEADY);
  for (const Case& c : cases) {
    fx_light_count = c.flashes;
    fac_pick_lights();
    EXPECT_EQ(fac_light_count, c.used) << c.flashes;
    EXPECT_EQ(fac_lights[0].x, 100.0f);  // nearest first
  }
  fx_light_count = 0;
}

}  // namespace

// The view starts where the level puts it and moves only with the mouse: while the raw mode
// holds the cursor, the place the click that started the level left it is no motion, however
// many frames pass before the mouse moves; without the raw mode the cursor's distance from the
// centre is taken once and the cursor put back. A raw motion then turns the view once.
TEST_F(FacPlayer, TheViewMovesOnlyWithTheMouse) {
  struct Case {
    int32_t raw_mode;     // 1 granted, -1 refused
    float first_yaw;      // the yaw after the first frame, from 0
  } cases[] = {{1, 0.0f}, {-1, -0.0023f * 300.0f}};
  screen_w = 1920;
  screen_h = 1080;
  plat_test_set_foreground(1);
  fac_aim = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw_mode);
    fac_player_yaw = fac_player_pitch = 0.0f;
    input_raw_registered = c.raw_mode;
    input_raw_seen = input_raw_dx = input_raw_dy = 0;
    mouse_x = 960 + 300;
    mouse_y = 540 + 200;
    fac_player_frame(1.0f / 60.0f);
    EXPECT_NEAR(fac_player_yaw, c.first_yaw, 1e-5f);
    EXPECT_EQ(mouse_x, 960);
    EXPECT_EQ(mouse_y, 540);
    float yaw = fac_player_yaw, pitch = fac_player_pitch;
    for (int32_t f = 0; f < 120; f++) fac_player_frame(1.0f / 60.0f);
    EXPECT_EQ(fac_player_yaw, yaw);
    EXPECT_EQ(fac_player_pitch, pitch);
    input_raw_mouse(0, 100);
    fac_player_frame(1.0f / 60.0f);
    fac_player_frame(1.0f / 60.0f);
    EXPECT_NEAR(fac_player_pitch, pitch - 0.23f, 1e-5f);
    EXPECT_EQ(fac_player_yaw, yaw);
  }
  plat_test_set_foreground(-1);
  input_mouse_release();
  input_raw_seen = 0;
}
