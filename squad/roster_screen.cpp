// The roster screen: the squad lined up in the hangar, their name tags and selection buttons,
// the soldier panel, the skill tree view, the veteran bar and view, and the promotion trial.
#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/save_files.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "platform/plat.h"
#include "render/gfx.h"
#include "scene/figure.h"
#include "sound/sound.h"
#include "squad/base.h"
#include "squad/roster.h"
#include "squad/roster_draw.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "ui/ui.h"
#include "world/world.h"

int32_t squad_panel_open = 0;
int32_t squad_hover_member = -1;
int32_t& squad_skills_open = roster_skill_view_open;
int32_t& squad_veteran_open = roster_veteran_view_open;
int32_t squad_veteran_member = 0;
int32_t squad_veteran_choice = -1;
int32_t squad_recovery_seen = 0;
int32_t squad_skill_message_counter = 0;
uint8_t squad_veteran_records[VETERAN_ROWS][VETERAN_RECORD_BYTES];
uint8_t squad_veteran_token[8];
int32_t squad_veteran_avail[3];
int32_t squad_veteran_seconds = 0;
int32_t squad_veteran_received = 0;
int32_t squad_highlight_mask = 0;

// Headgear style (bits 0..3, 16 choices), outfit (bits 8..11, 10) and tint (bits 4..7, 10);
// the choice names stand in the language block 12 units apart.
const LookRow squad_look_rows[LOOK_ROWS] = {
    {0, 16, 17985, 20000, 12},
    {8, 10, 17990, 20192, 12},
    {4, 10, 17996, 20312, 10},
};
// The title of each hero by name slot 16..23.
static const int32_t k_hero_title_at = 20412;
static const int32_t k_hero_title_stride = 11;

static const char16_t* txt(int32_t at) { return data_text + at; }
static const char16_t* cat(int32_t slot) { return slot >= 0 && slot < CATALOG_SLOTS ? catalog_text[slot] : u""; }

static int32_t member_count() { return math_imax(0, math_imin(squad_count, SQUAD_ROSTER_MAX)); }
static Unit* member(int32_t i) { return i >= 0 && i < member_count() ? &squad_roster[i] : nullptr; }
static int32_t recovering(int32_t i) { return squad_recovery_left(i) > 0; }
static int32_t level_of(const Unit* u) { return math_imax(0, math_imin(u->level, SQUAD_LEVEL_CAP)); }
static const UnitType& kind_of(const Unit* u) {
  return data_unit_types[u->kind >= 0 && u->kind < UNIT_KIND_COUNT ? u->kind : 0];
}
// The kind's primary colour lifted halfway to white, so it reads on the dark panels.
static const float* kind_colour(const Unit* u) {
  static float c[3];
  const float* k = unit_kind_colours[u->kind >= 0 && u->kind < UNIT_KIND_COLOUR_ROWS ? u->kind : 0].rgb[COLOUR_PRIMARY];
  for (int32_t i = 0; i < 3; i++) c[i] = 0.5f + 0.5f * k[i];
  return c;
}
static const float k_gold[3] = {1.0f, 0.82f, 0.35f};

// ---- look fields ----

int32_t squad_look_value(int32_t look, int32_t row) {
  const LookRow& r = squad_look_rows[row];
  return math_imin((int32_t)(((uint32_t)look >> r.shift) & 15u), r.choices - 1);
}

int32_t squad_look_step(int32_t look, int32_t row, int32_t step) {
  const LookRow& r = squad_look_rows[row];
  int32_t field = (int32_t)(((uint32_t)look >> r.shift) & 15u);
  return (field + step + r.choices) % r.choices;
}

// ---- class bonus ----

const char16_t* squad_class_bonus_text(int32_t cls) {
  static char16_t buffers[2][SQUAD_BONUS_TEXT_UNITS];
  static int32_t turn = 0;
  static const int32_t k_tail[8] = {1984, 1984, 1984, 1985, 1986, 1987, 1985, 1985};
  char16_t* out = buffers[turn];
  turn ^= 1;
  out[0] = 0;
  if (cls < 0 || cls > 7) return out;
  char16_t* end = out + SQUAD_BONUS_TEXT_UNITS;
  char16_t* p = wstr_copy_bounded(out, end, cat(1976 + cls));
  p = fmt_int_bounded(p, end, data_rules[cls == 7 ? 144 : 51 + cls]);
  wstr_copy_bounded(p, end, cat(k_tail[cls]));
  return out;
}

// ---- the hangar ----

int32_t squad_member_screen_pos(int32_t i, float* x, float* head_y, float* foot_y) {
  *x = -999.0f, *head_y = 0.0f, *foot_y = 0.0f;
  if (i < 0 || i >= battle_unit_count || i >= BATTLE_UNIT_SLOTS) return 0;
  const Unit& u = battle_units[i];
  float ground = bmap_ground_height(u.pos_x, u.pos_z);
  int32_t kind = u.kind >= 0 && u.kind <= UNIT_KIND_MAX ? u.kind : 0;
  float hx, hy, fx, fy;
  if (!gfx_project({u.pos_x, ground + 0.93f * unit_kind_height[kind], u.pos_z}, &hx, &hy)) return 0;
  if (!gfx_project({u.pos_x, ground, u.pos_z}, &fx, &fy)) return 0;
  float s = ui_scale;
  *x = hx / s, *head_y = hy / s, *foot_y = fy / s;
  return 1;
}

static int32_t lineup_ready() { return battle_unit_count >= member_count() && member_count() > 0; }

int32_t squad_pick_in_hangar() { return squad_pick_in_hangar_below(nullptr); }

// Whether the roster draws the selection buttons under the soldiers' feet in this frame, and the
// width and top of each soldier's: a soldier's click area keeps clear of his neighbours'.
static bool s_toggles = false;
static float s_toggle_w[SQUAD_ROSTER_MAX], s_toggle_y[SQUAD_ROSTER_MAX];

// How far soldier i's click area, half wide on either side of x from top to his feet fy, may reach
// beside the selection buttons under the feet of the soldiers standing behind him (whose feet
// stand higher on the screen), 1 unit clear of them.
static float clear_of_toggles(int32_t i, float x, float top, float fy, float half) {
  if (!s_toggles) return half;
  for (int32_t j = 0; j < member_count(); j++) {
    float jx, jhy, jfy;
    if (j == i || recovering(j) || !squad_member_screen_pos(j, &jx, &jhy, &jfy)) continue;
    if (s_toggle_y[j] >= fy || s_toggle_y[j] + 32.0f <= top) continue;
    float gap = jx > x ? jx - s_toggle_w[j] / 2.0f - x : x - (jx + s_toggle_w[j] / 2.0f);
    half = math_fmin(half, gap - 1.0f);
  }
  return half;
}

int32_t squad_pick_in_hangar_below(const float* panel) {
  if (game_state != BASE || !lineup_ready()) return -1;
  float s = ui_scale, mx = (float)mouse_x / s, my = (float)mouse_y / s;
  // A click on a panel (a side column, a card, the soldier panel) is the panel's: it never opens
  // the soldier who stands behind it (the soldiers are the scene's, under every panel).
  int32_t best = -1;
  float best_score = 9.0f;
  for (int32_t i = 0; i < member_count(); i++) {
    if (recovering(i)) continue;
    float x, hy, fy;
    if (!squad_member_screen_pos(i, &x, &hy, &fy) || fy - hy <= 0.0f) continue;
    // The soldier's click area: as wide as half its height, from its head (or the bottom of the
    // panel over it) to its feet, and narrower where a neighbour's selection button stands beside
    // his legs.
    float half = (fy - hy) / 4.0f, top = hy;
    if (panel && panel[0] < x + half && panel[2] > x - half && panel[1] < fy) top = math_fmax(hy, panel[3]);
    half = clear_of_toggles(i, x, top, fy, half);
    if (half < 4.0f || top >= fy || !ui_mouse_on_scene(x - half, top, 2.0f * half, fy - top)) continue;
    float e = (mx - x) / half;
    if (e * e >= 1.0f || my <= hy || my >= fy) continue;
    float score = e * e + (battle_units[i].pos_z < 11.0f ? 1.0f : 0.0f);
    if (score < best_score) best_score = score, best = i;
  }
  return best;
}

static int32_t promotion_ready(int32_t i) {
  Unit* u = member(i);
  return u && wmode && level_of(u) < 8 && u->burning >= 100;
}

static const char16_t* tag_name(const Unit* u) {
  return u->name ? u->name : squad_name_table[math_imax(0, math_imin(u->name_index, 23))];
}

static float tag_width(const char16_t* name) {
  float s = ui_scale;
  float w = ui_text_width(20.0f * s, name) / s + 20.0f;
  return w < (float)SQUAD_TAG_MIN_WIDTH ? (float)SQUAD_TAG_MIN_WIDTH : w;
}

// The badge of unspent skill picks (or of a promotion that is ready) on a tag's right edge.
static int32_t tag_badge_shown(int32_t i) {
  Unit* u = member(i);
  return u && !recovering(i) && (squad_skill_points(u) > 0 || promotion_ready(i));
}

void squad_name_tag_reach(int32_t i, float* left, float* right) {
  Unit* u = member(i);
  float w = u ? tag_width(tag_name(u)) : (float)SQUAD_TAG_MIN_WIDTH;
  *left = *right = w / 2;
}

// Whether the box (units: left, top, right, bottom) meets a panel's box; none without a panel.
static bool tag_box_meets(const float* panel, float l, float t, float r, float b) {
  return panel && l < panel[2] && r > panel[0] && t < panel[3] && b > panel[1];
}

void squad_name_tag(int32_t i, int32_t highlighted, const float* panel, float right) {
  Unit* u = member(i);
  if (!u) return;
  float x, hy, fy;
  if (!squad_member_screen_pos(i, &x, &hy, &fy) || x < -900.0f) return;
  float s = ui_scale;
  const char16_t* name = tag_name(u);
  float w = tag_width(name);
  float top = hy - 52.0f;
  // A panel lets the hangar show through, but no tag is drawn under it: a tag that meets it is
  // left out, and where only the badge would meet it the tag stays and the badge is left out.
  if (tag_box_meets(panel, x - w / 2, top, x + w / 2, hy - 3.0f)) return;
  ui_fill_rect((x - w / 2) * s, top * s, w * s, 46.0f * s, 0.02f, 0.04f, 0.06f, highlighted ? 0.85f : 0.5f);
  if (i == squad_current_member) ui_fill_rect((x - w / 2) * s, (top + 46.0f) * s, w * s, 3.0f * s, 1.0f, 0.8f, 0.3f, 1.0f);
  roster_text(x, top + 2.0f, 20.0f, name, roster_white, 1.0f, 1);
  if (wmode && (squad_highlight_mask >> i & 1))
    ui_fill_rect((x + w / 2 - 12.0f) * s, (top + 4.0f) * s, 8.0f * s, 8.0f * s, 1.0f, 0.8f, 0.3f, 1.0f);
  if (recovering(i)) {
    char16_t line[64];
    char16_t* p = wstr_copy(line, txt(17738));
    int32_t left = squad_recovery_left(i);
    if (left >= 60) left -= left % 60;
    fmt_duration(p, left);
    roster_text(x, top + 24.0f, 14.0f, line, roster_dim, 1.0f, 1);
    float frac = (float)squad_health_percent(i) / 100.0f;
    ui_fill_rect((x - w / 2 + 6.0f) * s, (top + 40.0f) * s, (w - 12.0f) * s, 3.0f * s, 0.2f, 0.1f, 0.1f, 1.0f);
    ui_fill_rect((x - w / 2 + 6.0f) * s, (top + 40.0f) * s, (w - 12.0f) * frac * s, 3.0f * s, 0.9f, 0.3f, 0.2f, 1.0f);
    return;
  }
  int32_t picks = squad_skill_points(u);
  // The badge starts 2 units inside the tag's right edge and is 26 wide. The base frames its
  // squad by the tags alone, 20 units clear of the columns (a badge comes and goes as picks are
  // spent, and the view does not move with it): a badge that would come within a unit of the
  // right edge it keeps clear of moves up to 5 units further onto its tag, still clear of the
  // name, which ends at least 10 units inside.
  float bx = math_clamp(right - 27.0f, x + w / 2 - 7.0f, x + w / 2 - 2.0f);
  if (tag_badge_shown(i) && !tag_box_meets(panel, bx, top, bx + 26.0f, top + 22.0f)) {
    char16_t badge[16];
    if (picks > 0) {
      badge[0] = u'+';
      fmt_int(badge + 1, picks);
    } else {
      badge[0] = u'!', badge[1] = 0;
    }
    float a = 0.75f + 0.25f * math_sin(4.0f * game_time);
    ui_fill_rect(bx * s, top * s, 26.0f * s, 22.0f * s, 0.95f, 0.6f, 0.1f, a);
    roster_text(bx + 13.0f, top + 1.0f, 17.0f, badge, roster_white, a, 1);
  }
  if (wmode && ((uint32_t)u->look >> 28 & 1u)) {
    roster_text(x, top + 25.0f, 14.0f, txt(17750), k_gold, 1.0f, 1);
    ui_fill_rect((x - 20.0f) * s, (top + 42.0f) * s, 40.0f * s, 2.0f * s, k_gold[0], k_gold[1], k_gold[2], 1.0f);
  } else {
    const char16_t* kn = kind_of(u).name;
    roster_text(x, top + 25.0f, roster_fit(kn, 15.0f, 10.0f, w - 8.0f), kn, kind_colour(u), 1.0f, 1);
  }
}

// ---- the promotion trial ----

PromotionTrial squad_promotion_trial(int32_t level) {
  static const int32_t k_difficulty[8] = {2, 5, 9, 13, 17, 22, 27, 33};
  static const int32_t k_objective[8] = {0, 1, 11, 0, 3, 9, 5, 4};
  int32_t b = math_imax(0, math_imin(7, level));
  return {k_difficulty[b], k_objective[b], b + 2};
}

int32_t squad_can_promote(int32_t i) {
  Unit* u = member(i);
  return u && wmode && level_of(u) < 8 && u->burning > 99 && squad_selected[i] && !recovering(i);
}

void squad_start_promotion(int32_t i) {
  Unit* u = member(i);
  if (!u) return;
  int32_t b = math_imax(0, math_imin(7, u->level));
  PromotionTrial t = squad_promotion_trial(b);
  battle_kills_at_start = base_kills_total;
  memset(battle_slot_counters, 0, sizeof battle_slot_counters);
  battle_trial_flags[0] = battle_trial_flags[1] = 0;
  battle_trial_member = i;
  battle_world_level = t.difficulty;
  battle_world_obj = t.objective;
  battle_world_map = (math_imax(0, u->name_index) + 3 * b) % 8;
  battle_cell_x = ship_cell_x, battle_cell_y = ship_cell_y;
  world_encounter_kind = 7;
  world_substate = 0;
  battle_clear_mission();
  battle_special_mode = 0;
  battle_mapgen_override = -1;
  char16_t* end = battle_title + BATTLE_TITLE_UNITS;
  char16_t* p = wstr_copy_bounded(battle_title, end, cat(1058));
  fmt_int_bounded(p, end, t.title_number);
  if (online_mode) {
    uint8_t m[5];
    net_send(m, msg_two_bytes(m, MSG_SPECIAL_MISSION, 1, i));
  }
  battle_begin();
  battle_auto_play = 0;
}

// ---- veteran records ----

double squad_veteran_field(const uint8_t* record, int32_t offset) {
  double v;
  memcpy(&v, record + offset, 8);
  return v == v ? v : 0.0;  // a NaN from the wire counts as 0
}

static int32_t trunc_clamped(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 2147483646.0) return 2147483646;
  return (int32_t)v;
}

int32_t squad_veteran_class(int32_t kind) {
  if (kind >= 0 && kind <= 3) return kind;
  if (kind == 25) return 7;
  if (kind >= 18 && kind <= 20) return 4 + kind - 18;
  return 8;
}

const char16_t* squad_veteran_label(const uint8_t* record, int32_t a) {
  int32_t row = a / 4, col = a % 4;
  int32_t kind = (int32_t)data_read_u32(record);
  int32_t index = 657 + 36 * squad_veteran_class(kind) + 12 * row + 3 * col;
  int32_t l = index >= 0 && index < RULES_COUNT ? data_rules[index] : 0;
  return cat(2526 + math_imax(0, math_imin(35, l)));
}

int32_t squad_veteran_stat_open(const uint8_t* record, int32_t a) {
  if (a < 0 || a >= VETERAN_STATS) return 0;
  int32_t row = a / 4, col = a % 4;
  if (col == 0) return 1;
  double sum = 0.0;
  for (int32_t c = 0; c < 4; c++) sum += squad_veteran_field(record, 40 + 8 * (4 * row + c));
  if (sum < (double)data_rules[650 + col]) return 0;
  for (int32_t c = 0; c < col; c++)
    if (squad_veteran_field(record, 40 + 8 * (4 * row + c)) < 1.0) return 0;
  return 1;
}

void squad_send_skill_point(int32_t kind, int32_t row, int32_t stat) {
  uint8_t m[20];
  uint32_t stamp = plat_tick_count() + (uint32_t)squad_skill_message_counter++;
  net_send(m, msg_skill_point(m, kind, row, stat, squad_veteran_token, stamp));
}

void squad_veteran_bar(float x, float y, float width, int32_t row) {
  if (row < 0 || row >= VETERAN_ROWS) return;
  const uint8_t* r = squad_veteran_records[row];
  float s = ui_scale;
  char16_t line[CATALOG_SLOT_UNITS * 2 + 32];
  char16_t* end = line + sizeof line / sizeof line[0];
  int32_t level = trunc_clamped(squad_veteran_field(r, 8));
  char16_t* p = wstr_copy_bounded(line, end, cat(2562));
  p = fmt_int_bounded(p, end, level);
  p = wstr_copy_bounded(p, end, cat(2563));
  fmt_int_bounded(p, end, trunc_clamped(squad_veteran_field(r, 32)));
  roster_text(x, y, 16.0f, line, k_gold, 1.0f, 0);
  int32_t m = level / 10;
  if (m >= 1) {
    int32_t marks = (m - 1) % 5 + 1;
    for (int32_t k = 0; k < marks; k++)
      ui_fill_rect((x + width - 60.0f - 10.0f * (float)k) * s, (y + 4.0f) * s, 6.0f * s, 12.0f * s, k_gold[0], k_gold[1],
                   k_gold[2], 1.0f);
    char16_t n[12];
    fmt_int(n, m);
    roster_text(x + width, y, 16.0f, n, k_gold, 1.0f, 2);
  }
  double need = squad_veteran_field(r, 24), have = squad_veteran_field(r, 16);
  float frac = need != 0.0 ? (float)math_clamp((float)(have / need), 0.0f, 1.0f) : 0.0f;
  ui_fill_rect(x * s, (y + 22.0f) * s, width * s, 8.0f * s, 0.1f, 0.12f, 0.14f, 0.9f);
  ui_fill_rect(x * s, (y + 22.0f) * s, width * frac * s, 8.0f * s, 0.95f, 0.75f, 0.25f, 1.0f);
}

void squad_veteran_view(float x, float y, float width, int32_t row) {
  if (row < 0 || row >= VETERAN_ROWS) return;
  ui_window_drawn(&squad_views_window);
  // A stat chosen in the view of another soldier (or of the airship) is not this one's to confirm.
  if (row != squad_veteran_member) squad_veteran_choice = -1;
  squad_veteran_member = row;
  const uint8_t* r = squad_veteran_records[row];
  float s = ui_scale;
  ui_panel(x * s, y * s, width * s, 330.0f * s, 0.92f);
  squad_veteran_bar(x + 14.0f, y + 10.0f, width - 28.0f, row);
  float cw = (width - 28.0f) / 4.0f;
  int32_t points = trunc_clamped(squad_veteran_field(r, 32));
  for (int32_t a = 0; a < VETERAN_STATS; a++) {
    float cx = x + 14.0f + cw * (float)(a % 4), cy = y + 52.0f + 62.0f * (float)(a / 4);
    int32_t open = squad_veteran_stat_open(r, a);
    const float* c = open ? roster_white : roster_dim;
    const char16_t* label = squad_veteran_label(r, a);
    roster_text(cx, cy, roster_fit(label, 14.0f, 10.0f, cw - 36.0f), label, c, open ? 1.0f : 0.6f, 0);
    char16_t n[16];
    fmt_int(n, trunc_clamped(squad_veteran_field(r, 40 + 8 * a)));
    roster_text(cx, cy + 20.0f, 18.0f, n, c, open ? 1.0f : 0.6f, 0);
    if (ui_button(cx + cw - 34.0f, cy + 18.0f, 26.0f, 26.0f, u"+", squad_veteran_received && points >= 1 && open, 16.0f))
      squad_veteran_choice = a;
  }
  // Two buttons side by side, 200 wide where the view has the room.
  float by = y + 240.0f, bw = math_fmin(200.0f, (width - 38.0f) / 2.0f), bx = x + 24.0f + bw;
  if (squad_veteran_choice < 0) {
    if (squad_veteran_avail[row == 7 ? 1 : 0] &&
        ui_button(x + 14.0f, by, bw, 30.0f, cat(2566), squad_veteran_received, 15.0f))
      squad_veteran_choice = 12;
    if (squad_veteran_avail[2] && ui_button(bx, by, bw, 30.0f, cat(2567), squad_veteran_received, 15.0f))
      squad_veteran_choice = 13;
  } else {
    if (ui_button(x + 14.0f, by, bw, 30.0f, cat(squad_veteran_choice < 12 ? 2564 : 2565), 1, 15.0f)) {
      int32_t kind = squad_veteran_choice < 12 ? 1 : squad_veteran_choice - 10;
      squad_send_skill_point(kind, row, squad_veteran_choice);
      squad_veteran_choice = -1;
    }
    if (ui_button(bx, by, math_fmin(160.0f, bw), 30.0f, cat(2334), 1, 15.0f)) squad_veteran_choice = -1;
  }
  if (squad_veteran_seconds != 0) {
    char16_t line[CATALOG_SLOT_UNITS * 2 + 16];
    char16_t* end = line + sizeof line / sizeof line[0];
    char16_t* p = wstr_copy_bounded(line, end, cat(2568));
    p = fmt_int_bounded(p, end, (int32_t)(((int64_t)(uint32_t)squad_veteran_seconds + 86399) / 86400));
    wstr_copy_bounded(p, end, cat(2569));
    roster_text(x + 14.0f, by + 44.0f, 14.0f, line, roster_dim, 1.0f, 0);
  }
}

// ---- the skill tree ----

void squad_skills_view(Unit* u, int32_t m, float x, float right) {
  ui_window_drawn(&squad_views_window);
  if (!u) return;
  float s = ui_scale, w = right - x;
  int32_t level = level_of(u), picks = squad_skill_points(u);
  int32_t cls = unit_kind_class_index(u->kind);
  char16_t line[96];
  char16_t* end = line + 96;
  char16_t* p = wstr_copy_bounded(line, end, u->name ? u->name : u"");
  if (picks > 0) {
    p = wstr_copy_bounded(p, end, txt(17575));
    fmt_int_bounded(p, end, picks);
  } else if (level >= 8) {
    wstr_copy_bounded(p, end, txt(17602));
  } else {
    p = wstr_copy_bounded(p, end, txt(17594));
    fmt_int_bounded(p, end, level + 1);
  }
  roster_text(x + 14.0f, 40.0f + squad_panel_top, 20.0f, line, picks > 0 ? roster_white : roster_white, 1.0f, 0);
  const SkillEntry* hovered = nullptr;
  float card_w = (w - 110.0f) / 2.0f;
  for (int32_t d = 0; d < SKILL_TREE_LEVELS; d++) {
    float y = squad_panel_top + 70.0f + 27.0f * (float)d;
    char16_t cap[24];
    fmt_int(wstr_copy(cap, txt(17616)), d + 2);
    roster_text(x + 14.0f, y + 3.0f, 14.0f, cap, d >= level ? roster_dim : roster_white, d >= level ? 0.6f : 1.0f, 0);
    int32_t pick = squad_skill_choice(u, d);
    for (int32_t c = 0; c < 2; c++) {
      const SkillEntry* e = squad_skill_entry(cls, d + 1, c + 1);
      float cx = x + 90.0f + (card_w + 6.0f) * (float)c;
      bool pickable = d < level && pick == 0;
      bool picked = pick == c + 1;
      float a = picked ? 0.95f : pickable ? 0.55f : 0.25f;
      ui_fill_rect(cx * s, y * s, card_w * s, 24.0f * s, picked ? 0.85f : 0.15f, picked ? 0.6f : 0.3f,
                   picked ? 0.2f : 0.45f, a);
      if (e) {
        const char16_t* nm = txt(e->name_at);
        roster_text(cx + card_w / 2, y + 3.0f, roster_fit(nm, 14.0f, 10.0f, card_w - 8.0f), nm, picked ? roster_white : roster_dim,
               picked || pickable ? 1.0f : 0.6f, 1);
      }
      if (roster_mouse_in(cx, y, card_w, 24.0f)) {
        hovered = e;
        if (input_click) {
          input_click = 0;
          if (pickable) {
            u->look = (int32_t)(((uint32_t)u->look & ~(3u << (12 + 2 * d))) | ((uint32_t)(c + 1) << (12 + 2 * d)));
            snd_tone(500.0f, 1200.0f, 0.25f, 0.2f, 0);
            battle_reset_for_base();
            save_game();
          } else {
            snd_tone(160.0f, 120.0f, 0.1f, 0.15f, 2);
          }
        }
      }
    }
  }
  float fy = squad_panel_top + 70.0f + 27.0f * 8.0f + 8.0f;
  if (hovered) {
    char16_t sk[SQUAD_LINE_UNITS];
    squad_skill_text(sk, u->kind, hovered);
    roster_text(x + 14.0f, fy, roster_fit(sk, 16.0f, 10.0f, w - 28.0f), sk, roster_white, 1.0f, 0);
  } else if (wmode && level >= 8) {
    squad_veteran_bar(x + 14.0f, fy, w - 200.0f, m);
    if (ui_button(right - 170.0f, fy, 156.0f, 30.0f, txt(17622), squad_veteran_received, 15.0f)) {
      squad_veteran_open = 1;
      squad_veteran_choice = -1;
    }
  } else if (wmode) {
    int32_t tp = math_imax(0, math_imin(100, u->burning));
    ui_fill_rect((x + 14.0f) * s, (fy + 8.0f) * s, 200.0f * s, 10.0f * s, 0.1f, 0.12f, 0.14f, 0.9f);
    ui_fill_rect((x + 14.0f) * s, (fy + 8.0f) * s, 2.0f * (float)tp * s, 10.0f * s, 0.35f, 0.8f, 0.4f,
                 tp < 100 ? 0.55f : 1.0f);
    char16_t tl[24];
    p = fmt_int(wstr_copy(tl, txt(17666)), tp);
    p[0] = u'%', p[1] = 0;
    roster_text(x + 222.0f, fy + 4.0f, 14.0f, tl, roster_white, 1.0f, 0);
    char16_t label[40];
    int32_t at = !squad_selected[m] ? 17672 : tp < 100 ? 17687 : recovering(m) ? 17703 : 17719;
    p = wstr_copy(label, txt(at));
    if (at == 17719) fmt_int(p, level + 2);
    if (ui_button(right - 230.0f, fy, 216.0f, 27.0f, label, squad_can_promote(m), 14.0f)) squad_start_promotion(m);
  } else {
    roster_text(x + 14.0f, fy, 15.0f, txt(17633), roster_dim, 0.74f, 0);
  }
}

// ---- the soldier panel ----

float squad_panel_top = 0.0f;

static void open_page(int32_t page) {
  squad_detail_page = page;
  roster_click_tone();
}

// An item card w units wide (252 in a panel of full width).
static void panel_item_card(Unit* u, int32_t slot, float x, float y, float w) {
  float s = ui_scale;
  int32_t item = slot == 0 ? u->weapon : u->item2;
  ui_fill_rect(x * s, y * s, w * s, 80.0f * s, 0.06f, 0.1f, 0.14f, 0.8f);
  roster_text(x + 8.0f, y + 2.0f, 13.0f, txt(slot == 0 ? 18053 : 18041), roster_dim, 1.0f, 0);
  if (item < 0 || item > ITEM_ID_MAX) {
    roster_text(x + w / 2.0f, y + 10.0f, 34.0f, u"+", roster_white, 0.5f, 1);
    roster_text(x + w / 2.0f, y + 46.0f, 14.0f, txt(18065), roster_white, 0.5f, 1);
  } else {
    const char16_t* nm = data_item_types[item].name;
    roster_text(x + 8.0f, y + 18.0f, roster_fit(nm, 18.0f, 11.0f, w - 16.0f), nm, roster_white, 1.0f, 0);
    char16_t line[SQUAD_LINE_UNITS];
    item_stats_line(line, item);
    roster_text(x + 8.0f, y + 40.0f, roster_fit(line, 14.0f, 9.5f, w - 16.0f), line, roster_dim, 1.0f, 0);
  }
  const char16_t* hint = txt(18071);
  roster_text(x + 8.0f, y + 60.0f, roster_fit(hint, 12.0f, 9.0f, w - 16.0f), hint, roster_dim, 0.8f, 0);
  // Asked with the slot's title, so that the weapon's card and the item's count as two.
  if (ui_mouse_in_labelled(x, y, w, 80.0f, txt(slot == 0 ? 18053 : 18041), UI_HERE) && input_click) {
    input_click = 0;
    open_page(slot == 0 ? SQUAD_PAGE_WEAPON : SQUAD_PAGE_ITEM2);
  }
}

static const char16_t* grade_name(int32_t g) {
  static const int32_t k_at[4] = {11441, 11453, 11463, 421};
  return txt(k_at[g >= 0 && g < 4 ? g : 0]);
}

static void soldier_panel(float left, float top, float height, float panel_w) {
  float s = ui_scale;
  int32_t m = squad_current_member;
  Unit* u = member(m);
  if (!u) return;
  ui_window_drawn(&squad_panel_window);
  squad_panel_top = top;
  int32_t level = level_of(u);
  // The rows are laid out for a panel 540 wide; a narrower panel keeps their places in proportion:
  // f scales the look editor's columns, two cards or buttons side by side share the width less
  // the margins, and a row alone takes the whole width less the margins.
  float f = panel_w / 540.0f, pair_w = (panel_w - 36.0f) / 2.0f, pair_x = 22.0f + pair_w, row_w = panel_w - 28.0f;
  if (squad_skills_open) {
    ui_panel(left * s, top * s, panel_w * s, height * s, 0.94f);
  } else {
    ui_fill_rect(left * s, top * s, panel_w * s, height * s, 0.03f, 0.05f, 0.07f, 0.82f);
    ui_fill_rect(left * s, top * s, panel_w * s, 3.0f * s, 0.35f, 0.75f, 1.0f, 0.6f);
    // The hangar shows through, but a click on the panel is the panel's.
    ui_claim_clicks(left * s, top * s, panel_w * s, height * s);
  }
  for (int32_t k = 0; k < 8; k++)
    ui_fill_rect(left * s, (top + height + 2.0f * (float)k) * s, panel_w * s, 2.0f * s, 0.03f, 0.05f, 0.07f,
                 0.7f * (1.0f - (float)k / 8.0f));
  // The skills button with its badge.
  char16_t label[40];
  int32_t picks = squad_skill_points(u);
  bool badge = false;
  if (squad_skills_open) {
    wstr_copy(label, app_builtin_text(APP_TEXT_BACK));
  } else {
    char16_t* p = wstr_copy(label, txt(17824));
    if (picks > 0) {
      fmt_int(wstr_copy(p, u"  +"), picks);
      badge = true;
    } else if (wmode && promotion_ready(m)) {
      wstr_copy(p, u"  !");
      badge = true;
    }
  }
  float bx = left + panel_w - 144.0f, by = top + 8.0f;
  if (badge) ui_fill_rect((bx - 2.0f) * s, (by - 2.0f) * s, 134.0f * s, 32.0f * s, 1.0f, 0.75f, 0.2f, 0.9f);
  if (ui_button(bx, by, 130.0f, 28.0f, label, 1, 16.0f)) {
    squad_skills_open = !squad_skills_open;
    squad_veteran_open = 0;
  }
  if (squad_skills_open) {
    if (squad_veteran_open && level >= 8)
      squad_veteran_view(left + 10.0f, top + 44.0f, panel_w - 20.0f, m);
    else
      squad_skills_view(u, m, left, left + panel_w);
    return;
  }
  bool perks = unit_perks_enabled();
  if (level >= 8) {
    float vy = top + 340.0f + (perks ? 40.0f : 0.0f);
    squad_veteran_bar(left + 14.0f, vy, row_w, m);
    if (roster_mouse_in(left + 14.0f, vy, row_w, 32.0f) && input_click) {
      input_click = 0;
      squad_veteran_open = 1;
      squad_skills_open = 1;
      squad_veteran_choice = -1;
      squad_veteran_member = m;
    }
  }
  // Header: name, level and kills.
  char16_t head[96];
  char16_t* end = head + 96;
  char16_t* p = wstr_copy_bounded(head, end, u->name ? u->name : u"");
  p = wstr_copy_bounded(p, end, txt(17594));
  p = fmt_int_bounded(p, end, level + 1);
  p = wstr_copy_bounded(p, end, txt(17831));
  fmt_int_bounded(p, end, u->kills);
  roster_text(left + 14.0f, top + 8.0f, roster_fit(head, 24.0f, 14.0f, panel_w - 170.0f), head, roster_white, 1.0f, 0);
  int32_t cls = unit_kind_class_index(u->kind);
  if (wmode) {
    bool marked = (uint32_t)u->look >> 28 & 1u;
    float mark_x = left + panel_w - 174.0f;
    if (ui_button(mark_x, top + 40.0f, 160.0f, 26.0f, txt(marked ? 17843 : 17852), !marked, 14.0f)) {
      for (int32_t i = 0; i < member_count(); i++) squad_roster[i].look &= ~(1 << 28);
      u->look |= 1 << 28;
      char16_t note[160];
      char16_t* ne = note + 160;
      char16_t* q = wstr_copy_bounded(note, ne, u->name ? u->name : u"");
      q = wstr_copy_bounded(q, ne, txt(17864));
      wstr_copy_bounded(q, ne, squad_class_bonus_text(cls));
      ui_notify(note);
      snd_tone(500.0f, 1000.0f, 0.25f, 0.2f, 0);
      save_game();
      net_send_ship_state();
    }
    if (ui_mouse_over(mark_x, top + 40.0f, 160.0f, 26.0f)) {
      char16_t tip[160];
      wstr_copy_bounded(wstr_copy_bounded(tip, tip + 160, txt(17888)), tip + 160, squad_class_bonus_text(cls));
      float tw = ui_text_width(14.0f * s, tip) / s + 16.0f;
      ui_fill_rect(mark_x * s, (top + 70.0f) * s, tw * s, 24.0f * s, 0.0f, 0.0f, 0.0f, 0.9f);
      roster_text(mark_x + 8.0f, top + 73.0f, 14.0f, tip, roster_white, 1.0f, 0);
    }
  }
  // Kind line.
  char16_t kl[128];
  end = kl + 128;
  const UnitType& kt = kind_of(u);
  float kind_room = math_fmin(340.0f, row_w);
  if (squad_is_hero(u)) {
    int32_t slot = math_imax(16, math_imin(23, u->name_index));
    p = wstr_copy_bounded(kl, end, txt(17963));
    p = wstr_copy_bounded(p, end, kt.name);
    p = wstr_copy_bounded(p, end, txt(17974));
    p = wstr_copy_bounded(p, end, txt(k_hero_title_at + k_hero_title_stride * (slot - 16)));
    wstr_copy_bounded(p, end, txt(11430));
    roster_text(left + 14.0f, top + 44.0f, roster_fit(kl, 16.0f, 10.0f, kind_room), kl, k_gold, 1.0f, 0);
  } else {
    p = wstr_copy_bounded(kl, end, kt.name);
    p = wstr_copy_bounded(p, end, txt(17979));
    wstr_copy_bounded(p, end, kt.text);
    roster_text(left + 14.0f, top + 44.0f, roster_fit(kl, 16.0f, 10.0f, kind_room), kl, kind_colour(u), 1.0f, 0);
  }
  char16_t stats[SQUAD_LINE_UNITS];
  squad_stats_line(stats, u, squad_gear_grades[m]);
  roster_text(left + 14.0f, top + 70.0f, roster_fit(stats, 16.0f, 10.0f, panel_w - 28.0f), stats, roster_white, 1.0f, 0);
  // Look editor.
  for (int32_t r = 0; r < LOOK_ROWS; r++) {
    const LookRow& row = squad_look_rows[r];
    float ry = top + 94.0f + 39.0f * (float)r;
    const char16_t* label = txt(row.label_at);
    roster_text(left + 14.0f, ry + 9.0f, roster_fit(label, 16.0f, 10.0f, 150.0f * f), label, roster_dim, 1.0f, 0);
    int32_t v = squad_look_value(u->look, r);
    const char16_t* nm = txt(row.names_at + row.stride * v);
    roster_text(left + 300.0f * f, ry + 9.0f, roster_fit(nm, 16.0f, 10.0f, 200.0f * f), nm, roster_white,
                v == 0 ? 0.6f : 1.0f, 1);
    for (int32_t k = 0; k < 2; k++) {
      if (ui_button(left + (k == 0 ? 170.0f : 406.0f) * f, ry, 24.0f, 38.0f, k == 0 ? u"<" : u">", 1, 18.0f)) {
        int32_t nv = squad_look_step(u->look, r, k == 0 ? -1 : 1);
        u->look = (int32_t)(((uint32_t)u->look & ~(15u << row.shift)) | ((uint32_t)nv << row.shift));
        battle_reset_for_base();
        save_game();
      }
    }
  }
  // Gear grade, modules, perk.
  char16_t bl[160];
  end = bl + 160;
  int32_t grade = squad_gear_grades[m] & 3;
  wstr_copy_bounded(wstr_copy_bounded(bl, end, txt(18001)), end, grade_name(grade));
  if (ui_button(left + 14.0f, top + 298.0f, pair_w, 32.0f, bl, online_mode && squad_gear_grades_received, 14.0f))
    open_page(SQUAD_PAGE_GRADE);
  p = wstr_copy_bounded(bl, end, txt(18010));
  int32_t m0 = squad_module_slots[m][0], m1 = squad_module_slots[m][1];
  if (m0 == 0 && m1 == 0) {
    wstr_copy_bounded(p, end, txt(18023));
  } else {
    if (m0) p = wstr_copy_bounded(p, end, item_module_name(m0));
    if (m0 && m1) p = wstr_copy_bounded(p, end, u", ");
    if (m1) wstr_copy_bounded(p, end, item_module_name(m1));
  }
  if (ui_button(left + pair_x, top + 298.0f, pair_w, 32.0f, bl, online_mode && squad_modules_received, 14.0f))
    open_page(SQUAD_PAGE_MODULES);
  if (perks) {
    int32_t perk = squad_perks[m];
    wstr_copy_bounded(wstr_copy_bounded(bl, end, txt(18027)), end, unit_perk_name(perk >= 1 && perk <= 16 ? perk : 0));
    if (ui_button(left + 14.0f, top + 338.0f, row_w, 32.0f, bl, online_mode && squad_perks_received, 14.0f))
      open_page(SQUAD_PAGE_PERK);
  }
  // The two item cards, under the look editor.
  panel_item_card(u, 0, left + 14.0f, top + 212.0f, pair_w);
  panel_item_card(u, 1, left + pair_x, top + 212.0f, pair_w);
}

// ---- the frame ----

// The status line, centred at cx and no wider than width.
static void status_line(float cx, float width) {
  int32_t selected = 0;
  for (int32_t i = 0; i < member_count(); i++) selected += squad_selected[i] != 0;
  char16_t line[160];
  char16_t* end = line + 160;
  char16_t* p = wstr_copy_bounded(line, end, txt(18112));
  p = fmt_int_bounded(p, end, selected);
  p = wstr_copy_bounded(p, end, txt(18124));
  p = fmt_int_bounded(p, end, squad_max_size());
  p = wstr_copy_bounded(p, end, txt(squad_max_size() < 7 ? 18129 : 18163));
  if (!squad_panel_open) wstr_copy_bounded(p, end, txt(18169));
  roster_text(cx, 1014.0f, roster_fit(line, 17.0f, 11.0f, width), line, roster_white, 1.0f, 1);
}

void squad_roster_panel(float x, float width) {
  float s = ui_scale;
  squad_trim_selection();
  int32_t n = member_count();
  if (battle_unit_count < n || n == 0) return;
  squad_hover_member = -1;
  if (squad_current_member < 0 || squad_current_member >= n) squad_current_member = 0;
  if (squad_panel_open && recovering(squad_current_member)) squad_panel_open = 0;
  Unit* cur = member(squad_current_member);
  float height = 440.0f - (unit_perks_enabled() ? 0.0f : 40.0f) - (level_of(cur) < 8 ? 62.0f : 0.0f);
  // The soldier panel is 540 wide; where the roster has less room (the offline base between its
  // columns on a 4:3 or 5:4 screen) it is as wide as the room, so that it covers neither column.
  float panel_w = math_fmin(540.0f, width);
  float mx, mhy, mfy;
  squad_member_screen_pos(squad_current_member, &mx, &mhy, &mfy);
  float left = math_clamp(mx - panel_w / 2.0f, x, x + width - panel_w);
  float top = mhy - 58.0f - height;
  if (top < 72.0f) top = 72.0f;
  bool in_panel = squad_panel_open && ui_mouse_over(left, top, panel_w, height);
  const float panel_box[4] = {left, top, left + panel_w, top + height};
  // The selection buttons, 32 units high, stand 12 units under the soldiers' feet, those of the
  // soldiers standing behind higher than those of the front row; where the two rows come closer
  // than a button's height (the small line-up between the columns of a 4:3 or 5:4 screen) the back
  // row's stand a unit clear above the front row's. Each is as wide as the roster's share of each
  // soldier and no wider than the room between two soldiers of its row.
  float front = -1e9f;
  for (int32_t i = 0; i < n; i++) {
    float px, hy, fy;
    if (!recovering(i) && squad_member_screen_pos(i, &px, &hy, &fy)) front = math_fmax(front, fy);
  }
  for (int32_t i = 0; i < n; i++) {
    float px, hy, fy;
    s_toggle_y[i] = squad_member_screen_pos(i, &px, &hy, &fy) ? fy + 12.0f : 0.0f;
    if (fy < front - 0.5f) s_toggle_y[i] = math_fmin(s_toggle_y[i], front + 12.0f - 33.0f);
  }
  const float share = math_clamp(width / (float)squad_count - 8.0f, 0.0f, (float)SQUAD_TOGGLE_MAX_WIDTH);
  for (int32_t i = 0; i < n; i++) s_toggle_w[i] = share;
  for (int32_t i = 0; i < n; i++)
    for (int32_t j = i + 1; j < n; j++) {
      float xi, yi, fi, xj, yj, fj;
      if (recovering(i) || recovering(j) || !squad_member_screen_pos(i, &xi, &yi, &fi) ||
          !squad_member_screen_pos(j, &xj, &yj, &fj) || math_fabs(s_toggle_y[i] - s_toggle_y[j]) >= 32.0f)
        continue;
      float room = math_fmax(0.0f, (xi > xj ? xi - xj : xj - xi) - 2.0f);
      s_toggle_w[i] = math_fmin(s_toggle_w[i], room), s_toggle_w[j] = math_fmin(s_toggle_w[j], room);
    }
  s_toggles = true;
  int32_t hover = squad_pick_in_hangar_below(squad_panel_open ? panel_box : nullptr);
  s_toggles = false;
  if (!in_panel) squad_hover_member = hover;
  // Recovery changes line the hangar up anew.
  int32_t mask = 0;
  for (int32_t i = 0; i < n; i++) mask = (mask << 1) | recovering(i);
  if (mask != squad_recovery_seen) {
    squad_recovery_seen = mask;
    battle_reset_for_base();
    if (recovering(squad_current_member))
      for (int32_t i = 0; i < n; i++)
        if (!recovering(i)) {
          squad_current_member = i;
          break;
        }
    return;
  }
  if (mask == (1 << n) - 1) {
    roster_text(x + width / 2, 520.0f, 22.0f, txt(17759), roster_white, 1.0f, 1);
  } else {
    for (int32_t pass = 0; pass < 2; pass++)
      for (int32_t i = 0; i < n; i++) {
        if (recovering(i) || (battle_units[i].pos_z > 11.0f) != (pass == 0)) continue;
        squad_name_tag(i, i == squad_hover_member || i == squad_current_member, squad_panel_open ? panel_box : nullptr,
                       x + width + 20.0f);
      }
    int32_t selected = 0;
    for (int32_t i = 0; i < n; i++) selected += squad_selected[i] != 0;
    for (int32_t i = 0; i < n; i++) {
      if (recovering(i)) continue;
      float px, hy, fy;
      if (!squad_member_screen_pos(i, &px, &hy, &fy)) continue;
      int32_t locked = battle_roster_row_locked(i);
      int32_t sel = squad_selected[i] != 0;
      int32_t enabled = !locked && (sel ? selected >= 2 : selected < squad_max_size());
      const char16_t* label = txt(locked ? 17799 : sel ? 17807 : 17816);
      float bw = s_toggle_w[i], bx = px - bw / 2, by = s_toggle_y[i];
      if (ui_button(bx, by, bw, 32.0f, label, enabled, 17.0f)) {
        squad_current_member = i;
        squad_selected[i] = !sel;
        battle_reset_for_base();
        save_game();
      }
      if (squad_selected[i]) ui_fill_rect((bx + 6.0f) * s, (by + 34.0f) * s, (bw - 12.0f) * s, 3.0f * s, 1.0f, 0.8f, 0.3f, 1.0f);
    }
  }
  if (squad_panel_open) {
    soldier_panel(left, top, height, panel_w);
    if (game_state != BASE) return;
  }
  status_line(x + width / 2, width);
  if (input_click && squad_hover_member >= 0) {
    input_click = 0;
    if (squad_hover_member == squad_current_member && squad_panel_open) {
      squad_panel_open = 0;
    } else {
      squad_current_member = squad_hover_member;
      squad_panel_open = 1;
    }
    roster_click_tone();
  }
  if (input_click && in_panel) input_click = 0;
}
