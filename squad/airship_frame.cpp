// The airship base frame of the world mode: the currency bar, the column of tabs, the world-mode
// side buttons and the pages the frame draws itself (hangar overview, weapon shop, infirmary,
// statistics, sites list, the launch controls around the airship page), with the healing rules.
#include "app/app_main.h"
#include "app/clock.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/save_files.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "render/gfx.h"
#include "sound/sound.h"
#include "squad/airship.h"
#include "squad/airship_draw.h"
#include "squad/base.h"
#include "squad/cards.h"
#include "squad/roster.h"
#include "squad/roster_draw.h"
#include "squad/squad.h"
#include "ui/item_preview.h"
#include "ui/notify.h"
#include "ui/report.h"
#include "ui/hud.h"
#include "ui/ui.h"
#include "world/cells.h"
#include "world/world.h"
#include "worldui/worldui.h"

int32_t base_sites_page = 0;
float base_airship_view[3] = {11.35f, 0.35f, 0.6f};
int32_t base_airship_hover = 0;
int32_t base_server_counter = 0;
int32_t base_pending_purchase = -1;
uint8_t base_site_records[BASE_SITES_MAX][BASE_SITE_RECORD_BYTES];
int32_t base_site_count = 0;
int32_t base_currency2_cap = 0;

static const float k_text[3] = {0.88f, 0.93f, 1.0f};
static const float k_dim[3] = {0.6f, 0.66f, 0.7f};
static const float k_green[3] = {0.5f, 1.0f, 0.7f};

static float units_w() { return (float)screen_w / ui_scale; }
static float units_h() { return (float)screen_h / ui_scale; }
static bool short_screen() { return units_h() < 1040.0f; }
static float content_w() { return math_fmin(640.0f, units_w() - 320.0f); }
static int32_t members() { return math_imax(0, math_imin(squad_count, SQUAD_ROSTER_MAX)); }

// ---- healing ----------------------------------------------------------------------------------

int32_t squad_heal_cost(int32_t i) {
  if (i < 0 || i >= SQUAD_ROSTER_MAX) return 0;
  int32_t health = squad_health_percent(i);
  if (health >= 100) return 0;
  int32_t cost = (109 - health) / 10;
  if (profile_airship_type() == 4) cost = (cost + 1) / 2;
  return cost;
}

int32_t squad_heal(int32_t i) {
  int32_t cost = squad_heal_cost(i);
  if (cost == 0 || cost > profile_words[PROFILE_CURRENCY3]) return 0;
  if (online_mode) {
    net_send_action(PA_HEAL_SOLDIER, i, 0);
    return 1;
  }
  profile_words[PROFILE_CURRENCY3] -= cost;
  profile_words[PROFILE_RECOVERY + i] = 0;
  snd_tone(300.0f, 900.0f, 0.5f, 0.25f, WAVEFORM_SINE);
  save_game();
  return 1;
}

// ---- texts and lists --------------------------------------------------------------------------

const char16_t* base_stats_text(int32_t c) {
  static char16_t buffers[8][BASE_STATS_TEXT_UNITS];
  if (c < 0 || c > 7) return u"";
  char16_t* out = buffers[c];
  char16_t* end = out + BASE_STATS_TEXT_UNITS;
  auto r1 = [](int32_t i) { return math_imax(1, data_rules[i]); };
  char16_t* p = out;
  switch (c) {
    case 0:
      p = fmt_int_bounded(wstr_copy_bounded(p, end, u"+"), end, r1(182));
      p = fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(845)), end, r1(183));
      wstr_copy_bounded(p, end, base_cat(846));
      break;
    case 1:
      p = fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(847)), end, r1(184));
      p = fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(848)), end, r1(185));
      wstr_copy_bounded(p, end, base_cat(846));
      break;
    case 2: wstr_copy_bounded(fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(849)), end, r1(187)), end, base_cat(846)); break;
    case 3: wstr_copy_bounded(fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(850)), end, r1(186)), end, base_cat(851)); break;
    case 4: wstr_copy_bounded(p, end, base_cat(852)); break;
    case 5: wstr_copy_bounded(p, end, base_cat(853)); break;
    case 6: wstr_copy_bounded(fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(854)), end, data_rules[197]), end, base_cat(855)); break;
    default: wstr_copy_bounded(fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(856)), end, r1(175)), end, base_cat(846)); break;
  }
  return out;
}

static int32_t site_count() { return math_imax(0, math_imin(base_site_count, BASE_SITES_MAX)); }

int32_t base_sites_order(int32_t* out) {
  int32_t n = 0;
  for (int32_t second = 0; second < 2; second++)
    for (int32_t cat_ = 0; cat_ < 4; cat_++)
      for (int32_t i = 0; i < site_count(); i++) {
        const uint8_t* r = base_site_records[i];
        if ((r[SITE_FLAGS] & 1) == second && (r[SITE_KIND] & 3) == cat_) out[n++] = i;
      }
  return n;
}

int32_t base_shop_items(int32_t* out) {
  int32_t n = 0;
  for (int32_t id = 4; id <= 6; id++) out[n++] = id;
  for (int32_t id = 40; id <= 53 && n < 16; id++)
    if (data_item_types[id].price > 0) out[n++] = id;
  return n;
}

// ---- frame parts ------------------------------------------------------------------------------

int32_t base_sub_tabs(float x, float w, const char16_t* const* labels, int32_t n, int32_t* current) {
  if (n < 1) return 0;
  base_panel(x, 78, w, 46);
  float bw = math_fmin(150.0f, (w - 12.0f) / (float)n);
  // The whole bar is drawn as the frame began, also in the frame of a click on one of its tabs.
  int32_t chosen = -1;
  for (int32_t i = 0; i < n; i++) {
    float bx = x + 6 + (float)i * bw;
    if (*current == i) base_fill(bx, 118, bw - 6, 4, 1.0f, 0.8f, 0.3f, 1.0f);
    if (ui_button(bx, 82, bw - 6, 38, labels[i], *current != i, 17)) chosen = i;
  }
  if (chosen < 0) return 0;
  *current = chosen;
  return 1;
}

static void top_bar() {
  float W = units_w();
  base_fill(0, 0, W, 66, 0.0f, 0.015f, 0.025f, 0.82f);
  static const float k_title[3] = {0.75f, 0.97f, 1.0f};
  char16_t line[96];
  char16_t* end = line + 96;
  char16_t* p = wstr_copy_bounded(line, end, base_lt(11428));
  p = wstr_copy_bounded(p, end, base_airship_name(profile_airship_type() % AIRSHIP_TYPES));
  wstr_copy_bounded(p, end, base_lt(11430));
  roster_text(28, 12, 34, line, k_title, 1.0f, 0);
  static const int32_t k_labels[6] = {1442, 1443, 1444, 1445, 867, 865};
  static const float k_colours[6][3] = {{1.0f, 0.75f, 0.3f}, {0.6f, 1.0f, 0.5f}, {0.3f, 0.85f, 1.0f},
                                        {0.6f, 0.75f, 1.0f}, {0.5f, 1.0f, 0.75f}, {1.0f, 0.6f, 0.4f}};
  for (int32_t k = 0; k < 6; k++) {
    float x = 300 + (float)k * (W - 410) / 6;
    roster_text(x, 8, 15, base_cat(k_labels[k]), k_dim, 1.0f, 0);
    int32_t value = 0, limit = 0;
    switch (k) {
      case 0: value = profile_money; break;
      case 1: value = profile_words[PROFILE_CURRENCY2], limit = base_currency2_cap; break;
      case 2: value = profile_parts; break;
      case 3: value = world_resource; break;
      case 4: value = profile_words[PROFILE_CURRENCY3], limit = base_supply_cap; break;
      default: value = world_fuel, limit = world_fuel_capacity(); break;
    }
    p = fmt_int_bounded(line, end, value);
    if (limit != 0 || k == 5) fmt_int_bounded(wstr_copy_bounded(p, end, u" / "), end, limit);
    roster_text(x, 26, 27, line, k_colours[k], 1.0f, 0);
  }
}

// The right edge (units) of the tab column at the left, whose buttons stand from x 24, 236 wide.
constexpr float BASE_TAB_COLUMN_RIGHT = 24 + 236;

// The place nearest to (x, y) for a w x h box (units) that takes no click: in the lower half of
// the screen, right of the tab column (a line in a gap of the column would read as one of its
// buttons), 12 units beside and 4 above or below what the page laid out since mark from. True with
// its top-left in at_x, at_y.
static bool room_in_lower_half(int32_t from, float x, float y, float w, float h, float* at_x, float* at_y) {
  float s = ui_scale, W = units_w(), H = units_h();
  if (!ui_laid_room_near(from, x * s, y * s, w * s, h * s, 12 * s, 4 * s, (BASE_TAB_COLUMN_RIGHT + 12) * s, (W - 8) * s,
                         H / 2 * s, (H - 8) * s, at_x, at_y))
    return false;
  *at_x /= s, *at_y /= s;
  return true;
}

// The banner of a world the server manages, drawn after the page (laid out since mark from): at the
// bottom centre where nothing of the page lies, else at the nearest place in the lower half of the
// screen, right of the tab column, that the page leaves clear (the emblem picker, the card screen's
// last tiles and the item page fill the bottom centre on screens narrower than 16:9), so that no
// control of the page stands over what it says. It takes no click; the result line keeps off it.
static void server_banner(int32_t from) {
  if (!world_server_managed()) return;
  float W = units_w(), H = units_h(), s = ui_scale;
  // Right of the tab column, whose last tab reaches the band on screens narrower than 16:9.
  float x = math_fmax(W / 2 - 430, BASE_TAB_COLUMN_RIGHT + 12), y = H - 52, w = 860;
  if (short_screen() && base_tab == BASE_TAB_AIRSHIP) x = 862, w = W - 874;
  // Where the page fills that place: the nearest clear place of the banner's width, else of a
  // narrower one whose text still fits at the least size.
  if (!ui_laid_clear(from, x * s, y * s, w * s, 38 * s)) {
    float least = ui_text_width(12.5f * s, base_cat(1446)) / s + 16;
    for (float try_w : {w, math_fmax(least, 0.7f * w), least}) {
      float at_x, at_y;
      if (try_w > w || !room_in_lower_half(from, x + (w - try_w) / 2, y, try_w, 38, &at_x, &at_y)) continue;
      x = at_x, y = at_y, w = try_w;
      break;
    }
  }
  base_fill(x, y, w, 38, 0.08f, 0.02f, 0.02f, 0.85f);
  base_fill(x, y, w, 3, 1.0f, 0.4f, 0.3f, 1.0f);
  ui_mark_cover(x * s, y * s, w * s, 38 * s);
  static const float k_warn[3] = {1.0f, 0.75f, 0.65f};
  float size = roster_fit(base_cat(1446), 20, 12.5f, w - 16);
  roster_text(x + w / 2, y + (38 - size) / 2, size, base_cat(1446), k_warn, 1.0f, 1);
}

// How far down the outposts page's list and the panel of a building it opens reach: 24 units above
// the screen's bottom where the room right of them holds the server's banner at its least size
// (16:9 and wider), else above the bottom band where the banner and the result line stand (the page
// fills the lower half of a narrower screen, which would leave them no place off it).
static float outposts_bottom() {
  float W = units_w(), H = units_h(), s = ui_scale;
  float right = 290 + math_fmin(1100.0f, W - 310) + 12, least = ui_text_width(12.5f * s, base_cat(1446)) / s + 16;
  return W - 8 - right >= least ? H - 24 : H - 104;
}

static void tab_pressed(int32_t tab) {
  squad_detail_page = SQUAD_PAGE_NONE;
  squad_skills_open = 0;
  squad_panel_open = 1;
  squad_hover_member = -1;
  base_hover_airship = -1;
  if (tab == BASE_TAB_AIRSHIP) base_airship_subtab = 0;
  base_tab = tab;
}

// The tab column; the tab pressed (-1: none). The column is drawn whole in the frame of the press,
// and the frame applies the tab once the page it began with is drawn.
static int32_t tab_column() {
  static const int32_t k_tabs[10] = {BASE_TAB_ROSTER,    BASE_TAB_WORKSHOP,  BASE_TAB_SHOP,  BASE_TAB_UPGRADES,
                                     BASE_TAB_BUILDINGS, BASE_TAB_SHIPYARD,  BASE_TAB_INFIRMARY,
                                     BASE_TAB_STATS,     BASE_TAB_SITES,     BASE_TAB_OUTPOSTS};
  float H = units_h();
  bool shrt = short_screen();
  float y0 = shrt ? 76 : 84, step = 64;
  if (shrt) {
    float b = !online_mode ? H - 72 : net_admin ? H - 162 : H - 118;
    step = math_fmin(64.0f, (b - 72) * 0.1f);
  }
  int32_t wounded = squad_count_wounded(0), pressed = -1;
  for (int32_t i = 0; i < 10; i++) {
    float y = y0 + step * (float)i;
    int32_t tab = k_tabs[i];
    static const int32_t k_labels[10] = {1447, 1448, 1449, 1450, 1451, 1316, 1452, 1453, 1454, 1455};
    if (ui_button(24, y, 236, step - 8, base_cat(k_labels[i]), 1, 22)) pressed = tab;
    if (base_tab == tab) base_fill(24, y, 6, step - 8, 1.0f, 0.8f, 0.3f, 1.0f);
    char16_t badge[48];
    char16_t* end = badge + 48;
    badge[0] = 0;
    bool alarm = false;
    if (tab == BASE_TAB_WORKSHOP && squad_stash_len > 0)
      fmt_int_bounded(wstr_copy_bounded(badge, end, base_cat(1404)), end, squad_stash_len);
    else if (tab == BASE_TAB_UPGRADES && world_upgrade_slot(0)[0] != 0)
      fmt_duration(badge, world_upgrade_seconds_left(0));
    else if (tab == BASE_TAB_BUILDINGS && world_upgrade_slot(2)[0] != 0)
      fmt_duration(badge, world_upgrade_seconds_left(2));
    else if (tab == BASE_TAB_SHIPYARD && base_ship_in_construction() != 0)
      fmt_duration(badge, base_ship_seconds_left());
    else if (tab == BASE_TAB_INFIRMARY && wounded > 0) {
      fmt_int_bounded(wstr_copy_bounded(badge, end, base_cat(1456)), end, wounded);
      alarm = true;
    }
    if (badge[0]) {
      static const float k_alarm[3] = {1.0f, 0.5f, 0.4f};
      roster_text(142, y + (shrt ? step - 22 : 38), shrt ? 12 : 14, badge, alarm ? k_alarm : k_green, 1.0f, 1);
    }
  }
  float ay = shrt ? H - 72 : 960, ah = shrt ? 64 : 84;
  if (ui_button(24, ay, 236, ah, base_cat(1457), 1, 30)) pressed = BASE_TAB_AIRSHIP;
  if (base_tab == BASE_TAB_AIRSHIP) base_fill(24, ay, 6, ah, 1.0f, 0.8f, 0.3f, 1.0f);
  return pressed;
}

void base_side_buttons() {
  if (!online_mode) return;
  float H = units_h();
  bool shrt = short_screen();
  if (ui_button(24, shrt ? H - 118 : 892, 236, shrt ? 40 : 52, base_cat(1248), 1, 15)) ui_report_open();
  if (net_admin && ui_button(24, shrt ? H - 162 : 830, 236, shrt ? 40 : 52, base_cat(1941), net_state == NET_ONLINE, 20))
    wui_admin_list_open();
}

// The result line broken at blanks into lines: each one's first character and length, and the
// widest one's width in units; a count past LINE_ROWS_MAX for a text that needs more lines.
enum { LINE_ROWS_MAX = 6, LINE_UNITS = UI_RESULT_MAX > UI_NOTICE_MAX ? UI_RESULT_MAX : UI_NOTICE_MAX };
struct LineRows {
  int32_t count;
  int32_t first[LINE_ROWS_MAX], length[LINE_ROWS_MAX];
  float widest;
};

// The n characters of t from first on, as one line (cut to the longest line the game writes).
static const char16_t* line_part(const char16_t* t, int32_t first, int32_t n) {
  static char16_t part[LINE_UNITS + 1];
  n = math_imax(0, math_imin(n, LINE_UNITS));
  for (int32_t i = 0; i < n; i++) part[i] = t[first + i];
  part[n] = 0;
  return part;
}

static float part_width(const char16_t* t, int32_t first, int32_t n, float size) {
  return ui_text_width(size * ui_scale, line_part(t, first, n)) / ui_scale;
}

// Breaks t into lines at most limit units wide at size, each ending at a blank (a word wider than
// that stands alone on its line).
static void line_rows(const char16_t* t, float size, float limit, LineRows* out) {
  out->count = 0, out->widest = 0;
  int32_t at = 0, units = 0;
  while (units < LINE_UNITS && t[units]) units++;
  while (at < units) {
    while (at < units && t[at] == u' ') at++;
    if (at == units && out->count > 0) break;
    int32_t end = at;
    while (end < units && t[end] != u' ') end++;
    float width = part_width(t, at, end - at, size);
    for (;;) {
      int32_t next = end;
      while (next < units && t[next] == u' ') next++;
      if (next == end || next == units) break;
      while (next < units && t[next] != u' ') next++;
      float longer = part_width(t, at, next - at, size);
      if (longer > limit) break;
      end = next, width = longer;
    }
    if (out->count == LINE_ROWS_MAX) {
      out->count++;
      return;
    }
    out->first[out->count] = at, out->length[out->count] = end - at, out->count++;
    out->widest = math_fmax(out->widest, width);
    at = end;
  }
  if (out->count == 0) out->first[0] = out->length[0] = 0, out->count = 1;
}

// The narrowest limit (within a unit) at which t breaks into at most n lines at size, and those
// lines; false where no limit gives n lines (fewer do already, or more are needed).
static bool rows_in(const char16_t* t, float size, int32_t n, float* limit, LineRows* out) {
  int32_t units = 0;
  while (units < LINE_UNITS && t[units]) units++;
  float hi = part_width(t, 0, units, size) + 1, lo = hi / (float)n - 1;
  line_rows(t, size, hi, out);
  *limit = hi;
  if (n == 1) return true;
  LineRows rows;
  while (hi - lo > 1) {
    float mid = (lo + hi) / 2;
    line_rows(t, size, mid, &rows);
    if (rows.count <= n) *out = rows, *limit = hi = mid;
    else lo = mid;
  }
  return out->count == n;
}

// Where the result line stood in the last frame that drew it: its centre and top in units, how its
// text was broken (the size and the limit of its lines), on a screen W x H units, on which page,
// and that frame's number.
static float s_line_cx = 0, s_line_y = 0, s_line_size = 20, s_line_limit = 0, s_line_w = 0, s_line_h = 0;
static int32_t s_line_page = -1, s_line_frame = -2;

// The page the frame shows as it begins: its tab with the tab's own sub-page.
static int32_t page_shown() {
  int32_t sub = 0;
  if (base_tab == BASE_TAB_SHOP) sub = base_shop_subtab;
  else if (base_tab == BASE_TAB_AIRSHIP) sub = base_airship_subtab;
  else if (base_tab == BASE_TAB_WORKSHOP) sub = base_workshop_tab;
  else if (base_tab == BASE_TAB_SHIPYARD) sub = card_screen_open;
  else if (base_tab == BASE_TAB_ROSTER) sub = squad_detail_page;
  return base_tab * 256 + (sub & 255);
}

// The result line, or the notice while no result shows. Its place is at the bottom centre; it
// takes no click, so it must not stand over a control of the frame nor over the server's banner,
// which the frame lays out before it (from mark `from` on). On a page that fills the bottom
// centre it stands in the same row beside what it would hide, 12 units clear (8 clear of the glow
// round the airship page's launch button): right of the launch buttons, of the emblem picker, of
// the card screen's last tiles; where that row has no room, just below what it meets if the
// screen holds it there (the card screen's full rows of tiles). A line too long for those places
// breaks into two lines or more, at a smaller size at last, and takes the place nearest to the
// bottom centre in the lower half of the screen, 4 units above or below what it would meet: it
// never reaches the top bar, whose names and figures a purchase has just changed. Once shown it
// keeps its place while the page stays and the place stays clear, so that it does not move while
// it is read: a frame that ends its page early at a click draws less, and the next draws all
// again. Another page takes its own place.
static void result_line(int32_t from, int32_t page) {
  const char16_t* t = nullptr;
  float time = 0;
  if (ui_result_time > 0) t = ui_result_text, time = ui_result_time;
  else if (ui_notice_time > 0) t = ui_notice_text, time = ui_notice_time;
  if (!t) return;
  float W = units_w(), H = units_h(), a = math_fmin(1.0f, time), s = ui_scale;
  LineRows rows;
  float size = 20, limit = 0;
  rows_in(t, size, 1, &limit, &rows);
  auto box_w = [&] { return rows.widest + 40; };
  auto box_h = [&] { return 12 + 1.2f * size * (float)rows.count; };
  auto clear = [&](float cx, float y) {
    float w = box_w(), h = box_h();
    return cx - w / 2 >= 8 && cx + w / 2 <= W - 8 && y + h <= H - 8 &&
           ui_laid_clear(from, (cx - w / 2) * s, y * s, w * s, h * s) != 0;
  };
  float cx = W / 2, y = H - 100;
  bool placed = false;
  if ((s_line_frame == app_frame_count || s_line_frame == app_frame_count - 1) && s_line_w == W && s_line_h == H &&
      s_line_page == page) {
    size = s_line_size, limit = s_line_limit;
    line_rows(t, size, limit, &rows);
    placed = rows.count <= LINE_ROWS_MAX && clear(s_line_cx, s_line_y);
    if (placed) cx = s_line_cx, y = s_line_y;
    else size = 20, rows_in(t, size, 1, &limit, &rows);
  }
  // One line: centred, beside what fills the bottom centre, or below it.
  if (!placed && !(placed = clear(cx, y))) {
    float tw = box_w();
    float left = ui_laid_room_beside(from, (W / 2 - tw / 2) * s, y * s, tw * s, 36 * s, 12 * s, 8 * s, (W - 8) * s);
    if ((placed = left >= 0)) {
      cx = left / s + tw / 2;
    } else {
      float below = ui_laid_clear_below(from, ui_laid_mark(), (cx - tw / 2) * s, y * s, tw * s, 36 * s, 8 * s) / s;
      if ((placed = clear(cx, below))) y = below;
    }
  }
  // Else in the lines and at the size that find a place first, fewest lines first, right of the
  // tab column.
  for (float try_size : {20.0f, 16.0f}) {
    for (int32_t n = 1; n <= LINE_ROWS_MAX && !placed; n++) {
      size = try_size;
      if (!rows_in(t, size, n, &limit, &rows)) continue;
      float w = box_w(), h = box_h(), x0, y0;
      if (w > W - 16 - BASE_TAB_COLUMN_RIGHT) continue;
      if (!room_in_lower_half(from, W / 2 - w / 2, H - 64 - h, w, h, &x0, &y0)) continue;
      cx = x0 + w / 2, y = y0, placed = true;
    }
    if (placed) break;
  }
  // The last resort, where no place is clear (every screen the base is laid out on has one): the
  // fewest lines that fit the width, at the bottom centre.
  if (!placed) {
    size = 16;
    for (int32_t n = 1; n <= LINE_ROWS_MAX; n++)
      if (rows_in(t, size, n, &limit, &rows) && box_w() <= W - 16) break;
    cx = W / 2, y = H - 64 - box_h();
  }
  s_line_cx = cx, s_line_y = y, s_line_size = size, s_line_limit = limit;
  s_line_w = W, s_line_h = H, s_line_page = page, s_line_frame = app_frame_count;
  float w = box_w(), h = box_h(), pitch = 1.2f * size;
  base_fill(cx - w / 2, y, w, h, 0.0f, 0.0f, 0.0f, 0.85f * a);
  ui_mark_cover((cx - w / 2) * s, y * s, w * s, h * s);
  for (int32_t i = 0; i < rows.count && i < LINE_ROWS_MAX; i++)
    roster_text(cx, y + 6 + pitch * (float)i, size, line_part(t, rows.first[i], rows.length[i]), k_text, a, 1);
}

// ---- pages ------------------------------------------------------------------------------------

static void hangar_page() {
  // A soldier behind a panel is not picked: the click is the panel's.
  int32_t hover = squad_pick_in_hangar();
  squad_hover_member = hover;
  if (hover >= 0) {
    squad_name_tag(hover, 1);
    if (input_click) {
      input_click = 0;
      squad_current_member = hover;
      base_tab = BASE_TAB_ROSTER;
      squad_panel_open = 1;
      snd_tone(800.0f, 1000.0f, 0.06f, 0.12f, WAVEFORM_SQUARE);
      return;
    }
  }
  bool busy = false;
  for (int32_t c = 0; c < 3; c++) busy |= world_upgrade_slot(c)[0] != 0;
  char16_t line[160];
  char16_t* end = line + 160;
  char16_t* p = wstr_copy_bounded(line, end, base_cat(busy ? 1488 : 1489));
  int32_t wounded = squad_count_wounded(0);
  if (wounded > 0) fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(1490)), end, wounded);
  float cx = 290 + content_w() / 2;
  roster_text(cx, 92, 20, line, k_text, 1.0f, 1);
  roster_text(cx, 120, 16, base_cat(1491), k_dim, 1.0f, 1);
}

// A panel's border around a box that shows the 3D scene through it.
static void picture_frame(float x, float y, float w, float h) {
  const float t = 2.5f;
  base_fill(x, y, w, t, 0.82f, 0.62f, 0.27f, 0.92f);
  base_fill(x, y + h - t, w, t, 0.42f, 0.29f, 0.11f, 0.92f);
  base_fill(x, y, t, h, 0.66f, 0.48f, 0.19f, 0.92f);
}

static void weapon_shop(float W) {
  int32_t items[16];
  int32_t n = base_shop_items(items);
  float cc = math_fmin(760.0f, (W - 320) / 2), box = cc < 560 ? 170 : 220;
  char16_t line[SQUAD_LINE_UNITS];
  char16_t* end = line + SQUAD_LINE_UNITS;
  for (int32_t i = 0; i < n; i++) {
    int32_t id = items[i];
    float x = 290 + (float)(i % 2) * (cc + 10), y = 134 + 124 * (float)(i / 2);
    // The 3D picture is drawn before the interface, so the row's panel keeps clear of its box
    // (the scene gives the picture its own backdrop) and only a frame is drawn around it.
    base_panel(x + box - 6, y, cc - box + 6, 116);
    picture_frame(x, y, box - 6, 116);
    float s = ui_scale;
    ui_add_item_preview((x + 6) * s, (y + 4) * s, (box - 12) * s, 108 * s, id);
    float tx = x + box, tw = cc - box - 12;
    base_fit_text(tx, y + 8, 23, 13.5f, tw, data_item_types[id].name, k_text);
    item_stats_line(line, id);
    base_fit_text(tx, y + 38, 17, 10.5f, tw, line, k_dim);
    bool equipment = item_is_equipment(id) != 0;
    int32_t need = equipment ? item_equip_stat(id, 11) : data_item_types[id].tier;
    bool reached = equipment ? base_building_level(1) >= need : base_upgrade_levels[1] >= need;
    if (!reached) {
      int32_t level = equipment ? need : need < 3 ? 3 * need : 10;
      fmt_int_bounded(wstr_copy_bounded(line, end, base_cat(1460)), end, level);
      base_fit_text(tx, y + 74, 16, 10.5f, tw, line, k_dim);
      continue;
    }
    char16_t* p = fmt_int_bounded(wstr_copy_bounded(line, end, base_cat(1461)), end, item_price(id));
    if (data_item_types[id].parts_cost > 0)
      fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(1302)), end, data_item_types[id].parts_cost);
    if (ui_button(tx, y + 70, tw, 36, line, base_can_buy_item(id), 16)) {
      if (online_mode) {
        net_send_action(PA_BUY_SHOP_ROW, id, 0);
        base_pending_purchase = id;
      } else {
        profile_words[PROFILE_CURRENCY2] -= item_price(id);
        profile_parts -= data_item_types[id].parts_cost;
        squad_stash_add(id);
        save_game();
      }
    }
  }
  float y = 134 + 124 * (float)((n + 1) / 2);
  base_panel(290, y, 2 * cc + 10, 40);
  char16_t* p = fmt_int_bounded(wstr_copy_bounded(line, end, base_cat(1462)), end, squad_stash_len);
  wstr_copy_bounded(p, end, base_cat(1463));
  base_fit_text(306, y + 10, 17, 11.0f, 2 * cc - 22, line, k_dim);
}

static void shop_page(float W) {
  const char16_t* labels[4] = {base_cat(2225), base_lt(25843), base_lt(25850), base_lt(25856)};
  int32_t n = unit_perks_enabled() ? 4 : 3;
  if (base_shop_subtab < 0 || base_shop_subtab >= n) base_shop_subtab = 0;
  // A sub-tab chosen shows from the next frame on: this one draws the page it began with.
  int32_t chosen = base_shop_subtab;
  bool switched = base_sub_tabs(290, W - 310, labels, n, &chosen) != 0;
  switch (base_shop_subtab) {
    case 3: base_perk_workshop_screen(290, W - 20); break;
    case 2: base_module_workshop_screen(290, W - 20); break;
    case 1: base_workshop_screen(); break;
    default: weapon_shop(W); break;
  }
  if (switched) {
    base_shop_subtab = chosen;
    squad_detail_page = SQUAD_PAGE_NONE;
  }
}

char16_t* base_infirmary_supply_text(char16_t* dst, char16_t* end, int32_t refinery_level) {
  int32_t r = base_level_rule_index(refinery_level);
  int32_t supplies = math_imax(1, data_rules[r + 1]);
  char16_t* p = fmt_int_bounded(wstr_copy_bounded(dst, end, base_cat(1467)), end, math_imax(1, data_rules[r]));
  p = fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(1468)), end, supplies);
  // The sentence's end starts with the unit of the supplies counted before it: "1 supply", "4 припаса".
  const char16_t* rest;
  p = wstr_copy_bounded(p, end, catalog_count_lead(1469, supplies, &rest));
  return wstr_copy_bounded(p, end, rest);
}

// The infirmary; it stays whole in the frame of a click on one of its buttons.
static void infirmary_page() {
  float cw = content_w(), H = units_h();
  int32_t supplies = profile_words[PROFILE_CURRENCY3];
  base_panel(290, 92, cw, 52);
  char16_t line[160];
  char16_t* end = line + 160;
  if (world_server_managed()) wstr_copy_bounded(line, end, base_cat(1465));
  else fmt_int_bounded(wstr_copy_bounded(line, end, base_cat(1466)), end, supplies);
  base_fit_text(306, 103, 23, 13.5f, cw - 32, line, k_text);
  int32_t total = 0;
  for (int32_t i = 0; i < members(); i++) total += squad_heal_cost(i);
  float y0 = 152;
  if (total > supplies) {
    base_panel(290, 152, cw, 108);
    base_infirmary_supply_text(line, end, base_building_level(16));
    ui_text_wrapped(306, 160, cw - 32, 18, line, k_dim[0], k_dim[1], k_dim[2]);
    if (ui_button(306, 216, cw - 32, 34, base_cat(1470), 1, 19)) base_tab = BASE_TAB_BUILDINGS;
    y0 = 268;
  }
  float r = 76;
  if (short_screen() && members() > 0) r = math_fmin(76.0f, (H - y0 - 124) / (float)members());
  float y = y0;
  for (int32_t i = 0; i < members(); i++, y += r) {
    const Unit& u = squad_roster[i];
    base_panel(290, y, cw, r - 8);
    int32_t kind = u.kind >= 0 && u.kind < UNIT_KIND_COUNT ? u.kind : 0;
    roster_text(306, y + 6, 19, u.name, k_text, 1.0f, 0);
    roster_text(306, y + 30, 14, data_unit_types[kind].name, k_dim, 1.0f, 0);
    ui_hover_tooltip(kind, &u, 290 * ui_scale, y * ui_scale, cw * ui_scale, (r - 8) * ui_scale);
    int32_t health = squad_health_percent(i);
    base_fill(460, y + 12, 120, 12, 0.05f, 0.07f, 0.08f, 0.9f);
    bool full = health >= 100;
    base_fill(460, y + 12, 1.2f * (float)health, 12, full ? 0.3f : 1.0f, full ? 1.0f : 0.5f, full ? 0.5f : 0.25f, 0.95f);
    int32_t left = squad_recovery_left(i);
    if (left > 0) {
      if (left >= 60) left = left / 60 * 60;
      fmt_duration(wstr_copy_bounded(line, end, base_cat(1471)), left);
    } else {
      wstr_copy_bounded(line, end, base_cat(1472));
    }
    base_fit_text(460, y + 30, 14, 10.0f, cw + 150 - 460 + 290 - 12, line, left > 0 ? k_dim : k_green);
    int32_t cost = squad_heal_cost(i);
    if (cost > 0) {
      fmt_int_bounded(wstr_copy_bounded(line, end, base_cat(1473)), end, cost);
      if (ui_button(cw + 158, y + 8, 120, 30, line, cost <= supplies, 16) && squad_heal(i)) battle_reset_for_base();
    }
  }
  if (total == 0) {
    roster_text(290, y + 8, 19, base_cat(1476), k_green, 1.0f, 0);
  } else {
    fmt_int_bounded(wstr_copy_bounded(line, end, base_cat(1474)), end, total);
    if (ui_button(290, y + 4, cw, 52, line, total <= supplies, 22)) {
      if (online_mode) net_send_action(PA_HEAL_ALL, 0, 0);
      else
        for (int32_t i = 0; i < members(); i++) squad_heal(i);
      battle_reset_for_base();
    }
  }
  if (online_mode && base_server_counter != 0) {
    fmt_int_bounded(wstr_copy_bounded(line, end, base_cat(1475)), end, base_server_counter);
    bool can = net_request_cooldown <= 0.0f && net_state == NET_ONLINE;
    if (ui_button(290, y + 68, cw, 52, line, can, 20)) net_send_action(PA_INFIRMARY_EXTRA, 0, 0);
  }
}

static void stats_page() {
  float cw = content_w();
  base_panel(290, 92, cw, 650);
  int32_t counts[8] = {};
  for (int32_t i = 0; i < WORLD_CELL_SLOTS; i++) {
    const OwnedCell& c = world_cells[i];
    if (!c.in_use || !world_is_own_id(c.owner)) continue;
    int32_t kind = world_building_kind(c.x, c.y);
    if (kind >= 0 && kind < 8) counts[kind]++;
  }
  char16_t line[200];
  char16_t* end = line + 200;
  for (int32_t c = 0; c < 8; c++) {
    float y = 108 + 68 * (float)c;
    fmt_int_bounded(line, end, counts[c]);
    roster_text(306, y, 25, line, counts[c] > 0 ? k_text : k_dim, 1.0f, 0);
    roster_text(360, y + 2, 21, base_cat(837 + c), k_text, 1.0f, 0);
    ui_text_wrapped(360, y + 27, cw - 86, 17, base_stats_text(c), k_dim[0], k_dim[1], k_dim[2]);
  }
  char16_t* p = fmt_int_bounded(wstr_copy_bounded(line, end, base_cat(1477)), end, world_victories);
  p = fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(1478)), end, base_losses_total);
  p = fmt_int_bounded(wstr_copy_bounded(p, end, base_cat(1479)), end, ship_cell_x);
  fmt_int_bounded(wstr_copy_bounded(p, end, u" : "), end, ship_cell_y);
  float y = ui_text_wrapped(306, 660, cw - 32, 19, line, k_text[0], k_text[1], k_text[2]);
  ui_text_wrapped(306, y + 4, cw - 32, 16, base_cat(1480), k_dim[0], k_dim[1], k_dim[2]);
}

static int32_t sites_page() {
  float cw = content_w(), H = units_h();
  int32_t order[BASE_SITES_MAX];
  int32_t n = base_sites_order(order);
  int32_t per = short_screen() ? math_imax(1, math_imin(12, (int32_t)((H - 296) / 46))) : 12;
  int32_t pages = math_imax(1, (n + per - 1) / per);
  base_sites_page = math_imin(math_imax(base_sites_page, 0), pages - 1);
  int32_t first = base_sites_page * per, shown = math_imin(per, n - first);
  base_panel(290, 84, cw, 164 + 46 * (float)shown + (pages > 1 ? 52 : 0));
  roster_text(306, 96, 24, base_cat(1481), k_text, 1.0f, 0);
  char16_t line[160];
  char16_t* end = line + 160;
  for (int32_t c = 0; c < 4; c++) {
    int32_t count = 0;
    for (int32_t i = 0; i < site_count(); i++) count += (base_site_records[i][SITE_KIND] & 3) == c;
    fmt_int_bounded(wstr_copy_bounded(wstr_copy_bounded(line, end, base_cat(857 + c)), end, u": "), end, count);
    roster_text(306, 138 + 23 * (float)c, 17, line, k_dim, 1.0f, 0);
  }
  if (n == 0) {
    ui_text_wrapped(306, 244, cw - 32, 17, base_cat(1485), k_dim[0], k_dim[1], k_dim[2]);
    return 0;
  }
  for (int32_t k = 0; k < shown; k++) {
    const uint8_t* r = base_site_records[order[first + k]];
    int32_t x = (int32_t)data_read_u32(r + SITE_CELL_X), y = (int32_t)data_read_u32(r + SITE_CELL_Y);
    int32_t object = world_object_index_at(x, y);
    char16_t* p = wstr_copy_bounded(line, end, object >= 0 ? world_object_name(object) : base_cat(857 + (r[SITE_KIND] & 3)));
    p = wstr_copy_bounded(p, end, base_cat(r[SITE_FLAGS] & 64 ? 1482 : r[SITE_FLAGS] & 1 ? 1483 : 1484));
    p = fmt_int_bounded(p, end, x);
    p = fmt_int_bounded(wstr_copy_bounded(p, end, u", "), end, y);
    wstr_copy_bounded(p, end, u"]");
    if (ui_button(306, 244 + 46 * (float)k, cw - 32, 40, line, 1, 17)) {
      battle_enter_world();
      wui_focus_cell(x, y);
      return 1;
    }
  }
  if (pages > 1 && ui_button(306, 250 + 46 * (float)shown, cw - 32, 40, base_cat(1487), 1, 17)) {
    base_sites_page = (base_sites_page + 1) % pages;
    return 1;
  }
  return 0;
}

static void launch() {
  save_game();
  base_tab = BASE_TAB_HANGAR;
  battle_enter_world();
}

// Places the hangar's airship model beside the airship page and makes it clickable.
static int32_t airship_framing(float W, float H) {
  base_airship_hover = 0;
  float m = math_fmin(500.0f, W - 890.0f);
  float R = m >= 380 ? W - m - 24 : W;
  float x0, x1, y0, y1;
  if (R >= 1110) x0 = 862, x1 = R - 12, y0 = 92, y1 = math_fmin(830.0f, H - 150);
  else x0 = R + 12, x1 = W - 12, y0 = 744, y1 = math_fmax(834.0f, H - 110);
  float s = ui_scale;
  if (x1 - x0 < 150 || y0 >= H - 90) return 0;
  float ax, ay, bx, by, cx, cy;
  if (!gfx_project({11.0f, 0.9f, 5.2f}, &ax, &ay) || !gfx_project({12.0f, 0.9f, 5.2f}, &bx, &by) ||
      !gfx_project({11.0f, 1.9f, 5.2f}, &cx, &cy))
    return 0;
  float px = bx - ax, py = ay - cy;
  if (!(px > 1.0f) || !(py > 1.0f)) return 0;
  float k = math_clamp(0.392157f * (x1 - x0) * s / px, 0.3f, 0.6f);
  base_airship_view[2] = k;
  base_airship_view[0] = 11.0f + ((x0 + x1) / 2 * s - ax) / px;
  base_airship_view[1] = math_clamp(0.9f + (ay - y1 * s) / py - 0.88f * k, -0.45f, 1.2f);
  float vx = base_airship_view[0], vy = base_airship_view[1];
  float lo_x = 1e9f, lo_y = 1e9f, hi_x = -1e9f, hi_y = -1e9f;
  for (int32_t i = 0; i < 8; i++) {
    Vec3 p = {vx + (i & 1 ? 1.02f : -1.02f) * k, vy + (i & 2 ? 1.3f * k : 0.0f), 5.2f + (i & 4 ? 0.68f : -0.68f) * k};
    float sx, sy;
    if (!gfx_project(p, &sx, &sy)) return 0;
    lo_x = math_fmin(lo_x, sx), hi_x = math_fmax(hi_x, sx), lo_y = math_fmin(lo_y, sy), hi_y = math_fmax(hi_y, sy);
  }
  lo_x = math_fmax(lo_x, x0 * s), hi_x = math_fmin(hi_x, x1 * s), lo_y = math_fmax(lo_y, y0 * s), hi_y = math_fmin(hi_y, y1 * s);
  if (hi_x - lo_x <= 20 || hi_y - lo_y <= 20) return 0;
  float mx = (float)mouse_x, my = (float)mouse_y;
  // The model is the scene's: picked only where the last frame showed no panel over it.
  if (!ui_mouse_on_scene_px(lo_x, lo_y, hi_x - lo_x, hi_y - lo_y)) return 0;
  base_airship_hover = 1;
  ui_hover = 1;
  float ux = mx / s, uy = my / s;
  base_fill(ux + 18, uy + 10, 220, 30, 0.0f, 0.03f, 0.05f, 0.9f);
  static const float k_hint[3] = {0.5f, 0.95f, 1.0f};
  roster_text(ux + 30, uy + 17, 17, base_cat(1459), k_hint, 1.0f, 0);
  if (input_click) {
    input_click = 0;
    snd_tone(500.0f, 800.0f, 0.2f, 0.2f, WAVEFORM_SINE);
    launch();
    return 1;
  }
  return 0;
}

static int32_t airship_tab(float W, float H) {
  base_airship_page(290, W);
  if (game_state != BASE || base_tab != BASE_TAB_AIRSHIP) return 1;
  bool shrt = short_screen();
  float y = shrt ? H - 60 : 936, bw = shrt ? 330 : 560;
  base_fill(286, y - 4, bw + 8, 60, 1.0f, 0.72f, 0.25f, 0.55f + 0.2f * math_sin(2.6f * game_time));
  if (ui_button(290, y, bw, 52, base_cat(1464), 1, 28)) {
    launch();
    return 1;
  }
  return airship_framing(W, H);
}

// ---- the frame --------------------------------------------------------------------------------

// The item pictures the next frame draws: its scene draws them before its interface, from what
// this frame asked for. A click of this frame may have switched the page (a tab, a sub-tab of the
// shop, a tab of the workshop, an item's details), which shows from the next frame on, so the page
// the next frame draws asks for them again, unseen. The shop and the workshop show item pictures;
// the other pages, the soldier's pages among them, show none.
static void pictures_of_the_next_frame() {
  if (squad_detail_page != SQUAD_PAGE_NONE || (base_tab != BASE_TAB_SHOP && base_tab != BASE_TAB_WORKSHOP)) {
    ui_item_preview_count = 0;
    return;
  }
  ui_item_previews_ask_unseen([] {
    if (base_tab == BASE_TAB_SHOP) shop_page(units_w());
    else base_workshop_screen();
  });
}

void base_airship_frame() {
  if (base_tab != BASE_TAB_SHIPYARD) {
    base_emblem_choice = -1;
    card_screen_open = 0;
  }
  if (base_open_shipyard_request) {
    base_open_shipyard_request = 0;
    base_tab = BASE_TAB_SHIPYARD;
  }
  float W = units_w(), H = units_h(), cw = content_w();
  const int32_t laid = ui_laid_mark(), page = page_shown(), clicked = input_click;
  top_bar();
  int32_t pressed = tab_column();
  base_side_buttons();
  bool ended = false;
  switch (base_tab) {
    case BASE_TAB_ROSTER:
      if (squad_detail_page != SQUAD_PAGE_NONE) base_workshop_screen();
      else squad_roster_panel(290, cw);
      ended = game_state != BASE;
      break;
    case BASE_TAB_UPGRADES:
      for (int32_t i = 0; i < 5; i++) base_building_row(i, 290, 92 + 120 * (float)i, cw, 112);
      break;
    case BASE_TAB_BUILDINGS: {
      float cw2 = math_fmin(640.0f, (W - 332) / 2);
      for (int32_t i = 0; i < 12; i++)
        base_building_row(12 + i, 290 + (float)(i / 6) * (cw2 + 12), 84 + (float)(i % 6) * 108, cw2, 102);
      break;
    }
    case BASE_TAB_SHOP: shop_page(W); break;
    case BASE_TAB_SHIPYARD: base_shipyard_page(); break;
    case BASE_TAB_WORKSHOP: base_workshop_screen(); break;
    case BASE_TAB_AIRSHIP: ended = airship_tab(W, H) != 0 && game_state != BASE; break;
    case BASE_TAB_INFIRMARY: infirmary_page(); break;
    case BASE_TAB_STATS: stats_page(); break;
    case BASE_TAB_SITES: ended = sites_page() != 0; break;
    case BASE_TAB_OUTPOSTS: wui_outposts_tab(290, cw, outposts_bottom()); break;
    default: hangar_page(); break;
  }
  // The tab pressed applies once the whole frame is drawn as it began, the result line too. The
  // world event button goes before the result line, so that the line knows where it stands.
  bool left = ended && game_state != BASE;
  if (!left) {
    wui_event_panel_button();
    server_banner(laid);
    result_line(laid, page);
  }
  if (pressed >= 0) tab_pressed(pressed);
  if (left) return;
  if (clicked) pictures_of_the_next_frame();
  input_click = 0;
}
