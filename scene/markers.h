// The battle's markers: what the machines are about to do (the outline of the cells unaware
// machines watch, lock lines, strike zones) and what the selected soldier can do (selection
// ring, reach outline, path, cover, attackable enemies, area and perk orders), the deployment
// cells, and the sparks of a critical hit. All are boxes of the model kit, emitted each frame
// by the scene builder; nothing is kept between frames except the position a drag moves.
#pragma once
#include <cstdint>

struct Unit;

// ---- threat markers (PLAY) ----
// Fills scene_sight_grid with the cells the unalerted visible machines watch and draws the
// outline of their union.
void scene_sight_outline();
// The outline of the marked cells of scene_sight_grid: an edge tile on every side of a marked
// cell whose neighbour is unmarked or off the map.
void scene_sight_edges();
// Lock lines of the machines that picked a target and the 3 x 3 strike zones they announced.
void scene_threat_markers();

// ---- order markers (PLAY) ----
// The selected soldier's ring and the markers of the current order mode.
void draw_order_markers();
// The deployment cells of rows 0..2; a drag moves the grabbed soldier with the mouse.
void draw_deploy_cells();
// The splinters at a machine hit by the critical shot of the running crit film.
void draw_crit_sparks();

// ---- the selection rules the markers share ----
// The two zones of a reachable cell of the last reach map for the unit: 1 within one move
// (the unit has 2 action points and the cost is at most its mobility), 2 beyond; 0 unreachable.
int32_t scene_reach_zone(const Unit* unit, int32_t x, int32_t y);
// A deployment drop at (x, y) for the grabbed squad slot is refused: not a free deployment
// cell, or a unit outside the squad (or the grabbed one itself) stands there.
int32_t scene_deploy_drop_bad(int32_t x, int32_t y, int32_t grabbed);
