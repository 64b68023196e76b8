// One live race over the wire: the game asks the loopback server for a race at a start cell, a
// second racer (a recording player on the same server) joins it, the server starts it for both,
// and each racer sees the other's boat move from the states the server relays.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/update.h"
#include "net/net.h"
#include "race/course.h"
#include "race/race.h"
#include "race/race_world.h"
#include "support/net_wire.h"
#include "support/test_race_server.h"

namespace {

const int32_t CX = 40, CY = -9;

// The second racer: what the server sent it, and the 176 messages it sends.
struct OtherRacer {
  std::mutex mutex;
  std::vector<std::string> got;
  std::vector<std::string> of_sub(int sub) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> out;
    for (const std::string& m : got)
      if (m.size() > 3 && (uint8_t)m[2] == 177 && (uint8_t)m[3] == sub) out.push_back(m);
    return out;
  }
};

std::string msg176(int sub, const std::string& tail) {
  return test_msg(176, std::string(1, (char)sub) + test_u32((uint32_t)CX) + test_u32((uint32_t)CY) + tail);
}
// The other racer's state at progress p (speed 8, heading 0) with the race's seed tag.
std::string other_state(float p, int tag) {
  std::string s(16, '\0');
  uint32_t q = (uint32_t)(p * 2.0f);
  s[0] = (char)(q & 0xFF), s[1] = (char)(q >> 8);
  s[4] = 32;
  s[14] = (char)tag;
  return msg176(5, s);
}

// The server's race side outlives the test's body: the game's states may still arrive until the
// fixture closes the connection and stops the server.
class RaceWire : public NetWire {
 protected:
  TestRaceServer races;
  OtherRacer other;  // the second racer, reached through the server's side
  int other_key = 0;
};

TEST_F(RaceWire, TwoRacersJoinOneLiveRaceAndSeeEachOtherMove) {
  races.lead_seconds = 3600;  // started by the test
  test_race_server_install(server, races);
  races.add_player(&other_key, 3001, u"Bee", [this](const std::string& m) {
    std::lock_guard<std::mutex> lock(other.mutex);
    other.got.push_back(m);
  });
  race_world_reset();
  race_remotes_reset();

  // The game requests a race for two; the other racer joins it; both see the schedule.
  race_send_msg_ex(8, CX, CY, 2, 2, 14);
  ASSERT_TRUE(pump_until([] { return race_schedule_count == 1; }));
  EXPECT_EQ(race_schedule[0].count_a, 2);
  EXPECT_EQ(race_schedule[0].flags & 3, 3);  // joined, own race
  EXPECT_EQ(races.handle(&other_key, msg176(9, std::string(1, '\1'))), 1);
  ASSERT_TRUE(pump_until([] { return race_schedule_count == 1 && race_schedule[0].count_b == 2; }));

  // The game's panel at the cell gets the live lobby: its rows are the cell's results, and neither
  // racer has one yet (the two joined stand in the schedule's count).
  race_lobby_cell_x = CX, race_lobby_cell_y = CY;
  race_send_msg(7, CX, CY);
  ASSERT_TRUE(pump_until([] { return race_lobby_ready == 1; }));
  EXPECT_EQ(race_lobby_count, 0);
  EXPECT_EQ(race_live_scheduled, 1);

  // The start reaches both; the game builds the course of the cell and epoch.
  ASSERT_TRUE(races.start(CX, CY));
  ASSERT_TRUE(pump_until([] { return race_active && race_live; }));
  ASSERT_EQ(other.of_sub(9).size(), 1u);
  EXPECT_EQ(test_read_u32(other.of_sub(9)[0], 12), (uint32_t)race_live_epoch);
  EXPECT_EQ(race_start_cell_x, CX);
  EXPECT_EQ(race_start_cell_y, CY);

  // Three seconds: each second both racers send their state, each a little further down.
  float seen_before = -1.0f;
  for (int s = 0; s < 3; s++) {
    size_t before = other.of_sub(5).size();
    race_racers[0].progress = 20.0f + 15.0f * (float)s;
    race_state_send_timer = 0.0f;
    race_net_tick(1.0f / 60.0f);
    ASSERT_TRUE(pump_until([&] { return other.of_sub(5).size() > before; })) << "second " << s;
    races.handle(&other_key, other_state(30.0f + 12.0f * (float)s, race_seed_tag));
    deliver(std::vector<std::string>{});  // the relayed state arrives before the sentinel
    ASSERT_TRUE(race_remote_active(0)) << "second " << s;
    for (int f = 0; f < 60; f++) race_remote_advance(1.0f / 60.0f);
    EXPECT_GT(race_racers[4].progress, seen_before) << "second " << s;
    seen_before = race_racers[4].progress;
  }
  EXPECT_GT(seen_before, 50.0f);

  // The other racer saw the game's boat (id 2000, the first session) come down the course.
  std::vector<std::string> states = other.of_sub(5);
  ASSERT_GE(states.size(), 3u);
  uint32_t last = 0;
  for (const std::string& m : states) {
    ASSERT_EQ(m.size(), 13u + 46u);
    EXPECT_EQ(test_read_u32(m, 13), 2000u);
    uint32_t p = test_read_u16(m, 19);
    EXPECT_GT(p, last);
    last = p;
  }
  EXPECT_EQ(last, 100u);  // progress 50 as sent, x 2

  // The other racer finishes first: its own result, the record kept, the results list to both.
  races.handle(&other_key, msg176(2, std::string(1, '\x14') + std::string(1, '\2') + test_u32(91000) +
                                         test_u16(0) + std::string(8, '\0')));
  ASSERT_EQ(other.of_sub(2).size(), 1u);
  EXPECT_EQ((uint8_t)other.of_sub(2)[0][12], 1);  // first to finish
  EXPECT_EQ(races.record(CX, CY), 91000u);
  ASSERT_TRUE(pump_until([] { return race_results_count == 1; }));
  EXPECT_EQ(race_results_own, 0);
  EXPECT_EQ(std::u16string(race_results[0].name), u"Bee");
  EXPECT_EQ(race_results[0].time_ms, 91000);
  race_leave();
  race_live = 0;
}

}  // namespace
