// The loopback server's crew fight: each session's fight kept apart, resolved turn by turn.
#include "support/test_crew_server.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "support/test_account_server.h"

// ok turns true only once the whole layout has been checked, so a caller must test it before using
// the other fields; sub may already be set on a message that failed.
TestCrewOrder test_parse_crew(const std::string& m) {
  TestCrewOrder o;
  if (m.size() < 4 || test_read_u16(m, 0) != m.size() || (uint8_t)m[2] != 240) return o;
  o.sub = (uint8_t)m[3];
  if (o.sub == 0) {
    if (m.size() < 9) return o;
    int n = (uint8_t)m[8];
    // Two members need exactly 9 + 16 = 25 bytes; checking this first keeps the reads below inside
    // the message.
    if (n < 1 || n > 7 || m.size() != (size_t)(9 + 8 * n)) return o;
    o.enemy_id = test_read_u32(m, 4);
    for (int i = 0; i < n; i++) {
      const char* e = m.data() + 9 + 8 * i;
      o.members.push_back(TestCrewMember{(uint8_t)e[0], (uint8_t)e[1], (uint8_t)e[2], (uint8_t)e[3], (uint8_t)e[4],
                                         (uint8_t)e[5], (uint8_t)e[6], (uint8_t)e[7]});
    }
    o.ok = true;
  } else if (o.sub == 1) {
    if (m.size() != 7) return o;
    o.action = (uint8_t)m[4];
    o.target = (uint8_t)m[5];
    o.token = (uint8_t)m[6];
    o.ok = true;
  }
  return o;
}

// The three list counts go out before the lists, each as one byte, and the lists must follow as
// fighters, order, events.
std::string test_crew_state(const TestCrewState& s) {
  std::string p;
  p += (char)1;  // a state
  p += (char)s.turn;
  p += (char)s.acting;
  p += (char)s.result;
  p += (char)s.fighters.size();
  p += (char)s.events.size();
  p += (char)s.token;
  p += (char)s.order.size();
  p += (char)s.special_kind;
  for (const TestCrewFighter& f : s.fighters) {
    const uint8_t b[8] = {f.side, f.kind, f.hp, f.max_hp, f.status, f.cooldown, f.roster, f.spare};
    p.append((const char*)b, 8);
  }
  for (uint8_t o : s.order) p += (char)o;
  for (const TestCrewEvent& e : s.events) {
    p += (char)e.actor;
    p += (char)e.target;
    p += (char)e.kind;
    p += (char)e.flags;
    p += test_u16(e.value);
  }
  if (s.reward) {
    p += test_u32(s.reward1) + test_u16(s.reward2) + test_u16(s.reward3);
    p += (char)s.reward4;
    p += (char)s.reward5;
    p += test_u16(s.reward6) + test_u16(s.reward7);
    // Two zero bytes fill the 14 bytes of values up to the block's 16.
    p += std::string(2, '\0');
  }
  return test_msg(241, p);
}

std::string test_crew_end(int reason) { return test_msg(241, std::string{(char)0, (char)reason}); }

namespace {

// One session's fight: own crew in slots 0 .. n-1, the enemy after them.
struct Fight {
  TestCrewState state;
  std::vector<TestCrewMember> crew;
  int own = 0;
  // Enemy shots over the whole fight, not reset per turn, so the miss pattern runs on across
  // turns.
  int shots = 0;
};

bool standing(const TestCrewFighter& f) { return f.hp > 0; }

// Searches in a circle: with 6 fighters and from 4 it tries 4, 5, 0, 1, 2, 3. Gives -1 when nobody
// on that side stands.
int first_standing(const Fight& g, int side, int from = 0) {
  int n = (int)g.state.fighters.size();
  for (int k = 0; k < n; k++) {
    int i = (from + k) % n;
    if (g.state.fighters[i].side == side && standing(g.state.fighters[i])) return i;
  }
  return -1;
}

// The subtraction is clamped as an int, since 2 - 3 stored in a byte would become 255. The event
// carries the full damage, even beyond the hit points left.
void hit(Fight& g, int actor, int target, int damage, uint8_t flags) {
  TestCrewFighter& t = g.state.fighters[target];
  int hp = std::max(0, (int)t.hp - damage);
  t.hp = (uint8_t)hp;
  g.state.events.push_back({(uint8_t)actor, (uint8_t)target, 1, flags, (uint16_t)damage});
  if (hp == 0) g.state.events.push_back({(uint8_t)actor, (uint8_t)target, 6, 0, 0});
}

// The acting fighter leads, the other standing ones follow by slot. An acting of 255 (fight over)
// matches no slot and is left out.
void order_list(Fight& g) {
  g.state.order.clear();
  int n = (int)g.state.fighters.size();
  if (g.state.acting < n) g.state.order.push_back(g.state.acting);
  for (int i = 0; i < n; i++)
    if (i != g.state.acting && standing(g.state.fighters[i])) g.state.order.push_back((uint8_t)i);
}

// The crew's order, then every standing enemy's shot, then the next own member's turn.
void resolve(Fight& g, const TestCrewOrder& o) {
  TestCrewState& s = g.state;
  s.events.clear();
  int actor = s.acting;
  TestCrewFighter& a = s.fighters[actor];
  const TestCrewMember& m = g.crew[actor < (int)g.crew.size() ? actor : 0];
  // Guarding ends when the member acts again, so it covers the enemy shots in between.
  a.status &= (uint8_t)~1;
  // A target that is out of range, down or on the own side is replaced by the first standing
  // enemy.
  int target = o.target < (int)s.fighters.size() && s.fighters[o.target].side == 1 && standing(s.fighters[o.target])
                   ? o.target
                   : first_standing(g, 1);
  switch (o.action) {
    case 1:
      if (target >= 0) hit(g, actor, target, m.dmg_max, 0);
      break;
    case 2:
      if (a.cooldown == 0 && target >= 0) {
        hit(g, actor, target, m.dmg_max + 2, 1);
        // Falls to 0 over two later turns of this member with other orders; the turn that sets it
        // does not count down.
        a.cooldown = 2;
      }
      break;
    case 3:
      a.status |= 1;
      s.events.push_back({(uint8_t)actor, (uint8_t)actor, 4, 0, 0});
      break;
    case 4:
      // This bit is not cleared during the fight, so the action works once per member.
      if (!(a.status & 4)) {
        a.status |= 4;
        s.events.push_back({(uint8_t)actor, 255, 5, 0, 0});
        if (target >= 0) hit(g, actor, target, 1, 2);
      }
      break;
    default:
      break;
  }
  // Stops as soon as the own crew is down, so victim is never -1.
  for (int i = 0; i < (int)s.fighters.size() && first_standing(g, 0) >= 0; i++) {
    if (s.fighters[i].side != 1 || !standing(s.fighters[i])) continue;
    int victim = first_standing(g, 0);
    // With two enemies standing, the third shot, a miss, is the first enemy's in the second turn.
    if (++g.shots % 3 == 0) {
      s.events.push_back({(uint8_t)i, (uint8_t)victim, 2, 0, 0});
      continue;
    }
    hit(g, i, victim, (s.fighters[victim].status & 1) ? 1 : 3, 2);
  }
  if (a.cooldown > 0 && o.action != 2) a.cooldown--;
  s.turn++;
  // A repeat of the order just resolved now carries an old token and is dropped.
  s.token++;
  if (first_standing(g, 1) < 0) {
    s.result = 1;
    s.acting = 255;
    s.reward = true;
    s.reward1 = 120, s.reward2 = 15, s.reward3 = 4, s.reward4 = 2, s.reward5 = 255, s.reward6 = 6, s.reward7 = 1;
  } else if (first_standing(g, 0) < 0) {
    s.result = 4;
    s.acting = 255;
  } else {
    // Slots wrap within the own crew: with 3 members, after slot 2 the search starts at 0. A lone
    // survivor acts again.
    s.acting = (uint8_t)first_standing(g, 0, (actor + 1) % std::max(1, g.own));
    s.events.insert(s.events.begin(), TestCrewEvent{0, 0, 7, 0, s.turn});
  }
  // Needs the new acting slot, so it runs last.
  order_list(g);
}

}  // namespace

// The handler shares ownership of the map and the mutex, which keeps them alive after this
// returns; accounts is a plain pointer and must outlive the handler.
void test_crew_server_install(TestGameServer& server, int enemy_hp, TestAccountServer* accounts) {
  auto fights = std::make_shared<std::map<TestGameSession*, Fight>>();
  auto lock = std::make_shared<std::mutex>();
  server.on(240, [fights, lock, enemy_hp, accounts](TestGameSession& session, const std::string& m) {
    TestCrewOrder o = test_parse_crew(m);
    if (!o.ok) return;
    std::string answer;
    TestAccountServer::Grant spoils;
    bool won = false;
    {
      std::lock_guard<std::mutex> hold(*lock);
      // A new crew replaces the session's fight, even one still running.
      if (o.sub == 0) {
        Fight g;
        g.crew = o.members;
        g.own = (int)o.members.size();
        for (size_t i = 0; i < o.members.size(); i++) {
          const TestCrewMember& c = o.members[i];
          g.state.fighters.push_back({0, c.kind, c.max_hp, c.max_hp, 0, 0, c.roster, 0});
        }
        for (size_t i = 0; i < o.members.size(); i++)
          g.state.fighters.push_back({1, 1, (uint8_t)enemy_hp, (uint8_t)enemy_hp, 0, 0, 0, 0});
        g.state.acting = 0;
        g.state.token = 1;
        g.state.events.push_back({0, 0, 7, 0, 1});
        order_list(g);
        (*fights)[&session] = g;
        answer = test_crew_state(g.state);
      } else {
        auto it = fights->find(&session);
        // A finished fight takes no more orders, so its spoils are granted once.
        if (it == fights->end() || it->second.state.result != 0) return;
        // An order for another turn than the one the server waits for is not this turn's.
        if (o.token != it->second.state.token) return;
        resolve(it->second, o);
        const TestCrewState& st = it->second.state;
        answer = test_crew_state(st);
        won = st.result == 1;
        spoils.money = st.reward1, spoils.parts = st.reward3, spoils.fuel = st.reward6;
      }
    }
    // Sending and granting happen after the lock is released, from values copied under it.
    session.send(answer);
    if (won && accounts) accounts->grant(session, spoils);
  });
}
