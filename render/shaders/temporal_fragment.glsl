#version 330 compatibility
// Temporal accumulation: the history blended with the current frame by 0.1, replaced when
// the history is being reset.
in vec2 uv;
uniform sampler2D S;  // post target
uniform sampler2D T;  // resolved depth
uniform sampler2D H;  // the other history
uniform vec4 F;
uniform float Rs;
layout(location = 0) out vec4 o;

void main() {
  vec4 cur = texture(S, uv);
  vec3 lo = cur.rgb, hi = cur.rgb;
  for (int y = -1; y <= 1; y++)
    for (int x = -1; x <= 1; x++) {
      vec3 n = texture(S, uv + vec2(x, y) * F.zw).rgb;
      lo = min(lo, n);
      hi = max(hi, n);
    }
  vec3 hist = clamp(texture(H, uv).rgb, lo, hi);
  o = vec4(mix(hist, cur.rgb, Rs > 0.5 ? 1.0 : 0.1), cur.a);
}
