// What the air combat display tests share: a match started from a 246 sub 2 message with the
// given ships, and a top-down camera over the arena so that an arena point's place on the screen
// is known (x to the right, z down the screen).
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/match.h"
#include "app/app_main.h"
#include "render/camera.h"

struct AirHudShip {
  uint8_t team = 0, type = 0, big = 0;
  uint16_t hp = 100;
  const char16_t* name = u"";
};

// Starts a match of the ships (slot 0 the first), online or not, with or without caves; 1 when
// it started.
inline int32_t air_hud_start(const std::vector<AirHudShip>& ships, int32_t online, uint8_t caves) {
  std::vector<uint8_t> m(16 + 44 * ships.size(), 0);
  m[0] = (uint8_t)m.size();
  m[1] = (uint8_t)(m.size() >> 8);
  m[2] = 246, m[3] = 2, m[6] = (uint8_t)ships.size(), m[8] = 41, m[12] = 200, m[14] = caves;
  for (size_t i = 0; i < ships.size(); i++) {
    uint8_t* e = &m[16 + 44 * i];
    const AirHudShip& s = ships[i];
    e[0] = (uint8_t)(i + 1);
    e[4] = s.team, e[6] = s.type, e[9] = s.big;
    e[10] = (uint8_t)s.hp, e[11] = (uint8_t)(s.hp >> 8), e[12] = (uint8_t)s.hp, e[13] = (uint8_t)(s.hp >> 8);
    e[14] = 20, e[15] = 1, e[19] = 3;
    for (int k = 0; k < 12 && s.name[k]; k++)
      e[20 + 2 * k] = (uint8_t)s.name[k], e[21 + 2 * k] = (uint8_t)(s.name[k] >> 8);
  }
  if (!air_start_from_message(m.data(), (int32_t)m.size())) return 0;
  air_online = online;
  air_countdown = 0.0f;
  air_scene_offset_x = air_scene_offset_z = 0.0f;
  return 1;
}

// A camera straight down on (cx, cz), the screen half as many arena units across as half_w.
inline void air_hud_top_down(float cx, float cz, float half_w) {
  float half_h = half_w * (float)screen_h / (float)screen_w;
  std::memset(cam_viewproj, 0, sizeof cam_viewproj);
  cam_viewproj[0] = 1.0f / half_w;
  cam_viewproj[12] = -cx / half_w;
  cam_viewproj[9] = -1.0f / half_h;
  cam_viewproj[13] = cz / half_h;
  cam_viewproj[15] = 1.0f;
  cam_eye = vec3_make(cx, 900.0f, cz);
}

// Where the top-down camera puts an arena point, in pixels.
inline void air_hud_screen_of(float cx, float cz, float half_w, float x, float z, float* sx, float* sy) {
  float half_h = half_w * (float)screen_h / (float)screen_w;
  *sx = ((x - cx) / half_w * 0.5f + 0.5f) * (float)screen_w;
  *sy = (0.5f + (z - cz) / half_h * 0.5f) * (float)screen_h;
}

inline void air_hud_place(int32_t slot, float x, float alt, float z, float heading) {
  CombatShip* s = &air_ships[slot];
  s->x = x, s->alt = alt, s->z = z, s->heading = heading;
  s->pitch = 0.0f, s->climb_rate = 0.0f;
}
