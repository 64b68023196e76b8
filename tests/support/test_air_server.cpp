// The loopback server's air combat: the queue, the matches it starts, and the relay of each
// match's states and events between its players.
#include "support/test_air_server.h"

#include <algorithm>
#include <cmath>

#include "support/test_account_server.h"

namespace {

// Keeps only the low byte, so -1 goes out as 255.
std::string b8(int v) { return std::string(1, (char)(uint8_t)v); }
// Twelve UTF-16 units, low byte first, padded with zeros. A longer name is cut, and one of exactly
// 12 units has no terminating zero.
std::string name24(const std::u16string& n) {
  std::string out(24, '\0');
  for (size_t i = 0; i < n.size() && i < 12; i++) out[2 * i] = (char)(n[i] & 0xFF), out[2 * i + 1] = (char)(n[i] >> 8);
  return out;
}
std::string m246(int sub, const std::string& body) { return test_msg(246, b8(sub) + body); }
std::string m247(int sub, const std::string& body) { return test_msg(247, b8(sub) + body); }

// A bot's name in the player's language (0 Russian, else English): the word and its place.
std::u16string bot_name(int language, int place) {
  // One digit is enough because start_match allows at most 10 ships, places 0 to 9.
  return std::u16string(language == 0 ? u"Бот " : u"Bot ") + (char16_t)(u'0' + place % 10);
}

// Positions travel as u16 tenths of a unit.
double unit(const std::string& s, size_t at) { return (double)test_read_u16(s, at) * 0.1; }
// Negative values become 0 and the fraction is cut, not rounded: 12.37 units travel as 123.
uint16_t tenths(double v) { return (uint16_t)std::clamp(v * 10.0, 0.0, 65535.0); }

// STATE_BYTES is one ship index byte plus the 14 state bytes that Ship::state keeps.
enum { SUB_STATES = 8, SUB_QUEUE = 7, SUB_ACTION = 9, STATE_BYTES = 15 };
enum { ACT_SHOT = 1, ACT_COUNTERMEASURE = 2, ACT_LEAVE = 5, ACT_DAMAGE = 6, ACT_ABILITY = 7 };
enum { BURST_HIT = 1, BURST_MISSED = 2, BURST_FIZZLE = 5 };
// Damage of kind 1, used for missile hits and the strike, matches neither name: armour absorbs it
// but plating does not soften it.
enum { DAMAGE_BULLET = 0, DAMAGE_GROUND = 2 };

}  // namespace

// ---- messages ------------------------------------------------------------------------------

TestAirMsg test_parse_air(const std::string& m) {
  // ok stays false until every length check has passed, so each early return below marks the
  // message as refused and handle leaves it alone.
  TestAirMsg r;
  // The u16 length at the front must equal the real size, so a cut or joined message is refused
  // before its fields are read.
  if (m.size() < 4 || (uint8_t)m[2] != 57 || test_read_u16(m, 0) != m.size()) return r;
  r.sub = (uint8_t)m[3];
  if (r.sub == SUB_QUEUE) {
    if (m.size() != 5) return r;
    r.request = (uint8_t)m[4];
  } else if (r.sub == SUB_STATES) {
    if (m.size() < 5) return r;
    size_t n = (uint8_t)m[4];
    // The size must fit the count exactly: two states make 5 + 2 * 15 = 35 bytes. This is what
    // lets send_states and pickups_step index a reported state without checking its length.
    if (n < 1 || n > 10 || m.size() != 5 + STATE_BYTES * n) return r;
    for (size_t i = 0; i < n; i++) r.states.push_back({(uint8_t)m[5 + STATE_BYTES * i], m.substr(6 + STATE_BYTES * i, 14)});
  } else if (r.sub == SUB_ACTION) {
    if (m.size() < 5 || m.size() > 245) return r;
    r.action = (uint8_t)m[4];
    r.body = m.substr(5);
    // Body sizes of the fixed actions. Leaving and unknown actions must have an empty body; an
    // unknown one still parses and is turned down in handle.
    size_t want = r.action == ACT_SHOT ? 13 : r.action == ACT_COUNTERMEASURE ? 1 : r.action == ACT_ABILITY ? 2 : 0;
    if (r.action == ACT_DAMAGE) {
      // Records of five bytes: attacker, victim, u16 amount, kind. The kind comes last on the
      // wire, though it stands before the amount in the struct.
      if (r.body.size() % 5 != 0 || r.body.empty()) return r;
      for (size_t i = 0; i < r.body.size(); i += 5)
        r.damage.push_back({(uint8_t)r.body[i], (uint8_t)r.body[i + 1], (uint8_t)r.body[i + 4],
                            (uint16_t)test_read_u16(r.body, i + 2)});
    } else if (r.body.size() != want) {
      return r;
    }
  } else {
    return r;
  }
  r.ok = true;
  return r;
}

std::string test_air_start(uint8_t own, uint8_t host, uint32_t seed, uint16_t seconds, bool caves,
                           const std::vector<TestAirShipEntry>& ships) {
  // The header is 12 bytes after the sub type and each ship adds 44, its name taking the last 24.
  // Ships are identified by their position in this list from here on.
  std::string body = b8(own) + b8(host) + b8((int)ships.size()) + b8(0) + test_u32(seed) + test_u16(seconds) +
                     b8(caves ? 1 : 0) + b8(0);
  for (const TestAirShipEntry& e : ships) {
    body += test_u32(e.player_id) + b8(e.team) + b8(0) + b8(e.type) + b8(e.rank) + b8(e.bot) + b8(e.big);
    body += test_u16(e.hp_max) + test_u16(e.hp);
    body += b8(e.armour) + b8(e.gun_level) + b8(e.plating) + b8(e.skill) + b8(e.level) + b8(e.gun_level2);
    body += name24(e.name);
  }
  return m246(2, body);
}

std::string test_air_queue_status(uint8_t size, uint8_t wait, uint8_t joined, uint8_t mode) {
  return m246(1, b8(size) + b8(wait) + b8(joined) + b8(mode));
}

std::string test_air_queue_closed(uint8_t reason) { return m246(0, b8(reason)); }

std::string test_air_host(uint8_t host, uint16_t bot_mask) { return m246(3, b8(host) + test_u16(bot_mask)); }

// Four bytes a ship in the order of the start message; the tally carries no ship index, so the
// order must not change.
std::string test_air_result(uint8_t winner, const std::vector<TestAirTally>& ships) {
  std::string body = b8(winner) + b8(0) + b8(0) + b8((int)ships.size());
  for (const TestAirTally& t : ships) body += b8(t.kills) + test_u16(t.damage) + b8(0);
  return m246(4, body);
}

// Every message carries the full list, with kind 0 for a pickup that is currently taken. Ship 255
// with kind 0 means that nobody took one and only the list is new.
std::string test_air_pickups(uint8_t ship, uint8_t kind, const std::vector<TestAirPickup>& pickups) {
  std::string body = b8(ship) + b8(kind) + b8((int)pickups.size());
  for (const TestAirPickup& p : pickups) body += b8(p.kind) + test_u16(p.x) + test_u16(p.y) + test_u16(p.z);
  return m247(6, body);
}

// ---- the server ----------------------------------------------------------------------------

void TestAirServer::add_player(Key key, uint32_t id, const std::u16string& nick, Send send, Gone gone,
                               Language language) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Adding a known key again replaces its id, nick and callbacks but keeps its place in the queue
  // or match.
  Player& p = players_[key];
  p.id = id;
  p.nick = nick;
  p.send = std::move(send);
  p.gone = std::move(gone);
  p.language = std::move(language);
}

bool TestAirServer::known(Key key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return players_.count(key) != 0;
}

TestAirServer::Seen TestAirServer::seen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}

int TestAirServer::queued() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const auto& [k, p] : players_) n += p.queued;
  return n;
}

bool TestAirServer::in_match(Key key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = players_.find(key);
  return it != players_.end() && it->second.match >= 0;
}

// Gives 0 for an index outside the table and also before the first match has loaded it, so callers
// clamp the values where 0 would not do.
int TestAirServer::rule(int i) const { return i >= 0 && i < (int)rules_.size() ? rules_[(size_t)i] : 0; }

// The caller holds the mutex and passes a key that is in players_, since the lookup would
// otherwise insert an empty player.
void TestAirServer::send_status(Key to) {
  Player& p = players_[to];
  int size = 0;
  double oldest = now_;
  for (const auto& [k, q] : players_)
    if (q.queued) size++, oldest = std::min(oldest, q.since);
  // Seconds until the longest-waiting player forces a start, rounded up: with 30 to fill and 12.4
  // waited, 17.6 is shown as 18. The time is that of the last poll.
  int wait = p.queued ? (int)std::ceil(std::max(0.0, fill_seconds - (now_ - oldest))) : 0;
  // The mode: the way the player asked to join while queued, 0 for a status outside the queue.
  p.send(test_air_queue_status((uint8_t)size, (uint8_t)std::min(wait, 255), p.queued ? 1 : 0,
                               (uint8_t)(p.queued ? p.choice : 0)));
}

// A player may speak only for its own ship, and the host's player also for the bots. The ship of a
// player who left keeps its player key, so it never passes to the host as a bot does.
bool TestAirServer::flies(const Match& m, Key key, int index) const {
  if (index < 0 || index >= (int)m.ships.size()) return false;
  const Ship& s = m.ships[(size_t)index];
  if (s.player) return s.player == key;
  return m.ships[(size_t)m.host].player == key;
}

void TestAirServer::to_all(const Match& m, const std::string& message, Key except) {
  for (Key k : m.players)
    if (k != except) players_[k].send(message);
}

// Takes the first place whose player is still in the match, even if that ship is destroyed,
// because a downed player's client can go on flying the bots. Host -1 means no player is left.
void TestAirServer::choose_host(Match& m) {
  m.host = -1;
  for (size_t i = 0; i < m.ships.size() && m.host < 0; i++)
    if (m.ships[i].player && std::find(m.players.begin(), m.players.end(), m.ships[i].player) != m.players.end())
      m.host = (int)i;
}

// Starts a match of the queued players (in the order they joined), filled with bots.
void TestAirServer::start_match(double now) {
  // Loaded on the first match; the bots' airships and the pickup rules are read from it.
  if (rules_.empty()) rules_ = test_content_rules();
  std::vector<std::pair<uint64_t, Key>> waiting;  // in the order they joined
  for (const auto& [k, p] : players_)
    if (p.queued) waiting.push_back({p.order, k});
  // Join numbers are unique, so they alone decide the order.
  std::sort(waiting.begin(), waiting.end());
  int total = std::clamp(ships, 2, 10);
  // Players beyond the limit stay queued with their join order and time, and are first in line for
  // a later match.
  if ((int)waiting.size() > std::min(players_per_match, total)) waiting.resize((size_t)std::min(players_per_match, total));
  Match m;
  // The earliest player's flags decide for all. Caves need both 0x40 and 0x10, and pickups also
  // 0x20: 0x70 gives caves with pickups, 0x50 caves alone, 0x60 neither. poll_at calls this only
  // when someone is queued.
  const Player& first = players_[waiting[0].second];
  m.caves = (first.flags & 0x50) == 0x50;
  m.pickups_on = m.caves && (first.flags & 0x20);
  m.started = now;
  m.last_states = now;
  // Pickup draws use their own generator derived from the match seed, so the same starting seed
  // gives the same kinds.
  m.lcg = next_seed ^ 0x51AB7u;
  uint32_t seed = next_seed;
  next_seed = next_seed * 1103515245u + 12345u;
  // The place this match will have after the push below. Finished matches stay in the list, so the
  // indices held by players remain valid.
  int index = (int)matches_.size();
  for (int i = 0; i < total; i++) {
    Ship s;
    TestAirShipEntry& e = s.entry;
    bool human = i < (int)waiting.size();
    if (human) {
      Player& p = players_[waiting[(size_t)i].second];
      s.player = waiting[(size_t)i].second;
      s.id = p.id;
      s.name = p.nick;
      p.queued = false;
      p.match = index;
      p.index = i;
      m.players.push_back(s.player);
    } else {
      s.id = 90000u + (uint32_t)i;
      // A placeholder: each player's start message replaces it with the name in that player's
      // language.
      s.name = bot_name(1, i);
      e.bot = 1;
    }
    e.player_id = s.id;
    e.name = s.name;
    // Teams alternate by place, so an odd number of ships gives team 0 one more.
    e.team = (uint8_t)(i & 1);
    // A player's own airship (the queue panel's class is the match's), a bot's of its type.
    TestAirship a = human ? airship : test_airship((int)((seed + (uint32_t)i * 3u) % 7u), rules_);
    // The hp and armour settings override bots only, and 0 keeps the figures of the bot's type.
    if (!human && hp != 0) a.hull = hp;
    if (!human && armour != 0) a.armour = armour;
    auto byte = [](int32_t v) { return (uint8_t)std::clamp(v, 0, 255); };
    e.type = (uint8_t)(a.type % 7);
    // At least 1, so that no ship starts the match without hit points.
    e.hp_max = e.hp = (uint16_t)std::clamp(a.hull, 1, 65535);
    e.armour = byte(a.armour);
    e.gun_level = byte(a.guns);
    // Plating is the starting armour and stays fixed, while Ship::armour below is used up by hits.
    e.plating = byte(a.armour);
    e.skill = byte(a.dodge);
    e.level = byte(a.bombs);
    e.gun_level2 = byte(a.gun_damage);
    s.hp = e.hp;
    s.armour = e.armour;
    m.ships.push_back(s);
  }
  // Must come before the start messages, which name the host.
  choose_host(m);
  for (size_t i = 0; i < m.ships.size(); i++) {
    if (!m.ships[i].player) continue;
    Player& p = players_[m.ships[i].player];
    // Asked at the start of each match; without a language callback the -1 gives English bot
    // names.
    int language = p.language ? p.language() : -1;
    std::vector<TestAirShipEntry> entries;
    for (size_t k = 0; k < m.ships.size(); k++) {
      entries.push_back(m.ships[k].entry);
      if (!m.ships[k].player) entries.back().name = bot_name(language, (int)k);
    }
    p.send(test_air_start((uint8_t)i, (uint8_t)m.host, seed, (uint16_t)match_seconds, m.caves, entries));
  }
  matches_.push_back(std::move(m));
  seen_.matches++;
  // Those left over see the queue without the players who have just gone into the match.
  for (const auto& [k, p] : players_)
    if (p.queued) send_status(k);
}

void TestAirServer::remove_player(Key key) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The work is in a separate method because poll_at removes players while it already holds the
  // mutex, which cannot be locked twice.
  remove_locked(key);
}

void TestAirServer::remove_locked(Key key) {
  auto it = players_.find(key);
  if (it == players_.end()) return;
  // Copied first, since erasing invalidates the iterator and the match and place are still needed.
  Player p = it->second;
  players_.erase(it);
  if (p.match >= 0) leave_match(matches_[(size_t)p.match], key, p.index);
}

// A player out of its match: its ship is left behind as destroyed, the bots go to another host
// (246 sub 3 with the bots' places), and a match nobody is left in ends unannounced.
void TestAirServer::leave_match(Match& m, Key key, int index) {
  // Must come before any message goes out: remove_locked has already erased the player, and to_all
  // would create an empty one under its key.
  m.players.erase(std::remove(m.players.begin(), m.players.end(), key), m.players.end());
  if (m.over) return;
  // No killer is given, so the ship is reported as its own killer, yet the other team still gets
  // the point. A ship already down is not counted twice.
  ship_down(m, index, -1);
  if (m.host == index) {
    choose_host(m);
    if (m.host < 0) {
      m.over = true;
      return;
    }
    // Bit i stands for the bot at place i, destroyed ones included. With players at places 0 and 1
    // of six ships the mask is 0x3C.
    uint16_t mask = 0;
    for (size_t i = 0; i < m.ships.size(); i++)
      if (!m.ships[i].player) mask |= (uint16_t)(1u << i);
    to_all(m, test_air_host((uint8_t)m.host, mask));
  }
  check_end(m);
}

// Damage reported by the client that flies the attacker: armour takes it first (not the ground's),
// the plating softens bullets.
void TestAirServer::damage(Match& m, int attacker, int victim, float amount, int kind) {
  Ship& v = m.ships[(size_t)victim];
  // Written as a negated comparison so that a NaN amount is refused along with zero and negative
  // ones.
  if (v.dead || !(amount > 0.0f)) return;
  float a = amount;
  if (kind != DAMAGE_GROUND) {
    // Armour is spent point for point before plating counts. A bullet of 50 on a ship that started
    // with armour 10 loses 10 to it; the other 40 are scaled by 1 - 0.04 * 10 = 0.6, and the hull
    // loses 24. The factor never falls below 0.3.
    float absorbed = std::min(std::max(v.armour, 0.0f), a);
    v.armour -= absorbed;
    a -= absorbed;
    if (kind == DAMAGE_BULLET) a *= std::max(1.0f - 0.04f * (float)v.entry.plating, 0.3f);
  }
  v.hp -= a;
  // The tally counts what reached the hull, not what the armour took, and is not cut at the
  // victim's remaining hit points.
  if (attacker != victim) m.ships[(size_t)attacker].damage += a;
  // The match is not ended here: callers run check_end once their hits are all applied.
  if (v.hp <= 0.0f) ship_down(m, victim, attacker);
}

void TestAirServer::ship_down(Match& m, int victim, int killer) {
  Ship& v = m.ships[(size_t)victim];
  if (v.dead) return;
  v.dead = true;
  v.hp = 0.0f;
  v.ability = 0;
  // The opposing team scores however the ship went down, including by its own side, the ground or
  // leaving. Only an enemy killer gets a personal kill below.
  m.team_kills[(v.entry.team + 1) & 1]++;
  bool by_enemy = killer >= 0 && killer != victim && m.ships[(size_t)killer].entry.team != v.entry.team;
  if (by_enemy) m.ships[(size_t)killer].kills++;
  seen_.kills++;
  to_all(m, m247(5, b8(by_enemy ? killer : victim) + b8(victim)));
}

void TestAirServer::check_end(Match& m) {
  if (m.over) return;
  int live[2] = {0, 0};
  for (const Ship& s : m.ships) live[s.entry.team & 1] += !s.dead;
  // Both teams gone is tested first, or the next line would give team 1 the win. Winner 2 is a
  // draw.
  if (live[0] == 0 && live[1] == 0) end_match(m, 2);
  else if (live[0] == 0) end_match(m, 1);
  else if (live[1] == 0) end_match(m, 0);
}

void TestAirServer::end_match(Match& m, int winner) {
  m.over = true;
  send_states(m);  // the last hit points and wrecks before the result
  std::vector<TestAirTally> tally;
  for (const Ship& s : m.ships)
    tally.push_back({s.kills, (uint16_t)std::clamp(s.damage, 0.0f, 65535.0f)});
  to_all(m, test_air_result((uint8_t)winner, tally));
  // Freed players can queue again at once, and late messages for the old match are dropped by
  // handle.
  for (Key k : m.players) players_[k].match = -1, players_[k].index = -1;
  seen_.results++;
  seen_.last_winner = winner;
}

// 247 sub 1: every ship's last state with the hit points the server keeps.
void TestAirServer::send_states(Match& m) {
  for (const Ship& s : m.ships)
    if (!s.reported) return;  // every place is known before the first states go out
  // Elapsed time is cut to whole seconds: 12.7 s into a 300 s match leaves 288.
  int left = std::max(0, match_seconds - (int)(now_ - m.started));
  std::string body = b8((int)m.ships.size()) + b8(m.team_kills[0]) + b8(m.team_kills[1]) + test_u16((uint32_t)left);
  for (const Ship& s : m.ships) {
    const std::string& st = s.state;  // x, alt, z, heading, speed, climb, turn, flags, target, lock
    body += st.substr(0, 6) + st.substr(6, 2) + st.substr(8, 3);
    // Rounded up, so a ship with 0.4 hit points left shows 1 and not 0 while it still flies.
    body += test_u16((uint32_t)std::clamp(std::ceil(s.hp), 0.0f, 65535.0f));
    body += b8((int)std::clamp(s.armour, 0.0f, 255.0f));
    // Bit 0 is the server's own verdict that the ship is down; bit 1 passes on the lowest flag bit
    // of the client's state.
    body += b8((s.dead ? 1 : 0) | ((uint8_t)st[11] & 1 ? 2 : 0));
    body += st.substr(12, 2);
  }
  to_all(m, m247(1, body));
  seen_.states_sent++;
}

// Pickups of a cave match: one at each ship's first reported place (at most the rules' count),
// every kind drawn by the server; a ship without an ability that comes near takes it after the
// countdown; a taken one comes back after the rules' seconds.
void TestAirServer::pickups_step(Match& m, double now) {
  if (!m.pickups_on) return;
  if (m.pickups.empty()) {
    // Positions come from the ships' states, so nothing is placed until each ship has reported
    // one.
    for (const Ship& s : m.ships)
      if (!s.reported) return;
    int most = std::clamp(rule(2964), 1, 12);
    for (const Ship& s : m.ships) {
      if ((int)m.pickups.size() >= most) break;
      m.lcg = m.lcg * 1664525u + 1013904223u;
      // Bits 16 and 17 of the generator choose a kind from 1 to 4; 0 is kept for a taken pickup.
      m.pickups.push_back({(uint8_t)((m.lcg >> 16) % 4 + 1), (uint16_t)test_read_u16(s.state, 0),
                           (uint16_t)test_read_u16(s.state, 2), (uint16_t)test_read_u16(s.state, 4)});
      // Kept in step with pickups by index; the time is read only while the kind is 0.
      m.respawn.push_back(0.0);
    }
    to_all(m, test_air_pickups(255, 0, m.pickups));
    return;
  }
  if (now - m.started < countdown_seconds) return;
  double r = std::max(1, rule(2973));
  bool changed = false;
  for (size_t k = 0; k < m.pickups.size(); k++) {
    TestAirPickup& p = m.pickups[k];
    if (p.kind == 0) {
      if (now < m.respawn[k]) continue;
      m.lcg = m.lcg * 1664525u + 1013904223u;
      p.kind = (uint8_t)((m.lcg >> 16) % 4 + 1);
      // The returned pickup is offered to the ships in this same step. If one takes it, that
      // message announces both.
      changed = true;
    }
    for (size_t i = 0; i < m.ships.size(); i++) {
      Ship& s = m.ships[i];
      if (s.dead || s.ability != 0) continue;
      double dx = unit(s.state, 0) - p.x * 0.1, dy = unit(s.state, 2) - p.y * 0.1, dz = unit(s.state, 4) - p.z * 0.1;
      // The reach is an upright cylinder: for a radius of 10 units a ship may be 14 above or
      // below.
      if (dx * dx + dz * dz > r * r || std::fabs(dy) > 1.4 * r) continue;
      uint8_t kind = p.kind;
      s.ability = kind;
      p.kind = 0;
      m.respawn[k] = now + std::max(1, rule(2965));
      to_all(m, test_air_pickups((uint8_t)i, kind, m.pickups));
      seen_.grants++;
      // The message just sent held the whole list, so earlier returns need no second one. A pickup
      // that returns later in the loop sets this again.
      changed = false;
      break;
    }
  }
  if (changed) to_all(m, test_air_pickups(255, 0, m.pickups));
}

void TestAirServer::poll() {
  double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
  // poll supplies real time from a steady clock, while poll_at accepts any seconds, so a caller
  // can step the clock itself. Between polls handle uses the last value given.
  poll_at(t);
}

void TestAirServer::poll_at(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_ = seconds;
  // A closed window or a broken connection takes the player out as leaving does: a host's bots
  // would stand still for the rest of the match.
  std::vector<Key> gone;
  for (const auto& [k, p] : players_)
    if (p.gone && p.gone()) gone.push_back(k);
  // Removed in a second pass because erasing from players_ would break the loop over it.
  for (Key k : gone) remove_locked(k);
  int waiting = 0;
  double oldest = seconds;
  for (const auto& [k, p] : players_)
    if (p.queued) waiting++, oldest = std::min(oldest, p.since);
  // Starts when a match's worth of players waits or the oldest has waited long enough, at most one
  // match a poll.
  if (waiting > 0 && (waiting >= std::min(players_per_match, std::clamp(ships, 2, 10)) || seconds - oldest >= fill_seconds))
    start_match(seconds);
  for (Match& m : matches_) {
    if (m.over) continue;
    // Shots whose flight time is up burst: on the target unless it threw a countermeasure since
    // the launch or is down already.
    for (size_t i = 0; i < m.shots.size();) {
      Shot& s = m.shots[i];
      if (seconds < s.bursts) {
        i++;
        continue;
      }
      // A shot without a target fizzles at its stored point, and victim 255 means that nobody was
      // hit.
      int kind = BURST_FIZZLE, victim = 255;
      uint16_t x = s.x, y = s.y, z = s.z;
      if (s.target >= 0) {
        const Ship& t = m.ships[(size_t)s.target];
        // The burst follows the target's latest reported place, not where it was at launch.
        x = (uint16_t)test_read_u16(t.state, 0), y = (uint16_t)test_read_u16(t.state, 2), z = (uint16_t)test_read_u16(t.state, 4);
        bool decoyed = t.countermeasure >= s.launched;
        kind = t.dead || decoyed ? BURST_MISSED : BURST_HIT;
        if (kind == BURST_HIT) victim = s.target;
      }
      // Sent before the damage is applied, so clients see the burst ahead of the kill it may
      // cause.
      to_all(m, m247(3, test_u16(s.id) + b8(kind) + test_u16(x) + test_u16(y) + test_u16(z) + b8(victim) + std::string(2, '\0')));
      seen_.bursts++;
      seen_.burst_kinds.push_back({s.id, kind});
      if (kind == BURST_HIT) {
        const Ship& t = m.ships[(size_t)s.target];
        // A share of full hull plus starting armour, whatever is left of them: 30 percent of 1000
        // + 100 is 330. Remaining armour absorbs its part first, and plating does not apply.
        float amount = ((float)t.entry.hp_max + (float)t.entry.armour) * (float)missile_percent * 0.01f;
        damage(m, s.shooter, s.target, amount, 1);
      }
      // Ends the use of s, which refers into this list. The index stays, as the next shot moves
      // into its place.
      m.shots.erase(m.shots.begin() + (long)i);
      check_end(m);
      if (m.over) break;
    }
    if (m.over) continue;
    pickups_step(m, seconds);
    if (seconds - m.started >= match_seconds) {
      // When time runs out the team with more kills wins, and equal counts are a draw.
      end_match(m, m.team_kills[0] > m.team_kills[1] ? 0 : m.team_kills[1] > m.team_kills[0] ? 1 : 2);
      continue;
    }
    if (seconds - m.last_states >= 0.1) {
      m.last_states = seconds;
      send_states(m);
    }
  }
}

// Returns 1 when the message is dealt with, even if it was ignored as stale or not allowed, and 0
// when the caller may pass it to another handler.
int TestAirServer::handle(Key key, const std::string& message) {
  TestAirMsg a = test_parse_air(message);
  if (!a.ok) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = players_.find(key);
  if (it == players_.end()) return 0;
  Player& p = it->second;
  if (a.sub == SUB_QUEUE) {
    // The low two bits are the request and the high four the match flags: 0x51 joins by way 1 and
    // asks for caves. Request 3 changes nothing and only gets a status.
    int action = a.request & 3;
    if (action == 0) {
      p.queued = false;
    } else if ((action == 1 || action == 2) && p.match < 0) {
      // A repeated join changes the choice and flags but keeps the waiting time and place in line.
      if (!p.queued) p.since = now_, p.order = ++joins_;
      p.queued = true;
      p.choice = action;
      p.flags = a.request & 0xF0;
      for (const auto& [k, q] : players_)
        if (q.queued && k != key) send_status(k);
    }
    send_status(key);
    return 1;
  }
  if (p.match < 0) return 1;  // a match message after the match: nothing to do
  Match& m = matches_[(size_t)p.match];
  if (m.over) return 1;
  if (a.sub == SUB_STATES) {
    for (const TestAirMsg::State& st : a.states) {
      // The index is the client's word, so flies checks both its range and who may report that
      // ship; other entries of the message still count.
      if (!flies(m, key, st.index)) continue;
      Ship& s = m.ships[st.index];
      s.state = st.bytes;
      s.reported = true;
    }
    return 1;
  }
  const std::string& b = a.body;
  switch (a.action) {
    case ACT_SHOT: {
      int shooter = (uint8_t)b[0], target = (uint8_t)b[1];
      if (!flies(m, key, shooter) || m.ships[(size_t)shooter].dead) return 1;
      if (target != 255 && target >= (int)m.ships.size()) return 1;
      // Relayed unchanged to the others only; the shooter gets no copy of its own shot.
      to_all(m, m247(2, b), key);
      seen_.shots++;
      Shot s;
      s.id = (uint16_t)test_read_u16(b, 2);
      s.shooter = shooter;
      s.launched = now_;
      s.x = (uint16_t)test_read_u16(b, 4), s.y = (uint16_t)test_read_u16(b, 6), s.z = (uint16_t)test_read_u16(b, 8);
      double px = s.x * 0.1, py = s.y * 0.1, pz = s.z * 0.1;
      // The direction comes as three signed bytes, 127 being a full unit along an axis.
      double dx = (int8_t)b[10] / 127.0, dy = (int8_t)b[11] / 127.0, dz = (int8_t)b[12] / 127.0;
      if (target != 255) {
        const Ship& t = m.ships[(size_t)target];
        double ex = unit(t.state, 0) - px, ey = unit(t.state, 2) - py, ez = unit(t.state, 4) - pz;
        s.target = target;
        // Flight time is fixed at launch from the distance then: 240 units at speed 80 take 3 s.
        // The limits are half a second and 8 s.
        s.bursts = now_ + std::clamp(std::sqrt(ex * ex + ey * ey + ez * ez) / shot_speed, 0.5, 8.0);
      } else {
        // An unguided shell bursts on the first enemy that stands within 8 units of its line
        // (within 300 units), else where its flight ends.
        double best = 300.0;
        for (size_t i = 0; i < m.ships.size(); i++) {
          const Ship& t = m.ships[i];
          if (t.dead || !t.reported || t.entry.team == m.ships[(size_t)shooter].entry.team) continue;
          double ex = unit(t.state, 0) - px, ey = unit(t.state, 2) - py, ez = unit(t.state, 4) - pz;
          // The dot product gives the distance along the line of fire, and Pythagoras the squared
          // distance from it; 64 is 8 units squared. Ships behind the shooter have a negative
          // value and are skipped.
          double along = ex * dx + ey * dy + ez * dz;
          double off2 = ex * ex + ey * ey + ez * ez - along * along;
          if (along > 0.0 && along < best && off2 < 64.0) best = along, s.target = (int)i;
        }
        // Unguided shells fly at twice the speed. If a ship was found it is now the target, so
        // poll_at bursts the shell on it and a countermeasure still helps; the point stored below
        // serves a miss.
        s.bursts = now_ + best / (shot_speed * 2.0);
        s.x = tenths(px + dx * best), s.y = tenths(py + dy * best), s.z = tenths(pz + dz * best);
      }
      m.shots.push_back(s);
      return 1;
    }
    case ACT_COUNTERMEASURE: {
      int i = (uint8_t)b[0];
      if (!flies(m, key, i) || m.ships[(size_t)i].dead) return 1;
      // poll_at compares this with each shot's launch time, so it turns aside shots already in the
      // air but not later ones.
      m.ships[(size_t)i].countermeasure = now_;
      to_all(m, m247(4, b8(i)), key);
      return 1;
    }
    case ACT_LEAVE: {
      int i = p.index;
      // Cleared before leave_match so the player is free even if the match goes on; the place is
      // saved first because it is still needed.
      p.match = -1, p.index = -1;
      leave_match(m, key, i);
      return 1;
    }
    case ACT_DAMAGE:
      for (const TestAirMsg::Damage& d : a.damage) {
        // The attacker need not be alive, so hits reported after its ship went down still count.
        if (!flies(m, key, d.attacker) || d.victim >= m.ships.size()) continue;
        damage(m, d.attacker, d.victim, (float)d.amount, d.kind);
      }
      // Checked once after the whole batch, so that two last ships downed in one message make a
      // draw.
      check_end(m);
      return 1;
    case ACT_ABILITY: {
      int user = (uint8_t)b[0], target = (uint8_t)b[1];
      if (!flies(m, key, user)) return 1;
      Ship& u = m.ships[(size_t)user];
      if (u.dead || u.ability == 0 || (target != 255 && target >= (int)m.ships.size())) return 1;
      int kind = u.ability;
      if ((kind == 2 || kind == 3) && target == 255) return 1;  // rockets and the strike need a target
      // Spent before its effect, which also lets the ship take a new pickup.
      u.ability = 0;
      // Goes to the user as well, unlike a shot, since the server decides whether the ability was
      // still held.
      to_all(m, m247(7, b8(user) + b8(kind) + b8(target) + std::string(2, '\0')));
      seen_.abilities++;
      // Kind 1 repairs a percentage of the full hull, capped there: at 25 percent, 900 of 1000
      // becomes 1000. Only kinds 1 and 3 change the server's figures; the others are just
      // announced.
      if (kind == 1) u.hp = std::min((float)u.entry.hp_max, u.hp + (float)u.entry.hp_max * (float)rule(2966) * 0.01f);
      if (kind == 3 && m.ships[(size_t)target].entry.team != u.entry.team) {
        const Ship& t = m.ships[(size_t)target];
        damage(m, user, target, ((float)t.entry.hp_max + (float)t.entry.armour) * (float)rule(2969) * 0.01f, 1);
        check_end(m);
      }
      return 1;
    }
    default:
      // An action not listed above is left to the fallback handler, but only from a player in a
      // running match.
      return 0;
  }
}

void test_air_server_install(TestGameServer& server, TestAirServer& air, TestGameServer::Exchange other) {
  // The handler keeps this pointer and a reference to air, so both must outlive it.
  TestGameServer* srv = &server;
  server.on(57, [srv, &air, other](TestGameSession& s, const std::string& m) {
    // Run on each message, so players who connected since are registered before handle looks them
    // up. The callbacks hold the session's shared pointer, so the raw pointer used as key stays
    // valid while the player is listed.
    test_game_server_add_players(
        *srv, [&air](TestGameSession* p) { return air.known(p); }, u"Pilot",
        [&air](std::shared_ptr<TestGameSession> held, int i, const std::u16string& nick) {
          air.add_player(held.get(), 3000u + (uint32_t)i, nick, [held](const std::string& out) { held->send(out); },
                         [held] { return held->ended(); }, [held] { return held->language(); });
        });
    if (!air.handle(&s, m) && other) other(s, m);
  });
}
