// The radar minimap at the top left of the WORLD screen: a green scope with range rings and a
// rotating sweep, turned with the camera so that up is where the camera looks, showing the other
// airships within sight, the goal and the engaged world event (a blip within range, an arrow on
// the rim beyond it), the north mark and the range.
//
// Offsets to listed cells are taken in 64-bit and bounded before they are squared: a far cell's
// 32-bit offset or its square would wrap round and could put it on the scope.
#include "app/app_main.h"
#include "app/update.h"
#include "core/math.h"
#include "core/text.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "render/camera.h"
#include "ui/backend.h"
#include "ui/screens.h"
#include "ui/ui.h"
#include "world/events.h"
#include "world/scene/overlays.h"
#include "world/goals.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/world_hud.h"

// The ping on a cell chosen on the minimap, which the world overlays draw for 6 s. A click on
// the radar is the radar's, but it chooses no cell in this client, so nothing sets the ping yet:
// the overlay's input stays empty.
WuiMinimapPing wui_minimap_ping = {0, 0.0f, 0, 0};

namespace {

const float CX = (float)WUI_RADAR_X, CY = (float)WUI_RADAR_Y, RIM = (float)WUI_RADAR_RADIUS;
const float TWO_PI = 6.2831853f;
// A ship at the edge of the sight radius lands this far from the centre.
const float SHIP_REACH = 88.32f;
// A marker exactly at the range lands this far from the centre.
const float MARKER_REACH = 81.6f;
// The largest radius the scope takes: beyond it floats lose whole cells.
const int32_t RANGE_MAX = 1 << 20;

const char16_t* minimap_cat(int32_t n) { return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u""; }

// The view on the scope: the camera's forward direction on the ground, normalised.
struct Heading {
  float fx, fz;
  // Scope coordinates of a ground offset (dx along world x, dz along world y): u to the right,
  // v forward (drawn upwards).
  void turn(float dx, float dz, float* u, float* v) const {
    *u = fx * dz - fz * dx;
    *v = fx * dx + fz * dz;
  }
};

Heading view_heading() {
  float fx = cam_forward.x, fz = cam_forward.z;
  float len = math_sqrt(fx * fx + fz * fz) + 0.0001f;
  return Heading{fx / len, fz / len};
}

// The offset lies within radius r (r >= 0): each axis is bounded by r first, so the squares are
// at most 2^62 each and their sum fits an unsigned 64-bit number.
bool within(int64_t dx, int64_t dy, int64_t r) {
  if (dx < -r || dx > r || dy < -r || dy > r) return false;
  return (uint64_t)(dx * dx) + (uint64_t)(dy * dy) <= (uint64_t)(r * r);
}

void rect(float x, float y, float w, float h, float s, float r, float g, float b, float a) {
  ui_fill_rect(x * s, y * s, w * s, h * s, r, g, b, a);
}

void scope(float s, float sweep) {
  // The disc is opaque: the radar stands over the world map, and no airship or tree of the map
  // behind it shows through the scope (as no panel lets the map through, ui_panel_solid).
  ui_circle(CX * s, CY * s, RIM * s, 48, 1, 0.0f, 0.07f, 0.03f, 1.0f);
  for (int32_t k = 1; k <= 3; k++) ui_circle(CX * s, CY * s, 32.0f * (float)k * s, 48, 0, 0.2f, 0.85f, 0.4f, 0.4f);
  rect(CX - RIM, CY - 0.5f, 2.0f * RIM, 1.0f, s, 0.2f, 0.85f, 0.4f, 0.25f);
  rect(CX - 0.5f, CY - RIM, 1.0f, 2.0f * RIM, s, 0.2f, 0.85f, 0.4f, 0.25f);
  // The sweep's trailing wedge: 15 rim points over 0.8 rad, the leading one brightest.
  if (!ui_backend->polygon_shaded) return;
  float xy[2 * 16], rgba[4 * 16];
  xy[0] = CX * s, xy[1] = CY * s;
  rgba[0] = 0.3f, rgba[1] = 1.0f, rgba[2] = 0.5f, rgba[3] = 0.45f;
  for (int32_t i = 0; i < 15; i++) {
    float a = sweep - 0.8f + (float)i * (0.8f / 14.0f);
    xy[2 * (i + 1)] = (CX + RIM * math_sin(a)) * s;
    xy[2 * (i + 1) + 1] = (CY - RIM * math_cos(a)) * s;
    float* c = rgba + 4 * (i + 1);
    c[0] = 0.3f, c[1] = 1.0f, c[2] = 0.5f, c[3] = (float)i * 0.45f / 14.0f;
  }
  ui_backend->polygon_shaded(xy, rgba, 16);
}

void ship_blips(const Heading& h, int32_t range, float sweep, float s) {
  int32_t n = math_imax(0, math_imin(world_ship_count, WORLD_SHIPS_MAX));
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* rec = world_ships[i];
    uint32_t id = data_read_u32(rec);
    int64_t dx = (int64_t)(int32_t)data_read_u32(rec + 4) - ship_cell_x;
    int64_t dy = (int64_t)(int32_t)data_read_u32(rec + 8) - ship_cell_y;
    if ((dx == 0 && dy == 0) || !within(dx, dy, (int64_t)range + 1)) continue;
    float sx, sz;
    world_ship_scene_pos(i, &sx, &sz);
    float ox = sx - 11.0f, oz = sz - 11.0f;
    float k = SHIP_REACH / math_fmax(math_fmax(1.5f * (float)range, math_sqrt(ox * ox + oz * oz)), 0.0001f);
    float u, v;
    h.turn(ox, oz, &u, &v);
    float bx = CX + k * u, by = CY - k * v;
    // How far the sweep has passed the blip: brightest just after it, 0.3 of full a turn later.
    float passed = math_fmod(sweep - math_atan2(u, v), TWO_PI);
    if (!(passed >= 0.0f && passed < TWO_PI)) passed = 0.0f;
    float alpha = world_ship_visibility(i) * (1.0f - 0.1114f * passed);
    float r = 1.0f, g = 1.0f, b = 1.0f;
    if (wui_is_npc_id(id)) {
      r = 1.0f, g = 0.25f, b = 0.2f;
      rect(bx - 8.0f, by - 8.0f, 16.0f, 1.5f, s, r, g, b, alpha);
      rect(bx - 8.0f, by + 6.5f, 16.0f, 1.5f, s, r, g, b, alpha);
      rect(bx - 8.0f, by - 8.0f, 1.5f, 16.0f, s, r, g, b, alpha);
      rect(bx + 6.5f, by - 8.0f, 1.5f, 16.0f, s, r, g, b, alpha);
    } else if (world_is_friend(id) || world_is_group_member(id)) {
      r = 0.35f, g = 1.0f, b = 0.45f;
    }
    rect(bx - 3.0f, by - 3.0f, 6.0f, 6.0f, s, r, g, b, alpha);
  }
}

// A marker for a cell: a pulsing blip within the range, else an arrow on the rim toward it. dim
// scales every alpha.
void cell_marker(const Heading& h, int32_t range, int32_t x, int32_t y, float r, float g, float b, float dim, float s) {
  int64_t dx = (int64_t)x - ship_cell_x, dy = (int64_t)y - ship_cell_y;
  double len = __builtin_sqrt((double)dx * (double)dx + (double)dy * (double)dy);
  double d = len > 1.0 ? len : 1.0;
  double scale = d > (double)range ? d : (double)range;
  float u, v;
  h.turn((float)((double)dx / scale), (float)((double)dy / scale), &u, &v);
  float pulse = math_sin(5.0f * game_time);
  if (d <= (double)range) {
    float bx = (CX + MARKER_REACH * u) * s, by = (CY - MARKER_REACH * v) * s;
    ui_circle(bx, by, (6.0f + pulse) * s, 20, 0, r, g, b, (0.5f + 0.15f * pulse) * dim);
    ui_circle(bx, by, 2.5f * s, 14, 1, r, g, b, dim);
    return;
  }
  float n = math_sqrt(u * u + v * v);
  float du = n > 1e-6f ? u / n : 0.0f, dv = n > 1e-6f ? v / n : 1.0f;
  // On screen the direction is (du, -dv); the base runs across it.
  float tri[6] = {(CX + 98.0f * du) * s,           (CY - 98.0f * dv) * s,
                  (CX + 94.0f * du + 5.0f * dv) * s, (CY - 94.0f * dv + 5.0f * du) * s,
                  (CX + 94.0f * du - 5.0f * dv) * s, (CY - 94.0f * dv - 5.0f * du) * s};
  if (ui_backend->polygon) ui_backend->polygon(tri, 3, 1, r, g, b, 0.9f * dim);
}

}  // namespace

void wui_minimap(float scale, float W) {
  float s = scale;
  float sweep = 1.7f * game_time;
  int32_t range = math_imax(0, math_imin(world_sight_radius, RANGE_MAX));
  Heading h = view_heading();
  // The scope's square owns the clicks on it: the cell drawn behind the radar is neither hovered,
  // selected nor sent to, as the map labels already leave that corner to it.
  ui_claim_clicks((CX - RIM) * s, (CY - RIM) * s, 2.0f * RIM * s, 2.0f * RIM * s);
  scope(s, sweep);
  ship_blips(h, range, sweep, s);
  // North: where the world's -y lies relative to the view.
  ui_text((CX - 104.0f * h.fx) * s, (CY - 8.0f + 104.0f * h.fz) * s, 18.0f * s, minimap_cat(1166), 0.45f, 1.0f, 0.6f, 1.0f, 1);
  int32_t gx, gy;
  if (world_goal_cell(&gx, &gy)) cell_marker(h, range, gx, gy, 1.0f, 0.88f, 0.5f, 1.0f, s);
  const NetEngagedEvent& e = net_engaged_event;
  if (e.state == 1 && world_engaged_event_seconds_left() > 0) {
    cell_marker(h, range, e.x, e.y, 1.0f, 0.3f, 0.25f, (e.byte4 & 1) ? 0.5f : 1.0f, s);
  }
  rect(CX - 3.0f, CY - 3.0f, 6.0f, 6.0f, s, 0.6f, 1.0f, 0.7f, 1.0f);
  char16_t text[2 * CATALOG_SLOT_UNITS + 16];
  char16_t* end = text + sizeof text / sizeof text[0];
  char16_t* p = fmt_int_bounded(wstr_copy_bounded(text, end, minimap_cat(1168)), end, range);
  wstr_copy_bounded(p, end, catalog_cells_unit(range, 1033));
  ui_text(CX * s, 62.0f * s, 15.0f * s, text, 0.55f, 1.0f, 0.65f, 0.9f, 1);
}

float wui_window_centre(float W, float half_width) {
  return math_fmax(W / 2.0f, (float)WUI_RADAR_CLEAR_X + half_width);
}

void wui_overlay_requests_reset() {
  wui_minimap_ping = {0, 0.0f, 0, 0};
  wui_look_until = -1.0f;
  alerts_open = 0;
  wui_highlight_request = {0, WUI_HIGHLIGHT_CARD, 0, -1.0f};
}
