// The dispatchers of incoming messages: the fixed order in which types are recognised, the
// length rules checked before any handler reads a byte, the sign-of-life rule and the gate while
// an account deletion runs.
#include "net/dispatch.h"

#include "app/settings.h"
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/recovery_code.h"
#include "net/transport.h"
#include "platform/plat.h"
#include "squad/cards.h"

int32_t net_dispatch_route = NET_ROUTE_DROPPED;

// A list of n records of `size` bytes after a head of `head` bytes.
static bool list_fits(int32_t len, int32_t head, int32_t size) { return len >= head && (len - head) % size == 0; }

// Which handler took it: a handler's answer kept with its route.
static int32_t took(int32_t taken, int32_t route) {
  if (taken) net_dispatch_route = route;
  return taken;
}

// The text catalogue's messages: accepted while logging in and, online, after a language change;
// anything else fails the connection.
static void net_dispatch_catalogue(const uint8_t* m, int32_t len) {
  net_dispatch_route = NET_ROUTE_CATALOGUE;
  if (net_state == NET_ONLINE && catalog_rerequest) {
    if (!catalog_receive(m, len)) catalog_rerequest = 0;
    else if (catalog_ready && !catalog_outstanding()) catalog_rerequest = 0;
    return;
  }
  if (net_state == NET_LOGIN_SENT) {
    // An accepted piece of the catalogue counts as a sign of life during the login.
    if (catalog_receive(m, len)) net_last_rx = plat_tick_count();
    else net_fail(app_builtin_text(NET_BUILTIN_BAD_CATALOGUE));
    return;
  }
  net_fail(app_builtin_text(NET_BUILTIN_BAD_CATALOGUE));
}

int32_t net_dispatch_world(const uint8_t* m, int32_t len) {
  int32_t t = m[2];
  // 1. Administration.
  if (t >= 116 && t <= 119) return took(net_on_admin(m, len), NET_ROUTE_ADMIN);
  // 2. World requests (the co-operative factory's messages and the recovery code among them;
  // the factory's relay, 167, goes the way of its other two messages). The new recovery code goes
  // to its dialog, once, whichever way it would be routed.
  if (t == MSG_NEW_RECOVERY_CODE) return took(acct_on_new_code(m, len), NET_ROUTE_RECOVERY_CODE);
  switch (t) {
    case 81: case 82: case 83: case 84: case 85: case 86:
    case 113: case 123: case 161: case 162: case 167: case 168: case 169: case 189:
      return took(net_on_world_request(m, len), NET_ROUTE_WORLD_REQUEST);
    default:
      break;
  }
  // 3.
  if (t == 150 && len == 11) return took(net_on_server_list_message(m, len), NET_ROUTE_SERVER_LIST);
  if (t == 41) return took(net_on_social_message(m, len), NET_ROUTE_SOCIAL);
  // 4.
  if ((t == 170 && len >= 36) || (t == 171 && len >= 14)) return took(net_on_social_message(m, len), NET_ROUTE_SOCIAL);
  if (t == 186 && len >= 16) return took(net_on_world_event(m, len), NET_ROUTE_WORLD_EVENT);
  if (t == 199 && len == 16) return took(net_on_timed_value(m, len), NET_ROUTE_TIMED_VALUE);
  // 5.
  switch (t) {
    case 43:
      return took(chat_on_notice(m, len), NET_ROUTE_CHAT_NOTICE);
    case 56:
      return took(net_on_air_encounter(m, len), NET_ROUTE_AIR_ENCOUNTER);
    case 45: case 47: case 52: case 65: case 67: case 68: case 70: case 71:
    case 74: case 76: case 77: case 78: case 138: case 73: case 72:
      return took(net_on_social_message(m, len), NET_ROUTE_SOCIAL);
    default:
      break;
  }
  // 6.
  switch (t) {
    case 58: case 63: case 64: case 66: case 114: case 127: case 100: case 103:
    case 55: case 59: case 90: case 110: case 215:
      return took(net_on_profile_message(m, len), NET_ROUTE_PROFILE);
    case 91: case 112: case 206: case 111:
      return took(net_on_world_list(m, len), NET_ROUTE_WORLD_LIST);
    case 92: case 175: case 194: case 101: case 106:
      return took(net_on_server_list_message(m, len), NET_ROUTE_SERVER_LIST);
    case 107:
      return took(net_on_server_route(m, len), NET_ROUTE_SERVER_ROUTE);
    case 108: case 109:
      return took(net_on_social_message(m, len), NET_ROUTE_SOCIAL);
    default:
      break;
  }
  // 7.
  return 0;
}

void net_dispatch(const uint8_t* m, int32_t len) {
  net_dispatch_route = NET_ROUTE_DROPPED;
  // The pump hands over whole messages only; anything else is not a message.
  if (!m || len < 3 || len > NET_MSG_MAX || (m[0] | (m[1] << 8)) != len) return;
  int32_t t = m[2];

  // 1. The server cell list.
  if (t == 141 && list_fits(len, 4, 9)) {
    net_dispatch_route = NET_ROUTE_CELL_LIST;
    net_on_cell_list(m, len);
    return;
  }
  // 2. The two server grids; grid A also counts as a sign of life.
  if (len == 10827 && (t == 142 || t == 140)) {
    net_dispatch_route = NET_ROUTE_SERVER_GRID;
    net_on_server_grid(m, len);
    if (t == 140) net_last_rx = plat_tick_count();
    return;
  }
  // 3. The first group, asked in turn.
  if (took(net_on_encounter_snapshot(m, len), NET_ROUTE_ENCOUNTER_SNAPSHOT)) return;
  if (took(card_receive(m, len), NET_ROUTE_CARD_DATA)) return;
  if (took(net_on_stats_block(m, len), NET_ROUTE_STATS_BLOCK)) return;
  if (took(race_on_msg177(m, len), NET_ROUTE_RACE)) return;
  if (took(crew_on_message(m, len), NET_ROUTE_CREW)) return;
  if (took(air_on_message(m, len), NET_ROUTE_AIR)) return;
  if (took(net_on_engaged_event(m, len), NET_ROUTE_ENGAGED_EVENT)) return;
  if (took(net_on_service_list(m, len), NET_ROUTE_SERVICE_LIST)) return;
  // 4. The encounter answer.
  if (t == 135 && len == 16) {
    net_dispatch_route = NET_ROUTE_ENCOUNTER_ANSWER;
    net_on_encounter_answer(m, len);
    return;
  }
  // 5. Site and event state lists.
  if ((t == 214 || t == 251 || t == 136) && list_fits(len, 4, 14)) {
    net_dispatch_route = NET_ROUTE_STATE_LIST;
    net_on_state_list(m, len);
    return;
  }
  // 6. The online player list.
  if (t == 128 && len >= 8 && len <= 88 && (len - 3) % 5 == 0) {
    net_dispatch_route = NET_ROUTE_ONLINE_LIST;
    net_on_online_list(m, len);
    return;
  }
  // 7. The text catalogue.
  if (t == 129 || t == 132) {
    net_dispatch_catalogue(m, len);
    return;
  }
  // 8. World entries and the market.
  if (t == 151 || (t == 189 && len == 10) || t == 149 || t == 124 || t == 125 || t == 126) {
    if (took(net_on_world_entry(m, len), NET_ROUTE_WORLD_ENTRY)) return;
  }
  if (t == 196 && took(net_on_market(m, len), NET_ROUTE_MARKET)) return;
  // 9. Server flags.
  if (t == 121 && len == 15) {
    net_dispatch_route = NET_ROUTE_SERVER_FLAGS;
    net_on_server_flags(m, len);
    return;
  }
  // 10. Cell bytes.
  if (t == 120 && (len == 15 || list_fits(len, 4, 9))) {
    net_dispatch_route = NET_ROUTE_CELL_BYTES;
    net_on_cell_bytes(m, len);
    return;
  }

  // 11. Everything from here on is a sign of life, taken or not.
  net_last_rx = plat_tick_count();

  // 12. The login reply.
  if (t == 10 && len == 28) {
    net_dispatch_route = NET_ROUTE_LOGIN_REPLY;
    acct_on_login_reply(m, len);
    return;
  }
  // 13. While an account deletion runs only a refusal gets through.
  if ((acct_delete_state == 2 || acct_delete_state == 3) && t != 14) {
    net_dispatch_route = NET_ROUTE_DELETION_GATE;
    return;
  }
  // 14. Profile, status and counter messages of exact lengths.
  if ((t == 26 && len == 118) || (t == 30 && len == 77) || (t == 54 && len == 17) || (t == 62 && len == 5) ||
      (t == 115 && len == 4) || (t == 139 && len == 44) || (t == 231 && len == 16)) {
    net_dispatch_route = NET_ROUTE_PROFILE;
    net_on_profile_message(m, len);
    return;
  }
  if (t == 131 && len == 24) {
    net_dispatch_route = NET_ROUTE_COUNTERS;
    net_on_counters(m, len);
    return;
  }
  // 15. The second dispatcher.
  if (net_dispatch_world(m, len)) return;
  // 16. The rest.
  switch (t) {
    case 11:
    case 13:
      took(net_on_world_list(m, len), NET_ROUTE_WORLD_LIST);
      return;
    case 12:
      took(net_on_profile_message(m, len), NET_ROUTE_PROFILE);
      return;
    case 14:
      took(acct_on_login_reject(m, len), NET_ROUTE_LOGIN_REJECT);
      return;
    case 15:
      took(net_on_profile_block(m, len), NET_ROUTE_PROFILE_BLOCK);
      return;
    case 16:
    case 17:
    case 18:
      took(duel_on_message(m, len), NET_ROUTE_DUEL);
      return;
    case 22:
      if (len >= 31 && len <= 195 && (len & 1)) took(chat_on_line(m, len), NET_ROUTE_CHAT_LINE);
      return;
    case 24:
      if (len == 44) took(net_on_profile_message(m, len), NET_ROUTE_PROFILE);
      return;
    default:
      return;  // any other type is ignored
  }
}
