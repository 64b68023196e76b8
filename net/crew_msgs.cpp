// The crew fight's message from the server, read and checked in one place.
#include "net/crew_msgs.h"

#include <cstring>

#include "core/math.h"
#include "net/msg_read.h"

// The five-byte minimum covers the type and, for sub 0, the reason in byte 4, so an end message is
// answered before the state head is required.
int32_t net_read_crew_message(const uint8_t* m, int32_t len, NetCrewState* out, int32_t* end_reason) {
  if (!m || len < 5 || m[2] != 241) return NET_CREW_NOT_OURS;
  if (m[3] == 0) {
    if (end_reason) *end_reason = m[4];
    return NET_CREW_END;
  }
  if (len < NET_CREW_HEAD) return NET_CREW_REFUSED;
  int32_t n = math_imin(m[7], NET_CREW_FIGHTERS_MAX);
  int32_t e_count = math_imin(m[8], NET_CREW_EVENTS_MAX);
  int32_t e = math_imin(m[10], NET_CREW_ORDER_MAX);
  // The offsets follow from the clamped counts: with 2 fighters, 2 order bytes and 1 event, the
  // order starts at 28, the events at 30, and the message must reach byte 36.
  int32_t events_at = NET_CREW_HEAD + 8 * n + e;
  int32_t end = events_at + 6 * e_count;
  if (len < end) return NET_CREW_REFUSED;
  // Without a record the length check has still been made, so the answer tells a whole state from
  // a refused one.
  if (!out) return NET_CREW_STATE;
  std::memset(out, 0, sizeof *out);
  out->turn = m[4];
  out->acting = m[5];
  out->result = m[6];
  out->token = m[9];
  out->special_kind = m[11];
  out->fighter_count = n;
  out->event_count = e_count;
  out->order_count = e;
  for (int32_t i = 0; i < n; i++) std::memcpy(out->fighters[i], m + NET_CREW_HEAD + 8 * i, 8);
  std::memcpy(out->order, m + NET_CREW_HEAD + 8 * n, (size_t)e);
  for (int32_t i = 0; i < e_count; i++) {
    const uint8_t* v = m + events_at + 6 * i;
    std::memcpy(out->events[i], v, 4);
    out->event_values[i] = (uint16_t)msg_u16(v, 4);
  }
  // Too few bytes after a victory leave has_reward at the 0 the memset gave it.
  if (out->result == 1 && len - end >= NET_CREW_REWARD_BYTES) {
    const uint8_t* r = m + end;
    out->has_reward = 1;
    out->reward1 = msg_u32(r, 0);
    out->reward2 = (uint16_t)msg_u16(r, 4);
    out->reward3 = (uint16_t)msg_u16(r, 6);
    out->reward4 = r[8];
    out->reward5 = r[9];
    out->reward6 = (uint16_t)msg_u16(r, 10);
    out->reward7 = (uint16_t)msg_u16(r, 12);
  }
  return NET_CREW_STATE;
}
