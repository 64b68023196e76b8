// The landing intro that opens a battle (the squad walks out of the dropship to its cells) and
// the deployment phase in which the player rearranges the squad on the near rows before the
// first orders.
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "battle/battle.h"
#include "battle/duel.h"
#include "ui/hud.h"
#include "ui/ui.h"
#include "battle/grid.h"
#include "battle/start.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "ui/notify.h"
#include "world/encounter.h"

float battle_intro_timer = 0.0f;
int32_t battle_intro_ship = 0;
int32_t battle_deploy_phase = 0;
int32_t battle_deploy_grab = -1;
int32_t battle_deploy_pick = -1;
int32_t battle_deploy_press_x = 0, battle_deploy_press_y = 0;
int32_t battle_deploy_dragged = 0;

// The banners a battle's start raised while the landing intro hid the battle, and the banner's
// seconds: they wait for the intro to end or be cut short.
static const char16_t* s_start_center = nullptr;
static const char16_t* s_start_banner = nullptr;
static float s_start_seconds = 0.0f;

static const float INTRO_LENGTH = 11.2f;
static const float RUMBLE_PERIOD = 0.15f;
static const float RAMP_OPENS = 4.3f;
static const float ARENA_TOUCH_DOWN = 10.3f;  // the craft settles in the duel arena
static const float ARENA_TRAILS_END = 10.4f;
static const float PUFF_DELAY = 1.0f;         // a dropped soldier lands this long after its line-up time
static const float DUST_HEIGHT = 5.0f;        // the craft raises dust below this height
static const float WALK_SPEED = 2.2f;
static const float STRIDE = 0.55f;            // distance walked per footstep

// Whether the intro clock passed the time mark during this frame.
static bool passed(float before, float now, float mark) { return before < mark && now >= mark; }

// count dust particles kicked outward from (x, z) between r0 and r1 units away. The draws come
// from the cosmetic generator, five per particle in this order: direction, distance, speed,
// rise, size; the game's sequence stays the same however long the intro was watched.
static void dust_ring(float x, float z, int32_t count, float r0, float r1, float speed) {
  for (int32_t k = 0; k < count; k++) {
    float a = MATH_TWO_PI * rng_fx_next();
    float r = r0 + (r1 - r0) * rng_fx_next();
    float v = speed * (0.5f + rng_fx_next());
    float rise = 0.2f + 0.6f * rng_fx_next();
    float size = 0.3f + 0.25f * rng_fx_next();
    float sa = math_sin(a), ca = math_cos(a);
    float px = x + r * sa, pz = z + r * ca;
    float pos[3] = {px, bmap_ground_height(px, pz) + 0.1f, pz};
    float vel[3] = {v * sa, rise, v * ca};
    fx_particle_add(pos, vel, 1.3f, size, 0.55f, 0.5f, 0.42f, 0.0f, -0.05f);
  }
}

// The arena craft's smoke trail: two dark puffs a frame at its hull, three draws each.
static void craft_trail() {
  float x = cam_craft_pose[1], y = cam_craft_pose[0] + 1.25f, z = cam_craft_pose[2];
  for (int32_t k = 0; k < 2; k++) {
    float ox = 0.8f * (rng_fx_next() - 0.5f);
    float oz = 0.8f * (rng_fx_next() - 0.5f);
    float size = 0.35f + 0.2f * rng_fx_next();
    float pos[3] = {x + ox, y, z + oz};
    float vel[3] = {0.0f, 0.3f, 0.0f};
    fx_particle_add(pos, vel, 1.8f, size, 0.24f, 0.23f, 0.22f, 0.0f, -0.1f);
  }
}

// The arena craft touches down: a long noise burst, a low saw, a camera shake, a flash (only
// into a free light slot: a full pool would draw the game's generator) and a ring of dust.
static void craft_touch_down() {
  float x = cam_craft_pose[1], z = cam_craft_pose[2];
  snd_noise(1.1f, 700.0f, 90.0f, 0.7f);
  snd_tone(70.0f, 30.0f, 0.9f, 0.4f, WAVEFORM_SAW);
  cam_shake = 1.0f;
  if (fx_light_count < FX_LIGHTS) {
    Vec3 p = vec3_make(x, bmap_ground_height(x, z) + 0.6f, z);
    fx_light_add(&p, 0.7f, 1.0f, 0.75f, 0.5f, 8.0f, 10.0f);
  }
  dust_ring(x, z, 40, 1.0f, 3.0f, 3.0f);
}

// A dropped soldier lands: a short thud of noise and ten dust particles around it.
static void landing_puff(const Unit* u) {
  snd_noise(0.3f, 1200.0f, 150.0f, 0.3f);
  dust_ring(u->pos_x, u->pos_z, 10, 0.1f, 0.5f, 1.2f);
}

// Where soldier i stands t seconds after its line-up time: out of the hatch at depth -2, down
// the ramp to the row in front of the craft, then to its cell; a footstep at every stride of
// the way walked since the last frame (dt ago).
static void walk_out(Unit* u, int32_t i, float t, float dt) {
  float sx = (i & 1) ? 12.75f : 12.25f, sz = -2.0f;
  float rx = ((float)i - 1.5f) * 0.3f + 12.5f, rz = 0.0f;
  float cx = (float)u->cell_x + 0.5f, cz = (float)u->cell_y + 0.5f;
  float d1 = math_sqrt((rx - sx) * (rx - sx) + (rz - sz) * (rz - sz));
  float d2 = math_sqrt((cx - rx) * (cx - rx) + (cz - rz) * (cz - rz));
  float s = t * WALK_SPEED;
  float px, pz, tx, tz;
  if (s < d1) {
    float k = s / math_fmax(d1, 0.001f);
    px = sx + (rx - sx) * k, pz = sz + (rz - sz) * k, tx = rx, tz = rz;
  } else if (s < d1 + d2) {
    float k = (s - d1) / math_fmax(d2, 0.001f);
    px = rx + (cx - rx) * k, pz = rz + (cz - rz) * k, tx = cx, tz = cz;
  } else {
    u->pos_x = cx, u->pos_z = cz;
    u->move_blend = 0.0f;
    return;
  }
  float before = (t - dt) * WALK_SPEED;
  if (before >= 0.0f && math_floor_int(s / STRIDE) != math_floor_int(before / STRIDE)) {
    snd_noise(0.05f, 500.0f, 200.0f, 0.15f);
  }
  u->facing = u->facing_target = math_atan2(tx - px, tz - pz);
  u->pos_x = px, u->pos_z = pz;
  u->move_blend = 1.0f;
}

void battle_landing_intro(float dt) {
  if (battle_intro_timer <= 0.0f) return;
  float before = battle_intro_timer;
  battle_intro_timer += dt;
  float now = battle_intro_timer;
  cam_intro_pose(now);
  if (math_floor_int(before / RUMBLE_PERIOD) != math_floor_int(now / RUMBLE_PERIOD)) {
    snd_voice_start(WAVEFORM_SINE, 58.0f, 55.0f, 0.19f, 0.2f, 0.0f, 0.0f, 0.02f);
    snd_voice_start(WAVEFORM_SAW, 87.0f, 86.0f, 0.17f, 0.12f, 500.0f, 500.0f, 0.02f);
    snd_voice_start(WAVEFORM_HISS, 0.0f, 0.0f, 0.16f, 0.1f, 200.0f, 200.0f, 0.02f);
  }
  if (cam_craft_pose[0] < DUST_HEIGHT) dust_ring(cam_craft_pose[1], cam_craft_pose[2], 3, 1.5f, 4.0f, 1.5f);
  if (battle_lineup_mode) {
    // The pod landing: the soldiers drop onto their cells one after another.
    if (battle_score_mode) {
      if (now < ARENA_TRAILS_END) craft_trail();
      if (passed(before, now, ARENA_TOUCH_DOWN)) craft_touch_down();
    }
    for (int32_t i = 0; i < battle_squad_count && i < BATTLE_UNIT_SLOTS; i++) {
      const Unit* u = &battle_units[i];
      if (u->alive && passed(before, now, unit_lineup_offset(i) + PUFF_DELAY)) landing_puff(u);
    }
  } else {
    if (passed(before, now, RAMP_OPENS)) {
      snd_noise(0.5f, 800.0f, 200.0f, 0.3f);
      snd_tone(120.0f, 70.0f, 0.5f, 0.2f, WAVEFORM_SAW);
    }
    for (int32_t i = 0; i < battle_squad_count && i < BATTLE_UNIT_SLOTS; i++) {
      Unit* u = &battle_units[i];
      if (!u->alive) continue;
      float t = now - unit_lineup_offset(i);
      if (t >= 0.0f) walk_out(u, i, t, dt);
    }
  }
  if (now > INTRO_LENGTH) battle_end_intro();
}

void battle_end_intro() {
  if (battle_intro_timer <= 0.0f) return;
  for (int32_t i = 0; i < battle_squad_count && i < BATTLE_UNIT_SLOTS; i++) {
    Unit* u = &battle_units[i];
    u->pos_x = (float)u->cell_x + 0.5f;
    u->pos_z = (float)u->cell_y + 0.5f;
    u->move_blend = 0.0f;
  }
  battle_intro_timer = 0.0f;
  battle_intro_ship = 0;
  battle_lineup_mode = 0;
  // The start's own banners, which the intro hid, come first: the turn's banner follows the
  // start's centre banner once that has had its time.
  bool start_banners = battle_start_banners_show();
  const char16_t* turn = data_text + (battle_deploy_phase ? 21668 : 13531);
  if (battle_duel) duel_announce_stances(battle_duel == 2 || battle_duel == 5);
  else if (start_banners) ui_show_center_banner_next(turn);
  else ui_show_center_banner(turn);
  snd_tone(330.0f, 660.0f, 0.25f, 0.15f, 0);
}

void battle_start_banners(const char16_t* center, const char16_t* banner, float seconds) {
  s_start_center = center, s_start_banner = banner, s_start_seconds = seconds;
  if (battle_intro_timer <= 0.0f) battle_start_banners_show();
}

bool battle_start_banners_show() {
  if (!s_start_center && !s_start_banner) return false;
  if (s_start_center) ui_show_center_banner(s_start_center);
  if (s_start_banner) {
    ui_show_banner(s_start_banner);
    ui_banner_time = s_start_seconds;
  }
  battle_start_banners_drop();
  return true;
}

void battle_start_banners_drop() {
  s_start_center = s_start_banner = nullptr;
  s_start_seconds = 0.0f;
}

int32_t battle_deploy_allowed() {
  if (battle_duel || battle_special_mode || battle_auto_play || battle_hold_state() || battle_obj == 13) return 0;
  if (battle_retry_save.ship_engagement && battle_retry_save.valid && battle_is_auto == 0 && world_encounter_kind == 4) {
    return 0;
  }
  if (!wmode) return 1;
  int32_t k = world_encounter_kind;
  int32_t kind_ok = k == 1 || k == 2 || k == 6 || k == 9 || k == 12 || k == 15;
  return kind_ok && profile_level() > 11;
}

int32_t battle_is_deploy_cell(int32_t x, int32_t y) {
  return x >= 9 && x <= 16 && y >= 0 && y <= 2 && bmap_in_bounds(x, y) && bmap_cell_kind(x, y) == 0;
}

void battle_place_unit(int32_t unit, int32_t x, int32_t y) {
  if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return;
  Unit* u = &battle_units[unit];
  u->cell_x = u->dest_x = x;
  u->cell_y = u->dest_y = y;
  u->pos_x = (float)x + 0.5f;
  u->pos_z = (float)y + 0.5f;
}

static int32_t squad_unit_at(int32_t x, int32_t y) {
  for (int32_t i = 0; i < battle_squad_count && i < BATTLE_UNIT_SLOTS; i++) {
    const Unit* u = &battle_units[i];
    if (u->alive && u->side == 0 && u->cell_x == x && u->cell_y == y) return i;
  }
  return -1;
}

static int32_t any_unit_at(int32_t x, int32_t y) {
  for (int32_t i = 0; i < battle_unit_count && i < BATTLE_UNIT_SLOTS; i++) {
    const Unit* u = &battle_units[i];
    if (u->alive && ((u->cell_x == x && u->cell_y == y) || (u->dest_x == x && u->dest_y == y))) return i;
  }
  return -1;
}

int32_t battle_deploy_move(int32_t x, int32_t y) {
  int32_t p = battle_deploy_pick;
  if (!battle_deploy_phase || p < 0 || p >= battle_squad_count || !battle_is_deploy_cell(x, y)) return 0;
  Unit* u = &battle_units[p];
  if (u->cell_x == x && u->cell_y == y) return 0;
  int32_t other = squad_unit_at(x, y);
  if (other < 0 && any_unit_at(x, y) < 0) {
    battle_place_unit(p, x, y);
  } else if (other >= 0 && battle_is_deploy_cell(u->cell_x, u->cell_y)) {
    int32_t ox = u->cell_x, oy = u->cell_y;
    battle_place_unit(p, x, y);
    battle_place_unit(other, ox, oy);
  } else {
    return 0;
  }
  battle_update_vision();
  return 1;
}

static void good_sound() { snd_tone(500.0f, 1200.0f, 0.12f, 0.15f, 0); }
static void bad_sound() { snd_tone(160.0f, 120.0f, 0.1f, 0.15f, 2); }

int32_t battle_deploy_done_under_pointer() {
  float bx, by, bw, bh;
  ui_deploy_done_rect(&bx, &by, &bw, &bh);
  return ui_pointer_on_control_px(bx, by, bw, bh);
}

void battle_deploy_press() {
  if (!battle_deploy_phase) return;
  if (battle_deploy_done_under_pointer()) {
    battle_deploy_finish();
    return;
  }
  int32_t x = battle_hover_x, y = battle_hover_y;
  if (x < 0 || y < 0) return;
  int32_t s = squad_unit_at(x, y);
  if (s >= 0) {
    battle_deploy_grab = s;
    battle_deploy_press_x = mouse_x, battle_deploy_press_y = mouse_y;
    battle_deploy_dragged = 0;
    return;
  }
  if (battle_deploy_pick >= 0) {
    if (battle_deploy_move(x, y)) {
      battle_deploy_pick = -1;
      good_sound();
    } else {
      bad_sound();
    }
  }
}

void battle_deploy_release() {
  int32_t g = battle_deploy_grab;
  battle_deploy_grab = -1;
  battle_deploy_dragged = 0;
  if (!battle_deploy_phase || g < 0 || g >= battle_squad_count) return;
  int32_t dx = mouse_x - battle_deploy_press_x, dy = mouse_y - battle_deploy_press_y;
  if (dx * dx + dy * dy >= 37) {  // a drag
    battle_deploy_pick = g;
    int32_t x = battle_hover_x, y = battle_hover_y;
    if (battle_deploy_move(x, y)) {
      battle_deploy_pick = -1;
      good_sound();
    } else {
      Unit* u = &battle_units[g];
      battle_place_unit(g, u->cell_x, u->cell_y);
      if (!(x == u->cell_x && y == u->cell_y)) bad_sound();
      battle_deploy_pick = -1;
    }
    return;
  }
  if (battle_deploy_pick == g) {
    battle_deploy_pick = -1;
  } else if (battle_deploy_pick >= 0) {
    if (battle_deploy_move(battle_units[g].cell_x, battle_units[g].cell_y)) {
      battle_deploy_pick = -1;
      good_sound();
    }
  } else {
    battle_deploy_pick = g;
    battle_selected_unit = g;
    snd_tone(800.0f, 900.0f, 0.05f, 0.1f, 2);
  }
}

void battle_deploy_finish() {
  if (!battle_deploy_phase) return;
  battle_deploy_phase = 0;
  battle_deploy_pick = -1;
  for (int32_t i = 0; i < battle_squad_count; i++) {
    if (battle_units[i].alive && battle_units[i].side == 0) {
      battle_selected_unit = i;
      break;
    }
  }
  ui_show_center_banner(data_text + 13531);
  snd_tone(330.0f, 660.0f, 0.25f, 0.15f, 0);
}
