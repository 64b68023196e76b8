// The larger props of the battle maps, placed by the letter codes "?" to "]": the fuel station,
// tanks and pipe lines, power lines on lattice masts and pylons, a wind turbine, fences, and
// the farm with its crop rows, livestock and machines. Several reach over their neighbour
// cells, which the generator fills with codes that draw nothing or with the same code.
#include "app/update.h"
#include "battle/grid.h"
#include "scene/map.h"
#include "scene/map_kit.h"

namespace {

// Red, green and blue as fractions of one, in the order the emitters take them. A change here
// shows on every prop that uses the name: kTyre, for one, covers the lorry, the tractor and the
// cart.
const float kSilverTank[3] = {0.58f, 0.59f, 0.57f};
const float kSilverTank2[3] = {0.6f, 0.61f, 0.58f};
const float kSignalRed[3] = {0.48f, 0.07f, 0.05f};
const float kSafetyYellow[3] = {0.62f, 0.45f, 0.05f};
const float kTeal[3] = {0.05f, 0.32f, 0.3f};
const float kPumpWhite[3] = {0.62f, 0.63f, 0.6f};
const float kGreyMetal[3] = {0.22f, 0.23f, 0.25f};
const float kDarkMetal[3] = {0.1f, 0.11f, 0.12f};
const float kCable[3] = {0.035f, 0.035f, 0.04f};
const float kGlass[3] = {0.05f, 0.07f, 0.08f};
const float kStone[3] = {0.34f, 0.34f, 0.34f};
const float kTimber[3] = {0.26f, 0.16f, 0.09f};
const float kStraw[3] = {0.5f, 0.36f, 0.12f};
const float kLightGrey[3] = {0.42f, 0.44f, 0.45f};
const float kSoil[3] = {0.13f, 0.085f, 0.05f};
const float kTyre[3] = {0.03f, 0.03f, 0.03f};

// Angles are in radians throughout, so this is a quarter turn.
const float kQuarter = 1.5707964f;
const float kPi = 3.1415927f;

// The values are the characters themselves, so a grid cell's object code can be compared with them
// directly. L_C and L_E have no drawing of their own, yet pipe_line accepts both as neighbours to
// run a pipe toward.
enum : int32_t {
  L_DRUMS = '?', L_PUMP = '@', L_ISLAND = 'A', L_TANK = 'B', L_C = 'C', L_STORE = 'D', L_E = 'E', L_PIPE = 'F',
  L_PUMP_UNIT = 'G', L_LORRY = 'H', L_FENCE = 'J', L_TURBINE = 'K', L_TRANSFORMER = 'L', L_BOX = 'M', L_MAST = 'N',
  L_PYLON = 'O', L_REEL = 'P', L_CABBAGE = 'Q', L_WHEAT = 'R', L_BEET = 'S', L_GREENHOUSE = 'U', L_SILO = 'V',
  L_TRACTOR = 'X', L_CART = 'Z', L_LIVESTOCK = '[', L_TROUGH = '\\', L_WATER_TOWER = ']'
};

// Vertical cylinder by centre, diameter and height.
void cylinder(float cx, float cy, float cz, float across, float height, const float rgb[3], int32_t mat) {
  // The kit's call takes half sizes, so diameter and height are halved here. Passing a radius as
  // across would draw the cylinder at half its width.
  mdl_cylinder_at(cx, cy, cz, across * 0.5f, height * 0.5f, across * 0.5f, rgb, mat);
}
// A cylinder on the vertical axis of the current model matrix. After a translate, as in the
// storage tank and the silo, it follows the moved axis instead of the cell centre.
void ring(float cy, float across, float height, const float rgb[3], int32_t mat) {
  cylinder(0.0f, cy, 0.0f, across, height, rgb, mat);
}


// Outside the map this returns -1, which equals none of the letter codes. Neighbour tests may
// therefore look past the edge without their own bounds check, and a fence or pipe there simply
// finds no partner.
int32_t code_at(int32_t x, int32_t y) {
  return bmap_in_bounds(x, y) ? battle_grid.object[y * BATTLE_GRID + x] : -1;
}
// The remainder for a positive m, kept within 0 to m - 1 even when a is negative, so it can index
// a table. With a = -1 and m = 4 the inner remainder is -1, adding 4 gives 3, and the result is 3.
int32_t mod(int32_t a, int32_t m) { return ((a % m) + m) % m; }

// ---- the props ----------------------------------------------------------------------------------

void drum_pallet(int32_t n) {
  // Four drums stand on the corners of a pallet, and n picks both their colours and the layout.
  // Above 8, one drum is taken from its corner and drawn after the loop at a looser spot.
  static const float drums[4][3] = {
      {0.42f, 0.06f, 0.04f}, {0.06f, 0.16f, 0.34f}, {0.2f, 0.26f, 0.12f}, {0.3f, 0.16f, 0.07f}};
  map_box(0.0f, 0.05f, 0.0f, 0.94f, 0.1f, 0.94f, 0.02f, kTimber, 10);
  // The pallet is 0.1 high, so the frame is lifted by that much. It lasts to the end of the
  // function, which puts the separate drum on the same surface.
  MapFrame f;
  mdl_translate(0.0f, 0.1f, 0.0f);
  // For n = 9 the result is 1, so drum 1 leaves its corner. For 8 and below, -1 matches no loop
  // index and all four stay.
  int32_t left_out = n > 8 ? mod(n, 4) : -1;
  for (int32_t i = 0; i < 4; i++) {
    if (i == left_out) continue;
    // Bit 0 of i picks the x side and bit 1 the z side. An even n drops i from the colour index,
    // so n = 2 paints all four with entry 2, while an odd n walks the table: n = 3 gives 3, 0, 1,
    // 2.
    draw_drum((i & 1) ? 0.23f : -0.23f, (i & 2) ? 0.23f : -0.23f, 0.0f, drums[mod((n & 1) * i + n, 4)]);
  }
  if (left_out >= 0) {
    draw_drum((left_out & 1) ? 0.2f : -0.2f, (left_out & 2) ? 0.26f : -0.26f, 0.4f + 0.1f * (float)n,
              drums[left_out]);
  }
}

void fuel_pump() {
  static const float readout[3] = {0.35f, 1.0f, 0.45f};
  static const float amber[3] = {1.0f, 0.7f, 0.2f};
  draw_pad_rim(0.5f, 0.42f);
  map_box(0.0f, 0.2f, 0.0f, 0.68f, 0.12f, 0.48f, 0.01f, kDarkMetal, 4);
  map_box(0.0f, 0.74f, 0.0f, 0.6f, 1.0f, 0.4f, 0.02f, kPumpWhite, 18);
  map_box(0.0f, 1.55f, 0.0f, 0.68f, 0.64f, 0.46f, 0.02f, kPumpWhite, 18);
  map_box(0.0f, 1.92f, 0.0f, 0.72f, 0.12f, 0.5f, 0.02f, kTeal, 18);
  // Both faces are built from one description: fz is the outward direction, so a positive offset
  // times fz pushes a part out of the cabinet on either side.
  for (int32_t s = -1; s <= 1; s += 2) {
    float z = 0.23f * (float)s, fz = (float)s;
    map_box(0.0f, 1.62f, z + 0.005f * fz, 0.44f, 0.24f, 0.02f, 0.005f, kDarkMetal, 4);
    // The lit parts are centred 0.018 beyond the head's face, at 0.248, and reach 0.253. The dark
    // panel ends at 0.245, so they stand in front of it and are not buried.
    map_glow_box(-0.05f, 1.64f, z + 0.018f * fz, 0.24f, 0.08f, 0.01f, readout, 1.6f);
    map_glow_box(0.15f, 1.64f, z + 0.018f * fz, 0.04f, 0.04f, 0.01f, amber, 1.2f);
    // The lower cabinet is 0.4 deep against 0.46 for the head. The offset therefore turns inward,
    // to 0.21, and the panel spans 0.2 to 0.22, right on the cabinet's face.
    map_box(0.0f, 0.86f, z - 0.02f * fz, 0.5f, 0.44f, 0.02f, 0.005f, kTeal, 18);
    for (int32_t k = -1; k <= 1; k++) map_box(0.1f * (float)k, 0.5f, z - 0.015f * fz, 0.05f, 0.08f, 0.02f, 0.0f, kDarkMetal, 4);
  }
  for (int32_t s = -1; s <= 1; s += 2) {
    float x = 0.31f * (float)s, fs = (float)s;
    map_box(x + 0.03f * fs, 1.32f, 0.0f, 0.08f, 0.16f, 0.14f, 0.01f, kDarkMetal, 4);
    {
      // The inner scope limits the tilt to the nozzle. The hose below is given in untilted
      // coordinates and would swing away from the pump if this frame lived on.
      MapFrame f;
      mdl_translate(x + 0.07f * fs, 1.36f, 0.0f);
      mdl_rotate_z(0.5f * fs);
      map_box(0.0f, 0.0f, 0.0f, 0.05f, 0.2f, 0.06f, 0.01f, s < 0 ? kSignalRed : kSafetyYellow, 18);
    }
    static const float hose[3] = {0.02f, 0.02f, 0.02f};
    // The hose is three straight beams, each starting where the one before it ends. A bend can be
    // moved by changing the shared point in both calls.
    map_beam(x, 1.24f, 0.03f, 0.41f * fs, 0.7f, 0.1f, 0.022f, hose, 6);
    map_beam(0.41f * fs, 0.7f, 0.1f, 0.35f * fs, 0.32f, 0.12f, 0.022f, hose, 6);
    map_beam(0.35f * fs, 0.32f, 0.12f, 0.217f * fs, 0.26f, 0.2f, 0.022f, hose, 6);
    map_beam(0.46f * fs, 0.12f, 0.34f, 0.46f * fs, 0.95f, 0.34f, 0.05f, kSafetyYellow, 18);
    map_box(0.46f * fs, 0.7f, 0.34f, 0.11f, 0.06f, 0.11f, 0.01f, kDarkMetal, 4);
  }
}

// Draws one column with its canopy and needs the cell position to look for neighbouring islands.
// The canopy is 3 units wide around the cell centre, so two islands three cells apart meet edge to
// edge at x = 1.5.
void fuel_island(int32_t x, int32_t y) {
  static const float orange[3] = {1.0f, 0.3f, 0.1f};
  static const float canopy_light[3] = {1.0f, 0.95f, 0.82f};
  draw_pad_rim(0.5f, 0.42f);
  cylinder(0.0f, 2.2f, 0.0f, 0.34f, 4.2f, kSilverTank, 18);
  map_box(0.0f, 0.45f, 0.0f, 0.4f, 0.7f, 0.4f, 0.02f, kDarkMetal, 4);
  for (int32_t s = -1; s <= 1; s += 2) {
    map_box(0.3f * (float)s, 0.5f, 0.0f, 0.2f, 0.6f, 0.28f, 0.02f, kSignalRed, 18);
    map_glow_box(0.41f * (float)s, 0.6f, 0.0f, 0.02f, 0.08f, 0.08f, orange, 1.0f);
  }
  map_shaped(85.0f, 0.0f, 4.45f, 0.0f, 3.0f, 0.32f, 2.6f, 0.02f, kSilverTank, 18);
  for (int32_t i = 0; i < 4; i++) {
    // The canopy's underside is at 4.45 - 0.16 = 4.29, and the lamps fill 4.27 to 4.29, hanging
    // just below it.
    map_glow_box((i & 1) ? 0.75f : -0.75f, 4.28f, (i & 2) ? 0.65f : -0.65f, 0.6f, 0.02f, 0.36f, canopy_light, 2.2f);
  }
  // One index serves two directions: s is the z side for the long panels and the x side for the
  // end panels. The neighbour test has to follow the long panels, because its continue skips the
  // rest of the pass.
  for (int32_t s = -1; s <= 1; s += 2) {
    map_box(0.0f, 4.45f, 1.32f * (float)s, 3.0f, 0.4f, 0.04f, 0.01f, kTeal, 18);
    map_box(0.0f, 4.22f, 1.32f * (float)s, 3.0f, 0.06f, 0.045f, 0.0f, kSafetyYellow, 18);
    // Islands three cells apart share one canopy line: the facing end panels are left out.
    if (code_at(x + 3 * s, y) == L_ISLAND) continue;
    map_box(1.52f * (float)s, 4.45f, 0.0f, 0.04f, 0.4f, 2.6f, 0.01f, kTeal, 18);
    map_box(1.52f * (float)s, 4.22f, 0.0f, 0.045f, 0.06f, 2.6f, 0.0f, kSafetyYellow, 18);
  }
}

// The tank lies along x, centred at 0.5, and so straddles this cell and the next one. The cylinder
// covers -0.2 to 1.2 and a flattened ellipsoid closes each end.
void horizontal_tank() {
  draw_cylinder_x_at(0.5f, 1.02f, 0.0f, 0.7f, 0.76f, 0.76f, kSilverTank, 18);
  mdl_ellipsoid_at(-0.2f, 1.02f, 0.0f, 0.14f, 0.76f, 0.76f, kSilverTank, 18);
  mdl_ellipsoid_at(1.2f, 1.02f, 0.0f, 0.14f, 0.76f, 0.76f, kSilverTank, 18);
  const float hoops[3] = {-0.15f, 0.5f, 1.15f};
  for (float hx : hoops) draw_cylinder_x_at(hx, 1.02f, 0.0f, 0.025f, 0.775f, 0.775f, kGreyMetal, 4);
  // The red band's radius of 0.765 lies between the shell's 0.76 and the hoops' 0.775. It shows on
  // the shell while the middle hoop still stands out over it.
  draw_cylinder_x_at(0.5f, 1.02f, 0.0f, 0.14f, 0.765f, 0.765f, kSignalRed, 18);
  static const float saddle[3] = {0.3f, 0.3f, 0.29f};
  map_box(-0.05f, 0.22f, 0.0f, 0.28f, 0.44f, 1.1f, 0.02f, saddle, 2);
  map_box(1.05f, 0.22f, 0.0f, 0.28f, 0.44f, 1.1f, 0.02f, saddle, 2);
  cylinder(0.5f, 1.83f, 0.0f, 0.4f, 0.06f, kGreyMetal, 4);
  map_box(0.5f, 1.9f, 0.2f, 1.4f, 0.03f, 0.28f, 0.0f, kDarkMetal, 4);
  // Four posts 0.467 apart run from -0.2 to about 1.2, the two ends of the handrail drawn next.
  for (int32_t i = 0; i <= 3; i++) map_beam(-0.2f + 0.467f * (float)i, 1.9f, 0.34f, -0.2f + 0.467f * (float)i, 2.25f, 0.34f, 0.012f, kSafetyYellow, 18);
  map_beam(-0.2f, 2.25f, 0.34f, 1.2f, 2.25f, 0.34f, 0.012f, kSafetyYellow, 18);
  map_beam(-0.56f, 0.0f, -0.12f, -0.56f, 1.9f, -0.12f, 0.015f, kGreyMetal, 4);
  map_beam(-0.56f, 0.0f, 0.12f, -0.56f, 1.9f, 0.12f, 0.015f, kGreyMetal, 4);
  for (int32_t i = 0; i < 6; i++) map_beam(-0.56f, 0.3f * (float)i + 0.2f, -0.12f, -0.56f, 0.3f * (float)i + 0.2f, 0.12f, 0.01f, kGreyMetal, 4);
  map_beam(0.8f, 0.35f, 0.45f, 1.4f, 0.35f, 0.45f, 0.06f, kGreyMetal, 4);
  draw_cylinder_x_at(1.42f, 0.35f, 0.45f, 0.015f, 0.09f, 0.09f, kSignalRed, 18);
}

// The origin moves to the corner shared by four cells, and the 2.06 wide base covers a block of
// two by two. All later positions are measured from the tank's axis; v only shifts the phase of
// the warning light.
void storage_tank(float v) {
  static const float red_light[3] = {1.0f, 0.15f, 0.08f};
  MapFrame f;
  mdl_translate(0.5f, 0.0f, 0.5f);
  cylinder(0.0f, 0.08f, 0.0f, 2.06f, 0.16f, kStone, 2);
  cylinder(0.0f, 1.95f, 0.0f, 1.88f, 3.6f, kSilverTank2, 18);
  mdl_ellipsoid_at(0.0f, 3.75f, 0.0f, 0.96f, 0.26f, 0.96f, kSilverTank2, 18);
  // The hoops sit at 0.5, 1.4, 2.3 and 3.2; the next would be at 4.1, past the top of the shell.
  for (float h = 0.5f; h < 3.75f; h += 0.9f) ring(h, 1.9f, 0.04f, kGreyMetal, 4);
  ring(2.95f, 1.895f, 0.28f, kSignalRed, 18);
  Vec3 prev = vec3_make(0.0f, 0.0f, 0.0f);
  // The stair winds round the shell, each step turned 0.26 further and set 0.245 higher. It starts
  // at 0.25 and the last step, i = 14, is at 3.68, just below the shell's top at 3.75.
  for (int32_t i = 0; i < 15; i++) {
    float a = 0.3f + 0.26f * (float)i, h = 0.25f + 0.245f * (float)i;
    MapFrame s;
    mdl_rotate_y(a);
    map_box(0.0f, h, 1.04f, 0.28f, 0.03f, 0.18f, 0.0f, kGreyMetal, 4);
    Vec3 rail = vec3_make(1.13f * math_sin(a), h + 0.9f, 1.13f * math_cos(a));
    // The rail point was already turned by a through its sine and cosine. The matrix is put back
    // before the rail is drawn, or the rotation would be applied twice.
    mdl_matrix = s.saved;
    // The first step has no earlier rail point, and prev still holds the origin; drawing then
    // would run a bar out of the tank's centre.
    if (i > 0) map_beam(prev.x, prev.y, prev.z, rail.x, rail.y, rail.z, 0.012f, kSafetyYellow, 18);
    prev = rail;
  }
  for (int32_t i = 0; i < 8; i++) {
    float a = 0.785f * (float)i;
    map_beam(0.9f * math_sin(a), 3.8f, 0.9f * math_cos(a), 0.9f * math_sin(a), 4.2f, 0.9f * math_cos(a), 0.015f, kSafetyYellow, 18);
  }
  cylinder(0.0f, 4.04f, 0.0f, 0.4f, 0.2f, kGreyMetal, 4);
  map_beam(0.0f, 4.04f, 0.0f, 0.5f, 3.9f, -0.3f, 0.04f, kGreyMetal, 4);
  // The sine is above 0.3 for about 40 percent of its cycle, which gives a shorter bright phase
  // than dark. Adding v keeps tanks with different values from blinking together.
  map_glow_box(0.2f, 4.52f, 0.2f, 0.06f, 0.06f, 0.06f, red_light, math_sin(2.5f * game_time + v) > 0.3f ? 5.0f : 0.3f);
  for (int32_t s = -1; s <= 1; s += 2) {
    float ex = 1.1f * (float)s;
    map_beam(0.6f * (float)s, 0.35f, -0.6f, ex, 0.35f, -1.1f, 0.08f, kGreyMetal, 4);
    map_box(0.85f * (float)s, 0.35f, -0.85f, 0.18f, 0.2f, 0.18f, 0.02f, kDarkMetal, 4);
    cylinder(0.85f * (float)s, 0.5f, -0.85f, 0.16f, 0.02f, kSignalRed, 18);
  }
}

// Draws a pipe cell or a pump unit, both of which start with the same pair of pipes. From the
// centre, half a pipe goes to every connected edge, where a neighbouring pipe cell brings its own
// half, so bends, tees and crossings need no cases of their own.
void pipe_line(int32_t x, int32_t y, int32_t code) {
  static const float pipe[3] = {0.36f, 0.37f, 0.32f};
  static const int8_t dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  int32_t connect[4] = {};
  int32_t any = 0;
  for (int32_t d = 0; d < 4; d++) {
    int32_t c = code_at(x + dirs[d][0], y + dirs[d][1]);
    // The pipe also runs toward C and E cells, although these draw nothing themselves. The entries
    // follow the order of dirs, which the drawing loop relies on.
    connect[d] = c == L_PIPE || c == L_PUMP_UNIT || c == L_C || c == L_E;
    any |= connect[d];
  }
  // A cell without partners would show just its two joints, so it gets a straight piece along x.
  // Entries 0 and 1 are the two x directions of dirs.
  if (!any) connect[0] = connect[1] = 1;
  for (int32_t d = 0; d < 4; d++) {
    if (!connect[d]) continue;
    float ex = 0.5f * (float)dirs[d][0], ez = 0.5f * (float)dirs[d][1];
    Vec3 b = vec3_make(ex, 0.4f, ez);
    mdl_cylinder_beam(vec3_make(0.0f, 0.4f, 0.0f), &b, 0.1f, pipe, 18);
    b = vec3_make(ex, 0.62f, ez);
    mdl_cylinder_beam(vec3_make(0.0f, 0.62f, 0.0f), &b, 0.075f, kSafetyYellow, 18);
  }
  cylinder(0.0f, 0.4f, 0.0f, 0.27f, 0.27f, pipe, 18);
  cylinder(0.0f, 0.62f, 0.0f, 0.22f, 0.22f, kSafetyYellow, 18);
  // A plain pipe ends here with its two supports. What follows, the base, motor, hand wheel and
  // control box, belongs to the pump unit.
  if (code == L_PIPE) {
    map_box(-0.3f, 0.2f, 0.0f, 0.12f, 0.4f, 0.12f, 0.01f, kGreyMetal, 4);
    map_box(0.3f, 0.2f, 0.0f, 0.12f, 0.4f, 0.12f, 0.01f, kGreyMetal, 4);
    return;
  }
  static const float green[3] = {0.3f, 1.0f, 0.3f};
  map_box(0.0f, 0.06f, 0.0f, 0.92f, 0.12f, 0.8f, 0.01f, kStone, 2);
  draw_cylinder_x_at(-0.2f, 0.3f, 0.22f, 0.2f, 0.13f, 0.13f, kTeal, 18);
  for (int32_t i = 0; i < 5; i++) draw_cylinder_x_at(-0.36f + 0.08f * (float)i, 0.3f, 0.22f, 0.012f, 0.145f, 0.145f, kDarkMetal, 4);
  draw_cylinder_x_at(0.12f, 0.3f, 0.22f, 0.12f, 0.16f, 0.16f, kGreyMetal, 4);
  map_beam(0.12f, 0.3f, 0.22f, 0.12f, 0.62f, 0.22f, 0.04f, kDarkMetal, 4);
  map_beam(0.0f, 0.62f, 0.0f, 0.0f, 1.0f, 0.0f, 0.02f, kDarkMetal, 4);
  cylinder(0.0f, 1.02f, 0.0f, 0.2f, 0.02f, kSignalRed, 18);
  // Six spokes, 1.047 or a sixth of a turn apart, run out to the rim of the hand wheel, whose
  // radius is 0.1.
  for (int32_t i = 0; i < 6; i++) {
    float a = 1.047f * (float)i;
    map_beam(0.0f, 1.02f, 0.0f, 0.1f * math_sin(a), 1.02f, 0.1f * math_cos(a), 0.008f, kSignalRed, 18);
  }
  map_box(0.32f, 0.55f, -0.25f, 0.24f, 0.28f, 0.12f, 0.01f, kDarkMetal, 4);
  map_glow_box(0.32f, 0.62f, -0.18f, 0.04f, 0.04f, 0.01f, green, 2.0f);
}

// The lorry stands lengthwise along x with its cab over this cell and its tail near x = 2.46, so
// it reaches across the two cells that follow. Its row on the map chooses the cab colour.
void tanker_lorry(int32_t y) {
  static const float cabs[3][3] = {{0.5f, 0.42f, 0.08f}, {0.42f, 0.06f, 0.05f}, {0.1f, 0.2f, 0.36f}};
  static const float head[3] = {1.0f, 0.95f, 0.8f};
  static const float beacon[3] = {1.0f, 0.55f, 0.1f};
  static const float tail[3] = {1.0f, 0.08f, 0.05f};
  map_box(1.0f, 0.5f, 0.0f, 2.8f, 0.14f, 0.6f, 0.01f, kDarkMetal, 4);
  const float axles[3] = {-0.05f, 1.25f, 1.95f};
  for (float ax : axles) {
    for (int32_t s = -1; s <= 1; s += 2) {
      draw_cylinder_z_at(ax, 0.34f, 0.38f * (float)s, 0.1f, 0.33f, 0.33f, kTyre, 6);
      draw_cylinder_z_at(ax, 0.34f, 0.39f * (float)s, 0.1f, 0.17f, 0.17f, kGreyMetal, 4);
    }
  }
  const float* cab = cabs[mod(y, 3)];
  map_box(-0.05f, 1.0f, 0.0f, 0.64f, 1.0f, 0.9f, 0.05f, cab, 18);
  map_box(-0.375f, 1.2f, 0.0f, 0.02f, 0.4f, 0.76f, 0.01f, kGlass, 19);
  map_box(-0.1f, 1.2f, 0.455f, 0.4f, 0.34f, 0.02f, 0.01f, kGlass, 19);
  map_box(-0.1f, 1.2f, -0.455f, 0.4f, 0.34f, 0.02f, 0.01f, kGlass, 19);
  for (int32_t s = -1; s <= 1; s += 2) {
    map_glow_box(-0.38f, 0.7f, 0.3f * (float)s, 0.02f, 0.1f, 0.14f, head, 1.5f);
    map_box(-0.3f, 1.3f, 0.5f * (float)s, 0.04f, 0.16f, 0.06f, 0.01f, kDarkMetal, 4);
  }
  map_box(-0.38f, 0.85f, 0.0f, 0.02f, 0.2f, 0.4f, 0.0f, kDarkMetal, 4);
  map_box(-0.4f, 0.55f, 0.0f, 0.06f, 0.1f, 0.9f, 0.01f, kGreyMetal, 4);
  map_box(-0.05f, 1.53f, 0.0f, 0.6f, 0.04f, 0.8f, 0.01f, kDarkMetal, 4);
  // There is no phase offset here, so the beacons of all lorries switch together.
  map_glow_box(-0.05f, 1.6f, 0.0f, 0.12f, 0.08f, 0.12f, beacon, math_sin(6.0f * game_time) > 0.0f ? 3.0f : 0.3f);
  map_beam(0.28f, 0.9f, 0.38f, 0.28f, 1.75f, 0.38f, 0.035f, kGreyMetal, 4);
  draw_cylinder_x_at(1.5f, 1.15f, 0.0f, 0.76f, 0.58f, 0.48f, kSilverTank, 18);
  mdl_ellipsoid_at(0.74f, 1.15f, 0.0f, 0.12f, 0.58f, 0.48f, kSilverTank, 18);
  mdl_ellipsoid_at(2.26f, 1.15f, 0.0f, 0.12f, 0.58f, 0.48f, kSilverTank, 18);
  // Here s moves the stripe up or down, to 1.525 and 0.775, and is not a side. The two sides of
  // the tank are written out as the pair of calls.
  for (int32_t s = -1; s <= 1; s += 2) {
    map_box(1.5f, 1.15f + 0.375f * (float)s, 0.47f, 1.6f, 0.15f, 0.02f, 0.0f, kSignalRed, 18);
    map_box(1.5f, 1.15f + 0.375f * (float)s, -0.47f, 1.6f, 0.15f, 0.02f, 0.0f, kSignalRed, 18);
  }
  const float hatches[3] = {0.95f, 1.5f, 2.05f};
  for (float hx : hatches) cylinder(hx, 1.74f, 0.0f, 0.24f, 0.04f, kGreyMetal, 4);
  map_box(1.5f, 1.78f, 0.2f, 1.4f, 0.03f, 0.2f, 0.0f, kDarkMetal, 4);
  map_box(2.42f, 0.9f, 0.0f, 0.04f, 0.5f, 0.9f, 0.01f, kDarkMetal, 4);
  map_glow_box(2.45f, 0.85f, 0.35f, 0.02f, 0.1f, 0.1f, tail, 1.8f);
  map_glow_box(2.45f, 0.85f, -0.35f, 0.02f, 0.1f, 0.1f, tail, 1.8f);
}

// Draws one cell of fence, turned to follow its neighbours. Each cell puts up the post at its
// starting end and leaves the far one to the next cell, so a run has one post at every joint.
void mesh_fence(int32_t x, int32_t y) {
  int32_t along_z = (code_at(x, y - 1) == L_FENCE) + (code_at(x, y + 1) == L_FENCE);
  int32_t along_x = (code_at(x - 1, y) == L_FENCE) + (code_at(x + 1, y) == L_FENCE);
  // The direction with more fence neighbours wins. A tie, such as a corner with one neighbour each
  // way or a cell standing alone, keeps the fence along x.
  int32_t turned = along_z > along_x;
  // This turn carries local +x to +z, toward the cell at y + 1. The far post test below depends on
  // it: with the opposite sign it would ask the wrong neighbour. The caller puts the matrix back.
  if (turned) mdl_rotate_y(-kQuarter);
  static const float mesh[3] = {0.2f, 0.22f, 0.22f};
  map_box(0.0f, 0.17f, 0.0f, 1.0f, 0.34f, 0.14f, 0.02f, kStone, 2);
  map_box(0.0f, 0.95f, 0.0f, 1.0f, 1.24f, 0.02f, 0.0f, mesh, 4);
  const float wires[4] = {0.42f, 0.8f, 1.18f, 1.56f};
  for (float h : wires) map_box(0.0f, h, 0.0f, 1.0f, 0.015f, 0.03f, 0.0f, kGreyMetal, 4);
  map_beam(-0.5f, 0.3f, 0.0f, -0.5f, 1.8f, 0.0f, 0.03f, kGreyMetal, 4);
  map_beam(-0.5f, 1.72f, 0.0f, -0.5f, 1.95f, 0.13f, 0.015f, kGreyMetal, 4);
  map_box(0.0f, 1.8f, 0.0f, 1.0f, 0.01f, 0.01f, 0.0f, kGreyMetal, 16);
  // The next cell in the direction of local +x. If it holds no fence, nobody else will put up the
  // closing post, so this cell does.
  int32_t nx = turned ? x : x + 1, ny = turned ? y + 1 : y;
  if (code_at(nx, ny) != L_FENCE) map_beam(0.5f, 0.3f, 0.0f, 0.5f, 1.8f, 0.0f, 0.03f, kGreyMetal, 4);
}

void wind_turbine(float v) {
  static const float tower[3] = {0.66f, 0.68f, 0.67f};
  static const float green[3] = {0.3f, 1.0f, 0.4f};
  static const float red[3] = {1.0f, 0.1f, 0.05f};
  float t = game_time;
  cylinder(0.0f, 0.05f, 0.0f, 0.96f, 0.1f, kStone, 2);
  // The negative shape code makes the 8.2 high tower taper. Its centre at 4.2 puts the foot at
  // 0.1, on top of the base.
  map_shaped(-0.4f, 0.0f, 4.2f, 0.0f, 0.54f, 8.2f, 0.54f, 0.1f, tower, 18);
  ring(2.0f, 0.66f, 0.06f, kGreyMetal, 4);
  ring(4.2f, 0.6f, 0.06f, kGreyMetal, 4);
  map_box(0.0f, 0.55f, 0.37f, 0.3f, 0.8f, 0.04f, 0.01f, kDarkMetal, 4);
  map_box(0.45f, 0.4f, 0.0f, 0.26f, 0.5f, 0.3f, 0.01f, kPumpWhite, 18);
  map_glow_box(0.585f, 0.55f, 0.0f, 0.01f, 0.05f, 0.05f, green, 2.0f);
  // From here the transforms build on each other: up to the head, turned by 0.5, out to the hub,
  // then the spin. Parts of the fixed tower have to be drawn before this point.
  MapFrame f;
  mdl_translate(0.0f, 8.2f, 0.0f);
  mdl_rotate_y(0.5f);
  map_box(0.0f, 0.0f, 0.0f, 0.6f, 0.56f, 1.24f, 0.1f, tower, 18);
  map_glow_box(0.0f, 0.32f, -0.4f, 0.08f, 0.08f, 0.08f, red, math_sin(2.0f * t + v) > 0.4f ? 6.0f : 0.2f);
  // The housing ends at z = 0.62, so the hub at 0.72 keeps the blades clear of it.
  mdl_translate(0.0f, 0.0f, 0.72f);
  mdl_ellipsoid_at(0.0f, 0.0f, 0.0f, 0.22f, 0.22f, 0.26f, tower, 18);
  // The spin is applied after the housing is drawn, so it turns the hub's blades alone. The share
  // of v starts turbines at different angles.
  mdl_rotate_z(1.25f * t + 0.7f * v);
  for (int32_t b = 0; b < 3; b++) {
    MapFrame bf;
    // The three blades are 2.0944, a third of a turn, apart. The pitch that follows acts about the
    // blade's own length because it comes second; swapped, it would tilt the plane in which that
    // blade is set.
    mdl_rotate_z(2.0944f * (float)b);
    mdl_rotate_y(0.18f);
    map_shaped(-0.55f, 0.0f, 1.7f, 0.0f, 0.3f, 3.2f, 0.06f, 0.02f, tower, 18);
    map_box(0.0f, 3.2f, 0.0f, 0.1f, 0.2f, 0.05f, 0.01f, kSignalRed, 18);
  }
}

void transformer() {
  static const float body[3] = {0.27f, 0.31f, 0.27f};
  static const float copper[3] = {0.36f, 0.19f, 0.10f};
  map_box(0.0f, 0.1f, 0.0f, 1.0f, 0.2f, 0.88f, 0.02f, kStone, 2);
  map_box(0.0f, 0.82f, 0.0f, 0.72f, 1.24f, 0.52f, 0.02f, body, 18);
  // The cooling fins reach from 0.25 to 0.33 on either side, starting 0.01 inside the body's face
  // at 0.26 so that no gap shows.
  for (int32_t i = 0; i < 5; i++) {
    map_box(-0.24f + 0.12f * (float)i, 0.8f, 0.29f, 0.03f, 1.0f, 0.08f, 0.0f, body, 18);
    map_box(-0.24f + 0.12f * (float)i, 0.8f, -0.29f, 0.03f, 1.0f, 0.08f, 0.0f, body, 18);
  }
  map_box(0.0f, 1.46f, 0.0f, 0.78f, 0.04f, 0.58f, 0.01f, kGreyMetal, 4);
  draw_cylinder_x_at(0.0f, 1.72f, -0.1f, 0.3f, 0.12f, 0.12f, body, 18);
  for (int32_t i = -1; i <= 1; i++) {
    float bx = 0.22f * (float)i;
    map_beam(bx, 1.48f, 0.12f, bx, 2.1f, 0.12f, 0.012f, kGreyMetal, 4);
    // Five discs from 1.56 to 1.96 are threaded on the rod, which runs up to 2.1, where the cap
    // sits.
    for (int32_t d = 0; d < 5; d++) cylinder(bx, 1.56f + 0.1f * (float)d, 0.12f, 0.1f, 0.036f, copper, 3);
    cylinder(bx, 2.12f, 0.12f, 0.05f, 0.04f, kGreyMetal, 4);
  }
  map_box(0.0f, 1.0f, 0.27f, 0.2f, 0.14f, 0.01f, 0.0f, kSafetyYellow, 18);
}

void connection_box(int32_t x, int32_t y) {
  static const float green[3] = {0.2f, 1.0f, 0.3f};
  static const float red[3] = {1.0f, 0.2f, 0.1f};
  map_box(0.0f, 0.15f, 0.0f, 0.68f, 0.3f, 0.6f, 0.02f, kStone, 2);
  map_box(0.0f, 0.62f, 0.0f, 0.6f, 0.64f, 0.44f, 0.02f, kLightGrey, 18);
  map_box(0.0f, 0.64f, 0.225f, 0.4f, 0.4f, 0.01f, 0.0f, kDarkMetal, 4);
  map_glow_box(-0.1f, 0.78f, 0.232f, 0.04f, 0.04f, 0.01f, green, 2.0f);
  map_glow_box(0.1f, 0.78f, 0.232f, 0.04f, 0.04f, 0.01f, red, 0.5f);
  scene_insulator(-0.15f, 1.06f, 0.0f, 0.04f, 3);
  scene_insulator(0.15f, 1.06f, 0.0f, 0.04f, 3);
  map_beam(0.0f, 0.94f, -0.15f, 0.0f, 1.64f, -0.15f, 0.02f, kGreyMetal, 4);
  // The cable ends at 1.85, which is 2 - 0.15: the near insulator of the box two cells on. Looking
  // just toward +x means that each link is drawn once, by the box at its start.
  if (code_at(x + 2, y) == L_BOX) scene_cable(vec3_make(0.15f, 1.06f, 0.0f), vec3_make(1.85f, 1.06f, 0.0f), 0.12f, 4);
  // A mast two cells toward smaller y is met at 4.45, the height at which the mast's own cables
  // hang. Changing that height in lattice_mast calls for the same change here.
  if (code_at(x, y - 2) == L_MAST) scene_cable(vec3_make(0.0f, 1.64f, -0.15f), vec3_make(0.0f, 4.45f, -2.0f), 0.25f, 4);
}

// Draws a four-legged mast and, if another stands 2 to 6 cells toward +x, the crossbeam to it with
// the insulators and cables. The mast at the start of a span owns it, so the far one does not draw
// it again.
void lattice_mast(int32_t x, int32_t y) {
  map_box(0.0f, 0.12f, 0.0f, 0.64f, 0.24f, 0.64f, 0.02f, kStone, 2);
  for (int32_t i = 0; i < 4; i++) {
    float sx = (i & 1) ? 1.0f : -1.0f, sz = (i & 2) ? 1.0f : -1.0f;
    map_beam(0.26f * sx, 0.22f, 0.26f * sz, 0.12f * sx, 5.1f, 0.12f * sz, 0.025f, kLightGrey, 16);
  }
  for (int32_t l = 0; l < 5; l++) {
    float h0 = 0.3f + 0.96f * (float)l, h1 = h0 + 0.96f;
    // The half width at a given height on the leaning legs, which go from 0.26 at height 0.22 to
    // 0.12 at 5.1, a difference of 0.14 over 4.88. The last brace ends at h1 = 5.1 with w1 = 0.12,
    // exactly at the leg tops. Moving the legs means changing these numbers too.
    float w0 = 0.26f - 0.14f * (h0 - 0.22f) / 4.88f, w1 = 0.26f - 0.14f * (h1 - 0.22f) / 4.88f;
    for (int32_t face = 0; face < 4; face++) {
      MapFrame f;
      // The brace is described for one face and repeated by quarter turns for the other three.
      mdl_rotate_y(kQuarter * (float)face);
      map_beam(-w0, h0, w0, w1, h1, w1, 0.012f, kLightGrey, 16);
    }
  }
  map_beam(0.0f, 5.1f, 0.0f, 0.0f, 5.9f, 0.0f, 0.025f, kLightGrey, 16);
  int32_t d = 0;
  // The search stops at the nearest mast, since a nonzero d ends the loop. A mast in the very next
  // cell is not considered.
  for (int32_t k = 2; k <= 6 && !d; k++) {
    if (code_at(x + k, y) == L_MAST) d = k;
  }
  if (!d) return;
  float fd = (float)d;
  map_beam(0.0f, 4.95f, 0.0f, fd, 4.95f, 0.0f, 0.03f, kLightGrey, 16);
  map_beam(0.0f, 5.25f, 0.0f, fd, 5.25f, 0.0f, 0.03f, kLightGrey, 16);
  // The limit of 0.34 is a little more than a brace's length of a third, so no brace passes the
  // far mast. For a distance of 2, five are drawn and the last ends at about 1.67.
  for (float u = 0.0f; u + 0.34f <= fd; u += 1.0f / 3.0f) {
    map_beam(u, 4.95f, 0.0f, u + 1.0f / 3.0f, 5.25f, 0.0f, 0.012f, kLightGrey, 16);
  }
  float points[8];
  int32_t n = 0;
  points[n++] = 0.5f;
  // The hanging points are 0.5, the even offsets short of d, and for an even d one more at d -
  // 0.5. A distance of 4 gives 0.5, 2 and 3.5; 5 gives 0.5, 2 and 4. The longest span, 6, needs
  // four of the eight places, so a wider search must be checked against the array.
  for (int32_t k = 2; k < d; k += 2) points[n++] = (float)k;
  if ((d & 1) == 0) points[n++] = fd - 0.5f;
  for (int32_t i = 0; i < n; i++) scene_insulator(points[i], 4.93f, 0.0f, 0.06f, 6);
  for (int32_t i = 0; i + 1 < n; i++) {
    // The lowest of the six discs is at 4.93 - 0.375 = 4.555, and the cable passes just under it.
    scene_cable(vec3_make(points[i], 4.45f, 0.0f), vec3_make(points[i + 1], 4.45f, 0.0f), 0.2f, 4);
  }
}

// The pylon's conductors toward one direction of z, reaching len cells.
void pylon_lines(float dir, float len) {
  // One unit is one cell and map y runs along z, so a distance in cells serves directly as a
  // length. The heights 5.55 and 6.65 lie just below the insulator strings that pylon hangs from
  // its two arms.
  float end = dir * len;
  for (int32_t s = -1; s <= 1; s += 2) {
    scene_cable(vec3_make(1.65f * (float)s, 5.55f, 0.0f), vec3_make(1.65f * (float)s, 5.55f, end), 0.7f, 7);
    scene_cable(vec3_make(1.05f * (float)s, 6.65f, 0.0f), vec3_make(1.05f * (float)s, 6.65f, end), 0.7f, 7);
  }
  scene_cable(vec3_make(0.0f, 8.45f, 0.0f), vec3_make(0.0f, 8.45f, end), 0.49f, 5);
}

// Returns the distance to the nearest pylon in the direction dir, 1 or -1, or 0 if there is none
// from 3 to 10 cells away. Callers use the 0 as false.
int32_t pylon_distance(int32_t x, int32_t y, int32_t dir) {
  for (int32_t k = 3; k <= 10; k++) {
    if (code_at(x, y + dir * k) == L_PYLON) return k;
  }
  return 0;
}

void pylon(int32_t x, int32_t y, float v) {
  static const float red[3] = {1.0f, 0.1f, 0.05f};
  for (int32_t i = 0; i < 4; i++) {
    float sx = (i & 1) ? 1.0f : -1.0f, sz = (i & 2) ? 1.0f : -1.0f;
    map_box(0.44f * sx, 0.15f, 0.44f * sz, 0.18f, 0.3f, 0.18f, 0.02f, kStone, 2);
    map_beam(0.44f * sx, 0.3f, 0.44f * sz, 0.15f * sx, 6.1f, 0.15f * sz, 0.035f, kLightGrey, 16, -0.3f);
  }
  for (int32_t l = 0; l < 5; l++) {
    // The half width of the leaning legs at height h: 0.44 at 0.3 shrinking by 0.29 over 5.8 to
    // 0.15 at 6.1. The top ring, at 5.1, comes out at 0.2.
    float h = 0.9f + 1.05f * (float)l, w = 0.44f - 0.29f * (h - 0.3f) / 5.8f;
    for (int32_t face = 0; face < 4; face++) {
      MapFrame f;
      mdl_rotate_y(kQuarter * (float)face);
      map_beam(-w, h, w, w, h, w, 0.015f, kLightGrey, 16);
    }
  }
  map_beam(-1.65f, 6.1f, 0.0f, 1.65f, 6.1f, 0.0f, 0.04f, kLightGrey, 16);
  map_beam(-1.05f, 7.2f, 0.0f, 1.05f, 7.2f, 0.0f, 0.035f, kLightGrey, 16);
  map_beam(0.0f, 6.1f, 0.0f, 0.0f, 8.5f, 0.0f, 0.04f, kLightGrey, 16, -0.4f);
  map_glow_box(0.0f, 8.55f, 0.0f, 0.08f, 0.08f, 0.08f, red, math_sin(1.7f * game_time + v) > 0.5f ? 5.0f : 0.2f);
  for (int32_t s = -1; s <= 1; s += 2) {
    scene_insulator(1.65f * (float)s, 6.08f, 0.0f, 0.07f, 7);
    scene_insulator(1.05f * (float)s, 7.18f, 0.0f, 0.07f, 7);
  }
  // Lines run forward to the next pylon, or 7 cells out if there is none. They run backward only
  // at the start of a row, because a pylon behind has already drawn the shared span. With pylons
  // at y = 4 and y = 12, the first draws 8 cells forward and 7 back, the second 7 forward and none
  // back.
  int32_t ahead = pylon_distance(x, y, 1);
  pylon_lines(1.0f, ahead ? (float)ahead : 7.0f);
  if (!pylon_distance(x, y, -1)) pylon_lines(-1.0f, 7.0f);
}

void cable_reel(float v) {
  // This turns the whole prop without a frame of its own; scene_letter_prop puts the matrix back
  // afterwards.
  mdl_rotate_y(0.7f * v);
  map_box(0.0f, 0.03f, 0.0f, 0.6f, 0.06f, 0.6f, 0.01f, kTimber, 10);
  for (int32_t s = -1; s <= 1; s += 2) draw_cylinder_x_at(0.3f * (float)s, 0.51f, 0.0f, 0.035f, 0.45f, 0.45f, kTimber, 10);
  draw_cylinder_x_at(0.0f, 0.51f, 0.0f, 0.28f, 0.33f, 0.33f, kCable, 4);
  // Five slightly wider discs, 0.34 against the roll's 0.33, stand out as ridges of wound cable.
  for (int32_t i = 0; i < 5; i++) draw_cylinder_x_at(-0.22f + 0.11f * (float)i, 0.51f, 0.0f, 0.02f, 0.34f, 0.34f, kCable, 4);
}

void cabbage_rows(float v) {
  static const float leaf[3] = {0.09f, 0.22f, 0.07f};
  static const float heart[3] = {0.3f, 0.42f, 0.17f};
  for (int32_t r = 0; r < 2; r++) {
    float z = -0.24f + 0.48f * (float)r, fr = (float)r;
    map_box(0.0f, 0.07f, z, 1.12f, 0.14f, 0.32f, 0.05f, kSoil, 6);
    for (int32_t i = 0; i < 3; i++) {
      MapFrame f;
      // The offset and turn vary with plant, row and v but not with time, so the field looks
      // irregular and yet keeps still from frame to frame.
      mdl_translate(0.33f * (float)i - 0.33f + 0.03f * math_sin((float)i + v + fr), 0.16f, z);
      mdl_rotate_y(2.3f * (float)i + v + fr);
      mdl_ellipsoid_at(0.0f, 0.06f, 0.0f, 0.1f, 0.09f, 0.1f, heart, 6);
      for (int32_t l = 0; l < 5; l++) {
        MapFrame lf;
        // The order matters: turn to one of five directions, step out from the heart, then tip the
        // leaf. Tipping first would also tilt the step outward. Odd leaves tip 0.2 further than
        // even ones.
        mdl_rotate_y(1.2566371f * (float)l);
        mdl_translate(0.0f, 0.04f, 0.06f);
        mdl_rotate_x(1.05f + 0.2f * (float)(l & 1));
        map_box(0.0f, 0.0f, 0.1f, 0.16f, 0.024f, 0.2f, 0.01f, leaf, 6);
      }
    }
  }
}

void wheat_field(int32_t x, int32_t y) {
  static const float straw[3] = {0.46f, 0.35f, 0.11f};
  static const float ears[3] = {0.6f, 0.47f, 0.17f};
  // The phase depends on the cell, so neighbouring cells sway slightly apart and the movement
  // passes across the field as a wave. All four strips of a cell share this one value.
  float s = math_sin(1.1f * game_time + 0.4f * (float)x + 0.3f * (float)y);
  for (int32_t i = 0; i < 4; i++) {
    MapFrame f;
    mdl_translate(0.0f, 0.0f, 0.24f * (float)i - 0.36f);
    // The frame's origin is at ground level, so the strip leans about its foot. At full swing the
    // ears, 0.76 up, move by roughly 0.05.
    mdl_rotate_z(0.06f * s);
    mdl_rotate_x(0.03f * s);
    map_box(0.0f, 0.36f, 0.0f, 1.0f, 0.72f, 0.12f, 0.03f, straw, 6);
    for (int32_t k = 0; k < 5; k++) map_box(-0.4f + 0.2f * (float)k, 0.76f, 0.0f, 0.18f, 0.1f, 0.15f, 0.04f, ears, 6);
  }
}

void beet_rows(float v) {
  static const float magenta[3] = {0.4f, 0.07f, 0.14f};
  static const float leaf[3] = {0.06f, 0.2f, 0.045f};
  float t = game_time;
  for (int32_t r = 0; r < 2; r++) {
    float z = -0.24f + 0.48f * (float)r;
    map_box(0.0f, 0.08f, z, 1.12f, 0.16f, 0.3f, 0.05f, kSoil, 6);
    for (int32_t i = 0; i < 4; i++) {
      MapFrame f;
      mdl_translate(0.25f * (float)i - 0.37f, 0.16f, z);
      mdl_rotate_y(1.3f * v + 1.7f * (float)i + (float)r);
      for (int32_t j = 0; j < 5; j++) {
        MapFrame sf;
        mdl_rotate_y(1.2566371f * (float)j);
        // The term 0.25 * i - 0.37 is the plant's own x position, which makes the sway run along
        // the row. The stalks lean out by 0.6 and vary by 0.05 around that, while j keeps the five
        // from moving as one.
        mdl_rotate_x(0.6f + 0.05f * math_sin(1.4f * t + 0.25f * (float)i - 0.37f + (float)j));
        map_beam(0.0f, 0.0f, 0.0f, 0.0f, 0.12f, 0.0f, 0.01f, magenta, 6);
        map_box(0.0f, 0.2f, 0.0f, 0.09f, 0.18f, 0.02f, 0.005f, leaf, 6);
      }
    }
  }
}

// Draws one half of a glass arch. Two cells, one behind the other in y, form the full house, and
// cells side by side in x join into a longer one without walls between them.
void greenhouse(int32_t x, int32_t y) {
  static const float glass[3] = {0.5f, 0.57f, 0.55f};
  static const float plant[3] = {0.1f, 0.26f, 0.07f};
  int32_t up = code_at(x, y - 1) == L_GREENHOUSE, down = code_at(x, y + 1) == L_GREENHOUSE;
  // This is the second half if the cell above is a greenhouse and the one above that is not. A
  // cell with no greenhouse above it is the first half.
  int32_t second = up && code_at(x, y - 2) != L_GREENHOUSE;
  // The arch rises from this cell's outer edge to the ridge over the seam with the partner.
  float m = second ? -1.0f : 1.0f;
  (void)down;
  map_box(0.0f, 0.06f, 0.0f, 1.0f, 0.12f, 1.0f, 0.01f, kStone, 2);
  float pz[5], py[5];
  // The angle goes from 0 to a quarter turn in four steps. For the first half that leads from z =
  // -0.5 at height 0.12 to z = 0.48 at height 2.12; m = -1 mirrors it for the second.
  for (int32_t k = 0; k <= 4; k++) {
    float a = (float)k * kPi / 8.0f;
    pz[k] = m * (-0.5f + 0.98f * (1.0f - math_cos(a)));
    py[k] = 0.12f + 2.0f * math_sin(a);
  }
  for (int32_t k = 0; k < 4; k++) {
    Vec3 a = vec3_make(0.0f, py[k], pz[k]), b = vec3_make(0.0f, py[k + 1], pz[k + 1]);
    Vec3 up_hint = mdl_beam_up;
    // The panes lie flat across x, and this hint sets the way a beam is turned about its length.
    // It is a shared global, so it is put back at once, before the frame bars are drawn with their
    // own beams.
    mdl_beam_up = vec3_make(1.0f, 0.0f, 0.0f);
    mdl_beam_shaped(0, a, &b, 0.01f, 0.5f, 0.0f, glass, 16);
    mdl_beam_up = up_hint;
    for (int32_t s = -1; s <= 1; s += 2) map_beam(0.5f * (float)s, py[k], pz[k], 0.5f * (float)s, py[k + 1], pz[k + 1], 0.015f, kSilverTank, 18);
    map_box(0.0f, py[k + 1], pz[k + 1], 1.0f, 0.025f, 0.025f, 0.0f, kSilverTank, 18);
  }
  map_box(0.0f, 2.12f, m * 0.48f, 1.0f, 0.04f, 0.04f, 0.0f, kSilverTank, 18);
  for (int32_t s = -1; s <= 1; s += 2) {
    // An end wall is built just where the house stops; between joined cells it would cut the
    // interior in two.
    if (code_at(x + s, y) == L_GREENHOUSE) continue;
    for (int32_t k = 0; k < 4; k++) {
      float z0 = pz[k], z1 = pz[k + 1];
      // The curved end is filled with four upright slabs, each as high as the upper end of its
      // arch segment. For k = 0 that runs from 0.12 to about 0.885. The depth needs its absolute
      // value because z falls from k to k + 1 in the mirrored half.
      map_box(0.5f * (float)s, (0.12f + py[k + 1]) * 0.5f, (z0 + z1) * 0.5f, 0.01f, py[k + 1] - 0.12f,
          math_fabs(z1 - z0), 0.0f, glass, 16);
    }
    // Drawn by the second half alone, so the end of a house gets one door.
    if (second) map_box(0.51f * (float)s, 0.72f, 0.0f, 0.02f, 1.2f, 0.44f, 0.0f, kDarkMetal, 4);
  }
  map_box(0.0f, 0.45f, 0.0f, 0.9f, 0.06f, 0.3f, 0.01f, kDarkMetal, 4);
  for (int32_t i = -1; i <= 1; i++) map_box(0.33f * (float)i, 0.6f, 0.0f, 0.2f, 0.24f, 0.2f, 0.08f, plant, 9);
}

void silo() {
  static const float body[3] = {0.47f, 0.49f, 0.5f};
  static const float red[3] = {0.5f, 0.1f, 0.06f};
  MapFrame f;
  // As with the storage tank, the axis moves to the corner of four cells, which the 2.0 wide base
  // fills exactly.
  mdl_translate(0.5f, 0.0f, 0.5f);
  cylinder(0.0f, 0.1f, 0.0f, 2.0f, 0.2f, kStone, 2);
  cylinder(0.0f, 2.8f, 0.0f, 1.8f, 5.2f, body, 16);
  mdl_ellipsoid_at(0.0f, 5.4f, 0.0f, 0.92f, 0.62f, 0.92f, body, 16);
  cylinder(0.0f, 6.0f, 0.0f, 0.3f, 0.12f, kGreyMetal, 4);
  for (int32_t i = 0; i < 7; i++) ring(0.55f + 0.72f * (float)i, 1.83f, 0.05f, kGreyMetal, 4);
  {
    // The ladder with its hoops has its own scope, so its turn of 0.6 is undone before the outlet
    // is placed. The -0.9 below is then measured from the silo and not from the ladder.
    MapFrame s;
    mdl_rotate_y(0.6f);
    for (int32_t r = -1; r <= 1; r += 2) map_beam(0.18f * (float)r, 0.2f, 0.95f, 0.18f * (float)r, 5.6f, 0.95f, 0.015f, kGreyMetal, 4);
    for (int32_t i = 0; i < 18; i++) map_beam(-0.18f, 0.4f + 0.3f * (float)i, 0.95f, 0.18f, 0.4f + 0.3f * (float)i, 0.95f, 0.01f, kGreyMetal, 4);
    // Seven thin discs from 1.8 to 5.1 surround the ladder, leaving its lowest part free.
    for (int32_t i = 0; i < 7; i++) {
      mdl_cylinder_at(0.0f, 1.8f + 0.55f * (float)i, 1.05f, 0.24f, 0.012f, 0.24f, kGreyMetal, 4);
    }
  }
  MapFrame h;
  mdl_rotate_y(-0.9f);
  map_box(0.0f, 0.7f, 0.95f, 0.4f, 0.4f, 0.2f, 0.02f, red, 18);
  map_beam(0.0f, 0.5f, 0.9f, 0.0f, 1.3f, 1.8f, 0.12f, red, 18);
}

// The tractor faces +x with its rear axle over the cell centre and reaches to about 1.58, into the
// next cell. The map column picks one of the three paints.
void tractor(int32_t x) {
  static const float paints[3][3] = {{0.5f, 0.08f, 0.05f}, {0.12f, 0.3f, 0.1f}, {0.08f, 0.18f, 0.4f}};
  static const float hub[3] = {0.55f, 0.45f, 0.1f};
  static const float head[3] = {1.0f, 0.95f, 0.75f};
  static const float beacon[3] = {1.0f, 0.55f, 0.1f};
  const float* paint = paints[mod(x, 3)];
  for (int32_t s = -1; s <= 1; s += 2) {
    float z = 0.42f * (float)s;
    draw_cylinder_z_at(0.0f, 0.58f, z, 0.14f, 0.57f, 0.57f, kTyre, 6);
    // The hub's outer face comes to 0.441 + 0.13 = 0.571, just past the tyre's 0.56. Without the
    // factor 1.05 it would vanish inside the tyre.
    draw_cylinder_z_at(0.0f, 0.58f, z * 1.05f, 0.13f, 0.24f, 0.24f, hub, 18);
    for (int32_t k = 0; k < 10; k++) {
      MapFrame f;
      // Move to the axle first, then turn, so that the ten treads, 36 degrees apart, sit around
      // the wheel and not around the cell's origin.
      mdl_translate(0.0f, 0.58f, z);
      mdl_rotate_z(0.6283185f * (float)k);
      map_box(0.0f, 0.57f, 0.0f, 0.1f, 0.05f, 0.28f, 0.01f, kTyre, 6);
    }
    draw_cylinder_z_at(1.25f, 0.34f, 0.38f * (float)s, 0.09f, 0.33f, 0.33f, kTyre, 6);
    draw_cylinder_z_at(1.25f, 0.34f, 0.4f * (float)s, 0.08f, 0.14f, 0.14f, hub, 18);
    map_box(0.0f, 1.2f, z, 1.0f, 0.06f, 0.34f, 0.02f, paint, 18);
  }
  map_box(1.05f, 0.95f, 0.0f, 1.04f, 0.56f, 0.48f, 0.04f, paint, 18);
  map_box(0.2f, 2.18f, 0.0f, 0.88f, 0.1f, 0.72f, 0.02f, paint, 18);
  map_box(0.6f, 0.62f, 0.0f, 1.6f, 0.28f, 0.4f, 0.02f, kDarkMetal, 4);
  map_box(1.56f, 0.95f, 0.0f, 0.02f, 0.4f, 0.4f, 0.0f, kDarkMetal, 4);
  map_glow_box(1.57f, 1.08f, 0.14f, 0.02f, 0.08f, 0.08f, head, 1.6f);
  map_glow_box(1.57f, 1.08f, -0.14f, 0.02f, 0.08f, 0.08f, head, 1.6f);
  map_beam(0.9f, 1.2f, 0.15f, 0.9f, 2.12f, 0.15f, 0.025f, kDarkMetal, 4);
  for (int32_t i = 0; i < 4; i++) {
    float px = (i & 1) ? 0.56f : -0.16f, pz = (i & 2) ? 0.34f : -0.34f;
    map_beam(px, 1.27f, pz, px, 2.13f, pz, 0.02f, kDarkMetal, 4);
  }
  map_box(0.2f, 1.7f, 0.0f, 0.72f, 0.86f, 0.58f, 0.0f, kGlass, 19);
  map_box(0.1f, 1.45f, 0.0f, 0.3f, 0.3f, 0.3f, 0.03f, kDarkMetal, 4);
  map_glow_box(0.2f, 2.25f, 0.0f, 0.1f, 0.06f, 0.1f, beacon, math_sin(5.0f * game_time) > 0.0f ? 2.5f : 0.3f);
  map_box(-0.6f, 0.55f, 0.0f, 0.14f, 0.1f, 0.14f, 0.02f, kGreyMetal, 4);
}

void farm_cart(float v) {
  int32_t n = math_trunc_int(v);
  // An odd whole part of v sets the cart across, so a row of them does not look uniform.
  if (n & 1) mdl_rotate_y(kQuarter);
  map_box(0.0f, 0.5f, 0.0f, 0.96f, 0.1f, 0.8f, 0.02f, kTimber, 10);
  for (int32_t s = -1; s <= 1; s += 2) {
    draw_cylinder_z_at(0.0f, 0.25f, 0.44f * (float)s, 0.04f, 0.25f, 0.25f, kTyre, 6);
    map_box(0.0f, 0.65f, 0.39f * (float)s, 0.96f, 0.2f, 0.03f, 0.01f, kTimber, 10);
  }
  const float bales[4][3] = {{-0.22f, 0.71f, -0.18f}, {0.22f, 0.71f, 0.18f}, {-0.22f, 1.01f, 0.0f}, {-0.22f, 1.01f, 0.0f}};
  for (int32_t b = 0; b < 4; b++) {
    MapFrame f;
    mdl_translate(bales[b][0], bales[b][1], bales[b][2]);
    // Turning after the translate spins a bale about its own centre. The other order would swing
    // it around the cart.
    mdl_rotate_y(0.2f * (float)b);
    map_box(0.0f, 0.0f, 0.0f, 0.42f, 0.28f, 0.34f, 0.1f, kStraw, 10);
  }
  map_beam(0.48f, 0.45f, 0.0f, 0.85f, 0.3f, 0.0f, 0.03f, kGreyMetal, 4);
}

// Draws one of two kinds of animal, facing a direction taken from v. The larger kind moves its
// head with time, while the smaller one stands still.
void livestock(int32_t x, int32_t y, float v) {
  mdl_rotate_y(1.9f * v);
  float g = math_sin(0.9f * game_time + v);
  int32_t n = math_trunc_int(v);
  // The map is divided into blocks of 3 by 3 cells that alternate like a chessboard, so animals
  // close together are of the same kind. Cells 0 to 2 in both directions give the first kind, and
  // x from 3 to 5 beside them the second.
  if (((x / 3 + y / 3) & 1) == 0) {
    static const float white[3] = {0.62f, 0.6f, 0.56f};
    static const float brown[3] = {0.22f, 0.12f, 0.06f};
    static const float black[3] = {0.05f, 0.045f, 0.04f};
    static const float pink[3] = {0.62f, 0.4f, 0.38f};
    const float* patch = (n & 1) ? brown : black;
    map_box(0.0f, 0.8f, 0.0f, 0.88f, 0.48f, 0.42f, 0.14f, white, 6);
    map_box(-0.15f, 0.9f, 0.205f, 0.24f, 0.2f, 0.02f, 0.01f, patch, 6);
    map_box(0.2f, 0.78f, -0.205f, 0.2f, 0.22f, 0.02f, 0.01f, patch, 6);
    map_box(-0.25f, 1.04f, 0.0f, 0.22f, 0.02f, 0.2f, 0.01f, patch, 6);
    map_box(-0.2f, 0.55f, 0.0f, 0.14f, 0.08f, 0.14f, 0.03f, pink, 6);
    for (int32_t i = 0; i < 4; i++) {
      float lx = (i & 1) ? 0.32f : -0.32f, lz = (i & 2) ? 0.14f : -0.14f;
      map_beam(lx, 0.6f, lz, lx, 0.06f, lz, 0.045f, white, 6);
      map_box(lx, 0.03f, lz, 0.1f, 0.06f, 0.1f, 0.01f, black, 6);
    }
    MapFrame f;
    // Height and angle follow the same g, so the head sinks as it tips down. At g = 1 it is at
    // 0.62 with an angle of -1.0, and at g = -1 at 0.92 with -0.35.
    mdl_translate(0.44f, 0.77f - 0.15f * g, 0.0f);
    mdl_rotate_z(-0.675f - 0.325f * g);
    map_box(0.12f, 0.0f, 0.0f, 0.3f, 0.2f, 0.2f, 0.06f, white, 6);
    map_box(0.28f, -0.02f, 0.0f, 0.08f, 0.14f, 0.16f, 0.03f, pink, 6);
    map_box(0.16f, 0.06f, 0.1f, 0.03f, 0.03f, 0.01f, 0.0f, black, 6);
    map_box(0.16f, 0.06f, -0.1f, 0.03f, 0.03f, 0.01f, 0.0f, black, 6);
    map_beam(0.05f, 0.1f, 0.08f, 0.02f, 0.2f, 0.16f, 0.015f, kStraw, 6);
    map_beam(0.05f, 0.1f, -0.08f, 0.02f, 0.2f, -0.16f, 0.015f, kStraw, 6);
    // The tail belongs to the body, so the head's frame is dropped here and not at the end of the
    // scope. The destructor later writes the same matrix again, which changes nothing.
    mdl_matrix = f.saved;
    map_beam(-0.44f, 0.95f, 0.0f, -0.5f, 0.5f, 0.0f, 0.015f, white, 6);
    map_box(-0.5f, 0.47f, 0.0f, 0.05f, 0.1f, 0.05f, 0.02f, black, 6);
    return;
  }
  static const float wool[3] = {0.55f, 0.53f, 0.48f};
  static const float dark[3] = {0.08f, 0.07f, 0.065f};
  // Five boxes 0.26 wide and 0.1 apart overlap into one body, and every second one is 0.03 higher
  // to give a lumpy fleece.
  for (int32_t i = 0; i < 5; i++) {
    float lx = -0.2f + 0.1f * (float)i;
    map_box(lx, 0.5f + 0.03f * (float)(i & 1), 0.0f, 0.26f, 0.3f, 0.36f, 0.12f, wool, 6);
  }
  for (int32_t i = 0; i < 4; i++) {
    float lx = (i & 1) ? 0.2f : -0.2f, lz = (i & 2) ? 0.1f : -0.1f;
    map_beam(lx, 0.4f, lz, lx, 0.02f, lz, 0.025f, dark, 6);
  }
  MapFrame f;
  mdl_translate(0.3f, 0.545f, 0.0f);
  mdl_rotate_z(-0.45f);
  map_box(0.08f, 0.0f, 0.0f, 0.18f, 0.14f, 0.14f, 0.05f, dark, 6);
  map_box(0.0f, 0.04f, 0.09f, 0.06f, 0.03f, 0.08f, 0.01f, dark, 6);
  map_box(0.0f, 0.04f, -0.09f, 0.06f, 0.03f, 0.08f, 0.01f, dark, 6);
}

void hay_trough(float v) {
  if (math_trunc_int(v) & 1) mdl_rotate_y(kQuarter);
  map_box(0.0f, 0.35f, 0.0f, 0.92f, 0.34f, 0.4f, 0.02f, kTimber, 10);
  map_box(0.0f, 0.5f, 0.0f, 0.86f, 0.04f, 0.34f, 0.03f, kStraw, 10);
  for (int32_t s = -1; s <= 1; s += 2) map_box(0.4f * (float)s, 0.09f, 0.0f, 0.06f, 0.18f, 0.34f, 0.01f, kTimber, 10);
  for (int32_t i = 0; i < 5; i++) {
    // The bars lean outward from z = -0.18 to -0.26, and the rail after the loop joins their tops,
    // so its height and depth must match their upper ends.
    float bx = -0.4f + 0.2f * (float)i;
    map_beam(bx, 0.52f, -0.18f, bx, 0.75f, -0.26f, 0.012f, kTimber, 10);
  }
  map_beam(-0.45f, 0.75f, -0.26f, 0.45f, 0.75f, -0.26f, 0.015f, kTimber, 10);
}

void water_tower() {
  static const float brick[3] = {0.34f, 0.14f, 0.10f};
  static const float tank[3] = {0.3f, 0.34f, 0.33f};
  cylinder(0.0f, 0.1f, 0.0f, 1.0f, 0.2f, kStone, 2);
  cylinder(0.0f, 2.8f, 0.0f, 0.72f, 5.2f, brick, 11);
  ring(1.2f, 0.78f, 0.08f, kStone, 2);
  ring(2.7f, 0.78f, 0.08f, kStone, 2);
  map_box(0.0f, 0.75f, 0.36f, 0.3f, 1.1f, 0.04f, 0.01f, kTimber, 10);
  // The shaft's radius is 0.36, so this pane, whose front is at 0.37, shows by just 0.01.
  map_box(0.0f, 2.5f, 0.355f, 0.08f, 0.4f, 0.03f, 0.0f, kGlass, 19);
  map_box(0.0f, 4.0f, 0.355f, 0.08f, 0.4f, 0.03f, 0.0f, kGlass, 19);
  cylinder(0.0f, 5.55f, 0.0f, 0.84f, 0.4f, kGreyMetal, 4);
  cylinder(0.0f, 6.45f, 0.0f, 1.64f, 1.5f, tank, 18);
  // Gives hoops at 5.9, 6.4 and 6.9; 7.4 is over the limit.
  for (float h = 5.9f; h <= 7.2f; h += 0.5f) ring(h, 1.67f, 0.04f, kGreyMetal, 4);
  // The taper widens the base by 1.92: the roof is 1.72 across where it meets the tank.
  map_shaped(-0.92f, 0.0f, 7.48f, 0.0f, 1.72f / 1.92f, 0.36f, 1.72f / 1.92f, 0.0f, kGreyMetal, 4);
  cylinder(0.0f, 7.8f, 0.0f, 0.06f, 0.2f, kGreyMetal, 4);
  // Twelve posts, 30 degrees apart, stand at 0.86, just outside the tank's radius of 0.82.
  for (int32_t i = 0; i < 12; i++) {
    float a = 0.5235988f * (float)i;
    map_beam(0.86f * math_sin(a), 7.2f, 0.86f * math_cos(a), 0.86f * math_sin(a), 7.5f, 0.86f * math_cos(a), 0.012f, kGreyMetal, 4);
  }
  for (int32_t r = -1; r <= 1; r += 2) map_beam(0.15f * (float)r, 0.2f, -0.4f, 0.15f * (float)r, 5.6f, -0.4f, 0.012f, kGreyMetal, 4);
  for (int32_t i = 0; i < 18; i++) map_beam(-0.15f, 0.4f + 0.3f * (float)i, -0.4f, 0.15f, 0.4f + 0.3f * (float)i, -0.4f, 0.008f, kGreyMetal, 4);
}

}  // namespace

// Hangs n discs of radius r on a thin rod, from y downward at 0.075 apart. With y = 6.08 and n = 7
// the lowest is at 5.63, and callers place their cables a little under that. A count of zero or
// less draws nothing.
void scene_insulator(float x, float y, float z, float r, int32_t n) {
  static const float copper[3] = {0.36f, 0.19f, 0.10f};
  if (n <= 0) return;
  float last = y - 0.075f * (float)(n - 1);
  map_beam(x, y + 0.03f, z, x, last, z, 0.35f * r, kLightGrey, 4);
  for (int32_t i = 0; i < n; i++) cylinder(x, y - 0.075f * (float)i, z, 2.0f * r, 0.036f, copper, 3);
}

// Draws a hanging cable as n straight pieces between a and b. A count of zero or less returns
// before the division by n.
void scene_cable(Vec3 a, Vec3 b, float sag, int32_t n) {
  if (n <= 0) return;
  Vec3 prev = a;
  for (int32_t i = 1; i <= n; i++) {
    float t = (float)i / (float)n;
    Vec3 p = vec3_lerp(a, &b, t);
    // A parabola that is zero at both ends and equals sag halfway. With sag 0.2 and n = 4 the
    // points drop by 0.15, 0.2 and 0.15. An odd n has no point at the middle, so the cable hangs
    // slightly less than sag.
    p.y -= 4.0f * sag * t * (1.0f - t);
    mdl_beam(prev, &p, 0.016f, 0.0f, kCable, 4);
    prev = p;
  }
}

// Draws the prop for one cell, with the model matrix already placed there by the caller. A new
// letter needs an enum value and a case here, and a neighbour cell it covers needs a code that
// draws nothing.
void scene_letter_prop(int32_t x, int32_t y, int32_t code, float v) {
  // Several props turn or move the matrix without a frame of their own, the fence and the reel
  // among them. This copy keeps that from reaching whatever the caller draws next.
  Mat34 saved = mdl_matrix;
  mdl_alpha = 0.0f;
  int32_t n = math_trunc_int(v);
  switch (code) {
    case L_DRUMS: drum_pallet(n); break;
    case L_PUMP: fuel_pump(); break;
    case L_ISLAND: fuel_island(x, y); break;
    case L_TANK: horizontal_tank(); break;
    case L_STORE: storage_tank(v); break;
    // Both codes share the function, which uses the code to decide between the supports and the
    // pump machinery.
    case L_PIPE: case L_PUMP_UNIT: pipe_line(x, y, code); break;
    case L_LORRY: tanker_lorry(y); break;
    case L_FENCE: mesh_fence(x, y); break;
    case L_TURBINE: wind_turbine(v); break;
    case L_TRANSFORMER: transformer(); break;
    case L_BOX: connection_box(x, y); break;
    case L_MAST: lattice_mast(x, y); break;
    case L_PYLON: pylon(x, y, v); break;
    case L_REEL: cable_reel(v); break;
    case L_CABBAGE: cabbage_rows(v); break;
    case L_WHEAT: wheat_field(x, y); break;
    case L_BEET: beet_rows(v); break;
    case L_GREENHOUSE: greenhouse(x, y); break;
    case L_SILO: silo(); break;
    case L_TRACTOR: tractor(x); break;
    case L_CART: farm_cart(v); break;
    case L_LIVESTOCK: livestock(x, y, v); break;
    case L_TROUGH: hay_trough(v); break;
    case L_WATER_TOWER: water_tower(); break;
    // Cells a larger neighbour reaches over.
    case 'C': case 'E': case 'I': case 'T': case 'W': case 'Y': break;
    default: scene_unknown_code(code); break;
  }
  mdl_matrix = saved;
  // The value is set to 1 and not to what it was on entry, so a caller that wants another value
  // has to set it again after the call.
  mdl_alpha = 1.0f;
}
