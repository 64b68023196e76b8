// The airship as the player's base in the world: the seven airship types with their building,
// selection, fuel and combat stats, the shipyard and its emblem picker, the airship page with
// its modules, buildings, level and air tactics, and the airship base frame with its tabs, shop,
// infirmary, statistics and sites list.
#pragma once
#include <cstdint>

enum {
  AIRSHIP_TYPES = 7,
  AIRSHIP_MODULES = 6,
  AIRSHIP_MODULE_MAX = 10,
  AIRSHIP_LEVEL_MAX = 9,
  AIRSHIP_STATS = 8,
  AIRSHIP_TEXT_UNITS = 320,
  BASE_EMBLEM_MAX = 56,          // 1 + 7 * shape + colour, shape 0..7, colour 0..6; 0 none
  PA_BUY_SHOP_ROW = 2,           // a = item id
  PA_BUILD_AIRSHIP = 3,          // a = type
  PA_SELECT_AIRSHIP = 4,         // a = type
  PA_HEAL_SOLDIER = 7,           // a = roster member
  PA_HEAL_ALL = 8,
  PA_INFIRMARY_EXTRA = 22,
  PA_UPGRADE_SHIP_MODULE = 13,   // a = module
  PA_SET_AIR_TACTIC = 14,        // a = option byte, b = option
  BASE_SITE_RECORD_BYTES = 200,
  BASE_SITES_MAX = 256,
  BASE_STATS_TEXT_UNITS = 64,
};

// ---- airship types ----
extern uint8_t base_airship_modules[AIRSHIP_TYPES][AIRSHIP_MODULES];  // module levels 0..10
extern int32_t base_emblem;             // 0 none, else 1 + 7 * shape + colour
extern int32_t base_emblem_choice;      // the picker's unsaved choice, -1 none
extern int32_t base_hover_airship;      // the shipyard card under the mouse, -1 none
extern int32_t base_open_shipyard_request;  // a request to show the shipyard next frame

int32_t base_airship_owned(int32_t t);
int32_t base_ship_in_construction();
int32_t base_ship_seconds_left();
int32_t base_airship_parts_complete(int32_t t);
int32_t base_type6_available();
int32_t base_airship_money_cost(int32_t t);
int32_t base_airship_second_cost(int32_t t);
int32_t base_airship_parts_cost(int32_t t);
int32_t base_airship_base_fuel(int32_t t);       // tenths per step
int32_t base_airship_base_stat(int32_t t, int32_t i);
int32_t base_airship_build_minutes(int32_t t);
int32_t base_can_build_airship(int32_t t);
int32_t base_build_airship(int32_t t);
int32_t base_select_airship(int32_t t);
// Offline: a finished construction makes the type owned (called by the world update in BASE
// and WORLD). 1 when one finished.
int32_t base_airship_construction_tick();
int32_t base_airship_fuel_cost(int32_t t);
void base_airship_stats(int32_t t, int32_t out[AIRSHIP_STATS]);
// v / 10 and, when v is not whole, the language's decimal mark and the tenth ("12.5"; "12,5").
char16_t* base_fmt_tenths(char16_t* dst, char16_t* end, int32_t v);
// The stats line of a type into dst (AIRSHIP_TEXT_UNITS units); returns its end.
char16_t* base_airship_stats_text(char16_t* dst, int32_t t);
const char16_t* base_airship_name(int32_t t);
const char16_t* base_airship_status_word(int32_t cls);
const char16_t* base_airship_status_text(int32_t t);
void base_set_emblem(int32_t e);

// ---- shipyard ----
void base_shipyard_page();
// A card's step line from the seconds per cell and the fuel per step, both in tenths ("Step 3 s ·
// 0.8 fuel"); returns its end.
char16_t* base_airship_step_text(char16_t* dst, char16_t* end, int32_t seconds, int32_t fuel);
int32_t base_emblem_picker(float x, float y, float w);

// ---- airship page ----
extern int32_t base_airship_subtab;     // 0 modules, 1 and 2 the airship buildings
extern int32_t base_airship_level;      // 0..9, from the server
extern uint8_t base_air_tactics[4];     // option bytes 0..2
int32_t base_airship_level_value(int32_t level);
// The level the server reported and the air tactics as the program starts them (log-out).
void base_airship_reset();
int32_t base_airship_module_money_cost(int32_t level);
int32_t base_airship_module_parts_cost(int32_t level);
int32_t base_airship_module_gate(int32_t level);
int32_t base_airship_module_usable(int32_t t, int32_t s);
void base_airship_page(float x, float w);
void base_airship_buildings(float x, float y, float w, int32_t page);

// ---- the airship base frame ----
extern int32_t base_sites_page;
extern float base_airship_view[3];      // x, y, scale of the hangar's airship model
extern int32_t base_airship_hover;      // the mouse is on the hangar's airship model
extern int32_t base_server_counter;     // the server's infirmary counter
// The infirmary's line on where supplies come from, at a level of the refinery (base building 16):
// how much fuel one conversion takes and how many supplies it gives; returns its end.
char16_t* base_infirmary_supply_text(char16_t* dst, char16_t* end, int32_t refinery_level);
extern int32_t base_pending_purchase;   // item id of the shop purchase awaiting the server, -1 none
extern int32_t base_currency2_cap;      // the server's limit of the second currency, 0 none
// The site records the server sends: cell x, cell y (i32), kind (bits 0..1 category), flags
// (bit 0 second group, bit 6 third state) at these offsets.
enum { SITE_CELL_X = 0, SITE_CELL_Y = 4, SITE_KIND = 8, SITE_FLAGS = 9 };
extern uint8_t base_site_records[BASE_SITES_MAX][BASE_SITE_RECORD_BYTES];
extern int32_t base_site_count;
void base_airship_frame();
void base_side_buttons();
int32_t base_sub_tabs(float x, float w, const char16_t* const* labels, int32_t n, int32_t* current);
int32_t squad_heal_cost(int32_t i);
int32_t squad_heal(int32_t i);
const char16_t* base_stats_text(int32_t c);
// The order the sites list shows: record indices grouped by flag bit 0, then category.
int32_t base_sites_order(int32_t* out);
// The weapon shop's list: items 4..6, then priced equipment (at most 16).
int32_t base_shop_items(int32_t* out);

// The workshop's pages, its production order and the stock counters come from the workshop.
#include "squad/workshop.h"
#include "net/outgoing.h"
