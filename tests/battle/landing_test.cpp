// The landing intro's timings and the deployment phase's moves, swaps and drags.
#include <gtest/gtest.h>

#include <cstring>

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
#include "squad/squad.h"
#include "ui/notify.h"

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
}
