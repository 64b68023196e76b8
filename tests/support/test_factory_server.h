// The loopback server's side of the co-operative factory, as the game server runs it: players
// join a co-operative event (166 sub 1) and leave it (166 sub 2); the test starts the level, and
// the server sends every member the same level start (168) with its own index and the host;
// the members' messages (167) are relayed to the other members with the sender's index, damage
// and revives only to the player they name; a member who leaves is marked absent and, when it
// was the host, the next member present becomes the host by a new level start. On the test's
// word it announces a rival squad (189) to the members. Written from the protocol's description,
// apart from the client's readers and writers of these messages.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class TestGameServer;

// One soldier of an announced rival squad: unit kind, weapon item, gear level, name index.
struct TestRivalSoldier {
  uint8_t kind = 1, weapon = 1, level = 0, name = 0;
};

// The messages the server writes.
struct TestCoopMember {
  uint8_t kind = 1, look = 0, present = 1, revives = 0;
  std::u16string nick;
};
std::string test_coop_start(uint8_t host, uint8_t own, uint8_t difficulty, uint8_t flags, int32_t x, int32_t y,
                            uint32_t seed, uint32_t value, const std::vector<TestCoopMember>& members);
std::string test_coop_refusal(uint8_t reason);
std::string test_coop_relay(uint8_t sender, const std::string& data_tail);  // data_tail: kind + payload
std::string test_rival_setup(uint8_t value, uint8_t delay, uint32_t word0, uint32_t word1,
                             const std::vector<TestRivalSoldier>& soldiers);

class TestFactoryServer {
 public:
  using Send = std::function<void(const std::string& message)>;
  using Key = const void*;

  void add_player(Key key, const std::u16string& nick, Send send);
  bool known(Key key) const;
  // A message a player sent; 1 when it was a co-operation message the server took.
  int handle(Key key, const std::string& message);
  // Starts the event's level for every member who joined; false without members.
  bool start(uint32_t seed, int32_t x, int32_t y, uint8_t difficulty, uint8_t flags);
  // Announces a rival squad for the level at cell (x, y) to every member.
  void announce_rivals(uint8_t delay, int32_t x, int32_t y, const std::vector<TestRivalSoldier>& soldiers);

  // At most this many members; a join beyond it is refused with reason 4.
  int capacity = 4;

  // What the server saw, for the tests: relays sent per kind, members present, the host.
  int relayed(int kind) const;
  int members_present() const;
  int host() const;
  int index_of(Key key) const;

 private:
  struct Player {
    std::u16string nick;
    Send send;
  };
  struct Member {
    Key key = nullptr;
    uint8_t kind = 1, look = 0, weapon = 1;
    uint8_t revives = 0;
    bool present = true;
  };
  void send_start_locked();

  mutable std::mutex mutex_;
  std::map<Key, Player> players_;
  std::vector<Member> members_;  // in index order; a member keeps its index after leaving
  int host_ = -1;
  bool started_ = false;
  uint32_t seed_ = 0, value_ = 0;
  int32_t x_ = 0, y_ = 0;
  uint8_t difficulty_ = 1, flags_ = 0;
  std::map<int, int> relayed_;
};

// Installs the co-operative factory on a game server for message types 166 and 167; every
// session is a player with the nick of its login.
void test_factory_server_install(TestGameServer& server, TestFactoryServer& factory);
