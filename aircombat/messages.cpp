// The air combat's messages from the server, 246 and 247: the queue status, the match start, a
// new host and the result; the ships' states, remote shots, bursts, countermeasures, kill
// notices, pickups and abilities. The last message of each type is also kept whole.
#include <cstring>

#include "aircombat/aircombat.h"
#include "aircombat/flight.h"
#include "aircombat/match.h"
#include "aircombat/messages.h"
#include "aircombat/missiles.h"
#include "aircombat/pickups.h"
#include "aircombat/weapons.h"
#include "app/update.h"
#include "data/datafile.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "app/game_state.h"
#include "app/log.h"
#include "net/handlers.h"
#include "net/world_calls.h"
#include "ui/notify.h"

int32_t air_queue_joined = 0, air_queue_size = 0, air_queue_wait = 0, air_queue_mode = -1;
float air_queue_time = 0.0f;

uint8_t air_raw_messages[2][AIR_RAW_MESSAGE_MAX];  // types 246, 247
int32_t air_raw_lengths[2] = {0, 0};

// 247 sub 1: team kills, the match clock, then one 17-byte state per ship in server-list order.
static void on_ship_states(const uint8_t* m, int32_t len) {
  int32_t n = m[4];
  if (n != air_ship_count || len < 9 + AIR_STATE_ENTRY_BYTES * n) return;
  air_team_kills[0] = m[5];
  air_team_kills[1] = m[6];
  air_match_clock = (float)(m[7] | (m[8] << 8));
  for (int32_t k = 0; k < n; k++) air_apply_ship_state(air_slot_of[k], m + 9 + AIR_STATE_ENTRY_BYTES * k);
}

static uint16_t messages_u16_at(const uint8_t* m, int32_t at) { return (uint16_t)(m[at] | (m[at + 1] << 8)); }

static Vec3 position_at(const uint8_t* m, int32_t at) {
  return vec3_make((float)messages_u16_at(m, at) * 0.1f, (float)messages_u16_at(m, at + 2) * 0.1f, (float)messages_u16_at(m, at + 4) * 0.1f);
}

// Texts of the language block (unit positions).
enum {
  TEXT_OWN_DOWN = 36443,
  TEXT_ALLY_LOST = 36485,
  TEXT_SHIP_DOWNED = 36496,
  TEXT_HIT = 37018,
  TEXT_WE_ARE_HIT = 37029,
  TEXT_MISSED = 37114,
  TEXT_EVADED = 37137,
  TEXT_ABILITY_MISSED_YOU = 37267,
  TEXT_QUEUE_CLOSED_FULL = 37170,
  TEXT_QUEUE_CLOSED_CANCELLED = 37206,
  TEXT_QUEUE_CLOSED = 37240,
};

// The slot of a server list position; -1 outside the match's ships.
static int32_t slot_of_index(int32_t k) { return k >= 0 && k < air_ship_count ? air_slot_of[k] : -1; }

// 247 sub 2: another client's missile, rocket or shell.
static void on_remote_shot(const uint8_t* m) {
  int32_t shooter = slot_of_index(m[4]);
  int32_t target = m[5] == 255 ? -1 : slot_of_index(m[5]);
  if (shooter < 0 || (m[5] != 255 && target < 0)) return;
  int32_t id = messages_u16_at(m, 6);
  AirProjectile* p = nullptr;
  for (AirProjectile& q : air_projectiles) {
    if (q.active && q.shot_id == id) return;
    if (!q.active && !p) p = &q;
  }
  if (!p) return;
  int32_t tc = air_ships[shooter].type_class;
  int32_t kind = target < 0          ? AIR_SHOT_UNGUIDED
                 : (id & 0x8000)     ? AIR_SHOT_ROCKET
                 : tc == 0           ? AIR_SHOT_HEAVY_MISSILE
                 : tc == 1           ? AIR_SHOT_MISSILE
                                     : AIR_SHOT_ROCKET;
  air_projectile_init(p, shooter, target, kind, id);
  p->pos = position_at(m, 8);
  Vec3 d = vec3_make((float)(int8_t)m[14] / 127.0f, (float)(int8_t)m[15] / 127.0f, (float)(int8_t)m[16] / 127.0f);
  p->dir = vec3_dot(d, d) > 1e-6f ? vec3_normalize(d) : vec3_make(0.0f, 0.0f, 1.0f);
  if (target == 0) air_incoming_beep = 0.0f;
  float v = math_clamp(1.2f - vec3_length(vec3_sub(p->pos, air_ship_pos(&air_ships[0]))) / 600.0f, 0.2f, 1.0f);
  air_noise(0.7f, 2600.0f, 300.0f, 0.35f * v);
  air_tone(180.0f, 90.0f, 0.6f, 0.28f * v, WAVEFORM_SAW);
}

// 247 sub 3: a burst the server decided. Without the projectile here the shooter comes from the
// shot id, whose four index bits reach 15: an index beyond the match's ships drops the message.
static void on_burst(const uint8_t* m) {
  int32_t id = messages_u16_at(m, 4), kind = m[6];
  int32_t shooter = -1, target = -1;
  bool found = false;
  for (AirProjectile& q : air_projectiles)
    if (q.active && q.shot_id == id) {
      shooter = q.shooter, target = q.target;
      q.active = 0;
      found = true;
      break;
    }
  if (!found) {
    shooter = slot_of_index((id >> 11) & 15);
    if (shooter < 0) return;
  }
  bool burst_here = false;
  for (int32_t r : air_exploded_ring) burst_here = burst_here || r == id;
  if (!burst_here) air_explosion(position_at(m, 7), kind == 1 || kind == 3 ? 2.0f : 0.7f, kind == 2 || kind == 4 || kind == 5);
  int32_t victim = m[13] == 255 ? -1 : slot_of_index(m[13]);
  if (kind == 1) {
    if (victim == 0) {
      air_notice(data_text + TEXT_WE_ARE_HIT, 1.0f, 0.4f, 0.3f);
      fx_vignette = math_fmax(fx_vignette, 0.6f);
    } else if (shooter == 0) {
      air_own_hits++;
      air_notice(data_text + TEXT_HIT, 0.5f, 1.0f, 0.55f);
    }
  } else if (kind == 2) {
    if (target == 0) air_notice(data_text + TEXT_EVADED, 0.5f, 1.0f, 0.6f);
    else if (shooter == 0) air_notice(data_text + TEXT_MISSED, 0.9f, 0.85f, 0.5f);
  } else if (kind == 4 && target == 0) {
    air_notice(data_text + TEXT_ABILITY_MISSED_YOU, 0.5f, 1.0f, 0.6f);
  }
}

// 247 sub 5: a kill notice.
static void on_kill(const uint8_t* m) {
  int32_t victim = slot_of_index(m[5]);
  if (victim < 0 || slot_of_index(m[4]) < 0) return;
  if (victim == 0) {
    air_notice(data_text + TEXT_OWN_DOWN, 1.0f, 0.4f, 0.3f);
    return;
  }
  const CombatShip* s = &air_ships[victim];
  bool ours = s->team == air_ships[0].team;
  char16_t line[AIR_NOTICE_UNITS];
  int32_t n = 0;
  for (const char16_t* p = data_text + (ours ? TEXT_ALLY_LOST : TEXT_SHIP_DOWNED); *p && n < AIR_NOTICE_UNITS - 1; p++) line[n++] = *p;
  for (int32_t i = 0; i < AIR_NAME_UNITS && s->name[i] && n < AIR_NOTICE_UNITS - 1; i++) line[n++] = s->name[i];
  line[n] = 0;
  air_notice(line, ours ? 1.0f : 0.5f, ours ? 0.5f : 1.0f, 0.4f);
}

// 246 sub 3: the server chose a new host, who flies the bots of the mask.
static void on_host_change(const uint8_t* m) {
  if (m[4] >= air_ship_count) return;
  air_host_index = m[4];
  int32_t mask = messages_u16_at(m, 5);
  for (int32_t i = 1; i < air_ship_count; i++) {
    CombatShip* s = &air_ships[i];
    int32_t k = s->server_index;
    bool here = k >= 0 && k < 16 && ((mask >> k) & 1) && air_own_index == air_host_index;
    s->bot_here = here ? 1 : 0;
    s->remote = here ? 0 : 1;
    s->correction = vec3_make(0.0f, 0.0f, 0.0f);
  }
}

// 246 sub 4: the match result, with every ship's kills and damage dealt in server-list order.
static void on_result(const uint8_t* m, int32_t len) {
  air_match_result = m[4] == 2 ? 3 : m[4] == air_ships[0].team ? 1 : 2;
  air_match_end_time = game_time;
  air_result_extra = m[5];
  air_result_sent = 1;
  int32_t n = m[7] < air_ship_count ? m[7] : air_ship_count;
  for (int32_t k = 0; k < n && len >= 4 * k + 12; k++) {
    CombatShip* s = &air_ships[air_slot_of[k]];
    s->kills = m[8 + 4 * k];
    s->damage_dealt = (float)messages_u16_at(m, 9 + 4 * k);
  }
  log_printf("AIR result %d winner=%d kills=%d:%d own_hp=%d", air_match_result, m[4], air_team_kills[0], air_team_kills[1],
             math_trunc_int(air_ships[0].hp));
}

static void on_queue_and_match(const uint8_t* m, int32_t len) {
  switch (m[3]) {
    case 0:
      air_queue_joined = 0;
      if (len >= 5 && m[4] != 0)
        ui_notify(data_text + (m[4] == 3 ? TEXT_QUEUE_CLOSED_FULL : m[4] == 1 ? TEXT_QUEUE_CLOSED_CANCELLED : TEXT_QUEUE_CLOSED));
      break;
    case 1:
      if (len < 8) break;
      air_queue_size = m[4];
      air_queue_wait = m[5];
      air_queue_joined = m[6];
      air_queue_mode = m[7] < 3 ? m[7] : -1;
      air_queue_time = game_time;
      log_printf("AIR queue status size=%d wait=%d joined=%d mode=%d", air_queue_size, air_queue_wait, air_queue_joined,
                 air_queue_mode);
      break;
    case 2:
      // A start too short for its ships, or with a count or own index out of range, is ignored
      // whole: the queue stays as it was.
      if (!air_match_start_valid(m, len)) break;
      air_queue_joined = 0;
      air_queue_open = 0;
      if (game_state == WORLD) air_start_from_message(m, len);
      break;
    case 3:
      if (len >= 7 && air_combat_active && air_online) on_host_change(m);
      break;
    case 4:
      if (len >= 8 && air_combat_active && air_online && air_match_result == 0) on_result(m, len);
      break;
    default: break;
  }
}

int32_t air_on_message(const uint8_t* m, int32_t len) {
  if (len < 4 || (m[2] != 246 && m[2] != 247)) return 0;
  if (len <= AIR_RAW_MESSAGE_MAX) {
    std::memcpy(air_raw_messages[m[2] - 246], m, (size_t)len);
    air_raw_lengths[m[2] - 246] = len;
  }
  if (m[2] == 246) on_queue_and_match(m, len);
  if (m[2] == 247 && air_combat_active && air_online) {
    if (m[3] == 1 && len >= 9) on_ship_states(m, len);
    if (m[3] == 2 && len >= 17) on_remote_shot(m);
    if (m[3] == 3 && len >= 16) on_burst(m);
    if (m[3] == 4 && len >= 5) {
      int32_t slot = slot_of_index(m[4]);
      if (slot > 0) air_countermeasure(slot);
    }
    if (m[3] == 5 && len >= 6) on_kill(m);
    if (m[3] == 6 && len >= 7) air_on_pickups(m, len);
    if (m[3] == 7) air_on_ability(m, len);
  }
  return 1;
}
