// The battle unit record and the 40 unit slots: every actor of a battle, and the squad
// roster's members between battles. Spawning, the unit kind rules, the per-slot side tables,
// loot drops, the queries over the unit array and who sees whom.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
  BATTLE_UNIT_SLOTS = 40,
  UNIT_MODIFIERS = 37,
  BATTLE_LOOT_MAX = 24,
  UNIT_KIND_MAX = 32,
};

// 160 bytes, forty little-endian 32-bit words. The record is stored whole in the squad save
// block, so the order of the fields is a file layout; words 38-39 hold the name reference,
// which is memory only and rebuilt from name_index when roster records are loaded.
struct Unit {
  int32_t side;       // 0 the player's squad; any other value the machines or the duel guest
  int32_t kind;       // 0..32, the UnitType row
  int32_t cell_x, cell_y;
  int32_t dest_x, dest_y;  // the cell being walked to; the cell itself at rest
  int32_t hp, max_hp;
  int32_t ap;         // action points left this turn
  int32_t ammo;       // rounds in the held weapon
  int32_t accuracy;
  int32_t mobility;   // reach budget in half cells
  int32_t alive;
  int32_t overwatch;
  int32_t hunker;
  int32_t alerted;    // the machine is awake
  int32_t cooldown;   // turns until the class ability may be used again
  int32_t grenades;
  int32_t charges;
  int32_t kills;
  int32_t level;      // soldiers: level; machines: 1 when elite
  int32_t look;       // soldiers: looks and skill picks; machines: the group tag
  int32_t weapon;     // item id of the held weapon
  int32_t item2;      // item id of the second item, -1 none
  int32_t item2_ammo;
  int32_t burning;    // turns of burning left
  int32_t stunned;
  int32_t name_index; // soldiers: name slot
  float pos_x, pos_z;  // drawn position in cell units (cell + 0.5 at rest)
  float facing;        // heading in radians, atan2(dx, dz): 0 faces +z
  float facing_target;
  float track_phase;
  float move_blend;  // 1 while moving
  float aim_blend;
  float pulse;       // action pulse
  float hit_flash;
  float dead_time;   // 0 while alive; counts up from 0.001 at death
  const char16_t* name;
};
static_assert(sizeof(Unit) == 160, "Unit is forty 32-bit words");
static_assert(offsetof(Unit, hp) == 24 && offsetof(Unit, accuracy) == 40 && offsetof(Unit, alive) == 48 &&
                  offsetof(Unit, kills) == 76 && offsetof(Unit, level) == 80 && offsetof(Unit, look) == 84 &&
                  offsetof(Unit, weapon) == 88 && offsetof(Unit, item2) == 92 && offsetof(Unit, burning) == 100 &&
                  offsetof(Unit, name_index) == 108 && offsetof(Unit, pos_x) == 112 &&
                  offsetof(Unit, facing) == 120 && offsetof(Unit, dead_time) == 148 && offsetof(Unit, name) == 152,
              "Unit word order is the save layout");

// A drop left on the map. 20 bytes.
struct LootDrop {
  int32_t cell_x, cell_y;
  int32_t kind;   // 0 item, 1 money, 2 bonus resource
  int32_t value;  // item id, or the amount
  float time;     // game_time when dropped
};
static_assert(sizeof(LootDrop) == 20, "LootDrop is five 32-bit words");

enum { LOOT_ITEM = 0, LOOT_MONEY = 1, LOOT_BONUS = 2 };

extern Unit battle_units[BATTLE_UNIT_SLOTS];
extern int32_t battle_unit_count;
// The squad occupies slots 0 .. battle_squad_count - 1.
extern int32_t battle_squad_count;
// The hit flash of each slot (set to 1 by the action playback, falls 1.7 per second).
extern float battle_unit_flash[BATTLE_UNIT_SLOTS];
extern LootDrop battle_loot[BATTLE_LOOT_MAX];
extern int32_t battle_loot_count;
// Percent added to the hit points of spawned machines in this battle.
extern int32_t battle_enemy_hp_percent;
// Bit r set when the squad member of roster row r deployed a unit in this battle.
extern int32_t battle_deployed_mask;
// Counts the recruits made so far; names come round in its order.
extern int32_t unit_recruit_counter;

// ---- per-slot side tables ----
// [i][j]: 0 unit i does not see j, 1 sees j now, 2 saw j earlier and lost it.
extern uint8_t battle_visibility[BATTLE_UNIT_SLOTS][BATTLE_UNIT_SLOTS];
// The cell where observer i last saw unit j.
extern uint8_t battle_visibility_x[BATTLE_UNIT_SLOTS][BATTLE_UNIT_SLOTS];
extern uint8_t battle_visibility_y[BATTLE_UNIT_SLOTS][BATTLE_UNIT_SLOTS];
extern uint8_t unit_seen_before[BATTLE_UNIT_SLOTS];
extern uint8_t unit_reveal_bits[BATTLE_UNIT_SLOTS];  // bit 0 fired this turn, bit 1 until it moves
extern uint8_t unit_heard_bits[BATTLE_UNIT_SLOTS];
extern uint8_t unit_turn_bits[BATTLE_UNIT_SLOTS];    // bit 0 stood still last turn, bit 1 acted
extern int32_t unit_ambush_count[BATTLE_UNIT_SLOTS];
extern uint8_t unit_shred[BATTLE_UNIT_SLOTS];
extern uint8_t unit_carrier_link[BATTLE_UNIT_SLOTS];  // 1 + slot of the carrier, 0 none
extern uint8_t unit_lookat_link[BATTLE_UNIT_SLOTS];   // 1 + slot kept in view, 0 none
extern uint8_t unit_ride_link[BATTLE_UNIT_SLOTS];     // not 0 while carried by another unit
extern uint8_t unit_trait[BATTLE_UNIT_SLOTS];         // 0 none, 1 tougher, 2 sharper
extern uint8_t unit_escorted[BATTLE_UNIT_SLOTS];      // appended as an escorted person
// The 37 modifier values of each slot, stored x 10000.
extern double unit_modifiers[BATTLE_UNIT_SLOTS][UNIT_MODIFIERS];
// The squad's per-slot copies of the roster's gear grade, module pair and perk, the roster
// row each slot came from, and the perk marks.
extern uint8_t unit_slot_gear_grade[BATTLE_UNIT_SLOTS];
extern uint8_t unit_slot_modules[BATTLE_UNIT_SLOTS][2];
extern uint8_t unit_slot_perk[BATTLE_UNIT_SLOTS];
extern int8_t unit_slot_row[BATTLE_UNIT_SLOTS];
extern uint8_t unit_perk_primed[BATTLE_UNIT_SLOTS];     // the perk's own action is ready
extern uint8_t unit_perk_sprint[BATTLE_UNIT_SLOTS];     // sprint used this turn
extern uint8_t unit_perk_countdown[BATTLE_UNIT_SLOTS];  // sprint recovery turns
// While battle set-up computes the stats of soldiers that are not the player's: the bonus
// slots and the squad's per-slot copies do not count.
extern int32_t battle_plain_stats;
// Per battle: upgrade level of the gear grades 1..3 (entries 0..2) and the modules 1..8
// (entries 3..10), for the armour hit point bonus.
extern uint8_t battle_armor_levels[11];

// ---- unit kinds ----
int32_t unit_kind_is_soldier(int32_t kind);
int32_t unit_kind_is_vehicle(int32_t kind);
int32_t unit_kind_has_bonus_drop(int32_t kind);
int32_t unit_kind_class_index(int32_t kind);
int32_t unit_item_is_default_weapon(int32_t item);
// Model height of each kind in cell units.
extern const float unit_kind_height[UNIT_KIND_MAX + 1];
int32_t unit_fits_raised_cell(int32_t kind);
int32_t unit_type_hp(int32_t kind);
int32_t unit_type_accuracy(int32_t kind);
int32_t unit_type_weapon_item(int32_t kind);
// The enemy budget cost of a machine kind (0: never bought), and the lowest and highest
// difficulty at which it is bought (highest 0: no bound).
int32_t unit_kind_cost(int32_t kind);
int32_t unit_kind_min_level(int32_t kind);
int32_t unit_kind_max_level(int32_t kind);
// The magazine of an item (0 for an id outside the item table).
int32_t unit_item_magazine(int32_t item);

// ---- soldier bonuses ----
int32_t battle_bonus_slots_on();
// The unit's two bonus-slot module ids into out (a zero pair when they do not count).
void unit_bonus_slots(const Unit* unit, uint8_t* out);
void unit_add_slot_bonuses(Unit* unit, const uint8_t* slots);
// Deltas in units of 1e-4: max hit points and mobility as percentages, accuracy as an amount.
void unit_add_stat_deltas(Unit* unit, const double* deltas);
void battle_unit_armor_bonus(Unit* unit);
void battle_unit_perk1_mobility(Unit* unit);
void battle_unit_stats(Unit* unit);
// Source 0: the roster's record of row; source 1: the opposing squad's record of row.
void battle_unit_modifiers_copy(Unit* unit, int32_t row, int32_t source);
void battle_copy_slot_perk(int32_t slot, int32_t row);
int32_t battle_roster_row_locked(int32_t row);

// ---- spawning ----
// A machine of the kind on cell (x, y) with the group tag and alerted flag; null when no
// slot can be had.
Unit* unit_spawn(int32_t kind, int32_t x, int32_t y, int32_t tag, int32_t alerted);
// An escorted person of the kind on (x, y) under the name; null when no slot can be had.
Unit* unit_spawn_special(int32_t x, int32_t y, int32_t kind, const char16_t* name);
// A drone (21) or turret (22) deployed by the unit in slot owner (-1 none).
Unit* unit_spawn_deployable(int32_t kind, int32_t x, int32_t y, int32_t owner);
// Fills a roster record as a fresh recruit of the kind.
void unit_init_recruit(Unit* record, int32_t kind);
void unit_face_point(Unit* unit, float x, float z);
// The trait roll of a freshly spawned machine in slot.
void unit_trait_roll(int32_t slot);
// Called once when a unit other than the player's is destroyed.
void battle_drop_loot(const Unit* unit);

// ---- queries over the unit array ----
int32_t unit_index_of(const Unit* record);
int32_t unit_at_cell(int32_t x, int32_t y);
int32_t bmap_cell_taken(int32_t x, int32_t y, int32_t except);
int32_t unit_vehicle_covers(int32_t x, int32_t y, int32_t except);
// bmap_cell_taken for every cell at once (1 taken, 0 not), for searches that ask cell by cell.
void unit_taken_cells(uint8_t taken[676], int32_t except);
int32_t unit_body_at_cell(int32_t x, int32_t y);
int32_t unit_side_within(int32_t x, int32_t y, int32_t d, int32_t enemy);
int32_t unit_squad_alive_count();
int32_t unit_squad_ready_count();
int32_t unit_selected_dist2(int32_t x, int32_t y);
int32_t battle_flare_secured();
int32_t unit_armor(const Unit* u);
int32_t unit_armor_tier(const Unit* u);
int32_t unit_vehicle_armor_bonus(const Unit* u);
int32_t unit_ammo_max(const Unit* u);
int32_t unit_ability_cooldown(const Unit* u);
int32_t unit_can_attack(const Unit* a, int32_t x, int32_t y, const Unit* b);
int32_t unit_hack_chance(const Unit* a, const Unit* b);
int32_t unit_module_stat(const Unit* u, int32_t column);
double unit_modifier(const Unit* u, int32_t k);
int32_t unit_modifier_display(const Unit* u);
int32_t unit_per_shot_value(const Unit* u, int32_t v);
// Why the unit cannot fire at the target from its cell or from (x, y): a language text,
// empty when nothing stands in the way.
const char16_t* unit_blocked_reason(const Unit* u, const Unit* target);
const char16_t* unit_blocked_reason_at(const Unit* u, int32_t x, int32_t y, const Unit* target);

// ---- visibility ----
void battle_update_vision();
int32_t unit_sees(const Unit* a, const Unit* b);
int32_t unit_in_sight_radius(int32_t x, int32_t y, const Unit* b);
int32_t unit_can_see_unit(const Unit* a, int32_t j);
int32_t unit_seen_by_side(int32_t side, const Unit* u);
int32_t unit_visible_to_player(const Unit* unit);
int32_t unit_concealed(const Unit* u);

// ---- served by other parts of the battle ----
// Per frame: the unit's crouch, lean and aim toward the nearest visible enemy.
void unit_update_pose(int32_t slot, float dt);
// What unit_update_pose keeps per slot: the crouch behind low cover 0..1, the lean at a wall
// 0..1, and the eased twist from the facing toward the nearest seen enemy (radians).
extern float unit_crouch_blend[BATTLE_UNIT_SLOTS];
extern float unit_lean_blend[BATTLE_UNIT_SLOTS];
extern float unit_aim_twist[BATTLE_UNIT_SLOTS];
// The direction a destroyed unit falls, relative to its facing (0, pi/2 or -pi/2; 8 or more:
// no free direction was found).
extern float unit_fall_offset[BATTLE_UNIT_SLOTS];
// A new occupant of the slot starts with a fresh pose: no crouch, lean or twist, no enemy kept
// in view, no fall side chosen.
void unit_pose_clear(int32_t slot);
// Set to 1 when a unit uses a device such as a heal kit, falling by 1.7 per second.
extern float unit_use_pulse[BATTLE_UNIT_SLOTS];
// Set to 1 when a unit attacks with a blade (item class 3), decaying each frame.
extern float unit_swing_timer[BATTLE_UNIT_SLOTS];
// Perks count in battle (the rules switch them on).
int32_t unit_perks_enabled();
// Per frame in PLAY: units carried by another unit follow their seat.
void unit_update_riders(float dt);
// The living units of other sides the unit can attack from its cell, in slot order, into out
// (at most 40 slots); the count.
int32_t unit_targets(int32_t slot, int32_t* out);
// The perk of the selected unit (0 when the selection is not a valid slot), and a perk's
// parameter (parameter 0 is 1 when the perk has an action).
int32_t unit_selected_perk();
int32_t unit_perk_param(int32_t perk, int32_t index);
// The perk id of a unit (0 for machines, other sides and while perks do not count) and a
// field of that perk when the unit has it.
int32_t unit_perk_id(const Unit* u);
int32_t unit_perk_value(const Unit* u, int32_t perk, int32_t field);
// The hack range of a hacker in cells.
int32_t unit_hack_range(const Unit* u);

// ---- what the soldier pages read ----
// 1 when a soldier of the kind may carry the item in the slot (0 weapon, 1 second item).
int32_t unit_item_usable(int32_t kind, int32_t slot, int32_t item);
// 1 when the record's weapon or second item is one of the ten perk items.
int32_t unit_has_perk_item(const Unit* record);
// The name of perk 1..16 (an empty text for another number); its description is written by
// unit_perk_text (battle/abilities.h).
const char16_t* unit_perk_name(int32_t perk);

// ---- what the squad's item lines read ----
// The weapon code of an item (negative: -1 melee, -2 no attack).
int32_t unit_weapon_stat_code(int32_t item);
