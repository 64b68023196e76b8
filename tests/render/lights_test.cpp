// The point lights of the frame in their fixed order and with their values (landing craft,
// WORLD night lamp, light flashes, the battle map's lamps with the flickering third, the
// factory's lights), the cut at 16, and the contact-shadow spheres of the visible units.
#include <gtest/gtest.h>

#include <cmath>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "factory/factory.h"
#include "render/camera.h"
#include "render/frame.h"
#include "scene/fx.h"
#include "world/world.h"

namespace {

struct Want {
  float x, y, z, radius, r, g, b, intensity;
};

void expect_lights(const GfxLightList& got, const std::vector<Want>& want, const char* what) {
  ASSERT_EQ(got.count, (int32_t)want.size()) << what;
  for (size_t i = 0; i < want.size(); i++) {
    const float* a = got.a[i];
    const float* b = got.b[i];
    const Want& w = want[i];
    float expect[8] = {w.x, w.y, w.z, w.radius, w.r, w.g, w.b, w.intensity};
    float have[8] = {a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]};
    for (int k = 0; k < 8; k++) EXPECT_NEAR(have[k], expect[k], 1e-4f) << what << ": light " << i << " value " << k;
  }
}

void clear_sources() {
  battle_intro_timer = 0.0f;
  battle_craft_mode = 0;
  fx_light_count = 0;
  bmap_light_count = 0;
  fac_lights = nullptr;
  fac_light_count = 0;
  world_sky_night = 0.0f;
  game_time = 0.0f;
}

MapLight lamp(float x, float z, float r, float g, float b) { return MapLight{x, 2.35f, z, r, g, b, 2.6f, 7.5f}; }

}  // namespace

TEST(FrameLights, EachSourceInItsPlace) {
  clear_sources();
  // The landing intro: the craft at height 3 over (10, 5), turned 0.5, engine at half.
  game_state = PLAY;
  battle_intro_timer = 2.0f;
  float pose[7] = {3.0f, 10.0f, 5.0f, 0.5f, 0.0f, 0.0f, 0.5f};
  for (int i = 0; i < 7; i++) cam_craft_pose[i] = pose[i];
  float s = std::sin(0.5f), c = std::cos(0.5f);
  // A flash half way through its life.
  fx_light_count = 1;
  fx_light_pool[0] = LightFlash{4.0f, 1.0f, 6.0f, 0.25f, 0.5f, 1.0f, 0.7f, 0.2f, 8.0f, 3.0f};
  // Three lamps: the third flickers with 0.3 sin(23 t) sin(7 t) + 0.7.
  bmap_light_count = 3;
  bmap_lights[0] = lamp(3.5f, 4.5f, 1.0f, 0.62f, 0.3f);
  bmap_lights[1] = lamp(20.5f, 4.5f, 0.3f, 0.75f, 1.0f);
  bmap_lights[2] = lamp(12.5f, 22.5f, 1.0f, 0.62f, 0.3f);
  game_time = 0.3f;
  float flicker = 0.3f * std::sin(23.0f * 0.3f) * std::sin(7.0f * 0.3f) + 0.7f;
  GfxLightList l;
  gfx_build_lights(&l);
  expect_lights(l,
                {
                    {10.0f - 1.2f * s, 4.3f, 5.0f - 1.2f * c, 5.0f, 1.0f, 0.5f, 0.3f, 4.0f},
                    {10.0f + 3.4f * s, 3.3f, 5.0f + 3.4f * c, 12.0f, 0.85f, 0.93f, 1.0f, 16.0f},
                    {10.0f, 3.2f, 5.0f, 7.0f, 1.0f, 0.8f, 0.5f, 5.0f},
                    {4.0f, 1.4f, 6.0f, 3.0f, 1.0f, 0.7f, 0.2f, 4.0f},
                    {3.5f, 3.25f, 4.5f, 7.5f, 1.0f, 0.62f, 0.3f, 8.32f},
                    {20.5f, 3.25f, 4.5f, 7.5f, 0.3f, 0.75f, 1.0f, 8.32f},
                    {12.5f, 3.25f, 22.5f, 7.5f, 1.0f, 0.62f, 0.3f, 8.32f * flicker},
                },
                "intro");

  // After the intro the extraction craft keeps its lights while it is on the map.
  battle_intro_timer = 0.0f;
  battle_craft_mode = 1;
  gfx_build_lights(&l);
  EXPECT_EQ(l.count, 7);
  battle_craft_mode = 0;
  gfx_build_lights(&l);
  EXPECT_EQ(l.count, 4);

  // WORLD at night: the airship's lamp, the flash, and no lamps of the last battle map.
  game_state = WORLD;
  world_sky_night = 0.5f;
  gfx_build_lights(&l);
  expect_lights(l,
                {
                    {11.0f, 1.7f, 11.0f, 4.5f, 1.0f, 0.82f, 0.55f, 2.5f},
                    {4.0f, 1.4f, 6.0f, 3.0f, 1.0f, 0.7f, 0.2f, 4.0f},
                },
                "world night");
  world_sky_night = 0.15f;  // the lamp needs more than 0.15
  gfx_build_lights(&l);
  EXPECT_EQ(l.count, 1);

  // The factory's lights as stored, after the flashes.
  game_state = FAC;
  FacLight fl[1] = {{1.0f, 2.0f, 3.0f, 4.0f, 0.5f, 0.6f, 0.7f, 9.0f}};
  fac_lights = fl;
  fac_light_count = 1;
  gfx_build_lights(&l);
  expect_lights(l,
                {
                    {4.0f, 1.4f, 6.0f, 3.0f, 1.0f, 0.7f, 0.2f, 4.0f},
                    {1.0f, 2.0f, 3.0f, 4.0f, 0.5f, 0.6f, 0.7f, 9.0f},
                },
                "factory");
  clear_sources();
}

TEST(FrameLights, SixteenAtMostAndTheLaterGroupsGo) {
  clear_sources();
  // 3 craft lights + 6 flashes + 8 lamps: the last lamp does not fit.
  game_state = PLAY;
  battle_intro_timer = 1.0f;
  fx_light_count = FX_LIGHTS;
  for (int i = 0; i < FX_LIGHTS; i++) fx_light_pool[i] = LightFlash{(float)i, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 1, 1, 1};
  bmap_light_count = 8;
  for (int i = 0; i < 8; i++) bmap_lights[i] = lamp(0.5f + (float)i, 0.5f, 1, 1, 1);
  GfxLightList l;
  gfx_build_lights(&l);
  ASSERT_EQ(l.count, GFX_LIGHTS_MAX);
  EXPECT_FLOAT_EQ(l.a[15][0], 6.5f);  // the seventh lamp is the last one in

  // In FAC the factory's lights come after the flashes and are cut first.
  game_state = FAC;
  battle_intro_timer = 0.0f;
  FacLight fl[20];
  for (int i = 0; i < 20; i++) fl[i] = FacLight{100.0f + (float)i, 0, 0, 1, 1, 1, 1, 1};
  fac_lights = fl;
  fac_light_count = 20;
  gfx_build_lights(&l);
  ASSERT_EQ(l.count, GFX_LIGHTS_MAX);
  EXPECT_FLOAT_EQ(l.a[5][0], 5.0f);     // the last flash
  EXPECT_FLOAT_EQ(l.a[6][0], 100.0f);   // the first factory light
  EXPECT_FLOAT_EQ(l.a[15][0], 109.0f);  // ten of the twenty fit
  clear_sources();
}

TEST(FrameLights, SpheresOfTheVisibleUnits) {
  clear_sources();
  game_state = PLAY;
  battle_unit_count = 6;
  for (int i = 0; i < 6; i++) {
    battle_units[i] = Unit{};
    battle_units[i].alive = 1;
    battle_units[i].pos_x = 1.5f + (float)i;
    battle_units[i].pos_z = 2.5f;
  }
  battle_units[1].alive = 0;   // dead
  battle_units[2].kind = 17;   // never casts
  battle_units[3].kind = 9;    // a big machine of the player's side (height 2.5)
  battle_units[4].side = 1;    // an enemy nobody sees
  battle_units[5].kind = 4;    // a small machine (height 1.2)
  float q[GFX_UNIT_SPHERES * 4];
  gfx_unit_spheres(q);
  float want[3][4] = {
      {1.5f, 2.5f, 0.27f, 0.95f * unit_kind_height[0]},
      {4.5f, 2.5f, 0.42f, 0.95f * 2.5f},
      {6.5f, 2.5f, 0.27f, 0.95f * 1.2f},
  };
  for (int i = 0; i < 3; i++)
    for (int k = 0; k < 4; k++) EXPECT_NEAR(q[i * 4 + k], want[i][k], 1e-5f) << i << " " << k;
  for (int i = 12; i < GFX_UNIT_SPHERES * 4; i++) EXPECT_EQ(q[i], 0.0f) << i;

  // None during the landing intro, and none in the states without units.
  battle_intro_timer = 1.0f;
  gfx_unit_spheres(q);
  EXPECT_EQ(q[2], 0.0f);
  battle_intro_timer = 0.0f;
  game_state = WORLD;
  gfx_unit_spheres(q);
  EXPECT_EQ(q[2], 0.0f);

  // At most 14.
  game_state = PLAY;
  battle_unit_count = 20;
  for (int i = 0; i < 20; i++) {
    battle_units[i] = Unit{};
    battle_units[i].alive = 1;
    battle_units[i].pos_x = (float)i;
  }
  gfx_unit_spheres(q);
  EXPECT_FLOAT_EQ(q[13 * 4], 13.0f);
  battle_unit_count = 0;
}
