// The WORLD screen's air combat queue through the recording backend: when the icon shows and
// where, where the panel stands beside the goal panel, the panel's buttons and the bytes they
// send, the wait that counts down and stops at 0, and the match start that closes the panel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/messages.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "data/rules.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/social.h"
#include "race/race.h"
#include "squad/airship.h"
#include "squad/squad.h"
#include "support/ui_fake.h"
#include "worldui/panel_probe.h"
#include "worldui/toolbar_panels.h"

namespace {

constexpr float W = 1920.0f;

using Bytes = std::vector<uint8_t>;

struct AirQueuePanel : ::testing::Test {
  void SetUp() override {
    panel_probe_setup();
    online_mode = 1, net_state = NET_ONLINE;
    game_state = WORLD;
    service_known = 0, race_column_shown = 0;
    data_rules[2874] = 5, data_rules[2846] = 1, data_rules[2963] = 0;
    air_queue_open = 0, air_queue_joined = 0, air_queue_size = 0, air_queue_wait = 0, air_queue_mode = -1;
    game_time = 100.0f;
  }
  void TearDown() override {
    online_mode = 0, net_state = NET_OFFLINE;
    net_test_capture = 0;
    data_rules[2874] = data_rules[2846] = data_rules[2963] = 0;
    air_queue_open = air_queue_joined = 0;
    game_state = MENU;
  }
  static int32_t frame() {
    ui_fake_clear();
    int32_t r = air_queue_panel(1.0f, W);
    input_click = 0;
    return r;
  }
  // A click at (x, y) units as the player makes it: the frame drawn so far ends, the pointer moves
  // there and a frame shows what lies under it now, then the press; what the frame that takes it
  // returned.
  static int32_t click(float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    frame();
    ui_click_frame_end();
    input_click = 1;
    return frame();
  }
  // The panel's left edge and top for the icon at W - 656 and no task panel.
  static constexpr float PX = W - 870.0f, PY = 118.0f;
};

TEST_F(AirQueuePanel, TheIconShowsOnlyOnlineInWorldWithTheRawRulesSwitch) {
  struct Case {
    int32_t online, state, rule;
    uint32_t game;
    int32_t shown;
  } cases[] = {
      {1, NET_ONLINE, 5, WORLD, 1},
      {0, NET_ONLINE, 5, WORLD, 0},
      {1, NET_CONNECTING, 5, WORLD, 0},
      {1, NET_ONLINE, 0, WORLD, 0},  // the built-in air parameter default does not count
      {1, NET_ONLINE, 5, BASE, 0},
  };
  for (const Case& c : cases) {
    online_mode = c.online, net_state = c.state, data_rules[2874] = c.rule, game_state = c.game;
    air_queue_open = 1;
    frame();
    EXPECT_EQ(air_queue_button_shown, c.shown) << c.online << " " << c.state << " " << c.rule;
    EXPECT_EQ(ui_fake_state.ops.empty(), !c.shown);
    if (!c.shown) { EXPECT_EQ(air_queue_open, 0) << "a hidden queue closes its panel"; }
  }
}

TEST_F(AirQueuePanel, TheIconStandsLeftOfTheRaceAndServiceColumns) {
  struct Case {
    int32_t service, race;
    float x;
  } cases[] = {{0, 0, W - 656.0f}, {0, 1, W - 720.0f}, {1, 0, W - 720.0f}, {1, 1, W - 784.0f}};
  for (const Case& c : cases) {
    service_known = c.service, race_column_shown = c.race;
    air_queue_open = 0;
    EXPECT_EQ(click(c.x - 2.0f, 40.0f), 0) << c.x;
    EXPECT_EQ(click(c.x + 2.0f, 40.0f), 1) << c.x;
    EXPECT_EQ(air_queue_open, 1);
  }
}

TEST_F(AirQueuePanel, OpeningAsksForTheStatusAndClosingSendsNothing) {
  EXPECT_EQ(click(W - 650.0f, 40.0f), 1);
  EXPECT_EQ(air_queue_open, 1);
  EXPECT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(sent_message(), (Bytes{5, 0, 57, 7, 3}));
  frame();
  ASSERT_TRUE(panel_text(lang16(76966)));
  EXPECT_FLOAT_EQ(panel_text(lang16(76966))->x, PX + 16.0f);
  EXPECT_FLOAT_EQ(panel_text(lang16(76966))->y, PY + 10.0f);
  // The close button, then the icon again: closed, nothing more sent.
  EXPECT_EQ(click(PX + 400.0f, PY + 20.0f), 1);
  EXPECT_EQ(air_queue_open, 0);
  EXPECT_EQ(click(W - 650.0f, 40.0f), 1);
  EXPECT_EQ(click(W - 650.0f, 40.0f), 1);
  EXPECT_EQ(air_queue_open, 0);
  EXPECT_EQ(net_test_sent_count, 2) << "only the second opening asked again";
  // Where the goal panel at the top reaches over the panel's left edge (within 8 units), the
  // panel stands below the goal panel and the line under it; the server's tasks at the left
  // never move it. 1280 units leave the goal panel too little room beside the toolbar's icons:
  // it stands in its own row under them, 84 units lower, and so does the panel below it.
  struct Case {
    float width, goal_right;
    int32_t tasks;
    float top;
  } cases[] = {{1280.0f, 1280.0f - 870.0f - 8.0f, 2, 118.0f},
               {1280.0f, 1280.0f - 870.0f - 7.0f, 0, 260.0f},
               {W, 1258.0f, 0, 176.0f},  // the goal panel at 1920 units beside the queue icon
               {W, 1041.0f, 2, 118.0f}};
  for (const Case& c : cases) {
    // The frame of the last click ends first: opened while that frame was still under way, which
    // did not draw the panel, the panel would be closed by its end.
    ui_click_frame_end();
    goal_panel_right = c.goal_right;
    net_task_panel.count = c.tasks;
    air_queue_open = 1;
    ui_fake_clear();
    air_queue_panel(1.0f, c.width);
    ASSERT_TRUE(panel_text(lang16(76966)));
    EXPECT_FLOAT_EQ(panel_text(lang16(76966))->x, c.width - 870.0f + 16.0f) << c.width;
    EXPECT_FLOAT_EQ(panel_text(lang16(76966))->y, c.top + 10.0f) << c.width << " " << c.goal_right;
  }
  goal_panel_right = 0.0f;
  net_task_panel.count = 0;
}

TEST_F(AirQueuePanel, TheJoinButtonsSendTheChoiceWithTheCaveAndPickupBits) {
  struct Case {
    int32_t caves, pickups;
    uint8_t first, second;
  } cases[] = {{1, 1, 1, 2}, {2, 0, 0x51, 0x52}, {2, 1, 0x71, 0x72}, {3, 1, 0x71, 0x72}};
  for (const Case& c : cases) {
    data_rules[2846] = c.caves, data_rules[2963] = c.pickups;
    air_queue_open = 1;
    EXPECT_EQ(click(PX + 30.0f, PY + 120.0f), 1);
    EXPECT_EQ(sent_message(), (Bytes{5, 0, 57, 7, c.first})) << c.caves << " " << c.pickups;
    EXPECT_EQ(click(PX + 30.0f, PY + 170.0f), 1);
    EXPECT_EQ(sent_message(), (Bytes{5, 0, 57, 7, c.second}));
    EXPECT_EQ(air_queue_joined, 0) << "joined only with the server's status";
  }
  // Offline nothing goes out (and the queue is not offered at all).
  online_mode = 0;
  int32_t before = net_test_sent_count;
  air_queue_send(1);
  EXPECT_EQ(net_test_sent_count, before);
}

TEST_F(AirQueuePanel, WhileQueuedTheWaitCountsDownToZeroAndLeaveSendsZero) {
  air_queue_open = 1;
  // The server's status: 3 queued, about 10 s, joined, mode 1.
  uint8_t status[8] = {8, 0, 246, 1, 3, 10, 1, 1};
  air_on_message(status, 8);
  EXPECT_EQ(air_queue_joined, 1);
  game_time += 4.6f;
  frame();
  EXPECT_TRUE(panel_text(lang16(77692) + u"3" + lang16(77716) + u"6" + lang16(67456))) << "10 - trunc(4.6)";
  EXPECT_TRUE(panel_text(base_airship_status_text(profile_airship_type()))) << "a status code is present";
  game_time += 30.0f;
  frame();
  EXPECT_TRUE(panel_text(lang16(77692) + u"3" + lang16(77716) + u"0" + lang16(67456))) << "never below 0";
  EXPECT_FALSE(panel_text(lang16(77778))) << "no join button while queued";
  EXPECT_EQ(click(PX + 30.0f, PY + 170.0f), 1);
  EXPECT_EQ(sent_message(), (Bytes{5, 0, 57, 7, 0}));
  EXPECT_EQ(air_queue_joined, 0);
  frame();
  EXPECT_TRUE(panel_text(lang16(77778)));
  // Without a status code the panel says there is none.
  air_queue_mode = -1;
  frame();
  EXPECT_TRUE(panel_text(lang16(77484)));
}

// A match start closes the queue, also outside WORLD where the match itself does not start; a
// start the client must ignore (too short for its ships, a count outside 2..10, the own index
// past the list) leaves the queue as it was.
TEST_F(AirQueuePanel, OnlyAMatchStartThatHoldsClosesThePanel) {
  struct Case {
    const char* what;
    int32_t ships, own, cut;
    bool closes;
  } cases[] = {
      {"two ships", 2, 1, 0, true},
      {"one byte short", 2, 1, 1, false},
      {"no ships", 0, 0, 0, false},
      {"eleven ships", 11, 0, 0, false},
      {"own index past the list", 2, 2, 0, false},
  };
  game_state = BASE;  // the start itself is taken only in WORLD
  for (const Case& c : cases) {
    air_queue_open = 1, air_queue_joined = 1;
    Bytes m(16 + 44 * (size_t)c.ships - (size_t)c.cut, 0);
    m[0] = (uint8_t)m.size(), m[1] = (uint8_t)(m.size() >> 8), m[2] = 246, m[3] = 2;
    m[4] = (uint8_t)c.own, m[6] = (uint8_t)c.ships;
    air_on_message(m.data(), (int32_t)m.size());
    EXPECT_EQ(air_queue_open, c.closes ? 0 : 1) << c.what;
    EXPECT_EQ(air_queue_joined, c.closes ? 0 : 1) << c.what;
    EXPECT_EQ(air_combat_active, 0) << c.what;
  }
}

}  // namespace
