// The market: the player buys goods other players list, lists own goods for a total price, and
// watches the own listings and past sales. The server keeps every listing; this file holds the
// panel's state, its one request message (MSG_SHOP), which goods exist and how many the player
// holds, their names and pictures, the typed price field, and the window itself.
#include <cstring>

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "core/text.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/profile_msgs.h"
#include "net/social.h"
#include "net/world_calls.h"
#include "sound/sound.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "ui/ui.h"
#include "worldui/panel_text.h"
#include "worldui/toolbar_panels.h"
#include "worldui/trade_panels.h"
#include "worldui/world_hud.h"
#include "worldui/worldui.h"

using namespace wpanel;

// Runs an immediate-mode window: wui_shop_panel redraws everything from the globals below, and a
// click changes those globals in the same pass. Whatever changes the tab, filter, page or
// selection then calls wui_shop_request, which reads these globals, so they must be set first.
// Requests leave through wui_shop_send, which also restarts the polling timer, and what the tabs
// show of offers and history is read from net_market. Selling starts from owned_goods, whose rows
// set the selection, quantity and price that sell_pane, the typed input and the Enter key share.
int32_t wui_shop_open = 0;
// The goods selected in the sell tab, packed as kind << 8 | index, or -1 for none. Kind 3, index 2
// is 770; code >> 8 and code & 255 take it apart again. Test for a negative value before
// unpacking.
int32_t wui_shop_context = -1;
// The total price for the whole quantity, not per piece. Erasing digits can bring it to 0, so the
// sell button requires at least 1 and the Enter key raises it to 1.
int32_t wui_shop_amount = 0;
int32_t wui_shop_tab = SHOP_TAB_OFFERS;
int32_t wui_shop_filter = SHOP_FILTER_ALL;
// Counts from 0; the page label adds 1. It returns to 0 with each change of tab or filter, because
// the old page number belongs to another list.
int32_t wui_shop_page = 0;
int32_t wui_shop_count = 1;
int32_t wui_shop_amount_focus = 0;
// In game_time seconds. Each send of any kind moves it REQUEST_EVERY_S ahead, so polling fills
// only the quiet time between the player's own actions.
float wui_shop_next_request = 0.0f;
uint8_t wui_shop_last_request[SHOP_REQUEST_BYTES];

namespace {

enum { VK_BACK = 8, MARKET_VK_RETURN = 13, MARKET_VK_SHIFT = 0x10, MARKET_VK_ESCAPE = 27, VK_R = 'R' };
enum {
  RULE_FEE_PERCENT = 147,
  RULE_MAX_LISTINGS = 148,
  RULE_LISTING_DAYS = 149,
  PRICE_TYPING_LIMIT = 100000,  // a digit is appended only below this: six typed digits at most
  REQUEST_EVERY_S = 6,
};

const float MARKET_GOLD[3] = {1.0f, 0.78f, 0.3f};
// The colour chips of the goods without a picture, by kind.
const float CHIP[7][3] = {{0.75f, 0.6f, 0.35f}, {0, 0, 0},           {0, 0, 0},          {0.4f, 0.8f, 1.0f},
                          {0.75f, 0.78f, 0.82f}, {0, 0, 0},           {0.4f, 0.8f, 1.0f}};
// Names in the language block by byte position: the six stock counters, the airship goods 1..6.
const int32_t MARKET_STOCK_NAMES[6] = {24838, 24850, 24864, 24894, 24910, 24920};
const int32_t SHIP_GOODS_NAMES[6] = {24962, 24970, 24978, 24986, 858, 25002};
// The sixteen grades of a crate's soldier.
const int32_t MARKET_GRADE_NAMES[16] = {670, 680, 690, 698, 708, 720, 732, 744, 754, 766, 776, 786, 796, 810, 822, 832};

int32_t rule(int32_t i) { return data_rules[i]; }
int32_t clamp_int(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
int32_t max_listings() { return rule(RULE_MAX_LISTINGS); }
bool shift_held() { return input_keys[MARKET_VK_SHIFT] != 0; }

// Takes panel units and scales them itself, unlike ui_panel, whose callers here multiply by the
// scale first.
void market_fill(float x, float y, float w, float h, float r, float g, float b, float a) {
  float s = ui_scale;
  ui_fill_rect(x * s, y * s, w * s, h * s, r, g, b, a);
}
void market_text(float x, float y, float size, const char16_t* t, const float* rgb, int32_t align = 0) {
  text_at(x, y, size, t, rgb, 1.0f, align);
}
void text_fit(float x, float y, float size, float floor, float width, const char16_t* t, const float* rgb) {
  market_text(x, y, fit_size(t, size, floor, width), t, rgb);
}

// A plain crate: planks, bands and a stencilled mark.
void crate_picture(float x, float y) {
  market_fill(x + 4.0f, y + 3.0f, 32.0f, 24.0f, 0.42f, 0.3f, 0.17f, 1.0f);
  market_fill(x + 4.0f, y + 3.0f, 32.0f, 4.0f, 0.58f, 0.43f, 0.25f, 1.0f);
  market_fill(x + 4.0f, y + 14.0f, 32.0f, 2.0f, 0.3f, 0.21f, 0.12f, 1.0f);
  market_fill(x + 9.0f, y + 3.0f, 3.0f, 24.0f, 0.25f, 0.25f, 0.27f, 1.0f);
  market_fill(x + 28.0f, y + 3.0f, 3.0f, 24.0f, 0.25f, 0.25f, 0.27f, 1.0f);
  market_fill(x + 17.0f, y + 18.0f, 6.0f, 6.0f, 0.85f, 0.75f, 0.45f, 1.0f);
}

// A good the panels name or sell: (kind, index) and, for crates, the crate's record.
struct Goods {
  int32_t kind, index;
  const uint8_t* crate;
};

// The goods the player holds, in the sell tab's order; returns how many (all of them, even
// past the cap of what is shown).
int32_t owned_goods(Goods* out, int32_t cap) {
  // n keeps counting when out is full, so a caller must limit the result to cap before reading the
  // array, as sell_tab does.
  int32_t n = 0;
  auto add = [&](int32_t kind, int32_t index, const uint8_t* crate) {
    if (n < cap) out[n] = Goods{kind, index, crate};
    n++;
  };
  // The index ranges here must stay within what wui_shop_item_valid accepts, since wui_shop_owned
  // returns 0 for other goods and they would never appear.
  for (int32_t i = 0; i < 2; i++)
    if (base_stocks[i] != 0) add(6, i, nullptr);
  for (int32_t i = 0; i <= 5; i++)
    if (wui_shop_owned(0, i) >= 1) add(0, i, nullptr);
  for (int32_t i = 1; i <= 5; i++)
    if (wui_shop_owned(1, i) >= 1) add(1, i, nullptr);
  // Each crate gets an entry of its own instead of a count, since crates differ; its index is its
  // slot in base_crates. The second bound keeps the loop inside the array.
  for (int32_t i = 0; i < base_crate_count && i < BASE_CRATES; i++) add(2, i, base_crates[i]);
  for (int32_t i = 0; i <= 2; i++)
    if (wui_shop_owned(3, i) >= 1) add(3, i, nullptr);
  for (int32_t i = 0; i <= 1; i++)
    if (wui_shop_owned(4, i) >= 1) add(4, i, nullptr);
  if (wui_shop_owned(5, 0) >= 1) add(5, 0, nullptr);
  return n;
}

int32_t currency() { return profile_words[PROFILE_CURRENCY2]; }

// The quantity's upper bound for the selected goods.
int32_t max_quantity(int32_t kind, int32_t index) { return math_imin(wui_shop_owned(kind, index), SHOP_QUANTITY_MAX); }

// The price a click on goods of a kind presets.
int32_t preset_price(int32_t kind, int32_t index) {
  static const int32_t k_price[7] = {150, 1500, 600, 12, 3, 2500, 1};
  // Kind 4 is the one kind whose two goods have different presets: index 0 takes 3 from the table,
  // index 1 takes 40.
  if (kind == 4 && index == 1) return 40;
  return kind >= 0 && kind < 7 ? k_price[kind] : 1;
}

// The name of goods, and " ×" with the quantity from 2 on.
void goods_line(Line& l, int32_t kind, int32_t index, const uint8_t* crate, int32_t quantity, int32_t times_at) {
  l.p = wui_shop_item_name(l.p, l.end, kind, index, crate);
  if (quantity >= 2) l.add(lang(times_at)).num(quantity);
}

// A seller's nick as plain text: only characters the font draws, at most 11.
void market_add_nick(Line& l, const char16_t* nick) {
  // The limit of 11 counts characters read, not written, so a nick with undrawable characters
  // comes out shorter. Stopping at end - 1 leaves room for the terminator, which is rewritten
  // after each character so that the line stays a valid string.
  for (int32_t i = 0; i < 11 && nick[i] && l.p < l.end - 1; i++) {
    char16_t ch = nick[i];
    // The blank is let through explicitly, because a glyph index of 0 otherwise means that the
    // character is not drawn.
    if (ch != u' ' && ui_glyph_index(ch) == 0) continue;
    *l.p++ = ch;
    *l.p = 0;
  }
}

void add_money(Line& l, uint32_t v) { l.p = wui_shop_money_text(l.p, l.end, v); }

// The request comes last because it reads the tab and page set here. Dropping the focus keeps
// digits typed on another tab from changing the price.
void select_tab(int32_t tab) {
  wui_shop_tab = tab;
  wui_shop_amount_focus = 0;
  wui_shop_page = 0;
  wui_shop_request();
}

// ---- the offers tab ----

void offers_tab(float C) {
  static const int32_t k_filter[6] = {SHOP_FILTER_ALL, 0, 1, 2, 3, 4};
  for (int32_t i = 0; i < 6; i++) {
    float x = C - 500.0f + 166.0f * (float)i;
    if (ui_button(x, 244.0f, 158.0f, 32.0f, cat(1749 + i), 1, 15.0f)) {
      wui_shop_filter = k_filter[i];
      wui_shop_page = 0;
      wui_shop_request();
    }
    if (wui_shop_filter == k_filter[i]) market_fill(x + 10.0f, 278.0f, 138.0f, 3.0f, MARKET_GOLD[0], MARKET_GOLD[1], MARKET_GOLD[2], 1.0f);
  }
  const NetMarket& m = net_market;
  // The count comes from the reply, so it is limited to the size of the offers array before
  // indexing.
  int32_t n = math_imin(m.offer_count, MARKET_OFFERS_MAX);
  for (int32_t i = 0; i < n; i++) {
    const MarketOffer& o = m.offers[i];
    float y = 288.0f + 56.0f * (float)i;
    market_fill(C - 500.0f, y, 1000.0f, 50.0f, 0.04f, 0.07f, 0.1f, 0.8f);
    wui_shop_item_picture(C - 492.0f, y + 10.0f, o.kind);
    Line name;
    goods_line(name, o.kind, o.index, o.goods, o.quantity, 56556);
    text_fit(C - 440.0f, y + 4.0f, 19.0f, 11.5f, 470.0f, name.text(), NORMAL);
    Line seller;
    // Own offers stay in this list under a text of their own instead of a nick, and their buy
    // button is disabled below.
    if (o.own) seller.add(cat(1755));
    else market_add_nick(seller.add(cat(1756)), o.seller);
    seller.add(cat(1551)).num(o.seller_level).add(cat(1308));
    market_text(C - 440.0f, y + 28.0f, 13.0f, seller.text(), DIM);
    Line price;
    add_money(price, o.price);
    market_text(C + 310.0f, y + 10.0f, 22.0f, price.text(), TITLE, 2);
    if (o.quantity >= 2) {
      Line unit;
      unit.add(cat(1757));
      add_money(unit, wui_shop_unit_price(o.price, o.quantity));
      market_text(C + 310.0f, y + 30.0f, 12.0f, unit.text(), DIM, 2);
    }
    // The label carries i + 1 blanks so that each row's button is its own.
    Line label;
    label.add(cat(1746));
    for (int32_t k = 0; k <= i; k++) label.add(u" ");
    // Both sides are widened to 64 bits, so the signed balance and the price compare by value
    // whatever their signs and sizes.
    bool can = !o.own && (int64_t)currency() >= (int64_t)o.price;
    // Sub-request 2 buys. It carries the price shown along with the listing's id, and the filter
    // and page in the fields that a list request uses for them.
    if (ui_button(C + 324.0f, y + 8.0f, 160.0f, 34.0f, label.text(), can, 16.0f))
      wui_shop_send(2, wui_shop_filter, wui_shop_page, 0, o.price, o.id);
  }
  if (n == 0) market_text(C, 440.0f, 18.0f, cat(wui_shop_filter == SHOP_FILTER_ALL ? 1758 : 1759), DIM, 1);
  // At least one page is assumed, so an empty reply hides the pager instead of showing a count of
  // 0.
  int32_t pages = math_imax(1, m.pages);
  if (pages >= 2) {
    Line l;
    l.add(cat(1760)).num(wui_shop_page + 1).add(cat(1157)).num(pages);
    market_text(C, 776.0f, 16.0f, l.text(), NORMAL, 1);
    if (ui_button(C - 200.0f, 770.0f, 80.0f, 34.0f, u"<", wui_shop_page > 0, 18.0f)) {
      wui_shop_page--;
      wui_shop_request();
    }
    if (ui_button(C + 120.0f, 770.0f, 80.0f, 34.0f, u">", wui_shop_page + 1 < pages, 18.0f)) {
      wui_shop_page++;
      wui_shop_request();
    }
  }
}

// ---- the sell tab ----

void sell_button_row(float C, int32_t kind, int32_t index) {
  // The quantity is clamped on each drawn frame, because the stock can shrink while goods stay
  // selected: with 8 chosen and 5 left it becomes 5. With none left it rests at 1, and the sell
  // button is disabled by its own check of the stock.
  int32_t maxq = max_quantity(kind, index);
  wui_shop_count = clamp_int(wui_shop_count, 1, math_imax(1, maxq));
  if (kind != 2) {
    market_text(C + 80.0f, 328.0f, 17.0f, cat(1764), NORMAL);
    Line q;
    q.num(wui_shop_count);
    market_text(C + 310.0f, 324.0f, 24.0f, q.text(), TITLE, 1);
    int32_t step = shift_held() ? 10 : 1;
    // Steps are clamped rather than refused: with 5 chosen and Shift held, the minus button goes
    // to 1, not -5.
    if (ui_button(C + 210.0f, 320.0f, 44.0f, 34.0f, u"-", wui_shop_count > 1, 18.0f))
      wui_shop_count = math_imax(1, wui_shop_count - step);
    if (ui_button(C + 366.0f, 320.0f, 44.0f, 34.0f, u"+", wui_shop_count < maxq, 18.0f))
      wui_shop_count = math_imin(math_imax(1, maxq), wui_shop_count + step);
    if (ui_button(C + 420.0f, 320.0f, 70.0f, 34.0f, cat(1765), 1, 14.0f)) wui_shop_count = math_imax(1, maxq);
  }
}

void price_field(float C) {
  market_text(C + 80.0f, 384.0f, 17.0f, cat(1766), NORMAL);
  Line field;
  add_money(field, (uint32_t)wui_shop_amount);
  // The caret blinks on during odd half-seconds.
  if (wui_shop_amount_focus && (math_floor_int(game_time * 2.0f) & 1)) field.add(u"_");
  // The field and its two steps end where the quantity row's last button ends, inside the pane.
  if (ui_field(C + 210.0f, 376.0f, 180.0f, 38.0f, field.text(), 1, 1, 20.0f)) wui_shop_amount_focus = 1;
  if (wui_shop_amount_focus) market_fill(C + 220.0f, 412.0f, 160.0f, 3.0f, MARKET_GOLD[0], MARKET_GOLD[1], MARKET_GOLD[2], 1.0f);
  int32_t step = shift_held() ? 100 : 10;
  // The blanks in this label and in the plus label below keep these buttons distinct from the
  // quantity row's, which are told apart by label. Both steps also end typing.
  if (ui_button(C + 396.0f, 376.0f, 44.0f, 38.0f, u" - ", wui_shop_amount >= 2, 18.0f)) {
    wui_shop_amount = math_imax(1, wui_shop_amount - step);
    wui_shop_amount_focus = 0;
  }
  if (ui_button(C + 446.0f, 376.0f, 44.0f, 38.0f, u"+ ", wui_shop_amount < SHOP_PRICE_MAX, 18.0f)) {
    wui_shop_amount = math_imin(SHOP_PRICE_MAX, wui_shop_amount + step);
    wui_shop_amount_focus = 0;
  }
}

// The cheapest unit price other players ask for the same goods now, or -1.
int64_t cheapest_other(int32_t kind, int32_t index) {
  int64_t best = -1;
  for (int32_t i = 0; i < net_market.offer_count && i < MARKET_OFFERS_MAX; i++) {
    const MarketOffer& o = net_market.offers[i];
    // A selected crate's index is only a slot in the player's own crates and says nothing about
    // its contents, so for crates the kind alone decides.
    if (o.own || o.kind != kind || (kind != 2 && o.index != index)) continue;
    // Rounds down, while wui_shop_unit_price rounds to nearest: 200 for 3 pieces gives 66 here and
    // 67 in an offer row. The divisor is kept at 1 or more against a zero quantity.
    int64_t unit = (int64_t)o.price / math_imax(1, o.quantity);
    if (best < 0 || unit < best) best = unit;
  }
  return best;
}

void sell_pane(float C) {
  ui_panel((C + 60.0f) * ui_scale, 248.0f * ui_scale, 440.0f * ui_scale, 520.0f * ui_scale, 0.9f);
  int32_t code = wui_shop_context;
  int32_t kind = code >> 8, index = code & 255;
  // The selection outlives tab changes and closing the window, so it is checked again before
  // anything is drawn or indexed from it.
  if (code < 0 || !wui_shop_item_valid(kind, index)) {
    ui_text_wrapped(C + 80.0f, 278.0f, 400.0f, 17.0f, cat(1763), DIM[0], DIM[1], DIM[2]);
    return;
  }
  // Stays null when the slot is past the current crate count; wui_shop_item_name then uses its
  // general crate text instead of reading a record.
  const uint8_t* crate = kind == 2 && index < base_crate_count ? base_crates[index] : nullptr;
  wui_shop_item_picture(C + 76.0f, 266.0f, kind);
  Line name;
  name.p = wui_shop_item_name(name.p, name.end, kind, index, crate);
  text_fit(C + 126.0f, 268.0f, 20.0f, 10.5f, 350.0f, name.text(), TITLE);
  // Must run before the unit price and the sell button below, since it brings wui_shop_count into
  // range; likewise price_field may change the price that is read after it.
  sell_button_row(C, kind, index);
  price_field(C);
  int32_t price = wui_shop_amount;
  int32_t fee = wui_shop_fee(price);
  Line proceeds;
  proceeds.add(cat(1767));
  add_money(proceeds, (uint32_t)(price - fee));
  proceeds.add(cat(1768));
  add_money(proceeds, (uint32_t)fee);
  proceeds.add(u")");
  market_text(C + 80.0f, 434.0f, 16.0f, proceeds.text(), NORMAL);
  if (wui_shop_count >= 2) {
    Line unit;
    unit.add(cat(1757));
    add_money(unit, wui_shop_unit_price((uint32_t)price, wui_shop_count));
    market_text(C + 80.0f, 460.0f, 16.0f, unit.text(), DIM);
  }
  int64_t best = cheapest_other(kind, index);
  Line market;
  if (best >= 0) {
    market.add(cat(1769));
    add_money(market, (uint32_t)best);
    if (kind != 2) market.add(cat(1770));
  } else {
    market.add(cat(1771));
  }
  market_text(C + 80.0f, 498.0f, 15.0f, market.text(), INFO);
  // Uses the server's count of active listings, not the rows in net_market, which may hold another
  // kind of list.
  bool room = net_market.active_listings < max_listings();
  if (!room) market_text(C + 80.0f, 648.0f, 15.0f, cat(1772), WARN);
  market_text(C + 80.0f, 538.0f, 13.0f, cat(1773), DIM);
  bool can = room && price >= 1 && price <= SHOP_PRICE_MAX && wui_shop_owned(kind, index) >= 1;
  if (ui_button(C + 80.0f, 688.0f, 400.0f, 50.0f, cat(1774), can, 20.0f)) {
    // Sub-request 1 lists goods: kind, index and quantity, then the total price. No listing id
    // exists yet, so the last value is 0.
    wui_shop_send(1, kind, index, wui_shop_count, (uint32_t)price, 0);
    wui_shop_amount_focus = 0;
  }
}

void sell_tab(float C) {
  market_text(C - 496.0f, 248.0f, 16.0f, cat(1761), TITLE);
  Goods goods[SHOP_SELL_CELLS];
  // owned_goods can report more than the array holds, so the count is cut to the entries really
  // filled.
  int32_t n = math_imin(owned_goods(goods, SHOP_SELL_CELLS), SHOP_SELL_CELLS);
  if (n == 0) {
    market_text(C - 496.0f, 290.0f, 16.0f, cat(1762), DIM);
    wui_shop_context = -1;
  }
  for (int32_t k = 0; k < n; k++) {
    const Goods& g = goods[k];
    // Fills columns of 11 from the top: entry 12 lands in the second column, second row, at C -
    // 230 and 322. Two columns fit; a third would start at C + 40 and run into the sell pane at C
    // + 60.
    float x = C - 500.0f + 270.0f * (float)(k / 11), y = 276.0f + 46.0f * (float)(k % 11);
    int32_t code = g.kind << 8 | g.index;
    bool selected = code == wui_shop_context;
    bool hover = ui_mouse_in(x, y, 262.0f, 42.0f) != 0;
    float shade = selected ? 0.22f : hover ? 0.12f : 0.07f;
    market_fill(x, y, 262.0f, 42.0f, shade * 0.6f, shade * 0.9f, shade * 1.2f, 0.9f);
    wui_shop_item_picture(x + 4.0f, y + 6.0f, g.kind);
    Line name;
    name.p = wui_shop_item_name(name.p, name.end, g.kind, g.index, g.crate);
    text_fit(x + 52.0f, y + 4.0f, 15.0f, 10.5f, 204.0f, name.text(), selected ? TITLE : NORMAL);
    if (g.kind != 2) {
      Line have;
      have.add(cat(1707)).num(wui_shop_owned(g.kind, g.index));
      market_text(x + 52.0f, y + 24.0f, 12.0f, have.text(), DIM);
    }
    if (hover && input_click) {
      // Clearing the click stops widgets handled later in the frame, such as the sell pane's
      // buttons, from seeing it too.
      input_click = 0;
      // Quantity and price restart with each selection, so values meant for other goods do not
      // carry over. The request follows because it reads the new selection to ask for offers of
      // that kind.
      wui_shop_context = code;
      wui_shop_count = 1;
      wui_shop_amount = preset_price(g.kind, g.index);
      wui_shop_amount_focus = 0;
      wui_shop_request();
      snd_tone(800.0f, 1000.0f, 0.06f, 0.12f, WAVEFORM_SQUARE);
    }
  }
  // Drawn after the rows, so a row clicked in this frame already shows in the pane.
  sell_pane(C);
}

// ---- the own listings tab ----

void own_tab(float C) {
  const NetMarket& m = net_market;
  float y = 248.0f;
  // Counts only own listings, while i also passes over others' offers; it sets how many blanks the
  // label gets, which keeps each button's label unique.
  int32_t row = 0;
  for (int32_t i = 0; i < m.offer_count && i < MARKET_OFFERS_MAX; i++) {
    const MarketOffer& o = m.offers[i];
    if (!o.own) continue;
    market_fill(C - 500.0f, y, 1000.0f, 46.0f, 0.04f, 0.07f, 0.1f, 0.8f);
    wui_shop_item_picture(C - 492.0f, y + 8.0f, o.kind);
    Line name;
    goods_line(name, o.kind, o.index, o.goods, o.quantity, 56556);
    text_fit(C - 440.0f, y + 4.0f, 18.0f, 11.5f, 470.0f, name.text(), NORMAL);
    Line left;
    left.add(cat(1775)).num(o.seller_level).add(cat(1776));
    market_text(C - 440.0f, y + 27.0f, 13.0f, left.text(), DIM);
    Line price;
    add_money(price, o.price);
    market_text(C + 310.0f, y + 10.0f, 22.0f, price.text(), TITLE, 2);
    Line label;
    label.add(cat(1402));
    for (int32_t k = 0; k <= row; k++) label.add(u" ");
    // Sub-request 3 acts on one own listing, named by its id. Its kind field asks for own
    // listings, the same value wui_shop_request uses on this tab.
    if (ui_button(C + 324.0f, y + 6.0f, 160.0f, 34.0f, label.text(), 1, 16.0f))
      wui_shop_send(3, SHOP_KIND_OWN_LISTINGS, 0, 0, 0, o.id);
    y += 52.0f;
    row++;
  }
  if (m.active_listings == 0) market_text(C - 496.0f, y + 8.0f, 17.0f, cat(1777), DIM);
  // The history starts at 530 until the listings need more room: five rows end at 508 and leave it
  // there, six end at 560 and push it to 570.
  float hy = math_fmax(y, 520.0f) + 10.0f;
  market_text(C - 496.0f, hy, 18.0f, cat(1778), TITLE);
  int32_t n = math_imin(m.history_count, MARKET_HISTORY_MAX);
  for (int32_t i = 0; i < n; i++) {
    const MarketHistoryRow& h = m.history[i];
    float ry = hy + 44.0f + 34.0f * (float)i - 10.0f;
    Line l;
    l.add(cat(h.money ? 1779 : 1780));
    // A history row is named without a crate record, so a crate appears under its general name.
    goods_line(l, h.kind, h.index, nullptr, h.quantity, 1314);
    if (h.money) {
      l.add(u"   +");
      add_money(l, h.money);
    }
    market_text(C - 490.0f, ry, 16.0f, l.text(), h.money ? GOOD : NORMAL);
    Line t;
    // Hours run up to two days, so the day text starts at 2: 2879 minutes show as 47 hours, 2880
    // as 2 days. Divisions round down, so 119 minutes show as 1 hour.
    int32_t minutes = h.minutes_ago;
    if (minutes < 60) t.num(minutes).add(cat(1781));
    else if (minutes < 2880) t.num(minutes / 60).add(cat(1782));
    else t.num(minutes / 1440).add(cat(1783));
    market_text(C + 480.0f, ry, 14.0f, t.text(), DIM, 2);
  }
  if (n == 0) market_text(C - 490.0f, hy + 34.0f, 15.0f, cat(1784), DIM);
}

}  // namespace

// ---- requests ----

void wui_shop_send(int32_t sub, int32_t a, int32_t b, int32_t count, uint32_t value1, uint32_t value2) {
  uint8_t m[SHOP_REQUEST_BYTES];
  msg_shop(m, sub, a, b, count, value1, value2);
  std::memcpy(wui_shop_last_request, m, sizeof m);
  wui_shop_next_request = game_time + (float)REQUEST_EVERY_S;
  net_send(m, SHOP_REQUEST_BYTES);
}

// Asks for the list that the current tab needs: the chosen filter and page, the selected goods'
// kind or everything when nothing is selected, or the own listings. Only the offers tab uses a
// page; the others ask for page 0.
void wui_shop_request() {
  int32_t a = SHOP_KIND_OWN_LISTINGS, b = 0;
  if (wui_shop_tab == SHOP_TAB_OFFERS) {
    a = wui_shop_filter;
    b = wui_shop_page;
  } else if (wui_shop_tab == SHOP_TAB_SELL) {
    a = wui_shop_context >= 0 ? wui_shop_context >> 8 : SHOP_FILTER_ALL;
  }
  wui_shop_send(0, a, b, 0, 0, 0);
}

// The market takes its keys (R closes it, Esc its price field and then it, Enter lists the goods
// chosen) and its price field the digits, only while it is drawn.
UiWindow wui_market_window = {"market", [] { return wui_shop_open != 0; },
                              [] { wui_shop_open = wui_shop_amount_focus = 0; }, wui_shop_key,
                              [](int32_t ch) { return wui_shop_amount_char((char16_t)ch); }, 0, 0};

// The flag is flipped first, so closing ends at the early return without a request or sound.
// Opening keeps the last tab, filter, page and selection, and fetches their list at once.
void wui_shop_toggle() {
  wui_shop_open = !wui_shop_open;
  if (!wui_shop_open) return;
  wui_toolbar_window_opened(&wui_shop_open);
  wui_camera_focus_release();
  wui_shop_amount_focus = 0;
  wui_shop_request();
  snd_tone(620.0f, 900.0f, 0.15f, 0.2f, WAVEFORM_SINE);
}

// ---- goods ----

int32_t wui_shop_item_valid(int32_t kind, int32_t index) { return net_market_goods_valid(kind, index); }

int32_t wui_shop_owned(int32_t kind, int32_t index) {
  // This check guards the array reads below, and it leaves the default case with kind 6 alone.
  if (!wui_shop_item_valid(kind, index)) return 0;
  switch (kind) {
    case 0: return base_stock_counters[index];
    case 1: return base_blueprint_counts[index];
    case 2: return index < base_crate_count ? 1 : 0;
    case 3: return base_materials[index];
    case 4: return index == 0 ? profile_money : profile_parts;
    case 5: return base_workshop_tier;
    default: return base_stocks[index];
  }
}

// Returns the new end of the text, so calls can be chained into one line without passing end.
// Invalid goods give a question mark rather than an out-of-range table read.
char16_t* wui_shop_item_name(char16_t* dst, char16_t* end, int32_t kind, int32_t index, const uint8_t* crate) {
  if (!wui_shop_item_valid(kind, index)) return wstr_copy_bounded(dst, end, u"?");
  char16_t* p = dst;
  switch (kind) {
    case 0: return wstr_copy_bounded(p, end, lang(MARKET_STOCK_NAMES[index]));
    case 1:
      p = wstr_copy_bounded(p, end, cat(1700));
      p = wstr_copy_bounded(p, end, lang(SHIP_GOODS_NAMES[index - 1]));
      return wstr_copy_bounded(p, end, lang(22860));
    case 2: {
      if (!crate) return wstr_copy_bounded(p, end, cat(1738));
      // Unit types of 26 and above are replaced by 18, so the record's byte cannot index past the
      // intended range of data_unit_types.
      int32_t unit = crate[0] >= 26 ? 18 : crate[0];
      p = wstr_copy_bounded(p, end, cat(1701));
      p = wstr_copy_bounded(p, end, data_unit_types[unit].name);
      p = wstr_copy_bounded(p, end, lang(33074));
      // The mask keeps the grade within the sixteen names, whatever the upper four bits hold.
      p = wstr_copy_bounded(p, end, lang(MARKET_GRADE_NAMES[crate[1] & 15]));
      p = wstr_copy_bounded(p, end, lang(22860));
      // Only the low three bits count, and zero adds nothing: a byte of 11 gives 3, a byte of 8
      // leaves the name as it is.
      if (crate[4] & 7) p = fmt_int_bounded(wstr_copy_bounded(p, end, cat(1739)), end, crate[4] & 7);
      return p;
    }
    case 3: return wstr_copy_bounded(p, end, cat(1695 + index));
    case 4: return wstr_copy_bounded(p, end, cat(index == 0 ? 1442 : 1444));
    case 5: return wstr_copy_bounded(p, end, cat(1740));
    default: return wstr_copy_bounded(wstr_copy_bounded(p, end, cat(2210 + index)), end, cat(2222));
  }
}

// The picture depends on the kind alone, so goods of one kind share it. Kinds outside 0 to 6 draw
// nothing; this test must stay ahead of the CHIP lookup.
void wui_shop_item_picture(float x, float y, int32_t kind) {
  if (kind == 1 || kind == 5) {
    item_draw_airship_picture(x, y, 40.0f, 30.0f);
    return;
  }
  if (kind == 2) {
    crate_picture(x, y);
    return;
  }
  if (kind < 0 || kind > 6) return;
  const float* c = CHIP[kind];
  // The darker square, at 40 percent of the colour, shows as a border three units wide around the
  // chip drawn over it.
  market_fill(x + 8.0f, y + 4.0f, 24.0f, 22.0f, 0.4f * c[0], 0.4f * c[1], 0.4f * c[2], 1.0f);
  market_fill(x + 11.0f, y + 7.0f, 18.0f, 16.0f, c[0], c[1], c[2], 1.0f);
}

// Writes a blank before the last three digits only: 1234567 becomes 1234 567, and 999 stays plain.
// The text is built backwards from the end of t, because digits come out lowest first.
char16_t* wui_shop_money_text(char16_t* dst, char16_t* end, uint32_t value) {
  if (value < 1000) return fmt_int_bounded(dst, end, (int32_t)value);
  // Up to 4294967295: the thousands as one number, then the last three digits.
  char16_t t[24];
  char16_t* q = t + 23;
  *q = 0;
  uint32_t low = value % 1000;
  // Always three digits, so zeros inside the number survive: 1005 becomes 1 005, not 1 5.
  for (int32_t i = 0; i < 3; i++, low /= 10) *--q = (char16_t)(u'0' + low % 10);
  *--q = u' ';
  uint32_t high = value / 1000;
  // At least 1 here, since values below 1000 have already returned.
  do {
    *--q = (char16_t)(u'0' + high % 10);
    high /= 10;
  } while (high);
  return wstr_copy_bounded(dst, end, q);
}

int32_t wui_shop_fee(int32_t price) {
  if (price <= 0) return 0;
  int64_t percent = clamp_int(rule(RULE_FEE_PERCENT), 0, 100);
  // Adding 99 rounds any fraction up: at 5 percent, a price of 150 gives 849 / 100, a fee of 8
  // rather than 7.5. At any rate above zero, a price of 1 is taken whole. The 64-bit percent keeps
  // the product from overflowing.
  int64_t fee = (percent * price + 99) / 100;
  return (int32_t)(fee > price ? price : fee);
}

uint32_t wui_shop_unit_price(uint32_t price, int32_t quantity) {
  uint64_t q = (uint64_t)math_imax(1, quantity);
  // Adding half the quantity rounds to nearest, with halves going up: 7 for 2 pieces gives 8 / 2 =
  // 4. The sum is made in 64 bits, so a price near the 32-bit limit does not wrap.
  return (uint32_t)(((uint64_t)price + q / 2) / q);
}

// ---- typed input ----

int32_t wui_shop_amount_char(char16_t ch) {
  // A return of 0 leaves the character unhandled. With the field focused the result is 1 even for
  // characters that change nothing, so letters do not pass through while a price is typed.
  if (!wui_shop_open || !wui_shop_amount_focus) return 0;
  if (ch == VK_BACK) {
    wui_shop_amount /= 10;
  } else if (ch >= u'0' && ch <= u'9' && wui_shop_amount < PRICE_TYPING_LIMIT) {
    // Digits are appended to the price already there: 5 typed after a preset of 150 gives 1505.
    // From 99999 one more digit is accepted and then capped at SHOP_PRICE_MAX; from 100000 on,
    // digits are ignored until one is erased.
    wui_shop_amount = math_imin(wui_shop_amount * 10 + (ch - u'0'), SHOP_PRICE_MAX);
  }
  return 1;
}

int32_t wui_shop_key(int32_t vk) {
  // While the window is open each key reports as handled, including those without an effect here.
  if (!wui_shop_open) return 0;
  if (vk == MARKET_VK_ESCAPE) {
    if (wui_shop_amount_focus) wui_shop_amount_focus = 0;
    else wui_shop_open = 0;
  } else if (vk == VK_R) {
    // R is left alone while the price field has the focus, so it cannot close the window in the
    // middle of typing.
    if (!wui_shop_amount_focus) wui_shop_open = 0;
  } else if (vk == MARKET_VK_RETURN) {
    int32_t code = wui_shop_context;
    if (wui_shop_tab == SHOP_TAB_SELL && code >= 0 && net_market.active_listings < max_listings()) {
      // Works with or without the field focused. An emptied price of 0 is sent as 1, the lowest
      // price the sell button accepts.
      wui_shop_send(1, code >> 8, code & 255, wui_shop_count, (uint32_t)math_imax(1, wui_shop_amount), 0);
      wui_shop_amount_focus = 0;
    }
  }
  return 1;
}

// ---- the window ----

int32_t wui_shop_panel(float scale, float width) {
  ui_window_drawn(&wui_market_window);
  float C = wui_window_centre(width, 520.0f);
  // A server event answered while the panel is open: ask sooner, and after a sale go back to the
  // list with nothing selected.
  if (net_shop_reply_time > 0.0f) {
    // The minimum can only bring the next request forward; a poll that is due sooner keeps its
    // time. Zeroing the reply time makes each event count once.
    wui_shop_next_request = math_fmin(wui_shop_next_request, net_shop_reply_time);
    net_shop_reply_time = 0.0f;
  }
  // Handled before the timed request below, so that a request sent in this frame no longer asks
  // for the deselected goods' kind.
  if (net_shop_back_to_list) {
    net_shop_back_to_list = 0;
    wui_shop_context = -1;
  }
  if (game_time > wui_shop_next_request) wui_shop_request();

  ui_panel((C - 520.0f) * scale, 140.0f * scale, 1040.0f * scale, 680.0f * scale, 0.96f);
  market_fill(C - 520.0f, 140.0f, 1040.0f, 4.0f, MARKET_GOLD[0], MARKET_GOLD[1], MARKET_GOLD[2], 1.0f);
  market_text(C - 500.0f, 152.0f, 30.0f, cat(1741), TITLE);
  Line rules;
  rules.add(cat(1742)).num(rule(RULE_FEE_PERCENT)).add(cat(1743)).num(rule(RULE_LISTING_DAYS)).add(cat(1744));
  rules.num(max_listings());
  market_text(C - 370.0f, 162.0f, 14.0f, rules.text(), DIM);
  Line balance;
  balance.add(cat(1745));
  // A negative balance is shown as 0, because the money text takes an unsigned value and would
  // print a huge number.
  add_money(balance, (uint32_t)math_imax(0, currency()));
  market_text(C + 370.0f, 200.0f, 19.0f, balance.text(), GOOD, 2);
  if (ui_button(C + 380.0f, 150.0f, 124.0f, 34.0f, cat(1338), 1, 15.0f)) {
    wui_shop_open = 0;
    // The click is used up along with the close, and the early return skips the tabs, so nothing
    // beneath the button reacts in this frame.
    input_click = 0;
    return 1;
  }
  for (int32_t i = 0; i < 3; i++) {
    Line label;
    label.add(cat(1746 + i));
    if (i == SHOP_TAB_OWN) label.num(net_market.active_listings).add(u"/").num(max_listings());
    float x = C - 500.0f + 220.0f * (float)i;
    // A tab click takes effect before the content below is chosen, so the new tab is drawn in the
    // same frame, from whatever net_market holds until the reply arrives.
    if (ui_button(x, 194.0f, 210.0f, 38.0f, label.text(), 1, 17.0f)) select_tab(i);
    if (wui_shop_tab == i) market_fill(x, 230.0f, 210.0f, 3.0f, MARKET_GOLD[0], MARKET_GOLD[1], MARKET_GOLD[2], 1.0f);
  }
  if (wui_shop_tab == SHOP_TAB_OFFERS) offers_tab(C);
  else if (wui_shop_tab == SHOP_TAB_SELL) sell_tab(C);
  else own_tab(C);
  return 1;
}
