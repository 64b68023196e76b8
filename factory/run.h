// A factory run: one level from its start at a site (or the co-operative start) to the moment
// the player leaves, the values every run resets, the result reported to the server once per
// site, and the factory's frame in its fixed order of steps.
#pragma once
#include <cstdint>

#include "factory/factory.h"


extern int32_t fac_difficulty;     // 1..4
// [0] the survival wave the run starts at, [1..8] the wave given to each enemy group, [9] the
// best survival wave the server knows.
extern int32_t fac_surv_waves[10];
extern int32_t fac_waves_cleared;  // enemy groups wiped out
extern int32_t fac_kills;          // enemies killed
extern int32_t fac_reported;       // 1 once this site's result went to the server
extern uint8_t fac_next_net_id;    // the next co-operation id of a new enemy
extern int32_t fac_keys_found;     // bit k: key k picked up by this player
// The wave values the run resets (driven by the waves): the wave count, the wave timer, the
// wave and level clocks, the boss slot and alarm, the path field key, the enemies alive per group.
extern int32_t fac_wave_count;
extern float fac_wave_delay;
extern float fac_wave_time, fac_level_time;
extern int32_t fac_boss_slot;
extern int32_t fac_boss_alarm;
extern int32_t fac_bfs_key;
extern int32_t fac_group_alive[8];
// The weapon switch and lower timers and the damage indicator's.
extern float fac_switch_timer, fac_lower_timer, fac_damage_timer;
// The exit distance at the player's cell: the best reached and the current one.
extern int32_t fac_best_exit_dist, fac_start_exit_dist;
// The text of the last result notice (kept for the notice line of the world).
enum { FAC_RESULT_UNITS = 512 };
extern char16_t fac_result_text[FAC_RESULT_UNITS];

// No run: the site, the counters, the weapons in hand and the notices as at start-up.
void fac_run_reset();
// Generates the level from the seed and enters it with the weapon in hand.
void fac_start_level(uint32_t seed, int32_t weapon);
// The world's factory goal (progression goal type 19): 1 when the server's goal-done flag is set,
// or when the points of interest have arrived and every one of them is done; 0 otherwise.
int32_t fac_goal_done();

// The test seam that takes an offline campaign into a factory level: DV_TEST_FACTORY=seed
// (1..9 digits) makes the first arrival in the base start the level of that seed offline, with
// the first soldier of the squad sent in; the level's leave returns to the base. Unset, empty or
// anything else: off, as a player's game always runs. Read once at start-up, with the auto-aim
// seam (fac_test_auto_aim, factory/player.h).
void fac_test_entry_from_env();
// Once per frame from app_update: starts the seam's level on the first frame in the base.
void fac_test_entry_step();
