// The game server's address from "server.txt" beside the executable. Nothing reaches outside
// this machine until such a file names a server: the built-in host is "localhost".
#include "net/server_address.h"

#include <atomic>
#include <cstring>

#include "platform/plat.h"

static const char16_t SERVER_BUILTIN_HOST[] = u"localhost";

char16_t server_host[SERVER_HOST_MAX + 1];
int32_t server_port = 0;
int32_t server_tls = 1;

// 0 unread, 1 being read, 2 read. The socket thread and every download thread may ask at the
// same moment; one reads and the others wait until the address is complete.
static std::atomic<int32_t> s_server_read{0};

void net_parse_server_txt(const char* bytes, uint32_t len, char16_t host[SERVER_HOST_MAX + 1], int32_t* port,
                          int32_t* tls) {
  char s[SERVER_TXT_MAX + 2];
  uint32_t n = len < (uint32_t)SERVER_TXT_MAX ? len : (uint32_t)SERVER_TXT_MAX;
  if (n > 0) std::memcpy(s, bytes, n);
  s[n] = 0;
  s[n + 1] = 0;

  // Host: printable ASCII up to a blank, a control byte, a byte of 0x80 or above, or ':'.
  uint32_t i = 0, h = 0;
  while ((signed char)s[i] > ' ' && s[i] != ':' && h < SERVER_HOST_MAX) host[h++] = (char16_t)(unsigned char)s[i++];
  host[h] = 0;
  if (h == 0) std::memcpy(host, SERVER_BUILTIN_HOST, sizeof SERVER_BUILTIN_HOST);

  uint32_t p = 443;
  bool explicit_port = s[i] == ':';
  if (explicit_port) {
    i++;
    p = 0;
    // Saturates above the largest port, so a long run of digits cannot wrap into a valid one.
    while (s[i] >= '0' && s[i] <= '9') {
      if (p <= 65535u) p = p * 10u + (uint32_t)(s[i] - '0');
      i++;
    }
    // The rest of a port field that is not a number ("host:abc t") is passed over, so the TLS
    // mark after it still counts.
    while ((signed char)s[i] > ' ') i++;
  }
  if (p == 0 || p > 65535u) p = 8787;
  int32_t t = (s[i] == ' ' && s[i + 1] == 't') ? 1 : 0;
  if (t && p == 8787) p = 443;
  // A file that gives no port speaks TLS on port 443 whether or not it carries the mark: the
  // login key must not cross the network in the clear. Only a port written out without the
  // mark asks for a plain connection.
  if (!explicit_port) t = 1;
  *port = (int32_t)p;
  *tls = t;
}

void net_read_server_txt() {
  int32_t expected = 0;
  if (!s_server_read.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
    while (s_server_read.load(std::memory_order_acquire) != 2) plat_sleep(1);
    return;
  }
  char16_t host[SERVER_HOST_MAX + 1];
  std::memcpy(host, SERVER_BUILTIN_HOST, sizeof SERVER_BUILTIN_HOST);
  int32_t port = 443, tls = 1;
  char path[PLAT_PATH_MAX];
  char bytes[SERVER_TXT_MAX];
  if (plat_exe_dir(path, sizeof path - 16)) {
    std::strcat(path, "server.txt");
    int64_t got = plat_read_file(path, bytes, sizeof bytes);
    // A missing or unreadable file keeps the built-in address.
    if (got >= 0) net_parse_server_txt(bytes, (uint32_t)got, host, &port, &tls);
  }
  std::memcpy(server_host, host, sizeof host);
  server_tls = tls;
  server_port = port;
  s_server_read.store(2, std::memory_order_release);
}

void net_test_forget_server_address() { s_server_read.store(0, std::memory_order_release); }
