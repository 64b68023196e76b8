// Whether a world battle's end screen offers its own leave and retry: by the battle's kind, and
// for a site battle (kind 1) only once the autopilot has let go of a battle it started. The two
// battles of kind 4: the raid an ambush sets off and the boarding of another airship, and the
// boarding's banners as its first start and its retry show them.
#include <gtest/gtest.h>

#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/duel.h"
#include "battle/start.h"
#include "data/datafile.h"
#include "net/catalogue.h"
#include "support/catalogue_file.h"
#include "support/world_sim.h"
#include "ui/notify.h"
#include "world/encounter.h"

namespace {

TEST(WorldBattleLeave, ByKindAndTheAutopilotsLockOnItsOwnSiteBattle) {
  ASSERT_TRUE(world_sim_reset(1));
  world_battle_flag = 1;
  battle_duel = 0;
  battle_special_mode = 0;
  struct Case {
    int32_t kind;
    int32_t can_leave;
  };
  for (Case c : {Case{1, 1}, Case{2, 1}, Case{3, 0}, Case{4, 1}, Case{5, 0}, Case{6, 1}, Case{15, 1}}) {
    world_encounter_kind = c.kind;
    EXPECT_EQ(world_battle_can_leave(), c.can_leave) << "kind " << c.kind;
  }
  world_encounter_kind = 1;
  world_autopilot_on = 1;
  world_autopilot.auto_battle = 1;
  EXPECT_EQ(world_battle_can_leave(), 0) << "the autopilot ends its own battle";
  world_autopilot.auto_battle = 0;
  EXPECT_EQ(world_battle_can_leave(), 1) << "a site battle the player started while flying on autopilot";
  world_autopilot.auto_battle = 1;
  world_autopilot_on = 0;
  EXPECT_EQ(world_battle_can_leave(), 1) << "the autopilot stopped: the lock is gone";
  world_autopilot = WorldAutopilot{};
  world_battle_flag = 0;
}

// Runs the world until the battle it is about to start is on, at most 10 s of frames.
bool world_until_battle() {
  for (int32_t i = 0; i < 100 && game_state != PLAY; i++) world_sim_frames(1, 0.1f);
  return game_state == PLAY;
}

// An ambush met on the way lands as a raid on the own airship: the fight the raid's dialog starts
// (kind 4) and its retries are titled as the raid. Back in the world the raid is over, and the
// engagement of another airship (kind 4 too) is a boarding, with the boarding's goal in both its
// banners.
TEST(WorldRaid, AnAmbushIsFoughtAsTheRaidAndAnEngagementAsTheBoarding) {
  for (const char* lang : {"en", "ru"}) {
    test_load_content_language(lang);
    ASSERT_TRUE(world_sim_reset(1));
    const std::u16string raid = data_text + 16729, boarding = catalog_text[1046];
    ASSERT_NE(raid, boarding);
    world_ambush_timer = 0.5f;
    world_sim_frames(8, 0.1f);
    ASSERT_EQ(world_substate, 4) << "the ambush landed";
    world_begin_encounter(4, 0);  // the raid dialog's fight by hand
    ASSERT_TRUE(world_until_battle());
    EXPECT_EQ(std::u16string(battle_title), raid) << lang;
    battle_retry();
    ASSERT_EQ(game_state, (uint32_t)PLAY);
    EXPECT_EQ(std::u16string(battle_title), raid) << lang << ": the retry";

    battle_enter_world();
    world_sim_frames(2, 0.1f);
    world_engage_ship(0);
    ASSERT_EQ(game_state, (uint32_t)PLAY);
    EXPECT_EQ(std::u16string(battle_title), boarding) << lang;
    EXPECT_EQ(battle_flare, 1);
    battle_end_intro();  // the banners show once the landing intro is over (here: skipped)
    ASSERT_NE(ui_banner_text, nullptr);
    const char16_t* flare = lang[0] == 'e' ? u"flare" : u"ракет";
    EXPECT_NE(std::u16string(ui_banner_text).find(flare), std::u16string::npos)
        << lang << ": the banner names the boarding's goal, the signal flare";
    ASSERT_NE(ui_center_banner_text, nullptr);
    EXPECT_NE(std::u16string(ui_center_banner_text).find(flare), std::u16string::npos)
        << lang << ": the centre banner names the same goal";
  }
}

// The boarding names its goal, the signal flare, as soon as the battle shows: its first start
// after the landing intro (which hides the battle), with the turn's banner once the flare's has
// had its time; its retry at once, the intro cut short. The line under the band stays 8 s.
TEST(WorldBoarding, TheFlareBannersShowAsTheBattleFirstShowsAndTheTurnsBannerFollows) {
  for (const char* lang : {"en", "ru"}) {
    test_load_content_language(lang);
    ASSERT_TRUE(world_sim_reset(1));
    const std::u16string flare = catalog_text[1999], goal = catalog_text[2001], turn = data_text + 13531;
    world_engage_ship(0);
    ASSERT_EQ(game_state, (uint32_t)PLAY);
    for (int32_t retried : {0, 1}) {
      if (retried) {
        game_state = LOSE;
        battle_retry();
        ASSERT_EQ(game_state, (uint32_t)PLAY);
      } else {
        ASSERT_GT(battle_intro_timer, 0.0f) << "the first start plays the landing intro";
        for (int32_t i = 0; i < 200 && battle_intro_timer > 0.0f; i++) app_update(0.1f);
        ASSERT_EQ(battle_intro_timer, 0.0f) << lang;
      }
      const char* start = retried ? "the retry" : "the first start";
      ASSERT_NE(ui_center_banner_text, nullptr);
      EXPECT_EQ(std::u16string(ui_center_banner_text), flare) << lang << ": " << start;
      EXPECT_GT(ui_center_banner_time, 2.0f) << lang << ": " << start;
      ASSERT_NE(ui_banner_text, nullptr);
      EXPECT_EQ(std::u16string(ui_banner_text), goal) << lang << ": " << start;
      EXPECT_GT(ui_banner_time, 7.8f) << lang << ": " << start;
      for (int32_t i = 0; i < 23; i++) app_update(0.1f);
      if (retried) {
        EXPECT_LE(ui_center_banner_time, 0.0f) << lang << ": a retry announces no turn";
      } else {
        ASSERT_NE(ui_center_banner_text, nullptr);
        EXPECT_EQ(std::u16string(ui_center_banner_text), turn) << lang << ": the turn's banner follows";
        EXPECT_GT(ui_center_banner_time, 1.5f) << lang;
      }
      EXPECT_EQ(std::u16string(ui_banner_text), goal) << lang << ": " << start;
      EXPECT_GT(ui_banner_time, 5.0f) << lang << ": " << start;
    }
  }
}

}  // namespace
