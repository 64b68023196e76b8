// Encounters, world events and site requests, driven over the wire from the loopback server:
// the battle start's request and query answered by the server's scripted replies, answers that
// match no outstanding request, the points of interest, the world event prompts, the
// co-operative event lists, the server's route and the engaged event; each refused one byte
// short, one long and with counts beyond their bounds, changing nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "aircombat/aircombat.h"
#include "app/game_state.h"
#include "app/log.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/mapgen.h"
#include "battle/start.h"
#include "battle/unit.h"
#include "data/rules.h"
#include "net/encounters.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/server_tables.h"
#include "platform/plat.h"
#include "net/world_calls.h"
#include "factory/coop.h"
#include "factory/rivals.h"
#include "squad/airship.h"
#include "squad/squad.h"
#include "support/net_wire.h"
#include "ui/notify.h"
#include "world/cells.h"
#include "world/encounter.h"
#include "world/world.h"

namespace {

class EncounterWire : public NetWire {
 protected:
  void expect_length_refused(const std::string& m, const char* what) {
    expect_refused(test_msg_shorter(m), what);
    expect_refused(test_msg_longer(m), what);
  }
  void squad_of_four() {
    squad_count = 4;
    unit_recruit_counter = 0;
    for (int i = 0; i < 4; i++) {
      unit_init_recruit(&squad_roster[i], i);
      squad_selected[i] = 1;
    }
    battle_reply_ok = battle_query_ok = battle_request_sent = 0;
    net_encounter_query.kind = 0;
    // The server's three battle rule blocks arrived with the login.
    data_switch_flags[RULES_SECTION_BATTLE_CONST] = data_switch_flags[RULES_SECTION_COMBAT_CONST] =
        data_switch_flags[RULES_SECTION_BATTLE_OPTIONS] = 1;
  }
  void TearDown() override {
    data_switch_flags[RULES_SECTION_BATTLE_CONST] = data_switch_flags[RULES_SECTION_COMBAT_CONST] =
        data_switch_flags[RULES_SECTION_BATTLE_OPTIONS] = 0;
    NetWire::TearDown();
  }
};

TEST_F(EncounterWire, ABattleStartAsksTheServerAndStartsOnItsAnswers) {
  squad_of_four();
  battle_cell_x = 12, battle_cell_y = -3;
  battle_start(1, 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  ASSERT_TRUE(server.wait_received(146, 1, 5000));
  std::string start = last_received(146);
  EXPECT_EQ(start.size(), 20u);
  EXPECT_EQ((int32_t)test_read_u32(start, 8), -3);
  // The reply comes, the query goes, its answer comes, and the battle begins.
  ASSERT_TRUE(pump_until([] { return game_state == PLAY; }));
  EXPECT_EQ(server.count_received(135), 1);
  EXPECT_EQ(std::memcmp(net_encounter_reply.session, "SESSION1", 8), 0);
  EXPECT_EQ(net_encounter_reply.boss_percent, 60);
  // Both modifiers are signed: 0xF6 and 0xEC lower the enemies' hit points and damage.
  EXPECT_EQ(battle_enemy_hp_percent, -10);
  EXPECT_EQ(battle_enemy_damage_percent, -20);
  EXPECT_EQ(battle_cell_x, 12);
  EXPECT_EQ(battle_request_sent, 0);
  EXPECT_EQ(net_encounter_query.kind, 0);
}

TEST_F(EncounterWire, AnswersThatMatchNoOutstandingRequestChangeNothing) {
  squad_of_four();
  // A reply with no request sent.
  std::string reply = TestWire().u8(0).u8(1).zeros(19).msg(146);
  ASSERT_EQ(reply.size(), 24u);
  expect_refused(reply, "a reply nobody asked for");
  // A query outstanding for one cell; the answer for another is ignored and the query stays.
  net_encounter_query = NetEncounterQuery{2, 0, 5, 5, tick};
  std::string other = TestWire().u8(2).i32(5).i32(6).u8(1).u8(0).u8(0).u8(0).msg(135);
  ASSERT_EQ(other.size(), 16u);
  expect_refused(other, "an answer for another cell");
  EXPECT_EQ(net_encounter_query.kind, 2);
  std::string refusal = TestWire().u8(2).i32(5).i32(5).u8(0).u8(0).u8(0).u8(0).msg(135);
  deliver(refusal);
  EXPECT_EQ(net_encounter_query.kind, 0);  // answered: no battle
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  battle_request_sent = 1;
  expect_length_refused(reply, "encounter reply");
  battle_request_sent = 0;
  // While a battle runs, an accepted answer starts no second one.
  game_state = PLAY;
  net_encounter_query = NetEncounterQuery{2, 0, 5, 5, tick};
  std::string yes = TestWire().u8(2).i32(5).i32(5).u8(1).u8(0).u8(0).u8(0).msg(135);
  deliver(yes);
  EXPECT_EQ(net_encounter_query.kind, 0);
  EXPECT_EQ(battle_query_ok, 0);
  EXPECT_EQ(server.count_received(146), 0);
  game_state = WORLD;
}

// A query the server refuses takes the permission of the reply before it along: whatever starts
// next, a battle that asks a query or one that does not, asks with a start request of its own.
TEST_F(EncounterWire, ARefusedQueryLeavesNoPermissionForTheNextStart) {
  squad_of_four();
  // The battle on (12, -3) is refused at its query; every other battle is allowed.
  server.on(135, [](TestGameSession& s, const std::string& m) {
    if (m.size() != 12) return;
    int32_t x = (int32_t)test_read_u32(m, 4), y = (int32_t)test_read_u32(m, 8);
    s.send(TestWire().u8((uint8_t)m[3]).i32(x).i32(y).u8(x == 12 ? 0 : 1).u8(0).u8(0).u8(0).msg(135));
  });
  for (int kind : {1, 4, 12}) {
    SCOPED_TRACE(kind);
    game_state = WORLD;
    const int starts = server.count_received(146), queries = server.count_received(135);
    battle_cell_x = 12, battle_cell_y = -3;
    battle_start(1, 0);
    ASSERT_TRUE(pump_until([&] { return server.count_received(135) == queries + 1 && net_encounter_query.kind == 0; }));
    EXPECT_EQ(game_state, (uint32_t)WORLD);
    battle_cell_x = 20, battle_cell_y = 5;
    battle_start(kind, 0);
    EXPECT_EQ(game_state, (uint32_t)WORLD) << "started without asking the server";
    ASSERT_TRUE(pump_until([&] { return server.count_received(146) == starts + 2; }, 1))
        << "no start request of its own; the server received: " << test_received_types(server);
    EXPECT_EQ((uint8_t)last_received(146)[3], kind);
    ASSERT_TRUE(pump_until([] { return game_state == PLAY; })) << "its own answers start it";
  }
  game_state = WORLD;
}

// A permission belongs to the battle its request named. While a battle on one cell waits for
// its query's answer, an engagement, a raid of another kind and a battle on another cell (once
// the query may be asked again) each ask with a request of their own and begin only on its
// accepted reply; the left query's answer, allowing its battle, starts nothing.
TEST_F(EncounterWire, APermissionStartsOnlyTheBattleItWasAskedFor) {
  squad_of_four();
  // Starts of kind 1 are allowed at once; every other start and every query waits for the case.
  const std::string allowed = TestWire().u8(0).u8(1).u8(2).u8(1).u8(30).bytes("SESSION2").u8(4).u8(2).u8(0).u8(0).u32(78).msg(146);
  server.on(146, [allowed](TestGameSession& s, const std::string& m) {
    if (m.size() == 20 && (uint8_t)m[3] == 1) s.send(allowed);
  });
  server.on(135, [](TestGameSession&, const std::string&) {});
  auto starts_of = [this](int kind) {
    int n = 0;
    for (const std::string& m : server.received())
      if (m.size() == 20 && (uint8_t)m[2] == 146 && (uint8_t)m[3] == kind) n++;
    return n;
  };
  auto query_answer = [](int32_t x, int32_t y) { return TestWire().u8(1).i32(x).i32(y).u8(1).u8(0).u8(0).u8(0).msg(135); };
  struct Case {
    const char* what;
    int kind;  // 11: the engagement of another airship
    int32_t x, y;
    uint32_t later_ms;
  };
  const Case cases[] = {
      {"an engagement", 11, 0, 0, 0},
      {"a raid of kind 4 on another cell", 4, 20, 5, 0},
      {"a battle of kind 1 on another cell after the query's gap", 1, 20, 5, NET_QUERY_GAP_MS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game_state = WORLD;
    world_local_ship_battle = 0;
    // The battle on (12, -3): its start is allowed and its query is out.
    const int queries = server.count_received(135);
    battle_cell_x = 12, battle_cell_y = -3;
    battle_start(1, 0);
    ASSERT_TRUE(pump_until([&] { return server.count_received(135) == queries + 1 && battle_reply_ok; }));
    plat_test_advance_tick(c.later_ms);
    tick += c.later_ms;
    const int asked = starts_of(c.kind);
    if (c.kind == 11) {
      world_engage_ship(0);
    } else {
      battle_cell_x = c.x, battle_cell_y = c.y;
      battle_start(c.kind, 0);
    }
    EXPECT_EQ(game_state, (uint32_t)WORLD) << "began on the permission of the battle on (12, -3)";
    ASSERT_TRUE(pump_until([&] { return starts_of(c.kind) == asked + 1; }, 1))
        << "no request of its own; the server received: " << test_received_types(server);
    deliver(query_answer(12, -3));
    EXPECT_EQ(game_state, (uint32_t)WORLD) << "the left query's answer started a battle";
    if (c.kind == 1) {
      ASSERT_TRUE(pump_until([&] { return server.count_received(135) == queries + 2; }));
      EXPECT_EQ((int32_t)test_read_u32(last_received(135), 4), c.x);
      deliver(query_answer(c.x, c.y));
    } else {
      deliver(allowed);
    }
    ASSERT_EQ(game_state, (uint32_t)PLAY) << "its own answers did not start it";
    EXPECT_EQ(world_battle_kind(), c.kind == 11 ? 4 : c.kind);
    if (c.kind != 11) {
      EXPECT_EQ(battle_cell_x, c.x);
    }
  }
  game_state = WORLD;
  world_local_ship_battle = 0;
}

TEST_F(EncounterWire, SiteEntryReplyStartsTheSiteModeOnlyForTheRequestMade) {
  poi_request = 2;
  poi_request_x = 4, poi_request_y = 9;
  wui_poi_dialog_index = 0;
  std::string solo = TestWire().u8(1).i32(4).i32(9).u32(0xC0FFEE).u8(1).u8(2).u8(3).u8(8).msg(123);
  ASSERT_EQ(solo.size(), 20u);
  expect_refused(solo, "a solo answer to a joint request");
  std::string joint = solo;
  joint[3] = 4;
  expect_length_refused(joint, "site entry reply");
  deliver(joint);
  EXPECT_EQ(net_site_session.value, 0xC0FFEEu);
  EXPECT_EQ(net_site_session.bit3, 1);
  EXPECT_EQ(net_site_session_value(), 0xC0FFEEu);
  EXPECT_EQ(poi_request, 0);
  poi_request = 1;
  int notices = ui_notice_count;
  std::string no = solo;
  no[3] = 0;
  deliver(no);
  EXPECT_EQ(poi_request, 0);
  EXPECT_EQ(ui_notice_count, notices + 1);
  net_factory_session_clear();
  EXPECT_EQ(net_site_session_value(), 0u);
  wui_poi_dialog_index = -1;
}

// A factory run that reported online ends its site's session: the queued results go with the
// session value, which is forgotten after them, once; a site entered later keeps its own.
TEST_F(EncounterWire, AnEndedFactoryRunForgetsItsSessionAfterItsResultsOnce) {
  net_world_actions_owner = account_id;
  net_site_session.value = 0xC0FFEEu;
  net_send_world_action(2, 4, 9, 3, 7, 1);  // queued
  fac_run_ended = 1;
  net_flush_world_actions();
  ASSERT_TRUE(pump_until([&] { return server.count_received(80) == 1; }));
  std::string result = last_received(80);
  ASSERT_EQ(result.size(), 20u);
  EXPECT_EQ(test_read_u32(result, 16), 0xC0FFEEu);
  EXPECT_EQ(net_site_session_value(), 0u);
  EXPECT_EQ(fac_run_ended, 0);
  net_site_session.value = 0xBEEFu;
  net_flush_world_actions();
  EXPECT_EQ(net_site_session_value(), 0xBEEFu);
  net_factory_session_clear();
}

TEST_F(EncounterWire, PointsOfInterestRevealsAndClaims) {
  TestWire list;
  list.u8(16);
  for (int i = 0; i < 16; i++) list.i32(i).i32(-i).u8(1).u8(3).u8(2).u8(0).zeros(12);
  wui_poi_dialog_index = 15;
  deliver(list.msg(81));
  EXPECT_EQ(world_poi_count, 16);
  EXPECT_EQ(wui_poi_dialog_index, 15);
  TestWire seventeen;
  seventeen.u8(17).zeros(24 * 17);
  expect_refused(seventeen.msg(81), "17 points of interest");
  TestWire two;
  two.u8(2).zeros(48);
  deliver(two.msg(81));
  EXPECT_EQ(wui_poi_dialog_index, -1);  // the dialog's point is gone
  expect_length_refused(two.msg(81), "points of interest");

  // A claim marks the point at its cell done.
  std::string claim = TestWire().i32(0).i32(0).nick(u"Первый").msg(83);
  ASSERT_EQ(claim.size(), 35u);
  deliver(claim);
  EXPECT_EQ(world_pois[0][11] & 3, 3);
  expect_length_refused(claim, "site claimed");

  // Reveals reset the cleared cells inside their squares.
  OwnedCell* c = world_cell_record(30, 30, 1);
  c->cleared = 1;
  OwnedCell* far = world_cell_record(50, 50, 1);
  far->cleared = 1;
  std::string reveal = TestWire().u8(1).i32(28).i32(31).u8(2).msg(82);
  deliver(reveal);
  EXPECT_EQ(c->cleared, 0);
  EXPECT_EQ(far->cleared, 1);
  expect_refused(TestWire().u8(1).i32(50).i32(50).u8(13).msg(82), "a radius of 13");
  expect_refused(test_msg_shorter(reveal), "reveal cells one short");

  // Details: the squad member mask of the highlighted soldiers.
  TestWire details;
  details.u8(0x05).u8(1).u8(2).zeros(24);
  deliver(details.msg(84));
  EXPECT_EQ(world_poi_member_mask(), 5);
  EXPECT_EQ(net_poi_detail_count, 2);
  TestWire many;
  many.u8(0).u8(0).u8(31).zeros(12 * 31);
  expect_refused(many.msg(84), "31 detail rows");
  expect_length_refused(details.msg(84), "details");

  deliver(TestWire().u8(1).u8(2).u8(3).u8(4).u8(1).u8(2).u8(9).u8(3).msg(85));
  EXPECT_EQ(net_four_levels[2], 3);
  expect_length_refused(TestWire().u8(1).u8(2).u8(3).u8(4).u8(1).u8(2).u8(9).u8(3).msg(85), "four levels");
  deliver(TestWire().u8(1).u8(2).u8(3).u8(4).u8(5).u8(60).msg(86));
  EXPECT_EQ(base_airship_modules[6][5], 10);
  expect_length_refused(TestWire().u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).msg(86), "ship stats 2");
}

TEST_F(EncounterWire, CooperativeEventsFromTheServersAnswer) {
  net_set_event_panel(1);
  ASSERT_TRUE(server.wait_received(160, 1, 5000));
  ASSERT_TRUE(pump_until([] { return coop_event_count == 2; }));
  EXPECT_EQ(coop_event_own, 1);
  EXPECT_EQ(coop_events[1].count, 2);
  EXPECT_EQ(coop_events[1].ready, 1);
  EXPECT_EQ(coop_events[1].nicks[1][0], u'В');
  TestWire five;
  five.u8(1).u8(0).u8(0).i32(0).i32(0).u8(1).u8(0x05).zeros(96);
  expect_refused(five.msg(161), "five members");
  TestWire thirty_one;
  thirty_one.u8(31).u8(0).u8(0).zeros(106 * 31);
  expect_refused(thirty_one.msg(161), "31 events");
  TestWire one;
  one.u8(1).u8(3).u8(0).i32(1).i32(2).u8(1).u8(1).zeros(96);
  expect_length_refused(one.msg(161), "event list");

  // The called event opens the panel.
  TestWire called;
  called.u8(2).u8(3).u8(0).i32(7).i32(8).u32(99).u32(5).u16(120).zeros(4);
  called.nick(u"Друг").zeros(4).nick(u"Враг");
  deliver(called.msg(162));
  EXPECT_EQ(coop_called_event.count, 2);
  EXPECT_EQ(coop_called_event.id, 99u);
  EXPECT_EQ(coop_event_own, -1);
  // Opening the panel asked for the list again; its answer comes after.
  ASSERT_TRUE(pump_until([] { return coop_event_own == 1; }));
  TestWire none;
  none.u8(0).zeros(20);
  expect_refused(none.msg(162), "no participants");
  expect_length_refused(called.msg(162), "called event");

  // The leaderboard, in both forms.
  TestWire board;
  board.u8(1).u8(2).u8(2).u8(3);
  for (int i = 0; i < 2; i++) board.u8((uint32_t)(40 + i)).nick(u"Игрок");
  deliver(board.msg(113));
  EXPECT_EQ(event_leaderboard.count, 2);
  EXPECT_EQ(event_leaderboard.rank, -1);
  board.u32(4);
  deliver(board.msg(113));
  EXPECT_EQ(event_leaderboard.rank, 4);
  expect_refused(test_msg_longer(board.msg(113)), "leaderboard one long");
}

// The log line of an event list gives every listed event's own members and ready bits: an
// event the player is not in is not logged as an empty one.
TEST_F(EncounterWire, TheEventListsLogLineCountsEachEventsOwnMembers) {
  auto last_list_line = [] {
    for (uint32_t k = 1; k <= LOG_RING_SLOTS && k <= log_count; k++) {
      std::string line = log_ring[(log_count - k) & (LOG_RING_SLOTS - 1)];
      if (line.size() > 24 && line.compare(24, 10, "EVENT list") == 0) return line.substr(24);
    }
    return std::string();
  };
  struct Case {
    int own;
    std::vector<std::pair<int, int>> events;  // members, ready bits
    const char* line;
  } cases[] = {
      {255, {{1, 1}, {3, 5}}, "EVENT list n=2 own=-1 members=1,3 ready=1,5"},
      {1, {{2, 0}, {4, 15}, {0, 0}}, "EVENT list n=3 own=1 members=2,4,0 ready=0,15,0"},
      {0, {}, "EVENT list n=0 own=-1"},
  };
  for (const Case& c : cases) {
    TestWire w;
    w.u8((uint32_t)c.events.size()).u8((uint32_t)c.own).u8(0);
    for (const auto& e : c.events) w.i32(1).i32(2).u8(1).u8((uint32_t)(e.first | e.second << 4)).zeros(96);
    deliver(w.msg(161));
    ASSERT_EQ(coop_event_count, (int32_t)c.events.size()) << c.line;
    EXPECT_EQ(last_list_line(), c.line);
  }
}

TEST_F(EncounterWire, TimersCountersAndTheModesRawMessages) {
  deliver(TestWire().u8(1).u8(2).u32(30).u8(0).msg(189));
  EXPECT_EQ(net_timer.received, 1);
  EXPECT_EQ(net_timer.b, 2);
  // The rival squad's set-up of 30 bytes goes to the factory, which reads it field by field; the
  // co-operation messages 167..169 are the factory's too, and a stray one changes nothing.
  std::string rival = TestWire().u8(2).u8(1).u8(3).u32(1).u32(2).zeros(16).msg(189);
  ASSERT_EQ(rival.size(), 30u);
  deliver(rival);
  EXPECT_EQ(fac_rival_received, 1);
  EXPECT_EQ(fac_rival_count, 2);
  EXPECT_EQ(fac_rival_delay, 3);
  EXPECT_EQ(fac_rival_words[0], 1u);
  EXPECT_EQ(fac_rival_words[1], 2u);
  for (int t = 167; t <= 169; t++) {
    std::string raw = TestWire().u8((uint32_t)t).zeros(9).msg(t);
    EXPECT_EQ(net_on_world_request((const uint8_t*)raw.data(), (int32_t)raw.size()), 1);
    EXPECT_EQ(fac_coop_on, 0);
  }
  std::string air = TestWire().u8(1).zeros(70).u32(0xF0000012u).msg(56);
  ASSERT_EQ(air.size(), 78u);
  deliver(air);
  EXPECT_EQ(air_enc_received, 1);
  EXPECT_EQ(std::memcmp(air_enc, air.data(), 78), 0);
  EXPECT_EQ(air_enc_id, 0xF0000012u) << "the enemy airship's id";
  expect_length_refused(air, "air encounter");

  // Counters only while an online battle runs.
  std::string counters = TestWire().u8(1).u32(5).u32(20000000).u32(7).u16(1).u16(2).u16(3).u16(0).msg(131);
  ASSERT_EQ(counters.size(), 24u);
  expect_refused(counters, "counters outside a battle");
  game_state = PLAY;
  deliver(counters);
  EXPECT_EQ(net_battle_counters.values[1], 9999999);
  std::string kind3 = counters;
  kind3[3] = 3;
  expect_refused(kind3, "counters of kind 3");
  expect_length_refused(counters, "counters");
  game_state = WORLD;
}

TEST_F(EncounterWire, TheServersRoute) {
  TestWire route;
  route.u8(2).u16(100).i32(1).i32(1).i32(2).i32(1);
  deliver(route.msg(107));
  EXPECT_EQ(server_route.count, 2);
  EXPECT_EQ(server_route.step_ms, 300);
  EXPECT_EQ(ship_path_active, 1);
  TestWire seventeen;
  seventeen.u8(17).u16(500).zeros(8 * 17);
  expect_refused(seventeen.msg(107), "a route of 17 cells");
  expect_length_refused(route.msg(107), "route");
}

TEST_F(EncounterWire, TimedValueAndEngagedEvent) {
  std::string pull = TestWire().u8(2).u8(40).u8(3).u16(0).i32(-8).i32(9).msg(199);
  ASSERT_EQ(pull.size(), 16u);
  ship_cell_x = 1, ship_cell_y = 2;
  deliver(pull);
  EXPECT_EQ(net_timed_value.pull, 1);
  EXPECT_EQ(net_timed_value.origin_y, 2);
  EXPECT_EQ(battle_cell_x, -8);
  std::string over = pull;
  over[4] = 101;
  expect_refused(over, "a percent of 101");
  expect_length_refused(pull, "timed value");

  TestWire e;
  e.u8(7).u8(1).u8(9).u16(0).u32(55).i32(40000).i32(3).u32(100000).u32(20000000).u8(1).u8(0).u16(2).zeros(4).u8(150).zeros(3);
  for (int i = 0; i < 16; i++) e.u16(u'Б');
  e.nick(u"Вождь");
  std::string engaged = e.msg(188);
  ASSERT_EQ(engaged.size(), 96u);
  deliver(engaged);
  EXPECT_EQ(net_engaged_event.state, 0);  // above 3, and a cell beyond 32000
  EXPECT_EQ(net_engaged_event.byte5, 6);
  EXPECT_EQ(net_engaged_event.scale, 100);
  EXPECT_EQ(net_engaged_event.amount, 9999999);
  EXPECT_EQ(net_engaged_event.percent, 100);
  EXPECT_EQ(net_engaged_event.name[15], 0);
  expect_length_refused(engaged, "engaged event");
}

TEST_F(EncounterWire, WorldEventPromptsAndOutcomes) {
  std::string prompt = TestWire().u8(1).u8(1).u8(40).u8(1).u8(0).u32(0xE1).i32(3).i32(4).u16(5).u16(6).msg(186);
  ASSERT_EQ(prompt.size(), 24u);
  deliver(prompt);
  EXPECT_EQ(world_event_prompt.active, 1);
  EXPECT_EQ(world_event_prompt.duration, 30);
  EXPECT_EQ(world_event_prompt.default_option, 1);
  EXPECT_EQ(net_world_event_id, 0xE1u);
  // A new prompt answers the open one with 0 first.
  std::string second = prompt;
  second[8] = (char)0xE2;
  deliver(second);
  ASSERT_TRUE(server.wait_received(187, 1, 5000));
  std::string reply = last_received(187);
  EXPECT_EQ((uint8_t)reply[3], 0);
  EXPECT_EQ(test_read_u32(reply, 4), 0xE1u);
  EXPECT_EQ(world_event_prompt.event_id, 0xE2u);
  std::string kind5 = prompt;
  kind5[4] = 5;
  expect_refused(kind5, "a prompt of kind 5");

  // Outcome 1 sends the airship to the event's cell; outcome 2 brings back the destination.
  ship_dest_set = 1, ship_dest_x = 20, ship_dest_y = 21;
  ship_cell_x = 0, ship_cell_y = 0;
  std::string go = TestWire().u8(2).u8(0).u8(1).u8(0).u8(0).u16(45).u16(0).u32(0xE2).msg(186);
  ASSERT_EQ(go.size(), 16u);
  deliver(go);
  EXPECT_EQ(world_event_prompt.active, 0);
  EXPECT_EQ(ship_dest_x, 3);
  EXPECT_EQ(world_event_prompt.sos, 1);
  std::string done = TestWire().u8(2).u8(0).u8(2).u8(4).u8(0).u16(0).u16(0).u32(0xE2).msg(186);
  deliver(done);
  EXPECT_EQ(ship_dest_x, 20);
  EXPECT_EQ(world_event_prompt.saved_dest_set, 0);
  expect_refused(test_msg_longer(go), "outcome one long");
}

}  // namespace
