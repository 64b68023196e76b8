// A battle frame built by the scene builder and drawn through the frame's passes: a squad, a few
// machines (one dead), a shot's tracer with its muzzle flash, a blast of sparks and smoke; saved
// as build/scene_battle_frame.png to look at.
#include <gtest/gtest.h>

#include "anim_units.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "app/input.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/unit.h"
#include "render/frame.h"
#include "render/model_kit.h"
#include "scene/fx.h"
#include "scene/scene.h"
#include "scene_pictures.h"

TEST(SceneBuildPicture, ABattleFrameWithShotsAndABlast) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "scene build"), "");
  test_battle_view_on_concrete();
  battle_intro_timer = 0.0f;
  gfx_battle_map_changed = 1;
  cam_focus_eased_x = cam_focus_x = 9.0f;
  cam_focus_eased_z = cam_focus_z = 9.0f;
  cam_dist = cam_dist_target = 12.0f;
  battle_unit_count = 0;
  fx_particle_count = fx_tracer_count = 0;
  for (int32_t i = 0; i < 4; i++) anim_test::place_unit(i, i % 4, 5.5f + 1.5f * (float)i, 5.5f, i == 0 ? 1 : 6);
  const int32_t machines[4] = {4, 12, 5, 22};
  for (int32_t i = 0; i < 4; i++) {
    Unit* m = anim_test::place_unit(4 + i, machines[i], 5.5f + 2.0f * (float)i, 11.5f, 12);
    m->side = 1;
    m->facing = 3.14159f;
    for (int32_t s = 0; s < 4; s++) battle_visibility[s][4 + i] = 1;
  }
  battle_units[7].alive = 0;
  battle_units[7].dead_time = 3.0f;
  for (int32_t i = 0; i < battle_unit_count; i++) {
    battle_units[i].cell_x = battle_units[i].dest_x = (int32_t)battle_units[i].pos_x;
    battle_units[i].cell_y = battle_units[i].dest_y = (int32_t)battle_units[i].pos_z;
  }
  game_time = 5.0f;
  for (int32_t f = 0; f < 30; f++) {  // let the poses settle
    game_time += 1.0f / 60.0f;
    scene_build();
  }
  fx_muzzle_start(0, 1, 3, 0.1f);
  Vec3 a = fx_unit_anchor(&battle_units[0]), b = vec3_make(5.5f, 1.0f, 11.5f);
  fx_tracer_add(a, &b, 0, 1.0f, 0.85f, 0.4f, 0.3f);
  fx_tracer_pool[0].life = 0.2f;
  float blast[3] = {9.5f, 0.6f, 11.5f};
  fx_particles_spawn(blast, 60, 3.0f, 1.0f, 0.06f, 1.0f, 0.6f, 0.2f, 4.0f, 2.0f);
  fx_particles_spawn(blast, 20, 1.0f, 2.0f, 0.3f, 0.3f, 0.3f, 0.3f, 0.0f, -0.5f);
  game_time += 0.02f;
  cam_update();
  scene_build();
  int32_t recorded = 0;
  for (int32_t i = 0; i < FX_MUZZLE_SLOTS; i++) recorded += fx_muzzle_slots[i].recorded;
  EXPECT_EQ(recorded, 1);
  gfx_frame_passes(gfx_sun_direction());
  gfx_gl11.Finish();
  std::vector<uint8_t> rgb = test_read_screen_rgb();
  test_save_png("scene_battle_frame.png", screen_w, screen_h, 3, rgb.data(), false);
  fx_particle_count = fx_tracer_count = 0;
}

// The markers of a turn: the selected soldier's ring, reach outline, path and brackets to the
// hovered cell; the outline of what an unaware machine watches; a machine's lock line on a
// soldier; an announced strike zone; shred sparks and trait marks on machines. Saved as
// build/scene_battle_markers.png to look at.
TEST(SceneBuildPicture, TheMarkersOfATurn) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "scene markers"), "");
  test_battle_view_on_concrete();
  battle_intro_timer = 0.0f;
  gfx_battle_map_changed = 1;
  cam_focus_eased_x = cam_focus_x = 9.0f;
  cam_focus_eased_z = cam_focus_z = 12.0f;
  cam_dist = cam_dist_target = 19.0f;
  battle_unit_count = 0;
  fx_particle_count = fx_tracer_count = 0;
  for (int32_t i = 0; i < 2; i++) {
    Unit* s = anim_test::place_unit(i, i, 7.5f + 3.0f * (float)i, 6.5f, 1);
    s->ap = 2;
    s->mobility = 8;
  }
  battle_squad_count = 2;
  const int32_t machines[3] = {4, 24, 11};
  for (int32_t i = 0; i < 3; i++) {
    Unit* m = anim_test::place_unit(2 + i, machines[i], 6.5f + 4.0f * (float)i, 14.5f, 12);
    m->side = 1;
    m->facing = 3.14159f;
    m->facing_target = 3.14159f;
    m->alerted = i != 0;
    for (int32_t s = 0; s < 2; s++) battle_visibility[s][2 + i] = 1;
  }
  for (int32_t i = 0; i < battle_unit_count; i++) {
    battle_units[i].cell_x = battle_units[i].dest_x = (int32_t)battle_units[i].pos_x;
    battle_units[i].cell_y = battle_units[i].dest_y = (int32_t)battle_units[i].pos_z;
  }
  unit_lookat_link[3] = 2;  // the second machine locks on the second soldier
  unit_barrage_announced[4] = 1;
  ai_barrage_x[4] = 14, ai_barrage_y[4] = 9;
  unit_shred[3] = 2;
  unit_trait[3] = 1;
  unit_trait[4] = 2;
  battle_selected_unit = 0;
  battle_order_mode = 0;
  battle_hover_x = 9, battle_hover_y = 10;
  battle_hover_slot = -1;
  game_time = 5.0f;
  for (int32_t f = 0; f < 20; f++) {
    game_time += 1.0f / 60.0f;
    scene_build();
  }
  cam_update();
  scene_build();
  int32_t watched = 0;
  for (int32_t c = 0; c < 26 * 26; c++) watched += scene_sight_grid[c];
  EXPECT_GT(watched, 0);
  gfx_frame_passes(gfx_sun_direction());
  gfx_gl11.Finish();
  std::vector<uint8_t> rgb = test_read_screen_rgb();
  test_save_png("scene_battle_markers.png", screen_w, screen_h, 3, rgb.data(), false);

  // Aiming at the third machine: its turning ring; then the deployment phase with the first
  // soldier picked on its cell in the deployment rows.
  struct Step {
    const char* file;
    void (*set)();
  } steps[] = {
      {"scene_battle_markers_aim.png",
       [] {
         battle_order_mode = 1, battle_target_unit = 4;
         cam_focus_eased_z = cam_focus_z = 20.0f;  // the aim panel covers the lower middle
       }},
      {"scene_battle_deploy.png",
       [] {
         battle_order_mode = 0;
         battle_deploy_phase = 1;
         battle_deploy_pick = 0;
         battle_units[0].cell_x = 10, battle_units[0].cell_y = 1;
         battle_units[0].pos_x = 10.5f, battle_units[0].pos_z = 1.5f;
         battle_hover_x = 12, battle_hover_y = 2;
         cam_focus_eased_z = cam_focus_z = 6.0f;
       }},
  };
  for (const Step& st : steps) {
    st.set();
    game_time += 0.1f;
    cam_update();
    scene_build();
    gfx_frame_passes(gfx_sun_direction());
    gfx_gl11.Finish();
    rgb = test_read_screen_rgb();
    test_save_png(st.file, screen_w, screen_h, 3, rgb.data(), false);
  }
  battle_deploy_phase = 0;
}
