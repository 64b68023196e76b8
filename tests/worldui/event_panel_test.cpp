// The joint event panel through the recording backend: the direction text, the pages of the
// events list with and without a called event, which rows can be joined, left or readied, the
// labels of one page, the leaderboard with the player's own rank, and the join of the called
// event's battle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/unit.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/pump.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/world.h"
#include "ui/frame.h"
#include "worldui/event_panel.h"
#include "worldui/world_panels.h"
#include "worldui/worldui.h"
#include "worldui/worldui_screen_test.h"

namespace {

const float X = 960.0f;

std::u16string cat(int32_t n) { return catalog_text[n]; }
std::u16string lang(int32_t byte_at) { return data_text + byte_at / 2; }

void put_nick(char16_t* dst, const char16_t* nick) {
  std::memset(dst, 0, 13 * sizeof(char16_t));
  for (int i = 0; nick[i] && i < 12; i++) dst[i] = nick[i];
}

struct EventPanel : WorldUiScreenTest {
  void SetUp() override {
    WorldUiScreenTest::SetUp();
    game_state = WORLD;
    wmode = 1;
    online_mode = 1;
    net_state = NET_ONLINE;
    game_time = 500.0f;
    net_event_request_time = game_time;  // no refresh asked in the frames of a test
    ship_cell_x = ship_cell_y = 0;
    std::memset(acct_nick, 0, sizeof acct_nick);
    std::memcpy(acct_nick, u"Kestrel", 8 * sizeof(char16_t));
    coop_event_count = 0;
    coop_event_own = -1;
    coop_called_event = {};
    event_leaderboard = {0, {}, {}, 0, 0, 0, -1};
    wui_event_panel_open = 1;
    wui_event_tab = 0;
    wui_event_page = 0;
    wui_event_joined = 0;
    data_rules[1186] = 5;
    squad_count = 4;
    for (int i = 0; i < 4; i++) {
      unit_init_recruit(&squad_roster[i], i);
      squad_selected[i] = 1;
    }
  }
  void TearDown() override {
    wui_event_panel_open = 0;
    online_mode = 0;
    net_state = NET_OFFLINE;
    net_test_capture = 0;
  }
  int32_t draw() override {
    wui_event_panel();
    return 0;
  }
  // Event row i at cell (10 + i, -i) with members named M0.., the first `count` of them.
  static void add_event(int count, int difficulty = 2, int ready = 0, const char16_t* first = nullptr) {
    CoopEventRow& r = coop_events[coop_event_count++];
    r = {};
    r.x = 10 + coop_event_count - 1;
    r.y = -(coop_event_count - 1);
    r.difficulty = (uint8_t)difficulty;
    r.count = (uint8_t)count;
    r.ready = (uint8_t)ready;
    for (int k = 0; k < 4; k++) {
      char16_t n[4] = {u'M', (char16_t)(u'0' + k), 0, 0};
      put_nick(r.nicks[k], k == 0 && first ? first : n);
    }
  }
  static void call_event(float seconds) {
    CoopCalledEvent& c = coop_called_event;
    c.count = 2;
    c.difficulty = 3;
    c.x = 4, c.y = -3;
    c.id = 0xABCDEF01u;
    c.end_time = game_time + seconds;
    put_nick(c.nicks[0], u"Kestrel");
    put_nick(c.nicks[1], u"Heron");
  }
  // The rows drawn on the page: the cell texts.
  int rows_drawn() const {
    int n = 0;
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text().rfind(cat(2511), 0) == 0) n++;
    return n;
  }
};

TEST(DirectionText, DistanceAndCompass) {
  test_load_content_language("en");
  struct Case {
    int32_t dx, dy;
    int32_t distance, slot;  // the Chebyshev distance and the compass text
  } cases[] = {
      {5, 1, 5, 1106},  {-5, 1, 5, 1107}, {1, 5, 5, 1108},   {1, -5, 5, 1109}, {0, -1, 1, 1109},
      {-1, 0, 1, 1107}, {3, 3, 3, 1110},  {-3, 3, 3, 1111},  {3, -3, 3, 1112}, {-3, -3, 3, 1113},
      {4, 2, 4, 1110},  {5, 2, 5, 1106},  {-2, -4, 4, 1113}, {2, -5, 5, 1109},
  };
  for (const Case& c : cases) {
    char16_t out[256] = {};
    char16_t* end = wui_direction_text(out, c.dx, c.dy);
    std::u16string want;
    std::string digits = std::to_string(c.distance);
    for (char ch : digits) want.push_back((char16_t)ch);
    want += (c.distance == 1 ? std::u16string(data_text + 38760) + u" " : cat(1104)) + cat(c.slot);
    EXPECT_EQ(std::u16string(out), want) << c.dx << ", " << c.dy;
    EXPECT_EQ(*end, 0);
    EXPECT_EQ(end - out, (long)want.size());
  }
  char16_t here[64] = {};
  wui_direction_text(here, 0, 0);
  EXPECT_EQ(std::u16string(here), cat(1103));
  // One cell in the singular, more in the catalogue's plural.
  wui_direction_text(here, -1, 1);
  EXPECT_EQ(std::u16string(here), u"1 cell south-west");
  wui_direction_text(here, 0, -2);
  EXPECT_EQ(std::u16string(here), u"2 cells north");
}

TEST_F(EventPanel, PagesHoldSevenRowsOrFiveUnderACalledEvent) {
  for (int i = 0; i < 8; i++) add_event(1);
  EXPECT_EQ(wui_event_rows_per_page(), 7);
  frame();
  EXPECT_EQ(rows_drawn(), 7);
  EXPECT_NE(drawn(u">", true), nullptr);
  EXPECT_FLOAT_EQ(wui_event_panel_height(), 7 * 66 + 112 + 56);
  click_at(X + 10 + 5, 630 + 62 + 5);  // ">" below the panel's rows
  frame();
  EXPECT_EQ(wui_event_page, 1);
  EXPECT_EQ(rows_drawn(), 1);

  call_event(300.0f);
  wui_event_page = 0;
  EXPECT_EQ(wui_event_rows_per_page(), 5);
  frame();
  EXPECT_EQ(rows_drawn(), 5 + 1);  // the called event's cell line begins the same way
  wui_event_page = 1;
  frame();
  EXPECT_EQ(rows_drawn(), 3 + 1);
  // A page beyond the last comes back to the last.
  wui_event_page = 9;
  frame();
  EXPECT_EQ(wui_event_page, 1);
}

TEST_F(EventPanel, AFullEventCannotBeJoinedAndACalledEventLocksEveryRow) {
  add_event(4);
  add_event(3);
  frame();
  // Row 0 (full) and row 1 (three members): the join buttons at X + 130, 270 wide.
  click_at(X + 200, 222 + 20);
  EXPECT_EQ(net_test_sent_count, 0) << "a full event was joined";
  click_at(X + 200, 222 + 66 + 20);
  ASSERT_EQ(net_test_sent_count, 1);
  Bytes m = sent();
  ASSERT_EQ(m.size(), 12u);
  EXPECT_EQ(m[2], 160);
  EXPECT_EQ(m[3], 1);  // join
  EXPECT_EQ(m[4], 11);  // the row's cell x
  EXPECT_EQ((int32_t)(m[8] | m[9] << 8 | m[10] << 16 | (uint32_t)m[11] << 24), -1);

  call_event(200.0f);
  net_test_sent_count = 0;
  click_at(X + 200, 346 + 66 + 20);
  EXPECT_EQ(net_test_sent_count, 0) << "a row was joined while a called event runs";
}

TEST_F(EventPanel, OwnRowLeavesAndReadiesWithLabelsApartFromTheJoinButtons) {
  add_event(2, 2, 0, u"Kestrel");
  add_event(1);
  coop_event_own = 0;
  // Equal catalogue texts: the blanks after them keep the labels apart.
  std::memcpy(catalog_text[2515], catalog_text[2514], sizeof catalog_text[2514]);
  frame();
  const UiFakeOp* leave = drawn(cat(2515), true);
  const UiFakeOp* join = drawn(cat(2514) + u" ", true);
  ASSERT_NE(leave, nullptr);
  ASSERT_NE(join, nullptr);
  EXPECT_NE(leave->text(), join->text());
  // The own row shows the ready button with "ready" while the own bit is clear.
  ASSERT_NE(drawn(lang(67708), true), nullptr);
  click_at(X + 130 + 10, 222 + 20);
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(sent()[3], 3);
  click_at(X + 430 - 166 + 10, 222 + 20);
  ASSERT_EQ(net_test_sent_count, 2);
  EXPECT_EQ(sent()[3], 2);  // leave
  // With the own bit set the button reads the other way; a difficulty at the rule's limit has none.
  coop_events[0].ready = 1;
  frame();
  EXPECT_NE(drawn(lang(67690), true), nullptr);
  coop_events[0].difficulty = 4;
  data_rules[1186] = 4;
  frame();
  EXPECT_EQ(drawn(lang(67690), true), nullptr);
}

TEST_F(EventPanel, LeaderboardAddsTheOwnRankBeyondTheList) {
  wui_event_tab = 1;
  EventLeaderboard& b = event_leaderboard;
  b.count = 10;
  for (int i = 0; i < 10; i++) {
    b.scores[i] = (uint8_t)(100 - i);
    char16_t n[4] = {u'P', (char16_t)(u'0' + i), 0, 0};
    put_nick(b.nicks[i], n);
  }
  b.head3 = 42;
  b.rank = 15;
  EXPECT_EQ(wui_event_leaderboard_rows(), 11);
  EXPECT_FLOAT_EQ(wui_event_panel_height(), 11 * 30 + 212);
  frame();
  const UiFakeOp* own_rank = drawn(u"15", true);
  ASSERT_NE(own_rank, nullptr);
  const UiFakeOp* own_nick = drawn(u"Kestrel", true);
  ASSERT_NE(own_nick, nullptr);
  EXPECT_NEAR(own_nick->glyphs[0].y, own_rank->glyphs[0].y, 1.0f);
  EXPECT_NE(drawn(cat(2505) + u"15" + cat(2506) + cat(2507) + u"42", true), nullptr);
  // The own nick inside the list: no extra row, and its row stands out.
  b.rank = 3;
  put_nick(b.nicks[2], u"Kestrel");
  EXPECT_EQ(wui_event_leaderboard_rows(), 10);
  frame();
  EXPECT_EQ(drawn(u"15", true), nullptr);
  const UiFakeOp* mine = drawn(u"Kestrel", true);
  const UiFakeOp* other = drawn(u"P0", true);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(mine->r + mine->g + mine->b, other->r + other->g + other->b);
}

TEST_F(EventPanel, TheCalledEventIsJoinedWithTheFirstFitSoldier) {
  call_event(125.0f);
  frame();
  EXPECT_NE(drawn(u"2:05", true), nullptr);
  EXPECT_NE(drawn(u"Kestrel" + lang(35958) + u"Heron", true), nullptr);
  squad_selected[0] = 0;
  squad_roster[1].name_index = 7;
  squad_roster[1].weapon = 0x1234;
  click_at(X + 140 + 10, 260 + 10);
  ASSERT_EQ(net_test_sent_count, 1);
  Bytes m = sent();
  Bytes want = {12, 0, 166, 1, 0x01, 0xEF, 0xCD, 0xAB, 1, 7, (uint8_t)squad_roster[1].kind, 0x34};
  EXPECT_EQ(m, want);
  EXPECT_EQ(wui_event_joined, 1);
  frame();
  EXPECT_NE(drawn(lang(67628), true), nullptr);
  click_at(X + 140 + 10, 260 + 10);
  EXPECT_EQ(net_test_sent_count, 1) << "joined twice";
  // Nobody fit: a notice, nothing sent.
  wui_event_joined = 0;
  for (int i = 0; i < 4; i++) squad_selected[i] = 0;
  wui_event_join();
  EXPECT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(std::u16string(ui_notice_text), lang(67720));
}

TEST_F(EventPanel, AClickOutsideClosesAndIsSwallowed) {
  add_event(1);
  click_at(20, 20);
  EXPECT_EQ(wui_event_panel_open, 0);
  EXPECT_EQ(input_click, 0);
  EXPECT_EQ(net_test_sent_count, 0);
}

TEST_F(EventPanel, AnEmptyNameLeavesNoSeparatorBehind) {
  add_event(2);
  put_nick(coop_events[0].nicks[1], u"");
  add_event(3);
  put_nick(coop_events[1].nicks[0], u"");
  call_event(60.0f);
  put_nick(coop_called_event.nicks[1], u"");
  frame();
  EXPECT_NE(drawn(u"M0", true), nullptr) << "a row of one name and an empty one";
  EXPECT_NE(drawn(u"M1, M2", true), nullptr) << "a row whose first name is empty";
  EXPECT_NE(drawn(u"Kestrel", true), nullptr) << "the called event's names";
  for (const UiFakeOp* o : ui_fake_state.colour_passes()) {
    std::u16string t = o->text();
    EXPECT_FALSE(t.size() >= 2 && t.substr(t.size() - 2) == u", ") << std::string(t.begin(), t.end());
    EXPECT_FALSE(t.rfind(u", ", 0) == 0) << std::string(t.begin(), t.end());
  }
}

TEST_F(EventPanel, EscClosesThePanelAndLeavesTheWorldAsItWas) {
  add_event(1);
  key_down(0x1B);  // Esc, on a frame that shows the panel
  EXPECT_EQ(wui_event_panel_open, 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  // A second Esc is the world's own again: the panel stays shut.
  wui_event_panel_open = 1;
  game_state = BASE;
  key_down(0x1B);  // Esc
  EXPECT_EQ(wui_event_panel_open, 0);
  EXPECT_EQ(game_state, (uint32_t)BASE) << "the first Esc only closes the panel over the base";
}

TEST_F(EventPanel, TheFailureDialogIsDrawnOverThePanelAndTakesTheClick) {
  add_event(1);
  net_fail_modal = 1;
  net_status_text = u"lost";
  // A click where the panel's join button would be, and the dialog's quit button under it.
  mouse_x = (int32_t)X, mouse_y = 540 + 48;
  ui_fake_clear();
  ui_frame_and_event_panel();  // the frame the player sees before the click
  ui_click_frame_end();
  input_click = 1;
  ui_fake_clear();
  ui_frame_and_event_panel();
  EXPECT_EQ(drawn(cat(2508), true), nullptr) << "the panel is drawn over the dialog";
  EXPECT_NE(drawn(lang(2 * 18784), true), nullptr);
  EXPECT_EQ(app_quit, 1) << "the first click on Quit went elsewhere";
  EXPECT_EQ(net_test_sent_count, 0);
  app_quit = 0;
  net_fail_modal = 0;
  net_status_text = nullptr;
  // Without the dialog the panel is on top again.
  ui_fake_clear();
  ui_frame_and_event_panel();
  EXPECT_NE(drawn(cat(2508), true), nullptr);
}

}  // namespace
