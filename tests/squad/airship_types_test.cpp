// Airship types: ownership and construction in profile word 36, build times and costs by type,
// the offline build and its completion, selection, the online requests, fuel per step and the
// stats with their module, card and marked-soldier terms, and message 128.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "app/app_main.h"
#include "app/clock.h"
#include "app/settings.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "squad/airship.h"
#include "squad/base.h"
#include "squad/cards.h"
#include "squad/squad.h"
#include "sound/mixer.h"
#include "sound/sound.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"
#include "world/world.h"


namespace {

// The fixture fixes the game clock, the price rules and the purse, so each test can compute costs,
// end times and stats exactly. The tests then call the airship functions directly and check both
// the return value and the shared globals those functions read and write: the profile words,
// parts, modules and rules. It starts offline, where a build takes effect at once; tests that need
// the server set online_mode and net_state themselves and compare the bytes captured in
// net_test_sent. TearDown restores just the executable path and the file time, so a test that
// changes a global SetUp does not set has to put it back.
struct AirshipTypes : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    net_test_capture = 1;
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    plat_test_set_file_time(true, 132000000000000000ull);
    app_clock_offset = 1000000 + 20000000;  // the game clock reads 1000000
    wmode = 1;
    online_mode = 0;
    net_state = NET_OFFLINE;
    net_request_cooldown = 0.0f;
    std::memset(profile_words, 0, sizeof profile_words);
    std::memset(world_module_levels_hi, 0, sizeof world_module_levels_hi);
    net_server_flags = 0;
    base_blueprint_flags = 0;
    // Filling with bytes of 1 gives exactly one of each part, because the counts are single bytes.
    std::memset(base_airship_parts, 1, sizeof base_airship_parts);
    for (int32_t t = 0; t < 6; t++) {
      // Each rule is a row of six indexed by type: money from 71, second currency from 77, parts
      // from 83, build minutes from 89, fuel per step from 95. Type 1 thus costs 1000, 10 and 1.
      data_rules[71 + t] = 1000 * t, data_rules[77 + t] = 10 * t, data_rules[83 + t] = t;
      data_rules[89 + t] = 60 * t, data_rules[95 + t] = 10 + t;
    }
    // Replaces type 1's 60 minutes from the loop.
    data_rules[90] = 600;
    // Type 6 lies outside the rows of six and has its own five rules, in the same order: money,
    // second currency, parts, minutes, fuel.
    data_rules[160] = 9000, data_rules[161] = 90, data_rules[162] = 9, data_rules[163] = 720, data_rules[164] = 30;
    profile_money = 100000;
    profile_parts = 100;
    profile_words[PROFILE_CURRENCY2] = 1000;
  }
  void TearDown() override {
    plat_test_set_exe_path(nullptr);
    plat_test_set_file_time(false, 0);
  }
};

}  // namespace

TEST_F(AirshipTypes, TypeZeroIsAlwaysOwnedAndNeverBuilt) {
  EXPECT_EQ(base_airship_owned(0), 1);
  EXPECT_EQ(base_can_build_airship(0), 0);
  // 7 and -1 are just outside the types 0 to 6 and must be refused, not used as indexes.
  EXPECT_EQ(base_can_build_airship(7), 0);
  EXPECT_EQ(base_can_build_airship(-1), 0);
  EXPECT_EQ(base_select_airship(3), 0);  // not owned
}

TEST_F(AirshipTypes, BuildTimeShrinksWithBuilding17AndTheOfflineBuildEndsOnTime) {
  world_set_module_level(17, 4);
  // Level 4 of building 17 takes a fifth off the 600 minutes: 480 minutes, or the 28800 seconds
  // expected below.
  EXPECT_EQ(base_airship_build_minutes(1), 480);
  ASSERT_EQ(base_build_airship(1), 1);
  EXPECT_EQ(base_ship_in_construction(), 1);
  EXPECT_EQ(profile_words[PROFILE_AIRSHIP_END], 1000000 + 28800);
  EXPECT_EQ(base_ship_seconds_left(), 28800);
  EXPECT_EQ(profile_money, 100000 - 1000);
  EXPECT_EQ(profile_words[PROFILE_CURRENCY2], 1000 - 10);
  EXPECT_EQ(profile_parts, 100 - 1);
  EXPECT_EQ(base_can_build_airship(2), 0);  // one construction at a time
  EXPECT_EQ(base_airship_construction_tick(), 0);
  // Moves the clock exactly to the stored end time, so the build must count as finished at that
  // second and not one later.
  app_clock_offset += 28800;
  // Clears the voices right before the tick, since the check below reads voice 0.
  test_sound_reset(1);
  EXPECT_EQ(base_airship_construction_tick(), 1);
  // The finished airship sounds a sine rising 440 -> 880 Hz over 0.6 s.
  const SoundVoice& v = snd_voices[0];
  EXPECT_EQ(v.waveform, WAVEFORM_SINE);
  EXPECT_FLOAT_EQ(v.frequency, 440.0f);
  // 0.6 s at 44100 samples a second.
  EXPECT_NEAR(v.samples_left, 26460, 1);
  // The factor applies once per sample, so over all remaining samples it has to double the pitch.
  EXPECT_NEAR(v.frequency * std::pow((double)v.frequency_factor, v.samples_left), 880.0, 1.0);
  EXPECT_EQ(base_airship_owned(1), 1);
  EXPECT_EQ(base_ship_in_construction(), 0);
  EXPECT_EQ(profile_airship_type(), 0);  // the current type does not change
  ASSERT_EQ(base_select_airship(1), 1);
  EXPECT_EQ(profile_airship_type(), 1);
  EXPECT_EQ(base_can_build_airship(1), 0);  // already owned
}

TEST_F(AirshipTypes, BuildingTakesOneOfEachPartAndNeedsThemAll) {
  // Part rows start at type 1, so row 1 belongs to type 2. One missing part out of the row is
  // enough to refuse.
  base_airship_parts[1][2] = 0;
  EXPECT_EQ(base_can_build_airship(2), 0);
  base_airship_parts[1][2] = 3;
  ASSERT_EQ(base_build_airship(2), 1);
  EXPECT_EQ(base_airship_parts[1][0], 0);
  EXPECT_EQ(base_airship_parts[1][2], 2);
  EXPECT_EQ(base_airship_parts[0][0], 1);  // other types keep theirs
}

TEST_F(AirshipTypes, TypeSixNeedsTheServerFlagAndItsOwnRules) {
  // With no parts at all, type 6 can still be built once the flag is set: it takes none.
  std::memset(base_airship_parts, 0, sizeof base_airship_parts);
  EXPECT_EQ(base_can_build_airship(6), 0);
  net_server_flags = 2;
  EXPECT_EQ(base_can_build_airship(6), 1);
  EXPECT_EQ(base_airship_build_minutes(6), 720);
  ASSERT_EQ(base_build_airship(6), 1);
  EXPECT_EQ(profile_money, 100000 - 9000);
  EXPECT_EQ(profile_words[PROFILE_CURRENCY2], 1000 - 90);
  EXPECT_EQ(profile_parts, 100 - 9);
}

TEST_F(AirshipTypes, CostsNotCoveredRefuseTheBuild) {
  // One short of type 1's price of 1000; the 9 below is likewise one short of 10. Each currency is
  // checked by itself.
  profile_money = 999;
  EXPECT_EQ(base_can_build_airship(1), 0);
  EXPECT_EQ(base_build_airship(1), 0);
  EXPECT_EQ(base_ship_in_construction(), 0);
  profile_money = 100000;
  profile_words[PROFILE_CURRENCY2] = 9;
  EXPECT_EQ(base_can_build_airship(1), 0);
}

TEST_F(AirshipTypes, OnlineBuildAndSelectAreRequests) {
  online_mode = 1;
  net_state = NET_ONLINE;
  // The parts are all there, so online it is the blueprint bit of the type that decides.
  EXPECT_EQ(base_can_build_airship(3), 0);  // no blueprint flag
  base_blueprint_flags = 1 << 3;
  ASSERT_EQ(base_build_airship(3), 1);
  // Length in two bytes, message 27, the action, then the type in two bytes.
  const uint8_t build[6] = {6, 0, 27, PA_BUILD_AIRSHIP, 3, 0};
  EXPECT_EQ(std::memcmp(net_test_sent, build, 6), 0);
  EXPECT_EQ(base_ship_in_construction(), 0);  // the server decides
  EXPECT_EQ(profile_money, 100000);
  profile_words[PROFILE_AIRSHIP] = 1 << 4;
  // Clears the cooldown so that the build request just sent cannot hold back the selection.
  net_request_cooldown = 0.0f;
  ASSERT_EQ(base_select_airship(4), 1);
  const uint8_t select[6] = {6, 0, 27, PA_SELECT_AIRSHIP, 4, 0};
  EXPECT_EQ(std::memcmp(net_test_sent, select, 6), 0);
}

TEST_F(AirshipTypes, EmblemMessageCarriesTheEmblemPlusTwo) {
  online_mode = 1;
  net_state = NET_ONLINE;
  base_set_emblem(23);
  const uint8_t want[4] = {4, 0, 128, 25};
  EXPECT_EQ(net_test_sent_length, 4);
  EXPECT_EQ(std::memcmp(net_test_sent, want, 4), 0);
  EXPECT_EQ(base_emblem, 23);
  // The count shows that a refused emblem sends nothing; the captured bytes alone would look the
  // same after a repeat.
  int32_t sent = net_test_sent_count;
  base_set_emblem(57);  // no such emblem
  EXPECT_EQ(base_emblem, 23);
  EXPECT_EQ(net_test_sent_count, sent);
}

TEST_F(AirshipTypes, FuelPerStepByTypeAndCards) {
  // Steps take 3 s less 0.25 s a type; below 2.5 s the fast ship pays 2 tenths per 100 ms.
  data_rules[165] = 2500, data_rules[166] = 2;
  // Gives 3000, 2750, 2500, 2250, 2000 and 1750 ms; type 6 has its own rule, 158. Type 2 sits
  // exactly on the limit and pays nothing extra.
  for (int32_t t = 0; t < 6; t++) data_rules[58 + t] = 3000 - 250 * t;  // the engines' step times
  data_rules[158] = 1500;
  struct Case {
    int32_t t, want;
  } cases[] = {{0, 100}, {1, 110}, {2, 120}, {3, 130 + 0}, {4, 140 + 1}, {5, 150 + 1}, {6, 300 + 2}};
  // Costs are in tenths, so rule 95's 10 becomes 100. The expected extra is 0, 1, 1 and 2 for
  // steps 250, 500, 750 and 1000 ms under the limit, with fractions dropped.
  for (const Case& c : cases) EXPECT_EQ(base_airship_fuel_cost(c.t), c.want) << c.t;
  // An unknown type is charged as type 0.
  EXPECT_EQ(base_airship_fuel_cost(7), base_airship_fuel_cost(0));
  // Card 9 at 20 cuts fuel by a fifth; card 13 speeds the steps but the fuel stays.
  for (int32_t c = 0; c < 16; c++) data_rules[2706 + 6 * c] = 20;
  data_rules[2697] = 1;
  uint8_t m[94] = {94, 0, 248, 1, 2, 255};
  // Bytes 8 to 13 are the active slots, 255 meaning empty; the levels by card start at byte 14.
  m[8] = 9, m[9] = 13, m[10] = 255, m[11] = 255, m[12] = 255, m[13] = 255;
  m[14 + 9] = 1, m[14 + 13] = 1;
  ASSERT_EQ(card_receive(m, 94), 1);
  EXPECT_EQ(base_airship_fuel_cost(0), 80);
  world_fuel_efficiency = 1000000.0;  // the server halves it
  EXPECT_EQ(base_airship_fuel_cost(0), 40);
  // SetUp does not reset this, so a value left here would halve the fuel in later tests.
  world_fuel_efficiency = 0.0;
}

TEST_F(AirshipTypes, StatsFromBaseModulesCardAndMarkedEngineer) {
  // A type's eight base stats start at rule 8 * type + 1, here rules 17 to 24.
  for (int32_t i = 0; i < 8; i++) data_rules[8 * 2 + 1 + i] = 10 * (i + 1);  // type 2: 10..80
  data_rules[3072] = 10, data_rules[3073] = 5, data_rules[57] = 3;
  const uint8_t mods[6] = {1, 2, 6, 4, 5, 10};
  std::memcpy(base_airship_modules[2], mods, 6);
  int32_t s[8];
  base_airship_stats(2, s);
  // Stats 0 and 4 grow by a percentage, rounded to nearest: 140% of 10 is 14 and 150% of 50 is 75.
  // The others are plain sums.
  const int32_t want[8] = {(140 * 10 + 50) / 100, 2 + 20, 1 + 30, 5 + 40, (150 * 50 + 50) / 100, 2 + 60, 70 + 2, 80 + 18};
  for (int32_t i = 0; i < 8; i++) EXPECT_EQ(s[i], want[i]) << i;
  // A marked soldier of class 6 at level 2 adds 3 x 3 to stat 4, nothing while wounded.
  squad_count = 4;
  // Looks the kind up by its class, so the test does not depend on the order of the kinds.
  int32_t kind6 = -1;
  for (int32_t k = 0; k < UNIT_KIND_COUNT && kind6 < 0; k++)
    if (unit_kind_class_index(k) == 6) kind6 = k;
  ASSERT_GE(kind6, 0);
  // Bit 28 of look is the airship mark.
  squad_roster[1].kind = kind6, squad_roster[1].level = 2, squad_roster[1].look = 1 << 28;
  base_airship_stats(2, s);
  EXPECT_EQ(s[4], want[4] + 9);
  // Recovery times are stored by roster slot; 50 seconds in the future means soldier 1 is still
  // wounded.
  profile_words[PROFILE_RECOVERY + 1] = 1000000 + 50;
  base_airship_stats(2, s);
  EXPECT_EQ(s[4], want[4]);
  // A type without base stat 6 shows no stat 6.
  data_rules[8 * 2 + 1 + 6] = 0;
  base_airship_stats(2, s);
  EXPECT_EQ(s[6], 0);
}

TEST_F(AirshipTypes, TenthsAndStatsTextCapStat3) {
  char16_t buf[32];
  base_fmt_tenths(buf, buf + 32, 125);
  EXPECT_EQ(std::u16string(buf), u"12,5");
  base_fmt_tenths(buf, buf + 32, 120);
  EXPECT_EQ(std::u16string(buf), u"12");
  cfg_language = 1;
  base_fmt_tenths(buf, buf + 32, 125);
  EXPECT_EQ(std::u16string(buf), u"12.5") << "English writes a decimal point";
  // SetUp leaves the language alone, so it is put back here.
  cfg_language = 0;
  // Type 1 adds 10 to stat 3 before the cap of 75.
  data_rules[8 * 1 + 1 + 3] = 70;
  std::memset(data_text, 0, sizeof data_text);
  // With all other texts blank, these two marks enclose the number and make it easy to find.
  data_text[28227] = u'|';
  data_text[28243] = u'#';
  char16_t line[AIRSHIP_TEXT_UNITS];
  base_airship_stats_text(line, 1);
  std::u16string text(line);
  EXPECT_NE(text.find(u"|75#"), std::u16string::npos) << std::string(text.begin(), text.end());
}

TEST_F(AirshipTypes, ExtremeServerValuesStayInRange) {
  // Rules 1 to 48 are the base stats of types 0 to 5. Odd ones get the largest int and even ones
  // the smallest, so sums are pushed past both ends.
  for (int32_t i = 1; i <= 48; i++) data_rules[i] = i % 2 ? 2147483647 : -2147483647 - 1;
  data_rules[3072] = data_rules[3073] = 2147483647;
  data_rules[57] = 2147483647;
  std::memset(base_airship_modules, 255, sizeof base_airship_modules);
  int32_t s[8];
  for (int32_t t = 0; t < 7; t++) {
    base_airship_stats(t, s);
    char16_t line[AIRSHIP_TEXT_UNITS];
    base_airship_stats_text(line, t);  // stays inside its buffer
  }
  base_airship_stats(0, s);
  // Rule 1 is already the largest int, so a sum that wrapped would come out negative.
  EXPECT_GE(s[0], 2147483646);
  data_rules[165] = 2147483647, data_rules[166] = 2147483647;
  for (int32_t t = 0; t < 6; t++) data_rules[95 + t] = 2147483647;
  // The whole fuel figure times ten would overflow, so the cost stops at this ceiling.
  EXPECT_EQ(base_airship_fuel_cost(1), 2147483646);
  data_rules[95] = -2147483647 - 1;
  data_rules[166] = 0;
  // A negative fuel rule gives a free step, not a refund.
  EXPECT_EQ(base_airship_fuel_cost(0), 0);
}
