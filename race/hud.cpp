// The race's head-up display, drawn after the 3D scene while the race runs: the screen flash,
// water on the lens, drops, the shake frame and speed streaks, the countdown, the other boats'
// name tags, the clock, the place and gap, the speedometer with the speed and charge bars, the
// course progress, the held pickup, announcements, the start hint, the slow-motion bars, the
// overtake banner, the photo finish and, after the finish, the results panel with the server's
// reward and grade. It reads the race state and changes nothing but the effects generator.
#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/net.h"
#include "race/course.h"
#include "race/race.h"
#include "race/race_world.h"
#include "render/camera.h"
#include "ui/backend.h"
#include "ui/hud_shapes.h"
#include "ui/report.h"
#include "ui/ui.h"

// Written by the own-result handler of message 177; here it only picks which of two texts stands
// before the result number in verdict.
int32_t race_result_cheer = 0;

namespace {

// Language-block texts (byte positions).
enum {
  // Every position is even, because lang halves it to index UTF-16 units; an odd one would be
  // rounded down into the unit before.
  L_RESULT_SEP = 27560,
  L_NOTICE_RACE = 33486,
  L_NOTHING = 36130,
  L_SECONDS = 67456,
  L_GO = 69724,
  L_LEAD = 69738,
  L_UNITS = 69752,
  L_GAP = 69758,
  L_SPEED_UNIT = 69774,
  L_SHOT = 69794,
  L_TRAP = 69808,
  L_BOOST = 69818,
  L_USE_HINT = 69838,
  L_START_HINT = 69864,
  L_OVERTAKE = 70098,
  L_PHOTO = 70122,
  L_PHOTO_GAP = 70130,
  L_WON = 70150,
  L_FINISHED = 70176,
  L_TIME = 70190,
  L_NO_TIME = 70206,
  L_BUMPS = 70226,
  L_SENTRIES = 70244,
  L_BEST = 70284,
  L_OFFLINE = 70308,
  L_PENDING = 70364,
  L_NO_RESULT = 70406,
  L_CHEER_NUMBER = 70442,
  L_NUMBER = 70504,
  L_RECEIVED = 70542,
  L_MARK_A = 70598,
  L_MARK_B = 70622,
  L_GRADE = 70798,
  L_PROMPT = 70816,
  L_WAITING = 70886,
};

// Byte 69724 is unit 34862. The pointer leads into the shared text block, so callers copy a text
// to their own buffer before they append to it.
const char16_t* lang(int32_t byte_at) { return data_text + byte_at / 2; }

// Set first thing by race_hud and kept above zero, since pixel results are divided by it. The code
// mixes two units: interface units for rect and text, and pixels for the lens effects,
// race_project, ui_text_width and race_draw_icon.
float s_ = 1.0f;  // the interface scale of this frame

// Takes interface units and scales them here: at a scale of 1.5 an x of 40 lands on pixel 60.
// Passing pixels would scale them twice.
void rect(float x, float y, float w, float h, float r, float g, float b, float a) {
  ui_fill_rect(x * s_, y * s_, w * s_, h * s_, r, g, b, a);
}
void text(float x, float y, float size, const char16_t* t, float r, float g, float b, float a, int32_t align) {
  ui_text(x * s_, y * s_, size * s_, t, r, g, b, a, align);
}

// The edges must differ, or the division is by zero. Halfway between them u is 0.5 and the result
// 0.25 * 2 = 0.5; outside them it stays at 0 or 1.
float smoothstep(float e0, float e1, float x) {
  float u = math_clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return u * u * (3.0f - 2.0f * u);
}

// Indexed by grade minus one, so a grade below 1 must not reach it; results_block checks that
// before it calls grade_line.
const int32_t k_grade_texts[6] = {70658, 70672, 70684, 70694, 70734, 70772};

// A quad in pixels whose colour runs from a (the first two points) to b (the last two).
void shaded_quad(const float* xy, const float* a, const float* b) {
  // On a backend without shaded polygons the streaks and the drops' trails are left out; the rest
  // of the display does not depend on them.
  if (!ui_backend->polygon_shaded) return;
  float rgba[16];
  // Four floats a point: points 0 and 1 take a, points 2 and 3 take b. Callers must therefore list
  // the edge that gets colour a first.
  for (int32_t k = 0; k < 4; k++) rgba[k] = rgba[4 + k] = a[k], rgba[8 + k] = rgba[12 + k] = b[k];
  ui_backend->polygon_shaded(xy, rgba, 4);
}

// Water on the lens: nine soft blobs fading from the middle to nothing at the rim.
void lens_water(float Wp, float Hp) {
  float centre[4] = {0.88f, 0.92f, 0.96f, 0.38f * race_vignette};
  const float rim[4] = {0.88f, 0.92f, 0.96f, 0.0f};
  // Twenty-one points a twentieth of a turn apart: the last falls on the first, which closes the
  // fan.
  float xy[2 * 21];
  for (int32_t k = 0; k < 9; k++) {
    // The fractional parts scatter the blobs but depend on k alone, so they hold still from frame
    // to frame. For k = 3 they give 0.21 of the width and 0.03 of the height.
    float cx = math_fmod(0.37f * (float)k + 0.1f, 1.0f) * Wp, cy = math_fmod(0.61f * (float)k + 0.2f, 1.0f) * Hp;
    float rx = (60.0f + 17.0f * (float)k) * s_;
    ui_ring_points(xy, 21, cx, cy, rx, 0.8f * rx, 0.0f, 6.2831855f / 20.0f);
    ui_fan(cx, cy, xy, 21, centre, rim);
  }
}

// The drops running down the lens: a fading trail once a drop has run, a disc lit from below
// and dark above, and a glint at its upper left.
void lens_drops() {
  // Thirteen points are twelve steps of a twelfth of pi, exactly half a circle, so two such
  // polygons make the disc.
  float xy[2 * 13];
  for (int32_t i = 0; i < RACE_SCREEN_DROPS; i++) {
    const RaceScreenDrop* d = &race_screen_drop_pool[i];
    if (d->life <= 0.0f) continue;
    // Full strength until life falls below two thirds, then a fade: a life of 0.4 gives 0.6. Drop
    // positions and sizes are pixels, so they go to the ui calls unscaled.
    float a = math_fmin(1.0f, 1.5f * d->life), z = d->size;
    if (d->y - d->start_y > 2.0f) {
      float w = 0.35f * z;
      float q[8] = {d->x - w, d->start_y, d->x + w, d->start_y, d->x + w, d->y, d->x - w, d->y};
      const float top[4] = {0.85f, 0.9f, 0.95f, 0.0f};
      float low[4] = {0.85f, 0.9f, 0.95f, 0.25f * a};
      shaded_quad(q, top, low);
    }
    ui_ring_points(xy, 13, d->x, d->y, z, z, 0.0f, 3.1415927f / 12.0f);  // the lower half
    ui_polygon(xy, 13, 0.92f, 0.96f, 1.0f, 0.55f * a);
    ui_ring_points(xy, 13, d->x, d->y, z, z, 3.1415927f, 3.1415927f / 12.0f);
    ui_polygon(xy, 13, 0.06f, 0.09f, 0.13f, 0.45f * a);
    ui_fill_rect(d->x - 0.45f * z, d->y - 0.55f * z, 0.25f * z, 0.2f * z, 1.0f, 1.0f, 1.0f, 0.8f * a);
  }
}

// Speed streaks from the middle of the screen outward, faint inside and brighter outside.
void speed_streaks(float Wp, float Hp) {
  const Racer* p = &race_racers[0];
  // No streaks up to a speed of 14, full ones from 30: a speed of 22 gives 0.5.
  float t = race_state == RACE_RUNNING ? math_clamp((p->speed - 14.0f) / 16.0f, 0.0f, 1.0f) : 0.0f;
  // Added after the clamp and outside the state test, so a boost shows streaks at low speed too
  // and can lift t to 1.5, with longer and brighter lines.
  if (p->boost_time > 0.0f) t += 0.5f;
  // Leaves before the loop, so the effects generator is not advanced when there is nothing to
  // draw.
  if (t <= 0.02f) return;
  const float inner[4] = {1.0f, 1.0f, 1.0f, 0.0f};
  float outer[4] = {1.0f, 1.0f, 1.0f, 0.22f * t};
  float cx = 0.5f * Wp, cy = 0.5f * Hp;
  for (int32_t k = 0; k < 28; k++) {
    // New angles are drawn in each frame, which makes the streaks flicker instead of standing
    // still.
    float angle = 6.2831855f * race_rng_fx();
    float r = race_rng_fx();
    float ux = math_cos(angle), uy = math_sin(angle);
    // The start is measured from the screen height: with r = 0 on 1080 lines it is 594 pixels from
    // the middle, more than the 540 to the top edge. Steep streaks thus fall off the screen and
    // the visible ones gather at the sides.
    float r0 = (0.55f + 0.25f * r) * Hp, r1 = r0 + (90.0f + 160.0f * r) * s_ * t;
    float hw = 0.5f * (1.0f + 1.5f * r) * s_;
    // (-uy, ux) is the direction across the streak. The two inner corners come first, as
    // shaded_quad expects the transparent end there.
    float q[8] = {cx + ux * r0 - uy * hw, cy + uy * r0 + ux * hw, cx + ux * r0 + uy * hw, cy + uy * r0 - ux * hw,
                  cx + ux * r1 + uy * hw, cy + uy * r1 - ux * hw, cx + ux * r1 - uy * hw, cy + uy * r1 + ux * hw};
    shaded_quad(q, inner, outer);
  }
}

// The other boats' names above them, near enough and in front of the camera; live racers on a
// dark plate with a green line under it.
void name_tags() {
  const Racer* p = &race_racers[0];
  for (int32_t i = 1; i < RACE_SLOTS; i++) {
    if (!race_racer_exists(i)) continue;
    const Racer* r = &race_racers[i];
    float dx = r->x - p->x, dz = r->z - p->z;
    // Compares squares to save the root; height does not count, only the distance on the ground.
    if (dx * dx + dz * dz > 140.0f * 140.0f) continue;
    float px, py;
    if (!race_project(r->x, race_track_height(r->progress) + r->height + 3.4f, r->z, &px, &py)) continue;
    char16_t name[RACE_NAME_UNITS];
    wstr_copy_bounded(name, name + RACE_NAME_UNITS, r->name);
    // race_project answers in pixels, while rect and text scale again, so the position goes back
    // to interface units first.
    float x = px / s_, y = py / s_ - 20.0f;
    if (i < RACE_LOCAL_SLOTS) {
      text(x, y - 10.0f, 17.0f, name, 1.0f, 0.85f, 0.6f, 0.9f, 1);
    } else {
      // The width is measured at the scaled size and divided back; the extra 16 units leave 8 on
      // each side of the name.
      float w = ui_text_width(18.0f * s_, name) / s_ + 16.0f;
      rect(x - 0.5f * w, y - 12.0f, w, 24.0f, 0.02f, 0.03f, 0.04f, 0.62f);
      rect(x - 0.5f * w, y + 11.0f, w, 2.0f, 0.3f, 0.85f, 0.5f, 0.9f);
      text(x, y - 11.0f, 18.0f, name, 1.0f, 0.85f, 1.0f, 0.9f, 1);
    }
  }
}

// The photo finish: a warm tint, the line where the player crosses it, a black frame and the
// margin in hundredths of a second.
void photo_finish(float W, float H) {
  const Racer* p = &race_racers[0];
  rect(0.0f, 0.0f, W, H, 0.95f, 0.82f, 0.55f, 0.1f);
  float lx = 0.0f, lz = 0.0f, px, py;
  // The point at the track's end that has the player's own sideways offset. Only its projected x
  // is used, as the line stands upright from 14 to 92 percent of the height.
  race_track_point(race_track_length, p->lateral, &lx, &lz, nullptr);
  if (race_project(lx, race_track_height(race_track_length), lz, &px, &py)) {
    float x = px / s_;
    rect(x - 2.0f, 0.14f * H, 4.0f, 0.78f * H, 1.0f, 0.12f, 0.08f, 0.85f);
    rect(x - 7.0f, 0.14f * H - 3.0f, 14.0f, 3.0f, 1.0f, 0.12f, 0.08f, 0.85f);
  }
  rect(0.0f, 0.0f, W, 26.0f, 0.0f, 0.0f, 0.0f, 0.8f);
  rect(0.0f, H - 26.0f, W, 26.0f, 0.0f, 0.0f, 0.0f, 0.8f);
  // The side strips start below the top bar and stop above the bottom one; overlapping translucent
  // strips would darken the corners.
  rect(0.0f, 26.0f, 26.0f, H - 52.0f, 0.0f, 0.0f, 0.0f, 0.8f);
  rect(W - 26.0f, 26.0f, 26.0f, H - 52.0f, 0.0f, 0.0f, 0.0f, 0.8f);
  float y = 0.74f * H;
  rect(W / 2.0f - 190.0f, y, 380.0f, 104.0f, 0.0f, 0.03f, 0.05f, 0.6f);
  text(W / 2.0f, y + 2.0f, 54.0f, lang(L_PHOTO), 1.0f, 0.9f, 0.5f, 1.0f, 1);
  // wstr_copy and fmt_int return the end of what they wrote, so e is the place where the next part
  // is appended. The other text lines here are built the same way.
  char16_t t[48], *e = wstr_copy(t, lang(L_PHOTO_GAP));
  // The gap is capped at 100 s before the conversion and held at zero from below. A gap of 0.034 s
  // becomes 3.9, cut to 3, and the zero put before it makes it 03.
  int32_t hundredths = math_imax(0, math_trunc_int(math_fmin(race_photo_gap, 100.0f) * 100.0f + 0.5f));
  if (hundredths < 10) *e++ = u'0';
  e = fmt_int(e, hundredths);
  wstr_copy(e, lang(L_SECONDS));
  text(W / 2.0f, y + 68.0f, 24.0f, t, 1.0f, 1.0f, 1.0f, 1.0f, 1);
}

// The grade the server gave: a brown badge with a gold star rising into place beside its name.
void grade_line(float cx, float y, float P, float alpha) {
  int32_t g = race_result_grade;
  char16_t t[96], *e = wstr_copy(t, lang(L_GRADE));
  // Grades above 6 share the sixth name, and from 6 on the value is left out.
  e = wstr_copy(e, lang(k_grade_texts[math_imin(6, g) - 1]));
  if (g < 6) {
    *e++ = u' ';
    fmt_int(e, race_result_grade_value);
  }
  // At alpha 0 the line sits 18 * P units low, and it reaches its place as alpha reaches 1.
  float rise = 18.0f * (1.0f - alpha) * P;
  float size = 24.0f * P, w = ui_text_width(size * s_, t) / s_;
  float bx = cx - 0.5f * w - 44.0f * P, by = y + rise;
  rect(bx, by, 32.0f * P, 36.0f * P, 0.42f, 0.26f, 0.12f, alpha);
  rect(bx + 3.0f * P, by + 3.0f * P, 26.0f * P, 30.0f * P, 0.56f, 0.36f, 0.17f, alpha);
  rect(bx + 11.0f * P, by + 9.0f * P, 10.0f * P, 10.0f * P, 1.0f, 0.82f, 0.25f, alpha);
  rect(bx + 7.0f * P, by + 13.0f * P, 18.0f * P, 3.0f * P, 1.0f, 0.82f, 0.25f, alpha);
  rect(bx + 3.0f * P, by + 27.0f * P, 26.0f * P, 3.0f * P, 1.0f, 0.82f, 0.25f, alpha);
  text(cx + 22.0f * P, by + 2.0f * P, size, t, 1.0f, 0.85f, 0.3f, alpha, 1);
}

// The place a local racer holds: finishers by their place, the others after them by progress.
int32_t standing_of(int32_t i) {
  const Racer* r = &race_racers[i];
  int32_t n = race_racer_count, ahead = 0;
  for (int32_t j = 0; j < n; j++) {
    if (j == i) continue;
    const Racer* o = &race_racers[j];
    // Finishers compare places, and a finisher is ahead of anyone still racing. Between two
    // unfinished racers with equal progress the lower index leads, so they get different places
    // and racer_at_place can find both.
    if (r->finished && o->finished) ahead += o->place < r->place;
    else if (o->finished) ahead++;
    else if (!r->finished && (o->progress > r->progress || (o->progress == r->progress && j < i))) ahead++;
  }
  return ahead + 1;
}

void clock_block(float W) {
  char16_t t[32];
  race_fmt_time(t, race_clock);
  rect(W / 2.0f - 130.0f, 12.0f, 260.0f, 62.0f, 0.0f, 0.03f, 0.05f, 0.55f);
  text(W / 2.0f, 14.0f, 50.0f, t, 1.0f, 1.0f, 1.0f, 1.0f, 1);
}

void place_block() {
  int32_t n = race_racer_count;
  if (n <= 1) return;
  const Racer* p = &race_racers[0];
  // A place not yet set counts as first, which also selects the lead instead of the gap below.
  int32_t place = race_player_place > 0 ? race_player_place : 1;
  rect(22.0f, 12.0f, 210.0f, 112.0f, 0.0f, 0.03f, 0.05f, 0.55f);
  char16_t t[64], *e = fmt_int(t, place);
  *e++ = u'/';
  fmt_int(e, n);
  text(40.0f, 8.0f, 72.0f, t, 1.0f, 1.0f, place == 1 ? 0.3f : 1.0f, 1.0f, 0);
  float gap;
  if (place == 1) {
    // Starts huge so that the first rival replaces it; the early return guarantees at least one.
    // The result is the lead over the closest rival.
    gap = 1.0e9f;
    for (int32_t j = 1; j < n; j++) gap = math_fmin(gap, p->progress - race_racers[j].progress);
  } else {
    float lead = p->progress;
    // The gap is to the leader, not to the next boat: a player at 100 with rivals at 115 and 130
    // reads 30.
    for (int32_t j = 1; j < n; j++) lead = math_fmax(lead, race_racers[j].progress);
    gap = lead - p->progress;
  }
  e = wstr_copy(t, lang(place == 1 ? L_LEAD : L_GAP));
  // Capped before the integer conversion and never shown below zero, which matters when the stored
  // place and the current progress disagree for a moment.
  e = fmt_int(e, math_imax(0, math_trunc_int(math_fmin(gap, 1.0e6f))));
  wstr_copy(e, lang(L_UNITS));
  text(40.0f, 92.0f, 19.0f, t, 0.85f, 0.9f, 0.95f, 1.0f, 0);
}

void speed_block(float H) {
  const Racer* p = &race_racers[0];
  bool boosting = p->boost_time > 0.0f;
  rect(22.0f, H - 120.0f, 250.0f, 108.0f, 0.0f, 0.03f, 0.05f, 0.55f);
  char16_t t[24];
  // The usual factor from metres per second to kilometres per hour: a speed of 20 reads 72.
  fmt_int(t, math_trunc_int(p->speed * 3.6f));
  text(40.0f, H - 116.0f, 56.0f, t, 0.85f, 0.95f, boosting ? 0.4f : 1.0f, 1.0f, 0);
  text(190.0f, H - 86.0f, 20.0f, lang(L_SPEED_UNIT), 0.7f, 0.8f, 0.9f, 1.0f, 0);
  // The bar is full at the parameter divided by 6.451613, so 200 means a speed of about 31. A
  // parameter of zero or less counts as 1 to keep the divisor positive.
  float v = math_clamp(p->speed * 6.451613f / (float)math_imax(1, race_param(6)), 0.0f, 1.0f);
  rect(40.0f, H - 46.0f, 215.0f, 8.0f, 1.0f, 1.0f, 1.0f, 0.15f);
  rect(40.0f, H - 46.0f, 215.0f * v, 8.0f, 1.0f, 0.6f + 0.3f * v, 0.2f, 0.9f);
  rect(40.0f, H - 32.0f, 215.0f, 12.0f, 1.0f, 1.0f, 1.0f, 0.15f);
  bool full = p->charge >= 0.999f;
  if (boosting) {
    // The parameter counts tenths of a second: with 25, a boost time of 2.5 fills the bar and 1.0
    // fills 0.4 of it.
    float f = math_clamp(p->boost_time * 10.0f / (float)math_imax(1, race_racer_param(1)), 0.0f, 1.0f);
    rect(40.0f, H - 32.0f, 215.0f * f, 12.0f, 1.0f, 0.85f, 0.3f, 0.95f);
  } else {
    float f = math_clamp(p->charge, 0.0f, 1.0f);
    // A full charge pulses between 0.2 and 1 with the race clock; otherwise the charge flash sets
    // the value. It only touches the blue part of the colour below.
    float w = full ? 0.6f + 0.4f * math_sin(9.0f * race_clock) : 0.5f * race_charge_flash;
    // The colour runs from blue (0.25, 0.75, 1.0) when empty to orange (1.0, 0.65, 0.1) when full,
    // before the small flash is added.
    rect(40.0f, H - 32.0f, 215.0f * f, 12.0f, 0.25f + 0.75f * f, 0.75f - 0.1f * f, 1.0f - 0.9f * f + 0.1f * w, 0.95f);
    if (full) text(147.0f, H - 36.0f, 13.0f, u"SHIFT", 0.0f, 0.0f, 0.0f, 0.9f, 1);
  }
}

void progress_block(float W) {
  // At least 1, because every marker's position is divided by it.
  float len = math_fmax(1.0f, race_track_length);
  float x0 = W / 2.0f - 260.0f;
  rect(x0, 84.0f, 520.0f, 8.0f, 1.0f, 1.0f, 1.0f, 0.15f);
  rect(x0, 84.0f, 520.0f * math_clamp(race_racers[0].progress / len, 0.0f, 1.0f), 8.0f, 0.3f, 0.85f, 1.0f, 0.8f);
  for (int32_t i = 1; i < RACE_SLOTS; i++) {
    if (!race_racer_exists(i)) continue;
    float f = math_clamp(race_racers[i].progress / len, 0.0f, 1.0f);
    // Two units left of the spot, so the four-unit marker is centred on it. Slots 1 to 3 are
    // yellow, those from 4 on white.
    rect(x0 + 520.0f * f - 2.0f, 80.0f, 4.0f, 16.0f, 1.0f, 1.0f, i >= 4 ? 1.0f : 0.4f, 0.9f);
  }
}

void pickup_block(float W, float H) {
  int32_t item = race_racers[0].item;
  bool holding = item != RACE_ITEM_NONE;
  rect(W - 170.0f, H - 170.0f, 140.0f, 140.0f, 0.0f, 0.03f, 0.05f, holding ? 0.6f : 0.3f);
  float cx = W - 100.0f, cy = H - 100.0f;
  // race_draw_icon takes pixels, so the scaling is done here.
  if (holding) race_draw_icon(cx * s_, (cy - 8.0f) * s_, 44.0f * s_, item);
  int32_t name = item == RACE_ITEM_SHOT ? L_SHOT : item == RACE_ITEM_TRAP ? L_TRAP : item == RACE_ITEM_BOOST ? L_BOOST : L_NOTHING;
  text(cx, H - 62.0f, 15.0f, lang(name), 1.0f, 0.9f, 0.7f, holding ? 1.0f : 0.4f, 1);
  if (holding) text(cx, H - 196.0f, 15.0f, lang(L_USE_HINT), 0.8f, 0.85f, 0.9f, 0.8f, 1);
}

// The racer that holds place l: finishers by their place, the others after them by progress.
int32_t racer_at_place(int32_t l) {
  for (int32_t i = 0; i < race_racer_count; i++)
    if (standing_of(i) == l) return i;
  return -1;
}

// Returns either a text of the language block or out, so the caller's buffer must live until the
// line is drawn.
const char16_t* verdict(char16_t* out) {
  if (!online_mode) return lang(L_OFFLINE);
  // State 1 cannot come from a server reply: the handler stores 9 for a zero byte and the byte
  // plus 2 otherwise, so 1 still means waiting.
  if (race_result_state == 1) return lang(L_PENDING);
  // 0 is what race_send_result leaves when the trace could not make a result; 9 is the server's
  // zero byte.
  if (race_result_state == 0 || race_result_state == 9) return lang(L_NO_RESULT);
  if (race_result_number > 0) {
    char16_t* e = wstr_copy(out, lang(race_result_cheer ? L_CHEER_NUMBER : L_NUMBER));
    fmt_int(e, race_result_number);
    return out;
  }
  return lang(L_RECEIVED);
}

void results_block(float W, float H) {
  const Racer* p = &race_racers[0];
  // The panel's own enlargement, applied on top of the interface scale.
  float P = 1.3f;
  int32_t n = race_racer_count;
  bool reward = race_result_reward != 0, graded = race_result_grade > 0;
  // The part of the height that does not depend on the rows. Four racers with a reward and no
  // grade give (224 + 4 * 26) * 1.3 = 426.4 units. A new line in the panel needs its room added
  // here.
  float B = reward || graded ? 224.0f : 174.0f;
  float height = (B + 26.0f * (float)n + (graded ? 75.0f : 0.0f)) * P;
  float x0 = W / 2.0f - 340.0f * P, y0 = 0.12f * H;
  ui_panel(x0 * s_, y0 * s_, 680.0f * P * s_, height * s_, 0.92f);
  char16_t t[160], *e;
  float cx = W / 2.0f, y = y0 + 14.0f * P;
  e = wstr_copy(t, lang(L_TIME));
  race_fmt_time(e, p->finish_time);
  text(cx, y, 36.0f * P, t, 1.0f, 0.9f, 0.4f, 1.0f, 1);
  y += 50.0f * P;
  for (int32_t l = 1; l <= n; l++, y += 26.0f * P) {
    int32_t i = racer_at_place(l);
    // The loop header still moves y on, so a place without a racer leaves an empty row and the
    // panel height stays right.
    if (i < 0) continue;
    const Racer* r = &race_racers[i];
    e = t;
    if (!race_live) {
      e = fmt_int(e, l);
      e = wstr_copy(e, u". ");
    }
    char16_t name[RACE_NAME_UNITS];
    wstr_copy_bounded(name, name + RACE_NAME_UNITS, r->name);
    e = wstr_copy(e, name);
    if (r->finished) {
      e = wstr_copy(e, lang(L_RESULT_SEP));
      race_fmt_time(e, r->finish_time);
    } else {
      wstr_copy(e, lang(L_NO_TIME));
    }
    bool own = i == 0;
    text(cx, y, 20.0f * P, t, 1.0f, 0.85f, own ? 0.3f : 0.95f, 1.0f, 1);
  }
  // Kept because y moves on by varying amounts below, while the grade line hangs at a fixed
  // distance under the rows.
  float lines_end = y;
  y += 8.0f * P;
  e = wstr_copy(t, lang(L_BUMPS));
  e = fmt_int(e, race_bumps);
  e = wstr_copy(e, lang(L_SENTRIES));
  int32_t down = 0;
  // One bit for each of four sentries: a mask of 5 counts as 2.
  for (int32_t b = 0; b < 4; b++) down += (race_sentry_mask >> b) & 1;
  e = fmt_int(e, down);
  // The positive finish time also guards the division. A seeded track without one falls through to
  // the best time, if there is any.
  if (race_track_seed != 0 && p->finish_time > 0.0f) {
    e = wstr_copy(e, lang(L_NOTICE_RACE));
    race_fmt_km(e, race_track_length / p->finish_time);
  } else if (race_best_time > 0.0f) {
    e = wstr_copy(e, lang(L_BEST));
    race_fmt_time(e, race_best_time);
  }
  text(cx, y, 17.0f * P, t, 0.85f, 0.9f, 0.95f, 1.0f, 1);
  y += 30.0f * P;
  char16_t v[64];
  text(cx, y, 20.0f * P, verdict(v), 0.6f, 1.0f, 0.7f, 1.0f, 1);
  y += 32.0f * P;
  if (reward) {
    e = wstr_copy(t, u"+");
    e = fmt_int(e, race_result_reward);
    if (race_result_mark_a) e = wstr_copy(e, lang(L_MARK_A));
    if (race_result_mark_b) e = wstr_copy(e, lang(L_MARK_B));
    // The coins follow the line, centred on its height, so a longer line never runs into them.
    float w = ui_text_width(34.0f * P * s_, t) / s_;
    text(cx - 50.0f, y, 34.0f * P, t, 1.0f, 0.85f, 0.3f, 1.0f, 1);
    for (int32_t m = 0; m < 5; m++) {
      // Neighbouring coins are 1.2 radians apart in phase, so the row moves as a wave 4 units up
      // and down.
      float bob = 4.0f * math_sin(1.2f * (float)m + 3.0f * race_timer);
      rect(cx - 50.0f + 0.5f * w + 12.0f + 18.0f * (float)m, y + 17.0f * P - 7.0f + bob, 14.0f, 14.0f, 1.0f, 0.8f,
           0.2f, 0.9f);
    }
  }
  // Fades in from the moment the panel appears, over two thirds of a second: at 3.1 s alpha is
  // 0.45. At rest the badge ends 198 * P under the rows, just above the prompt at 205 * P.
  if (graded) grade_line(cx, lines_end + 162.0f * P, P, math_clamp((race_timer - 2.8f) * 1.5f, 0.0f, 1.0f));
  text(cx, y0 + height - 30.0f * P, 17.0f * P, lang(L_PROMPT), 0.75f, 0.8f, 0.85f, 1.0f, 1);
  if (race_live) {
    // The live list stands at the right edge where the screen leaves it room beside the results
    // (1824 units and wider: 16:9 is, 16:10 is not); on a narrower screen it would lie on them,
    // so it stands under them, centred.
    float lx = W - 450.0f, ly = 0.12f * H;
    // The panel's right edge is W / 2 + 442, so with the gap of 20 the test is W - 450 < W / 2 +
    // 462, true below 1824.
    if (lx < x0 + 680.0f * P + 20.0f) lx = W / 2.0f - 210.0f, ly = y0 + height + 16.0f;
    float age = game_time - race_results_time;
    // Message 177 stores results for whatever cell it names, so the list is shown only if it
    // belongs to this race's start cell; a negative age means a stamp from before the game clock
    // went back.
    bool ours = race_results_count > 0 && age >= 0.0f && race_results_x == race_start_cell_x &&
                race_results_y == race_start_cell_y;
    if (ours) {
      race_results_panel(lx * s_, ly * s_, s_);
    } else {
      rect(lx, ly, 420.0f, 50.0f, 0.0f, 0.03f, 0.05f, 0.6f);
      text(lx + 210.0f, ly + 12.0f, 20.0f, lang(L_WAITING), 0.85f, 0.9f, 0.95f, 1.0f, 1);
    }
  }
}

}  // namespace

// Works in pixels around the centre (x, y); each part is a share of size, so the icon keeps its
// proportions at any size.
void race_draw_icon(float x, float y, float size, int32_t kind, float alpha) {
  float z = size;
  if (kind == RACE_ITEM_SHOT) {
    ui_fill_rect(x - 0.15f * z, y - 0.6f * z, 0.3f * z, 1.2f * z, 0.75f, 0.4f, 0.18f, alpha);
    ui_fill_rect(x - 0.1f * z, y - 0.75f * z, 0.2f * z, 0.18f * z, 0.9f, 0.7f, 0.3f, alpha);
    ui_fill_rect(x - 0.32f * z, y + 0.3f * z, 0.64f * z, 0.16f * z, 0.3f, 0.3f, 0.32f, alpha);
    ui_fill_rect(x - 0.08f * z, y + 0.6f * z, 0.16f * z, 0.2f * z, 1.0f, 0.75f, 0.2f, 0.9f * alpha);
  } else if (kind == RACE_ITEM_TRAP) {
    ui_fill_rect(x - 0.45f * z, y - 0.35f * z, 0.9f * z, 0.7f * z, 0.12f, 0.12f, 0.14f, alpha);
    ui_fill_rect(x - 0.45f * z, y - 0.06f * z, 0.9f * z, 0.12f * z, 0.7f, 0.7f, 0.65f, alpha);
    ui_fill_rect(x - 0.07f * z, y - 0.5f * z, 0.14f * z, 0.14f * z, 1.0f, 0.25f, 0.15f, alpha);
  } else if (kind == RACE_ITEM_BOOST) {
    for (int32_t k = 0; k < 3; k++)
      ui_fill_rect(x + (0.42f * (float)(k - 1) - 0.16f) * z, y - 0.4f * z + (k & 1 ? 0.2f * z : 0.0f), 0.32f * z,
                   0.8f * z, 0.9f, 0.92f, 0.95f, alpha);
  } else {
    ui_fill_rect(x - 0.5f * z, y - 0.5f * z, z, z, 1.0f, 1.0f, 1.0f, alpha);
  }
}

int32_t race_project(float x, float y, float z, float* sx, float* sy) {
  // Race coordinates are relative to the race's origin and base height; adding these brings them
  // to the camera's space.
  Vec3 d = vec3_make(x + race_origin_x - cam_eye.x, y + race_height_base - cam_eye.y, z + race_origin_z - cam_eye.z);
  float f = vec3_dot(d, cam_forward);
  // Points behind or almost at the eye would divide by a negative or tiny depth. On 0 the outputs
  // stay unset, so callers must test the result. On 1 the point may still lie off the screen: at
  // depth 10, 5 to the right, with cam_tan_x 1 and 1920 pixels, sx is 1440.
  if (f < 0.5f || cam_tan_x <= 0.0f || cam_tan_y <= 0.0f) return 0;
  *sx = (vec3_dot(d, cam_right) / (cam_tan_x * f) + 1.0f) * (float)screen_w * 0.5f;
  *sy = (1.0f - vec3_dot(d, cam_up) / (cam_tan_y * f)) * (float)screen_h * 0.5f;
  return 1;
}

void race_hud() {
  if (!race_active) return;
  // Must come before the sizes and the first rect or text, which all use the scale.
  s_ = ui_scale > 0.0f ? ui_scale : 1.0f;
  float W = (float)screen_w / s_, H = (float)screen_h / s_;
  float Wp = (float)screen_w, Hp = (float)screen_h;
  if (race_flash > 0.0f) rect(0.0f, 0.0f, W, H, 1.0f, 0.95f, 0.85f, 0.35f * race_flash);
  if (race_vignette > 0.0f) lens_water(Wp, Hp);
  lens_drops();
  // The stronger of the flash and half the shake drives the frame; it shows once m passes about
  // 0.083.
  float m = math_fmax(race_flash, 0.5f * race_shake);
  if (0.6f * m > 0.05f) {
    float a = 0.24f * m;
    rect(0.0f, 0.0f, W, 46.0f, 1.0f, 1.0f, 1.0f, a);
    rect(0.0f, H - 46.0f, W, 46.0f, 1.0f, 1.0f, 1.0f, a);
    rect(0.0f, 46.0f, 46.0f, H - 92.0f, 1.0f, 1.0f, 1.0f, a);
    rect(W - 46.0f, 46.0f, 46.0f, H - 92.0f, 1.0f, 1.0f, 1.0f, a);
  }
  speed_streaks(Wp, Hp);
  if (race_state == RACE_COUNTDOWN) {
    char16_t t[16];
    // Rounds up to whole seconds: 2.3 shows 3 and 0.4 shows 1. At zero t stays unfilled, and the
    // line below takes the start text instead.
    if (race_timer > 0.0f) fmt_int(t, math_trunc_int(race_timer) + 1);
    text(W / 2.0f, 0.26f * H, 120.0f, race_timer > 0.0f ? t : lang(L_GO), 1.0f, 0.85f, 0.3f, 1.0f, 1);
  } else if (race_state == RACE_RUNNING && race_clock < 1.0f) {
    text(W / 2.0f, 0.26f * H, 110.0f, lang(L_GO), 1.0f, 0.85f, 0.3f, 1.0f - race_clock, 1);
  }
  // Drawn before the fixed blocks, so those cover a tag that drifts under them.
  name_tags();
  clock_block(W);
  place_block();
  speed_block(H);
  progress_block(W);
  pickup_block(W, H);
  if (race_announce_time > 0.0f)
    text(W / 2.0f, 0.36f * H, 44.0f, race_announce_text, 1.0f, 0.85f, 0.3f, math_fmin(1.0f, race_announce_time), 1);
  if (race_state != RACE_FINISHED && race_clock < 7.0f)
    text(W / 2.0f, H - 70.0f, 17.0f, lang(L_START_HINT), 0.85f, 0.9f, 0.95f, math_fmin(1.0f, 7.0f - race_clock), 1);
  if (race_jump_slowmo > 0.0f) {
    float t = race_jump_slowmo;
    // t runs down from 0.95: the bars open in the first 0.12 s, close in the last 0.25 s and in
    // between cover 8.5 percent of the height each.
    float bar = smoothstep(0.0f, 0.12f, 0.95f - t) * smoothstep(0.0f, 0.25f, t) * 0.085f * H;
    rect(0.0f, 0.0f, W, bar, 0.0f, 0.0f, 0.0f, 0.92f);
    rect(0.0f, H - bar, W, bar, 0.0f, 0.0f, 0.0f, 0.92f);
  }
  if (race_overtake_flash > 0.0f && race_state == RACE_RUNNING) {
    float t = race_overtake_flash;
    // The flash starts at 1.4; the text shrinks from 82 to 56 units in the first 0.15 s and fades
    // during the last 0.4 s.
    float size = 56.0f + 26.0f * (1.0f - smoothstep(0.0f, 0.15f, 1.4f - t));
    text(W / 2.0f, 0.3f * H, size, lang(L_OVERTAKE), 1.0f, 0.92f, 0.5f, math_fmin(1.0f, 2.5f * t), 1);
  }
  if (race_photo_timer > 0.0f) photo_finish(W, H);
  if (race_state == RACE_FINISHED) {
    // For the first 2.8 s only the headline may show, and it waits for the photo finish to end;
    // then the results panel takes over.
    if (race_timer < 2.8f) {
      if (race_win_show > 0.0f && race_photo_timer <= 0.0f)
        text(W / 2.0f, 0.2f * H, 64.0f, lang(race_player_place == 1 ? L_WON : L_FINISHED), 1.0f, 0.85f, 0.3f, 1.0f, 1);
    } else {
      results_block(W, H);
    }
  }
  ui_report_button(W - 256.0f, 20.0f);
}
