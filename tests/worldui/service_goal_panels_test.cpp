// The timed service panel and the level goal panel through the recording backend: the icon's
// place and visibility, the panel's height, the start button that sends once until the next
// state, the log's texts and time formats; the goal panel's width and place on wide and narrow
// screens, its chapters, its sentences, and the claim online (once per cool-down) and offline
// (rewards held to their caps, the milestone notice).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "aircombat/aircombat.h"
#include "app/game_state.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/social.h"
#include "platform/plat.h"
#include "race/race.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "net/server_tables.h"
#include "support/test_game_server.h"
#include "support/temp_dir.h"
#include "support/world_sim.h"
#include "ui/notify.h"
#include "world/goals.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "worldui/holdings.h"
#include "worldui/panel_probe.h"
#include "worldui/toolbar_panels.h"
#include "worldui/world_panels.h"

namespace {

const float W = 1920.0f;

std::u16string u(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The server's state message: flags, variant, minutes left, A, B and log entries of
// (minutes ago, kind, parameter, value 1, value 2).
struct Entry {
  int ago, kind, param, v1, v2;
};
std::string service_state(int flags, int variant, int minutes, int a, int b, const std::vector<Entry>& log) {
  std::string p;
  p += (char)flags;
  p += (char)variant;
  p += test_u16(minutes) + test_u16(a) + test_u16(b);
  p += (char)log.size();
  for (const Entry& e : log) p += test_u16(e.ago) + (char)e.kind + (char)e.param + test_u16(e.v1) + test_u16(e.v2);
  return test_msg(243, p);
}

void take(const std::string& m) { net_on_service_list((const uint8_t*)m.data(), (int32_t)m.size()); }

struct ServicePanel : ::testing::Test {
  void SetUp() override {
    panel_probe_setup();
    ui_theme = 0;
    online_mode = 1, net_state = NET_ONLINE;
    service_known = 0, service_open = 0, service_sent = 0, objects_open = 0;
    race_column_shown = 0;
  }
  void TearDown() override {
    online_mode = 0, net_state = NET_OFFLINE;
    net_test_capture = 0;
    service_known = service_open = service_sent = 0;
    ui_theme = 1;
  }
  static int32_t frame() {
    ui_fake_clear();
    return wui_service_panel(1.0f, W);
  }
  // A click as the player makes it: the frame on the screen with the pointer there (the panel as
  // it stands now), the press once that frame has ended, and the frame that takes it.
  static int32_t click(float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    frame();
    ui_click_frame_end();
    panel_press(x, y);
    return frame();
  }
  static const UiFakeOp* panel_rect() {
    for (const UiFakeOp* o : ui_fake_state.rects())
      if (o->y == 84.0f && o->w == 520.0f) return o;
    return nullptr;
  }
};

TEST_F(ServicePanel, TheIconShowsOnlineOnceTheStateIsKnownInTheSecondColumn) {
  frame();
  EXPECT_TRUE(ui_fake_state.ops.empty()) << "no state yet";
  take(service_state(1, 1, 90, 3, 4, {}));
  struct Case {
    int32_t online, race;
    float x;  // the icon's x; 0 hidden
  } cases[] = {{1, 0, W - 656.0f}, {1, 1, W - 720.0f}, {0, 0, 0.0f}};
  for (const Case& c : cases) {
    online_mode = c.online;
    race_column_shown = c.race;
    service_open = 1;
    frame();
    if (c.x == 0.0f) {
      EXPECT_TRUE(ui_fake_state.ops.empty());
      EXPECT_EQ(service_open, 0) << "offline the panel is closed";
      continue;
    }
    EXPECT_FLOAT_EQ(wui_toolbar_column2_x(W), c.x);
    auto on = panel_text(lang16(59862));
    ASSERT_TRUE(on) << "the active mark under the icon";
    EXPECT_NEAR(on->x + on->text.size() * on->size * 10.0f / 46.0f / 2.0f, c.x + 28.0f, 0.5f);
  }
}

TEST_F(ServicePanel, OpeningAsksForTheStateAndStartIsSentOnceUntilTheNextState) {
  take(service_state(0, 0, 0, 0, 0, {}));
  // The own objects list open under its icon, drawn before the service's in the toolbar.
  uint8_t* object = world_objects[0];
  std::memset(object, 0, WORLD_OBJECT_BYTES);
  std::memcpy(object, &account_id, 4);
  world_object_count = 1;
  auto toolbar = [] {
    ui_fake_clear();
    wui_own_objects_panel(1.0f, W);
    return wui_service_panel(1.0f, W);
  };
  objects_open = 1;
  service_sent = 1;
  mouse_x = (int32_t)(W - 656.0f + 20.0f), mouse_y = 40;
  toolbar();
  ASSERT_EQ(objects_open, 1);
  ui_click_frame_end();
  panel_press(W - 656.0f + 20.0f, 40.0f);
  EXPECT_EQ(toolbar(), 1);
  EXPECT_EQ(service_open, 1);
  EXPECT_EQ(objects_open, 0) << "the own objects list closes";
  world_object_count = 0;
  EXPECT_EQ(service_sent, 0);
  EXPECT_EQ(sent_message(), (std::vector<uint8_t>{5, 0, 242, 0, 0}));

  // Inactive with an empty log: 30 + 22 + 196 high, the start button at its bottom.
  frame();
  const UiFakeOp* r = panel_rect();
  ASSERT_TRUE(r);
  EXPECT_FLOAT_EQ(r->h, 248.0f);
  float x = r->x;
  EXPECT_FLOAT_EQ(x, std::max(8.0f, std::min(W - 656.0f - 464.0f, W - 958.0f)));
  EXPECT_TRUE(panel_text(lang16(60310))) << "the empty log";
  float button_y = 232.0f + 30.0f + 22.0f;
  int32_t sent = net_test_sent_count;
  for (int i = 0; i < 2; i++) click(x + 30.0f, button_y + 10.0f);
  EXPECT_EQ(net_test_sent_count, sent + 1) << "the second press finds the button disabled";
  EXPECT_EQ(sent_message(), (std::vector<uint8_t>{5, 0, 242, 1, 1}));
  EXPECT_TRUE(panel_text(lang16(56564))) << "the button waits";
  // The next state enables it again: active now, so it stops.
  take(service_state(1, 2, 30, 1, 2, {}));
  click(x + 30.0f, 232.0f + 30.0f + 10.0f);
  EXPECT_EQ(sent_message(), (std::vector<uint8_t>{5, 0, 242, 1, 0}));

  // A click outside closes the panel and is left to what lies beneath.
  click(x - 4.0f, 100.0f);
  EXPECT_EQ(service_open, 0);
  EXPECT_EQ(input_click, 1);
}

TEST_F(ServicePanel, EightLogRowsMakeItsFullHeightAndEachRowReadsItsEntry) {
  std::vector<Entry> log;
  for (int i = 0; i < 8; i++) log.push_back({i * 40, 3, 0, 12, 9});
  take(service_state(1, 0, 125, 4, 5, log));
  service_open = 1;
  frame();
  const UiFakeOp* r = panel_rect();
  ASSERT_TRUE(r);
  EXPECT_FLOAT_EQ(r->h, 436.0f);
  auto left = panel_text(lang16(59972));
  ASSERT_TRUE(left);
  EXPECT_EQ(left->text, lang16(59972) + u"2" + lang16(50706));
  auto row = panel_text(u"40" + lang16(59690));
  ASSERT_TRUE(row);
  EXPECT_FLOAT_EQ(row->y, 234.0f);
  EXPECT_EQ(row->text, u"40" + lang16(59690) + lang16(35958) + lang16(58922) + u"12" + lang16(58948) + u"9" + lang16(58974));
  auto plan = panel_text(lang16(59916));
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->text, lang16(59916) + lang16(2 * 4960) + lang16(59932) + u"4" + lang16(59948) + u"5");
}

TEST(ServiceTexts, MinutesAndLogEntries) {
  panel_probe_setup();
  auto minutes = [](int32_t m) {
    char16_t b[64];
    b[0] = 0;
    wui_append_minutes(b, b + 64, m);
    return std::u16string(b);
  };
  EXPECT_EQ(minutes(0), lang16(59676));
  EXPECT_EQ(minutes(-5), lang16(59676));
  EXPECT_EQ(minutes(1), u"1" + lang16(59690));
  EXPECT_EQ(minutes(59), u"59" + lang16(59690));
  EXPECT_EQ(minutes(60), u"1" + lang16(50706));
  EXPECT_EQ(minutes(65535), u"1092" + lang16(50706));

  auto entry = [](int kind, int p, int a, int b) {
    ServiceEntry e{0, (uint8_t)kind, (uint8_t)p, (uint16_t)a, (uint16_t)b};
    char16_t t[WUI_TEXT_UNITS];
    t[0] = 0;
    wui_service_entry_text(t, t + WUI_TEXT_UNITS, &e);
    return std::u16string(t);
  };
  const std::u16string x = lang16(58806);
  struct Case {
    int kind, p, a, b;
    std::u16string want;
  } cases[] = {
      {0, 0, 0, 0, lang16(56564)},
      {1, 9, 0, 0, lang16(58822) + lang16(58626)},
      {4, 0, 7, 65535, lang16(58992) + u"7" + lang16(59026) + u"65535"},
      {6, 1, 3, 0, lang16(59068) + cat16(2116) + x + u"3"},
      {21, 6, 2, 0, lang16(59068) + lang16(33644) + x + u"2"},
      {7, 200, 0, 0, lang16(59090) + lang16(58786)},
      {9, 99, 5, 0, lang16(59156) + lang16(58770) + x + u"5"},
      {10, 60, 1, 0, lang16(59186) + u"?" + x + u"1"},
      {10, 0, 1, 0, lang16(59186) + std::u16string(data_item_types[0].name ? data_item_types[0].name : u"") + x + u"1"},
      {11, 0, 4, 0, lang16(59222) + lang16(22906) + x + u"4"},
      {12, 9, 0, 0, lang16(59256) + lang16(842)},
      {16, 0, 8, 0, lang16(33644) + x + u"8"},
      {18, 1, 0, 0, lang16(59528) + lang16(58656)},
      {19, 0, 0, 0, lang16(59564) + lang16(58594) + lang16(59578)},
      {22, 3, 0, 0, lang16(59636) + cat16(2343)},
      {23, 0, 0, 0, lang16(56564)},
      {255, 0, 0, 0, lang16(56564)},
  };
  for (const Case& c : cases) EXPECT_EQ(entry(c.kind, c.p, c.a, c.b), c.want) << c.kind;
  net_test_capture = 0;
}

// ---- the goal panel ----

struct GoalPanel : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    ASSERT_TRUE(world_sim_reset(5));
    panel_probe_setup();
    ui_theme = 0;
    ui_notice_text[0] = 0;
    race_column_shown = air_queue_button_shown = 0;
    service_known = 0;
    net_request_cooldown = 0.0f;
  }
  void TearDown() override {
    plat_test_set_exe_path(nullptr);
    online_mode = 0, net_state = NET_OFFLINE;
    net_test_capture = 0;
    ui_theme = 1;
    game_state = MENU;
    wmode = 0;
  }
  static void frame(float width) {
    ui_fake_clear();
    screen_w = (int32_t)width;
    wui_goal_panel(1.0f, width);
  }
  // The level of at least `from` whose goal the profile's progress can reach offline.
  static int32_t level_with_counted_goal(int32_t from) {
    for (int32_t l = from;; l++) {
      LevelGoal g;
      profile_goal_for(l, &g);
      if (g.type != 4 && g.type != 8 && g.type != 10 && (g.type < 16 || g.type > 22)) return l;
    }
  }
};

// Where the room between the limits is narrower than the panel's 360 units, the panel would
// stand under the toolbar's icons: it takes a row of its own under them instead, 84 units lower,
// wherever the icons that can come (the race icon, as the airship passes a start) leave too little.
TEST_F(GoalPanel, WideScreensCentreAtMostSixHundredTwentyNarrowOnesKeepThreeHundredSixty) {
  struct Case {
    float width;
    int32_t race, air, service;
    float x, w, top;
  } cases[] = {
      {1920.0f, 0, 0, 0, 650.0f, 620.0f, 16.0f},   // R 1322, L 460: centred
      {1920.0f, 1, 1, 1, 510.0f, 620.0f, 16.0f},   // R 1130, L 460: against the right limit
      {1728.0f, 1, 1, 1, 460.0f, 478.0f, 16.0f},   // 16:10, R 938, L 460: between the limits
      {1350.0f, 0, 0, 0, 390.0f, 362.0f, 100.0f},  // 5:4, R 752, L 390: room, but not with the race icon
      {1350.0f, 1, 0, 0, 390.0f, 360.0f, 100.0f},  // R 688: its own row
      {1440.0f, 1, 1, 1, 390.0f, 360.0f, 100.0f},  // 4:3, R 650: its own row
      {1280.0f, 0, 0, 0, 390.0f, 360.0f, 100.0f},  // R 682, L 390: its own row
  };
  for (const Case& c : cases) {
    race_column_shown = c.race, air_queue_button_shown = c.air;
    online_mode = c.service, net_state = c.service ? NET_ONLINE : NET_OFFLINE, service_known = c.service;
    frame(c.width);
    EXPECT_FLOAT_EQ(goal_panel_right, c.x + c.w) << c.width << c.race;
    EXPECT_FLOAT_EQ(wui_goal_right_limit(c.width), c.width - 598.0f - 64.0f * (c.race + c.air + c.service));
    EXPECT_FLOAT_EQ(wui_goal_top(c.width), c.top) << c.width << c.race;
    ASSERT_FALSE(ui_fake_state.rects().empty());
    const UiFakeOp* panel = ui_fake_state.rects()[0];
    EXPECT_FLOAT_EQ(panel->x, c.x) << c.width << c.race;
    EXPECT_FLOAT_EQ(panel->y, c.top) << c.width << c.race;
  }
  screen_w = 1920;
}

TEST_F(GoalPanel, ChaptersCountFiveLevelsAndStartAgainAt28) {
  struct Case {
    int32_t level;
    int32_t slot, chapter;  // slot 0: no prefix
  } cases[] = {{0, 0, 0}, {1, 1125, 1}, {5, 1125, 1}, {6, 1125, 2}, {27, 1125, 6}, {28, 1126, 1}, {33, 1126, 2}};
  for (const Case& c : cases) {
    profile_words[PROFILE_LEVEL] = c.level;
    frame(W);
    LevelGoal g;
    profile_goal_for_level(&g);
    std::u16string want = goal_text(g.title);
    if (c.slot) want = cat16(c.slot) + u(std::to_string(c.chapter)) + lang16(33486) + want;
    const auto texts = panel_texts();
    bool found = false;
    for (const DrawnText& t : texts)
      if (t.y > 20.0f && t.y < 26.0f && t.text == want) found = true;
    EXPECT_TRUE(found) << c.level;
  }
}

TEST_F(GoalPanel, GoalSentencesByType) {
  test_load_content_language("en");
  auto sentence = [](int type, int param) {
    LevelGoal g{};
    g.type = type, g.param = param;
    char16_t t[WUI_TEXT_UNITS];
    t[0] = 0;
    wui_goal_text(t, t + WUI_TEXT_UNITS, &g);
    return std::u16string(t);
  };
  online_mode = 1;
  server_site_count = 0;
  EXPECT_EQ(sentence(16, 0), cat16(948)) << "no site reported";
  ASSERT_EQ(net_grow_sites(2), 1);
  std::memset(&server_sites[0], 0, sizeof(ServerSite));
  server_sites[0].x = -12, server_sites[0].y = 40, server_sites[0].kind = 2;
  server_site_count = 1;
  struct Case {
    int type, param;
    std::u16string want;
  } cases[] = {
      {16, 0, cat16(950) + cat16(942) + u" [-12, 40]" + cat16(953)},
      {17, 0, cat16(949) + cat16(942) + u" [-12, 40]"},
      {0, 0, cat16(954)},
      {4, 2, cat16(958) + cat16(839)},
      {4, 9, cat16(958)},
      {12, 7, cat16(966) + u"7"},
      {13, 10, cat16(967) + cat16(917)},
      {15, 1, cat16(969) + std::u16string(data_unit_types[1].name)},
      {20, 0, cat16(971)},
      {21, 0, cat16(972) + cat16(858) + u" [-12, 40]"},
      {23, 0, cat16(2234)},
      {24, 0, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(sentence(c.type, c.param), c.want) << c.type;
  server_site_count = 0;
  online_mode = 0;
}

TEST_F(GoalPanel, OfflineClaimPaysCappedRewardsRaisesTheLevelAndMarksMilestones) {
  struct Case {
    int32_t level;
    bool milestone;
  } cases[] = {{32, true}, {27, false}};
  for (const Case& c : cases) {
    profile_words[PROFILE_LEVEL] = c.level;
    LevelGoal g;
    profile_goal_for_level(&g);
    ASSERT_NE(g.type, 4);
    ASSERT_NE(g.type, 8);
    ASSERT_NE(g.type, 10);
    profile_words[PROFILE_GOAL_PROGRESS] = g.target;
    profile_words[PROFILE_MONEY] = SQUAD_AMOUNT_MAX - 1;  // a reward would pass the cap
    profile_words[PROFILE_CURRENCY2] = 100;
    ui_notice_text[0] = 0;
    if (g.type == 20) continue;
    EXPECT_EQ(wui_goal_claim(), 1) << c.level;
    EXPECT_EQ(profile_words[PROFILE_LEVEL], c.level + 1);
    EXPECT_EQ(profile_words[PROFILE_GOAL_PROGRESS], 0);
    EXPECT_EQ(profile_words[PROFILE_MONEY], g.money > 0 ? SQUAD_AMOUNT_MAX : SQUAD_AMOUNT_MAX - 1);
    EXPECT_EQ(profile_words[PROFILE_CURRENCY2], std::min<int64_t>(PROFILE_CURRENCY2_MAX, 100 + (int64_t)g.currency2));
    EXPECT_EQ(std::u16string(ui_notice_text) == cat16(983), c.milestone) << c.level;
  }
  // Below the target nothing is claimed.
  profile_words[PROFILE_LEVEL] = level_with_counted_goal(40);
  LevelGoal g;
  profile_goal_for_level(&g);
  profile_words[PROFILE_GOAL_PROGRESS] = 0;
  if (world_goal_progress(&g) < g.target) {
    EXPECT_EQ(wui_goal_claim(), 0);
  }
}

TEST_F(GoalPanel, OnlineClaimSendsTheLevelOncePerCoolDown) {
  online_mode = 1, net_state = NET_ONLINE;
  int32_t level = level_with_counted_goal(300);
  profile_words[PROFILE_LEVEL] = level;
  LevelGoal g;
  profile_goal_for_level(&g);
  if (world_goal_progress(&g) < g.target) profile_words[PROFILE_GOAL_PROGRESS] = g.target;
  ASSERT_GE(world_goal_progress(&g), g.target);
  EXPECT_EQ(wui_goal_claim(), 1);
  EXPECT_EQ(sent_message(), (std::vector<uint8_t>{6, 0, 27, 5, (uint8_t)(level & 0xFF), (uint8_t)(level >> 8)}));
  EXPECT_EQ(wui_goal_claim(), 1);
  EXPECT_EQ(net_test_sent_count, 1) << "the second claim falls in the cool-down";
  EXPECT_EQ(profile_words[PROFILE_LEVEL], level) << "the server raises the level";
  // Until the server answers, the claim is shown on its way: a notice at once, and the panel
  // says so where the button was, so that a second claim cannot be sent.
  const std::u16string on_its_way = data_text + 27840;
  EXPECT_FALSE(on_its_way.empty());
  EXPECT_EQ(std::u16string(ui_notice_text), on_its_way);
  net_request_cooldown = 0.0f;
  frame(W);
  EXPECT_FALSE(panel_text(cat16(1131)));
  EXPECT_TRUE(panel_text(on_its_way));
  EXPECT_EQ(wui_goal_claim(), 1);
  EXPECT_EQ(net_test_sent_count, 1) << "a claim on its way is not sent again";
  // No answer within the wait: the button comes back.
  game_time += 16.0f;
  // The claim button sits at the panel's right end when the goal is reached.
  frame(W);
  auto claim = panel_text(cat16(1131));
  ASSERT_TRUE(claim);
  EXPECT_GT(claim->x, goal_panel_right - 146.0f);
  EXPECT_LT(claim->x, goal_panel_right - 12.0f);
}

TEST_F(GoalPanel, TheServersAnswerEndsTheClaimOnItsWay) {
  online_mode = 1, net_state = NET_ONLINE;
  int32_t level = level_with_counted_goal(300);
  profile_words[PROFILE_LEVEL] = level;
  LevelGoal g;
  profile_goal_for_level(&g);
  if (world_goal_progress(&g) < g.target) profile_words[PROFILE_GOAL_PROGRESS] = g.target;
  EXPECT_EQ(wui_goal_claim(), 1);
  EXPECT_EQ(wui_goal_claim_waiting(), 1);
  // The server's report raises the level: the wait is over at once.
  profile_words[PROFILE_LEVEL] = level + 1;
  EXPECT_EQ(wui_goal_claim_waiting(), 0);
  profile_words[PROFILE_LEVEL] = level;
  EXPECT_EQ(wui_goal_claim_waiting(), 0) << "an answered claim does not come back";
}

}  // namespace
