// The loopback server's side of the online air combat, as the game server runs it: the queue
// (57 sub 7), matches filled with bots, the host who flies them, the ships' states gathered and
// sent to every player ten times a second, shots, countermeasures, bursts, damage and kills, the
// pickups of a cave match and the abilities they give, and the match's end. Written from the
// protocol's description, apart from the client's readers and writers of the air messages (57 in,
// 246 and 247 out).
//
// Like the race side it reaches its players through a send function each, so that a test can add
// a recording player beside the game's own session. Time is the server's own: poll() reads the
// steady clock, poll_at() takes the seconds a test chooses.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/test_airship.h"
#include "support/test_game_server.h"

// Message 57 as this side reads it (subs 6..9; subs 4 and 5 belong to the world encounter).
struct TestAirMsg {
  bool ok = false;
  int sub = -1;
  int request = 0;  // sub 7: the queue request byte
  struct State {
    uint8_t index = 0;
    std::string bytes;  // the 14 bytes after the index, as they came
  };
  std::vector<State> states;  // sub 8
  int action = 0;             // sub 9
  std::string body;           // sub 9: the action's bytes from byte 5
  struct Damage {
    uint8_t attacker = 0, victim = 0, kind = 0;
    uint16_t amount = 0;
  };
  std::vector<Damage> damage;  // sub 9 action 6
};
TestAirMsg test_parse_air(const std::string& m);

// One ship of the match start (246 sub 2) as the server writes it.
struct TestAirShipEntry {
  uint32_t player_id = 0;
  uint8_t team = 0, type = 0, rank = 0, bot = 0, big = 0;
  uint16_t hp_max = 300, hp = 300;
  uint8_t armour = 20, gun_level = 1, plating = 0, skill = 0, level = 1, gun_level2 = 3;
  std::u16string name;
};
std::string test_air_start(uint8_t own, uint8_t host, uint32_t seed, uint16_t seconds, bool caves,
                           const std::vector<TestAirShipEntry>& ships);
std::string test_air_queue_status(uint8_t size, uint8_t wait, uint8_t joined, uint8_t mode);
std::string test_air_queue_closed(uint8_t reason);
std::string test_air_host(uint8_t host, uint16_t bot_mask);
struct TestAirTally {
  uint8_t kills = 0;
  uint16_t damage = 0;
};
std::string test_air_result(uint8_t winner, const std::vector<TestAirTally>& ships);
// 247 sub 6: the pickups (kind 0 taken, 1..4 available, the position in tenths) and a grant.
struct TestAirPickup {
  uint8_t kind = 0;
  uint16_t x = 0, y = 0, z = 0;
};
std::string test_air_pickups(uint8_t ship, uint8_t kind, const std::vector<TestAirPickup>& pickups);

class TestAirServer {
 public:
  using Send = std::function<void(const std::string& message)>;
  // True once the player's connection has ended.
  using Gone = std::function<bool()>;
  // The language the player's game asked for (0 Russian, 1 English, -1 none).
  using Language = std::function<int()>;
  using Key = const void*;

  // A player whose connection may end (gone) is removed at the next poll once it has. The bots of
  // the match start it is sent are named in its language ("Бот 2", "Bot 2"; without a language
  // in English).
  void add_player(Key key, uint32_t id, const std::u16string& nick, Send send, Gone gone = nullptr,
                  Language language = nullptr);
  bool known(Key key) const;
  // A player that is gone: out of the queue, its ship left behind as destroyed, the bots handed
  // to another host when it flew them.
  void remove_player(Key key);
  // A message a player sent; 1 when it was an air message this side took.
  int handle(Key key, const std::string& message);
  // Removes the players whose connections ended, starts the matches that are due, sends the
  // states, bursts the shots and ends the matches.
  void poll();
  void poll_at(double seconds);

  // Players that start a match at once; a queue that waited fill_seconds starts with fewer.
  int players_per_match = 2;
  double fill_seconds = 8.0;
  // Ships of a match (2..10): the places the players leave are the server's bots.
  int ships = 6;
  int match_seconds = 90;
  double countdown_seconds = 3.0;  // no pickup is granted before
  uint32_t next_seed = 0x2F41u;
  // Each player flies the airship of the account, its type and figures as the airship page shows
  // them (a loopback account flies the starting type); the bots fly types of the arena's seed
  // with those types' figures, or with these hit points and this armour when they are not 0.
  TestAirship airship = test_airship(0);
  uint16_t hp = 0;
  uint8_t armour = 0;
  // A guided shot that reaches its target takes this percent of hit points and armour together.
  int missile_percent = 22;
  double shot_speed = 110.0;  // for the flight time of a guided shot

  // What the server keeps, for the tests.
  struct Seen {
    int matches = 0, results = 0, states_sent = 0, shots = 0, bursts = 0, kills = 0, grants = 0, abilities = 0;
    int last_winner = -1;
    std::vector<std::pair<uint16_t, int>> burst_kinds;  // shot id and burst kind, in order
  };
  Seen seen() const;
  int queued() const;
  bool in_match(Key key) const;

 private:
  struct Player {
    uint32_t id = 0;
    std::u16string nick;
    Send send;
    Gone gone;
    Language language;
    bool queued = false;
    int choice = 0, flags = 0;
    double since = 0.0;
    uint64_t order = 0;  // the queue's order of joining
    int match = -1, index = -1;
  };
  struct Ship {
    Key player = nullptr;  // nullptr: a bot
    uint32_t id = 0;
    std::u16string name;
    TestAirShipEntry entry;
    float hp = 0.0f, armour = 0.0f;
    bool dead = false, reported = false;
    std::string state;  // the last 14 state bytes after the index
    double countermeasure = -100.0;
    uint8_t kills = 0;
    float damage = 0.0f;
    uint8_t ability = 0;
  };
  struct Shot {
    uint16_t id = 0;
    int shooter = 0, target = -1;
    double launched = 0.0, bursts = 0.0;
    uint16_t x = 0, y = 0, z = 0;
  };
  struct Match {
    std::vector<Ship> ships;
    std::vector<Key> players;
    int host = 0;
    bool caves = false, pickups_on = false, over = false;
    double started = 0.0, last_states = 0.0;
    uint8_t team_kills[2] = {0, 0};
    std::vector<Shot> shots;
    std::vector<TestAirPickup> pickups;
    std::vector<double> respawn;
    uint32_t lcg = 1;
  };

  void send_status(Key to);
  void start_match(double now);
  bool flies(const Match& m, Key key, int index) const;
  void to_all(const Match& m, const std::string& message, Key except = nullptr);
  void damage(Match& m, int attacker, int victim, float amount, int kind);
  void ship_down(Match& m, int victim, int killer);
  void check_end(Match& m);
  void end_match(Match& m, int winner);
  void choose_host(Match& m);
  void leave_match(Match& m, Key key, int index);
  void remove_locked(Key key);
  void send_states(Match& m);
  void pickups_step(Match& m, double now);
  int rule(int i) const;

  mutable std::mutex mutex_;
  std::map<Key, Player> players_;
  std::vector<Match> matches_;
  std::vector<int32_t> rules_;
  Seen seen_;
  double now_ = 0.0;  // the time of the last poll
  uint64_t joins_ = 0;
  std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
};

// Installs the air combat on a game server for message 57 (subs 6..9; the others go to `other`
// when it is set); every session is a player, the n-th with id 3000 + n and the nick of the n-th
// login, in the language its game asked for, gone when its connection ends.
void test_air_server_install(TestGameServer& server, TestAirServer& air, TestGameServer::Exchange other = nullptr);
