// The connection driven by the game's own update step, frame by frame as the main loop runs it,
// against the loopback game server: from the account screen's state a connect sends the login;
// when the server goes away the pump reports it and the update step freezes the game.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "data/datafile.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/server_address.h"
#include "net/transport.h"
#include "platform/plat.h"
#include "support/temp_dir.h"
#include "support/test_game_server.h"

namespace {

// Runs update steps until done() or about five seconds of real time.
template <typename Done>
bool run_frames(Done done) {
  for (int frame = 0; frame < 2500; frame++) {
    app_update(1.0f / 60.0f);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST(NetGameLoop, ConnectSendsTheLoginAndALostServerFreezesTheGame) {
  TempDir dir;
  plat_test_set_exe_path((dir.path + "/dunvarrowick").c_str());
  net_test_forget_server_address();
  TestGameServer server;
  ASSERT_TRUE(server.start(false));
  write_whole_file(dir.file("server.txt"), server.server_txt());
  // The account screen's state, as the main menu's online button leaves it.
  game_state = WMENU;
  wmode = 0;
  // Nothing to pump before the first connection of the program (the connection's lock, made by
  // that connection, outlives it).
  if (!net_lock_ready) { EXPECT_EQ(net_pump_allowed(), 0); }
  net_connect();
  EXPECT_EQ(net_pump_allowed(), 1);
  ASSERT_TRUE(run_frames([] { return net_state == NET_LOGIN_SENT; }));
  ASSERT_TRUE(server.wait_received(1, 1, 5000));
  EXPECT_TRUE(test_parse_login(server.received()[0]).ok);

  // The server's messages are taken by the update step's pump.
  server.last_session()->send(test_msg(250, "hello"));
  ASSERT_TRUE(run_frames([] { return net_msg_buf[2] == 250; }));

  // The server goes away without a word.
  server.last_session()->drop();
  ASSERT_TRUE(run_frames([] { return net_fail_modal != 0; }));
  EXPECT_EQ(net_fail_modal, 1);  // reported and handled within the same step
  EXPECT_EQ(net_state, NET_OFFLINE);
  EXPECT_EQ(net_status_text, data_text + NET_TEXT_NO_CONNECTION);
  float frozen = game_time;
  app_update(1.0f / 60.0f);
  EXPECT_EQ(game_time, frozen);
  EXPECT_EQ(net_lock_reentries.load(), 0);
  server.stop();
}

}  // namespace
