// HTTP(S) GET into a fixed buffer on libcurl: the downloads of the static data file, the clip
// banks and the updater. Status 200 is required, the body must fit with room to spare, and TLS
// is always verified.
#include "platform/plat.h"
#include "platform/plat_curl.h"

#include <cstdio>
#include <cstring>

struct PlatHttpSink {
  CURL* curl;
  unsigned char* buf;
  size_t cap;
  size_t got;
  uint64_t expected_total;
  std::atomic<int32_t>* progress;
  bool overflow;
};

static size_t plat_http_write(char* data, size_t size, size_t count, void* user) {
  PlatHttpSink* s = (PlatHttpSink*)user;
  size_t n = size * count;
  // Only the body of a 200 answer is data; an error page never lands in the caller's buffer.
  long status = 0;
  curl_easy_getinfo(s->curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return 0;
  size_t room = s->cap - s->got;
  if (n >= room) {
    // The body reaches the end of the buffer: no room would be left to see the end of the
    // stream, so the answer is longer than anything this buffer was sized for. Keep what fits
    // (the caller logs the count) and stop the transfer.
    std::memcpy(s->buf + s->got, data, room);
    s->got += room;
    s->overflow = true;
    return 0;
  }
  std::memcpy(s->buf + s->got, data, n);
  s->got += n;
  if (s->expected_total > 0 && s->progress) {
    // 64-bit: got × 100 passes 2^32 for bodies above 42 MB.
    uint64_t percent = (uint64_t)s->got * 100u / s->expected_total;
    if (percent > 100u) percent = 100u;
    s->progress->store((int32_t)percent, std::memory_order_release);
  }
  return n;
}

// Why the calling thread's last GET failed and what kind of failure it was; each download
// thread keeps its own.
static thread_local char s_http_error[CURL_ERROR_SIZE];
static thread_local int32_t s_http_failure = PLAT_HTTP_OK;

static bool plat_http_fail(const char* why, int32_t kind = PLAT_HTTP_NO_CONNECTION) {
  std::snprintf(s_http_error, sizeof s_http_error, "%s", why);
  s_http_failure = kind;
  return false;
}

const char* plat_http_last_error() { return s_http_error; }
int32_t plat_http_last_failure() { return s_http_failure; }

// The transfer failures that are the secure connection's: the server's certificate did not
// pass the check, or the handshake itself failed (a server without TLS on a TLS port, an
// authority file that cannot be read).
static bool plat_http_tls_failure(CURLcode res) {
  switch (res) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return true;
    default:
      return false;
  }
}

bool plat_http_get(const char* host, int32_t port, bool tls, const char* path, void* buf, size_t cap,
                   size_t* got, uint64_t expected_total, std::atomic<int32_t>* progress) {
  *got = 0;
  s_http_error[0] = 0;
  s_http_failure = PLAT_HTTP_OK;
  if (!buf || cap == 0 || !host || !path || path[0] != '/') return plat_http_fail("bad request");
  if (port < 1 || port > 65535 || !plat_curl_host_ok(host)) return plat_http_fail("bad host or port");
  for (const char* p = path; *p; p++)
    if ((unsigned char)*p <= ' ' || *p == '#' || (unsigned char)*p >= 0x7F) return plat_http_fail("bad path");
  if (!plat_curl_global_init()) return plat_http_fail("no HTTP library");

  char url[1400];
  int len = std::snprintf(url, sizeof url, "%s://%s:%d%s", tls ? "https" : "http", host, (int)port, path);
  if (len <= 0 || (size_t)len >= sizeof url) return plat_http_fail("address too long");

  CURL* c = curl_easy_init();
  if (!c) return plat_http_fail("no HTTP handle");
  char detail[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
  PlatHttpSink sink = {c, (unsigned char*)buf, cap, 0, expected_total, progress, false};
  curl_easy_setopt(c, CURLOPT_URL, url);
  plat_curl_common_options(c);
  // The game allows 15 s to send the request and 30 s for each receive; libcurl has no per-call
  // limits, so a low-speed watch stands in for both: fewer than 1 byte per second over 30 s, i.e.
  // 30 s in which nothing moves, ends the transfer. The request is a few hundred bytes, so a
  // stalled send is caught by the same watch while the answer does not come.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 30L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, plat_http_write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);

  CURLcode res = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(c);
  *got = sink.got;
  if (sink.overflow) return plat_http_fail("answer longer than expected", PLAT_HTTP_ANSWER);
  if (res == CURLE_OK && status == 200) return true;
  // The status of an answer that came, else libcurl's own account of the transfer (it names
  // the host and the step that failed; the address carries no user name or password).
  if (status != 0 && status != 200) {
    std::snprintf(s_http_error, sizeof s_http_error, "HTTP status %ld", status);
    s_http_failure = PLAT_HTTP_ANSWER;
    return false;
  }
  return plat_http_fail(detail[0] ? detail : curl_easy_strerror(res),
                        plat_http_tls_failure(res) ? PLAT_HTTP_TLS : PLAT_HTTP_NO_CONNECTION);
}

// ---- shared with the WebSocket ----------------------------------------------------------

// libcurl's global set-up runs exactly once, from whichever thread comes first; the
// function-local static makes that safe when several threads start together.
bool plat_curl_global_init() {
  static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ok;
}

bool plat_curl_host_ok(const char* host) {
  size_t n = 0;
  for (const char* p = host; *p; p++, n++) {
    char c = *p;
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '.' || c == '_';
    if (!ok) return false;
  }
  return n > 0 && n < 256;
}

void plat_curl_common_options(CURL* c) {
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Dunvarrowick");
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, (long)CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for name look-ups
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, (long)PLAT_CURL_CONNECT_MS);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // libcurl copies the string, so the buffer may go when this returns.
  char ca_file[PLAT_PATH_MAX];
  if (plat_getenv("SSL_CERT_FILE", ca_file, sizeof ca_file)) curl_easy_setopt(c, CURLOPT_CAINFO, ca_file);
}
