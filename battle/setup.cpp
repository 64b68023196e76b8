// Battle set-up: the rules gate, the per-battle resets, the squad's slots and line-up, the
// objective and its points, the special units, the enemy budget and the groups bought from it,
// and the loot lying on the map at the start. Every random value comes from the game generator,
// whose state is kept in battle_rs, so the same state gives the same battle.
#include "battle/setup.h"
#include "world/world.h"
#include "net/net.h"
#include "battle/turns.h"

#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/abilities.h"
#include "battle/actions.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/duel.h"
#include "battle/grid.h"
#include "battle/loot.h"
#include "battle/mapgen.h"
#include "battle/operation.h"
#include "battle/orders.h"
#include "battle/result.h"
#include "battle/start.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "ui/notify.h"
#include "world/encounter.h"

ObjectivePoint battle_points[BATTLE_POINTS_MAX];
int32_t battle_bio = 0;
int32_t battle_obj = 0;
uint32_t battle_rs = 0;
int32_t battle_craft_mode = 0;
int32_t battle_machine_mix = 0;
int32_t battle_point_count = 0;
EnemyGroup battle_groups[BATTLE_GROUPS_MAX];
int32_t battle_group_count = 0;
int32_t battle_turn_limit = 0;
int32_t battle_exit_mode = 0;
int32_t battle_squad_rows[7];
int32_t battle_transport_placed = 0;
int32_t battle_enemies_placed = 0;
int32_t battle_budget_left = 0;
int32_t battle_vip_unit = -1;
int32_t battle_exit_unit = -1;
int32_t battle_kills_at_start = 0;
int32_t battle_flare = 0;
int32_t battle_flare_x = 0, battle_flare_y = 0;
int32_t battle_flare_ship_type = 0;
int32_t battle_mapgen_override = -1;
int32_t battle_slot_counters[40];
int32_t battle_trial_flags[2];
int32_t battle_trial_member = -1;

int32_t battle_has_mission() {
  if (!wmode) return battle_mission_type() != 0;
  return battle_world_mission != 0 || battle_gear_need != 0;
}

// Level names of the campaign live at 2900 + 16 k in the language block and the won battle's
// result text at 3400 + 27 k; the briefings the base shows sit in two runs of their own: levels 1
// to 8 from 3950, 66 units apart, and levels 9 to 18 from 7260, 68 units apart.
#define CL(name, brief, obj, pts, limit, map) \
  {data_text + (name), data_text + (brief), data_text + 3400 + 27 * ((name) - 2900) / 16, obj, pts, limit, map}
const CampaignLevel battle_campaign_levels[BATTLE_CAMPAIGN_ROWS] = {
    CL(2900, 3950, 0, 0, 0, 0),  CL(2916, 4016, 1, 1, 9, 5),  CL(2932, 4082, 6, 0, 7, 1),
    CL(2948, 4148, 2, 0, 0, 2),  CL(2964, 4214, 13, 0, 0, 3), CL(2980, 4280, 3, 0, 6, 1),
    CL(2996, 4346, 5, 3, 10, 5), CL(3012, 4412, 0, 0, 0, 6),  CL(3028, 7260, 8, 3, 0, 4),
    CL(3044, 7328, 12, 1, 0, 2), CL(3060, 7396, 1, 2, 13, 3), CL(3076, 7464, 9, 0, 0, 1),
    CL(3092, 7532, 2, 0, 0, 4),  CL(3108, 7600, 10, 0, 15, 3), CL(3124, 7668, 7, 0, 0, 5),
    CL(3140, 7736, 11, 2, 11, 0), CL(3156, 7804, 4, 0, 0, 7), CL(3172, 7872, 0, 0, 0, 0),
};
#undef CL

// Per objective 0..14: turn limit, points, point object code (0 none), exit mode, craft mode.
static const int8_t k_objectives[15][5] = {
    {0, 0, 0, 0, 0},  {9, 1, 5, 0, 0},  {0, 1, 6, 1, 0},  {6, 0, 0, 0, 0},  {0, 0, 0, 0, 0},
    {10, 3, 38, 0, 0}, {7, 0, 0, 0, 1}, {0, 0, 0, 2, 2},  {0, 3, 39, 1, 0}, {0, 0, 0, 0, 0},
    {15, 0, 0, 2, 0}, {11, 2, 0, 0, 0}, {0, 1, 40, 1, 0}, {0, 0, 0, 0, 0},  {5, 0, 0, 0, 0},
};
static const int8_t k_objective_cycle[13] = {0, 5, 12, 3, 9, 1, 11, 6, 2, 13, 10, 8, 7};
static const int8_t k_squad_columns[7] = {10, 12, 13, 15, 11, 14, 16};

static int32_t obj_row(int32_t obj, int32_t col) { return obj >= 0 && obj < 15 ? k_objectives[obj][col] : 0; }
int32_t battle_objective_turn_limit(int32_t obj) { return obj_row(obj, 0); }
int32_t battle_objective_points(int32_t obj) { return obj_row(obj, 1); }
int32_t battle_objective_code(int32_t obj) { return obj_row(obj, 2); }
int32_t battle_objective_exit_mode(int32_t obj) { return obj_row(obj, 3); }

// ---- the rules gate ----

int32_t duel_rules_load() {
  // Online the server sends the rules anew at every login: a battle waits until the three
  // blocks have come whole.
  if (online_mode && !(data_switch_flags[RULES_SECTION_BATTLE_CONST] && data_switch_flags[RULES_SECTION_COMBAT_CONST] &&
                       data_switch_flags[RULES_SECTION_BATTLE_OPTIONS]))
    return 0;
  if (data_rules[303] != 1 || data_rules[544] != 1 || data_rules[607] != 1) return 0;
  for (int32_t i = 0; i <= 5; i++) battle_rule_const[200 + i] = data_rules[607 + i];
  for (int32_t i = 0; i <= 62; i++) battle_rule_const[208 + i] = data_rules[544 + i];
  for (int32_t i = 0; i <= 198; i++) battle_rule_const[i] = data_rules[303 + i];
  return 1;
}

// ---- objective, budget and kinds ----

const CampaignLevel* battle_campaign_row() {
  int32_t level = math_imax(1, math_imin(base_campaign_level, BATTLE_CAMPAIGN_ROWS));
  return &battle_campaign_levels[level - 1];
}

const char16_t* battle_campaign_story_note(int32_t row) {
  if (row < 1 || row > BATTLE_CAMPAIGN_ROWS) return data_no_text;
  return battle_campaign_levels[row - 1].text2;
}

static const CampaignOffer* chosen_offer() {
  return base_offer_chosen >= 1 && base_offer_chosen <= 3 ? &base_offers[base_offer_chosen - 1] : nullptr;
}

const char16_t* battle_vip_name() {
  // Contracts, world battles and the endless levels escort the plain scientist; the campaign's
  // own levels name theirs.
  if (wmode || chosen_offer() || base_campaign_level >= 18) return data_text + 103;
  return data_text + (base_campaign_level == 4 ? 12979 : 12991);
}

int32_t battle_next_objective() {
  if (wmode) return battle_world_obj;
  if (const CampaignOffer* o = chosen_offer()) return o->mission_kind;
  if (base_campaign_level < 18) return battle_campaign_row()->objective;
  return k_objective_cycle[(base_campaign_level - 18) % 13];
}

int32_t battle_difficulty_level() {
  if (wmode) return battle_world_level;
  const CampaignOffer* o = chosen_offer();
  return math_imin(base_campaign_level, 40) + 3 * (o ? o->tier_flag : 0);
}

int32_t battle_enemy_level() {
  if (wmode) return battle_world_level / 2 + 1;
  int32_t level = base_campaign_level;
  const CampaignOffer* o = chosen_offer();
  return (level > 17 ? level - 8 : (level - 1) / 2 + 1) + 2 * (o ? o->tier_flag : 0);
}

// The person a world cell's special item stands for: items 0..7 are carried by these kinds.
static const int32_t k_gear_person[8] = {0, 1, 2, 3, 18, 19, 20, 25};

int32_t battle_mission_type() {
  if (wmode) {
    if (battle_gear_need >= 1 && battle_gear_need <= 8) return k_gear_person[battle_gear_need - 1];
    return battle_world_mission;
  }
  const CampaignOffer* o = chosen_offer();
  return o ? o->recruit_kind : 0;
}

void battle_enemy_budget(int32_t L, int32_t S, int32_t obj, int32_t* budget_out, int32_t* cap_out, int32_t* alerted) {
  int32_t Z = math_imin((L + 1) / 3, 5) + math_imax(0, L - 17) / 5 + math_imax(0, S - 4);
  int32_t base = (Z + 4) * (math_imin(L, 22) * 22 / 10 + 21);
  int32_t c1 = 14, c2 = 16;
  if (obj == 1 || obj == 5) c1 = 10, c2 = 12;
  else if (obj == 8 || obj == 10 || obj == 11 || obj == 12) c1 = 9, c2 = 11;
  int32_t budget;
  *alerted = 0;
  if (obj == 3 || obj == 6 || obj == 14) {
    budget = base / 20 + 2;
    *alerted = 1;
  } else {
    budget = base / 10;
  }
  if (obj == 15) mission_budget(&budget, alerted);
  if (obj == 7) budget = budget * 3 / 4;
  if (obj == 4) budget /= 2;
  if (base_event_active(0)) budget = budget * 3 / 4;
  int32_t e9 = base_event_active(9);
  if (e9) {
    budget = 4 * budget / 3 + 1;
    c1 = c2;
  }
  int32_t cap = math_imin(c1 + 2 * math_imax(0, S - 4), Z + 2 * e9 + 5);
  if (obj == 9) budget = budget * 2 / 3;
  if (obj == 10) budget = budget * 2 / 4;
  if (obj == 11) budget = budget * 2 / 3;
  if (wmode && world_encounter_kind == 6) {
    budget = budget * data_rules[192] / 100;
    cap += data_rules[193];
  }
  *budget_out = budget;
  *cap_out = cap;
}

float battle_machine_mix_weight(int32_t kind) {
  int32_t cost = unit_kind_cost(kind);
  switch (battle_machine_mix) {
    case 1: return cost <= 2 ? 3.0f : cost > 4 ? 0.3f : 1.0f;
    case 2: return cost > 4 ? 3.0f : cost <= 2 ? 0.3f : 1.0f;
    case 3: return kind >= 0 && kind < UNIT_KIND_COUNT && data_unit_types[kind].mobility >= 6 ? 3.0f : 0.6f;
    case 4: {
      int32_t item = unit_type_weapon_item(kind);
      return item >= 0 && item < ITEM_TYPE_COUNT && data_item_types[item].item_class == 2 ? 4.0f : 0.7f;
    }
    default: return 1.0f;
  }
}

int32_t battle_pick_enemy_kind(int32_t budget) {
  int32_t D = battle_difficulty_level();
  const MapKindRow* row = &mapgen_kind_table[math_imax(0, math_imin(battle_bio, MAPGEN_KIND_COUNT - 1))];
  float weights[30] = {};
  float total = 0.0f;
  int32_t cheapest = -1, any = 0;
  for (int32_t k = 4; k <= 29; k++) {
    int32_t cost = unit_kind_cost(k), lo = unit_kind_min_level(k), hi = unit_kind_max_level(k);
    if (cost == 0 || lo > D || (hi != 0 && hi < D)) continue;
    any = 1;
    if (cheapest < 0 || cost < unit_kind_cost(cheapest)) cheapest = k;
    if (cost > budget) continue;
    int32_t fresh = D - lo <= 1 && lo >= 2;
    float base = fresh ? 2.6f : 1.0f, fav = fresh ? 4.16f : 1.6f;
    if (hi != 0 && hi - D <= 3) {
      base -= 0.5f;
      fav -= 0.8f;
    }
    float w = (row->machine_kinds[0] == k || row->machine_kinds[1] == k) ? fav : base;
    weights[k] = w * battle_machine_mix_weight(k);
    total += weights[k];
  }
  if (!any) return 5;
  if (total <= 0.0f) return cheapest;
  float r = rng_next() * total;
  int32_t last = cheapest;
  for (int32_t k = 4; k <= 29; k++) {
    if (weights[k] <= 0.0f) continue;
    last = k;
    r -= weights[k];
    if (r <= 0.0f) return k;
  }
  return last;
}

// ---- placement helpers ----

static int32_t free_neighbours(int32_t x, int32_t y) {
  int32_t n = 0;
  for (int32_t d = 0; d < 8; d++) n += bmap_cell_free(x + bmap_dirs[d][0], y + bmap_dirs[d][1]) != 0;
  return n;
}

static int32_t setup_reached(int32_t x, int32_t y, int32_t below) {
  return bmap_in_bounds(x, y) && bmap_reach_cost[y * BATTLE_GRID + x] < below;
}

void battle_place_loot() {
  if (battle_special_mode || battle_duel || (wmode && world_encounter_kind == 7)) return;
  int32_t n = 3 + rng_int(3);
  int32_t placed = 0;
  int32_t level = battle_enemy_level();
  for (int32_t tries = 0; tries < 900 && placed < n && battle_loot_count < BATTLE_LOOT_MAX; tries++) {
    int32_t x = 1 + rng_int(24);
    int32_t y = 4 + rng_int(20);
    if (!bmap_cell_free(x, y) || !setup_reached(x, y, 900)) continue;
    int32_t near = 0;
    for (int32_t i = 0; i < battle_loot_count; i++)
      near |= math_iabs(battle_loot[i].cell_x - x) + math_iabs(battle_loot[i].cell_y - y) < 4;
    if (near) continue;
    LootDrop* d = &battle_loot[battle_loot_count++];
    d->cell_x = x;
    d->cell_y = y;
    d->time = game_time;
    int32_t money = rng_int(8) + 2 * level + 8;
    if (rng_next() >= 0.02f * (float)level + 0.25f) {
      d->kind = LOOT_MONEY;
      d->value = money;
    } else {
      d->kind = LOOT_BONUS;
      d->value = 1;
    }
    placed++;
  }
}

static void place_points(int32_t obj, int32_t count) {
  battle_point_count = 0;
  for (int32_t l = 0; l < count && l < BATTLE_POINTS_MAX; l++) {
    for (int32_t t = 0; t < 1500; t++) {
      int32_t x, y;
      if (obj == 11) x = l == 0 ? 3 + rng_int(5) : 16 + rng_int(5);
      else if (count == 2) x = l == 0 ? 2 + rng_int(7) : 15 + rng_int(8);
      else x = 2 + rng_int(22);
      if (obj == 11) y = 10 + rng_int(7);
      else if (obj == 5 || obj == 8) y = 7 + rng_int(15);
      else y = 14 + rng_int(7);
      if (!bmap_in_bounds(x, y) || battle_grid.kind[y * BATTLE_GRID + x] != 0 || !setup_reached(x, y, 901)) continue;
      int32_t need = t >= 1100 ? 3 : t >= 600 ? 5 : 7;
      int32_t good = 0;
      for (int32_t d = 0; d < 8; d++) {
        int32_t nx = x + bmap_dirs[d][0], ny = y + bmap_dirs[d][1];
        good += bmap_in_bounds(nx, ny) && battle_grid.kind[ny * BATTLE_GRID + nx] == 0;
      }
      if (good < need) continue;
      int32_t spacing = t >= 900 ? 4 : 7, close = 0;
      for (int32_t k = 0; k < battle_point_count; k++)
        close |= math_iabs(battle_points[k].cell_x - x) + math_iabs(battle_points[k].cell_y - y) < spacing;
      if (close) continue;
      if (obj != 11) {
        int32_t code = battle_objective_code(obj);
        if (obj == 2 && battle_mission_type() == 19 && l == 0) code = 5;
        bmap_set_cell(x, y, BMAP_HIGH, code);
      }
      battle_points[battle_point_count++] = ObjectivePoint{x, y, 0, 0};
      break;
    }
  }
}

void battle_slot_from_roster(int32_t slot, int32_t row) {
  Unit* u = &battle_units[slot];
  unit_slot_row[slot] = (int8_t)row;
  unit_slot_gear_grade[slot] = squad_gear_grades[row];
  unit_slot_modules[slot][0] = squad_module_slots[row][0];
  unit_slot_modules[slot][1] = squad_module_slots[row][1];
  battle_copy_slot_perk(slot, row);
  battle_unit_modifiers_copy(u, row, 0);
  battle_unit_stats(u);
}

static int32_t squad_grenades(const Unit* u, int32_t E) {
  return base_upgrade_levels[4] - E + squad_skill_bonus(u, 7) + unit_module_stat(u, 5) + 1;
}

static int32_t squad_charges(const Unit* u, int32_t slot, int32_t E) {
  int32_t c = base_upgrade_levels[3] - E + 2;
  if (u->kind == 18) c = base_upgrade_levels[4] > 1 ? 3 : 2;
  if (u->kind == 19) c = 1;
  if (u->kind == 20) c = base_upgrade_levels[4] > 1 ? 2 : 1;
  return c + squad_skill_bonus(u, 8) + unit_module_stat(u, 6) + unit_perk_extra_charges(u);
}

static void place_squad() {
  int32_t E = base_event_active(12) ? 1 : 0;
  for (int32_t i = 0; i < battle_squad_count; i++) {
    Unit* u = &battle_units[i];
    int32_t row = battle_squad_rows[i];
    u->cell_x = u->dest_x = k_squad_columns[i];
    u->cell_y = u->dest_y = 1;
    u->pos_x = (float)k_squad_columns[i] + 0.5f;
    u->pos_z = 1.5f;
    u->facing = u->facing_target = 0.0f;
    battle_slot_from_roster(i, row);
    u->hp = wmode ? math_imax(1, squad_health_percent(row) * u->max_hp / 100) : u->max_hp;
    u->side = 0;
    u->alive = 1;
    u->alerted = 1;
    u->ammo = unit_item_magazine(u->weapon);
    u->item2_ammo = u->item2 >= 0 ? unit_item_magazine(u->item2) : 0;
    u->overwatch = u->hunker = u->burning = u->stunned = u->cooldown = 0;
    u->track_phase = u->move_blend = u->aim_blend = u->pulse = u->hit_flash = u->dead_time = 0.0f;
    u->grenades = squad_grenades(u, E);
    u->charges = squad_charges(u, i, E);
    if (u->name_index >= 16 && u->name_index <= 23) {
      u->grenades += data_rules[2530 + 5 * u->name_index];
      u->charges += data_rules[2531 + 5 * u->name_index];
    }
  }
}

// Copies the selected roster members into the first slots.
static void join_squad() {
  squad_trim_selection();
  battle_squad_count = 0;
  for (int32_t pass = 0; pass < 2 && battle_squad_count == 0; pass++) {
    for (int32_t r = 0; r < squad_count && r < SQUAD_ROSTER_MAX && battle_squad_count < 7; r++) {
      if (!squad_selected[r]) continue;
      if (pass == 0 && wmode && squad_recovery_left(r) > 0) continue;
      battle_units[battle_squad_count] = squad_roster[r];
      battle_squad_rows[battle_squad_count] = r;
      battle_squad_count++;
    }
  }
  battle_unit_count = battle_squad_count;
}

static int32_t find_free_cell(int32_t* x, int32_t* y, int32_t x0, int32_t xn, int32_t y0, int32_t yn, int32_t tries) {
  for (int32_t t = 0; t < tries; t++) {
    int32_t cx = x0 + rng_int(xn);
    int32_t cy = y0 + rng_int(yn);
    if (bmap_cell_free(cx, cy)) {
      *x = cx;
      *y = cy;
      return 1;
    }
  }
  return 0;
}

// The transport: a kind-30 vehicle with its gun and shield riders on the nearest cell near the
// home where the two-by-two machine fits.
static int32_t place_transport(int32_t hx, int32_t hy, int32_t group) {
  for (int32_t ring = 0; ring <= 5; ring++) {
    for (int32_t dy = -ring; dy <= ring; dy++) {
      for (int32_t dx = -ring; dx <= ring; dx++) {
        if (math_imax(math_iabs(dx), math_iabs(dy)) != ring) continue;
        int32_t x = hx + dx, y = hy + dy;
        if (y < 14) continue;
        if (!bmap_cell_free(x, y) || !bmap_cell_free(x, y - 1) || !bmap_cell_free(x + 1, y - 1) ||
            !bmap_cell_free(x + 1, y))
          continue;
        Unit* v = unit_spawn(30, x, y, group, 0);
        if (!v) return 0;
        int32_t link = unit_index_of(v) + 1;
        unit_carrier_link[link - 1] = (uint8_t)link;
        const int32_t riders[3][3] = {{31, 0, -1}, {31, 1, -1}, {32, 1, 0}};
        v->facing = v->facing_target = MATH_PI;
        v->level = 0;
        for (int32_t k = 0; k < 3; k++) {
          Unit* r = unit_spawn(riders[k][0], x + riders[k][1], y + riders[k][2], group, 0);
          if (!r) continue;
          r->facing = r->facing_target = MATH_PI;
          r->level = 0;
          unit_carrier_link[unit_index_of(r)] = (uint8_t)link;
        }
        return 1;
      }
    }
  }
  return 0;
}

static int32_t grove_home(int32_t* hx, int32_t* hy) {
  int32_t seen = 0;
  for (int32_t y = 15; y <= 24; y++) {
    for (int32_t x = 2; x <= 23; x++) {
      if (!bmap_cell_free(x, y) || !bmap_in_grove(x, y)) continue;
      seen++;
      if (rng_int(seen) == 0) {
        *hx = x;
        *hy = y;
      }
    }
  }
  return seen > 0;
}

static void place_groups(int32_t budget, int32_t cap, int32_t alerted, int32_t transport_roll) {
  battle_group_count = 0;
  while (budget >= 2 && battle_enemies_placed < cap && battle_group_count < BATTLE_GROUPS_MAX) {
    int32_t g = battle_group_count;
    int32_t hx = 0, hy = 0;
    if (g == 0 && (battle_bio == 1 || (battle_bio == 19 && battle_map_kind19_world())) && grove_home(&hx, &hy)) {
    } else {
      for (int32_t t = 0; t < 300; t++) {
        hx = 2 + rng_int(22);
        hy = 15 + rng_int(10);
        if (bmap_cell_free(hx, hy)) break;
      }
    }
    battle_groups[g] = EnemyGroup{1, hx, hy, hx, hy};
    battle_group_count++;
    int32_t size;
    if (battle_machine_mix == 1) size = rng_next() < 0.5f ? 4 : 3;
    else if (battle_machine_mix == 2 || battle_machine_mix == 5) size = rng_next() < 0.6f ? 2 : 1;
    else size = rng_next() < 0.05f * (float)battle_enemy_level() + 0.2f ? 3 : 2;
    for (int32_t m = 0; m < size && budget >= 2 && battle_enemies_placed < cap; m++) {
      int32_t x = hx, y = hy, found = bmap_cell_free(hx, hy);
      for (int32_t t = 0; t < 300 && !found; t++) {
        int32_t dx = rng_int(7) - 3;
        int32_t dy = rng_int(7) - 3;
        x = hx + dx;
        y = hy + dy;
        found = bmap_cell_free(x, y) && y >= 13;
        if (found && battle_obj == 14 && battle_vip_unit >= 0) {
          const Unit* v = &battle_units[battle_vip_unit];
          found = math_iabs(v->cell_x - x) + math_iabs(v->cell_y - y) >= 5;
        }
      }
      if (!found) continue;
      if (m == 0 && g == 0 && battle_obj == 4) {
        if (unit_spawn(9, x, y, g, alerted)) battle_enemies_placed++;
        budget -= unit_kind_cost(9) > 0 ? unit_kind_cost(9) : 0;
        continue;
      }
      if (m == 0 && g > 0 && transport_roll && !battle_transport_placed) {
        if (place_transport(x, y, g)) {
          battle_transport_placed = 1;
          battle_enemies_placed++;
          budget -= data_rules[1178];
          continue;
        }
      }
      int32_t kind = battle_pick_enemy_kind(budget);
      budget -= unit_kind_cost(kind);
      if (unit_spawn(kind, x, y, g, alerted)) battle_enemies_placed++;
    }
  }
  battle_budget_left = budget;
}

static int32_t transport_roll(int32_t L) {
  if (battle_special_mode || battle_duel) return 0;
  if (battle_obj == 4 && L >= data_rules[1171]) return 1;
  if (L < data_rules[1167] || data_rules[1167] <= 0) return 0;
  int32_t chance = math_imin(data_rules[1170], (L - data_rules[1167]) * data_rules[1169] + data_rules[1168]);
  return (int32_t)(((rng_state * 0x9E3779B1u) >> 12) % 1000u) < chance;
}

// ---- given enemies ----

void battle_place_score_point() {
  battle_score = battle_score_hold_count = 0;
  battle_score_mode = 0;
  battle_score_target = 8;
  battle_score_start_turn = 8;
  for (int32_t t = 0; t < 900; t++) {
    int32_t x = 5 + rng_int(14);
    int32_t y = 15 + rng_int(4);
    if (!bmap_cell_free(x, y) || !setup_reached(x, y, 901) || free_neighbours(x, y) < (t >= 500 ? 4 : 7)) continue;
    battle_score_x = x;
    battle_score_y = y;
    bmap_set_cell(x, y, BMAP_HIGH, 40);
    battle_score_mode = 1;
    return;
  }
}

void battle_place_enemy_squad() {
  int32_t count = math_imin(battle_enemy_squad[28], 7);
  for (int32_t i = 0; i < count; i++) {
    const uint8_t* m = battle_enemy_squad + 4 * i;
    int32_t x, y;
    if (!find_free_cell(&x, &y, 5, 14, 16, 7, 400)) continue;
    int32_t kind = unit_kind_is_soldier(m[0]) ? m[0] : 1;
    int32_t weapon = m[2] < ITEM_TYPE_COUNT ? m[2] : 1;
    // The stats of a fresh recruit of that kind and level, without the player's bonuses; the
    // recruit names are not used up.
    Unit rec;
    int32_t names = unit_recruit_counter;
    unit_init_recruit(&rec, kind);
    unit_recruit_counter = names;
    rec.level = math_imin(m[1], 8);
    int32_t saved_u0 = base_upgrade_levels[0], saved_u2 = base_upgrade_levels[2];
    base_upgrade_levels[0] = base_upgrade_levels[2] = 1;
    battle_plain_stats = 1;
    squad_stats_neutral = 1;
    squad_unit_stats(&rec, 0);
    squad_stats_neutral = 0;
    battle_plain_stats = 0;
    base_upgrade_levels[0] = saved_u0;
    base_upgrade_levels[2] = saved_u2;
    Unit* u = unit_spawn(kind, x, y, 70, 1);
    if (!u) continue;
    u->weapon = weapon;
    u->max_hp = math_imax(1, rec.max_hp * (100 + battle_mods[10]) / 100);
    u->hp = u->max_hp;
    u->accuracy = rec.accuracy;
    u->mobility = rec.mobility;
    u->level = 0;
    u->name_index = i;
    u->grenades = 1;
    u->ammo = unit_item_magazine(weapon);
    u->overwatch = 1;
    u->name = battle_enemy_name;
    battle_unit_modifiers_copy(u, i, 1);
  }
}

void battle_place_garrison() {
  static const int8_t kinds[10] = {5, 5, 11, 5, 7, 11, 15, 10, 16, 24};
  int32_t n = math_imin(battle_garrison, 10);
  for (int32_t i = 0; i < n; i++) {
    int32_t x, y;
    if (!find_free_cell(&x, &y, 4, 16, 10, 11, 300)) continue;
    Unit* u = unit_spawn(kinds[i], x, y, 71, 0);
    if (!u) continue;
    u->level = 0;
    u->max_hp = math_imax(1, u->max_hp * (100 + battle_mods[10]) / 100);
    u->hp = u->max_hp;
    battle_enemies_placed++;
  }
}

// ---- the person to rescue ----

// The look a hero keeps whoever frees it, by its special item 0..7 (outfit in bits 8..11, tint
// in bits 4..7, headgear in bits 0..3), so that each hero is known at a glance.
static const int32_t k_hero_look[8] = {0x305, 0x512, 0x7A3, 0x2C1, 0x6E4, 0x9B2, 0xB75, 0x4F0};

Unit* battle_rescue_person(int32_t x, int32_t y, int32_t kind) {
  if (!unit_kind_is_soldier(kind)) return nullptr;
  // A recruit of the kind, without using up a recruit name: the person keeps the name slot of
  // its kind (12..14 for the human specials, 15 for kind 25), or a hero's when the world cell
  // asked for that hero's special item.
  Unit rec;
  int32_t names = unit_recruit_counter;
  unit_init_recruit(&rec, kind);
  unit_recruit_counter = names;
  int32_t slot = kind == 25 ? 15 : kind - 6;
  int32_t item = battle_gear_need - 1;
  if (wmode && item >= 0 && item < 8 && k_gear_person[item] == kind) {
    slot = SQUAD_HERO_FIRST_SLOT + item;
    rec.look = (int32_t)((uint32_t)k_hero_look[item] | 0xE0000000u);
  }
  // The soldier kinds 0..3 have no slot of their own: they keep the recruit's, so that the
  // person can join the roster under a name the save knows.
  if (slot < 0 || slot >= SQUAD_NAME_SLOTS) slot = rec.name_index;
  rec.name_index = slot;
  rec.name = squad_name_table[slot];
  rec.level = math_imin(6, battle_enemy_level() / 2);
  battle_unit_stats(&rec);
  Unit* u = unit_spawn_special(x, y, kind, rec.name);
  if (!u) return nullptr;
  int32_t cx = u->cell_x, cy = u->cell_y;
  float px = u->pos_x, pz = u->pos_z, facing = u->facing;
  *u = rec;
  u->cell_x = u->dest_x = cx;
  u->cell_y = u->dest_y = cy;
  u->pos_x = px;
  u->pos_z = pz;
  u->facing = u->facing_target = facing;
  u->side = 0;
  u->alive = 1;
  u->alerted = 1;
  u->ap = 2;
  u->ammo = unit_item_magazine(u->weapon);
  u->grenades = 1;
  u->charges = kind == 18 ? 2 : 1;
  battle_vip_unit = unit_index_of(u);
  return u;
}

// ---- battle_begin ----

void battle_clear_slot_tables() {
  std::memset(battle_units, 0, sizeof battle_units);
  std::memset(battle_visibility, 0, sizeof battle_visibility);
  std::memset(battle_visibility_x, 0, sizeof battle_visibility_x);
  std::memset(battle_visibility_y, 0, sizeof battle_visibility_y);
  std::memset(unit_modifiers, 0, sizeof unit_modifiers);
  std::memset(unit_reveal_bits, 0, sizeof unit_reveal_bits);
  std::memset(unit_heard_bits, 0, sizeof unit_heard_bits);
  std::memset(unit_turn_bits, 0, sizeof unit_turn_bits);
  std::memset(unit_ambush_count, 0, sizeof unit_ambush_count);
  std::memset(unit_shred, 0, sizeof unit_shred);
  std::memset(unit_carrier_link, 0, sizeof unit_carrier_link);
  std::memset(unit_lookat_link, 0, sizeof unit_lookat_link);
  std::memset(unit_hold_fire, 0, sizeof unit_hold_fire);
  std::memset(unit_lean_dx, 0, sizeof unit_lean_dx);
  std::memset(unit_lean_dy, 0, sizeof unit_lean_dy);
  std::memset(battle_hit_records, 0, sizeof battle_hit_records);
  battle_combat_reset();
  battle_turns_reset();
}

void battle_reset() {
  // The squad's auto-play is the player's switch within a campaign; a new one starts with it off.
  battle_auto_play = 0;
  // The combat constants of the last battle's rules (a server's, online) give way to the built-in
  // ones until the next battle loads its own.
  battle_rule_const_reset();
  // No battle under way: no units and their marks, nothing on the action stack, no turn, intro,
  // deployment, hold, film or result running, no loot on the ground.
  battle_clear_slot_tables();
  battle_unit_count = 0;
  act_clear();
  battle_member_mask = 0;
  battle_side_to_move = 0;
  battle_turn = 0;
  battle_selected_unit = 0;
  battle_intro_timer = 0.0f;
  battle_start_banners_drop();
  battle_deploy_phase = 0;
  battle_hold = 0;
  battle_crit_film = 0;
  battle_result_countdown = 0;
  battle_obj = 0;
  battle_exit_mode = 0;
  battle_special_mode = 0;  // the last battle's special kind
  // A boarding's signal flare and an encounter's VIP rule: the result check reads both.
  battle_flare = 0;
  battle_vip_rule = 0;
  // No escorted or marked unit and none bound for the exit: the scene's rule markers and the
  // mission panel read both before any battle starts.
  battle_vip_unit = battle_exit_unit = -1;
  battle_loot_count = 0;
  battle_loot_reset();
  battle_deployed_mask = 0;
  // What a world battle or a promotion trial set up: the machines' traits read its map and level.
  battle_world_map = battle_world_level = battle_world_condition = 0;
  battle_world_obj = 0;
  battle_site_kind = -1;
  battle_cell_x = battle_cell_y = 0;
  std::memset(battle_mods, 0, sizeof battle_mods);
  battle_query_mods[0] = battle_query_mods[1] = 0;
  std::memset(battle_enemy_squad, 0, sizeof battle_enemy_squad);
  battle_enemy_name = u"";
  battle_garrison = 0;
  battle_is_auto = 0;
  battle_title[0] = 0;
  bmap_reset();
  bmap_building_count = 0;
  battle_pose_reset();
  // The slots' gear, modules and perks as the squad joined the last battle, and its turn marks.
  std::memset(unit_slot_gear_grade, 0, sizeof unit_slot_gear_grade);
  std::memset(unit_slot_modules, 0, sizeof unit_slot_modules);
  std::memset(unit_slot_perk, 0, sizeof unit_slot_perk);
  std::memset(unit_turn_start_x, 0, sizeof unit_turn_start_x);
  std::memset(unit_turn_start_y, 0, sizeof unit_turn_start_y);
  ai_reset();
  mission_reset();
  battle_perks_reset();
  unit_carry_reset();
  // What the last battle's set-up chose and counted: its objective points and enemy groups, the
  // spawn budget, the flare's cell and ship, the machines' traits and marks, the squad's rows,
  // the trial member and the enemy's strength, the first turn's score point and the retry's copy
  // of its start.
  battle_point_count = battle_group_count = 0;
  std::memset(battle_points, 0, sizeof battle_points);
  std::memset(battle_groups, 0, sizeof battle_groups);
  battle_budget_left = battle_enemies_placed = battle_transport_placed = 0;
  battle_bio = battle_craft_mode = battle_machine_mix = battle_kills_at_start = 0;
  battle_flare_x = battle_flare_y = battle_flare_ship_type = 0;
  battle_turn_limit = 0;
  battle_trial_member = -1;
  battle_rs = 0;
  std::memset(battle_squad_rows, 0, sizeof battle_squad_rows);
  battle_squad_count = 4;
  battle_enemy_hp_percent = battle_enemy_damage_percent = 0;
  battle_query_delta = 0;
  battle_retry_save = {};
  battle_op_contract = 0;
  std::memset(unit_trait, 0, sizeof unit_trait);
  std::memset(unit_escorted, 0, sizeof unit_escorted);
  std::memset(unit_seen_before, 0, sizeof unit_seen_before);
  std::memset(unit_slot_row, 0, sizeof unit_slot_row);
  std::memset(battle_unit_flash, 0, sizeof battle_unit_flash);
  battle_score_mode = 0;
  battle_score_x = battle_score_y = 0;
  battle_score_target = battle_score_start_turn = 8;
  // The player's orders, the deployment's drag, the landing ship, a critical hit's film and the
  // end screen's text: the next battle starts with none of them.
  battle_order_mode = battle_order_sub = 0;
  battle_target_unit = -1;
  battle_barrage_calls = 0;
  battle_weapon_swap_time = -100.0f;
  battle_deploy_grab = battle_deploy_pick = -1;
  battle_deploy_dragged = battle_deploy_press_x = battle_deploy_press_y = 0;
  battle_intro_ship = 0;
  air_start_wounds_mode = 0;
  battle_crit_film_reset();
  battle_loot_recorded = 0;
  battle_prev_state = MENU;
  battle_result_text[0] = 0;
}

int32_t battle_begin_allowed() {
  if (duel_rules_load()) return 1;
  ui_show_banner(data_text + 13633);
  return 0;
}

void battle_begin() {
  if (!battle_begin_allowed()) return;
  battle_rs = rng_state;
  // 2. per-battle resets
  // The end screen shows the server's report number and rewards of this battle only, and the
  // stock gained since now.
  net_battle_report_number = 0;
  world_battle_report = {};
  world_engagement_report = ENGAGEMENT_NONE;
  base_stocks_at_start[0] = base_stocks[0], base_stocks_at_start[1] = base_stocks[1];
  battle_enemy_hp_percent = battle_query_mods[0];
  battle_enemy_damage_percent = battle_query_mods[1];
  battle_query_mods[0] = battle_query_mods[1] = 0;
  data_apply_item_overrides();
  battle_score_mode = 0;
  battle_clear_slot_tables();
  // Only the world battle's start grants the first-turn bonus (it keeps it through the reset).
  if (!wmode) battle_first_turn_bonus = 0;
  ai_reset();
  battle_kills_at_start = base_kills_total;
  battle_member_mask = 0;
  battle_crit_film = 0;
  // The workshop's delivery target ends with the next battle's set-up, as its beacon does.
  base_crate_delivery = CrateDelivery{};
  // 3. the squad
  join_squad();
  // 4. objective and map kind
  battle_obj = battle_next_objective();
  const CampaignLevel* row = battle_campaign_row();
  const CampaignOffer* offer = chosen_offer();
  int32_t points = row->points;
  battle_turn_limit = row->turn_limit;
  if (wmode) battle_bio = battle_world_map;
  else if (offer) battle_bio = offer->map_variant;
  else if (base_campaign_level < 18) battle_bio = row->map_kind;
  else battle_bio = rng_int(21);
  if (wmode || offer || base_campaign_level >= 18) {
    battle_turn_limit = battle_objective_turn_limit(battle_obj);
    points = battle_objective_points(battle_obj);
  }
  mission_reset();
  if (battle_obj == 2) points = battle_mission_type() == 19 ? 2 : 1;
  // 5. exit and craft modes
  battle_exit_mode = obj_row(battle_obj, 3);
  battle_craft_mode = obj_row(battle_obj, 4);
  battle_flare = 0;
  battle_vip_rule = 0;
  battle_vip_unit = battle_exit_unit = -1;
  battle_perks_reset();
  // 6. the map; the far exit must be reachable where the objective leaves that way
  int32_t far_exit = battle_exit_mode == 2 || battle_obj == 9 || mission_far_exit_planned();
  for (int32_t attempt = 0; attempt < 25; attempt++) {
    mapgen_generate();
    if (!far_exit) break;
    for (int32_t x = 9; x <= 16; x++) {
      mapgen_free_cell(x, 23);
      mapgen_free_cell(x, 24);
    }
    for (int32_t x = 10; x <= 15; x++) mapgen_free_cell(x, 25);
    bmap_fix_multi_cell();
    Unit probe;
    std::memset(&probe, 0, sizeof probe);
    probe.kind = 0;
    probe.cell_x = 12;
    probe.cell_y = 1;
    bmap_reach_map(&probe, 900);
    if (bmap_reach_cost[23 * BATTLE_GRID + 12] < 900) break;
  }
  // 7. counters
  battle_point_count = 0;
  battle_loot_count = 0;
  battle_loot_reset();
  fx_particle_count = fx_text_count = fx_tracer_count = fx_light_count = 0;
  act_clear();
  battle_turn = 0;
  battle_result_countdown = 0;
  battle_transport_placed = 0;
  battle_enemies_placed = 0;
  // 8. the squad's line-up in row 1 (the map generator used slot 0 for its reach probe, so the
  // members' records are copied again from their roster rows)
  for (int32_t i = 0; i < battle_squad_count; i++) battle_units[i] = squad_roster[battle_squad_rows[i]];
  battle_unit_count = battle_squad_count;
  place_squad();
  // 9. reach of unit 0 for the placement tests
  if (battle_squad_count > 0) bmap_reach_map(&battle_units[0], 900);
  // 10. objective points
  place_points(battle_obj, points);
  // 11. the operation's targets
  if (battle_obj == 15) mission_place_targets();
  // 12. barrage calls and the airship's extra charge
  battle_barrage_calls = (profile_airship_type() == 5 && !battle_special_mode ? 1 : 0) + (base_event_active(1) ? 1 : 0);
  if (profile_airship_type() == 4) {
    for (int32_t i = 0; i < battle_squad_count; i++)
      if (battle_units[i].kind < 18) battle_units[i].charges++;
  }
  // 13. campaign event 2: an allied machine joins
  if (base_event_active(2)) {
    Unit* ally = unit_spawn(5, 12, 0, 0, 1);
    if (ally) {
      ally->side = 0;
      ally->name = data_text + 13662;
      ally->weapon = 13;
      ally->max_hp = ally->hp = battle_enemy_level() + 7;
      ally->accuracy = 68;
      ally->ammo = unit_item_magazine(13);
    }
  }
  // 14. the person to rescue and its turret
  if (battle_obj == 14) {
    for (int32_t t = 0; t < 900; t++) {
      int32_t x = 5 + rng_int(14);
      int32_t y = 13 + rng_int(4);
      if (!bmap_cell_free(x, y) || !setup_reached(x, y, 900) || free_neighbours(x, y) < 4) continue;
      int32_t kind = battle_mission_type();
      Unit* p = battle_rescue_person(x, y, kind ? kind : 20);
      if (p) {
        p->max_hp += 6;
        p->hp = p->max_hp;
        for (int32_t d = 0; d < 8; d++) {
          int32_t nx = x + bmap_dirs[d][0], ny = y + bmap_dirs[d][1];
          if (!bmap_cell_free(nx, ny)) continue;
          Unit* turret = unit_spawn_deployable(22, nx, ny, -1);
          if (turret) turret->side = 0;
          break;
        }
      }
      break;
    }
  }
  // 15. the VIP of objectives 6 and 7
  if (battle_obj == 6 || battle_obj == 7) {
    Unit* v = unit_spawn_special(10, 0, battle_obj == 6 ? 17 : 8,
                                 battle_obj == 6 ? data_text + 172 : battle_vip_name());
    if (v) {
      battle_vip_unit = unit_index_of(v);
      // The pilot waits inside the extraction craft beyond the near edge.
      if (battle_obj == 6) v->pos_z = -0.9f;
    }
  }
  // 16.-17. the enemy budget and the machine mix
  int32_t L = battle_difficulty_level();
  int32_t budget, cap, alerted;
  battle_enemy_budget(L, battle_squad_count, battle_obj, &budget, &cap, &alerted);
  battle_machine_mix = 0;
  if (!battle_special_mode && battle_obj != 4 && battle_obj != 9) battle_machine_mix = rng_int(6);
  if (battle_machine_mix == 1) cap += 3;
  if (battle_machine_mix == 2) budget = budget * 11 / 10;
  if (battle_machine_mix == 5) budget = budget * 3 / 4;
  // 18. given enemies: the arena's score point in duels against a player or the machines, the
  // opposing player's squad with its garrison, and no budget; otherwise a captured site's garrison
  if (battle_special_mode) {
    if (battle_duel == 1 || battle_duel == 4) battle_place_score_point();
    if (battle_duel == 1) {  // the duel host's opponents come from the duel set-up
      battle_place_duel_squad();
    } else {
      battle_place_enemy_squad();
      battle_place_garrison();
    }
    budget = 0;
  } else if (wmode && world_encounter_kind == 1 && battle_garrison > 0) {
    battle_place_garrison();
  }
  // 19.-20. the transport roll and the groups
  int32_t roll = transport_roll(L);
  place_groups(budget, cap, alerted, roll);
  // 21. objective 9: the marked machine
  if (battle_obj == 9) {
    int32_t x, y;
    if (find_free_cell(&x, &y, 4, 16, 13, 3, 900)) {
      int32_t el = battle_enemy_level();
      Unit* m = unit_spawn(el < 3 ? 11 : el < 7 ? 7 : 16, x, y, 0, 0);
      if (m) {
        m->level = 1;
        m->name = data_text + 13676;
        m->mobility = 6;
        m->max_hp = m->hp = el + 11;
        battle_vip_unit = unit_index_of(m);
      }
    }
  }
  // 24. the operation's first stage
  if (battle_obj == 15) mission_first_turn();
  // 25. loot, sight, fog and the first turn
  battle_place_loot();
  battle_update_vision();
  for (int32_t c = 0; c < BATTLE_CELLS; c++) battle_fog[c] = 0.0f;
  battle_side_to_move = 0;
  battle_begin_side_turn(0);
  // 26. camera and state
  cam_focus_x = 12.0f;
  cam_focus_z = 3.0f;
  cam_dist = cam_dist_target = 15.0f;
  cam_yaw = cam_yaw_target = 3.7415928f;
  game_state = PLAY;
  battle_landing_start();
  battle_deploy_phase = battle_deploy_allowed() ? 1 : 0;
  battle_deploy_grab = -1;
  battle_deploy_pick = -1;
  // 27. the machine mix's banner
  static const int32_t mix_texts[5] = {13108, 13135, 13160, 13194, 13243};
  if (battle_machine_mix >= 1 && battle_machine_mix <= 5) {
    ui_show_center_banner(data_text + mix_texts[battle_machine_mix - 1]);
    ui_center_banner_time = 7.0f;
  }
  // 28. music
  music_setup(plat_tick_count() ^ rng_state);
}
