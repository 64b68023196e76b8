#version 330 compatibility
// The main pass: the instance colour lit by the sun through the shadow map, the fill and the
// sky ambient, faded by the fog of war and the distance fog.
in vec3 P;
in vec3 Nn;
in vec3 Lp;
in vec3 Ln;
flat in vec4 c;
flat in vec4 e;
flat in vec3 H;

uniform sampler2DShadow S;  // unit 0
uniform sampler2D T;        // fog-of-war visibility, unit 1
uniform mat4 W;
uniform vec3 I;
uniform vec3 J;
uniform vec3 Sc;
uniform vec3 Fg;
uniform vec3 Am;
uniform vec4 X;
uniform float MN;
uniform float Vz;
uniform float Vh;
uniform float Ps;
uniform float t;

layout(location = 0) out vec4 o;

void main() {
  if (abs(e.y - 85.0) < 0.25 && mod(floor(gl_FragCoord.x) + floor(gl_FragCoord.y), 2.0) > 0.5) discard;
  if (X.w > 0.0) {
    if (mod(floor(gl_FragCoord.x) + floor(gl_FragCoord.y), 8.0) < 4.0) discard;
    o = vec4(X.rgb, 0.0);
    return;
  }
  float mn = max(MN, 1.0);
  vec2 uv = P.xz / mn;
  vec2 outside = max(max(-uv, uv - 1.0), 0.0) * mn;
  float od = length(outside);
  float vis = texture(T, clamp(uv, 0.0, 1.0)).r * exp(-0.5 * od);
  vis = max(vis, Vz);
  if (od > 0.0) vis = max(vis, Vh * exp(-0.06 * od));

  int m = int(floor(c.a + 0.5));
  vec3 base = c.rgb;
  if (m == 5) {
    o = vec4(base * e.x, Ps > 0.5 ? e.z : 0.0);
    return;
  }
#ifdef UF
  // The finer unit surfaces: a faint seam along the local edges.
  if (m >= 40 && m <= 44) {
    vec3 a = abs(Lp) / max(H, vec3(1e-4));
    float edge = max(max(min(a.x, a.y), min(a.y, a.z)), min(a.x, a.z));
    base *= 1.0 - 0.15 * smoothstep(0.9, 1.0, edge);
  }
#endif
#ifdef PK
  if (m == 32) base *= 0.85 + 0.15 * sin(Lp.y * 6.0);
#endif
  vec3 N = normalize(Nn);
  if (!gl_FrontFacing) N = -N;
  vec4 sp = W * vec4(P + N * 0.05, 1.0);
  vec3 sc = sp.xyz / max(sp.w, 1e-5) * 0.5 + 0.5;
  float sh = texture(S, vec3(sc.xy, sc.z - 0.0012));
  float sun = max(dot(N, J), 0.0);
  float fill = max(dot(N, normalize(vec3(-J.x, 0.7, -J.z))), 0.0);
  vec3 sky = mix(vec3(0.05, 0.045, 0.04), vec3(0.13, 0.17, 0.24), N.y * 0.5 + 0.5);
  vec3 col = base / 3.14159265 * (Sc * sun * sh + vec3(0.22, 0.34, 0.55) * Am * fill) + base * sky * Am;
  if (m != 1 && m != 2 && m != 3 && m != 7 && m != 8) col += vec3(1.0, 0.25, 0.15) * e.x;
  float grey = dot(col, vec3(0.3, 0.5, 0.2));
  col = mix(col, grey * vec3(0.55, 0.7, 1.0), 1.0 - mix(0.35, 1.0, vis)) * mix(0.2, 1.0, vis);
  float fd = length(P.xz - vec2(MN * 0.5));
  col = mix(col, Fg, smoothstep(0.62 * MN, (1.25 + 1.1 * Vz) * MN, fd));
  o = vec4(col, Ps > 0.5 ? e.z : 0.0);
}
