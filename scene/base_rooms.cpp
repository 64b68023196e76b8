// The rooms of the airship behind the base tabs: a common shell lit in the view's accent
// colour, then the armoury, the reactor, the infirmary or the map room. Everything is emitted
// anew every frame from the current squad and world data.
#include "app/update.h"
#include "battle/unit.h"
#include "core/math.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/base_scene.h"
#include "scene/soldier.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "world/cells.h"
#include "world/world.h"

namespace {

// Builds one of four furnished interiors out of boxes, glowing boxes, beams and item or soldier
// models. draw_base_room is the entry: it resets the matrix, draws the shell in an accent colour
// and hands the current time to one room function. The rooms keep no state of their own, so their
// motion is computed from that time, and they read the stash, roster, unit and world tables
// without changing them. They do share the model kit's matrix stack, glow and seed, so a helper
// that changes these has to leave them usable for whatever is drawn next.
const float kWall[3] = {0.035f, 0.04f, 0.05f};
const float kSteel[3] = {0.09f, 0.1f, 0.115f};
const float kLightSteel[3] = {0.2f, 0.22f, 0.25f};
const float kWood[3] = {0.25f, 0.16f, 0.09f};
const float kPaper[3] = {0.75f, 0.72f, 0.62f};
const float kScreen[3] = {0.1f, 0.13f, 0.12f};
const float kSheet[3] = {0.62f, 0.66f, 0.7f};
const float kPillow[3] = {0.85f, 0.87f, 0.9f};

// Indexed by view minus 2, so the rows run armoury, reactor, infirmary, map room; draw_base_room's
// range check is what keeps that index inside the table.
const float kAccent[4][3] = {
    {1.0f, 0.6f, 0.2f}, {0.3f, 1.0f, 0.6f}, {0.3f, 1.0f, 0.5f}, {1.0f, 0.8f, 0.35f}};

// Eight rows to match the wrap in draw_building_kind_colours; a different row count needs the
// modulo there changed with it.
const float kBuildingKind[8][3] = {{1.0f, 0.6f, 0.2f}, {0.4f, 0.8f, 1.0f}, {1.0f, 0.3f, 0.25f},
                                   {0.6f, 0.9f, 0.4f}, {0.9f, 0.8f, 0.3f}, {0.8f, 0.5f, 1.0f},
                                   {0.9f, 0.9f, 0.9f}, {0.55f, 1.0f, 0.3f}};

void glow_box(float x, float y, float z, float hx, float hy, float hz, const float c[3], float glow) {
  mdl_glow_box_at(x, y, z, hx, hy, hz, c[0], c[1], c[2], glow);
}

// A turned box: the matrix is placed at (x, y, z), turned about Y, and put back.
void turned_box(float x, float y, float z, float yaw, float hx, float hy, float hz, float radius,
                const float rgb[3], int32_t material) {
  // The push and pop keep the translation and turn from leaking into the next part. Translating
  // before turning makes the box spin about its own centre rather than around the room's origin.
  mdl_push();
  mdl_translate(x, y, z);
  mdl_rotate_y(yaw);
  mdl_box(hx, hy, hz, radius, rgb[0], rgb[1], rgb[2], material);
  mdl_pop();
}

// Draws the stash rack on the left, the workbench with its turning item in the middle and some
// boxes on the right. The rack shows at most the first nine stash entries; what lies beyond them
// has no place here.
void draw_armoury(float t) {
  const float orange[3] = {1.0f, 0.6f, 0.2f};
  mdl_box_at(8.8f, 0.55f, 4.3f, 0.03f, 0.55f, 0.22f, 0.0f, kSteel, 4);
  mdl_box_at(10.4f, 0.55f, 4.3f, 0.03f, 0.55f, 0.22f, 0.0f, kSteel, 4);
  for (int32_t r = 0; r < 3; r++) {
    mdl_box_at(9.6f, 0.1f + 0.36f * r, 4.3f, 0.8f, 0.02f, 0.22f, 0.0f, kSteel, 4);
    glow_box(9.6f, 0.13f + 0.36f * r, 4.48f, 0.75f, 0.004f, 0.01f, orange, 1.5f);
    for (int32_t c = 0; c < 3; c++) {
      // Shelves fill from the bottom left: a stash of five gives entries 0 to 2 on the lowest
      // shelf and 3 and 4 on the middle one. Places past the end of the stash are skipped, because
      // squad_stash must not be read there.
      int32_t entry = 3 * r + c;
      if (entry >= squad_stash_len) continue;
      mdl_push();
      mdl_translate(9.1f + 0.5f * c, 0.26f + 0.36f * r, 4.3f);
      mdl_rotate_y(1.5707963f);
      mdl_scale(0.45f);
      draw_item(squad_stash[entry], 0.0f);
      mdl_pop();
    }
  }
  mdl_box_at(12.4f, 0.5f, 5.2f, 0.9f, 0.05f, 0.5f, 0.0f, kSteel, 4);
  mdl_box_at(12.4f, 0.25f, 5.2f, 0.8f, 0.25f, 0.4f, 0.0f, kWall, 4);
  glow_box(12.4f, 0.56f, 5.2f, 0.5f, 0.006f, 0.3f, orange, 1.3f);
  int32_t item = base_workshop_selected_item;
  // The selected item floats over the bench when the stash holds at least one. Workshop tab 3
  // shows it regardless of the stash.
  if (squad_stash_count_item(item) >= 1 || base_workshop_tab == 3) {
    // mdl_glow is shared by everything drawn, so the old value is kept here and put back after the
    // item; without that, later parts would inherit the 1.6.
    float glow = mdl_glow;
    mdl_push();
    mdl_translate(12.4f, 0.95f, 5.2f);
    mdl_rotate_y(0.8f * t);
    mdl_scale(1.4f);
    mdl_glow = 1.6f;
    draw_item(item, 0.0f);
    mdl_glow = glow;
    mdl_pop();
  }
  for (int32_t k = 0; k < 6; k++) {
    // 1.047 is a sixth of a full turn, which spaces the six motes evenly. They circle on an
    // ellipse 0.45 wide and 0.3 deep, and each stands 0.06 higher than the last, from 0.62 to
    // 0.92, so they form a climbing spiral.
    float a = t + 1.047f * k;
    mdl_glow_box_at(12.4f + 0.45f * math_cos(a), 0.62f + 0.06f * k, 5.2f + 0.3f * math_sin(a), 0.02f, 0.02f,
                    0.02f, 1.0f, 0.7f, 0.3f, 3.0f);
  }
  for (int32_t k = 0; k < 3; k++) {
    float y = k == 1 ? 0.75f : 0.25f;
    float z = k == 2 ? 4.3f : 3.8f;
    mdl_box_at(13.4f + 0.55f * k, y, z, 0.25f, 0.25f, 0.25f, 0.0f, k == 1 ? kLightSteel : kSteel, 4);
  }
}

void draw_reactor(float t) {
  mdl_box_at(12.6f, 0.15f, 4.6f, 0.75f, 0.15f, 0.75f, 0.0f, kSteel, 4);
  mdl_box_at(12.6f, 3.1f, 4.6f, 0.75f, 0.15f, 0.75f, 0.0f, kSteel, 4);
  // Four slabs turned in steps of 45 degrees. Each passes through the centre and sticks out on
  // both sides, so four of them look like eight fins. They span y 0.25 to 2.95, which closes the
  // gap between the base and the top plate.
  for (int32_t k = 0; k < 4; k++) turned_box(12.6f, 1.6f, 4.6f, 0.785f * k, 0.08f, 1.35f, 0.55f, 0.03f, kWall, 4);
  mdl_glow_box_at(12.6f, 1.6f, 4.6f, 0.28f, 1.3f, 0.28f, 0.3f, 1.0f, 0.65f, 3.5f + math_sin(2.2f * t));
  for (int32_t k = 0; k < 3; k++) {
    // The rings turn at 1.0, -1.5 and 2.0 radians per unit of time from bottom to top, so
    // neighbours run against each other.
    float turn = (k == 1 ? -1.0f : 1.0f) * (1.0f + 0.5f * k) * t;
    mdl_push();
    mdl_translate(12.6f, 0.8f + 0.8f * k, 4.6f);
    mdl_rotate_y(turn);
    for (int32_t j = 0; j < 16; j++) {
      mdl_push();
      // Turning first and moving out afterwards puts the segment on a circle of radius 0.72,
      // beyond the fins' reach of about 0.56. 0.3927 is a sixteenth of a turn, so the sixteen
      // segments close the ring. Segment 0 carries a lamp that makes the turning visible.
      mdl_rotate_y(j * 0.3927f);
      mdl_translate(0.0f, 0.0f, 0.72f);
      mdl_box(0.15f, 0.03f, 0.03f, 0.015f, kLightSteel[0], kLightSteel[1], kLightSteel[2], 4);
      if (j == 0) mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.05f, 0.035f, 0.035f, 0.4f, 1.0f, 0.7f, 4.0f);
      mdl_pop();
    }
    mdl_pop();
  }
  int32_t step = math_floor_int(3.0f * t);
  for (int32_t k = 0; k < 3; k++) {
    mdl_box_at(8.7f + 0.7f * k, 1.2f, 3.6f, 0.3f, 1.2f, 0.3f, 0.02f, kSteel, 4);
    for (int32_t r = 0; r < 8; r++) {
      for (int32_t c = 0; c < 3; c++) {
        // A lamp is orange when its sum is divisible by 5, so it lights for one step in five and
        // is green otherwise. With step 0 in the first cabinet, c = 1 and r = 1 give 3 + 7 = 10,
        // which is lit. The second modulo keeps the result in 0..4 even for a negative sum.
        int32_t lit = (((3 * c + 7 * r + 5 * k + step) % 5) + 5) % 5 == 0;
        float x = 8.55f + 0.15f * c + 0.7f * k, y = 0.4f + 0.25f * r;
        if (lit) {
          mdl_glow_box_at(x, y, 3.92f, 0.03f, 0.015f, 0.01f, 1.0f, 0.5f, 0.2f, 3.5f);
        } else {
          mdl_glow_box_at(x, y, 3.92f, 0.03f, 0.015f, 0.01f, 0.3f, 1.0f, 0.6f, 2.0f);
        }
      }
    }
  }
  for (int32_t j = 0; j < 3; j++) {
    Vec3 a = {12.0f, 2.6f + 0.2f * j, 4.6f};
    Vec3 b = {8.2f, 2.6f + 0.2f * j, 3.4f};
    mdl_beam(a, &b, 0.05f, 0.0f, kLightSteel, 4);
  }
}

// The b-th member of the roster still recovering, -1 when there are fewer.
int32_t recovering_member(int32_t b) {
  // Counts b down at each recovering member and stops when it is already 0. With recovery left of
  // 0, 3, 0, 2 and b = 1, member 1 lowers b to 0 and member 3 is returned.
  for (int32_t i = 0; i < squad_count; i++) {
    if (squad_recovery_left(i) <= 0) continue;
    if (b-- == 0) return i;
  }
  return -1;
}

// Draws the wall cross and three beds one unit apart, each with its monitor. Bed b belongs to the
// b-th recovering member, so patients move up a bed when someone before them in the roster
// recovers.
void draw_infirmary(float t) {
  mdl_glow_box_at(12.2f, 2.3f, 3.25f, 0.35f, 0.1f, 0.01f, 0.3f, 1.0f, 0.5f, 3.0f);
  mdl_glow_box_at(12.2f, 2.3f, 3.25f, 0.1f, 0.35f, 0.01f, 0.3f, 1.0f, 0.5f, 3.0f);
  for (int32_t b = 0; b < 3; b++) {
    float x = 11.3f + b;
    mdl_box_at(x, 0.3f, 5.0f, 0.38f, 0.3f, 1.0f, 0.08f, kSteel, 4);
    int32_t patient = recovering_member(b);
    // The roster index is also used as a battle unit slot, so it is checked against
    // battle_unit_count before the record is read. A patient without a record still gets the
    // sweeping light below, just no body.
    if (patient >= 0 && patient < battle_unit_count) {
      const Unit* unit = &battle_units[patient];
      float seed = mdl_seed;
      mdl_push();
      mdl_identity();
      mdl_translate(x, 0.66f, 5.85f);
      // The quarter turn about X lays the standing model on its back, with the feet near z 5.85
      // and the head toward the pillow at 4.28.
      mdl_rotate_x(-1.5707963f);
      // A shared switch, raised for this one soldier and cleared straight after, so it does not
      // carry over to soldiers drawn later.
      anim_pose_static = 1;
      mdl_seed = (float)unit->kind;
      draw_soldier(unit, 0.95f, 0);
      anim_pose_static = 0;
      mdl_seed = 0.0f;
      mdl_pop();
      (void)seed;
    }
    mdl_box_at(x, 0.63f, 5.05f, 0.34f, 0.04f, 0.9f, 0.0f, kSheet, 2);
    mdl_box_at(x, 0.7f, 4.28f, 0.24f, 0.05f, 0.14f, 0.0f, kPillow, 2);
    mdl_glow_box_at(x, 0.62f, 5.0f, 0.3f, 0.01f, 0.9f, 0.2f, 0.8f, 0.6f, 0.7f);
    if (patient >= 0) {
      // The light sweeps 0.8 to either side of the bed's middle; the 2.0 * b phase keeps
      // neighbouring beds out of step.
      mdl_glow_box_at(x, 0.8f, 5.0f + 0.8f * math_sin(1.2f * t + 2.0f * b), 0.34f, 0.06f, 0.01f, 0.3f, 1.0f, 0.6f,
                      0.6f);
    }
    mdl_glow_box_at(x, 1.6f, 3.4f, 0.3f, 0.2f, 0.01f, 0.03f, 0.1f, 0.07f, 1.0f);
    for (int32_t m = 0; m < 12; m++) {
      // Every fourth of the twelve dots swings four times as far, which gives the trace its
      // spikes. The trace does not depend on a patient, so it runs over empty beds too.
      float amp = m % 4 == 0 ? 0.12f : 0.03f;
      mdl_glow_box_at(11.03f + 0.045f * m + b, 1.6f + amp * math_sin(2.5f * m + 5.0f * t + b), 3.43f, 0.02f, 0.005f,
                      0.005f, 0.3f, 1.0f, 0.5f, 3.0f);
    }
  }
}

float clamp_unit(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

// Draws the wall map with a marker for each owned cell found, then the table, its papers and lamp,
// and the drawer cabinet. The map is centred on the home cell.
void draw_map_room(float t) {
  mdl_box_at(12.2f, 1.95f, 3.32f, 1.25f, 0.75f, 0.03f, 0.0f, kScreen, 2);
  mdl_box_at(12.2f, 1.95f, 3.3f, 1.3f, 0.8f, 0.02f, 0.0f, kWood, 4);
  for (int32_t k = -4; k <= 4; k++)
    mdl_glow_box_at(12.2f + 0.28f * k, 1.95f, 3.36f, 0.003f, 0.72f, 0.003f, 0.2f, 0.5f, 0.4f, 0.5f);
  for (int32_t k = -2; k <= 2; k++)
    mdl_glow_box_at(12.2f, 1.95f + 0.28f * k, 3.36f, 1.2f, 0.003f, 0.003f, 0.2f, 0.5f, 0.4f, 0.5f);
  int32_t hx = world_home_x, hy = world_home_y;
  int32_t markers = 0;
  float pulse = 4.0f + math_sin(2.2f * t);
  for (int32_t s = 0; s < WORLD_CELL_SLOTS && markers < 60; s++) {
    const OwnedCell* cell = &world_cells[s];
    // Foreign and unused slots are passed over before counting, so the limit of 60 applies to own
    // cells alone.
    if (!cell->in_use || !world_is_own_id(cell->owner)) continue;
    markers++;
    // The factors are 1/40 and 1/24, so a cell 40 columns or 24 rows from home reaches the marker
    // limit, and farther ones are held there by the clamp. A cell 10 columns over gives u = 0.25
    // and x = 12.4875; a larger row number moves the marker down.
    float u = clamp_unit((float)(cell->x - hx) * 0.025f);
    float v = clamp_unit((float)(cell->y - hy) * 0.0416667f);
    int32_t kind = world_building_kind(cell->x, cell->y);
    const float* c = draw_building_kind_colours(kind);
    mdl_glow_box_at(12.2f + 1.15f * u, 1.95f - 0.68f * v, 3.37f, 0.03f, 0.03f, 0.01f, c[0], c[1], c[2], pulse);
  }
  // Home is drawn a little nearer than the markers, at z 3.38 against 3.37, so it stays visible
  // over a marker at the centre.
  mdl_glow_box_at(12.2f, 1.95f, 3.38f, 0.05f, 0.05f, 0.01f, 1.0f, 1.0f, 1.0f, 4.0f);
  mdl_box_at(12.2f, 0.38f, 4.9f, 0.9f, 0.04f, 0.45f, 0.0f, kWood, 4);
  for (int32_t i = 0; i < 4; i++)
    mdl_box_at(i % 2 ? 13.02f : 11.38f, 0.18f, i / 2 ? 5.28f : 4.52f, 0.03f, 0.18f, 0.03f, 0.0f, kSteel, 4);
  for (int32_t k = 0; k < 5; k++)
    turned_box(11.9f + 0.14f * k, 0.43f + 0.004f * k, 4.85f + 0.1f * (k % 2), 0.4f * k, 0.1f, 0.003f, 0.14f, 0.0f,
               kPaper, 2);
  Vec3 a = {12.75f, 0.42f, 4.8f};
  Vec3 b = {12.8f, 0.75f, 4.75f};
  mdl_beam(a, &b, 0.015f, 0.0f, kSteel, 4);
  mdl_glow_box_at(12.8f, 0.74f, 4.75f, 0.07f, 0.04f, 0.07f, 1.0f, 0.85f, 0.5f, 4.0f);
  mdl_glow_box_at(12.75f, 0.43f, 4.85f, 0.35f, 0.005f, 0.3f, 1.0f, 0.8f, 0.5f, 1.2f);
  mdl_box_at(13.55f, 0.9f, 4.2f, 0.25f, 0.9f, 0.4f, 0.03f, kWall, 4);
  for (int32_t d = 0; d < 4; d++) {
    mdl_box_at(13.3f, 0.3f + 0.42f * d, 4.2f, 0.01f, 0.17f, 0.36f, 0.0f, kSteel, 4);
    mdl_glow_box_at(13.29f, 0.3f + 0.42f * d, 4.2f, 0.005f, 0.02f, 0.08f, 0.9f, 0.8f, 0.5f, 1.0f);
  }
}

}  // namespace

// Wraps negative kinds as well: 9 gives row 1 and -1 gives row 7. The pointer refers to a row of
// three floats in the constant table and stays valid.
const float* draw_building_kind_colours(int32_t kind) { return kBuildingKind[((kind % 8) + 8) % 8]; }

// Parts are placed through the current matrix, so the caller must have reset it. The accent goes
// to the wall and floor strips, at 0.7 strength on the floor, while the ceiling strips keep their
// own cool white.
void draw_room_shell(const float c[3]) {
  mdl_box_at(11.0f, 1.65f, 3.1f, 3.05f, 1.65f, 0.08f, 0.02f, kWall, 4);
  for (int32_t j = 0; j < 4; j++) {
    mdl_box_at(8.75f + 1.5f * j, 1.65f, 3.2f, 0.7f, 1.5f, 0.05f, 0.03f, kSteel, 4);
    // Panels are 1.4 wide and 1.5 apart; the strip sits in the middle of the 0.1 gap, for example
    // at x 9.5 between panels ending at 9.45 and starting at 9.55.
    glow_box(9.5f + 1.5f * j, 1.65f, 3.24f, 0.015f, 1.45f, 0.01f, c, 1.3f);
  }
  // s mirrors the side wall about x = 11. The offsets shrink from 3.02 for the wall to 2.83 for
  // the strips, which puts the strips on the side facing the room.
  for (int32_t s = -1; s <= 1; s += 2) {
    mdl_box_at(11.0f + 3.02f * s, 1.6f, 6.2f, 0.08f, 1.6f, 3.1f, 0.0f, kWall, 4);
    for (int32_t j = 0; j < 4; j++) {
      mdl_box_at(11.0f + 2.9f * s, 1.6f, 3.9f + 1.5f * j, 0.06f, 1.5f, 0.7f, 0.0f, kSteel, 4);
      glow_box(11.0f + 2.83f * s, 1.6f, 4.62f + 1.5f * j, 0.01f, 1.4f, 0.015f, c, 1.4f);
    }
    glow_box(11.0f + 2.83f * s, 0.12f, 6.2f, 0.01f, 0.015f, 3.0f, c, 2.0f);
  }
  mdl_box_at(11.0f, 3.28f, 6.2f, 3.05f, 0.06f, 3.1f, 0.0f, kWall, 4);
  const float strips[3] = {9.6f, 11.0f, 12.4f};
  for (float x : strips) mdl_glow_box_at(x, 3.21f, 6.4f, 0.05f, 0.01f, 2.4f, 0.8f, 0.9f, 1.0f, 2.2f);
  mdl_box_at(11.0f, 0.02f, 6.2f, 3.0f, 0.02f, 3.1f, 0.01f, kLightSteel, 4);
  for (int32_t k = -2; k <= 2; k++)
    mdl_glow_box_at(11.0f + 1.1f * k, 0.045f, 6.4f, 0.01f, 0.004f, 2.8f, 0.7f * c[0], 0.7f * c[1], 0.7f * c[2], 0.8f);
}

// The early return guards the accent lookup and also means the switch's default can be reached by
// view 5 alone.
void draw_base_room(int32_t view) {
  if (view < 2 || view > 5) return;
  float t = game_time;
  mdl_identity();
  draw_room_shell(kAccent[view - 2]);
  switch (view) {
    case 2: draw_armoury(t); break;
    case 3: draw_reactor(t); break;
    case 4: draw_infirmary(t); break;
    default: draw_map_room(t); break;
  }
}
