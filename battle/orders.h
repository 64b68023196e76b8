// Orders by mouse and keys: the player's order slots (keys and the action bar's cards) and left
// clicks on battle cells, which either change the selected soldier at once or arm a targeting
// mode that the next click completes; which order slots the selected soldier has now; and the
// soldier's action at an objective point next to it. In the duel view the orders go to the host.
#pragma once
#include <cstdint>

struct Unit;

// The order slots.
enum {
  ORDER_FIRE = 0,
  ORDER_OVERWATCH = 1,
  ORDER_HUNKER = 2,
  ORDER_RELOAD = 3,
  ORDER_GRENADE = 4,
  ORDER_ABILITY = 5,
  ORDER_SWAP = 6,
  ORDER_POINT = 8,
  ORDER_END_TURN = 9,
  ORDER_BARRAGE = 10,
  ORDER_WATCH = 11,
  ORDER_WATCH_HOLD = 12,
  ORDER_PERK = 13,
  ORDER_SLOTS = 14,
};

// The order modes armed by an order and completed by a click.
enum {
  MODE_NONE = 0,
  MODE_AIM = 1,
  MODE_THROW = 2,
  MODE_HEAL = 3,
  MODE_BARRAGE = 4,
  MODE_DEPLOY = 5,
  MODE_PERK = 6,
};

// The variant of the armed order: aiming 0 a plain shot, 1 the ability shot of kinds 1 and 2,
// 3 the hack of kind 25; throwing 0 a grenade, 2 the ability throw of kind 18.
extern int32_t battle_order_sub;
// game_time of the last weapon swap (drives the swap animation).
extern float battle_weapon_swap_time;
// The objective's extraction turn (objective 8), kept with the side turns; 0 none.
extern int32_t battle_extract_turn;

// The order codes a duel guest sends to the host.
enum {
  DUEL_ORDER_MOVE = 1,
  DUEL_ORDER_ATTACK = 2,
  DUEL_ORDER_OVERWATCH = 3,
  DUEL_ORDER_HUNKER = 4,
  DUEL_ORDER_RELOAD = 5,
  DUEL_ORDER_SWAP = 6,
  DUEL_ORDER_SURGE = 7,
  DUEL_ORDER_THROW = 8,
  DUEL_ORDER_HEAL = 9,
  DUEL_ORDER_DEPLOY = 10,
  DUEL_ORDER_END_TURN = 11,
};
// Sends an order of the guest to the host (the duel's own code maps the units).
void duel_send_order(int32_t code, int32_t unit, int32_t a, int32_t b, int32_t c);
// No duel and no given enemies (the machines play their own turns; the overwatch menu opens).
int32_t battle_ai_allowed();

// ---- giving orders ----
// battle_order_key (slot) and battle_cell_click (x, y) are declared in battle.h.
// Arms aiming with the sub-kind at the best target of the selected unit.
void battle_start_aim(int32_t sub);
// Among the unit's targets the one with the highest hit estimate (the first of equals); -1 none.
int32_t battle_best_target(int32_t unit);
// The living units of other sides the unit can attack from its cell, in slot order; the count.
int32_t unit_targets(int32_t slot, int32_t* out);
// Why the shooter cannot fire at the target: its own blocking reason, empty with a line of fire,
// else the walled-off or the no-line text.
const char16_t* unit_fire_blocked_text(const Unit* shooter, const Unit* target);
// The four clicks of a reload.
void battle_reload_sound();

// ---- availability and objective points ----
// Why an order slot is closed (the first rule that fails), or ORDER_OPEN.
enum {
  ORDER_OPEN = 0,
  REFUSE_NO_UNIT,      // no living unit of the squad is selected
  REFUSE_NEVER,        // the slot has no order, or the unit's kind no class ability
  REFUSE_EXIT_UNIT,    // the soldier carrying out the exit only hunkers, moves and ends the turn
  REFUSE_NO_AP,        // no action point left
  REFUSE_NO_AMMO,      // not enough rounds in the weapon
  REFUSE_NO_TARGET,    // no enemy it could fire at, or the chosen one cannot be fired at
  REFUSE_COOLDOWN,     // the class ability cools down
  REFUSE_NO_CHARGES,   // no ability charge left
  REFUSE_NO_GRENADES,  // no grenade left
  REFUSE_NO_ITEM,      // no second item to swap to
  REFUSE_NO_POINT,     // no objective point next to it
  REFUSE_NO_CALLS,     // no barrage call left
  REFUSE_NO_PERK,      // no perk action ready
  REFUSE_NO_COVER,     // nothing to hunker behind
  REFUSE_FULL,         // the magazine is full
  REFUSE_MENU_CLOSED,  // the overwatch menu is not open
  REFUSE_NOT_HERE,     // the hack is not used in duels and against given enemies
};
int32_t battle_order_refusal(int32_t n);
// 1 when order slot n is open to the selected unit now.
int32_t battle_order_available(int32_t n);
// The index of the objective point the unit can act on, or -1 (battle.h declares it).
// The unit acts on the objective point next to it (order slot 8).
void battle_point_action(int32_t slot);
