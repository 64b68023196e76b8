// Level goals from the table and beyond it, goal progress, the offline offers and the generated
// operation contracts with their titles.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "app/app_main.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/net.h"
#include "squad/goals.h"
#include "squad/squad.h"

namespace {

// The level travels through the shared profile word and is not put back, so each call leaves the
// profile at that level for whatever runs next.
LevelGoal goal_at(int32_t level) {
  profile_words[PROFILE_LEVEL] = level;
  LevelGoal g;
  profile_goal_for_level(&g);
  return g;
}

TEST(Goals, TableLevelsAndTheirRewards) {
  online_mode = 0;
  // The rows for levels 4 and 10 expect exactly these two numbers as money and second currency, so
  // rules and rows must change together.
  data_rules[504] = 400;
  data_rules[505] = 300;
  struct Case {
    // Title indices step by two because each description sits right behind its title: level 4
    // gives 861 + 2 * 4 = 869. Level 6 takes no pair here, so later rows lag by one level: level 7
    // gives 861 + 2 * 6 = 873.
    int32_t level, type, target, param, money, currency2, items, title;
  } cases[] = {
      {0, 20, 1, 0, 0, 0, 0, 861},      {1, 0, 20, 0, 40, 30, 0, 863},   {4, 21, 1, 0, 400, 300, 0, 869},
      {7, 16, 1, 0, 88, 70, 1, 873},    {9, 18, 1, 0, 112, 90, 0, 877},  {10, 22, 1, 0, 400, 300, 0, 879},
      {20, 12, 2, 5, 232, 190, 0, 899}, {27, 23, 1, 0, 316, 260, 0, 913},
  };
  for (const Case& c : cases) {
    LevelGoal g = goal_at(c.level);
    EXPECT_EQ(g.type, c.type) << c.level;
    EXPECT_EQ(g.target, c.target) << c.level;
    EXPECT_EQ(g.param, c.param) << c.level;
    EXPECT_EQ(g.money, c.money) << c.level;
    EXPECT_EQ(g.currency2, c.currency2) << c.level;
    EXPECT_EQ(g.items, c.items) << c.level;
    EXPECT_EQ(g.parts, 0);
    EXPECT_EQ(g.title.source, GOAL_TEXT_CATALOGUE);
    EXPECT_EQ(g.title.index, c.title) << c.level;
    EXPECT_EQ(g.description.index, c.title + 1) << c.level;
  }
  // Level 6 is the exception: its texts come from the language data, and its description is not
  // the entry after its title.
  LevelGoal six = goal_at(6);
  EXPECT_EQ(six.title.source, GOAL_TEXT_LANGUAGE);
  EXPECT_EQ(six.title.index, 16344);
  EXPECT_EQ(six.description.index, 16355);

  // Online, levels 2..5 add their extra rewards; level 4 by the server's choice.
  online_mode = 1;
  // Three different values, so that a reward landing in the wrong field or read from the wrong
  // rule shows up.
  data_rules[1242] = 11, data_rules[1243] = 22, data_rules[1244] = 33;
  EXPECT_EQ(goal_at(2).reward_a, 11);
  EXPECT_EQ(goal_at(3).currency3, 22);
  EXPECT_EQ(goal_at(5).reward_c, 33);
  // Choice 2 gives level 4 the reward that level 3 has, 22 of the third currency. Choice 3 below
  // gives none of the three.
  net_goal_choice = 2;
  EXPECT_EQ(goal_at(4).currency3, 22);
  EXPECT_EQ(goal_at(4).reward_a, 0);
  net_goal_choice = 3;
  LevelGoal none = goal_at(4);
  EXPECT_EQ(none.reward_a + none.currency3 + none.reward_c, 0);
  online_mode = 0;
}

TEST(Goals, GeneratedLevels) {
  online_mode = 0;
  struct Case {
    // The expected numbers follow k = (level - 23) / 5, rounded down. Money is 120 + 30 * k and
    // currency2 is 90 + 20 * k, so level 41 has k = 3 and pays 210 and 150. The last row, with k =
    // 1002, shows both stopping at 1500 and 1200. The description is 923 + (level + 1) mod 6: for
    // level 41, 42 mod 6 = 0.
    int32_t level, type, target, param, money, currency2, items, title, description;
  } cases[] = {
      // 28: k = 1, h = 158; the kill goal's kind is candidate 158 mod 6 at level 4: kind 6.
      {28, 15, 4, 6, 150, 110, 0, 929, 923 + 5},
      {29, 2, 4, 0, 150, 110, 0, 931, 923 + 0},
      {30, 5, 2, 0, 150, 110, 0, 932, 923 + 1},
      {31, 0, 50, 0, 150, 110, 0, 937, 923 + 2},   // h mod 7 = 4
      {32, 12, 1, 7, 150, 110, 1, 939, 923 + 3},
      {33, 1, 32, 0, 180, 130, 0, 930, 923 + 4},   // k = 2
      {37, 14, 1, 0, 180, 130, 1, 938, 923 + 2},
      {41, 7, 5, 0, 210, 150, 0, 935, 923 + 0},    // k = 3, h = 218, r = 1
      {51, 6, 2, 0, 270, 190, 0, 819, 923 + 4},    // k = 5, h = 23, r = 2
      {56, 13, 1, 1, 300, 210, 0, 933, 923 + 3},   // k = 6, h = 181, r = 6, q = 25
      {5033, 1, 120, 0, 1500, 1200, 0, 930, 923 + 0},  // k = 1002
  };
  for (const Case& c : cases) {
    LevelGoal g = goal_at(c.level);
    EXPECT_EQ(g.type, c.type) << c.level;
    EXPECT_EQ(g.target, c.target) << c.level;
    EXPECT_EQ(g.param, c.param) << c.level;
    EXPECT_EQ(g.money, c.money) << c.level;
    EXPECT_EQ(g.currency2, c.currency2) << c.level;
    EXPECT_EQ(g.items, c.items) << c.level;
    EXPECT_EQ(g.title.index, c.title) << c.level;
    EXPECT_EQ(g.description.index, c.description) << c.level;
  }
  // A type-6 goal pays the extra second currency online.
  data_rules[1245] = 9;
  online_mode = 1;
  // The offline row for level 51 pays 190, and 190 + 9 = 199.
  EXPECT_EQ(goal_at(51).currency2, 199);
  online_mode = 0;
}

TEST(Goals, MachineKindsForKillGoals) {
  // This is the pick behind level 28 above: 158 mod 6 = 2, and remainder 2 at level 4 is kind 6.
  EXPECT_EQ(contract_pick_machine_kind(2, 4), 6);
  EXPECT_EQ(contract_pick_machine_kind(6, 4), 4) << "wraps over the six candidates";
  EXPECT_EQ(contract_pick_machine_kind(0, 0), 5) << "no candidate: kind 5";
  // At level 16 the kinds up to level 15 have dropped out and 27 needs 17.
  std::set<int32_t> seen;
  // Sixteen consecutive values reach every remainder of a list of up to sixteen candidates, so the
  // set holds the whole list and not a sample.
  for (uint32_t h = 0; h < 16; h++) seen.insert(contract_pick_machine_kind(h, 16));
  EXPECT_EQ(seen, (std::set<int32_t>{15, 16, 23, 24, 26}));
}

TEST(Goals, ProgressCountsTowardTheCurrentGoal) {
  online_mode = 0;
  profile_words[PROFILE_LEVEL] = 18;  // type 9, target 10: the farthest distance counts
  profile_words[PROFILE_GOAL_PROGRESS] = 8;
  // A sum would give 13 and be capped at 10, so staying at 8 shows that this type keeps the
  // maximum. The 40 that follows is cut to the target.
  profile_goal_advance(9, 5, 0);
  EXPECT_EQ(profile_words[PROFILE_GOAL_PROGRESS], 8);
  profile_goal_advance(9, 40, 0);
  EXPECT_EQ(profile_words[PROFILE_GOAL_PROGRESS], 10);
  profile_goal_advance(1, 4, 0);
  EXPECT_EQ(profile_words[PROFILE_GOAL_PROGRESS], 10) << "another type";

  profile_words[PROFILE_LEVEL] = 20;  // type 12, target 2, param 5
  profile_words[PROFILE_GOAL_PROGRESS] = 0;
  // The last argument is held against the goal's param: 4 is refused where 5 counts.
  profile_goal_advance(12, 1, 4);
  EXPECT_EQ(profile_words[PROFILE_GOAL_PROGRESS], 0) << "too easy a battle";
  profile_goal_advance(12, 1, 5);
  // This passes the param test but brings an amount of 0, so progress stays at 1 of 2.
  profile_goal_advance(12, 0, 9);
  EXPECT_EQ(profile_words[PROFILE_GOAL_PROGRESS], 1);

  profile_words[PROFILE_LEVEL] = 28;  // type 15 of kind 6
  profile_words[PROFILE_GOAL_PROGRESS] = 0;
  profile_goal_advance(15, 3, 5);
  EXPECT_EQ(profile_words[PROFILE_GOAL_PROGRESS], 0);
  // Three stays below the target of 4, so the cap plays no part in the result.
  profile_goal_advance(15, 3, 6);
  EXPECT_EQ(profile_words[PROFILE_GOAL_PROGRESS], 3);
}

TEST(Goals, OffersFollowTheCampaignCounters) {
  base_kills_total = 0, base_losses_total = 0, base_campaign_level = 1;
  profile_recruit_cooldown = 0;
  squad_count = 4;
  for (int32_t i = 0; i < 4; i++) squad_roster[i].kind = i;
  std::memset(base_offers, 0, sizeof base_offers);
  base_offers_generate();
  // Seed 7912, then the generator's own draws: every offer differs in kind and map.
  uint32_t s = 7912;
  int32_t want[3][2], n = 0;
  while (n < 3) {
    // The 32-bit wraparound is part of the sequence, so s must stay a uint32_t. The first step
    // gives 1298724135: shifted by 16 that is 19816, mod 15 = kind 1; shifted by 8 it is 5073141,
    // mod 21 = map 3.
    s = s * 1664525u + 1013904223u;
    int32_t kind = (int32_t)((s >> 16) % 15u), variant = (int32_t)((s >> 8) % 21u);
    bool clash = kind == 4 || kind == 14;
    for (int32_t j = 0; j < n; j++) clash |= want[j][0] == kind || want[j][1] == variant;
    // A refused draw still advances s, and kind and map are both drawn again. Keeping one half
    // would give different offers.
    if (clash) continue;
    want[n][0] = kind, want[n][1] = variant, n++;
  }
  for (int32_t i = 0; i < 3; i++) {
    EXPECT_EQ(base_offers[i].mission_kind, want[i][0]) << i;
    EXPECT_EQ(base_offers[i].map_variant, want[i][1]) << i;
    EXPECT_EQ(base_offers[i].tier_flag, i == 2) << i;
    EXPECT_EQ(base_offers[i].second_flag, 0) << "level 1 has no second flag";
    EXPECT_EQ(base_offers[i].recruit_kind, 0);
  }
  CampaignOffer first[3];
  std::memcpy(first, base_offers, sizeof first);
  base_offers_generate();
  EXPECT_EQ(0, std::memcmp(first, base_offers, sizeof first)) << "same counters, same offers";

  // From campaign level 3 a squad without kinds 18 and 19 is offered a recruit of kind 18.
  base_campaign_level = 3;
  // The recruit takes over the first offer, with its own mission kind and map in place of the
  // drawn ones.
  base_offers_generate();
  EXPECT_EQ(base_offers[0].recruit_kind, 18);
  EXPECT_EQ(base_offers[0].mission_kind, 2);
  EXPECT_EQ(base_offers[0].map_variant, 6);
  // With kind 18 in the squad the offer moves on to the missing kind 19, which has another map.
  squad_roster[3].kind = 18;
  base_offers_generate();
  EXPECT_EQ(base_offers[0].recruit_kind, 19);
  EXPECT_EQ(base_offers[0].map_variant, 5);
  profile_recruit_cooldown = 2;
  base_offers_generate();
  EXPECT_EQ(base_offers[0].recruit_kind, 0) << "not while the recruit cooldown runs";
}

TEST(Goals, OperationContracts) {
  data_rules[2891] = 0;  // never a second stage by chance
  data_rules[2892] = 100;
  data_rules[2893] = 100;
  // Each entry holds its own index less 2930, that is 9 to 31, so the reward sum below tells which
  // entries were read.
  for (int32_t i = 2939; i <= 2961; i++) data_rules[i] = i - 2930;
  int32_t found_zero = 0;
  for (uint32_t seed = 1; seed < 400; seed++) {
    // Neither array is initialised, so the comparison also relies on the generator writing every
    // word.
    int32_t d[CONTRACT_WORDS], again[CONTRACT_WORDS];
    contract_generate(d, seed);
    contract_generate(again, seed);
    ASSERT_EQ(0, std::memcmp(d, again, sizeof d)) << "a pure function of the seed";
    ASSERT_GE(d[CONTRACT_KIND], 0);
    ASSERT_LE(d[CONTRACT_KIND], 4);
    int32_t n = d[CONTRACT_STAGES];
    ASSERT_TRUE(n == 2 || n == 3) << seed;
    if (d[CONTRACT_STAGE0] == 0) {
      found_zero++;
      EXPECT_EQ(n, 3);
      EXPECT_EQ(d[CONTRACT_STAGE0 + 1], 1);
    } else {
      EXPECT_EQ(n, 2) << "rules value 2891 at 0 gives no second stage";
    }
    // The last stage comes from its own range, 5 to 9, whether the contract has two stages or
    // three.
    int32_t f = d[CONTRACT_STAGE0 + n - 1];
    EXPECT_GE(f, 5);
    EXPECT_LE(f, 9);
    EXPECT_GE(d[CONTRACT_MODIFIER], 1) << "rules value 2892 at 100 always picks one";
    EXPECT_LE(d[CONTRACT_MODIFIER], 5);
    // Stage type t pays entry 2939 + t, which holds t + 9. Stages 0, 1 and 5 with modifier 1 and
    // extra 0 give 100 + 20 + 25 + 9 + 10 + 14 = 178.
    int32_t reward = 100 + (d[CONTRACT_MODIFIER] + 19) + (d[CONTRACT_EXTRA] + 25);
    for (int32_t i = 0; i < n; i++) reward += d[CONTRACT_STAGE0 + i] + 9;
    EXPECT_EQ(d[CONTRACT_REWARD], reward);
  }
  // Without this the checks on three-stage contracts could pass by never running.
  EXPECT_GT(found_zero, 0);
}

TEST(Goals, ContractChoiceLists) {
  int32_t d[CONTRACT_WORDS] = {0, 2, 3, 8, 0, 0, 0, 0, 0};
  struct Case {
    int32_t list, v, f, want;
  } cases[] = {
      {0, 0, 6, 1}, {0, 1, 7, 0}, {0, 2, 6, 0}, {0, 2, 7, 1}, {0, 4, 9, 0}, {0, 3, 9, 1},
      {1, 3, 7, 0}, {1, 5, 5, 0}, {1, 5, 7, 1}, {1, 2, 6, 0}, {1, 4, 8, 1}, {1, 0, 8, 0},
      {2, 1, 8, 1}, {2, 2, 8, 0}, {2, 3, 8, 0}, {2, 4, 8, 1}, {2, 5, 8, 1}, {2, 0, 8, 0},
      {3, 1, 5, 0}, {3, 3, 6, 0}, {3, 3, 7, 1}, {3, 4, 6, 0}, {3, 4, 7, 1}, {3, 0, 7, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(contract_stage_allowed(d, c.list, c.v, c.f), c.want) << c.list << " " << c.v << " " << c.f;
  }
  // The same arguments gave 1 in the table, so the answer also depends on the contract's modifier:
  // here the value asked for equals it.
  d[CONTRACT_MODIFIER] = 4;
  EXPECT_EQ(contract_stage_allowed(d, 3, 4, 7), 0);
}

TEST(Goals, ContractTitles) {
  std::memset(data_text, 0, sizeof data_text);
  wstr_copy(data_text + 14191, u"Raid");
  wstr_copy(data_text + 14470, u" under fire");
  wstr_copy(data_text + 14572, u" at dawn");
  int32_t d[CONTRACT_WORDS] = {0, 2, 3, 7, 0, 2, 0, 3, 0};
  char16_t out[80];
  contract_title_text(out, d);
  EXPECT_TRUE(wstr_equal(out, u"Raid under fire"));
  // A title carries one suffix, and the modifier's comes first. It has to be cleared before the
  // first stage's suffix can show.
  d[CONTRACT_MODIFIER] = 0;
  contract_title_text(out, d);
  EXPECT_TRUE(wstr_equal(out, u"Raid at dawn"));
  d[CONTRACT_STAGE0] = 1;
  contract_title_text(out, d);
  EXPECT_TRUE(wstr_equal(out, u"Raid")) << "stage type 1 has no text";

  // Which events carry an operation: the percentage, kind 10 and the level goal's own id.
  online_mode = 0;
  // At 100 percent chance decides nothing, so each 0 below comes from the rule being tested.
  data_rules[2890] = 100;
  EXPECT_EQ(contract_is_special(12345u, 3), 1);
  EXPECT_EQ(contract_is_special(12345u, 10), 0);
  profile_words[PROFILE_LEVEL] = 0;
  EXPECT_EQ(contract_is_special(0x51000001u, 3), 0);
  // The next check needs net_special_contracts to be still 0 at this point.
  online_mode = 1;
  EXPECT_EQ(contract_is_special(12345u, 3), 0) << "online only with the server's switch";
  net_special_contracts = 1;
  EXPECT_EQ(contract_is_special(12345u, 3), 1);
  online_mode = 0;
  data_rules[2890] = 0;
  EXPECT_EQ(contract_is_special(12345u, 3), 0);
}

}  // namespace

TEST(Goals, ContractDescriptionNamesTheStagesInOrder) {
  std::memset(data_text, 0, sizeof data_text);
  const int32_t titles[] = {15428, 15445, 15459, 15474, 15505, 15523, 15539, 15557, 15573};
  for (int32_t at : titles) {
    char16_t name[8] = {u'T'};
    // Each text is T and its own offset, such as T15428, so a wrong lookup can be read off the
    // failing string.
    fmt_int_bounded(name + 1, name + 8, at);
    wstr_copy(data_text + at, name);
  }
  wstr_copy(data_text + 17979, u"|");
  data_rules[2891] = 100;  // a middle stage whenever one may be drawn
  auto title_of = [](int32_t kind, int32_t operation_kind) {
    // Kinds 5, 7 and 9 share one title, and kind 8 has a second one for operation kind 1.
    static const int32_t k_by_kind[10] = {15428, 15445, 15459, 15474, 15505, 15573, 15523, 15573, 15557, 15573};
    int32_t at = kind == 8 && operation_kind == 1 ? 15539 : k_by_kind[kind];
    char16_t name[8] = {u'T'};
    fmt_int_bounded(name + 1, name + 8, at);
    return std::u16string(name);
  };
  std::set<int32_t> kinds_seen;
  for (uint32_t seed = 1; seed < 200; seed++) {
    int32_t d[CONTRACT_WORDS];
    contract_generate(d, seed);
    std::u16string want;
    for (int32_t i = 0; i < d[CONTRACT_STAGES]; i++) {
      if (i) want += u"|";
      want += title_of(d[CONTRACT_STAGE0 + i], d[CONTRACT_KIND]);
      kinds_seen.insert(d[CONTRACT_STAGE0 + i]);
    }
    char16_t out[120];
    // Only the seed is passed, so the text must come from the same contract that contract_generate
    // gave above.
    char16_t* end = contract_description_text(out, out + 120, seed);
    ASSERT_EQ(std::u16string(out), want) << seed;
    // The returned pointer stands on the terminator, not past it.
    EXPECT_EQ(end, out + want.size());
  }
  EXPECT_GE(kinds_seen.size(), 8u);
  // A short buffer is filled and closed, never overrun; an empty one is left alone.
  char16_t small[6];
  // Any description here has at least two six-unit titles, so six units always cut it: five
  // characters and the terminator.
  char16_t* end = contract_description_text(small, small + 6, 7);
  EXPECT_EQ(end, small + 5);
  EXPECT_EQ(small[5], 0);
  EXPECT_EQ(contract_description_text(small, small, 7), small);
}
