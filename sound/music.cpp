// The procedural music. A song is chosen from the tables below by hashing a seed; every
// sixteenth note the mixer calls music_step, which starts pad, bass, melody and drum voices
// of the shared 56-voice pool according to the music mode set each frame by the update step.
#include "sound/music.h"

#include <cstring>

#include "core/math.h"
#include "sound/mixer.h"
#include "sound/sound.h"

// Turns a seed into a song and plays it one sixteenth note at a time on the mixer's clock. A new
// song waits in music_song_next until music_step reaches a 128-step boundary, where it replaces
// music_song together with both step lengths. The step counter yields the step in the bar and the
// bar in the eight-bar progression, and these index the song's tables. Notes leave through
// snd_voice_start, which also reads snd_gain and snd_echo_send, so music_step sets those two
// around its calls. Mode and intensity decide which layers play and how loudly.
int32_t music_mode = 0;
int32_t music_off = 0;
float music_intensity = 0.0f;
float music_tempo_factor = 0.0f;
float music_volume = 1.0f;
int32_t music_step_count = 0;

// The song that plays in the menus until the first battle makes one.
static constexpr MusicSong k_menu_song = {
    {0, 0, -4, -4, 3, 3, -2, -5},
    {3, 3, 4, 4, 4, 4, 4, 4},
    {0, 2, 3, 5, 7, 8, 10},
    0,
    {0, 2, 1, 2, 3, 2, 1, 2, 0, 2, 1, 2, 3, 1, 2, 4},
    {1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 2, 2},
    {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    0.128f,
    0.155f,
};
MusicSong music_song = k_menu_song;
MusicSong music_song_next;
int32_t music_song_pending = 0;
// The intensity as it stood at the last bar start. Thresholds that choose a pattern read this
// copy, so a pattern does not change in mid-bar.
float music_bar_intensity = 0.0f;
uint32_t music_melody_state = 777;

// ---- the tables songs are chosen from ---------------------------------------------------

static const uint8_t MUSIC_SCALES[4][7] = {
    {0, 2, 3, 5, 7, 8, 10},
    {0, 2, 3, 5, 7, 9, 10},
    {0, 1, 3, 5, 7, 8, 10},
    {0, 2, 3, 5, 7, 8, 11},
};
// Scale degrees, one per bar.
static const uint8_t MUSIC_PROGRESSIONS[8][8] = {
    {0, 0, 5, 5, 2, 2, 6, 4}, {0, 0, 3, 3, 5, 5, 4, 4}, {0, 5, 2, 6, 0, 5, 3, 4}, {0, 0, 6, 6, 5, 5, 6, 4},
    {0, 3, 0, 3, 5, 6, 4, 4}, {0, 0, 1, 1, 0, 0, 6, 6}, {0, 2, 5, 3, 0, 2, 6, 4}, {0, 6, 5, 6, 0, 6, 3, 4},
};
// Entries 0 to 4 index ADD_FIXED in music_step: root, third, fifth, octave, octave plus third.
static const uint8_t MUSIC_BASS[4][16] = {
    {0, 2, 1, 2, 3, 2, 1, 2, 0, 2, 1, 2, 3, 1, 2, 4},
    {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1},
    {0, 2, 0, 3, 0, 2, 0, 4, 0, 2, 0, 3, 1, 2, 3, 4},
    {0, 3, 1, 4, 2, 3, 1, 2, 0, 3, 1, 4, 2, 4, 3, 1},
};
// 0 rests, 1 plays the chord root and 2 plays it an octave higher.
static const uint8_t MUSIC_PLUCK[4][16] = {
    {1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 2, 2},
    {1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 2, 0},
    {1, 1, 0, 1, 1, 0, 1, 2, 1, 1, 0, 1, 1, 0, 2, 2},
    {1, 0, 2, 0, 1, 0, 2, 0, 1, 0, 2, 0, 1, 1, 2, 1},
};
// Bit i is step i.
static const uint16_t MUSIC_DRUM_A[4] = {1089, 4369, 1061, 17545};
// For example 4112 is 4096 + 16, bits 12 and 4, which puts hits on steps 4 and 12.
static const uint16_t MUSIC_DRUM_B[4] = {4112, 4112, 20496, 4240};

// ---- songs ------------------------------------------------------------------------------

// Every choice of a song takes its own hash of the seed.
static uint32_t music_hash(uint32_t seed, int32_t a, int32_t b) { return (seed * (uint32_t)a + (uint32_t)b) >> 16; }

// Depends on nothing but the seed and the tables, so one seed gives the same song each time. The
// hash leaves 16 bits, which a mask or remainder reduces to a table index or a range.
void music_song_from_seed(uint32_t seed, MusicSong* out) {
  std::memset(out, 0, sizeof *out);
  const uint8_t* scale = MUSIC_SCALES[music_hash(seed, 93762557, 1120982980) & 3];
  std::memcpy(out->scale, scale, 7);
  // The remainder 0..9 becomes a transposition of -5..4 semitones.
  out->root_offset = (int8_t)((int32_t)(music_hash(seed, -209469947, 1066994070) % 10) - 5);
  const uint8_t* prog = MUSIC_PROGRESSIONS[music_hash(seed, -401411623, -383385517) & 7];
  std::memcpy(out->bass, MUSIC_BASS[music_hash(seed, 1776526401, 1621898237) & 3], 16);
  std::memcpy(out->pluck, MUSIC_PLUCK[music_hash(seed, 509230413, -711367368) & 3], 16);
  uint16_t drum_a = MUSIC_DRUM_A[music_hash(seed, 2072431337, 369452855) & 3];
  uint16_t drum_b = MUSIC_DRUM_B[music_hash(seed, -881712171, -1774970070) & 3];
  // Gives 0.112 to 0.141 s per step; the slow length below spans 0.140 to 0.169 s.
  out->step_fast = 0.112f + 0.001f * (float)(music_hash(seed, 1323282385, 1191252097) % 30);
  out->step_slow = 0.14f + 0.001f * (float)(music_hash(seed, 1288844189, -525783060) % 30);
  for (int32_t i = 0; i < 8; i++) {
    int32_t g = prog[i];
    int32_t c = scale[g];
    // Roots above the fifth drop an octave, keeping chords within -4..7. Degree 5 of the first
    // scale is 8 semitones and becomes -4.
    out->chord_root[i] = (int8_t)(c <= 7 ? c : c - 12);
    // Two scale degrees up, wrapped within the octave. For degree 5 of the first scale this is (0
    // - 8 + 12) % 12 = 4, a major third; a result of 3 is a minor one.
    int32_t third = (scale[(g + 2) % 7] - scale[g] + 12) % 12;
    out->chord_third[i] = (uint8_t)(third == 3 || third == 4 ? third : 3);
  }
  for (int32_t i = 0; i < 16; i++) {
    out->drum_a[i] = (uint8_t)((drum_a >> i) & 1);
    out->drum_b[i] = (uint8_t)((drum_b >> i) & 1);
  }
}

// Also drops a song still waiting from music_setup. The zeroed step timer makes the mixer play
// step 0 on its next sample.
void music_reset() {
  music_mode = 0;
  music_off = 0;
  music_intensity = 0.0f;
  music_tempo_factor = 0.0f;
  music_volume = 1.0f;
  music_step_count = 0;
  music_step_timer = 0.0f;
  music_song = k_menu_song;
  music_song_next = MusicSong{};
  music_song_pending = 0;
  music_bar_intensity = 0.0f;
  music_melody_state = 777;
  music_step_fast = k_menu_song.step_fast;
  music_step_slow = k_menu_song.step_slow;
}

// The current song plays on until the step count next reaches a multiple of 128. A second call
// before then replaces the waiting song.
void music_setup(uint32_t seed) {
  music_song_from_seed(seed, &music_song_next);
  music_song_pending = 1;
}

// Equal temperament in semitones above 55 Hz, the constant being ln 2: 12 gives 110 Hz and -12
// gives 27.5 Hz.
float music_note(float n) { return 55.0f * math_exp(n * (0.6931472f / 12.0f)); }

void music_ease_intensity(float dt, float target) {
  float d = target - music_intensity;
  if (d > 0.0f) music_intensity += math_fmin(d, 0.3f * dt);
  else if (d < 0.0f) music_intensity += math_fmax(d, -0.18f * dt);
}

// ---- the step ---------------------------------------------------------------------------

// A held note (no pitch glide) of a saw or square through a falling low-pass.
static void music_held(int32_t waveform, float note, float duration, float volume, float cutoff0, float cutoff1,
                       float attack = 0.0f) {
  float f = music_note(note);
  snd_voice_start(waveform, f, f, duration, volume, cutoff0, cutoff1, attack);
}
static void music_noise(float duration, float volume, float cutoff0, float cutoff1, float attack = 0.0f) {
  snd_voice_start(WAVEFORM_NOISE, 1.0f, 1.0f, duration, volume, cutoff0, cutoff1, attack);
}
static void music_sine(float f0, float f1, float duration, float volume) {
  snd_voice_start(WAVEFORM_SINE, f0, f1, duration, volume, 0.0f, 0.0f, 0.0f);
}

// Modes 2 and 3: the contact and factory drum kits with their accompaniment.
static void music_drums_fast(int32_t s, int32_t odd_bar, float m) {
  const MusicSong* song = &music_song;
  int32_t factory = music_mode == 3;
  // The factory kit adds a kick on each quarter note to the song's own pattern; odd bars add a
  // pickup on step 14.
  if (song->drum_a[s] || (s == 14 && odd_bar) || (factory && (s & 3) == 0)) {
    music_sine(150.0f, 36.0f, 0.26f, 0.5f);
    music_noise(0.02f, 0.12f, 4000.0f, 1500.0f);
  }
  if (song->drum_b[s] || (factory && (s == 4 || s == 12))) {
    music_noise(0.2f, 0.26f, 4500.0f, 900.0f);
    music_sine(230.0f, 140.0f, 0.1f, 0.18f);
  }
  if ((s & 1) == 0 || factory) music_noise(0.04f, (s & 2) ? 0.09f : 0.05f, 9000.0f, 5000.0f);
  if (factory) {
    if ((s & 1) == 0) {
      // Steps 6 and 14 jump up an octave; odd steps never get here.
      float n = m + ((s & 6) == 6 ? 12.0f : 0.0f);
      music_held(WAVEFORM_SAW, n, 0.16f, 0.2f, 1300.0f, 160.0f);
      // A second saw 1.2 percent sharp beats against the first and thickens the bass.
      float f = 1.012f * music_note(n);
      snd_voice_start(WAVEFORM_SAW, f, f, 0.16f, 0.12f, 1100.0f, 160.0f, 0.0f);
    }
    if (odd_bar && (s == 0 || s == 3 || s == 6)) {
      // The attack lasts as long as the note, so the level swells while the voice's gain decays.
      // Offsets 24 and 31 are two octaves and the fifth above them.
      music_held(WAVEFORM_SAW, m + 24.0f, 0.2f, 0.07f, 2400.0f, 400.0f, 0.2f);
      music_held(WAVEFORM_SAW, m + 31.0f, 0.2f, 0.06f, 2400.0f, 400.0f, 0.2f);
    }
    return;
  }
  int32_t pluck = song->pluck[s];
  if (pluck != 0) music_held(WAVEFORM_SAW, m + (pluck == 2 ? 12.0f : 0.0f), 0.22f, 0.17f, 900.0f, 140.0f);
}

// Mode 4: the world's kit, which grows with the intensity.
static void music_drums_world(int32_t s, int32_t odd_bar, float m, float d) {
  const MusicSong* song = &music_song;
  float bar = music_bar_intensity;
  // Steps 0 and 8 sound at any intensity, and the song's full pattern joins above 0.3. The pattern
  // follows the bar's latched value while loudness follows the live d, so volume can move within a
  // bar.
  if (s == 0 || s == 8 || (bar > 0.3f && (song->drum_a[s] || (s == 14 && odd_bar)))) {
    music_sine(120.0f + 30.0f * d, 38.0f, 0.24f, 0.22f + 0.28f * d);
    if (d > 0.02f) music_noise(0.02f, 0.12f * d, 4000.0f, 1500.0f);
  }
  if (bar > 0.5f && song->drum_b[s] && d > 0.02f) {
    music_noise(0.2f, 0.26f * d, 4500.0f, 900.0f);
    music_sine(230.0f, 140.0f, 0.1f, 0.18f * d);
  } else if ((s == 4 || s == 12) && d < 0.9f) {
    // A soft tick stands in for the snare and fades out as the intensity rises.
    music_noise(0.05f, 0.05f * (1.0f - d), 6000.0f, 3000.0f);
  }
  if ((s & 1) == 0) music_noise(0.035f, (s & 2) ? 0.05f + 0.04f * d : 0.02f + 0.03f * d, 9000.0f, 5000.0f);
  int32_t a;
  if (bar > 0.5f) a = song->pluck[s];
  else a = (s == 0 || s == 6 || s == 8) ? 1 : s == 14 ? 2 : 0;
  if (a != 0) {
    music_held(WAVEFORM_SAW, m + (a == 2 ? 12.0f : 0.0f), 0.22f, 0.12f + 0.05f * d, 700.0f + 200.0f * d, 140.0f);
  }
}

// Mode 5: the race, four on the floor with a running bass.
static void music_drums_race(int32_t s, int32_t k, int32_t odd_bar, float m) {
  if ((s & 3) == 0 || (s == 14 && music_tempo_factor > 0.5f)) {
    music_sine(160.0f, 34.0f, 0.22f, 0.55f);
    music_noise(0.02f, 0.12f, 4000.0f, 1500.0f);
  }
  if (s == 4 || s == 12) {
    music_noise(0.18f, 0.24f, 4500.0f, 900.0f);
    music_sine(230.0f, 140.0f, 0.1f, 0.16f);
  }
  music_noise(0.03f, (s & 1) == 0 ? 0.06f : 0.03f, 9000.0f, 6000.0f);
  // The last step of each quarter takes the octave, steps 6 and 14 the fifth, and the others the
  // root.
  float n = (s & 3) == 3 ? m + 12.0f : (s & 7) == 6 ? m + 7.0f : m;
  music_held(WAVEFORM_SAW, n, 0.1f, 0.15f, 1500.0f, 150.0f);
  float f = 1.01f * music_note(n);
  snd_voice_start(WAVEFORM_SAW, f, f, 0.1f, 0.09f, 1200.0f, 150.0f, 0.0f);
  if (odd_bar && (s == 0 || s == 3 || s == 6 || s == 10)) {
    music_held(WAVEFORM_SQUARE, m + 24.0f, 0.12f, 0.045f, 2600.0f, 500.0f);
    music_held(WAVEFORM_SQUARE, m + 31.0f, 0.12f, 0.035f, 2600.0f, 500.0f);
  }
  if (s == 6 || s == 14) snd_voice_start(WAVEFORM_SQUARE, 2400.0f, 2350.0f, 0.05f, 0.025f, 6000.0f, 3000.0f, 0.0f);
  // Bar 7 is the last of the progression, so this sweep leads into its restart.
  if (k == 7 && s == 12) {
    music_noise(0.3f, 0.07f, 7000.0f, 2500.0f, 0.05f);
    snd_voice_start(WAVEFORM_SINE, 1700.0f, 1900.0f, 0.3f, 0.03f, 0.0f, 0.0f, 0.05f);
  }
}

// Called by the mixer before it reads the length of the next step, so a song swapped in here sets
// the tempo from its first step.
void music_step() {
  int32_t c = music_step_count;
  // 128 steps are eight bars of 16, so the new song enters at step 0 of its first chord.
  if (music_song_pending && (c & 127) == 0) {
    music_song = music_song_next;
    music_song_pending = 0;
    music_step_fast = music_song.step_fast;
    music_step_slow = music_song.step_slow;
  }
  int32_t next = (int32_t)((uint32_t)c + 1u);  // wraps after years of play instead of overflowing
  music_step_count = next;
  // Switched off, the count still runs, so the music comes back on the beat of the bar grid.
  if (music_mode < 0) return;

  const MusicSong* song = &music_song;
  int32_t mode = music_mode;
  float saved_gain = snd_gain;
  // A voice takes its gain when it starts, so a change of music_volume reaches later notes and not
  // those already sounding.
  snd_gain = saved_gain * music_volume;
  int32_t s = c & 15;
  int32_t k = (c >> 4) & 7;
  // Semitones above 55 Hz. In the menu song's third bar this is -4 + 0, about 43.7 Hz.
  float m = (float)(song->chord_root[k] + song->root_offset);
  float t = (float)song->chord_third[k];
  int32_t tense = mode == 2 || mode == 3;
  float d = mode == 4 ? music_intensity : 0.0f;
  int32_t odd_bar = (c >> 4) & 1;

  // Pad: one chord per bar, slow saws that swell in.
  if (s == 0) {
    music_bar_intensity = d;
    snd_echo_send = 0.25f;
    // Longer than a bar at the tempo of each mode, so successive chords overlap. At a slow step of
    // 0.155 s a bar lasts 2.48 s against a pad of 3.4 s.
    float len = tense ? 2.6f : 3.4f - 0.8f * d;
    float f = music_note(m);
    snd_voice_start(WAVEFORM_SAW, f, 1.002f * f, len, 0.1f, 180.0f, 320.0f, 0.4f);
    f = music_note(m + 12.0f);
    snd_voice_start(WAVEFORM_SAW, f, 1.003f * f, len, 0.055f, 380.0f, 800.0f, 0.7f);
    f = music_note(m + t + 12.0f);
    snd_voice_start(WAVEFORM_SAW, f, 0.998f * f, len, 0.05f, 380.0f, 800.0f, 0.8f);
    music_held(WAVEFORM_SAW, m + 19.0f, len, 0.05f, 420.0f, 700.0f, 0.9f);
  }

  // Bass: the pattern picks root, third, fifth, octave or octave third.
  snd_echo_send = 0.5f;
  // The menus play the bass on even steps only, as eighth notes.
  if (!(mode == 0 && (c & 1))) {
    static const float ADD_FIXED[5] = {0.0f, 0.0f, 7.0f, 12.0f, 12.0f};
    // An entry above 4 would read past ADD_FIXED, so it falls back to the root.
    int32_t v = song->bass[s] <= 4 ? song->bass[s] : 0;
    float add = ADD_FIXED[v] + (v == 1 || v == 4 ? t : 0.0f);
    float volume = tense ? 0.032f : 0.026f + 0.006f * d;
    // The filter opening drifts between 500 and 2100 Hz over about 128 steps, so the repeating
    // pattern changes colour.
    float cut = 1300.0f + 800.0f * math_sin(0.049f * (float)next);
    music_held(WAVEFORM_SQUARE, m + 24.0f + add, 0.32f, volume, cut, 300.0f);
  }

  // Melody: a random walk over the scale in the second half of each 256-step cycle, and all the
  // time in the menus and the world; it rests two steps in five.
  if ((next & 128) || mode == 0 || mode == 4) {
    if ((s & 3) == 0 || (s == 10 && (mode == 2 || music_bar_intensity > 0.5f))) {
      uint32_t x = music_melody_state * 1664525u + 1013904223u;
      // Stored before the rest is decided, so rests advance the walk too. The draws use high bits
      // because the low bits of such a generator repeat after short periods.
      music_melody_state = x;
      if ((x >> 20) % 5 < 3) {
        int32_t degree = (int32_t)((x >> 24) % 7);
        // Pitches follow the song's key and not the current chord, three octaves above the base
        // note.
        float f = music_note((float)(song->scale[degree] + song->root_offset + 36));
        snd_voice_start(WAVEFORM_SINE, f, 1.001f * f, 1.3f, 0.05f, 0.0f, 0.0f, 0.02f);
        snd_voice_start(WAVEFORM_SQUARE, 1.003f * f, f, 0.9f, 0.012f, 1500.0f, 500.0f, 0.02f);
      }
    }
  }

  // Drums and accompaniment, dry.
  snd_echo_send = 0.0f;
  if (mode == 1) {
    if (s == 0 || s == 10) music_sine(95.0f, 38.0f, 0.3f, 0.28f);
    if (s == 4 || s == 12) music_noise(0.05f, 0.05f, 6000.0f, 3000.0f);
    if (s == 0 || s == 8) music_held(WAVEFORM_SAW, m, 0.7f, 0.12f, 220.0f, 90.0f, 0.01f);
  } else if (mode == 4) {
    music_drums_world(s, odd_bar, m, d);
  } else if (tense) {
    music_drums_fast(s, odd_bar, m);
  } else if (mode == 5) {
    music_drums_race(s, k, odd_bar, m);
  }

  snd_echo_send = 0.0f;
  // Without this, music_volume would be multiplied in again at each step: 0.8 would become 0.64 on
  // the second. Effects started later would be scaled too.
  snd_gain = saved_gain;
}
