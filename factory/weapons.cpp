// The factory player's weapons: hitscan rays marched through the maze and its boxes, the aim
// ray against the machines, the per-class damage, spread, fall-off, pellets, piercing, flame and
// melee, the boss's plates; boxes that break, barrels and machines that explode in chains, the
// impact marks, and the pickups the player walks over.
#include <cstring>

#include "app/app_main.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/rules.h"
#include "data/tables.h"
#include "factory/fight.h"
#include "factory/level.h"
#include "factory/player.h"
#include "factory/run.h"
#include "net/catalogue.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "world/world.h"

// ---- the weapons in hand (reset by the level start) ----
int32_t fac_weapon_slot = 0;
int32_t fac_carried[FAC_CARRIED_MAX];
int32_t fac_carried_count = 0;
// Rounds left, indexed by item id. Class 3 weapons fire without reading or lowering their entry.
int32_t fac_ammo[FAC_ITEMS];
// Index of a weapon pickup within reach that was not taken because two weapons are already
// carried, or -1. fac_update_pickups rebuilds it on each call.
int32_t fac_focus_pickup = -1;

// Ring of impact marks: fac_impact_count modulo FAC_MARKS picks the next slot, so the oldest mark
// is overwritten once the ring is full.
FacMark fac_marks[FAC_MARKS];
// Nearest distance at which fac_aim_ray accepts a unit. The piercing loop raises it past the unit
// just hit and must put it back to 0, or later aim rays would overlook close machines.
float fac_ray_min = 0.0f;
// Box struck by the last fac_ray_cast, -1 for a wall, floor, ceiling or miss. fac_add_mark and
// fac_shot_impact read it implicitly, so they belong right after the cast they describe, or after
// the value has been restored.
int32_t fac_ray_box = -1;
// Damage per unit summed over all pellets of one shot, so that a unit struck by several pellets
// shows a single number.
float fac_shot_damage[BATTLE_UNIT_SLOTS];
// Strength left on each plate. A value above zero means the plate still stands and can be struck.
float fac_boss_armour[FAC_BOSS_PLATES];
// Set to 1 when the last plate breaks; from then on shots at the boss's body use rule 258 instead
// of rule 257.
int32_t fac_boss_exposed = 0;

// The row index is the preset number passed to fac_particle_burst, so rows must keep their place.
// Callers often pair two rows: 2 with 3 for an explosion, 5 with 6 for a bullet on a surface.
const FacBurstPreset FAC_BURST_PRESETS[FAC_PARTICLE_PRESETS] = {
    {22, 3.5f, 0.8f, 0.05f, 1.0f, 0.6f, 0.25f, 4.0f, 6.0f},       // 0 machine death sparks
    {8, 1.0f, 1.6f, 0.12f, 0.25f, 0.24f, 0.22f, 0.0f, -0.5f},     // 1 machine death smoke
    {40, 6.0f, 1.0f, 0.09f, 1.0f, 0.55f, 0.15f, 5.0f, 4.0f},      // 2 explosion sparks
    {14, 1.5f, 2.2f, 0.25f, 0.2f, 0.19f, 0.17f, 0.0f, -0.6f},     // 3 explosion smoke
    {18, 3.0f, 0.9f, 0.07f, 0.45f, 0.3f, 0.15f, 0.0f, 9.0f},      // 4 crate splinters
    {5, 2.4f, 0.25f, 0.02f, 1.0f, 0.8f, 0.45f, 3.0f, 9.0f},       // 5 bullet impact sparks
    {3, 0.6f, 0.6f, 0.05f, 0.3f, 0.3f, 0.3f, 0.0f, -0.4f},        // 6 bullet impact dust
    {6, 2.2f, 0.3f, 0.025f, 1.0f, 0.85f, 0.5f, 4.0f, 8.0f},       // 7 hit on a machine
    {10, 2.0f, 0.6f, 0.05f, 0.9f, 0.6f, 0.3f, 3.0f, 4.0f},        // 8 machine spawn
    {10, 2.0f, 0.3f, 0.03f, 1.0f, 0.7f, 0.3f, 4.0f, 9.0f},        // 9 melee hit
    {3, 0.8f, 0.35f, 0.09f, 1.0f, 0.55f, 0.1f, 6.0f, -1.2f},      // 10 flame jet
    {3, 2.5f, 0.35f, 0.015f, 0.8f, 0.9f, 1.0f, 6.0f, 9.0f},       // 11 wave arrival
    {1, 0.3f, 1.4f, 0.08f, 0.25f, 0.22f, 0.2f, 0.0f, -0.35f},     // 12 smoke puff
};

static const char16_t* weapons_cat(int32_t slot) { return catalog_text[slot]; }

// An id outside the table falls back to row 4, the same default the firing code uses, so callers
// may pass an unchecked item.
static const ItemType* item_row(int32_t item) {
  return &data_item_types[item >= 0 && item < ITEM_TYPE_COUNT ? item : 4];
}
static int32_t item_class(int32_t item) { return item_row(item)->item_class; }

// Joins a and b in the one shared notice buffer. The second copy starts where the first ended and
// both stop at the buffer's end; any notice still showing is replaced.
static void notice(const char16_t* a, const char16_t* b, float seconds) {
  char16_t* p = wstr_copy_bounded(fac_notice_text, fac_notice_text + FAC_NOTICE_UNITS, a);
  wstr_copy_bounded(p, fac_notice_text + FAC_NOTICE_UNITS, b);
  fac_notice_time = seconds;
}

int32_t fac_rule(int32_t index) { return index >= 0 && index < RULES_COUNT ? data_rules[index] : 0; }

// Puts a floor under a rule value, so a zero or negative setting cannot turn a damage figure off
// or around.
int32_t fac_rule_at_least(int32_t index, int32_t lo) { return math_imax(lo, fac_rule(index)); }

void fac_particle_burst(int32_t preset, float x, float y, float z) {
  if (preset < 0 || preset >= FAC_PARTICLE_PRESETS) return;
  const FacBurstPreset* p = &FAC_BURST_PRESETS[preset];
  float pos[3] = {x, y, z};
  fx_particles_spawn(pos, p->count, p->speed, p->life, p->size, p->r, p->g, p->b, p->glow, p->gravity);
}

// Gain by horizontal distance from the player: 1.15 - d / 28, which is full volume up to 4.2 units
// and bottoms out at 0.08 from about 30 units, so distant events stay faintly audible.
float fac_sound_falloff(float x, float z) {
  float dx = x - fac_player_x, dz = z - fac_player_z;
  return math_clamp(1.15f - math_sqrt(dx * dx + dz * dz) / 28.0f, 0.08f, 1.0f);
}

static void weapons_light_flash(float x, float y, float z, float life, float r, float g, float b, float intensity,
                        float radius) {
  Vec3 p = vec3_make(x, y, z);
  fx_light_add(&p, life, r, g, b, intensity, radius);
}

// ---- weapon figures ----

float fac_fire_interval(int32_t item) {
  switch (item) {
    case 40: case 52: return 0.3f;
    case 41: return 0.45f;
    case 42: case 47: return 0.075f;
    case 46: return 1.6f;
    case 50: return 0.15f;
    default: break;
  }
  switch (item_class(item)) {
    case 1: return 0.85f;
    case 2: return 1.05f;
    case 3: return 0.45f;
    default: break;
  }
  if (item == 29) return 0.09f;
  if (item == 30) return 0.075f;
  if (item == 39) return 0.8f;
  return 0.115f;
}

// The order of the tests matters: class 2 wins over item 6, and item 6 is tested before class 1,
// so moving a line can change the zoom of an item that matches two of them.
float fac_weapon_zoom(int32_t item) {
  if (item == 45 || item == 53) return 3.0f;
  if (item == 40 || item == 41 || item == 52) return 1.25f;
  int32_t cls = item_class(item);
  if (cls == 2) return 4.0f;
  if (item == 6) return 3.0f;
  if (cls == 1) return 1.25f;
  if (item == 30) return 1.5f;
  if (cls == 3) return 1.0f;
  return 2.0f;
}

namespace {
// The bonuses that raise a weapon's damage online.
struct DamageBonuses {
  int32_t upgrade;       // the item's workshop level, 0..3
  int32_t base_upgrade;  // the tier of base upgrade 1, 0..3
  bool event;            // base event 5 runs
  int32_t building;      // the level of base building 11, 0..10
};
}  // namespace

// The damage factor the bonuses give the weapon: its mean damage m raised by half a point for each
// of the workshop's two upper steps, a point for base upgrade 1 past its second tier, a point while
// event 5 runs and a tenth of the factory bonus (rules value 1149) per level of building 11.
static float damage_factor_with(int32_t item, const DamageBonuses& b) {
  // Example: damage 4 to 6 gives m = 5. Workshop level 3 adds 1, base upgrade tier 3 adds 1 and
  // the event adds 1, so the factor is (5 + 3) / 5 = 1.6.
  const ItemType* it = item_row(item);
  float m = (float)(it->damage_min + it->damage_max) / 2.0f;
  // Items with next to no damage get no bonus; this also keeps the division by m below away from
  // zero.
  if (m < 1.0f) return 1.0f;
  // Each comparison counts as 0 or 1: level 2 adds 0.5, level 3 adds 1.0, levels 0 and 1 add
  // nothing.
  float add = 0.5f * (float)((b.upgrade > 1) + (b.upgrade > 2));
  if (b.base_upgrade > 2) add += 1.0f;
  if (b.event) add += 1.0f;
  // The rules value is signed here, so a negative one lowers the damage with each building level.
  add += 0.1f * (float)b.building * (float)data_rules[1149];
  return (m + add) / m;
}

// Variant 2, duels and the special mode play without the account's bonuses, so the factor is
// exactly 1 there.
float fac_damage_factor(int32_t item) {
  if (fac_variant == 2 || battle_duel != 0 || battle_special_mode != 0) return 1.0f;
  // An item id outside the upgrade table counts as workshop level 0 rather than being read out of
  // bounds.
  DamageBonuses own = {item >= 0 && item <= ITEM_ID_MAX ? item_upgrade_levels[item] : 0, base_upgrade_levels[1],
                       base_event_active(5) != 0, base_building_level(11)};
  return damage_factor_with(item, own);
}

float fac_damage_factor_most(int32_t item) {
  // Both workshop steps, base upgrade 1 at its top tier, event 5 running, and building 11 at its
  // highest level while the factory bonus raises damage (not built while it lowers it).
  DamageBonuses best = {3, 3, true, data_rules[1149] > 0 ? world_module_max_level(11) : 0};
  return damage_factor_with(item, best);
}

void fac_shot_damages(int32_t item, float* d, float* d2) { fac_shot_damages_at(item, fac_damage_factor(item), d, d2); }

// Gives the damage of one ray in d and half of it in d2, which fac_fire_weapon uses for a box
// behind pierced units. Both scale with the factor f and with the sum of the item's minimum and
// maximum damage.
void fac_shot_damages_at(int32_t item, float f, float* d, float* d2) {
  float a, b;
  switch (item_class(item)) {
    case 3: a = 5.85f, b = 2.925f; break;
    // This is per pellet: seven pellets of 0.8357 add up to 5.85, the figure of class 3, before
    // fall-off.
    case 1: a = 0.8357142f, b = 0.4178571f; break;
    case 2: a = 21.6f, b = 10.8f; break;
    default: {
      // Scaling by the fire interval makes damage per second independent of the rate of fire. At
      // 0.3 s the multiplier is 4.22, at 0.075 s it is 1.05, and both come to 14.06 per second.
      float iv = fac_fire_interval(item);
      a = 14.0625f * iv;
      b = 7.03125f * iv;
      break;
    }
  }
  const ItemType* it = item_row(item);
  float s = (float)(it->damage_min + it->damage_max);
  *d = f * a * s;
  *d2 = f * b * s;
}

// Damage multiplier at distance d. Classes 2 and 3 keep full damage at every distance.
float fac_falloff(int32_t cls, float d) {
  if (cls == 1) {
    if (d < 2.0f) return 3.7f;
    // Falls in a straight line from 3.7 at 2 units to 1.3 just short of 4; beyond that the
    // multiplier is at most 1.
    if (d < 4.0f) return 3.7f - 1.2f * (d - 2.0f);
    // Full damage up to 5 units, then down to the floor of 0.2 at 13 units.
    return math_clamp(1.5f - 0.1f * d, 0.2f, 1.0f);
  }
  // Full damage up to 40 units, then down to half at 80 units and beyond.
  if (cls == 0) return math_clamp(1.5f - 0.0125f * d, 0.5f, 1.0f);
  return 1.0f;
}

// Full width of the scatter around the view direction; the caller offsets by (r - 0.5) * width, so
// half falls on each side. Aiming narrows it: class 0 goes from 0.024 at aim 0 to 0.006 at aim 1,
// class 1 only from 0.14 to 0.098.
float fac_spread_width(int32_t cls, float aim) {
  float base = 0.012f, reduction = 0.75f, scale = 2.0f;
  if (cls == 1) {
    base = 0.07f, reduction = 0.3f;
  } else if (cls == 2) {
    base = 0.002f;
    // Class 2 is wild until the aim is nearly complete: 0.048 at aim 0, but 0.001 at aim 1. The
    // width drops twelvefold as aim passes 0.9.
    scale = aim < 0.9f ? 24.0f : 2.0f;
  }
  return scale * base * (1.0f - aim * reduction);
}

// Leaves the mark, sparks and sound of a shot at its end point. It takes the struck box from
// fac_ray_box, so it must run before another cast changes that. Styles from 3 up are energy shots
// and leave neither sparks nor dust.
void fac_shot_impact(Vec3 end, Vec3 normal, int32_t style) {
  int32_t box = fac_ray_box;
  if (style >= 3) {
    fac_add_mark(end.x, end.y, end.z, FAC_MARK_ENERGY, normal);
    fac_impact_sound(end, 0, 1);
    return;
  }
  fac_add_mark(end.x, end.y, end.z, box >= 0 ? (fac_boxes[box].type == FAC_BOX_CRATE ? FAC_MARK_WOOD : FAC_MARK_METAL)
                                             : FAC_MARK_CONCRETE, normal);
  fac_particle_burst(5, end.x, end.y, end.z);
  fac_particle_burst(6, end.x, end.y, end.z);
  fac_impact_sound(end, box >= 0 ? 1 : 0, 0);
}

// Draws the path of a shot. Style 5 has no tracer but six puffs spread evenly to the end point;
// other styles from 3 up take the item's own colour brightened by 1.6, and only the lower styles
// use the colour passed in.
void fac_shot_trail(Vec3 muzzle, Vec3 end, int32_t style, int32_t weapon, float r, float g, float b) {
  const ItemType* it = &data_item_types[weapon >= 0 && weapon < ITEM_TYPE_COUNT ? weapon : 4];
  if (style == 5) {
    for (int32_t i = 1; i <= 6; i++) {
      Vec3 q = vec3_lerp(muzzle, &end, (float)i / 6.0f);
      float pos[3] = {q.x, q.y, q.z};
      fx_particles_spawn(pos, 2, 0.5f, 0.3f, 0.06f, 1.0f, 0.5f, 0.1f, 6.0f, -1.5f);
    }
  } else if (style >= 3) {
    fx_tracer_add(muzzle, &end, style, it->r * 1.6f, it->g * 1.6f, it->b * 1.6f, fac_tracer_life(style));
  } else {
    fx_tracer_add(muzzle, &end, style, r, g, b, fac_tracer_life(style));
  }
}

float fac_tracer_life(int32_t style) {
  switch (style) {
    case 1: return 0.09f;
    case 2: return 0.45f;
    case 3: return 0.42f;
    case 4: return 0.26f;
    case 6: return 0.35f;
    case 7: return 0.2f;
    case 8: return 0.3f;
    default: return 0.12f;
  }
}

// Radius for standing room, used when a hit pushes a unit. It is separate from aim_radius, which
// decides whether a ray strikes, so the two can be tuned apart.
float fac_unit_radius(int32_t kind) {
  if (kind == 9) return 1.1f;
  if (kind == 7 || kind == 16 || kind == 24) return 0.65f;
  return 0.5f;
}

// Unknown kinds use the height of kind 0. The aim rays take this as the upper limit of a hit, and
// hit_unit derives the head zone from it.
float fac_kind_height(int32_t kind) { return unit_kind_height[kind >= 0 && kind <= UNIT_KIND_MAX ? kind : 0]; }

int32_t fac_shot_style(int32_t item) { return act_tracer_look(item); }

// ---- the ray march ----

// Boxes by cell: for each walk cell the boxes whose extent reaches into it, so that a ray
// sample tests a handful of boxes rather than the whole table. Rebuilt when the table changed.
enum { BOX_INDEX_MAX = 8192 };
// Cell c owns the entries from s_cell_first[c] up to, but not including, s_cell_first[c + 1],
// hence the one extra element at the end.
static uint16_t s_cell_first[FAC_GRID_CELLS + 1];
static int16_t s_cell_boxes[BOX_INDEX_MAX];
// Box count at the last build; -1 forces a rebuild on the next lookup.
static int32_t s_box_index_count = -1;
static const FacBox* s_box_index_table = nullptr;

// Counting sort in two passes over the boxes: the first counts the entries of each cell, the
// second writes them into one packed array. A box that spans several cells is entered in each of
// them, so a lookup needs to read only the cell under the point.
static void build_box_index() {
  static uint16_t counts[FAC_GRID_CELLS];
  std::memset(counts, 0, sizeof counts);
  int32_t n = math_imin(fac_box_count, FAC_BOXES_MAX);
  for (int32_t pass = 0; pass < 2; pass++) {
    // Turns the counts into start offsets: counts 2, 0, 3 give starts 0, 2, 2 and an end of 5. The
    // counts are then zeroed to serve as fill positions. The total is capped at the array's
    // capacity.
    if (pass == 1) {
      int32_t total = 0;
      for (int32_t c = 0; c < FAC_GRID_CELLS; c++) {
        s_cell_first[c] = (uint16_t)total;
        total = math_imin(BOX_INDEX_MAX, total + counts[c]);
        counts[c] = 0;
      }
      s_cell_first[FAC_GRID_CELLS] = (uint16_t)total;
    }
    for (int32_t i = 0; i < n; i++) {
      const FacBox* b = &fac_boxes[i];
      // The cell range is clamped to the grid, so a box reaching over the edge is entered only in
      // cells that exist.
      int32_t x0 = math_imax(0, fac_walk_cell(b->x - b->half_x)), x1 = math_imin(FAC_GRID - 1, fac_walk_cell(b->x + b->half_x));
      int32_t z0 = math_imax(0, fac_walk_cell(b->z - b->half_z)), z1 = math_imin(FAC_GRID - 1, fac_walk_cell(b->z + b->half_z));
      for (int32_t z = z0; z <= z1; z++)
        for (int32_t x = x0; x <= x1; x++) {
          int32_t c = z * FAC_GRID + x;
          if (pass == 0) {
            counts[c]++;
          } else {
            int32_t at = s_cell_first[c] + counts[c];
            // A cell's run can be shorter than its count when the capacity was reached; the test
            // keeps an entry from spilling into the next cell's run.
            if (at < s_cell_first[c + 1]) s_cell_boxes[at] = (int16_t)i, counts[c]++;
          }
        }
    }
  }
  s_box_index_count = fac_box_count;
  s_box_index_table = fac_boxes;
}

// Needed when boxes are moved or replaced while their number stays the same, since the lookup
// notices only a changed count or table. A changed top needs no reset: the index holds only the
// horizontal extents, and heights are read live.
void fac_box_index_reset() { s_box_index_count = -1; }

// The box a point lies inside (below its top), -1 none.
static int32_t box_at(Vec3 p) {
  // The index is built on demand, at the first lookup after the count or table changed.
  if (s_box_index_count != fac_box_count || s_box_index_table != fac_boxes) build_box_index();
  int32_t cx = fac_walk_cell(p.x), cz = fac_walk_cell(p.z);
  if (cx < 0 || cz < 0 || cx >= FAC_GRID || cz >= FAC_GRID) return -1;
  int32_t c = cz * FAC_GRID + cx;
  for (int32_t k = s_cell_first[c]; k < s_cell_first[c + 1]; k++) {
    int32_t i = s_cell_boxes[k];
    const FacBox* b = &fac_boxes[i];
    // The comparisons are strict, so a point exactly on a face counts as outside. Only the top
    // bounds the height, which is why a wrecked box with a lowered top still stops a ray passing
    // below it.
    if (p.y < b->top && math_fabs(p.x - b->x) < b->half_x && math_fabs(p.z - b->z) < b->half_z) return i;
  }
  return -1;
}

static float ceiling_at_point(Vec3 p) { return fac_ceiling_at(fac_walk_cell(p.x), fac_walk_cell(p.z)); }

// Solid: a wall, below the floor, above the ceiling or inside a box.
static int32_t point_solid(Vec3 p) {
  if (fac_cell_blocked(p.x, p.z)) return 1;
  if (p.y < 0.0f || p.y > ceiling_at_point(p)) return 1;
  return box_at(p) >= 0;
}

// Seven halvings between a free point and a solid one; the last free point.
static Vec3 refine(Vec3 free_p, Vec3 solid_p) {
  // Narrows the gap by a factor of 128: a 0.16 step leaves an error of about 0.00125. The free
  // side is returned, so the end point stays outside the surface.
  for (int32_t i = 0; i < 7; i++) {
    Vec3 mid = vec3_scale(vec3_add(free_p, solid_p), 0.5f);
    if (point_solid(mid))
      solid_p = mid;
    else
      free_p = mid;
  }
  return free_p;
}

// Samples the ray at short steps until a wall, floor, ceiling or box is met. Returns 1 with the
// point and surface normal, or 0 with the point at max. dir must have unit length for max and t to
// be distances. Units are ignored here; fac_aim_ray handles them.
int32_t fac_ray_cast(Vec3 origin, Vec3 dir, float max, Vec3* point, Vec3* normal) {
  fac_ray_box = -1;
  // If the origin is already solid, the first sample equals prev, refine has nothing to narrow and
  // the hit is reported at the origin itself.
  Vec3 prev = origin;
  float t = 0.0f;
  // The step limit also ends a ray with a huge max: 125 steps cover the first 10 units and the
  // rest reach roughly 214, beyond the longest weapon range of 160.
  for (int32_t step = 0; step < 1400 && t < max; step++) {
    Vec3 p = vec3_add(origin, vec3_scale(dir, t));
    if (fac_cell_blocked(p.x, p.z)) {
      *point = refine(prev, p);
      // The wall's face follows from the cell border crossed between the last free sample and this
      // one, and the normal points back against the travel. When both coordinates change in one
      // step, x decides.
      int32_t pcx = fac_walk_cell(prev.x), cx = fac_walk_cell(p.x);
      int32_t pcz = fac_walk_cell(prev.z), cz = fac_walk_cell(p.z);
      if (cx != pcx)
        *normal = vec3_make(cx > pcx ? -1.0f : 1.0f, 0.0f, 0.0f);
      else if (cz != pcz)
        *normal = vec3_make(0.0f, 0.0f, cz > pcz ? -1.0f : 1.0f);
      else
        *normal = vec3_make(0.0f, 1.0f, 0.0f);
      return 1;
    }
    // The floor needs no refinement: the point keeps the sample's x and z and is set slightly
    // above zero, so that a mark there is not level with the floor.
    if (p.y < 0.0f) {
      *point = vec3_make(p.x, 0.01f, p.z);
      *normal = vec3_make(0.0f, 1.0f, 0.0f);
      return 1;
    }
    if (p.y > ceiling_at_point(p)) {
      *point = refine(prev, p);
      *normal = vec3_make(0.0f, -1.0f, 0.0f);
      return 1;
    }
    int32_t b = box_at(p);
    if (b >= 0) {
      *point = refine(prev, p);
      const FacBox* B = &fac_boxes[b];
      // How deep the sample lies behind each face. The shallowest depth tells which face was
      // entered: with 0.03 in x, 0.4 in z and 0.5 below the top, the ray came in through an x
      // side.
      float px = B->half_x - math_fabs(p.x - B->x), pz = B->half_z - math_fabs(p.z - B->z), py = B->top - p.y;
      if (py < px && py < pz)
        *normal = vec3_make(0.0f, 1.0f, 0.0f);
      else if (px < pz)
        *normal = vec3_make(p.x - B->x < 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f);
      else
        *normal = vec3_make(0.0f, 0.0f, p.z - B->z < 0.0f ? -1.0f : 1.0f);
      fac_ray_box = b;
      return 1;
    }
    prev = p;
    // Fine steps near the origin, coarser ones further away, to halve the samples of long rays. A
    // solid thinner than one step can fall between two samples.
    t += t < 10.0f ? 0.08f : 0.16f;
  }
  *point = vec3_add(origin, vec3_scale(dir, max));
  *normal = vec3_make(0.0f, 1.0f, 0.0f);
  return 0;
}

// Radius within which a ray strikes a unit. Larger than the standing radius for kind 9 and a
// little smaller for most others.
static float aim_radius(int32_t kind) {
  if (kind == 9) return 1.3f;
  if (kind == 7 || kind == 16 || kind == 24) return 0.62f;
  if (kind == 4) return 0.5f;
  return 0.42f;
}

// Returns the slot of the nearest living unit on the ray, or -1 with *dist = max. Walls are not
// tested, so callers that care pass the wall distance from fac_ray_cast as max.
int32_t fac_aim_ray(Vec3 origin, Vec3 dir, float max, float* dist) {
  float hl2 = dir.x * dir.x + dir.z * dir.z;
  *dist = max;
  // A nearly vertical ray has no usable horizontal direction, and the division by hl2 below would
  // blow up.
  if (math_sqrt(hl2) < 0.01f) return -1;
  int32_t best = -1;
  float best_t = max;
  int32_t n = math_imin(battle_unit_count, BATTLE_UNIT_SLOTS);
  for (int32_t i = 0; i < n; i++) {
    const Unit* u = &battle_units[i];
    if (!u->alive) continue;
    // The closest approach is found in the floor plane, but t counts along the full ray. With dir
    // (0.8, -0.6, 0) and a unit 8 ahead in x, t = 6.4 / 0.64 = 10, and the height tested is 6
    // below the origin.
    float t = ((u->pos_x - origin.x) * dir.x + (u->pos_z - origin.z) * dir.z) / hl2;
    // best_t shrinks with each accepted unit, so farther ones drop out here and the table needs no
    // sorting.
    if (t < fac_ray_min || t > best_t) continue;
    float ex = origin.x + dir.x * t - u->pos_x, ez = origin.z + dir.z * t - u->pos_z;
    float r = aim_radius(u->kind);
    if (ex * ex + ez * ez >= r * r) continue;
    float y = origin.y + dir.y * t;
    if (y <= 0.05f || y >= fac_kind_height(u->kind)) continue;
    best = i;
    best_t = t;
  }
  *dist = best_t;
  return best;
}

// Nothing is seen beyond 40 units, and a target at the eye itself counts as seen, since no
// direction could be formed from it.
int32_t fac_line_of_sight(float x, float z, float h, Vec3 target) {
  Vec3 o = vec3_make(x, h, z);
  Vec3 d = vec3_sub(target, o);
  float len = vec3_length(d);
  if (len > 40.0f) return 0;
  if (len < 1e-4f) return 1;
  Vec3 point, normal;
  fac_ray_cast(o, vec3_scale(d, 1.0f / len), len, &point, &normal);
  // The 0.3 slack lets a target close to a wall or box still count: over a length of 10, a ray
  // stopped at 9.8 sees it and one stopped at 9.6 does not.
  return vec3_length(vec3_sub(point, o)) > len - 0.3f;
}

// ---- hits ----

void fac_register_hit(int32_t slot, float damage, int32_t plate) {
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
  if (!fac_is_host()) {
    fac_coop_queue_hit(slot, damage, plate);
    return;
  }
  // Health is whole points: what a hit leaves is rounded down, so a graze still costs a point.
  Unit* u = &battle_units[slot];
  u->hp = math_floor_int((float)u->hp - damage);
}

// Must follow the cast that found the surface, because the mark is tied to the box in fac_ray_box.
void fac_add_mark(float x, float y, float z, int32_t kind, Vec3 normal) {
  // The unsigned cast keeps the index valid even if the running count ever turns negative.
  FacMark* m = &fac_marks[(uint32_t)fac_impact_count % FAC_MARKS];
  m->x = x, m->y = y, m->z = z;
  m->time = game_time;
  m->rotation = rng_next() * 6.28f;
  // Truncation keeps the axis-aligned normals of fac_ray_cast exactly as -1, 0 or 1; a slanted
  // normal would lose its fractions.
  m->nx = (int8_t)math_trunc_int(normal.x);
  m->ny = (int8_t)math_trunc_int(normal.y);
  m->nz = (int8_t)math_trunc_int(normal.z);
  m->kind = (uint8_t)kind;
  // A scorch lies on the floor, so it is not tied to whichever box the last ray happened to
  // strike.
  m->box = (int16_t)(kind == FAC_MARK_SCORCH ? -1 : fac_ray_box);
  fac_impact_count++;
}

// Only types from crate to machine can break, and only once: a box with no health left is ignored,
// which is also what ends chains of explosions.
void fac_damage_box(int32_t i, float d) {
  if (i < 0 || i >= fac_box_count || i >= FAC_BOXES_MAX) return;
  FacBox* b = &fac_boxes[i];
  if (b->type < FAC_BOX_CRATE || b->type > FAC_BOX_MACHINE || b->hp <= 0.0f) return;
  b->hp -= d;
  if (b->hp > 0.0f) return;
  // Must be set before fac_explode runs, because the blast calls back into this function for
  // nearby boxes and skips those at zero.
  b->hp = 0.0f;
  // The old height is kept because top is lowered below, while the mark test and the height of the
  // effects need the intact box.
  float top = b->top;
  int32_t marks = math_imin(fac_impact_count, FAC_MARKS);
  for (int32_t k = 0; k < marks; k++) {
    FacMark* m = &fac_marks[k];
    // Removes marks on the vanished faces, with 0.05 of margin as marks sit just outside them.
    // Marks at floor level, such as scorches at 0.01, are left in place.
    if (math_fabs(m->x - b->x) <= b->half_x + 0.05f && math_fabs(m->z - b->z) <= b->half_z + 0.05f && m->y > 0.05f &&
        m->y < top + 0.05f)
      m->kind = FAC_MARK_REMOVED;
  }
  if (b->type == FAC_BOX_MACHINE) {
    // The wreck stays as a low obstacle. It is lowered before the blast, so rays cast during the
    // chain already meet the low box.
    b->top = 0.5f;
    fac_explode(b->x, 0.6f * top, b->z, 6.0f, 160.0f);
    return;
  }
  b->top = 0.12f;
  if (b->type == FAC_BOX_CRATE) {
    fac_particle_burst(4, b->x, 0.5f * top, b->z);
    float g = snd_gain;
    snd_gain = g * fac_sound_falloff(b->x, b->z);
    snd_noise(0.25f, 400.0f, 1800.0f, 0.3f);
    snd_gain = g;
    // With uniform draws about 21 crates in 100 leave ammunition, 14 leave health and 65 nothing.
    if (rng_next() < 0.35f) {
      int32_t kind = rng_next() >= 0.4f ? FAC_PICKUP_AMMO : FAC_PICKUP_HEALTH;
      fac_add_pickup(b->x, b->z, kind, 0);
    }
  } else if (b->type == FAC_BOX_BARREL) {
    fac_explode(b->x, 0.6f * top, b->z, 4.5f, 110.0f);
  }
}

// Damage falls in a straight line from D at the centre to nothing at R, measured in the floor
// plane, so height plays no part. Boxes in range can explode in turn through fac_damage_box; the
// recursion ends because each box breaks once.
void fac_explode(float x, float y, float z, float R, float D) {
  fac_particle_burst(2, x, y, z);
  fac_particle_burst(3, x, y, z);
  weapons_light_flash(x, y + 0.5f, z, 0.5f, 1.0f, 0.5f, 0.15f, 12.0f, 2.5f * R);
  float g = fac_sound_falloff(x, z), saved = snd_gain;
  snd_gain = saved * g;
  snd_gunshot(0.0f, 0.9f, 700.0f, 70.0f, 0.9f, 1.6f);
  snd_gain = saved;
  cam_shake = math_fmin(1.0f, cam_shake + 0.5f * g);
  int32_t n = math_imin(battle_unit_count, BATTLE_UNIT_SLOTS);
  for (int32_t i = 0; i < n; i++) {
    Unit* u = &battle_units[i];
    if (!u->alive) continue;
    float dx = u->pos_x - x, dz = u->pos_z - z, d = math_sqrt(dx * dx + dz * dz);
    if (d > R) continue;
    // Example: a barrel with D = 110 and R = 4.5 deals about 73 to a unit 1.5 away.
    fac_register_hit(i, D * (1.0f - d / R), -1);
    fx_hit_note(i, math_atan2(dx, dz), 2.4f);
    u->hit_flash = 1.0f;
    if (u->alive && u->hp < 1 && fac_is_host()) fac_kill_enemy(i);
  }
  float px = fac_player_x - x, pz = fac_player_z - z, pd = math_sqrt(px * px + pz * pz);
  // The player takes 35 percent of the blast: 160 damage with radius 6, felt at 3 units, costs 28.
  if (pd <= R) fac_damage_player(0.35f * D * (1.0f - pd / R), x, z);
  for (int32_t i = 0; i < fac_box_count && i < FAC_BOXES_MAX; i++) {
    const FacBox* b = &fac_boxes[i];
    if (b->type < FAC_BOX_CRATE || b->type > FAC_BOX_MACHINE || b->hp <= 0.0f) continue;
    float dx = b->x - x, dz = b->z - z, d = math_sqrt(dx * dx + dz * dz);
    // The distance test leaves out a box at the very centre, normally the one that is exploding.
    if (d <= R && d > 0.05f) fac_damage_box(i, D * (1.0f - d / R));
  }
  fac_add_mark(x, 0.01f, z, FAC_MARK_SCORCH, vec3_make(0.0f, 1.0f, 0.0f));
}

// ---- sounds of a shot ----

static void fire_sound(int32_t w, int32_t style) {
  // One draw shifts every layer of the shot together by up to 8 percent either way, so repeated
  // shots vary without falling out of tune with each other.
  float r = rng_next();
  snd_weapon_fire(w);
  if (style < 3) {
    snd_voice_start(WAVEFORM_SINE, 71.76f + 12.48f * r, 30.0f, 0.2f, 0.6f, 0.0f, 0.0f, 0.0f);
    snd_voice_start(WAVEFORM_NOISE, 0.0f, 0.0f, 0.05f, 0.45f, 2392.0f + 416.0f * r, 700.0f, 0.0f);
    snd_click(0.03f, 3312.0f + 576.0f * r, 0.12f);
  } else {
    snd_voice_start(WAVEFORM_SINE, 55.2f + 9.6f * r, 28.0f, 0.28f, 0.45f, 0.0f, 0.0f, 0.0f);
    snd_voice_start(WAVEFORM_SQUARE, 828.0f + 144.0f * r, 120.0f, 0.12f, 0.12f, 3000.0f, 400.0f, 0.0f);
  }
  // The tail of the shot grows with the room: f is its height over 22, held between 0.3 and 1, and
  // 0.35 outside the rooms. The room grid stores the room's index plus one, with 0 for no room.
  int32_t cx = fac_walk_cell(fac_player_x), cz = fac_walk_cell(fac_player_z);
  float f = 0.35f;
  if (fac_cell_walkable(cx, cz) && fac_room_grid[cz * FAC_GRID + cx] != 0)
    f = math_clamp(fac_rooms[fac_room_grid[cz * FAC_GRID + cx] - 1].height / 22.0f, 0.3f, 1.0f);
  snd_echo_send = 0.35f + 0.3f * f;
  snd_voice_start(WAVEFORM_NOISE, 0.0f, 0.0f, 0.5f + 0.9f * f, 0.12f + 0.08f * f, 1012.0f + 176.0f * r, 140.0f, 0.02f);
  // The echo send is global; without this reset later sounds would echo as well.
  snd_echo_send = 0.0f;
}

static int32_t surface_kind(Vec3 p, int32_t box, Vec3 n) {
  if (box >= 0) return fac_boxes[box].type == FAC_BOX_CRATE ? FAC_MARK_WOOD : FAC_MARK_METAL;
  if (n.y != 0.0f) return FAC_MARK_CONCRETE;
  // Steps slightly off the wall along the normal to look up the open cell in front of it. Walls
  // facing a room count as metal, those elsewhere as concrete.
  int32_t cx = fac_walk_cell(p.x + 0.1f * n.x), cz = fac_walk_cell(p.z + 0.1f * n.z);
  return fac_cell_walkable(cx, cz) && fac_room_grid[cz * FAC_GRID + cx] != 0 ? FAC_MARK_METAL : FAC_MARK_CONCRETE;
}

// kind is 0 for concrete, 1 for metal, 2 for a unit and 3 for wood; energy overrides it. Gain and
// delay are globals set for the layers started here and restored at the end, so no early return
// may be added in between.
void fac_impact_sound(Vec3 point, int32_t kind, int32_t energy) {
  float d = vec3_length(vec3_sub(point, fac_eye_pos()));
  float r = rng_next();
  float saved = snd_gain;
  // Full volume up to 4 units from the eye, falling to 0.1 at 40.
  snd_gain = saved * math_clamp(1.1f - 0.025f * d, 0.1f, 1.0f);
  // Delays the sound by its travel time at 340 units per second: an impact 34 units away is heard
  // 0.1 s later.
  snd_delay = d / 340.0f;
  if (energy) {
    snd_voice_start(WAVEFORM_NOISE, 0.0f, 0.0f, 0.22f, 0.3f, 6300.0f + 1400.0f * r, 1800.0f, 0.0f);
    snd_voice_start(WAVEFORM_SQUARE, 288.0f + 64.0f * r, 90.0f, 0.14f, 0.14f, 2600.0f, 400.0f, 0.0f);
  } else if (kind == 2) {
    snd_voice_start(WAVEFORM_SINE, 810.0f + 180.0f * r, 640.0f, 0.16f, 0.32f, 0.0f, 0.0f, 0.0f);
    snd_voice_start(WAVEFORM_SINE, 1233.0f + 274.0f * r, 1320.0f, 0.24f, 0.12f, 0.0f, 0.0f, 0.0f);
    snd_voice_start(WAVEFORM_HISS, 0.0f, 0.0f, 0.025f, 0.45f, 5200.0f, 2600.0f, 0.0f);
  } else if (kind == 1) {
    snd_voice_start(WAVEFORM_SINE, 2520.0f + 560.0f * r, 2385.0f + 530.0f * r, 0.26f, 0.1f, 0.0f, 0.0f, 0.0f);
    snd_voice_start(WAVEFORM_SINE, 3735.0f + 830.0f * r, 3645.0f + 810.0f * r, 0.16f, 0.05f, 0.0f, 0.0f, 0.0f);
    snd_voice_start(WAVEFORM_HISS, 0.0f, 0.0f, 0.02f, 0.35f, 6000.0f, 3500.0f, 0.0f);
  } else if (kind == 3) {
    snd_voice_start(WAVEFORM_NOISE, 0.0f, 0.0f, 0.09f, 0.4f, 810.0f + 180.0f * r, 250.0f, 0.0f);
    snd_voice_start(WAVEFORM_SINE, 189.0f + 42.0f * r, 120.0f, 0.07f, 0.25f, 0.0f, 0.0f, 0.0f);
  } else {
    snd_voice_start(WAVEFORM_NOISE, 0.0f, 0.0f, 0.08f, 0.38f, 1620.0f + 360.0f * r, 320.0f, 0.0f);
    snd_voice_start(WAVEFORM_SINE, 135.0f + 30.0f * r, 60.0f, 0.07f, 0.26f, 0.0f, 0.0f, 0.0f);
    // About three in ten of these impacts get an extra falling tone.
    if (rng_next() < 0.3f) {
      float r2 = rng_next();
      snd_voice_start(WAVEFORM_SINE, 2600.0f + 1400.0f * r2, 780.0f + 420.0f * r2, 0.28f, 0.06f, 0.0f, 0.0f, 0.003f);
    }
  }
  snd_gain = saved;
  snd_delay = 0.0f;
}

// ---- firing ----

void fac_raise_weapon(float dt) { fac_weapon_ready = math_fmin(1.0f, fac_weapon_ready + 5.0f * dt); }

// The nearest sleeping machine the ray passes within 0.5 of, in front and nearer than max.
static int32_t dormant_on_ray(Vec3 o, Vec3 d, float max, float* dist) {
  // Same geometry as fac_aim_ray, but over the sleeping table, with one fixed radius and no use of
  // fac_ray_min.
  float hl2 = d.x * d.x + d.z * d.z;
  if (math_sqrt(hl2) < 0.01f) return -1;
  int32_t best = -1;
  float best_t = max;
  for (int32_t i = 0; i < fac_dormant_count && i < FAC_DORMANT_MAX; i++) {
    // Once woken, a machine is handled through battle_units, so its entry here must not stop the
    // ray a second time.
    if (fac_dormant_woken[i]) continue;
    const Unit* u = &fac_dormant[i];
    float t = ((u->pos_x - o.x) * d.x + (u->pos_z - o.z) * d.z) / hl2;
    if (t < 0.0f || t > best_t) continue;
    float ex = o.x + d.x * t - u->pos_x, ez = o.z + d.z * t - u->pos_z;
    if (ex * ex + ez * ez >= 0.25f) continue;
    float y = o.y + d.y * t;
    if (y <= 0.05f || y >= fac_kind_height(u->kind)) continue;
    best = i;
    best_t = t;
  }
  *dist = best_t;
  return best;
}

// The boss plate nearest the ray within 0.32, in front and before max; -1 none.
static int32_t plate_on_ray(const Unit* boss, Vec3 o, Vec3 d, float max) {
  int32_t best = -1;
  // Starts at the limit, so the first plate accepted already lies within 0.32. The choice goes to
  // the plate closest to the ray, not the one closest to the shooter.
  float best_e = 0.32f;
  for (int32_t p = 0; p < FAC_BOSS_PLATES; p++) {
    if (fac_boss_armour[p] <= 0.0f) continue;
    Vec3 q = vec3_sub(fac_boss_part_pos(boss, p), o);
    // The dot product is the distance along the ray only because d has unit length.
    float t = vec3_dot(q, d);
    if (t < 0.0f || t > max) continue;
    float e = vec3_length(vec3_sub(q, vec3_scale(d, t)));
    if (e < best_e) best_e = e, best = p;
  }
  return best;
}

// The caller sets the plate's strength to zero first, so the count of plates left does not include
// it. When none is left, the second notice replaces the first.
static void plate_broken(const Unit* boss, int32_t p) {
  Vec3 q = fac_boss_part_pos(boss, p);
  fac_particle_burst(2, q.x, q.y, q.z);
  fac_particle_burst(0, q.x, q.y, q.z);
  weapons_light_flash(q.x, q.y, q.z, 0.3f, 1.0f, 0.3f, 0.1f, 8.0f, 6.0f);
  int32_t left = 0;
  for (int32_t k = 0; k < FAC_BOSS_PLATES; k++) left += fac_boss_armour[k] > 0.0f;
  char16_t num[12];
  fmt_int_bounded(num, num + 12, left);
  notice(weapons_cat(2390), num, 3.0f);
  if (left == 0) {
    notice(weapons_cat(2391), u"", 3.0f);
    fac_boss_exposed = 1;
  }
  snd_noise(0.6f, 300.0f, 3000.0f, 0.4f);
}

// One unit hit by the player's shot; returns 1 for a head or plate hit.
static int32_t hit_unit(int32_t slot, int32_t n, float base, Vec3 eye, Vec3 dir, float t, float max, int32_t cls,
                        int32_t energy, int32_t first) {
  Unit* u = &battle_units[slot];
  Vec3 hp = vec3_add(eye, vec3_scale(dir, t));
  float height = fac_kind_height(u->kind);
  bool boss = slot == fac_boss_slot;
  // Units behind the first take three quarters of the damage.
  float damage = n == 0 ? base : 0.75f * base;
  int32_t head = 0, plate = -1;
  // The top fifth of the height is the head: on a unit 2 high, hits above 1.6 count double, or 1.5
  // times once the shot has pierced another. The boss has plates instead.
  if (!boss && hp.y > 0.8f * height) {
    head = 1;
    damage = base * (n == 0 ? 2.0f : 1.5f);
  }
  if (boss) {
    // Against the boss, the rule values are the damage at base 100. A base of 50 gives s = 0.5, so
    // a rule of 200 takes 100 points.
    float s = base * (n == 0 ? 0.01f : 0.0075f);
    plate = plate_on_ray(u, eye, dir, max);
    if (plate >= 0) {
      // A plate hit counts twice: rule 259 wears down the plate and rule 258 takes the boss's
      // health.
      fac_boss_armour[plate] -= s * (float)fac_rule_at_least(259, 1);
      damage = s * (float)fac_rule_at_least(258, 1);
      if (fac_boss_armour[plate] <= 0.0f) {
        fac_boss_armour[plate] = 0.0f;
        plate_broken(u, plate);
      }
    } else if (!fac_boss_exposed) {
      // While plates stand, a shot between them uses rule 257, whose floor is 0, so the body may
      // be set to take nothing.
      damage = s * (float)fac_rule_at_least(257, 0);
    } else {
      damage = s * (float)fac_rule_at_least(258, 1);
    }
  }
  fac_register_hit(slot, damage, plate);
  fx_hit_note(slot, math_atan2(dir.x, dir.z), cls == 1 || head ? 1.5f : cls == 2 ? 1.7f : 0.75f);
  u->hit_flash = 1.0f;
  fac_shot_damage[slot] += damage;
  int32_t special = head || plate >= 0;
  fac_hit_marker = special ? 0.45f : 0.2f;
  fac_particle_burst(7, hp.x, hp.y, hp.z);
  // One sound and one text per shot, however many pellets or units it strikes.
  if (first) {
    fac_impact_sound(hp, 2, energy);
    snd_voice_start(WAVEFORM_HISS, 0.0f, 0.0f, 0.02f, 0.3f, 6500.0f, 4500.0f, 0.0f);
    if (special) {
      snd_tone(3200.0f, 3100.0f, 0.2f, 0.18f, WAVEFORM_SINE);
      snd_tone(4800.0f, 4700.0f, 0.14f, 0.1f, WAVEFORM_SINE);
      fx_text_add(vec3_make(u->pos_x, height + 0.3f, u->pos_z), weapons_cat(head ? 2392 : 2393), 1.0f, 0.85f, 0.3f);
    }
  }
  FacEnemyAi* ai = &fac_enemy_ai[slot];
  // The last four hits are kept in a small ring, the oldest being overwritten.
  int32_t k = (int32_t)((uint32_t)ai->hit_count % 4u);
  // Stored relative to the unit's facing, so the hit stays on the same side when the unit turns.
  ai->hit_angle[k] = math_wrap_angle(math_atan2(dir.x, dir.z) - u->facing);
  ai->hit_height[k] = hp.y;
  ai->hit_time[k] = game_time;
  ai->hit_count++;
  if (!boss) {
    // The push grows with damage and reaches its limit of 0.35 at about 58 points.
    float push = math_fmin(0.35f, 0.006f * damage);
    float hl = math_sqrt(dir.x * dir.x + dir.z * dir.z);
    if (hl > 1e-4f) {
      float nx = u->pos_x + dir.x / hl * push, nz = u->pos_z + dir.z / hl * push;
      // The step is taken only where the unit has room to stand, so hits cannot drive it into a
      // wall or box.
      if (fac_is_free(nx, nz, 0.0f, fac_unit_radius(u->kind))) u->pos_x = nx, u->pos_z = nz;
    }
    ai->attack_timer += 0.12f;
    ai->aim *= 0.5f;
  }
  if (u->alive && u->hp < 1 && fac_is_host()) fac_kill_enemy(slot);
  return special;
}

// Fires once if the delay has run out and the run is in state 0. Melee ends early with one short
// aim ray; other weapons send each pellet to the wall first, then look for units before that wall,
// and last treat the surface. Rays start at the eye, so shots land where the view points.
void fac_fire_weapon(float dt) {
  (void)dt;
  if (fac_fire_delay > 0.0f || fac_state != 0) return;
  int32_t w = fac_weapon_slot >= 0 && fac_weapon_slot < FAC_ITEMS ? fac_weapon_slot : 4;
  int32_t cls = item_class(w);
  if (cls != 3 && fac_ammo[w] < 1) {
    snd_tone(160.0f, 120.0f, 0.08f, 0.12f, WAVEFORM_SQUARE);
    // An empty weapon clicks, and the delay keeps a held trigger from clicking on each frame.
    fac_fire_delay = 0.3f;
    return;
  }
  fac_fire_delay = fac_fire_interval(w);
  if (cls != 3) fac_ammo[w]--;
  float D, D2;
  fac_shot_damages(w, &D, &D2);
  Vec3 eye = fac_eye_pos(), fwd = fac_view_dir();
  // side and up span the plane across the view, used for both the muzzle offset and the scatter.
  Vec3 side = vec3_normalize(vec3_cross(fwd, vec3_make(0.0f, 1.0f, 0.0f)));
  Vec3 up = vec3_cross(side, fwd);
  float hand = cfg_factory_option ? -0.14f : 0.14f;
  // The muzzle is only the start of the drawn trail: ahead of the eye, a little low, and left or
  // right by the setting.
  Vec3 muzzle = vec3_add(vec3_add(eye, vec3_scale(fwd, 0.62f)), vec3_add(vec3_scale(up, -0.12f), vec3_scale(side, hand)));
  fac_weapon_kick = 1.0f;
  fac_player_pitch += cls == 2 ? 0.035f : cls == 1 ? 0.05f : 0.012f;
  int32_t style = fac_shot_style(w);
  int32_t energy = style >= 3, flame = style == 5;
  const ItemType* it = item_row(w);
  float sr = energy ? it->r * 1.6f : 1.0f, sg = energy ? it->g * 1.6f : 0.75f, sb = energy ? it->b * 1.6f : 0.35f;
  int32_t pellets = cls == 1 ? 7 : 1;
  fire_sound(w, style);
  fac_recoil_kick += cls == 1 ? 0.05f : cls == 2 ? 0.04f : 0.016f;
  float r = rng_next();
  fac_player_yaw += (cls == 1 ? 0.02f : 0.008f) * (r - 0.5f);
  if (cls == 1) cam_shake = math_fmin(1.0f, cam_shake + 0.12f);
  if (cls == 3) {
    float dist;
    // Class 3 reaches 1.9 units and registers its damage directly, without the head zone, pushing
    // or fall-off of hit_unit.
    int32_t slot = fac_aim_ray(eye, fwd, 1.9f, &dist);
    if (slot < 0) {
      snd_reload();
      return;
    }
    fac_register_hit(slot, D, -1);
    fac_hit_marker = 0.25f;
    battle_units[slot].hit_flash = 1.0f;
    Vec3 p = vec3_add(eye, vec3_scale(fwd, dist));
    fac_particle_burst(9, p.x, p.y, p.z);
    if (battle_units[slot].alive && battle_units[slot].hp < 1 && fac_is_host()) fac_kill_enemy(slot);
    return;
  }
  fx_muzzle_start(40, w, 1, 0.1f);
  // Cleared before the pellets, because hit_unit adds to these sums and the numbers are drawn
  // after the last pellet.
  for (int32_t i = 0; i < BATTLE_UNIT_SLOTS; i++) fac_shot_damage[i] = 0.0f;
  int32_t any_unit_hit = 0;
  for (int32_t pellet = 0; pellet < pellets; pellet++) {
    float width = fac_spread_width(cls, fac_aim);
    float r1 = rng_next();
    float r2 = rng_next();
    Vec3 dir = vec3_normalize(
        vec3_add(fwd, vec3_add(vec3_scale(up, (r1 - 0.5f) * width), vec3_scale(side, (r2 - 0.5f) * width))));
    float range = cls == 2 || w == 6 ? 160.0f : 90.0f;
    Vec3 point, normal;
    // The wall distance found here limits every later search of this pellet, so machines behind
    // walls are not struck.
    fac_ray_cast(eye, dir, range, &point, &normal);
    // Kept because the calls below may change fac_ray_box before the surface is treated.
    int32_t box = fac_ray_box;
    float wall = vec3_length(vec3_sub(point, eye));
    fac_ray_min = 0.0f;
    float udist;
    int32_t slot = fac_aim_ray(eye, dir, wall, &udist);
    float ddist;
    // A sleeping machine matters only if it is no farther than the unit already found.
    int32_t sleeper = dormant_on_ray(eye, dir, slot >= 0 ? udist : wall, &ddist);
    if (sleeper >= 0 && fac_is_host()) {
      int32_t woken = fac_wake_machine(sleeper, 1);
      // The shot then strikes the woken machine in its new slot. If waking fails, the earlier
      // target stands.
      if (woken >= 0) slot = woken, udist = ddist;
    }
    // Flames reach 6.5 units; a unit beyond is dropped and the jet is drawn no longer than that.
    if (flame && slot >= 0 && udist > 6.5f) slot = -1;
    float end_d = slot >= 0 ? udist : wall;
    if (flame) end_d = math_fmin(end_d, 6.5f);
    Vec3 end = vec3_add(eye, vec3_scale(dir, end_d));
    if (flame) {
      for (int32_t k = 1; k <= 8; k++) {
        float f = (float)k / 8.0f, fk = (float)k;
        Vec3 p = vec3_lerp(muzzle, &end, f);
        float pos[3] = {p.x, p.y, p.z};
        fx_particles_spawn(pos, 2, 0.5f + 0.1f * fk, 0.25f + 0.04f * fk, 0.05f + 0.006f * fk, 1.0f, 0.45f + 0.03f * fk,
                           0.08f, 6.0f, -1.5f);
      }
    } else {
      fx_tracer_add(muzzle, &end, style, sr, sg, sb, fac_tracer_life(style));
    }
    int32_t hits = 0;
    // Class 2 pierces up to four units; other classes stop at the first.
    for (int32_t n = 0; slot >= 0 && n < (cls == 2 ? 4 : 1); n++) {
      // A flame shot deals a fifth of D. Fall-off is taken anew at the distance of each unit.
      float base = D * (flame ? 0.2f : 1.0f) * fac_falloff(cls, udist);
      hit_unit(slot, n, base, eye, dir, udist, wall, cls, energy, !any_unit_hit);
      any_unit_hit = 1;
      hits++;
      if (cls != 2) break;
      // Starts the next search 0.6 behind the unit just struck, so it is not found again: after a
      // hit at 12, the search begins at 12.6.
      fac_ray_min = udist + 0.6f;
      slot = fac_aim_ray(eye, dir, wall, &udist);
    }
    fac_ray_min = 0.0f;
    // Flames leave no marks and do not damage boxes.
    if (flame) continue;
    fac_ray_box = box;
    if (hits == 0) {
      // A box struck directly takes the full D of the ray, without fall-off.
      if (box >= 0) fac_damage_box(box, D);
      if (!energy) {
        fac_particle_burst(5, point.x, point.y, point.z);
        fac_particle_burst(6, point.x, point.y, point.z);
      } else {
        float pos[3] = {point.x, point.y, point.z};
        fx_particles_spawn(pos, 7, 2.0f, 0.35f, 0.03f, sr, sg, sb, 4.0f, 4.0f);
      }
      // Restored because the mark below takes its box from this global, and breaking the box may
      // have set off a chain.
      fac_ray_box = box;
      fac_add_mark(point.x, point.y, point.z, energy ? FAC_MARK_ENERGY : surface_kind(point, box, normal), normal);
      // Only the first pellet makes a sound and a flash, so a seven-pellet shot is not seven times
      // as loud.
      if (pellet == 0) {
        int32_t kind = 0;
        if (box >= 0) {
          kind = fac_boxes[box].type == FAC_BOX_CRATE ? 3 : 1;
        } else if (normal.y == 0.0f) {
          int32_t cx = fac_walk_cell(point.x), cz = fac_walk_cell(point.z);
          kind = fac_cell_walkable(cx, cz) && fac_room_grid[cz * FAC_GRID + cx] != 0 ? 1 : 0;
        }
        fac_impact_sound(point, kind, energy);
        weapons_light_flash(point.x, point.y, point.z, 0.05f, sr, sg, sb, 3.0f, 4.0f);
      }
    } else if (cls == 2 && box >= 0) {
      // A box behind pierced units takes the halved damage.
      fac_damage_box(box, D2);
      fac_ray_box = box;
      fac_add_mark(point.x, point.y, point.z, energy ? FAC_MARK_ENERGY : surface_kind(point, box, normal), normal);
    }
  }
  int32_t n = math_imin(battle_unit_count, BATTLE_UNIT_SLOTS);
  for (int32_t i = 0; i < n; i++) {
    // Sums below one point are not shown.
    if (fac_shot_damage[i] < 1.0f) continue;
    char16_t text[16] = u"-";
    // The minus sign stays at the front and the digits are written after it.
    fmt_int_bounded(text + 1, text + 16, math_round_int(fac_shot_damage[i]));
    const Unit* u = &battle_units[i];
    fx_text_add(vec3_make(u->pos_x, fac_kind_height(u->kind) + 0.5f, u->pos_z), text, 0.8f, 1.0f, 0.8f);
  }
}

// ---- pickups and keys ----

void fac_give_weapon_rounds(int32_t item) {
  // Twice what an ammunition pickup gives a weapon of the same class: 16, 8 or 60 against 8, 4 or
  // 30.
  if (item < 0 || item >= FAC_ITEMS) return;
  int32_t cls = item_class(item);
  fac_ammo[item] += cls == 1 ? 16 : cls == 2 ? 8 : 60;
}

// Since 5 and 6 share no factor, six keys in a row get six different labels, and the seed only
// shifts the order. With seed 32, keys 0, 1 and 2 get labels 2, 1 and 0.
int32_t fac_key_label(int32_t k) { return (int32_t)(((uint32_t)(5 * k) + fac_seed / 16u) % 6u); }

int32_t fac_key_reward(int32_t k) {
  int32_t label = fac_key_label(k);
  // Growth and factor are server values of any size: the product is held at the ends of 64 bits,
  // far beyond the reward's own bounds.
  int64_t v = math_mul_held((int64_t)k * fac_rule(267) + 10, fac_rule(268 + label)) / 10;
  if (v > 1000000) v = 1000000;
  // A key is worth at least 1, even if the server values are zero or negative.
  return v < 1 ? 1 : (int32_t)v;
}

static void take_pickup(FacPickup* p) {
  p->taken = 1;
  char16_t buf[FAC_NOTICE_UNITS];
  char16_t* end = buf + FAC_NOTICE_UNITS;
  char16_t* q = wstr_copy_bounded(buf, end, u"+ ");
  switch (p->kind) {
    case FAC_PICKUP_WEAPON: {
      int32_t item = p->value < FAC_ITEMS ? p->value : 4;
      int32_t have = 0;
      for (int32_t i = 0; i < fac_carried_count && i < FAC_CARRIED_MAX; i++) have |= fac_carried[i] == item;
      // A weapon already carried, or one with no place left, adds only its rounds. A new one is
      // taken into the hand at once.
      if (!have && fac_carried_count < FAC_CARRIED_MAX) {
        fac_carried[fac_carried_count++] = item;
        fac_weapon_slot = item;
      }
      fac_give_weapon_rounds(item);
      wstr_copy_bounded(q, end, item_row(item)->name);
      snd_tone(500.0f, 1000.0f, 0.12f, 0.25f, WAVEFORM_SQUARE);
      break;
    }
    case FAC_PICKUP_HEALTH:
      fac_health = math_fmin(100.0f, fac_health + 35.0f);
      wstr_copy_bounded(q, end, weapons_cat(2400));
      snd_tone(700.0f, 1400.0f, 0.2f, 0.2f, WAVEFORM_SINE);
      break;
    case FAC_PICKUP_AMMO:
      // Every carried weapon gets rounds, not just the one in hand.
      for (int32_t i = 0; i < fac_carried_count && i < FAC_CARRIED_MAX; i++) {
        int32_t item = fac_carried[i];
        if (item < 0 || item >= FAC_ITEMS) continue;
        int32_t cls = item_class(item);
        fac_ammo[item] += cls == 1 ? 8 : cls == 2 ? 4 : 30;
      }
      wstr_copy_bounded(q, end, weapons_cat(2403));
      snd_tone(400.0f, 800.0f, 0.1f, 0.2f, WAVEFORM_SQUARE);
      break;
    default: {  // a key
      int32_t k = p->value;
      // The mask holds keys 0 to 30, which keeps the shift clear of the sign bit.
      if (k < 31) fac_keys_found |= 1 << k;
      int32_t reward = fac_key_reward(k), share = reward;
      if (fac_coop_on && fac_player_count > 1) {
        int32_t n = fac_player_count;
        // The finder keeps the remainder of the division: 100 among three players gives the others
        // 33 each and the finder 34, so nothing is lost.
        share = reward - (reward / n) * (n - 1);
        fac_coop_send_key(k, reward / n);
      }
      // Starts again at the beginning of the buffer, replacing the plus sign written above.
      q = wstr_copy_bounded(buf, end, weapons_cat(2401));
      q = wstr_copy_bounded(q, end, weapons_cat(2394 + fac_key_label(k)));
      q = wstr_copy_bounded(q, end, u" +");
      q = fmt_int_bounded(q, end, share);
      wstr_copy_bounded(q, end, weapons_cat(2402));
      snd_tone(520.0f, 1040.0f, 0.15f, 0.22f, WAVEFORM_SINE);
      snd_tone(780.0f, 780.0f, 0.12f, 0.18f, WAVEFORM_SINE);
      break;
    }
  }
  notice(buf, u"", 3.0f);
}

void fac_update_pickups() {
  fac_focus_pickup = -1;
  for (int32_t i = 0; i < fac_pickup_count && i < FAC_PICKUPS_MAX; i++) {
    FacPickup* p = &fac_pickups[i];
    if (p->taken) continue;
    // Reach is the sum of both axis distances, a diamond of 1.1 units, so diagonal reach is
    // shorter than straight.
    if (math_fabs(p->x - fac_player_x) + math_fabs(p->z - fac_player_z) > 1.1f) continue;
    // At full health the pickup stays where it is for later.
    if (p->kind == FAC_PICKUP_HEALTH && fac_health >= 100.0f) continue;
    if (p->kind == FAC_PICKUP_WEAPON) {
      int32_t have = 0;
      for (int32_t k = 0; k < fac_carried_count && k < FAC_CARRIED_MAX; k++) have |= fac_carried[k] == p->value;
      // A third weapon is not picked up by walking over it but only offered through
      // fac_focus_pickup; if several are in reach, the last in the table is kept. A weapon already
      // carried passes, for its rounds.
      if (!have && fac_carried_count >= 2) {
        fac_focus_pickup = i;
        continue;
      }
    }
    take_pickup(p);
  }
}
