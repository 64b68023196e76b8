#version 330 compatibility
// Turns the shared unit mesh into one instance: the shape code deforms the mesh in the
// instance's local frame (boxes, tapers, lathe bodies, cylinders, rocks, heads, crowns, the
// airship hull), the three stored rows place it in the world. Shapes 89 and 98 read the
// vertices of a static mesh instead. Also used by the shadow pass with V the light matrix.
layout(location = 0) in vec3 n;   // unit direction on the sphere (a static mesh: its normal)
layout(location = 1) in vec3 g;   // sign vector of the box octant (a static mesh: its position / 1000)
layout(location = 2) in vec4 r0;
layout(location = 3) in vec4 r1;
layout(location = 4) in vec4 r2;
layout(location = 5) in vec4 ih;  // half extents and rounding radius
layout(location = 6) in vec4 ic;  // colour and material
layout(location = 7) in vec4 ie;  // glow, shape, alpha, seed

uniform mat4 V;
uniform int Mc;        // template parts per copy of instanced vegetation, 0 for plain instances
uniform vec4 Mt[204];  // per part: three rows of a local 3 x 4 transform, then h, c and e

out vec3 P;
out vec3 Nn;
out vec3 Lp;
out vec3 Ln;
flat out vec4 c;
flat out vec4 e;
flat out vec3 H;

const float PI = 3.14159265;

// Lathe profiles 0..24 (shapes 60..84): nine rings each from the bottom pole to the top pole,
// every ring (x radius, height, z radius, z offset) in units of the half extents.
const vec4 LATHE_RINGS[225] = vec4[225](
    // 60 (profile 0)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(0.74, -0.98, 0.8, 0.0), vec4(0.96, -0.8, 0.98, 0.06),
    vec4(1.0, -0.52, 1.0, 0.1), vec4(0.95, -0.18, 0.95, 0.1), vec4(0.85, 0.18, 0.86, 0.04),
    vec4(0.74, 0.54, 0.78, 0.0), vec4(0.7, 0.94, 0.74, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
    // 61 (profile 1)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(0.76, -0.97, 0.8, 0.0), vec4(0.88, -0.78, 0.94, -0.1),
    vec4(1.0, -0.46, 1.0, -0.26), vec4(0.95, -0.14, 0.96, -0.24), vec4(0.78, 0.2, 0.8, -0.1),
    vec4(0.64, 0.55, 0.68, 0.0), vec4(0.6, 0.95, 0.64, 0.02), vec4(0.0, 1.0, 0.0, 0.0),
    // 62 (profile 2)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(0.78, -0.94, 0.78, 0.0), vec4(0.99, -0.68, 0.99, 0.0),
    vec4(1.0, -0.38, 1.0, 0.0), vec4(0.93, -0.04, 0.93, 0.0), vec4(0.88, 0.28, 0.88, 0.0),
    vec4(0.82, 0.6, 0.82, 0.0), vec4(0.74, 0.94, 0.74, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
    // 63 (profile 3)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(0.74, -0.95, 0.74, 0.0), vec4(0.94, -0.72, 0.94, 0.0),
    vec4(1.0, -0.42, 1.0, 0.0), vec4(0.94, -0.1, 0.94, 0.0), vec4(0.82, 0.24, 0.82, 0.0),
    vec4(0.7, 0.58, 0.7, 0.0), vec4(0.62, 0.95, 0.62, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
    // 64 (profile 4)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(0.7, -0.98, 0.8, 0.0), vec4(0.74, -0.66, 0.82, 0.02),
    vec4(0.84, -0.3, 0.92, 0.08), vec4(0.95, 0.04, 1.0, 0.14), vec4(1.0, 0.36, 0.97, 0.1),
    vec4(0.9, 0.66, 0.82, -0.02), vec4(0.52, 0.9, 0.54, -0.1), vec4(0.0, 1.0, 0.0, -0.1),
    // 65 (profile 5)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(0.46, -0.96, 0.6, 0.0), vec4(0.8, -0.66, 0.86, -0.04),
    vec4(0.97, -0.3, 1.0, -0.08), vec4(1.0, 0.06, 0.98, -0.06), vec4(0.95, 0.38, 0.92, 0.0),
    vec4(0.88, 0.7, 0.88, 0.0), vec4(0.86, 0.98, 0.86, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
    // 66 (profile 6)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(0.96, -1.0, 0.97, 0.0), vec4(1.0, -0.82, 1.0, 0.0),
    vec4(0.97, -0.52, 0.95, -0.03), vec4(0.86, -0.2, 0.78, -0.18), vec4(0.76, 0.14, 0.58, -0.36),
    vec4(0.78, 0.5, 0.52, -0.44), vec4(0.82, 0.96, 0.54, -0.46), vec4(0.0, 1.0, 0.0, -0.46),
    // 67 (profile 7)
    vec4(0.0, -0.72, 0.0, 0.0), vec4(0.93, -0.72, 0.93, 0.0), vec4(1.0, -0.6, 1.0, 0.0),
    vec4(0.99, -0.28, 0.99, 0.0), vec4(0.95, 0.08, 0.95, 0.0), vec4(0.84, 0.42, 0.85, 0.0),
    vec4(0.64, 0.71, 0.66, 0.0), vec4(0.36, 0.92, 0.38, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
    // 68 (profile 8)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(0.8, -0.99, 0.7, 0.0), vec4(0.93, -0.84, 1.0, 0.0),
    vec4(1.0, -0.5, 1.0, 0.0), vec4(1.0, -0.05, 1.0, 0.0), vec4(0.98, 0.4, 1.0, 0.0),
    vec4(0.84, 0.76, 1.0, 0.0), vec4(0.66, 0.99, 0.7, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
    // 69 (profile 9)
    vec4(0.0, -0.5, 0.0, 0.0), vec4(0.94, -0.5, 0.94, 0.0), vec4(1.0, -0.36, 1.0, 0.0),
    vec4(0.98, -0.06, 0.98, 0.0), vec4(0.9, 0.26, 0.91, 0.0), vec4(0.76, 0.54, 0.79, 0.0),
    vec4(0.56, 0.77, 0.6, 0.0), vec4(0.3, 0.93, 0.33, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
    // 70 (profile 10)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(0.88, -0.97, 0.86, 0.0), vec4(1.0, -0.8, 1.0, 0.0),
    vec4(1.0, -0.42, 1.0, 0.0), vec4(0.97, 0.02, 0.96, 0.0), vec4(0.93, 0.42, 0.88, 0.0),
    vec4(0.86, 0.74, 0.76, 0.0), vec4(0.72, 0.97, 0.54, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
    // 71 (profile 11)
    vec4(0.0, -1.0, 0.0, -0.8), vec4(1.0, -1.0, 1.0, 0.0), vec4(0.97, -0.78, 0.95, 0.0),
    vec4(0.91, -0.48, 0.87, 0.0), vec4(0.85, -0.14, 0.78, 0.0), vec4(0.79, 0.2, 0.7, 0.0),
    vec4(0.73, 0.54, 0.66, 0.0), vec4(0.6, 0.86, 0.62, 0.0), vec4(0.0, 1.0, 0.0, -0.4),
    // 72 (profile 12)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(0.62, -1.0, 0.66, 0.0), vec4(0.84, -0.72, 0.86, 0.0),
    vec4(0.84, -0.7, 0.86, 0.0), vec4(1.0, -0.1, 1.0, 0.0), vec4(1.0, 0.3, 1.0, 0.0),
    vec4(0.82, 0.74, 0.8, 0.0), vec4(0.58, 1.0, 0.56, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
    // 73 (profile 13)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(0.6, -1.0, 0.6, 0.0), vec4(0.94, -0.78, 0.94, 0.0),
    vec4(1.0, -0.5, 1.0, 0.05), vec4(0.9, 0.0, 0.92, 0.05), vec4(0.72, 0.4, 0.76, 0.0),
    vec4(0.72, 0.46, 0.76, 0.0), vec4(0.56, 1.0, 0.56, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
    // 74 (profile 14)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(0.5, -1.0, 0.55, 0.2), vec4(0.74, -0.62, 0.8, 0.16),
    vec4(0.94, -0.2, 0.98, 0.05), vec4(1.0, 0.06, 1.0, 0.0), vec4(0.96, 0.36, 0.95, -0.03),
    vec4(0.82, 0.7, 0.8, -0.1), vec4(0.6, 1.0, 0.56, -0.16), vec4(0.0, 1.0, 0.0, -0.16),
    // 75 (profile 15)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(0.78, -1.0, 0.78, 0.0), vec4(1.0, -0.86, 1.0, 0.0),
    vec4(1.0, -0.4, 1.0, 0.0), vec4(0.8, -0.38, 0.8, 0.0), vec4(0.8, 0.4, 0.8, 0.0),
    vec4(1.0, 0.42, 1.0, 0.0), vec4(0.92, 1.0, 0.92, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
    // 76 (profile 16)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(1.0, -1.0, 1.0, 0.0), vec4(0.994, -0.52, 0.994, 0.0),
    vec4(0.951, -0.1, 0.951, 0.0), vec4(0.852, 0.26, 0.852, 0.0), vec4(0.689, 0.56, 0.689, 0.0),
    vec4(0.46, 0.8, 0.46, 0.0), vec4(0.229, 0.94, 0.229, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
    // 77 (profile 17)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(1.0, -1.0, 1.0, 0.0), vec4(0.988, -0.56, 0.988, 0.0),
    vec4(0.925, -0.16, 0.925, 0.0), vec4(0.793, 0.2, 0.793, 0.0), vec4(0.589, 0.52, 0.589, 0.0),
    vec4(0.337, 0.78, 0.337, 0.0), vec4(0.119, 0.94, 0.119, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
    // 78 (profile 18)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(0.98, -1.0, 0.98, 0.0), vec4(0.994, -0.7, 0.994, 0.0),
    vec4(1.0, -0.35, 1.0, 0.0), vec4(1.0, 0.0, 1.0, 0.0), vec4(1.0, 0.35, 1.0, 0.0),
    vec4(0.994, 0.7, 0.994, 0.0), vec4(0.98, 1.0, 0.98, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
    // 79 (profile 19)
    vec4(0.0, -1.0, 0.0, 0.1), vec4(1.0, -1.0, 1.0, 0.1), vec4(1.0, -0.7, 0.96, 0.06),
    vec4(0.92, -0.35, 0.87, -0.02), vec4(0.82, 0.05, 0.77, -0.12), vec4(0.68, 0.42, 0.66, -0.22),
    vec4(0.5, 0.74, 0.53, -0.31), vec4(0.28, 0.96, 0.36, -0.4), vec4(0.0, 1.0, 0.0, -0.42),
    // 80 (profile 20)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(1.0, -1.0, 1.0, 0.0), vec4(1.0, -0.6, 1.0, 0.0),
    vec4(0.97, -0.18, 0.97, -0.01), vec4(0.9, 0.22, 0.88, -0.03), vec4(0.76, 0.56, 0.72, -0.07),
    vec4(0.55, 0.82, 0.5, -0.12), vec4(0.3, 0.97, 0.26, -0.16), vec4(0.0, 1.0, 0.0, -0.16),
    // 81 (profile 21)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(0.7, -1.0, 0.7, 0.0), vec4(0.9, -0.88, 0.9, 0.0),
    vec4(1.0, -0.6, 1.0, 0.0), vec4(1.0, -0.2, 1.0, 0.0), vec4(0.93, 0.2, 0.93, 0.0),
    vec4(0.78, 0.56, 0.78, 0.0), vec4(0.5, 0.95, 0.5, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
    // 82 (profile 22)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(1.0, -1.0, 1.0, 0.0), vec4(1.0, -0.42, 1.0, 0.0),
    vec4(0.93, -0.14, 0.93, 0.0), vec4(0.8, 0.14, 0.8, 0.0), vec4(0.62, 0.42, 0.62, 0.0),
    vec4(0.42, 0.72, 0.42, 0.0), vec4(0.28, 1.0, 0.28, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
    // 83 (profile 23)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(1.0, -1.0, 1.0, 0.0), vec4(1.0, -0.6, 1.0, 0.0),
    vec4(0.98, -0.2, 0.98, 0.0), vec4(0.93, 0.1, 0.93, 0.0), vec4(0.84, 0.4, 0.84, 0.0),
    vec4(0.7, 0.7, 0.7, 0.0), vec4(0.5, 1.0, 0.5, 0.0), vec4(0.0, 1.0, 0.0, 0.0),
    // 84 (profile 24)
    vec4(0.0, -1.0, 0.0, 0.0), vec4(0.97, -1.0, 0.97, 0.0), vec4(1.0, -0.6, 1.0, 0.0),
    vec4(1.0, -0.3, 1.0, 0.0), vec4(1.0, 0.0, 1.0, 0.0), vec4(1.0, 0.3, 1.0, 0.0),
    vec4(1.0, 0.6, 1.0, 0.0), vec4(0.97, 1.0, 0.97, 0.0), vec4(0.0, 1.0, 0.0, 0.0)
);
// The superellipse exponent of each profile's section.
const float LATHE_EXPONENT[25] = float[25](
    2.15, 2.1, 2.0, 2.0, 2.45, 2.35, 2.7, 2.25, 5.0, 2.6, 4.0, 2.3, 5.0,
    4.5, 4.5, 2.0, 2.0, 2.0, 2.0, 2.3, 3.2, 2.0, 2.0, 2.0, 2.0);

bool is_shape(float s, float code) { return abs(s - code) < 0.25; }

// The direction around a body's axis as (cos, sin). The mesh's rings come with float noise
// where a coordinate should be 0 (sin of pi), which sharp sections would blow up into visible
// dents; that noise is dropped. At a pole the octant's diagonal stands in for the direction.
vec2 around_axis(vec2 d, vec2 octant) {
  float l = length(d);
  if (l < 1e-4) return octant * 0.70710678;
  d /= l;
  return vec2(abs(d.x) < 1e-5 ? 0.0 : d.x, abs(d.y) < 1e-5 ? 0.0 : d.y);
}

// The direction turned by the angle b.
vec2 turned(vec2 d, float b) { return vec2(d.x * cos(b) - d.y * sin(b), d.x * sin(b) + d.y * cos(b)); }

// ---- lathe bodies (60..84) -------------------------------------------------------------------

// Where the section of profile k points for the direction (ca, sa) around the axis: a
// superellipse, or for the octagonal profiles an octagon whose corners fall on the mesh's
// 22.5 degree steps.
vec2 lathe_section(int k, vec2 dir) {
  float ca = dir.x, sa = dir.y;
  bool octagon = (k >= 12 && k <= 14) || k >= 22;
  if (!octagon) {
    float x = 2.0 / LATHE_EXPONENT[k];
    return vec2(sign(ca) * pow(abs(ca), x), sign(sa) * pow(abs(sa), x));
  }
  // The corner cut: the octagon's flat side spans +-cut of the unit square's side (0.4142
  // gives the regular octagon). Within one eighth of the turn the first half runs along the
  // square's side to the corner, the second half along the cut to its middle.
  float cut = k >= 22 ? 0.4142 : 0.62;
  vec2 u = abs(vec2(ca, sa));
  bool swapped = u.y > u.x;
  if (swapped) u = u.yx;
  float s = atan(u.y, u.x) / (PI / 8.0);
  vec2 q = s <= 1.0 ? vec2(1.0, cut * s) : mix(vec2(1.0, cut), vec2(0.5 + 0.5 * cut), s - 1.0);
  if (swapped) q = q.yx;
  return vec2(ca < 0.0 ? -q.x : q.x, sa < 0.0 ? -q.y : q.y);
}

// Ring i of profile k at the section point d, in units of the half extents.
vec3 lathe_point(int k, int i, vec2 d) {
  vec4 r = LATHE_RINGS[k * 9 + i];
  vec3 q = vec3(r.x * d.x, r.y, r.z * d.y + r.w);
  if (k == 7) {
    // The neck: the lower rings dip down at the front.
    float dip = i == 1 ? 0.16 : (i == 2 ? 0.1 : (i == 3 ? 0.04 : 0.0));
    q.y -= dip * smoothstep(0.1, 0.9, d.y);
  } else if (k == 8) {
    // A bent plate: the sides sweep back.
    q.z -= 1.5 * q.x * q.x;
  } else if (k == 11) {
    // A blade: thin across (its swept-back tips too), its edge wavy along the length.
    q.z = (r.z * d.y + r.w) * 0.3;
    q.x *= 1.0 + 0.07 * sin(r.y * 17.0) * pow(abs(d.x), 4.0);
  }
  return q;
}

// The lathe point of the mesh direction dir and its normal: by differences to the neighbouring
// rings and to +-0.12 rad around the axis, turned outward; the pole rings face straight down
// and up.
vec3 lathe_body(int k, vec3 dir, vec3 octant, vec3 h, out vec3 normal) {
  int i = clamp(int(floor(asin(clamp(dir.y, -1.0, 1.0)) * 8.0 / PI + 4.5)), 0, 8);
  vec2 a = around_axis(dir.xz, octant.xz);
  vec2 d = lathe_section(k, a);
  vec3 p = lathe_point(k, i, d) * h;
  if (i == 0 || i == 8) {
    normal = vec3(0.0, i == 0 ? -1.0 : 1.0, 0.0);
    return p;
  }
  vec3 along = (lathe_point(k, i + 1, d) - lathe_point(k, i - 1, d)) * h;
  vec3 ahead = lathe_point(k, i, lathe_section(k, turned(a, 0.12)));
  vec3 behind = lathe_point(k, i, lathe_section(k, turned(a, -0.12)));
  vec3 around = (ahead - behind) * h;
  vec3 m = cross(along, around);
  vec3 outward = vec3(a.x, dir.y, a.y) / max(h, vec3(1e-5));
  if (dot(m, outward) < 0.0) m = -m;
  normal = normalize(m);
  return p;
}

// ---- rock (88) ---------------------------------------------------------------------------

// A faceted rock: 13 cutting planes drawn from the seed (w = seed mod 100; the hundreds carry
// the race's water line); the radius along dir is where the first plane facing it cuts.
vec3 rock_point(vec3 dir, float w, int planes, out vec3 face) {
  float r = 1.6;  // no plane faces this way closely: stay within a sensible size
  face = dir;
  // The azimuths 2.39996 j + 1.37 w and the angles of the elevation sines, 1.9 j + w and
  // 3.7 j + 0.61 w, are turned on step by step rather than evaluated anew for each plane.
  vec2 az = vec2(cos(1.37 * w), sin(1.37 * w));
  vec2 low = vec2(cos(w), sin(w));
  vec2 high = vec2(cos(25.9 + 0.61 * w), sin(25.9 + 0.61 * w));
  for (int j = 0; j < planes; j++) {
    float fj = float(j);
    low = j >= 1 ? turned(low, 1.9) : low;
    high = j >= 8 ? turned(high, 3.7) : high;
    float el = j == 0 ? 1.0 : (j < 7 ? 0.25 * low.y : 0.62 * high.y);
    vec3 pn = vec3(cos(el) * az.x, sin(el), cos(el) * az.y);
    az = turned(az, 2.39996);
    float cs = dot(dir, pn);
    if (cs <= 0.05) continue;
    float k = fract(sin(fj * 12.9898 + w * 78.233) * 43758.5453);
    float dist = j == 0 ? 0.8 : (j < 7 ? 0.74 + 0.2 * k : 0.68 + 0.18 * k);
    if (dist / cs < r) {
      r = dist / cs;
      face = pn;
    }
  }
  return dir * r;
}

// ---- heads (91, 97) ----------------------------------------------------------------------

// One small Gaussian lift of the face around the unit direction at.
float face_bump(vec3 dir, vec3 at, float height, float width) {
  vec3 d = dir - normalize(at);
  return height * exp(-dot(d, d) / width);
}

// The head surface for the unit direction dir: the ellipsoid widened at the jaw, floored under
// the chin and pushed forward at the face, with cheekbones, brow and chin raised a little.
vec3 head_point(vec3 dir, vec3 h, float female, float lift) {
  // Cheekbones, brow and chin.
  float bump = face_bump(dir, vec3(0.5, -0.1, 0.82), 0.05, 0.035) + face_bump(dir, vec3(-0.5, -0.1, 0.82), 0.05, 0.035);
  bump += face_bump(dir, vec3(0.0, 0.3, 0.95), 0.035, 0.05) + face_bump(dir, vec3(0.0, -0.62, 0.78), 0.04, 0.03);
  vec3 p = dir * h * (1.0 + bump);
  p.x *= 1.0 + mix(0.32, 0.14, female) * smoothstep(0.05, 0.85, -dir.y);
  p.y = max(p.y, -h.y * mix(0.80, 0.82, female));
  if (dir.z > 0.0) {
    float chin = smoothstep(0.3, 0.8, -dir.y) * smoothstep(0.0, 0.35, dir.z);
    p.z += 0.25 * h.z * dir.z * (1.0 - dir.z) + 0.023 * chin;
  }
  return p + dir * lift;
}

vec3 head_body(vec3 dir, vec3 h, float seed, bool cap, out vec3 normal) {
  float female = seed >= 65536.0 ? 1.0 : 0.0;
  float lift = 0.0;
  if (cap) {
    // The hair cap lies just outside the skin; male style 1 carries a little more on top.
    lift = 0.002;
    if (female < 0.5 && mod(floor(seed / 16.0), 4.0) == 1.0) lift += 0.006 * smoothstep(-0.1, 0.6, dir.y);
  }
  vec3 p = head_point(dir, h, female, lift);
  vec3 t1 = normalize(cross(dir, abs(dir.y) < 0.95 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0)));
  vec3 t2 = cross(dir, t1);
  const float dl = 0.03;
  vec3 du = head_point(normalize(dir + t1 * dl), h, female, lift);
  du -= head_point(normalize(dir - t1 * dl), h, female, lift);
  vec3 dv = head_point(normalize(dir + t2 * dl), h, female, lift);
  dv -= head_point(normalize(dir - t2 * dl), h, female, lift);
  vec3 m = cross(du, dv);
  if (dot(m, dir) < 0.0) m = -m;
  normal = normalize(m);
  return p;
}

// ---- airship hull (93.5) -----------------------------------------------------------------

// The hull section for the latitude t (-1 stern .. 1 bow) and the direction a (cos, sin) around
// the length:
// half width b, deck yd, keel yk and chine yc by style, a superellipse above and below
// the chine. The rings below t = -0.75 close the flat stern face; the width runs out at the bow.
vec3 hull_point(float t, vec2 a, int st) {
  float z = t < -0.75 ? -1.0 : (t + 0.75) / 1.75 * 2.0 - 1.0;
  float close = t < -0.75 ? clamp((t + 1.0) / 0.25, 0.0, 1.0) : 1.0;
  float zm = st == 2 ? -0.1 : 0.0;
  float b;
  if (z >= zm) {
    float q = (z - zm) / (1.0 - zm);
    float pw = st == 0 ? 1.7 : (st == 1 ? 1.5 : 1.8);
    float rt = st == 0 ? 0.62 : 0.8;
    b = pow(max(1.0 - pow(q, pw), 0.0), rt);
  } else {
    float q = (zm - z) / (zm + 1.0);
    b = 1.0 - (st == 0 ? 0.42 : (st == 1 ? 0.14 : 0.1)) * q * q;
  }
  float zp = max(z, 0.0);
  float yd = (st == 0 ? 0.62 : (st == 1 ? 0.3 : 0.25)) + (st == 0 ? 0.12 : (st == 1 ? 0.35 : 0.72)) * zp * zp;
  float yk = -1.0 + (st == 0 ? 0.85 : 1.1) * pow(smoothstep(0.3, 1.0, z), 1.4) +
             (st == 0 ? 0.45 : 0.14) * pow(1.0 - smoothstep(-1.0, -0.35, z), 1.5);
  float yc = max(st == 0 ? -0.2 : (st == 1 ? -0.35 : -0.45), yk + 0.12);
  float ca = a.x, sa = a.y;
  bool top = sa >= 0.0;
  float ex = 2.0 / (top ? (st == 0 ? 2.4 : (st == 1 ? 5.0 : 7.0)) : (st == 0 ? 2.0 : (st == 1 ? 1.45 : 2.4)));
  float x = b * sign(ca) * pow(abs(ca), ex);
  float y = top ? yc + (yd - yc) * pow(sa, ex) : yc - (yc - yk) * pow(-sa, ex);
  return vec3(x * close, yc + (y - yc) * close, z);
}

vec3 hull_body(vec3 dir, vec3 octant, vec3 h, float seed, out vec3 normal) {
  int st = int(mod(floor(seed + 0.5), 4.0));
  if (st == 3) st = 2;
  float t = asin(clamp(dir.y, -1.0, 1.0)) / (PI * 0.5);
  // The angle runs against the sphere's longitude so that the mesh's winding stays outward.
  vec2 a = around_axis(vec2(dir.x, -dir.z), vec2(octant.x, -octant.z));
  vec3 p = hull_point(t, a, st) * h;
  if (t < -0.76) {
    normal = vec3(0.0, 0.0, -1.0);
    return p;
  }
  float t0 = max(t - 0.06, -0.75), t1 = min(t + 0.06, 1.0);
  vec3 along = (hull_point(t1, a, st) - hull_point(t0, a, st)) * h;
  vec3 around = (hull_point(t, turned(a, 0.12), st) - hull_point(t, turned(a, -0.12), st)) * h;
  vec3 m = cross(along, around);
  if (dot(m, vec3(a, 0.0) / max(h, vec3(1e-5))) < 0.0) m = -m;
  normal = normalize(m);
  return p;
}

// ---- the vertex -------------------------------------------------------------------------

void main() {
  vec4 h = ih;
  vec4 col = ic;
  vec4 fx = ie;
  int part = 0;
  if (Mc > 0) {
    part = (gl_InstanceID % Mc) * 6;
    h = Mt[part + 3];
    col = Mt[part + 4];
    fx = Mt[part + 5];
  }
  float s = fx.y;
  int material = int(floor(col.a + 0.5));
  vec3 hs = max(h.xyz, vec3(1e-5));
  // The stored radius is min(radius, half extents); a negative one still gives a sharp box.
  float rad = max(min(h.w, min(h.x, min(h.y, h.z))), 0.0);
  vec3 p;
  vec3 nl = n;
  vec2 lnx = vec2(0.0);
  bool drape = false;
  bool rock = is_shape(s, 88.0);
  if (is_shape(s, 98.0) || material == 32) {
    // A static mesh (battle relief, race banks, air-combat terrain): the position in
    // thousandths in g, the normal in n, scaled by the mesh's shade (kept in Ln's length).
    p = g * h.xyz;
    nl = n;
  } else if (is_shape(s, 89.0)) {
    // Race water surface: x and z in thousandths, the packed height and turbulence in g.y;
    // v mod 16 goes on to the fragment stage as thousandths in Ln.x.
    float v = floor(1000.0 * g.y + 0.5);
    p = vec3(g.x * h.x, floor(v / 16.0) * 0.125 - 64.0, g.z * h.z);
    nl = vec3(0.0, 1.0, 0.0);
    lnx.x = mod(v, 16.0) * 0.001;
  } else if (s > 59.5 && s < 84.5) {
    p = lathe_body(int(floor(s + 0.5)) - 60, n, g, h.xyz, nl);
  } else if (is_shape(s, 86.0)) {
    // Cylinder along local y: the rings between the equators form the side, the rest the caps.
    float r = length(n.xz);
    vec2 d = r > 1e-4 ? n.xz / r : vec2(1.0, 0.0);
    float k = r > 1e-4 ? 1.0 : 0.0;
    p = vec3(d.x * h.x * k, g.y * h.y, d.y * h.z * k);
    nl = abs(n.y) < 1e-3 ? vec3(d.x, 0.0, d.y) : vec3(0.0, g.y, 0.0);
  } else if (is_shape(s, 90.0) || is_shape(s, 96.0)) {
    p = n * h.xyz;
    nl = normalize(n / hs);
  } else if (is_shape(s, 91.0) || is_shape(s, 97.0)) {
    p = head_body(n, h.xyz, fx.w, is_shape(s, 91.0), nl);
  } else if (is_shape(s, 92.0)) {
    // Crown of a tree or bush: narrower toward the top, lumpy, leaning; clipped in height below.
    float u = n.y * 0.5 + 0.5;
    p = vec3(n.x * (1.0 - 0.4 * u), n.y, n.z * (1.0 - 0.4 * u)) * h.xyz;
    p.xz *= 1.0 + 0.19 * sin(11.0 * n.x + 7.0 * n.z + fx.w);
    p.x += 0.28 * h.x * u * u;
    p.y += 0.13 * h.y * n.x * n.z;
    nl = n;
  } else if (is_shape(s, 93.5)) {
    p = hull_body(n, g, h.xyz, fx.w, nl);
  } else if (!rock) {
    // The rounded box (0), also for the screen-door ghost (85), the fog puff (94), leaf cards
    // and grass blades (95) and the draped box (99).
    p = g * (h.xyz - rad) + n * rad;
    nl = n;
    // Taper: codes below 88 other than the lathe range, 85 and 86 narrow or widen along y;
    // the side normals lean by the same slope.
    if (s < 88.0 && !(s > 59.5 && s < 86.5) && abs(s) > 1e-4) {
      float k = s / hs.y;
      float w = 1.0 + k * p.y;
      nl = normalize(vec3(n.x, w * n.y - k * (p.x * n.x + p.z * n.z), n.z));
      p.xz *= w;
    }
    drape = s > 98.5;
  }
  // The rock's planes run in a loop of no turns for the other shapes, outside any if: the
  // software rasteriser evaluates both sides of every if for a batch of vertices, but skips a
  // loop that no vertex of the batch enters.
  vec3 face;
  vec3 cut = rock_point(n, mod(floor(fx.w + 0.5), 100.0), rock ? 13 : 0, face);
  if (rock) {
    p = cut * h.xyz;
    nl = normalize(face / hs);
    if (p.y < -0.7 * h.y) {
      p.y = -0.7 * h.y;  // the flat underside sits in the ground
      nl = vec3(0.0, -1.0, 0.0);
    }
  }
  if (Mc > 0) {
    vec4 q = vec4(p, 1.0);
    p = vec3(dot(Mt[part], q), dot(Mt[part + 1], q), dot(Mt[part + 2], q));
    vec4 m = vec4(nl, 0.0);
    nl = vec3(dot(Mt[part], m), dot(Mt[part + 1], m), dot(Mt[part + 2], m));
  }
  vec4 lp = vec4(p, 1.0);
  if (drape) {
    // Draped box: r1 holds the ground heights at the four corners (x0 z0, x1 z0, x0 z1, x1 z1);
    // the top follows the plane of the corner triangle under the vertex, split along the
    // diagonal, and the normal leans with that plane's slope.
    vec2 f = g.xz * 0.5 + 0.5;
    float a = r1.x, b = r1.y, c0 = r1.z, d = r1.w;
    vec2 slope = f.x > f.y ? vec2(b - a, d - b) : vec2(d - c0, c0 - a);
    float ground = a + slope.x * f.x + slope.y * f.y;
    slope /= 2.0 * hs.xz;
    vec3 tilted = normalize(vec3(nl.x - nl.y * slope.x, nl.y, nl.z - nl.y * slope.y));
    P = vec3(dot(r0, lp), ground + p.y - h.y, dot(r2, lp));
    Nn = normalize(vec3(dot(r0.xyz, tilted), tilted.y, dot(r2.xyz, tilted)));
  } else {
    P = vec3(dot(r0, lp), dot(r1, lp), dot(r2, lp));
    Nn = vec3(dot(r0.xyz, nl), dot(r1.xyz, nl), dot(r2.xyz, nl));
    if (is_shape(s, 92.0)) P.y = min(P.y, fx.z);  // the alpha slot holds the crown's height clip
  }
  Lp = p;
  Ln = vec3(nl.x + lnx.x, nl.y, nl.z);
  c = col;
  e = fx;
  H = h.xyz;
  gl_Position = V * vec4(P, 1.0);
}
