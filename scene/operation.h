// The scripted operation as the scene shows it: the props of object codes 100..105, the flags
// that change their look with the operation's progress, and the view of the battle's operation
// state those flags are taken from.
#pragma once
#include <cstdint>

enum { OP_STAGE_LIST_MAX = 8, OP_POINTS_MAX = 4 };

// What the props read of the battle: whether an operation runs (objective type 15), its counted
// stage list (word 1 the count, the kinds from word 2), the current stage and the objective
// points with their taken flags.
struct OpPropView {
  int32_t active;
  int32_t stages[2 + OP_STAGE_LIST_MAX];
  int32_t stage_index;
  int32_t point_count;
  int32_t point_x[OP_POINTS_MAX], point_y[OP_POINTS_MAX], point_taken[OP_POINTS_MAX];
};

// done: the objective point on the prop's cell is taken (100, 102, 105); open: a hatch stage is
// behind (101); armed: a charge stage is behind (104).
struct OpPropFlags {
  int32_t done, open, armed;
};

// Fills the view from the battle: inactive outside objective type 15.
void scene_op_view(OpPropView* view);
// One of the count values of a counted list equals value.
int32_t scene_list_has(const int32_t* list, int32_t value);
// The first objective point on the cell, -1 none.
int32_t scene_op_point_at(const OpPropView* view, int32_t x, int32_t y);
int32_t mission_point_at_cell(int32_t x, int32_t y);
OpPropFlags scene_op_flags(const OpPropView* view, int32_t x, int32_t y);
// The prop of a code in the current model space with the given look; other codes draw nothing.
void draw_op_prop(int32_t code, OpPropFlags flags);

// ---- the operation scene ----------------------------------------------------------------------
enum { SCENE_OP_PATH_MAX = 78 };

// The scene's own state of an operation: the frame step, the cart's heading and wheel angle, the
// time of the last fire light, the cart's path cache with its keys (cart cell x, y, battle turn,
// exit rule) and the state of the cosmetic generator.
struct OperationSceneState {
  float last_time, dt;
  float cart_heading, wheel_angle;
  float last_fire_light;
  int16_t path[SCENE_OP_PATH_MAX];
  int32_t path_count;
  int32_t path_keys[4];
  uint32_t cosmetic_seed;  // 77 at start
};
extern OperationSceneState scene_op;
// The cart, its path and the cosmetic stream as the program starts them.
void scene_op_reset();

struct Vec3;
// The per-frame drawing of an operation battle (cart, hold frames, point props and beacons,
// marked units, shield, devices, exit line, the fire's advance and spawns).
void scene_operation_draw();
// The blended part: the fire wall and the haze banks.
void scene_operation_effects();
void draw_op_cart();
void draw_fire_wall();
// A tapering flame from a to b in the colour, glowing.
void mdl_flame_beam(const Vec3* a, const Vec3* b, float width, float r, float g, float bl, float glow);
// A turning, bobbing diamond h above the ground at (x, z).
void draw_marker_diamond(float x, float h, float z, float r, float g, float b, float size);
// The next value in [0, 1) of the scene's cosmetic generator.
float fx_cosmetic_rand();
