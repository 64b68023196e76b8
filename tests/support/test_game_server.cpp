/*
 * Runs a WebSocket game server for tests: a GET of "/" is upgraded, and its connection then serves
 * one session until it ends. The session's loop writes what was queued, then reads client frames;
 * whole messages are recorded on the server and answered by the exchange installed for their type
 * or, for types 1 and 88 without one, by the login script. Sending, closing and dropping only
 * leave a request under the session's mutex, so other threads may ask while the loop does the
 * writing. The server's lists have a mutex of their own, and a condition variable wakes the
 * waiting tests.
 */
#include "support/test_game_server.h"

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cctype>
#include <chrono>
#include <thread>

// ---- messages ----------------------------------------------------------------------------

std::string test_u16(uint32_t v) { return std::string{(char)(v & 0xFF), (char)((v >> 8) & 0xFF)}; }

std::string test_u32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; i++) s += (char)((v >> (8 * i)) & 0xFF);
  return s;
}

// A read past the end gives 0, which looks like a real zero, so check the size where the
// difference matters.
uint32_t test_read_u16(const std::string& m, size_t at) {
  if (at + 2 > m.size()) return 0;
  return (uint8_t)m[at] | ((uint32_t)(uint8_t)m[at + 1] << 8);
}

uint32_t test_read_u32(const std::string& m, size_t at) {
  if (at + 4 > m.size()) return 0;
  uint32_t v = 0;
  for (int i = 3; i >= 0; i--) v = (v << 8) | (uint8_t)m[at + i];
  return v;
}

// The length includes its own two bytes and the type, so a 4-byte payload gives 7. The payload
// must stay within 65532 bytes for the length to fit.
std::string test_msg(int type, const std::string& payload) {
  return test_u16((uint32_t)(payload.size() + 3)) + (char)type + payload;
}

// Anything but a 40-byte message of type 1 whose length word agrees comes back with ok unset and
// the other fields at their defaults.
TestLogin test_parse_login(const std::string& m) {
  TestLogin l;
  if (m.size() != 40 || test_read_u16(m, 0) != 40 || (uint8_t)m[2] != 1) return l;
  l.ok = true;
  l.protocol = test_read_u32(m, 3);
  l.key_low = test_read_u32(m, 7);
  l.key_high = test_read_u32(m, 11);
  for (size_t i = 0; i < 11; i++) {
    char16_t c = (char16_t)test_read_u16(m, 15 + 2 * i);
    // The nick ends at the first zero unit, or after 11 units when there is none.
    if (!c) break;
    l.nick += c;
  }
  l.language = (uint8_t)m[38];
  l.create = (uint8_t)m[39];
  return l;
}

// Server frames are not masked, so the second byte is the plain length or a marker: 125 bytes fit
// in it directly, 300 are written as 126, 1, 44, and lengths above 65535 take 127 and eight bytes,
// high byte first.
std::string test_ws_frame(int opcode, const std::string& payload, bool fin) {
  std::string f;
  f += (char)((fin ? 0x80 : 0) | opcode);
  size_t n = payload.size();
  if (n < 126) {
    f += (char)n;
  } else if (n <= 0xFFFF) {
    f += (char)126;
    f += (char)(n >> 8);
    f += (char)(n & 0xFF);
  } else {
    f += (char)127;
    for (int i = 7; i >= 0; i--) f += (char)(((uint64_t)n >> (8 * i)) & 0xFF);
  }
  return f + payload;
}

// ---- the server ----------------------------------------------------------------------------

TestGameServer::TestGameServer() {
  http.set_handler([this](const TestHttpRequest& req, TestConnection& conn) { return serve_websocket(req, conn); });
}

bool TestGameServer::start(bool tls) { return http.start(tls); }

void TestGameServer::stop() { http.stop(); }

std::string TestGameServer::server_txt() const {
  return "127.0.0.1:" + std::to_string(http.port()) + (http.tls() ? " t" : "") + "\n";
}

// A later call for the same type replaces the exchange; a message already being handled keeps the
// copy it took.
void TestGameServer::on(int type, Exchange exchange) {
  std::lock_guard<std::mutex> lock(mutex_);
  exchanges_[type] = std::move(exchange);
}

void TestGameServer::set_login_script(const std::vector<std::string>& messages) {
  std::lock_guard<std::mutex> lock(mutex_);
  login_script_ = messages;
}

std::vector<std::string> TestGameServer::login_script() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return login_script_;
}

std::vector<std::string> TestGameServer::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

// Entry i is the number of frames that message i of received() came in.
std::vector<int> TestGameServer::received_frames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_frames_;
}

int TestGameServer::count_received(int type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const std::string& m : received_)
    if (m.size() >= 3 && (uint8_t)m[2] == type) n++;
  return n;
}

// Counts from the server's creation, so to wait for a new message pass the old count plus one. The
// deadline is fixed at entry, and other messages waking the wait do not extend it.
bool TestGameServer::wait_received(int type, int count, int timeout_ms) const {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    int n = 0;
    for (const std::string& m : received_)
      if (m.size() >= 3 && (uint8_t)m[2] == type) n++;
    if (n >= count) return true;
    if (changed_.wait_until(lock, until) == std::cv_status::timeout) return false;
  }
}

// Ended sessions are counted too: the list only grows, which keeps a session's index stable.
int TestGameServer::sessions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return (int)sessions_.size();
}

bool TestGameServer::wait_sessions(int n, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return (int)sessions_.size() >= n; });
}

std::shared_ptr<TestGameSession> TestGameServer::session(int index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return index >= 0 && index < (int)sessions_.size() ? sessions_[index] : nullptr;
}

std::shared_ptr<TestGameSession> TestGameServer::last_session() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sessions_.empty() ? nullptr : sessions_.back();
}

void TestGameServer::record(const std::string& message, int frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  received_.push_back(message);
  received_frames_.push_back(frames);
  changed_.notify_all();
}

// Returns false, with nothing written, when the request is not a WebSocket upgrade. Otherwise the
// call lasts as long as the session and returns true, even if the answer could not be written.
bool TestGameServer::serve_websocket(const TestHttpRequest& req, TestConnection& conn) {
  if (req.method != "GET" || req.path != "/") return false;
  std::string upgrade = req.header("Upgrade");
  for (char& c : upgrade) c = (char)std::tolower((unsigned char)c);
  std::string key = req.header("Sec-WebSocket-Key");
  if (upgrade != "websocket" || key.empty() || req.header("Sec-WebSocket-Version") != "13") return false;
  // The accept value: base64 of SHA-1 of the key and the protocol's fixed text.
  std::string keyed = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1((const unsigned char*)keyed.data(), keyed.size(), digest);
  // The 20-byte digest becomes 28 characters and a terminating zero, which EVP_EncodeBlock writes
  // itself.
  char accept[64];
  EVP_EncodeBlock((unsigned char*)accept, digest, SHA_DIGEST_LENGTH);
  std::string answer = std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n") +
                       "Sec-WebSocket-Accept: " + accept + "\r\n\r\n";
  if (!conn.write_all(answer)) return true;
  auto s = std::make_shared<TestGameSession>();
  s->server_ = this;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Listed before the loop runs, so a test can find the session and queue messages at once; the
    // list's pointer keeps it usable after the connection has gone.
    sessions_.push_back(s);
    changed_.notify_all();
  }
  s->run(conn);
  s->ended_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
  }
  return true;
}

// ---- a session ------------------------------------------------------------------------------

void TestGameSession::send(const std::string& message) { send_raw(test_ws_frame(TEST_WS_BINARY, message)); }

// The cuts are byte offsets: 10 bytes cut at 3 and 7 go out as frames of 3, 4 and 3. A cut before
// the previous one gives an empty frame, and one past the end is taken as the end.
void TestGameSession::send_split(const std::string& bytes, const std::vector<size_t>& cuts) {
  std::string raw;
  size_t from = 0;
  std::vector<size_t> at = cuts;
  at.push_back(bytes.size());
  for (size_t i = 0; i < at.size(); i++) {
    size_t to = at[i] < from ? from : at[i] > bytes.size() ? bytes.size() : at[i];
    bool last = i + 1 == at.size();
    raw += test_ws_frame(i == 0 ? TEST_WS_BINARY : TEST_WS_CONT, bytes.substr(from, to - from), last);
    from = to;
  }
  // Queued as one piece, so that no other send can land between the fragments.
  send_raw(raw);
}

void TestGameSession::send_raw(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  outbox_.push_back(bytes);
}

// Messages queued before the loop picks this up are still written ahead of the close frame.
void TestGameSession::close(uint16_t status) {
  std::lock_guard<std::mutex> lock(mutex_);
  close_after_ = true;
  close_status_ = status;
}

// Queued messages still go out first, but no close frame follows. When a close was asked for as
// well, the drop wins.
void TestGameSession::drop() {
  std::lock_guard<std::mutex> lock(mutex_);
  drop_now_ = true;
}

bool TestGameSession::wait_ended(int timeout_ms) const {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!ended_.load()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Returning false ends the session. Control frames may come between the fragments of a message, as
// they leave the message state untouched.
bool TestGameSession::handle_frame(TestConnection& conn, int opcode, bool fin, const std::string& payload) {
  switch (opcode) {
    case TEST_WS_TEXT:
    case TEST_WS_BINARY:
    case TEST_WS_CONT: {
      if ((opcode == TEST_WS_CONT) != in_message_) return false;  // out of order: protocol error
      if (opcode != TEST_WS_CONT) {
        message_.clear();
        message_frames_ = 0;
      }
      message_ += payload;
      message_frames_++;
      in_message_ = !fin;
      if (fin) {
        std::string m = message_;
        // A message too short to hold a type gets -1, which is recorded like the others.
        int type = m.size() >= 3 ? (uint8_t)m[2] : -1;
        if (type == 1 && m.size() == 40) language_ = (uint8_t)m[38];
        if (type == 88 && m.size() == 51) language_ = (uint8_t)m[34];
        if (type == 229 && m.size() == 4) language_ = (uint8_t)m[3];
        // Recorded before it is answered, so a test woken by wait_received may run before the
        // reply is queued.
        server_->record(m, message_frames_);
        TestGameServer::Exchange exchange;
        std::vector<std::string> script;
        {
          // The exchange is copied out and called after the lock is released: exchanges may ask
          // the server for its sessions or received messages, which take this same mutex and would
          // deadlock.
          std::lock_guard<std::mutex> lock(server_->mutex_);
          auto it = server_->exchanges_.find(type);
          if (it != server_->exchanges_.end()) exchange = it->second;
          else if (type == 1 || type == 88) script = server_->login_script_;
        }
        if (exchange) exchange(*this, m);
        for (const std::string& s : script) send(s);
      }
      return true;
    }
    case TEST_WS_PING:
      return conn.write_all(test_ws_frame(TEST_WS_PONG, payload));
    case TEST_WS_PONG:
      pongs_++;
      return true;
    case TEST_WS_CLOSE:
      // The status is high byte first, so 03 E8 reads as 1000; a close without one is kept as 0.
      // The echo below repeats the status but not the reason text.
      client_close_ = payload.size() >= 2 ? ((uint8_t)payload[0] << 8 | (uint8_t)payload[1]) : 0;
      conn.write_all(test_ws_frame(TEST_WS_CLOSE, payload.substr(0, 2)));
      return false;
    default:
      return false;
  }
}

void TestGameSession::run(TestConnection& conn) {
  // Bytes already held from the connection are parsed before anything new is read.
  std::string in = conn.pending;
  for (;;) {
    if (conn.stopping && conn.stopping->load()) return;
    // What the test queued, written from this thread only.
    std::deque<std::string> out;
    bool close_now, drop_now;
    uint16_t status;
    {
      // Only the swap and the flags are under the lock; the writes come after it, so a slow client
      // does not block threads that call send.
      std::lock_guard<std::mutex> lock(mutex_);
      out.swap(outbox_);
      close_now = close_after_;
      drop_now = drop_now_;
      status = close_status_;
    }
    for (const std::string& o : out)
      if (!conn.write_all(o)) return;
    if (drop_now) {
      shutdown(conn.fd, SHUT_RDWR);
      return;
    }
    if (close_now) {
      conn.write_all(test_ws_frame(TEST_WS_CLOSE, std::string{(char)(status >> 8), (char)(status & 0xFF)}));
      return;
    }
    // Whole client frames: masked, with their lengths checked before use.
    for (;;) {
      // In this loop a break means the frame is not complete yet and more bytes are needed, while
      // a return ends the session.
      if (in.size() < 2) break;
      const uint8_t* h = (const uint8_t*)in.data();
      bool fin = h[0] & 0x80;
      int opcode = h[0] & 0x0F;
      if (!(h[1] & 0x80)) return;  // a client frame must be masked
      uint64_t len = h[1] & 0x7F;
      size_t head = 2;
      if (len == 126) head = 4;
      if (len == 127) head = 10;
      // The 4 mask bytes follow the 2, 4 or 10 header bytes. A 300-byte payload has a header of 4,
      // so the frame is whole at 308 bytes.
      if (in.size() < head + 4) break;
      if (head == 4) len = (uint64_t)h[2] << 8 | h[3];
      if (head == 10) {
        len = 0;
        for (int i = 0; i < 8; i++) len = len << 8 | h[2 + i];
      }
      // The limit of 16 MiB must come before the sum below, which a huge 64-bit length would wrap
      // round to a small number.
      if (len > (1u << 24)) return;
      if (in.size() < head + 4 + len) break;
      std::string payload = in.substr(head + 4, (size_t)len);
      for (size_t i = 0; i < payload.size(); i++) payload[i] = (char)(payload[i] ^ in[head + (i & 3)]);
      in.erase(0, head + 4 + (size_t)len);
      if (!handle_frame(conn, opcode, fin, payload)) return;
    }
    // More bytes, waiting a little at a time so that queued sends go out promptly.
    bool ready = conn.ssl && SSL_pending((SSL*)conn.ssl) > 0;
    // OpenSSL may already hold decrypted bytes that poll cannot see on the socket; waiting then
    // would delay a frame that has already arrived.
    if (!ready) {
      pollfd p{conn.fd, POLLIN, 0};
      int r = poll(&p, 1, 10);
      if (r < 0 && errno != EINTR) return;
      // A timeout or an interrupted wait goes back to the top, where the stop flag and the queue
      // are looked at again.
      if (r <= 0) continue;
    }
    char buf[16384];
    long n;
    if (conn.ssl) {
      n = SSL_read((SSL*)conn.ssl, buf, sizeof buf);
      if (n <= 0) {
        int e = SSL_get_error((SSL*)conn.ssl, (int)n);
        // These two mean that no whole TLS record is ready yet, not that the connection failed.
        if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) continue;
        return;
      }
    } else {
      n = recv(conn.fd, buf, sizeof buf, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
    }
    in.append(buf, (size_t)n);
  }
}

std::string test_received_types(const TestGameServer& server) {
  std::string s;
  for (const std::string& m : server.received()) s += std::to_string(m.size() >= 3 ? (uint8_t)m[2] : -1) + " ";
  return s;
}

// The i-th login received is matched with session i, so nicks are right only while clients log in
// once each and in the order they connected.
void test_game_server_add_players(TestGameServer& server, const std::function<bool(TestGameSession*)>& known,
                                  const std::u16string& fallback,
                                  const std::function<void(std::shared_ptr<TestGameSession>, int, const std::u16string&)>& add) {
  std::vector<std::u16string> nicks;
  for (const std::string& r : server.received()) {
    TestLogin login = test_parse_login(r);
    if (login.ok) nicks.push_back(login.nick);
  }
  for (int i = 0; i < server.sessions(); i++) {
    std::shared_ptr<TestGameSession> held = server.session(i);
    // Skipped sessions still use up their index, so the later ones keep their own number and nick.
    if (!held || held->ended() || known(held.get())) continue;
    // Without a login nick the name is the fallback and the last digit of the index: session 12
    // with "Worker" becomes "Worker2".
    std::u16string nick = i < (int)nicks.size() && !nicks[i].empty()
                              ? nicks[i]
                              : fallback + std::u16string(1, (char16_t)(u'0' + i % 10));
    add(held, i, nick);
  }
}
