// The two dispatchers of incoming messages. Every whole message the pump takes out of the stream
// goes to net_dispatch, which recognises it by its type and, for most types, by an exact length
// or a length formula, in a fixed order; a message whose length does not fit is dropped without
// effect. The handlers are declared in net/handlers.h.
//
// To give a message type its handler: define the function net/handlers.h names for it, and read
// net/dispatch.cpp for the length rule already checked before the call.
#pragma once
#include <cstdint>

// Which handler took the last message (for the tests and the fuzz target; the game does not
// read it).
enum NetRoute : int32_t {
  NET_ROUTE_DROPPED = 0,  // no handler took it
  NET_ROUTE_CELL_LIST,
  NET_ROUTE_SERVER_GRID,
  NET_ROUTE_ENCOUNTER_SNAPSHOT,
  NET_ROUTE_CARD_DATA,
  NET_ROUTE_STATS_BLOCK,
  NET_ROUTE_RACE,
  NET_ROUTE_CREW,
  NET_ROUTE_AIR,
  NET_ROUTE_ENGAGED_EVENT,
  NET_ROUTE_SERVICE_LIST,
  NET_ROUTE_ENCOUNTER_ANSWER,
  NET_ROUTE_STATE_LIST,
  NET_ROUTE_ONLINE_LIST,
  NET_ROUTE_CATALOGUE,
  NET_ROUTE_WORLD_ENTRY,
  NET_ROUTE_MARKET,
  NET_ROUTE_SERVER_FLAGS,
  NET_ROUTE_CELL_BYTES,
  NET_ROUTE_LOGIN_REPLY,
  NET_ROUTE_DELETION_GATE,  // dropped while an account deletion runs
  NET_ROUTE_PROFILE,
  NET_ROUTE_COUNTERS,
  NET_ROUTE_ADMIN,
  NET_ROUTE_WORLD_REQUEST,
  NET_ROUTE_SERVER_LIST,
  NET_ROUTE_SOCIAL,
  NET_ROUTE_WORLD_EVENT,
  NET_ROUTE_TIMED_VALUE,
  NET_ROUTE_CHAT_NOTICE,
  NET_ROUTE_AIR_ENCOUNTER,
  NET_ROUTE_WORLD_LIST,
  NET_ROUTE_SERVER_ROUTE,
  NET_ROUTE_LOGIN_REJECT,
  NET_ROUTE_PROFILE_BLOCK,
  NET_ROUTE_DUEL,
  NET_ROUTE_CHAT_LINE,
  NET_ROUTE_RECOVERY_CODE,
  NET_ROUTE_COUNT
};
extern int32_t net_dispatch_route;

// One message: at least its 3-byte head, and its head's length equal to length.
void net_dispatch(const uint8_t* message, int32_t length);
// The second dispatcher: 1 when a handler took the message.
int32_t net_dispatch_world(const uint8_t* message, int32_t length);
