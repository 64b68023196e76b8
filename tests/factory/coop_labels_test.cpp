// The head-up display's co-operation and rival lines through the recording backend: the revive
// prompt with its hold bar, the line while the camera follows a team mate (with and without
// revives left) and the end overlay that gives way to that mate's view, and the rival squad's
// status line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/game_state.h"
#include "factory/coop.h"
#include "factory/factory.h"
#include "factory/fight_fixture.h"
#include "factory/rivals.h"
#include "support/ui_fake.h"
#include "worldui/panel_probe.h"

namespace {

std::u16string L(int32_t unit_at) { return data_text + unit_at; }

struct FacLabels : ::testing::Test {
  void SetUp() override {
    panel_probe_setup();
    fac_test_open_hall();
    game_state = FAC;
    fac_coop_on = 1;
    fac_player_count = 2;
    fac_own_index = 0;
    fac_host_index = 0;
    std::memset(fac_coop_players, 0, sizeof fac_coop_players);
    FacCoopPlayer& m = fac_coop_players[1];
    m.present = 1;
    m.health = 0;
    std::memcpy(m.nick, u"Bee", 8);
    ASSERT_EQ(L(24172), u"Hold E to revive ") << "the content's texts are in place";
  }
  // This player down for 2.5 s, the mate alive: the camera follows the mate.
  static FacCoopPlayer& follow_mate() {
    FacCoopPlayer& m = fac_coop_players[1];
    m.health = 70;
    m.unit.alive = 1;
    fac_state = 2;
    fac_end_time = 2.5f;
    return m;
  }
  static std::vector<DrawnText> draw() {
    ui_fake_state.ops.clear();
    fac_draw_player_labels();
    fac_draw_rival_labels();
    return panel_texts();
  }
};

TEST_F(FacLabels, RevivePromptAndItsHoldBar) {
  fac_revive_target = 2;
  fac_revive_timer = 1.5f;  // half of the 3 s hold
  draw();
  auto t = panel_text(L(24172) + u"Bee");
  ASSERT_TRUE(t.has_value());
  bool bar = false;
  for (const UiFakeOp* r : ui_fake_state.rects())
    bar = bar || (std::abs(r->w - 100.0f) < 0.5f && std::abs(r->h - 6.0f) < 0.01f);
  EXPECT_TRUE(bar) << "a bar half of 200 wide";
  fac_revive_target = 0;
  draw();
  EXPECT_FALSE(panel_text(L(24172)).has_value());
}

TEST_F(FacLabels, FollowingLineSaysWhetherTheMateCanRevive) {
  FacCoopPlayer& m = follow_mate();
  draw();
  EXPECT_TRUE(panel_text(L(24195) + u"Bee" + L(24210)).has_value());
  m.revives_used = fac_rule(1187);
  draw();
  EXPECT_TRUE(panel_text(L(24195) + u"Bee" + L(24232)).has_value());
}

TEST_F(FacLabels, TheEndOverlayGivesWayToTheMateFollowed) {
  FacCoopPlayer& m = follow_mate();
  auto veiled = [] {
    ui_fake_state.ops.clear();
    fac_level_draw_hud();
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (r->w >= 1920.0f && r->h >= 1080.0f) return true;
    return false;
  };
  ASSERT_EQ(fac_spectated_player(), 1);
  EXPECT_FALSE(veiled()) << "the view is the mate's";
  EXPECT_FALSE(panel_text(cat16(2442)).has_value());
  m.unit.alive = 0;  // the mate is down too: nobody to follow
  EXPECT_TRUE(veiled());
  EXPECT_TRUE(panel_text(cat16(2442)).has_value());
}

TEST_F(FacLabels, SquadStatusCountsTheSoldiersInPlay) {
  fac_rivals_active = fac_rivals_entered = 1;
  fac_rival_placed = 2;
  fac_rivals_killed = 1;
  draw();
  EXPECT_TRUE(panel_text(L(24270) + u"1" + L(24285) + u"2").has_value());
  fac_rivals_escaping = 1;
  draw();
  EXPECT_TRUE(panel_text(L(24270) + u"1" + L(24285) + u"2" + L(24292)).has_value());
  fac_rivals_active = 0;
  draw();
  EXPECT_FALSE(panel_text(L(24270)).has_value());
}

}  // namespace
