// The window procedure and input: held keys, typed characters routed to the active text
// field, the per-state key map, left clicks to the interface latch or the battle, right and
// middle drags to the camera, the wheel, raw mouse motion, and once per frame the picking of
// what lies under the cursor.
#pragma once
#include <cstdint>

struct PlatEvent;

extern int32_t input_keys[256];  // 1 while the virtual key is held
extern int32_t mouse_x, mouse_y; // window pixels of the last mouse event
// Set when a left press is meant for the interface; the first widget under the mouse that
// reacts clears it.
extern int32_t input_click;
// A right or middle drag: under way, its last position, the travel so far in pixels, and
// whether it pans (middle button, or right with Shift) instead of rotating.
extern int32_t input_drag;
extern int32_t input_drag_start_x, input_drag_start_y;
extern int32_t input_drag_travel;
extern int32_t input_drag_pan;
// What lies under the cursor, reset by input_pick every frame.
extern int32_t battle_hover_x, battle_hover_y;  // battle cell, -1 none
extern int32_t battle_hover_slot;               // action-bar button 0..13, -1 none
extern int32_t world_hover_x, world_hover_y;    // world cell under the cursor
extern int32_t world_hover_valid;               // it lies within 8 cells of the camera's focus
// Interface units: screen_h / 1080 pixels per unit.
extern float ui_scale;

// The window procedure: one platform event.
void app_wndproc(const PlatEvent* ev);
// Once a frame: the waiting events to the window procedure, up to and including the first left
// press. The screens read a click while they draw, so what follows it (another click, the
// characters typed into the field it focuses) waits for the next frame. `next` is the event
// source (the platform's queue; a test's list). 1 when it stopped at a left press.
int32_t app_pump_events(bool (*next)(PlatEvent*));
// One key press (auto-repeats are filtered out by the caller).
void input_key_down(int32_t vk);
// One typed character (one UTF-16 unit).
void input_char(int32_t ch);
// One left click at mouse_x, mouse_y.
void input_click_dispatch();
// Per frame after the update step: sets ui_scale, updates the camera and picks what lies
// under the cursor.
void input_pick();
// A mouse move during a drag.
void input_drag_camera(int32_t x, int32_t y);
// Raw relative mouse motion in the first-person modes.
void input_raw_mouse(int32_t dx, int32_t dy);
// The key map of FAC (also called with 70 for the wheel).
void input_fac_key(int32_t vk);
// 1 when the bug-report form took the character or the admin list swallowed it.
int32_t input_report_char(int32_t ch);
// 1 when the bug-report form or the admin list took the key.
int32_t input_modal_key(int32_t vk);
// The WORLD helpers: a pending recentre; whether leaving must be confirmed first (and then
// shows the confirmation); Esc's first uses (closing a popup, cancelling travel).
void input_world_recentre();
int32_t input_world_leave_guarded();
int32_t input_world_esc_cancel();
// The limits of the camera distance the wheel may reach in the state.
void input_wheel_limits(uint32_t state, float* lo, float* hi);
