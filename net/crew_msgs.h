// Reading the crew fight's message from the server (241): the end of the fight (sub 0) and the
// state after a turn (any other sub), every count and index checked before the fight sees it.
#pragma once
#include <cstdint>

enum {
  NET_CREW_FIGHTERS_MAX = 14,
  NET_CREW_EVENTS_MAX = 64,
  NET_CREW_ORDER_MAX = 14,
  NET_CREW_HEAD = 12,
  NET_CREW_REWARD_BYTES = 16,
};

// What net_read_crew_message found.
enum NetCrewRead : int32_t {
  NET_CREW_NOT_OURS = 0,  // shorter than 5 bytes or not type 241
  NET_CREW_END = 1,       // sub 0: the fight is over, reason in end_reason
  NET_CREW_STATE = 2,     // a state, all of it in the record
  NET_CREW_REFUSED = 3,   // a state shorter than its counts
};

// One state message as read: the header bytes, the counts clamped to their capacities (14, 64,
// 14), the fighter entries (side, kind, hp, max hp, status, special cooldown, roster index,
// spare), the turn order, the events (actor, target, kind, flags, u16 value) and, only after a
// victory with all 16 bytes present, the reward block.
struct NetCrewState {
  uint8_t turn, acting, result, token, special_kind;
  int32_t fighter_count, event_count, order_count;
  uint8_t fighters[NET_CREW_FIGHTERS_MAX][8];
  uint8_t order[NET_CREW_ORDER_MAX];
  uint8_t events[NET_CREW_EVENTS_MAX][4];
  uint16_t event_values[NET_CREW_EVENTS_MAX];
  int32_t has_reward;
  uint32_t reward1;
  uint16_t reward2, reward3;
  uint8_t reward4, reward5;
  uint16_t reward6, reward7;
};

// Reads message 241 of len bytes into out (a state) or end_reason (sub 0). A state shorter than
// 12 + 8n + e + 6m bytes is refused whole. A fighter's unit kind is taken as sent: whoever looks
// it up in the unit table reads a kind outside it as kind 0.
int32_t net_read_crew_message(const uint8_t* m, int32_t len, NetCrewState* out, int32_t* end_reason);
