// The energy gauge under the minimap: in the online world the server can switch on an energy
// resource that regenerates by the minute and can be refilled for money. While it is below full
// the gauge shows it with a bar and a button that asks the server for a refill.
#include "app/app_main.h"
#include "app/update.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/pump.h"
#include "squad/squad.h"
#include "ui/ui.h"
#include "world/server_lists.h"
#include "worldui/world_hud.h"

int32_t wui_energy_enabled = 0;
int32_t wui_energy_base = 100;
float wui_energy_base_time = 0.0f;

namespace {

enum { TEXT_ENERGY = 33773, TEXT_REFILL = 33781, TEXT_MONEY_UNIT = 12959 };
// The rules values of the gauge (world values: 9 low mark, 10 points per minute, 11 price).
enum { RULE_LOW_MARK = 9, RULE_REGEN = 10, RULE_PRICE = 11 };

int32_t clamp_to_int(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v;
}

}  // namespace

int32_t wui_energy_value() {
  float elapsed = game_time - wui_energy_base_time;
  if (!(elapsed > 0.0f)) elapsed = 0.0f;
  // Whole points regained; a day's worth of any rate is already more than a full gauge.
  double regained = (double)elapsed * (double)world_rules_value(RULE_REGEN) / 60.0;
  int64_t gain = regained > 1e9 ? 1000000000 : regained < -1e9 ? -1000000000 : (int64_t)__builtin_floor(regained);
  int64_t e = (int64_t)wui_energy_base + gain;
  return e > 100 ? 100 : e < 0 ? 0 : (int32_t)e;
}

bool wui_energy_gauge_shown() { return online_mode && wui_energy_enabled && wui_energy_value() < 100; }

void wui_energy_on_close() { wui_energy_enabled = 0; }

void wui_energy_gauge(float scale) {
  if (!wui_energy_gauge_shown()) return;
  float s = scale;
  int32_t e = wui_energy_value();
  bool low = (int64_t)e < (int64_t)world_rules_value(RULE_LOW_MARK) + 10;
  ui_panel(20.0f * s, 286.0f * s, 204.0f * s, 62.0f * s, 0.9f);
  char16_t text[96];
  char16_t* end = text + sizeof text / sizeof text[0];
  char16_t* p = fmt_int_bounded(wstr_copy_bounded(text, end, data_text + TEXT_ENERGY), end, e);
  wstr_copy_bounded(p, end, u"%");
  if (low) ui_text(30.0f * s, 290.0f * s, 17.0f * s, text, 1.0f, 0.45f, 0.35f, 1.0f, 0);
  else ui_text(30.0f * s, 290.0f * s, 17.0f * s, text, 1.0f, 0.8f, 0.45f, 1.0f, 0);
  ui_fill_rect(140.0f * s, 297.0f * s, 76.0f * s, 6.0f * s, 0.08f, 0.06f, 0.05f, 0.9f);
  if (low) ui_fill_rect(140.0f * s, 297.0f * s, 0.76f * (float)e * s, 6.0f * s, 1.0f, 0.35f, 0.3f, 0.95f);
  else ui_fill_rect(140.0f * s, 297.0f * s, 0.76f * (float)e * s, 6.0f * s, 0.9f, 0.7f, 0.3f, 0.95f);
  // The label shows the price of a full gauge; one point's price is enough to ask.
  int32_t price = world_rules_value(RULE_PRICE);
  p = wstr_copy_bounded(text, end, data_text + TEXT_REFILL);
  p = fmt_int_bounded(p, end, clamp_to_int((int64_t)(100 - e) * price));
  wstr_copy_bounded(p, end, data_text + TEXT_MONEY_UNIT);
  if (ui_button(28.0f, 316.0f, 188.0f, 26.0f, text, profile_money >= price, 14.0f)) net_send_byte(MSG_ENERGY_ACTION, 1);
}
