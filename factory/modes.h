// The game state FAC and its four real-time sub-modes: air combat, the crew fight between two
// airships, the race, and (with no flag set) the factory. Which sub-mode runs, the entry points
// that hand the frame, the scene and the head-up display to it, the close-down path, and the
// start and end bookkeeping every sub-mode shares.
#pragma once
#include <cstdint>

// ---- which sub-mode runs ----------------------------------------------------------------
// The three flags live with their modes (air_combat_active and crew_fight_active in
// aircombat/aircombat.h, race_active in race/race.h) and are written only by the modes' own
// start and leave routines (air_enter/air_leave, crew_start/crew_leave, race_start/race_leave).
// The factory has no flag: it is what FAC means when all three are 0.
enum FacSubMode : int32_t { FAC_MODE_FACTORY = 0, FAC_MODE_AIR, FAC_MODE_CREW, FAC_MODE_RACE };

// The sub-mode every FAC entry point runs: air combat, else the crew fight, else the race, else
// the factory. Everything that asks which sub-mode runs (update, scene, head-up display,
// camera, keys, renderer, music, cursor) asks here, so that all see the same answer even when
// two flags are set.
int32_t fac_sub_mode();
// The sub-mode the close-down path ends: the race, else the crew fight, else air combat, else
// the factory. With one flag set, as the start routines guarantee, it is fac_sub_mode().
int32_t fac_closing_mode();

// ---- the entry points, each called only while game_state is FAC ---------------------------
// Each runs exactly one sub-mode, chosen by fac_sub_mode(). The camera is cam_mode_fac
// (render/camera.h) and the key handler input_fac_key (app/input.h); both choose the same way.

// The frame step, once per frame from app_update after the effect pools moved. The raw mouse
// motion (input_raw_dx, input_raw_dy) belongs to the frame it arrived in: whatever the sub-mode
// did not take, because it is paused or did not look, is dropped at the end of the step, so
// that nothing piles up while the bug report form is open and the view does not jump when the
// mode goes on.
void fac_update(float dt);
// The 3D scene of the sub-mode, from scene_build.
void fac_draw_scene();
// The head-up display of the sub-mode, from ui_frame once wui_modal_overlay declined the frame.
void fac_draw_hud();

// The close-down path (app_end_running_mode: the program closes, a transport failure, leaving
// the world): ends the running sub-mode through its own leave routine, by fac_closing_mode().
void fac_close_down();
// Leaves the factory level (Esc, Enter once the level is over, the close-down): the mouse is
// let go, the view put back to rest, fac_leave() runs and the game returns to fac_return_state
// with the battle's counts restored.
void fac_leave_level();

// ---- what every sub-mode keeps and resets ------------------------------------------------
// The state to return to when the sub-mode ends: WORLD for the race, the crew fight and air
// combat; the state the factory was started from.
extern uint32_t fac_return_state;
// The battle's unit count and battle-light count, saved at the start (the modes' figures use
// the battle's 40 unit slots) and restored at the end.
extern int32_t fac_saved_unit_count;
extern int32_t fac_saved_light_count;
// The factory player's state: 0 playing, 1 level won, 2 player down. The other sub-modes clear
// it at their start so that a factory result never leaks into them.
extern int32_t fac_state;
// The view kick the FAC camera adds to its field of view (the factory's recoil).
extern float fac_recoil_kick;

// The start bookkeeping of a sub-mode, called by its start routine before it sets its flag:
// fac_return_state (WORLD, or the current state for the factory), the battle's unit and light
// counts saved and set to 0, the effect pools emptied; the race, the crew fight and air combat
// also clear fac_state, fac_recoil_kick and the camera shake and set fac_cam_zoom to 1. Then
// game_state becomes FAC.
void fac_mode_begin(int32_t mode);
// The end bookkeeping, called by the sub-mode's leave routine after it cleared its flag: the
// mouse let go (cursor clip and raw mode released), fac_cam_zoom 1, the two counts restored,
// the effect pools, the FAC light list and the hurt vignette emptied (and the camera shake for
// the race and air combat), and game_state back to fac_return_state.
void fac_mode_end(int32_t mode);
