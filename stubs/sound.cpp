// Stand-ins for the sound calls not built yet: the music only counts its steps, and the radio
// voice loads and speaks nothing.
#include "sound/music.h"
#include "sound/sound.h"

int32_t music_mode = 0;
int32_t music_off = 0;
float music_intensity = 0.0f;
float music_tempo_factor = 0.0f;
float music_volume = 1.0f;
int32_t music_step_count = 0;
int32_t music_song_pending = 0;
uint32_t music_melody_state = 777;

void music_step() { music_step_count++; }
void music_ease_intensity(float dt, float target) {}
void voice_bank_start() {}
void voice_unit_line(int32_t slot, int32_t event) {}
int32_t voice_pick_listener(int32_t slot) { return -1; }
void voice_language_changed() {}
