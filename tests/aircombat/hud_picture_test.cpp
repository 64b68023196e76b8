// The air combat's head-up display drawn by the real renderer over the arena, from the air camera
// behind the own ship: a team fight with a locked target, enemies ahead and one off screen, an
// incoming missile and the weapons panel (English); the same fight in a cave arena with its
// minimap (Russian); and the result panel, at 640 x 360. The frames are saved under the build
// folder to be looked at; the checks catch a frame without its panels. Larger screens (1280 x 720,
// 1920 x 1080), which the software driver makes slow, are drawn by hand with DV_HAND_PICTURES=1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aircombat/air_hud_support.h"
#include "aircombat/flight.h"
#include "aircombat/pools.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "data/datafile.h"
#include "render/frame.h"
#include "support/catalogue_file.h"
#include "support/headless_battle.h"
#include "../scene/scene_pictures.h"

namespace {

// A four-on-four fight seen from behind the own ship (heading +z at altitude 110).
void stage_fight(uint8_t caves) {
  game_state = WORLD;
  game_time = 200.0f;
  std::vector<AirHudShip> ships = {{0, 1, 0, 100, u"Me"},     {1, 5, 1, 140, u"Ironclad"}, {1, 2, 0, 90, u"Kestrel"},
                                   {1, 3, 0, 100, u"Warden"}, {0, 6, 0, 100, u"Bramble"},  {0, 2, 0, 100, u"Sparrow"},
                                   {1, 0, 0, 100, u"Grudge"}, {0, 4, 0, 100, u"Oakheart"}};
  ASSERT_EQ(air_hud_start(ships, 1, caves), 1);
  float x0 = air_ships[0].x, z0 = air_ships[0].z, alt = air_ships[0].alt;
  for (int32_t i = 0; i < air_ship_count; i++) air_ships[i].heading = 0.0f;
  air_hud_place(0, x0, alt, z0, 0.0f);
  air_hud_place(1, x0 + 8.0f, alt + 4.0f, z0 + 90.0f, 0.4f);     // the target, ahead
  air_hud_place(2, x0 - 40.0f, alt + 10.0f, z0 + 160.0f, 2.0f);  // further ahead, left
  air_hud_place(3, x0 - 80.0f, alt, z0 - 120.0f, 0.0f);          // behind: an edge arrow
  air_hud_place(6, x0 + 60.0f, alt - 5.0f, z0 + 200.0f, -1.0f);
  air_ships[6].death_timer = 2.0f;                             // just downed
  air_hud_place(4, x0 + 30.0f, alt + 2.0f, z0 + 50.0f, 0.0f);  // an ally beside
  air_hud_place(5, x0 - 30.0f, alt, z0 - 30.0f, 0.0f);
  air_hud_place(7, x0 + 30.0f, alt, z0 - 30.0f, 0.0f);
  air_cam_yaw = 0.0f;  // the camera looks along the own ship's heading
  ui_scale = (float)screen_h / 1080.0f;
  CombatShip* own = &air_ships[0];
  own->target = 1, own->lock = 1.0f, own->locked = 1, own->in_sight = 1, own->in_cone = 1;
  own->speed = 38.0f, own->special_ammo = 1, own->special_reload = 3.0f, own->gun_heat = 0.45f;
  own->hp = 64.0f, own->cm_cooldown = 3.0f;
  air_ships[1].hp = 60.0f, air_ships[1].target = 0, air_ships[1].lock = 0.6f;
  air_ships[2].target = 4, air_ships[2].fire_until = game_time + 1.0f;
  air_team_kills[own->team] = 3, air_team_kills[1 - own->team] = 2;
  air_match_clock = 143.0f;
  air_match_start_time = game_time - 6.0f;  // the help line still shows
  air_notice_time = game_time - 0.5f;
  std::u16string downed = std::u16string(data_text + 36496) + u"Grudge";  // the kill notice
  air_notice(downed.c_str(), 0.5f, 1.0f, 0.55f);
  air_notice_time = game_time - 0.5f;
  air_last_hit_tone = game_time - 0.05f;
  for (int32_t i = 0; i < air_ship_count; i++) air_ships[i].reveal_time = game_time - 1.0f;
  AirProjectile* p = &air_projectiles[0];
  *p = AirProjectile{};
  p->active = 1, p->kind = AIR_SHOT_MISSILE, p->shooter = 1, p->target = 0, p->guidance = AIR_GUIDE_HOMING;
  p->pos = vec3_make(x0 - 20.0f, alt + 3.0f, z0 + 70.0f);
  p->dir = vec3_make(0.0f, 0.0f, -1.0f);
  p->speed = p->max_speed = 70.0f;
  AirProjectile* q = &air_projectiles[1];
  *q = *p;
  q->pos = vec3_make(x0 + 100.0f, alt, z0 - 60.0f);  // a second one behind, right: its arrow
}

// One frame (the plain graphics setting has no frame history that a frame before would feed),
// read back and saved; the share of pixels that differ from the top-left one.
float shoot(const std::string& name) {
  cam_update();
  gfx_frame();
  gfx_gl11.Finish();
  std::vector<uint8_t> rgb = test_read_screen_rgb();
  test_save_png("air_hud_" + name + "_" + std::to_string(screen_w) + ".png", screen_w, screen_h, 3, rgb.data(), false);
  int64_t differ = 0, n = (int64_t)rgb.size() / 3;
  for (int64_t i = 0; i < n; i++)
    if (rgb[(size_t)i * 3] != rgb[0] || rgb[(size_t)i * 3 + 1] != rgb[1] || rgb[(size_t)i * 3 + 2] != rgb[2]) differ++;
  return (float)differ / (float)n;
}

// The weapons panel's dark background at the bottom centre is drawn over the ground.
void shoot_all(const char* size) {
  XDisplay display(true, size);
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "air combat head-up display"), "");
  ASSERT_TRUE(headless_load_rules());
  const char* langs[2] = {"en", "ru"};
  for (int32_t l = 0; l < 2; l++) {
    test_load_content_language(langs[l]);
    // English: the open arena; Russian: the caves with the minimap.
    stage_fight(l == 0 ? 0 : 1);
    EXPECT_GT(shoot(std::string("fight_") + langs[l]), 0.3f);
    air_match_result = l == 0 ? 1 : 2;
    air_match_end_time = game_time - 2.0f;
    air_result_extra = 35;
    air_ships[0].kills = 2, air_ships[0].damage_dealt = 412.0f;
    EXPECT_GT(shoot(std::string("result_") + langs[l]), 0.3f);
    air_pools_clear();
    air_leave();
  }
  game_state = MENU;
}

TEST(AirHudPictures, FightCavesAndResultAt640x360) { shoot_all("640x360x24"); }

// The same on larger screens is for looking at by hand.
TEST(AirHudPictures, FightCavesAndResultAt1280x720) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  shoot_all("1280x720x24");
}
TEST(AirHudPictures, FightCavesAndResultAt1920x1080) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  shoot_all("1920x1080x24");
}

}  // namespace
