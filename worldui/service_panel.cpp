// The timed service: a service the server runs for the player for a bought time. Once the server
// has sent its state, a toolbar icon in the second column opens a panel with the state, the
// price, the service's log of what it did and a start/stop button.
#include <cstring>

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/social.h"
#include "race/race.h"
#include "squad/base.h"
#include "worldui/chat.h"
#include "worldui/panel_text.h"
#include "worldui/toolbar_panels.h"
#include "worldui/worldui.h"

using namespace wpanel;

int32_t service_open = 0;

namespace {

// The minimap's block at the top left ends here, and the cell panel's column on the right starts
// this far from the right edge (10 units clear of it).
constexpr float LEFT_BLOCK = 456.0f;
constexpr float RIGHT_COLUMN = 430.0f;

enum {
  PANEL_W = 520,
  ROW_WIDTH = 480,
  TEXT_JUST_NOW = 59676,
  TEXT_MINUTES = 59690,
  TEXT_HOURS = 50706,
  TEXT_OUTPOSTS = 33644,
  TEXT_TIP_ACTIVE = 59700,
  TEXT_TIP_INACTIVE = 59778,
  TEXT_ACTIVE = 59862,
  TEXT_TITLE = 59870,
  TEXT_INACTIVE = 59906,
  TEXT_PLAN = 59916,
  TEXT_VALUE_A = 59932,
  TEXT_VALUE_B = 59948,
  TEXT_LEFT = 59972,
  TEXT_PRICE = 60014,
  TEXT_PRICE_UNIT = 60028,
  TEXT_OFFER = 60144,
  TEXT_LOG = 60258,
  TEXT_LOG_EMPTY = 60310,
  TEXT_FOOTNOTE = 60334,
  TEXT_WAIT = 56564,
  TEXT_STOP = 60474,
  TEXT_START = 60494,
  TEXT_AMOUNT = 58806,
  TEXT_SEPARATOR = 35958,
  RULE_PRICE = 2679,
};

// The service's three variants (language texts by byte position).
const int32_t k_variant_names[3] = {2 * 4960, 2 * 4976, 2 * 4992};

constexpr float GOLD[3] = {1.0f, 0.84f, 0.4f};

bool online() { return online_mode && net_state == NET_ONLINE; }

// One of several texts by an index held to the table.
int32_t pick(const int32_t* table, int32_t n, int32_t i) { return table[i < 0 ? 0 : i >= n ? n - 1 : i]; }

void pulse_square(float x, float y, float w, float h) {
  float s = ui_scale;
  ui_fill_rect(x * s, y * s, w * s, h * s, 0.3f, 1.0f, 0.5f, 0.5f + 0.3f * math_sin(3.0f * game_time));
}

char16_t* add(char16_t* p, char16_t* end, const char16_t* t) { return wstr_copy_bounded(p, end, t); }
char16_t* add_lang(char16_t* p, char16_t* end, int32_t byte_at) { return wstr_copy_bounded(p, end, lang(byte_at)); }
char16_t* add_num(char16_t* p, char16_t* end, int32_t v) { return fmt_int_bounded(p, end, v); }
char16_t* add_amount(char16_t* p, char16_t* end, int32_t a) { return add_num(add_lang(p, end, TEXT_AMOUNT), end, a); }

}  // namespace

// ---- texts ------------------------------------------------------------------------------------------

float wui_toolbar_column2_x(float width) { return race_column_shown ? width - 720.0f : width - 656.0f; }

char16_t* wui_append_minutes(char16_t* dst, char16_t* end, int32_t minutes) {
  if (minutes < 1) return add_lang(dst, end, TEXT_JUST_NOW);
  if (minutes < 60) return add_lang(add_num(dst, end, minutes), end, TEXT_MINUTES);
  return add_lang(add_num(dst, end, minutes / 60), end, TEXT_HOURS);
}

char16_t* wui_service_entry_text(char16_t* dst, char16_t* end, const ServiceEntry* e) {
  static const int32_t k_levels[3] = {58594, 58610, 58626};
  static const int32_t k_finds[3] = {58636, 58656, 58670};
  static const int32_t k_goods[8] = {57642, 57662, 58696, 57692, 58706, 58732, 58748, 58770};
  static const int32_t k_grades[3] = {22906, 22926, 842};
  int32_t p = e->param, a = e->value1, b = e->value2;
  char16_t* q = dst;
  switch (e->kind) {
    case 1: return add_lang(add_lang(q, end, 58822), end, pick(k_levels, 3, p));
    case 2: return add_lang(q, end, 58874);
    case 3:
      q = add_num(add_lang(q, end, 58922), end, a);
      q = add_num(add_lang(q, end, 58948), end, b);
      return add_lang(q, end, 58974);
    case 4: return add_num(add_lang(add_num(add_lang(q, end, 58992), end, a), end, 59026), end, b);
    case 5: return add_amount(add(add_lang(q, end, 59048), end, base_building_name(p)), end, a);
    case 6:
    case 21: return add_amount(add(add_lang(q, end, 59068), end, wui_object_kind_name(p)), end, a);
    case 7: return add(add_lang(q, end, 59090), end, wui_object_kind_name(p));
    case 8: return add(add_lang(q, end, 59134), end, wui_object_kind_name(p));
    case 9: return add_amount(add_lang(add_lang(q, end, 59156), end, pick(k_goods, 8, p)), end, a);
    case 10: {
      const char16_t* name = p < ITEM_TYPE_COUNT && data_item_types[p].name ? data_item_types[p].name : u"?";
      return add_amount(add(add_lang(q, end, 59186), end, name), end, a);
    }
    case 11: return add_amount(add_lang(add_lang(q, end, 59222), end, pick(k_grades, 3, p - 1)), end, a);
    case 12: return add_lang(add_lang(q, end, 59256), end, pick(k_grades, 3, p - 1));
    case 13: return add_num(add_lang(q, end, 59288), end, a);
    case 14: return add_amount(add_lang(q, end, 59354), end, a);
    case 15: return add_lang(q, end, 59400);
    case 16: return add_amount(add_lang(q, end, TEXT_OUTPOSTS), end, a);
    case 17: return add_lang(q, end, 59448);
    case 18: return add_lang(add_lang(q, end, 59528), end, pick(k_finds, 3, p));
    case 19: return add_lang(add_lang(add_lang(q, end, 59564), end, pick(k_levels, 3, p)), end, 59578);
    case 20: return add_lang(q, end, 59616);
    case 22: return add(add_lang(q, end, 59636), end, wui_object_kind_name(p));
    default: return add_lang(q, end, TEXT_WAIT);
  }
}

// ---- the request ------------------------------------------------------------------------------------

void wui_send_panel_command(int32_t a, int32_t value) {
  if (!online()) return;
  uint8_t m[8];
  net_send(m, msg_two_bytes(m, MSG_PANEL_COMMAND, a, value));
}

// ---- the icon and the panel --------------------------------------------------------------------------

namespace {

// The open panel under the icon at X; 1 when it took the frame's click.
int32_t service_body(float X, float W) {
  const NetService& sv = net_service;
  int32_t count = math_imax(0, math_imin(sv.count, SERVICE_ENTRIES_MAX));
  int32_t n = math_imax(1, count);
  bool active = sv.active != 0;
  float ex = active ? 0.0f : 22.0f;
  // Under the icon, between the minimap's block and the cell panel's column (on a 5:4 screen
  // narrower than its 520 units to fit there), and below the goal panel and the line under it
  // where the goal panel reaches over its left edge, as the air combat queue's panel stands.
  float pw = math_fmin((float)PANEL_W, W - LEFT_BLOCK - RIGHT_COLUMN);
  float x = math_fmax(8.0f, math_fmin(X - 464.0f, W - 958.0f));
  x = math_fmax(LEFT_BLOCK, math_fmin(x, W - RIGHT_COLUMN - pw));
  float h = 30.0f * (float)n + ex + 196.0f;
  float top = wui_toolbar_panel_top(x, pw, h, goal_panel_right + 8.0f > x ? wui_goal_top(W) + 160.0f : 84.0f);
  if (top < 0.0f) {  // an invitation or the race panel came over it
    service_open = 0;
    return 0;
  }
  // A long log reaches down beside the open chat's place in the lower left (from H - 490, to x 514):
  // there the panel stands right of it, 10 units clear, narrowed to the room left of the column.
  if (top + h > (float)screen_h / ui_scale - CHAT_OPEN_TOP - 10.0f && x < CHAT_RIGHT + 10.0f) {
    x = CHAT_RIGHT + 10.0f;
    pw = math_fmin(pw, W - RIGHT_COLUMN - x);
  }
  float dy = top - 84.0f;
  float narrower = (float)PANEL_W - pw;
  float s = ui_scale;
  ui_panel(x * s, top * s, pw * s, h * s, 0.94f);

  Line title;
  title.add(lang(TEXT_TITLE)).add(lang(active ? TEXT_ACTIVE : TEXT_INACTIVE));
  text_at(x + 16.0f, dy + 94.0f, 21.0f, title.text(), GOLD, 1.0f, 0);

  int32_t variant = sv.variant >= 0 && sv.variant < 3 ? sv.variant : 0;
  Line plan;
  plan.add(lang(TEXT_PLAN)).add(lang(k_variant_names[variant])).add(lang(TEXT_VALUE_A)).num(sv.value_a);
  plan.add(lang(TEXT_VALUE_B)).num(sv.value_b);
  text_at(x + 16.0f, dy + 126.0f, fit_size(plan.text(), 16.0f, 11.0f, pw - 32.0f), plan.text(), NORMAL, 1.0f, 0);

  Line state;
  if (active) {
    state.add(lang(TEXT_LEFT));
    state.p = wui_append_minutes(state.p, state.end, math_imax(1, sv.minutes_left));
  } else {
    state.add(lang(TEXT_PRICE)).num(math_imax(1, data_rules[RULE_PRICE])).add(lang(TEXT_PRICE_UNIT));
  }
  text_at(x + 16.0f, dy + 150.0f, 15.0f, state.text(), active ? GOOD : NORMAL, 1.0f, 0);
  if (!active) text_at(x + 16.0f, dy + 172.0f, 15.0f, lang(TEXT_OFFER), DIM, 1.0f, 0);

  text_at(x + 16.0f, dy + 178.0f + ex, 16.0f, lang(TEXT_LOG), TITLE, 1.0f, 0);
  if (count == 0) text_at(x + 24.0f, dy + 204.0f + ex, 15.0f, lang(TEXT_LOG_EMPTY), DIM, 1.0f, 0);
  for (int32_t i = 0; i < count; i++) {
    const ServiceEntry& e = sv.entries[i];
    Line row;
    row.p = wui_append_minutes(row.p, row.end, e.minutes_ago);
    row.add(lang(TEXT_SEPARATOR));
    row.p = wui_service_entry_text(row.p, row.end, &e);
    float size = fit_size(row.text(), 15.0f, 10.5f, (float)ROW_WIDTH - narrower);
    bool dim = e.kind == 19 || e.kind == 22;
    text_at(x + 24.0f, dy + 204.0f + 30.0f * (float)i + ex, size, row.text(), dim ? DIM : NORMAL, 1.0f, 0);
  }
  text_at(x + 16.0f, dy + 210.0f + 30.0f * (float)n + ex, 13.0f, lang(TEXT_FOOTNOTE), DIM, 1.0f, 0);

  const char16_t* label = lang(service_sent ? TEXT_WAIT : active ? TEXT_STOP : TEXT_START);
  if (ui_button(x + 16.0f, dy + 232.0f + 30.0f * (float)n + ex, 488.0f - narrower, 40.0f, label, !service_sent, 17.0f)) {
    wui_send_panel_command(1, active ? 0 : 1);
    service_sent = 1;
    return 1;
  }
  bool over = ui_mouse_over(x, top, pw, h) != 0;
  if (!ui_window_click(&wui_service_window)) return 0;
  if (!over) {
    service_open = 0;  // the click goes on to what lies under it
    return 0;
  }
  input_click = 0;
  return 1;
}

}  // namespace

UiWindow wui_service_window = {"timed service", [] { return service_open != 0; }, [] { service_open = 0; }, nullptr,
                               nullptr, 0, 0};

int32_t wui_service_panel(float scale, float width) {
  if (!online() || !service_known) {
    service_open = 0;
    return 0;
  }
  float W = width, X = wui_toolbar_column2_x(W);
  bool active = net_service.active != 0;
  if (active) {
    pulse_square(X - 2.0f, 18.0f, 60.0f, 76.0f);
    text_at(X + 28.0f, 78.0f, 13.0f, lang(TEXT_ACTIVE), GOOD, 1.0f, 1);
  }
  if (ui_icon_button(X, 20.0f, 10, lang(active ? TEXT_TIP_ACTIVE : TEXT_TIP_INACTIVE), 0)) {
    service_open = !service_open;
    if (service_open) {
      wui_toolbar_panel_opened(WUI_PANEL_SERVICE);
      service_sent = 0;
      wui_send_panel_command(0, 0);
    }
    return 1;
  }
  if (!service_open) return 0;
  if (objects_open) {
    service_open = 0;
    return 0;
  }
  ui_window_drawn(&wui_service_window);
  return service_body(X, W);
}
