// OpenGL answered by empty functions, for the benchmarks of the CPU side of a frame: every entry
// point the renderer loads does nothing, so a frame costs what the game itself does before the
// driver and the GPU take over. The glGen* calls hand out names from 1 up, as a driver would, so
// that what the game keeps by texture name (the name plates, the atlas) is made once, not again
// every frame.
#pragma once
#include <cstdint>
#include <cstring>

#include "render/gfx.h"

namespace bench_gl {
inline intptr_t nothing() { return 0; }
inline const GLubyte* version(GLenum) { return (const GLubyte*)"3.3 (Compatibility Profile) empty"; }
inline void names(GLsizei n, GLuint* out) {
  static GLuint next = 1;
  for (GLsizei i = 0; out && i < n; i++) out[i] = next++;
}
inline void* loader(const char* name) {
  if (std::strcmp(name, "glGetString") == 0) return (void*)&version;
  if (std::strncmp(name, "glGen", 5) == 0 && std::strcmp(name, "glGenerateMipmap") != 0) return (void*)&names;
  return (void*)&nothing;
}
}  // namespace bench_gl

// Loads the empty entry points once, builds the meshes and names the programs.
inline void bench_empty_gl() {
  static int32_t done = 0;
  if (done) return;
  done = 1;
  gfx_test_set_proc_loader(bench_gl::loader);
  gfx_load_gl();
  gfx_test_set_proc_loader(nullptr);
  gfx_mesh_build();
  gfx_prog_main = gfx_prog_scene = 1;
  gfx_prog_depth = 2;
  gfx_prog_uf = 3;
  gfx_prog_post = 4;
  gfx_prog_temporal = 5;
  gfx_prog_copy = 6;
}
