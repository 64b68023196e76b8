#version 330 compatibility
// Depth of the shadow pass: only the cut-outs are decided here; lights cast no shadow.
in vec3 Lp;
flat in vec4 c;
flat in vec4 e;

void main() {
  if (abs(e.y - 85.0) < 0.25 && mod(floor(gl_FragCoord.x) + floor(gl_FragCoord.y), 2.0) > 0.5) discard;
  int m = int(floor(c.a + 0.5));
  if (m == 5) discard;
  if (m == 23) {
    vec2 q = fract(Lp.xz * 3.0) - 0.5;
    if (dot(q, q) > 0.2) discard;
  }
}
