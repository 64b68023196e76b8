// The view the picture tests of the renderer share: a battle on concrete in full view, looked
// at from the south-west so that the shadows, which fall away from the sun toward -x and +z,
// face the camera.
#pragma once
#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "render/camera.h"

inline void test_battle_view_on_concrete() {
  game_state = PLAY;
  battle_bio = 0;
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    battle_fog[c] = 1.0f;
    battle_grid.zone[c] = 6;
  }
  cam_focus_eased_x = cam_focus_x = 13.5f;
  cam_focus_eased_z = cam_focus_z = 12.5f;
  cam_yaw = cam_yaw_target = -0.8f;
  cam_dist = cam_dist_target = 19.0f;
}
