// The own objects list: a toolbar icon of the WORLD screen that opens a paged list of the
// player's outposts and world objects; a click on a row flies the airship there and turns the
// camera to it.
#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "data/rules.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "sound/sound.h"
#include "ui/ui.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/holdings.h"
#include "worldui/panel_text.h"
#include "worldui/toolbar_panels.h"
#include "worldui/worldui.h"

using namespace wpanel;

// Offers a quick way back to what the player owns. On each call wui_own_objects_panel gathers the
// list anew through wui_own_objects, draws the icon, and while the list is open draws one page and
// handles its clicks. Selection and page are positions in that fresh list, so they are checked
// against its length before use. A return of 1 means that a click was taken.
int32_t objects_open = 0;
static int32_t s_selected = 0;
static int32_t s_page = 0;

void wui_own_objects_reset() {
  objects_open = 0;
  s_selected = 0;
  s_page = 0;
}

namespace {
const float k_gold[3] = {1.0f, 0.88f, 0.5f};
const float k_light_blue[3] = {0.7f, 0.86f, 1.0f};
}  // namespace

// The three arrays run in parallel and need room for WUI_OWN_OBJECTS_MAX entries. Outposts go in
// first, without a bound check, so that size must cover the outpost slots.
int32_t wui_own_objects(int32_t cells[][2], int32_t* levels, int32_t* kinds) {
  int32_t n = 0;
  for (int32_t i = 0; i < OUTPOSTS_MAX; i++) {
    const Outpost& o = outposts[i];
    if (!o.present) continue;
    cells[n][0] = o.x, cells[n][1] = o.y;
    levels[n] = o.level;
    kinds[n++] = 6;
  }
  // The count is clamped to the table on both sides before it bounds the loop.
  int32_t objects = math_imin(math_imax(0, world_object_count), WORLD_OBJECTS_MAX);
  for (int32_t i = 0; i < objects && n < WUI_OWN_OBJECTS_MAX; i++) {
    const uint8_t* r = world_objects[i];
    if (data_read_u32(r) != account_id) continue;
    int32_t kind = r[12];
    cells[n][0] = (int32_t)data_read_u32(r + 4), cells[n][1] = (int32_t)data_read_u32(r + 8);
    // A level of -1 tells the panel to leave it out: kinds 2 and above show one only while rule
    // 1380 is positive.
    levels[n] = kind >= 2 && data_rules[1380] <= 0 ? -1 : r[13];
    kinds[n++] = kind;
  }
  return n;
}

UiWindow wui_objects_window = {"own objects", [] { return objects_open != 0; }, [] { objects_open = 0; }, nullptr,
                               nullptr, 0, 0};

int32_t wui_own_objects_panel(float scale, float W) {
  if (!online_mode) return 0;
  static int32_t cells[WUI_OWN_OBJECTS_MAX][2], levels[WUI_OWN_OBJECTS_MAX], kinds[WUI_OWN_OBJECTS_MAX];
  int32_t count = wui_own_objects(cells, levels, kinds);
  // Losing the last holding closes the list, so it does not reopen by itself when a new one
  // arrives.
  if (count == 0) {
    objects_open = 0;
    return 0;
  }
  if (s_selected >= count) s_selected = 0;
  if (ui_icon_button(W - 592.0f, 20.0f, 9, net_cat(1455), 0)) {
    objects_open = !objects_open;
    if (objects_open) wui_toolbar_panel_opened(WUI_PANEL_OBJECTS);
    // Opens at the page with the last chosen row, not at the page last viewed.
    s_page = s_selected / WUI_OWN_OBJECTS_PAGE;
    return 1;
  }
  if (!objects_open) return 0;

  int32_t pages = (count + WUI_OWN_OBJECTS_PAGE - 1) / WUI_OWN_OBJECTS_PAGE;
  if (s_page >= pages || s_page < 0) s_page = 0;
  int32_t rows = math_imin(WUI_OWN_OBJECTS_PAGE, count - WUI_OWN_OBJECTS_PAGE * s_page);
  float L = goal_panel_right + 8.0f, R = W - 430.0f;
  // Each row takes 46 units, and the page button another 46: three rows on a single page make 146.
  float height = 46.0f * (float)rows + (pages > 1 ? 46.0f : 8.0f);
  float top = wui_toolbar_panel_top(L, R - L, height, 84.0f);
  if (top < 0.0f) {  // an invitation or the race panel came over it
    objects_open = 0;
    return 0;
  }
  // Rows are laid out for a panel top of 84, and dy shifts them with the panel.
  float dy = top - 84.0f;  // below an invitation it opened under
  ui_panel(L * scale, top * scale, (R - L) * scale, height * scale, 0.92f);
  ui_window_drawn(&wui_objects_window);

  int32_t hovered = -1;
  for (int32_t i = 0; i < rows; i++) {
    int32_t e = WUI_OWN_OBJECTS_PAGE * s_page + i;
    float y = dy + 88.0f + 46.0f * (float)i;
    bool over = ui_mouse_in(L + 4.0f, y, R - L - 8.0f, 44.0f);
    // Painted before the hover tint, so both show on a chosen row under the mouse.
    if (e == s_selected) ui_fill_rect((L + 4.0f) * scale, y * scale, (R - L - 8.0f) * scale, 44.0f * scale, 1.0f, 0.72f, 0.25f, 0.22f);
    if (over) {
      hovered = e;
      ui_hover = 1;
      ui_fill_rect((L + 4.0f) * scale, y * scale, (R - L - 8.0f) * scale, 44.0f * scale, 0.12f, 0.5f, 0.6f, 0.35f);
    }
    Line name;
    name.add(wui_object_kind_name(kinds[e]));
    if (levels[e] >= 0) name.add(net_cat(2129)).num(levels[e]);
    const float* colour = e == s_selected ? k_gold : k_light_blue;
    text_at(L + 10.0f, y + 3.0f, fit_size(name.text(), 17.0f, 11.5f, R - L - 20.0f), name.text(), colour, 1.0f, 0);
    Line dir;
    // The wrapping difference gives the short way across the edge of the cell axis.
    dir.direction(axis_delta(cells[e][0], ship_cell_x), axis_delta(cells[e][1], ship_cell_y));
    text_at(L + 10.0f, y + 24.0f, fit_size(dir.text(), 15.0f, 10.5f, R - L - 20.0f), dir.text(), DIM, 1.0f, 0);
  }
  if (input_click && hovered >= 0) {
    // Consumed here so that later code does not act on the same click.
    input_click = 0;
    s_selected = hovered;
    objects_open = 0;
    wui_move_ship_to(cells[hovered][0], cells[hovered][1]);
    snd_tone(800.0f, 1000.0f, 0.06f, 0.12f, WAVEFORM_SQUARE);
    return 1;
  }
  if (pages > 1) {
    Line label;
    label.add(net_cat(2148)).add(net_lang(35958)).num(s_page + 1).add(u" / ").num(pages);
    // Placed 8 units under the last row's slot, ending 6 units above the panel's lower edge.
    if (ui_button(L + 6.0f, dy + 46.0f * (float)rows + 92.0f, R - L - 12.0f, 32.0f, label.text(), 1, 15.0f)) {
      s_page = (s_page + 1) % pages;
      return 1;
    }
  }
  if (ui_window_click(&wui_objects_window)) objects_open = 0;  // the click goes on to what lies under it
  return 0;
}
