// The mixer: voice slots and their reuse, delays and attacks, the waveforms, the PCM channels,
// the drone's fade, the music clock, the soft clipper and the output queue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/plat.h"
#include "sound/mixer.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "support/sound_files.h"

TEST(SoundMixer, SoftClipTable) {
  struct Case {
    float in;
    int16_t out;
  } cases[] = {{0.0f, 0},      {1.0f, 11531},  {-1.0f, -11531}, {0.5f, 6117},        {2.0f, 19174},
               {-3.0f, -23369}, {10.0f, 29061}, {1e6f, 29880},   {-1e30f, -29880},    {INFINITY, 29880}};
  for (const Case& c : cases) EXPECT_EQ(snd_soft_clip(c.in), c.out) << c.in;
}

TEST(SoundMixer, FullPoolTakesSlotsInTurnAndFreedVoicesAreReused) {
  test_sound_reset(12345);
  for (int32_t i = 0; i < SND_VOICES; i++) snd_voice_start(WAVEFORM_SINE, 100.0f + i, 100.0f, 0.5f, 0.1f, 0, 0, 0);
  EXPECT_EQ(test_sound_active_voices(), SND_VOICES);
  EXPECT_EQ(snd_voice_victim, 0);
  snd_voice_start(WAVEFORM_SAW, 900.0f, 900.0f, 0.01f, 0.1f, 0, 0, 0);
  EXPECT_EQ(snd_voices[0].waveform, WAVEFORM_SAW);
  EXPECT_EQ(snd_voice_victim, 1);
  snd_voice_start(WAVEFORM_SAW, 901.0f, 901.0f, 0.5f, 0.1f, 0, 0, 0);
  EXPECT_FLOAT_EQ(snd_voices[1].frequency, 901.0f);
  EXPECT_EQ(snd_voice_victim, 2);
  // The 441-sample voice in slot 0 ends within the first block; the next start takes its slot
  // without touching the round-robin index.
  int16_t block[SND_BLOCK];
  snd_mix_buffer(block);
  EXPECT_EQ(snd_voices[0].active, 0);
  snd_voice_start(WAVEFORM_SQUARE, 300.0f, 300.0f, 0.1f, 0.1f, 0, 0, 0);
  EXPECT_EQ(snd_voices[0].active, 1);
  EXPECT_EQ(snd_voices[0].waveform, WAVEFORM_SQUARE);
  EXPECT_EQ(snd_voice_victim, 2);
  // Every voice ends after its length.
  test_sound_render(0.6f);
  EXPECT_EQ(test_sound_active_voices(), 0);
}

TEST(SoundMixer, VoiceStartSetsGlideDecayAndGroupSettings) {
  test_sound_reset(12345);
  snd_gain = 0.5f;
  snd_delay = 0.25f;
  snd_echo_send = 0.3f;
  snd_voice_start(WAVEFORM_SAW, 400.0f, 100.0f, 1.0f, 0.8f, 2000.0f, 500.0f, 0.0f);
  const SoundVoice& v = snd_voices[0];
  EXPECT_EQ(v.samples_left, 44100);
  EXPECT_EQ(v.start_delay, 11025);
  EXPECT_FLOAT_EQ(v.gain, 0.4f);
  EXPECT_FLOAT_EQ(v.echo_send, 0.3f);
  // Over the voice's length the factors take 400 Hz to 100, 2000 Hz to 500 and the gain to a
  // thousandth of the group gain.
  EXPECT_NEAR(std::pow((double)v.frequency_factor, 44100.0), 0.25, 0.002);
  EXPECT_NEAR(std::pow((double)v.cutoff_factor, 44100.0), 0.25, 0.002);
  EXPECT_NEAR(v.gain * std::pow((double)v.gain_factor, 44100.0), 0.0005, 0.00001);
  // Noise keeps its pitch; a voice without a filter has no sweep.
  snd_voice_start(WAVEFORM_NOISE, 1.0f, 1.0f, 0.5f, 0.5f, 900.0f, 300.0f, 0.0f);
  EXPECT_FLOAT_EQ(snd_voices[1].frequency, 1.0f);
  EXPECT_FLOAT_EQ(snd_voices[1].frequency_factor, 1.0f);
  snd_voice_start(WAVEFORM_SINE, 200.0f, 200.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(snd_voices[2].cutoff, 0.0f);
  EXPECT_FLOAT_EQ(snd_voices[2].cutoff_factor, 1.0f);
  // Muted, or with no length or volume, nothing starts.
  snd_voice_start(WAVEFORM_SINE, 200.0f, 200.0f, 0.0f, 0.5f, 0, 0, 0);
  snd_voice_start(WAVEFORM_SINE, 200.0f, 200.0f, 0.5f, NAN, 0, 0, 0);
  snd_mute = 1;
  snd_voice_start(WAVEFORM_SINE, 200.0f, 200.0f, 0.5f, 0.5f, 0, 0, 0);
  EXPECT_EQ(test_sound_active_voices(), 3);
}

TEST(SoundMixer, DelayedVoiceSoundsExactlyThatLaterForItsFullLength) {
  test_sound_reset(12345);
  snd_delay = 0.01f;  // 441 samples
  snd_voice_start(WAVEFORM_SQUARE, 1000.0f, 1000.0f, 0.01f, 0.5f, 0, 0, 0);
  snd_delay = 0.0f;
  std::vector<int16_t> out = test_sound_render(0.03f);
  for (int32_t i = 0; i < (int32_t)out.size(); i++) {
    bool sounding = i >= 441 && i < 882;
    EXPECT_EQ(out[i] != 0, sounding) << "sample " << i;
  }
}

TEST(SoundMixer, AttackRisesLinearlyOrStartsAtFullGain) {
  test_sound_reset(12345);
  snd_voice_start(WAVEFORM_SQUARE, 1000.0f, 1000.0f, 1.0f, 1.0f, 0, 0, 0.0f);
  std::vector<int16_t> out = test_sound_render(0.001f);
  EXPECT_EQ(std::abs(out[0]), 11531);  // a full-scale square clips to the clipper's value at 1.0

  test_sound_reset(12345);
  snd_voice_start(WAVEFORM_SQUARE, 1000.0f, 1000.0f, 1.0f, 1.0f, 0, 0, 0.01f);
  snd_voices[0].gain_factor = 1.0f;  // no decay, to see the rise alone
  out = test_sound_render(0.001f);
  EXPECT_EQ(std::abs(out[0]), std::abs(snd_soft_clip(1.0f / 441.0f)));
  EXPECT_NEAR(std::abs(out[219]), std::abs(snd_soft_clip(220.0f / 441.0f)), 2);
  // The level reaches 1 after about 441 samples and stays a step above it at most.
  EXPECT_GE(snd_voices[0].attack_level, 1.0f);
  EXPECT_LT(snd_voices[0].attack_level, 1.0f + 1.0f / 441.0f + 1e-5f);
  EXPECT_EQ(std::abs(out[442]), 11531);
}

TEST(SoundMixer, SquareIsMinusOneFromHalfPhaseOn) {
  test_sound_reset(12345);
  // At 22050 Hz the phase moves by exactly a half each sample: 0.5, 0, 0.5, 0 ...
  snd_voice_start(WAVEFORM_SQUARE, 22050.0f, 22050.0f, 1.0f, 1.0f, 0, 0, 0);
  snd_voices[0].phase = 0.0f;
  std::vector<int16_t> out = test_sound_render(0.001f);
  for (int32_t i = 0; i < 8; i++) EXPECT_EQ(out[i] > 0, i % 2 == 1) << i;
}

TEST(SoundMixer, HissLosesWhatLiesBelowItsCutoff) {
  test_sound_reset(777);
  snd_voice_start(WAVEFORM_HISS, 1.0f, 1.0f, 1.0f, 0.3f, 0.0f, 0.0f, 0.0f);
  snd_voices[0].gain_factor = 1.0f;  // steady, to compare bands
  std::vector<int16_t> raw = test_sound_render(0.5f);
  test_sound_reset(777);
  snd_voice_start(WAVEFORM_HISS, 1.0f, 1.0f, 1.0f, 0.3f, 4000.0f, 4000.0f, 0.0f);
  snd_voices[0].gain_factor = 1.0f;
  std::vector<int16_t> high = test_sound_render(0.5f);
  // White noise: as much energy in 0..1000 Hz as in 10000..11000 Hz.
  double raw_ratio = test_band_energy(raw, 50.0f, 1000.0f) / test_band_energy(raw, 10000.0f, 10950.0f);
  double high_ratio = test_band_energy(high, 50.0f, 1000.0f) / test_band_energy(high, 10000.0f, 10950.0f);
  EXPECT_NEAR(raw_ratio, 1.0, 0.25);
  EXPECT_LT(high_ratio, 0.1);
}

TEST(SoundMixer, PcmClipsPlayToTheirLastSampleAtTheirOwnRate) {
  static int16_t clip[100];
  for (int32_t i = 0; i < 100; i++) clip[i] = 1000;
  test_sound_reset(12345);
  snd_play_pcm(0, clip, 100, 44100, 1.0f);
  std::vector<int16_t> out = test_sound_render(0.01f);
  int32_t sounding = 0;
  for (int16_t s : out) sounding += s != 0;
  EXPECT_EQ(sounding, 99);
  EXPECT_EQ(snd_pcm[0].samples, nullptr);
  EXPECT_EQ(out[0], snd_soft_clip(1000.0f / 32768.0f));

  test_sound_reset(12345);
  snd_play_pcm(1, clip, 100, 4000, 1.0f);
  EXPECT_NEAR(snd_pcm[1].step, 0.0907f, 0.0001f);
  test_sound_render(0.01f);
  EXPECT_NEAR(snd_pcm[1].position, 512.0f * 4000.0f / 44100.0f, 0.01f);
  film_clear_voice_slot(1);
  EXPECT_EQ(snd_pcm[1].samples, nullptr);
  // A new line on a channel replaces the one that was playing.
  snd_play_pcm(0, clip, 100, 22050, 0.5f);
  snd_play_pcm(0, clip + 10, 50, 44100, 0.5f);
  EXPECT_EQ(snd_pcm[0].samples, clip + 10);
  EXPECT_EQ(snd_pcm[0].position, 0.0f);
}

TEST(SoundMixer, DroneHoldsThenFadesOutAndStops) {
  test_sound_reset(12345);
  snd_engine_set(0, 1.0f, 0.5f, 0.5f);
  snd_engine_set(1, 0.6f, 0.2f, 0.0f);
  EXPECT_EQ(snd_drone_hold, SND_DRONE_HOLD);
  std::vector<int16_t> out = test_sound_render(0.3f);
  EXPECT_GT(snd_drone[0].level, 0.5f);
  EXPECT_FLOAT_EQ(snd_drone[0].target_level, 1.0f);
  double loud = test_band_energy(out, 20.0f, 2000.0f);
  EXPECT_GT(loud, 0.0);
  // No call for a third of a second: the targets drop to 0 and the levels ease below 0.0004.
  test_sound_render(3.0f);
  EXPECT_EQ(snd_drone_hold, 0);
  EXPECT_FLOAT_EQ(snd_drone[0].target_level, 0.0f);
  EXPECT_EQ(snd_drone[0].level, 0.0f);
  EXPECT_EQ(snd_drone[1].level, 0.0f);
  EXPECT_EQ(snd_engine_drone(), 0.0f);
  // While muted the drone fades too.
  snd_engine_set(0, 1.0f, 0.5f, 0.0f);
  snd_mute = 1;
  snd_engine_drone();
  EXPECT_FLOAT_EQ(snd_drone[0].target_level, 0.0f);
}

TEST(SoundMixer, MusicClockStepsAtTheModesLength) {
  struct Case {
    int32_t mode;
    float intensity, tempo;
    float step;
  } cases[] = {
      {-1, 0.0f, 0.0f, 0.155f},          {0, 0.0f, 0.0f, 0.155f},          {2, 0.0f, 0.0f, 0.128f},
      {3, 0.0f, 0.0f, 0.82f * 0.128f},   {5, 1.0f, 1.0f, 0.67f * 0.128f},  {4, 0.0f, 0.0f, 0.86f * 0.155f},
      {4, 1.0f, 0.0f, 0.1209f},          {4, 0.5f, 0.0f, 0.5f * (0.86f * 0.155f + 0.1209f)},
  };
  for (const Case& c : cases) {
    test_sound_reset(12345);
    music_mode = c.mode;
    music_intensity = c.intensity;
    music_tempo_factor = c.tempo;
    test_sound_render(4.0f);
    double seconds = test_sound_render_length(4.0f) / 44100.0;
    EXPECT_NEAR(music_step_count, std::ceil(seconds / c.step), 1.0) << "mode " << c.mode;
  }
}

TEST(SoundOutput, PumpKeepsFiveBlocksQueuedOnTheSilentDriver) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  snd_open();
  ASSERT_EQ(snd_output_open, 1);
  EXPECT_STREQ(plat_audio_driver(), "dummy");
  test_sound_reset(12345);
  music_mode = 0;
  snd_pump();
  int32_t queued = plat_audio_queued_blocks();
  EXPECT_GE(queued, 3);
  EXPECT_LE(queued, SND_QUEUE_AHEAD);
  // Steps taken so far cover at most five blocks of music.
  EXPECT_LE(music_step_count, (int32_t)(5 * 512 / 44100.0 / 0.155) + 1);
  // The dummy driver plays the queue out in real time; the pump tops it up again.
  plat_sleep(40);
  snd_pump();
  EXPECT_GE(plat_audio_queued_blocks(), 4);
  EXPECT_LE(plat_audio_queued_blocks(), SND_QUEUE_AHEAD);
}
