// The built-in shader text and the programs built from it. The seven GLSL sources are packed
// into the program at build time and unpacked once at start; a compile or link failure keeps
// the driver's info log for the start-up check to report.
#include <cstring>

#include "core/lz.h"
#include "dv_shaders.h"
#include "render/gfx.h"

const size_t gfx_shader_text_size = DV_SHADER_TEXT_SIZE;
static char s_shader_text[DV_SHADER_TEXT_SIZE];
static int32_t s_shader_text_ok = 0;

char gfx_log_buffer[GFX_LOG_SIZE + 1];
const char* gfx_error_text = nullptr;

GLuint gfx_prog_main = 0;
GLuint gfx_prog_depth = 0;
GLuint gfx_prog_uf = 0;
GLuint gfx_prog_ufpk = 0;
GLuint gfx_prog_glow = 0;
GLuint gfx_prog_leaf = 0;
GLuint gfx_prog_post = 0;
GLuint gfx_prog_temporal = 0;
GLuint gfx_prog_copy = 0;
GLuint gfx_prog_scene = 0;

int32_t gfx_unpack_shader_text(const uint8_t* packed, size_t packed_len) {
  s_shader_text_ok = 0;
  if (!packed || !lz_unpack((uint8_t*)s_shader_text, sizeof s_shader_text, packed, packed_len)) return 0;
  // Every source must end inside the buffer, so that no later read runs past it.
  for (int32_t s = 0; s < GFX_SRC_COUNT; s++) {
    uint32_t at = dv_shader_offsets[s];
    uint32_t end = s + 1 < GFX_SRC_COUNT ? dv_shader_offsets[s + 1] : (uint32_t)sizeof s_shader_text;
    if (at >= end || end > sizeof s_shader_text || s_shader_text[end - 1] != 0) return 0;
  }
  s_shader_text_ok = 1;
  return 1;
}

int32_t gfx_unpack_shaders() { return gfx_unpack_shader_text(dv_shader_packed, DV_SHADER_PACKED_SIZE); }

const char* gfx_source(int32_t s) {
  if (!s_shader_text_ok || s < 0 || s >= GFX_SRC_COUNT) return nullptr;
  return s_shader_text + dv_shader_offsets[s];
}

// ---- programs -----------------------------------------------------------------------------

static void read_shader_log(GLuint shader) {
  GLsizei len = 0;
  gfx_log_buffer[0] = 0;
  gfx_gl.GetShaderInfoLog(shader, GFX_LOG_SIZE, &len, gfx_log_buffer);
  if (len < 0 || len >= GFX_LOG_SIZE) len = GFX_LOG_SIZE - 1;
  gfx_log_buffer[len] = 0;
  gfx_error_text = gfx_log_buffer;
}

GLuint gfx_build_program(const char* vertex, const char* fragment) {
  GLuint program = gfx_gl.CreateProgram();
  const char* sources[2] = {vertex, fragment};
  const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
  for (int32_t i = 0; i < 2; i++) {
    GLuint shader = gfx_gl.CreateShader(kinds[i]);
    const GLchar* text = sources[i] ? sources[i] : "";
    gfx_gl.ShaderSource(shader, 1, &text, nullptr);
    gfx_gl.CompileShader(shader);
    GLint ok = 0;
    gfx_gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) read_shader_log(shader);
    gfx_gl.AttachShader(program, shader);
  }
  gfx_gl.LinkProgram(program);
  GLint linked = 0;
  gfx_gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked && !gfx_error_text) {
    GLsizei len = 0;
    gfx_log_buffer[0] = 0;
    gfx_gl.GetProgramInfoLog(program, GFX_LOG_SIZE, &len, gfx_log_buffer);
    if (len < 0 || len >= GFX_LOG_SIZE) len = GFX_LOG_SIZE - 1;
    gfx_log_buffer[len] = 0;
    gfx_error_text = gfx_log_buffer;
  }
  return program;
}

int32_t gfx_insert_defines(const char* source, const char* define_lines, char* out, size_t cap) {
  if (!source || !out || cap == 0) return -1;
  if (!define_lines) define_lines = "";
  const char* nl = std::strchr(source, '\n');
  size_t first = nl ? (size_t)(nl - source) + 1 : std::strlen(source);
  size_t defs = std::strlen(define_lines);
  size_t rest = std::strlen(source + first);
  if (first + defs + rest + 1 > cap) return -1;
  std::memcpy(out, source, first);
  std::memcpy(out + first, define_lines, defs);
  std::memcpy(out + first + defs, source + first, rest + 1);
  return (int32_t)(first + defs + rest);
}

GLuint gfx_build_variant(const char* define_lines) {
  static char text[GFX_VARIANT_MAX + 1];
  static char saved_log[GFX_LOG_SIZE + 1];
  const char* before = gfx_error_text;
  // An earlier failure's log stays what it was, even when this build writes the buffer again.
  if (before == gfx_log_buffer) std::memcpy(saved_log, gfx_log_buffer, sizeof saved_log);
  const char* fragment = gfx_source(GFX_SRC_MAIN_FRAGMENT);
  if (fragment && gfx_insert_defines(fragment, define_lines, text, sizeof text) >= 0) {
    gfx_error_text = nullptr;
    GLuint program = gfx_build_program(gfx_source(GFX_SRC_MAIN_VERTEX), text);
    if (!gfx_error_text) {
      gfx_error_text = before;
      return program;
    }
  }
  // A variant that fails is no start-up failure: the frame falls back to the main program.
  if (before == gfx_log_buffer) std::memcpy(gfx_log_buffer, saved_log, sizeof saved_log);
  gfx_error_text = before;
  return 0;
}
