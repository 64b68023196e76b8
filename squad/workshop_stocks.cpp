// The workshop's resources and stocks tabs: the player's materials, counters and currencies,
// the workshop tier and its raise, the airship parts, the three stocks the online base fills
// with their collection, automatic collection and sale, and the production panel of the
// player's own production buildings near the airship (messages 137 and 174).
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "core/math.h"
#include "core/text.h"
#include "data/rules.h"
#include "net/net.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "squad/workshop_draw.h"
#include "ui/notify.h"
#include "world/world.h"
#include "worldui/toolbar_panels.h"
#include "worldui/worldui.h"

// Two pages of the base screen are drawn from state that is held here or in the world and profile
// globals, and button presses become requests. Nothing in this code alters the stocks, materials
// or tier on a click; the pages read the globals afresh on each call and so show a result once
// those have changed. The stocks page ends with the production panel, which scans the world's
// object records for the player's buildings and combines them with the production order. Text is
// built in small stack buffers by chaining bounded writers, each returning where the next one
// continues.
int32_t base_material_cap = 0;
int32_t base_stock_counters[6];
int32_t base_workshop_tier = 0;
// Words 0, 1 and 12 hold the three stocks, word 13 the bit mask of their switches, and words 14 to
// 16 one extra figure per stock that is shown only when non-zero.
int32_t base_stocks[BASE_STOCK_WORDS];
int32_t base_stocks_at_start[2];
// A state of 7 or more is treated as no order running. The time left is counted from received_at
// on the game_time clock, so the two must be set together with duration.
ProductionOrder base_production_order;

// An index outside the rules table reads as 0, so callers must accept 0 as a value.
static int32_t workshop_stocks_rule(int32_t i) { return i >= 0 && i < RULES_COUNT ? data_rules[i] : 0; }

// The result is at least 1, even for a bad index or a rule of zero or less.
int32_t base_stock_unit(int32_t i) {
  static const int32_t k_rule[3] = {629, 630, 2468};
  return i >= 0 && i < 3 ? math_imax(1, workshop_stocks_rule(k_rule[i])) : 1;
}

// The pages here pass 0 to 2 for a stock's first button, 3 for the second button of the third
// panel, and 0x80 plus the mask for a switch.
void base_send_stock_action(int32_t v) {
  uint8_t m[4];
  net_send(m, msg_byte(m, MSG_STOCK_ACTION, v));
}

void base_send_production(int32_t sub, int32_t arg, int32_t zero) {
  uint8_t m[6];
  net_send(m, msg_three_bytes(m, MSG_PRODUCTION, sub, arg, zero));
}

// With a duration of 600 received at 100.0, a game_time of 130.7 gives 30 whole seconds elapsed
// and 570 left. The elapsed time is limited before it becomes an integer and the subtraction is
// done in 64 bits, so extreme values end at 0 or the largest int32 rather than wrapping.
int32_t base_production_seconds_left() {
  float since = game_time - base_production_order.received_at;
  int32_t elapsed = since <= 0.0f ? 0 : since >= 2.0e9f ? 2000000000 : math_floor_int(since);
  int64_t left = (int64_t)base_production_order.duration - elapsed;
  return left < 0 ? 0 : left > 2147483647 ? 2147483647 : (int32_t)left;
}

// Returns the end of the written text so that a caller can append. Any kind without its own entry
// falls back to text 2640.
char16_t* base_production_status_text(char16_t* dst, char16_t* end) {
  int32_t kind = base_production_order.kind;
  int32_t slot = kind == 2 ? 2637 : kind == 1 ? 2638 : kind == 6 ? 2639 : kind == 5 ? 2641 : 2640;
  char16_t* p = wstr_copy_bounded(dst, end, ws_cat(slot));
  if (kind == 2) {
    p = wstr_copy_bounded(p, end, u" ");
    p = msg_amounts_text(p, end, base_production_order.amounts);
  }
  int32_t left = base_production_seconds_left();
  // Kind 6 shows no time. Minutes are rounded up, so 60 seconds read as 1 and 61 as 2; the
  // widening to 64 bits keeps the added 59 from overflowing.
  if (left > 0 && kind != 6) {
    p = wstr_copy_bounded(p, end, ws_cat(2237));
    // The minutes only when there is room for them and the closing text.
    if (end - p >= 9) p = fmt_int_bounded(p, end, (int32_t)(((int64_t)left + 59) / 60));
    p = wstr_copy_bounded(p, end, ws_cat(2642));
  }
  return p;
}

// ---- the resources page (tab 2) ----

static void value_row(float x, float t, int32_t j, const char16_t* label, const char16_t* value) {
  // Rows are 34 high at a pitch of 40: row 5 spans 388 to 422, inside the 300 high middle panel
  // that ends at 434.
  ws_fill(x + 12.0f, 188.0f + 40.0f * (float)j, t - 24.0f, 34.0f, 0.02f, 0.03f, 0.05f, 0.8f);
  ws_text_fit(x + 24.0f, 194.0f + 40.0f * (float)j, 18.0f, 11.5f, t * 0.55f, label, roster_dim, 0);
  roster_text(x + t - 24.0f, 194.0f + 40.0f * (float)j, 18.0f, value, roster_white, 1.0f, 2);
}

void base_resources_page(float x0, float width) {
  // Three columns with two gaps of 12: a width of 1224 gives 400 each, and from 1284 up they stay
  // at 420.
  float t = math_clamp((width - 24.0f) / 3.0f, 0.0f, 420.0f);
  static const float k_heights[3] = {180.0f, 300.0f, 180.0f};
  for (int32_t i = 0; i < 3; i++) {
    float x = x0 + (float)i * (t + 12.0f);
    ws_panel(x, 134.0f, t, k_heights[i]);
    roster_text(x + 16.0f, 146.0f, 20.0f, ws_cat(1364 + i), ws_accent, 1.0f, 0);
  }
  char16_t v[48];
  for (int32_t j = 0; j < 3; j++) {
    char16_t* p = fmt_int_bounded(v, v + 48, base_materials[j]);
    // A cap of 0 means none is shown. The second write starts at p, the end of the amount, and so
    // appends to it.
    if (base_material_cap != 0) fmt_int_bounded(wstr_copy_bounded(p, v + 48, u" / "), v + 48, base_material_cap);
    value_row(x0, t, j, ws_cat(1320 + j), v);
  }
  static const int32_t k_counter_names[6] = {12419, 12425, 12432, 12447, 12455, 12460};
  for (int32_t j = 0; j < 6; j++) {
    fmt_int_bounded(v, v + 48, base_stock_counters[j]);
    value_row(x0 + t + 12.0f, t, j, ws_txt(k_counter_names[j]), v);
  }
  const int32_t money[3] = {profile_money, profile_parts, world_resource};
  for (int32_t j = 0; j < 3; j++) {
    fmt_int_bounded(v, v + 48, money[j]);
    value_row(x0 + 2.0f * (t + 12.0f), t, j, ws_cat(1367 + j), v);
  }
  // How the workshop works.
  ws_panel(x0, 718.0f, 3.0f * t + 24.0f, 158.0f);
  roster_text(x0 + 16.0f, 728.0f, 20.0f, ws_cat(1374), ws_accent, 1.0f, 0);
  for (int32_t j = 0; j < 4; j++)
    ws_text_fit(x0 + 16.0f, 764.0f + 26.0f * (float)j, 16.0f, 10.5f, 3.0f * t - 8.0f, ws_cat(1370 + j), j < 3 ? roster_dim : roster_white, 0);
  // The airship parts held per type. Online the tier panel is drawn over this panel's empty upper
  // right corner: the clicks there are the tier panel's, the rest of this panel's.
  float pw = 3.0f * t + 24.0f, tier_x = x0 + 2.0f * t + 24.0f, s = ui_scale;
  if (online_mode) {
    ui_tip_panel(x0 * s, 454.0f * s, pw * s, 250.0f * s, 0.92f);
    // The tier panel covers 328 to 478 and overlaps this one, which starts at 454. The claim is
    // therefore split: full height left of tier_x, but only from 478 down to 704 to its right.
    // Moving either panel means changing these numbers too.
    ui_claim_clicks(x0 * s, 454.0f * s, (tier_x - x0) * s, 250.0f * s);
    ui_claim_clicks(tier_x * s, 478.0f * s, (x0 + pw - tier_x) * s, 226.0f * s);
  } else {
    ws_panel(x0, 454.0f, pw, 250.0f);
  }
  roster_text(x0 + 16.0f, 466.0f, 20.0f, ws_cat(1381), ws_accent, 1.0f, 0);
  static const int32_t k_types[5] = {12481, 12485, 12489, 12493, 429};
  static const int32_t k_parts[4] = {12921, 12926, 12936, 12945};
  for (int32_t k = 1; k <= 5; k++) {
    float y = 508.0f + 38.0f * (float)(k - 1);
    roster_text(x0 + 24.0f, y, 18.0f, ws_txt(k_types[k - 1]), roster_white, 1.0f, 0);
    for (int32_t l = 0; l < 4; l++) {
      int32_t n = base_airship_parts[k - 1][l];
      char16_t* p = wstr_copy_bounded(v, v + 48, ws_txt(k_parts[l]));
      fmt_int_bounded(wstr_copy_bounded(p, v + 48, u" "), v + 48, n);
      roster_text(x0 + 200.0f + 190.0f * (float)l, y, 17.0f, v, n == 0 ? roster_dim : roster_white, n == 0 ? 0.6f : 1.0f, 0);
    }
  }
  // The workshop tier and its raise (online only), drawn over the parts panel's right end.
  if (online_mode) {
    float x = tier_x;
    ws_panel(x, 328.0f, t, 150.0f);
    char16_t line[ITEM_COST_UNITS];
    char16_t* end = line + ITEM_COST_UNITS;
    fmt_int_bounded(wstr_copy_bounded(line, end, ws_cat(1375)), end, base_workshop_tier);
    roster_text(x + 14.0f, 338.0f, 20.0f, line, roster_white, 1.0f, 0);
    char16_t* p = fmt_int_bounded(wstr_copy_bounded(line, end, ws_cat(1323)), end, workshop_stocks_rule(139));
    // The second material's cost is left out of the line when its rule is 0, though the check
    // below still compares against it harmlessly.
    if (workshop_stocks_rule(140) != 0) p = fmt_int_bounded(wstr_copy_bounded(p, end, ws_cat(1376)), end, workshop_stocks_rule(140));
    p = fmt_int_bounded(wstr_copy_bounded(p, end, ws_cat(1377)), end, workshop_stocks_rule(141));
    fmt_int_bounded(wstr_copy_bounded(p, end, ws_cat(1378)), end, workshop_stocks_rule(142));
    ws_text_fit(x + 14.0f, 370.0f, 14.0f, 9.5f, t - 28.0f, line, roster_dim, 0);
    // The costs come from fixed rules, not from the tier, so each raise is priced alike. The
    // button also needs a tier below 20 and no request cooldown still running.
    int32_t can = base_materials[0] >= workshop_stocks_rule(139) && base_materials[1] >= workshop_stocks_rule(140) && base_materials[2] >= workshop_stocks_rule(141) &&
                  profile_money >= workshop_stocks_rule(142) && base_workshop_tier < 20 && net_request_cooldown <= 0.0f;
    if (ui_button(x + 14.0f, 396.0f, t - 28.0f, 40.0f, ws_cat(1379), can, 17.0f))
      net_send_action(PA_STOCK_ACTION, 0, 0);
    ws_text_fit(x + 14.0f, 446.0f, 12.0f, 9.0f, t - 28.0f, ws_cat(1380), roster_dim, 0);
  }
}

// ---- the stocks page (tab 5) ----

static uint32_t object_u32(const uint8_t* r, int32_t at) {
  // Bytes are joined lowest first. Each is widened to unsigned before shifting, because a high
  // byte shifted by 24 would not fit a signed int.
  return (uint32_t)r[at] | (uint32_t)r[at + 1] << 8 | (uint32_t)r[at + 2] << 16 | (uint32_t)r[at + 3] << 24;
}
// Counters are 4 bytes each from byte 20, so counter 4 is at byte 36 and the seven end at byte 47.
static int32_t object_counter(const uint8_t* r, int32_t i) { return (int32_t)object_u32(r, 20 + 4 * i); }
// Summed in 64 bits, since seven 32-bit counters can exceed an int32.
static int64_t object_sum(const uint8_t* r) {
  int64_t s = 0;
  for (int32_t i = 0; i < 7; i++) s += object_counter(r, i);
  return s;
}

// The player's production buildings: their count, and the ready one in reach with the
// largest counter sum (the first on ties), or -1.
int32_t base_production_pick(int32_t* count) {
  int32_t n = 0, best = -1;
  int64_t best_sum = 0;
  int32_t objects = math_imax(0, math_imin(world_object_count, WORLD_OBJECTS_MAX));
  for (int32_t i = 0; i < objects; i++) {
    const uint8_t* r = world_objects[i];
    if (object_u32(r, 0) != account_id || r[12] != WORLD_OBJECT_KIND_PRODUCTION) continue;
    n++;
    // Distance is the larger of the two axis differences: 3 cells across and 5 down count as 5.
    // The 64-bit subtraction cannot overflow on far-apart cells.
    int64_t dx = (int64_t)(int32_t)object_u32(r, 4) - ship_cell_x, dy = (int64_t)(int32_t)object_u32(r, 8) - ship_cell_y;
    if (dx < 0) dx = -dx;
    if (dy < 0) dy = -dy;
    int64_t d = dx > dy ? dx : dy;
    // The building has already been counted by now, so the count includes those out of reach or
    // with byte 14 at zero.
    if (d > workshop_stocks_rule(517) || r[14] == 0) continue;
    int64_t s = object_sum(r);
    // Testing best first lets a building with a sum of 0 be chosen; the strict comparison then
    // keeps the earlier one on ties.
    if (best < 0 || s > best_sum) best = i, best_sum = s;
  }
  *count = n;
  return best;
}

// One of four states is drawn, tested in this order: a building in reach offers collection, an
// order with state below 7 shows its status, owned buildings without one offer a new order, and no
// buildings leads to the outposts tab. The early returns keep these exclusive.
static void production_panel(float x0, float t) {
  int32_t n = 0, chosen = base_production_pick(&n);
  int64_t totals[3] = {0, 0, 0};
  static const int32_t k_counter[3] = {0, 1, 4};
  int32_t objects = math_imax(0, math_imin(world_object_count, WORLD_OBJECTS_MAX));
  for (int32_t i = 0; i < objects; i++) {
    const uint8_t* r = world_objects[i];
    // With a chosen building the totals are its own; otherwise they add up all of the player's
    // production buildings.
    if (chosen >= 0 ? i != chosen : (object_u32(r, 0) != account_id || r[12] != WORLD_OBJECT_KIND_PRODUCTION)) continue;
    for (int32_t k = 0; k < 3; k++) totals[k] += object_counter(r, k_counter[k]);
  }
  // Below 480 the panel takes two columns and their gap, so a column of 400 gives 812.
  float p = t >= 480.0f ? t : 2.0f * t + 12.0f;
  ws_panel(x0, 392.0f, p, 118.0f);
  roster_text(x0 + 20.0f, 406.0f, 24.0f, ws_txt(n > 1 && chosen < 0 ? 25727 : 25738), ws_accent, 1.0f, 0);
  char16_t line[160];
  char16_t* end = line + 160;
  if (n > 0) {
    static const int32_t k_labels[3] = {25690, 25700, 25715};
    char16_t* q = line;
    for (int32_t k = 0; k < 3; k++) {
      // The formatter takes an int32, so the 64-bit total is limited before the cast.
      int64_t v = totals[k] > 2147483647 ? 2147483647 : totals[k] < -2147483647 ? -2147483647 : totals[k];
      q = fmt_int_bounded(wstr_copy_bounded(q, end, ws_txt(k_labels[k])), end, (int32_t)v);
    }
    ws_text_fit(x0 + p - 20.0f, 411.0f, 17.0f, 10.0f, p - 190.0f, line, roster_white, 2);
  }
  bool online = net_state == NET_ONLINE;
  if (chosen >= 0) {
    // The button looks at the sum of all seven counters, not just the three in the line above.
    if (ui_button(x0 + 20.0f, 448.0f, p - 40.0f, 46.0f, ws_txt(25748), object_sum(world_objects[chosen]) > 0 && online, 19.0f))
      wui_send_object_msg(4, world_objects[chosen], 0, 0);
    return;
  }
  if (n > 0 && base_production_order.state < 7) {
    base_production_status_text(line, end);
    ws_text_fit(x0 + p / 2.0f, 460.0f, 17.0f, 10.0f, p - 40.0f, line, roster_white, 1);
    return;
  }
  if (n > 0) {
    int32_t type = -1;
    // Skips locked types and the airship's current one, then takes the highest per_type value. The
    // strict comparison gives ties to the lower type, and type stays -1 if none qualifies, which
    // sends the player to the shipyard tab instead.
    for (int32_t k = 0; k <= 6; k++) {
      if (!base_ship_type_unlocked(k) || k == profile_airship_type()) continue;
      if (type < 0 || base_production_order.per_type[k] > base_production_order.per_type[type]) type = k;
    }
    if (ui_button(x0 + 20.0f, 448.0f, p - 40.0f, 46.0f, ws_txt(25784), online, 19.0f)) {
      if (type >= 0) {
        base_send_production(1, type, 0);
      } else {
        base_tab = BASE_TAB_SHIPYARD;
        ui_notify(ws_txt(25801));
      }
    }
    return;
  }
  // Enabled without a connection too, because it only switches tabs.
  if (ui_button(x0 + 20.0f, 448.0f, p - 40.0f, 46.0f, ws_txt(25768), 1, 19.0f)) base_tab = BASE_TAB_OUTPOSTS;
}

void base_stocks_page(float x0, float width) {
  // Columns reach 480 at a width of 1464, the point where the production panel shrinks to a single
  // column.
  float t = math_clamp((width - 24.0f) / 3.0f, 0.0f, 560.0f);
  bool online = online_mode != 0;
  int32_t mask = base_stocks[13];
  static const int32_t k_word[3] = {0, 1, 12};
  static const int32_t k_have[3] = {25579, 25588, 25601};
  const int32_t have[3] = {world_fuel, profile_words[PROFILE_CURRENCY3], world_action_points};
  const int32_t cap[3] = {world_fuel_capacity(), base_supply_cap, world_action_point_cap};
  for (int32_t i = 0; i < 3; i++) {
    float x = x0 + (float)i * (t + 12.0f);
    int32_t e = base_stocks[k_word[i]], u = base_stock_unit(i);
    ws_panel(x, 134.0f, t, 246.0f);
    char16_t line[160];
    char16_t* end = line + 160;
    char16_t* p = wstr_copy_bounded(line, end, ws_cat(2210));
    p = wstr_copy_bounded(p, end, ws_cat(2211));
    wstr_copy_bounded(p, end, ws_txt(25564));
    ws_text_fit(x + 20.0f, 148.0f, 24.0f, 14.0f, t - 40.0f, line, ws_accent, 0);
    p = fmt_int_bounded(wstr_copy_bounded(line, end, ws_cat(2221)), end, e);
    p = wstr_copy_bounded(p, end, ws_cat(2222));
    p = fmt_int_bounded(wstr_copy_bounded(p, end, ws_cat(2224)), end, u);
    wstr_copy_bounded(p, end, ws_cat(2222));
    ws_text_fit(x + 20.0f, 186.0f, 19.0f, 11.5f, t - 40.0f, line, roster_white, 0);
    p = fmt_int_bounded(wstr_copy_bounded(line, end, ws_txt(k_have[i])), end, have[i]);
    fmt_int_bounded(wstr_copy_bounded(p, end, ws_txt(18124)), end, cap[i]);
    ws_text_fit(x + 20.0f, 214.0f, 17.0f, 11.5f, t - 40.0f, line, roster_dim, 0);
    // Margins of 20 on both sides and a gap of 10 leave the rest for two buttons: a column of 400
    // gives 175 each, the second starting at 205.
    float bw = (t - 50.0f) / 2.0f;
    // A button that asks the server leaves the three panels whole in that frame; the market's
    // button leaves the base.
    if (ui_button(x + 20.0f, 246.0f, bw, 42.0f, ws_cat(2212), online && e > 0, 17.0f)) base_send_stock_action(i);
    // The third stock has no market button. Its second button depends on the action points held,
    // not on the stock, so it can be active while the stock is empty.
    if (i == 2) {
      if (ui_button(x + 30.0f + bw, 246.0f, bw, 42.0f, ws_txt(25615), online && world_action_points > 0, 17.0f))
        base_send_stock_action(3);
    } else if (ui_button(x + 30.0f + bw, 246.0f, bw, 42.0f, ws_cat(1747), online && e > 0, 17.0f)) {
      // The shop's context and amount are set before the request goes out. The amount is one unit
      // or whatever is left: a stock of 30 with a unit of 50 gives 30. The return skips the
      // remaining panels, as the base has been left.
      battle_enter_world();
      wui_toolbar_window_opened(&wui_shop_open);
      wui_shop_open = 1;
      wui_shop_context = 1536 + i;
      wui_shop_amount = math_imin(e, u);
      wui_shop_request();
      return;
    }
    bool on = (mask >> i) & 1;
    // The whole mask is sent with this stock's bit flipped: mask 5 on the second stock gives 7,
    // sent as 0x87. The top bit keeps it apart from the plain actions 0 to 3. The local mask is
    // untouched, so the lamp changes only when word 13 does.
    if (ui_button(x + 20.0f, 300.0f, t - 40.0f, 42.0f, ws_txt(on ? 25625 : 25645), online, 17.0f))
      base_send_stock_action(((mask ^ (1 << i)) & 0x7f) | 0x80);
    // Drawn after the button so that the lamp lies on top of it.
    ws_fill(x + 34.0f, 314.0f, 14.0f, 14.0f, on ? 0.4f : 0.1f, on ? 0.95f : 0.15f, on ? 0.45f : 0.12f, 1.0f);
    if (base_stocks[14 + i] != 0) {
      fmt_int_bounded(wstr_copy_bounded(line, end, ws_txt(25666)), end, base_stocks[14 + i]);
      roster_text(x + 20.0f, 352.0f, 15.0f, line, roster_dim, 1.0f, 0);
    }
  }
  // A zero in rule 509 hides the production panel altogether.
  if (online && workshop_stocks_rule(509) != 0) production_panel(x0, t);
}

int32_t base_production_state() { return base_production_order.state; }

// Gives the type with the largest per_type value in the running order, the lowest type on ties, so
// values of 0, 3, 3 give type 1. It returns -1 when no order runs or all values are zero. Unlike
// the panel's choice, it ignores which types are unlocked.
int32_t base_production_type() {
  if (base_production_order.state >= 7) return -1;
  int32_t type = -1;
  for (int32_t k = 0; k <= 6; k++)
    if (base_production_order.per_type[k] != 0 && (type < 0 || base_production_order.per_type[k] > base_production_order.per_type[type]))
      type = k;
  return type;
}
