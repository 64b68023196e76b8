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
