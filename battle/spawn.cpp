// Bringing units into the 40 slots: machines with level scaling and their elite and trait
// rolls, escorted persons, units a soldier deploys, fresh recruits for the roster, and the
// loot a destroyed unit leaves behind.
#include "app/app_main.h"
#include "app/update.h"
#include "battle/abilities.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/net.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "world/encounter.h"

#include <cstring>

// A slot for a new unit: the next unused one, else the last machine wreck whose fall ended
// more than 3 s ago; -1 when there is none. Squad slots and bodies of the player's side are
// never taken.
static int32_t take_slot() {
  if (battle_unit_count < BATTLE_UNIT_SLOTS) return battle_unit_count++;
  int32_t found = -1;
  for (int32_t i = math_imax(0, battle_squad_count); i < BATTLE_UNIT_SLOTS; i++) {
    const Unit& u = battle_units[i];
    if (u.side != 0 && !u.alive && u.dead_time > 3.0f) found = i;
  }
  return found;
}

// A new occupant of a slot starts clean: nothing of the wreck that lay there before (its
// burning, marks, links, modifiers, who saw it and what it saw) carries over.
static void slot_reset(int32_t slot) {
  std::memset(&battle_units[slot], 0, sizeof battle_units[slot]);
  fx_muzzle_clear(slot);
  unit_ambush_count[slot] = 0;
  unit_turn_bits[slot] = 0;
  unit_reveal_bits[slot] = 0;
  unit_heard_bits[slot] = 0;
  unit_seen_before[slot] = 0;
  unit_shred[slot] = 0;
  unit_escorted[slot] = 0;
  unit_slot_gear_grade[slot] = 0;
  unit_slot_modules[slot][0] = unit_slot_modules[slot][1] = 0;
  unit_slot_perk[slot] = 0;
  unit_slot_row[slot] = -1;
  unit_perk_primed[slot] = unit_perk_sprint[slot] = unit_perk_countdown[slot] = 0;
  for (int32_t k = 0; k < UNIT_MODIFIERS; k++) unit_modifiers[slot][k] = 0.0;
  for (int32_t i = 0; i < BATTLE_UNIT_SLOTS; i++) {
    battle_visibility[slot][i] = battle_visibility[i][slot] = 0;
    // Links from other units to the old occupant are dropped with it.
    if (unit_carrier_link[i] == slot + 1) unit_carrier_link[i] = 0;
    if (unit_lookat_link[i] == slot + 1) unit_lookat_link[i] = 0;
  }
  battle_unit_flash[slot] = 0.0f;
  ai_alarm_flag[slot] = 0;
  ai_upkeep_stamp[slot] = -1;
  battle_slot_clear_marks(slot);
}

static void place_on_cell(Unit* u, int32_t x, int32_t y) {
  u->cell_x = u->dest_x = x;
  u->cell_y = u->dest_y = y;
  u->pos_x = (float)x + 0.5f;
  u->pos_z = (float)y + 0.5f;
}

static int32_t cell_on_ground(int32_t x, int32_t y) { return bmap_level(x, y) == 0 && bmap_ramp(x, y) == 0; }

// The requested cell unless it is raised and the kind does not fit there (callers choose
// free cells, and a transport's riders stand on the cells their car covers); else the first
// free ground cell on the square rings of radius 1..7 around it (rows top to bottom, columns
// left to right); the requested cell when none is found.
static void pick_spawn_cell(int32_t kind, int32_t x, int32_t y, int32_t* out_x, int32_t* out_y) {
  *out_x = x;
  *out_y = y;
  if (unit_fits_raised_cell(kind) || cell_on_ground(x, y)) return;
  for (int32_t r = 1; r <= 7; r++) {
    for (int32_t dy = -r; dy <= r; dy++) {
      for (int32_t dx = -r; dx <= r; dx++) {
        if (math_iabs(dx) != r && math_iabs(dy) != r) continue;
        int32_t cx = x + dx, cy = y + dy;
        if (bmap_cell_free(cx, cy) && cell_on_ground(cx, cy)) {
          *out_x = cx;
          *out_y = cy;
          return;
        }
      }
    }
  }
}

void unit_face_point(Unit* unit, float x, float z) {
  unit->facing_target = math_atan2(x - unit->pos_x, z - unit->pos_z);
}

void unit_trait_roll(int32_t slot) {
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
  unit_trait[slot] = 0;
  unit_carrier_link[slot] = 0;
  unit_lookat_link[slot] = 0;
  unit_ride_link[slot] = 0;
  Unit* u = &battle_units[slot];
  int32_t k = u->kind;
  if (battle_duel || battle_special_mode || unit_kind_is_soldier(k) || unit_kind_is_vehicle(k)) return;
  if (k == 8 || k == 9 || k == 13 || k == 17 || k == 21 || k == 22) return;
  uint32_t h = (uint32_t)base_campaign_level * 683129967u - (uint32_t)battle_difficulty_level() * 776508287u +
               (uint32_t)battle_world_map * 1401181143u;
  h ^= (uint32_t)u->cell_x * 73856093u;
  h ^= (uint32_t)u->cell_y * 19349663u;
  h ^= (uint32_t)k * 83492791u;
  h ^= h >> 16;
  h *= 2146121005u;
  h ^= h >> 15;
  unit_trait[slot] = (uint8_t)(h % 3u);
  if (unit_trait[slot] == 1) u->max_hp += math_imax(1, u->max_hp * data_rules[1179] / 100);
  else if (unit_trait[slot] == 2) u->accuracy += data_rules[1180];
}

Unit* unit_spawn(int32_t kind, int32_t x, int32_t y, int32_t tag, int32_t alerted) {
  if (kind < 0 || kind > UNIT_KIND_MAX) return nullptr;
  int32_t slot = take_slot();
  if (slot < 0) return nullptr;
  slot_reset(slot);
  Unit* u = &battle_units[slot];
  u->kind = kind;
  u->weapon = unit_type_weapon_item(kind);
  u->item2 = -1;
  u->side = 1;
  u->alive = 1;
  u->look = tag;
  u->name = data_unit_types[kind].name;
  u->alerted = alerted;
  // Off the map until its cell is chosen, so that it does not stand in its own way.
  u->cell_x = u->dest_x = u->cell_y = u->dest_y = -1;

  int32_t level = battle_difficulty_level();
  u->grenades = level > 4 && (kind == 5 || kind == 7 || kind == 11 || kind == 16 || kind == 23) ? 1 : 0;
  int32_t hp = unit_type_hp(kind);
  if (kind != 9) hp += (level - 1) / 3;
  u->hp = u->max_hp = hp;
  u->accuracy = unit_type_accuracy(kind) + (math_imin(level - 1, 14) * 9) / 10;
  u->mobility = data_unit_types[kind].mobility;
  u->ammo = unit_item_magazine(u->weapon);

  int32_t cx, cy;
  pick_spawn_cell(kind, x, y, &cx, &cy);
  place_on_cell(u, cx, cy);
  // Machines arrive looking toward the squad's landing row.
  u->facing = u->facing_target = math_atan2((float)(12 - cx), (float)(1 - cy));

  unit_trait_roll(slot);

  if (kind != 9 && kind != 13 && !unit_kind_is_vehicle(kind) && !base_event_active(8)) {
    float chance = math_clamp((float)(level - 4) * 0.03f, 0.0f, 0.5f);
    if (base_event_active(10)) chance += 0.3f;
    if (battle_machine_mix == 5) chance += 0.45f;
    if (rng_next() < chance) {
      u->level = 1;
      u->accuracy += 8;
      u->max_hp = u->max_hp + u->max_hp / 2;
      u->hp = u->max_hp;
    }
  }

  if (!battle_duel && !battle_special_mode && !unit_kind_is_soldier(kind) && tag != 71) {
    u->max_hp = u->hp = math_imax(1, u->max_hp * (100 + battle_enemy_hp_percent) / 100);
  }
  return u;
}

Unit* unit_spawn_special(int32_t x, int32_t y, int32_t kind, const char16_t* name) {
  if (kind < 0 || kind > UNIT_KIND_MAX) return nullptr;
  int32_t slot = take_slot();
  if (slot < 0) return nullptr;
  slot_reset(slot);
  Unit* u = &battle_units[slot];
  u->kind = kind;
  u->side = 0;
  u->alive = 1;
  u->alerted = 1;
  u->item2 = -1;
  // Escorted persons carry the item that cannot attack.
  u->weapon = kind == 8 || kind == 17 ? 17 : unit_type_weapon_item(kind);
  u->hp = u->max_hp = unit_type_hp(kind);
  u->accuracy = unit_type_accuracy(kind);
  u->mobility = data_unit_types[kind].mobility;
  u->ammo = unit_item_magazine(u->weapon);
  u->name = name ? name : data_unit_types[kind].name;
  place_on_cell(u, x, y);
  unit_escorted[slot] = 1;
  unit_trait[slot] = unit_carrier_link[slot] = unit_lookat_link[slot] = unit_ride_link[slot] = 0;
  return u;
}

Unit* unit_spawn_deployable(int32_t kind, int32_t x, int32_t y, int32_t owner) {
  if ((kind != 21 && kind != 22) || battle_unit_count >= BATTLE_UNIT_SLOTS) return nullptr;
  const Unit* from = owner >= 0 && owner < battle_unit_count ? &battle_units[owner] : nullptr;
  Unit* u = unit_spawn_special(x, y, kind, data_unit_types[kind].name);
  if (!u) return nullptr;
  int32_t slot = unit_index_of(u);
  int32_t force = battle_enemy_level();
  u->side = from ? from->side : 0;
  u->weapon = kind + 11;
  u->max_hp = u->hp = data_unit_types[kind].hp + force / 2;
  u->accuracy = data_unit_types[kind].accuracy + force;
  u->ammo = unit_item_magazine(u->weapon);
  u->ap = kind == 21 ? 2 : 0;
  u->overwatch = kind == 22 ? 1 : 0;
  if (from) {
    if (owner < battle_squad_count && unit_slot_row[owner] >= 0 && unit_slot_row[owner] < 31) {
      battle_deployed_mask |= 1 << unit_slot_row[owner];
    }
    u->facing = u->facing_target = from->facing;
    if (from->kind == kind - 2) {
      int32_t hp = squad_skill_bonus(from, 23);
      u->hp += hp;
      u->max_hp += hp;
      u->accuracy += squad_skill_bonus(from, 24);
      u->charges = squad_skill_bonus(from, 25);
      u->max_hp = u->hp = math_percent_bonus(u->max_hp, unit_modifier(from, 18));
      u->accuracy += math_clamp_count(unit_modifier(from, 19));
      for (int32_t k = 0; k < UNIT_MODIFIERS; k++) unit_modifiers[slot][k] = 0.0;
      unit_modifiers[slot][2] = unit_modifiers[owner][19];
      unit_modifiers[slot][4] = unit_modifiers[owner][20];
      unit_perk_deploy_traits(from, u);
    }
  }
  float at[3] = {u->pos_x, 0.8f, u->pos_z};
  fx_particles_spawn(at, 22, 3.0f, 0.6f, 0.06f, 0.45f, 0.85f, 1.0f, 2.0f, 3.0f);
  snd_tone(300.0f, 900.0f, 0.3f, 0.4f, 0);
  battle_update_vision();
  battle_wake_group();
  return u;
}

void unit_init_recruit(Unit* record, int32_t kind) {
  std::memset(record, 0, sizeof *record);
  record->kind = kind;
  if (kind >= 0 && kind <= UNIT_KIND_MAX) {
    record->max_hp = data_unit_types[kind].hp;
    record->accuracy = data_unit_types[kind].accuracy;
    record->mobility = data_unit_types[kind].mobility;
  }
  record->item2 = -1;
  int32_t n = unit_recruit_counter++;
  // The counter only grows; a wrapped counter still names a valid slot.
  int32_t slot = (int32_t)((uint32_t)n % SQUAD_NAME_COUNT);
  record->name_index = slot;
  record->name = squad_name_table[slot];
  record->weapon = kind >= 0 && kind <= 3 ? kind : (kind == 25 ? 1 : kind + 11);
}

// ---- loot ----------------------------------------------------------------------------------

static LootDrop* loot_add(const Unit* u) {
  if (battle_loot_count >= BATTLE_LOOT_MAX) return nullptr;
  LootDrop* d = &battle_loot[battle_loot_count++];
  d->cell_x = u->cell_x;
  d->cell_y = u->cell_y;
  d->kind = LOOT_ITEM;
  d->value = 0;
  d->time = game_time;
  return d;
}

// In the online world a machine's item may become a piece of shop equipment of a tier the
// enemies could carry.
static int32_t equipment_swap(const Unit* u, int32_t item) {
  if (!wmode || !online_mode || unit_kind_is_soldier(u->kind)) return item;
  if (rng_next() >= 0.3f || !data_shop_rows_on()) return item;
  int32_t rows[14], n = 0;
  int32_t top = battle_enemy_level() + 1;
  for (int32_t row = 40; row <= 53; row++) {
    int32_t tier = item_equip_stat(row, 12);
    if (tier >= 1 && tier <= 10 && tier <= top) rows[n++] = row;
  }
  if (n == 0) return item;
  return rows[rng_int(n)];
}

void battle_drop_loot(const Unit* u) {
  if (battle_duel || (wmode && world_encounter_kind == 7) || battle_loot_count >= BATTLE_LOOT_MAX) return;
  int32_t kind = u->kind;
  float r = rng_next();
  LootDrop* d = loot_add(u);
  if (unit_kind_has_bonus_drop(kind) && (kind == 9 || rng_next() * 100.0f < (float)data_rules[296])) {
    d->kind = LOOT_BONUS;
    d->value = kind == 9 ? math_imax(1, data_rules[297]) : 1;
    if (kind != 9) return;
    d = loot_add(u);
    if (!d) return;
    r = rng_next();
  }
  if (kind == 9) {
    d->kind = LOOT_ITEM;
    d->value = 11;
    return;
  }
  bool elite = !unit_kind_is_soldier(kind) && u->level > 0;
  float t = kind == 7 || kind == 16 || elite ? 0.64f : 0.34f;
  if (r >= 0.8f) {
    battle_loot_count--;  // no drop: the record is taken back
    return;
  }
  if (r >= t) {
    d->kind = LOOT_MONEY;
    d->value = 8 + rng_int(9);
    return;
  }
  int32_t item;
  switch (kind) {
    case 4: item = 10; break;
    case 5: case 11: item = 7; break;
    case 6: case 23: item = 8; break;
    case 10: item = 25; break;
    case 14: item = 26; break;
    case 15: item = 27; break;
    case 16: case 24: item = 28; break;
    case 13:
      d->kind = LOOT_MONEY;
      d->value = 10;
      return;
    default:
      if (unit_kind_is_soldier(kind)) item = item_is_stockable(u->weapon) ? u->weapon : 4;
      else item = 9;
      break;
  }
  d->kind = LOOT_ITEM;
  d->value = equipment_swap(u, item);
}
