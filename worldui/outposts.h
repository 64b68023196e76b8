// The player's own things in the online world: six kinds of world objects (kinds 0..5) and the
// outposts (kind 6). What a kind costs and how many of it may stand, the timed claim that
// unlocks a kind, the spiral search for free cells near the airship, the outposts page of the
// airship base, the panels of one object and of one outpost, and the outposts' radio alerts.
//
// Every action is a request to the server (MSG_OBJECT_ACTION 122, MSG_CELL_ACTION 195,
// MSG_MOVE_SHIP 142); a few shown values change at once so that one click is not sent twice,
// and the server's next list replaces them. Positions are interface units.
#pragma once
#include <cstdint>

#include "world/scene/overlays.h"  // WUI_HIGHLIGHT_CARD: x of a highlight request for the kind's card
#include "world/server_lists.h"

enum {
  WUI_OBJECT_KINDS = 7,     // kinds 0..5 world objects, 6 the outposts
  WUI_KIND_OUTPOST = 6,
  WUI_SPIRAL_LAST = 1680,   // spiral indexes 0..1680 cover the square of radius 20
  WUI_SEARCH_REQUESTS_MAX = 48,
  WUI_SEARCH_PENDING_MAX = 4,
  WUI_COSTS = 7,            // money, material 0, material 1, parts, profile word 25, action points, fuel
  WUI_OWN_ENTRIES_MAX = 64, // the own list: at most 63 objects, then the outposts
  WUI_ALERTS_MAX = 4,
  WUI_VISITED_MAX = 32,
  WUI_CANDIDATES_MAX = 6,
};


// ---- a world object record (48 bytes, MSG_WORLD_ENTRIES) ----
// [0] u32 owner, [4] i32 x, [8] i32 y, [12] kind, [13] level, [14] second level, [15] ready,
// [16] seven i32 statistics, [44] i32 bonus level.
struct WorldObjectView {
  uint32_t owner;
  int32_t x, y;
  int32_t kind;  // 0..5 when valid, else -1
  int32_t level, level2, ready;
  int32_t stats[7];
  int32_t bonus;
};
// Object i of the server's list (false when i is outside the list).
bool wui_object_read(int32_t i, WorldObjectView* out);
bool wui_object_is_own(int32_t i);

// ---- kinds, costs and limits ----
const char16_t* wui_object_kind_name(int32_t kind);
// The seven costs of one object of the kind with the multiplier (the number it will have).
void wui_object_costs(int32_t kind, int32_t multiplier, int32_t out[WUI_COSTS]);
// The costs of raising a kind 2..5 object at level L.
void wui_object_level_costs(int32_t kind, int32_t level, int32_t out[WUI_COSTS]);
// What the player holds of each currency.
void wui_currency_held(int32_t out[WUI_COSTS]);
// Appends the costs (named, each over what is held in the highlight colour); returns 1 when
// everything is held. dst needs room for WUI_TEXT_UNITS units from the line's start.
int32_t wui_cost_text(char16_t* dst, char16_t* end, const int32_t costs[WUI_COSTS]);
int32_t wui_object_cost_text(char16_t* dst, char16_t* end, int32_t kind, int32_t multiplier);
int32_t wui_object_level_cost_text(char16_t* dst, char16_t* end, int32_t kind, int32_t level);
// Appends what is missing of the costs ("name amount"); returns the end.
char16_t* wui_cost_missing_text(char16_t* dst, char16_t* end, const int32_t costs[WUI_COSTS]);
int32_t wui_object_next_number(int32_t kind);
int32_t wui_object_can_add(int32_t kind);
int32_t wui_object_kind_unlocked(int32_t kind);
int32_t wui_object_kind_limit(int32_t kind);

// ---- the outposts (the player's base records, MSG_MARKET sub-commands 0 and 4) ----
// The outposts are the present base slots; an outpost's number is its slot + 1.
int32_t wui_outpost_count();
int32_t wui_outpost_limit();   // at least 1
int32_t wui_outpost_limit2();  // at least 1
// What the panel reads of a record's eight bytes [5..12] and the rest.
int32_t wui_outpost_active(const Outpost& o);
uint32_t wui_outpost_garrison(const Outpost& o);
int32_t wui_outpost_garrison_cap(const Outpost& o);
int32_t wui_outpost_value(const Outpost& o, int32_t n);  // n 0..3: the four shown values
int32_t wui_outpost_stock(const Outpost& o);
int32_t wui_outpost_stock_cap(const Outpost& o);
int32_t wui_outpost_route_flag(const Outpost& o);
// The route feature is on (rules[2650] > 0 and a full record has arrived).
int32_t wui_outpost_routes_on();
// Appends the price note of the outpost limit (nothing when it does not apply); returns the end.
char16_t* wui_outpost_limit_note(char16_t* dst, char16_t* end);
// Appends minutes, ":" (":0" below ten seconds) and seconds; returns the end.
char16_t* wui_append_min_sec(char16_t* dst, char16_t* end, int32_t seconds);
// Appends " [x, y]"; returns the end.
char16_t* wui_append_cell(char16_t* dst, char16_t* end, int32_t x, int32_t y);

// ---- unlocking (the 10-byte MSG_TIMER) ----
int32_t wui_unlocked_bits();
int32_t wui_unlocking_kind();   // 0..6, or -1 when no unlock runs
int32_t wui_unlock_seconds_left();
void wui_unlock_finish_check();

// ---- messages ----
// MSG_OBJECT_ACTION: [3] sub, [4] first byte, [5] second byte, [8..23] four i32 values; only
// online and connected.
void wui_send_cell_scan(int32_t sub, int32_t b1, int32_t b2, int32_t v0, int32_t v1, int32_t v2, int32_t v3);
// MSG_CELL_ACTION with the selected outpost's slot (world_base_selected): [3] sub, [4] value, [5] slot, [8] a, [12] b.
void wui_send_cell_action(int32_t sub, int32_t value, int32_t a, int32_t b);
// MSG_MOVE_SHIP to the cell, and the camera over it at once.
void wui_move_ship_to(int32_t x, int32_t y);

// ---- the free-cell search ----
struct WuiCellSearch {
  uint8_t nothing[WUI_OBJECT_KINDS];  // nothing was found for the kind since the reset
  int32_t origin_x, origin_y, objects, unlocked;
  int32_t index;     // next spiral index, 0..1681
  int32_t requests;  // made since the reset
  float last_request, last_frame;
  int32_t started;
};
extern WuiCellSearch wui_search;
// The search state of kind k: 0 searching, 1 found (its cell in *x, *y), 2 nothing found.
int32_t wui_search_state(int32_t kind, int32_t* x, int32_t* y);
void wui_spiral_offset(int32_t n, int32_t* dx, int32_t* dy);
uint8_t wui_cell_kind_mask(int32_t x, int32_t y);
void wui_free_cell_search();

// ---- the highlight request shared with the WORLD screen ----
struct WuiHighlight {
  int32_t kind, x, y;
  float end;  // game time
};
extern WuiHighlight wui_highlight;

// ---- the outposts page and its selection ----
extern int32_t wui_tab_object;      // selected object index, -1 none
extern int32_t wui_tab_target_page;
extern int32_t wui_tab_outpost;     // selected outpost slot + 1, 0 none
extern int32_t wui_tab_page;

// ---- the outpost panel's state, the alerts and the visited cells ----
extern int32_t wui_outpost_search_open;
extern float wui_outpost_search_time;
extern int32_t wui_outpost_home;     // slot + 1, 0 none
extern int32_t wui_outpost_abandon;  // the abandon button was pressed once
// The cells the outposts marked as visited, reported once the world can take them.
extern WorldCellXY wui_visited_cells[WUI_VISITED_MAX];
extern int32_t wui_visited_count;
void wui_outpost_visited_add(int32_t x, int32_t y);
