// The loopback test server: an in-process HTTP/1.1 server on 127.0.0.1, plain or TLS, that
// plays the game server for the client's online code. It serves files the test gives it and can
// answer wrongly on purpose. A request handler lets a test take a connection over: the game
// server (support/test_game_server.h) takes the WebSocket upgrade on "/" that way.
//
// TLS uses a test certificate authority and a server certificate for "localhost" and
// 127.0.0.1, made once per test process with the openssl command in a temporary folder;
// SSL_CERT_FILE is pointed at that authority so the client trusts it.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TestHttpRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent
  // The value of a header, "" when absent (names compared without case).
  std::string header(const std::string& name) const;
};

// One accepted connection, plain or TLS. Reads and writes block; reads give up after
// timeout_ms and when the server stops.
class TestConnection {
 public:
  bool write_all(const void* data, size_t len);
  bool write_all(const std::string& s) { return write_all(s.data(), s.size()); }
  // Bytes read (> 0), 0 when the peer closed, -1 on time-out or error.
  long read_some(void* buf, size_t cap, int timeout_ms);
  // Bytes that arrived after the request head (a handler reads these first).
  std::string pending;

 private:
  friend class TestServer;
  friend class TestGameSession;
  int fd = -1;
  void* ssl = nullptr;  // SSL*
  const std::atomic<bool>* stopping = nullptr;
};

// How the server answers one path.
struct TestAnswer {
  int status = 200;            // 404 and others send a short text body
  std::string body;
  long short_body = -1;        // >= 0: announce the whole body, send only this many bytes, close
  int delay_ms = 0;            // wait before answering
};

class TestServer {
 public:
  // Handles a request before the files are looked up; returns true when it answered (and may
  // keep the connection as long as it likes, e.g. a WebSocket).
  using Handler = std::function<bool(const TestHttpRequest&, TestConnection&)>;

  TestServer() = default;
  ~TestServer() { stop(); }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // Binds 127.0.0.1 on a free port and starts serving; false when anything fails.
  bool start(bool tls);
  void stop();
  int port() const { return port_; }
  bool tls() const { return tls_; }

  // Serves bytes at a path with status 200.
  void set_file(const std::string& path, const std::string& bytes);
  // Serves a prepared answer at a path (errors, short bodies, delays).
  void set_answer(const std::string& path, const TestAnswer& answer);
  void remove(const std::string& path);
  void set_handler(Handler handler);

  // How many requests arrived for a path, and the last request's User-Agent.
  int requests(const std::string& path) const;
  std::string last_user_agent() const;

 private:
  void accept_loop();
  void serve(int fd);
  bool answer(TestConnection& conn, const TestHttpRequest& req);

  int listen_fd_ = -1;
  int port_ = 0;
  bool tls_ = false;
  void* ctx_ = nullptr;  // SSL_CTX*
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<int> open_fds_;
  std::map<std::string, TestAnswer> answers_;
  std::map<std::string, int> counts_;
  std::string last_agent_;
  Handler handler_;
};

// The test authority's certificate file (made on first use; "" when openssl failed). Also sets
// SSL_CERT_FILE to it.
std::string test_tls_ca_file();

// A port on 127.0.0.1 where nothing listens (bound, read and closed again).
int test_closed_port();

// The description "/client/latest.txt" for an executable and a data file: "DVUP", the build,
// two numbers, the executable's SHA-256, the data file's size and its SHA-256, in hex.
std::string test_latest_txt(uint32_t build, const std::string& exe, const std::string& data);
std::string test_sha256_hex(const std::string& bytes);
