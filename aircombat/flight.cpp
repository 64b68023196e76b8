// Flies the airships of the air combat once per frame: the bots' turns to think and steer, the
// flight model of every ship flown here, the falling wrecks, the dead reckoning of ships flown by
// other clients, the engines and their hum, the weapons' turn and the bullets in flight.
#include "aircombat/flight.h"

#include "aircombat/aircombat.h"
#include "aircombat/arena.h"
#include "app/input.h"
#include "app/update.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"

// An index in 16-bit units, added to data_text as it stands; the head-up display's table holds
// byte positions instead and halves them.
enum { TEXT_GROUND_HIT = 36643 };
// Virtual keys of the own ship's controls.
enum {
  AIR_VK_CONTROL = 0x11,
  AIR_VK_SPACE = 0x20,
  AIR_VK_LEFT = 0x25,
  AIR_VK_UP = 0x26,
  AIR_VK_RIGHT = 0x27,
  AIR_VK_DOWN = 0x28,
  AIR_VK_A = 0x41,
  AIR_VK_C = 0x43,
  AIR_VK_D = 0x44,
  AIR_VK_F = 0x46,
  AIR_VK_R = 0x52,
  AIR_VK_S = 0x53,
  AIR_VK_W = 0x57,
};

// Bullets a gun fires per second when the rules table holds no usable rate: the rate shipped in
// the rules, so that a 0 from the server never makes a bullet's damage infinite.
static const float k_gun_rate_fallback = 10.0f;

// Each row is half width, section length and height. air_bullet_hits_ship scales these rows into
// its hit spheres, so a changed number here also changes what a bullet can hit.
const AirHull air_hulls[7] = {{1.46f, 5.0f, 2.75f}, {1.12f, 4.6f, 2.35f}, {1.16f, 5.0f, 2.75f}, {1.46f, 4.7f, 2.75f},
                              {1.46f, 5.0f, 2.75f}, {1.34f, 5.0f, 2.75f}, {1.15f, 5.4f, 2.75f}};

float air_class_climb_factor(int32_t c) { return c == 0 ? 0.8f : c == 1 ? 1.35f : 1.15f; }
// Multiplies the lag of turning and climbing in air_fly_ship, so a larger factor is more sluggish:
// class 0 turns with a time constant of 0.42 * 1.2 = 0.504 s, class 1 with 0.294 s.
float air_class_response_factor(int32_t c) { return c == 0 ? 1.2f : c == 1 ? 0.7f : 0.85f; }

// Levels above the type's base add rule 3071 in thousandths, while levels below it take nothing
// away: 5 levels above at a rule value of 10 give 1.05.
float air_skill_factor(const CombatShip* s) {
  return 1.0f + math_fmax(0.0f, s->skill - air_base_level(s->type, 4)) * (float)data_rules[3071] * 0.001f;
}
// The speed rule is in tenths: 300 means 30 units per second before the skill factor. The turn
// rule below is in degrees per second and leaves as radians.
float air_top_speed(const CombatShip* s) { return air_skill_factor(s) * air_type_rule(s->type, 0) * 0.1f; }
float air_turn_rate(const CombatShip* s) {
  return air_skill_factor(s) * air_type_rule(s->type, 1) * (3.14159265f / 180.0f);
}
float air_acceleration(const CombatShip* s) { return air_type_rule(s->type, 2) * 0.1f; }
int32_t air_boost_latched() { return air_param(17) >= 100.0f; }

// Heading 0 looks along +z and a quarter turn along +x, so a direction is turned back into a
// heading with atan2(x, z), in that order.
static Vec3 heading_vec(float h) { return vec3_make(math_sin(h), 0.0f, math_cos(h)); }

void air_engine_hum(int32_t channel, float volume, float engine_level, float boost_glow) {
  snd_engine_set(channel, volume, math_clamp(engine_level, 0.0f, 1.0f), boost_glow);
}

// ---- impacts -------------------------------------------------------------------------------

static void impact_effects(int32_t slot, float kick) {
  const CombatShip* s = &air_ships[slot];
  Vec3 p = air_to_scene(air_ship_pos(s));
  const float pos[3] = {p.x, p.y, p.z};
  fx_particles_spawn(pos, 18, 6.0f, 0.7f, 0.12f, 0.35f, 0.3f, 0.26f, 0.0f, 9.0f);
  air_noise(0.5f, 600.0f, 80.0f, 0.4f);
  air_tone(70.0f, 35.0f, 0.4f, 0.35f, WAVEFORM_SAW);
  // Particles and sounds come for any ship that hits something; the camera kick and the notice are
  // for the own ship alone. The larger kick wins, so a light scrape does not cut a strong one
  // short.
  if (slot == 0) {
    air_cam_kick = math_fmax(air_cam_kick, kick);
    air_notice(data_text + TEXT_GROUND_HIT, 1.0f, 0.55f, 0.35f);
  }
}

// The damage is applied here at once, with -1 for no attacker. Online it is also reported, with
// the same slot as cause and victim.
static void impact_damage(int32_t slot, float d) {
  air_damage_ship(slot, d, AIR_DAMAGE_DIRECT, -1);
  if (air_online) air_report_damage(slot, slot, d, 2);
}

// Slows the ship on each call, so pressing on against a wall keeps braking it, but damages it at
// most once in 1.2 s. Strength runs from 0 to 1 and is weighted by speed: strength 1 at speed 8
// gives x = 0.5, and the speed drops by 27.5 % to 5.8.
void air_cave_scrape(int32_t slot, float strength) {
  CombatShip* s = &air_ships[slot];
  float x = strength * math_clamp(s->speed / 16.0f, 0.0f, 1.0f);
  s->speed *= 1.0f - 0.55f * x;
  if (x < 0.35f || game_time - s->impact_time < 1.2f) return;
  s->impact_time = game_time;
  impact_damage(slot, air_param(27) * s->hp_max * x * (s->type_class == 1 ? 0.0025f : 0.004f));
  impact_effects(slot, 0.7f * x);
}

// Finds the way out of a wall from a ring of probes, pushes the ship along it, turns the heading
// to slide along the wall, and last holds the hull between cave floor and ceiling. The heights
// come last because the push changes x and z.
void air_cave_collide(int32_t slot, float dt) {
  CombatShip* s = &air_ships[slot];
  float a = s->big ? 12.0f : 7.5f;
  float px = 0.0f, pz = 0.0f;
  for (int32_t k = 0; k < 12; k++) {
    float ang = (float)k * 0.5235988f;
    float sx = math_sin(ang), sz = math_cos(ang);
    // A blocked probe adds its opposite direction, so the sum points away from the wall. Probes
    // blocked on opposite sides cancel out, and a sum near zero gives no direction to push in,
    // which the length test below catches before the division.
    if (air_blocked(s->x + sx * a, s->alt, s->z + sz * a, 2.0f)) px -= sx, pz -= sz;
  }
  float len = math_sqrt(px * px + pz * pz);
  if (len > 0.01f) {
    px /= len, pz /= len;
    // Moves in steps of 0.6 until both the centre and the hull's edge towards the wall are free.
    // The limit of 24 steps, 14.4 units in one call, ends the loop where no free place is found.
    for (int32_t i = 0; i < 24; i++) {
      bool wall = air_blocked(s->x - px * a, s->alt, s->z - pz * a, 2.0f) || air_blocked(s->x, s->alt, s->z, 2.0f);
      if (!wall) break;
      s->x += px * 0.6f;
      s->z += pz * 0.6f;
    }
    float hs = math_sin(s->heading), hc = math_cos(s->heading);
    // The cosine between the heading and the way out: -1 is head-on, 0 is along the wall. A ship
    // already flying away is not turned or slowed.
    float m = hs * px + hc * pz;
    if (m < 0.0f) {
      // Taking the part that points into the wall out of the heading leaves the direction along
      // the wall.
      float want = math_atan2(hs - m * px, hc - m * pz);
      float diff = math_wrap_angle(want - s->heading);
      float limit = 2.4f * dt;
      // Within about 10 degrees of head-on, hardly anything is left of that direction, and its
      // angle may even come out equal to the heading. The ship then turns at the full limit to one
      // side, so it cannot stay stuck with its nose to the wall.
      float turn = m < -0.985f ? (diff < 0.0f ? -1.0f : 1.0f) * math_fmin(0.5f, limit) : math_clamp(diff, -limit, limit);
      s->heading = math_wrap_angle(s->heading + turn);
      // Squared, so a graze costs little: m = -0.5 gives a strength of 0.25, head-on gives 1.
      air_cave_scrape(slot, m * m);
    }
  }
  float ground = air_ground_height(s->x, s->z), ceiling = air_ceiling_height(s->x, s->z);
  // Kept before the corrections below overwrite the climb rate, because the strength of the blow
  // depends on the rate at impact: sinking at 8 gives 8 / 16 = 0.5.
  float prev = s->climb_rate;
  // The floor is tested first, so it wins where floor and ceiling are too close for the hull. The
  // ship is moved out at a limited rate instead of jumping.
  if (s->alt < ground + a) {
    s->alt = math_fmin(ground + a, s->alt + 20.0f * dt + 0.3f);
    s->climb_rate = math_fmax(s->climb_rate, 3.0f);
    if (prev < -6.0f) air_cave_scrape(slot, math_clamp(-prev / 16.0f, 0.0f, 1.0f));
  } else if (s->alt > ceiling - a) {
    s->alt = math_fmax(ceiling - a, s->alt - 20.0f * dt - 0.3f);
    s->climb_rate = math_fmin(s->climb_rate, -3.0f);
    if (prev > 6.0f) air_cave_scrape(slot, math_clamp(prev / 16.0f, 0.0f, 1.0f));
  }
}

// ---- flight --------------------------------------------------------------------------------

static int32_t heavy_missile_in_flight(int32_t slot) {
  for (const AirProjectile& p : air_projectiles)
    if (p.active && p.shooter == slot && p.kind == AIR_SHOT_HEAVY_MISSILE) return 1;
  return 0;
}

// death_timer is both the mark of a destroyed ship and its clock. The wreck keeps its last turn
// rate, sinks faster and faster and loses forward speed. It comes through the ground branch on
// every frame after landing, so crashed keeps the explosion to one.
static void fly_wreck(CombatShip* s, float dt) {
  s->death_timer += dt;
  s->climb_rate -= 7.0f * dt;
  s->speed *= 1.0f - 0.35f * dt;
  s->heading += s->turn_rate * dt;
  s->bank += (s->turn_rate > 0.0f ? -1.0f : 1.0f) * 0.55f * dt;
  s->pitch += 0.3f * dt;
  s->x += math_sin(s->heading) * s->speed * dt;
  s->z += math_cos(s->heading) * s->speed * dt;
  s->alt += s->climb_rate * dt;
  float floor = air_ground_height(s->x, s->z) + 3.0f;
  if (s->alt <= floor) {
    s->alt = floor;
    s->speed = 0.0f;
    s->climb_rate = 0.0f;
    if (!s->crashed) {
      s->crashed = 1;
      air_explosion(air_ship_pos(s), 3.5f, 0);
    }
  }
}

// Flies on from the last reported speed and rates, and bleeds the position error in on top. What
// is added to the position leaves correction: at 60 frames per second e is 0.05, so an error of 10
// moves the ship 0.5 and leaves 9.5. The cap at 1 stops a long frame from overshooting.
static void fly_remote(CombatShip* s, float dt) {
  float e = math_fmin(1.0f, 3.0f * dt);
  s->heading = math_wrap_angle(s->heading + s->turn_rate * dt);
  Vec3 c = vec3_scale(s->correction, e);
  s->x += c.x + math_sin(s->heading) * s->speed * dt;
  s->alt += c.y + s->climb_rate * dt;
  s->z += c.z + math_cos(s->heading) * s->speed * dt;
  s->correction = vec3_sub(s->correction, c);
  s->bank += math_fmin(1.0f, 4.0f * dt) * (-0.6f * s->turn_rate - s->bank);
  s->pitch += e * (-0.022f * s->climb_rate - s->pitch);
}

void air_fly_ship(int32_t slot, float dt) {
  CombatShip* s = &air_ships[slot];
  // Destroyed comes before remote, so another client's ship also falls by the local wreck model.
  if (s->death_timer > 0.0f) {
    fly_wreck(s, dt);
    return;
  }
  if (s->remote) {
    fly_remote(s, dt);
    return;
  }
  float V = air_top_speed(s), T = air_turn_rate(s), A = air_acceleration(s);
  // Must come before burst and boosting are worked out: a throttle of -1 rules out both of them.
  if (air_caves_on && s->bot_here && s->brake) s->throttle = -1.0f, s->boost = 0;
  bool burst = game_time < s->burst_until && s->idle == 0 && s->throttle > -0.1f;
  bool boosting = burst || (s->boost && s->throttle > -0.1f && air_boost_latched());
  // The throttle's share of top speed decides, also for a ship whose engine idles: released it
  // cruises at 72 %, held back at 35 % (idle only tells the engine's sound and flame).
  float target;
  // Both rules are percentages of top speed: 150 with V = 30 gives 45. The cap of 63 stays below
  // 63.75, the highest speed the single byte of a state entry can carry in quarters.
  if (burst) target = math_fmin(63.0f, V * (float)data_rules[2971] * 0.01f);
  else if (boosting) target = math_fmin(63.0f, V * (float)data_rules[3074] * 0.01f);
  else if (s->bot_here && s->speed_control && !s->brake) target = V * s->plan_speed;
  else target = s->throttle > 0.1f ? V : s->throttle >= -0.1f ? 0.72f * V : 0.35f * V;
  bool th = s->threatened != 0;
  // A ship with a committed missile on it turns and climbs harder, answers sooner and brakes more
  // strongly. air_update_ships sets the mark anew before the ships fly.
  float turn_factor = th ? 1.4f : 1.0f, extra_decel = th ? 10.0f : 3.0f, turn_cut = th ? 0.27f : 0.0f;
  float climb_gain = th ? 0.18f : 0.1f, climb_cut = th ? 0.37f : 0.0f;
  float acc = burst ? 32.0f : boosting ? 2.0f * A : A;
  if (!burst && !boosting && game_time >= air_go_time && game_time < air_go_time + 4.0f) acc = math_fmax(acc, 11.0f);
  // Above top speed, as after a boost, the ship brakes 6 harder. The clamp limits one frame's
  // change: from 30 towards 45 with acc 20 and dt 0.05 the speed becomes 31.
  float dec = A + extra_decel + (s->speed > V ? 6.0f : 0.0f);
  s->speed += math_clamp(target - s->speed, -dec * dt, acc * dt);
  // Ships can turn and climb during the countdown but stay in place. air_go_time follows the clock
  // until it ends and so keeps the moment of the start, which the 4 s of stronger acceleration
  // above and the head-up display's start text count from.
  if (air_countdown > 0.0f) {
    s->speed = 0.0f;
    s->boost = 0;
    air_go_time = game_time;
    if (s->climb < 0.0f && s->alt - air_ground_height(s->x, s->z) < 22.0f) s->climb = 0.0f;
  }
  s->boost_glow = math_clamp(s->boost_glow + (boosting ? 3.0f : -3.0f) * dt, 0.0f, 1.0f);
  float resp = air_class_response_factor(s->type_class);
  // The share of the gap to the wanted turn rate closed in this frame. Class 2 has a time constant
  // of 0.42 * 0.85 = 0.357 s, under threat 0.1275 s; the cap at 1 prevents overshoot when dt is
  // longer.
  float k = math_fmin(1.0f, dt / ((0.42f - turn_cut) * resp));
  s->turn_rate += k * (T * turn_factor * math_clamp(s->steer, -1.0f, 1.0f) - s->turn_rate);
  s->heading = math_wrap_angle(s->heading + s->turn_rate * dt);
  float k2 = math_fmin(1.0f, dt / ((0.55f - climb_cut) * resp));
  s->climb_rate += k2 * (math_clamp(s->climb, -1.0f, 1.0f) * air_param(4) * climb_gain *
                             air_class_climb_factor(s->type_class) -
                         s->climb_rate);
  s->x += math_sin(s->heading) * s->speed * dt;
  s->z += math_cos(s->heading) * s->speed * dt;
  s->alt += s->climb_rate * dt;
  float ceiling = air_param(29);
  if (s->alt > ceiling) {
    s->alt = ceiling;
    if (s->climb_rate > 0.0f) s->climb_rate = 0.0f;
  }
  // The arena is a circle of radius 530 around (640, 640). Only the position is pulled back, not
  // the heading, so a ship flying outwards slides along the edge: dx = 600, dz = 0 ends at x =
  // 1170.
  float dx = s->x - 640.0f, dz = s->z - 640.0f;
  float r = math_sqrt(dx * dx + dz * dz);
  if (r > 530.0f) {
    s->x = 640.0f + dx * (530.0f / r);
    s->z = 640.0f + dz * (530.0f / r);
  }
  if (air_caves_on) {
    air_cave_collide(slot, dt);
  } else {
    float c = s->big ? 10.4f : 6.5f;
    // The ground 7 units ahead counts too, with 2 units of leniency, so a rising slope lifts the
    // ship before its centre gets there.
    float floor = math_fmax(air_ground_height(s->x, s->z) + c,
                            air_ground_height(s->x + 7.0f * math_sin(s->heading), s->z + 7.0f * math_cos(s->heading)) +
                                c - 2.0f);
    if (s->alt < floor) {
      // The lift applies on every frame spent too low, while damage and the halved speed wait 1.2
      // s after the last impact.
      s->alt = floor + 0.5f;
      s->climb_rate = math_fmax(s->climb_rate, 6.0f);
      if (game_time - s->impact_time > 1.2f) {
        s->impact_time = game_time;
        s->speed *= 0.5f;
        impact_damage(slot, air_param(27) * s->hp_max * 0.01f);
        impact_effects(slot, 0.7f);
      }
    }
  }
  s->bank += math_fmin(1.0f, 4.0f * dt) * (-0.6f * s->turn_rate - s->bank);
  s->pitch += math_fmin(1.0f, 3.0f * dt) * (-0.022f * s->climb_rate - s->pitch);
  // Offline, armour grows back after 3 s without damage, by parameter 25 in thousandths of the
  // maximum per second. Online it is left alone, as air_apply_ship_state sets it from the reported
  // states.
  if (!air_online && s->armour_max > 0.0f && game_time - s->last_damage_time > 3.0f)
    s->armour = math_fmin(s->armour_max, s->armour + air_param(25) * s->armour_max * dt * 0.001f);
  int32_t magazine = air_magazine(s->type);
  // Holding the reload at its full length while the missile flies makes the wait begin when the
  // missile is gone. The rule is in milliseconds.
  if (s->type_class == 0 && heavy_missile_in_flight(slot)) s->special_reload = air_type_rule(s->type, 11) / 1000.0f;
  if (s->special_reload > 0.0f) s->special_reload = math_fmax(0.0f, s->special_reload - dt);
  // The magazine comes back as a whole, not shot by shot.
  if (s->special_reload <= 0.0f && s->special_ammo < magazine) s->special_ammo = magazine;
  s->cm_cooldown = math_fmax(0.0f, s->cm_cooldown - dt);
}

// ---- the own controls ----------------------------------------------------------------------

void air_read_input(float dt) {
  (void)dt;
  CombatShip* s = &air_ships[0];
  // Cleared before the early return, so a dead ship, an ended match or a bot at the controls
  // leaves no key command standing.
  s->fire_held = 0;
  s->throttle = s->steer = s->climb = 0.0f;
  if (s->death_timer > 0.0f || air_match_result != 0 || s->bot_here) return;
  if (input_keys[AIR_VK_W] || input_keys[AIR_VK_UP]) s->throttle = 1.0f;
  if (input_keys[AIR_VK_S] || input_keys[AIR_VK_DOWN]) s->throttle = -1.0f;
  float steer = 0.0f, climb = 0.0f;
  if (input_keys[AIR_VK_A] || input_keys[AIR_VK_LEFT]) steer += 1.0f;
  if (input_keys[AIR_VK_D] || input_keys[AIR_VK_RIGHT]) steer -= 1.0f;
  if (input_keys[AIR_VK_SPACE] || input_keys[AIR_VK_R]) climb += 1.0f;
  if (input_keys[AIR_VK_C] || input_keys[AIR_VK_F] || input_keys[AIR_VK_CONTROL]) climb -= 1.0f;
  if (s->throttle < 0.0f) s->boost = 0;
  // A burst needs idle to be 0, so a released throttle must not count as idle while a burst or a
  // latched boost runs; otherwise the burst would end itself.
  s->idle = s->throttle < 0.0f ||
            (s->throttle == 0.0f && !(s->boost && air_boost_latched()) && game_time >= s->burst_until);
  s->fire_held = air_fire_held && air_countdown <= 0.0f;
  // Keys and mouse add up, and the clamp keeps both together within full deflection. Left is
  // positive, as it raises the heading.
  s->steer = math_clamp(steer + air_mouse_steer_x, -1.0f, 1.0f);
  s->climb = math_clamp(climb + air_mouse_steer_y, -1.0f, 1.0f);
}

void air_boost_toggle() {
  CombatShip* s = &air_ships[0];
  if (!air_boost_latched() || !air_ship_alive(0) || air_match_result != 0) return;
  s->boost = !s->boost;
  if (!s->boost) {
    air_noise(0.5f, 500.0f, 120.0f, 0.2f);
    return;
  }
  s->idle = 0;
  air_noise(0.9f, 900.0f, 260.0f, 0.4f);
  air_tone(60.0f, 130.0f, 0.7f, 0.3f, WAVEFORM_SINE);
  air_cam_kick = math_fmax(air_cam_kick, 0.45f);
}

static float s_reveal_next = 0.0f;

void air_cave_reveal() {
  // Runs every 0.2 s. A deadline a second or more ahead can only mean that game_time has gone
  // back, so the check then runs at once instead of waiting for the old time.
  if (game_time < s_reveal_next && s_reveal_next - game_time < 1.0f) return;
  s_reveal_next = game_time + 0.2f;
  if (air_ship_count < 2) return;
  for (int32_t i = 0; i < air_ship_count; i++) {
    if (!air_ships_hostile(0, i)) continue;
    Vec3 p = air_ship_pos(&air_ships[i]);
    for (int32_t j = 0; j < air_ship_count; j++) {
      if (air_ships[j].team != air_ships[0].team || !air_ship_alive(j)) continue;
      Vec3 q = air_ship_pos(&air_ships[j]);
      // One living ship of the own team within 350 units and in line of sight is enough, hence the
      // break.
      if (vec3_length(vec3_sub(p, q)) <= 350.0f && air_line_of_sight(q, p)) {
        air_ships[i].reveal_time = game_time;
        break;
      }
    }
  }
}

// ---- the ship update -----------------------------------------------------------------------

void air_update_ships(float dt) {
  // The order matters: commands first, then the threat marks, then flight, which reads both, and
  // last the weapons, missiles and bullets, which work with the new positions.
  int32_t n = air_ship_count;
  for (int32_t i = 0; i < n; i++) {
    CombatShip* s = &air_ships[i];
    if (s->remote) continue;
    // The own ship gets its turns to think even when the player flies it, but only a ship with
    // bot_here is steered. The random 0.4 to 0.6 s spreads the turns of the ships over the frames.
    if (s->bot_here || i == 0) {
      s->think_timer -= dt;
      if (s->think_timer <= 0.0f) {
        float u = air_rng_next();
        s->think_timer = 0.4f + 0.2f * u;
        air_bot_think(i);
      }
    }
    if (s->bot_here) {
      air_bot_steer(i, dt);
      if (air_caves_on) air_bot_cave_rules(i, dt);
    }
  }
  if (air_caves_on) {
    air_cave_reveal();
    air_update_pickups(dt);
  }
  for (int32_t i = 0; i < n; i++) air_ships[i].threatened = 0;
  for (const AirProjectile& p : air_projectiles)
    if (p.active && p.guidance == AIR_GUIDE_COMMITTED && p.target >= 0 && p.target < n) air_ships[p.target].threatened = 1;
  for (int32_t i = 0; i < n; i++) air_fly_ship(i, dt);
  float e = math_fmin(1.0f, 3.0f * dt);
  for (int32_t i = 0; i < n; i++) {
    CombatShip* s = &air_ships[i];
    float L = 0.0f;
    if (s->death_timer <= 0.0f) {
      // Speed as a share of top speed, plus up to 0.3 for turning and 0.2 for climbing: a straight
      // cruise at 72 % gives 0.72. The level may exceed 1; air_engine_hum clamps it.
      L = math_clamp(s->speed / math_fmax(1.0f, air_top_speed(s)), 0.0f, 1.6f) + math_fmin(0.3f, 0.5f * math_fabs(s->turn_rate)) +
          math_fmin(0.2f, 0.03f * math_fabs(s->climb_rate));
      if (L < 0.03f) L = 0.0f;
    }
    s->engine_level += (L - s->engine_level) * e;
    s->prop_angle += s->engine_level * 16.0f * dt;
    // Ten full turns, so the wrap leaves the propeller where it was.
    if (s->prop_angle > 62.831853f) s->prop_angle -= 62.831853f;
  }
  for (int32_t i = 0; i < n; i++) {
    CombatShip* s = &air_ships[i];
    if (s->remote) {
      // The reported state is read without any boost mark, so a speed more than 6 % above top
      // speed stands for one.
      bool up = s->speed > 1.06f * air_top_speed(s);
      s->boost_glow = math_clamp(s->boost_glow + (up ? 3.0f : -3.0f) * dt, 0.0f, 1.0f);
    } else if (s->bot_here) {
      bool far = false;
      if (s->target >= 0 && s->target < n) {
        const CombatShip* t = &air_ships[s->target];
        float d = vec3_length(vec3_sub(air_ship_pos(t), air_ship_pos(s)));
        far = !air_line_of_sight(air_ship_pos(s), air_ship_pos(t)) || d > (s->type_class == 0 ? 300.0f : 200.0f);
      }
      // Bots boost on a fairly straight course, when evading or when the target is far or hidden.
      // This runs after the flight step, so it takes effect in the next frame.
      s->boost = s->speed_control == 0 && s->throttle > 0.5f && math_fabs(s->steer) < 0.6f && (s->evading || far);
    }
  }
  const CombatShip* own = &air_ships[0];
  float own_volume = 0.0f;
  if (own->death_timer <= 0.0f && air_match_result == 0)
    own_volume = math_fmin(1.0f, 1.5f * own->engine_level) *
                 (own->gun_shots != 0 && game_time - own->flash_time < 0.2f ? 0.078f : 0.13f);
  air_engine_hum(0, own_volume, own->engine_level, own->boost_glow);
  int32_t near = -1;
  float near_d = 170.0f;
  for (int32_t i = 1; i < n; i++) {
    if (!air_ship_alive(i)) continue;
    float d = vec3_length(vec3_sub(air_ship_pos(&air_ships[i]), air_ship_pos(own)));
    if (d < near_d) near = i, near_d = d;
  }
  if (near >= 0) {
    // The hum falls with the square: at 85 of the 170 units f is 0.5 and a quarter of the volume
    // is left.
    float f = 1.0f - near_d / 170.0f;
    air_engine_hum(1, math_fmin(1.0f, 1.5f * air_ships[near].engine_level) * 0.12f * f * f, air_ships[near].engine_level,
                   air_ships[near].boost_glow);
  } else {
    air_engine_hum(1, 0.0f, 0.0f, 0.0f);
  }
  for (int32_t i = 0; i < n; i++) {
    CombatShip* s = &air_ships[i];
    if (s->remote) {
      if (s->remote_firing && s->death_timer <= 0.0f) {
        // The trigger is raised just for this call. fire_until outlasts it by 0.05 s, so the
        // roster can still show the attack.
        s->fire_held = 1;
        s->fire_until = game_time + 0.05f;
        air_update_weapons(i, dt);
        s->fire_held = 0;
      }
    } else {
      air_update_lock(i, dt);
      air_update_weapons(i, dt);
    }
  }
  for (int32_t i = 0; i < AIR_PROJECTILES; i++)
    if (air_projectiles[i].active) air_update_projectiles(i, dt);
  air_update_bullets(dt);
}

// ---- bullets -------------------------------------------------------------------------------

float air_segment_point_dist(Vec3 a, Vec3 b, Vec3 p) {
  Vec3 ab = vec3_sub(b, a);
  float len2 = vec3_dot(ab, ab);
  // The clamp keeps the nearest point on the segment: from (0,0,0) to (10,0,0), the point (14,3,0)
  // gives t = 1 and a distance of 5. A segment of no length counts as its start, which avoids
  // dividing by zero.
  float t = len2 > 0.0f ? math_clamp(vec3_dot(vec3_sub(p, a), ab) / len2, 0.0f, 1.0f) : 0.0f;
  return vec3_length(vec3_sub(p, vec3_add(a, vec3_scale(ab, t))));
}

int32_t air_bullet_hits_ship(Vec3 a, Vec3 b, const CombatShip* s) {
  Vec3 p = air_ship_pos(s);
  float d = air_segment_point_dist(a, b, p);
  float k = s->big ? 2.72f : 1.7f, inner = s->big ? 7.36f : 4.6f, outer = s->big ? 25.6f : 16.0f;
  float step = s->big ? 1.224f : 0.765f;
  // Two cheap distance tests settle the clear cases; only between inner and outer are the five
  // spheres along the hull tried.
  if (d < inner) return 1;
  if (d > outer) return 0;
  // The double remainder keeps a negative type inside the table: -1 becomes 6.
  const AirHull* h = &air_hulls[((s->type % 7) + 7) % 7];
  Vec3 f = heading_vec(s->heading);
  for (int32_t g = -2; g <= 2; g++) {
    Vec3 c = vec3_add(vec3_make(s->x, s->alt + k * h->h, s->z), vec3_scale(f, (float)g * h->l * step));
    // The spheres shrink towards bow and stern like an ellipse. For a small ship of type 0 the
    // middle one has 2.48 + 0.9 = 3.38, the outermost about 0.52 * 2.48 + 0.9 = 2.19.
    float radius = math_sqrt(1.0f - 0.18225f * (float)(g * g)) * k * h->w + 0.9f;
    if (air_segment_point_dist(a, b, c) < radius) return 1;
  }
  return 0;
}

float air_gun_dps(const CombatShip* s, float d) {
  float near = air_type_rule(s->type, 4), near_dmg = air_type_rule(s->type, 3);
  float far_dmg = air_type_rule(s->type, 5), range = air_type_rule(s->type, 6);
  // Full damage up to near, then a straight line to far_dmg at range: with near 100, range 300 and
  // damage 200 to 100, a distance of 200 gives 150. The floor of 1 under the division covers equal
  // distances.
  float dmg = d <= near ? near_dmg
                        : near_dmg + math_clamp((d - near) / math_fmax(1.0f, range - near), 0.0f, 1.0f) * (far_dmg - near_dmg);
  float levels = (s->gun_level - air_base_level(s->type, 3)) * (float)data_rules[3068] +
                 (s->gun_level2 - air_base_level(s->type, 6)) * (float)data_rules[3069];
  // Levels count as per cent, and a gun far below its base level keeps half its damage.
  float factor = math_fmax(0.5f, 1.0f + levels * 0.01f);
  return dmg * factor * 0.1f;
}

float air_bullet_damage(const AirBullet* b) {
  if (b->shooter < 0 || b->shooter >= AIR_SHIPS_MAX) return 0.0f;
  const CombatShip* s = &air_ships[b->shooter];
  // The distance flown follows from the life left, which relies on a bullet starting with range /
  // air_param(44) seconds. With range 300, parameter 200 and 0.5 s left it has flown 200.
  float flown = air_type_rule(s->type, 6) - air_param(44) * b->life;
  float rate = data_rules[3078] > 0 ? (float)data_rules[3078] : k_gun_rate_fallback;
  return air_gun_dps(s, flown) / rate;
}

void air_hit_sparks(Vec3 p, const AirBullet* b) {
  Vec3 q = air_to_scene(p);
  const float pos[3] = {q.x, q.y, q.z};
  fx_particles_spawn(pos, 9, 11.0f, 0.45f, 0.09f, 1.0f, 0.72f, 0.28f, 5.0f, 7.0f);
  if (!b->plain) air_explosion(p, 1.1f * b->size, 0);
}

float air_last_hit_tone = -10.0f;

void air_update_bullets(float dt) {
  for (AirBullet& b : air_bullets) {
    if (b.life <= 0.0f) continue;
    // The whole path of the frame is tested against the ships, so a fast bullet cannot jump over a
    // hull between two frames.
    Vec3 prev = b.pos;
    b.pos = vec3_add(b.pos, vec3_scale(b.vel, dt));
    b.life -= dt;
    bool ended = false;
    bool shooter_ok = b.shooter >= 0 && b.shooter < air_ship_count;
    for (int32_t i = 0; shooter_ok && i < air_ship_count && !ended; i++) {
      if (!air_ship_alive(i) || !air_ships_hostile(b.shooter, i)) continue;
      // A bullet that neither counts here nor can be seen passes through; one that is merely
      // visible still ends in sparks, without damage.
      if (!b.hits_here && b.brightness <= 0.0f) continue;
      if (!air_bullet_hits_ship(prev, b.pos, &air_ships[i])) continue;
      if (b.hits_here) {
        if (b.shooter == 0 && game_time - air_last_hit_tone >= 0.09f) air_tone(1500.0f, 1100.0f, 0.05f, 0.16f, WAVEFORM_SAW);
        // Renewed by silent hits as well, so the tone returns only after a gap of 0.09 s.
        if (b.shooter == 0) air_last_hit_tone = game_time;
        float damage = air_bullet_damage(&b);
        // Online the hit is reported and not applied here; the hit points then change through the
        // reported states.
        if (air_online) air_report_damage(b.shooter, i, damage, 0);
        else air_damage_ship(i, damage, AIR_DAMAGE_BULLET, b.shooter);
      }
      air_hit_sparks(b.pos, &b);
      b.life = 0.0f;
      ended = true;
    }
    if (ended) continue;
    if (air_collides(b.pos, 0.0f)) {
      if (b.brightness > 0.0f) {
        Vec3 q = air_to_scene(b.pos);
        const float pos[3] = {q.x, q.y, q.z};
        fx_particles_spawn(pos, 10, 8.0f, 0.9f, 0.16f, 0.34f, 0.3f, 0.25f, 0.0f, 9.0f);
        if (!b.plain) air_explosion(b.pos, 0.5f, 1);
      }
      b.life = 0.0f;
    }
  }
}

// ---- reported states -----------------------------------------------------------------------

float air_decode_heading(uint16_t v) {
  // 49152 becomes -16384, which is minus a quarter turn.
  int32_t turns = v > 32768 ? (int32_t)v - 65536 : (int32_t)v;
  return (float)turns * (6.28318531f / 65536.0f);
}

void air_apply_ship_state(int32_t slot, const uint8_t* e) {
  if (slot < 0 || slot >= air_ship_count) return;
  CombatShip* s = &air_ships[slot];
  float hp = (float)(e[11] | (e[12] << 8));
  bool alive = s->death_timer <= 0.0f;
  // A drop of more than half a point counts as a hit and restarts the armour and warning times.
  // This part and the destruction below apply to every ship, the own one included; the movement
  // further down is for remote ships.
  if (hp < s->hp - 0.5f && alive) {
    s->last_hit_time = s->last_damage_time = game_time;
    if (slot == 0) fx_vignette = math_fmax(fx_vignette, 0.3f);
  }
  s->hp = hp;
  s->armour = (float)e[13];
  if ((e[14] & 1) && alive) air_ship_destroyed(slot, -1);
  if (!s->remote || s->death_timer > 0.0f) return;
  Vec3 reported = vec3_make((float)(e[0] | (e[1] << 8)) * 0.1f, (float)(e[2] | (e[3] << 8)) * 0.1f,
                            (float)(e[4] | (e[5] << 8)) * 0.1f);
  Vec3 off = vec3_sub(reported, air_ship_pos(s));
  float h = air_decode_heading((uint16_t)(e[6] | (e[7] << 8)));
  if (vec3_dot(off, off) > 1600.0f) {
    s->x = reported.x, s->alt = reported.y, s->z = reported.z;
    s->correction = vec3_make(0.0f, 0.0f, 0.0f);
    s->heading = h;
  } else {
    // Replaces the old rest instead of adding to it, because the offset is measured from the
    // present position, which still lacks that rest.
    s->correction = off;
    s->heading = math_wrap_angle(s->heading + math_wrap_angle(h - s->heading) * 0.6f);
  }
  s->speed = (float)e[8] / 4.0f;
  s->climb_rate = (float)(int8_t)e[9] / 4.0f;
  s->turn_rate = (float)(int8_t)e[10] / 50.0f;
  s->remote_firing = (e[14] >> 1) & 1;
  // The entry names its target by an index that air_slot_of turns into a local slot; an index
  // beyond the ship count means no target.
  s->target = e[15] < air_ship_count ? air_slot_of[e[15]] : -1;
  s->lock = (float)e[16] / 255.0f;
}
