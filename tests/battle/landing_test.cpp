// The landing intro's timings and the deployment phase's moves, swaps and drags.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "mapgen_support.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/mixer.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "support/ui_fake.h"
#include "ui/notify.h"
#include "ui/screens.h"
#include "ui/ui.h"
#include "world/world.h"

static void campaign_battle() {
  ASSERT_TRUE(mapgen_load_content_rules());
  wmode = 0;
  base_campaign_level = 1;
  squad_count = 4;
  unit_recruit_counter = 0;
  for (int i = 0; i < 4; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_selected[i] = 1;
  }
  game_state = MENU;
  rng_state = 0xA11CEu;
  battle_begin();
  ASSERT_EQ(game_state, (uint32_t)PLAY);
}

TEST(LandingIntro, TimingTable) {
  campaign_battle();
  EXPECT_GT(battle_intro_timer, 0.0f);
  EXPECT_EQ(battle_intro_ship, 1) << "the airship flies while the intro runs";
  EXPECT_EQ(battle_deploy_phase, 1);  // offline the deployment always follows
  // Before its line-up time a soldier waits behind the near edge; then walks; at 11.2 s all stand.
  const float dt = 1.0f / 30.0f;
  float t = 0.0f;
  while (t < 4.0f) battle_landing_intro(dt), t += dt;
  EXPECT_GT(battle_intro_timer, 0.0f);
  EXPECT_LT(battle_units[3].pos_z, 0.0f);  // soldier 3 leaves at 6.8 s
  while (t < 11.1f) battle_landing_intro(dt), t += dt;
  EXPECT_GT(battle_intro_timer, 0.0f);
  while (t < 11.4f) battle_landing_intro(dt), t += dt;
  EXPECT_EQ(battle_intro_timer, 0.0f);
  EXPECT_EQ(battle_intro_ship, 0);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(battle_units[i].pos_x, battle_units[i].cell_x + 0.5f);
    EXPECT_EQ(battle_units[i].pos_z, battle_units[i].cell_y + 0.5f);
  }
  EXPECT_EQ(ui_center_banner_text, data_text + 21668);
}

TEST(Deployment, MoveSwapAndDragFixtures) {
  campaign_battle();
  battle_end_intro();
  ASSERT_EQ(battle_deploy_phase, 1);
  Unit* a = &battle_units[0];
  Unit* b = &battle_units[1];
  // Click a soldier, click a free deployment cell: it moves there.
  int fx = -1, fy = -1;
  for (int y = 0; y <= 2 && fx < 0; y++)
    for (int x = 9; x <= 16; x++)
      if (battle_is_deploy_cell(x, y)) {
        bool taken = false;
        for (int i = 0; i < battle_unit_count; i++)
          if (battle_units[i].cell_x == x && battle_units[i].cell_y == y) taken = true;
        if (!taken) { fx = x, fy = y; break; }
      }
  ASSERT_GE(fx, 0);
  mouse_x = mouse_y = 100;
  battle_hover_x = a->cell_x, battle_hover_y = a->cell_y;
  battle_deploy_press();
  battle_deploy_release();
  EXPECT_EQ(battle_deploy_pick, 0);
  battle_hover_x = fx, battle_hover_y = fy;
  battle_deploy_press();
  EXPECT_EQ(a->cell_x, fx);
  EXPECT_EQ(a->cell_y, fy);
  EXPECT_EQ(battle_deploy_pick, -1);
  // Drag soldier 0 onto soldier 1: they swap.
  int ax = a->cell_x, ay = a->cell_y, bx = b->cell_x, by = b->cell_y;
  battle_hover_x = ax, battle_hover_y = ay;
  battle_deploy_press();
  mouse_x = 140;
  battle_hover_x = bx, battle_hover_y = by;
  battle_deploy_release();
  EXPECT_EQ(a->cell_x, bx);
  EXPECT_EQ(b->cell_x, ax);
  EXPECT_EQ(b->cell_y, ay);
  // A drag that ends outside the deployment cells leaves the soldier where it was.
  int cx = a->cell_x, cy = a->cell_y;
  mouse_x = 100;
  battle_hover_x = cx, battle_hover_y = cy;
  battle_deploy_press();
  mouse_x = 160;
  battle_hover_x = 12, battle_hover_y = 8;
  battle_deploy_release();
  EXPECT_EQ(a->cell_x, cx);
  EXPECT_EQ(a->cell_y, cy);
  EXPECT_EQ(a->pos_x, cx + 0.5f);
  // Clicking the picked soldier again un-picks it.
  mouse_x = 100;
  battle_deploy_press();
  battle_hover_x = cx, battle_hover_y = cy;
  battle_deploy_press();
  battle_deploy_release();
  EXPECT_EQ(battle_deploy_pick, 0);
  battle_deploy_press();
  battle_deploy_release();
  EXPECT_EQ(battle_deploy_pick, -1);
  battle_deploy_finish();
  EXPECT_EQ(battle_deploy_phase, 0);
  EXPECT_EQ(ui_center_banner_text, data_text + 13531);
  ui_backend = &ui_backend_gl;
}

// ---- the intro's sounds and effects, frame by frame ----

// What one intro frame started: the sounds told apart by their recipe, and the particles.
struct IntroFrame {
  float time;  // the intro time the frame reached
  int rumble, ramp, steps, puffs, touch_down, particles;
};

static IntroFrame intro_frame(float dt) {
  std::memset(snd_voices, 0, sizeof snd_voices);
  fx_particle_count = 0;
  IntroFrame f{battle_intro_timer + dt, 0, 0, 0, 0, 0, 0};
  battle_landing_intro(dt);
  for (const SoundVoice& v : snd_voices) {
    if (!v.active) continue;
    if (v.waveform == WAVEFORM_SINE && v.frequency == 58.0f) f.rumble++;
    if (v.waveform != WAVEFORM_NOISE) continue;
    if (v.cutoff == 800.0f) f.ramp++;
    if (v.cutoff == 500.0f && v.samples_left == 2205) f.steps++;
    if (v.cutoff == 1200.0f) f.puffs++;
    if (v.cutoff == 700.0f && v.samples_left == 48510) f.touch_down++;
  }
  f.particles = fx_particle_count;
  return f;
}

// Runs the whole intro at 30 frames a second; the game's generator is never drawn.
static std::vector<IntroFrame> run_intro() {
  std::vector<IntroFrame> frames;
  uint32_t game_rng = rng_state;
  while (battle_intro_timer > 0.0f && frames.size() < 400) frames.push_back(intro_frame(1.0f / 30.0f));
  EXPECT_EQ(rng_state, game_rng);
  return frames;
}

TEST(LandingIntro, WalkOutSoundsDustAndCraftFollowTheClock) {
  campaign_battle();
  ASSERT_EQ(battle_lineup_mode, 0);
  std::vector<IntroFrame> frames;
  uint32_t game_rng = rng_state;
  while (battle_intro_timer > 0.0f && battle_intro_timer < 6.0f) frames.push_back(intro_frame(1.0f / 30.0f));
  // The craft's pose is the one of the intro time reached.
  float pose[7];
  std::memcpy(pose, cam_craft_pose, sizeof pose);
  cam_intro_pose(battle_intro_timer);
  for (int i = 0; i < 7; i++) EXPECT_EQ(pose[i], cam_craft_pose[i]) << i;
  std::vector<IntroFrame> rest = run_intro();
  frames.insert(frames.end(), rest.begin(), rest.end());
  EXPECT_EQ(rng_state, game_rng);
  int rumbles = 0, ramps = 0, steps = 0;
  float first_step = 99.0f, first_dust = 99.0f;
  for (const IntroFrame& f : frames) {
    rumbles += f.rumble;
    ramps += f.ramp;
    steps += f.steps;
    if (f.ramp) {
      EXPECT_TRUE(f.time >= 4.3f && f.time < 4.3f + 1.0f / 30.0f) << f.time;
    }
    if (f.steps && first_step > 90.0f) first_step = f.time;
    if (f.particles && first_dust > 90.0f) first_dust = f.time;
    EXPECT_EQ(f.puffs + f.touch_down, 0);
    EXPECT_LE(f.particles, 3);
  }
  EXPECT_EQ(rumbles, 74);  // one every 0.15 s of the 11.2 s
  EXPECT_EQ(ramps, 1);
  // Four soldiers leave from 5 s on, 0.6 s apart, each with several strides to its cell.
  EXPECT_GT(first_step, 5.0f);
  EXPECT_LT(first_step, 5.5f);
  EXPECT_GE(steps, 4 * 4);
  // Dust rises only once the craft has come down below 5 units.
  EXPECT_GT(first_dust, 1.0f);
  EXPECT_LT(first_dust, 4.3f);
}

TEST(LandingIntro, PodLandingPuffsEachSoldierAndTheArenaCraftTouchesDown) {
  for (int arena = 0; arena < 2; arena++) {
    SCOPED_TRACE(arena);
    world_pod_landing = 1;
    campaign_battle();
    world_pod_landing = 0;
    ASSERT_EQ(battle_lineup_mode, 1);
    battle_score_mode = arena;
    battle_arena_column = 12.0f;
    cam_shake = 0.0f;
    for (int i = 0; i < 4; i++) {  // the soldiers drop onto their cells, nobody waits off the map
      EXPECT_EQ(battle_units[i].pos_x, battle_units[i].cell_x + 0.5f);
      EXPECT_EQ(battle_units[i].pos_z, battle_units[i].cell_y + 0.5f);
    }
    std::vector<float> puffs;
    int touch_downs = 0, trail_frames = 0;
    for (const IntroFrame& f : run_intro()) {
      EXPECT_EQ(f.ramp + f.steps, 0);
      for (int k = 0; k < f.puffs; k++) puffs.push_back(f.time);
      if (f.touch_down) {
        touch_downs++;
        EXPECT_TRUE(f.time >= 10.3f && f.time < 10.3f + 1.0f / 30.0f) << f.time;
        EXPECT_GE(f.particles, 40);
      }
      if (f.particles >= 2 && f.time < 10.3f) trail_frames++;
      if (f.time > 10.4f + 1.0f / 30.0f) {
        EXPECT_LE(f.particles, 3) << f.time;  // the trail has ended
      }
    }
    EXPECT_EQ(touch_downs, arena);
    EXPECT_EQ(cam_shake, arena ? 1.0f : 0.0f);
    EXPECT_EQ(trail_frames > 250, arena == 1);
    // One puff per soldier, 1 s after its line-up time.
    ASSERT_EQ(puffs.size(), 4u);
    battle_lineup_mode = 1;
    for (int i = 0; i < 4; i++) {
      float at = unit_lineup_offset(i) + 1.0f;
      bool found = false;
      for (float t : puffs) found |= t >= at && t < at + 1.0f / 30.0f;
      EXPECT_TRUE(found) << i;
    }
    battle_lineup_mode = 0;
  }
}

TEST(Deployment, APressOnTheStartButtonEndsThePhase) {
  campaign_battle();
  battle_end_intro();
  ASSERT_EQ(battle_deploy_phase, 1);
  screen_w = 1280;
  ui_scale = 1.0f;
  // The deployment's line and its button as the last frame drew them: the press asks that frame.
  ui_fake_install();
  ui_battle_deploy();
  ui_fake_clear();
  battle_hover_x = battle_units[0].cell_x, battle_hover_y = battle_units[0].cell_y;
  mouse_x = 640 - 171, mouse_y = 930;  // just left of the button: the soldier is grabbed
  battle_deploy_press();
  EXPECT_EQ(battle_deploy_phase, 1);
  EXPECT_EQ(battle_deploy_grab, 0);
  mouse_x = 640 - 170;
  battle_deploy_press();
  EXPECT_EQ(battle_deploy_phase, 0);
  EXPECT_EQ(ui_center_banner_text, data_text + 13531);
}
