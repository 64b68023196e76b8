// A headless battle driver for tests and the win-rate report: sets up an offline campaign battle
// from a seed and plays side turns without a window through the game's own per-frame step, with
// the machines' turn on their side and the squad's auto-play on the player's, until the result
// check decides. It can also make the real frame loop's per-frame calls beside the update steps
// (the picking and the drawn frame's camera and scene build, no GL), at any update speed. It is a
// test tool, not a game feature.
#pragma once
#include <cstdint>

struct HeadlessBattle {
  int32_t result;   // 1 won, -1 lost, 0 undecided when the turn bound was reached
  int32_t turns;    // the player's turns played
  int32_t frames;   // update steps run
  uint64_t hash;    // FNV-1a of the battle's state (headless_battle_hash)
};

// How the driver paces the battle, as the real frame loop would.
struct HeadlessLoop {
  // Per drawn frame, after the update steps: the picking under the cursor (a camera update) and
  // the frame's camera update and scene build, as the game's loop makes them.
  int32_t frame_calls = 0;
  // Update steps per drawn frame (the DV_TEST_SPEED seam of the game), 1..32.
  int32_t update_speed = 1;
};

// Loads the shipped rules (content/rules.tsv) into the rules table; false when the file is missing.
bool headless_load_rules();
// Plays one battle of the offline campaign at the level from the seed, with a fresh squad of
// four at squad level squad_level, for at most max_turns player turns, paced as loop says.
HeadlessBattle headless_battle_run(uint32_t seed, int32_t campaign_level, int32_t squad_level, int32_t max_turns,
                                   HeadlessLoop loop = HeadlessLoop{});
// A world site battle as the world's fight starts it (wmode on, encounter kind 1): the objective,
// the map kind, the level, the site's building kind (-1 none) and the enemies' health change in
// percent as the server's encounter answer gives it, played like headless_battle_run. wmode is
// off again afterwards.
struct HeadlessWorldBattle {
  int32_t objective;
  int32_t site_kind;
  int32_t map;
  int32_t level;
  int32_t enemy_hp_percent;
};
HeadlessBattle headless_world_battle_run(uint32_t seed, const HeadlessWorldBattle& world, int32_t max_turns);
// The hash of the battle as headless_battle_run reports it: the unit records (without their name
// pointers), the turn, the random state, the fog of war, who sees whom and which cells are seen,
// the loot on the map and the units' modifiers.
uint64_t headless_battle_hash();
