// Driving the message handlers over the wire: a fixture that connects the client to the loopback
// game server, puts the connection online as the login reply would, and delivers the server's
// messages through the socket, the stream and the pump; and a snapshot of every table the
// handlers write, so that a refused message can be shown to change nothing.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_game_server.h"
#include "support/test_world_server.h"

// A hash of the bytes of every table the handlers of the server's messages fill (the world lists,
// the server sites, the profile and squad figures, the rules, the encounters, the social lists),
// and of the notices and tones they raise; without the sentinel's value. Any change of a single
// word of them changes it.
uint64_t net_tables_snapshot();

class NetWire : public ::testing::Test {
 protected:
  TempDir dir;
  TestGameServer server;
  uint32_t tick = 1000000;

  void SetUp() override;
  void TearDown() override;
  // Sends the messages, each as one frame, then a sentinel (MSG_VALUE_115, or type 90 when
  // the test reads MSG_VALUE_115 itself) and pumps until the sentinel has been dispatched.
  void deliver(const std::vector<std::string>& messages);
  void deliver(const std::string& message) { deliver(std::vector<std::string>{message}); }
  // Delivers the message and expects every table to stay as it was.
  void expect_refused(const std::string& message, const char* what);
  bool sentinel_digit = false;
  // The last message of the type the server received ("" when none).
  std::string last_received(int type) const;
  // Pumps the connection a frame at a time, a millisecond apart, until done() holds; false when
  // it still does not after the given seconds.
  bool pump_until(const std::function<bool()>& done, int seconds = 5);

 private:
  int sentinel_ = 0;
};
