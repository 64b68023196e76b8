// The server's short list of numbered services: up to eight rows, each a kind and a number, with
// one button that asks the server for that row's service. The request names the row's kind as
// received, not its place in the list.
#include "app/app_main.h"
#include "app/input.h"
#include "core/math.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/social.h"
#include "squad/airship.h"
#include "ui/ui.h"
#include "worldui/panel_text.h"
#include "worldui/trade_panels.h"
#include "worldui/worldui.h"

using namespace wpanel;

int32_t wui_list70_open = 0;

namespace {

enum { LIST_ACTION_SERVICE = 1, KIND_TEXTS = 7 };
const int32_t KIND_NAMES[KIND_TEXTS] = {1789, 1786, 2517, 2518, 2519, 2520, 2521};
const int32_t KIND_TEXTS_OF[KIND_TEXTS] = {-1, 1787, 2522, 2522, 2523, 2524, 2524};

void text(float x, float y, float size, const char16_t* t, const float* rgb, int32_t align = 0) {
  text_at(x, y, size, t, rgb, 1.0f, align);
}

}  // namespace

// The panel holds the screen while it is open; a row's button that takes the click leaves the
// other rows and the note under them drawn in that frame.
UiWindow wui_row_list_window = {"row list", [] { return wui_list70_open != 0; }, [] { wui_list70_open = 0; }, nullptr,
                                nullptr, 0, 0};

int32_t wui_row_list_panel(float scale, float width) {
  ui_window_drawn(&wui_row_list_window);
  float C = width / 2.0f;
  int32_t n = math_imax(0, math_imin(net_row_list.count, ROW_LIST_MAX));
  float h = 96.0f * (float)n + 170.0f;
  // Eight rows make the panel taller than the room below 170: it rises to end above the screen's
  // bottom edge; fewer rows leave it where it stands.
  float top = math_fmin(170.0f, (float)screen_h / scale - h - 12.0f);
  ui_panel((C - 380.0f) * scale, top * scale, 760.0f * scale, h * scale, 0.96f);
  ui_fill_rect((C - 380.0f) * scale, top * scale, 760.0f * scale, 4.0f * scale, 1.0f, 0.78f, 0.3f, 1.0f);
  text(C - 360.0f, top + 12.0f, 30.0f, cat(1788), TITLE);
  if (ui_button(C + 240.0f, top + 10.0f, 124.0f, 34.0f, cat(1338), 1, 15.0f)) {
    wui_list70_open = 0;
    input_click = 0;
    return 1;
  }
  for (int32_t i = 0; i < n; i++) {
    int32_t kind = net_row_list.kinds[i];
    int32_t shown = kind < KIND_TEXTS ? kind : 0;
    float y = top + 64.0f + 96.0f * (float)i;
    ui_fill_rect((C - 360.0f) * scale, y * scale, 720.0f * scale, 88.0f * scale, 0.05f, 0.08f, 0.12f, 0.85f);
    text(C - 344.0f, y + 8.0f, 22.0f, cat(KIND_NAMES[shown]), TITLE);
    if (shown == 1) {
      Line l;
      l.add(cat(1790)).num(base_server_counter);
      text(C - 160.0f, y + 13.0f, 15.0f, l.text(), INFO);
    }
    if (KIND_TEXTS_OF[shown] >= 0) {
      const float* c = DIM;
      ui_text_wrapped(C - 344.0f, y + 40.0f, 480.0f, 14.0f, cat(KIND_TEXTS_OF[shown]), c[0], c[1], c[2]);
    }
    Line v;
    v.num(net_row_list.values[i]).add(cat(1791));
    text(C + 180.0f, y + 10.0f, 24.0f, v.text(), GOOD, 2);
    if (ui_button(C + 194.0f, y + 24.0f, 150.0f, 40.0f, cat(1746), net_state == NET_ONLINE, 17.0f)) {
      uint8_t m[8];
      msg_list_action(m, LIST_ACTION_SERVICE, kind);
      net_send(m, 8);
    }
  }
  ui_text_wrapped(C - 356.0f, top + 96.0f * (float)n + 106.0f, 712.0f, 14.0f, cat(1792), DIM[0], DIM[1], DIM[2]);
  return 1;
}
