// A battle of the offline campaign for the battle tests: the shipped rules, a fresh squad of four
// recruits (kinds 0..3), no campaign event and no base upgrade; the level's own battle, or the
// contract offer when one is given; begun from the seed with its landing over and the sound off.
#pragma once
#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "mapgen_support.h"
#include "sound/sound.h"
#include "squad/goals.h"
#include "squad/squad.h"

inline bool campaign_battle_start(int level, const CampaignOffer* offer, uint32_t seed) {
  if (!mapgen_load_content_rules()) return false;
  wmode = 0;
  game_state = MENU;
  base_campaign_level = level;
  squad_count = 4;
  unit_recruit_counter = 0;
  std::memset(base_event_counters, 0, sizeof base_event_counters);
  std::memset(base_upgrade_levels, 0, sizeof base_upgrade_levels);
  for (int i = 0; i < 4; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_selected[i] = 1;
  }
  if (offer) base_offers[0] = *offer;
  base_offer_chosen = offer ? 1 : 0;
  rng_state = seed;
  battle_begin();
  if (game_state != PLAY) return false;
  battle_landing_snap();
  snd_mute = 1;
  return true;
}
