// The WORLD scene's overlay pass: the marks over the map that tell where things are going to
// happen. In a fixed order: the air encounter's effects, radar pings of airships hidden from
// sight, the planned route (over explored cells; the scene's last pass draws it over the fog),
// the minimap's ping, the engaged event's beacon, the squads marching from the bases, the
// territory outline and the group's rally beacon; the current order's lines follow the rain.
#include "world/scene/overlays.h"

#include "aircombat/aircombat.h"
#include "app/update.h"
#include "core/math.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/profile_msgs.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/map_kit.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/route.h"
#include "world/scene/world_scene.h"
#include "world/server_lists.h"
#include "world/world.h"

WuiHighlightRequest wui_highlight_request = {0, WUI_HIGHLIGHT_CARD, 0, -1.0f};

namespace {

// The two styles of the route: toward the autopilot's destination, and (dimmer) toward the cell
// the camera was turned to.
struct RouteStyle {
  float dot, plate, explored, pulse, base, dest_pulse, dest_base, edge_glow;
};
const RouteStyle k_autopilot_style = {1.0f, 0.12f, 3.6f, 0.275f, 0.725f, 0.9f, 2.34f, 3.6f};
const RouteStyle k_focus_style = {0.55f, 0.066f, 1.98f, 0.15125f, 0.39875f, 0.495f, 1.287f, 1.98f};
constexpr float UNEXPLORED_BRIGHTNESS = 4.2f;

const float k_cyan[3] = {0.45f, 0.95f, 1.0f};
const float k_red[3] = {1.0f, 0.12f, 0.1f};
const float k_orange[3] = {1.0f, 0.65f, 0.1f};

int32_t cell_sub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }

void scene_of(int32_t x, int32_t y, float* sx, float* sz) {
  world_cell_to_scene(cell_sub(x, ship_cell_x), cell_sub(y, ship_cell_y), sx, sz);
}

// The cell differs from the airship's by at most 8 on both axes.
bool within_8(int32_t x, int32_t y) {
  int32_t a = cell_sub(x, ship_cell_x), b = cell_sub(y, ship_cell_y);
  return a >= -8 && a <= 8 && b >= -8 && b <= 8;
}

// Squared distance of a cell from the camera's focus cell at most 70.
bool route_visible(int32_t x, int32_t y) {
  int64_t a = (int64_t)cell_sub(x, ship_cell_x) - cam_focus_cell(0);
  int64_t b = (int64_t)cell_sub(y, ship_cell_y) - cam_focus_cell(1);
  return a * a + b * b <= WORLD_RING_BOUNDS[1];
}

// One cell of the route as drawn: its point, height, brightness, explored flag and colour.
struct RoutePoint {
  float x, z, y, h;
  int32_t explored;
  bool visible;
  const float* rgb;
};

RoutePoint route_point(int32_t x, int32_t y, const RouteStyle& st) {
  RoutePoint p;
  scene_of(x, y, &p.x, &p.z);
  p.explored = world_cell_explored(x, y) ? 1 : 0;
  p.y = p.explored ? 0.03f : 0.2f;
  p.h = p.explored ? st.explored : UNEXPLORED_BRIGHTNESS;
  p.visible = route_visible(x, y);
  p.rgb = k_cyan;
  return p;
}

const float* route_colour(int32_t x, int32_t y, bool last, int32_t* dangerous) {
  *dangerous = world_route_cell_class(x, y) == 2 ? 1 : 0;
  if (last || !*dangerous) return k_cyan;
  return world_site_pass_allowed(x, y) ? k_orange : k_red;
}

}  // namespace

void world_draw_route_dash(float x, float y, float z, float dx, float dz, float r, float g, float b, float glow) {
  MapFrame fr;
  mdl_translate(x, y, z);
  mdl_rotate_y(math_atan2(dx, dz));
  mdl_glow = glow;
  mdl_box(0.05f, 0.004f, 0.13f, 0.02f, r, g, b, 5);
  mdl_glow = 0.0f;
}

// The cell the drawn route leads to: the destination, else the focused cell; false when none is
// drawn.
static bool route_target(int32_t* x, int32_t* y, int32_t* focus_style) {
  if (world_substate != 0) return false;
  *focus_style = 0;
  if (ship_dest_set) {
    *x = ship_dest_x;
    *y = ship_dest_y;
    return true;
  }
  *focus_style = 1;
  return wui_focus_target(x, y);
}

void world_route_view_update() {
  int32_t tx, ty, focus_style;
  if (!route_target(&tx, &ty, &focus_style) || (tx == ship_cell_x && ty == ship_cell_y)) return;
  world_route_view_plan(tx, ty);
}

void world_draw_route(int32_t pass) {
  int32_t tx, ty, focus_style;
  if (route_target(&tx, &ty, &focus_style)) world_draw_route_toward(pass, tx, ty, focus_style);
}

void world_draw_route_toward(int32_t pass, int32_t tx, int32_t ty, int32_t focus_style) {
  const RouteStyle* st = focus_style ? &k_focus_style : &k_autopilot_style;
  if (tx == ship_cell_x && ty == ship_cell_y) return;
  // The plan is made by the frame's step (world_route_view_update), not here: a route not yet
  // planned from this cell is drawn from the next frame on.
  if (!world_route_view_kept(tx, ty)) return;
  const WorldRouteView& v = world_route_view;
  float t = game_time;
  mdl_identity();
  int32_t n = v.len;
  RoutePoint prev = route_point(ship_cell_x, ship_cell_y, *st);
  for (int32_t i = 0; i < n; i++) {
    int32_t x = v.x[i], y = v.y[i];
    bool last = i == n - 1;
    RoutePoint cur = route_point(x, y, *st);
    int32_t dangerous;
    cur.rgb = route_colour(x, y, last, &dangerous);
    if (cur.visible || prev.visible) {
      float dx = cur.x - prev.x, dz = cur.z - prev.z;
      for (int32_t k = 0; k < 3; k++) {
        float u = ((float)k + 0.5f) / 3.0f;
        const RoutePoint& own = u < 0.5f ? prev : cur;
        if (own.explored == pass) continue;
        float glow = own.h * (st->base + st->pulse * math_sin(1.1f * (float)(3 * i + k) - 5.0f * t));
        world_draw_route_dash(prev.x + dx * u, own.y, prev.z + dz * u, dx, dz, cur.rgb[0], cur.rgb[1], cur.rgb[2], glow);
      }
    }
    if (cur.visible && !last && cur.explored != pass) {
      mdl_glow_box_at(cur.x, cur.y, cur.z, 0.09f, 0.004f, 0.09f, cur.rgb[0], cur.rgb[1], cur.rgb[2], cur.h * st->dot);
      if (dangerous) {
        mdl_glow_box_at(cur.x, cur.y - 0.005f, cur.z, 0.5f, 0.003f, 0.5f, cur.rgb[0], cur.rgb[1], cur.rgb[2],
                        cur.h * st->plate);
      }
    }
    prev = cur;
  }
  RoutePoint dest = route_point(tx, ty, *st);
  if (dest.visible && dest.explored != pass) {
    float y = dest.explored ? 0.035f : 0.21f;
    world_draw_cell_frame(dest.x, y, dest.z, 0.6f, 0.66f, 0.06f, 0.005f, k_cyan[0], k_cyan[1], k_cyan[2], st->edge_glow);
    float s = math_sin(4.0f * t), half = 0.27f + 0.05f * s;
    mdl_glow_box_at(dest.x, y, dest.z, half, 0.004f, half, 0.4f, 0.95f, 1.0f, st->dest_base + st->dest_pulse * s);
  }
}

void world_draw_minimap_ping() {
  const WuiMinimapPing& p = wui_minimap_ping;
  float age = game_time - p.start;
  if (p.state != 1 || age >= 6.0f || !within_8(p.x, p.y)) return;
  float f = age < 5.0f ? 1.0f : 6.0f - age;
  float sx, sz;
  scene_of(p.x, p.y, &sx, &sz);
  float s = math_sin(7.0f * game_time);
  mdl_identity();
  mdl_glow_box_at(sx, 3.0f, sz, 0.07f, 3.0f, 0.07f, 1.0f, 0.85f, 0.4f, (2.5f + s) * f);
  world_draw_cell_frame(sx, 1.9f, sz, 0.705f, 0.705f, 0.04f, 0.04f, 1.0f, 0.8f, 0.3f, (3.5f + 1.5f * s) * f);
}

void world_draw_event_beacon() {
  const NetEngagedEvent& e = net_engaged_event;
  if (e.state != 1 || world_engaged_event_seconds_left() <= 0 || !within_8(e.x, e.y)) return;
  const float grey[3] = {0.5f, 0.5f, 0.5f}, red[3] = {1.0f, 0.14f, 0.05f};
  const float* c = (e.byte4 & 1) ? grey : red;
  float t = game_time, s = math_sin(4.0f * t);
  float sx, sz;
  scene_of(e.x, e.y, &sx, &sz);
  mdl_identity();
  mdl_glow_box_at(sx, 2.5f, sz, 0.022f, 2.4f, 0.022f, c[0], c[1], c[2], 1.2f + 0.3f * s);
  {
    MapFrame fr;
    mdl_translate(sx, 0.42f, sz);
    mdl_rotate_y(-0.8f * t);
    mdl_glow = 0.9f + 0.2f * s;
    for (int32_t k = 0; k < 8; k++) {
      mdl_rotate_y(MATH_PI / 4.0f);
      mdl_push();
      mdl_translate(0.0f, 0.0f, 0.5f);
      mdl_box(0.14f, 0.012f, 0.02f, 0.008f, c[0], c[1], c[2], 5);
      mdl_pop();
    }
    mdl_glow = 0.0f;
  }
  MapFrame fr;
  mdl_translate(sx, 5.16f + 0.06f * s, sz);
  mdl_rotate_y(1.5f * t);
  mdl_rotate_x(0.78f);
  mdl_glow = 1.1f + 0.2f * s;
  mdl_box(0.11f, 0.11f, 0.11f, 0.02f, c[0], c[1], c[2], 5);
  mdl_glow = 0.0f;
}

void world_draw_radar_pings() {
  int32_t r = world_building_tiers[2];  // the radar module (building 7)
  if (r < 1) return;
  float t = game_time;
  int32_t n = world_ship_count < 0 ? 0 : world_ship_count > WORLD_SHIPS_MAX ? WORLD_SHIPS_MAX : world_ship_count;
  mdl_identity();
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* s = world_ships[i];
    uint32_t id = (uint32_t)s[0] | (uint32_t)s[1] << 8 | (uint32_t)s[2] << 16 | (uint32_t)s[3] << 24;
    if (world_is_own_id(id) || world_ship_fade(i) > 0.0f) continue;
    int32_t x = (int32_t)((uint32_t)s[4] | (uint32_t)s[5] << 8 | (uint32_t)s[6] << 16 | (uint32_t)s[7] << 24);
    int32_t y = (int32_t)((uint32_t)s[8] | (uint32_t)s[9] << 8 | (uint32_t)s[10] << 16 | (uint32_t)s[11] << 24);
    int64_t a = cell_sub(x, ship_cell_x), b = cell_sub(y, ship_cell_y);
    int64_t d = a < 0 ? -a : a, e = b < 0 ? -b : b;
    if ((d > e ? d : e) > (int64_t)r + world_sight_radius + 1 || !within_8(x, y)) continue;
    float px, pz;
    world_ship_scene_pos(i, &px, &pz);
    float fi = (float)i;
    mdl_glow_box_at(px, 2.5f, pz, 0.1f, 0.1f, 0.1f, 1.0f, 0.25f, 0.2f, 3.5f + 1.5f * math_sin(4.0f * t + fi));
    float u = 0.3f * fi + 0.8f * t;
    float f = u - (float)math_floor_int(u);
    float radius = 0.2f + 0.9f * f;
    for (int32_t j = 0; j < 10; j++) {
      float ang = 0.628f * (float)j;
      mdl_glow_box_at(px + radius * math_sin(ang), 2.48f, pz + radius * math_cos(ang), 0.035f, 0.01f, 0.035f, 1.0f,
                      0.3f, 0.25f, 3.0f * (1.0f - f));
    }
  }
}

void world_draw_rally_beacon() {
  const SmallGroup& g = small_group;
  if (world_party_count <= 0 || !g.target_flag || !within_8(g.target_x, g.target_y)) return;
  float sx, sz;
  scene_of(g.target_x, g.target_y, &sx, &sz);
  float bob = 0.1f * math_sin(3.0f * game_time);
  mdl_identity();
  mdl_glow_box_at(sx, 1.1f, sz, 0.025f, 1.1f, 0.025f, 1.0f, 0.8f, 0.25f, 2.0f);
  for (int32_t i = 0; i < 3; i++) {
    float half = 0.14f - 0.03f * (float)i;
    mdl_glow_box_at(sx, 0.75f * (float)i + 0.45f + bob, sz, half, 0.012f, half, 1.0f, 0.85f, 0.3f, 3.0f);
  }
}

void world_draw_overlays() {
  mdl_identity();
  air_enc_draw_effects();
  world_draw_radar_pings();
  world_draw_route(0);
  world_draw_minimap_ping();
  world_draw_event_beacon();
  world_draw_base_squads();
  world_draw_territory();
  world_draw_rally_beacon();
  mdl_identity();
}

// The order record keeps the message's 16 bytes from [8] and 32 from [24]: the origin cell and
// cell A are the two (x, y) pairs of the first block, cells B and C the first two pairs of the
// second.
void world_order_cells(int32_t out[4][2]) {
  const NetOrderRecord& o = net_order_record;
  const uint8_t* src[4] = {o.bytes8, o.bytes8 + 8, o.bytes24, o.bytes24 + 8};
  for (int32_t i = 0; i < 4; i++) {
    for (int32_t a = 0; a < 2; a++) {
      const uint8_t* p = src[i] + 4 * a;
      out[i][a] = (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
    }
  }
}

void world_draw_order_lines() {
  const NetOrderRecord& o = net_order_record;
  if (!online_mode || o.type > 6 || o.type < 0 || o.state == 0 || o.state == 4) return;
  int32_t cells[4][2];
  world_order_cells(cells);
  float ox, oz;
  scene_of(cells[0][0], cells[0][1], &ox, &oz);
  uint32_t own_ship = account_id + 0xF1000000u;
  int32_t n = world_ship_count < 0 ? 0 : world_ship_count > WORLD_SHIPS_MAX ? WORLD_SHIPS_MAX : world_ship_count;
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* s = world_ships[i];
    uint32_t id = (uint32_t)s[0] | (uint32_t)s[1] << 8 | (uint32_t)s[2] << 16 | (uint32_t)s[3] << 24;
    if (id != own_ship) continue;
    world_ship_scene_pos(i, &ox, &oz);
    break;
  }
  float ax, az, bx, bz, cx, cz;
  scene_of(cells[1][0], cells[1][1], &ax, &az);
  scene_of(cells[2][0], cells[2][1], &bx, &bz);
  scene_of(cells[3][0], cells[3][1], &cx, &cz);
  mdl_identity();
  if (o.state != 3 && o.state != 5) {
    static const float k_thin[3] = {0.9f, 0.75f, 0.4f};
    mdl_glow = 2.0f;
    map_beam(cx, 0.3f, cz, bx, 0.3f, bz, 0.006f, k_thin, 5);
  }
  static const float k_main[3] = {1.0f, 0.85f, 0.45f};
  mdl_glow = 4.0f;
  map_beam(ax, 0.32f, az, ox, 0.32f, oz, 0.01f, k_main, 5);
  mdl_glow = 0.0f;
}
