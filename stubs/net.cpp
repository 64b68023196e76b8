// Stand-ins for the parts of the online client not built yet: nothing is downloaded or updated,
// and the world's messages are taken without being kept.
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pending.h"
#include "net/pump.h"
#include "core/text.h"
#include "world/server_lists.h"

#include <cstring>


// ---- the profile's messages: nothing kept ----
int32_t net_veteran_stat_changes(int32_t row, int32_t* kind, double* changes) { return 0; }
int32_t net_special_contracts = 0;
int32_t net_goal_choice = 0;

// The amounts line of the server's messages, written as the online client writes it.
char16_t* msg_amounts_text(char16_t* dst, char16_t* end, const int32_t* amounts) {
  static const int32_t k_names[7] = {1169, 1170, 2194, 1171, 1172, 1391, 2220};
  bool first = true;
  for (int32_t i = 0; i < 7; i++) {
    if (amounts[i] == 0) continue;
    if (!first) dst = wstr_copy_bounded(dst, end, u", ");
    first = false;
    dst = wstr_copy_bounded(dst, end, catalog_text[k_names[i]]);
    dst = wstr_copy_bounded(dst, end, u" ");
    dst = fmt_int_bounded(dst, end, amounts[i]);
  }
  return dst;
}
// ---- the server's values the airship screens read: none sent ----
int32_t net_server_flags = 0;
int32_t net_value_115 = -1;
int32_t net_admin = 0;
int32_t net_battle_report_number = 0;

// ---- handlers of incoming messages not built yet: each takes its own types and keeps nothing ----
// The first group of the dispatcher asks each in turn, so each answers for its own types only.
int32_t net_on_encounter_snapshot(const uint8_t* m, int32_t len) {
  return m[2] == 146 || m[2] == 143 || m[2] == 145 || m[2] == 148;
}
int32_t net_on_stats_block(const uint8_t* m, int32_t len) { return m[2] == 173; }
int32_t net_on_engaged_event(const uint8_t* m, int32_t len) { return m[2] == 188; }
int32_t net_on_service_list(const uint8_t* m, int32_t len) { return m[2] == 243; }
int32_t net_on_cell_list(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_server_grid(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_state_list(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_cell_bytes(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_world_list(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_encounter_answer(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_world_entry(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_counters(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_world_request(const uint8_t* m, int32_t len) {
  if (m[2] == 168 || m[2] == 169) return fac_on_message(m, len);
  return 1;
}
int32_t net_on_world_event(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_timed_value(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_air_encounter(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_server_route(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_server_flags(const uint8_t* m, int32_t len) { return 1; }
// The battle report's code 1 acknowledges the pending record sent last; nothing else is kept.
int32_t net_on_profile_message(const uint8_t* m, int32_t len) {
  if (m[2] == 26 && len == 118 && (m[39] & 0x7F) == 1) net_pending_acknowledge();
  return 1;
}
int32_t net_on_online_list(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_market(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_admin(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_social_message(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_server_list_message(const uint8_t* m, int32_t len) { return 1; }

// ---- what the connection and the login reply clear: nothing is kept yet ----
void net_session_reset() {}
void net_online_list_clear() {}
void net_grids_clear() {}
void net_server_flags_on_connect() {}
void net_snapshots_clear() {}
void net_requests_clear() {}
void net_world_lists_on_close() {}
void net_requests_on_close() {}
void net_admin_on_close() {}

// ---- what the senders read: no server route, no site session, no world event, nothing pending ----
int32_t ship_path_active = 0;
uint32_t net_site_session_value() { return 0; }
void net_factory_session_clear() {}
uint32_t net_world_event_id = 0;
void net_world_event_answered() {}
int32_t net_encounter_pending() { return 0; }
int32_t net_action_points_on = 0;

// ---- the server's world lists: empty until their handlers fill them ----
uint8_t world_ships[WORLD_SHIPS_MAX][WORLD_SHIP_BYTES];
int32_t world_ship_count = 0;
uint8_t world_ship_status[WORLD_SHIPS_MAX];
WorldShipMotion world_ship_motion[WORLD_SHIPS_MAX];
uint8_t world_sites[WORLD_SITES_MAX][WORLD_SITE_BYTES];
int32_t world_site_count = 0;
uint16_t world_site_garrison[WORLD_SITES_MAX];
ServerGrid world_grid_a, world_grid_b;
ServerCell world_cell_list_a[WORLD_CELL_LIST_MAX];
int32_t world_cell_list_a_count = 0;
ServerCell world_cell_list_b[WORLD_CELL_LIST_MAX];
int32_t world_cell_list_b_count = 0;
ServerMarkerEntry world_marker_entries[WORLD_MARKER_ENTRIES_MAX];
int32_t world_marker_entry_count = 0;
WorldCellXY world_marked_cells[WORLD_MARKED_CELLS_MAX];
int32_t world_marked_cell_count = 0;
WorldCellXY world_side_cells[2][WORLD_SIDE_CELLS_MAX];
int32_t world_side_cell_count[2] = {0, 0};
WorldCellXY world_taken_caches[WORLD_PAIRS_MAX];
int32_t world_taken_cache_count = 0;
WorldOfferCell world_offer_cells[WORLD_OFFER_CELLS_MAX];
int32_t world_offer_cell_count = 0;
int32_t* world_bonus_x = nullptr;
int32_t* world_bonus_y = nullptr;
int32_t world_bonus_count = 0;
ServerSite* world_server_sites = nullptr;
int32_t world_server_site_count = 0;
ServerSite world_second_sites[WORLD_SECOND_SITES_MAX];
int32_t world_second_site_count = 0;
uint8_t world_pois[WORLD_POIS_MAX][WORLD_POI_BYTES];
int32_t world_poi_count = 0;
uint8_t world_named_sites[WORLD_NAMED_SITES_MAX][WORLD_NAMED_SITE_BYTES];
int32_t world_named_site_count = 0;
uint8_t world_bases[WORLD_BASES_MAX][WORLD_BASE_BYTES];
int32_t world_base_count = 0;
WorldBaseCell world_base_cells[WORLD_BASE_CELLS_MAX];
int32_t world_base_cell_count = 0;
uint8_t world_contacts[WORLD_CONTACTS_MAX][WORLD_CONTACT_BYTES];
int32_t world_contact_count = 0;
uint8_t world_party[WORLD_PARTY_MAX][WORLD_PARTY_MEMBER_BYTES];
int32_t world_party_count = 0;
WorldMembership world_membership;
WorldRevealMap world_reveal_map;
WorldAreaMap world_area_map;
int32_t world_event_default_flag = 0;
int32_t world_points_enabled = 0;
int32_t world_points_fatigue = 0;
int32_t world_points_status = 0;
WorldStatus world_status;
