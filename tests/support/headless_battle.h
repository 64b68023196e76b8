// A headless battle driver for tests and the win-rate report: sets up an offline campaign battle
// from a seed and plays side turns without a window through the game's own per-frame step, with
// the machines' turn on their side and the squad's auto-play on the player's, until the result
// check decides. It is a test tool, not a game feature.
#pragma once
#include <cstdint>

struct HeadlessBattle {
  int32_t result;   // 1 won, -1 lost, 0 undecided when the turn bound was reached
  int32_t turns;    // the player's turns played
  int32_t frames;   // update steps run
  uint64_t hash;    // FNV-1a of the unit records (without their name pointers), the turn and the random state
};

// Loads the shipped rules (content/rules.tsv) into the rules table; false when the file is missing.
bool headless_load_rules();
// Plays one battle of the offline campaign at the level from the seed, with a fresh squad of
// four at squad level squad_level, for at most max_turns player turns.
HeadlessBattle headless_battle_run(uint32_t seed, int32_t campaign_level, int32_t squad_level, int32_t max_turns);
// The hash of the battle's units as headless_battle_run reports it.
uint64_t headless_battle_hash();
