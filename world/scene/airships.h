// The airships of the WORLD scene besides the own: the other players' and the server's ships of
// the world-ship list with their state poses, formations and ground marks; and the short effects
// around the own airship (trail, incoming shell, bombing run, event objects, pickup burst, dock).
// The drawers the scene calls are declared in world/scene/world_reads.h; here what else the
// world interface and the tests read of them.
#pragma once
#include <cstdint>

#include "core/math.h"

enum {
  WORLD_SHIP_POINTS = 64,  // list slots whose drawn position is kept for the labels and picking
  // The state bits of a listed airship (world_ship_status).
  SHIP_STATE_LANDED = 1,     // landed with the ramp down
  SHIP_STATE_FIGHTING = 2,
  SHIP_STATE_SHOT_DOWN = 4,
  SHIP_STATE_ANCHORED = 8,
  SHIP_STATE_AT_SITE = 16,   // anchored beside a site
  SHIP_STATE_PARKED = 32,
};

// Where ship slot i was drawn this frame: scene x, pose height, scene z (slots below 64).
extern float world_ship_point_x[WORLD_SHIP_POINTS];
extern float world_ship_point_y[WORLD_SHIP_POINTS];
extern float world_ship_point_z[WORLD_SHIP_POINTS];

// The fighting partner of slot i: -2 when slot i is the enemy of the air encounter shown; else the
// nearest other fighting slot within 3 cells (ties: the lowest slot); -1 when none.
int32_t world_ship_duel_partner(int32_t i);
// The formation place of a participant of the air encounter beside the enemy ship: 1 with its
// position and heading, 0 when the ship flies no formation.
int32_t world_enc_wingman_pos(uint32_t id, float* yaw, float* x, float* z);
// Three loads hanging under the pose of the ship just drawn (the small reserved ships).
void ship_draw_hanging_cargo();

// The flight of the shell fired at the own airship: a quadratic arc from the ground beside it
// (its side chosen by the airship's cell) to the airship, u from 0 to 1.
Vec3 world_shell_arc(float u);
