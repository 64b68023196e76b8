// The air combat's 3D picture, rebuilt every frame from the match records through the model kit:
// the object pass (pickups on their balloons, the airships, missiles, bullets and flares), the
// effect pass (clouds, smoke and fire of damaged ships, trails, engine flames, muzzle flashes,
// explosions and ability blasts). The terrain draw is in scene/air_terrain.cpp. Nothing here
// keeps state of its own; everything is in scene coordinates (arena point + the scene offset).
#pragma once
#include <cstdint>

#include "aircombat/match.h"

// Ships other than the own one farther than this (horizontal) from the scene point (110, 110)
// are not drawn; clouds beyond AIR_CLOUD_DRAW_RANGE are skipped; pickups are drawn only between
// the two pickup distances from the camera eye (inside the near one the eye is in the balloon).
inline constexpr float AIR_SHIP_DRAW_RANGE = 900.0f;
inline constexpr float AIR_CLOUD_DRAW_RANGE = 560.0f;
inline constexpr float AIR_PICKUP_NEAR = 24.0f;
inline constexpr float AIR_PICKUP_FAR = 420.0f;

// ---- object pass (air_draw_ships in aircombat.h runs these) ----
// One airship of the match through the airship model; the model's pose and inputs are put back.
void air_draw_ship(const CombatShip* s, int32_t slot);
// Green-white for the own team, red for the other.
void air_team_colour(int32_t slot, float* r, float* g, float* b);
// The pulse 0..1 of the ship's last gun shot: rises over 0.04 s, gone 0.34 s after the shot.
float air_gun_recoil(const CombatShip* s);
void air_draw_pickups();
// The strike abilities' beams, each shown for 0.5 s.
void air_draw_blasts();

// ---- effect pass, called by the scene builder after the object pass's marks ----
void air_draw_effects();
// Flames on the hull of the burning ship in the slot: intensity 0..1 (1 a wreck); pos its scene
// point, fwd and right its horizontal heading frame, scale the model's (1.7, 2.89 for a big ship).
void air_draw_ship_fire(int32_t slot, float intensity, Vec3 pos, Vec3 fwd, Vec3 right, float scale);
// A damaged ship trails smoke: 1 for a wreck or a live ship with at most 60 % of its hit points
// left, with *amount 0 (faint, at 60 %) rising to 1 (no hit points); 0 for a sound ship.
int32_t air_ship_smoke(const CombatShip* s, float* amount);
// How hard a smoking ship burns: 1 a wreck; (amount - 0.3) / 0.7 above amount 0.3; else 0.
float air_ship_fire(const CombatShip* s, float amount);
