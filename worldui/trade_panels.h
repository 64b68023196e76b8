// The trading panels of the WORLD screen and the admin list: the market (offers, selling, the own
// listings), the exchange between two players, the server's row list of services, and the admin
// list with the modal overlay that every screen calls first.
//
// Positions are interface units (ui_scale pixels); width is the screen width in units. Every
// panel draws and hit-tests in one call per frame and allocates nothing. Nicks and texts the
// server sent are drawn as plain text: only characters the font can draw, never a colour code.
#pragma once
#include <cstdint>

// ---- the market ----
enum {
  SHOP_TAB_OFFERS = 0,
  SHOP_TAB_SELL = 1,
  SHOP_TAB_OWN = 2,
  SHOP_FILTER_ALL = 255,
  SHOP_KIND_OWN_LISTINGS = 254,  // the list request's kind byte on the own-listings tab
  SHOP_PRICE_MAX = 1000000,
  SHOP_QUANTITY_MAX = 60000,
  SHOP_SELL_CELLS = 22,          // goods shown on the sell tab, two columns of 11
  SHOP_REQUEST_BYTES = 16,
};
// wui_shop_open, wui_shop_context (the selected goods: kind << 8 | index, -1 none) and
// wui_shop_amount (the typed total price, 0..1000000) are declared in worldui/worldui.h.
extern int32_t wui_shop_tab;             // SHOP_TAB_*
extern int32_t wui_shop_filter;          // offers tab: SHOP_FILTER_ALL or a goods kind 0..4
extern int32_t wui_shop_page;            // offers tab, from 0
extern int32_t wui_shop_count;           // the quantity to sell, at least 1
extern int32_t wui_shop_amount_focus;    // the price field takes typed digits
extern float wui_shop_next_request;      // game time of the next list request
extern uint8_t wui_shop_last_request[SHOP_REQUEST_BYTES];

// Sends MSG_SHOP (sub 0 list, 1 sell, 2 buy, 3 withdraw), keeps a copy and requests the list
// again 6 s later.
void wui_shop_send(int32_t sub, int32_t a, int32_t b, int32_t count, uint32_t value1, uint32_t value2);
// 1 when (kind, index) names goods the market deals in.
int32_t wui_shop_item_valid(int32_t kind, int32_t index);
// How many of the goods the player holds; 0 for goods the market does not know.
int32_t wui_shop_owned(int32_t kind, int32_t index);
// Appends the goods' name (crate: the 6-byte crate record, or null); bounded by end.
char16_t* wui_shop_item_name(char16_t* dst, char16_t* end, int32_t kind, int32_t index, const uint8_t* crate);
// The goods' 40 x 30 picture at (x, y) units.
void wui_shop_item_picture(float x, float y, int32_t kind);
// Appends a price with its thousands apart ("1234 567"); bounded by end.
char16_t* wui_shop_money_text(char16_t* dst, char16_t* end, uint32_t value);
// The seller's fee of a total price at the market's fee in percent, taken upwards, never more
// than the price.
int32_t wui_shop_fee(int32_t price);
// The nearest whole unit price of a total over a quantity (at least 1).
uint32_t wui_shop_unit_price(uint32_t price, int32_t quantity);
// The market window; always 1 (it takes the frame).
int32_t wui_shop_panel(float scale, float width);

// ---- the exchange between two players ----
enum { EXCHANGE_GOODS_ROWS = 17, EXCHANGE_SEND_GAP_MS = 250 };
// Sends MSG_PARTNER_COMMAND: sub 1 propose (value the player id), 2 accept, 3 decline (value the
// inviter id), 4 the own resources, 5 confirm, 6 cancel, 7 the own goods, 8 the own stocks.
void wui_send_partner_command(int32_t sub, int32_t value);
// The game time before which the panel sends no change.
extern float wui_exchange_send_time;
// The exchange window while the server reports an exchange; always 1.
int32_t wui_exchange_panel(float scale, float width);

// ---- the row list of services ----
extern int32_t wui_list70_open;
// The row list window while wui_list70_open; always 1.
int32_t wui_row_list_panel(float scale, float width);

// ---- the admin list ----
// The admin list's state beside the server's pages: the tab (0 players, 1 reports), the page of
// each tab, and the confirmation a button waits for (action 0: none).
struct AdminView {
  int32_t tab;
  int32_t page[2];
  int32_t pending_action, pending_value;
  float pending_until;
};
extern AdminView wui_admin_view;
// Sends MSG_ADMIN_LIST (action, value).
void wui_send_msg116(int32_t action, int32_t value);
// A button that sends (action, value) only on a second click within 3 s; 1 on either click.
int32_t wui_admin_confirm_button(float x, float y, float w, int32_t action, int32_t value, const char16_t* label,
                                 int32_t enabled);
// The admin list window.
void wui_admin_list(float scale, float width);
