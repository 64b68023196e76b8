// The battle's data textures: the ground kinds of the battle map at 16 x 16 texels per cell,
// where soft grounds (grass, earth, water, meadow, marsh, sand, ford) run into each other in
// rounded shapes instead of square cells, and the per-cell height and kind codes that the
// contact shadows march against.
#include "app/game_state.h"
#include "battle/grid.h"
#include "render/frame.h"

int32_t gfx_battle_map_changed = 1;

int32_t gfx_zone_is_soft(int32_t kind) {
  switch (kind) {
    case 1: case 2: case 11: case 14: case 15: case 16: case 19: return 1;
    default: return 0;
  }
}

int32_t gfx_zone_blend_rank(int32_t kind) {
  switch (kind) {
    case 19: return 4;
    case 11: return 3;
    case 16: return 2;
    case 2: return 1;
    default: return 0;
  }
}

enum { CELLS = 26, TEXELS = GFX_BATTLE_MAP_CELL_TEXELS, NEIGHBOURS = 25 };

// The weight of each of the 25 neighbours (row by row from (-2, -2)) seen from each texel of a
// cell: (1 - d / 2.3)^2 within 2.3 cells of the neighbour's centre.
static float s_weights[TEXELS][TEXELS][NEIGHBOURS];
// The lean of a low-ranked cell toward its own kind at each texel: 1.35 m^2 - 0.9 m^3 with m
// rising from 0 at 0.3 cells from the middle to 1 at 0.1.
static float s_bias[TEXELS][TEXELS];
// The neighbours that weigh anything at each texel, in neighbour order: about half of the 25
// lie beyond 2.3 cells, and a sum that skips a zero weight keeps its bits.
static uint8_t s_near[TEXELS][TEXELS][NEIGHBOURS];
static uint8_t s_near_count[TEXELS][TEXELS];
static uint32_t s_near_mask[TEXELS][TEXELS];  // bit n: neighbour n weighs something
// The same weights four texels of a row at a time, for the sums (GCC and Clang vectors: four
// plain single-precision operations side by side, no other rounding).
typedef float Float4 __attribute__((vector_size(16)));
static Float4 s_weights4[TEXELS][TEXELS / 4][NEIGHBOURS];
static int32_t s_weights_ready = 0;

static float texel_offset(int32_t i) { return ((float)i + 0.5f) / (float)TEXELS - 0.5f; }

static void build_weights() {
  for (int32_t ty = 0; ty < TEXELS; ty++) {
    for (int32_t tx = 0; tx < TEXELS; tx++) {
      float oy = texel_offset(ty), ox = texel_offset(tx);
      for (int32_t n = 0; n < NEIGHBOURS; n++) {
        float dy = (float)(n / 5 - 2) - oy, dx = (float)(n % 5 - 2) - ox;
        float d = math_sqrt(dx * dx + dy * dy);
        float w = d < 2.3f ? 1.0f - d / 2.3f : 0.0f;
        s_weights[ty][tx][n] = w * w;
        if (w * w > 0.0f) {
          s_near[ty][tx][s_near_count[ty][tx]++] = (uint8_t)n;
          s_near_mask[ty][tx] |= 1u << n;
        }
        s_weights4[ty][tx / 4][n][tx % 4] = w * w;
      }
      float m = math_clamp((0.3f - math_fmax(math_fabs(oy), math_fabs(ox))) * 5.0f, 0.0f, 1.0f);
      s_bias[ty][tx] = 1.35f * m * m - 0.9f * m * m * m;
    }
  }
  s_weights_ready = 1;
}

static int32_t clamp_cell(int32_t v) { return v < 0 ? 0 : v >= CELLS ? CELLS - 1 : v; }

static void put_texel(uint8_t* out, int32_t x, int32_t y, int32_t kind, int32_t alpha) {
  uint8_t* t = &out[((size_t)y * GFX_BATTLE_MAP_SIZE + (size_t)x) * 2];
  int32_t lum = kind * 8;
  t[0] = (uint8_t)(lum > 255 ? 255 : lum);
  t[1] = (uint8_t)alpha;
}

// The 25 neighbours of a cell (row by row from (-2, -2), clamped at the map edge): their
// kinds, whether each is soft and its rank, and the distinct soft kinds in neighbour order.
struct Neighbourhood {
  int32_t kind[NEIGHBOURS];
  int32_t soft[NEIGHBOURS];
  int32_t rank[NEIGHBOURS];
  int32_t slot[NEIGHBOURS];  // index into distinct, -1 for a hard kind
  int32_t distinct[NEIGHBOURS];
  int32_t distinct_count;
  uint32_t other_of_rank[5];  // bit n: neighbour n is soft, of that rank, and not the cell's kind
};

// One texel of a soft cell on a border, from the weight sums of its soft neighbours (h) and
// of those of rank 1 and more .. 4 and more (s1 .. s4): the blended kind and the water weight.
static void blend_texel(const Neighbourhood* nb, int32_t own, int32_t rank, int32_t tx, int32_t ty, float h,
                        float s1, float s2, float s3, float s4, int32_t* kind_out, int32_t* alpha_out) {
  const float* w = s_weights[ty][tx];
  const uint8_t* near = s_near[ty][tx];
  int32_t near_count = s_near_count[ty][tx];
  const float s[5] = {0.0f, s1, s2, s3, s4};
  // The middle of a low-ranked cell leans toward its own kind, so a lone grass cell in sand
  // keeps a rounded patch instead of melting away.
  float bias = rank < 2 ? s_bias[ty][tx] : 0.0f;
  float f[5];
  float hh = h > 0.0001f ? h : 0.0001f;
  float s3_floor = s[3] > 0.0001f ? s[3] : 0.0001f;
  for (int32_t j = 1; j <= 4; j++) {
    float v = j < 4 ? s[j] / hh : s[4] / s3_floor;
    f[j] = j <= rank ? v + bias : v - bias;
  }
  int32_t u = 0;
  while (u < 4 && f[u + 1] > 0.5f) u++;

  int32_t change = u != rank || (nb->other_of_rank[u] & s_near_mask[ty][tx]) != 0;
  if (u == rank && rank < 2 && bias >= 0.3f) change = 0;
  int32_t kind = own;
  if (change) {
    // The soft kind of rank u with the most weight around; the cell's own kind gets a hair
    // more, and among equals the first met in neighbour order wins.
    // Only the kinds of rank u compete; each sums its own neighbours' weights in neighbour
    // order, as one pass over all kinds would.
    float best = 0.0f;
    for (int32_t d = 0; d < nb->distinct_count; d++) {
      int32_t k = nb->distinct[d];
      if (gfx_zone_blend_rank(k) != u) continue;
      float sum = k == own ? 0.001f : 0.0f;
      for (int32_t i = 0; i < near_count; i++) {
        int32_t n = near[i];
        if (nb->slot[n] == d) sum += w[n];
      }
      if (sum > best) {
        best = sum;
        kind = k;
      }
    }
  }
  *kind_out = kind;
  float a = f[3] * 255.0f;
  *alpha_out = a > 255.0f ? 255 : a > 0.0f ? (int32_t)a : 0;
}

void gfx_battlemap_texture(const uint8_t* zone, uint8_t* out) {
  gfx_battlemap_texture_area(zone, out, 0, 0, CELLS - 1, CELLS - 1);
}

int32_t gfx_battlemap_changed_area(const uint8_t* before, const uint8_t* now, int32_t area[4]) {
  int32_t x0 = CELLS, y0 = CELLS, x1 = -1, y1 = -1;
  for (int32_t c = 0; c < CELLS * CELLS; c++) {
    if (before[c] == now[c]) continue;
    int32_t x = c % CELLS, y = c / CELLS;
    x0 = x < x0 ? x : x0;
    x1 = x > x1 ? x : x1;
    y0 = y < y0 ? y : y0;
    y1 = y > y1 ? y : y1;
  }
  if (x1 < 0) return 0;
  // A texel reads the cells up to two away from its own, so those around a change redraw too.
  area[0] = clamp_cell(x0 - 2);
  area[1] = clamp_cell(y0 - 2);
  area[2] = clamp_cell(x1 + 2);
  area[3] = clamp_cell(y1 + 2);
  return 1;
}

void gfx_battlemap_texture_area(const uint8_t* zone, uint8_t* out, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!s_weights_ready) build_weights();
  x0 = clamp_cell(x0), y0 = clamp_cell(y0), x1 = clamp_cell(x1), y1 = clamp_cell(y1);
  Neighbourhood nb;
  for (int32_t cy = y0; cy <= y1; cy++) {
    for (int32_t cx = x0; cx <= x1; cx++) {
      int32_t own = zone[cy * CELLS + cx];
      // The neighbourhood, clamped at the map edge: the border cells reach on beyond it.
      int32_t interior = 1;
      nb.distinct_count = 0;
      for (uint32_t& m : nb.other_of_rank) m = 0;
      for (int32_t n = 0; n < NEIGHBOURS; n++) {
        int32_t k = zone[clamp_cell(cy + n / 5 - 2) * CELLS + clamp_cell(cx + n % 5 - 2)];
        nb.kind[n] = k;
        nb.soft[n] = gfx_zone_is_soft(k);
        nb.rank[n] = gfx_zone_blend_rank(k);
        nb.slot[n] = -1;
        if (!nb.soft[n]) continue;
        if (k != own) {
          interior = 0;
          nb.other_of_rank[nb.rank[n]] |= 1u << n;
        }
        for (int32_t d = 0; d < nb.distinct_count && nb.slot[n] < 0; d++) {
          if (nb.distinct[d] == k) nb.slot[n] = d;
        }
        if (nb.slot[n] < 0) {
          nb.slot[n] = nb.distinct_count;
          nb.distinct[nb.distinct_count++] = k;
        }
      }
      int32_t alpha = (own == 11 || own == 19) ? 255 : 0;
      int32_t blend = gfx_zone_is_soft(own) && !interior;
      int32_t rank = gfx_zone_blend_rank(own);
      if (!blend) {
        for (int32_t ty = 0; ty < TEXELS; ty++)
          for (int32_t tx = 0; tx < TEXELS; tx++) put_texel(out, cx * TEXELS + tx, cy * TEXELS + ty, own, alpha);
        continue;
      }
      // Per neighbour, 1 or 0: soft, and soft of rank 1 .. 4 or more. A weight times 1 is the
      // weight and times 0 is +0, and adding +0 leaves a sum of positive weights as it was, so
      // the sums below, taken in neighbour order, are those of the soft neighbours alone.
      float in_sum[5][NEIGHBOURS];
      for (int32_t n = 0; n < NEIGHBOURS; n++) {
        in_sum[0][n] = nb.soft[n] ? 1.0f : 0.0f;
        for (int32_t j = 1; j <= 4; j++) in_sum[j][n] = nb.soft[n] && nb.rank[n] >= j ? 1.0f : 0.0f;
      }
      for (int32_t ty = 0; ty < TEXELS; ty++) {
        for (int32_t group = 0; group < TEXELS / 4; group++) {
          Float4 h = {0.0f, 0.0f, 0.0f, 0.0f}, s1 = h, s2 = h, s3 = h, s4 = h;
          for (int32_t n = 0; n < NEIGHBOURS; n++) {
            Float4 w = s_weights4[ty][group][n];
            h += w * in_sum[0][n];
            s1 += w * in_sum[1][n];
            s2 += w * in_sum[2][n];
            s3 += w * in_sum[3][n];
            s4 += w * in_sum[4][n];
          }
          for (int32_t lane = 0; lane < 4; lane++) {
            int32_t tx = group * 4 + lane, kind = own, a = alpha;
            blend_texel(&nb, own, rank, tx, ty, h[lane], s1[lane], s2[lane], s3[lane], s4[lane], &kind, &a);
            put_texel(out, cx * TEXELS + tx, cy * TEXELS + ty, kind, a);
          }
        }
      }
    }
  }
}

void gfx_cell_map_values(uint8_t out[676], float kb, float kh) {
  int32_t play = game_state == PLAY;
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    float v = 0.0f;
    if (play) {
      int32_t code = battle_grid.object[c] == BMAP_OBJ_DEEP_WATER ? 0 : battle_grid.level[c] ? 2 : battle_grid.kind[c];
      v = 120.0f * (float)code;
    }
    if (bmap_relief_on) {
      float h = bmap_ground_height((float)(c % CELLS) + 0.5f, (float)(c / CELLS) + 0.5f);
      float scale = kh != 0.0f ? 255.0f / kh : 0.0f;
      v = math_clamp((h + v * 0.00854902f + kb) * scale, 0.0f, 255.0f);
    }
    out[c] = (uint8_t)math_clamp(v, 0.0f, 255.0f);
  }
}
