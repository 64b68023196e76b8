// A whole battle frame drawn through the frame's passes over a set-up battle, in both languages:
// the 3D ground and units, the labels over the units with their hit-point bars, status words
// and the cursor tip, a speech bubble, the mission panel, the squad list, the action bar with the selected
// soldier's panel (skill and status badges, a badge's tooltip) and weapon boxes; then the end
// screen with the contract line. Saved as battle_hud_{ru,en}.png and battle_hud_end_{ru,en}.png at
// 1280 x 720, with the suffix _360 at 640 x 360 and _1080 at 1920 x 1080. By hand also the cursor's
// tips of machines by the panels and side by side, and the boarding's start and its retry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "../scene/scene_pictures.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "core/math.h"
#include "battle/setup.h"
#include "battle/start.h"
#include "battle/unit.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "data/datafile.h"
#include "core/rng.h"
#include "net/net.h"
#include "scene/fx.h"
#include "scene/scene.h"
#include "sound/sound.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "battle_pictures.h"
#include "support/catalogue_file.h"
#include "support/headless_battle.h"
#include "ui/backend.h"
#include "ui/hud.h"
#include "ui/notify.h"
#include "ui/screens.h"
#include "ui/ui.h"
#include "world/encounter.h"

namespace {

// The campaign battle the pictures show, begun and landed: the squad's turn, its first soldier
// selected, no order given.
void begin_picture_battle() {
  battle_begin();
  game_state = PLAY;
  battle_landing_snap();
  battle_intro_timer = 0;
  battle_deploy_phase = 0;
  battle_side_to_move = 0;
  battle_action_count = 0;
  battle_selected_unit = 0;
  battle_order_mode = 0;
}

// Draws the pictures on a private screen of the given size; tag ends the file names.
void hud_pictures(const char* screen, const std::string& tag) {
  XDisplay display(true, screen);
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "battle hud"), "");
  ASSERT_EQ(battle_picture_prepare(), "");
  // The first soldier has three levels with two skills picked.
  squad_roster[0].level = 3;
  squad_roster[0].look = (squad_roster[0].look & 0xFFF) | (1 << 12) | (2 << 14);
  wmode = 0;
  base_campaign_level = 3;
  begin_picture_battle();
  ASSERT_GT(battle_unit_count, battle_squad_count);
  // Bring the first machine in sight, a few cells in front of the squad.
  Unit& lead = battle_units[0];
  int32_t enemy = battle_squad_count;
  while (enemy < battle_unit_count && battle_units[enemy].side == 0) enemy++;
  ASSERT_LT(enemy, battle_unit_count);
  battle_place_unit(enemy, lead.cell_x + 2, math_imin(25, lead.cell_y + 4));
  battle_units[enemy].alerted = 0;
  for (int32_t i = 0; i < battle_squad_count; i++) battle_visibility[i][enemy] = 1;
  battle_units[1].overwatch = 1;
  battle_units[2].hunker = 1;
  lead.burning = 2;
  lead.stunned = 0;
  bmap_reach_map(&lead, lead.mobility * 2);
  battle_hover_x = lead.cell_x + 1, battle_hover_y = math_imin(25, lead.cell_y + 2);
  battle_hover_slot = -1;
  cam_focus_eased_x = cam_focus_x = lead.pos_x + 1.0f;
  cam_focus_eased_z = cam_focus_z = lead.pos_z + 4.0f;
  cam_dist = cam_dist_target = 16.0f;
  game_time = 5.0f;
  ui_banner_time = ui_center_banner_time = 0.0f;  // the battle's opening banners have gone
  for (int32_t lang : {0, 1}) {
    cfg_language = lang;
    data_apply_language();
    ui_scale = (float)screen_h * (1.0f / 1080.0f);
    // The mouse rests on the second badge of the panel (the second skill).
    float y0 = (float)screen_h / ui_scale - 146.0f;
    mouse_x = (int32_t)(85.0f * ui_scale), mouse_y = (int32_t)((y0 + 96.0f) * ui_scale);
    // The second soldier speaks on the radio (after the battle's first frame, which clears the
    // bubbles).
    battle_radio_lines(ui_scale);
    const char16_t* said = lang ? u"Moving up, cover me!" : u"Иду вперёд, прикройте!";
    VoiceSubtitle& v = voice_subtitles[0];
    v.slot = 1, v.start = game_time - 1.0f;
    int32_t n = 0;
    for (; said[n]; n++) v.text[n] = said[n];
    v.text[n] = 0;
    for (int32_t f = 0; f < 3; f++) {
      game_time += 1.0f / 60.0f;
      cam_update();
      scene_build();
    }
    std::string name = std::string("battle_hud_") + (lang ? "en" : "ru") + tag + ".png";
    scene_test_render(name.c_str());
  }
  // The end screen of a won contract.
  base_offer_chosen = 1;
  base_offers[0] = CampaignOffer{};
  base_offers[0].mission_kind = 3;
  game_state = WIN;
  for (int32_t lang : {0, 1}) {
    cfg_language = lang;
    data_apply_language();
    cam_update();
    scene_build();
    std::string name = std::string("battle_hud_end_") + (lang ? "en" : "ru") + tag + ".png";
    scene_test_render(name.c_str());
  }
  base_offer_chosen = 0;
  game_state = PLAY;
}

// Stands a unit where its label's point (the top of its model) shows at (x, y) units: on the
// ground where the camera's ray through that point meets it, moved until the label lands there.
void stand_label_at(int32_t slot, float x, float y) {
  Unit& u = battle_units[slot];
  float s = ui_scale, px = x * s, py = y * s, qx = px, qy = py;
  for (int32_t k = 0; k < 4; k++) {
    int32_t cx, cy;
    float wx, wz, X, Y;
    mouse_x = (int32_t)qx, mouse_y = (int32_t)qy;
    if (!cam_mouse_ground_hit(&cx, &cy, &wx, &wz)) return;
    u.pos_x = wx, u.pos_z = wz;
    u.cell_x = u.dest_x = math_clamp(cx, 0, BATTLE_GRID - 1);
    u.cell_y = u.dest_y = math_clamp(cy, 0, BATTLE_GRID - 1);
    if (!gfx_project(Vec3{wx, bmap_ground_height(wx, wz) + unit_kind_height[u.kind], wz}, &X, &Y)) return;
    qx += px - X, qy += py - Y;
  }
}

// The cursor's tips over machines by the panels and side by side: one machine with its label under
// the mission panel, one at the right edge by the squad list's toggles, three side by side in the
// open; first with the soldier's one action point (each tip says the move leaves none to fire),
// then with two (the hit chances). Saved as battle_tips_{ru,en} and battle_tips_chance_{ru,en}.
void tip_pictures(const char* screen, const std::string& tag) {
  XDisplay display(true, screen);
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "battle tips"), "");
  ASSERT_EQ(battle_picture_prepare(), "");
  wmode = 0;
  base_campaign_level = 3;
  begin_picture_battle();
  battle_hover_slot = -1;
  ui_banner_time = ui_center_banner_time = 0.0f;
  game_time = 5.0f;
  Unit& lead = battle_units[0];
  cam_focus_eased_x = cam_focus_x = lead.pos_x + 1.0f;
  cam_focus_eased_z = cam_focus_z = lead.pos_z + 5.0f;
  cam_dist = cam_dist_target = 16.0f;
  ui_scale = (float)screen_h * (1.0f / 1080.0f);
  cam_update();
  float wu = (float)screen_w / ui_scale;
  int32_t machines[5], n = 0;
  for (int32_t i = battle_squad_count; i < battle_unit_count && n < 5; i++)
    if (battle_units[i].side != 0) machines[n++] = i;
  for (int32_t x = 1; x < 25 && n < 5; x++)
    if (bmap_cell_free(x, 20))
      if (Unit* m = unit_spawn(5, x, 20, 0, 1)) machines[n++] = (int32_t)(m - battle_units);
  ASSERT_EQ(n, 5);
  // Under the mission panel; at the right edge, its tip's place on the auto-battle toggle (the
  // four rows of the squad list end at 284 units, the toggle stands from 296 to 336); side by side.
  const float at[5][2] = {{260, 70}, {wu - 40, 360}, {wu / 2 - 50, 620}, {wu / 2, 620}, {wu / 2 + 50, 620}};
  battle_rule_const[1] = 30;  // every machine in sight
  for (int32_t k = 0; k < 5; k++) {
    stand_label_at(machines[k], at[k][0], at[k][1]);
    battle_units[machines[k]].alerted = 1;
    for (int32_t i = 0; i < battle_squad_count; i++) battle_visibility[i][machines[k]] = 1;
  }
  bmap_reach_map(&lead, lead.mobility * 2);
  battle_hover_x = lead.cell_x + 1, battle_hover_y = math_imin(25, lead.cell_y + 1);
  mouse_x = screen_w / 2, mouse_y = screen_h - 400;
  for (int32_t ap : {1, 2}) {
    lead.ap = ap;
    for (int32_t lang : {0, 1}) {
      cfg_language = lang;
      data_apply_language();
      for (int32_t f = 0; f < 3; f++) {
        game_time += 1.0f / 60.0f;
        cam_update();
        scene_build();
      }
      std::string name = std::string(ap == 1 ? "battle_tips_" : "battle_tips_chance_") + (lang ? "en" : "ru");
      name += tag + ".png";
      scene_test_render(name.c_str());
    }
  }
}

// The boarding of another airship as it starts, its squad of four spread over the enemy's deck and
// named (as online), and the same boarding retried from its end screen with a damage number ("-3")
// still rising over the lost battle; each as the battle first shows, under the banners that name
// the signal flare (the first start's once its landing intro is over), and the first start's turn
// banner that follows. Saved as battle_boarding_{ru,en}, battle_boarding_turn_{ru,en} and
// battle_boarding_retried_{ru,en}.
void boarding_pictures(const char* screen, const std::string& tag) {
  XDisplay display(true, screen);
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "boarding"), "");
  ASSERT_EQ(battle_picture_prepare(), "");
  wmode = 1, online_mode = 0;
  game_state = WORLD;
  std::memset(&battle_retry_save, 0, sizeof battle_retry_save);
  rng_state = 0x5EA2u;
  ui_scale = (float)screen_h * (1.0f / 1080.0f);
  test_load_content_language("ru");  // the banners' texts are the server catalogue's
  world_engage_ship(0);
  ASSERT_EQ(game_state, (uint32_t)PLAY);
  for (int32_t retried : {0, 1}) {
    if (retried) {
      fx_text_add(Vec3{battle_units[0].pos_x, 1.6f, battle_units[0].pos_z}, u"-3", 1.0f, 0.3f, 0.2f);
      game_state = LOSE;
      online_mode = 0;
      battle_retry();
      ASSERT_EQ(game_state, (uint32_t)PLAY);
    }
    battle_deploy_phase = 0;
    battle_end_intro();  // the retry has cut it short already
    cam_focus_eased_x = cam_focus_x, cam_focus_eased_z = cam_focus_z;
    cam_dist = cam_dist_target, cam_yaw = cam_yaw_target, cam_shake = 0.0f;
    online_mode = 1;  // the squad's names over its members
    mouse_x = mouse_y = -100;
    for (int32_t lang : {0, 1}) {
      test_load_content_language(lang ? "en" : "ru");
      for (int32_t f = 0; f < 3; f++) {
        game_time += 1.0f / 60.0f;
        cam_update();
        scene_build();
      }
      std::string name = std::string(retried ? "battle_boarding_retried_" : "battle_boarding_") + (lang ? "en" : "ru");
      name += tag + ".png";
      scene_test_render(name.c_str());
    }
    if (retried) continue;
    // The first start's turn banner, once the flare's centre banner has had its time.
    ui_banner_clocks(2.3f);
    for (int32_t lang : {0, 1}) {
      test_load_content_language(lang ? "en" : "ru");
      scene_build();
      scene_test_render((std::string("battle_boarding_turn_") + (lang ? "en" : "ru") + tag + ".png").c_str());
    }
  }
  online_mode = 0, wmode = 0;
}

}  // namespace

TEST(BattleHudPicture, BoardingStartAndItsRetryAt1280x720) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  boarding_pictures("1280x720x24", "");
}
TEST(BattleHudPicture, BoardingStartAndItsRetryOnAFullHdScreen) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  boarding_pictures("1920x1080x24", "_1080");
}

// A 4:3 screen, whose squad list takes more of the width: every member stands left of it.
TEST(BattleHudPicture, BoardingStartAndItsRetryAt1024x768) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  boarding_pictures("1024x768x24", "_768");
}

TEST(BattleHudPicture, CursorTipsByThePanelsAt1280x720) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  tip_pictures("1280x720x24", "");
}
TEST(BattleHudPicture, CursorTipsByThePanelsOnAFullHdScreen) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  tip_pictures("1920x1080x24", "_1080");
}

// Nothing here reads the pixels: CI draws the frame small to see that every part of it is drawn
// without a failure, the larger screens are for looking at by hand.
TEST(BattleHudPicture, LabelsPanelsAndBadgesOverTheBattle) { hud_pictures("640x360x24", "_360"); }

TEST(BattleHudPicture, LabelsPanelsAndBadgesAt1280x720) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  hud_pictures("1280x720x24", "");
}
TEST(BattleHudPicture, LabelsPanelsAndBadgesOnAFullHdScreen) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  hud_pictures("1920x1080x24", "_1080");
}
