// The window procedure and input: held keys, typed characters routed to the active text
// field, the per-state key map, left clicks to the interface latch or the battle, right and
// middle drags to the camera, the wheel, raw mouse motion, and once per frame the picking of
// what lies under the cursor.
#pragma once
#include <cstdint>

struct PlatEvent;

// 1 while the virtual key is held; the mouse buttons too (left 1, right 2, middle 4).
extern int32_t input_keys[256];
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
// press, and at most one key press with the characters it types. The screens read a click while
// they draw, so what follows it (another click, the characters typed into the field it focuses)
// waits for the next frame; the keys go to the windows the last frame drew, so a second key (or a
// click after a key) waits for the frame that shows what the first did, held until the next call.
// `next` is the event source (the platform's queue; a test's list). 1 when it stopped at a left
// press.
int32_t app_pump_events(bool (*next)(PlatEvent*));
// The event held for the next frame, if any.
const PlatEvent* app_pump_held();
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
// ---- the raw mouse of the first-person modes (the race, the factory, air combat) ----
// The window procedure adds the relative motion of every raw mouse event that arrives in FAC
// to the two accumulators and sets input_raw_seen (it stays set: from then on the modes steer
// by the raw counts rather than by the cursor). The modes read both accumulators and set them
// to 0 once per frame; fac_update drops what a paused mode left.
extern int32_t input_raw_dx, input_raw_dy;
extern int32_t input_raw_seen;
void input_raw_mouse(int32_t dx, int32_t dy);
// Raw relative motion asked of the window: the cursor is hidden and held in place, so motion
// keeps coming at the screen's edge. Asked for by a mode on its first frame; asking again after
// an answer does nothing until input_mouse_release lets it go. input_raw_registered: 0 not
// asked, 1 granted, -1 refused (the mode then steers by the cursor's distance from the window's
// centre and puts it back there with plat_cursor_warp). Returns input_raw_registered.
extern int32_t input_raw_registered;
int32_t input_raw_register();
// The mouse motion of one frame of a first-person mode, in counts: the raw counts once raw motion
// has arrived or while the raw mode holds the cursor (all motion then arrives raw, and the
// cursor stays where the click that started the mode left it); otherwise the cursor's distance
// from the window's centre. Either way the cursor is put back to the centre, so that no distance
// is read twice. The raw counts are left for the mode to zero.
void input_mouse_look_motion(float* dx, float* dy);
// The cursor held inside the window (while a mode plays in front), or let go (the window lost
// focus, the bug report form opened). Setting what is already set does nothing.
extern int32_t input_cursor_clipped;
// The input state as at start-up: no key held, no click, drag or raw motion, nothing hovered.
void input_reset();
void input_cursor_clip(int32_t on);
// Both let go: the cursor clip and the raw mode (a mode ends, the program closes).
void input_mouse_release();
// The key map of FAC (also called with 70 for the wheel).
void input_fac_key(int32_t vk);
// Installs the game's table of windows in the interface kit (app/windows.cpp): at start, and by a
// test's reset.
void input_windows_install();
// The WORLD helpers: a pending recentre; whether leaving must be confirmed first (and then
// shows the confirmation); Esc's first uses (closing a popup, cancelling travel).
void input_world_recentre();
int32_t input_world_leave_guarded();
int32_t input_world_esc_cancel();
// The leave confirmation's "leave": a travel under way is cancelled and the online world left
// (not while auto-play runs a battle of it).
void input_world_leave_confirmed();
// The limits of the camera distance the wheel may reach in the state.
void input_wheel_limits(uint32_t state, float* lo, float* hi);
