// What the WORLD scene draws over the ground to show where things are and are going to happen:
// the territory the player's server sites give access to and the marks of single cells (the
// next part of a site to take, site action cells, scorch patches, world objects and outposts,
// the hovered, highlighted and focused cells); the overlay pass with the planned route, the
// minimap's ping, the engaged event's beacon, radar pings of hidden airships, the group's rally
// beacon and the current order's lines; and the squads marching from the player's bases.
//
// The cell marks, the route and the overlay pass are called by the scene (world_reads.h); the
// rest is what they are made of, declared for the tests and for the panels that read the squads.
#pragma once
#include <cstdint>

#include "world/scene/world_reads.h"

enum {
  TERRITORY_SIDE = 53,            // cells within 26 of the centre on each axis
  TERRITORY_REACH = 26,
  TERRITORY_OUTLINE_REACH = 24,   // the outline is drawn within 24 of the centre
  SITE_ACTION_CELLS_MAX = 256,
  SITE_ACTION_RECORDS_MAX = 4000, // server site records the action-cell list looks at
  MARCHING_SQUADS_MAX = 24,
  SQUAD_LABELS_MAX = 24,
};

// ---- territory (the flood of the server sites' reach) ----
// The cells inside the area the player's server sites reach, around a centre cell (the camera's
// focus cell); 1 = inside. `flood` is the cached flood of the site list, `cells` what this frame
// draws (the flood plus the second site list's taken parts).
struct TerritoryGrid {
  uint8_t flood[TERRITORY_SIDE * TERRITORY_SIDE];
  uint8_t cells[TERRITORY_SIDE * TERRITORY_SIDE];
  int32_t centre_x, centre_y;
  int32_t valid;  // the flood was made for this centre
};
extern TerritoryGrid world_territory;
// The flood's time of last rebuild is world_territory_timer (net/world_lists.h): a new permission
// map sets it to -9 so that the next frame floods again.

// The reach radius clamp(rules[200], 1, 60).
int32_t world_territory_reach();
void world_draw_territory();
void world_territory_flood(int32_t x, int32_t y);
void world_territory_mark(int32_t x, int32_t y);
void world_territory_mark_parts(int32_t x, int32_t y, int32_t count, const int8_t (*offsets)[2], int32_t limit);
int32_t world_site_first_pending(int32_t count, const uint8_t* states);
struct ServerSite;
int32_t world_site_part_count(const ServerSite* site);
// The cell offset (dx, dy) from the grid centre is worth drawing: near cells always, far ones
// never, the cells between when their scene point projects into the window widened by a tenth.
bool world_cell_visible(int32_t dx, int32_t dy);
// The edge bar on side k (WORLD_DIRS) of the cell at scene (sx, sz).
void world_draw_cell_edge(float sx, float sz, int32_t k, float r, float g, float b, float glow);
void world_draw_site_next_part(int32_t x, int32_t y, int32_t count, const int8_t (*offsets)[2], const uint8_t* states);

// ---- the marks of one cell ----
// Four glowing bars around the cell at scene (sx, sz), height y: each off from the centre, along
// long and across wide (half sizes), hy high.
void world_draw_cell_frame(float sx, float y, float sz, float off, float along, float across, float hy, float r,
                           float g, float b, float glow);
void world_draw_base_model(float sx, float sz, int32_t kind, int32_t has_base);
// The range ring of a world object of kind 0 at the focused cell (fx, fy) on the cell (x, y).
void world_draw_focus_ring(int32_t x, int32_t y, float sx, float sz, int32_t fx, int32_t fy);
bool world_is_site_action_cell(int32_t x, int32_t y);
void world_site_action_cells_refresh();

// ---- the overlay pass ----
// The kept route toward (x, y) (world_route_view; nothing while it leads elsewhere) in the
// autopilot's style, or the dimmer style of the cell the camera was turned to; pass 0 draws over explored cells, pass 1 (the scene's last) over unexplored ones.
void world_draw_route_toward(int32_t pass, int32_t x, int32_t y, int32_t focus_style);
// The frame's step: plans the drawn route (world_route_view) toward the destination, else the
// focused cell, when its target or the airship's cell has changed since the last plan.
void world_route_view_update();
void world_draw_route_dash(float x, float y, float z, float dx, float dz, float r, float g, float b, float glow);
void world_draw_minimap_ping();
void world_draw_event_beacon();
void world_draw_radar_pings();
void world_draw_rally_beacon();
// The order's four cells (message 173, sub 0): the origin and the cells A, B and C.
void world_order_cells(int32_t out[4][2]);

// ---- squads marching from the bases ----
struct MarchingSquad {
  int32_t base_x, base_y;
  int32_t target_x, target_y;
  float progress;   // 0..1 along the way of the phase
  float time_left;  // seconds
  int32_t base;     // the base record's index
  int32_t phase;    // 0 outbound, 1 at the target, 2 returning
};
// The label anchor of a squad on screen, for the world interface's squad labels.
struct SquadLabel {
  float x, y;  // window pixels
  int32_t base, phase;
  int32_t seconds_left;  // rounded up
};
extern SquadLabel world_squad_labels[SQUAD_LABELS_MAX];
extern int32_t world_squad_label_count;  // emptied at the start of every frame's scene

// The range of base i (cells): within it a march costs only the base minutes.
int32_t world_base_range(int32_t base);
// Seconds a squad of base i needs to reach (x, y): max(1, (d x rules[2652] + rules[2651]) x 60)
// with d the Chebyshev distance beyond the base's range.
float world_squad_travel_time(int32_t base, int32_t x, int32_t y);
int32_t world_collect_base_squads(MarchingSquad* list, int32_t capacity);
void world_draw_squad_dot(float x, float z, float r, float g, float b, float glow);
void world_draw_base_squads();

// ---- what the world interface sets, read here ----
// The alert list is expanded (the site action cells are marked while it is).
extern int32_t alerts_open;
// The game time until which a panel's turn of the camera is in force (-1 none).
extern float wui_look_until;
// The ping on a cell chosen on the minimap.
struct WuiMinimapPing {
  int32_t state;  // 1 shown
  float start;    // game time
  int32_t x, y;
};
extern WuiMinimapPing wui_minimap_ping;
// The highlight request of the outposts tab and the world panels: a kind and a cell until the end
// time; a cell x of 2^30 asks for the kind's card, not a cell.
struct WuiHighlightRequest {
  int32_t kind;
  int32_t x, y;
  float end_time;  // game time
};
extern WuiHighlightRequest wui_highlight_request;
constexpr int32_t WUI_HIGHLIGHT_CARD = 1 << 30;
