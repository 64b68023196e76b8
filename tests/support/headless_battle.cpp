// The headless battle driver.
#include "support/headless_battle.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "data/rules.h"
#include "data/tables.h"
#include "render/camera.h"
#include "scene/scene.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "world/encounter.h"
#include "battle/mapgen_support.h"

bool headless_load_rules() {
  if (!mapgen_load_content_rules()) return false;
  data_apply_item_overrides();
  return true;
}

uint64_t headless_battle_hash() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, size_t n) {
    const uint8_t* b = (const uint8_t*)p;
    for (size_t i = 0; i < n; i++) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  };
  int32_t n = battle_unit_count < 0 ? 0 : battle_unit_count > BATTLE_UNIT_SLOTS ? BATTLE_UNIT_SLOTS : battle_unit_count;
  for (int32_t i = 0; i < n; i++) mix(&battle_units[i], offsetof(Unit, name));
  mix(&battle_turn, sizeof battle_turn);
  mix(&rng_state, sizeof rng_state);
  mix(battle_fog, sizeof battle_fog);
  mix(battle_seen, sizeof battle_seen);
  mix(battle_visibility, sizeof battle_visibility);
  mix(battle_visibility_x, sizeof battle_visibility_x);
  mix(battle_visibility_y, sizeof battle_visibility_y);
  int32_t loot = battle_loot_count < 0 ? 0 : battle_loot_count > BATTLE_LOOT_MAX ? BATTLE_LOOT_MAX : battle_loot_count;
  mix(&loot, sizeof loot);
  // A drop's cell, kind and value; its time is the game clock of the drop animation, which runs on
  // across the battles of one run.
  for (int32_t i = 0; i < loot; i++) mix(&battle_loot[i], offsetof(LootDrop, time));
  mix(unit_modifiers, sizeof unit_modifiers);
  return h;
}

// A fresh squad of four at the level, the seed drawn from, then the battle begun and played.
static HeadlessBattle begin_and_play(uint32_t seed, int32_t squad_level, int32_t max_turns, HeadlessLoop loop) {
  HeadlessBattle out{0, 0, 0, 0};
  squad_count = 4;
  squad_stash_len = 0;  // a fresh squad: nothing found in earlier battles of the run
  unit_recruit_counter = 0;
  for (int32_t i = 0; i < 4; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_roster[i].level = squad_level;
    squad_selected[i] = 1;
  }
  rng_state = seed;
  battle_begin();
  if (game_state != PLAY) return out;
  snd_mute = 1;
  battle_auto_play = 1;  // the squad plays itself; the machines play their own turn
  battle_landing_snap();  // the squad stands on its cells, as after a skipped intro
  // The picking looks through a full-HD window with the mouse at its centre; the caller's window
  // comes back afterwards.
  const int32_t saved_w = screen_w, saved_h = screen_h, saved_mx = mouse_x, saved_my = mouse_y;
  screen_w = 1920;
  screen_h = 1080;
  mouse_x = 960;
  mouse_y = 540;
  const int32_t speed = loop.update_speed < 1 ? 1 : loop.update_speed > 32 ? 32 : loop.update_speed;
  const float dt = 1.0f / 30.0f;
  int32_t step = 0;
  for (int32_t f = 0; f < 400000 && game_state == PLAY && battle_turn <= max_turns; f++) {
    app_update(dt);
    out.frames++;
    // A drawn frame after every speed-th step, as the game's loop makes it.
    if (loop.frame_calls && ++step == speed) {
      step = 0;
      input_pick();
      cam_update();
      scene_build();
    }
  }
  out.result = game_state == WIN ? 1 : game_state == LOSE ? -1 : 0;
  out.turns = battle_turn;
  out.hash = headless_battle_hash();
  snd_mute = 0;
  screen_w = saved_w;
  screen_h = saved_h;
  mouse_x = saved_mx;
  mouse_y = saved_my;
  return out;
}

HeadlessBattle headless_battle_run(uint32_t seed, int32_t campaign_level, int32_t squad_level, int32_t max_turns,
                                   HeadlessLoop loop) {
  headless_load_rules();
  wmode = 0;
  game_state = MENU;
  base_campaign_level = campaign_level;
  return begin_and_play(seed, squad_level, max_turns, loop);
}

HeadlessBattle headless_world_battle_run(uint32_t seed, const HeadlessWorldBattle& world, int32_t max_turns) {
  headless_load_rules();
  wmode = 1;
  game_state = MENU;
  base_campaign_level = 1;
  world_encounter_kind = 1;
  battle_world_obj = world.objective;
  battle_site_kind = world.site_kind;
  battle_world_map = world.map;
  battle_world_level = world.level;
  battle_query_mods[0] = world.enemy_hp_percent;
  battle_query_mods[1] = 0;
  HeadlessBattle out = begin_and_play(seed, 0, max_turns, HeadlessLoop{});
  // The world's parameters go, so that a campaign battle after this one is not shaped by them.
  wmode = 0;
  world_encounter_kind = 0;
  battle_site_kind = -1;
  battle_world_obj = battle_world_map = battle_world_level = 0;
  battle_query_mods[0] = battle_query_mods[1] = 0;
  return out;
}
