// Stand-ins for the renderer's frame passes until they are built: the frame clears the screen
// to a plain background through the loaded entry points.
#include "render/gfx.h"

int32_t gfx_reset_frames = 0;

void gfx_frame() {
  if (!gfx_gl11.ClearColor || !gfx_gl11.Clear) return;
  gfx_gl11.ClearColor(0.06f, 0.08f, 0.11f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
