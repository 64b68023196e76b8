// The airship cabin behind the account screen and the base views of class 1, and the small
// animation helpers the skeleton shares.
#pragma once
#include <cstdint>

#include "core/math.h"

// The map table of the cabin: in BASE the base view fits it into the free screen area and sets
// these every frame; in any other state the cabin uses x 11, height 0.35 and scale 0.6.
extern float backdrop_table_x, backdrop_table_h, backdrop_table_s;
extern int32_t backdrop_table_hover;

// The whole cabin; the scene builder calls it in WMENU and in BASE for view class 1.
void scene_backdrop_room();
// In PLAY with the signal flare on: the encounter's airship waiting beyond the map's far edge.
void scene_flare_ship();
void scene_backdrop_window(float x, float z, float pulse);
void scene_backdrop_cable(float x0, float x1, float y, float z, float sag);
void scene_backdrop_gauge(float x, float y, float z, float phase);
void scene_backdrop_rivets(float x0, float y0, float z, float dx, float dy, int32_t n);
void scene_backdrop_pipe(float x, float y, float z, float half_length, float radius, const float colour[3]);
void scene_backdrop_handwheel(float x, float y, float z, float r, const float colour[3]);

// out = translate(pos) Ry(yaw) Rx(pitch) Rz(roll), twelve floats; the kit's matrix is kept.
void anim_joint_frame(float out[12], Vec3 pos, float yaw, float pitch, float roll);
Vec3 anim_point_in_frame(const Mat34* m, float x, float y, float z);
// The width of a bone of the skeleton code.
float anim_bone_width(char code);
