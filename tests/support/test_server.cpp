/*
 * Serves HTTP/1.1 on the loopback interface with one accepting thread and one worker thread per
 * connection. A worker does the TLS handshake when there is a context, reads the request head,
 * counts the path, offers the request to the handler and otherwise sends the stored answer. mutex_
 * guards the answers, counts, handler, worker list and open sockets, so a test may change answers
 * while the server runs. The atomic stopping_ is polled by the waiting loops, which lets stop()
 * end them. The certificates are made once per process, and start(true) fails when they could not
 * be.
 */
#include "support/test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

// ---- the test certificate authority ------------------------------------------------------

namespace {
// ok turns true only after every openssl command has succeeded. The paths are filled in earlier,
// so a path that is set does not prove that its file exists.
struct TestTlsFiles {
  std::string dir, ca, cert, key;
  bool ok = false;
};

// call_once makes the first caller do the work while other threads wait. A failure is kept too:
// later calls return the same struct with ok false and do not try again.
TestTlsFiles& test_tls_files() {
  static TestTlsFiles files;
  static std::once_flag once;
  std::call_once(once, [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "dvtls-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    files.dir = tmpl;
    files.ca = files.dir + "/ca.pem";
    files.cert = files.dir + "/server.pem";
    files.key = files.dir + "/server.key";
    // Registered after the static struct was built, so it runs before that struct is destroyed and
    // dir can still be read.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(test_tls_files().dir, ec);
    });
    {
      // The enclosing block closes the stream, and so flushes it, before openssl reads the file.
      std::ofstream ext(files.dir + "/server.ext");
      ext << "basicConstraints=CA:FALSE\n"
             "keyUsage=critical,digitalSignature,keyEncipherment\n"
             "extendedKeyUsage=serverAuth\n"
             "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
    }
    const std::string d = "'" + files.dir + "'";
    // The order matters, since each command reads files that earlier ones wrote: authority key,
    // authority certificate, server key, signing request, signed certificate.
    const std::string cmds[] = {
        "openssl ecparam -name prime256v1 -genkey -noout -out " + d + "/ca.key",
        "openssl req -x509 -new -key " + d + "/ca.key -sha256 -days 3 -subj '/CN=Dunvarrowick Test CA'"
            " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign -out " + d +
            "/ca.pem",
        "openssl ecparam -name prime256v1 -genkey -noout -out " + d + "/server.key",
        "openssl req -new -key " + d + "/server.key -subj /CN=localhost -out " + d + "/server.csr",
        "openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d + "/ca.key -CAcreateserial" +
            " -days 3 -sha256 -extfile " + d + "/server.ext -out " + d + "/server.pem",
    };
    for (const std::string& cmd : cmds)
      if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0) return;
    files.ok = true;
  });
  return files;
}
}  // namespace

std::string test_tls_ca_file() {
  TestTlsFiles& f = test_tls_files();
  if (!f.ok) return "";
  setenv("SSL_CERT_FILE", f.ca.c_str(), 1);
  return f.ca;
}

int test_closed_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = 0;
  // Port 0 asks the system for a free port and getsockname reads which one it chose. The result is
  // 0 when either call fails.
  if (bind(fd, (sockaddr*)&a, sizeof a) == 0 && getsockname(fd, (sockaddr*)&a, &len) == 0) port = ntohs(a.sin_port);
  close(fd);
  return port;
}

std::string test_sha256_hex(const std::string& bytes) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256((const unsigned char*)bytes.data(), bytes.size(), d);
  char hex[2 * SHA256_DIGEST_LENGTH + 1];
  // Each call writes two digits and a terminator, which the next call overwrites; the last
  // terminator lands in the extra byte of hex.
  for (int i = 0; i < SHA256_DIGEST_LENGTH; i++) std::snprintf(hex + 2 * i, 3, "%02x", d[i]);
  return hex;
}

std::string test_latest_txt(uint32_t build, const std::string& exe, const std::string& data) {
  return "DVUP " + std::to_string(build) + " 0 " + std::to_string(exe.size()) + " " + test_sha256_hex(exe) + " " +
         std::to_string(data.size()) + " " + test_sha256_hex(data) + "\n";
}

// ---- requests and connections ------------------------------------------------------------

static bool test_same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // tolower is undefined for negative values, hence the casts to unsigned char.
  for (size_t i = 0; i < a.size(); i++)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  return true;
}

std::string TestHttpRequest::header(const std::string& name) const {
  for (const auto& h : headers)
    if (test_same_name(h.first, name)) return h.second;
  return "";
}

bool TestConnection::write_all(const void* data, size_t len) {
  const char* p = (const char*)data;
  while (len > 0) {
    long w;
    // SSL_write takes an int length, so a piece is capped at 1 MiB: a body of 2.5 MiB needs at
    // least three writes.
    if (ssl) w = SSL_write((SSL*)ssl, p, (int)(len > (1u << 20) ? (1u << 20) : len));
    else w = send(fd, p, len, MSG_NOSIGNAL);
    if (w <= 0) return false;
    p += w;
    len -= (size_t)w;
  }
  return true;
}

long TestConnection::read_some(void* buf, size_t cap, int timeout_ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // Bytes that OpenSSL has already decrypted are invisible to poll on the socket, so waiting for
  // them there could time out with data at hand.
  while (!(ssl && SSL_pending((SSL*)ssl) > 0)) {
    if (stopping && stopping->load()) return -1;
    pollfd p{fd, POLLIN, 0};
    // Waits in slices of 20 ms so that a stop is noticed soon. The deadline is checked after the
    // slice, so even a time-out of 0 polls once.
    int r = poll(&p, 1, 20);
    if (r > 0) break;
    if (r < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= until) return -1;
  }
  if (ssl) {
    int r = SSL_read((SSL*)ssl, buf, (int)cap);
    if (r > 0) return r;
    // Only an orderly TLS close counts as the peer closing; other failures give -1.
    return SSL_get_error((SSL*)ssl, r) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
  }
  long r = recv(fd, buf, cap, 0);
  return r < 0 ? -1 : r;
}

// ---- the server --------------------------------------------------------------------------

bool TestServer::start(bool tls) {
  if (listen_fd_ >= 0) return false;
  // SSL_write has no counterpart to MSG_NOSIGNAL, so a client that hangs up could otherwise kill
  // the whole test process.
  signal(SIGPIPE, SIG_IGN);
  // A proxy in the environment must not carry the loopback requests.
  setenv("no_proxy", "localhost,127.0.0.1", 1);
  setenv("NO_PROXY", "localhost,127.0.0.1", 1);
  tls_ = tls;
  if (tls) {
    if (test_tls_ca_file().empty()) return false;
    const TestTlsFiles& f = test_tls_files();
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) return false;
    if (SSL_CTX_use_certificate_chain_file(ctx, f.cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, f.key.c_str(), SSL_FILETYPE_PEM) != 1) {
      SSL_CTX_free(ctx);
      return false;
    }
    ctx_ = ctx;
  }
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(fd, (sockaddr*)&a, sizeof a) != 0 || listen(fd, 64) != 0 || getsockname(fd, (sockaddr*)&a, &len) != 0) {
    close(fd);
    return false;
  }
  // The socket and the cleared stop flag must be in place before the thread starts, because
  // accept_loop reads both at once.
  listen_fd_ = fd;
  port_ = ntohs(a.sin_port);
  stopping_ = false;
  acceptor_ = std::thread([this] { accept_loop(); });
  return true;
}

// The acceptor is joined first, so no worker can be added after the list is taken. Must not be
// called from a handler, as it joins the thread that runs the handler.
void TestServer::stop() {
  if (listen_fd_ < 0) return;
  stopping_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  close(listen_fd_);
  listen_fd_ = -1;
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Shutting down wakes workers blocked on a socket, while closing it stays with the worker that
    // owns it.
    for (int fd : open_fds_) shutdown(fd, SHUT_RDWR);
    workers.swap(workers_);
  }
  // Joined without the lock, because each worker takes mutex_ to finish. The TLS context is freed
  // only after this, when no worker can still use it.
  for (std::thread& t : workers) t.join();
  if (ctx_) SSL_CTX_free((SSL_CTX*)ctx_);
  ctx_ = nullptr;
}

void TestServer::set_file(const std::string& path, const std::string& bytes) {
  TestAnswer a;
  a.body = bytes;
  set_answer(path, a);
}

void TestServer::set_answer(const std::string& path, const TestAnswer& answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_[path] = answer;
}

void TestServer::remove(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.erase(path);
}

void TestServer::set_handler(Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = std::move(handler);
}

int TestServer::requests(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

std::string TestServer::last_user_agent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_agent_;
}

void TestServer::accept_loop() {
  while (!stopping_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    open_fds_.push_back(fd);
    // A finished thread stays in workers_ until stop() joins it.
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void TestServer::serve(int fd) {
  TestConnection conn;
  conn.fd = fd;
  conn.stopping = &stopping_;
  SSL* ssl = nullptr;
  bool ok = true;
  if (ctx_) {
    // The handshake blocks; a receive limit keeps a silent client from holding it forever.
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ssl = SSL_new((SSL_CTX*)ctx_);
    SSL_set_fd(ssl, fd);
    ok = SSL_accept(ssl) == 1;
    conn.ssl = ssl;
  }
  // The request head.
  std::string head;
  // The 5 seconds apply to each read, not to the whole head.
  while (ok && head.find("\r\n\r\n") == std::string::npos) {
    char buf[4096];
    long n = conn.read_some(buf, sizeof buf, 5000);
    if (n <= 0 || head.size() > 65536) ok = false;
    else head.append(buf, (size_t)n);
  }
  if (ok) {
    size_t end = head.find("\r\n\r\n");
    conn.pending = head.substr(end + 4);
    head.resize(end);
    TestHttpRequest req;
    size_t line_end = head.find("\r\n");
    std::string line = head.substr(0, line_end);
    // The path lies between the first and the last space: "GET /a HTTP/1.1" gives "GET" and "/a".
    // With fewer than two spaces both stay empty, and answer() sends 404.
    size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    if (sp1 != std::string::npos && sp2 > sp1) {
      req.method = line.substr(0, sp1);
      req.path = line.substr(sp1 + 1, sp2 - sp1 - 1);
    }
    size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
      size_t e = head.find("\r\n", pos);
      // The last header has no line end, since the blank line was cut off with the terminator.
      if (e == std::string::npos) e = head.size();
      std::string h = head.substr(pos, e - pos);
      size_t colon = h.find(':');
      if (colon != std::string::npos) {
        size_t v = colon + 1;
        while (v < h.size() && h[v] == ' ') v++;
        req.headers.emplace_back(h.substr(0, colon), h.substr(v));
      }
      pos = e + 2;
    }
    Handler handler;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      counts_[req.path]++;
      last_agent_ = req.header("User-Agent");
      // Copied under the lock but called outside it, so a handler that keeps its connection does
      // not block other workers or the setters.
      handler = handler_;
    }
    if (!handler || !handler(req, conn)) answer(conn, req);
  }
  if (ssl) {
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The descriptor leaves the list and is closed under one lock; otherwise stop() could shut
    // down a number the system had already given to another socket.
    for (size_t i = 0; i < open_fds_.size(); i++)
      if (open_fds_[i] == fd) {
        open_fds_.erase(open_fds_.begin() + (long)i);
        break;
      }
    close(fd);
  }
}

bool TestServer::answer(TestConnection& conn, const TestHttpRequest& req) {
  TestAnswer a;
  bool found;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = answers_.find(req.path);
    found = req.method == "GET" && it != answers_.end();
    if (found) a = it->second;
  }
  if (!found) {
    a = TestAnswer();
    a.status = 404;
  }
  // Sleeps in steps of 10 ms so that a stop cuts the delay short; 25 ms becomes three steps.
  for (int waited = 0; waited < a.delay_ms && !stopping_; waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (a.status != 200 && a.body.empty()) a.body = "not here\n";
  const char* reason = a.status == 200 ? "OK" : a.status == 404 ? "Not Found" : "Error";
  std::string head = "HTTP/1.1 " + std::to_string(a.status) + " " + reason +
                     "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(a.body.size()) +
                     "\r\nConnection: close\r\n\r\n";
  if (!conn.write_all(head)) return false;
  // With short_body 10 and a body of 100 bytes the head announces 100 and 10 are sent. A value at
  // or above the body's size sends it whole.
  size_t send = a.short_body >= 0 && (size_t)a.short_body < a.body.size() ? (size_t)a.short_body : a.body.size();
  return conn.write_all(a.body.data(), send);
}
