// The platform's WebSocket against the loopback game server: one message is one masked binary
// frame; frames and fragments come back as one byte stream; pings are answered; TLS is accepted
// only from a trusted authority; a shutdown from another thread wakes the receiver at once; a
// server that breaks the protocol ends the stream as a failure.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/plat.h"
#include "support/test_game_server.h"

namespace {

using Clock = std::chrono::steady_clock;

PlatWs* open_to(const TestGameServer& server, uint32_t* error) {
  return plat_ws_open("127.0.0.1", server.port(), server.http.tls(), nullptr, nullptr, error);
}

// Receives until want bytes arrived or the stream ended; the bytes received.
std::string receive_bytes(PlatWs* ws, size_t want, int32_t* last = nullptr) {
  std::string got;
  char buf[64];  // small, so that a frame comes out in several pieces
  int32_t r = PLAT_WS_DATA;
  while (got.size() < want) {
    size_t n = 0;
    r = plat_ws_receive(ws, buf, sizeof buf, &n);
    if (r != PLAT_WS_DATA) break;
    got.append(buf, n);
  }
  if (last) *last = r;
  return got;
}

TEST(PlatWs, MessagesFramesFragmentsAndPings) {
  TestGameServer server;
  ASSERT_TRUE(server.start(false));
  uint32_t error = 0;
  PlatWs* ws = open_to(server, &error);
  ASSERT_NE(ws, nullptr) << error << " " << plat_ws_last_error();

  // Out: each message one binary frame, whole, also one longer than a short frame's length.
  std::string small = test_msg(200, "abc");
  std::string large = test_msg(201, std::string(1000, 'x'));
  std::string longest = test_msg(202, std::string(65532, 'y'));
  ASSERT_TRUE(plat_ws_send(ws, small.data(), small.size()));
  ASSERT_TRUE(plat_ws_send(ws, large.data(), large.size()));
  ASSERT_TRUE(plat_ws_send(ws, longest.data(), longest.size()));
  EXPECT_FALSE(plat_ws_send(ws, std::string(65536, 'z').data(), 65536));
  ASSERT_TRUE(server.wait_received(202, 1, 5000));
  EXPECT_EQ(server.received(), (std::vector<std::string>{small, large, longest}));
  EXPECT_EQ(server.received_frames(), (std::vector<int>{1, 1, 1}));

  // In: a message across three frames, two in one frame, a ping between them, a text frame, an
  // empty frame: one continuous byte stream.
  auto s = server.last_session();
  std::string a = test_msg(210, "0123456789"), b = test_msg(211, "ab"), c = test_msg(212, std::string(300, 'q'));
  s->send_split(a + b, {4, 9});
  s->send_raw(test_ws_frame(TEST_WS_PING, "hi"));
  s->send_raw(test_ws_frame(TEST_WS_TEXT, ""));
  s->send_raw(test_ws_frame(TEST_WS_TEXT, c));
  std::string want = a + b + c;
  EXPECT_EQ(receive_bytes(ws, want.size()), want);
  for (int i = 0; i < 200 && s->pongs() == 0; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(s->pongs(), 1);

  // The server's close frame ends the stream, and the client answers it.
  s->close(1000);
  int32_t last = 0;
  EXPECT_EQ(receive_bytes(ws, 1, &last), "");
  EXPECT_EQ(last, PLAT_WS_CLOSED);
  EXPECT_TRUE(s->wait_ended(2000));
  plat_ws_close(ws);
}

TEST(PlatWs, ShutdownFromAnotherThreadWakesTheReceiver) {
  TestGameServer server;
  ASSERT_TRUE(server.start(false));
  uint32_t error = 0;
  PlatWs* ws = open_to(server, &error);
  ASSERT_NE(ws, nullptr);
  ASSERT_TRUE(server.wait_sessions(1, 2000));
  std::atomic<int32_t> result{99};
  std::thread receiver([&] {
    char buf[16];
    size_t n;
    result = plat_ws_receive(ws, buf, sizeof buf, &n);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(result.load(), 99);  // the server is silent: the receiver waits
  auto t0 = Clock::now();
  plat_ws_shutdown(ws, 1000);
  receiver.join();
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(500));
  EXPECT_EQ(result.load(), PLAT_WS_CLOSED);
  EXPECT_FALSE(plat_ws_send(ws, "abc", 3));
  auto s = server.last_session();
  ASSERT_TRUE(s->wait_ended(2000));
  EXPECT_EQ(s->client_close_status(), 1000);
  plat_ws_close(ws);
}

TEST(PlatWs, ProtocolBreachesEndTheStreamAsFailure) {
  struct Case {
    const char* what;
    std::string raw;
  } cases[] = {
      {"masked server frame", std::string("\x82\x81\x01\x02\x03\x04\x41", 7)},
      {"reserved bit", std::string("\xC2\x01\x41", 3)},
      {"long control frame", test_ws_frame(TEST_WS_PING, std::string(126, 'p'))},
      {"fragmented control frame", test_ws_frame(TEST_WS_PING, "p", false)},
      {"continuation without a start", test_ws_frame(TEST_WS_CONT, "x")},
      {"new message inside a fragmented one", test_ws_frame(TEST_WS_BINARY, "a", false) + test_ws_frame(TEST_WS_BINARY, "b")},
      {"unknown opcode", test_ws_frame(3, "x")},
      {"64-bit length with the top bit", std::string("\x82\x7F\x80\0\0\0\0\0\0\x01", 10)},
  };
  for (const Case& c : cases) {
    TestGameServer server;
    ASSERT_TRUE(server.start(false));
    uint32_t error = 0;
    PlatWs* ws = open_to(server, &error);
    ASSERT_NE(ws, nullptr);
    ASSERT_TRUE(server.wait_sessions(1, 2000));
    server.last_session()->send_raw(c.raw);
    int32_t last = 0;
    receive_bytes(ws, 1000, &last);
    EXPECT_EQ(last, PLAT_WS_FAILED) << c.what;
    plat_ws_close(ws);
  }
}

TEST(PlatWs, TlsOnlyFromATrustedAuthority) {
  TestGameServer server;
  ASSERT_TRUE(server.start(true));
  uint32_t error = 0;
  PlatWs* ws = open_to(server, &error);
  ASSERT_NE(ws, nullptr) << error << " " << plat_ws_last_error();
  std::string m = test_msg(200, "secret");
  ASSERT_TRUE(plat_ws_send(ws, m.data(), m.size()));
  ASSERT_TRUE(server.wait_received(200, 1, 5000));
  server.last_session()->send(test_msg(201, "back"));
  EXPECT_EQ(receive_bytes(ws, 7), test_msg(201, "back"));
  plat_ws_close(ws);

  // Without the test authority the system's authorities are asked, and none of them signed it.
  std::string ca = std::getenv("SSL_CERT_FILE");
  unsetenv("SSL_CERT_FILE");
  ws = open_to(server, &error);
  setenv("SSL_CERT_FILE", ca.c_str(), 1);
  EXPECT_EQ(ws, nullptr);
  EXPECT_GT(error, 0u);
  EXPECT_LT(error, 1000u);  // refused by the TLS layer, before any upgrade
  EXPECT_EQ(server.sessions(), 1);
  plat_ws_close(ws);
}

TEST(PlatWs, RefusedAndCancelledConnectsFailWithTheirReasons) {
  uint32_t error = 0;
  EXPECT_EQ(plat_ws_open("127.0.0.1", test_closed_port(), false, nullptr, nullptr, &error), nullptr);
  EXPECT_GT(error, 0u);
  EXPECT_NE(std::string(plat_ws_last_error()), "");
  EXPECT_EQ(plat_ws_open("bad/host", 80, false, nullptr, nullptr, &error), nullptr);
  EXPECT_EQ(error, 1000u);

  // A server that never answers the upgrade: the attempt ends once the caller no longer wants it.
  TestServer silent;
  silent.set_handler([](const TestHttpRequest&, TestConnection& conn) {
    char b[16];
    conn.read_some(b, sizeof b, 3000);
    return true;
  });
  ASSERT_TRUE(silent.start(false));
  auto t0 = Clock::now();
  static std::atomic<int> asked{0};
  auto cancel = [](void*) { return ++asked > 2; };
  EXPECT_EQ(plat_ws_open("127.0.0.1", silent.port(), false, cancel, nullptr, &error), nullptr);
  EXPECT_EQ(error, 1006u);
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(2500));
}

}  // namespace
