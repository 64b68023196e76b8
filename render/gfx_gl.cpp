// Fetching the OpenGL entry points by name. The game links no GL library: every function,
// old and new, comes through the platform's look-up. Mesa answers any name, so a complete
// table alone proves nothing; the context must also say it is 3.3 or newer.
#include "platform/plat.h"
#include "render/gfx.h"

GfxGl gfx_gl;
GfxGl11 gfx_gl11;

#define GFX_GL_NAME(field, name, ret, params) name,
const char* const gfx_gl_names[GFX_GL_COUNT] = {GFX_GL_ENTRIES(GFX_GL_NAME)};
static const char* const s_gl11_names[] = {GFX_GL11_ENTRIES(GFX_GL_NAME)};
#undef GFX_GL_NAME

static void* (*s_loader)(const char*) = nullptr;

void gfx_test_set_proc_loader(void* (*loader)(const char* name)) { s_loader = loader; }

static void* gl_proc(const char* name) { return s_loader ? s_loader(name) : plat_gl_proc(name); }

// Looks the names up in order and stops at the first missing one; 1 when all were found.
static int32_t fetch_all(const char* const* names, int32_t count, void** out) {
  for (int32_t i = 0; i < count; i++) {
    out[i] = gl_proc(names[i]);
    if (!out[i]) return 0;
  }
  return 1;
}

int32_t gfx_load_gl() {
  enum { GL11_COUNT = (int32_t)(sizeof s_gl11_names / sizeof s_gl11_names[0]) };
  void* modern[GFX_GL_COUNT];
  void* old[GL11_COUNT];
  if (!fetch_all(gfx_gl_names, GFX_GL_COUNT, modern)) return 0;
  if (!fetch_all(s_gl11_names, GL11_COUNT, old)) return 0;
  // Only a complete set is installed: a failed load leaves the tables as they were.
  int32_t i = 0;
#define GFX_GL_SET(field, name, ret, params) gfx_gl.field = reinterpret_cast<ret(*) params>(modern[i++]);
  GFX_GL_ENTRIES(GFX_GL_SET)
  i = 0;
#define GFX_GL11_SET(field, name, ret, params) gfx_gl11.field = reinterpret_cast<ret(*) params>(old[i++]);
  GFX_GL11_ENTRIES(GFX_GL11_SET)
#undef GFX_GL_SET
#undef GFX_GL11_SET
  int32_t major = 0, minor = 0;
  const char* version = (const char*)gfx_gl11.GetString(GL_VERSION);
  if (!plat_gl_parse_version(version, &major, &minor)) return 0;
  return major > 3 || (major == 3 && minor >= 3) ? 1 : 0;
}
