// The world interface's one reset: every panel, dialog, list and pop-up of a session closed and
// emptied as at start-up. Logging out and a new session from the account screen use it, so that
// nothing a player saw or typed in one session shows in the next. Within a session the panels
// keep what the player typed in them between openings (the chat line, the players panel's nick,
// the group's name and invitation, the market's price) and stay as left while the player is in
// the base, a battle or a mode: the WORLD screen opens again as the player left it.
#include <cstring>

#include "net/world_calls.h"
#include "race/race_world.h"
#include "worldui/advisor.h"
#include "worldui/chat.h"
#include "worldui/event_panel.h"
#include "worldui/holdings.h"
#include "worldui/outposts.h"
#include "worldui/poi_dialog.h"
#include "worldui/social_panels.h"
#include "worldui/toolbar_panels.h"
#include "worldui/trade_panels.h"
#include "worldui/world_hud.h"
#include "worldui/world_panels.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

void wui_reset() {
  wui_admin_dialog = 0;
  wui_admin_open = 0;
  wui_admin_view = {};
  wui_scan_record_count = 0;
  std::memset(wui_scan_records, 0, sizeof wui_scan_records);
  std::memset(chat_history, 0, sizeof chat_history);
  chat_history_count = 0;
  std::memset(chat_input, 0, sizeof chat_input);
  chat_line_kind = 0;
  std::memset(chat_mutes, 0, sizeof chat_mutes);
  chat_open = 0;
  chat_ready = 0;
  std::memset(chat_reply_nick, 0, sizeof chat_reply_nick);
  chat_tab = 0;
  std::memset(chat_unread, 0, sizeof chat_unread);
  chat_unseen = 0;
  std::memset(wui_players_nick, 0, sizeof wui_players_nick);
  wui_duel_call_end = 0.0f;
  wui_duel_call_id = 0;
  std::memset(wui_duel_call_nick, 0, sizeof wui_duel_call_nick);
  wui_energy_base = 100;
  wui_energy_base_time = 0.0f;
  wui_energy_enabled = 0;
  wui_event_join_slot = -1;
  wui_event_joined = 0;
  wui_event_page = 0;
  wui_event_panel_open = 0;
  wui_event_tab = 0;
  wui_exchange_send_time = 0.0f;
  goal_panel_right = 0.0f;
  wui_screen_held = 0;
  goal_tip_bottom = 0.0f;
  wui_group_focus = 0;
  std::memset(wui_group_invite, 0, sizeof wui_group_invite);
  std::memset(wui_group_name, 0, sizeof wui_group_name);
  wui_group_open = 0;
  wui_group_tab = 0;
  wui_group_hour = -1;
  wui_shop_amount = 0;
  wui_shop_amount_focus = 0;
  wui_shop_context = -1;
  wui_shop_count = 1;
  wui_shop_filter = SHOP_FILTER_ALL;
  std::memset(wui_shop_last_request, 0, sizeof wui_shop_last_request);
  wui_shop_next_request = 0.0f;
  wui_shop_open = 0;
  wui_shop_page = 0;
  wui_shop_tab = SHOP_TAB_OFFERS;
  wui_ability_cooldown = 0.0f;
  wui_ability_used = 0;
  wui_ability_x = 0;
  wui_ability_y = 0;
  wui_ambush_flag = 0;
  wui_dialog_ship_id = 0;
  wui_outpost_abandon = 0;
  wui_outpost_base_tab = 0;
  wui_outpost_home = 0;
  wui_outpost_search_open = 0;
  wui_outpost_search_time = 0.0f;
  std::memset(wui_visited_cells, 0, sizeof wui_visited_cells);
  wui_visited_count = 0;
  wui_highlight = {0, 0, 0, -1.0f};
  wui_search = {};
  wui_tab_object = -1;
  wui_tab_outpost = 0;
  wui_tab_page = 0;
  wui_tab_target_page = 0;
  object_dialog = 0;
  poi_factory_run = 0;
  poi_page = 0;
  std::memset(poi_remarks, 0, sizeof poi_remarks);
  std::memset(poi_request_record, 0, sizeof poi_request_record);
  poi_request_time = 0.0f;
  poi_soldier = -1;
  wui_poi_dialog_index = -1;
  wui_list70_open = 0;
  service_open = 0;
  wui_requested_bonus = 0;
  wui_requested_tier = 0;
  wui_approach_id = 0;
  wui_engage_choice = 0;
  wui_engage_pending = 0;
  wui_engage_variant = 0;
  wui_select_time = -9.0f;
  wui_selected = 0;
  wui_selected_x = 0;
  wui_selected_y = 0;
  const int32_t emblem[3] = {1, 5, 3};
  std::memcpy(wui_group_emblem, emblem, sizeof emblem);
  std::memset(wui_group_donation, 0, sizeof wui_group_donation);
  goal_focus_state = 0;
  goal_focus_time = 0.0f;
  goal_focus_x = goal_focus_y = 0;
  objects_open = 0;
  wui_details_received = 0;
  wui_events_summary_open = 0;
  wui_focus_flag = 0;
  wui_players_armed = 0;
  wui_players_armed_until = 0.0f;
  wui_players_focus = 0;
  wui_players_open = 0;
  wui_players_page = 0;
  wui_players_tab = 0;
  wui_event_popup_reset();
  wui_column_hover_reset();
  wui_screen_holds_reset();
  wui_cell_details_reset();
  wui_own_objects_reset();
  wui_toolbar_panels_reset();
  wui_advisor_reset();
  wui_overlay_requests_reset();
  race_world_reset();
}
