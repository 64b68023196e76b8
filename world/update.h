// The per-frame step of the airship world and the timers it runs: the base's building
// upgrades, airship construction, recovery and offline training, the income of owned
// buildings, the motion of the own and the other airships, the bombardment and ambush, the
// world events, arrival, encounters and the next travel step.
#pragma once
#include <cstdint>

enum {
  WORLD_CATCHUP_SECONDS = 28800,  // an absence is made up for at most eight hours
  WORLD_INCOME_PERIOD = 60,       // one income tick per minute of UTC time
  WORLD_TRAINING_TICKS = 15,
};

void world_update(float dt);

// ---- the bombardment of a battle cell (the battle start reads and clears it) ----
struct WorldBombardment {
  int32_t pending;   // a bombardment of the cell was ordered and not yet used by a battle
  int32_t done;
  int32_t x, y;
  float timer;       // 2.6 s of shells; see world_bombard_timer
};
extern WorldBombardment world_bombardment;

// ---- income ----
extern int32_t world_income_counter;  // ticks so far (kept in the world block)
// world_income_clock (world/world.h): UTC seconds of the last tick.
extern float world_income_timer;
// One income check: pays every owned building for each whole minute since the last tick, at
// most eight hours' worth. Its work is bounded: after the first tick of each building kind's
// period the rest are counted in closed form.
void world_income_tick();
// The income clock, counters and activity as at start-up (part of world_reset).
void world_income_reset();

// ---- server snapshots the update applies ----
struct WorldModuleSnapshot {
  int32_t arrived;
  uint32_t clock;                  // game clock when it arrived
  uint8_t levels[21];
  int32_t slot_building[3];        // building + 1 of slots 0, 1, 2
  int32_t slot_remaining[3];       // seconds
  uint16_t recovery[7];            // bit 15: minutes
};
extern WorldModuleSnapshot world_module_snapshot;
struct WorldTrainingSnapshot {
  int32_t arrived;
  uint8_t levels[7];
  uint8_t training[7];
};
extern WorldTrainingSnapshot world_training_snapshot;

void world_apply_server_modules();
void world_apply_training_levels();
// The server changed the stock: clears the stock-changed flag and, online while the server keeps
// the stock, gives every member holding a weapon the stock no longer has its default weapon,
// takes away a second item the stock no longer has, and rebuilds the stash from the stock
// (default weapons first, then each item kind's count less what the squad holds, at most 64).
// Item kinds the server does not count (36 and above) are left as they are.
void world_reequip_after_stock();
// An online world battle's finish is under way (the autopilot waits for it).
extern int32_t world_finish_under_way;
void world_finish_online_battle();
// The offline training tick of base building 14, at most eight hours' worth.
void world_training_tick();
