// A factory run: the start from a site record (or the co-operative start), the reset of every
// run value, the factory's frame step by step, and the leave that reports the result to the
// server once per site, composes the result notice and may cost the sent soldier's life.
#include "factory/run.h"

#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/log.h"
#include "app/save_files.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/rules.h"
#include "data/tables.h"
#include "factory/fight.h"
#include "factory/level.h"
#include "factory/player.h"
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/profile_msgs.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/goals.h"
#include "world/server_lists.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "ui/report.h"
#include "worldui/poi_dialog.h"

SiteSession fac_site_session;
int32_t world_site_member = -1;
int32_t fac_variant = 0;
int32_t fac_difficulty = 1;
int32_t fac_surv = 0;
int32_t fac_surv_waves[10];
int32_t fac_surv_start_wave = 0;
int32_t fac_waves_cleared = 0;
int32_t fac_kills = 0;
int32_t fac_reported = 0;
uint8_t fac_next_net_id = 0;
int32_t fac_keys_found = 0;
int32_t fac_map = 0;
int32_t fac_wave = 0;
int32_t fac_wave_count = 6;
float fac_wave_delay = 58.0f;
float fac_wave_time = 0.0f, fac_level_time = 0.0f;
int32_t fac_boss_slot = -1;
int32_t fac_boss_alarm = 0;
int32_t fac_bfs_key = -1;
int32_t fac_group_alive[8];
float fac_switch_timer = 0.0f, fac_lower_timer = 0.0f, fac_damage_timer = 0.0f;
int32_t fac_best_exit_dist = 0, fac_start_exit_dist = 0;
char16_t fac_result_text[FAC_RESULT_UNITS];

static const char16_t* cat(int32_t slot) { return catalog_text[slot]; }

static void set_notice(const char16_t* text, float seconds) {
  wstr_copy_bounded(fac_notice_text, fac_notice_text + FAC_NOTICE_UNITS, text);
  fac_notice_time = seconds;
}

static int32_t member_valid(int32_t m) { return m >= 0 && m < squad_count && m < SQUAD_ROSTER_MAX; }

// ---- the start ----

void fac_start_from_lobby() {
  const SiteSession* s = &fac_site_session;
  fac_variant = s->online ? 1 : 2;
  fac_difficulty = s->online && s->kind != 2 ? math_imin(4, math_imax(1, s->bits >> 5)) : 1;
  int32_t weapon = member_valid(world_site_member) ? squad_roster[world_site_member].weapon : 4;
  fac_start_level(s->seed, weapon);
  if (s->kind == 2) {
    fac_surv = 1;
    fac_variant = 1;
    fac_surv_waves[0] = math_imax(1, fac_surv_start_wave);
    fac_wave_count = 250;
    for (int32_t i = 0; i < fac_pickup_count; i++)
      if (fac_pickups[i].kind == FAC_PICKUP_KEY) fac_pickups[i].taken = 1;
    fac_key_count = 0;
    set_notice(cat(2446), 5.0f);
  }
  fac_rival_reset();
}

// The rounds a weapon enters the level with, by its class.
static int32_t start_rounds(int32_t item) {
  int32_t cls = data_item_types[item].item_class;
  return cls == 1 ? 24 : cls == 2 ? 12 : 90;
}

void fac_start_level(uint32_t seed, int32_t weapon) {
  fac_mode_begin(FAC_MODE_FACTORY);  // keeps the state we came from; saves and clears the battle counts
  game_state = fac_return_state;     // FAC comes last, once the level stands
  fac_generate_level(seed);
  // The centre of the start room, facing the first open side.
  const FacRoom* st = &fac_rooms[fac_start_room];
  fac_player_x = fac_cell_to_world(st->cx);
  fac_player_z = fac_cell_to_world(st->cz);
  fac_player_h = 0.0f;
  fac_player_vy = 0.0f;
  fac_player_pitch = 0.0f;
  fac_player_yaw = MATH_HALF_PI;
  static const int32_t DX[4] = {1, -1, 0, 0}, DZ[4] = {0, 0, 1, -1};
  for (int32_t d = 0; d < 4; d++)
    if (fac_cell_walkable(st->cx + 2 * DX[d], st->cz + 2 * DZ[d])) {
      fac_player_yaw = math_atan2((float)DX[d], (float)DZ[d]);
      break;
    }
  fac_bob_phase = 0.0f;
  // Armour from the sent soldier's gear online.
  fac_gear_grade = wmode && member_valid(world_site_member) ? squad_gear_grades[world_site_member] : 0;
  fac_armour_capacity = fac_member_bonus();
  fac_armour = fac_armour_capacity;
  fac_since_hit = 0.0f;
  fac_armour_flash = 0.0f;
  for (int32_t i = 0; i < FX_MUZZLE_SLOTS; i++) fx_muzzle_slots[i].shots = 0;
  fac_health = 100.0f;
  fac_boss_slot = -1;
  fac_switch_timer = fac_lower_timer = 0.0f;
  fac_exit_found = 0;
  fac_surv = 0;
  fac_map = 1;
  fac_fire_held = 0;
  fac_keys_found = 0;
  fac_boss_alarm = 0;
  fac_boss_exposed = 0;
  fac_wave = 0;
  fac_wave_count = 6;
  fac_state = 0;
  fac_waves_cleared = 0;
  fac_kills = 0;
  fac_wave_delay = 58.0f;
  fac_wave_time = fac_level_time = 0.0f;
  fac_bfs_key = -1;
  fac_end_time = 0.0f;
  fac_weapon_ready = 0.0f;
  fac_weapon_kick = 0.0f;
  int32_t cx = fac_walk_cell(fac_player_x), cz = fac_walk_cell(fac_player_z);
  fac_best_exit_dist = fac_start_exit_dist = fac_cell_walkable(cx, cz) ? fac_exit_dist[cz * FAC_GRID + cx] : 255;
  fac_damage_timer = 0.0f;
  for (int32_t i = 0; i < 8; i++) fac_group_alive[i] = 0;
  // One weapon in hand.
  for (int32_t i = 0; i < FAC_ITEMS; i++) fac_ammo[i] = 0;
  int32_t item = weapon >= 0 && weapon < FAC_ITEMS && weapon < ITEM_TYPE_COUNT && item_is_stockable(weapon) ? weapon : 4;
  fac_carried[0] = item;
  fac_carried_count = 1;
  fac_weapon_slot = item;
  fac_ammo[item] = start_rounds(item);
  fac_focus_pickup = -1;
  fac_fire_delay = 0.0f;
  // Each flame-jet trap lights its corridor while it fires.
  for (int32_t i = 0; i < fac_trap_count; i++)
    if (fac_traps[i].kind == FAC_TRAP_JETS)
      fac_add_light(fac_traps[i].x, 1.2f, fac_traps[i].z, 7.0f, 1.0f, 0.45f, 0.1f, 0.0f, FAC_LIGHT_JETS);
  fac_spawn_x = fac_player_x;
  fac_spawn_z = fac_player_z;
  fac_next_net_id = 0;
  fac_revive_guard = 0.0f;
  fx_light_count = fx_tracer_count = fx_text_count = fx_particle_count = 0;
  fac_light_count = 0;
  battle_seen[0] = 1;  // the battle's fog pass reads the factory as seen
  fac_noise_timer = 0.0f;
  game_state = FAC;
  set_notice(cat(2386), 5.0f);
  snd_tone(90.0f, 50.0f, 2.5f, 0.5f, WAVEFORM_SAW);
  snd_noise(1.8f, 60.0f, 300.0f, 0.25f);
  poi_factory_run = 1;
}

void fac_run_reset() {
  // The site, the run's counters and its notices as before the first run; the level itself is
  // rebuilt by the next start.
  fac_site_session = SiteSession{};
  world_site_member = -1;
  fac_variant = 0;
  fac_difficulty = 1;
  fac_surv = 0;
  std::memset(fac_surv_waves, 0, sizeof fac_surv_waves);
  fac_surv_start_wave = 0;
  fac_waves_cleared = fac_kills = 0;
  fac_reported = 0;
  fac_run_ended = 0;
  fac_next_net_id = 0;
  fac_keys_found = 0;
  fac_map = 0;
  fac_wave = 0;
  fac_wave_count = 6;
  fac_wave_delay = 58.0f;
  fac_wave_time = fac_level_time = 0.0f;
  fac_boss_slot = -1;
  fac_boss_alarm = 0;
  fac_bfs_key = -1;
  std::memset(fac_group_alive, 0, sizeof fac_group_alive);
  fac_switch_timer = fac_lower_timer = fac_damage_timer = 0.0f;
  fac_best_exit_dist = fac_start_exit_dist = 0;
  std::memset(fac_result_text, 0, sizeof fac_result_text);
  fac_state = 0;
  fac_exit_found = 0;
  fac_health = 100.0f;
  fac_armour = fac_armour_capacity = 0.0f;
  fac_revive_guard = 0.0f;  // a revive's grace belongs to the run it was given in
  fac_notice_time = fac_end_time = 0.0f;
  std::memset(fac_notice_text, 0, sizeof fac_notice_text);
  fac_weapon_slot = 0;
  std::memset(fac_carried, 0, sizeof fac_carried);
  fac_carried_count = 0;
  std::memset(fac_ammo, 0, sizeof fac_ammo);
  fac_focus_pickup = -1;
  fac_fire_delay = fac_weapon_kick = fac_weapon_ready = 0.0f;
  fac_aim_held = fac_fire_held = 0;
  // The player where the program starts it: standing still at the origin, no hit taken or
  // landed, no gear grade, and no level lights picked.
  fac_player_x = fac_player_z = fac_player_yaw = fac_player_pitch = 0.0f;
  fac_player_h = fac_player_vy = 0.0f;
  fac_bob_phase = fac_aim = 0.0f;
  fac_gear_grade = 0;
  fac_since_hit = fac_armour_flash = 0.0f;
  fac_hit_dir = fac_hit_dir_time = fac_hit_marker = 0.0f;
  fac_spawn_x = fac_spawn_z = 0.0f;
  fac_noise_timer = 0.0f;
  fac_light_count = 0;
  fac_lights = fac_picked_lights;
  // The fight's marks, the pull's damages and the boss's plates.
  std::memset(fac_marks, 0, sizeof fac_marks);
  std::memset(fac_shot_damage, 0, sizeof fac_shot_damage);
  std::memset(fac_boss_armour, 0, sizeof fac_boss_armour);
  fac_boss_exposed = 0;
  fac_view_reset();
  poi_factory_run = 0;
}

// ---- the offline test entry ----

static int32_t s_test_entry_armed = 0;
static uint32_t s_test_entry_seed = 0;

void fac_test_entry_from_env() {
  char buf[16];
  s_test_entry_armed = 0;
  fac_test_auto_aim = plat_getenv("DV_TEST_AUTO_AIM", buf, sizeof buf) && buf[0] == '1' && !buf[1];
  if (fac_test_auto_aim) log_printf("TEST factory auto-aim on");
  if (!plat_getenv("DV_TEST_FACTORY", buf, sizeof buf) || !buf[0]) return;
  uint32_t seed = 0;
  int32_t digits = 0;
  for (const char* c = buf; *c; c++) {
    if (*c < '0' || *c > '9' || ++digits > 9) return;
    seed = 10u * seed + (uint32_t)(*c - '0');
  }
  s_test_entry_seed = seed;
  s_test_entry_armed = 1;
  log_printf("TEST factory entry armed seed %u", seed);
}

void fac_test_entry_step() {
  if (!s_test_entry_armed || game_state != BASE || squad_count <= 0) return;
  s_test_entry_armed = 0;
  fac_site_session = SiteSession{0, 0, 0, 0, s_test_entry_seed, 1};
  world_site_member = 0;
  fac_start_from_lobby();
}

// ---- the leave ----

// The sent soldier is lost: a new recruit of the same kind takes the roster place, with the
// old looks, and leaves the selection. Appends the story to the text.
static char16_t* lose_soldier(char16_t* p, char16_t* end, int32_t m) {
  Unit* u = &squad_roster[m];
  char16_t old_name[64];
  wstr_copy_bounded(old_name, old_name + 64, u->name ? u->name : u"");
  int32_t old_index = u->name_index, old_look = u->look, kind = u->kind;
  for (int32_t i = 0; i < 4; i++) {
    unit_init_recruit(u, kind);
    if (u->name_index != old_index) break;
  }
  u->look = (u->look & ~0xFFF) | (old_look & 0xFFF);
  u->level = 0;
  if (m < SQUAD_SELECT_FLAGS) squad_selected[m] = 0;
  p = wstr_copy_bounded(p, end, old_name);
  p = wstr_copy_bounded(p, end, cat(2449));
  int32_t other = squad_pick_other_ready(m);
  if (other >= 0) p = wui_soldier_remark(p, end, other, 4);
  p = wstr_copy_bounded(p, end, cat(2450));
  p = wstr_copy_bounded(p, end, u->name ? u->name : u"");
  save_world();
  return p;
}

int32_t fac_run_ended = 0;

// The online damage bonus's scale per level of base building 11: the rules value the factory's
// weapons read for the same building.
int32_t fac_bonus_level() { return data_rules[1149]; }

void fac_leave() {
  fac_coop_leave();
  int32_t r = fac_rival_close();
  const SiteSession* s = &fac_site_session;
  bool down = fac_state == 2, won = fac_state == 1;
  int32_t m = member_valid(world_site_member) ? world_site_member : -1;
  // Only an online site reports, and only once until the server hands out a new site record.
  bool report = s->kind != 0 && s->online && !fac_reported;
  if (report) fac_reported = 1;
  // The site's session value goes with the queued results, and is then forgotten.
  if (report) fac_run_ended = 1;
  char16_t* p = fac_result_text;
  char16_t* end = fac_result_text + FAC_RESULT_UNITS;
  *p = 0;
  if (s->kind == 2) {
    int32_t w = fac_waves_cleared == 0 ? 0 : fac_surv_waves[0] + fac_waves_cleared - 1;
    if (report) net_send_world_action(5, s->x, s->y, math_imin(255, w), fac_kills, down ? 2 : 0);
    p = wstr_copy_bounded(p, end, cat(2447));
    p = fmt_int_bounded(p, end, fac_waves_cleared);
    if (w > 0) {
      p = wstr_copy_bounded(p, end, cat(2436));
      p = fmt_int_bounded(p, end, w);
    }
    if (w > fac_surv_waves[9]) p = wstr_copy_bounded(p, end, cat(2448));
    fac_surv = 0;
  } else {
    if (won) profile_goal_advance(19, 1, 0);
    if (report) {
      if (fac_keys_found != 0)
        net_send_world_action(3, s->x, s->y, fac_keys_found & 0xFF, (fac_keys_found >> 8) & 0xFF, 0);
      net_send_world_action(2, s->x, s->y, fac_waves_cleared, fac_kills, (down ? 2 : won ? 1 : 0) | r);
    }
    if (down && s->online && !(s->bits & 8) && m >= 0) {
      p = lose_soldier(p, end, m);
    } else if (down) {
      p = wstr_copy_bounded(p, end, cat(2451));  // nobody was lost
    } else if (m >= 0) {
      p = wui_soldier_remark(p, end, m, 3);
      if (won) {
        p = wstr_copy_bounded(p, end, cat(s->online ? 2452 : 2453));
      } else if (*cat(2454)) {
        // The waves cleared follow their words: without them a bare number would join the name.
        p = wstr_copy_bounded(p, end, cat(2454));
        p = fmt_int_bounded(p, end, fac_waves_cleared);
      }
    }
    // Leaving on foot with no soldier sent has nothing to tell: the notification stays empty.
  }
  ui_notify(fac_result_text);
  log_printf("FACTORY left %s waves %d kills %d", won ? "won" : down ? "down" : "early", fac_waves_cleared, fac_kills);
  log_text_w("FACTORY ", fac_result_text);
  fac_notice_time = 8.0f;
  net_flush_world_actions();
  poi_factory_run = 0;
}

// ---- the factory frame ----

static void explore_and_find_exit() {
  int32_t px = fac_walk_cell(fac_player_x), pz = fac_walk_cell(fac_player_z);
  for (int32_t z = pz - 3; z <= pz + 3; z++)
    for (int32_t x = px - 3; x <= px + 3; x++)
      if (fac_cell_walkable(x, z)) fac_explored_grid[z * FAC_GRID + x] = 1;
  if (fac_exit_found || !fac_cell_walkable(px, pz)) return;
  if (fac_room_grid[pz * FAC_GRID + px] != fac_exit_room + 1) return;
  fac_exit_found = 1;
  set_notice(cat(2411), 4.0f);
  snd_tone(120.0f, 60.0f, 2.0f, 0.3f, WAVEFORM_SINE);
}

static void ambient_noise(float dt) {
  fac_noise_timer -= dt;
  if (fac_noise_timer > 0.0f) return;
  float r = rng_next();
  fac_noise_timer = 3.0f + 6.0f * r;
  float pick = rng_next();
  float r2 = rng_next();
  if (pick < 0.5f)
    snd_noise(0.4f, 80.0f + 200.0f * r2, 900.0f, 0.05f);
  else
    snd_tone(55.0f + 30.0f * r2, 40.0f, 1.4f, 0.12f, WAVEFORM_SAW);
}

void fac_level_update(float dt) {
  if (ui_report_visible && !fac_coop_on) return;  // alone, the report form pauses the factory
  if (fac_state != 0) {
    fac_end_time += dt;
    if (fac_state == 2) {
      fac_player_h = math_fmax(-1.1f, fac_player_h - 1.6f * dt);
      fac_player_pitch = math_fmin(0.7f, fac_player_pitch + 0.6f * dt);
      fx_vignette = 0.8f;
    }
    fac_gather_targets();
    if (!fac_coop_on) {
      float k = fac_state == 2 ? dt * 0.3f : 0.0f;
      fac_update_enemies(k);
      fac_update_rivals(k);
      return;  // the light selection stays as it was
    }
    fac_coop_sync(dt);
    fac_update_rivals(dt);
    if (fac_is_host() && fac_state == 2) {
      fac_wake_dormant();
      fac_update_enemies(dt);
      fac_update_waves(dt);
    }
    fac_pick_lights();
    return;
  }
  fac_player_frame(dt);
  // Firing: the weapon comes up while the button is held or the weapon is aimed.
  if (fac_fire_held || fac_aim > 0.3f) fac_raise_weapon(dt);
  if (fac_fire_held)
    fac_fire_weapon(dt);
  else
    fac_weapon_ready = math_fmax(0.0f, fac_weapon_ready - 2.5f * dt);
  fac_update_pickups();
  explore_and_find_exit();
  fac_update_traps(dt);
  fac_gather_targets();
  if (fac_coop_on) fac_coop_sync(dt);
  fac_update_rivals(dt);
  if (fac_is_host()) {
    fac_wake_dormant();
    fac_update_enemies(dt);
    if (fac_surv)
      fac_update_survival_waves(dt);
    else
      fac_update_waves(dt);
  }
  ambient_noise(dt);
  fac_pick_lights();
}

int32_t fac_goal_done() {
  if (net_flags.bit0) return 1;
  // An empty or missing list is not a finished one: nothing has been done yet.
  int32_t n = world_poi_count < WORLD_POIS_MAX ? world_poi_count : WORLD_POIS_MAX;
  if (n <= 0) return 0;
  for (int32_t i = 0; i < n; i++) {
    if (!(world_pois[i][11] & 2)) return 0;
  }
  return 1;
}
