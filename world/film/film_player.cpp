// The story film player: the shot table, the trigger with its once-only rule, the film points,
// the shot clock with its cues and spoken lines, the film camera, and the end that tells the
// server the film was seen.
#include "world/film/film.h"

#include <cstring>

#include "aircombat/aircombat.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/film_bank.h"
#include "net/handlers.h"
#include "net/net.h"
#include "render/camera.h"
#include "sound/mixer.h"
#include "sound/sound.h"
#include "sound/voice_bank.h"
#include "world/world.h"
#include "world/cell_model.h"
#include "world/gen.h"
#include "world/server_lists.h"
#include "worldui/worldui.h"

// ---- the tables ---------------------------------------------------------------------------

// dur, clock, focus, camera start (x, z, h, yaw, pitch, dist), camera end (x, z, h, yaw change,
// pitch, dist), scene, line, cue, day.
const FilmShot film_shots[FILM_SHOTS] = {
    {46, 0, 2, 0, 0, 6, 10, 30, 78, 0, 0, 6, 14, 22, 56, 1, 1, 0, 30},
    {44, 0, 2, 0, 0, 7, -24, 16, 40, 0, 0, 8, -10, 22, 50, 2, 1, 0, 28},
    {52, 0, 7, 0, 0, 5, 30, 10, 36, 0, 0, 5, 10, 16, 46, 3, 2, 3, 13},
    {38, 0, 0, 0, 0, 0, 30, 72, 90, 0, 0, 0, 10, 82, 125, 4, 3, 0, 3},
    {56, 0, 5, 0, 0, 2, 40, 8, 40, 0, 0, 2, -16, 22, 72, 5, 3, 1, 17},
    {76, 50, 5, 0, 0, 6, -20, 6, 30, 0, 0, 6, 26, 12, 24, 5, 4, 0, 20},
    {32, 0, 0, 0, 0, 0, 8, 125, 130, 0, 0, 0, 6, 135, 105, 6, 5, 4, 26},
    {38, 12, 1, 0, 0, 5, 30, 26, 52, 0, 0, 5, -12, 30, 46, 7, 5, 0, 25},
    {45, 0, 1, 0, 0, 4, -50, 60, 120, 0, 0, 4, 12, 50, 100, 8, 6, 4, 15},
    {35, 17, 6, 0, 0, 4, 18, 12, 15, 0, 0, 4, 12, 16, 19, 7, 7, 7, 24},
    {30, 0, 5, 0, 0, 0, 50, 6, 62, 0, 0, 0, 10, 10, 72, 9, 7, 1, 20},
    {45, 40, 3, 0, 0, 10, -24, 16, 40, 0, 0, 10, 10, 24, 34, 10, 8, 5, 17},
    {45, 0, 5, 0, 0, 14, 0, 30, 50, 0, 0, 18, 8, 20, 90, 11, 0, 1, 21},
    {50, 0, 3, 0, 0, 4, 10, 60, 70, 0, 0, 4, 16, 44, 52, 12, 9, 6, 14},
    {45, 0, 3, 6, 0, 5, -30, 18, 40, 9, 0, 6, -8, 14, 30, 13, 10, 6, 8},
    {45, 50, 3, 0, 0, 4, 30, 30, 60, 0, 0, 4, 12, 24, 48, 12, 11, 0, 14},
    {45, 0, 5, 0, 0, 8, 20, 20, 26, 0, 0, 8, 14, 28, 40, 14, 12, 4, 19},
    {45, 0, 4, 0, 0, 4, -40, 40, 95, 0, 0, 4, 12, 30, 62, 15, 13, 0, 18},
    {45, 30, 4, 0, 0, 4, 40, 14, 34, 0, 0, 5, -10, 20, 28, 15, 14, 0, 17},
    {50, 0, 1, 0, 0, 5, 0, 46, 95, 0, 0, 5, 24, 34, 70, 16, 15, 1, 5},
    {45, 0, 1, 0, 0, 6, 50, 14, 40, 0, 0, 6, -10, 20, 34, 16, 16, 0, 5},
    {40, 0, 5, 0, 0, 0, -30, 26, 72, 0, 0, 0, 10, 30, 64, 16, 17, 1, 5},
    {50, 0, 2, 0, 0, 8, 20, 30, 70, 0, 0, 8, 14, 24, 56, 17, 18, 0, 24},
    {40, 15, 2, 4, 0, 12, -40, 12, 26, 2, 0, 12, 10, 18, 22, 17, 19, 2, 23},
    {50, 40, 2, 0, 0, 14, 40, 16, 60, 0, 0, 30, 10, 24, 80, 17, 20, 1, 21},
    {50, 0, 3, 0, 0, 8, 20, 44, 100, 0, 0, 8, 16, 34, 80, 10, 21, 5, 17},
    {45, 50, 3, 0, 0, 12, -24, 6, 30, 0, 0, 16, 10, 12, 26, 10, 22, 5, 16},
    {40, 95, 3, 0, 0, 8, 56, 30, 70, 0, 0, 8, -12, 36, 90, 10, 23, 5, 16},
    {50, 0, 5, 0, 0, 0, 56, 18, 64, 0, 0, 0, -12, 26, 80, 10, 24, 1, 16},
    {45, 0, 3, 6, 0, 5, -30, 18, 40, 9, 0, 6, -8, 14, 30, 13, 25, 6, 6},
    {50, 120, 3, 0, 0, 8, 20, 40, 100, 0, 0, 8, 16, 32, 75, 10, 26, 5, 16},
};

// Film n owns the rows from film_first_shot[n] up to, but not including, film_first_shot[n + 1],
// so film 1 is rows 13, 14 and 15. The extra last entry closes film 6 and must equal the number of
// shot rows.
const uint8_t film_first_shot[FILM_COUNT + 1] = {0, 13, 16, 19, 22, 25, 28, 31};
// The index is the film and the content is the story value that starts it, so value 13 starts film
// 2. Keep the values distinct and below 256: film_check_trigger keeps one match, and film_stop
// sends the value as a single byte.
const int32_t film_trigger_values[FILM_COUNT] = {0, 11, 13, 16, 24, 26, 27};

// A row holds a scene kind, a time in tenths of a second on the scene clock, and a cue number. Row
// {2, 14, 2} sounds the large blast 1.4 s into scene 2, when the first row of k_blasts explodes.
// The time is a byte, so 25.5 s is the latest possible cue.
const uint8_t film_cue_rows[FILM_CUES][3] = {
    {2, 14, 2},  {2, 22, 2},  {2, 29, 2},  {3, 25, 3},   {7, 18, 7},   {7, 27, 2},  {7, 30, 7},
    {8, 22, 7},  {8, 30, 2},  {10, 12, 5}, {10, 29, 5},  {10, 41, 5},  {10, 60, 5}, {10, 83, 5},
    {10, 112, 5}, {10, 140, 5}, {12, 5, 3}, {12, 50, 3}, {13, 8, 8},   {13, 22, 8}, {13, 36, 8},
    {14, 14, 4}, {14, 30, 4}, {17, 20, 2}, {16, 25, 3},
};

// Unit offsets into the language block (the block's positions are byte offsets halved); 0 is an
// empty text, -1 the built-in text block's first text (the game's name).
const int32_t film_text_units[FILM_TEXTS] = {
    0,
    // the spoken lines 1..26
    31424, 31511, 31562, 31662, 31738, 31810, 31858, 31919, 31960, 32020, 32078, 32124, 32177, 32210,
    32248, 32287, 32351, 32408, 32436, 32470, 32500, 32548, 32590, 32619, 32668, 32712,
    // the titles of films 0..6
    0, 32766, 32766, 32774, 32782, 32790, 32790,
    // the subtitles (and scene titles) of films 0..6
    -1, 32798, 32814, 32830, 32843, 32855, 32863,
    0,
};

// ---- state --------------------------------------------------------------------------------

int32_t film_running = 0;
int32_t film_index = 0;
int32_t film_shot = 0;
float film_shot_time = 0.0f;
float film_time = 0.0f;
// The staging and the timed cues run on this clock. Each shot starts it at its own clock value, so
// shots of one scene can continue, overlap or skip time, while film_shot_time starts again near
// zero.
float film_scene_clock = 0.0f;
float film_flash = 0.0f;
// The last line begun. It stays set through shots that speak nothing, and a following shot with
// the same number does not start the line again.
int32_t film_line = 0;
// A line that found the voice channel busy when its shot began; 0 means none is waiting.
int32_t film_line_pending = 0;
float film_line_clock = 0.0f;
float film_day_time = 0.22f;
// The story value that film_stop reports. A negative value ends the film without a message.
int32_t film_trigger = -1;
// The once-only memory. It holds just the latest value that started a film, not a history of all
// of them.
int32_t film_last_story = -1;
Vec3 film_eye = {0.0f, 0.0f, 0.0f};
Vec3 film_target = {0.0f, 0.0f, 0.0f};
int32_t film_focus_cell_x = 0, film_focus_cell_y = 0;
int32_t film_story_value = -1;
int32_t film_no_films = 0;
// Point 0 is the airship's own cell and points 1 to 4 lie around it. The cells are chosen once at
// the start of a film; the scene positions sx and sz are worked out again on each update.
FilmPoint film_points[FILM_POINTS];

// The world camera as the film found it.
static struct {
  // Filled by film_start before the first film_update overwrites the camera focus, and written
  // back by film_stop.
  float focus_x, focus_z, eased_x, eased_z;
  float yaw, yaw_target, dist, dist_target, pitch;
} s_world_camera;

// Every film line is decoded here and played from here.
static int16_t s_film_samples[FILM_MAX_SAMPLES];

// Wanted places of points 1 to 4 in cells from the airship, so point i reads row i - 1.
// film_place_points may move a point up to three cells along each axis to find free ground.
static const int8_t k_point_offsets[4][2] = {{3, -2}, {-3, 2}, {2, 4}, {-4, -2}};

// ---- texts and lengths --------------------------------------------------------------------

const char16_t* film_text(int32_t entry) {
  if (entry < 0 || entry >= FILM_TEXTS) return u"";
  int32_t at = film_text_units[entry];
  // The negative mark has to be caught before the addition below, which would otherwise point in
  // front of the language block.
  if (at < 0) return app_builtin_text(0);
  if (at == 0) return u"";
  return data_text + at;
}

// Adds the shots as whole tenths and converts once at the end, so no rounding builds up. Film 1
// gives 50 + 45 + 45 = 140 tenths, or 14 s.
float film_duration(int32_t n) {
  if (n < 0 || n >= FILM_COUNT) return 0.0f;
  int32_t tenths = 0;
  for (int32_t i = film_first_shot[n]; i < film_first_shot[n + 1]; i++) tenths += film_shots[i].duration;
  return (float)tenths * 0.1f;
}

float film_line_time_left() {
  int32_t line = film_shots[film_shot].line;
  if (!line) return 0.0f;
  // The line runs on through the following shots of the film that speak it too.
  int32_t tenths = 0;
  for (int32_t i = film_shot; i < film_first_shot[film_index + 1] && film_shots[i].line == line; i++)
    tenths += film_shots[i].duration;
  return (float)tenths * 0.1f - film_shot_time;
}

// ---- points -------------------------------------------------------------------------------

static int32_t chebyshev(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  // The differences are held in 64 bits so that flipping the sign of the lowest 32-bit value
  // cannot overflow.
  int64_t dx = wgen_cell_sub(ax, bx), dy = wgen_cell_sub(ay, by);
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  // The larger of the two distances, capped at 1000 so that it fits the return type. The callers
  // only compare it with 2, so the cap changes no decision.
  return (int32_t)(dx > dy ? (dx > 1000 ? 1000 : dx) : (dy > 1000 ? 1000 : dy));
}

// Answers 1 only when every test passes. The staging needs bare ground, so water, roads, rivers,
// sites, objects, bases and cells the server uses are all refused.
int32_t film_cell_free(int32_t x, int32_t y) {
  if (x == ship_cell_x && y == ship_cell_y) return 0;
  if (world_cell_is_water(x, y) || world_cell_class(x, y) != 0) return 0;
  if (world_cell_flags_roads(x, y) & 0xFu) return 0;  // river, route, major route, bridge
  if (world_poi_at(x, y) >= 0) return 0;
  if (world_is_block_site_cell(x, y) || world_is_region_site_cell(x, y)) return 0;
  if (world_site_exists(x, y) || world_object_index_at(x, y) >= 0 || world_has_base_at(x, y)) return 0;
  if (world_is_server_marked_cell(x, y) || world_in_server_cell_lists(x, y)) return 0;
  return 1;
}

// A cell is 1.5 units wide and the airship stays at (11, 11), so the points slide as it moves
// within its cell. With no offset, a point three cells along x stands at 3 * 1.5 + 11 = 15.5.
static void refresh_point_positions() {
  for (int32_t i = 0; i < FILM_POINTS; i++) {
    FilmPoint* p = &film_points[i];
    p->sx = ((float)wgen_cell_sub(p->cell_x, ship_cell_x) - ship_offset_x) * 1.5f + 11.0f;
    p->sz = ((float)wgen_cell_sub(p->cell_y, ship_cell_y) - ship_offset_y) * 1.5f + 11.0f;
  }
}

void film_place_points() {
  film_points[0].cell_x = ship_cell_x;
  film_points[0].cell_y = ship_cell_y;
  for (int32_t i = 1; i < FILM_POINTS; i++) {
    int32_t dx = k_point_offsets[i - 1][0], dy = k_point_offsets[i - 1][1];
    int32_t around_x = wgen_cell_add(ship_cell_x, dx), around_y = wgen_cell_add(ship_cell_y, dy);
    // If no cell in the 7 by 7 search passes, the wanted cell is used although it failed the
    // tests, so each point gets a place in any case.
    int32_t best_x = around_x, best_y = around_y, best = -1;
    for (int32_t j = -3; j <= 3; j++) {
      for (int32_t k = -3; k <= 3; k++) {
        int32_t d = j * j + k * k;
        // Comes first because it is cheap and spares the many map lookups of film_cell_free. Equal
        // distances are skipped too, so the first cell in scan order wins a tie and the same map
        // gives the same points.
        if (best >= 0 && d >= best) continue;
        int32_t x = wgen_cell_add(around_x, k), y = wgen_cell_add(around_y, j);
        // A distance of 2 leaves at least one cell between the point and the airship. The loop
        // below asks the same of the points already placed and starts at 1, since point 0 is the
        // airship's cell.
        if (chebyshev(x, y, ship_cell_x, ship_cell_y) < 2) continue;
        bool near_earlier = false;
        for (int32_t e = 1; e < i; e++)
          if (chebyshev(x, y, film_points[e].cell_x, film_points[e].cell_y) < 2) near_earlier = true;
        if (near_earlier || !film_cell_free(x, y)) continue;
        best = d;
        best_x = x;
        best_y = y;
      }
    }
    film_points[i].cell_x = best_x;
    film_points[i].cell_y = best_y;
  }
  refresh_point_positions();
}

// ---- the trigger --------------------------------------------------------------------------

static int32_t film_screen_free() {
  if (air_enc_active || world_encounter_state() != 0) return 0;
  if (battle_duel != 0 || duel_challenge_state != 0) return 0;
  if (wui_events_summary_open || chat_is_open() || wui_event_panel_open) return 0;
  if (world_bombard_timer > 0.0f || world_leave_confirm) return 0;
  return 1;
}

// Each early return leaves the story value unspent, so a film held back by an open panel or a
// moving airship starts on a later call. The value counts as played only once all conditions hold.
void film_check_trigger() {
  if (film_running || game_state != WORLD) return;
  if (!online_mode || net_state != NET_ONLINE || !catalog_ready) return;
  int32_t value = film_story_value;
  if (value < 0 || film_no_films || value == film_last_story) return;
  int32_t film = -1;
  for (int32_t n = 0; n < FILM_COUNT; n++)
    if (film_trigger_values[n] == value) film = n;
  if (film < 0 || !film_screen_free()) return;
  // The offsets are fractions of a cell, so together they may be at most a fiftieth of one. The
  // points are laid out from the airship's cell, which should be settled by then.
  if (math_fabs(ship_offset_x) + math_fabs(ship_offset_y) > 0.02f) return;  // the airship still moves
  film_last_story = value;
  film_start(film, value);
}

// ---- shots --------------------------------------------------------------------------------

static int32_t voice_channel_busy() { return snd_pcm[0].samples != nullptr; }

// The bank's clip for a text into the film sample buffer; its sample count, 0 when none.
static int32_t film_find_clip(const char16_t* text) {
  // The acquire load keeps the reads of the bank below from moving ahead of the check, so the
  // image is looked at only after its state says it is loaded.
  if (dl_film_state.load(std::memory_order_acquire) != DL_FILM_LOADED || !text || !*text) return 0;
  const uint8_t* image = dl_film_bank.image;
  // The header holds the clip count at byte 8 and the sample rate at byte 12. Entries of 12 bytes
  // follow from byte 16: text hash, data offset and sample count. Entry 2 therefore begins at byte
  // 40.
  uint32_t clips = data_read_u32(image + 8), key = voice_text_hash(text);
  for (uint32_t i = 0; i < clips; i++) {
    const uint8_t* e = image + 16 + 12 * i;
    if (data_read_u32(e) != key) continue;
    // The bank was checked whole when it was loaded: every clip lies inside it.
    int32_t count = (int32_t)data_read_u32(e + 8);
    voice_adpcm_decode(image + data_read_u32(e + 4), count, s_film_samples);
    return count;
  }
  return 0;
}

void film_play_line(const char16_t* text) {
  if (snd_mute) return;
  // Must come before film_find_clip, which decodes into the same buffer that the slot may still be
  // playing from.
  film_clear_voice_slot(0);
  int32_t count = film_find_clip(text);
  if (count <= 0) return;  // the subtitles carry the line alone
  int32_t rate = (int32_t)data_read_u32(dl_film_bank.image + 12);
  snd_play_pcm(0, s_film_samples, count, rate, 3.4f * snd_gain);
}

static void film_shot_begin() {
  const FilmShot* shot = &film_shots[film_shot];
  // This cue belongs to the start of the shot and is separate from the timed rows of
  // film_cue_rows. Cue 0 falls through to silence.
  film_sound_cue(shot->cue);
  film_day_time = shot->day ? (float)shot->day / 100.0f : 0.22f;
  // Shots that share a line let it run on. A new line starts at once when the channel is free;
  // otherwise it waits for film_update to release it.
  if (shot->line && shot->line != film_line) {
    film_line = shot->line;
    film_line_clock = 0.0f;
    if (voice_channel_busy()) film_line_pending = film_line;
    else film_play_line(film_text(film_line));
  }
}

// Start a film only while none is running, as film_check_trigger does. The camera is saved first,
// and a second start would save the film's own view over the world's.
void film_start(int32_t n, int32_t trigger) {
  if (n < 0 || n >= FILM_COUNT) return;
  s_world_camera = {cam_focus_x, cam_focus_z, cam_focus_eased_x, cam_focus_eased_z, cam_yaw,
                    cam_yaw_target, cam_dist, cam_dist_target, cam_world_pitch};
  film_place_points();
  film_index = n;
  film_shot = film_first_shot[n];
  film_trigger = trigger;
  film_shot_time = film_time = film_flash = 0.0f;
  film_running = 1;
  film_line = film_line_pending = 0;
  film_line_clock = 0.0f;
  world_recentre_pending = 0;
  film_scene_clock = (float)film_shots[film_shot].clock * 0.1f;
  film_clear_voice_slot(0);
  film_shot_begin();
  // A zero step sets the eye, target and camera focus before the first frame. It passes no time,
  // so no timed cue can fire here.
  film_update(0.0f);
}

// Does nothing when no film runs, so the report below goes out once per film. It serves both the
// natural end and a film broken off because the game left the world.
void film_stop() {
  if (!film_running) return;
  film_running = 0;
  film_flash = 0.0f;
  film_line_pending = 0;
  film_clear_voice_slot(0);
  cam_focus_x = s_world_camera.focus_x;
  cam_focus_z = s_world_camera.focus_z;
  cam_focus_eased_x = s_world_camera.eased_x;
  cam_focus_eased_z = s_world_camera.eased_z;
  cam_yaw = s_world_camera.yaw;
  cam_yaw_target = s_world_camera.yaw_target;
  cam_dist = s_world_camera.dist;
  cam_dist_target = s_world_camera.dist_target;
  cam_world_pitch = s_world_camera.pitch;
  music_volume = 1.0f;
  if (online_mode && film_trigger >= 0) {
    // MSG_PLAYER_ACTION: u16 length 6, type 27, the action, the story value, 0.
    const uint8_t m[6] = {6, 0, (uint8_t)MSG_PLAYER_ACTION, (uint8_t)PA_FILM_SEEN, (uint8_t)film_trigger, 0};
    net_send(m, 6);
  }
}

void film_update(float dt) {
  if (!film_running) return;
  if (game_state != WORLD) {
    film_stop();
    return;
  }
  film_time += dt;
  film_line_clock += dt;
  refresh_point_positions();
  film_flash = math_fmax(0.0f, film_flash - 2.5f * dt);
  film_shot_time += dt;
  // Kept from before the clock moves, as the lower end of the cue window further down.
  float before = film_scene_clock;
  const FilmShot* shot = &film_shots[film_shot];
  if (film_shot_time >= (float)shot->duration * 0.1f) {
    if (film_shot + 1 >= film_first_shot[film_index + 1]) {
      film_stop();
      return;
    }
    // The time left over is carried into the next shot, so the film keeps its total length at any
    // frame rate. One call moves on by at most one shot.
    film_shot_time -= (float)shot->duration * 0.1f;
    film_shot++;
    film_scene_clock = film_shot_time + (float)film_shots[film_shot].clock * 0.1f;
    film_shot_begin();
  } else {
    film_scene_clock += dt;
  }
  // Read again because the shot may just have changed, and the cues and the flash must follow the
  // new scene.
  shot = &film_shots[film_shot];

  // The voice: a waiting line goes out once the channel is free; the music steps back while
  // someone speaks.
  if (film_line_pending && !voice_channel_busy()) {
    int32_t line = film_line_pending;
    film_line_pending = 0;
    // The waiting line is dropped if a later shot has begun another line meanwhile, so an outdated
    // line is not spoken over a newer picture.
    if (line == film_line) film_play_line(film_text(line));
  }
  if (!film_line_pending) music_volume = voice_channel_busy() ? 0.5f : 1.0f;

  // The cues of the scene whose time the clock passed this frame.
  for (int32_t i = 0; i < FILM_CUES; i++) {
    const uint8_t* c = film_cue_rows[i];
    float at = (float)c[1] * 0.1f;
    // The window excludes its lower end and includes its upper end, so while a shot runs on, a cue
    // lying exactly on a frame boundary sounds once.
    if (c[0] == shot->scene && at > before && at <= film_scene_clock) film_sound_cue(c[2]);
  }
  // The blasts of the staging light the screen.
  film_flash = math_fmax(film_flash, film_scene_flash(shot->scene, film_scene_clock));

  film_camera(&film_eye, &film_target);
  // The eased values are set along with the plain ones, so the view sits on the target at once
  // instead of gliding after it.
  cam_focus_x = cam_focus_eased_x = film_target.x;
  cam_focus_z = cam_focus_eased_z = film_target.z;
  // Turns the scene position back into a cell by rounding to the nearest: 15.5 gives 3 + 0.5,
  // floored to 3 cells from the airship.
  film_focus_cell_x = wgen_cell_add(ship_cell_x, math_floor_int((film_target.x - 11.0f) / 1.5f + 0.5f));
  film_focus_cell_y = wgen_cell_add(ship_cell_y, math_floor_int((film_target.z - 11.0f) / 1.5f + 0.5f));
}

// ---- the camera ---------------------------------------------------------------------------

void film_camera(Vec3* eye, Vec3* target) {
  const FilmShot* shot = &film_shots[film_shot];
  float p = math_clamp(film_shot_time * 10.0f / (float)shot->duration, 0.0f, 1.0f);
  // The mean of a steady and a smoothed course, so the camera already moves as the shot opens but
  // still eases. A quarter through the shot it has covered about 0.20 of the way.
  float b = (p + math_smoothstep(0.0f, 1.0f, p)) * 0.5f;
  Vec3 focus = {11.0f, 0.0f, 11.0f};
  float turn = 0.0f;
  // Codes 0 to 4 name a film point and 5 the airship. Codes 6 and 7 stand for points 1 and 2 with
  // the yaw measured from their direction to the centre, so the framing holds wherever the point
  // was placed.
  if (shot->focus <= 4) {
    focus = vec3_make(film_points[shot->focus].sx, 0.0f, film_points[shot->focus].sz);
  } else if (shot->focus == 5) {
    float heading;
    film_focus_point(shot->scene, film_scene_clock, &focus, &heading);
    focus.y -= 0.2f;
  } else {
    int32_t i = shot->focus == 6 ? 1 : 2;
    float dx, dz;
    film_point_dir(i, &dx, &dz);
    float move = shot->focus == 6 ? 0.75f : 0.0f;
    focus = vec3_make(film_points[i].sx + move * dx, 0.0f, film_points[i].sz + move * dz);
    turn = math_atan2(dx, dz);
  }
  // The table stores x and z in tenths of a unit and the height in twentieths, so a height of 6 is
  // 0.3.
  Vec3 t = vec3_make(focus.x + math_lerp((float)shot->x0, (float)shot->x1, b) * 0.1f,
                     focus.y + math_lerp((float)shot->h0, (float)shot->h1, b) * 0.05f,
                     focus.z + math_lerp((float)shot->z0, (float)shot->z1, b) * 0.1f);
  // Yaw counts 128 steps to a full turn, and its end column is a change, not an end value. The
  // first shot goes from 10 to 10 + 14 = 24, about 28 to 67.5 degrees.
  float yaw = ((float)shot->yaw0 + (float)shot->yaw_change * b) * (6.2831855f / 128.0f) + turn;
  float pitch = math_lerp((float)shot->pitch0, (float)shot->pitch1, b) * 0.01f;
  float dist = math_lerp((float)shot->dist0, (float)shot->dist1, b) * 0.1f;
  float cp = math_cos(pitch);
  *target = t;
  *eye = vec3_make(t.x + dist * math_sin(yaw) * cp, t.y + dist * math_sin(pitch), t.z + dist * math_cos(yaw) * cp);
}

float film_music_intensity() {
  int32_t kind = film_shots[film_shot].scene;
  // Bit k of the mask stands for scene k, and kinds 2, 3, 4, 7, 10, 12, 13 and 15 play at full
  // strength. Kinds from 16 up are quiet.
  return kind < 16 && ((0xB49Cu >> kind) & 1u) ? 1.0f : 0.25f;
}

// Clears the three by three cells around each point for the staging, then a strip along the view
// so that nothing stands in front of the camera.
int32_t film_hides_cell(int32_t x, int32_t y, float sx, float sz) {
  if (!film_running) return 0;
  for (int32_t i = 0; i < FILM_POINTS; i++) {
    int32_t dx = wgen_cell_sub(x, film_points[i].cell_x), dy = wgen_cell_sub(y, film_points[i].cell_y);
    if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) return 1;
  }
  // Keep the line of sight from the eye to the target clear (on the ground plane).
  float lx = film_target.x - film_eye.x, lz = film_target.z - film_eye.z;
  float len2 = lx * lx + lz * lz;
  // An eye straight above the target has no direction on the ground, and the division below would
  // be by almost zero.
  if (len2 < 1e-6f) return 0;
  float px = sx - film_eye.x, pz = sz - film_eye.z;
  // The place along the view line: 0 at the eye, 1 at the target. A fifth of the length is added
  // at both ends.
  float u = (px * lx + pz * lz) / len2;
  if (u < -0.2f || u > 1.2f) return 0;
  float qx = px - u * lx, qz = pz - u * lz;
  // Squared distance from the line; 1.7 is about 1.3 units to either side, a little less than one
  // cell.
  return qx * qx + qz * qz < 1.7f;
}

// ---- sound cues ---------------------------------------------------------------------------

void film_sound_cue(int32_t cue) {
  switch (cue) {
    case 1:  // engine hum
      snd_voice_start(WAVEFORM_SAW, 58.0f, 54.0f, 3.5f, 0.09f, 260.0f, 180.0f, 0.8f);
      snd_voice_start(WAVEFORM_SINE, 116.0f, 110.0f, 3.0f, 0.03f, 0.0f, 0.0f, 0.6f);
      break;
    case 2:  // large blast
      snd_blast(0, 1.7f);
      break;
    case 3:  // eight clicks
      for (int32_t i = 0; i < 8; i++) snd_click(0.26f * (float)i, (i & 1) ? 1120.0f : 900.0f, 0.1f);
      break;
    case 4: {  // signal
      snd_tone(1200.0f, 1200.0f, 0.07f, 0.06f, WAVEFORM_SQUARE);
      // The delay is shared by the sound code, so it is borrowed for the second beep and put back;
      // otherwise later tones would start late too.
      float delay = snd_delay;
      snd_delay = 0.12f;
      snd_tone(1500.0f, 1500.0f, 0.07f, 0.05f, WAVEFORM_SQUARE);
      snd_delay = delay;
      snd_voice_start(WAVEFORM_NOISE, 0.0f, 0.0f, 0.5f, 0.03f, 2600.0f, 1400.0f, 0.1f);
      break;
    }
    case 5:  // rumble and fall
      snd_voice_start(WAVEFORM_NOISE, 0.0f, 0.0f, 2.6f, 0.5f, 500.0f, 50.0f, 0.02f);
      snd_voice_start(WAVEFORM_SINE, 70.0f, 30.0f, 2.2f, 0.35f, 0.0f, 0.0f, 0.05f);
      break;
    case 6:  // deep drone
      snd_voice_start(WAVEFORM_SAW, 40.0f, 38.0f, 4.0f, 0.1f, 200.0f, 120.0f, 0.5f);
      snd_voice_start(WAVEFORM_NOISE, 0.0f, 0.0f, 3.0f, 0.1f, 300.0f, 200.0f, 0.4f);
      break;
    case 7:  // volley
      for (int32_t i = 0; i < 9; i++) snd_gunshot(0.11f * (float)i, 0.28f, 5000.0f, 160.0f, 0.08f, 0.3f);
      break;
    case 8:  // shot and chirp
      snd_gunshot(0.0f, 0.5f, 900.0f, 90.0f, 0.25f, 0.6f);
      snd_tone(220.0f, 160.0f, 0.15f, 0.06f, WAVEFORM_SQUARE);
      break;
    default:
      break;
  }
}

// Unlike film_stop, this neither restores the camera nor reports to the server. It also clears the
// once-only memory, so a story value can start its film again.
void film_reset() {
  film_running = 0;
  film_index = 0;
  film_shot = 0;
  film_shot_time = 0.0f;
  film_time = 0.0f;
  film_scene_clock = 0.0f;
  film_flash = 0.0f;
  film_line = 0;
  film_line_pending = 0;
  film_line_clock = 0.0f;
  film_day_time = 0.22f;
  film_trigger = -1;
  film_last_story = -1;
  film_eye = film_target = Vec3{0.0f, 0.0f, 0.0f};
  film_focus_cell_x = film_focus_cell_y = 0;
  film_story_value = -1;
  film_no_films = 0;
  std::memset(film_points, 0, sizeof film_points);
  s_world_camera = {};
  std::memset(s_film_samples, 0, sizeof s_film_samples);
  // The world scene lends its site and building models again when it next draws; until then a
  // film stages its own, as at start-up.
  film_world_enemy_site = nullptr;
  film_world_building = nullptr;
}
