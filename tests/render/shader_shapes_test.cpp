// The shape stage of the renderer's shaders, with GL (Mesa on the test display): every program
// and variant that uses the vertex stage compiles and links, and the deformed mesh is read back
// through transform feedback to check the shapes where they are exact: lathe rings against the
// profile table typed here, octagon sections, rock, hull, heads, static meshes, draped boxes,
// and that every shape keeps its triangles facing outward. (That the shadow pass cuts out what
// the main pass cuts out is shown in pictures by the shader gallery.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "support/pictures.h"
#include "support/x_session.h"

namespace {

// Nine horizontal rings from the bottom pole (0) to the top pole (8), as fractions of the
// instance's half sizes. Both pole rings have zero radius, so the ring test must not divide by
// them.
struct LatheProfile {
  int32_t shape;
  // Superellipse exponent of the ring outline: 2 gives an ellipse, larger values a squarer
  // outline. The shapes tested as octagons are checked without it.
  float exponent;
  // The index is the latitude step of the mesh vertex, so reordering rings changes which vertices
  // are compared with which row.
  float rings[9][4];  // x radius, height, z radius, z offset
};

// The lathe bodies, shapes 60..84.
const LatheProfile kProfiles[25] = {
    {60, 2.15f, {{0, -1, 0, 0}, {0.74f, -0.98f, 0.8f, 0}, {0.96f, -0.8f, 0.98f, 0.06f},
         {1, -0.52f, 1, 0.1f}, {0.95f, -0.18f, 0.95f, 0.1f}, {0.85f, 0.18f, 0.86f, 0.04f},
         {0.74f, 0.54f, 0.78f, 0}, {0.7f, 0.94f, 0.74f, 0}, {0, 1, 0, 0}}},
    {61, 2.1f, {{0, -1, 0, 0}, {0.76f, -0.97f, 0.8f, 0}, {0.88f, -0.78f, 0.94f, -0.1f},
         {1, -0.46f, 1, -0.26f}, {0.95f, -0.14f, 0.96f, -0.24f}, {0.78f, 0.2f, 0.8f, -0.1f},
         {0.64f, 0.55f, 0.68f, 0}, {0.6f, 0.95f, 0.64f, 0.02f}, {0, 1, 0, 0}}},
    {62, 2, {{0, -1, 0, 0}, {0.78f, -0.94f, 0.78f, 0}, {0.99f, -0.68f, 0.99f, 0},
         {1, -0.38f, 1, 0}, {0.93f, -0.04f, 0.93f, 0}, {0.88f, 0.28f, 0.88f, 0},
         {0.82f, 0.6f, 0.82f, 0}, {0.74f, 0.94f, 0.74f, 0}, {0, 1, 0, 0}}},
    {63, 2, {{0, -1, 0, 0}, {0.74f, -0.95f, 0.74f, 0}, {0.94f, -0.72f, 0.94f, 0},
         {1, -0.42f, 1, 0}, {0.94f, -0.1f, 0.94f, 0}, {0.82f, 0.24f, 0.82f, 0},
         {0.7f, 0.58f, 0.7f, 0}, {0.62f, 0.95f, 0.62f, 0}, {0, 1, 0, 0}}},
    {64, 2.45f, {{0, -1, 0, 0}, {0.7f, -0.98f, 0.8f, 0}, {0.74f, -0.66f, 0.82f, 0.02f},
         {0.84f, -0.3f, 0.92f, 0.08f}, {0.95f, 0.04f, 1, 0.14f}, {1, 0.36f, 0.97f, 0.1f},
         {0.9f, 0.66f, 0.82f, -0.02f}, {0.52f, 0.9f, 0.54f, -0.1f}, {0, 1, 0, -0.1f}}},
    {65, 2.35f, {{0, -1, 0, 0}, {0.46f, -0.96f, 0.6f, 0}, {0.8f, -0.66f, 0.86f, -0.04f},
         {0.97f, -0.3f, 1, -0.08f}, {1, 0.06f, 0.98f, -0.06f}, {0.95f, 0.38f, 0.92f, 0},
         {0.88f, 0.7f, 0.88f, 0}, {0.86f, 0.98f, 0.86f, 0}, {0, 1, 0, 0}}},
    {66, 2.7f, {{0, -1, 0, 0}, {0.96f, -1, 0.97f, 0}, {1, -0.82f, 1, 0},
         {0.97f, -0.52f, 0.95f, -0.03f}, {0.86f, -0.2f, 0.78f, -0.18f}, {0.76f, 0.14f, 0.58f, -0.36f},
         {0.78f, 0.5f, 0.52f, -0.44f}, {0.82f, 0.96f, 0.54f, -0.46f}, {0, 1, 0, -0.46f}}},
    {67, 2.25f, {{0, -0.72f, 0, 0}, {0.93f, -0.72f, 0.93f, 0}, {1, -0.6f, 1, 0},
         {0.99f, -0.28f, 0.99f, 0}, {0.95f, 0.08f, 0.95f, 0}, {0.84f, 0.42f, 0.85f, 0},
         {0.64f, 0.71f, 0.66f, 0}, {0.36f, 0.92f, 0.38f, 0}, {0, 1, 0, 0}}},
    {68, 5, {{0, -1, 0, 0}, {0.8f, -0.99f, 0.7f, 0}, {0.93f, -0.84f, 1, 0},
         {1, -0.5f, 1, 0}, {1, -0.05f, 1, 0}, {0.98f, 0.4f, 1, 0},
         {0.84f, 0.76f, 1, 0}, {0.66f, 0.99f, 0.7f, 0}, {0, 1, 0, 0}}},
    {69, 2.6f, {{0, -0.5f, 0, 0}, {0.94f, -0.5f, 0.94f, 0}, {1, -0.36f, 1, 0},
         {0.98f, -0.06f, 0.98f, 0}, {0.9f, 0.26f, 0.91f, 0}, {0.76f, 0.54f, 0.79f, 0},
         {0.56f, 0.77f, 0.6f, 0}, {0.3f, 0.93f, 0.33f, 0}, {0, 1, 0, 0}}},
    {70, 4, {{0, -1, 0, 0}, {0.88f, -0.97f, 0.86f, 0}, {1, -0.8f, 1, 0},
         {1, -0.42f, 1, 0}, {0.97f, 0.02f, 0.96f, 0}, {0.93f, 0.42f, 0.88f, 0},
         {0.86f, 0.74f, 0.76f, 0}, {0.72f, 0.97f, 0.54f, 0}, {0, 1, 0, 0}}},
    {71, 2.3f, {{0, -1, 0, -0.8f}, {1, -1, 1, 0}, {0.97f, -0.78f, 0.95f, 0},
         {0.91f, -0.48f, 0.87f, 0}, {0.85f, -0.14f, 0.78f, 0}, {0.79f, 0.2f, 0.7f, 0},
         {0.73f, 0.54f, 0.66f, 0}, {0.6f, 0.86f, 0.62f, 0}, {0, 1, 0, -0.4f}}},
    {72, 5, {{0, -1, 0, 0}, {0.62f, -1, 0.66f, 0}, {0.84f, -0.72f, 0.86f, 0},
         {0.84f, -0.7f, 0.86f, 0}, {1, -0.1f, 1, 0}, {1, 0.3f, 1, 0},
         {0.82f, 0.74f, 0.8f, 0}, {0.58f, 1, 0.56f, 0}, {0, 1, 0, 0}}},
    {73, 4.5f, {{0, -1, 0, 0}, {0.6f, -1, 0.6f, 0}, {0.94f, -0.78f, 0.94f, 0},
         {1, -0.5f, 1, 0.05f}, {0.9f, 0, 0.92f, 0.05f}, {0.72f, 0.4f, 0.76f, 0},
         {0.72f, 0.46f, 0.76f, 0}, {0.56f, 1, 0.56f, 0}, {0, 1, 0, 0}}},
    {74, 4.5f, {{0, -1, 0, 0}, {0.5f, -1, 0.55f, 0.2f}, {0.74f, -0.62f, 0.8f, 0.16f},
         {0.94f, -0.2f, 0.98f, 0.05f}, {1, 0.06f, 1, 0}, {0.96f, 0.36f, 0.95f, -0.03f},
         {0.82f, 0.7f, 0.8f, -0.1f}, {0.6f, 1, 0.56f, -0.16f}, {0, 1, 0, -0.16f}}},
    {75, 2, {{0, -1, 0, 0}, {0.78f, -1, 0.78f, 0}, {1, -0.86f, 1, 0},
         {1, -0.4f, 1, 0}, {0.8f, -0.38f, 0.8f, 0}, {0.8f, 0.4f, 0.8f, 0},
         {1, 0.42f, 1, 0}, {0.92f, 1, 0.92f, 0}, {0, 1, 0, 0}}},
    {76, 2, {{0, -1, 0, 0}, {1, -1, 1, 0}, {0.994f, -0.52f, 0.994f, 0},
         {0.951f, -0.1f, 0.951f, 0}, {0.852f, 0.26f, 0.852f, 0}, {0.689f, 0.56f, 0.689f, 0},
         {0.46f, 0.8f, 0.46f, 0}, {0.229f, 0.94f, 0.229f, 0}, {0, 1, 0, 0}}},
    {77, 2, {{0, -1, 0, 0}, {1, -1, 1, 0}, {0.988f, -0.56f, 0.988f, 0},
         {0.925f, -0.16f, 0.925f, 0}, {0.793f, 0.2f, 0.793f, 0}, {0.589f, 0.52f, 0.589f, 0},
         {0.337f, 0.78f, 0.337f, 0}, {0.119f, 0.94f, 0.119f, 0}, {0, 1, 0, 0}}},
    {78, 2, {{0, -1, 0, 0}, {0.98f, -1, 0.98f, 0}, {0.994f, -0.7f, 0.994f, 0},
         {1, -0.35f, 1, 0}, {1, 0, 1, 0}, {1, 0.35f, 1, 0},
         {0.994f, 0.7f, 0.994f, 0}, {0.98f, 1, 0.98f, 0}, {0, 1, 0, 0}}},
    {79, 2.3f, {{0, -1, 0, 0.1f}, {1, -1, 1, 0.1f}, {1, -0.7f, 0.96f, 0.06f},
         {0.92f, -0.35f, 0.87f, -0.02f}, {0.82f, 0.05f, 0.77f, -0.12f}, {0.68f, 0.42f, 0.66f, -0.22f},
         {0.5f, 0.74f, 0.53f, -0.31f}, {0.28f, 0.96f, 0.36f, -0.4f}, {0, 1, 0, -0.42f}}},
    {80, 3.2f, {{0, -1, 0, 0}, {1, -1, 1, 0}, {1, -0.6f, 1, 0},
         {0.97f, -0.18f, 0.97f, -0.01f}, {0.9f, 0.22f, 0.88f, -0.03f}, {0.76f, 0.56f, 0.72f, -0.07f},
         {0.55f, 0.82f, 0.5f, -0.12f}, {0.3f, 0.97f, 0.26f, -0.16f}, {0, 1, 0, -0.16f}}},
    {81, 2, {{0, -1, 0, 0}, {0.7f, -1, 0.7f, 0}, {0.9f, -0.88f, 0.9f, 0},
         {1, -0.6f, 1, 0}, {1, -0.2f, 1, 0}, {0.93f, 0.2f, 0.93f, 0},
         {0.78f, 0.56f, 0.78f, 0}, {0.5f, 0.95f, 0.5f, 0}, {0, 1, 0, 0}}},
    {82, 2, {{0, -1, 0, 0}, {1, -1, 1, 0}, {1, -0.42f, 1, 0},
         {0.93f, -0.14f, 0.93f, 0}, {0.8f, 0.14f, 0.8f, 0}, {0.62f, 0.42f, 0.62f, 0},
         {0.42f, 0.72f, 0.42f, 0}, {0.28f, 1, 0.28f, 0}, {0, 1, 0, 0}}},
    {83, 2, {{0, -1, 0, 0}, {1, -1, 1, 0}, {1, -0.6f, 1, 0},
         {0.98f, -0.2f, 0.98f, 0}, {0.93f, 0.1f, 0.93f, 0}, {0.84f, 0.4f, 0.84f, 0},
         {0.7f, 0.7f, 0.7f, 0}, {0.5f, 1, 0.5f, 0}, {0, 1, 0, 0}}},
    {84, 2, {{0, -1, 0, 0}, {0.97f, -1, 0.97f, 0}, {1, -0.6f, 1, 0},
         {1, -0.3f, 1, 0}, {1, 0, 1, 0}, {1, 0.3f, 1, 0},
         {1, 0.6f, 1, 0}, {0.97f, 1, 0.97f, 0}, {0, 1, 0, 0}}},};

}  // namespace

// ---- the programs ------------------------------------------------------------------------

TEST(ShaderShapes, MainShadowAndVariantProgramsBuildUnderMesa) {
  XDisplay display;
  // A machine without a display skips; a failure after this point counts as a real one.
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_gl_window(display, "shader shapes"), "");
  ASSERT_EQ(gfx_unpack_shaders(), 1);
  const char* vertex = gfx_source(GFX_SRC_MAIN_VERTEX);
  struct Case {
    const char* name;
    const char* fragment;  // nullptr: the main fragment with the defines
    // Text inserted into the main fragment source when fragment is null; null itself when a
    // complete fragment is given.
    const char* defines;
  } cases[] = {
      {"main", gfx_source(GFX_SRC_MAIN_FRAGMENT), nullptr},
      {"shadow", gfx_source(GFX_SRC_SHADOW_FRAGMENT), nullptr},
      {"UF", nullptr, "#define UF\n"},
      {"UF+PK", nullptr, "#define UF\n#define PK\n"},
  };
  for (const Case& c : cases) {
    // Build errors are reported through this global, so it is cleared for each case; otherwise one
    // failing program would also fail the ones after it.
    gfx_error_text = nullptr;
    GLuint program = 0;
    if (c.fragment) {
      program = gfx_build_program(vertex, c.fragment);
    } else {
      // A failing variant falls back quietly in the game; here its own log is wanted.
      static char text[GFX_VARIANT_MAX + 1];
      // The static buffer is reused by each variant, so it must be compiled before the next pass
      // overwrites it. A negative result stops the test, as there would be no complete text to
      // build.
      ASSERT_GE(gfx_insert_defines(gfx_source(GFX_SRC_MAIN_FRAGMENT), c.defines, text, sizeof text), 0);
      program = gfx_build_program(vertex, text);
    }
    // Both signals are checked: no error text was left, and GL itself reports the program as
    // linked.
    EXPECT_EQ(gfx_error_text, nullptr) << c.name << ": " << gfx_error_text;
    EXPECT_EQ(test_program_linked(program), 1) << c.name;
  }
  gfx_error_text = nullptr;
}

// ---- the shapes, read back ---------------------------------------------------------------

namespace {

// Types for the transform feedback entry points, which Probe looks up by name at run time instead
// of taking them from the gfx_gl table.
typedef void (*TfVaryingsFn)(GLuint, GLsizei, const GLchar* const*, GLenum);
typedef void (*TfBeginFn)(GLenum);
typedef void (*TfEndFn)(void);
typedef void (*BindBufferBaseFn)(GLenum, GLuint, GLuint);
typedef void (*GetBufferSubDataFn)(GLenum, GLintptr, GLsizeiptr, void*);

// GL's own values for these constants. The same kPoints goes to both the begin call and the draw,
// which GL requires to agree.
enum : GLenum {
  kPoints = 0x0000,
  kInterleavedAttribs = 0x8C8C,
  kRasterizerDiscard = 0x8C89,
  kFeedbackBuffer = 0x8C8E,
};

struct V3 {
  float x, y, z;
};
V3 v3(const float* f) { return {f[0], f[1], f[2]}; }
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// The order of the arguments sets the sign: x cross y gives +z, y cross x gives -z. The winding
// checks depend on this.
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float len(V3 a) { return std::sqrt(dot(a, a)); }

// What the vertex stage put out for one mesh vertex.
struct Out {
  // The order matches the capture names given in Probe::init, three floats each, so one vertex
  // takes twelve floats. Changing one list without the other mixes up the vectors.
  V3 p, nn, lp, ln;
};

// The vertex stage of the main program with its outputs captured, and the level-0 box mesh.
struct Probe {
  // The three buffers are created once in init and refilled by each run, so a result has to be
  // copied out before the next run, which run does.
  GLuint program = 0, mesh = 0, instance = 0, feedback = 0;
  TfBeginFn begin = nullptr;
  TfEndFn end = nullptr;
  BindBufferBaseFn bind_base = nullptr;
  GetBufferSubDataFn read = nullptr;
  // The first three floats are the vertex's direction on the unit sphere, the last three its box
  // corner as signs of -1 or 1. The tests use the first for latitudes and the second for corners.
  std::vector<float> box;  // the level-0 vertices, six floats each
  // Indices into box, and equally into what run returns for box, because run gives one result per
  // vertex in the same order.
  std::vector<uint16_t> triangles;

  // Returns an empty string on success, otherwise the reason. It needs a current GL context and
  // unpacked shader text, so Session calls it last.
  std::string init() {
    TfVaryingsFn varyings = (TfVaryingsFn)plat_gl_proc("glTransformFeedbackVaryings");
    begin = (TfBeginFn)plat_gl_proc("glBeginTransformFeedback");
    end = (TfEndFn)plat_gl_proc("glEndTransformFeedback");
    bind_base = (BindBufferBaseFn)plat_gl_proc("glBindBufferBase");
    read = (GetBufferSubDataFn)plat_gl_proc("glGetBufferSubData");
    if (!varyings || !begin || !end || !bind_base || !read) return "no transform feedback";
    gfx_error_text = nullptr;
    // The fragment stage never executes here, since run discards rasterization; it is there to
    // complete the program.
    program = gfx_build_program(gfx_source(GFX_SRC_MAIN_VERTEX), gfx_source(GFX_SRC_SHADOW_FRAGMENT));
    if (gfx_error_text) return gfx_error_text;
    const GLchar* names[4] = {"P", "Nn", "Lp", "Ln"};
    // The capture list takes effect at the next link, so the program that was just built has to be
    // linked a second time. Without that, the feedback would have nothing to record.
    varyings(program, 4, names, kInterleavedAttribs);
    gfx_gl.LinkProgram(program);
    if (!test_program_linked(program)) return "relink with feedback failed";
    gfx_mesh_build();
    box.assign(gfx_mesh_vertices, gfx_mesh_vertices + 200 * GFX_VERTEX_FLOATS);
    triangles.assign(gfx_mesh_indices + gfx_lod_first[0], gfx_mesh_indices + gfx_lod_first[0] + gfx_lod_count[0]);
    // Every later use of triangles indexes a 200-entry result without a bounds check, so an index
    // of 200 or more is refused here.
    for (uint16_t i : triangles) {
      if (i >= 200) return "level 0 is not the first 200 vertices";
    }
    gfx_gl.GenBuffers(1, &mesh);
    gfx_gl.GenBuffers(1, &instance);
    gfx_gl.GenBuffers(1, &feedback);
    return "";
  }

  // Runs the vertex stage over the vertices (six floats each) for one instance.
  std::vector<Out> run(const Instance& inst, const std::vector<float>& vertices) {
    int32_t count = (int32_t)(vertices.size() / 6);
    gfx_gl.UseProgram(program);
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    gfx_gl.UniformMatrix4fv(gfx_gl.GetUniformLocation(program, "V"), 1, 0, identity);
    gfx_gl.Uniform1i(gfx_gl.GetUniformLocation(program, "Mc"), 0);
    gfx_gl.BindBuffer(GL_ARRAY_BUFFER, mesh);
    gfx_gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(vertices.size() * 4), vertices.data(), GL_STATIC_DRAW);
    // Attributes 0 and 1 are the two halves of a vertex, at bytes 0 and 12 of a 24-byte stride.
    // Divisor 0 advances them per vertex.
    for (GLuint a = 0; a < 2; a++) {
      gfx_gl.EnableVertexAttribArray(a);
      gfx_gl.VertexAttribPointer(a, 3, GL_FLOAT, 0, 24, (const void*)(uintptr_t)(a * 12));
      gfx_gl.VertexAttribDivisor(a, 0);
    }
    gfx_gl.BindBuffer(GL_ARRAY_BUFFER, instance);
    gfx_gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)sizeof inst, &inst, GL_STATIC_DRAW);
    // Attributes 2 to 7 read six groups of four floats from the start of Instance, at bytes 0, 16
    // and so on up to 80. Divisor 1 advances them per instance, so all vertices of the draw see
    // the same record.
    for (GLuint a = 2; a < 8; a++) {
      gfx_gl.EnableVertexAttribArray(a);
      gfx_gl.VertexAttribPointer(a, 4, GL_FLOAT, 0, (GLsizei)sizeof(Instance), (const void*)(uintptr_t)((a - 2) * 16));
      gfx_gl.VertexAttribDivisor(a, 1);
    }
    // The filler is far from any expected coordinate, so if the read back fails the checks fail
    // loudly instead of comparing plausible zeros.
    std::vector<float> got((size_t)count * 12, -12345.0f);
    gfx_gl.BindBuffer(kFeedbackBuffer, feedback);
    // Room for exactly one record per vertex: twelve floats are 48 bytes, so the 200 box vertices
    // need 9600. Feedback does not write past the end of its buffer.
    gfx_gl.BufferData(kFeedbackBuffer, (GLsizeiptr)(got.size() * 4), nullptr, GL_STREAM_DRAW);
    // Interleaved capture writes everything to indexed binding point 0; the plain bind above
    // serves the allocation and the read.
    bind_base(kFeedbackBuffer, 0, feedback);
    // Stops the pipeline after the vertex stage, so no pixels are drawn. It is global state and
    // has to be switched off again below, or later draws would show nothing.
    gfx_gl11.Enable(kRasterizerDiscard);
    // With points each vertex is captured once and in order. Captured as triangles, shared
    // vertices would appear once per corner and the indices in triangles would no longer fit.
    begin(kPoints);
    gfx_gl11.DrawArrays(kPoints, 0, count);
    end();
    gfx_gl11.Disable(kRasterizerDiscard);
    read(kFeedbackBuffer, 0, (GLsizeiptr)(got.size() * 4), got.data());
    std::vector<Out> out((size_t)count);
    for (int32_t i = 0; i < count; i++) {
      const float* f = &got[(size_t)i * 12];
      out[(size_t)i] = {v3(f), v3(f + 3), v3(f + 6), v3(f + 9)};
    }
    return out;
  }
};

// One instance at (1, 2, 3) with identity axes.
Instance make_instance(float shape, V3 half, float rounding, int32_t material, float seed, float alpha = 1.0f) {
  Instance in;
  // The slots not set below, such as the off-diagonal axes, must be zero because the whole struct
  // is uploaded.
  std::memset(&in, 0, sizeof in);
  // r0, r1 and r2 are the rows of a three by four transform: the axes in the first three columns
  // and the position in the fourth. The position must stay equal to kOrigin.
  in.r0[0] = 1.0f;
  in.r0[3] = 1.0f;
  in.r1[1] = 1.0f;
  in.r1[3] = 2.0f;
  in.r2[2] = 1.0f;
  in.r2[3] = 3.0f;
  in.ih[0] = half.x;
  in.ih[1] = half.y;
  in.ih[2] = half.z;
  in.ih[3] = rounding;
  in.ic[0] = in.ic[1] = in.ic[2] = 0.5f;
  in.ic[3] = (float)material;
  in.ie[1] = shape;
  in.ie[2] = alpha;
  in.ie[3] = seed;
  return in;
}

// With identity axes, subtracting this from an output position gives the offset in the shape's own
// frame. It must match the position in make_instance.
const V3 kOrigin = {1.0f, 2.0f, 3.0f};

// Six times the signed volume the triangles enclose, and the share of the triangles (with an
// area) whose winding agrees with the normals the vertex stage gave their corners.
void surface_facts(const Probe& probe, const std::vector<Out>& out, float* volume, float* agree) {
  double v = 0.0;
  // When no triangle has an area, the share is reported as 0, so a collapsed shape fails the check
  // and nothing is divided by zero.
  int32_t counted = 0, good = 0;
  for (size_t t = 0; t + 2 < probe.triangles.size(); t += 3) {
    const Out& a = out[probe.triangles[t]];
    const Out& b = out[probe.triangles[t + 1]];
    const Out& c = out[probe.triangles[t + 2]];
    V3 pa = sub(a.p, kOrigin), pb = sub(b.p, kOrigin), pc = sub(c.p, kOrigin);
    V3 face = cross(sub(pb, pa), sub(pc, pa));
    v += dot(pa, cross(pb, pc));
    // Triangles squeezed to a line or point, as where a ring closes to a pole, have no usable face
    // direction and would count as noise. The length here is twice the area.
    if (len(face) < 1e-6f) continue;
    counted++;
    // The sum of the corner normals points the same way as their average, so it need not be
    // normalized for a sign test.
    if (dot(face, add(add(a.nn, b.nn), c.nn)) > 0.0f) good++;
  }
  *volume = (float)v;
  *agree = counted ? (float)good / (float)counted : 0.0f;
}

// One window, context and probe per test. An empty why means everything is ready; tests look at
// the display first, so a missing one skips while any other reason fails.
struct Session {
  XDisplay display;
  Probe probe;
  std::string why;
  // Each step runs only if the one before left why empty: the context must exist before the
  // shaders are unpacked, and both before the probe compiles them.
  Session() {
    if (!display.usable()) {
      why = "no DISPLAY";
      return;
    }
    why = test_open_gl_window(display, "shader shapes");
    if (why.empty() && gfx_unpack_shaders() != 1) why = "no shader text";
    if (why.empty()) why = probe.init();
  }
};

}  // namespace

// Deforms the same box mesh into each shape and compares the sign of its enclosed volume with that
// of the plain box, then compares the face windings with the output normals. The two catch
// different mistakes: a mirrored shape, and normals that point the wrong way on a correct shape.
TEST(ShaderShapes, EveryShapeEnclosesItsVolumeWithOutwardNormals) {
  Session s;
  if (!s.display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(s.why, "");
  // The plain box fixes which way round the mesh's triangles run.
  float box_volume = 0.0f, box_agree = 0.0f;
  surface_facts(s.probe, s.probe.run(make_instance(0.0f, {0.5f, 0.4f, 0.3f}, 0.1f, 4, 0.0f), s.probe.box), &box_volume,
                &box_agree);
  // The box is the reference for all cases below, so the test stops if its own normals disagree
  // with its winding or it encloses nothing.
  ASSERT_GT(box_agree, 0.99f);
  ASSERT_NE(box_volume, 0.0f);
  struct Case {
    float shape;
    float seed;
    int32_t material;
  } cases[] = {
      // tapers, ghost, cylinder
      {-0.3f, 0, 4}, {0.5f, 0, 4}, {85.0f, 0, 4}, {86.0f, 0, 4},
      // rocks (the last with a water line), hood, hair caps, crown
      {88.0f, 0, 12}, {88.0f, 57, 12}, {88.0f, 1234, 12}, {90.0f, 0, 6}, {91.0f, 7, 26}, {91.0f, 16, 26},
      {91.0f, 65600, 26}, {92.0f, 3, 21},
      // the four hull styles, fog puff, leaf card, ellipsoid, heads, draped box
      {93.5f, 0, 28}, {93.5f, 1, 28}, {93.5f, 2, 28}, {93.5f, 3, 28}, {94.0f, 0, 5}, {95.0f, 0, 23}, {96.0f, 0, 4},
      {97.0f, 0, 25}, {97.0f, 65536 + 300, 25}, {99.0f, 0, 12}};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Adds the lathe bodies to the hand-picked cases, so they pass through the same loop.
  for (int32_t k = 60; k <= 84; k++) all.push_back({(float)k, 0, 4});
  for (const Case& c : all) {
    // A large alpha keeps the crown's height clip out of the way.
    Instance in = make_instance(c.shape, {0.5f, 0.4f, 0.3f}, 0.1f, c.material, c.seed, 100.0f);
    // This shape takes four ground heights from r1 in place of a transform row. Equal heights of 2
    // give level ground; the row left by make_instance, 0, 1, 0, 2, would be read as a slope.
    if (c.shape == 99.0f) in.r1[0] = in.r1[1] = in.r1[2] = in.r1[3] = 2.0f;
    float volume = 0.0f, agree = 0.0f;
    surface_facts(s.probe, s.probe.run(in, s.probe.box), &volume, &agree);
    // The product is positive only when both volumes have the same sign, so a shape flattened to
    // zero volume fails as well.
    EXPECT_GT(volume * box_volume, 0.0f) << "shape " << c.shape << " seed " << c.seed << " is inside out";
    EXPECT_GT(agree, 0.95f) << "shape " << c.shape << " seed " << c.seed << ": normals against the winding";
  }
}

TEST(ShaderShapes, LatheRingsFollowTheProfilesAndOctagonsKeepTheirCorners) {
  Session s;
  if (!s.display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(s.why, "");
  // Three different half sizes, so an axis scaled by the wrong one shows up as an error.
  const V3 h = {0.7f, 1.3f, 0.9f};
  for (int32_t k = 0; k < 25; k++) {
    const LatheProfile& prof = kProfiles[k];
    std::vector<Out> out = s.probe.run(make_instance((float)prof.shape, h, 0.0f, 4, 0.0f), s.probe.box);
    // Indices 12 to 14 are shapes 72 to 74, and 22 to 24 are shapes 82 to 84.
    bool octagon = (k >= 12 && k <= 14) || k >= 22;
    // Where a corner lies along a side, as a fraction of the half width: the corners are at (1,
    // cut) and (cut, 1). The value 0.4142 is about the square root of 2 minus 1, which makes a
    // regular octagon; 0.62 trims the corners less.
    float cut = k >= 22 ? 0.4142f : 0.62f;
    bool corner_hit = false;
    for (size_t v = 0; v < out.size(); v++) {
      const float* n = &s.probe.box[v * 6];
      // Rounding can leave a unit component slightly beyond 1, where asin returns NaN, hence the
      // clamp.
      float lat = std::asin(std::fmax(-1.0f, std::fmin(1.0f, n[1])));
      // Rounds the latitude to the nearest of nine rings spaced pi/8 apart. The bottom pole gives
      // -4 + 4.5 = 0.5, so ring 0; the equator 4.5, ring 4; the top pole 8.5, ring 8. The half
      // keeps each ring away from a floor boundary.
      int32_t ring = (int32_t)std::floor(lat * 8.0f / 3.14159265f + 4.5f);
      ASSERT_GE(ring, 0);
      ASSERT_LE(ring, 8);
      const float* r = prof.rings[ring];
      V3 lp = sub(out[v].p, kOrigin);
      V3 unit = {lp.x / h.x, lp.y / h.y, lp.z / h.z};
      // A pole ring closes to a single line in x, and its normal points straight down or up. The z
      // position is left out because some profiles shift their poles along z.
      if (ring == 0 || ring == 8) {
        EXPECT_NEAR(unit.x, 0.0f, 1e-5f) << prof.shape;
        EXPECT_NEAR(out[v].nn.y, ring == 0 ? -1.0f : 1.0f, 1e-5f) << prof.shape << " pole normal";
      }
      // Comes after the pole check, so shapes 67, 68 and 71 are still held to that one.
      if (k == 7 || k == 8 || k == 11) continue;  // neck, bent plate and blade reshape the rings
      EXPECT_NEAR(unit.y, r[1], 1e-5f) << prof.shape << " ring " << ring;
      // The pole radii are zero and would be divisors on the next line.
      if (ring == 0 || ring == 8) continue;
      // Brings the ring to unit size, taking the z offset off before dividing. For shape 60, ring
      // 4, a z of 1.05 becomes (1.05 - 0.1) / 0.95 = 1.
      float sx = unit.x / r[0], sz = (unit.z - r[3]) / r[2];
      if (octagon) {
        // Equals 1 exactly on the octagon's outline: the first two terms are the straight sides,
        // the third the diagonal ones. With a cut of 0.62, the corner (1, 0.62) gives 1 and 1.62 /
        // 1.62, and the diagonal point (0.81, 0.81) gives 1.62 / 1.62 too.
        float edge = std::fmax(std::fmax(std::fabs(sx), std::fabs(sz)), (std::fabs(sx) + std::fabs(sz)) / (1.0f + cut));
        EXPECT_NEAR(edge, 1.0f, 1e-4f) << prof.shape << " ring " << ring << " off the octagon";
        // Lying on the outline is not enough: if no vertex sat on a corner, the triangles would
        // cut straight across it. One vertex with its larger coordinate at 1 and its smaller at
        // cut proves the corner is kept.
        if (std::fabs(std::fmax(std::fabs(sx), std::fabs(sz)) - 1.0f) < 1e-4f &&
            std::fabs(std::fmin(std::fabs(sx), std::fabs(sz)) - cut) < 1e-3f) {
          corner_hit = true;
        }
      } else {
        // The superellipse |x|^E + |z|^E = 1 at the angle of the mesh direction.
        // The ring's float noise (sin of pi) counts as 0.
        float l = std::sqrt(n[0] * n[0] + n[2] * n[2]);
        // Matters because the power below magnifies tiny values: a sine of about 9e-8 raised to
        // 0.5, for exponent 4, becomes about 3e-4 and exceeds the tolerance.
        float ca = std::fabs(n[0] / l) < 1e-5f ? 0.0f : n[0] / l;
        float sa = std::fabs(n[2] / l) < 1e-5f ? 0.0f : n[2] / l;
        // Raising the cosine and sine to 2/E makes their E-th powers add up to 1. For E = 4 at 45
        // degrees, 0.7071 to the 0.5 is 0.8409, whose fourth power is 0.5, for each of the two.
        float x = 2.0f / prof.exponent;
        // The power is taken of the magnitude, since a negative base with a fractional exponent
        // gives NaN; copysign then puts the vertex back in its quadrant.
        float wx = std::copysign(std::pow(std::fabs(ca), x), ca);
        float wz = std::copysign(std::pow(std::fabs(sa), x), sa);
        EXPECT_NEAR(sx, wx, 2e-4f) << prof.shape << " ring " << ring;
        EXPECT_NEAR(sz, wz, 2e-4f) << prof.shape << " ring " << ring;
      }
    }
    if (octagon) {
      EXPECT_TRUE(corner_hit) << prof.shape << ": no vertex on an octagon corner";
    }
  }
}

TEST(ShaderShapes, RockHullAndHeadFollowTheirRules) {
  Session s;
  if (!s.display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(s.why, "");
  const V3 h = {0.6f, 0.5f, 0.8f};
  // Rock: the hundreds of the seed are the race's water line, not the shape; a flat underside.
  std::vector<Out> rock = s.probe.run(make_instance(88.0f, h, 0.0f, 12, 34.0f), s.probe.box);
  // 1234 and 34 share their last two digits, so the two rocks must match; 35 on the next line must
  // not.
  std::vector<Out> wet = s.probe.run(make_instance(88.0f, h, 0.0f, 12, 1234.0f), s.probe.box);
  std::vector<Out> other = s.probe.run(make_instance(88.0f, h, 0.0f, 12, 35.0f), s.probe.box);
  bool floor_seen = false, differs = false;
  for (size_t v = 0; v < rock.size(); v++) {
    V3 lp = sub(rock[v].p, kOrigin);
    EXPECT_NEAR(wet[v].p.x, rock[v].p.x, 1e-5f);
    EXPECT_NEAR(wet[v].p.y, rock[v].p.y, 1e-5f);
    // No vertex may go below 0.7 of the half height, which is -0.35 here.
    EXPECT_GE(lp.y, -0.7f * h.y - 1e-5f);
    // At least one vertex must lie on that level, otherwise a rock that never reached down to it
    // would pass too.
    if (std::fabs(lp.y + 0.7f * h.y) < 1e-5f) floor_seen = true;
    EXPECT_LE(len({lp.x / h.x, lp.y / h.y, lp.z / h.z}), 1.6f + 1e-4f);
    // One vertex moved by more than 0.001 is enough, as two seeds may well agree in places such as
    // the flat underside.
    if (len(sub(other[v].p, rock[v].p)) > 1e-3f) differs = true;
  }
  EXPECT_TRUE(floor_seen);
  EXPECT_TRUE(differs) << "seed 35 gave the rock of seed 34";

  // Hull: style 3 is style 2; the stern is a flat face at -z, the bow closes to the stem, and
  // each side mirrors the other.
  std::vector<Out> hulls[4];
  for (int32_t st = 0; st < 4; st++) {
    // Seeds 8 to 11 must act as styles 0 to 3, so the style is expected from the low part of the
    // seed. All four are built first because style 3 is later compared with style 2.
    hulls[st] = s.probe.run(make_instance(93.5f, h, 0.0f, 28, (float)(8 + st)), s.probe.box);
  }
  for (int32_t st = 0; st < 4; st++) {
    const std::vector<Out>& hull = hulls[st];
    for (size_t v = 0; v < hull.size(); v++) {
      const float* n = &s.probe.box[v * 6];
      V3 lp = sub(hull[v].p, kOrigin);
      // The mesh's vertical direction becomes the hull's length: t runs from -1 at the stern pole
      // to 1 at the bow pole. Its rings are 0.25 apart, so t < -0.74 takes in the two rearmost, at
      // -1 and -0.75.
      float t = std::asin(std::fmax(-1.0f, std::fmin(1.0f, n[1]))) / 1.5707963f;
      if (t < -0.74f) {
        EXPECT_NEAR(lp.z, -h.z, 1e-5f) << "style " << st;
      }
      if (t > 0.999f) {
        EXPECT_NEAR(lp.x, 0.0f, 1e-5f) << "style " << st;
      }
      EXPECT_LE(std::fabs(lp.x), h.x + 1e-5f);
      EXPECT_LE(std::fabs(lp.y), h.y + 1e-5f);
      bool mirrored = false;
      // Looks for a partner with opposite x and equal y and z among all vertices, because the mesh
      // order does not pair the sides. A vertex on the centre line is its own partner.
      for (const Out& o : hull) {
        V3 m = sub(o.p, kOrigin);
        if (std::fabs(m.x + lp.x) < 1e-4f && std::fabs(m.y - lp.y) < 1e-4f && std::fabs(m.z - lp.z) < 1e-4f) {
          mirrored = true;
        }
      }
      EXPECT_TRUE(mirrored) << "style " << st << " vertex " << v;
      if (st == 3) {
        EXPECT_NEAR(len(sub(hull[v].p, hulls[2][v].p)), 0.0f, 1e-6f);
      }
    }
  }

  // Heads: the chin floor by sex, the hair cap 0.002 outside the head of the same seed, and a
  // little more on top for male style 1.
  const V3 hh = {0.09f, 0.112f, 0.101f};
  struct HeadCase {
    // Adding 65536 selects the other sex: the expected floor goes from 0.80 to 0.82, and seed 16
    // loses its extra lift.
    float seed;
    // Depth of the chin as a fraction of the half height: 0.80 of 0.112 puts the lowest point at
    // -0.0896.
    float floor;
    float top_lift;  // extra height of the cap's top over the 0.002
  } heads[] = {
      {300.0f, 0.80f, 0.0f}, {65536.0f + 300.0f, 0.82f, 0.0f}, {16.0f, 0.80f, 0.006f}, {65536.0f + 16.0f, 0.82f, 0.0f}};
  for (const HeadCase& hc : heads) {
    std::vector<Out> head = s.probe.run(make_instance(97.0f, hh, 0.0f, 25, hc.seed), s.probe.box);
    // Same half sizes, seed and mesh as the head, so vertex v of the cap lies over vertex v of the
    // head and their distance is the gap.
    std::vector<Out> cap = s.probe.run(make_instance(91.0f, hh, 0.0f, 26, hc.seed), s.probe.box);
    float lowest = 1.0f;
    for (size_t v = 0; v < head.size(); v++) {
      const float* n = &s.probe.box[v * 6];
      V3 lp = sub(head[v].p, kOrigin);
      lowest = std::fmin(lowest, lp.y);
      float lift = len(sub(cap[v].p, head[v].p));
      // The top pole alone carries the full lift, 0.002 + 0.006 = 0.008 for seed 16. Other
      // vertices are held to 0.002 only in the cases without extra lift.
      if (n[1] > 0.999f) {
        EXPECT_NEAR(lift, 0.002f + hc.top_lift, 1e-5f) << hc.seed;
      } else if (hc.top_lift == 0.0f) {
        EXPECT_NEAR(lift, 0.002f, 1e-5f) << hc.seed;
      }
      EXPECT_GT(dot(head[v].nn, {n[0], n[1], n[2]}), 0.0f) << hc.seed << " normal turned in at " << v;
    }
    // Equality, not just a bound: the chin has to reach the floor and may not pass it.
    EXPECT_NEAR(lowest, -hc.floor * hh.y, 1e-5f) << hc.seed;
  }
}

TEST(ShaderShapes, StaticMeshesDrapedBoxTaperAndCrownClip) {
  Session s;
  if (!s.display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(s.why, "");
  // Race water: x and z in thousandths, height and turbulence packed in the fifth float.
  struct Water {
    // Heights are multiples of 1/8, the step of the packing, so they come back without rounding
    // loss.
    float height;
    // Takes the range 0 to 15, since it shares a number with the height, whose steps are 16
    // thousandths.
    int32_t turbulence;
  } waters[] = {{3.25f, 13}, {-2.5f, 4}, {0.0f, 0}, {17.875f, 15}};
  for (const Water& w : waters) {
    // Counted in thousandths, this is (height * 8 + 512) * 16 + turbulence. Height 3.25 gives 26 +
    // 512 = 538, and turbulence 13 makes it 8621, stored as 8.621. The 512 keeps negative heights
    // positive: -2.5 becomes 492.
    float packed = std::floor(w.height * 8.0f + 512.5f) * 0.016f + (float)w.turbulence * 0.001f;
    std::vector<float> vertex = {-0.6f, 9.5f, 40.0f, 0.0123f, packed, -0.0456f};
    Instance in = make_instance(89.0f, {1000.0f, 1000.0f, 1000.0f}, 0.0f, 20, 50.0f);
    Out o = s.probe.run(in, vertex)[0];
    EXPECT_NEAR(o.p.x, 12.3f + 1.0f, 1e-3f);
    EXPECT_NEAR(o.p.y, w.height + 2.0f, 1e-4f);
    EXPECT_NEAR(o.p.z, -45.6f + 3.0f, 1e-3f);
    // The turbulence comes back through the x of the local normal, in thousandths, so 13 is
    // expected as 0.013.
    EXPECT_NEAR(o.ln.x, 0.001f * (float)w.turbulence, 1e-6f) << w.height;
    // The vertex's first three floats are far from a unit vector pointing up, so this holds only
    // if they are not taken as the normal.
    EXPECT_NEAR(o.nn.y, 1.0f, 1e-6f);
  }
  // Banks and the relief (shape 98) and the air-combat terrain (material 32): the position in
  // thousandths, the normal scaled by the shade, which survives in the local normal.
  struct Mesh {
    float shape;
    int32_t material;
  } meshes[] = {{98.0f, 12}, {98.0f, 1}, {1.0f, 32}};
  for (const Mesh& m : meshes) {
    // The first three floats are a normal scaled to a length of about 2.45. The position of 12.3,
    // 4.5, -6.7 plus the instance's 1, 2, 3 gives the values expected below.
    std::vector<float> vertex = {0.3f, 2.4f, -0.4f, 0.0123f, 0.0045f, -0.0067f};
    Out o = s.probe.run(make_instance(m.shape, {1000.0f, 1000.0f, 1000.0f}, 1.0f, m.material, 1.0f), vertex)[0];
    EXPECT_NEAR(o.p.x, 13.3f, 1e-3f) << m.shape;
    EXPECT_NEAR(o.p.y, 6.5f, 1e-3f) << m.shape;
    EXPECT_NEAR(o.p.z, -3.7f, 1e-3f) << m.shape;
    // Compares lengths, so normalizing the local normal on the way would lose the shade and fail
    // here.
    EXPECT_NEAR(len(o.ln), len({0.3f, 2.4f, -0.4f}), 1e-5f) << m.shape;
  }
  // Draped box: the top corners sit on the four ground heights, the top normal leans with the
  // corner triangle's plane.
  Instance drape = make_instance(99.0f, {0.5f, 0.2f, 0.5f}, 0.0f, 12, 0.0f);
  const float ground[4] = {1.0f, 2.0f, 3.0f, 5.0f};  // x0 z0, x1 z0, x0 z1, x1 z1
  // Replaces the whole row, including the position's y, so these are world heights and the
  // instance's 2 is not added to them.
  std::memcpy(drape.r1, ground, sizeof ground);
  std::vector<Out> dr = s.probe.run(drape, s.probe.box);
  for (size_t v = 0; v < dr.size(); v++) {
    const float* n = &s.probe.box[v * 6];
    const float* g = n + 3;
    // Bit 0 is the x side and bit 1 the z side, matching the order of ground: x1 z1 is 3, with
    // height 5.
    int32_t corner = (g[0] > 0 ? 1 : 0) + (g[2] > 0 ? 2 : 0);
    if (g[1] > 0) {
      EXPECT_NEAR(dr[v].p.y, ground[corner], 1e-5f) << v;
    } else {
      // The underside follows the ground as well, lower by the full height of the box, twice the
      // half height of 0.2.
      EXPECT_NEAR(dr[v].p.y, ground[corner] - 0.4f, 1e-5f) << v;
    }
    EXPECT_NEAR(dr[v].p.x, 1.0f + 0.5f * g[0], 1e-5f);
    if (n[1] > 0.999f && corner == 1) {
      // Corner (1, 0) lies in the triangle (0, 0), (1, 0), (1, 1): rises 1 along x and 3 along z.
      float k = 1.0f / std::sqrt(11.0f);
      EXPECT_NEAR(dr[v].nn.x, -k, 1e-4f);
      EXPECT_NEAR(dr[v].nn.y, k, 1e-4f);
      EXPECT_NEAR(dr[v].nn.z, -3.0f * k, 1e-4f);
    }
  }
  // Taper -0.5: the top half as wide as the middle, the bottom half again as wide.
  std::vector<Out> taper = s.probe.run(make_instance(-0.5f, {1.0f, 1.0f, 1.0f}, 0.0f, 4, 0.0f), s.probe.box);
  for (size_t v = 0; v < taper.size(); v++) {
    const float* g = &s.probe.box[v * 6 + 3];
    // The width factor is 1 plus the taper times the corner's y sign: 1 - 0.5 at the top and 1 +
    // 0.5 at the bottom. The absolute value covers both sides of the shape.
    EXPECT_NEAR(std::fabs(taper[v].p.x - 1.0f), g[1] > 0 ? 0.5f : 1.5f, 1e-5f);
  }
  // Crown: clipped in world height by its alpha slot.
  std::vector<Out> crown = s.probe.run(make_instance(92.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 21, 0.0f, 2.25f), s.probe.box);
  // The crown is centred at height 2 with a half height of 1, so a limit of 2.25 cuts through its
  // upper half, and the highest vertex has to sit on the limit itself.
  float top = -1e9f;
  for (const Out& o : crown) top = std::fmax(top, o.p.y);
  EXPECT_NEAR(top, 2.25f, 1e-5f);
}
