// The unit drawer's choices for one unit: the hit reaction by the hit record's variant, the units
// kept out of sight (a squad member before its landing turn, a wounded member in the base), and
// the hit flash dimmed while the replay of a killing hit runs.
#include <gtest/gtest.h>

#include "../render/battle_view.h"
#include "anim_units.h"
#include "app/app_main.h"
#include "app/clock.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/unit.h"
#include "render/model_kit.h"
#include "scene/unit_draw.h"
#include "squad/squad.h"

TEST(UnitDraw, HitReactionFollowsTheRecordsVariant) {
  test_battle_view_on_concrete();
  battle_unit_count = 0;
  Unit* u = anim_test::place_unit(0, 30, 5.5f, 5.5f, 12);
  game_time = 10.0f;
  struct Case {
    const char* name;
    int32_t kind, variant;
    float age;
    bool recoil, jolt;
  } cases[] = {
      {"walker, critical: recoil", 30, 0, 0.2f, true, false},
      {"walker, variant 1: a turn only", 30, 1, 0.2f, false, false},
      {"walker, variant 2: jolt", 30, 2, 0.2f, false, true},
      {"soldier, critical: recoil", 1, 0, 0.2f, true, false},
      {"soldier, ordinary hit: nothing", 1, 2, 0.2f, false, false},
      {"older than 0.65 s", 1, 0, 0.65f, false, false},
      {"recorded in the future", 1, 0, -0.1f, false, false},
  };
  for (const Case& c : cases) {
    u->kind = c.kind;
    battle_hit_records[0] = UnitHitRecord{game_time - c.age, 0.5f, 0.08f, (uint8_t)c.variant, 0, {0, 0}};
    mdl_identity();
    draw_hit_reaction(u);
    EXPECT_EQ(draw_hit_recoil > 0.0f, c.recoil) << c.name;
    EXPECT_EQ(draw_hit_jolt > 0.0f, c.jolt) << c.name;
  }
  // Never hit: no record time.
  battle_hit_records[0].time = 0.0f;
  EXPECT_EQ(draw_hit_amount(u), 0.0f);
}

TEST(UnitDraw, UnitsKeptOutOfSight) {
  test_battle_view_on_concrete();
  battle_unit_count = 0;
  Unit* u = anim_test::place_unit(0, 1, 5.5f, 1.5f);
  battle_squad_count = 1;
  game_time = 3.0f;
  mdl_instance_count = 0;
  draw_unit(u);
  EXPECT_GT(mdl_instance_count, 0) << "a soldier is drawn";

  // The landing: before its line-up time the squad member is not drawn.
  battle_lineup_mode = 1;
  battle_intro_timer = 0.001f;  // line-up times start at 2.7 s
  mdl_instance_count = 0;
  draw_unit(u);
  EXPECT_EQ(mdl_instance_count, 0) << "before its line-up time";
  battle_intro_timer = 0.0f;

  // The base: a member still recovering from wounds is away.
  game_state = BASE;
  wmode = 1;
  profile_words[PROFILE_RECOVERY + 0] = (int32_t)(app_server_clock() + 3600u);
  mdl_instance_count = 0;
  draw_unit(u);
  EXPECT_EQ(mdl_instance_count, 0) << "recovering";
  profile_words[PROFILE_RECOVERY + 0] = 0;
  mdl_instance_count = 0;
  draw_unit(u);
  EXPECT_GT(mdl_instance_count, 0) << "recovered";
  wmode = 0;
  game_state = PLAY;
}

// A hit flashes dimmer while the replay of a killing hit runs; once the replay's two seconds are
// over (its flag still up until the next click) hits flash as bright as before it.
TEST(UnitDraw, AHitFlashesDimmerOnlyWhileTheReplayRuns) {
  test_battle_view_on_concrete();
  battle_unit_count = 0;
  Unit* u = anim_test::place_unit(0, 1, 5.5f, 5.5f);
  game_state = PLAY;
  game_time = 50.0f;
  u->hit_flash = 1.0f;
  struct Case {
    const char* name;
    int32_t film;
    float started;
    float glow;
  } cases[] = {
      {"no replay", 0, 0.0f, 0.8f},
      {"a replay half a second in", 1, 49.5f, 0.12f},
      {"a replay over long ago", 1, 20.0f, 0.8f},
  };
  for (const Case& c : cases) {
    battle_crit_film = c.film;
    battle_crit_film_start = c.started;
    mdl_instance_count = 0;
    draw_unit(u);
    ASSERT_GT(mdl_instance_count, 0) << c.name;
    EXPECT_FLOAT_EQ(mdl_instances[0].ie[0], c.glow) << c.name;
  }
  battle_crit_film = 0;
}
