// The rival squad of a factory level: one to four soldiers the server announces, who enter in the
// room farthest from the start some time after it, fight the machines and the players, race the
// players for the keys and try to leave through the exit room. The squad's records, the event
// around the soldiers, and each soldier's mind (scan, cover, fight, retreat, heal).
#pragma once
#include <cstdint>

#include "battle/unit.h"
#include "factory/level.h"

enum { FAC_RIVALS_MAX = 4, FAC_RIVAL_NAMES = 16, FAC_RIVAL_SETUP_BYTES = 30, FAC_GROUP_ESCAPING = 14,
       FAC_GOAL_KEY = 1000, FAC_GOAL_EXIT = 2000 };

// One announced soldier: 4 bytes of the set-up message.
struct FacRivalSetup {
  uint8_t kind;    // a soldier kind (1 when the server names another)
  uint8_t weapon;  // an item that can be carried (1 otherwise)
  uint8_t level;   // gear level 0..3
  uint8_t name;    // 0..15 into the squad's names
};
static_assert(sizeof(FacRivalSetup) == 4, "a rival set-up is 4 bytes");

// One soldier of the squad while the level runs.
struct FacRival {
  int32_t appeared;     // 1 once placed
  int32_t mode;         // 0 idle, 1 fighting, 2 retreating
  int32_t medkit;       // 1 while it still carries its medkit
  int32_t keys;         // bit i: carries key i
  int32_t fate;         // 0 in play, 1 killed, 2 escaped
  int32_t sight_kind;   // 0 nothing, 1 a machine, 2 a player
  int32_t sight_index;  // unit slot of the machine, or target index of the player
  int32_t sight_fresh;  // 1 when the latest scan sighted something
  float scan_timer;
  float cover_timer;
  float cover_x, cover_z;  // cover x < 0: none
  float sight_x, sight_z;
  float sight_health;   // 0..1
  float since_sight;
  float since_hit;
};

// ---- the set-up (message 189 of 30 bytes) ----
extern FacRivalSetup fac_rival_setup[FAC_RIVALS_MAX];
extern int32_t fac_rival_count;        // 0..4
extern int32_t fac_rival_value;        // byte 4 of the set-up, 1..4 (kept)
extern int32_t fac_rival_delay;        // whole seconds after the start
extern uint32_t fac_rival_words[2];    // the level the squad is meant for: the site's cell x and y
extern int32_t fac_rival_received;     // 1 from a set-up until a level start takes it

// ---- the event ----
extern FacRival fac_rivals[FAC_RIVALS_MAX];
extern int32_t fac_rivals_active, fac_rivals_entered;
extern float fac_rivals_countdown;
extern int32_t fac_rivals_killed, fac_rivals_escaped;
extern float fac_rivals_progress;
extern int32_t fac_rivals_escaping;
extern float fac_rivals_escape_timer, fac_rivals_tick;
extern int32_t fac_rival_goal;         // -1 none, 1000 + p the key pickup p, 2000 the exit room
extern uint8_t fac_rival_goal_field[FAC_GRID_CELLS];
extern uint8_t fac_rival_seek_field[FAC_GRID_CELLS];
extern float fac_rival_seen_time, fac_rival_seen_x, fac_rival_seen_z;
extern int32_t fac_rival_placed;       // soldiers placed by the entry (the squad's size)

// Reads the set-up message; 1 always (the message is handled).
int32_t fac_on_rival_setup(const uint8_t* m, int32_t len);
// The name text of index 0..15.
const char16_t* fac_rival_name(int32_t i);
void fac_bfs_distances(uint8_t* field, int32_t x, int32_t z);
void fac_rivals_enter();
void fac_make_rival(int32_t slot, int32_t k);
// On a guest: a unit the host reports with group 14 or more becomes the first soldier not yet
// placed whose kind is the unit's.
void fac_rival_adopt(int32_t slot);
int32_t fac_rival_slot(int32_t k);
void fac_rivals_pick_goal();
void fac_rivals_take_keys();

// ---- one soldier's mind ----
void fac_update_rival(int32_t k, int32_t slot, float dt);
void fac_rival_scan(int32_t k, int32_t slot);
void fac_rival_find_cover(int32_t k, int32_t slot);
void fac_rival_step(Unit* unit, int32_t slot, float mx, float mz, float speed, float dt);
void fac_rival_fire(int32_t k, int32_t slot);
// The delay after a shot and the damage factors of the rival shot table.
float fac_rival_shot_delay(int32_t item, float u);
float fac_rival_machine_factor(int32_t item, float d);
float fac_rival_player_factor(int32_t item, float d);
// The head-up display's rival soldier labels and the squad's status line.
void fac_draw_rival_labels();
