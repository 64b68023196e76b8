// A factory level played headless from its start to its end by a scripted player on several
// seeds: it walks along the exit distance field to the exit room, aims at the nearest machine it
// can see and holds the trigger, fetches ammunition when it runs dry, and hunts the machines it
// cannot see. Every run must end (won or down) without a stall; the kills and cleared waves of
// each are printed. The same player also plays a while with every rules value the factory reads
// at one extreme.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <queue>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "data/rules.h"
#include "data/tables.h"
#include "factory/factory.h"
#include "factory/fight.h"
#include "factory/level.h"
#include "factory/player.h"
#include "factory/rivals.h"
#include "factory/run.h"
#include "fight_fixture.h"
#include "support/catalogue_file.h"
#include "support/sanitized.h"

namespace {

const float DT = 1.0f / 30.0f;

// The first cell of a shortest path from the player's cell to a cell the goal accepts, over
// walkable cells no box covers; -1 when none is reachable.
template <typename Goal>
int32_t first_step(Goal goal) {
  int32_t from = fac_walk_cell(fac_player_z) * FAC_GRID + fac_walk_cell(fac_player_x);
  if (from < 0 || from >= FAC_GRID_CELLS) return -1;
  std::vector<int32_t> prev(FAC_GRID_CELLS, -2);
  std::queue<int32_t> q;
  q.push(from);
  prev[from] = -1;
  while (!q.empty()) {
    int32_t c = q.front();
    q.pop();
    if (c != from && goal(c)) {
      while (prev[c] != from && prev[c] >= 0) c = prev[c];
      return c;
    }
    const int32_t dx[4] = {1, -1, 0, 0}, dz[4] = {0, 0, 1, -1};
    for (int32_t d = 0; d < 4; d++) {
      int32_t x = c % FAC_GRID + dx[d], z = c / FAC_GRID + dz[d];
      if (!fac_cell_walkable(x, z) || fac_obstacle_grid[z * FAC_GRID + x]) continue;
      int32_t n = z * FAC_GRID + x;
      if (prev[n] != -2) continue;
      prev[n] = c;
      q.push(n);
    }
  }
  return -1;
}

int32_t cell_of(float x, float z) { return fac_walk_cell(z) * FAC_GRID + fac_walk_cell(x); }

// The point the player aims at on a machine: a plate of the armoured boss, else its body.
Vec3 aim_point(int32_t slot) {
  const Unit& u = battle_units[slot];
  if (slot == fac_boss_slot && !fac_boss_exposed)
    for (int32_t p = 0; p < FAC_BOSS_PLATES; p++)
      if (fac_boss_armour[p] > 0.0f) return fac_boss_part_pos(&u, p);
  return vec3_make(u.pos_x, 0.55f * fac_kind_height(u.kind), u.pos_z);
}

struct Outcome {
  int32_t state, kills, cleared, waves;
  float time;
};

// Starts the site's level and plays it until it ends or the seconds run out; on_frame(frame)
// runs before each frame.
template <typename OnFrame>
Outcome play_site(SiteSession site, float seconds, OnFrame on_frame) {
  fac_site_session = site;
  world_site_member = -1;
  game_state = WORLD;
  fac_start_from_lobby();
  int32_t step = -1, target = -1, think = 0;
  for (int32_t frame = 0; frame < (int32_t)(seconds / DT) && fac_state == 0; frame++) {
    on_frame(frame);
    if (--think <= 0) {
      think = 6;
      // The nearest machine in sight.
      target = -1;
      float best = 1e9f;
      Vec3 eye = fac_eye_pos();
      for (int32_t i = 0; i < battle_unit_count; i++) {
        const Unit& u = battle_units[i];
        if (!u.alive) continue;
        float dx = u.pos_x - eye.x, dz = u.pos_z - eye.z, d2 = dx * dx + dz * dz;
        if (d2 < best && fac_line_of_sight(eye.x, eye.z, eye.y, aim_point(i))) best = d2, target = i;
      }
      // Otherwise somewhere to go: ammunition when dry, the exit room, then the machines.
      bool dry = fac_ammo[fac_weapon_slot] < 1;
      for (int32_t k = 0; dry && k < fac_carried_count; k++)
        if (fac_ammo[fac_carried[k]] > 0) fac_weapon_slot = fac_carried[k], dry = false;
      if (dry) {
        step = first_step([](int32_t c) {
          for (int32_t i = 0; i < fac_pickup_count; i++)
            if (!fac_pickups[i].taken && fac_pickups[i].kind != FAC_PICKUP_KEY &&
                cell_of(fac_pickups[i].x, fac_pickups[i].z) == c)
              return true;
          return false;
        });
      } else if (!fac_exit_found) {
        step = first_step([](int32_t c) { return fac_room_grid[c] == fac_exit_room + 1; });
      } else {
        step = first_step([](int32_t c) {
          for (int32_t i = 0; i < battle_unit_count; i++)
            if (battle_units[i].alive && cell_of(battle_units[i].pos_x, battle_units[i].pos_z) == c) return true;
          return false;
        });
      }
    }
    input_keys[0x57] = 0;
    fac_fire_held = 0;
    if (target >= 0 && battle_units[target].alive && fac_ammo[fac_weapon_slot] > 0) {
      Vec3 eye = fac_eye_pos(), p = aim_point(target);
      float dx = p.x - eye.x, dz = p.z - eye.z;
      fac_player_yaw = math_atan2(dx, dz);
      fac_player_pitch = math_atan2(p.y - eye.y, math_sqrt(dx * dx + dz * dz));
      fac_fire_held = 1;
    } else if (step >= 0) {
      float dx = fac_cell_to_world(step % FAC_GRID) - fac_player_x, dz = fac_cell_to_world(step / FAC_GRID) - fac_player_z;
      fac_player_yaw = math_atan2(dx, dz);
      fac_player_pitch = 0.0f;
      input_keys[0x57] = 1;
      if (dx * dx + dz * dz < 0.3f) think = 0;
    }
    app_update(DT);
  }
  input_keys[0x57] = 0;
  fac_fire_held = 0;
  Outcome o{fac_state, fac_kills, fac_waves_cleared, fac_wave, fac_level_time};
  input_fac_key(0x1B);  // Esc: back to the world
  return o;
}

Outcome play(uint32_t seed) {
  test_load_content_rules();
  return play_site(SiteSession{3, 4, 0, 0, seed, 1}, 1500.0f, [](int32_t) {});
}

TEST(FacPlaythrough, AScriptedPlayerPlaysEveryLevelToItsEnd) {
  int32_t won = 0;
  // Under the address checker the first two seeds, one won and one lost; the plain build plays
  // all four.
  const uint32_t seeds[] = {4242u, 7u, 90210u, 31337u};
  const int32_t played = test_fewer_repeats() ? 2 : 4;
  for (int32_t k = 0; k < played; k++) {
    const uint32_t seed = seeds[k];
    Outcome o = play(seed);
    std::printf("seed %u: %s after %.0f s, kills %d, waves started %d, waves cleared %d\n", seed,
                o.state == 1 ? "won" : o.state == 2 ? "down" : "still playing", o.time, o.kills, o.waves,
                o.cleared);
    EXPECT_NE(o.state, 0) << "seed " << seed << " stalled";
    EXPECT_EQ(game_state, WORLD);
    EXPECT_GT(o.kills, 0);
    won += o.state == 1;
    if (k == 1) { EXPECT_GE(won, 1) << "among the first two seeds"; }
  }
  EXPECT_GE(won, 1);  // the shipped rules let a lone player win at difficulty 1
}

// The rules entries the factory reads, as content/factory-reads.tsv lists them.
std::vector<int32_t> factory_rules_read() {
  std::vector<int32_t> out;
  std::ifstream in(std::string(DV_TEST_SOURCE_DIR) + "/content/factory-reads.tsv");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("rules\t", 0) == 0) out.push_back(std::stoi(line.substr(6)));
  return out;
}

// Every rules value the factory reads at one extreme: an online run at difficulty 4 with armour
// and a rival squad, and a survival run, each played by the scripted player with its first wave
// at once. Every frame ends, and the health of every machine and soldier stays within 1..1,000,000
// while it lives (the sanitizer build checks the arithmetic on the way there).
TEST(FacPlaythrough, HostileRulesValuesKeepEveryFrameBounded) {
  const std::vector<int32_t> reads = factory_rules_read();
  ASSERT_GT(reads.size(), 40u);
  const int32_t values[] = {100000000, INT32_MAX, INT32_MIN, -1, 0};
  for (int32_t v : values) {
    for (int32_t kind : {1, 2}) {
      test_load_content_rules();
      for (int32_t i : reads) data_rules[i] = v;
      std::vector<uint8_t> m = fac_test_rival_setup_msg(4, 1, 7, 9, {{1, 1, 3, 0}, {2, 1, 3, 1}});
      fac_on_rival_setup(m.data(), (int32_t)m.size());
      wmode = 1;
      int32_t active = -1, outside = -1;  // the squad's activation; the first slot out of range
      play_site(SiteSession{7, 9, 1, 4 << 5, 4242u, kind}, 30.0f, [&](int32_t frame) {
        if (frame == 0) {
          active = fac_rivals_active;
          fac_gear_grade = 3;
          fac_wave_delay = 0.0f;
        }
        for (int32_t i = 0; i < battle_unit_count && outside < 0; i++) {
          const Unit& u = battle_units[i];
          if (u.alive && !(u.max_hp >= 1 && u.max_hp <= 1000000 && u.hp <= u.max_hp)) outside = i;
        }
      });
      EXPECT_EQ(active, kind == 1 ? 1 : 0) << v << ": a squad comes to the standard run only";
      EXPECT_EQ(outside, -1) << v << " run " << kind;
      wmode = 0;
    }
  }
  fac_rival_received = 0;  // the survival runs leave the set-up untaken
  test_load_content_rules();
}

}  // namespace
