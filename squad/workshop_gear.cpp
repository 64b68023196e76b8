// Gear grades, soldier modules and perks as the workshop sees them: the free counts, the
// eleven module-workshop entries with their recipes and upgrade costs, the requests the
// server answers (messages 127, 216 and 218), the equipment card, and the two pages of the
// shop's module and perk workshops with the workshop's equipment tab.
#include <cstring>

#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/abilities.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "sound/sound.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "squad/workshop_draw.h"
#include "ui/item_preview.h"

// Answers what the player holds, has free and can afford from tables and profile counts, then
// draws that as cards whose buttons send requests. Clicks leave the local stocks alone: a handler
// sends three values to the server, and the pages redraw from the counts as they stand. The craft
// checks, the cost lines and the button labels read the same recipe helpers, so they agree. The
// equipment card works through shared static state: announce the buttons and queue extra lines
// first, then draw the card, then ask its buttons from left to right.
uint8_t squad_gear_grade_stock[4];
// Both stock arrays are indexed by the grade or perk number itself, so index 0 is not counted as a
// grade or perk. Units in use by squad members are included; the free counts subtract them.
uint8_t squad_perk_stock[17];
// Module-workshop entry number (1..3 grades, 4..11 modules), not a module number. The screen puts
// an out-of-range value back to 1 before using it.
int32_t base_module_selected = 1;
int32_t base_perk_selected = 1;

// Bounds the squad count to the roster size, so the loops over the per-member arrays stay inside
// them even if squad_count is negative or too large.
static int32_t members() { return math_imax(0, math_imin(squad_count, SQUAD_ROSTER_MAX)); }
// A rule index outside the table reads as 0, so a missing recipe value acts as no cost or no
// required level instead of reading past the array.
static int32_t workshop_gear_rule(int32_t i) { return i >= 0 && i < RULES_COUNT ? data_rules[i] : 0; }
static int32_t workshop_gear_workshop_level() { return base_building_level(WORKSHOP_BUILDING); }

// ---- free counts ----

int32_t squad_gear_grade_free(int32_t grade) {
  // Grade 0 never matches a real grade here. Without this check, members wearing nothing would be
  // counted against stock slot 0, and larger values would index past the array.
  if (grade < 1 || grade > 3) return 0;
  int32_t n = squad_gear_grade_stock[grade];
  // Each comparison adds 0 or 1. With a stock of 3 and two members wearing this grade, 3 - 2
  // leaves 1 free; if more are worn than the stock says, the result is held at 0.
  for (int32_t i = 0; i < members(); i++) n -= squad_gear_grades[i] == grade;
  return math_imax(0, n);
}
int32_t squad_module_free(int32_t module) {
  if (module < 1 || module > 8) return 0;
  int32_t n = squad_module_stock[module];
  // A member has two module slots and both are counted, so one soldier with the same module in
  // both takes two units: a stock of 5 leaves 3 free.
  for (int32_t i = 0; i < members(); i++) n -= (squad_module_slots[i][0] == module) + (squad_module_slots[i][1] == module);
  return math_imax(0, n);
}
int32_t squad_perk_free(int32_t perk) {
  if (perk < 1 || perk > 16) return 0;
  int32_t n = squad_perk_stock[perk];
  for (int32_t i = 0; i < members(); i++) n -= squad_perks[i] == perk;
  return math_imax(0, n);
}

// ---- the module-workshop entries: 1..3 gear grades, 4..11 modules 1..8 ----

const char16_t* item_module_name(int32_t module) {
  // Text positions for modules 1..8, in module order; the lookup subtracts 1. Adding a module
  // means extending this table along with the range check below.
  static const int32_t k_at[8] = {22849, 22864, 22879, 22890, 22911, 22929, 22949, 22965};
  return module >= 1 && module <= 8 ? ws_txt(k_at[module - 1]) : data_no_text;
}
int32_t item_module_entry_owned(int32_t a) {
  // Grades and modules share one entry numbering, so the module part subtracts 3: entry 4 is
  // module 1 and entry 11 is module 8.
  if (a >= 1 && a <= 3) return squad_gear_grade_stock[a];
  return a >= 4 && a <= MODULE_ENTRIES ? squad_module_stock[a - 3] : 0;
}
// No range check is needed here, because both free counts return 0 for numbers outside their own
// range.
int32_t item_module_entry_free(int32_t a) { return a < 4 ? squad_gear_grade_free(a) : squad_module_free(a - 3); }
int32_t item_module_entry_level(int32_t a) { return a >= 1 && a <= MODULE_ENTRIES ? item_module_entry_levels[a] : 0; }
const char16_t* item_module_entry_name(int32_t a) {
  static const int32_t k_grades[3] = {11453, 11463, 421};
  if (a >= 1 && a <= 3) return ws_txt(k_grades[a - 1]);
  // An entry outside 1..11 also falls through to here and yields the empty-name text: entry 0
  // becomes module -3, entry 12 becomes module 9.
  return item_module_name(a - 3);
}
// Column b is 0..2 for materials, 3 for money, 4 for parts and 5 for the workshop level needed, as
// item_module_entry_can_make compares them.
int32_t item_module_entry_recipe(int32_t a, int32_t b) {
  if (a < 1 || a > MODULE_ENTRIES || b < 0 || b > 5) return 0;
  // Six consecutive rules per entry: entry 1 starts at 2286 + 6 = 2292, and entry 11 ends at 2286
  // + 66 + 5 = 2357. The level cap at 2290 and the per-level bonus at 2291 lie just before the
  // first recipe.
  return workshop_gear_rule(2286 + 6 * a + b);
}
int32_t item_module_level_cap() { return workshop_gear_rule(2290); }

// Here n is the level being reached, not the current one, so callers pass the present level plus
// 1. Columns are those of the recipe; column 4 gives 0 because upgrades take no parts.
int32_t item_module_entry_upgrade_cost(int32_t a, int32_t n, int32_t c) {
  // Half the craft amount per level, rounded up for materials. A recipe amount of 5 costs (5 + 1)
  // / 2 = 3 for level 1 and (10 + 1) / 2 = 5 for level 2.
  if (c >= 0 && c <= 2) return (n * item_module_entry_recipe(a, c) + 1) / 2;
  // Money uses the same half per level but rounds down: a price of 5 costs 2 at level 1.
  if (c == 3) return n * item_module_entry_recipe(a, 3) / 2;
  // The workshop must stand n levels above what crafting needs: a recipe level of 2 asks for
  // workshop level 5 to reach module level 3.
  if (c == 5) return n + item_module_entry_recipe(a, 5);
  return 0;
}

// Checks the player's means and the level cap, not the connection; the screen adds its own ready
// test before enabling a button. A nonzero upgrade asks about the next level, zero about crafting
// one unit.
int32_t item_module_entry_can_make(int32_t a, int32_t upgrade) {
  if (a < 1 || a > MODULE_ENTRIES) return 0;
  if (!upgrade) {
    for (int32_t c = 0; c < 3; c++)
      if (base_materials[c] < item_module_entry_recipe(a, c)) return 0;
    return profile_money >= item_module_entry_recipe(a, 3) && profile_parts >= item_module_entry_recipe(a, 4) &&
           workshop_gear_workshop_level() >= item_module_entry_recipe(a, 5);
  }
  // The cap is tested before the costs, so an entry already at its highest level is refused
  // however rich the player is.
  int32_t n = item_module_entry_level(a) + 1;
  if (n > item_module_level_cap()) return 0;
  for (int32_t c = 0; c < 3; c++)
    if (base_materials[c] < item_module_entry_upgrade_cost(a, n, c)) return 0;
  // Parts are left out because the upgrade cost has no parts column.
  return profile_money >= item_module_entry_upgrade_cost(a, n, 3) && workshop_gear_workshop_level() >= item_module_entry_upgrade_cost(a, n, 5);
}

// Joins the module's nonzero stats from columns 1..8 into one line, with a separator before each
// except the first. The caller's buffer must hold SQUAD_LINE_UNITS characters.
void item_module_stats_text(char16_t* out, int32_t k) {
  static const int32_t k_names[8] = {17539, 23006, 23022, 23032, 23042, 23052, 23062, 23074};
  char16_t* end = out + SQUAD_LINE_UNITS;
  char16_t* p = out;
  // Ends the string at once, so a module whose eight stats are all zero yields an empty line and
  // not leftover buffer contents.
  out[0] = 0;
  bool first = true;
  for (int32_t col = 1; col <= 8; col++) {
    int32_t v = item_module_stat(k, col);
    if (v == 0) continue;
    if (!first) p = wstr_copy_bounded(p, end, ws_txt(16743));
    first = false;
    p = wstr_copy_bounded(p, end, ws_txt(k_names[col - 1]));
    // These four columns go to the formatter with their own sign and get no plus. The others are
    // written as an explicit sign followed by the magnitude.
    if (col == 2 || col == 4 || col == 5 || col == 6) {
      p = fmt_int_bounded(p, end, v);
      continue;
    }
    // Widened before negating, since -2147483648 has no positive 32-bit counterpart. Its magnitude
    // 2147483648 is then held at 2147483647 so that the cast back fits.
    int64_t mag = v < 0 ? -(int64_t)v : v;
    if (mag > 2147483647) mag = 2147483647;
    p = wstr_copy_bounded(p, end, v < 0 ? u"-" : u"+");
    if (col == 8) {
      p = fmt_fraction_bounded(p, end, (int32_t)mag, 2, cfg_language);
    } else {
      p = fmt_int_bounded(p, end, (int32_t)mag);
    }
  }
}

void item_module_entry_stats_text(char16_t* out, int32_t a) {
  // Modules share the stats writer above. What follows handles grades: two numbers, then one of
  // two closing texts depending on whether the third grade stat is nonzero.
  if (a >= 4) {
    item_module_stats_text(out, a - 3);
    return;
  }
  char16_t* end = out + SQUAD_LINE_UNITS;
  char16_t* p = fmt_int_bounded(wstr_copy_bounded(out, end, ws_cat(1385)), end, item_gear_grade_stat(a, 0));
  p = fmt_int_bounded(wstr_copy_bounded(p, end, ws_cat(1386)), end, item_gear_grade_stat(a, 1));
  wstr_copy_bounded(p, end, ws_cat(item_gear_grade_stat(a, 2) != 0 ? 1387 : 1388));
}

int32_t item_module_can_buy(int32_t k) {
  int32_t price = item_module_stat(k, 9);
  // A price of 0 marks a module that is not for sale, so it must fail here even though any balance
  // would cover it. Column 10 is the level that building 1 must have reached.
  return price > 0 && base_building_level(1) >= item_module_stat(k, 10) && profile_words[PROFILE_CURRENCY2] >= price;
}

int32_t item_gear_grade_dismantle_value(int32_t grade) {
  return grade == 1 ? 6 : grade == 2 ? 12 : grade == 3 ? 20 : 0;
}

// ---- requests ----

static void send6(int32_t type, int32_t sub, int32_t b4, int32_t b5) {
  // msg_three_bytes fills the buffer while the arguments of net_send are evaluated, so the message
  // is complete before the send starts.
  uint8_t m[6];
  net_send(m, msg_three_bytes(m, type, sub, b4, b5));
}
// Sends the current squad member along with the grade, so the selection in squad_current_member
// must be the intended one when this is called. Sub-action 1 is the stock page's dismantle.
void squad_send_gear_grade_action(int32_t sub, int32_t grade) { send6(MSG_MODULE_BUY, sub, squad_current_member, grade); }
// Sub-actions used from here: 1 dismantle, 2 buy, 3 craft and 4 upgrade. Those four pass slot 0.
void squad_send_module_action(int32_t sub, int32_t slot, int32_t module) { send6(MSG_MODULE_BUY2, sub, slot, module); }
void item_send_perk_request(int32_t sub, int32_t member, int32_t perk) { send6(MSG_PERK_REQUEST, sub, member, perk); }
// Goes out under the same message type as the perk requests, so the first value must tell the
// server which action is meant.
void item_send_buy(int32_t a, int32_t b, int32_t c) { send6(MSG_PERK_REQUEST, a, b, c); }
// The two messages number their actions differently: craft and upgrade are 2 and 3 for grades but
// 3 and 4 for modules, where 2 already means buy. An entry outside 1..11 sends nothing.
void item_module_entry_send(int32_t a, int32_t upgrade) {
  if (a >= 1 && a <= 3) send6(MSG_MODULE_BUY, upgrade ? 3 : 2, 0, a);
  else if (a >= 4 && a <= MODULE_ENTRIES) send6(MSG_MODULE_BUY2, upgrade ? 4 : 3, 0, a - 3);
}

// ---- perks ----

int32_t item_perk_recipe(int32_t p, int32_t k) { return k >= 0 && k <= 5 ? unit_perk_param(p, k + 6) : 0; }

int32_t item_perk_can_craft(int32_t p) {
  for (int32_t k = 0; k < 3; k++)
    if (base_materials[k] < item_perk_recipe(p, k)) return 0;
  return profile_money >= item_perk_recipe(p, 3) && profile_parts >= item_perk_recipe(p, 4) &&
         workshop_gear_workshop_level() >= item_perk_recipe(p, 5);
}

// ---- the equipment card ----

static int32_t s_card_buttons = 1;       // buttons announced for the next card
static float s_card_preset = 150.0f;     // preset button width of the next card
static float s_row_x, s_row_y, s_row_w;  // the prepared button row
static int32_t s_row_index = 0;
// Lines waiting for the next card. They are copied in, so the caller's text need not live until
// the card is drawn, and that card empties the queue.
static char16_t s_queued[4][SQUAD_CARD_SEGMENT_UNITS];
static int32_t s_queued_count = 0;

// Call before squad_equipment_card, which uses these values to place the row and then returns them
// to one button of 150. Any count other than 2 is taken as 1.
void squad_card_buttons(int32_t count, float preset_width) {
  s_card_buttons = count == 2 ? 2 : 1;
  s_card_preset = preset_width;
}
void squad_card_queue_line(const char16_t* line) {
  // The queue has four places; a fifth line before the next card is dropped silently.
  if (s_queued_count >= 4) return;
  wstr_copy_bounded(s_queued[s_queued_count++], s_queued[0] + SQUAD_CARD_SEGMENT_UNITS, line);
}

// Cuts a description at " · " and at ", " into separate chips and returns how many were stored.
// Empty pieces are skipped, overlong ones are cut to fit with their terminator, and pieces beyond
// max are dropped. Null text gives 0.
int32_t squad_card_split_text(const char16_t* text, char16_t (*out)[SQUAD_CARD_SEGMENT_UNITS], int32_t max) {
  int32_t n = 0, len = 0;
  if (!text) return 0;
  for (const char16_t* p = text;; p++) {
    // The tests stop at the first mismatch, so near the end of the string nothing past the
    // terminator is read. The comma needs a space after it, which keeps a number such as 0,5 in
    // one piece.
    bool sep_dot = p[0] == u' ' && p[1] == u'\u00b7' && p[2] == u' ';
    bool sep_comma = p[0] == u',' && p[1] == u' ';
    if (*p == 0 || sep_dot || sep_comma) {
      if (len > 0 && n < max) out[n++][len] = 0;
      len = 0;
      if (*p == 0 || n >= max) break;
      // Skips all but the last character of the separator; the loop's own step takes that one.
      p += sep_dot ? 2 : 1;
      continue;
    }
    if (len < SQUAD_CARD_SEGMENT_UNITS - 1 && n < max) out[n][len++] = *p;
  }
  return n;
}

// Lays the chips out at size; 1 when they all fit above the bottom. Draws them when draw.
static int32_t lay_chips(char16_t (*seg)[SQUAD_CARD_SEGMENT_UNITS], int32_t n, int32_t first_queued, float x0, float y0,
                         float right, float bottom, float row_y, float row_x, float size, bool draw) {
  // Text is measured in screen pixels, so the width is divided by ui_scale to return to layout
  // units before the 10 units of padding are added.
  float s = ui_scale, x = x0, y = y0, h = size * 1.35f;
  for (int32_t i = 0; i < n; i++) {
    float w = ui_text_width(size * s, seg[i]) / s + 10.0f;
    // A chip line that reaches down into the button row must stop 8 units before the first button;
    // higher lines may use the full width.
    float limit = y + h > row_y ? row_x - 8.0f : right;
    // The first chip of a line is never wrapped, so a chip wider than the line stays where it is
    // instead of moving down without end. After a wrap the limit is worked out again, as the new
    // line may sit beside the buttons.
    if (x > x0 && x + w > limit) {
      x = x0;
      y += h + 3.0f;
      limit = y + h > row_y ? row_x - 8.0f : right;
    }
    if (draw) {
      bool queued = i >= first_queued;
      // Queued lines get a brighter fill that alternates between two shades, which keeps
      // neighbours apart; description chips keep one darker shade.
      float shade = queued ? ((i - first_queued) & 1 ? 0.16f : 0.22f) : 0.12f;
      ws_fill(x, y, w, h, shade, shade + 0.06f, shade + 0.1f, 0.9f);
      const float* c = queued ? ws_accent : roster_white;
      roster_text(x + 5.0f, y + 0.1f * size, size, seg[i], c, 1.0f, 0);
    }
    x += w + 0.8f * size;
    // Tested after the chip is placed, so when drawing, a chip that crosses the bottom is still
    // shown and the ones after it are left out.
    if (y + h > bottom) return 0;
  }
  return 1;
}

// Draws one card with a preview of width p at the left and prepares the row for squad_card_button.
// Returns whether the mouse is over the card; it does not report clicks.
int32_t squad_equipment_card(float x, float y, float w, float h, float p, int32_t preview, const char16_t* name,
                             const char16_t* subtitle, const char16_t* desc, int32_t highlighted) {
  float s = ui_scale;
  // The card only shows the mouse over it; its buttons take the clicks.
  int32_t hover = ui_mouse_over(x, y, w, h);
  // The 3D picture is drawn before the interface with its own backdrop, so the card's panels
  // keep clear of its box and only a frame is drawn around it.
  ws_fill(x + p, y, w - p, h, 0.05f, 0.08f, 0.11f, 0.92f);
  if (highlighted) ws_fill(x + p, y, w - p, h, 0.3f, 0.22f, 0.08f, 0.35f);
  else if (hover) ws_fill(x + p, y, w - p, h, 0.2f, 0.35f, 0.45f, 0.18f);
  ui_add_item_preview(x * s, y * s, p * s, h * s, preview);
  ws_frame(x, y, p, h, 2.0f, highlighted ? 0.95f : 0.45f);
  ws_text_fit(x + p + 16.0f, y + 7.0f, 19.0f, 12.5f, w - p - 28.0f, name, roster_white, 0);
  if (subtitle && subtitle[0]) {
    ws_fill(x, y + h - 20.0f, p, 20.0f, 0.0f, 0.0f, 0.0f, 0.6f);
    ws_text_fit(x + p / 2.0f, y + h - 18.0f, 13.0f, 9.5f, p - 8.0f, subtitle, roster_dim, 1);
  }
  // The button row the following squad_card_button calls use.
  int32_t count = s_card_buttons;
  // The announced width is an upper limit. With w = 434 and p = 110, two buttons get 320 * 0.43 -
  // 4 = 133.6 each, so a preset of 200 is cut to that; a single one may reach 147.2.
  float bw = count == 2 ? (w - p - 4.0f) * 0.43f - 4.0f : (w - p - 4.0f) * 0.46f;
  s_row_w = s_card_preset < bw ? s_card_preset : bw;
  s_row_y = y + h - 42.0f;
  // Places the row from the right, so its last button ends 10 units inside the card's edge, with 8
  // units between buttons.
  s_row_x = x + w - (float)count * s_row_w - 8.0f * (float)(count - 1) - 10.0f;
  s_row_index = 0;
  // Back to the defaults, so settings announced for this card do not carry over to the next one.
  s_card_buttons = 1;
  s_card_preset = 150.0f;
  // The description's chips, then the lines others queued for this card.
  static char16_t seg[SQUAD_CARD_SEGMENTS + 4][SQUAD_CARD_SEGMENT_UNITS];
  // first_queued remembers where the description ends, which is how lay_chips tells the two kinds
  // apart. The array has four extra places, enough for a full description plus a full queue.
  int32_t n = squad_card_split_text(desc, seg, SQUAD_CARD_SEGMENTS), first_queued = n;
  for (int32_t i = 0; i < s_queued_count; i++) std::memcpy(seg[n++], s_queued[i], sizeof s_queued[i]);
  s_queued_count = 0;
  float x0 = x + p + 16.0f, y0 = y + 33.0f, right = x + w - 10.0f, bottom = y + h - 4.0f;
  // Trial layouts run from 15 down to 11 in half steps without drawing. If none fits, 10.5 is used
  // and chips past the bottom are lost.
  float size = 15.0f;
  while (size >= 11.0f && !lay_chips(seg, n, first_queued, x0, y0, right, bottom, s_row_y, s_row_x, size, false)) size -= 0.5f;
  if (size < 11.0f) size = 10.5f;
  lay_chips(seg, n, first_queued, x0, y0, right, bottom, s_row_y, s_row_x, size, true);
  if (hover) ui_hover = 1;
  return hover;
}

int32_t squad_card_button(const char16_t* label, int32_t enabled, float size) {
  // Uses the row left by the last squad_equipment_card, so it must follow that call. Each call
  // moves one place to the right, even when the button is disabled.
  float x = s_row_x + (float)s_row_index * (s_row_w + 8.0f);
  s_row_index++;
  while (size > 10.0f && ui_text_width(size * ui_scale, label) / ui_scale > s_row_w - 24.0f) size -= 0.5f;
  return ui_button(x, s_row_y, s_row_w, 34.0f, label, enabled, size);
}

// Returns 1 on a click, after it has already closed the detail page and switched the base tab. A
// caller should then stop drawing its page.
int32_t squad_building_requirement_button(int32_t b, int32_t level, float x, float y, float w, float h) {
  char16_t label[64];
  fmt_int_bounded(wstr_copy_bounded(label, label + 64, ws_txt(30494)), label + 64, level);
  float size = 16.0f;
  while (size > 10.0f && ui_text_width(size * ui_scale, label) / ui_scale > w - 24.0f) size -= 0.5f;
  if (!ui_button(x, y, w, h, label, 1, size)) return 0;
  // The building is raised on the upgrades tab of the airship base, where it shows highlighted.
  squad_detail_page = SQUAD_PAGE_NONE;
  base_tab = BASE_TAB_UPGRADES;
  base_highlight_building = b;
  // A point in game time, not a duration: the highlight is set to end 4 units after the click.
  base_highlight_until = game_time + 4.0f;
  return 1;
}

// The x of the next button of the prepared row (a caller draws its own control there).
static float card_next_button_x() { return s_row_x + (float)s_row_index * (s_row_w + 8.0f); }

// ---- workshop tab 4: the free gear grades and the owned or buyable modules ----

// A card's button that asks the server leaves the other cards drawn in that frame; one that opens
// the building the module needs ends the page.
void base_equipment_stock_page(float x0, float width) {
  // Eleven places cover the worst case of 3 grades plus 8 modules. Grades are stored as 101..103
  // and modules as 1..8, so one list can hold both.
  int32_t ids[11], n = 0;
  for (int32_t g = 1; g <= 3; g++)
    if (squad_gear_grade_free(g) > 0) ids[n++] = 100 + g;
  for (int32_t k = 1; k <= 8; k++)
    if (squad_module_stock[k] != 0 || item_module_stat(k, 9) != 0) ids[n++] = k;
  if (n == 0) {
    roster_text(x0 + 16.0f, 144.0f, 20.0f, ws_cat(1393), roster_dim, 1.0f, 0);
    return;
  }
  // Each column takes about 450 units including its gap, held between 2 and 3. A width of 1340
  // gives 1350 / 450 = 3 columns, each (1340 - 20) / 3 = 440 wide.
  int32_t d = math_imax(2, math_imin(3, (int32_t)((width + 10.0f) / 450.0f)));
  float f = (width - 10.0f * (float)(d - 1)) / (float)d;
  for (int32_t i = 0; i < n; i++) {
    float x = x0 + (float)(i % d) * (f + 10.0f), y = 134.0f + 128.0f * (float)(i / d);
    char16_t desc[SQUAD_LINE_UNITS], line[96], label[96];
    char16_t *le = line + 96, *lb = label + 96;
    if (ids[i] > 100) {
      int32_t g = ids[i] - 100;
      item_module_entry_stats_text(desc, g);
      fmt_int_bounded(wstr_copy_bounded(line, le, ws_cat(1404)), le, squad_gear_grade_free(g));
      squad_card_buttons(1, 220.0f);
      squad_equipment_card(x, y, f, 118.0f, 110.0f, 1100 + g, item_module_entry_name(g), line, desc, 0);
      int32_t scrap = item_gear_grade_dismantle_value(g);
      fmt_int_bounded(wstr_copy_bounded(label, lb, ws_cat(1390)), lb, scrap);
      // Appends at the end of the text just written; the unit's wording is chosen by the amount.
      wstr_copy_bounded(label + std::char_traits<char16_t>::length(label), lb, catalog_count_unit(1391, scrap));
      if (squad_card_button(label, online_mode && squad_gear_grades_received, 16.0f))
        squad_send_gear_grade_action(1, g);
      continue;
    }
    int32_t k = ids[i], owned = squad_module_stock[k], free_units = squad_module_free(k);
    int32_t price = item_module_stat(k, 9);
    item_module_stats_text(desc, k);
    // With nothing in use one count is enough; otherwise the line shows the free units and then
    // the owned ones.
    if (free_units == owned) {
      fmt_int_bounded(wstr_copy_bounded(line, le, ws_cat(1404)), le, owned);
    } else {
      char16_t* p = fmt_int_bounded(wstr_copy_bounded(line, le, ws_txt(30745)), le, free_units);
      fmt_int_bounded(wstr_copy_bounded(p, le, ws_txt(18124)), le, owned);
    }
    // Must match the buttons asked below: dismantle needs a free unit, and buy or its level
    // requirement needs a price. Only when both hold is the row laid out for two.
    squad_card_buttons(free_units >= 1 && price != 0 ? 2 : 1, 200.0f);
    squad_equipment_card(x, y, f, 118.0f, 110.0f, 1000 + k, item_module_name(k), line, desc, 0);
    if (free_units >= 1) {
      char16_t* p = fmt_int_bounded(wstr_copy_bounded(label, lb, ws_txt(30755)), lb, item_module_stat(k, 13));
      wstr_copy_bounded(p, lb, ws_txt(12959));
      if (squad_card_button(label, online_mode && squad_modules_received, 16.0f)) squad_send_module_action(1, 0, k);
    }
    if (price != 0) {
      if (base_building_level(1) < item_module_stat(k, 10)) {
        // The click has already left this page, so the remaining cards are not drawn.
        if (squad_building_requirement_button(1, item_module_stat(k, 10), card_next_button_x(), s_row_y, s_row_w, 34.0f))
          return;
        // This button bypasses squad_card_button, so the row position is moved on by hand.
        s_row_index++;
      } else {
        fmt_int_bounded(wstr_copy_bounded(label, lb, ws_txt(30530)), lb, price);
        if (squad_card_button(label, online_mode && squad_modules_received && item_module_can_buy(k), 16.0f))
          squad_send_module_action(2, 0, k);
      }
    }
  }
}

// ---- shared by the module and perk workshops ----

// The line "<cost>" or the level-required label for a craft or upgrade button.
static const char16_t* level_label(char16_t* buf, int32_t cap, int32_t level) {
  // Returns the caller's buffer, so the label can be used directly in an expression; the buffer
  // must stay alive until the button is drawn.
  char16_t* end = buf + cap;
  char16_t* p = fmt_int_bounded(wstr_copy_bounded(buf, end, ws_cat(1419)), end, level);
  wstr_copy_bounded(p, end, ws_cat(2574));
  return buf;
}

// A grid card of the two workshops: preview over the upper part, the name strip below.
static void grid_card(float x, float y, float w, float h, float preview_h, int32_t preview, bool dim, const char16_t* name,
                      bool name_dim, const char16_t* line, bool selected) {
  float s = ui_scale;
  // The picture keeps its box clear (see squad_equipment_card); one the player cannot have yet
  // is shaded.
  ws_fill(x, y + preview_h, w, h - preview_h, 0.04f, 0.06f, 0.09f, 0.92f);
  // Shades just the picture's area; the name strip below keeps its colours.
  if (dim) ws_fill(x, y, w, preview_h, 0.0f, 0.0f, 0.0f, 0.5f);
  ui_add_item_preview(x * s, y * s, w * s, preview_h * s, preview);
  ws_fill(x, y + preview_h, w, 50.0f, 0.07f, 0.1f, 0.14f, 0.95f);
  ws_text_fit(x + w / 2.0f, y + preview_h + 4.0f, 17.0f, 10.5f, w - 12.0f, name, name_dim ? roster_dim : roster_white, 1);
  ws_text_fit(x + w / 2.0f, y + preview_h + 27.0f, 14.0f, 9.5f, w - 12.0f, line, roster_dim, 1);
  ws_frame(x, y, w, h, selected ? 4.0f : 2.0f, selected ? 0.95f : 0.45f);
  // The hand over the card; its click is asked where the card is laid out.
  if (ui_mouse_over(x, y, w, h)) ui_hover = 1;
}

static void details_head(float x1, float panel_h, int32_t preview, const char16_t* name) {
  // The column is 452 wide and ends 20 units short of x1. The screens place their own text at x1 -
  // 458, 14 units inside it.
  float s = ui_scale, dx = x1 - 472.0f;
  // The picture's box is left clear for the 3D picture behind the interface, and framed.
  ui_add_item_preview(dx * s, 130.0f * s, 452.0f * s, 190.0f * s, preview);
  ws_frame(dx, 130.0f, 452.0f, 190.0f, 2.0f, 0.45f);
  ws_fill(dx, 317.0f, 452.0f, 3.0f, ws_accent[0], ws_accent[1], ws_accent[2], 0.9f);
  ws_panel(dx, 320.0f, 452.0f, panel_h);
  ws_text_fit(x1 - 458.0f, 330.0f, 24.0f, 14.5f, 424.0f, name, roster_white, 0);
}

// ---- the module workshop (shop sub-tab 2) ----

void base_module_workshop_screen(float x0, float x1) {
  // Until both lists have arrived from the server the counts may not be real, so the action
  // buttons stay disabled, though the cards are still drawn.
  int32_t ready = online_mode && squad_gear_grades_received && squad_modules_received;
  if (base_module_selected < 1 || base_module_selected > MODULE_ENTRIES) base_module_selected = 1;
  // Four columns share what the 472-unit details column and a 12-unit gap leave. From x0 = 290 to
  // x1 = 1970 that is 1196 / 4 = 299 each, with cards 6 narrower.
  float m = (x1 - 472.0f - x0 - 12.0f) / 4.0f;
  for (int32_t a = 1; a <= MODULE_ENTRIES; a++) {
    float x = x0 + (float)((a - 1) % 4) * m, y = 130.0f + 166.0f * (float)((a - 1) / 4);
    int32_t owned = item_module_entry_owned(a);
    char16_t line[96];
    char16_t* le = line + 96;
    char16_t* p = fmt_int_bounded(wstr_copy_bounded(line, le, ws_cat(1404)), le, owned);
    fmt_int_bounded(wstr_copy_bounded(p, le, ws_cat(1410)), le, item_module_entry_recipe(a, 5));
    // Preview numbers are 1100 plus the grade and 1000 plus the module; 997 + a is the latter with
    // the entry offset of 3 taken off, so entry 4 shows 1001.
    grid_card(x, y, m - 6.0f, 160.0f, 110.0f, a <= 3 ? 1100 + a : 997 + a, owned == 0 && !item_module_entry_can_make(a, 0),
              item_module_entry_name(a), false, line, a == base_module_selected);
    ws_level_marks(x, y, item_module_entry_level(a));
    if (roster_mouse_in(x, y, m - 6.0f, 160.0f) && input_click) {
      // Clearing the click keeps controls asked later in the frame from reacting to it too.
      input_click = 0;
      base_module_selected = a;
      roster_click_tone();
    }
  }
  // Read after the grid, so a card clicked in this frame already has its details drawn below.
  int32_t a = base_module_selected, t = item_module_entry_level(a), free_units = item_module_entry_free(a);
  float tx = x1 - 458.0f;
  details_head(x1, 620.0f, a <= 3 ? 1100 + a : 997 + a, item_module_entry_name(a));
  char16_t line[ITEM_COST_UNITS + 32];
  char16_t* le = line + sizeof line / sizeof line[0];
  item_module_entry_stats_text(line, a);
  ws_text_fit(tx, 364.0f, 17.0f, 11.5f, 424.0f, line, roster_white, 0);
  if (t > 0) {
    // The bonus grows linearly with the level: a rule value of 4 at level 3 shows 12.
    fmt_int_bounded(wstr_copy_bounded(line, le, ws_txt(30821)), le, t * workshop_gear_rule(2291));
    roster_text(tx, 388.0f, 17.0f, line, ws_good, 1.0f, 0);
  }
  char16_t* p = fmt_int_bounded(wstr_copy_bounded(line, le, ws_cat(1404)), le, item_module_entry_owned(a));
  fmt_int_bounded(wstr_copy_bounded(p, le, ws_txt(30842)), le, free_units);
  roster_text(tx, 412.0f, 18.0f, line, roster_white, 1.0f, 0);
  // Dismantle.
  roster_text(tx, 448.0f, 20.0f, ws_cat(1412), ws_accent, 1.0f, 0);
  fmt_int_bounded(wstr_copy_bounded(line, le, ws_txt(30854)), le,
                  a <= 3 ? item_gear_grade_dismantle_value(a) : item_module_stat(a - 3, 13));
  roster_text(tx, 476.0f, 16.0f, line, roster_dim, 1.0f, 0);
  // The details stay whole in the frame of a click on one of their buttons.
  if (ui_button(tx, 502.0f, 424.0f, 40.0f, ws_cat(free_units >= 1 ? 1415 : 1416), free_units >= 1 && ready, 19.0f)) {
    if (a <= 3) send6(MSG_MODULE_BUY, 1, 0, a);
    else squad_send_module_action(1, 0, a - 3);
  }
  // Craft.
  roster_text(tx, 566.0f, 20.0f, ws_cat(1417), ws_accent, 1.0f, 0);
  item_cost_text(line, u"", item_module_entry_recipe(a, 0), item_module_entry_recipe(a, 1), item_module_entry_recipe(a, 2),
                 item_module_entry_recipe(a, 3), item_module_entry_recipe(a, 4), 0);
  ws_text_fit(tx, 594.0f, 16.0f, 11.5f, 424.0f, line, roster_white, 0);
  char16_t label[96];
  // Below the required level the button stays enabled even when not ready, because it then leads
  // to the workshop building and sends no request.
  bool low = workshop_gear_workshop_level() < item_module_entry_recipe(a, 5);
  const char16_t* cl = low ? level_label(label, 96, item_module_entry_recipe(a, 5)) : ws_cat(1417);
  if (ui_button(tx, 620.0f, 424.0f, 40.0f, cl, (item_module_entry_can_make(a, 0) && ready) || low, 19.0f)) {
    if (low) base_show_building(WORKSHOP_BUILDING);
    else item_module_entry_send(a, 0);
  }
  // Upgrade.
  int32_t cap = item_module_level_cap();
  p = fmt_int_bounded(wstr_copy_bounded(line, le, ws_cat(1420)), le, t);
  fmt_int_bounded(wstr_copy_bounded(p, le, u" / "), le, cap);
  roster_text(tx, 684.0f, 20.0f, line, ws_accent, 1.0f, 0);
  ws_text_fit(tx, 712.0f, 16.0f, 11.5f, 424.0f, ws_txt(30868), roster_dim, 0);
  // At the cap there is no next level to price, so the cost line and button are left out.
  if (t < cap) {
    int32_t n = t + 1;
    // The two trailing zeros include the parts, which upgrades do not take.
    item_cost_text(line, u"", item_module_entry_upgrade_cost(a, n, 0), item_module_entry_upgrade_cost(a, n, 1),
                   item_module_entry_upgrade_cost(a, n, 2), item_module_entry_upgrade_cost(a, n, 3), 0, 0);
    ws_text_fit(tx, 740.0f, 16.0f, 11.5f, 424.0f, line, roster_white, 0);
    int32_t need = item_module_entry_upgrade_cost(a, n, 5);
    bool ulow = workshop_gear_workshop_level() < need;
    const char16_t* ul = ulow ? level_label(label, 96, need) : ws_cat(1424);
    if (ui_button(tx, 766.0f, 424.0f, 40.0f, ul, (item_module_entry_can_make(a, 1) && ready) || ulow, 19.0f)) {
      if (ulow) base_show_building(WORKSHOP_BUILDING);
      else item_module_entry_send(a, 1);
    }
  }
}

// ---- the perk workshop (shop sub-tab 3) ----

void base_perk_workshop_screen(float x0, float x1) {
  // Perks wait for their own list; the gear and module lists do not matter here.
  int32_t ready = online_mode && squad_perks_received;
  if (base_perk_selected < 1 || base_perk_selected > 16) base_perk_selected = 1;
  float m = (x1 - 472.0f - x0 - 12.0f) / 4.0f;
  for (int32_t p = 1; p <= 16; p++) {
    float x = x0 + (float)((p - 1) % 4) * m, y = 130.0f + 200.0f * (float)((p - 1) / 4);
    int32_t stock = squad_perk_stock[p];
    char16_t line[96];
    char16_t* le = line + 96;
    char16_t* q = fmt_int_bounded(wstr_copy_bounded(line, le, ws_txt(30692)), le, stock);
    fmt_int_bounded(wstr_copy_bounded(q, le, ws_txt(30888)), le, item_perk_recipe(p, 5));
    grid_card(x, y, m - 6.0f, 194.0f, 144.0f, 1200 + p, stock == 0 && !item_perk_can_craft(p), unit_perk_name(p),
              stock == 0, line, p == base_perk_selected);
    const char16_t* tag;
    // The tag is chosen in order: parameter 0 equal to 1 wins, then perks up to 7 share one text,
    // and the rest show a unit kind's name. A kind outside the unit table shows no text.
    if (unit_perk_param(p, 0) == 1) tag = ws_txt(30900);
    else if (p <= 7) tag = ws_txt(30908);
    else {
      int32_t kind = unit_perk_param(p, 13);
      tag = kind >= 0 && kind < UNIT_KIND_COUNT ? data_unit_types[kind].name : data_no_text;
    }
    roster_text(x + m - 14.0f, y + 6.0f, 13.0f, tag, ws_accent, 1.0f, 2);
    if (roster_mouse_in(x, y, m - 6.0f, 194.0f) && input_click) {
      input_click = 0;
      base_perk_selected = p;
      roster_click_tone();
    }
  }
  int32_t p = base_perk_selected, free_units = squad_perk_free(p);
  float tx = x1 - 458.0f;
  details_head(x1, 520.0f, 1200 + p, unit_perk_name(p));
  static char16_t desc[SQUAD_LINE_UNITS * 4];
  unit_perk_text(desc, desc + SQUAD_LINE_UNITS * 4, p);
  static char16_t seg[SQUAD_CARD_SEGMENTS][SQUAD_CARD_SEGMENT_UNITS];
  int32_t n = squad_card_split_text(desc, seg, SQUAD_CARD_SEGMENTS);
  // There is no button row beside these chips, so its position is set far away at 1e9 and the full
  // 424 units apply on each line. Passing n as the first queued index marks none as queued.
  float size = 15.0f;
  while (size >= 11.0f && !lay_chips(seg, n, n, tx, 364.0f, tx + 424.0f, 430.0f, 1e9f, 1e9f, size, false)) size -= 0.5f;
  lay_chips(seg, n, n, tx, 364.0f, tx + 424.0f, 430.0f, 1e9f, 1e9f, size < 11.0f ? 10.5f : size, true);
  char16_t line[ITEM_COST_UNITS + 32];
  char16_t* le = line + sizeof line / sizeof line[0];
  char16_t* q = fmt_int_bounded(wstr_copy_bounded(line, le, ws_txt(30692)), le, squad_perk_stock[p]);
  fmt_int_bounded(wstr_copy_bounded(q, le, ws_txt(30842)), le, free_units);
  roster_text(tx, 434.0f, 18.0f, line, roster_white, 1.0f, 0);
  // Dismantle.
  roster_text(tx, 470.0f, 20.0f, ws_txt(30919), ws_accent, 1.0f, 0);
  fmt_int_bounded(wstr_copy_bounded(line, le, ws_txt(30854)), le, unit_perk_param(p, 12));
  roster_text(tx, 498.0f, 16.0f, line, roster_dim, 1.0f, 0);
  // The details stay whole in the frame of a click on one of their buttons.
  if (ui_button(tx, 524.0f, 424.0f, 40.0f, ws_txt(free_units > 0 ? 30919 : 30929), free_units > 0 && ready, 19.0f))
    item_send_perk_request(1, 0, p);
  // Craft.
  roster_text(tx, 588.0f, 20.0f, ws_txt(30943), ws_accent, 1.0f, 0);
  item_cost_text(line, u"", item_perk_recipe(p, 0), item_perk_recipe(p, 1), item_perk_recipe(p, 2), item_perk_recipe(p, 3),
                 item_perk_recipe(p, 4), 0);
  ws_text_fit(tx, 616.0f, 16.0f, 11.5f, 424.0f, line, roster_white, 0);
  bool low = workshop_gear_workshop_level() < item_perk_recipe(p, 5);
  char16_t label[96];
  // The label is filled only in this case; the button below reads it under the same condition, so
  // the uninitialised buffer is never shown.
  if (low) fmt_int_bounded(wstr_copy_bounded(label, label + 96, ws_txt(30951)), label + 96, item_perk_recipe(p, 5));
  if (ui_button(tx, 642.0f, 424.0f, 40.0f, low ? label : ws_txt(30943), (item_perk_can_craft(p) && ready) || low, 19.0f)) {
    if (low) {
      base_show_building(WORKSHOP_BUILDING);
    } else {
      // Sub-action 2 crafts, where 1 above dismantles. The tone marks the request being sent, not
      // the server's answer.
      item_send_perk_request(2, 0, p);
      snd_tone(500.0f, 1100.0f, 0.15f, 0.2f, 2);
    }
  }
}
