// The game server's address: the built-in one, or the one the player names in "server.txt"
// beside the executable. The WebSocket and every download use it.
#pragma once
#include <cstdint>

enum { SERVER_HOST_MAX = 62, SERVER_TXT_MAX = 99 };

extern char16_t server_host[SERVER_HOST_MAX + 1];  // UTF-16 host name, at most 62 characters
extern int32_t server_port;                        // 1..65535; 0 until the address is read
extern int32_t server_tls;                         // 1: every request is made over TLS

// Fills the address once per process; later calls (from any thread) return at once.
void net_read_server_txt();

// The rule of the server file, on its first bytes (at most 99 are looked at): a host name, an
// optional ":port" and an optional " t" that switches TLS on. An empty host gives the built-in
// one. Without a port the connection is TLS on port 443, mark or not; with a port it is TLS
// only with the mark.
void net_parse_server_txt(const char* bytes, uint32_t len, char16_t host[SERVER_HOST_MAX + 1], int32_t* port,
                          int32_t* tls);

// Test seam: the next net_read_server_txt reads the file again (tests that run one after another
// in one process each name their own server).
void net_test_forget_server_address();
