// Encounters: the short approach between a decision in the world (attack a site, a building, an
// event, another airship) and the battle itself. The airship may first move onto the target,
// the camera then closes in while a sound builds, and at the end the battle starts. This file
// also holds the engagement of another airship, the placing of an enemy airship's crew on the
// battle map, a captured site's battle modifiers, the fatigue rule and the arrival notice that
// offers the way back after a battle.
#pragma once
#include <cstdint>

// The kind of the running world battle, as battle_start received it. The reward rules read it
// (kind 6 battles pay their amounts unscaled), and it is kept in the world file.
extern int32_t world_encounter_kind;

// The pending encounter's state: 0 none, 1 moving onto the target cell, 2 approach, 3 waiting
// for the step time.
enum { ENC_NONE = 0, ENC_MOVING = 1, ENC_APPROACH = 2, ENC_WAIT = 3 };
extern int32_t world_encounter_pending;
// Its values (the scene poses the landing from the approach ones).
struct WorldEncounter {
  int32_t type, value;
  int32_t x, y;              // the target cell
  float timer;               // seconds into the approach
  float cam_return;          // the camera distance to return to
  float scale;               // the target building's scale (0 for a resource building)
  float dist_target;         // max(0.42, scale + 0.45)
  float speed;               // 0.12, or 0.32 for a big resource building
  int32_t big;               // dist_target above 0.95: the crew ropes down
  int32_t shaken;            // the approach's thump has played
};
extern WorldEncounter world_encounter;

// The last encounter move (tick count and cell) and the arrival notice that offers the way
// back to the cell left for the battle.
struct WorldArrivalNotice {
  int32_t armed, pending;
  int32_t left_x, left_y;
  uint32_t move_tick;
};
extern WorldArrivalNotice world_arrival_notice;
extern uint32_t world_last_move_tick;
extern int32_t world_last_move_x, world_last_move_y;

void world_begin_encounter(int32_t type, int32_t value);
void world_encounter_update(float dt);
int32_t world_encounter_state();
void world_encounter_restart_wait();
void world_delay_arrival_notice(int32_t flag);
void world_arrival_notice_update();
float world_building_scale(int32_t x, int32_t y);

// ---- another airship ----
void world_engage_ship(int32_t value);
void world_place_ship_crew(bool move_squad, int32_t enemy_type);
bool world_free_deck_cell(int32_t* x, int32_t* y);
// The extra crew of a big airship of no player met in the air: a heavy machine and up to three
// more, each on a free deck cell and wounded.
void world_place_extra_crew();
void world_place_crashed_ship();
// The enemy airship's deck cell on the battle map (-1 none), its flare flag and type.
extern int32_t world_deck_x, world_deck_y;
// The airship battle of the local mode (offline, or the local airship-battle mode online) runs;
// its variant (1 boarding, 2 crash).
extern int32_t world_local_ship_battle;
extern int32_t world_ship_battle_variant;

// ---- the running world battle ----
// A world battle runs (set by its start, cleared when its report returns to the world).
extern int32_t world_battle_flag;
// The next ship engagement re-enters the one a retry replays (its target stays).
extern int32_t world_ship_battle_retry;
// An online engagement (a boarding, or an ambush met on the way) left by its end screen's Next:
// the finish reports it (REPORTING) and the end screen stays up (REPORTED), without its buttons,
// for the server's answer and the rewards it pays, until the next finish returns to the world.
enum { ENGAGEMENT_NONE = 0, ENGAGEMENT_REPORTING = 1, ENGAGEMENT_REPORTED = 2 };
extern int32_t world_engagement_report;
int32_t world_battle_can_leave();
int32_t world_battle_kind();
// Battle modifiers 10 and 11 from a captured site's level and garrison (its 16-bit entry:
// level low byte, garrison high byte).
void world_site_battle_modifiers(int32_t level, int32_t garrison);
void world_apply_fatigue();
