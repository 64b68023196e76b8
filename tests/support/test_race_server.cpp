#include "support/test_race_server.h"

#include <algorithm>
#include <cstring>

#include "support/test_game_server.h"

namespace {

int32_t s32(const std::string& m, size_t at) { return (int32_t)test_read_u32(m, at); }
std::string race_b8(int v) { return std::string(1, (char)(uint8_t)v); }
std::string race_name24(const std::u16string& n) {
  std::string out(24, '\0');
  for (size_t i = 0; i < n.size() && i < 12; i++) out[2 * i] = (char)(n[i] & 0xFF), out[2 * i + 1] = (char)(n[i] >> 8);
  return out;
}
std::string cell(int32_t x, int32_t y) { return test_u32((uint32_t)x) + test_u32((uint32_t)y); }
// A 177 message: [length][177][sub][body].
std::string m177(int sub, const std::string& body) { return test_msg(177, race_b8(sub) + body); }
std::string lobby_row(const TestRaceRow& r) { return test_u32(r.value) + race_b8(r.byte) + race_b8(0) + race_name24(r.name); }

}  // namespace

TestRaceMsg test_parse_race(const std::string& m) {
  TestRaceMsg r;
  if (m.size() < 12 || (uint8_t)m[2] != 176 || test_read_u16(m, 0) != m.size()) return r;
  r.sub = (uint8_t)m[3];
  r.x = s32(m, 4);
  r.y = s32(m, 8);
  if (r.sub == 5) {
    if (m.size() != 28) return r;
    r.state = m.substr(12, 16);
  } else if (r.sub == 2) {
    if (m.size() < 28) return r;
    size_t n = test_read_u16(m, 18);
    if (m.size() != 28 + 3 * n) return r;
    r.cells = (uint8_t)m[12];
    r.place = (uint8_t)m[13];
    r.time_ms = test_read_u32(m, 14);
    for (size_t i = 0; i < n; i++) r.trace.push_back({(uint16_t)test_read_u16(m, 28 + 3 * i), (int8_t)m[30 + 3 * i]});
  } else if (r.sub == 8) {
    if (m.size() != 14) return r;
    r.b12 = (uint8_t)m[12], r.b13 = (uint8_t)m[13];
  } else if (r.sub == 9) {
    if (m.size() != 13) return r;
    r.b12 = (uint8_t)m[12];
  } else if (m.size() != 12) {
    return r;
  }
  r.ok = true;
  return r;
}

std::string test_race_lobby(int32_t x, int32_t y, uint8_t a, uint8_t b, uint32_t c, const std::vector<TestRaceRow>& rows) {
  // Head to byte 19, the rows from byte 20; the length covers 30n + 26 bytes.
  std::string body = cell(x, y) + race_b8(0) + race_b8(a) + race_b8((int)rows.size()) + race_b8(b) + test_u32(c);
  for (const TestRaceRow& r : rows) body += lobby_row(r);
  body += std::string(6, '\0');
  return m177(1, body);
}

std::string test_race_live_lobby(int32_t x, int32_t y, uint32_t epoch, uint32_t elapsed_ms, uint8_t b, uint32_t c,
                                 const std::vector<TestRaceRow>& rows) {
  std::string body = cell(x, y) + test_u32(epoch) + test_u32(elapsed_ms) + race_b8((int)rows.size()) + race_b8(b) + test_u32(c);
  for (const TestRaceRow& r : rows) body += lobby_row(r);
  return m177(7, body);
}

std::string test_race_own_result(int32_t x, int32_t y, uint8_t number, uint8_t kind, uint16_t reward) {
  // 24 bytes: number, kind, reward, then marks, grade and its value, look, cheer, extra (0 here).
  return m177(2, cell(x, y) + race_b8(number) + race_b8(kind) + test_u16(reward) + std::string(8, '\0'));
}

std::string test_race_cells(const std::vector<std::pair<int32_t, int32_t>>& cells) {
  std::string body = race_b8((int)cells.size());
  for (const auto& c : cells) body += cell(c.first, c.second);
  return m177(4, body);
}

std::string test_race_sites(const std::vector<TestRaceSite>& sites) {
  std::string body = race_b8((int)sites.size());
  for (const TestRaceSite& s : sites) body += cell(s.x, s.y) + race_b8(s.value) + race_b8(s.kind) + race_name24(s.name);
  return m177(6, body);
}

std::string test_race_states(int32_t x, int32_t y, const std::vector<TestRaceStateRow>& rows) {
  std::string body = cell(x, y) + race_b8((int)rows.size());
  for (const TestRaceStateRow& r : rows) {
    std::string state = r.state;
    state.resize(16, '\0');
    body += test_u32(r.id) + test_u16(r.age_ms) + state + race_name24(r.name);
  }
  return m177(5, body);
}

std::string test_race_schedule(uint8_t alert, const std::vector<TestRaceScheduleRow>& rows) {
  std::string body = race_b8((int)rows.size()) + race_b8(alert);
  for (const TestRaceScheduleRow& r : rows)
    body += cell(r.x, r.y) + test_u16((uint16_t)r.seconds) + race_b8(r.count_a) + race_b8(r.count_b) + race_b8(r.flags) + race_b8(0) +
            race_name24(r.name);
  return m177(8, body);
}

std::string test_race_live_start(int32_t x, int32_t y, uint32_t epoch) {
  return m177(9, cell(x, y) + test_u32(epoch) + race_b8(0));  // the reader wants more than 16 bytes
}

std::string test_race_results(int32_t x, int32_t y, uint8_t own_row, const std::vector<TestRaceResultRow>& rows) {
  std::string body = cell(x, y) + race_b8((int)rows.size()) + race_b8(own_row);
  for (const TestRaceResultRow& r : rows)
    body += test_u32(r.time_ms) + test_u16(r.reward) + race_b8(r.place) + race_b8(0) + race_name24(r.name);
  return m177(10, body);
}

// ---- the server ----

void TestRaceServer::add_player(Key key, uint32_t id, const std::u16string& nick, Send send, Gone gone) {
  std::lock_guard<std::mutex> lock(mutex_);
  Player& p = players_[key];
  p.id = id;
  p.nick = nick;
  p.send = std::move(send);
  p.gone = std::move(gone);
}

bool TestRaceServer::known(Key key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return players_.count(key) != 0;
}

uint32_t TestRaceServer::record(int32_t x, int32_t y) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = records_.find({x, y});
  return it == records_.end() ? 0 : it->second;
}

uint32_t TestRaceServer::best_locked(const Player& p, int32_t x, int32_t y, bool live) const {
  auto own = bests_.find(p.nick);
  if (own == bests_.end()) return 0;
  const auto& bests = live ? own->second.speed : own->second.ms;
  auto it = bests.find({x, y});
  return it == bests.end() ? 0 : it->second;
}

uint32_t TestRaceServer::best_of(Key key, int32_t x, int32_t y, bool live) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = players_.find(key);
  return it == players_.end() ? 0 : best_locked(it->second, x, y, live);
}

// A live race's course is new with every epoch, so its results compare as average speeds: the
// length is the last trace sample's progress (the finish), the speed that over the time.
void TestRaceServer::note_result(Player& p, const TestRaceMsg& m, bool live) {
  if (m.time_ms == 0) return;
  Bests& own = bests_[p.nick];
  if (!live) {
    uint32_t& best = own.ms[{m.x, m.y}];
    if (best == 0 || m.time_ms < best) best = m.time_ms;
    return;
  }
  if (m.trace.empty()) return;
  uint32_t speed = (uint32_t)((uint64_t)m.trace.back().first * 500000u / m.time_ms);
  uint32_t& best = own.speed[{m.x, m.y}];
  if (speed > best) best = speed;
}

int TestRaceServer::relayed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return relayed_;
}

TestRaceServer::Race* TestRaceServer::race_at(int32_t x, int32_t y) {
  for (Race& r : races_)
    if (r.x == x && r.y == y) return &r;
  return nullptr;
}

TestRaceServer::Race* TestRaceServer::race_of(Key key) {
  for (Race& r : races_)
    if (std::find(r.racers.begin(), r.racers.end(), key) != r.racers.end()) return &r;
  return nullptr;
}

void TestRaceServer::send_schedule(Key to, uint8_t alert) {
  auto now = clock_now();
  std::vector<TestRaceScheduleRow> rows;
  for (const Race& r : races_) {
    if (rows.size() == 8) break;
    TestRaceScheduleRow row;
    row.x = r.x, row.y = r.y;
    long left = std::chrono::duration_cast<std::chrono::seconds>(r.starts - now).count();
    row.seconds = (int16_t)std::max(0L, std::min(32767L, left));
    row.count_a = r.count;
    row.count_b = (uint8_t)r.racers.size();
    bool joined = std::find(r.racers.begin(), r.racers.end(), to) != r.racers.end();
    row.flags = (uint8_t)((joined ? 1 : 0) | (r.owner == to ? 2 : 0) | (r.running ? 4 : 0));
    row.name = players_.count(r.owner) ? players_[r.owner].nick : u"";
    rows.push_back(row);
  }
  players_[to].send(test_race_schedule(alert, rows));
}

// The lobby of a start cell for one player: a row per racer at the cell who has a result there,
// with that racer's own best, the receiver's own row number, and the receiver's own best (never
// another's). The panel shows the rows as the cell's results, so a racer without one has no row:
// the lobby listed everyone standing at the start with a time of 0. A player whose window closed
// at the panel is no longer at the cell: after a new login the lobby listed the same nick twice.
void TestRaceServer::send_lobby(Key to, int32_t x, int32_t y) {
  std::vector<TestRaceRow> rows;
  Race* race = race_at(x, y);
  bool live = race != nullptr;
  uint8_t own_row = 0;
  for (auto& [key, p] : players_) {
    bool in = race ? std::find(race->racers.begin(), race->racers.end(), key) != race->racers.end()
                   : p.at_panel && p.panel_x == x && p.panel_y == y;
    uint32_t best = best_locked(p, x, y, live);
    if (!in || best == 0 || (p.gone && p.gone()) || rows.size() == 5) continue;
    rows.push_back({best, (uint8_t)(race && race->owner == key ? 1 : 0), p.nick});
    if (key == to) own_row = (uint8_t)rows.size();
  }
  const Player& me = players_[to];
  uint32_t best = best_locked(me, x, y, live);
  if (race) {
    auto now = clock_now();
    uint32_t elapsed = (uint32_t)std::chrono::duration_cast<std::chrono::milliseconds>(now - race->created).count();
    me.send(test_race_live_lobby(x, y, race->epoch, elapsed, own_row, best, rows));
  } else {
    me.send(test_race_lobby(x, y, (uint8_t)rows.size(), own_row, best, rows));
  }
}

std::chrono::steady_clock::time_point TestRaceServer::clock_now() const { return std::chrono::steady_clock::now() + skew_; }

void TestRaceServer::advance(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  skew_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

void TestRaceServer::start_locked(Race& r) {
  r.running = true;
  r.started = clock_now();
  r.finished.clear();
  for (Key k : r.racers) {
    players_[k].state.clear();
    players_[k].send(test_race_live_start(r.x, r.y, r.epoch));
  }
}

bool TestRaceServer::start(int32_t x, int32_t y) {
  std::lock_guard<std::mutex> lock(mutex_);
  Race* r = race_at(x, y);
  if (!r || r->running) return false;
  start_locked(*r);
  return true;
}

// A running race is over once no racer is left on the course: each has finished, has left the
// server, or has been silent for silent_seconds (counted from the start for one who sent nothing
// since); or once it has run limit_seconds. A racer who leaves a live race with Esc tells the
// server nothing, so without this the race ran on for ever and the schedule kept it.
bool TestRaceServer::over_locked(const Race& r, std::chrono::steady_clock::time_point now) {
  if (now - r.started >= std::chrono::seconds(limit_seconds)) return true;
  for (Key k : r.racers) {
    bool finished = std::any_of(r.finished.begin(), r.finished.end(), [k](const auto& f) { return f.first == k; });
    const Player& p = players_[k];
    if (finished || (p.gone && p.gone())) continue;
    if (now - std::max(p.state_time, r.started) < std::chrono::seconds(silent_seconds)) return false;
  }
  return true;
}

void TestRaceServer::poll() {
  std::lock_guard<std::mutex> lock(mutex_);
  auto now = clock_now();
  for (Race& r : races_)
    if (!r.running && now >= r.starts) start_locked(r);
  size_t before = races_.size();
  races_.erase(std::remove_if(races_.begin(), races_.end(), [this, now](const Race& r) { return r.running && over_locked(r, now); }),
               races_.end());
  if (races_.size() == before) return;
  for (auto& [k, p] : players_)
    if (!p.gone || !p.gone()) send_schedule(k, 0);
}

int TestRaceServer::handle(Key key, const std::string& message) {
  TestRaceMsg m = test_parse_race(message);
  if (!m.ok) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = players_.find(key);
  if (found == players_.end()) return 0;
  Player& me = found->second;
  auto now = clock_now();
  switch (m.sub) {
    case 1:  // the race panel opened at the cell
      me.at_panel = true, me.panel_x = m.x, me.panel_y = m.y;
      send_lobby(key, m.x, m.y);
      break;
    case 7:
      if (race_at(m.x, m.y)) send_lobby(key, m.x, m.y);
      break;
    case 10:  // keep-alive: the schedule
      send_schedule(key, 0);
      break;
    case 3: {  // the cell the server marks: the first site near the airship, flagged
      if (sites.empty()) break;
      me.send(m177(3, cell(sites[0].x, sites[0].y) + race_b8(1)));
      break;
    }
    case 4: {
      std::vector<std::pair<int32_t, int32_t>> cells;
      for (const TestRaceSite& s : sites)
        if (cells.size() < 32) cells.push_back({s.x, s.y});
      me.send(test_race_cells(cells));
      break;
    }
    case 6: {
      std::vector<TestRaceSite> list(sites.begin(), sites.begin() + std::min<size_t>(16, sites.size()));
      me.send(test_race_sites(list));
      break;
    }
    case 8: {  // a live race requested at the cell for b12 racers; the requester is its first racer
      if (race_at(m.x, m.y) || race_of(key) || m.b12 < 1) break;
      Race r;
      r.x = m.x, r.y = m.y;
      r.epoch = next_epoch_++;
      r.count = (uint8_t)m.b12;
      r.owner = key;
      r.racers.push_back(key);
      r.created = now;
      r.starts = now + std::chrono::seconds(lead_seconds);
      races_.push_back(r);
      for (auto& [k, p] : players_) send_schedule(k, k == key ? 0 : 1);
      break;
    }
    case 9: {  // join (1) or leave (0)
      Race* r = race_at(m.x, m.y);
      if (!r || r->running) break;
      auto at = std::find(r->racers.begin(), r->racers.end(), key);
      if (m.b12 == 1 && at == r->racers.end() && r->racers.size() < r->count && !race_of(key)) r->racers.push_back(key);
      if (m.b12 == 0 && at != r->racers.end()) r->racers.erase(at);
      if (r->racers.empty()) races_.erase(races_.begin() + (r - races_.data()));
      for (auto& [k, p] : players_) send_schedule(k, 0);
      break;
    }
    case 5: {  // the racer's state: relayed to the other racers of its live race with every other state
      me.state = m.state;
      me.state_time = now;
      Race* r = race_of(key);
      if (!r || !r->running || r->x != m.x || r->y != m.y) break;
      for (Key to : r->racers) {
        if (to == key) continue;
        std::vector<TestRaceStateRow> rows;
        for (Key from : r->racers) {
          const Player& p = players_[from];
          if (from == to || p.state.empty() || rows.size() == 7) continue;
          uint32_t age = (uint32_t)std::chrono::duration_cast<std::chrono::milliseconds>(now - p.state_time).count();
          rows.push_back({p.id, (uint16_t)std::min<uint32_t>(65535, age), p.state, p.nick});
        }
        players_[to].send(test_race_states(r->x, r->y, rows));
        relayed_++;
      }
      break;
    }
    case 2: {  // a result: the own result to the racer, the record kept, the results list to the race
      uint32_t& best = records_[{m.x, m.y}];
      bool record = m.time_ms > 0 && (best == 0 || m.time_ms < best);
      if (record) best = m.time_ms;
      Race* r = race_of(key);
      bool live = r && r->running && r->x == m.x && r->y == m.y;
      note_result(me, m, live);
      if (live) r->finished.push_back({key, m.time_ms});
      uint8_t place = live ? (uint8_t)r->finished.size() : (uint8_t)m.place;
      uint16_t reward = place == 1 ? first_reward : 0;
      me.send(test_race_own_result(m.x, m.y, place, record ? 2 : 1, reward));
      if (!live) break;
      for (Key to : r->racers) {
        std::vector<TestRaceResultRow> rows;
        uint8_t own = 0;
        for (size_t i = 0; i < r->finished.size() && i < 8; i++) {
          const auto& [k, t] = r->finished[i];
          rows.push_back({t, (uint16_t)(i == 0 ? first_reward : 0), (uint8_t)(i + 1), players_[k].nick});
          if (k == to) own = (uint8_t)(i + 1);
        }
        players_[to].send(test_race_results(r->x, r->y, own, rows));
      }
      break;
    }
    default:
      return 0;
  }
  return 1;
}

void test_race_server_install(TestGameServer& server, TestRaceServer& races) {
  TestGameServer* srv = &server;
  server.on(176, [srv, &races](TestGameSession& s, const std::string& m) {
    test_game_server_add_players(
        *srv, [&races](TestGameSession* p) { return races.known(p); }, u"Racer",
        [&races](std::shared_ptr<TestGameSession> held, int i, const std::u16string& nick) {
          races.add_player(held.get(), 2000u + (uint32_t)i, nick, [held](const std::string& out) { held->send(out); },
                           [held] { return held->ended(); });
        });
    races.handle(&s, m);
  });
}
