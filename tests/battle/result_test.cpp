// The result check per objective type (the winning condition, the losing one and one still
// open), simultaneous last deaths, the campaign finish and what a world battle's finish pays.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/duel.h"
#include "battle/loot.h"
#include "battle/result.h"
#include "battle/setup.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "battle_map.h"
#include "core/rng.h"
#include "data/rules.h"
#include "net/net.h"
#include "platform/plat.h"
#include "squad/squad.h"
#include "support/temp_dir.h"
#include "world/encounter.h"

// A soldier at (12, 12) and a machine at (12, 20); objective, turn and limit as given.
static void field(int obj, int turn, int limit) {
  battle_map_draw({});
  battle_turns_reset();
  battle_obj = obj;
  battle_turn = turn;
  battle_turn_limit = limit;
  battle_point_count = 0;
  battle_vip_unit = battle_exit_unit = -1;
  battle_exit_mode = battle_objective_exit_mode(obj);
  battle_put_unit(0, 0, 12, 12);
  battle_put_unit(5, 1, 12, 20);
}

static Unit* machine() { return &battle_units[1]; }
static Unit* soldier() { return &battle_units[0]; }
static void add_point(bool taken) {
  battle_points[battle_point_count++] = ObjectivePoint{5, 5, taken ? 1 : 0, 0};
}
static void add_vip(int kind, int x, int y, bool alive) {
  Unit* v = battle_put_unit(kind, 0, x, y);
  v->alive = alive;
  battle_vip_unit = battle_unit_count - 1;
}

TEST(ResultCheck, ObjectiveTable) {
  struct Case {
    const char* what;
    int obj, turn, limit;
    void (*setup)();
    int result;
  } cases[] = {
      {"0: machines left", 0, 3, 0, [] {}, 0},
      {"0: none left", 0, 3, 0, [] { machine()->alive = 0; }, 1},
      {"13: none left", 13, 3, 0, [] { machine()->alive = 0; }, 1},
      {"1: all points taken", 1, 3, 9, [] { add_point(true); }, 1},
      {"1: past the limit untaken", 1, 10, 9, [] { add_point(false); }, -1},
      {"1: open", 1, 9, 9, [] { add_point(false); }, 0},
      {"5: past the limit untaken", 5, 11, 10, [] { add_point(true); add_point(false); }, -1},
      {"2: freed person home", 2, 4, 0, [] { add_vip(20, 12, 1, true); }, 1},
      {"2: freed person dead", 2, 4, 0, [] { add_vip(20, 12, 9, false); }, -1},
      {"2: freed person on the way", 2, 4, 0, [] { add_vip(20, 12, 9, true); }, 0},
      {"3: past the limit", 3, 7, 6, [] {}, 1},
      {"3: open", 3, 6, 6, [] {}, 0},
      {"4: boss down", 4, 3, 0, [] { machine()->kind = 9; machine()->alive = 0; }, 1},
      {"4: boss up", 4, 3, 0, [] { machine()->kind = 9; }, 0},
      {"6: held past the limit", 6, 8, 7, [] { add_vip(17, 10, 0, true); }, 1},
      {"6: pilot dead", 6, 3, 7, [] { add_vip(17, 10, 0, false); }, -1},
      {"6: open", 6, 7, 7, [] { add_vip(17, 10, 0, true); }, 0},
      {"7: VIP at the far exit", 7, 3, 0, [] { add_vip(8, 12, 24, true); }, 1},
      {"7: VIP dead", 7, 3, 0, [] { add_vip(8, 12, 24, false); }, -1},
      {"7: VIP on the way", 7, 3, 0, [] { add_vip(8, 12, 14, true); }, 0},
      {"8: points taken, all in the zone", 8, 3, 0, [] { add_point(true); soldier()->cell_y = 1; }, 1},
      {"8: one soldier outside", 8, 3, 0, [] { add_point(true); }, 0},
      {"9: marked machine down", 9, 3, 0, [] { battle_vip_unit = 1; machine()->alive = 0; }, 1},
      {"9: marked machine up", 9, 3, 0, [] { battle_vip_unit = 1; }, 0},
      {"10: turn 5 all out", 10, 5, 15, [] { soldier()->cell_y = 24; }, 1},
      {"10: all out too early", 10, 4, 15, [] { soldier()->cell_y = 24; }, 0},
      {"10: past the limit", 10, 16, 15, [] {}, -1},
      {"11: held six turns", 11, 5, 11, [] { battle_held_turns = 6; }, 1},
      {"11: past the limit", 11, 12, 11, [] { battle_held_turns = 5; }, -1},
      {"11: open", 11, 11, 11, [] { battle_held_turns = 5; }, 0},
      {"12: exit unit out", 12, 3, 0, [] { soldier()->cell_y = 1; battle_exit_unit = 0; }, 1},
      {"12: open", 12, 3, 0, [] { battle_exit_unit = 0; }, 0},
      {"14: held past the limit", 14, 6, 5, [] { add_vip(20, 8, 14, true); }, 1},
      {"14: cleared after turn 2", 14, 3, 5, [] { add_vip(20, 8, 14, true); machine()->alive = 0; }, 1},
      {"14: cleared in turn 2", 14, 2, 5, [] { add_vip(20, 8, 14, true); machine()->alive = 0; }, 0},
      {"14: person dead", 14, 3, 5, [] { add_vip(20, 8, 14, false); }, -1},
  };
  for (const Case& c : cases) {
    field(c.obj, c.turn, c.limit);
    c.setup();
    EXPECT_EQ(battle_check_result(), c.result) << c.what;
  }
}

// The duel arena: the owner (the host, or in a guest's battle alone the host's squad) wins by
// holding the point twice and loses to the capture or past the arena's last turn. A squad whose
// player left never wins it from the side left alone; the side left alone still wins it.
TEST(ResultCheck, TheDuelArenaDecidesOnlyForTheSideLeftAlone) {
  struct Case {
    const char* what;
    int duel, left, hold, score, turn, result;
  } cases[] = {
      {"host, opponent playing: held", 1, 0, 2, 0, 9, 1},
      {"host, opponent playing: captured", 1, 0, 0, 8, 9, -1},
      {"host, opponent playing: past the last turn", 1, 0, 0, 0, 23, -1},
      {"host, opponent playing: open", 1, 0, 1, 7, 22, 0},
      {"host, opponent left: held", 1, 1, 2, 0, 9, 1},
      {"host, opponent left: captured", 1, 1, 0, 8, 9, 0},
      {"host, opponent left: past the last turn", 1, 1, 0, 0, 23, 0},
      {"guest alone: the host's squad held", 5, 1, 2, 0, 9, 0},
      {"guest alone: captured", 5, 1, 0, 8, 9, 1},
      {"guest alone: past the last turn", 5, 1, 0, 0, 23, 1},
      {"against the machines: captured", 4, 1, 0, 8, 9, -1},
  };
  for (const Case& c : cases) {
    field(0, c.turn, 0);
    battle_put_unit(1, 1, 14, 20);  // a soldier of the other side: the duel is not won by itself
    battle_duel = c.duel;
    duel_peer_timed_out = c.left;
    battle_score_mode = 1;
    battle_score_hold_count = c.hold;
    battle_score = c.score;
    battle_score_target = battle_score_start_turn = 8;
    EXPECT_EQ(battle_check_result(), c.result) << c.what;
  }
}

TEST(ResultCheck, MarksAndLastDeaths) {
  // Simultaneous last deaths: no soldier lives, no machine lives: lost.
  field(0, 3, 0);
  soldier()->alive = 0;
  machine()->alive = 0;
  EXPECT_EQ(battle_check_result(), -1);
  // ... unless the objective was already achieved.
  battle_achieved = 1;
  EXPECT_EQ(battle_check_result(), 1);
  field(0, 3, 0);
  battle_failed = 1;
  EXPECT_EQ(battle_check_result(), -1);
  // The escorted VIP is captured: a machine next to it and no soldier within two.
  field(0, 3, 0);
  battle_vip_rule = 1;
  add_vip(8, 12, 19, true);
  EXPECT_EQ(battle_check_result(), -1);
  battle_vip_rule = 0;
  // A hacked machine counts as an enemy.
  field(0, 3, 0);
  machine()->alive = 0;
  Unit* hacked = battle_put_unit(5, 0, 3, 3);
  (void)hacked;
  unit_hacked[2] = 1;
  EXPECT_EQ(battle_check_result(), 0);
}

TEST(CampaignEvents, EventFifteenStrikesTheSoldierOfTheSlotItDrew) {
  wmode = 0;
  squad_count = 4;
  const int slots[4] = {7, 2, 11, 5};
  for (int i = 0; i < 4; i++) squad_roster[i].name_index = slots[i];
  std::memset(base_event_counters, 0, sizeof base_event_counters);
  for (uint32_t seed : {0x1234567u, 0x9E3779B1u, 0x2545F491u}) {
    base_event_member_slot = -1;
    base_event_counters[15] = 0;
    rng_state = seed;
    int drawn = rng_int(4);
    uint32_t after = rng_state;
    rng_state = seed;
    char16_t text[200];
    text[0] = 0;
    battle_apply_campaign_event(text, text + 200, 15, 2);
    EXPECT_EQ(base_event_member_slot, slots[drawn]) << seed;
    EXPECT_EQ(rng_state, after) << "one draw, in the game generator's order";
    EXPECT_EQ(base_event_counters[15], 2);
    EXPECT_NE(text[0], 0) << "the bonus line is appended";
  }
}

// The flare a boarding set up goes with the battle: reached by a soldier with no machine near,
// it would win the next battle's check whatever its objective.
TEST(ResultCheck, AResetLeavesNoFlareOfTheLastBattle) {
  field(0, 3, 0);  // a machine left: open
  battle_flare = 1, battle_flare_x = 12, battle_flare_y = 12;  // under the soldier
  ASSERT_EQ(battle_check_result(), 1);
  battle_reset();
  field(0, 3, 0);
  EXPECT_EQ(battle_check_result(), 0);
}

TEST(BattleFinish, AWonFreeBattlePaysRaisesTheLevelAndReplacesTheFallen) {
  TempDir dir;
  plat_test_set_exe_path(dir.file("dunvarrowick").c_str());  // the squad save goes there
  wmode = 0;
  base_campaign_level = 3;
  squad_count = 2;
  unit_init_recruit(&squad_roster[0], 0);
  unit_init_recruit(&squad_roster[1], 1);
  field(0, 4, 0);
  Unit* fallen = battle_put_unit(1, 0, 14, 12);
  std::memcpy(&battle_units[1], fallen, sizeof *fallen);  // slot 1 is the second member
  battle_units[1].alive = 0;
  battle_unit_count = 2;
  battle_squad_count = 2;
  battle_squad_rows[0] = 0;
  battle_squad_rows[1] = 1;
  battle_units[0].kills = 3;
  battle_money = 7;
  battle_parts = 2;
  int32_t* profile = profile_get();
  profile[42] = 100;
  profile[43] = 0;
  const char16_t* old_name = squad_roster[1].name;
  battle_finish(1);
  // E = enemy level at campaign level 3 = 2: 8 x 2 + 7 + 35.
  EXPECT_EQ(profile[42], 100 + 16 + 7 + 35);
  EXPECT_EQ(profile[43], 1 + 2);
  EXPECT_EQ(base_campaign_level, 4);
  EXPECT_EQ(squad_roster[0].kills, 3);
  EXPECT_EQ(squad_roster[0].burning, 0);
  // A new recruit of the same kind took the row.
  EXPECT_EQ(squad_roster[1].kind, 1);
  EXPECT_NE(squad_roster[1].name, old_name);
  EXPECT_EQ(game_state, (uint32_t)BASE);
  plat_test_set_exe_path(nullptr);
}

// What the squad found (12 money, 2 parts) after the end screen's Next: online the server pays
// the battle and the client credits none of it, won or lost; offline a won battle pays it within
// its reward (at plain rates, exactly), a lost one does not. Each case is played twice from the
// same draws, once with the finds and once without, and the difference is what the finds paid.
TEST(BattleFinish, WhatTheSquadFoundIsPaidOnlyWithinAnOfflineWin) {
  TempDir dir;
  plat_test_set_exe_path(dir.file("dunvarrowick").c_str());  // the world save goes there
  plat_test_set_appdata_root(dir.file("appdata").c_str());
  for (int32_t i = 177; i <= 178; i++) data_rules[i] = 100;  // money and parts rewards at 100 %
  struct Case {
    const char* what;
    int online, won;
    int32_t money, parts;  // what the finds add
  } cases[] = {
      {"online, won", 1, 1, 0, 0},
      {"online, lost", 1, 0, 0, 0},
      {"offline, won", 0, 1, 12, 2},
      {"offline, lost", 0, 0, 0, 0},
  };
  // The money and parts a battle left the player with, from 100 and 5.
  auto finish = [](const Case& c, int32_t money, int32_t parts) {
    wmode = 1;
    online_mode = c.online;
    world_encounter_kind = 1;
    squad_count = 1;
    unit_init_recruit(&squad_roster[0], 0);
    field(0, 4, 0);
    battle_squad_count = 1;
    battle_squad_rows[0] = 0;
    game_state = c.won ? WIN : LOSE;
    battle_money = money;
    battle_parts = parts;
    profile_money = 100;
    profile_parts = 5;
    rng_state = 2024;
    battle_leave_end_screen(c.won);
    EXPECT_EQ(game_state, (uint32_t)WORLD) << c.what;
    return std::pair<int32_t, int32_t>{profile_money, profile_parts};
  };
  for (const Case& c : cases) {
    auto [money, parts] = finish(c, 12, 2);
    auto [money_without, parts_without] = finish(c, 0, 0);
    EXPECT_EQ(money - money_without, c.money) << c.what;
    EXPECT_EQ(parts - parts_without, c.parts) << c.what;
    if (c.online) {
      EXPECT_EQ(money, 100) << c.what << ": the money stays as it was";
      EXPECT_EQ(parts, 5) << c.what << ": the parts stay as they were";
    }
  }
  online_mode = wmode = 0;
  plat_test_set_appdata_root(nullptr);
  plat_test_set_exe_path(nullptr);
}
