// The battle's action bar: the pixel rectangles of its buttons, shared by the drawing and the
// cursor picking; and the small pieces of the head-up display the battle frame places.
#pragma once
#include <cstdint>

enum { UI_HUD_BUTTONS = 14 };

// The rectangle of action-bar button id 0..13 in window pixels; any other id gets the row
// slot formula with slot = id.
void ui_hud_button_rect(int32_t id, float* x, float* y, float* w, float* h);
// The slot pitch and the left edge of the card row, in interface units.
float ui_hud_pitch();
float ui_hud_row_left();
// The background of a card (pixels): a hovered card moves 2s toward its shadow.
void battle_hud_card_frame(float x, float y, float w, float h, int32_t flag, int32_t hover, int32_t lit);
// A row of count pips (pixels), the first `filled` bright: red variant for the machines.
void battle_hud_pips(float x, float y, int32_t filled, int32_t count, float step, float h, int32_t red);
// The largest size from `size` down to `floor` (0.5 steps) at which the text fits `width`; sizes
// and width in interface units.
float ui_fit_size(const char16_t* text, float size, float width, float floor);
// Bounded text building: append a text or a decimal number at p (end is one past the buffer);
// the result stays terminated; returns the new end of the text.
char16_t* ui_put_text(char16_t* p, char16_t* end, const char16_t* t);
char16_t* ui_put_int(char16_t* p, char16_t* end, int32_t v);

// ---- the battle's head-up display pieces ----
struct Unit;
enum { BATTLE_HUD_STATUS_BADGES = 11 };
// A round (20 segments) or diamond badge of radius r units centred at (x, y) units: the colour
// darkened inside, outlined in it, the letter in white.
void battle_hud_badge(float x, float y, float r, int32_t diamond, const float* colour, char16_t letter);
// A tooltip box whose bottom edge is at y units, centred on x and kept on the screen; a
// title alone makes the short box.
void battle_hud_tooltip(float x, float y, const char16_t* title, const char16_t* body);
// The accent colour of a unit kind (the glow colour of its colour row).
const float* battle_hud_kind_colour(int32_t kind);
// 1 when status badge 0..10 shows for the unit in slot (overwatch, ambush, hunkered,
// burning, stunned, marked, singled out, perk gadget, sprint, tired, in smoke).
int32_t battle_hud_status_shown(int32_t slot, int32_t badge);
// 1 when the rectangle (pixels, corners x0 y0 and x1 y1) meets the battle frame's mission panel
// (with the lines and the report button under it) or a row of its squad list, as this frame lays
// them out: a unit's label or speech bubble there is not drawn, as the panel would hide it.
int32_t ui_battle_panels_cover(float x0, float y0, float x1, float y1);
// The bottom-left panel of the selected soldier and the weapon boxes at the bottom right.
void battle_hud_unit_panel(int32_t slot);
void battle_hud_weapons(int32_t slot);
// The text at the cursor when the soldier in slot would move to (x, y) and fire at the unit
// in slot target: 1 with the text in out (bounded by end), 0 and an empty text for none.
int32_t battle_hud_cursor_tip(int32_t slot, int32_t x, int32_t y, int32_t target, char16_t* out, char16_t* end);

// ---- soldier-class card, cursor kind ----
// Registers the class card of a person kind for this frame while the mouse lies inside the
// rectangle (pixels); unit null gives the kind's base numbers. The last registration wins.
void ui_hover_tooltip(int32_t kind, const Unit* unit, float x, float y, float w, float h);
// Test seam: drops a card registered and not drawn (in the game the end of every frame draws it).
void ui_hover_tooltip_test_reset();
// The cursor kind over a world cell: 2 over another airship that shows or an uncleared site or
// a building of another owner; 1 over a world event, an own building or an unvisited cell with
// a pickup; 0 otherwise.
int32_t ui_world_cell_cursor(int32_t x, int32_t y);
// The lines of a kind's class card into lines (5 of 200 units); returns their number 2..5.
enum { UI_CARD_LINES = 5, UI_CARD_LINE_UNITS = 200 };
int32_t ui_class_card_lines(int32_t kind, const Unit* unit, char16_t lines[UI_CARD_LINES][UI_CARD_LINE_UNITS]);

// ---- titles of the running battle ----
// Language-block position of the mission title's lead ("Rescue: ") before the person's kind.
enum { BATTLE_HUD_RESCUE_TEXT = 2885 };
// The map kind's name (the forest road for map kind 19 in its world variant).
const char16_t* battle_map_name();
// The battle's title: the world battle's own; offline the rescue mission, else the chosen
// contract's objective, else the campaign level's name.
const char16_t* battle_mission_title();

// ---- the scripted operation (objective 15) ----
// The current stage's title, its status line appended at p (bounded by end; returns the new
// end), and the numbers over the stage's points still to take.
const char16_t* mission_stage_title();
char16_t* mission_status_text(char16_t* p, char16_t* end);
void mission_hud_markers();

// The deployment's done button in window pixels: drawn by the frame, pressed through the
// deployment's own press handling.
void ui_deploy_done_rect(float* x, float* y, float* w, float* h);

// ---- radio chatter ----
// A living person of the squad (no duel running) may speak; a random such slot, -1 none.
int32_t battle_radio_can_speak(int32_t i);
int32_t battle_radio_pick();
