// The software mixer and the sound output. Every voice is set up once at its start with
// per-sample factors for its pitch glide, filter sweep and decay, so mixing a sample is only
// multiplications; the music clock runs inside the sample loop so that notes land on the exact
// sample of their step.
#include "sound/mixer.h"

#include <cstring>

#include "core/math.h"
#include "core/rng.h"
#include "platform/plat.h"
#include "sound/music.h"
#include "sound/sound.h"

SoundVoice snd_voices[SND_VOICES];
int32_t snd_voice_victim = 0;
PcmChannel snd_pcm[SND_PCM_CHANNELS];
float snd_echo_ring[SND_ECHO_LENGTH];
int32_t snd_echo_index = 0;
float snd_echo_feedback = 0.0f;
EngineDroneChannel snd_drone[SND_DRONE_CHANNELS];
int32_t snd_drone_hold = 0;
float music_step_timer = 0.0f;
float music_step_fast = 0.128f;
float music_step_slow = 0.155f;
int32_t snd_output_open = 0;

float snd_gain = 1.0f;
float snd_delay = 0.0f;
float snd_echo_send = 0.0f;
int32_t snd_mute = 0;

static const float SND_DT = 1.0f / 44100.0f;
static const float SND_W_PER_HZ = MATH_TWO_PI / 44100.0f;

static int16_t s_block[SND_BLOCK];

// ---- output -----------------------------------------------------------------------------

void snd_open() { snd_output_open = plat_audio_open() ? 1 : 0; }

void snd_mixer_reset() {
  std::memset(snd_voices, 0, sizeof snd_voices);
  snd_voice_victim = 0;
  std::memset(snd_pcm, 0, sizeof snd_pcm);
  std::memset(snd_echo_ring, 0, sizeof snd_echo_ring);
  snd_echo_index = 0;
  snd_echo_feedback = 0.0f;
  std::memset(snd_drone, 0, sizeof snd_drone);
  snd_drone_hold = 0;
  snd_delay = snd_echo_send = 0.0f;
}

void snd_pump() {
  if (!snd_output_open) return;
  // At most five blocks ahead of the speaker, so at most five are mixed per frame; a frame that
  // came later than the queue lasts is heard as a drop-out and not made up.
  int32_t queued = plat_audio_queued_blocks();
  while (queued < SND_QUEUE_AHEAD) {
    snd_mix_buffer(s_block);
    if (!plat_audio_queue_block(s_block)) return;
    queued++;
  }
}

// ---- voice start ------------------------------------------------------------------------

// e^y for the tiny per-sample exponents of glides and decays. The game's exponential is only
// good to about 1e-4 near zero, which over a second of samples would change a decay by a factor
// of e^4; a short series is exact to float precision here.
static float snd_exp_step(float y) {
  if (math_fabs(y) < 0.03f) return 1.0f + y * (1.0f + y * 0.5f * (1.0f + y * (1.0f / 3.0f) * (1.0f + y * 0.25f)));
  return math_exp(y);
}

// The per-sample factor that takes a value from a to b over the voice: (b / a)^u. Values that
// have no glide (zero, negative, not a number) keep it steady instead of poisoning the mix.
static float snd_glide_factor(float a, float b, float u) {
  if (!(a > 0.0f) || !(b > 0.0f)) return 1.0f;
  return snd_exp_step(math_ln(b / a) * u);
}

void snd_voice_start(int32_t waveform, float f0, float f1, float duration, float volume, float cutoff0,
                     float cutoff1, float attack) {
  if (snd_mute) return;
  // A voice of no length or no volume cannot sound; refusing it keeps a NaN out of the echo line,
  // where it would silence everything for good.
  if (!(duration > 0.0f) || !(volume > 0.0f) || waveform < WAVEFORM_SINE || waveform > WAVEFORM_HISS) return;
  int32_t slot = -1;
  for (int32_t i = 0; i < SND_VOICES; i++) {
    if (snd_voices[i].active == 0) {
      slot = i;
      break;
    }
  }
  if (slot < 0) {
    slot = snd_voice_victim;
    snd_voice_victim = (snd_voice_victim + 1) % SND_VOICES;
  }
  SoundVoice* v = &snd_voices[slot];
  float u = SND_DT / duration;
  v->waveform = waveform;
  v->samples_left = math_trunc_int(duration * 44100.0f);
  v->phase = rng_fx_next();
  v->start_delay = snd_delay > 0.0f ? math_trunc_int(snd_delay * 44100.0f) : 0;
  v->filter1 = 0.0f;
  v->filter2 = 0.0f;
  v->frequency = f0;
  v->frequency_factor = waveform <= WAVEFORM_SQUARE ? snd_glide_factor(f0, f1, u) : 1.0f;
  v->cutoff = cutoff0 > 0.0f ? cutoff0 : 0.0f;
  v->cutoff_factor = cutoff0 > 0.0f ? snd_glide_factor(cutoff0, cutoff1, u) : 1.0f;
  v->gain = snd_gain * volume;
  v->gain_factor = snd_glide_factor(volume, 0.001f, u);
  if (attack > 0.0f) {
    v->attack_level = 0.0f;
    v->attack_step = SND_DT / attack;
  } else {
    v->attack_level = 1.0f;
    v->attack_step = 0.0f;
  }
  v->echo_send = snd_echo_send;
  v->active = 1;
}

// ---- PCM channels and the drone targets -------------------------------------------------

void snd_play_pcm(int32_t channel, const int16_t* samples, int32_t count, int32_t rate, float volume) {
  if (channel < 0 || channel >= SND_PCM_CHANNELS) return;
  PcmChannel* c = &snd_pcm[channel];
  c->samples = count > 1 && rate > 0 ? samples : nullptr;
  c->count = count;
  c->position = 0.0f;
  c->step = (float)rate / 44100.0f;
  c->volume = volume * (1.0f / 32768.0f);
}

void film_clear_voice_slot(int32_t channel) {
  if (channel >= 0 && channel < SND_PCM_CHANNELS) snd_pcm[channel].samples = nullptr;
}

void snd_engine_set(int32_t channel, float level, float speed, float hiss) {
  if (channel < 0 || channel >= SND_DRONE_CHANNELS) return;
  EngineDroneChannel* d = &snd_drone[channel];
  d->target_level = level;
  d->target_speed = speed;
  d->target_hiss = hiss;
  snd_drone_hold = SND_DRONE_HOLD;
}

// ---- the engine drone -------------------------------------------------------------------

float snd_lowpass(float* state, float x, float cutoff) {
  float w = cutoff * SND_W_PER_HZ;
  *state += (x - *state) * (w / (w + 1.0f));
  return *state;
}

float snd_engine_drone() {
  if (snd_drone_hold > 0) snd_drone_hold--;
  if (snd_drone_hold == 0 || snd_mute) {
    snd_drone[0].target_level = 0.0f;
    snd_drone[1].target_level = 0.0f;
  }
  float sum = 0.0f;
  for (int32_t ch = 0; ch < SND_DRONE_CHANNELS; ch++) {
    EngineDroneChannel* d = &snd_drone[ch];
    if (!(d->target_level > 0.0f) && d->level < 0.0004f) {
      d->level = 0.0f;
      continue;
    }
    d->level += (d->target_level - d->level) * 0.00014f;
    d->speed += (d->target_speed - d->speed) * 0.0001f;
    d->hiss += (d->target_hiss - d->hiss) * 0.00012f;
    float f = (ch == 0 ? 33.0f : 41.0f) + 34.0f * d->speed;
    d->phase1 += f * SND_DT;
    if (d->phase1 >= 1.0f || d->phase1 < 0.0f) d->phase1 -= (float)math_floor_int(d->phase1);
    d->phase2 += 1.013f * f * SND_DT;
    if (d->phase2 >= 1.0f || d->phase2 < 0.0f) d->phase2 -= (float)math_floor_int(d->phase2);
    float body_cut = 300.0f * d->speed + 190.0f;
    float body = snd_lowpass(&d->lowpass[0], 1.2f * d->phase1 + 0.8f * d->phase2 - 1.0f, body_cut);
    body = snd_lowpass(&d->lowpass[1], body, body_cut);
    float r = rng_fx_next();
    float n = 2.0f * r - 1.0f;
    float s = math_sin(MATH_TWO_PI * d->phase1);
    float rumble = snd_lowpass(&d->lowpass[2], n, 380.0f * d->speed + 420.0f);
    sum += d->level * (rumble * (0.825f * (s * s + 2.0f * s) + 1.485f) + 0.8f * body);
    if (d->hiss > 0.002f) {
      float low = snd_lowpass(&d->lowpass[3], n, 150.0f);
      low = snd_lowpass(&d->lowpass[4], low, 150.0f);
      float high = snd_lowpass(&d->lowpass[5], n, 1500.0f);
      float band = high - snd_lowpass(&d->lowpass[6], high, 260.0f);
      sum += d->hiss * d->level * (3.2f * band + 16.0f * low);
    }
  }
  return sum;
}

// ---- mixing -----------------------------------------------------------------------------

int16_t snd_soft_clip(float out) {
  // Keeps out^2 finite; the clipper is flat long before this.
  out = math_clamp(out, -1.0e9f, 1.0e9f);
  return (int16_t)math_trunc_int(12500.0f * out / math_sqrt(0.175f * out * out + 1.0f));
}

// The length of the next sixteenth note in the current music mode.
static float music_step_length() {
  switch (music_mode) {
    case 3: return 0.82f * music_step_fast;
    case 2: return music_step_fast;
    case 5: return (0.74f - 0.07f * music_tempo_factor) * music_step_fast;
    case 4: {
      float s = 0.86f * music_step_slow;
      return s + (math_fmin(music_step_fast, 0.78f * music_step_slow) - s) * music_intensity;
    }
    default: return music_step_slow;
  }
}

// One voice's next sample, or 0 while it waits for its start.
static inline float snd_voice_sample(SoundVoice* v) {
  float x;
  if (v->waveform >= WAVEFORM_NOISE) {
    x = 2.0f * rng_fx_next() - 1.0f;
  } else {
    float p = v->phase + v->frequency * SND_DT;
    v->frequency *= v->frequency_factor;
    // Keeps the fractional part; below the sample rate one subtraction does it (exactly).
    if (p >= 1.0f) p -= 1.0f;
    if (p >= 1.0f || p < 0.0f) p -= (float)math_floor_int(p);
    v->phase = p;
    if (v->waveform == WAVEFORM_SINE) x = math_sin(MATH_TWO_PI * p);
    else if (v->waveform == WAVEFORM_SAW) x = 2.0f * p - 1.0f;
    else x = p < 0.5f ? 1.0f : -1.0f;
  }
  if (v->cutoff > 0.0f) {
    float w = v->cutoff * SND_W_PER_HZ;
    float k = w / (w + 1.0f);
    v->filter1 += (x - v->filter1) * k;
    v->filter2 += (v->filter1 - v->filter2) * k;
    x = v->waveform == WAVEFORM_HISS ? x - v->filter1 : v->filter2;
    v->cutoff *= v->cutoff_factor;
  }
  if (v->attack_level < 1.0f) v->attack_level += v->attack_step;
  float y = v->gain * v->attack_level * x;
  v->gain *= v->gain_factor;
  return y;
}

void snd_mix_buffer(int16_t* samples) {
  for (int32_t n = 0; n < SND_BLOCK; n++) {
    music_step_timer -= SND_DT;
    if (!(music_step_timer > 0.0f)) {
      music_step();
      music_step_timer += music_step_length();
    }
    float dry = 0.0f;
    float echo_in = 0.0f;
    for (int32_t i = 0; i < SND_VOICES; i++) {
      SoundVoice* v = &snd_voices[i];
      if (!v->active) continue;
      if (v->start_delay > 0) {
        v->start_delay--;
        continue;
      }
      float y = snd_voice_sample(v);
      dry += y;
      echo_in += y * v->echo_send;
      if (--v->samples_left <= 0) v->active = 0;
    }
    dry += snd_engine_drone();
    for (int32_t c = 0; c < SND_PCM_CHANNELS; c++) {
      PcmChannel* pc = &snd_pcm[c];
      if (!pc->samples) continue;
      float pos = pc->position;
      int32_t i = math_trunc_int(pos);
      if (i < 0 || i + 1 >= pc->count) {
        pc->samples = nullptr;
        continue;
      }
      pc->position = pos + pc->step;
      float a = (float)pc->samples[i];
      float b = (float)pc->samples[i + 1];
      dry += (a + (b - a) * (pos - (float)i)) * pc->volume;
    }
    float d = snd_echo_ring[snd_echo_index];
    float out = dry + 0.6f * d;
    snd_echo_feedback += (0.48f * d + echo_in - snd_echo_feedback) * 0.35f;
    snd_echo_ring[snd_echo_index] = snd_echo_feedback;
    snd_echo_index = snd_echo_index + 1 == SND_ECHO_LENGTH ? 0 : snd_echo_index + 1;
    samples[n] = snd_soft_clip(out);
  }
}
