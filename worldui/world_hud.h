// The WORLD screen's head-up pieces over the map and at its top left: the labels written over the
// 3D world (cells, other airships, world events, world objects, bases, named sites and the engaged
// event), the radar minimap and the energy gauge under it.
//
// Positions are layout units of ui_scale pixels unless a line says pixels; scale is ui_scale and
// W the screen width in units. Everything here is drawn afresh each frame from the world model
// and the server's lists; nothing is stored between frames but the energy values.
#pragma once
#include <cstdint>

#include "worldui/world_panels.h"  // wui_is_npc_id, wui_engaged_event_title

struct WorldEvent;

// ---- map labels ------------------------------------------------------------------------------

// The labels of the frame, in this order: the cells within 8 cells of the camera focus that hold
// a server mark, a kind-2 server site or an uncleared site; the other airships; the world events
// other than the engaged one (only while no dialog is open); the world objects and the bases
// within 24 cells of the focus. A label whose point lies behind the camera or in the minimap's
// block is skipped.
void wui_map_labels(float scale, float W);
// The named sites within 8 cells of the airship with their state, in their group colours (also
// over the minimap's block).
void wui_site_list_labels(float scale, float W);
// The large label over the engaged world event while it runs, no dialog is open and its cell is
// within 8 cells: its name, the time left and the title line.
void wui_engaged_event_label(float scale, float W);
// The skull mark of a deadly world event centred on (x, y) with a cell size of c (all in units).
void wui_skull_mark(float x, float y, float c);
// The event has an entry in the server's event bonus list whose second bonus byte is below
// rules[1534].
bool wui_event_has_skull(const WorldEvent* e);
// The label colour of a player's rank: ranks 1..56 by rows of seven from a table of base
// colours, brightened; any other rank the default warm yellow.
void wui_rank_colour(int32_t rank, float rgb[3]);

// ---- radar minimap -----------------------------------------------------------------------------

// The radar at the top left: centre (122, 182), radius 96; up on the scope is the camera's view.
enum { WUI_RADAR_X = 122, WUI_RADAR_Y = 182, WUI_RADAR_RADIUS = 96 };
// The scope, its sweep, the other airships within the sight radius, the goal and engaged-event
// markers (arrows on the rim beyond the range), the north mark and the range text. The scope's
// square owns the clicks on it, so the map behind the radar takes none.
void wui_minimap(float scale, float W);
// The leftmost x (units) of a window over the WORLD screen that keeps clear of the radar and of
// the energy gauge under it.
enum { WUI_RADAR_CLEAR_X = 228 };
// The centre x (units) of a window half_width units wide over a WORLD screen W units wide: the
// screen's middle, or right of it by as little as keeps the window clear of the radar where the
// screen is too narrow to centre it there (4:3, 5:4).
float wui_window_centre(float W, float half_width);

// ---- energy gauge ------------------------------------------------------------------------------

// The server's energy resource: the feature flag (set by the server's energy message, cleared
// when the connection closes), the base value it sent (100 at start) and the game time of that.
extern int32_t wui_energy_enabled;
extern int32_t wui_energy_base;
extern float wui_energy_base_time;
// The energy now, 0..100: the base plus what regenerated since it was sent.
int32_t wui_energy_value();
// Online with the feature on and the energy below 100: the gauge is drawn (the WORLD screen moves
// its events list below it).
bool wui_energy_gauge_shown();
// The gauge under the minimap with its refill button, which asks the server for a refill.
void wui_energy_gauge(float scale);
// At close: the energy feature is off.
void wui_energy_on_close();

// ---- of the WORLD screen ----
// A projected point (pixels) lies in the top-left block of 456 x 290 units that the minimap and
// the status line take.
bool wui_in_minimap_area(float px, float py, float scale);
