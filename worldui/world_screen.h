// The WORLD screen: the head-up display of the airship world drawn over the 3D map, the fixed
// order of its panels (the first panel that takes the click keeps it, so the order is the
// priority of the click; a view that holds the screen ends the frame), the selection of a cell
// with travel by double click, the camera's focus on a cell, and the event popup of the server's
// timed questions. The panels of the other world interface files are called from here; what
// they read of this screen is declared below.
#pragma once
#include <cstdint>

struct WorldEvent;

// ---- the screen's own state ----
// The selected cell (absolute world cells) and whether one is selected; the camera's focus
// target of the world panels uses the same cell.
extern int32_t wui_selected;
extern int32_t wui_selected_x, wui_selected_y;
// The game time of the click that selected a cell, for the double click (-9 after a double
// click, so that a third click starts a new pair).
extern float wui_select_time;
// The focus flag of the camera's focus target: the camera was turned to the selected cell. It
// is also the details view of the selected cell, which closes when the selection changes or a
// dialog opens.
extern int32_t wui_focus_flag;
// The server's details of the tracked cell have arrived (the cell answer sets it; a new
// selection clears it).
extern int32_t wui_details_received;
// A view that holds the WORLD screen was drawn in this frame: the leave confirmation, the air
// encounter, the engagement choice, or the exchange, shop, row list, group or contact panel. The
// screen draws nothing after it, where a click a control took lets the rest of the screen be
// drawn. Cleared as each frame of the screen begins.
extern int32_t wui_screen_held;
// Said by such a view as it is drawn: the screen ends the frame after it (wui_screen_held), and it
// holds the map's hover too (ui_claim_screen): beside it no cell lights up or is described where a
// click would do nothing.
void wui_hold_screen();
// A view that holds the whole screen has opened since the frame on the screen began, and is not
// drawn yet (a server's message, a key or the click on the map at that frame's end opened it): the
// pick between the frames finds no cell of the map under the mouse, so none is lit under the view
// in its first frame. From its first frame on, the view's own hold (wui_hold_screen,
// ui_claim_screen) in the last frame drawn says so.
bool wui_screen_hold_opened();
// Forgets which views held the screen as the last frame began (part of wui_reset).
void wui_screen_holds_reset();
// A double click within this many seconds of game time of the selecting click.
constexpr float WUI_DOUBLE_CLICK_SECONDS = 0.45f;

// ---- the screen ----
// Draws the WORLD screen and takes the frame's click; non-zero when a panel used the frame (took
// its click, or holds the screen).
int32_t wui_world_screen();
// While a cell is selected and no dialog is open, asks the server for the selected cell's
// details: every 2 s, and at once when the selection moved to another cell (which also closes
// the details view). With no selection or with a dialog open it closes the details view and
// stops asking.
void wui_request_cell_details(int32_t x, int32_t y);
// Forgets the cell whose details were last asked for and when (part of wui_reset): the next
// session's first selection is asked about at once.
void wui_cell_details_reset();
// Sends the small group's command (MSG_SMALL_GROUP_COMMAND): sub 7 with value 0 points the group
// to a cell.
void wui_send_point_command(int32_t sub, int32_t value, int32_t x, int32_t y);
// A projected point (pixels) lies in the top-left block of the minimap and the status line.
bool wui_in_minimap_area(float px, float py, float scale);
// The airship's own cell holds an uncleared site outside every point of interest's radius, on
// land: the squad can land there.
bool wui_can_land_here();
// Opens the landing dialog on the airship's cell (nothing while the connection has failed, the
// pending records block the game, the centre message runs, or no landing is possible there).
void wui_open_landing_dialog();

// ---- the right-hand column ----
// Forgets the cell the right-hand column keeps while the mouse rests on it
// (wui_column_hovered_cell in worldui/world_panels.h) and how low the column reached (part of
// wui_reset).
void wui_column_hover_reset();

// ---- the camera's focus on a cell ----
// The focus target: its cell while the focus flag is set; false without a focus.
bool wui_focus_target(int32_t* x, int32_t* y);
// Turns the camera to a cell (1.5 scene units per cell up to 7 cells away, the view held at
// 10.5 units beyond) and sets the focus there; returns the Chebyshev distance of the cell from
// the airship.
int32_t wui_focus_cell(int32_t x, int32_t y);
// Releases the focus: the flag goes and the camera returns to the airship.
void wui_camera_focus_release();

// ---- the event popup ----
// The server's timed question with its two answers and time bar, and the weather and markers
// that come with it; 1 while a question is shown (the frame is used), else 0.
int32_t wui_event_popup(float scale, float W);
// Forgets the question whose panel was last shown (part of wui_reset).
void wui_event_popup_reset();
// The colour of a question's kind 1..4 (another kind: the colour of kind 1).
const float* wui_event_kind_colour(int32_t kind);

// ---- drawn by the map labels, minimap, energy gauge, cell panel and object dialog ----
// The labels over cells, airships, events, world objects and bases.
void wui_map_labels(float scale, float W);
// The labels of the groups' named sites and of the engaged world event.
void wui_site_list_labels(float scale, float W);
void wui_engaged_event_label(float scale, float W);
// The skull mark of a hard world event, centred at (x, y) units with cell size c units.
bool wui_event_has_skull(const WorldEvent* e);
void wui_skull_mark(float x, float y, float c);
// The radar at the top left.
void wui_minimap(float scale, float W);
// The energy gauge under the radar and its current value; the gauge is shown (online, the
// feature on and the energy below 100).
void wui_energy_gauge(float scale);
int32_t wui_energy_value();
bool wui_energy_gauge_shown();
// The cell information with its landing and travel buttons in the right column for the
// selected (else the hovered) cell; the y in units below it.
float wui_cell_panel(float scale, float W);
// The modal dialog of what the airship met (every dialog sub-state but 10 and 12); 1 when one
// of its buttons acted.
int32_t wui_object_dialog(float scale, float W);

// ---- the world panels the screen calls in its order, drawn by their own files ----
// The toolbar: the world event button, the social icons, the goal panel with its limits and the
// bottom of its description, the world flag with the leave confirmation, the autopilot, the own
// objects, the timed service; each non-zero when it used the frame.
void wui_event_panel_button();
int32_t wui_toolbar_group(float scale, float width);
// One of the views the toolbar's social step draws in place of everything below it shows (the air
// encounter, the engagement choice, the exchange, the market, the row list, the group, the
// contacts): it holds the screen.
bool wui_toolbar_view_open();
// The small group's box in the right-hand column at y 400, or lower at top (units) where the column
// above it reaches down there; 1 when one of its buttons took the click (the box stays whole in that
// frame: the server's answer changes the group). Nothing without a group.
int32_t wui_small_group_box(float width, float top);
// The bottom (units) of that box at top: top itself without a group.
float wui_small_group_box_bottom(float top);
// The lowest the right-hand column reaches in this frame (units): its cell panel and actions, the
// alert list and the report button, and the small group's box; 0 before the column is drawn.
float wui_right_column_bottom();
int32_t wui_goal_panel(float scale, float width);
float wui_goal_left_limit(float width);
float wui_goal_top(float width);
// The room (units) between the goal panel's limits with every toolbar icon shown that can come
// in this session, and the left limit then (when left is not null).
float wui_goal_least_room(float width, float* left);
// The status line's width (units): as wide as the goal panel's left limit leaves it with every
// icon that can come; where the goal panel stands in its own row, as wide as its widest text
// needs.
float wui_status_line_width(float width);
// The most the status line's panel takes for its text at its smallest size in this session
// (units, at most 430): every number at its most digits, every mark, the lost link's words.
float wui_status_line_widest();
extern float goal_tip_bottom;
int32_t wui_world_flag_panel(float scale, float width);
int32_t wui_autopilot_button(float scale, float width);
int32_t wui_own_objects_panel(float scale, float width);
// The list of own objects closed, on its first entry and page (part of wui_reset).
void wui_own_objects_reset();
int32_t wui_service_panel(float scale, float width);
// Appends the distance and the compass direction of a cell offset; returns the new end.
char16_t* wui_direction_text(char16_t* text, int32_t dx, int32_t dy);
// The server's task panel with its title at y0 units; 1 when it used the frame.
int32_t wui_task_panel(float scale, float y0);
// The outposts' queued requests, and the outpost panel's flag of the base tab.
void wui_outpost_queue_pump();
extern int32_t wui_outpost_base_tab;
// The build or remove button of the cell at (x, y) units, width units wide; the y below it.
float wui_object_buttons(float x, float y, float width, int32_t cx, int32_t cy);
// The marching squads' labels: 1 when the mouse is over one (its click is taken there).
int32_t wui_squad_labels(float scale);
// The airship pop-up beside another airship under the focus; 1 when a button acted.
int32_t wui_ship_popup();
// The alert list at (x, y) units; the y below it, at most bottom.
float wui_alert_list(float x, float y, float width, float bottom);
// The radio panel and the adviser.
void wui_advisor_draw(float scale, float W, float H);
// The world option and boost buttons; 1 on the click frame.
int32_t wui_world_option_button(float scale, float width, float height);
int32_t wui_boost_button(float scale, float width, float height);
// The point-of-interest dialog of sub-state 10; non-zero when one of its buttons acted.
int32_t wui_poi_dialog(float scale, float width);
// The chat panel at the bottom (non-zero when it took a click); the chat is ready for input
// (connected and its history received); a link to a cell put into the input line.
int32_t chat_panel(float scale, float height);
extern int32_t chat_ready;
void chat_insert_link(int32_t x, int32_t y);
