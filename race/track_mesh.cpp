// The race's two static meshes, built once per course: the water surface (11 columns a point)
// and the band of banks on both sides (17 samples a row, 8 rows behind the start), with the
// bank height profile the scenery stands on; their draw as a window of rows around the player;
// and the four weathers of the race.
#include <cstddef>

#include "core/math.h"
#include "race/course.h"
#include "race/race.h"
#include "race/scenery.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/gl_api.h"

// The outer two columns repeat -1 and 1 because race_build_water_mesh moves columns 0 and 10 out
// by a further 1.2. With a half-width of 10 the row runs -11.2, -10, -8.6 and so on, so the water
// carries on under the bank beyond its nominal edge.
const float RACE_WATER_COLUMNS[RACE_WATER_COLUMNS_N] = {-1.0f, -1.0f, -0.86f, -0.6f, -0.3f, 0.0f,
                                                        0.3f,  0.6f,  0.86f,  1.0f,  1.0f};
// Distances from the water's edge, not from the centre line. The two negative ones keep the bank
// mesh going below the water line. Values must ascend, because race_bank_height walks the
// resulting distances in order.
const float RACE_BANK_OFFSETS[RACE_BANK_SAMPLES] = {-2.6f, -0.8f, 0.25f, 0.9f,  1.5f,  2.35f, 3.3f, 5.0f, 7.5f,
                                                    10.5f, 14.5f, 19.5f, 26.0f, 35.0f, 47.0f, 63.0f, 86.0f};

const RaceWeatherPreset RACE_WEATHER_PRESETS[4] = {
    {{0.5f, 0.9f, -0.42f}, {3.2f, 2.9f, 2.4f}, {0.12f, 0.18f, 0.27f}, {1.15f, 1.25f, 1.35f}},    // clear
    {{0.7f, 0.62f, -0.5f}, {2.7f, 2.45f, 2.05f}, {0.24f, 0.26f, 0.29f}, {1.25f, 1.25f, 1.3f}},   // hazy
    {{-0.75f, 0.42f, 0.5f}, {3.8f, 2.1f, 0.9f}, {0.44f, 0.23f, 0.11f}, {0.8f, 0.66f, 0.7f}},     // evening
    {{0.25f, 0.95f, 0.2f}, {0.8f, 0.82f, 0.88f}, {0.17f, 0.18f, 0.2f}, {1.7f, 1.75f, 1.8f}},     // rain
};

// The race starts in clear weather.
int32_t race_weather = 0;
// These four start values repeat the first preset, so the state agrees with race_weather = 0
// before race_set_weather is ever called. Change both together.
Vec3 race_sun_dir = {0.5f, 0.9f, -0.42f};
float race_sun_colour[3] = {3.2f, 2.9f, 2.4f};
float race_fog_colour[3] = {0.12f, 0.18f, 0.27f};
float race_ambient_colour[3] = {1.15f, 1.25f, 1.35f};

// Six floats a vertex, in both meshes; draw_mesh's stride of 24 bytes depends on it.
float race_water_vertices[RACE_WATER_VERTICES * 6];
// 60 is 10 quads of 6 indices between two neighbouring rows of 11 columns. The highest vertex,
// 1100 * 11 - 1, fits 16 bits.
uint16_t race_water_indices[(1100 - 1) * 60];
float race_bank_vertices[RACE_BANK_VERTICES * 6];
// 96 is 16 quads of 6 indices between two rows of 17 samples. A side has up to 1100 + 8 rows and
// so 1107 row pairs. Both sides together come to 37672 vertices, still within 16 bits.
uint16_t race_bank_indices[2 * (1100 + 7) * 96];
// A mesh counts as current only while its point count equals race_seg_count; zero means there is
// none.
int32_t race_water_index_count = 0, race_water_points = 0;
int32_t race_bank_index_count = 0, race_bank_points = 0;
float race_bank_profile_dist[1100][2][RACE_BANK_SAMPLES];
float race_bank_profile_height[1100][2][RACE_BANK_SAMPLES];

// GL buffers, made on first use; the meshes are uploaded again after every build.
static GLuint s_water_vbo = 0, s_water_ibo = 0, s_bank_vbo = 0, s_bank_ibo = 0, s_instance_vbo = 0;
static int32_t s_water_dirty = 0, s_bank_dirty = 0;

// The mask wraps any number into 0 to 3: 5 picks the second preset and -1 the last. The values are
// copied out, so readers of the globals never index the table.
void race_set_weather(int32_t k) {
  race_weather = k & 3;
  const RaceWeatherPreset* p = &RACE_WEATHER_PRESETS[race_weather];
  race_sun_dir = vec3_make(p->light[0], p->light[1], p->light[2]);
  for (int32_t i = 0; i < 3; i++) {
    race_sun_colour[i] = p->sun[i];
    race_fog_colour[i] = p->fog[i];
    race_ambient_colour[i] = p->ambient[i];
  }
}

// Two triangles per quad of a grid of rows of w vertices, every triangle turned the same way
// in the ground plane (vertex floats 3 and 5).
static int32_t grid_indices(const float* v, int32_t first_vertex, int32_t rows, int32_t w, uint16_t* out) {
  int32_t k = 0;
  for (int32_t r = 0; r + 1 < rows; r++) {
    for (int32_t c = 0; c + 1 < w; c++) {
      int32_t a = first_vertex + w * r + c;
      // Both triangles share the diagonal from a + 1 to a + w.
      int32_t tris[2][3] = {{a, a + w, a + 1}, {a + 1, a + w, a + w + 1}};
      for (auto& t : tris) {
        const float* A = &v[t[0] * 6];
        const float* B = &v[t[1] * 6];
        const float* C = &v[t[2] * 6];
        // Twice the signed area in the ground plane. Swapping two corners reverses the turn, which
        // is needed because the two banks run outward in opposite directions. Triangles of zero
        // area, as where bank samples coincide, stay as they are.
        if ((B[5] - A[5]) * (C[3] - A[3]) - (C[5] - A[5]) * (B[3] - A[3]) < 0.0f) {
          int32_t s = t[1];
          t[1] = t[2];
          t[2] = s;
        }
        for (int32_t j = 0; j < 3; j++) out[k++] = (uint16_t)t[j];
      }
    }
  }
  // Always (rows - 1) * (w - 1) * 6 for two or more rows, flat triangles included.
  // race_track_mesh_window relies on this fixed number per row pair to find its ranges by
  // multiplication.
  return k;
}

// The flow level of a point: faster ripples on the obstacle runs.
static int32_t water_flow(int32_t i) {
  // In 64 bits: the two rules values may each be as large as an int holds.
  int64_t p = (int64_t)race_param(9) + ((race_seg_flags[i] & RSF_OBSTACLE_RUN) ? race_param(10) : 0);
  // Rounds a fifth of the sum: 12 gives 2 and 13 gives 3. The cap of 15 keeps the level below one
  // height step in the packed value of race_build_water_mesh.
  return math_imin(15, math_trunc_int((float)p * 0.2f + 0.5f));
}

// Clears both counts before checking the course, so a refused build leaves no mesh that the draw
// would accept.
void race_build_water_mesh() {
  int32_t n = race_seg_count;
  race_water_points = 0;
  race_water_index_count = 0;
  if (n < 2 || n > RACE_MAX_POINTS) return;
  for (int32_t i = 0; i < n; i++) {
    float px = race_seg_x[i], pz = race_seg_z[i], dx = race_seg_dir_x[i], dz = race_seg_dir_z[i];
    float along = 4.0f * (float)i;
    // The first row is pulled 3 units back, so the water begins behind the start; its distance
    // along the course becomes -3 to match. Other rows stand 4 units apart.
    if (i == 0) {
      px -= 3.0f * dx;
      pz -= 3.0f * dz;
      along = -3.0f;
    }
    float w = race_effective_half_width(i, 4.0f * (float)i);
    float height = race_seg_height[i];
    // Two numbers in one float: height in eighths, shifted by 512, in steps of 0.016, and the flow
    // level in steps of 0.001. Height 0 with flow 3 gives 8.192 + 0.003 = 8.195. The flow part
    // reaches at most 0.015, so it can't spill into the next height step.
    float packed = (float)math_trunc_int(height * 8.0f + 512.5f) * 0.016f + (float)water_flow(i) * 0.001f;
    for (int32_t c = 0; c < RACE_WATER_COLUMNS_N; c++) {
      float u = RACE_WATER_COLUMNS[c] * w + (c == 0 ? -1.2f : c == 10 ? 1.2f : 0.0f);
      float* v = &race_water_vertices[(i * RACE_WATER_COLUMNS_N + c) * 6];
      v[0] = u;
      v[1] = race_seg_half_width[i];
      v[2] = along;
      // Positions are stored in thousandths; the 1000 in draw_mesh's instance is the counterpart,
      // so the two must change together.
      v[3] = (px + u * dz) / 1000.0f;
      v[4] = packed;
      v[5] = (pz - u * dx) / 1000.0f;
    }
  }
  race_water_index_count = grid_indices(race_water_vertices, 0, n, RACE_WATER_COLUMNS_N, race_water_indices);
  race_water_points = n;
  s_water_dirty = 1;
}

// Samples the ground across each row from the water outward, on one side and then the other, and
// keeps the same samples as the profile behind race_bank_height. Scenery that stands on that
// profile therefore meets the drawn bank.
void race_build_bank_mesh() {
  int32_t n = race_seg_count;
  race_bank_points = 0;
  race_bank_index_count = 0;
  if (n < 2 || n > RACE_MAX_POINTS) return;
  int32_t rows = n + RACE_BANK_ROWS_BEHIND;
  for (int32_t side = 0; side < 2; side++) {
    for (int32_t r = 0; r < rows; r++) {
      int32_t i = r < RACE_BANK_ROWS_BEHIND ? 0 : r - RACE_BANK_ROWS_BEHIND;
      float dx = race_seg_dir_x[i], dz = race_seg_dir_z[i];
      float bx = race_seg_x[i], bz = race_seg_z[i], c;
      if (r < RACE_BANK_ROWS_BEHIND) {
        // Row 0 lies 32 units behind the first point and row 7 lies 4 behind, all with a fixed
        // half-width of 2.6. Row 8 is the first point itself.
        float back = 4.0f * (float)(RACE_BANK_ROWS_BEHIND - r);
        bx -= back * dx;
        bz -= back * dz;
        c = 2.6f;
      } else {
        c = race_effective_half_width(i, 4.0f * (float)i);
      }
      float nx = side == 0 ? -dz : dz, nz = side == 0 ? dx : -dx;
      // The outer limit of the row. At least 0.4 beyond the edge remains, however small the
      // clearance is.
      float reach = math_fmax(c + 0.4f, (float)race_seg_clearance[i][side]);
      float behind = r < RACE_BANK_ROWS_BEHIND ? 1e9f : 0.0f;
      for (int32_t m = 0; m < RACE_BANK_SAMPLES; m++) {
        float D = c + RACE_BANK_OFFSETS[m];
        // Samples past the limit collapse onto it. With c = 10 and a clearance of 20, the offset
        // 10.5 and all later ones give 20, so the row keeps its 17 vertices but covers no ground
        // beyond the limit.
        if (m >= 2) D = math_fmin(D, reach);
        float x = bx + D * nx, z = bz + D * nz;
        // Each ground sample needs race_ground_cap set to its own distance from the edge. A step
        // of 0.7 in x changes that distance by 0.7 * nx, hence the adjusted values below. Rows
        // behind the start add 1e9.
        float hint = D - c + behind;
        race_ground_cap = hint;
        float e = 0.0f;
        float h = race_ground_height(x, z, nullptr, &e);
        race_ground_cap = hint + 0.7f * nx;
        float hx1 = race_ground_height(x + 0.7f, z, nullptr, nullptr);
        race_ground_cap = hint - 0.7f * nx;
        float hx0 = race_ground_height(x - 0.7f, z, nullptr, nullptr);
        race_ground_cap = hint + 0.7f * nz;
        float hz1 = race_ground_height(x, z + 0.7f, nullptr, nullptr);
        race_ground_cap = hint - 0.7f * nz;
        float hz0 = race_ground_height(x, z - 0.7f, nullptr, nullptr);
        // Put back so that the last sample's value doesn't reach later users of this global.
        race_ground_cap = 1e9f;
        // Central differences: the samples lie 1.4 apart, so a rise of 1.4 along x is a slope of
        // 1.
        Vec3 normal = vec3_normalize(vec3_make(-(hx1 - hx0) / 1.4f, 1.0f, -(hz1 - hz0) / 1.4f));
        // The bank darkens toward the water.
        float k = 1.0f + 3.0f * (1.0f - math_clamp(e / 4.0f, 0.0f, 1.0f));
        float* v = &race_bank_vertices[((side * rows + r) * RACE_BANK_SAMPLES + m) * 6];
        // The normal's length carries the darkening: 4 at e = 0, 2.5 at e = 2 and 1 from e = 4 on.
        // Its direction has to be read after normalizing.
        v[0] = normal.x * k;
        v[1] = normal.y * k;
        v[2] = normal.z * k;
        v[3] = x / 1000.0f;
        v[4] = (h + race_seg_height[i]) / 1000.0f;
        v[5] = z / 1000.0f;
        // Rows behind the start also use i = 0 and must not write the first point's profile. The
        // stored height leaves out race_seg_height, which only the vertex adds.
        if (r >= RACE_BANK_ROWS_BEHIND) {
          race_bank_profile_dist[i][side][m] = D;
          race_bank_profile_height[i][side][m] = h;
        }
      }
    }
  }
  int32_t k = 0;
  for (int32_t side = 0; side < 2; side++)
    k += grid_indices(race_bank_vertices, side * rows * RACE_BANK_SAMPLES, rows, RACE_BANK_SAMPLES,
                      &race_bank_indices[k]);
  race_bank_index_count = k;
  race_bank_points = n;
  s_bank_dirty = 1;
}

// Interpolates the stored profile at distance d from the centre line, giving a height relative to
// the point's own level. Returns 0 while the bank mesh doesn't match the course; a point out of
// range is clamped, and distances outside the samples take the nearest end.
float race_bank_height(int32_t point, int32_t side, float d) {
  int32_t n = race_seg_count;
  if (n < 1 || race_bank_points != n) return 0.0f;
  point = math_imax(0, math_imin(n - 1, point));
  side = side ? 1 : 0;
  const float* dist = race_bank_profile_dist[point][side];
  const float* h = race_bank_profile_height[point][side];
  if (d <= dist[0]) return h[0];
  if (d >= dist[RACE_BANK_SAMPLES - 1]) return h[RACE_BANK_SAMPLES - 1];
  for (int32_t m = 1; m < RACE_BANK_SAMPLES; m++) {
    if (d <= dist[m]) {
      // The floor guards the division where samples nearly coincide. Between 10.9 and 11.5, d =
      // 11.2 gives f = 0.5.
      float gap = math_fmax(0.01f, dist[m] - dist[m - 1]);
      float f = math_clamp((d - dist[m - 1]) / gap, 0.0f, 1.0f);
      return h[m - 1] + f * (h[m] - h[m - 1]);
    }
  }
  return h[RACE_BANK_SAMPLES - 1];
}

// Turns the player's point into index ranges from 40 points behind to 90 ahead. For p = 100 on a
// long course, points 60 to 190 give water_first 3600 and water_count 7800. Fails when either mesh
// is out of date or the window is empty.
bool race_track_mesh_window(int32_t p, RaceMeshWindow* out) {
  int32_t n = race_seg_count;
  if (n < 2 || race_water_points != n || race_bank_points != n) return false;
  int32_t start = math_imax(0, p - 40), end = math_imin(n - 1, p + 90);
  if (end <= start) return false;
  out->water_first = start * 60;
  out->water_count = (end - start) * 60;
  // The bank rows of point i are row pair i + 8 of its side; at the start the 8 rows behind
  // the line come too.
  int32_t pair0 = start == 0 ? 0 : start + RACE_BANK_ROWS_BEHIND;
  int32_t pairs = end - start + (start == 0 ? RACE_BANK_ROWS_BEHIND : 0);
  // One side holds n + 8 rows, so n + 7 row pairs lie before the second side's first index.
  for (int32_t side = 0; side < 2; side++) out->bank_first[side] = (pair0 + side * (n + 7)) * 96;
  out->bank_count = pairs * 96;
  return true;
}

// Makes the buffers on first use and then replaces their whole contents.
static void upload(GLuint* vbo, GLuint* ibo, const float* v, size_t vbytes, const uint16_t* idx, size_t ibytes) {
  if (!*vbo) gfx_gl.GenBuffers(1, vbo);
  if (!*ibo) gfx_gl.GenBuffers(1, ibo);
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, *vbo);
  gfx_gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)vbytes, v, GL_STATIC_DRAW);
  gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, *ibo);
  gfx_gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)ibytes, idx, GL_STATIC_DRAW);
}

// One instanced draw of a range of a mesh's indices with a single instance record.
static void draw_mesh(GLuint vbo, GLuint ibo, int32_t first, int32_t count, const float rgb[3], int32_t material,
                      float shape, float seed) {
  if (count <= 0) return;
  Instance in = {};
  in.r0[0] = in.r1[1] = in.r2[2] = 1.0f;
  in.r0[3] = race_origin_x;
  in.r1[3] = race_height_base;
  in.r2[3] = race_origin_z;
  in.ih[0] = in.ih[1] = in.ih[2] = 1000.0f;
  for (int32_t i = 0; i < 3; i++) in.ic[i] = rgb[i];
  in.ic[3] = (float)material;
  in.ie[1] = shape;
  in.ie[2] = 1.0f;
  in.ie[3] = seed;
  if (!s_instance_vbo) gfx_gl.GenBuffers(1, &s_instance_vbo);
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, s_instance_vbo);
  gfx_gl.BufferData(GL_ARRAY_BUFFER, sizeof in, &in, GL_STREAM_DRAW);
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
  for (GLuint a = 0; a < 2; a++) {
    gfx_gl.EnableVertexAttribArray(a);
    gfx_gl.VertexAttribPointer(a, 3, GL_FLOAT, 0, 24, (const void*)(uintptr_t)(a * 12));
    gfx_gl.VertexAttribDivisor(a, 0);
  }
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, s_instance_vbo);
  // Attributes 2 to 7 read six groups of four floats from the start of Instance, so its layout
  // must keep to 16-byte steps there. Divisor 1 advances them per instance, not per vertex.
  for (GLuint a = 2; a < 8; a++) {
    gfx_gl.EnableVertexAttribArray(a);
    gfx_gl.VertexAttribPointer(a, 4, GL_FLOAT, 0, (GLsizei)sizeof(Instance), (const void*)(uintptr_t)((a - 2) * 16));
    gfx_gl.VertexAttribDivisor(a, 1);
  }
  gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  gfx_gl.DrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                               (const void*)(uintptr_t)((size_t)first * sizeof(uint16_t)), 1);
  gfx_count_indices(count, 1);
  // Attribute arrays and divisors are global GL state; a divisor left at 1 would make later draws
  // read those attributes per instance.
  for (GLuint a = 0; a < 8; a++) {
    gfx_gl.DisableVertexAttribArray(a);
    gfx_gl.VertexAttribDivisor(a, 0);
  }
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

static const float k_water_rgb[3] = {0.012f, 0.042f, 0.05f};
static const float k_bank_rgb[3] = {0.09f, 0.15f, 0.05f};

// Takes a range of points, not indices, and clamps it to the course. An empty range ends in
// draw_mesh, which ignores counts of zero or less.
void race_draw_water_mesh(int32_t start, int32_t end) {
  if (race_water_points != race_seg_count || race_water_points < 2) return;
  if (s_water_dirty || !s_water_vbo) {
    upload(&s_water_vbo, &s_water_ibo, race_water_vertices,
           sizeof(float) * 6 * (size_t)race_water_points * RACE_WATER_COLUMNS_N, race_water_indices,
           sizeof(uint16_t) * (size_t)race_water_index_count);
    s_water_dirty = 0;
  }
  start = math_imax(0, start);
  end = math_imin(race_water_points - 1, end);
  draw_mesh(s_water_vbo, s_water_ibo, start * 60, (end - start) * 60, k_water_rgb, 20, 89.0f, 50.0f);
}

// Divides the window's water indices by 60 to get points back. The banks take two draws because
// the two sides' ranges don't adjoin in the index buffer.
void race_draw_track_mesh() {
  RaceMeshWindow w;
  if (!race_track_mesh_window(race_view.point, &w)) return;
  race_draw_water_mesh(w.water_first / 60, w.water_first / 60 + w.water_count / 60);
  if (s_bank_dirty || !s_bank_vbo) {
    upload(&s_bank_vbo, &s_bank_ibo, race_bank_vertices,
           sizeof(float) * 6 * 2 * (size_t)(race_bank_points + RACE_BANK_ROWS_BEHIND) * RACE_BANK_SAMPLES,
           race_bank_indices, sizeof(uint16_t) * (size_t)race_bank_index_count);
    s_bank_dirty = 0;
  }
  for (int32_t side = 0; side < 2; side++)
    draw_mesh(s_bank_vbo, s_bank_ibo, w.bank_first[side], w.bank_count, k_bank_rgb, 12, 98.0f, 0.0f);
}
