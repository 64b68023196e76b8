#include "support/test_duel_relay.h"

#include <algorithm>

#include "support/test_account_server.h"
#include "support/test_game_server.h"

namespace {

// Message types, client to server and server to client, as the protocol numbers them.
enum {
  C_SELECT_OBJECT = 6,   // [3] u32 the challenged player or airship, [7] the stance picked
  C_DUEL_ANSWER = 7,     // [3] 0 declines, 1 or 2 accepts (the stance picked)
  C_DUEL_RELAY = 8,      // [3..] a payload for the partner
  C_DUEL_STATUS = 9,     // [3] 1 won, 2 lost or gave up, 3 the guest gives up (the host's battle
                         // decides), 4 refused
  C_GROUP_COMMAND = 75,  // [3] sub 19: a call accepted, [4] u32 the caller
  S_DUEL_INVITE = 16,
  S_DUEL_STATE = 17,
  S_DUEL_DATA = 18,
};

std::string nick_bytes(const std::u16string& nick) {
  std::string out(24, '\0');
  for (size_t i = 0; i < nick.size() && i < 11; i++) {
    out[2 * i] = (char)(nick[i] & 0xFF);
    out[2 * i + 1] = (char)(nick[i] >> 8);
  }
  return out;
}

}  // namespace

TestDuelRelay::Player* TestDuelRelay::find(Key key) {
  auto it = players_.find(key);
  return it == players_.end() ? nullptr : &it->second;
}

TestDuelRelay::Player* TestDuelRelay::find_id(uint32_t id, Key not_this) {
  for (auto& [key, p] : players_)
    if (p.id == id && key != not_this) return &p;
  return nullptr;
}

void TestDuelRelay::send_to(Key key, const std::string& message) {
  Player* p = find(key);
  if (p && p->send) p->send(message);
}

void TestDuelRelay::status(Key key, int status, int c, int amount) {
  send_to(key, test_msg(S_DUEL_STATE, std::string{(char)status, (char)c} + test_u16((uint32_t)amount)));
}

void TestDuelRelay::add_player(Key key, uint32_t id, const std::u16string& nick, Send send) {
  std::lock_guard<std::mutex> lock(mutex_);
  Player& p = players_[key];
  p.id = id;
  p.nick = nick;
  p.send = std::move(send);
}

bool TestDuelRelay::known(Key key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return players_.count(key) != 0;
}

void TestDuelRelay::remove_player(Key key) {
  std::lock_guard<std::mutex> lock(mutex_);
  players_.erase(key);
}

std::vector<std::pair<uint32_t, uint32_t>> TestDuelRelay::results() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return results_;
}

void TestDuelRelay::unpair(Key a, Key b) {
  if (Player* p = find(a)) p->partner = nullptr, p->host = p->gave_up = false;
  if (Player* p = find(b)) p->partner = nullptr, p->host = p->gave_up = false;
}

int TestDuelRelay::handle(Key key, const std::string& m) {
  if (m.size() < 3 || test_read_u16(m, 0) != m.size()) return 0;
  int type = (uint8_t)m[2];
  std::lock_guard<std::mutex> lock(mutex_);
  Player* me = find(key);
  if (!me) return 0;
  switch (type) {
    case C_SELECT_OBJECT: {
      if (m.size() != 8) return 1;
      if (std::find(encounter_ids.begin(), encounter_ids.end(), test_read_u32(m, 3)) != encounter_ids.end()) {
        status(key, 8, 1);
        return 1;
      }
      Key target_key = nullptr;
      for (auto& [k, p] : players_)
        if (p.id == test_read_u32(m, 3) && k != key) target_key = k;
      Player* target = find(target_key);
      if (!target || target->partner || target->challenged_by) {
        status(key, 4);  // nobody to fight, or that player is busy
        return 1;
      }
      target->challenged_by = key;
      target->challenger_pick = (uint8_t)m[7] % 3;
      send_to(target_key, test_msg(S_DUEL_INVITE, test_u32(me->id) + nick_bytes(me->nick) + std::string(32, '\0')));
      return 1;
    }
    case C_GROUP_COMMAND: {
      if (m.size() != 36 || (uint8_t)m[3] != 19) return 0;
      // A call accepted: the caller challenges, the one who accepted answers with stance 1.
      Player* caller = find_id(test_read_u32(m, 4), key);
      if (!caller || caller->partner || me->partner) return 1;
      Key caller_key = nullptr;
      for (auto& [k, p] : players_)
        if (&p == caller) caller_key = k;
      me->challenged_by = caller_key;
      me->challenger_pick = 0;
      [[fallthrough]];
    }
    case C_DUEL_ANSWER: {
      int answer = type == C_DUEL_ANSWER ? (m.size() == 4 ? (uint8_t)m[3] : -1) : 1;
      Key challenger = me->challenged_by;
      me->challenged_by = nullptr;
      Player* c = find(challenger);
      if (answer < 0 || !c) return 1;
      if (answer == 0) {
        status(challenger, 4);
        return 1;
      }
      // The challenger's pick came with its challenge, kept with the one it challenged.
      int a = me->challenger_pick % 3, b = answer % 3;
      me->challenger_pick = 0;
      c->partner = key, c->host = true, c->decided = c->gave_up = false;
      me->partner = challenger, me->host = false, me->decided = me->gave_up = false;
      status(challenger, 1, a | b << 2);
      status(key, 1, b | a << 2);
      return 1;
    }
    case C_DUEL_RELAY:
      if (me->partner && m.size() > 3) send_to(me->partner, test_msg(S_DUEL_DATA, m.substr(3)));
      return 1;
    case C_DUEL_STATUS: {
      if (m.size() != 4) return 1;
      int s = (uint8_t)m[3];
      Key partner_key = me->partner;
      Player* partner = find(partner_key);
      if (!partner) {
        // Unpaired, a refusal is the challenger's wait running out: its invitation is withdrawn,
        // so that the player it challenged (who may have let the invitation run out) can be
        // challenged again.
        if (s == 4)
          for (auto& [k, p] : players_)
            if (p.challenged_by == key) p.challenged_by = nullptr, p.challenger_pick = 0;
        return 1;
      }
      if (s == 4) {
        // A refused set-up or map ends the pairing.
        status(partner_key, 6);
        unpair(key, partner_key);
        return 1;
      }
      if (s == 3) {
        // Only the guest gives up with this word. The host is told its opponent is gone and
        // plays on against the machines; its battle decides the duel, and the guest that gave
        // up has no more say in it (nor is the host told twice when its game then closes).
        if (!me->host && !me->gave_up) {
          me->gave_up = true;
          status(partner_key, 3);
        }
        return 1;
      }
      if (me->gave_up) return 1;
      if ((s == 1 || s == 2) && !me->decided) {
        bool i_won = s == 1;
        Key winner = i_won ? key : partner_key, loser = i_won ? partner_key : key;
        me->decided = partner->decided = true;
        results_.push_back({find(winner)->id, find(loser)->id});
        status(winner, 5, 1, stake);
        status(loser, 5, 0, stake);
        unpair(key, partner_key);
      }
      return 1;
    }
    default: return 0;
  }
}

void TestDuelRelay::player_gone(Key key) {
  std::lock_guard<std::mutex> lock(mutex_);
  Player* me = find(key);
  if (!me) return;
  Key partner_key = me->partner;
  if (find(partner_key)) {
    // The guest plays on alone when its host goes; the host plays on against the machines (it
    // already does when this guest gave up).
    if (!me->gave_up) status(partner_key, me->host ? 7 : 3);
    unpair(key, partner_key);
  }
  for (auto& [k, p] : players_)
    if (p.challenged_by == key) p.challenged_by = nullptr;
  players_.erase(key);
}

// ---- on the game server ----

void test_duel_relay_install(TestGameServer& server, TestDuelRelay& relay, const TestAccountServer* accounts) {
  TestGameServer* srv = &server;
  auto exchange = [srv, &relay, accounts](TestGameSession& s, const std::string& m) {
    if (accounts) {
      // Every logged-in session is the player of its account.
      for (int i = 0; i < srv->sessions(); i++) {
        std::shared_ptr<TestGameSession> held = srv->session(i);
        uint32_t id = 0;
        std::u16string nick;
        if (!held || held->ended() || relay.known(held.get()) || !accounts->session_account(held.get(), &id, &nick))
          continue;
        relay.add_player(held.get(), id, nick, [held](const std::string& out) { held->send(out); });
      }
      relay.handle(&s, m);
      return;
    }
    // Every session is a player: the n-th gets id 1000 + n and the nick of the n-th login.
    test_game_server_add_players(
        *srv, [&relay](TestGameSession* p) { return relay.known(p); }, u"Player",
        [&relay](std::shared_ptr<TestGameSession> held, int i, const std::u16string& nick) {
          relay.add_player(held.get(), 1000u + (uint32_t)i, nick, [held](const std::string& out) { held->send(out); });
        });
    relay.handle(&s, m);
  };
  for (int type : {6, 7, 8, 9, 75}) server.on(type, exchange);
}

void test_duel_relay_poll(TestGameServer& server, TestDuelRelay& relay) {
  for (int i = 0; i < server.sessions(); i++) {
    std::shared_ptr<TestGameSession> s = server.session(i);
    if (s && s->ended()) relay.player_gone(s.get());
  }
}
