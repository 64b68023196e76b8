// The reset before each test is part of the test program: each of these cases finds the globals
// as the program started and leaves them changed, so in one process, in either order, the second
// fails unless the reset ran between them. They name nothing of support/game_reset.cpp on
// purpose: a reference would pull its object into a link that would otherwise leave it out.
#include <gtest/gtest.h>

#include <cstdint>

#include "aircombat/aircombat.h"
#include "app/clock.h"
#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/start.h"
#include "core/rng.h"
#include "factory/factory.h"
#include "race/race.h"
#include "render/model_kit.h"
#include "scene/ship_model.h"
#include "sound/mixer.h"

namespace {

void expect_start_state_then_change_it() {
  EXPECT_EQ(game_state, uint32_t{MENU}) << "a case before this one left the game state: the per-test reset did not run";
  EXPECT_EQ(app_clock_offset, 0) << "a case before this one left the clock offset: the per-test reset did not run";
  const uint32_t rng_start = rng_state;
  rng_reset();
  EXPECT_EQ(rng_state, rng_start) << "a case before this one left the random stream drawn: the per-test reset did not run";
  game_state = WORLD;
  app_clock_offset = 4321;
  rng_state ^= 0x5a5a5a5au;
  // What a battle, the modes, the mixer and the drawing kits leave behind, as a case that plays
  // them does: the escorted and exit units the scene's markers read, a crew fight, an air
  // encounter and a battle start waiting, a race under way, the factory player in the air, a
  // voice taken from the mixer, instances drawn and an airship drawn small.
  struct Left {
    const char* name;
    int32_t* value;
    int32_t start, left;
  };
  const Left lefts[] = {
      {"battle_vip_unit", &battle_vip_unit, -1, 2},      {"battle_exit_unit", &battle_exit_unit, -1, 3},
      {"crew_fight_active", &crew_fight_active, 0, 1}, {"air_enc_pending", &air_enc_pending, 0, 1},
      {"battle_request_sent", &battle_request_sent, 0, 1}, {"race_state", &race_state, RACE_COUNTDOWN, RACE_RUNNING},
      {"snd_voice_victim", &snd_voice_victim, 0, 5},     {"mdl_instance_count", &mdl_instance_count, 0, 40},
  };
  for (const Left& l : lefts) {
    EXPECT_EQ(*l.value, l.start) << l.name << ": a case before this one left it: the per-test reset misses it";
    *l.value = l.left;
  }
  EXPECT_EQ(fac_player_h, 0.0f) << "a case before this one left the factory player in the air";
  EXPECT_EQ(ship_draw_scale, 1.0f) << "a case before this one left airships drawn at its scale";
  fac_player_h = 2.5f;
  ship_draw_scale = 0.25f;
}

TEST(GameReset, FirstCaseFindsTheStartStateAndChangesIt) { expect_start_state_then_change_it(); }
TEST(GameReset, SecondCaseFindsTheStartStateAndChangesIt) { expect_start_state_then_change_it(); }

}  // namespace
