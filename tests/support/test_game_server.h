// The loopback game server: the test server's files plus one WebSocket on "/" that speaks the
// game's message protocol, written from the protocol's description and not from the client's
// message code, so that a layout slip on one side shows on the other.
//
// Each connection is a session run on its own thread: it answers the upgrade, reads the client's
// frames (which must be masked), answers pings, records every client message, and answers with
// the scripted exchange set for the message's type. Tests (and later work) add exchanges with
// on(type, ...); the default exchange for the login messages sends the login script (an account
// side that takes them over sends it after its login reply). Everything a session sends goes
// through its own thread, so a test may push messages or raw bytes at any time.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/test_server.h"

// ---- messages as the server writes and reads them ----

// [u16 total length][type][payload].
std::string test_msg(int type, const std::string& payload = "");
std::string test_u16(uint32_t v);
std::string test_u32(uint32_t v);
uint32_t test_read_u16(const std::string& m, size_t at);
uint32_t test_read_u32(const std::string& m, size_t at);
// The types of the messages the server received, in order, for a failure's report.
class TestGameServer;
std::string test_received_types(const TestGameServer& server);

// The client's login message (type 1, 40 bytes), as the server reads it.
struct TestLogin {
  bool ok = false;  // the length and type were right
  uint32_t protocol = 0, key_low = 0, key_high = 0;
  std::u16string nick;  // up to the first zero of its 11 units
  int language = -1;    // byte 38
  int create = -1;      // byte 39
};
TestLogin test_parse_login(const std::string& m);

// ---- WebSocket frames, server side ----

enum { TEST_WS_CONT = 0, TEST_WS_TEXT = 1, TEST_WS_BINARY = 2, TEST_WS_CLOSE = 8, TEST_WS_PING = 9, TEST_WS_PONG = 10 };
// An unmasked server frame (fin, opcode, payload).
std::string test_ws_frame(int opcode, const std::string& payload, bool fin = true);

// ---- the game server ----

class TestGameSession;

class TestGameServer {
 public:
  // What the server does with a client message of one type.
  using Exchange = std::function<void(TestGameSession&, const std::string& message)>;

  TestGameServer();
  ~TestGameServer() { stop(); }
  // Starts on a free port of 127.0.0.1, plain or TLS (the test authority).
  bool start(bool tls);
  void stop();
  int port() const { return http.port(); }
  // The contents of a "server.txt" that names this server.
  std::string server_txt() const;

  // The files of "/client/..." and the rest of the HTTP side.
  TestServer http;

  // Sets the exchange for a client message type (replacing any earlier one).
  void on(int type, Exchange exchange);
  // The messages sent, each as one frame, after the client's login (types 1 and 88): by the
  // default exchange, or by the exchange that answers the login, after its login reply.
  void set_login_script(const std::vector<std::string>& messages);
  std::vector<std::string> login_script() const;

  // Every whole message the clients sent, in order (all sessions).
  std::vector<std::string> received() const;
  // The data frames each message came in (1 for every message of a well-behaved client).
  std::vector<int> received_frames() const;
  // Waits until count messages of the type have arrived; false after timeout_ms.
  bool wait_received(int type, int count, int timeout_ms) const;
  int count_received(int type) const;

  // Sessions: how many connected so far; waiting for the n-th; the last one.
  int sessions() const;
  bool wait_sessions(int n, int timeout_ms) const;
  std::shared_ptr<TestGameSession> session(int index) const;
  std::shared_ptr<TestGameSession> last_session() const;

 private:
  friend class TestGameSession;
  bool serve_websocket(const TestHttpRequest& req, TestConnection& conn);
  void record(const std::string& message, int frames);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<int, Exchange> exchanges_;
  std::vector<std::string> login_script_;
  std::vector<std::string> received_;
  std::vector<int> received_frames_;
  std::vector<std::shared_ptr<TestGameSession>> sessions_;
};

// One client connection. Sends are queued and written by the session's own thread.
class TestGameSession {
 public:
  // A message in one binary frame.
  void send(const std::string& message);
  // Several messages back to back, cut into frames at the given byte offsets of their
  // concatenation (so one message may span frames and one frame hold several).
  void send_split(const std::string& bytes, const std::vector<size_t>& cuts);
  // Bytes as they are, frames or not.
  void send_raw(const std::string& bytes);
  // A close frame with the status, then the session ends.
  void close(uint16_t status = 1000);
  // The TCP connection ends without a close frame.
  void drop();
  // The session has ended (closed by either side or dropped).
  bool ended() const { return ended_.load(); }
  bool wait_ended(int timeout_ms) const;
  // Pongs received for the pings sent with send_raw(test_ws_frame(TEST_WS_PING, ...)), and the
  // close status the client sent (-1 none).
  int pongs() const { return pongs_.load(); }
  int client_close_status() const { return client_close_.load(); }
  // The language the client asked for: byte 38 of its login (1), byte 34 of its login by recovery
  // code (88), or the byte of its language switch (229) since; 0 Russian, 1 English, -1 none yet.
  // The server words what it names itself (its bots) in it.
  int language() const { return language_.load(); }

 private:
  friend class TestGameServer;
  void run(TestConnection& conn);
  bool handle_frame(TestConnection& conn, int opcode, bool fin, const std::string& payload);

  TestGameServer* server_ = nullptr;
  std::mutex mutex_;
  std::deque<std::string> outbox_;
  bool close_after_ = false, drop_now_ = false;
  uint16_t close_status_ = 1000;
  std::atomic<bool> ended_{false};
  std::atomic<int> pongs_{0};
  std::atomic<int> client_close_{-1};
  std::atomic<int> language_{-1};
  std::string message_;  // a data message being reassembled
  int message_frames_ = 0;
  bool in_message_ = false;
};

// Hands each live session that `known` does not hold yet to `add`, as a player: the n-th session
// with its number n and the nick of the n-th login (or `fallback` and the digit of n without one).
void test_game_server_add_players(TestGameServer& server, const std::function<bool(TestGameSession*)>& known,
                                  const std::u16string& fallback,
                                  const std::function<void(std::shared_ptr<TestGameSession>, int, const std::u16string&)>& add);
