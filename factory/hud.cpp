// The factory's head-up display over the 3D picture, in window pixels: the sight (scope, iron
// sight or crosshair), the damage direction, the radar, the armour, health and weapon panels,
// the swap prompt, the wave line, the boss bar, the notice line, the minimap, the report button
// and the overlay once the level is won or the player is down.
#include "factory/factory.h"

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "factory/coop.h"
#include "factory/fight.h"
#include "factory/level.h"
#include "factory/player.h"
#include "factory/rivals.h"
#include "factory/run.h"
#include "net/catalogue.h"
#include "sound/sound.h"
#include "ui/hud_shapes.h"
#include "ui/report.h"
#include "ui/ui.h"

// Texts of the language block the display adds to the catalogue's: the bullet before the other
// weapon and the end of the swap prompt.
enum { FAC_TEXT_BULLET = 31380, FAC_TEXT_SWAP_END = 31384 };

// Game time of the last radar beep. Starting at -10 lets the first contact sound at once: the
// longest wait draw_radar asks for is 0.35 + 0.04 * 30 = 1.55.
float fac_radar_beep_time = -10.0f;

static const char16_t* cat(int32_t slot) { return catalog_text[slot]; }

// An item outside the table reads as row 4, so callers can use the returned row without checking
// the index themselves.
static const ItemType* item_row(int32_t item) {
  return &data_item_types[item >= 0 && item < ITEM_TYPE_COUNT ? item : 4];
}

// A text of parts, bounded by the buffer.
struct Line {
  char16_t buf[256];
  // The write position points into this object's own buffer, so a Line must not be copied: the
  // copy would go on writing into the original. Each append moves it on and returns the same Line,
  // which is what allows the chained calls.
  char16_t* p = buf;
  Line() { buf[0] = 0; }
  Line& s(const char16_t* t) {
    p = wstr_copy_bounded(p, buf + 255, t);
    return *this;
  }
  Line& n(int32_t v) {
    p = fmt_int_bounded(p, buf + 255, v);
    return *this;
  }
};

// The points lie in a fixed stack array and n is not checked, so n must stay within
// UI_SHAPE_POINTS_MAX.
static void ring(float cx, float cy, float r, int32_t n, float cr, float cg, float cb, float a) {
  float xy[2 * UI_SHAPE_POINTS_MAX];
  ui_ring_points(xy, n, cx, cy, r, r, 0.0f, 2.0f * MATH_PI / (float)n);
  ui_line_loop(xy, n, cr, cg, cb, a);
}

// ---- 1. the sight ----

static void draw_scope(float s, float W, float H, float cx, float cy, float k) {
  // The black surround: quads between the radii 0.42 H and W, 48 steps round.
  float r0 = 0.42f * H, r1 = W;
  // 48 steps of 0.1309 radians make one full turn. The outer radius W reaches past the window's
  // corners: at 1920 by 1080 a corner is about 1101 pixels from the centre, well inside 1920.
  for (int32_t i = 0; i < 48; i++) {
    float a0 = 0.1309f * (float)i, a1 = 0.1309f * (float)(i + 1);
    float q[8] = {cx + r0 * math_cos(a0), cy + r0 * math_sin(a0), cx + r1 * math_cos(a0), cy + r1 * math_sin(a0),
                  cx + r1 * math_cos(a1), cy + r1 * math_sin(a1), cx + r0 * math_cos(a1), cy + r0 * math_sin(a1)};
    ui_polygon(q, 4, 0.0f, 0.0f, 0.0f, k);
  }
  ui_fill_rect(cx - 0.42f * H, cy - 0.5f * s, 0.84f * H, s, 0.0f, 0.0f, 0.0f, k);
  ui_fill_rect(cx - 0.5f * s, cy - 0.42f * H, s, 0.84f * H, 0.0f, 0.0f, 0.0f, k);
  // The thick posts start at 0.189 H and are 0.231 H long, so they end at 0.42 H, just where the
  // black surround begins. There is none above the centre.
  float post = 0.231f * H, from = 0.189f * H;
  ui_fill_rect(cx - from - post, cy - 2.0f * s, post, 4.0f * s, 0.0f, 0.0f, 0.0f, k);  // left
  ui_fill_rect(cx + from, cy - 2.0f * s, post, 4.0f * s, 0.0f, 0.0f, 0.0f, k);         // right
  ui_fill_rect(cx - 2.0f * s, cy + from, 4.0f * s, post, 0.0f, 0.0f, 0.0f, k);         // lower
  // Four short marks below the centre; the last, at 0.1344 H, stops short of the lower post.
  for (int32_t i = 1; i <= 4; i++)
    ui_fill_rect(cx - 6.0f * s, cy + 0.0336f * H * (float)i - 0.5f * s, 12.0f * s, s, 0.0f, 0.0f, 0.0f, k);
  ui_fill_rect(cx - 2.0f * s, cy - 2.0f * s, 4.0f * s, 4.0f * s, 1.0f, 0.2f, 0.1f, k);
}

static void draw_sight(float s, float W, float H, float cx, float cy) {
  float a = fac_aim;
  int32_t item = fac_weapon_slot;
  // The scope fades in over the last part of the aiming move: at 0.85 its opacity is 0, at 0.925
  // it is 0.5 and at 1 it is full. Until then a zooming weapon falls through to the sights below.
  if (fac_weapon_zoom(item) >= 3.0f && a > 0.85f) {
    draw_scope(s, W, H, cx, cy, (a - 0.85f) * 6.6667f);
  } else if (a > 0.6f && item_row(item)->item_class == 0 && item != 6) {
    ring(cx, cy, (item == 30 ? 26.0f : 34.0f) * s, 40, 0.9f, 0.95f, 1.0f, 1.375f * (a - 0.6f));
    ui_fill_rect(cx - 1.5f * s, cy - 1.5f * s, 3.0f * s, 3.0f * s, 1.0f, 0.15f, 0.1f, 2.5f * (a - 0.6f));
    ui_fill_rect(cx - 3.0f * s, cy - 0.5f * s, 6.0f * s, s, 1.0f, 0.15f, 0.1f, a - 0.6f);
    ui_fill_rect(cx - 0.5f * s, cy - 3.0f * s, s, 6.0f * s, 1.0f, 0.15f, 0.1f, a - 0.6f);
  } else if (fac_weapon_ready > 0.0f) {
    float dist;
    // Any result of 0 or more counts as a target and turns the crosshair red. The distance is only
    // there because the call wants somewhere to put it.
    int32_t on_target = fac_aim_ray(fac_eye_pos(), fac_view_dir(), 160.0f, &dist) >= 0;
    float r = on_target ? 1.0f : 0.8f, g = on_target ? 0.3f : 1.0f, b = on_target ? 0.25f : 0.9f;
    // A recent hit pushes the four bars outward. A bar is 7 long and centred at d, so the gap from
    // the centre to its inner end grows from 3 to 6 scaled pixels.
    float al = 0.9f * fac_weapon_ready, d = (fac_hit_marker > 0.0f ? 9.5f : 6.5f) * s;
    float L = 7.0f * s, T = 2.0f * s;
    ui_fill_rect(cx + d - L / 2.0f, cy - T / 2.0f, L, T, r, g, b, al);
    ui_fill_rect(cx - d - L / 2.0f, cy - T / 2.0f, L, T, r, g, b, al);
    ui_fill_rect(cx - T / 2.0f, cy + d - L / 2.0f, T, L, r, g, b, al);
    ui_fill_rect(cx - T / 2.0f, cy - d - L / 2.0f, T, L, r, g, b, al);
  } else {
    ui_fill_rect(cx - s, cy - s, 2.0f * s, 2.0f * s, 0.8f, 1.0f, 0.9f, 0.35f);
  }
}

// ---- 3. the radar ----

static void draw_radar(float s, float H) {
  float X = 102.0f * s, Y = H - 188.0f * s, R = 78.0f * s;
  float rim[2 * 33];
  // 33 points at a 32nd of a turn: the last repeats the first, which closes the fan.
  ui_ring_points(rim, 33, X, Y, R, R, 0.0f, 0.19635f);
  const float disc[4] = {0.02f, 0.05f, 0.06f, 0.72f};
  ui_fan(X, Y, rim, 33, disc, disc);
  ring(X, Y, R, 32, 0.3f, 0.9f, 0.6f, 0.35f);
  ring(X, Y, 39.0f * s, 24, 0.3f, 0.9f, 0.6f, 0.35f);
  // The sweep ring grows from the centre to the rim 1.3 times per unit of game time and fades as
  // it goes. It is left out while its radius is under one pixel.
  float c = math_fmod(1.3f * game_time, 1.0f);
  if (c * R >= 1.0f) ring(X, Y, c * R, 32, 0.3f, 1.0f, 0.6f, 0.18f * (1.0f - c));
  ui_fill_rect(X - s, Y - 6.0f * s, 2.0f * s, 6.0f * s, 0.4f, 1.0f, 0.7f, 0.9f);
  float y = fac_player_yaw, sy = math_sin(y), cy = math_cos(y), nearest = 99.0f;
  for (int32_t i = 0; i < battle_unit_count; i++) {
    const Unit* u = &battle_units[i];
    // Only units on the move show up; one standing still gives neither a blip nor a beep.
    if (!u->alive || u->move_blend < 0.05f) continue;
    float dx = u->pos_x - fac_player_x, dz = u->pos_z - fac_player_z;
    float e = math_sqrt(dx * dx + dz * dz);
    if (e > 30.0f) continue;
    if (e < nearest) nearest = e;
    // Turns the offset by the player's yaw so that straight ahead is up. At yaw 0 a unit 10
    // further along z lies 26 scaled pixels above the centre. The limit of 30 times 2.6 gives 78,
    // the disc's radius, so the centre of a blip never leaves the disc.
    float bx = X + 2.6f * s * (dz * sy - dx * cy), by = Y - 2.6f * s * (dz * cy + dx * sy);
    ui_fill_rect(bx - 3.0f * s, by - 3.0f * s, 6.0f * s, 6.0f * s, 1.0f, 0.2f, 0.12f, 0.9f);
  }
  // The closer the nearest contact, the faster and higher the beep: at distance 5 it may repeat
  // after 0.55 and starts at 1400, at 25 after 1.35 and at 1000. With no contact, nearest keeps
  // its 99 and nothing sounds.
  if (nearest < 30.0f && game_time - fac_radar_beep_time > 0.35f + 0.04f * nearest) {
    fac_radar_beep_time = game_time;
    snd_tone(1500.0f - 20.0f * nearest, 1400.0f - 20.0f * nearest, 0.05f, 0.05f, 0);
  }
}

// ---- 4..8. armour, health and weapon ----

static void flash_band(float W, float H, float d, float a) {
  // The side strips start below the top one and end above the bottom one, so no corner is blended
  // twice.
  ui_fill_rect(0.0f, 0.0f, W, d, 0.3f, 0.7f, 1.0f, a);
  ui_fill_rect(0.0f, H - d, W, d, 0.3f, 0.7f, 1.0f, a);
  ui_fill_rect(0.0f, d, d, H - 2.0f * d, 0.3f, 0.7f, 1.0f, a);
  ui_fill_rect(W - d, d, d, H - 2.0f * d, 0.3f, 0.7f, 1.0f, a);
}

static void draw_panels(float s, float W, float H) {
  // The full value of the armour bar. Below 1 the strip and the bar are both left out, which also
  // keeps the division further down away from zero.
  float c = fac_member_bonus();
  if (c >= 1.0f) {
    ui_panel(24.0f * s, H - 132.0f * s, 300.0f * s, 32.0f * s, 0.78f);
    // The label's glyphs in the middle of the strip, clear of its frame's bevelled lines.
    ui_text(40.0f * s, H - 128.0f * s, 16.0f * s, cat(2414), 0.55f, 0.8f, 1.0f, 1.0f, 0);
  }
  // The flash and the armour bar are drawn under theme 0. The caller's theme is put back
  // afterwards, so a return added in between would leave the rest of the display in the wrong
  // theme.
  int32_t theme = ui_theme;
  ui_theme = 0;
  float f = fac_armour_flash;
  // Two bands lie over each other, so the outer 18 scaled pixels are stronger than the rest of the
  // 46. The flash does not depend on the armour strip being shown.
  if (f > 0.0f) {
    flash_band(W, H, 46.0f * s, 0.12f * f);
    flash_band(W, H, 18.0f * s, 0.22f * f);
  }
  if (c >= 1.0f) {
    ui_fill_rect(130.0f * s, H - 120.0f * s, 176.0f * s, 10.0f * s, 0.05f, 0.08f, 0.1f, 0.9f);
    float part = math_fmax(0.0f, math_fmin(1.0f, fac_armour / c));
    ui_fill_rect(130.0f * s, H - 120.0f * s, 176.0f * s * part, 10.0f * s, 0.3f, 0.75f, 1.0f, 0.95f);
  }
  ui_theme = theme;

  // Health.
  float h = fac_health;
  // The colour goes by the exact value and the digits by the truncated one: 30.5 reads as 30 but
  // is not yet drawn as low.
  int32_t low = h <= 30.0f;
  ui_panel(24.0f * s, H - 96.0f * s, 300.0f * s, 72.0f * s, 0.78f);
  ui_text(40.0f * s, H - 88.0f * s, 16.0f * s, cat(2415), 0.6f, 0.75f, 0.8f, 1.0f, 0);
  Line hp;
  hp.n(math_trunc_int(h));
  // The digits end above the panel's bevelled bottom line, as the rounds' do.
  ui_text(40.0f * s, H - 69.0f * s, 36.0f * s, hp.buf, low ? 1.0f : 0.6f, low ? 0.35f : 1.0f, low ? 0.3f : 0.75f, 1.0f,
          0);
  ui_fill_rect(130.0f * s, H - 56.0f * s, 176.0f * s, 10.0f * s, 0.05f, 0.08f, 0.1f, 0.9f);
  // The bar is full at 100; health above that shows only in the digits.
  float hf = math_fmax(0.0f, math_fmin(1.0f, h / 100.0f));
  ui_fill_rect(130.0f * s, H - 56.0f * s, 176.0f * s * hf, 10.0f * s, low ? 1.0f : 0.3f, low ? 0.3f : 1.0f, 0.5f, 0.95f);

  // The weapon in hand, its ammunition and the other weapon carried.
  int32_t item = fac_weapon_slot;
  const ItemType* row = item_row(item);
  ui_panel(W - 444.0f * s, H - 96.0f * s, 420.0f * s, 72.0f * s, 0.78f);
  ui_text(W - 40.0f * s, H - 88.0f * s, 17.0f * s, row->name, 1.0f, 0.85f, 0.5f, 1.0f, 2);
  int32_t melee = row->item_class == 3;
  // An item with no ammunition slot counts as 0 rounds, as item_row's fallback covers the name but
  // not this array.
  int32_t rounds = item >= 0 && item < FAC_ITEMS ? fac_ammo[item] : 0;
  Line ammo;
  if (melee)
    ammo.s(cat(2416));
  else
    ammo.n(rounds);
  int32_t empty = !melee && rounds <= 0;
  ui_text(W - 40.0f * s, H - 67.0f * s, 34.0f * s, ammo.buf, empty ? 1.0f : 0.9f, empty ? 0.35f : 0.95f,
          empty ? 0.3f : 1.0f, 1.0f, 2);
  // The count is held to the array's size before it is used to index. The loop names just the
  // first carried weapon that is not in hand, then stops.
  int32_t n = math_imin(math_imax(fac_carried_count, 0), FAC_CARRIED_MAX);
  for (int32_t k = 0; k < n; k++) {
    if (fac_carried[k] == item) continue;
    Line other;
    other.s(&data_text[FAC_TEXT_BULLET]).s(item_row(fac_carried[k])->name);
    ui_text(W - 428.0f * s, H - 88.0f * s, 14.0f * s, other.buf, 0.5f, 0.6f, 0.65f, 1.0f, 0);
    break;
  }
}

// ---- 9..12. the swap prompt, the wave line, the boss bar and the notice ----

static void draw_lines(float s, float H, float cx) {
  int32_t f = fac_focus_pickup;
  if (f >= 0 && f < fac_pickup_count && f < FAC_PICKUPS_MAX) {
    Line t;
    t.s(cat(2417)).s(item_row(fac_pickups[f].value)->name).s(cat(2418)).s(item_row(fac_weapon_slot)->name);
    t.s(&data_text[FAC_TEXT_SWAP_END]);
    ui_text(cx, 0.62f * H, 22.0f * s, t.buf, 1.0f, 0.9f, 0.55f, 1.0f, 1);
  }
  Line w;
  if (fac_surv) {
    // A survival run may begin at a later wave, so the number shown is offset by the first: with a
    // first wave of 5, wave 1 reads as 5 and wave 3 as 7.
    w.s(cat(2419)).n(fac_surv_waves[0] + fac_wave - 1).s(cat(2420)).n(fac_waves_cleared).s(cat(2421)).n(
        fac_surv_waves[9]);
  } else {
    w.s(cat(fac_boss_slot >= 0 ? 2422 : fac_exit_found ? 2423 : 2424)).s(cat(2425)).n(fac_wave).s(cat(2338));
    w.n(fac_wave_count).s(cat(2426)).n(fac_waves_cleared);
  }
  ui_text(cx, 20.0f * s, 22.0f * s, w.buf, 0.75f, 0.97f, 1.0f, 1.0f, 1);

  int32_t b = fac_boss_slot;
  if (b >= 0 && b < battle_unit_count && battle_units[b].alive) {
    const Unit* boss = &battle_units[b];
    // Both values become floats before the division, as whole numbers would give only an empty or
    // a full bar. A maximum of 0 draws an empty one.
    float part = boss->max_hp > 0 ? math_fmax(0.0f, math_fmin(1.0f, (float)boss->hp / (float)boss->max_hp)) : 0.0f;
    ui_fill_rect(cx - 260.0f * s, 56.0f * s, 520.0f * s, 10.0f * s, 0.1f, 0.02f, 0.02f, 0.85f);
    ui_fill_rect(cx - 260.0f * s, 56.0f * s, 520.0f * s * part, 10.0f * s, 1.0f, 0.2f, 0.12f, 0.95f);
    int32_t plates = 0;
    // Each comparison adds 1 for a plate that still has armour.
    for (int32_t m = 0; m < FAC_BOSS_PLATES; m++) plates += fac_boss_armour[m] > 0.0f;
    Line t;
    t.s(cat(2427)).n(plates).s(cat(fac_boss_exposed ? 2428 : 2429));
    ui_text(cx, 70.0f * s, 15.0f * s, t.buf, 1.0f, 0.6f, 0.5f, 1.0f, 1);
  } else {
    ui_text(cx, 50.0f * s, 15.0f * s, cat(2430), 0.55f, 0.65f, 0.7f, 1.0f, 1);
  }

  float n = fac_notice_time;
  // The notice fades over its last unit of time. It gives way once the end overlay is up, because
  // that puts its title at the same height, 0.3 H.
  if (n > 0.0f && !(fac_state != 0 && fac_end_time > 1.0f))
    ui_text(cx, 0.3f * H, 26.0f * s, fac_notice_text, 1.0f, 0.85f, 0.45f, math_fmin(1.0f, n), 1);
}

// ---- 13. the minimap ----

static void draw_minimap(float s, float W, float cx, float cy) {
  int32_t large = fac_map == 2;
  // The map's side is 61 cells: 61 * 10 = 610 when large and 61 * 3.4 = 207.4 when small. The
  // small map's left edge at W - 231.4 leaves a margin of 24 on the right.
  float g = large ? 10.0f * s : 3.4f * s, M = large ? 610.0f * s : 207.4f * s;
  float x0 = large ? cx - 305.0f * s : W - 231.4f * s, y0 = large ? cy - 305.0f * s : 84.0f * s;
  ui_fill_rect(x0 - 6.0f * s, y0 - 6.0f * s, M + 12.0f * s, M + 12.0f * s, 0.0f, 0.02f, 0.03f, large ? 0.82f : 0.55f);
  // The room grid holds the room's index plus 1, with 0 for cells outside a room, so the exit's
  // index is shifted to match.
  int32_t exit_room = fac_exit_room + 1;
  for (int32_t z = 0; z < FAC_GRID; z++) {
    for (int32_t x = 0; x < FAC_GRID; x++) {
      int32_t i = z * FAC_GRID + x, room = fac_room_grid[i];
      int32_t in_exit = exit_room > 0 && room == exit_room;
      // Unexplored cells stay hidden, except that the exit room shows from the start when
      // fac_variant is not 0.
      if (!fac_explored_grid[i] && !(fac_variant != 0 && in_exit)) continue;
      if (fac_walk_grid[i] == 0) continue;
      float r = in_exit ? 0.5f : room ? 0.2f : 0.14f, gg = in_exit ? 0.12f : room ? 0.35f : 0.25f,
            b = in_exit ? 0.1f : room ? 0.42f : 0.3f;
      // Rows are flipped so that larger z is higher up. Each square is one scaled pixel smaller
      // than its cell, which leaves the grid lines.
      ui_fill_rect(x0 + (float)x * g, y0 + (float)(60 - z) * g, g - s, g - s, r, gg, b, 0.95f);
    }
  }
  // Scaled pixels per world unit. A cell is 2.5 units wide and the grid starts at 5, so world x 30
  // is 10 cells in, or 100 scaled pixels on the large map.
  float u = g / 2.5f;
  for (int32_t m = 0; m < fac_pickup_count && m < FAC_PICKUPS_MAX; m++) {
    const FacPickup* p = &fac_pickups[m];
    if (p->kind != 3 || p->taken) continue;
    int32_t cxl = fac_walk_cell(p->x), czl = fac_walk_cell(p->z);
    // The bounds are tested before the explored grid is read, so a pickup outside the grid is
    // skipped instead of indexing past it.
    if (cxl < 0 || czl < 0 || cxl >= FAC_GRID || czl >= FAC_GRID || !fac_explored_grid[czl * FAC_GRID + cxl]) continue;
    float k = (large ? 6.0f : 3.6f) * s;
    ui_fill_rect(x0 + u * (p->x - 5.0f) - k / 2.0f, y0 + M - u * (p->z - 5.0f) - k / 2.0f, k, k, 1.0f, 0.6f, 0.1f, 1.0f);
  }
  float px = x0 + u * (fac_player_x - 5.0f), py = y0 + M - u * (fac_player_z - 5.0f);
  float k = (large ? 8.0f : 4.8f) * s, d = (large ? 10.0f : 6.0f) * s;
  ui_fill_rect(px - k / 2.0f, py - k / 2.0f, k, k, 1.0f, 0.85f, 0.3f, 1.0f);
  float fx = px + d * math_sin(fac_player_yaw), fy = py - d * math_cos(fac_player_yaw);
  ui_fill_rect(fx - 2.0f * s, fy - 2.0f * s, 4.0f * s, 4.0f * s, 1.0f, 0.85f, 0.3f, 1.0f);
}

// ---- 16. the end overlay ----

static int32_t bit_count16(int32_t v) {
  int32_t n = 0;
  // Only the low 16 bits count: a mask of 5 gives 2.
  for (int32_t i = 0; i < 16; i++) n += (v >> i) & 1;
  return n;
}

static void draw_end(float s, float W, float H, float cx) {
  // The overlay fades in from an end time of 1 to 2.5, and is half there at 1.75. The caller draws
  // it only past 1, so this is never negative.
  float Q = math_fmin(1.0f, (fac_end_time - 1.0f) * 0.6667f);
  int32_t won = fac_state == 1;
  ui_fill_rect(0.0f, 0.0f, W, H, 0.0f, 0.01f, 0.02f, 0.6f * Q);
  const SiteSession* site = &fac_site_session;
  // Survival is tested first and has one title whatever the outcome, while the colours still
  // follow won.
  int32_t title = fac_surv ? 2431 : won ? 2432 : site->kind != 0 && site->online && !(site->bits & 8) ? 2434 : 2433;
  float y = 0.3f * H;
  ui_text(cx, y, 72.0f * s, cat(title), won ? 0.6f : 1.0f, won ? 1.0f : 0.35f, won ? 0.8f : 0.3f, Q, 1);
  int32_t N = fac_waves_cleared;
  Line t;
  // With no wave cleared the last wave reads 0, not the one before the first. With a first wave of
  // 5 and 3 cleared it reads 7.
  if (fac_surv)
    t.s(cat(2435)).n(N).s(cat(2436)).n(N == 0 ? 0 : fac_surv_waves[0] + N - 1);
  else
    t.s(cat(2437)).n(N).s(cat(2338)).n(fac_wave_count);
  t.s(cat(2438)).n(fac_kills);
  if (!fac_surv && fac_key_count != 0) t.s(cat(2439)).n(bit_count16(fac_keys_found)).s(cat(2338)).n(fac_key_count);
  ui_text(cx, y + 100.0f * s, 28.0f * s, t.buf, 0.85f, 0.92f, 1.0f, Q, 1);
  ui_text(cx, y + 150.0f * s, 22.0f * s, cat(fac_surv ? 2440 : won ? 2441 : 2442), 0.7f, 0.8f, 0.85f, Q, 1);
  if (fac_end_time > 1.5f) ui_text(cx, y + 210.0f * s, 26.0f * s, cat(2443), 1.0f, 1.0f, 1.0f, Q, 1);
}

// Later parts cover earlier ones, so the sight goes first: the scope's black surround would
// otherwise hide the panels. The end overlay comes last to dim everything, and during play the
// function returns before it.
void fac_level_draw_hud() {
  float s = ui_scale, W = (float)screen_w, H = (float)screen_h, cx = W / 2.0f, cy = H / 2.0f;
  draw_sight(s, W, H, cx, cy);
  if (fac_hit_dir_time > 0.0f && fac_state == 0) {
    // The hit's direction relative to the view, placed on a circle round the centre: 0 is at the
    // top and a quarter turn is at the left. The mark fades over its last unit of time.
    float th = fac_hit_dir - fac_player_yaw;
    float mx = cx - 150.0f * s * math_sin(th), my = cy - 150.0f * s * math_cos(th);
    ui_fill_rect(mx - 14.0f * s, my - 14.0f * s, 28.0f * s, 28.0f * s, 1.0f, 0.15f, 0.08f,
                 0.8f * math_fmin(1.0f, fac_hit_dir_time));
  }
  if (fac_variant != 0) draw_radar(s, H);
  draw_panels(s, W, H);
  draw_lines(s, H, cx);
  if (fac_map == 1 || fac_map == 2) draw_minimap(s, W, cx, cy);
  fac_draw_player_labels();
  fac_draw_rival_labels();
  if (fac_state == 0) {
    ui_report_button(20.0f, 20.0f);
    return;
  }
  // While the camera follows a team mate the view is his, not the end of this player's run.
  if (fac_end_time > 1.0f && fac_spectated_player() < 0) draw_end(s, W, H, cx);
}
