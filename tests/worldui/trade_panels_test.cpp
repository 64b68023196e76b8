// The exchange panel, the row list panel and the admin list through the recording backend: a
// burst of edits sent once, the confirmations an edit withdraws, one exchange at a time; the
// row list's requests by kind; the admin list's two-click buttons, its report texts and the
// modal overlay going away with the connection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "data/tables.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/social.h"
#include "squad/airship.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "ui/report.h"
#include "worldui/panel_probe.h"
#include "worldui/trade_panels.h"
#include "worldui/worldui.h"
#include "worldui/worldui_screen_test.h"

namespace {

const float C = 960.0f;
enum { VK_SHIFT = 0x10 };

void put16(uint8_t* p, uint32_t v) { p[0] = (uint8_t)v, p[1] = (uint8_t)(v >> 8); }
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}
void put_units(uint8_t* p, const char16_t* t, int n) {
  for (int i = 0; i < n && t[i]; i++) put16(p + 2 * i, t[i]);
}
uint32_t get32(const std::vector<uint8_t>& m, int at) {
  return (uint32_t)m[at] | (uint32_t)m[at + 1] << 8 | (uint32_t)m[at + 2] << 16 | (uint32_t)m[at + 3] << 24;
}

// ---- the exchange ----

struct Exchange : WorldUiScreenTest {
  void SetUp() override {
    WorldUiScreenTest::SetUp();
    game_time = 50.0f;
    wui_exchange_send_time = 0.0f;
    std::memset(profile_words, 0, sizeof profile_words);
    std::memset(base_stock_counters, 0, sizeof base_stock_counters);
    std::memset(base_blueprint_counts, 0, sizeof base_blueprint_counts);
    std::memset(base_materials, 0, sizeof base_materials);
    std::memset(base_stocks, 0, sizeof base_stocks);
    base_crate_count = 0;
    profile_money = 1000;
    state(1, 0, 0);
  }
  void TearDown() override { net_exchange = NetExchange{}; }
  int32_t draw() override { return wui_exchange_panel(1.0f, 1920.0f); }
  // MSG_PARTNER_STATE with the own and the partner's money offers.
  static void state(int active, int32_t own_money, int32_t partner_money, int own_ok = 0, int partner_ok = 0) {
    uint8_t m[82] = {82, 0, 47, (uint8_t)active};
    put32(m + 4, 4242);
    put_units(m + 8, u"Gull\x02x", 12);
    put32(m + 36, (uint32_t)own_money);
    put32(m + 60, (uint32_t)partner_money);
    m[80] = (uint8_t)own_ok, m[81] = (uint8_t)partner_ok;
    net_on_social_message(m, 82);
  }
  // The money row's "+" (row 1).
  int32_t money_plus() { return click_at(C - 171.0f + 10.0f, 280.0f + 46.0f + 10.0f); }
};

TEST_F(Exchange, ABurstOfEditsSendsTheFinalAmountOnceAndWithdrawsTheConfirmations) {
  state(1, 0, 0, 1, 1);
  frame();
  EXPECT_NE(drawn(cat16(1704) + u"Gullx", true), nullptr) << "the nick as plain text";
  EXPECT_NE(drawn(cat16(1709), true), nullptr);
  for (int i = 0; i < 3; i++) {
    money_plus();
    game_time += 0.05f;
  }
  frame();
  EXPECT_EQ(net_test_sent_count, 0) << "the burst waits a quarter second";
  EXPECT_EQ(net_exchange.own_confirmed, 0);
  EXPECT_EQ(net_exchange.partner_confirmed, 0);
  EXPECT_NE(drawn(cat16(1710), true), nullptr);
  EXPECT_NE(drawn(cat16(1712), true), nullptr);
  // The server's copy of the own side does not overwrite the waiting edit.
  state(1, 10, 5);
  EXPECT_EQ(net_exchange.own_offer[1], 30);
  EXPECT_EQ(net_exchange.partner_offer[1], 5);
  // The confirm button waits for the edit to go out.
  click_at(C - 491.0f + 10.0f, 620.0f);
  EXPECT_EQ(net_exchange.own_confirmed, 0);
  game_time += 0.3f;
  frame();
  EXPECT_EQ(net_test_sent_count, 1);
  Bytes m = sent();
  ASSERT_EQ(m.size(), 32u);
  EXPECT_EQ(m[2], 46);
  EXPECT_EQ(m[3], 4);
  EXPECT_EQ(get32(m, 8 + 4), 30u);
  game_time += 1.0f;
  frame();
  EXPECT_EQ(net_test_sent_count, 1) << "nothing more waits";
  click_at(C - 491.0f + 10.0f, 620.0f);
  EXPECT_EQ(sent()[3], 5);
  EXPECT_EQ(net_exchange.own_confirmed, 1);
}

TEST_F(Exchange, ShiftAddsAHundredUpToTheHoldingAndGoodsRowsFollowTheHoldings) {
  profile_money = 150;
  input_keys[VK_SHIFT] = 1;
  money_plus();
  EXPECT_EQ(net_exchange.own_offer[1], 100);
  money_plus();
  EXPECT_EQ(net_exchange.own_offer[1], 150);
  input_keys[VK_SHIFT] = 0;
  // With no goods on either side only the empty text shows.
  frame();
  EXPECT_NE(drawn(cat16(1703), true), nullptr);
  // A stock counter, a further kind and a crate: three rows; "+" on the crate sets its bit.
  base_stock_counters[4] = 2;
  base_blueprint_counts[3] = 1;
  base_crate_count = 1;
  base_crates[0][0] = 30;  // a kind above 25 reads as 18
  base_crates[0][1] = 3;
  net_exchange.partner_goods[11] = 0x05;
  frame();
  EXPECT_EQ(drawn(cat16(1703), true), nullptr);
  EXPECT_NE(drawn(lang16(24910), true), nullptr);
  EXPECT_NE(drawn(cat16(1700) + lang16(24978) + lang16(22860), true), nullptr);
  EXPECT_NE(drawn(cat16(1701) + std::u16string(data_unit_types[18].name) + lang16(33074) + lang16(698)), nullptr);
  EXPECT_NE(drawn(cat16(1702) + u"2", true), nullptr);
  click_at(C + 423.0f + 5.0f, 250.0f + 34.0f * 2 + 5.0f);
  EXPECT_EQ(net_exchange.own_goods[11], 1);
  EXPECT_EQ(net_exchange.goods_wait, 1);
  click_at(C + 423.0f + 5.0f, 250.0f + 34.0f * 2 + 5.0f);
  EXPECT_EQ(net_exchange.own_goods[11], 1) << "one crate is all there is";
}

TEST_F(Exchange, OneExchangeAtATime) {
  // While one is open, neither proposing nor accepting another sends anything; cancelling does.
  wui_send_partner_command(1, 99);
  wui_send_partner_command(2, 99);
  EXPECT_EQ(net_test_sent_count, 0);
  click_at(C - 211.0f + 10.0f, 620.0f);
  EXPECT_EQ(sent()[3], 6);
  state(0, 0, 0);
  EXPECT_EQ(net_exchange.active, 0);
  wui_send_partner_command(1, 99);
  Bytes m = sent();
  ASSERT_EQ(m.size(), 32u);
  EXPECT_EQ(m[3], 1);
  EXPECT_EQ(get32(m, 4), 99u);
}

// ---- the row list ----

struct RowList : WorldUiScreenTest {
  void SetUp() override {
    WorldUiScreenTest::SetUp();
    net_state = NET_ONLINE;
    wui_list70_open = 1;
  }
  void TearDown() override { net_state = NET_OFFLINE; }
  int32_t draw() override { return wui_row_list_panel(1.0f, 1920.0f); }
  static void rows(int shown, std::vector<std::pair<int, int>> r) {
    std::vector<uint8_t> m(5 + 3 * r.size());
    put16(m.data(), (uint32_t)m.size());
    m[2] = 70, m[3] = (uint8_t)shown, m[4] = (uint8_t)r.size();
    for (size_t i = 0; i < r.size(); i++) m[5 + 3 * i] = (uint8_t)r[i].first, put16(&m[6 + 3 * i], (uint32_t)r[i].second);
    net_on_social_message(m.data(), (int32_t)m.size());
  }
};

TEST_F(RowList, RequestsCarryTheKindAsReceived) {
  rows(1, {{1, 30}, {1, 45}, {9, 7}});
  base_server_counter = 4;
  EXPECT_EQ(frame(), 1);
  EXPECT_NE(drawn(cat16(1790) + u"4", true), nullptr);
  EXPECT_NE(drawn(u"45" + cat16(1791), true), nullptr);
  EXPECT_NE(drawn(cat16(1789), true), nullptr) << "kind 9 reads as kind 0";
  for (int row : {0, 1}) {
    click_at(C + 200.0f, 234.0f + 96.0f * row + 30.0f);
    Bytes m = sent();
    EXPECT_EQ(m, (Bytes{8, 0, 69, 1, 1, 0, 0, 0}));
  }
  click_at(C + 200.0f, 234.0f + 96.0f * 2 + 30.0f);
  EXPECT_EQ(sent(), (Bytes{8, 0, 69, 1, 9, 0, 0, 0}));
  // Offline the buttons do nothing.
  net_state = NET_CONNECTING;
  net_test_sent_count = 0;
  click_at(C + 200.0f, 234.0f + 30.0f);
  EXPECT_EQ(net_test_sent_count, 0);
  // A list no longer shown closes the panel.
  rows(0, {});
  EXPECT_EQ(wui_list70_open, 0);
}

// ---- the admin list and the overlay ----

struct AdminList : WorldUiScreenTest {
  void SetUp() override {
    WorldUiScreenTest::SetUp();
    online_mode = 1;
    net_state = NET_ONLINE;
    game_time = 10.0f;
    net_admin_state = NetAdmin{};
    ui_report_visible = 0;
    wui_admin_list_open();
  }
  void TearDown() override {
    online_mode = 0;
    net_state = NET_OFFLINE;
    wui_admin_open = 0;
  }
  int32_t draw() override { return wui_modal_overlay(); }
  // A players page of two entries: ids 11 and 12, the second with state bit 1.
  static void players() {
    std::vector<uint8_t> m(13 + 47 * 2);
    put16(m.data(), (uint32_t)m.size());
    m[2] = 116, m[3] = 1, m[12] = 2;
    for (int k = 0; k < 2; k++) {
      uint8_t* e = &m[13 + 47 * k];
      put32(e, 11 + k);
      put_units(e + 4, k ? u"Bram" : u"Ann", 11);
      e[28] = k ? 3 : 0;
    }
    net_on_admin(m.data(), (int32_t)m.size());
  }
  // A reports page with one report of the text.
  static void report(const std::u16string& text) {
    std::vector<uint8_t> m(8 + 113);
    put16(m.data(), (uint32_t)m.size());
    m[2] = 117, m[5] = 1;
    uint8_t* e = &m[8];
    put32(e, 501);
    put32(e + 4, 120);
    put_units(e + 9, u"Cid", 11);
    put_units(e + 33, text.c_str(), 40);
    net_on_admin(m.data(), (int32_t)m.size());
  }
  // The first row's and the second row's state buttons.
  int32_t row_button(int k) { return click_at(C + 246.0f + 10.0f, 230.0f + 62.0f * k + 20.0f); }
};

TEST_F(AdminList, OpeningAsksForThePlayersAndButtonsNeedTwoClicksWithinThreeSeconds) {
  EXPECT_EQ(sent(), (Bytes{8, 0, 116, 1, 0, 0, 0, 0}));
  players();
  EXPECT_EQ(frame(), 1);
  EXPECT_NE(drawn(u"Bram", true), nullptr);
  EXPECT_NE(drawn(cat16(1947), true), nullptr);
  net_test_sent_count = 0;
  row_button(0);  // arms (2, 11)
  EXPECT_EQ(net_test_sent_count, 0);
  frame();
  EXPECT_NE(drawn(cat16(1940), true), nullptr);
  row_button(1);  // arms (3, 12) instead
  EXPECT_EQ(net_test_sent_count, 0);
  row_button(0);  // (2, 11) is no longer pending: arms it again
  EXPECT_EQ(net_test_sent_count, 0);
  game_time += 3.5f;
  row_button(0);  // too late: arms again
  EXPECT_EQ(net_test_sent_count, 0);
  game_time += 2.0f;
  row_button(0);
  EXPECT_EQ(sent(), (Bytes{8, 0, 116, 2, 11, 0, 0, 0}));
  row_button(0);
  EXPECT_EQ(net_test_sent_count, 1) << "the confirmation was used up";
}

TEST_F(AdminList, AReportTextFillingItsFieldEndsWithTheMark) {
  click_at(C - 570.0f + 248.0f + 10.0f, 190.0f);
  EXPECT_EQ(sent(), (Bytes{8, 0, 116, 5, 0, 0, 0, 0}));
  std::u16string t39(39, u'a'), t40(40, u'b');
  report(t39);
  frame();
  EXPECT_NE(drawn(t39, true), nullptr);
  report(t40);
  frame();
  EXPECT_NE(drawn(t40 + lang16(56564), true), nullptr);
  EXPECT_NE(drawn(u"#501" + cat16(1923) + u"Cid" + lang16(35958) + u"2" + cat16(1781), true), nullptr);
  click_at(C + 406.0f + 10.0f, 230.0f + 30.0f);
  EXPECT_EQ(sent(), (Bytes{8, 0, 116, 6, 0xF5, 1, 0, 0}));
  EXPECT_EQ(wui_admin_dialog, 1);
}

TEST_F(AdminList, AReportOpensWithItsTextAndItsLogLineByLine) {
  click_at(C - 570.0f + 248.0f + 10.0f, 190.0f);
  report(u"short");
  click_at(C + 406.0f + 10.0f, 230.0f + 30.0f);
  ASSERT_EQ(wui_admin_dialog, 1);
  // The detail: the text "Crash" and a log of two lines, the second with a colour code in it.
  const std::u16string first = u"Crash", second = u"line one\nline\x01two";
  std::vector<uint8_t> m(40 + 2 * (first.size() + second.size()));
  put16(m.data(), (uint32_t)m.size());
  m[2] = 118;
  put32(&m[3], 501);
  m[7] = 1;
  put32(&m[8], 30);
  put_units(&m[12], u"Cid", 11);
  put16(&m[36], (uint32_t)first.size());
  put16(&m[38], (uint32_t)second.size());
  put_units(&m[40], first.c_str(), (int)first.size());
  put_units(&m[40 + 2 * first.size()], second.c_str(), (int)second.size());
  net_on_admin(m.data(), (int32_t)m.size());
  frame();
  EXPECT_NE(drawn(u"#501" + cat16(1922) + u"Cid"), nullptr);
  EXPECT_NE(drawn(u"Crash", true), nullptr);
  EXPECT_NE(drawn(u"line one", true), nullptr);
  EXPECT_NE(drawn(u"linetwo", true), nullptr) << "the log keeps its lines, not its colour codes";
  // Back to the list.
  click_at(C - 570.0f + 10.0f, 900.0f);
  EXPECT_EQ(wui_admin_dialog, 0);
  frame();
  EXPECT_NE(drawn(u"short", true), nullptr);
}

TEST_F(AdminList, TheOverlayTakesTheFrameUntilTheConnectionGoes) {
  mouse_x = mouse_y = 5;
  input_click = 1;
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(input_click, 0) << "the click goes no further";
  ui_report_visible = 1;
  EXPECT_EQ(frame(), 1);
  net_state = NET_OFFLINE;
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(wui_admin_open, 0);
  EXPECT_EQ(ui_report_visible, 0);
  EXPECT_EQ(frame(), 0);
}

}  // namespace
