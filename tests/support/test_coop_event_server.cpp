// The loopback server's co-operative event: the open-events list, joins, ready marks, the call,
// the battle's start once every called member joined, and the results that come back.
#include "support/test_coop_event_server.h"

#include "support/test_account_server.h"
#include "support/test_factory_server.h"
#include "support/test_world_server.h"

namespace {

constexpr int kMaxMembers = 4;

}  // namespace

std::u16string TestCoopEventServer::nick_of(const TestGameSession* s) const {
  uint32_t id = 0;
  std::u16string nick;
  if (accounts_.session_account(s, &id, &nick)) return nick;
  return u"";
}

void TestCoopEventServer::send_to(const TestGameSession* to, const std::string& m) const {
  for (int i = 0; i < server_.sessions(); i++) {
    std::shared_ptr<TestGameSession> held = server_.session(i);
    if (held && held.get() == to && !held->ended()) held->send(m);
  }
}

// MSG_EVENT_LIST: the one event, its members and ready bits; the own index for the receiver.
// Once its battle has started the event is no longer open and the list is empty.
std::string TestCoopEventServer::list_for(const TestGameSession* to) const {
  if (started_) return TestWire().u8(0).u8(255).u8(0).msg(161);
  int own = 255;
  for (size_t i = 0; i < members_.size(); i++)
    if (members_[i].key == to) own = 0;
  uint8_t ready = 0;
  for (size_t i = 0; i < members_.size(); i++)
    if (members_[i].ready) ready |= (uint8_t)(1u << i);
  TestWire w;
  w.u8(1).u8((uint32_t)own).u8(0);
  w.i32(setup_.x).i32(setup_.y).u8(setup_.difficulty).u8((uint32_t)members_.size() | (uint32_t)ready << 4);
  for (int k = 0; k < kMaxMembers; k++) w.nick(k < (int)members_.size() ? members_[k].nick : u"");
  return w.msg(161);
}

// MSG_EVENT_PANEL: [3] a, [4] u32, [8] u32. A refresh gets the list; a join, leave or ready
// mark on the event's cell changes it and every member (and the asker) gets it anew; once the
// ready members are enough, they are called to the battle.
void TestCoopEventServer::on_panel(TestGameSession& s, const std::string& m) {
  if (m.size() != 12) return;
  int a = (uint8_t)m[3];
  int32_t x = (int32_t)test_read_u32(m, 4), y = (int32_t)test_read_u32(m, 8);
  std::u16string nick = nick_of(&s);
  std::lock_guard<std::mutex> lock(mutex_);
  bool here = x == setup_.x && y == setup_.y && !called_;
  int index = -1;
  for (size_t i = 0; i < members_.size(); i++)
    if (members_[i].key == &s) index = (int)i;
  if (here && a == 1 && index < 0 && (int)members_.size() < kMaxMembers && !nick.empty()) {
    members_.push_back(Member{&s, nick, false});
  } else if (here && a == 2 && index >= 0) {
    members_.erase(members_.begin() + index);
    for (Member& mem : members_) mem.ready = false;  // a changed party readies again
  } else if (here && a == 3 && index >= 0) {
    members_[index].ready = !members_[index].ready;
  }
  int ready = 0;
  for (const Member& mem : members_) ready += mem.ready;
  if (!called_ && (int)members_.size() >= setup_.members && ready == (int)members_.size()) {
    called_ = true;
    std::vector<std::u16string> nicks;
    for (const Member& mem : members_) nicks.push_back(mem.nick);
    std::string call =
        test_called_event(setup_.x, setup_.y, setup_.id, setup_.call_seconds, setup_.difficulty, nicks);
    for (const Member& mem : members_) send_to(mem.key, call);
    return;
  }
  if (a == 0) {
    send_to(&s, list_for(&s));
    return;
  }
  bool asker_listed = false;
  for (const Member& mem : members_) {
    send_to(mem.key, list_for(mem.key));
    asker_listed = asker_listed || mem.key == &s;
  }
  if (!asker_listed) send_to(&s, list_for(&s));
}

void TestCoopEventServer::add_factory_players() {
  for (int i = 0; i < server_.sessions(); i++) {
    std::shared_ptr<TestGameSession> held = server_.session(i);
    if (!held || held->ended() || factory_.known(held.get())) continue;
    std::u16string nick = nick_of(held.get());
    if (nick.empty()) continue;
    factory_.add_player(held.get(), nick, [held](const std::string& out) { held->send(out); });
  }
}

// MSG_COOP_REQUEST and MSG_COOP_DATA go to the co-operative factory; a join must name the called
// event and come from a called member (else it is refused). The level starts once every called
// member has joined.
void TestCoopEventServer::on_join(TestGameSession& s, const std::string& m) {
  add_factory_players();
  if (m.size() == 12 && (uint8_t)m[2] == 166 && (uint8_t)m[3] == 1) {
    std::lock_guard<std::mutex> lock(mutex_);
    bool member = false;
    for (const Member& mem : members_) member = member || mem.key == &s;
    if (!called_ || started_ || !member || test_read_u32(m, 4) != setup_.id) {
      send_to(&s, test_coop_refusal(0));
      return;
    }
  }
  factory_.handle(&s, m);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!called_ || started_) return;
  for (const Member& mem : members_)
    if (factory_.index_of(mem.key) < 0) return;
  started_ = factory_.start(setup_.seed, setup_.x, setup_.y, setup_.difficulty, setup_.flags);
}

// MSG_WORLD_ACTION (20 bytes): [3] sub, [4] x, [8] y, [12] byte, [13] u16, [15] byte, [16] session.
void TestCoopEventServer::on_action(TestGameSession& s, const std::string& m) {
  if (m.size() != 20) return;
  Result r;
  r.nick = nick_of(&s);
  r.sub = (uint8_t)m[3];
  r.x = (int32_t)test_read_u32(m, 4), r.y = (int32_t)test_read_u32(m, 8);
  r.b12 = (uint8_t)m[12], r.w13 = (int)test_read_u16(m, 13), r.b15 = (uint8_t)m[15];
  std::lock_guard<std::mutex> lock(mutex_);
  results_.push_back(r);
}

void TestCoopEventServer::install() {
  server_.on(160, [this](TestGameSession& s, const std::string& m) { on_panel(s, m); });
  server_.on(166, [this](TestGameSession& s, const std::string& m) { on_join(s, m); });
  server_.on(167, [this](TestGameSession& s, const std::string& m) { on_join(s, m); });
  server_.on(80, [this](TestGameSession& s, const std::string& m) { on_action(s, m); });
}

int TestCoopEventServer::members() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return (int)members_.size();
}

bool TestCoopEventServer::called() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return called_;
}

bool TestCoopEventServer::started() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_;
}

std::vector<TestCoopEventServer::Result> TestCoopEventServer::results() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return results_;
}
