// What the player aims for: the level goal of the current player level (a built-in table for
// levels 0..27, generated beyond), the three offline contract offers at the campaign base, and
// the generated operation contracts that some world events carry.
#pragma once
#include <cstdint>

enum {
  GOAL_TABLE_LEVELS = 28,
  GOAL_TEXT_CATALOGUE = 0,   // a goal text is a slot of the server's catalogue
  GOAL_TEXT_LANGUAGE = 1,    // ... or a position in the language block
  BASE_OFFERS = 3,
  CONTRACT_WORDS = 9,
};

// A goal's title or description: where it lives and its number.
struct GoalText {
  int32_t source;  // GOAL_TEXT_CATALOGUE or GOAL_TEXT_LANGUAGE
  int32_t index;
};

// The level goal, built on demand from the level and never stored.
struct LevelGoal {
  int32_t type;            // what counts (see profile_goal_advance and world_goal_progress)
  int32_t target;          // progress needed
  int32_t param;           // machine kind, building kind, difficulty or cell, by type
  int32_t money;           // rewards
  int32_t currency2;
  int32_t parts;           // always 0
  int32_t currency3;
  int32_t items;           // random items given, 0 or 1
  int32_t reward_a;        // two more amounts the goal panel shows
  int32_t reward_c;
  GoalText title;
  GoalText description;
};

// The text of a goal reference ("" when the catalogue has not come yet).
const char16_t* goal_text(GoalText t);
// The goal of the current player level (profile word 10).
void profile_goal_for_level(LevelGoal* out);
// The goal of a given level.
void profile_goal_for(int32_t level, LevelGoal* out);
// Counts progress of an event toward the current goal (profile word 11).
void profile_goal_advance(int32_t type, int32_t amount, int32_t param);
// A machine kind for a kill goal: candidate hash mod count of the kinds fielded at that level.
int32_t contract_pick_machine_kind(uint32_t hash, int32_t level);

// ---- offline offers ----
// One contract offer of the campaign base (20 bytes).
struct CampaignOffer {
  int32_t mission_kind;  // 0..14
  int32_t map_variant;   // 0..20
  int32_t tier_flag;     // set on the third offer
  int32_t second_flag;
  int32_t recruit_kind;  // 18..20 for a recruit offer, else 0
};
static_assert(sizeof(CampaignOffer) == 20, "CampaignOffer is five words");
extern CampaignOffer base_offers[BASE_OFFERS];
extern int32_t base_offer_chosen;  // the chosen offer + 1, 0 free play
// The three offers, a pure function of the campaign counters and the roster.
void base_offers_generate();

// ---- operation contracts (36 bytes, nine words) ----
enum {
  CONTRACT_KIND = 0,       // 0..4
  CONTRACT_STAGES = 1,     // 2 or 3
  CONTRACT_STAGE0 = 2,     // 2..4: stage types; the last is the kind's closing stage
  CONTRACT_MODIFIER = 5,   // 0..5, 0 none
  CONTRACT_EXTRA = 6,      // 0..6
  CONTRACT_VARIANT = 7,    // 0..3
  CONTRACT_REWARD = 8,
};
int32_t* contract_generate(int32_t* out, uint32_t seed);
int32_t contract_stage_allowed(const int32_t* description, int32_t list, int32_t v, int32_t closing);
int32_t contract_pick(uint32_t seed, uint32_t salt, int32_t count, const int32_t* description, int32_t list,
                      int32_t closing);
// Whether the world event (its id and kind 0..10) carries a generated operation.
int32_t contract_is_special(uint32_t event_id, int32_t event_kind);
// The title of a world event's contract (valid until eight more titles were asked for).
const char16_t* contract_title(uint32_t event_id, int32_t event_kind);
// The title built from a description (out holds 80 units).
void contract_title_text(char16_t* out, const int32_t* description);
// Appends the written description of a special event's contract (its kind, what it asks and
// what it pays) for the seed; returns the end, never at or past end.
char16_t* contract_description_text(char16_t* out, char16_t* end, uint32_t seed);
