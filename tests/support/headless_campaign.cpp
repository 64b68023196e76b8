// The headless campaign driver.
#include "support/headless_campaign.h"

#include <cstdio>
#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/loot.h"
#include "battle/result.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "data/tables.h"
#include "sound/sound.h"
#include "squad/campaign_base.h"
#include "squad/goals.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "support/headless_battle.h"

namespace {

// The first affordable upgrade of the lowest money cost (the lowest index on ties), -1 none.
int32_t cheapest_upgrade(bool* waits_for_money) {
  int32_t best = -1;
  *waits_for_money = false;
  for (int32_t i = 0; i < BASE_UPGRADES; i++) {
    if (base_upgrade_levels[i] >= BASE_UPGRADE_TOP_LEVEL) continue;
    if (profile_money < base_upgrade_money_cost(i)) {
      *waits_for_money = true;
      continue;
    }
    if (profile_parts < base_upgrade_parts_cost(i)) continue;
    if (best < 0 || base_upgrade_money_cost(i) < base_upgrade_money_cost(best)) best = i;
  }
  return best;
}

// How much a soldier gains from holding an item: its tier first, then its price.
int32_t item_worth(int32_t item) {
  if (item < 0 || item >= ITEM_TYPE_COUNT) return -1;
  return data_item_types[item].tier * 10000 + data_item_types[item].price;
}

// The roster row that gains most from the item (the one holding the least), -1 none.
int32_t taker_of(int32_t item) {
  int32_t row = -1, low = item_worth(item);
  for (int32_t r = 0; r < squad_count && r < SQUAD_ROSTER_MAX; r++) {
    const Unit& u = squad_roster[r];
    if (!unit_item_usable(u.kind, 0, item)) continue;
    int32_t w = item_worth(u.weapon);
    if (w < low) {
      low = w;
      row = r;
    }
  }
  return row;
}

// Hands every stash weapon to the soldier it improves most, best weapons first.
void equip_from_stash() {
  for (int32_t pass = 0; pass < SQUAD_STASH_MAX; pass++) {
    int32_t pick = -1, row = -1;
    for (int32_t i = 0; i < squad_stash_len && i < SQUAD_STASH_MAX; i++) {
      int32_t r = taker_of(squad_stash[i]);
      if (r >= 0 && (pick < 0 || item_worth(squad_stash[i]) > item_worth(pick))) {
        pick = squad_stash[i];
        row = r;
      }
    }
    if (pick < 0) return;
    squad_current_member = row;
    squad_equip_item(0, pick);
  }
}

// Upgrades first: every affordable upgrade, cheapest first. A weapon only with what no upgrade
// waits for: while some upgrade still needs more money, the money stays for it.
void buy() {
  bool waits = false;
  for (int32_t i = cheapest_upgrade(&waits); i >= 0; i = cheapest_upgrade(&waits)) {
    if (!base_buy_upgrade(i)) break;
  }
  while (!waits) {
    int32_t bought = 0;
    for (int32_t j = 6; j >= 4 && !bought; j--) {
      if (taker_of(j) >= 0 && base_can_buy_item(j)) bought = base_buy_weapon(j);
    }
    if (!bought) break;
    equip_from_stash();
  }
  equip_from_stash();
}

// The recruit offer when there is one and the roster has room, else -1 (the level's battle).
int32_t recruit_offer() {
  if (squad_count >= SQUAD_ROSTER_MAX) return -1;
  for (int32_t k = 0; k < BASE_OFFERS; k++)
    if (base_offers[k].recruit_kind != 0) return k;
  return -1;
}

// Plays the battle that battle_begin opened until it is decided or the turn bound is reached.
int32_t play(int32_t max_turns) {
  snd_mute = 1;
  battle_auto_play = 1;
  battle_landing_snap();
  const float dt = 1.0f / 30.0f;
  for (int32_t f = 0; f < 400000 && game_state == PLAY && battle_turn <= max_turns; f++) app_update(dt);
  snd_mute = 0;
  return game_state == WIN ? 1 : game_state == LOSE ? -1 : 0;
}

}  // namespace

HeadlessCampaign headless_campaign_run(uint32_t seed, int32_t target, int32_t max_battles, int32_t max_turns,
                                       bool log) {
  HeadlessCampaign out;
  std::memset(&out, 0, sizeof out);
  headless_load_rules();
  rng_state = seed | 1u;
  game_state = MENU;
  squad_reset_new_game();
  while (out.battles < max_battles && base_campaign_level < target && game_state == BASE) {
    buy();
    int32_t level = base_campaign_level < 1 ? 1 : base_campaign_level > 18 ? 18 : base_campaign_level;
    int32_t offer = recruit_offer();
    int32_t members = squad_count;
    base_offer_chosen = offer + 1;
    battle_begin();
    if (game_state != PLAY) break;
    int32_t obj = battle_obj;
    int32_t result = play(max_turns);
    HeadlessLevelTally& t = out.at[level];
    t.played++;
    t.rescues += offer >= 0;
    if (result > 0) t.won++;
    else if (result < 0) t.lost++;
    else t.undecided++;
    out.battles++;
    battle_finish(result > 0 ? 1 : 0);
    out.recruits += squad_count - members > 0 ? squad_count - members : 0;
    if (log)
      std::printf("battle %3d  level %2d  %s obj %2d  %s  money %4d parts %3d  upgrades %d%d%d%d%d  squad %d\n",
                  out.battles, level, offer >= 0 ? "rescue" : "level ", obj,
                  result > 0 ? "won " : result < 0 ? "lost" : "undecided", profile_money, profile_parts,
                  base_upgrade_levels[0], base_upgrade_levels[1], base_upgrade_levels[2], base_upgrade_levels[3],
                  base_upgrade_levels[4], squad_count);
  }
  out.level = base_campaign_level;
  return out;
}
