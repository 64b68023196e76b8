// The level goals, the offline contract offers and the generated operation contracts. All three
// are pure functions of stored counters (the level, the campaign counters, an event id), so the
// same state always gives the same goal, offers and operation.
#include "squad/goals.h"

#include "app/app_main.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "world/world.h"

// Filled by base_offers_generate. squad_reset zeroes the array and the choice together, so no
// choice outlives the offers it points at.
CampaignOffer base_offers[BASE_OFFERS];
int32_t base_offer_chosen = 0;

// ---- level goals ---------------------------------------------------------------------------

// Levels 0..27: type, target, param, title, description (catalogue slots, except level 6,
// whose two texts are language-block positions).
struct GoalRow {
  // The row number is the level, so rows can't be reordered or inserted without changing the goals
  // of existing players.
  int32_t type, target, param, title, description;
};
static const GoalRow k_goal_rows[GOAL_TABLE_LEVELS] = {
    {20, 1, 0, 861, 862},  {0, 20, 0, 863, 864}, {4, 1, 6, 865, 866},  {4, 1, 1, 867, 868},
    {21, 1, 0, 869, 870},  {4, 1, 7, 871, 872},  {4, 1, 5, 16344, 16355},
    {16, 1, 0, 873, 874},  {17, 1, 0, 875, 876}, {18, 1, 0, 877, 878}, {22, 1, 0, 879, 880},
    {19, 1, 0, 881, 882},  {8, 1, 0, 883, 884},  {5, 1, 0, 885, 886},  {1, 20, 0, 887, 888},
    {11, 1, 0, 889, 890},  {6, 1, 0, 891, 892},  {7, 2, 0, 893, 894},  {9, 10, 0, 895, 896},
    {5, 3, 0, 897, 898},   {12, 2, 5, 899, 900}, {4, 3, 3, 901, 902},  {8, 12, 0, 903, 904},
    {13, 1, 2, 905, 906},  {10, 2, 0, 907, 908}, {6, 2, 0, 909, 910},  {14, 1, 0, 911, 912},
    {23, 1, 0, 913, 914},
};

static GoalText catalogue(int32_t slot) { return GoalText{GOAL_TEXT_CATALOGUE, slot}; }

// The result points into shared text, not a copy. An index outside its table gives an empty
// string, so callers need no null check.
const char16_t* goal_text(GoalText t) {
  if (t.source == GOAL_TEXT_LANGUAGE) {
    return t.index >= 0 && t.index < (int32_t)(sizeof data_text / sizeof data_text[0]) ? data_text + t.index : u"";
  }
  return t.index >= 0 && t.index < CATALOG_SLOTS ? catalog_text[t.index] : u"";
}

// Fills only the fields a table level uses. The caller must have zeroed the goal and checked that
// level is a valid row.
static void goal_from_table(int32_t level, LevelGoal* g) {
  const GoalRow& row = k_goal_rows[level];
  g->type = row.type;
  g->target = row.target;
  g->param = row.param;
  int32_t source = level == 6 ? GOAL_TEXT_LANGUAGE : GOAL_TEXT_CATALOGUE;
  g->title = GoalText{source, row.title};
  g->description = GoalText{source, row.description};
  bool special = level == 4 || level == 6 || level == 10;
  // Counts the ordinary levels so far, leaving out the special ones 4, 6 and 10, so that the
  // rewards rise evenly across them. Level 5 gives c = 4 and level 7 gives c = 5, hence 12 * 5 +
  // 28 = 88 money and 70 currency2.
  int32_t c = level - (level >= 11) - (level >= 7) - (level >= 5);
  if (level > 0) {
    g->money = special ? data_rules[504] : 12 * c + 28;
    g->currency2 = special ? data_rules[505] : 10 * c + 20;
    // Every fifth ordinary level gives an item: c = 5, 10, 15 and 20, which are levels 7, 13, 18
    // and 23.
    g->items = !special && (c - 1) % 5 == 4 ? 1 : 0;
  }
  if (!online_mode) return;
  // Online, levels 2, 3 and 5 each have a fixed bonus, while level 4 pays the one named by
  // net_goal_choice. Any choice other than 1, 2 or 4 adds nothing.
  int32_t pick = level == 4 ? net_goal_choice : level == 2 ? 1 : level == 3 ? 2 : level == 5 ? 4 : 0;
  if (level != 2 && level != 3 && level != 4 && level != 5) return;
  if (pick == 1) g->reward_a = data_rules[1242];
  if (pick == 2) g->currency3 = data_rules[1243];
  if (pick == 4) g->reward_c = data_rules[1244];
}

// Levels from 28 on run in blocks of five: n is the block, c the place in it, and k the block
// counted from 1. The place sets the sort of goal, and n or k raises its target up to a cap. Level
// 33 has n = 1, c = 0, k = 2, so it is type 1 with target 32.
static void goal_generated(int32_t level, LevelGoal* g) {
  int32_t n = (level - 28) / 5, c = (level - 28) % 5, k = n + 1;
  // The top byte of the product, 0..255, is fixed for the whole block. The machine kind at c = 0
  // and the goal at c = 3 both come from it.
  uint32_t h = ((uint32_t)k * 0x9E3779B1u) >> 24;
  // c + 5 * n is level - 28, so six descriptions take turns level by level: level 28 takes slot
  // 928, level 29 slot 923.
  g->description = catalogue(923 + (c + 5 * n + 5) % 6);
  g->money = math_imin(1500, 30 * n + 150);
  g->currency2 = math_imin(1200, 20 * n + 110);
  bool odd = k % 2 == 1;
  if (c == 0 && odd) {
    g->type = 15;
    g->param = contract_pick_machine_kind(h, math_imin(12, n + 4));
    g->target = math_imin(25, k / 2 + 4);
    g->title = catalogue(929);
  } else if (c == 0) {
    g->type = 1;
    g->target = math_imin(120, 6 * n + 26);
    g->title = catalogue(930);
  } else if (c == 1) {
    g->type = 2;
    g->target = math_imin(15, k / 2 + 4);
    g->title = catalogue(931);
  } else if (c == 2) {
    g->type = 5;
    g->target = math_imin(8, k / 3 + 2);
    g->title = catalogue(932);
  } else if (c == 3) {
    // The remainder picks the goal type and the quotient its param. In the first block h is 0x9E =
    // 158, so q = 22 and r = 4, which makes level 31 a type 0 goal with target 50.
    uint32_t q = h / 7, r = h % 7;
    if (r > 4) {
      g->type = 13;
      g->param = (int32_t)(q % 8);
      g->target = 1;
      g->title = catalogue(933);
      return;
    }
    static const int32_t types[5] = {3, 7, 6, 11, 0}, titles[5] = {934, 935, 819, 936, 937};
    g->type = types[r];
    g->title = catalogue(titles[r]);
    if (r == 0) g->target = math_imin(6, k / 4 + 2);
    if (r == 1) g->target = math_imin(12, k / 3 + 4);
    if (r == 2) g->target = math_imin(3, k / 5 + 1);
    if (r == 3) g->target = math_imin(10, k / 3 + 3);
    if (r == 4) g->target = math_imin(200, 10 * n + 50);
  } else {
    // The last level of each block always gives an item, whichever of the two goals it gets.
    g->items = 1;
    if (odd) {
      g->type = 12;
      g->target = math_imin(5, k / 8 + 1);
      g->param = math_imin(20, n + 7);
      g->title = catalogue(939);
    } else {
      g->type = 14;
      g->target = 1;
      g->title = catalogue(938);
    }
  }
  if (g->type == 6 && online_mode) g->currency2 += data_rules[1245];
}

void profile_goal_for(int32_t level, LevelGoal* out) {
  *out = LevelGoal{};
  // Levels come clamped to 0..100000 from every profile the game takes in.
  if (level < 0) level = 0;
  if (level < GOAL_TABLE_LEVELS) goal_from_table(level, out);
  else goal_generated(level, out);
}

void profile_goal_for_level(LevelGoal* out) { profile_goal_for(profile_level(), out); }

// Events that don't match the current goal's type are dropped, so callers can report everything
// that happens. The goal is rebuilt on each call, and only the progress word is stored.
void profile_goal_advance(int32_t type, int32_t amount, int32_t param) {
  LevelGoal g;
  profile_goal_for_level(&g);
  if (g.type != type || amount <= 0) return;
  // For type 12 the goal's param is a minimum, so higher values count too; type 15 needs an exact
  // match.
  if (type == 12 && param < g.param) return;
  if (type == 15 && param != g.param) return;
  int32_t p = profile_words[PROFILE_GOAL_PROGRESS];
  // Type 9 keeps the best single amount instead of a sum: with 6 stored, an amount of 8 gives 8,
  // not 14. The 64-bit sum can't overflow before it is capped at the target.
  int64_t now = type == 9 ? (p > amount ? p : amount) : (int64_t)p + amount;
  int32_t stored = now < g.target ? (int32_t)now : g.target;
  profile_words[PROFILE_GOAL_PROGRESS] = stored;
  // Sounds only on the step that reaches the target. Stored progress then equals the target, so
  // later events stay silent.
  if (p < g.target && now >= g.target) snd_tone(660.0f, 1320.0f, 0.5f, 0.25f, 0);
}

// The hash indexes the list of kinds that fit the level, so the same hash can give another kind
// once that list changes. With no fitting kind the answer is 5.
int32_t contract_pick_machine_kind(uint32_t hash, int32_t level) {
  int32_t kinds[24], n = 0;
  for (int32_t kind = 4; kind <= 27; kind++) {
    if (kind == 9 || unit_kind_cost(kind) == 0) continue;
    // A top level of 0 means the kind has no upper limit.
    int32_t top = unit_kind_max_level(kind);
    if (unit_kind_min_level(kind) <= level && (top == 0 || top >= level)) kinds[n++] = kind;
  }
  return n == 0 ? 5 : kinds[hash % (uint32_t)n];
}

// ---- offline offers ------------------------------------------------------------------------

void base_offers_generate() {
  // Unsigned arithmetic wraps by definition, so large counters are harmless here and give the same
  // seed each time.
  uint32_t s = (uint32_t)base_kills_total * 31u + (uint32_t)base_campaign_level * 7907u +
               (uint32_t)base_losses_total * 977u + 5u;
  for (int32_t i = 0; i < BASE_OFFERS; i++) {
    for (int32_t attempt = 0; attempt < 40; attempt++) {
      s = s * 1664525u + 1013904223u;
      int32_t kind = (int32_t)((s >> 16) % 15u), variant = (int32_t)((s >> 8) % 21u);
      // These two kinds are never drawn at random. Kind 14 comes only with the recruit offer for
      // unit kind 20, below.
      if (kind == 4 || kind == 14) continue;
      bool clash = false;
      // A draw must differ from the earlier offers in both mission kind and map, or it is thrown
      // away and drawn again.
      for (int32_t j = 0; j < i; j++) clash |= base_offers[j].mission_kind == kind || base_offers[j].map_variant == variant;
      if (clash) continue;
      base_offers[i] = CampaignOffer{kind, variant, i == 2, i == 1 && base_campaign_level > 1 && ((s >> 20) & 1u), 0};
      break;
    }
  }
  // A recruit of a class the squad lacks is offered once the campaign has come far enough.
  static const int32_t k_min_level[3] = {2, 3, 5}, k_map[3] = {6, 5, 4};
  // The cooldown holds back only the recruit; the three ordinary offers are already written by
  // now.
  if (profile_recruit_cooldown > 0) return;
  int32_t rows = squad_count < 0 ? 0 : squad_count > SQUAD_ROSTER_MAX ? SQUAD_ROSTER_MAX : squad_count;
  // The first missing class whose level is reached replaces offer 0, and the search ends. At
  // campaign level 3 with a kind 18 in the roster, the offer is mission 2 on map 5 with recruit
  // 19.
  for (int32_t t = 18; t <= 20; t++) {
    bool have = false;
    for (int32_t i = 0; i < rows; i++) have |= squad_roster[i].kind == t;
    if (have || base_campaign_level < k_min_level[t - 18]) continue;
    base_offers[0] = CampaignOffer{t == 20 ? 14 : 2, k_map[t - 18], 0, 0, t};
    return;
  }
}

// ---- operation contracts -------------------------------------------------------------------

static bool stage_present(const int32_t* d, int32_t v) {
  for (int32_t i = 0; i < d[CONTRACT_STAGES] && i < 3; i++) {
    if (d[CONTRACT_STAGE0 + i] == v) return true;
  }
  return false;
}

// Tells whether value v may be drawn, given what the description holds so far and the closing
// stage f. List 0 is the opening stage, 1 the middle stage, 2 the modifier and 3 the extra. It
// must return exactly 0 or 1, because contract_pick adds the results up.
int32_t contract_stage_allowed(const int32_t* d, int32_t list, int32_t v, int32_t f) {
  switch (list) {
    case 0:
      return v == 0 || v == 3 || (v == 2 && f != 6) || (v == 4 && f != 9);
    case 1:
      // The middle stage may repeat neither the opening nor the closing one.
      if (v == d[CONTRACT_STAGE0] || v == f) return 0;
      return (v == 2 && f != 6) || (v == 4 && f != 9) || v == 5;
    case 2:
      return v == 1 || (v == 2 && !stage_present(d, 8)) || (v == 3 && !stage_present(d, 5) && !stage_present(d, 8)) ||
             (v == 4 && !stage_present(d, 6)) || (v == 5 && !stage_present(d, 0));
    case 3:
      return v == 2 || v == 5 || v == 6 || (v == 1 && f != 5) || (v == 3 && (f == 7 || f == 8 || f == 9)) ||
             (v == 4 && f != 6 && d[CONTRACT_MODIFIER] != 4);
  }
  return 0;
}

// Counts the allowed values, then walks to the r-th of them, so each is about equally likely and
// no redraw is needed. Returns -1 when nothing is allowed.
int32_t contract_pick(uint32_t seed, uint32_t salt, int32_t count, const int32_t* d, int32_t list, int32_t f) {
  int32_t allowed = 0;
  for (int32_t v = 0; v < count; v++) allowed += contract_stage_allowed(d, list, v, f);
  if (allowed == 0) return -1;
  uint32_t r = hash_pair(seed, salt) % (uint32_t)allowed;
  for (int32_t v = 0; v < count; v++) {
    if (!contract_stage_allowed(d, list, v, f)) continue;
    if (r-- == 0) return v;
  }
  return -1;
}

// Each decision hashes the seed with its own salt, 1 to 10, so one outcome doesn't shift the draws
// of the others. Changing a salt or a table changes the contracts of existing events.
int32_t* contract_generate(int32_t* out, uint32_t seed) {
  static const int32_t k_closing[10] = {9, 7, 5, 8, 8, 8, 6, 6, 9, 7};
  for (int32_t i = 0; i < CONTRACT_WORDS; i++) out[i] = 0;
  int32_t kind = (int32_t)(hash_pair(seed, 1) % 5u);
  // Each kind has two closing stages in k_closing, chosen by the coin. Kind 1 with coin 1 reads
  // entry 3, stage 8. Kinds 2 and 3 have the same stage twice, so their coin stays 0.
  int32_t coin = kind == 2 || kind == 3 ? 0 : (int32_t)(hash_pair(seed, 2) & 1u);
  int32_t f = k_closing[2 * kind + coin];
  out[CONTRACT_KIND] = kind;
  // Stages are written one by one, so each pick sees the ones before it.
  out[CONTRACT_STAGE0] = contract_pick(seed, 3, 5, out, 0, f);
  out[CONTRACT_STAGES] = 1;
  // An opening stage 0 is always followed by stage 1 and then the closing stage.
  if (out[CONTRACT_STAGE0] == 0) {
    out[CONTRACT_STAGE0 + 1] = 1;
    out[CONTRACT_STAGE0 + 2] = f;
    out[CONTRACT_STAGES] = 3;
  } else {
    int32_t second = hash_pair(seed, 4) % 100u < (uint32_t)data_rules[2891] ? contract_pick(seed, 5, 6, out, 1, f) : -1;
    if (second >= 0) {
      out[CONTRACT_STAGE0 + 1] = second;
      out[CONTRACT_STAGE0 + 2] = f;
      out[CONTRACT_STAGES] = 3;
    } else {
      out[CONTRACT_STAGE0 + 1] = f;
      out[CONTRACT_STAGES] = 2;
    }
  }
  // The modifier comes after the stages because its rules look them up, and before the extra
  // because extra 4 is barred under modifier 4.
  if (hash_pair(seed, 6) % 100u < (uint32_t)data_rules[2892]) {
    int32_t m = contract_pick(seed, 7, 6, out, 2, f);
    out[CONTRACT_MODIFIER] = m > 0 ? m : 0;
  }
  if (hash_pair(seed, 8) % 100u < (uint32_t)data_rules[2893]) {
    int32_t e = contract_pick(seed, 9, 7, out, 3, f);
    out[CONTRACT_EXTRA] = e > 0 ? e : 0;
  }
  out[CONTRACT_VARIANT] = (int32_t)(hash_pair(seed, 10) & 3u);
  // The reward adds one rules value per stage type (2939..2948), per modifier (2949..2954) and
  // per extra (2955..2961).
  int32_t reward = 100 + data_rules[2949 + out[CONTRACT_MODIFIER]] + data_rules[2955 + out[CONTRACT_EXTRA]];
  for (int32_t i = 0; i < out[CONTRACT_STAGES]; i++) reward += data_rules[2939 + out[CONTRACT_STAGE0 + i]];
  out[CONTRACT_REWARD] = reward;
  return out;
}

// Salt 0 is kept for this test, apart from the salts contract_generate uses on the same event id.
int32_t contract_is_special(uint32_t event_id, int32_t event_kind) {
  if (online_mode && !net_special_contracts) return 0;
  int32_t percent = data_rules[2890];
  uint32_t engaged = 0;
  if (percent <= 0 || event_kind == 10) return 0;
  if (world_engaged_event(&engaged) && engaged == event_id) return 0;
  return event_id != (uint32_t)profile_level_id() && hash_pair(event_id, 0) % 100u < (uint32_t)percent;
}

void contract_title_text(char16_t* out, const int32_t* d) {
  static const int32_t k_titles[20] = {14140, 14153, 14174, 14191, 14208, 14222, 14240, 14255, 14270, 14289,
                                       14311, 14326, 14343, 14360, 14372, 14387, 14402, 14417, 14435, 14448};
  static const int32_t k_modifier[6] = {0, 14460, 14470, 14486, 14507, 14525};
  static const int32_t k_stage[5] = {14537, 0, 14549, 14572, 14587};
  char16_t* end = out + 80;
  out[0] = 0;
  // As unsigned numbers, negative values become huge, so a single upper check rejects both ends.
  uint32_t kind = (uint32_t)d[CONTRACT_KIND], variant = (uint32_t)d[CONTRACT_VARIANT];
  if (kind > 4 || variant > 3) return;
  char16_t* p = wstr_copy_bounded(out, end, data_text + k_titles[4 * kind + variant]);
  uint32_t m = (uint32_t)d[CONTRACT_MODIFIER], first = (uint32_t)d[CONTRACT_STAGE0];
  // The suffix names the modifier or, without one, the opening stage.
  if (m >= 1 && m <= 5) wstr_copy_bounded(p, end, data_text + k_modifier[m]);
  else if (m == 0 && first <= 4 && k_stage[first]) wstr_copy_bounded(p, end, data_text + k_stage[first]);
}

char16_t* contract_description_text(char16_t* out, char16_t* end, uint32_t seed) {
  // The operation's stages in order, each by the title the battle shows while it runs (a load
  // not yet picked up; the charge of a kind-1 operation set, any other site blown).
  static const int32_t k_stage_titles[10] = {15428, 15445, 15459, 15474, 15505, 15573, 15523, 15573, 15557, 15573};
  enum { STAGE_CHARGE_KIND1 = 15539, SEPARATOR = 17979 };
  if (out >= end) return out;
  *out = 0;
  int32_t d[CONTRACT_WORDS];
  contract_generate(d, seed);
  int32_t n = math_imax(0, math_imin(3, d[CONTRACT_STAGES]));
  char16_t* p = out;
  for (int32_t i = 0; i < n; i++) {
    uint32_t kind = (uint32_t)d[CONTRACT_STAGE0 + i];
    if (kind > 9) continue;
    if (p != out) p = wstr_copy_bounded(p, end, data_text + SEPARATOR);
    // Stage 8 has its own title in a kind 1 operation; elsewhere it shares one with stages 5 and
    // 9.
    int32_t at = kind == 8 && d[CONTRACT_KIND] == 1 ? STAGE_CHARGE_KIND1 : k_stage_titles[kind];
    p = wstr_copy_bounded(p, end, data_text + at);
  }
  return p;
}

// Hands out eight static buffers in turn, so several titles can be used at once without the caller
// owning memory.
const char16_t* contract_title(uint32_t event_id, int32_t event_kind) {
  static char16_t s_titles[8][80];
  static int32_t s_next = 0;
  uint32_t engaged = 0;
  // This must come before the special test, which answers 0 for the engaged event and would give
  // it the plain catalogue title.
  if (world_engaged_event(&engaged) && engaged == event_id) return world_engaged_event_title();
  if (!contract_is_special(event_id, event_kind)) {
    int32_t slot = 989 + event_kind;
    return slot >= 0 && slot < CATALOG_SLOTS ? catalog_text[slot] : u"";
  }
  int32_t d[CONTRACT_WORDS];
  char16_t* out = s_titles[s_next];
  s_next = (s_next + 1) % 8;
  contract_title_text(out, contract_generate(d, event_id));
  return out;
}
