// The spine of the air combat: the ship records and the match state, the server's match start
// and the world encounter fought in real time, entering and leaving the FAC sub-mode, the frame
// step, the keys, the air parameters and the mode's random generators.
#include "aircombat/match.h"

#include <cstring>

#include "aircombat/aircombat.h"
#include "aircombat/arena.h"
#include "aircombat/flight.h"
#include "aircombat/messages.h"
#include "aircombat/pools.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "factory/modes.h"
#include "net/net.h"
#include "net/social.h"
#include "net/world_calls.h"
#include "app/log.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "ui/report.h"
#include "world/server_lists.h"
#include "world/world.h"

// Runs one air battle from start to exit, on records in which slot 0 is the player's own ship. A
// battle begins from a server message or from the world encounter; both paths build the arena
// first, then fill the ship records, place the ships and only then call air_enter, which reads the
// placed own ship. After that air_update advances the battle frame by frame and air_on_key handles
// single key presses. Both watch air_match_result, and once it is non-zero they end the battle
// through air_leave. air_slot_of translates the server's ship order into local slots.
CombatShip air_ships[AIR_SHIPS_MAX];
int32_t air_combat_active = 0;
int32_t air_online = 0;
int32_t air_encounter_mode = 0;
int32_t air_caves_on = 0;
int32_t air_ship_count = 2;
int32_t air_own_index = 0, air_host_index = 0;
int32_t air_slot_of[AIR_SHIPS_MAX];
float air_match_start_time = 0.0f;
float air_countdown = 0.0f;
float air_go_time = -99.0f;
float air_match_clock = 0.0f;
float air_send_timer = 0.0f;
int32_t air_match_result = 0;
float air_match_end_time = 0.0f;
int32_t air_result_sent = 0;
int32_t air_result_extra = -1;
int32_t air_team_kills[2] = {0, 0};
int32_t air_own_shots = 0, air_own_hits = 0;
float air_incoming_beep = 0.0f;
float air_cam_yaw = 0.0f, air_cam_roll = 0.0f, air_cam_kick = 0.0f;
float air_mouse_steer_x = 0.0f, air_mouse_steer_y = 0.0f;
int32_t air_fire_held = 0;
int32_t air_rmb_prev = 0;
int32_t air_raw_ok = 0;
char16_t air_notice_text[AIR_NOTICE_UNITS];
float air_notice_time = -10.0f;
float air_notice_colour[3] = {1.0f, 1.0f, 1.0f};
char16_t air_own_nick[AIR_NAME_UNITS];
float air_scene_offset_x = 0.0f, air_scene_offset_z = 0.0f;
uint8_t air_damage_keys[AIR_DAMAGE_REPORTS][5];
float air_damage_amounts[AIR_DAMAGE_REPORTS];
int32_t air_damage_count = 0;

// Texts of the language block (unit positions).
enum {
  TEXT_HINT_MISSILE = 36508,  // type class 1
  TEXT_HINT_HEAVY = 36545,    // type class 0
  TEXT_HINT_SHELL = 36580,    // type class 2 with a special weapon
  TEXT_HINT_GUNS = 36617,     // type class 2 without one
  TEXT_OWN_NAME = 36640,
};

// ---- small queries -------------------------------------------------------------------------

int32_t air_ship_alive(int32_t slot) {
  // A slot outside the ships in use counts as not alive, so callers may pass -1 for no target. A
  // wreck still falling is already dead here, because death_timer leaves 0 at the moment of
  // destruction.
  return slot >= 0 && slot < air_ship_count && air_ships[slot].death_timer <= 0.0f;
}

int32_t air_ships_hostile(int32_t a, int32_t b) {
  // Slots are checked against the array size, not against air_ship_count. A ship is never hostile
  // to itself, since its team equals its own, which lets air_target_next skip slot 0 without a
  // special case.
  if (a < 0 || b < 0 || a >= AIR_SHIPS_MAX || b >= AIR_SHIPS_MAX) return 0;
  return air_ships[a].team != air_ships[b].team;
}

Vec3 air_ship_pos(const CombatShip* s) { return vec3_make(s->x, s->alt, s->z); }

Vec3 air_to_scene(Vec3 p) { return vec3_make(p.x + air_scene_offset_x, p.y, p.z + air_scene_offset_z); }

int32_t air_hits_local(int32_t slot) {
  // Offline this client decides the hits on both ships. Online it decides only for the own ship
  // and for the bots it flies itself.
  if (!air_online || slot == 0) return 1;
  return slot > 0 && slot < AIR_SHIPS_MAX && air_ships[slot].bot_here;
}

void air_notice(const char16_t* text, float r, float g, float b) {
  int32_t n = 0;
  // Longer texts are cut to 63 units to leave room for the zero, and a null text leaves an empty
  // line.
  while (text && text[n] && n < AIR_NOTICE_UNITS - 1) {
    air_notice_text[n] = text[n];
    n++;
  }
  air_notice_text[n] = 0;
  air_notice_time = game_time;
  air_notice_colour[0] = r, air_notice_colour[1] = g, air_notice_colour[2] = b;
}

void air_tone(float f0, float f1, float seconds, float volume, int32_t waveform) {
  snd_tone(f0, f1, seconds, volume, waveform);
}

void air_noise(float seconds, float cutoff0, float cutoff1, float volume) { snd_noise(seconds, cutoff0, cutoff1, volume); }

// The result points into data_text and is not a copy, so it must not be freed or written to.
const char16_t* air_type_hint(const CombatShip* s) {
  if (s->type_class == 1) return data_text + TEXT_HINT_MISSILE;
  if (s->type_class == 0) return data_text + TEXT_HINT_HEAVY;
  return data_text + (air_magazine(s->type) > 0 ? TEXT_HINT_SHELL : TEXT_HINT_GUNS);
}

void air_target_next() {
  int32_t n = air_ship_count;
  CombatShip* own = &air_ships[0];
  for (int32_t i = 1; i <= n; i++) {
    // The search starts one past the current target and wraps, so with 4 ships and target 3 it
    // tries 0, 1, 2, 3. A missing target counts as slot 0. The last step returns to the current
    // target, so with a single enemy left the key keeps the target but restarts its lock. When no
    // living enemy exists, target and lock stay as they are.
    int32_t c = ((own->target > 0 ? own->target : 0) + i) % n;
    if (!air_ships_hostile(0, c) || !air_ship_alive(c)) continue;
    own->target = c;
    own->lock = 0.0f;
    own->locked = 0;
    return;
  }
}

// Returns an index into air_projectiles, not a ship slot, or -1 when no guided missile is after
// the ship. The slot must be a valid one, as it is used unchecked.
int32_t air_incoming_missile(int32_t slot) {
  int32_t best = -1;
  float best_t = 0.0f;
  Vec3 p = air_ship_pos(&air_ships[slot]);
  for (int32_t i = 0; i < AIR_PROJECTILES; i++) {
    const AirProjectile* m = &air_projectiles[i];
    if (!m->active || m->target != slot) continue;
    if (m->guidance != AIR_GUIDE_HOMING && m->guidance != AIR_GUIDE_COMMITTED) continue;
    // Missiles are ranked by time to arrive, not by distance: one 300 away at speed 100 takes 3 s
    // and beats one 200 away at speed 40, which takes 5 s. The floor of 30 keeps a slow or zero
    // maximum speed from dividing by almost nothing.
    float t = vec3_length(vec3_sub(m->pos, p)) / math_fmax(30.0f, m->max_speed);
    if (best < 0 || t < best_t) best = i, best_t = t;
  }
  return best;
}

// ---- ships ---------------------------------------------------------------------------------

static uint16_t u16_at(const uint8_t* m, int32_t at) { return (uint16_t)(m[at] | (m[at + 1] << 8)); }
static uint32_t match_u32_at(const uint8_t* m, int32_t at) {
  // Read byte by byte, lowest first, so the position in the message needs no alignment. The casts
  // come before the shifts because a top byte of 0x80 or more would not fit a signed int.
  return (uint32_t)m[at] | ((uint32_t)m[at + 1] << 8) | ((uint32_t)m[at + 2] << 16) | ((uint32_t)m[at + 3] << 24);
}

// A name from outside is drawn as plain text: units that would act as line breaks or colour codes
// become blanks.
static void copy_name(char16_t* out, const uint8_t* units, int32_t count) {
  int32_t n = 0;
  // The source needs no terminator when it fills all its units. The target must hold one unit more
  // than AIR_NAME_UNITS, since a full name of 12 puts the zero at index 12.
  for (; n < count && n < AIR_NAME_UNITS; n++) {
    char16_t c = (char16_t)(units[2 * n] | (units[2 * n + 1] << 8));
    if (c == 0) break;
    out[n] = c < 0x20 ? u' ' : c;
  }
  out[n] = 0;
}

// The type must be set before this call, as class and magazine follow from it. The target becomes
// -1 because a cleared record would point at slot 0, the own ship.
void air_init_class(CombatShip* s) {
  s->type_class = ship_type_class(s->type);
  s->target = -1;
  s->special_ammo = air_magazine(s->type);
  // With a zero here, a battle at game time 0.1 would start with a hit flash of 0.75 in
  // air_camera_view; -10 puts the last hit far enough back.
  s->last_damage_time = s->last_hit_time = s->impact_time = -10.0f;
}

// Clears the whole record, so team, server index, bot flag, target and name have to be set after
// this call.
void air_init_encounter_ship(CombatShip* s, int32_t own) {
  std::memset(s, 0, sizeof *s);
  // The two ships' blocks in air_enc have the same layout, 8 bytes apart. The module levels
  // further on are interleaved instead and are chosen one by one.
  int32_t o = own ? 0 : 8;
  s->hp_max = math_fmax(1.0f, (float)u16_at(air_enc, 10 + o));
  // The maximum has to be set first because it is the upper limit here. The lower limit of 1 lets
  // no ship enter the fight already destroyed.
  s->hp = math_clamp((float)u16_at(air_enc, 8 + o), 1.0f, s->hp_max);
  s->armour = (float)air_enc[12 + o];
  s->armour_max = (float)air_enc[13 + o];
  s->type = air_enc[15 + o] % 7;
  s->gun_level = math_fmax(1.0f, (float)air_enc[own ? 56 : 59]);
  s->plating = (float)air_enc[own ? 57 : 60];
  s->skill = (float)air_enc[own ? 58 : 61];
  s->level = air_enc[own ? 62 : 63];
  s->gun_level2 = math_fmax(3.0f, (float)air_enc[own ? 68 : 69]);
  air_init_class(s);
}

// Needs the teams and air_slot_of filled in and the arena built, since it reads spawn points and
// ground height.
void air_place_ships() {
  if (air_caves_on) {
    air_place_ships_in_caves();
  } else {
    int32_t counts[2] = {0, 0}, seen[2] = {0, 0};
    for (int32_t i = 0; i < air_ship_count; i++) counts[air_ships[i].team & 1]++;
    // Ships are placed in server order, not slot order. Slots differ between clients, as each puts
    // its own ship in slot 0, while the server order gives a ship the same place in the line for
    // all of them.
    for (int32_t k = 0; k < air_ship_count; k++) {
      int32_t slot = air_slot_of[k];
      if (slot < 0 || slot >= air_ship_count) continue;
      CombatShip* s = &air_ships[slot];
      int32_t t = s->team & 1;
      float sx = air_spawn_x[t], sz = air_spawn_z[t];
      // Both teams face the arena's centre at 640, 640.
      float h = math_atan2(640.0f - sx, 640.0f - sz);
      // Centres the line on the spawn point: three ships get -1, 0 and 1, two get -0.5 and 0.5,
      // which makes 19 units to either side. The offset runs along (cos h, -sin h), at right
      // angles to the heading.
      float o = (float)seen[t]++ - (float)(counts[t] - 1) * 0.5f;
      s->heading = h;
      s->x = sx + math_cos(h) * o * 38.0f;
      s->z = sz - math_sin(h) * o * 38.0f;
      s->alt = math_fmax(85.0f, air_ground_height(s->x, s->z) + 45.0f);
    }
  }
  for (int32_t i = 0; i < air_ship_count; i++) air_ships[i].speed = 0.72f * air_top_speed(&air_ships[i]);
}

// ---- starting and leaving ------------------------------------------------------------------

int32_t air_match_start_valid(const uint8_t* m, int32_t len) {
  if (!m || len < 16) return 0;
  int32_t n = m[6], own = m[4];
  // The header takes 16 bytes and each ship 44, so a match of two needs at least 104 bytes. Extra
  // bytes at the end are accepted.
  return n >= 2 && n <= AIR_SHIPS_MAX && own < n && len >= 16 + AIR_ENTRY_BYTES * n;
}

int32_t air_start_from_message(const uint8_t* m, int32_t len) {
  if (!air_match_start_valid(m, len)) return 0;
  int32_t n = m[6], own = m[4];
  // Must come before air_online is set below, because air_leave clears it.
  if (air_combat_active) air_leave();
  air_caves_on = m[14] & 1;
  air_online = 1;
  air_ship_count = n;
  air_build_world(match_u32_at(m, 8));
  air_host_index = m[5];
  air_own_index = own;
  air_match_clock = (float)u16_at(m, 12);
  // The own ship takes slot 0 and the others fill 1 upward in list order. With 4 ships and own
  // index 2, positions 0, 1, 2, 3 map to slots 1, 2, 0, 3.
  for (int32_t i = 0, next = 1; i < n; i++) air_slot_of[i] = i == own ? 0 : next++;
  for (int32_t i = n; i < AIR_SHIPS_MAX; i++) air_slot_of[i] = -1;
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* e = m + 16 + AIR_ENTRY_BYTES * i;
    int32_t slot = air_slot_of[i];
    CombatShip* s = &air_ships[slot];
    std::memset(s, 0, sizeof *s);
    s->player_id = match_u32_at(e, 0);
    s->team = e[4] & 1;
    s->type = e[6] % 7;
    s->rank = e[7] > 56 ? 0 : e[7];
    s->big = e[9] & 1;
    s->hp_max = math_fmax(1.0f, (float)u16_at(e, 10));
    s->hp = math_clamp((float)u16_at(e, 12), 1.0f, s->hp_max);
    s->armour = s->armour_max = (float)e[14];
    s->gun_level = math_fmax(1.0f, (float)e[15]);
    s->plating = (float)e[16];
    s->skill = (float)e[17];
    s->level = e[18];
    s->gun_level2 = math_fmax(3.0f, (float)e[19]);
    copy_name(s->name, e + 20, AIR_NAME_UNITS);
    air_init_class(s);
    s->server_index = i;
    // Only the host's client flies the ships marked as bots. On the other clients the same ships
    // count as remote.
    s->bot_here = (e[8] & 1) && own == air_host_index && slot != 0;
    s->remote = slot != 0 && !s->bot_here;
    s->special_reload = 2.0f;
  }
  for (int32_t i = n; i < AIR_SHIPS_MAX; i++) std::memset(&air_ships[i], 0, sizeof air_ships[i]);
  // Has to follow the loop, which clears each record and never marks slot 0 as a bot.
  if (air_test_own_bot) air_ships[0].bot_here = 1;
  air_damage_count = 0;
  air_place_ships();
  air_countdown = air_param(63);
  air_enter();
  air_tone(200.0f, 90.0f, 0.8f, 0.3f, WAVEFORM_SAW);
  log_printf("AIR match start own=%d host=%d ships=%d caves=%d seed=%u", own, air_host_index, n, air_caves_on, air_seed);
  return 1;
}

// ---- the test seam -------------------------------------------------------------------------

int32_t air_test_own_bot = 0;

void air_test_bot_from_env() {
  char buf[8];
  // Only the exact text "1" switches it on; "10" or "true" leave it off.
  air_test_own_bot = plat_getenv("DV_TEST_AIR_BOT", buf, sizeof buf) && buf[0] == '1' && !buf[1];
  if (air_test_own_bot) log_printf("TEST air combat own ship flown by the bot");
}

void air_start_encounter() {
  air_ship_count = 2;
  air_online = 0;
  air_caves_on = data_rules[2846] >= 2;
  // The seed depends on the encounter's id alone, so the same encounter gets the same seed each
  // time. The product may wrap, which is harmless for unsigned numbers.
  air_build_world(air_enc_id * 0x9E3779B1u ^ 0x5EEDu);
  air_encounter_mode = 1;
  for (int32_t i = 0; i < 2; i++) {
    CombatShip* s = &air_ships[i];
    air_init_encounter_ship(s, i == 0);
    s->team = i;
    s->server_index = i;
    s->bot_here = i;
    // The two ships target each other from the start. This has to follow air_init_encounter_ship,
    // which sets the target to -1.
    s->target = 1 - i;
    air_slot_of[i] = i;
  }
  for (int32_t i = 2; i < AIR_SHIPS_MAX; i++) {
    std::memset(&air_ships[i], 0, sizeof air_ships[i]);
    air_slot_of[i] = -1;
  }
  air_ships[1].big = air_enc_enemy_big();
  int32_t rank = net_player_rank(air_enc_id);
  air_ships[1].rank = rank < 0 || rank > 56 ? 0 : rank;
  air_ships[1].special_reload = 2.5f;
  air_ships[0].special_reload = 1.0f;
  air_place_ships();
  // The enemy's name comes from the world's ship list. If the id is not in it, the name becomes a
  // question mark.
  int32_t found = -1;
  for (int32_t i = 0; i < world_ship_count && i < WORLD_SHIPS_MAX; i++)
    if (match_u32_at(world_ships[i], 0) == air_enc_id) found = i;
  if (found >= 0) {
    copy_name(air_ships[1].name, world_ships[found] + 12, AIR_NAME_UNITS);
  } else {
    air_ships[1].name[0] = u'?';
    air_ships[1].name[1] = 0;
  }
  int32_t n = 0;
  for (const char16_t* t = data_text + TEXT_OWN_NAME; t[n] && n < AIR_NAME_UNITS; n++) air_ships[0].name[n] = t[n];
  air_ships[0].name[n] = 0;
  air_enter();
  log_printf("AIR encounter fight start hp=%d:%d caves=%d", math_round_int(air_ships[0].hp), math_round_int(air_ships[1].hp),
             air_caves_on);
  air_notice(air_type_hint(&air_ships[0]), 1.0f, 0.85f, 0.45f);
  air_tone(200.0f, 90.0f, 0.8f, 0.3f, WAVEFORM_SAW);
  air_noise(0.6f, 400.0f, 120.0f, 0.2f);
}

void air_enc_sync_combat(const uint8_t* m) {
  if (!m) return;
  // The fight starts only when the player has asked for it, the state bytes allow it and the world
  // is showing. air_enter clears the request, so the next state message does not start it again.
  if (air_enc_combat_requested && (m[29] & 1) && m[4] == 0 && !air_combat_active && game_state == WORLD)
    air_start_encounter();
  // When the state bytes no longer describe a running fight, the mode closes without sending a
  // result. Server matches are left alone.
  if (air_combat_active && !air_online && (m[4] != 0 || !(m[29] & 1))) air_leave();
}

void air_enter() {
  int32_t n = 0;
  // air_own_nick has no extra unit for the zero, unlike the ship names, so a nick is cut to 11
  // units.
  for (; n < AIR_NAME_UNITS - 1 && n < ACCT_NICK_UNITS && acct_nick[n]; n++) air_own_nick[n] = acct_nick[n];
  air_own_nick[n] = 0;
  air_cam_yaw = air_ships[0].heading;
  // The offset keeps the own ship at 110, 110 in the scene wherever it is in the arena: at x 640
  // it is -530. The ships must be placed before this.
  air_scene_offset_x = 110.0f - air_ships[0].x;
  air_scene_offset_z = 110.0f - air_ships[0].z;
  fac_mode_begin(FAC_MODE_AIR);
  air_enc_combat_requested = 0;
  world_substate = 0;
  air_raw_ok = 0;
  air_combat_active = 1;
}

void air_leave() {
  // A second call does nothing, so fac_mode_end runs once per air_enter. Ship records and result
  // stay in place until the next start or air_match_reset.
  if (!air_combat_active) return;
  air_combat_active = 0;
  fac_mode_end(FAC_MODE_AIR);
  air_cam_roll = 0.0f;
  air_online = 0;
}

void air_match_reset() {
  // Comes first because air_leave still needs air_combat_active to close the mode properly.
  air_leave();
  // The match's figures as before the first match: nothing of the last arena or ship list is
  // read by the next one, which builds its own, but the cameras and queries in between are.
  std::memset(air_ships, 0, sizeof air_ships);
  air_encounter_mode = 0;
  air_caves_on = 0;
  air_ship_count = 2;
  air_own_index = air_host_index = 0;
  std::memset(air_slot_of, 0, sizeof air_slot_of);
  air_match_start_time = 0.0f;
  air_countdown = 0.0f;
  air_go_time = -99.0f;
  air_match_clock = 0.0f;
  air_send_timer = 0.0f;
  air_match_result = 0;
  air_match_end_time = 0.0f;
  air_result_sent = 0;
  air_result_extra = -1;
  air_team_kills[0] = air_team_kills[1] = 0;
  air_own_shots = air_own_hits = 0;
  air_incoming_beep = 0.0f;
  air_cam_yaw = air_cam_roll = air_cam_kick = 0.0f;
  air_mouse_steer_x = air_mouse_steer_y = 0.0f;
  air_fire_held = 0;
  air_rmb_prev = 0;
  air_raw_ok = 0;
  std::memset(air_notice_text, 0, sizeof air_notice_text);
  air_notice_time = -10.0f;
  air_notice_colour[0] = air_notice_colour[1] = air_notice_colour[2] = 1.0f;
  std::memset(air_own_nick, 0, sizeof air_own_nick);
  air_scene_offset_x = air_scene_offset_z = 0.0f;
  std::memset(air_damage_keys, 0, sizeof air_damage_keys);
  std::memset(air_damage_amounts, 0, sizeof air_damage_amounts);
  air_damage_count = 0;
  // Nothing of the last match in flight.
  air_pools_clear();
  // The queue the session waited in ends with it: the next login is not in any queue.
  air_queue_joined = air_queue_size = air_queue_wait = 0;
  air_queue_mode = -1;
  air_queue_time = 0.0f;
  air_queue_open = 0;
}

void air_reset() {
  air_match_reset();
  air_arena_clear();
}

// ---- the frame -----------------------------------------------------------------------------

static void read_mouse() {
  // Cleared before the early return, so the gun stops when the window loses focus or a report
  // opens.
  air_fire_held = 0;
  if (!plat_window_foreground() || ui_report_visible) return;
  input_cursor_clip(1);
  float dx, dy;
  input_mouse_look_motion(&dx, &dy);
  // Motion adds up in a virtual stick that air_update pulls back to the centre; 50 units of motion
  // move it by 0.3.
  air_mouse_steer_x = math_clamp(air_mouse_steer_x - dx * 0.006f, -1.0f, 1.0f);
  air_mouse_steer_y = math_clamp(air_mouse_steer_y - dy * 0.006f, -1.0f, 1.0f);
  air_fire_held = input_keys[1] != 0;
  int32_t rmb = input_keys[2] != 0;
  // Fires on the press only, so holding the right button does not launch a shot each frame.
  if (rmb && !air_rmb_prev) air_fire_special(0);
  air_rmb_prev = rmb;
}

// Effects of the battle scene stay put in the arena when the arena offset moves.
static void shift_effects(float dx, float dz) {
  for (int32_t i = 0; i < fx_particle_count; i++) fx_particle_pool[i].x += dx, fx_particle_pool[i].z += dz;
  for (int32_t i = 0; i < fx_light_count; i++) fx_light_pool[i].x += dx, fx_light_pool[i].z += dz;
}

void air_update(float dt) {
  // A longer frame slows the battle down instead of moving things in one large step. The damping
  // factors below rely on this limit to stay positive.
  dt = math_fmin(dt, 0.1f);
  if (air_raw_ok == 0) air_raw_ok = input_raw_register() == 1 ? 1 : -1;
  read_mouse();
  // Also cleared on frames where read_mouse returned early, so their motion is not left for a
  // later frame.
  input_raw_dx = input_raw_dy = 0;
  // Fraction of the steering kept this frame: 0.9 at 0.02 s and 0.5 at the 0.1 s limit.
  float keep = 1.0f - math_fmin(1.0f, 5.0f * dt);
  air_mouse_steer_x *= keep;
  air_mouse_steer_y *= keep;
  if (air_countdown > 0.0f) {
    int32_t whole = math_trunc_int(air_countdown);
    air_countdown -= dt;
    if (air_countdown <= 0.0f) {
      air_countdown = 0.0f;
      air_tone(1050.0f, 1050.0f, 0.55f, 0.3f, WAVEFORM_SINE);
    } else if (math_trunc_int(air_countdown) != whole) {
      air_tone(620.0f, 620.0f, 0.14f, 0.25f, WAVEFORM_SINE);
    }
  }
  air_read_input(dt);
  air_update_ships(dt);
  for (AirGunFlash& f : air_gun_flashes) {
    // A size of 0 marks a free entry, here and for the blasts; flares use their life for this.
    if (f.size <= 0.0f) continue;
    f.age += dt;
    f.pos = vec3_add(f.pos, vec3_scale(f.vel, dt));
    f.vel = vec3_scale(f.vel, 1.0f - math_fmin(1.0f, 2.0f * dt));
    if (f.age > 1.1f) f.size = 0.0f;
  }
  for (AirBlast& b : air_blasts) {
    if (b.size <= 0.0f) continue;
    b.age += dt;
    if (b.age > 2.5f) b.size = 0.0f;
  }
  for (AirFlare& f : air_flares) {
    if (f.life <= 0.0f) continue;
    f.life -= dt;
    f.vel.y -= 6.0f * dt;
    f.vel = vec3_scale(f.vel, 1.0f - 0.6f * dt);
    f.pos = vec3_add(f.pos, vec3_scale(f.vel, dt));
  }
  for (AirCloud& c : air_clouds) c.x += 0.9f * dt, c.z += 0.35f * dt;
  int32_t m = air_incoming_missile(0);
  if (m >= 0 && air_ship_alive(0)) {
    air_incoming_beep -= dt;
    if (air_incoming_beep <= 0.0f) {
      const AirProjectile* p = &air_projectiles[m];
      float ratio = vec3_length(vec3_sub(p->pos, air_ship_pos(&air_ships[0]))) / math_fmax(30.0f, p->max_speed);
      // Beeps get faster and higher as the missile nears. At 6 s or more away they come every 0.58
      // s at 1500 Hz, at 3 s every 0.33 s at 1850 Hz.
      float t = math_clamp(ratio / 6.0f, 0.0f, 1.0f);
      air_incoming_beep = 0.08f + 0.5f * t;
      air_tone(2200.0f - 700.0f * t, 2200.0f - 700.0f * t, 0.05f, 0.14f, WAVEFORM_SQUARE);
    }
  }
  float ox = 110.0f - air_ships[0].x, oz = 110.0f - air_ships[0].z;
  // Must run before the new offset is stored, as it needs the difference to the old one. If the
  // own ship moves from x 640 to 641, the effects shift by -1 in the scene.
  shift_effects(ox - air_scene_offset_x, oz - air_scene_offset_z);
  air_scene_offset_x = ox, air_scene_offset_z = oz;
  const CombatShip* own = &air_ships[0];
  // The difference is wrapped so the camera turns the short way round: from 3.1 to a heading of
  // -3.1 it moves about 0.08 forward, not 6.2 back.
  air_cam_yaw = math_wrap_angle(air_cam_yaw + math_wrap_angle(own->heading - air_cam_yaw) * math_fmin(1.0f, 3.2f * dt));
  air_cam_roll += (math_clamp(-0.18f * own->turn_rate, -0.12f, 0.12f) - air_cam_roll) * math_fmin(1.0f, 3.0f * dt);
  air_cam_kick = math_fmax(0.0f, air_cam_kick - 1.6f * dt);
  fx_vignette = math_fmax(0.0f, fx_vignette - 0.8f * dt);
  if (air_online) {
    if (air_match_result == 0) {
      air_send_states(dt);
      // Counts down locally between the server's values and stops at 0 without ending the match
      // itself.
      air_match_clock = math_fmax(0.0f, air_match_clock - dt);
    } else if (game_time - air_match_end_time > 9.0f) {
      air_leave();
    }
  } else if (air_match_result != 0 && game_time - air_match_end_time > 3.4f) {
    // The flag keeps a result that was already sent from going out twice.
    if (!air_result_sent) air_send_encounter_result(air_match_result);
    air_leave();
  }
}

// The own ship as the air camera follows it (arena coordinates; the camera shifts them).
int32_t air_camera_view(CamAirView* out) {
  // On a return of 0 the output is left untouched, so the caller must not read it.
  if (!air_combat_active || !out) return 0;
  const CombatShip* s = &air_ships[0];
  out->ship = air_ship_pos(s);
  out->vspeed = s->climb_rate;
  out->boost = s->boost_glow;
  out->dying = s->death_timer > 0.0f;
  out->yaw = air_cam_yaw;
  out->roll = air_cam_roll;
  out->kick = air_cam_kick;
  out->caves = air_caves_on;
  // The flash starts at 1 and fades out in 0.4 s; 0.1 s after a hit it is 0.75.
  out->hit_flash = math_clamp(1.0f - (game_time - s->last_hit_time) * 2.5f, 0.0f, 1.0f);
  return 1;
}

// ---- keys ----------------------------------------------------------------------------------

void air_on_key(int32_t vk) {
  if (!air_combat_active) return;
  if (air_match_result != 0) {
    if (vk != 13 && vk != 27 && vk != 32) return;
    // Keys are ignored for the first 0.8 s, so one pressed in the heat of the fight does not close
    // the result at once.
    if (game_time - air_match_end_time <= 0.8f) return;
    if (!air_online && !air_result_sent) air_send_encounter_result(air_match_result);
    air_leave();
    return;
  }
  switch (vk) {
    case 27:
      // Escape gives up a running fight. The message has to go out before air_leave, which clears
      // air_online and with it the choice between the two.
      if (air_online) air_send_leave();
      else air_send_encounter_result(0);
      air_leave();
      break;
    case 'E':
    case 13: air_fire_special(0); break;
    case 'Q': air_use_countermeasure(0); break;
    case 'X': air_use_ability(0); break;
    case 9: air_target_next(); break;
    case 0x10: air_boost_toggle(); break;
    default: break;
  }
}
