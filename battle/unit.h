// The battle unit record and the 40 unit slots: every actor of a battle, and the squad
// roster's members between battles.
#pragma once
#include <cstdint>

enum { BATTLE_UNIT_SLOTS = 40 };

// 160 bytes, forty 32-bit words: the record is stored whole in the squad save block, so the
// order of the fields is a file layout.
struct Unit {
  int32_t side;  // 0 the player's squad; any other value the machines or the duel guest
  int32_t kind;  // 0..32
  int32_t cell_x, cell_y;
  int32_t dest_x, dest_y;
  int32_t hp, max_hp;
  int32_t ap;  // action points left this turn
  int32_t ammo;
  int32_t accuracy;
  int32_t mobility;
  int32_t alive;
  int32_t overwatch;
  int32_t hunker;
  int32_t alerted;  // the machine is awake
  int32_t cooldown;
  int32_t grenades;
  int32_t charges;
  int32_t kills;
  int32_t level;
  int32_t look;
  int32_t weapon;
  int32_t item2;
  int32_t item2_ammo;
  int32_t burning;
  int32_t stunned;
  int32_t name_index;
  float pos_x, pos_z;  // drawn position in cell units
  float facing;        // heading in radians, atan2(dx, dz)
  float facing_target;
  float track_phase;
  float move_blend;  // 1 while moving, falls 5 per second
  float aim_blend;   // 0..1
  float pulse;       // action pulse, falls 5 per second
  float hit_flash;   // falls 3 per second
  float dead_time;   // 0 while alive; counts up from 0.001 at death
  const char16_t* name;
};
static_assert(sizeof(Unit) == 160, "Unit is forty 32-bit words");

extern Unit battle_units[BATTLE_UNIT_SLOTS];
extern int32_t battle_unit_count;
// The hit flash of each slot (set to 1 by the action playback, falls 1.7 per second).
extern float battle_unit_flash[BATTLE_UNIT_SLOTS];

// Creates a machine unit of the kind on the cell; the slot, or -1 when none is free.
int32_t unit_spawn(int32_t kind, int32_t x, int32_t y, int32_t a, int32_t b);
// Fills a roster record as a fresh recruit with name slot i.
void unit_init_recruit(Unit* record, int32_t i);
// Per frame: the unit's crouch, lean and aim toward the nearest visible enemy.
void unit_update_pose(int32_t slot, float dt);
// Per frame in PLAY: units carried by another unit follow their seat.
void unit_update_riders(float dt);
// The player may see the unit now.
int32_t unit_visible_to_player(const Unit* unit);
// The living units of other sides the unit can attack from its cell, in slot order, into out
// (at most 40 slots); the count.
int32_t unit_targets(int32_t slot, int32_t* out);
// The perk of the selected unit (0 when the selection is not a valid slot), and a perk's
// parameter (parameter 0 is 1 when the perk has an action).
int32_t unit_selected_perk();
int32_t unit_perk_param(int32_t perk, int32_t index);
