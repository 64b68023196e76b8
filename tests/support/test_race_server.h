// The loopback server's side of the race, as the game server runs it: lobby lists for a start
// cell, live races scheduled at a cell that several players join, the start sent to every racer
// at once, the live states of the other racers relayed to each racer, and the results and the
// record of each start cell kept while it runs. Written from the protocol's description, apart
// from the client's readers and writers of the race messages (176 in, 177 out).
//
// Like the duel relay it reaches its players through a send function each, so that a test can
// add a recording player beside the game's own session.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class TestGameServer;

// Message 176 as the server reads it: the 12..14-byte forms (subs 1, 3, 4, 6, 7, 8, 9, 10), the
// state (sub 5, exactly 28 bytes) and the result (sub 2, 28 + 3n bytes).
struct TestRaceMsg {
  bool ok = false;
  int sub = -1;
  int32_t x = 0, y = 0;
  int b12 = 0, b13 = 0;          // the extra bytes of subs 8 and 9
  std::string state;             // sub 5: bytes 12..27 as they came
  int cells = 0, place = 0;      // sub 2
  uint32_t time_ms = 0;
  std::vector<std::pair<uint16_t, int8_t>> trace;  // sub 2: progress x 2, lateral x 4
};
TestRaceMsg test_parse_race(const std::string& m);

// The 177 messages the server writes. A lobby row carries the racer's best result at the cell
// (0 none): milliseconds on the cell's traced course, units per second x 1000 on a live race's.
struct TestRaceRow {
  uint32_t value = 0;
  uint8_t byte = 0;
  std::u16string name;
};
// b: the receiver's own row number (0 none); c: the receiver's own best at the cell (0 none).
std::string test_race_lobby(int32_t x, int32_t y, uint8_t a, uint8_t b, uint32_t c, const std::vector<TestRaceRow>& rows);
std::string test_race_live_lobby(int32_t x, int32_t y, uint32_t epoch, uint32_t elapsed_ms, uint8_t b, uint32_t c,
                                 const std::vector<TestRaceRow>& rows);
std::string test_race_own_result(int32_t x, int32_t y, uint8_t number, uint8_t kind, uint16_t reward);
std::string test_race_cells(const std::vector<std::pair<int32_t, int32_t>>& cells);
struct TestRaceSite {
  int32_t x = 0, y = 0;
  uint8_t value = 1, kind = 0;
  std::u16string name;
};
std::string test_race_sites(const std::vector<TestRaceSite>& sites);
struct TestRaceStateRow {
  uint32_t id = 0;
  uint16_t age_ms = 0;
  std::string state;  // the 16 bytes 12..27 of that racer's own state
  std::u16string name;
};
std::string test_race_states(int32_t x, int32_t y, const std::vector<TestRaceStateRow>& rows);
struct TestRaceScheduleRow {
  int32_t x = 0, y = 0;
  int16_t seconds = 0;
  uint8_t count_a = 0, count_b = 0, flags = 0;
  std::u16string name;
};
std::string test_race_schedule(uint8_t alert, const std::vector<TestRaceScheduleRow>& rows);
std::string test_race_live_start(int32_t x, int32_t y, uint32_t epoch);
struct TestRaceResultRow {
  uint32_t time_ms = 0;
  uint16_t reward = 0;
  uint8_t place = 0;
  std::u16string name;
};
std::string test_race_results(int32_t x, int32_t y, uint8_t own_row, const std::vector<TestRaceResultRow>& rows);

class TestRaceServer {
 public:
  using Send = std::function<void(const std::string& message)>;
  // True once the player's connection has ended.
  using Gone = std::function<bool()>;
  using Key = const void*;

  // A player whose connection may end (gone) leaves the lobbies once it has; its bests stay with
  // its nick for its next login.
  void add_player(Key key, uint32_t id, const std::u16string& nick, Send send, Gone gone = nullptr);
  bool known(Key key) const;
  // A message a player sent; 1 when it was a race message the server took.
  int handle(Key key, const std::string& message);
  // Starts the scheduled races whose time has come and ends the live races that are over (the
  // game server calls it now and then). A live race is over when each of its racers has finished,
  // left the server or sent no state for silent_seconds, or when it has run limit_seconds; then
  // every player gets the schedule without it.
  void poll();
  // Moves the server's clock on by the seconds (a test's way to let time pass at once).
  void advance(double seconds);
  // Starts the scheduled race at the cell at once; false when there is none.
  bool start(int32_t x, int32_t y);

  // Seconds from a request to the start of its race; the reward of a first place.
  int lead_seconds = 30;
  // A live race ends when no racer still on the course has sent its state for this long (a racer
  // who left it with Esc sends none), and at the latest this long after its start.
  int silent_seconds = 30;
  int limit_seconds = 900;
  uint16_t first_reward = 50;
  // The start cells and race sites the server lists for any area.
  std::vector<TestRaceSite> sites;

  // What the server keeps, for the tests: the best time of each start cell (0 none), the
  // relayed state messages sent so far.
  uint32_t record(int32_t x, int32_t y) const;
  // A player's own best at a start cell (0 none): its best time there, or on a live race's
  // course its best average speed in units per second x 1000.
  uint32_t best_of(Key key, int32_t x, int32_t y, bool live) const;
  int relayed() const;

 private:
  struct Player {
    uint32_t id = 0;
    std::u16string nick;
    Send send;
    Gone gone;
    int32_t panel_x = 0, panel_y = 0;
    bool at_panel = false;
    std::string state;  // the last state's bytes 12..27
    std::chrono::steady_clock::time_point state_time;
  };
  struct Bests {
    std::map<std::pair<int32_t, int32_t>, uint32_t> ms, speed;  // per start cell
  };
  struct Race {
    int32_t x = 0, y = 0;
    uint32_t epoch = 0;
    uint8_t count = 0;
    Key owner = nullptr;
    std::vector<Key> racers;
    bool running = false;
    std::chrono::steady_clock::time_point created, starts, started;
    std::vector<std::pair<Key, uint32_t>> finished;  // in order of arrival
  };
  std::chrono::steady_clock::time_point clock_now() const;
  bool over_locked(const Race& r, std::chrono::steady_clock::time_point now);
  Race* race_at(int32_t x, int32_t y);
  Race* race_of(Key key);
  void send_schedule(Key to, uint8_t alert);
  void send_lobby(Key to, int32_t x, int32_t y);
  void start_locked(Race& r);
  uint32_t best_locked(const Player& p, int32_t x, int32_t y, bool live) const;
  void note_result(Player& p, const TestRaceMsg& m, bool live);

  mutable std::mutex mutex_;
  std::map<Key, Player> players_;
  std::map<std::u16string, Bests> bests_;  // by nick: an account's, over all its logins
  std::vector<Race> races_;
  std::map<std::pair<int32_t, int32_t>, uint32_t> records_;
  std::chrono::steady_clock::duration skew_{0};  // the seconds advance() added
  uint32_t next_epoch_ = 7001;
  int relayed_ = 0;
};

// Installs the race on a game server for message 176; every session is a player, the n-th with
// id 2000 + n and the nick of the n-th login.
void test_race_server_install(TestGameServer& server, TestRaceServer& races);
