// The shipyard page of the airship base: one card per listed airship type with its speed, fuel,
// costs or stats and its build, select and production controls; the card deck bar and the
// emblem picker below.
#include "app/app_main.h"
#include "app/clock.h"
#include "app/input.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "sound/sound.h"
#include "squad/airship.h"
#include "squad/airship_draw.h"
#include "squad/base.h"
#include "squad/cards.h"
#include "squad/roster_draw.h"
#include "squad/squad.h"
#include "world/world.h"

static const int32_t k_descriptions[AIRSHIP_TYPES] = {12149, 12506, 12539, 12564, 12604, 12641, 12674};
static const int32_t k_roles[6] = {12149, 12166, 12212, 12252, 12285, 12326};
static const int32_t k_part_names[4] = {12921, 12926, 12936, 12945};
static const float k_airship_shipyard_text[3] = {0.88f, 0.93f, 1.0f};
static const float k_airship_shipyard_dim[3] = {0.6f, 0.66f, 0.7f};
static const float k_airship_shipyard_gold[3] = {1.0f, 0.8f, 0.35f};


// The k-th type the shipyard lists; the count through n.
static int32_t listed_types(int32_t* out) {
  int32_t n = 0;
  for (int32_t t = 0; t < AIRSHIP_TYPES; t++) {
    bool owned = base_airship_owned(t) != 0, building = base_ship_in_construction() == t && t != 0;
    if (t == 6 && !base_type6_available() && !owned && !building) continue;
    if (online_mode && t >= 1 && !owned && !building) {
      bool available = t == 6 ? base_type6_available() != 0 : (base_blueprint_flags >> t & 1) != 0;
      if (!available) continue;
    }
    out[n++] = t;
  }
  return n;
}

// Seconds per cell in tenths, rounded; the step time already carries card 13's speed-up.
static int32_t step_tenths(int32_t t) { return (int32_t)(ship_step_seconds(t) * 10.0f + 0.5f); }

// The bottom controls of a card; 1 when a click ended the page.
static int32_t card_controls(int32_t t, float x, float y) {
  float by = y + 160 - 44;
  if (base_ship_in_construction() == t && t != 0) {
    char16_t line[64];
    char16_t* end = line + 64;
    fmt_duration(wstr_copy_bounded(line, end, base_cat(1250)), base_ship_seconds_left());
    roster_text(x + 14, by - 4, 15, line, k_airship_shipyard_text, 1.0f, 0);
    float f = 1.0f - ((float)base_ship_seconds_left() / 60.0f) / (float)math_imax(1, base_airship_build_minutes(t));
    f = math_clamp(f, 0.0f, 1.0f);
    base_fill(x + 14, by + 18, 424, 14, 0.03f, 0.06f, 0.07f, 0.9f);
    base_fill(x + 14, by + 18, 424 * f, 14, 0.1f, 0.4f, 0.32f, 0.9f);
    return 0;
  }
  bool owned = base_airship_owned(t) != 0, current = profile_airship_type() == t;
  if (!owned) {
    const char16_t* label = base_cat(base_ship_in_construction() != 0 ? 1314 : 1315);
    if (ui_button(x + 14, by, 424, 34, label, base_can_build_airship(t), 18)) {
      base_build_airship(t);
      return 1;
    }
    return 0;
  }
  if (current) {
    ui_button(x + 14, by, 424, 34, base_cat(1312), 0, 18);
    return 0;
  }
  bool production = online_mode != 0;
  int32_t assigned = base_production_type();
  float sw = production ? 178 : 424;
  if (ui_button(x + 14, by, sw, 34, base_cat(1313), !(production && assigned == t), 18)) {
    if (base_select_airship(t)) net_send_ship_state();
    return 1;
  }
  if (!production) return 0;
  if (assigned == t) {
    char16_t status[96];
    base_production_status_text(status, status + 96);
    base_fit_text(x + 200, by - 16, 13, 9.5f, 238, status, k_airship_shipyard_dim, 0);
    if (ui_button(x + 200, by, 238, 34, base_cat(2636), base_production_state() != 5, 16)) {
      base_send_production(2, t, 0);
      return 1;
    }
  } else if (ui_button(x + 200, by, 238, 34, base_cat(2635), assigned < 0, 16)) {
    base_send_production(1, t, 0);
    return 1;
  }
  return 0;
}

char16_t* base_airship_step_text(char16_t* dst, char16_t* end, int32_t seconds, int32_t fuel) {
  char16_t* p = wstr_copy_bounded(dst, end, base_cat(1306));
  p = base_fmt_tenths(p, end, seconds);
  p = wstr_copy_bounded(p, end, base_cat(1307));
  p = base_fmt_tenths(p, end, fuel);
  // The fuel's name is the unit after the amount, in the form the amount shown asks for, as the
  // catalogue words it: "0.8 fuel", "1 ед. топлива".
  return wstr_copy_bounded(p, end, catalog_tenths_unit(1169, fuel));
}

static int32_t type_card(int32_t t, float x, float y) {
  bool owned = base_airship_owned(t) != 0, current = profile_airship_type() == t;
  float s = ui_scale;
  ui_panel(x * s, y * s, 452 * s, 160 * s, 0.92f);
  if (current) base_fill(x, y, 452, 160, 1.0f, 0.8f, 0.3f, 0.12f);
  if (ui_mouse_over(x, y, 452, 160)) base_hover_airship = t;
  char16_t line[AIRSHIP_TEXT_UNITS];
  char16_t* end = line + AIRSHIP_TEXT_UNITS;
  roster_text(x + 14, y + 7, 25, base_airship_name(t), current ? k_airship_shipyard_gold : k_airship_shipyard_text, 1.0f, 0);
  float nw = ui_text_width(25 * s, base_airship_name(t)) / s;
  roster_text(x + 24 + nw, y + 15, 15, base_airship_status_word(ship_type_class(t)), k_airship_shipyard_dim, 1.0f, 0);
  char16_t* p = base_airship_step_text(line, end, step_tenths(t), base_airship_fuel_cost(t));
  roster_text(x + 438, y + 14, 14, line, k_airship_shipyard_dim, 1.0f, 2);
  base_fit_text(x + 14, y + 40, 15, 10.5f, 424, base_lt(k_descriptions[t]), k_airship_shipyard_dim, 0);
  if (!owned) {
    p = wstr_copy_bounded(line, end, base_cat(1012));
    p = ui_append_checked_number(p, base_airship_money_cost(t), profile_money);
    p = wstr_copy_bounded(p, end, base_cat(1130));
    p = ui_append_checked_number(p, base_airship_second_cost(t), profile_words[PROFILE_CURRENCY2]);
    p = wstr_copy_bounded(p, end, base_cat(1302));
    p = ui_append_checked_number(p, base_airship_parts_cost(t), profile_parts);
    p = wstr_copy_bounded(p, end, u", ");
    p = fmt_int_bounded(p, end, base_airship_build_minutes(t) / 60);
    p = wstr_copy_bounded(p, end, base_cat(1308));
    if (online_mode) {
      bool available = t == 6 ? base_type6_available() != 0 : (base_blueprint_flags >> t & 1) != 0;
      bool held = t >= 1 && t <= 5 && base_blueprint_counts[t] > 0;
      wstr_copy_bounded(p, end, base_cat(available ? 1309 : held ? 1310 : 1311));
    }
    base_fit_text(x + 14, y + 62, 16, 10.5f, 424, line, k_airship_shipyard_text, 0);
    if (t >= 1 && t <= 5) {
      static const float k_at[4] = {0.0f, 0.2f, 0.51f, 0.75f};
      for (int32_t k = 0; k < 4; k++) {
        p = wstr_copy_bounded(line, end, base_lt(k_part_names[k]));
        p = wstr_copy_bounded(p, end, u" ");
        fmt_int_bounded(p, end, base_airship_parts[t - 1][k]);
        const float* c = base_airship_parts[t - 1][k] ? k_airship_shipyard_text : k_airship_shipyard_gold;
        roster_text(x + 14 + 424 * k_at[k], y + 86, 14, line, c, 1.0f, 0);
      }
    }
  } else {
    base_airship_stats_text(line, t);
    base_fit_text(x + 14, y + 62, 15, 10.5f, 424, line, k_airship_shipyard_text, 0);
    p = wstr_copy_bounded(line, end, base_cat(1969 + t));
    if (t <= 5) p = wstr_copy_bounded(wstr_copy_bounded(p, end, base_lt(17979)), end, base_lt(k_roles[t]));
    base_fit_text(x + 14, y + 84, 14, 9.5f, 424, line, k_airship_shipyard_dim, 0);
  }
  return card_controls(t, x, y);
}

void base_shipyard_page() {
  base_hover_airship = -1;
  float W = (float)screen_w / ui_scale, H = (float)screen_h / ui_scale;
  if (card_screen_open) {
    card_screen(290, W - 310);
    return;
  }
  int32_t types[AIRSHIP_TYPES];
  int32_t n = listed_types(types);
  // A card's button that takes the click leaves the other cards, the deck bar and the emblem
  // picker drawn in that frame.
  for (int32_t k = 0; k < n; k++) {
    float x = W - 472 - 462 * (float)(k / 5), y = 78 + 166 * (float)(k % 5);
    type_card(types[k], x, y);
  }
  // The deck bar and the emblem picker share a width made for wide screens: 666 units on 16:9,
  // 820 from 2074 units on. A narrower screen (16:10, 4:3, 5:4) would leave too little of it for
  // the picker's nine shapes and the bar's six slots, so both keep the 16:9 width there: the
  // picker stands below every card, and the bar, level with the lowest card, stops 10 units
  // short of the right-hand column (578 units on 5:4, too narrow for its button: its slots open
  // the card screen).
  float w = math_fmin(820.0f, W - 1254.0f), bar_w = w, picker_w = w;
  if (w < 666.0f) picker_w = 666.0f, bar_w = math_fmin(666.0f, W - 772.0f);
  if (card_deck_bar(290, H - 236, bar_w)) return;  // the card screen opens in its place
  base_emblem_picker(290, H - 156, picker_w);
  if (online_mode && n < AIRSHIP_TYPES) {
    float x = W - 472 - 462 * (float)(n / 5), y = 78 + 166 * (float)(n % 5);
    float s = ui_scale;
    ui_panel(x * s, y * s, 452 * s, 112 * s, 0.8f);
    roster_text(x + 14, y + 8, 20, base_cat(1316), k_airship_shipyard_text, 1.0f, 0);
    bool blueprints = false;
    for (int32_t t = 1; t <= 5; t++) blueprints |= base_blueprint_counts[t] > 0;
    float yy = ui_text_wrapped(x + 14, y + 36, 424, 14, base_cat(1317), k_airship_shipyard_dim[0], k_airship_shipyard_dim[1], k_airship_shipyard_dim[2]);
    ui_text_wrapped(x + 14, yy, 424, 14, base_cat(blueprints ? 1318 : 1319), k_airship_shipyard_dim[0], k_airship_shipyard_dim[1], k_airship_shipyard_dim[2]);
  }
}

// ---- emblem picker ----------------------------------------------------------------------------

// One 46-unit cell: the emblem's shape in its colour (or the label); 1 when clicked. The shapes
// are drawn in the colours the emblem wears, past the theme's filter, which would show the blue
// and the purple as salmon and red.
static const float k_emblem_colours[7][3] = {{0.9f, 0.25f, 0.2f}, {0.95f, 0.6f, 0.15f}, {0.95f, 0.9f, 0.3f},
                                              {0.35f, 0.8f, 0.35f}, {0.3f, 0.6f, 0.95f}, {0.65f, 0.4f, 0.9f},
                                              {0.92f, 0.92f, 0.92f}};
static void emblem_fill(float x, float y, float w, float h, float r, float g, float b, float a) {
  float s = ui_scale;
  ui_fill_rect_as_is(x * s, y * s, w * s, h * s, r, g, b, a);
}
static void emblem_shape(float x, float y, float size, int32_t shape, const float* c) {
  float cx = x + size / 2, cy = y + size / 2, r = size * 0.36f;
  switch (shape) {
    case 0: emblem_fill(cx - r, cy - r, 2 * r, 2 * r, c[0], c[1], c[2], 1); break;                // square
    case 1: emblem_fill(cx - r, cy - r * 0.3f, 2 * r, r * 0.6f, c[0], c[1], c[2], 1);           // cross
            emblem_fill(cx - r * 0.3f, cy - r, r * 0.6f, 2 * r, c[0], c[1], c[2], 1); break;
    case 2: for (int32_t i = 0; i < 6; i++) {                                                  // triangle
              float w = 2 * r * (float)(i + 1) / 6;
              emblem_fill(cx - w / 2, cy - r + (float)i * r / 3, w, r / 3, c[0], c[1], c[2], 1);
            }
            break;
    case 3: for (int32_t i = 0; i < 6; i++) {                                                  // diamond
              float w = 2 * r * (float)(i < 3 ? i + 1 : 6 - i) / 3;
              emblem_fill(cx - w / 2, cy - r + (float)i * r / 3, w, r / 3, c[0], c[1], c[2], 1);
            }
            break;
    case 4: emblem_fill(cx - r, cy - r, 2 * r, r * 0.5f, c[0], c[1], c[2], 1);                    // stripes
            emblem_fill(cx - r, cy - r * 0.25f, 2 * r, r * 0.5f, c[0], c[1], c[2], 1);
            emblem_fill(cx - r, cy + r * 0.5f, 2 * r, r * 0.5f, c[0], c[1], c[2], 1); break;
    case 5: emblem_fill(cx - r, cy - r, r * 0.6f, 2 * r, c[0], c[1], c[2], 1);                    // gate
            emblem_fill(cx + r * 0.4f, cy - r, r * 0.6f, 2 * r, c[0], c[1], c[2], 1);
            emblem_fill(cx - r, cy - r, 2 * r, r * 0.6f, c[0], c[1], c[2], 1); break;
    case 6: emblem_fill(cx - r, cy - r * 0.3f, 2 * r, r * 0.6f, c[0], c[1], c[2], 1);             // bar and dot
            emblem_fill(cx - r * 0.3f, cy - r, r * 0.6f, r * 0.5f, c[0], c[1], c[2], 1); break;
    default: for (int32_t i = 0; i < 4; i++)                                                   // chequer
               emblem_fill(cx - r + (float)(i % 2) * r, cy - r + (float)(i / 2) * r, r, r,
                    (i == 0 || i == 3) ? c[0] : 0.1f, (i == 0 || i == 3) ? c[1] : 0.1f, (i == 0 || i == 3) ? c[2] : 0.1f, 1);
  }
}

int32_t base_emblem_cell(float x, float y, bool chosen, int32_t shape, int32_t colour, const char16_t* label,
                         UiSite site) {
  base_fill(x, y, 46, 46, 0.03f, 0.06f, 0.08f, 0.92f);
  // Asked where the picker lays the cell out: the cell with a label by its label, a shape's cell
  // by the emblem it shows, so that two cells on one rectangle count as two.
  bool hover = label ? ui_mouse_in_labelled(x, y, 46, 46, label, site) != 0
                     : ui_mouse_in_one_of(x, y, 46, 46, (uint32_t)(1 + 7 * shape + colour), site) != 0;
  const float* edge = chosen ? k_airship_shipyard_gold : hover ? k_airship_shipyard_text : k_airship_shipyard_dim;
  base_fill(x, y, 46, 2, edge[0], edge[1], edge[2], 1);
  base_fill(x, y + 44, 46, 2, edge[0], edge[1], edge[2], 1);
  base_fill(x, y, 2, 46, edge[0], edge[1], edge[2], 1);
  base_fill(x + 44, y, 2, 46, edge[0], edge[1], edge[2], 1);
  if (label) roster_text(x + 23, y + 10, 22, label, k_airship_shipyard_text, 1.0f, 1);
  else emblem_shape(x, y, 46, shape, k_emblem_colours[colour]);
  if (hover) ui_hover = 1;
  if (hover && input_click) {
    input_click = 0;
    return 1;
  }
  return 0;
}

// Where the save button, the note under it and the undo button stand in a picker panel w wide.
// The column stands right of the first row when the panel is wide enough (820 units, from a
// screen 2074 units wide). A narrower panel (666 units on every 16:9 screen) leaves too little
// room there, so the column moves under the end of the first row, right of the colours, with
// lower buttons, keeping 12 units clear of the panel's right border and its rivets.
struct EmblemColumn {
  float x, w, h, label;          // the column's left edge and width, the buttons' height, label size
  float save_y, note_y, undo_y;  // the tops of the save button, the note and the undo button
};
static EmblemColumn emblem_column(float x, float y, float w) {
  if (w >= 648 + 150 + 12) return {x + 648, 150, 40, 17, y + 14, y + 60, y + 86};
  // The first row's cells end at x + 630 and y + 60, the colours' at x + 572.
  float cw = math_fmax(60.0f, math_fmin(150.0f, w - 592.0f));
  return {x + w - 12 - cw, cw, 25, 15, y + 65, y + 91, y + 107};
}

int32_t base_emblem_picker(float x, float y, float w) {
  // The picker is drawn whole as the frame began, also in the frame of a click in it.
  int32_t used = 0;
  if (base_emblem_choice >= 0) ui_window_drawn(&base_emblem_window);
  int32_t shown = base_emblem_choice >= 0 ? base_emblem_choice : base_emblem;
  shown = math_imin(math_imax(shown, 0), BASE_EMBLEM_MAX);
  int32_t s = shown > 0 ? (shown - 1) / 7 : -1, c = shown > 0 ? (shown - 1) % 7 : 0;
  float sc = ui_scale;
  ui_panel(x * sc, y * sc, w * sc, 140 * sc, 0.92f);
  roster_text(x + 16, y + 26, 16, base_lt(12936), k_airship_shipyard_text, 1.0f, 0);
  roster_text(x + 16, y + 92, 16, base_lt(30767), k_airship_shipyard_text, 1.0f, 0);
  for (int32_t j = 0; j <= 8; j++) {
    bool chosen = j == 0 ? shown == 0 : s == j - 1;
    if (base_emblem_cell(x + 120 + 58 * (float)j, y + 14, chosen, j - 1, c, j == 0 ? base_lt(115) : nullptr)) {
      base_emblem_choice = j == 0 ? 0 : 1 + 7 * (j - 1) + c;
      snd_tone(800.0f, 800.0f, 0.06f, 0.12f, WAVEFORM_SQUARE);
      used = 1;
    }
  }
  if (s >= 0)
    for (int32_t j = 0; j < 7; j++) {
      if (base_emblem_cell(x + 178 + 58 * (float)j, y + 80, c == j, s, j, nullptr)) {
        base_emblem_choice = 1 + 7 * s + j;
        snd_tone(800.0f, 800.0f, 0.06f, 0.12f, WAVEFORM_SQUARE);
        used = 1;
      }
    }
  bool differs = shown != base_emblem;
  bool can = differs && (!online_mode || net_state == NET_ONLINE);
  EmblemColumn col = emblem_column(x, y, w);
  if (ui_button(col.x, col.save_y, col.w, col.h, base_lt(30792), can, col.label)) {
    base_set_emblem(shown);
    base_emblem_choice = -1;
    used = 1;
  }
  base_fit_text(col.x + col.w / 2, col.note_y, 13, 9.0f, col.w, base_lt(30802), k_airship_shipyard_dim, 1);
  if (differs && ui_button(col.x, col.undo_y, col.w, col.h, base_lt(30812), 1, col.label)) {
    base_emblem_choice = -1;
    used = 1;
  }
  return used;
}
