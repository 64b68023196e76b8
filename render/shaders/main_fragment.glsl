#version 330 compatibility
// The main pass: the surface of an instance painted by its material, lit by the sun through
// the shadow map, a cool fill light, the sky's ambient and reflection and the point lights
// (with contact shadows against the cell heights and the units), then the fog of war and the
// distance fog. The colour is linear HDR; the alpha tells the post passes how much the surface
// reflects (-1: not at all, and the pixel belongs to the moving WORLD map).
//
// Order of work per pixel: cut-outs, x-ray, visibility, the two early materials (leaf cards
// and lights), the surface recipe of the material, bump, lighting, emission, fog, alpha.
// Each material has a short recipe of its own. Mesa's software rasteriser runs every branch
// for every pixel with the inactive lanes masked, so the recipes share two noise values
// (gA, gB) whose coordinates the material picks, and otherwise use plain arithmetic.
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
uniform sampler2D MapC;     // unit 4: the WORLD map (34 x 17: colours left, biome flags right)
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
uniform vec4 MapO;   // scene position of map texel (0, 0); the airship's place on the world
uniform int Mc;      // template parts of instanced vegetation (copies reflect nothing)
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

// ---------------------------------------------------------------------------------------------
// Noise: value noise from a cheap arithmetic hash. Each pixel evaluates exactly two noise
// values, gA (three octaves) and gB (one octave), at coordinates its material chooses.

float hash12(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

float hash13(vec3 p) {
  p = fract(p * 0.1031);
  p += dot(p, p.zyx + 31.32);
  return fract((p.x + p.y) * p.z);
}

float vnoise(vec3 p) {
  vec3 i = floor(p);
  vec3 f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  float a = mix(hash13(i), hash13(i + vec3(1.0, 0.0, 0.0)), f.x);
  float b = mix(hash13(i + vec3(0.0, 1.0, 0.0)), hash13(i + vec3(1.0, 1.0, 0.0)), f.x);
  float c0 = mix(hash13(i + vec3(0.0, 0.0, 1.0)), hash13(i + vec3(1.0, 0.0, 1.0)), f.x);
  float d = mix(hash13(i + vec3(0.0, 1.0, 1.0)), hash13(i + vec3(1.0, 1.0, 1.0)), f.x);
  return mix(mix(a, b, f.y), mix(c0, d, f.y), f.z);
}

float fbm3(vec3 p) {
  return (0.5 * vnoise(p) + 0.25 * vnoise(p * 2.03 + 7.1) + 0.125 * vnoise(p * 4.07 + 3.3)) / 0.875;
}

// Animated small waves without noise: three travelling sines (heights in scene units).
float waves(vec2 p, float speed) {
  return (sin(dot(p, vec2(5.1, 3.7)) + t * 1.3 * speed) + sin(dot(p, vec2(-4.3, 6.1)) - t * 1.1 * speed) +
          0.5 * sin(dot(p, vec2(11.0, -7.0)) + t * 2.1 * speed)) * 0.0012;
}


// ---------------------------------------------------------------------------------------------
// Cut-outs shared with the shadow pass.

#include "cutouts.glsl"

// ---------------------------------------------------------------------------------------------
// Lighting helpers.

// The sun's shadow: rotated taps on a spiral, faded out toward the border of the map.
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

// The distance fog rings the middle of the view: the battle map's centre, and in the race the
// player's boat, which the race origin keeps at (60, 60) while the scene moves past it.
float distance_fog(vec3 p) {
  if (MapArt > 0.5) return 0.0;
  vec2 m = p.xz - vec2(MN * 0.5);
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
  vec3 diffuse = albedo / PI * (1.0 - F);
  return (diffuse + specular) * nl;
}

// How much of a point light reaches p: the cell heights (with Mk) and the unit spheres between
// the two throw contact shadows. The cell map covers the mapped area (26 battle cells, or the
// factory's wall image over its 160 units).
//
// Both loops leave as soon as they have nothing to do, by a test that is the same for every
// pixel (Mk off; the spheres are packed at the front of Q, the first empty one ends them):
// the software rasteriser runs a skipped branch's body for every pixel anyway, but it does
// stop a loop once no pixel goes on, so the march costs one idle turn instead of ten.
float contact_shadow(vec3 p, vec3 lp) {
  float lit = 1.0;
  vec3 d = lp - p;
  float blocked = 0.0;
  float mn = max(MN, 1.0);
  for (int s = 1; s <= 10; s++) {
    if (Mk <= 0.5) break;
    vec3 q = p + d * (float(s) / 10.0);
    vec2 uv = q.xz / mn;
    if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) continue;
    float top = texture(Kc, uv).r * Kh - Kb;
    if (q.y < top) blocked += 1.0;
  }
  if (Mk > 0.5) lit = max(0.0, 1.0 - 0.22 * blocked);
  float len2 = max(dot(d, d), 1e-6);
  for (int i = 0; i < 14; i++) {
    if (Q[i].z <= 0.0) break;
    vec3 c0 = vec3(Q[i].x, Q[i].w, Q[i].y);
    float k = clamp(dot(c0 - p, d) / len2, 0.0, 1.0);
    float dist = length(p + d * k - c0);
    lit *= mix(0.12, 1.0, smoothstep(Q[i].z * 0.35, Q[i].z, dist));
  }
  return lit;
}

// ---------------------------------------------------------------------------------------------
// The surface of the pixel: what the material recipes fill in.

struct Surf {
  vec3 albedo;
  float ro;     // roughness
  float me;     // metalness
  float em;     // emission as a multiple of the instance colour
  vec3 glow;    // further emitted light
  float ht;     // height for bump shading (scene units)
  bool matte;   // Lambert only, no reflection
  bool dry;     // dry soil: reflects nothing (alpha 0)
  bool water;   // water: its foam coverage is the alpha of the transparent pass
  float cover;  // foam coverage of water
  float trans;  // light shining through thin parts
};

// What the recipes read besides the inputs.
vec3 gq = vec3(0.0);            // noise coordinates: P for a negative seed, else Lp offset by the seed
vec2 guv = vec2(0.0);           // face coordinates on the dominant axis of Ln
vec2 ghalf = vec2(1.0);         // half extents of that face
float gee = 1.0;                // distance to the face's edge
bool gside = false;             // a side face (not top or bottom)
float gpx = 0.0;                // the pixel's footprint in scene units
vec3 gn = vec3(0.0, 1.0, 0.0);  // the world normal before bump
float gA = 0.5;                 // the pixel's three-octave noise
float gB = 0.5;                 // the pixel's one-octave noise

// Thin lines at every whole x, anti-aliased over the pixel footprint (aa in units of x).
float grid_line(float x, float width, float aa) {
  float d = abs(fract(x + 0.5) - 0.5);
  return 1.0 - smoothstep(width * 0.5, width * 0.5 + max(aa, 1e-4), d);
}

float line2(vec2 x, float width, float aa) { return max(grid_line(x.x, width, aa), grid_line(x.y, width, aa)); }

// How much of a fine pattern survives at this pixel: all of it while one period (scene units)
// spans four pixels or more, none once it spans two. Below that a pattern can only alias into
// checkerboard speckle and moire, so its bump and colour fade to their mean instead.
float keep_period(float period) { return 1.0 - smoothstep(0.25 * period, 0.5 * period, gpx); }
// The same for a pattern counted in cycles along its own coordinate x (stripes, bands), which
// may run much finer across a slope than the pixel's footprint says.
float keep_cycles(float x) {
  float w = max(abs(dFdx(x)), abs(dFdy(x)));
  return 1.0 - smoothstep(0.25, 0.5, w);
}

void put_puddle(inout Surf s, float p) {
  s.albedo = mix(s.albedo, s.albedo * 0.35 + vec3(0.01, 0.012, 0.015), p);
  s.ro = mix(s.ro, 0.06, p);
  s.ht *= 1.0 - p;
}

// Course water of the race: the seed packs the course point (seed / 8192), the mouth (bit
// 12), the flow level (bits 8..11) and the stream's direction (bits 0..7, 256 steps a turn).
// The course mesh (shape 89) brings its own turbulence per vertex. Gives the flow level and
// the drifting coordinates of the ripples.
float course_flow(float seed, float shape, out vec2 drift) {
  float code = floor(seed + 0.5) - 50.0;
  float mouth = mod(floor(code / 4096.0), 2.0);
  float flow = mod(floor(code / 256.0), 16.0);
  float ang = mod(code, 256.0) / 40.74357;
  vec2 dir = vec2(sin(ang), cos(ang));
  vec2 p = vec2(dot(P.xz, vec2(dir.y, -dir.x)), dot(P.xz, dir));
  if (is_shape(shape, 89.0)) {
    flow = max(flow, floor(Ln.x * 1000.0 + 0.5));
    p = P.xz;  // no stream direction on the mesh: the ripples drift along z
  }
  if (mouth > 0.5) flow *= 0.5;
  drift = p - vec2(0.0, t * (0.4 + 0.22 * flow));
  return flow;
}

// The coordinates of the pixel's two noise values, by material.
void noise_inputs(int m, float shape, float seed, out vec3 a, out vec3 b) {
  a = gq * 4.0;
  b = gq * 12.0 + 5.0;
  vec3 u = Lp / max(H, vec3(1e-4));
  if (m == 1) {
    a = vec3(P.xz * 1.7, 0.5);
    b = vec3(P.xz * 3.3, 1.5);
  } else if (m == 2 || m == 18) {
    a = gq * 3.0;
    b = vec3(gq.x * 2.0, gq.y * 35.0, gq.z * 2.0);
  } else if (m == 3) {
    a = gq * 5.0;
    b = gq * 9.0;
  } else if (m == 4) {
    a = gq * 6.0;
  } else if (m == 6 || m == 40) {
    a = gq * 8.0;
    b = gq * 60.0;
  } else if (m == 10) {
    b = gq * (H.x > H.y ? vec3(2.5, 24.0, 24.0) : vec3(24.0, 2.5, 24.0));
    a = b * 3.1 + 5.0;
  } else if (m == 12) {
    a = gq * 2.5;
    b = gq * 5.0;
  } else if (m == 13 || m == 41) {
    a = gq * 2.2;
  } else if (m == 14) {
    b = vec3(gq.x * 3.0, gq.y * 40.0, gq.z * 3.0);
  } else if (m == 19) {
    b = vec3(P.xz * 2.0, t * 0.3);
  } else if (m == 20) {
    if (seed >= 49.5) {
      vec2 d;
      course_flow(seed, shape, d);
      a = vec3(d.x * 2.2, d.y * 0.9, t * 0.4);
      b = vec3(d.x * 6.0 + 3.0, d.y * 2.5, t * 0.7 + 5.0);
    } else if (seed > 1.5) {
      a = seed < 20.0 && seed > 9.5 ? vec3(P.x * 5.0, P.y * 1.5 + t * 3.0, P.z * 5.0) : vec3(P.xz * 4.0, P.y * 4.0 + t * 0.9);
    } else {
      a = vec3(P.xz * 3.1, t * 0.55);
      b = vec3(P.xz * 7.3 + 11.0, t * 0.9);
    }
  } else if (m == 21 || m == 22) {
    a = gq * 6.0;
  } else if (m == 24) {
    a = vec3(P.xz * 1.3, 0.5);
  } else if (m == 25) {
    b = gq * 90.0;
  } else if (m == 26) {
    b = vec3(u.x * 45.0, u.y * 4.0, u.z * 45.0) + gq * 0.1;
  } else if (m == 28) {
    b = vec3(Lp.z * 3.0, u.y * 60.0, mod(seed, 97.0));
  } else if (m == 29) {
    a = vec3(gq.x * 3.0, gq.y * 2.0 + t * 1.6, gq.z * 3.0);
  } else if (m == 30) {
    vec2 wp = P.xz + MapO.zw;
    a = vec3(wp * 1.3, 0.5);
    b = vec3(wp * 4.0, 0.5);
  } else if (m == 31) {
    a = gq * 2.0;
    b = vec3(Lp.x * 1.5, Lp.y * 30.0, Lp.z * 30.0) + gq * 0.05;
  } else if (m == 32) {
    a = gq * 0.08;
  } else if (m == 42) {
    b = gq * 40.0;
  } else if (m == 43) {
    b = vec3(gq.x * 4.0, gq.y * 120.0, gq.z * 4.0);
  } else if (m == 44) {
    b = gq * 20.0;
  }
}

// ---------------------------------------------------------------------------------------------
// Material 1: the battle ground. The kind comes from the battle-map texture (16 texels a
// cell); roads read their four neighbour cells for their direction and edges.

bool is_road_kind(float k) { return k == 3.0 || k == 13.0 || k == 17.0 || k == 20.0; }

void ground(inout Surf s) {
  vec2 gp = P.xz;
  vec2 jit = vec2(0.0);
  // Jittered sampling: the 16-texel steps of the map become ragged, natural borders.
  if (Sm > 0.5) jit = (vec2(gA, gB) - 0.5) * 0.1 + (vec2(hash12(gp * 61.0), hash12(gp * 61.0 + 3.7)) - 0.5) * 0.03;
  vec2 uv = (gp + jit) / 26.0;
  vec4 yk = texture(Y, clamp(uv, 0.0, 1.0));
  float kind = floor(yk.r * 255.0 / 8.0 + 0.5);
  float wat = yk.a;
  vec2 cell = floor(gp) + 0.5;
  vec4 kx0 = texture(Y, clamp((cell - vec2(1.0, 0.0)) / 26.0, 0.0, 1.0));
  vec4 kx1 = texture(Y, clamp((cell + vec2(1.0, 0.0)) / 26.0, 0.0, 1.0));
  vec4 kz0 = texture(Y, clamp((cell - vec2(0.0, 1.0)) / 26.0, 0.0, 1.0));
  vec4 kz1 = texture(Y, clamp((cell + vec2(0.0, 1.0)) / 26.0, 0.0, 1.0));
  vec4 nk = floor(vec4(kx0.r, kx1.r, kz0.r, kz1.r) * 255.0 / 8.0 + 0.5);
  float n1 = gA;
  // The fine grain of the ground: 96 grains to the unit up close; where those shrink below a
  // pixel, a coarser grain of 24 to the unit stands in, itself fading to its mean further off.
  float grain = mix(0.5, hash12(floor(gp * 24.0) + 17.0), keep_period(2.0 / 24.0));
  float fine = mix(grain, hash12(floor(gp * 96.0)), keep_period(2.0 / 96.0));
  vec3 alb = c.rgb;
  float ro = 0.9;
  float ht = 0.0;
  float me = 0.0;
  vec3 glow = vec3(0.0);
  bool soil = kind <= 4.0 || kind == 10.0 || kind == 13.0 || kind == 14.0 || kind == 16.0 || kind == 17.0 ||
              kind == 18.0 || kind == 20.0 || kind == 28.0 || kind == 29.0;
  float wet = Wet + (kind == 10.0 ? 0.3 : 0.0) + (kind == 2.0 ? 0.1 : 0.0);
  // Puddles on soft ground where the big noise is highest, growing with the wetness.
  float thr = 0.74 - 0.22 * clamp(wet, 0.0, 1.0);
  float pd = wet > 0.02 ? smoothstep(thr, thr + 0.03, n1) : 0.0;

  if (kind == 0.0 || kind == 4.0 || kind == 10.0) {
    // Soil with cracks and faint markings; 4 darker, 10 wetter.
    alb = vec3(0.22, 0.17, 0.11) * (0.8 + 0.4 * n1) * (kind == 4.0 ? 0.68 : kind == 10.0 ? 0.78 : 1.0);
    // The cracks follow the middle line of the noise (3.3 to the unit); they keep about a pixel
    // and a half of width, so the network still reads from the battle camera, and fade out
    // only once its cells shrink to a few pixels.
    float cw = 0.025 + gpx * 2.5;
    float crack = (1.0 - smoothstep(cw * 0.5, cw, abs(gB - 0.5))) * keep_period(0.3);
    alb *= 1.0 - 0.55 * crack;
    alb *= 1.0 + 0.06 * grid_line(gp.x, 0.03, gpx);
    ht = -crack * 0.01 + fine * 0.002;
  } else if (kind == 1.0 || kind == 14.0) {
    // Grass, and meadow with flowers.
    alb = vec3(0.085, 0.15, 0.045) * (0.75 + 0.5 * n1) * (0.85 + 0.3 * fine);
    ht = fine * 0.004;
    pd = 0.0;
    if (kind == 14.0) {
      float h = hash12(floor(gp * 14.0) + 5.3);
      vec2 f = fract(gp * 14.0) - 0.5;
      float tint = fract(h * 37.0);
      vec3 flower = tint < 0.33 ? vec3(0.75, 0.65, 0.12) : tint < 0.66 ? vec3(0.8, 0.8, 0.75) : vec3(0.45, 0.2, 0.55);
      alb = mix(alb, flower, step(0.9, h) * step(dot(f, f), 0.09));
    }
  } else if (kind == 2.0) {
    // Dirt with stones and puddles.
    alb = vec3(0.2, 0.15, 0.1) * (0.8 + 0.4 * n1);
    vec2 g = gp * 5.0;
    float h = hash12(floor(g));
    vec2 f = fract(g) - 0.5 - (vec2(h, fract(h * 9.1)) - 0.5) * 0.4;
    float stone = step(0.55, h) * (1.0 - smoothstep(0.12, 0.17, length(f)));
    alb = mix(alb, vec3(0.3, 0.29, 0.27) * (0.8 + 0.4 * fract(h * 31.0)), stone);
    ht = stone * (0.17 - length(f)) * 0.05 + fine * 0.002;
    pd *= 1.0 - stone;
  } else if (kind == 3.0) {
    // Dark asphalt with white markings around the map centre.
    alb = vec3(0.055, 0.055, 0.06) * (0.85 + 0.3 * fine);
    ro = 0.75;
    vec2 d = gp - vec2(11.0, 11.5);
    float r = length(d);
    float ring = 1.0 - smoothstep(0.06, 0.06 + gpx, abs(r - 2.6));
    float spoke = (1.0 - smoothstep(0.04, 0.04 + gpx, min(abs(d.x), abs(d.y)))) * step(3.2, r) * step(r, 6.5);
    alb = mix(alb, vec3(0.7, 0.7, 0.66), max(ring, spoke * step(0.5, fract(r * 0.8))) * 0.9);
  } else if (kind == 5.0) {
    // Wooden planks along x with staggered butt joints.
    float row = floor(gp.y * 4.0);
    float along = gp.x * 0.5 + hash12(vec2(row, 3.0));
    float plank = hash12(vec2(row, floor(along)));
    alb = vec3(0.3, 0.19, 0.1) * (0.7 + 0.5 * plank) * (0.85 + 0.15 * sin(gp.y * 260.0 + n1 * 9.0));
    float seam = max(grid_line(gp.y * 4.0, 0.06, gpx * 4.0), grid_line(along, 0.012, gpx * 0.5));
    alb *= 1.0 - 0.6 * seam;
    ht = -seam * 0.004;
    ro = 0.7;
  } else if (kind == 6.0) {
    // Concrete slabs with joints.
    alb = vec3(0.34, 0.33, 0.31) * (0.85 + 0.25 * n1) * (0.92 + 0.16 * fine);
    float joint = line2(gp * 0.5, 0.012, gpx * 0.5);
    alb *= 1.0 - 0.4 * joint;
    ht = -joint * 0.004;
    ro = 0.8;
  } else if (kind == 7.0 || kind == 8.0) {
    // Tiles: 7 plain light tiles, 8 a two-tone checker of smaller ones.
    float sz = kind == 7.0 ? 2.0 : 3.0;
    vec2 g = gp * sz;
    vec2 tile = floor(g);
    float h = hash12(tile + kind);
    alb = kind == 7.0 ? vec3(0.42, 0.41, 0.39) : (mod(tile.x + tile.y, 2.0) < 0.5 ? vec3(0.5, 0.48, 0.45) : vec3(0.12, 0.12, 0.13));
    alb *= 0.9 + 0.2 * h;
    float grout = line2(g, 0.05, gpx * sz);
    alb = mix(alb, vec3(0.16, 0.15, 0.14), grout);
    ht = -grout * 0.003;
    ro = mix(0.35, 0.9, grout);
  } else if (kind == 9.0) {
    // Glowing concentric rings around (11, 13), pulsing outward.
    float r = length(gp - vec2(11.0, 13.0));
    float ring = 1.0 - smoothstep(0.05, 0.05 + gpx, abs(fract(r * 1.25 - t * 0.4) - 0.5) * 0.8);
    float pulse = 0.6 + 0.4 * sin(t * 3.0 - r * 1.5);
    alb = vec3(0.05, 0.055, 0.065);
    ro = 0.5;
    glow = vec3(0.25, 0.75, 1.0) * ring * pulse * 1.6 * (1.0 - smoothstep(5.0, 9.0, r));
  } else if (kind == 11.0 || kind == 19.0) {
    // Water edges and shallow water, with foam along the shore.
    vec3 mud = vec3(0.16, 0.13, 0.09) * (0.8 + 0.4 * n1);
    vec3 watc = kind == 19.0 ? vec3(0.05, 0.085, 0.08) : vec3(0.02, 0.05, 0.06);
    float wl = wat + (n1 - 0.5) * 0.25;
    float w = smoothstep(0.35, 0.65, wl);
    float foam = (1.0 - smoothstep(0.0, 0.12, abs(wl - 0.42))) * smoothstep(0.4, 0.8, gB + waves(gp * 2.0, 1.0) * 150.0);
    alb = mix(mud * (1.0 - 0.3 * w), watc, w);
    alb = mix(alb, vec3(0.7, 0.74, 0.74), foam);
    ht = mix(fine * 0.002, waves(gp, 1.0), w) * (1.0 - foam);
    ro = mix(0.85, 0.07, w * (1.0 - foam));
    soil = w < 0.5;
    pd = 0.0;
  } else if (kind == 12.0) {
    // Furrowed field crossed by a pair of rails on sleepers.
    float fur = sin(gp.x * 6.2831853 * 3.0);
    alb = vec3(0.19, 0.14, 0.09) * (0.75 + 0.15 * fur + 0.3 * n1);
    ht = fur * 0.012;
    float lx = fract(gp.x / 6.0) * 6.0;
    float rail = max(1.0 - smoothstep(0.02, 0.02 + gpx, abs(lx - 2.65)), 1.0 - smoothstep(0.02, 0.02 + gpx, abs(lx - 3.35)));
    float sleeper = step(abs(lx - 3.0), 0.55) * grid_line(gp.y * 2.0, 0.25, gpx * 2.0);
    alb = mix(alb, vec3(0.2, 0.13, 0.08), sleeper);
    alb = mix(alb, vec3(0.42, 0.42, 0.43), rail);
    ro = mix(0.9, 0.35, rail);
    me = rail * 0.8;
    ht = mix(ht, 0.01, max(rail, sleeper));
  } else if (kind == 13.0 || kind == 17.0 || kind == 20.0) {
    // Roads: 13 and 20 with edge lines where the road ends (20 also a centre line), 17 with
    // lane dashes. The road runs along the axis with more road neighbours.
    alb = vec3(0.08, 0.08, 0.085) * (0.85 + 0.3 * n1) * (0.9 + 0.2 * fine);
    ro = 0.8;
    vec2 f = fract(gp);
    float mark = 0.0;
    if (kind != 17.0) {
      float aa = gpx;
      if (!is_road_kind(nk.x)) mark = max(mark, 1.0 - smoothstep(0.03, 0.03 + aa, abs(f.x - 0.12)));
      if (!is_road_kind(nk.y)) mark = max(mark, 1.0 - smoothstep(0.03, 0.03 + aa, abs(f.x - 0.88)));
      if (!is_road_kind(nk.z)) mark = max(mark, 1.0 - smoothstep(0.03, 0.03 + aa, abs(f.y - 0.12)));
      if (!is_road_kind(nk.w)) mark = max(mark, 1.0 - smoothstep(0.03, 0.03 + aa, abs(f.y - 0.88)));
    }
    float road_x = float(is_road_kind(nk.x)) + float(is_road_kind(nk.y));
    float along_x = road_x >= float(is_road_kind(nk.z)) + float(is_road_kind(nk.w)) ? 1.0 : 0.0;
    float across = along_x > 0.5 ? f.y : f.x;
    float along = along_x > 0.5 ? gp.x : gp.y;
    float centre = (1.0 - smoothstep(0.02, 0.02 + gpx, abs(across - 0.5)));
    if (kind == 20.0) mark = max(mark, centre * step(0.45, fract(along * 0.7)));
    if (kind == 17.0) mark = max(mark, centre * step(0.5, fract(along * 1.2)));
    alb = mix(alb, kind == 20.0 && centre > 0.5 ? vec3(0.72, 0.6, 0.22) : vec3(0.72, 0.72, 0.68), mark * 0.85);
  } else if (kind == 15.0) {
    // Swamp: dark muck with pools.
    alb = vec3(0.075, 0.09, 0.045) * (0.7 + 0.6 * gB);
    float pool = smoothstep(0.56, 0.6, n1);
    alb = mix(alb, vec3(0.015, 0.025, 0.02), pool);
    ht = mix(fine * 0.004, waves(gp, 0.4) * 0.5, pool);
    ro = mix(0.9, 0.1, pool);
  } else if (kind == 16.0) {
    // Sand with wind ripples: sharp crests and soft troughs, light on the windward face, a
    // shade in the lee, so the rows read from the battle camera; they fade once a ripple
    // spans only a few pixels.
    float phase = (gp.x * 9.0 + gp.y * 2.0 + n1 * 5.0) / 6.2831853;
    float keep = keep_cycles(phase);
    float saw = fract(phase);
    float rip = (smoothstep(0.0, 0.7, saw) - smoothstep(0.7, 1.0, saw)) * 2.0 - 1.0;
    alb = vec3(0.45, 0.38, 0.25) * (0.88 + 0.12 * gB + 0.18 * rip * keep);
    ht = rip * 0.016 * keep + fine * 0.001;
    pd = 0.0;
  } else if (kind == 18.0) {
    // Pavement, darkened next to water.
    vec2 g = gp * 3.0;
    g.x += floor(g.y) * 0.5;
    alb = vec3(0.27, 0.26, 0.24) * (0.85 + 0.3 * hash12(floor(g)));
    float gap = line2(g, 0.06, gpx * 3.0);
    alb *= 1.0 - 0.5 * gap;
    ht = -gap * 0.003;
    float f = fract(gp.x), fz = fract(gp.y);
    float near_water = max(max(kx0.a * (1.0 - f), kx1.a * f), max(kz0.a * (1.0 - fz), kz1.a * fz));
    near_water = max(near_water, wat);
    alb *= 1.0 - 0.45 * near_water;
    ro = mix(0.8, 0.4, near_water);
  } else if (kind == 27.0) {
    // Dark ground with oil stains.
    alb = vec3(0.06, 0.055, 0.05) * (0.8 + 0.4 * gB);
    float oil = smoothstep(0.6, 0.66, n1);
    alb = mix(alb, vec3(0.012, 0.012, 0.014) + 0.01 * vec3(sin(gp.x * 20.0), sin(gp.y * 23.0), 0.0), oil);
    ro = mix(0.85, 0.2, oil);
  } else if (kind == 28.0) {
    // Gravel: coarse grains.
    vec2 g = gp * 24.0;
    float h = hash12(floor(g));
    float grain = 1.0 - smoothstep(0.25, 0.5, length(fract(g) - 0.5));
    alb = vec3(0.26, 0.24, 0.21) * (0.55 + 0.6 * h * grain) * (0.9 + 0.2 * n1);
    ht = grain * 0.004;
  } else if (kind == 29.0) {
    // Ploughed soil: deep furrows with clods.
    float fur = sin(gp.y * 6.2831853 * 2.5 + n1 * 2.0);
    alb = vec3(0.13, 0.09, 0.06) * (0.7 + 0.2 * fur + 0.3 * gB) * (0.85 + 0.3 * fine);
    ht = fur * 0.02 + fine * 0.004;
    ro = 0.95;
  }
  // Outside the map the ground fades darker.
  vec2 outside = max(max(-uv, uv - 1.0), 0.0) * 26.0;
  alb *= mix(0.45, 1.0, exp(-0.25 * length(outside)));
  s.albedo = alb;
  s.ro = ro;
  s.me = me;
  s.ht = ht;
  s.glow = glow;
  if (soil) put_puddle(s, pd);
  if (soil && Wet < 0.05) {
    s.matte = true;
    s.dry = true;
  } else if (soil) {
    s.albedo *= 1.0 - 0.3 * clamp(Wet, 0.0, 1.0);
    s.ro = min(s.ro, mix(0.9, 0.35, clamp(Wet, 0.0, 1.0)));
  }
}

// ---------------------------------------------------------------------------------------------
// Materials 2 to 32.

void mat_wall(inout Surf s, float seed) {
  s.albedo = c.rgb * (0.8 + 0.35 * gA);
  s.ht = gA * 0.004;
  if (seed >= 0.0) {
    // Horizontal courses every 1/1.1 unit.
    float course = grid_line(Lp.y * 1.1, 0.03, gpx * 1.1);
    s.albedo *= 1.0 - 0.35 * course;
    s.ht -= course * 0.004;
  }
  s.albedo *= mix(0.55, 1.0, smoothstep(0.0, 1.4, P.y));
  s.ro = 0.85;
}

void mat_plating(inout Surf s) {
  s.albedo = c.rgb * (0.88 + 0.2 * gA);
  if (gside) {
    // Vertical ribs, 3.5 per unit along the face.
    float rib = sin(guv.x * 3.5 * 6.2831853);
    s.ht = rib * 0.004;
    s.albedo *= 0.94 + 0.06 * rib;
    // The band near the top of the side faces.
    if (e.z >= 0.5) s.albedo *= 1.0 - 0.6 * step(H.y - 0.16, Lp.y) * step(Lp.y, H.y - 0.06);
  }
  // Wear chips: bare steel where the paint is gone, more of them near the edges.
  float chip = smoothstep(0.74, 0.78, gB * 0.6 + gA * 0.4 + 0.1 * (1.0 - smoothstep(0.0, 0.03, gee)));
  s.albedo = mix(s.albedo, vec3(0.33, 0.33, 0.34), chip);
  s.me = mix(0.35, 0.75, chip);
  s.ro = mix(s.ro, 0.38, chip);
  s.ht -= chip * 0.002;
}

// Worn metal, the commonest unit surface: a dull, mottled coat with darker grime in its hollows,
// and bright bare metal where the edges and the high spots are rubbed through. The panel seam
// keeps about a pixel of width so it still reads from the battle camera, lighter the more
// it is widened.
void mat_worn_metal(inout Surf s) {
  float sw = max(0.006, gpx * 0.8);
  float seam = (1.0 - smoothstep(sw, sw + gpx, gee)) * mix(1.0, 0.6, smoothstep(0.006, 0.03, gpx));
  float edge = 1.0 - smoothstep(0.0, 0.05, gee);
  float wear = smoothstep(0.56, 0.74, gA + 0.32 * edge);
  float grime = (1.0 - smoothstep(0.3, 0.5, gA)) * (1.0 - wear);
  vec3 coat = c.rgb * (0.76 + 0.34 * gA) * (1.0 - 0.2 * grime);
  vec3 bare = mix(c.rgb, vec3(0.6, 0.61, 0.63), 0.55) * 1.15 + 0.04;
  s.albedo = mix(coat, bare, wear) * (1.0 - 0.55 * seam);
  s.ro = mix(0.62, 0.3, wear);
  s.me = mix(0.3, 0.8, wear);
  s.ht = -seam * 0.003 + gA * 0.002 * keep_period(0.08) - wear * 0.0015;
}

void mat_rubber(inout Surf s) {
  s.albedo = c.rgb * (0.9 + 0.2 * gA) * (0.72 + 0.4 * gB);  // blotches and a fine speckle
  s.ro = 0.9;
  s.ht = gB * 0.0015;
}

void mat_windows(inout Surf s, float seed) {
  // A 5 x 7 grid of small windows over each side face; the seed chooses which are lit.
  vec2 f = (guv / max(ghalf, vec2(1e-4))) * 0.5 + 0.5;
  vec2 g = f * vec2(5.0, 7.0);
  vec2 in_cell = fract(g);
  float win = step(0.2, in_cell.x) * step(in_cell.x, 0.8) * step(0.25, in_cell.y) * step(in_cell.y, 0.75);
  float lit = step(0.5, hash12(floor(g) + vec2(seed * 1.37, seed * 0.71)));
  float panel = grid_line(f.x * 2.0, 0.01, gpx * 2.0 / max(ghalf.x, 1e-3));
  s.albedo = c.rgb * (1.0 - 0.3 * panel);
  s.ro = 0.55;
  if (win > 0.5 && gside) {
    s.albedo = vec3(0.03, 0.035, 0.04);
    s.ro = 0.1;
    s.em = lit * e.x;
  }
}

void mat_clutter(inout Surf s) {
  if (gA < 0.4) discard;
  // Screen-door transparency by the alpha slot (a 4 x 4 ordered dither).
  vec2 f = mod(floor(gl_FragCoord.xy), 4.0);
  float th = (mod(f.x + f.y * 2.0, 4.0) * 4.0 + mod(f.y, 2.0) * 2.0 + mod(f.x, 2.0) + 0.5) / 16.0;
  if (e.z < th) discard;
  s.albedo = c.rgb * (0.6 + 0.6 * gA);
  s.ro = 0.85;
  s.ht = gA * 0.005;
}

void mat_grain(inout Surf s) {
  s.albedo = c.rgb * (0.72 + 0.4 * gB + 0.12 * gA);
  s.albedo *= mix(0.6, 1.0, smoothstep(0.0, 1.2, P.y));
  s.ro = 0.75;
  s.ht = (gB + 0.4 * gA) * 0.003;
}

void mat_bricks(inout Surf s) {
  vec2 g = guv * vec2(3.0, 6.0);
  g.x += mod(floor(g.y), 2.0) * 0.5;
  float h = hash12(floor(g) + 7.0);
  float mortar = max(grid_line(g.y, 0.1, gpx * 6.0), grid_line(g.x, 0.05, gpx * 3.0));
  s.albedo = mix(c.rgb * (0.75 + 0.4 * h) * (0.9 + 0.2 * gB), vec3(0.36, 0.34, 0.31), mortar);
  s.ro = 0.9;
  s.ht = -mortar * 0.006;
}

void mat_stone(inout Surf s, float shape) {
  if (shape > 97.5) {
    // Ground cover on draped boxes and banks: the cover on the flat, bare earth and rock
    // where the slope erodes it.
    float slope = 1.0 - clamp(gn.y, 0.0, 1.0);
    float bare = smoothstep(0.18, 0.45, slope + (gA - 0.5) * 0.25);
    vec3 earth = mix(vec3(0.2, 0.16, 0.11), vec3(0.28, 0.27, 0.25), smoothstep(0.4, 0.7, slope));
    s.albedo = mix(c.rgb * (0.75 + 0.5 * gA), earth * (0.8 + 0.4 * gB), bare);
    s.ro = 0.92;
    s.ht = gA * 0.02;
    return;
  }
  float crack = 1.0 - smoothstep(0.015, 0.04, abs(gB - 0.5));
  s.albedo = c.rgb * (0.75 + 0.45 * gA) * (1.0 - 0.35 * crack);
  s.ro = 0.85;
  s.ht = gA * 0.012 - crack * 0.006;
}

void mat_fabric(inout Surf s, float fine) {
  vec2 w = guv * 140.0 * fine;
  float weave = sin(w.x * 6.2831853) * sin(w.y * 6.2831853);
  float blot = smoothstep(0.45, 0.55, gA);
  s.albedo = c.rgb * mix(1.0, 0.62, blot) * (0.92 + 0.08 * weave);
  s.ro = 0.85;
  s.ht = weave * 0.0006;
}

void mat_armour(inout Surf s) {
  float edge = (1.0 - smoothstep(0.0, 0.06, gee)) * smoothstep(0.3, 0.6, gA);
  // Scratches: thin iso-lines of the stretched noise.
  float scratch = (1.0 - smoothstep(0.0, 0.03, abs(gB - 0.5))) * step(0.45, gA);
  float bare = max(edge, scratch * 0.8);
  s.albedo = mix(c.rgb * (0.8 + 0.35 * gA), vec3(0.4, 0.4, 0.41), bare);
  s.ro = mix(0.45, 0.35, bare);
  s.me = mix(0.1, 0.7, bare);
  s.ht = gA * 0.002 - scratch * 0.001;
}

void mat_inset(inout Surf s) {
  // A round inset on the local xz: nothing outside the circle, a dark hole in the middle.
  float r = length(Lp.xz / max(H.xz, vec2(1e-4)));
  if (r > 1.0) discard;
  float hole = 1.0 - smoothstep(0.4, 0.44, r);
  float bevel = smoothstep(0.8, 1.0, r);
  s.albedo = mix(c.rgb * (1.0 - 0.3 * bevel), vec3(0.01), hole);
  s.ro = mix(0.45, 0.95, hole);
  s.ht = -bevel * 0.004 - hole * 0.01;
}

void mat_rusty(inout Surf s) {
  float rust = smoothstep(0.58, 0.66, gA);
  float scratch = 1.0 - smoothstep(0.0, 0.02, abs(gB - 0.5));
  float dust = smoothstep(0.2, -0.9, Lp.y / max(H.y, 1e-4)) * (0.5 + 0.5 * gA);
  s.albedo = c.rgb * (0.85 + 0.3 * gA);
  s.albedo = mix(s.albedo, vec3(0.28, 0.11, 0.045) * (0.7 + 0.6 * gB), rust);
  s.albedo = mix(s.albedo, vec3(0.45, 0.45, 0.46), scratch * (1.0 - rust) * 0.7);
  s.albedo = mix(s.albedo, vec3(0.33, 0.3, 0.25), dust);
  s.me = 0.5 * (1.0 - rust) * (1.0 - dust);
  s.ro = mix(0.45, 0.9, max(rust, dust));
  s.ht = rust * gA * 0.004;
}

void mat_glass(inout Surf s, float seed) {
  if (seed > 2.5) {
    // Pond water: dark olive, a little rough.
    s.albedo = vec3(0.022, 0.026, 0.012);
    s.ro = 0.4 + 0.1 * gB;
    s.ht = waves(P.xz, 0.5) * 0.5;
    return;
  }
  s.albedo = vec3(0.015, 0.02, 0.025);
  s.ro = 0.05;
}

void mat_water(inout Surf s, float seed, float shape) {
  s.water = true;
  s.cover = 1.0;
  if (seed > 1.5 && seed < 49.5) {
    // Foam (falling streaks for seeds 10..19): white churned water whose coverage thins
    // to nothing at the rim of its patch, so that a patch shows no box edge and patches that
    // meet blend into each other; the sides of splash puffs are covered throughout.
    float edge = abs(Ln.y) < 0.7 ? 1.0 : 1.0 - smoothstep(0.4, 1.0, length(Lp.xz / max(H.xz, vec2(1e-4))));
    float cover = clamp(smoothstep(0.3, 0.6, gA) * edge, 0.0, 1.0);
    s.albedo = mix(c.rgb, vec3(0.78, 0.82, 0.83), 0.6 + 0.4 * cover);
    s.ro = 0.55;
    s.ht = gA * 0.004;
    s.cover = cover;
    return;
  }
  if (seed >= 49.5) {
    // Course water: ripples drifting with the stream, foam streaks on fast stretches and a
    // slow change of tint along the course.
    vec2 d;
    float flow = course_flow(seed, shape, d);
    float point = floor((floor(seed + 0.5) - 50.0) / 8192.0);
    s.ht = (gA + 0.5 * gB) * (0.004 + 0.0008 * flow);
    float streak = smoothstep(0.82 - 0.015 * flow, 0.95, gB) * clamp(flow / 10.0, 0.0, 1.0);
    s.albedo = mix(c.rgb * (0.92 + 0.08 * sin(point * 0.07)), vec3(0.6, 0.66, 0.66), streak * 0.7);
    s.ro = mix(0.07, 0.4, streak);
    return;
  }
  s.albedo = c.rgb;
  s.ro = 0.07;
  s.ht = (gA + 0.5 * gB) * 0.012;
}

void mat_matte(inout Surf s) {
  s.albedo = c.rgb * (0.85 + 0.3 * gA);
  s.ro = 1.0;
  s.matte = true;
  s.ht = gA * 0.002;
}

void mat_crops(inout Surf s, float seed) {
  float style = mod(floor(seed + 0.5), 4.0);
  float dir = mod(floor(floor(seed + 0.5) / 4.0), 4.0);
  vec2 p = P.xz;
  vec2 r = dir < 0.5 ? p : dir < 1.5 ? p.yx : dir < 2.5 ? vec2(p.x + p.y, p.x - p.y) * 0.7071 : vec2(p.x - p.y, p.x + p.y) * 0.7071;
  float rows = 0.5 + 0.5 * sin(r.x * 6.2831853 * 4.0);
  vec2 g = r * vec2(4.0, 9.0);
  float tuft = hash12(floor(g) + seed) * (1.0 - smoothstep(0.2, 0.45, length(fract(g) - 0.5)));
  vec3 base = c.rgb * (0.8 + 0.35 * gA);
  if (style < 0.5) {
    s.albedo = base * (0.7 + 0.4 * rows);  // close rows
    s.ht = rows * 0.01;
  } else if (style < 1.5) {
    s.albedo = mix(vec3(0.16, 0.12, 0.08), base, smoothstep(0.35, 0.6, rows));  // rows on bare earth
    s.ht = rows * 0.015;
  } else if (style < 2.5) {
    s.albedo = base * (0.75 + 0.5 * tuft);  // tufts
    s.ht = tuft * 0.01;
  } else {
    s.albedo = mix(base, base * vec3(1.25, 1.1, 0.7), tuft) * (0.8 + 0.25 * rows);  // ripening stubble
    s.ht = (rows + tuft) * 0.006;
  }
  s.ro = 0.95;
  s.matte = true;
}

void mat_skin(inout Surf s, float shape) {
  s.albedo = c.rgb * (0.95 + 0.08 * gB);
  s.ro = 0.55;
  s.ht = gB * 0.0002;
  s.trans = 0.1;
  if (is_shape(shape, 97.0)) {
    // Eye sockets: a soft shadow around each eye.
    vec3 u = Lp / max(H, vec3(1e-5));
    float d = min(length((u.xy - vec2(0.39, 0.2)) * vec2(1.0, 1.5)), length((u.xy - vec2(-0.39, 0.2)) * vec2(1.0, 1.5)));
    float sock = (1.0 - smoothstep(0.1, 0.34, d)) * step(0.3, u.z);
    s.albedo *= 1.0 - 0.28 * sock;
    s.ht -= sock * 0.002;
  }
}

void mat_hair(inout Surf s) {
  s.albedo = c.rgb * (0.7 + 0.55 * gB);
  s.ro = 0.45;
  s.ht = gB * 0.0005;
}

void mat_eye(inout Surf s, float seed) {
  float r = length(Lp.xy) / max(H.y, 1e-5);
  float tint = mod(floor(seed + 0.5), 3.0);
  vec3 iris = tint < 0.5 ? vec3(0.22, 0.11, 0.04) : tint < 1.5 ? vec3(0.12, 0.25, 0.42) : vec3(0.16, 0.27, 0.12);
  vec3 col = vec3(0.78, 0.76, 0.72);
  col = mix(col, iris * (0.8 + 0.4 * smoothstep(0.2, 0.8, r)), 1.0 - smoothstep(0.78, 0.86, r));
  col = mix(col, vec3(0.01), 1.0 - smoothstep(0.33, 0.4, r));
  s.albedo = col;
  s.ro = 0.15;
}

void mat_hull(inout Surf s, float seed) {
  // Planks along the hull in rows, with a trim band below the deck edge; by hull style:
  // wood, riveted plates, paint with a stripe, dark lacquer with gold trim.
  float style = mod(floor(seed + 0.5), 4.0);
  float y = Lp.y / max(H.y, 1e-4);
  vec2 g = vec2(Lp.z * 1.2, y * 7.0);
  float along = g.x + hash12(vec2(floor(g.y), style)) * 3.0;
  float plank = hash12(vec2(floor(g.y), floor(along)));
  float seam = max(grid_line(g.y, 0.06, gpx * 7.0 / max(H.y, 1e-3)), grid_line(along, 0.015, gpx * 1.2));
  float trim = smoothstep(0.72, 0.76, y) * (1.0 - smoothstep(0.88, 0.92, y));
  s.albedo = c.rgb * (0.75 + 0.4 * plank) * (0.9 + 0.2 * gB);
  s.ro = 0.7;
  if (style > 0.5 && style < 1.5) {
    s.albedo = c.rgb * (0.85 + 0.2 * plank);
    s.me = 0.5;
    s.ro = 0.45;
  } else if (style > 1.5 && style < 2.5) {
    s.albedo = mix(c.rgb * (0.9 + 0.15 * plank), vec3(0.75, 0.7, 0.6), step(0.35, y) * step(y, 0.45));
    s.ro = 0.55;
  } else if (style > 2.5) {
    s.albedo = c.rgb * 0.6 * (0.85 + 0.3 * plank);
    s.ro = 0.35;
  }
  s.albedo *= 1.0 - 0.45 * seam;
  s.ht = -seam * 0.003;
  s.albedo = mix(s.albedo, style > 2.5 ? vec3(0.7, 0.5, 0.15) : vec3(0.55, 0.4, 0.12), trim);
  s.me = mix(s.me, 0.85, trim);
  s.ro = mix(s.ro, 0.3, trim);
}

void mat_falling(inout Surf s, float seed) {
  // Rising noise; the second kind (seed 1 and up) is dithered so the thin parts let what
  // lies behind show through.
  if (seed >= 0.5 && gA < hash12(gl_FragCoord.xy) * 0.7) discard;
  s.albedo = mix(vec3(0.24, 0.3, 0.34), vec3(0.92, 0.95, 0.96), gA);
  s.em = 0.04 + 0.12 * gA;
  s.ro = 0.3;
  s.ht = gA * 0.004;
}

// The WORLD map at a scene point: the land colour (over land texels only), the water weight
// and the biome flags, bilinear between the cells. Texel (0, 0) is centred on MapO.xy and one
// cell is 1.5 scene units; water texels hold the grey 0.24, which is taken out again.
void world_map_at(vec2 p, out vec4 land, out vec4 flags) {
  vec2 m = clamp((p - MapO.xy) / 1.5, vec2(0.0), vec2(16.0)) + 0.5;
  land = texture(MapC, m / vec2(34.0, 17.0));
  flags = texture(MapC, (m + vec2(17.0, 0.0)) / vec2(34.0, 17.0));
  land.rgb = land.a < 0.999 ? (land.rgb - 0.24 * land.a) / (1.0 - land.a) : vec3(-1.0);
}

void mat_world_tile(inout Surf s, float seed) {
  vec2 wp = P.xz + MapO.zw;  // world-fixed: the patterns stay put while the map slides
  vec4 land, flags;
  world_map_at(P.xz, land, flags);
  // Land colour: the tile's own colour softened toward its neighbours (texels hold 0.7 x).
  vec3 col = land.r < 0.0 ? c.rgb : mix(c.rgb, max(land.rgb, vec3(0.0)) / 0.7, 0.5);
  col *= 0.85 + 0.3 * gA;
  // Biomes: swamp pools, grass mottling, darker woods, dry yellow.
  col = mix(col, col * vec3(0.7, 0.85, 0.6), flags.r * smoothstep(0.5, 0.62, gB));
  col *= 1.0 + flags.g * (gB - 0.5) * 0.3;
  col = mix(col, col * vec3(0.65, 0.8, 0.6), flags.b * smoothstep(0.4, 0.6, gB));
  col = mix(col, col * vec3(1.2, 1.05, 0.7), flags.a * 0.5);
  // Built-over ground (a negative alpha slot): trampled earth.
  if (e.z < 0.0) col = mix(col, vec3(0.2, 0.17, 0.13) * (0.8 + 0.4 * gB), 0.55);
  float ht = gB * 0.004;
  float ro = 0.9;
  // Shores: where the map's water weight rises, sand, a foam line, then water.
  float wl = land.a + (gA - 0.5) * 0.3;
  vec3 watc = vec3(0.02, 0.055, 0.1);
  float sand = smoothstep(0.22, 0.34, wl);
  float water = smoothstep(0.44, 0.5, wl);
  col = mix(col, vec3(0.3, 0.26, 0.17) * (0.85 + 0.3 * gB), sand * (1.0 - water));
  float foam = (1.0 - smoothstep(0.0, 0.035, abs(wl - 0.47))) * (0.6 + 0.4 * sin(t * 1.5 + wp.x * 3.0 + wp.y * 2.0));
  col = mix(col, watc, water);
  ht = mix(ht, waves(wp, 0.6) * 0.6, water);
  ro = mix(ro, 0.1, water);
  col = mix(col, vec3(0.6, 0.65, 0.66), foam * 0.8);
  // Paths from the tile centre: roads toward the directions of bits 0..7, rivers toward those
  // of bits 8..11 (wider with bit 12). Direction k is (1,0) (-1,0) (0,1) (0,-1) (1,1) (1,-1)
  // (-1,1) (-1,-1) in (x, z).
  float code = floor(max(seed, 0.0) + 0.5);
  float wide = mod(floor(code / 4096.0), 2.0);
  vec2 lp = Lp.xz;
  float r = length(lp);
  vec2 dg = vec2(lp.x + lp.y, lp.x - lp.y) * 0.70710678;  // along the diagonals (1,1) and (1,-1)
  vec4 d_axis = vec4(lp.x > 0.0 ? abs(lp.y) : r, lp.x < 0.0 ? abs(lp.y) : r, lp.y > 0.0 ? abs(lp.x) : r, lp.y < 0.0 ? abs(lp.x) : r);
  vec4 d_diag = vec4(dg.x > 0.0 ? abs(dg.y) : r, dg.y > 0.0 ? abs(dg.x) : r, dg.y < 0.0 ? abs(dg.x) : r, dg.x < 0.0 ? abs(dg.y) : r);
  vec4 road_axis = mod(floor(code / vec4(1.0, 2.0, 4.0, 8.0)), 2.0);
  vec4 road_diag = mod(floor(code / vec4(16.0, 32.0, 64.0, 128.0)), 2.0);
  vec4 river_axis = mod(floor(code / vec4(256.0, 512.0, 1024.0, 2048.0)), 2.0);
  vec4 ra = mix(vec4(9.0), d_axis, road_axis), rg = mix(vec4(9.0), d_diag, road_diag);
  vec4 va = mix(vec4(9.0), d_axis, river_axis);
  float droad = min(min(min(ra.x, ra.y), min(ra.z, ra.w)), min(min(rg.x, rg.y), min(rg.z, rg.w)));
  float driver = min(min(va.x, va.y), min(va.z, va.w));
  float wob = (gA - 0.5) * 0.08;
  float rw = wide > 0.5 ? 0.24 : 0.13;
  float bank = 1.0 - smoothstep(rw, rw + 0.05, driver + wob);
  float river = 1.0 - smoothstep(rw - 0.04, rw - 0.01, driver + wob);
  col = mix(col, col * 0.55, bank);
  col = mix(col, watc * 1.2, river);
  ht = mix(ht, waves(wp * 1.3, 1.0) * 0.5, river);
  ro = mix(ro, 0.1, river);
  float rd = droad + wob * 0.5;
  float road = 1.0 - smoothstep(0.06, 0.075, rd);
  float rut = (1.0 - smoothstep(0.008, 0.016, abs(rd - 0.035))) * road;
  col = mix(col, vec3(0.32, 0.27, 0.19) * (0.85 + 0.3 * gB), road);
  col *= 1.0 - 0.25 * rut;
  ht = mix(ht, -rut * 0.002, road);
  ro = mix(ro, 0.95, road);
  s.albedo = col;
  s.ro = ro;
  s.ht = ht;
}

void mat_sheet(inout Surf s, float seed) {
  // Kinds by seed mod 8: bit 0 deeper folds, bit 1 streaks, bit 2 stripes (checks for 6, 7).
  float kind = mod(floor(seed + 0.5), 8.0);
  float fold = sin(Lp.x * 18.0 + gA * 3.0);
  float strength = mod(kind, 2.0) < 0.5 ? 0.6 : 1.0;
  s.albedo = c.rgb * (0.85 + 0.15 * fold * strength);
  s.ht = fold * 0.006 * strength;
  if (mod(floor(kind / 2.0), 2.0) > 0.5) s.albedo *= 0.75 + 0.45 * gB;
  if (kind >= 4.0) s.albedo *= mix(1.0, 0.55, step(0.5, fract(Lp.z * 4.0 + (kind > 5.5 ? Lp.x * 4.0 : 0.0))));
  s.ro = 0.8;
}

#ifdef PK
// Air-combat terrain: layered rock strata by local height, bare and banded on the slopes.
void mat_strata(inout Surf s) {
  float h = Lp.y + gA * 6.0;
  // Each band system fades once its layers are only a few pixels apart on screen.
  float band = mix(0.5, 0.5 + 0.5 * sin(h * 0.35 * 6.2831853 + sin(h * 0.9)), keep_cycles(h * 0.35));
  float band2 = mix(0.5, sin(h * 2.2) * 0.5 + 0.5, keep_cycles(h * 2.2 / 6.2831853));
  float slope = 1.0 - clamp(gn.y, 0.0, 1.0);
  vec3 rock = c.rgb * (0.7 + 0.45 * band) * (0.9 + 0.15 * band2);
  vec3 flat_col = c.rgb * vec3(0.85, 0.9, 0.7) * (0.8 + 0.3 * gA);
  s.albedo = mix(flat_col, rock, smoothstep(0.15, 0.4, slope));
  s.ro = 0.9;
  // The bump is taken over two-pixel blocks, so the layers' relief goes long before their
  // colour: as soon as a layer is under a dozen pixels high.
  float w = max(abs(dFdx(h)), abs(dFdy(h))) * 2.2 / 6.2831853;
  s.ht = band2 * 0.05 * slope * (1.0 - smoothstep(0.04, 0.1, w)) + gA * 0.03;
}
#endif

#ifdef UF
// Seams that follow a lathe profile: rings at fixed heights of the body, else the panel edge.
float unit_seams(float shape) {
  if (shape > 59.5 && shape < 84.5) return grid_line(Lp.y / max(H.y, 1e-4) * 3.0 + 0.5, 0.03, gpx * 3.0 / max(H.y, 1e-3));
  return 1.0 - smoothstep(0.003, 0.003 + gpx, gee);
}

// The finer painted armour of units (from materials 4 and 14).
void mat_unit_painted(inout Surf s, float shape) {
  // Panel lines inset from the face edges on boxes, the ring seams on lathe bodies.
  vec2 f = abs(guv) / max(ghalf, vec2(1e-4));
  vec2 aa = gpx * 4.0 / max(ghalf, vec2(1e-3));
  float panel = max(grid_line(f.x * 4.0 + 0.7, 0.08, aa.x), grid_line(f.y * 4.0 + 0.7, 0.08, aa.y)) * step(max(f.x, f.y), 0.95);
  if (shape > 59.5 && shape < 84.5) panel = 0.0;
  float seam = max(unit_seams(shape), panel);
  float wear = (1.0 - smoothstep(0.0, 0.025, gee)) * smoothstep(0.35, 0.65, gB);
  s.albedo = mix(c.rgb * (0.82 + 0.3 * gA) * (1.0 - 0.5 * seam), vec3(0.42, 0.42, 0.43), wear);
  s.ro = mix(0.45, 0.3, wear);
  s.me = mix(0.15, 0.75, wear);
  s.ht = -seam * 0.0015 + gA * 0.0008;
}

// The finer rubber and cloth of units (from material 6).
void mat_unit_rubber(inout Surf s, float shape) {
  float seam = unit_seams(shape);
  s.albedo = c.rgb * (0.88 + 0.2 * gB) * (1.0 - 0.35 * seam);
  s.ro = 0.85;
  s.ht = gB * 0.0006 - seam * 0.001;
}

// Bare metal of units: brushed along the body.
void mat_unit_metal(inout Surf s, float shape) {
  float seam = unit_seams(shape);
  float edge = 1.0 - smoothstep(0.0, 0.01, gee);
  s.albedo = c.rgb * (0.9 + 0.15 * gB) * (1.0 - 0.4 * seam) + edge * 0.06;
  s.ro = 0.3 + 0.1 * gB;
  s.me = 0.85;
  s.ht = gB * 0.0004 - seam * 0.001;
}

// Envelope cloth and dials: the seed packs a second colour r + 256 g + 65536 b (bytes) that
// draws the gore seams (the ticks of a dial) and a band (its rim) over the instance colour.
void mat_cloth_dial(inout Surf s, float seed) {
  float sd = max(floor(seed + 0.5), 0.0);
  vec3 trim = vec3(mod(sd, 256.0), mod(floor(sd / 256.0), 256.0), mod(floor(sd / 65536.0), 256.0)) / 255.0;
  vec3 u = Lp / max(H, vec3(1e-4));
  float ang = atan(u.z, u.x) / 6.2831853 * 16.0;
  float gore = grid_line(ang, 0.06, gpx * 16.0 / max(length(Lp.xz) * 6.2831853, 1e-3));
  float band = step(abs(abs(u.y) - 0.55), 0.04);
  s.albedo = mix(c.rgb * (0.9 + 0.15 * gB), trim, max(gore * 0.85, band));
  s.ro = 0.7;
  s.ht = -gore * 0.002 + gB * 0.0005;
}
#endif

// ---------------------------------------------------------------------------------------------

void main() {
  float shape = e.y;
  float seed = e.w;
  // Cut-outs: the screen-door ghost, the head and hood openings.
  if (is_shape(shape, 85.0) && mod(floor(gl_FragCoord.x) + floor(gl_FragCoord.y), 2.0) > 0.5) discard;
  if (shape > 89.75 && shape < 97.25 && head_cut(Lp, H, shape, c.a)) discard;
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

#ifndef LEAF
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
#endif
#ifdef GLOW
  // The glow program draws runs of lights and glowing parts alone: nothing else comes here.
  o = vec4(0.0);
  return;
#endif
  if (m == 23) {
    // Leaf cards: the cut-out leaf pattern, a simple one-tap shadow and a soft ambient.
    float a = leaf_cover(Lp.xz, H, shape) * e.z;
    if (a < 0.01) discard;
    if (Hi < 0.5) {
      // One sample per pixel (low graphics): the leaf is cut at half cover, and a faded card
      // thins by a 4 x 4 ordered dither instead of by coverage.
      vec2 f = mod(floor(gl_FragCoord.xy), 4.0);
      float th = (mod(f.x + f.y * 2.0, 4.0) * 4.0 + mod(f.y, 2.0) * 2.0 + mod(f.x, 2.0) + 0.5) / 16.0;
      if (leaf_cover(Lp.xz, H, shape) < 0.5 || e.z < th) discard;
      a = 1.0;
    }
    float sh = sun_shadow(P, n, 1);
    vec3 col = c.rgb * (Sc * sh * 0.32 + vec3(0.11, 0.15, 0.13) * Am);
    col *= 0.2 + 0.8 * vis;
    col = mix(col, Fg, fog);
    o = vec4(col, a);
    return;
  }
#ifdef LEAF
  // The leaf program draws leaf cards alone: nothing else comes here.
  o = vec4(0.0);
  return;
#endif

  // The common inputs of the recipes. The seed's offset is kept below a thousand units so
  // that the noise keeps its precision for large packed seeds.
  gq = seed < 0.0 ? P : Lp + mod(13.7 * seed, 1013.0);
  vec3 an = abs(Ln);
  if (an.y >= an.x && an.y >= an.z) {
    guv = Lp.xz;
    ghalf = H.xz;
    gside = false;
  } else if (an.x >= an.z) {
    guv = Lp.zy;
    ghalf = H.zy;
    gside = true;
  } else {
    guv = Lp.xy;
    ghalf = H.xy;
    gside = true;
  }
  gee = min(ghalf.x - abs(guv.x), ghalf.y - abs(guv.y));
  gpx = max(length(dFdx(P)), length(dFdy(P)));
  // Rocks are flat shaded: the facet normal from the screen-space derivatives.
  if (is_shape(shape, 88.0)) {
    vec3 fn = normalize(cross(dFdx(P), dFdy(P)));
    n = dot(fn, n) < 0.0 ? -fn : fn;
  }
  gn = n;
  vec3 na, nb;
  noise_inputs(m, shape, seed, na, nb);
  gA = fbm3(na);
  gB = vnoise(nb);

  Surf s;
  s.albedo = c.rgb;
  s.ro = 0.65;
  s.me = 0.0;
  s.em = 0.0;
  s.glow = vec3(0.0);
  s.ht = 0.0;
  s.matte = false;
  s.dry = false;
  s.water = false;
  s.cover = 0.0;
  s.trans = 0.0;

  if (m == 1) ground(s);
  else if (m == 2) mat_wall(s, seed);
  else if (m == 3) mat_plating(s);
  else if (m == 4) mat_worn_metal(s);
  else if (m == 6) mat_rubber(s);
  else if (m == 7) { s.ro = 0.12; s.me = 0.9; s.em = e.x; }  // polished metal, self-lit by its glow
  else if (m == 8) mat_windows(s, seed);
  else if (m == 9) mat_clutter(s);
  else if (m == 10) mat_grain(s);
  else if (m == 11) mat_bricks(s);
  else if (m == 12) mat_stone(s, shape);
  else if (m == 13) mat_fabric(s, 1.0);
  else if (m == 14) mat_armour(s);
  else if (m == 15) { s.albedo = vec3(0.17, 0.17, 0.165) * (0.94 + 0.1 * gB); s.ro = 0.6; }  // concrete, asphalt
  else if (m == 16) { s.albedo = 0.7 * c.rgb + 0.22; s.ro = 0.09 + 0.12 * gB; s.me = 0.95; }  // bright steel
  else if (m == 17) mat_inset(s);
  else if (m == 18) mat_rusty(s);
  else if (m == 19) mat_glass(s, seed);
  else if (m == 20) mat_water(s, seed, shape);
  else if (m == 21 || m == 22) mat_matte(s);
  else if (m == 24) mat_crops(s, seed);
  else if (m == 25) mat_skin(s, shape);
  else if (m == 26) mat_hair(s);
  else if (m == 27) mat_eye(s, seed);
  else if (m == 28) mat_hull(s, seed);
  else if (m == 29) mat_falling(s, seed);
  else if (m == 30) mat_world_tile(s, seed);
  else if (m == 31) mat_sheet(s, seed);
#ifdef PK
  else if (m == 32) mat_strata(s);
#endif
#ifdef UF
  else if (m == 40) mat_unit_painted(s, shape);
  else if (m == 41) mat_fabric(s, 2.5);
  else if (m == 42) mat_unit_rubber(s, shape);
  else if (m == 43) mat_unit_metal(s, shape);
  else if (m == 44) mat_cloth_dial(s, seed);
#endif

  // A rock below its water line is wet: darker and glossy (the seed carries the line in
  // hundreds: height = hundreds x 0.25 - 20).
  if (is_shape(shape, 88.0) && seed >= 100.0) {
    float wy = floor(seed / 100.0) * 0.25 - 20.0;
    float wet = 1.0 - smoothstep(wy - 0.02, wy + 0.08, P.y);
    s.albedo *= mix(1.0, 0.45, wet);
    s.ro = mix(s.ro, 0.15, wet);
    s.matte = s.matte && wet < 0.5;
  }

  // Bump: the height perturbs the normal through its screen-space derivatives; draped boxes
  // and banks also get eroded gullies down their slopes.
  float ht = s.ht;
  if (shape > 97.0) {
    float slope = 1.0 - clamp(gn.y, 0.0, 1.0);
    vec2 down = normalize(gn.xz + vec2(1e-5));
    float across = dot(P.xz, vec2(down.y, -down.x)) * 5.0 + gA * 2.0;
    ht += sin(across * 6.2831853) * 0.012 * smoothstep(0.05, 0.45, slope) * keep_cycles(across);
  }
  {
    vec3 dpx = dFdx(P);
    vec3 dpy = dFdy(P);
    vec3 r1 = cross(dpy, n);
    vec3 r2 = cross(n, dpx);
    float det = dot(dpx, r1);
    vec3 grad = sign(det) * (dFdx(ht) * r1 + dFdy(ht) * r2);
    if (abs(det) > 1e-12) n = normalize(abs(det) * n - 1.4 * grad);
  }

  vec3 albedo = s.albedo;
  float ro = s.ro;
  float me = s.me;
  bool matte = s.matte;

  // The sun through the shadow map, a cool fill from the opposite side and the sky around.
  // The static meshes (race banks, air-combat terrain) carry a shade factor as the length of
  // their normal: the sun and the fill fall on them as on that scaled normal.
  float mesh_shade = is_shape(shape, 98.0) || m == 32 ? length(Ln) : 1.0;
  // Eight taps of the shadow map, four with low graphics.
  float sh = sun_shadow(P, n, Hi > 0.5 ? 8 : 4);
  vec3 col = Sc * sh * mesh_shade * direct(n, v, J, albedo, ro, me, matte);
  vec3 fill_dir = normalize(vec3(-J.x, 0.7, -J.z));
  col += vec3(0.22, 0.34, 0.55) * Am * albedo / PI * max(dot(n, fill_dir), 0.0) * mesh_shade;
  col += albedo * sky_light(n.y);
  float nv = max(dot(n, v), 0.0);
  vec3 f0 = mix(vec3(0.04), albedo, me);
  vec3 fres = f0 + (1.0 - f0) * pow(1.0 - nv, 5.0);
  if (!matte) {
    vec3 r = reflect(-v, n);
    col += sky_light(r.y) * 1.6 * fres * (1.0 - ro) * (1.0 - ro);
  }
  // Light through thin parts (skin): the sun from behind, reddened.
  col += s.trans * albedo * Sc * sh * max(-dot(n, J), 0.0) * vec3(1.0, 0.45, 0.35);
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
  // Emission, and the red-hot flash of a hit on materials that do not use the glow otherwise
  // (not the ground, walls, plating, polished metal, windows or the air-combat terrain).
  col += c.rgb * s.em + s.glow;
  if (m != 1 && m != 2 && m != 3 && m != 7 && m != 8 && m != 32) col += vec3(1.0, 0.25, 0.15) * e.x;

  // Fog of war: unseen ground turns grey-blue and dark (polished metal less so); then the
  // distance fog.
  float fw = m == 7 ? 0.6 + 0.4 * vis : mix(0.2, 1.0, vis);
  float grey = dot(col, vec3(0.3, 0.5, 0.2));
  col = mix(col, grey * vec3(0.55, 0.7, 1.0), 1.0 - mix(0.35, 1.0, vis)) * fw;
  col = mix(col, Fg, fog);

  // Alpha: the foam coverage of water in the transparent pass (else the alpha slot); -1 for
  // vegetation copies, foliage, cloth, crops, the WORLD map and negative alpha slots; 0 for
  // dry soil; else how much the surface reflects.
  float alpha;
  if (Ps > 0.5) {
    alpha = s.water ? s.cover * s.cover * (e.z > 0.0 ? min(e.z, 1.0) : 1.0) : e.z;
  } else if (Mc > 0 || m == 21 || m == 22 || m == 24 || m == 30 || e.z < 0.0) {
    alpha = -1.0;
  } else if (s.dry) {
    alpha = 0.0;
  } else {
    float mean_f = dot(fres, vec3(1.0 / 3.0));
    alpha = mean_f * (1.0 - ro) * (1.0 - ro) * (1.0 - fog) * fw;
  }
  o = vec4(col, alpha);
}
