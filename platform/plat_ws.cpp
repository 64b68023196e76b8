// The game server's WebSocket on libcurl: libcurl makes the connection (name look-up, TCP, the
// proxy's tunnel, verified TLS) and stops there (CONNECT_ONLY); the upgrade request and the
// frames are ours, sent and received through curl_easy_send and curl_easy_recv. Debian 12's
// libcurl has no WebSocket of its own.
//
// Two threads use one connection: the socket thread receives, the main thread sends and shuts
// down. libcurl's handle takes one call at a time, so every send and receive call holds `io`,
// briefly: the socket is non-blocking and a call that would wait returns at once. Waiting is done
// in poll() on the socket and an eventfd with no lock held; a shutdown writes the eventfd, which
// wakes the receiver for good. A frame is written whole before the next one starts (`wire`); a
// pong or a close echo that the receiver cannot write at once because a frame is on its way is
// written by the sender right after that frame.
#include "platform/plat.h"
#include "platform/plat_curl.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

namespace {

enum {
  WS_IN_CAP = 16384,         // bytes read from the socket and not yet parsed
  WS_HEAD_MAX = 8192,        // the longest upgrade answer taken
  WS_FRAME_HEAD_MAX = 14,    // 2 + 8 length bytes + 4 mask bytes
  WS_CONTROL_MAX = 125,      // a control frame's payload
  WS_POLL_SLICE_MS = 200,    // how often a connect in progress asks whether it is still wanted
};
enum { WS_OP_CONT = 0, WS_OP_TEXT = 1, WS_OP_BINARY = 2, WS_OP_CLOSE = 8, WS_OP_PING = 9, WS_OP_PONG = 10 };

// Error numbers of the upgrade's own steps (libcurl's codes stay below them).
enum {
  WS_ERR_BAD_ADDRESS = 1000,
  WS_ERR_NO_LIBRARY = 1001,
  WS_ERR_SEND_REQUEST = 1002,
  WS_ERR_NO_ANSWER = 1003,
  WS_ERR_NOT_UPGRADED = 1004,
  WS_ERR_BAD_ACCEPT = 1005,
  WS_ERR_CANCELLED = 1006,
  WS_ERR_RESOURCES = 1007,
};

using WsClock = std::chrono::steady_clock;

}  // namespace

struct PlatWs {
  CURL* curl = nullptr;
  curl_socket_t fd = CURL_SOCKET_BAD;
  int wake_fd = -1;
  std::mutex io;    // held around every curl_easy_send / curl_easy_recv
  std::mutex wire;  // held while one frame is being written
  std::atomic<bool> shut{false};
  std::atomic<bool> broken{false};  // a frame was cut short: nothing more may be written

  // A control frame (pong, close echo) the receiver could not write at once, masked and ready.
  std::mutex control_lock;
  std::atomic<bool> control_pending{false};
  uint8_t control[WS_FRAME_HEAD_MAX + WS_CONTROL_MAX];
  size_t control_len = 0;

  // The outgoing frame of plat_ws_send, built under `wire`.
  uint8_t out[(size_t)WS_FRAME_HEAD_MAX + (size_t)PLAT_WS_SEND_MAX];

  // Receiving (the opening thread only).
  uint8_t in[WS_IN_CAP];
  size_t in_pos = 0, in_len = 0;  // unparsed bytes are in[in_pos, in_len)
  uint64_t payload_left = 0;      // bytes of the current data frame still to deliver
  bool in_message = false;        // a fragmented data message has begun and not ended
};

static thread_local char s_ws_error[160];

static void ws_set_error(const char* text) { std::snprintf(s_ws_error, sizeof s_ws_error, "%s", text); }

const char* plat_ws_last_error() { return s_ws_error; }

// ---- the socket, under `io` -----------------------------------------------------------------

// One non-blocking send call: bytes written (0 when the socket would wait), -1 on failure.
static long ws_send_some(PlatWs* ws, const uint8_t* p, size_t n) {
  size_t sent = 0;
  CURLcode r;
  {
    std::lock_guard<std::mutex> lock(ws->io);
    r = curl_easy_send(ws->curl, p, n, &sent);
  }
  if (r == CURLE_OK) return (long)sent;
  if (r == CURLE_AGAIN) return 0;
  return -1;
}

// One non-blocking receive call: bytes read, 0 when nothing is waiting, -1 on failure, -2 when
// the peer closed the connection.
static long ws_recv_some(PlatWs* ws, uint8_t* p, size_t cap) {
  size_t got = 0;
  CURLcode r;
  {
    std::lock_guard<std::mutex> lock(ws->io);
    r = curl_easy_recv(ws->curl, p, cap, &got);
  }
  if (r == CURLE_AGAIN) return 0;
  if (r != CURLE_OK) return -1;
  return got == 0 ? -2 : (long)got;
}

// Waits until the socket is ready for the events, the wake-up event fires (false), or
// timeout_ms passes (-1: no limit). True when the socket is ready.
static bool ws_wait(PlatWs* ws, short events, int timeout_ms) {
  pollfd p[2] = {{(int)ws->fd, events, 0}, {ws->wake_fd, POLLIN, 0}};
  int count = ws->wake_fd >= 0 ? 2 : 1;
  for (;;) {
    int r = poll(p, (nfds_t)count, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    if (count == 2 && (p[1].revents & POLLIN)) return false;
    return true;
  }
}

static int ws_ms_left(WsClock::time_point until) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - WsClock::now()).count();
  return left > 0 ? (int)left : 0;
}

// Writes all n bytes, waiting at most timeout_ms in all for the socket to take them; a wake-up
// (shutdown) ends the wait. False when not everything was written.
static bool ws_write_all(PlatWs* ws, const uint8_t* p, size_t n, int timeout_ms) {
  auto until = WsClock::now() + std::chrono::milliseconds(timeout_ms);
  while (n > 0) {
    long w = ws_send_some(ws, p, n);
    if (w < 0) return false;
    p += w;
    n -= (size_t)w;
    if (n == 0) break;
    if (w == 0) {
      int left = ws_ms_left(until);
      if (left == 0 || !ws_wait(ws, POLLOUT, left)) return false;
    }
  }
  return true;
}

// ---- frames -----------------------------------------------------------------------------------

// A client frame: FIN, the opcode, the mask bit with the length, the mask, the masked payload.
static size_t ws_build_frame(uint8_t* out, int opcode, const uint8_t* payload, size_t n) {
  size_t h = 0;
  out[h++] = (uint8_t)(0x80 | opcode);
  if (n < 126) {
    out[h++] = (uint8_t)(0x80 | n);
  } else if (n <= 0xFFFF) {
    out[h++] = 0x80 | 126;
    out[h++] = (uint8_t)(n >> 8);
    out[h++] = (uint8_t)n;
  } else {
    out[h++] = 0x80 | 127;
    for (int i = 7; i >= 0; i--) out[h++] = (uint8_t)((uint64_t)n >> (8 * i));
  }
  uint8_t mask[4];
  if (RAND_bytes(mask, 4) != 1) {
    // The mask only keeps proxies from mistaking frames for requests; the clock will do.
    uint64_t t = (uint64_t)WsClock::now().time_since_epoch().count();
    std::memcpy(mask, &t, 4);
  }
  std::memcpy(out + h, mask, 4);
  h += 4;
  for (size_t i = 0; i < n; i++) out[h + i] = payload[i] ^ mask[i & 3];
  return h + n;
}

// Writes the waiting control frame. The caller holds `wire`.
static void ws_flush_control_locked(PlatWs* ws) {
  uint8_t frame[sizeof ws->control];
  size_t n;
  {
    std::lock_guard<std::mutex> lock(ws->control_lock);
    if (!ws->control_pending.load()) return;
    n = ws->control_len;
    std::memcpy(frame, ws->control, n);
    ws->control_pending.store(false);
  }
  if (ws->broken.load()) return;
  if (!ws_write_all(ws, frame, n, PLAT_WS_TIMEOUT_MS)) ws->broken.store(true);
}

// Writes a waiting control frame when the wire is free; otherwise the thread that holds the
// wire writes it after its frame. Checked again after every release, so none is left behind.
static void ws_try_flush_control(PlatWs* ws) {
  while (ws->control_pending.load()) {
    if (!ws->wire.try_lock()) return;
    ws_flush_control_locked(ws);
    ws->wire.unlock();
  }
}

// Queues a control frame from the receiver (a later pong replaces an unsent one).
static void ws_queue_control(PlatWs* ws, int opcode, const uint8_t* payload, size_t n) {
  {
    std::lock_guard<std::mutex> lock(ws->control_lock);
    ws->control_len = ws_build_frame(ws->control, opcode, payload, n);
    ws->control_pending.store(true);
  }
  ws_try_flush_control(ws);
}

static std::atomic<int32_t> s_fail_sends{0};

void plat_test_fail_ws_sends(int32_t n) { s_fail_sends.store(n); }

bool plat_ws_send(PlatWs* ws, const void* data, size_t len) {
  if (!ws || len > PLAT_WS_SEND_MAX || ws->shut.load() || ws->broken.load()) return false;
  if (s_fail_sends.load() > 0 && s_fail_sends.fetch_sub(1) > 0) {
    ws->broken.store(true);
    return false;
  }
  bool ok;
  {
    std::lock_guard<std::mutex> lock(ws->wire);
    size_t n = ws_build_frame(ws->out, WS_OP_BINARY, (const uint8_t*)data, len);
    ok = !ws->broken.load() && ws_write_all(ws, ws->out, n, PLAT_WS_TIMEOUT_MS);
    if (!ok) ws->broken.store(true);
    else ws_flush_control_locked(ws);
  }
  ws_try_flush_control(ws);
  return ok;
}

void plat_ws_shutdown(PlatWs* ws, uint16_t status) {
  if (!ws || ws->shut.exchange(true)) return;
  // The close frame only when the wire is free and the socket takes it whole at once: a shutdown
  // never waits, and the connection is dropped right after anyway.
  if (!ws->broken.load() && ws->wire.try_lock()) {
    uint8_t code[2] = {(uint8_t)(status >> 8), (uint8_t)status};
    uint8_t frame[WS_FRAME_HEAD_MAX + 2];
    size_t n = ws_build_frame(frame, WS_OP_CLOSE, code, 2);
    if (!ws_write_all(ws, frame, n, 0)) ws->broken.store(true);
    ws->wire.unlock();
  }
  uint64_t one = 1;
  ssize_t w = write(ws->wake_fd, &one, sizeof one);
  (void)w;
}

// ---- receiving ---------------------------------------------------------------------------------

// Reads more bytes into the input buffer, waiting while the server is silent. 1 when some came,
// PLAT_WS_CLOSED after a shutdown, PLAT_WS_FAILED when the connection broke.
static int32_t ws_fill(PlatWs* ws) {
  if (ws->in_pos > 0) {
    std::memmove(ws->in, ws->in + ws->in_pos, ws->in_len - ws->in_pos);
    ws->in_len -= ws->in_pos;
    ws->in_pos = 0;
  }
  if (ws->in_len == sizeof ws->in) return PLAT_WS_FAILED;  // cannot happen: frames are parsed in pieces
  for (;;) {
    if (ws->shut.load()) return PLAT_WS_CLOSED;
    // Always ask the connection first: TLS may hold bytes already taken off the socket.
    long r = ws_recv_some(ws, ws->in + ws->in_len, sizeof ws->in - ws->in_len);
    if (r > 0) {
      ws->in_len += (size_t)r;
      return 1;
    }
    if (r < 0) return PLAT_WS_FAILED;
    if (!ws_wait(ws, POLLIN, -1)) return ws->shut.load() ? PLAT_WS_CLOSED : PLAT_WS_FAILED;
  }
}

int32_t plat_ws_receive(PlatWs* ws, void* buf, size_t cap, size_t* got) {
  *got = 0;
  if (!ws || cap == 0) return PLAT_WS_FAILED;
  for (;;) {
    if (ws->shut.load()) return PLAT_WS_CLOSED;
    size_t avail = ws->in_len - ws->in_pos;
    // Inside a data frame: hand over what is here.
    if (ws->payload_left > 0) {
      if (avail > 0) {
        size_t n = avail;
        if ((uint64_t)n > ws->payload_left) n = (size_t)ws->payload_left;
        if (n > cap) n = cap;
        std::memcpy(buf, ws->in + ws->in_pos, n);
        ws->in_pos += n;
        ws->payload_left -= n;
        *got = n;
        return PLAT_WS_DATA;
      }
    } else if (avail >= 2) {
      // A frame's head: every field is checked before anything is taken from it.
      const uint8_t* h = ws->in + ws->in_pos;
      bool fin = (h[0] & 0x80) != 0;
      int opcode = h[0] & 0x0F;
      uint64_t len = h[1] & 0x7F;
      size_t head = 2;
      if (len == 126) head = 4;
      else if (len == 127) head = 10;
      // Reserved bits (no extension was agreed) and a masked frame from a server break the
      // protocol.
      if ((h[0] & 0x70) != 0 || (h[1] & 0x80) != 0) return PLAT_WS_FAILED;
      if (avail >= head) {
        if (head == 4) len = ((uint64_t)h[2] << 8) | h[3];
        if (head == 10) {
          len = 0;
          for (int i = 0; i < 8; i++) len = (len << 8) | h[2 + i];
          if (len >> 63) return PLAT_WS_FAILED;
        }
        bool control = (opcode & 0x8) != 0;
        if (control) {
          if (!fin || len > WS_CONTROL_MAX) return PLAT_WS_FAILED;
          if (opcode != WS_OP_CLOSE && opcode != WS_OP_PING && opcode != WS_OP_PONG) return PLAT_WS_FAILED;
          if (avail >= head + len) {
            const uint8_t* payload = h + head;
            ws->in_pos += head + (size_t)len;
            if (opcode == WS_OP_PING) {
              ws_queue_control(ws, WS_OP_PONG, payload, (size_t)len);
            } else if (opcode == WS_OP_CLOSE) {
              // Echo the status (or none) and end the stream.
              ws_queue_control(ws, WS_OP_CLOSE, payload, len >= 2 ? 2 : 0);
              return PLAT_WS_CLOSED;
            }
            continue;
          }
        } else {
          if (opcode == WS_OP_CONT) {
            if (!ws->in_message) return PLAT_WS_FAILED;
          } else if (opcode == WS_OP_TEXT || opcode == WS_OP_BINARY) {
            if (ws->in_message) return PLAT_WS_FAILED;
          } else {
            return PLAT_WS_FAILED;
          }
          ws->in_message = !fin;
          ws->in_pos += head;
          ws->payload_left = len;
          continue;
        }
      }
    }
    int32_t r = ws_fill(ws);
    if (r != 1) return r;
  }
}

// ---- opening ----------------------------------------------------------------------------------

struct WsCancel {
  bool (*fn)(void*);
  void* arg;
};

static int ws_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  WsCancel* c = (WsCancel*)user;
  return c->fn && c->fn(c->arg) ? 1 : 0;
}

static bool ws_same_text(const char* a, size_t n, const char* b) {
  if (std::strlen(b) != n) return false;
  for (size_t i = 0; i < n; i++) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = (char)(x + 32);
    if (y >= 'A' && y <= 'Z') y = (char)(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The value of a header in the answer's head ([head, end) without the final blank line), or
// nullptr; *n is its length without surrounding blanks.
static const char* ws_header(const char* head, const char* end, const char* name, size_t* n) {
  const char* line = head;
  while (line < end) {
    const char* eol = line;
    while (eol < end && !(eol[0] == '\r' && eol + 1 < end && eol[1] == '\n')) eol++;
    const char* colon = line;
    while (colon < eol && *colon != ':') colon++;
    if (colon < eol && line != head && ws_same_text(line, (size_t)(colon - line), name)) {
      const char* v = colon + 1;
      const char* ve = eol;
      while (v < ve && (*v == ' ' || *v == '\t')) v++;
      while (ve > v && (ve[-1] == ' ' || ve[-1] == '\t')) ve--;
      *n = (size_t)(ve - v);
      return v;
    }
    line = eol + 2;
  }
  return nullptr;
}

// True when the comma-separated list holds the token (without case).
static bool ws_list_has(const char* v, size_t n, const char* token) {
  size_t i = 0;
  while (i < n) {
    while (i < n && (v[i] == ' ' || v[i] == ',' || v[i] == '\t')) i++;
    size_t s = i;
    while (i < n && v[i] != ',') i++;
    size_t e = i;
    while (e > s && (v[e - 1] == ' ' || v[e - 1] == '\t')) e--;
    if (e > s && ws_same_text(v + s, e - s, token)) return true;
  }
  return false;
}

static PlatWs* ws_open_fail(PlatWs* ws, uint32_t* error, uint32_t code, const char* why) {
  *error = code;
  ws_set_error(why);
  if (ws) plat_ws_close(ws);
  return nullptr;
}

PlatWs* plat_ws_open(const char* host, int32_t port, bool tls, bool (*cancel)(void*), void* cancel_arg,
                     uint32_t* error) {
  *error = 0;
  s_ws_error[0] = 0;
  if (!host || port < 1 || port > 65535 || !plat_curl_host_ok(host))
    return ws_open_fail(nullptr, error, WS_ERR_BAD_ADDRESS, "bad host or port");
  if (!plat_curl_global_init()) return ws_open_fail(nullptr, error, WS_ERR_NO_LIBRARY, "no HTTP library");

  PlatWs* ws = new (std::nothrow) PlatWs;
  if (!ws) return ws_open_fail(nullptr, error, WS_ERR_RESOURCES, "out of memory");
  ws->wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ws->curl = curl_easy_init();
  if (ws->wake_fd < 0 || !ws->curl) return ws_open_fail(ws, error, WS_ERR_RESOURCES, "no connection handle");

  // The connection: an http(s) address so that libcurl does the proxy's tunnel and TLS; it
  // stops once connected, and the upgrade is sent by hand below.
  char url[400];
  std::snprintf(url, sizeof url, "%s://%s:%d/", tls ? "https" : "http", host, (int)port);
  char detail[CURL_ERROR_SIZE] = {};
  WsCancel c = {cancel, cancel_arg};
  CURL* curl = ws->curl;
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(curl, CURLOPT_URL, url);
  plat_curl_common_options(curl);
  curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ws_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &c);
  CURLcode res = curl_easy_perform(curl);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, (char*)nullptr);
  if (res == CURLE_ABORTED_BY_CALLBACK) return ws_open_fail(ws, error, WS_ERR_CANCELLED, "cancelled");
  if (res != CURLE_OK) return ws_open_fail(ws, error, (uint32_t)res, detail[0] ? detail : curl_easy_strerror(res));
  curl_socket_t fd = CURL_SOCKET_BAD;
  if (curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &fd) != CURLE_OK || fd == CURL_SOCKET_BAD)
    return ws_open_fail(ws, error, WS_ERR_RESOURCES, "no socket");
  ws->fd = fd;

  // The upgrade request, with a fresh key.
  uint8_t nonce[16];
  if (RAND_bytes(nonce, sizeof nonce) != 1) return ws_open_fail(ws, error, WS_ERR_RESOURCES, "no random bytes");
  char key[32];
  EVP_EncodeBlock((unsigned char*)key, nonce, sizeof nonce);  // 24 characters and a zero
  char request[600];
  int n = std::snprintf(request, sizeof request,
                        "GET / HTTP/1.1\r\nHost: %s:%d\r\nUser-Agent: Dunvarrowick\r\nUpgrade: websocket\r\n"
                        "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n",
                        host, (int)port, key);
  if (n <= 0 || (size_t)n >= sizeof request) return ws_open_fail(ws, error, WS_ERR_BAD_ADDRESS, "address too long");
  if (!ws_write_all(ws, (const uint8_t*)request, (size_t)n, PLAT_WS_TIMEOUT_MS))
    return ws_open_fail(ws, error, WS_ERR_SEND_REQUEST, "upgrade request not sent");

  // The answer's head, within the receive time-out; bytes after it are the first frames.
  auto until = WsClock::now() + std::chrono::milliseconds(PLAT_WS_TIMEOUT_MS);
  size_t head_end = 0;
  while (head_end == 0) {
    for (size_t i = 3; i < ws->in_len; i++) {
      if (ws->in[i - 3] == '\r' && ws->in[i - 2] == '\n' && ws->in[i - 1] == '\r' && ws->in[i] == '\n') {
        head_end = i + 1;
        break;
      }
    }
    if (head_end) break;
    if (ws->in_len >= WS_HEAD_MAX) return ws_open_fail(ws, error, WS_ERR_NO_ANSWER, "upgrade answer too long");
    long r = ws_recv_some(ws, ws->in + ws->in_len, WS_HEAD_MAX - ws->in_len);
    if (r > 0) {
      ws->in_len += (size_t)r;
      continue;
    }
    if (r < 0) return ws_open_fail(ws, error, WS_ERR_NO_ANSWER, "connection closed before the upgrade");
    if (cancel && cancel(cancel_arg)) return ws_open_fail(ws, error, WS_ERR_CANCELLED, "cancelled");
    int left = ws_ms_left(until);
    if (left == 0) return ws_open_fail(ws, error, WS_ERR_NO_ANSWER, "no upgrade answer in time");
    ws_wait(ws, POLLIN, left < WS_POLL_SLICE_MS ? left : WS_POLL_SLICE_MS);
  }
  const char* head = (const char*)ws->in;
  const char* end = head + head_end - 4;
  // "HTTP/1.1 101 ..." (any HTTP/1.x).
  if (head_end < 16 || std::memcmp(head, "HTTP/1.", 7) != 0 || std::memcmp(head + 8, " 101", 4) != 0 ||
      (head[12] != ' ' && head[12] != '\r')) {
    char why[80];
    size_t l = 0;
    while (l < 40 && head + l < end && head[l] != '\r') l++;
    std::snprintf(why, sizeof why, "not upgraded: %.*s", (int)l, head);
    for (char* p = why; *p; p++)
      if ((unsigned char)*p < 0x20 || (unsigned char)*p >= 0x7F) *p = '?';
    return ws_open_fail(ws, error, WS_ERR_NOT_UPGRADED, why);
  }
  size_t vn = 0;
  const char* v = ws_header(head, end, "Upgrade", &vn);
  if (!v || !ws_same_text(v, vn, "websocket")) return ws_open_fail(ws, error, WS_ERR_NOT_UPGRADED, "no upgrade");
  v = ws_header(head, end, "Connection", &vn);
  if (!v || !ws_list_has(v, vn, "upgrade")) return ws_open_fail(ws, error, WS_ERR_NOT_UPGRADED, "no upgrade");
  v = ws_header(head, end, "Sec-WebSocket-Extensions", &vn);
  if (v && vn > 0) return ws_open_fail(ws, error, WS_ERR_NOT_UPGRADED, "an extension that was not asked for");
  // The accept value: base64 of SHA-1 of the key and the protocol's fixed text.
  char keyed[96];
  std::snprintf(keyed, sizeof keyed, "%.24s258EAFA5-E914-47DA-95CA-C5AB0DC85B11", key);
  uint8_t digest[SHA_DIGEST_LENGTH];
  SHA1((const unsigned char*)keyed, std::strlen(keyed), digest);
  char accept[32];
  EVP_EncodeBlock((unsigned char*)accept, digest, sizeof digest);  // 28 characters and a zero
  v = ws_header(head, end, "Sec-WebSocket-Accept", &vn);
  if (!v || vn != std::strlen(accept) || std::memcmp(v, accept, vn) != 0)
    return ws_open_fail(ws, error, WS_ERR_BAD_ACCEPT, "wrong accept key");
  ws->in_pos = head_end;
  return ws;
}

void plat_ws_close(PlatWs* ws) {
  if (!ws) return;
  if (ws->curl) curl_easy_cleanup(ws->curl);
  if (ws->wake_fd >= 0) close(ws->wake_fd);
  delete ws;
}
