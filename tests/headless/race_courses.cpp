// The race course tool: finds race start cells of a world and draws, from above, five courses
// traced down the rivers from them and five seeded courses, one panel each, to a PNG. Run by hand:
//   build/tests/dv_race_courses world_seed x0 y0 out.png
// Each traced panel shows the traced river cells (blue squares) under the course; every panel
// shows the water (light blue), the centre line (dark), objects (brown), spin zones (purple),
// sentries (red), bridges (white), drops (orange), the start (green) and the finish line (red).
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <vector>

#include "core/rng.h"
#include "race/course.h"
#include "race/race.h"
#include "support/race_course_hash.h"
#include "support/world_map.h"

namespace {

// Searches outward from a given cell for race starts and renders the courses generated there into
// one 2100 by 840 pixel image. main generates a course into the shared race_ globals, prints its
// figures and has draw_course paint it through Canvas, twice for each start it accepts. Each
// generation replaces what those globals hold, so a course must be printed and drawn before the
// next race_gen_track call. The picture is written once, after the search.
enum { PANEL = 420, COLUMNS = 5, ROWS = 2 };

struct Canvas {
  std::vector<uint8_t> rgb;
  int32_t w, h;
  void put(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    // Rows lie one after another at three bytes a pixel, so rgb must already hold w * h * 3 bytes.
    uint8_t* p = &rgb[(size_t)(y * w + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
  void disc(float cx, float cy, float rad, uint8_t r, uint8_t g, uint8_t b, int32_t x0, int32_t y0) {
    // The casts drop the fraction, so the box is widened by one pixel a side and the distance test
    // below decides. Clipping to the panel at x0, y0 keeps a course out of its neighbours.
    int32_t lo_x = (int32_t)(cx - rad) - 1, hi_x = (int32_t)(cx + rad) + 1;
    int32_t lo_y = (int32_t)(cy - rad) - 1, hi_y = (int32_t)(cy + rad) + 1;
    for (int32_t y = lo_y; y <= hi_y; y++) {
      for (int32_t x = lo_x; x <= hi_x; x++) {
        if (x < x0 || y < y0 || x >= x0 + PANEL || y >= y0 + PANEL) continue;
        float dx = (float)x - cx, dy = (float)y - cy;
        if (dx * dx + dy * dy <= rad * rad) put(x, y, r, g, b);
      }
    }
  }
};

void draw_course(Canvas* c, int32_t panel, bool traced, int32_t cell_x, int32_t cell_y) {
  int32_t x0 = (panel % COLUMNS) * PANEL, y0 = (panel / COLUMNS) * PANEL;
  float lo_x = 1e9f, hi_x = -1e9f, lo_z = 1e9f, hi_z = -1e9f;
  for (int32_t i = 0; i < race_seg_count; i++) {
    float m = race_seg_half_width[i] + 4.0f;
    lo_x = std::min(lo_x, race_seg_x[i] - m);
    hi_x = std::max(hi_x, race_seg_x[i] + m);
    lo_z = std::min(lo_z, race_seg_z[i] - m);
    hi_z = std::max(hi_z, race_seg_z[i] + m);
  }
  float span = std::max(hi_x - lo_x, hi_z - lo_z);
  // One scale serves both axes, so shapes keep their proportions: the longer extent fills 404
  // pixels, leaving 8 at each edge. A span of 808 gives k = 0.5.
  float k = (float)(PANEL - 16) / span;
  auto px = [&](float x) { return (float)x0 + 8.0f + (x - lo_x) * k; };
  auto py = [&](float z) { return (float)y0 + 8.0f + (z - lo_z) * k; };
  if (traced) {
    float cs = (float)race_param(5);
    for (int32_t l = 0; l < race_cell_count; l++) {
      // Cells are world positions while the course is laid out around its start, so the start cell
      // is subtracted first.
      float cx = (float)(race_cells_x[l] - cell_x) * cs, cz = (float)(race_cells_y[l] - cell_y) * cs;
      float h = 0.5f * cs * k;
      for (int32_t y = (int32_t)(py(cz) - h); y <= (int32_t)(py(cz) + h); y++)
        for (int32_t x = (int32_t)(px(cx) - h); x <= (int32_t)(px(cx) + h); x++)
          if (x >= x0 && y >= y0 && x < x0 + PANEL && y < y0 + PANEL) c->put(x, y, 60, 90, 170);
    }
  }
  // Later layers paint over earlier ones, so water goes down before the centre line and objects.
  // The extra 30 at a mouth is not in the bounds above and may be cut off at the panel edge.
  for (int32_t i = 0; i < race_seg_count; i++) {
    float w = race_seg_half_width[i] + ((race_seg_flags[i] & RSF_MOUTH) ? 30.0f : 0.0f);
    c->disc(px(race_seg_x[i]), py(race_seg_z[i]), w * k, 150, 200, 235, x0, y0);
  }
  for (int32_t i = 0; i < race_seg_count; i++) {
    uint8_t f = race_seg_flags[i];
    // A point with several flags shows only the first match: drop, then bridge, then obstacle run.
    if (f & RSF_DROP) c->disc(px(race_seg_x[i]), py(race_seg_z[i]), 4.0f, 240, 140, 20, x0, y0);
    else if (f & RSF_BRIDGE) c->disc(px(race_seg_x[i]), py(race_seg_z[i]), 3.0f, 255, 255, 255, x0, y0);
    else if (f & RSF_OBSTACLE_RUN) c->disc(px(race_seg_x[i]), py(race_seg_z[i]), 1.2f, 120, 120, 120, x0, y0);
    else c->disc(px(race_seg_x[i]), py(race_seg_z[i]), 0.8f, 20, 40, 80, x0, y0);
  }
  for (int32_t o = 0; o < race_object_count; o++) {
    const TrackObject* t = &race_objects[o];
    // Only islands are drawn to their own size; the 1.2 pixel minimum keeps small objects visible
    // on long courses.
    float r = std::max(1.2f, (t->kind == TOK_ISLAND ? t->size : 0.8f) * k);
    c->disc(px(t->x), py(t->z), r, 120, 80, 30, x0, y0);
  }
  for (int32_t s = 0; s < race_spin_zone_count; s++)
    c->disc(px(race_spin_zones[s].x), py(race_spin_zones[s].z), std::max(2.0f, race_spin_zones[s].radius * k), 150,
            60, 180, x0, y0);
  for (int32_t s = 0; s < race_sentry_count; s++)
    c->disc(px(race_sentries[s].x), py(race_sentries[s].z), 3.0f, 220, 30, 30, x0, y0);
  c->disc(px(race_seg_x[0]), py(race_seg_z[0]), 4.0f, 30, 200, 60, x0, y0);
  // The finish line is a row of overlapping dots, s running from one bank (-1) to the other (1)
  // across the half width at the track's end.
  for (float s = -1.0f; s <= 1.0f; s += 0.02f) {
    float x, z;
    race_track_point(race_track_length, s * race_effective_half_width((int32_t)(race_track_length / 4.0f),
                                                                        race_track_length),
                     &x, &z, nullptr);
    c->disc(px(x), py(z), 1.2f, 220, 30, 30, x0, y0);
  }
  for (int32_t x = x0; x < x0 + PANEL; x++) c->put(x, y0, 0, 0, 0);
  for (int32_t y = y0; y < y0 + PANEL; y++) c->put(x0, y, 0, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: dv_race_courses world_seed x0 y0 out.png\n");
    return 2;
  }
  world_seed = (uint32_t)std::strtoul(argv[1], nullptr, 0);
  int32_t sx = (int32_t)std::strtol(argv[2], nullptr, 0), sy = (int32_t)std::strtol(argv[3], nullptr, 0);
  Canvas c;
  c.w = PANEL * COLUMNS;
  c.h = PANEL * ROWS;
  c.rgb.assign((size_t)c.w * c.h * 3, 235);
  int32_t found = 0, found_x[COLUMNS], found_y[COLUMNS];
  // Walks square rings of growing radius, so nearer starts are taken first; the test below skips
  // cells inside the ring, which earlier passes covered.
  for (int32_t r = 0; r < 600 && found < COLUMNS; r += 1) {
    for (int32_t x = sx - r; x <= sx + r && found < COLUMNS; x++) {
      for (int32_t y = sy - r; y <= sy + r && found < COLUMNS; y++) {
        if (std::abs(x - sx) != r && std::abs(y - sy) != r) continue;
        if (!race_is_start_cell(x, y)) continue;
        bool near = false;  // one course per river stretch
        // Distance is the sum of both offsets: 50 and 29 make 79 and are rejected, 50 and 30 make
        // 80 and pass.
        for (int32_t f = 0; f < found; f++) near = near || (std::abs(x - found_x[f]) + std::abs(y - found_y[f]) < 80);
        if (near) continue;
        // Seed 0 selects the traced course. It must be set again each time, because the previous
        // start left a seeded value here.
        race_track_seed = 0;
        race_gen_track(x, y);
        if (race_cell_count < 30) continue;  // short rivers make dull pictures
        std::printf("traced %d,%d: %d cells, %d points, end %d, %d objects, %d spin zones, %d sentries, course %08x\n",
                    x, y, race_cell_count, race_seg_count, race_track_end, race_object_count, race_spin_zone_count,
                    race_sentry_count, race_course_fingerprint());
        draw_course(&c, found, true, x, y);
        // The final | 1 keeps the seed from being 0, which would trace the river again. The second
        // start gets 0x2468BCE1.
        race_track_seed = (int32_t)(0x2468ACE1u + 0x1000u * (uint32_t)found) | 1;
        race_gen_track(x, y);
        std::printf("seeded %d,%d seed %08x: %d points, %d objects, %d drops, %d spin zones, %d sentries, crosses %d, course %08x\n",
                    x, y, (uint32_t)race_track_seed, race_seg_count, race_object_count, race_drop_count,
                    race_spin_zone_count, race_sentry_count, race_track_crosses_itself(race_seg_count),
                    race_course_fingerprint());
        // Adding COLUMNS puts the seeded course right under its traced one: start 2 uses panels 2
        // and 7.
        draw_course(&c, COLUMNS + found, false, x, y);
        found_x[found] = x;
        found_y[found] = y;
        found++;
      }
    }
  }
  if (!world_map_save_png(argv[4], c.w, c.h, c.rgb)) {
    std::fprintf(stderr, "dv_race_courses: cannot write %s\n", argv[4]);
    return 1;
  }
  // With fewer than five starts the picture is still written, its unused panels left plain grey,
  // but the exit code is 1.
  return found == COLUMNS ? 0 : 1;
}
