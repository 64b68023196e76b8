// One online air combat match over the wire: the game joins the loopback server's queue, a second
// player (a recording player on the same server) joins too, the server fills the match with bots
// and starts it on both with the game as host, relays states, shots, countermeasures, bursts and
// kills, and ends it with one result that both see; the bots handed to the other player when the
// game's connection ends; the bots named in the language each game asked for. And the server's
// side alone: the queue, the host handed on when the host leaves, the pickups of a cave match and
// the abilities they give.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/match.h"
#include "aircombat/messages.h"
#include "aircombat/pickups.h"
#include "aircombat/pools.h"
#include "app/game_state.h"
#include "app/update.h"
#include "data/rules.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/pump.h"
#include "net/transport.h"
#include "support/headless_battle.h"
#include "support/net_wire.h"
#include "support/test_air_server.h"

namespace {

// A player of the server's that only records what it gets.
struct Recorder {
  std::mutex mutex;
  std::vector<std::string> got;
  TestAirServer::Send send() {
    return [this](const std::string& m) {
      std::lock_guard<std::mutex> lock(mutex);
      got.push_back(m);
    };
  }
  std::vector<std::string> of(int type, int sub) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> out;
    for (const std::string& m : got)
      if (m.size() > 3 && (uint8_t)m[2] == type && (uint8_t)m[3] == sub) out.push_back(m);
    return out;
  }
};

std::string m57(int sub, const std::string& body) { return test_msg(57, std::string(1, (char)sub) + body); }
std::string join(int request) { return m57(7, std::string(1, (char)request)); }
std::string action(int a, const std::string& body) { return m57(9, std::string(1, (char)a) + body); }

// 57 sub 8 with one ship at (x, alt, z) heading h.
std::string state(int index, float x, float alt, float z, float h, int flags = 0) {
  std::string e(1, (char)index);
  e += test_u16((uint32_t)(x * 10.0f)) + test_u16((uint32_t)(alt * 10.0f)) + test_u16((uint32_t)(z * 10.0f));
  e += test_u16((uint32_t)((int32_t)(h * 10430.38f + 65536.0f) & 0xFFFF));
  e += std::string(1, (char)200) + std::string(1, '\0') + std::string(1, (char)25) + std::string(1, (char)flags);
  e += std::string(1, (char)255) + std::string(1, '\0');
  return m57(8, std::string(1, '\1') + e);
}

// The server's air side outlives the test's body: the game keeps sending its states until the
// fixture closes the connection and stops the server.
class AirMatchWire : public NetWire {
 protected:
  TestAirServer air;
  Recorder other;  // the second player, reached through the server's side
  int other_key = 0;
};

TEST_F(AirMatchWire, TwoPlayersJoinPlayAMatchWithBotsAndSeeOneResult) {
  ASSERT_TRUE(headless_load_rules());
  data_rules[2846] = 1;  // open arenas
  air.ships = 4;
  air.hp = 120;
  air.armour = 10;
  air.match_seconds = 75;
  test_air_server_install(server, air);
  air.add_player(&other_key, 3901, u"Bee", other.send());
  game_state = WORLD;
  game_time = 50.0f;

  // The game joins the first way; the server answers with the status that shows it queued.
  air_queue_send(1);
  ASSERT_TRUE(pump_until([] { return air_queue_joined == 1; }));
  EXPECT_EQ(air_queue_size, 1);
  EXPECT_EQ(air_queue_mode, 1);
  // The second player joins: both are enough, the next poll starts the match.
  EXPECT_EQ(air.handle(&other_key, join(1)), 1);
  ASSERT_TRUE(pump_until([] { return air_queue_size == 2; }));
  air.poll_at(0.0);
  ASSERT_TRUE(pump_until([] { return air_combat_active == 1; }));
  EXPECT_EQ(air_queue_joined, 0);
  EXPECT_EQ(air_online, 1);
  EXPECT_EQ(air_ship_count, 4);
  EXPECT_EQ(air_own_index, 0);
  EXPECT_EQ(air_host_index, 0);
  EXPECT_EQ(air_ships[1].remote, 1) << "the other player";
  EXPECT_EQ(air_ships[2].bot_here, 1) << "the host flies the bots";
  EXPECT_EQ(air_ships[3].bot_here, 1);
  EXPECT_EQ(std::u16string(air_ships[1].name), u"Bee");
  ASSERT_EQ(other.of(246, 2).size(), 1u);
  std::string start = other.of(246, 2)[0];
  EXPECT_EQ((uint8_t)start[4], 1) << "the other's own place in the list";
  EXPECT_EQ((uint8_t)start[5], 0) << "the host";
  EXPECT_EQ(test_read_u32(start, 8), air_seed) << "one arena for both";
  air_ships[0].bot_here = 1;  // the bot code flies the own ship too
  air_ships[0].remote = 0;

  // The match: the game's frames at 30 a second; the other circles the centre, fires one guided
  // shot at the game's ship and throws a countermeasure; the server polls every frame.
  const float dt = 1.0f / 30.0f;
  const float t0 = game_time;
  bool shot = false, flare = false;
  float own_hp_seen = 1e9f;
  int frames = 0;
  while (air_match_result == 0 && frames < 30 * 90) {
    frames++;
    game_time += dt;
    air_update(dt);
    float t = game_time - t0;
    if (frames % 3 == 0) {
      float a = 0.4f * t;
      air.handle(&other_key, state(1, 640.0f + 150.0f * std::sin(a), 260.0f, 640.0f + 150.0f * std::cos(a), a + 1.5708f));
    }
    if (!shot && t > 4.0f && air.seen().states_sent > 0) {
      shot = true;
      air.handle(&other_key, action(1, std::string("\1\0", 2) + test_u16(0x0801) + test_u16(6400) + test_u16(2600) +
                                           test_u16(6400) + std::string("\0\0\x7f", 3)));
    }
    if (!flare && t > 5.0f) {
      flare = true;
      air.handle(&other_key, action(2, std::string(1, '\1')));
    }
    air.poll_at(t);
    net_pump(dt);
    if (air_ship_alive(0)) own_hp_seen = std::min(own_hp_seen, air_ships[0].hp);
    if (frames % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The game's frames run faster than real time: a result the server has sent may still be on
  // its way through the socket when they run out.
  if (air_match_result == 0 && air.seen().results > 0) pump_until([] { return air_match_result != 0; });
  ASSERT_NE(air_match_result, 0) << "no result after " << frames << " frames";
  TestAirServer::Seen seen = air.seen();
  EXPECT_EQ(seen.matches, 1);
  EXPECT_EQ(seen.results, 1);
  EXPECT_GT(seen.states_sent, 100);
  // The other's guided shot burst: on the game's ship, whose hit points the server took, or
  // beside it when the game's ship had thrown a countermeasure since the launch.
  int kind = 0;
  for (const auto& [id, k] : seen.burst_kinds)
    if (id == 0x0801) kind = k;
  if (kind == 1) {
    EXPECT_LT(own_hp_seen, 120.0f);
  } else {
    EXPECT_EQ(kind, 2);
    bool flare = false;
    for (const std::string& m : server.received())
      if (m.size() == 6 && (uint8_t)m[2] == 57 && (uint8_t)m[3] == 9 && (uint8_t)m[4] == 2 && m[5] == 0) flare = true;
    EXPECT_TRUE(flare) << "a miss only after a countermeasure";
  }

  // One result on both sides.
  ASSERT_TRUE(pump_until([&] { return other.of(246, 4).size() == 1u; }));
  std::string result = other.of(246, 4)[0];
  int winner = (uint8_t)result[4];
  EXPECT_EQ(winner, seen.last_winner);
  EXPECT_EQ(air_match_result, winner == 2 ? 3 : winner == air_ships[0].team ? 1 : 2);
  EXPECT_EQ((uint8_t)result[7], 4);
  int kills = 0;
  for (int k = 0; k < 4; k++) {
    kills += (uint8_t)result[8 + 4 * k];
    EXPECT_EQ(air_ships[air_slot_of[k]].kills, (uint8_t)result[8 + 4 * k]) << "ship " << k;
  }
  // Every kill notice of a ship downed by another is a kill in the result.
  int notices = 0;
  for (const std::string& m : other.of(247, 5)) notices += m[4] != m[5];
  EXPECT_EQ(kills, notices);
  if (winner != 2) { EXPECT_GT(other.of(247, 5).size(), 0u) << "a side was destroyed or out-killed"; }
  // What the other saw: the game's ship moving in the relayed states, the game's shots.
  std::vector<std::string> states = other.of(247, 1);
  ASSERT_GT(states.size(), 20u);
  EXPECT_NE(states.front().substr(9, 6), states.back().substr(9, 6)) << "the game's ship moved";
  for (const std::string& m : states) ASSERT_EQ(m.size(), 9u + 17u * 4u);
  // The game leaves the finished match for WORLD by itself.
  for (int f = 0; f < 30 * 10 && air_combat_active; f++) {
    game_time += dt;
    air_update(dt);
  }
  EXPECT_EQ(air_combat_active, 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  EXPECT_FALSE(air.in_match(&other_key));
  std::printf("[ match ] %d frames, winner %d, game result %d, kills %d, states %d, shots relayed %d, bursts %d\n",
              frames, winner, air_match_result, kills, seen.states_sent, seen.shots, seen.bursts);
}

}  // namespace

// The host's window closes in the middle of the match: its connection ends without a word of the
// match, and the server takes its ship out and hands the bots to the other player, as it does for
// a host that leaves by Esc.
TEST_F(AirMatchWire, AHostWhoseConnectionEndsHandsTheBotsToTheOtherPlayer) {
  ASSERT_TRUE(headless_load_rules());
  data_rules[2846] = 1;  // open arenas
  air.ships = 4;
  test_air_server_install(server, air);
  air.add_player(&other_key, 3901, u"Bee", other.send());
  game_state = WORLD;
  game_time = 50.0f;
  air_queue_send(1);
  ASSERT_TRUE(pump_until([] { return air_queue_joined == 1; }));
  air.handle(&other_key, join(1));
  air.poll_at(0.0);
  ASSERT_TRUE(pump_until([] { return air_combat_active == 1; }));
  ASSERT_EQ(air_host_index, 0) << "the game flies the bots";
  std::shared_ptr<TestGameSession> game = server.session(0);
  ASSERT_TRUE(game);
  net_close(u"");
  ASSERT_TRUE(game->wait_ended(5000));
  air.poll_at(1.0);
  ASSERT_EQ(other.of(246, 3).size(), 1u);
  EXPECT_EQ(other.of(246, 3)[0], test_air_host(1, 0x000C)) << "the other flies bots 2 and 3";
  ASSERT_EQ(other.of(247, 5).size(), 1u);
  EXPECT_EQ((uint8_t)other.of(247, 5)[0][5], 0) << "the departed ship is down";
  EXPECT_FALSE(air.known(game.get()));
  EXPECT_EQ(air.seen().results, 0) << "bot 2 still flies for the game's team";
  if (air_combat_active) air_leave();
}

// The server names its bots itself, so it names them in the language each game asked for: the
// game's login (Russian here) or its language switch since, and the other player's own; the
// players' nicks go out as they are. The game draws every name as it came.
TEST_F(AirMatchWire, TheServerNamesItsBotsInTheLanguageEachGameAskedFor) {
  ASSERT_TRUE(headless_load_rules());
  data_rules[2846] = 1;  // open arenas
  air.ships = 4;
  test_air_server_install(server, air);
  game_state = WORLD;
  game_time = 50.0f;
  struct Case {
    int switch_to;  // the game's language switch before it joins, -1 none
    int other;      // the other player's language
    const char16_t *game_bots, *other_bots;
  } cases[] = {{-1, 1, u"Бот ", u"Bot "}, {1, 0, u"Bot ", u"Бот "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switch_to);
    if (air_combat_active) {  // Esc out of the last case's match
      air_send_leave();
      air_leave();
      ASSERT_TRUE(pump_until([this] { return !air.in_match(server.session(0).get()); }));
    }
    if (c.switch_to >= 0) {
      uint8_t m[4];
      net_send(m, msg_byte(m, MSG_SET_LANGUAGE, c.switch_to));
      ASSERT_TRUE(server.wait_received(MSG_SET_LANGUAGE, 1, 5000));
    }
    Recorder other_player;
    int key = 0;
    air.add_player(&key, 3902, u"Wasp", other_player.send(), nullptr, [&c] { return c.other; });
    air_queue_send(1);
    ASSERT_TRUE(pump_until([] { return air_queue_joined == 1; }));
    air.handle(&key, join(1));
    air.poll_at(0.0);
    ASSERT_TRUE(pump_until([] { return air_combat_active == 1; }));
    air.remove_player(&key);
    // The game's own ship, the other player, then the bots at places 2 and 3.
    ASSERT_EQ(air_ship_count, 4);
    EXPECT_EQ(std::u16string(air_ships[1].name), u"Wasp");
    EXPECT_EQ(std::u16string(air_ships[2].name), std::u16string(c.game_bots) + u"2");
    EXPECT_EQ(std::u16string(air_ships[3].name), std::u16string(c.game_bots) + u"3");
    ASSERT_EQ(other_player.of(246, 2).size(), 1u);
    std::string start = other_player.of(246, 2)[0];
    auto name = [&start](int place) {
      std::u16string n;
      for (size_t u = 0; u < 12; u++) {
        char16_t ch = (char16_t)test_read_u16(start, 16 + 44 * (size_t)place + 20 + 2 * u);
        if (!ch) break;
        n += ch;
      }
      return n;
    };
    EXPECT_EQ(name(1), u"Wasp");
    EXPECT_EQ(name(2), std::u16string(c.other_bots) + u"2");
    EXPECT_EQ(name(3), std::u16string(c.other_bots) + u"3");
  }
  if (air_combat_active) air_leave();
}

namespace {

// The server's side alone, with recording players.
struct AirServerSide : ::testing::Test {
  TestAirServer air;
  Recorder a, b, c;
  int ka = 0, kb = 0, kc = 0;
  void SetUp() override {
    // The players' airships as strong as the bots: the damage sums below count on 300 and 20.
    air.airship.hull = 300;
    air.airship.armour = 20;
    air.add_player(&ka, 1, u"Ann", a.send());
    air.add_player(&kb, 2, u"Bob", b.send());
    air.add_player(&kc, 3, u"Cy", c.send());
  }
  using Key = TestAirServer::Key;
  // Every ship of the match reports a place once (the host also for the bots).
  void report_all(int n, Key host) {
    for (int i = 0; i < n; i++) {
      Key k = i == 0 ? (Key)&ka : i == 1 ? (Key)&kb : host;
      air.handle(k, state(i, 100.0f + 50.0f * (float)i, 80.0f, 100.0f, 0.0f));
    }
  }
};

TEST_F(AirServerSide, TheQueueStartsWhenFullOrAfterTheFillTimeAndLeavingTakesAPlayerOut) {
  air.players_per_match = 3;
  air.fill_seconds = 8.0;
  air.handle(&ka, join(1));
  air.handle(&kb, join(2 | 0x50));
  ASSERT_EQ(b.of(246, 1).size(), 1u);
  EXPECT_EQ(b.of(246, 1).back(), test_air_queue_status(2, 8, 1, 2));
  air.handle(&kb, join(0));
  EXPECT_EQ(b.of(246, 1).back(), test_air_queue_status(1, 0, 0, 0));
  air.poll_at(7.9);
  EXPECT_EQ(air.seen().matches, 0);
  air.handle(&kc, join(3));  // a status request does not join
  EXPECT_EQ(air.queued(), 1);
  air.poll_at(8.0);
  ASSERT_EQ(air.seen().matches, 1) << "a lone player after the fill time";
  ASSERT_EQ(a.of(246, 2).size(), 1u);
  std::string s = a.of(246, 2)[0];
  EXPECT_EQ((uint8_t)s[6], 6) << "filled with five bots";
  EXPECT_EQ(s.size(), 16u + 44u * 6u);
  EXPECT_EQ((uint8_t)s[16 + 8], 0) << "the player";
  for (int i = 1; i < 6; i++) EXPECT_EQ((uint8_t)s[16 + 44 * i + 8] & 1, 1) << "bot " << i;
  EXPECT_EQ(b.of(246, 2).size(), 0u);
}

// Each player flies the account's airship, its type and figures as the airship page shows them,
// whatever the arena's seed, and each bot its own type's: the seed gave the player a type of its
// own and every ship 300 hit points, so the queue's class changed in the match.
TEST(AirServerShips, EachPlayerFliesTheAccountsAirship) {
  struct Case {
    int type;
    uint32_t seed;
  } cases[] = {{0, 0x2F41u}, {0, 0x1234u}, {6, 0x2F41u}};
  for (const Case& c : cases) {
    TestAirServer air;
    air.airship = test_airship(c.type);
    air.next_seed = c.seed;
    air.ships = 3;
    int key = 0;
    std::vector<std::string> got;
    air.add_player(&key, 1, u"Ann", [&got](const std::string& m) { got.push_back(m); });
    air.handle(&key, join(1));
    air.poll_at(100.0);
    ASSERT_FALSE(got.empty());
    const std::string& start = got.back();
    ASSERT_EQ(start.size(), 16u + 44u * 3u) << c.type;
    const std::string e = start.substr(16, 44);  // the player's own entry
    const TestAirship a = test_airship(c.type);
    EXPECT_EQ((uint8_t)e[6], c.type);
    EXPECT_EQ(test_read_u16(e, 10), (uint32_t)a.hull) << c.type;
    EXPECT_EQ(test_read_u16(e, 12), (uint32_t)a.hull);
    EXPECT_EQ((uint8_t)e[14], a.armour);
    EXPECT_EQ((uint8_t)e[15], a.guns);
    EXPECT_EQ((uint8_t)e[16], a.armour);
    EXPECT_EQ((uint8_t)e[17], a.dodge);
    EXPECT_EQ((uint8_t)e[18], a.bombs);
    EXPECT_EQ((uint8_t)e[19], a.gun_damage);
    // A bot flies the type the seed gives it, with that type's figures.
    const std::string bot = start.substr(16 + 44, 44);
    const TestAirship b = test_airship((int)((c.seed + 3u) % 7u));
    EXPECT_EQ((uint8_t)bot[6], b.type);
    EXPECT_EQ(test_read_u16(bot, 10), (uint32_t)b.hull);
    EXPECT_EQ((uint8_t)bot[14], b.armour);
  }
  // The starting type's figures are the rules' for a skiff: hull 60, armour 1, guns 2 × 3.
  TestAirship skiff = test_airship(0);
  EXPECT_EQ(skiff.hull, 60);
  EXPECT_EQ(skiff.armour, 1);
  EXPECT_EQ(skiff.guns, 2);
  EXPECT_EQ(skiff.gun_damage, 30);
}

TEST_F(AirServerSide, OnlyTheShipsAPlayerFliesAreTakenAndTheHostIsHandedOn) {
  air.ships = 4;
  air.handle(&ka, join(1));
  air.handle(&kb, join(1));
  air.poll_at(0.0);
  ASSERT_EQ(air.seen().matches, 1);
  // Bob is not the host: his report for a bot and a shot from Ann's ship are ignored.
  air.handle(&kb, state(2, 1.0f, 1.0f, 1.0f, 0.0f));
  air.handle(&kb, action(1, std::string("\0\1", 2) + std::string(11, '\0')));
  report_all(4, &ka);
  air.poll_at(0.2);
  ASSERT_FALSE(a.of(247, 1).empty());
  std::string st = a.of(247, 1).back();
  EXPECT_EQ(test_read_u16(st, 9 + 17 * 2), 2000u) << "the host's report of bot 2 stands";
  EXPECT_EQ(air.seen().shots, 0);
  // Damage from a ship the sender does not fly is ignored; from its own ship it counts, armour
  // first, and a kill goes to both.
  air.handle(&kb, action(6, std::string("\0\1", 2) + test_u16(500) + std::string(1, '\0')));
  EXPECT_TRUE(a.of(247, 5).empty());
  air.handle(&ka, action(6, std::string("\0\1", 2) + test_u16(299) + std::string(1, '\2')));
  air.poll_at(0.4);
  st = a.of(247, 1).back();
  EXPECT_EQ(test_read_u16(st, 9 + 17 + 11), 1u) << "ground damage passes the armour";
  EXPECT_EQ((uint8_t)st[9 + 17 + 13], 20);
  air.handle(&ka, action(6, std::string("\0\1", 2) + test_u16(21) + std::string(1, '\1')));
  ASSERT_EQ(a.of(247, 5).size(), 1u);
  EXPECT_EQ(b.of(247, 5).back(), a.of(247, 5).back());
  EXPECT_EQ(a.of(247, 5).back().substr(4, 2), std::string("\0\1", 2));
  // The host leaves: Bob becomes the host of the bots (places 2 and 3); Ann's ship is down.
  air.handle(&ka, action(5, ""));
  ASSERT_EQ(b.of(246, 3).size(), 1u);
  EXPECT_EQ(b.of(246, 3)[0], test_air_host(1, 0x000C));
  // Both ships of team 0 ... Ann's is down; bot 2 still flies: no result yet.
  EXPECT_EQ(air.seen().results, 0);
  air.handle(&kb, action(6, std::string("\2\2", 2) + test_u16(999) + std::string(1, '\2')));
  ASSERT_EQ(b.of(246, 4).size(), 1u);
  EXPECT_EQ((uint8_t)b.of(246, 4)[0][4], 1) << "team 1 won";
  EXPECT_TRUE(a.of(246, 4).empty()) << "Ann left before the end";
}

TEST_F(AirServerSide, ACaveMatchListsPickupsGrantsThemAndRelaysTheAbility) {
  air.ships = 2;
  air.countdown_seconds = 3.0;
  air.handle(&ka, join(1 | 0x70));
  air.handle(&kb, join(1));
  air.poll_at(0.0);
  ASSERT_EQ(air.seen().matches, 1);
  EXPECT_EQ((uint8_t)a.of(246, 2)[0][14] & 1, 1) << "caves: the first player's wish";
  report_all(2, &ka);
  air.poll_at(0.5);
  // The list: one pickup at each ship's first place, all available, nothing granted.
  ASSERT_EQ(a.of(247, 6).size(), 1u);
  std::string list = a.of(247, 6)[0];
  ASSERT_EQ(list.size(), 7u + 7u * 2u);
  EXPECT_EQ((uint8_t)list[4], 255);
  EXPECT_EQ((uint8_t)list[6], 2);
  EXPECT_GE((uint8_t)list[7], 1);
  EXPECT_LE((uint8_t)list[7], 4);
  EXPECT_EQ(test_read_u16(list, 8), 1000u);
  // No grant in the countdown; after it each ship, still at its pickup, takes that one.
  air.poll_at(2.0);
  EXPECT_EQ(air.seen().grants, 0);
  air.poll_at(3.0);
  ASSERT_EQ(air.seen().grants, 2);
  std::string grant = b.of(247, 6)[1];
  EXPECT_EQ((uint8_t)grant[4], 0) << "Ann first";
  int kind = (uint8_t)grant[5];
  EXPECT_EQ(kind, (uint8_t)list[7]);
  EXPECT_EQ((uint8_t)grant[7], 0) << "her pickup is taken";
  EXPECT_EQ((uint8_t)grant[14], (uint8_t)list[14]) << "Bob's still there";
  EXPECT_EQ((uint8_t)b.of(247, 6)[2][14], 0) << "until Bob takes it";
  // Nobody holds two: the next poll grants nothing, and a taken pickup comes back only after the
  // rules' seconds.
  air.poll_at(3.5);
  EXPECT_EQ(air.seen().grants, 2);
  // A use that the ship cannot make is refused; Ann's is relayed to both with her kind.
  air.handle(&kb, action(7, std::string("\0\xff", 2)));
  EXPECT_TRUE(a.of(247, 7).empty());
  air.handle(&ka, action(7, std::string("\0\1", 2)));
  ASSERT_EQ(b.of(247, 7).size(), 1u);
  EXPECT_EQ(b.of(247, 7)[0], test_msg(247, std::string("\7\0", 2) + std::string(1, (char)kind) + std::string("\1\0\0", 3)));
  air.handle(&ka, action(7, std::string("\0\1", 2)));
  EXPECT_EQ(b.of(247, 7).size(), 1u) << "the ability was used up";
}

}  // namespace

namespace {

TEST_F(AirServerSide, ShotsBurstOnTheirTargetUnlessACountermeasureCameSinceTheLaunch) {
  air.ships = 2;
  air.handle(&ka, join(1));
  air.handle(&kb, join(1));
  air.poll_at(0.0);
  report_all(2, &ka);
  air.poll_at(0.1);
  // Ann's guided shot at Bob, 50 units away: relayed to Bob only, bytes as they came.
  std::string shot = action(1, std::string("\0\1", 2) + test_u16(5) + test_u16(1000) + test_u16(800) + test_u16(1000) +
                                   std::string("\x7f\0\0", 3));
  air.handle(&ka, shot);
  ASSERT_EQ(b.of(247, 2).size(), 1u);
  EXPECT_TRUE(a.of(247, 2).empty());
  EXPECT_EQ(b.of(247, 2)[0].substr(4), shot.substr(5));
  // Bob's countermeasure goes to Ann; Ann cannot throw one for Bob's ship.
  air.handle(&kb, action(2, std::string(1, '\1')));
  air.handle(&ka, action(2, std::string(1, '\1')));
  EXPECT_EQ(a.of(247, 4), std::vector<std::string>{test_msg(247, std::string("\4\1", 2))});
  EXPECT_TRUE(b.of(247, 4).empty());
  // The shot's flight (at least half a second) ends in a miss beside Bob.
  air.poll_at(0.5);
  EXPECT_EQ(air.seen().bursts, 0);
  air.poll_at(0.6);
  ASSERT_EQ(a.of(247, 3).size(), 1u);
  std::string burst = a.of(247, 3)[0];
  ASSERT_EQ(burst.size(), 16u);
  EXPECT_EQ(test_read_u16(burst, 4), 5u);
  EXPECT_EQ((uint8_t)burst[6], 2);
  EXPECT_EQ(test_read_u16(burst, 7), 1500u) << "at the target's place";
  EXPECT_EQ((uint8_t)burst[13], 255);
  // A shot launched after the countermeasure hits: 22 % of 300 + 20, the armour's 20 first.
  air.poll_at(1.0);
  air.handle(&ka, action(1, std::string("\0\1", 2) + test_u16(6) + shot.substr(9)));
  air.poll_at(1.6);
  ASSERT_EQ(a.of(247, 3).size(), 2u);
  EXPECT_EQ((uint8_t)a.of(247, 3)[1][6], 1);
  EXPECT_EQ((uint8_t)a.of(247, 3)[1][13], 1);
  air.poll_at(1.8);
  std::string st = b.of(247, 1).back();
  EXPECT_EQ(test_read_u16(st, 9 + 17 + 11), 250u);
  EXPECT_EQ((uint8_t)st[9 + 17 + 13], 0);
}

}  // namespace
