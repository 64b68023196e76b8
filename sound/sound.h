// The sound output, the synthesiser tones and the music: what the main loop, the update step
// and the window procedure call.
#pragma once
#include <cstdint>

extern int32_t snd_mute;         // no new sounds (inside an auto-resolve)
extern int32_t snd_duel_mirror;  // sounds are also written to the duel effect stream
extern int32_t music_mode;       // -1 off, 0 menu/base, 1 battle, 2 contact, 3 factory, 4 world
extern int32_t music_off;        // the player switched the music off (M)

// Opens the sound output; a failure leaves the game silent.
void snd_open();
// Keeps the output queue filled; once per frame after the buffer swap.
void snd_pump();
// A tone sweeping f0 -> f1 Hz (waveform 0 sine, 1 saw, 2 square).
void snd_tone(float f0, float f1, float duration, float volume, int32_t waveform);
// A short click after the delay in seconds.
void snd_click(float delay, float pitch, float volume);
void music_ease_intensity(float dt, float target);
// Starts the radio voice clip loader thread once.
void voice_bank_start();
// A battle voice line of the unit in slot for event 0..13 (0: a machine sighted).
void voice_unit_line(int32_t slot, int32_t event);
// Another soldier that sees the unit in slot (the last found), else a random eligible
// soldier; -1 none.
int32_t voice_pick_listener(int32_t slot);

// After a language switch: a voice bank loaded (or failed) for the other language is dropped
// and the loader restarts.
void voice_language_changed();

// ---- what the battle's action playback and effects call ----
// A noise burst through a low-pass swept from cutoff0 to cutoff1 Hz.
void snd_noise(float duration, float cutoff0, float cutoff1, float volume);
// One raw synthesiser voice (waveform 4 is high-passed noise).
void snd_voice_start(int32_t waveform, float f0, float f1, float duration, float volume, float cutoff0,
                     float cutoff1, float attack);
// The firing sound of a weapon item.
void snd_weapon_fire(int32_t item);
// The metal clank of a reload (also the melee strike).
void snd_reload();
// The rising charge-up of the charged weapon family.
void snd_charge_up();

// The voice reactions to a hit.
void voice_hit_reaction(int32_t unit, int32_t attacker, int32_t critical, int32_t killed);
// Prepares the procedural battle music from a seed.
void music_setup(uint32_t seed);
