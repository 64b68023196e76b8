// The factory player: mouse look on the raw mouse, walking that slides along walls and boxes,
// the jump's fall, head bob with footsteps that ring in rooms, the armour that soaks damage and
// regenerates, the traps each frame, and the level lights picked near the player for the
// renderer.
#include "factory/player.h"

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/rules.h"
#include "data/tables.h"
#include "factory/fight.h"
#include "factory/level.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "ui/report.h"

// The player's state sits in these globals and is advanced in place. fac_player_frame recharges
// the armour, takes the mouse motion, then uses the new yaw and aim to walk, fall and run down the
// timers. fac_update_traps compares the resulting position with each trap and sends harm through
// fac_damage_player, which can set fac_state to 2. It also raises and lowers the gate boxes that
// the walking test collides with. fac_pick_lights measures from the same position and fills the
// list behind fac_lights.
float fac_player_x = 0.0f, fac_player_z = 0.0f, fac_player_yaw = 0.0f;
float fac_player_h = 0.0f, fac_player_vy = 0.0f;
float fac_player_pitch = 0.0f;
float fac_bob_phase = 0.0f;
float fac_health = 100.0f;
float fac_armour = 0.0f;
float fac_armour_capacity = 0.0f;
int32_t fac_gear_grade = 0;
float fac_since_hit = 0.0f;
float fac_armour_flash = 0.0f;
float fac_aim = 0.0f;
int32_t fac_aim_held = 0, fac_fire_held = 0;
float fac_weapon_ready = 0.0f;
float fac_fire_delay = 0.0f;
float fac_weapon_kick = 0.0f;
float fac_hit_dir = 0.0f;
float fac_hit_dir_time = 0.0f;
float fac_hit_marker = 0.0f;
char16_t fac_notice_text[FAC_NOTICE_UNITS];
float fac_notice_time = 0.0f;
float fac_end_time = 0.0f;
int32_t fac_exit_found = 0;
float fac_spawn_x = 0.0f, fac_spawn_z = 0.0f;
float fac_revive_guard = 0.0f;
float fac_noise_timer = 0.0f;

FacLight fac_picked_lights[FAC_PICKED_LIGHTS_MAX];
const FacLight* fac_lights = fac_picked_lights;
int32_t fac_light_count = 0;

Vec3 fac_eye_pos() {
  return vec3_make(fac_player_x, fac_player_h + 1.62f + 0.035f * math_sin(fac_bob_phase), fac_player_z);
}

// Yaw 0 looks along +z and a quarter turn along +x, so math_atan2(dx, dz) gives the yaw towards an
// offset, as the hit direction and the auto-aim use it.
Vec3 fac_view_dir() {
  float cp = math_cos(fac_player_pitch);
  return vec3_make(math_sin(fac_player_yaw) * cp, math_sin(fac_player_pitch), math_cos(fac_player_yaw) * cp);
}

void fac_view_reset() {
  fac_aim = 0.0f;
  fac_cam_zoom = 1.0f;
}

// The armour capacity: rule 1117 as the base plus rule 1118 per gear grade. It is 0 without wmode,
// and then fac_player_frame regenerates nothing.
float fac_member_bonus() {
  if (!wmode) return 0.0f;
  return (float)data_rules[1118] * (float)fac_gear_grade + (float)data_rules[1117];
}

// The slow values are 45 % of the full ones and are subtracted in proportion to fac_aim: a fully
// aimed run moves at 8.0 - 3.6 = 4.4. The bob rates are 2.3 times the speeds, so a stride covers
// the same ground at any pace.
void fac_walk_params(float* speed, float* aim_slow, float* bob, float* bob_slow) {
  bool run = input_keys[0x10] != 0;
  *speed = run ? 8.0f : 5.5f;
  *aim_slow = run ? 3.6f : 2.475f;
  *bob = run ? 18.4f : 12.65f;
  *bob_slow = run ? 8.28f : 5.6925f;
}

// Takes damage a from a source at (sx, sz). Armour absorbs first, and only the remainder is
// reduced by gear and reaches health: with 10 armour, a hit of 30 leaves 20 to go on.
void fac_damage_player(float a, float sx, float sz) {
  if (fac_state != 0) return;
  if (fac_coop_on && fac_revive_guard > 0.0f) return;
  // Reset even when the armour takes the whole hit, so continuous damage such as a hot floor holds
  // off regeneration.
  fac_since_hit = 0.0f;
  float dir = math_atan2(sx - fac_player_x, sz - fac_player_z);
  if (fac_armour > 0.0f) {
    float s = math_fmin(fac_armour, a);
    fac_armour -= s;
    fac_armour_flash = 1.0f;
    fac_hit_dir = dir;
    fac_hit_dir_time = 1.3f;
    snd_thump(0.0f, 0.25f, 1800.0f);
    if (fac_armour <= 0.0f) {
      fac_armour = 0.0f;
      snd_noise(0.35f, 900.0f, 5000.0f, 0.3f);
      snd_tone(700.0f, 180.0f, 0.3f, 0.25f, WAVEFORM_SQUARE);
    }
    a -= s;
    // A fully absorbed hit ends here, without the vignette, the shake or the hurt sounds.
    if (a <= 0.0f) return;
  }
  if (wmode) {
    int32_t g = item_gear_grade_stat(fac_gear_grade, 0);
    // The gear stat times rule 1121 is a percentage: 5 x 4 takes off 20 %. The floor at 0 keeps a
    // product above 100 from turning damage into healing.
    a *= math_fmax(0.0f, 1.0f - (float)g * (float)data_rules[1121] * 0.01f);
  }
  fac_health -= a;
  fx_vignette = math_fmin(1.0f, fx_vignette + 0.35f + 0.02f * a);
  cam_shake = math_fmin(1.0f, cam_shake + 0.15f);
  fac_hit_dir = dir;
  fac_hit_dir_time = 1.3f;
  snd_noise(0.12f, 900.0f, 200.0f, 0.25f);
  snd_tone(140.0f, 70.0f, 0.15f, 0.2f, WAVEFORM_SAW);
  if (fac_health <= 0.0f) {
    // A revive puts the player back where they fell.
    fac_spawn_x = fac_player_x;
    fac_spawn_z = fac_player_z;
    fac_health = 0.0f;
    // State 2 makes the check at the top drop later hits, so the fall is handled once even while a
    // trap keeps striking.
    fac_state = 2;
    fac_end_time = 0.0f;
    snd_tone(110.0f, 30.0f, 2.5f, 0.5f, WAVEFORM_SAW);
    snd_noise(1.2f, 80.0f, 400.0f, 0.3f);
  }
}

int32_t fac_test_auto_aim = 0;

// The auto-aim test seam: the view turns to the nearest living machine in sight, its middle.
// 1 when one is in sight.
static int32_t test_auto_aim() {
  Vec3 eye = fac_eye_pos();
  float best = 1e9f;
  int32_t n = math_imin(battle_unit_count, BATTLE_UNIT_SLOTS);
  for (int32_t i = 0; i < n; i++) {
    const Unit* u = &battle_units[i];
    if (!u->alive) continue;
    Vec3 mid = vec3_make(u->pos_x, 0.5f * fac_kind_height(u->kind), u->pos_z);
    Vec3 d = vec3_sub(mid, eye);
    float len = vec3_length(d);
    // The sight test comes last, so it runs only for machines nearer than the best so far. The
    // view is overwritten by each nearer one and ends on the nearest.
    if (len >= best || len < 0.5f || !fac_line_of_sight(eye.x, eye.z, eye.y, mid)) continue;
    best = len;
    fac_player_yaw = math_atan2(d.x, d.z);
    fac_player_pitch = math_clamp(math_atan2(d.y, math_sqrt(d.x * d.x + d.z * d.z)), -1.45f, 1.45f);
  }
  return best < 1e9f;
}

// Mouse look while the window is in front and the bug report form is closed.
static void mouse_look() {
  if (!plat_window_foreground() || ui_report_visible) return;
  input_cursor_clip(1);
  float zoom = fac_weapon_zoom(fac_weapon_slot);
  // Sensitivity falls as the aim rises, in step with the magnification: a zoom of 2 at full aim
  // halves 0.0023 to 0.00115 radians per unit of motion.
  float sens = 0.0023f / (1.0f + (zoom - 1.0f) * fac_aim);
  float dx, dy;
  input_mouse_look_motion(&dx, &dy);
  fac_player_yaw -= sens * dx;
  // 1.45 radians is about 83 degrees; stopping short of vertical keeps a horizontal part in the
  // view direction.
  fac_player_pitch = math_clamp(fac_player_pitch - sens * dy, -1.45f, 1.45f);
  // Under the seam the held button fires only at a machine in sight, so that a test holding it
  // down does not spend the rounds on walls.
  int32_t in_sight = fac_test_auto_aim ? test_auto_aim() : 1;
  fac_fire_held = input_keys[1] != 0 && in_sight;
  fac_aim_held = input_keys[2] != 0;
}

static void footstep(float old_phase, bool run) {
  if (fac_player_h > 0.0f) return;
  float a = math_sin(old_phase * 0.5f), b = math_sin(fac_bob_phase * 0.5f);
  // A step sounds when the sine of half the phase changes sign, once per 2 pi of phase or one full
  // head bob. Running at 18.4 gives about 2.9 steps a second.
  if ((a < 0.0f) == (b < 0.0f)) return;
  // Drawn from the general generator, not the level's, whose draw order has to stay the same on
  // every client. The one draw shifts all the step's sounds together.
  float r = rng_next();
  float foot = math_sin(fac_bob_phase * 0.25f) > 0.0f ? 1.0f : 0.0f;
  snd_tone(85.5f + 19.0f * r + 7.6f * foot, 45.0f, 0.09f, run ? 0.28f : 0.2f, WAVEFORM_SINE);
  int32_t cx = fac_walk_cell(fac_player_x), cz = fac_walk_cell(fac_player_z);
  // The walkable test must come first: it also rejects cells outside the grid, which would index
  // past fac_room_grid.
  bool room = fac_cell_walkable(cx, cz) && fac_room_grid[cz * FAC_GRID + cx] != 0;
  float cutoff = (room ? 2200.0f : 1300.0f) * (0.9f + 0.2f * r + 0.08f * foot);
  snd_noise(0.07f, cutoff, 350.0f, run ? 0.14f : 0.1f);
  if (room)
    snd_tone(1530.0f + 340.0f * r + 136.0f * foot, 1440.0f + 320.0f * r + 128.0f * foot, 0.06f, run ? 0.035f : 0.025f,
             WAVEFORM_SINE);
}

// One frame of the player. The look comes before the move vector so that walking follows this
// frame's yaw, and the aim before the step because it slows it.
void fac_player_frame(float dt) {
  float W, Wa, B, Ba;
  fac_walk_params(&W, &Wa, &B, &Ba);
  bool run = input_keys[0x10] != 0;
  // Armour: regenerates after a quiet spell, up to the capacity.
  fac_armour_flash = math_fmax(0.0f, fac_armour_flash - 3.0f * dt);
  fac_since_hit += dt;
  float capacity = fac_member_bonus();
  // Rule 1119 counts tenths of a second: 30 means 3 s without a hit. Rule 1120 is the armour
  // regained per second.
  if (fac_since_hit * 10.0f > (float)data_rules[1119] && fac_armour < capacity) {
    if (fac_armour <= 0.0f) snd_tone(260.0f, 780.0f, 0.45f, 0.1f, WAVEFORM_SQUARE);
    fac_armour = math_fmin(capacity, fac_armour + (float)data_rules[1120] * dt);
  }
  if (input_raw_registered == 0) input_raw_register();
  mouse_look();
  // Cleared even when mouse_look returned early, so motion made while the window was behind or the
  // form open does not turn the view later.
  input_raw_dx = 0;
  input_raw_dy = 0;
  // The move vector from W, S, A, D.
  float sy = math_sin(fac_player_yaw), cy = math_cos(fac_player_yaw);
  float mx = 0.0f, mz = 0.0f;
  if (input_keys[0x57]) mx += sy, mz += cy;
  if (input_keys[0x53]) mx -= sy, mz -= cy;
  // Sideways is the forward vector turned by 90 degrees: at yaw 0, facing +z, A moves towards +x
  // and D towards -x.
  if (input_keys[0x41]) mx += cy, mz -= sy;
  if (input_keys[0x44]) mx -= cy, mz += sy;
  // Aim: the right button raises the weapon to the eye (not a melee weapon).
  bool melee = fac_weapon_slot >= 0 && fac_weapon_slot < ITEM_TYPE_COUNT && data_item_types[fac_weapon_slot].item_class == 3;
  float old_aim = fac_aim;
  if (fac_aim_held && !melee)
    fac_aim = math_fmin(1.0f, fac_aim + 6.0f * dt);
  else
    fac_aim = math_fmax(0.0f, fac_aim - 7.0f * dt);
  // Clicks once as the aim crosses one half, higher in pitch when rising than when falling.
  if ((old_aim < 0.5f) != (fac_aim < 0.5f)) snd_click(0.0f, fac_aim > old_aim ? 1300.0f : 900.0f, 0.2f);
  float zoom = fac_weapon_zoom(fac_weapon_slot);
  // Smoothstep eases the zoom at both ends: an aim of 0.25 gives 0.156, so a zoom of 2 shows as
  // about 1.16.
  float s = fac_aim * fac_aim * (3.0f - 2.0f * fac_aim);
  fac_cam_zoom = 1.0f + (zoom - 1.0f) * s;
  // Walking: x then z, so the player slides along walls and boxes.
  float len = math_sqrt(mx * mx + mz * mz);
  if (len > 0.01f) {
    // Dividing by the vector's length keeps a diagonal, whose length is about 1.41, no faster than
    // a straight walk.
    float step = (W - fac_aim * Wa) * dt / len;
    float nx = fac_player_x + mx * step;
    if (fac_player_fits(nx, fac_player_z, fac_player_h)) fac_player_x = nx;
    float nz = fac_player_z + mz * step;
    // Tested with the x just accepted, so the final pair is itself a tested position and a corner
    // cannot be cut.
    if (fac_player_fits(fac_player_x, nz, fac_player_h)) fac_player_z = nz;
    float old_phase = fac_bob_phase;
    fac_bob_phase += (B - fac_aim * Ba) * dt;
    footstep(old_phase, run);
  } else {
    fac_bob_phase *= 0.9f;
  }
  // Gravity and landing.
  fac_player_vy += -14.0f * dt;
  // Gravity acts on the ground too; the clamp below cancels it each frame.
  fac_player_h += fac_player_vy * dt;
  if (fac_player_h <= 0.0f) {
    // Only a landing faster than 5 units a second thuds, which from rest is a fall of about 0.9
    // units.
    if (fac_player_vy < -5.0f) {
      snd_tone(80.0f, 40.0f, 0.14f, 0.3f, WAVEFORM_SINE);
      snd_noise(0.1f, 1500.0f, 300.0f, 0.14f);
    }
    fac_player_h = 0.0f;
    fac_player_vy = 0.0f;
  }
  // Timers.
  fac_fire_delay -= dt;
  fac_weapon_kick -= 6.0f * dt;
  // The proportional part fades the kick quickly, and the small constant part brings it to exactly
  // 0 rather than ever closer to it.
  fac_recoil_kick = math_fmax(0.0f, fac_recoil_kick - 9.0f * fac_recoil_kick * dt - 0.02f * dt);
  fac_notice_time = math_fmax(0.0f, fac_notice_time - dt);
  fac_hit_marker = math_fmax(0.0f, fac_hit_marker - dt);
  fac_hit_dir_time = math_fmax(0.0f, fac_hit_dir_time - dt);
}

// Where in its cycle a trap is: 7 s for a crusher gate, 4.5 s for the others.
static float trap_cycle(const FacTrap* t) {
  return math_fmod(game_time + t->phase, t->kind == FAC_TRAP_GATE ? 7.0f : 4.5f);
}

// How far the gate is shut, 0 to 1, at c seconds into its cycle: it closes from 4.2 to 4.8, holds
// until 6.3 and is open again at 7. At 4.5 it is half shut.
static float gate_closed(float c) {
  if (c < 4.2f) return 0.0f;
  if (c < 4.8f) return (c - 4.2f) / 0.6f;
  if (c < 6.3f) return 1.0f;
  return 1.0f - (c - 6.3f) / 0.7f;
}

void fac_update_traps(float dt) {
  static const float DX[4] = {1.0f, -1.0f, 0.0f, 0.0f}, DZ[4] = {0.0f, 0.0f, 1.0f, -1.0f};
  for (int32_t i = 0; i < fac_trap_count; i++) {
    FacTrap* t = &fac_traps[i];
    float c = trap_cycle(t);
    // The trap's rectangle is widened by 0.2 for the body, and feet 1.2 or more above the floor
    // clear it.
    bool on = math_fabs(fac_player_x - t->x) < t->half_x + 0.2f && math_fabs(fac_player_z - t->z) < t->half_z + 0.2f &&
              fac_player_h < 1.2f;
    if (t->kind == FAC_TRAP_HOT_FLOOR) {
      // Floor and jets deal damage per second, hence dt; the gate below deals a fixed amount per
      // strike.
      if (on) fac_damage_player(30.0f * dt, t->x, t->z);
    } else if (t->kind == FAC_TRAP_JETS) {
      if (c >= 1.6f) continue;
      int32_t d = t->param & 3;
      float L = d < 2 ? t->half_x : t->half_z;
      // The jet starts at the end it blows away from: for direction 1 (-x) that is t->x + L, and
      // the flame runs 2 L from there.
      float ex = t->x - L * DX[d], ez = t->z - L * DZ[d];
      for (int32_t k = 0; k < 2; k++) {
        float r = rng_next();
        float r2 = rng_next();
        // The height scatter grows with r, the distance along the jet, so the flame widens like a
        // cone: with L = 4 it reaches 0.6 either way at the far end.
        fac_particle_burst(10, ex + 2.0f * r * L * DX[d], 1.2f + (r2 - 0.5f) * r * 0.3f * L, ez + 2.0f * r * L * DZ[d]);
      }
      if (on) fac_damage_player(35.0f * dt, t->x, t->z);
      // The cycle's start is recognised without stored state: a window of one and a half frames
      // cannot be stepped over at a steady frame rate.
      if (c < 1.5f * dt) snd_noise(1.5f, 200.0f, 1400.0f, 0.35f * fac_sound_falloff(t->x, t->z));
    } else if (t->kind == FAC_TRAP_GATE) {
      float k = gate_closed(c);
      bool closed = k > 0.55f;
      // A top of 7 makes the box an obstacle for fac_is_free, and 0 lets bodies through. With the
      // 0.55 threshold the gate blocks from about 4.53 to 6.62 s of its cycle.
      if (t->box >= 0 && t->box < fac_box_count) fac_boxes[t->box].top = closed ? 7.0f : 0.0f;
      // Warning beeps every 0.4 s of game time, during the 0.8 s before the gate starts to move.
      if (c > 3.4f && c < 4.2f && math_fmod(game_time, 0.4f) < 1.5f * dt) {
        float gain = fac_sound_falloff(t->x, t->z);
        if (gain > 0.3f) snd_tone(880.0f, 880.0f, 0.12f, 0.12f * gain, WAVEFORM_SQUARE);
      }
      if (!closed) continue;
      if (on) {
        fac_damage_player(40.0f, t->x, t->z);
        // Pushed out of the gate's line, to the side the player stands on.
        if (t->param == 1)
          fac_player_x += fac_player_x < t->x ? -0.5f : 0.5f;
        else
          fac_player_z += fac_player_z < t->z ? -0.5f : 0.5f;
      }
      // The player was handled above on every machine running the game; only the host goes on to
      // hurt and move the enemies.
      if (!fac_is_host()) continue;
      for (int32_t u = 0; u < battle_unit_count && u < BATTLE_UNIT_SLOTS; u++) {
        Unit* m = &battle_units[u];
        if (!m->alive) continue;
        if (math_fabs(m->pos_x - t->x) >= t->half_x + 0.3f || math_fabs(m->pos_z - t->z) >= t->half_z + 0.3f) continue;
        m->hp -= 60;
        if (m->hp > 0) {
          if (t->param == 1)
            m->pos_x += m->pos_x < t->x ? -0.6f : 0.6f;
          else
            m->pos_z += m->pos_z < t->z ? -0.6f : 0.6f;
          // The push takes no account of walls or boxes, so the position is put right afterwards.
          fac_unstick_unit(m);
        } else {
          fac_kill_enemy(u);
        }
      }
    }
  }
}

static int32_t jets_firing_at(float x, float z) {
  for (int32_t i = 0; i < fac_trap_count; i++) {
    const FacTrap* t = &fac_traps[i];
    if (t->kind != FAC_TRAP_JETS) continue;
    // A light does not record its trap, so the two are matched by position: a jets light must lie
    // within 0.1 of the trap's centre to burn with it.
    if (math_fabs(t->x - x) + math_fabs(t->z - z) < 0.1f && trap_cycle(t) < 1.6f) return 1;
  }
  return 0;
}

// Chooses and modulates the lights for the renderer. The work arrays are static, so calls must not
// overlap.
void fac_pick_lights() {
  // Candidates within 36 units, sorted by distance plus 14 when a wall stands between.
  static int32_t cand[FAC_LEVEL_LIGHTS_MAX];
  static float key[FAC_LEVEL_LIGHTS_MAX];
  int32_t n = 0;
  for (int32_t i = 0; i < fac_level_light_count && i < FAC_LEVEL_LIGHTS_MAX; i++) {
    const FacLevelLight* l = &fac_level_lights[i];
    float dx = l->x - fac_player_x, dz = l->z - fac_player_z;
    float d = math_sqrt(dx * dx + dz * dz);
    if (d > 36.0f) continue;
    float k = d;
    for (int32_t s = 1; s <= 11; s++) {
      float f = (float)s / 12.0f;
      // Eleven points between player and light are sampled and the penalty is added at most once.
      // A light 10 units away behind a wall ranks as 24, after an open one at 20.
      if (fac_cell_blocked(fac_player_x + dx * f, fac_player_z + dz * f)) {
        k += 14.0f;
        break;
      }
    }
    int32_t j = n++;
    // Insertion sort as candidates arrive; the strict comparison keeps equal keys in table order.
    while (j > 0 && key[j - 1] > k) {
      cand[j] = cand[j - 1];
      key[j] = key[j - 1];
      j--;
    }
    cand[j] = i;
    key[j] = k;
  }
  // Leaves up to two places of the list's capacity unused while effect lights exist, one for each
  // of the first two.
  int32_t used = math_imin(n, FAC_PICKED_LIGHTS_MAX - math_imin(fx_light_count, 2));
  float t = game_time;
  for (int32_t j = 0; j < used; j++) {
    int32_t i = cand[j];
    const FacLevelLight* l = &fac_level_lights[i];
    FacLight* o = &fac_picked_lights[j];
    o->x = l->x;
    o->y = l->y;
    o->z = l->z;
    o->radius = l->radius;
    o->r = l->r;
    o->g = l->g;
    o->b = l->b;
    float base = l->intensity, fj = (float)j, fi = (float)i, e = base;
    switch (l->kind) {
      case FAC_LIGHT_FLICKER: e = math_sin(2.0f * fj + 7.3f * t) * math_sin(fj + 31.0f * t) > -0.2f ? base : 0.15f * base; break;
      case FAC_LIGHT_BREATHE: e = (0.7f + 0.3f * math_sin(fj + 3.0f * t)) * base; break;
      case FAC_LIGHT_FURNACE: e = (0.8f + 0.2f * math_sin(11.0f * t) * math_sin(5.1f * t)) * base; break;
      case FAC_LIGHT_PULSE: e = (0.55f + 0.45f * math_sin(1.6f * fj + 4.0f * t)) * base; break;
      case FAC_LIGHT_SPARK: e = math_sin(3.7f * fi + 23.0f * t) * math_sin(fi + 7.1f * t) > 0.55f ? 1.6f * base : 0.08f * base; break;
      case FAC_LIGHT_JETS:
        // A jets light ignores its stored intensity: 7 to 10, redrawn on each call, while the trap
        // blows, and dark otherwise.
        if (jets_firing_at(l->x, l->z)) {
          float r = rng_next();
          e = 7.0f + 3.0f * r;
        } else {
          e = 0.0f;
        }
        break;
      default: break;
    }
    o->intensity = e;
  }
  fac_lights = fac_picked_lights;
  fac_light_count = used;
}
