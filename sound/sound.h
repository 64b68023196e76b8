// The sound output, the synthesiser calls, the weapon recipes and the music: what the main
// loop, the update step, the window procedure and the game modes call. Every sound is a row of
// synthesiser voice starts (sound/mixer.h); the group settings below shape a whole row.
#pragma once
#include <cstdint>

// ---- group settings (set around a row of calls, then put back) --------------------------

extern float snd_gain;           // multiplied into every voice started (distance attenuation); 1.0
extern float snd_delay;          // seconds every voice started waits before sounding; 0
extern float snd_echo_send;      // share of every voice started that enters the echo line; 0
extern int32_t snd_mute;         // no new sounds (inside an auto-resolve)
extern int32_t snd_duel_mirror;  // tones and noise bursts are also written to the duel effect stream

// ---- music inputs -----------------------------------------------------------------------

extern int32_t music_mode;  // -1 off, 0 menu/base, 1 battle, 2 contact/air and crew fights, 3 factory,
                            // 4 world, 5 race from its start signal on
extern int32_t music_off;   // the player switched the music off (M)
extern float music_intensity;     // 0..1, eased toward the world's target by music_ease_intensity
extern float music_tempo_factor;  // 0..1, the race's speed
extern float music_volume;        // 1.0; scales the music against the effects (the race lowers it)
extern int32_t music_step_count;  // sixteenth notes played; the race sets it to 0 at its start signal

// ---- output -----------------------------------------------------------------------------

// Opens the sound output; a failure leaves the game silent.
void snd_open();
// Keeps the output queue filled; once per frame after the buffer swap.
void snd_pump();

// ---- synthesiser calls ------------------------------------------------------------------

enum SoundWaveform : int32_t {
  WAVEFORM_SINE = 0,
  WAVEFORM_SAW = 1,
  WAVEFORM_SQUARE = 2,
  WAVEFORM_NOISE = 3,  // white noise through two low-pass stages
  WAVEFORM_HISS = 4,   // white noise through a high-pass
};

// One raw voice: pitch glides f0 -> f1 Hz and the filter cutoff0 -> cutoff1 Hz (0: none) over
// duration seconds; it rises over attack seconds and decays to a thousandth of its volume.
void snd_voice_start(int32_t waveform, float f0, float f1, float duration, float volume, float cutoff0,
                     float cutoff1, float attack);
// A tone sweeping f0 -> f1 Hz (waveform 0 sine, 1 saw, 2 square).
void snd_tone(float f0, float f1, float duration, float volume, int32_t waveform);
// A noise burst through a low-pass swept cutoff0 -> cutoff1 Hz.
void snd_noise(float duration, float cutoff0, float cutoff1, float volume);
// Explosions and impacts: kind 0 large blast, 1 blast, 2 short rumble, 3 long rumble, 4 metallic
// thud; size about 0.7..2, larger is lower and louder.
void snd_blast(int32_t kind, float size);

// ---- weapon and impact recipes ----------------------------------------------------------

// One shot body after delay seconds.
void snd_gunshot(float delay, float volume, float cutoff, float pitch, float length, float tail);
// The tinkle of an ejected casing after delay seconds.
void snd_casing(float delay);
// A short click after the delay in seconds.
void snd_click(float delay, float pitch, float volume);
// A launcher thump after delay seconds.
void snd_thump(float delay, float volume, float pitch);
// The metal clank of a reload (also the melee strike).
void snd_reload();
// The rising charge-up of the charged weapon family.
void snd_charge_up();
// The firing sound of a weapon item (0..53).
void snd_weapon_fire(int32_t item_id);

// ---- PCM clips and the engine drone -----------------------------------------------------

// Plays count signed 16-bit samples recorded at rate Hz on PCM channel 0 or 1, replacing what it
// played; the caller keeps the samples alive while they play. volume 1.0 is full scale.
void snd_play_pcm(int32_t channel, const int16_t* samples, int32_t count, int32_t rate, float volume);
// Stops the PCM channel at once.
void film_clear_voice_slot(int32_t channel);
// The air-combat engine drone of channel 0 (the own airship) or 1 (the nearest other one):
// target level, speed 0..1 and hiss; it fades out a third of a second after the last call.
void snd_engine_set(int32_t channel, float level, float speed, float hiss);

// ---- music ------------------------------------------------------------------------------

// Makes a new song from the seed; it starts at the next eight-bar boundary.
void music_setup(uint32_t seed);
// Moves music_intensity toward the target: at most 0.3 per second up, 0.18 down.
void music_ease_intensity(float dt, float target);

// ---- radio voice ------------------------------------------------------------------------

// Starts the radio voice clip loader thread once.
void voice_bank_start();
// The subtitles of the battle voice lines, drawn as speech bubbles over the speakers: the
// speaking unit's slot (-1 empty), the text and the game_time it began.
enum { VOICE_SUBTITLES = 4, VOICE_SUBTITLE_UNITS = 128 };
struct VoiceSubtitle {
  int32_t slot;
  char16_t text[VOICE_SUBTITLE_UNITS];
  float start;
};
extern VoiceSubtitle voice_subtitles[VOICE_SUBTITLES];
// A battle voice line of the unit in slot for event 0..13 (0: a machine sighted).
void voice_unit_line(int32_t slot, int32_t event);
// Another soldier that sees the unit in slot (the last found), else a random eligible
// soldier; -1 none.
int32_t voice_pick_listener(int32_t slot);

// After a language switch: a voice bank loaded (or failed) for the other language is dropped
// and the loader restarts.
void voice_language_changed();
// At the start of every battle: the subtitle slots, the per-unit times, the gap between
// remarks and the hurt flags are cleared (the next battle's units reuse the slots).
void voice_lines_battle_start();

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
