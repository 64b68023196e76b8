// Stand-ins for the radio voice until it is built: no clips are loaded and no lines are spoken.
#include "sound/sound.h"

VoiceSubtitle voice_subtitles[VOICE_SUBTITLES] = {{-1, {0}, 0.0f}, {-1, {0}, 0.0f}, {-1, {0}, 0.0f}, {-1, {0}, 0.0f}};

void voice_bank_start() {}
void voice_unit_line(int32_t slot, int32_t event) {}
int32_t voice_pick_listener(int32_t slot) { return -1; }
void voice_language_changed() {}
void voice_hit_reaction(int32_t unit, int32_t attacker, int32_t critical, int32_t killed) {}
