// The bases' states: the airship base of the world mode on each of its tabs and the campaign base,
// each piece of the screen set up as the game sets it up, and the generators of whole states.
#include "support/base_states.h"

#include <cstring>
#include <string>

#include "app/app_main.h"
#include "app/clock.h"
#include "app/game_state.h"
#include "app/input.h"
#include "battle/abilities.h"
#include "battle/battle.h"
#include "battle/duel.h"
#include "battle/result.h"
#include "battle/unit.h"
#include "core/text.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/pump.h"
#include "render/camera.h"
#include "squad/airship.h"
#include "squad/base.h"
#include "squad/campaign_base.h"
#include "squad/cards.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "support/screen_input.h"
#include "support/ui_fake.h"
#include "support/world_sim.h"
#include "support/world_states.h"
#include "ui/frame.h"
#include "ui/notify.h"
#include "ui/report.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "worldui/outposts.h"
#include "worldui/event_panel.h"
#include "worldui/worldui.h"

namespace base_states {

void base_frame() {
  screen_frame();
  // The loop counts the frame drawn (the result line keeps its place from one frame to the next).
  app_frame_count++;
}

namespace {

// What the base keeps from one visit to the next that a new session does not reset (the airship
// page's sub-tab, the sites list's page, the airship's veteran row, the hovered airship card, the
// hangar's line-up as last seen), as a game starts with it: every state starts from the same base.
void fresh_base() {
  base_airship_subtab = 0, base_sites_page = 0, base_hover_airship = -1;
  squad_veteran_member = 0, squad_recovery_seen = 0;
}

// A squad of n soldiers of the first kinds, at levels drawn from rng (some past the skill tree's
// end, where the veteran record shows), some with skill picks to spend, some wounded (the
// airship base only), some selected; the base lines them up anew when it opens.
void squad(StateRng& r, StateNotes& n, int32_t members, bool world) {
  squad_count = members;
  int32_t wounded = 0, high = 0;
  uint32_t now = app_server_clock();
  for (int32_t i = 0; i < members; i++) {
    Unit& u = squad_roster[i];
    std::memset(&u, 0, sizeof u);
    unit_init_recruit(&u, r.below(4));
    u.level = r.chance(25) ? r.range(8, 9) : r.range(0, 7);
    // The skill picks already made: all of them, none, or some.
    int32_t picked = r.below(3) == 0 ? u.level : r.range(0, u.level);
    for (int32_t d = 0; d < picked && d < 6; d++) u.look |= (1 + r.below(2)) << (12 + 2 * d);
    u.kills = r.range(0, 300);
    u.burning = world && r.chance(30) ? 100 : r.range(0, 99);
    high += u.level >= 8;
    squad_selected[i] = i < 4 || r.chance(40);
    profile_words[PROFILE_RECOVERY + i] = 0;
    if (world && r.chance(20) && wounded + 1 < members) {
      profile_words[PROFILE_RECOVERY + i] = (int32_t)(now + (uint32_t)r.range(30, 40000));
      wounded++;
    }
  }
  for (int32_t i = members; i < SQUAD_SELECT_FLAGS; i++) squad_selected[i] = 0;
  if (world && r.chance(30)) squad_roster[r.below(members)].look |= 1 << 28;  // the marked soldier
  n.add(std::to_string(members) + " soldiers" + (wounded ? ", " + std::to_string(wounded) + " wounded" : "") +
        (high ? ", " + std::to_string(high) + " veterans" : ""));
}

// Items in the stash: none up to the stash full.
void stash(StateRng& r, StateNotes& n, int32_t most) {
  squad_stash_len = 0;
  int32_t want = r.chance(30) ? 0 : r.chance(15) ? most : r.range(1, most);
  for (int32_t tries = 0; squad_stash_len < want && tries < 4 * most; tries++) {
    int32_t id = r.below(ITEM_ID_MAX + 1);
    if (item_is_stockable(id)) squad_stash_add(id);
  }
  n.add(std::to_string(squad_stash_len) + " items in the stash");
}

// The veteran records the server sends for the soldiers and the airship (row 7).
void veteran_records(StateRng& r) {
  squad_veteran_received = 1;
  for (int32_t row = 0; row < VETERAN_ROWS; row++) {
    uint8_t* rec = squad_veteran_records[row];
    std::memset(rec, 0, VETERAN_RECORD_BYTES);
    uint32_t kind = row == 7 ? 25u : (uint32_t)squad_roster[row].kind;
    std::memcpy(rec, &kind, 4);
    const double level = r.range(0, 60), have = r.range(0, 900), need = 1000, points = r.range(0, 4);
    std::memcpy(rec + 8, &level, 8), std::memcpy(rec + 16, &have, 8), std::memcpy(rec + 24, &need, 8);
    std::memcpy(rec + 32, &points, 8);
    for (int32_t a = 0; a < VETERAN_STATS; a++) {
      const double v = r.range(0, 12);
      std::memcpy(rec + 40 + 8 * a, &v, 8);
    }
  }
  squad_veteran_avail[0] = r.below(2), squad_veteran_avail[1] = r.below(2), squad_veteran_avail[2] = r.below(2);
  squad_veteran_seconds = r.chance(50) ? r.range(1, 900000) : 0;
}

// The card deck the server sends: the slots it unlocked, the cards' levels, those active, and the
// players' shares of each card.
void card_deck(StateRng& r) {
  uint8_t deck[CARD_DECK_LENGTH] = {CARD_DECK_LENGTH, 0, MSG_CARD_DATA, 1};
  int32_t slots = r.range(0, CARD_ACTIVE_MAX);
  deck[4] = (uint8_t)slots;
  for (int32_t c = 0; c < CARD_COUNT; c++) deck[14 + c] = (uint8_t)(r.chance(30) ? 0 : r.range(1, CARD_LEVEL_MAX));
  int32_t active = 0;
  for (int32_t c = 0; c < CARD_COUNT && active < slots; c++)
    if (deck[14 + c] > 0 && r.chance(50)) deck[8 + active++] = (uint8_t)c;
  for (int32_t k = active; k < CARD_ACTIVE_MAX; k++) deck[8 + k] = CARD_EMPTY;
  card_receive(deck, CARD_DECK_LENGTH);
  uint8_t stats[CARD_STATS_LENGTH] = {CARD_STATS_LENGTH, 0, MSG_CARD_DATA, 3, 0x10, 0x27};
  for (int32_t c = 0; c < CARD_COUNT; c++) {
    int32_t share = r.range(0, 1000);
    stats[8 + 2 * c] = (uint8_t)share, stats[9 + 2 * c] = (uint8_t)(share >> 8);
  }
  card_receive(stats, CARD_STATS_LENGTH);
}

// What the server keeps of the airship base: resources, sites, blueprints, crates, gear, stocks.
void world_holdings(StateRng& r, StateNotes& n, bool online) {
  auto amount = [&r](int32_t most) { return r.chance(20) ? 0 : r.chance(10) ? most : r.range(1, most); };
  profile_money = amount(999999), profile_parts = amount(9999);
  profile_words[PROFILE_CURRENCY2] = amount(99999);
  profile_words[PROFILE_CURRENCY3] = amount(999);
  world_resource = amount(99999);
  world_fuel = amount(world_fuel_capacity());
  for (int32_t k = 0; k < 3; k++) base_materials[k] = amount(9999);
  for (int32_t k = 0; k < 6; k++) base_stock_counters[k] = amount(99);
  // The airships owned (the first always) and the one flown.
  int32_t owned = 1;
  for (int32_t t = 1; t < AIRSHIP_TYPES; t++) owned |= r.chance(30) << t;
  int32_t flown = 0;
  for (int32_t t = AIRSHIP_TYPES - 1; t > 0 && flown == 0; t--)
    if ((owned >> t & 1) && r.chance(50)) flown = t;
  profile_words[PROFILE_AIRSHIP] = flown << 8 | owned;
  for (int32_t t = 0; t < AIRSHIP_TYPES; t++)
    for (int32_t s = 0; s < AIRSHIP_MODULES; s++) base_airship_modules[t][s] = (uint8_t)r.range(0, AIRSHIP_MODULE_MAX);
  for (int32_t t = 0; t < 5; t++)
    for (int32_t k = 0; k < 4; k++) base_airship_parts[t][k] = (uint8_t)r.range(0, 3);
  base_upgrade_levels[1] = r.range(0, 3);
  for (int32_t b = 0; b < 12; b++) world_module_levels_hi[b] = (uint8_t)r.range(0, 3);
  base_emblem = r.chance(50) ? 0 : r.range(1, BASE_EMBLEM_MAX);
  // Constructions under way: a building of each category, an airship not owned yet.
  uint32_t now = app_server_clock();
  static const int32_t k_first[3] = {0, 5, 12}, k_count[3] = {5, 7, 12};
  for (int32_t c = 0; c < 3; c++) {
    int32_t* slot = world_upgrade_slot(c);
    slot[0] = slot[1] = 0;
    if (r.chance(25)) slot[0] = k_first[c] + r.below(k_count[c]) + 1, slot[1] = (int32_t)(now + (uint32_t)r.range(1, 90000));
  }
  for (int32_t t = 1; t < AIRSHIP_TYPES; t++)
    if (!(owned >> t & 1) && r.chance(15)) {
      profile_words[PROFILE_AIRSHIP] |= t << 16;
      profile_words[PROFILE_AIRSHIP_END] = (int32_t)(now + (uint32_t)r.range(1, 200000));
      n.add("an airship under construction");
      break;
    }
  base_module_selected = r.range(1, MODULE_ENTRIES), base_perk_selected = r.range(1, 16);
  stash(r, n, SQUAD_STASH_MAX);
  // Sites of the server's list: none up to the most it sends.
  int32_t sites = r.chance(30) ? 0 : r.chance(10) ? BASE_SITES_MAX : r.range(1, 40);
  base_site_count = sites;
  for (int32_t i = 0; i < sites; i++) {
    std::memset(base_site_records[i], 0, BASE_SITE_RECORD_BYTES);
    int32_t x = r.range(-60, 60), y = r.range(-60, 60);
    std::memcpy(base_site_records[i] + SITE_CELL_X, &x, 4);
    std::memcpy(base_site_records[i] + SITE_CELL_Y, &y, 4);
    base_site_records[i][SITE_KIND] = (uint8_t)r.below(4);
    base_site_records[i][SITE_FLAGS] = (uint8_t)(r.below(2) | (r.chance(20) ? 64 : 0));
  }
  n.add(std::to_string(sites) + " sites");
  if (!online) return;
  for (int32_t t = 1; t <= 5; t++) base_blueprint_counts[t] = r.chance(40) ? r.range(1, 9) : 0;
  base_blueprint_flags = r.below(64) << 1;
  base_crate_count = r.chance(40) ? 0 : r.range(1, BASE_CRATES);
  for (int32_t k = 0; k < base_crate_count; k++)
    for (int32_t b = 0; b < CRATE_BYTES; b++) base_crates[k][b] = (uint8_t)r.below(256);
  for (int32_t k = 0; k < base_crate_count; k++) base_crates[k][0] = (uint8_t)r.below(26);
  n.add(std::to_string(base_crate_count) + " crates");
  for (int32_t i = 0; i < squad_count; i++) {
    squad_gear_grades[i] = (uint8_t)r.below(4);
    squad_module_slots[i][0] = (uint8_t)r.below(9), squad_module_slots[i][1] = (uint8_t)r.below(9);
    squad_perks[i] = (uint8_t)r.below(17);
  }
  squad_gear_grades_received = squad_modules_received = squad_perks_received = 1;
  for (int32_t m = 1; m <= 8; m++) squad_module_stock[m] = (uint8_t)r.range(0, 3);
  base_server_counter = r.chance(30) ? r.range(1, 9) : 0;
  base_airship_level = r.range(0, AIRSHIP_LEVEL_MAX);
  card_deck(r);
  veteran_records(r);
}

// The soldier's panel on the roster tab (or in the campaign base), its skill and veteran views,
// or one of his pages, opened as his panel's buttons and cards open them.
void soldier(StateRng& r, StateNotes& n, bool online) {
  squad_current_member = r.below(squad_count);
  if (squad_recovery_left(squad_current_member) > 0) return;
  if (r.chance(25)) return;
  squad_panel_open = 1;
  n.add("soldier " + std::to_string(squad_current_member) + "'s panel");
  const Unit& u = squad_roster[squad_current_member];
  switch (r.below(5)) {
    case 1:
      squad_skills_open = 1;
      n.add("his skills");
      if (wmode && u.level >= 8 && squad_veteran_received && r.chance(60)) {
        squad_veteran_open = 1;
        squad_veteran_member = squad_current_member;
        squad_veteran_choice = r.chance(30) ? r.below(VETERAN_STATS) : -1;
        n.add("his veteran record");
      }
      break;
    case 2: {
      // The item cards open the weapon's and the second item's pages; the gear grade's, the
      // modules' and the perk's buttons open theirs online, once the server sent them.
      int32_t page = online ? r.range(SQUAD_PAGE_WEAPON, unit_perks_enabled() ? SQUAD_PAGE_PERK : SQUAD_PAGE_MODULES)
                            : r.range(SQUAD_PAGE_WEAPON, SQUAD_PAGE_ITEM2);
      squad_detail_page = page;
      n.add("his page " + std::to_string(page));
      break;
    }
    default:
      break;
  }
}

// The tab open and what is open on it, as its buttons open it.
void tab(StateRng& r, StateNotes& n, bool online) {
  static const int32_t k_tabs[13] = {BASE_TAB_HANGAR,    BASE_TAB_ROSTER,    BASE_TAB_UPGRADES, BASE_TAB_SHOP,
                                     BASE_TAB_SHIPYARD,  BASE_TAB_INFIRMARY, BASE_TAB_STATS,    BASE_TAB_BUILDINGS,
                                     BASE_TAB_WORKSHOP,  BASE_TAB_AIRSHIP,   BASE_TAB_SITES,    BASE_TAB_OUTPOSTS,
                                     BASE_TAB_ROSTER};
  base_tab = k_tabs[r.below(13)];
  n.add("tab " + std::to_string(base_tab));
  switch (base_tab) {
    case BASE_TAB_ROSTER: soldier(r, n, online); break;
    case BASE_TAB_SHOP:
      base_shop_subtab = r.below(unit_perks_enabled() ? 4 : 3);
      n.add("shop page " + std::to_string(base_shop_subtab));
      if (base_shop_subtab == 1 && r.chance(30)) base_workshop_selected_item = r.below(40);
      break;
    case BASE_TAB_SHIPYARD:
      if (online && card_effects_on() && r.chance(35)) {
        card_screen_open = 1;
        card_group_filter = r.below(CARD_GROUPS + 1);
        n.add("the card screen");
      } else if (r.chance(35)) {
        base_emblem_choice = r.range(0, BASE_EMBLEM_MAX);
        n.add("an emblem chosen");
      }
      break;
    case BASE_TAB_WORKSHOP: {
      static const int32_t k_workshop[5] = {WORKSHOP_TAB_ITEMS, WORKSHOP_TAB_BLUEPRINTS, WORKSHOP_TAB_RESOURCES,
                                            WORKSHOP_TAB_EQUIPMENT, WORKSHOP_TAB_STOCKS};
      base_workshop_tab = k_workshop[r.below(5)];
      n.add("workshop tab " + std::to_string(base_workshop_tab));
      if (base_workshop_tab == WORKSHOP_TAB_ITEMS && r.chance(30)) base_workshop_selected_item = r.below(54);
      // The blueprints tab's cards open their pop-ups.
      if (base_workshop_tab == WORKSHOP_TAB_BLUEPRINTS && r.chance(50)) {
        int32_t held[6], k = 0;
        for (int32_t t = 1; t <= 5; t++)
          if (base_blueprint_counts[t] > 0) held[k++] = t;
        if (k > 0 && (base_crate_count == 0 || r.chance(50))) {
          base_blueprint_popup = held[r.below(k)];
          n.add("a blueprint's pop-up");
        } else if (base_crate_count > 0) {
          base_crate_popup = r.range(1, base_crate_count);
          n.add("a crate's pop-up");
        }
      }
      break;
    }
    case BASE_TAB_AIRSHIP:
      base_airship_subtab = r.below(3);
      n.add("airship page " + std::to_string(base_airship_subtab));
      if (squad_veteran_received && r.chance(20)) {
        squad_veteran_open = 1, squad_veteran_member = 7, squad_veteran_choice = r.chance(30) ? r.below(14) : -1;
        n.add("the airship's veteran record");
      }
      break;
    case BASE_TAB_SITES:
      base_sites_page = r.below(8);
      break;
    case BASE_TAB_OUTPOSTS:
      // The outposts page's buttons open an object's or an outpost's panel in its place.
      if (online && world_object_count > 0 && r.chance(30)) wui_tab_object = r.below(world_object_count), wui_tab_outpost = 0;
      else if (online && outposts[0].present && r.chance(30)) wui_tab_outpost = 1;
      break;
    default:
      break;
  }
}

// A line of the game's at the bottom: a purchase's result or the notice of an event nearby.
void result_or_notice(StateRng& r, StateNotes& n) {
  int32_t pick = r.below(6);
  if (pick == 1) {
    wstr_copy(ui_result_text, catalog_text[1011]);
    ui_result_time = 4.0f;
    n.add("a result line");
  } else if (pick == 2) {
    ui_result_time = 4.0f;
    char16_t* p = ui_result_text;
    for (int32_t k = 0; k < 3; k++) p = wstr_copy_bounded(p, ui_result_text + UI_RESULT_MAX, catalog_text[1446]);
    n.add("a long result line");
  } else if (pick == 3) {
    ui_notify(catalog_text[1011]);
    n.add("a notice");
  }
}

// What the server's world puts over the base: its banner, the joint events panel, a duel's pop-up,
// the report form or the admin list.
void over_the_base(StateRng& r, StateNotes& n) {
  if (r.chance(30)) {
    world_status.received = 1, world_status.managed = 1;
    n.add("the server's banner");
  }
  if (r.chance(10)) {
    data_rules[1186] = 5;
    coop_event_count = r.chance(20) ? COOP_EVENTS_MAX : r.range(0, 12);
    for (int32_t i = 0; i < coop_event_count; i++) {
      CoopEventRow& row = coop_events[i];
      row = CoopEventRow{};
      row.x = 10 + i, row.y = -i, row.difficulty = (uint8_t)(1 + i % 4), row.count = (uint8_t)(i % 5);
      for (int32_t k = 0; k < row.count; k++) world_states::put_name(row.nicks[k], world_states::k_nicks[k]);
    }
    wui_event_panel_open = 1, wui_event_tab = r.below(2);
    net_event_request_time = game_time;
    n.add("the joint events panel");
  }
  if (r.chance(5)) {
    duel_invite_time = 10.0f, world_states::put_name(duel_invite_nick, u"Brakka");
    n.add("an agreed duel");
  } else if (r.chance(4)) {
    duel_challenge_state = 1, duel_wait_time = 12.0f;
    n.add("a challenge waiting");
  }
  if (r.chance(25)) net_admin = 1, n.add("an admin");
  if (r.chance(5)) {
    ui_report_open();
    if (r.chance(50)) wstr_copy(ui_report_text, u"The hangar froze");
    n.add("the report form");
  } else if (net_admin && r.chance(4)) {
    wui_admin_list_open();
    n.add("the admin list");
  }
}

}  // namespace

bool generate_airship_base(StateRng& r, StateNotes& n, bool online) {
  if (!world_sim_reset(7)) return false;
  fresh_base();
  world_reveal_around();
  if (online) {
    online_mode = 1, net_state = NET_ONLINE, net_test_capture = 1;
    account_id = 0x5150;
    wstr_copy(acct_nick, u"Aster");
    net_request_cooldown = 0.0f;
    data_rules[2697] = 1;  // the cards' effects are on
    if (r.chance(50)) world_states::set_up_outposts(), n.add("outposts");
  }
  if (r.chance(50)) data_rules[RULE_PERKS_ON] = 1, n.add("perks");
  squad(r, n, r.range(1, SQUAD_ROSTER_MAX), true);
  world_holdings(r, n, online);
  battle_enter_base();
  tab(r, n, online);
  result_or_notice(r, n);
  if (online) over_the_base(r, n);
  return game_state == BASE;
}

bool generate_campaign_base(StateRng& r, StateNotes& n) {
  wmode = 0, online_mode = 0, net_state = NET_OFFLINE;
  fresh_base();
  squad_reset_new_game();
  if (game_state != BASE) return false;
  base_campaign_level = r.chance(20) ? r.range(18, 40) : r.range(1, 17);
  for (int32_t i = 0; i < BASE_UPGRADES; i++) base_upgrade_levels[i] = r.range(0, BASE_UPGRADE_TOP_LEVEL);
  int32_t members = r.range(1, SQUAD_ROSTER_MAX);
  squad(r, n, members, false);
  profile_money = r.chance(20) ? 0 : r.range(1, 5000), profile_parts = r.range(0, 40);
  stash(r, n, 24);
  int32_t events = 0;
  for (int32_t i = 0; i < BASE_EVENTS; i++) {
    base_event_counters[i] = r.chance(20) ? r.range(1, 4) : 0;
    events += base_event_counters[i] > 0;
  }
  if (events) n.add(std::to_string(events) + " events");
  n.add("level " + std::to_string(base_campaign_level));
  battle_enter_base();
  // The briefing's note: the story's chapter of the level reached, as a saved campaign opens it.
  if (base_campaign_level > 1 && r.chance(40)) {
    int32_t level = base_campaign_level;
    base_note_text = battle_campaign_story_note(level - 1 < 18 ? level - 1 : 18);
    n.add("the story's note");
  }
  soldier(r, n, false);
  return game_state == BASE;
}

}  // namespace base_states
