// The seeded course: the choice of the track seed (fresh offline, from the start cell and a
// two-minute epoch for a live race), the list of pieces drawn from it, and its layout into
// points, widths, objects, bridges and drops. Draws come from the course's own generator in a
// fixed order, so every client lays out the same course from the same seed.
#include "core/math.h"
#include "core/rng.h"
#include "net/net.h"
#include "platform/plat.h"
#include "race/course.h"
#include "race/race.h"
#include "world/gen.h"

// Turns one track seed into a finished course. race_gen_from_seed takes the general direction and
// river width from the cells already traced, has the piece list drawn, and lays the pieces out as
// points, retrying with gentler bends if the course comes too close to itself. Objects, bridges
// and drops are then placed along the same pieces. The piece list and the objects use separate
// generator states derived from the seed, so a layout retry disturbs neither sequence. Adding,
// removing or reordering a draw changes the courses that existing seeds give.
TrackPiece race_pieces[RACE_MAX_PIECES];
int32_t race_piece_count = 0;
int32_t race_keep_seed = 0;
int32_t race_live_scheduled = 0;
int32_t race_live_epoch = 0;
uint32_t race_live_epoch_tick = 0;

// Scratch of the layout: the width each point aims at and the piece it belongs to.
static float race_seg_target_width[RACE_MAX_POINTS];
static uint8_t race_seg_piece[RACE_MAX_POINTS];

uint32_t race_seed_from_epoch(int32_t cell_x, int32_t cell_y, int32_t epoch) {
  // The low bit keeps the seed odd and so never 0, which would mean a traced river. Only the low
  // 16 bits of the epoch count.
  return hash_cell((uint32_t)cell_x, (uint32_t)cell_y, 0x5EED0000u | ((uint32_t)epoch & 0xFFFFu)) | 1u;
}

void race_choose_seed(int32_t cell_x, int32_t cell_y, int32_t keep) {
  if (!online_mode) {
    // A kept seed of 0 is no seeded course, so a new one is drawn even when keep is set.
    if (keep && race_track_seed != 0) return;
    // 4e9 is beyond a signed 32-bit value: the draw is converted through unsigned.
    double r = (double)rng_next();
    race_track_seed = (int32_t)((uint32_t)(r * 4e9) | 1u);
    race_seed_tag = 0;
  } else if (race_live_scheduled && cell_x == race_live_cell_x && cell_y == race_live_cell_y) {
    // The server's epoch may stand anywhere in its range: the epochs since count on modulo 2^32.
    int32_t epoch = (int32_t)((uint32_t)race_live_epoch + (plat_tick_count() - race_live_epoch_tick) / 120000u);
    // An epoch lasts 120000 ticks, so 250000 ticks after the announcement the epoch has moved on
    // by 2.
    race_track_seed = (int32_t)race_seed_from_epoch(cell_x, cell_y, epoch);
    // Bit 0x80 keeps the tag apart from 0 when the low seven bits are zero; epoch 300 gives 44 |
    // 128 = 172.
    race_seed_tag = (epoch & 0x7F) | 0x80;
  } else {
    race_track_seed = 0;  // online outside a scheduled live race, the course follows the river
    race_seed_tag = 0;
  }
}

int32_t race_make_pieces(uint32_t seed) {
  uint32_t state = seed ^ 0x9E3779B9u;
  // The pieces before the finish aim at 760 to 959 points in total.
  int32_t target = (int32_t)(race_lcg_next(&state) % 200u) + 760;
  int32_t total = 0, prev = -1, count = 0;
  // Stopping at 95 leaves the last of the 96 slots for the finish piece.
  while (count < 95 && total < target) {
    // All four words are drawn for every piece, used or not, so a kind replaced below does not
    // shift the draws of later pieces.
    int32_t e = (int32_t)(race_lcg_next(&state) % 100u);
    uint32_t f = race_lcg_next(&state);
    uint32_t w1 = race_lcg_next(&state);
    uint32_t w2 = race_lcg_next(&state);
    int32_t k;
    // Obstacle runs gain ground on pools along the course: from 13 against 16 in a hundred at the
    // start to 22 against 7 near the target.
    if (count == 0) k = TP_STRAIGHT;
    else if (e < 25) k = TP_BEND;
    else if (e < 39) k = TP_S_BEND;
    else if (e < 52) k = TP_STRAIGHT;
    else if (e < 60) k = TP_NARROWS;
    else if (e < 71) k = TP_WIDE_BEND;
    else if (e < 84 + (10 * total) / target) k = TP_OBSTACLE_RUN;
    else k = TP_POOL;
    if (k >= TP_OBSTACLE_RUN && total < 60) k = TP_STRAIGHT;  // no runs or pools right after the start
    // This test and the one above rely on the order of the TP_ values. They come before the length
    // is chosen, so the length suits the final kind.
    if (k >= TP_NARROWS && k == prev) k = TP_BEND;            // no two special pieces in a row
    int32_t len;
    switch (k) {
      case TP_STRAIGHT: len = 16 + (int32_t)(f % 24u); break;
      case TP_BEND: len = 10 + (int32_t)(f % 22u); break;
      case TP_S_BEND: len = 20 + (int32_t)(f % 26u); break;
      case TP_NARROWS: len = 12 + (int32_t)(f % 14u); break;
      case TP_WIDE_BEND: len = 26 + (int32_t)(f % 22u); break;
      case TP_OBSTACLE_RUN: len = 9 + (int32_t)(f % 10u); break;
      default: len = 24 + (int32_t)(f % 14u); break;
    }
    TrackPiece* p = &race_pieces[count++];
    p->kind = (uint8_t)k;
    p->length = (int16_t)len;
    p->word1 = w1;
    p->word2 = w2;
    total += len;
    prev = k;
  }
  TrackPiece* fin = &race_pieces[count++];
  fin->kind = TP_FINISH;
  fin->length = 18;
  fin->word1 = 0;
  fin->word2 = 0;
  race_piece_count = count;
  // The 19 are the finish piece's 18 points and point 0, which belongs to no piece. The largest
  // total is 958 + 47 = 1005, which makes 1024 points and stays under the table size.
  return total + 19;
}

// Spreads a turn over n steps as a squared sine, gentle at both ends. For n of 2 or more the steps
// add up to total: n = 4 and total 1 give 0.073, 0.427, 0.427 and 0.073. n must not be 0.
float race_bump_turn(int32_t i, int32_t n, float total) {
  float s = math_sin(((float)i + 0.5f) * MATH_PI / (float)n);
  return 2.0f * total * (s * s) / (float)n;
}

void race_add_object(int32_t kind, int32_t point, float lateral, float half_length, float size, float yaw) {
  // A refused object is dropped silently. Callers make their draws first, so the refusal does not
  // alter the generator sequence.
  if (race_object_count >= RACE_OBJECT_LIMIT || point < 2 || point >= race_seg_count - 2) return;
  race_put_object(kind, point, lateral, half_length, size, yaw);
}

// Compares every second point with those at least 30 points (120 units) further on, as closer ones
// are near by nature. Two stretches of half-width 9.5 need 23 units between centre lines; the last
// 11 points need 30 more. The half-widths must already be set.
int32_t race_track_crosses_itself(int32_t count) {
  for (int32_t i = 0; i < count; i += 2) {
    for (int32_t j = i + 30; j < count; j += 2) {
      float dx = race_seg_x[j] - race_seg_x[i], dz = race_seg_z[j] - race_seg_z[i];
      float room = race_seg_half_width[i] + 4.0f + race_seg_half_width[j] + (j > count - 12 ? 30.0f : 0.0f);
      if (math_sqrt(dx * dx + dz * dz) < room) return 1;
    }
  }
  return 0;
}

// The widths of one river kind: normal or broad.
struct SeededWidths {
  float normal, wide_bend, finish, narrows, narrows_slope, obstacle;
};
// Both rows keep the same ratios to the normal width: 1.9, 1.5, 0.66, 0.08 and 0.9. The broad
// river is the second row.
static const SeededWidths k_widths[2] = {
    {9.5f, 18.05f, 14.25f, 6.27f, 0.76f, 8.55f},
    {12.0f, 22.8f, 18.0f, 7.92f, 0.96f, 10.8f},
};

// Angle 0 points along +z, matching the sine and cosine steps of lay_out. The tangents must be
// computed first.
static float course_seeded_course_heading(int32_t i) { return math_atan2(race_seg_dir_x[i], race_seg_dir_z[i]); }

// Lays the pieces into points with the heading kept within limit of h0.
static void lay_out(int32_t count, float h0, float limit, const SeededWidths* w, float r1, float r2, float r3) {
  // Walks 4 units per point while turning the heading. Each attempt writes every point's flags
  // afresh, so those that placement adds later start from this state.
  race_seg_x[0] = 0.0f;
  race_seg_z[0] = 0.0f;
  race_seg_flags[0] = 0;
  race_seg_target_width[0] = w->normal;
  race_seg_piece[0] = 0;
  float heading = h0;
  int32_t k = 0;
  for (int32_t j = 0; j < race_piece_count && k < count - 1; j++) {
    const TrackPiece* pc = &race_pieces[j];
    float x_side = (pc->word2 & 1u) ? 1.0f : -1.0f;
    // Once the heading has strayed 0.4 of the limit (0.5 radians at limit 1.25), the random side
    // gives way to a turn back.
    if (heading - h0 > 0.4f * limit) x_side = -1.0f;
    if (heading - h0 < -0.4f * limit) x_side = 1.0f;
    // The share of the course behind this piece; it makes later bends sharper and, on the broad
    // river, later narrows tighter.
    float z = (float)k / (float)count;
    uint32_t w1 = pc->word1;
    float turn = 0.0f, turn2 = 0.0f, target = w->normal;
    uint8_t flag = 0;
    switch (pc->kind) {
      // The turn is 30 to 99 degrees plus up to 30 more by position: w1 % 70 = 20 at mid-course
      // gives 50 + 15 = 65 degrees.
      case TP_BEND: turn = x_side * ((float)(w1 % 70u + 30u) * 0.01745f + 0.5235f * z); break;
      case TP_S_BEND: {
        float a = ((float)(w1 % 45u) + 25.0f + 20.0f * z) * 0.01745f;
        turn = x_side * a;
        // The second half undoes the first, so the piece shifts the course sideways but leaves its
        // heading about as it was.
        turn2 = -x_side * a;
        break;
      }
      case TP_NARROWS:
        turn = x_side * (float)(w1 % 30u) * 0.01745f;
        // On the normal river the floor of 6.5 always wins over 6.27; on the broad one the target
        // falls from 7.92 toward 6.96.
        target = math_fmax(6.5f, w->narrows - w->narrows_slope * z);
        break;
      case TP_WIDE_BEND:
        turn = x_side * (float)(w1 % 40u) * 0.01745f;
        target = w->wide_bend;
        break;
      case TP_OBSTACLE_RUN:
        turn = x_side * (float)(w1 % 20u) * 0.01745f;
        target = math_fmax(8.0f, w->obstacle);
        flag = RSF_OBSTACLE_RUN;
        break;
      case TP_POOL: target = 30.0f + (float)(w1 % 12u); break;
      case TP_FINISH: target = w->finish; break;
      default: break;
    }
    int32_t len = pc->length;
    for (int32_t l = 0; l < len && k < count - 1; l++) {
      float o;
      if (pc->kind == TP_S_BEND) {
        int32_t half = len / 2;
        o = l < half ? race_bump_turn(l, half, turn) : race_bump_turn(l - half, len - half, turn2);
      } else {
        o = turn != 0.0f ? race_bump_turn(l, len, turn) : 0.0f;
      }
      float u;
      if (pc->kind == TP_POOL) {
        // The root of the sine opens the pool quickly at its ends and holds it wide in the middle.
        u = w->normal + (target - w->normal) * math_sqrt(math_sin(((float)l + 0.5f) * MATH_PI / (float)len));
      } else if (pc->kind == TP_FINISH) {
        u = target;
      } else {
        u = target;
        float kf = (float)k;
        // A slow sway that depends on k, not l, so it runs on unbroken from piece to piece. Pools
        // and the finish stay straight.
        o += 0.002f * math_sin(0.124f * kf + 6.3f * r2) + 0.0035f * math_sin(0.044f * kf + 6.3f * r1);
      }
      // A step that would pass the limit is dropped, while one leading back is let through. With
      // limits below a quarter turn, each step still gains ground: at 1.25 radians, at least 4 x
      // cos(1.25) = 1.26 units.
      if ((heading + o - h0 > limit && o > 0.0f) || (heading + o - h0 < -limit && o < 0.0f)) o = 0.0f;
      heading += o;
      k++;
      race_seg_x[k] = race_seg_x[k - 1] + 4.0f * math_sin(heading);
      race_seg_z[k] = race_seg_z[k - 1] + 4.0f * math_cos(heading);
      race_seg_target_width[k] = u;
      race_seg_flags[k] = flag;
      race_seg_piece[k] = (uint8_t)j;
    }
  }
  for (int32_t i = 0; i < count; i++) {
    float sum = 0.0f;
    for (int32_t d = -7; d <= 7; d++) {
      int32_t q = math_imax(0, math_imin(count - 1, i + d));
      // The weights 8 - |d| add up to 64, the divisor below. This weighted mean spreads a width
      // change between pieces over 15 points; at the ends the outermost point is repeated.
      sum += (float)(8 - math_iabs(d)) * race_seg_target_width[q];
    }
    float fi = (float)i;
    float hw = sum / 64.0f + 0.7f * math_sin(0.48f * fi + 10.71f * r1) + 0.9f * math_sin(0.188f * fi + 6.3f * r3);
    // The ripple can take up to 1.6 off the width, so the floor is applied after it.
    race_seg_half_width[i] = math_fmax(6.5f, hw);
  }
}

// Rocks, islands, logs, shallows and bridges of the pieces, from the object generator.
static void place_objects(int32_t count) {
  uint32_t state = (uint32_t)race_track_seed ^ 0x51ED27u;
  int32_t a = 0;
  for (int32_t j = 0; j < race_piece_count; j++) {
    const TrackPiece* pc = &race_pieces[j];
    int32_t b = math_imin(count - 1, a + pc->length);
    int32_t start = a;
    a = b;  // the next piece starts where this one ends
    // The opening straight is at least 16 points long, so it is the only piece the start test
    // leaves empty.
    if (start < 14 || pc->kind == TP_FINISH) continue;
    int32_t pa = start;
    float z = (float)pa / (float)count;
    if (pc->kind == TP_OBSTACLE_RUN) {
      uint32_t p1 = race_lcg_next(&state) & 1023u;
      uint32_t p2 = race_lcg_next(&state) & 1023u;
      // Picks an open lane between -2.5 and 2.5 from the centre line for the whole run.
      float lane = (float)p1 * 0.004887586f - 2.5f;
      // Three rocks, one more in the second half of the course, and 0 to 2 by the draw.
      int32_t rocks = 3 + (z > 0.5f ? 1 : 0) + math_trunc_int((float)p2 * 0.002443793f);
      int32_t span = math_imax(1, b - pa - 3);
      for (int32_t r = 0; r < rocks; r++) {
        uint32_t d = race_lcg_next(&state) & 1023u;
        int32_t q = pa + math_trunc_int((float)d / 1023.0f * (float)span);
        int32_t at = math_imin(count - 1, q + 2);
        d = race_lcg_next(&state) & 1023u;
        float hw = race_seg_half_width[at];
        float lat = ((float)d * 0.001564027f - 0.8f) * hw;
        // Moves a rock out of the lane to 5.4 from its middle: with the lane at 1, a rock at 3
        // goes to 6.4.
        if (math_fabs(lat - lane) < 5.2f) lat = lat > lane ? lane + 5.4f : lane - 5.4f;
        // A rock pushed off the water is left out and its yaw and size are not drawn. The sequence
        // thus depends on the computed widths, which have to match exactly on every client.
        if (math_fabs(lat) <= hw - 0.6f) {
          float yaw = (float)(race_lcg_next(&state) & 1023u) * 0.005865103f;
          float size = 0.55f + (float)(race_lcg_next(&state) & 1023u) * 0.0005865103f;
          race_add_object(TOK_ROCK, q + 2, lat, 0.0f, size, yaw);
        }
      }
    } else if (pc->kind == TP_WIDE_BEND && (pc->word2 >> 3) % 3u != 0 && b - pa >= 26) {
      // A 30-point bend gives s = 18 and n = 6: seven islands, 3 points apart, starting 6 points
      // into the piece.
      int32_t s = (b - 6) - (pa + 6);
      int32_t n = math_imax(3, s / 3);
      for (int32_t i = pa + 6; i <= b - 6; i++) race_seg_flags[i] |= RSF_ISLANDS;
      for (int32_t l = 0; l <= n; l++) {
        float yaw = (float)(race_lcg_next(&state) & 1023u) * 0.006158358f;
        // The radius swells from 2.45 at both ends of the chain to 7 in the middle.
        float size = math_fmax(1.6f, 7.0f * (0.65f * math_sin(MATH_PI * (float)l / (float)n) + 0.35f));
        float lat = (float)(race_lcg_next(&state) & 1023u) * 0.001173021f - 0.6f;
        race_add_object(TOK_ISLAND, pa + 6 + s * l / n, lat, 0.0f, size, yaw);
      }
    } else if (pc->kind == TP_STRAIGHT || pc->kind == TP_BEND || pc->kind == TP_S_BEND || pc->kind == TP_WIDE_BEND) {
      // The chance of a log or a bend rock grows from 0.2 at the start toward 0.7 at the end.
      float chance = 0.5f * z + 0.2f;
      if ((float)(race_lcg_next(&state) & 1023u) / 1023.0f < chance) {  // a log
        uint32_t d = race_lcg_next(&state) & 1023u;
        int32_t q = pa + math_trunc_int(((float)d * 0.0004887586f + 0.25f) * (float)(b - pa));
        d = race_lcg_next(&state) & 1023u;
        float lat = ((float)d * 0.001955034f - 1.0f) * (race_seg_half_width[q] - 3.0f);
        d = race_lcg_next(&state) & 1023u;
        // 0.7708 to 2.3708 is a right angle give or take 0.8 radians, so the log lies more or less
        // across the current.
        float yaw = course_seeded_course_heading(q) + 0.7708f + (float)d * 0.001564027f;
        d = race_lcg_next(&state) & 1023u;
        float half_length = 1.8f + (float)d * 0.001368524f;
        race_add_object(TOK_LOG, q, lat, half_length, 0.32f, yaw);
      }
      // The kind is tested first, so a straight makes no draw here; swapping the two conditions
      // would shift the sequence.
      if (pc->kind != TP_STRAIGHT && (float)(race_lcg_next(&state) & 1023u) / 1023.0f < chance) {  // a bend rock
        int32_t q = pa + (b - pa) / 2;
        float side = (float)(race_lcg_next(&state) & 1023u) / 1023.0f < 0.5f ? 1.0f : -1.0f;
        float yaw = (float)(race_lcg_next(&state) & 1023u) * 0.005865103f;
        float size = 0.6f + (float)(race_lcg_next(&state) & 1023u) * 0.0004887586f;
        race_add_object(TOK_ROCK, q, side * (race_seg_half_width[q] - 1.8f), 0.0f, size, yaw);
      }
      if ((float)(race_lcg_next(&state) & 1023u) / 1023.0f < 0.22f) {  // shallows
        int32_t q = (pa + b) / 2;
        float side = (float)(race_lcg_next(&state) & 1023u) / 1023.0f < 0.5f ? 0.6f : -0.6f;
        float half_length = 9.0f + (float)(race_lcg_next(&state) & 1023u) * 0.00684262f;
        float hw = race_seg_half_width[q];
        // Centred at 0.6 of the half-width and reaching 0.36 of it each way, the shallows cover
        // 2.4 to 9.6 on one side when the half-width is 10.
        race_add_object(TOK_SHALLOWS, q, side * hw, half_length, 0.36f * hw, course_seeded_course_heading(q));
      }
      if (pc->kind == TP_STRAIGHT && pc->length >= 24 && (float)(race_lcg_next(&state) & 1023u) / 1023.0f < 0.16f)
        race_seg_flags[(pa + b) / 2] |= RSF_BRIDGE;
    }
  }
}

// Steps down on long straights in the later part of the course.
static void place_drops(int32_t count) {
  static float step_at[RACE_MAX_POINTS];
  // The array is static and still holds the steps of the last course built.
  for (int32_t i = 0; i < count; i++) step_at[i] = 0.0f;
  int32_t a = 0, last = -999, drops = 0;
  for (int32_t j = 0; j < race_piece_count; j++) {
    const TrackPiece* pc = &race_pieces[j];
    int32_t b = math_imin(count - 1, a + pc->length);
    int32_t start = a;
    a = b;
    if (pc->kind != TP_STRAIGHT || pc->length < 18 || start < 70 || b > count - 40 || drops >= 4) continue;
    int32_t m = start + pc->length / 3;
    // Keeps drops at least 70 points apart; the starting value of -999 lets the first one through.
    if (m - last < 70) continue;
    // The chance is 22 percent plus 60 times the position: a straight starting at point 400 of 800
    // has 52 percent. It uses the piece's own word, so no generator moves.
    if ((int32_t)(pc->word1 % 100u) >= 22 + 60 * start / count) continue;
    bool bridge = false;
    // A bridge on the same straight always falls in this window: at length 24 it is 4 points past
    // m, at length 39 it is 6.
    for (int32_t i = m - 6; i <= m + 6; i++) {
      if (i >= 0 && i < count && (race_seg_flags[i] & RSF_BRIDGE)) bridge = true;
    }
    if (bridge) continue;
    race_seg_flags[m] |= RSF_DROP;
    // The step is 2 to 5 units high, with half a unit more if the next bit is set.
    step_at[m] = 2.0f + (float)((pc->word2 >> 4) & 3u) + 0.5f * (float)((pc->word2 >> 6) & 1u);
    drops++;
    for (int32_t o = 0; o < race_object_count;) {
      int32_t p = race_objects[o].point;
      if (p >= m - 4 && p <= m + 7) {
        // The last object fills the gap, so o stays put to test it too. The order of the remaining
        // objects changes.
        race_objects[o] = race_objects[--race_object_count];
      } else {
        o++;
      }
    }
    last = m;
  }
  race_drop_count = drops;
  float sum = 0.0f;
  // Summing from the end puts the finish at height 0. Drops of 3 at point 200 and 2 at point 400
  // give 5 up to point 200, 2 up to point 400 and 0 after.
  for (int32_t i = count - 1; i >= 0; i--) {
    sum += step_at[i];
    race_seg_height[i] = sum;
  }
}

// race_track_seed must be chosen and the cells traced beforehand; cell 0 is read even when cells
// is 0.
void race_gen_from_seed(int32_t cells) {
  // The general direction of the river: from traced cell 0 toward cell 4 (or the last one).
  int32_t last = math_imax(0, math_imin(cells, 5) - 1);
  int32_t vx = wgen_cell_sub(race_cells_x[last], race_cells_x[0]);
  int32_t vy = wgen_cell_sub(race_cells_y[last], race_cells_y[0]);
  uint16_t first_flags = wgen_cell_flags(race_cells_x[0], race_cells_y[0]);
  // With a single traced cell there is no direction to measure, so the flow bits of the first cell
  // supply one.
  if (vx == 0 && vy == 0) {
    static const int32_t dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
    int32_t d = (first_flags >> WGEN_FLAG_FLOW_SHIFT) & 3;
    vx = dx[d];
    vy = dy[d];
  }
  float h0 = math_atan2((float)vx, (float)vy);

  int32_t count = math_imin(RACE_MAX_POINTS, race_make_pieces((uint32_t)race_track_seed));
  race_seg_count = count;
  race_cell_count = math_imin(255, count >> 3);
  const SeededWidths* w = &k_widths[(first_flags & WGEN_FLAG_WIDE) ? 1 : 0];
  uint32_t seed = (uint32_t)race_track_seed;
  // The phases come from hashes of the seed, not from a generator, so all attempts share the same
  // sway and ripple.
  float r1 = race_hash01(seed, 1), r2 = race_hash01(seed, 2), r3 = race_hash01(seed, 3);

  static const float limits[3] = {1.25f, 0.95f, 0.65f};
  for (int32_t attempt = 0; attempt < 3; attempt++) {
    lay_out(count, h0, limits[attempt], w, r1, r2, r3);
    if (!race_track_crosses_itself(count)) break;  // after the third attempt its layout stays
  }

  // Has to follow the final layout and precede place_objects, which reads headings from the
  // tangents.
  race_course_tangents();
  race_object_count = 0;
  race_track_end = 2;
  race_track_length = (float)(count - 1) * 4.0f - 12.0f;
  place_objects(count);
  // Runs last because it avoids the bridges and removes the objects that place_objects has just
  // set.
  place_drops(count);
}
