// The roster's rules: the skill tree as transcribed, skill bonuses and lines, the stats formula
// with its worked example, selection, heroes, stockable items, prices and recovery.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app_main.h"
#include "app/clock.h"
#include "app/settings.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "platform/plat.h"
#include "net/net.h"
#include "squad/squad.h"
#include "world/world.h"

namespace {

// A soldier record of the kind and level with picks p[d] on tree levels d + 1.
Unit soldier(int32_t kind, int32_t level, std::initializer_list<int32_t> picks) {
  Unit u;
  std::memset(&u, 0, sizeof u);
  u.kind = kind;
  u.level = level;
  // The memset leaves 0 here, which is a real item id, so -1 has to be set by hand.
  u.item2 = -1;
  int32_t d = 0;
  for (int32_t c : picks) u.look |= c << (12 + 2 * d++);
  return u;
}

// These are globals that outlive a test, so each test that reads stats, prices or the roster calls
// this first. The slot of -1 cannot match the name_index of 0 that soldier() leaves, so no event
// penalty lands on a plain soldier.
void reset_base() {
  wmode = 0;
  squad_stats_neutral = 0;
  std::memset(base_upgrade_levels, 0, sizeof base_upgrade_levels);
  std::memset(base_event_counters, 0, sizeof base_event_counters);
  base_event_member_slot = -1;
}

TEST(SquadSkills, TreeIsTranscribedWhole) {
  // Column sums of the written tree (kind, amount, name for each choice) and the same sums
  // weighted by row number: a slip in any cell changes one of them.
  int64_t sum[6] = {}, weighted[6] = {};
  int32_t row = 0;
  for (int32_t c = 0; c < SKILL_CLASSES; c++) {
    for (int32_t l = 0; l < SKILL_TREE_LEVELS; l++) {
      // Counts on across classes and is raised before use, so the first row weighs 1; a weight of
      // 0 would hide an error there.
      row++;
      const SkillEntry* e = squad_skill_tree[c][l];
      int32_t v[6] = {e[0].kind, e[0].amount, e[0].name_at, e[1].kind, e[1].amount, e[1].name_at};
      for (int32_t k = 0; k < 6; k++) sum[k] += v[k], weighted[k] += (int64_t)v[k] * row;
    }
  }
  const int64_t want_sum[6] = {1121, 274, 575143, 1317, 423, 579033};
  // The weights catch what plain sums miss. If amounts 2 and 5 in rows 3 and 7 were swapped, the
  // sum would stay 7, but the weighted sum would go from 41 to 29.
  const int64_t want_weighted[6] = {41975, 8749, 19057234, 45115, 14096, 19352237};
  for (int32_t k = 0; k < 6; k++) {
    EXPECT_EQ(sum[k], want_sum[k]) << "column " << k;
    EXPECT_EQ(weighted[k], want_weighted[k]) << "column " << k;
  }
  // The class counts from 0, the tree level and the choice from 1; anything outside gives null, as
  // the last three checks show.
  const SkillEntry* e = squad_skill_entry(2, 8, 2);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kind, 29);
  EXPECT_EQ(e->amount, 20);
  EXPECT_EQ(e->name_at, 232);
  e = squad_skill_entry(7, 6, 1);
  EXPECT_EQ(e->kind, 32);
  EXPECT_EQ(e->name_at, 9985);
  EXPECT_EQ(squad_skill_entry(8, 1, 1), nullptr);
  EXPECT_EQ(squad_skill_entry(0, 0, 1), nullptr);
  EXPECT_EQ(squad_skill_entry(0, 1, 3), nullptr);
}

TEST(SquadSkills, BonusesFollowThePicksUpToLevelEight) {
  reset_base();
  // Class 0: level 1 choice 1 is kind 9 (1), level 7 choice 1 kind 9 (2).
  Unit u = soldier(0, 10, {1, 0, 0, 0, 0, 0, 1, 0});
  EXPECT_EQ(squad_skill_bonus(&u, 9), 3);
  u.level = 6;
  EXPECT_EQ(squad_skill_bonus(&u, 9), 1) << "level 7 not reached";
  Unit three = soldier(0, 8, {3, 2});
  EXPECT_EQ(squad_skill_bonus(&three, 9), 0) << "a pick of 3 counts as none";
  EXPECT_EQ(squad_skill_bonus(&three, 4), 3);
  Unit bare = soldier(1, 8, {});
  // Fills only the twelve bits below the picks, so a bonus here would mean that other parts of
  // look leak into the skills.
  bare.look = 0xFFF;
  EXPECT_EQ(squad_skill_bonus(&bare, 0), 0);
  Unit machine = soldier(5, 8, {1, 1});
  EXPECT_EQ(squad_skill_bonus(&machine, 9), 0);
  // Kind 25 is class 7; its level-1 first choice is kind 39 (1).
  Unit hacker = soldier(25, 1, {1});
  EXPECT_EQ(squad_skill_bonus(&hacker, 39), 1);
  EXPECT_EQ(squad_skill_points(&u), 5);  // level 6: tree levels 2..6 unpicked
  // The 3 on level 1 gives no bonus yet still uses up its level: 8 levels less 2 non-zero picks
  // leaves 6, not 7.
  EXPECT_EQ(squad_skill_points(&three), 6);
}

TEST(SquadSkills, WorkedExampleOfTheStats) {
  reset_base();
  base_upgrade_levels[0] = 1;
  base_upgrade_levels[2] = 2;
  Unit u = soldier(0, 5, {1, 2, 0, 1, 1});
  u.weapon = 0;
  squad_unit_stats(&u, 2);
  const UnitType& t = data_unit_types[0];
  EXPECT_EQ(u.accuracy, t.accuracy + 21);
  EXPECT_EQ(u.max_hp, t.hp + 6);
  // The record starts with hp 0, so this shows that working out the stats also fills the health to
  // its new maximum.
  EXPECT_EQ(u.hp, u.max_hp);
  EXPECT_EQ(u.mobility, t.mobility + 3);
}

TEST(SquadSkills, StatsFloorsEventsAndHeroes) {
  reset_base();
  Unit u = soldier(3, 0, {});
  u.name_index = 5;
  base_event_counters[15] = 1;
  base_event_member_slot = 5;
  squad_unit_stats(&u, 0);
  int32_t plain = data_unit_types[3].hp;
  // The event costs the soldier whose name_index matches the slot 3 health, with a floor of 2: 10
  // would become 7, but 4 becomes 2, not 1.
  EXPECT_EQ(u.max_hp, plain - 3 > 2 ? plain - 3 : 2);
  base_event_counters[15] = 0;

  // Mobility never falls below 2, whatever the gear grade.
  Unit slow = soldier(1, 0, {});
  squad_unit_stats(&slow, 3);
  EXPECT_GE(slow.mobility, 2);

  // Hero 0 (name slot 16) is of kind 0: a kind-1 soldier in that slot is no hero.
  data_rules[2607] = 4;
  Unit hero = soldier(0, 0, {});
  hero.name_index = 16;
  Unit impostor = soldier(1, 0, {});
  impostor.name_index = 16;
  EXPECT_EQ(squad_is_hero(&hero), 1);
  EXPECT_EQ(squad_is_hero(&impostor), 0);
  squad_unit_stats(&hero, 0);
  EXPECT_EQ(hero.max_hp, data_unit_types[0].hp + 4);
  data_rules[2607] = 0;
}

TEST(SquadSkills, SelectionIsTrimmed) {
  reset_base();
  squad_count = 5;
  for (int32_t i = 0; i < 8; i++) squad_selected[i] = i < 5;
  squad_current_member = 6;
  squad_trim_selection();
  // Five were selected and four stay: the trim keeps members from the front and drops the fifth.
  // The current member 6 lies outside a squad of 5 and falls back to 0.
  EXPECT_EQ(squad_selected[3], 1);
  EXPECT_EQ(squad_selected[4], 0);
  EXPECT_EQ(squad_current_member, 0);

  squad_count = 4;
  for (int32_t i = 0; i < 8; i++) squad_selected[i] = 0;
  // Bits 0 to 2 lock the first three members, so with nobody selected the trim picks member 3, the
  // first one free. reset_base does not clear this mask, hence the reset at the end.
  net_roster_lock_mask = 0x7;
  squad_trim_selection();
  EXPECT_EQ(squad_selected[3], 1) << "members 0..2 are locked";
  net_roster_lock_mask = 0;
}

TEST(SquadSkills, StockableItems) {
  // The cases sit on both ends of the accepted ranges, 0..11, 25..31 and 38..53, and just outside
  // them.
  struct Case {
    int32_t id, want;
  } cases[] = {{0, 1}, {11, 1}, {12, 0}, {24, 0}, {25, 1}, {31, 1}, {32, 0}, {37, 0},
               {38, 1}, {53, 1}, {54, 0}, {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(item_is_stockable(c.id), c.want) << c.id;
  reset_base();
  // Starts from an empty stash, so the count of 1 below can only come from the one accepted add.
  squad_stash_len = 0;
  EXPECT_EQ(squad_stash_add(33), 0);
  EXPECT_EQ(squad_stash_add(38), 1);
  EXPECT_EQ(squad_stash_count_item(38), 1);
}

TEST(SquadSkills, SkillLines) {
  // Lines are put together from pieces at fixed offsets in data_text. Clearing it first leaves
  // every piece not set here empty, so the expected strings hold only the words below.
  std::memset(data_text, 0, sizeof data_text);
  wstr_copy(data_text + 10192, u" acc");
  wstr_copy(data_text + 11200, u" mob");
  wstr_copy(data_text + 10567, u"Immune");
  wstr_copy(data_text + 11033, u"Crit ");
  wstr_copy(data_text + 10068, u"Surge ");
  wstr_copy(data_text + 11212, u"cd -");
  wstr_copy(data_text + 11240, u"cd less ");
  wstr_copy(data_text + 10122, u"Charges +");
  wstr_copy(data_text + 11263, u"Bot ");
  wstr_copy(data_text + 11271, u"Turret ");
  wstr_copy(data_text + 10229, u" hp");
  // Kind 4 amounts are in halves, so 3 reads +1.5 and 4 reads +2. Kind 9 changes its wording
  // between amounts 1 and 2, and kinds 9 and 23 also depend on the unit kind. Kind 41 gives an
  // empty line.
  struct Case {
    int32_t unit_kind;
    SkillEntry e;
    const char16_t* want;
  } cases[] = {
      {0, {0, 4, 0}, u"+4 acc"},      {0, {4, 3, 0}, u"+1.5 mob"},   {0, {4, 4, 0}, u"+2 mob"},
      {0, {17, 1, 0}, u"Immune"},     {1, {35, 20, 0}, u"Crit 20%"}, {0, {9, 2, 0}, u"Surge cd -2"},
      {0, {9, 1, 0}, u"Surge cd less 1"}, {18, {8, 2, 0}, u"Charges +2"}, {3, {9, 1, 0}, u"cd less 1"},
      {19, {23, 5, 0}, u"Bot 5 hp"},  {20, {23, 5, 0}, u"Turret 5 hp"}, {0, {41, 1, 0}, u""},
  };
  // The texts are English, which writes a half cell with a decimal point.
  cfg_language = 1;
  for (const Case& c : cases) {
    char16_t out[SQUAD_LINE_UNITS];
    squad_skill_text(out, c.unit_kind, &c.e);
    EXPECT_TRUE(wstr_equal(out, c.want)) << "kind " << c.e.kind << " amount " << c.e.amount;
  }
  cfg_language = 0;
}

TEST(SquadSkills, PricesAndRecovery) {
  reset_base();
  data_rules[118] = 200;
  // Item 4 takes its price from rule 118, while item 40 has its own in data_item_types.
  EXPECT_EQ(item_price(4), 200);
  EXPECT_EQ(item_price(40), data_item_types[40].price);
  wmode = 1;
  world_set_module_level(1, 5);
  EXPECT_EQ(item_price(4), 170);  // 200 x 85 x 100 / 10000
  world_set_module_level(1, 0);

  data_rules[116] = 7200;
  data_rules[117] = 600;
  world_set_module_level(3, 2);
  // Each level of module 3 takes rule 117 off rule 116: 7200 - 2 x 600 = 6000. At level 9 that
  // would be 1800, so the floor of 3600 applies.
  EXPECT_EQ(squad_recovery_seconds(), 6000);
  world_set_module_level(3, 9);
  EXPECT_EQ(squad_recovery_seconds(), 3600) << "never below an hour";
  world_set_module_level(3, 0);

  // Freezes the clock, so the remaining seconds below can be compared exactly.
  plat_test_set_file_time(true, 132000000000000000ull);
  app_clock_offset = 1000000 + 20000000;  // the game clock reads 1000000
  squad_start_recovery(2);
  // One bit per member, 1 << 2 for member 2. Module 3 is back at level 0, so the full 7200 seconds
  // run.
  EXPECT_EQ(squad_recovery_bits, 4);
  EXPECT_EQ(squad_recovery_left(2), 7200);
  EXPECT_EQ(squad_health_percent(2), 10);
  // The word holds the game time at which recovery ends. With 3600 of 7200 seconds left, health is
  // halfway from 10 to 100: 10 + 90 / 2 = 55.
  profile_words[PROFILE_RECOVERY + 2] = 1000000 + 3600;
  EXPECT_EQ(squad_health_percent(2), 55);
  squad_count = 4;
  squad_selected[2] = 0;
  // Member 2 is wounded but not selected, so he counts with argument 0 and not with 1.
  EXPECT_EQ(squad_count_wounded(0), 1);
  EXPECT_EQ(squad_count_wounded(1), 0);
  wmode = 0;
  EXPECT_EQ(squad_recovery_left(2), 0) << "nobody recovers in the campaign";
  plat_test_set_file_time(false, 0);
}

}  // namespace
