// The race from start to finish: the start grid, the countdown, the frame step that runs the
// physics in sub-steps and the drivers, hazards and effects in a fixed order, the line, the
// standings and the photo finish, the keys, restart and leave, the parameters, the race's three
// generators and the one-byte view option file.
#include "app/game_state.h"
#include "app/app_main.h"
#include "app/input.h"
#include "app/log.h"
#include "app/save_files.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "factory/modes.h"
#include "net/net.h"
#include "platform/plat.h"
#include "race/course.h"
#include "race/race.h"
#include "race/race_world.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "ui/report.h"
#include "world/world.h"
#include "data/rules.h"

#include <cstring>

// Global race state and the per-frame code that moves it from countdown to running to finished.
// race_start fills the field from slot 0, the player, resets the clocks through clear_run and
// makes the race active. After that race_update does the work: keys and mouse leave requests and
// steering, which it turns into inputs, physics and finish checks in the same frame. When the
// player has crossed the line, standings_and_clock calls race_finish, which fixes the time, sets
// up the celebration and sends the result. race_leave ends the mode, and race_reset also returns
// the state to its start-up values.
Racer race_racers[RACE_SLOTS];
int32_t race_racer_count = 0;
int32_t race_active = 0;
int32_t race_state = RACE_COUNTDOWN;
// Counts down to the start, is zeroed by race_finish, then counts up and gates the restart keys.
float race_timer = 0.0f;
float race_clock = 0.0f;
int32_t race_start_cell_x = 0, race_start_cell_y = 0;
uint32_t race_seed = 0;
// A time of 0 means there is nothing to beat. The pace is length per second, so it carries over to
// a course of another length.
float race_best_time = 0.0f, race_best_at_start = 0.0f, race_best_pace = 0.0f;
float race_throttle_in[RACE_LOCAL_SLOTS], race_steer_in[RACE_LOCAL_SLOTS];
float race_mouse_steer = 0.0f;
// Set by the keys or the mouse and consumed by the next race_update that gets past the pause and
// the photo freeze.
int32_t race_fire_request = 0, race_boost_request = 0;
int32_t race_raw_ok = 0, race_lbutton_prev = 0;
int32_t race_finish_count = 0, race_player_place = 0;
// Signed progress lead of the first index over the second, as of the last frame; 0 means the pair
// was not close.
float race_overtake_gap[RACE_LOCAL_SLOTS][RACE_SLOTS];
// Half units of progress in 16 bits, paired by index with quarter units of lateral offset in 8
// bits.
uint16_t race_trace_progress[RACE_TRACE_SAMPLES];
int8_t race_trace_lateral[RACE_TRACE_SAMPLES];
// race_trace_ok drops to 0 when a sample is due and the buffer is full, so a cut-off trace can be
// told from a complete one.
int32_t race_trace_count = 0, race_trace_ok = 1;
float race_trace_timer = 0.0f;
int32_t race_result_sent = 0, race_hits_scored = 0;
int32_t race_result_state = 0, race_result_number = 0, race_result_reward = 0;
float race_time_scale = 1.0f;
float race_jump_slowmo = 0.0f, race_jump_slowmo_wait = 0.0f;
float race_photo_timer = 0.0f, race_photo_gap = 0.0f;
int32_t race_photo_rival = -1;
Firework race_fireworks[RACE_FIREWORKS];
int32_t race_firework_count = 0;
float race_win_show = 0.0f, race_rival_show = 0.0f;
int32_t race_rival_slot = -1;
int32_t race_view_option = 0;
// 0 takes the colour from the player's name; 1 to 4 pick a fixed colour and kind.
int32_t race_look_choice = 0;
int32_t race_music = -1;
int32_t race_player_autopilot = 0;
int32_t race_test_steer = 0;

// race_start reseeds the play and track streams from race_seed but leaves the effects stream
// running, so effect draws do not shift the other two.
uint32_t race_rng_play_state = 777u;
uint32_t race_rng_track_state = 0u;
uint32_t race_rng_fx_state = 12345u;

static int32_t s_view_file_read = 0;  // the view option file is read at the first start only
static int32_t s_raw_tried = 0;       // raw mouse input was asked for in this race

// ---- parameters and generators ----

static const int16_t k_racer_param_defaults[12] = {1, 25, 50, 18, 150, 180, 200, 32, 30, 55, 40, 12};
static const int16_t k_lobby_param_defaults[11] = {1, 50, 1, 15, 8, 60, 30, 10, 600, 64, 3};

// A rules value of 0 counts as unset, so the rules cannot set a parameter to 0. Index 5, for
// example, reads data_rules[1464] and falls back to 180. An index outside 0 to 11 gives 0.
int32_t race_racer_param(int32_t i) {
  if (i < 0 || i >= 12) return 0;
  int32_t v = data_rules[1459 + i];
  return v != 0 ? v : k_racer_param_defaults[i];
}

// The same fallback as race_racer_param; this block starts at 1471, directly after the twelve
// racer values.
int32_t race_lobby_param(int32_t i) {
  if (i < 0 || i >= 11) return 0;
  int32_t v = data_rules[1471 + i];
  return v != 0 ? v : k_lobby_param_defaults[i];
}

// (state >> 8) has 24 bits, so the float is exact and below 1.
static float unit_draw(uint32_t* state) { return (float)race_lcg_next(state) * (1.0f / 16777216.0f); }
float race_rng_play() { return unit_draw(&race_rng_play_state); }
float race_rng_track() { return unit_draw(&race_rng_track_state); }
float race_rng_fx() { return unit_draw(&race_rng_fx_state); }

// Local racers fill the slots from 0 up, and remote ones start at slot 4. With one local racer,
// slots 1 to 3 do not exist, so loops over RACE_SLOTS must ask here first.
bool race_racer_exists(int32_t i) {
  if (i >= 0 && i < race_racer_count) return true;
  return i >= 4 && i < RACE_SLOTS && race_remote_active(i - 4);
}

// ---- the view option file ----

void race_view_file(int32_t write) {
  if (write) {
    save_race_view_write(race_view_option ? 1 : 0);
    return;
  }
  int32_t option = 0;
  // A failed read leaves the current option alone; the mask keeps it at 0 or 1, which the toggle
  // by exclusive or relies on.
  if (save_race_view_read(&option)) race_view_option = option & 1;
}

void race_test_steer_from_env() {
  char buf[4];
  // Just the string "1" turns it on; "10" or an empty value does not.
  race_test_steer = plat_getenv("DV_TEST_RACE_STEER", buf, sizeof buf) && buf[0] == '1' && !buf[1];
  if (race_test_steer) log_printf("TEST race steering on");
}

// ---- start ----

// The best average speed over seeded races, taken from the race that just ended.
static void note_best_pace() {
  // Must run before race_gen_track and clear_run, because it needs the old race's length, state
  // and clock. A length of 1200 covered in 60 s gives a pace of 20. The one-second minimum keeps a
  // tiny clock from producing a huge pace.
  Racer* p = &race_racers[0];
  if (race_track_seed != 0 && race_state == RACE_FINISHED && race_clock > 1.0f && p->finished)
    race_best_pace = math_fmax(race_best_pace, race_track_length / race_clock);
}

static void copy_name(char16_t* dst, const char16_t* src) {
  int32_t n = 0;
  // Stops one unit early so that the terminator fits; a longer name is cut.
  while (n < RACE_NAME_UNITS - 1 && src[n]) {
    dst[n] = src[n];
    n++;
  }
  dst[n] = 0;
}

static void place_racer(Racer* r, float progress, float lateral) {
  race_track_point(progress, lateral, &r->x, &r->z, &r->heading);
  r->progress = progress;
  r->lateral = lateral;
  // One track point per 4 units of progress, held inside the course: progress 11 gives point 2,
  // and a course without segments gives 0.
  r->point = math_imin(math_imax(0, math_trunc_int(progress / 4.0f)), math_imax(0, race_seg_count - 1));
  r->prev_point = r->point;
  r->stuck_mark = progress;
}

// Progress and lateral offset by slot. The player and slot 3 share the row at 3, while slots 1 and
// 2 start 8 units ahead.
static const float k_grid[4][2] = {{3.0f, -3.2f}, {11.0f, -3.2f}, {11.0f, 3.2f}, {3.0f, 3.2f}};
// The kind for look choices 1 to 4; the colour comes from the same index.
static const int32_t k_look_kinds[4] = {0, 2, 1, 0};

// The run's clocks, controls, results and every pool of effects, as a race starts them (the
// effects take each racer's heading as it stands).
static void clear_run() {
  // Runs after the racers are placed or zeroed, since the effects reset reads their headings. It
  // leaves race_timer at 0, so race_start sets the countdown length afterwards.
  race_mouse_steer = 0.0f;
  race_fire_request = 0;
  race_boost_request = 0;
  race_state = RACE_COUNTDOWN;
  race_clock = 0.0f;
  race_timer = 0.0f;
  race_trace_count = 0;
  race_trace_ok = 1;
  race_trace_timer = 0.0f;
  race_result_sent = 0;
  race_finish_count = 0;
  race_player_place = 0;
  race_hits_scored = 0;
  race_jump_slowmo = 0.0f;
  race_jump_slowmo_wait = 0.0f;
  race_photo_timer = 0.0f;
  race_photo_gap = 0.0f;
  race_photo_rival = -1;
  race_win_show = 0.0f;
  race_rival_show = 0.0f;
  race_rival_slot = -1;
  memset(race_overtake_gap, 0, sizeof(race_overtake_gap));
  for (int32_t i = 0; i < RACE_LOCAL_SLOTS; i++) race_throttle_in[i] = race_steer_in[i] = 0.0f;
  race_effects_reset();
  race_time_scale = 1.0f;
  race_cam_roll = 0.0f;
}

void race_start(int32_t cell_x, int32_t cell_y) {
  // 1.-3. The view option, the best pace of the race that ended, the course.
  if (!s_view_file_read) {
    s_view_file_read = 1;
    race_view_file(0);
  }
  // Has to come before the new course replaces the length that the old race was run on.
  note_best_pace();
  race_start_cell_x = cell_x;
  race_start_cell_y = cell_y;
  race_choose_seed(cell_x, cell_y, race_keep_seed);
  // The keep flag is good for one start; a restart sets it again just before calling.
  race_keep_seed = 0;
  race_gen_track(cell_x, cell_y);
  // 4.-6. Weather, the race's seed and the pickups.
  race_set_weather((int32_t)((race_track_hash >> 7) & 3u));
  double draw = (double)rng_next();
  // Scaling by 4e9 keeps a draw of up to 1 below 2^32 (4294967296), so the conversion cannot
  // overflow.
  race_seed = (uint32_t)(draw * 4e9);
  race_hazards_reset();
  race_place_pickups();
  // 7.-8. The field: a 0 rules value reads the built-in 3 drivers.
  race_racer_count = race_live ? 1 : 1 + math_imin(3, math_imax(0, race_param(20)));
  memset(race_racers, 0, sizeof(race_racers));
  memset(race_fireworks, 0, sizeof(race_fireworks));
  race_firework_count = 0;
  race_remotes_reset();
  race_net_reset();
  // 9.-10. The grid.
  race_rng_track_state = race_seed ^ 0x5BD1E995u;
  // A start index from 0 to 7 for the drivers' names. The draws from this stream run in a fixed
  // order, so an extra one here would change the skills and kinds that follow.
  int32_t r0 = math_trunc_int(race_rng_track() * 8.0f);
  for (int32_t i = 0; i < race_racer_count; i++) {
    Racer* r = &race_racers[i];
    place_racer(r, k_grid[i][0], k_grid[i][1]);
    r->place = 0;
    if (i == 0) {
      r->skill = 0.96f;
      copy_name(r->name, acct_nick[0] ? acct_nick : race_default_player_name());
      r->colour = race_look_choice ? (race_look_choice - 1) & 3 : race_name_colour(r->name);
      r->kind = race_look_choice ? k_look_kinds[(race_look_choice - 1) & 3] : 0;
      r->driver = race_player_driver();
    } else {
      r->skill = 0.87f + 0.09f * race_rng_track();
      // Steps of 3 modulo 8 do not repeat within three drivers: r0 = 6 gives 1, 4 and 7.
      int32_t n = (r0 + 3 * i) & 7;
      copy_name(r->name, race_ai_name(n));
      r->colour = race_name_colour(r->name);
      r->kind = math_trunc_int(3.0f * race_rng_track());
      // The complement makes a computer driver's number negative: name 1 becomes -2, name 0
      // becomes -1.
      r->driver = ~n;
    }
  }
  // 11. The race's clocks and every pool of effects; the countdown runs 3.2 s.
  clear_run();
  race_timer = 3.2f;
  // Another constant than the track stream's, so the two streams start from different states
  // although they share one seed.
  race_rng_play_state = race_seed ^ 0x9E3779B9u;
  // 12. The time to beat.
  if (race_track_seed != 0) race_best_time = race_best_pace > 0.0f ? race_track_length / race_best_pace : 0.0f;
  // Kept apart because race_finish overwrites race_best_time, yet still has to know whether there
  // was a time to beat when the race began.
  race_best_at_start = race_best_time;
  race_cam_yaw = race_racers[0].heading;
  // 13. Into the sub-mode. A restart keeps the counts saved by the first start (they are 0 now).
  if (!race_active) {
    fac_mode_begin(FAC_MODE_RACE);
  } else {
    fx_particle_count = 0;
    fx_text_count = 0;
    fx_tracer_count = 0;
    fx_light_count = 0;
    fac_cam_zoom = 1.0f;
  }
  // Lets race_mouse ask for raw input again in the new race.
  s_raw_tried = 0;
  race_music = -1;
  fac_state = 0;
  race_active = 1;
  game_state = FAC;
  world_substate = 0;
  race_update_origin();
}

// ---- leave ----

void race_leave() {
  // Makes a second call harmless: the mode is ended once for each time it was begun.
  if (!race_active) return;
  race_active = 0;
  race_live = 0;
  fx_vignette = 0.0f;
  cam_shake = 0.0f;
  music_volume = 1.0f;
  race_music = -1;
  fac_mode_end(FAC_MODE_RACE);
}

void race_reset() {
  // Goes first, while race_active still tells whether the mode has to be ended.
  race_leave();
  race_course_clear();
  race_live = 0;
  std::memset(race_racers, 0, sizeof race_racers);
  race_racer_count = 0;
  race_start_cell_x = race_start_cell_y = 0;
  race_seed = 0;
  race_best_time = race_best_at_start = race_best_pace = 0.0f;
  race_raw_ok = race_lbutton_prev = 0;
  std::memset(race_trace_progress, 0, sizeof race_trace_progress);
  std::memset(race_trace_lateral, 0, sizeof race_trace_lateral);
  race_result_state = race_result_number = race_result_reward = 0;
  std::memset(race_fireworks, 0, sizeof race_fireworks);
  race_firework_count = 0;
  race_music = -1;
  race_rng_play_state = 777u;
  race_rng_track_state = 0u;
  race_rng_fx_state = 12345u;
  // The next race_start will read the option file again.
  s_view_file_read = 0;
  s_raw_tried = 0;
  race_hazards_reset();
  race_remotes_reset();
  race_net_reset();
  race_origin_x = race_origin_z = race_height_base = 0.0f;
  race_cam_yaw = 0.0f;
  // Comes last, so the effects are reset against the zeroed racers.
  clear_run();
}

// ---- the player's controls ----

void race_player_input(float* throttle, float* steer) {
  Racer* p = &race_racers[0];
  *throttle = 0.0f;
  *steer = 0.0f;
  if (race_state != RACE_RUNNING || p->finished) return;
  bool up = input_keys[0x57] || input_keys[0x26];
  bool down = input_keys[0x53] || input_keys[0x28];
  *throttle = down ? -0.7f : up ? 1.0f : 0.0f;
  // Left counts +1 and right -1, so holding both cancels out.
  float keys = 0.0f;
  if (input_keys[0x41] || input_keys[0x25]) keys += 1.0f;
  if (input_keys[0x44] || input_keys[0x27]) keys -= 1.0f;
  // Keyboard steering weakens with speed, from full strength at rest to 0.6 once ten times the
  // speed reaches parameter 6; halfway there it is 0.8. The mouse share is added unscaled, and the
  // sum is clamped.
  float c = math_clamp(10.0f * p->speed / (float)race_param(6), 0.0f, 1.0f);
  *steer = math_clamp((1.0f - 0.4f * c) * keys + race_mouse_steer, -1.0f, 1.0f);
}

// Raw or warped mouse motion steers; the left button fires.
static void race_mouse() {
  if (!s_raw_tried) {
    s_raw_tried = 1;
    race_raw_ok = input_raw_register() == 1 ? 1 : -1;
  }
  if (plat_window_foreground() && !ui_report_visible) {
    input_cursor_clip(1);
    float dx, dy;
    input_mouse_look_motion(&dx, &dy);
    // Motion to the right lowers the value, matching the keys' sign: 100 units take off 0.6.
    if (race_state == RACE_RUNNING) race_mouse_steer = math_clamp(race_mouse_steer - dx * 0.006f, -1.0f, 1.0f);
    int32_t down = input_keys[1] != 0;
    // Fires on the press, not while held, so one click makes one request.
    if (down && !race_lbutton_prev) race_fire_request = 1;
    race_lbutton_prev = down;
  }
  // Cleared even when the window is in the background or the form is open, so that motion does not
  // pile up and jerk the steering later.
  input_raw_dx = 0;
  input_raw_dy = 0;
}

// ---- the frame ----

int32_t race_substep_count(float h) { return 1 + math_trunc_int(h * 120.0f); }

static void countdown(float h) {
  float before = race_timer;
  race_timer -= h;
  if (race_timer > 0.0f) {
    // Beeps when the whole-second part changes. From 3.2 that is on passing 3, 2 and 1; passing 0
    // takes the start signal below instead.
    if (math_trunc_int(before) != math_trunc_int(race_timer)) {
      snd_tone(440.0f, 440.0f, 0.15f, 0.2f, WAVEFORM_SINE);
      snd_thump(0.0f, 0.3f, 1.0f);
    }
    return;
  }
  race_state = RACE_RUNNING;
  snd_tone(880.0f, 880.0f, 0.3f, 0.25f, WAVEFORM_SINE);
  snd_thump(0.0f, 0.4f, 1.0f);
  snd_noise(0.4f, 3000.0f, 400.0f, 0.2f);
  music_step_count = 0;
  race_music = 5;
}

static void overtakes() {
  if (race_state != RACE_RUNNING) {
    // Drops the old leads so that a pair's first running frame cannot count as a pass.
    memset(race_overtake_gap, 0, sizeof(race_overtake_gap));
    return;
  }
  for (int32_t i = 0; i < race_racer_count; i++) {
    Racer* a = &race_racers[i];
    for (int32_t j = 0; j < RACE_SLOTS; j++) {
      if (j == i || !race_racer_exists(j)) continue;
      if (a->finished) continue;
      Racer* b = &race_racers[j];
      float d = a->progress - b->progress;
      if (math_fabs(d) < 25.0f && math_fabs(a->lateral - b->lateral) < 10.0f) {
        // A pass is a lead going from negative to zero or more while the pair stays close, such as
        // -0.4 then 0.2. With the default of 180 it earns 0.18 charge. A pair that drifted apart
        // restarts from 0 and needs a negative frame first.
        if (race_overtake_gap[i][j] < 0.0f && d >= 0.0f) race_add_charge(a, (float)race_racer_param(5) / 1000.0f);
        race_overtake_gap[i][j] = d;
      } else {
        race_overtake_gap[i][j] = 0.0f;
      }
    }
  }
}

static void trace_sample() {
  if (race_trace_count >= RACE_TRACE_SAMPLES) {
    race_trace_ok = 0;
    return;
  }
  Racer* p = &race_racers[0];
  // Doubled for half-unit resolution: 123.4 is stored as 246. The clamp keeps the value within 16
  // bits, so progress tops out at 32500.
  float g = math_clamp(p->progress * 2.0f, 0.0f, 65000.0f);
  // Quarter units: -3.2 becomes -12. Offsets beyond 31.75 either way are held at the limit.
  float l = math_clamp(p->lateral * 4.0f, -127.0f, 127.0f);
  race_trace_progress[race_trace_count] = (uint16_t)math_trunc_int(g);
  race_trace_lateral[race_trace_count] = (int8_t)math_trunc_int(l);
  race_trace_count++;
}

static void standings_and_clock(float h) {
  Racer* p = &race_racers[0];
  if (!p->finished) {
    // One plus the local rivals that have finished or are further on; an exact tie favours the
    // player.
    int32_t place = 1;
    for (int32_t i = 1; i < race_racer_count; i++)
      if (race_racers[i].finished || race_racers[i].progress > p->progress) place++;
    race_player_place = place;
  }
  race_clock += h;
  race_trace_timer -= h;
  if (race_trace_timer <= 0.0f) {
    race_trace_timer += (float)race_param(12) / 1000.0f;
    // After a frame longer than the interval, the missed samples are dropped and a whole interval
    // begins again.
    if (race_trace_timer <= 0.0f) race_trace_timer = (float)race_param(12) / 1000.0f;
    trace_sample();
  }
  if (p->finished) {
    // Adds the finishing position. The check avoids marking an exactly full trace as cut off.
    if (race_trace_count < RACE_TRACE_SAMPLES) trace_sample();
    race_finish();
  }
}

void race_update(float dt) {
  // 1. The report form pauses an offline race.
  if (ui_report_visible && !race_live) return;
  // 2. The slow motion of a jump.
  race_jump_slowmo_wait -= dt;
  if (race_jump_slowmo > 0.0f) {
    // Runs on real time, since scaled time would stretch the effect that does the scaling.
    race_jump_slowmo -= dt;
    // Time left. The scale eases from 1 down to 0.28 as this falls from 0.95 to 0.83, stays there
    // until 0.3, then eases back: at 0.15 it is 0.64.
    float k = race_jump_slowmo;
    race_time_scale =
        1.0f - 0.72f * math_smoothstep(0.0f, 0.12f, 0.95f - k) * math_smoothstep(0.0f, 0.3f, k);
    if (race_state != RACE_RUNNING) race_jump_slowmo = 0.0f;
  } else {
    race_time_scale = 1.0f;
  }
  // 3. The photo-finish freeze.
  if (race_photo_timer > 0.0f) {
    // While this runs, the early return holds physics, clock and inputs still; just the flash and
    // the shake fade, on real time.
    race_photo_timer -= dt;
    race_time_scale = race_photo_timer > 0.0f ? 0.0f : 1.0f;
    race_flash = math_fmax(0.0f, race_flash - 1.5f * dt);
    race_shake = math_fmax(0.0f, race_shake - 1.8f * dt);
    return;
  }
  // 4.-5. The simulation step and the countdown.
  float h = dt * race_time_scale;
  if (race_state == RACE_COUNTDOWN) countdown(h);
  // 6.-7. Mouse, fire and boost.
  race_mouse();
  if (race_fire_request) {
    // Cleared in any state, so a press during the countdown does not fire once the race starts.
    race_fire_request = 0;
    if (race_state == RACE_RUNNING) race_use_pickup(&race_racers[0]);
  }
  if (race_boost_request) {
    race_boost_request = 0;
    race_boost(&race_racers[0]);
  }
  // 8. Inputs.
  for (int32_t i = 0; i < RACE_LOCAL_SLOTS; i++) race_throttle_in[i] = race_steer_in[i] = 0.0f;
  if (race_state != RACE_COUNTDOWN) {
    if (race_player_autopilot) {
      if (race_state == RACE_RUNNING && !race_racers[0].finished)
        race_ai_drive(&race_racers[0], &race_throttle_in[0], &race_steer_in[0]);
    } else {
      race_player_input(&race_throttle_in[0], &race_steer_in[0]);
      // Test steering takes over both throttle and steering, but only while the player's own keys
      // ask to accelerate.
      if (race_test_steer && race_throttle_in[0] > 0.0f) {
        float throttle = 0.0f;
        race_ai_drive(&race_racers[0], &throttle, &race_steer_in[0]);
        race_throttle_in[0] = throttle;
      }
    }
    // Pulls the mouse steering back to the centre by a tenth per frame: 1, 0.9, 0.81.
    race_mouse_steer *= 0.9f;
    for (int32_t i = 1; i < race_racer_count; i++)
      if (!race_racers[i].finished) race_ai_drive(&race_racers[i], &race_throttle_in[i], &race_steer_in[i]);
  }
  // 9.-10. Remote racers, then the physics in sub-steps of about 1/120 s.
  race_remote_advance(h);
  int32_t n = race_substep_count(h);
  float step = h / (float)n;
  // Collisions are resolved once all local racers have made the same sub-step, so none is tested
  // against an outdated position.
  for (int32_t s = 0; s < n; s++) {
    for (int32_t i = 0; i < race_racer_count; i++)
      race_physics_step(&race_racers[i], step, race_throttle_in[i], race_steer_in[i]);
    race_collide_racers();
  }
  // 11. Everything else on the water.
  race_update_objects(h);
  race_charge_flash = math_fmax(0.0f, race_charge_flash - 0.8f * dt);
  // 12.-13. Overtakes and the line.
  overtakes();
  if (race_state == RACE_RUNNING) {
    for (int32_t i = 0; i < race_racer_count; i++) {
      Racer* r = &race_racers[i];
      if (r->finished || r->progress < race_track_length) continue;
      // Racers crossing in the same frame share one time and are placed by slot order, so the
      // player goes ahead. Once the state is finished, later arrivals get no place.
      r->finish_time = race_clock;
      r->place = ++race_finish_count;
      r->finished = 1;
    }
  }
  // 14. The celebration after the finish; else the standings, the clock and the trace.
  if (race_state == RACE_FINISHED) {
    race_timer += h;
    race_celebration(h);
  } else {
    standings_and_clock(h);
  }
  // 15. Effects, camera, sounds and the state message.
  race_effects_frame(h, dt);
  if (race_live || online_mode) race_net_tick(h);
}

// ---- the finish ----

static void finish_jingle(bool win) {
  if (win) {
    static const float notes[6] = {523.0f, 659.0f, 784.0f, 1047.0f, 784.0f, 1047.0f};
    for (int32_t k = 0; k < 6; k++) {
      // Voices started next are offset by this shared delay, which spaces the notes without
      // waiting. It has to return to 0 at the end, or later sounds would be late too.
      snd_delay = 0.11f * (float)k;
      float len = k == 5 ? 0.7f : 0.14f;
      snd_voice_start(WAVEFORM_SQUARE, notes[k], notes[k], len, 0.07f, 2600.0f, 900.0f, 0.005f);
      snd_voice_start(WAVEFORM_SINE, notes[k] * 0.5f, notes[k] * 0.5f, 0.2f, 0.08f, 0.0f, 0.0f, 0.005f);
    }
  } else {
    static const float notes[4] = {392.0f, 370.0f, 349.0f, 262.0f};
    for (int32_t k = 0; k < 4; k++) {
      snd_delay = 0.2f * (float)k;
      float len = k == 3 ? 0.6f : 0.22f;
      snd_voice_start(WAVEFORM_SQUARE, notes[k], notes[k] * 0.99f, len, 0.07f, 1600.0f, 600.0f, 0.005f);
    }
  }
  snd_delay = 0.0f;
}

static void photo_finish(float a) {
  Racer* p = &race_racers[0];
  // Estimates the crossing within the frame by taking back the overshoot: 2 units past the line at
  // speed 20 is 0.1 s earlier. The minimum speed of 1 avoids dividing by zero.
  float pc = a - (p->progress - race_track_length) / math_fmax(1.0f, p->speed);
  float best = 9.0f;
  int32_t rival = -1;
  for (int32_t i = 1; i < RACE_SLOTS; i++) {
    if (!race_racer_exists(i)) continue;
    Racer* r = &race_racers[i];
    float m;
    // A local rival that finished clearly earlier keeps its recorded time. Others are projected
    // from their distance to the line, which is negative if they are already past it: 3 units
    // short at speed 20 is 0.15 s after a.
    if (i < RACE_LOCAL_SLOTS && r->finished && r->finish_time < a - 0.001f)
      m = r->finish_time;
    else
      m = a + (race_track_length - r->progress) / math_fmax(1.0f, r->speed);
    float gap = math_fabs(m - pc);
    if (gap < best) {
      best = gap;
      rival = i;
    }
  }
  // The closest rival within 0.3 s, ahead or behind, triggers the freeze that race_update then
  // counts down.
  if (best < 0.3f) {
    race_photo_gap = best;
    race_photo_rival = rival;
    race_photo_timer = 1.8f;
    race_flash = 0.9f;
    snd_click(0.0f, 1.6f, 0.3f);
    snd_click(0.09f, 1.3f, 0.3f);
  }
}

void race_finish() {
  Racer* p = &race_racers[0];
  float a = p->finish_time > 0.0f ? p->finish_time : race_clock;
  // Sets the clock back to the crossing time, because standings_and_clock has already added this
  // frame's step.
  race_clock = a;
  race_state = RACE_FINISHED;
  race_result_state = 1;
  race_result_number = 0;
  race_result_reward = 0;
  race_result_mark_a = race_result_mark_b = race_result_grade = race_result_grade_value = race_result_cheer = 0;
  race_timer = 0.0f;
  race_player_place = p->place;
  race_music = -1;
  bool improved = race_best_time == 0.0f || a < race_best_time;
  if (improved) race_best_time = a;
  bool first = p->place == 1;
  // Shown for first place, or for beating a time that existed at the start; a first ever time
  // without a win does not count.
  race_win_show = first || (improved && race_best_at_start > 0.0f) ? 3.5f : 0.0f;
  finish_jingle(first);
  photo_finish(a);
  if (!first) {
    for (int32_t i = 1; i < race_racer_count; i++)
      if (race_racers[i].place == 1) {
        race_rival_show = 3.5f;
        race_rival_slot = i;
      }
  }
  int32_t count = race_win_show > 0.0f ? 12 : 5;
  for (int32_t j = 0; j < count && race_firework_count < RACE_FIREWORKS; j++) {
    Firework* f = &race_fireworks[race_firework_count++];
    // Three separate statements fix the order of the draws, which a single expression would not
    // guarantee.
    float r1 = rng_next();
    // 2.4 radians between neighbours spreads the fireworks around the player, starting from a
    // random angle.
    float ang = r1 + 2.4f * (float)j;
    float r2 = rng_next();
    float dist = 12.0f * r2 + 14.0f;
    float r3 = rng_next();
    // Launches are spread evenly: with 12 fireworks the fuses run from 0.3 s to about 3.23 s, with
    // 5 up to 2.86 s.
    f->fuse = 3.2f / (float)count * (float)j + 0.3f;
    f->x = p->x + dist * math_sin(ang);
    f->z = p->z + dist * math_cos(ang);
    f->burst_height = 5.0f * r3 + 6.5f;
    f->colour = j % 5;
    f->launched = 0;
  }
  if (race_win_show > 0.0f) {
    for (int32_t k = 0; k < 3; k++) {
      snd_delay = 0.9f + 0.16f * (float)k;
      snd_voice_start(WAVEFORM_SAW, 523.0f * (1.0f + 0.25f * (float)k), 523.0f * (1.0f + 0.25f * (float)k), 0.5f,
                      0.06f, 2200.0f, 800.0f, 0.01f);
    }
    snd_delay = 0.0f;
  }
  log_printf("RACE finished place %d of %d time %d ms", p->place, race_racer_count, math_trunc_int(a * 1000.0f));
  // Sent last, when the time, place and trace are final.
  race_send_result();
}

// ---- keys ----

// A restart after the finish asks for the cell's lobby again and makes the start cell the race
// panel's cell, so that the lobby's answer is taken; R while racing does neither.
static void restart(int32_t keep, int32_t after_finish) {
  // Must be set before race_start, which reads and clears it.
  race_keep_seed = keep;
  race_start(race_start_cell_x, race_start_cell_y);
  if (!after_finish) return;
  race_send_restart(race_start_cell_x, race_start_cell_y);
  race_lobby_cell_x = race_start_cell_x;
  race_lobby_cell_y = race_start_cell_y;
}

// Takes virtual-key codes. Boost and fire just leave a request, so they act at their fixed place
// in the frame.
void race_on_key(int32_t vk) {
  if (vk == 0x1B) {
    race_leave();
  } else if (vk == 0x46 || vk == 0x56) {
    race_view_option ^= 1;
    race_view_file(1);
  } else if (vk == 0x10 || vk == 0x51) {
    race_boost_request = 1;
  } else if (vk == 0x20 || vk == 0x45) {
    race_fire_request = 1;
  } else if (vk == 0x0D) {
    // The timer has counted up since the finish in scaled time, so a photo freeze lengthens this
    // wait. It keeps a key pressed at the line from skipping the result.
    if (race_state == RACE_FINISHED && race_timer > 2.8f) restart(0, 1);
  } else if (vk == 0x52) {
    // R keeps the seed, unlike Enter. It also works in mid-race, but does nothing during the
    // countdown.
    if (race_state == RACE_FINISHED && race_timer > 2.8f)
      restart(1, 1);
    else if (race_state == RACE_RUNNING)
      restart(1, 0);
  }
}
