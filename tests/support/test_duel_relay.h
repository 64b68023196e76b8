// The loopback server's duels, as the game server runs them: it pairs a challenger and the player
// it challenged, passes the challenge on as an invitation, tells both the stance picks when the
// invitation is accepted, withdraws it when the challenger's wait runs out unanswered, relays
// every duel payload to the partner without looking inside it, decides the result from the first
// result status of a pair and tells both, tells the host that its guest gave up (its battle, played
// on against the machines, then decides the result), and tells the one left when the other goes
// away.
// Written from the protocol's description, not from the client's duel code.
//
// The relay speaks to its players through a send function each, so that it can be tested with
// recording players and used on the game server's sessions alike (test_duel_relay_install).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class TestAccountServer;
class TestGameServer;
class TestGameSession;

class TestDuelRelay {
 public:
  using Send = std::function<void(const std::string& message)>;
  using Key = const void*;

  // A player the relay knows: its key, id and nick (up to 11 units), and how to reach it.
  void add_player(Key key, uint32_t id, const std::u16string& nick, Send send);
  void remove_player(Key key);
  bool known(Key key) const;
  // A message a player sent; 1 when it was a duel message the relay took.
  int handle(Key key, const std::string& message);
  // The player is gone (its connection closed): its partner is told.
  void player_gone(Key key);

  // Tokens the winner gains and the loser loses with each result.
  uint16_t stake = 10;
  // The server's own airships: a challenge of one of these ids is answered with an air encounter
  // (status 8 with argument 1, which engages the airship) instead of an invitation.
  std::vector<uint32_t> encounter_ids;
  // What the relay did, for the tests: results decided (winner id, loser id).
  std::vector<std::pair<uint32_t, uint32_t>> results() const;

 private:
  struct Player {
    uint32_t id = 0;
    std::u16string nick;
    Send send;
    Key challenged_by = nullptr;  // an invitation waits for this player's answer
    int challenger_pick = 0;      // the stance the challenger sent with it
    Key partner = nullptr;        // paired
    bool host = false;            // the challenger of its pair
    bool decided = false;         // the pair's result was told
    bool gave_up = false;         // the guest gave up: the host's battle decides
  };
  Player* find(Key key);
  Player* find_id(uint32_t id, Key not_this);
  void send_to(Key key, const std::string& message);
  void status(Key key, int status, int c = 0, int amount = 0);
  void unpair(Key a, Key b);

  mutable std::mutex mutex_;
  std::map<Key, Player> players_;
  std::vector<std::pair<uint32_t, uint32_t>> results_;
};

// Installs the relay on a game server for the duel message types (6 the challenge, 7 the answer,
// 8 the payloads, 9 the statuses, 75 sub 19 the accepted call). A session the relay has not met
// becomes a player at the first duel message any player sends. With the server's account side
// (accounts) it is the account the session logged in to, with that account's id and nick, as the
// game knows itself from its login reply, and a session not logged in yet waits; without it the
// session's id is 1000 + its session index and its nick that of the login of that index, when the
// server recorded one.
void test_duel_relay_install(TestGameServer& server, TestDuelRelay& relay,
                             const TestAccountServer* accounts = nullptr);
// Tells the relay about the server's sessions that have ended since the last call.
void test_duel_relay_poll(TestGameServer& server, TestDuelRelay& relay);
