// The instance stream and the model kit: every 3D object is a list of box instances that the
// scene builders append through a current model matrix with a small push/pop stack, and the
// range marks that tell the frame how to draw each stretch of the stream.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math.h"

enum { MDL_MAX_INSTANCES = 18000, MDL_STACK_SIZE = 16 };

// One box instance, 24 floats. The three rows are the current model matrix transposed: row i
// holds component i of the X, Y and Z axis columns and of the translation. The groups are the
// vertex attributes 2..7 of the instance stream.
struct Instance {
  float r0[4];  // X.x, Y.x, Z.x, T.x
  float r1[4];  // X.y, Y.y, Z.y, T.y (draped boxes, shape 99: the four corner ground heights)
  float r2[4];  // X.z, Y.z, Z.z, T.z
  float ih[4];  // half extents hx, hy, hz and the rounding radius min(radius, hx, hy, hz)
  float ic[4];  // colour r, g, b and the material id
  float ie[4];  // glow, shape code, alpha, seed
};
static_assert(sizeof(Instance) == 96, "an instance is 24 floats");
static_assert(offsetof(Instance, ih) == 48 && offsetof(Instance, ie) == 80, "instance attribute groups");

extern Instance mdl_instances[MDL_MAX_INSTANCES];
extern int32_t mdl_instance_count;

// The kit state. The scene builder puts it back to its defaults at the start of each frame.
extern Mat34 mdl_matrix;
extern Mat34 mdl_stack[MDL_STACK_SIZE];
extern int32_t mdl_stack_depth;
extern float mdl_glow;   // copied into each new instance
extern float mdl_shape;  // shape code copied into each new instance
extern float mdl_alpha;  // 1 opaque
extern float mdl_seed;
extern int32_t mdl_material_remap;  // 0 off; 1 and 2 give the unit surfaces (see mdl_box)
extern Vec3 mdl_beam_up;            // up hint of mdl_beam_shaped, (0, 0, 1) by default

// Range marks: instance indices where each stretch of the stream begins. foliage is -1 when
// the frame has none; the foliage range is valid only while 0 <= foliage < units.
extern int32_t mdl_mark_foliage;
extern int32_t mdl_mark_units;
extern int32_t mdl_mark_enemies;
extern int32_t mdl_mark_enemies_end;
extern int32_t mdl_mark_overlay;
extern int32_t mdl_mark_depth_blend;
extern int32_t mdl_mark_world_shadow_begin;
extern int32_t mdl_mark_world_shadow_end;
// Race only: the shadow limits. Opaque instances from mdl_mark_race_scenery on and leaves from
// mdl_mark_race_leaves on cast no shadow; both are 18000 (no limit) unless the race sets them.
extern int32_t mdl_mark_race_scenery;
extern int32_t mdl_mark_race_leaves;

// The start of a frame's scene: empty stream, marks and kit state at their defaults, empty
// stack.
void mdl_begin_frame();

// ---- the current matrix (every operation acts in the current local frame) ----
void mdl_identity();
// Saves the matrix; 0 when all 16 places are taken (nothing is written, and the matching pop
// is refused too so that the frames saved below stay where they are).
int32_t mdl_push();
// Restores the last saved matrix; 0 (matrix unchanged) when nothing is saved.
int32_t mdl_pop();
void mdl_translate(float x, float y, float z);
void mdl_rotate_x(float a);
void mdl_rotate_y(float a);  // positive turns local +Z toward +X
void mdl_rotate_z(float a);
// Turns axis columns i and j (0 X, 1 Y, 2 Z): i' = i cos a + j sin a, j' = j cos a - i sin a.
void mdl_rotate_pair(int32_t i, int32_t j, float a);
void mdl_scale(float s);
void mdl_scale_y(float s);
void mdl_place(float x, float y, float z, float yaw);
// Translate to (x, ground height at (x, z) + dy, z).
void mdl_translate_on_ground(float x, float dy, float z);

// ---- the primitive and the emitters ----
// One instance at the current matrix with the current glow, shape, alpha and seed. Nothing
// happens once 18000 instances are filled. With the material remap on, material 4 becomes 14
// (mode 1) or 16 (mode 2), then 14 becomes 40, 13 becomes 41 and 6 becomes 42.
void mdl_box(float hx, float hy, float hz, float radius, float r, float g, float b, int32_t material);
// The material that mdl_box stores for a material under the given remap mode.
int32_t mdl_remap_material(int32_t material, int32_t mode);

void mdl_box_at(float ox, float oy, float oz, float hx, float hy, float hz, float radius, const float rgb[3],
                int32_t material);
void mdl_shape_at(int32_t shape, float ox, float oy, float oz, float hx, float hy, float hz, const float rgb[3],
                  int32_t material);
void mdl_cylinder_at(float ox, float oy, float oz, float hx, float hy, float hz, const float rgb[3], int32_t material);
void mdl_ellipsoid_at(float ox, float oy, float oz, float hx, float hy, float hz, const float rgb[3], int32_t material);
void mdl_glow_box_at(float ox, float oy, float oz, float hx, float hy, float hz, float r, float g, float b, float glow);
void mdl_glow_ellipsoid_at(float ox, float oy, float oz, float hx, float hy, float hz, float r, float g, float b,
                           float glow);
void mdl_glow_pill_at(float ox, float oy, float oz, float hx, float hy, float hz, float r, float g, float b, float glow);
void mdl_glow_box_on_ground(float x, float dy, float z, float hx, float hy, float hz, float r, float g, float b,
                            float glow);
void mdl_glow_cross_at(float ox, float oy, float oz, float s, float r, float g, float b);
void mdl_ground_tile(float x, float z, float hx, float hz, float r, float g, float b, float glow);

// Oriented emitters: a square beam from a to b (in the current frame), its shaped variant,
// a cylinder between two points, and a rounded limb segment centred at c along a unit dir.
void mdl_beam(Vec3 a, const Vec3* b, float w, float shape, const float rgb[3], int32_t material);
void mdl_beam_shaped(int32_t shape, Vec3 a, const Vec3* b, float hx, float hz, float extra, const float rgb[3],
                     int32_t material);
void mdl_cylinder_beam(Vec3 a, const Vec3* b, float r, const float rgb[3], int32_t material);
void mdl_segment(Vec3 c, const Vec3* dir, float r, float half_len, const float rgb[3], int32_t material);

// Composite pieces along the local Z axis.
void mdl_glow_post(float x, float y, float z, float s, float r, float g, float b, float glow);
void mdl_post_with_rungs(float x, float y, float z0, float z1, float t, int32_t count, const float rgb[3]);
void mdl_rod_with_tip(Vec3 a, const Vec3* b, float w, const float colours[6]);
