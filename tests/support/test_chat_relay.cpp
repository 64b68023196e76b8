// The loopback server's chat relay (see the header).
#include "support/test_chat_relay.h"

#include <memory>

#include "support/test_game_server.h"
#include "support/test_world_server.h"

int TestChatRelay::relayed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return relayed_;
}
int TestChatRelay::refused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return (int)refusals_.size();
}
// Returns a copy made under the lock, so a caller can walk it while handlers add more.
std::vector<std::string> TestChatRelay::refusals() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refusals_;
}
// Both handlers end here on each path, so a message adds either one to the relayed count or one
// reason to the refusals.
void TestChatRelay::count(bool ok, const std::string& why) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ok) relayed_++;
  else refusals_.push_back(why);
}

namespace {

struct Player {
  std::shared_ptr<TestGameSession> session;
  uint32_t id;
  std::u16string nick;
};

// Rebuilt for each message from the server's record. The n-th login is paired with the n-th
// session, which holds only while sessions log in once each and in the order they were opened.
std::vector<Player> players(const TestGameServer& server) {
  std::vector<std::u16string> nicks;
  for (const std::string& r : server.received()) {
    TestLogin login = test_parse_login(r);
    if (login.ok) nicks.push_back(login.nick);
  }
  std::vector<Player> out;
  for (int i = 0; i < server.sessions(); i++) {
    std::shared_ptr<TestGameSession> s = server.session(i);
    // An ended session is skipped but keeps its index, so the ids and nicks of later ones don't
    // shift: with session 0 gone, session 1 is still 1001.
    if (!s || s->ended()) continue;
    out.push_back({s, 1000u + (uint32_t)i, i < (int)nicks.size() ? nicks[i] : u""});
  }
  return out;
}

// Does no length check itself; the callers first make sure that 2n bytes follow `at`.
std::u16string relay_units(const std::string& m, size_t at, size_t n) {
  std::u16string s;
  for (size_t i = 0; i < n; i++) s += (char16_t)test_read_u16(m, at + 2 * i);
  return s;
}

// A text of whole units, 1 to 80 of them, without a zero unit.
bool text_ok(const std::u16string& t) {
  if (t.empty() || t.size() > 80) return false;
  for (char16_t c : t)
    if (c == 0) return false;
  return true;
}

}  // namespace

void test_chat_relay_install(TestGameServer& server, TestChatRelay& relay) {
  TestGameServer* srv = &server;
  // The handler keeps a pointer to the server and a reference to the relay, so both must outlive
  // it.
  server.on(21, [srv, &relay](TestGameSession& s, const std::string& m) {
    // [u16 3 + 2n][21][n units]
    if (m.size() < 5 || m.size() > 163 || !(m.size() & 1) || test_read_u16(m, 0) != m.size())
      return relay.count(false, "chat say: length");
    // The size is now odd and from 5 to 163, so this gives 1 to 80 whole units; 7 bytes give 2.
    std::u16string text = relay_units(m, 3, (m.size() - 3) / 2);
    if (!text_ok(text)) return relay.count(false, "chat say: text");
    std::vector<Player> all = players(*srv);
    // Points into `all`, which must not change while it is in use.
    const Player* from = nullptr;
    for (const Player& p : all)
      if (p.session.get() == &s) from = &p;
    if (!from) return relay.count(false, "chat say: unknown sender");
    TestWire w;
    w.u32(from->id).nick(from->nick);
    for (char16_t c : text) w.u16(c);
    std::string line = w.msg(22);
    // The sender is in the list too and gets its own line back.
    for (const Player& p : all) p.session->send(line);
    relay.count(true, "");
  });
  server.on(42, [srv, &relay](TestGameSession& s, const std::string& m) {
    // [u16 28 + 2n][42][channel][nick: 11 units and a zero unit][n units]
    if (m.size() < 30 || m.size() > 188 || (m.size() & 1) || test_read_u16(m, 0) != m.size())
      return relay.count(false, "chat to: length");
    int channel = (uint8_t)m[3];
    if (channel < 1 || channel > 3) return relay.count(false, "chat to: channel");
    if (test_read_u16(m, 26) != 0) return relay.count(false, "chat to: the nick's last unit");
    std::u16string nick;
    bool ended = false;
    for (size_t i = 0; i < 11; i++) {
      char16_t c = (char16_t)test_read_u16(m, 4 + 2 * i);
      // After the first zero unit the rest must be zero as well, so one nick has just one accepted
      // form. A nick of 11 units needs no zero here.
      if (c == 0) ended = true;
      else if (ended) return relay.count(false, "chat to: characters after the nick's end");
      else nick += c;
    }
    std::u16string text = relay_units(m, 28, (m.size() - 28) / 2);
    if (!text_ok(text)) return relay.count(false, "chat to: text");
    // Channels 2 and 3 count as relayed although nothing is sent.
    if (channel != 1) return relay.count(true, "");  // no alliance or group in the loopback world
    std::vector<Player> all = players(*srv);
    const Player* from = nullptr;
    const Player* to = nullptr;
    for (const Player& p : all) {
      // The sender is matched first, so a message to one's own nick finds nobody unless another
      // player shares it. Of several players with the nick, the last takes the message.
      if (p.session.get() == &s) from = &p;
      else if (p.nick == nick) to = &p;
    }
    if (!from || !to) return relay.count(false, "chat to: nobody of that nick");
    TestWire w;
    w.u8(1).u32(from->id).nick(from->nick);
    for (char16_t c : text) w.u16(c);
    // Only the recipient gets the message; the sender gets no echo.
    to->session->send(w.msg(43));
    relay.count(true, "");
  });
}
