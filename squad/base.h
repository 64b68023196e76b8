// The base screens' shared state (which tab, sub-tab, soldier page and workshop tab are open,
// the building highlight, the blueprint holdings), the keys of the soldier pages, the cost line
// of every crafting page, and the 24 base buildings with their construction economy, the
// building-16 conversion message and the building row drawn by the base pages.
#pragma once
#include <cstdint>
#include "net/outgoing.h"

// ---- base screen state ----
enum {
  BASE_TAB_HANGAR = 0,
  BASE_TAB_ROSTER = 1,
  BASE_TAB_UPGRADES = 2,
  BASE_TAB_SHOP = 4,
  BASE_TAB_SHIPYARD = 5,
  BASE_TAB_INFIRMARY = 6,
  BASE_TAB_STATS = 7,
  BASE_TAB_BUILDINGS = 8,
  BASE_TAB_WORKSHOP = 9,
  BASE_TAB_AIRSHIP = 10,
  BASE_TAB_SITES = 11,
  BASE_TAB_OUTPOSTS = 12,  // any other value shows the hangar overview
};
enum { SQUAD_PAGE_NONE = 0, SQUAD_PAGE_WEAPON = 1, SQUAD_PAGE_ITEM2 = 2, SQUAD_PAGE_GRADE = 3,
       SQUAD_PAGE_MODULES = 4, SQUAD_PAGE_PERK = 5 };

extern int32_t base_tab;                      // BASE_TAB_*
extern int32_t base_shop_subtab;              // 0 weapon shop, 1 recipes, 2 modules, 3 perks
extern int32_t base_highlight_building;       // building the buildings page highlights, -1 none
extern float base_highlight_until;            // game time the highlight ends
extern int32_t squad_detail_page;             // SQUAD_PAGE_*; not 0: the soldier pages take the band
extern int32_t base_workshop_tab;             // 0 items, 1 blueprints, 2 resources, 4 equipment, 5 stocks
extern int32_t base_workshop_selected_item;   // item selected in the workshop grid, 4 at start
extern int32_t card_screen_open;              // the card deck replaces the shipyard page
extern int32_t base_blueprint_counts[6];      // blueprints held of airship types 1..5
extern int32_t base_blueprint_flags;          // bit t: the server's state of airship type t
// The roster screen's skill view and veteran view (closed by Esc after the soldier pages).
extern int32_t roster_skill_view_open;
extern int32_t roster_veteran_view_open;

// The buildings tab with building b highlighted for 4 s, and a click tone.
void base_show_building(int32_t b);
// The tab whose room the hangar scene and camera show: the airship base's current tab. The
// campaign base has no tabs, so it always shows the hangar, whatever tab the world left behind.
int32_t base_view_tab();
// The shop tab shows the workshop in recipe mode.
int32_t base_workshop_recipe_mode();
// The base's windows, each drawn with its panel: a soldier's page (Left and Right step to the
// previous or next member who can be chosen; Esc closes it), the roster's skill and veteran views
// (with the veteran stat chosen in them), the soldier panel, the card screen, the workshop's blueprint
// and crate pop-ups and the emblem picker's unsaved choice. Esc closes the topmost of them drawn.
struct UiWindow;
extern UiWindow squad_page_window, squad_views_window, squad_panel_window, base_card_window, base_blueprint_window,
    base_crate_window, base_emblem_window;
// The cost line: prefix, then each non-zero amount (materials 0..2, money, parts) named,
// comma separated; "+" before each number in yield mode, and in cost mode an amount above what
// the player holds in the highlight colour. out holds ITEM_COST_UNITS units.
enum { ITEM_COST_UNITS = 256 };
void item_cost_text(char16_t* out, const char16_t* prefix, int32_t m0, int32_t m1, int32_t m2, int32_t money,
                    int32_t parts, int32_t yield_mode);

// ---- buildings ----
enum {
  BASE_BUILDING_COUNT = 24,
  BUILDING_CONVERT = 0,       // convert fuel into supplies once at building 16 (count 1)
  BUILDING_AUTO_OFF = 1,      // switch the automatic conversion off
  BUILDING_AUTO_ON = 2,
};
extern int32_t base_supply_cap;            // the server's cap of the supplies, 0 none
extern int32_t base_auto_convert;          // building 16 converts on its own
extern int32_t base_last_building_action;  // sub-action of the last message 104

int32_t base_building_category(int32_t b);       // 0 for 0..4, 1 for 5..11, 2 for 12..23
int32_t base_building_money_cost(int32_t b);     // of the next level
int32_t base_building_second_cost(int32_t b);    // world resource (category 1) or parts
int32_t base_building_minutes(int32_t n);        // construction minutes to reach level n
int32_t base_level_rule_index(int32_t n);        // the building-16 conversion pair of level n
int32_t base_building_limit(int32_t b);          // the highest level b may reach now
const char16_t* base_building_name(int32_t b);
const char16_t* base_building_description(int32_t b);
int32_t base_building_slot_busy(int32_t b);      // building + 1 under construction in b's category
int32_t base_can_upgrade_building(int32_t b);
// Starts the next level of b (online: asks the server). 1 when started.
int32_t base_upgrade_building(int32_t b);
// Sends message 104 and waits a second before the next building action.
void base_send_building_action(int32_t sub, int32_t count);
// The building row and its upgrade control, in interface units.
void base_building_row(int32_t b, float x, float y, float w, float h);
int32_t base_building_upgrade_button(int32_t b, float x, float y, float w, float h);
