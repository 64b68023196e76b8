// A headless campaign driver for tests and the campaign report: starts a new offline game and
// plays it through the base as a simple player would, without a window. At every visit to the
// base it buys what it can afford (the base upgrades first, then the weapons, which it hands to
// the soldiers who can carry them), takes a recruit's rescue contract while the roster has room,
// and otherwise plays the level's own battle, again after a loss. Every battle is auto-played
// through the game's own per-frame step. It is a test tool, not a game feature.
#pragma once
#include <cstdint>

enum { HEADLESS_CAMPAIGN_LEVELS = 18 };

// What happened at one campaign level (the level the battle was fought at).
struct HeadlessLevelTally {
  int32_t played;
  int32_t won;
  int32_t lost;
  int32_t undecided;  // the turn bound was reached; the battle is abandoned as lost
  int32_t rescues;    // of them, recruit contracts (a rescue of a new member)
};

struct HeadlessCampaign {
  int32_t level;     // the campaign level reached
  int32_t battles;   // battles played in all
  int32_t recruits;  // members who joined by a rescue
  HeadlessLevelTally at[HEADLESS_CAMPAIGN_LEVELS + 1];  // by campaign level 1..18
};

// Plays a new campaign from the seed until campaign level target is reached or max_battles
// have been played, each battle bounded to max_turns player turns. The caller points the
// executable's path at a folder of its own first (the base saves the campaign as it goes).
// When log is set, one line per battle is printed to the standard output.
HeadlessCampaign headless_campaign_run(uint32_t seed, int32_t target, int32_t max_battles, int32_t max_turns, bool log);
