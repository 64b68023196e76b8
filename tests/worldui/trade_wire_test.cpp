// The market and the exchange between two players over the wire: the game's client and a second
// player's connection on the loopback server, which runs the market and the exchange from its
// own reading of the messages. An exchange goes from the invitation to both confirmations, and
// a market offer is bought, and an own one listed and withdrawn, by clicks on the panels.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "app/input.h"
#include "app/update.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/social.h"
#include "platform/plat.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "support/net_wire.h"
#include "support/test_trade_server.h"
#include "support/test_world_server.h"
#include "support/ui_fake.h"
#include "worldui/panel_probe.h"
#include "worldui/trade_panels.h"
#include "worldui/worldui.h"

namespace {

const float C = 960.0f;
const uint32_t OTHER = 0x7777;

class TradeWire : public NetWire {
 protected:
  TestTradeServer trade;
  TestWsClient other;

  void SetUp() override {
    NetWire::SetUp();
    panel_probe_setup();
    net_test_capture = 0;  // the messages go to the server
    game_time = 10.0f;
    test_trade_install(server, trade);
    ASSERT_TRUE(other.connect(server.port()));
    ASSERT_TRUE(server.wait_sessions(2, 5000));
    trade.add_player(server.session(0).get(), account_id, u"Wren", 1000);
    trade.add_player(server.session(1).get(), OTHER, u"Heron", 5000);
    std::memset(profile_words, 0, sizeof profile_words);
    std::memset(base_stock_counters, 0, sizeof base_stock_counters);
    base_crate_count = 0;
    net_exchange = NetExchange{};
    net_market = NetMarket{};
  }
  void TearDown() override {
    wui_shop_open = 0;
    net_exchange = NetExchange{};
    NetWire::TearDown();
  }
  // Pumps the client until the condition holds (5 s at most), the link never going silent.
  bool pump_until(const std::function<bool()>& done) {
    return NetWire::pump_until([&] {
      net_last_rx = plat_tick_count();
      return done();
    });
  }
  static std::string partner(int sub, uint32_t value, const std::string& payload = "") {
    TestWire w;
    w.u8(sub).u32(value);
    w.b += payload;
    w.zeros(29 - w.b.size());
    return w.msg(46);
  }
  // The other player's view of the exchange until the condition holds on a state message.
  bool other_sees(const std::function<bool(const std::string&)>& done) {
    for (;;) {
      std::string m = other.wait(47, 5000);
      if (m.empty()) return false;
      if (done(m)) return true;
    }
  }
  int sent_of(int type, int sub) {
    int n = 0;
    for (const std::string& m : server.received())
      if (m.size() > 3 && (uint8_t)m[2] == type && (uint8_t)m[3] == sub) n++;
    return n;
  }
  void exchange_frame(float dt) {
    ui_fake_clear();
    wui_exchange_panel(1.0f, 1920.0f);
    game_time += dt;
  }
  void shop_frame() {
    ui_fake_clear();
    wui_shop_panel(1.0f, 1920.0f);
  }
  // A click on a panel as the player makes it: the frame drawn so far ends, the pointer moves
  // there and a frame of the panel as it stands shows what lies under it, then the press and the
  // frame that takes it.
  void exchange_click(float x, float y, float dt) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    exchange_frame(0.0f);
    ui_click_frame_end();
    input_click = 1;
    exchange_frame(dt);
  }
  void shop_click(float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    shop_frame();
    ui_click_frame_end();
    input_click = 1;
    shop_frame();
  }
};

TEST_F(TradeWire, AnExchangeGoesFromTheInvitationToBothConfirmations) {
  profile_money = 1000;
  wui_send_partner_command(1, (int32_t)OTHER);
  std::string inv = other.wait(52, 5000);
  ASSERT_EQ(inv.size(), 32u);
  EXPECT_EQ(test_read_u32(inv, 4), account_id);
  ASSERT_TRUE(other.send(partner(2, account_id)));
  ASSERT_TRUE(pump_until([] { return net_exchange.active == 1; }));
  EXPECT_EQ(net_exchange.partner, OTHER);
  // A second proposal while this one is open goes nowhere.
  wui_send_partner_command(1, (int32_t)OTHER);

  // Three quick clicks on money's "+": one offer of 30 reaches the partner.
  for (int i = 0; i < 3; i++) {
    exchange_click(C - 171.0f + 10.0f, 280.0f + 46.0f + 10.0f, 0.05f);
  }
  for (int i = 0; i < 10; i++) exchange_frame(0.05f);
  ASSERT_TRUE(other_sees([](const std::string& m) { return (int32_t)test_read_u32(m, 56 + 4) == 30; }));
  // The partner offers 200 of the second currency; the client sees it.
  TestWire offer;
  offer.i32(200).zeros(20);
  ASSERT_TRUE(other.send(partner(4, 0, offer.b)));
  ASSERT_TRUE(pump_until([] { return net_exchange.partner_offer[0] == 200; }));
  EXPECT_EQ(net_exchange.own_offer[1], 30);
  // Both confirm; the server carries the exchange out and ends it.
  exchange_click(C - 491.0f + 10.0f, 620.0f, 0.05f);
  ASSERT_TRUE(other_sees([](const std::string& m) { return m[81] == 1; }));
  ASSERT_TRUE(other.send(partner(5, 0)));
  ASSERT_TRUE(pump_until([] { return net_exchange.active == 0; }));

  std::vector<TestTradeServer::Done> done = trade.exchanges();
  ASSERT_EQ(done.size(), 1u);
  const TestTradeServer::Done& d = done[0];
  const int32_t* mine = d.a == account_id ? d.a_offer : d.b_offer;
  const int32_t* theirs = d.a == account_id ? d.b_offer : d.a_offer;
  EXPECT_EQ(mine[1], 30);
  EXPECT_EQ(mine[0], 0);
  EXPECT_EQ(theirs[0], 200);
  EXPECT_EQ(sent_of(46, 4), 2) << "one offer from each side: the burst went out once";
  EXPECT_EQ(sent_of(46, 1), 1) << "no second proposal";
  EXPECT_EQ(trade.refused(), 0);
}

TEST_F(TradeWire, AnOfferIsBoughtAndAnOwnOneListedAndWithdrawn) {
  // The other player lists three units of stock 2 for 900.
  TestWire list;
  list.u8(1).u8(0).u8(2).u16(3).u32(900).u32(0);
  ASSERT_TRUE(other.send(list.msg(68)));
  ASSERT_EQ(other.wait(68, 5000).size(), 8u + 44u);

  wui_shop_open = 1;
  wui_shop_tab = SHOP_TAB_OFFERS;
  wui_shop_next_request = 0.0f;
  profile_words[PROFILE_CURRENCY2] = 1000;
  shop_frame();  // asks for the list
  ASSERT_TRUE(pump_until([] { return net_market.offer_count == 1; }));
  EXPECT_EQ(std::u16string(net_market.offers[0].seller), u"Heron");
  shop_click(C + 330.0f, 288.0f + 20.0f);
  ASSERT_TRUE(pump_until([&] { return trade.offers().empty(); }));
  EXPECT_EQ(trade.currency(account_id), 100);
  EXPECT_EQ(trade.currency(OTHER), 5000 + 900 - 45);

  // The player lists one unit of stock 1 at the preset price, then withdraws it.
  base_stock_counters[1] = 5;
  shop_click(C - 500.0f + 220.0f + 10.0f, 200.0f);  // the sell tab
  shop_click(C - 500.0f + 20.0f, 276.0f + 20.0f);  // the first goods
  ASSERT_EQ(wui_shop_context, 1);
  shop_click(C + 100.0f, 700.0f);
  ASSERT_TRUE(pump_until([&] { return trade.offers().size() == 1; }));
  TestTradeServer::Offer o = trade.offers()[0];
  EXPECT_EQ(o.seller, account_id);
  EXPECT_EQ(o.kind, 0);
  EXPECT_EQ(o.index, 1);
  EXPECT_EQ(o.quantity, 1);
  EXPECT_EQ(o.price, 150u);
  shop_click(C - 500.0f + 440.0f + 10.0f, 200.0f);  // the own listings
  ASSERT_TRUE(pump_until([] { return net_market.offer_count == 1 && net_market.offers[0].own; }));
  shop_frame();
  shop_click(C + 330.0f, 248.0f + 10.0f);
  ASSERT_TRUE(pump_until([&] { return trade.offers().empty(); }));
  ASSERT_TRUE(pump_until([] { return net_market.history_count == 1; }));
  EXPECT_EQ(net_market.active_listings, 0);
  EXPECT_EQ(trade.refused(), 0);
}

}  // namespace
