// The factory played together over the wire: the game joins a co-operative event on the loopback
// server beside scripted members (recording players on the same server), the server starts the
// level for all, and the members' states, the host's machines, hits, damage, a revive, a key and
// the host leaving go through the server's relay. A rival squad announced by the server enters
// the game's level while the game is the host, seeks the keys and escapes or dies.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/update.h"
#include "factory/coop.h"
#include "factory/fight.h"
#include "factory/player.h"
#include "factory/rivals.h"
#include "factory/run.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/pump.h"
#include "support/net_wire.h"
#include "support/test_factory_server.h"

namespace {

const int32_t CX = 12, CY = -5;

// A scripted member: what the server sent it.
struct Member {
  std::mutex mutex;
  std::vector<std::string> got;
  std::vector<std::string> relays(int kind) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> out;
    for (const std::string& m : got)
      if (m.size() >= 5 && (uint8_t)m[2] == 167 && (uint8_t)m[4] == kind) out.push_back(m);
    return out;
  }
  int starts() {
    std::lock_guard<std::mutex> lock(mutex);
    int n = 0;
    for (const std::string& m : got) n += m.size() > 3 && (uint8_t)m[2] == 168;
    return n;
  }
};

std::string join_msg(uint8_t kind) {
  std::string m = {12, 0, (char)166, 1, 1, 0, 0, 0, 0, 3, (char)kind, 4};
  return m;
}
std::string leave_msg() { return std::string({12, 0, (char)166, 2, 0, 0, 0, 0, 0, 0, 0, 0}); }
std::string data_msg(int kind, const std::string& payload) {
  std::string m;
  m.push_back((char)((4 + payload.size()) & 0xFF));
  m.push_back((char)((4 + payload.size()) >> 8));
  m.push_back((char)167);
  m.push_back((char)kind);
  return m + payload;
}
std::string hundredths(float v) {
  uint8_t b[2];
  fac_put_u16_hundredths(b, v);
  return std::string((const char*)b, 2);
}
std::string own_state(float x, float z, int flags, int health) {
  std::string p(13, '\0');
  p[0] = (char)flags;
  std::string hx = hundredths(x), hz = hundredths(z);
  p[1] = hx[0], p[2] = hx[1], p[3] = hz[0], p[4] = hz[1];
  p[8] = 4;
  p[9] = (char)health;
  return data_msg(1, p);
}
std::string host_state(const std::vector<std::pair<int, std::pair<float, float>>>& machines) {
  std::string p = {1, 0, 0, 12, 0, 3};
  p.resize(14, '\0');
  for (auto& [id, pos] : machines) {
    std::string r = {(char)id, 3};
    r += hundredths(pos.first) + hundredths(pos.second);
    r += std::string({0, (char)(1 << 4), (char)250});
    p += r;
  }
  return data_msg(2, p);
}

class FactoryWire : public NetWire {
 protected:
  // The scripted members outlive the test body: the server's threads may still relay to them
  // until the fixture stops the server.
  Member bee, cid, dot, late;
  TestFactoryServer factory;
  void SetUp() override {
    NetWire::SetUp();
    test_factory_server_install(server, factory);
  }
  // The game asks to join the called event, as its event panel does.
  void game_joins() {
    fac_coop_waiting = 1;
    uint8_t soldier[3] = {3, 1, 4};
    uint8_t m[12];
    msg_coop_request(m, 1, 1, 0, soldier);
    ASSERT_EQ(net_send(m, 12), 1);
    ASSERT_TRUE(server.wait_received(166, 1, 5000));
    ASSERT_TRUE(pump_until([&] { return factory.index_of(server.last_session().get()) >= 0; }));
  }
  // Pumps with the co-operation frame running until done() holds.
  bool play_until(const std::function<bool()>& done, int seconds = 10) {
    return pump_until(
        [&] {
          game_time += 1.0f / 60.0f;
          fac_coop_sync(1.0f / 60.0f);
          return done();
        },
        seconds);
  }
  void add(Member& m, const char16_t* nick) {
    factory.add_player(&m, nick, [&m](const std::string& out) {
      std::lock_guard<std::mutex> lock(m.mutex);
      m.got.push_back(out);
    });
  }
};

TEST_F(FactoryWire, TwoPlayersHostStateHitsReviveAndTakeOver) {
  add(bee, u"Bee");
  ASSERT_EQ(factory.handle(&bee, join_msg(2)), 1);
  game_state = WORLD;
  game_joins();
  ASSERT_TRUE(factory.start(4242u, CX, CY, 2, 0));
  ASSERT_TRUE(play_until([] { return fac_coop_on == 1 && game_state == FAC; }));
  EXPECT_EQ(fac_own_index, 1);
  EXPECT_EQ(fac_host_index, 0);
  EXPECT_FALSE(fac_is_host());
  EXPECT_EQ(fac_site_session.x, CX);
  EXPECT_EQ(std::u16string(fac_coop_players[0].nick), u"Bee");
  EXPECT_EQ(fac_coop_players[0].unit.kind, 2);

  // The host's own state and its machines.
  factory.handle(&bee, own_state(fac_player_x + 1.0f, fac_player_z, 0, 90));
  factory.handle(&bee, host_state({{5, {fac_player_x + 4.0f, fac_player_z}}, {6, {fac_player_x, fac_player_z + 5.0f}}}));
  ASSERT_TRUE(play_until([] { return fac_coop_players[0].health == 90 && battle_unit_count == 2; }));
  EXPECT_EQ(fac_wave, 1);

  // The game's hit on machine 5 reaches the host as one entry from player 1.
  int32_t slot = battle_units[0].alive && fac_enemy_net_id[0] == 5 ? 0 : 1;
  fac_register_hit(slot, 25.0f, -1);
  ASSERT_TRUE(play_until([&] { return !bee.relays(3).empty(); }));
  std::string hit = bee.relays(3)[0];
  ASSERT_EQ(hit.size(), 9u);
  EXPECT_EQ((uint8_t)hit[3], 1) << "sent by player 1";
  EXPECT_EQ((uint8_t)hit[5], 5);
  EXPECT_EQ((uint8_t)hit[6], 25);
  EXPECT_FALSE(bee.relays(1).empty()) << "the game's own state reached the host";

  // The host's machine strikes the game; the game goes down; the host revives it.
  fac_armour = fac_armour_capacity = 0.0f;  // the whole strike reaches the health
  std::string dmg = {1, 40};
  dmg += hundredths(fac_player_x + 4.0f) + hundredths(fac_player_z);
  factory.handle(&bee, data_msg(4, dmg));
  ASSERT_TRUE(play_until([] { return fac_health < 100.0f; }));
  float after_hit = fac_health;
  fac_damage_player(1000.0f, fac_player_x, fac_player_z);
  ASSERT_EQ(fac_state, 2);
  ASSERT_TRUE(play_until([&] {
    for (const std::string& m : bee.relays(1))
      if ((uint8_t)m[5] & 1) return true;
    return false;
  }));
  factory.handle(&bee, data_msg(5, std::string(1, '\1')));
  ASSERT_TRUE(play_until([] { return fac_state == 0; }));
  EXPECT_FLOAT_EQ(fac_health, 50.0f);

  // The host leaves: the server names the game the host, and it takes over the machines.
  factory.handle(&bee, leave_msg());
  ASSERT_TRUE(play_until([] { return fac_is_host() != 0; }));
  EXPECT_EQ(fac_coop_on, 1);
  EXPECT_EQ(fac_host_index, 1);
  EXPECT_EQ(fac_next_net_id, 6);
  EXPECT_EQ(fac_coop_players[0].present, 0);
  EXPECT_TRUE(battle_units[0].alive && battle_units[1].alive);
  std::printf("[ two players ] game saw: start as player 1 of 2 (host 0), host figure at health 90, %d machines,"
              " health %.0f after the host's strike, down, revived at %.0f, host after the leave (next id %d);"
              " host saw %zu states and %zu hit lists from the game\n",
              battle_unit_count, after_hit, 50.0f, (int)fac_next_net_id, bee.relays(1).size(), bee.relays(3).size());
}

TEST_F(FactoryWire, FourPlayersRelayToTheRightMembersAndHandOverTheHost) {
  add(bee, u"Bee");
  add(cid, u"Cid");
  add(dot, u"Dot");
  ASSERT_EQ(factory.handle(&bee, join_msg(1)), 1);
  game_state = WORLD;
  game_joins();
  factory.handle(&cid, join_msg(2));
  factory.handle(&dot, join_msg(3));
  add(late, u"Eve");
  factory.handle(&late, join_msg(1));
  EXPECT_EQ(late.got.size(), 1u) << "the fifth is refused";
  ASSERT_TRUE(factory.start(90210u, CX, CY, 1, 2));
  ASSERT_TRUE(play_until([] { return fac_coop_on == 1 && game_state == FAC; }));
  EXPECT_EQ(fac_player_count, 4);
  EXPECT_EQ(fac_own_index, 1);
  EXPECT_EQ(fac_site_session.bits & 8, 8) << "flag bit 1: nobody is lost when down";

  float px = fac_player_x, pz = fac_player_z;
  factory.handle(&bee, own_state(px + 1.0f, pz, 0, 100));
  factory.handle(&cid, own_state(px - 1.0f, pz, 0, 70));
  factory.handle(&dot, own_state(px, pz + 1.0f, 1, 0));
  ASSERT_TRUE(play_until([] {
    return fac_coop_players[0].health == 100 && fac_coop_players[2].health == 70 && fac_coop_players[3].health == 0;
  }));
  EXPECT_FALSE(fac_coop_players[3].unit.alive) << "Dot is down";
  fac_gather_targets();
  EXPECT_EQ(fac_target_count, 3) << "the game and two standing mates";

  // Damage from a guest is not taken; damage for Dot reaches Dot only.
  std::string at = hundredths(px) + hundredths(pz);
  factory.handle(&cid, data_msg(4, std::string({1, 50}) + at));
  factory.handle(&bee, data_msg(4, std::string({3, 20}) + at));
  ASSERT_TRUE(play_until([&] { return dot.relays(4).size() == 1 && cid.relays(1).size() > 2; }));
  EXPECT_FLOAT_EQ(fac_health, 100.0f);
  EXPECT_TRUE(bee.relays(4).empty());
  EXPECT_TRUE(cid.relays(4).empty());

  // A key the game finds is told to all three.
  fac_coop_send_key(2, 0);
  ASSERT_TRUE(play_until([&] { return bee.relays(6).size() == 1 && cid.relays(6).size() == 1 && dot.relays(6).size() == 1; }));

  // The host leaves: the game (index 1) is the next present and takes over; Cid gets its reports.
  factory.handle(&bee, leave_msg());
  ASSERT_TRUE(play_until([] { return fac_is_host() != 0; }));
  ASSERT_TRUE(play_until([&] { return !cid.relays(2).empty(); }));
  EXPECT_EQ((uint8_t)cid.relays(2).back()[3], 1);
  EXPECT_EQ(cid.starts(), 2);
  std::printf("[ four players ] game saw: player 1 of 4, mates Bee 100 / Cid 70 / Dot down, a guest's damage"
              " dropped, health %.0f; Dot alone got the host's damage; the key reached all three; after Bee left the"
              " game hosted and Cid got %zu host reports\n",
              fac_health, cid.relays(2).size());
}

TEST_F(FactoryWire, RivalSquadEntersSeeksKeysAndLeavesPlay) {
  add(bee, u"Bee");
  game_state = WORLD;
  game_joins();
  factory.handle(&bee, join_msg(1));
  factory.announce_rivals(3, CX, CY, {{1, 1, 0, 2}, {2, 1, 1, 5}});
  ASSERT_TRUE(pump_until([] { return fac_rival_received == 1; }));
  ASSERT_TRUE(factory.start(4242u, CX, CY, 1, 0));
  ASSERT_TRUE(play_until([] { return fac_coop_on == 1 && game_state == FAC; }));
  ASSERT_TRUE(fac_is_host());
  ASSERT_EQ(fac_rivals_active, 1);

  // The game's player goes down at once and the mate never comes: the host's frame runs on with
  // the machines and the squad, and the machines hunt the squad alone.
  int keys_before = 0;
  for (int32_t i = 0; i < fac_pickup_count; i++) keys_before += fac_pickups[i].kind == FAC_PICKUP_KEY;
  const float dt = 0.05f;
  bool entered_seen = false;
  int squad_keys = 0, frames = 0;
  auto done = [] {
    for (int k = 0; k < fac_rival_placed; k++)
      if (fac_rivals[k].fate == 0) return false;
    return fac_rivals_entered == 1 && fac_rival_placed > 0;
  };
  fac_armour = 0.0f;
  fac_damage_player(1000.0f, fac_player_x, fac_player_z);
  ASSERT_EQ(fac_state, 2);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!done() && frames < 12000 && std::chrono::steady_clock::now() < until) {
    game_time += dt;
    fac_level_update(dt);
    if (frames % 4 == 0) net_pump(dt);
    entered_seen = entered_seen || fac_rivals_entered;
    for (int k = 0; k < FAC_RIVALS_MAX; k++) squad_keys |= fac_rivals[k].keys;
    frames++;
  }
  ASSERT_TRUE(entered_seen);
  EXPECT_TRUE(done()) << "every soldier escaped or died within " << frames * dt << " s";
  // The guest's copies of the squad: host reports carry units of group 14 or 15.
  bool rival_reported = false;
  for (const std::string& m : bee.relays(2))
    for (size_t o = 5 + 14; o + 9 <= m.size(); o += 9) rival_reported = rival_reported || ((uint8_t)m[o + 7] >> 4) >= 14;
  EXPECT_TRUE(rival_reported);
  int taken_by_squad = __builtin_popcount((unsigned)squad_keys);
  std::printf("[ rival squad ] %d soldiers entered; keys in the level %d, carried by the squad at some time %d;"
              " killed %d, escaped %d after %.1f s; the guest saw the squad in %zu host reports\n",
              fac_rival_placed, keys_before, taken_by_squad, fac_rivals_killed, fac_rivals_escaped, frames * dt,
              bee.relays(2).size());
}

}  // namespace
