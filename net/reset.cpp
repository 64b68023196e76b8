// The online client's one reset: everything a session of play leaves in the client, put back as
// it was when the program started, so that the next login, or the offline game played after it,
// meets nothing of the session before. Logging out uses it whole. A session that ends on the
// account screen (the server refused the login, blocked the account, reset its progress or
// deleted it; the player left a login unanswered) uses it too, but the screen keeps its form as
// the player typed it and its status line with the reason. It keeps what outlives sessions: the
// connection's lock and its generation (a retired socket thread still compares against it), the
// server address read once from server.txt, the self-updater and the film clip download.
#include <cstring>

#include "aircombat/aircombat.h"
#include "battle/duel.h"
#include "data/datafile.h"
#include "factory/coop.h"
#include "factory/factory.h"
#include "net/account.h"
#include "net/catalogue.h"
#include "net/dispatch.h"
#include "net/encounters.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pending.h"
#include "net/profile_msgs.h"
#include "net/pump.h"
#include "net/recovery_code.h"
#include "net/server_lists.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "net/transport.h"
#include "net/world_calls.h"
#include "net/world_lists.h"
#include "squad/airship.h"
#include "squad/base.h"
#include "squad/save_blocks.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "ui/notify.h"
#include "ui/report.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "worldui/worldui.h"

// Everything but the account screen's form and its status line, and the world actions queued for
// the account.
static void net_reset_session() {
  // The connection, closed before this runs.
  net_state = NET_OFFLINE;
  online_mode = 0;
  net_fail_modal = 0;
  net_fail_leaving = 0;
  net_budget = 0.0f;
  net_connected = 0;
  net_closed = 0;
  net_rx_len = 0;
  std::memset(net_rx_stream, 0, sizeof net_rx_stream);
  world_block_upload_pending = 0;
  net_lock_reentries = 0;
  // A duel, its challenge and its outcome end with the session.
  duel_reset();
  fac_coop_reset();
  // The account the session was, its key and its profile block, and the catalogue the server sent.
  acct_reset_session();
  acct_code_dialog = 0;
  std::memset(acct_new_code, 0, sizeof acct_new_code);
  catalog_reset();
  // The rules the server sent, and the item rows they rewrote: the offline game plays by the
  // data file's.
  data_restore_offline_rules();
  // The server's lists of the world and of the players.
  net_session_reset();
  net_social_reset();
  // What the server said of encounters, events and places of interest.
  std::memset(air_enc, 0, sizeof air_enc);
  air_enc_id = 0;
  air_enc_extra_crew = 0;
  air_enc_received = 0;
  air_enc_reset();
  // A crew fight is fought against the server's airship: it ends with the session.
  crew_reset();
  // An air match the server ran ends with it, and its arena goes.
  air_reset();
  coop_called_event = {};
  coop_event_count = 0;
  coop_event_own = -1;
  std::memset(coop_events, 0, sizeof coop_events);
  event_leaderboard = {0, {}, {}, 0, 0, 0, -1};
  net_battle_counters = {};
  net_deferred_start = {};
  net_encounter_query = {};
  net_encounter_reply = {};
  net_encounter_request = {};
  // No battle start waits for its answer, holds a permission or waits to retry.
  net_requests_clear();
  net_engaged_event = {};
  std::memset(net_four_bytes, 0, sizeof net_four_bytes);
  std::memset(net_four_levels, 0, sizeof net_four_levels);
  net_poi_detail_count = 0;
  std::memset(net_poi_details, 0, sizeof net_poi_details);
  std::memset(net_poi_details_head, 0, sizeof net_poi_details_head);
  net_poi_details_received = 0;
  net_site_session = {};
  world_site_member = -1;  // the soldier sent into the session's last site
  net_timed_value = {};
  net_timer = NetTimer{0, 255, 0.0f, 0, 0};
  net_world_event_id = 0;
  poi_request = 0;
  poi_request_x = 0;
  poi_request_y = 0;
  server_route = {};
  server_route_next_time = 0.0f;
  ship_path_active = 0;
  world_event_prompt = {};
  world_poi_count = 0;
  std::memset(world_pois, 0, sizeof world_pois);
  world_pois_time = 0.0f;
  // The profile's server records, and the squad and profile the session played.
  squad_reset();
  // The airship modules, the base's stocks and the crates the server reported (the offline game
  // has none).
  std::memset(base_airship_modules, 0, sizeof base_airship_modules);
  std::memset(base_stocks, 0, sizeof base_stocks);
  base_crate_count = 0;
  std::memset(base_crates, 0, sizeof base_crates);
  // The rest of the base's figures the server sent: the caps of the supplies and the materials
  // (the status line, the airship's top bar and the workshop's pages would show them as " / cap"),
  // the stock counters, the workshop's tier (the scout's charges), the production order, the
  // automatic conversion, the infirmary counter and the sites listed on the airship base's page.
  base_supply_cap = 0;
  base_material_cap = 0;
  std::memset(base_stock_counters, 0, sizeof base_stock_counters);
  base_workshop_tier = 0;
  base_production_order = {};
  base_auto_convert = 0;
  base_server_counter = 0;
  std::memset(base_site_records, 0, sizeof base_site_records);
  base_site_count = 0;
  // A shop purchase still waiting for the server's answer: that answer cannot come now.
  base_pending_purchase = -1;
  net_action_points = {};
  net_action_points_on = 0;
  std::memset(net_battle_report, 0, sizeof net_battle_report);
  net_battle_report_clock = 0;
  net_battle_report_number = 0;
  net_battle_report_received = 0;
  net_crates_known = 0;
  net_digit = 0;
  std::memset(net_feature_values, 0, sizeof net_feature_values);
  net_flags = {0, 0, 0, NET_SERVER_MODE_AFTER_CONNECT, 0, -1, 0, 0};
  net_goal_choice = 0;
  net_item_counts_received = 0;
  net_stock_changed = 0;
  net_level_event = {};
  net_levels = {};
  net_order_record = {};
  net_server_flags = 0;
  std::memset(net_ship_stats, 0, sizeof net_ship_stats);
  std::memset(net_ship_stats2, 0, sizeof net_ship_stats2);
  net_ship_stats_value = 0;
  net_shop_back_to_list = 0;
  net_shop_reply_time = 0.0f;
  net_special_contracts = 0;
  net_stock_counters_known = 0;
  net_tier_value_known = 0;
  std::memset(net_training_levels, 0, sizeof net_training_levels);
  net_training_levels_received = 0;
  net_unlock_levels_known = 0;
  net_value_115 = -1;
  std::memset(net_world_status, 0, sizeof net_world_status);
  net_world_status_received = 0;
  net_world_status_time = 0.0f;
  world_boost_allowed = 0;
  world_flag_second = 0;
  world_points_enabled = 0;
  world_points_fatigue = 0;
  world_points_status = 0;
  world_status = {};
  // The pump's timers and the records waiting to go out.
  std::memset(net_battle_result, 0, sizeof net_battle_result);
  net_battle_result_ready = 0;
  net_cells_cursor = -1;
  net_event_panel_refresh = 0;
  net_event_request_sub = 0;
  net_event_request_time = 0.0f;
  net_hold_until = 0;
  net_last_ping = 0;
  net_presence_sent = -1;
  net_pump_tick = 0;
  net_request_cooldown = 0.0f;
  net_ship_sent_tick = 0;
  net_ship_sent_x = 0;
  net_ship_sent_y = 0;
  net_ship_timer = 0.0f;
  net_status_squad = 0;
  net_test_capture = 0;
  std::memset(net_test_sent, 0, sizeof net_test_sent);
  net_test_sent_count = 0;
  net_test_sent_length = 0;
  net_upload_timer = 0.0f;
  net_ack_tick = 0;
  net_ack_wait = 0;
  std::memset(net_pending, 0, sizeof net_pending);
  net_pending_count = 0;
  net_pending_file_known = 0;
  net_sync_block = 0;
  // The server's world lists.
  std::memset(net_base_snapshot, 0, sizeof net_base_snapshot);
  net_base_snapshot_received = 0;
  net_base_snapshot_value = 0;
  net_site_snapshot_item = 0;
  server_grid_a = {};
  server_grid_b = {};
  server_site_state_count = 0;
  std::memset(server_site_states, 0, sizeof server_site_states);
  server_site_states_updated = 0;
  world_area_map = {};
  std::memset(world_cell_list_a, 0, sizeof world_cell_list_a);
  world_cell_list_a_count = 0;
  std::memset(world_cell_list_b, 0, sizeof world_cell_list_b);
  world_cell_list_b_count = 0;
  world_event_default_flag = 0;
  world_event_state_count = 0;
  std::memset(world_event_states, 0, sizeof world_event_states);
  world_lantern_count = 0;
  std::memset(world_lanterns, 0, sizeof world_lanterns);
  world_last_capture_set = 0;
  world_last_capture_time = 0.0f;
  world_last_capture_x = 0;
  world_last_capture_y = 0;
  std::memset(world_marker_entries, 0, sizeof world_marker_entries);
  world_marker_entry_count = 0;
  world_marker_flags = 0;
  world_region_map = {};
  world_ship_count = 0;
  std::memset(world_ship_motion, 0, sizeof world_ship_motion);
  std::memset(world_ship_status, 0, sizeof world_ship_status);
  std::memset(world_ships, 0, sizeof world_ships);
  world_site_count = 0;
  std::memset(world_site_garrison, 0, sizeof world_site_garrison);
  world_site_marker_count = 0;
  std::memset(world_site_markers, 0, sizeof world_site_markers);
  std::memset(world_sites, 0, sizeof world_sites);
  world_territory_timer = 0.0f;
  // The world the session played, its panels and the notices it left.
  world_reset();
  wui_reset();
  ui_notify_reset();
  // The bug-report form closes and forgets what was typed in it: the report told of this
  // session, and an open form left unseen behind the account screen would take every letter
  // typed there (and Esc) and show itself again at the next login, perhaps of another account.
  ui_report_reset();
}

void net_reset() {
  net_reset_session();
  // The last message taken and the sign of life it gave. The session's reset leaves them: a
  // refusal's handler runs it while the dispatcher still reads that message.
  net_dispatch_route = NET_ROUTE_DROPPED;
  net_last_rx = 0;
  std::memset(net_msg_buf, 0, sizeof net_msg_buf);
  net_msg_len = 0;
  // The account form as at start-up (the screen reads the remembered account again when it
  // opens) and no status line.
  acct_reset();
  net_status_text = u"";
  // The queued world actions: a logout sent them while the connection stood.
  net_world_actions_clear();
}

void net_reset_to_account_screen() {
  // The world actions queued for the account stay with their owner: a factory run's result that
  // the closed connection could not take (the account blocked while the run went on) goes out
  // when that account logs in again. Another account's login drops them unsent, and so do a
  // deletion and a reset of the account's progress (net/account.cpp).
  net_reset_session();
}
