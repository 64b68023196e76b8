// The roster screen and the soldier pages: the promotion trial's set-up, the look editor's
// steps, the veteran stats that open, messages 53 and 144, the selection buttons' limits and
// the recovery switch, the page grid, chips, member cycling, and equipping without losing
// items (a full stash keeps the second item on the soldier).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/app_main.h"
#include "app/clock.h"
#include "app/game_state.h"
#include "app/input.h"
#include "battle/battle.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "squad/base.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "ui/ui.h"
#include "world/world.h"


namespace {

struct RosterScreen : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    net_test_capture = 1;
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    plat_test_set_file_time(true, 132000000000000000ull);
    app_clock_offset = 1000000 + 20000000;  // the game clock reads 1000000
    wmode = 1;
    online_mode = 0;
    net_state = NET_OFFLINE;
    net_test_sent_count = 0;
    game_state = BASE;
    std::memset(profile_words, 0, sizeof profile_words);
    std::memset(squad_roster, 0, sizeof squad_roster);
    std::memset(squad_selected, 0, sizeof squad_selected);
    squad_count = 4;
    for (int32_t i = 0; i < 4; i++) {
      Unit& u = squad_roster[i];
      u.kind = i;
      u.alive = 1;
      u.weapon = i;
      u.item2 = -1;
      u.name_index = i;
      u.name = u"Test";
      squad_selected[i] = i < 2;
      battle_units[i] = u;
      battle_units[i].pos_x = 5.0f + 4.0f * (float)i;
      battle_units[i].pos_z = 10.0f;
    }
    battle_unit_count = 4;
    squad_current_member = 0;
    squad_stash_len = 0;
    screen_w = 1920, screen_h = 1080;
    ui_scale = 1.0f;
    // A flat projection: x from the cell x, y from the height.
    std::memset(cam_viewproj, 0, sizeof cam_viewproj);
    cam_viewproj[0] = 2.0f / 26.0f;
    cam_viewproj[12] = -1.0f;
    cam_viewproj[5] = 0.4f;
    cam_viewproj[13] = -0.3f;
    cam_viewproj[15] = 1.0f;
    mouse_x = mouse_y = 0;
    input_click = 0;
    squad_panel_open = 0;
    squad_recovery_seen = 0;
    squad_detail_page = SQUAD_PAGE_NONE;
    ui_fake_install();
  }
  void TearDown() override {
    plat_test_set_exe_path(nullptr);
    plat_test_set_file_time(false, 0);
    wmode = 0;
    game_state = MENU;
  }
  // One frame of the roster across the whole screen.
  static void roster_frame() {
    ui_fake_clear();
    squad_roster_panel(0.0f, 1920.0f);
  }
  // A press at (x, y) units as the player makes it: a frame of the roster as it stands with the
  // pointer there, then the button goes down; the next frame takes the press.
  static void click_at_unit(float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    input_click = 0;
    roster_frame();
    input_click = 1;
  }
  // The centre of member i's selection button, in units (ui_scale is 1).
  void button_centre(int32_t i, float* x, float* y) {
    float hy, fy;
    ASSERT_TRUE(squad_member_screen_pos(i, x, &hy, &fy));
    *y = fy + 12.0f + 16.0f;
  }
};

TEST_F(RosterScreen, PromotionTrialByLevel) {
  struct Case {
    int32_t level, difficulty, objective, title;
  } cases[] = {{0, 2, 0, 2}, {3, 13, 0, 5}, {5, 22, 9, 7}, {7, 33, 4, 9}, {8, 33, 4, 9}, {-4, 2, 0, 2}, {99, 33, 4, 9}};
  for (const Case& c : cases) {
    PromotionTrial t = squad_promotion_trial(c.level);
    EXPECT_EQ(t.difficulty, c.difficulty) << c.level;
    EXPECT_EQ(t.objective, c.objective) << c.level;
    EXPECT_EQ(t.title_number, c.title) << c.level;
  }
  // Starting the trial of a level-7 member online: the world battle's set-up, the title, message 53.
  wstr_copy(catalog_text[1058], u"Trial ");
  online_mode = 1;
  // The battle begins only with the three rules switches of the shipped data, and online only
  // once the server has sent those three blocks.
  data_rules[303] = data_rules[544] = data_rules[607] = 1;
  data_switch_flags[RULES_SECTION_BATTLE_CONST] = data_switch_flags[RULES_SECTION_COMBAT_CONST] =
      data_switch_flags[RULES_SECTION_BATTLE_OPTIONS] = 1;
  wmode = 1;
  squad_roster[2].level = 7;
  squad_roster[2].name_index = 3;
  squad_start_promotion(2);
  EXPECT_EQ(battle_world_level, 33);
  EXPECT_EQ(battle_world_obj, 4);
  EXPECT_EQ(battle_obj, 4);
  EXPECT_EQ(battle_world_map, (3 + 21) % 8);
  EXPECT_EQ(world_encounter_kind, 7);
  EXPECT_EQ(battle_mapgen_override, -1);
  EXPECT_EQ(battle_trial_member, 2);
  EXPECT_EQ(std::u16string(battle_title), u"Trial 9");
  ASSERT_EQ(net_test_sent_length, 5);
  const uint8_t want[5] = {5, 0, 53, 1, 2};
  EXPECT_EQ(std::memcmp(net_test_sent, want, 5), 0);
  EXPECT_EQ(game_state, (uint32_t)PLAY);
  // Offline nothing is sent.
  online_mode = 0;
  net_test_sent_count = 0;
  squad_start_promotion(1);
  EXPECT_EQ(net_test_sent_count, 0);
}

TEST_F(RosterScreen, PromotionNeedsTrainingSelectionAndHealth) {
  Unit& u = squad_roster[0];
  u.level = 3;
  u.burning = 100;  // the training points
  EXPECT_TRUE(squad_can_promote(0));
  u.burning = 99;
  EXPECT_FALSE(squad_can_promote(0));
  u.burning = 100;
  squad_selected[0] = 0;
  EXPECT_FALSE(squad_can_promote(0));
  squad_selected[0] = 1;
  profile_words[PROFILE_RECOVERY + 0] = 1000000 + 500;
  EXPECT_FALSE(squad_can_promote(0));
  profile_words[PROFILE_RECOVERY + 0] = 0;
  u.level = 8;
  EXPECT_FALSE(squad_can_promote(0));
  u.level = 3;
  wmode = 0;
  EXPECT_FALSE(squad_can_promote(0));
}

TEST_F(RosterScreen, LookFieldsShowClampedAndStepAround) {
  // Outfit row (bits 8..11, 10 choices) holding 12: shows choice 9, ">" gives 3, "<" gives 1.
  int32_t look = 12 << 8;
  EXPECT_EQ(squad_look_value(look, 1), 9);
  EXPECT_EQ(squad_look_step(look, 1, 1), 3);
  EXPECT_EQ(squad_look_step(look, 1, -1), 1);
  // Headgear (16 choices) wraps from 15 to 0 and from 0 to 15.
  EXPECT_EQ(squad_look_step(15, 0, 1), 0);
  EXPECT_EQ(squad_look_step(0, 0, -1), 15);
  EXPECT_EQ(squad_look_value(7 << 4, 2), 7);
}

TEST_F(RosterScreen, ClassBonusTextAlternatesItsBuffers) {
  wstr_copy(catalog_text[1976], u"A+");
  wstr_copy(catalog_text[1983], u"S+");
  wstr_copy(catalog_text[1984], u"% dmg");
  wstr_copy(catalog_text[1985], u"% hp");
  data_rules[51] = 5;
  data_rules[144] = 7;
  const char16_t* a = squad_class_bonus_text(0);
  const char16_t* b = squad_class_bonus_text(7);
  EXPECT_EQ(std::u16string(a), u"A+5% dmg");
  EXPECT_EQ(std::u16string(b), u"S+7% hp");
  EXPECT_NE(a, b);
  EXPECT_EQ(std::u16string(squad_class_bonus_text(9)), u"");
}

void put_f64(uint8_t* r, int32_t at, double v) { std::memcpy(r + at, &v, 8); }

TEST_F(RosterScreen, VeteranStatsOpenByRowTotals) {
  uint8_t r[VETERAN_RECORD_BYTES] = {};
  data_rules[651] = 3;
  data_rules[652] = 6;
  data_rules[653] = 10;
  // Row 1 (stats 4..7): column 0 always open; column 2 needs the total and columns 0 and 1 at 1+.
  EXPECT_TRUE(squad_veteran_stat_open(r, 4));
  put_f64(r, 40 + 8 * 4, 6.0);
  EXPECT_TRUE(squad_veteran_stat_open(r, 5));
  EXPECT_FALSE(squad_veteran_stat_open(r, 6));  // column 1 still below 1
  put_f64(r, 40 + 8 * 5, 1.0);
  EXPECT_TRUE(squad_veteran_stat_open(r, 6));
  put_f64(r, 40 + 8 * 4, 0.5);  // total 1.5: below the column-1 threshold, column 0 below 1
  EXPECT_FALSE(squad_veteran_stat_open(r, 5));
  EXPECT_FALSE(squad_veteran_stat_open(r, 6));
  EXPECT_FALSE(squad_veteran_stat_open(r, 12));
  // Classes by kind and the label index clamped to the 36 labels.
  EXPECT_EQ(squad_veteran_class(2), 2);
  EXPECT_EQ(squad_veteran_class(19), 5);
  EXPECT_EQ(squad_veteran_class(25), 7);
  EXPECT_EQ(squad_veteran_class(11), 8);
  wstr_copy(catalog_text[2526 + 35], u"last");
  data_rules[657 + 36 * 2 + 12 * 1 + 3 * 2] = 99;
  r[0] = 2;
  EXPECT_EQ(std::u16string(squad_veteran_label(r, 6)), u"last");
}

TEST_F(RosterScreen, SkillPointMessageCarriesTokenAndRisingStamp) {
  for (int32_t i = 0; i < 8; i++) squad_veteran_token[i] = (uint8_t)(0xA0 + i);
  plat_test_set_tick(true, 5000);
  squad_skill_message_counter = 0;
  squad_send_skill_point(1, 3, 7);
  ASSERT_EQ(net_test_sent_length, 20);
  const uint8_t head[8] = {20, 0, 144, 1, 3, 7, 0, 0};
  EXPECT_EQ(std::memcmp(net_test_sent, head, 8), 0);
  EXPECT_EQ(net_test_sent[8], 0xA0);
  EXPECT_EQ(net_test_sent[15], 0xA7);
  EXPECT_EQ(data_read_u32(net_test_sent + 16), 5000u);
  squad_send_skill_point(3, 7, 13);
  EXPECT_EQ(net_test_sent[3], 3);
  EXPECT_EQ(net_test_sent[5], 13);
  EXPECT_EQ(data_read_u32(net_test_sent + 16), 5001u);
  plat_test_set_tick(false, 0);
}

// A veteran stat chosen for one soldier waits in his veteran view for the player to confirm it;
// when the panel moves on to another soldier (here by his selection button), that soldier's view
// opens with nothing chosen: no point of his goes on a stat picked for the other.
TEST_F(RosterScreen, AVeteranStatChosenForOneSoldierIsNotAnothersToConfirm) {
  squad_veteran_received = 1;
  for (int32_t i = 0; i < 4; i++) {
    squad_roster[i].level = 8;
    std::memset(squad_veteran_records[i], 0, VETERAN_RECORD_BYTES);
    put_f64(squad_veteran_records[i], 32, 3.0);  // points to spend
  }
  squad_current_member = 0;
  squad_panel_open = squad_skills_open = squad_veteran_open = 1;
  squad_veteran_member = 0;
  squad_veteran_choice = -1;
  auto frame = roster_frame;
  frame();
  const UiFakeOp* plus = nullptr;
  for (const UiFakeOp* o : ui_fake_state.colour_passes())
    if (!plus && o->text() == u"+" && !o->glyphs.empty()) plus = o;
  ASSERT_NE(plus, nullptr);
  click_at_unit(plus->glyphs[0].x + 2.0f, plus->glyphs[0].y + 4.0f);
  frame();
  ASSERT_EQ(squad_veteran_choice, 0) << "the first stat chosen for soldier 0";
  float x, y;
  button_centre(2, &x, &y);
  click_at_unit(x, y);
  frame();
  ASSERT_EQ(squad_current_member, 2);
  ASSERT_EQ(squad_veteran_open, 1);
  EXPECT_EQ(squad_veteran_choice, -1);
  squad_panel_open = squad_skills_open = squad_veteran_open = 0;
  squad_veteran_received = 0;
}

TEST_F(RosterScreen, SelectionButtonsKeepOneAndRespectTheMaximum) {
  // Members 0 and 1 selected; the maximum is 4 (no barracks upgrade).
  squad_selected[1] = 0;  // only member 0 left: its button is disabled
  float x, y;
  button_centre(0, &x, &y);
  click_at_unit(x, y);
  roster_frame();
  EXPECT_TRUE(squad_selected[0]);
  // Selecting member 2 works, and makes it the current member.
  button_centre(2, &x, &y);
  click_at_unit(x, y);
  roster_frame();
  EXPECT_TRUE(squad_selected[2]);
  EXPECT_EQ(squad_current_member, 2);
  // With squad_max_size selected, an unselected member cannot join.
  squad_count = 5;
  squad_roster[4] = squad_roster[3];
  battle_units[4] = battle_units[3];
  battle_units[4].pos_x = 21.0f;
  battle_unit_count = 5;
  for (int32_t i = 0; i < 4; i++) squad_selected[i] = 1;
  button_centre(4, &x, &y);
  click_at_unit(x, y);
  roster_frame();
  EXPECT_FALSE(squad_selected[4]);
}

TEST_F(RosterScreen, RecoveryClosesThePanelAndMovesTheCurrentMember) {
  squad_panel_open = 1;
  squad_current_member = 1;
  squad_roster_panel(0.0f, 1920.0f);  // records the mask
  profile_words[PROFILE_RECOVERY + 1] = 1000000 + 500;
  squad_roster_panel(0.0f, 1920.0f);
  EXPECT_FALSE(squad_panel_open);
  squad_roster_panel(0.0f, 1920.0f);
  EXPECT_EQ(squad_current_member, 0);
  // Every member recovering: the notice and no tags.
  for (int32_t i = 0; i < 4; i++) profile_words[PROFILE_RECOVERY + i] = 1000000 + 500;
  wstr_copy(data_text + 17759, u"ALL");
  squad_roster_panel(0.0f, 1920.0f);  // the mask changes: lines up anew
  ui_fake_clear();
  squad_roster_panel(0.0f, 1920.0f);
  bool notice = false, tag = false;
  for (const UiFakeOp* t : ui_fake_state.colour_passes()) {
    notice |= t->text() == u"ALL";
    tag |= t->text() == u"Test";
  }
  EXPECT_TRUE(notice);
  EXPECT_FALSE(tag);
  data_text[17759] = 0;
}

TEST_F(RosterScreen, PageGridChipsAndCycling) {
  EXPECT_EQ(squad_page_columns(900.0f, 5), 2);
  EXPECT_EQ(squad_page_columns(1700.0f, 9), 4);
  EXPECT_EQ(squad_page_columns(1700.0f, 3), 3);
  EXPECT_EQ(squad_page_columns(1700.0f, 1), 2);
  squad_chip_count = 0;
  squad_chip(u"Dmg ", 3, 1, 1);
  squad_chip(u"Aim ", -4, 0, 0);
  squad_chip(u"Zero ", 0, 0, 1);
  ASSERT_EQ(squad_chip_count, 2);
  EXPECT_EQ(std::u16string(squad_chips[0].text), u"Dmg +1,5");
  EXPECT_EQ(std::u16string(squad_chips[1].text), u"Aim -4");
  EXPECT_FALSE(squad_chips[1].good);
  for (int32_t i = 0; i < 10; i++) squad_chip(u"x", 1, 0, 1);
  EXPECT_EQ(squad_chip_count, SQUAD_CHIPS);
  // Two soldiers, the other recovering: neither direction moves.
  squad_count = 2;
  squad_current_member = 0;
  profile_words[PROFILE_RECOVERY + 1] = 1000000 + 500;
  squad_cycle_member(1);
  EXPECT_EQ(squad_current_member, 0);
  squad_cycle_member(-1);
  EXPECT_EQ(squad_current_member, 0);
  profile_words[PROFILE_RECOVERY + 1] = 0;
  squad_cycle_member(-1);
  EXPECT_EQ(squad_current_member, 1);
}

TEST_F(RosterScreen, ChipsReadTheBattlesRangeAndTheEquipmentsMobilityColumn) {
  // A spread weapon (class 2 with the spread bit) against a plain class-1 weapon: the range is
  // read from the class alone, as the battle reads it.
  int32_t saved[4] = {battle_rule_const[160], battle_rule_const[161], battle_rule_const[35], battle_rule_const[36]};
  battle_rule_const[160] = 8 + 2, battle_rule_const[161] = 1;
  battle_rule_const[35] = 6, battle_rule_const[36] = 8;
  squad_compare_items(0, 1);
  std::u16string range = std::u16string(data_text + 30420) + u"+2";
  bool found = false;
  for (int32_t i = 0; i < squad_chip_count; i++) found |= squad_chips[i].text == range && squad_chips[i].good;
  EXPECT_TRUE(found) << "range 8 against 6";
  for (int32_t i = 0; i < 4; i++) battle_rule_const[i < 2 ? 160 + i : 33 + i] = saved[i];
  // Equipment: the mobility bonus is column 9 of its row, shown in cells; column 3 is not it.
  data_rules[744 + 20 * 41 + 9] = -3, data_rules[744 + 20 * 41 + 3] = 7;
  data_rules[744 + 20 * 40 + 9] = 0, data_rules[744 + 20 * 40 + 3] = 0;
  squad_compare_items(41, 40);
  std::u16string mobility = std::u16string(data_text + 23074) + u"-1,5";
  found = false;
  for (int32_t i = 0; i < squad_chip_count; i++) found |= squad_chips[i].text == mobility && !squad_chips[i].good;
  EXPECT_TRUE(found);
  data_rules[744 + 20 * 41 + 9] = data_rules[744 + 20 * 41 + 3] = 0;
}

TEST_F(RosterScreen, ItemLinesAndPerkCardsUseTheBattlesOwnTexts) {
  // Three shots per attack of class 1 while the combat extras are on: the stats line says so.
  int32_t saved = battle_rule_const[160];
  battle_rule_const[160] = 1;
  data_rules[1396] = 1, data_rules[1396 + 2] = 3, data_rules[1396 + 8] = 50;
  char16_t line[SQUAD_LINE_UNITS];
  item_stats_line(line, 0);
  EXPECT_NE(std::u16string(line).find(u" x3"), std::u16string::npos);
  data_rules[1396] = data_rules[1396 + 2] = data_rules[1396 + 8] = 0;
  battle_rule_const[160] = saved;
  // The perk page writes the perk's description with its values (sprint: 6 half cells, + 3).
  data_rules[2356 + 14 * 2 + 1] = 6;
  squad_perk_stock[2] = 1;
  squad_detail_page = SQUAD_PAGE_PERK;
  ui_fake_clear();
  squad_detail_dispatch(290.0f, 1890.0f);
  bool described = false;
  for (const UiFakeOp* t : ui_fake_state.colour_passes()) described |= t->text().find(u"+3") != std::u16string::npos;
  EXPECT_TRUE(described);
  squad_perk_stock[2] = 0;
  data_rules[2356 + 14 * 2 + 1] = 0;
}

TEST_F(RosterScreen, EquippingKeepsEveryItem) {
  wmode = 0;
  // The weapon is the only copy: one candidate, itself.
  int32_t ids[64];
  ASSERT_EQ(squad_item_candidates(0, ids), 1);
  EXPECT_EQ(ids[0], 0);
  // Two copies of weapon 5 in the stash: equipping takes only the first, the old weapon goes in.
  squad_stash[0] = 5, squad_stash[1] = 41, squad_stash[2] = 5;
  squad_stash_len = 3;
  squad_equip_item(0, 5);
  EXPECT_EQ(squad_roster[0].weapon, 5);
  ASSERT_EQ(squad_stash_len, 3);
  EXPECT_EQ(squad_stash[0], 41);
  EXPECT_EQ(squad_stash[1], 5);
  EXPECT_EQ(squad_stash[2], 0);
  // A second item comes off into the stash, unless the stash is full: then it stays worn.
  squad_roster[0].item2 = 42;
  for (int32_t i = 0; i < squad_stash_capacity(); i++) squad_stash[i] = 40;
  squad_stash_len = squad_stash_capacity();
  EXPECT_EQ(squad_unequip_item2(), 0);
  EXPECT_EQ(squad_roster[0].item2, 42);
  EXPECT_EQ(squad_stash_len, squad_stash_capacity());
  squad_stash_len = 3;
  EXPECT_EQ(squad_unequip_item2(), 1);
  EXPECT_EQ(squad_roster[0].item2, -1);
  EXPECT_EQ(squad_stash[3], 42);
}

TEST_F(RosterScreen, PageGridLayoutAndPanelPlacement) {
  // Five weapons member 0 (an assault soldier) can hold, in a band 900 wide: 2 columns, 3 rows
  // of 100-high cards.
  wmode = 0;
  for (int32_t id : {4, 5, 9, 28}) squad_stash_add(id);
  squad_detail_page = SQUAD_PAGE_WEAPON;
  squad_detail_dispatch(100.0f, 1020.0f);
  ASSERT_TRUE(squad_page_rect_valid);
  EXPECT_FLOAT_EQ(squad_page_rect[0], 100.0f);
  EXPECT_FLOAT_EQ(squad_page_rect[2], 1000.0f);
  EXPECT_FLOAT_EQ(squad_page_rect[3] - squad_page_rect[1], 3 * (100.0f + 10.0f) + 58.0f);
  // The background leaves the cards open: no page-coloured rectangle covers a card's centre.
  float card_w = (900.0f - 20.0f - 10.0f) / 2.0f;
  float cx = 100.0f + 10.0f + card_w + 10.0f + card_w / 2, cy = 130.0f + 110.0f + 50.0f;  // row 1, column 1
  for (const UiFakeOp* r : ui_fake_state.rects())
    if (r->r == 0.02f && r->g == 0.03f) {
      EXPECT_FALSE(cx >= r->x && cx < r->x + r->w && cy >= r->y && cy < r->y + r->h);
    }
  // The soldier panel sits centred over the member, clamped into the band, at least 72 down.
  squad_detail_page = SQUAD_PAGE_NONE;
  squad_panel_open = 1;
  squad_current_member = 0;  // stands at x 5 of 26: near the left edge
  ui_fake_clear();
  squad_roster_panel(490.0f, 940.0f);
  ui_fake_clear();
  squad_roster_panel(490.0f, 940.0f);
  bool at_left = false;
  for (const UiFakeOp* r : ui_fake_state.rects()) at_left |= r->x == 490.0f && r->w == 540.0f && r->y >= 72.0f;
  EXPECT_TRUE(at_left);
}

TEST_F(RosterScreen, NoNameTagShowsThroughTheSoldierPanel) {
  wmode = 0;
  const char16_t* names[4] = {u"Ada", u"Bob", u"Cyd", u"Dan"};
  for (int32_t i = 0; i < 4; i++) squad_roster[i].name = battle_units[i].name = names[i];
  auto drawn = [](const std::u16string& t) {
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text() == t) return true;
    return false;
  };
  squad_current_member = 1;
  squad_roster_panel(490.0f, 940.0f);  // records the mask
  ui_fake_clear();
  squad_roster_panel(490.0f, 940.0f);
  EXPECT_TRUE(drawn(u"Cyd")) << "with the panel shut every tag shows";
  squad_panel_open = 1;
  ui_fake_clear();
  squad_roster_panel(490.0f, 940.0f);
  // The panel spans 490..1030 from the top down to above the current member's head: the tag of
  // member 2 (at 960) lies under it, those of members 0 and 3 (at 369 and 1255) beside it.
  EXPECT_FALSE(drawn(u"Cyd"));
  EXPECT_TRUE(drawn(u"Ada"));
  EXPECT_TRUE(drawn(u"Dan"));
  squad_panel_open = 0;
}

// Beside the soldier panel and beside a soldier page a tag keeps its name where only its badge
// of unspent picks would meet the panel: the badge is left off, the tag stays, as it does for a
// soldier without picks in the same place. Ada stands so that her tag ends 12 units left of the
// panel's edge at 490, where her badge would reach 12 past it.
TEST_F(RosterScreen, ATagBesideThePanelStaysWhereOnlyItsBadgeWouldMeetIt) {
  const char16_t* names[4] = {u"Ada", u"Bob", u"Cyd", u"Dan"};
  for (int32_t i = 0; i < 4; i++) squad_roster[i].name = battle_units[i].name = names[i];
  battle_units[0].pos_x = 430.0f * 26.0f / 1920.0f;
  squad_current_member = 1;
  auto drawn = [](const std::u16string& t) {
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text() == t) return true;
    return false;
  };
  // The rightmost edge of what Ada's tag draws (the band over her head, from her tag's left).
  auto tag_right = [] {
    float x, hy, fy, right = 0.0f;
    EXPECT_TRUE(squad_member_screen_pos(0, &x, &hy, &fy));
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (r->x >= x - 48.5f && r->x < x + 48.0f && r->y >= hy - 52.5f && r->y < hy - 3.0f) right = std::max(right, r->x + r->w);
    return right;
  };
  for (bool page : {false, true})
    for (int32_t picks : {0, 1}) {
      SCOPED_TRACE(std::string(page ? "a soldier page" : "the soldier panel") + (picks ? ", a pick to spend" : ", no pick"));
      squad_roster[0].level = picks, squad_roster[0].look = 0;
      auto draw = [&](bool open) {
        ui_fake_clear();
        if (page) {
          wmode = 1, base_tab = BASE_TAB_ROSTER;
          squad_page_rect[0] = 490.0f, squad_page_rect[1] = 72.0f, squad_page_rect[2] = 1030.0f, squad_page_rect[3] = 700.0f;
          squad_page_rect_valid = open;
          squad_page_footer();
        } else {
          wmode = 0;
          squad_panel_open = open;
          squad_roster_panel(490.0f, 940.0f);  // records the mask
          ui_fake_clear();
          squad_roster_panel(490.0f, 940.0f);
        }
      };
      draw(false);
      EXPECT_TRUE(drawn(u"Ada"));
      EXPECT_EQ(drawn(u"+1"), picks == 1) << "with nothing open the badge shows while a pick is left";
      EXPECT_NEAR(tag_right(), picks ? 502.0f : 478.0f, 0.5f) << "the tag, or the badge on its right, with nothing open";
      draw(true);
      EXPECT_TRUE(drawn(u"Ada")) << "the tag beside the panel";
      EXPECT_FALSE(drawn(u"+1")) << "the badge that would meet the panel";
      EXPECT_LE(tag_right(), 490.0f) << "the tag draws nothing over the panel";
      EXPECT_FALSE(drawn(u"Bob")) << "the tag under the panel";
    }
  squad_panel_open = 0, squad_page_rect_valid = 0;
}

TEST_F(RosterScreen, SkillPicksOnlyBelowTheLevelAndOncePerRow) {
  Unit& u = squad_roster[0];
  u.level = 3;
  u.look = 0;
  squad_panel_open = 1;
  squad_skills_open = 1;
  squad_current_member = 0;
  auto frame = [] {
    ui_fake_clear();
    squad_roster_panel(490.0f, 940.0f);
  };
  frame();  // records the mask
  frame();  // places the panel
  // The panel's left edge is clamped to the band's left (member 0 stands near the left edge).
  float left = 490.0f, card_w = (540.0f - 110.0f) / 2.0f;
  // The pointer on the card, a frame that shows it there, and the frame of the press.
  auto click_card = [&](int32_t d, int32_t c) {
    mouse_x = (int32_t)(left + 90.0f + (card_w + 6.0f) * (float)c + 10.0f);
    mouse_y = (int32_t)(squad_panel_top + 70.0f + 27.0f * (float)d + 10.0f);
    input_click = 0;
    frame();
    input_click = 1;
    frame();
  };
  click_card(2, 1);  // tree level 3 (d = 2), second choice: allowed at level 3
  EXPECT_EQ(squad_skill_choice(&u, 2), 2);
  click_card(2, 0);  // the same row again: refused
  EXPECT_EQ(squad_skill_choice(&u, 2), 2);
  click_card(3, 0);  // tree level 4: above the soldier's level
  EXPECT_EQ(squad_skill_choice(&u, 3), 0);
  click_card(0, 0);
  EXPECT_EQ(squad_skill_choice(&u, 0), 1);
  squad_skills_open = 0;
}

TEST_F(RosterScreen, ArrowsSkipMembersWhoCannotBeChosenAndOnlyWhileAPageIsOpen) {
  profile_words[PROFILE_RECOVERY + 1] = 1000000 + 500;  // member 1 recovers
  squad_current_member = 0;
  ui_fake_windows_drawn({});
  EXPECT_EQ(ui_windows_key(39), 0) << "no page open";
  EXPECT_EQ(squad_current_member, 0);
  squad_detail_page = SQUAD_PAGE_WEAPON;
  ui_fake_windows_drawn({&squad_page_window});
  EXPECT_EQ(ui_windows_key(39), 1);
  EXPECT_EQ(squad_current_member, 2);
  EXPECT_EQ(ui_windows_key(37), 1);
  EXPECT_EQ(squad_current_member, 0);
  EXPECT_EQ(ui_windows_key(37), 1);
  EXPECT_EQ(squad_current_member, 3) << "round from the first to the last";
  EXPECT_EQ(squad_detail_page, SQUAD_PAGE_WEAPON) << "the page stays open for the new soldier";
}

// The base draws a soldier's page in place of his panel, the skill view on the panel: Esc closes
// the topmost drawn, and the panel, kept while the page shows, comes back with it closed.
TEST_F(RosterScreen, EscClosesThePageThenTheViewsThenThePanel) {
  wmode = 0;  // the campaign base, where the panel always shows
  squad_panel_open = 1;
  roster_skill_view_open = 1;
  squad_detail_page = SQUAD_PAGE_ITEM2;
  ui_fake_windows_drawn({&squad_page_window});
  EXPECT_TRUE(squad_panel_open) << "kept while the page shows in its place";
  EXPECT_EQ(ui_windows_key(27), 1);
  EXPECT_EQ(squad_detail_page, SQUAD_PAGE_NONE);
  EXPECT_FALSE(roster_skill_view_open) << "not drawn with the page: closed";
  roster_skill_view_open = 1;
  ui_fake_windows_drawn({&squad_panel_window, &squad_views_window});
  EXPECT_EQ(ui_windows_key(27), 1);
  EXPECT_FALSE(roster_skill_view_open);
  EXPECT_TRUE(squad_panel_open);
  ui_fake_windows_drawn({&squad_panel_window});
  EXPECT_EQ(ui_windows_key(27), 1);
  EXPECT_FALSE(squad_panel_open);
  ui_fake_windows_drawn({});
  EXPECT_EQ(ui_windows_key(27), 0) << "then Esc leaves the base";
}

// A soldier page closed by its button, and the soldier panel closed by a click on its soldier,
// give back the place they stood from the next frame on: the frame that closed one still showed
// it, so a press there before another frame is drawn lands on it and does nothing; once a frame
// without it is drawn, the click on a soldier where the page or the panel stood picks him, in the
// offline base's frame as the game draws it.
TEST_F(RosterScreen, APanelClosedByItsControlGivesTheNextClickToTheSoldierBehind) {
  wmode = 0;
  for (int32_t id : {4, 5, 9, 28}) squad_stash_add(id);  // the page's cards reach down over the soldiers' heads
  auto frame = [] {
    ui_fake_clear();
    ui_click_frame_begin();
    base_campaign_screen();
  };
  // The button goes down over the frame last drawn, and the next frame takes it.
  auto press = [&](float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    input_click = 1;
    frame();
  };
  // The player sees the screen as it stands with the pointer there, then presses.
  auto click = [&](float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    input_click = 0;
    frame();
    press(x, y);
  };
  // A point on soldier i's body (well inside the width a click picks him in) inside the rectangle
  // (units); false when none.
  auto on_soldier_inside = [](int32_t i, float l, float t, float r, float b, float* px, float* py) {
    float x, hy, fy;
    if (!squad_member_screen_pos(i, &x, &hy, &fy)) return false;
    float half = 0.6f * (fy - hy) / 4.0f;
    for (float y = hy + 6.0f; y < fy - 6.0f; y += 6.0f)
      for (float u = x - half; u <= x + half; u += half / 4.0f)
        if (u >= l && u < r && y >= t && y < b) return *px = u, *py = y, true;
    return false;
  };
  struct Case {
    const char* what;
    bool page;  // a soldier page, else the soldier panel
  } cases[] = {{"a soldier page", true}, {"the soldier panel", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    squad_current_member = c.page ? 0 : 2;
    squad_panel_open = !c.page;
    squad_detail_page = c.page ? SQUAD_PAGE_WEAPON : SQUAD_PAGE_NONE;
    mouse_x = mouse_y = 0;
    ui_click_recording = 1, ui_click_area_count = 0;
    frame();
    frame();
    ui_click_recording = 0;
    // Where the page or the panel stands.
    float l = 0, t = 0, r = 0, b = 0;
    if (c.page) {
      ASSERT_TRUE(squad_page_rect_valid);
      l = squad_page_rect[0], t = squad_page_rect[1], r = squad_page_rect[2], b = squad_page_rect[3];
    } else {
      for (int32_t i = 0; i < ui_click_area_count; i++) {
        const UiClickArea& a = ui_click_areas[i];
        if (a.kind == UI_CLICK_PANEL && a.y == squad_panel_top) l = a.x, t = a.y, r = a.x + a.w, b = a.y + a.h;
      }
      ASSERT_GT(r, l) << "the soldier panel";
    }
    // A soldier of the hangar between the columns with a part of him under it.
    int32_t behind = -1;
    float px = 0, py = 0;
    const float left = math_fmax(l, 490.0f), right = math_fmin(r, 1430.0f);  // between the columns
    for (int32_t i = 1; i < 4 && behind < 0; i++)
      if (i != squad_current_member && on_soldier_inside(i, left, t, right, b, &px, &py)) behind = i;
    ASSERT_GE(behind, 0) << "a soldier under it";
    if (c.page) {
      click(r - 30.0f, t + 28.0f);  // its button
      ASSERT_EQ(squad_detail_page, SQUAD_PAGE_NONE) << "closed by its button";
    } else {
      float x, hy, fy;
      ASSERT_TRUE(squad_member_screen_pos(squad_current_member, &x, &hy, &fy));
      click(x, fy - 20.0f);  // its soldier, below it
      ASSERT_EQ(squad_panel_open, 0) << "closed by a click on its soldier";
    }
    const int32_t current = squad_current_member;
    press(px, py);
    EXPECT_EQ(squad_current_member, current) << "a press on the closed one before a frame without it is drawn";
    EXPECT_EQ(squad_panel_open, 0);
    click(px, py);
    EXPECT_EQ(squad_current_member, behind) << "the first click on soldier " << behind << " at " << px << ", " << py;
    EXPECT_EQ(squad_panel_open, 1) << "his panel opens";
    input_click = 0;
  }
}

}  // namespace
