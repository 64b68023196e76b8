// The battle's layers over the frame: the deployment line and its button where the press is
// tested, the hold screen, and the score bars of the duel arena and the escort (filled by the
// ratio, empty for a zero target); a press on the done button ends the deployment; the duel's
// "Give up?" prompt is seen wherever Esc opens it.
#include <gtest/gtest.h>

#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "battle/battle.h"
#include "battle/duel.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "data/datafile.h"
#include "support/ui_fake.h"
#include "ui/frame.h"
#include "ui/hud.h"
#include "ui/screens.h"
#include "ui/ui.h"

namespace {

void put_text(int32_t at, const char16_t* text) {
  int32_t i = 0;
  for (; text[i]; i++) data_text[at + i] = text[i];
  data_text[at + i] = 0;
}

struct BattleLayersTest : ::testing::Test {
  void SetUp() override {
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
    screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
    battle_deploy_phase = 0, battle_hold = 0, battle_duel = 0, battle_vip_rule = 0, battle_score_mode = 0;
    battle_intro_timer = 0, ui_menu_open = 0, duel_surrender_prompt = 0;
    put_text(21668, u"Deploy");
    put_text(21680, u"Go");
    put_text(21686, u"Wait");
    put_text(19504, u"Escort ");
    put_text(21714, u"Yours");
    put_text(17979, u" ");
    put_text(21822, u"Score ");
    put_text(21874, u" hold ");
  }
  const UiFakeOp* text_op(const std::u16string& t) const {
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text() == t) return o;
    return nullptr;
  }
  // The fill of the score bar: the rectangle drawn at (W/2 - 180, 116) after its backing.
  float bar_fill() const {
    float w = -1;
    int32_t seen = 0;
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (r->x == 960 - 180 && r->y == 116 && seen++ == 1) w = r->w;
    return w;
  }
};

}  // namespace

TEST_F(BattleLayersTest, DeploymentButtonIsWhereThePressIsTested) {
  battle_deploy_phase = 1;
  ui_battle_deploy();
  EXPECT_NE(text_op(u"Deploy"), nullptr);
  const UiFakeOp* go = text_op(u"Go");
  ASSERT_NE(go, nullptr);
  float x, y, w, h;
  ui_deploy_done_rect(&x, &y, &w, &h);
  EXPECT_FLOAT_EQ(x, 960 - 170);
  EXPECT_FLOAT_EQ(y, 900);
  EXPECT_GT(go->glyphs[0].x, x);
  EXPECT_LT(go->glyphs.back().x, x + w);
  EXPECT_GT(go->glyphs[0].y, y);
  EXPECT_LT(go->glyphs[0].y, y + h);
  // Not while the landing intro runs, nor while the battle is held (the hold screen instead).
  ui_fake_state.ops.clear();
  battle_intro_timer = 1.0f;
  ui_battle_deploy();
  EXPECT_EQ(text_op(u"Deploy"), nullptr);
  battle_intro_timer = 0, battle_hold = 1;
  ui_battle_deploy();
  EXPECT_EQ(text_op(u"Deploy"), nullptr);
  EXPECT_NE(text_op(u"Wait"), nullptr);
  battle_deploy_phase = 0, battle_hold = 0;

  // A press on the button the last frame drew ends the deployment; a press beside it does not.
  battle_squad_count = battle_unit_count = 0;
  battle_hover_x = battle_hover_y = -1;
  battle_deploy_phase = 1;
  ui_fake_clear();
  ui_battle_deploy();
  ui_fake_clear();  // the frame the player sees
  mouse_x = (int32_t)(x + w + 2), mouse_y = (int32_t)(y + 10);
  battle_deploy_press();
  EXPECT_EQ(battle_deploy_phase, 1);
  mouse_x = (int32_t)(x + 5);
  battle_deploy_press();
  EXPECT_EQ(battle_deploy_phase, 0);
}

TEST_F(BattleLayersTest, ScoreBarsFillByTheRatioAndStayEmptyForAZeroTarget) {
  battle_vip_rule = 1, battle_vip_progress = 3, battle_vip_needed = 4;
  ui_battle_duel_lines();
  EXPECT_NE(text_op(u"Escort 3 / 4"), nullptr);
  EXPECT_NEAR(bar_fill(), 270.0f, 0.01f);

  ui_fake_state.ops.clear();
  battle_vip_rule = 0, battle_duel = 4, battle_score_mode = 1, battle_side_to_move = 0;
  battle_score = 2, battle_score_target = 0, battle_score_hold_count = 1;
  ui_battle_duel_lines();
  EXPECT_NE(text_op(u"Yours"), nullptr) << "mode 4 has no turn clock";
  EXPECT_NE(text_op(u"Score 2 / 0 hold 1 / 2"), nullptr);
  EXPECT_FLOAT_EQ(bar_fill(), 0.0f);
  battle_duel = 0, battle_score_mode = 0;
}

// Esc in a duel opens "Give up?" and Enter then gives up, during the landing too (where Enter
// otherwise ends the landing): the prompt is seen over the landing, as over the battle.
TEST_F(BattleLayersTest, TheSurrenderPromptIsSeenOverTheLandingAsOverTheBattle) {
  put_text(22021, u"Give up?");
  game_state = PLAY;
  battle_duel = 2;
  for (float intro : {0.0f, 4.0f}) {
    SCOPED_TRACE(intro);
    battle_intro_timer = intro;
    duel_surrender_prompt = 0;
    input_key_down(27);
    ASSERT_EQ(duel_surrender_prompt, 1);
    ui_fake_state.ops.clear();
    ui_frame();
    EXPECT_NE(text_op(u"Give up?"), nullptr);
  }
  game_state = BASE;
}
