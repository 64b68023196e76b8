/*
 * Runs the mixer without an audio device and turns its samples into files and figures. The mixer's
 * state lives in shared globals, and rendering carries on from whatever they hold, so a repeatable
 * test resets first, then starts its sounds, then renders. The sample buffer can afterwards be
 * saved as WAV, measured by frequency band or drawn as a spectrogram; the last two share one
 * windowed transform.
 */
#include "support/sound_files.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>

#include "core/rng.h"
#include "sound/mixer.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "support/pictures.h"

// State left out of this list would carry over from one test to the next. The generator state is a
// parameter so that a test can choose its own repeatable random sequence.
void test_sound_reset(uint32_t fx_state) {
  std::memset(snd_voices, 0, sizeof snd_voices);
  std::memset(snd_pcm, 0, sizeof snd_pcm);
  std::memset(snd_echo_ring, 0, sizeof snd_echo_ring);
  std::memset(snd_drone, 0, sizeof snd_drone);
  snd_voice_victim = 0;
  snd_echo_index = 0;
  snd_echo_feedback = 0.0f;
  snd_drone_hold = 0;
  snd_gain = 1.0f;
  snd_delay = 0.0f;
  snd_echo_send = 0.0f;
  snd_mute = 0;
  snd_duel_mirror = 0;
  music_mode = -1;
  music_intensity = 0.0f;
  music_tempo_factor = 0.0f;
  music_volume = 1.0f;
  music_step_count = 0;
  music_step_timer = 0.0f;
  music_melody_state = 777;
  music_song_pending = 0;
  rng_fx_state = fx_state;
}

int32_t test_sound_render_length(float seconds) {
  const int32_t block = SND_BLOCK;
  // Rounds up to whole blocks: one second is 86.13 blocks of 512, so 87 blocks or 44544 samples.
  // The seconds must not be negative, since the length becomes an unsigned size.
  return (int32_t)std::ceil(seconds * 44100.0f / (float)block) * block;
}

std::vector<int16_t> test_sound_render(float seconds) {
  std::vector<int16_t> out((size_t)test_sound_render_length(seconds));
  // Each call is given the start of one block, and the buffer is a whole number of blocks, so the
  // last call ends exactly at its end.
  for (size_t b = 0; b < out.size(); b += SND_BLOCK) snd_mix_buffer(&out[b]);
  return out;
}

int32_t test_sound_active_voices() {
  int32_t n = 0;
  for (const SoundVoice& v : snd_voices) n += v.active;
  return n;
}

// Writes the low byte first whatever the host's byte order, as WAV requires: 0x01020304 is stored
// as 04 03 02 01.
static void put_u32(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 0; i < 4; i++) b->push_back((uint8_t)(v >> (8 * i)));
}
static void put_u16(std::vector<uint8_t>* b, uint16_t v) {
  b->push_back((uint8_t)v);
  b->push_back((uint8_t)(v >> 8));
}

bool test_save_wav(const std::string& name, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> b;
  uint32_t data = (uint32_t)samples.size() * 2;
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The size excludes the first 8 bytes: 4 for the WAVE tag, 24 for the format chunk and 8 for the
  // data chunk's header make 36.
  put_u32(&b, 36 + data);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put_u32(&b, 16);
  put_u16(&b, 1);  // PCM
  put_u16(&b, 1);  // mono
  put_u32(&b, 44100);
  // Bytes per second, 44100 samples of 2 bytes; the next two fields are bytes per sample frame and
  // bits per sample.
  put_u32(&b, 88200);
  put_u16(&b, 2);
  put_u16(&b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put_u32(&b, data);
  for (int16_t s : samples) put_u16(&b, (uint16_t)s);
  std::string path = std::string(DV_TEST_BUILD_DIR) + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // The file is closed even after a short write, and a failure to flush at closing also counts as
  // failure.
  return std::fclose(f) == 0 && ok;
}

// Magnitudes of the first n / 2 bins of a Hann-windowed radix-2 transform of n samples.
static void window_spectrum(const int16_t* s, int32_t n, std::vector<double>* mag) {
  // n must be a power of two, both for the reordering and for the doubling passes below.
  std::vector<std::complex<double>> a(n);
  for (int32_t i = 0; i < n; i++) a[i] = s[i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1)));
  // Puts the samples in bit-reversed order, with j as the reversal of i: for n = 8, index 1 swaps
  // with 4. Testing i < j swaps each pair once instead of swapping it back.
  for (int32_t i = 1, j = 0; i < n; i++) {
    int32_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Merges neighbouring transforms of half the length in place, doubling until one covers all n
  // samples; wk steps through the roots of unity.
  for (int32_t len = 2; len <= n; len <<= 1) {
    std::complex<double> w(std::cos(-2.0 * M_PI / len), std::sin(-2.0 * M_PI / len));
    for (int32_t i = 0; i < n; i += len) {
      std::complex<double> wk(1.0, 0.0);
      for (int32_t k = 0; k < len / 2; k++) {
        std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wk *= w;
      }
    }
  }
  mag->resize(n / 2);
  for (int32_t i = 0; i < n / 2; i++) (*mag)[i] = std::abs(a[i]);
}

static const int32_t WINDOW = 1024;
static const double RATE = 44100.0;

double test_band_energy(const std::vector<int16_t>& samples, float lo, float hi) {
  double sum = 0.0;
  std::vector<double> mag;
  // Windows do not overlap, and a tail shorter than one window is left out.
  for (size_t start = 0; start + WINDOW <= samples.size(); start += WINDOW) {
    window_spectrum(&samples[start], WINDOW, &mag);
    for (int32_t i = 0; i < WINDOW / 2; i++) {
      double f = (double)i * RATE / WINDOW;
      // Bins are about 43.07 Hz apart, so 100..200 Hz takes bins 3 and 4 (129 and 172 Hz). The
      // open upper end keeps adjoining bands from counting a bin twice.
      if (f >= lo && f < hi) sum += mag[i] * mag[i];
    }
  }
  return sum;
}

bool test_save_spectrogram(const std::string& name, const std::vector<int16_t>& samples) {
  const int32_t hop = 256, height = 256;  // 256 rows of 43 Hz: 0..11025 Hz
  // One column for each full window, each starting 256 samples after the last: 44544 samples give
  // 43520 / 256 + 1 = 171 columns.
  int32_t width = samples.size() < WINDOW ? 1 : (int32_t)((samples.size() - WINDOW) / hop + 1);
  std::vector<uint8_t> px((size_t)width * height * 3, 0);
  std::vector<double> mag;
  for (int32_t x = 0; x < width; x++) {
    window_spectrum(&samples[(size_t)x * hop], WINDOW, &mag);
    for (int32_t y = 0; y < height; y++) {
      // 0 dB is a full-scale sine; the picture shows 90 dB below it.
      double db = 20.0 * std::log10(mag[y] / (32768.0 * WINDOW / 4.0) + 1e-12);
      // Maps -90..0 dB to 0..1, so -45 dB gives 0.5. The tiny term added inside the logarithm
      // keeps silence finite, at -240 dB, which the clamp turns to black.
      double t = (db + 90.0) / 90.0;
      t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
      // Low frequencies go to the bottom row. The picture is built from the top down, so it is
      // saved without a flip.
      uint8_t* p = &px[((size_t)(height - 1 - y) * width + x) * 3];
      p[0] = (uint8_t)(255.0 * std::sqrt(t));
      p[1] = (uint8_t)(255.0 * t * t);
      p[2] = (uint8_t)(255.0 * (t < 0.5 ? t * 1.2 : (1.0 - t) * 1.2));
    }
  }
  return test_save_png(name, width, height, 3, px.data(), false);
}
