// Start-up, the frame loop and shutdown. Start-up brings the subsystems up in a fixed order
// and stops with a message box when the graphics or the built-in data are unusable; the loop
// runs one frame per pass until the window is closed; shutdown saves the online world.
#include "app/app_main.h"

#include <cstdlib>
#include <cstring>

#include "aircombat/aircombat.h"
#include "aircombat/crew_fight.h"
#include "aircombat/match.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/log.h"
#include "app/save_files.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "factory/factory.h"
#include "factory/modes.h"
#include "factory/run.h"
#include "net/net.h"
#include "net/updater.h"
#include "platform/plat.h"
#include "race/race.h"
#include "render/gfx.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "ui/ui.h"
#include "world/encounter.h"

int32_t wmode = 0;
int32_t app_quit = 0;
int32_t screen_w = 0;
int32_t screen_h = 0;
int32_t squad_save_exists = 0;

// UTF-16 to UTF-8 for the platform's message box; unpaired surrogates become U+FFFD.
static void app_utf16_to_utf8(const char16_t* src, char* out, size_t cap) {
  size_t n = 0;
  if (cap == 0) return;
  for (; src && *src; src++) {
    uint32_t c = *src;
    if (c >= 0xD800 && c <= 0xDBFF && src[1] >= 0xDC00 && src[1] <= 0xDFFF) {
      c = 0x10000u + ((c - 0xD800u) << 10) + (uint32_t)(src[1] - 0xDC00u);
      src++;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    char b[4];
    size_t k;
    if (c < 0x80) {
      b[0] = (char)c;
      k = 1;
    } else if (c < 0x800) {
      b[0] = (char)(0xC0 | (c >> 6));
      b[1] = (char)(0x80 | (c & 0x3F));
      k = 2;
    } else if (c < 0x10000) {
      b[0] = (char)(0xE0 | (c >> 12));
      b[1] = (char)(0x80 | ((c >> 6) & 0x3F));
      b[2] = (char)(0x80 | (c & 0x3F));
      k = 3;
    } else {
      b[0] = (char)(0xF0 | (c >> 18));
      b[1] = (char)(0x80 | ((c >> 12) & 0x3F));
      b[2] = (char)(0x80 | ((c >> 6) & 0x3F));
      b[3] = (char)(0x80 | (c & 0x3F));
      k = 4;
    }
    if (n + k + 1 > cap) break;
    std::memcpy(out + n, b, k);
    n += k;
  }
  out[n] = 0;
}

void app_fatal(const char16_t* text) {
  plat_window_hide();
  char title[256];
  char body[2048];
  app_utf16_to_utf8(app_builtin_text(0), title, sizeof title);
  app_utf16_to_utf8(text, body, sizeof body);
  plat_message_box(title, body);
  std::_Exit(1);
}

void log_start_line() {
  uint32_t major = 0, minor = 0, build = 0;
  plat_system_version(&major, &minor, &build);
  log_printf("=== START build %u proto %u, %d-bit; %s %u.%u build %u; RAM %u MB, CPU x%u ===", APP_BUILD,
             APP_PROTOCOL, (int32_t)(sizeof(void*) * 8), plat_system_name(), major, minor, build,
             (uint32_t)(plat_memory_total_bytes() >> 20), plat_cpu_count());
}

static const char* app_gl_text(int32_t which) {
  const char* s = plat_gl_string(which);
  return s ? s : "?";
}

void app_log_gl_line() {
  log_printf("GL: %s | %s | %s; screen %dx%d", app_gl_text(0), app_gl_text(1), app_gl_text(2), screen_w, screen_h);
}

// The three start-up stops. Each writes its lines to both logs first.
[[noreturn]] static void app_fail_no_gl() {
  log_startup("FAIL: ", "OpenGL 3.3");
  log_line("FAIL: OpenGL 3.3 not available");
  app_fatal(app_builtin_text(1));
}

void app_end_running_mode() {
  if (game_state == PLAY) {
    // A duel is left as it stands: the peer plays it out.
    if (battle_duel) return;
    ui_menu_open = 0;
    battle_auto_resolve();
  }
  uint32_t state = game_state;
  if (state == WIN || state == LOSE) {
    battle_finish(state == WIN ? 1 : 0);
  } else if (state == FAC) {
    fac_close_down();
  }
}

// The battle drawn behind the main menu: four fresh recruits in the roster, a generated map
// and four machines of kinds 4 to 7 on free cells in the middle of it, all of it in view.
static void app_menu_backdrop() {
  for (int32_t i = 0; i < 4; i++) unit_init_recruit(&squad_roster[i], i);
  battle_bio = rng_int(8);
  mapgen_generate();
  battle_unit_count = 0;
  for (int32_t kind = 4; kind <= 7; kind++) {
    for (int32_t t = 0; t < 300; t++) {
      int32_t x = 6 + rng_int(10);
      int32_t y = 6 + rng_int(10);
      if (bmap_cell_free(x, y)) {
        unit_spawn(kind, x, y, 0, 0);
        break;
      }
    }
  }
  std::memset(battle_seen, 1, sizeof battle_seen);
}

[[noreturn]] static void app_shutdown() {
  if (wmode) {
    app_end_running_mode();
    if (net_fail_modal) net_pending_save();
    save_world();
    net_shutdown();
    plat_sleep(150);
  }
  // An update applied on the menu starts the new build in this process's place.
  update_restart();
  // The window is never destroyed; the process simply ends.
  std::_Exit(0);
}

// Milliseconds between two performance counter readings.
static double app_ms_between(uint64_t a, uint64_t b) {
  uint64_t frequency = plat_perf_frequency();
  return frequency ? (double)(b - a) * 1000.0 / (double)frequency : 0.0;
}

int32_t app_main() {
  // Where start-up spends its time, for one log line after the first frame: the window and
  // the GL driver, the driver compiling the shaders, and the game's own work.
  uint64_t startup_begin = plat_perf_counter();
  // 1. The crash report first, then the start line (the log sets itself up on first use).
  log_install_crash_handler();
  log_start_line();
  // One copy of the game at a time saves into the folder of the per-user files.
  save_folder_claim();
  // 2. The language, and with it the built-in texts, before any window or message box.
  cfg_load_language();
  // 4. The game generator, never zero.
  rng_state = (plat_tick_count() * 0x9E3779B1u) | 1u;
  // The interface glyphs need no GL: they are rasterised meanwhile, and the GL set-up makes
  // the atlas texture from them.
  ui_font_atlas_begin();
  uint64_t driver_begin = plat_perf_counter();
  // 5-6. The window covering the primary screen. A machine without a usable display cannot
  // show the game at all; it stops like a missing OpenGL does.
  // Its title is the game's name in the language of the built-in texts.
  char title[64];
  app_window_title(title, sizeof title);
  if (!plat_screen_size(&screen_w, &screen_h) || !plat_window_create(title, screen_w, screen_h)) {
    log_printf("FAIL: window: %s", plat_window_error());
    log_startup(nullptr, "start");
    app_fail_no_gl();
  }
  // 7. The pixel format was chosen with the window; now the context.
  bool have_context = plat_gl_create_context();
  uint64_t driver_end = plat_perf_counter();
  if (!have_context) log_printf("FAIL: GL context: %s", plat_window_error());
  // 8. What the driver says about itself.
  app_log_gl_line();
  log_startup(nullptr, "start");
  log_startup("GL_VENDOR: ", app_gl_text(0));
  log_startup("GL_RENDERER: ", app_gl_text(1));
  log_startup("GL_VERSION: ", app_gl_text(2));
  // 9. OpenGL 3.3: the context must say so (Mesa hands out an entry point for any name).
  if (!have_context || !plat_gl_version_at_least(3, 3) || !gfx_load_gl()) app_fail_no_gl();
  // 10. The built-in shader text.
  if (!gfx_unpack_shaders()) {
    log_startup("FAIL: ", "data");
    log_line("FAIL: static data");
    app_fatal(app_builtin_text(2));
  }
  // 11. The static data file: local copies, else the download starts; never waited for.
  data_load_startup();
  data_apply_item_overrides();
  // 12. Shader programs and GPU resources.
  gfx_init();
  if (gfx_error_text) {
    log_startup("FAIL shader: ", gfx_error_text);
    log_line("FAIL shader");
    log_line(gfx_error_text);
    app_fatal(app_builtin_text(3));
  }
  // 13. Vertical sync when the driver offers it.
  log_startup("shaders ok", nullptr);
  int32_t vsync = plat_gl_swap_interval(1) ? 1 : 0;
  // 14-16. Sound, the settings, the voice and film loaders.
  snd_open();
  cfg_graphics_high = cfg_load();
  // The temporal accumulation's targets are made now only for high graphics.
  uint64_t temporal_begin = plat_perf_counter();
  if (cfg_graphics_high) gfx_temporal_targets();
  double temporal_ms = app_ms_between(temporal_begin, plat_perf_counter());
  voice_bank_start();
  dl_film_start();
  // 17-19. Cursors, the offline save check, the menu's backdrop battle.
  app_make_cursors();
  squad_save_exists = squad_load_save(0);
  app_menu_backdrop();
  // 20-21. The main menu, then the updater.
  game_state = MENU;
  input_windows_install();
  update_init();

  // 22. The frame loop.
  int64_t frequency = (int64_t)plat_perf_frequency();
  app_pacing_init(vsync, plat_display_refresh_hz(), frequency);
  int64_t prev = (int64_t)plat_perf_counter();
  int32_t update_steps = app_update_steps_from_env();
  AppDrawSeam seam;
  app_draw_seam_start(&seam, app_draw_share_from_env());
  fac_test_entry_from_env();
  air_test_bot_from_env();
  race_test_steer_from_env();
  uint64_t first_frame_begin = plat_perf_counter();
  while (!app_quit) {
    int32_t clicked = app_draw_seam_pump(&seam, plat_next_event);
    int64_t now = (int64_t)plat_perf_counter();
    float dt = app_frame_dt(prev, now, frequency);
    float raw_dt = frequency > 0 ? (float)((double)(now - prev) / (double)frequency) : 0.0f;
    app_log_mode_line(raw_dt);
    prev = now;
    data_poll();
    // Under the draw seam a frame without input or a new state may go undrawn; its update runs
    // all the same, with the speed seam's extra steps where they apply (an undrawn frame is paced
    // to APP_UNDRAWN_FRAME_MS, so there game time runs n times the clock, as on a drawn frame).
    // A duel's turns run against its peer's clock: there the extra steps come with drawn frames
    // only, and game time between them runs as the clock does.
    int64_t draw_begin = (int64_t)plat_perf_counter();
    int32_t draw = app_draw_seam_due(&seam, draw_begin);
    // A crew fight's playback of the server's turn is the client's own: it runs sped as well
    // (the wait for the server's answer keeps real time). So does the world encounter's air fight
    // against the ship of no player, flown here alone (a server match keeps the arena's clock).
    int32_t sped_mode = fac_sub_mode() == FAC_MODE_FACTORY || (fac_sub_mode() == FAC_MODE_RACE && race_active) ||
                        (fac_sub_mode() == FAC_MODE_CREW && crew_playing) ||
                        (fac_sub_mode() == FAC_MODE_AIR && air_combat_active && !air_online);
    int32_t approach = world_encounter_state() != ENC_NONE;
    int32_t steps = draw || !battle_duel ? update_steps : 1;
    for (int32_t step = 0; step < steps && (step == 0 || app_speed_steps_apply(game_state, approach, sped_mode));
         step++)
      app_update(dt);
    input_pick();
    int32_t drawn = app_draw_seam_begin_draw(&seam, draw);
    if (drawn) {
      gfx_frame();
      if (clicked) app_log_click_taken();
      if (seam.keys > 0) app_log_key_taken();
      if (seam.events > 0) app_log_input_drawn();
      int32_t foreground = plat_window_foreground() ? 1 : 0;
      app_graphics_drop_step(dt, foreground);
      if (ui_hover != app_cursor_shown && foreground) {
        app_cursor_shown = ui_hover;
        app_apply_cursor();
      }
      plat_gl_swap();
      app_draw_seam_end_draw(&seam, draw_begin, (int64_t)plat_perf_counter());
    }
    snd_pump();
    uint32_t rest = app_pacing_sleep_ms(now, (int64_t)plat_perf_counter(), frequency);
    if (!drawn && seam.share > 1) {
      // An undrawn frame waits out its share of a second instead of spinning (with vertical
      // sync nothing else holds it back).
      uint32_t idle = app_undrawn_sleep_ms(now, (int64_t)plat_perf_counter(), frequency);
      rest = idle > rest ? idle : rest;
    }
    if (rest > 0) plat_sleep(rest);
    app_frame_count++;
    if (app_frame_count == 1) {
      // The first frame is counted apart: the driver compiles its shader variants for the
      // first draws there.
      uint64_t now = plat_perf_counter();
      double total = app_ms_between(startup_begin, now), frame = app_ms_between(first_frame_begin, now);
      double driver = app_ms_between(driver_begin, driver_end), shaders = gfx_init_shader_seconds * 1000.0;
      // Of the game's own work, the render targets (the driver clearing their memory) and the
      // glyph atlas (its upload and the driver's first mipmaps) are named apart.
      log_printf("START-UP %.0f ms to the first frame: window and GL context %.0f ms, shader programs %.0f ms, "
                 "first frame %.0f ms, the game's own work %.0f ms (render targets %.0f ms, glyph atlas %.0f ms)",
                 total, driver, shaders, frame, total - driver - shaders - frame, gfx_init_target_seconds * 1000.0 + temporal_ms,
                 gfx_init_atlas_seconds * 1000.0);
    }
    if (app_frame_count == 120) log_startup("120 frames ok", nullptr);
  }
  app_shutdown();
  return 0;
}
