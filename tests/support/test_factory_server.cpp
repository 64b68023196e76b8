// The loopback server's co-operative factory: joins, the level start for every member, the
// relay of the members' messages, the host hand-over when the host leaves, and rival squads.
#include "support/test_factory_server.h"

#include "support/test_game_server.h"

namespace {

// Low byte first; bits above the low 16 are dropped, so 300 becomes 2C 01.
void le16(std::string& s, uint32_t v) {
  s.push_back((char)(v & 0xFF));
  s.push_back((char)((v >> 8) & 0xFF));
}
void le32(std::string& s, uint32_t v) {
  le16(s, v & 0xFFFF);
  le16(s, v >> 16);
}
// The length word counts the whole message, its own two bytes and the type included: a 25-byte
// body gives 28.
std::string framed(int type, const std::string& body) {
  std::string m;
  le16(m, (uint32_t)(3 + body.size()));
  m.push_back((char)type);
  return m + body;
}
// There is no bounds check here, so the caller tests the size first. The step through uint8_t
// keeps a byte of 0x80 or more from sign-extending into the higher bytes.
uint32_t read32(const std::string& m, size_t at) {
  return (uint32_t)(uint8_t)m[at] | (uint32_t)(uint8_t)m[at + 1] << 8 | (uint32_t)(uint8_t)m[at + 2] << 16 |
         (uint32_t)(uint8_t)m[at + 3] << 24;
}

}  // namespace

// The head is 25 bytes and each member adds a row of 32 (4 bytes, 12 units of nick, a zero word),
// so two members make an 89-byte body and a 92-byte message.
std::string test_coop_start(uint8_t host, uint8_t own, uint8_t difficulty, uint8_t flags, int32_t x, int32_t y,
                            uint32_t seed, uint32_t value, const std::vector<TestCoopMember>& members) {
  std::string b;
  b.push_back((char)members.size());
  b.push_back((char)host);
  b.push_back((char)own);
  b.push_back((char)difficulty);
  b.push_back((char)flags);
  le32(b, (uint32_t)x);
  le32(b, (uint32_t)y);
  le32(b, seed);
  le32(b, value);
  le32(b, 0);
  for (const TestCoopMember& p : members) {
    b.push_back((char)p.kind);
    b.push_back((char)p.look);
    b.push_back((char)p.present);
    b.push_back((char)p.revives);
    // The twelfth unit is zero whatever the nick's length, so a longer nick is cut at 11 units and
    // still ends in a zero.
    for (size_t k = 0; k < 12; k++) le16(b, k < 11 && k < p.nick.size() ? p.nick[k] : 0);
    le32(b, 0);
  }
  return framed(168, b);
}

// This has the shape of a level start with no members: the same 25-byte head, all zero but for the
// reason in the byte where a start carries the host.
std::string test_coop_refusal(uint8_t reason) {
  std::string b(25, '\0');
  b[1] = (char)reason;
  return framed(168, b);
}

std::string test_coop_relay(uint8_t sender, const std::string& data_tail) {
  return framed(167, std::string(1, (char)sender) + data_tail);
}

// Four soldier slots are written whatever the count, so the body keeps its 27 bytes; slots past
// the list hold a default soldier.
std::string test_rival_setup(uint8_t value, uint8_t delay, uint32_t word0, uint32_t word1,
                             const std::vector<TestRivalSoldier>& soldiers) {
  std::string b;
  b.push_back((char)soldiers.size());
  b.push_back((char)value);
  b.push_back((char)delay);
  le32(b, word0);
  le32(b, word1);
  for (size_t i = 0; i < 4; i++) {
    TestRivalSoldier s = i < soldiers.size() ? soldiers[i] : TestRivalSoldier{};
    b.push_back((char)s.kind), b.push_back((char)s.weapon), b.push_back((char)s.level), b.push_back((char)s.name);
  }
  return framed(189, b);
}

// Adding a key again replaces its nick and send function but leaves its place in members_ alone.
void TestFactoryServer::add_player(Key key, const std::u16string& nick, Send send) {
  std::lock_guard<std::mutex> lock(mutex_);
  players_[key] = Player{nick, std::move(send)};
}

bool TestFactoryServer::known(Key key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return players_.count(key) != 0;
}

// A member who left is still found, because its entry stays in the list.
int TestFactoryServer::index_of(Key key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < members_.size(); i++)
    if (members_[i].key == key) return (int)i;
  return -1;
}

int TestFactoryServer::relayed(int kind) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = relayed_.find(kind);
  return it == relayed_.end() ? 0 : it->second;
}

int TestFactoryServer::members_present() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const Member& m : members_) n += m.present;
  return n;
}

int TestFactoryServer::host() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return host_;
}

// The caller holds mutex_, and the send functions run under it, so a send function must not call
// back into this object. Absent members get a row too, which keeps a row's position equal to the
// member's index.
void TestFactoryServer::send_start_locked() {
  std::vector<TestCoopMember> rows;
  for (const Member& m : members_) {
    TestCoopMember r;
    r.kind = m.kind, r.look = m.look, r.present = m.present, r.revives = m.revives;
    auto p = players_.find(m.key);
    if (p != players_.end()) r.nick = p->second.nick;
    rows.push_back(r);
  }
  for (size_t i = 0; i < members_.size(); i++) {
    if (!members_[i].present) continue;
    auto p = players_.find(members_[i].key);
    if (p != players_.end())
      p->second.send(test_coop_start((uint8_t)host_, (uint8_t)i, difficulty_, flags_, x_, y_, seed_, value_, rows));
  }
}

// Once started_ is set, handle takes no more joins and begins to relay; until then it swallows the
// members' messages.
bool TestFactoryServer::start(uint32_t seed, int32_t x, int32_t y, uint8_t difficulty, uint8_t flags) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (members_.empty()) return false;
  seed_ = seed, x_ = x, y_ = y, difficulty_ = difficulty, flags_ = flags, value_ = 5150;
  host_ = 0;
  started_ = true;
  send_start_locked();
  return true;
}

void TestFactoryServer::announce_rivals(uint8_t delay, int32_t x, int32_t y,
                                        const std::vector<TestRivalSoldier>& soldiers) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string m = test_rival_setup(2, delay, (uint32_t)x, (uint32_t)y, soldiers);
  for (const Member& mem : members_) {
    auto p = players_.find(mem.key);
    if (mem.present && p != players_.end()) p->second.send(m);
  }
}

// Returns 0 for an unknown player, a message under 4 bytes, a 166 that is not 12 bytes long, or
// another type. A 1 also covers messages that are taken and then ignored.
int TestFactoryServer::handle(Key key, const std::string& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto player = players_.find(key);
  if (player == players_.end() || m.size() < 4) return 0;
  int type = (uint8_t)m[2];
  if (type == 166) {
    if (m.size() != 12) return 0;
    int sub = (uint8_t)m[3];
    int index = -1;
    for (size_t i = 0; i < members_.size(); i++)
      if (members_[i].key == key) index = (int)i;
    if (sub == 1) {
      // A second join changes nothing, and neither does one from a member who left, since its
      // index is still found.
      if (index >= 0 || started_) return 1;
      // Members who left still count towards the capacity, as their entries are not removed.
      if ((int)members_.size() >= capacity) {
        player->second.send(test_coop_refusal(4));
        return 1;
      }
      Member mem;
      mem.key = key;
      mem.look = (uint8_t)m[9], mem.kind = (uint8_t)m[10], mem.weapon = (uint8_t)m[11];
      (void)read32(m, 4);  // the event id: this server runs one event
      members_.push_back(mem);
      return 1;
    }
    if (sub == 2 && index >= 0 && members_[index].present) {
      // Only the flag changes: erasing the entry would shift the later indices, which the players
      // already use.
      members_[index].present = false;
      if (index == host_) {
        host_ = -1;
        // The lowest index still present takes over: of members 0, 1 and 2, when 0 leaves the host
        // is 1. With nobody left it stays -1 and no start goes out.
        for (size_t i = 0; i < members_.size() && host_ < 0; i++)
          if (members_[i].present) host_ = (int)i;
      }
      // After the start, a guest's leave also brings a new level start, so that the rest see its
      // row marked absent.
      if (started_ && host_ >= 0) send_start_locked();
      return 1;
    }
    return 1;
  }
  if (type != 167) return 0;
  int sender = -1;
  for (size_t i = 0; i < members_.size(); i++)
    if (members_[i].key == key && members_[i].present) sender = (int)i;
  if (sender < 0 || !started_) return 1;
  int kind = (uint8_t)m[3];
  std::string out = test_coop_relay((uint8_t)sender, m.substr(3));
  // Damage and revives go only to the player they name; a revive is counted for that player.
  int only = -1;
  // Byte 4 names the target by member index. A message of these kinds without that byte goes to
  // all the others.
  if ((kind == 4 || kind == 5) && m.size() >= 5) {
    only = (uint8_t)m[4];
    if (only >= (int)members_.size()) return 1;
    // The count stops at 255 because one more would wrap the byte to 0; the next level start
    // carries it.
    if (kind == 5 && members_[only].revives < 255) members_[only].revives++;
  }
  for (size_t i = 0; i < members_.size(); i++) {
    if ((int)i == sender || !members_[i].present || (only >= 0 && (int)i != only)) continue;
    auto p = players_.find(members_[i].key);
    if (p != players_.end()) p->second.send(out);
  }
  // Counts messages, not deliveries: one message passed to three members adds 1.
  relayed_[kind]++;
  return 1;
}

// The exchanges keep a reference to the factory, so it must outlive their use by the server.
void test_factory_server_install(TestGameServer& server, TestFactoryServer& factory) {
  TestGameServer* srv = &server;
  auto exchange = [srv, &factory](TestGameSession& s, const std::string& m) {
    test_game_server_add_players(
        *srv, [&factory](TestGameSession* p) { return factory.known(p); }, u"Worker",
        [&factory](std::shared_ptr<TestGameSession> held, int, const std::u16string& nick) {
          // The send function holds the session's shared pointer, so the address used as the key
          // cannot be reused by a later session while the player is listed.
          factory.add_player(held.get(), nick, [held](const std::string& out) { held->send(out); });
        });
    factory.handle(&s, m);
  };
  server.on(166, exchange);
  server.on(167, exchange);
}
