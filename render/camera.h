// The camera of the frame: its outputs (eye, basis, field of view) and the inputs that the
// update step eases and the keys, drags and wheel move.
#pragma once
#include <cstdint>

#include "core/math.h"

extern Vec3 cam_eye;
extern Vec3 cam_forward;  // unit vector from the eye to the target
extern Vec3 cam_right;
extern Vec3 cam_up;
extern float cam_tan_y;  // tan of half the vertical field of view
extern float cam_tan_x;  // cam_tan_y x width / height

// The point looked at (targets, in cell units) and its eased copy, which the update step moves
// toward the targets.
extern float cam_focus_x;
extern float cam_focus_z;
extern float cam_focus_eased_x;
extern float cam_focus_eased_z;
extern float cam_yaw;          // initially 0.6
extern float cam_yaw_target;
extern float cam_dist;         // initially 15
extern float cam_dist_target;
extern float cam_shake;        // decays by 2.5 per second
extern float cam_world_pitch;  // the WORLD view's pitch, 0.9 at start

// The landing craft's pose during the battle intro: height, x, z, yaw, pitch, roll, engine.
extern float cam_craft_pose[7];

// Computes the camera of the frame from the inputs above.
void cam_update();
// The WORLD focus as a whole-cell offset: axis 0 x, 1 z.
int32_t cam_focus_cell(int32_t axis);
