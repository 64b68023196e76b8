// The race display through the recording backend: the place block only with rivals, the
// countdown, and the results after the finish (finishers first, a racer without a time after
// them, no place numbers and the waiting plate in a live race).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/update.h"
#include "race/race_support.h"
#include "race/race_world.h"
#include "worldui/panel_probe.h"

namespace {

std::u16string L(int32_t byte_at) { return lang16(byte_at); }

struct RaceHud : RaceSimTest {
  void SetUp() override {
    RaceSimTest::SetUp();
    panel_probe_setup();
    race_world_reset();
    race_active = 1;
    race_live = 0;
    online_mode = 0;
    race_clock = 12.0f;
    race_flash = race_shake = 0.0f;
    race_announce_time = race_overtake_flash = 0.0f;
    race_player_place = 0;
    for (int32_t i = 0; i < 4; i++) {
      std::u16string n = i == 0 ? u"Player" : i == 1 ? u"Brannock" : i == 2 ? u"Odalie" : u"Fenwick";
      memcpy(race_racers[i].name, n.c_str(), (n.size() + 1) * 2);
    }
  }
  void TearDown() override {
    race_live = 0;
    RaceSimTest::TearDown();
  }
  static std::vector<DrawnText> draw() {
    ui_fake_state.ops.clear();
    race_hud();
    return panel_texts();
  }
  static bool drawn(const std::u16string& prefix) { return panel_text(prefix).has_value(); }
};

TEST_F(RaceHud, ThePlaceBlockShowsOnlyWithRivals) {
  race_racer_count = 1;
  draw();
  EXPECT_TRUE(drawn(u"0:12.00"));
  EXPECT_FALSE(drawn(L(69738)));
  EXPECT_FALSE(drawn(L(69758)));
  race_racer_count = 3;
  race_racers[0].progress = 100.0f;
  race_racers[1].progress = 130.0f;
  race_racers[2].progress = 90.0f;
  race_player_place = 2;
  draw();
  EXPECT_TRUE(drawn(u"2/3"));
  EXPECT_TRUE(drawn(L(69758) + u"30" + L(69752)));
}

TEST_F(RaceHud, CountdownNumberThenGo) {
  race_state = RACE_COUNTDOWN;
  race_timer = 1.4f;
  draw();
  EXPECT_TRUE(drawn(u"2"));
  race_timer = 0.0f;
  draw();
  EXPECT_TRUE(drawn(L(69724)));
}

TEST_F(RaceHud, ResultsListFinishersFirstAndTheLiveRaceWaits) {
  race_racer_count = 3;
  race_state = RACE_FINISHED;
  race_timer = 3.0f;
  race_racers[0].finished = 1, race_racers[0].place = 2, race_racers[0].finish_time = 70.0f;
  race_racers[1].finished = 1, race_racers[1].place = 1, race_racers[1].finish_time = 65.0f;
  race_racers[2].finished = 0, race_racers[2].progress = 900.0f;  // far ahead but without a time
  race_racers[0].progress = 500.0f;
  race_racers[1].progress = 400.0f;
  std::vector<DrawnText> t = draw();
  std::vector<std::u16string> lines;
  for (const DrawnText& d : t)
    if (d.text.rfind(u"1. ", 0) == 0 || d.text.rfind(u"2. ", 0) == 0 || d.text.rfind(u"3. ", 0) == 0)
      lines.push_back(d.text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind(u"1. Brannock", 0), 0u);
  EXPECT_EQ(lines[1].rfind(u"2. Player", 0), 0u);
  EXPECT_EQ(lines[2], u"3. Odalie" + L(70206));
  EXPECT_TRUE(drawn(L(70308)));  // offline verdict
  EXPECT_FALSE(drawn(L(70886)));

  race_live = 1;
  online_mode = 1;
  race_result_state = 1;
  t = draw();
  EXPECT_FALSE(drawn(u"1. "));
  EXPECT_TRUE(drawn(u"Brannock"));
  EXPECT_TRUE(drawn(L(70364)));  // pending
  EXPECT_TRUE(drawn(L(70886)));  // waiting for the live results
}

}  // namespace
