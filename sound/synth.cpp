// The synthesiser calls every module makes its sounds with: a tone sweep, a noise burst and the
// explosion family. Tones and noise bursts are also written to the duel effect stream while
// mirroring is on, so that a duel opponent hears the same sounds.
#include <cstring>

#include "scene/fx.h"
#include "sound/sound.h"

int32_t snd_duel_mirror = 0;

// Duel sound events: tone 5 (f0, f1, duration, volume, waveform) and noise 6 (duration,
// cutoff0, cutoff1, volume), little-endian floats.
enum { SND_DUEL_TONE = 5, SND_DUEL_NOISE = 6 };

static void snd_put_f32(uint8_t* p, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  p[0] = (uint8_t)bits;
  p[1] = (uint8_t)(bits >> 8);
  p[2] = (uint8_t)(bits >> 16);
  p[3] = (uint8_t)(bits >> 24);
}

void snd_tone(float f0, float f1, float duration, float volume, int32_t waveform) {
  // Mirrored even while muted: the opponent's client decides for itself whether it sounds.
  if (snd_duel_mirror) {
    uint8_t payload[20];
    snd_put_f32(payload + 0, f0);
    snd_put_f32(payload + 4, f1);
    snd_put_f32(payload + 8, duration);
    snd_put_f32(payload + 12, volume);
    snd_put_f32(payload + 16, (float)waveform);
    fx_duel_stream_put(SND_DUEL_TONE, payload, 20);
  }
  snd_voice_start(waveform, f0, f1, duration, volume, 0.0f, 0.0f, 0.0f);
}

void snd_noise(float duration, float cutoff0, float cutoff1, float volume) {
  if (snd_duel_mirror) {
    uint8_t payload[16];
    snd_put_f32(payload + 0, duration);
    snd_put_f32(payload + 4, cutoff0);
    snd_put_f32(payload + 8, cutoff1);
    snd_put_f32(payload + 12, volume);
    fx_duel_stream_put(SND_DUEL_NOISE, payload, 16);
  }
  snd_voice_start(WAVEFORM_NOISE, 1.0f, 1.0f, duration, volume, cutoff0, cutoff1, 0.0f);
}

// Kinds 0 and 1: a falling sine, a noise crack and a long echoing rumble; p is the pitch scale.
static void snd_blast_large(float size, float p, float crack_length, float crack_cutoff) {
  snd_echo_send = 0.0f;
  snd_voice_start(WAVEFORM_SINE, 1.6f * p, 0.35f * p, 1.05f, 0.36f + 0.065f * size, 0.0f, 0.0f, 0.002f);
  snd_voice_start(WAVEFORM_NOISE, 1.0f, 1.0f, crack_length, 0.756f + 0.1365f * size, crack_cutoff, 100.0f,
                  0.002f);
  snd_echo_send = 0.7f;
  snd_voice_start(WAVEFORM_NOISE, 1.0f, 1.0f, 1.85f, 0.252f + 0.0455f * size, 650.0f, 65.0f, 0.012f);
}

void snd_blast(int32_t kind, float size) {
  switch (kind) {
    case 0:
      snd_blast_large(size, 85.0f / size, 0.8f, 1100.0f / size);
      break;
    case 1:
      snd_blast_large(size, 65.0f / size, 0.65f, 650.0f);
      break;
    case 2:  // short rumble, with the caller's delay and echo
      snd_voice_start(WAVEFORM_NOISE, 1.0f, 1.0f, 0.45f, 0.065f * size, 700.0f, 90.0f, 0.025f);
      snd_voice_start(WAVEFORM_SINE, 75.0f, 60.0f, 0.25f, 0.025f * size, 0.0f, 0.0f, 0.03f);
      snd_voice_start(WAVEFORM_NOISE, 1.0f, 1.0f, 0.025f, 0.09f * size, 1800.0f, 600.0f, 0.002f);
      return;
    case 3:  // long rumble, with the caller's delay and echo
      snd_voice_start(WAVEFORM_NOISE, 1.0f, 1.0f, 2.6f, 0.26f, 380.0f, 90.0f, 0.025f);
      snd_voice_start(WAVEFORM_SINE, 90.0f, 32.0f, 2.6f, 0.13f, 0.0f, 0.0f, 0.03f);
      return;
    case 4:  // metallic thud
      snd_echo_send = 0.0f;
      snd_voice_start(WAVEFORM_SINE, 145.0f, 48.0f, 0.23f, 0.22f, 0.0f, 0.0f, 0.001f);
      snd_echo_send = 0.35f;
      snd_voice_start(WAVEFORM_NOISE, 1.0f, 1.0f, 0.28f, 0.42f, 1800.0f, 180.0f, 0.001f);
      break;
    default:
      return;
  }
  snd_echo_send = 0.0f;
  snd_delay = 0.0f;
}
