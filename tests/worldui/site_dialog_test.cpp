// The server site dialog through the recording backend: the income figures, the level prices of
// both rules, where the blocks stand with and without a tier or a bonus entry, and the three
// upgrade buttons with the messages they send and the values they raise at once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/settings.h"
#include "app/update.h"
#include "data/rules.h"
#include "net/net.h"
#include "net/server_tables.h"
#include "render/camera.h"
#include "squad/squad.h"
#include "support/world_sim.h"
#include "world/scene/overlays.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "worldui/panel_probe.h"
#include "worldui/site_dialog.h"

namespace {

const float TX = 1920.0f - 404.0f;

std::u16string hundredths(int32_t v) {
  char16_t b[24];
  wui_append_hundredths(b, v);
  return b;
}

TEST(SiteIncome, HundredthsPercentsIntervalsAndLevelPrices) {
  struct Case {
    int32_t value;
    const char16_t *ru, *en;
  };
  for (const Case& c : {Case{100, u"1", u"1"}, Case{150, u"1,5", u"1.5"}, Case{105, u"1", u"1"},
                        Case{1234, u"12,3", u"12.3"}, Case{1205, u"12", u"12"}, Case{0, u"0", u"0"}, Case{9, u"0", u"0"}})
    for (int32_t language : {0, 1}) {
      cfg_language = language;
      EXPECT_EQ(hundredths(c.value), language == 1 ? c.en : c.ru) << c.value << " in language " << language;
    }
  cfg_language = 0;

  data_rules[1430] = 25;
  data_rules[1431] = 10;
  data_rules[183] = 360;
  data_rules[197] = 0;
  EXPECT_EQ(wui_income_percent(0), 100);
  EXPECT_EQ(wui_income_percent(1), 100);
  EXPECT_EQ(wui_income_percent(3), 150);
  EXPECT_EQ(wui_income_interval(4, 1), 360);
  EXPECT_EQ(wui_income_interval(4, 3), 288);  // (360 x 80 + 50) / 100
  data_rules[1431] = 60;
  EXPECT_EQ(wui_income_interval(4, 3), 1) << "never below a minute";
  EXPECT_EQ(wui_income_interval_base(3), 0) << "the other kinds keep rules[197] as it is";
  data_rules[183] = 0;
  EXPECT_EQ(wui_income_interval_base(4), 1);

  // The formula of the ordinary sites follows the barrack's level; the flat rule is a gold step
  // per level reached.
  uint8_t* buildings = (uint8_t*)profile_words + PROFILE_BUILDING_BYTES;
  buildings[0] = 5;
  EXPECT_EQ(wui_site_level_cost(0), 21);   // 85 x 25 / 100
  EXPECT_EQ(wui_site_level_cost(4), 89);   // 85 x 105 / 100
  buildings[0] = 0;
  EXPECT_EQ(wui_site_level_cost(9), 205);  // 100 x 205 / 100
  data_rules[527] = 30;
  ServerSite s{};
  s.level = 4;
  EXPECT_EQ(wui_site_level_price(&s), 105);  // the formula's price at level 4
  s.flags = 0x80;
  EXPECT_EQ(wui_site_level_price(&s), 150);  // (4 + 1) x 30
}

class SiteDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_sim_reset(1));
    panel_probe_setup();
    ASSERT_EQ(net_grow_sites(4), 1);
    std::memset(&server_sites[0], 0, sizeof(ServerSite));
    site().x = 5, site().y = -3;
    server_site_count = 1;
    cell_bonus_count = 0;
    ship_cell_x = ship_cell_y = 0;
    online_mode = 1;
    net_state = NET_ONLINE;
    net_request_cooldown = 0.0f;
    profile_get()[PROFILE_CURRENCY2] = 1000;
    profile_get()[PROFILE_MONEY] = 5000;
    base_materials[0] = base_materials[1] = 500;
    ((uint8_t*)profile_words)[PROFILE_BUILDING_BYTES] = 0;
    data_rules[1427] = 3;
    data_rules[1428] = 400;
    data_rules[1429] = 20;
    data_rules[236] = 10;
    data_rules[237] = 25;
    data_rules[238] = 10;
  }
  void TearDown() override {
    net_test_capture = 0;  // the next test may talk to the loopback server
    online_mode = 0;
    net_state = NET_OFFLINE;
    server_site_count = 0;
  }
  ServerSite& site() { return server_sites[0]; }
  float frame() {
    ui_fake_clear();
    return wui_site_dialog(&site(), 1.0f, 1920.0f);
  }
  float click(float x, float y) {
    panel_press(x, y);
    return frame();
  }
  void bonus_entry(int32_t level) {
    cell_bonus_x[0] = site().x, cell_bonus_y[0] = site().y;
    cell_bonus_level[0] = level, cell_bonus_percent[0] = 12;
    cell_bonus_count = 1;
  }
};

TEST_F(SiteDialog, ANotHeldSiteShowsNoYieldItsRedStatusAndTheLookButton) {
  site().kind = 1;
  site().timer_kind = 1;
  site().value = 1;  // one minute, long run out
  server_sites_time = game_time - 600.0f;
  float below = frame();
  EXPECT_FLOAT_EQ(below, 92.0f + 372.0f + 44.0f - 100.0f) << "no tier, no bonus entry, an active part";
  auto yield = panel_text(u"+");
  ASSERT_TRUE(yield);
  ASSERT_GE(yield->text.size(), 3u);
  EXPECT_EQ(yield->text.substr(0, 2), u"+0");
  EXPECT_FALSE(yield->text[2] >= u'0' && yield->text[2] <= u'9');
  EXPECT_FLOAT_EQ(yield->y, 138.0f);
  auto status = panel_text(cat16(1174));
  ASSERT_TRUE(status);
  EXPECT_GT(status->r, status->g) << "red";
  auto timer = panel_text(cat16(1178));
  ASSERT_TRUE(timer);
  EXPECT_EQ(timer->text.find(u"-"), std::u16string::npos) << "a run-out timer shows no negative time";
  EXPECT_TRUE(panel_text(cat16(1189)));
  EXPECT_TRUE(panel_text(lang16(50118)));
}

TEST_F(SiteDialog, TheTierIsClampedOrHiddenAndTheBlocksMoveWithIt) {
  site().flags = 1;  // held: yields, no active part
  site().kind = 1;
  bonus_entry(2);
  struct Case {
    int32_t top, tier_byte, flags;
    float below;
    bool tier_line;
  };
  for (const Case& c : {Case{3, 9, 1, 92 + 34 + 372, true},   // above the top: shown as the top
                        Case{3, 2, 1, 92 + 82 + 372, true},   // below the top: the next tier and its button
                        Case{0, 2, 1, 92 + 372, false},       // tiers switched off
                        Case{3, 2, 0x81, 92 + 372, false}}) { // the flat rule shows no tier
    data_rules[1427] = c.top;
    site().client_byte = (uint8_t)c.tier_byte;
    site().flags = (uint8_t)c.flags;
    EXPECT_FLOAT_EQ(frame(), c.below) << c.top << " " << c.tier_byte;
    auto title = panel_text(cat16(858));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text.find(cat16(2129)) != std::u16string::npos, c.tier_line);
    if (c.tier_line && c.tier_byte > c.top) { EXPECT_EQ(title->text, cat16(858) + cat16(2129) + u"3"); }
    auto bonus = panel_text(cat16(1184));
    ASSERT_TRUE(bonus);
    EXPECT_FLOAT_EQ(bonus->y, c.below - 372.0f + 218.0f);
  }
}

TEST_F(SiteDialog, TwoLevelClicksSendTwoRequestsAndTheSecondShowsTheHigherPrice) {
  site().flags = 1;
  site().level = 3;
  frame();
  auto first = panel_text(cat16(1182));
  ASSERT_TRUE(first);
  click(TX + 10.0f, 266.0f);
  ASSERT_EQ(net_test_sent_count, 1);
  std::vector<uint8_t> m = sent_message();
  ASSERT_EQ(m.size(), 13u);
  EXPECT_EQ(m[0], 13);
  EXPECT_EQ(m[2], 20);
  EXPECT_EQ((int32_t)(m[3] | m[4] << 8 | m[5] << 16 | (uint32_t)m[6] << 24), 5);
  EXPECT_EQ((int32_t)(m[7] | m[8] << 8 | m[9] << 16 | (uint32_t)m[10] << 24), -3);
  EXPECT_EQ(m[11], 4);
  EXPECT_EQ(site().level, 4);
  frame();
  auto second = panel_text(cat16(1182));
  ASSERT_TRUE(second);
  EXPECT_NE(second->text, first->text);
  EXPECT_NE(second->text.find(std::u16string(u"") + cat16(1130) + u"105"), std::u16string::npos) << "level 4: 105 gold";
  click(TX + 10.0f, 266.0f);
  EXPECT_EQ(net_test_sent_count, 2);
  EXPECT_EQ(sent_message()[11], 5);

  // The top level: the button says so and sends nothing.
  site().level = 10;
  click(TX + 10.0f, 266.0f);
  EXPECT_EQ(net_test_sent_count, 2);
  EXPECT_TRUE(panel_text(cat16(1182) + cat16(1183)));
  // Offline, and short of gold: disabled.
  site().level = 2;
  net_state = NET_OFFLINE;
  click(TX + 10.0f, 266.0f);
  net_state = NET_ONLINE;
  profile_get()[PROFILE_CURRENCY2] = 10;
  click(TX + 10.0f, 266.0f);
  EXPECT_EQ(net_test_sent_count, 2);
}

TEST_F(SiteDialog, TheTierAndBonusButtonsRaiseTheirValuesAndCoolTheRequestsDown) {
  site().flags = 1;
  site().kind = 0;
  site().client_byte = 1;
  bonus_entry(2);
  frame();
  ASSERT_TRUE(panel_text(lang16(50018)));
  click(TX + 10.0f, 342.0f);  // the tier button at y 332
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(sent_message()[2], 193);
  EXPECT_EQ(sent_message()[11], 2);
  EXPECT_EQ(site().client_byte, 2);
  EXPECT_FLOAT_EQ(net_request_cooldown, 1.0f);
  // During the cool-down the bonus button does nothing.
  const float bonus_y = 92.0f + 82.0f + 278.0f;
  click(TX + 10.0f, bonus_y + 10.0f);
  EXPECT_EQ(net_test_sent_count, 1);
  net_request_cooldown = 0.0f;
  click(TX + 10.0f, bonus_y + 10.0f);
  ASSERT_EQ(net_test_sent_count, 2);
  EXPECT_EQ(sent_message()[2], 105);
  EXPECT_EQ(sent_message()[11], 3);
  EXPECT_EQ(cell_bonus_level[0], 3);
  // Materials short of one kind: disabled.
  net_request_cooldown = 0.0f;
  base_materials[1] = 1;
  click(TX + 10.0f, bonus_y + 10.0f);
  EXPECT_EQ(net_test_sent_count, 2);
}

TEST_F(SiteDialog, TheLookButtonTurnsTheCameraTowardThePartForTenSeconds) {
  site().parts[0][0] = 3, site().parts[0][1] = 0;
  site().part_state[0] = 1;
  site().part_count = 1;
  float below = frame();
  EXPECT_FLOAT_EQ(below, 92.0f + 372.0f + 44.0f - 100.0f);
  click(TX + 10.0f, 92.0f + 262.0f + 10.0f);
  EXPECT_FLOAT_EQ(cam_focus_x, 11.0f + 8.0f * 10.5f / 8.0f);  // the part at (8, -3): 8 cells away
  EXPECT_FLOAT_EQ(cam_focus_z, 11.0f - 3.0f * 10.5f / 8.0f);
  EXPECT_FLOAT_EQ(wui_look_until, game_time + 10.0f);
  wui_look_until = -1.0f;
  cam_focus_x = cam_focus_z = 11.0f;
}

}  // namespace
