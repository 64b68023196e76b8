// The renderer's start-up and per-frame entry points, and projecting a world point to the
// screen.
#pragma once
#include <cstdint>

#include "core/math.h"

// Fetches the OpenGL 2.0-3.3 entry points by name; 0 when one is missing.
int32_t gfx_load_gl();
// Unpacks the built-in shader text; 0 when it does not come out whole.
int32_t gfx_unpack_shaders();
// Builds the shader programs, meshes, buffers and render targets; a failure leaves its text in
// gfx_error_text.
void gfx_init();
// The failure text of gfx_init (a GL info log or "FBO"), nullptr while all is well.
extern const char* gfx_error_text;
// Draws the frame: the 3D passes and then the interface of the current state.
void gfx_frame();
// Frames left before the temporal history is used again (2 restarts it).
extern int32_t gfx_reset_frames;
// Projects a world point to window pixels (y down); 0 when it lies behind the camera, and the
// outputs are then left alone.
int32_t gfx_project(Vec3 p, float* sx, float* sy);
