// The cut-outs that both the main pass and the shadow pass make, so that a hole casts no
// shadow: the gaps between leaves and the openings of hair caps, beards and hoods. The shader
// packer puts this text where a source says #include "cutouts.glsl".

// Coverage of a leaf card (material 23) on its local xz: a needle spray (shape 94), broad
// leaves (95), a spire (93) or a lobed blob; 0 between the leaves.
float leaf_cover(vec2 lp_xz, vec3 H, float shape) {
  vec2 u = lp_xz / max(H.xz, vec2(1e-4));
  if (abs(shape - 94.0) < 0.25) {
    // Needles slanting off a midrib along z, the spray narrowing toward its tip.
    float r = abs(u.x);
    float env = 1.0 - smoothstep(0.8, 1.0, length(vec2(u.x / (1.05 - 0.35 * u.y), u.y)));
    float s = fract((u.y - r * 0.75) * 7.0);
    float needle = (1.0 - smoothstep(0.16, 0.3, abs(s - 0.5))) * (1.0 - 0.35 * r);
    float rib = 1.0 - smoothstep(0.03, 0.07, r);
    return clamp(max(needle, rib) * env, 0.0, 1.0);
  }
  if (abs(shape - 95.0) < 0.25) {
    // Broad leaves: two offset lattices, one pointed leaf per cell at a hashed angle.
    float cover = 0.0;
    for (int k = 0; k < 2; k++) {
      vec2 g = u * 1.6 + float(k) * vec2(0.5, 0.37);
      vec2 cell = floor(g);
      float h = fract(sin(dot(cell, vec2(12.9898, 78.233)) + float(k) * 3.1) * 43758.5453);
      vec2 f = fract(g) - 0.5 - (vec2(h, fract(h * 7.13)) - 0.5) * 0.16;
      float a = h * 6.2831853;
      vec2 r = vec2(cos(a) * f.x - sin(a) * f.y, sin(a) * f.x + cos(a) * f.y);
      float along = r.y / 0.44;
      float half_w = 0.2 * max(1.0 - along * along, 0.0);
      cover = max(cover, smoothstep(0.0, 0.04, half_w - abs(r.x)));
    }
    return cover * (1.0 - smoothstep(0.95, 1.1, length(u)));
  }
  if (abs(shape - 93.0) < 0.25) {
    // The spire of a conifer's top: a serrated triangle.
    float half_w = (1.0 - u.y) * 0.5 * (0.85 + 0.15 * abs(fract(u.y * 6.0) - 0.5) * 2.0);
    return smoothstep(0.0, 0.06, half_w - abs(u.x)) * step(-1.0, u.y);
  }
  // A lobed blob.
  float edge = 0.86 + 0.09 * sin(atan(u.y, u.x) * 7.0);
  return 1.0 - smoothstep(edge - 0.1, edge, length(u));
}

// The cut-outs of heads: the hair cap (91) ends at the hairline, the beard shell (a head
// shape 97 drawn in hair, material 26) keeps only the jaw and chin, and the hood (90) has a
// face opening. True when the pixel is cut away.
bool head_cut(vec3 lp, vec3 h, float shape, float mat) {
  vec3 u = lp / max(h, vec3(1e-5));
  if (abs(shape - 91.0) < 0.25) {
    float line = mix(-0.42, 0.5, smoothstep(-0.15, 0.7, u.z)) + 0.04 * sin(u.x * 9.0);
    return u.y < line;
  }
  if (abs(shape - 97.0) < 0.25 && abs(mat - 26.0) < 0.5) {
    float top = mix(0.02, -0.44, smoothstep(0.25, 0.8, u.z));
    return u.y > top || u.z < -0.35;
  }
  if (abs(shape - 90.0) < 0.25) {
    vec2 f = vec2(u.x / 0.5, (u.y + 0.3) / 0.55);
    return u.z > 0.3 && dot(f, f) < 1.0;
  }
  return false;
}
