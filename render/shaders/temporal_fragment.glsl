#version 330 compatibility
// Temporal accumulation: each pixel finds where it was in the previous frame (its world
// position from the depth, moved with the WORLD map when it belongs to it, projected with the
// previous view-projection) and blends the history there, clamped to the colours around it
// now, with this frame's post image.
in vec2 uv;
uniform sampler2D S;  // unit 0: this frame's post image
uniform sampler2D T;  // unit 1: resolved depth
uniform sampler2D H;  // unit 2: the history of the previous frame
uniform vec4 K;       // tan x, tan y, near, far
uniform vec4 F;       // 0, 0, 1 / width, 1 / height
uniform mat4 Vp;      // the previous frame's view-projection without jitter
uniform float Rs;     // 1: start the history anew
uniform vec3 I;
uniform vec3 Rr;
uniform vec3 Ru;
uniform vec3 Rf;
uniform vec3 D;       // the WORLD map's move since the previous frame
layout(location = 0) out vec4 o;

void main() {
  vec4 cur = textureLod(S, uv, 0.0);
  // The neighbourhood's mean and spread clamp the history, so that what was not here before
  // does not leave a trail.
  vec3 sum = vec3(0.0), sum2 = vec3(0.0);
  for (int y = -1; y <= 1; y++) {
    for (int x = -1; x <= 1; x++) {
      vec3 n = textureLod(S, uv + vec2(x, y) * F.zw, 0.0).rgb;
      sum += n;
      sum2 += n * n;
    }
  }
  vec3 mean = sum / 9.0;
  vec3 sd = sqrt(max(sum2 / 9.0 - mean * mean, 0.0));
  float nr = K.z, fr = K.w;
  float z = textureLod(T, uv, 0.0).r * 2.0 - 1.0;
  float lin = 2.0 * nr * fr / (fr + nr - z * (fr - nr));
  vec2 ndc = uv * 2.0 - 1.0;
  vec3 wp = I + (Rf + Rr * (ndc.x * K.x) + Ru * (ndc.y * K.y)) * lin;
  if (cur.a < 0.0) wp += D;
  vec4 prev = Vp * vec4(wp, 1.0);
  float blend = 1.0;
  if (Rs < 0.5 && prev.w >= 0.1) {
    vec2 puv = prev.xy / prev.w * 0.5 + 0.5;
    if (puv.x >= 0.0 && puv.y >= 0.0 && puv.x <= 1.0 && puv.y <= 1.0) {
      float motion = length((puv - uv) / F.zw);
      blend = max(0.1, min(0.15, 0.004 * motion));
      vec3 hist = clamp(textureLod(H, puv, 0.0).rgb, mean - 1.15 * sd, mean + 1.15 * sd);
      o = vec4(mix(hist, cur.rgb, blend), cur.a);
      return;
    }
  }
  o = cur;
}
