// Where the group panels read the large group's state: the fields of the 156-byte header of the
// server's group state message (net/social.h keeps it as received), at their byte positions.
#pragma once
#include <cstdint>

#include "net/msg_read.h"
#include "net/social.h"

enum {
  GRP_IN_GROUP = 3,           // 0: the player belongs to no group
  GRP_STATE = 4,              // 1 founding, 2 established
  GRP_OWN_RANK = 5,           // 0..3, 3 the leader
  GRP_MEMBER_COUNT = 6,
  GRP_LEVEL = 7,
  GRP_COLOUR1 = 8,            // emblem colours (low three bits)
  GRP_COLOUR2 = 9,
  GRP_REQUIREMENTS = 11,      // bits 0..5, one per founding requirement
  GRP_DEADLINE = 12,          // u32 seconds
  GRP_CELL_X = 16,            // i32
  GRP_CELL_Y = 20,            // i32
  GRP_INVITATION = 48,        // u32, non-zero: a group invites the player
  GRP_FOUNDING_SECONDS = 76,  // u32, non-zero: a founding point exists
  GRP_FOUNDING_X = 80,        // i32
  GRP_FOUNDING_Y = 84,        // i32
  GRP_REQUIREMENT_COUNT = 88,
  GRP_LEADER_REQUEST = 90,
  GRP_TREASURY = 91,          // 3 x u32
  GRP_BUILDINGS = 103,        // 9 levels 0..10
  GRP_CONSTRUCTION = 112,     // building index + 1, 0 none
  GRP_CONSTRUCTION_SECONDS = 113,  // u32
  GRP_STORE_MATERIALS = 117,  // 6 x u16
  GRP_STORE_ITEMS = 129,      // 3 x u16
  GRP_STORE_SPECIAL = 135,
  GRP_WITHDRAWALS = 136,      // withdrawals used today
  GRP_WINDOW_HOUR = 138,      // 0..23
  GRP_SCHEDULE_FLAGS = 139,   // bits 0..1 the contested site, 4 a note, 5..6 the second site, 7 the window may move
  GRP_MINUTES = 140,          // u16
  GRP_SITE_SECONDS = 142,     // u16
  GRP_SITE_ID = 144,          // u32
  GRP_SITE2_SECONDS = 148,    // u16
  GRP_SITE2_ID = 150,         // u32
  GRP_SITE_VALUE = 154,
};
static_assert((int)GRP_SITE_VALUE < (int)GROUP_HEADER_BYTES, "the header holds every field");

inline uint32_t grp_u32(int32_t at) { return msg_u32(group_state, at); }
inline int32_t grp_i32(int32_t at) { return msg_i32(group_state, at); }
inline uint32_t grp_u16(int32_t at) { return msg_u16(group_state, at); }
inline uint32_t grp_invitation() { return grp_u32(GRP_INVITATION); }
inline uint32_t grp_founding_seconds() { return grp_u32(GRP_FOUNDING_SECONDS); }

// The two names, as 12 units (unit 11 is 0; the handler set it).
inline const char16_t* grp_unit_text(int32_t at, char16_t out[12]) {
  for (int32_t i = 0; i < 12; i++) out[i] = (char16_t)msg_u16(group_state, at + 2 * i);
  out[11] = 0;
  return out;
}
