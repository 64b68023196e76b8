#include "support/test_world_server.h"

#include <cstring>
#include <memory>
#include <string>

TestWire& TestWire::f64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; i++) u8((uint32_t)(bits >> (8 * i)));
  return *this;
}

TestWire& TestWire::nick(const std::u16string& text, uint32_t unit11) {
  for (size_t i = 0; i < 11; i++) u16(i < text.size() ? text[i] : 0);
  return u16(unit11);
}

std::string test_msg_shorter(const std::string& m) {
  std::string s = m.substr(0, m.size() - 1);
  return test_u16((uint32_t)s.size()) + s.substr(2);
}

std::string test_msg_longer(const std::string& m) {
  std::string s = m + '\0';
  return test_u16((uint32_t)s.size()) + s.substr(2);
}

// ---- other airships and captured sites ----

// [3] u16 airships, [5] u16 sites, then 71-byte airships and 70-byte sites.
std::string test_world_update(const std::vector<TestShip>& ships, const std::vector<TestSite>& sites) {
  TestWire w;
  w.u16((uint32_t)ships.size()).u16((uint32_t)sites.size());
  for (const TestShip& s : ships) {
    w.u32(s.id).i32(s.x).i32(s.y).nick(s.nick, 0x4141).u8(s.flags).u16(s.level).zeros(29).u8(s.engine).u8(s.byte69).u8(s.kind);
  }
  for (const TestSite& s : sites) {
    // The owner's nick carries the level and garrison in its twelfth unit.
    w.i32(s.x).i32(s.y).u32(s.owner).nick(s.nick, (uint32_t)s.level | (uint32_t)s.garrison << 8).u8(s.flags).zeros(33);
  }
  return w.msg(11);
}

std::string test_cell_taken(int32_t x, int32_t y, const std::u16string& nick) {
  return TestWire().i32(x).i32(y).nick(nick, 0x4242).msg(13);
}

std::string test_lantern_list(const std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
  TestWire w;
  w.u8((uint32_t)pairs.size());
  for (const auto& p : pairs) w.u32(p.first).u32(p.second);
  return w.msg(148);
}

std::string test_grid(int type, int32_t x, int32_t y, const std::vector<uint8_t>& kinds) {
  std::string cells(10816, '\0');
  for (size_t i = 0; i < kinds.size() && i < cells.size(); i++) cells[i] = (char)kinds[i];
  return TestWire().i32(x).i32(y).bytes(cells).msg(type);
}

std::string test_cell_list(int reset, const std::vector<TestCell>& cells) {
  TestWire w;
  w.u8((uint32_t)reset);
  for (const TestCell& c : cells) w.i32(c.x).i32(c.y).u8(c.kind);
  return w.msg(141);
}

std::string test_cell_bytes(int flag, const std::vector<TestCell>& cells) {
  TestWire w;
  w.u8((uint32_t)flag);
  for (const TestCell& c : cells) w.i32(c.x).i32(c.y).u8(c.kind);
  return w.msg(120);
}

std::string test_state_list(int type, const std::vector<TestStateEntry>& entries) {
  TestWire w;
  w.u8((uint32_t)entries.size());
  for (const TestStateEntry& e : entries) w.u32(e.kind).i32(e.x).i32(e.y).u8(e.state).u8(e.bonus);
  return w.msg(type);
}

// [4] 8-byte value, [12] 4-byte value, [16] 12-byte value, [28] u32 item, [36] 3392-byte block.
std::string test_site_snapshot(uint32_t item, uint8_t fill) {
  TestWire w;
  w.u8(0).bytes("TOKEN-01").u32(86400 * 3).u32(1).u32(2).u32(3).u32(item).u32(0);
  std::string block(3392, (char)fill);
  // Veteran row 2: kind 5 and the three stat changes (x 10000).
  TestWire row;
  row.i32(5).zeros(4).f64(12.0).f64(40.0).f64(100.0).f64(3.0);
  for (int i = 0; i < 12; i++) row.f64(1.0 + i);
  row.f64(500.0).f64(20000.0).f64(-250.0);
  block.replace(2 * 424, row.b.size(), row.b);
  return w.bytes(block).msg(143);
}

std::string test_markers(int flags, const std::vector<TestCell>& cells) {
  TestWire w;
  w.u8((uint32_t)flags).u8((uint32_t)cells.size());
  for (const TestCell& c : cells) w.i32(c.x).i32(c.y).u8(c.kind).u8(3);
  return w.msg(111);
}

// ---- server sites ----

std::string test_array_size(uint32_t total, uint32_t to_come) { return TestWire().u32(total).u32(to_come).msg(150); }

// [3] records, [4] marked cells, [5] site events; records of 15 + 3p bytes, cells of 8, events
// of 9 (kind, x, y).
std::string test_world_objects(const std::vector<TestServerSite>& sites, const std::vector<TestCell>& marked,
                               const std::vector<TestSiteEvent>& events) {
  TestWire w;
  w.u8((uint32_t)sites.size()).u8((uint32_t)marked.size()).u8((uint32_t)events.size());
  for (const TestServerSite& s : sites) {
    w.i32(s.x).i32(s.y).u8(s.kind).u8(s.flags).u16(s.value).u8(s.timer_kind).u8(s.level).u8((uint32_t)s.parts.size());
    for (const std::vector<int>& p : s.parts) w.u8((uint32_t)p[0]).u8((uint32_t)p[1]).u8((uint32_t)p[2]);
  }
  for (const TestCell& c : marked) w.i32(c.x).i32(c.y);
  for (const TestSiteEvent& e : events) w.u8(e.kind).i32(e.x).i32(e.y);
  return w.msg(92);
}

// [3] records; records of 11 + 3p bytes: x, y, kind, flags, parts.
std::string test_second_sites(const std::vector<TestServerSite>& sites) {
  TestWire w;
  w.u8((uint32_t)sites.size());
  for (const TestServerSite& s : sites) {
    w.i32(s.x).i32(s.y).u8(s.kind).u8(s.flags).u8((uint32_t)s.parts.size());
    for (const std::vector<int>& p : s.parts) w.u8((uint32_t)p[0]).u8((uint32_t)p[1]).u8((uint32_t)p[2]);
  }
  return w.msg(108);
}

// [3] u32 corner x, [7] u32 corner y, [11] 2048 bytes: bit i % 8 of byte i / 8 for the cell
// i = dx + 128 dy.
std::string test_area_map(int32_t x, int32_t y, const std::vector<TestCell>& allowed) {
  std::string bits(2048, '\0');
  for (const TestCell& c : allowed) {
    int32_t dx = c.x - x, dy = c.y - y;
    if (dx < 0 || dx >= 128 || dy < 0 || dy >= 128) continue;
    int32_t i = dx + 128 * dy;
    bits[(size_t)(i / 8)] = (char)(bits[(size_t)(i / 8)] | (1 << (i % 8)));
  }
  return TestWire().u32((uint32_t)x).u32((uint32_t)y).bytes(bits).msg(112);
}

// [3] sub, [4] present, [5..12] eight bytes, [13] 0, [14] byte, [15] log rows h, [16] x, [20] y,
// [24] seconds, [28] seven member bytes, [35] byte, h rows of 20 bytes (x, y, seconds, value,
// member, result, two u16 amounts, one spare); sub 4 then: which record, level, two limits, a
// byte, route count c, two bytes and c routes of 12 bytes (x, y, u16 seconds, state, byte).
std::string test_market_base(const TestBase& b, int sub) {
  TestWire w;
  w.u8((uint32_t)sub).u8(b.present);
  for (uint8_t v : b.bytes) w.u8(v);
  w.u8(0).u8(0).u8((uint32_t)b.log.size()).i32(b.x).i32(b.y).u32(b.seconds).zeros(7).u8(0);
  for (const TestBaseLog& e : b.log)
    w.i32(e.x).i32(e.y).u32(e.seconds).u8(e.value).u8(e.member).u8(e.result).u16(e.amount1).u16(e.amount2).u8(0);
  if (sub == 4) {
    w.u8(b.index).u8(b.level).u8(b.limit).u8(b.limit2).u8(0).u8((uint32_t)b.routes.size()).u8(0).u8(0);
    for (const TestBaseRoute& r : b.routes) w.i32(r.x).i32(r.y).u16(r.seconds).u8(r.state).u8(r.byte11);
  }
  return w.msg(196);
}

// 88 bytes: [3] sub 0, [4] type, [5] state, [6], [7], then the cells as (x, y) pairs from [8]
// (16 bytes there and 32 from [24]), the rest zero.
std::string test_order_record(int type, int state, const std::vector<TestCell>& cells) {
  TestWire w;
  w.u8(0).u8((uint32_t)type).u8((uint32_t)state).u8(0).u8(0);
  for (const TestCell& c : cells) w.i32(c.x).i32(c.y);
  w.zeros(85 - w.b.size());
  return w.msg(173);
}

// ---- profile and rules ----

std::string test_battle_report(const TestReport& r) {
  std::string m(118, '\0');
  auto put16 = [&](size_t at, uint32_t v) { m.replace(at, 2, test_u16(v)); };
  auto put32 = [&](size_t at, uint32_t v) { m.replace(at, 4, test_u32(v)); };
  put16(0, 118);
  m[2] = 26;
  put32(3, r.second);
  m[7] = (char)r.airship[0];
  m[8] = (char)r.airship[1];
  m[9] = (char)(r.member ? r.member : r.airship[2]);
  put16(14, r.level);
  put16(36, (uint16_t)r.deltas[0]);
  m[38] = (char)r.stay;
  m[39] = (char)r.code;
  put32(40, r.money);
  put16(44, r.parts);
  put16(46, r.resource);
  put16(48, r.supplies);
  put16(50, r.fuel);
  for (int k = 1; k < 6; k++) put16(84 + 2 * k, (uint16_t)r.deltas[k]);
  for (int k = 0; k < 3; k++) put16(112 + 2 * k, r.counters[k]);
  return m;
}

std::string test_rules(const std::vector<int32_t>& values) {
  TestWire w;
  w.u8((uint32_t)values.size());
  for (int32_t v : values) w.i32(v);
  return w.msg(59);
}

std::string test_rules_at(uint32_t first, const std::vector<int32_t>& values) {
  TestWire w;
  w.u16(first).u16((uint32_t)values.size());
  for (int32_t v : values) w.i32(v);
  return w.msg(110);
}

// ---- joint events ----

std::string test_event_participants(const std::vector<TestParticipant>& list, int rank, uint8_t head3, uint8_t head4) {
  TestWire w;
  w.u8(head3).u8(head4).u16((uint32_t)list.size());
  for (const TestParticipant& p : list) w.u8(p.score).nick(p.nick);
  if (rank >= 0) w.u32((uint32_t)rank);
  return w.msg(113);
}

std::string test_called_event(int32_t x, int32_t y, uint32_t id, uint16_t seconds, uint8_t difficulty,
                              const std::vector<std::u16string>& nicks) {
  TestWire w;
  w.u8((uint32_t)nicks.size()).u8(difficulty).u8(0).i32(x).i32(y).u32(id).u32(0).u16(seconds).zeros(4);
  for (size_t k = 0; k < nicks.size(); k++) {
    w.nick(nicks[k]);
    if (k + 1 < nicks.size()) w.zeros(4);
  }
  return w.msg(162);
}

// ---- the scripted answers ----

void test_world_server_install(TestGameServer& server) {
  // The encounter start: accepted, with a session value (the move token), the report's hold of
  // 2 s after a win and 0.1 s a kill, and battle token 77.
  server.on(146, [](TestGameSession& s, const std::string& m) {
    if (m.size() != 20) return;
    s.send(TestWire().u8(0).u8(1).u8(2).u8(1).u8(30).bytes("SESSION1").u8(4).u8(2).u8(0).u8(0).u32(77).msg(146));
  });
  // The encounter query: the answer repeats kind and cell and accepts with two signed modifiers
  // (-10 % hit points, -20 % damage).
  server.on(135, [](TestGameSession& s, const std::string& m) {
    if (m.size() != 12) return;
    s.send(TestWire().u8((uint8_t)m[3]).u32(test_read_u32(m, 4)).u32(test_read_u32(m, 8)).u8(1).u8(0xF6).u8(0xEC).u8(2).msg(135));
  });
  // The event panel: two open events, the player's own the second.
  server.on(160, [](TestGameSession& s, const std::string& m) {
    TestWire w;
    w.u8(2).u8(1).u8(0);
    for (int i = 0; i < 2; i++) {
      w.i32(10 + i).i32(-4 - i).u8(2).u8(0x12).nick(u"Гром").nick(i ? u"Ветер" : u"").zeros(48);
    }
    s.send(w.msg(161));
  });
  // The admin list: one entry.
  server.on(116, [](TestGameSession& s, const std::string& m) {
    TestWire w;
    w.u8(1).u16(1).u16(1).u8(0).u8(0).u16(0).u8(1);
    w.u32(4242).nick(u"Нарушитель").u8(1).u32(3).u8(2).u16(4).u32(5).u32(6).u8(7).u16(8);
    s.send(w.msg(116));
  });
  // The shop: one offer of ten units of stock 2 and one history row.
  server.on(68, [](TestGameSession& s, const std::string& m) {
    TestWire w;
    w.u8(1).u8(0).u8(1).u8(0).u8(1);
    w.u8(3).u8(1).u16(5).u32(120).u16(14);
    w.u32(9001).u8(0).u8(2).u16(10).u32(450).nick(u"Торговец").u8(0).u8(12).zeros(6);
    s.send(w.msg(68));
  });
}

std::string test_world_ships(bool big_airship) {
  // Another player's airship, and a big airship of no player (kind 0: its dialog offers the duel
  // challenge and the boarding by the crew).
  std::vector<TestShip> ships = {{0x1001, 3, 2, u"Сокол", 2, 12, 9}};
  if (big_airship) ships.push_back({0xF0000005u, -5, 4, u"Бродяга", 0, 20, 5, 40, 0});
  return test_world_update(ships, {{4, 4, 0x1001, u"Сокол", 3, 2, 5}});
}

void test_world_list_big_airship(TestGameServer& server, bool listed) {
  server.set_login_script(test_world_script(listed));
  for (int i = 0; i < server.sessions(); i++) {
    std::shared_ptr<TestGameSession> s = server.session(i);
    if (s && !s->ended()) s->send(test_world_ships(listed));
  }
}

std::vector<std::string> test_world_script(bool big_airship) {
  std::vector<std::string> out;
  out.push_back(test_world_ships(big_airship));
  out.push_back(test_cell_list(1, {{6, 6, 2}, {7, 6, 3}}));
  out.push_back(test_state_list(214, {{2, 6, 6, 1, 0}}));
  out.push_back(test_markers(0, {{-3, -3, 1}}));
  out.push_back(test_array_size(2, 2));
  out.push_back(test_world_objects({{8, -2, 1, 1, 90, 1, 3, {{0, 0, 1}, {1, 0, 0}}}, {-6, 9, 2, 0, 0, 0, 1, {}}}, {}, {}));
  out.push_back(test_array_size(2, 0));
  // A general chat line of the server itself (no sender, no nick) with a link to the big airship's
  // cell: clicked, it turns the camera there, where the airship's pop-up offers the approach.
  TestWire line;
  line.u32(0).nick(u"");
  for (char16_t c : std::u16string(u"Бродяга · [-5,4]")) line.u16(c);
  out.push_back(line.msg(22));
  return out;
}
