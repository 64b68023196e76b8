// The airship combat modes: what the main loop, the update step and the key routing use.
#pragma once
#include <cstdint>

#include "core/math.h"

extern int32_t air_combat_active;
extern int32_t crew_fight_active;
extern int32_t air_enc_active;  // an air encounter is shown in WORLD
// The air encounter's panel and the air combat queue's panel as windows of the interface.
struct UiWindow;
extern UiWindow air_enc_window, air_queue_window;
extern uint32_t air_enc_id;     // the id of the airship met in the air encounter
// The two FAC sub-modes' leave routines (each clears its flag and ends through fac_mode_end)
// and what the FAC entry points run for them: the frame, the scene, the head-up display and a
// key press.
void air_leave();
void crew_leave();
// The crew fight as before the first one: a fight under way, its fighters, log and result gone
// without the leaving's bookkeeping (log-out; the caller puts the screen back).
void crew_reset();
void air_update(float dt);
void air_draw_ships();
void air_draw_hud();
void air_on_key(int32_t vk);
void crew_update(float dt);
void crew_draw_scene();
void crew_draw_hud();
void crew_on_key(int32_t vk);
// Leaves a match under way and puts the mode back as it was before the first one (log-out).
void air_reset();
// The same, but the arena stays standing: the next match of its seed need not build it again.
void air_match_reset();
// ---- what a duel's statuses do to the air encounter ----
// The encounter's combat was asked for; cleared when a duel status ends the air modes.
extern int32_t air_enc_combat_requested;
// An airship encounter waits to begin, and how: 0 from the world, 1 from a battle, 2 from the base.
extern int32_t air_enc_pending, air_enc_pending_mode;
// Ends a shown air encounter: its state words cleared, no ship shown.
void air_enc_end();
// The air encounter as before the first one (log-out): ended, and nothing waits to begin; its
// clocks, the initiator, the enemy's class and the panel's shown hit points put back.
void air_enc_reset();
// The enemy met is a big airship of no player: its boarding battle has extra crew (set when the
// encounter starts).
extern int32_t air_enc_extra_crew;
// 1 when the listed world ship met in the encounter is a big airship of no player.
int32_t air_enc_enemy_big();
// Called with every MSG_AIR_ENCOUNTER (78 bytes) after the message was kept in air_enc.
void air_enc_sync_combat(const uint8_t* m);

// ---- what the camera reads of the air combat, the crew fight and the air encounter ----
struct CamAirView;
struct CamAirEncounter;
// The own ship and the air camera's values; 0 (nothing written) when no air combat runs.
int32_t air_camera_view(CamAirView* out);
// The WORLD air encounter's gunfire; 0 (nothing written) when none is shown.
int32_t air_enc_camera_view(CamAirEncounter* out);
// The volley's pulse t seconds after its start for that many guns (0 outside the volley).
float air_enc_volley_pulse(float t, int32_t guns);
// Arena point to scene point (adds the arena offset).
Vec3 air_to_scene(Vec3 p);
float air_ground_height(float x, float z);
// The point lies below the ground + margin, or above the ceiling - margin with caves.
int32_t air_collides(Vec3 p, float margin);
// The arena's own random generator, [0, 1).
float air_rng_next();
// Fighters of a side in the crew fight.
int32_t crew_side_count(int32_t side);
// Starts the crew fight against the airship of the record (its 71 bytes as the world lists it).
void crew_start(const uint8_t* ship_record);

// ---- what the frame reads and calls ----
// The engine value and transform of the WORLD air encounter's ship i (0 or 1); 0 (nothing
// written) when that ship is not shown.
int32_t air_enc_ship_engine(int32_t i, float* engine, Mat34* transform);
// The size of the encounter's side cannon on an airship type (type mod 7).
float air_enc_class_factor(int32_t type);
// Draws the air-combat terrain (and the ceiling with caves) in the main pass.
void air_draw_terrain();

// ---- what the world scene calls of the air encounter ----
// Poses an encounter ship for the next airship draw while an encounter is shown: id 0 the own
// ship, air_enc_id the enemy; nothing for any other id or without an encounter.
void air_enc_ship_pose(uint32_t id);
// The scene position and heading of the own (0) or the enemy (1) encounter ship; 0 (nothing
// written) when it is not known.
int32_t air_enc_ship_xz(int32_t which, float* x, float* z, float* heading);
// The encounter's participants as the server lists them: player id, present byte and flags
// (bit 3: left out of the enemy's formation).
enum { AIR_ENC_PARTICIPANTS_MAX = 8 };
struct AirEncParticipant {
  uint32_t id;
  uint8_t present;
  uint8_t flags;
};
extern AirEncParticipant air_enc_participants[AIR_ENC_PARTICIPANTS_MAX];
extern int32_t air_enc_participant_count;
// The encounter's cannon volleys, muzzle bursts, tracers and impacts (nothing without one).
void air_enc_draw_volleys();
// The encounter's effects, the first step of the world's overlay pass (nothing without one).
void air_enc_draw_effects();

// ---- what the WORLD screen calls of air combat ----
// The air-combat queue's toolbar icon and panel; 1 when it used the frame.
int32_t air_queue_panel(float scale, float W);
// The server's rules offer the queue here and now: online, connected, in WORLD.
int32_t air_queue_offered();
// The air-combat icon is shown (set by air_queue_panel in a frame in which it draws it, and by
// the WORLD screen at the start of its toolbar, for the panels laid out before the icon).
extern int32_t air_queue_button_shown;
