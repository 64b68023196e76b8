// The per-frame update step: the freeze after a transport failure, clocks and timers, the fog,
// the units' turning and timers, the effect pools, the camera pan and easing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "net/net.h"
#include "race/race.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "ui/notify.h"
#include "ui/ui.h"

// The camera pan's forward key.
enum { PAN_KEY_W = 0x57 };

TEST(Update, FrozenAfterAFailureOrWhileRecordsAwaitTheServer) {
  game_state = MENU;
  struct Case {
    int32_t fail, sync;
    int32_t want_fail;
  } cases[] = {{1, 0, 1}, {0, 1, 0}, {2, 0, 1}};
  for (const Case& c : cases) {
    net_fail_modal = c.fail;
    net_sync_block = c.sync;
    game_time = 4.0f;
    cam_yaw = 0.0f;
    cam_yaw_target = 1.0f;
    app_update(0.05f);
    EXPECT_FLOAT_EQ(game_time, 4.0f) << c.fail << c.sync;
    EXPECT_FLOAT_EQ(cam_yaw, 0.0f) << c.fail << c.sync;
    EXPECT_EQ(net_fail_modal, c.want_fail);
    EXPECT_EQ(net_fail_leaving, 0);
  }
}

TEST(Update, ClocksAndTimers) {
  game_state = MENU;
  game_time = 1.0f;
  ui_banner_time = 0.02f;
  cam_shake = 0.1f;
  fx_vignette = 1.0f;
  app_update(0.05f);
  EXPECT_FLOAT_EQ(game_time, 1.05f);
  EXPECT_FLOAT_EQ(ui_banner_time, -0.03f);  // banners run below zero
  EXPECT_FLOAT_EQ(cam_shake, 0.0f);         // the shake stops at zero
  EXPECT_FLOAT_EQ(fx_vignette, 1.0f - 0.075f);
}

TEST(Update, FogEasesAQuarterOfTheWayAtTheLongestStep) {
  game_state = PLAY;
  for (int i = 0; i < BATTLE_CELLS; i++) {
    battle_fog[i] = 0.0f;
    battle_seen[i] = i == 5 ? 1 : 0;
  }
  app_update(0.05f);
  EXPECT_FLOAT_EQ(battle_fog[5], 0.25f);
  EXPECT_FLOAT_EQ(battle_fog[6], 0.0f);
  // Off the battle every cell clears.
  game_state = MENU;
  app_update(0.05f);
  EXPECT_FLOAT_EQ(battle_fog[6], 0.25f);
  EXPECT_FLOAT_EQ(battle_fog[5], 0.25f + 0.75f * 0.25f);
  // A longer step (the auto-resolve never takes one) would jump all the way.
  app_update(0.3f);
  EXPECT_FLOAT_EQ(battle_fog[6], 1.0f);
}

TEST(Update, UnitsTurnTheShortWayAndTheirTimersDecay) {
  game_state = MENU;
  battle_unit_count = 2;
  Unit& u = battle_units[0];
  u.facing = 0.0f;
  u.facing_target = 350.0f * 3.1415927f / 180.0f;  // 10 degrees the other way round
  u.move_blend = 1.0f;
  u.pulse = 0.1f;
  u.hit_flash = 1.0f;
  u.aim_blend = 0.5f;
  u.dead_time = 0.001f;
  battle_unit_flash[0] = 1.0f;
  battle_units[1].aim_blend = 0.5f;
  battle_order_mode = 1;
  battle_selected_unit = 1;
  app_update(0.05f);
  EXPECT_NEAR(u.facing, -10.0f * 3.1415927f / 180.0f * 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(u.move_blend, 0.75f);
  EXPECT_FLOAT_EQ(u.pulse, 0.0f);
  EXPECT_FLOAT_EQ(u.hit_flash, 0.85f);
  EXPECT_FLOAT_EQ(battle_unit_flash[0], 1.0f - 0.085f);
  EXPECT_FLOAT_EQ(u.aim_blend, 0.45f);                  // not the aiming unit: falls
  EXPECT_FLOAT_EQ(battle_units[1].aim_blend, 0.65f);    // the aiming unit: rises
  EXPECT_FLOAT_EQ(u.dead_time, 0.051f);
  EXPECT_FLOAT_EQ(battle_units[1].dead_time, 0.0f);     // not started: stays
}

TEST(Update, ParticlesBounceAndPoolsCompactInOrder) {
  game_state = MENU;
  std::memset(fx_particle_pool, 0, sizeof fx_particle_pool);
  fx_particle_count = 3;
  Particle& p = fx_particle_pool[0];
  p.y = 0.05f;
  p.vx = 1.0f;
  p.vy = -2.0f;
  p.life = 1.0f;
  fx_particle_pool[1].life = 0.01f;  // dies this frame
  fx_particle_pool[2].life = 2.0f;
  fx_particle_pool[2].x = 7.0f;
  fx_particle_pool[2].y = 5.0f;
  fx_particle_pool[2].gravity = -0.35f;  // smoke rises
  app_update(0.05f);
  ASSERT_EQ(fx_particle_count, 2);
  // Fell below the ground + 0.02: lifted onto it, 30 % of its fall turned upward, 60 % of
  // its drift kept.
  EXPECT_FLOAT_EQ(fx_particle_pool[0].y, 0.02f);
  EXPECT_FLOAT_EQ(fx_particle_pool[0].vy, 0.6f);
  EXPECT_FLOAT_EQ(fx_particle_pool[0].vx, 0.6f);
  EXPECT_FLOAT_EQ(fx_particle_pool[1].x, 7.0f);
  EXPECT_GT(fx_particle_pool[1].vy, 0.0f);

  fx_text_count = 2;
  fx_text_pool[0].life = 0.01f;
  fx_text_pool[1].life = 1.0f;
  fx_text_pool[1].y = 1.0f;
  fx_text_pool[1].text[0] = u'7';
  fx_light_count = 1;
  fx_light_pool[0].life = 0.04f;
  fx_tracer_count = 99;  // a count beyond the pool is read as the pool's size
  app_update(0.05f);
  ASSERT_EQ(fx_text_count, 1);
  EXPECT_EQ(fx_text_pool[0].text[0], u'7');
  EXPECT_FLOAT_EQ(fx_text_pool[0].y, 1.0f + 0.45f * 0.05f);
  EXPECT_EQ(fx_light_count, 0);
  EXPECT_EQ(fx_tracer_count, 0);
}

TEST(Update, RaceSlowMotionSlowsOnlyTheParticles) {
  game_state = FAC;
  race_active = 1;
  race_time_scale = 0.25f;
  fx_particle_count = 1;
  fx_particle_pool[0] = Particle{};
  fx_particle_pool[0].life = 1.0f;
  fx_particle_pool[0].y = 3.0f;
  fx_light_count = 1;
  fx_light_pool[0].life = 1.0f;
  app_update(0.04f);
  EXPECT_FLOAT_EQ(fx_particle_pool[0].life, 0.99f);
  EXPECT_FLOAT_EQ(fx_light_pool[0].life, 0.96f);
}

TEST(Update, KeysPanTheBattleCameraWithinTheMap) {
  game_state = PLAY;
  cam_yaw = 0.0f;
  cam_focus_x = 13.0f;
  cam_focus_z = 13.0f;
  input_keys[PAN_KEY_W] = 1;
  app_update(0.05f);
  // At yaw 0 forward is -z: 11 cells per second.
  EXPECT_FLOAT_EQ(cam_focus_x, 13.0f);
  EXPECT_NEAR(cam_focus_z, 13.0f - 0.55f, 1e-5f);
  input_keys[PAN_KEY_W] = 0;
  input_keys[0x27] = 1;  // right
  for (int i = 0; i < 100; i++) app_update(0.05f);
  EXPECT_FLOAT_EQ(cam_focus_x, 26.0f);
  // With the pause overlay open nothing pans.
  input_keys[0x27] = 0;
  input_keys[0x25] = 1;
  ui_menu_open = 1;
  app_update(0.05f);
  EXPECT_FLOAT_EQ(cam_focus_x, 26.0f);
}

TEST(Update, MenuOrbitsAndTheCameraEases) {
  game_state = MENU;
  cam_yaw = cam_yaw_target = 1.0f;
  cam_dist = 15.0f;
  cam_focus_eased_x = 0.0f;
  app_update(0.05f);
  EXPECT_FLOAT_EQ(cam_yaw_target, 1.004f);
  EXPECT_FLOAT_EQ(cam_focus_x, 13.0f);
  EXPECT_FLOAT_EQ(cam_dist_target, 17.0f);
  float k = 1.0f - 0.7788008f;  // 1 - e^-0.25
  EXPECT_NEAR(cam_focus_eased_x, 13.0f * k, 1e-4f);
  EXPECT_NEAR(cam_dist, 15.0f + 2.0f * k, 1e-4f);
  EXPECT_NEAR(cam_yaw, 1.0f + 0.004f * k, 1e-5f);
}

// The camera coming to rest on its focus asks for that frame to be drawn (a pop-up places itself
// then); easing on, or standing still, does not.
TEST(Update, TheCameraComingToRestAsksForADrawnFrame) {
  game_state = MENU;  // the menu's orbit holds the focus on (13, 13)
  cam_focus_eased_x = 5.0f;
  cam_focus_eased_z = 13.0f;
  app_draw_requested = 0;
  app_update(0.05f);
  EXPECT_EQ(app_draw_requested, 0) << "still easing";
  int32_t frames = 0;
  while (!app_draw_requested && frames < 200) {
    app_update(0.05f);
    frames++;
  }
  EXPECT_EQ(app_draw_requested, 1);
  EXPECT_LT(std::fabs(cam_focus_eased_x - cam_focus_x), 0.02f);
  EXPECT_GT(frames, 10);
  app_draw_requested = 0;
  app_update(0.05f);
  EXPECT_EQ(app_draw_requested, 0) << "at rest already";
}

TEST(Update, DeploymentPhaseEndsWhenTheBattleAutoPlays) {
  game_state = PLAY;
  battle_deploy_phase = 1;
  battle_deploy_grab = 2;
  app_update(0.05f);
  EXPECT_EQ(battle_deploy_phase, 1);
  EXPECT_EQ(battle_deploy_grab, 2);
  battle_auto_play = 1;
  app_update(0.05f);
  EXPECT_EQ(battle_deploy_phase, 0);
  EXPECT_EQ(battle_deploy_grab, -1);
}
