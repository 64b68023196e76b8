// The air combat's messages to the server (MSG_AIR_COMMAND): the states of the ships flown here,
// the damage they dealt, their shots, countermeasures and abilities, leaving the match and the
// result of the world encounter fought offline.
#include <cstring>

#include "aircombat/match.h"
#include "aircombat/messages.h"
#include "aircombat/pools.h"
#include "app/log.h"
#include "app/update.h"
#include "net/net.h"
#include "net/outgoing.h"

namespace {

// Packs the local side of a match into byte messages with a shared header that air_send completes.
// Ship states go out at a fixed rate from air_send_states, while shots, countermeasures and
// abilities are sent at once. Damage takes a slower path: air_report_damage adds hits up in a
// table, and each state round sends the whole points collected there. Ships are named by server
// index instead of local slot, with 255 standing for none, and multi-byte numbers are stored low
// byte first.
enum {
  SUB_RESULT = 6,
  SUB_STATES = 8,
  SUB_ACTION = 9,
  ACTION_SHOT = 1,
  ACTION_COUNTERMEASURE = 2,
  ACTION_LEAVE = 5,
  ACTION_DAMAGE = 6,
  ACTION_ABILITY = 7,
};
// The sizes of a ship's state record and of a damage record, and the damage records one message holds.
constexpr int32_t STATE_BYTES = 15, DAMAGE_BYTES = 5, DAMAGE_PER_MESSAGE = 48;

void put_u16(uint8_t* at, int32_t v) {
  at[0] = (uint8_t)(v & 255);
  at[1] = (uint8_t)((v >> 8) & 255);
}

// A coordinate in tenths of a unit, clamped to the u16 range and truncated.
int32_t tenths(float v) {
  float t = v * 10.0f;
  // The negated test also catches NaN, which would pass a plain t <= 0 check. A value of 12.34
  // becomes 123.
  if (!(t > 0.0f)) return 0;
  return t >= 65535.0f ? 65535 : math_trunc_int(t);
}

int32_t clamp_byte(float v, int32_t lo, int32_t hi) {
  if (!(v > (float)lo)) return lo;
  if (v >= (float)hi) return hi;
  return math_trunc_int(v);
}

// Translates a local slot to the index the server knows; a slot out of range gives 255.
int32_t index_of(int32_t slot) {
  return slot >= 0 && slot < air_ship_count ? air_ships[slot].server_index & 255 : 255;
}

// 57 sub 8 entry of one ship.
void put_state(uint8_t* e, const CombatShip* s) {
  e[0] = (uint8_t)s->server_index;
  put_u16(e + 1, tenths(s->x));
  put_u16(e + 3, tenths(s->alt));
  put_u16(e + 5, tenths(s->z));
  // A full turn maps to 65536 steps. Adding 65536 keeps negative headings positive before
  // truncation, and the mask removes it again: -pi / 2 becomes about 49152.
  put_u16(e + 7, math_trunc_int(math_wrap_angle(s->heading) * 10430.38f + 65536.0f) & 0xFFFF);
  e[9] = (uint8_t)clamp_byte(s->speed * 4.0f, 0, 255);
  e[10] = (uint8_t)(int8_t)clamp_byte(s->climb_rate * 4.0f, -127, 127);
  e[11] = (uint8_t)(int8_t)clamp_byte(s->turn_rate * 50.0f, -127, 127);
  e[12] = (uint8_t)(((s->fire_held || game_time < s->fire_until) ? 1 : 0) | (s->throttle < -0.1f ? 2 : 0));
  e[13] = (uint8_t)(air_ship_alive(s->target) ? index_of(s->target) : 255);
  e[14] = (uint8_t)clamp_byte(s->lock * 255.0f, 0, 255);
}

void send_damage_reports() {
  uint8_t m[5 + DAMAGE_BYTES * DAMAGE_PER_MESSAGE];
  int32_t k = 0;
  // Runs one round past the last entry so that a partly filled message is sent too; a full one
  // leaves at once, before another record could overrun the buffer.
  for (int32_t i = 0; i <= air_damage_count; i++) {
    if (i < air_damage_count) {
      float c = math_fmin((float)math_floor_int(air_damage_amounts[i]), 65535.0f);
      if (!(c >= 1.0f)) continue;
      // Only whole points are sent and the fraction stays for later: 13.7 sends 13 and keeps 0.7,
      // so many small hits are not lost to rounding.
      air_damage_amounts[i] -= c;
      uint8_t* e = m + 5 + DAMAGE_BYTES * k++;
      e[0] = air_damage_keys[i][0], e[1] = air_damage_keys[i][1];
      put_u16(e + 2, (int32_t)c);
      e[4] = air_damage_keys[i][2];
    }
    if (k > 0 && (k == DAMAGE_PER_MESSAGE || i == air_damage_count)) {
      m[3] = SUB_ACTION, m[4] = ACTION_DAMAGE;
      air_send(m, 5 + DAMAGE_BYTES * k);
      k = 0;
    }
  }
}

}  // namespace

// Writes the length and message type into the first three bytes, which callers leave at zero. The
// buffer must be writable and hold at least three bytes; outside online mode nothing is sent and
// the result is 0.
int32_t air_send(uint8_t* m, int32_t length) {
  put_u16(m, length);
  m[2] = MSG_AIR_COMMAND;
  if (!online_mode) return 0;
  return net_send(m, length);
}

void air_send_leave() {
  uint8_t m[5] = {0, 0, 0, SUB_ACTION, ACTION_LEAVE};
  air_send(m, 5);
}

void air_send_encounter_result(int32_t result) {
  uint8_t m[12] = {0, 0, 0, SUB_RESULT, (uint8_t)result, 0};
  float own = air_ships[0].hp, enemy = air_ship_count > 1 ? air_ships[1].hp : 0.0f;
  put_u16(m + 6, own > 0.0f ? (own >= 65535.0f ? 65535 : math_round_int(own)) : 0);
  put_u16(m + 8, enemy > 0.0f ? (enemy >= 65535.0f ? 65535 : math_round_int(enemy)) : 0);
  m[10] = (uint8_t)(air_own_shots < 255 ? air_own_shots : 255);
  m[11] = (uint8_t)(air_own_hits < 255 ? air_own_hits : 255);
  air_send(m, 12);
  air_result_sent = 1;
  log_printf("AIR encounter fight result %d hp=%d:%d shots=%d hits=%d", result, m[6] | m[7] << 8, m[8] | m[9] << 8,
             m[10], m[11]);
}

void air_send_states(float dt) {
  if (!air_online) return;
  air_send_timer -= dt;
  if (air_send_timer > 0.0f) return;
  // The parameter is a rate per second, so 10 means every 0.1 s; the lower bound avoids dividing
  // by zero and limits the pause to 10 s.
  air_send_timer = 1.0f / math_fmax(air_param(62), 0.1f);
  uint8_t m[5 + STATE_BYTES * AIR_SHIPS_MAX];
  int32_t n = 0;
  for (int32_t i = 0; i < air_ship_count; i++) {
    const CombatShip* s = &air_ships[i];
    // Slot 0 is reported from here in any case, another ship only if its bot runs here and it is
    // not remote.
    if (i != 0 && (!s->bot_here || s->remote)) continue;
    if (!air_ship_alive(i) && s->crashed) continue;
    put_state(m + 5 + STATE_BYTES * n++, s);
  }
  if (n > 0) {
    m[3] = SUB_STATES, m[4] = (uint8_t)n;
    air_send(m, 5 + STATE_BYTES * n);
  }
  send_damage_reports();
}

void air_report_damage(int32_t attacker, int32_t victim, float amount, int32_t kind) {
  if (attacker < 0 || attacker >= air_ship_count || victim < 0 || victim >= air_ship_count) return;
  if (!(amount > 0.0f)) return;
  uint8_t a = (uint8_t)index_of(attacker), v = (uint8_t)index_of(victim), k = (uint8_t)kind;
  // Hits with the same attacker, victim and kind share one entry, which stays after sending and is
  // used again. Once the table is full, a new combination is dropped while known ones keep adding
  // up.
  for (int32_t i = 0; i < air_damage_count; i++)
    if (air_damage_keys[i][0] == a && air_damage_keys[i][1] == v && air_damage_keys[i][2] == k) {
      air_damage_amounts[i] += amount;
      return;
    }
  if (air_damage_count >= AIR_DAMAGE_REPORTS) return;
  uint8_t* key = air_damage_keys[air_damage_count];
  key[0] = a, key[1] = v, key[2] = k, key[3] = key[4] = 0;
  air_damage_amounts[air_damage_count++] = amount;
}

void air_send_shot(const AirProjectile* p) {
  uint8_t m[18] = {0, 0, 0, SUB_ACTION, ACTION_SHOT};
  m[5] = (uint8_t)index_of(p->shooter);
  m[6] = (uint8_t)(p->target >= 0 ? index_of(p->target) : 255);
  put_u16(m + 7, p->shot_id & 0xFFFF);
  put_u16(m + 9, tenths(p->pos.x));
  put_u16(m + 11, tenths(p->pos.y));
  put_u16(m + 13, tenths(p->pos.z));
  // Each part of the direction becomes a signed byte: 1.0 is stored as 127 and -0.5 as -63.
  m[15] = (uint8_t)(int8_t)clamp_byte(p->dir.x * 127.0f, -127, 127);
  m[16] = (uint8_t)(int8_t)clamp_byte(p->dir.y * 127.0f, -127, 127);
  m[17] = (uint8_t)(int8_t)clamp_byte(p->dir.z * 127.0f, -127, 127);
  air_send(m, 18);
}

void air_send_countermeasure(int32_t slot) {
  uint8_t m[6] = {0, 0, 0, SUB_ACTION, ACTION_COUNTERMEASURE, (uint8_t)index_of(slot)};
  air_send(m, 6);
}

void air_send_ability(int32_t user, int32_t target) {
  uint8_t m[7] = {0, 0, 0, SUB_ACTION, ACTION_ABILITY, (uint8_t)index_of(user), (uint8_t)(target >= 0 ? index_of(target) : 255)};
  air_send(m, 7);
}
