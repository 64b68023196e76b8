// The five soldier pages: weapon, second item, gear grade, modules and perk of the current
// soldier, each a grid of candidate cards with chips that compare a candidate with what the
// soldier has now, and the page frame that lets the player step to another soldier.
#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/save_files.h"
#include "app/settings.h"
#include "battle/abilities.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "scene/figure.h"
#include "sound/sound.h"
#include "squad/base.h"
#include "squad/roster.h"
#include "squad/roster_draw.h"
#include "squad/squad.h"
#include "ui/ui.h"
#include "world/world.h"

// Runs the soldier pages as immediate-mode screens: a page gathers its candidate ids, lays them
// out with grid, registers the card rectangles, lets squad_page_frame paint the background around
// them, then draws the cards and acts on clicks in the same pass. Registration has to come before
// the frame, because the frame reads the list and empties it. The compare functions refill the
// shared squad_chips, so each must run right before the card that shows its result. Equipping
// changes the roster and stash here and saves, while gear grades, modules and perks go out as
// requests. A page that stays open ends in squad_page_footer, which handles clicks beside it.
SquadChip squad_chips[SQUAD_CHIPS];
int32_t squad_chip_count = 0;
// Left, top, right and bottom in layout units, before ui_scale. The card slots below hold x, y,
// width and height instead.
float squad_page_rect[4];
int32_t squad_page_rect_valid = 0;
float squad_card_slots[SQUAD_CARD_SLOTS][4];
int32_t squad_card_slot_count = 0;

static const char16_t* txt(int32_t at) { return data_text + at; }
// Language-block texts standing in for catalogue texts 1402..1405 while there is no catalogue.
enum { T_OWN_IN_STASH = 6000, T_OWN_CARRIED = 6012, T_OWN_TAKE_OFF = 6020, T_OWN_NOTHING_FITS = 6030 };
static const char16_t* cat(int32_t slot) { return slot >= 0 && slot < CATALOG_SLOTS ? catalog_text[slot] : u""; }
// The item page's catalogue texts, or, while there is no catalogue (it comes with a login, so
// the offline campaign has none), our own wording of them, so no line or button goes unlabelled.
static const char16_t* page_cat(int32_t slot) {
  const char16_t* t = cat(slot);
  if (t[0]) return t;
  switch (slot) {
    case 1402: return txt(T_OWN_TAKE_OFF);
    case 1403: return txt(T_OWN_CARRIED);
    case 1404: return txt(T_OWN_IN_STASH);
    case 1405: return txt(T_OWN_NOTHING_FITS);
    default: return t;
  }
}
// Keeps loops inside squad_roster even when squad_count is negative or above the roster's
// capacity.
static int32_t member_count() { return math_imax(0, math_imin(squad_count, SQUAD_ROSTER_MAX)); }
// Null when the selection is outside the roster; the pages and the equip functions return early on
// that.
static Unit* current() {
  int32_t m = squad_current_member;
  return m >= 0 && m < member_count() ? &squad_roster[m] : nullptr;
}
static const float k_good[3] = {0.45f, 0.95f, 0.45f};
static const float k_bad[3] = {1.0f, 0.45f, 0.35f};

// ---- members ----

int32_t squad_member_available(int32_t i) { return i >= 0 && i < squad_count && i < SQUAD_ROSTER_MAX && squad_recovery_left(i) <= 0; }

// Tries the other members in the given direction and takes the first available one. The current
// member is not tried again, so with nobody else available neither the selection nor the sound
// changes.
void squad_cycle_member(int32_t direction) {
  int32_t n = member_count();
  if (n <= 0) return;
  int32_t cur = squad_current_member >= 0 && squad_current_member < n ? squad_current_member : 0;
  for (int32_t k = 1; k < n; k++) {
    // The second modulo keeps the index non-negative when stepping back: with n 5, cur 0 and
    // direction -1 the first step gives (-1 + 5) % 5 = 4.
    int32_t i = ((cur + direction * k) % n + n) % n;
    if (squad_member_available(i)) {
      squad_current_member = i;
      roster_click_tone();
      return;
    }
  }
}

// ---- grid, cards and chips ----

int32_t squad_page_columns(float width, int32_t n) {
  // One column per 380 units, held to 2..4: a width of 1200 gives 1180 / 380, so 3 columns.
  int32_t c = math_imax(2, math_imin(4, (int32_t)((width - 20.0f) / 380.0f)));
  // Fewer candidates mean fewer columns, but two remain the minimum, so a single card does not
  // stretch across the page.
  return math_imin(c, math_imax(2, n));
}

// The frame walks this list in order, so cards must be registered row by row from the top and left
// to right within a row. Once the list is full further cards are ignored and the background is
// painted beneath them.
void squad_card_slot(float x, float y, float w, float h) {
  if (squad_card_slot_count >= SQUAD_CARD_SLOTS) return;
  float* r = squad_card_slots[squad_card_slot_count++];
  r[0] = x, r[1] = y, r[2] = w, r[3] = h;
}

// Adds one signed difference to the shared list; a zero difference or a full list adds nothing.
// With halves set, delta counts half units, so 3 is written as "+1.5". The colour comes from good
// alone, because a larger number is not better for every stat.
void squad_chip(const char16_t* text, int32_t delta, int32_t halves, int32_t good) {
  if (delta == 0 || squad_chip_count >= SQUAD_CHIPS) return;
  SquadChip& c = squad_chips[squad_chip_count++];
  char16_t* end = c.text + SQUAD_CHIP_UNITS;
  char16_t* p = wstr_copy_bounded(c.text, end, text);
  p = wstr_copy_bounded(p, end, delta < 0 ? u"-" : u"+");
  // Negating the lowest 32-bit value would overflow, so the sign is dropped in 64 bits and the
  // result capped to fit again.
  int64_t a = delta < 0 ? -(int64_t)delta : delta;
  if (a > 2147483647) a = 2147483647;
  fmt_fraction_bounded(p, end, (int32_t)a, halves ? 2 : 1, cfg_language);
  c.good = good != 0;
}

void squad_compare_grades(int32_t gn, int32_t gw) {
  squad_chip_count = 0;
  int32_t armour = item_gear_grade_stat(gn, 0) - item_gear_grade_stat(gw, 0);
  squad_chip(txt(30447), armour, 0, armour > 0);
  int32_t pen_new = item_gear_grade_stat(gn, 1), pen_worn = item_gear_grade_stat(gw, 1);
  // Column 1 is a mobility penalty, so the worn grade comes first and a smaller penalty reads as a
  // gain. squad_unit_stats takes two half cells per point; doubling and then printing halves shows
  // whole cells: worn 2 against new 1 gives 2 halves, "+1".
  squad_chip(txt(23074), (pen_worn - pen_new) * 2, 1, pen_new < pen_worn);
  int32_t t_new = item_gear_grade_stat(gn, 2), t_worn = item_gear_grade_stat(gw, 2);
  // This column is shown as a phrase without an amount, and the higher value is the worse one. It
  // bypasses squad_chip, so it has to test the list's capacity itself.
  if (t_new != t_worn && squad_chip_count < SQUAD_CHIPS) {
    SquadChip& c = squad_chips[squad_chip_count++];
    wstr_copy_bounded(c.text, c.text + SQUAD_CHIP_UNITS, txt(t_new > t_worn ? 30455 : 30471));
    c.good = t_new < t_worn;
  }
}

// Minimum plus maximum damage, which is twice the average. The upgrade bonuses match
// item_stats_line: level 2 adds 1 to the maximum, level 3 adds 1 to both ends. A 4-6 item thus
// gives 10, then 11 at level 2 and 12 at level 3 in the world, and 10 in the campaign.
int32_t item_damage_sum(int32_t item) {
  if (item < 0 || item > ITEM_ID_MAX) return 0;
  int32_t sum = data_item_types[item].damage_min + data_item_types[item].damage_max;
  if (wmode) sum += (item_upgrade_levels[item] == 3) + (item_upgrade_levels[item] >= 2);
  return sum;
}

// The reach in cells of a soldier holding the item, as the battle reads it: the class range
// with the family caps, 1 for melee, 0 for no attack.
static int32_t item_range(int32_t item) {
  // A zeroed unit carrying just this item lets the battle's own range rule answer, so that rule is
  // not repeated here.
  Unit probe;
  std::memset(&probe, 0, sizeof probe);
  probe.weapon = item;
  return battle_weapon_range(&probe, -1, -1);
}

// The equipment's mobility bonus in half cells (its mobility column), 0 for other items.
static int32_t equip_mobility(int32_t item) {
  Unit probe;
  std::memset(&probe, 0, sizeof probe);
  probe.weapon = item;
  return squad_equip_mobility(&probe);
}

// Fills the chips with the new item's stats minus the current one's. The list is cleared before
// the range check, so a bad id leaves no chips from an earlier card.
void squad_compare_items(int32_t in, int32_t ic) {
  squad_chip_count = 0;
  if (in < 0 || in > ITEM_ID_MAX || ic < 0 || ic > ITEM_ID_MAX) return;
  const ItemType &a = data_item_types[in], &b = data_item_types[ic];
  int32_t d = item_damage_sum(in) - item_damage_sum(ic);
  // The sums are twice the average damage, so printing halves shows the change of the average: 4-6
  // against 3-5 is 10 - 8 = 2, shown as "+1".
  squad_chip(txt(17469), d, 1, d > 0);
  squad_chip(txt(23022), a.accuracy - b.accuracy, 0, a.accuracy > b.accuracy);
  squad_chip(txt(30488), a.percent - b.percent, 0, a.percent > b.percent);
  int32_t ra = item_range(in), rb = item_range(ic);
  squad_chip(txt(30420), ra - rb, 0, ra > rb);
  int32_t ma = equip_mobility(in), mb = equip_mobility(ic);
  squad_chip(txt(23074), ma - mb, 1, ma > mb);
}

void squad_compare_modules(int32_t mn, int32_t mf) {
  squad_chip_count = 0;
  // One label per module stat column 1..8, in column order.
  static const int32_t k_text[8] = {17539, 30405, 23022, 30420, 30429, 30438, 23062, 23074};
  for (int32_t col = 1; col <= 8; col++) {
    int32_t d = item_module_stat(mn, col) - item_module_stat(mf, col);
    // Column 2 is written with its sign turned while the colour still follows the raw difference:
    // a gain of 5 appears as "-5" in the good colour. Column 8 counts half units.
    squad_chip(txt(k_text[col - 1]), col == 2 ? -d : d, col == 8, d > 0);
  }
}

// One candidate card: title, subtitle, a line, then the chips (or a description) and up to two
// buttons along its bottom. Returns which button took the click (1 or 2), 0 none.
static int32_t card(float x, float y, float w, float h, const char16_t* title, const char16_t* subtitle,
                    const char16_t* line, const char16_t* desc, bool chips, const char16_t* b1, int32_t e1,
                    const char16_t* b2, int32_t e2, bool current) {
  // Positions are layout units. ui_fill_rect and ui_text_width work in scaled pixels, hence the
  // factors of s, while roster_text and ui_button take the layout units as they are.
  float s = ui_scale;
  ui_fill_rect(x * s, y * s, w * s, h * s, current ? 0.12f : 0.05f, current ? 0.18f : 0.08f, current ? 0.24f : 0.11f, 0.92f);
  if (current) ui_fill_rect(x * s, y * s, w * s, 3.0f * s, 1.0f, 0.8f, 0.3f, 1.0f);
  roster_text(x + 10.0f, y + 6.0f, roster_fit(title, 19.0f, 12.0f, w - 20.0f), title, roster_white, 1.0f, 0);
  if (subtitle && subtitle[0]) roster_text(x + 10.0f, y + 30.0f, roster_fit(subtitle, 14.0f, 9.5f, w - 20.0f), subtitle, roster_dim, 1.0f, 0);
  if (line && line[0]) roster_text(x + 10.0f, y + 48.0f, roster_fit(line, 13.0f, 9.5f, w - 20.0f), line, roster_dim, 1.0f, 0);
  if (chips) {
    float cx = x + 10.0f;
    for (int32_t i = 0; i < squad_chip_count; i++) {
      float cw = ui_text_width(13.0f * s, squad_chips[i].text) / s + 10.0f;
      // Stops at the first chip that would cross the right margin, so the later ones are left out
      // even if they are narrower.
      if (cx + cw > x + w - 10.0f) break;
      const float* c = squad_chips[i].good ? k_good : k_bad;
      ui_fill_rect(cx * s, (y + 66.0f) * s, cw * s, 18.0f * s, c[0] * 0.25f, c[1] * 0.25f, c[2] * 0.25f, 0.9f);
      roster_text(cx + 5.0f, y + 67.0f, 13.0f, squad_chips[i].text, c, 1.0f, 0);
      cx += cw + 4.0f;
    }
  } else if (desc && desc[0]) {
    roster_text(x + 10.0f, y + 67.0f, roster_fit(desc, 13.0f, 9.5f, w - 20.0f), desc, roster_dim, 1.0f, 0);
  }
  int32_t hit = 0;
  float bh = 26.0f, by = y + h - bh - 6.0f;
  if (b2) {
    // Two equal buttons with 10 units at the sides and 6 between: a card 226 wide gets buttons of
    // 100, at x + 10 and x + 116.
    float bw = (w - 26.0f) / 2.0f;
    if (b1 && ui_button(x + 10.0f, by, bw, bh, b1, e1, 14.0f)) hit = 1;
    if (ui_button(x + 16.0f + bw, by, bw, bh, b2, e2, 14.0f)) hit = 2;
  } else if (b1 && ui_button(x + 10.0f, by, w - 20.0f, bh, b1, e1, 14.0f)) {
    hit = 1;
  }
  return hit;
}

// The measures of one page's card grid in layout units. pitch runs from the top of one row to the
// top of the next, and height is that of the whole page, header included.
struct Grid {
  int32_t cols, rows;
  float card_w, card_h, pitch, height;
};

// Derives the layout from the page width and the number of candidates. For width 1200 and 5 cards:
// 3 columns, 2 rows by rounding up, cards of (1180 - 20) / 3 = 386.7 by 118, and a page height of
// 2 * 128 + 58 = 314.
static Grid grid(float width, int32_t n, float tall_h, int32_t gear, int32_t perk_page) {
  Grid g;
  // Gear grades number three at most; asking for at least 3 columns keeps the card width steady
  // when fewer are listed.
  g.cols = squad_page_columns(width, gear ? math_imax(3, n) : n);
  g.rows = math_imax(1, (n + g.cols - 1) / g.cols);
  g.card_w = (width - 20.0f - 10.0f * (float)(g.cols - 1)) / (float)g.cols;
  // From three rows on, cards shrink to the caller's height so that the page stays shorter.
  g.card_h = gear || g.rows < 3 ? 118.0f : tall_h;
  g.pitch = gear ? 128.0f : g.card_h + 10.0f;
  // The 58 units are the header above the first row. Without candidates the height still covers
  // one empty row, plus some extra for the message.
  g.height = (float)g.rows * (g.card_h + 10.0f) + 58.0f + (n == 0 ? (perk_page ? 20.0f : 40.0f) : 0.0f);
  return g;
}
static float card_x(const Grid& g, float x, int32_t k) { return x + 10.0f + (g.card_w + 10.0f) * (float)(k % g.cols); }
// 130 is the page top of 72 plus the 58-unit header, so the pages must pass 72 as the top of
// squad_page_frame.
static float card_y(const Grid& g, int32_t k) { return 130.0f + g.pitch * (float)(k / g.cols); }
static void register_cards(const Grid& g, float x, int32_t n) {
  for (int32_t k = 0; k < n; k++) squad_card_slot(card_x(g, x, k), card_y(g, k), g.card_w, g.card_h);
}

// ---- the page frame and footer ----

static bool on_roster_tab() { return base_tab == BASE_TAB_ROSTER && game_state == BASE && wmode; }

// Draws the background, border and header, and handles the arrows and the close button. A return
// of 1 means there is no current soldier or the page was just closed; the caller must then stop
// without drawing cards or footer.
int32_t squad_page_frame(float x, float top, float width, float height, const char16_t* title) {
  float s = ui_scale, right = x + width, bottom = top + height;
  squad_page_rect[0] = x, squad_page_rect[1] = top, squad_page_rect[2] = right, squad_page_rect[3] = bottom;
  squad_page_rect_valid = 1;
  // The page lets the hangar show between its cards, but a click anywhere on it is the page's.
  ui_claim_clicks(x * s, top * s, width * s, height * s);
  // The background leaves the registered cards open: horizontal bands between card rows, and
  // the gaps beside the cards within a row.
  float y = top;
  const float a = 0.85f;
  // Each pass handles one row: the band above it, then the gaps left of, between and right of its
  // cards. y ends at the row's lower edge, where the next band starts.
  for (int32_t i = 0; i < squad_card_slot_count;) {
    float ry = squad_card_slots[i][1], rh = squad_card_slots[i][3];
    if (ry > y) ui_fill_rect(x * s, y * s, width * s, (ry - y) * s, 0.02f, 0.03f, 0.05f, a);
    float cx = x;
    int32_t j = i;
    // Exact comparison of floats works because cards of one row get their y from the same
    // expression in card_y.
    for (; j < squad_card_slot_count && squad_card_slots[j][1] == ry; j++) {
      float* r = squad_card_slots[j];
      if (r[0] > cx) ui_fill_rect(cx * s, ry * s, (r[0] - cx) * s, rh * s, 0.02f, 0.03f, 0.05f, a);
      cx = r[0] + r[2];
    }
    if (right > cx) ui_fill_rect(cx * s, ry * s, (right - cx) * s, rh * s, 0.02f, 0.03f, 0.05f, a);
    y = ry + rh;
    i = j;
  }
  if (bottom > y) ui_fill_rect(x * s, y * s, width * s, (bottom - y) * s, 0.02f, 0.03f, 0.05f, a);
  // Emptied once used, so that the next frame's page registers its cards from the start.
  squad_card_slot_count = 0;
  ui_fill_rect(x * s, top * s, width * s, 3.0f * s, 0.35f, 0.75f, 1.0f, 0.25f);
  ui_fill_rect(x * s, (bottom - 1.0f) * s, width * s, 1.0f * s, 0.35f, 0.75f, 1.0f, 0.5f);
  ui_fill_rect(x * s, top * s, 1.0f * s, height * s, 0.35f, 0.75f, 1.0f, 0.5f);
  ui_fill_rect((right - 1.0f) * s, top * s, 1.0f * s, height * s, 0.35f, 0.75f, 1.0f, 0.5f);
  Unit* u = current();
  if (!u) return 1;
  // The arrows below may change squad_current_member in the middle of this function. The index
  // kept here still belongs to u, so the stats line combines the right soldier and gear grade.
  const int32_t shown = squad_current_member;
  if (on_roster_tab()) {
    float px, hy, fy;
    if (squad_member_screen_pos(squad_current_member, &px, &hy, &fy)) {
      // The pointer is 20 units wide at its base; this clamp keeps it within the page's edges when
      // the soldier stands further out.
      px = math_clamp(px, x + 20.0f, right - 20.0f);
      // Ten strips one unit high, 20, 18 and so on down to 2 wide, form a triangle pointing down
      // from the page to the soldier.
      for (int32_t k = 0; k < 10; k++) {
        float w = 20.0f - 2.0f * (float)k;
        ui_fill_rect((px - w / 2) * s, (bottom + (float)k) * s, w * s, 1.0f * s, 0.02f, 0.03f, 0.05f, a);
      }
    }
  }
  // The page and its header show the soldier the frame began with, also in the frame of a click
  // on an arrow: the next soldier shows from the next frame on.
  if (ui_button(x + 10.0f, top + 8.0f, 40.0f, 40.0f, u"<", member_count() > 1, 22.0f)) squad_cycle_member(-1);
  const char16_t* name = u->name ? u->name : u"";
  roster_text(x + 62.0f, top + 4.0f, roster_fit(name, 24.0f, 14.5f, 220.0f), name, roster_white, 1.0f, 0);
  const UnitType& kt = data_unit_types[u->kind >= 0 && u->kind < UNIT_KIND_COUNT ? u->kind : 0];
  char16_t kl[96];
  char16_t* end = kl + 96;
  wstr_copy_bounded(wstr_copy_bounded(wstr_copy_bounded(kl, end, kt.name), end, txt(17979)), end, title);
  const float* k = unit_kind_colours[u->kind >= 0 && u->kind < UNIT_KIND_COLOUR_ROWS ? u->kind : 0].rgb[COLOUR_PRIMARY];
  // Mixes the kind's colour half and half with white, so a component of 0.2 becomes 0.6 and dark
  // colours stay readable.
  const float kc[3] = {0.5f + 0.5f * k[0], 0.5f + 0.5f * k[1], 0.5f + 0.5f * k[2]};
  roster_text(x + 62.0f, top + 32.0f, 17.0f, kl, kc, 1.0f, 0);
  // The right arrow follows the measured end of the kind and title text, so its place varies with
  // the soldier and the language.
  float after = x + 62.0f + ui_text_width(17.0f * s, kl) / s + 10.0f;
  if (ui_button(after, top + 28.0f, 28.0f, 24.0f, u">", member_count() > 1, 18.0f)) squad_cycle_member(1);
  // The stats line is left out on pages 268 units wide or less. It is right-aligned before the
  // close button and shrinks towards the room left after the arrow.
  if (right - 62.0f > x + 206.0f) {
    char16_t st[SQUAD_LINE_UNITS];
    squad_stats_line(st, u, squad_gear_grades[shown]);
    float room = right - 62.0f - (after + 40.0f);
    roster_text(right - 62.0f, top + 18.0f, roster_fit(st, 16.0f, 10.5f, room), st, roster_white, 1.0f, 2);
  }
  if (ui_button(right - 50.0f, top + 8.0f, 40.0f, 40.0f, txt(27307), 1, 22.0f)) {
    squad_detail_page = SQUAD_PAGE_NONE;
    return 1;
  }
  return 0;
}

// Comes after the cards, so their buttons get the click first. On the roster tab it draws the name
// tags and selects a clicked soldier; otherwise a click beside the page may close it.
void squad_page_footer() {
  float s = ui_scale, mx = (float)mouse_x / s, my = (float)mouse_y / s;
  bool outside = !squad_page_rect_valid || mx < squad_page_rect[0] || mx >= squad_page_rect[2] ||
                 my < squad_page_rect[1] || my >= squad_page_rect[3];
  if (on_roster_tab()) {
    int32_t hover = squad_pick_in_hangar_below(squad_page_rect_valid ? squad_page_rect : nullptr);
    // Soldiers behind the page are not picked while the mouse is over the page itself.
    if (!outside) hover = -1;
    // The first pass takes units with pos_z above 11 and the second the others, whose tags are
    // therefore drawn later. Recovering members and those without a battle unit get no tag.
    for (int32_t pass = 0; pass < 2; pass++)
      for (int32_t i = 0; i < member_count(); i++) {
        if (squad_recovery_left(i) > 0 || i >= battle_unit_count || (battle_units[i].pos_z > 11.0f) != (pass == 0)) continue;
        squad_name_tag(i, i == squad_current_member || i == hover, squad_page_rect_valid ? squad_page_rect : nullptr);
      }
    if (hover >= 0 && input_click) {
      // Using up the click and returning keeps the page open: choosing a soldier in the hangar
      // switches the page to that soldier. A click on the current one has no further effect.
      input_click = 0;
      if (hover != squad_current_member) {
        squad_current_member = hover;
        roster_click_tone();
      }
      return;
    }
  }
  // Clicks in the left 270 units or the top 66 units of the screen do not close the page.
  if (ui_window_click(&squad_page_window) && outside && mx > 270.0f && my > 66.0f) squad_detail_page = SQUAD_PAGE_NONE;
}

// Clears the page rectangle first, so a page that returns before its frame leaves no rectangle
// from the previous frame. Both item pages go through the default case, and squad_item_page tells
// them apart by squad_detail_page.
void squad_detail_dispatch(float x, float right) {
  squad_page_rect_valid = 0;
  if (squad_detail_page != SQUAD_PAGE_NONE) ui_window_drawn(&squad_page_window);
  float w = right - 20.0f - x;
  switch (squad_detail_page) {
    case SQUAD_PAGE_GRADE: squad_gear_page(x, w); break;
    case SQUAD_PAGE_MODULES: squad_module_page(x, w); break;
    case SQUAD_PAGE_PERK: squad_perk_page(x, w); break;
    default: squad_item_page(x, w); break;
  }
}

// ---- the item pages ----

static void upgrade_cost(int32_t item, int32_t n, int32_t* cost) {
  // n is the level being bought. Entries 0..2 are paid from base_materials and entry 3 from
  // profile_money.
  for (int32_t k = 0; k < 4; k++) cost[k] = item_upgrade_cost(item, n, k);
}

// Lists, in rising id order, the stockable items the soldier's kind can use in this slot that are
// in the stash or already held. out needs room for ITEM_ID_MAX + 1 ids.
int32_t squad_item_candidates(int32_t slot, int32_t* out) {
  Unit* u = current();
  if (!u) return 0;
  int32_t held = slot == 0 ? u->weapon : u->item2, n = 0;
  for (int32_t id = 0; id <= ITEM_ID_MAX; id++) {
    if (!item_is_stockable(id) || !unit_item_usable(u->kind, slot, id)) continue;
    if (squad_stash_count_item(id) > 0 || id == held) out[n++] = id;
  }
  return n;
}

// Swaps an item from the stash with the one in the slot, then closes the page and saves. An item
// that is not in the stash changes nothing. Slot 0 is the weapon, any other value the second item.
void squad_equip_item(int32_t slot, int32_t item) {
  Unit* u = current();
  if (!u) return;
  int32_t len = math_imax(0, math_imin(squad_stash_len, SQUAD_STASH_MAX)), at = -1;
  for (int32_t i = 0; i < len && at < 0; i++)
    if (squad_stash[i] == item) at = i;
  if (at < 0) return;
  // Closes the gap one entry at a time, so the remaining items keep their order.
  for (int32_t i = at; i + 1 < len; i++) squad_stash[i] = squad_stash[i + 1];
  squad_stash_len = len - 1;
  int32_t& held = slot == 0 ? u->weapon : u->item2;
  // The stash just gave up one entry, so the held item always finds room.
  if (held >= 0 && held <= ITEM_ID_MAX) squad_stash_add(held);
  // Has to follow the return to the stash, because held refers to the soldier's own field and the
  // old id would be lost.
  held = item;
  snd_tone(440.0f, 880.0f, 0.2f, 0.2f, 0);
  snd_reload();
  squad_detail_page = SQUAD_PAGE_NONE;
  battle_reset_for_base();
  save_game();
}

// Moves the second item to the stash and returns 1, or returns 0 with nothing changed when the
// slot is empty or the stash refuses it.
int32_t squad_unequip_item2() {
  Unit* u = current();
  if (!u || u->item2 < 0) return 0;
  // A full stash keeps the item on the soldier instead of losing it.
  if (!squad_stash_add(u->item2)) return 0;
  u->item2 = -1;
  squad_detail_page = SQUAD_PAGE_NONE;
  battle_reset_for_base();
  save_game();
  return 1;
}

// The held item's card offers the upgrade and slot buttons; the other cards show the comparison
// and equip on a click. The held id is read once at the top, and the loop ends as soon as an
// action closes the page.
void squad_item_page(float x, float width) {
  Unit* u = current();
  if (!u) return;
  int32_t slot = squad_detail_page == SQUAD_PAGE_ITEM2 ? 1 : 0;
  int32_t held = slot == 0 ? u->weapon : u->item2;
  // Upgrades are the airship workshop's: the campaign has no workshop, and an upgrade level
  // counts in the world only, so the campaign's pages offer none.
  bool workshop = wmode != 0;
  int32_t ids[ITEM_ID_MAX + 1];
  int32_t n = squad_item_candidates(slot, ids);
  Grid g = grid(width, n, 100.0f, 0, 0);
  register_cards(g, x, n);
  if (squad_page_frame(x, 72.0f, width, g.height, txt(slot == 0 ? 18053 : 18041))) return;
  if (n == 0) roster_text(x + 20.0f, 138.0f, 19.0f, page_cat(1405), roster_dim, 1.0f, 0);
  for (int32_t k = 0; k < n; k++) {
    int32_t id = ids[k];
    float cx = card_x(g, x, k), cy = card_y(g, k);
    char16_t sub[SQUAD_LINE_UNITS], line[ITEM_COST_UNITS + 64];
    item_stats_line(sub, id);
    char16_t* end = line + sizeof line / sizeof line[0];
    char16_t* p = fmt_int_bounded(wstr_copy_bounded(line, end, page_cat(1404)), end, squad_stash_count_item(id));
    bool is_current = id == held;
    if (is_current) {
      int32_t lv = item_upgrade_levels[id] & 3;
      const char16_t* ul = nullptr;
      int32_t ue = 0, shortcut = 0;
      char16_t ub[48];
      if (workshop) {
        if (lv > 0) p = wstr_copy_bounded(wstr_copy_bounded(p, end, u"  "), end, txt(30538));
        if (lv <= 2) {
          int32_t cost[4];
          upgrade_cost(id, lv + 1, cost);
          char16_t head[48];
          fmt_int(wstr_copy(wstr_copy(head, u"  "), txt(28578)), lv + 1);
          // Appends at the current end of head, giving the text, the next level and a colon in
          // front of the costs.
          wstr_copy(head + std::char_traits<char16_t>::length(head), u": ");
          char16_t ct[ITEM_COST_UNITS];
          item_cost_text(ct, head, cost[0], cost[1], cost[2], cost[3], 0, 0);
          wstr_copy_bounded(p, end, ct);
        }
        // At level 3 this asks about a level 4 that is not offered; the first branch below then
        // leaves the answer unused.
        int32_t need = item_upgrade_required_level(lv + 1);
        if (lv >= 3) {
          ul = txt(30565);
        } else if (base_building_level(13) < need) {
          // While the building's level is too low, the upgrade button names the level needed and
          // stays enabled as a way to that building.
          fmt_int(wstr_copy(ub, txt(30552)), need);
          ul = ub, ue = 1, shortcut = 1;
        } else {
          int32_t cost[4];
          upgrade_cost(id, lv + 1, cost);
          int32_t can = item_can_upgrade(id);
          // When the upgrade is not possible and the server does not manage the world, the label
          // gives the reason: 30572 if the money falls short, 30583 if the money suffices and
          // something else is missing.
          ul = can || world_server_managed() ? cat(1424) : txt(profile_money >= cost[3] ? 30583 : 30572);
          ue = can;
        }
      }
      // The slot button: the weapon cannot be taken off, the second item can.
      const char16_t* sl = page_cat(slot == 0 ? 1403 : 1402);
      int32_t hit;
      if (workshop) {
        hit = card(cx, cy, g.card_w, g.card_h, data_item_types[id].name, sub, line, nullptr, false, ul, ue, sl,
                   slot == 1, true);
      } else {
        // Without a workshop the slot button is the card's first button, so its 1 is turned into
        // the 2 that the code below expects for the slot.
        hit = card(cx, cy, g.card_w, g.card_h, data_item_types[id].name, sub, line, nullptr, false, sl, slot == 1,
                   nullptr, 0, true) ? 2 : 0;
      }
      if (hit == 1) {
        if (shortcut) {
          squad_detail_page = SQUAD_PAGE_NONE;
          base_show_building(13);
        } else if (online_mode) {
          // Online only the request goes out; materials, money and level are not touched here.
          net_send_action(PA_UPGRADE_ITEM, id, 0);
        } else {
          int32_t cost[4];
          upgrade_cost(id, lv + 1, cost);
          // The amounts are taken without another test: item_can_upgrade, through ue, decides
          // whether the button is enabled at all.
          for (int32_t i = 0; i < 3; i++) base_materials[i] -= cost[i];
          profile_money -= cost[3];
          item_upgrade_levels[id] = (uint8_t)(lv + 1);
          save_game();
        }
      } else if (hit == 2 && slot == 1) {
        squad_unequip_item2();
      }
      // An upgrade leaves the page whole in that frame; a page that closed ends here.
      if (hit && squad_detail_page == SQUAD_PAGE_NONE) return;
    } else {
      // With an empty slot there is nothing to compare, and the card is told to show no chips, so
      // leftovers from an earlier comparison stay hidden.
      if (held >= 0) squad_compare_items(id, held);
      int32_t hit = card(cx, cy, g.card_w, g.card_h, data_item_types[id].name, sub, line, nullptr, held >= 0,
                         txt(18658), 1, nullptr, 0, false);
      // The card takes a click its button did not: it holds the button, which is asked first.
      if (!hit && ui_mouse_in_holder(cx, cy, g.card_w, g.card_h) && input_click) {
        input_click = 0;
        hit = 1;
      }
      if (hit) {
        squad_equip_item(slot, id);
        // The stash and the held item have changed, so the ids and counts gathered above no longer
        // hold.
        return;
      }
    }
  }
  squad_page_footer();
}

// ---- gear grades ----

static const char16_t* grade_name(int32_t g) {
  static const int32_t k_at[4] = {11441, 11453, 11463, 421};
  return txt(k_at[g >= 0 && g < 4 ? g : 0]);
}

// Lists grades 1..3 that have a free piece or are worn by this soldier. Clicks send a request and
// do not change squad_gear_grades here.
void squad_gear_page(float x, float width) {
  Unit* u = current();
  if (!u) return;
  int32_t worn = squad_gear_grades[squad_current_member] & 3, ids[3], n = 0;
  for (int32_t gr = 1; gr <= 3; gr++)
    if (squad_gear_grade_free(gr) > 0 || gr == worn) ids[n++] = gr;
  Grid g = grid(width, n, 118.0f, 1, 0);
  register_cards(g, x, n);
  if (squad_page_frame(x, 72.0f, width, g.height, txt(30505))) return;
  if (n == 0) roster_text(x + 20.0f, 138.0f, 19.0f, cat(1393), roster_dim, 1.0f, 0);
  // The buttons stay disabled until the player is online and the grades have been received.
  int32_t enabled = online_mode && squad_gear_grades_received;
  for (int32_t k = 0; k < n; k++) {
    int32_t gr = ids[k];
    char16_t sub[CATALOG_SLOT_UNITS * 3 + 32], line[CATALOG_SLOT_UNITS + 16];
    char16_t* end = sub + sizeof sub / sizeof sub[0];
    char16_t* p = fmt_int_bounded(wstr_copy_bounded(sub, end, cat(1385)), end, item_gear_grade_stat(gr, 0));
    p = fmt_int_bounded(wstr_copy_bounded(p, end, cat(1386)), end, item_gear_grade_stat(gr, 1));
    wstr_copy_bounded(p, end, cat(item_gear_grade_stat(gr, 2) == 0 ? 1388 : 1387));
    char16_t* le = line + sizeof line / sizeof line[0];
    fmt_int_bounded(wstr_copy_bounded(line, le, cat(1404)), le, squad_gear_grade_free(gr));
    bool is_worn = gr == worn;
    if (!is_worn) squad_compare_grades(gr, worn);
    int32_t hit = card(card_x(g, x, k), card_y(g, k), g.card_w, g.card_h, grade_name(gr), sub, line, nullptr, !is_worn,
                       is_worn ? cat(1402) : txt(30512), enabled, nullptr, 0, is_worn);
    // The worn grade's button sends grade 0, which takes it off.
    if (hit) squad_send_gear_grade_action(0, is_worn ? 0 : gr);
  }
  squad_page_footer();
}

// ---- modules ----

void squad_module_page(float x, float width) {
  Unit* u = current();
  if (!u) return;
  int32_t m = squad_current_member, ids[16], types[16], n = 0;
  for (int32_t type = 0; type < 2; type++)
    for (int32_t mod = 1; mod <= 8; mod++) {
      if (item_module_stat(mod, 0) != type) continue;
      // A module is listed when it is in stock, has a price in column 9 or is fitted. Its single
      // type matches one pass of the outer loop, so the 8 modules fit easily in the arrays.
      if (squad_module_stock[mod] > 0 || item_module_stat(mod, 9) > 0 || squad_module_slots[m][type] == mod)
        ids[n] = mod, types[n] = type, n++;
    }
  Grid g = grid(width, n, 104.0f, 0, 0);
  register_cards(g, x, n);
  if (squad_page_frame(x, 72.0f, width, g.height, txt(30519))) return;
  int32_t enabled = online_mode && squad_modules_received;
  for (int32_t k = 0; k < n; k++) {
    int32_t mod = ids[k], type = types[k], fitted = squad_module_slots[m][type];
    float cx = card_x(g, x, k), cy = card_y(g, k);
    char16_t line[CATALOG_SLOT_UNITS + 16], desc[SQUAD_LINE_UNITS];
    char16_t* le = line + sizeof line / sizeof line[0];
    fmt_int_bounded(wstr_copy_bounded(line, le, cat(1404)), le, squad_module_stock[mod]);
    item_module_stats_text(desc, mod);
    // Chips need a different module in the same slot to compare with; otherwise the card shows the
    // description.
    bool chips = fitted != 0 && fitted != mod;
    if (chips) squad_compare_modules(mod, fitted);
    bool is_fitted = fitted == mod;
    int32_t free_units = squad_module_free(mod);
    if (!is_fitted && free_units <= 0 && base_building_level(1) < item_module_stat(mod, 10)) {
      card(cx, cy, g.card_w, g.card_h, item_module_name(mod), nullptr, line, desc, chips, nullptr, 0, nullptr, 0, false);
      // Placed where card would put its own button: 26 high with 6 below it, hence card_h - 32.
      if (squad_building_requirement_button(1, item_module_stat(mod, 10), cx + 10.0f, cy + g.card_h - 32.0f,
                                            g.card_w - 20.0f, 26.0f))
        return;
      continue;
    }
    char16_t bl[32];
    const char16_t* label;
    // Each member has two consecutive slots: member 3 with type 1 gives 7. The defaults here
    // describe fitting; removing sends module 0, and buying uses action 2 with slot 0.
    int32_t e = enabled, sub = 0, slot = 2 * m + type, what = mod;
    if (is_fitted) {
      label = txt(27180), what = 0;
    } else if (free_units > 0) {
      label = txt(30512);
    } else {
      fmt_int(wstr_copy(bl, txt(30530)), item_module_stat(mod, 9));
      label = bl, e = enabled && item_module_can_buy(mod), sub = 2, slot = 0;
    }
    if (card(cx, cy, g.card_w, g.card_h, item_module_name(mod), nullptr, line, desc, chips, label, e, nullptr, 0, is_fitted))
      squad_send_module_action(sub, slot, what);
  }
  squad_page_footer();
}

// ---- perks ----

static int32_t perk_usable(const Unit* u, int32_t p) {
  // Perk 1 depends on the soldier's items, 2..7 suit everyone, and 8..16 belong to the one unit
  // kind named in parameter 13.
  if (p == 1) return unit_has_perk_item(u);
  if (p >= 2 && p <= 7) return 1;
  return p >= 8 && p <= 16 && unit_perk_param(p, 13) == u->kind;
}

// Lists perks in stock or worn by this soldier. The member index is kept in m before the frame
// runs, so a request still goes to the soldier shown if an arrow changes the selection.
void squad_perk_page(float x, float width) {
  Unit* u = current();
  if (!u) return;
  int32_t m = squad_current_member, worn = squad_perks[m], ids[16], n = 0;
  for (int32_t p = 1; p <= 16; p++)
    if (squad_perk_stock[p] > 0 || p == worn) ids[n++] = p;
  Grid g = grid(width, n, 104.0f, 0, 1);
  register_cards(g, x, n);
  if (squad_page_frame(x, 72.0f, width, g.height, txt(30595))) return;
  if (n == 0) {
    roster_text(x + 20.0f, 142.0f, 19.0f, txt(30607), roster_dim, 1.0f, 0);
    if (ui_button(x + width - 330.0f, 136.0f, 310.0f, 30.0f, txt(30669), 1, 15.0f)) {
      // With no perks to list, the button closes the page and opens the shop; returning here skips
      // the footer, since the page is gone.
      squad_detail_page = SQUAD_PAGE_NONE;
      base_tab = BASE_TAB_SHOP;
      base_shop_subtab = 3;
      return;
    }
  }
  for (int32_t k = 0; k < n; k++) {
    int32_t p = ids[k];
    char16_t line[64];
    char16_t* end = line + 64;
    char16_t* q = fmt_int_bounded(wstr_copy_bounded(line, end, txt(30692)), end, squad_perk_stock[p]);
    int32_t usable = perk_usable(u, p);
    // Only perk 1 and perks 8..16 can be unusable, so 30719 is the note for the missing item and
    // 30703 the one for the wrong kind.
    if (!usable && p != worn) wstr_copy_bounded(q, end, txt(p >= 8 ? 30703 : 30719));
    bool is_worn = p == worn;
    // A worn perk can be taken off even when the soldier no longer meets its condition; putting
    // one on needs a free piece and a usable perk.
    int32_t e = online_mode && squad_perks_received && (is_worn || (squad_perk_free(p) > 0 && usable));
    char16_t desc[SQUAD_LINE_UNITS * 2];
    unit_perk_text(desc, desc + SQUAD_LINE_UNITS * 2, p);
    if (card(card_x(g, x, k), card_y(g, k), g.card_w, g.card_h, unit_perk_name(p), nullptr, line, desc,
             false, txt(is_worn ? 30738 : 18658), e, nullptr, 0, is_worn)) {
      if (is_worn) {
        item_send_perk_request(0, m, 0);
      } else {
        item_send_perk_request(0, m, p);
        snd_tone(440.0f, 880.0f, 0.2f, 0.2f, 0);
      }
    }
  }
  squad_page_footer();
}
