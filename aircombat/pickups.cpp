// Pickups of cave arenas and the abilities they give. Offline this client places, grants and
// respawns the pickups; online the server owns them, sends the list with every grant, and answers
// every use of an ability with the effect for all clients.
#include "aircombat/pickups.h"

#include "aircombat/aircombat.h"
#include "aircombat/flight.h"
#include "aircombat/match.h"
#include "aircombat/messages.h"
#include "aircombat/missiles.h"
#include "aircombat/pools.h"
#include "aircombat/weapons.h"
#include "app/update.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "scene/fx.h"
#include "sound/sound.h"

// Carries a pickup from touch to held ability to effect. Offline, air_update_pickups finds the
// ship touching a pickup and calls air_give_pickup; air_use_ability then checks the use, picks a
// target, changes the hull or deals the damage, and calls air_apply_ability for the rest. Online,
// air_use_ability only sends a request, and the two message handlers call the same grant and
// effect functions. So air_apply_ability must never change hp itself. A ship holds one ability at
// a time, in its ability field, with 0 for none.
float air_ref_hp = 0.0f;

namespace {

// Texts of the language block (unit positions).
enum {
  TEXT_PICKED_UP = 38954,
  TEXT_REPAIRED = 38959,
  TEXT_STRIKE_HIT = 38975,
  TEXT_STRUCK = 38989,
  TEXT_HULL_WHOLE = 39016,
  TEXT_NO_SALVO_TARGET = 39027,
  TEXT_NO_STRIKE_TARGET = 39044,
};

// The kinds' names and notice colours (kind 0 would be white).
const int32_t k_kind_text[5] = {0, 38926, 38933, 38940, 38948};
// The balloons in scene.cpp use a table with the same values; change both together, or a notice
// and its pickup differ in colour.
const float k_kind_colour[5][3] = {{1.0f, 1.0f, 1.0f}, {0.3f, 1.0f, 0.45f}, {1.0f, 0.42f, 0.2f}, {0.6f, 0.6f, 1.0f}, {1.0f, 0.85f, 0.25f}};

// Turns a ship index from a message into the local slot; -1 for an index outside the current
// ships.
int32_t slot_of_index(int32_t k) { return k >= 0 && k < air_ship_count ? air_slot_of[k] : -1; }

// Volume by the distance of a point from the own ship.
float near_volume(Vec3 p) {
  // Full volume up to 100 units, then a linear fall to the floor of 0.12 at 540 units (1.2 -
  // 1.08).
  return math_clamp(1.2f - 0.002f * vec3_length(vec3_sub(p, air_ship_pos(&air_ships[0]))), 0.12f, 1.0f);
}

// Only the own ship's player hears and reads a refusal; for other slots this does nothing.
void refuse(int32_t slot, int32_t text) {
  if (slot != 0) return;
  air_tone(300.0f, 250.0f, 0.08f, 0.12f, WAVEFORM_SQUARE);
  air_notice(data_text + text, 0.9f, 0.9f, 0.9f);
}

// In an encounter the own ship can be repaired only up to the hp recorded in air_ref_hp, not to
// hp_max. While that is still 0 (unset), hp_max applies as for other ships.
float repair_limit(int32_t slot) {
  return slot == 0 && air_encounter_mode && air_ref_hp > 0.0f ? air_ref_hp : air_ships[slot].hp_max;
}

}  // namespace

// Gives an empty text rather than null for a kind outside 1..4, so a caller can walk to the
// terminator unchecked.
const char16_t* air_ability_name(int32_t kind) {
  return kind >= 1 && kind <= 4 ? data_text + k_kind_text[kind] : u"";
}

void air_give_pickup(int32_t slot, int32_t kind) {
  if (slot < 0 || slot >= air_ship_count || kind < 1 || kind > 4) return;
  air_ships[slot].ability = kind;
  if (slot != 0) return;
  air_tone(520.0f, 780.0f, 0.14f, 0.25f, WAVEFORM_SINE);
  air_tone(780.0f, 1180.0f, 0.22f, 0.2f, WAVEFORM_SINE);
  char16_t line[AIR_NOTICE_UNITS];
  int32_t n = 0;
  // Joins the kind's name and the fixed text. Both loops stop one unit short of the buffer, which
  // leaves room for the terminator.
  for (const char16_t* p = air_ability_name(kind); *p && n < AIR_NOTICE_UNITS - 1; p++) line[n++] = *p;
  for (const char16_t* p = data_text + TEXT_PICKED_UP; *p && n < AIR_NOTICE_UNITS - 1; p++) line[n++] = *p;
  line[n] = 0;
  air_notice(line, k_kind_colour[kind][0], k_kind_colour[kind][1], k_kind_colour[kind][2]);
}

// Accepts only the target the ship already has: alive, nearer than air parameter 7 (450 by
// default), within the aim error and in line of sight. The negated comparisons also turn away a
// NaN.
int32_t air_ability_target_aimed(int32_t slot) {
  if (slot < 0 || slot >= air_ship_count) return -1;
  const CombatShip* s = &air_ships[slot];
  if (!air_ship_alive(s->target)) return -1;
  Vec3 d = vec3_sub(air_ship_pos(&air_ships[s->target]), air_ship_pos(s));
  if (!(vec3_length(d) < air_param(7)) || !(air_aim_error(s, d) < 0.8f)) return -1;
  return air_line_of_sight(air_ship_pos(s), air_ship_pos(&air_ships[s->target])) ? s->target : -1;
}

// Searches all hostile ships for the one nearest the nose line, whatever the current target is.
// Bots get a 14 degree cone, others 5.
int32_t air_ability_target_cone(int32_t slot) {
  if (slot < 0 || slot >= air_ship_count) return -1;
  const CombatShip* s = &air_ships[slot];
  Vec3 from = air_ship_pos(s), nose = air_ship_nose_dir(s);
  float cone = (s->bot_here ? 14.0f : 5.0f) * 0.017453292f;
  int32_t best = -1;
  float best_e = 0.0f;
  for (int32_t j = 0; j < air_ship_count; j++) {
    if (!air_ship_alive(j) || !air_ships_hostile(slot, j)) continue;
    Vec3 to = vec3_sub(air_ship_pos(&air_ships[j]), from);
    float d = vec3_length(to);
    // The lower bound also keeps the division by d below away from zero.
    if (d < 5.0f || d > (float)data_rules[2970]) continue;
    // The root is the chord between two unit vectors, close to the angle in radians. Taking off 5
    // / d counts a ship as 5 units wide to each side: at 100 units the 5 degree cone (0.087)
    // reaches to about 0.137, or 7.9 degrees. The fmax guards the root when rounding lifts the dot
    // product above 1.
    float e = math_sqrt(math_fmax(2.0f - 2.0f * vec3_dot(vec3_scale(to, 1.0f / d), nose), 0.0f)) - 5.0f / d;
    if (!(e < cone) || (best >= 0 && !(e < best_e))) continue;
    // Tested last, so the sight line is traced only for a ship that would become the best so far.
    if (!air_line_of_sight(from, air_ship_pos(&air_ships[j]))) continue;
    best = j, best_e = e;
  }
  return best;
}

void air_apply_ability(int32_t user, int32_t kind, int32_t target) {
  if (user < 0 || user >= air_ship_count) return;
  if (target >= air_ship_count) target = -1;
  CombatShip* s = &air_ships[user];
  s->ability = 0;
  Vec3 at = air_ship_pos(s);
  float v = near_volume(at);
  switch (kind) {
    case AIR_ABILITY_REPAIR: {
      air_tone(330.0f, 660.0f, 0.5f, 0.25f * v, WAVEFORM_SINE);
      Vec3 p = air_to_scene(at);
      const float pos[3] = {p.x, p.y, p.z};
      fx_particles_spawn(pos, 26, 9.0f, 0.9f, 0.14f, 0.3f, 1.0f, 0.45f, 5.0f, 0.0f);
      if (user == 0) air_notice(data_text + TEXT_REPAIRED, 0.5f, 1.0f, 0.55f);
      break;
    }
    case AIR_ABILITY_ROCKETS:
      // A remote ship gets no salvo here, and air_update_pickups does not fire for one either.
      if (s->remote) break;
      s->bonus_rockets = data_rules[2967];
      // Due at once: the next update launches the first rocket and spaces the others by at least
      // 0.35 s.
      s->bonus_time = game_time;
      if (air_ship_alive(target)) s->target = target;
      break;
    case AIR_ABILITY_BURST:
      s->idle = 0;
      s->burst_until = game_time + (float)data_rules[2972] * 0.001f;
      air_noise(1.1f, 1100.0f, 300.0f, 0.45f * v);
      air_tone(60.0f, 170.0f, 0.9f, 0.3f * v, WAVEFORM_SINE);
      if (user == 0) air_cam_kick = math_fmax(air_cam_kick, 0.6f);
      break;
    case AIR_ABILITY_STRIKE: {
      if (target < 0) break;
      Vec3 start = vec3_add(at, vec3_scale(air_ship_nose_dir(s), 6.0f));
      start.y -= 1.5f;
      Vec3 end = air_ship_pos(&air_ships[target]);
      // The mask makes the four records a ring in which the newest overwrites the oldest; it fits
      // only while AIR_ABILITY_BLASTS is 4.
      air_blast_records[air_blast_counter & 3] = AirAbilityBlast{start, end, game_time};
      air_blast_counter++;
      air_noise(0.5f, 5200.0f, 900.0f, 0.5f * v);
      air_tone(900.0f, 60.0f, 0.35f, 0.4f * v, WAVEFORM_SAW);
      air_explosion(end, 1.6f, 0);
      if (user == 0) {
        air_last_hit_tone = game_time;
        air_cam_kick = math_fmax(air_cam_kick, 0.7f);
        air_notice(data_text + TEXT_STRIKE_HIT, 0.5f, 1.0f, 0.55f);
      }
      if (target == 0) air_notice(data_text + TEXT_STRUCK, 1.0f, 0.4f, 0.3f);
      break;
    }
    default: break;
  }
}

// Returns 1 when the ability was used or the request sent, 0 when refused. A refusal leaves the
// ability in hand.
int32_t air_use_ability(int32_t slot) {
  if (slot < 0 || slot >= air_ship_count) return 0;
  CombatShip* s = &air_ships[slot];
  int32_t kind = s->ability;
  if (kind < 1 || kind > 4 || !air_ship_alive(slot) || air_match_result != 0 || air_countdown > 0.0f ||
      game_time < s->ability_ready_time)
    return 0;
  // Set before the checks below, so a refused try also waits 0.3 s and a held key does not repeat
  // the notice every frame.
  s->ability_ready_time = game_time + 0.3f;
  float limit = repair_limit(slot);
  if (kind == AIR_ABILITY_REPAIR && s->hp > limit - 0.5f) {
    if (slot == 0) air_notice(data_text + TEXT_HULL_WHOLE, 0.9f, 0.9f, 0.9f);
    return 0;
  }
  int32_t target = -1;
  if (kind == AIR_ABILITY_ROCKETS || kind == AIR_ABILITY_STRIKE) {
    target = kind == AIR_ABILITY_ROCKETS ? air_ability_target_aimed(slot) : air_ability_target_cone(slot);
    if (target < 0) {
      refuse(slot, kind == AIR_ABILITY_ROCKETS ? TEXT_NO_SALVO_TARGET : TEXT_NO_STRIKE_TARGET);
      return 0;
    }
  }
  if (air_online) {
    // The ability stays held until the answer arrives, when air_on_ability lets air_apply_ability
    // clear it.
    air_send_ability(slot, target);
    return 1;
  }
  // The rule is a percentage of hp_max: with 30, a ship at 150 of 200 would gain 60 and stop at
  // 200. The check above ensures hp is below the limit, so the fmin cannot lower it.
  if (kind == AIR_ABILITY_REPAIR) s->hp = math_fmin(limit, s->hp + (float)data_rules[2966] * s->hp_max * 0.01f);
  air_apply_ability(slot, kind, target);
  if (kind == AIR_ABILITY_STRIKE) {
    CombatShip* t = &air_ships[target];
    float share = (float)data_rules[t->type_class == 1 ? 2968 : 2969];
    // Against the encounter's enemy the damage routine scales by the encounter's percentage;
    // dividing by the same (guarded) percentage keeps the strike's share of the ship whole.
    float scale = air_encounter_mode && target != 0 ? 1.0f / air_encounter_other_percent() : 0.01f;
    // The share is taken of full armour and hull, not of what is left: 300 + 200 with a rule of 40
    // gives 200 damage outside an encounter.
    air_damage_ship(target, (t->armour_max + t->hp_max) * share * scale, AIR_DAMAGE_BLAST, slot);
  }
  return 1;
}

void air_bot_use_ability(int32_t slot) {
  CombatShip* s = &air_ships[slot];
  if (s->ability == 0 || game_time < s->ability_ready_time) return;
  float u = air_rng_next();
  // Each decision puts off the next by 0.5 to 1.1 s, so the odds below are not rolled every frame.
  s->ability_ready_time = game_time + 0.5f + 0.6f * u;
  bool has_target = air_ship_alive(s->target);
  float d = has_target ? vec3_length(vec3_sub(air_ship_pos(&air_ships[s->target]), air_ship_pos(s))) : 0.0f;
  bool use = false;
  switch (s->ability) {
    case AIR_ABILITY_REPAIR: use = s->hp < 0.65f * s->hp_max; break;
    case AIR_ABILITY_BURST:
      // Wants a straight run under power. Without a living target d is 0, so only an evading bot
      // bursts.
      use = s->throttle > 0.5f && math_fabs(s->steer) < 0.3f && !s->brake && (s->evading || d > 220.0f);
      break;
    default:
      if (has_target && s->in_sight) {
        // Drawn only with a target in sight. The generator's state is shared, so an added or moved
        // draw changes all later numbers.
        float w = air_rng_next();
        use = w < 0.5f;
      }
      break;
  }
  if (!use) return;
  // The delay set above would make air_use_ability refuse; it is lifted for the call and replaced
  // by a full second afterwards.
  s->ability_ready_time = 0.0f;
  air_use_ability(slot);
  s->ability_ready_time = game_time + 1.0f;
}

void air_update_pickups(float dt) {
  (void)dt;
  if (air_pickup_count <= 0) return;
  if (air_ref_hp == 0.0f) air_ref_hp = air_ships[0].hp;
  for (int32_t i = 0; i < air_ship_count; i++) {
    CombatShip* s = &air_ships[i];
    if (!air_ship_alive(i)) {
      // A dead ship loses its ability and the rest of its salvo.
      s->ability = 0;
      s->bonus_rockets = 0;
      continue;
    }
    if (s->remote) continue;
    if (s->bot_here) air_bot_use_ability(i);
    if (s->bonus_rockets > 0 && game_time >= s->bonus_time) {
      s->bonus_rockets--;
      s->bonus_time = game_time + 0.35f;
      // Raised only around this one launch; left set, it would turn the ship's next ordinary shot
      // into a bonus rocket.
      air_bonus_shot_flag = 1;
      air_fire(i);
      air_bonus_shot_flag = 0;
    }
  }
  if (air_online || air_countdown > 0.0f) return;
  float r = (float)data_rules[2973];
  for (int32_t k = 0; k < air_pickup_count && k < AIR_PICKUPS; k++) {
    AirPickup* p = &air_pickups[k];
    if (p->kind == 0) {
      if (game_time < p->respawn_time) continue;
      // The pickup comes back at the same place with a newly drawn kind, 1 to 4.
      p->kind = air_rand_below(4) + 1;
    }
    for (int32_t i = 0; i < air_ship_count; i++) {
      const CombatShip* s = &air_ships[i];
      if (!air_ship_alive(i) || s->ability != 0) continue;
      float dx = s->x - p->x, dz = s->z - p->z;
      // The reach is an upright cylinder: with a rule of 10, 10 units sideways and 14 up or down.
      // If several ships touch in one frame, the lowest slot gets it.
      if (dx * dx + dz * dz > r * r || math_fabs(s->alt - p->y) > 1.4f * r) continue;
      air_give_pickup(i, p->kind);
      p->kind = 0;
      p->respawn_time = game_time + (float)data_rules[2965];
      break;
    }
  }
}

void air_on_pickups(const uint8_t* m, int32_t len) {
  int32_t n = m[6];
  // A bad count, length or ship index drops the message before any pickup changes. Two entries
  // need 21 bytes.
  if (n > AIR_PICKUPS || len < 7 + AIR_PICKUP_ENTRY_BYTES * n) return;
  int32_t slot = m[4] == 255 ? -1 : slot_of_index(m[4]);
  if (m[4] != 255 && slot < 0) return;
  air_pickup_count = n;
  for (int32_t k = 0; k < n; k++) {
    const uint8_t* e = m + 7 + AIR_PICKUP_ENTRY_BYTES * k;
    AirPickup* p = &air_pickups[k];
    p->kind = e[0] <= 4 ? e[0] : 0;
    // Low byte first, in tenths: D2 04 is 1234, so 123.4 units.
    p->x = (float)(e[1] | (e[2] << 8)) * 0.1f;
    p->y = (float)(e[3] | (e[4] << 8)) * 0.1f;
    p->z = (float)(e[5] | (e[6] << 8)) * 0.1f;
    p->respawn_time = 0.0f;
  }
  if (slot >= 0 && air_ship_alive(slot)) air_give_pickup(slot, m[5]);
}

void air_on_ability(const uint8_t* m, int32_t len) {
  if (len < 9) return;
  int32_t user = slot_of_index(m[4]), kind = m[5];
  // 255 means no target; any other index that fits no ship drops the message.
  int32_t target = m[6] == 255 ? -1 : slot_of_index(m[6]);
  if (user < 0 || kind < 1 || kind > 4 || (m[6] != 255 && target < 0)) return;
  air_apply_ability(user, kind, target);
}
