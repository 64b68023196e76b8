// The market through the recording backend: the typed price field and its bounds, the price
// texts, the fee and the unit price, the keys, and the three tabs with the requests their
// buttons send.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "data/rules.h"
#include "net/handlers.h"
#include "net/social.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "worldui/panel_probe.h"
#include "worldui/trade_panels.h"
#include "worldui/worldui.h"
#include "worldui/worldui_screen_test.h"

namespace {

// Half of the 1920 units of width that draw() passes, so click positions below read as offsets
// from the panel's centre line.
const float C = 960.0f;

// The callee gets the buffer and its end and must write a terminating zero, because the returned
// string is built by reading up to it. The longest text, 4294967 295, takes 11 characters.
std::u16string money(uint32_t v) {
  char16_t b[32];
  wui_shop_money_text(b, b + 32, v);
  return b;
}

struct Market : WorldUiScreenTest {
  void SetUp() override {
    WorldUiScreenTest::SetUp();
    game_time = 100.0f;
    wui_shop_open = 1;
    wui_shop_tab = SHOP_TAB_OFFERS;
    wui_shop_filter = SHOP_FILTER_ALL;
    wui_shop_page = 0;
    // A selection is packed as kind << 8 | index, which is never negative, so -1 matches no goods.
    wui_shop_context = -1;
    wui_shop_count = 1;
    wui_shop_amount = 0;
    wui_shop_amount_focus = 0;
    // Lies far past game_time, so that the tests can count the requests their clicks and keys
    // cause without a timed one among them.
    wui_shop_next_request = 1000.0f;
    net_market = NetMarket{};
    // Rule 147 is the fee in percent and rule 148 the listing limit. The expected fees, the "2/3"
    // text and the refused fourth listing depend on these values.
    data_rules[147] = 5;
    data_rules[148] = 3;
    data_rules[149] = 7;
    // These are globals that outlive a test. Clearing them leaves the sell tab without goods until
    // a test adds its own.
    std::memset(profile_words, 0, sizeof profile_words);
    std::memset(base_stock_counters, 0, sizeof base_stock_counters);
    std::memset(base_blueprint_counts, 0, sizeof base_blueprint_counts);
    std::memset(base_materials, 0, sizeof base_materials);
    std::memset(base_stocks, 0, sizeof base_stocks);
    base_crate_count = 0;
    base_workshop_tier = 0;
  }
  void TearDown() override { wui_shop_open = 0; }
  int32_t draw() override { return wui_shop_panel(1.0f, 1920.0f); }

  // Fills row i from scratch. The name is cut at 11 characters and what follows stays zero from
  // the reset. The count only grows to cover i, so rows can be rewritten without losing later
  // ones.
  static void offer(int32_t i, uint32_t id, int kind, int index, int quantity, uint32_t price, const char16_t* nick,
                    int own) {
    MarketOffer& o = net_market.offers[i];
    o = MarketOffer{};
    o.id = id, o.kind = (uint8_t)kind, o.index = (uint8_t)index, o.quantity = (uint16_t)quantity, o.price = price;
    for (int k = 0; nick[k] && k < 11; k++) o.seller[k] = nick[k];
    o.own = (uint8_t)own, o.seller_level = 5;
    if (net_market.offer_count <= i) net_market.offer_count = i + 1;
  }
  // Checks a whole 16-byte request: the length, 68, the sub-command, two single bytes, a 16-bit
  // count and two 32-bit values, low byte first. The size is asserted before any indexing, but a
  // failure there leaves only this helper and the calling test goes on.
  static void expect_shop(const Bytes& m, int sub, int a, int b, int count, uint32_t v1, uint32_t v2) {
    ASSERT_EQ(m.size(), 16u);
    EXPECT_EQ(m[0], 16);
    EXPECT_EQ(m[1], 0);
    EXPECT_EQ(m[2], 68);
    EXPECT_EQ(m[3], sub);
    EXPECT_EQ(m[4], a);
    EXPECT_EQ(m[5], b);
    EXPECT_EQ(m[6] | m[7] << 8, count);
    // The top byte is widened to unsigned before the shift, since 128 or more shifted by 24 would
    // not fit a signed int.
    EXPECT_EQ((uint32_t)(m[8] | m[9] << 8 | m[10] << 16 | (uint32_t)m[11] << 24), v1);
    EXPECT_EQ((uint32_t)(m[12] | m[13] << 8 | m[14] << 16 | (uint32_t)m[15] << 24), v2);
  }
};

// A digit that would pass 999999 is dropped, not clamped: 100000 stays 100000 after a 1. The limit
// is on the value and not on the keystrokes, so 0000001 gives 1.
TEST_F(Market, ThePriceFieldTakesSixDigitsAtMostAndOnlyWithFocus) {
  struct Case {
    int32_t start;
    const char16_t* typed;
    int32_t after;
  } cases[] = {
      {99999, u"9", 999999}, {999999, u"9", 999999}, {100000, u"1", 100000}, {7, u"\b", 0},
      {0, u"12x3", 123},     {0, u"\b\b", 0},         {0, u"0000001", 1},     {12, u"\b5", 15},
  };
  for (const Case& c : cases) {
    wui_shop_amount = c.start;
    wui_shop_amount_focus = 1;
    // Refused characters also return 1: the field consumes the x in 12x3 and leaves the value at
    // 12.
    for (const char16_t* p = c.typed; *p; p++) EXPECT_EQ(wui_shop_amount_char(*p), 1);
    EXPECT_EQ(wui_shop_amount, c.after) << c.start;
  }
  wui_shop_amount_focus = 0;
  EXPECT_EQ(wui_shop_amount_char(u'5'), 0);
  wui_shop_amount_focus = 1;
  wui_shop_open = 0;
  EXPECT_EQ(wui_shop_amount_char(u'5'), 0);
  // Still 15 from the last case, so neither refused digit changed it.
  EXPECT_EQ(wui_shop_amount, 15);
}

TEST_F(Market, PricesFeesAndUnitPrices) {
  EXPECT_EQ(money(0), u"0");
  EXPECT_EQ(money(999), u"999");
  EXPECT_EQ(money(1000), u"1 000");
  EXPECT_EQ(money(1005), u"1 005");
  // Only the last three digits are split off; there is no second separator at the millions.
  EXPECT_EQ(money(1234567), u"1234 567");
  EXPECT_EQ(money(4294967295u), u"4294967 295");
  // The fee is taken upwards and never exceeds the price, whatever the server's percent.
  struct Fee {
    // 5% of 1 is 0.05 and rounds up to 1, 250% of 40 would be 100 and is held at 40, and a
    // negative percent gives 0. The last case has a product far beyond 32 bits.
    int32_t percent, price, fee;
  } fees[] = {{5, 1000, 50}, {5, 1, 1}, {5, 0, 0}, {5, 1000000, 50000}, {0, 500, 0}, {250, 40, 40}, {-3, 40, 0},
              {2147483647, 1000000, 1000000}};
  for (const Fee& f : fees) {
    data_rules[147] = f.percent;
    EXPECT_EQ(wui_shop_fee(f.price), f.fee) << f.percent << "% of " << f.price;
  }
  // Rounds to the nearest, halves upwards: 3.33 gives 3 and 5.5 gives 6. With 4294967295, adding
  // half the quantity in 32 bits would wrap to 0. A quantity of 0 counts as 1.
  EXPECT_EQ(wui_shop_unit_price(10, 3), 3u);
  EXPECT_EQ(wui_shop_unit_price(11, 2), 6u);
  EXPECT_EQ(wui_shop_unit_price(4294967295u, 2), 2147483648u);
  EXPECT_EQ(wui_shop_unit_price(7, 0), 7u);
}

TEST_F(Market, KeysAreTakenWhileOpenAndEnterSellsOnlyOnTheSellTab) {
  EXPECT_EQ(wui_shop_key(13), 1);  // offers tab: taken, nothing sent
  EXPECT_EQ(net_test_sent_count, 0);
  wui_shop_tab = SHOP_TAB_SELL;
  base_stock_counters[2] = 9;
  // Kind 0, index 2: the counter just set to 9, enough for the 4 offered. Both numbers return as
  // the two single bytes of the request.
  wui_shop_context = 0 << 8 | 2;
  wui_shop_count = 4;
  wui_shop_amount = 0;
  wui_shop_amount_focus = 1;
  EXPECT_EQ(wui_shop_key(13), 1);
  expect_shop(sent(), 1, 0, 2, 4, 1, 0);  // a price of 0 goes out as 1
  EXPECT_EQ(wui_shop_amount_focus, 0);
  EXPECT_FLOAT_EQ(wui_shop_next_request, game_time + 6.0f);
  // At the listing limit Enter sends nothing.
  net_market.active_listings = 3;
  net_test_sent_count = 0;
  EXPECT_EQ(wui_shop_key(13), 1);
  EXPECT_EQ(net_test_sent_count, 0);
  // R is ignored while the price has focus; Escape clears the focus first, then closes.
  wui_shop_amount_focus = 1;
  EXPECT_EQ(wui_shop_key('R'), 1);
  EXPECT_EQ(wui_shop_open, 1);
  EXPECT_EQ(wui_shop_key(27), 1);
  EXPECT_EQ(wui_shop_open, 1);
  EXPECT_EQ(wui_shop_amount_focus, 0);
  EXPECT_EQ(wui_shop_key(27), 1);
  EXPECT_EQ(wui_shop_open, 0);
  // Once closed, the panel no longer takes the key, so 0 is returned.
  EXPECT_EQ(wui_shop_key('R'), 0);
  wui_shop_toggle();
  EXPECT_EQ(wui_shop_open, 1);
  expect_shop(sent(), 0, 0, 0, 0, 0, 0);  // the sell tab asks for the selected goods' kind
  EXPECT_EQ(wui_shop_key('R'), 1);
  EXPECT_EQ(wui_shop_open, 0);
}

TEST_F(Market, OffersShowTheSellerAsPlainTextAndBuyOnlyWhatIsAffordableAndNotOwn) {
  // With 1500 to spend, each refused offer fails for one reason only: 1400 is affordable but own,
  // 2000 is another's but too dear.
  profile_words[PROFILE_CURRENCY2] = 1500;
  offer(0, 0x01020304, 0, 2, 3, 1000, u"Ro\x01ok", 0);
  offer(1, 77, 3, 1, 1, 1400, u"Me", 1);
  offer(2, 78, 4, 0, 2, 2000, u"Rich", 0);
  EXPECT_EQ(frame(), 1);
  EXPECT_NE(drawn(cat16(1756) + u"Rook" + cat16(1551) + u"5"), nullptr) << "the colour code is left out";
  EXPECT_NE(drawn(lang16(24864) + lang16(56556) + u"3", true), nullptr);
  EXPECT_NE(drawn(u"1 000", true), nullptr);
  EXPECT_NE(drawn(cat16(1757) + u"333", true), nullptr);
  EXPECT_NE(drawn(cat16(1755)), nullptr);
  // Own offer and an unaffordable one: their buttons send nothing.
  click_at(C + 330.0f, 288.0f + 56.0f + 20.0f);
  click_at(C + 330.0f, 288.0f + 112.0f + 20.0f);
  EXPECT_EQ(net_test_sent_count, 0);
  click_at(C + 330.0f, 288.0f + 20.0f);
  // The buy request carries the listed price as well as the offer's id.
  expect_shop(sent(), 2, 255, 0, 0, 1000, 0x01020304);
  // The filter: kind 3, page 0.
  click_at(C - 500.0f + 166.0f * 4 + 10.0f, 250.0f);
  EXPECT_EQ(wui_shop_filter, 3);
  expect_shop(sent(), 0, 3, 0, 0, 0, 0);
  net_market.offer_count = 0;
  frame();
  EXPECT_NE(drawn(cat16(1759), true), nullptr);
}

TEST_F(Market, TheSellTabShowsAtMost22GoodsAndSellsTheSelection) {
  wui_shop_tab = SHOP_TAB_SELL;
  frame();
  EXPECT_NE(drawn(cat16(1762), true), nullptr);
  // 2 stocks + 6 counters + 5 blueprints + 6 crates + 3 materials + 2 currencies + 1 = 25 goods.
  base_stocks[0] = 40, base_stocks[1] = 2;
  for (int i = 0; i < 6; i++) base_stock_counters[i] = 10 + i;
  for (int i = 1; i <= 5; i++) base_blueprint_counts[i] = 1;
  base_crate_count = 6;
  // More than the 16-bit count of a request can hold, which makes the cap of 60000 below visible.
  for (int i = 0; i < 3; i++) base_materials[i] = 70000;
  profile_money = 500, profile_parts = 3;
  base_workshop_tier = 2;
  frame();
  int cells = 0;
  for (const UiFakeOp* o : ui_fake_state.colour_passes())
    if (o->text().rfind(cat16(1707), 0) == 0) cells++;
  // Of the first 22 cells the six crates show no amount: 16 amounts.
  EXPECT_EQ(cells, 16);
  EXPECT_EQ(drawn(cat16(1442), true), nullptr) << "money is the 23rd good";
  // Cell 20 (column 1, row 9) is material 1: quantity 1, price preset 12.
  click_at(C - 500.0f + 270.0f + 20.0f, 276.0f + 46.0f * 9 + 20.0f);
  EXPECT_EQ(wui_shop_context, 3 << 8 | 1);
  EXPECT_EQ(wui_shop_amount, 12);
  expect_shop(sent(), 0, 3, 0, 0, 0, 0);
  frame();
  // The preset price of 12 less its fee: 5% is 0.6, rounded up to 1, which leaves 11.
  EXPECT_NE(drawn(cat16(1767) + u"11" + cat16(1768) + u"1)", true), nullptr);
  // The whole amount is capped at 60000; the price field then takes typed digits.
  click_at(C + 430.0f, 330.0f);
  EXPECT_EQ(wui_shop_count, 60000);
  click_at(C + 250.0f, 390.0f);
  EXPECT_EQ(wui_shop_amount_focus, 1);
  wui_shop_amount = 1000;
  // " - " and "+ " step by 10 and stay within 1..1000000.
  click_at(C + 430.0f, 390.0f);
  EXPECT_EQ(wui_shop_amount, 990);
  // Stepping the price also takes the focus away from the field.
  EXPECT_EQ(wui_shop_amount_focus, 0);
  wui_shop_amount = 5;
  click_at(C + 430.0f, 390.0f);
  EXPECT_EQ(wui_shop_amount, 1);
  wui_shop_amount = 999995;
  click_at(C + 480.0f, 390.0f);
  EXPECT_EQ(wui_shop_amount, 1000000);
  frame();
  EXPECT_NE(drawn(cat16(1757) + u"17", true), nullptr);  // 1000000 / 60000
  click_at(C + 100.0f, 700.0f);
  expect_shop(sent(), 1, 3, 1, 60000, 1000000, 0);
}

TEST_F(Market, OwnListingsWithdrawAndTheHistoryTimes) {
  wui_shop_tab = SHOP_TAB_OWN;
  offer(0, 900, 0, 1, 1, 50, u"Me", 1);
  offer(1, 901, 1, 3, 1, 70, u"Other", 0);
  offer(2, 902, 4, 1, 4, 80, u"Me", 1);
  net_market.active_listings = 2;
  // The last number is an age in minutes. Minutes show below an hour, 2879 is still 47 whole
  // hours, and 2880 is the first to show as days, here 2.
  net_market.history[0] = MarketHistoryRow{3, 0, 2, 1234, 59};
  net_market.history[1] = MarketHistoryRow{0, 0, 1, 0, 2879};
  net_market.history[2] = MarketHistoryRow{4, 1, 1, 10, 2880};
  net_market.history_count = 3;
  frame();
  EXPECT_NE(drawn(cat16(1779) + cat16(1695) + lang16(1314) + u"2   +1 234", true), nullptr);
  EXPECT_NE(drawn(u"59" + cat16(1781), true), nullptr);
  EXPECT_NE(drawn(u"47" + cat16(1782), true), nullptr);
  EXPECT_NE(drawn(u"2" + cat16(1783), true), nullptr);
  EXPECT_NE(drawn(cat16(1748) + u"2/3", true), nullptr);
  // The second own row withdraws offer 902.
  click_at(C + 330.0f, 248.0f + 52.0f + 10.0f);
  expect_shop(sent(), 3, 254, 0, 0, 0, 902);
}

}  // namespace
