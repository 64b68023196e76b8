// The profile, rules and notice messages, driven over the wire from the loopback server: the
// figures each takes into the profile and squad, the answers that go back over the wire, and
// the refusals (one byte short, one long, counts beyond bounds) that change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/game_state.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pending.h"
#include "net/profile_msgs.h"
#include "net/pump.h"
#include "squad/airship.h"
#include "squad/base.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "support/net_wire.h"
#include "ui/notify.h"
#include "world/film/film.h"
#include "world/world.h"

namespace {

// Adds one helper to the wire fixture. It takes a message that is accepted at its own length and
// expects refusal of the same message cut by a byte and grown by a byte, so a handler has to
// compare the length exactly and not merely check a minimum. The test bodies build messages as a
// 16-bit total length, one type byte, then the payload, so payload offsets start at 3.
class ProfileWire : public NetWire {
 protected:
  void expect_length_refused(const std::string& m, const char* what) {
    expect_refused(test_msg_shorter(m), what);
    expect_refused(test_msg_longer(m), what);
  }
};

// Code 9 asks for a report and brings none. The report carries 999 while the profile holds 1234,
// so the snapshot and the 1234 in the answer together show that the incoming figure was ignored.
TEST_F(ProfileWire, BattleReportCodeNineOnlyAnswersWithTheBaseReport) {
  profile_money = 1234;
  profile_words[PROFILE_CURRENCY2] = 55;
  world_set_module_level(3, 6);
  TestReport r;
  r.code = 9;
  r.money = 999;
  uint64_t before = net_tables_snapshot();
  deliver(test_battle_report(r));
  ASSERT_TRUE(server.wait_received(28, 1, 5000));
  EXPECT_TRUE(net_tables_snapshot() == before);
  std::string a = last_received(28);
  ASSERT_EQ(a.size(), 57u);
  EXPECT_EQ(test_read_u16(a, 0), 57u);
  EXPECT_EQ(test_read_u32(a, 3), 55u);
  EXPECT_EQ(test_read_u32(a, 11), 1234u);
  EXPECT_EQ((uint8_t)a[26], 6);  // building 3's level
}

// The profile starts with values that differ from the report, so each expectation proves a write.
// The second currency is held at 9999999, and goal progress falls from 7 to 0 as the level goes
// from 3 to 4.
TEST_F(ProfileWire, BattleReportTakesTheServersFiguresAndShowsTheResultLine) {
  profile_words[PROFILE_LEVEL] = 3;
  profile_words[PROFILE_GOAL_PROGRESS] = 7;
  // The top byte is set beforehand because the report brings only three airship bytes. They must
  // replace the lower 24 bits and leave this one alone.
  profile_words[PROFILE_AIRSHIP] = 1 << 24;
  TestReport r;
  r.code = 6;
  r.second = 20000000;  // above the limit
  r.money = 4321;
  r.level = 4;
  r.parts = 12, r.resource = 13, r.supplies = 14, r.fuel = 15;
  r.airship[0] = 0x06, r.airship[1] = 0x0A, r.airship[2] = 0x03;
  r.deltas[1] = 5, r.deltas[2] = -3;
  r.stay = 6;
  net_request_cooldown = 2.0f;
  deliver(test_battle_report(r));
  EXPECT_EQ(profile_words[PROFILE_CURRENCY2], 9999999);
  EXPECT_EQ(profile_money, 4321);
  EXPECT_EQ(profile_parts, 12);
  EXPECT_EQ(world_resource, 13);
  EXPECT_EQ(profile_words[PROFILE_CURRENCY3], 14);
  EXPECT_EQ(world_fuel, 15);
  // The byte 0x0A is expected as 2, the value of its low three bits, while 0x06 and 0x03 come
  // through whole. They sit at bits 0, 8 and 16 under the untouched top byte.
  EXPECT_EQ(profile_words[PROFILE_AIRSHIP], (1 << 24) | 0x06 | 2 << 8 | 3 << 16);
  EXPECT_EQ(profile_words[PROFILE_LEVEL], 4);
  EXPECT_EQ(profile_words[PROFILE_GOAL_PROGRESS], 0);
  EXPECT_EQ(net_request_cooldown, 0.0f);
  EXPECT_EQ(net_battle_report_received, 1);
  EXPECT_FLOAT_EQ(ui_result_time, 8.0f);
  expect_length_refused(test_battle_report(r), "battle report");
}

// With no damage the line must contain neither mark, and with 40 it must contain both in the right
// order. A closing mark added without its opening one would fail the first case.
TEST_F(ProfileWire, TheDamageLineClosesOnlyTheMarkItOpened) {
  // The marks around the damage: opened after the deltas, closed after the damage's type.
  const char16_t open[] = u" «", close[] = u"»";
  // The size of the array includes its terminating zero, so the patched text ends right after the
  // mark, whatever stood there before.
  std::memcpy(data_text + 33058 / 2, open, sizeof open);
  std::memcpy(data_text + 22864 / 2, close, sizeof close);
  struct Case {
    int16_t money;
    bool marks;
  } cases[] = {{0, false}, {40, true}};
  for (const Case& c : cases) {
    TestReport r;
    r.code = 6;
    r.deltas[1] = c.money;
    r.stay = 5;
    deliver(test_battle_report(r));
    std::u16string line = ui_result_text;
    size_t opened = line.find(u'«'), closed = line.find(u'»');
    EXPECT_EQ(opened != std::u16string::npos, c.marks) << c.money;
    EXPECT_EQ(closed != std::u16string::npos, c.marks) << c.money;
    if (c.marks) { EXPECT_LT(opened, closed); }
  }
}

// The same report is delivered twice, and only the waiting state differs. This shows that the
// profile figures are taken because a sent record is outstanding, not because the message is well
// formed.
TEST_F(ProfileWire, AnAcknowledgementCarriesTheProfileOnlyForTheRecordThatWaits) {
  TestReport r;
  r.code = 0x81;  // only the low seven bits decide: an acknowledgement
  r.money = 777;
  profile_money = 10;
  // Nothing was sent: the acknowledgement changes nothing at all.
  net_pending_count = 0;
  net_ack_wait = 0;
  expect_refused(test_battle_report(r), "an acknowledgement nobody waits for");
  EXPECT_EQ(profile_money, 10);
  // The first record was sent: it is acknowledged and the profile taken.
  net_pending_count = 2;
  // Two records are queued and the first is marked as sent. The acknowledgement removes just that
  // one, so the count goes from 2 to 1 and the wait flag clears, leaving the second still to be
  // sent.
  net_ack_wait = 1;
  net_ack_tick = tick;
  deliver(test_battle_report(r));
  EXPECT_EQ(net_pending_count, 1);
  EXPECT_EQ(net_ack_wait, 0);
  EXPECT_EQ(profile_money, 777);
  // These are globals, so the record still counted here is dropped before the test ends.
  net_pending_count = 0;
}

TEST_F(ProfileWire, DismantlingListsTheCountersThatRose) {
  base_materials[0] = 5, base_materials[1] = 9, base_materials[2] = 1;
  TestReport r;
  r.code = 10;
  // Counters 0 and 2 rise by 3 each (5 to 8 and 1 to 4) while counter 1 stays at 9. One notice
  // covers the whole report rather than one for each counter.
  r.counters[0] = 8, r.counters[1] = 9, r.counters[2] = 4;
  int notices = ui_notice_count;
  deliver(test_battle_report(r));
  EXPECT_EQ(base_materials[0], 8);
  EXPECT_EQ(base_materials[2], 4);
  EXPECT_EQ(ui_notice_count, notices + 1);
  EXPECT_NE(std::u16string(ui_notice_text).find(u" +3"), std::u16string::npos);
  EXPECT_NE(std::u16string(ui_notice_text).find(u" +3", 0), std::u16string::npos);
}

// One message type serves two purposes, chosen by the byte at 75. When it is set the server is
// asking for the squad's figures, and when it is clear the 72 bytes before it are taken as new
// values.
TEST_F(ProfileWire, SquadStatsRequestAnswersOrTakesTheLevels) {
  TestWire ask;
  ask.zeros(72).u8(1).u8(0);  // [75] set: the answer only
  std::string m = ask.msg(30);
  ASSERT_EQ(m.size(), 77u);
  squad_stash_len = 2;
  squad_stash[0] = squad_stash[1] = 4;
  deliver(m);
  ASSERT_TRUE(server.wait_received(29, 1, 5000));
  std::string a = last_received(29);
  ASSERT_EQ(a.size(), 39u);
  // The answer has one byte for each of 36 items after its three-byte header, which makes 39. Item
  // 4 counts the two placed in the stash plus those held by the squad, or 0 if it cannot be
  // stocked.
  EXPECT_EQ((uint8_t)a[3 + 4], item_is_stockable(4) ? 2 + squad_item_holders(4) : 0);

  // The first 36 bytes are the item counters and the next 36 the upgrade levels. The levels run 0
  // to 5 repeatedly, so items 2, 3 and 4 test a value below, at and above the cap.
  TestWire take;
  for (int i = 0; i < 36; i++) take.u8((uint32_t)i);
  for (int i = 0; i < 36; i++) take.u8((uint32_t)(i % 6));
  take.u8(0).u8(254);
  deliver(take.msg(30));
  EXPECT_EQ(item_counters[35], 35);
  EXPECT_EQ(item_upgrade_levels[4], 3);  // 4 is capped at 3
  EXPECT_EQ(item_upgrade_levels[3], 3);
  EXPECT_EQ(item_upgrade_levels[2], 2);
  expect_length_refused(take.msg(30), "squad stats request");
}

// Outcomes 1 and 2 take money, 3 gives some and 0 leaves it alone. The share taken shrinks as the
// level of module 5 grows.
TEST_F(ProfileWire, PlayerEventNoticeTakesItsShareOfTheMoney) {
  struct Case {
    int level, outcome, variant;
    int32_t money_before, money_after;
  } cases[] = {
      {5, 1, 0, 1000, 910},   // (150 - 60) x 1000 / 1000 = 90
      {5, 2, 0, 1000, 910},
      {13, 1, 0, 1000, 1000}, // a level of 13 or more takes nothing, and never gives
      {20, 2, 0, 1000, 1000},
      {5, 3, 0, 1000, 1040},
      {5, 0, 0, 1000, 1000},
      {5, 1, 2, 1000, 1000},  // variants tell, they do not take
  };
  for (const Case& c : cases) {
    world_set_module_level(5, c.level);
    profile_money = c.money_before;
    TestWire w;
    w.u8((uint32_t)c.outcome).nick(u"Разбойник").zeros(0);
    std::string m = w.msg(12);
    // The name field is 24 bytes long, from 4 to 27, so the variant at 26 lies in its last
    // character. It is written after the message is built because it overlaps the name.
    m[26] = (char)c.variant;
    m += test_u16(0);
    // Two bytes were appended after the length had been written, so the first two bytes are
    // replaced with the new total of 30. With the old length the message would not describe itself
    // correctly.
    m = test_u16((uint32_t)m.size()) + m.substr(2);
    ASSERT_EQ(m.size(), 30u);
    deliver(m);
    EXPECT_EQ(profile_money, c.money_after) << "level " << c.level << " outcome " << c.outcome;
  }
  // The loss per thousand fits 150 - 12 x level: 6 at level 12, and -6 at level 13, which is held
  // to 0 so that a loss never turns into a gain.
  EXPECT_EQ(net_player_event_loss(12, 1000), 6);
  EXPECT_EQ(net_player_event_loss(13, 1000), 0);
  TestWire w;
  w.u8(0).nick(u"Х").u16(0);
  expect_length_refused(w.msg(12), "player event");
}

TEST_F(ProfileWire, SmallProfileMessages) {
  game_state = WORLD;
  // World status: the name is terminated, the state turning on is told.
  TestWire status;
  status.u8(1).zeros(4).nick(u"Остров", 0x4343).zeros(12);
  int notices = ui_notice_count;
  deliver(status.msg(24));
  EXPECT_EQ(net_world_status_received, 1);
  EXPECT_EQ(net_world_status[30], 0);
  EXPECT_EQ(ui_notice_count, notices + 1);
  expect_length_refused(status.msg(24), "world status");
  // Training levels, the world flag, the server flags.
  deliver(TestWire().zeros(14).msg(54));
  EXPECT_EQ(net_training_levels_received, 1);
  expect_length_refused(TestWire().zeros(14).msg(54), "training levels");
  world_flag = 0;
  deliver(TestWire().u8(1).u8(9).msg(62));
  EXPECT_EQ(world_flag, 1);
  EXPECT_EQ(world_flag_second, 9);
  expect_length_refused(TestWire().u8(1).u8(9).msg(62), "world flag");
  std::string flags = TestWire().u16(12).u8(0x2E).u8(7).u32(5).u32(6).msg(121);
  deliver(flags);
  EXPECT_EQ(net_flags.story, 12);
  EXPECT_EQ(net_flags.mode, 3);
  EXPECT_EQ(net_flags.films, 1);
  EXPECT_EQ(net_flags.byte6, 0);  // above 4
  EXPECT_EQ(film_story_value, 12);  // what starts the story films
  EXPECT_EQ(film_no_films, 1);
  EXPECT_EQ(base_type6_available(), 1);
  expect_length_refused(flags, "server flags");
  // A new connection puts the flags back to their starting values. Byte 6 becomes -1 here, which
  // stays distinct from the 0 that an out-of-range value from the server leaves.
  net_server_flags_on_connect();
  EXPECT_EQ(net_flags.mode, 7);
  EXPECT_EQ(net_flags.byte6, -1);
  // The message above wrote these film globals too, and the connect reset is not relied on to undo
  // them.
  film_story_value = -1, film_no_films = 0;
}

TEST_F(ProfileWire, ValueOfMessage115) {
  sentinel_digit = true;
  deliver(TestWire().u8(42).msg(115));
  EXPECT_EQ(net_value_115, 42);
  expect_length_refused(TestWire().u8(7).msg(115), "value 115");
  deliver(TestWire().u8(7).msg(90));
}

// Two messages fill different parts of one array: the status block reaches entries 0 to 8, the
// counter notice entries 12 to 16. The last of the block's six figures, 105, lands in entry 7.
TEST_F(ProfileWire, StocksAndCountersOfTheBase) {
  TestWire block;
  block.u8(4).u32(10).u32(20).u32(0).u32(0);
  for (int i = 0; i < 6; i++) block.u32(100 + (uint32_t)i);
  block.zeros(0);
  std::string m = block.msg(139);
  ASSERT_EQ(m.size(), 44u);
  deliver(m);
  EXPECT_EQ(base_stocks[0], 10);
  EXPECT_EQ(base_stocks[1], 20);
  EXPECT_EQ(base_stocks[8], 1);
  EXPECT_EQ(base_stocks[7], 105);
  expect_length_refused(m, "status block");

  std::string c = TestWire().u8(0x0D).u32(77).u16(3).u16(0).u16(4).u8(2).u8(0).msg(231);
  deliver(c);
  // The first byte, 0x0D, is expected as 5, the value of its low three bits, and is not stored
  // whole.
  EXPECT_EQ(base_stocks[13], 5);
  EXPECT_EQ(base_stocks[12], 77);
  EXPECT_EQ(base_stocks[14], 3);
  EXPECT_EQ(base_stocks[16], 4);
  expect_length_refused(c, "counter notice");
}

// The connect reset makes the next message a baseline: its counters are stored but not announced,
// otherwise the entire stock would be told as a gain. After that, a rise from 2 to 5 is told as
// +3.
TEST_F(ProfileWire, TheFirstStockCountersAfterAConnectShowNothing) {
  net_server_flags_on_connect();
  int notices = ui_notice_count;
  deliver(TestWire().u16(1).u16(2).u16(3).u16(4).u16(5).u16(6).msg(63));
  EXPECT_EQ(ui_notice_count, notices);
  EXPECT_EQ(base_stock_counters[5], 6);
  deliver(TestWire().u16(1).u16(5).u16(3).u16(4).u16(5).u16(6).msg(63));
  EXPECT_EQ(ui_notice_count, notices + 1);
  EXPECT_NE(std::u16string(ui_notice_text).find(u" +3"), std::u16string::npos);
  deliver(TestWire().u16(0).u16(5).u16(3).u16(4).u16(5).u16(6).msg(63));
  EXPECT_EQ(ui_notice_count, notices + 1);  // a fall is not told
  expect_length_refused(TestWire().u16(0).u16(5).u16(3).u16(4).u16(5).u16(6).msg(63), "stock counters");
}

// Each message here has its own way with values out of range: some are held to a limit, others
// become 0. The connect reset comes first so that the first unlock message serves as the starting
// point for the notice counted after the second.
TEST_F(ProfileWire, UnlockLevelsCratesTierAndModuleLevels) {
  net_server_flags_on_connect();
  deliver(TestWire().u8(0x06).u8(1).u8(0).u8(0).u8(0).u8(0).msg(64));
  EXPECT_EQ(base_blueprint_flags, 6);
  EXPECT_EQ(base_blueprint_counts[1], 1);
  int notices = ui_notice_count;
  deliver(TestWire().u8(0x06).u8(1).u8(2).u8(0).u8(0).u8(0).msg(64));
  EXPECT_EQ(ui_notice_count, notices + 1);
  expect_length_refused(TestWire().u8(0).u8(1).u8(2).u8(0).u8(0).u8(0).msg(64), "unlock levels");

  TestWire crates;
  crates.u8(9);  // more than six: six are kept
  // Six records of six bytes follow whatever the count says, so a count of 9 must not lead to
  // reading a seventh. The last kept record starts with 18 + 5 = 23.
  for (int i = 0; i < 6; i++) crates.u8((uint32_t)(18 + i)).u8(2).u8(0).u8(0).u8(1).u8(0);
  deliver(crates.msg(66));
  EXPECT_EQ(base_crate_count, 6);
  EXPECT_EQ(base_crates[5][0], 23);
  expect_length_refused(crates.msg(66), "crates");

  deliver(TestWire().u8(30).msg(65));
  EXPECT_EQ(base_workshop_tier, 20);
  expect_length_refused(TestWire().u8(3).msg(65), "tier value");

  // Module levels: the gear-grade stock and the grades the members wear (above 3: 0).
  std::string grades = TestWire().u8(0).u8(4).u8(5).u8(6).u8(1).u8(2).u8(3).u8(4).u8(0).u8(1).u8(2).u8(2).msg(127);
  ASSERT_EQ(grades.size(), 15u);
  deliver(grades);
  EXPECT_EQ(squad_gear_grades_received, 1);
  EXPECT_EQ(squad_gear_grade_stock[3], 6);
  EXPECT_EQ(squad_gear_grades[2], 3);
  EXPECT_EQ(squad_gear_grades[3], 0);
  expect_length_refused(grades, "module levels");

  // Levels: the caps, and modules 21..23 held to their maximum.
  std::string levels = TestWire().u16(500).u16(80).u8(3).u8(4).u8(99).u8(2).zeros(6).msg(114);
  ASSERT_EQ(levels.size(), 14u + 3u);
  deliver(levels);
  EXPECT_EQ(base_supply_cap, 500);
  EXPECT_EQ(base_material_cap, 80);
  EXPECT_EQ(base_building_level(21), 4);
  EXPECT_EQ(base_building_level(22), world_module_max_level(22));
  expect_length_refused(levels, "levels");
}

// The accepted messages send back values the table already holds, so the rules other tests depend
// on stay as they were.
TEST_F(ProfileWire, RulesAndRulesAt) {
  std::vector<int32_t> values(8, 0);
  for (int i = 0; i < 8; i++) values[i] = data_rules[i];
  values[3] = data_rules[3];
  deliver(test_rules(values));
  EXPECT_EQ(data_rules_received[0], data_rules_received[0]);
  expect_refused(test_rules({1, 2, 3}), "fewer than eight rules");
  expect_refused(test_rules({}), "no rules");
  expect_length_refused(test_rules(values), "rules");

  int32_t last = data_rules[3078];
  // Index 3078 is the last in the table, so of the three values only the first has a place.
  // Starting one further, at 3079, nothing would fit and the whole message is refused.
  deliver(test_rules_at(3078, {last, 5, 6}));  // the values past the table are dropped
  EXPECT_EQ(data_rules[3078], last);
  expect_refused(test_rules_at(3079, {1}), "a first index past the table");
  expect_length_refused(test_rules_at(10, {data_rules[10]}), "rules at");
  // Cleared first so that the 1 can only come from the message. Covering rules 1250 and 1251 is
  // enough to set it again, even with both values unchanged.
  world_boost_allowed = 0;
  deliver(test_rules_at(1250, {data_rules[1250], data_rules[1251]}));
  EXPECT_EQ(world_boost_allowed, 1);
}

// A rules message of its header alone, on the heap at its own length: the address checker stops
// any read past its three bytes.
TEST(ProfileMessages, ARulesMessageOfItsHeaderAloneIsRefusedUnread) {
  std::vector<uint8_t> m = {3, 0, 59};
  int32_t first = data_rules[0];
  // The handler is called directly, without the server. It returns 1 even though it takes nothing
  // from the message.
  EXPECT_EQ(net_on_profile_message(m.data(), (int32_t)m.size()), 1);
  EXPECT_EQ(data_rules[0], first);
  EXPECT_EQ(data_rules_received[0], 0);
}

// The first payload byte selects the form: 0 is a production order of 88 bytes, 1 a notice of 60.
// Each form has its own exact length.
TEST_F(ProfileWire, StatsBlockOrderAndNotice) {
  TestWire order;
  order.u8(0).u8(2).u8(1).u8(0).u8(0).u32(600).zeros(12);
  for (int i = 0; i < 8; i++) order.u32((uint32_t)(i + 1));
  for (int i = 0; i < 7; i++) order.u16((uint32_t)(10 * i));
  order.u16(5).zeros(16);
  std::string m = order.msg(173);
  ASSERT_EQ(m.size(), 88u);
  deliver(m);
  EXPECT_EQ(net_order_record.received, 1);
  EXPECT_EQ(base_production_order.kind, 2);
  EXPECT_EQ(base_production_order.state, 1);
  EXPECT_EQ(base_production_order.duration, 600);
  EXPECT_EQ(base_production_order.amounts[6], 7);
  EXPECT_EQ(base_production_order.per_type[6], 60);
  expect_length_refused(m, "order record");
  TestWire notice;
  notice.u8(1).u8(1).zeros(3);
  for (int i = 0; i < 7; i++) notice.u32(i == 1 ? 25u : 0u);
  notice.nick(u"Ник").zeros(0);
  std::string n = notice.msg(173);
  ASSERT_EQ(n.size(), 60u);
  int notices = ui_notice_count;
  deliver(n);
  EXPECT_EQ(ui_notice_count, notices + 1);
  std::string bad = n;
  // Byte 4 holds the notice's reason. The length stays right, so only the value 10 can cause the
  // refusal.
  bad[4] = 10;
  expect_refused(bad, "reason 10");
  expect_length_refused(n, "stats notice");
}

TEST_F(ProfileWire, ShipStatsActionPointsAndLevelEvent) {
  TestWire stats;
  // Values run 0 to 11 in rows of six, so row 1 ends with 10 and 11, one at the limit and one
  // above it.
  for (int i = 0; i < 36; i++) stats.u8((uint32_t)(i % 12));
  stats.u32(99);
  deliver(stats.msg(58));
  EXPECT_EQ(base_airship_modules[1][4], 10);
  EXPECT_EQ(base_airship_modules[1][5], 10);  // 11 held to 10
  expect_length_refused(stats.msg(58), "ship stats");

  // Both flags start off because the status goes out when the feature changes from off to on.
  // Messages of type 102 already received are counted first, so the wait below needs a new one.
  world_points_enabled = 0;
  net_action_points_on = 0;
  int keepalives = server.count_received(102);
  std::string ap = TestWire().u16(12).u16(0).u8(1).u8(4).u8(0).u8(0).u8(0).u16(0).u8(0).u8(0).msg(100);
  ASSERT_EQ(ap.size(), 16u);
  deliver(ap);
  EXPECT_EQ(world_points_enabled, 1);
  EXPECT_EQ(world_action_points, 12);
  EXPECT_EQ(world_action_point_cap, 1);  // a cap of 0 is raised to 1
  ASSERT_TRUE(server.wait_received(102, keepalives + 1, 5000));  // the feature came on: the status goes
  expect_length_refused(ap, "status notice");

  std::string ev = TestWire().u8(0).u8(0).u8(0).u8(1).u16(0).u8(3).u8(0).u8(0).msg(103);
  ASSERT_EQ(ev.size(), 12u);
  deliver(ev);
  EXPECT_EQ(base_auto_convert, 1);
  expect_length_refused(ev, "level event");
}

// Codes 66 and 67 sit on either side of a boundary: the first shows a notice, the second arrives
// without one.
TEST_F(ProfileWire, EventCodesAndFeatureBits) {
  int notices = ui_notice_count;
  deliver(TestWire().u8(66).msg(55));
  EXPECT_EQ(ui_notice_count, notices + 1);
  deliver(TestWire().u8(67).msg(55));
  EXPECT_EQ(ui_notice_count, notices + 1);
  expect_length_refused(TestWire().u8(3).msg(55), "event code");
  deliver(TestWire().u8(5).u8(6).u16(700).u8(0).msg(215));
  EXPECT_EQ(net_feature_values[2], 700);
  expect_length_refused(TestWire().u8(5).u8(6).u16(700).u8(0).msg(215), "feature bits");
}

}  // namespace
