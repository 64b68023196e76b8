// The market (its offers and its sell tab), the exchange, the row list and the admin list drawn
// in a real OpenGL context with the texts of content/ in both languages; read back, checked where
// each window stands, and saved as trade_*.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "data/rules.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/social.h"
#include "render/gfx.h"
#include "squad/airship.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "worldui/panel_picture.h"
#include "support/x_session.h"
#include "worldui/trade_panels.h"
#include "worldui/worldui.h"

namespace {

// Clears all 12 units, then copies at most 11, so the last unit stays zero and the name is
// terminated even when the source text is longer.
void nick(char16_t* dst, const char16_t* t) {
  std::memset(dst, 0, 12 * sizeof(char16_t));
  for (int i = 0; t[i] && i < 11; i++) dst[i] = t[i];
}
// Writes each unit low byte first and adds no terminator, so the destination must already be
// zeroed; it stops at the end of the text or after n units.
void put_units(uint8_t* p, const char16_t* t, int n) {
  for (int i = 0; i < n && t[i]; i++) p[2 * i] = (uint8_t)t[i], p[2 * i + 1] = (uint8_t)(t[i] >> 8);
}

// Holdings, offers, an exchange in progress, a row list and an admin page.
void set_up() {
  game_time = 100.25f;
  data_rules[147] = 5, data_rules[148] = 5, data_rules[149] = 3;
  std::memset(profile_words, 0, sizeof profile_words);
  profile_words[PROFILE_CURRENCY2] = 12840;
  profile_money = 2300, profile_parts = 45;
  base_materials[0] = 120, base_materials[1] = 14, base_materials[2] = 3;
  // Even counters get 20, 34 and 48 and odd ones get 0, so the panels meet both held and absent
  // goods.
  for (int i = 0; i < 6; i++) base_stock_counters[i] = i % 2 ? 0 : 20 + 7 * i;
  base_blueprint_counts[2] = 1;
  base_stocks[0] = 300, base_stocks[1] = 0;
  base_crate_count = 1;
  base_crates[0][0] = 3, base_crates[0][1] = 5, base_crates[0][4] = 2;
  NetMarket& m = net_market;
  m = NetMarket{};
  const char16_t* sellers[4] = {u"Корвин", u"Wren", u"Мира", u"Oskar"};
  const int kinds[4][2] = {{0, 2}, {1, 3}, {3, 0}, {4, 1}};
  // Prices come out as 450, 900, 1350 and 72000; the last is far above the 12840 put in
  // PROFILE_CURRENCY2. The second offer is a single unit, and the third is marked as the player's
  // own.
  for (int i = 0; i < 4; i++) {
    MarketOffer& o = m.offers[i];
    o.id = 100 + i, o.kind = (uint8_t)kinds[i][0], o.index = (uint8_t)kinds[i][1];
    o.quantity = (uint16_t)(i == 1 ? 1 : 5 * (i + 1)), o.price = 450u * (uint32_t)(i + 1) * (i == 3 ? 40 : 1);
    nick(o.seller, sellers[i]);
    o.own = i == 2, o.seller_level = (uint8_t)(12 + i);
  }
  m.offer_count = 4, m.pages = 3, m.page = 0, m.active_listings = 1;
  m.history[0] = MarketHistoryRow{0, 4, 10, 1900, 35};
  m.history[1] = MarketHistoryRow{1, 2, 1, 0, 300};
  m.history_count = 2;
  wui_shop_open = 1;
  wui_shop_page = 0;
  // A time far beyond game_time keeps the market from asking for a new list while it is drawn, so
  // the offers set above stay in place.
  wui_shop_next_request = 1.0e9f;
  // The shift binds before the OR, giving 768: 3 in the high byte and 0 in the low one.
  wui_shop_context = 3 << 8 | 0;
  wui_shop_count = 4;
  wui_shop_amount = 1250;
  wui_shop_amount_focus = 1;
  NetExchange& x = net_exchange;
  x = NetExchange{};
  x.active = 1, x.partner = 77;
  nick(x.nick, u"Корвин");
  x.own_offer[1] = 500, x.own_offer[3] = 12;
  x.partner_offer[0] = 2000;
  // Slot 11 is a bit mask of crates, not a quantity: 1 is the single crate held, and the partner's
  // 3 sets two bits, for two crates.
  x.own_goods[0] = 5, x.own_goods[11] = 1;
  x.partner_goods[2] = 3, x.partner_goods[11] = 3;
  x.partner_stock[0] = 40;
  x.partner_confirmed = 1;
  net_row_list = NetRowList{1, 3, {1, 2, 4}, {30, 120, 45}};
  base_server_counter = 6;
  // One players page of two and a report.
  std::vector<uint8_t> p(13 + 47 * 2);
  // The page is 13 + 47 * 2 = 107 bytes, so its length fits in the low byte and p[1] can stay
  // zero. p[12] is the number of entries that follow the 13-byte header.
  p[0] = (uint8_t)p.size(), p[2] = 116, p[3] = 1, p[4] = 14, p[6] = 230, p[8] = 0, p[9] = 2, p[10] = 3, p[12] = 2;
  for (int k = 0; k < 2; k++) {
    uint8_t* e = &p[13 + 47 * k];
    e[0] = (uint8_t)(11 + k);
    put_units(e + 4, k ? u"Бродяга" : u"Heron", 11);
    e[28] = k ? 2 : 1;
    e[29] = 0x10, e[30] = 0x0E;  // 3600 s
    e[33] = k ? 2 : 0;
    e[34] = 40, e[36] = 12, e[40] = 1, e[44] = 25, e[45] = 1;
  }
  // The page goes through the message handler, so the admin list shows what the client read from
  // the bytes and not state written directly.
  net_on_admin(p.data(), (int32_t)p.size());
}

std::vector<uint8_t> draw(const std::string& file, const std::function<void(float, float)>& panel) {
  test_pixel_projection();
  gfx_gl11.ClearColor(0.16f, 0.2f, 0.22f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The pointer is parked near the corner and any pending click dropped, so that drawing a panel
  // does not press one of its buttons.
  mouse_x = mouse_y = 2;
  input_click = 0;
  // Panels lay themselves out in scaled units, so the width passed is the pixel width divided by
  // ui_scale.
  panel(ui_scale, (float)screen_w / ui_scale);
  // Waits until the drawing commands are complete before the pixels are read back.
  gfx_gl11.Finish();
  std::vector<uint8_t> image = test_read_screen_rgb();
  EXPECT_TRUE(test_save_png(file, screen_w, screen_h, 3, image.data(), false));
  return image;
}

}  // namespace

TEST(TradePanelsPicture, MarketExchangeRowListAndAdminListInBothLanguages) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_base_interface_window(display, "trade panels test"), "");
  game_state = WORLD;
  // Only left and right count from the centre; top and bottom are used as they stand, from the top
  // of the screen. The three market scenes share one panel and differ just in the tab their lambda
  // selects.
  struct Scene {
    const char* name;
    std::function<void(float, float)> draw;
    float left, top, right, bottom;  // units from the centre: inside the window's corners
  } scenes[] = {
      {"market_offers", [](float s, float w) { wui_shop_tab = 0, wui_shop_panel(s, w); }, -515, 145, 515, 815},
      {"market_sell", [](float s, float w) { wui_shop_tab = 1, wui_shop_panel(s, w); }, -515, 145, 515, 815},
      {"market_own", [](float s, float w) { wui_shop_tab = 2, wui_shop_panel(s, w); }, -515, 145, 515, 815},
      {"exchange", [](float s, float w) { wui_exchange_panel(s, w); }, -545, 195, 545, 760},
      {"row_list", [](float s, float w) { wui_row_list_panel(s, w); }, -375, 175, 375, 620},
      {"admin", [](float s, float w) { wui_admin_list(s, w); }, -585, 125, 585, 935},
  };
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    // Filling the state again for each language lets the second set of pictures start from the
    // same values, whatever drawing the first set changed.
    set_up();
    for (const Scene& s : scenes) {
      std::vector<uint8_t> image = draw(std::string("trade_") + s.name + "_" + lang + ".png", s.draw);
      // Half the width in units: 1920 pixels at scale 1 give 960, which puts the market's checked
      // corners at x 445 and 1475.
      float C = (float)screen_w / ui_scale / 2.0f;
      EXPECT_TRUE(painted(image, C + s.left, s.top)) << s.name;
      EXPECT_TRUE(painted(image, C + s.right, s.bottom)) << s.name;
      // With the corner check above, this places the window's left edge within a 30-unit band; for
      // the market at that size, x 415 must be bare.
      EXPECT_FALSE(painted(image, C + s.left - 30.0f, s.top + 100.0f)) << s.name << ": nothing left of the window";
    }
  }
  // These globals outlive the test, so they are put back for the tests that follow. The checks in
  // the loop are EXPECTs, so a failed picture still reaches this point.
  wui_shop_open = 0;
  wui_admin_open = 0;
  wmode = 0;
  online_mode = 0;
  net_state = NET_OFFLINE;
  game_state = MENU;
}
