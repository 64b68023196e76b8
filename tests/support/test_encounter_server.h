// The loopback game server's side of the world air encounter: it fights the encounter out as a
// series of volleys and reports every step in message 56 (and the group in 73), takes the
// player's leave (57 sub 4), the wish to fight in real time (57 sub 5) and that fight's result
// (57 sub 6), and ends the encounter with the duel status "ended" (17). An airship beaten in the
// air leaves the map and rests before it comes back; an attack on it meanwhile is refused. Written
// from the protocol's description, apart from the client's readers and writers.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/test_airship.h"
#include "support/test_game_server.h"

// One side of a report (8 bytes at 8 and 16 of message 56).
struct TestAirSide {
  uint16_t hp = 200, max_hp = 200;
  uint8_t armour = 5, armour_max = 10, crew = 3, cls = 0;
};
// Message 56 field by field (78 bytes).
struct TestAirReport {
  uint8_t counter = 1, result = 0;
  uint8_t action[2] = {0, 0};
  TestAirSide side[2];
  uint16_t damage[2] = {0, 0};
  uint8_t bits = 0;      // 0/1 missed, 2/3 marked, 4/5 action 4 succeeded
  uint8_t realtime = 0;  // bit 0: may be fought in real time
  uint8_t extra[2] = {0, 0};
  std::u16string enemy_nick;
  uint8_t upgrades[2][3] = {{4, 6, 1}, {7, 8, 2}};
  uint8_t charges[2] = {0, 0};
  uint8_t strength[2] = {1, 1};
  uint8_t special[2] = {0, 0};
  uint8_t speed[2] = {35, 30};
  uint8_t progress = 0;
  uint8_t retreat_value[2] = {0, 0};
  uint8_t retreats = 0;  // bit 0 own, bit 1 enemy
  uint32_t enemy_id = 0;
};
std::string test_air_report(const TestAirReport& r);
// Message 73: entries of player id, hit points, maximum, present and flags.
struct TestAirGroupEntry {
  uint32_t id;
  uint16_t hp, max_hp;
  uint8_t present, flags;
};
std::string test_air_group(const std::vector<TestAirGroupEntry>& entries);

// The player's side of a report as the airship page shows the airship: its hull and armour,
// the whole crew at its posts (3 of 3), its type as the class, its guns, armour and dodge as the
// upgrade values, its bombs as the special charges, its damage per gun as the speed value and
// its guns as the volley strength.
void test_air_report_own(TestAirReport& r, const TestAirship& a);

// What the server's encounter looks like.
struct TestAirEncounterSetup {
  uint32_t enemy_id = 0xF0000010u;
  std::u16string enemy_nick = u"Коршун";
  TestAirship own = test_airship(0);  // the player's: a loopback account flies the starting type
  TestAirSide enemy{150, 150, 4, 8, 2, 3};
  uint16_t own_damage = 40, enemy_damage = 12;  // every 4th own and every 3rd enemy volley misses
  uint8_t enemy_strength = 1;
  bool realtime = true;          // the encounter may be fought in real time
  int step_ms = 700;             // between two volleys
  int end_ms = 3500;             // from the result to the status that ends the encounter
  std::vector<uint32_t> wingmen; // with them a group list (73) follows every report
  // Only an attack on this cell meets the airship (else any kind-11 start does).
  bool only_at_cell = false;
  int32_t cell_x = 0, cell_y = 0;
  // How long the airship rests once beaten: off the map, and an attack on it refused (the answer
  // to its start says no).
  int rest_ms = 600000;
  // Told when the beaten airship leaves the map (false) and when it is back (true), to list it.
  std::function<void(bool listed)> listing;
  // Told when an attack won in the air leads aboard: the engagement that the boarding's report is
  // paid for, once.
  std::function<void(TestGameSession&)> engaged;
};

// One encounter at a time. Installs itself on 146 (the encounter start of kind 11: the player
// attacks; other kinds go to `other`) and on 57 (subs 4, 5 and 6). The pacing runs on a thread of
// its own, joined by stop() and the destructor: destroy this before the server it is installed on.
class TestAirEncounterServer {
 public:
  explicit TestAirEncounterServer(const TestAirEncounterSetup& setup) : setup_(setup) {}
  ~TestAirEncounterServer() { stop(); }
  void install(TestGameServer& server, TestGameServer::Exchange other = nullptr);
  // The encounter's part of message 57 (subs 4, 5 and 6), for a server whose 57 another side
  // takes over (the air combat's queue and matches pass it what they do not handle).
  void on_encounter_message(TestGameSession& session, const std::string& message);
  // The server's ship attacks the player of the session.
  void start(TestGameSession& session);
  void stop();
  // The reports sent so far, the result (0 while running) and whether the ending status went out.
  int reports() const { return reports_.load(); }
  int result() const { return result_.load(); }
  bool ended() const { return ended_.load(); }
  // The last report sent.
  std::string last_report() const;
  // Whether the airship rests after it was beaten; poll() ends the rest when it is over (the
  // hand-run server's loop calls it).
  bool resting() const;
  void poll();
  // Ends the rest at once: the airship is listed again and may be attacked.
  void end_rest();

 private:
  void begin(TestGameSession& session, bool attacked);
  void run();
  TestAirReport& next_report_locked();
  void step_locked();
  void result_step_locked();
  void send_locked(const std::string& m);
  void send_group_locked();

  TestAirEncounterSetup setup_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::thread pacer_;
  bool stopping_ = false;
  TestGameSession* session_ = nullptr;
  TestAirReport report_;
  std::string last_;
  int own_volleys_ = 0, enemy_volleys_ = 0;
  bool attacked_ = false;      // the player's attack request waits for its answer (146)
  bool fighting_ = false;      // the player fights in real time: no volleys meanwhile
  bool step_now_ = false;      // the next step is due at once (a result came in)
  std::atomic<int> reports_{0}, result_{0};
  std::atomic<bool> ended_{false};
  bool beaten_ = false;  // resting until back_at_
  std::chrono::steady_clock::time_point back_at_;
};
