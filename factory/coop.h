// Playing one factory level together online: up to four players, one of them the host who runs
// the machines and reports their state, the others (guests) who show copies of the machines and
// send their hits to the host. The server's level start (168), the relayed messages (167) and
// the leave request (166) are read and written here; the rival squad lives in factory/rivals.h.
#pragma once
#include <cstdint>

#include "battle/unit.h"

enum {
  FAC_COOP_PLAYERS = 4,
  FAC_COOP_NICK_UNITS = 12,
  FAC_PENDING_HITS_BYTES = 64,  // 16 hit entries of 4 bytes
  // Message lengths: the level start head and player record, the relay head (length, type,
  // sender, kind) and the exact lengths of the fixed kinds.
  FAC_LEVEL_START_HEAD = 28,
  FAC_LEVEL_START_PLAYER = 32,
  FAC_RELAY_HEAD = 5,
  FAC_RELAY_STATE_BYTES = 18,
  FAC_RELAY_DAMAGE_BYTES = 11,
  FAC_RELAY_REVIVE_BYTES = 6,
  FAC_RELAY_KEY_BYTES = 6,
  FAC_HOST_STATE_HEAD = 14,
  FAC_HOST_STATE_MACHINE = 9,
  FAC_COOP_LEAVE_BYTES = 12,
  FAC_HOST_STATE_MAX = FAC_HOST_STATE_HEAD + FAC_HOST_STATE_MACHINE * 40,  // every unit slot reported
};

// Kinds of the relayed co-operation messages.
enum { FAC_COOP_OWN_STATE = 1, FAC_COOP_HOST_STATE = 2, FAC_COOP_HITS = 3, FAC_COOP_DAMAGE = 4,
       FAC_COOP_REVIVE = 5, FAC_COOP_KEY = 6 };

// One other player of the run as this client shows it: the figure as a battle unit, then what
// its last own-state message said.
struct FacCoopPlayer {
  Unit unit;            // kind, name index, alive, weapon, position, facing, walk, aim, flash, fall time, name
  float target_x, target_z;  // where the figure eases to
  float height;         // the feet's height above the floor
  float yaw, pitch;     // as received
  float fire_timer;     // until the next cosmetic shot while firing
  int32_t present;      // 1 while the player takes part
  int32_t flags;        // the last state flags: bit 0 down, 1 firing, 2 aiming, 3 exit found
  int32_t health;       // -1 until the first state message
  int32_t revives_used; // from the level start
  char16_t nick[FAC_COOP_NICK_UNITS];
};

// ---- the co-operation block ----
extern int32_t fac_coop_waiting;   // 1 while a join request is pending (set by the event panel)
extern FacCoopPlayer fac_coop_players[FAC_COOP_PLAYERS];  // the own index's record is unused
extern uint32_t fac_coop_event_value;  // the event value of the level start (kept)
// The hits this guest queued for the host: 4-byte entries (machine id, u16 damage, plate code).
extern uint8_t fac_pending_hits[FAC_PENDING_HITS_BYTES];
extern int32_t fac_pending_hit_bytes;
extern float fac_state_send_timer, fac_host_send_timer;
extern float fac_revive_timer;      // seconds E has been held (negative: the pause after a revive)
extern int32_t fac_revive_target;   // the candidate's index + 1, 0 none (read by the display)

// ---- wire numbers ----
// Position: clamp(round(v x 100), 0, 65535), read back x 0.01.
void fac_put_u16_hundredths(uint8_t* p, float v);
float fac_get_hundredths(const uint8_t* p);
uint8_t fac_angle_byte(float a);   // floor(0.5 + a x 40.744) mod 256
float fac_angle_of_byte(uint8_t b);
int8_t fac_pitch_byte(float p);    // clamp(int(p x 80), -127, 127)
uint8_t fac_height_byte(float h);  // clamp(int(h x 50), 0, 255)

// ---- entry points ----
// The dispatcher's hand-over of the co-operation messages (167 relays, 168 level start, 169 is
// unknown and dropped); always handled.
int32_t fac_on_message(const uint8_t* m, int32_t len);
void fac_on_level_start(const uint8_t* m, int32_t len);
// Sends one co-operation message (167) of the kind with the payload.
void fac_coop_send(int32_t kind, const uint8_t* payload, int32_t n);
// Once per frame in the factory (also while down or after winning).
void fac_coop_sync(float dt);
// A guest becomes the authority for the machines it has.
void fac_coop_take_over();
// The finder's share of a key's reward among the players.
int32_t fac_coop_share(int32_t reward);
// The team mate the camera follows while this player is down, -1 none.
int32_t fac_spectated_player();
// The most damage the host accepts in one hit entry from a guest: what the strongest weapon can
// deal between two hit lists at the best of every bonus.
int32_t fac_coop_hit_cap();
// Kind 2 on a guest, kind 3 entries on the host, a machine's attack replayed on a guest.
void fac_coop_apply_state(const uint8_t* m, int32_t len);
void fac_apply_coop_hit(int32_t id, int32_t damage, int32_t plate_code);
void fac_replay_attack(int32_t slot, int32_t player);
// The nearest living unit of the other side (a machine for a rival soldier, a soldier for a
// machine), -1 none.
int32_t fac_nearest_opponent(int32_t slot);
// The head-up display's team mate labels, revive prompt and following line.
void fac_draw_player_labels();
// Forgets the session's co-operation: a pending join, the run's players and roles, an unused
// rival squad set-up (the log-out and a new session start from nothing).
void fac_coop_reset();
