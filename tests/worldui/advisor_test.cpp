// The adviser and the radio panel: the order of the adviser's hints when several things want to
// be said, the tutorial that holds every other hint, the ring of reported keys, the repeats of a
// fuel shortage, airships closing in, the bounded copy of a radio text into the panel's lines,
// and the panel's life, its link and its click.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/profile_msgs.h"
#include "net/pump.h"
#include "net/server_lists.h"
#include "net/social.h"
#include "sound/sound.h"
#include "sound/voice_lines.h"
#include "support/world_sim.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/film/film.h"
#include "worldui/advisor.h"
#include "worldui/world_screen.h"
#include "worldui/worldui_screen_test.h"

namespace {

std::u16string cat(int32_t n) { return catalog_text[n]; }

struct Advisor : WorldUiScreenTest {
  void SetUp() override {
    WorldUiScreenTest::SetUp();
    ASSERT_TRUE(world_sim_reset(0x5EED1234u));
    online_mode = 1;
    net_state = NET_ONLINE;
    account_id = 0x5150;
    catalog_ready = 1;
    snd_mute = 0;
    film_running = 0;
    net_flags.byte6 = 6;  // the tutorial is over
    net_task_panel = {};
    radio_alert_count = 0;
    world_poi_count = 0;
    world_ship_count = 0;
    world_sight_radius = 8;
    world_points_enabled = 0;
    world_status = {};
    profile_words[PROFILE_LEVEL] = 13;
    voice_radio_last_time = -100.0f;
    voice_radio_next_time = 0.0f;
    voice_radio_last_event = -1;
    for (float& t : voice_radio_event_time) t = game_time;  // nothing is due at the start
    wui_advisor_reset();
  }
  void TearDown() override {
    online_mode = 0;
    net_state = NET_OFFLINE;
    net_test_capture = 0;
    catalog_ready = 0;
    world_fuel_bonus = 0;
  }
  int32_t draw() override {
    wui_advisor_draw(1.0f, 1920.0f, 1080.0f);
    return 0;
  }
  // A click as the player makes it: the frame on the screen ends first (a click it left untaken
  // ended with it), then the press, taken by the next frame.
  int32_t click_at(float x, float y) {
    ui_click_frame_end();
    return WorldUiScreenTest::click_at(x, y);
  }
  // Ticks every half second for the seconds; the radio events said, with their game times.
  std::vector<std::pair<int32_t, float>> run(float seconds) {
    std::vector<std::pair<int32_t, float>> said;
    for (float t = 0.0f; t < seconds; t += 0.5f) {
      game_time += 0.5f;
      float before = voice_radio_last_time;
      wui_advisor_tick();
      if (voice_radio_last_time != before) said.push_back({voice_radio_last_event, game_time});
    }
    return said;
  }
  static void put_poi(int32_t x, int32_t y, uint8_t kind) {
    uint8_t* p = world_pois[world_poi_count++];
    std::memset(p, 0, WORLD_POI_BYTES);
    std::memcpy(p, &x, 4);
    std::memcpy(p + 4, &y, 4);
    p[10] = kind;
  }
  static void put_ship(uint32_t id, int32_t x, int32_t y) {
    int32_t i = world_ship_count++;
    uint8_t* s = world_ships[i];
    std::memset(s, 0, WORLD_SHIP_BYTES);
    std::memcpy(s, &id, 4);
    std::memcpy(s + 4, &x, 4);
    std::memcpy(s + 8, &y, 4);
    s[12] = 'R', s[14] = 'a', s[16] = 'v';
    world_ship_status[i] = 0;
  }
  static void move_ship(int32_t i, int32_t x) { std::memcpy(world_ships[i] + 4, &x, 4); }
};

TEST_F(Advisor, HintsComeInTheirPriorityOrder) {
  put_poi(2, 1, 1);
  net_push_alert(0, 1, 5, 5, 6, 6);
  put_ship(0x1001, 3, 0);
  world_fuel = 0;
  world_fuel_tenth = 0;
  std::vector<int32_t> events;
  for (const auto& s : run(150.0f)) events.push_back(s.first);
  ASSERT_GE(events.size(), 4u);
  // The point of interest, the server's alert (kind 0), then the empty tank: the airship closing
  // in comes before it, but its unforced message waits for the radio's next time, and a refused
  // message lets the next check of the tick speak.
  EXPECT_EQ(std::vector<int32_t>(events.begin(), events.begin() + 4), (std::vector<int32_t>{15, 18, 6, 1}));
  EXPECT_EQ(radio_alert_count, 0);
}

TEST_F(Advisor, TheTutorialHoldsEveryOtherHintAndReportsItsStep) {
  net_flags.byte6 = 0;
  put_poi(2, 1, 1);
  world_fuel = 0;
  auto said = run(1.0f);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].first, 12);
  EXPECT_EQ(std::u16string(voice_radio_speaker), cat(2232));
  EXPECT_EQ(std::u16string(voice_radio_shown), cat(2226).substr(0, cat(2226).find(u". ") + 1));
  net_test_sent_count = 0;
  net_request_cooldown = 0.0f;
  said = run(16.5f);
  EXPECT_TRUE(said.empty()) << "another hint during the tutorial";
  ASSERT_EQ(net_test_sent_count, 1);
  Bytes m = sent();
  EXPECT_EQ(m[2], 27);  // the player action
  EXPECT_EQ(m[3], 23);
  EXPECT_EQ(m[4], 0);
}

TEST_F(Advisor, AReportedKeyStaysQuietWhileTheRingHoldsIt) {
  put_poi(2, 1, 1);
  auto said = run(40.0f);
  int pois = 0;
  for (const auto& s : said) pois += s.first == 15;
  EXPECT_EQ(pois, 1);
  uint32_t key = (2u * 7919u + 1u) ^ 0xFA000000u;
  EXPECT_TRUE(wui_advisor_reported(key));
  for (uint32_t k = 1; k < ADVISOR_KEYS; k++) wui_advisor_remember(k);
  EXPECT_TRUE(wui_advisor_reported(key));
  wui_advisor_remember(999);
  EXPECT_FALSE(wui_advisor_reported(key)) << "the 33rd key pushes the first out";
}

TEST_F(Advisor, FuelFallingToLevelThreeIsSaidAtOnceAndRepeatsAfterSixtySeconds) {
  int32_t k = world_step_fuel_cost(0) > 0 ? world_step_fuel_cost(0) : 1;
  world_fuel_bonus = 400;  // room for a shortage of level 1 with many cells left
  int32_t C = world_fuel_capacity();
  world_fuel = C / 2 - 1;  // below half, above a quarter
  ASSERT_GT(world_fuel_tenths() / k, 7);
  auto said = run(8.0f);
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said[0].first, 5);
  world_fuel = 2 * k / 10;
  world_fuel_tenth = 2 * k % 10;
  said = run(200.0f);
  std::vector<float> times;
  for (const auto& s : said)
    if (s.first == 17) times.push_back(s.second);
  ASSERT_GE(times.size(), 3u);
  EXPECT_LE(times[0] - (game_time - 200.0f), 7.0f) << "a deeper shortage waits";
  for (size_t i = 1; i < times.size(); i++) {
    EXPECT_GT(times[i] - times[i - 1], 60.0f);
    EXPECT_LE(times[i] - times[i - 1], 67.0f);
  }
}

// The fuel line's range counts cells: one in the singular, more in the catalogue's plural.
TEST_F(Advisor, TheFuelLinesRangeNamesOneCellInTheSingular) {
  int32_t k = world_step_fuel_cost(0) > 0 ? world_step_fuel_cost(0) : 1;
  for (int32_t cells : {1, 2}) {
    wui_advisor_reset();
    voice_radio_last_time = -100.0f;
    voice_radio_next_time = 0.0f;
    world_fuel = cells * k / 10;
    world_fuel_tenth = cells * k % 10;
    run(1.0f);
    ASSERT_EQ(voice_radio_last_event, 17) << cells;
    std::u16string unit = cells == 1 ? std::u16string(data_text + 38760) : cat(1033);
    std::u16string want = cat(1553) + (char16_t)(u'0' + cells) + unit;
    std::u16string line(voice_radio_line2);
    EXPECT_NE(line.find(want), std::u16string::npos) << cells << ": " << std::string(line.begin(), line.end());
  }
}

TEST_F(Advisor, AnAirshipClosingInIsReportedOncePerApproach) {
  // The player's id is 0 before the login: an airship of id 0 is somebody else's.
  account_id = 0;
  put_ship(0, 5, 0);
  struct Step {
    int32_t x;
    float wait;
    bool said;
  } steps[] = {{5, 1, false}, {3, 1, true}, {3, 10, false}, {6, 10, false}, {3, 10, false}, {6, 100, false}, {3, 1, true}};
  for (const Step& s : steps) {
    move_ship(0, s.x);
    game_time += s.wait;
    voice_radio_last_time = -100.0f;  // only the adviser's own rule decides
    voice_radio_next_time = 0.0f;
    voice_radio_last_event = -1;
    advisor.next_tick = 0.0f;
    wui_advisor_tick();
    EXPECT_EQ(voice_radio_last_event == 1, s.said) << "at " << s.x << " cells";
  }
}

TEST(RadioText, CopiesStayWithinTheLines) {
  std::u16string text(300, u'a');
  wui_radio_show_text(text.c_str());
  EXPECT_EQ(std::u16string(voice_radio_shown).size(), (size_t)VOICE_RADIO_TEXT_UNITS - 1);
  EXPECT_EQ(voice_radio_line2[0], 0);
  std::u16string two = std::u16string(200, u'b') + u". " + std::u16string(400, u'c');
  wui_radio_show_text(two.c_str());
  EXPECT_EQ(std::u16string(voice_radio_text).size(), (size_t)VOICE_RADIO_TEXT_UNITS - 1);
  EXPECT_EQ(std::u16string(voice_radio_line2), std::u16string(VOICE_RADIO_LINE2_UNITS - 1, u'c'));
  wui_radio_show_text(u"Fly north. The camp waits.");
  EXPECT_EQ(std::u16string(voice_radio_text), u"Fly north.");
  EXPECT_EQ(std::u16string(voice_radio_line2), u"The camp waits.");
}

TEST_F(Advisor, ThePanelTypesLinksAndEnds) {
  advisor.next_tick = 1.0e9f;  // the adviser keeps quiet
  wstr_copy(voice_radio_text, u"Camp ahead.");
  voice_radio_shown = voice_radio_text;
  voice_radio_line2[0] = 0;
  voice_radio_values[0] = 7, voice_radio_values[1] = -2, voice_radio_values[2] = 1;
  voice_radio_last_event = 10;
  voice_radio_last_time = game_time - 0.45f - 4.5f / 45.0f;  // four letters typed
  voice_radio_reveal = 0;
  frame();
  EXPECT_NE(drawn(u"Camp", true), nullptr);
  EXPECT_EQ(voice_radio_reveal, 4);
  voice_radio_last_time = game_time - 2.0f;
  mouse_x = 1920 - 300, mouse_y = 1080 - 104 - 30;
  frame();
  EXPECT_NE(drawn(u"Camp ahead.", true), nullptr);
  EXPECT_NE(drawn(cat(1563), true), nullptr);
  wui_selected = 0;
  click_at(1920 - 300, 1080 - 104 - 30);
  EXPECT_EQ(input_click, 0);
  EXPECT_EQ(wui_selected, 1);
  EXPECT_EQ(wui_selected_x, 7);
  EXPECT_EQ(wui_selected_y, -2);
  // After its reading time the panel is gone and lets the click through.
  voice_radio_last_time = game_time - wui_radio_panel_seconds() - 0.1f;
  click_at(1920 - 300, 1080 - 104 - 30);
  EXPECT_EQ(voice_radio_last_event, -1);
  EXPECT_EQ(input_click, 1);
  EXPECT_EQ(drawn(u"Camp"), nullptr);
  input_click = 0;
  wui_selected = 0;
}

}  // namespace
