// What the two dispatchers' fuzz targets share: the connection and game states an input starts
// from, the whole messages it is cut into (type, length, payload), and the bounds every table
// of the server's messages must keep whatever arrives.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/start.h"
#include "core/rng.h"
#include "net/encounters.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pending.h"
#include "net/pump.h"
#include "net/server_lists.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "net/transport.h"
#include "net/world_calls.h"
#include "platform/plat.h"
#include "world/cells.h"
#include "world/world.h"
#include "fuzz_exe_dir.h"
#include "fuzz_modes.h"

// An input starts with two bytes before its messages: the state byte (the connection, the game
// screen, the requests out and the build choice) and the given-up byte, whose low two bits are
// how many battle requests were given up with their replies still due. The count has a byte of
// its own so that replies meet it with no request out, with a battle or site-entry request out,
// and not at all, in every combination.
enum { FUZZ_NET_HEAD = 2 };

// Sets the states the handlers look at from the input's two head bytes, and forgets what an
// earlier input left (so that an input replays the same way): a mode an earlier input started
// (an air match, a race, a factory level) has ended and the rules the server sent are gone.
inline void fuzz_net_state(uint8_t s, uint8_t given_up) {
  // Answers are kept, never sent, and a payment page is recorded, never opened; a battle report
  // saves the world, a login reply the account: into a private folder of the run (memory-backed
  // where it can be), never beside the program or in the player's data.
  static bool ready = false;
  if (!ready) fuzz_modes_setup();
  ready = true;
  fuzz_modes_reset();
  // The world every input starts in: its seed (a login reply may name another) and the airship's
  // cell, so that the generated world the handlers ask about stays the one already built.
  world_seed = 1;
  ship_cell_x = ship_cell_y = 0;
  world_home_x = world_home_y = 0;
  plat_test_set_tick(true, 777);
  net_session_reset();
  net_state = (s & 1) ? NET_ONLINE : NET_LOGIN_SENT;
  online_mode = (s >> 1) & 1;
  wmode = 1;
  static const uint32_t k_states[4] = {WORLD, PLAY, BASE, WMENU};
  game_state = k_states[(s >> 2) & 3];
  net_fail_modal = 0;
  acct_delete_state = 0;
  // Requests outstanding, answered by cheap paths: the reply engages another airship, the
  // answer's battle asks the server again.
  battle_request_sent = (s >> 4) & 1;
  net_encounter_request = NetEncounterRequest{11, 0, 3, 4};
  battle_reply_ok = 0;
  net_requests_given_up = given_up & 3;  // left requests' replies due first, oldest first
  net_encounter_query = NetEncounterQuery{(s >> 5) & 1 ? 4 : 0, 0, 3, 4, 777};
  poi_request = (s >> 6) & 3;
  poi_request_x = 3, poi_request_y = 4;
  wui_poi_dialog_index = (s >> 6) ? 0 : -1;
  net_pending_count = 0;
  net_ack_wait = 0;
  if (world_cell_count > 0) {
    std::memset(world_cells, 0, sizeof world_cells);
    world_cell_count = 0;
  }
}

// The input after its head bytes, cut into whole messages: a type byte, a 16-bit length of the
// payload (the head's length is 3 more, at most 65535), the payload (zeros past the input's end).
// each(type, at, n, have) sees the payload of n bytes at offset at, of which have are in the
// input, and returns how many it leaves there (more than have only for the input's last message,
// when it lengthens the input: size then follows).
template <typename Each>
inline void fuzz_net_cut(const uint8_t* data, const size_t& size, Each each) {
  size_t at = 0;
  while (at + 3 <= size) {
    int32_t type = data[at];
    size_t n = (size_t)(data[at + 1] | data[at + 2] << 8);
    if (n > 65532) n = 65532;
    at += 3;
    size_t have = size - at < n ? size - at : n;
    at += each(type, at, n, have);
  }
}

// Each message of the input, whole, to dispatch(m, length); what it would build of a mode is
// the one kept, or with FUZZ_BUILD_AS_GIVEN in the choice (the state byte's top bit) now and
// then the one the message names (fuzz_steer_builds).
template <typename Dispatch>
inline void fuzz_net_messages(const uint8_t* data, size_t size, uint8_t choice, Dispatch dispatch) {
  static uint8_t m[65535];
  fuzz_net_cut(data, size, [&](int32_t type, size_t at, size_t n, size_t have) {
    m[0] = (uint8_t)((n + 3) & 0xFF);
    m[1] = (uint8_t)((n + 3) >> 8);
    m[2] = (uint8_t)type;
    std::memcpy(m + 3, data + at, have);
    std::memset(m + 3 + have, 0, n - have);
    fuzz_steer_builds(m, n + 3, choice);
    dispatch(m, (int32_t)(n + 3));
    return have;
  });
}

// ---- where the site events point --------------------------------------------------------------
// A site event of kind 1, 2, 7 or 8 (in MSG_WORLD_OBJECTS, 92) asks the world's generated content
// about its cell, and the first question about a cell far from any built one builds its terrain:
// one to four regions of rivers at about 50 ms each in a release build (150 ms a far cell on
// average), several times that under the sanitizers. A mutated coordinate is nearly always such a cell, so left alone the
// targets spend their time generating terrain (a few executions a second) instead of running
// handlers. The mutator below therefore moves the cells of those events into two windows of
// 128 x 128 cells whose regions stay built in the generator's caches: around (0, 0), and around
// the corner where the plane wraps (x and y near -2^31, which holds both ends of the 32-bit
// range). A cell already inside a window stays as it is, so 0, -1, small values and the
// extremes INT32_MIN and INT32_MAX are kept exactly; one mutation in 8192 is left unmoved, so far
// cells are still met now and then. Only the making of new inputs is steered: every input runs
// unchanged through the handlers, and a crash found with a far cell reproduces as it is.

enum { FUZZ_NET_UNSTEERED = 8192 };  // one mutation in this many is not steered

// v moved into the window around base: its low seven bits taken as an offset of -64..63.
inline int32_t fuzz_net_window(int32_t v, uint32_t base) {
  int32_t offset = (int32_t)(((uint32_t)v & 0x7Fu) ^ 0x40u) - 0x40;
  return (int32_t)(base + (uint32_t)offset);
}

inline uint32_t fuzz_net_get_u32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

inline void fuzz_net_put_u32(uint8_t* p, uint32_t v) {
  for (int32_t i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

// The payload of one MSG_WORLD_OBJECTS as the handler reads it (r records of 15 + 3p bytes, m
// marked cells, f events of 9 bytes): the cells of its site events moved into a window. A payload
// the handler refuses (its length does not add up) is left as it is. have bytes are in the input
// and the rest of the payload reads as zeros; an event cut off by the input's end is completed
// when room allows (the message is then the input's last, so nothing after it moves). Returns
// the payload bytes now in the input.
inline size_t fuzz_net_steer_world_objects(uint8_t* p, size_t n, size_t have, size_t room) {
  auto at = [&](size_t i) -> uint8_t { return i < have ? p[i] : 0; };
  if (n < 3 || at(1) > WORLD_MARKED_CELLS_MAX) return have;
  size_t end = 3;
  for (int32_t i = 0; i < at(0); i++) {
    if (end + SERVER_SITE_WIRE_HEAD > n) return have;
    end += SERVER_SITE_WIRE_HEAD + 3 * (size_t)at(end + 14);
  }
  size_t events = end + 8 * (size_t)at(1);
  if (n != events + 9 * (size_t)at(2)) return have;
  for (size_t e = events; e < have; e += 9) {
    uint8_t ev[9];
    for (size_t i = 0; i < 9; i++) ev[i] = at(e + i);
    if (ev[0] != 1 && ev[0] != 2 && ev[0] != 7 && ev[0] != 8) continue;
    uint32_t x = fuzz_net_get_u32(ev + 1), y = fuzz_net_get_u32(ev + 5);
    // Either coordinate past 2^30 from zero: the window at the wrapping corner.
    bool corner = x + 0x40000000u >= 0x80000000u || y + 0x40000000u >= 0x80000000u;
    uint32_t base = corner ? 0x80000000u : 0u;
    fuzz_net_put_u32(ev + 1, (uint32_t)fuzz_net_window((int32_t)x, base));
    fuzz_net_put_u32(ev + 5, (uint32_t)fuzz_net_window((int32_t)y, base));
    if (e + 9 > have) {
      if (e + 9 - have > room) break;  // no room: this last event keeps its cell
      room -= e + 9 - have;
      have = e + 9;
    }
    std::memcpy(p + e, ev, 9);
  }
  return have;
}

// The site event cells of an input steered (see above), its messages cut as fuzz_net_messages
// cuts them. Returns the input's size, which grows only to complete a cut-off event, never past
// max_size.
inline size_t fuzz_net_steer(uint8_t* data, size_t size, size_t max_size) {
  if (size < FUZZ_NET_HEAD) return size;
  size_t rest = size - FUZZ_NET_HEAD;  // after the head bytes
  uint8_t* messages = data + FUZZ_NET_HEAD;
  fuzz_net_cut(messages, rest, [&](int32_t type, size_t at, size_t n, size_t have) {
    if (type != 92) return have;
    size_t room = max_size > rest + FUZZ_NET_HEAD ? max_size - rest - FUZZ_NET_HEAD : 0;
    size_t now = fuzz_net_steer_world_objects(messages + at, n, have, room);
    rest += now - have;
    return now;
  });
  return rest + FUZZ_NET_HEAD;
}

// libFuzzer's own mutation, then the result steered but for one mutation in 8192.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);
inline size_t fuzz_net_mutate(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, max_size);
  return seed % FUZZ_NET_UNSTEERED != 0 ? fuzz_net_steer(data, size, max_size) : size;
}

// The bounds of every table.
inline void fuzz_net_check_tables() {
  bool ok = world_ship_count >= 0 && world_ship_count <= WORLD_SHIPS_MAX && world_site_count >= 0 &&
            world_site_count <= WORLD_SITES_MAX && world_site_marker_count >= 0 &&
            world_site_marker_count <= SERVER_MARKERS_MAX && world_cell_list_a_count >= 0 &&
            world_cell_list_a_count <= WORLD_CELL_LIST_MAX && server_site_state_count <= SERVER_SITE_STATES_MAX &&
            world_event_state_count <= WORLD_EVENT_STATES_MAX && world_lantern_count <= WORLD_LANTERNS_MAX &&
            world_marker_entry_count <= WORLD_MARKER_ENTRIES_MAX && server_site_capacity <= SERVER_SITES_MAX &&
            server_site_count >= 0 && server_site_count <= server_site_capacity && cell_bonus_count >= 0 &&
            cell_bonus_count <= server_site_capacity && server_site_to_come >= -1 &&
            world_marked_cell_count <= WORLD_MARKED_CELLS_MAX && server_pending_item_count <= SERVER_PENDING_ITEMS_MAX &&
            server_site2_count <= SERVER_SITES2_MAX && world_object_count >= 0 && world_object_count <= WORLD_OBJECTS_MAX &&
            world_object_b_count <= WORLD_OBJECTS_B_MAX && world_side_cell_count[0] <= WORLD_SIDE_CELLS_MAX &&
            world_side_cell_count[1] <= WORLD_SIDE_CELLS_MAX && server_pair_count <= SERVER_PAIRS_MAX &&
            world_offer_cell_count <= WORLD_OFFER_CELLS_MAX && radio_alert_count <= RADIO_ALERTS_MAX &&
            world_poi_count <= WORLD_POIS_MAX && server_route.count <= SERVER_ROUTE_MAX &&
            world_contact_count <= WORLD_CONTACTS_MAX && world_party_count <= WORLD_PARTY_MAX && world_named_site_count <= WORLD_NAMED_SITES_MAX &&
            group_member_count <= GROUP_MEMBERS_MAX && net_market.offer_count <= MARKET_OFFERS_MAX &&
            net_market.history_count <= MARKET_HISTORY_MAX && air_enc_list_count <= AIR_GROUP_MAX &&
            online_count <= ONLINE_LIST_MAX && net_admin_state.count <= ADMIN_ENTRIES_MAX &&
            coop_event_count <= COOP_EVENTS_MAX && event_leaderboard.count <= EVENT_LEADERS_MAX &&
            market_notice_count <= MARKET_NOTICES_MAX && net_row_list.count <= ROW_LIST_MAX &&
            net_task_panel.count <= TASKS_MAX && net_service.count <= SERVICE_ENTRIES_MAX &&
            world_cell_count >= 0 && world_cell_count <= WORLD_CELL_SLOTS;
  for (const Outpost& o : outposts) ok = ok && o.log_count <= OUTPOST_LOG_MAX && o.route_count <= OUTPOST_ROUTE_MAX;
  for (int32_t i = 0; i < server_site_count; i++) ok = ok && server_sites[i].part_count <= SERVER_SITE_PARTS;
  if (!ok) abort();
}
