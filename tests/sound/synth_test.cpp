// The synthesiser calls: what a tone and a noise burst start, and what the mute holds back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "sound/mixer.h"
#include "sound/sound.h"
#include "support/sound_files.h"

TEST(SoundSynth, ToneNoiseAndMute) {
  test_sound_reset(12345);
  snd_tone(300.0f, 300.0f, 0.5f, 0.4f, WAVEFORM_SQUARE);
  const SoundVoice& t = snd_voices[0];
  EXPECT_EQ(t.waveform, WAVEFORM_SQUARE);
  EXPECT_FLOAT_EQ(t.frequency_factor, 1.0f);
  EXPECT_EQ(t.cutoff, 0.0f);
  EXPECT_EQ(t.attack_level, 1.0f);
  snd_noise(0.5f, 900.0f, 100.0f, 0.3f);
  const SoundVoice& n = snd_voices[1];
  EXPECT_EQ(n.waveform, WAVEFORM_NOISE);
  EXPECT_EQ(n.frequency, 1.0f);
  EXPECT_EQ(n.frequency_factor, 1.0f);
  EXPECT_EQ(n.cutoff, 900.0f);
  // A steady square decays to a thousandth of the group gain at its end.
  snd_gain = 0.5f;
  std::memset(snd_voices, 0, sizeof snd_voices);
  snd_tone(300.0f, 300.0f, 1.0f, 0.4f, WAVEFORM_SQUARE);
  EXPECT_NEAR(snd_voices[0].gain * std::pow((double)snd_voices[0].gain_factor, 44100.0), 0.0005, 0.00001);
  snd_mute = 1;
  snd_duel_mirror = 1;  // mirrored to the stream even while muted, but no voice sounds
  snd_tone(300.0f, 300.0f, 0.5f, 0.4f, 0);
  snd_noise(0.5f, 900.0f, 100.0f, 0.3f);
  EXPECT_EQ(test_sound_active_voices(), 1);
}
