// The loopback server's race side with recording players: the 176 reader's length checks, the
// lobby of a start cell, a scheduled race several players join, the states relayed to every other
// racer (never back to their sender), the results in order of arrival and the best time kept.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/test_game_server.h"
#include "support/test_race_server.h"

namespace {

std::string m176(int sub, int32_t x, int32_t y, const std::string& tail = "") {
  return test_msg(176, std::string(1, (char)sub) + test_u32((uint32_t)x) + test_u32((uint32_t)y) + tail);
}
// A result of `ms` milliseconds; with a last trace sample (progress x 2) when it is not 0.
std::string result(int32_t x, int32_t y, uint32_t ms, uint16_t last_sample = 0) {
  std::string trace = last_sample ? test_u16(last_sample) + std::string(1, '\0') : "";
  return m176(2, x, y, std::string(2, '\0') + test_u32(ms) + test_u16(last_sample ? 1 : 0) + std::string(8, '\0') + trace);
}

struct RaceServer : ::testing::Test {
  TestRaceServer races;
  int keys[3] = {};
  std::map<int, std::vector<std::string>> got;
  void SetUp() override {
    races.lead_seconds = 3600;
    const char16_t* nicks[3] = {u"Ann", u"Bo", u"Cy"};
    for (int i = 0; i < 3; i++)
      races.add_player(&keys[i], 100 + i, nicks[i], [this, i](const std::string& m) { got[i].push_back(m); });
  }
  int send(int who, const std::string& m) { return races.handle(&keys[who], m); }
  const std::string& last(int who) { return got[who].back(); }
  // The live races the schedule lists to a player now (the keep-alive's answer).
  int listed(int who) {
    send(who, m176(10, 0, 0));
    return (uint8_t)last(who)[3] == 8 ? (uint8_t)last(who)[4] : -1;
  }
  void state(int who, int32_t x, int32_t y) { send(who, m176(5, x, y, std::string(16, '\1'))); }
};

TEST_F(RaceServer, ReaderChecksEachFormsLength) {
  struct Case {
    std::string m;
    bool ok;
  } cases[] = {
      {m176(1, 1, 2), true},
      {m176(1, 1, 2, "x"), false},
      {m176(8, 1, 2, "\2\3"), true},
      {m176(8, 1, 2, "\2"), false},
      {m176(9, 1, 2, "\1"), true},
      {m176(5, 1, 2, std::string(16, '\0')), true},
      {m176(5, 1, 2, std::string(15, '\0')), false},
      {result(1, 2, 5), true},
      {m176(2, 1, 2, std::string(6, '\0') + test_u16(2) + std::string(8, '\0') + "abcde"), false},  // 2 samples, 5 bytes
      {test_msg(175, std::string(9, '\0')), false},
  };
  for (const Case& c : cases) EXPECT_EQ(test_parse_race(c.m).ok, c.ok) << test_read_u16(c.m, 0);
  TestRaceMsg r = test_parse_race(m176(2, 1, 2, "\x1e\x02" + test_u32(61234) + test_u16(1) + std::string(8, '\0') + std::string("\x10\x00\xfc", 3)));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.cells, 30);
  EXPECT_EQ(r.place, 2);
  EXPECT_EQ(r.time_ms, 61234u);
  ASSERT_EQ(r.trace.size(), 1u);
  EXPECT_EQ(r.trace[0].first, 16);
  EXPECT_EQ(r.trace[0].second, -4);
}

TEST_F(RaceServer, LiveRaceJoinedRelayedAndResultsKept) {
  // Ann opens the panel before anyone raced here: a lobby without rows (26 bytes), as the panel
  // shows its rows as the cell's results.
  send(0, m176(1, 5, 6));
  ASSERT_EQ(last(0).size(), 26u);
  EXPECT_EQ((uint8_t)last(0)[14], 0);
  EXPECT_EQ((uint8_t)last(0)[15], 0);

  // Ann asks for a race of two; Bo joins; Cy cannot (full) and is not a racer.
  send(0, m176(8, 5, 6, "\2\2"));
  std::string sched = last(1);
  ASSERT_EQ(sched.size(), 6u + 38u);
  EXPECT_EQ((uint8_t)sched[5], 1);  // the others hear the alert
  EXPECT_EQ((uint8_t)last(0)[6 + 12], 3);  // Ann: joined, own race
  send(1, m176(9, 5, 6, "\1"));
  send(2, m176(9, 5, 6, "\1"));
  EXPECT_EQ((uint8_t)last(2)[6 + 11], 2);
  EXPECT_EQ((uint8_t)last(2)[6 + 12], 0);

  ASSERT_TRUE(races.start(5, 6));
  EXPECT_FALSE(races.start(5, 6));
  ASSERT_EQ(last(1).size(), 17u);
  EXPECT_EQ((uint8_t)last(1)[3], 9);
  EXPECT_EQ(test_read_u32(last(0), 12), test_read_u32(last(1), 12));  // one epoch for both
  EXPECT_NE((uint8_t)last(2)[3], 9);

  // States: each goes to the other racer only, with the sender's bytes unchanged.
  size_t ann_before = got[0].size(), cy_before = got[2].size();
  std::string state(16, '\0');
  state[0] = 40, state[14] = (char)0x85;
  send(1, m176(5, 5, 6, state));
  ASSERT_EQ(got[0].size(), ann_before + 1);
  const std::string& rel = last(0);
  ASSERT_EQ(rel.size(), 13u + 46u);
  EXPECT_EQ(test_read_u32(rel, 13), 101u);
  EXPECT_EQ(rel.substr(19, 16), state);
  EXPECT_EQ(got[2].size(), cy_before);
  send(0, m176(5, 5, 6, state));
  EXPECT_EQ(last(0).size(), 13u + 46u);  // nothing back to Ann
  EXPECT_EQ(races.relayed(), 2);

  // Results: Bo first, then Ann; the own result and the list with the own row; the best time kept,
  // and Bo's best average speed on the live course (4000 units in 80 s).
  send(1, result(5, 6, 80000, 8000));
  EXPECT_EQ(races.best_of(&keys[1], 5, 6, true), 50000u);
  EXPECT_EQ((uint8_t)got[1][got[1].size() - 2][12], 1);
  send(0, result(5, 6, 85000));
  std::string own = got[0][got[0].size() - 2];
  EXPECT_EQ((uint8_t)own[3], 2);
  EXPECT_EQ((uint8_t)own[12], 2);
  EXPECT_EQ(last(0).size(), 14u + 2u * 32u);
  EXPECT_EQ((uint8_t)last(0)[13], 2);
  EXPECT_EQ(races.record(5, 6), 80000u);
}

// A lobby row carries its racer's own best at the cell, and only a racer with a result there has
// a row; the receiver's own row number and own best are its own, so a player who never raced
// there reads no best of another's and stands in no row.
TEST_F(RaceServer, TheLobbyGivesEachRacerItsOwnBest) {
  send(0, m176(1, 5, 6));
  send(0, result(5, 6, 167050));
  send(0, result(5, 6, 171230));  // slower: the best stays
  send(1, m176(1, 5, 6));
  const std::string& bo = last(1);
  ASSERT_EQ(bo.size(), 26u + 30u);            // Ann's row alone: Bo never raced here
  EXPECT_EQ((uint8_t)bo[14], 1);
  EXPECT_EQ((uint8_t)bo[15], 0);              // Bo has no row
  EXPECT_EQ(test_read_u32(bo, 16), 0u);       // nor a best
  EXPECT_EQ(test_read_u32(bo, 20), 167050u);  // Ann's row: her best
  send(1, result(5, 6, 169000));
  send(1, m176(1, 5, 6));
  ASSERT_EQ(last(1).size(), 26u + 2u * 30u);  // with his result Bo has a row too
  EXPECT_NE((uint8_t)last(1)[15], 0);
  EXPECT_EQ(test_read_u32(last(1), 16), 169000u);
  send(0, m176(1, 5, 6));
  EXPECT_NE((uint8_t)last(0)[15], 0);
  EXPECT_EQ(test_read_u32(last(0), 16), 167050u);
  send(2, m176(1, 7, 7));  // another cell: nothing of Ann's
  EXPECT_EQ(test_read_u32(last(2), 16), 0u);
  EXPECT_EQ(races.record(5, 6), 167050u);
}

// A window closed at the panel takes its racer out of the lobby, and the next login of the same
// nick finds its best again: the lobby listed the closed session beside the new one and the new
// session read no best.
TEST_F(RaceServer, AClosedWindowLeavesTheLobbyAndTheNextLoginKeepsTheBest) {
  bool ended = false;
  int first = 0, again = 0;
  std::vector<std::string> seen;
  races.add_player(&first, 7, u"Di", [](const std::string&) {}, [&ended] { return ended; });
  races.handle(&first, m176(1, 5, 6));
  races.handle(&first, result(5, 6, 150000));
  ended = true;
  races.add_player(&again, 8, u"Di", [&seen](const std::string& m) { seen.push_back(m); });
  races.handle(&again, m176(1, 5, 6));
  ASSERT_EQ(seen.back().size(), 26u + 30u);   // one row: the new login's
  EXPECT_EQ((uint8_t)seen.back()[15], 1);
  EXPECT_EQ(test_read_u32(seen.back(), 16), 150000u);  // its own best, kept by its nick
  EXPECT_EQ(test_read_u32(seen.back(), 20), 150000u);
  EXPECT_EQ(races.best_of(&again, 5, 6, false), 150000u);
}

// A live race ends once no racer is left on its course, and every player's schedule loses it: a
// racer who left with Esc sends nothing, and the race was listed as running for ever.
TEST_F(RaceServer, ALiveRaceEndsOnceNoRacerIsLeftOnTheCourse) {
  // Bo finishes; Ann drives on, then leaves with Esc: the race ends 30 s after her last state.
  send(0, m176(8, 5, 6, "\2\2"));
  send(1, m176(9, 5, 6, "\1"));
  ASSERT_TRUE(races.start(5, 6));
  send(1, result(5, 6, 80000, 8000));
  for (int i = 0; i < 2; i++) {
    races.advance(20);
    state(0, 5, 6);
    races.poll();
    ASSERT_EQ(listed(2), 1) << "Ann still sends her state";
  }
  races.advance(29);
  races.poll();
  EXPECT_EQ(listed(2), 1);
  size_t seen = got[0].size();
  races.advance(2);
  races.poll();
  ASSERT_EQ(got[0].size(), seen + 1) << "the schedule without the race goes out at once";
  EXPECT_EQ((uint8_t)last(0)[3], 8);
  EXPECT_EQ((uint8_t)last(0)[4], 0);
  EXPECT_EQ(listed(2), 0);
  send(0, m176(7, 5, 6));
  EXPECT_EQ((uint8_t)last(0)[3], 8) << "no live lobby at the cell any more";
  send(1, m176(8, 5, 6, "\1\2"));  // Bo, in no race now, may ask for the next one there
  EXPECT_EQ(listed(2), 1);
  send(1, m176(9, 5, 6, std::string(1, '\0')));  // and leave it
  EXPECT_EQ(listed(2), 0);

  // A lone racer who finishes ends the race at the next poll.
  send(0, m176(8, 7, 7, "\1\2"));
  ASSERT_TRUE(races.start(7, 7));
  races.poll();
  EXPECT_EQ(listed(2), 1);
  send(0, result(7, 7, 60000, 6000));
  races.poll();
  EXPECT_EQ(listed(2), 0);

  // A racer who never stops sending ends at the time limit.
  races.limit_seconds = 60;
  send(2, m176(8, 8, 8, "\1\2"));
  ASSERT_TRUE(races.start(8, 8));
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(listed(0), 1) << i;
    races.advance(25);
    state(2, 8, 8);
    races.poll();
  }
  EXPECT_EQ(listed(0), 0);
}

}  // namespace
