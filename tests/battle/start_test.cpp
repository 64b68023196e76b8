// Starting a battle offline, the retry that replays it, the landing line-up and snap, the
// fall side, the start wounds and the auto-resolve guard.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/abilities.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/start.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/rules.h"
#include "mapgen_support.h"
#include "battle/mapgen.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/pump.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "squad/squad.h"
#include "world/encounter.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "ui/notify.h"

extern int32_t air_start_wounds_mode;

static void fresh_world_squad() {
  ASSERT_TRUE(mapgen_load_content_rules());
  wmode = 1;
  online_mode = 0;
  squad_count = 4;
  unit_recruit_counter = 0;
  for (int i = 0; i < 4; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_selected[i] = 1;
  }
  game_state = WORLD;
  battle_reply_ok = battle_query_ok = 0;
  std::memset(&battle_retry_save, 0, sizeof battle_retry_save);
}

struct Snapshot {
  BattleGrid grid;
  int32_t count;
  int32_t kinds[BATTLE_UNIT_SLOTS], cells[BATTLE_UNIT_SLOTS], hp[BATTLE_UNIT_SLOTS];
  uint32_t rng;
};

static Snapshot snapshot() {
  Snapshot s;
  std::memset(&s, 0, sizeof s);
  std::memcpy(&s.grid, &battle_grid, sizeof s.grid);
  s.count = battle_unit_count;
  for (int i = 0; i < battle_unit_count; i++) {
    s.kinds[i] = battle_units[i].kind;
    s.cells[i] = battle_units[i].cell_y * 26 + battle_units[i].cell_x;
    s.hp[i] = battle_units[i].hp;
  }
  s.rng = rng_state;
  return s;
}

static bool same(const Snapshot& a, const Snapshot& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The airship's type gives the world battle its condition, and the three that change the battle
// say so in the banner at its start: the others show no condition's line (the fourth showed the
// text of the catalogue's next slot, a promotion trial's title).
TEST(BattleStart, OnlyTheConditionsThatChangeTheBattleShowTheirBanner) {
  for (int type = 0; type <= 6; type++) {
    SCOPED_TRACE(type);
    fresh_world_squad();
    profile_words[PROFILE_AIRSHIP] = type << 8 | 1 << type;
    ui_banner_text = nullptr, ui_banner_time = 0.0f;
    battle_start(1, 0);
    ASSERT_EQ(game_state, (uint32_t)PLAY);
    int condition = type % 6;
    ASSERT_EQ(battle_world_condition, condition);
    if (condition >= 1 && condition <= 3) {
      EXPECT_EQ(ui_banner_text, catalog_text[1054 + condition]);
    } else {
      for (int slot = 1055; slot <= 1058; slot++) EXPECT_NE(ui_banner_text, catalog_text[slot]) << slot;
    }
  }
  profile_words[PROFILE_AIRSHIP] = 0;
}

TEST(BattleStart, OfflineEveryPlayedKindStartsAtOnce) {
  for (int kind : {0, 1, 2, 4, 5, 6, 9, 12, 15}) {
    fresh_world_squad();
    rng_state = 0xBEEF00u + (uint32_t)kind;
    battle_start(kind, 0);
    EXPECT_EQ(game_state, (uint32_t)PLAY) << kind;
    EXPECT_EQ(world_encounter_kind, kind);
    EXPECT_EQ(battle_is_auto, 0);
    EXPECT_EQ(battle_retry_save.valid, 1);
    EXPECT_EQ(battle_hold_state(), 0);
  }
  // Kind 9 is a rescue two levels up with objective 2.
  fresh_world_squad();
  battle_start(9, 0);
  EXPECT_EQ(battle_world_obj, 2);
}

// The airship of type 6 gives the squad's persons a third action point in the first turn; the
// set-up's resets do not take it back before that turn opens.
TEST(BattleStart, TheFirstTurnBonusOfTheAirshipReachesTheFirstTurn) {
  for (int type : {6, 0}) {
    fresh_world_squad();
    profile_words[PROFILE_AIRSHIP] = type << 8;
    rng_state = 0xA11CEu;
    battle_start(1, 0);
    ASSERT_EQ(game_state, (uint32_t)PLAY) << type;
    EXPECT_EQ(battle_turn, 1);
    for (int i = 0; i < battle_squad_count; i++) EXPECT_EQ(battle_units[i].ap, type == 6 ? 3 : 2) << type << " " << i;
    EXPECT_EQ(battle_first_turn_bonus, 0) << "spent in the first turn";
  }
  profile_words[PROFILE_AIRSHIP] = 0;
}

// Loading a save or starting over clears the mission of the last world battle.
TEST(BattleStart, ClearingTheMissionLeavesTheNextBattleWithoutOne) {
  fresh_world_squad();
  battle_world_mission = 18;
  battle_gear_need = 0;
  ASSERT_EQ(battle_has_mission(), 1);
  battle_clear_mission();
  EXPECT_EQ(battle_world_mission, 0);
  EXPECT_EQ(battle_has_mission(), 0);
}

TEST(BattleStart, OnlineKindsOfTheRequestSetWaitForPermission) {
  fresh_world_squad();
  online_mode = 1;
  net_test_capture = 1;
  net_test_sent_count = 0;
  battle_request_sent = 0;
  battle_cell_x = -7, battle_cell_y = 12;
  // The request goes out once; the battle waits for the reply.
  battle_start(1, 0);
  battle_start(1, 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  EXPECT_EQ(battle_retry_save.valid, 0);
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(net_test_sent_length, 20);
  EXPECT_EQ(net_test_sent[2], 146);
  EXPECT_EQ(net_test_sent[3], 1);
  EXPECT_EQ((int32_t)(net_test_sent[4] | net_test_sent[5] << 8 | net_test_sent[6] << 16 | net_test_sent[7] << 24), -7);
  EXPECT_EQ(net_test_sent[16], 0x0F);  // the four selected members
  // With the reply, kind 1 asks its query and still waits; with the answer it starts.
  battle_request_sent = 0;
  battle_reply_ok = 1;
  // Online a battle also waits for the server's three battle rule blocks.
  data_switch_flags[RULES_SECTION_BATTLE_CONST] = data_switch_flags[RULES_SECTION_COMBAT_CONST] =
      data_switch_flags[RULES_SECTION_BATTLE_OPTIONS] = 0;
  battle_start(1, 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  data_switch_flags[RULES_SECTION_BATTLE_CONST] = data_switch_flags[RULES_SECTION_COMBAT_CONST] =
      data_switch_flags[RULES_SECTION_BATTLE_OPTIONS] = 1;
  battle_reply_ok = 1;
  battle_start(1, 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  ASSERT_EQ(net_test_sent_count, 2);
  EXPECT_EQ(net_test_sent_length, 12);
  EXPECT_EQ(net_test_sent[2], 135);
  battle_query_ok = 1;
  battle_start(1, 0);
  EXPECT_EQ(game_state, (uint32_t)PLAY);
  EXPECT_EQ(battle_reply_ok, 0);
  EXPECT_EQ(battle_query_ok, 0);
  net_test_capture = 0;
  online_mode = 0;
}

// A kind-1 world battle started from a known random state, with two items in the stash and three
// losses counted: what a retry must bring back.
static void start_stashed_world_battle() {
  fresh_world_squad();
  rng_state = 0x1234567u;
  squad_stash_len = 2;
  squad_stash[0] = 11;
  squad_stash[1] = 12;
  base_losses_total = 3;
  battle_start(1, 0);
}

TEST(BattleStart, RetryingTwiceReplaysTheSameBattle) {
  start_stashed_world_battle();
  Snapshot first = snapshot();
  // The battle is played on: draws taken, an item used, a loss counted.
  for (int i = 0; i < 50; i++) rng_next();
  squad_stash_len = 1;
  base_losses_total = 4;
  game_state = LOSE;
  battle_retry();
  EXPECT_TRUE(same(first, snapshot()));
  EXPECT_EQ(squad_stash_len, 2);
  EXPECT_EQ(squad_stash[1], 12);
  EXPECT_EQ(base_losses_total, 3);
  EXPECT_EQ(battle_intro_timer, 0.0f);
  for (int i = 0; i < 7; i++) rng_next();
  game_state = LOSE;
  battle_retry();
  EXPECT_TRUE(same(first, snapshot()));
}

// A retry that the set-up refuses (the battle rules incomplete) leaves the battle on the end
// screen as it was fought, a world battle still, with the record a later retry replays.
TEST(BattleStart, ARetryTheSetUpRefusesLeavesTheBattleAsFought) {
  start_stashed_world_battle();
  const Snapshot first = snapshot();
  const BattleRetrySave saved = battle_retry_save;
  for (int i = 0; i < 50; i++) rng_next();
  squad_stash_len = 1;
  base_losses_total = 4;
  const uint32_t fought = rng_state;
  game_state = LOSE;
  const int32_t rule = data_rules[303];
  data_rules[303] = 0;
  battle_retry();
  data_rules[303] = rule;
  EXPECT_EQ(game_state, (uint32_t)LOSE);
  EXPECT_EQ(rng_state, fought);
  EXPECT_EQ(squad_stash_len, 1);
  EXPECT_EQ(base_losses_total, 4);
  EXPECT_EQ(world_battle_flag, 1);
  EXPECT_EQ(std::memcmp(&battle_retry_save, &saved, sizeof saved), 0);
  battle_retry();
  EXPECT_TRUE(same(first, snapshot()));
}

TEST(BattleStart, ARetryWithNothingSavedForItRestoresNothing) {
  fresh_world_squad();
  squad_stash_len = 5;
  base_losses_total = 9;
  uint32_t rs = rng_state = 0x55u;
  game_state = LOSE;
  battle_retry();
  EXPECT_EQ(game_state, (uint32_t)LOSE);
  EXPECT_EQ(squad_stash_len, 5);
  EXPECT_EQ(base_losses_total, 9);
  EXPECT_EQ(rng_state, rs);
}

// A battle starts with the camera on the squad: at the near rows where a squad lands, and on the
// enemy's deck at the far edge where the boarding sets it down spread out (no two within 4 cells),
// also when the boarding is retried; a squad spread wider has the camera draw back. Every member
// stands where the frame leaves the battle in sight, feet and label: off the screen's left edge,
// left of the squad list (270 units), under the top's panels (some 180 units, and the label's name
// 44 over its point) and over the action bar's cards and the soldier's panel (150 units), on a
// small screen as on a large one, and at every shape from 5:4 to 32:9 (the squad list keeps its
// 270 units at the right of a square screen too).
TEST(BattleStart, TheCameraStartsOnTheWholeSquad) {
  struct Case {
    const char* name;
    uint32_t seed;
    std::function<void()> start;
    bool framed;  // the boarding frames its squad; a site battle's camera starts where its landing does
  };
  auto retried = [] {
    world_engage_ship(0);
    cam_focus_x = cam_focus_z = 13.0f;  // looking elsewhere when the battle was lost
    cam_dist = cam_dist_target = 9.0f;
    game_state = LOSE;
    battle_retry();
  };
  const Case cases[] = {
      {"a site battle", 0x5EA1u, [] { battle_start(1, 0); }, false},
      {"the boarding", 0x5EA1u, [] { world_engage_ship(0); }, true},
      {"the boarding retried", 0x5EA1u, retried, true},
      {"a wider boarding", 0x5EA2u, [] { world_engage_ship(0); }, true},
      {"a wider boarding retried", 0x5EA2u, retried, true},
  };
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{1024, 768}, std::pair{1280, 1024},
                       std::pair{1680, 1050}, std::pair{1280, 800}, std::pair{2560, 1080}, std::pair{3840, 1080}}) {
    screen_w = w, screen_h = h;
    float s = (float)h / 1080.0f;
    for (const Case& c : cases) {
      fresh_world_squad();
      rng_state = c.seed;
      c.start();
      ASSERT_EQ(game_state, (uint32_t)PLAY) << c.name;
      battle_landing_snap();
      // The camera come to rest where the start aimed it.
      cam_focus_eased_x = cam_focus_x, cam_focus_eased_z = cam_focus_z;
      cam_dist = cam_dist_target, cam_yaw = cam_yaw_target, cam_shake = 0.0f;
      EXPECT_GE(cam_dist, 15.0f) << c.name;
      EXPECT_LE(cam_dist, 20.0f) << c.name << ": no farther than the wheel takes it";
      cam_update();
      int32_t members = 0;
      for (int32_t i = 0; i < battle_squad_count; i++) {
        const Unit& u = battle_units[i];
        if (!u.alive || u.side != 0) continue;
        float ground = bmap_ground_height(u.pos_x, u.pos_z), x, feet, label;
        ASSERT_TRUE(gfx_project(Vec3{u.pos_x, ground, u.pos_z}, &x, &feet)) << c.name;
        ASSERT_TRUE(gfx_project(Vec3{u.pos_x, ground + unit_kind_height[u.kind], u.pos_z}, &x, &label)) << c.name;
        EXPECT_GE(x, 60 * s) << w << " " << c.name << " member " << i;
        EXPECT_LE(x, w - 290 * s) << w << " " << c.name << " member " << i;
        EXPECT_GE(label, 224 * s) << w << " " << c.name << " member " << i;
        EXPECT_LE(feet, h - 150 * s) << w << " " << c.name << " member " << i;
        // The name over the label (24 over its point) stands under the band of the centre banner
        // that names the boarding's goal as it starts (84 from a fifth of the height).
        if (c.framed) {
          EXPECT_GE(label - 24 * s, 0.2f * h + 84 * s) << w << " " << c.name << " member " << i;
        }
        members++;
      }
      EXPECT_EQ(members, 4) << c.name;
    }
  }
}

TEST(BattleStart, AnAutomaticBattleHoldsAndStandsOnItsCells) {
  fresh_world_squad();
  battle_start(1, 1);
  ASSERT_EQ(game_state, (uint32_t)PLAY);
  EXPECT_EQ(battle_is_auto, 1);
  EXPECT_EQ(battle_hold_state(), 2);
  EXPECT_EQ(battle_intro_timer, 0.0f);
  for (int i = 0; i < battle_squad_count; i++) {
    EXPECT_EQ(battle_units[i].pos_x, battle_units[i].cell_x + 0.5f);
    EXPECT_EQ(battle_units[i].pos_z, battle_units[i].cell_y + 0.5f);
  }
  battle_hold = 0;
}

TEST(UnitPose, LineUpSpacingAndRank) {
  battle_lineup_mode = 0;
  const struct { int n; float step; } rows[] = {{4, 0.6f}, {5, 0.6f}, {6, 0.48f}};
  for (auto r : rows) {
    battle_squad_count = r.n;
    EXPECT_NEAR(unit_lineup_offset(1) - unit_lineup_offset(0), r.step, 1e-5f) << r.n;
  }
  battle_squad_count = 3;
  battle_units[0].cell_x = 9;
  battle_units[1].cell_x = 4;
  battle_units[2].cell_x = 9;
  EXPECT_EQ(unit_lineup_rank(0), 1);
  EXPECT_EQ(unit_lineup_rank(1), 0);
  EXPECT_EQ(unit_lineup_rank(2), 2);
  battle_lineup_mode = 1;
  EXPECT_NEAR(unit_lineup_offset(1), 2.7f, 1e-6f);
  battle_lineup_mode = 0;
}

TEST(UnitPose, StartWoundsNeverKillAndKeepLowerHitPoints) {
  battle_unit_count = 3;
  for (int i = 0; i < 3; i++) {
    battle_units[i] = Unit{};
    battle_units[i].alive = 1;
    battle_units[i].side = 0;
    battle_units[i].max_hp = 10;
  }
  battle_units[0].hp = 1;
  battle_units[1].hp = 2;
  battle_units[2].hp = 10;
  air_start_wounds_mode = 2;
  battle_apply_start_wounds();
  EXPECT_EQ(battle_units[0].hp, 1);
  EXPECT_EQ(battle_units[1].hp, 2);
  EXPECT_GE(battle_units[2].hp, 5);
  EXPECT_LE(battle_units[2].hp, 7);
  EXPECT_EQ(air_start_wounds_mode, 0);
}

TEST(UnitPose, FallSideTakesTheFirstFreeDirection) {
  std::memset(&battle_grid, 0, sizeof battle_grid);
  battle_unit_count = 1;
  Unit* u = &battle_units[0];
  *u = Unit{};
  u->alive = 1;
  u->kind = 0;
  u->cell_x = u->cell_y = 10;
  u->pos_x = u->pos_z = 10.5f;
  u->facing = 0.0f;
  // Hit from the left (travelling toward +x): falls to the +x side when it is free.
  unit_fall_direction_yaw(0, MATH_PI * 0.5f, unit_fall_on_map);
  float first = unit_fall_offset[0];
  EXPECT_TRUE(first == MATH_PI * 0.5f || first == 0.0f);
  // Walled in on every side: no direction.
  for (int dx = -1; dx <= 1; dx++)
    for (int dy = -1; dy <= 1; dy++)
      if (dx || dy) battle_grid.kind[(10 + dy) * 26 + 10 + dx] = 2;
  if (0.7f * unit_kind_height[0] > 0.3f) {
    unit_fall_direction_yaw(0, MATH_PI * 0.5f, unit_fall_on_map);
    EXPECT_EQ(unit_fall_offset[0], 9.0f);
  }
}

TEST(UnitPose, AutoResolveEndsTheBattleAndRestoresTheSwitches) {
  fresh_world_squad();
  battle_start(1, 1);
  ASSERT_EQ(game_state, (uint32_t)PLAY);
  battle_auto_resolve();
  EXPECT_NE(game_state, (uint32_t)PLAY);  // decided, or lost after the step bound
  EXPECT_EQ(snd_mute, 0);
  EXPECT_EQ(battle_auto_play, 0);
  EXPECT_EQ(battle_hold_state(), 0);
  EXPECT_EQ(fx_particle_count, 0);
}

TEST(UnitPose, SmokeZonesRiseTwiceAFrameWithElevenDrawsEach) {
  fx_particle_count = 0;
  battle_smoke_zones = 1;
  battle_smoke[0] = SmokeZone{5, 7, 2};
  rng_fx_state = 0x777u;
  rng_state = 0x4242u;
  battle_update_smoke(1.0f);  // 26 dt above any draw: both chances pass
  EXPECT_EQ(fx_particle_count, 2);
  EXPECT_EQ(rng_state, 0x4242u) << "smoke is only for looks: the effects generator";
  uint32_t after = rng_fx_state;
  rng_fx_state = 0x777u;
  for (int i = 0; i < 22; i++) rng_fx_next();
  EXPECT_EQ(rng_fx_state, after);
  battle_smoke_zones = 0;
}
