#version 330 compatibility
// The post pass: exposure, the filmic curve and gamma 2.2 over the resolved scene, with a
// vignette and the red vignette of the damage timer.
in vec2 uv;
uniform sampler2D S;  // resolved colour
uniform sampler2D T;  // resolved depth
uniform vec4 K;       // tan x, tan y, near, far
uniform vec4 F;       // time fraction, damage vignette, 1 / width, 1 / height
uniform float Hi;
layout(location = 0) out vec4 o;

void main() {
  vec4 scene = texture(S, uv);
  vec3 c = scene.rgb * 1.35;
  c = clamp(c * (2.51 * c + 0.03) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
  c = pow(c, vec3(1.0 / 2.2));
  vec2 d = uv - 0.5;
  c *= 1.0 - 0.9 * dot(d, d) * 0.5;
  c = mix(c, vec3(0.6, 0.02, 0.0), clamp(F.y, 0.0, 1.0) * smoothstep(0.2, 0.75, length(d)));
  if (Hi < 0.5) c += (fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453) - 0.5) * 0.018;
  o = vec4(c, sign(scene.a));
}
