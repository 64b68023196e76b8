#version 330 compatibility
// The main pass: the surface of an instance lit by the sun through the shadow map, a cool fill
// light, the sky's ambient and reflection and the point lights (with contact shadows against
// the cell heights and the units), then the fog of war and the distance fog. The colour is
// linear HDR; the alpha tells the post passes how much the surface reflects (-1: not at all,
// and the pixel belongs to the moving WORLD map).
in vec3 P;
in vec3 Nn;
in vec3 Lp;
in vec3 Ln;
flat in vec4 c;
flat in vec4 e;
flat in vec3 H;

uniform sampler2DShadow S;  // unit 0: the sun's shadow map
uniform sampler2D T;        // unit 1: fog-of-war visibility per cell
uniform sampler2D Y;        // unit 2: ground kind x 8 in luminance, water weight in alpha
uniform sampler2D Kc;       // unit 3: cell height codes
uniform sampler2D MapC;     // unit 4: the WORLD map
uniform mat4 W;
uniform vec3 I;
uniform vec3 J;
uniform vec3 Sc;
uniform vec3 Fg;
uniform vec3 Am;
uniform vec4 X;
uniform vec4 A[16];  // light position and radius
uniform vec4 B[16];  // light colour and intensity
uniform int Nl;
uniform vec4 Q[14];  // unit spheres: x, z, radius, centre height
uniform vec3 Ro;
uniform vec4 Se;
uniform vec4 MapO;
uniform float MN;
uniform float Vz;
uniform float Vh;
uniform float Ps;
uniform float t;
uniform float Hi;
uniform float Mk;
uniform float Kh;
uniform float Kb;
uniform float Wet;
uniform float Sm;
uniform float MapArt;
uniform float Rc;

layout(location = 0) out vec4 o;

const float PI = 3.14159265;

bool is_shape(float s, float code) { return abs(s - code) < 0.25; }

float hash12(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

// The sun's shadow: 8 taps on a rotated spiral, faded out toward the border of the map.
float sun_shadow(vec3 p, vec3 n, int taps) {
  vec4 s = W * vec4(p + n * 0.05, 1.0);
  vec3 q = s.xyz * 0.5 + 0.5;
  vec2 edge = min(q.xy, 1.0 - q.xy);
  float fade = smoothstep(0.0, 0.04, min(edge.x, edge.y));
  if (fade <= 0.0 || q.z >= 1.0) return 1.0;
  float turn = hash12(gl_FragCoord.xy) * 6.2831853;
  float sum = 0.0;
  for (int i = 0; i < taps; i++) {
    float r = sqrt((float(i) + 0.5) / float(taps)) * 0.0016;
    float a = turn + float(i) * 2.3999632;
    sum += texture(S, vec3(q.xy + vec2(cos(a), sin(a)) * r, q.z - 0.0012));
  }
  return mix(1.0, sum / float(taps), fade);
}

// Visibility of the fog of war at the pixel: the cell map inside the mapped area, fading away
// outside it, never below the floor Vz.
float fog_of_war(vec3 p) {
  float mn = max(MN, 1.0);
  vec2 m = p.xz + Ro.xz * Rc;
  vec2 uv = m / mn;
  vec2 outside = max(max(-uv, uv - 1.0), 0.0) * mn;
  float d = length(outside);
  float vis = texture(T, clamp(uv, 0.0, 1.0)).r * exp(-0.5 * d);
  if (d > 0.0) vis = max(vis, Vh * exp(-0.06 * d));
  return max(vis, Vz);
}

float distance_fog(vec3 p) {
  if (MapArt > 0.5) return 0.0;
  vec2 m = p.xz + Ro.xz * Rc - vec2(MN * 0.5);
  return smoothstep(0.62 * MN, (1.25 + 1.1 * Vz) * MN, length(m));
}

vec3 sky_light(float y) { return mix(vec3(0.05, 0.045, 0.04), vec3(0.13, 0.17, 0.24), y * 0.5 + 0.5) * Am; }

// Direct light of one source with the GGX model; matte surfaces are Lambert only.
vec3 direct(vec3 n, vec3 v, vec3 l, vec3 albedo, float ro, float me, bool matte) {
  float nl = max(dot(n, l), 0.0);
  if (nl <= 0.0) return vec3(0.0);
  if (matte) return albedo / PI * nl;
  vec3 h = normalize(v + l);
  float nv = max(dot(n, v), 1e-3);
  float nh = max(dot(n, h), 0.0);
  float vh = max(dot(v, h), 0.0);
  float a = max(ro * ro, 0.002);
  float a2 = a * a;
  float dd = nh * nh * (a2 - 1.0) + 1.0;
  float D = a2 / (PI * dd * dd);
  float k = (ro + 1.0) * (ro + 1.0) / 8.0;
  float G = nv / (nv * (1.0 - k) + k) * nl / (nl * (1.0 - k) + k);
  vec3 f0 = mix(vec3(0.04), albedo, me);
  vec3 F = f0 + (1.0 - f0) * pow(1.0 - vh, 5.0);
  vec3 specular = min(D * G * F / (4.0 * nv * nl), vec3(6.0));
  vec3 diffuse = albedo / PI * (1.0 - F) * (1.0 - me);
  return (diffuse + specular) * nl;
}

// How much of a point light reaches p: the cell heights (with Mk) and the unit spheres between
// the two throw contact shadows.
float contact_shadow(vec3 p, vec3 lp) {
  float lit = 1.0;
  vec3 d = lp - p;
  if (Mk > 0.5) {
    float blocked = 0.0;
    for (int s = 1; s <= 10; s++) {
      vec3 q = p + d * (float(s) / 10.0);
      vec2 uv = q.xz / 26.0;
      if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) continue;
      float top = texture(Kc, uv).r * Kh - Kb;
      if (q.y < top) blocked += 1.0;
    }
    lit = max(0.0, 1.0 - 0.22 * blocked);
  }
  float len2 = max(dot(d, d), 1e-6);
  for (int i = 0; i < 14; i++) {
    if (Q[i].z <= 0.0) continue;
    vec3 c0 = vec3(Q[i].x, Q[i].w, Q[i].y);
    float k = clamp(dot(c0 - p, d) / len2, 0.0, 1.0);
    float dist = length(p + d * k - c0);
    lit *= mix(0.12, 1.0, smoothstep(Q[i].z * 0.35, Q[i].z, dist));
  }
  return lit;
}

void main() {
  float shape = e.y;
  if (is_shape(shape, 85.0) && mod(floor(gl_FragCoord.x) + floor(gl_FragCoord.y), 2.0) > 0.5) discard;
  // The x-ray silhouette of a hidden unit: a diagonal half-tone of its side's colour.
  if (X.w > 0.0) {
    if (mod(floor(gl_FragCoord.x) + floor(gl_FragCoord.y), 8.0) < 4.0) discard;
    o = vec4(X.rgb, 0.0);
    return;
  }
  float vis = fog_of_war(P);
  float fog = distance_fog(P);
  int m = int(floor(c.a + 0.5));
  vec3 n = normalize(Nn);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(I - P);

  if (m == 5) {
    // Lights and glowing parts: their own colour, faded into the fog for the WORLD puffs.
    vec3 col = c.rgb * e.x;
    if (is_shape(shape, 94.0)) col = mix(col, Fg, smoothstep(Se.z, Se.w, length(P.xz - Se.xy)));
    float a = 0.0;
    if (Ps > 0.5) {
      a = e.z;
      if (a < 1.0) a *= pow(abs(dot(n, v)), 2.0);
    }
    o = vec4(col, a);
    return;
  }
  if (m == 23) {
    // Leaf cards: a cut-out leaf pattern, a simple one-tap shadow and a soft ambient.
    vec2 q = fract(Lp.xz / max(H.xz, vec2(1e-4)) * 1.5 + 0.5) - 0.5;
    float cover = 1.0 - smoothstep(0.3, 0.42, length(q * vec2(1.0, 1.6)));
    float a = cover * e.z;
    if (a < 0.01) discard;
    float sh = sun_shadow(P, n, 1);
    vec3 col = c.rgb * (Sc * sh * 0.32 + vec3(0.11, 0.15, 0.13) * Am);
    col *= 0.2 + 0.8 * vis;
    col = mix(col, Fg, fog);
    o = vec4(col, a);
    return;
  }

  // The surface: the instance colour, with the roughness and metalness of its material.
  vec3 albedo = c.rgb;
  float ro = 0.65;
  float me = 0.0;
  float em = 0.0;
  bool matte = false;
  if (m == 4) { ro = 0.46; me = 0.45; }
  else if (m == 6) { ro = 0.9; }
  else if (m == 7) { ro = 0.12; me = 0.9; em = e.x; }
  else if (m == 15) { albedo = vec3(0.17, 0.17, 0.165); }
  else if (m == 16) { albedo = 0.7 * c.rgb + 0.22; ro = 0.15; me = 0.95; }
  else if (m == 19) { albedo = vec3(0.015, 0.02, 0.025); ro = 0.05; }
  else if (m == 21 || m == 22) { ro = 1.0; matte = true; }
#ifdef UF
  if (m >= 40 && m <= 44) {
    // The finer unit surfaces: a faint seam along the local edges.
    vec3 a = abs(Lp) / max(H, vec3(1e-4));
    float edge = max(max(min(a.x, a.y), min(a.y, a.z)), min(a.x, a.z));
    albedo *= 1.0 - 0.15 * smoothstep(0.9, 1.0, edge);
  }
#endif
#ifdef PK
  if (m == 32) albedo *= 0.85 + 0.15 * sin(Lp.y * 6.0);
#endif
  bool soil = false;
  if (m == 1) {
    // The ground: dry soil reflects nothing.
    float kind = floor(texture(Y, clamp(P.xz / 26.0, 0.0, 1.0)).r * 255.0 / 8.0 + 0.5);
    soil = kind < 4.5 || kind == 10.0 || kind == 13.0 || kind == 14.0 || (kind > 15.5 && kind < 18.5) || kind == 20.0 ||
           kind == 28.0 || kind == 29.0;
    if (soil && Wet < 0.05) matte = true;
  }

  // The sun through the shadow map, a cool fill from the opposite side and the sky around.
  float sh = sun_shadow(P, n, 8);
  vec3 col = Sc * sh * direct(n, v, J, albedo, ro, me, matte);
  vec3 fill_dir = normalize(vec3(-J.x, 0.7, -J.z));
  col += vec3(0.22, 0.34, 0.55) * Am * albedo / PI * max(dot(n, fill_dir), 0.0);
  col += albedo * sky_light(n.y) * (1.0 - me * 0.5);
  float nv = max(dot(n, v), 0.0);
  vec3 f0 = mix(vec3(0.04), albedo, me);
  vec3 fres = f0 + (1.0 - f0) * pow(1.0 - nv, 5.0);
  if (!matte) {
    vec3 r = reflect(-v, n);
    col += sky_light(r.y) * 1.6 * fres * (1.0 - ro) * (1.0 - ro);
  }
  // Point lights within their radius.
  for (int i = 0; i < 16; i++) {
    if (i >= Nl) break;
    vec3 d = A[i].xyz - P;
    float l = length(d);
    if (l >= A[i].w || l < 1e-4) continue;
    float k = 1.0 - l / A[i].w;
    float power = k * k / (0.4 + 0.35 * l * l) * B[i].w;
    float cs = Hi > 0.5 ? contact_shadow(P + n * 0.03, A[i].xyz) : 1.0;
    col += B[i].rgb * power * cs * direct(n, v, d / l, albedo, ro, me, matte);
  }
  // Emission and the red-hot flash of a hit.
  col += c.rgb * em;
  if (m != 1 && m != 2 && m != 3 && m != 7 && m != 8) col += vec3(1.0, 0.25, 0.15) * e.x;

  // Fog of war: unseen ground turns grey-blue and dark; then the distance fog.
  float fw = mix(0.2, 1.0, vis);
  float grey = dot(col, vec3(0.3, 0.5, 0.2));
  col = mix(col, grey * vec3(0.55, 0.7, 1.0), 1.0 - mix(0.35, 1.0, vis)) * fw;
  col = mix(col, Fg, fog);

  float alpha;
  if (Ps > 0.5) {
    alpha = e.z;
  } else if (m == 21 || m == 22 || m == 24 || m == 30 || e.z < 0.0) {
    alpha = -1.0;
  } else if (soil && matte) {
    alpha = 0.0;
  } else {
    float mean_f = dot(fres, vec3(1.0 / 3.0));
    alpha = mean_f * (1.0 - ro) * (1.0 - ro) * (1.0 - fog) * fw;
  }
  o = vec4(col, alpha);
}
