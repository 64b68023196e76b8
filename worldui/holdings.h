// The WORLD screen's panels of what the player holds and what needs his attention: the list of
// his own objects and outposts behind a toolbar icon, the alert list of the right-hand column,
// the build and remove buttons of a cell with the kind selection and the remove confirmation,
// the squad target panel of an outpost and the labels of marching squads, the away summary
// popup, and the text builders of world events (label lines, rewards, conditions).
//
// Positions are interface units (ui_scale pixels); W is the screen width in units. Each panel
// is drawn and hit-tested in one call a frame and allocates nothing.
#pragma once
#include <cstdint>

struct ServerSite;
struct WorldEvent;
struct ServiceEntry;

// ---- own objects list ----
enum { WUI_OWN_OBJECTS_MAX = 65, WUI_OWN_OBJECTS_PAGE = 7 };
// The list is open.
extern int32_t objects_open;
// The toolbar icon at (W - 592, 20) and, while open, the paged list; 1 on a frame it used.
int32_t wui_own_objects_panel(float scale, float width);
// Collects the outposts, then the own world objects (at most WUI_OWN_OBJECTS_MAX in all): the
// cell, the level (-1 when none is shown) and the kind (0..5 objects, 6 outposts). Returns the
// count.
int32_t wui_own_objects(int32_t cells[][2], int32_t* levels, int32_t* kinds);

// ---- alert list ----
// The server's site alerts (the pending item list) and the sites that can be attacked now; while
// it is expanded (alerts_open, world/scene/overlays.h) the site action cells are marked. Drawn
// at (x, y) units, it returns the y below it, which never passes bottom: the rows that would are
// left out and counted under the last one shown.
float wui_alert_list(float x, float y, float width, float bottom);
// Server sites (of the first 4000 records) with an active part.
int32_t wui_count_active_sites();
// The row text of a site: its kind's name, the direction to it and either the marked-site text
// or the direction to its active part (px, py). Appends at dst, never past end.
char16_t* wui_site_row_text(char16_t* dst, char16_t* end, const ServerSite* site, int32_t px, int32_t py,
                            int32_t mark);
// Makes a first Cyrillic small letter capital.
void wui_capitalise(char16_t* text);
// An outpost scan record on a cell: its value (a percentage), the state it goes to next, its
// state (255 idle) and the game time the state ends.
struct WuiScanRecord {
  int32_t x, y;
  uint8_t value, next_state, state;
  float end_time;
};
enum { WUI_SCAN_RECORDS_MAX = 8, WUI_SCAN_IDLE = 255 };
extern WuiScanRecord wui_scan_records[WUI_SCAN_RECORDS_MAX];
extern int32_t wui_scan_record_count;
WuiScanRecord* wui_scan_record_at(int32_t x, int32_t y);

// ---- object placement and squad targets ----
// 0 none, 1 the kind selection, 2 the remove confirmation.
extern int32_t object_dialog;
// The build or remove button of the focused cell, then the squad target panel; while a dialog is
// open, that dialog instead. Returns the y below what it drew.
float wui_object_buttons(float x, float y, float width, int32_t cx, int32_t cy);
float wui_outpost_row(float x, float y, float width, int32_t cx, int32_t cy);
float wui_squad_target_panel(float x, float y, float width, int32_t cx, int32_t cy);
int32_t wui_squad_labels(float scale);
// Minutes a squad of base `base` takes to a cell d cells away (rules[2651] within the base's
// range, rules[2652] more for each cell beyond), held within int32.
int32_t wui_squad_travel_minutes(int32_t base, int64_t d);

// ---- world event texts ----
enum { WUI_EVENT_LINE_UNITS = 96, WUI_EVENT_CONDITIONS_MAX = 16 };
// The reward row (0 gain, 1 loss) of event kind 0..10; appends at dst, never past end.
char16_t* wui_event_reward_text(char16_t* dst, char16_t* end, int32_t kind, int32_t row);
// Up to two label lines, one every WUI_EVENT_LINE_UNITS units of dst; *has_state is 1 when a
// first line was written.
int32_t wui_event_label_lines(const WorldEvent* e, char16_t* dst, int32_t* has_state);
// The conditions sentence of a condition record: [0] mode, [1] count, then the codes (at most
// WUI_EVENT_CONDITIONS_MAX are read, and never more than `ints` - 2).
char16_t* wui_event_conditions_text(char16_t* dst, char16_t* end, const int32_t* record, int32_t ints);
bool wui_is_engaged_event_cell(int32_t x, int32_t y);

// ---- away summary popup ----
// The text of one summary event (kind, count, value); appends at dst, never past end.
char16_t* wui_summary_event_text(char16_t* dst, char16_t* end, int32_t kind, int32_t count, int32_t value);
int32_t wui_summary_loss_kind(int32_t kind);
void wui_events_summary();

// ---- what these panels read of the other world panels ----
// The goal panel's right end and the timed service panel's open flag.
extern float goal_panel_right;
extern int32_t service_open;
const char16_t* wui_object_kind_name(int32_t kind);
// Turns the camera toward a cell for 10 s (wui_look_until).
void wui_look_at_cell(int32_t x, int32_t y);
// The outposts tab: its selection, costs, limits and messages.
extern int32_t wui_tab_object, wui_tab_target_page, wui_tab_outpost, wui_tab_page;
extern int32_t wui_outpost_home;  // the outpost chosen as home: slot + 1, 0 none
int32_t wui_object_cost_text(char16_t* dst, char16_t* end, int32_t kind, int32_t multiplier);
int32_t wui_object_next_number(int32_t kind);
int32_t wui_object_kind_unlocked(int32_t kind);
int32_t wui_outpost_count();
int32_t wui_outpost_limit();
char16_t* wui_outpost_limit_note(char16_t* dst, char16_t* end);
char16_t* wui_append_min_sec(char16_t* dst, char16_t* end, int32_t seconds);
void wui_send_cell_scan(int32_t sub, int32_t b1, int32_t b2, int32_t v0, int32_t v1, int32_t v2, int32_t v3);
void wui_send_cell_action(int32_t sub, int32_t value, int32_t a, int32_t b);
void wui_move_ship_to(int32_t x, int32_t y);
