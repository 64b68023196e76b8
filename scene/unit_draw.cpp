// The unit drawer: where one battle unit stands and how it is shown (ground height with the
// step-down smoothing, the landing drop, the hit reaction, the death fall and collapse, the
// elite halo and rank chevrons), then the model that draws it.
#include "scene/unit_draw.h"

#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "battle/combat.h"
#include "core/math.h"
#include "data/tables.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/figure.h"
#include "scene/fx.h"
#include "scene/machine.h"
#include "scene/soldier.h"
#include "squad/squad.h"

float draw_unit_scale = 1.0f;
float draw_hit_recoil = 0.0f;
float draw_hit_jolt = 0.0f;

namespace {

int32_t unit_draw_slot_of(const Unit* u) {
  ptrdiff_t i = u - battle_units;
  return (i >= 0 && i < BATTLE_UNIT_SLOTS) ? (int32_t)i : -1;
}

// Persons: the soldier kinds and the civilian (kind 8).
int32_t is_person(int32_t kind) { return unit_kind_is_soldier(kind) || kind == 8; }

// The landing keeps a unit out of sight: a squad member before its line-up time, and (outside
// the line-up) a unit of the player's side beyond the squad, standing in the deployment rows,
// until 0.4 s after the last squad member's line-up time.
int32_t hidden_by_landing(const Unit* u, int32_t slot) {
  float t = battle_intro_timer;
  if (t <= 0.0f || u->side != 0 || slot < 0) return 0;
  if (slot < battle_squad_count) return t < unit_lineup_offset(slot);
  if (battle_lineup_mode || u->cell_y < 0 || u->cell_y > 2 || battle_squad_count <= 0) return 0;
  return t < unit_lineup_offset(battle_squad_count - 1) + 0.4f;
}

// The landing height of a unit of the player's side: the drop of a squad member in the
// line-up, otherwise a rise onto the ramp for units still behind the near edge.
float landing_height(const Unit* u, int32_t slot) {
  if (battle_intro_timer <= 0.0f || u->side != 0 || slot < 0) return 0.0f;
  if (battle_lineup_mode) return slot < battle_squad_count ? draw_unit_drop_height(slot) : 0.0f;
  return 0.44f * math_clamp((-0.6f - u->pos_z) * 0.6667f, 0.0f, 1.0f);
}

}  // namespace

float unit_model_scale(int32_t kind) {
  switch (kind) {
    case 7: return 1.28f;
    case 10:
    case 11: return 1.1f;
    case 16: return 1.45f;
    case 24: return 1.72f;
    default: return 1.02f;
  }
}

float draw_hit_amount(const Unit* unit) {
  int32_t slot = unit_draw_slot_of(unit);
  // A record with a time is set; the crit film's end clears every record.
  if (game_state != PLAY || slot < 0 || battle_hit_records[slot].time <= 0.0f) return 0.0f;
  float x = game_time - battle_hit_records[slot].time;
  if (x < 0.0f || x >= 0.65f) return 0.0f;
  return (1.0f - math_smoothstep(0.12f, 0.65f, x)) * math_smoothstep(0.0f, 0.08f, x);
}

void draw_hit_reaction(const Unit* unit) {
  draw_hit_recoil = draw_hit_jolt = 0.0f;
  float a = draw_hit_amount(unit);
  if (a == 0.0f) return;
  const UnitHitRecord* r = &battle_hit_records[unit_draw_slot_of(unit)];
  if (unit->kind == 30) {
    float y = r->direction - unit->facing;
    float s = a * r->shake;
    mdl_translate(math_sin(y) * s, 0.0f, math_cos(y) * s);
    mdl_rotate_y(y);
    mdl_rotate_x(0.7f * s);
    mdl_rotate_y(-y);
    if (r->variant == 0) draw_hit_recoil = 0.32f * a;
    else if (r->variant == 1) mdl_rotate_y(0.16f * a);
    else draw_hit_jolt = a;
    return;
  }
  // Other kinds only recoil, from a critical hit (variant 0).
  if (r->variant == 0) draw_hit_recoil = 0.32f * a;
}

float draw_unit_drop_height(int32_t i) {
  float b = unit_lineup_offset(i);
  float t = battle_intro_timer;
  if (t < b) return 5.4f;
  float c = math_clamp(1.0f - (t - b) / 1.15f, 0.0f, 1.0f);
  return 5.4f * c * c * (3.0f - 2.0f * c);
}

int32_t draw_unit_carried_visible(const Unit* unit) {
  if (unit->kind != 30) return 0;
  int32_t slot = unit_draw_slot_of(unit);
  if (slot < 0) return 0;
  for (int32_t i = 0; i < battle_unit_count; i++) {
    if (unit_carrier_link[i] == slot + 1 && unit_visible_to_player(&battle_units[i])) return 1;
  }
  return 0;
}

void draw_unit(Unit* u) {
  if (!unit_visible_to_player(u) && !draw_unit_carried_visible(u)) return;
  if (u->kind == 17 || u->kind == 31 || u->kind == 32) return;
  int32_t slot = unit_draw_slot_of(u);
  if (hidden_by_landing(u, slot)) return;
  // In the base the slots are the roster's rows: a member still recovering from wounds is away.
  if (game_state == BASE && slot >= 0 && squad_recovery_left(slot) > 0) return;

  mdl_identity();
  // A hit flashes dimmer while the replay of a killing hit runs, and as bright as ever after it.
  mdl_glow = u->hit_flash > 0.0f ? u->hit_flash * (battle_crit_film_active() ? 0.12f : 0.8f) : 0.0f;
  mdl_seed = (float)u->kind;
  int32_t v = data_unit_variant(u);
  float f = (u->side != 0 && u->level) ? 1.07f : 1.0f;
  int32_t jointed = v == 0 && anim_type_has_pose(u->kind);
  int32_t heavy = u->kind == 7 || u->kind == 16 || u->kind == 24;
  int32_t mode = jointed ? (heavy ? ANIM_MODE_HEAVY : ANIM_MODE_HUMANOID) : ANIM_MODE_MACHINE;
  float scale = jointed ? unit_model_scale(u->kind) * f : f;
  draw_unit_scale = scale;
  draw_chest_valid = 0;
  draw_machine_anchor_valid = 0;
  UnitPose* pose = anim_unit_pose(u, v, mode, scale);
  float x = u->pos_x, z = u->pos_z;

  float h = landing_height(u, slot);
  mdl_translate(x, draw_unit_ground_ease(slot, bmap_ground_height(x, z)) + h, z);
  mdl_rotate_y(u->facing);
  draw_unit_base = mdl_matrix.translation;
  draw_hit_reaction(u);
  fx_unit_index = (game_state == PLAY || game_state == FAC) && slot >= 0 && u->alive ? slot : -1;

  if (u->kind == 30) {
    mdl_material_remap = 1;
    draw_machine_30(u);
  } else {
    int32_t person = is_person(u->kind);
    float c = 0.0f;
    if (!person && u->kind != 8 && !pose) {
      c = anim_ease_drop(u->dead_time, (u->kind == 6 || u->kind == 14 || u->kind == 21) ? 0.45f : 0.33f);
      if (v > 2 || u->kind == 9) c *= 2.0f;
      c = math_fmin(c, 1.0f);
    }
    if (u->dead_time <= 0.0f) c = 0.0f;
    draw_machine_collapse = c;
    float o = slot >= 0 ? unit_fall_offset[slot] : 0.0f;
    if (c > 0.0f) {
      if (u->kind == 6 || u->kind == 14 || u->kind == 21) {
        if (o >= 8.0f) o = 0.0f;
        float k = u->kind == 14 ? 1.35f : 1.2f;
        mdl_translate(0.3f * c * math_sin(o), k - c * (k - 0.26f), 0.3f * c * math_cos(o));
        mdl_rotate_y(o);
        mdl_rotate_x(c * (u->kind == 14 ? 1.3f : 0.6f));
        mdl_rotate_y(c * ((u->name_index & 1) ? 1.1f : -1.1f) - o);
        mdl_translate(0.0f, -k, 0.0f);
      } else if (v <= 2 && u->kind != 9 && u->kind != 26 && slot >= 0 && o < 8.0f) {
        float e = anim_ease_drop(math_fmax(0.0f, u->dead_time - 0.14f), 0.5f);
        mdl_translate(0.0f, 0.28f * e, 0.0f);
        mdl_rotate_y(o);
        mdl_rotate_x(1.35f * e);
        mdl_rotate_y(-o);
      }
    } else if (u->dead_time > 0.0f && !pose) {
      float e = anim_ease_drop(u->dead_time, 0.55f);
      if (u->kind == 6 || u->kind == 9 || u->kind == 21) {
        mdl_translate(0.0f, -1.05f * e, 0.0f);
      } else {
        mdl_translate(0.0f, 0.12f * e, -0.3f * e);
        mdl_rotate_x(-1.5f * e);
      }
    }
    if (u->dead_time > 0.0f && u->kind != 8 && u->weapon >= 0) anim_weapon_drop(u);

    if (u->side != 0 && u->level) {
      mdl_push();
      mdl_translate(0.0f, 0.03f, 0.0f);
      for (int32_t k = 0; k < 6; k++) {
        mdl_push();
        mdl_rotate_y(1.0471976f * (float)k);
        float gold[3] = {1.0f, 0.7f, 0.15f};
        float g = mdl_glow;
        mdl_glow = 1.6f;
        mdl_box_at(0.0f, 0.0f, 0.5f, 0.12f, 0.01f, 0.02f, 0.01f, gold, 5);
        mdl_glow = g;
        mdl_pop();
      }
      mdl_pop();
      mdl_scale(1.07f);
    }
    int32_t n = person ? unit_modifier_display(u) : 0;
    if (n >= 1) {
      int32_t marks = ((n - 1) % 5) + 1;
      for (int32_t k = 0; k < marks; k++) {
        mdl_glow_box_at(-0.3f, 1.35f + 0.065f * (float)k, 0.26f, 0.09f, 0.018f, 0.015f, 1.0f,
                        0.65f + 0.05f * (float)(n % 5), 0.12f, 1.5f);
      }
    }
    mdl_material_remap = person ? 0 : 1;
    if (game_state == PLAY) draw_armor_shred(u);
    if (!draw_machine(u, v)) {
      Mat34 base = mdl_matrix;
      draw_soldier(u, unit_model_scale(u->kind), heavy);
      if ((u->kind == 24 || u->kind == 11) && draw_chest_valid) {
        draw_chest_attach(draw_unit_scale);
        if (u->kind == 24) draw_shoulder_cannons(&unit_kind_colours[24]);
        else draw_riot_shield(&unit_kind_colours[11]);
      }
      mdl_matrix = base;
    }
  }
  draw_machine_trait_mark(u);
  fx_unit_index = -1;
  mdl_glow = 0.0f;
  mdl_seed = 0.0f;
  mdl_material_remap = 0;
  draw_machine_collapse = 0.0f;
  draw_hit_recoil = draw_hit_jolt = 0.0f;
  anim_pose_current = nullptr;
}
