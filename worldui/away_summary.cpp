// The away summary: when the player comes back to the world the server may tell him what
// happened meanwhile (MSG_LIST170): how long he was away, the changes of his seven holdings and
// up to twelve events, of which the first six are shown. Any click closes the popup; a click on
// an event with a place turns the camera there.
#include "app/app_main.h"
#include "app/input.h"
#include "core/math.h"
#include "core/text.h"
#include "net/msg_read.h"
#include "net/social.h"
#include "ui/hud.h"
#include "ui/ui.h"
#include "world/ship.h"
#include "worldui/holdings.h"
#include "worldui/panel_text.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

using namespace wpanel;

int32_t wui_events_summary_open = 0;

namespace {

enum { EVENTS_SHOWN = 6, CHANGES = 7, KINDS = 25 };

// The catalogue offset (from 2260) of a kind's counted text; -1 none.
const int8_t k_kind_table[KINDS] = {0, 0, 1, 2, 3, -1, -1, -1, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

const float k_gold[3] = {1.0f, 0.86f, 0.45f};
const float k_gain[3] = {0.45f, 0.95f, 0.5f};
const float k_loss[3] = {1.0f, 0.42f, 0.36f};
const float k_neutral[3] = {0.7f, 0.74f, 0.8f};
const float k_text[3] = {0.9f, 0.93f, 0.98f};

int32_t change(int32_t k) { return (int32_t)data_read_u32(net_list170.bytes + 4 * k); }

void rect(float x, float y, float w, float h, const float* c, float a) {
  float s = ui_scale;
  ui_fill_rect(x * s, y * s, w * s, h * s, c[0], c[1], c[2], a);
}

// The time away: minutes, the catalogue's separator and two-digit seconds from a minute on.
void away_text(Line& l, uint32_t seconds) {
  int64_t s = seconds;
  if (s >= 60) {
    l.num((int32_t)(s / 60)).add(net_cat(2236));
    if (s % 60 < 10) l.add(u"0");
    l.num((int32_t)(s % 60));
  } else {
    l.num((int32_t)s);
  }
  l.add(net_cat(2237));
}

}  // namespace

int32_t wui_summary_loss_kind(int32_t k) {
  switch (k) {
    case 2: case 4: case 6: case 7: case 8: case 10: case 11: case 13: case 15: case 17: case 18: case 24: return 1;
    default: return 0;
  }
}

char16_t* wui_summary_event_text(char16_t* dst, char16_t* end, int32_t k, int32_t c, int32_t v) {
  if (k <= 0 || k >= KINDS) return dst;
  if (k == 23) return wstr_copy_bounded(dst, end, net_lang(61932));
  if (k == 24) return wstr_copy_bounded(dst, end, net_lang(61992));
  if (k >= 19) {
    static const int32_t k_texts[4] = {62220, 62070, 62122, 62174};
    return fmt_int_bounded(wstr_copy_bounded(dst, end, net_lang(k_texts[k - 19])), end, v);
  }
  int32_t t = k_kind_table[k];
  if (c >= 2 && t >= 0 && (k <= 4 || k == 8 || k == 9))
    return fmt_int_bounded(wstr_copy_bounded(dst, end, net_cat(2260 + t)), end, c);
  int32_t slot = k == 16 ? 2652 : k == 17 ? 2646 : k == 18 ? 2647 : 2244 + k;
  return wstr_copy_bounded(dst, end, net_cat(slot));
}

// The summary lies over the world screen and takes every key (Esc closes it). The server's list can
// come in any state: it is kept until the world screen draws it.
UiWindow wui_summary_window = {"events summary", [] { return wui_events_summary_open != 0; },
                               [] { wui_events_summary_open = 0; }, nullptr, nullptr,
                               UI_WINDOW_KEPT | UI_WINDOW_MODAL, 0};

void wui_events_summary() {
  const NetList170& l = net_list170;
  // The world screen beneath was drawn without the click: the popup's layer lies over it.
  ui_click_modal_layer();
  ui_window_drawn(&wui_summary_window);
  float s = ui_scale;
  if (s <= 0.0f) return;
  float C = (float)screen_w / s / 2.0f;
  int32_t n = l.count < 0 ? 0 : l.count > EVENTS_SHOWN ? EVENTS_SHOWN : l.count;
  int32_t m = 0;
  for (int32_t k = 0; k < CHANGES; k++) m += change(k) != 0;

  float width = n > 0 ? 900.0f : 560.0f;
  float left = C - width / 2.0f;
  float column = n > 0 ? (m > 0 ? 230.0f : 0.0f) : 544.0f;
  float height = m == 0 && n == 0 ? 100.0f : math_fmax(32.0f * (float)m, 48.0f * (float)n) + 88.0f;

  ui_panel(left * s, 136.0f * s, width * s, height * s, 0.95f);
  const float strip[3] = {1.0f, 0.8f, 0.3f};
  rect(left, 136.0f, width, 4.0f, strip, 1.0f);
  text_at(left + 22.0f, 152.0f, 28.0f, net_cat(2235), k_gold, 1.0f, 0);
  Line away;
  away_text(away, l.value);
  text_at(left + width - 22.0f, 156.0f, 22.0f, away.text(), k_text, 1.0f, 2);
  rect(left + 16.0f, 194.0f, width - 32.0f, 2.0f, strip, 0.6f);

  int32_t j = 0;
  for (int32_t k = 0; k < CHANGES; k++) {
    int64_t v = change(k);
    if (v == 0) continue;
    float y = 210.0f + 32.0f * (float)j++;
    text_at(left + 26.0f, y, 19.0f, net_cat(2238 + k), k_text, 1.0f, 0);
    char16_t amount[16];
    char16_t* p = wstr_copy_bounded(amount, amount + 16, v > 0 ? u"+" : u"-");
    int64_t a = v < 0 ? -v : v;
    // |INT32_MIN| does not fit an int32: its digits are written as two parts.
    if (a > INT32_MAX) p = fmt_int_bounded(fmt_int_bounded(p, amount + 16, (int32_t)(a / 10)), amount + 16, (int32_t)(a % 10));
    else fmt_int_bounded(p, amount + 16, (int32_t)a);
    text_at(left + column - 14.0f, y, 20.0f, amount, v > 0 ? k_gain : k_loss, 1.0f, 2);
  }
  if (n > 0 && m > 0) rect(left + column + 6.0f, 210.0f, 2.0f, height - 96.0f, k_neutral, 0.5f);

  int32_t hovered = -1;
  float x0 = left + column + 22.0f, row_w = width - column - 38.0f;
  for (int32_t i = 0; i < n; i++) {
    const List170Entry& e = l.entries[i];
    int32_t kind = e.a < KINDS ? e.a : 0;
    float y = 204.0f + 48.0f * (float)i;
    bool over = e.flag && ui_mouse_in(x0, y, row_w, 42.0f);
    if (over) {
      hovered = i;
      ui_hover = 1;
    }
    const float dark[3] = {0.06f, 0.08f, 0.11f};
    rect(x0, y, row_w, 42.0f, dark, over ? 0.45f : 0.7f);
    rect(x0, y, 4.0f, 42.0f, wui_summary_loss_kind(kind) ? k_loss : kind == 14 ? k_neutral : k_gain, 1.0f);
    float room = row_w - 16.0f - 28.0f;
    if (e.flag) {
      Line dir;
      dir.direction(axis_delta((int32_t)e.v2, ship_cell_x), axis_delta((int32_t)e.v3, ship_cell_y));
      text_at(x0 + row_w - 28.0f, y + 12.0f, 16.0f, dir.text(), k_neutral, 1.0f, 2);
      room -= width_of(16.0f, dir.text()) + 12.0f;
    }
    Line t;
    t.p = wui_summary_event_text(t.p, t.end, kind, e.b, (int32_t)e.v1);
    text_at(x0 + 16.0f, y + 11.0f, fit_size(t.text(), 18.0f, 10.0f, room), t.text(), k_text, 1.0f, 0);
  }

  if (!ui_window_click(&wui_summary_window)) return;
  input_click = 0;
  wui_events_summary_open = 0;
  if (hovered >= 0) wui_focus_cell((int32_t)l.entries[hovered].v2, (int32_t)l.entries[hovered].v3);
}
