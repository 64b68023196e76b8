// The air combat scene drawn by the real renderer from the air camera behind the own ship: a
// dogfight over the open arena and in the caves, with ships ahead (one smoking, one a burning
// wreck), missiles with their trails, tracers, flares, a blast, engine flames and a pickup. The
// frames are saved under the build folder to be looked at; the checks catch a frame where the
// ships or the glowing effects are missing. The 1920 x 1080 frame is drawn by hand
// (--gtest_also_run_disabled_tests).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/match.h"
#include "aircombat/pools.h"
#include "aircombat/weapons.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "render/camera.h"
#include "render/frame.h"
#include "support/headless_battle.h"
#include "../scene/scene_pictures.h"

namespace {

// A point ahead of the own ship: f units along its heading, r to its right, u up.
// In the caves everything comes nearer, to stay inside the chamber the own ship starts in.
float dogfight_reach = 1.0f;

Vec3 dogfight_ahead(float f, float r, float u) {
  const CombatShip* s = &air_ships[0];
  f *= dogfight_reach, r *= dogfight_reach;
  Vec3 fwd = air_ship_forward(s);
  Vec3 right = vec3_make(math_cos(s->heading), 0.0f, -math_sin(s->heading));
  Vec3 p = vec3_add(air_ship_pos(s), vec3_add(vec3_scale(fwd, f), vec3_scale(right, r)));
  p.y += u;
  return p;
}

void dogfight_place(int32_t slot, Vec3 p, float heading) {
  CombatShip* s = &air_ships[slot];
  s->x = p.x, s->alt = p.y, s->z = p.z;
  s->heading = heading;
}

void air_dogfight_picture(uint8_t caves, const char* name) {
  SCOPED_TRACE(name);
  ASSERT_TRUE(headless_load_rules());
  const int n = 5;
  std::vector<uint8_t> m(16 + AIR_ENTRY_BYTES * n, 0);
  m[0] = (uint8_t)m.size();
  m[2] = 246, m[3] = 2, m[6] = n, m[8] = 77, m[12] = 60, m[14] = caves;
  for (int i = 0; i < n; i++) {
    uint8_t* e = &m[16 + AIR_ENTRY_BYTES * i];
    e[4] = (uint8_t)(i & 1), e[6] = (uint8_t)(i % 7), e[10] = 100, e[12] = 100;
  }
  game_state = WORLD;
  game_time = 100.0f;
  ASSERT_EQ(air_start_from_message(m.data(), (int32_t)m.size()), 1);
  air_countdown = 0.0f;
  dogfight_reach = caves ? 0.6f : 1.0f;
  air_update(0.05f);

  float h = air_ships[0].heading;
  float y0 = air_ships[0].alt;
  dogfight_place(1, dogfight_ahead(34.0f, -9.0f, 3.0f), h + 0.6f);   // an enemy turning away, smoking
  dogfight_place(2, dogfight_ahead(55.0f, 14.0f, 6.0f), h - 2.4f);   // an enemy coming on, guns firing
  dogfight_place(3, dogfight_ahead(80.0f, -22.0f, 10.0f), h + 1.2f); // a burning wreck
  dogfight_place(4, dogfight_ahead(22.0f, 12.0f, -1.0f), h + 0.1f);  // a wingman, boosting
  air_ships[1].hp = 0.35f * air_ships[1].hp_max;
  air_ships[3].hp = 0.0f, air_ships[3].death_timer = 1.0f;
  air_ships[4].boost_glow = 1.0f, air_ships[0].boost_glow = 0.8f;
  air_ships[2].flash_time = game_time - 0.05f;
  for (int32_t i = 0; i < 5; i++) air_ships[i].alt = math_fmax(air_ships[i].alt, y0 - 2.0f);

  // A missile from the wingman at the smoking enemy, a shell, tracers both ways, flares behind
  // the enemy, a blast and a gun flash.
  air_pools_clear();
  AirProjectile* p = &air_projectiles[0];
  p->active = 1, p->kind = AIR_SHOT_MISSILE, p->target = 1, p->shooter = 4;
  p->pos = dogfight_ahead(28.0f, 2.0f, 1.5f);
  p->dir = vec3_normalize(vec3_sub(air_ship_pos(&air_ships[1]), p->pos));
  p->trail_count = 10;
  for (int32_t k = 0; k < 10; k++) p->trail[k] = vec3_sub(p->pos, vec3_scale(p->dir, 1.6f * (float)k));
  AirProjectile* q = &air_projectiles[1];
  q->active = 1, q->kind = AIR_SHOT_HEAVY_MISSILE, q->target = 0, q->shooter = 2;
  q->pos = dogfight_ahead(45.0f, 8.0f, 4.0f);
  q->dir = vec3_normalize(vec3_sub(air_ship_pos(&air_ships[0]), q->pos));
  q->trail_count = 8;
  for (int32_t k = 0; k < 8; k++) q->trail[k] = vec3_sub(q->pos, vec3_scale(q->dir, 1.8f * (float)k));
  for (int32_t i = 0; i < 24; i++) {
    AirBullet* b = &air_bullets[i];
    b->life = 1.0f, b->brightness = 1.0f, b->size = 0.65f;
    float side = (i & 1) ? 1.0f : -1.0f;
    if (i < 12) {
      b->pos = dogfight_ahead(6.0f + 3.5f * (float)i, 3.0f * side, 0.5f);
      b->vel = vec3_scale(air_ship_forward(&air_ships[0]), 260.0f);
    } else {
      b->pos = dogfight_ahead(50.0f - 2.5f * (float)(i - 12), 14.0f + 2.0f * side, 5.0f);
      b->vel = vec3_scale(air_ship_forward(&air_ships[0]), -260.0f);
    }
  }
  for (int32_t i = 0; i < 6; i++) {
    AirFlare* f = &air_flares[i];
    f->pos = dogfight_ahead(42.0f + 2.0f * (float)i, -14.0f - 2.5f * (float)i, 2.0f - 0.8f * (float)i);
    f->life = 3.0f - 0.4f * (float)i;
  }
  air_blasts[0] = AirBlast{dogfight_ahead(62.0f, -6.0f, 8.0f), 0.2f, 1.5f, 0};
  air_gun_flashes[0] = AirGunFlash{dogfight_ahead(53.0f, 14.0f, 6.5f), vec3_make(0.0f, 0.0f, 0.0f),
                                   vec3_scale(air_ship_forward(&air_ships[0]), -1.0f), 0.03f, 0.62f};
  air_pickup_count = 1;
  Vec3 pk = dogfight_ahead(70.0f, 18.0f, -6.0f);
  air_pickups[0] = AirPickup{pk.x, pk.y, pk.z, 0.0f, 2};

  cam_update();
  gfx_frame();
  gfx_gl11.Finish();
  std::vector<uint8_t> rgb = test_read_screen_rgb();
  test_save_png(name, screen_w, screen_h, 3, rgb.data(), false);
  // Glowing effects (tracers, exhausts, flames, flares) show as bright warm pixels.
  int64_t warm = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) warm += rgb[i] > 230 && rgb[i + 1] > 120 && rgb[i + 2] < 150;
  EXPECT_GT(warm, 150) << "no glowing effects in the picture";
  air_leave();
}

}  // namespace

// The open arena and the caves in one window: the context, its programs and the driver's compiled
// shaders are made once for the two.
TEST(AirScenePicture, DogfightOverTheOpenArenaAndInTheCaves) {
  XDisplay display(true, "1280x720x24");
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "air dogfight"), "");
  air_dogfight_picture(0, "air_dogfight_open_1280.png");
  if (HasFatalFailure()) return;
  air_dogfight_picture(1, "air_dogfight_caves_1280.png");
}

TEST(AirScenePicture, DISABLED_DogfightOverTheOpenArenaFullHd) {
  XDisplay display(true, "1920x1080x24");
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "air dogfight"), "");
  air_dogfight_picture(0, "air_dogfight_open_1920.png");
}
