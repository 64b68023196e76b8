// The air encounter in the world: the state kept from the server's volley reports (message 56,
// kept whole in air_enc), the requests to the server and the helpers of the WORLD panel.
#pragma once
#include <cstdint>

enum { AIR_ENC_BYTES = 78 };

extern float air_enc_request_time;   // when the pending fight-in-real-time request was sent
extern float air_enc_start_time, air_enc_volley_time, air_enc_sink_time, air_enc_result_time;
extern float air_enc_pulse;          // 0.75 at a new volley
extern int32_t air_enc_initiator;    // the player's own attack request started the encounter
extern int32_t air_enc_retreat_asked;
extern int32_t world_enemy_ship_class;  // the enemy's airship class, 0..6
extern float air_enc_hp_shown[2];    // own and enemy hit points as the panel shows them

// The u16 at a byte offset of the record; 0 outside it.
int32_t air_enc_u16(int32_t at);
// Applies a report just kept in air_enc: the start of the encounter when none was shown (before
// it), a new step's volley sounds, and the first result's notice and the following battle's
// start wounds.
void air_enc_on_report(const uint8_t* m, int32_t was_active);
// Tenths as the panel writes them: whole units, then the language's decimal mark and the tenths
// when not whole (a speed) or always (a retreat value, "3.0"; "3,0" in Russian).
char16_t* air_enc_fmt_tenths(char16_t* p, char16_t* end, int32_t tenths, int32_t always_tenths);
// Leave (the retreat and the group leave buttons).
void air_enc_send_leave();
// Once per request and only online: asks to fight the encounter in real time.
void air_enc_request_combat();
const char16_t* air_enc_fight_label();
// The retreat charges the fuel pays for, at most the rules' limit.
int32_t air_enc_retreat_charges(int32_t fuel);
// One frame of the shown hit points easing towards the reported value.
float air_enc_ease(float shown, float reported);

// ---- the encounter on the world map (encounter_scene.cpp) ----
extern int32_t air_enc_effects_on;   // both ships' places are known this frame
extern float air_enc_rumble_time;    // when the damaged ships' next rumble sounds
// Guns of a side's volley (0 own, 1 enemy): 3 or 6 on a heavy cannon, 8 or 12 on a light one.
int32_t air_enc_volley_guns(int32_t side);
// Seconds between the shots of a volley of that many guns.
float air_enc_volley_interval(int32_t guns);
// The map place a ship starts from: the own airship's, or the enemy's world ship (0 when it is
// not listed).
int32_t air_enc_ship_anchor(int32_t own, float* x, float* z);
