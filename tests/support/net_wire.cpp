/*
 * Runs the game's own network client against a test server in the same process and checks what
 * incoming messages do to the game's tables. SetUp connects the client and puts it in the online
 * state, and the other calls rely on that. A test then hands raw messages to deliver, which sends
 * them through the server's session and runs network frames until a closing marker message has
 * taken effect. For messages the client must reject, expect_refused wraps deliver between two
 * hashes of the tables and two counts of what the server received.
 */
#include "support/net_wire.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "battle/mapgen.h"
#include "battle/start.h"
#include "data/rules.h"
#include "net/dispatch.h"
#include "net/encounters.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/profile_msgs.h"
#include "net/pump.h"
#include "net/server_address.h"
#include "net/server_lists.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "net/transport.h"
#include "net/world_calls.h"
#include "factory/coop.h"
#include "factory/fight.h"
#include "factory/rivals.h"
#include "net/world_lists.h"
#include "platform/plat.h"
#include "squad/airship.h"
#include "squad/base.h"
#include "squad/roster.h"
#include "squad/save_blocks.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "ui/notify.h"
#include "ui/report.h"
#include "world/cells.h"
#include "world/world.h"
#include "battle/mapgen_support.h"

namespace {

// The tables are hashed word by word rather than copied: once a list has grown the site array to
// its bound it holds 27 MB, and copying that before and after every refused message cost seconds
// a case. Each step of the hash is a one-to-one function of the running value, so a change of any
// single word always changes the result.
struct Snap {
  // Odd, so multiplying by it modulo 2^64 can be undone and no two running values merge; an even
  // factor would lose high bits.
  static constexpr uint64_t PRIME = 1099511628211ull;
  uint64_t h = 1469598103934665603ull;
  // Takes eight bytes at a time, then the remainder singly, then the length. A piece of 20 bytes
  // goes in as two words, four single bytes and the number 20.
  void bytes(const void* p, size_t n) {
    const uint8_t* b = (const uint8_t*)p;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      // Copied out because a piece may start at an address not aligned for a 64-bit read.
      std::memcpy(&w, b + i, 8);
      h = (h ^ w) * PRIME;
    }
    for (; i < n; i++) h = (h ^ b[i]) * PRIME;
    h = (h ^ n) * PRIME;  // where a piece ends counts too
  }
  // Hashes the object's own bytes, so an array goes in whole but a pointer would add only its
  // address. Tables reached through a pointer go through raw instead.
  template <typename T>
  void add(const T& v) {
    bytes(&v, sizeof v);
  }
  // A null table adds nothing, not even its length, so tables that have no storage yet can be
  // passed.
  void raw(const void* p, size_t n) {
    if (p) bytes(p, n);
  }
};

}  // namespace

// The result is only good for comparing two calls in the same run, since it covers raw memory in a
// fixed order. A table that isn't listed here can change without expect_refused noticing, so new
// state filled by messages has to be added.
uint64_t net_tables_snapshot() {
  Snap k;
  // Other airships, captured sites, cell layers, state lists, snapshots, maps.
  k.add(world_ships), k.add(world_ship_count), k.add(world_ship_status), k.add(world_ship_motion);
  k.add(world_sites), k.add(world_site_count), k.add(world_site_garrison);
  k.add(world_site_markers), k.add(world_site_marker_count), k.add(world_last_capture_set);
  k.add(server_grid_a), k.add(server_grid_b), k.add(world_cell_list_a), k.add(world_cell_list_a_count);
  k.add(server_site_states), k.add(server_site_state_count), k.add(server_site_states_updated);
  k.add(world_event_states), k.add(world_event_state_count), k.add(world_event_default_flag);
  k.add(net_site_snapshot_item), k.add(net_base_snapshot_value), k.add(net_base_snapshot), k.add(net_base_snapshot_received);
  k.add(world_lanterns), k.add(world_lantern_count), k.add(world_marker_entries), k.add(world_marker_entry_count);
  k.add(world_marker_flags), k.add(world_area_map), k.add(world_region_map), k.add(world_territory_timer);
  // Server sites and lists.
  k.add(server_site_count), k.add(server_sites_present), k.add(server_site_capacity), k.add(server_site_expected);
  k.add(server_site_to_come), k.add(cell_bonus_count);
  // Covers the full capacity and not just the sites in use, so a stray write beyond the count
  // shows as well. The capacity itself is hashed above, so growing the array also counts as a
  // change.
  k.raw(server_sites, sizeof(ServerSite) * (size_t)server_site_capacity);
  // These four arrays run parallel to the sites and share their capacity as length.
  for (int32_t* a : {cell_bonus_x, cell_bonus_y, cell_bonus_level, cell_bonus_percent})
    k.raw(a, sizeof(int32_t) * (size_t)server_site_capacity);
  k.add(world_marked_cells), k.add(world_marked_cell_count), k.add(server_pending_items), k.add(server_pending_item_count);
  k.add(server_sites2), k.add(server_site2_count), k.add(world_objects), k.add(world_object_count);
  k.add(world_objects_own_sum), k.add(world_objects_b), k.add(world_object_b_count);
  k.add(world_side_cells), k.add(world_side_cell_count), k.add(server_pairs), k.add(server_pair_count);
  k.add(world_offer_cells), k.add(world_offer_cell_count), k.add(site_flag_slots), k.add(site_flag_candidates);
  k.add(site_flag_candidate_count), k.add(site_flag_answer), k.add(radio_alerts), k.add(radio_alert_count);
  k.add(net_timed_notice.code), k.add(net_timed_notice.end);
  k.add(world_pois), k.add(world_poi_count), k.add(server_route), k.add(ship_path_active);
  // Social lists.
  k.add(world_contacts), k.add(world_contact_count), k.add(world_party), k.add(world_party_count), k.add(small_group);
  k.add(world_named_sites), k.add(world_named_site_count), k.add(outposts);
  k.add(net_invitation), k.add(net_group_call);
  k.add(net_exchange), k.add(group_state), k.add(group_members), k.add(group_member_count), k.add(net_market);
  k.add(net_row_list), k.add(air_enc_list), k.add(air_enc_list_count), k.add(net_list170), k.add(net_task_panel);
  k.add(net_service), k.add(service_known), k.add(net_standing_head), k.add(net_standing_entries), k.add(net_standing_count);
  k.add(net_market_lists), k.add(market_notice_count), k.add(online_ids), k.add(online_ranks), k.add(online_count);
  k.add(net_own_rank), k.add(net_admin_state), k.add(net_admin), k.add(ui_report_sent), k.add(ui_report_visible);
  // Encounters and events.
  k.add(net_encounter_request), k.add(net_encounter_query), k.add(net_encounter_reply), k.add(net_deferred_start);
  k.add(poi_request), k.add(net_site_session), k.add(net_poi_details), k.add(net_poi_detail_count);
  k.add(net_four_bytes), k.add(net_four_levels), k.add(world_event_prompt), k.add(coop_events), k.add(coop_event_count);
  k.add(coop_event_own), k.add(coop_called_event), k.add(event_leaderboard), k.add(net_timer), k.add(net_battle_counters);
  k.add(net_timed_value), k.add(net_engaged_event), k.add(battle_request_sent), k.add(battle_reply_ok);
  k.add(battle_query_ok), k.add(battle_query_mods), k.add(battle_query_delta), k.add(battle_cell_x), k.add(battle_cell_y);
  k.add(ship_dest_set), k.add(ship_dest_x), k.add(ship_dest_y);
  // The profile, the squad's server records, the rules.
  k.add(profile_words), k.add(squad_veteran_records), k.add(squad_veteran_token), k.add(squad_veteran_avail);
  k.add(squad_veteran_seconds), k.add(squad_veteran_received), k.add(base_stocks), k.add(base_stock_counters);
  k.add(base_blueprint_counts), k.add(base_blueprint_flags), k.add(base_unlock_bytes), k.add(base_workshop_tier);
  k.add(base_crates), k.add(base_crate_count), k.add(squad_gear_grade_stock), k.add(squad_gear_grades);
  k.add(squad_gear_grades_received), k.add(item_upgrade_levels), k.add(item_counters), k.add(base_materials);
  k.add(base_airship_modules), k.add(base_server_counter), k.add(base_supply_cap), k.add(base_material_cap);
  k.add(base_auto_convert), k.add(base_production_order), k.add(base_server_features), k.add(base_pending_purchase);
  k.add(world_fuel), k.add(world_resource), k.add(world_flag), k.add(world_action_points), k.add(world_action_point_cap);
  k.add(world_cells), k.add(world_cell_count), k.add(world_block_upload_pending);
  k.add(net_battle_report), k.add(net_battle_report_received), k.add(net_ship_stats), k.add(net_ship_stats_value);
  k.add(net_stock_counters_known), k.add(net_unlock_levels_known), k.add(net_crates_known), k.add(net_training_levels);
  k.add(net_training_levels_received), k.add(world_flag_second), k.add(net_feature_values), k.add(net_flags);
  k.add(net_server_flags), k.add(net_world_status), k.add(net_world_status_received), k.add(net_action_points);
  k.add(world_points_enabled), k.add(net_level_event), k.add(net_levels), k.add(net_order_record), k.add(world_boost_allowed);
  k.add(net_item_counts_received), k.add(data_rules), k.add(data_rules_received), k.add(net_pending_count);
  // What the modes keep of their messages until they are built.
  k.add(air_raw_lengths), k.add(air_enc), k.add(air_enc_received), k.add(fac_rival_setup), k.add(fac_rival_count);
  k.add(fac_rival_received), k.add(fac_coop_on), k.add(fac_player_count);
  // The notices raised and the result line.
  k.add(ui_notice_count), k.add(ui_result_text), k.add(ui_center_banner_text);
  return k.h;
}

// The order matters: the folder is set and the server started before the address file is written,
// and the file exists before net_connect. A failed assertion leaves at once; the test body is then
// skipped but TearDown still runs.
void NetWire::SetUp() {
  plat_test_set_exe_path((dir.path + "/dunvarrowick").c_str());
  plat_test_set_tick(true, tick);
  plat_test_capture_opens(true);
  net_test_forget_server_address();
  ASSERT_TRUE(mapgen_load_content_rules());
  game_state = WORLD;
  wmode = 1;
  online_mode = 1;
  ship_path_active = 0;  // no server route carries the airship (a pop-up would be held back)
  account_id = 0x5150;
  cfg_language = 0;
  net_fail_modal = 0;
  net_pump_tick = 0;
  net_presence_sent = -1;
  ASSERT_TRUE(server.start(false));
  test_world_server_install(server);
  write_whole_file(dir.file("server.txt"), server.server_txt());
  net_connect();
  // The limit is measured on the real steady clock because the platform's tick is under the
  // fixture's control. The short sleep gives the socket threads time to work between frames.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (net_state != NET_LOGIN_SENT && std::chrono::steady_clock::now() < until) {
    net_pump(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(net_state, NET_LOGIN_SENT);
  // The client can reach its login-sent state before the server has read the login. Waiting for it
  // here keeps a late arrival out of the counts expect_refused compares.
  ASSERT_TRUE(server.wait_received(1, 1, 5000));
  // What the login reply does to the connection.
  net_state = NET_ONLINE;
  net_last_rx = net_last_ping = plat_tick_count();
  // Set so far ahead that no timed send should fall due during a test; one would look like an
  // answer to a refused message.
  net_ship_timer = 1.0e9f;
  net_upload_timer = 1.0e9f;
  net_presence_sent = 0;
}

// Closes the client first and gives its socket threads up to five seconds to end before the server
// stops. The lock count is read after that wait, so it takes in what the threads did while
// closing.
void NetWire::TearDown() {
  net_close(u"");
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (net_socket_threads_running.load() != 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(net_lock_reentries.load(), 0);
  server.stop();
  plat_test_capture_opens(false);
  plat_test_set_tick(false, 0);
  online_mode = 0;
}

// Returns the latest message whose third byte is the type, or an empty string if there is none.
// Messages under three bytes are skipped. The cast matters for types above 127, which a signed
// char would hold as negative numbers.
std::string NetWire::last_received(int type) const {
  std::string found;
  for (const std::string& m : server.received())
    if (m.size() >= 3 && (uint8_t)m[2] == type) found = m;
  return found;
}

// Tests the condition before the first frame, so one that already holds returns true without
// pumping. Running out of time returns false and raises no test failure, which leaves the check to
// the caller.
bool NetWire::pump_until(const std::function<bool()>& done, int seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    net_pump(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Sends a marker after the messages and pumps until its value appears. As the session keeps the
// order, everything sent before it has been handled by then. A failed assertion leaves only this
// function, and the caller carries on.
void NetWire::deliver(const std::vector<std::string>& messages) {
  std::shared_ptr<TestGameSession> s = server.last_session();
  ASSERT_TRUE(s);
  for (const std::string& m : messages) s->send(m);
  // Cycles through 1 to 200, so it fits a byte and differs from the marker before: 200 gives 200 %
  // 200 + 1 = 1.
  sentinel_ = sentinel_ % 200 + 1;
  // In digit mode only the last decimal digit comes back, so marker 137 is awaited as 7 and 200 as
  // 0.
  int32_t want = sentinel_digit ? sentinel_ % 10 : sentinel_;
  if (sentinel_digit) {
    // Cleared to a value no marker produces, because a digit left by an earlier marker could match
    // and end the wait too soon.
    net_digit = -1;
    s->send(TestWire().u8((uint32_t)sentinel_).msg(90));
  } else {
    net_value_115 = -1;
    s->send(TestWire().u8((uint32_t)sentinel_).msg(115));
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    net_pump(1.0f / 60.0f);
    // Checked on each frame, so a message that makes the client drop the connection fails here at
    // once and not after ten seconds.
    ASSERT_EQ(net_state, NET_ONLINE) << "the connection failed";
    if ((sentinel_digit ? net_digit : net_value_115) == want) break;
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the messages did not arrive";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The two fields the markers write, net_digit and net_value_115, are not part of the snapshot, so
// the marker itself doesn't count as a change. Both expectations are non-fatal, so a message that
// alters tables and also draws an answer reports both.
void NetWire::expect_refused(const std::string& message, const char* what) {
  uint64_t before = net_tables_snapshot();
  int sent = (int)server.received().size();
  deliver(message);
  EXPECT_TRUE(net_tables_snapshot() == before) << what << ": a refused message changed the tables";
  EXPECT_EQ((int)server.received().size(), sent) << what << ": a refused message was answered";
}
