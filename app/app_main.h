// Start-up, the frame loop and shutdown: the process entry, the fatal start-up stop, the
// frame-time measurement with its automatic graphics drop, the MODE and HITCH log lines, the
// three cursors, and leaving a running mode in order.
#pragma once
#include <cstdint>

enum : uint32_t { APP_BUILD = 2612102054u, APP_PROTOCOL = 13u };

extern int32_t wmode;     // 1 while the airship world (online or offline) is played
extern int32_t app_quit;  // the loop ends when non-zero
// The primary screen's size, taken once at start; the window always has it.
extern int32_t screen_w, screen_h;
// A valid offline squad save exists (checked at start, read by the main menu).
extern int32_t squad_save_exists;

// Runs the game from start-up to shutdown; returns the exit code 0 (a fatal start-up failure
// ends the process with 1 through app_fatal).
int32_t app_main();
// Hides the window, shows the text in an error box titled with the game's name, and ends the
// process with exit code 1. Only the start-up checks use it.
[[noreturn]] void app_fatal(const char16_t* text);

// ---- frame time ----
// (now - prev) / frequency in seconds, clamped to 0..0.05; 0 for a frequency that is not
// positive.
float app_frame_dt(int64_t prev_ticks, int64_t now_ticks, int64_t frequency);

// The test seam that speeds up game time: DV_TEST_SPEED=n runs the update step n times per
// drawn frame (1..32; unset, empty or anything else: once, as a player's game always runs).
int32_t app_update_steps_from_env();
// Whether the speed seam's extra steps run in this state: the battle, the world's approach to
// an encounter (which holds the player's input), and in the factory state a factory level, a
// race, a crew fight's playback of a turn or the world encounter's air fight flown offline (sped_mode; not the
// other modes that run there, nor a server's air match); the waits of the other screens (a
// duel's challenge and invitation among them) keep their real time.
int32_t app_speed_steps_apply(uint32_t state, int32_t encounter_approach, int32_t sped_mode);

// The test seam that spares the software renderer: DV_TEST_DRAW_SHARE=n (2..64) draws frames
// for about one part in n of the time: after a frame that took t to draw, the next (n - 1) * t
// are not drawn, while the update, the input and the log still run every frame (unset, empty or
// anything else: 1, every frame drawn, as a player's game always runs). A frame with new input
// (app_event_is_new_input) or a new state is always drawn, and so is the frame after one whose
// interface took a click (a mouse click, or Enter or Space on a button): the interface reads its
// clicks while it draws, so the frame that takes one still shows the screen as it stood, and the
// next shows what the click did. (Keys and typed text act as they arrive, before the update.)
int32_t app_draw_share_from_env();
// Whether the loop draws this frame under the seam: share 1 always; else when input arrived,
// the state changed since the last drawn frame, or the clock reached due (ticks).
int32_t app_draw_due(int32_t share, int32_t input, int32_t state_changed, int64_t now, int64_t due);
// Set by a screen that has come to wait on the player with something new to show (a crew
// fight's order offered or its result, the camera come to rest on a cell whose pop-up places
// itself then), and by the loop after a frame whose interface took a click: under the draw seam
// the next frame is drawn, as a frame with input is, instead of after the rest of a slow frame's
// share; the loop clears it once a frame is drawn. Without the seam every frame is drawn and it
// changes nothing.
extern int32_t app_draw_requested;
// The tick from which the next frame is drawn after one drawn from begin to end.
int64_t app_draw_next_due(int32_t share, int64_t begin, int64_t end);
// Whether an event is new input for the draw seam: a held key's auto-repeats are not (they change
// no key the game holds), nor the text each repeat types, which comes right after it (a key held
// to steer would otherwise have every frame drawn), nor a key's release (the update reads the
// keys held; a release shows nothing at once). A mouse button's release is: it ends a drag (a
// soldier set down, a right click's cancel). after_repeat carries that from one event to the
// next; it starts at 0.
struct PlatEvent;
int32_t app_event_is_new_input(const PlatEvent* ev, int32_t* after_repeat);

// The draw seam from one frame to the next, as the loop runs it: the input pumped and counted,
// whether the frame is drawn, and after a drawn frame when the next one is.
struct AppDrawSeam {
  int32_t share;         // app_draw_share_from_env(); 1 draws every frame
  int64_t due;           // the tick from which a frame is drawn for its time alone
  uint32_t drawn_state;  // game_state and wmode of the last frame drawn (none before the first)
  int32_t drawn_wmode;
  int32_t after_repeat;  // app_event_is_new_input's carry from one event to the next
  // This frame's input, as app_draw_seam_pump counted it:
  int32_t events;   // new input events
  int32_t keys;     // key presses among them
  int32_t clicked;  // the pump stopped at a left press
  int32_t click_to_draw;  // a click waited for the interface as the frame began to draw
};
// The seam as at start-up, before the first frame, with its share.
void app_draw_seam_start(AppDrawSeam* seam, int32_t share);
// The frame's input: the waiting events from next through app_pump_events, counted into the
// seam. Returns what app_pump_events does (1 when it stopped at a left press).
int32_t app_draw_seam_pump(AppDrawSeam* seam, bool (*next)(PlatEvent*));
// Before the update: whether the frame is drawn for its input, a screen's request
// (app_draw_requested), a state new since the last drawn frame, or its time (tick now).
int32_t app_draw_seam_due(const AppDrawSeam* seam, int64_t now);
// Right before drawing, after the update: whether the frame is drawn, due (app_draw_seam_due) or
// with a state the update changed. A frame to draw clears app_draw_requested (it shows what was
// asked), keeps the state and wmode it shows and whether a click waits for the interface.
int32_t app_draw_seam_begin_draw(AppDrawSeam* seam, int32_t due);
// After a frame drawn from begin to end (ticks): when the next one is due, and when its
// interface took the click that waited (input_click cleared), the next one at once
// (app_draw_requested).
void app_draw_seam_end_draw(AppDrawSeam* seam, int64_t begin, int64_t end);

// Whole milliseconds an undrawn frame that began at frame_begin sleeps under the draw seam, so
// that it lasts APP_UNDRAWN_FRAME_MS: the update, the input and the network still run 50 times a
// second, while the processor is left to the renderer and the other games instead of spinning.
enum { APP_UNDRAWN_FRAME_MS = 20 };
uint32_t app_undrawn_sleep_ms(int64_t frame_begin, int64_t now, int64_t frequency);

// The MODE line when the state or wmode changed, and the HITCH line for a frame over 0.5 s
// (at most 60 per run, one per 2 s).
void app_log_mode_line(float raw_dt);
// Under the test speed seam: a line once a frame has drawn with a left click, so that a test
// driving the game by input knows its click was read before it clicks again.
void app_log_click_taken();
// The same for a frame drawn after a key was pressed, so that a test presses a key again only
// once the game has read the last press.
void app_log_key_taken();
// The same for a frame drawn after any input (a mouse nudge among them), so that a test knows
// the screen shows what its input did before it looks or goes on.
void app_log_input_drawn();
// The frame's bookkeeping as at start-up: no MODE line written yet, no HITCH lines, the graphics
// drop's counters and the pacing at zero, no frame asked for (for tests that run one game after
// another).
void app_frame_reset();
extern int32_t app_hitch_lines;      // HITCH lines written
extern uint32_t app_hitch_last_tick; // tick count of the last one

// The automatic graphics drop: call once per drawn frame with the clamped frame time and
// whether the window is in front; returns 1 on the frame that switches high graphics off.
int32_t app_graphics_drop_step(float dt, int32_t foreground);
extern int32_t app_drop_frames;
extern float app_slow_frame_avg;
extern int32_t app_slow_frames;
extern int32_t app_frame_count;

// Pacing without vertical sync: with vsync 0 the loop sleeps out the rest of each refresh of
// the display (refresh_hz, 60 when 0); the log says which pacing is in use.
void app_pacing_init(int32_t vsync, int32_t refresh_hz, int64_t frequency);
// Whole milliseconds the loop sleeps after a frame that began at frame_begin (0 with vsync or
// when the frame took the whole refresh).
uint32_t app_pacing_sleep_ms(int64_t frame_begin, int64_t now, int64_t frequency);
extern int64_t app_pace_ticks;  // counter ticks per paced frame; 0 when vertical sync paces

// ---- log lines of start-up ----
void app_log_gl_line();
void log_start_line();

// ---- cursors ----
enum { APP_CURSOR_SIZE = 32, APP_CURSORS = 3 };
// The 32 x 32 pixels (0xAARRGGBB, row by row) of cursor 0 normal, 1 usable, 2 enemy.
void app_cursor_pixels(int32_t index, uint32_t* out);
void app_make_cursors();
// Shows the cursor the state calls for: none in the first-person modes (unless the bug
// report or the crew fight is shown), else cursor ui_hover.
void app_apply_cursor();
extern int32_t app_cursor_shown;  // the last index applied by the loop, -1 at start

// ---- leaving ----
// Ends the running battle, mode or result screen properly (closing the window in the world,
// a transport failure, leaving the world); in FAC the running sub-mode's own leave routine
// (fac_close_down).
void app_end_running_mode();
