// The factory fight as the player sees it at 640 x 360 (and 1280 x 720 and 1920 x 1080 by hand),
// in English and Russian: a room with machines, the boss with its plates, pickups, the weapon in
// hand and the head-up display with the radar, the corner minimap and the boss bar; then the end
// overlay won (English) and down (Russian), the weapon in hand of each class and the boss close
// up. The frames are saved under the build folder to be looked at; the checks catch a blank frame
// and a scene over its budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "data/tables.h"
#include "factory/fight.h"
#include "factory/level.h"
#include "factory/player.h"
#include "factory/run.h"
#include "factory/scene.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "../scene/scene_pictures.h"

namespace {

// The exit room of the seed's level, with the player at its -x edge looking across it.
void stage_fight(uint32_t seed) {
  game_state = WORLD;
  fac_variant = 2;
  fac_start_level(seed, 4);
  int32_t room = fac_exit_room;
  const FacRoom* r = &fac_rooms[room];
  float X = fac_room_x(room), Z = fac_room_z(room);
  fac_player_x = X - 2.5f * (float)r->hx - 0.6f;
  fac_player_z = Z + 0.3f;
  fac_player_yaw = MATH_HALF_PI;
  fac_player_pitch = 0.12f;
  fac_weapon_ready = 1.0f;
  // The boss across the room and three machines on their way, walking.
  fac_boss_slot = fac_spawn_enemy(FAC_BOSS_KIND, X + 2.0f, Z, 0);
  for (int32_t k = 0; k < 3; k++) {
    int32_t slot = fac_spawn_enemy(1 + k, X - 2.0f + 1.5f * (float)k, Z - 3.0f + 3.0f * (float)k, 1);
    if (slot >= 0) battle_units[slot].move_blend = 1.0f;
  }
  if (fac_boss_slot >= 0) {
    battle_units[fac_boss_slot].move_blend = 1.0f;
    battle_units[fac_boss_slot].hp = battle_units[fac_boss_slot].max_hp * 2 / 3;
  }
  fac_boss_armour[0] = fac_boss_armour[2] = 50.0f;
  fac_boss_armour[1] = 0.0f;
  fac_boss_exposed = 0;
  fac_wave = 3;
  fac_wave_count = 5;
  fac_waves_cleared = 2;
  fac_kills = 9;
  fac_map = 1;
  // Explored: the cells within 14 steps of the player's cell.
  int32_t px = fac_walk_cell(fac_player_x), pz = fac_walk_cell(fac_player_z);
  for (int32_t z = 0; z < FAC_GRID; z++)
    for (int32_t x = 0; x < FAC_GRID; x++)
      fac_explored_grid[z * FAC_GRID + x] = (x > px ? x - px : px - x) + (z > pz ? z - pz : pz - z) < 14;
  fac_add_pickup(fac_player_x + 3.0f, fac_player_z - 1.0f, FAC_PICKUP_HEALTH, 0);
  fac_add_pickup(fac_player_x + 3.0f, fac_player_z + 1.2f, FAC_PICKUP_AMMO, 0);
}

// One frame: the plain graphics setting has no frame history that a frame before would feed.
void shoot(const std::string& name) {
  game_time = 20.0f;
  fac_pick_lights();
  gfx_frame();
  gfx_gl11.Finish();
  EXPECT_LE(mdl_instance_count, MDL_MAX_INSTANCES - 2000) << name;
  std::vector<uint8_t> rgb = test_read_screen_rgb();
  test_save_png("factory_hud_" + name + "_" + std::to_string(screen_w) + ".png", screen_w, screen_h, 3, rgb.data(),
                false);
  int64_t differ = 0, n = (int64_t)rgb.size() / 3;
  for (int64_t i = 0; i < n; i++)
    if (rgb[(size_t)i * 3] != rgb[0] || rgb[(size_t)i * 3 + 1] != rgb[1] || rgb[(size_t)i * 3 + 2] != rgb[2]) differ++;
  EXPECT_GT((float)differ / (float)n, 0.5f) << name << ": the frame is mostly one colour";
}

// The first stockable weapon of each class below the factory's items, -1 where none is.
int32_t weapon_of_class(int32_t cls) {
  for (int32_t item = 0; item < FAC_ITEMS && item < ITEM_TYPE_COUNT; item++)
    if (item_is_stockable(item) && data_item_types[item].item_class == cls) return item;
  return -1;
}

void render_hud_shots(const char* size) {
  XDisplay display(true, size);
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "factory head-up display"), "");
  const char* langs[2] = {"en", "ru"};
  for (int32_t l = 0; l < 2; l++) {
    test_load_content_language(langs[l]);
    stage_fight(17u);
    ASSERT_EQ(game_state, FAC);
    fac_end_time = 0.0f;
    shoot(std::string("fight_") + langs[l]);
    // Won in English, down in Russian.
    fac_state = l == 0 ? 1 : 2;
    fac_end_time = 3.0f;
    fac_notice_time = 0.0f;
    if (l == 1) fac_boss_slot = -1;
    shoot(std::string(l == 0 ? "won_" : "down_") + langs[l]);
    fac_state = 0;
    fac_mode_end(FAC_MODE_FACTORY);
  }
  // The weapon in hand of each class (rifles, shotguns, long guns, melee), in English.
  test_load_content_language("en");
  for (int32_t cls = 0; cls < 4; cls++) {
    int32_t item = weapon_of_class(cls);
    ASSERT_GE(item, 0) << "no weapon of class " << cls;
    stage_fight(17u);
    fac_carried[0] = item;
    fac_weapon_slot = item;
    fac_ammo[item] = 20;
    fac_notice_time = 0.0f;
    shoot("weapon_class" + std::to_string(cls));
    fac_mode_end(FAC_MODE_FACTORY);
  }
  // The boss close up: its lit plates, the one shot away and its health bar.
  stage_fight(17u);
  ASSERT_GE(fac_boss_slot, 0);
  // From the far side of the room (the machines' table stands on the near side), the boss
  // turned to face the player.
  Unit* boss = &battle_units[fac_boss_slot];
  // Clear of the table it was staged at.
  for (float dz : {3.0f, -3.0f, 5.0f, -5.0f})
    if (fac_is_free(boss->pos_x, boss->pos_z + dz, 0.0f, 1.3f)) {
      boss->pos_z += dz;
      break;
    }
  fac_player_x = boss->pos_x + 6.0f;
  fac_player_z = boss->pos_z;
  fac_player_yaw = -MATH_HALF_PI;
  fac_player_pitch = 0.05f;
  boss->facing = boss->facing_target = MATH_HALF_PI;
  fac_notice_time = 0.0f;
  shoot("boss");
  fac_mode_end(FAC_MODE_FACTORY);
  game_state = MENU;
}

TEST(FacHudPictures, FightEndOverlayAndWeaponsAt640x360) { render_hud_shots("640x360x24"); }
// The same on larger screens is for looking at by hand.
TEST(FacHudPictures, FightEndOverlayAndWeaponsAt1280x720) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  render_hud_shots("1280x720x24");
}
TEST(FacHudPictures, FightEndOverlayAndWeaponsAt1920x1080) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  render_hud_shots("1920x1080x24");
}

}  // namespace
