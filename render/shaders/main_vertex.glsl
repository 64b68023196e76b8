#version 330 compatibility
// Turns the shared unit mesh into one box instance: the shape code deforms the mesh in the
// instance's local frame, the three stored rows place it in the world. Also used by the
// shadow pass with V set to the light matrix.
layout(location = 0) in vec3 n;   // unit direction on the sphere
layout(location = 1) in vec3 g;   // sign vector of the box octant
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

bool is_shape(float s, float code) { return abs(s - code) < 0.25; }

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
  // The stored radius is min(radius, half extents); a negative one still gives a sharp box.
  float rad = max(min(h.w, min(h.x, min(h.y, h.z))), 0.0);
  vec3 p;
  vec3 nl = n;
  vec2 lnx = vec2(0.0);
  if (is_shape(s, 90.0) || is_shape(s, 96.0) || is_shape(s, 91.0) || is_shape(s, 97.0) || is_shape(s, 88.0) ||
      (s > 59.5 && s < 84.5) || is_shape(s, 93.5)) {
    // Ellipsoid-like bodies: the plain ellipsoid through the instance's half extents.
    p = n * h.xyz;
    nl = normalize(n / max(h.xyz, vec3(1e-5)));
  } else if (is_shape(s, 86.0)) {
    // Cylinder along local y: the rings between the equators form the side, the rest the caps.
    float r = length(n.xz);
    vec2 d = r > 1e-4 ? n.xz / r : vec2(1.0, 0.0);
    float k = r > 1e-4 ? 1.0 : 0.0;
    p = vec3(d.x * h.x * k, g.y * h.y, d.y * h.z * k);
    nl = abs(n.y) < 1e-3 ? vec3(d.x, 0.0, d.y) : vec3(0.0, g.y, 0.0);
  } else if (is_shape(s, 92.0)) {
    float u = n.y * 0.5 + 0.5;
    p = vec3(n.x * (1.0 - 0.4 * u), n.y, n.z * (1.0 - 0.4 * u)) * h.xyz;
    p.xz *= 1.0 + 0.19 * sin(11.0 * n.x + 7.0 * n.z + fx.w);
    p.x += 0.28 * h.x * u * u;
    p.y += 0.13 * h.y * n.x * n.z;
    nl = n;
  } else if (is_shape(s, 89.0)) {
    // Terrain vertex of the mode meshes: position in n, packed height and a code in g.y.
    float v = floor(1000.0 * g.y + 0.5);
    p = vec3(n.x, floor(v / 16.0) * 0.125 - 64.0, n.z);
    nl = vec3(0.0, 1.0, 0.0);
    lnx.x = mod(v, 16.0) * 0.001;
  } else {
    p = g * (h.xyz - rad) + n * rad;
    nl = n;
    // Taper: codes below 88 other than the lathe range and 85 narrow or widen along y.
    if (s < 88.0 && !(s > 59.5 && s < 86.5) && abs(s) > 1e-4)
      p.xz *= 1.0 + s * p.y / max(h.y, 1e-5);
  }
  if (Mc > 0) {
    vec4 q = vec4(p, 1.0);
    p = vec3(dot(Mt[part], q), dot(Mt[part + 1], q), dot(Mt[part + 2], q));
    vec4 m = vec4(nl, 0.0);
    nl = vec3(dot(Mt[part], m), dot(Mt[part + 1], m), dot(Mt[part + 2], m));
  }
  vec4 lp = vec4(p, 1.0);
  vec4 ln = vec4(nl, 0.0);
  if (s > 98.5) {
    // Draped box: r1 holds the ground heights at the four corners; the top follows them.
    vec2 f = g.xz * 0.5 + 0.5;
    float a = r1.x, b = r1.y, c0 = r1.z, d = r1.w;
    float ground = f.x > f.y ? a + (b - a) * f.x + (d - b) * f.y : a + (c0 - a) * f.y + (d - c0) * f.x;
    P = vec3(dot(r0, lp), ground + p.y - h.y, dot(r2, lp));
    Nn = normalize(vec3(dot(r0, ln), ln.y, dot(r2, ln)));
  } else {
    P = vec3(dot(r0, lp), dot(r1, lp), dot(r2, lp));
    Nn = vec3(dot(r0, ln), dot(r1, ln), dot(r2, ln));
    if (is_shape(s, 92.0)) P.y = min(P.y, fx.z);
  }
  Lp = p;
  Ln = vec3(nl.x + lnx.x, nl.y, nl.z);
  c = col;
  e = fx;
  H = h.xyz;
  gl_Position = V * vec4(P, 1.0);
}
