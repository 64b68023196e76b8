// The player's "server.txt" as any bytes: the host stays a printable name of at most 62
// characters, the port a valid one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/server_address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  char16_t host[SERVER_HOST_MAX + 1];
  int32_t port = 0, tls = 0;
  net_parse_server_txt((const char*)data, (uint32_t)size, host, &port, &tls);
  int32_t n = 0;
  while (n <= SERVER_HOST_MAX && host[n]) {
    if (host[n] <= 0x20 || host[n] >= 0x80 || host[n] == ':') std::abort();
    n++;
  }
  if (n == 0 || n > SERVER_HOST_MAX || port < 1 || port > 65535 || (tls != 0 && tls != 1)) std::abort();
  return 0;
}
