// The procedural music: songs from seeds, the phrase-boundary switch, the silent mode that keeps
// the beat, the intensity easing, and a rendered minute of every mode (deterministic, finite,
// sounding). A few modes are saved as WAV files with spectrum pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "sound/mixer.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "support/sanitized.h"
#include "support/sound_files.h"

TEST(SoundMusic, SeedZeroSong) {
  MusicSong s;
  music_song_from_seed(0, &s);
  const int8_t roots[8] = {0, 3, -4, 5, 0, 3, -2, 7};
  const uint8_t thirds[8] = {3, 4, 4, 3, 3, 4, 4, 3};
  const uint8_t scale[7] = {0, 2, 3, 5, 7, 8, 10};
  const uint8_t bass[16] = {0, 2, 1, 2, 3, 2, 1, 2, 0, 2, 1, 2, 3, 1, 2, 4};  // row 0
  const uint8_t pluck[16] = {1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 2, 0};  // row 1
  const uint8_t drum_a[16] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};  // row 1
  const uint8_t drum_b[16] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};  // row 0
  EXPECT_EQ(0, std::memcmp(s.chord_root, roots, 8));
  EXPECT_EQ(0, std::memcmp(s.chord_third, thirds, 8));
  EXPECT_EQ(0, std::memcmp(s.scale, scale, 7));
  EXPECT_EQ(s.root_offset, -4);
  EXPECT_EQ(0, std::memcmp(s.bass, bass, 16));
  EXPECT_EQ(0, std::memcmp(s.pluck, pluck, 16));
  EXPECT_EQ(0, std::memcmp(s.drum_a, drum_a, 16));
  EXPECT_EQ(0, std::memcmp(s.drum_b, drum_b, 16));
  EXPECT_FLOAT_EQ(s.step_fast, 0.139f);
  EXPECT_FLOAT_EQ(s.step_slow, 0.143f);
}

TEST(SoundMusic, SongsStayInsideTheirTables) {
  // Over many seeds every field takes only values the tables allow, and the choices spread.
  int32_t offsets_seen[10] = {};
  for (uint32_t seed = 0; seed < 5000; seed++) {
    MusicSong s;
    music_song_from_seed(seed * 2654435761u, &s);
    MusicSong again;
    music_song_from_seed(seed * 2654435761u, &again);
    ASSERT_EQ(0, std::memcmp(&s, &again, sizeof s));
    ASSERT_GE(s.root_offset, -5);
    ASSERT_LE(s.root_offset, 4);
    offsets_seen[s.root_offset + 5]++;
    for (int32_t i = 0; i < 8; i++) {
      ASSERT_TRUE(s.chord_third[i] == 3 || s.chord_third[i] == 4);
      ASSERT_GE(s.chord_root[i], -5);
      ASSERT_LE(s.chord_root[i], 7);
    }
    ASSERT_GE(s.step_fast, 0.112f);
    ASSERT_LE(s.step_fast, 0.1415f);
    ASSERT_GE(s.step_slow, 0.14f);
    ASSERT_LE(s.step_slow, 0.1695f);
  }
  for (int32_t n : offsets_seen) EXPECT_GT(n, 300);
}

TEST(SoundMusic, NewSongWaitsForThePhraseBoundary) {
  test_sound_reset(12345);
  music_step_count = 130;
  music_setup(1);
  music_setup(0);  // replaces the first: only the last one plays
  MusicSong seed0;
  music_song_from_seed(0, &seed0);
  while (music_step_count < 256) {
    music_step();
    ASSERT_EQ(music_song_pending, 1);
  }
  EXPECT_FLOAT_EQ(music_step_fast, 0.128f);
  music_step();  // count 256 is a boundary: the song is taken before the step sounds
  EXPECT_EQ(music_song_pending, 0);
  EXPECT_EQ(0, std::memcmp(&music_song, &seed0, sizeof seed0));
  EXPECT_FLOAT_EQ(music_step_fast, 0.139f);
  EXPECT_FLOAT_EQ(music_step_slow, 0.143f);
  // The race resets the count to 0: a pending song is taken at once.
  music_setup(5);
  music_step_count = 0;
  music_step();
  EXPECT_EQ(music_song_pending, 0);
}

TEST(SoundMusic, SwitchedOffKeepsTheBeatSilently) {
  test_sound_reset(12345);
  music_mode = -1;
  std::vector<int16_t> out = test_sound_render(2.0f);
  for (int16_t s : out) ASSERT_EQ(s, 0);
  EXPECT_EQ(music_step_count, 13);  // 2.0 s of 0.155-s steps, the first at once
  EXPECT_EQ(music_melody_state, 777u);
}

TEST(SoundMusic, IntensityEasesWithoutOvershoot) {
  struct Case {
    float from, target, dt, to;
  } cases[] = {
      {0.0f, 1.0f, 0.1f, 0.03f}, {0.0f, 0.02f, 0.1f, 0.02f}, {1.0f, 0.0f, 0.1f, 0.982f},
      {0.5f, 0.49f, 0.5f, 0.49f}, {0.4f, 0.4f, 1.0f, 0.4f},  {0.2f, 1.0f, 2.0f, 0.8f},
  };
  for (const Case& c : cases) {
    music_intensity = c.from;
    music_ease_intensity(c.dt, c.target);
    EXPECT_FLOAT_EQ(music_intensity, c.to) << c.from << " -> " << c.target;
  }
}

TEST(SoundMusic, NotesAreAFiftyFiveHertzScale) {
  EXPECT_NEAR(music_note(0.0f), 55.0f, 0.01f);
  EXPECT_NEAR(music_note(12.0f), 110.0f, 0.02f);
  EXPECT_NEAR(music_note(-12.0f), 27.5f, 0.01f);
  EXPECT_NEAR(music_note(7.0f), 82.407f, 0.02f);
  EXPECT_NEAR(music_note(36.0f), 440.0f, 0.1f);
}

TEST(SoundMusic, EveryModeRendersDeterministicallyAndSounds) {
  struct Case {
    int32_t mode;
    float intensity, tempo;
    const char* name;
  } cases[] = {
      {0, 0.0f, 0.0f, "menu"},  {1, 0.0f, 0.0f, "battle"},  {2, 0.0f, 0.0f, "contact"}, {3, 0.0f, 0.0f, "factory"},
      {4, 0.0f, 0.0f, "world_calm"}, {4, 1.0f, 0.0f, "world_tense"}, {5, 0.0f, 1.0f, "race"},
  };
  // Under the address checker each mode is rendered once: that the second render repeats the first
  // bit for bit is the plain build's check.
  const int32_t renders = test_fewer_repeats() ? 1 : 2;
  for (const Case& c : cases) {
    std::vector<int16_t> runs[2];
    for (int32_t r = 0; r < renders; r++) {
      std::vector<int16_t>& run = runs[r];
      test_sound_reset(31337);
      music_setup(0xC0FFEEu);
      music_mode = c.mode;
      music_intensity = c.intensity;
      music_tempo_factor = c.tempo;
      run = test_sound_render(40.0f);  // past the 256-step cycle, so the melody comes in
    }
    if (renders == 2) { EXPECT_EQ(runs[0], runs[1]) << c.name; }
    int32_t peak = 0;
    double sum = 0.0;
    for (int16_t s : runs[0]) {
      peak = std::max(peak, std::abs((int32_t)s));
      sum += (double)s * s;
    }
    double rms = std::sqrt(sum / runs[0].size());
    EXPECT_GT(rms, 100.0) << c.name;
    EXPECT_LE(peak, 29881) << c.name;
    for (float e : snd_echo_ring) ASSERT_TRUE(std::isfinite(e)) << c.name;
    // The melody came in: its generator has moved on.
    EXPECT_NE(music_melody_state, 777u) << c.name;
    // The sound and its spectrogram for listening and looking at by hand; under the address
    // checker, which has no ears, they are not written.
    if (c.mode != 0 && c.mode != 2 && renders == 2) {
      std::vector<int16_t> part(runs[0].begin(), runs[0].begin() + 44100 * 12);
      std::string base = std::string("sound_music_") + c.name;
      EXPECT_TRUE(test_save_wav(base + ".wav", runs[0]));
      EXPECT_TRUE(test_save_spectrogram(base + ".png", part));
    }
  }
}
