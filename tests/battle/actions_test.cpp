// The action stack and its playback: every kind from push to done, the full stack, walks with
// reactions pushed over them, cancelled walks, the lean-out curve and the shot's random draws.
#include <gtest/gtest.h>

#include <cstring>

#include "app/game_state.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "battle_map.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/rules.h"
#include "data/tables.h"
#include "scene/fx.h"

static const float kDt = 1.0f / 30.0f;

// Plays the stack until it is empty; the frames it took (-1 when it did not finish in 20 s).
static int play_out() {
  for (int f = 1; f <= 600; f++) {
    act_play_top(kDt);
    if (battle_action_count == 0) return f;
  }
  return -1;
}

static void setup_field() {
  battle_rules_defaults();
  battle_map_draw({});
  game_state = PLAY;
  act_clear();
  std::memset(unit_turn_bits, 0, sizeof unit_turn_bits);
}

TEST(ActionPlayback, EachKindFromPushToDone) {
  struct Case {
    int kind;
    float seconds;  // when it is done, at the latest
    int end_x, end_y;
    float facing;   // expected facing_target of the actor afterwards (NaN: not checked)
    int target_hp;  // the target's hp at the end (-1 not checked)
  } cases[] = {
      {ACT_WALK, 1.2f, 8, 5, MATH_HALF_PI, -1},
      {ACT_ATTACK, 1.5f, 5, 5, -1.0f, 3},
      {ACT_THROW, 2.05f, 5, 5, -1.0f, -1},
      {ACT_HEAL, 0.85f, 5, 5, -1.0f, 5},
      {ACT_PAUSE, 0.55f, 5, 5, -1.0f, -1},
      {ACT_BARRAGE, 2.35f, 5, 5, -1.0f, -1},
      {ACT_SLIDE, 0.3f, 5, 5, -1.0f, -1},
  };
  for (const Case& c : cases) {
    setup_field();
    Unit* u = battle_put_unit(0, 0, 5, 5);
    u->ap = 2;
    Unit* t = battle_put_unit(5, 1, 5, 9);
    t->hp = 5;
    Action* a = nullptr;
    if (c.kind == ACT_WALK) {
      bmap_reach_map(u, 20);
      ASSERT_EQ(unit_order_walk(0, 8, 5, 1), 1);
      EXPECT_EQ(u->dest_x, 8);
      EXPECT_EQ(unit_turn_bits[0] & 3, 2);  // acted, did not stand still
    } else {
      a = act_push(c.kind, 0);
      ASSERT_NE(a, nullptr);
      a->target = 1;
      a->cell_x = 5;
      a->cell_y = 9;
      a->wait = 0.5f;
      if (c.kind == ACT_ATTACK) {
        a->hit = 1;
        a->damage = 2;
      }
      if (c.kind == ACT_HEAL) {
        a->target = 1;
        t->side = 0;
        t->hp = 1;
      }
      if (c.kind == ACT_SLIDE) u->pos_x = 4.9f;
    }
    int frames = play_out();
    ASSERT_GT(frames, 0) << "kind " << c.kind;
    EXPECT_LE(frames * kDt, c.seconds + 1e-3f) << "kind " << c.kind;
    EXPECT_EQ(u->cell_x, c.end_x) << "kind " << c.kind;
    EXPECT_EQ(u->cell_y, c.end_y) << "kind " << c.kind;
    EXPECT_FLOAT_EQ(u->pos_x, c.end_x + 0.5f) << "kind " << c.kind;
    EXPECT_FLOAT_EQ(u->pos_z, c.end_y + 0.5f) << "kind " << c.kind;
    if (c.facing >= 0.0f) { EXPECT_NEAR(u->facing_target, c.facing, 1e-4f) << "kind " << c.kind; }
    if (c.kind == ACT_ATTACK || c.kind == ACT_THROW) {
      // Turned toward the target (straight down +z).
      EXPECT_NEAR(math_wrap_angle(u->facing_target), 0.0f, 1e-3f) << "kind " << c.kind;
    }
    if (c.target_hp >= 0) { EXPECT_EQ(t->hp, c.target_hp) << "kind " << c.kind; }
    EXPECT_EQ(u->ap, 2) << "playback never spends action points, kind " << c.kind;
  }
}

TEST(ActionPlayback, APushOntoAFullStackIsRefusedAndSpendsNothing) {
  setup_field();
  Unit* u = battle_put_unit(0, 0, 5, 5);
  u->ap = 2;
  u->overwatch = 1;
  for (int i = 0; i < ACTION_SLOTS; i++) {
    Action* a = act_push(ACT_PAUSE, 0);
    ASSERT_NE(a, nullptr);
    a->wait = 1.0f + i;
  }
  EXPECT_EQ(act_push(ACT_PAUSE, 0), nullptr);
  bmap_reach_map(u, 20);
  EXPECT_EQ(unit_order_walk(0, 8, 5, 0), 0);
  EXPECT_EQ(battle_action_count, ACTION_SLOTS);
  EXPECT_FLOAT_EQ(battle_actions[ACTION_SLOTS - 1].wait, (float)ACTION_SLOTS);  // the top is untouched
  EXPECT_EQ(u->dest_x, 5);
  EXPECT_EQ(u->overwatch, 1);
  EXPECT_EQ(unit_turn_bits[0], 0);
  EXPECT_EQ(u->ap, 2);
}

TEST(ActionPlayback, AWalkArrivingUnderAReactionIsTakenFromTheMiddle) {
  setup_field();
  data_rules[1396] = 1;  // the combat switch
  data_rules[1413] = 1;  // the melee reaction
  Unit* mover = battle_put_unit(5, 1, 5, 5);
  mover->alerted = 1;
  Unit* blade = battle_put_unit(0, 0, 4, 5);
  blade->weapon = 20;
  data_item_types[20].item_class = 3;
  data_item_types[20].damage_max = 3;
  Action* bottom = act_push(ACT_PAUSE, 1);
  bottom->wait = 9.0f;
  bmap_reach_map(mover, 20);
  ASSERT_EQ(unit_order_walk(0, 6, 5, 0), 1);
  for (int f = 0; f < 30 && battle_actions[battle_action_count - 1].kind == ACT_WALK; f++) act_play_top(kDt);
  // The last step walked away from the blade: the strike is on top, the walk is gone and the
  // pause below keeps its place.
  ASSERT_EQ(battle_action_count, 2);
  EXPECT_EQ(battle_actions[0].kind, ACT_PAUSE);
  EXPECT_FLOAT_EQ(battle_actions[0].wait, 9.0f);
  EXPECT_EQ(battle_actions[1].kind, ACT_ATTACK);
  EXPECT_EQ(battle_actions[1].actor, 1);
  EXPECT_EQ(battle_actions[1].target, 0);
  EXPECT_EQ(battle_actions[1].mode, 1);
  EXPECT_EQ(mover->cell_x, 6);
}

TEST(ActionPlayback, AReactionPushedDuringAWalkPlaysFirstThenTheWalkGoesOn) {
  setup_field();
  Unit* u = battle_put_unit(0, 0, 5, 5);
  bmap_reach_map(u, 20);
  ASSERT_EQ(unit_order_walk(0, 9, 5, 0), 1);
  for (int f = 0; f < 9; f++) act_play_top(kDt);  // about one cell
  int x_mid = u->cell_x;
  Action* r = act_push(ACT_PAUSE, 1);
  r->wait = 0.2f;
  float pos = u->pos_x;
  act_play_top(kDt);
  EXPECT_FLOAT_EQ(u->pos_x, pos);  // the walker waits
  EXPECT_EQ(play_out() > 0, true);
  EXPECT_GT(u->cell_x, x_mid);
  EXPECT_EQ(u->cell_x, 9);
}

TEST(ActionPlayback, ACancelledWalkPopsWithoutMoving) {
  setup_field();
  Unit* u = battle_put_unit(0, 0, 5, 5);
  bmap_reach_map(u, 20);
  ASSERT_EQ(unit_order_walk(0, 9, 5, 0), 1);
  battle_actions[0].arrived = 1;
  act_play_top(kDt);
  EXPECT_EQ(battle_action_count, 0);
  EXPECT_FLOAT_EQ(u->pos_x, 5.5f);
  EXPECT_EQ(u->cell_x, 5);
}

TEST(ActionPlayback, LeanCurve) {
  struct Case {
    float t, f;
  } cases[] = {{0.0f, 0.0f}, {0.15f, 0.5f}, {0.3f, 1.0f}, {0.5f, 1.0f}, {0.975f, 0.5f}, {1.15f, 0.0f}, {2.0f, 0.0f}};
  for (const Case& c : cases) EXPECT_NEAR(act_lean_curve(c.t), c.f, 1e-5f) << c.t;
}

TEST(ActionPlayback, TracerCountsByLookCode) {
  struct Case {
    int item, shots, look, count;
  } cases[] = {
      {0, 0, 1, 6}, {2, 0, 2, 1}, {6, 0, 3, 1}, {7, 0, 4, 3}, {9, 0, 5, 0}, {9, 4, 5, 0},
      {36, 0, 7, 2}, {39, 0, 8, 1}, {4, 0, 0, 4}, {30, 0, 0, 5}, {29, 0, 0, 2}, {3, 0, 0, 3}, {3, 2, 0, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(act_tracer_look(c.item), c.look) << c.item;
    EXPECT_EQ(act_tracer_count(c.item, c.shots), c.count) << c.item;
  }
}

// A shot moves the game generator the same way whether the tracer pool is empty or full, so a
// retried battle replays the same draws however long earlier beams lived.
TEST(ActionPlayback, AShotDrawsTheSameWhateverTheTracerPoolHolds) {
  uint32_t after[2];
  for (int full = 0; full < 2; full++) {
    setup_field();
    battle_put_unit(0, 0, 5, 5)->weapon = 0;  // look code 1: six pellets
    battle_put_unit(5, 1, 5, 9);
    fx_tracer_count = full ? FX_TRACERS : 0;
    rng_state = 12345;
    Action* a = act_push(ACT_ATTACK, 0);
    a->target = 1;
    for (int f = 0; f < 18; f++) act_play_top(kDt);  // past 0.55 s, before the hit
    after[full] = rng_state;
    EXPECT_EQ(fx_tracer_count, full ? FX_TRACERS : 6);
  }
  EXPECT_EQ(after[0], after[1]);
  // The game generator gives each of the six pellets its scatter (two draws), then the pad:
  // 30 + 25 + 30.
  uint32_t s = 12345;
  rng_state = s;
  for (int i = 0; i < 6 * 2 + 85; i++) rng_next();
  EXPECT_EQ(after[0], rng_state);
}

// A vehicle shifting with its crew pushes a slide for itself first and one per rider above it. The
// riders' places follow the carrier every frame, so a rider's slide must not wait for the carrier's
// slide below it: the stack drains and everyone stands on the new cells.
TEST(ActionPlayback, ACarrierAndItsRidersSlideTogether) {
  setup_field();
  Unit* c = battle_put_unit(0, 30, 5, 5);
  Unit* r = battle_put_unit(1, 31, 6, 5);
  unit_carrier_link[0] = 1;
  unit_carrier_link[1] = 1;
  for (int i = 0; i < 2; i++) {
    Unit* u = &battle_units[i];
    u->cell_y = u->dest_y = 6;
    ASSERT_NE(act_push(ACT_SLIDE, i), nullptr);
  }
  int frames = -1;
  for (int f = 1; f <= 600 && frames < 0; f++) {
    act_play_top(kDt);
    unit_update_riders(kDt);
    if (battle_action_count == 0) frames = f;
  }
  ASSERT_GT(frames, 0);
  EXPECT_FLOAT_EQ(c->pos_z, 6.5f);
  EXPECT_FLOAT_EQ(r->pos_z, 6.5f);
  EXPECT_FLOAT_EQ(r->pos_x, 6.5f);
  unit_carrier_link[0] = unit_carrier_link[1] = 0;
}
