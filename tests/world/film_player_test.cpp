// The story film player: the shot table as written, the trigger and its once-only rule, the shot
// clock with its lines and cues, the film camera, the voice from the film bank (and the film
// without it), the kept-clear cells, and the end that reports the film as seen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "aircombat/aircombat.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "data/datafile.h"
#include "net/film_bank.h"
#include "net/net.h"
#include "net/pump.h"
#include "render/camera.h"
#include "sound/mixer.h"
#include "sound/sound.h"
#include "app/app_main.h"
#include "net/server_address.h"
#include "net/transport.h"
#include "platform/plat.h"
#include "support/clip_banks.h"
#include "support/test_game_server.h"
#include "support/temp_dir.h"
#include "world/film/film.h"
#include "world/film_support.h"
#include "world/world.h"

namespace {

struct FilmPlayer : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(film_test_install_data(0));
    game_state = WORLD;
    online_mode = 1;
    net_state = NET_ONLINE;
    catalog_ready = 1;
    ship_cell_x = 40;
    ship_cell_y = -25;
    ship_offset_x = ship_offset_y = 0.0f;
    film_story_value = -1;
    film_last_story = -1;
    net_test_capture = 1;
    net_test_sent_count = 0;
    music_volume = 1.0f;
  }
  void TearDown() override {
    net_test_capture = 0;
    online_mode = 0;
    net_state = NET_OFFLINE;
    game_state = MENU;
    film_test_fill_cells(false);
  }
  static void play(float seconds) { film_test_play(seconds); }
  static int32_t sine_voices_between(float lo, float hi) {
    int32_t n = 0;
    for (const SoundVoice& v : snd_voices)
      if (v.active && v.waveform == WAVEFORM_SINE && v.frequency >= lo && v.frequency <= hi) n++;
    return n;
  }
};

// The table as written: every column's sum and the films' lengths (a slip in any row changes a
// sum).
TEST(FilmTable, ColumnSumsLengthsAndTexts) {
  int32_t sum[19] = {};
  for (const FilmShot& s : film_shots) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&s);
    for (int32_t k = 0; k < 19; k++) sum[k] += (k >= 3 && k <= 6) || (k >= 9 && k <= 12) ? (int8_t)b[k] : b[k];
  }
  const int32_t expect[19] = {1412, 519, 97, 16, 0, 178, 266, 899, 1875, 20, 0, 206, 184, 925, 1806, 321, 367, 74, 519};
  for (int32_t k = 0; k < 19; k++) EXPECT_EQ(sum[k], expect[k]) << "byte " << k;
  const float lengths[FILM_COUNT] = {58.2f, 14.0f, 13.5f, 13.5f, 14.0f, 13.5f, 14.5f};
  for (int32_t n = 0; n < FILM_COUNT; n++) EXPECT_NEAR(film_duration(n), lengths[n], 1e-4f) << n;
  int32_t cue_sum = 0;
  for (const auto& c : film_cue_rows) cue_sum += c[0] + c[1] + c[2];
  EXPECT_EQ(cue_sum, 1256);
  EXPECT_EQ(film_text_units[1], 62848 / 2);
  EXPECT_EQ(film_text_units[26], 65424 / 2);
  EXPECT_EQ(film_text_units[40], 65726 / 2);
}

TEST_F(FilmPlayer, StoryValueStartsItsFilmOnceAndOnlyAtRest) {
  film_story_value = 11;
  ship_offset_x = 0.015f;
  ship_offset_y = -0.01f;  // still moving: 0.025 > 0.02
  film_check_trigger();
  EXPECT_EQ(film_running, 0);
  ship_offset_x = 0.01f;
  ship_offset_y = 0.0f;
  film_check_trigger();
  ASSERT_EQ(film_running, 1);
  EXPECT_EQ(film_index, 1);
  EXPECT_EQ(film_shot, 13);
  EXPECT_EQ(film_trigger, 11);
  // Rows 13..15 last 14 s; the end reports the film as seen, once.
  play(13.9f);
  EXPECT_EQ(film_running, 1);
  EXPECT_EQ(film_shot, 15);
  play(0.2f);
  EXPECT_EQ(film_running, 0);
  ASSERT_EQ(net_test_sent_count, 1);
  const uint8_t seen[6] = {6, 0, 27, 24, 11, 0};
  EXPECT_EQ(std::memcmp(net_test_sent, seen, 6), 0);
  EXPECT_EQ(music_volume, 1.0f);
  // The same value does not start it again.
  film_check_trigger();
  EXPECT_EQ(film_running, 0);
}

TEST_F(FilmPlayer, TriggerWaitsForAFreeScreenAndAnOnlinePlayer) {
  struct Case {
    const char* what;
    void (*set)();
    void (*clear)();
  };
  const Case cases[] = {
      {"offline", [] { online_mode = 0; }, [] { online_mode = 1; }},
      {"no catalogue", [] { catalog_ready = 0; }, [] { catalog_ready = 1; }},
      {"not WORLD", [] { game_state = BASE; }, [] { game_state = WORLD; }},
      {"films off", [] { film_no_films = 1; }, [] { film_no_films = 0; }},
      {"air encounter", [] { air_enc_active = 1; }, [] { air_enc_active = 0; }},
      {"bombardment", [] { world_bombard_timer = 0.5f; }, [] { world_bombard_timer = 0.0f; }},
      {"leave confirmation", [] { world_leave_confirm = 1; }, [] { world_leave_confirm = 0; }},
  };
  film_story_value = 24;
  for (const Case& c : cases) {
    c.set();
    film_check_trigger();
    EXPECT_EQ(film_running, 0) << c.what;
    c.clear();
  }
  film_story_value = 12;  // no film has this value
  film_check_trigger();
  EXPECT_EQ(film_running, 0);
  film_story_value = 24;
  film_check_trigger();
  EXPECT_EQ(film_running, 1);
  EXPECT_EQ(film_index, 4);
}

TEST_F(FilmPlayer, LeavingWorldEndsTheFilmAndRestoresTheCamera) {
  cam_focus_x = 7.0f;
  cam_yaw = 1.25f;
  cam_dist = 12.0f;
  cam_world_pitch = 0.8f;
  film_start(2, 13);
  play(2.0f);
  EXPECT_NE(cam_focus_x, 7.0f);  // the film moves the world camera's focus
  game_state = BASE;
  film_update(1.0f / 60.0f);
  EXPECT_EQ(film_running, 0);
  EXPECT_EQ(cam_focus_x, 7.0f);
  EXPECT_EQ(cam_yaw, 1.25f);
  EXPECT_EQ(cam_dist, 12.0f);
  EXPECT_EQ(cam_world_pitch, 0.8f);
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(net_test_sent[3], PA_FILM_SEEN);
  EXPECT_EQ(net_test_sent[4], 13);
  // Offline, or started without a trigger, the end is not reported.
  game_state = WORLD;
  film_start(3, -1);
  film_stop();
  online_mode = 0;
  film_start(3, 16);
  film_stop();
  EXPECT_EQ(net_test_sent_count, 1);
}

TEST_F(FilmPlayer, SameLineKeepsItsClockAndTimesOfDay) {
  film_start(0, 0);
  EXPECT_EQ(film_line, 1);
  EXPECT_FLOAT_EQ(film_day_time, 0.30f);
  play(4.7f);  // into shot 1, which speaks line 1 again
  EXPECT_EQ(film_shot, 1);
  EXPECT_NEAR(film_line_clock, 4.7f, 1e-3f);
  EXPECT_FLOAT_EQ(film_day_time, 0.28f);
  // Shot 2 brings line 2 and a fresh line clock.
  play(4.4f);
  EXPECT_EQ(film_shot, 2);
  EXPECT_EQ(film_line, 2);
  EXPECT_LT(film_line_clock, 0.2f);
  // Line 1 spans shots 0 and 1: 9 s in all.
  film_start(0, 0);
  EXPECT_NEAR(film_line_time_left(), 9.0f, 1e-4f);
}

TEST_F(FilmPlayer, CueFiresOnceWhenTheSceneClockPassesIt) {
  std::memset(snd_voices, 0, sizeof snd_voices);
  film_start(5, 26);  // shot 25: scene 10, clock from 0, cue 5 at its start
  ASSERT_EQ(film_shots[film_shot].scene, 10);
  EXPECT_EQ(sine_voices_between(30.0f, 70.0f), 1);
  play(1.15f);
  EXPECT_EQ(sine_voices_between(30.0f, 70.0f), 1);
  play(0.1f);  // the clock passes 1.2 s: the row (10, 12, 5)
  EXPECT_EQ(sine_voices_between(30.0f, 70.0f), 2);
  play(0.5f);
  EXPECT_EQ(sine_voices_between(30.0f, 70.0f), 2);
  // Across the boundary into shot 26 the clock jumps to 5.0 s and runs on: the row at 6.0 s
  // fires once, 1 s into the shot.
  play(3.3f);
  ASSERT_EQ(film_shot, 26);
  EXPECT_NEAR(film_scene_clock, 5.0f + film_shot_time, 1e-4f);
}

TEST_F(FilmPlayer, CameraOfAShotStartAndTheLoudScenes) {
  film_test_fill_cells(true);  // no free cell: every point sits on its fixed offset
  film_start(1, 11);
  EXPECT_EQ(film_points[3].cell_x, 42);
  EXPECT_EQ(film_points[3].cell_y, -21);
  Vec3 eye, target;
  film_camera(&eye, &target);
  // Shot 13: focus on point 3 at height 0, target height 4/20, yaw 10/128 turn, pitch 0.6,
  // distance 7.
  EXPECT_FLOAT_EQ(target.x, 11.0f + 3.0f);
  EXPECT_FLOAT_EQ(target.y, 0.2f);
  EXPECT_FLOAT_EQ(target.z, 11.0f + 6.0f);
  float yaw = 10.0f * 6.2831855f / 128.0f;
  EXPECT_NEAR(eye.x, target.x + 7.0f * math_sin(yaw) * math_cos(0.6f), 1e-4f);
  EXPECT_NEAR(eye.y, target.y + 7.0f * math_sin(0.6f), 1e-4f);
  EXPECT_NEAR(eye.z, target.z + 7.0f * math_cos(yaw) * math_cos(0.6f), 1e-4f);
  EXPECT_EQ(film_focus_cell_x, 42);
  EXPECT_EQ(film_focus_cell_y, -21);
  EXPECT_EQ(film_music_intensity(), 1.0f);  // scene 12
  film_start(3, 16);
  EXPECT_EQ(film_music_intensity(), 0.25f);  // scene 16
}

TEST_F(FilmPlayer, PointsKeepApartOnFreeCellsAndTheViewStaysClear) {
  film_start(0, 0);
  for (int32_t i = 1; i < FILM_POINTS; i++) {
    const FilmPoint& p = film_points[i];
    EXPECT_GE(std::max(std::abs(p.cell_x - ship_cell_x), std::abs(p.cell_y - ship_cell_y)), 2) << i;
    for (int32_t e = 1; e < i; e++)
      EXPECT_GE(std::max(std::abs(p.cell_x - film_points[e].cell_x), std::abs(p.cell_y - film_points[e].cell_y)), 2);
    EXPECT_FLOAT_EQ(p.sx, (float)(p.cell_x - ship_cell_x) * 1.5f + 11.0f);
    // Cells within one of a point are kept clear.
    EXPECT_EQ(film_hides_cell(p.cell_x + 1, p.cell_y - 1, 0.0f, 0.0f), 1);
  }
  EXPECT_EQ(film_hides_cell(ship_cell_x + 20, ship_cell_y, 100.0f, 100.0f), 0);
  // A point halfway along the line of sight is kept clear too.
  float mx = 0.5f * (film_eye.x + film_target.x), mz = 0.5f * (film_eye.z + film_target.z);
  EXPECT_EQ(film_hides_cell(ship_cell_x + 30, ship_cell_y + 30, mx, mz), 1);
  film_stop();
  EXPECT_EQ(film_hides_cell(film_points[1].cell_x, film_points[1].cell_y, 0.0f, 0.0f), 0);
}

// A film plays with or without its voice bank: with a clip for a line's text the line is
// heard (and waits while the channel is busy), without one the subtitles carry it.
TEST_F(FilmPlayer, VoiceFromTheBankAndSubtitlesWithout) {
  film_start(1, 11);
  EXPECT_EQ(snd_pcm[0].samples, nullptr);  // no bank: silence, the film runs on
  film_stop();

  const char16_t* line9 = data_text + film_text_units[9];
  TestClip clip;
  clip.hash = test_text_hash(line9);
  clip.samples = test_tone(16000, 300.0f, 0.5f, 8000.0f);
  std::string bank = test_film_bank(16000, {clip});
  static std::string kept;
  kept = bank;
  dl_film_bank.image = reinterpret_cast<uint8_t*>(kept.data());
  dl_film_bank.size = (uint32_t)kept.size();
  dl_film_state.store(DL_FILM_LOADED);
  film_start(1, 11);
  ASSERT_NE(snd_pcm[0].samples, nullptr);
  EXPECT_EQ(snd_pcm[0].count, (int32_t)clip.samples.size());
  EXPECT_NEAR(snd_pcm[0].step, 16000.0f / 44100.0f, 1e-6f);
  film_update(1.0f / 60.0f);
  EXPECT_EQ(music_volume, 0.5f);  // the music steps back while the line is spoken
  // A new line while the channel is busy waits, and goes out once the channel is free.
  play(4.95f);
  snd_pcm[0].samples = clip.samples.data();  // still speaking at the shot change
  play(0.1f);
  EXPECT_EQ(film_shot, 14);
  EXPECT_EQ(film_line_pending, 10);
  film_clear_voice_slot(0);
  film_update(1.0f / 60.0f);
  EXPECT_EQ(film_line_pending, 0);
  EXPECT_EQ(music_volume, 1.0f);  // line 10 has no clip: nothing plays
  film_stop();
  dl_film_state.store(DL_FILM_IDLE);
  dl_film_bank = {nullptr, 0};
}

// The end of a film as the game server reads it: a skip sends the six bytes of the seen report
// over the real connection.
TEST(FilmOnline, SkippedFilmReachesTheServerAsSeen) {
  TempDir dir;
  plat_test_set_exe_path((dir.path + "/dunvarrowick").c_str());
  net_test_forget_server_address();
  TestGameServer server;
  ASSERT_TRUE(server.start(false));
  write_whole_file(dir.file("server.txt"), server.server_txt());
  game_state = WMENU;
  net_connect();
  bool sent = false;
  for (int32_t frame = 0; frame < 2500 && !sent; frame++) {
    app_update(1.0f / 60.0f);
    sent = net_state == NET_LOGIN_SENT;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(sent);
  // The login reply's work, as far as the films need it.
  net_state = NET_ONLINE;
  online_mode = 1;
  game_state = WORLD;
  film_start(6, 27);
  film_update(1.0f / 60.0f);
  film_stop();  // the player skips
  ASSERT_TRUE(server.wait_received(27, 1, 5000));
  std::string m;
  for (const std::string& r : server.received())
    if (r.size() >= 3 && (uint8_t)r[2] == 27) m = r;
  EXPECT_EQ(m, test_msg(27, std::string("\x18\x1b\x00", 3)));
  EXPECT_EQ(test_read_u16(m, 0), 6u);
  net_close(u"");
  online_mode = 0;
  game_state = MENU;
  server.stop();
  plat_test_set_exe_path(nullptr);
}

}  // namespace
