// The card deck on screen: card pictures from the atlas, the strip of six active slots, the deck
// bar of the shipyard, and the card screen with its group filter and tiles.
#include "app/app_main.h"
#include "app/input.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/net.h"
#include "render/gl_api.h"
#include "ui/backend.h"
#include "squad/airship_draw.h"
#include "squad/base.h"
#include "squad/cards.h"
#include "squad/roster_draw.h"
#include "ui/cards.h"
#include "ui/ui.h"

static const int32_t k_names[CARD_COUNT] = {25868, 25875, 25886, 25904, 25916, 25921, 25929, 25939,
                                            25942, 25953, 25963, 25972, 25984, 25993, 26002, 26010};
static const int32_t k_descriptions[CARD_COUNT] = {26018, 26050, 26075, 26107, 26137, 26176, 26215, 26239,
                                                   26271, 26304, 26340, 26377, 26397, 26424, 26457, 26480};
static const int32_t k_progress_labels[CARD_COUNT] = {26504, 26511, 26521, 26539, 26546, 26560, 26567, 26578,
                                                      26585, 26596, 26611, 26620, 26631, 26638, 26504, 26646};
static const int32_t k_value_labels[CARD_COUNT] = {26655, 26671, 26685, 26702, 26716, 26735, 26750, 26765,
                                                   26790, 26805, 26825, 26842, 26856, 26876, 26894, 26922};
static const int32_t k_cards_screen_level_names[4] = {26942, 26954, 26961, 26969};
static const int32_t k_group_names[CARD_GROUPS] = {27007, 27011, 27017, 27023, 27029};
static const float k_group_colours[CARD_GROUPS][3] = {
    {0.88f, 0.24f, 0.20f}, {0.96f, 0.58f, 0.12f}, {0.80f, 0.85f, 0.86f}, {0.36f, 0.80f, 0.34f}, {0.86f, 0.40f, 0.84f}};
static const float k_level_colours[4][3] = {
    {0.5f, 0.5f, 0.5f}, {0.80f, 0.49f, 0.24f}, {0.80f, 0.84f, 0.90f}, {1.0f, 0.79f, 0.26f}};
static const float k_text[3] = {0.88f, 0.93f, 1.0f};
static const float k_dim[3] = {0.55f, 0.62f, 0.68f};

static void frame(float x, float y, float w, float h, float r, float g, float b, float a) {
  base_fill(x, y, w, 2, r, g, b, a);
  base_fill(x, y + h - 2, w, 2, r, g, b, a);
  base_fill(x, y, 2, h, r, g, b, a);
  base_fill(x + w - 2, y, 2, h, r, g, b, a);
}
// A click on one of a row of areas, told from the others by which (not 0) and asked where the
// caller lays it out, so that two of them on one rectangle count as two.
static bool take_click(float x, float y, float w, float h, uint32_t which, UiSite site = UI_HERE) {
  if (!ui_mouse_in_one_of(x, y, w, h, which, site) || !input_click) return false;
  input_click = 0;
  return true;
}

// ---- pictures ---------------------------------------------------------------------------------

void card_icon_draw(float x, float y, float size, int32_t c, int32_t style) {
  if (c < 0 || c >= CARD_COUNT || ui_backend != &ui_backend_gl) return;
  if (!ui_card_atlas_build() || ui_card_atlas_texture == 0) return;
  int32_t row = math_imin(math_imax(style & 3, 0), 3);
  if ((style & 8) && row > 0) row += 3;
  float u0 = (float)c / 16.0f, u1 = (float)(c + 1) / 16.0f;
  float v0 = (float)row / 8.0f, v1 = (float)(row + 1) / 8.0f;
  float s = ui_scale, px = x * s, py = (y * s) + (float)ui_y_offset, ps = size * s;
  gfx_gl11.Enable(GL_TEXTURE_2D);
  gfx_gl11.BindTexture(GL_TEXTURE_2D, ui_card_atlas_texture);
  gfx_gl11.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
  gfx_gl11.Begin(GL_QUADS);
  gfx_gl11.TexCoord2f(u0, v0), gfx_gl11.Vertex2f(px, py);
  gfx_gl11.TexCoord2f(u1, v0), gfx_gl11.Vertex2f(px + ps, py);
  gfx_gl11.TexCoord2f(u1, v1), gfx_gl11.Vertex2f(px + ps, py + ps);
  gfx_gl11.TexCoord2f(u0, v1), gfx_gl11.Vertex2f(px, py + ps);
  gfx_gl11.End();
  gfx_gl11.Disable(GL_TEXTURE_2D);
}

// ---- active strip and deck bar ----------------------------------------------------------------

static void open_card_screen() {
  card_screen_open = 1;
  card_request_deck();
}

int32_t card_active_strip(float x, float y, float size, float gap, int32_t on_screen) {
  int32_t took = 0;
  for (int32_t i = 0; i < CARD_ACTIVE_MAX; i++) {
    float sx = x + (size + gap) * (float)i;
    base_fill(sx, y, size, size, 0.02f, 0.05f, 0.07f, 0.9f);
    bool unlocked = i < card_slot_count;
    frame(sx, y, size, size, unlocked ? 0.35f : 0.2f, unlocked ? 0.55f : 0.25f, unlocked ? 0.65f : 0.3f, 0.9f);
    // The highlight; a slot's click is asked below, where it takes one.
    bool hover = ui_mouse_over(sx, y, size, size) != 0;
    if (!unlocked) {
      char16_t req[24];
      char16_t* end = req + 24;
      fmt_int_bounded(wstr_copy_bounded(req, end, base_lt(27092)), end,
                      card_slot_requirement((int32_t)((uint32_t)i - (uint32_t)data_rules[2698])));
      float ts = on_screen ? 15.0f : 12.0f;
      base_fit_text(sx + size / 2, y + size / 2 - ts / 2, ts, 8.0f, size - 4, req, k_dim, 1);
      continue;
    }
    int32_t c = card_deck[CARD_COUNT + i];
    if (c < CARD_COUNT) {
      card_icon_draw(sx + 2, y + 2, size - 4, c, card_style(c));
      if (hover) base_fill(sx, y, size, size, 1.0f, 0.9f, 0.5f, 0.18f);
      if (!took && take_click(sx, y, size, size, (uint32_t)i + 1)) {
        took = 1;
        if (on_screen) card_toggle_active(c);
        else open_card_screen();
      }
    } else {
      roster_text(sx + size / 2, y + size / 2 - size * 0.3f, size * 0.6f, u"+", k_dim, 1.0f, 1);
      if (!took && take_click(sx, y, size, size, (uint32_t)i + 1)) {
        took = 1;
        open_card_screen();
      }
    }
  }
  return took;
}

int32_t card_deck_bar(float x, float y, float w) {
  if (!online_mode || !card_effects_on()) return 0;
  base_panel(x, y, w, 72);
  roster_text(x + 16, y + 14, 16, base_lt(27097), k_text, 1.0f, 0);
  char16_t line[32];
  char16_t* end = line + 32;
  fmt_int_bounded(wstr_copy_bounded(fmt_int_bounded(line, end, card_owned_count()), end, base_lt(18124)), end, CARD_COUNT);
  roster_text(x + 16, y + 38, 15, line, k_dim, 1.0f, 0);
  // The slots are 56 units with 8 between and the button takes what is left right of them. A bar
  // too narrow to leave the button its 80 units (578 units on a 5:4 screen) takes slots of 48 with
  // 6 between: a squad with no slot unlocked has no other way into the deck.
  float slot = w - 526 > 80 ? 56.0f : 48.0f, gap = slot == 56.0f ? 8.0f : 6.0f;
  float button_x = 120 + (slot + gap) * (float)CARD_ACTIVE_MAX + 6;
  if (card_active_strip(x + 120, y + 36 - slot / 2, slot, gap, 0)) return 1;
  if (w - button_x - 16 > 80 && ui_button(x + button_x, y + 13, w - button_x - 16, 46, base_lt(27105), 1, 17)) {
    open_card_screen();
    return 1;
  }
  return 0;
}

// ---- tiles ------------------------------------------------------------------------------------

// The widest the ownership share line can be at size 10: nobody owns the card, all players own
// it, or a share with a decimal. Every tile of one width places the line the same way, whatever
// its own share reads.
static float widest_share_line() {
  char16_t line[64];
  char16_t* end = line + 64;
  float widest = ui_text_width(10.0f, base_lt(27165));
  for (int32_t share : {1000, 99}) {
    wstr_copy_bounded(card_fmt_permille(wstr_copy_bounded(line, end, base_lt(27148)), end, share), end, base_lt(27156));
    widest = math_fmax(widest, ui_text_width(10.0f, line));
  }
  return widest;
}

// Whether the tiles stand as the last frame of the card screen showed them: a tile holds its place
// only then (a filter chosen shows other cards at the tiles' places from the next frame on, where
// the click that the last frame showed on one card would go to another).
static bool s_tiles_as_shown = true;
static int32_t s_tiles_filter = -1;

void card_tile(int32_t c, float x, float y, float w, float h, int32_t show_group) {
  if (c < 0 || c >= CARD_COUNT) return;
  int32_t level = card_level(c), g = card_group(c);
  base_panel(x, y, w, h);
  // The tile takes the click its button leaves: it holds the button, which is asked first. In the
  // first frame of another filter it holds nothing yet.
  bool active = card_is_active(c) != 0, hover = s_tiles_as_shown && ui_mouse_in_holder(x, y, w, h) != 0;
  if (active) base_fill(x, y, w, h, 1.0f, 0.8f, 0.3f, 0.12f);
  else if (level > 0 && hover) base_fill(x, y, w, h, 1.0f, 1.0f, 1.0f, 0.06f);
  if (show_group) base_fill(x, y, 4, h, k_group_colours[g][0], k_group_colours[g][1], k_group_colours[g][2], 0.95f);
  float side = math_fmin(h - 44, 104), tx = x + 12 + side + 24, tw = w - side - 36;
  // The button stands in the tile's lower right corner; a line beside it ends 6 units before it.
  float button_x = x + w - 148, button_y = y + h - 41;
  // A tile of the full grid on a 16:9 screen or wider is 176 units high. On a narrower one six
  // rows share the height and a tile is 126 high, where the value line (a line is 1.2 of its
  // size high) would reach the button and the share line the value line: such a tile sets its
  // lines closer and smaller and puts the share line under the picture.
  static const float k_full[6] = {8, 10, 34, 58, 76, 86}, k_compact[6] = {5, 7, 27, 45, 61, 66};
  bool compact = y + k_full[5] + 1.2f * 14 > button_y;
  const float* at = compact ? k_compact : k_full;  // name, level, description, progress, bar, value
  // The lines end 12 units inside the tile's right border, as the level's name does: a line
  // fitted to the column's whole width could end on the border. A full tile's progress bar
  // keeps the whole width.
  float lw = tw - 12, bar_w = compact ? lw : tw, ts = compact ? 13 : 14;
  card_icon_draw(x + 12, y + 12, side, c, card_style(c));
  if (level == 0) base_fill(x + 12, y + 12, side, side, 0.0f, 0.0f, 0.0f, 0.45f);
  int32_t rarity = card_rarity(c);
  if (rarity != 0) {
    const char16_t* badge = base_lt(rarity == 2 ? 27117 : 27130);
    float bw = ui_text_width(14 * ui_scale, badge) / ui_scale + 12;
    base_fill(x + 8, y + 6, bw, 18, rarity == 2 ? 0.7f : 0.3f, rarity == 2 ? 0.3f : 0.45f, rarity == 2 ? 0.8f : 0.8f, 0.9f);
    roster_text(x + 14, y + 7, 14, badge, k_text, 1.0f, 0);
  }
  base_fit_text(tx, y + at[0], compact ? 19 : 21, 13.5f, tw * 0.62f, base_lt(k_names[c]), level > 0 ? k_text : k_dim, 0);
  roster_text(x + w - 12, y + at[1], ts + 1, base_lt(k_cards_screen_level_names[level]), k_level_colours[level], 1.0f, 2);
  base_fit_text(tx, y + at[2], ts + 1, 10.5f, lw, base_lt(k_descriptions[c]), k_dim, 0);
  // Progress toward the next level.
  char16_t line[128];
  char16_t* end = line + 128;
  char16_t* p = wstr_copy_bounded(line, end, base_lt(k_progress_labels[c]));
  int32_t target = card_target(c, level);
  if (c == 4) {
    p = card_progress[c] == 0 ? wstr_copy_bounded(p, end, base_lt(115)) : card_fmt_min_sec(p, end, card_progress[c]);
    p = wstr_copy_bounded(p, end, u" / ");
    card_fmt_min_sec(p, end, target);
  } else {
    p = fmt_int_bounded(p, end, math_imin(card_progress[c], 2000000000));
    if (level < CARD_LEVEL_MAX) fmt_int_bounded(wstr_copy_bounded(p, end, u" / "), end, target);
  }
  base_fit_text(tx, y + at[3], ts, 10.5f, lw, line, k_text, 0);
  if (level < CARD_LEVEL_MAX) {
    float f = target > 0 ? math_clamp((float)card_progress[c] / (float)target, 0.0f, 1.0f) : 0.0f;
    base_fill(tx, y + at[4], bar_w, 5, 0.05f, 0.08f, 0.1f, 0.9f);
    base_fill(tx, y + at[4], bar_w * f, 5, 0.35f, 0.75f, 0.95f, 0.95f);
  }
  // The effect value now and at the top level.
  p = wstr_copy_bounded(line, end, base_lt(k_value_labels[c]));
  p = wstr_copy_bounded(fmt_int_bounded(p, end, card_value(c, math_imax(level, 1))), end, u"%");
  if (level < CARD_LEVEL_MAX)
    wstr_copy_bounded(fmt_int_bounded(wstr_copy_bounded(p, end, base_lt(27137)), end, card_value(c, 3)), end, u"%)");
  base_fit_text(tx, y + at[5], ts, 10.5f, lw, line, k_text, 0);
  if (card_stats_total != 0 && card_stats_total >= (uint32_t)math_imax(0, data_rules[2801])) {
    if (card_stats_permille[c] == 0) {
      wstr_copy_bounded(line, end, base_lt(27165));
    } else {
      p = card_fmt_permille(wstr_copy_bounded(line, end, base_lt(27148)), end, card_stats_permille[c]);
      wstr_copy_bounded(p, end, base_lt(27156));
    }
    // Beside the button the line stands right of the picture, under the other lines. In a
    // compact tile, or where the widest share line does not fit there at 10 units (a narrow
    // tile, the Russian wording), it starts under the picture instead and has the tile's width
    // up to the button.
    bool beside = !compact && widest_share_line() <= button_x - 6 - tx;
    float sx = beside ? tx : x + 12, end_x = level > 0 ? button_x - 6 : x + w - 12;
    // Its descenders end above the tile's bevelled bottom line.
    base_fit_text(sx, y + h - 24, 13, 10.0f, end_x - sx, line, k_dim, 0);
  }
  if (level > 0) {
    bool can = active || card_free_slots() > 0;
    // Known by its card, not by its label, which the click turns over.
    if (ui_field(button_x, button_y, 136, 31, base_lt(active ? 27180 : 27186), (uint32_t)c + 1, can, 15)) {
      card_toggle_active(c);
      return;
    }
    if (can && hover && input_click) {
      input_click = 0;
      card_toggle_active(c);
    }
  }
}

// ---- the card screen --------------------------------------------------------------------------

// A click a control of the screen takes leaves the rest of it drawn in that frame, with the
// filter it began with; a filter chosen shows from the next frame on.
void card_screen(float x, float w) {
  ui_window_drawn(&base_card_window);
  float H = (float)screen_h / ui_scale;
  const int32_t filter = card_group_filter;
  // The tiles stand as shown only where the last frame drawn showed the screen with this filter
  // (a screen opened again begins as a screen not yet seen).
  s_tiles_as_shown = s_tiles_filter == filter && ui_window_shown(&base_card_window);
  s_tiles_filter = filter;
  int32_t list[CARD_COUNT], n = 0, complete = 0;
  for (int32_t g = 0; g < CARD_GROUPS; g++) {
    complete += card_group_complete(g);
    if (filter != 0 && filter != g + 1) continue;
    for (int32_t c = 0; c < CARD_COUNT; c++)
      if (card_group(c) == g) list[n++] = c;
  }
  // Three columns at least: two (a 5:4 screen) would stack the sixteen tiles eight high, too
  // short for their lines.
  int32_t nc = math_imin(math_imax((int32_t)(w / 370.0f), 3), 4);
  int32_t rows = (CARD_COUNT + nc - 1) / nc;
  float th = math_fmin(176.0f, (H - 274.0f) / (float)rows - 8.0f);
  // Header.
  base_fill(x, 74, w, 100, 0.01f, 0.03f, 0.05f, 0.88f);
  roster_text(x + 16, 80, 24, base_lt(27197), k_text, 1.0f, 0);
  char16_t line[160];
  char16_t* end = line + 160;
  char16_t* p = wstr_copy_bounded(line, end, base_lt(27211));
  fmt_int_bounded(wstr_copy_bounded(fmt_int_bounded(p, end, card_owned_count()), end, u" / "), end, CARD_COUNT);
  roster_text(x + 16, 110, 15, line, k_dim, 1.0f, 0);
  int32_t levels = 0;
  for (int32_t c = 0; c < CARD_COUNT; c++) levels += card_level(c);
  p = wstr_copy_bounded(line, end, base_lt(27220));
  p = fmt_int_bounded(wstr_copy_bounded(fmt_int_bounded(p, end, levels), end, u" / "), end, 48);
  p = fmt_int_bounded(wstr_copy_bounded(p, end, base_lt(27230)), end, card_slot_count);
  fmt_int_bounded(wstr_copy_bounded(p, end, base_lt(18124)), end, CARD_ACTIVE_MAX);
  roster_text(x + 16, 130, 15, line, k_dim, 1.0f, 0);
  p = wstr_copy_bounded(line, end, base_lt(27242));
  for (int32_t k = 0; k < 3; k++) {
    if (k) p = wstr_copy_bounded(p, end, u", ");
    p = fmt_int_bounded(p, end, data_rules[2700 + k]);
  }
  base_fit_text(x + 16, 150, 14, 10.5f, 520, line, k_dim, 0);
  card_active_strip(x + 560, 90, 44, 10, 1);
  if (ui_button(x + w - 56, 88, 44, 44, base_lt(27307), 1, 24)) {
    card_screen_open = 0;
    return;
  }
  // Filter tabs.
  float tw = math_fmin(200.0f, (w - 60.0f) / 6.0f);
  for (int32_t f = 0; f <= CARD_GROUPS; f++) {
    float fx = x + 10 + (tw + 8) * (float)f;
    int32_t size = CARD_COUNT, owned = card_owned_count();
    bool done = false;
    if (f > 0) {
      owned = card_group_owned(f - 1, &size);
      done = card_group_complete(f - 1) != 0;
    }
    p = wstr_copy_bounded(line, end, f == 0 ? base_lt(27309) : base_lt(k_group_names[f - 1]));
    p = fmt_int_bounded(wstr_copy_bounded(p, end, u": "), end, owned);
    fmt_int_bounded(wstr_copy_bounded(p, end, u"/"), end, size);
    bool current = filter == f;
    base_fill(fx, 182, tw, 38, current ? 0.12f : 0.03f, current ? 0.2f : 0.06f, current ? 0.26f : 0.09f, 0.92f);
    if (current) base_fill(fx, 216, tw, 4, 1.0f, 0.8f, 0.3f, 1.0f);
    float lx = fx + 8;
    if (done) {
      const float* gc = k_group_colours[f - 1];
      base_fill(fx, 182, 4, 38, gc[0], gc[1], gc[2], 1.0f);
      int32_t first = -1;
      for (int32_t c = 0; c < CARD_COUNT && first < 0; c++)
        if (card_group(c) == f - 1) first = c;
      card_icon_draw(fx + 8, 185, 32, first, 8 + card_level(first));
      lx += 36;
    }
    static const float k_bright[3] = {1.0f, 0.95f, 0.7f};
    base_fit_text(lx, 192, 15, 10.0f, fx + tw - lx - 6, line, done ? k_bright : current ? k_text : k_dim, 0);
    if (take_click(fx, 182, tw, 38, (uint32_t)f + 1)) {
      card_group_filter = f;
      roster_click_tone();
    }
  }
  // Status line.
  if (filter == 0) {
    p = wstr_copy_bounded(line, end, base_lt(27430));
    fmt_int_bounded(wstr_copy_bounded(fmt_int_bounded(p, end, complete), end, u" / "), end, CARD_GROUPS);
  } else if (card_group_complete(filter - 1)) {
    wstr_copy_bounded(line, end, base_lt(27313));
  } else {
    p = wstr_copy_bounded(line, end, base_lt(27378));
    bool first = true;
    for (int32_t i = 0; i < n; i++) {
      if (card_level(list[i]) > 0) continue;
      if (!first) p = wstr_copy_bounded(p, end, u", ");
      first = false;
      p = wstr_copy_bounded(p, end, base_lt(k_names[list[i]]));
    }
    wstr_copy_bounded(p, end, base_lt(27389));
  }
  base_fit_text(x + 16, 228, 15, 10.5f, w - 40, line, k_text, 0);
  // Tiles.
  float tile_w = (w - 20.0f - 10.0f * (float)(nc - 1)) / (float)nc;
  for (int32_t i = 0; i < n; i++)
    card_tile(list[i], x + 10 + (float)(i % nc) * (tile_w + 10), 258 + (float)(i / nc) * (th + 8), tile_w, th, 1);
  // A click no control took outside the screen's area closes it (once the screen was shown); one on
  // a control the frame draws after it (the joint events icon at the top right) is that control's.
  if (ui_window_click(&base_card_window)) {
    float mx = (float)mouse_x / ui_scale, my = (float)mouse_y / ui_scale;
    const UiClickArea* top = ui_pointer_top();
    bool on_control = top && top->kind == UI_CLICK_CONTROL;
    if (!on_control && mx > 270 && my > 66 && (mx < x || my < 78)) card_screen_open = 0;
  }
}
