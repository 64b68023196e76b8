// The workshop: crafting, dismantling and upgrading items, the module and perk workshops, the
// gear grades and modules the soldiers wear, the resources and stocks pages, and the
// blueprints and crates the server grants. The base screens call the screen functions below;
// everything else here is the rules those screens apply, and the requests they send.
#pragma once
#include <cstdint>
#include "net/outgoing.h"

// ---- the workshop screen (tab ids of base_workshop_tab: squad/base.h) ----
enum {
  WORKSHOP_TAB_ITEMS = 0,
  WORKSHOP_TAB_BLUEPRINTS = 1,
  WORKSHOP_TAB_RESOURCES = 2,
  WORKSHOP_TAB_EQUIPMENT = 4,
  WORKSHOP_TAB_STOCKS = 5,
  WORKSHOP_BUILDING = 13,       // the base building whose level is the workshop level
  WORKSHOP_RECIPE_ROWS = 40,    // built-in recipes of item ids 0..39
};
// Draws and handles the workshop for one frame: the full workshop on the airship base's
// workshop tab, the recipe mode on the shop's workshop sub-tab, and the soldier pages
// whenever one is open.
void base_workshop_screen();
// The module workshop (shop sub-tab 2) and the perk workshop (shop sub-tab 3) between the
// page edges x0 and x1 in interface units.
void base_module_workshop_screen(float x0, float x1);
void base_perk_workshop_screen(float x0, float x1);
// The workshop's tabs 1, 2, 4 and 5, and the two popups of tab 1; x0 and width in units.
void base_blueprints_page(float x0, float width);
void base_blueprint_popup_draw();
void base_crate_popup_draw();
void base_resources_page(float x0, float width);
void base_stocks_page(float x0, float width);
void base_equipment_stock_page(float x0, float width);

// ---- items: recipes, dismantling, upgrades ----
// The player actions of the item page (message 27).
enum { PA_DISMANTLE_ITEM = 10, PA_CRAFT_ITEM = 11 };
// The six values of item id's recipe row: materials 0..2, money, parts, workshop level
// (0: no recipe). Equipment 40..53 reads the server's item table.
int32_t item_recipe_value(int32_t item, int32_t k);
int32_t item_equip_recipe_value(int32_t item, int32_t k);
int32_t item_dismantle_yield(int32_t item, int32_t k);   // material k 0..2 for one item
int32_t item_can_craft(int32_t item);
int32_t item_workshop_listed(int32_t item);
// The special-property text of an item into out (ITEM_SPECIAL_UNITS); returns its end.
enum { ITEM_SPECIAL_UNITS = 128 };
char16_t* item_special_text(char16_t* out, int32_t item);
// The storage the workshop header counts: what the stash and the soldiers hold plus the two
// stocks that take room, and the capacity of building 12.
int32_t base_storage_used();
int32_t base_storage_capacity();
extern double base_storage_bonus;   // capacity rises by this x 0.0001 percent
// The offline effects of the item page's three buttons; 1 when done. The craft refuses
// (and takes nothing) when the stash has no room for the result.
int32_t item_dismantle_offline(int32_t item);
int32_t item_craft_offline(int32_t item);
int32_t item_upgrade_offline(int32_t item);
// Bit 0 and bit 2 of the server's feature flags, and the server's unlock bytes 2 and 3, let
// the recipe list show items 38 and 39 (filled by the server's messages).
extern int32_t base_server_features;
extern uint8_t base_unlock_bytes[6];

// ---- gear grades, modules and the equipment card ----
enum { MODULE_ENTRIES = 11 };
extern int32_t base_module_selected;   // entry 1..11 of the module workshop
int32_t item_module_entry_owned(int32_t a);
int32_t item_module_entry_free(int32_t a);
int32_t item_module_entry_level(int32_t a);
const char16_t* item_module_entry_name(int32_t a);
int32_t item_module_entry_recipe(int32_t a, int32_t b);
int32_t item_module_level_cap();
int32_t item_module_entry_upgrade_cost(int32_t a, int32_t n, int32_t c);
int32_t item_module_entry_can_make(int32_t a, int32_t upgrade);
void item_module_entry_stats_text(char16_t* out, int32_t a);   // SQUAD_LINE_UNITS units
void item_module_entry_send(int32_t a, int32_t upgrade);
int32_t item_gear_grade_dismantle_value(int32_t grade);        // 6, 12, 20
// The equipment card: preview square p wide on the left, name, subtitle on the preview,
// description chips; prepares the button row for squad_card_button. 1 when hovered.
int32_t squad_equipment_card(float x, float y, float w, float h, float p, int32_t preview, const char16_t* name,
                             const char16_t* subtitle, const char16_t* desc, int32_t highlighted);
// Announces the number of buttons (1 or 2) and the preset width of the next card's row.
void squad_card_buttons(int32_t count, float preset_width);
// The next button of the card's row; 1 when clicked.
int32_t squad_card_button(const char16_t* label, int32_t enabled, float size);
// Lines queued under the next card's description (a separate group of chips).
void squad_card_queue_line(const char16_t* line);
// Splits a description into chip segments ended by " · " or ", " (at most 23 of 47 units).
enum { SQUAD_CARD_SEGMENTS = 23, SQUAD_CARD_SEGMENT_UNITS = 48 };
int32_t squad_card_split_text(const char16_t* text, char16_t (*out)[SQUAD_CARD_SEGMENT_UNITS], int32_t max);

// ---- perks ----
extern int32_t base_perk_selected;     // perk 1..16 of the perk workshop
int32_t item_perk_recipe(int32_t p, int32_t k);
int32_t item_perk_can_craft(int32_t p);

// ---- resources and stocks ----
enum {
  // The tier raise of the resources page. The world's player actions leave 13 free beside the
  // item actions 10..12.
  PA_STOCK_ACTION = 13,
  BASE_STOCK_WORDS = 17,
  WORLD_OBJECT_KIND_PRODUCTION = 1,
};
extern int32_t base_material_cap;       // shown after each material when not 0
extern int32_t base_stock_counters[6];  // the server's six stock counters
extern int32_t base_workshop_tier;      // 0..20
// Words 0, 1 and 12 the three stocks, 13 the automatic-collection mask, 14..16 a counter each.
extern int32_t base_stocks[BASE_STOCK_WORDS];
// Stocks 0 and 1 when the running battle began, for the end screen's gain.
extern int32_t base_stocks_at_start[2];
// The running production order: state (below 7 while it runs), kind, duration in seconds,
// the game time it arrived, seven amounts, and one value per airship type 0..6.
struct ProductionOrder {
  int32_t state;
  int32_t kind;
  int32_t duration;
  float received_at;
  int32_t amounts[7];
  uint16_t per_type[7];
};
extern ProductionOrder base_production_order;
int32_t base_stock_unit(int32_t i);     // unit size of stock 0..2, at least 1
void base_send_stock_action(int32_t v);
void base_send_production(int32_t sub, int32_t arg, int32_t zero);
int32_t base_production_seconds_left();
// The player's production buildings near the airship: their count, and the ready one in reach
// with the largest counter sum (the first on ties), or -1.
int32_t base_production_pick(int32_t* count);
char16_t* base_production_status_text(char16_t* dst, char16_t* end);

// ---- blueprints and crates ----
enum { PA_BLUEPRINT_A = 15, PA_BLUEPRINT_B = 16, PA_CRATE_ACTION = 20, BASE_CRATES = 6, CRATE_BYTES = 6 };
extern int32_t base_blueprint_popup;    // airship type 1..6, 0 closed
extern int32_t base_crate_popup;        // crate index + 1, 0 closed
extern int32_t base_crate_count;        // 0..6
extern uint8_t base_crates[BASE_CRATES][CRATE_BYTES];
// The crate being delivered to a world cell near the airship.
struct CrateDelivery {
  int32_t crate;     // index + 1, 0 none
  int32_t kind;
  int32_t x, y;
  uint8_t record[CRATE_BYTES];
};
extern CrateDelivery base_crate_delivery;
int32_t base_crate_kind(int32_t b);            // the recruit's kind, 18 for anything not a person
int32_t base_crate_level(int32_t b);           // 0..7
const char16_t* base_crate_tier_name(int32_t b);
// The first free cell around the airship for a delivery: 1 and the cell, or 0.
int32_t base_crate_find_cell(int32_t* x, int32_t* y);
void item_draw_airship_picture(float x, float y, float w, float h);
void item_draw_sheet_picture(float x, float y, float w, float h);
// The seconds per world cell written with a "," and one decimal only when it is not 0.
char16_t* base_speed_text(char16_t* dst, char16_t* end, float seconds);
// The production order as the shipyard reads it: its state (7 and above: none runs) and the
// airship type it is for (-1 none).
int32_t base_production_state();
int32_t base_production_type();

// What the blueprint popup reads of the shipyard (build minutes, stats line, status word) is
// declared with the airship types in squad/airship.h.
