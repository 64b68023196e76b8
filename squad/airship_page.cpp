// The airship page of the airship base: the current type with its stats and the marked soldier,
// the way into the airship's veteran record, the six module upgrades, the airship's buildings
// and level, and the air tactics that the server uses in air combat.
#include <cstring>

#include "app/app_main.h"
#include "app/input.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "squad/airship.h"
#include "squad/airship_draw.h"
#include "squad/base.h"
#include "squad/roster.h"
#include "squad/roster_draw.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/world.h"

// Draws one frame of the page and handles its clicks in the same pass. base_airship_page picks a
// short or tall layout and gives the whole frame to the veteran view when that is open. Otherwise
// it draws the panel from the top down, then the module rows or a building list, and the tactics
// panel last. Prices and gates are small functions of a level and data_rules. The module and level
// buttons send a request and leave the stored level alone, while a tactic is stored here first and
// then sent.
int32_t base_airship_subtab = 0;
int32_t base_airship_level = 0;
// One choice from 0 to 2 per byte, at index 2 * section + group as tactics_panel counts them. The
// array is kept apart so that the initialiser below and base_airship_reset start from the same
// values.
static constexpr uint8_t k_air_tactics_start[4] = {0, 1, 1, 1};
// Copied element by element because an array cannot be initialised from another array.
uint8_t base_air_tactics[4] = {k_air_tactics_start[0], k_air_tactics_start[1], k_air_tactics_start[2],
                               k_air_tactics_start[3]};

// Restores the level and the tactics; the sub-tab chosen on the page survives a reset.
void base_airship_reset() {
  base_airship_level = 0;
  std::memcpy(base_air_tactics, k_air_tactics_start, sizeof base_air_tactics);
}

// Indexed by module like base_stock_counters, so the name in a row's cost line and the counter
// tested against the gate must stay in the same order.
static const int32_t k_gate_names[AIRSHIP_MODULES] = {12419, 12425, 12432, 12447, 12455, 12460};
static const float k_airship_page_text[3] = {0.88f, 0.93f, 1.0f};
static const float k_airship_page_dim[3] = {0.6f, 0.66f, 0.7f};
static const float k_gold[3] = {1.0f, 0.8f, 0.35f};

// Gates the module and tactic buttons: they stay disabled offline, while not connected, and until
// the request cooldown has run out.
static bool requests_open() { return online_mode && net_state == NET_ONLINE && net_request_cooldown <= 0.0f; }

// ---- module economy ---------------------------------------------------------------------------

int32_t base_airship_level_value(int32_t level) {
  // The product is formed in 64 bits, but the sum is cut back to 32 bits without a clamp, unlike
  // the money cost below.
  return (int32_t)((int64_t)level * data_rules[1148] + data_rules[301]);
}

// Price of going from level to level + 1. The membership bonus takes off 3 percent per point, and
// dividing last means rounding down only once. With a bonus of 5, level 3 and a rule value of 200
// it is 85 * 4 * 200 / 100 = 680. The 64-bit product is clamped to 0..2147483647.
int32_t base_airship_module_money_cost(int32_t level) {
  int64_t c = (int64_t)(100 - 3 * world_membership_bonus_byte(4)) * (level + 1) * data_rules[49] / 100;
  return c > 2147483647 ? 2147483647 : c < 0 ? 0 : (int32_t)c;
}

// No parts below the threshold level, then one more per level: with a threshold of 5, level 4
// costs 0, level 5 costs 1 and level 9 costs 5.
int32_t base_airship_module_parts_cost(int32_t level) {
  return level >= data_rules[50] ? level - data_rules[50] + 1 : 0;
}

// The stock counter needed for the next upgrade, rising by one every data_rules[128] levels. With
// a base of 2 and a step of 3, levels 0 to 2 need 2 and levels 3 to 5 need 3. The lower bound of 1
// keeps a zero rule from dividing by zero.
int32_t base_airship_module_gate(int32_t level) {
  return data_rules[127] + level / math_imax(1, data_rules[128]);
}

// Only module 2 depends on the type: it needs a non-zero base stat 6. The other modules are usable
// on every type.
int32_t base_airship_module_usable(int32_t t, int32_t s) {
  return s != 2 || base_airship_base_stat(t, 6) != 0;
}

// ---- the page ---------------------------------------------------------------------------------

static char16_t* append_tenths(char16_t* p, char16_t* end, int32_t v) { return base_fmt_tenths(p, end, v); }

static void stats_lines(int32_t t, float x, float y0) {
  int32_t s[AIRSHIP_STATS];
  base_airship_stats(t, s);
  char16_t line[AIRSHIP_TEXT_UNITS];
  char16_t* end = line + AIRSHIP_TEXT_UNITS;
  char16_t* p = wstr_copy_bounded(line, end, base_lt(28257));
  p = fmt_int_bounded(p, end, s[0]);
  p = fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(2065)), end, s[1]);
  p = fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(2063)), end, s[4]);
  p = fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(2066)), end, s[3]);
  // A type whose stat 6 is zero gets neither this figure nor stat 7, which belongs with it.
  if (s[6] != 0) {
    p = fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(2034)), end, s[6]);
    fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(2061)), end, s[7]);
  }
  base_fit_text(x + 18, y0, 17, 11.5f, 524, line, k_airship_page_text);
  // The buffer is reused, so the first line has to be drawn before this point.
  p = wstr_copy_bounded(line, end, base_cat(2033));
  p = fmt_int_bounded(p, end, s[2]);
  p = append_tenths(wstr_copy_bounded(p, end, base_lt(28176)), end, s[5]);
  p = wstr_copy_bounded(p, end, base_cat(2183));
  // s[5] is held in tenths, so the product is divided by 10, with 5 added to round to nearest: 25
  // * 13 = 325 gives 33. The 64-bit product avoids overflow.
  p = fmt_int_bounded(wstr_copy_bounded(p, end, base_lt(28265)), end, (int32_t)(((int64_t)s[2] * s[5] + 5) / 10));
  // Type 1 gets 10 points on top of stat 3, and the result is capped at 75: 68 becomes 75 for type
  // 1 and stays 68 for the others.
  p = fmt_int_bounded(wstr_copy_bounded(p, end, base_lt(28227)), end, math_imin(s[3] + (t == 1 ? 10 : 0), 75));
  wstr_copy_bounded(p, end, u"%");
  base_fit_text(x + 18, y0 + 20, 17, 11.5f, 524, line, k_airship_page_text);
}

static float marked_member_line(float x, float y) {
  char16_t line[AIRSHIP_TEXT_UNITS];
  char16_t* end = line + AIRSHIP_TEXT_UNITS;
  int32_t m = squad_find_marked();
  // An index outside the roster counts as no marked soldier and shows a fixed text, so
  // squad_roster is never read out of bounds.
  if (m < 0 || m >= SQUAD_ROSTER_MAX) {
    wstr_copy_bounded(line, end, base_cat(2070));
  } else {
    const Unit& u = squad_roster[m];
    // An unknown kind falls back to 0, as it indexes data_unit_types.
    int32_t kind = u.kind >= 0 && u.kind < UNIT_KIND_COUNT ? u.kind : 0;
    char16_t* p = wstr_copy_bounded(line, end, base_cat(2067));
    p = wstr_copy_bounded(p, end, u.name);
    p = wstr_copy_bounded(p, end, u", ");
    p = wstr_copy_bounded(p, end, data_unit_types[kind].name);
    // Levels are stored from 0 and shown from 1; the clamp comes before the + 1, so the highest
    // number shown is SQUAD_LEVEL_CAP + 1.
    p = fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(2068)), end, math_imin(math_imax(u.level, 0), SQUAD_LEVEL_CAP) + 1);
    p = wstr_copy_bounded(p, end, u": ");
    p = wstr_copy_bounded(p, end, squad_class_bonus_text(unit_kind_class_index(kind)));
    if (squad_recovery_left(m) > 0) wstr_copy_bounded(p, end, base_cat(2069));
  }
  return ui_text_wrapped(x + 18, y, 524, 15, line, k_airship_page_dim[0], k_airship_page_dim[1], k_airship_page_dim[2]);
}

// One module row; 1 when its button sent a request. The top line holds the name on the left and
// the level right-aligned before the button, each fitted to its own part of the line, so that
// neither runs under the button in either language; the cost line under it keeps clear of the
// row's right-hand rivets.
static int32_t module_row(int32_t t, int32_t s, float x, float y, float step) {
  // The cap keeps a larger stored value from showing above the maximum, and makes the test for a
  // full module below hold for it too.
  int32_t level = math_imin(base_airship_modules[t][s], AIRSHIP_MODULE_MAX);
  bool usable = base_airship_module_usable(t, s) != 0;
  float rh = step - 6;
  base_panel(x + 14, y, 532, rh);
  base_fit_text(x + 28, y + 6, 18, 13, 200, base_cat(2072 + s), k_airship_page_text);
  base_fit_text(x + 28, y + 28, 13, 9.5f, 300, base_cat(usable ? 2078 + s : 2092), k_airship_page_dim);
  char16_t line[160];
  char16_t* end = line + 160;
  char16_t* p = wstr_copy_bounded(line, end, base_cat(1727));
  wstr_copy_bounded(fmt_int_bounded(p, end, level), end, u" / 10");
  base_fit_text(x + 410, y + 8, 14, 10.5f, 166, line, k_airship_page_text, 2);
  // The level marks sit 48 units down, but move up in a squeezed row to end 6 units above its
  // bottom: a step of 60 gives a row height of 54 and marks at 38.
  float py = math_fmin(y + 48, y + rh - 16);
  for (int32_t k = 0; k < AIRSHIP_MODULE_MAX; k++) {
    bool lit = k < level;
    base_fill(x + 28 + 22 * (float)k, py, 16, 10, lit ? 0.35f : 0.08f, lit ? 0.85f : 0.12f, lit ? 1.0f : 0.15f, 0.95f);
  }
  // A full or unusable module has no cost line and no button.
  if (level >= AIRSHIP_MODULE_MAX || !usable) return 0;
  int32_t cm = base_airship_module_money_cost(level), cp = base_airship_module_parts_cost(level);
  int32_t gate = base_airship_module_gate(level), counter = base_stock_counters[s];
  p = wstr_copy_bounded(line, end, base_cat(1012));
  p = ui_append_checked_number(p, cm, profile_money);
  if (cp > 0) p = ui_append_checked_number(wstr_copy_bounded(p, end, base_cat(1302)), cp, profile_parts);
  p = wstr_copy_bounded(p, end, u", ");
  p = wstr_copy_bounded(p, end, base_lt(k_gate_names[s]));
  p = wstr_copy_bounded(p, end, u" ");
  p = ui_append_checked_number(p, gate, counter);
  p = fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(2093)), end, counter);
  wstr_copy_bounded(p, end, u")");
  base_fit_text(x + 268, py - 4, 15, 11.5f, 260, line, k_airship_page_text);
  // Repeats the tests that the cost line shows, and adds the connection and a world that is not
  // server managed. The counter only has to reach the gate.
  bool can = requests_open() && !world_server_managed() && profile_money >= cm && profile_parts >= cp && counter >= gate;
  if (ui_button(x + 420, y + 4, 116, 26, base_cat(s == 0 ? 1424 : 2083 + s), can, 14)) {
    net_send_action(PA_UPGRADE_SHIP_MODULE, s, 0);
    return 1;
  }
  return 0;
}

static void level_panel(float x, float y, float w) {
  base_panel(x, y, w, 102);
  // Clamped for display and for the price, so an out-of-range level cannot yield a negative cost.
  int32_t level = math_imin(math_imax(base_airship_level, 0), AIRSHIP_LEVEL_MAX);
  char16_t line[200];
  char16_t* end = line + 200;
  wstr_copy_bounded(fmt_int_bounded(wstr_copy_bounded(line, end, base_cat(1431)), end, level), end, base_cat(1432));
  roster_text(x + 14, y + 8, 18, line, k_airship_page_text, 1.0f, 0);
  if (online_mode) {
    char16_t* p = wstr_copy_bounded(line, end, base_cat(1433));
    wstr_copy_bounded(fmt_int_bounded(p, end, base_airship_level_value(level)), end, base_cat(1434));
    base_fit_text(x + 14, y + 32, 13, 10.5f, w - 28, line, k_airship_page_dim);
    p = fmt_int_bounded(wstr_copy_bounded(line, end, base_cat(1435)), end, data_rules[302]);
    p = wstr_copy_bounded(p, end, base_cat(1436));
    // A negative value leaves out the whole bracketed part.
    if (net_value_115 >= 0) p = wstr_copy_bounded(fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(1437)), end, net_value_115), end, u")");
    wstr_copy_bounded(p, end, base_cat(1438));
    base_fit_text(x + 14, y + 48, 13, 10.5f, w - 28, line, k_airship_page_dim);
  } else {
    base_fit_text(x + 14, y + 32, 13, 10.5f, w - 28, base_cat(1439), k_airship_page_dim);
  }
  if (level >= AIRSHIP_LEVEL_MAX) {
    roster_text(x + 14, y + 70, 16, base_cat(1441), k_gold, 1.0f, 0);
    return;
  }
  // Both prices grow with the level being bought: from level 4 to 5 it is 600 money and 30 of the
  // resource.
  int32_t money = 120 * (level + 1), resource = 6 * (level + 1);
  char16_t* p = wstr_copy_bounded(line, end, base_cat(1440));
  p = ui_append_checked_number(p, money, profile_money);
  p = ui_append_checked_number(wstr_copy_bounded(p, end, base_cat(1303)), resource, world_resource);
  p = fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(2284)), end, base_airship_level_value(level + 1));
  wstr_copy_bounded(p, end, base_cat(1434));
  bool can = online_mode && net_state == NET_ONLINE && profile_money >= money && world_resource >= resource;
  if (ui_button(x + 14, y + 66, w - 28, 30, line, can, 16)) {
    // On a managed server the button stays clickable, but a click only shows a notice and sends
    // nothing.
    if (world_server_managed()) ui_notify(base_cat(1020));
    else net_send_world_flag(2);
  }
}

// Lays out one page of buildings; any page other than 1 shows the first four. Page 1 has three
// buildings and the level panel under them.
void base_airship_buildings(float x, float y, float w, int32_t page) {
  float H = (float)screen_h / ui_scale;
  float row = 120, panel_y = y + 360;
  // When the full layout would pass the page panel's bottom edge at H - 68, the four row slots
  // share three quarters of the free height and the level panel starts after them. With y = 282
  // and H = 800, free is 450, a row is about 84 and the panel starts at 619.5.
  if (y + 480 > H - 68) {
    float free = H - 68 - y;
    row = free * 0.75f / 4.0f;
    panel_y = y + free * 0.75f;
  }
  static const int32_t k_pages[2][4] = {{5, 6, 7, 8}, {9, 10, 11, -1}};
  int32_t p = page == 1 ? 1 : 0;
  for (int32_t i = 0; i < 4; i++) {
    int32_t b = k_pages[p][i];
    if (b >= 0) base_building_row(b, x, y + row * (float)(i % 4), w, row - 8);
  }
  if (p == 1) level_panel(x, panel_y, w);
}

static int32_t tactics_panel(float W) {
  // Takes what is left beside the main panel, up to 500 units. Below 380, which means W under
  // 1270, the panel is left out and the tactics cannot be changed here.
  float m = math_fmin(500.0f, W - 890.0f);
  if (m < 380) return 0;
  float px = W - m - 24;
  base_panel(px, 92, m, 640);
  roster_text(px + m / 2, 102, 22, base_cat(2094), k_gold, 1.0f, 1);
  static const int32_t k_first[2] = {2095, 2101}, k_second[2] = {2098, 2104}, k_caption[2] = {2111, 2110};
  // Three buttons with two gaps of 8 fill m - 32, leaving 16 units on either side.
  float bw = (m - 48) / 3;
  for (int32_t i = 0; i < 2; i++) {
    float ry = 132 + 280 * (float)i;
    roster_text(px + 16, ry, 18, base_cat(k_caption[i]), k_airship_page_text, 1.0f, 0);
    for (int32_t grp = 0; grp < 2; grp++) {
      // Section 1, group 0 is byte 2. Values above 2 are read as 2, so one button is always
      // highlighted and the label lookup stays inside its group of three.
      int32_t byte = 2 * i + grp, current = math_imin(base_air_tactics[byte], 2);
      float gy = grp == 0 ? ry + 28 : ry + 182;
      if (grp == 1) roster_text(px + 16, gy - 24, 15, base_cat(2112), k_airship_page_dim, 1.0f, 0);
      for (int32_t o = 0; o < 3; o++) {
        float bx = px + 16 + (bw + 8) * (float)o;
        if (o == current) base_fill(bx - 3, gy - 3, bw + 6, 42, 1.0f, 0.8f, 0.3f, 0.5f);
        const char16_t* label = base_cat((grp == 0 ? k_first[i] : k_second[i]) + o);
        if (ui_button(bx, gy, bw, 36, label, requests_open() && o != current, 15)) {
          // Stored before any answer from the server, so the highlight moves in the next frame;
          // current was read earlier and still marks the old choice in this one.
          base_air_tactics[byte] = (uint8_t)o;
          net_send_action(PA_SET_AIR_TACTIC, byte, o);
        }
      }
      if (grp == 0)
        ui_text_wrapped(px + 16, 234 + 280 * (float)i, m - 32, 14, base_cat(2107 + current), k_airship_page_dim[0], k_airship_page_dim[1], k_airship_page_dim[2]);
    }
  }
  // The two closing notes, one under the other as they wrap, the last one's descenders above the
  // panel's bevelled bottom line.
  const float* dim = k_airship_page_dim;
  float ny = ui_text_wrapped(px + 16, 684, m - 32, 13, base_cat(2113), dim[0], dim[1], dim[2]);
  ui_text_wrapped(px + 16, ny, m - 32, 13, base_cat(2114), dim[0], dim[1], dim[2]);
  return 0;
}

void base_airship_page(float x, float W) {
  float H = (float)screen_h / ui_scale;
  bool shrt = H < 1040;
  // Member 7 stands for the airship in the veteran view. While it is open, nothing else on this
  // page is drawn.
  if (squad_veteran_open && squad_veteran_member == 7) {
    squad_veteran_view(x + 18, 130, 524, 7);
    if (ui_button(x + 18, 490, 524, 34, base_cat(2285), 1, 16)) {
      squad_veteran_open = 0;
      squad_veteran_choice = -1;
    }
    return;
  }
  // Brings any stored type into range, negatives included, since % keeps the sign in C++: with 7
  // types, -1 becomes 6.
  int32_t t = ((profile_airship_type() % AIRSHIP_TYPES) + AIRSHIP_TYPES) % AIRSHIP_TYPES;
  float top = shrt ? 72 : 92;
  base_panel(x, top, 560, shrt ? H - 140 : 840);
  if (ui_button(x + 18, shrt ? 208 : 270, 524, 28, base_cat(2286), squad_veteran_received, 16)) {
    squad_veteran_open = 1;
    squad_veteran_member = 7;
    squad_veteran_choice = -1;
    return;
  }
  char16_t title[160];
  char16_t* end = title + 160;
  char16_t* p = wstr_copy_bounded(title, end, base_cat(2064));
  p = wstr_copy_bounded(p, end, base_airship_name(t));
  p = wstr_copy_bounded(p, end, base_lt(25556));
  wstr_copy_bounded(p, end, base_airship_status_word(ship_type_class(t)));
  ui_text_wrapped(x + 18, top + 12, 524, 24, title, k_gold[0], k_gold[1], k_gold[2]);
  stats_lines(t, x, shrt ? 138 : 180);
  marked_member_line(x, shrt ? 182 : 226);
  static const float k_sub_x[3] = {14, 258, 402};
  static const float k_sub_w[3] = {236, 136, 144};
  float sy = shrt ? 244 : 306;
  // A click on a sub-tab or a module's button leaves the page whole in that frame, on the sub-tab
  // it began with; the sub-tab chosen shows from the next frame on.
  int32_t sub = base_airship_subtab;
  for (int32_t i = 0; i < 3; i++)
    if (ui_button(x + k_sub_x[i], sy, k_sub_w[i], 36, base_cat(2089 + i), sub != i, 17)) base_airship_subtab = i;
  float y0 = shrt ? 282 : 354;
  if (sub == 0) {
    float step = 94;
    // Shares out the height so that six rows end by H - 140: H = 900 gives a step of about 79.7,
    // and from H = 986 the full 94 fits.
    if (shrt) step = math_fmin(94.0f, (H - 140 - y0) / 6.0f);
    for (int32_t s = 0; s < AIRSHIP_MODULES; s++) module_row(t, s, x, y0 + step * (float)s, step);
  } else {
    // Sub-tabs 1 and 2 become building pages 0 and 1.
    base_airship_buildings(x + 14, y0, 532, sub - 1);
  }
  // Beside the launch button on a short screen, under it otherwise.
  if (ui_button(shrt ? x + 338 : x + 14, shrt ? H - 60 : 1000, shrt ? 208 : 532, shrt ? 52 : 40, base_cat(2184), 1, 18)) {
    // Leaving also drops the hovered airship and any unsaved emblem choice, so the shipyard opens
    // with neither.
    base_tab = BASE_TAB_SHIPYARD;
    base_hover_airship = -1;
    base_emblem_choice = -1;
    return;
  }
  tactics_panel(W);
}
