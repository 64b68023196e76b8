// Side turns: opening a side's turn (status effects aged, action points given, burning, stun and
// damage over time, regeneration, hacked machines, the turn-bound objective rules and the
// reinforcements), the machines that wake with their group, the duel arena's score point and the
// escort of a VIP. The per-frame step hands the turn to the machines when no own unit has action
// points; the machines' turn hands it back.
#pragma once
#include <cstdint>

extern int32_t ai_unit_cursor;            // the next unit the machines' turn looks at (0 at each turn)
extern int32_t battle_first_turn_bonus;   // persons of the squad get 3 action points next player turn
extern uint8_t unit_hacked[40];           // the machine was hacked and fights on side 0
extern uint8_t unit_hacked_turns[40];     // turns the hack still lasts
extern int32_t battle_alarm;              // the machines are alarmed (objective 13 alerts all at their turns)
extern int32_t battle_failed;             // the objective failed (read by the result check)
extern int32_t battle_achieved;           // the objective was achieved
extern int32_t battle_held_turns;         // objective 11: point-turns held
extern int32_t battle_extract_turn;       // objective 8: turn the extraction was called (0 none)
// The VIP escort: progress, the needed value and the one-turn skip mark (set by the world).
extern int32_t battle_vip_progress, battle_vip_needed, battle_vip_skip;
// The duel arena's score point: its cell, the hold counter, the score, the target and the start turn.
extern int32_t battle_score_x, battle_score_y, battle_score_hold_count, battle_score, battle_score_target,
    battle_score_start_turn;
// The blinding and suppression marks: 1 set, 2 active in the marked unit's own turn.
extern uint8_t unit_blind_state[40];
extern uint8_t unit_suppress_state[40];

// Clears the state above (battle start).
void battle_turns_reset();
// The player's bookkeeping of the objective types, once per player turn.
void battle_objective_turn();
// n machines arrive on the far rows / on the map's edge band (at most 8 + 1 living).
void battle_reinforce_far(int32_t n);
void battle_reinforce_edge(int32_t n);
// The duel arena's score point at the start of the owner's turn and of the other side's turn.
void battle_score_hold();
void battle_score_tick();
// No duel and no given enemies: the machines play by their own turn.
int32_t battle_ai_allowed();
// The exit zone of the battle: rows 0..1, or rows 23..25 within columns 9..16.
int32_t battle_in_exit_zone(int32_t x, int32_t y);
