// A whole battle frame drawn through the frame's passes over a set-up battle, in both languages:
// the 3D ground and units, the labels over the units with their hit-point bars, status words
// and the cursor tip, a speech bubble, the mission panel, the squad list, the action bar with the selected
// soldier's panel (skill and status badges, a badge's tooltip) and weapon boxes; then the end
// screen with the contract line. Saved as battle_hud_{ru,en}.png and battle_hud_end_{ru,en}.png at
// 1280 x 720, with the suffix _360 at 640 x 360 and _1080 at 1920 x 1080.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "../scene/scene_pictures.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/grid.h"
#include "core/math.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "data/datafile.h"
#include "scene/scene.h"
#include "sound/sound.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "battle_pictures.h"
#include "support/headless_battle.h"
#include "ui/backend.h"
#include "ui/hud.h"
#include "ui/notify.h"
#include "ui/screens.h"
#include "ui/ui.h"

namespace {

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
  battle_begin();
  game_state = PLAY;
  battle_landing_snap();
  battle_intro_timer = 0;
  battle_deploy_phase = 0;
  battle_side_to_move = 0;
  battle_action_count = 0;
  battle_selected_unit = 0;
  battle_order_mode = 0;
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

}  // namespace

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
