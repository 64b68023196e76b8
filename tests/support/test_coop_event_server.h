// The loopback game server's co-operative event, as the game server runs one: the event panel's
// requests (160) are answered with the open-events list (161) holding the one event the test set
// up; players join and leave it from the list and mark themselves ready; once enough members are
// ready the server calls them to the event (162). Each called member joins the battle with a
// soldier (166 sub 1, the event's id); when every called member has joined, the co-operative
// factory (TestFactoryServer) starts the level for all of them (168) and relays their messages.
// The players' results come back as world actions (80) at the event's cell and are kept per
// player. Written from the protocol's description, apart from the client's readers and writers.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "support/test_game_server.h"

class TestAccountServer;
class TestFactoryServer;

// The one event the test puts where the airships are.
struct TestCoopEventSetup {
  int32_t x = 0, y = 0;      // the event's world cell
  uint32_t id = 7001;        // the event id a join names
  uint8_t difficulty = 1;    // 1..4
  uint8_t flags = 2;         // the level start's flags (bit 1: a soldier is not lost)
  uint32_t seed = 4242;      // the level seed
  int members = 2;           // ready members needed for the call
  uint16_t call_seconds = 600;  // how long the call stands
};

class TestCoopEventServer {
 public:
  // A world action a player sent (80): its sub-type, cell and values.
  struct Result {
    std::u16string nick;
    int sub = 0;
    int32_t x = 0, y = 0;
    int b12 = 0, w13 = 0, b15 = 0;
  };

  TestCoopEventServer(TestGameServer& server, TestAccountServer& accounts, TestFactoryServer& factory,
                      const TestCoopEventSetup& setup)
      : server_(server), accounts_(accounts), factory_(factory), setup_(setup) {}
  // Serves 160, 166, 167 and 80 on the server (replacing their exchanges).
  void install();

  // What the server saw: members of the listed event, whether the call went out and the level
  // started, and the world actions received.
  int members() const;
  bool called() const;
  bool started() const;
  std::vector<Result> results() const;

 private:
  struct Member {
    const TestGameSession* key;
    std::u16string nick;
    bool ready = false;
  };
  void on_panel(TestGameSession& s, const std::string& m);
  void on_join(TestGameSession& s, const std::string& m);
  void on_action(TestGameSession& s, const std::string& m);
  std::string list_for(const TestGameSession* to) const;
  void send_to(const TestGameSession* to, const std::string& m) const;
  void add_factory_players();
  std::u16string nick_of(const TestGameSession* s) const;

  TestGameServer& server_;
  TestAccountServer& accounts_;
  TestFactoryServer& factory_;
  TestCoopEventSetup setup_;
  mutable std::mutex mutex_;
  std::vector<Member> members_;
  bool called_ = false, started_ = false;
  std::vector<Result> results_;
};
