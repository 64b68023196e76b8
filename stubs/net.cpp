// Stand-ins for the online client until it is built: the game stays offline and the account
// form takes no keys.
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pump.h"
#include "core/text.h"
#include "world/server_lists.h"

#include <cstring>

int32_t net_sync_block = 0;
int32_t acct_field = 0;
char16_t acct_field_text[ACCT_FIELDS][17];

void net_pending_save() {}
int32_t acct_delete_confirm_open() { return 0; }
void acct_delete_confirm_close() {}
void acct_form_key(int32_t vk) {}

int32_t catalog_ready = 0;
int32_t catalog_rerequest = 0;
int32_t acct_page = 0;
int32_t acct_request = 0;
int32_t acct_loaded = 0;
int32_t acct_load() { return 0; }
void acct_screen() {}
float acct_form_top() { return 0.0f; }

// ---- nobody is logged in ----
char16_t acct_nick[ACCT_NICK_UNITS];

// ---- the profile's messages: no id, no block kept, nothing pending ----
uint32_t account_id = 0;
uint8_t net_profile_payload[NET_PROFILE_PAYLOAD_MAX];
int32_t net_profile_payload_len = 0;
int32_t net_pending_count = 0;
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
int32_t net_on_profile_message(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_online_list(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_market(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_admin(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_social_message(const uint8_t* m, int32_t len) { return 1; }
int32_t net_on_server_list_message(const uint8_t* m, int32_t len) { return 1; }
int32_t acct_on_login_reply(const uint8_t* m, int32_t len) { return 1; }
int32_t acct_on_login_reject(const uint8_t* m, int32_t len) { return 1; }
// The server's profile block is kept whole for the login reply.
int32_t net_on_profile_block(const uint8_t* m, int32_t len) {
  net_profile_payload_len = len - 3;
  std::memcpy(net_profile_payload, m + 3, (size_t)net_profile_payload_len);
  return 1;
}
// Every piece of a catalogue is taken and none is installed.
int32_t catalog_receive(const uint8_t* m, int32_t len) { return 1; }
int32_t catalog_outstanding() { return 0; }
int32_t acct_delete_state = 0;

// ---- what the connection clears: nothing is kept yet ----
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
uint8_t net_pending[NET_PENDING_MAX][NET_PENDING_BYTES];
int32_t net_ack_wait = 0;
uint32_t net_ack_tick = 0;

// ---- the login message's inputs: no key, no form ----
uint32_t password_key[2] = {0, 0};
int32_t acct_register = 0;
int32_t acct_code_login = 0;
char16_t acct_code[17];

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
