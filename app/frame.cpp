// The frame-time bookkeeping of the main loop: the clamped step, the MODE and HITCH log lines,
// the automatic switch to normal graphics on a machine that stays too slow, and the pacing of
// the loop where the display gives no vertical sync.
#include <cstdio>
#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/log.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "battle/start.h"
#include "core/math.h"
#include "factory/modes.h"
#include "factory/player.h"
#include "factory/run.h"
#include "net/encounters.h"
#include "net/net.h"
#include "platform/plat.h"
#include "race/race.h"
#include "render/gfx.h"
#include "ui/notify.h"
#include "world/ship.h"
#include "world/encounter.h"
#include "world/world.h"
#include "worldui/chat.h"
#include "worldui/world_screen.h"

int32_t app_hitch_lines = 0;
uint32_t app_hitch_last_tick = 0;
int32_t app_drop_frames = 0;
float app_slow_frame_avg = 0.0f;
int32_t app_slow_frames = 0;
int32_t app_frame_count = 0;
int64_t app_pace_ticks = 0;

// The state and wmode last written to a MODE line; -1 at start so the first frame logs.
static int64_t s_logged_state = -1;
static int64_t s_logged_wmode = -1;
static int64_t s_logged_race = -1;
// Under the test speed seam each side turn of a battle is logged too, so that a test driving
// the game by input can wait on the game's progress rather than on the clock.
static int32_t s_log_turns = 0;
static int64_t s_logged_turn = -1;
// And, the same way, the end of a battle's landing intro (keys other than skip are taken only
// after it) and each change of auto-play.
static int32_t s_logged_intro = 0;
static int32_t s_logged_auto = 0;
// And each change of the factory player's state (playing, won, down) and of its wave.
static int32_t s_logged_fac = -1;
static int32_t s_logged_fac_wave = -1;

void app_frame_reset() {
  app_hitch_lines = 0;
  app_hitch_last_tick = 0;
  app_drop_frames = 0;
  app_slow_frame_avg = 0.0f;
  app_slow_frames = 0;
  app_frame_count = 0;
  app_pace_ticks = 0;
  app_draw_requested = 0;
  s_logged_state = s_logged_wmode = -1;
  s_log_turns = 0;
  s_logged_turn = -1;
  s_logged_intro = s_logged_auto = 0;
  s_logged_fac = -1;
  s_logged_fac_wave = -1;
  s_logged_race = -1;
}

// Under the test speed seam the WORLD screen's selection, the travel destination, the
// airship's cell and the dialog it opens are logged as they change, so that a test driving the world by input can wait
// on them.
static void log_world_changes() {
  static int64_t s_selected = INT64_MIN, s_destination = INT64_MIN, s_airship = INT64_MIN;
  auto key = [](int32_t set, int32_t x, int32_t y) {
    return set ? (int64_t)((uint64_t)(uint32_t)x << 32 | (uint32_t)y) : INT64_MAX;
  };
  int64_t k = key(wui_selected, wui_selected_x, wui_selected_y);
  if (k != s_selected) {
    s_selected = k;
    if (wui_selected) log_printf("TEST world selected %d %d", wui_selected_x, wui_selected_y);
  }
  k = key(ship_dest_set, ship_dest_x, ship_dest_y);
  if (k != s_destination) {
    s_destination = k;
    if (ship_dest_set) log_printf("TEST world destination %d %d", ship_dest_x, ship_dest_y);
  }
  k = key(1, ship_cell_x, ship_cell_y);
  if (k != s_airship) {
    s_airship = k;
    log_printf("TEST world airship %d %d", ship_cell_x, ship_cell_y);
  }
  // The encounter's phase (waiting for the step, moving, the approach), so that a start that
  // never comes shows where it stopped.
  static int32_t s_encounter = 0;
  if (world_encounter_state() != s_encounter) {
    s_encounter = world_encounter_state();
    log_printf("TEST world encounter %d", s_encounter);
  }
  static int32_t s_request = 0, s_deferred = 0, s_sync = 0;
  if (battle_request_sent != s_request || net_deferred_start.active != s_deferred || net_sync_block != s_sync) {
    s_request = battle_request_sent, s_deferred = net_deferred_start.active, s_sync = net_sync_block;
    log_printf("TEST world battle request %d deferred %d sync block %d", s_request, s_deferred, s_sync);
  }
  static int32_t s_dialog = 0;
  if (world_substate != s_dialog) {
    s_dialog = world_substate;
    if (world_substate) log_printf("TEST world dialog %d %d %d", world_substate, world_target_x, world_target_y);
  }
}

// Under the test speed seam each line the chat history takes is logged with its sender and
// text, so that a test can see that a line sent by another player arrived.
static void log_chat_lines() {
  static ChatLine s_last;
  static int32_t s_count = 0;
  if (chat_history_count <= 0) return;
  const ChatLine& l = chat_history[chat_history_count - 1];
  if (chat_history_count == s_count && std::memcmp(&l, &s_last, sizeof l) == 0) return;
  s_count = chat_history_count;
  s_last = l;
  char prefix[48];
  std::snprintf(prefix, sizeof prefix, "TEST chat %d ", (int)l.sender);
  log_text_w(prefix, l.text);
}

float app_frame_dt(int64_t prev_ticks, int64_t now_ticks, int64_t frequency) {
  if (frequency <= 0) return 0.0f;
  // No step covers more than 50 ms: after a stall the game slows down instead of jumping.
  float dt = (float)((double)(now_ticks - prev_ticks) / (double)frequency);
  return math_clamp(dt, 0.0f, 0.05f);
}

int32_t app_update_steps_from_env() {
  char buf[16];
  s_log_turns = 0;
  if (!plat_getenv("DV_TEST_SPEED", buf, sizeof buf)) return 1;
  int32_t n = 0;
  for (const char* c = buf; *c; c++) {
    if (*c < '0' || *c > '9' || n > 32) return 1;
    n = 10 * n + (*c - '0');
  }
  if (n < 1 || n > 32) return 1;
  log_printf("TEST game time runs %d steps per frame", n);
  s_log_turns = 1;
  return n;
}

int32_t app_speed_steps_apply(uint32_t state, int32_t encounter_approach, int32_t sped_mode) {
  return state == PLAY || (state == FAC && sped_mode) || (state == WORLD && encounter_approach);
}

int32_t app_draw_share_from_env() {
  char buf[16];
  if (!plat_getenv("DV_TEST_DRAW_SHARE", buf, sizeof buf)) return 1;
  int32_t n = 0;
  for (const char* c = buf; *c; c++) {
    if (*c < '0' || *c > '9' || n > 64) return 1;
    n = 10 * n + (*c - '0');
  }
  if (n < 2 || n > 64) return 1;
  log_printf("TEST frames drawn one part in %d of the time", n);
  return n;
}

int32_t app_draw_requested = 0;

int32_t app_draw_due(int32_t share, int32_t input, int32_t state_changed, int64_t now, int64_t due) {
  return share <= 1 || input || state_changed || now >= due;
}

int64_t app_draw_next_due(int32_t share, int64_t begin, int64_t end) {
  int64_t took = end > begin ? end - begin : 0;
  return end + (int64_t)(share > 1 ? share - 1 : 0) * took;
}

int32_t app_event_is_new_input(const PlatEvent* ev, int32_t* after_repeat) {
  bool repeat = ev->kind == PLAT_EVENT_KEY_DOWN && ev->repeat;
  bool repeat_text = ev->kind == PLAT_EVENT_CHAR && *after_repeat;
  // A key's release only lets go of a key the update reads as held, which shows nothing at once.
  // A mouse button's release ends a drag (a soldier set down on its deployment cell, a right
  // click's cancel of the armed order), which is shown as it happens.
  bool release = ev->kind == PLAT_EVENT_KEY_UP;
  *after_repeat = repeat || repeat_text;
  return !repeat && !repeat_text && !release;
}

// The seam whose frame app_draw_seam_pump is pumping, and the event source it counts from:
// app_pump_events takes a plain source, so the counting stands between the two.
static AppDrawSeam* s_pumping = nullptr;
static bool (*s_pump_source)(PlatEvent*) = nullptr;

static bool draw_seam_next_counted(PlatEvent* ev) {
  bool got = s_pump_source(ev);
  if (got && app_event_is_new_input(ev, &s_pumping->after_repeat)) {
    s_pumping->events++;
    if (ev->kind == PLAT_EVENT_KEY_DOWN) s_pumping->keys++;
  }
  return got;
}

void app_draw_seam_start(AppDrawSeam* seam, int32_t share) {
  *seam = AppDrawSeam{};
  seam->share = share;
  seam->drawn_state = UINT32_MAX;
  seam->drawn_wmode = -1;
}

// Counts (or, with -1, takes back) an event of the frame's input.
static void draw_seam_count(AppDrawSeam* seam, const PlatEvent* ev, int32_t by) {
  seam->events += by;
  if (ev->kind == PLAT_EVENT_KEY_DOWN) seam->keys += by;
}

int32_t app_draw_seam_pump(AppDrawSeam* seam, bool (*next)(PlatEvent*)) {
  seam->events = seam->keys = 0;
  // An event the last pump held for this frame is this frame's input, counted when it was read.
  if (const PlatEvent* held = app_pump_held()) draw_seam_count(seam, held, 1);
  s_pumping = seam;
  s_pump_source = next;
  seam->clicked = app_pump_events(draw_seam_next_counted);
  s_pumping = nullptr;
  s_pump_source = nullptr;
  // One held now for the next frame is that frame's.
  if (const PlatEvent* held = app_pump_held()) draw_seam_count(seam, held, -1);
  return seam->clicked;
}

static int32_t draw_seam_state_changed(const AppDrawSeam* seam) {
  return game_state != seam->drawn_state || wmode != seam->drawn_wmode;
}

int32_t app_draw_seam_due(const AppDrawSeam* seam, int64_t now) {
  return app_draw_due(seam->share, seam->events > 0 || app_draw_requested, draw_seam_state_changed(seam), now,
                      seam->due);
}

int32_t app_draw_seam_begin_draw(AppDrawSeam* seam, int32_t due) {
  if (!due && !draw_seam_state_changed(seam)) return 0;
  // This frame shows what the update asked to be seen, also when the update asked just now.
  app_draw_requested = 0;
  seam->drawn_state = game_state;
  seam->drawn_wmode = wmode;
  seam->click_to_draw = input_click;
  return 1;
}

void app_draw_seam_end_draw(AppDrawSeam* seam, int64_t begin, int64_t end) {
  if (seam->share <= 1) return;
  seam->due = app_draw_next_due(seam->share, begin, end);
  // The interface took a click as it drew, after drawing what lay under it: the screen shows what
  // the click did only from the next frame on, which must not wait for the rest of the share (the
  // player would take the click for lost and click again). Keys act as they arrive, before the
  // update, and their own frame shows them; so do clicks the update or a drag takes.
  if (seam->click_to_draw && !input_click) app_draw_requested = 1;
}

uint32_t app_undrawn_sleep_ms(int64_t frame_begin, int64_t now, int64_t frequency) {
  if (frequency <= 0) return 0;
  int64_t whole = frequency * APP_UNDRAWN_FRAME_MS / 1000;
  int64_t left = frame_begin + whole - now;
  // A counter that went back never makes the frame longer than its share.
  left = left > whole ? whole : left;
  return left > 0 ? (uint32_t)(left * 1000 / frequency) : 0;
}

// The MODE line, and under the test speed seam the battle's and the world's changes.
static void log_state_changes() {
  if ((int64_t)game_state != s_logged_state || (int64_t)wmode != s_logged_wmode) {
    s_logged_state = game_state;
    s_logged_wmode = wmode;
    log_printf("MODE %s wmode=%d online=%d duel=%d", game_state_name(game_state), wmode, online_mode, battle_duel);
  }
  if (s_log_turns && game_state == PLAY) {
    int64_t turn = (int64_t)battle_turn * 2 + (battle_side_to_move != 0);
    if (turn != s_logged_turn) {
      s_logged_turn = turn;
      log_printf("TEST battle turn %d side %d", battle_turn, battle_side_to_move);
    }
    int32_t intro = battle_intro_timer > 0.0f;
    if (intro != s_logged_intro) {
      s_logged_intro = intro;
      if (!intro) log_printf("TEST battle intro over");
    }
    if (battle_auto_play != s_logged_auto) {
      s_logged_auto = battle_auto_play;
      log_printf("TEST auto-play %d", battle_auto_play ? 1 : 0);
    }
  } else if (s_log_turns) {
    s_logged_intro = 1;  // the next battle starts with its intro
  }
  if (s_log_turns && game_state == WORLD) log_world_changes();
  if (s_log_turns && game_state == FAC && fac_sub_mode() == FAC_MODE_FACTORY && fac_state != s_logged_fac) {
    s_logged_fac = fac_state;
    log_printf("TEST factory state %d health %d kills %d", fac_state, (int)fac_health, fac_kills);
  } else if (s_log_turns && game_state != FAC) {
    s_logged_fac = -1;  // the next level logs its start
    s_logged_fac_wave = -1;
  }
  if (s_log_turns && game_state == FAC && fac_sub_mode() == FAC_MODE_FACTORY && fac_wave != s_logged_fac_wave) {
    s_logged_fac_wave = fac_wave;
    log_printf("TEST factory wave %d health %d kills %d", fac_wave, (int)fac_health, fac_kills);
  }
  bool racing = game_state == FAC && fac_sub_mode() == FAC_MODE_RACE;
  if (s_log_turns && racing && race_state != s_logged_race) {
    s_logged_race = race_state;
    log_printf("TEST race state %d cell %d %d", race_state, race_start_cell_x, race_start_cell_y);
  } else if (s_log_turns && !racing) {
    s_logged_race = -1;  // the next race logs its countdown
  }
  if (s_log_turns) log_chat_lines();
}

void app_log_click_taken() {
  if (!s_log_turns) return;
  // What the click changed comes first, so that the test reads it with the line.
  log_state_changes();
  log_printf("TEST click taken");
}

void app_log_key_taken() {
  if (!s_log_turns) return;
  log_state_changes();
  log_printf("TEST key taken");
}

void app_log_input_drawn() {
  if (!s_log_turns) return;
  log_printf("TEST input drawn");
}

void app_log_mode_line(float raw_dt) {
  log_state_changes();
  // A stuttering machine must not flood the log: at most 60 lines, one per 2 s.
  if (raw_dt > 0.5f && app_hitch_lines < 60) {
    uint32_t now = plat_tick_count();
    if (app_hitch_lines == 0 || now - app_hitch_last_tick > 2000u) {
      app_hitch_lines++;
      app_hitch_last_tick = now;
      log_printf("HITCH %d ms state=%s fg=%d", math_trunc_int(raw_dt * 1000.0f), game_state_name(game_state),
                 plat_window_foreground() ? 1 : 0);
    }
  }
}

int32_t app_graphics_drop_step(float dt, int32_t foreground) {
  app_drop_frames++;
  // The first 120 frames are left out (the shader compiler and the loaders stall them), and
  // a window in the background neither counts nor resets.
  if (app_drop_frames <= 120 || !cfg_graphics_high || !foreground) return 0;
  app_slow_frame_avg = 0.95f * app_slow_frame_avg + 0.05f * dt;
  app_slow_frames = app_slow_frame_avg > 0.029f ? app_slow_frames + 1 : 0;
  if (app_slow_frames <= 180) return 0;
  // The settings file keeps the player's choice; only this run goes faster.
  cfg_graphics_high = 0;
  gfx_reset_frames = 2;
  app_slow_frames = 0;
  ui_notify(app_builtin_text(4));
  return 1;
}

void app_pacing_init(int32_t vsync, int32_t refresh_hz, int64_t frequency) {
  if (vsync || frequency <= 0) {
    app_pace_ticks = 0;
    log_printf("PACING vertical sync");
    return;
  }
  // Without vertical sync a still menu would be drawn as fast as the processor allows; the
  // loop sleeps out the rest of each display refresh instead (60 Hz when the display does not
  // tell its rate, and never slower than 30 Hz).
  int32_t hz = refresh_hz > 0 ? refresh_hz : 60;
  hz = hz < 30 ? 30 : hz;
  app_pace_ticks = frequency / hz;
  log_printf("PACING sleep to %d Hz (no vertical sync)", hz);
}

uint32_t app_pacing_sleep_ms(int64_t frame_begin, int64_t now, int64_t frequency) {
  if (app_pace_ticks <= 0 || frequency <= 0) return 0;
  int64_t left = frame_begin + app_pace_ticks - now;
  if (left <= 0) return 0;
  // Whole milliseconds, rounded down: a frame never waits past its refresh.
  return (uint32_t)(left * 1000 / frequency);
}
