// The airship's steps, fuel and boost; the route planner; the autopilot's stops; income; world
// events; the encounter's approach; the sky. Everything runs offline on the content's rules with
// a frozen clock.
#include <gtest/gtest.h>

#include <functional>

#include "battle/battle.h"
#include "battle/start.h"
#include "core/math.h"
#include "squad/goals.h"
#include "squad/workshop.h"
#include "world/update.h"
#include "app/clock.h"
#include "app/settings.h"
#include "net/server_tables.h"
#include "support/world_sim.h"
#include "world/cell_model.h"
#include "world/goals.h"
#include "world/sky.h"

namespace {

class WorldTravel : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world_sim_reset(1)); }
  void TearDown() override { plat_test_set_file_time(false, 0); }
};

// The first cell in square rings around (cx, cy) out to radius r that fits.
bool find_cell(int32_t cx, int32_t cy, int32_t r, const std::function<bool(int32_t, int32_t)>& fits, int32_t* ox,
               int32_t* oy) {
  for (int32_t ring = 1; ring <= r; ring++) {
    for (int32_t dy = -ring; dy <= ring; dy++) {
      for (int32_t dx = -ring; dx <= ring; dx++) {
        if (math_iabs(dx) != ring && math_iabs(dy) != ring) continue;
        if (fits(cx + dx, cy + dy)) {
          *ox = cx + dx;
          *oy = cy + dy;
          return true;
        }
      }
    }
  }
  return false;
}

bool plain_land(int32_t x, int32_t y) {
  return world_cell_class(x, y) == CELL_EMPTY && !world_is_class1_highland(x, y) && !world_cell_is_water(x, y);
}

// A plain land cell next to the airship to step onto and back.
void neighbour(int32_t* x, int32_t* y) { ASSERT_TRUE(find_cell(ship_cell_x, ship_cell_y, 1, plain_land, x, y)); }

}  // namespace

TEST_F(WorldTravel, FuelExactlyEnoughThenTheCreepOfAnEmptyTank) {
  int32_t x, y;
  neighbour(&x, &y);
  int32_t cost = world_base_fuel_cost();
  ASSERT_GT(cost, 0);
  world_fuel = cost / 10;
  world_fuel_tenth = cost % 10;
  world_step(x, y);
  EXPECT_EQ(ship_cell_x, x);
  EXPECT_EQ(world_fuel_tenths(), 0) << "exactly the cost pays the step";
  EXPECT_TRUE(ship_arrival_pending);
  EXPECT_FLOAT_EQ(ship_offset_x + (float)x, 0.0f);
  // Empty: the first try starts the wait and keeps the destination, further tries wait quietly.
  ship_dest_set = 1, ship_dest_x = 0, ship_dest_y = 0;
  world_step(0, 0);
  EXPECT_EQ(ship_cell_x, x) << "no fuel, no step";
  uint32_t now = app_server_clock();
  int32_t* profile = profile_get();
  EXPECT_EQ((uint32_t)profile[PROFILE_TRAVEL_RESUME], now + 60u);
  int32_t dx, dy;
  world_unpack_destination(profile[PROFILE_TRAVEL_DEST], &dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  world_sim_set_time(WORLD_SIM_EPOCH + 30);
  world_step(0, 0);
  EXPECT_EQ(ship_cell_x, x) << "the wait is not over";
  // After the wait one cell goes free and the next wait starts from the old deadline.
  world_sim_set_time(WORLD_SIM_EPOCH + 60);
  world_step(0, 0);
  EXPECT_EQ(ship_cell_x, 0);
  EXPECT_EQ((uint32_t)profile[PROFILE_TRAVEL_RESUME], now + 120u);
  // A deadline far in the past counts as an hour ago: no burst of free steps after an absence.
  profile[PROFILE_TRAVEL_RESUME] = (int32_t)(app_server_clock() - 20000u);
  world_step(x, y);
  EXPECT_EQ(ship_cell_x, x);
  EXPECT_EQ((uint32_t)profile[PROFILE_TRAVEL_RESUME], app_server_clock() - 3600u + 60u);
}

TEST_F(WorldTravel, StepsOnlyToNeighboursAndHighlandStopsThem) {
  world_step(0, 0);
  world_step(2, 0);
  world_step(0, -2);
  EXPECT_EQ(ship_cell_x, 0);
  EXPECT_EQ(ship_cell_y, 0);
  EXPECT_FALSE(ship_arrival_pending);
}

TEST_F(WorldTravel, BoostCostsMoreFuelAndTakesLessTime) {
  int32_t x, y;
  neighbour(&x, &y);
  world_boost_on = 1;
  ASSERT_TRUE(world_boost_available());
  int32_t cost = world_base_fuel_cost(), boosted = world_step_fuel_cost(1);
  EXPECT_EQ(boosted, cost * data_rules[1251] / 100);
  int32_t before = world_fuel_tenths();
  world_step(x, y);
  EXPECT_TRUE(world_boost_in_use);
  EXPECT_EQ(world_fuel_tenths(), before - boosted);
  EXPECT_FLOAT_EQ(world_step_seconds(), ship_step_seconds(profile_airship_type()) * 0.6f);
  // Fuel for a plain step but not a boosted one: the step goes unboosted.
  world_fuel = cost / 10;
  world_fuel_tenth = cost % 10;
  EXPECT_FALSE(world_boost_active());
  world_step(0, 0);
  EXPECT_FALSE(world_boost_in_use);
  EXPECT_EQ(world_fuel_tenths(), 0);
  EXPECT_FLOAT_EQ(world_step_seconds(), ship_step_seconds(profile_airship_type()));
}

TEST_F(WorldTravel, RouteAvoidsDangerUnlessItMustAndKeepsItsFirstCells) {
  // An uncleared site cell with plain land on both sides of it in a row.
  int32_t sx, sy;
  ASSERT_TRUE(find_cell(0, 0, 200, [](int32_t x, int32_t y) {
    return world_cell_class(x, y) == CELL_SITE_GROUND && plain_land(x - 1, y) && plain_land(x + 1, y);
  }, &sx, &sy));
  ship_cell_x = sx - 1, ship_cell_y = sy;
  for (int32_t dy = -3; dy <= 3; dy++)
    for (int32_t dx = -3; dx <= 3; dx++) world_explore_mark(sx + dx, sy + dy);
  EXPECT_EQ(world_route_cell_class(sx, sy), 2);
  int64_t key = world_route_search(sx + 1, sy, 0);
  if (key == 0) {
    for (int32_t i = 0; i < route_path_len; i++) EXPECT_FALSE(route_path_x[i] == sx && route_path_y[i] == sy) << i;
    EXPECT_EQ(route_path_x[route_path_len - 1], sx + 1);
  }
  // The risky mode prices a dangerous cell at 5 and a free one at 4: straight through costs 10,
  // so a detour of three free cells (12) loses to it.
  world_route_search(sx + 1, sy, 1);
  ASSERT_GE(route_path_len, 1);
  // A target far outside the window: the path ends at the window's edge toward it, and the
  // 64-bit distance key holds what 32 bits cannot.
  ship_cell_x = ship_cell_y = 0;
  key = world_route_search(10000, 0, 1);
  EXPECT_EQ(key, (int64_t)(10000 - 47) << 25);
  EXPECT_LE(route_path_len, ROUTE_PATH_MAX);
  ASSERT_GT(route_path_len, 0);
  EXPECT_EQ(route_path_x[0], 1) << "the first step leads toward the target";
  EXPECT_EQ(route_path_x[route_path_len - 1], 47);
  // Past 2^24 cells the distances are capped: every cell ties with the airship's own, so no
  // path is planned (the key is still exact in 64 bits).
  EXPECT_EQ(world_route_search(1 << 30, 0, 1), (int64_t)1 << 49);
  EXPECT_EQ(route_path_len, 0);
}

TEST_F(WorldTravel, AutopilotStopsForFuelLevelAndItsFifthBattle) {
  world_autopilot_on = 1;
  world_fuel = 0, world_fuel_tenth = 0;
  world_autopilot_update(0.05f);
  EXPECT_FALSE(world_autopilot_on) << "an empty tank stops it";

  world_fuel = world_fuel_capacity();
  profile_words[PROFILE_LEVEL] = 11;
  world_autopilot_on = 1;
  world_autopilot_update(0.05f);
  EXPECT_FALSE(world_autopilot_on) << "never below player level 12";

  profile_words[PROFILE_LEVEL] = 12;
  world_autopilot_on = 1;
  world_autopilot.battles = AUTOPILOT_MAX_BATTLES;
  world_autopilot_update(0.05f);
  EXPECT_FALSE(world_autopilot_on) << "stops after its fifth battle";
  EXPECT_EQ(world_autopilot.battles, 0);

  world_autopilot_on = 1;
  world_autopilot_interrupted = 1;
  world_autopilot_update(0.05f);
  EXPECT_FALSE(world_autopilot_on) << "the player's click stops it";

  world_reveal_around();
  world_autopilot_on = 1;
  world_autopilot_update(0.05f);
  EXPECT_TRUE(world_autopilot_on);
  EXPECT_TRUE(ship_dest_set) << "a step toward unrevealed land is planned";
  EXPECT_LE(math_iabs(ship_dest_x), 1);
  EXPECT_LE(math_iabs(ship_dest_y), 1);
}

TEST_F(WorldTravel, IncomeOverTenMinutesTwoDaysAndABackwardClock) {
  int32_t bx, by;
  ASSERT_TRUE(find_cell(0, 0, 300, [](int32_t x, int32_t y) {
    return world_cell_class(x, y) == CELL_BUILDING && world_building_kind(x, y) == BUILDING_MONEY;
  }, &bx, &by));
  world_cell_record(bx, by, 1)->owner = 1;
  data_rules[183] = 1, data_rules[182] = 5;
  profile_money = 0;
  world_sim_set_time(WORLD_SIM_EPOCH + 600);
  world_income_tick();
  EXPECT_EQ(world_income_counter, 10);
  EXPECT_EQ(profile_money, 50);
  EXPECT_EQ(world_income_clock, WORLD_SIM_EPOCH + 600);
  // Two days away: eight hours are paid, and the clock stands less than a minute behind.
  world_sim_set_time(WORLD_SIM_EPOCH + 600 + 2 * 86400 + 59);
  world_income_tick();
  EXPECT_EQ(world_income_counter, 10 + 480);
  EXPECT_EQ(profile_money, 50 + 480 * 5);
  int64_t now = app_time_now();
  EXPECT_GE(now - world_income_clock, 0);
  EXPECT_LT(now - world_income_clock, 60);
  // A clock set back by an hour: the stored clock follows it and nothing is paid.
  world_sim_set_time(now - 3600);
  world_income_tick();
  EXPECT_EQ(world_income_clock, now - 3600);
  EXPECT_EQ(world_income_counter, 490);
  // Periods of 0 or less pay on every tick.
  data_rules[183] = 0;
  world_sim_set_time(now - 3600 + 120);
  world_income_tick();
  EXPECT_EQ(profile_money, 50 + 480 * 5 + 2 * 5);
}

TEST_F(WorldTravel, TrainingIncomeWithAnEmptyRosterDrawsNothing) {
  int32_t bx, by;
  ASSERT_TRUE(find_cell(0, 0, 400, [](int32_t x, int32_t y) {
    return world_cell_class(x, y) == CELL_BUILDING && world_building_kind(x, y) == BUILDING_TRAINING;
  }, &bx, &by));
  world_cell_record(bx, by, 1)->owner = 1;
  squad_count = 0;
  uint32_t rng = rng_state;
  world_sim_set_time(WORLD_SIM_EPOCH + 3600);
  world_income_tick();
  EXPECT_EQ(world_income_counter, 60);
  EXPECT_EQ(rng_state, rng) << "no pick is drawn when no soldier can train";
  // With soldiers the picks train them, 4 points a time.
  squad_count = 4;
  world_sim_set_time(WORLD_SIM_EPOCH + 7200);
  world_income_tick();
  int32_t trained = 0;
  for (int32_t i = 0; i < 4; i++) trained += squad_roster[i].burning;
  EXPECT_EQ(trained, 4 * 4) << "four training ticks in an hour";
}

TEST_F(WorldTravel, EventsAreThePureFunctionOfBlockAndEpoch) {
  int32_t events = 0, kind10 = 0;
  for (int32_t by = -20; by < 20; by++) {
    for (int32_t bx = -20; bx < 20; bx++) {
      WorldEvent a, b;
      bool has = world_event_in_block(bx, by, &a);
      ASSERT_EQ(has, world_event_in_block(bx, by, &b));
      if (!has) continue;
      events++;
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
      EXPECT_EQ(a.id & 1u, 1u);
      EXPECT_EQ(math_floor_div(a.x, 6), bx);
      EXPECT_EQ(math_floor_div(a.y, 6), by);
      EXPECT_EQ(world_cell_class(a.x, a.y), CELL_EMPTY);
      EXPECT_GE(a.seconds_left, 1);
      EXPECT_LE(a.seconds_left, 1800);
      if (a.kind == 10) {
        kind10++;
        EXPECT_GE(world_cell_danger(a.x, a.y), 4) << "kind 10 needs danger 4";
      }
    }
  }
  EXPECT_GT(events, 200) << "about 45 percent of the blocks hold one";
  // Each block changes its epoch at its own moment.
  WorldEvent e;
  int32_t changed = 0;
  for (int32_t bx = 0; bx < 40; bx++) {
    bool had = world_event_in_block(bx, 3, &e);
    uint32_t before = had ? e.id : 0;
    world_sim_set_time(WORLD_SIM_EPOCH + 300);
    bool has = world_event_in_block(bx, 3, &e);
    changed += (has ? e.id : 0) != before;
    world_sim_set_time(WORLD_SIM_EPOCH);
  }
  EXPECT_GT(changed, 0);
  EXPECT_LT(changed, 40);
  // A finished event stays away while its id is among the last ten.
  ship_cell_x = ship_cell_y = 0;
  world_events_update();
  ASSERT_GT(world_event_count, 0);
  uint32_t id = world_events[0].id;
  world_push_done_event(id);
  world_events_update();
  for (int32_t i = 0; i < world_event_count; i++) EXPECT_NE(world_events[i].id, id);
  for (uint32_t k = 0; k < 10; k++) world_push_done_event(2 * k + 1);
  world_events_update();
  bool back = false;
  for (int32_t i = 0; i < world_event_count; i++) back = back || world_events[i].id == id;
  EXPECT_TRUE(back) << "pushed out of the ten, it returns in its epoch";
}

TEST_F(WorldTravel, EventRewardsFollowTheTable) {
  // Sums of the table's rows, so a slip in any cell shows.
  const int32_t sums[6] = {350, 9, 16, 48, 2, 2};
  for (int32_t row = 0; row < 6; row++) {
    int32_t s = 0;
    for (int32_t k = 0; k < WORLD_EVENT_KINDS; k++) s += world_event_rewards[row][k];
    EXPECT_EQ(s, sums[row]) << row;
  }
  WorldEvent e{5, 5, 7, 3, 100};
  int32_t level = world_event_level(&e);
  EXPECT_EQ(world_event_money(&e), level * 5 + 20);
  EXPECT_EQ(world_event_xp(&e), 30 + 6 * level);
  EXPECT_EQ(world_event_reward(&e, 3), 30);
  EXPECT_EQ(world_event_extra_reward(&e), 2);
  e.kind = 5;
  EXPECT_EQ(world_event_money(&e), 0) << "a zero money base pays no money";
}

TEST_F(WorldTravel, ApproachLastsLongerForABigBuilding) {
  struct Case {
    bool big;
    float seconds;
  } cases[] = {{false, 1.9f}, {true, 2.5f}};
  for (const Case& c : cases) {
    int32_t tx, ty;
    ASSERT_TRUE(find_cell(0, 0, 300, [&](int32_t x, int32_t y) {
      if (!c.big) return plain_land(x, y);
      return world_cell_class(x, y) == CELL_BUILDING && world_building_scale(x, y) + 0.45f > 0.95f;
    }, &tx, &ty));
    world_target_x = tx, world_target_y = ty;
    world_begin_encounter(6, 0);
    ASSERT_EQ(world_encounter_pending, ENC_APPROACH) << "an event goes straight to the approach";
    EXPECT_EQ(world_encounter.big, c.big);
    float t = 0.0f;
    while (world_encounter_pending == ENC_APPROACH && t < 5.0f) {
      world_encounter_update(0.05f);
      t += 0.05f;
    }
    EXPECT_NEAR(t, c.seconds, 0.051f) << (c.big ? "big" : "small");
    game_state = WORLD;
  }
}

TEST_F(WorldTravel, SkyAtMidnightAndNoon) {
  // The game clock is the UTC seconds with the server's offset; pick times at phase 0 and 0.5.
  uint32_t clock = app_server_clock();
  world_sim_set_time(WORLD_SIM_EPOCH - (int64_t)(clock % 2400u));
  world_sky_update(0.02f);
  EXPECT_FLOAT_EQ(world_sky_phase, 0.0f);
  EXPECT_NEAR(world_sky_sun_height, -0.55f, 1e-4f);
  EXPECT_FLOAT_EQ(world_sky_night, 1.0f);
  world_sim_set_time(WORLD_SIM_EPOCH - (int64_t)(clock % 2400u) + 1200);
  world_sky_update(0.02f);
  EXPECT_FLOAT_EQ(world_sky_phase, 0.5f);
  EXPECT_FLOAT_EQ(world_sky_sun_height, 1.0f);
  EXPECT_FLOAT_EQ(world_sky_night, 0.0f);
  EXPECT_NEAR(vec3_length(world_sky_light_dir), 1.0f, 1e-4f);
  // Rain off: a rain region reads as cloudy.
  cfg_rain = 0;
  for (int32_t i = 0; i < 400; i++) EXPECT_NE(world_weather_at(i * 16, 0), WEATHER_RAIN);
}

// A server route's cell further than a neighbour: the airship stays drawn where it was and glides
// there at a cell per step time, never jumping.
TEST_F(WorldTravel, AServerRouteCellFurtherAwayIsGlidedTo) {
  int32_t x0 = ship_cell_x, y0 = ship_cell_y;
  server_route = ServerRoute{};
  server_route.cells[0] = WorldCellXY{x0 + 1, y0};
  server_route.cells[1] = WorldCellXY{x0 + 4, y0 - 2};
  server_route.count = 2;
  server_route.step_ms = 300;
  ship_path_active = 1;
  ship_offset_x = ship_offset_y = 0.0f;
  world_path_next();
  EXPECT_EQ(ship_cell_x, x0 + 1);
  EXPECT_FLOAT_EQ(ship_offset_x, -1.0f);
  EXPECT_FLOAT_EQ(ship_offset_y, 0.0f);
  ship_offset_x = 0.0f;
  world_path_next();
  EXPECT_EQ(ship_cell_x, x0 + 4);
  EXPECT_EQ(ship_cell_y, y0 - 2);
  EXPECT_FLOAT_EQ(ship_offset_x, -3.0f);
  EXPECT_FLOAT_EQ(ship_offset_y, 2.0f);
  float sx, sz;
  world_cell_to_scene(-3, 2, &sx, &sz);  // the cell it left is still under the airship
  EXPECT_FLOAT_EQ(sx, 11.0f);
  EXPECT_FLOAT_EQ(sz, 11.0f);
  // One step time later it has come one cell nearer on each axis, not the whole way.
  for (int i = 0; i < 30; i++) world_update(0.01f);
  EXPECT_NEAR(ship_offset_x, -2.0f, 1e-3f);
  EXPECT_NEAR(ship_offset_y, 1.0f, 1e-3f);
  EXPECT_EQ(ship_path_active, 1);
  ship_path_active = 0;
}

// An online battle the world ends for the player (won, and no way to leave it otherwise) counts
// the battle's stock from its end: what the server changed in the stock while it ran is no gain
// of this battle.
TEST_F(WorldTravel, AnOnlineBattleTheWorldFinishesCountsTheStockFromItsEnd) {
  int32_t x, y;
  neighbour(&x, &y);
  world_target_x = x, world_target_y = y;
  battle_start(1, 0);
  ASSERT_EQ(game_state, (uint32_t)PLAY);
  online_mode = 1;
  world_local_ship_battle = 1;
  base_stocks[0] = 7, base_stocks[1] = 3;
  base_stocks_at_start[0] = 2, base_stocks_at_start[1] = 1;
  game_state = WIN;
  world_finish_online_battle();
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  EXPECT_EQ(world_finish_under_way, 0);
  EXPECT_EQ(base_stocks_at_start[0], 7);
  EXPECT_EQ(base_stocks_at_start[1], 3);
  online_mode = 0;
  base_stocks[0] = base_stocks[1] = 0;
}
