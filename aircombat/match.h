// The air combat match: the ship record every part of the mode reads, the match state, the two
// ways of starting (the server's match start and the world encounter fought in real time), the
// frame step, the keys, the air parameters with their built-in defaults and the mode's two
// random generators. Coordinates are combat coordinates: x and z across the 1280 x 1280 arena,
// y the altitude; a heading h points along (sin h, cos h) in (x, z).
#pragma once
#include <cstdint>

#include "core/math.h"

enum {
  AIR_SHIPS_MAX = 10,
  AIR_NAME_UNITS = 12,
  AIR_PARAM_COUNT = 72,
  AIR_ENTRY_BYTES = 44,  // one ship of the match start message
  AIR_DAMAGE_REPORTS = 96,
  AIR_NOTICE_UNITS = 64,
};

// One airship of the match (slot 0 is always the own ship). Floats unless marked.
struct CombatShip {
  float x, alt, z;            // position
  float heading;              // radians, wrapped to -pi..pi
  float speed;                // forward speed, units per second
  float climb_rate;           // vertical speed, units per second
  float turn_rate;            // radians per second
  float bank;                 // drawn roll, eased toward -0.6 x turn_rate
  float pitch;                // drawn pitch, eased toward -0.022 x climb_rate
  float hp, hp_max;           // hit points (maximum at least 1)
  float armour, armour_max;   // armour points that take damage first
  float last_damage_time;     // game time of the last damage (-10 at start)
  float gun_level;            // gun module level
  float plating;              // plating level
  float skill;                // pilot skill
  float gun_level2;           // second gun module level
  float lock;                 // lock-on progress 0..1 on the target
  float special_reload;       // seconds until the special magazine refills
  float cm_cooldown;          // seconds until the countermeasure is ready
  float gun_charge;           // banked gun shots
  float last_hit_time;        // game time of the last loss of hit points (-10 at start)
  float death_timer;          // 0 alive; 0.001 at destruction, then grows by the frame time
  float throttle, steer, climb;  // control inputs -1..1 (steer +1 turns left, climb +1 rises)
  float impact_time;          // game time of the last ground impact (-10 at start)
  float lock_beep;            // seconds to the next lock beep
  float special_refire_time;  // earliest game time of the next unguided special shot
  float think_timer;          // seconds to the next think step
  float evade_time;           // seconds of missile evasion left
  Vec3 evade_point;           // the point a bot flies to while evading
  float dodge_time, dodge_steer, dodge_climb;  // a bot's break turn: start time and inputs
  float fire_until;           // the gun fires while game time < fire_until
  Vec3 correction;            // position error of a remote ship still to be blended in
  float damage_dealt;         // damage dealt in the match
  float gun_heat;             // 0..1
  float flash_time;           // game time of the last gun shot or hit flash
  float route_time, route_x, route_z;  // cave bots: next route search, cached waypoint (0 none)
  float reveal_time;          // game time the ship was last revealed to the cave radar
  float stuck_since;          // cave bots: since when the target has been out of sight
  float plan_speed;           // a bot's chosen speed fraction 0, 0.5 or 1
  float replan_time;          // game time of the next bot plan
  float plan_steer;           // a bot's chosen steer -1..1, or 9 = aim at the target
  float boost_glow;           // 0..1, engine glow of a boosting ship
  float burst_until;          // game time until which the thrust burst acts
  float bonus_time;           // game time of the next queued bonus rocket
  float ability_ready_time;   // game time from which the held ability may be used again
  float prop_angle;           // propeller angle, wraps at 20 pi
  float engine_level;         // 0..1.9, eased engine load
  int32_t ability;            // held pickup ability, 0 none, 1..4
  int32_t bonus_rockets;      // queued bonus rockets
  int32_t gun_shots;          // gun shot counter
  int32_t idle;               // the engine gives no thrust this frame
  int32_t boost;              // boost switched on
  int32_t overheated;         // the gun overheated
  int32_t brake;              // cave bots: brake hard after a wall warning
  int32_t type;               // airship type 0..6
  int32_t level;              // ship level
  int32_t in_cone, in_sight, clouded, locked;  // lock-on flags
  int32_t rank;               // the player's rank 0..56 (0 none)
  int32_t big;                // big ship: larger clearance and muzzle offsets
  int32_t crashed;            // the falling wreck has hit the ground
  int32_t threatened;         // a committed guided missile targets this ship
  int32_t team;               // 0 or 1
  int32_t type_class;         // ship_type_class(type): 0, 1 or 2
  int32_t target;             // slot of the target ship, -1 none
  int32_t bot_here;           // a bot flown by this client
  int32_t evading;            // a bot evades a missile
  int32_t manoeuvre;          // bot break state: 0 none, 1 break turn, 2 waiting
  int32_t special_ammo;       // special shots in the magazine
  int32_t speed_control;      // a bot's plan speed is in force this frame
  int32_t kills;              // kills in the match
  int32_t remote;             // flown by another client
  int32_t fire_held;          // trigger held this frame
  int32_t remote_firing;      // the remote ship reports its gun firing
  int32_t server_index;       // the ship's position in the server's ship list
  uint32_t player_id;
  char16_t name[AIR_NAME_UNITS + 1];  // zero-terminated
};

extern CombatShip air_ships[AIR_SHIPS_MAX];

// ---- match state ----
extern int32_t air_online;          // 1 a server match, 0 the offline encounter fight
extern int32_t air_encounter_mode;  // 1 while the match is the world encounter against a bot here
extern int32_t air_caves_on;        // the arena has a cave ceiling
extern int32_t air_ship_count;      // ships in use, 2..10
extern int32_t air_own_index, air_host_index;  // positions in the server's ship list
extern int32_t air_slot_of[AIR_SHIPS_MAX];     // slot of each server list position
extern uint32_t air_seed;                      // the arena seed
extern uint32_t rng_air_state;                 // state of air_rng_next
extern uint32_t air_lcg_state;                 // state of air_rand_below
extern float air_match_start_time;  // game time at which the arena was built
extern float air_countdown;         // seconds of start countdown left
extern float air_go_time;           // game time of the countdown's last frame (-99 before any match)
extern float air_match_clock;       // seconds of match time left, as the server last said
extern float air_send_timer;        // seconds to the next state message
extern int32_t air_match_result;    // 0 running, 1 won, 2 lost, 3 draw
extern float air_match_end_time;    // game time at which the result was set
extern int32_t air_result_sent;     // the server knows the result (received from it, or sent)
extern int32_t air_result_extra;    // the server's extra result byte (-1 none)
extern int32_t air_team_kills[2];   // kills per team
extern int32_t air_own_shots, air_own_hits;  // the own ship's missiles fired and missile hits
extern float air_incoming_beep;     // seconds to the next incoming-missile beep
extern float air_cam_yaw, air_cam_roll, air_cam_kick;  // the air camera's values
extern float air_mouse_steer_x, air_mouse_steer_y;    // steering from mouse motion, -1..1
extern int32_t air_fire_held;       // left button held this frame
extern int32_t air_rmb_prev;        // right button state of the previous frame
extern int32_t air_raw_ok;          // raw mouse: 0 not tried, 1 done, -1 failed
extern char16_t air_notice_text[AIR_NOTICE_UNITS];  // the head-up display's notice line
extern float air_notice_time;
extern float air_notice_colour[3];
extern char16_t air_own_nick[AIR_NAME_UNITS];       // the own nick for labels
extern float air_scene_offset_x, air_scene_offset_z;  // scene = arena + offset
// Damage reports waiting to be sent: the key (attacker, victim, kind, 2 spare) and the amount.
extern uint8_t air_damage_keys[AIR_DAMAGE_REPORTS][5];
extern float air_damage_amounts[AIR_DAMAGE_REPORTS];
extern int32_t air_damage_count;

// ---- parameters and per-type figures ----
// The built-in defaults of the air parameters.
extern const int16_t air_param_defaults[AIR_PARAM_COUNT];
// Rules value 2818 + i when non-zero, else the built-in default (0 for i outside 0..71).
float air_param(int32_t i);
// The per-type rules value k (0..11) of airship type t (taken mod 7).
float air_type_rule(int32_t t, int32_t k);
// The type's special magazine (rules k = 8), 0 without a special weapon. It counts the shots and
// the weapons panel draws one pip for each in a row 250 wide with gaps of 6, so a magazine holds
// at most the AIR_MAGAZINE_MAX shots whose pips still have a width; a larger rules value is held
// there, a negative one means no special weapon.
enum { AIR_MAGAZINE_MAX = 42 };
int32_t air_magazine(int32_t t);
// Base module levels of a type: m = 3 gun level, 4 pilot skill, 6 second gun level, 7 level.
float air_base_level(int32_t t, int32_t m);

// ---- the mode's own random generators ----
float air_rng_next();
int32_t air_rand_below(int32_t n);  // 0 for n <= 0

// ---- starting, leaving, the frame and the keys ----
// Online start from message 246 sub 2; 1 when the match started. The message is checked whole
// before anything changes (air_match_start_valid: 2..10 ships, the own index in the list, the
// length covering them).
int32_t air_match_start_valid(const uint8_t* m, int32_t len);
int32_t air_start_from_message(const uint8_t* m, int32_t len);
// The test seam DV_TEST_AIR_BOT=1 (read once at start-up): the own ship of an online match is
// flown by the bot code, as the ships the host flies for the server.
extern int32_t air_test_own_bot;
void air_test_bot_from_env();
// Offline start from the world air encounter (air_enc).
void air_start_encounter();
void air_enter();
void air_init_class(CombatShip* s);
void air_init_encounter_ship(CombatShip* s, int32_t own);
void air_place_ships();
int32_t air_incoming_missile(int32_t slot);

// ---- small queries ----
int32_t air_ship_alive(int32_t slot);
int32_t air_ships_hostile(int32_t a, int32_t b);
Vec3 air_ship_pos(const CombatShip* s);
int32_t air_hits_local(int32_t slot);
void air_target_next();
void air_notice(const char16_t* text, float r, float g, float b);
void air_tone(float f0, float f1, float seconds, float volume, int32_t waveform);
void air_noise(float seconds, float cutoff0, float cutoff1, float volume);
const char16_t* air_type_hint(const CombatShip* s);

// ---- what later parts of the mode provide (guns, missiles, bots, pickups, messages) ----
void air_fire_special(int32_t slot);
void air_use_countermeasure(int32_t slot);
int32_t air_use_ability(int32_t slot);
void air_send_leave();
void air_send_encounter_result(int32_t result);
void air_send_states(float dt);
void air_report_damage(int32_t attacker, int32_t victim, float amount, int32_t kind);
// 1 when the encounter's enemy is a big ship.
int32_t air_enc_enemy_big();
