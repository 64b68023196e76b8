// The factory fight: the player's weapons (hitscan rays through the maze, pellets, piercing,
// flame and melee, the boss's armour plates), boxes that break and barrels that explode, the
// pickups; the machines' waves, the boss, survival waves, dormant machines in wall alcoves and
// the spawning into the battle's 40 unit slots; and the machines' AI that hunts the players over
// a breadth-first distance field. Only the host (or a player alone) runs the machines.
#pragma once
#include <cstdint>

#include "battle/unit.h"
#include "core/math.h"
#include "factory/factory.h"
#include "factory/level.h"

enum {
  FAC_MARKS = 160,      // the ring of impact marks
  FAC_TARGETS_MAX = 8,  // positions the machines hunt
  FAC_PARTICLE_PRESETS = 13,
  FAC_BOSS_PLATES = 3,
  FAC_SURV_KINDS = 8,
  FAC_GROUP_RIVAL = 15,
  FAC_BOSS_KIND = 9,
};

// Impact mark kinds.
enum { FAC_MARK_CONCRETE = 0, FAC_MARK_ENERGY = 1, FAC_MARK_SCORCH = 2, FAC_MARK_METAL = 3, FAC_MARK_WOOD = 4,
       FAC_MARK_REMOVED = 255 };
// Supply pickup kinds beside the weapons (0) and keys (3).
enum { FAC_PICKUP_HEALTH = 1, FAC_PICKUP_AMMO = 2 };

// ---- rules values ----
// data_rules[index] as the server or the data file set it (0 for an index outside the table).
int32_t fac_rule(int32_t index);
// fac_rule, but never below lo: a factor the server set below it would heal or make unkillable.
int32_t fac_rule_at_least(int32_t index, int32_t lo);

// ======== weapons, explosions and pickups ========

// An impact mark on a wall, floor, box or the floor under an explosion: 28 bytes.
struct FacMark {
  float x, y, z;
  float time;        // game_time when made
  float rotation;    // 0..6.28
  int8_t nx, ny, nz; // the surface's normal, each -1, 0 or 1
  uint8_t kind;      // FAC_MARK_*
  int16_t box;       // the box it sticks to, -1 none
  int16_t spare;
};
static_assert(sizeof(FacMark) == 28, "an impact mark is 28 bytes");

// One particle burst preset: count, speed, life, size, colour, glow, gravity.
struct FacBurstPreset {
  int32_t count;
  float speed, life, size, r, g, b, glow, gravity;
};
extern const FacBurstPreset FAC_BURST_PRESETS[FAC_PARTICLE_PRESETS];

extern FacMark fac_marks[FAC_MARKS];
// fac_impact_count (factory/level.h) counts the marks ever made; the slot is count mod 160.
extern float fac_ray_min;               // the nearest distance fac_aim_ray accepts (piercing shots)
extern int32_t fac_ray_box;             // the box the last fac_ray_cast hit, -1 none
extern float fac_shot_damage[BATTLE_UNIT_SLOTS];  // damage per slot of the current trigger pull
extern float fac_boss_armour[FAC_BOSS_PLATES];    // health of the boss's plates
extern int32_t fac_boss_exposed;                  // 1 once no plate is left

// Seconds between shots, the aimed zoom and the damage factor of a weapon item.
float fac_fire_interval(int32_t item);
float fac_damage_factor(int32_t item);
// The largest damage factor any player online can bring to the weapon item: every workshop
// upgrade and base bonus at its highest.
float fac_damage_factor_most(int32_t item);
// The per-class damage scale (A and B) of one shot: the unit damage and the second damage, at
// the player's own damage factor or at the factor given.
void fac_shot_damages(int32_t item, float* d, float* d2);
void fac_shot_damages_at(int32_t item, float factor, float* d, float* d2);
// The shotgun and automatic fall-off by distance (1 for other classes).
float fac_falloff(int32_t cls, float d);
// Half width of a shot's spread cone for the class at the aim amount.
float fac_spread_width(int32_t cls, float aim);
// Forgets the boxes-by-cell index of the rays (a new level's boxes are coming).
void fac_box_index_reset();
// Marches a ray through the maze and the boxes; 1 on a hit with the point and normal.
int32_t fac_ray_cast(Vec3 origin, Vec3 dir, float max, Vec3* point, Vec3* normal);
// The nearest living unit whose cylinder the ray passes between fac_ray_min and max, or -1.
int32_t fac_aim_ray(Vec3 origin, Vec3 dir, float max, float* dist);
float fac_tracer_life(int32_t style);
// A machine's or a soldier's shot seen from muzzle to end: style 5 a flame's trail of sparks,
// styles 3 and up a tracer in the weapon's own colour, the others a tracer of colour (r, g, b).
// Where a machine's or a soldier's missed shot met the maze or a box (fac_ray_cast's last hit):
// an energy scorch for styles 3 and up, else a mark by what was hit, dust and the impact's sound.
void fac_shot_impact(Vec3 end, Vec3 normal, int32_t style);
void fac_shot_trail(Vec3 muzzle, Vec3 end, int32_t style, int32_t weapon, float r, float g, float b);
float fac_unit_radius(int32_t kind);
// The model height of a unit kind (world units).
float fac_kind_height(int32_t kind);
int32_t fac_line_of_sight(float x, float z, float h, Vec3 target);
// A hit on the unit in slot; plate is the boss plate hit, -1 none.
void fac_register_hit(int32_t slot, float damage, int32_t plate);
void fac_damage_box(int32_t box, float damage);
void fac_explode(float x, float y, float z, float radius, float damage);
void fac_add_mark(float x, float y, float z, int32_t kind, Vec3 normal);
// Gives the item the rounds of a weapon pickup (16 shotgun, 8 rifle, else 60).
void fac_give_weapon_rounds(int32_t item);
// The shot style digit of a weapon item (3 and up energy, 5 flame).
int32_t fac_shot_style(int32_t item);
// The key's label (0..5) and its reward.
int32_t fac_key_label(int32_t k);
int32_t fac_key_reward(int32_t k);
// A light flash, the distance-gained sounds of a place, and the impact sound.
void fac_impact_sound(Vec3 point, int32_t kind, int32_t energy);

// ======== waves, the boss, spawning and dormant machines ========

extern float fac_boss_spawn_timer;
// The wave machine kinds of the six standard waves and the survival list.
extern const uint8_t FAC_WAVE_KINDS[6][4];
extern const uint8_t FAC_SURV_KIND_LIST[FAC_SURV_KINDS];

// The percents each difficulty level above the first (i = 0 health, 1 wave size, 2 damage) and
// each further player together (1 health, 2 wave size) make of the machines' figures; 64 bits hold
// them for rules values of any size.
int64_t fac_difficulty_percent(int32_t i);
int64_t fac_coop_percent(int32_t i);
// Machines in standard wave w (0-based), at least 1 and at most 40.
int32_t fac_wave_size(int32_t w);
// Machines in survival wave n, at least 1 and at most 40.
int32_t fac_surv_wave_size(int32_t n);
// A new machine in the next free unit slot (compacting the slots when all 40 are used); -1 when
// none is free.
int32_t fac_spawn_enemy(int32_t kind, float x, float z, int32_t group);
// Moves every unit that is alive or still falling down over the free slots, with everything
// kept per slot; returns the new unit count.
int32_t fac_compact_units();
void fac_copy_unit_extras(int32_t to, int32_t from);
// Unit slots alive or still falling (death-fall time below 3 s).
int32_t fac_occupied_slots();
// Wakes dormant record i: a step ahead of its alcove, or in it when shot. The unit slot or -1.
int32_t fac_wake_machine(int32_t i, int32_t shot);

// ======== the machines' AI ========

// The factory AI record of one unit slot, moved with its unit when the slots are compacted.
struct FacEnemyAi {
  float attack_timer;    // seconds until the next strike or shot
  float sees;            // 1 when the target was in sight at the last choice of target
  float aim;             // aiming charge 0..1 of long guns
  float retarget_timer;  // seconds until the next choice of target
  float hit_angle[4];    // the last four hits: direction relative to the facing
  float hit_height[4];
  float hit_time[4];     // game_time of those hits
  float net_x, net_z;    // co-operation: the host's last report
  float net_facing;
  int32_t hit_count;     // hits taken; the next goes to entry hit_count mod 4
  int32_t target;        // index into the target list
  int32_t attack_mark;   // 0, or 1 + the player index struck or shot at since the last report
};
static_assert(sizeof(FacEnemyAi) == 88, "an AI record is twenty-two words");

extern FacEnemyAi fac_enemy_ai[BATTLE_UNIT_SLOTS];
extern uint8_t fac_enemy_group[BATTLE_UNIT_SLOTS];   // wave number 1..8, 0 dormant or boss, 15 rival
extern uint8_t fac_enemy_net_id[BATTLE_UNIT_SLOTS];  // co-operation id
extern uint8_t fac_rival_tag[BATTLE_UNIT_SLOTS];     // rival number + 1, 0 a machine
extern float unit_strike[BATTLE_UNIT_SLOTS];         // melee strike animation level

// The target list, rebuilt every frame.
extern int32_t fac_target_count;
extern float fac_target_x[FAC_TARGETS_MAX], fac_target_z[FAC_TARGETS_MAX], fac_target_y[FAC_TARGETS_MAX];
extern int8_t fac_target_tag[FAC_TARGETS_MAX];  // -1 local player, 0..3 co-op player, -2 - k rival k

// The distance field from the targets' cells (255 unreached) and the key it was built for.
extern uint8_t fac_bfs_field[FAC_GRID_CELLS];
extern uint16_t fac_bfs_queue[FAC_GRID_CELLS];

Vec3 fac_target_pos(int32_t i);
int32_t fac_target_player(int32_t i);
int32_t fac_rival_credit();
void fac_damage_target(int32_t i, float amount, float from_x, float from_z);
// The damage of a machine's ranged hit with the weapon item, the roll u in [0, 1), at distance d.
float fac_enemy_hit_damage(int32_t item, float roll, float d, int32_t boss);
// 1 when nothing stands between the unit's point at the height and the point.
int32_t fac_clear_line(const Unit* unit, float height, Vec3 point);
// Builds the distance field for the current targets unless their key is unchanged.
void fac_update_bfs();
// The world position of the boss's plate p (0..2).
Vec3 fac_boss_part_pos(const Unit* boss, int32_t p);
// The own co-operation index, the player count, and what co-operation and the rival squad add
// to a level's fight.
extern int32_t fac_own_index, fac_player_count, fac_host_index;
void fac_add_coop_targets();
void fac_add_rival_targets();
void fac_coop_queue_hit(int32_t slot, float damage, int32_t plate);
void fac_coop_send_damage(int32_t player, int32_t amount, float from_x, float from_z);
void fac_coop_send_key(int32_t key, int32_t share);
void fac_damage_rival(int32_t k, float amount, float from_x, float from_z);
void fac_rival_down(int32_t slot);
extern int32_t fac_rival_kill_flag;
