// Weapon fire, reloads, impacts and charge-ups: fixed rows of synthesiser voices with a few
// cosmetic random factors, so that two shots of one weapon never sound quite alike. Rows that
// lay sounds out in time set snd_delay per voice and leave it at 0.
#include "core/rng.h"
#include "sound/recipes.h"
#include "sound/sound.h"

// Turns a weapon item id into a stack of synthesiser voice starts. snd_weapon_fire looks the id up
// in snd_weapon_recipe_of and runs one case, which calls the building blocks (shot, click, casing,
// thump) or one of the static fire functions; these reach snd_voice_start through voice and noise.
// They share the globals snd_delay and snd_echo_send, which must be set before the voice starts
// they shape and are put back to 0 afterwards. Delays count from the call, so nothing here waits:
// a whole burst is started in one go.
static void voice(int32_t waveform, float f0, float f1, float duration, float volume, float cutoff0 = 0.0f,
                  float cutoff1 = 0.0f, float attack = 0.0f) {
  snd_voice_start(waveform, f0, f1, duration, volume, cutoff0, cutoff1, attack);
}
// Noise voices run at a steady 1 Hz; only their filter shapes them.
static void noise(int32_t waveform, float duration, float volume, float cutoff0, float cutoff1, float attack = 0.0f) {
  snd_voice_start(waveform, 1.0f, 1.0f, duration, volume, cutoff0, cutoff1, attack);
}

// ---- building blocks --------------------------------------------------------------------

void snd_gunshot(float delay, float volume, float cutoff, float pitch, float length, float tail) {
  // One draw colours the whole shot, so its layers shift together: r from 0 to 1 gives k from 0.93
  // to 1.07. Two layers below carry the same factor multiplied out: 1.581 + 0.238r is 1.7k, and
  // 1488 + 224r is 1600k. A change to k has to be worked into both.
  float r = rng_fx_next();
  float k = 0.93f + 0.14f * r;
  // Replaces a delay set by the caller instead of adding to it, which is why the building blocks
  // take their delay as an argument.
  snd_delay = delay;
  noise(WAVEFORM_HISS, 0.016f, 0.7f * volume, 3800.0f, 2600.0f);                     // crack
  noise(WAVEFORM_NOISE, length, 1.7f * volume, k * cutoff, 240.0f);                 // body
  noise(WAVEFORM_NOISE, 0.4f * length, 0.9f * volume, cutoff * (1.581f + 0.238f * r), 900.0f);
  voice(WAVEFORM_SINE, k * pitch, 0.3f * pitch, 0.9f * length, 0.75f * volume);    // punch
  // Set this late so that only the tail gets this send; the four voices above use whatever send
  // was in force on entry.
  snd_echo_send = 0.4f;
  noise(WAVEFORM_NOISE, tail, 0.3f * volume, 1488.0f + 224.0f * r, 130.0f, 0.004f);  // tail
  snd_echo_send = 0.0f;
  snd_delay = 0.0f;
}

void snd_casing(float delay) {
  // Drawn once before the loop, so both strikes ring at the same pitch. The upper partial starts
  // at 1.51 times the lower and ends at 1.5 times it: with r = 0, 4300 falls to 4235.5 Hz and 6493
  // to 6450 Hz.
  float r = rng_fx_next();
  for (int32_t i = 0; i < 2; i++) {
    snd_delay = delay + 0.085f * (float)i;
    voice(WAVEFORM_SINE, 4300.0f + 1500.0f * r, 4235.5f + 1477.5f * r, 0.06f, 0.035f - 0.012f * (float)i);
    voice(WAVEFORM_SINE, 6493.0f + 2265.0f * r, 6450.0f + 2250.0f * r, 0.035f, 0.02f - 0.007f * (float)i);
  }
  snd_delay = 0.0f;
}

// Takes no random draw, so equal arguments give equal voices. Pitch is the hiss cutoff, with the
// sine well below it: 2600 sweeps the hiss from 2600 to 1560 Hz and the sine from 1430 to 1040 Hz.
void snd_click(float delay, float pitch, float volume) {
  snd_delay = delay;
  noise(WAVEFORM_HISS, 0.022f, volume, pitch, 0.6f * pitch);
  voice(WAVEFORM_SINE, 0.55f * pitch, 0.4f * pitch, 0.02f, 0.35f * volume);
  snd_delay = 0.0f;
}

void snd_thump(float delay, float volume, float pitch) {
  float r = rng_fx_next();
  snd_delay = delay;
  // The sine below starts an octave under this square: pitch 1500 with r = 0.5 gives 1500 and 750
  // Hz. The sine ends at a fixed 90 Hz, so a pitch under about 170 would make it rise instead of
  // fall.
  voice(WAVEFORM_SQUARE, (0.94f + 0.12f * r) * pitch, 0.16f * pitch, 0.12f, 0.55f * volume, 4200.0f, 700.0f);
  voice(WAVEFORM_SINE, (0.47f + 0.06f * r) * pitch, 90.0f, 0.13f, 0.7f * volume);
  noise(WAVEFORM_HISS, 0.014f, 0.5f * volume, 5000.0f, 3000.0f);
  snd_echo_send = 0.35f;
  voice(WAVEFORM_SQUARE, 0.8f * pitch, 0.2f * pitch, 0.3f, 0.09f * volume, 2600.0f, 300.0f, 0.004f);
  snd_echo_send = 0.0f;
  snd_delay = 0.0f;
}

void snd_reload() {
  // Starts at the delay in force on entry, while the clank below is fixed at 0.05 s. With no delay
  // set, the clank lands inside this 0.16 s swell.
  noise(WAVEFORM_HISS, 0.16f, 0.3f, 1200.0f, 3800.0f, 0.03f);
  snd_delay = 0.05f;
  voice(WAVEFORM_SINE, 2350.0f, 2300.0f, 0.32f, 0.11f);
  voice(WAVEFORM_SINE, 3570.0f, 3500.0f, 0.22f, 0.07f);
  noise(WAVEFORM_HISS, 0.03f, 0.5f, 4200.0f, 3000.0f);
  voice(WAVEFORM_SINE, 160.0f, 60.0f, 0.12f, 0.45f);
  snd_delay = 0.0f;
}

void snd_charge_up() {
  // Steps come every 0.07 s but last about twice that, so neighbours overlap into one rise. Pitch
  // grows with the square of i and each step glides up by 1.3: the square wave goes 170 to 221 Hz
  // at i = 0 and 1610 to 2093 Hz at i = 6. The sine runs an octave below.
  for (int32_t i = 0; i < 7; i++) {
    float fi = (float)i;
    float i2 = fi * fi;
    snd_delay = 0.07f * fi;
    voice(WAVEFORM_SQUARE, 170.0f + 40.0f * i2, 221.0f + 52.0f * i2, 0.14f, 0.035f + 0.02f * fi,
          800.0f + 520.0f * fi, 2600.0f + 700.0f * fi, 0.03f);
    voice(WAVEFORM_SINE, 85.0f + 20.0f * i2, 110.5f + 26.0f * i2, 0.13f, 0.03f + 0.014f * fi, 0.0f, 0.0f, 0.03f);
  }
  // Just after the last step, which starts at 0.42 s.
  snd_delay = 0.43f;
  noise(WAVEFORM_HISS, 0.12f, 0.09f, 6000.0f, 9500.0f, 0.03f);
  snd_delay = 0.0f;
}

// ---- weapon fire ------------------------------------------------------------------------

// The recipe of each weapon item id 0..53.
const uint8_t snd_weapon_recipe_of[SND_WEAPON_ITEMS] = {
    SND_RIFLE,         SND_STANDARD,    SND_HEAVY_RIFLE,  SND_STANDARD,    SND_FOUR_ROUND,   // 0-4
    SND_DOUBLE_REPORT, SND_ENERGY,      SND_LAUNCHER,     SND_ENERGY,      SND_HEAVY_BLAST,  // 5-9
    SND_STANDARD,      SND_HEAVY_BLAST, SND_STANDARD,     SND_LIGHT_TRIPLE, SND_HEAVY_RIFLE,  // 10-14
    SND_RIFLE,         SND_HEAVY_BLAST, SND_LIGHT_TRIPLE, SND_STANDARD,    SND_LAUNCHER,     // 15-19
    SND_LAUNCHER,      SND_STANDARD,    SND_LAUNCHER,     SND_ENERGY,      SND_HEAVY_BLAST,  // 20-24
    SND_STANDARD,      SND_LAUNCHER,    SND_ENERGY,       SND_HEAVY_BLAST, SND_DOUBLE_SHOT,  // 25-29
    SND_FIVE_ROUND,    SND_RIFLE,       SND_LAUNCHER,     SND_LIGHT_TRIPLE, SND_ENERGY,      // 30-34
    SND_HEAVY_BLAST,   SND_TWIN_ZAP,    SND_CRACKLE,      SND_CRACKLE,     SND_CANNON,       // 35-39
    SND_STANDARD,      SND_STANDARD,    SND_FIVE_ROUND,   SND_STANDARD,    SND_STANDARD,     // 40-44
    SND_HEAVY_RIFLE,   SND_HEAVY_RIFLE, SND_STANDARD,     SND_RIFLE,       SND_RIFLE,        // 45-49
    SND_HEAVY_BLAST,   SND_STANDARD,    SND_LAUNCHER,     SND_ENERGY,                        // 50-53
};

static void snd_fire_energy() {
  noise(WAVEFORM_HISS, 0.03f, 0.7f, 5200.0f, 2400.0f);
  voice(WAVEFORM_SQUARE, 2600.0f, 150.0f, 0.3f, 0.28f, 6000.0f, 500.0f);
  voice(WAVEFORM_SINE, 900.0f, 48.0f, 0.42f, 0.7f);
  noise(WAVEFORM_NOISE, 0.2f, 1.0f, 6500.0f, 500.0f);
  snd_echo_send = 0.55f;
  voice(WAVEFORM_SAW, 420.0f, 70.0f, 0.9f, 0.16f, 2200.0f, 180.0f, 0.005f);
  voice(WAVEFORM_SINE, 1900.0f, 1750.0f, 0.7f, 0.05f, 0.0f, 0.0f, 0.01f);
  snd_echo_send = 0.0f;
}

static void snd_fire_heavy_blast() {
  noise(WAVEFORM_NOISE, 0.75f, 1.1f, 1300.0f, 220.0f, 0.025f);
  voice(WAVEFORM_SAW, 120.0f, 52.0f, 0.6f, 0.4f, 900.0f, 160.0f, 0.01f);
  voice(WAVEFORM_SINE, 90.0f, 38.0f, 0.5f, 0.6f);
  for (int32_t i = 0; i < 7; i++) {  // debris ticks: first draw the delay, then the cutoff
    float fi = (float)i;
    float r = rng_fx_next();
    // The jitter of up to 0.03 s is smaller than the 0.07 s spacing, so the ticks stay in order.
    snd_delay = 0.06f + 0.07f * fi + 0.03f * r;
    float r2 = rng_fx_next();
    noise(WAVEFORM_HISS, 0.015f, 0.2f - 0.02f * fi, 3000.0f + 2500.0f * r2, 2500.0f);
  }
  snd_delay = 0.0f;
  snd_echo_send = 0.4f;
  noise(WAVEFORM_NOISE, 1.1f, 0.22f, 800.0f, 120.0f, 0.05f);
  snd_echo_send = 0.0f;
}

static void snd_fire_twin_zap() {
  for (int32_t i = 0; i < 2; i++) {
    snd_delay = 0.12f * (float)i;
    voice(WAVEFORM_SQUARE, 1100.0f, 260.0f, 0.12f, 0.2f, 3800.0f, 700.0f);
    voice(WAVEFORM_SAW, 190.0f, 175.0f, 0.28f, 0.09f, 1400.0f, 900.0f, 0.01f);
    noise(WAVEFORM_HISS, 0.02f, 0.3f, 4500.0f, 2500.0f);
  }
  snd_delay = 0.0f;
}

static void snd_fire_crackle() {
  for (int32_t i = 0; i < 10; i++) {
    float fi = (float)i;
    float r = rng_fx_next();
    snd_delay = 0.03f * fi + 0.02f * r;
    noise(WAVEFORM_HISS, 0.018f, 0.45f - 0.03f * fi, 7500.0f, 3500.0f);
  }
  // Back to 0 so that the hum starts together with the first ticks, not after the last.
  snd_delay = 0.0f;
  voice(WAVEFORM_SQUARE, 118.0f, 112.0f, 0.42f, 0.16f, 2600.0f, 700.0f, 0.005f);
  voice(WAVEFORM_SINE, 1650.0f, 900.0f, 0.3f, 0.09f);
  snd_echo_send = 0.3f;
  noise(WAVEFORM_NOISE, 0.5f, 0.25f, 1800.0f, 300.0f, 0.02f);
  snd_echo_send = 0.0f;
}

static void snd_fire_cannon() {
  voice(WAVEFORM_SINE, 150.0f, 34.0f, 0.6f, 0.95f);
  noise(WAVEFORM_NOISE, 0.45f, 1.0f, 2600.0f, 150.0f, 0.008f);
  voice(WAVEFORM_SQUARE, 1300.0f, 90.0f, 0.32f, 0.3f, 5200.0f, 300.0f);
  noise(WAVEFORM_HISS, 0.02f, 0.5f, 6000.0f, 3000.0f);
  snd_echo_send = 0.5f;
  voice(WAVEFORM_SAW, 300.0f, 55.0f, 1.0f, 0.2f, 1700.0f, 140.0f, 0.01f);
  noise(WAVEFORM_NOISE, 1.0f, 0.2f, 7000.0f, 900.0f, 0.03f);
  snd_echo_send = 0.0f;
}

// Recipes built on snd_gunshot or snd_thump ignore a delay set by the caller, since those blocks
// overwrite it.
void snd_weapon_fire(int32_t item_id) {
  // An id outside the item table plays the standard burst, like every weapon without a row.
  int32_t recipe = item_id >= 0 && item_id < SND_WEAPON_ITEMS ? snd_weapon_recipe_of[item_id] : (int32_t)SND_STANDARD;
  switch (recipe) {
    case SND_RIFLE:
      snd_gunshot(0.0f, 0.85f, 2700.0f, 125.0f, 0.34f, 0.9f);
      snd_click(0.42f, 1900.0f, 0.22f);
      snd_click(0.55f, 2600.0f, 0.26f);
      snd_casing(0.72f);
      break;
    case SND_HEAVY_RIFLE:
      snd_gunshot(0.0f, 1.0f, 7000.0f, 120.0f, 0.3f, 1.7f);
      snd_click(0.6f, 2600.0f, 0.2f);
      snd_click(0.78f, 3200.0f, 0.22f);
      snd_casing(0.9f);
      break;
    case SND_FOUR_ROUND:
      for (int32_t i = 0; i < 4; i++) snd_gunshot(0.088f * (float)i, 0.62f, 4300.0f, 145.0f, 0.13f, 0.5f);
      snd_casing(0.45f);
      snd_casing(0.56f);
      break;
    case SND_DOUBLE_REPORT:
      snd_gunshot(0.0f, 1.0f, 2100.0f, 95.0f, 0.42f, 1.1f);
      // Only 12 ms behind the first shot, so the two merge into one thicker report.
      snd_gunshot(0.012f, 0.4f, 4200.0f, 150.0f, 0.16f, 0.3f);
      snd_click(0.48f, 1600.0f, 0.26f);
      snd_click(0.64f, 2200.0f, 0.3f);
      snd_casing(0.8f);
      break;
    case SND_LAUNCHER:
      for (int32_t i = 0; i < 3; i++) snd_thump(0.1f * (float)i, 0.6f - 0.06f * (float)i, 1500.0f);
      break;
    case SND_ENERGY:
      snd_fire_energy();
      break;
    case SND_LIGHT_TRIPLE:
      for (int32_t i = 0; i < 3; i++) snd_gunshot(0.075f * (float)i, 0.42f, 4200.0f, 190.0f, 0.08f, 0.28f);
      break;
    case SND_HEAVY_BLAST:
      snd_fire_heavy_blast();
      break;
    case SND_DOUBLE_SHOT:
      for (int32_t i = 0; i < 2; i++) snd_gunshot(0.13f * (float)i, 0.7f, 4800.0f, 150.0f, 0.16f, 0.65f);
      snd_casing(0.42f);
      break;
    case SND_FIVE_ROUND:
      // Shots start 0.062 s apart, the last at 0.248 s, so their 0.25 s tails overlap. With five
      // voices per shot and four for the casing, one call starts 29 voices.
      for (int32_t i = 0; i < 5; i++) snd_gunshot(0.062f * (float)i, 0.42f, 5600.0f, 205.0f, 0.075f, 0.25f);
      snd_casing(0.4f);
      break;
    case SND_TWIN_ZAP:
      snd_fire_twin_zap();
      break;
    case SND_CRACKLE:
      snd_fire_crackle();
      break;
    case SND_CANNON:
      snd_fire_cannon();
      break;
    default:  // SND_STANDARD
      for (int32_t i = 0; i < 3; i++) snd_gunshot(0.098f * (float)i, 0.58f, 5400.0f, 165.0f, 0.13f, 0.55f);
      snd_casing(0.42f);
      break;
  }
  // Needed for the energy and cannon recipes, which never touch snd_delay themselves.
  snd_delay = 0.0f;
}
