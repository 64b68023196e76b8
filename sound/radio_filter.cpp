// The radio treatment of a decoded voice clip: the voice comes through a narrow band with a
// little saturation, the carrier wobbles and drops out now and then, hiss and crackle ride on
// it, and squelch clicks open and close the channel. Every parameter is drawn anew per play, so
// a line never sounds quite the same twice.
#include "core/math.h"
#include "platform/plat.h"
#include "sound/voice_bank.h"

uint32_t voice_radio_noise_state = 2654435769u;

void voice_biquad_set(VoiceBiquad* q, int32_t high_pass, float f, float rate) {
  float w = 6.2832f * f / rate;
  float cw = math_cos(w);
  float alpha = math_sin(w) * 0.70711356f;
  float norm = 1.0f / (1.0f + alpha);
  if (high_pass) {
    q->b0 = (1.0f + cw) * 0.5f * norm;
    q->b1 = -(1.0f + cw) * norm;
  } else {
    q->b0 = (1.0f - cw) * 0.5f * norm;
    q->b1 = (1.0f - cw) * norm;
  }
  q->b2 = q->b0;
  q->a1 = -2.0f * cw * norm;
  q->a2 = (1.0f - alpha) * norm;
  q->x1 = q->x2 = q->y1 = q->y2 = 0.0f;
}

float voice_biquad_run(VoiceBiquad* q, float x) {
  float y = q->b0 * x + q->b1 * q->x1 + q->b2 * q->x2 - q->a1 * q->y1 - q->a2 * q->y2;
  q->x2 = q->x1;
  q->x1 = x;
  q->y2 = q->y1;
  q->y1 = y;
  return y;
}

// The treatment's noise: -1..1 from the next state of its own generator.
static float radio_noise() {
  voice_radio_noise_state = voice_radio_noise_state * 1664525u + 1013904223u;
  return (float)((voice_radio_noise_state >> 9) & 0x7FFF) / 16384.0f - 1.0f;
}

// A uniform draw in [0, 1) from the same generator.
static float radio_uniform() { return radio_noise() * 0.5f + 0.5f; }

void voice_radio_filter(int32_t lead, int32_t count, int32_t tail, int32_t clip) {
  const int32_t L = lead, N = count, M = lead + count + tail;
  if (L < 0 || N < 0 || tail < 0 || M <= 2 || M > VOICE_MAX_SAMPLES) return;
  const float R = (float)voice_bank_rate;
  if (!(R > 0.0f)) return;
  int16_t* sample = voice_samples;

  // 1. The noise is stirred by the clip and the clock, then advanced once.
  voice_radio_noise_state ^= (uint32_t)clip * 40503u - plat_tick_count() * 1640531535u;
  radio_noise();

  // 2. The band: mostly a wide one, sometimes a narrow one.
  float lc, hc;
  if (radio_uniform() < 0.35f) {
    lc = 380.0f + 60.0f * radio_uniform();
    hc = 2300.0f + 300.0f * radio_uniform();
  } else {
    lc = 280.0f + 80.0f * radio_uniform();
    hc = 2700.0f + 500.0f * radio_uniform();
  }
  hc = math_fmin(0.45f * R, hc);
  float p[8];
  for (int32_t k = 1; k <= 7; k++) p[k] = radio_uniform();
  VoiceBiquad hp1, hp2, lp1, lp2;
  voice_biquad_set(&hp1, 1, lc, R);
  voice_biquad_set(&hp2, 1, lc, R);
  voice_biquad_set(&lp1, 0, hc, R);
  voice_biquad_set(&lp2, 0, hc, R);
  float q1 = radio_uniform();
  float q2 = radio_uniform();
  float q3 = radio_uniform();

  // 3. The channel opens a little before the speech and closes a little after it.
  const int32_t S = L - math_trunc_int((0.03f + 0.05f * q2) * R);
  const int32_t E = math_imin(L + N + math_trunc_int((0.08f + 0.1f * q3) * R), M - 2);
  const float hiss = 0.006f + 0.012f * p[1];
  const float wobble_step = (0.2f + 0.6f * p[4]) / R;
  const float wobble_depth = 0.05f + 0.2f * p[5];
  const float crackle_chance = (1.0f + 6.0f * p[6]) / R;
  const float drop_chance = (0.1f + 0.5f * p[7]) / R;
  const float fade_span = (float)math_imax(1, E - L - N);
  float phase = q1;
  int32_t drop_left = 0;
  float drop_gain = 1.0f;

  // 4. Sample by sample.
  for (int32_t i = 0; i < M; i++) {
    float lo = 0.0f, hi = 0.0f, z = 0.0f;
    bool speech = i >= L && i < L + N;
    if (speech) {
      float x = (float)sample[i];
      lo = x * 0.3f * p[3] / 32768.0f;
      hi = x * 0.55f / 32768.0f;
      z = x * (1.3f + 0.9f * p[2]) / 32768.0f;
    }
    phase += wobble_step;
    if (phase >= 1.0f) phase -= 1.0f;
    float tri = phase < 0.5f ? 2.0f * phase - 0.5f : 1.5f - 2.0f * phase;
    float w = 1.0f - (tri + 0.5f) * wobble_depth;
    if (drop_left > 0) {
      if (--drop_left == 0) drop_gain = 1.0f;
    } else if (i > L && i < L + N && radio_uniform() < drop_chance) {
      drop_left = math_trunc_int((0.008f + 0.03f * radio_uniform()) * R);
      drop_gain = 0.25f + 0.35f * radio_uniform();
      if (drop_left <= 0) drop_gain = 1.0f;
    }
    float s = 0.0f;
    if (i >= S && i < E) {
      float v = w * drop_gain;
      s = v * (hi - lo + z / (math_fabs(z) + 1.0f) * (0.54f + 0.36f * p[3])) +
          radio_noise() * hiss * ((1.0f - v) * 1.5f + 1.0f);
      if (radio_uniform() < crackle_chance) s += 0.25f * radio_noise();
      if (i >= L + N) s += 0.12f * radio_noise() * (1.0f - (float)(i - L - N) / fade_span);
    }
    if (i == S) s += 0.8f;
    else if (i == E - 1) s -= 0.7f;
    else if (i == S + 1) s -= 0.45f;
    else if (i == E - 2) s += 0.4f;
    float y = voice_biquad_run(&hp1, s);
    y = voice_biquad_run(&hp2, y);
    y = voice_biquad_run(&lp1, y);
    y = voice_biquad_run(&lp2, y);
    y = math_clamp(y * 1.7f, -1.0f, 1.0f);
    sample[i] = (int16_t)math_trunc_int(30000.0f * y);
  }

  // 5. Up to three times louder, so a quiet recording stays quiet.
  int32_t peak = 1;
  for (int32_t i = 0; i < M; i++) peak = math_imax(peak, math_iabs((int32_t)sample[i]));
  float gain = math_fmin(3.0f, 25000.0f / (float)peak);
  for (int32_t i = 0; i < M; i++) sample[i] = (int16_t)math_trunc_int((float)sample[i] * gain);
}
