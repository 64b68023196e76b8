// The connection and the pump against the loopback game server: the login message as the server
// reads it, the 20-message drain, the keep-alive and silence clocks (on the tick seam), malformed
// streams, a second connect retiring the first socket thread, a close while the thread waits in
// its receive, a failed send, the server's close after its last messages, and TLS.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "data/datafile.h"
#include "net/dispatch.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/server_address.h"
#include "net/transport.h"
#include "platform/plat.h"
#include "support/temp_dir.h"
#include "support/test_game_server.h"

namespace {

using Clock = std::chrono::steady_clock;

struct NetLink : ::testing::Test {
  TempDir dir;
  TestGameServer server;
  uint32_t tick = 1000000;

  void SetUp() override {
    plat_test_set_exe_path((dir.path + "/dunvarrowick").c_str());
    plat_test_set_tick(true, tick);
    net_test_forget_server_address();
    game_state = WMENU;
    cfg_language = 1;
    const char16_t nick[] = u"Стрелок7";
    for (int i = 0; i < 12; i++) acct_nick[i] = 0;
    for (int i = 0; nick[i]; i++) acct_nick[i] = nick[i];
    password_key[0] = 0x89ABCDEFu;
    password_key[1] = 0x01234567u;
    acct_register = 1;
    // What an earlier case in the same process may have left.
    acct_code_login = 0;
    net_fail_modal = 0;
    net_pump_tick = 0;
    net_presence_sent = -1;
    plat_test_fail_ws_sends(0);
  }
  void TearDown() override {
    net_close(u"");
    wait_for([] { return net_socket_threads_running.load() == 0; });
    EXPECT_EQ(net_lock_reentries.load(), 0);
    server.stop();
    plat_test_set_tick(false, 0);
  }

  void start(bool tls) {
    ASSERT_TRUE(server.start(tls));
    write_whole_file(dir.file("server.txt"), server.server_txt());
  }
  void advance(uint32_t ms) {
    tick += ms;
    plat_test_set_tick(true, tick);
  }
  // Real time passes for the socket thread; game time only through the pump's dt and the seam.
  static bool wait_for(const std::function<bool()>& done, int ms = 5000) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (Clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  bool pump_until(const std::function<bool()>& done, int ms = 5000) {
    return wait_for(
        [&] {
          net_pump(1.0f / 60.0f);
          return done();
        },
        ms);
  }
  static int32_t stream_len() {
    net_lock_enter();
    int32_t n = net_rx_len;
    net_lock_leave();
    return n;
  }
  // Connected with the login sent, as the account screen's login leaves it.
  void login() {
    net_connect();
    ASSERT_TRUE(pump_until([] { return net_state == NET_LOGIN_SENT; }));
    ASSERT_TRUE(server.wait_received(1, 1, 5000));
  }
  // What the login reply does to the connection: online, and a sign of life now.
  void go_online() {
    net_state = NET_ONLINE;
    net_last_rx = net_last_ping = plat_tick_count();
    net_ship_timer = 10.0f;  // the reply has just sent the airship's state
  }
};

TEST_F(NetLink, LoginMessageAsTheServerReadsIt) {
  start(false);
  login();
  std::vector<std::string> got = server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(server.received_frames()[0], 1);
  TestLogin l = test_parse_login(got[0]);
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.protocol, 13u);
  EXPECT_EQ(l.key_low, 0x89ABCDEFu);
  EXPECT_EQ(l.key_high, 0x01234567u);
  EXPECT_EQ(l.nick, u"Стрелок7");
  EXPECT_EQ(l.language, 1);
  EXPECT_EQ(l.create, 1);
  EXPECT_EQ((uint8_t)got[0][37], 0);

  // Outside the account screen the registration flag is not sent; a recovery sends its own
  // message with the code's characters only, upper-cased.
  game_state = WORLD;
  uint8_t m[51];
  ASSERT_EQ(net_build_login(m), 40);
  EXPECT_EQ(m[39], 0);
  acct_code_login = 1;
  const char16_t code[] = u"ab1c - d2ef-gh3i";
  for (int i = 0; i < 17; i++) acct_code[i] = i < 16 ? code[i] : 0;
  ASSERT_EQ(net_build_login(m), 51);
  std::string msg((const char*)m, 51);
  EXPECT_EQ(test_read_u16(msg, 0), 51u);
  EXPECT_EQ(m[2], 88);
  EXPECT_EQ(test_read_u32(msg, 3), 0x89ABCDEFu);
  EXPECT_EQ(test_read_u32(msg, 7), 0x01234567u);
  EXPECT_EQ(test_read_u16(msg, 11), (uint32_t)u'С');
  EXPECT_EQ(m[33], 0);
  EXPECT_EQ(m[34], 1);
  EXPECT_EQ(msg.substr(35, 12), "AB1CD2EFGH3I");
  EXPECT_EQ(test_read_u32(msg, 47), 13u);
}

TEST_F(NetLink, TwentyMessagesAFrameInOrderAndWhole) {
  start(false);
  login();
  // 25 messages in one frame: 20 this frame, 5 the next.
  std::string batch;
  for (int i = 0; i < 25; i++) batch += test_msg(250, std::string(1, (char)i));
  server.last_session()->send(batch);
  ASSERT_TRUE(wait_for([] { return stream_len() == 25 * 4; }));
  net_pump(0.016f);
  EXPECT_EQ(stream_len(), 5 * 4);
  EXPECT_EQ(net_msg_buf[3], 19);
  net_pump(0.016f);
  EXPECT_EQ(stream_len(), 0);
  EXPECT_EQ(net_msg_buf[3], 24);

  // Two messages split over three frames (one cut inside each message) come out whole.
  std::string a = test_msg(250, "first message"), b = test_msg(251, "second");
  server.last_session()->send_split(a + b, {5, a.size() + 2});
  ASSERT_TRUE(wait_for([&] { return stream_len() == (int32_t)(a.size() + b.size()); }));
  ASSERT_EQ(net_take_message(), 1);
  EXPECT_EQ(std::string((const char*)net_msg_buf, net_msg_len), a);
  ASSERT_EQ(net_take_message(), 1);
  EXPECT_EQ(std::string((const char*)net_msg_buf, net_msg_len), b);
  EXPECT_EQ(net_take_message(), 0);
}

TEST_F(NetLink, KeepAliveAfterThreeSecondsThenEverySecondAndSilenceFails) {
  start(false);
  login();
  go_online();
  net_pump(0.016f);
  // Going online reports the presence once.
  ASSERT_TRUE(server.wait_received(MSG_IN_BATTLE, 1, 5000));
  EXPECT_EQ(server.received().back(), test_msg(60, std::string(1, '\0')));
  EXPECT_EQ(server.received().size(), 2u);  // the login and the presence, nothing else
  // Each step stays under the 1.5 s that would count as a stall of the main loop.
  struct Step {
    uint32_t advance;
    int keep_alives;
  } steps[] = {{1000, 0}, {1000, 0}, {1000, 0}, {1, 1}, {999, 1}, {1, 1}, {1, 2}, {998, 2}};
  uint32_t since = 0;
  for (const Step& s : steps) {
    advance(s.advance);
    since += s.advance;
    net_pump(0.016f);
    ASSERT_EQ(net_state, NET_ONLINE) << since;
    if (s.keep_alives > 0) {
      ASSERT_TRUE(server.wait_received(MSG_STATUS, s.keep_alives, 5000)) << since;
    }
    EXPECT_EQ(server.count_received(MSG_STATUS), s.keep_alives) << since;
  }
  EXPECT_EQ(server.received().back(), test_msg(102, std::string(15, '\0')));

  // A sign of life restarts the clock; a stall of the main loop is not silence.
  server.last_session()->send(test_msg(250));
  ASSERT_TRUE(wait_for([] { return stream_len() == 3; }));
  net_pump(0.016f);
  advance(4900);
  net_pump(4.9f);
  EXPECT_EQ(net_state, NET_ONLINE);
  EXPECT_EQ(net_fail_modal, 0);

  // Five seconds without a sign of life: the link is lost.
  advance(1000);
  net_pump(0.016f);
  advance(1000);
  net_pump(0.016f);
  advance(1000);
  net_pump(0.016f);
  advance(1000);
  net_pump(0.016f);
  advance(1001);
  net_pump(0.016f);
  EXPECT_EQ(net_state, NET_OFFLINE);
  EXPECT_EQ(net_fail_modal, 2);
  EXPECT_EQ(net_status_text, data_text + NET_TEXT_LINK_LOST);
  EXPECT_TRUE(server.last_session()->wait_ended(3000));
}

// A frame too slow for the pump to take all that came: whole messages still waiting are not
// silence, and the sign of life behind them restarts the clock once the next frame reads it. A
// stream that held none keeps the clock running once it is read.
TEST_F(NetLink, MessagesLeftUnreadByASlowFrameAreNotSilence) {
  start(false);
  login();
  go_online();
  net_pump(0.016f);
  // Frames of 1.4 s, each short of a stall of the main loop; the air fight's messages (here cell
  // lists, which are no sign of life) pile up behind the 20 a frame takes.
  const std::string quiet = test_msg(141, std::string(1, '\0'));
  for (int frame = 0; frame < 3; frame++) {
    advance(1400);
    net_pump(0.016f);
  }
  ASSERT_EQ(net_state, NET_ONLINE);
  uint32_t silent_since = net_last_rx;
  std::string backlog;
  for (int i = 0; i < 25; i++) backlog += quiet;
  server.last_session()->send(backlog + test_msg(250));  // the keep-alive's answer comes last
  ASSERT_TRUE(wait_for([&] { return stream_len() == (int32_t)(backlog.size() + 3); }));
  advance(1400);  // 5.6 s since the last sign of life
  net_pump(0.016f);
  EXPECT_EQ(net_state, NET_ONLINE);
  EXPECT_EQ(net_last_rx, silent_since);
  EXPECT_EQ(stream_len(), 5 * 4 + 3);
  advance(16);
  net_pump(0.016f);
  EXPECT_EQ(net_state, NET_ONLINE);
  EXPECT_EQ(net_last_rx, tick);
  EXPECT_EQ(stream_len(), 0);

  // No sign of life among what was waiting: once read, the silence counts from the last one.
  for (int frame = 0; frame < 3; frame++) {
    advance(1400);
    net_pump(0.016f);
  }
  server.last_session()->send(backlog);
  ASSERT_TRUE(wait_for([&] { return stream_len() == (int32_t)backlog.size(); }));
  advance(1400);
  net_pump(0.016f);
  EXPECT_EQ(net_state, NET_ONLINE);
  advance(16);
  net_pump(0.016f);
  EXPECT_EQ(stream_len(), 0);
  EXPECT_EQ(net_state, NET_OFFLINE);
  EXPECT_EQ(net_status_text, data_text + NET_TEXT_LINK_LOST);
}

TEST_F(NetLink, MalformedStreamFailsAndAShortOneWaits) {
  struct Case {
    std::string bytes;
    bool fails;
  } cases[] = {
      {std::string("\0\0\x05", 3), true},
      {std::string("\x01\0\x05", 3), true},
      {std::string("\x02\0\x05zz", 5), true},
      {test_msg(250, "abc").substr(0, 5), false},                     // the rest has not come
      {test_u16(100) + std::string(1, (char)250) + "short", false},   // announces more than sent
  };
  for (const Case& c : cases) {
    net_fail_modal = 0;
    net_test_forget_server_address();
    TestGameServer one;
    ASSERT_TRUE(one.start(false));
    write_whole_file(dir.file("server.txt"), one.server_txt());
    net_connect();
    ASSERT_TRUE(pump_until([] { return net_state == NET_LOGIN_SENT; }));
    ASSERT_TRUE(one.wait_sessions(1, 2000));
    one.last_session()->send(c.bytes);
    ASSERT_TRUE(wait_for([&] { return stream_len() == (int32_t)c.bytes.size(); }));
    net_pump(0.016f);
    if (c.fails) {
      EXPECT_EQ(net_fail_modal, 2);
      EXPECT_EQ(net_status_text, data_text + NET_TEXT_BAD_STREAM);
      EXPECT_EQ(net_state, NET_OFFLINE);
    } else {
      EXPECT_EQ(net_fail_modal, 0);
      EXPECT_EQ(net_state, NET_LOGIN_SENT);
      EXPECT_EQ(stream_len(), (int32_t)c.bytes.size());  // nothing taken, nothing read past it
    }
    net_close(u"");
    one.stop();
  }
}

TEST_F(NetLink, SecondConnectRetiresTheFirstThread) {
  start(false);
  login();
  auto first = server.last_session();
  // The first thread waits in its receive; the second connect retires it without joining, and
  // what its server sends afterwards never reaches the stream (nothing is dispatched: no sign of
  // life).
  net_last_rx = 0;
  net_connect();
  first->send(test_msg(250, "stale"));
  ASSERT_TRUE(first->wait_ended(3000));
  EXPECT_EQ(first->client_close_status(), 1000);
  ASSERT_TRUE(pump_until([] { return net_state == NET_LOGIN_SENT; }));
  ASSERT_TRUE(server.wait_received(1, 2, 5000));
  EXPECT_TRUE(wait_for([] { return net_socket_threads_running.load() == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  net_pump(0.016f);
  EXPECT_EQ(net_last_rx, 0u);
  server.last_session()->send(test_msg(250, "fresh"));
  ASSERT_TRUE(wait_for([] { return stream_len() == 8; }));
  net_pump(0.016f);
  EXPECT_EQ(net_last_rx, plat_tick_count());

  // Two connects in a row, before either thread has connected: one live thread in the end.
  net_connect();
  net_connect();
  ASSERT_TRUE(pump_until([] { return net_state == NET_LOGIN_SENT; }));
  EXPECT_TRUE(wait_for([] { return net_socket_threads_running.load() == 1; }));
}

TEST_F(NetLink, CloseWhileTheThreadWaitsInItsReceive) {
  start(false);
  login();
  auto s = server.last_session();
  auto t0 = Clock::now();
  net_close(u"back");
  EXPECT_TRUE(wait_for([] { return net_socket_threads_running.load() == 0; }, 1000));
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1000));
  EXPECT_TRUE(s->wait_ended(2000));
  EXPECT_EQ(s->client_close_status(), 1000);
  EXPECT_EQ(net_state, NET_OFFLINE);
  EXPECT_EQ(std::u16string(net_status_text), u"back");
  EXPECT_EQ(net_fail_modal, 0);
  // A close with nothing connected only resets the state and the text.
  net_close(u"again");
  EXPECT_EQ(std::u16string(net_status_text), u"again");
}

TEST_F(NetLink, FailedSendFailsTheLinkOutsideTheLock) {
  start(false);
  login();
  go_online();
  input_click = 1;
  input_keys[65] = 1;
  plat_test_fail_ws_sends(1);
  uint8_t flag[4];
  EXPECT_EQ(net_send(flag, msg_byte(flag, MSG_SET_WORLD_FLAG, 1)), 0);
  EXPECT_EQ(net_lock_reentries.load(), 0);
  EXPECT_EQ(net_state, NET_OFFLINE);
  EXPECT_EQ(net_fail_modal, 2);
  EXPECT_EQ(net_status_text, app_builtin_text(NET_BUILTIN_SEND_FAILED));
  EXPECT_EQ(input_click, 0);
  EXPECT_EQ(input_keys[65], 0);
  EXPECT_TRUE(server.last_session()->wait_ended(3000));
  EXPECT_TRUE(wait_for([] { return net_socket_threads_running.load() == 0; }));
  // Frozen: the pump does nothing and no new connection starts.
  net_pump(0.016f);
  net_connect();
  EXPECT_EQ(net_state, NET_OFFLINE);
}

TEST_F(NetLink, ServerCloseIsReportedAfterTheMessagesBeforeIt) {
  start(false);
  login();
  auto s = server.last_session();
  s->send(test_msg(250, "a") + test_msg(250, "b"));
  s->close(1000);
  ASSERT_TRUE(wait_for([] {
    net_lock_enter();
    int32_t closed = net_closed;
    net_lock_leave();
    return closed != 0;
  }));
  advance(10);
  net_pump(0.016f);
  EXPECT_EQ(net_last_rx, plat_tick_count());  // both messages were handled first
  EXPECT_EQ(net_msg_buf[3], 'b');
  EXPECT_EQ(net_fail_modal, 2);
  EXPECT_EQ(net_status_text, data_text + NET_TEXT_NO_CONNECTION);
}

TEST_F(NetLink, BudgetsAndRefusedConnections) {
  // Nobody listens: the thread publishes that there is no socket.
  write_whole_file(dir.file("server.txt"), "127.0.0.1:" + std::to_string(test_closed_port()) + "\n");
  net_connect();
  ASSERT_TRUE(pump_until([] { return net_fail_modal != 0; }));
  EXPECT_EQ(net_status_text, data_text + NET_TEXT_NO_CONNECTION);

  // The login reply does not come within the budget.
  net_fail_modal = 0;
  net_test_forget_server_address();
  start(false);
  login();
  net_pump(19.0f);
  EXPECT_EQ(net_state, NET_LOGIN_SENT);
  net_pump(1.5f);
  EXPECT_EQ(net_fail_modal, 2);
  EXPECT_EQ(net_status_text, data_text + NET_TEXT_LOGIN_TIMEOUT);
}

TEST_F(NetLink, TlsWithTheTestAuthorityAndRefusedWithout) {
  start(true);
  login();
  EXPECT_EQ(server.received_frames().size(), 1u);
  net_close(u"");
  ASSERT_TRUE(wait_for([] { return net_socket_threads_running.load() == 0; }));

  std::string ca = std::getenv("SSL_CERT_FILE");
  unsetenv("SSL_CERT_FILE");
  net_connect();
  bool failed = pump_until([] { return net_fail_modal != 0; });
  setenv("SSL_CERT_FILE", ca.c_str(), 1);
  ASSERT_TRUE(failed);
  EXPECT_EQ(net_status_text, data_text + NET_TEXT_NO_CONNECTION);
  EXPECT_EQ(server.sessions(), 1);  // the refused attempt never reached the upgrade
}

}  // namespace
