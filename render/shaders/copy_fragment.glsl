#version 330 compatibility
// The copy to the screen: a light sharpening and a small dither.
in vec2 uv;
uniform sampler2D S;
uniform vec4 F;
layout(location = 0) out vec4 o;

void main() {
  vec3 c = textureLod(S, uv, 0.0).rgb;
  vec3 m = (textureLod(S, uv + vec2(F.z, 0.0), 0.0).rgb + textureLod(S, uv - vec2(F.z, 0.0), 0.0).rgb +
            textureLod(S, uv + vec2(0.0, F.w), 0.0).rgb + textureLod(S, uv - vec2(0.0, F.w), 0.0).rgb) * 0.25;
  c += clamp(0.55 * (c - m), -0.06, 0.06);
  c = clamp(c, 0.0, 1.0);
  c += (fract(sin(dot(gl_FragCoord.xy + F.x, vec2(12.9898, 78.233))) * 43758.5453) - 0.5) * 0.012;
  o = vec4(c, 1.0);
}
