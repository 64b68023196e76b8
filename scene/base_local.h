// The base hall's palette and its one small drawing helper, shared by the hall and the
// building modules that stand in and around it (material 4 unless a part says otherwise).
#pragma once

#include "core/math.h"
#include "render/model_kit.h"

namespace base_palette {

inline constexpr float kSteel[3] = {0.24f, 0.25f, 0.27f};
inline constexpr float kHazard[3] = {0.55f, 0.4f, 0.06f};
inline constexpr float kBlueSteel[3] = {0.17f, 0.19f, 0.21f};
inline constexpr float kOlive[3] = {0.12f, 0.15f, 0.11f};
inline constexpr float kRed[3] = {0.4f, 0.07f, 0.05f};
inline constexpr float kNavy[3] = {0.08f, 0.14f, 0.2f};
inline constexpr float kGreen[3] = {0.1f, 0.24f, 0.14f};
inline constexpr float kTeal[3] = {0.1f, 0.2f, 0.24f};
inline constexpr float kConcrete[3] = {0.34f, 0.34f, 0.34f};  // material 2
inline constexpr float kDark[3] = {0.1f, 0.11f, 0.12f};
inline constexpr float kGunmetal[3] = {0.22f, 0.23f, 0.25f};
inline constexpr float kLightSteel[3] = {0.42f, 0.44f, 0.45f};
inline constexpr float kWood[3] = {0.26f, 0.16f, 0.09f};  // material 10
inline constexpr float kCrate[3] = {0.36f, 0.25f, 0.14f};
inline constexpr float kRock[3] = {0.27f, 0.28f, 0.27f};  // material 2
inline constexpr float kBlack[3] = {0.015f, 0.015f, 0.018f};
inline constexpr float kAxis = 11.1f;  // the hall's long axis runs along z at this x
inline constexpr float kPi = 3.14159265f;

// A square beam of half width w from a to b, material 4.
inline void beam(float ax, float ay, float az, float bx, float by, float bz, float w, const float c[3]) {
  Vec3 a = {ax, ay, az};
  Vec3 b = {bx, by, bz};
  mdl_beam(a, &b, w, 0.0f, c, 4);
}

}  // namespace base_palette
