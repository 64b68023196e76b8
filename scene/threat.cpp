// What the battle scene shows of the machines' intentions and the small additions on a unit
// beside its model: the outline of the cells unaware machines watch, the red lock lines and
// the strike zones, the target test that puts enemies into the see-through range, the sparks
// of shredded armour, the marks of the two machine traits, the step down from platforms, and
// the frame that rides on a humanoid's chest.
#include "scene/markers.h"
#include "scene/scene.h"
#include "scene/unit_draw.h"

#include <cstring>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "core/math.h"
#include "data/tables.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/figure.h"
#include "scene/fx.h"
#include "scene/machine.h"
#include "scene/map.h"

namespace {

// The mount of the trait marks per kind 0..29, in hundredths: height above the ground and
// half width of the body there (0: the mark sits on the generic frame).
const uint8_t k_trait_mount_height[30] = {0,   0,   0,  0,  72, 154, 136, 186, 0,   144, 162, 162, 70, 52, 144,
                                          160, 212, 0,  0,  0,  0,   133, 92,  154, 252, 0,   98,  144, 80, 62};
// Used only where the height row is non-zero; the entry sets the side offset of the plates and, in
// shares of itself, both x positions of the antenna.
const uint8_t k_trait_mount_width[30] = {0,  0,  0, 0, 12, 23, 13, 60, 0,  34, 25, 25, 26, 17, 18,
                                         18, 68, 0, 0, 0,  0,  10, 14, 23, 80, 0,  36, 13, 20, 22};

// The eased ground height of each slot and the game time it was last eased.
float g_ease_height[BATTLE_UNIT_SLOTS];
// Starts at zero, so a slot's first step is measured from time 0 and relies on the 0.1 s cap in
// draw_unit_ground_ease.
float g_ease_time[BATTLE_UNIT_SLOTS];

const float k_threat_red[3] = {1.0f, 0.08f, 0.05f};

// The slot is the unit's position in battle_units. A record outside that array gives -1, which
// callers must test before indexing any per-slot array.
int32_t slot_of(const Unit* u) {
  ptrdiff_t i = u - battle_units;
  return (i >= 0 && i < BATTLE_UNIT_SLOTS) ? (int32_t)i : -1;
}

float kind_height(int32_t kind) { return (kind >= 0 && kind <= UNIT_KIND_MAX) ? unit_kind_height[kind] : 1.95f; }

// A squad member still hanging under the airship or falling to its cell in the landing.
int32_t dropping_in(const Unit* u) {
  int32_t slot = slot_of(u);
  // The slot tests come first because the drop height is looked up by slot. That height stays at
  // 5.4 until the slot's line-up time and reaches 0 after 1.15 s, which ends the drop.
  return battle_intro_timer > 0.0f && u->side == 0 && slot >= 0 && slot < battle_squad_count &&
         draw_unit_drop_height(slot) > 0.0f;
}

// A cell off the grid counts as unmarked, so a watched area that touches the map's border still
// gets its outline there.
int32_t sight_marked(int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < BATTLE_GRID && y < BATTLE_GRID && scene_sight_grid[y * BATTLE_GRID + x];
}

// Draws one aimed line with its end point and a flat cross under the target. s is the shared pulse
// from -1 to 1, so the beam's glow runs from 4 to 7.
void lock_line(const Unit* u, const Unit* target, float s) {
  Vec3 a = fx_unit_anchor(u);
  // Only x and z of the anchor are kept; the line starts at a fixed 0.82 above the ground,
  // whatever height the anchor has.
  a.y = bmap_ground_height(u->pos_x, u->pos_z) + 0.82f;
  Vec3 p = bmap_ground_point(target->pos_x, target->pos_z, 1.15f);
  mdl_identity();
  mdl_glow = 5.5f + 1.5f * s;
  mdl_beam(a, &p, 0.011f, 0.0f, k_threat_red, 5);
  mdl_glow_box_at(p.x, p.y, p.z, 0.06f, 0.06f, 0.06f, 1.0f, 0.12f, 0.05f, 7.0f + 2.0f * s);
  mdl_glow_box_on_ground(target->pos_x, 0.03f, target->pos_z, 0.4f, 0.01f, 0.03f, 1.0f, 0.1f, 0.05f, 3.0f + s);
  mdl_glow_box_on_ground(target->pos_x, 0.03f, target->pos_z, 0.03f, 0.01f, 0.4f, 1.0f, 0.1f, 0.05f, 3.0f + s);
  // The glow is global drawing state, so it is put back to 0 to keep later models from shining.
  mdl_glow = 0.0f;
}

// Marks the 3 by 3 cells around the centre cell. For cx = 5 the middle is 5.5 and the side bars
// lie at 4.02 and 6.98, just inside the outer edges of cells 4 and 6.
void strike_zone(int32_t cx, int32_t cy, float s, float t) {
  float x = (float)cx, y = (float)cy;
  float mx = x + 0.5f, mz = y + 0.5f;
  mdl_identity();
  float frame = 3.5f + 1.5f * s;
  mdl_glow_box_on_ground(x - 0.98f, 0.04f, mz, 0.035f, 0.015f, 1.5f, 1.0f, 0.2f, 0.05f, frame);
  mdl_glow_box_on_ground(x + 1.98f, 0.04f, mz, 0.035f, 0.015f, 1.5f, 1.0f, 0.2f, 0.05f, frame);
  mdl_glow_box_on_ground(mx, 0.04f, y - 0.98f, 1.5f, 0.015f, 0.035f, 1.0f, 0.2f, 0.05f, frame);
  mdl_glow_box_on_ground(mx, 0.04f, y + 1.98f, 1.5f, 0.015f, 0.035f, 1.0f, 0.2f, 0.05f, frame);
  // The other brightnesses are fixed shares of the frame's: 0.45 for the inner grid, 1.3 for the
  // turning cross and 0.7 for the upright. Keeping both numbers of each pair in proportion keeps
  // the pulse even.
  float grid = 1.575f + 0.675f * s;
  mdl_glow_box_on_ground(mx, 0.035f, mz - 0.5f, 1.45f, 0.01f, 0.015f, 1.0f, 0.2f, 0.05f, grid);
  mdl_glow_box_on_ground(mx, 0.035f, mz + 0.5f, 1.45f, 0.01f, 0.015f, 1.0f, 0.2f, 0.05f, grid);
  mdl_glow_box_on_ground(mx - 0.5f, 0.035f, mz, 0.015f, 0.01f, 1.45f, 1.0f, 0.2f, 0.05f, grid);
  mdl_glow_box_on_ground(mx + 0.5f, 0.035f, mz, 0.015f, 0.01f, 1.45f, 1.0f, 0.2f, 0.05f, grid);
  mdl_translate(mx, bmap_ground_height(mx, mz) + 0.05f, mz);
  mdl_rotate_y(1.5f * t);
  float spin = 4.55f + 1.95f * s;
  mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.32f, 0.012f, 0.035f, 1.0f, 0.3f, 0.08f, spin);
  mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.035f, 0.012f, 0.32f, 1.0f, 0.3f, 0.08f, spin);
  // Drops the turn and shift of the cross before the upright is placed by map coordinates.
  mdl_identity();
  mdl_glow_box_on_ground(mx, 1.6f, mz, 0.025f, 1.6f, 0.025f, 1.0f, 0.25f, 0.06f, 2.45f + 1.05f * s);
}

// Trait 1 plates on both flanks and trait 2 antenna with its blinking light, at a mount of
// base height y0, side offset d and antenna x positions (top, foot).
void trait_mount_marks(int32_t trait, float y0, float d, float top_x, float foot_x, const SoldierColours* c,
                       float blink) {
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  const float* A = c->rgb[COLOUR_ACCENT];
  if (trait == 1) {
    for (int32_t k = 0; k < 2; k++) {
      float side = k == 0 ? -1.0f : 1.0f;
      mdl_push();
      // side mirrors both the offset and the lean, so one set of plate sizes serves both flanks.
      mdl_translate(side * d, y0, -0.02f);
      mdl_rotate_z(-0.38f * side);
      mdl_shape_at(70, 0.0f, 0.0f, 0.0f, 0.1f, 0.03f, 0.13f, P, 14);
      mdl_shape_at(70, 0.0f, 0.028f, 0.0f, 0.075f, 0.016f, 0.1f, S, 14);
      mdl_pop();
    }
  } else if (trait == 2) {
    const float dark[3] = {0.1f, 0.11f, 0.12f};
    // The mast runs from 0.12 below the mount to 0.42 above it and leans back from z -0.14 to
    // -0.2; the light sits 0.02 above its tip.
    Vec3 top = vec3_make(top_x, y0 + 0.42f, -0.2f);
    mdl_beam(vec3_make(foot_x, y0 - 0.12f, -0.14f), &top, 0.009f, 0.0f, dark, 43);
    mdl_box_at(foot_x, y0 - 0.08f, -0.14f, 0.035f, 0.03f, 0.035f, 0.012f, S, 14);
    mdl_glow_box_at(top_x, y0 + 0.44f, -0.2f, 0.02f, 0.02f, 0.02f, A[0], A[1], A[2], blink);
  }
}

// The same two marks with fixed side offsets, for kinds that have no row in the mount tables; y1
// alone adapts them to the body's height.
void trait_generic_marks(int32_t trait, float y1, const SoldierColours* c, float blink) {
  const float* P = c->rgb[COLOUR_PRIMARY];
  const float* S = c->rgb[COLOUR_SECONDARY];
  const float* A = c->rgb[COLOUR_ACCENT];
  if (trait == 1) {
    for (int32_t k = 0; k < 2; k++) {
      float side = k == 0 ? -1.0f : 1.0f;
      mdl_push();
      mdl_translate(0.26f * side, y1, -0.04f);
      mdl_rotate_z(0.35f * side);
      mdl_box_at(0.0f, 0.0f, 0.0f, 0.12f, 0.025f, 0.16f, 0.012f, P, 14);
      mdl_box_at(0.0f, 0.03f, 0.0f, 0.09f, 0.012f, 0.12f, 0.006f, S, 4);
      mdl_pop();
    }
  } else if (trait == 2) {
    const float dark[3] = {0.1f, 0.11f, 0.12f};
    Vec3 top = vec3_make(-0.15f, y1 + 0.45f, -0.22f);
    mdl_beam(vec3_make(-0.12f, y1 - 0.1f, -0.18f), &top, 0.012f, 0.0f, dark, 4);
    mdl_glow_box_at(-0.15f, y1 + 0.47f, -0.22f, 0.025f, 0.025f, 0.025f, A[0], A[1], A[2], blink);
    mdl_box_at(-0.12f, y1 - 0.1f, -0.18f, 0.04f, 0.03f, 0.04f, 0.02f, S, 4);
  }
}

}  // namespace

// Answers 1 only while the player can give orders and the selected soldier could attack this unit.
// The tests run from the game's state to the selection to the unit, and the attack rule is asked
// last.
int32_t scene_is_target(const Unit* unit) {
  if (game_state != PLAY || battle_side_to_move != 0 || battle_auto_play || battle_hold_state()) return 0;
  int32_t sel = battle_selected_unit;
  // The selection must be proved a valid slot before battle_units is indexed with it.
  if (sel < 0 || sel >= battle_unit_count || sel >= BATTLE_UNIT_SLOTS) return 0;
  const Unit* s = &battle_units[sel];
  if (!s->alive || s->side != 0) return 0;
  if (!unit->alive || unit->side == 0 || !unit_visible_to_player(unit)) return 0;
  // Attack is tested from the cell the soldier stands on now, not from one it could move to.
  return unit_can_attack(s, s->cell_x, s->cell_y, unit) ? 1 : 0;
}

// The watched cells hang only on the unaware machines shown (where each stands, its side and its
// facing) and on what sight reads of the map and the battle. The last grid is kept with what it
// was worked out from and reused while all of that is unchanged and the grid still holds it, so
// a frame like the last one only draws the edges again.
struct WatchWork {
  int32_t watchers;
  // Rows from watchers onward stay zero, because the whole struct is compared byte by byte.
  int32_t watcher[BATTLE_UNIT_SLOTS][4];  // cell x, cell y, side, facing (its bits)
  BmapSightInputs map;
};
// The first belongs to the kept grid, the second is refilled on each call and copied over the
// first after a rebuild.
static WatchWork s_watch_from, s_watch_probe;
// A private copy of the result, needed because scene_sight_grid can be reached from outside this
// file and may have changed since.
static uint8_t s_watch_answer[BATTLE_CELLS];
static int32_t s_watch_any = 0;
// The zero-filled s_watch_from describes no real result, so nothing is reused until a first build
// has set this.
static bool s_watch_kept = false;

// Collects what the watched cells depend on, rebuilds the grid only if that or the grid itself
// differs from the kept state, then draws the edges.
void scene_sight_outline() {
  WatchWork* w = &s_watch_probe;
  std::memset(w->watcher, 0, sizeof w->watcher);
  w->watchers = 0;
  for (int32_t i = 0; i < battle_unit_count && i < BATTLE_UNIT_SLOTS; i++) {
    const Unit* u = &battle_units[i];
    // This filter must stay the same as the one in the rebuild below. A unit counted there but not
    // recorded here could move without the grid being worked out again.
    if (!u->alive || u->side == 0 || u->alerted || !unit_visible_to_player(u)) continue;
    int32_t* rec = w->watcher[w->watchers++];
    rec[0] = u->cell_x;
    rec[1] = u->cell_y;
    rec[2] = u->side;
    // The bits are copied, not converted, so even the smallest turn counts as a change.
    std::memcpy(&rec[3], &u->facing_target, sizeof(float));
  }
  bmap_sight_inputs_take(&w->map);
  if (!s_watch_kept || std::memcmp(w, &s_watch_from, sizeof *w) != 0 ||
      std::memcmp(scene_sight_grid, s_watch_answer, sizeof s_watch_answer) != 0) {
    // The loops below only set marks, so cells no longer watched must be cleared first.
    for (int32_t i = 0; i < BATTLE_CELLS; i++) scene_sight_grid[i] = 0;
    int32_t any = 0;
    for (int32_t i = 0; i < battle_unit_count && i < BATTLE_UNIT_SLOTS; i++) {
      const Unit* u = &battle_units[i];
      if (!u->alive || u->side == 0 || u->alerted || !unit_visible_to_player(u)) continue;
      int32_t r = unit_vision_range(u->cell_x, u->cell_y);
      // The square around the watcher is cut at the grid's border: at cell x 2 with range 5, x0
      // becomes 0 instead of -3.
      int32_t x0 = math_imax(0, u->cell_x - r), x1 = math_imin(BATTLE_GRID - 1, u->cell_x + r);
      int32_t y0 = math_imax(0, u->cell_y - r), y1 = math_imin(BATTLE_GRID - 1, u->cell_y + r);
      for (int32_t y = y0; y <= y1; y++) {
        for (int32_t x = x0; x <= x1; x++) {
          int32_t c = y * BATTLE_GRID + x;
          // A cell already marked by another watcher needs no second look, and testing that first
          // saves the sight check.
          if (scene_sight_grid[c] || battle_grid.kind[c] != BMAP_FREE) continue;
          if (x == u->cell_x && y == u->cell_y) continue;
          if (!unit_can_see_cell(u, x, y)) continue;
          scene_sight_grid[c] = 1;
          any = 1;
        }
      }
    }
    std::memcpy(&s_watch_from, w, sizeof *w);
    std::memcpy(s_watch_answer, scene_sight_grid, sizeof s_watch_answer);
    s_watch_any = any;
    s_watch_kept = true;
  }
  if (s_watch_any) scene_sight_edges();
}

// Draws a strip on each side of a marked cell whose neighbour is unmarked, so shared sides vanish:
// two adjoining cells give 6 strips, not 8.
void scene_sight_edges() {
  for (int32_t y = 0; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      if (!scene_sight_grid[y * BATTLE_GRID + x]) continue;
      for (int32_t d = 0; d < 4; d++) {
        int32_t dx = bmap_dirs[d][0], dy = bmap_dirs[d][1];
        if (sight_marked(x + dx, y + dy)) continue;
        // The first two directions get a strip thin in x, so bmap_dirs must list its x steps
        // before its y steps.
        float hx = d < 2 ? 0.018f : 0.5f, hz = d < 2 ? 0.5f : 0.018f;
        // The strip lies 0.47 from the cell's middle: for x = 3 and dx = 1 it is centred on 3.97,
        // short of the border at 4.
        mdl_ground_tile((float)x + 0.5f + 0.47f * (float)dx, (float)y + 0.5f + 0.47f * (float)dy, hx, hz, 1.0f,
                        0.22f, 0.08f, 1.3f);
      }
    }
  }
  mdl_identity();
}

void scene_threat_markers() {
  float t = game_time;
  // One pulse for all markers, about 1.05 s long, keeps every line and zone in step.
  float s = math_sin(6.0f * t);
  for (int32_t i = 0; i < battle_unit_count && i < BATTLE_UNIT_SLOTS; i++) {
    const Unit* u = &battle_units[i];
    if (!u->alive) continue;
    // The link holds the target's slot plus one, so 3 means battle_units[2] and 0 means no target.
    int32_t lock = unit_lookat_link[i];
    if (lock > 0 && lock - 1 < battle_unit_count) lock_line(u, &battle_units[lock - 1], s);
    if (unit_barrage_announced[i]) strike_zone(ai_barrage_x[i], ai_barrage_y[i], s, t);
  }
  mdl_identity();
}

void draw_armor_shred(const Unit* unit) {
  int32_t slot = slot_of(unit);
  if (slot < 0 || !unit->alive || dropping_in(unit)) return;
  // The count follows the smaller of shred and armour: shred 5 on armour 3 gives n = 3 and so 12
  // sparks.
  int32_t n = math_imin((int32_t)unit_shred[slot], unit_armor(unit));
  if (n <= 0) return;
  float h = kind_height(unit->kind);
  float rho0 = unit_kind_is_soldier(unit->kind) ? 0.27f : 0.2f + 0.06f * h;
  float t = game_time;
  // draw_unit has already set the hit flash here, and the model drawn afterwards still needs it.
  float saved = mdl_glow;
  for (int32_t i = 0; i < 3 * (n + 1); i++) {
    float fi = (float)i;
    float f = math_sin(1.7f * fi + 3.5f * t);
    // Steps of 2.39 radians scatter the sparks around the body without lining them up, and the
    // slot turns the pattern so that units differ.
    float a = 2.39f * fi + (float)slot;
    float rho = rho0 + 0.03f * (float)(i % 3);
    float odd = (float)(i % 2);
    mdl_push();
    mdl_translate(rho * math_sin(a), (0.45f + 0.09f * (float)(i % 4)) * h, rho * math_cos(a));
    mdl_rotate_y(a);
    mdl_glow_pill_at(0.0f, 0.0f, 0.0f, 0.045f + 0.015f * odd, 0.022f + 0.01f * odd, 0.014f, 0.905f + 0.495f * f,
                     0.231f + 0.189f * f, 0.06f, 3.375f + 1.125f * f);
    mdl_glow_pill_at(0.0f, -0.026f - 0.01f * (float)(i % 3), 0.004f, 0.007f, 0.016f + 0.008f * odd, 0.006f, 1.0f,
                     0.165f + 0.135f * f, 0.04f, 2.025f + 0.675f * f);
    mdl_pop();
  }
  mdl_glow = saved;
}

void draw_machine_trait_mark(const Unit* unit) {
  int32_t slot = slot_of(unit);
  if (game_state != PLAY || slot < 0 || dropping_in(unit)) return;
  int32_t trait = unit_trait[slot];
  if (trait != 1 && trait != 2) return;
  int32_t kind = unit->kind;
  mdl_push();
  // Takes the best frame available: the humanoid's chest, then the machine's anchor, then the
  // plain standing place. draw_unit clears both flags before each model, so a frame of the unit
  // drawn before is not picked up.
  if (draw_chest_valid) {
    draw_chest_attach(draw_kind_scale(kind));
  } else if (draw_machine_anchor_valid) {
    mdl_matrix = draw_machine_anchor;
  } else {
    mdl_identity();
    mdl_translate(draw_unit_base.x, draw_unit_base.y, draw_unit_base.z);
    mdl_rotate_y(unit->facing);
  }
  const SoldierColours* c = &unit_kind_colours[kind >= 0 && kind < UNIT_KIND_COLOUR_ROWS ? kind : 0];
  // The light is bright while the sine exceeds 0.6, about 0.6 s in every 2.1 s; the slot shifts
  // the phase between units.
  float blink = math_sin(3.0f * game_time + (float)slot) > 0.6f ? 6.0f : 2.0f;
  float h = kind_height(kind);
  float saved = mdl_glow;
  // Keeps the hit flash that is still set off the unlit parts; it is restored at the end.
  mdl_glow = 0.0f;
  // The tables have 30 rows, so kind 30 and above take the generic marks.
  int32_t m = (kind >= 0 && kind < 30) ? k_trait_mount_height[kind] : 0;
  if (m != 0) {
    if (data_unit_variant(unit)) {
      trait_mount_marks(trait, 0.48f * h + 0.24f, 0.2f, -0.14f, -0.12f, c, blink);
    } else {
      // Kind 7 has 186 and 60: its mount is 1.86 high, the plates sit 0.6 to each side, and the
      // antenna runs from x -0.36 to -0.42.
      float w = (float)k_trait_mount_width[kind];
      trait_mount_marks(trait, (float)m * 0.01f, w * 0.01f, -0.007f * w, -0.006f * w, c, blink);
    }
  } else {
    trait_generic_marks(trait, 0.57f * h, c, blink);
  }
  mdl_glow = saved;
  mdl_pop();
}

float draw_unit_ground_ease(int32_t slot, float ground_y) {
  if (bmap_elev_count == 0 || slot < 0 || slot >= BATTLE_UNIT_SLOTS) return ground_y;
  float t = game_time;
  // The cap stops a slot that was not drawn for a while from dropping at once: 5 s away counts as
  // 0.1 s, or 0.65 of height. A clock that went back counts as 0.
  float dt = math_clamp(t - g_ease_time[slot], 0.0f, 0.1f);
  g_ease_time[slot] = t;
  float e = g_ease_height[slot];
  // math_fmax stops the descent at the ground. At 0.02 s per frame the unit sinks 0.13 a frame.
  if (ground_y < e - 0.01f && e - ground_y < bmap_level_height() + 0.6f) e = math_fmax(ground_y, e - 6.5f * dt);
  else e = ground_y;
  g_ease_height[slot] = e;
  return e;
}

// Valid only after a humanoid has set draw_chest_matrix, so callers test draw_chest_valid first.
void draw_chest_attach(float scale) {
  mdl_matrix = draw_chest_matrix;
  mdl_rotate_x(-0.24f);
  mdl_translate(0.0f, -1.235f, -0.037f);
  // Divides the body's scale out again: 1.28 gives 0.78. A scale of 0 falls back to 1 to avoid the
  // division.
  mdl_scale(scale != 0.0f ? 1.0f / scale : 1.0f);
}

// Unlike draw_unit_scale, this leaves out the 1.07 of levelled enemies.
float draw_kind_scale(int32_t kind) { return unit_model_scale(kind); }
