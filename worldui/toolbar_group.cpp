// The social step of the WORLD screen's toolbar: the icons of the contact list, the shop, the
// large group and the row list; the answer to a pending invitation, and where the panels under
// the toolbar's icons stand beside it and beside each other; the air encounter and the
// engagement choice; a requested approach to another airship; the open modal panel; and, when
// none is open, the markers of friends and small-group members over the map; and the small
// group's box in the right column.
#include "aircombat/aircombat.h"
#include "aircombat/messages.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "net/catalogue.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/social.h"
#include "race/race.h"
#include "render/gfx.h"
#include "ui/notify.h"
#include "world/encounter.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/holdings.h"
#include "worldui/panel_text.h"
#include "worldui/poi_dialog.h"
#include "worldui/social_panels.h"
#include "worldui/toolbar_panels.h"
#include "worldui/world_panels.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

using namespace wpanel;

int32_t wui_engage_pending = 0, wui_engage_variant = 0, wui_engage_choice = 0;
uint32_t wui_approach_id = 0;

enum {
  SMALL_ACCEPT = 2, SMALL_LEAVE = 4, SMALL_REMOVE = 5, SMALL_LEAD = 6, SMALL_CLEAR_TARGET = 8,
  INVITE_SMALL_GROUP = 1, INVITE_EXCHANGE = 3,
  NICK_MAX = 11,
};
static const float MARKER_RADIUS = 7.4f;
static const float MARKER[3] = {1.0f, 0.88f, 0.45f};
static const float WHITE[3] = {1.0f, 1.0f, 1.0f};

// ---- the small group's member record as received: [0] u32 id, [4] nick, [28] online,
// [29] i32 x, [33] i32 y, [37] activity, [38] condition, [39] busy ----
static uint32_t member_id(const uint8_t* e) { return msg_u32(e, 0); }
static bool is_party_member(uint32_t id) {
  for (int32_t i = 0; i < world_party_count; i++)
    if (member_id(world_party[i]) == id) return true;
  return false;
}

// ---- the panels under the toolbar's icons ----

WuiInvitationPlace wui_invitation_place = {};
static float s_invitation_deadline = 0.0f;  // the deadline of the invitation last seen
static float s_panel_opened = -1.0e9f;      // when the open panel opened
static float s_panel_floor = -1.0f;         // the least top of the open panel (units); -1: not placed yet
static bool s_popup_due = false;            // the airship's pop-up showed in the last frame
static float s_race_opened = -1.0e9f;       // when the dialog at the bottom (the race panel, a landmark's,
                                            // what the airship met) opened
static int32_t s_race_open = 0;             // the dialog's sub-state as last seen, 0 none

void wui_toolbar_panels_reset() {
  wui_invitation_place = {};
  s_invitation_deadline = 0.0f;
  s_panel_opened = -1.0e9f;
  s_panel_floor = -1.0f;
  s_popup_due = false;
  s_race_opened = -1.0e9f;
  s_race_open = 0;
}

static void close_toolbar_panels() { air_queue_open = service_open = objects_open = 0; }

void wui_toolbar_panel_opened(int32_t which) {
  int32_t keep_queue = air_queue_open, keep_service = service_open, keep_objects = objects_open;
  close_toolbar_panels();
  if (which == WUI_PANEL_AIR_QUEUE) air_queue_open = keep_queue;
  if (which == WUI_PANEL_SERVICE) service_open = keep_service;
  if (which == WUI_PANEL_OBJECTS) objects_open = keep_objects;
  // The pop-up closes as its own actions close it: the camera's focus on its cell ends.
  if (wui_ship_popup_due()) wui_focus_flag = 0;
  s_panel_opened = game_time;
  s_panel_floor = -1.0f;
}

// Notes when the dialog at the bottom opened (the race panel, a landmark's dialog, one of what the
// airship met): from the map or the race notice, further down the frame, it is seen as the toolbar's
// step begins the next frame; on the arrival of the race icon's trip, in the middle of the toolbar,
// it is seen by the panels under the icons drawn after the icon, for which it is the newest at once.
static void note_race_panel() {
  int32_t sub = world_substate;
  if (sub != 0 && sub != s_race_open) s_race_opened = game_time;
  s_race_open = sub;
}

// The dialog at the bottom's rectangle in units and its window, false when none shows.
static bool bottom_dialog(float W, float box[4], UiWindow** window) {
  if (race_panel_box(W, box)) return *window = &wui_race_panel_window, true;
  if (wui_poi_dialog_box(W, box)) return *window = &wui_poi_window, true;
  if (wui_object_dialog_box(W, box)) return *window = &wui_object_dialog_window, true;
  return false;
}

float wui_toolbar_panel_top(float x, float w, float h, float top) {
  note_race_panel();
  const WuiInvitationPlace& v = wui_invitation_place;
  auto meets = [&](float y) { return v.shown && x < v.x + v.w && v.x < x + w && y < v.y + v.h && v.y < y + h; };
  // Placed once, on its first frame open: below an invitation showing there, and there it stays
  // after the invitation is answered.
  if (s_panel_floor < 0.0f) s_panel_floor = meets(top) ? v.y + v.h + 10.0f : 0.0f;
  float y = math_fmax(top, s_panel_floor);
  if (v.since > s_panel_opened && meets(y)) return -1.0f;
  // The dialog at the bottom between the chat and the right-hand column (the race panel, a
  // landmark's, what the airship met) reaches up to these panels on a narrow screen or under a long
  // panel: of the two, the one opened last closes the other where they would meet (a dialog that
  // cannot be left stays, and the panel closes).
  float box[4];
  UiWindow* dialog = nullptr;
  if (bottom_dialog((float)screen_w / ui_scale, box, &dialog) && x < box[2] && box[0] < x + w && y < box[3] &&
      box[1] < y + h) {
    if (s_race_opened > s_panel_opened) return -1.0f;
    dialog->close();
    if (dialog->open()) return -1.0f;
  }
  return y;
}

// ---- the invitation popup ----

// 1 when it was answered. It stands below the goal panel and the line under it, wherever that
// panel stands, and between the events list on the left (to x 450) and the right-hand column
// (from W - 420), 10 units clear of each: on a screen narrower than 4:3, where the goal panel's
// row puts it beside the list's top, it narrows to the room between them, its answers with it.
static int32_t invitation_drawn(float W) {
  NetInvitation& v = net_invitation;
  if (v.deadline <= game_time) return 0;
  float s = ui_scale, dy = wui_goal_top(W) - 16.0f;
  float w = math_fmin(520.0f, W - 890.0f), x = math_clamp(W / 2.0f - w / 2.0f, 460.0f, W - 430.0f - w);
  float C = x + w / 2.0f, answer_w = (w - 80.0f) / 2.0f;
  if (v.deadline != s_invitation_deadline) s_invitation_deadline = v.deadline, wui_invitation_place.since = game_time;
  WuiInvitationPlace& place = wui_invitation_place;
  place.shown = 1;
  place.x = x, place.y = dy + 176.0f, place.w = w, place.h = 92.0f;
  ui_panel(place.x * s, place.y * s, place.w * s, place.h * s, 0.95f);
  char16_t nick[12];
  wui_social_text(nick, v.nick, NICK_MAX);
  Line l;
  l.add(nick).add(cat(v.kind == INVITE_SMALL_GROUP ? 1680 : v.kind == INVITE_EXCHANGE ? 1681 : 1682));
  text_at(C, dy + 184.0f, fit_size(l.text(), 21.0f, 12.0f, w - 20.0f), l.text(), WHITE, 1.0f, 1);
  // Both answers stay drawn in the frame of a click on either (the click goes to one only).
  int32_t answer = 0;
  if (ui_button(x + 30.0f, dy + 220.0f, answer_w, 38.0f, cat(1683), 1, 18.0f)) answer = 2;
  if (ui_button(C + 10.0f, dy + 220.0f, answer_w, 38.0f, cat(1684), 1, 18.0f)) answer = 3;
  if (!answer) return 0;
  if (v.kind == INVITE_SMALL_GROUP) wui_send_point_command(answer, (int32_t)v.inviter, 0, 0);
  else if (v.kind == INVITE_EXCHANGE) wui_send_partner_command(answer, (int32_t)v.inviter);
  else wui_send_msg40(answer, (int32_t)v.inviter, nullptr);
  v.deadline = 0.0f;
  return 1;
}

// ---- markers over the map ----

static void marker(int32_t cell_x, int32_t cell_y, const char16_t* name) {
  float s = ui_scale;
  int32_t dx = axis_delta(cell_x, ship_cell_x), dy = axis_delta(cell_y, ship_cell_y);
  float fx = (float)dx, fy = (float)dy;
  float d = math_sqrt(fx * fx + fy * fy);
  float f = d > MARKER_RADIUS ? MARKER_RADIUS / d : 1.0f;
  float px, py;
  if (!gfx_project(Vec3{(fx * f - ship_offset_x) * 1.5f + 11.0f, 1.75f, (fy * f - ship_offset_y) * 1.5f + 11.0f}, &px,
                   &py))
    return;
  float sw = (float)screen_w, sh = (float)screen_h;
  px = math_clamp(px, 90.0f * s, sw - 90.0f * s);
  py = math_clamp(py, 120.0f * s, sh - 110.0f * s);
  Line l;
  l.add(name);
  int32_t cells = math_imax(math_iabs(dx), math_iabs(dy));
  if (f < 1.0f) l.add(lang(35958)).num(cells).add(catalog_cells_unit(cells, 1033));
  float tw = ui_text_width(17.0f * s, l.text());
  ui_fill_rect(px - tw / 2.0f - 8.0f * s, py - 2.0f * s, tw + 16.0f * s, 25.0f * s, 0.0f, 0.0f, 0.0f, 0.65f);
  ui_text(px, py, 17.0f * s, l.text(), MARKER[0], MARKER[1], MARKER[2], 1.0f, 1);
  if (f >= 1.0f) return;
  float qx, qy;
  if (!gfx_project(Vec3{(fx * f - ship_offset_x) * 1.62f + 11.0f, 1.75f, (fy * f - ship_offset_y) * 1.62f + 11.0f}, &qx,
                   &qy))
    return;
  qx = math_clamp(qx, 60.0f * s, sw - 60.0f * s);
  qy = math_clamp(qy, 100.0f * s, sh - 90.0f * s);
  ui_fill_rect(qx - 4.0f * s, qy - 4.0f * s, 8.0f * s, 8.0f * s, MARKER[0], MARKER[1], MARKER[2], 1.0f);
}

static void markers() {
  char16_t nick[12];
  for (int32_t i = 0; i < world_party_count; i++) {
    const uint8_t* e = world_party[i];
    if (member_id(e) == account_id || !e[28]) continue;
    int32_t x = msg_i32(e, 29), y = msg_i32(e, 33);
    if (world_ship_at(x, y)) continue;
    msg_append_server_text(nick, nick + 12, e + 4, NICK_MAX);
    marker(x, y, nick);
  }
  for (int32_t i = 0; i < world_contact_count; i++) {
    const uint8_t* c = world_contacts[i];
    if (c[0] != 0 || !c[29] || is_party_member(msg_u32(c, 1))) continue;
    int32_t x = msg_i32(c, 30), y = msg_i32(c, 34);
    if (world_ship_at(x, y)) continue;
    msg_append_server_text(nick, nick + 12, c + 5, NICK_MAX);
    marker(x, y, nick);
  }
  if (small_group.target_flag) marker(small_group.target_x, small_group.target_y, cat(1685));
}

// ---- the small group's box ----

static const int32_t k_activity_words[7] = {24950, 24962, 24970, 24978, 24986, 858, 25002};

float wui_small_group_box_bottom(float top) {
  if (world_party_count == 0) return top;
  int32_t rows = 0;
  for (int32_t i = 0; i < world_party_count; i++) rows += member_id(world_party[i]) != account_id;
  float bottom = math_fmax(400.0f, top) + 34.0f + 54.0f * (float)rows;
  return small_group.target_flag ? bottom : bottom + 20.0f;
}

int32_t wui_small_group_box(float W, float top) {
  if (world_party_count == 0) return 0;
  float s = ui_scale, y0 = math_fmax(400.0f, top);
  ui_panel((W - 420.0f) * s, y0 * s, 396.0f * s, 34.0f * s, 0.9f);
  Line head;
  head.add(cat(1686)).num(world_party_count).add(u" / 4");
  text_at(W - 408.0f, y0 + 4.0f, 18.0f, head.text(), TITLE, 1.0f, 0);
  int32_t used = 0;
  if (ui_button(W - 124.0f, y0 + 2.0f, 96.0f, 30.0f, cat(1151), 1, 14.0f)) {
    wui_send_point_command(SMALL_LEAVE, 0, 0, 0);
    used = 1;
  }
  if (small_group.target_flag && ui_button(W - 260.0f, y0 + 2.0f, 130.0f, 30.0f, cat(1687), 1, 13.0f)) {
    wui_send_point_command(SMALL_CLEAR_TARGET, 0, 0, 0);
    used = 1;
  }
  bool leading = small_group.leader == account_id;
  float bottom = y0 + 34.0f;
  int32_t k = 0;
  for (int32_t i = 0; i < world_party_count; i++) {
    const uint8_t* e = world_party[i];
    uint32_t id = member_id(e);
    if (id == account_id) continue;
    float y = y0 + 38.0f + 54.0f * (float)k++;
    ui_fill_rect((W - 420.0f) * s, y * s, 396.0f * s, 50.0f * s, 0.04f, 0.06f, 0.08f, 0.9f);
    char16_t nick[12];
    msg_append_server_text(nick, nick + 12, e + 4, NICK_MAX);
    text_at(W - 408.0f, y + 3.0f, fit_size(nick, 19.0f, 12.0f, 230.0f), nick, WHITE, 1.0f, 0);
    Line l;
    if (id == small_group.leader) l.add(cat(1688));
    if (!e[28]) l.add(cat(1689));
    else if (e[39]) l.add(cat(1690));
    else
      l.add(lang(k_activity_words[e[37] % 7])).add(lang(35958))
          .direction(axis_delta(msg_i32(e, 29), ship_cell_x), axis_delta(msg_i32(e, 33), ship_cell_y));
    text_at(W - 408.0f, y + 26.0f, fit_size(l.text(), 14.0f, 10.0f, 236.0f), l.text(), DIM, 1.0f, 0);
    int32_t condition = e[38] > 100 ? 100 : e[38];
    bool good = condition > 60;
    ui_fill_rect((W - 170.0f) * s, (y + 10.0f) * s, 100.0f * s, 7.0f * s, 0.1f, 0.1f, 0.12f, 0.9f);
    ui_fill_rect((W - 170.0f) * s, (y + 10.0f) * s, (float)condition * s, 7.0f * s, good ? 0.35f : 1.0f,
                 good ? 0.9f : 0.4f, good ? 0.4f : 0.2f, 1.0f);
    if (leading) {
      if (ui_button(W - 60.0f, y + 10.0f, 30.0f, 30.0f, u"x", 1, 15.0f)) {
        wui_send_point_command(SMALL_REMOVE, (int32_t)id, 0, 0);
        used = 1;
      }
      if (e[28] && ui_button(W - 170.0f, y + 24.0f, 104.0f, 22.0f, cat(1691), 1, 12.0f)) {
        wui_send_point_command(SMALL_LEAD, (int32_t)id, 0, 0);
        used = 1;
      }
    }
    bottom = y + 50.0f;
  }
  if (!small_group.target_flag) text_at(W - 408.0f, bottom + 2.0f, 14.0f, cat(1692), DIM, 1.0f, 0);
  return used;
}

// ---- the engagement choice and the approach ----

// The boarding offer takes every key while it shows: Enter or Space boards, fighting by hand. It
// waits for its answer while the world screen does not draw it.
static int32_t engage_key(int32_t vk) {
  if (vk == 0x0D || vk == 0x20) {
    wui_engage_pending = 0;
    world_engage_ship(0);
  }
  return 1;
}

UiWindow wui_engage_window = {"boarding offer", [] { return wui_engage_pending != 0; }, nullptr, engage_key,
                              [](int32_t) { return 1; }, UI_WINDOW_KEPT, 0};

int32_t wui_engage_dialog(float scale, float width) {
  float s = scale, C = width / 2.0f, M = (float)screen_h / s / 2.0f;
  ui_window_drawn(&wui_engage_window);
  bool first = wui_engage_variant == 1;
  ui_panel((C - 360.0f) * s, (M - 190.0f) * s, 720.0f * s, 300.0f * s, 0.96f);
  ui_fill_rect((C - 360.0f) * s, (M - 190.0f) * s, 720.0f * s, 4.0f * s, 1.0f, 0.6f, 0.2f, 1.0f);
  text_at(C, M - 172.0f, 34.0f, cat(first ? 1999 : 2002), TITLE, 1.0f, 1);
  int32_t second = wui_engage_choice == 1 ? 2003 : wui_engage_choice == 2 ? 2004 : first ? 2006 : 2005;
  text_at(C, M - 118.0f, 20.0f, cat(second), NORMAL, 1.0f, 1);
  text_at(C, M - 88.0f, 20.0f, cat(first ? 2008 : 2007), NORMAL, 1.0f, 1);
  text_at(C, M - 52.0f, 17.0f, cat(first ? 2010 : 2009), DIM, 1.0f, 1);
  for (int32_t k = 0; k < 2; k++) {
    if (ui_button(C - 310.0f + 320.0f * (float)k, M + 14.0f, 300.0f, 70.0f, cat(1295 + k), 1, 26.0f)) {
      wui_engage_pending = 0;
      world_engage_ship(k);
      return 1;
    }
  }
  // The last line keeps its descenders above the bevelled line along the panel's bottom.
  text_at(C, M + 86.0f, 13.0f, cat(2011), DIM, 1.0f, 1);
  return 1;
}

void wui_ship_approach_update() {
  uint32_t id = wui_approach_id;
  if (id == 0) return;
  wui_approach_id = 0;
  if (world_substate != 0) return;
  int32_t x, y;
  if (!world_ship_cell_of(id, &x, &y)) {
    ui_notify(cat(1694));
    ship_dest_set = 0;
    return;
  }
  int32_t dx = axis_delta(x, ship_cell_x), dy = axis_delta(y, ship_cell_y);
  bool far = math_imax(math_iabs(dx), math_iabs(dy)) > 1;
  if (far || math_fabs(ship_offset_x) + math_fabs(ship_offset_y) >= 0.05f) {
    ship_dest_x = x;
    ship_dest_y = y;
    ship_dest_set = 1;
    wui_approach_id = id;  // kept until the airship stands beside it at rest
    return;
  }
  world_substate = 3;
  world_target_x = x;
  world_target_y = y;
  ship_dest_set = 0;
}

// ---- the toolbar step ----

// The windows under the icons, each by its open flag, its drawing and its window; the first open
// one shows.
struct ToolbarWindow {
  int32_t* open;
  int32_t (*draw)(float scale, float width);
  UiWindow* window;
};
static const ToolbarWindow k_windows[] = {{&net_exchange.active, wui_exchange_panel, &wui_exchange_window},
                                          {&wui_shop_open, wui_shop_panel, &wui_market_window},
                                          {&wui_list70_open, wui_row_list_panel, &wui_row_list_window},
                                          {&wui_group_open, wui_group_panel, &wui_group_window},
                                          {&wui_players_open, wui_players_panel, &wui_players_window}};

void wui_toolbar_window_opened(const int32_t* open) {
  // One window under the icons shows at a time: the one opened last closes the others (the
  // exchange, the server's, stays; it shows first).
  for (const ToolbarWindow& w : k_windows)
    if (w.open != open && w.window->close) w.window->close();
}

// The window under the icons that shows, null for none.
static const ToolbarWindow* shown_window() {
  for (const ToolbarWindow& w : k_windows)
    if (*w.open) return &w;
  return nullptr;
}

bool wui_toolbar_view_open() {
  return air_enc_active || (wui_engage_pending && game_state == WORLD) || shown_window() != nullptr;
}

// A view drawn that holds the screen: the WORLD screen ends the frame after it.
static int32_t held(int32_t r) {
  if (r) wui_hold_screen();
  return r;
}

int32_t wui_toolbar_group(float scale, float width) {
  wui_invitation_place.shown = 0;
  note_race_panel();
  if (!online_mode) return 0;
  float W = width;
  // A pop-up that has just come (the camera turned to another airship) is the later one: the
  // panels under the icons close before they are drawn.
  bool popup = wui_ship_popup_due();
  if (popup && !s_popup_due) close_toolbar_panels();
  s_popup_due = popup;
  // Each icon opens or closes its panel; the other icons stay drawn in the frame of the click, and
  // a panel it opens shows from that frame on.
  int32_t icon = 0;
  int32_t requests = wui_contact_count(1);
  if (ui_icon_button(W - 144.0f, 20.0f, 1, cat(1676), requests)) {
    if (wui_players_open) wui_players_window.close();
    else wui_players_show();
    icon = 1;
  }
  if (ui_icon_button(W - 208.0f, 20.0f, 2, cat(1677), 0)) {
    wui_shop_toggle();
    icon = 1;
  }
  if (ui_icon_button(W - 272.0f, 20.0f, 5, cat(1678), 0)) {
    wui_group_toggle();
    icon = 1;
  }
  if (net_row_list.shown && ui_icon_button(W - 336.0f, 20.0f, 4, cat(1679), 0)) {
    wui_list70_open = !wui_list70_open;
    if (wui_list70_open) wui_toolbar_window_opened(&wui_list70_open);
    icon = 1;
  }
  // The air encounter, the engagement choice and the windows below hold the screen while they
  // show.
  bool dialog = air_enc_active || (wui_engage_pending && game_state == WORLD);
  int32_t r = 0;
  if (air_enc_active) {
    r = air_enc_panel(scale, W);
  } else if (dialog) {
    r = wui_engage_dialog(scale, W);
  } else {
    wui_ship_approach_update();
    if (const ToolbarWindow* shown = shown_window()) r = shown->draw(scale, W);
  }
  // The markers of the group's members and the friends online stand over the map, under the
  // invitation and every panel drawn after them.
  if (!dialog && !r) markers();
  // The invitation stands over the view open under the icons: drawn after it, it lies on top, and
  // over a view it comes with a layer that holds the view aside until it is answered or its time
  // runs out, so that no control of the view lies half under it. An answer takes the click; the
  // step draws on, so that the markers stay in that frame.
  if ((dialog || r) && net_invitation.deadline > game_time) {
    ui_click_modal_layer();
    ui_fill_rect(0.0f, 0.0f, (float)screen_w, (float)screen_h, 0.0f, 0.0f, 0.0f, 0.45f);
  }
  int32_t answered = invitation_drawn(W);
  if (dialog || r) return held(r | answered);
  // The small group's box stands in the right-hand column, below the cell shown there: the WORLD
  // screen draws it after the column (wui_small_group_box).
  return icon | answered;
}
