// The radio speaks in a battle: the voice bank comes from the loopback server, a battle of the
// offline campaign is set up, two radio messages arrive during it, and the sound the platform
// output plays is captured by SDL's disk audio driver. At each message's start the capture
// holds the recorded clip (a 1-kHz tone through the radio treatment), not only the beep.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/setup.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "platform/plat.h"
#include "sound/mixer.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "sound/voice_bank.h"
#include "sound/voice_lines.h"
#include "squad/squad.h"
#include "support/clip_banks.h"
#include "support/headless_battle.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace {

// The level of a frequency in a stretch of samples (Goertzel), per sample.
double tone_level(const std::vector<int16_t>& s, size_t from, size_t n, double freq) {
  double w = 2.0 * M_PI * freq / 44100.0, c = 2.0 * std::cos(w), s1 = 0, s2 = 0;
  for (size_t i = from; i < from + n && i < s.size(); i++) {
    double s0 = s[i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2) / (double)n;
}

}  // namespace

TEST(RadioInBattle, TheRecordedVoiceIsHeardAtEachMessagesStart) {
  TempDir dir;
  TestServer server;
  ASSERT_TRUE(server.start(true));
  test_game_folders(dir.path, server);

  // Radio event 14 of the first voice: six variants, each recorded for its catalogue text.
  std::vector<TestClip> clips;
  for (int32_t k = 0; k < 6; k++) {
    int32_t slot = 14 * 24 + k;
    std::u16string text = u"Вскрыты клетки, приём " + std::u16string(1, (char16_t)(u'0' + k));
    std::memcpy(catalog_text[slot], text.data(), text.size() * 2);
    clips.push_back({(uint32_t)slot, test_tone(8000, 1000, 0.6f, 14000), test_text_hash(text)});
  }
  catalog_ready = 1;
  test_serve_voice_bank(server, 0, test_voice_bank(8000, clips));
  cfg_no_voice = 0;
  cfg_language = 0;
  voice_bank_start();
  for (int i = 0; i < 4000 && voice_bank_state.load() == VOICE_BANK_LOADING; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(voice_bank_state.load(), VOICE_BANK_LOADED);

  // A battle of the campaign's first level, the squad on its cells.
  ASSERT_TRUE(headless_load_rules());
  squad_count = 4;
  for (int32_t i = 0; i < 4; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_selected[i] = 1;
  }
  battle_begin();
  ASSERT_EQ(game_state, (uint32_t)PLAY);
  battle_landing_snap();
  // The landing's sounds are put out, so that the capture is silent until the radio speaks.
  test_sound_reset(12345);
  music_off = 1;
  music_mode = -1;

  // The output: SDL's disk driver writes what it plays to a file, at the speaker's pace.
  std::string capture = dir.path + "/radio.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
  snd_open();
  ASSERT_TRUE(snd_output_open);
  ASSERT_STREQ(plat_audio_driver(), "disk");

  // 9 s of game: silent until the first message at block 40, the second 6.5 s later. Every
  // block is queued at once (the driver plays them in order), so the two starts lie exactly
  // (second - first) blocks apart in the capture.
  const int32_t first = 40, second = first + (int32_t)(6.5f * 44100 / 512), blocks = 780;
  int16_t block[512];
  game_time = 100.0f;
  for (int32_t b = 0; b < blocks; b++) {
    if (b == first || b == second) {
      game_time = 100.0f + (float)b * 512.0f / 44100.0f;
      ASSERT_EQ(voice_radio_message(14, 1, 3, 4, 1), 1) << b;
      EXPECT_EQ(snd_pcm[0].samples, voice_samples);
    }
    snd_mix_buffer(block);
    ASSERT_TRUE(plat_audio_queue_block(block));
  }
  while (plat_audio_queued_blocks() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  plat_audio_close();

  std::string raw = read_whole_file(capture);
  std::vector<int16_t> out(raw.size() / 2);
  std::memcpy(out.data(), raw.data(), out.size() * 2);
  size_t onset = 0;
  while (onset < out.size() && out[onset] == 0) onset++;
  ASSERT_LT(onset + (size_t)(blocks - first) * 512, out.size() + 1) << "the capture is shorter than what was played";
  test_save_wav("radio_in_battle.wav", std::vector<int16_t>(out.begin() + (long)onset, out.end()));
  for (size_t start : {onset, onset + (size_t)(second - first) * 512}) {
    // The clip's speech starts 1/7 s after the message (the open channel before it) and lasts
    // 0.6 s: there the 1-kHz tone stands far above a neighbouring frequency; before the
    // speech, only the beep's broadband hiss plays.
    size_t speech = start + (size_t)(0.2 * 44100), n = (size_t)(0.4 * 44100);
    double tone = tone_level(out, speech, n, 1000), beside = tone_level(out, speech, n, 1370);
    EXPECT_GT(tone, 500.0) << start;
    EXPECT_GT(tone, 8.0 * beside) << start;
    double before = tone_level(out, start + 400, (size_t)(0.08 * 44100), 1000);
    EXPECT_GT(tone, 8.0 * before) << start;
  }
  plat_test_set_exe_path(nullptr);
  plat_test_set_appdata_root(nullptr);
}
