#include "support/test_encounter_server.h"

#include <algorithm>
#include <chrono>

#include "support/test_world_server.h"

std::string test_air_report(const TestAirReport& r) {
  TestWire w;
  w.u8(r.counter).u8(r.result).u8(0).u8(r.action[0]).u8(r.action[1]);
  for (const TestAirSide& s : r.side) w.u16(s.hp).u16(s.max_hp).u8(s.armour).u8(s.armour_max).u8(s.crew).u8(s.cls);
  w.u16(r.damage[0]).u16(r.damage[1]).u8(r.bits).u8(r.realtime).u8(r.extra[0]).u8(r.extra[1]);
  w.nick(r.enemy_nick);
  for (int s = 0; s < 2; s++) w.u8(r.upgrades[s][0]).u8(r.upgrades[s][1]).u8(r.upgrades[s][2]);
  w.u8(r.charges[0]).u8(r.charges[1]).u8(r.strength[0]).u8(r.strength[1]).u8(r.special[0]).u8(r.special[1]);
  w.u8(r.speed[0]).u8(r.speed[1]).u8(r.progress).u8(r.retreat_value[0]).u8(r.retreat_value[1]).u8(r.retreats);
  w.u32(r.enemy_id);
  return w.msg(56);
}

void test_air_report_own(TestAirReport& r, const TestAirship& a) {
  auto byte = [](int32_t v) { return (uint8_t)std::clamp(v, 0, 255); };
  uint16_t hull = (uint16_t)std::clamp(a.hull, 1, 65535);
  r.side[0] = TestAirSide{hull, hull, byte(a.armour), byte(a.armour), 3, (uint8_t)(a.type % 7)};
  r.upgrades[0][0] = byte(a.guns), r.upgrades[0][1] = byte(a.armour), r.upgrades[0][2] = byte(a.dodge);
  r.charges[0] = byte(a.bombs);
  r.strength[0] = byte(std::max(1, a.guns));
  r.speed[0] = byte(a.gun_damage);
}

std::string test_air_group(const std::vector<TestAirGroupEntry>& entries) {
  TestWire w;
  w.u8((uint32_t)entries.size());
  for (const TestAirGroupEntry& e : entries) w.u32(e.id).u16(e.hp).u16(e.max_hp).u8(e.present).u8(e.flags);
  return w.msg(73);
}

namespace {

// The answer to the player's attack request: accepted after a won encounter (the boarding
// battle follows), refused otherwise.
std::string attack_answer(bool accepted) {
  return TestWire().u8(0).u8(accepted ? 1 : 0).u8(2).u8(1).u8(30).bytes("SESSION1").u8(4).u8(2).u8(0).u8(0).u32(77).msg(146);
}

// The duel status that ends the air modes (status 6, ended).
std::string ended_status() { return TestWire().u8(6).u8(0).u16(0).msg(17); }

}  // namespace

void TestAirEncounterServer::install(TestGameServer& server, TestGameServer::Exchange other) {
  server.on(146, [this, other](TestGameSession& s, const std::string& m) {
    bool here = m.size() == 20 && (!setup_.only_at_cell || ((int32_t)test_read_u32(m, 4) == setup_.cell_x &&
                                                            (int32_t)test_read_u32(m, 8) == setup_.cell_y));
    if (here && (uint8_t)m[3] == 11) {
      if (resting()) s.send(attack_answer(false));  // the beaten airship is not there to attack
      else begin(s, true);
      return;
    }
    if (other) other(s, m);
  });
  server.on(57, [this](TestGameSession& s, const std::string& m) { on_encounter_message(s, m); });
}

void TestAirEncounterServer::on_encounter_message(TestGameSession& s, const std::string& m) {
  {
    if (m.size() < 4) return;
    int sub = (uint8_t)m[3];
    std::lock_guard<std::mutex> hold(mutex_);
    if (session_ != &s || report_.result != 0) return;
    if (sub == 4 && m.size() == 4) {
      report_.retreats |= 1;
      report_.retreat_value[0] = 12;
    } else if (sub == 5 && m.size() == 5 && report_.realtime) {
      // The step as it stands, still offering the fight, lets the player in; the volleys wait.
      fighting_ = true;
      send_locked(test_air_report(report_));
    } else if (sub == 6 && m.size() == 12 && fighting_) {
      // The real-time fight's result: 1 won, 2 lost, anything else an ending of its own.
      int r = (uint8_t)m[4];
      report_.result = (uint8_t)(r == 1 ? 1 : r == 2 ? 2 : 4);
      // The hulls it left are the result's, no higher than each ship's whole hull.
      for (int side = 0; side < 2; side++)
        report_.side[side].hp = std::min(report_.side[side].max_hp, (uint16_t)test_read_u16(m, 6 + 2 * side));
      fighting_ = false;
      step_now_ = true;
      wake_.notify_all();
    }
  }
}

void TestAirEncounterServer::start(TestGameSession& session) { begin(session, false); }

void TestAirEncounterServer::begin(TestGameSession& session, bool attacked) {
  stop();
  std::lock_guard<std::mutex> hold(mutex_);
  stopping_ = false;
  session_ = &session;
  attacked_ = attacked;
  fighting_ = step_now_ = false;
  own_volleys_ = enemy_volleys_ = 0;
  report_ = TestAirReport{};
  test_air_report_own(report_, setup_.own);
  report_.side[1] = setup_.enemy;
  report_.enemy_nick = setup_.enemy_nick;
  report_.enemy_id = setup_.enemy_id;
  report_.realtime = setup_.realtime ? 1 : 0;
  report_.strength[1] = setup_.enemy_strength;
  result_ = 0;
  ended_ = false;
  reports_ = 0;
  send_locked(test_air_report(report_));
  pacer_ = std::thread([this] { run(); });
}

void TestAirEncounterServer::stop() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
    wake_.notify_all();
  }
  if (pacer_.joinable()) pacer_.join();
}

std::string TestAirEncounterServer::last_report() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return last_;
}

bool TestAirEncounterServer::resting() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return beaten_;
}

void TestAirEncounterServer::poll() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!beaten_ || std::chrono::steady_clock::now() < back_at_) return;
    beaten_ = false;
  }
  if (setup_.listing) setup_.listing(true);
}

void TestAirEncounterServer::end_rest() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    back_at_ = std::chrono::steady_clock::now();
  }
  poll();
}

void TestAirEncounterServer::send_locked(const std::string& m) {
  last_ = m;
  reports_++;
  session_->send(m);
  if (!setup_.wingmen.empty()) send_group_locked();
}

// The group list after each report: the own airship and the enemy with the hulls the report
// states, so that the list never shows a beaten ship whole; the wingmen keep theirs.
void TestAirEncounterServer::send_group_locked() {
  std::vector<TestAirGroupEntry> g = {{0, report_.side[0].hp, report_.side[0].max_hp, 1, 8},
                                      {setup_.enemy_id, report_.side[1].hp, report_.side[1].max_hp, 1, 16}};
  for (uint32_t id : setup_.wingmen) g.push_back({id, 100, 100, 1, 0});
  session_->send(test_air_group(g));
}

// The report of the next step: its number counted on, no misses, damage or actions yet.
TestAirReport& TestAirEncounterServer::next_report_locked() {
  TestAirReport& r = report_;
  r.counter++;
  r.bits = 0;
  r.damage[0] = r.damage[1] = 0;
  r.action[0] = r.action[1] = 0;
  return r;
}

// One step: a volley of both sides, or a stretch of the player's retreat.
void TestAirEncounterServer::step_locked() {
  TestAirReport& r = next_report_locked();
  if (r.retreats & 1) {
    r.progress = (uint8_t)std::min(100, r.progress + 34);
    if (r.progress >= 100) r.result = 3;  // got away
    return;
  }
  r.action[0] = r.action[1] = 1;
  if (++own_volleys_ % 4 == 0) r.bits |= 1;
  else r.damage[0] = setup_.own_damage;
  if (++enemy_volleys_ % 3 == 0) r.bits |= 2;
  else r.damage[1] = setup_.enemy_damage;
  r.side[1].hp = (uint16_t)std::max(0, r.side[1].hp - r.damage[0]);
  r.side[0].hp = (uint16_t)std::max(0, r.side[0].hp - r.damage[1]);
  if (r.side[1].hp == 0) r.result = 1;
  else if (r.side[0].hp == 0) r.result = 2;
}

// The real-time fight's result is a step of its own, with no volley in it: the last volley's
// actions, damage, misses and special shots were played at their own step, and the hulls are the
// fight's.
void TestAirEncounterServer::result_step_locked() {
  TestAirReport& r = next_report_locked();
  r.extra[0] = r.extra[1] = 0;
  r.special[0] = r.special[1] = 0;
}

void TestAirEncounterServer::run() {
  std::unique_lock<std::mutex> hold(mutex_);
  while (!stopping_) {
    wake_.wait_for(hold, std::chrono::milliseconds(setup_.step_ms), [this] { return stopping_ || step_now_; });
    if (stopping_) return;
    bool now = step_now_;
    step_now_ = false;
    if (fighting_) continue;
    if (now) result_step_locked();
    else step_locked();
    send_locked(test_air_report(report_));
    if (report_.result != 0) break;
  }
  result_ = report_.result;
  // The loser sinks on the map, then the encounter ends; an attack that won leads aboard.
  if (wake_.wait_for(hold, std::chrono::milliseconds(setup_.end_ms), [this] { return stopping_; })) return;
  session_->send(ended_status());
  bool won = report_.result == 1;
  if (attacked_) session_->send(attack_answer(won));
  if (won) {
    // The beaten airship is boarded (when the player attacked) and leaves the map to rest.
    if (attacked_ && setup_.engaged) setup_.engaged(*session_);
    beaten_ = true;
    back_at_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(setup_.rest_ms);
    if (setup_.listing) setup_.listing(false);
  }
  attacked_ = false;
  ended_ = true;
}
