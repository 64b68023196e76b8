// The card picture atlas: each card's shield badge with its emblem, at four metal levels and
// in the scalloped frame, painted by code into one 2048 x 1024 RGBA texture 32 rows a frame
// (so no frame stalls), then uploaded once with mipmaps.
#include "ui/cards.h"

#include <cmath>

#include "app/update.h"
#include "render/gl_api.h"
#include "squad/squad.h"

// Turns a row and column into a colour by pure arithmetic: the column picks the card, the row
// picks the band, and four samples inside the pixel are tested against shield outlines and emblem
// shapes. The emblem tests answer only inside or outside; the shield and frame samplers turn those
// answers into colours, and the pixel function averages them. The build function drives this in
// row order, keeping its place in ui_card_atlas_next_row between calls. Once the last row is in
// the pixel array, it hands the array to the upload function and keeps the texture name, which
// ends the work.
uint32_t ui_card_atlas_texture = 0;
int32_t ui_card_atlas_next_row = 0;
uint8_t ui_card_atlas_pixels[UI_CARD_ATLAS_W * UI_CARD_ATLAS_H * 4];

static float s_last_time = 0.0f;
static int32_t s_started = 0;  // a painting step has run, so s_last_time holds its game time
// Null selects atlas_upload_gl. ui_card_atlas_test_reset leaves this setting as it is.
static uint32_t (*s_upload)(const uint8_t* rgba) = nullptr;

struct Rgb {
  float r, g, b;
};

// Field colour by card number. At level 0 only the sum of the three channels is used, as a grey.
static const Rgb k_card_colour[UI_CARD_COUNT] = {
    {0.08f, 0.2f, 0.42f}, {0.28f, 0.12f, 0.4f}, {0.42f, 0.1f, 0.07f},  {0.16f, 0.05f, 0.05f},
    {0.06f, 0.16f, 0.36f}, {0.1f, 0.26f, 0.1f},  {0.42f, 0.08f, 0.1f},  {0.1f, 0.3f, 0.46f},
    {0.05f, 0.12f, 0.3f},  {0.33f, 0.2f, 0.08f}, {0.36f, 0.06f, 0.14f}, {0.08f, 0.07f, 0.1f},
    {0.08f, 0.3f, 0.14f},  {0.04f, 0.3f, 0.32f}, {0.36f, 0.1f, 0.06f},  {0.26f, 0.28f, 0.1f},
};
static const Rgb k_metal[4] = {{0.36f, 0.36f, 0.38f}, {0.8f, 0.49f, 0.24f}, {0.8f, 0.84f, 0.9f}, {1.0f, 0.79f, 0.26f}};
// Indexed by card_group; framed_sample sends a group outside 0..4 to entry 0.
static const Rgb k_frame_colour[5] = {
    {0.88f, 0.24f, 0.2f}, {0.96f, 0.58f, 0.12f}, {0.8f, 0.85f, 0.86f}, {0.36f, 0.8f, 0.34f}, {0.86f, 0.4f, 0.84f},
};
static const Rgb k_gold = {1.0f, 0.79f, 0.26f};
static const Rgb k_dark_edge = {0.03f, 0.025f, 0.02f};
// 0 round, 1 pointed.
static const int32_t k_shield_shape[UI_CARD_COUNT] = {0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0};

// ---- emblems ----------------------------------------------------------------------------------

struct Pt {
  float x, y;
};

// The even-odd crossing test over the listed vertices.
static int32_t polygon(const Pt* v, int32_t n, float x, float y) {
  int32_t inside = 0;
  // j trails i by one and starts at the last vertex, so the closing edge is tested without
  // repeating the first vertex in the list.
  for (int32_t i = 0, j = n - 1; i < n; j = i++) {
    // The two y tests differ only when the edge spans y, which rules out horizontal edges and so a
    // division by zero.
    if ((y < v[i].y) != (y < v[j].y) && x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  }
  return inside;
}

static float dist(float x, float y, float a, float b) { return std::sqrt((x - a) * (x - a) + (y - b) * (y - b)); }

static int32_t emblem_trophy(float x, float y, float ax) {
  // The cup's half-width grows with the square root of height, from 0.1 at y = 0 to 0.42 at y =
  // 0.56 (1.7857143 is 1 / 0.56). The y >= 0 test has to come first to keep the root's argument
  // from going negative.
  if (0.0f <= y && y <= 0.56f && ax <= 0.1f + 0.32f * std::sqrt(1.7857143f * y)) return 1;
  if (0.5f < y && y <= 0.6f && ax <= 0.44f) return 1;
  // Using ax folds both handles into one ring centred at (0.4, 0.3); the ax > 0.38 limit drops the
  // part that would run into the cup.
  float h = std::sqrt((ax - 0.4f) * (ax - 0.4f) + (y - 0.3f) * (y - 0.3f));
  if (0.09f < h && h < 0.16f && ax > 0.38f) return 1;
  if (ax <= 0.06f && -0.32f <= y && y <= 0.0f) return 1;
  if (ax <= 0.16f && -0.36f <= y && y <= -0.27f) return 1;
  return ax <= 0.32f && -0.52f <= y && y <= -0.36f;
}

static int32_t emblem_star(float x, float y) {
  Pt v[10];
  // Ten vertices 36 degrees apart (0.62832 radians) alternate between the outer and inner radius.
  // Sine for x and cosine for y put the first tip straight up.
  for (int32_t n = 0; n < 10; n++) {
    float R = n % 2 == 0 ? 0.66f : 0.27f;
    float a = 0.62832f * (float)n;
    v[n] = {R * std::sin(a), R * std::cos(a) - 0.04f};
  }
  return polygon(v, 10, x, y);
}

static int32_t emblem_gear(float x, float y, float r) {
  if (0.17f <= r && r < 0.43f) return 1;
  if (0.43f <= r && r <= 0.63f) {
    // The factor is 4 / pi, so a full turn spans eight units and gives eight teeth. Taking the
    // fraction with floor keeps negative angles in 0..1, and a tooth's half-width narrows from
    // 0.26 at its root to 0.15 at r = 0.63.
    float t = std::atan2(y, x) * 1.2732366f;
    return std::fabs(t - std::floor(t) - 0.5f) < 0.26f - 0.55f * (r - 0.43f);
  }
  return 0;
}

static int32_t emblem_skull(float x, float y, float ax) {
  // Eyes, nose and tooth gaps are cut out before the cranium and jaw are filled; tested later,
  // they would be covered by them.
  if (dist(x, y, -0.17f, 0.07f) < 0.12f || dist(x, y, 0.17f, 0.07f) < 0.12f) return 0;
  static const Pt nose[3] = {{0.0f, -0.02f}, {-0.07f, -0.17f}, {0.07f, -0.17f}};
  if (polygon(nose, 3, x, y)) return 0;
  if (-0.46f < y && y < -0.27f && (ax < 0.022f || std::fabs(ax - 0.12f) < 0.022f)) return 0;
  if (dist(x, y, 0.0f, 0.12f) < 0.45f) return 1;
  return ax <= 0.26f && -0.46f <= y && y <= -0.08f;
}

static int32_t emblem_bolt(float x, float y) {
  static const Pt v[6] = {{0.14f, 0.68f}, {-0.32f, 0.02f}, {-0.05f, 0.02f},
                          {-0.17f, -0.68f}, {0.32f, 0.07f}, {0.05f, 0.07f}};
  return polygon(v, 6, x, y);
}

static int32_t emblem_crosshair(float r, float ax, float ay) {
  if (0.41f < r && r < 0.51f) return 1;
  if (r < 0.075f) return 1;
  // With absolute coordinates one test covers two opposite ticks, so these last two tests draw
  // four.
  if (ax < 0.045f && 0.19f < ay && ay < 0.68f) return 1;
  return ay < 0.045f && 0.19f < ax && ax < 0.68f;
}

static int32_t emblem_flag(float x, float y) {
  if (-0.4f <= x && x <= -0.31f && -0.64f <= y && y <= 0.58f) return 1;
  if (dist(x, y, -0.355f, 0.63f) < 0.075f) return 1;
  // The same wave shifts the lower and upper edge, so the cloth keeps a height of 0.48 along its
  // length.
  float w = 0.07f * std::sin(7.5f * x);
  return -0.31f < x && x < 0.5f && 0.08f + w < y && y < 0.56f + w;
}

static int32_t emblem_propeller(float x, float y, float r) {
  if (r < 0.14f) return 1;
  // Blades at 90, 210 and 330 degrees: half-lengths 0.29 and 0.14, centred 0.37 out.
  static const float k_blade_deg[3] = {90.0f, 210.0f, 330.0f};
  for (float deg : k_blade_deg) {
    float phi = deg * 3.14159265f / 180.0f;
    float c = std::cos(phi), s = std::sin(phi);
    // The point is turned into the blade's own axes: v runs outward from the blade's centre and w
    // across it. For the blade at 90 degrees, (0, 0.37) gives v = 0 and w = 0. The factors below
    // are 1 / 0.29² and 1 / 0.14², so the sum is below 1 inside the ellipse.
    float v = x * c + y * s - 0.37f;
    float w = y * c - x * s;
    if (11.890608f * v * v + 51.02041f * w * w < 1.0f) return 1;
  }
  return 0;
}

static int32_t emblem_anchor(float x, float y, float ax) {
  float ring = dist(x, y, 0.0f, 0.47f);
  if (0.075f < ring && ring < 0.15f) return 1;
  if (ax <= 0.05f && -0.55f <= y && y <= 0.36f) return 1;
  if (ax <= 0.27f && 0.21f <= y && y <= 0.3f) return 1;
  // The arms are the lower half of a ring around (0, -0.08); the two triangles sit at its ends as
  // flukes.
  float arm = dist(x, y, 0.0f, -0.08f);
  if (0.38f < arm && arm < 0.47f && y < -0.08f) return 1;
  static const Pt left[3] = {{-0.6f, -0.08f}, {-0.32f, -0.08f}, {-0.5f, 0.1f}};
  static const Pt right[3] = {{0.6f, -0.08f}, {0.32f, -0.08f}, {0.5f, 0.1f}};
  return polygon(left, 3, x, y) || polygon(right, 3, x, y);
}

static int32_t emblem_house(float x, float y, float ax) {
  // Door and window return 0 before the wall is tested, since both lie within its area.
  if (ax <= 0.11f && -0.58f <= y && y <= -0.2f) return 0;
  if (0.18f <= x && x <= 0.32f && -0.22f <= y && y <= -0.08f) return 0;
  static const Pt roof[3] = {{-0.6f, 0.03f}, {0.6f, 0.03f}, {0.0f, 0.58f}};
  if (polygon(roof, 3, x, y)) return 1;
  if (ax <= 0.45f && -0.58f <= y && y <= 0.04f) return 1;
  return 0.24f <= x && x <= 0.36f && 0.22f <= y && y <= 0.5f;
}

static int32_t emblem_tower(float x, float y, float ax) {
  // The openings come before the body for the same reason as in emblem_house: the first match
  // decides.
  if (ax <= 0.12f && -0.6f <= y && y <= -0.27f) return 0;
  if (dist(x, y, 0.0f, -0.27f) < 0.12f) return 0;
  if (ax <= 0.035f && -0.06f <= y && y <= 0.13f) return 0;
  if (ax <= 0.34f && -0.6f <= y && y <= 0.28f) return 1;
  // Three merlons: the even fifths of the top.
  return 0.27f < y && y < 0.48f && -0.42f < x && x < 0.42f && (int32_t)(5.952381f * x + 2.5f) % 2 == 0;
}

static int32_t emblem_crown(float x, float y, float ax) {
  static const Pt v[7] = {{-0.5f, -0.2f}, {-0.58f, 0.42f}, {-0.28f, 0.1f}, {0.0f, 0.5f},
                          {0.28f, 0.1f},  {0.58f, 0.42f},  {0.5f, -0.2f}};
  if (polygon(v, 7, x, y)) return 1;
  if (ax <= 0.52f && -0.42f <= y && y <= -0.24f) return 1;
  return dist(x, y, -0.58f, 0.47f) < 0.075f || dist(x, y, 0.0f, 0.56f) < 0.075f || dist(x, y, 0.58f, 0.47f) < 0.075f;
}

static int32_t emblem_heart(float x, float y) {
  float yy = y + 0.04f;
  // The curve (X² + Y² - 1)³ - X²Y³ <= 0 with X and Y scaled by 1 / 0.52, expanded so that no
  // division is needed: 3.698225 is 1 / 0.52² and 26.30167 is 1 / 0.52⁵.
  float a = 3.698225f * (x * x + yy * yy) - 1.0f;
  return a * a * a - 26.30167f * x * x * yy * yy * yy <= 0.0f;
}

static int32_t emblem_compass(float x, float y, float r) {
  static const Pt v[8] = {{0.0f, 0.68f},  {0.13f, 0.13f},   {0.68f, 0.0f},   {0.13f, -0.13f},
                          {0.0f, -0.68f}, {-0.13f, -0.13f}, {-0.68f, 0.0f},  {-0.13f, 0.13f}};
  if (polygon(v, 8, x, y)) return 1;
  return 0.44f < r && r < 0.51f;
}

static int32_t emblem_swords(float x, float y) {
  // k = -1 and k = 1 mirror the same sword left and right, both with the tip upward.
  for (float k = -1.0f; k <= 1.0f; k += 2.0f) {
    float u = 0.7071f * (k * x + y);  // along the sword
    float q = 0.7071f * (k * y - x);  // across it
    float aq = std::fabs(q);
    // Full blade width up to u = 0.54, then a linear narrowing towards 0.68 (7.142857 is 1 /
    // 0.14). The blade test ends at 0.66, just before the width reaches zero.
    float taper = 7.142857f * (0.68f - u);
    if (-0.32f < u && u < 0.66f && aq < 0.055f * (taper < 1.0f ? taper : 1.0f)) return 1;
    if (std::fabs(u + 0.34f) < 0.04f && aq < 0.17f) return 1;
    if (-0.6f < u && u < -0.36f && aq < 0.04f) return 1;
    if ((u + 0.64f) * (u + 0.64f) + q * q < 0.0049f) return 1;
  }
  return 0;
}

static int32_t emblem_chevrons(float x, float y, float ax) {
  if (ax >= 0.54f) return 0;
  // Adding 0.85 * ax bends horizontal bands into chevrons with the point up. The loop then tests
  // three bands of v, each 0.17 high and 0.34 apart: 0.35..0.52, 0.01..0.18 and -0.33..-0.16.
  float v = y + 0.85f * ax;
  for (int32_t n = 0; n < 3; n++) {
    float step = 0.34f * (float)n;
    if (0.35f - step < v && v < 0.52f - step) return 1;
  }
  return 0;
}

int32_t ui_card_emblem(int32_t card, float x, float y) {
  float r = std::sqrt(x * x + y * y);
  float ax = std::fabs(x), ay = std::fabs(y);
  switch (card) {
    case 0: return emblem_trophy(x, y, ax);
    case 1: return emblem_star(x, y);
    case 2: return emblem_gear(x, y, r);
    case 3: return emblem_skull(x, y, ax);
    case 4: return emblem_bolt(x, y);
    case 5: return emblem_crosshair(r, ax, ay);
    case 6: return emblem_flag(x, y);
    case 7: return emblem_propeller(x, y, r);
    case 8: return emblem_anchor(x, y, ax);
    case 9: return emblem_house(x, y, ax);
    case 10: return emblem_tower(x, y, ax);
    case 11: return emblem_crown(x, y, ax);
    case 12: return emblem_heart(x, y);
    case 13: return emblem_compass(x, y, r);
    case 14: return emblem_swords(x, y);
    case 15: return emblem_chevrons(x, y, ax);
    default: return 0;
  }
}

// ---- shields ----------------------------------------------------------------------------------

int32_t ui_card_shield_inside(int32_t shape, float x, float y, float scale) {
  // Dividing the point by the scale shrinks the outline about the origin, so one point can be
  // tested against nested shields. The scale must not be zero.
  float px = x / scale, py = y / scale;
  if (shape == 0) return px * px + py * py < 0.92f;
  if (py > 0.86f || std::fabs(px) > 0.84f) return 0;
  if (py >= -0.05f) return 1;
  // Below y = -0.05 the sides follow half an ellipse 0.92 high that closes at -0.97. At py =
  // -0.51, v is -0.46, q is 0.75 and the half-width is about 0.73.
  float v = py + 0.05f;
  float q = 1.0f - v * v / (0.92f * 0.92f);
  return v / 0.92f > -1.0f && std::fabs(px) <= 0.84f * std::sqrt(q > 0.0f ? q : 0.0f);
}

static float min1(float v) { return v < 1.0f ? v : 1.0f; }

static Rgb scaled_min1(Rgb c, float k) { return {min1(k * c.r), min1(k * c.g), min1(k * c.b)}; }

// One sample of the plain shield of card at level 0..3; 0 when not covered.
static int32_t shield_sample(int32_t card, int32_t level, float x, float y, Rgb* out) {
  // The outlines are tested from the outside in, at scales 1, 0.94 and 0.8. Each zone is whatever
  // the next smaller outline does not contain, so the order of these tests defines the dark edge,
  // the rim and the field.
  int32_t shape = k_shield_shape[card];
  if (!ui_card_shield_inside(shape, x, y, 1.0f)) return 0;
  if (!ui_card_shield_inside(shape, x, y, 0.94f)) {
    *out = k_dark_edge;
    return 1;
  }
  const Rgb M = k_metal[level];
  if (!ui_card_shield_inside(shape, x, y, 0.8f)) {
    // The rim, lit from the upper left, with a groove between scales 0.86 and 0.9.
    float m = 0.2f * y + 0.25f - 0.1f * x + 0.62f;
    // The limits keep the metal from going black at the lower right or washing out at the upper
    // left.
    m = m < 0.45f ? 0.45f : m > 1.25f ? 1.25f : m;
    if (!ui_card_shield_inside(shape, x, y, 0.86f) && ui_card_shield_inside(shape, x, y, 0.9f)) m *= 0.78f;
    *out = scaled_min1(M, m);
    return 1;
  }
  const Rgb C = k_card_colour[card];
  Rgb field;
  if (level > 0) {
    float k = 0.275f * y + 0.875f;
    field = {k * C.r, k * C.g, k * C.b};
  } else {
    // Level 0 drops the hue but keeps the card's relative brightness: for card 0 the channels sum
    // to 0.7, giving a grey of about 0.1 at mid height.
    float grey = (C.r + C.g + C.b) * (0.032f * y + 0.144f);
    field = {grey, grey, grey};
  }
  // The level pips along the bottom, tested before the emblem.
  for (int32_t n = 0; n < level; n++) {
    // Centres the row of pips on x = 0: one at 0, two at -0.085 and 0.085, three at -0.17, 0 and
    // 0.17.
    float cx = ((float)n - (float)(level - 1) / 2.0f) * 0.17f, cy = -0.7f;
    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 0.0028f) {
      *out = scaled_min1(M, 1.15f);
      return 1;
    }
  }
  // Dividing by 0.92 draws the emblem at 92 % of its own size. The emblem is tested before its
  // shadow, so the shadow shows only where the emblem does not cover it.
  if (ui_card_emblem(card, x / 0.92f, y / 0.92f)) {
    float shade = 0.15f * y + 0.97f;
    if (level > 0) {
      *out = {min1((0.72f * M.r + 0.3f) * shade), min1((0.72f * M.g + 0.3f) * shade),
              min1((0.72f * M.b + 0.3f) * shade)};
    } else {
      float g = min1(0.46f * shade);
      *out = {g, g, g};
    }
  } else if (ui_card_emblem(card, (x - 0.04f) / 0.92f, (y + 0.04f) / 0.92f)) {
    // The emblem's shadow, offset right and down.
    *out = {field.r * 0.4f, field.g * 0.4f, field.b * 0.4f};
  } else {
    *out = field;
  }
  return 1;
}

// One sample of the shield at 80 % size inside the scalloped frame, level 1..3.
static int32_t framed_sample(int32_t card, int32_t level, float x, float y, Rgb* out) {
  // Multiplying the coordinates by 1.25 shrinks the shield to 80 %. A hit here ends the sample, so
  // the frame appears only around the shield.
  if (shield_sample(card, level, 1.25f * x, 1.25f * y, out)) return 1;
  float o = std::sqrt(x * x + y * y);
  // Twelve lobes around the rim; the fraction is taken downwards so that every lobe is alike.
  float a = std::atan2(y, x) * 6.0f / 3.14159265f + 0.25f;
  float f = a - std::floor(a);
  // Distance from the middle of the lobe: 0 at its crest, 0.5 where two lobes meet.
  float r = std::fabs(f - 0.5f);
  // Lifts the outer edge from 0.79 between lobes to 0.99 at a crest.
  float t = 0.2f - 0.4f * r;
  if (o > t + 0.79f) return 0;
  if (o > t + 0.745f || (0.76f < o && o < 0.785f)) {
    *out = k_dark_edge;
    return 1;
  }
  if (o >= 0.81f) {
    float u = 0.14f * y - 0.28f * r * y + 0.56f - 1.12f * r + 0.55f;
    int32_t group = card_group(card);
    if (group < 0 || group > 4) group = 0;
    const Rgb F = k_frame_colour[group];
    // A white highlight added to all three channels, strongest at the crest and fading to nothing
    // where lobes meet.
    float base = 0.18f - 0.36f * r;
    *out = {min1(base + u * F.r), min1(base + u * F.g), min1(base + u * F.b)};
  } else {
    *out = scaled_min1(k_gold, 0.25f * y + 1.05f);
  }
  return 1;
}

// Averages over the samples that hit, so edge pixels keep their full colour and only alpha carries
// the coverage. covered must be above zero, which ui_card_atlas_pixel checks before calling. The
// negated comparison also sends a NaN to 0, before the cast.
static uint8_t channel(float sum, int32_t covered) {
  float v = sum / (float)covered * 255.0f;
  if (!(v > 0.0f)) return 0;
  if (v > 255.0f) return 255;
  return (uint8_t)v;
}

void ui_card_atlas_pixel(int32_t i, int32_t j, uint8_t* rgba) {
  // Cleared first, so the early returns below leave a transparent pixel.
  rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
  // Bands 0..3 hold the plain shield at levels 0..3, bands 4..6 the framed one at levels 1..3,
  // hence band - 3 further down.
  int32_t band = i / UI_CARD_CELL;
  if (band >= 7 || band < 0 || j < 0 || j >= UI_CARD_ATLAS_W) return;  // band 7 stays empty
  int32_t card = j / UI_CARD_CELL;
  int32_t px = j % UI_CARD_CELL, py = i % UI_CARD_CELL;
  float sr = 0.0f, sg = 0.0f, sb = 0.0f;
  int32_t covered = 0;
  for (int32_t k = 0; k < 2; k++) {
    for (int32_t l = 0; l < 2; l++) {
      // Each pixel takes 2 x 2 samples, so a cell is 256 samples wide; the half puts a sample at
      // its centre and the scaling maps the cell to -1..1. Rows run downward while y points up, so
      // y is flipped.
      float x = (float)(2 * px + l) + 0.5f;
      float y = (float)(2 * py + k) + 0.5f;
      x = x / 128.0f - 1.0f;
      y = 1.0f - y / 128.0f;
      Rgb c;
      int32_t hit = band < 4 ? shield_sample(card, band, x, y, &c) : framed_sample(card, band - 3, x, y, &c);
      if (!hit) continue;
      covered++;
      sr += c.r;
      sg += c.g;
      sb += c.b;
    }
  }
  if (covered == 0) return;
  rgba[0] = channel(sr, covered);
  rgba[1] = channel(sg, covered);
  rgba[2] = channel(sb, covered);
  // Four hits give 255, two give 127 after truncation.
  rgba[3] = (uint8_t)((float)covered * 63.75f);
}

// ---- painting and upload ------------------------------------------------------------------------

static uint32_t atlas_upload_gl(const uint8_t* rgba) {
  enum : GLenum { TEXTURE_MAX_LEVEL = 0x813D, TEXTURE_MAX_ANISOTROPY = 0x84FE };
  GLuint tex = 0;
  gfx_gl11.GenTextures(1, &tex);
  gfx_gl11.BindTexture(GL_TEXTURE_2D, tex);
  gfx_gl11.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gfx_gl11.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, UI_CARD_ATLAS_W, UI_CARD_ATLAS_H, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // At level 5 a 128-pixel cell is down to 4 pixels; smaller levels would soon blend neighbouring
  // cards. The limit is set before the mipmaps are generated.
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, TEXTURE_MAX_LEVEL, 5);
  gfx_gl.GenerateMipmap(GL_TEXTURE_2D);
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Anisotropic filtering where the driver has it; where it has not, the call only sets an
  // error flag that nobody reads.
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, TEXTURE_MAX_ANISOTROPY, 8);
  gfx_gl11.BindTexture(GL_TEXTURE_2D, 0);
  return tex;
}

int32_t ui_card_atlas_build() {
  if (ui_card_atlas_texture) return 1;
  if (ui_card_atlas_next_row >= UI_CARD_ATLAS_H) return 0;  // the upload failed: never again
  // Paints at most one step for each value of game_time, however often it is called, and stands
  // still while the time does. s_started lets the first step run even when the game time equals
  // the initial 0.
  if (s_started && game_time == s_last_time) return 0;
  s_started = 1;
  s_last_time = game_time;
  // 1024 rows at 32 a step take 32 steps; the texture is made in the last of them.
  int32_t last = ui_card_atlas_next_row + UI_CARD_ROWS_PER_STEP;
  if (last > UI_CARD_ATLAS_H) last = UI_CARD_ATLAS_H;
  for (int32_t i = ui_card_atlas_next_row; i < last; i++) {
    uint8_t* row = ui_card_atlas_pixels + (size_t)i * UI_CARD_ATLAS_W * 4;
    for (int32_t j = 0; j < UI_CARD_ATLAS_W; j++) ui_card_atlas_pixel(i, j, row + 4 * j);
  }
  // Stored before the upload, so a texture name of 0 leaves the counter at the end and the check
  // above stops further attempts.
  ui_card_atlas_next_row = last;
  if (last < UI_CARD_ATLAS_H) return 0;
  ui_card_atlas_texture = (s_upload ? s_upload : atlas_upload_gl)(ui_card_atlas_pixels);
  return ui_card_atlas_texture != 0;
}

void ui_card_atlas_test_set_upload(uint32_t (*upload)(const uint8_t* rgba)) { s_upload = upload; }

// Only the bookkeeping is reset: the pixels stay until they are painted over, and the old texture
// name is dropped without deleting the texture.
void ui_card_atlas_test_reset() {
  ui_card_atlas_texture = 0;
  ui_card_atlas_next_row = 0;
  s_started = 0;
  s_last_time = 0.0f;
}
