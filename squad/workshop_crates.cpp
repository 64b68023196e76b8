// The workshop's blueprints and crates tab: the blueprints of airship types 1..5 and the up to
// six crates the server grants, their popups with the requests, the delivery of a crate's
// recruit to a free world cell near the airship, and the two flat pictures drawn from
// rectangles.
#include <cstring>

#include "app/app_main.h"
#include "app/input.h"
#include "app/settings.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/net.h"
#include "sound/sound.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "squad/airship.h"
#include "squad/workshop.h"
#include "squad/workshop_draw.h"
#include "ui/hud.h"
#include "ui/notify.h"
#include "world/gen.h"
#include "world/world.h"

// Lays blueprint and crate cards out in one grid and runs the two popups behind them, with drawing
// and input handled in the same pass. A click on a card stores its number in a popup variable; the
// matching popup function turns that back into an index, checks it again on each draw, and closes
// itself when the entry is gone. Popup and delivery numbers for crates are the table index plus 1,
// so 0 can mean none. Blueprint counts, flags and crate records are only read here: the buttons
// send an action or fill base_crate_delivery, and leave those tables unchanged.
int32_t base_blueprint_popup = 0;
int32_t base_crate_popup = 0;
int32_t base_crate_count = 0;
// As read here, byte 0 is the kind, the low four bits of byte 1 the tier, byte 2 two four-bit
// numbers, the low four bits of byte 3 another, and the low three bits of byte 4 the level.
uint8_t base_crates[BASE_CRATES][CRATE_BYTES];
CrateDelivery base_crate_delivery;

// The name of a crate tier the server sends beyond the named ones (9..15).
enum { TEXT_CRATE_TIER_OTHER = 33930 };

// An index outside the rules table gives 0, so a label built from it shows 0 instead of reading
// past the array.
static int32_t rule(int32_t i) { return i >= 0 && i < RULES_COUNT ? data_rules[i] : 0; }
// Clamps the count before it is used as a loop or index bound: 9 gives 6 and -1 gives 0, so
// base_crates is not read past its end.
static int32_t crate_count() { return math_imax(0, math_imin(base_crate_count, BASE_CRATES)); }
static void popup_tone() { snd_tone(600.0f, 900.0f, 0.08f, 0.14f, 2); }

static const char16_t* ship_type_name(int32_t t) {
  // Offsets into the text data by airship type. A type outside 0..6 takes the first entry.
  static const int32_t k_at[7] = {12475, 12481, 12485, 12489, 12493, 429, 12501};
  return ws_txt(k_at[t >= 0 && t < 7 ? t : 0]);
}

// The result is used directly as an index into data_unit_types, so a bad crate index, a kind above
// 25 and a kind that is no soldier all fall back to 18. The range test comes first, so
// unit_kind_is_soldier sees nothing above 25.
int32_t base_crate_kind(int32_t b) {
  if (b < 0 || b >= BASE_CRATES) return 18;
  int32_t kind = base_crates[b][0];
  return kind > 25 || !unit_kind_is_soldier(kind) ? 18 : kind;
}
// Keeps the low three bits of byte 4, so 0x0B gives level 3. A bad index gives 0.
int32_t base_crate_level(int32_t b) { return b >= 0 && b < BASE_CRATES ? base_crates[b][4] & 7 : 0; }

const char16_t* base_crate_tier_name(int32_t b) {
  static const int32_t k_at[9] = {335, 340, 345, 349, 354, 360, 366, 372, 377};
  // The tier is the low four bits of byte 1, so it can reach 15 while the table names only 0..8;
  // the rest share one text. A bad index reads as tier 0.
  int32_t tier = b >= 0 && b < BASE_CRATES ? base_crates[b][1] & 15 : 0;
  return ws_txt(tier < 9 ? k_at[tier] : TEXT_CRATE_TIER_OTHER);
}

// Tries three rings of radius 3, 4 and 5 around the airship, nearest first, with 16 directions on
// each. On failure x and y are left unwritten, so the caller must test the result before using
// them.
int32_t base_crate_find_cell(int32_t* x, int32_t* y) {
  for (int32_t i = 3; i <= 5; i++)
    for (int32_t j = 0; j < 16; j++) {
      // 0.3927 is about a sixteenth of a full turn in radians. Adding i makes each ring start at a
      // different angle.
      float a = (float)i + (float)j * 0.3927f;
      // Truncation pulls the offsets towards the airship. For i = 3 and j = 0 the angle is 3
      // radians, the products are about -2.97 and 0.42, and the first cell tried is at offset (-2,
      // 0).
      int32_t cx = wgen_cell_add(ship_cell_x, math_trunc_int(math_cos(a) * (float)i));
      int32_t cy = wgen_cell_add(ship_cell_y, math_trunc_int(math_sin(a) * (float)i));
      // A candidate must have cell class 0, be dry, and hold neither an event nor an airship.
      if (world_cell_class(cx, cy) != 0 || world_cell_is_water(cx, cy)) continue;
      if (world_event_on_cell(cx, cy) || world_ship_on_cell(cx, cy)) continue;
      *x = cx, *y = cy;
      return 1;
    }
  return 0;
}

char16_t* base_speed_text(char16_t* dst, char16_t* end, float seconds) {
  // Rounds to whole tenths first, so the formatter works on integers: 2.5 seconds becomes 25 over
  // 10.
  int32_t tenths = math_round_int(seconds * 10.0f);
  return fmt_fraction_bounded(dst, end, tenths, 10, cfg_language);
}

// ---- pictures ----

static void rect(float x, float y, float w, float h, float r, float g, float b) { ws_fill(x, y, w, h, r, g, b, 1.0f); }

void item_draw_airship_picture(float x, float y, float w, float h) {
  // All parts are scaled by l, the smaller of the width and height limits. In the popup's 230 by
  // 150 area the limits are 165.6 and 240, so the hull is 165.6 wide and about 56.3 high.
  float l = 0.72f * w < 1.6f * h ? 0.72f * w : 1.6f * h;
  float cx = x + w / 2.0f, cy = y + h / 2.0f;
  // The hull sits 0.05 l above the middle of the area, which leaves room for the part hanging
  // below it. Parts placed from cy repeat that shift to stay lined up.
  float hw = l, hh = 0.34f * l, hx = cx - hw / 2.0f, hy = cy - hh / 2.0f - 0.05f * l;
  // Side fins with their struts.
  for (int32_t s = -1; s <= 1; s += 2) {
    // Both fins stick out 0.06 l: the left one starts that far outside the hull, and the right one
    // starts 0.059 l inside it with a width of 0.119 l. The hull must be drawn afterwards to cover
    // their inner edges.
    float fx = s < 0 ? hx - 0.06f * l : hx + hw - 0.059f * l;
    rect(fx, cy - 0.187f * l - 0.05f * l, 0.119f * l, 0.374f * l, 0.32f, 0.26f, 0.18f);
    rect(s < 0 ? fx + 0.1f * l : fx - 0.03f * l, cy - 0.06f * l, 0.05f * l, 0.02f * l, 0.5f, 0.45f, 0.35f);
  }
  rect(hx, hy, hw, hh, 0.55f, 0.5f, 0.42f);
  rect(hx, hy, hw, 0.0935f * l, 0.72f, 0.68f, 0.58f);
  rect(hx, hy + hh - 0.07f * l, hw, 0.05f * l, 0.38f, 0.34f, 0.28f);
  for (int32_t j = 0; j < 3; j++)
    rect(cx - 0.3f * l + 0.22f * (float)j * l + 0.11f * l, cy - 0.153f * l - 0.05f * l, 1.5f, 0.306f * l, 0.3f, 0.26f, 0.2f);
  rect(cx - 0.0374f * l, hy - 0.2f * l, 0.0748f * l, 0.357f * l, 0.42f, 0.36f, 0.26f);
  // The box hangs 0.06 l below the hull, and the two thin lines drawn next have exactly that
  // height, so they bridge the gap.
  float gy = hy + hh + 0.06f * l;
  rect(cx - 0.0765f * l, gy, 0.153f * l, 0.085f * l, 0.3f, 0.24f, 0.16f);
  rect(cx - 0.06f * l, hy + hh, 1.5f, 0.06f * l, 0.6f, 0.55f, 0.45f);
  rect(cx + 0.06f * l, hy + hh, 1.5f, 0.06f * l, 0.6f, 0.55f, 0.45f);
}

void item_draw_sheet_picture(float x, float y, float w, float h) {
  // The sheet is l wide and 1.25 l high. In the popup's 230 by 170 area the limits are 115 and
  // 153, so it becomes 115 by 143.75.
  float l = w / 2.0f < 0.9f * h ? w / 2.0f : 0.9f * h;
  float sh = 1.25f * l, cx = x + w / 2.0f, cy = y + h / 2.0f, sx = cx - l / 2.0f, sy = cy - sh / 2.0f;
  ws_fill(sx + 5.0f, sy + 5.0f, l, sh, 0.0f, 0.0f, 0.0f, 0.45f);
  rect(sx, sy, l, sh, 0.86f, 0.82f, 0.7f);
  rect(sx, sy, l, 0.15f * l, 0.55f, 0.3f, 0.18f);
  for (int32_t k = 0; k < 5; k++) {
    // The fifth line is shorter, like the end of a paragraph.
    float lw = k == 4 ? 0.4f * l : 0.72f * l;
    rect(cx - 0.36f * l, cy - 0.3125f * l + 0.125f * (float)k * l, lw, 0.03f * l, 0.4f, 0.38f, 0.34f);
  }
  float st = 0.26f * l, stx = sx + l - st - 0.08f * l, sty = sy + sh - st - 0.08f * l;
  rect(stx, sty, st, st, 0.7f, 0.2f, 0.15f);
  // Filling the middle with the paper colour turns the red square into an outline: 0.26 l less
  // 0.04 l on both sides leaves 0.18 l.
  rect(stx + 0.04f * l, sty + 0.04f * l, 0.18f * l, 0.18f * l, 0.86f, 0.82f, 0.7f);
}

// ---- the tab page ----

static void card_frame(float x, float y, float w, float hover) {
  // The 222 units are a 172 picture area plus a 50 caption strip. The page uses the same 222 for
  // its mouse test and the same 172 for the pictures, so these numbers must change together.
  ws_fill(x, y, w, 222.0f, 0.04f, 0.06f, 0.09f, 0.92f);
  ws_fill(x, y, w, 172.0f, 0.01f, 0.02f, 0.03f, 1.0f);
  ws_fill(x, y + 172.0f, w, 50.0f, 0.07f, 0.1f, 0.14f, 0.95f);
  ws_frame(x, y, w, 222.0f, hover ? 4.0f : 2.0f, hover ? 0.9f : 0.45f);
}

void base_blueprints_page(float x0, float width) {
  // Fits columns of at least about 230 units, but never fewer than 2 or more than 6, then
  // stretches them to fill the width. A width of 1000 gives 4 columns of 250 with cards 242 wide,
  // and the fifth card starts the second row at y 364.
  int32_t t = math_imax(2, math_imin(6, (int32_t)(width / 230.0f)));
  float r = width / (float)t;
  int32_t n = 0;
  char16_t line[160];
  char16_t* end = line + 160;
  for (int32_t i = 1; i <= 5; i++) {
    // Types without a blueprint are skipped before n advances, so they leave no hole in the grid.
    if (base_blueprint_counts[i] <= 0) continue;
    float x = x0 + (float)(n % t) * r, y = 134.0f + 230.0f * (float)(n / t);
    n++;
    bool hover = roster_mouse_in(x, y, r - 8.0f, 222.0f);
    card_frame(x, y, r - 8.0f, hover);
    item_draw_airship_picture(x, y, r - 8.0f, 172.0f);
    char16_t* p = wstr_copy_bounded(line, end, ws_cat(1357));
    p = wstr_copy_bounded(p, end, ship_type_name(i));
    wstr_copy_bounded(p, end, ws_txt(11430));
    ws_text_fit(x + (r - 8.0f) / 2.0f, y + 176.0f, 17.0f, 10.5f, r - 20.0f, line, roster_white, 1);
    p = fmt_int_bounded(wstr_copy_bounded(line, end, ws_txt(25561)), end, base_blueprint_counts[i]);
    wstr_copy_bounded(p, end, ws_cat((base_blueprint_flags >> i) & 1 ? 1358 : 1359));
    ws_text_fit(x + (r - 8.0f) / 2.0f, y + 199.0f, 14.0f, 9.5f, r - 20.0f, line, roster_dim, 1);
    if (hover) ui_hover = 1;
    if (hover && input_click) {
      // Consuming the click keeps later code in the frame from acting on it too. The return skips
      // the remaining cards for this frame.
      input_click = 0;
      base_blueprint_popup = i;
      popup_tone();
      return;
    }
  }
  // n carries on from the blueprints, so the crates fill the next free places of the same grid.
  for (int32_t k = 0; k < crate_count(); k++) {
    float x = x0 + (float)(n % t) * r, y = 134.0f + 230.0f * (float)(n / t);
    n++;
    bool hover = roster_mouse_in(x, y, r - 8.0f, 222.0f);
    card_frame(x, y, r - 8.0f, hover);
    item_draw_sheet_picture(x, y, r - 8.0f, 172.0f);
    int32_t kind = base_crate_kind(k), level = base_crate_level(k);
    // The tooltip area is passed in scaled screen coordinates, unlike the ws_ helpers, which
    // multiply by ui_scale themselves.
    ui_hover_tooltip(kind, nullptr, x * ui_scale, y * ui_scale, (r - 8.0f) * ui_scale, 222.0f * ui_scale);
    char16_t* p = wstr_copy_bounded(line, end, ws_cat(1360));
    wstr_copy_bounded(p, end, data_unit_types[kind].name);
    ws_text_fit(x + (r - 8.0f) / 2.0f, y + 176.0f, 16.0f, 10.5f, r - 20.0f, line, roster_white, 1);
    p = wstr_copy_bounded(line, end, ws_txt(11428));
    p = wstr_copy_bounded(p, end, base_crate_tier_name(k));
    p = wstr_copy_bounded(p, end, ws_txt(11430));
    // A crate under delivery shows that state in place of its level; a level of 0 adds nothing.
    if (base_crate_delivery.crate == k + 1) wstr_copy_bounded(p, end, ws_cat(1361));
    else if (level > 0) fmt_int_bounded(wstr_copy_bounded(p, end, ws_cat(1362)), end, level);
    ws_text_fit(x + (r - 8.0f) / 2.0f, y + 199.0f, 14.0f, 9.5f, r - 20.0f, line, roster_dim, 1);
    if (hover) ui_hover = 1;
    if (hover && input_click) {
      input_click = 0;
      base_crate_popup = k + 1;
      popup_tone();
      return;
    }
  }
  if (n == 0) {
    ws_panel(x0, 134.0f, 760.0f, 60.0f);
    roster_text(x0 + 16.0f, 150.0f, 19.0f, ws_cat(1363), roster_dim, 1.0f, 0);
  }
}

// ---- the popups ----

static float half_width() { return (float)screen_w / ui_scale / 2.0f; }

static void popup_frame(float cx, float h) {
  // Twice cx is the full screen width, so this darkens everything behind the panel. It has to be
  // drawn before the panel.
  ws_fill(0.0f, 0.0f, 2.0f * cx, 2000.0f, 0.0f, 0.0f, 0.0f, 0.35f);
  ws_panel(cx - 290.0f, 150.0f, 820.0f, h);
  ws_fill(cx - 290.0f, 150.0f, 820.0f, 3.0f, ws_accent[0], ws_accent[1], ws_accent[2], 0.9f);
}

void base_blueprint_popup_draw() {
  // The remainder keeps e below 7, and the next test admits only 1..5 before e indexes the counts.
  // A popup whose blueprint count drops to 0 while it is open closes here.
  int32_t e = base_blueprint_popup % 7;
  if (e <= 0 || e > 5 || base_blueprint_counts[e] <= 0) {
    base_blueprint_popup = 0;
    return;
  }
  ui_window_drawn(&base_blueprint_window);
  float cx = half_width();
  popup_frame(cx, 470.0f);
  item_draw_airship_picture(cx - 280.0f, 210.0f, 230.0f, 150.0f);
  char16_t line[ITEM_COST_UNITS + 64];
  char16_t* end = line + sizeof line / sizeof line[0];
  char16_t* p = wstr_copy_bounded(line, end, ws_cat(1326));
  p = wstr_copy_bounded(p, end, ship_type_name(e));
  p = wstr_copy_bounded(p, end, ws_txt(25556));
  wstr_copy_bounded(p, end, base_airship_status_word(ship_type_class(e)));
  ws_text_fit(cx - 270.0f, 164.0f, 28.0f, 16.0f, 790.0f, line, roster_white, 0);
  fmt_int_bounded(wstr_copy_bounded(line, end, ws_cat(1327)), end, base_blueprint_counts[e]);
  roster_text(cx - 260.0f, 364.0f, 16.0f, line, roster_white, 1.0f, 0);
  int32_t flagged = (base_blueprint_flags >> e) & 1, available = base_ship_type_unlocked(e);
  // The flag wins over availability: a type that is both flagged and available shows the first
  // text.
  ws_text_fit(cx - 260.0f, 388.0f, 15.0f, 10.0f, 210.0f, ws_cat(flagged ? 1328 : available ? 1329 : 1330), roster_dim, 0);
  static const int32_t k_first[5] = {12506, 12539, 12564, 12604, 12641};
  static const int32_t k_last[5] = {12166, 12212, 12252, 12285, 12326};
  char16_t stats[ITEM_COST_UNITS];
  // Starts as an empty string, so the row stays blank if nothing is written into it.
  stats[0] = 0;
  base_airship_stats_text(stats, e);
  // The tables start at type 1, hence e - 1. Type 1 takes text offsets 12506 and 12166 and
  // catalogue slot 1970. The four rows land at y 216, 246, 276 and 306, and the speed line follows
  // at 336.
  const char16_t* lines[4] = {ws_txt(k_first[e - 1]), ws_cat(1969 + e), stats, ws_txt(k_last[e - 1])};
  for (int32_t k = 0; k < 4; k++) ws_text_fit(cx - 30.0f, 216.0f + 30.0f * (float)k, 17.0f, 11.5f, 540.0f, lines[k], roster_white, 0);
  p = wstr_copy_bounded(line, end, ws_cat(1331));
  p = base_speed_text(p, end, ship_step_seconds(e));
  wstr_copy_bounded(p, end, ws_cat(1332));
  roster_text(cx - 30.0f, 336.0f, 17.0f, line, roster_white, 1.0f, 0);
  // Three rules tables with one entry per type, six apart: type 3 reads rules 74, 80 and 86,
  // followed by the build minutes.
  p = fmt_int_bounded(wstr_copy_bounded(line, end, ws_cat(1333)), end, rule(71 + e));
  p = fmt_int_bounded(wstr_copy_bounded(p, end, ws_cat(1130)), end, rule(77 + e));
  p = fmt_int_bounded(wstr_copy_bounded(p, end, ws_cat(1302)), end, rule(83 + e));
  p = fmt_int_bounded(wstr_copy_bounded(p, end, u", "), end, base_airship_build_minutes(e));
  wstr_copy_bounded(p, end, ws_cat(1334));
  ws_text_fit(cx - 30.0f, 366.0f, 16.0f, 11.5f, 540.0f, line, roster_white, 0);
  ws_text_fit(cx - 30.0f, 406.0f, 15.0f, 10.0f, 540.0f, ws_cat(1335), roster_dim, 0);
  // The three buttons stay drawn in the frame of a click on one of them (the click goes to one).
  bool online = online_mode && net_request_cooldown <= 0.0f;
  if (ui_button(cx - 270.0f, 544.0f, 300.0f, 56.0f, ws_cat(1337), online && !available && !flagged, 20.0f)) {
    net_send_action(PA_BLUEPRINT_A, e, 0);
    // Only the popup number is reset; e keeps its value, so the remaining buttons still draw
    // correctly in this frame.
    base_blueprint_popup = 0;
  }
  fmt_int_bounded(wstr_copy_bounded(line, end, ws_cat(1336)), end, rule(133 + e));
  if (ui_button(cx + 44.0f, 544.0f, 270.0f, 56.0f, line, online, 19.0f)) {
    net_send_action(PA_BLUEPRINT_B, e, 0);
    base_blueprint_popup = 0;
  }
  if (ui_button(cx + 328.0f, 544.0f, 182.0f, 56.0f, ws_cat(1338), 1, 19.0f)) base_blueprint_popup = 0;
}

void base_crate_popup_draw() {
  int32_t b = base_crate_popup - 1;
  // Closes the popup when the crate list has become shorter than the open index. The number 0
  // gives b = -1 and ends here as well.
  if (b < 0 || b >= crate_count()) {
    base_crate_popup = 0;
    return;
  }
  ui_window_drawn(&base_crate_window);
  float cx = half_width();
  popup_frame(cx, 450.0f);
  item_draw_sheet_picture(cx - 280.0f, 210.0f, 230.0f, 170.0f);
  int32_t kind = base_crate_kind(b), level = base_crate_level(b);
  const UnitType& ut = data_unit_types[kind];
  char16_t line[ITEM_COST_UNITS + 64];
  char16_t* end = line + sizeof line / sizeof line[0];
  char16_t* p = wstr_copy_bounded(line, end, ws_cat(1339));
  p = wstr_copy_bounded(p, end, ut.name);
  p = wstr_copy_bounded(p, end, ws_txt(16529));
  p = wstr_copy_bounded(p, end, base_crate_tier_name(b));
  wstr_copy_bounded(p, end, ws_txt(11430));
  ws_text_fit(cx - 270.0f, 164.0f, 28.0f, 16.0f, 790.0f, line, roster_white, 0);
  p = wstr_copy_bounded(line, end, ws_cat(1340));
  p = wstr_copy_bounded(p, end, ut.text ? ut.text : u"");
  wstr_copy_bounded(p, end, ws_txt(11430));
  ws_text_fit(cx - 30.0f, 216.0f, 18.0f, 11.5f, 540.0f, line, roster_white, 0);
  // The recruit as it would join: the name counter is put back so that the preview takes no name.
  Unit recruit;
  // Zeroes the whole unit first, so no field read later holds stack garbage if unit_init_recruit
  // leaves it unset.
  std::memset(&recruit, 0, sizeof recruit);
  int32_t counter = unit_recruit_counter;
  unit_init_recruit(&recruit, kind);
  unit_recruit_counter = counter;
  // Puts the level in the top three bits and clears the rest of look; level 5 gives 0xA0000000.
  // The shift is done unsigned because levels of 4 and above would overflow a signed value. It
  // must follow the initialisation and precede the stats line.
  recruit.look = (int32_t)((uint32_t)level << 29);
  char16_t stats[SQUAD_LINE_UNITS];
  squad_stats_line(stats, &recruit, 0);
  ws_text_fit(cx - 30.0f, 248.0f, 17.0f, 11.5f, 540.0f, stats, roster_white, 0);
  p = fmt_int_bounded(wstr_copy_bounded(line, end, ws_cat(1344)), end, level);
  wstr_copy_bounded(p, end, ws_cat(level > 0 ? 1345 : 1346));
  roster_text(cx - 30.0f, 278.0f, 17.0f, line, roster_white, 1.0f, 0);
  p = wstr_copy_bounded(line, end, ws_cat(2186));
  int32_t weapon = recruit.weapon;
  // A weapon id outside the item table gives an empty name instead of an invalid read.
  wstr_copy_bounded(p, end, weapon >= 0 && weapon <= ITEM_ID_MAX ? data_item_types[weapon].name : u"");
  roster_text(cx - 30.0f, 308.0f, 16.0f, line, roster_white, 1.0f, 0);
  roster_text(cx - 30.0f, 333.0f, 16.0f, ws_txt(11441), roster_dim, 1.0f, 0);
  const uint8_t* rec = base_crates[b];
  // Byte 2 packs two numbers, low half first: 0x53 shows 3, then 5.
  p = fmt_int_bounded(wstr_copy_bounded(line, end, ws_cat(1347)), end, rec[2] & 15);
  p = fmt_int_bounded(wstr_copy_bounded(p, end, ws_cat(1348)), end, rec[2] >> 4);
  fmt_int_bounded(wstr_copy_bounded(p, end, ws_cat(1349)), end, rec[3] & 15);
  roster_text(cx - 30.0f, 358.0f, 16.0f, line, roster_white, 1.0f, 0);
  // The wrapped text can take a varying number of lines, so the status line below is placed from
  // the returned position.
  float below = ui_text_wrapped(cx - 30.0f, 398.0f, 540.0f, 15.0f, ws_cat(2187), 0.75f, 0.8f, 0.85f);
  bool full = squad_count >= SQUAD_ROSTER_MAX, delivering = base_crate_delivery.crate != 0;
  roster_text(cx - 30.0f, below + 2.0f, 14.0f, ws_cat(full ? 1351 : delivering ? 1352 : 1353), ws_accent, 1.0f, 0);
  // The three buttons stay drawn in the frame of a click on one of them (the click goes to one).
  int32_t x, y;
  // One delivery runs at a time, so a pending one for whichever crate disables this button. The
  // request cooldown is not tested because this branch sends no request.
  if (ui_button(cx - 270.0f, 524.0f, 300.0f, 56.0f, ws_cat(1354), online_mode && !delivering && squad_count <= 6, 20.0f)) {
    base_crate_popup = 0;
    // The delivery is filled in only when a cell was found; otherwise base_crate_delivery keeps
    // crate 0.
    if (base_crate_find_cell(&x, &y)) {
      base_crate_delivery.crate = b + 1;
      base_crate_delivery.kind = kind;
      base_crate_delivery.x = x;
      base_crate_delivery.y = y;
      // Copies the six bytes, so the delivery keeps its own record even if the crate table changes
      // later.
      std::memcpy(base_crate_delivery.record, rec, CRATE_BYTES);
      int32_t dx = math_iabs(wgen_cell_sub(x, ship_cell_x)), dy = math_iabs(wgen_cell_sub(y, ship_cell_y));
      // The distance shown is the larger of the two axis distances: offsets of 3 and -2 give 3.
      p = fmt_int_bounded(wstr_copy_bounded(line, end, ws_cat(1355)), end, math_imax(dx, dy));
      wstr_copy_bounded(p, end, ws_cat(1356));
      ui_notify(line);
    }
  }
  fmt_int_bounded(wstr_copy_bounded(line, end, ws_cat(1336)), end, rule(145));
  if (ui_button(cx + 44.0f, 524.0f, 270.0f, 56.0f, line,
                online_mode && net_request_cooldown <= 0.0f && base_crate_delivery.crate != b + 1, 19.0f)) {
    // Sends the index counted from 0, so the crate opened as popup 3 is sent as 2.
    net_send_action(PA_CRATE_ACTION, b, 0);
    base_crate_popup = 0;
  }
  if (ui_button(cx + 328.0f, 524.0f, 182.0f, 56.0f, ws_cat(1338), 1, 19.0f)) base_crate_popup = 0;
}
