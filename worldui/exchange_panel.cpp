// The exchange between two players: while the server reports an exchange, each side puts
// together an offer of resources, goods, crates and two stock amounts, sees the other side's
// offer and confirms. Any edit withdraws both confirmations; the edits go to the server at most
// once a frame and once per quarter second, so a burst of clicks sends the final amount once.
#include <cstring>

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "core/text.h"
#include "data/tables.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/social.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "ui/ui.h"
#include "worldui/panel_text.h"
#include "worldui/trade_panels.h"
#include "worldui/world_hud.h"
#include "worldui/worldui.h"

using namespace wpanel;

float wui_exchange_send_time = 0.0f;

namespace {

enum { VK_SHIFT = 0x10, GOODS_COUNTS = 11, CRATE_BITS_AT = 11, ROWS_SHOWN_MAX = 11 };
enum {
  SUB_PROPOSE = 1,
  SUB_ACCEPT = 2,
  SUB_DECLINE = 3,
  SUB_RESOURCES = 4,
  SUB_CONFIRM = 5,
  SUB_CANCEL = 6,
  SUB_GOODS = 7,
  SUB_STOCKS = 8,
};
const float SEND_GAP_S = (float)EXCHANGE_SEND_GAP_MS / 1000.0f;

const int32_t STOCK_NAMES[6] = {24838, 24850, 24864, 24894, 24910, 24920};
const int32_t KIND_NAMES[5] = {24962, 24970, 24978, 24986, 858};
const int32_t GRADE_NAMES[16] = {670, 680, 690, 698, 708, 720, 732, 744, 754, 766, 776, 786, 796, 810, 822, 832};
const int32_t RESOURCE_NAMES[6] = {1443, 1442, 1444, 1695, 1696, 1697};

void fill(float x, float y, float w, float h, float r, float g, float b, float a) {
  float s = ui_scale;
  ui_fill_rect(x * s, y * s, w * s, h * s, r, g, b, a);
}
void panel(float x, float y, float w, float h) { ui_panel(x * ui_scale, y * ui_scale, w * ui_scale, h * ui_scale, 0.95f); }
void text(float x, float y, float size, const char16_t* t, const float* rgb, int32_t align = 0) {
  text_at(x, y, size, t, rgb, 1.0f, align);
}
void number(float x, float y, float size, int64_t v, int32_t align) {
  Line l;
  l.num((int32_t)(v > 2147483647 ? 2147483647 : v < -2147483647 ? -2147483647 : v));
  text(x, y, size, l.text(), v ? NORMAL : GREY, align);
}

// The partner's nick as plain text.
void add_nick(Line& l, const char16_t* nick) {
  for (int32_t i = 0; i < 11 && nick[i] && l.p < l.end - 1; i++) {
    char16_t ch = nick[i];
    if (ch != u' ' && ui_glyph_index(ch) == 0) continue;
    *l.p++ = ch;
    *l.p = 0;
  }
}

// The own holding of resource r: the second currency, money, parts, the three materials.
int32_t resource_held(int32_t r) {
  switch (r) {
    case 0: return profile_words[PROFILE_CURRENCY2];
    case 1: return profile_money;
    case 2: return profile_parts;
    default: return base_materials[r - 3];
  }
}

// The own count of goods row u: stock counters, the five further kinds, one per crate.
int32_t goods_held(int32_t u) {
  if (u < 6) return base_stock_counters[u];
  if (u < 11) return base_blueprint_counts[u - 5];
  return u - 11 < base_crate_count ? 1 : 0;
}
int32_t goods_offer(const uint8_t* goods, int32_t u) {
  if (u < GOODS_COUNTS) return goods[u];
  return (goods[CRATE_BITS_AT] >> (u - 11)) & 1;
}

uint32_t stock_offer(const uint8_t* stock, int32_t i) { return msg_u32(stock, 4 * i); }

// Every edit withdraws both confirmations and waits to be sent. The first edit after a quiet
// spell waits a quarter second too, so that a burst of clicks goes out once, with its final
// amount.
void edited(int32_t* wait) {
  NetExchange& x = net_exchange;
  if (!x.offer_wait && !x.goods_wait && !x.stock_wait)
    wui_exchange_send_time = math_fmax(wui_exchange_send_time, game_time + SEND_GAP_S);
  *wait = 1;
  net_exchange.own_confirmed = net_exchange.partner_confirmed = 0;
}

void goods_name(Line& l, int32_t u) {
  if (u < 6) {
    l.add(lang(STOCK_NAMES[u]));
  } else if (u < 11) {
    l.add(cat(1700)).add(lang(KIND_NAMES[u - 6])).add(lang(22860));
  } else {
    const uint8_t* c = base_crates[u - 11];
    int32_t kind = c[0] > 25 ? 18 : c[0];
    l.add(cat(1701)).add(data_unit_types[kind].name).add(lang(33074)).add(lang(GRADE_NAMES[c[1] & 15]));
    l.add(lang(22860));
  }
}

// The goods panel.
void goods_panel(float C) {
  NetExchange& x = net_exchange;
  panel(C + 121.0f, 190.0f, 430.0f, 470.0f);
  text(C + 137.0f, 204.0f, 22.0f, cat(1698), TITLE);
  text(C + 391.0f, 210.0f, 14.0f, cat(1240), DIM);
  text(C + 501.0f, 210.0f, 14.0f, cat(1699), DIM, 1);  // over the partner's numbers, inside the panel
  int32_t drawn = 0;
  for (int32_t u = 0; u < EXCHANGE_GOODS_ROWS && drawn < ROWS_SHOWN_MAX; u++) {
    if (u >= 11 && u - 11 >= base_crate_count) continue;
    int32_t held = goods_held(u), own = goods_offer(x.own_goods, u), theirs = goods_offer(x.partner_goods, u);
    if (!held && !own && !theirs) continue;
    float y = 250.0f + 34.0f * (float)drawn++;
    fill(C + 131.0f, y, 410.0f, 30.0f, 0.05f, 0.08f, 0.12f, 0.85f);
    Line name;
    goods_name(name, u);
    text(C + 139.0f, y + 5.0f, fit_size(name.text(), 15.0f, 10.5f, 200.0f), name.text(), NORMAL);
    if (ui_button(C + 335.0f, y + 1.0f, 36.0f, 28.0f, u"-", own != 0, 18.0f)) {
      if (u < GOODS_COUNTS) x.own_goods[u]--;
      else x.own_goods[CRATE_BITS_AT] &= (uint8_t)~(1u << (u - 11));
      edited(&x.goods_wait);
    }
    if (ui_button(C + 423.0f, y + 1.0f, 36.0f, 28.0f, u"+", own < held && own < 255, 18.0f)) {
      if (u < GOODS_COUNTS) x.own_goods[u]++;
      else x.own_goods[CRATE_BITS_AT] |= (uint8_t)(1u << (u - 11));
      edited(&x.goods_wait);
    }
    number(C + 397.0f, y + 4.0f, 17.0f, own, 1);
    number(C + 501.0f, y + 4.0f, 17.0f, theirs, 1);
  }
  int32_t partner_crates = 0;
  for (int32_t k = 0; k < 8; k++) partner_crates += (x.partner_goods[CRATE_BITS_AT] >> k) & 1;
  if (partner_crates) {
    Line l;
    l.add(cat(1702)).num(partner_crates);
    text(C + 139.0f, 250.0f + 34.0f * (float)drawn + 6.0f, 15.0f, l.text(), INFO);
  }
  if (drawn == 0) text(C + 139.0f, 260.0f, 15.0f, cat(1703), DIM);
}

void stock_rows(float C) {
  NetExchange& x = net_exchange;
  for (int32_t i = 0; i < 2; i++) {
    float y = 672.0f + 48.0f * (float)i;
    panel(C - 551.0f, y, 1102.0f, 44.0f);
    text(C - 533.0f, y + 10.0f, 18.0f, cat(2210 + i), NORMAL);
    uint32_t own = stock_offer(x.own_stock, i);
    uint32_t held = (uint32_t)math_imax(0, base_stocks[i]);
    number(C - 201.0f, y + 10.0f, 20.0f, own, 1);
    number(C + 9.0f, y + 10.0f, 20.0f, stock_offer(x.partner_stock, i), 1);
    if (ui_button(C - 291.0f, y + 4.0f, 44.0f, 34.0f, u"-", own != 0, 18.0f)) {
      msg_put_u32(x.own_stock + 4 * i, own - 1);
      edited(&x.stock_wait);
    }
    if (ui_button(C - 151.0f, y + 4.0f, 44.0f, 34.0f, u"+", own < held, 18.0f)) {
      msg_put_u32(x.own_stock + 4 * i, own + 1);
      edited(&x.stock_wait);
    }
  }
}

void resource_panel(float C) {
  NetExchange& x = net_exchange;
  panel(C - 551.0f, 190.0f, 660.0f, 470.0f);
  Line title;
  add_nick(title.add(cat(1704)), x.nick);
  text(C - 531.0f, 202.0f, 26.0f, title.text(), TITLE);
  text(C - 221.0f, 250.0f - 8.0f, 16.0f, cat(1705), DIM, 1);
  Line head;
  add_nick(head, x.nick);
  head.add(cat(1706));
  text(C + 9.0f, 250.0f - 8.0f, 16.0f, head.text(), DIM, 1);
  bool shift = input_keys[VK_SHIFT] != 0;
  for (int32_t r = 0; r < 6; r++) {
    float y = 280.0f + 46.0f * (float)r;
    fill(C - 535.0f, y, 628.0f, 40.0f, 0.05f, 0.08f, 0.12f, 0.85f);
    text(C - 521.0f, y + 3.0f, 18.0f, cat(RESOURCE_NAMES[r]), NORMAL);
    int32_t held = math_imax(0, resource_held(r));
    Line have;
    have.add(cat(1707)).num(held);
    text(C - 521.0f, y + 23.0f, 13.0f, have.text(), DIM);
    int32_t own = x.own_offer[r];
    int32_t step = (r < 2 ? 10 : 1) * (shift ? 10 : 1);
    if (ui_button(C - 315.0f, y + 4.0f, 44.0f, 32.0f, u"-", own != 0, 20.0f)) {
      x.own_offer[r] = (int32_t)math_imax(0, math_imin(held, own - step));
      edited(&x.offer_wait);
    }
    if (ui_button(C - 171.0f, y + 4.0f, 44.0f, 32.0f, u"+", own < held, 20.0f)) {
      // own < held, so own + step stays within 32 bits.
      x.own_offer[r] = math_imin(held, math_imax(0, own) + step);
      edited(&x.offer_wait);
    }
    number(C - 221.0f, y + 8.0f, 22.0f, own, 1);
    number(C + 9.0f, y + 8.0f, 22.0f, x.partner_offer[r], 1);
  }
  text(C - 221.0f, 562.0f, 15.0f, cat(1708), DIM, 1);
  text(C - 381.0f, 586.0f, 16.0f, cat(x.own_confirmed ? 1709 : 1710), x.own_confirmed ? GOOD : WARN, 1);
  text(C - 61.0f, 586.0f, 16.0f, cat(x.partner_confirmed ? 1711 : 1712), x.partner_confirmed ? GOOD : WARN, 1);
  bool waiting = x.offer_wait || x.goods_wait || x.stock_wait;
  if (ui_button(C - 491.0f, 610.0f, 260.0f, 40.0f, cat(1713), !x.own_confirmed && !waiting, 19.0f)) {
    wui_send_partner_command(SUB_CONFIRM, 0);
    x.own_confirmed = 1;
  }
  if (ui_button(C - 211.0f, 610.0f, 260.0f, 40.0f, cat(1714), 1, 19.0f)) wui_send_partner_command(SUB_CANCEL, 0);
}

// The waiting changes go out: the stocks first, then the resources, else the goods; one message
// a frame and a quarter second apart.
void send_changes() {
  NetExchange& x = net_exchange;
  if (x.stock_wait && game_time > wui_exchange_send_time) {
    wui_send_partner_command(SUB_STOCKS, 0);
    x.stock_wait = 0;
    wui_exchange_send_time = game_time + SEND_GAP_S;
  }
  if (game_time <= wui_exchange_send_time) return;
  if (x.offer_wait) {
    wui_send_partner_command(SUB_RESOURCES, 0);
    x.offer_wait = 0;
    wui_exchange_send_time = game_time + SEND_GAP_S;
  } else if (x.goods_wait) {
    wui_send_partner_command(SUB_GOODS, 0);
    x.goods_wait = 0;
    wui_exchange_send_time = game_time + SEND_GAP_S;
  }
}

}  // namespace

void wui_send_partner_command(int32_t sub, int32_t value) {
  const NetExchange& x = net_exchange;
  // One exchange at a time: neither proposing nor accepting starts a second one.
  if ((sub == SUB_PROPOSE || sub == SUB_ACCEPT) && x.active) return;
  uint8_t payload[24] = {};
  int32_t n = 0;
  if (sub == SUB_RESOURCES) {
    for (int32_t i = 0; i < 6; i++) msg_put_u32(payload + 4 * i, (uint32_t)x.own_offer[i]);
    n = 24;
  } else if (sub == SUB_GOODS) {
    std::memcpy(payload, x.own_goods, 12);
    n = 12;
  } else if (sub == SUB_STOCKS) {
    std::memcpy(payload, x.own_stock, 8);
    n = 8;
  }
  uint8_t m[32];
  msg_partner_command(m, sub, value, payload, n);
  net_send(m, 32);
}

// The exchange is a session with the partner that the server keeps: it stays open while the
// screen does not draw it, and takes no key of its own.
UiWindow wui_exchange_window = {"exchange", [] { return net_exchange.active != 0; }, nullptr, nullptr, nullptr,
                                UI_WINDOW_KEPT, 0};

int32_t wui_exchange_panel(float scale, float width) {
  (void)scale;
  ui_window_drawn(&wui_exchange_window);
  float C = wui_window_centre(width, 551.0f);
  send_changes();
  // A click one of the three parts takes leaves the others drawn in that frame.
  goods_panel(C);
  stock_rows(C);
  resource_panel(C);
  return 1;
}
