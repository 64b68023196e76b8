// The air combat's missiles and countermeasures (see missiles.h).
#include "aircombat/missiles.h"
#include "aircombat/messages.h"

#include "aircombat/aircombat.h"
#include "aircombat/bots.h"
#include "aircombat/weapons.h"
#include "app/update.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "sound/sound.h"

// Counts the shots launched by air_fire. Its low 11 bits go into the shot id, and its parity picks
// the side of the ship a shot leaves from.
int32_t air_shot_seq = 0;
// While non-zero, air_fire launches a rocket whatever the ship's class. air_fire does not clear
// it.
int32_t air_bonus_shot_flag = 0;
float air_missile_alert_time = -10.0f;
// Ids of online shots that already burst here. on_burst searches it so that the server's message
// does not draw the same explosion twice.
int32_t air_exploded_ring[AIR_EXPLODED_RING];
int32_t air_exploded_cursor = 0;

// Texts of the language block (unit positions).
enum {
  TEXT_LOCK_BROKEN = 36656,     // the own lock broke behind terrain
  TEXT_LOCK_ON_YOU_LOST = 36686,  // an enemy lost its lock on the own ship
  TEXT_LOCKED_ON_YOU = 36717,
  TEXT_NO_SPECIAL = 36732,
  TEXT_HEAVY_FLYING = 36759,
  TEXT_RELOADING = 36776,
  TEXT_TOO_CLOSE = 36794,
  TEXT_NO_LOCK = 36820,
  TEXT_CM_TOO_EARLY = 36854,
  TEXT_CM_DIVERTED = 36878,
  TEXT_CM_NOTHING = 36906,
  TEXT_MISSILE_INCOMING = 36964,
  MISSILES_TEXT_HIT = 37018,
  MISSILES_TEXT_WE_ARE_HIT = 37029,
  TEXT_MISSILE_SHAKEN = 37049,
  TEXT_DUD = 37079,
  MISSILES_TEXT_MISSED = 37114,
  MISSILES_TEXT_EVADED = 37137,
};

static int32_t has_special_type(int32_t type) { return air_magazine(type) > 0; }
int32_t air_has_special(const CombatShip* s) { return has_special_type(s->type); }

// Slot 0 is the player's own ship; for other slots the call does nothing.
static void own_notice(int32_t slot, int32_t text, float r, float g, float b) {
  if (slot == 0) air_notice(data_text + text, r, g, b);
}

// ---- lock-on ---------------------------------------------------------------------------------

void air_update_lock(int32_t slot, float dt) {
  // Runs once per ship and step. It refreshes the sight and cone flags, then moves lock between 0
  // and 1, where 1 allows a guided launch.
  if (slot < 0 || slot >= air_ship_count) return;
  CombatShip* s = &air_ships[slot];
  if (!air_ship_alive(s->target)) {
    // Without a living target the lock drains at 2.5 per second, so a full one is gone in 0.4 s.
    s->lock = math_fmax(s->lock - 2.5f * dt, 0.0f);
    s->in_cone = 0, s->in_sight = 1, s->clouded = 0;
    return;
  }
  CombatShip* t = &air_ships[s->target];
  Vec3 p = air_ship_pos(s), tp = air_ship_pos(t);
  Vec3 delta = vec3_sub(tp, p);
  float d = vec3_length(delta);
  float e = air_aim_error(s, delta);
  bool special = air_has_special(s);
  float R = air_type_rule(s->type, special ? 10 : 6);
  s->in_sight = air_line_of_sight(p, tp);
  s->clouded = s->in_sight && air_cloud_between(p, tp);
  // This means more than the angle: the ship must be alive, the match undecided and the target
  // within R. Class 0 also has a minimum distance, so it cannot build a lock on a target that is
  // too near.
  s->in_cone = s->death_timer <= 0.0f && air_match_result == 0 && d < R && e < (float)data_rules[3061] * 0.01745329f &&
               (s->type_class != 0 || d > (float)data_rules[3062]);
  // These ships never hold a lock, but the flags set above stay valid for them.
  if (!special || s->type_class == 2) {
    s->lock = 0.0f, s->locked = 0;
    return;
  }
  // Stays true during the countdown, so no lock can build before the fight begins.
  bool decay = true;
  if (s->in_cone && s->in_sight) {
    if (air_countdown <= 0.0f) {
      // Turns the rule's milliseconds into seconds. In encounter mode the other ships' time is
      // also scaled by a percentage: 150 makes it 1.5 times as long.
      float f = (air_encounter_mode && slot != 0) ? air_param(70) * 0.00001f : 0.001f;
      // A cloud in between doubles the time: a rule value of 2000 gives 2 s in clear air and 4 s
      // through cloud.
      float T = (float)data_rules[3059 + (s->type_class & 1)] * f * (float)(1 + s->clouded);
      s->lock = T > 0.0f ? math_fmin(s->lock + dt / T, 1.0f) : 1.0f;
      decay = false;
    }
  } else if (s->in_cone && s->lock > 0.05f) {
    // Terrain hides a target that is still in the cone, so the lock drops at once instead of
    // draining. At 0.05 or less it just drains, which avoids a notice for a lock that had barely
    // begun.
    s->lock = 0.0f;
    decay = false;
    own_notice(slot, TEXT_LOCK_BROKEN, 1.0f, 0.7f, 0.3f);
    if (s->target == 0) air_notice(data_text + TEXT_LOCK_ON_YOU_LOST, 0.5f, 1.0f, 0.6f);
  }
  if (decay) s->lock = math_fmax(s->lock - 2.5f * dt, 0.0f);
  // locked is a latch: the tone and the warning come once when the lock fills, and again only
  // after it has fallen below 1.
  if (s->lock >= 1.0f && !s->locked) {
    s->locked = 1;
    if (slot == 0) air_tone(1400.0f, 1400.0f, 0.25f, 0.16f, WAVEFORM_SQUARE);
    else if (s->target == 0) {
      air_tone(900.0f, 600.0f, 0.3f, 0.2f, WAVEFORM_SQUARE);
      air_notice(data_text + TEXT_LOCKED_ON_YOU, 1.0f, 0.4f, 0.3f);
    }
  }
  if (s->lock < 1.0f) s->locked = 0;
  if (slot == 0 && s->lock > 0.0f && s->lock < 1.0f) {
    s->lock_beep -= dt;
    if (s->lock_beep <= 0.0f) {
      // The beeps get faster and higher as the lock fills: every 0.32 s at the start, 0.2 s at
      // half and close to 0.08 s near the end.
      s->lock_beep = 0.32f - 0.24f * s->lock;
      air_tone(650.0f + 650.0f * s->lock, 650.0f + 650.0f * s->lock, 0.045f, 0.11f, WAVEFORM_SQUARE);
    }
  }
}

// ---- trigger and launch ----------------------------------------------------------------------

static bool heavy_in_flight(int32_t slot) {
  for (const AirProjectile& p : air_projectiles)
    if (p.active && p.shooter == slot && p.kind == AIR_SHOT_HEAVY_MISSILE) return true;
  return false;
}

// Gives the player the reason for a refused shot. It returns 0 so that fire_special can pass the
// result straight on; other ships are refused silently.
static int32_t refuse(int32_t slot, int32_t text) {
  if (slot == 0) {
    air_tone(300.0f, 250.0f, 0.08f, 0.12f, WAVEFORM_SQUARE);
    air_notice(data_text + text, 0.9f, 0.9f, 0.9f);
  }
  return 0;
}

static int32_t fire_special(int32_t slot) {
  // Checks every condition of a special shot before air_fire is called. Ammunition, lock and
  // timers change only after a successful launch.
  if (slot < 0 || slot >= air_ship_count) return 0;
  CombatShip* s = &air_ships[slot];
  if (s->death_timer > 0.0f || air_match_result != 0 || air_countdown > 0.0f) return 0;
  if (!air_has_special(s)) return refuse(slot, TEXT_NO_SPECIAL);
  if (s->special_ammo <= 0) return refuse(slot, s->type_class == 0 && heavy_in_flight(slot) ? TEXT_HEAVY_FLYING : TEXT_RELOADING);
  // Class 2 fires unguided shots, so it needs no lock and is limited only by ammunition and the
  // refire time.
  if (s->type_class == 2) {
    if (game_time < s->special_refire_time) return 0;
  } else {
    if (s->special_reload > 0.0f) return refuse(slot, TEXT_RELOADING);
    bool alive = air_ship_alive(s->target);
    if (!(alive && s->lock >= 1.0f)) {
      float d = alive ? vec3_length(vec3_sub(air_ship_pos(&air_ships[s->target]), air_ship_pos(s))) : 0.0f;
      // A class 0 ship inside its minimum distance gets its own text, because waiting there would
      // never produce a lock.
      return refuse(slot, s->type_class == 0 && alive && d < (float)data_rules[3062] ? TEXT_TOO_CLOSE : TEXT_NO_LOCK);
    }
  }
  // The launch can still fail, for example when all projectile entries are in use; the ammunition
  // and the lock are then kept.
  if (!air_fire(slot)) return 0;
  s->special_ammo--;
  s->lock = 0.0f, s->locked = 0;
  s->special_reload = air_special_reload(s);
  s->special_refire_time = game_time + (float)data_rules[3064] * 0.001f;
  return 1;
}

void air_fire_special(int32_t slot) { fire_special(slot); }

// Shared by air_fire and on_remote_shot, which both replace the position and direction afterwards.
// The shooter must be a valid slot, as it is used as an index unchecked.
void air_projectile_init(AirProjectile* p, int32_t shooter, int32_t target, int32_t kind, int32_t shot_id) {
  *p = AirProjectile{};
  p->active = 1;
  // Huge start values keep the first distance measured from looking like a target moving away.
  p->closest = p->last_dist = 1e9f;
  p->online = air_online;
  p->kind = kind, p->shooter = shooter, p->target = target, p->shot_id = shot_id;
  const CombatShip* s = &air_ships[shooter];
  p->max_speed = kind == AIR_SHOT_ROCKET ? air_param(8) : air_type_rule(s->type, 9);
  // Unguided shots start at full speed. The others leave 15 faster than the ship and gain speed in
  // air_update_projectiles.
  p->speed = kind == AIR_SHOT_UNGUIDED ? p->max_speed : s->speed + 15.0f;
  p->guidance = AIR_GUIDE_HOMING;
  p->dir = air_ship_forward(s);
  p->pos = air_ship_pos(s);
}

int32_t air_fire(int32_t slot) {
  // Launches without looking at ammunition, reload or lock, which are fire_special's concern.
  // Returns 0 if the ship is down, a guided shot has no living target or no entry is free.
  if (slot < 0 || slot >= air_ship_count) return 0;
  CombatShip* s = &air_ships[slot];
  int32_t kind = air_bonus_shot_flag ? AIR_SHOT_ROCKET
                                     : (s->type_class == 0 ? AIR_SHOT_HEAVY_MISSILE : s->type_class == 1 ? AIR_SHOT_MISSILE : AIR_SHOT_UNGUIDED);
  if (s->death_timer > 0.0f) return 0;
  bool alive = air_ship_alive(s->target);
  if (kind != AIR_SHOT_UNGUIDED && !alive) return 0;
  AirProjectile* p = nullptr;
  for (AirProjectile& q : air_projectiles)
    if (!q.active) {
      p = &q;
      break;
    }
  if (!p) return 0;
  int32_t target = kind == AIR_SHOT_UNGUIDED ? -1 : s->target;
  // Bits 0 to 10 hold the sequence, bits 11 to 14 the server index and bit 15 marks a rocket:
  // index 3 with sequence 5 gives 6149, or 38917 for a rocket. on_burst reads the index back from
  // these bits, so both must keep the same layout.
  int32_t id = (s->server_index & 15) * 2048 + (kind == AIR_SHOT_ROCKET ? 0x8000 : 0) + (air_shot_seq & 2047);
  air_shot_seq = (air_shot_seq + 1) & 0x7fffffff;
  air_projectile_init(p, slot, target, kind, id);
  // The sequence has just advanced, so successive launches alternate between right and left.
  float side = (air_shot_seq & 1) ? 1.0f : -1.0f;
  float lateral = s->big ? 4.0f * 1.6f : 4.0f, drop = s->big ? 1.92f : 1.2f;
  Vec3 right = vec3_make(math_cos(s->heading), 0.0f, -math_sin(s->heading));
  Vec3 pos = air_ship_pos(s);
  p->pos = vec3_add(pos, vec3_scale(right, lateral * side));
  p->pos.y -= drop;
  if (kind == AIR_SHOT_UNGUIDED) {
    Vec3 a = air_aim_assist(slot, pos, air_ship_nose_dir(s), p->max_speed, 0.0f, air_type_rule(s->type, 10),
                            0.6f * air_gun_assist_cone());
    // The shot starts beside and below the ship's centre, so it is aimed at a point on the
    // assisted line where the two paths meet. That point lies at the target's distance, held to 60
    // to 300, or at 170 without a target.
    float conv = alive ? math_clamp(vec3_length(vec3_sub(air_ship_pos(&air_ships[s->target]), pos)), 60.0f, 300.0f) : 170.0f;
    p->dir = vec3_normalize(vec3_sub(vec3_add(pos, vec3_scale(a, conv)), p->pos));
  } else {
    // Guided shots leave slightly outwards and upwards; homing then bends them towards the target.
    p->dir = vec3_normalize(vec3_add(vec3_add(air_ship_forward(s), vec3_scale(right, 0.16f * side)), vec3_make(0.0f, 0.07f, 0.0f)));
  }
  if (slot == 0) air_own_shots++;
  if (target == 0) air_incoming_beep = 0.0f;
  // Full volume up to 120 units from the own ship, falling to the floor of 0.2 at 600.
  float v = math_clamp(1.2f - vec3_length(vec3_sub(pos, air_ship_pos(&air_ships[0]))) / 600.0f, 0.2f, 1.0f);
  air_noise(0.7f, 2600.0f, 300.0f, 0.35f * v);
  if (kind == AIR_SHOT_UNGUIDED) air_tone(260.0f, 90.0f, 0.35f, 0.28f * v, WAVEFORM_SAW);
  else air_tone(180.0f, 90.0f, 0.6f, 0.28f * v, WAVEFORM_SAW);
  // Sent last, once the final position and direction are in place.
  if (air_online) air_send_shot(p);
  return 1;
}

// ---- flight ----------------------------------------------------------------------------------

void air_missile_detonate(AirProjectile* p, float size, int32_t fizzle) {
  // Only active is cleared, so callers may still read the shot's other fields after this call.
  air_explosion(p->pos, size, fizzle);
  p->active = 0;
  if (p->online) {
    air_exploded_ring[air_exploded_cursor] = p->shot_id;
    air_exploded_cursor = (air_exploded_cursor + 1) % AIR_EXPLODED_RING;
  }
}

float air_missile_damage(const AirProjectile* p, const CombatShip* t) {
  // Missiles and shells use the shooter's damage. A rocket takes a percentage of the victim's full
  // hull and armour: 30 percent of 200 is 60, however damaged the ship already is.
  if (p->kind != AIR_SHOT_ROCKET) return air_special_damage(&air_ships[p->shooter]);
  float P = t->type_class == 1 ? air_param(41) : t->type_class == 0 ? air_param(42) : (air_param(41) + air_param(42)) * 0.5f;
  return (t->hp_max + t->armour_max) * P * 0.01f;
}

void air_missile_terminal(AirProjectile* p) {
  // Called once, when a shot stops homing and commits to a fixed point. A bot flown here decides
  // whether to dodge; the player only gets a warning.
  if (p->target < 0 || p->target >= air_ship_count) return;
  CombatShip* t = &air_ships[p->target];
  if (t->bot_here) {
    // The chance to dodge is fixed for class 1. For the other classes it grows with skill and is
    // capped at 80 percent.
    float e = t->type_class == 1 ? air_param(54) * 0.01f : math_clamp((air_param(20) * t->skill + air_param(19)) * 0.01f, 0.0f, 0.8f);
    float u = air_rng_next();
    if (!(e > u)) {
      t->manoeuvre = 2;
      return;
    }
    t->manoeuvre = 1;
    u = air_rng_next();
    // The dodge is timed 0.06 to 0.18 s from now.
    t->dodge_time = game_time + 0.06f + 0.12f * u;
    // The steer takes the sign opposite to the present turn rate, or a random one when the ship
    // flies nearly straight.
    if (t->turn_rate > 0.05f) t->dodge_steer = -1.0f;
    else if (t->turn_rate < -0.05f) t->dodge_steer = 1.0f;
    else {
      u = air_rng_next();
      t->dodge_steer = u < 0.5f ? -1.0f : 1.0f;
    }
    t->dodge_climb = t->climb_rate > 1.0f ? -1.0f : 1.0f;
    if (t->cm_cooldown <= 0.0f) {
      u = air_rng_next();
      // A bot that dodges also has a 30 percent chance to release flares, which can divert the
      // very missile that triggered this call.
      if (u < 0.3f) air_use_countermeasure(p->target);
    }
  } else if (p->target == 0) {
    air_missile_alert_time = game_time;
    air_notice(data_text + TEXT_MISSILE_INCOMING, 1.0f, 0.35f, 0.25f);
    air_tone(1900.0f, 1900.0f, 0.5f, 0.14f, WAVEFORM_SQUARE);
  }
}

static void hit_notices(const AirProjectile* p) {
  if (p->shooter == 0) {
    air_own_hits++;
    air_notice(data_text + MISSILES_TEXT_HIT, 0.5f, 1.0f, 0.55f);
  } else if (p->target == 0) {
    air_notice(data_text + MISSILES_TEXT_WE_ARE_HIT, 1.0f, 0.4f, 0.3f);
  }
}

void air_update_projectiles(int32_t index, float dt) {
  // Advances one shot by one step: speed and trail, then steering, movement, hit test and expiry.
  // Unguided shots take a shorter path and return early.
  if (index < 0 || index >= AIR_PROJECTILES) return;
  AirProjectile* p = &air_projectiles[index];
  if (!p->active) return;
  if (p->shooter < 0 || p->shooter >= air_ship_count) {
    p->active = 0;
    return;
  }
  const CombatShip* shooter = &air_ships[p->shooter];
  p->age += dt;
  p->speed = math_fmin(p->speed + 70.0f * dt, p->max_speed);
  p->flown += p->speed * dt;
  p->trail_timer -= dt;
  if (p->trail_timer <= 0.0f) {
    p->trail_timer = p->kind == AIR_SHOT_UNGUIDED ? 0.018f : 0.035f;
    // The trail is shifted so that the newest point is at index 0 and the oldest drops off the
    // end.
    for (int32_t k = AIR_TRAIL_POINTS - 1; k > 0; k--) p->trail[k] = p->trail[k - 1];
    p->trail[0] = p->pos;
    if (p->trail_count < AIR_TRAIL_POINTS) p->trail_count++;
  }
  Vec3 old = p->pos;
  if (p->kind == AIR_SHOT_UNGUIDED) {
    p->pos = vec3_add(p->pos, vec3_scale(p->dir, p->speed * dt));
    for (int32_t j = 0; j < air_ship_count; j++) {
      if (!air_ship_alive(j) || !air_ships_hostile(p->shooter, j)) continue;
      const CombatShip* t = &air_ships[j];
      // The test uses the whole path of this step, not just its end, so a fast shot cannot jump
      // over a ship between two steps.
      if (air_segment_point_dist(old, p->pos, air_ship_pos(t)) >= (float)data_rules[3067] * (t->big ? 0.14f : 0.1f)) continue;
      air_missile_detonate(p, 1.6f, 0);
      // Online the burst is only shown here; damage and notices are applied locally only in
      // offline play.
      if (!p->online) {
        air_damage_ship(j, air_missile_damage(p, t), AIR_DAMAGE_BLAST, p->shooter);
        if (p->shooter == 0) {
          air_own_hits++;
          air_last_hit_tone = game_time;
          air_notice(data_text + MISSILES_TEXT_HIT, 0.5f, 1.0f, 0.55f);
        } else if (j == 0) {
          air_notice(data_text + MISSILES_TEXT_WE_ARE_HIT, 1.0f, 0.4f, 0.3f);
        }
      }
      return;
    }
    // Hitting terrain gives a real burst; running out of range only a small fizzle.
    if (air_collides(p->pos, 0.5f)) air_missile_detonate(p, 1.4f, 0);
    else if (p->flown > air_type_rule(shooter->type, 10)) air_missile_detonate(p, 0.6f, 1);
    return;
  }
  bool target_ok = p->target >= 0 && p->target < air_ship_count;
  if (p->guidance == AIR_GUIDE_HOMING) {
    if (!target_ok || !air_ship_alive(p->target)) {
      p->guidance = AIR_GUIDE_LOST;
    } else {
      const CombatShip* t = &air_ships[p->target];
      Vec3 tp = air_ship_pos(t);
      float d = vec3_length(vec3_sub(tp, p->pos));
      // The floor of 20 keeps the time to go finite for a very slow shot.
      float tgo = d / math_fmax(p->speed, 20.0f);
      // Aims ahead of the target by 85 percent of its movement: at 300 units and speed 150 the
      // time is 2 s, so a target moving at 40 is led by 68 units.
      Vec3 want = vec3_normalize(vec3_sub(vec3_add(tp, vec3_scale(air_ship_velocity(t), 0.85f * tgo)), p->pos));
      float c = math_clamp(vec3_dot(want, p->dir), -1.0f, 1.0f);
      float rate = p->kind == AIR_SHOT_HEAVY_MISSILE ? (float)data_rules[3065]
                   : p->kind == AIR_SHOT_ROCKET      ? air_param(9)
                                                     : (float)data_rules[3066];
      float turn = rate * 0.01745329f * dt;
      // The root is the chord between two unit vectors, close to the angle in radians when small.
      // The inner maximum guards against rounding just below zero.
      if (math_sqrt(math_fmax(2.0f - 2.0f * c, 0.0f)) > turn) {
        Vec3 perp = vec3_normalize(vec3_sub(want, vec3_scale(p->dir, c)));
        // perp is at right angles to dir, so adding the tangent of the turn rotates it by about
        // that angle. The floor on the cosine prevents a division by almost zero.
        p->dir = vec3_normalize(vec3_add(p->dir, vec3_scale(perp, 1.02f * math_sin(turn) / math_fmax(math_cos(turn), 0.05f))));
      } else {
        p->dir = want;
      }
      if (air_line_of_sight(p->pos, tp)) {
        p->blind_time = 0.0f;
      } else {
        p->blind_time += dt;
        // Only an unbroken 0.4 s behind terrain shakes the missile off, because any clear view
        // resets the timer.
        if (p->blind_time > 0.4f) {
          p->guidance = AIR_GUIDE_LOST;
          if (p->target == 0) air_notice(data_text + TEXT_MISSILE_SHAKEN, 0.5f, 1.0f, 0.6f);
        }
      }
      // Near the target all but heavy missiles stop steering and fly straight to the predicted
      // point, which is what gives a dodge its effect. Heavy missiles home to the end.
      if (p->guidance == AIR_GUIDE_HOMING && p->kind != AIR_SHOT_HEAVY_MISSILE && tgo <= air_param(13) * 0.001f) {
        p->commit_tgo = tgo;
        p->aim_point = air_predict_pos(t, tgo);
        p->dir = vec3_normalize(vec3_sub(p->aim_point, p->pos));
        p->guidance = AIR_GUIDE_COMMITTED;
        p->commit_age = p->age;
        // Must come after guidance and the commit times are set: a bot may release flares inside
        // this call, and the decoyed state they set must not be overwritten.
        air_missile_terminal(p);
      }
    }
  } else if (p->guidance == AIR_GUIDE_DECOYED) {
    // Bends gradually towards the point behind the ship that air_countermeasure chose.
    p->dir = vec3_normalize(vec3_add(p->dir, vec3_scale(vec3_normalize(vec3_sub(p->aim_point, p->pos)), 3.0f * dt)));
  }
  p->pos = vec3_add(p->pos, vec3_scale(p->dir, p->speed * dt));
  // Lost and decoyed missiles skip this test, so they cannot damage a ship even when they pass
  // close by.
  if ((p->guidance == AIR_GUIDE_HOMING || p->guidance == AIR_GUIDE_COMMITTED) && target_ok && air_ship_alive(p->target)) {
    const CombatShip* t = &air_ships[p->target];
    float r_near = air_param(39) * (t->big ? 0.14f : 0.1f), r_contact = air_param(40) * 0.1f;
    float ds = air_segment_point_dist(old, p->pos, air_ship_pos(t));
    float dn = vec3_length(vec3_sub(air_ship_pos(t), p->pos));
    p->closest = math_fmin(p->closest, ds);
    // The shot has passed its closest point. The age limit prevents a burst just after launch,
    // while the missile is still turning in.
    bool receding = dn > p->last_dist + 0.01f && p->age > 0.3f;
    p->last_dist = dn;
    if (ds < r_contact || (receding && p->closest < r_near)) {
      float span = math_fmax(r_near - r_contact, 0.1f);
      bool dud = false;
      // Quality is 1 at contact and 0 at the edge of the near radius. With radii 2 and 10, a
      // closest pass of 6 gives 0.5, and so 0.675 of the damage below.
      float size = 2.0f, q = math_clamp(1.0f - (p->closest - r_contact) / span, 0.0f, 1.0f);
      if (p->kind == AIR_SHOT_HEAVY_MISSILE) {
        // A heavy missile that has flown less than the minimum distance is a dud and does no
        // damage; otherwise it counts as a perfect hit.
        dud = p->flown < (float)data_rules[3062];
        size = dud ? 0.5f : 2.6f;
        q = 1.0f;
      }
      air_missile_detonate(p, size, dud);
      if (dud) {
        if (p->shooter == 0 && !p->online) air_notice(data_text + TEXT_DUD, 0.9f, 0.85f, 0.5f);
        return;
      }
      if (p->online) return;
      for (int32_t j = 0; j < air_ship_count; j++) {
        if (!air_ship_alive(j) || !air_ships_hostile(p->shooter, j)) continue;
        float qj = q;
        if (j != p->target) {
          // Only rockets hurt ships besides their target, each by its own distance from the burst.
          if (p->kind != AIR_SHOT_ROCKET) continue;
          qj = math_clamp(1.0f - (vec3_length(vec3_sub(air_ship_pos(&air_ships[j]), p->pos)) - r_contact) / span, 0.0f, 1.0f);
          if (qj <= 0.0f) continue;
        }
        air_damage_ship(j, air_missile_damage(p, &air_ships[j]) * (0.35f + 0.65f * qj), AIR_DAMAGE_BLAST, p->shooter);
      }
      hit_notices(p);
      return;
    }
  }
  // 0.3 s past the expected impact the shot counts as a miss. Changing the guidance makes sure the
  // notice comes only once.
  if (p->guidance == AIR_GUIDE_COMMITTED && p->age > p->commit_age + p->commit_tgo + 0.3f) {
    p->guidance = AIR_GUIDE_LOST;
    if (!p->online) {
      if (p->shooter == 0) air_notice(data_text + MISSILES_TEXT_MISSED, 0.9f, 0.85f, 0.5f);
      else if (p->target == 0) air_notice(data_text + MISSILES_TEXT_EVADED, 0.5f, 1.0f, 0.6f);
    }
  }
  if (air_collides(p->pos, 0.5f)) {
    air_explosion(p->pos, 1.6f, 0);
    p->active = 0;
    return;
  }
  float life = p->kind == AIR_SHOT_HEAVY_MISSILE ? 12.0f : 9.0f;
  // Stray shots fizzle before their full life. The commit times are 0 if the shot never committed,
  // so 2.5 s applies; one committed at age 3 with 0.5 s to go ends after 5.7 s.
  bool astray = (p->guidance == AIR_GUIDE_LOST || p->guidance == AIR_GUIDE_DECOYED) &&
                p->age > p->commit_age + p->commit_tgo + 2.2f && p->age > 2.5f;
  if (p->age > life || astray) {
    air_explosion(p->pos, 0.6f, 1);
    p->active = 0;
  }
}

// ---- countermeasures -------------------------------------------------------------------------

void air_use_countermeasure(int32_t slot) {
  if (slot < 0 || slot >= air_ship_count) return;
  CombatShip* s = &air_ships[slot];
  // The checks and the cooldown belong here, for ships flown by this client. The effect is in
  // air_countermeasure, which on_burst's neighbour air_on_message also calls directly for other
  // clients' ships.
  if (air_ship_alive(slot) && s->cm_cooldown <= 0.0f && air_match_result == 0 && air_countdown <= 0.0f) {
    s->cm_cooldown = (float)data_rules[3063] * 0.001f;
    air_countermeasure(slot);
    if (air_online) air_send_countermeasure(slot);
  } else if (slot == 0 && s->cm_cooldown > 0.0f) {
    air_tone(300.0f, 250.0f, 0.08f, 0.1f, WAVEFORM_SQUARE);
  }
}

void air_countermeasure(int32_t slot) {
  if (slot < 0 || slot >= air_ship_count) return;
  const CombatShip* s = &air_ships[slot];
  Vec3 pos = air_ship_pos(s);
  float sh = math_sin(s->heading), ch = math_cos(s->heading);
  int32_t n = 0;
  for (AirFlare& f : air_flares) {
    // Up to eight free flares are used. If fewer are free the cloud is thinner, but missiles are
    // diverted all the same.
    if (n >= 8) break;
    if (f.life > 0.0f) continue;
    // Spreads the flares in a fan behind the ship, up to 0.98 radians to either side.
    float a = s->heading + 3.14159265f + ((float)n - 3.5f) * 0.28f;
    f.pos = vec3_make(pos.x, pos.y - 2.0f, pos.z);
    f.vel = vec3_make(0.5f * s->speed * sh + 14.0f * math_sin(a), 6.0f + 4.0f * (float)(n % 2), 0.5f * s->speed * ch + 14.0f * math_cos(a));
    f.life = 3.0f;
    n++;
  }
  int32_t diverted = 0, far = 0;
  for (AirProjectile& p : air_projectiles) {
    if (!p.active || p.target != slot) continue;
    if (p.guidance != AIR_GUIDE_HOMING && p.guidance != AIR_GUIDE_COMMITTED) continue;
    // Flares work only within 2.5 s of flight at the missile's top speed: one with a top speed of
    // 200 must be closer than 500.
    if (vec3_length(vec3_sub(p.pos, pos)) >= 2.5f * p.max_speed) {
      far = 1;
      continue;
    }
    p.guidance = AIR_GUIDE_DECOYED;
    // The false target lies 30 units behind the ship and 12 below it.
    p.aim_point = vec3_make(pos.x - 30.0f * sh, pos.y - 12.0f, pos.z - 30.0f * ch);
    diverted++;
  }
  air_noise(0.4f, 3000.0f, 1500.0f, 0.2f);
  air_tone(1200.0f, 800.0f, 0.15f, 0.12f, WAVEFORM_SQUARE);
  if (slot != 0) return;
  // The player hears of a release that came too early only if no missile at all was diverted.
  if (!diverted && far) air_notice(data_text + TEXT_CM_TOO_EARLY, 1.0f, 0.7f, 0.3f);
  else if (diverted) air_notice(data_text + TEXT_CM_DIVERTED, 0.6f, 1.0f, 0.7f);
  else air_notice(data_text + TEXT_CM_NOTHING, 0.6f, 1.0f, 0.7f);
}
