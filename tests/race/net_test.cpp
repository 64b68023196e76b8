// The race's messages byte for byte: the player's state (caps, the heading byte at both ends of
// the turn), the result with and without its trace, and message 177's lobby, schedule and live
// results, the server's start cells and race sites, with their length, cell and count checks and
// their names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/update.h"
#include "net/net.h"
#include "net/handlers.h"
#include "net/pump.h"
#include "race/race_support.h"
#include "race/race_world.h"
#include "worldui/worldui.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& m, size_t at, int32_t v) { memcpy(&m[at], &v, 4); }
void put_name(Bytes& m, size_t at, const std::u16string& n) {
  for (size_t i = 0; i < n.size() && i < 12; i++) m[at + 2 * i] = (uint8_t)n[i], m[at + 2 * i + 1] = (uint8_t)(n[i] >> 8);
}
// A message of `len` bytes with its head written as far as it fits (a short one is cut off).
Bytes msg(int sub, size_t len) {
  Bytes m(std::max<size_t>(len, 4), 0);
  m[0] = (uint8_t)len, m[1] = (uint8_t)(len >> 8), m[2] = 177, m[3] = (uint8_t)sub;
  m.resize(len);
  return m;
}
int32_t take(const Bytes& m) { return race_on_msg177(m.data(), (int32_t)m.size()); }

struct RaceNet : RaceSimTest {
  void SetUp() override {
    RaceSimTest::SetUp();
    race_world_reset();
    race_start_cell_x = 12, race_start_cell_y = -13;
    race_lobby_cell_x = 12, race_lobby_cell_y = -13;
    race_live_scheduled = 0;
    race_seed_tag = 0;
    game_time = 50.0f;
    net_test_capture = 1;
    net_test_sent_count = 0;
  }
  void TearDown() override {
    online_mode = 0;
    net_state = 0;
    RaceSimTest::TearDown();
  }
};

// The livery a race result gives is the account's: the next race of the session starts in it, and
// logging out leaves none for the next account (nor for the offline game).
TEST_F(RaceNet, TheLiveryAResultGivesStaysWithTheSession) {
  Bytes own = msg(2, 24);
  put32(own, 4, 12);
  own[20] = 3;
  take(own);
  ASSERT_EQ(race_look_choice, 3);
  net_reset();
  EXPECT_EQ(race_look_choice, 0);
}

TEST_F(RaceNet, StateMessageCapsAndHeadingByte) {
  struct Case {
    float progress, height, heading;
    int progress_field, height_byte, heading_byte;
  } cases[] = {
      {40000.0f, 15.0f, -0.1f, 65000, 255, 252},
      {100.25f, 0.5f, 6.2831f, 200, 10, 0},
      {0.0f, 0.0f, 3.14159f, 0, 0, 128},
  };
  for (const Case& c : cases) {
    Racer* p = &race_racers[0];
    p->progress = c.progress, p->height = c.height, p->heading = c.heading;
    p->lateral = -40.0f;
    p->speed = 12.0f;
    p->driver = -1;
    uint8_t m[28];
    race_build_state(m);
    EXPECT_EQ(m[0], 28);
    EXPECT_EQ(m[2], 176);
    EXPECT_EQ(m[3], 5);
    EXPECT_EQ(m[12] | m[13] << 8, c.progress_field) << c.progress;
    EXPECT_EQ((int8_t)m[14], -127);
    EXPECT_EQ(m[15], c.heading_byte) << c.heading;
    EXPECT_EQ(m[16], 48);
    EXPECT_EQ(m[17], c.height_byte);
    EXPECT_EQ(m[21], 0);  // a built-in driver sends no driver bits
  }
}

TEST_F(RaceNet, ResultGoesWithItsWholeTraceAndNoneWithoutOne) {
  race_player_place = 2;
  race_clock = 61.5f;
  race_racer_count = 4;
  race_trace_ok = 1;
  race_trace_count = 2;
  race_trace_progress[0] = 10, race_trace_lateral[0] = -3;
  race_trace_progress[1] = 300, race_trace_lateral[1] = 5;
  static uint8_t m[28 + 3 * RACE_TRACE_SAMPLES];
  ASSERT_EQ(race_build_result(m, sizeof m), 34);
  EXPECT_EQ(m[0] | m[1] << 8, 34);
  EXPECT_EQ(m[3], 2);
  EXPECT_EQ(m[13], 2);
  int32_t ms;
  memcpy(&ms, &m[14], 4);
  EXPECT_EQ(ms, 61500);
  EXPECT_EQ(m[18], 2);
  EXPECT_EQ(m[26], 3);
  EXPECT_EQ(m[31] | m[32] << 8, 300);
  EXPECT_EQ((int8_t)m[33], 5);

  online_mode = 1, net_state = NET_ONLINE;
  race_send_result();
  EXPECT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(race_result_sent, 1);

  // A trace that overflowed, or of one sample, cannot show the run: nothing is sent, and the
  // display says the race was not ranked instead of waiting for an answer that cannot come.
  struct Case {
    int32_t ok, count;
  } cases[] = {{0, RACE_TRACE_SAMPLES}, {1, 1}};
  for (const Case& c : cases) {
    race_trace_ok = c.ok;
    race_trace_count = c.count;
    race_result_sent = 0;
    race_result_state = 1;
    EXPECT_EQ(race_build_result(m, sizeof m), 0) << c.count;
    race_send_result();
    EXPECT_EQ(net_test_sent_count, 1) << c.count;
    EXPECT_EQ(race_result_sent, 0) << c.count;
    EXPECT_EQ(race_result_state, 0) << c.count;
  }
}

TEST_F(RaceNet, LobbyIsTakenOnlyForThePanelCellAndWhenTheLengthCoversItsRows) {
  Bytes m = msg(1, 26 + 2 * 30);
  put32(m, 4, 12), put32(m, 8, -13);
  m[13] = 1, m[14] = 2, m[15] = 2;
  put32(m, 16, 61000);
  put32(m, 20, 77250), m[24] = 3;  // the rows start at byte 20: the result, the byte, the name
  put_name(m, 26, u"Ann\x01" u"abcdefghijklmnop");  // a colour code and more than 12 units
  put_name(m, 56, u"Bo");
  EXPECT_EQ(take(Bytes(m.begin(), m.end() - 1)), 1);  // one byte short: ignored
  EXPECT_EQ(race_lobby_ready, 0);
  Bytes other = m;
  put32(other, 4, 13);
  take(other);
  EXPECT_EQ(race_lobby_ready, 0);
  take(m);
  ASSERT_EQ(race_lobby_ready, 1);
  ASSERT_EQ(race_lobby_count, 2);
  EXPECT_EQ(race_lobby_rows[0].value, 77250);
  EXPECT_EQ(race_lobby_rows[0].byte, 3);
  EXPECT_EQ(std::u16string(race_lobby_rows[0].name), u"Ann abcdefgh");
  EXPECT_EQ(std::u16string(race_lobby_rows[1].name), u"Bo");
  EXPECT_EQ(race_lobby_b, 2);
  EXPECT_EQ(race_lobby_c, 61000);
  EXPECT_EQ(take(msg(1, 3)), 0);  // shorter than a head
}

TEST_F(RaceNet, ScheduleAndResultsAreCutToTheirTablesAndChecked) {
  Bytes s = msg(8, 6 + 38 * 9);
  s[4] = 9, s[5] = 2;
  for (int i = 0; i < 9; i++) put32(s, 6 + 38 * i, i), s[6 + 38 * i + 10] = 4;
  s[6 + 8] = 75, s[6 + 9] = 0;
  take(s);
  EXPECT_EQ(race_schedule_count, RACE_SCHEDULE_ROWS);
  EXPECT_EQ(race_schedule[0].seconds, 75);
  EXPECT_EQ(race_schedule_alert, 2);
  s[4] = 10;  // more entries than the length covers
  race_schedule_count = 0;
  take(s);
  EXPECT_EQ(race_schedule_count, 0);

  Bytes r = msg(10, 14 + 32);
  r[12] = 1, r[13] = 5;  // the own row number points past the list
  put32(r, 4, 12), put32(r, 8, -13);
  put32(r, 14, 65000);
  put_name(r, 22, u"Cy");
  take(r);
  ASSERT_EQ(race_results_count, 1);
  EXPECT_EQ(race_results_own, 0);
  EXPECT_EQ(race_results[0].time_ms, 65000);
  EXPECT_EQ(std::u16string(race_results[0].name), u"Cy");

  Bytes own = msg(2, 24);
  put32(own, 4, 12);
  own[12] = 7, own[13] = 0, own[14] = 40, own[15] = 1;
  own[16] = 1, own[17] = 5, own[18] = 0x34, own[19] = 0x12, own[21] = 1, own[22] = 9, own[23] = 2;
  take(own);
  EXPECT_EQ(race_result_number, 7);
  EXPECT_EQ(race_result_state, 9);
  EXPECT_EQ(race_result_reward, 296);
  EXPECT_EQ(race_result_mark_a, 1);
  EXPECT_EQ(race_result_grade, 5);
  EXPECT_EQ(race_result_grade_value, 0x1234);
  EXPECT_EQ(race_result_cheer, 1);
  EXPECT_EQ(race_result_extra, 9);
  EXPECT_EQ(race_result_mark_b, 2);
  own.push_back(0);  // not exactly 24 bytes: ignored
  own[12] = 1;
  take(own);
  EXPECT_EQ(race_result_number, 7);
}

TEST_F(RaceNet, ALiveStartEmptiesTheResultsListWithItsOwnRow) {
  Bytes r = msg(10, 14 + 32 * 2);
  r[12] = 2, r[13] = 2;
  take(r);
  ASSERT_EQ(race_results_own, 2);
  online_mode = 1;
  net_state = NET_ONLINE;
  game_state = WORLD;
  Bytes start = msg(9, 17);
  put32(start, 4, 12), put32(start, 8, -13), put32(start, 12, 1000);
  take(start);
  EXPECT_TRUE(race_active);
  EXPECT_EQ(race_results_count, 0);
  EXPECT_EQ(race_results_own, 0) << "an emptied list names no own row";
  race_leave();
  // The log-out forgets the live race: online again, the cell's course follows the river until
  // the server announces one.
  wui_reset();
  online_mode = 1;
  race_choose_seed(12, -13, 0);
  EXPECT_EQ(race_track_seed, 0);
}

TEST_F(RaceNet, ServerCellsAndSitesAreCutToTheirTablesAndChecked) {
  // Sub 4: 40 cells announced and covered, 32 kept; a count the length does not cover changes nothing.
  Bytes c = msg(4, 5 + 8 * 40);
  c[4] = 40;
  for (int i = 0; i < 40; i++) put32(c, 5 + 8 * i, 100 + i), put32(c, 9 + 8 * i, -i);
  EXPECT_EQ(take(c), 1);
  ASSERT_EQ(race_server_cell_count, RACE_SERVER_CELLS);
  EXPECT_EQ(race_server_cells[31][0], 131);
  EXPECT_EQ(race_server_cells[31][1], -31);
  EXPECT_EQ(race_server_cell_at(105, -5), 1);
  EXPECT_EQ(race_server_cell_at(105, -6), 0);
  Bytes short_c = msg(4, 5 + 8 * 2 - 1);
  short_c[4] = 2;
  take(short_c);
  EXPECT_EQ(race_server_cell_count, RACE_SERVER_CELLS);
  Bytes none = msg(4, 5);
  take(none);
  EXPECT_EQ(race_server_cell_count, 0);

  // Sub 6: entry fields, the kind's low two bits, a name with a colour code drawn as a blank.
  Bytes s = msg(6, 5 + 34 * 2);
  s[4] = 2;
  put32(s, 5, 7), put32(s, 9, -8), s[13] = 3, s[14] = 0xFE;
  put_name(s, 15, u"Weir\x0003Run");
  put32(s, 39, 9), put32(s, 43, 9), s[47] = 1;
  game_time = 80.0f;
  take(s);
  ASSERT_EQ(race_site_count, 2);
  EXPECT_EQ(race_site_list[0].value, 3);
  EXPECT_EQ(race_site_list[0].kind, 2);
  EXPECT_EQ(std::u16string(race_site_list[0].name), u"Weir Run");
  EXPECT_EQ(race_site_info_at(7, -8), 0);
  EXPECT_EQ(race_site_info_at(9, 9), 1);
  EXPECT_EQ(race_site_info_at(8, -7), -1);
  game_time = 95.5f;  // older than 15 s
  EXPECT_EQ(race_site_info_at(7, -8), -1);
  game_time = 79.0f;  // from the future
  EXPECT_EQ(race_site_info_at(7, -8), -1);

  // 17 sites covered: 16 kept. 3 announced in room for 2: ignored.
  Bytes many = msg(6, 5 + 34 * 17);
  many[4] = 17;
  game_time = 90.0f;
  take(many);
  EXPECT_EQ(race_site_count, RACE_SITE_ROWS);
  s[4] = 3;
  take(s);
  EXPECT_EQ(race_site_count, RACE_SITE_ROWS);
}

TEST_F(RaceNet, OnlyAFlaggedMarkOnTheRaceStartCellMakesItHard) {
  Bytes m = msg(3, 13);
  put32(m, 4, 12), put32(m, 8, -13), m[12] = 1;
  take(m);
  EXPECT_EQ(race_start_cell_hard(), 1);
  m[12] = 0;
  take(m);
  EXPECT_EQ(race_start_cell_hard(), 0);
  put32(m, 8, 13), m[12] = 1;
  take(m);
  EXPECT_EQ(race_start_cell_hard(), 0);
}

}  // namespace

namespace {

// A 177 sub 5 message at the start cell (12, -13) with entries of (id, progress, speed).
struct State {
  int32_t id;
  float progress, speed;
};
Bytes states(const std::vector<State>& list) {
  Bytes m = msg(5, 13 + 46 * list.size());
  put32(m, 4, 12), put32(m, 8, -13);
  m[12] = (uint8_t)list.size();
  for (size_t i = 0; i < list.size(); i++) {
    size_t e = 13 + 46 * i;
    put32(m, e, list[i].id);
    int p = (int)(list[i].progress * 2.0f);
    m[e + 6] = (uint8_t)p, m[e + 7] = (uint8_t)(p >> 8);
    m[e + 10] = (uint8_t)(list[i].speed * 4.0f);
    put_name(m, e + 22, u"Remote");
  }
  return m;
}

TEST_F(RaceNet, LiveRacersAreFilledOnceDroppedWhenMissingAndAfterFourSilentSeconds) {
  race_active = 1;
  race_remotes_reset();
  take(states({{5, 100.0f, 10.0f}, {5, 300.0f, 10.0f}, {6, 120.0f, 10.0f}, {7, 140.0f, 10.0f}}));
  EXPECT_TRUE(race_remote_active(0));
  EXPECT_TRUE(race_remote_active(1));
  EXPECT_TRUE(race_remote_active(2));
  EXPECT_FALSE(race_remote_active(3));  // the second state of racer 5 filled nothing
  race_remote_advance(0.1f);
  EXPECT_NEAR(race_racers[4].progress, 101.0f, 0.2f);
  EXPECT_EQ(std::u16string(race_racers[4].name), u"Remote");
  // A message without racer 7 drops it at once.
  take(states({{5, 110.0f, 10.0f}, {6, 130.0f, 10.0f}}));
  EXPECT_FALSE(race_remote_active(2));
  // Silent: extrapolated for 1.25 s at most, then held, and dropped after 4 s.
  for (int i = 0; i < 30; i++) race_remote_advance(0.1f);
  float held = race_racers[4].progress;
  EXPECT_GT(held, 130.0f);
  for (int i = 0; i < 9; i++) race_remote_advance(0.1f);
  EXPECT_NEAR(race_racers[4].progress, held, 0.5f);  // the estimate stopped at 1.25 s
  EXPECT_TRUE(race_remote_active(0));
  race_remote_advance(0.2f);
  EXPECT_FALSE(race_remote_active(0));
  // Another cell's states are not taken.
  Bytes other = states({{9, 50.0f, 5.0f}});
  put32(other, 4, 99);
  take(other);
  EXPECT_FALSE(race_remote_active(0));
  race_active = 0;
}

// A live racer's hull moves as a local one's: its nose rises to the planing angle of its speed
// (-0.075 x 10 x 20 / 300 at speed 20) and its wake phase grows by 0.3 speed + 2.2 a second.
TEST_F(RaceNet, ALiveRacersNoseRisesAndItsWakePhaseRunsAtTheHullsPace) {
  race_active = 1;
  race_remotes_reset();
  for (int i = 0; i < 30; i++) {
    take(states({{5, 100.0f + 2.0f * (float)i, 20.0f}}));
    race_remote_advance(0.1f);
  }
  const Racer& b = race_racers[4];
  ASSERT_NEAR(b.speed, 20.0f, 0.05f);
  EXPECT_NEAR(b.pitch, -0.05f, 0.002f);
  float phase = b.wake_phase;
  race_remote_advance(0.1f);
  EXPECT_NEAR(b.wake_phase - phase, 0.1f * (0.3f * 20.0f + 2.2f), 0.01f);
  race_active = 0;
}

}  // namespace
