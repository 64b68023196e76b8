// The per-frame update step: everything that moves with time, once per frame before the
// picking and the drawing. It also serves as the inner step of the battle's auto-resolve,
// which calls it with dt 1/30 and the sound muted.
#include "app/update.h"

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "factory/factory.h"
#include "factory/run.h"
#include "net/net.h"
#include "net/server_lists.h"
#include "race/race.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "ui/notify.h"
#include "ui/ui.h"
#include "world/world.h"

float game_time = 0.0f;

// Virtual keys of the camera pan: the arrows and W, A, S, D.
enum { UPDATE_VK_LEFT = 0x25, UPDATE_VK_UP = 0x26, UPDATE_VK_RIGHT = 0x27, UPDATE_VK_DOWN = 0x28 };
enum { UPDATE_VK_A = 0x41, UPDATE_VK_D = 0x44, UPDATE_VK_S = 0x53, UPDATE_VK_W = 0x57 };

static float decay(float v, float rate, float dt) { return math_fmax(0.0f, v - rate * dt); }

// ---- 1. connection failure and the network pump ----

// Returns 1 when the rest of the step must not run this frame.
static int32_t update_network(float dt) {
  // A handled failure freezes everything; the interface shows only the failure text.
  if (net_fail_modal == 1 && net_fail_leaving == 0) return 1;
  if (net_fail_modal == 0 && snd_mute == 0 && net_pump_allowed()) net_pump(dt);
  if (net_fail_modal == 2) {
    net_fail_modal = 1;
    // While leaving, the auto-resolve runs this step; net_fail_leaving lets it through.
    net_fail_leaving = 1;
    if (online_mode && wmode) app_end_running_mode();
    net_fail_leaving = 0;
    net_pending_save();
    return 1;
  }
  // The game waits for the server to acknowledge the pending records.
  if (net_sync_block) return 1;
  return 0;
}

// ---- 3. fog of war ----

static void update_fog(float dt) {
  float k = math_fmin(1.0f, 5.0f * dt);
  uint32_t s = game_state;
  bool clear = s == MENU || s == BASE || s == WORLD || s == WMENU;
  for (int32_t i = 0; i < BATTLE_CELLS; i++) {
    float target = clear ? 1.0f : (battle_seen[i] ? 1.0f : 0.0f);
    battle_fog[i] += (target - battle_fog[i]) * k;
  }
}

// ---- 4. units ----

static int32_t update_unit_count_bounded() {
  int32_t n = battle_unit_count;
  if (n < 0) return 0;
  return n > BATTLE_UNIT_SLOTS ? BATTLE_UNIT_SLOTS : n;
}

static void update_units(float dt) {
  float k10 = math_fmin(1.0f, 10.0f * dt);
  int32_t n = update_unit_count_bounded();
  for (int32_t i = 0; i < n; i++) {
    Unit* u = &battle_units[i];
    // Turn the shortest way round toward the facing target.
    float d = u->facing_target - u->facing;
    u->facing += math_atan2(math_sin(d), math_cos(d)) * k10;
    unit_update_pose(i, dt);
    u->move_blend = decay(u->move_blend, 5.0f, dt);
    if (battle_order_mode == 1 && i == battle_selected_unit) u->aim_blend += 3.0f * dt;
    else u->aim_blend -= 1.0f * dt;
    u->aim_blend = math_clamp(u->aim_blend, 0.0f, 1.0f);
    u->pulse = decay(u->pulse, 5.0f, dt);
    battle_unit_flash[i] = decay(battle_unit_flash[i], 1.7f, dt);
    u->hit_flash = decay(u->hit_flash, 3.0f, dt);
    // The fall clock runs once death has started it.
    if (u->dead_time > 0.0f) u->dead_time += dt;
  }
}

// ---- 6. effect pools, aged and compacted in place ----

static int32_t pool_count(int32_t count, int32_t cap) {
  if (count < 0) return 0;
  return count > cap ? cap : count;
}

static void update_effect_pools(float dt) {
  // Slow motion of a race slows the particles; texts, beams and lights age in real time.
  float s = game_state == FAC && fac_sub_mode() == FAC_MODE_RACE ? dt * race_time_scale : dt;
  int32_t n = pool_count(fx_particle_count, FX_PARTICLES), kept = 0;
  for (int32_t i = 0; i < n; i++) {
    Particle p = fx_particle_pool[i];
    p.vy -= s * p.gravity;
    p.x += p.vx * s;
    p.y += p.vy * s;
    p.z += p.vz * s;
    p.life -= s;
    float ground = bmap_ground_height(p.x, p.z) + 0.02f;
    if (ground > p.y) {  // a damped bounce on the ground
      p.y = ground;
      p.vy *= -0.3f;
      p.vx *= 0.6f;
      p.vz *= 0.6f;
    }
    if (p.life > 0.0f) fx_particle_pool[kept++] = p;
  }
  fx_particle_count = kept;

  n = pool_count(fx_text_count, FX_TEXTS);
  kept = 0;
  for (int32_t i = 0; i < n; i++) {
    FloatingText t = fx_text_pool[i];
    t.y += 0.45f * dt;
    t.life -= dt;
    if (t.life > 0.0f) fx_text_pool[kept++] = t;
  }
  fx_text_count = kept;

  n = pool_count(fx_tracer_count, FX_TRACERS);
  kept = 0;
  for (int32_t i = 0; i < n; i++) {
    Tracer t = fx_tracer_pool[i];
    t.life -= dt;
    if (t.life > 0.0f) fx_tracer_pool[kept++] = t;
  }
  fx_tracer_count = kept;

  n = pool_count(fx_light_count, FX_LIGHTS);
  kept = 0;
  for (int32_t i = 0; i < n; i++) {
    LightFlash l = fx_light_pool[i];
    l.life -= dt;
    if (l.life > 0.0f) fx_light_pool[kept++] = l;
  }
  fx_light_count = kept;
}

// ---- 9. the battle's turn machine ----

static int32_t unit_alive_at(int32_t slot) {
  return slot >= 0 && slot < update_unit_count_bounded() && battle_units[slot].alive;
}

static void update_battle_turn(float dt) {
  // 9.1 A duel seen from the guest's side only pans the camera.
  if (battle_duel == 2) return;
  // 9.2 The action stack plays first; in a duel the host mirrors effects and sounds.
  if (battle_action_count != 0) {
    snd_duel_mirror = battle_duel == 1 ? 1 : 0;
    act_play_top(dt);
    snd_duel_mirror = 0;
    return;
  }
  // 9.3 A decided battle waits more than 50 idle frames, so the last effects play out.
  int32_t result = battle_check_result();
  if (result != 0) {
    battle_result_countdown++;
    if (battle_result_countdown > 50) {
      battle_order_mode = 0;
      if (result > 0) {
        game_state = WIN;
        snd_tone(440.0f, 880.0f, 0.8f, 0.3f, 0);
      } else {
        game_state = LOSE;
        snd_tone(200.0f, 50.0f, 1.5f, 0.4f, 1);
      }
    }
    return;
  }
  // 9.4 The other side moves one unit per frame; in an online duel the peer plays its own.
  if (battle_side_to_move != 0) {
    if (battle_duel == 1 && duel_not_forfeited()) return;
    ai_turn_step();
    return;
  }
  // 9.5 The player's side.
  if (battle_auto_play) {
    ai_turn_step();
  } else {
    int32_t s = battle_selected_unit;
    bool aiming = battle_order_mode == 1;
    if (!unit_alive_at(s) || (battle_units[s].ap <= 0 && !aiming)) {
      battle_select_next_unit(1);
      if (battle_selected_unit == s) {
        bool any = false;
        int32_t n = update_unit_count_bounded();
        for (int32_t i = 0; i < n && !any; i++) {
          const Unit* u = &battle_units[i];
          any = u->side == 0 && u->alive && u->ap > 0;
        }
        if (!any) battle_begin_side_turn(1);
      }
    }
  }
  if (battle_order_mode == 1 && !unit_alive_at(battle_target_unit)) battle_order_mode = 0;
}

static void update_camera_pan(float dt) {
  float yaw = cam_yaw;
  float s = math_sin(yaw), c = math_cos(yaw);
  float f = (float)((input_keys[UPDATE_VK_W] || input_keys[UPDATE_VK_UP]) ? 1 : 0) -
            (float)((input_keys[UPDATE_VK_S] || input_keys[UPDATE_VK_DOWN]) ? 1 : 0);
  float r = (float)((input_keys[UPDATE_VK_D] || input_keys[UPDATE_VK_RIGHT]) ? 1 : 0) -
            (float)((input_keys[UPDATE_VK_A] || input_keys[UPDATE_VK_LEFT]) ? 1 : 0);
  // 11 cells per second over the 26 x 26 map.
  cam_focus_x = math_clamp(cam_focus_x + (r * c - f * s) * dt * 11.0f, 0.0f, 26.0f);
  cam_focus_z = math_clamp(cam_focus_z - (r * s + f * c) * dt * 11.0f, 0.0f, 26.0f);
}

// ---- 11. music ----

static void update_music(float dt) {
  uint32_t state = game_state;
  int32_t contact = 0;
  if (state == PLAY) {
    int32_t n = update_unit_count_bounded();
    for (int32_t i = 0; i < n && !contact; i++) {
      const Unit* u = &battle_units[i];
      contact = u->side != 0 && u->alive && u->alerted;
    }
  }
  if (music_off) music_mode = -1;
  else if (state == PLAY) music_mode = 1 + contact;
  else if (state == FAC) {
    int32_t mode = fac_sub_mode();
    music_mode = mode == FAC_MODE_RACE ? race_music : mode == FAC_MODE_FACTORY ? 3 : 2;
  }
  else if (state == WORLD) music_mode = 4;
  else music_mode = 0;
  float target = 0.0f;
  if (state == WORLD) target = film_running ? film_music_intensity() : world_music_intensity();
  music_ease_intensity(dt, target);
}

// ---- 15. ambient particles of special battles ----

static const float SMOKE_R = 0.04f, SMOKE_G = 0.04f, SMOKE_B = 0.042f, SMOKE_GLOW = -1.0f, SMOKE_GRAVITY = -0.35f;

// One rising smoke particle at pos whose velocity starts at (vx0, 1.2, 0) and whose spread,
// life and size come from fresh draws, in the order velocity x, y, z, life, size.
static void spawn_smoke(const float* pos, float vx0, float vx_spread) {
  float vel[3];
  vel[0] = vx0 + vx_spread * rng_fx_next();
  vel[1] = 1.2f + rng_fx_next();
  vel[2] = 0.4f * (rng_fx_next() - 0.5f);
  float life = 2.0f + rng_fx_next();
  float size = 0.3f + 0.2f * rng_fx_next();
  fx_particle_add(pos, vel, life, size, SMOKE_R, SMOKE_G, SMOKE_B, SMOKE_GLOW, SMOKE_GRAVITY);
}

// Every draw here is for looks and comes from the effects generator, so a battle runs the same
// whatever the frame rate.
static void update_ambient_particles(float dt) {
  // The duel arena's smoke column.
  if (battle_score_mode && rng_fx_next() < 0.2f) {
    float pos[3];
    pos[0] = 2.0f * rng_fx_next() + battle_arena_column - 0.5f;
    pos[1] = 1.2f;
    pos[2] = 28.0f;
    spawn_smoke(pos, 0.3f, 0.3f);
  }
  // Landing sparks around the machines in the first turns of a world battle with condition 1.
  if (battle_world_condition == 1 && battle_turn <= 2 && battle_intro_timer <= 0.0f) {
    int32_t n = update_unit_count_bounded();
    for (int32_t i = 0; i < n; i++) {
      const Unit* u = &battle_units[i];
      if (!u->alive || u->side == 0) continue;
      if (rng_fx_next() >= 9.0f * dt) continue;
      for (int32_t k = 0; k < 4; k++) {
        float x = u->pos_x + 0.6f * (rng_fx_next() - 0.5f);
        float h = 0.4f + 1.4f * rng_fx_next();
        float z = u->pos_z + 0.6f * (rng_fx_next() - 0.5f);
        Vec3 p = bmap_ground_point(x, z, h);
        float pos[3] = {p.x, p.y, p.z};
        float vel[3];
        vel[0] = 2.0f * rng_fx_next() - 1.0f;
        vel[1] = 2.0f * rng_fx_next() - 0.6f;
        vel[2] = 2.0f * rng_fx_next() - 1.0f;
        float life = 0.25f + 0.2f * rng_fx_next();
        fx_particle_add(pos, vel, life, 0.05f, 0.55f, 0.85f, 1.0f, 1.0f, 1.5f);
      }
    }
  }
  // The signal flare's smoke.
  if (battle_flare && rng_fx_next() < 30.0f * dt) {
    float pos[3];
    pos[0] = (float)battle_flare_x + rng_fx_next();
    pos[1] = 2.2f;
    pos[2] = (float)battle_flare_y + rng_fx_next() + 4.6f;
    spawn_smoke(pos, -0.3f, -0.4f);
  }
  // The extraction craft's smoke; during the landing intro only under the VIP rule.
  bool intro = battle_intro_timer > 0.0f;
  if (battle_craft_mode == 1 && (!intro || battle_vip_rule)) {
    float rate = battle_vip_rule ? 30.0f : 14.0f;
    if (rng_fx_next() < rate * dt) {
      float pos[3];
      if (intro) {
        pos[0] = cam_craft_pose[1] + rng_fx_next() - 0.5f;
        pos[1] = cam_craft_pose[0] + 2.4f;
        pos[2] = cam_craft_pose[2] + rng_fx_next() - 0.3f;
      } else {
        pos[0] = 12.0f + rng_fx_next();
        pos[1] = 2.4f;
        pos[2] = rng_fx_next() - 4.2f;
      }
      spawn_smoke(pos, 0.4f, 0.4f);
    }
  }
}

// ---- the step ----

void app_update(float dt) {
  if (update_network(dt)) return;

  // 2. Clocks and decaying timers.
  game_time += dt;
  ui_banner_clocks(dt);
  fx_vignette = decay(fx_vignette, 1.5f, dt);
  cam_shake = decay(cam_shake, 2.5f, dt);

  update_fog(dt);
  update_units(dt);
  if (game_state == PLAY) unit_update_riders(dt);
  update_effect_pools(dt);

  // 7. The first-person and other FAC sub-modes run themselves (the factory test seam enters one).
  fac_test_entry_step();
  if (game_state == FAC) fac_update(dt);

  // 8. The deployment phase ends when the battle auto-plays, is held or is left.
  if (battle_deploy_phase && (battle_auto_play || battle_hold_state() || game_state != PLAY)) battle_deploy_phase = 0;
  if (!battle_deploy_phase) battle_deploy_grab = -1;

  // 9. The battle is driven only here: the pause overlay closed, the intro over, and not held
  // (a held battle still runs inside an auto-resolve, which mutes the sound).
  if (game_state == PLAY && !ui_menu_open && battle_intro_timer <= 0.0f && (!battle_hold_state() || snd_mute)) {
    // The duel guest's turn machine is the host's; it only pans.
    update_battle_turn(dt);
    update_camera_pan(dt);
  } else if (game_state == MENU) {
    // 10. The menu's slow orbit over the backdrop battle.
    cam_yaw_target += 0.08f * dt;
    cam_focus_x = cam_focus_z = 13.0f;
    cam_dist_target = 17.0f;
  }

  update_music(dt);

  // 12-13. The world, duels and films; a slice of world generation.
  world_update(dt);
  duel_update(dt);
  if (film_running) film_update(dt);
  else if (game_state == WORLD) film_check_trigger();
  world_run_generation();
  net_site_events_step();

  // 14-15. Smoke zones, the landing intro and the ambient particles of special battles.
  if (game_state == PLAY) {
    if (battle_smoke_zones > 0) battle_update_smoke(dt);
    if (!ui_menu_open && !battle_hold_state()) battle_landing_intro(dt);
    update_ambient_particles(dt);
  }

  // 16. The camera eases toward its targets.
  float k = 1.0f - math_exp(-5.0f * dt);
  bool moving = math_fabs(cam_focus_eased_x - cam_focus_x) >= 0.02f || math_fabs(cam_focus_eased_z - cam_focus_z) >= 0.02f;
  cam_focus_eased_x += (cam_focus_x - cam_focus_eased_x) * k;
  cam_focus_eased_z += (cam_focus_z - cam_focus_eased_z) * k;
  // Come to rest on its focus: what stands there (a pop-up that places itself once the camera
  // rests) is drawn now.
  if (moving && math_fabs(cam_focus_eased_x - cam_focus_x) < 0.02f && math_fabs(cam_focus_eased_z - cam_focus_z) < 0.02f)
    app_draw_requested = 1;
  cam_yaw += (cam_yaw_target - cam_yaw) * k;
  cam_dist += (cam_dist_target - cam_dist) * k;
}
