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
};

// One texel of a soft cell on a border: the blended kind and the water weight.
static void blend_texel(const Neighbourhood* nb, int32_t own, int32_t rank, int32_t tx, int32_t ty,
                        int32_t* kind_out, int32_t* alpha_out) {
  const float* w = s_weights[ty][tx];
  float h = 0.0f;
  float s[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  for (int32_t n = 0; n < NEIGHBOURS; n++) {
    if (!nb->soft[n]) continue;
    h += w[n];
    for (int32_t j = 1; j <= nb->rank[n]; j++) s[j] += w[n];
  }
  // The middle of a low-ranked cell leans toward its own kind, so a lone grass cell in sand
  // keeps a rounded patch instead of melting away.
  float bias = rank < 2 ? s_bias[ty][tx] : 0.0f;
  float f[5];
  float hh = h > 0.0001f ? h : 0.0001f;
  float s3 = s[3] > 0.0001f ? s[3] : 0.0001f;
  for (int32_t j = 1; j <= 4; j++) {
    float v = j < 4 ? s[j] / hh : s[4] / s3;
    f[j] = j <= rank ? v + bias : v - bias;
  }
  int32_t u = 0;
  while (u < 4 && f[u + 1] > 0.5f) u++;

  int32_t change = u != rank;
  for (int32_t n = 0; n < NEIGHBOURS && !change; n++) {
    if (w[n] > 0.0f && nb->soft[n] && nb->rank[n] == u && nb->kind[n] != own) change = 1;
  }
  if (u == rank && rank < 2 && bias >= 0.3f) change = 0;
  int32_t kind = own;
  if (change) {
    // The soft kind of rank u with the most weight around; the cell's own kind gets a hair
    // more, and among equals the first met in neighbour order wins.
    float sums[NEIGHBOURS];
    for (int32_t d = 0; d < nb->distinct_count; d++) sums[d] = nb->distinct[d] == own ? 0.001f : 0.0f;
    for (int32_t n = 0; n < NEIGHBOURS; n++) {
      if (nb->slot[n] >= 0) sums[nb->slot[n]] += w[n];
    }
    float best = 0.0f;
    for (int32_t d = 0; d < nb->distinct_count; d++) {
      int32_t k = nb->distinct[d];
      if (gfx_zone_blend_rank(k) == u && sums[d] > best) {
        best = sums[d];
        kind = k;
      }
    }
  }
  *kind_out = kind;
  float a = f[3] * 255.0f;
  *alpha_out = a > 255.0f ? 255 : a > 0.0f ? (int32_t)a : 0;
}

void gfx_battlemap_texture(const uint8_t* zone, uint8_t* out) {
  if (!s_weights_ready) build_weights();
  Neighbourhood nb;
  for (int32_t cy = 0; cy < CELLS; cy++) {
    for (int32_t cx = 0; cx < CELLS; cx++) {
      int32_t own = zone[cy * CELLS + cx];
      // The neighbourhood, clamped at the map edge: the border cells reach on beyond it.
      int32_t interior = 1;
      nb.distinct_count = 0;
      for (int32_t n = 0; n < NEIGHBOURS; n++) {
        int32_t k = zone[clamp_cell(cy + n / 5 - 2) * CELLS + clamp_cell(cx + n % 5 - 2)];
        nb.kind[n] = k;
        nb.soft[n] = gfx_zone_is_soft(k);
        nb.rank[n] = gfx_zone_blend_rank(k);
        nb.slot[n] = -1;
        if (!nb.soft[n]) continue;
        if (k != own) interior = 0;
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
      for (int32_t ty = 0; ty < TEXELS; ty++) {
        for (int32_t tx = 0; tx < TEXELS; tx++) {
          int32_t kind = own, a = alpha;
          if (blend) blend_texel(&nb, own, rank, tx, ty, &kind, &a);
          put_texel(out, cx * TEXELS + tx, cy * TEXELS + ty, kind, a);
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
