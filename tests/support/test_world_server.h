// The loopback game server's world side: the server's messages about the world, the player's
// profile and rules, encounters and events, the social lists, the market and administration,
// and the server sites, built byte by byte from the protocol's description (not from the
// client's readers), and the scripted answers to the client's requests.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/test_game_server.h"

// ---- a message written field by field ----
struct TestWire {
  std::string b;
  TestWire& u8(uint32_t v) {
    b += (char)(v & 0xFF);
    return *this;
  }
  TestWire& u16(uint32_t v) {
    b += test_u16(v);
    return *this;
  }
  TestWire& u32(uint32_t v) {
    b += test_u32(v);
    return *this;
  }
  TestWire& i32(int32_t v) { return u32((uint32_t)v); }
  TestWire& i16(int32_t v) { return u16((uint32_t)(v & 0xFFFF)); }
  TestWire& f64(double v);
  // A nick of 12 UTF-16 units: the text, then zeros (unit 11 holds what the caller puts there).
  TestWire& nick(const std::u16string& text, uint32_t unit11 = 0);
  TestWire& zeros(size_t n) {
    b.append(n, '\0');
    return *this;
  }
  TestWire& bytes(const std::string& s) {
    b += s;
    return *this;
  }
  // The whole message: head (total length, type) and the payload written so far.
  std::string msg(int type) const { return test_msg(type, b); }
};

// A message with its last byte cut off, or one zero byte more, its head saying so.
std::string test_msg_shorter(const std::string& m);
std::string test_msg_longer(const std::string& m);

// ---- other airships and captured sites ----
struct TestShip {
  uint32_t id;
  int32_t x, y;
  std::u16string nick;
  uint8_t flags = 0;
  uint16_t level = 1;
  uint8_t engine = 0, byte69 = 0, kind = 0;
};
struct TestSite {
  int32_t x, y;
  uint32_t owner;
  std::u16string nick;
  uint8_t level = 1, garrison = 0;
  uint8_t flags = 1;
};
std::string test_world_update(const std::vector<TestShip>& ships, const std::vector<TestSite>& sites);
std::string test_cell_taken(int32_t x, int32_t y, const std::u16string& nick);
// The lanterns the airships carry: pairs of player id and lantern value.
std::string test_lantern_list(const std::vector<std::pair<uint32_t, uint32_t>>& pairs);
// A grid window of 104 x 104 kinds (a shorter vector is padded with kind 0).
std::string test_grid(int type, int32_t x, int32_t y, const std::vector<uint8_t>& kinds);
struct TestCell {
  int32_t x, y;
  uint8_t kind;
};
std::string test_cell_list(int reset, const std::vector<TestCell>& cells);
std::string test_cell_bytes(int flag, const std::vector<TestCell>& cells);
struct TestStateEntry {
  uint32_t kind;
  int32_t x, y;
  uint8_t state, bonus;
};
std::string test_state_list(int type, const std::vector<TestStateEntry>& entries);
std::string test_site_snapshot(uint32_t item, uint8_t fill);
std::string test_markers(int flags, const std::vector<TestCell>& cells);

// ---- server sites ----
struct TestServerSite {
  int32_t x, y;
  uint8_t kind = 0, flags = 0;
  uint16_t value = 0;
  uint8_t timer_kind = 0, level = 0;
  std::vector<std::vector<int>> parts = {};  // {dx, dy, state}
};
struct TestSiteEvent {
  uint8_t kind;
  int32_t x, y;
};
std::string test_array_size(uint32_t total, uint32_t to_come);
std::string test_world_objects(const std::vector<TestServerSite>& sites, const std::vector<TestCell>& marked,
                               const std::vector<TestSiteEvent>& events);

// MSG_LIST108: the second site list (records of 11 + 3p bytes; value, timer kind and level unsent).
std::string test_second_sites(const std::vector<TestServerSite>& sites);
// MSG_AREA_MAP: the 128 x 128 cells from (x, y) on which the player may act (bit per cell, row by
// row from the corner).
std::string test_area_map(int32_t x, int32_t y, const std::vector<TestCell>& allowed);

// ---- the player's bases (MSG_MARKET sub-commands 0 and 4) ----
struct TestBaseLog {
  int32_t x, y;
  uint32_t seconds;  // the entry's age when the record was sent
  uint8_t value = 0, member = 7, result = 1;
  uint16_t amount1 = 0, amount2 = 0;
};
struct TestBaseRoute {
  int32_t x, y;
  uint16_t seconds;  // until the squad arrives
  uint8_t state = 0, byte11 = 0;
};
struct TestBase {
  uint8_t index = 0;  // which of the three base records (sub-command 4)
  uint8_t present = 1;
  uint8_t bytes[8] = {1, 0, 4, 0, 0, 0, 0, 1};  // [5..12]: [6] the members stationed there, [8] the range
  int32_t x = 0, y = 0;
  uint32_t seconds = 0;
  uint8_t level = 1, limit = 3, limit2 = 3;
  std::vector<TestBaseLog> log;
  std::vector<TestBaseRoute> routes;
};
std::string test_market_base(const TestBase& b, int sub = 4);

// MSG_STATS_BLOCK sub 0: the order record, its origin cell and cells A, B, C at [8], [16], [24], [32].
std::string test_order_record(int type, int state, const std::vector<TestCell>& cells);

// ---- joint events ----
// MSG_EVENT_PARTICIPANTS: header bytes [3], [4], the count at [5] (u16), then a score and a nick
// per participant; with a rank, the u32 that follows them (the longer form).
struct TestParticipant {
  uint8_t score;
  std::u16string nick;
};
std::string test_event_participants(const std::vector<TestParticipant>& list, int rank = -1, uint8_t head3 = 0,
                                    uint8_t head4 = 0);
// MSG_EVENT_LIST2: the event the player's party is called to, with its participants' nicks.
std::string test_called_event(int32_t x, int32_t y, uint32_t id, uint16_t seconds, uint8_t difficulty,
                              const std::vector<std::u16string>& nicks);

// ---- profile and rules ----
// A battle report: code at [39], the figures at their places; the rest zero.
struct TestReport {
  int code = 2;
  uint32_t second = 0, money = 0;
  uint16_t level = 1, parts = 0, resource = 0, supplies = 0, fuel = 0;
  uint8_t airship[3] = {0, 0, 0};
  int16_t deltas[6] = {0, 0, 0, 0, 0, 0};  // [36], [86], [88], [90], [92], [94]
  uint8_t stay = 20;                       // [38]
  uint16_t counters[3] = {0, 0, 0};        // [112..117]
  uint8_t member = 0;                      // [9]
};
std::string test_battle_report(const TestReport& r);
std::string test_rules(const std::vector<int32_t>& values);
std::string test_rules_at(uint32_t first, const std::vector<int32_t>& values);

// ---- the scripted answers ----
// The server's answers to the client's requests: the encounter start (146) gets an accepted
// reply, the encounter query (135) an accepted answer, the event panel request (160) the event
// list, the admin list (116) its page, the shop (68) its offer list, the squad's figures (29)
// and the base report (28) are only recorded. Used by the tests and the hand-run server.
void test_world_server_install(TestGameServer& server);
// The messages a hand-run server sends after the login reply: a small world around (0, 0), and a
// chat line that links the cell of its big airship of no player (listed unless it rests, beaten).
std::vector<std::string> test_world_script(bool big_airship = true);
// The script's airships and captured site (MSG_WORLD_UPDATE), with or without the big airship.
std::string test_world_ships(bool big_airship);
// The big airship leaves the hand-run server's world or comes back: every session is sent the
// airships as they are now, and the logins that follow find them so.
void test_world_list_big_airship(TestGameServer& server, bool listed);
