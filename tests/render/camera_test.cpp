// The camera: the orbit and its projection, the shake's draws, the jitter, the fixed views,
// the landing intro's hand-over, the crit film's offsets and ground clearance, the FAC
// cameras' field of view and planes.
#include <gtest/gtest.h>

#include "aircombat/aircombat.h"
#include "aircombat/match.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "core/rng.h"
#include "data/tables.h"
#include "factory/factory.h"
#include "race/race.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "squad/base.h"
#include "squad/squad.h"

namespace {

void expect_near(Vec3 got, Vec3 want, float tol, const char* what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

// Column-major m x (p, 1): clip x, y, z, w.
void clip(const float* m, Vec3 p, float out[4]) {
  for (int32_t r = 0; r < 4; r++) out[r] = m[r] * p.x + m[4 + r] * p.y + m[8 + r] * p.z + m[12 + r];
}

void battle_view() {
  screen_w = 1280;
  screen_h = 720;
  game_state = PLAY;
  cfg_graphics_high = 0;
  cam_shake = 0.0f;
  cam_yaw = 0.6f;
  cam_dist = 15.0f;
  cam_focus_eased_x = 13.0f;
  cam_focus_eased_z = 13.0f;
  battle_intro_timer = 0.0f;
}

}  // namespace

TEST(Camera, OrbitBasisAndProjection) {
  battle_view();
  cam_update();
  Vec3 target = vec3_make(13.0f, 0.6f, 13.0f);
  float cp = math_cos(0.9f);
  Vec3 eye = vec3_add(target, vec3_scale(vec3_make(math_sin(0.6f) * cp, math_sin(0.9f), math_cos(0.6f) * cp), 15.0f));
  expect_near(cam_eye, eye, 1e-4f, "orbit eye");
  expect_near(cam_forward, vec3_normalize(vec3_sub(target, eye)), 1e-5f, "forward");
  EXPECT_NEAR(vec3_dot(cam_right, cam_forward), 0.0f, 1e-5f);
  EXPECT_NEAR(vec3_dot(cam_up, cam_forward), 0.0f, 1e-5f);
  EXPECT_NEAR(cam_right.y, 0.0f, 1e-6f);  // no roll: the horizon stays level
  EXPECT_GT(cam_up.y, 0.0f);
  EXPECT_FLOAT_EQ(cam_tan_y, 0.36f);
  EXPECT_FLOAT_EQ(cam_tan_x, 0.36f * 1280.0f / 720.0f);
  EXPECT_FLOAT_EQ(cam_near, 0.5f);
  // The target projects to the centre; points at the near and far distances to depth -1, +1.
  float c[4];
  clip(cam_viewproj_plain, target, c);
  EXPECT_NEAR(c[0] / c[3], 0.0f, 1e-5f);
  EXPECT_NEAR(c[1] / c[3], 0.0f, 1e-5f);
  clip(cam_viewproj_plain, vec3_add(eye, vec3_scale(cam_forward, 0.5f)), c);
  EXPECT_NEAR(c[2] / c[3], -1.0f, 1e-4f);
  clip(cam_viewproj_plain, vec3_add(eye, vec3_scale(cam_forward, 90.0f)), c);
  EXPECT_NEAR(c[2] / c[3], 1.0f, 1e-3f);
  // Without temporal accumulation there is no jitter.
  for (int32_t i = 0; i < 16; i++) EXPECT_EQ(cam_viewproj[i], cam_viewproj_plain[i]) << i;
}

TEST(Camera, ShakeDrawsThreeNumbersAndTheJitterRepeatsEveryEight) {
  battle_view();
  rng_fx_state = 0x12345u;
  rng_fx_next();
  rng_fx_next();
  rng_fx_next();
  uint32_t after_three = rng_fx_state;
  rng_fx_state = 0x12345u;
  rng_state = 0x777u;
  cam_update();
  EXPECT_EQ(rng_fx_state, after_three);  // drawn even with no shake, from the effects generator
  EXPECT_EQ(rng_state, 0x777u);          // the game generator is never touched by a drawn frame

  cfg_graphics_high = 1;
  float sx[10];
  for (int32_t k = 0; k < 10; k++) {
    cam_jitter_index = k;
    cam_update();
    float sy;
    ASSERT_EQ(gfx_project(vec3_make(13.0f, 0.6f, 13.0f), &sx[k], &sy), 1);
  }
  // The pixel offset on screen is the table's x offset (with the sign of the projection).
  static const float jx[8] = {0.0f, -0.25f, 0.25f, -0.375f, 0.125f, -0.125f, 0.375f, -0.4375f};
  for (int32_t k = 0; k < 8; k++) EXPECT_NEAR(sx[k] - 640.0f, -jx[k], 2e-3f) << k;
  EXPECT_FLOAT_EQ(sx[8], sx[0]);
  EXPECT_FLOAT_EQ(sx[9], sx[1]);
}

TEST(Camera, FixedViewsOfTheHangarAndTheWorldMenu) {
  battle_view();
  game_time = 0.0f;
  struct Case {
    uint32_t state;
    int32_t tab;
    Vec3 eye, target;
  } cases[] = {
      {WMENU, 0, {11.0f, 1.95f, 10.2f}, {11.0f, 2.05f, 3.2f}},
      {BASE, 10, {10.9f, 1.8f, 9.4f}, {10.9f, 1.55f, 3.2f}},
      {BASE, 4, {10.9f, 1.8f, 9.4f}, {11.5f, 1.55f, 3.2f}},
  };
  wmode = 1;  // the tabs belong to the airship base
  for (const Case& c : cases) {
    game_state = c.state;
    base_tab = c.tab;
    cam_update();
    expect_near(cam_eye, c.eye, 1e-5f, "eye");
    expect_near(cam_forward, vec3_normalize(vec3_sub(c.target, c.eye)), 1e-5f, "forward");
  }
  // A tab without a hangar view keeps the orbit, low over the hangar floor; so does the campaign
  // base, which has no tabs, whatever tab a soldier page's building shortcut or the world left.
  float cp = math_cos(0.19f);
  Vec3 target = vec3_make(13.0f, 1.08f, 13.0f);
  Vec3 orbit = vec3_add(target, vec3_scale(vec3_make(math_sin(0.6f) * cp, math_sin(0.19f), math_cos(0.6f) * cp), 15.0f));
  game_state = BASE;
  base_tab = 0;
  cam_update();
  expect_near(cam_eye, orbit, 1e-4f, "base orbit");
  wmode = 0;
  base_tab = BASE_TAB_BUILDINGS;
  cam_update();
  expect_near(cam_eye, orbit, 1e-4f, "campaign base orbit");
  base_tab = 0;
}

TEST(Camera, LandingIntroFilmsAndHandsOverToTheOrbit) {
  battle_view();
  battle_lineup_mode = 0;
  cam_craft_pose[0] = 4.0f;  // height
  cam_craft_pose[1] = 12.0f;
  cam_craft_pose[2] = -5.0f;
  struct Case {
    float u;
    Vec3 eye, target;
  } cases[] = {
      {1.0f, {9.9f, 1.1f, 2.2f}, {12.0f, 5.2f, -5.0f}},
      {4.0f, {22.4f, 1.85f, 4.2f}, {12.24f, 5.1f, -2.6f}},
      {6.4f, {7.4f, 1.25f, -1.3666f}, {12.42223f, 1.15f, -0.4666f}},
  };
  for (const Case& c : cases) {
    battle_intro_timer = c.u;
    Vec3 e = vec3_make(0, 0, 0), t = vec3_make(0, 0, 0);
    cam_intro_film(&e, &t);
    expect_near(e, c.eye, 1e-3f, "intro eye");
    expect_near(t, c.target, 1e-3f, "intro target");
  }
  // From 11.2 s the orbit has taken over completely.
  battle_intro_timer = 11.5f;
  Vec3 e = vec3_make(1, 2, 3), t = vec3_make(4, 5, 6);
  cam_intro_film(&e, &t);
  expect_near(e, vec3_make(1, 2, 3), 1e-5f, "orbit eye kept");
  expect_near(t, vec3_make(4, 5, 6), 1e-5f, "orbit target kept");

  // The drop-off landing looks along the squad and leaves the orbit alone after 10.7 s.
  battle_lineup_mode = 1;
  battle_squad_count = 2;
  battle_unit_count = 2;
  battle_units[0].cell_x = 4;
  battle_units[0].cell_y = 2;
  battle_units[1].cell_x = 6;
  battle_units[1].cell_y = 2;
  battle_intro_timer = 1.0f;
  cam_intro_film(&e, &t);
  expect_near(e, vec3_make(5.5f + 6.5f, 2.6f, 2.5f + 13.0f), 1e-4f, "drop-off eye");
  battle_intro_timer = 10.8f;
  e = vec3_make(1, 2, 3);
  cam_intro_film(&e, &t);
  expect_near(e, vec3_make(1, 2, 3), 1e-6f, "after the drop-off");
}

TEST(Camera, CritFilmOffsetsByWeaponClassAndGroundClearance) {
  // Row 3 as a melee weapon (class 3), row 1 a class 0 weapon.
  data_item_types[3].item_class = 3;
  data_item_types[1].item_class = 0;
  struct Case {
    int32_t weapon;
    Vec3 shooter, target, eye;
  } cases[] = {
      // A second into the film the eye sits at the far end beside the target.
      {3, {5, 0.5f, 5}, {10, 0.5f, 5}, {8.3f, 1.05f, 2.7f - 0.12f * -0.9589243f}},
      {1, {5, 0.5f, 5}, {10, 0.5f, 5}, {7.2f, 1.05f, 3.2f}},
      // Target on the ground: the line to the eye is lifted above it.
      {1, {5, 0.0f, 5}, {10, 0.0f, 5}, {7.2f, 2.0f, 3.2f}},
  };
  for (const Case& c : cases) {
    CamCritFilm film;
    film.shooter = c.shooter;
    film.target = c.target;
    film.elapsed = 1.0f;
    film.weapon = c.weapon;
    film.shot_style = 1;
    Vec3 e = vec3_make(0, 0, 0), t = vec3_make(0, 0, 0);
    cam_crit_film_apply(&film, &e, &t);
    expect_near(e, c.eye, 1e-4f, "crit eye");
    expect_near(t, c.target, 1e-6f, "crit target");
  }
  // After 2 s the film no longer moves the camera.
  CamCritFilm film = {{5, 0, 5}, {10, 0, 5}, 2.0f, 1, 0};
  Vec3 e = vec3_make(1, 1, 1), t = vec3_make(2, 2, 2);
  cam_crit_film_apply(&film, &e, &t);
  expect_near(e, vec3_make(1, 1, 1), 1e-6f, "film over");
}

TEST(Camera, FacModesFieldOfViewAndPlanes) {
  battle_view();
  game_state = FAC;
  struct Case {
    int32_t air, crew, race;
    float zoom, kick;
    float tan_y, near_plane, far_plane;
  } cases[] = {
      {0, 0, 0, 1.0f, 0.0f, 0.58f, 0.04f, 90.0f},  // the factory
      {0, 0, 0, 2.0f, 0.1f, 0.39f, 0.04f, 90.0f},
      {1, 0, 0, 1.0f, 0.0f, 0.58f, 0.4f, 800.0f},
      {0, 0, 1, 1.0f, 0.0f, 0.58f, 0.08f, 300.0f},
      {0, 1, 0, 1.0f, 0.0f, 0.58f / 1.55f, 0.04f, 90.0f},  // the crew fight zooms in
  };
  for (const Case& c : cases) {
    air_combat_active = c.air;
    crew_fight_active = c.crew;
    race_active = c.race;
    fac_cam_zoom = c.zoom;
    fac_recoil_kick = c.kick;
    cam_update();
    EXPECT_NEAR(cam_tan_y, c.tan_y, 1e-6f) << c.air << c.crew << c.race;
    EXPECT_FLOAT_EQ(cam_near, c.near_plane);
    EXPECT_FLOAT_EQ(cam_far, c.far_plane);
  }
  // The factory view: the player's eye and view direction.
  air_combat_active = crew_fight_active = race_active = 0;
  fac_cam_zoom = 1.0f;
  fac_recoil_kick = 0.0f;
  fac_player_x = 3.0f;
  fac_player_z = 4.0f;
  cam_update();
  expect_near(cam_eye, fac_eye_pos(), 1e-6f, "factory eye");
  expect_near(cam_forward, vec3_normalize(fac_view_dir()), 1e-6f, "factory view");
}

TEST(Camera, AirAndRaceChaseViews) {
  game_time = 0.0f;
  CamAirView air = {};
  air.ship = vec3_make(100.0f, 40.0f, 50.0f);
  air.yaw = 0.0f;
  air.boost = 1.0f;
  air.vspeed = 4.0f;
  Vec3 e, t;
  // The boost shakes the eye by 0.035 times two draws of the arena's generator, less a half.
  rng_air_state = 12345u;
  float r[4];
  for (float& v : r) v = air_rng_next();
  rng_air_state = 12345u;
  cam_air(&air, &e, &t);
  expect_near(e, vec3_make(100.0f + 0.035f * (r[0] - 0.5f), 51.0f + 0.035f * (r[1] - 0.5f), 20.0f), 1e-3f, "air eye");
  expect_near(t, vec3_make(100.0f, 49.0f, 110.0f), 1e-3f, "air target");
  air.dying = 1;
  air.hit_flash = 1.0f;
  cam_air(&air, &e, &t);
  expect_near(e, vec3_make(100.0f + 0.035f * (r[2] - 0.5f), 57.85f + 0.035f * (r[3] - 0.5f), 50.0f - 48.0f - 1.1f),
              1e-3f, "dying, hit");

  CamRaceView race = {};
  race.x = 10.0f;
  race.z = 20.0f;
  race.height = 1.0f;
  race.origin_x = 50.0f;
  race.origin_z = 60.0f;
  race.cam_heading = 0.0f;
  race.state = 0;
  race.track_ready = 1;
  uint32_t before = rng_fx_state, game_before = rng_state;
  cam_race(&race, &e, &t);
  EXPECT_NE(rng_fx_state, before);  // the chase view's shake draws, from the effects generator
  EXPECT_EQ(rng_state, game_before);
  // Before the start: 9 behind, 3.5 up (plus 0.85 of the height over the track), target 5 ahead.
  expect_near(e, vec3_make(60.0f, 3.5f + 0.85f, 71.0f), 1e-4f, "race eye");
  expect_near(t, vec3_make(60.0f, 0.95f + 1.1f, 85.0f), 1e-4f, "race target");
  // After the finish the camera swings round and backs off.
  race.state = 2;
  race.timer = 10.0f;
  cam_race(&race, &e, &t);
  float h = 2.3f + 0.55f * 2.8f;
  expect_near(e, vec3_make(60.0f - (11.0f - 0.8f * 2.8f) * math_sin(h), 2.4f + 0.5f * 2.8f + 0.85f,
                           80.0f - (11.0f - 0.8f * 2.8f) * math_cos(h)),
              1e-4f, "race after the finish");
}
