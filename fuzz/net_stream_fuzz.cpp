// Fuzz target for the receive stream and the dispatchers: the input is what the server sent,
// after two bytes that choose the connection state and the deletion gate. The stream is split
// into messages as the pump splits it (a head announcing 2 or fewer bytes stops it, a message
// longer than what is left waits) and each message is dispatched. Every message must be taken out
// whole and within the stream; every handler must be reached only with a length its type's rule
// allows; the sign-of-life rule must hold.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/dispatch.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/transport.h"
#include "platform/plat.h"
#include "fuzz_exe_dir.h"
#include "fuzz_modes.h"

// The rules as the message table states them, written apart from the dispatcher: true when a
// message of this type and length may reach the route.
static bool allowed(int32_t route, int32_t t, int32_t n) {
  auto list = [&](int32_t head, int32_t size) { return n >= head && (n - head) % size == 0; };
  switch (route) {
    case NET_ROUTE_DROPPED:
    case NET_ROUTE_DELETION_GATE:
      return true;
    case NET_ROUTE_CELL_LIST: return t == 141 && list(4, 9);
    case NET_ROUTE_SERVER_GRID: return (t == 140 || t == 142) && n == 10827;
    case NET_ROUTE_ENCOUNTER_SNAPSHOT: return t == 146 || t == 143 || t == 145 || t == 148;
    case NET_ROUTE_CARD_DATA: return t == 248;
    case NET_ROUTE_STATS_BLOCK: return t == 173;
    case NET_ROUTE_RACE: return t == 177 && n >= 4;
    case NET_ROUTE_CREW: return t == 241 && n >= 5;
    case NET_ROUTE_AIR: return (t == 246 || t == 247) && n >= 4;
    case NET_ROUTE_ENGAGED_EVENT: return t == 188;
    case NET_ROUTE_SERVICE_LIST: return t == 243;
    case NET_ROUTE_ENCOUNTER_ANSWER: return t == 135 && n == 16;
    case NET_ROUTE_STATE_LIST: return (t == 214 || t == 251 || t == 136) && list(4, 14);
    case NET_ROUTE_ONLINE_LIST: return t == 128 && n >= 8 && n <= 88 && (n - 3) % 5 == 0;
    case NET_ROUTE_CATALOGUE: return t == 129 || t == 132;
    case NET_ROUTE_WORLD_ENTRY: return t == 151 || (t == 189 && n == 10) || t == 149 || (t >= 124 && t <= 126);
    case NET_ROUTE_MARKET: return t == 196;
    case NET_ROUTE_SERVER_FLAGS: return t == 121 && n == 15;
    case NET_ROUTE_CELL_BYTES: return t == 120 && (n == 15 || list(4, 9));
    case NET_ROUTE_LOGIN_REPLY: return t == 10 && n == 28;
    case NET_ROUTE_PROFILE:
      return (t == 26 && n == 118) || (t == 30 && n == 77) || (t == 54 && n == 17) || (t == 62 && n == 5) ||
             (t == 115 && n == 4) || (t == 139 && n == 44) || (t == 231 && n == 16) || (t == 24 && n == 44) ||
             t == 12 || t == 58 || t == 63 || t == 64 || t == 66 || t == 114 || t == 127 || t == 100 || t == 103 ||
             t == 55 || t == 59 || t == 90 || t == 110 || t == 215;
    case NET_ROUTE_COUNTERS: return t == 131 && n == 24;
    case NET_ROUTE_ADMIN: return t >= 116 && t <= 119;
    case NET_ROUTE_WORLD_REQUEST:
      return (t >= 81 && t <= 86) || t == 113 || t == 123 || t == 161 || t == 162 || (t >= 167 && t <= 169) ||
             t == 189;
    case NET_ROUTE_SERVER_LIST: return (t == 150 && n == 11) || t == 92 || t == 175 || t == 194 || t == 101 || t == 106;
    case NET_ROUTE_SOCIAL:
      return t == 41 || (t == 170 && n >= 36) || (t == 171 && n >= 14) || t == 45 || t == 47 || t == 52 || t == 65 ||
             t == 67 || t == 68 || t == 70 || t == 71 || t == 72 || t == 73 || t == 74 || (t >= 76 && t <= 78) ||
             t == 138 || t == 108 || t == 109;
    case NET_ROUTE_WORLD_EVENT: return t == 186 && n >= 16;
    case NET_ROUTE_TIMED_VALUE: return t == 199 && n == 16;
    case NET_ROUTE_CHAT_NOTICE: return t == 43;
    case NET_ROUTE_AIR_ENCOUNTER: return t == 56;
    case NET_ROUTE_WORLD_LIST: return t == 11 || t == 13 || t == 91 || t == 112 || t == 206 || t == 111;
    case NET_ROUTE_SERVER_ROUTE: return t == 107;
    case NET_ROUTE_LOGIN_REJECT: return t == 14;
    case NET_ROUTE_PROFILE_BLOCK: return t == 15;
    case NET_ROUTE_DUEL: return t >= 16 && t <= 18;
    case NET_ROUTE_CHAT_LINE: return t == 22 && n >= 31 && n <= 195 && (n & 1);
    case NET_ROUTE_RECOVERY_CODE: return t == 87;
    default:
      return false;
  }
}

// Routes taken before the sign-of-life step (no sign of life, except grid A and the catalogue
// while logging in).
static bool before_life(int32_t route) { return route >= NET_ROUTE_CELL_LIST && route <= NET_ROUTE_CELL_BYTES; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // A login reply remembers the account and writes files: into a private folder of the run.
  // A mode an earlier input started has ended.
  static bool ready = false;
  if (!ready) fuzz_modes_setup();
  ready = true;
  fuzz_modes_reset();
  static const int32_t k_states[4] = {NET_OFFLINE, NET_CONNECTING, NET_LOGIN_SENT, NET_ONLINE};
  net_state = k_states[data[0] & 3];
  acct_delete_state = (data[0] >> 2) & 3;
  net_fail_modal = 0;
  const uint32_t now = 777;
  plat_test_set_tick(true, now);
  data += 1;
  size -= 1;

  // The stream as the socket thread leaves it: at most its capacity.
  size_t n = size > NET_RX_STREAM_BYTES ? (size_t)NET_RX_STREAM_BYTES : size;
  std::memcpy(net_rx_stream, data, n);
  net_rx_len = (int32_t)n;
  size_t at = 0;  // where the next message starts in the input
  for (;;) {
    int32_t r = net_take_message();
    if (r <= 0) {
      // Nothing whole, or a bad head: the rest stays as it came.
      if (r < 0 && (at + 3 > n || (data[at] | data[at + 1] << 8) > 2)) abort();
      if (r == 0 && at + 3 <= n && at + (size_t)(data[at] | data[at + 1] << 8) <= n) abort();
      if ((size_t)net_rx_len != n - at || std::memcmp(net_rx_stream, data + at, n - at) != 0) abort();
      break;
    }
    int32_t len = net_msg_len;
    if (len < 3 || at + (size_t)len > n || std::memcmp(net_msg_buf, data + at, (size_t)len) != 0) abort();
    at += (size_t)len;
    net_last_rx = 0;
    int32_t state = net_state;
    net_dispatch(net_msg_buf, len);
    int32_t route = net_dispatch_route;
    int32_t t = net_msg_buf[2];
    if (!allowed(route, t, len)) abort();
    bool life = net_last_rx == now;
    bool grid_a = route == NET_ROUTE_SERVER_GRID && t == 140;
    // While logging in an accepted piece of the catalogue is a sign of life; a refused one fails
    // the connection.
    bool login_catalogue = route == NET_ROUTE_CATALOGUE && state == NET_LOGIN_SENT && net_state == NET_LOGIN_SENT;
    if (before_life(route) && route != NET_ROUTE_CATALOGUE && life != grid_a) abort();
    if (route == NET_ROUTE_CATALOGUE && life != login_catalogue) abort();
    if (!before_life(route) && !life) abort();
    // A failure (a catalogue at the wrong time) closes the connection: the stream is gone.
    if (net_state == NET_OFFLINE && state != NET_OFFLINE) break;
    if (net_state == NET_OFFLINE && net_rx_len == 0 && at < n) break;
  }
  return 0;
}
