// The loopback server's chat, as the game server runs it: a general line (MSG_CHAT_SAY, 21) goes
// to every player as MSG_CHAT_LINE (22) with the sender's id and nick; a private line
// (MSG_CHAT_TO, 42, channel 1) goes to the player of that nick as MSG_CHAT_NOTICE (43) on
// channel 1. Every message is checked byte by byte against its layout first (length formula,
// text length, channel, the nick's zero padding); one that fails is refused and counted, never
// relayed. Written from the protocol's description, not from the client's chat code.
//
// Players are the server's sessions: the n-th gets id 1000 + n and the nick of the n-th login
// message the server received.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class TestGameServer;

class TestChatRelay {
 public:
  // What the relay did, for the tests.
  int relayed() const;
  int refused() const;
  std::vector<std::string> refusals() const;  // why each refused message was refused

 private:
  friend void test_chat_relay_install(TestGameServer& server, TestChatRelay& relay);
  void count(bool ok, const std::string& why);
  mutable std::mutex mutex_;
  int relayed_ = 0;
  std::vector<std::string> refusals_;
};

void test_chat_relay_install(TestGameServer& server, TestChatRelay& relay);
