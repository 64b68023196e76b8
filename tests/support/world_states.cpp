// The WORLD screen's states: the online world the world panels' checks lay out, each piece of the
// screen set up through the game's own opening rules, and the generator of whole states.
#include "support/world_states.h"

#include <cstring>

#include "aircombat/aircombat.h"
#include "aircombat/messages.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "battle/battle.h"
#include "battle/duel.h"
#include "battle/unit.h"
#include "core/text.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "net/world_calls.h"
#include "race/course.h"
#include "race/race.h"
#include "race/race_world.h"
#include "render/camera.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "support/screen_input.h"
#include "support/ui_fake.h"
#include "support/world_sim.h"
#include "ui/frame.h"
#include "ui/notify.h"
#include "ui/report.h"
#include "ui/ui.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/chat.h"
#include "worldui/event_panel.h"
#include "worldui/group_state.h"
#include "worldui/outposts.h"
#include "worldui/poi_dialog.h"
#include "worldui/social_panels.h"
#include "worldui/toolbar_panels.h"
#include "worldui/trade_panels.h"
#include "worldui/world_hud.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

namespace world_states {

// Twelve names, each short enough for the eleven characters put_nick and put_name copy. Lists that
// may run past twelve take them with i % 12, while the group members, named sites, market sellers,
// race rows and joint event rows index straight in, so their counts must stay within twelve.
const char16_t* const k_nicks[12] = {u"Brakka", u"Corvina", u"Dunmore", u"Elowen", u"Jory",  u"Kellagher",
                                     u"Lune",   u"Mottram",  u"Nessa",   u"Orrin",  u"Pell", u"Quillon"};

// Writes at most eleven UTF-16 units as byte pairs into a message-shaped record and adds no
// terminator. The record must be cleared first: "Orrin" over "Kellagher" would otherwise read
// "Orringher".
void put_nick(uint8_t* at, const char16_t* nick) {
  for (int i = 0; nick[i] && i < 11; i++) msg_put_u16(at + 2 * i, nick[i]);
}
// The same copy for plain char16_t fields. It also leaves what follows the name untouched, so the
// market, exchange, race and joint event records are reset before their names go in.
void put_name(char16_t* dst, const char16_t* nick) {
  for (int i = 0; nick[i] && i < 11; i++) dst[i] = nick[i];
}

// Appends one contact and does not test the table's end, so the caller keeps the count in range.
// The name fills at most bytes 5 to 26, which leaves bytes 27 and 28 zero before the online byte
// at 29. Id 11 gives 66 at byte 30 and 80300 at byte 38.
void contact(int kind, uint32_t id, const char16_t* nick, int online) {
  uint8_t* c = world_contacts[world_contact_count++];
  std::memset(c, 0, WORLD_CONTACT_BYTES);
  c[0] = (uint8_t)kind;
  msg_put_u32(c + 1, id);
  put_nick(c + 5, nick);
  c[29] = (uint8_t)online;
  msg_put_u32(c + 30, (uint32_t)(6 * id));
  msg_put_u32(c + 38, 7300 * id);
}

// Builds one of two group screens. Outside a group only the founding fields and an invitation from
// Iron Veil are filled and the function returns early, so the named sites of set_up_world stay.
// Inside a group the members are filled and the named sites replaced.
void set_up_group(bool in_group) {
  std::memset(group_state, 0, sizeof group_state);
  group_member_count = 0;
  if (!in_group) {
    group_state[GRP_REQUIREMENTS] = 0x2F;
    msg_put_u32(group_state + GRP_FOUNDING_SECONDS, 30000);
    put_nick(group_state + GROUP_INVITER_NAME_AT, u"Iron Veil");
    msg_put_u32(group_state + GRP_INVITATION, 9);
    return;
  }
  group_state[GRP_IN_GROUP] = 1;
  group_state[GRP_STATE] = 2;
  group_state[GRP_OWN_RANK] = 3;
  group_state[GRP_LEVEL] = 4;
  group_state[GRP_MEMBER_COUNT] = 12;
  put_nick(group_state + GROUP_NAME_AT, u"Sky Co");
  msg_put_u32(group_state + GRP_TREASURY, 12400);
  msg_put_u32(group_state + GRP_TREASURY + 4, 8800);
  msg_put_u32(group_state + GRP_TREASURY + 8, 150);
  const uint8_t levels[9] = {4, 2, 1, 0, 3, 10, 1, 0, 0};
  std::memcpy(group_state + GRP_BUILDINGS, levels, 9);
  group_state[GRP_CONSTRUCTION] = 5;
  msg_put_u32(group_state + GRP_CONSTRUCTION_SECONDS, 4000);
  group_state[GRP_WINDOW_HOUR] = 19;
  group_state[GRP_SCHEDULE_FLAGS] = 0x80 | 0x20 | 0x02;
  msg_put_u16(group_state + GRP_MINUTES, 30);
  msg_put_u16(group_state + GRP_SITE_SECONDS, 900);
  // Twelve rows, matching GRP_MEMBER_COUNT above. Row 0 is the player, with the real account id
  // and the same rank 3 as GRP_OWN_RANK; the others get ids 21 to 31 and ranks 0 to 2, so no other
  // member shares the player's rank. Odd rows are online.
  for (int i = 0; i < 12; i++) {
    GroupMember& m = group_members[group_member_count++];
    m = GroupMember{};
    m.id = i == 0 ? account_id : 20 + i;
    wstr_copy_bounded(m.nick, m.nick + 12, i == 0 ? acct_nick : k_nicks[i]);
    m.rank = (uint8_t)(i == 0 ? 3 : i % 3);
    m.online = (uint8_t)(i % 2);
  }
  group_state_time = game_time;
  // Starts the table again from zero, which drops the Greyhold site set_up_world put there. The
  // nine new sites have 4 to 12 in their first number and 0 in the second.
  world_named_site_count = 0;
  for (int i = 0; i < 9; i++) {
    uint8_t* s = world_named_sites[world_named_site_count++];
    std::memset(s, 0, WORLD_NAMED_SITE_BYTES);
    msg_put_u32(s, (uint32_t)(4 + i));
    s[8] = (uint8_t)(3 + i), s[9] = 2, s[12] = (uint8_t)(19 + i);
    msg_put_u16(s + 14, (uint16_t)(3 + i));
    put_nick(s + 16, k_nicks[i]);
  }
}

// Eight offers on the first of three pages, six past sales, goods to sell of every kind.
void set_up_market() {
  NetMarket& m = net_market;
  m = NetMarket{};
  m.pages = 3;
  m.offer_count = MARKET_OFFERS_MAX;
  for (int i = 0; i < MARKET_OFFERS_MAX; i++) {
    MarketOffer& o = m.offers[i];
    // The index wraps at six, so offers 6 and 7 repeat the goods of offers 0 and 1 with other
    // quantities and prices (1560 and 1570).
    o.id = 100 + i, o.kind = 0, o.index = (uint8_t)(i % 6), o.quantity = (uint16_t)(1 + i);
    o.price = 1500 + 10 * i;
    put_name(o.seller, k_nicks[i]);
    // Just the third offer is the player's own, so the page shows both an own row and other
    // sellers' rows.
    o.own = i == 2;
    o.seller_level = 12;
  }
  m.history_count = MARKET_HISTORY_MAX;
  for (int i = 0; i < MARKET_HISTORY_MAX; i++) m.history[i] = MarketHistoryRow{0, (uint8_t)i, 3, 400u * i, (uint16_t)(900 * i)};
  m.active_listings = 2;
  // Replaces the 180 that set_up_world gave. The money and parts below likewise replace those of
  // set_up_outposts when both ran, because generate opens the market later.
  profile_words[PROFILE_CURRENCY2] = 5000;
  for (int i = 0; i < 6; i++) base_stock_counters[i] = 5;
  for (int i = 0; i < 3; i++) base_materials[i] = 9;
  base_stocks[0] = base_stocks[1] = 4;
  profile_money = 900, profile_parts = 40;
}

// Fills the server's side of the world around an airship at the origin. The cells used here are
// repeated as plain numbers in select_cell and dialog: (6, -3) the server's site, (4, -3) the own
// building, (1, 0) the other airship, (3, -2) the landmark, (-3, 5) the event and (2, 2) the named
// site. Moving one means changing it there too.
void set_up_world() {
  profile_words[PROFILE_CURRENCY2] = 180;
  profile_words[PROFILE_MONEY] = 3000;
  base_materials[0] = base_materials[1] = 40;
  // The two own cells are entered both in the server's list and as owner in the cell table, and
  // then marked explored, so the different views of the map agree on them.
  world_cell_list_a[0] = ServerCell{4, -3, 1};
  world_cell_list_a[1] = ServerCell{6, -3, 3};
  world_cell_list_a_count = 2;
  world_cell_record(4, -3, 1)->owner = account_id;
  world_cell_record(6, -3, 1)->owner = account_id;
  world_explore_mark(4, -3);
  world_explore_mark(6, -3);
  world_explore_mark(-3, 5);
  std::memset(world_sites[0], 0, WORLD_SITE_BYTES);
  // A site record is raw bytes: x at 0, y at 4, the owner at 8. Here it is the own building, so
  // account_id must already hold the player's id.
  int32_t bx = 4, by = -3;
  std::memcpy(world_sites[0], &bx, 4);
  std::memcpy(world_sites[0] + 4, &by, 4);
  std::memcpy(world_sites[0] + 8, &account_id, 4);
  world_site_count = 1;
  world_site_garrison[0] = 4;
  // The site table is grown before server_sites[0] is written; alert_list_open does the same
  // before it adds its own entries.
  net_grow_sites(4);
  // The bonus lies on the cell of the server's site below, so selecting (6, -3) meets an owned
  // cell, a site and a bonus together.
  cell_bonus_x[0] = 6, cell_bonus_y[0] = -3, cell_bonus_level[0] = 2, cell_bonus_percent[0] = 10;
  cell_bonus_count = 1;
  std::memset(&server_sites[0], 0, sizeof(ServerSite));
  ServerSite& site = server_sites[0];
  site.x = 6, site.y = -3, site.kind = 1, site.level = 3, site.flags = 3, site.client_byte = 1;
  server_site_count = 1;
  uint8_t* s = world_ships[0];
  std::memset(s, 0, WORLD_SHIP_BYTES);
  uint32_t npc = 0xF0000020u;
  int32_t one = 1, zero = 0;
  std::memcpy(s, &npc, 4);
  std::memcpy(s + 4, &one, 4);
  std::memcpy(s + 8, &zero, 4);
  put_nick(s + 12, u"Rustclaw");
  s[69] = 14;
  world_ship_count = 1;
  uint8_t* r = world_named_sites[0];
  std::memset(r, 0, WORLD_NAMED_SITE_BYTES);
  int32_t two = 2;
  std::memcpy(r, &two, 4);
  std::memcpy(r + 4, &two, 4);
  r[8] = 6, r[11] = 18, r[14] = 7;
  put_nick(r + 16, u"Greyhold");
  world_named_site_count = 1;
  // The event sits on the cell marked explored above, and the engage target is a copy of it, so
  // sub-state 6 in dialog, which targets (-3, 5), has an event to speak of.
  world_events[0] = WorldEvent{-3, 5, 0x5003u, 5, 1500};
  world_event_count = 1;
  world_engage_target = world_events[0];
  uint8_t* p = world_pois[0];
  std::memset(p, 0, WORLD_POI_BYTES);
  msg_put_u32(p, 3);
  // The cast keeps the bits of the negative row: -2 is stored as 0xFFFFFFFE and reads back as -2
  // when taken as a signed number.
  msg_put_u32(p + 4, (uint32_t)-2);
  p[8] = 1, p[9] = 3, p[11] = 0x20 | 16 | 4;  // open, joint, entry allowed
  msg_put_u32(p + 12, 600);
  msg_put_u32(p + 16, 120);
  world_poi_count = 1;
  world_pois_time = game_time;
  net_poi_details_received = 1;
  net_poi_detail_count = 5;
  for (int32_t i = 0; i < 5; i++) net_poi_details[i][0] = (uint8_t)(i * 3);
  net_request_cooldown = 0.0f;
}

// Adds three own objects and one outpost to a world that online_world_around has already filled,
// since the objects carry account_id as owner. The first object shares the cell (3, -2) with the
// landmark, so that cell then holds both.
void set_up_outposts() {
  for (int32_t i = 0; i < 3; i++) {
    uint8_t* r = world_objects[i];
    std::memset(r, 0, WORLD_OBJECT_BYTES);
    const int32_t cells[3][2] = {{3, -2}, {-4, 1}, {6, 6}}, kinds[3] = {0, 1, 3};
    std::memcpy(r, &account_id, 4);
    std::memcpy(r + 4, &cells[i][0], 4);
    std::memcpy(r + 8, &cells[i][1], 4);
    r[12] = (uint8_t)kinds[i], r[13] = 2, r[14] = 1, r[15] = 1;
  }
  world_object_count = 3;
  profile_money = 2500, profile_parts = 40;
  world_resource = 130;
  data_rules[1364] = 120;
  data_rules[1496] = 1;
  data_rules[2650] = 1;
  net_timer = NetTimer{0x0B, 5, game_time + 75.0f, 1, 0};
  // Every slot is cleared first, so outposts of an earlier state are gone and slot 0 is the one
  // present.
  for (Outpost& o : outposts) o = Outpost{};
  Outpost& o = outposts[0];
  o.present = 1;
  o.bytes[0] = 1, o.bytes[1] = 1, o.bytes[2] = 3, o.bytes[3] = 4, o.bytes[4] = 2, o.bytes[5] = 5, o.bytes[6] = 6;
  o.bytes[7] = 8, o.byte14 = 3;
  o.x = -6, o.y = 5;
  o.level = 1, o.limit = 2, o.limit2 = 3;
  // Times are points on the game clock, not durations. With the clock at 100 after the reset, the
  // outpost expires at 225 and arrived at -200, that is 300 seconds ago.
  o.expiry = game_time + 125.0f;
  o.arrival = game_time - 300.0f;
  o.members[0] = 2;
  o.route_count = 2;
  // The second route is due sooner than the first (40 against 200 seconds ahead), so the rows are
  // not in order of time.
  o.routes[0] = OutpostRoute{-9, 7, game_time + 200.0f, 2, 0};
  o.routes[1] = OutpostRoute{-3, 2, game_time + 40.0f, 3, 0};
  o.log_count = 1;
  // A log entry is raw bytes as well: the cell's x and y, then the seconds at byte 8, then single
  // bytes from 12 on.
  uint8_t* e = o.log[0];
  int32_t lx = -8, ly = 3;
  uint32_t secs = 600;
  std::memcpy(e, &lx, 4), std::memcpy(e + 4, &ly, 4), std::memcpy(e + 8, &secs, 4);
  e[12] = 3, e[13] = 0, e[14] = 3;
  world_bases_lock_update();
  world_explore_mark(-6, 5);
  // The tab points at outpost slot 0, the one filled above, with no object chosen and the first
  // page shown; a choice left from an earlier state could point past what exists now.
  wui_tab_object = -1, wui_tab_outpost = 0, wui_tab_page = 0;
}


// Member 0 is the player and the others have ids 501, 502 and so on; when the player does not
// lead, the leader is 501, the second member. The function hides the global of the same name,
// hence the :: below.
void small_group(int32_t n, bool leading, bool target) {
  world_party_count = n;
  for (int32_t i = 0; i < n; i++) {
    std::memset(world_party[i], 0, WORLD_PARTY_MEMBER_BYTES);
    uint32_t id = i == 0 ? account_id : 500u + (uint32_t)i;
    std::memcpy(world_party[i], &id, 4);
    world_party[i][4] = (uint8_t)('A' + i);
    world_party[i][28] = 1, world_party[i][38] = (uint8_t)(40 + 15 * i);
  }
  ::small_group.leader = leading ? account_id : 501u;
  ::small_group.target_flag = target ? 1 : 0;
  // The target cell is written just when the flag is set; without it the old numbers stay behind a
  // cleared flag.
  if (target) ::small_group.target_x = 3, ::small_group.target_y = 2;
}

// Entry 0 stays the site set_up_world placed, so the new ones start at 1 and the count is 1 +
// sites. They lie in row 30 from x = 31 on, away from the cells the other set-ups use, with kinds
// running 1, 2, 3, 0.
void alert_list_open(int32_t alerts, int32_t sites) {
  net_grow_sites(1 + sites);
  for (int32_t i = 1; i <= sites; i++) {
    ServerSite& site = server_sites[i];
    site = ServerSite{};
    site.x = 30 + i, site.y = 30, site.kind = (uint8_t)(i & 3);
    site.part_count = 1, site.parts[0][0] = 1, site.part_state[0] = 1;
  }
  server_site_count = 1 + sites;
  // The first alert alone carries the flags 2 + 8 = 10, the others 0, so a list of two or more
  // shows both looks.
  for (int32_t i = 0; i < alerts; i++) server_pending_items[i] = ServerPendingItem{i + 1, 2, i == 0 ? 2 + 8 : 0};
  server_pending_item_count = alerts;
  alerts_open = 1;
}

void chat_lines(int32_t n) {
  chat_ready = 1;
  for (int32_t i = 0; i < n; i++)
    chat_add_line(70 + i % 5, k_nicks[i % 12], i % 3 == 0 ? u"Meet me at [3,-2], the old landing field by the lake"
                                                          : u"Anyone up for the convoy north of the river?");
}

// Entries past SERVICE_ENTRIES_MAX are dropped, in the loop and in the count alike, since kinds
// has just that many values. Entry 3, for example, becomes {111, 10, 3, 123, 10}.
void service_log(int32_t n, bool active) {
  static const uint8_t kinds[SERVICE_ENTRIES_MAX] = {3, 5, 9, 10, 11, 13, 17, 19};
  service_known = 1;
  NetService& sv = net_service;
  sv = NetService{};
  sv.active = active ? 1 : 0, sv.variant = 1, sv.minutes_left = 185, sv.value_a = 3, sv.value_b = 12;
  for (int32_t i = 0; i < n && i < SERVICE_ENTRIES_MAX; i++)
    sv.entries[i] = ServiceEntry{(uint16_t)(i * 37), kinds[i], (uint8_t)(i % 4), (uint16_t)(120 + i), (uint16_t)(7 + i)};
  sv.count = n < SERVICE_ENTRIES_MAX ? n : SERVICE_ENTRIES_MAX;
}

void world_frame() {
  screen_frame();
}

namespace {

// A cell to select: none, a server's site, the outpost, the player's building, the other airship,
// the landmark, or an explored cell near the airship.
void select_cell(StateRng& r, StateNotes& n, bool online) {
  // Online the seven picks are nothing, the five placed cells and a random cell. Offline there are
  // three: 0 is nothing, and 1 and 2 are moved up by 4 below to cases 5 and 6, which skips the
  // cells that only online play fills.
  int32_t pick = r.below(online ? 7 : 3);
  if (pick == 0) return;
  int32_t x = 0, y = 0;
  const char* what = "an explored cell";
  switch (online ? pick : pick + 4) {
    case 1: x = 6, y = -3, what = "the server's site"; break;
    case 2: x = -6, y = 5, what = "the outpost"; break;
    case 3: x = 4, y = -3, what = "the player's building"; break;
    case 4: x = 1, y = 0, what = "the other airship's cell"; break;
    case 5: x = 3, y = -2, what = "the landmark"; break;
    default:
      // Random cells of the 13 by 13 square around the origin are tried until one is explored. The
      // limit of 40 makes sure the loop ends; if none was found, the last cell tried is kept.
      for (int32_t tries = 0; tries < 40; tries++) {
        x = r.range(-6, 6), y = r.range(-6, 6);
        if (world_cell_explored(x, y)) break;
      }
      break;
  }
  wui_selected = 1, wui_selected_x = x, wui_selected_y = y;
  n.add(std::string("selected ") + what);
  if (r.chance(25)) {
    wui_focus_cell(x, y);
    n.add("its details view");
  }
}

// A window under the toolbar's icons, opened as its icon or key opens it.
void toolbar_window(StateRng& r, StateNotes& n) {
  // Draws 3 to 7 each open one window; 0, 1, 2 and 8 open none, so four states in nine have no
  // window here.
  switch (r.below(9)) {
    case 3:
      for (int32_t i = 0, k = r.range(0, 14); i < k; i++) contact(i % 5 == 4 ? 1 : 0, 11 + i, k_nicks[i % 12], i % 3);
      wui_players_show();
      wui_players_tab = r.below(3);
      if (r.chance(30)) wui_players_focus = 1, wstr_copy(wui_players_nick, u"Hobb");
      n.add("the contact list");
      break;
    case 4:
      set_up_market();
      wui_shop_toggle();
      wui_shop_tab = r.below(3);
      wui_shop_context = wui_shop_tab == 1 ? 2 : -1;
      // The next request is put 100 seconds of game clock ahead, so that the page filled above is
      // the one shown and not one being asked for.
      wui_shop_next_request = game_time + 100.0f;
      if (r.chance(30)) wui_shop_amount_focus = 1;
      n.add("the market");
      break;
    case 5:
      // The data comes before the toggle, so the window opens on a finished group or invitation.
      set_up_group(r.chance(60));
      wui_group_toggle();
      wui_group_tab = r.below(5);
      n.add("the group");
      break;
    case 6:
      net_row_list.shown = 1;
      net_row_list.count = r.range(0, ROW_LIST_MAX);
      for (int32_t i = 0; i < net_row_list.count; i++) net_row_list.kinds[i] = (uint8_t)(i % 7), net_row_list.values[i] = (uint16_t)(50 * i);
      wui_toolbar_window_opened(&wui_list70_open);
      wui_list70_open = 1;
      n.add("the row list");
      break;
    case 7:
      net_exchange = NetExchange{};
      net_exchange.active = 1;
      put_name(net_exchange.nick, u"Gull");
      n.add("an exchange");
      break;
    default:
      break;
  }
}

// A panel under the toolbar's icons, opened as its icon opens it.
void toolbar_panel(StateRng& r, StateNotes& n) {
  // Draws 0 and 1 open nothing. A panel may stand together with a window from toolbar_window, as
  // the two are drawn separately.
  switch (r.below(5)) {
    case 2:
      objects_open = 1;
      wui_toolbar_panel_opened(WUI_PANEL_OBJECTS);
      n.add("the own objects");
      break;
    case 3: {
      int32_t entries = r.range(0, SERVICE_ENTRIES_MAX);
      service_log(entries, r.chance(50));
      service_open = 1;
      wui_toolbar_panel_opened(WUI_PANEL_SERVICE);
      n.add("the timed service with " + std::to_string(entries) + " log entries");
      break;
    }
    case 4:
      air_queue_open = 1;
      wui_toolbar_panel_opened(WUI_PANEL_AIR_QUEUE);
      n.add("the air combat queue");
      break;
    default:
      break;
  }
}

// Whether the state's race icon trip was set to arrive at its start in the first frame.
bool s_trip_arriving = false;

// What the airship met, the landmark's dialog, the leave confirmation, the race panel of the start
// nearby, or the race icon's trip arriving there.
void dialog(StateRng& r, StateNotes& n) {
  // Half of the draws, 0 to 5, add no dialog. Draws 7 and 8 share one case, so what the airship
  // met comes up twice as often as each other dialog.
  switch (r.below(12)) {
    case 10:
      // The search leaves the start it found in race_near_start_x and race_near_start_y, which the
      // next line reads. Without a start nearby the state goes on with no dialog and no note.
      if (!race_find_start_near_ship()) break;
      race_open_panel_at(race_near_start_x, race_near_start_y);
      // Rows exist just for a ready lobby; otherwise the count is 0 and the panel shows its
      // waiting look.
      race_lobby_ready = r.chance(70) ? 1 : 0;
      race_lobby_count = race_lobby_ready ? r.range(0, RACE_LOBBY_ROWS) : 0;
      for (int32_t i = 0; i < race_lobby_count; i++) {
        race_lobby_rows[i] = RaceLobbyRow{40000 + 1500 * i, 0, {}};
        put_name(race_lobby_rows[i].name, k_nicks[i]);
      }
      n.add("the race panel with " + std::to_string(race_lobby_count) + " rows");
      break;
    case 11: {
      if (!race_find_start_near_ship()) break;
      // The airship has just come to the start the race icon sent it to: the start's panel opens
      // in the frame.
      const int32_t x = race_near_start_x, y = race_near_start_y;
      // The airship stands on its destination with the destination no longer set, while the race
      // target still is: the moment between arriving and the panel opening. The first_frame_check
      // of screen looks at what the frame made of it.
      ship_cell_x = ship_dest_x = x, ship_cell_y = ship_dest_y = y, ship_dest_set = 0;
      race_travel_target_set = 1, race_travel_target_x = x, race_travel_target_y = y;
      s_trip_arriving = true;
      game_time += 0.05f;  // a frame after what the state opened so far
      n.add("the race icon's trip arriving at its start");
      break;
    }
    case 6:
      wui_selected = 1, wui_selected_x = 3, wui_selected_y = -2;
      world_substate = 10, wui_poi_dialog_index = 0, poi_page = r.below(2);
      n.add("the landmark's dialog");
      break;
    case 7:
    case 8: {
      // Each row is a sub-state and the cell it speaks of, such as {3, 1, 0} for the other airship
      // at (1, 0). Selection and target are set to the same cell, so the dialog and the map agree.
      static const int32_t subs[7][3] = {{1, 6, -3}, {2, 4, -3}, {3, 1, 0}, {4, 1, 1}, {6, -3, 5}, {8, 2, 2}, {11, 2, 2}};
      const int32_t* c = subs[r.below(7)];
      wui_selected = 1, wui_selected_x = c[1], wui_selected_y = c[2];
      world_substate = c[0], world_target_x = c[1], world_target_y = c[2];
      n.add("the dialog of what the airship met, sub-state " + std::to_string(c[0]));
      break;
    }
    case 9:
      world_leave_confirm = 1;
      n.add("the leave confirmation");
      break;
    default:
      break;
  }
}

// Each group below is drawn on its own, so several can lie over one another. The else-if pairs
// exclude each other, and their second chance counts only when the first failed: a waiting
// challenge comes in 4% of the remaining 96%, about 3.8% of states.
void over_the_screen(StateRng& r, StateNotes& n) {
  if (r.chance(15)) {
    net_invitation = NetInvitation{r.range(1, 3), 900u, u"Drifter", game_time + 20.0f};
    n.add("an invitation");
  }
  if (r.chance(8)) {
    WorldEventPrompt& p = world_event_prompt;
    p = WorldEventPrompt{};
    p.active = 1, p.kind = r.range(1, 4), p.default_option = 1, p.duration = 20, p.start_time = game_time;
    p.value1 = 4, p.value2 = 9;
    n.add("the server's question");
  }
  if (r.chance(4)) {
    duel_invite_time = 10.0f, put_name(duel_invite_nick, u"Brakka");
    n.add("an agreed duel");
  } else if (r.chance(4)) {
    duel_challenge_state = 1, duel_wait_time = 12.0f;
    n.add("a challenge waiting");
  }
  if (r.chance(5)) {
    data_rules[1186] = 5;
    coop_event_count = r.range(0, 12);
    for (int32_t i = 0; i < coop_event_count; i++) {
      CoopEventRow& row = coop_events[i];
      row = CoopEventRow{};
      // Rows run (10, 0), (11, -1), (12, -2) and so on, with difficulty 1 to 4 and 0 to 4 names,
      // so empty and filled rows both appear.
      row.x = 10 + i, row.y = -i, row.difficulty = (uint8_t)(1 + i % 4), row.count = (uint8_t)(i % 5);
      for (int32_t k = 0; k < row.count; k++) put_name(row.nicks[k], k_nicks[k]);
    }
    wui_event_panel_open = 1, wui_event_tab = r.below(2);
    net_event_request_time = game_time;
    n.add("the joint events panel");
  }
  if (r.chance(5)) {
    NetList170& l = net_list170;
    l = NetList170{};
    l.value = 3725;
    // Seven signed numbers stored as unsigned ones, with gains and losses in turn: 5, -40, 245,
    // -120, 485, -200, 725.
    for (int32_t k = 0; k < 7; k++) msg_put_u32(l.bytes + 4 * k, (uint32_t)(k % 2 ? -40 * k : 120 * k + 5));
    l.count = r.range(0, 8);
    for (int32_t i = 0; i < l.count; i++)
      l.entries[i] = List170Entry{(uint8_t)(1 + 2 * i), 3, (uint8_t)(i % 2), 40, (uint32_t)(3 * i), (uint32_t)(-2 * i), {}};
    wui_events_summary_open = 1;
    n.add("the away summary");
  }
  if (r.chance(4)) {
    air_enc_active = 1;
    n.add("an air encounter");
  } else if (r.chance(4)) {
    wui_engage_pending = 1, wui_engage_variant = r.range(1, 2);
    n.add("the boarding offer");
  }
  if (r.chance(5)) {
    ui_report_open();
    if (r.chance(50)) wstr_copy(ui_report_text, u"The map froze");
    n.add("the report form");
  } else if (r.chance(3)) {
    wui_admin_list_open();
    n.add("the admin list");
  }
}

}  // namespace

// Returns false when the content rules cannot be loaded, and then nothing else is set up. The
// recruits come after the reset because the reset clears the four squad records they are written
// into.
bool offline_world(uint32_t world) {
  if (!world_sim_reset(world)) return false;
  world_reveal_around();
  for (int32_t i = 0; i < 4; i++) unit_init_recruit(&squad_roster[i], i);
  game_state = WORLD;
  return true;
}

// Expects a world fresh from offline_world. The account id has to be set before set_up_world,
// which stamps it as owner on cells and the site.
void online_world_around() {
  online_mode = 1, net_state = NET_ONLINE, net_test_capture = 1;
  account_id = 0x5150;
  wstr_copy(acct_nick, u"Aster");
  set_up_world();
  data_rules[2874] = 1;  // the air combat queue is offered
}

bool online_world(uint32_t world) {
  if (!offline_world(world)) return false;
  online_world_around();
  return true;
}

// Builds one state from the draws of r and tells in n what it holds. All steps share the one
// generator, so adding, removing or moving a draw changes everything drawn after it. False means
// the offline world could not be made.
bool generate(StateRng& r, StateNotes& n, bool online) {
  // The flag outlives a state, so it is cleared first; otherwise a trip from the state before
  // would be checked against this one.
  s_trip_arriving = false;
  if (!offline_world()) return false;
  if (!online) {
    select_cell(r, n, false);
    // Comes after select_cell and replaces its choice with the airship's own cell, because the
    // landing dialog speaks of the cell the airship is on.
    if (r.chance(15)) {
      wui_selected = 1, wui_selected_x = ship_cell_x, wui_selected_y = ship_cell_y;
      world_substate = 1, world_target_x = ship_cell_x, world_target_y = ship_cell_y;
      n.add("the landing dialog");
    }
    if (r.chance(20)) ui_notify(catalog_text[1030]), n.add("a notice");
    return true;
  }
  online_world_around();
  if (r.chance(50)) set_up_outposts(), n.add("outposts");
  if (r.chance(85)) {
    int32_t lines = r.range(0, CHAT_HISTORY_MAX);
    chat_lines(lines);
    n.add("the chat with " + std::to_string(lines) + " lines");
    if (r.chance(40)) chat_open = 1, n.add("open");
  }
  // 0 to 4 members, where 0 leaves the player without a group.
  int32_t members = r.below(5);
  if (members > 0) {
    bool leading = r.chance(60);
    small_group(members, leading, r.chance(40));
    n.add("a small group of " + std::to_string(members) + (leading ? ", led" : ""));
  }
  if (r.chance(40)) {
    int32_t alerts = r.range(0, 6), sites = r.range(0, 12);
    alert_list_open(alerts, sites);
    n.add("the alert list with " + std::to_string(alerts) + " alerts and " + std::to_string(sites) + " sites");
  }
  if (r.chance(20)) {
    wui_energy_enabled = 1, wui_energy_base = r.range(0, 99), wui_energy_base_time = game_time;
    n.add("the energy gauge");
  }
  if (r.chance(25)) {
    NetTaskPanel& t = net_task_panel;
    t.count = r.range(1, 3), t.received = 1;
    // The second task has 4 and 4 as its first two numbers and the others 1 and 4, so a panel of
    // two or three tasks shows both cases.
    for (int32_t i = 0; i < t.count; i++) t.tasks[i] = ServerTask{(uint8_t)i, 0, {(uint16_t)(i == 1 ? 4 : 1), 4, 20, 30}};
    n.add("the server's tasks");
  }
  if (r.chance(20)) ui_notify(catalog_text[1011]), n.add("a notice");
  select_cell(r, n, true);
  toolbar_window(r, n);
  toolbar_panel(r, n);
  // No dialog is laid over a details view, which select_cell may have opened; the selection must
  // therefore be made before this test.
  if (!wui_focus_flag) dialog(r, n);
  over_the_screen(r, n);
  return true;
}

namespace {

// The selection and the airship's destination before a click: the map's click changes them.
struct MapPick {
  int32_t selected, x, y;
  // The time of the selection is kept too, so that a click choosing the same cell again still
  // counts as a change.
  float time;
};
// One copy shared by the two click callbacks of screen: scene_before_click fills it and
// scene_took_click compares with it, so they have to run in that order around each click.
MapPick s_before;

MapPick map_pick() { return MapPick{wui_selected, wui_selected_x, wui_selected_y, wui_select_time}; }

}  // namespace

// Bundles the callbacks the state tests drive. The generator holds online by value, so it stays
// valid after this function has returned.
StateScreen screen(bool online) {
  StateScreen s;
  s.name = online ? "WORLD online" : "WORLD offline";
  s.generate = [online](StateRng& r, StateNotes& n) { return generate(r, n, online); };
  s.frame = world_frame;
  s.scene_before_click = [] { s_before = map_pick(); };
  s.scene_took_click = [] {
    MapPick now = map_pick();
    // The map took the click when no interface element claimed it and the selection, its cell or
    // its time differs from the copy. Both parts are needed, as a button may change the selection
    // as well.
    return !ui_click_taker.taken && (now.selected != s_before.selected || now.x != s_before.x || now.y != s_before.y ||
                                     now.time != s_before.time);
  };
  s.keys = {'X', 'C', 'H', 'B'};
  s.leaves = {{"the base entered", [] { battle_enter_base(); }}};
  // The trip the race icon began ends at its start with the start's panel open.
  s.first_frame_check = []() -> std::string {
    // Complains just when the trip was set up and its target has been used up without sub-state
    // 12, the start's panel, being open. A target that is still set passes, since the trip has not
    // ended then.
    if (s_trip_arriving && !race_travel_target_set && world_substate != 12)
      return "the race icon's trip reached its start and the start's panel did not open";
    return {};
  };
  return s;
}

}  // namespace world_states
