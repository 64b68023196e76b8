// The WORLD screen's right-hand cell panel and its bottom dialog: what the selected (or hovered)
// cell holds with the landing, travel and upgrade buttons under it, and the modal dialog that
// opens when the airship meets something at its target cell (a site, a building, another
// airship, an event, a named site, a marked cell) with its fight, challenge and leave buttons.
//
// Positions are interface units (ui_scale pixels); W is the screen width in units. Both are
// drawn and hit-tested in the same call, once a frame, and allocate nothing.
#pragma once
#include <cstdint>

struct ServerSite;
struct WorldEvent;

enum {
  WUI_PANEL_X_FROM_RIGHT = 420,  // the right-hand column starts at W - 420
  WUI_PANEL_WIDTH = 396,
  WUI_PANEL_TOP = 92,
  WUI_BUTTON_STEP = 52,          // the buttons under the panel: 44 high, 52 apart
  WUI_TEXT_UNITS = 512,          // what one panel line may hold, terminator included
};

// ---- the cell information panel ----
// Draws the panel of the cell in question (the selected cell, else the hovered one) and, with a
// selection, the buttons under it. Returns the y (units) below what it drew, where the WORLD
// screen goes on (WUI_PANEL_TOP when it drew nothing), also in the frame of a click on one of its
// buttons.
float wui_cell_panel(float scale, float W);
// The panel of the engaged world event, drawn for its cell; returns the y where the buttons under
// it start, also in the frame of a click on its engage button.
float wui_engaged_event_panel(int32_t x, int32_t y);
// Text builders of the engaged event. Each appends at dst (its terminating zero) and returns the
// new end; dst needs room for WUI_TEXT_UNITS units, which they never pass.
char16_t* wui_engaged_event_title(char16_t* dst);
char16_t* wui_engaged_event_reward_text(char16_t* dst);
// The experience a won fight on the cell's site gives: site level x 40 + 150.
int32_t wui_label_height(int32_t x, int32_t y);
// Hero n (0..7) is with the squad: its special item is held or stored, or a roster member is the
// hero himself.
bool wui_hero_available(int32_t n);
// A captured-site marker of kind 5 stands on the cell.
bool wui_marker5_at(int32_t x, int32_t y);
// Appends the title of an action-point cache of the amount; returns the end (bounded by end).
char16_t* wui_point_cache_text(char16_t* dst, char16_t* end, int32_t amount);

// ---- the object dialog ----
// Draws the dialog of world_substate (every value but 0, 10 and 12); 1 when drawn (the dialog
// takes the frame and swallows every click its buttons leave), else 0.
int32_t wui_object_dialog(float scale, float W);
// The panel of the object dialog open now in units (left, top, right, bottom); false when none is.
bool wui_object_dialog_box(float W, float box[4]);
// A dialog button: ui_button 50 high with text size 23.
bool wui_dialog_button(float x, float y, float w, const char16_t* label, int32_t enabled);
// The own airship's power: its type's six stat bytes / 5, the type's built-in bonus, plus 1.
int32_t wui_own_ship_power();
// The id belongs to no player (bots and world objects).
bool wui_is_npc_id(uint32_t id);
// The ability of airship type 5: used on the cell (flag and cell) and the cool-down in seconds,
// which the world update counts down.
extern int32_t wui_ability_used, wui_ability_x, wui_ability_y;
extern float wui_ability_cooldown;
// The server forced the site fight at the airship's cell (its energy message sets it): the
// dialog cannot be left.
extern int32_t wui_ambush_flag;
// The airship challenged or boarded from the dialog.
extern uint32_t wui_dialog_ship_id;

// ---- the requests of the site panels (MSG_BUILDING_UPGRADE, MSG_PRODUCTION_ORDER) ----
// Each sends its message, remembers what it asked for and cools the requests down for 1 s.
void wui_send_building_upgrade(int32_t x, int32_t y, int32_t tier);
void wui_send_production_order(int32_t x, int32_t y, int32_t level);
extern int32_t wui_requested_tier, wui_requested_bonus;
// The price in the second currency of raising a site from the level: (100 - 3 x base
// building 0's level) x (20 x level + 25) / 100.
int32_t wui_site_level_cost(int32_t level);

// ---- of the WORLD screen ----
// The selected cell (absolute world cells) while the flag is set; the hovered cell is
// world_hover_x, world_hover_y and world_hover_valid (app/input.h).
extern int32_t wui_selected;
extern int32_t wui_selected_x, wui_selected_y;
// The cell the right-hand column describes when no cell is selected: the hovered cell, or,
// while the mouse rests on the column last drawn for a hovered cell (under a panel no cell of
// the map is hovered), that cell still. False when there is none.
bool wui_column_hovered_cell(int32_t* x, int32_t* y);
// The airship's own cell holds an uncleared site outside every point of interest, not on water.
bool wui_can_land_here();
// Opens the landing dialog on the airship's cell (refused while the screen cannot take it).
void wui_open_landing_dialog();

// ---- of later world panels ----
// Appends the distance and compass direction of a cell offset; dst needs room for two catalogue
// texts and a number.
char16_t* wui_direction_text(char16_t* dst, int32_t dx, int32_t dy);
// The point-of-interest box for the cell of point of interest poi.
void wui_poi_info(int32_t poi, float scale, float width);
// The dialog of one server site; returns the y below it.
float wui_site_dialog(const ServerSite* site, float scale, float width);
// Appends the income line of an income kind at a tier; dst needs room for three catalogue texts
// and two numbers.
char16_t* wui_income_text(char16_t* dst, int32_t kind, int32_t tier);
// The participants the server lists for an event: their number, how many of them joined, and
// whether the joined ones show bright (the player joined it or it is his own); and the line of
// participant i.
int32_t wui_event_participants(const WorldEvent* e, int32_t* joined, int32_t* bright);
const char16_t* wui_event_participant_line(const WorldEvent* e, int32_t i);
// The route panel of a cell at (x, y), width w; returns the y below it.
float wui_route_panel(float x, float y, float w, int32_t cell_x, int32_t cell_y);
// The panel of the player's outpost at the cell; returns the y where what follows it starts.
float wui_outpost_panel(float x, float y, float width, int32_t outpost, int32_t cell_x, int32_t cell_y,
                        int32_t base_tab);
// The panel of world object i at (x, y); returns its height. On the base's page (base_tab) it
// reaches no further down than bottom (units; 0: its own height).
int32_t wui_object_panel(float x, float y, float width, int32_t object, int32_t base_tab, float bottom = 0.0f);
// The short text of server task i (its kind, and the target when with_count is set and it is 2
// or more); appends at dst, never at or past end, and returns the new end.
char16_t* wui_task_text(char16_t* dst, char16_t* end, int32_t task, int32_t with_count);
