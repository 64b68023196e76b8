// The WORLD screen's toolbar switches and panels: the autopilot icon, the boost and world option
// buttons, the world flag icon with the leave confirmation, the level goal panel, the pop-up of
// another airship under the camera's focus and the timed service panel. Positions are interface
// units (ui_scale pixels); W and H are the screen's size in units. Everything is drawn and
// hit-tested in one call a frame and allocates nothing.
#pragma once
#include <cstdint>

struct LevelGoal;
struct ServiceEntry;

// ---- autopilot, boost, world option ----
// The autopilot's toolbar icon (hidden below level 12); 1 on its click frame.
int32_t wui_autopilot_button(float scale, float width);
// Stops a running autopilot, or starts it when the world allows (the X key calls it too).
void wui_autopilot_toggle();
int32_t wui_boost_button(float scale, float width, float height);
// The world option of the settings file: flipped and saved on a click; a save that fails keeps
// the option as it is on disk and says so.
int32_t wui_world_option_button(float scale, float width, float height);
// The autopilot's saved destination while it runs: the cell and whether one is kept.
extern int32_t wui_autopilot_dest_x, wui_autopilot_dest_y, wui_autopilot_dest_set;

// ---- world flag and leave confirmation ----
// The icon, or the leave confirmation while world_leave_confirm is set; 1 on a frame it used.
int32_t wui_world_flag_panel(float scale, float width);
// The explored harbour nearest the airship within the 7 x 7 blocks around its block (Chebyshev,
// the first found on a tie); false when there is none.
bool wui_nearest_harbour(int32_t* x, int32_t* y);

// ---- the level goal panel ----
// The panel's right end (units), published each frame, and the bottom of its hover description
// (0 when none is shown).
extern float goal_panel_right;
extern float goal_tip_bottom;
// 0 none, 1 the camera turned to the goal's cell, 2 a focus was asked for a far or unexplored
// cell (back to 0 after 5 s); the click's game time and cell.
extern int32_t goal_focus_state;
extern float goal_focus_time;
extern int32_t goal_focus_x, goal_focus_y;
int32_t wui_goal_panel(float scale, float width);
float wui_goal_right_limit(float width);
float wui_goal_left_limit(float width);
// The panel's top (units): 16 between the status line and the toolbar, or its own row under the
// toolbar where the room between its limits, with every icon shown that can come in this
// session, is narrower than the panel or than the status line's widest text leaves it.
float wui_goal_top(float width);
// Appends the goal's sentence at dst (its terminating zero), never past end; returns the new end.
char16_t* wui_goal_text(char16_t* dst, char16_t* end, const LevelGoal* goal);
// Claims the reached goal's reward: the server's request online, the reward itself offline.
int32_t wui_goal_claim();
// An online claim sent for this level and not answered yet (nor given up on): the panel shows
// it on its way instead of the claim button.
extern int32_t goal_claim_level;  // -1 none
extern float goal_claim_time;
int32_t wui_goal_claim_waiting();

// ---- the panels under the toolbar's icons ----
// The air combat queue, the timed service and the own objects list open under the toolbar's
// icons, where the airship's pop-up and the invitation stand too. One of them is open at a time:
// the one opened last closes the others and the pop-up, and a pop-up that comes closes them.
// The invitation waits for its answer and closes nothing: a panel opened while it shows stands
// below it until the panel closes, an invitation that comes while a panel is open closes the
// panel where the two would meet, and the pop-up stands below it.
enum { WUI_PANEL_AIR_QUEUE = 0, WUI_PANEL_SERVICE = 1, WUI_PANEL_OBJECTS = 2 };
// Called as the panel `which` opens: the other two and the airship's pop-up close.
void wui_toolbar_panel_opened(int32_t which);
// A window under the icons opened (its open flag): the others close, the exchange aside.
void wui_toolbar_window_opened(const int32_t* open);
// The top (units) of the open panel at x, w x h units, whose own place is at top: below the
// invitation it opened under, else its own place; -1 when an invitation or the race panel that
// came after it would meet it, and the panel closes. A race panel it would meet that was opened
// before it closes.
float wui_toolbar_panel_top(float x, float w, float h, float top);
// The panels under the icons closed and none placed (part of wui_reset).
void wui_toolbar_panels_reset();
// The invitation as drawn in this frame, in units, and the game time it first showed.
struct WuiInvitationPlace {
  int32_t shown;
  float x, y, w, h;
  float since;
};
extern WuiInvitationPlace wui_invitation_place;

// ---- the airship pop-up ----
int32_t wui_ship_popup();
// The pop-up has its airship and shows this frame (the camera turned to a cell where another
// airship stands, and nothing holds it back).
bool wui_ship_popup_due();
// A machine airship's power against the own airship's: "Power 40 · your power 3"; returns the end.
char16_t* wui_ship_power_text(char16_t* dst, char16_t* end, int32_t power, int32_t own);
// Approaches the airship record: travel toward a distant one, the airship dialog beside it.
void wui_ship_approach(const uint8_t* ship);
// The card strip of a player's active cards at (x, y); its height (0 when none is drawn).
float wui_ship_cards(float x, float y, float width, uint32_t player_id);

// ---- the timed service ----
extern int32_t service_open;
// The own objects list is open (the service panel closes it, and closes itself while it is).
extern int32_t objects_open;
int32_t wui_service_panel(float scale, float width);
// MSG_PANEL_COMMAND (a, value) while online; nothing offline.
void wui_send_panel_command(int32_t a, int32_t value);
// Each appends at dst, never past end, and returns the new end.
char16_t* wui_append_minutes(char16_t* dst, char16_t* end, int32_t minutes);
char16_t* wui_service_entry_text(char16_t* dst, char16_t* end, const ServiceEntry* entry);
// The name of world object kind 0..6 (6: the outposts).
const char16_t* wui_object_kind_name(int32_t kind);
// The x of the toolbar's second column.
float wui_toolbar_column2_x(float width);
