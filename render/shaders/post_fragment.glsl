#version 330 compatibility
// The post pass over the resolved scene: the sky of the open-air modes, ambient occlusion,
// reflections, light scattering and sun shafts, bloom from the mip levels, then exposure, the
// filmic curve, gamma 2.2, contrast, tint, vignettes and dither. The alpha keeps the sign of
// the scene's alpha (negative: a pixel of the moving WORLD map) for the temporal pass.
in vec2 uv;
uniform sampler2D S;         // unit 0: resolved colour with mipmaps
uniform sampler2D T;         // unit 1: resolved depth
uniform sampler2DShadow Sh;  // unit 2: the sun's shadow map
uniform vec4 K;              // tan x, tan y, near, far
uniform vec4 F;              // time fraction, damage vignette, 1 / width, 1 / height
uniform mat4 W;
uniform vec4 A[16];
uniform vec4 B[16];
uniform int Nl;
uniform vec3 J;
uniform vec3 Sc;
uniform vec3 Fg;
uniform vec3 Am;
uniform vec3 I;
uniform vec3 Rr;
uniform vec3 Ru;
uniform vec3 Rf;
uniform float MapArt;
uniform float Hi;
uniform float Vk;
uniform float Sk;
uniform float Ct;
layout(location = 0) out vec4 o;

float hash12(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  float a = hash12(i), b = hash12(i + vec2(1.0, 0.0)), c = hash12(i + vec2(0.0, 1.0)), d = hash12(i + vec2(1.0, 1.0));
  return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

// Only the sky of the open-air modes uses it. Without that sky the loop leaves at once: the
// software rasteriser runs the sky's branch for every pixel even when no pixel takes it, but it
// does stop a loop that no pixel continues.
float fbm(vec2 p) {
  float s = 0.0, w = 0.5;
  for (int i = 0; i < 4; i++) {
    if (Sk <= 0.5) break;
    s += w * noise(p);
    p = p * 2.03 + 1.7;
    w *= 0.5;
  }
  return s;
}

// Depth buffer value to the distance along the view axis.
float linear_depth(float d) {
  float n = K.z, f = K.w;
  float z = d * 2.0 - 1.0;
  return 2.0 * n * f / (f + n - z * (f - n));
}

float depth_at(vec2 p) { return linear_depth(textureLod(T, p, 0.0).r); }

// The world position of a screen point at a view distance.
vec3 world_at(vec2 p, float lin) {
  vec2 ndc = p * 2.0 - 1.0;
  return I + (Rf + Rr * (ndc.x * K.x) + Ru * (ndc.y * K.y)) * lin;
}

vec2 project(vec3 w) {
  vec3 d = w - I;
  float z = max(dot(d, Rf), 1e-4);
  return vec2(dot(d, Rr) / (z * K.x), dot(d, Ru) / (z * K.y)) * 0.5 + 0.5;
}

vec3 sky(vec3 dir) {
  float y = clamp(dir.y, -0.2, 1.0);
  vec3 top = Fg * 0.55 + vec3(0.05, 0.09, 0.2);
  vec3 col = mix(Fg * 1.25, top, smoothstep(0.0, 0.6, y));
  float sunv = max(dot(dir, normalize(J)), 0.0);
  col += Sc * 0.02 * pow(sunv, 8.0) + Sc * 0.3 * pow(sunv, 400.0);
  if (dir.y > 0.0) {
    vec2 p = dir.xz / (dir.y + 0.12);
    float c1 = smoothstep(0.45, 0.8, fbm(p * 1.3 + vec2(Ct * 0.01, Ct * 0.004)));
    col = mix(col, mix(vec3(0.9), Sc * 0.3, 0.3), c1 * 0.7 * smoothstep(0.0, 0.25, dir.y));
    if (Hi > 0.5) {
      float c2 = smoothstep(0.5, 0.85, fbm(p * 0.6 + vec2(Ct * 0.004, -Ct * 0.002) + 7.0));
      col = mix(col, vec3(0.75, 0.78, 0.82), c2 * 0.45 * smoothstep(0.0, 0.3, dir.y));
    }
  }
  return col;
}

void main() {
  vec4 scene = textureLod(S, uv, 0.0);
  vec3 c = scene.rgb;
  float raw = textureLod(T, uv, 0.0).r;
  float lin = linear_depth(raw);
  vec2 ndc = uv * 2.0 - 1.0;
  vec3 ray = normalize(Rf + Rr * (ndc.x * K.x) + Ru * (ndc.y * K.y));
  bool far_plane = raw >= 0.99999;

  // The surface normal from the depth of the neighbours, on the side that continues the
  // surface (not across an edge).
  vec3 wp = world_at(uv, lin);
  vec3 nrm = vec3(0.0, 1.0, 0.0);
  if (!far_plane) {
    vec3 px0 = world_at(uv - vec2(F.z, 0.0), depth_at(uv - vec2(F.z, 0.0)));
    vec3 px1 = world_at(uv + vec2(F.z, 0.0), depth_at(uv + vec2(F.z, 0.0)));
    vec3 py0 = world_at(uv - vec2(0.0, F.w), depth_at(uv - vec2(0.0, F.w)));
    vec3 py1 = world_at(uv + vec2(0.0, F.w), depth_at(uv + vec2(0.0, F.w)));
    vec3 tx = length(px1 - wp) < length(wp - px0) ? px1 - wp : wp - px0;
    vec3 ty = length(py1 - wp) < length(wp - py0) ? py1 - wp : wp - py0;
    nrm = normalize(cross(tx, ty));
    if (dot(nrm, ray) > 0.0) nrm = -nrm;
  }

  if (Sk > 0.5 && far_plane) {
    c = sky(ray);
  } else if (!far_plane) {
    // Ambient occlusion from a spiral of 26 depth samples (10 with low graphics) within 0.55
    // units of the pixel: what rises above the surface's own plane nearby shades it.
    float radius = 0.55 / max(lin, 0.05) / (2.0 * K.y);
    float turn = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715)))) * 6.2831853;
    float occ = 0.0;
    int taps = Hi > 0.5 ? 26 : 10;
    for (int i = 0; i < 26; i++) {
      if (i >= taps) break;
      float f = (float(i) + 0.5) / float(taps);
      float a = turn + float(i) * 2.3999632;
      vec2 q = uv + vec2(cos(a), sin(a) * K.x / K.y) * radius * sqrt(f);
      vec3 sp = world_at(q, depth_at(q));
      vec3 v = sp - wp;
      float dist = length(v);
      occ += max(dot(nrm, v) / max(dist, 1e-4) - 0.08, 0.0) * (1.0 - smoothstep(0.4, 1.1, dist));
    }
    float ao = max(1.0 - occ / float(taps) * 2.2, 0.15);
    float bright = dot(c, vec3(0.3, 0.5, 0.2));
    ao = mix(ao, 1.0, smoothstep(0.8, 3.0, bright));
    if (K.w > 500.0) ao = mix(ao, 1.0, smoothstep(60.0, 200.0, lin));
    c *= ao;
    if (K.w > 500.0) {
      float haze = (1.0 - exp(-lin * 0.004)) * exp(-max(wp.y, 0.0) * 0.01);
      c = mix(c, Fg * 1.25, clamp(haze, 0.0, 1.0));
    }
    // Screen-space reflections on reflective pixels.
    if (Hi > 0.5 && Vk > 0.0 && scene.a > 0.0) {
      // The march only finds the step that passes behind the surface; the bisection of that
      // step runs once after it (the software rasteriser would otherwise run the bisection's
      // body, masked, on every step of every pixel).
      vec3 rd = reflect(ray, nrm);
      float step_len = 0.08;
      vec3 p = wp + nrm * 0.02;
      bool found = false;
      vec3 prev = p;
      vec3 lo = p, hi = p;
      for (int i = 0; i < 30 && !found; i++) {
        prev = p;
        p += rd * step_len;
        step_len *= 1.2;
        vec2 q = project(p);
        if (q.x < 0.0 || q.y < 0.0 || q.x > 1.0 || q.y > 1.0) break;
        float zq = dot(p - I, Rf);
        float zs = depth_at(q);
        if (zq > zs + 0.02 && zq < zs + 1.5) {
          lo = prev;
          hi = p;
          found = true;
        }
      }
      if (found) {
        for (int b = 0; b < 5; b++) {
          vec3 mid = (lo + hi) * 0.5;
          vec2 qm = project(mid);
          if (dot(mid - I, Rf) > depth_at(qm)) hi = mid; else lo = mid;
        }
        vec3 hit = textureLod(S, project(hi), 0.0).rgb;
        float k = min(scene.a, 0.22) * mix(0.6, 1.0, max(nrm.y, 0.0));
        c = mix(c, hit, k);
      }
    }
  }
  if (Hi > 0.5) {
    // Scattering in the air around the point lights.
    float dist = far_plane ? K.w : lin;
    for (int i = 0; i < min(Nl, 16); i++) {
      vec3 lp = A[i].xyz - I;
      float along = clamp(dot(lp, ray), 0.0, dist);
      float miss = length(lp - ray * along);
      float glow = B[i].w * 0.004 / (0.05 + miss * miss) * smoothstep(A[i].w, 0.0, miss);
      c += B[i].rgb * glow;
    }
    // Sun shafts: lit air along the view ray.
    if (Vk > 0.0) {
      float dist2 = min(far_plane ? K.w : lin, 40.0);
      float jitter = hash12(gl_FragCoord.xy + 3.1);
      float lit = 0.0;
      for (int i = 0; i < 16; i++) {
        vec3 wp = I + ray * dist2 * ((float(i) + jitter) / 16.0);
        vec3 q = (W * vec4(wp, 1.0)).xyz * 0.5 + 0.5;
        lit += (q.x < 0.0 || q.y < 0.0 || q.x > 1.0 || q.y > 1.0) ? 1.0 : textureLod(Sh, vec3(q.xy, q.z - 0.002), 0.0);
      }
      float phase = 0.4 + 0.6 * pow(max(dot(ray, normalize(J)), 0.0), 4.0);
      c += Sc * Vk * dist2 * (lit / 16.0) * phase;
    }
  }
  // Bloom from four mip levels above their thresholds.
  vec3 bloom = vec3(0.0);
  bloom += max(textureLod(S, uv, 1.5).rgb - 0.9, 0.0) * 0.5;
  bloom += max(textureLod(S, uv, 3.0).rgb - 0.75, 0.0) * 0.4;
  bloom += max(textureLod(S, uv, 4.5).rgb - 0.6, 0.0) * 0.35;
  bloom += max(textureLod(S, uv, 6.0).rgb - 0.5, 0.0) * 0.3;
  c += bloom * (MapArt > 0.5 ? 0.25 : 0.9);

  // Exposure, the filmic curve and gamma.
  c = max(c, 0.0) * (MapArt > 0.5 ? 1.12 : 1.35);
  c = clamp(c * (2.51 * c + 0.03) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
  c = pow(c, vec3(1.0 / 2.2));
  c = mix(c, c * c * (3.0 - 2.0 * c), 0.35);
  // Warm lights, cool shadows.
  float luma = dot(c, vec3(0.3, 0.5, 0.2));
  c *= mix(vec3(0.97, 1.0, 1.05), vec3(1.03, 1.0, 0.96), smoothstep(0.2, 0.8, luma));
  vec2 d = uv - 0.5;
  float vig = MapArt > 0.5 ? 1.05 : 0.9;
  c *= 1.0 - vig * dot(d, d) * 0.6;
  if (MapArt > 0.5) c = mix(c, vec3(dot(c, vec3(0.3, 0.5, 0.2))), 0.08);
  c = mix(c, vec3(0.6, 0.02, 0.0), clamp(F.y, 0.0, 1.0) * smoothstep(0.2, 0.75, length(d)));
  if (Hi < 0.5) c += (hash12(gl_FragCoord.xy + F.x * 61.0) - 0.5) * 0.018;
  o = vec4(clamp(c, 0.0, 1.0), sign(scene.a));
}
