// The course queries and race utilities: course coordinates and the point searches, the water
// surface and the land beside the course, the landmark spots, driver codes and colours, and the
// time and speed texts in both languages.
#include <gtest/gtest.h>

#include <string>

#include "core/math.h"
#include "data/datafile.h"
#include "race/course_support.h"
#include "support/temp_dir.h"
#include "app/settings.h"
#include "squad/squad.h"

namespace {

using RaceQuery = RaceCourseTest;

// Copies the text into a string, so that EXPECT_EQ compares characters; two bare pointers would be
// compared by address.
std::u16string text(const char16_t* p) { return std::u16string(p); }

// Copies the built data file over the global buffer and installs it under the given language. A
// file of another size ends this helper before the copy, but ASSERT_EQ leaves only the helper: the
// calling case runs on, already marked as failed.
void install_data(int32_t language) {
  std::string file = read_whole_file(DV_TEST_BUILD_DIR "/dv.dat");
  ASSERT_EQ(file.size(), (size_t)DATA_FILE_SIZE);
  std::memcpy(data_buffer, file.data(), file.size());
  cfg_language = language;
  data_install();
}

TEST_F(RaceQuery, TrackPointAndCoordsAreInverse) {
  build(k_race_river_mouth, 0);
  int32_t c = race_seg_count;
  float x, z, h;
  // Course points lie 4 units apart, so the distance along the course is 4 times the point index.
  race_track_point(4.0f * (float)(c - 1), 0.0f, &x, &z, &h);  // the last point exactly
  EXPECT_EQ(x, race_seg_x[c - 1]);
  EXPECT_EQ(z, race_seg_z[c - 1]);
  EXPECT_FLOAT_EQ(h, math_atan2(race_seg_dir_x[c - 1], race_seg_dir_z[c - 1]));
  float bx, bz;
  race_track_point(4.0f * (float)(c + 50), 0.0f, &bx, &bz, nullptr);  // beyond it: clamped
  EXPECT_EQ(bx, x);
  EXPECT_EQ(bz, z);
  race_track_point(-30.0f, 0.0f, &bx, &bz, nullptr);
  EXPECT_EQ(bx, race_seg_x[0]);
  // Goes from course coordinates to world coordinates and back, on both sides of the centre line.
  // The starting index handed to the inverse is the point just before t: 733.3 / 4 gives 183.
  for (float t : {10.0f, 401.0f, 733.3f}) {
    for (float s : {-6.0f, 0.0f, 4.5f}) {
      race_track_point(t, s, &x, &z, nullptr);
      int32_t i = math_trunc_int(t / 4.0f);
      float progress, lateral;
      race_track_coords(x, z, i, &progress, &lateral);
      // Between points the directions are blended, not turned: close, not exact, in a bend.
      EXPECT_NEAR(progress, t, 0.6f) << t << " " << s;
      EXPECT_NEAR(lateral, s, 0.2f) << t << " " << s;
    }
  }
}

TEST_F(RaceQuery, PointSearchesAgree) {
  build(k_race_long_river, 0x2468ACE1);
  int32_t c = race_seg_count;
  // The guess only says where the search starts and may lie outside the table; both ends must
  // still be found.
  EXPECT_EQ(race_nearest_point(race_seg_x[c - 1], race_seg_z[c - 1], c + 40), c - 1);  // guess beyond the end
  EXPECT_EQ(race_nearest_point(race_seg_x[0], race_seg_z[0], -20), 0);
  for (int32_t i = 0; i < c; i += 37) {
    // Moves 0.7 units sideways along (dir_z, -dir_x), the direction of positive lateral offsets.
    // That is small against the spacing of 4, so point i stays the nearest.
    float x = race_seg_x[i] + 0.7f * race_seg_dir_z[i], z = race_seg_z[i] - 0.7f * race_seg_dir_x[i];
    EXPECT_EQ(race_find_point(x, z), i) << i;
    EXPECT_EQ(race_nearest_point(x, z, i - 3), i) << i;
    int32_t coarse = race_coarse_nearest(x, z);
    // The coarse search answers with even indices only, so for an odd point such as 37 it can do
    // no better than 36 or 38.
    EXPECT_EQ(coarse % 2, 0);
    EXPECT_LE(math_iabs(coarse - i), 1) << i;
  }
  // With circles of another course the search scans every second point and still finds it.
  race_bounds_points = -1;
  // Point 101 is odd, so a scan of every second point can only land beside it and has to refine
  // its result.
  EXPECT_EQ(race_find_point(race_seg_x[101], race_seg_z[101]), 101);
}

TEST_F(RaceQuery, WaterSurfaceIsFlatWithoutDrops) {
  build(k_race_long_river, 0);
  ASSERT_EQ(race_drop_count, 0);
  for (float t : {-5.0f, 0.0f, 100.0f, 1e6f}) EXPECT_EQ(race_track_height(t), 0.0f);
  build(k_race_long_river, 0x2468ACE1);
  // Without a drop the height checks below could pass on a flat course.
  ASSERT_GT(race_drop_count, 0);
  EXPECT_EQ(race_track_height(-5.0f), race_seg_height[0]);
  // Distance 42 lies halfway between points 10 and 11, so the surface there is the mean of their
  // heights. Before the start the first height holds, and far beyond the end the surface is 0.
  EXPECT_EQ(race_track_height(4.0f * 10.5f), 0.5f * (race_seg_height[10] + race_seg_height[11]));
  EXPECT_EQ(race_track_height(1e6f), 0.0f);
}

TEST_F(RaceQuery, ValueNoiseIsSmoothAndInRange) {
  for (int32_t i = 0; i < 200; i++) {
    // The samples run from -40 to about 33 in x and from 13 to about -29 in z, so the negative
    // side of the lattice is covered too.
    float x = -40.0f + 0.37f * (float)i, z = 13.0f - 0.21f * (float)i;
    float v = race_value_noise(x, z, 5);
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
    EXPECT_LT(math_fabs(race_value_noise(x + 0.01f, z, 5) - v), 0.03f);
  }
  // At a lattice corner the noise is that corner's hash value.
  EXPECT_FLOAT_EQ(race_value_noise(3.0f, -4.0f, 9), (float)(hash_cell(3, (uint32_t)-4, 9) & 0x3FFu) / 1023.0f);
}

TEST_F(RaceQuery, GroundIsBelowWaterOnTheCourseAndRisesBesideIt) {
  build(k_race_long_river, 0);
  int32_t wet = 0, dry = 0;
  for (int32_t i = 20; i < race_seg_count - 20; i += 10) {
    float x, z;
    race_track_point(4.0f * (float)i, 0.0f, &x, &z, nullptr);
    int32_t point;
    float distance;
    float h = race_ground_height(x, z, &point, &distance);
    // The distance is negative on the course itself.
    EXPECT_LT(distance, 0.0f);
    wet += h < 0.0f;
    // Thirty units outside the half width is beside the river, where land is expected. Neither wet
    // nor dry has to hold at every sample, only somewhere along the course.
    race_track_point(4.0f * (float)i, race_seg_half_width[i] + 30.0f, &x, &z, nullptr);
    dry += race_ground_height(x, z, nullptr, nullptr) > 0.0f;
  }
  EXPECT_GT(wet, 0);
  EXPECT_GT(dry, 0);
  // Far from the course the land settles to the plain.
  EXPECT_NEAR(race_ground_height(1e5f, 1e5f, nullptr, nullptr), -0.27f, 1e-5f);
}

TEST_F(RaceQuery, LandmarksStandOnCalmWaterAndAreCached) {
  int32_t found = 0;
  for (const RaceStartCell& c : {k_race_long_river, k_race_river_mouth, k_race_short_mouth}) {
    for (int32_t seed : {0, 0x2468ACE1}) {
      build(c, seed);
      for (int32_t k = 0; k < 2; k++) {
        int32_t spot = race_landmark_spot(k);
        // The second call must repeat the first answer, also when that answer is negative for no
        // spot.
        EXPECT_EQ(race_landmark_spot(k), spot);
        if (spot < 0) continue;
        found++;
        // The point index sits above the lowest bit of the spot, so 84 and 85 both mean point 42.
        // The limits checked next also keep the window of five points to either side inside the
        // course.
        int32_t j = spot >> 1;
        EXPECT_GT(j, 19);
        EXPECT_LE(j, race_seg_count - 24);
        for (int32_t q = j - 5; q <= j + 5; q++) EXPECT_FALSE(race_seg_flags[q] & 0x2F);
      }
    }
  }
  EXPECT_GT(found, 0);
  EXPECT_EQ(race_landmark_spot(2), -1);
}

TEST_F(RaceQuery, NamesColoursAndDriverCodes) {
  EXPECT_EQ(race_name_colour(u"AB"), 1);
  EXPECT_EQ(race_name_colour(u""), 0);  // (7 >> 3) & 3
  for (int32_t language : {0, 1}) {
    install_data(language);
    for (int32_t i = 0; i < RACE_AI_NAMES; i++) {
      ASSERT_NE(race_ai_name(i)[0], 0);
      EXPECT_LE(text(race_ai_name(i)).size(), 12u);
      // A built-in name gives the complement of its index, so name 3 gives -4.
      EXPECT_EQ(race_driver_of_name(race_ai_name(i)), ~i);
    }
    EXPECT_EQ(race_driver_of_name(race_ai_name(3)), -4);
    EXPECT_NE(race_default_player_name()[0], 0);
  }
  // Another name: hash 11, then 33 h + unit; the code is ~((h >> 4) & 7), always negative.
  uint32_t h = 11;
  for (char16_t u : std::u16string(u"Wanderer")) h = 33u * h + u;
  // The three hash bits give codes from -1 to -8. For this name the low seven bits of the hash
  // come to 99, so the bits are 6 and the code is -7.
  EXPECT_EQ(race_driver_of_name(u"Wanderer"), ~(int32_t)((h >> 4) & 7u));
  EXPECT_LT(race_driver_of_name(u"Wanderer"), 0);
}

TEST_F(RaceQuery, PlayerDriverFromTheMarkedSoldierOrTheNick) {
  install_data(1);
  squad_count = 4;
  for (int32_t i = 0; i < 4; i++) {
    std::memset(&squad_roster[i], 0, sizeof squad_roster[i]);
    squad_roster[i].kind = i;
    squad_roster[i].name_index = 17 + i;
    squad_roster[i].look = 0x12345 + i;
  }
  squad_roster[2].look |= 1 << 28;  // the marked member
  int32_t code = race_player_driver();
  // The kind is in the low bits, the name index modulo 16 starts at bit 5 and the low 12 bits of
  // the look at bit 9. Here 2, 19 & 15 = 3 and 0x347 give 429666; the mark at bit 28 is masked
  // away. A soldier's code is not negative, unlike one made from a name.
  EXPECT_EQ(code, 2 | ((19 & 15) << 5) | (((0x12345 + 2) | (1 << 28)) & 0xFFF) << 9);
  EXPECT_GE(code, 0);
  squad_roster[2].kind = 4;  // not a person: the name decides
  squad_roster[0].kind = 4;
  // Members 1 and 3 still have the kinds of persons, yet with the mark gone they do not supply the
  // code.
  squad_roster[2].look &= ~(1 << 28);
  acct_nick[0] = 0;
  EXPECT_EQ(race_player_driver(), race_driver_of_name(race_default_player_name()));
  acct_nick[0] = u'Q';
  acct_nick[1] = 0;
  EXPECT_EQ(race_player_driver(), race_driver_of_name(u"Q"));
  // The fixture does not reset the nick, so it is emptied here for the cases that follow.
  acct_nick[0] = 0;
}

TEST_F(RaceQuery, PackLookFromARelayedEntry) {
  uint8_t e[46] = {};
  e[15] = 3;
  e[21] = 0xA5;
  e[19] = 0x70;
  e[12] = 0xC0;
  // Byte 21 is split: its low nibble goes to bit 5 and its high nibble, still in place as 0xA0, is
  // shifted by 13. The 3 in byte 15 comes out as 2, and the whole is 0x158EA2.
  EXPECT_EQ(race_pack_look(e), 2 | 0x5 << 5 | 0x70 << 5 | 0xC0 << 9 | 0xA0 << 13);
}

TEST_F(RaceQuery, TimeAndSpeedTexts) {
  char16_t out[64];
  struct TimeCase {
    float seconds;
    const char16_t* text;
  };
  // Hundredths are cut off, not rounded: 9.999 stays 0:09.99 and does not become ten seconds.
  const TimeCase times[] = {{63.456f, u"1:03.45"}, {0.0f, u"0:00.00"}, {9.999f, u"0:09.99"}, {600.5f, u"10:00.50"}};
  for (const TimeCase& c : times) {
    char16_t* end = race_fmt_time(out, c.seconds);
    EXPECT_EQ(text(out), text(c.text)) << c.seconds;
    // The returned pointer is the end of the text, where a caller can go on writing.
    EXPECT_EQ(end, out + text(c.text).size());
  }
  install_data(1);
  char16_t* end = race_fmt_km(out, 1.0f);
  EXPECT_EQ(text(out), u"3.6 km/h") << "English writes a decimal point";
  EXPECT_EQ(*end, 0);
  // The speed is multiplied by 3.6 and shown with one decimal: 27.78 gives 100.008, written as
  // 100.0.
  race_fmt_km(out, 27.78f);
  EXPECT_EQ(text(out), u"100.0 km/h");
  install_data(0);
  race_fmt_km(out, 1.0f);
  EXPECT_EQ(text(out), u"3,6 км/ч");
}

}  // namespace
