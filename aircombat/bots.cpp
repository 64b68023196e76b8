// The air combat's bots (see bots.h). A bot sets the same inputs as a player and calls the same
// weapon routines; all its chance comes from the arena's generator.
#include "aircombat/bots.h"

#include "aircombat/aircombat.h"
#include "aircombat/arena.h"
#include "aircombat/weapons.h"
#include "app/update.h"
#include "data/rules.h"

// Turns the state of ships, projectiles and terrain into steer, climb, throttle and fire inputs.
// air_bot_think stores the target that air_bot_steer reads; steering deals with missiles and
// running manoeuvres first, then flies toward a target out of reach or sight, and otherwise
// follows the plan air_bot_plan left in the ship. With caves on, air_bot_goto hands over to
// air_cave_steer. air_bot_cave_rules tests and may replace steering already chosen, so it belongs
// after air_bot_steer, which would overwrite its changes. Random draws share one generator, so
// adding or skipping a draw shifts the later ones.
static const float k_steer_options[6] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 9.0f};

float air_special_damage(const CombatShip* s) {
  float over = math_fmax(s->level - air_base_level(s->type, 7), 0.0f);
  return air_type_rule(s->type, 7) * (1.0f + over * (float)data_rules[3070] * 0.01f);
}

float air_special_reload(const CombatShip* s) { return air_type_rule(s->type, 11) * 0.001f; }

int32_t air_projectile_on(int32_t slot, int32_t guidance) {
  for (const AirProjectile& p : air_projectiles)
    if (p.active && p.target == slot && p.guidance == guidance) return 1;
  return 0;
}

// ---- target choice ---------------------------------------------------------------------------

void air_bot_think(int32_t slot) {
  if (!air_ship_alive(slot)) return;
  CombatShip* s = &air_ships[slot];
  bool own = slot == 0 && !s->bot_here;
  // The player's own ship keeps its target while a lock is building or the target is in the cone,
  // so the automatic choice cannot throw the lock away.
  if (own && air_ship_alive(s->target) && (s->lock > 0.05f || s->in_cone)) return;
  int32_t best = -1;
  float best_score = 0.0f;
  Vec3 p = air_ship_pos(s);
  for (int32_t j = 0; j < air_ship_count; j++) {
    if (!air_ship_alive(j) || !air_ships_hostile(slot, j)) continue;
    Vec3 delta = vec3_sub(air_ship_pos(&air_ships[j]), p);
    float d = vec3_length(delta);
    float e = air_aim_error(s, delta);
    float score;
    if (own) {
      // The lowest score wins, and the aim error outweighs distance: an enemy 100 units away with
      // an error of 0.5 scores 230, one 500 units away with no error 150.
      score = 400.0f * e + 0.3f * d + (d > 630.0f ? 2000.0f : 0.0f);
    } else {
      // The 60 points for the current target keep a bot from flipping between two nearly equal
      // enemies; a hidden enemy counts as 200 units farther away.
      score = d + (j == s->target ? -60.0f : 0.0f) + (air_line_of_sight(p, air_ship_pos(&air_ships[j])) ? 0.0f : 200.0f) + 60.0f * e;
      // The class difference is taken modulo 3, so the preference runs in a circle: class 1
      // favours class 0, class 0 favours class 2, and class 2 favours class 1. The reverse
      // pairings cost 60.
      int32_t k = ((air_ships[j].type_class - s->type_class + 3) % 3 + 3) % 3;
      if (k == 2) score -= 90.0f;
      if (k == 1) score += 60.0f;
    }
    if (best < 0 || score < best_score) best = j, best_score = score;
  }
  // Lock progress counts for one target only, so a change, also to no target at all, starts it
  // from zero.
  if (best != s->target) {
    s->lock = 0.0f;
    s->locked = 0;
  }
  s->target = best;
}

// ---- threat and planning ---------------------------------------------------------------------

float air_threat_rate(const CombatShip* s, float d, float e) {
  float range = air_type_rule(s->type, 6);
  float r = (e < 0.157f && d < range) ? air_gun_dps(s, d) : 0.0f;
  float magazine = (float)air_magazine(s->type);
  if (magazine <= 0.0f) return r;
  float cone = s->type_class == 2 ? 0.0873f : (float)data_rules[3061] * 0.01745329f;
  if (d > air_type_rule(s->type, 10) || e > cone) return r;
  float dmg = air_special_damage(s);
  float reload = math_fmax(air_special_reload(s), 0.1f);
  if (s->type_class == 0) {
    if (d >= (float)data_rules[3062]) {
      float speed = math_fmax(air_type_rule(s->type, 9), 1.0f);
      // Damage is spread over the whole firing cycle including the flight time. With damage 200,
      // reload 4 s, a rule delay of 1000 ms and 200 units at speed 100, this adds 165 * 0.35 / 7 =
      // 8.25 per second.
      r += math_fmin(165.0f, dmg) * 0.35f / (reload + (float)data_rules[3059] * 0.001f + d / speed);
    }
  } else if (s->type_class == 1) {
    r += dmg * magazine / reload * 0.55f;
  } else {
    // The factor falls with distance, about 0.61 at 100 units, and stays at 0.2 from 245 units on.
    r += dmg * magazine / reload * 0.55f * math_fmax(0.2f, 0.9f - d / 350.0f);
  }
  return r;
}

// Converts raw damage into a share of the ship's remaining life, so that planning can weigh both
// sides alike. Plating 5 with 200 hit points and armour gives 0.8 / 200 = 0.004 per point; the
// lower bound of 1 avoids dividing by zero.
static float damage_share(const CombatShip* s) {
  return (1.0f - 0.04f * math_fmin(15.0f, s->plating)) / math_fmax(1.0f, s->hp + s->armour);
}

// Flies 18 choices (six steers at three speeds) up to three seconds ahead in quarter-second steps
// and stores the best-scoring one. Without a living target the previous plan stays as it was.
void air_bot_plan(int32_t slot) {
  CombatShip* s = &air_ships[slot];
  if (!air_ship_alive(s->target)) return;
  const CombatShip* t = &air_ships[s->target];
  float T = air_turn_rate(s) * 0.25f, T2 = air_turn_rate(t) * 0.25f;
  float A = air_acceleration(s);
  float up = A * 0.25f, down = 0.75f + A * 0.25f;
  float V = air_top_speed(s);
  float P = air_type_rule(s->type, 4);
  float own_share = damage_share(s), target_share = damage_share(t);
  float noise = air_encounter_mode ? 0.02f : 0.004f;
  float best = 0.0f;
  int32_t best_k = -1;
  for (int32_t k = 0; k < 18; k++) {
    // The index packs both choices: k = 10 means steer option 4 (1.0) at speed step 1 (half of top
    // speed). An option above 5 is no steer value but means turning toward the target.
    float opt = k_steer_options[k % 6];
    float plan_speed = 0.5f * (float)(k / 6);
    float x = s->x, y = s->alt, z = s->z, h = s->heading, v = s->speed;
    float tx = t->x, ty = t->alt, tz = t->z, th = t->heading, tv = t->speed;
    float score = 0.0f, own_err = 0.0f, tgt_err = 0.0f, d = 0.0f;
    for (int32_t step = 0; step < 12; step++) {
      float bearing = math_atan2(tx - x, tz - z);
      if (opt > 5.0f) h += math_clamp(math_wrap_angle(bearing - h), -T, T);
      else h += opt * T;
      h = math_wrap_angle(h);
      v += math_clamp(plan_speed * V - v, -down, up);
      x += math_sin(h) * v * 0.25f;
      z += math_cos(h) * v * 0.25f;
      if (step & 1) y += math_clamp(ty - y, -3.0f, 3.0f);
      // The target is assumed to turn toward this ship as fast as it can at constant speed, so a
      // plan must hold up against an opponent that fights back.
      float back = math_atan2(x - tx, z - tz);
      th = math_wrap_angle(th + math_clamp(math_wrap_angle(back - th), -T2, T2));
      tx += math_sin(th) * tv * 0.25f;
      tz += math_cos(th) * tv * 0.25f;
      float dx = tx - x, dy = ty - y, dz = tz - z;
      d = math_sqrt(dx * dx + dy * dy + dz * dz);
      own_err = math_fabs(math_wrap_angle(math_atan2(dx, dz) - h));
      tgt_err = math_fabs(math_wrap_angle(math_atan2(-dx, -dz) - th));
      score += 0.25f * (air_threat_rate(s, d, own_err) * target_share - air_threat_rate(t, d, tgt_err) * own_share);
      if (d < 35.0f) score -= 0.05f;
      // A predicted crash ends this choice and costs 0.12 for each step not completed: at step 3
      // that is 9 * 0.12 = 1.08, far more than the random noise.
      if (v > 2.0f && air_collides(vec3_make(x, y, z), 11.0f)) {
        score -= 0.12f * (float)(12 - step);
        break;
      }
    }
    // The factor is 0.12 / pi, so the final facing is worth at most 0.12 either way. Errors and
    // distance are those of the last step flown, also after a crash.
    score += 0.0381971863f * (tgt_err - own_err) - 0.00025f * math_fmax(0.0f, d - P);
    // Drawn for every choice, crashed or not, so that a plan uses 18 draws whatever the terrain.
    float u = air_rng_next();
    score += u * noise;
    if (best_k < 0 || score > best) best = score, best_k = k;
  }
  s->plan_steer = k_steer_options[best_k % 6];
  s->plan_speed = 0.5f * (float)(best_k / 6);
}

// ---- going somewhere -------------------------------------------------------------------------

void air_bot_goto(CombatShip* s, float x, float y, float z) {
  if (air_caves_on) {
    air_cave_steer(s, x, y, z);
    return;
  }
  float e = math_wrap_angle(math_atan2(x - s->x, z - s->z) - s->heading);
  float L = math_fmax(45.0f, 2.6f * s->speed);
  float C = air_param(29);
  float best = 0.0f, offset = 0.0f, g0 = 0.0f;
  for (int32_t k = -2; k <= 2; k++) {
    float v = (float)k * 0.45f, a = s->heading + v;
    float g = math_fmax(air_ground_height(s->x + math_sin(a) * L * 0.5f, s->z + math_cos(a) * L * 0.5f),
                        air_ground_height(s->x + math_sin(a) * L, s->z + math_cos(a) * L));
    if (k == 0) g0 = g;
    // Each heading is judged by the higher ground of two probes, its angle to the goal, and 400
    // points if less than 20 units remain between that ground and the limit C.
    float score = -g - 30.0f * math_fabs(math_wrap_angle(e - v)) - (C < g + 20.0f ? 400.0f : 0.0f);
    if (k == -2 || score > best) best = score, offset = v;
  }
  // The detour is dropped when the ground ahead is at most 3 units above the ship: at altitude 60,
  // ground at 63 lets it turn straight to the goal, ground at 64 does not.
  if (C >= g0 + 20.0f && g0 + 22.0f <= s->alt + 25.0f) offset = e;
  s->steer = math_clamp(2.2f * offset, -1.0f, 1.0f);
  float desired = math_clamp(math_fmax(math_fmax(g0 + 22.0f, y), air_ground_height(s->x, s->z) + 18.0f), 30.0f, C - 4.0f);
  s->climb = math_clamp((desired - s->alt) / 12.0f, -1.0f, 1.0f);
}

int32_t air_evade_point(int32_t slot, Vec3 missile) {
  CombatShip* s = &air_ships[slot];
  float best = 0.0f;
  int32_t found = 0;
  for (int32_t i = 0; i < 30; i++) {
    // Drawn before the candidate can be rejected, so a search uses 30 draws however many points
    // fail.
    float u = air_rng_next();
    float angle = (float)i * 0.2094f + 0.2f * u;
    float dist = 45.0f * (float)(1 + i % 3);
    float x = s->x + math_sin(angle) * dist, z = s->z + math_cos(angle) * dist;
    float cx = x - 640.0f, cz = z - 640.0f;
    if (cx * cx + cz * cz > 420.0f * 420.0f) continue;
    float g = air_ground_height(x, z);
    float y = air_caves_on ? math_clamp(s->alt, g + 16.0f, 110.0f) : g + 26.0f;
    if (y > (air_caves_on ? 111.0f : air_param(29) - 10.0f)) continue;
    Vec3 p = vec3_make(x, y, z);
    // The point must be hidden from the missile; one it can see gives no cover.
    if (air_collides(p, 10.0f) || air_line_of_sight(missile, p)) continue;
    if (air_caves_on && !air_cave_clear_path(air_ship_pos(s), p)) continue;
    float cost = 30.0f * math_fabs(math_wrap_angle(angle - s->heading)) + dist;
    if (!found || cost < best) best = cost, s->evade_point = p, found = 1;
  }
  return found;
}

// ---- steering --------------------------------------------------------------------------------

void air_bot_steer(int32_t slot, float dt) {
  CombatShip* s = &air_ships[slot];
  s->fire_held = 0;
  s->speed_control = 0;
  if (s->death_timer > 0.0f || air_match_result != 0 || air_countdown > 0.0f) {
    s->steer *= 0.9f;
    s->climb = 0.0f;
    s->throttle = 0.0f;
    return;
  }
  int32_t m = air_incoming_missile(slot);
  if (m >= 0) {
    AirProjectile* p = &air_projectiles[m];
    float t = vec3_length(vec3_sub(p->pos, air_ship_pos(s))) / math_fmax(30.0f, p->speed);
    if (t < 1.9f && !p->bot_seen) {
      // Marked before the cooldown test, so each missile gets a single chance to trigger a
      // countermeasure, even if none was ready at that moment.
      p->bot_seen = 1;
      if (s->cm_cooldown <= 0.0f) {
        float u = air_rng_next();
        if (u < (air_encounter_mode ? 0.5f : 0.85f)) air_use_countermeasure(slot);
      }
    }
    // Cover is sought only if the countermeasure will still be cooling down when the missile is
    // 1.9 s away. With 4 s to impact, a cooldown of 3 s starts a search and one of 2 s does not.
    if (p->kind == AIR_SHOT_HEAVY_MISSILE && p->guidance == AIR_GUIDE_HOMING && s->type_class != 0 &&
        t - 1.9f < s->cm_cooldown && !s->evading && game_time >= s->replan_time) {
      s->replan_time = game_time + 0.4f;
      if (air_evade_point(slot, p->pos)) {
        s->evading = 1;
        s->evade_time = t + 0.5f;
      }
    }
  } else if (s->evading) {
    s->evade_time = math_fmin(s->evade_time, 0.5f);
  }
  if (s->manoeuvre == 1) {
    if (game_time >= s->dodge_time) {
      s->steer = s->dodge_steer;
      s->climb = s->dodge_climb;
      s->throttle = -1.0f;
    }
    if (game_time > s->dodge_time + 1.3f) s->manoeuvre = 0;
    return;
  }
  if (s->manoeuvre == 2) {
    // Inputs stay as they were until no committed projectile is left on this ship; only then does
    // normal steering resume.
    if (air_projectile_on(slot, AIR_GUIDE_COMMITTED)) return;
    s->manoeuvre = 0;
  }
  if (!air_ship_alive(s->target) || !air_ships_hostile(slot, s->target)) {
    air_bot_goto(s, 640.0f, 110.0f, 640.0f);
    s->throttle = 0.0f;
    return;
  }
  const CombatShip* t = &air_ships[s->target];
  s->evade_time -= dt;
  if (s->evading) {
    air_bot_goto(s, s->evade_point.x, s->evade_point.y, s->evade_point.z);
    s->throttle = vec3_length(vec3_sub(s->evade_point, air_ship_pos(s))) < 20.0f ? -1.0f : 1.0f;
    if (s->evade_time <= 0.0f) s->evading = 0;
    return;
  }
  Vec3 pos = air_ship_pos(s), tp = air_ship_pos(t);
  float d = vec3_length(vec3_sub(tp, pos));
  float reach = s->type_class == 0 ? air_type_rule(s->type, 10) : 330.0f;
  if (!air_line_of_sight(pos, tp) || d > reach) {
    air_bot_goto(s, t->x, t->alt + 4.0f, t->z);
    s->throttle = 1.0f;
    // Clearing the time forces a new plan as soon as the target is in reach and sight again, since
    // the stored one belongs to an older situation.
    s->replan_time = 0.0f;
    return;
  }
  // Replanning times are set 0.4 s ahead, so one more than a second ahead is stale, as after the
  // clock was set back, and must not block planning.
  if (game_time >= s->replan_time || s->replan_time > game_time + 1.0f) {
    air_bot_plan(slot);
    s->replan_time = game_time + 0.4f;
  }
  bool shell = s->type_class == 2 && s->special_ammo > 0 && d <= air_type_rule(s->type, 10);
  float speed = shell ? air_type_rule(s->type, 9) : air_param(44);
  if (speed <= 0.0f) speed = air_param(44);
  // Aims where the target will be when the shot arrives: 200 units at speed 100 means its position
  // two seconds from now.
  Vec3 a = vec3_sub(air_predict_pos(t, d / speed), pos);
  Vec3 u = vec3_normalize(a);
  Vec3 nose = air_ship_nose_dir(s);
  s->speed_control = 1;
  s->throttle = 0.0f;
  s->steer = s->plan_steer > 5.0f ? math_clamp(3.0f * math_wrap_angle(math_atan2(a.x, a.z) - s->heading), -1.0f, 1.0f)
                                  : s->plan_steer;
  float g = s->type_class == 1 ? 0.135f : (s->type_class == 2 ? 0.115f : 0.08f);
  float horiz = math_sqrt(a.x * a.x + a.z * a.z);
  float climb_scale = math_fmax(air_param(4) * g, 0.001f);
  // The slope to the aim point, limited to 0.6, times the speed gives the wanted climb rate, which
  // climb_scale turns into an input. Slope 0.3 at speed 40 with a scale of 24 gives 0.5.
  s->climb = math_clamp(math_clamp(a.y / (horiz + 1.0f), -0.6f, 0.6f) * math_fmax(18.0f, s->speed) / climb_scale, -1.0f, 1.0f);
  if (!air_caves_on) {
    Vec3 f = air_ship_forward(s);
    if (air_ground_height(s->x + f.x * 25.0f, s->z + f.z * 25.0f) + 16.0f > s->alt) s->climb = 1.0f;
  }
  float aim = vec3_dot(nose, u);
  if (d < air_type_rule(s->type, 6) && s->gun_heat < 0.85f && aim > 0.9966f) s->fire_held = 1;
  if (shell) {
    if (aim > 0.9985f && game_time >= s->special_refire_time) air_fire_special(slot);
  } else if (s->type_class != 2 && s->lock >= 1.0f && s->special_reload <= 0.0f && s->special_ammo > 0) {
    // A heavy missile of this ship still in flight holds back the next special shot, even with a
    // full lock.
    bool own_heavy = false;
    for (const AirProjectile& p : air_projectiles)
      if (p.active && p.shooter == slot && p.kind == AIR_SHOT_HEAVY_MISSILE) own_heavy = true;
    if (!own_heavy) air_fire_special(slot);
  }
}

// ---- caves -----------------------------------------------------------------------------------

int32_t air_cave_clear_path(Vec3 a, Vec3 b) {
  float dx = b.x - a.x, dz = b.z - a.z;
  float L = math_sqrt(dx * dx + dz * dz) + 0.01f;
  // Samples lie at most about 9 units apart up to the cap of 400: a 100 unit path gets 12. Each
  // tests the middle and a point 9 units to either side, so a gap narrower than the ship is
  // refused.
  int32_t n = 1 + math_imin(399, math_trunc_int(L / 9.0f));
  float sx = 9.0f * dz / L, sz = 9.0f * -dx / L;
  for (int32_t i = 1; i <= n; i++) {
    Vec3 p = vec3_add(a, vec3_scale(vec3_sub(b, a), (float)i / (float)n));
    if (air_collides(p, 9.0f)) return 0;
    if (air_collides(vec3_make(p.x + sx, p.y, p.z + sz), 2.0f)) return 0;
    if (air_collides(vec3_make(p.x - sx, p.y, p.z - sz), 2.0f)) return 0;
  }
  return 1;
}

static Vec3 bots_nav_centre(int32_t cell) {
  int32_t r = cell / AIR_NAV, c = cell % AIR_NAV;
  return vec3_make((float)c * 32.0f / 3.0f + 16.0f / 3.0f, 86.0f, (float)r * 32.0f / 3.0f + 16.0f / 3.0f);
}

void air_cave_route(CombatShip* s, float* x, float* y, float* z) {
  // Within its 0.4 s the last decision is reused, even if the caller's goal has moved. A route_x
  // of 0 means flying direct; it cannot be mistaken for a waypoint, as cell centres start at 16/3.
  if (game_time < s->route_time && s->route_time < game_time + 1.0f) {
    if (s->route_x > 0.0f) *x = s->route_x, *y = 86.0f, *z = s->route_z;
    return;
  }
  s->route_time = game_time + 0.4f;
  s->route_x = 0.0f;
  Vec3 from = air_ship_pos(s);
  if (air_cave_clear_path(from, vec3_make(*x, math_clamp(*y, 60.0f, 110.0f), *z))) return;
  int32_t goal = air_nav_nearest(*x, *z), start = air_nav_nearest(s->x, s->z);
  if (goal < 0 || start < 0) return;
  if (!air_nav_bfs(start, goal)) return;
  static const int32_t k_next[8] = {1, -1, AIR_NAV, -AIR_NAV, AIR_NAV + 1, AIR_NAV - 1, -AIR_NAV + 1, -AIR_NAV - 1};
  int32_t cell = start, way = start;
  for (int32_t step = 0; step < 60 && air_nav_dist[cell] != 0; step++) {
    int32_t best = -1;
    // Read as unsigned, the -1 of an unvisited cell becomes 65535, so such a cell never counts as
    // nearer.
    uint16_t best_d = (uint16_t)air_nav_dist[cell];
    for (int32_t o : k_next) {
      int32_t n = cell + o;
      if (n < 0 || n >= AIR_NAV_CELLS) continue;
      uint16_t dn = (uint16_t)air_nav_dist[n];
      if (dn < best_d) best_d = dn, best = n;
    }
    if (best < 0) break;
    cell = best;
    if (step < 2 || air_cave_clear_path(from, bots_nav_centre(cell))) way = cell;
    else if (step >= 15) break;
  }
  Vec3 w = bots_nav_centre(way);
  s->route_x = w.x, s->route_z = w.z;
  *x = w.x, *y = 86.0f, *z = w.z;
}

void air_cave_steer(CombatShip* s, float x, float y, float z) {
  air_cave_route(s, &x, &y, &z);
  float e = math_wrap_angle(math_atan2(x - s->x, z - s->z) - s->heading);
  float R = math_fmax(50.0f, 2.4f * s->speed);
  float best = 0.0f, b = 0.0f;
  for (int32_t i = 0; i < 20; i++) {
    // Nineteen rays fan out from -2.7 to 2.7 rad around the nose; the twentieth points exactly at
    // the goal, which the 0.3 rad spacing could miss.
    float off = i < 19 ? (float)(i - 9) * 0.3f : e;
    float a = s->heading + off;
    float dx = math_sin(a), dz = math_cos(a);
    float f = 10.0f;
    for (float r = 10.0f; r <= R; r += 8.0f) {
      // The ray climbs or sinks toward the goal's altitude by at most a quarter of its length.
      float py = s->alt + math_clamp(y - s->alt, -0.25f * r, 0.25f * r);
      float px = s->x + dx * r, pz = s->z + dz * r;
      if (air_blocked(px, py, pz, 12.0f) || air_blocked(px + dz * 9.0f, py, pz - dx * 9.0f, 2.0f) ||
          air_blocked(px - dz * 9.0f, py, pz + dx * 9.0f, 2.0f))
        break;
      f = r;
    }
    // Room beyond 70 units earns nothing more, so a long tunnel the wrong way does not win. Below
    // 24 units the score turns sharply negative: 18 clear units give -72.
    float score = (f >= 24.0f ? math_fmin(f, 70.0f) * 1.3f : f - 90.0f) - 42.0f * math_fabs(math_wrap_angle(e - off)) -
                  6.0f * math_fabs(off);
    if (i == 19 && math_fabs(e) < 1.5f && f > math_fmin(44.0f, 0.8f * R)) score += 60.0f;
    if (i == 0 || score > best) best = score, b = off;
  }
  float lo = 0.0f, hi = 999.0f;
  for (int32_t k = 0; k < 4; k++) {
    float px = s->x + math_sin(s->heading) * 14.0f * (float)k, pz = s->z + math_cos(s->heading) * 14.0f * (float)k;
    float g = air_ground_height(px, pz);
    // Ground this high is taken as rock, not floor; counting it would push the wanted altitude
    // into the ceiling.
    if (g >= 105.0f) continue;
    lo = math_fmax(lo, g);
    hi = math_fmin(hi, air_ceiling_height(px, pz));
  }
  float desired = math_clamp(y, lo + 18.0f, math_fmin(hi - 16.0f, air_param(29) - 4.0f));
  // A gap under 36 units barely holds the clearances of 18 and 16, so the ship takes the middle:
  // floor 70 and ceiling 100 give 85.
  if (hi - lo < 36.0f) desired = (lo + hi) * 0.5f;
  // For a way out almost behind, the ship keeps turning in its present direction, because the sign
  // of b could flip between calls and leave it swinging.
  s->steer = math_fabs(b) > 2.2f ? (s->turn_rate < 0.0f ? -1.0f : 1.0f) : math_clamp(2.4f * b, -1.0f, 1.0f);
  s->climb = math_clamp((desired - s->alt) * 0.1f, -1.0f, 1.0f);
}

void air_cave_avoid(CombatShip* s) {
  // Braking holds the throttle back, and held back a ship slows only to 35 % of its top speed: a
  // fast type never gets below 12 that way, so the brake also lets go once that speed is reached.
  // Otherwise it would hold for good and the bot could never again choose its own speed.
  if (s->brake && s->speed <= math_fmax(12.0f, 0.35f * air_top_speed(s) + 0.5f)) s->brake = 0;
  float T = air_turn_rate(s);
  // Looks 2.24 s ahead for class 0 and 1.44 s for the others, in steps of 0.16 s.
  int32_t steps = s->type_class == 0 ? 14 : 9;
  float v = math_fmax(s->speed, s->type_class == 0 ? 5.0f : 14.0f);
  float x = s->x, y = s->alt, z = s->z, h = s->heading, tr = s->turn_rate;
  bool blocked = false;
  for (int32_t k = 0; k < steps && !blocked; k++) {
    tr += (T * s->steer - tr) * 0.4f;
    h += tr * 0.16f;
    x += math_sin(h) * v * 0.16f;
    z += math_cos(h) * v * 0.16f;
    y += s->climb_rate * 0.16f;
    float fx = math_sin(h), fz = math_cos(h);
    if (air_blocked(x + fx * 9.0f, y, z + fz * 9.0f, 10.0f) || air_blocked(x + fz * 8.0f, y, z - fx * 8.0f, 2.0f) ||
        air_blocked(x - fz * 8.0f, y, z + fx * 8.0f, 2.0f))
      blocked = true;
  }
  if (!blocked) return;
  float alt = math_clamp(s->alt, 60.0f, 110.0f);
  if (air_ship_alive(s->target)) {
    const CombatShip* t = &air_ships[s->target];
    air_cave_steer(s, t->x, alt, t->z);
  } else {
    air_cave_steer(s, s->x + math_sin(s->heading) * 60.0f, alt, s->z + math_cos(s->heading) * 60.0f);
  }
  s->brake = 1;
}

void air_bot_cave_rules(int32_t slot, float dt) {
  CombatShip* s = &air_ships[slot];
  if (s->death_timer > 0.0f || air_match_result != 0 || air_countdown > 0.0f) return;
  bool seen = air_ship_alive(s->target) && air_line_of_sight(air_ship_pos(s), air_ship_pos(&air_ships[s->target]));
  // Holds the last time the target was in sight; an unset time or one in the future is replaced,
  // so the wait below starts afresh.
  if (seen || s->stuck_since <= 0.0f || s->stuck_since > game_time) s->stuck_since = game_time;
  air_cave_avoid(s);
  // After 14 s without sight of the target, odd and even slots take turns holding back for 7 s: at
  // time 30 the odd slots brake, at 36 the even ones.
  if (game_time - s->stuck_since > 14.0f && ((slot + (int32_t)(game_time / 7.0f)) & 1)) {
    s->throttle = -1.0f;
    s->boost = 0;
  }
}
