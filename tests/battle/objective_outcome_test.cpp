// Every objective type can be won and lost: a real battle is set up for the objective, the units
// are moved and struck by script (no auto-play), and the game's own per-frame step carries the
// result check through its hold into WIN or LOSE.
#include <gtest/gtest.h>

#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/operation.h"
#include "battle/result.h"
#include "battle/setup.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "campaign_battle.h"
#include "core/rng.h"
#include "mapgen_support.h"
#include "sound/sound.h"
#include "squad/goals.h"
#include "squad/squad.h"

namespace {

// A contract battle of the objective at campaign level 6 with a fresh squad of four (kinds 0..3).
bool start(int obj, uint32_t seed) {
  CampaignOffer offer{obj, 0, 0, 0, 0};
  battle_op_contract = 7;
  return campaign_battle_start(6, &offer, seed) && battle_obj == obj;
}

void put(int slot, int x, int y) {
  Unit* u = &battle_units[slot];
  u->cell_x = u->dest_x = x;
  u->cell_y = u->dest_y = y;
  u->pos_x = (float)x + 0.5f;
  u->pos_z = (float)y + 0.5f;
}

bool soldier(int i) {
  const Unit& u = battle_units[i];
  return u.side == 0 && u.alive && unit_kind_is_soldier(u.kind);
}

void strike(int i) {
  battle_units[i].alive = 0;
  battle_units[i].hp = 0;
  battle_units[i].dead_time = 0.001f;
}

void kill_enemies() {
  for (int i = 0; i < battle_unit_count; i++)
    if (battle_units[i].side != 0) strike(i);
}

void kill_squad() {
  for (int i = 0; i < battle_unit_count; i++)
    if (soldier(i)) strike(i);
}

// The machines' turn opens and the next player turn with it (nobody acts in between).
void next_turn() {
  act_clear();
  battle_begin_side_turn(1);
  act_clear();
  battle_begin_side_turn(0);
}

// Soldier 0 acts on every point in order (soldier 1, a trooper, on the points of objective 5).
void take_points() {
  int s = battle_obj == 5 ? 1 : 0;
  for (int p = 0; p < battle_point_count; p++) {
    put(s, battle_points[p].cell_x, battle_points[p].cell_y - 1);
    battle_units[s].ap = 2;
    battle_point_action(s);
  }
}

// Every living soldier in the exit zone of the objective.
void squad_to_exit() {
  int n = 0;
  for (int i = 0; i < battle_unit_count; i++) {
    if (!soldier(i)) continue;
    put(i, 9 + n, battle_exit_mode == 2 ? 24 : 1);
    n++;
  }
}

// Runs the per-frame step until the battle is no longer in PLAY: 1 WIN, -1 LOSE, 0 still open.
int settle() {
  for (int f = 0; f < 400 && game_state == PLAY; f++) app_update(1.0f / 30.0f);
  return game_state == WIN ? 1 : game_state == LOSE ? -1 : 0;
}

struct Case {
  int obj;
  void (*win)();
  void (*lose)();
};

int vip() { return battle_vip_unit; }

const Case kCases[] = {
    {0, kill_enemies, kill_squad},
    {1, take_points, [] { for (int t = 0; t <= 9; t++) next_turn(); }},
    // The freed person becomes the VIP and must reach the near edge.
    {2,
     [] {
       take_points();
       ASSERT_GE(vip(), 0) << "the freed person is the VIP";
       put(vip(), 12, 1);
     },
     [] {
       take_points();
       ASSERT_GE(vip(), 0);
       strike(vip());
     }},
    {3, [] { for (int t = 0; t <= 6; t++) next_turn(); }, kill_squad},
    {4,
     [] {
       for (int i = 0; i < battle_unit_count; i++)
         if (battle_units[i].kind == 9) strike(i);
     },
     kill_squad},
    {5, take_points, [] { for (int t = 0; t <= 10; t++) next_turn(); }},
    {6, [] { for (int t = 0; t <= 7; t++) next_turn(); }, [] { strike(vip()); }},
    {7, [] { put(vip(), 12, 24); }, [] { strike(vip()); }},
    {8,
     [] {
       take_points();
       squad_to_exit();
     },
     [] {
       // The extraction is called and nobody stands in the exit zone when the craft comes.
       take_points();
       for (int i = 0; i < 4; i++) put(i, 10 + i, 10);
       for (int t = 0; t <= 6; t++) next_turn();
     }},
    {9, [] { strike(vip()); },
     [] {
       put(vip(), 12, 24);
       next_turn();
     }},
    {10,
     [] {
       for (int t = 0; t < 4; t++) next_turn();
       squad_to_exit();
     },
     [] { for (int t = 0; t <= 15; t++) next_turn(); }},
    {11,
     [] {
       kill_enemies();
       for (int p = 0; p < battle_point_count; p++) put(p, battle_points[p].cell_x, battle_points[p].cell_y - 1);
       for (int t = 0; t < 4; t++) next_turn();
     },
     [] { for (int t = 0; t <= 11; t++) next_turn(); }},
    {12,
     [] {
       take_points();
       ASSERT_GE(battle_exit_unit, 0);
       put(battle_exit_unit, 12, 1);
     },
     kill_squad},
    {13, kill_enemies, kill_squad},
    {14,
     [] {
       for (int t = 0; t < 2; t++) next_turn();
       kill_enemies();
     },
     [] { strike(vip()); }},
    {15,
     [] {
       for (int s = 0; s < 5 && !battle_achieved; s++) mission_stage_done();
     },
     kill_squad},
    // A type no table knows wins once its (zero) turn limit has passed, and is lost with the squad.
    {16, [] {}, kill_squad},
};

}  // namespace

TEST(ObjectiveOutcome, EveryObjectiveTypeCanBeWonAndLostInASetUpBattle) {
  for (const Case& c : kCases) {
    for (int want : {1, -1}) {
      SCOPED_TRACE(testing::Message() << "objective " << c.obj << (want > 0 ? " won" : " lost"));
      ASSERT_TRUE(start(c.obj, 0x5EED0000u + (uint32_t)c.obj)) << "the battle starts";
      if (c.obj == 6 || c.obj == 7 || c.obj == 9 || c.obj == 14) { ASSERT_GE(battle_vip_unit, 0) << "the set-up's VIP"; }
      EXPECT_EQ(battle_check_result(), c.obj == 16 ? 1 : 0) << "undecided at the start";
      (want > 0 ? c.win : c.lose)();
      EXPECT_EQ(settle(), want);
    }
  }
}
