// The server site dialog in the WORLD screen's right-hand column: what a site the server lists
// is, what it yields and how often, its level with the level-up button, the income tier with its
// upgrade and the cell bonus with its upgrade, and a button that turns the camera to the part of
// the site that can be attacked. Every upgrade is a request to the server; the dialog raises its
// local copy at once so that one click is never sent twice. The income helpers here also serve
// the cell panel's lines of the player's own buildings.
#include "worldui/site_dialog.h"

#include "app/app_main.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "core/math.h"
#include "core/text.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/server_tables.h"
#include "render/camera.h"
#include "sound/sound.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "ui/screens.h"
#include "world/cell_model.h"
#include "world/scene/overlays.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "worldui/panel_text.h"

using namespace wpanel;

float wui_look_until = -1.0f;

namespace {

enum { SITE_LEVEL_TOP = 10, FACTOR_POINTS_MAX = 40 };
// The unit kind a site's next level adds to its garrison, by its current level 0..9.
const int32_t k_garrison_kind[SITE_LEVEL_TOP] = {5, 5, 11, 5, 7, 11, 15, 10, 16, 24};
// Language-block texts of the dialog (byte positions).
enum { L_TIER_NEXT = 50018, L_TIER_TOP = 50028, L_TIER_MONEY = 50066, L_TIER_GOLD = 50098, L_LOOK = 50118 };

int32_t clamp_int(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }
int32_t second_currency() { return profile_get()[PROFILE_CURRENCY2]; }
int32_t money() { return profile_get()[PROFILE_MONEY]; }
bool site_dialog_online() { return net_state == NET_ONLINE; }
const char16_t* unit_name(int32_t kind) {
  return kind >= 0 && kind < UNIT_KIND_COUNT && data_unit_types[kind].name ? data_unit_types[kind].name : u"";
}
// The unit of an amount kind after a count given in hundredths.
const char16_t* amount_name(int32_t kind, int64_t hundredths) { return ui_amount_kind_text(kind, clamp_int(hundredths)); }

void text_line(float x, float y, float size, const char16_t* t, float r, float g, float b) {
  const float rgb[3] = {r, g, b};
  text_at(x, y, size, t, rgb, 1.0f, 0);
}

// Appends "+", an amount in hundredths, the kind's name and " every N min".
Line& yield_line(Line& l, int32_t kind, int64_t hundredths, int32_t interval_kind, int32_t tier) {
  char16_t n[24];
  n[0] = 0;
  wui_append_hundredths(n, clamp_int(hundredths));
  const char16_t* name = amount_name(kind, hundredths);
  // The names are units that bring their own blank; one that comes without it gets one.
  l.add(u"+").add(n);
  if (name[0] != 0 && name[0] != u' ') l.add(u" ");
  return l.add(name).add(cat(1173)).num(wui_income_interval(interval_kind, tier)).add(cat(846));
}

}  // namespace

// ---- income -----------------------------------------------------------------------------------

int32_t wui_income_percent(int32_t tier) {
  if (tier < 2) return 100;
  return clamp_int(100 + (int64_t)(tier - 1) * data_rules[1430]);
}

int32_t wui_income_interval_base(int32_t kind) {
  int32_t rule;
  switch (kind) {
    case 0: rule = 175; break;
    case 1: rule = 185; break;
    case 4: rule = 183; break;
    case 5: rule = 187; break;
    case 6: rule = 186; break;
    case 7: rule = 2470; break;
    default: return data_rules[197];
  }
  return math_imax(1, data_rules[rule]);
}

int32_t wui_income_interval(int32_t kind, int32_t tier) {
  int32_t base = wui_income_interval_base(kind);
  if (tier < 2) return base;
  int64_t v = ((int64_t)base * (100 - (int64_t)(tier - 1) * data_rules[1431]) + 50) / 100;
  return clamp_int(v < 1 ? 1 : v);
}

char16_t* wui_append_hundredths(char16_t* dst, int32_t value) {
  char16_t* p = fmt_int(dst, value / 100);
  int32_t rest = value % 100;
  if (rest < 0) rest = -rest;
  if (rest > 9) {
    *p++ = *fmt_decimal_mark(cfg_language);
    *p++ = (char16_t)(u'0' + rest / 10);
    *p = 0;
  }
  return p;
}

char16_t* wui_income_text(char16_t* dst, int32_t kind, int32_t tier) {
  int64_t base = kind == 4 ? math_imax(1, data_rules[182]) : kind == 7 ? data_rules[2471] : 1;
  int64_t amount = base * wui_income_percent(tier);
  Line l;
  yield_line(l, kind, amount, kind, tier);
  // The callers keep room for three catalogue texts and two numbers.
  return wstr_copy_bounded(dst, dst + 3 * CATALOG_SLOT_UNITS + 40, l.text());
}

// ---- the camera turn --------------------------------------------------------------------------

void wui_look_at_cell(int32_t x, int32_t y) {
  int64_t dx = axis_delta(x, ship_cell_x), dy = axis_delta(y, ship_cell_y);
  int64_t d = math_imax((int32_t)(dx < 0 ? -dx : dx), (int32_t)(dy < 0 ? -dy : dy));
  // Up to 7 cells the camera looks at the cell itself; beyond, at the point 10.5 units away in
  // its direction, so that the view never leaves the land drawn around the airship.
  double f = d <= 7 ? 1.5 : 10.5 / (double)d;
  cam_focus_x = (float)(11.0 + (double)dx * f);
  cam_focus_z = (float)(11.0 + (double)dy * f);
  wui_look_until = game_time + 10.0f;
}

// ---- the dialog -------------------------------------------------------------------------------

int32_t wui_site_tier(const ServerSite* site) {
  int32_t top = data_rules[1427];
  if (top < 1 || site->client_byte == 0 || (site->flags & 0x80)) return 0;
  return math_imin(site->client_byte, top);
}

int32_t wui_site_level_price(const ServerSite* site) {
  int32_t level = site->level;
  // Sites of the flat rule cost the same step in gold for every level, as the outposts' second
  // level does.
  if (site->flags & 0x80) return clamp_int((int64_t)(level + 1) * data_rules[527]);
  return wui_site_level_cost(level);
}

float wui_site_dialog(const ServerSite* cs, float scale, float width) {
  // The dialog raises the shown values of the record it draws (the next list replaces them).
  ServerSite* site = const_cast<ServerSite*>(cs);
  const float W = width;
  const float tx = W - 404.0f;
  const int32_t x = site->x, y = site->y;
  const int32_t top = data_rules[1427];
  const int32_t t = wui_site_tier(site);
  const float m = t == 0 ? 0.0f : t < top ? 82.0f : 34.0f;
  int64_t o = 1;
  if (site->kind == 2) {
    int32_t points = math_imin(FACTOR_POINTS_MAX, world_poi_kind_near(x, y) + world_cell_danger(x, y));
    o = (int64_t)points * data_rules[202] + data_rules[201];
  }
  const int64_t k = (site->flags & 2) ? 2 : 1;
  int32_t px = 0, py = 0, mark = 0;
  const bool part = world_site_active_part(site, &px, &py, &mark);
  const int32_t b = world_marker_index_at(x, y);
  const float part_h = part ? 44.0f : 0.0f;
  const float no_bonus = b < 0 ? 100.0f : 0.0f;

  ui_panel((W - 420.0f) * scale, 92.0f * scale, 396.0f * scale, (364.0f + m + part_h - no_bonus) * scale, 0.9f);

  // Name, yield, status and timer.
  Line name;
  name.add(cat(857 + (site->kind & 3)));
  if (t > 0) name.add(cat(2129)).num(t);
  text_line(tx, 102.0f, 25.0f, name.text(), 1.0f, 1.0f, 1.0f);
  int64_t yield = 0;
  if (site->flags & 1) yield = (int64_t)wui_income_percent(t) * o * k;
  Line income;
  yield_line(income, site->kind & 3, yield, site->kind, t);
  text_at(tx, 138.0f, 19.0f, income.text(), GOOD, 1.0f, 0);
  if (!(site->flags & 1)) text_at(tx, 166.0f, 16.0f, cat(1174), WARN, 1.0f, 0);
  else text_at(tx, 166.0f, 16.0f, cat((site->flags & 0x40) ? 1175 : (site->flags & 2) ? 1176 : 1177), GOOD, 1.0f, 0);
  Line timer;
  if (site->timer_kind != 0) {
    float left = (float)site->value * 60.0f - (game_time - server_sites_time);
    timer.add(cat(site->timer_kind == 1 ? 1178 : 1179)).duration(left > 0.0f ? (int32_t)left : 0);
  } else {
    timer.add(cat(1180));
  }
  text_line(tx, 194.0f, 17.0f, timer.text(), 1.0f, 0.65f, 0.25f);

  // Level and its button.
  Line level;
  level.add(cat(1181)).num(site->level).add(u" / 10");
  text_at(tx, 226.0f, 18.0f, level.text(), NORMAL, 1.0f, 0);
  const int32_t price = wui_site_level_price(site);
  Line raise;
  raise.add(cat(1182));
  if (site->level < SITE_LEVEL_TOP) raise.add(unit_name(k_garrison_kind[site->level])).add(cat(1130)).checked(price, second_currency());
  else raise.add(cat(1183));
  int32_t can_raise = site->level < SITE_LEVEL_TOP && second_currency() >= price && site_dialog_online();
  if (ui_button(tx, 256.0f, 364.0f, 38.0f, raise.text(), can_raise, 18.0f)) {
    uint8_t msg[13];
    net_send(msg, msg_site_level_up(msg, x, y, site->level + 1, base_building_level(0)));
    site->level = (uint8_t)(site->level + 1);
    profile_goal_advance(11, 1, 0);
    snd_tone(700.0f, 1000.0f, 0.15f, 0.2f, WAVEFORM_SQUARE);
  }

  // Income tier.
  if (t > 0) {
    if (t < top) {
      const int32_t next = t + 1;
      Line l;
      l.add(lang(L_TIER_NEXT)).num(next).add(u": ");
      yield_line(l, site->kind & 3, (int64_t)wui_income_percent(next) * o * ((site->flags & 1) ? k : 1), site->kind, next);
      text_at(tx, 306.0f, 17.0f, l.text(), INFO, 1.0f, 0);
      const int32_t cost_money = clamp_int((int64_t)t * data_rules[1428]);
      const int32_t cost_gold = clamp_int((int64_t)t * data_rules[1429]);
      Line label;
      label.add(lang(L_TIER_MONEY)).checked(cost_money, money()).add(lang(L_TIER_GOLD)).checked(cost_gold, second_currency());
      int32_t enabled = money() >= cost_money && second_currency() >= cost_gold && site_dialog_online() && net_request_cooldown <= 0.0f;
      if (ui_button(tx, 332.0f, 364.0f, 38.0f, label.text(), enabled, 18.0f)) {
        wui_send_building_upgrade(x, y, next);
        site->client_byte = (uint8_t)next;
        snd_tone(500.0f, 1100.0f, 0.15f, 0.2f, WAVEFORM_SQUARE);
      }
    } else {
      text_at(tx, 306.0f, 17.0f, lang(L_TIER_TOP), INFO, 1.0f, 0);
    }
  }

  // Cell bonus.
  const float y0 = 92.0f + m;
  if (b >= 0 && cell_bonus_level) {
    const int32_t L = cell_bonus_level[b];
    const int32_t top_bonus = data_rules[236];
    Line bonus;
    bonus.add(cat(1184)).num(L).add(u" / ").num(top_bonus);
    text_at(tx, y0 + 218.0f, 18.0f, bonus.text(), NORMAL, 1.0f, 0);
    Line percent;
    percent.add(cat(1185)).num(cell_bonus_percent[b]).add(u"%");
    text_at(tx, y0 + 246.0f, 17.0f, percent.text(), GOOD, 1.0f, 0);
    const int32_t gold = clamp_int((int64_t)(L + 1) * data_rules[237]);
    const int32_t material = clamp_int((int64_t)(L + 1) * data_rules[238]);
    Line label;
    label.add(cat(1186)).checked(gold, second_currency()).add(cat(1187)).checked(material, math_imin(base_materials[0], base_materials[1]));
    int32_t enabled = L < top_bonus && second_currency() >= gold && base_materials[0] >= material && base_materials[1] >= material &&
                      site_dialog_online() && net_request_cooldown <= 0.0f;
    if (ui_button(tx, y0 + 278.0f, 364.0f, 38.0f, label.text(), enabled, 16.0f)) {
      wui_send_production_order(x, y, L + 1);
      cell_bonus_level[b] = L + 1;
    }
    text_at(tx, y0 + 324.0f, 14.0f, cat(1188), GREY, 1.0f, 0);
  } else {
    text_at(tx, y0 + 218.0f, 16.0f, cat(1189), DIM, 1.0f, 0);
  }

  // The camera turn to the part that can be attacked.
  if (part && ui_button(tx, y0 + (b < 0 ? 262.0f : 362.0f), 364.0f, 36.0f, lang(L_LOOK), 1, 17.0f)) wui_look_at_cell(px, py);
  return 92.0f + m + 372.0f + part_h - no_bonus;
}
