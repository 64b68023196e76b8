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
#include "net/encounters.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/server_lists.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "net/transport.h"
#include "net/world_calls.h"
#include "platform/plat.h"
#include "world/cells.h"
#include "world/world.h"

// Sets the states the handlers look at from one byte, and forgets what an earlier input left
// (so that an input replays the same way).
inline void fuzz_net_state(uint8_t s) {
  static bool ready = false;
  if (!ready) {
    plat_lock_init(&net_lock);
    net_lock_ready = 1;
    net_test_capture = 1;  // answers are kept, never sent
    plat_test_capture_opens(true);  // a payment page is recorded, never opened in a browser
    ready = true;
  }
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
  net_encounter_query = NetEncounterQuery{(s >> 5) & 1 ? 4 : 0, 0, 3, 4, 777};
  poi_request = (s >> 6) & 3;
  poi_request_x = 3, poi_request_y = 4;
  wui_poi_dialog_index = (s >> 6) ? 0 : -1;
  net_named_site_attack_pending = (s >> 7) & 1;
  net_pending_count = 0;
  net_ack_wait = 0;
  if (world_cell_count > 0) {
    std::memset(world_cells, 0, sizeof world_cells);
    world_cell_count = 0;
  }
}

// The input after its state byte, cut into whole messages: a type byte, a 16-bit length of the
// payload (the head's length is 3 more, at most 65535), the payload (zeros past the input's end).
template <typename Dispatch>
inline void fuzz_net_messages(const uint8_t* data, size_t size, Dispatch dispatch) {
  static uint8_t m[65535];
  size_t at = 0;
  while (at + 3 <= size) {
    int32_t type = data[at];
    size_t n = (size_t)(data[at + 1] | data[at + 2] << 8);
    if (n > 65532) n = 65532;
    at += 3;
    size_t have = size - at < n ? size - at : n;
    m[0] = (uint8_t)((n + 3) & 0xFF);
    m[1] = (uint8_t)((n + 3) >> 8);
    m[2] = (uint8_t)type;
    std::memcpy(m + 3, data + at, have);
    std::memset(m + 3 + have, 0, n - have);
    at += have;
    dispatch(m, (int32_t)(n + 3));
  }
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
