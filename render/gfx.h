// The renderer's start-up and per-frame entry points: the GL entry points, the shader text
// and programs, the shared box mesh, the GPU buffers, render targets and data textures, the
// culling switches, and projecting a world point to the screen.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math.h"
#include "render/gl_api.h"

// ---- start-up -----------------------------------------------------------------------------

// Fetches the 39 OpenGL 2.0-3.3 entry points in table order, stopping at the first missing
// one, then the OpenGL 1.1 functions; 1 only when all were found and the context says it is
// at least 3.3 (a driver may answer every name).
int32_t gfx_load_gl();
// Unpacks the built-in shader text; 0 when it does not come out at exactly its size.
int32_t gfx_unpack_shaders();
// Builds the programs, meshes, buffers and render targets; a failure leaves its text in
// gfx_error_text.
void gfx_init();
// The failure text of gfx_init: a GL info log or "FBO"; nullptr while all is well.
extern const char* gfx_error_text;

// ---- shader text and programs ---------------------------------------------------------------

enum GfxSource : int32_t {
  GFX_SRC_MAIN_VERTEX = 0,
  GFX_SRC_SHADOW_FRAGMENT,
  GFX_SRC_MAIN_FRAGMENT,
  GFX_SRC_FULLSCREEN_VERTEX,
  GFX_SRC_POST_FRAGMENT,
  GFX_SRC_TEMPORAL_FRAGMENT,
  GFX_SRC_COPY_FRAGMENT,
  GFX_SRC_COUNT
};
// The size of the unpacked shader text (all seven sources with their terminating zeros).
extern const size_t gfx_shader_text_size;
// Unpacks packed bytes into the shader text buffer; 1 only when they fill it exactly and every
// source lies whole inside it.
int32_t gfx_unpack_shader_text(const uint8_t* packed, size_t packed_len);
// Source s of the unpacked text (nullptr before the unpack or for a bad number).
const char* gfx_source(int32_t s);

// The GL info log of the last failure (at most 1999 bytes with the terminating zero).
enum { GFX_LOG_SIZE = 1999, GFX_VARIANT_MAX = 65535 };
extern char gfx_log_buffer[GFX_LOG_SIZE + 1];

extern GLuint gfx_prog_main;      // main vertex + main fragment
extern GLuint gfx_prog_depth;     // main vertex + shadow fragment
extern GLuint gfx_prog_uf;        // main fragment with "#define UF", 0 when it failed
extern GLuint gfx_prog_ufpk;      // with "#define UF" and "#define PK", built on first use, 0 until then
// Main fragment variants for runs of one material: "#define GLOW" paints lights and glowing parts
// (material 5) alone, "#define LEAF" leaf cards (material 23) alone. A software rasteriser runs
// every branch of the main fragment for every pixel; these run only their own. 0 when they failed
// (the main program then draws those runs).
extern GLuint gfx_prog_glow;
extern GLuint gfx_prog_leaf;
extern GLuint gfx_prog_post;      // full-screen vertex + post fragment
extern GLuint gfx_prog_temporal;  // full-screen vertex + temporal fragment
extern GLuint gfx_prog_copy;      // full-screen vertex + copy fragment
extern GLuint gfx_prog_scene;     // the program of the main pass

// Builds a program from the two sources; a failed compile or link leaves the info log in
// gfx_error_text (a link log only when nothing is there yet). Always returns the program.
GLuint gfx_build_program(const char* vertex, const char* fragment);
// The main fragment source with the define lines inserted after its first line, built with the
// main vertex source; 0 (and gfx_error_text as it was) when it does not fit or does not build.
GLuint gfx_build_variant(const char* define_lines);
// Writes source with the define text inserted right after its first line into out (cap bytes
// with the terminating zero); the length written, or -1 when it does not fit.
int32_t gfx_insert_defines(const char* source, const char* define_lines, char* out, size_t cap);

// ---- the shared mesh ----------------------------------------------------------------------
// Three levels of detail of the rounded box and the foliage quad in one vertex buffer (six
// floats a vertex: the unit direction n, then the octant signs g) and one 16-bit index buffer.
enum {
  GFX_MESH_VERTICES = 200 + 4 + 72 + 32,
  GFX_MESH_INDICES = 1092 + 6 + 372 + 156,
  GFX_VERTEX_FLOATS = 6,
  GFX_QUAD_FIRST = 1092,
  GFX_QUAD_COUNT = 6,
};
extern float gfx_mesh_vertices[GFX_MESH_VERTICES * GFX_VERTEX_FLOATS];
extern uint16_t gfx_mesh_indices[GFX_MESH_INDICES];
extern int32_t gfx_mesh_vertex_count;
extern int32_t gfx_mesh_index_count;
extern int32_t gfx_lod_first[3];  // first index of each level of detail
extern int32_t gfx_lod_count[3];  // its index count
// Builds level 0, its indices, the foliage quad, then levels 1 and 2.
void gfx_mesh_build();
// The rounded box with q segments per quarter circle, appended at the vertex and index
// counters (the indices offset by the vertices already there); 0 when it does not fit.
int32_t gfx_mesh_add_box(int32_t q);

// ---- buffers, targets and textures --------------------------------------------------------

extern GLuint gfx_mesh_vbo, gfx_mesh_ibo, gfx_instance_vbo;
extern GLuint gfx_shadow_tex, gfx_shadow_fbo;
// The shadow map of low graphics (GFX_SHADOW_SIZE_LOW square) and its framebuffer, made when
// the frame first draws with low graphics after start-up: a quarter of the depth the software
// renderer writes in the shadow pass. 0 names until then.
extern GLuint gfx_shadow_low_tex, gfx_shadow_low_fbo;
void gfx_shadow_low_target();
extern GLuint gfx_msaa_fbo, gfx_msaa_colour_rb, gfx_msaa_depth_rb;
extern GLuint gfx_resolve_fbo, gfx_resolve_colour, gfx_resolve_depth;
extern GLuint gfx_post_fbo, gfx_post_tex;
extern GLuint gfx_history_fbo[2], gfx_history_tex[2];
// Makes history 0, history 1 and the post target with their framebuffers, once; they serve
// the temporal accumulation of high graphics only, so start-up makes them when the setting
// is high and the frame makes them when the setting first turns high. 0 names until then.
void gfx_temporal_targets();
extern GLuint gfx_world_map_tex, gfx_cell_map_tex, gfx_fog_tex, gfx_battle_map_tex;
enum { GFX_SHADOW_SIZE = 2048, GFX_SHADOW_SIZE_LOW = 1024, GFX_MSAA_SAMPLES = 4 };

// A new 2D texture with float storage and no data, the given min filter, mag filter linear
// and clamp-to-edge wrapping.
GLuint gfx_texture(GLenum internal_format, GLsizei width, GLsizei height, GLenum format, GLenum min_filter);

// A single-channel image the real-time modes hand to the frame (the factory's 64 x 64 wall
// image): width x height bytes, row by row, uploaded as a luminance texture (the shaders read
// its red channel) with byte row alignment, nearest filtering both ways and clamped edges, and
// unbound after. *name 0 makes the texture first (a failed make leaves it 0); a later call
// uploads into the same one. Returns *name. Needs the GL context.
uint32_t gfx_luminance_texture(uint32_t* name, const uint8_t* pixels, int32_t width, int32_t height);

// ---- the culling switches (read once at start) --------------------------------------------
// [0] level of detail, [1] back-face culling, [2] back-face culling in the shadow pass,
// [3] frustum test, [4] occlusion test, [5] any of [0], [1], [3].
extern int32_t gfx_switches[6];
// Seconds gfx_init spent building the shader programs (the driver's compiler), for the
// start-up line of the log.
extern double gfx_init_shader_seconds;
// Seconds gfx_init spent making the render targets (mostly the driver clearing their memory)
// and the glyph atlas (waiting for its glyphs, the upload and the driver's first mipmaps).
extern double gfx_init_target_seconds, gfx_init_atlas_seconds;
void gfx_read_switches();
// The variable exists with a non-empty value.
int32_t gfx_env_switch_set(const char* name);

// ---- per frame ------------------------------------------------------------------------------

// Draws the frame: the 3D passes and then the interface of the current state.
void gfx_frame();
// Frames left before the temporal history is used again (2 restarts it).
extern int32_t gfx_reset_frames;
// Projects a world point with the jittered view-projection to window pixels (y down); 0 when
// its clip w is below 0.1, and the outputs are then left alone.
int32_t gfx_project(Vec3 p, float* sx, float* sy);
