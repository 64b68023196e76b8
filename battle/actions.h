// The action stack: every order of a unit, the player's or a machine's, becomes one Action on a
// single stack, and the battle plays only the top one, a frame at a time, while the machines'
// turn, the result check and the side turns wait. What an attack does was decided when it was
// ordered; playback shows it over time and applies it at fixed moments. Actions pushed during
// playback (reaction shots, knock-backs, follow-up shots) land on top and play first.
#pragma once
#include <cstddef>
#include <cstdint>

enum ActionKind {
  ACT_WALK = 0,
  ACT_ATTACK = 1,
  ACT_THROW = 2,
  ACT_HEAL = 3,
  ACT_PAUSE = 4,
  ACT_BARRAGE = 5,
  ACT_SLIDE = 6,
};

enum {
  ACTION_SLOTS = 23,     // the deepest the stack goes
  ACTION_PATH_MAX = 64,  // cells of one walk
  ACT_THROW_SHELL = 7,   // throw sub-kind: the heavy shell of a kind-29 machine
  ACT_SECONDARY_PASS = 0, ACT_SECONDARY_RICOCHET = 1, ACT_SECONDARY_CHAIN = 2,
};

// One queued action. 256 bytes; a field means what its comment says for the kinds named there.
struct Action {
  int32_t kind;            // ActionKind
  int32_t actor;           // slot of the unit that acts
  int32_t target;          // target unit slot (ACT_ATTACK, ACT_HEAL)
  int32_t path_len;        // path length in cells (ACT_WALK)
  int32_t step;            // ACT_WALK the next path cell; ACT_BARRAGE the shells landed so far
  int32_t hit;             // ACT_ATTACK: at least one shot hit
  int32_t critical;        // ACT_ATTACK: a critical hit (the tracers aim at the head)
  int32_t damage;          // ACT_ATTACK: damage to the target
  int32_t mode;            // ACT_WALK no reaction fire; ACT_ATTACK a reaction shot; ACT_THROW an ability throw
  int32_t stage;           // ACT_ATTACK and ACT_THROW: 0 waiting, 1 fired or applied, 2 resolved
  int32_t arrived;         // ACT_WALK: done (also set from outside to cancel the walk)
  int32_t cell_x, cell_y;  // target cell (ACT_THROW, ACT_BARRAGE)
  int32_t follow;          // ACT_ATTACK: a follow-up shot comes after; ACT_THROW: the sub-kind
  int32_t side_victim[2];  // the two side victims of a spread shot, -1 none
  int32_t side_hit[2];     // their hit flags
  int32_t side_damage[2];  // their damage
  int32_t shots;           // shots fired when the weapon fires more than one (0: one)
  int32_t hit_mask;        // bit i: shot i hit
  int32_t secondary_kind;  // 0 a shot passing on to a unit behind, 1 a ricochet, 2 a chain
  int32_t chain_effect;    // the chain rule's hit effect kind 1..3, 0 none
  int32_t secondary[3];    // up to three secondary victims as slot + 1 (0 none)
  int32_t secondary_damage[3];
  float elapsed;           // seconds since the action reached the top
  float wait;              // ACT_PAUSE and others: the time to wait; ACT_ATTACK: 0 until its first frame, then 1
  uint16_t path[ACTION_PATH_MAX];  // walk cells as y * 26 + x, first step first (ACT_WALK)
};
static_assert(sizeof(Action) == 256, "Action is a 256-byte record");
static_assert(offsetof(Action, side_victim) == 56 && offsetof(Action, shots) == 80 &&
                  offsetof(Action, secondary) == 96 && offsetof(Action, elapsed) == 120 &&
                  offsetof(Action, path) == 128,
              "Action field order");

// The stack; the top is battle_actions[battle_action_count - 1] (the count is in battle.h).
extern Action battle_actions[ACTION_SLOTS];
// The previous cell of the unit that last finished a walk step (read by the melee reaction).
extern int32_t act_last_step_from_x, act_last_step_from_y;
// Per slot: the lean-out offset of a shooter for its current shot (0, 0 none).
extern int8_t unit_lean_dx[40], unit_lean_dy[40];
// Per slot: the charge glow of a charged weapon before it fires (read by the scene).
extern float unit_charge_glow[40];
// Per slot: the soldier holds reaction fire against machines that are not yet alerted.
extern uint8_t unit_hold_fire[40];
// Bit r: the squad member of roster row r took part (shot, threw, healed, hacked).
extern int32_t battle_member_mask;

// ---- the stack ----
// Pushes a cleared action with kind and actor set and returns it for the caller to fill. A full
// stack refuses the push and returns null: an action already queued was paid for and is never
// overwritten, and the caller spends nothing. Pushing a soldier's ACT_THROW plays its grenade line.
Action* act_push(int32_t kind, int32_t actor);
// Plays the top action for one frame; the update step calls it while the count is above 0.
void act_play_top(float dt);
// Empties the stack (battle start and end).
void act_clear();
// Adds the roster row of a squad slot to battle_member_mask.
void battle_member_took_part(int32_t slot);

// ---- walking ----
// The unit acted this turn: turn bit 0 (stood still) cleared, bit 1 (acted) set.
void unit_mark_acted(int32_t slot);
// Queues a walk to (x, y) along the current reach map; 0 when there is no path or the stack is
// full (nothing changes then), else 1 with the unit marked as acted and its destination set.
int32_t unit_order_walk(int32_t slot, int32_t x, int32_t y, int32_t no_reaction);
// After every finished walk step: sight, loot, traps, the footstep, waking, reaction fire.
void act_step_end(Action* action);
// The first melee holder that the mover walked away from strikes it; 1 when one did.
int32_t battle_melee_reaction(int32_t mover);

// ---- attack playback ----
// The cell a spread-weapon hit pushes the target to; 0 when it cannot be pushed.
int32_t act_knockback_cell(int32_t attacker, int32_t target, int32_t* x, int32_t* y);
// The shove of a spread-weapon hit: cancels the target's walks and slides it one cell.
void act_knockback(int32_t attacker, int32_t target);
// The beam, effects and damage of secondary victim slot 0..2 of an attack.
void act_secondary_hit(const Action* action, int32_t slot, int32_t shooter, int32_t target);
// The lean-out curve over a shot's timeline: in by 0.3 s, held to 0.8 s, back by 1.15 s.
float act_lean_curve(float elapsed);
// Chooses the shooter's lean-out offset against the target (0 when the target is not in high cover).
void act_choose_lean(int32_t shooter, int32_t target);
// The look code 0..8 of a weapon item (0 outside 0..53).
int32_t act_tracer_look(int32_t item);
// The number of tracers of a shot of the item with the action's shots field.
int32_t act_tracer_count(int32_t item, int32_t shots);
