// The point-of-interest box and dialog through the recording backend: grades and status lines,
// the soldier buttons, the chosen soldier who can no longer go, the participants line, the two
// steps of an entry with the request it sends, and the request the server leaves unanswered.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/clock.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/unit.h"
#include "data/rules.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/server_tables.h"
#include "net/world_calls.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/world_sim.h"
#include "ui/notify.h"
#include "ui/ui.h"
#include "world/server_lists.h"
#include "worldui/panel_probe.h"
#include "worldui/poi_dialog.h"

namespace {

// The dialog's centre on a 1920-unit screen: 14 units right of the screen's, 10 clear of the chat.
const float C = 974.0f;

void put_i32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)((uint32_t)v >> (8 * i));
}

class PoiDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_sim_reset(1));
    panel_probe_setup();
    online_mode = 1;
    net_state = NET_ONLINE;
    game_state = WORLD;
    wmode = 1;
    net_world_action_count = 0;
    poi_request = 0;
    poi_page = 0;
    poi_factory_run = 0;
    net_poi_details_received = 0;
    net_poi_detail_count = 0;
    std::memset(profile_words + PROFILE_RECOVERY, 0, sizeof(int32_t) * SQUAD_ROSTER_MAX);
    roster(4);
    poi(0, 1, 0x20 | 4);  // open, grade 1, entry allowed
    world_pois_time = game_time;
    world_substate = 10;
    wui_poi_dialog_index = 0;
    wui_poi_choose(-1);
    data_rules[508] = 20;
    data_rules[1129] = 10;
  }
  void TearDown() override {
    net_test_capture = 0;  // the next test may talk to the loopback server
    online_mode = 0;
    net_state = NET_OFFLINE;
    game_state = MENU;
    wmode = 0;
    world_substate = 0;
    wui_poi_dialog_index = -1;
    world_poi_count = 0;
    poi_request = 0;
  }
  void roster(int32_t n) {
    squad_count = n;
    for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) {
      unit_init_recruit(&squad_roster[i], i);
      squad_selected[i] = i < n;
    }
  }
  void poi(int32_t i, int32_t open, int32_t flags) {
    uint8_t* r = world_pois[i];
    std::memset(r, 0, WORLD_POI_BYTES);
    put_i32(r, 40 + i);
    put_i32(r + 4, -9);
    r[8] = (uint8_t)open;
    r[9] = 3, r[10] = 0;
    r[11] = (uint8_t)flags;
    put_i32(r + 12, 600);
    put_i32(r + 16, 120);
    world_poi_count = i + 1;
  }
  int32_t frame() {
    ui_fake_clear();
    return wui_poi_dialog(1.0f, 1920.0f);
  }
  // A click as the player makes it: the frame on the screen with the pointer there (the dialog as
  // it stands now), the press once that frame has ended, and the frame that takes it.
  int32_t click(float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    frame();
    ui_click_frame_end();
    panel_press(x, y);
    return frame();
  }
  std::u16string status(int32_t line) {
    char16_t a[WUI_TEXT_UNITS], b[WUI_TEXT_UNITS];
    wui_poi_status(0, a, b);
    return line == 1 ? a : b;
  }
};

TEST_F(PoiDialog, GradesAndStatusLinesFollowTheRecord) {
  struct Grade {
    int32_t open, bits;
    int32_t grade;
    float g, b;
  };
  for (const Grade& c : {Grade{0, 3, 0, 0.85f, 0.4f}, Grade{1, 0, 1, 0.85f, 0.4f}, Grade{1, 2, 2, 0.72f, 0.3f},
                         Grade{1, 3, 3, 0.55f, 0.25f}, Grade{1, 7, 4, 0.38f, 0.25f}}) {
    poi(0, c.open, c.bits << 5);
    EXPECT_EQ(wui_poi_grade(0), c.grade);
    float rgb[3];
    wui_poi_grade_colour(0, rgb);
    EXPECT_FLOAT_EQ(rgb[1], c.g);
    EXPECT_FLOAT_EQ(rgb[2], c.b);
  }
  char16_t g[WUI_TEXT_UNITS];
  wui_poi_grade_text(g, g + WUI_TEXT_UNITS, 0);
  EXPECT_EQ(std::u16string(g), cat16(2471) + u"IV" + cat16(2472) + u"30%");

  poi(0, 0, 0);
  EXPECT_EQ(status(1), cat16(2461));
  EXPECT_EQ(status(2), cat16(2462));
  poi(0, 1, 2);
  EXPECT_EQ(status(2), cat16(2465));
  poi(0, 1, 1);
  EXPECT_EQ(status(1), cat16(2466));
  EXPECT_EQ(status(2).rfind(cat16(2467), 0), 0u);
  poi(0, 1, 0);
  world_pois[0][10] = 2;
  EXPECT_EQ(status(1), cat16(2468) + u"3" + cat16(2469) + u"2");
  world_pois_time = game_time - 10000.0f;  // long past: no negative time
  EXPECT_EQ(status(2).find(u"-"), std::u16string::npos);
}

TEST_F(PoiDialog, SoldierButtonsShareTheRowAndMarkTheChosenOne) {
  struct Case {
    int32_t n;
    float width;
  };
  for (const Case& c : {Case{4, 130.0f}, Case{7, 74.0f}}) {
    roster(c.n);
    wui_poi_choose(-1);
    frame();
    // The last soldier's button ends at C - 236 + n x (w + 6) - 6.
    const float right = C - 236.0f + (float)c.n * (c.width + 6.0f) - 6.0f;
    click(right - 2.0f, 690.0f);
    EXPECT_EQ(poi_soldier, c.n - 1) << c.n;
    click(right + 4.0f, 690.0f);
    EXPECT_EQ(poi_soldier, c.n - 1) << "beyond the last button nothing is chosen";
  }
  // The chosen soldier's remark stands under the row.
  frame();
  bool found = false;
  for (const DrawnText& t : panel_texts())
    if (t.y == 724.0f) found = t.text == poi_remarks[0] && t.text.rfind(squad_roster[6].name, 0) == 0;
  EXPECT_TRUE(found);
}

TEST_F(PoiDialog, ASoldierWhoStartsRecoveringIsUnchosenAndAClosedSiteTakesTheFirstReady) {
  wui_poi_choose(2);
  profile_words[PROFILE_RECOVERY + 2] = (int32_t)(app_server_clock() + 3600u);
  frame();
  EXPECT_EQ(poi_soldier, -1);
  EXPECT_TRUE(panel_text(cat16(2483)));
  poi(0, 0, 0);
  squad_selected[0] = 0;
  frame();
  EXPECT_EQ(poi_soldier, 1) << "the first selected soldier who is not recovering";
  EXPECT_EQ(std::u16string(poi_remarks[0]).rfind(squad_roster[1].name, 0), 0u);
  // Nobody can go: the hint says so.
  for (int32_t i = 0; i < 4; i++) squad_selected[i] = 0;
  frame();
  EXPECT_TRUE(panel_text(cat16(2486)));
}

TEST_F(PoiDialog, SixParticipantsListTheLastFourAndTheOthersCount) {
  net_poi_details_received = 1;
  net_poi_detail_count = 6;
  const uint8_t slots[6] = {0, 1, 2, 3, 17, 40};  // 40 reads as slot 40 & 15 = 8
  for (int32_t i = 0; i < 6; i++) net_poi_details[i][0] = slots[i];
  frame();
  std::u16string want = cat16(2484) + squad_name_table[2] + u", " + squad_name_table[3] + u", " + squad_name_table[17] +
                        u", " + squad_name_table[8] + cat16(2485) + u"2";
  auto line = panel_text(cat16(2484));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text, want);
}

TEST_F(PoiDialog, TheFirstEnterShowsTheConfirmationAndTheSecondSendsTheRequest) {
  wui_poi_choose(1);
  EXPECT_EQ(click(C - 320.0f + 10.0f, 766.0f), 1);
  EXPECT_EQ(poi_page, 1);
  EXPECT_EQ(net_test_sent_count, 0);
  frame();
  EXPECT_TRUE(panel_text(cat16(2481)));
  EXPECT_EQ(click(C - 320.0f + 10.0f, 766.0f), 1);
  ASSERT_EQ(net_test_sent_count, 1);
  std::vector<uint8_t> m = sent_message();
  ASSERT_EQ(m.size(), 20u);
  EXPECT_EQ(m[2], 80);
  EXPECT_EQ(m[3], 1);
  EXPECT_EQ((int32_t)(m[4] | m[5] << 8 | m[6] << 16 | (uint32_t)m[7] << 24), 40);
  EXPECT_EQ((int32_t)(m[8] | m[9] << 8 | m[10] << 16 | (uint32_t)m[11] << 24), -9);
  EXPECT_EQ(m[12], 1);
  EXPECT_EQ(m[13] | m[14] << 8, (squad_roster[1].kind << 8) | squad_roster[1].name_index);
  EXPECT_EQ(poi_request, 1);
  EXPECT_EQ(poi_request_x, 40);
  EXPECT_EQ(std::u16string(ui_notice_text).rfind(squad_roster[1].name, 0), 0u) << "the entering remark";
  // While the request waits, neither button asks again.
  click(C - 320.0f + 10.0f, 766.0f);
  EXPECT_EQ(net_test_sent_count, 1);
  // Unanswered past rules[508] seconds: dropped with a notice.
  game_time += 21.0f;
  frame();
  EXPECT_EQ(poi_request, 0);
  EXPECT_EQ(std::u16string(ui_notice_text), cat16(2476).substr(0, UI_NOTICE_MAX));
  // Back to the squad page, then the right button closes the dialog.
  click(C + 30.0f + 10.0f, 766.0f);
  EXPECT_EQ(poi_page, 0);
  click(C + 30.0f + 10.0f, 766.0f);
  EXPECT_EQ(world_substate, 0);
}

TEST_F(PoiDialog, EntryNeedsTheServersLeaveAndAJointEntrySendsSubFour) {
  wui_poi_choose(0);
  poi(0, 1, 0x20 | 2);  // bits 1-2 not 4: no entry
  click(C - 320.0f + 10.0f, 766.0f);
  EXPECT_EQ(poi_page, 0);
  EXPECT_FALSE(panel_text(cat16(2488))) << "the server's bits say why: no hint of the dialog's own";
  poi(0, 1, 0x20 | 4 | 16);
  frame();
  EXPECT_TRUE(panel_text(cat16(2491)));
  click(C - 320.0f + 10.0f, 852.0f);
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(sent_message()[3], 4);
  EXPECT_EQ(sent_message()[13], 0);
  EXPECT_EQ(poi_request, 2);
  // A list without the point of interest closes the dialog.
  world_poi_count = 0;
  frame();
  EXPECT_EQ(world_substate, 0);
}

// Every remark a soldier can make is written in both languages: the dialog's topics (chosen,
// another's comment, entering) and the factory's (back from a run, on a soldier lost there),
// each voice's three variants. A missing one showed as its slot number in the factory's result.
TEST(PoiRemarks, EveryTopicVoiceAndVariantIsWrittenInBothLanguages) {
  for (const char* name : {"catalogue-ru.tsv", "catalogue-en.tsv"}) {
    std::map<int32_t, std::u16string> texts = test_read_catalogue(name);
    for (int32_t topic = 0; topic <= 4; topic++)
      for (int32_t voice = 0; voice < 4; voice++)
        for (int32_t r = 0; r < 3; r++) {
          int32_t slot = 2575 + 3 * (4 * topic + voice) + r;
          ASSERT_TRUE(texts.count(slot)) << name << " topic " << topic << " slot " << slot;
          const std::u16string& t = texts[slot];
          EXPECT_FALSE(t.empty()) << name << " " << slot;
          EXPECT_LE(t.size(), 60u) << name << " " << slot << ": a remark is one short line";
          for (char16_t ch : t) EXPECT_TRUE(ch == u' ' || ui_glyph_index(ch) != 0) << name << " " << slot << " " << (int)ch;
        }
  }
}

}  // namespace
