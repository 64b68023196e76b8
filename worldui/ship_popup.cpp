// The pop-up beside another airship under the camera's focus: who it is and what it is to the
// player, the other player's active cards, and the social actions (friendship, a private line,
// an exchange, the small group) with the approach that flies to it or opens its dialog.
#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/input.h"
#include "app/log.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/profile_msgs.h"
#include "net/world_calls.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "squad/cards.h"
#include "ui/notify.h"
#include "world/cell_model.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/panel_text.h"
#include "worldui/social_panels.h"
#include "worldui/toolbar_panels.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

using namespace wpanel;

namespace {

enum {
  POPUP_W = 230,
  POPUP_H = 286,
  INNER_W = 202,
  BUTTON_W = 206,
  GROUP_MAX = 4,
  DESCRIBED_BIT = 0x40,
  TEXT_CARDS = 55066,
  TEXT_DASH = 27560,
  TEXT_GROUP_OPEN = 55130,
  TEXT_GROUP_CLOSE = 55158,
  // Before a machine airship's power: the record's level (byte 37) is the level the map label,
  // the radio and the dialog name, so the byte this line compares is named its power.
  TEXT_POWER = 55768,
  RULE_CARDS = 2697,
};

// The card names, level names and group names of the card deck (language-block units).
const int32_t k_card_names[CARD_COUNT] = {25868, 25875, 25886, 25904, 25916, 25921, 25929, 25939,
                                          25942, 25953, 25963, 25972, 25984, 25993, 26002, 26010};
const int32_t k_level_names[4] = {26942, 26954, 26961, 26969};
const int32_t k_group_names[CARD_GROUPS] = {27007, 27011, 27017, 27023, 27029};

constexpr float BELOW_POWER[3] = {0.55f, 1.0f, 0.62f};
constexpr float ABOVE_POWER[3] = {1.0f, 0.45f, 0.38f};

int32_t ship_x(const uint8_t* ship) { return (int32_t)data_read_u32(ship + 4); }
int32_t ship_y(const uint8_t* ship) { return (int32_t)data_read_u32(ship + 8); }

void ship_nick(const uint8_t* ship, char16_t nick[12]) {
  for (int32_t i = 0; i < 11; i++) nick[i] = (char16_t)(ship[12 + 2 * i] | ship[13 + 2 * i] << 8);
  nick[11] = 0;
}

bool status_marked(uint32_t id) {
  return net_world_status_received && net_world_status[3] != 0 && data_read_u32(net_world_status + 4) == id;
}

int32_t player_status_text(int32_t bits, bool member, bool friend_, bool protect, bool marked) {
  if (member) return 1716;
  if (friend_) return 1717;
  if (bits & 8) return bits & 16 ? 1718 : 1719;
  if (bits & 32) return 1198;
  if (bits & 16) return 1720;
  if (bits & 4) return 1721;
  if (bits & 1) return 1722;
  if (bits & 2) return 1723;
  if (protect) return 1724;
  return marked ? 1725 : 1726;
}

// The pop-up's requests: friendship (MSG_GROUP_REQUEST sub 1) and an exchange proposal
// (MSG_PARTNER_COMMAND sub 1), each for the airship's player.
void send_friend_request(uint32_t id) {
  uint8_t m[32];
  net_send(m, msg_group_request(m, 1, (int32_t)id, nullptr));
}

void send_exchange_proposal(uint32_t id) {
  uint8_t m[32];
  net_send(m, msg_partner_command(m, 1, (int32_t)id, nullptr, 0));
}

// A 3-pixel line of small squares from one pixel point to another.
void connector(float x0, float y0, float x1, float y1) {
  float dx = x1 - x0, dy = y1 - y0;
  float len = math_sqrt(dx * dx + dy * dy);
  int32_t steps = math_imin(1024, (int32_t)(len / 3.0f));
  for (int32_t k = 0; k <= steps; k++) {
    float t = steps > 0 ? (float)k / (float)steps : 0.0f;
    ui_fill_rect(x0 + dx * t - 1.5f, y0 + dy * t - 1.5f, 3.0f, 3.0f, 1.0f, 0.8f, 0.6f, 0.4f);
  }
}

bool popup_button(float x, float y, float h, float size, const char16_t* label, bool enabled) {
  return ui_button(x + 12.0f, y, (float)BUTTON_W, h, label, enabled ? 1 : 0, size) != 0;
}

}  // namespace

// ---- the approach -----------------------------------------------------------------------------------

void wui_ship_approach(const uint8_t* ship) {
  wui_focus_flag = 0;
  int32_t x = ship_x(ship), y = ship_y(ship);
  int32_t dx = math_iabs(axis_delta(x, ship_cell_x)), dy = math_iabs(axis_delta(y, ship_cell_y));
  if (dx > 1 || dy > 1) {
    ship_dest_x = x;
    ship_dest_y = y;
    ship_dest_set = 1;
    // The toolbar's approach step follows it from cell to cell and opens its dialog beside it.
    wui_approach_id = data_read_u32(ship);
    cam_focus_x = cam_focus_z = 11.0f;
    char16_t nick[12];
    ship_nick(ship, nick);
    Line l;
    l.add(cat(1693)).add(nick);
    ui_notify(l.text());
    return;
  }
  world_target_x = x;
  world_target_y = y;
  world_substate = 3;
  ship_dest_set = 0;
}

// ---- the card strip ---------------------------------------------------------------------------------

float wui_ship_cards(float x, float y, float width, uint32_t player_id) {
  if (data_rules[RULE_CARDS] == 0 || !card_deck_received) return 0.0f;
  const uint8_t* codes = nullptr;
  int32_t lists = math_imax(0, math_imin(card_player_list_count, CARD_PLAYER_LISTS));
  for (int32_t k = 0; k < lists && !codes; k++)
    if (card_player_lists[k].player_id == player_id) codes = card_player_lists[k].codes;
  if (!codes) return 0.0f;
  int32_t j = 0;
  while (j < CARD_ACTIVE_MAX && (codes[j] & 63) >= 1 && (codes[j] & 63) <= 3 * CARD_COUNT) j++;
  if (j == 0) return 0.0f;
  float h = math_fmin(40.0f, (width - 24.0f - 4.0f * (float)(j - 1)) / (float)j);
  float s = ui_scale;
  ui_panel(x * s, y * s, width * s, (h + 34.0f) * s, 0.92f);
  text_at(x + 14.0f, y + 6.0f, 14.0f, lang(TEXT_CARDS), TITLE, 1.0f, 0);
  int32_t hovered = -1;
  for (int32_t i = 0; i < j; i++) {
    int32_t n = codes[i] & 63;
    float cx = x + 12.0f + (float)i * (h + 4.0f);
    card_icon_draw(cx, y + 26.0f, h, (n - 1) / 3, (n - 1) % 3 + 1 + (codes[i] & 64 ? 8 : 0));
    if (ui_mouse_over(cx, y + 26.0f, h, h)) hovered = i;  // the card's name shows; no click
  }
  if (hovered >= 0) {
    int32_t n = codes[hovered] & 63, c = (n - 1) / 3;
    Line l;
    l.add(lang(2 * k_card_names[c])).add(lang(TEXT_DASH)).add(lang(2 * k_level_names[(n - 1) % 3 + 1]));
    if (codes[hovered] & 64) l.add(lang(TEXT_GROUP_OPEN)).add(lang(2 * k_group_names[card_group(c)])).add(lang(TEXT_GROUP_CLOSE));
    float bw = width_of(14.0f, l.text()) + 20.0f;
    ui_fill_rect(x * s, (y + h + 38.0f) * s, bw * s, 28.0f * s, 0.05f, 0.07f, 0.1f, 0.92f);
    text_at(x + 10.0f, y + h + 44.0f, 14.0f, l.text(), NORMAL, 1.0f, 0);
  }
  if (ui_mouse_over(x, y, width, h + 34.0f) && input_click) input_click = 0;
  return h + 34.0f;
}

// ---- the pop-up -------------------------------------------------------------------------------------

// The airship whose pop-up placement was logged since the camera last turned to a cell.
static uint32_t s_placed_logged = 0;

char16_t* wui_ship_power_text(char16_t* dst, char16_t* end, int32_t power, int32_t own) {
  char16_t* p = fmt_int_bounded(wstr_copy_bounded(dst, end, lang(TEXT_POWER)), end, power);
  return fmt_int_bounded(wstr_copy_bounded(p, end, cat(1728)), end, own);
}

// The airship the pop-up is for, or null when it does not show.
static const uint8_t* popup_ship() {
  int32_t fx, fy;
  if (!wui_focus_target(&fx, &fy)) return nullptr;
  const uint8_t* ship = world_ship_at(fx, fy);
  if (!ship || !online_mode || world_substate != 0 || wui_players_open || air_enc_active || duel_challenge_state != 0)
    return nullptr;
  int32_t i = (int32_t)((ship - world_ships[0]) / WORLD_SHIP_BYTES);
  return world_ship_fade(i) > 0.0f ? ship : nullptr;
}

bool wui_ship_popup_due() { return popup_ship() != nullptr; }

int32_t wui_ship_popup() {
  int32_t fx, fy;
  if (!wui_focus_target(&fx, &fy)) {
    s_placed_logged = 0;
    return 0;
  }
  const uint8_t* ship = popup_ship();
  if (!ship) return 0;
  int32_t i = (int32_t)((ship - world_ships[0]) / WORLD_SHIP_BYTES);

  float s = ui_scale;
  float W = (float)screen_w / s, H = (float)screen_h / s;
  float sx, sz;
  world_ship_scene_pos(i, &sx, &sz);
  float px = 0.0f, py = 0.0f;
  gfx_project(vec3_make(sx, 2.95f, sz), &px, &py);
  // Left of the right-hand column, whose cell buttons and small group stay beside it, and never
  // over the goal panel and the line under it, wherever that panel stands, nor over an
  // invitation waiting for its answer.
  float x = math_clamp(px / s + 50.0f, 20.0f, W - 430.0f - (float)POPUP_W);
  float lowest = wui_goal_top(W) + 136.0f;
  const WuiInvitationPlace& v = wui_invitation_place;
  if (v.shown && x < v.x + v.w && v.x < x + (float)POPUP_W) lowest = math_fmax(lowest, v.y + v.h + 8.0f);
  float y = math_clamp(py / s - 150.0f, lowest, H - 420.0f);
  connector(px, py, x * s, (y + 20.0f) * s);

  uint32_t id = data_read_u32(ship);
  // Once the camera has come to rest: where the pop-up stands, by its approach button's centre.
  if (id != s_placed_logged && math_fabs(cam_focus_eased_x - cam_focus_x) < 0.02f &&
      math_fabs(cam_focus_eased_z - cam_focus_z) < 0.02f) {
    s_placed_logged = id;
    log_printf("WORLD ship popup id=%u approach x=%d y=%d", id, (int)(x + 12.0f + 0.5f * (float)BUTTON_W),
               (int)(y + 258.0f));
  }
  bool npc = id >= WORLD_NON_PLAYER_ID;
  bool reserved = world_is_reserved_id(id);
  bool friend_ = world_is_friend(id), member = world_is_group_member(id);
  bool marked = status_marked(id);
  bool protect = (ship[36] & 1) != 0;
  int32_t bits = world_ship_status[i];
  bool described = !npc && !friend_ && !member && (bits & DESCRIBED_BIT);

  float t = 0.0f;
  if (described) {
    ui_wrap_measure_only = 1;
    t = ui_text_wrapped(0.0f, 0.0f, (float)INNER_W, 14.0f, cat(2279), 1.0f, 1.0f, 1.0f);
    ui_wrap_measure_only = 0;
  }
  ui_panel(x * s, y * s, (float)POPUP_W * s, ((float)POPUP_H + (described ? 8.0f + t : 0.0f)) * s, 0.94f);
  if (described) ui_text_wrapped(x + 14.0f, y + 288.0f, (float)INNER_W, 14.0f, cat(2279), DIM[0], DIM[1], DIM[2]);

  char16_t nick[12];
  ship_nick(ship, nick);
  text_at(x + 14.0f, y + 8.0f, 22.0f, nick, TITLE, 1.0f, 0);
  int32_t status = npc ? (reserved ? 2644 : 1715) : player_status_text(bits, member, friend_, protect, marked);
  text_at(x + 14.0f, y + 36.0f, 14.0f, cat(status), INFO, 1.0f, 0);

  int32_t acted = 0;
  if (npc) {
    int32_t power = ship[69], own = wui_own_ship_power();
    Line l;
    l.p = wui_ship_power_text(l.b, l.end, power, own);
    text_at(x + 14.0f, y + 60.0f, 16.0f, l.text(), power < own ? BELOW_POWER : ABOVE_POWER, 1.0f, 0);
    if (!reserved) {
      int32_t kind = ship[70];
      int32_t about = kind == 1 ? 1729 : kind == 2 ? 1730 : power >= own ? 1731 : 1732;
      ui_text_wrapped(x + 14.0f, y + 84.0f, (float)INNER_W, 14.0f, cat(about), NORMAL[0], NORMAL[1], NORMAL[2]);
    }
    if (popup_button(x, y + 238.0f, 40.0f, 19.0f, cat(1733), !(reserved && protect))) {
      wui_ship_approach(ship);
      acted = 1;
    }
  } else {
    bool open_group = world_party_count == 0 || (world_party_count < GROUP_MAX && small_group.leader == account_id);
    // Every button stays drawn in the frame of a click on one of them (the click goes to one only).
    if (popup_button(x, y + 62.0f, 38.0f, 17.0f, cat(friend_ ? 1734 : 1735), !friend_)) {
      send_friend_request(id);
      acted = 1;
    }
    if (popup_button(x, y + 106.0f, 38.0f, 17.0f, cat(1664), friend_ || member)) {
      chat_open_private(nick);
      wui_focus_flag = 0;
      acted = 1;
    }
    if (popup_button(x, y + 150.0f, 38.0f, 17.0f, cat(1736), true)) {
      send_exchange_proposal(id);
      acted = 1;
    }
    if (popup_button(x, y + 194.0f, 38.0f, 17.0f, cat(member ? 1665 : 1737), !member && open_group)) {
      wui_send_point_command(1, (int32_t)id, 0, 0);
      acted = 1;
    }
    if (popup_button(x, y + 238.0f, 40.0f, 19.0f, cat(1733), !member && !(protect && !marked))) {
      wui_ship_approach(ship);
      acted = 1;
    }
    ui_fill_rect((x + 12.0f) * s, (y + 276.0f) * s, (float)BUTTON_W * s, 2.0f * s, 0.5f, 0.55f, 0.6f, 0.6f);
  }
  wui_ship_cards(x, described ? y + 300.0f + t : y + 292.0f, (float)POPUP_W, id);
  return acted;
}
