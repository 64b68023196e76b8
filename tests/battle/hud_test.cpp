// The battle's head-up display pieces: the unit panel's badge row (status order, the empty
// line, no skill badges for a recruit), the weapon boxes (one preview without a second item,
// no rounds for a melee weapon), the tooltip kept on the screen, the cursor tip's refusals,
// the scripted operation's status line, and how long a speech bubble stays.
#include <gtest/gtest.h>

#include <cstring>

#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/operation.h"
#include "battle/orders.h"
#include "battle/unit.h"
#include "core/math.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "render/camera.h"
#include "sound/sound.h"
#include "support/ui_fake.h"
#include "ui/hud.h"
#include "ui/item_preview.h"
#include "ui/ui.h"

namespace {

void put_text(int32_t at, const char16_t* text) {
  int32_t i = 0;
  for (; text[i]; i++) data_text[at + i] = text[i];
  data_text[at + i] = 0;
}

struct HudTest : ::testing::Test {
  void SetUp() override {
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
    screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
    mouse_x = mouse_y = -100;
    battle_unit_count = 2, battle_squad_count = 1, battle_selected_unit = 0;
    Unit& a = battle_units[0];
    a = Unit{};
    a.side = 0, a.kind = 0, a.alive = 1, a.hp = a.max_hp = 10, a.ap = 2, a.level = 0, a.look = 0, a.item2 = -1;
    a.weapon = 0, a.name = u"Krot";
    battle_units[1] = Unit{};
    battle_units[1].side = 1, battle_units[1].kind = 5, battle_units[1].alive = 1;
    unit_hold_fire[0] = 0;
    for (int32_t i = 0; i < 10; i++) data_rules[2360 + i] = -1;  // no perk items
    put_text(16911, u"Watch");
    put_text(16927, u"Burns");
    put_text(17396, u"No status");
    put_text(16900, u" lvl ");
    put_text(17113, u"Loses hp");
    put_text(7177, u"Ambush");
  }
  const UiFakeOp* text_op(const std::u16string& t) const {
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text() == t) return o;
    return nullptr;
  }
};

}  // namespace

TEST_F(HudTest, BadgeRowFollowsTheStatusOrderOrSaysThereIsNone) {
  battle_hud_unit_panel(0);
  EXPECT_NE(text_op(u"No status"), nullptr) << "a recruit with no status shows the empty line";
  EXPECT_EQ(text_op(u"W"), nullptr);

  // Burning and on overwatch: overwatch (badge 0) comes first at x 50, burning next at 85.
  ui_fake_state.ops.clear();
  battle_units[0].overwatch = 1, battle_units[0].burning = 2;
  battle_hud_unit_panel(0);
  const UiFakeOp* w = text_op(u"W");
  const UiFakeOp* b = text_op(u"B");
  ASSERT_NE(w, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_LT(w->glyphs[0].x, b->glyphs[0].x);
  EXPECT_NEAR(b->glyphs[0].x + b->glyphs[0].side / 2 - w->glyphs[0].x - w->glyphs[0].side / 2, 35.0f, 1.0f);
  EXPECT_EQ(text_op(u"No status"), nullptr);

  // The hold-fire mark turns the overwatch badge into the ambush badge.
  unit_hold_fire[0] = 1;
  EXPECT_FALSE(battle_hud_status_shown(0, 0));
  EXPECT_TRUE(battle_hud_status_shown(0, 1));

  // Resting the mouse on the burning badge the last frame showed opens its tooltip 8 units above
  // the panel.
  ui_fake_clear();
  float y0 = 1080.0f - 146.0f;
  mouse_x = 85, mouse_y = (int32_t)(y0 + 96);
  battle_hud_unit_panel(0);
  const UiFakeOp* body = text_op(u"Loses hp");
  ASSERT_NE(body, nullptr);
  EXPECT_LT(body->glyphs[0].y, y0 - 8);
}

TEST_F(HudTest, RecruitOfLevelZeroShowsNoSkillBadgesEvenWithPicks) {
  battle_units[0].look = 0x7000;  // a pick at tree level 0, but the level is 0
  battle_hud_unit_panel(0);
  EXPECT_NE(text_op(u"No status"), nullptr);
}

TEST_F(HudTest, WeaponBoxesPreviewOnlyWhatIsCarriedAndMeleeShowsNoRounds) {
  game_time = 10.0f, battle_weapon_swap_time = 0.0f;
  ui_item_preview_count = 0;
  battle_hud_weapons(0);
  EXPECT_EQ(ui_item_preview_count, 1) << "no second item: the held weapon only";
  const char16_t* name = data_item_types[0].name ? data_item_types[0].name : u"";
  bool rounds = false;
  for (const UiFakeOp* o : ui_fake_state.colour_passes())
    if (o->text().find(u" / ") != std::u16string::npos) rounds = true;
  EXPECT_EQ(rounds, data_item_types[0].item_class != 3) << std::u16string(name).size();

  int32_t melee = -1;
  for (int32_t i = 0; i < ITEM_TYPE_COUNT && melee < 0; i++)
    if (data_item_types[i].item_class == 3) melee = i;
  if (melee >= 0) {
    ui_fake_state.ops.clear();
    ui_item_preview_count = 0;
    battle_units[0].weapon = melee, battle_units[0].item2 = 0;
    battle_hud_weapons(0);
    EXPECT_EQ(ui_item_preview_count, 2);
    for (const UiFakeOp* o : ui_fake_state.colour_passes()) EXPECT_EQ(o->text().find(u" / "), std::u16string::npos);
  }
  ui_item_preview_count = 0;
}

TEST_F(HudTest, TooltipStaysOnTheScreen) {
  battle_hud_tooltip(1915, 300, u"Title", nullptr);
  const UiFakeOp* t = text_op(u"Title");
  ASSERT_NE(t, nullptr);
  float width = 5 * 10 * 23.0f / 46.0f + 36;
  EXPECT_NEAR(t->glyphs[0].x, 1920 - 8 - width + 18, 3.0f);  // a glyph quad starts a little left of its pen
  battle_hud_tooltip(0, 300, u"Left", nullptr);
  EXPECT_NEAR(text_op(u"Left")->glyphs[0].x, 8 + 18, 3.0f);
}

TEST_F(HudTest, CursorTipIsEmptyForUnreachedCellsAndOffTheGrid) {
  char16_t out[64];
  bmap_reach_cost[5 * BATTLE_GRID + 5] = 999;
  EXPECT_EQ(battle_hud_cursor_tip(0, 5, 5, 1, out, out + 64), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(battle_hud_cursor_tip(0, -1, 5, 1, out, out + 64), 0);
  EXPECT_EQ(battle_hud_cursor_tip(0, 5, 5, 7, out, out + 64), 0) << "a target slot outside the battle";
}

TEST_F(HudTest, OperationStatusByStageKind) {
  put_text(15633, u"Hold points ");
  put_text(15661, u"Alone: ");
  put_text(15683, u"One is taken");
  put_text(15720, u"Take a point");
  battle_obj = 15;
  op_stages[1] = 1, op_stage_index = 0;
  battle_point_count = 2;
  battle_points[0].taken = 1, battle_points[1].taken = 0;
  struct Case {
    int32_t kind;
    std::u16string want;
  } cases[] = {{2, u"Alone: 1/2"}, {3, u"One is taken"}};
  for (const Case& c : cases) {
    op_stages[2] = c.kind;
    char16_t out[128];
    out[0] = 0;
    mission_status_text(out, out + 128);
    EXPECT_EQ(std::u16string(out), c.want) << c.kind;
  }
  battle_points[0].taken = 0;
  char16_t out[128];
  mission_status_text(out, out + 128);
  EXPECT_EQ(std::u16string(out), u"Take a point");
  battle_obj = 0;
}

TEST_F(HudTest, ASpeechBubbleOfAFallenUnitGoesAfterHalfASecond) {
  game_state = PLAY;
  battle_radio_lines(1.0f);  // entering the battle clears the bubbles
  game_time = 20.0f;
  VoiceSubtitle& v = voice_subtitles[0];
  v.slot = 0, v.start = 19.7f;
  v.text[0] = u'H', v.text[1] = 0;
  voice_subtitles[1].slot = 1, voice_subtitles[1].start = 16.0f;  // 4 s old: gone
  voice_subtitles[1].text[0] = u'X', voice_subtitles[1].text[1] = 0;
  battle_radio_lines(1.0f);
  EXPECT_EQ(v.slot, 0) << "0.3 s old and its unit lives";
  EXPECT_EQ(voice_subtitles[1].slot, -1);
  battle_units[0].alive = 0;
  battle_radio_lines(1.0f);
  EXPECT_EQ(v.slot, 0) << "0.3 s: a fallen unit's bubble may still show";
  game_time = 20.3f;
  battle_radio_lines(1.0f);
  EXPECT_EQ(v.slot, -1) << "0.6 s after it began the fallen unit's bubble is gone";
  game_state = MENU;
  battle_radio_lines(1.0f);
}

TEST_F(HudTest, OnTheVictoryScreenABubbleKeepsClearOfTheSummary) {
  // A flat projection: x from the cell x, y from the height.
  std::memset(cam_viewproj, 0, sizeof cam_viewproj);
  cam_viewproj[0] = 2.0f / 26.0f, cam_viewproj[12] = -1.0f;
  cam_viewproj[5] = 0.4f, cam_viewproj[13] = -0.3f, cam_viewproj[15] = 1.0f;
  battle_units[0].pos_x = 13.0f, battle_units[0].pos_z = 10.0f;
  game_time = 50.0f;
  struct Case {
    uint32_t state;
    float lift;  // the projection's vertical offset: where the head lands
    bool drawn;
  } cases[] = {{PLAY, -0.3f, true}, {WIN, -0.3f, false}, {WIN, -1.6f, true}};
  for (const Case& c : cases) {
    game_state = c.state;
    battle_radio_lines(1.0f);  // into the state: the battle's start, or the win line's turn
    for (VoiceSubtitle& w : voice_subtitles) w.slot = -1;
    VoiceSubtitle& v = voice_subtitles[0];
    v.slot = 0, v.start = 49.5f;
    v.text[0] = u'H', v.text[1] = u'a', v.text[2] = 0;
    cam_viewproj[13] = c.lift;
    ui_fake_clear();
    battle_radio_lines(1.0f);
    if (c.state == PLAY) battle_radio_bubbles(1.0f);  // in the battle the frame draws them
    EXPECT_EQ(text_op(u"Ha") != nullptr, c.drawn) << c.state << " " << c.lift;
  }
  game_state = MENU;
  battle_radio_lines(1.0f);
}

// The landing intro types the title out from 0.8 s at 16 characters a second and the map name 14
// characters behind it; the letterbox bars open with the overlay and the black fade lifts by 0.8 s.
TEST_F(HudTest, LandingIntroTypesTheTitleAndTheMapNameBehindIt) {
  wmode = 1;
  const char16_t* title = u"Night raid at the old mill";
  int32_t i = 0;
  for (; title[i]; i++) battle_title[i] = title[i];
  battle_title[i] = 0;
  battle_bio = 0;
  put_text(18766, u"Landing zone");
  put_text((int32_t)(battle_map_name() - data_text), u"Dry riverbed");
  std::u16string map = battle_map_name();
  ASSERT_GE(map.size(), 5u);
  struct Case {
    float t;
    size_t title_chars, map_chars;
    float fade;  // alpha of the full-screen black
  } cases[] = {{0.5f, 0, 0, 1.0f - math_smoothstep(0.0f, 0.8f, 0.5f)}, {2.0f, 19, 5, 0.0f}};
  for (const Case& c : cases) {
    ui_fake_state.ops.clear();
    battle_intro_timer = c.t;
    battle_hud_intro();
    auto texts = ui_fake_state.colour_passes();
    std::u16string got_title, got_map;
    for (const UiFakeOp* o : texts) {
      std::u16string s = o->text();
      if (!s.empty() && std::u16string(title).rfind(s, 0) == 0) got_title = s;
      else if (!s.empty() && map.rfind(s, 0) == 0) got_map = s;
    }
    EXPECT_EQ(got_title.size(), c.title_chars) << "t " << c.t;
    EXPECT_EQ(got_map.size(), c.map_chars) << "t " << c.t;
    auto rects = ui_fake_state.rects();
    ASSERT_EQ(rects.size(), 3u);
    float e = math_smoothstep(0.0f, 0.6f, c.t);
    EXPECT_NEAR(rects[0]->h, 120.0f * e, 1e-3f) << "the top bar";
    EXPECT_NEAR(rects[2]->a, c.fade, 1e-4f) << "the black fade";
  }
  wmode = 0;
}
