#version 330 compatibility
// Depth of the shadow pass: only the cut-outs are decided here, the same ones the main pass
// makes, so that holes cast no shadow: the screen-door ghost, the hairline of hair caps, the
// face of beards, the opening of hoods and the gaps between leaves. Lights (material 5) cast
// no shadow at all. The cut-outs are the main pass's own (cutouts.glsl).
in vec3 Lp;
flat in vec4 c;
flat in vec4 e;
flat in vec3 H;

#include "cutouts.glsl"

void main() {
  float shape = e.y;
  if (abs(shape - 85.0) < 0.25 && mod(floor(gl_FragCoord.x) + floor(gl_FragCoord.y), 2.0) > 0.5) discard;
  int m = int(floor(c.a + 0.5));
  if (m == 5) discard;
  // A leaf casts its shadow where it covers at least half.
  if (m == 23 && leaf_cover(Lp.xz, H, shape) < 0.5) discard;
  if (shape > 89.75 && shape < 97.25 && head_cut(Lp, H, shape, c.a)) discard;
}
