// Stand-ins for the sound until it is built: the game runs silent.
#include "sound/sound.h"

int32_t snd_mute = 0;
int32_t snd_duel_mirror = 0;
int32_t music_mode = 0;
int32_t music_off = 0;

void snd_open() {}
void snd_pump() {}
void snd_tone(float f0, float f1, float duration, float volume, int32_t waveform) {}
void snd_click(float delay, float pitch, float volume) {}
void music_ease_intensity(float dt, float target) {}
void voice_bank_start() {}
void voice_unit_line(int32_t slot, int32_t event) {}
int32_t voice_pick_listener(int32_t slot) { return -1; }
void voice_language_changed() {}
void snd_noise(float duration, float cutoff0, float cutoff1, float volume) {}
void snd_voice_start(int32_t waveform, float f0, float f1, float duration, float volume, float cutoff0,
                     float cutoff1, float attack) {}
void snd_weapon_fire(int32_t item) {}
void snd_reload() {}
void snd_charge_up() {}
void voice_hit_reaction(int32_t unit, int32_t attacker, int32_t critical, int32_t killed) {}
void music_setup(uint32_t seed) {}
