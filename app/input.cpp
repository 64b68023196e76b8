// The window procedure and input: held keys, typed characters into whichever text field is
// active, the fixed per-state key map, left clicks to the interface latch or the battle,
// right and middle drags into camera rotation and panning, the wheel into the camera
// distance, raw motion into the first-person modes, and the per-frame picking.
#include "app/input.h"

#include <cstring>

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/save_files.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/result.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "factory/factory.h"
#include "net/catalogue.h"
#include "net/account.h"
#include "net/net.h"
#include "platform/plat.h"
#include "race/race.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "ui/hud.h"
#include "ui/notify.h"
#include "ui/report.h"
#include "ui/screens.h"
#include "ui/ui.h"
#include "world/encounter.h"
#include "world/gen.h"
#include "world/world.h"
#include "worldui/chat.h"
#include "worldui/social_panels.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

int32_t input_keys[256];
int32_t mouse_x = 0, mouse_y = 0;
int32_t input_click = 0;
int32_t input_drag = 0;
int32_t input_drag_start_x = 0, input_drag_start_y = 0;
int32_t input_drag_travel = 0;
int32_t input_drag_pan = 0;
int32_t battle_hover_x = -1, battle_hover_y = -1;
int32_t battle_hover_slot = -1;
int32_t world_hover_x = 0, world_hover_y = 0;
int32_t world_hover_valid = 0;
float ui_scale = 1.0f;

// Virtual keys the map uses besides letters and digits.
enum {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_F1 = 0x70,
  VK_F4 = 0x73,
};

// Frozen: after a transport failure, or while pending records await acknowledgement.
static bool input_frozen() { return net_fail_modal != 0 || net_sync_block != 0; }

static int32_t unit_count_bounded() {
  int32_t n = battle_unit_count;
  if (n < 0) return 0;
  return n > BATTLE_UNIT_SLOTS ? BATTLE_UNIT_SLOTS : n;
}

static bool unit_slot_valid(int32_t slot) { return slot >= 0 && slot < unit_count_bounded(); }

// ---- typed characters -------------------------------------------------------------------

// Every typed character belongs to a text field of a window (the report form, the chat, the account
// form, a panel's field): the windows the last frame drew take it, the topmost first.
void input_char(int32_t ch) {
  if (ch <= 0 || ch > 0xFFFF) return;
  ui_windows_char(ch);
}

// ---- the factory's keys -----------------------------------------------------------------

// A weapon taken in hand: one click of the breech; a swap between the two carried: two, the
// second a little higher (pitches in Hz).
static void fac_click() { snd_click(0.0f, 1700.0f, 0.25f); }
static void fac_two_clicks() {
  snd_click(0.0f, 1700.0f, 0.25f);
  snd_click(0.09f, 2200.0f, 0.2f);
}

static void fac_set_notice(const char16_t* a, const char16_t* b, float seconds) {
  char16_t* end = fac_notice_text + FAC_NOTICE_UNITS;
  char16_t* p = wstr_copy_bounded(fac_notice_text, end, a);
  if (b) wstr_copy_bounded(p, end, b);
  fac_notice_time = seconds;
}

// A weapon of the carried list comes into hand; the next shot waits for it to come up.
static void fac_take_in_hand(int32_t item) {
  fac_weapon_slot = item;
  fac_fire_delay = math_fmax(fac_fire_delay, 0.35f);
}

static int32_t fac_item_valid(int32_t item) { return item >= 0 && item < FAC_ITEMS && item < ITEM_TYPE_COUNT; }

// E: the weapon in hand is swapped for the one lying at the player's feet, which comes into
// hand with the rounds a weapon pickup brings; the old one is left lying, a little ahead.
static void fac_swap_with_focus() {
  int32_t i = fac_focus_pickup;
  if (i < 0 || i >= fac_pickup_count || i >= FAC_PICKUPS_MAX) return;
  FacPickup* p = &fac_pickups[i];
  int32_t picked = p->value;
  if (p->kind != 0 || p->taken || !fac_item_valid(picked)) return;
  int32_t n = math_imin(math_imax(fac_carried_count, 0), FAC_CARRIED_MAX);
  int32_t hand = -1;
  for (int32_t k = 0; k < n; k++)
    if (fac_carried[k] == fac_weapon_slot) hand = k;
  if (hand < 0) return;  // nothing in hand to leave behind
  p->value = (uint8_t)(fac_item_valid(fac_weapon_slot) ? fac_weapon_slot : 0);
  p->x += math_sin(fac_player_yaw) * 0.3f;
  p->z += math_cos(fac_player_yaw) * 0.3f;
  fac_carried[hand] = picked;
  fac_weapon_slot = picked;
  int32_t cls = data_item_types[picked].item_class;
  fac_ammo[picked] += cls == 1 ? 16 : cls == 2 ? 8 : 60;
  fac_set_notice(u"+ ", data_item_types[picked].name, 2.5f);
  fac_click();
  fac_focus_pickup = -1;
}

// The factory's own keys (no other sub-mode runs).
static void fac_level_key(int32_t vk) {
  if (vk == VK_ESCAPE || (vk == VK_RETURN && fac_state != 0 && fac_end_time > 1.5f)) {
    fac_leave_level();
    return;
  }
  if (fac_state != 0) return;  // the keys below act only while playing
  switch (vk) {
    case VK_TAB:
      fac_map = (fac_map + 1) % 3;
      break;
    case 'H':
      cfg_factory_option = !cfg_factory_option;
      cfg_save();
      fac_set_notice(catalog_text[cfg_factory_option ? 2412 : 2413], nullptr, 1.5f);
      snd_tone(300.0f, 450.0f, 0.08f, 0.12f, 2);
      break;
    case VK_SPACE:
      if (fac_player_h <= 0.0f) fac_player_vy = 4.6f;
      break;
    case '1':
    case '2': {
      int32_t k = vk - '1';
      if (fac_carried_count > k) {
        fac_take_in_hand(fac_carried[k]);
        fac_click();
      }
      break;
    }
    case 'F':  // also the wheel
    case 'Q':
      if (fac_carried_count == 2) {
        fac_take_in_hand(fac_carried[0] == fac_weapon_slot ? fac_carried[1] : fac_carried[0]);
        fac_weapon_kick = 0.6f;
        fac_two_clicks();
      }
      break;
    case 'E':
      fac_swap_with_focus();
      break;
    default:
      break;
  }
}

void input_fac_key(int32_t vk) {
  switch (fac_sub_mode()) {
    case FAC_MODE_AIR: air_on_key(vk); break;
    case FAC_MODE_CREW: crew_on_key(vk); break;
    case FAC_MODE_RACE: race_on_key(vk); break;
    default: fac_level_key(vk); break;
  }
}

// ---- the WORLD helpers ------------------------------------------------------------------

void input_world_recentre() {
  if (!world_recentre_pending) return;
  world_recentre_pending = 0;
  cam_focus_x = cam_focus_z = 11.0f;  // the airship sits at 11
}

int32_t input_world_leave_guarded() {
  // Online, away from any harbour and with the world flag down, Esc opens the leave confirmation
  // instead of leaving; a second Esc closes it again, and only its leave button leaves.
  if (online_mode && !world_leave_confirm && !world_region_site_near(ship_cell_x, ship_cell_y) && !world_flag) {
    world_leave_confirm = 1;
    return 1;
  }
  return 0;
}

int32_t input_world_esc_cancel() {
  if (world_popup_open) {
    world_popup_open = 0;
    return 1;
  }
  if (ship_dest_set) {
    ship_dest_x = ship_cell_x;
    ship_dest_y = ship_cell_y;
    ship_dest_set = 0;
    profile_get()[34] = 0;
    ui_notify(catalog_text[1038]);
    return 1;
  }
  return 0;
}

// Leaves the online world for the main menu.
static void world_leave_now() {
  world_leave_confirm = 0;
  save_world();
  // Logging out leaves nothing of the online world behind for the next login.
  net_shutdown();
  wmode = 0;
  game_state = MENU;
}

// Esc that no window the last frame drew took: a travel under way is cancelled first; then the
// world is left, online away from a harbour only after the leave confirmation.
static void input_world_leave() {
  if (input_world_esc_cancel()) return;
  if (battle_auto_play) return;
  if (input_world_leave_guarded()) return;
  world_leave_now();
}

void input_world_leave_confirmed() {
  input_world_esc_cancel();  // a travel under way is cancelled
  if (battle_auto_play) return;
  world_leave_now();
}

// ---- key presses ------------------------------------------------------------------------

static bool is_confirm_key(int32_t vk) { return vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_SPACE; }

static void toggle_music() { music_off = !music_off; }

// The WORLD screen's own keys, for what no window the last frame drew took (its panels, the chat,
// the dialogs took theirs first).
static void key_world(int32_t vk) {
  // Enter opens the closed chat once it is ready.
  uint32_t state = game_state;
  if (chat_open_key(vk) || game_state != state) return;
  bool chat = chat_is_open() != 0;
  if (world_bombard_timer > 0.0f && vk != VK_F4) return;
  if (air_enc_active || world_encounter_state() != 0) return;
  // The boarding offer waits for its answer (its window takes Enter and Space while it shows).
  if (wui_engage_pending) return;
  if (!chat && vk == 'X') {
    wui_autopilot_toggle();
    return;
  }
  if (!chat && world_autopilot_on) {
    bool steering = vk == 'Q' || vk == 'E' || vk == 'C' || vk == 'W' || vk == 'A' || vk == 'S' || vk == 'D' ||
                    vk == 'M' || (vk >= VK_LEFT && vk <= VK_DOWN);
    if (!steering) world_autopilot_interrupted = 1;
  }
  switch (vk) {
    case 'Q':
      cam_yaw_target -= MATH_PI / 4.0f;
      break;
    case 'E':
      cam_yaw_target += MATH_PI / 4.0f;
      break;
    case 'C':
      cam_focus_x = cam_focus_z = 11.0f;
      break;
    case 'B':
      battle_enter_base();
      break;
    case 'F':
      if (online_mode) wui_players_show();
      break;
    case 'R':
      if (online_mode) wui_shop_toggle();
      break;
    case 'G':
      if (online_mode) wui_group_toggle();
      break;
    case 'H':
      if (online_mode && net_state == NET_ONLINE) net_send_world_flag(!world_flag);
      break;
    case 'M':
      toggle_music();
      break;
    case VK_RETURN:
      // Enter that nothing else took would open the chat, which opens only once the server's
      // first general line has come: the player is told so instead of nothing happening.
      if (online_mode && !chat_ready && world_substate == 0) ui_notify(data_text + CHAT_TEXT_NOT_READY);
      break;
    case VK_ESCAPE:
      input_world_leave();
      break;
    default:
      break;
  }
}

// The base's own keys, for what no window the last frame drew took (a page, a panel, a pop-up
// closed by Esc first): Esc leaves the base, M the music.
static void key_base(int32_t vk) {
  if (vk == VK_ESCAPE) {
    save_game();
    if (wmode) battle_enter_world();
    else game_state = MENU;
  } else if (vk == 'M') {
    toggle_music();
  }
}

// Tab while aiming: the next attackable unit after the current target, the camera halfway.
static void aim_next_target() {
  int32_t s = battle_selected_unit;
  if (!unit_slot_valid(s)) return;
  int32_t targets[BATTLE_UNIT_SLOTS];
  int32_t n = unit_targets(s, targets);
  if (n <= 0) return;
  if (n > BATTLE_UNIT_SLOTS) n = BATTLE_UNIT_SLOTS;
  int32_t next = 0;
  for (int32_t i = 0; i < n; i++) {
    if (targets[i] == battle_target_unit) {
      next = (i + 1) % n;
      break;
    }
  }
  int32_t t = targets[next];
  if (!unit_slot_valid(t)) return;
  battle_target_unit = t;
  cam_focus_x = (battle_units[s].pos_x + battle_units[t].pos_x) * 0.5f;
  cam_focus_z = (battle_units[s].pos_z + battle_units[t].pos_z) * 0.5f;
}

// The battle's own keys, for what no window the last frame drew took (the pause overlay, the
// give-up prompt, the overwatch choice and an armed order take theirs first; Esc closes the
// topmost of them).
static void key_play(int32_t vk) {
  if (vk == VK_ESCAPE) {
    // Nothing else open: the duel asks whether to give up, any other battle pauses.
    if (battle_duel) duel_toggle_surrender_prompt();
    else ui_menu_open = 1;
    return;
  }
  if (vk == 'M') {
    toggle_music();
    return;
  }
  if (ui_menu_open) return;
  if (battle_intro_timer > 0.0f) {
    if (vk == VK_RETURN || vk == VK_SPACE) battle_end_intro();
    return;
  }
  if (vk == 'Q') {
    cam_yaw_target -= MATH_PI / 4.0f;
    return;
  }
  if (vk == 'E') {
    cam_yaw_target += MATH_PI / 4.0f;
    return;
  }
  if (vk == 'P' && !battle_duel) {
    battle_auto_play = !battle_auto_play;
    return;
  }
  if (battle_deploy_phase && (vk == VK_RETURN || vk == VK_SPACE)) {
    battle_deploy_finish();
    return;
  }
  if (!battle_orders_allowed()) return;
  bool aiming = battle_order_mode == 1;
  if (vk >= '1' && vk <= '7') {
    battle_order_key(vk - '1');
  } else if (vk == 'F') {
    battle_order_key(8);
  } else if (vk == 'G') {
    battle_order_key(10);
  } else if (vk == '8') {
    battle_order_key(13);
  } else if (vk == VK_TAB) {
    if (aiming) aim_next_target();
    else battle_select_next_unit(1);
  } else if (vk == VK_SPACE) {
    battle_confirm_target();
  } else if (vk == VK_RETURN) {
    if (aiming) battle_confirm_target();
    else battle_order_key(9);
  }
}

static void key_result(int32_t vk) {
  bool won = game_state == WIN;
  bool leavable = world_battle_can_leave() != 0;
  if (vk == VK_ESCAPE || (vk == VK_RETURN && leavable)) {
    battle_leave_end_screen(won ? 1 : 0);
  } else if (vk == VK_RETURN || vk == VK_SPACE) {
    input_click_dispatch();
  } else if (vk == 'M') {
    toggle_music();
  }
}

void input_key_down(int32_t vk) {
  if (input_frozen()) return;
  if (film_running) {
    if (is_confirm_key(vk)) film_stop();
    return;
  }
  if (game_state == WORLD) input_world_recentre();
  // Only a replay still running takes the key: the flag stays up after its two seconds, and an
  // Enter or Esc on the end screen must not go to a replay long over.
  if (battle_crit_film_active() && is_confirm_key(vk)) {
    battle_crit_film = 0;
    return;
  }
  // The windows the last frame drew take the key first, the topmost first: a form, a dialog, a
  // panel, a pending choice; Esc closes the topmost of them before it reaches the screen.
  if (ui_windows_key(vk)) return;
  if (vk == VK_F1 && (game_state == PLAY || game_state == FAC || (game_state == WORLD && air_enc_active))) {
    ui_report_open();
    return;
  }
  switch (game_state) {
    case FAC:
      input_fac_key(vk);
      break;
    case MENU:
      // The settings and the question of a new game closed by Esc first: then the game ends.
      if (vk == VK_ESCAPE) app_quit = 1;
      else if (vk == 'M') toggle_music();
      break;
    case WMENU:
      // The account form takes its keys as a window; a screen that does not draw it (the wait for
      // the login's answer) takes none.
      break;
    case WORLD:
      key_world(vk);
      break;
    case BASE:
      key_base(vk);
      break;
    case PLAY:
      key_play(vk);
      break;
    case WIN:
    case LOSE:
      key_result(vk);
      break;
    default:
      break;
  }
}

// ---- clicks -----------------------------------------------------------------------------

static void click_play() {
  // A card of the action bar that the last frame showed under the pointer gives its order.
  if (battle_hover_slot == 7) {
    battle_confirm_target();
    return;
  }
  if (battle_hover_slot >= 0) {
    battle_order_key(battle_hover_slot);
    return;
  }
  // The deployment takes its own press: its done button, or the field where nothing of the
  // interface lies.
  bool deploying = battle_deploy_phase && battle_intro_timer <= 0.0f && battle_result_countdown == 0;
  if (deploying && (!ui_pointer_on_interface() || battle_deploy_done_under_pointer())) {
    battle_deploy_press();
    return;
  }
  // Whatever else of the interface the last frame showed under the pointer takes the click as the
  // next frame draws it (a button, the squad list's toggles, a panel's body, which keeps it); only
  // where nothing of it was does the click reach the battle.
  if (ui_pointer_on_interface()) {
    input_click = 1;
    return;
  }
  battle_cell_click(battle_hover_x, battle_hover_y);
}

void input_click_dispatch() {
  if (film_running || net_fail_modal) {
    input_click = 1;  // the overlay's own buttons take it
    return;
  }
  if (net_sync_block) return;
  // A running replay of a killing hit takes the click that ends it. Its flag stays up once the
  // replay is over, and a click after that (on a cell, on the end screen's Next) is the player's.
  if (battle_crit_film_active()) {
    battle_crit_film = 0;
    input_click = 0;
    return;
  }
  if (ui_report_visible || wui_admin_open || world_click_guard()) {
    input_click = 1;
    return;
  }
  uint32_t state = game_state;
  if (state == PLAY && ui_menu_open) {
    // A control the last frame showed on top takes the click (the overlay's language switch and,
    // online, its report button); anything else closes the overlay.
    const UiClickArea* top = ui_pointer_top();
    if (top && top->kind == UI_CLICK_CONTROL) input_click = 1;
    else ui_menu_open = 0;
    return;
  }
  if (state == PLAY && battle_intro_timer > 0.0f) {
    battle_end_intro();
    return;
  }
  switch (state) {
    case WORLD:
      if (world_autopilot_on && !ui_world_tool_hit(mouse_x, mouse_y)) world_autopilot_interrupted = 1;
      input_click = 1;
      break;
    case MENU:
    case BASE:
    case WMENU:
      input_click = 1;
      break;
    case WIN:
    case LOSE:
      if (world_battle_can_leave()) input_click = 1;
      else battle_finish(state == WIN ? 1 : 0);
      break;
    case PLAY:
      click_play();
      break;
    default:
      break;
  }
}

static void left_down() {
  if (net_fail_modal) {
    input_click_dispatch();  // only the failure screen's button
    return;
  }
  if (game_state == FAC) {
    // The first-person modes read the buttons themselves; a button of the kit the last frame showed
    // under the pointer (the report button, where the pointer is free) takes its click.
    const UiClickArea* top = ui_pointer_top();
    if (ui_report_visible || world_click_guard() || crew_fight_active || (top && top->takes)) input_click = 1;
    return;
  }
  if (net_sync_block) return;
  if (game_state == WORLD) input_world_recentre();
  input_pick();
  int32_t grab_before = battle_deploy_grab;
  input_click_dispatch();
  if (battle_deploy_phase && battle_deploy_grab >= 0 && grab_before < 0) plat_mouse_capture(true);
}

// ---- drags and the wheel ----------------------------------------------------------------

void input_wheel_limits(uint32_t state, float* lo, float* hi) {
  if (state == WORLD) {
    *lo = 11.0f;
    *hi = 19.0f;
  } else if (state == BASE) {
    *lo = 8.6f;
    *hi = 13.0f;
  } else {
    *lo = 9.0f;
    *hi = 20.0f;
  }
}

// Moves the focus with the ground under the cursor: a drag right carries the ground right
// (the focus left); a drag down brings the ground nearer, stretched by g for the view's slant.
static void drag_pan(float dx, float dy, float p, float g, float x_lo, float x_hi, float z_lo, float z_hi) {
  float s = math_sin(cam_yaw), c = math_cos(cam_yaw);
  float fx = cam_focus_x - c * dx * p - s * dy * p * g;
  float fz = cam_focus_z + s * dx * p - c * dy * p * g;
  cam_focus_x = cam_focus_eased_x = math_clamp(fx, x_lo, x_hi);
  cam_focus_z = cam_focus_eased_z = math_clamp(fz, z_lo, z_hi);
}

void input_drag_camera(int32_t x, int32_t y) {
  int32_t dxi = x - input_drag_start_x, dyi = y - input_drag_start_y;
  input_drag_travel += math_iabs(dxi) + math_iabs(dyi);
  input_drag_start_x = x;
  input_drag_start_y = y;
  // A few pixels of wobble on a right click must not turn the camera.
  if (input_drag_travel < 8 || film_running) return;
  float dx = (float)dxi, dy = (float)dyi;
  float p = screen_h > 0 ? 2.0f * cam_tan_y * cam_dist / (float)screen_h : 0.0f;  // world units per pixel
  uint32_t state = game_state;
  if (state == WORLD) {
    if (!input_drag_pan) {
      cam_yaw_target = cam_yaw = cam_yaw - 0.006f * dx;
      cam_world_pitch = math_clamp(cam_world_pitch + 0.004f * dy, 0.45f, 1.35f);
    } else {
      float sp = math_sin(cam_world_pitch);
      drag_pan(dx, dy, p, sp > 0.01f ? 1.0f / sp : 1.0f, -61.0f, 83.0f, -61.0f, 83.0f);
    }
  } else if (state == BASE) {
    if (!input_drag_pan) cam_yaw_target = cam_yaw = math_clamp(cam_yaw - 0.004f * dx, -0.75f, 0.75f);
    else drag_pan(dx, dy, p, 1.0f / math_sin(0.19f), 6.0f, 16.0f, 2.0f, 12.0f);
  } else if (state == PLAY && !ui_menu_open && battle_intro_timer <= 0.0f) {
    if (!input_drag_pan) cam_yaw_target = cam_yaw = cam_yaw - 0.006f * dx;
    else drag_pan(dx, dy, p, 1.2820513f, 0.0f, 26.0f, 0.0f, 26.0f);
  }
}

// An event read and left for the next frame: a key press or a left press that came after a key
// press in the same frame.
static PlatEvent s_held_event;
static int32_t s_event_held = 0;

int32_t input_raw_dx = 0, input_raw_dy = 0;
int32_t input_raw_seen = 0;
int32_t input_raw_registered = 0;
int32_t input_cursor_clipped = 0;

void input_reset() {
  // No key held, no click, drag or raw motion pending, nothing under the cursor.
  std::memset(input_keys, 0, sizeof input_keys);
  mouse_x = mouse_y = 0;
  input_click = 0;
  input_drag = 0;
  input_drag_start_x = input_drag_start_y = 0;
  input_drag_travel = 0;
  input_drag_pan = 0;
  battle_hover_x = battle_hover_y = -1;
  battle_hover_slot = -1;
  world_hover_x = world_hover_y = 0;
  world_hover_valid = 0;
  ui_scale = 1.0f;
  input_raw_dx = input_raw_dy = 0;
  input_raw_seen = 0;
  input_raw_registered = 0;
  input_cursor_clipped = 0;
  s_event_held = 0;
}

void input_raw_mouse(int32_t dx, int32_t dy) {
  input_raw_dx += dx;
  input_raw_dy += dy;
  input_raw_seen = 1;
}

int32_t input_raw_register() {
  if (input_raw_registered == 0) input_raw_registered = plat_mouse_relative(true) ? 1 : -1;
  return input_raw_registered;
}

void input_mouse_look_motion(float* dx, float* dy) {
  int32_t cx = screen_w / 2, cy = screen_h / 2;
  if (input_raw_seen || input_raw_registered == 1) {
    *dx = (float)input_raw_dx;
    *dy = (float)input_raw_dy;
  } else {
    *dx = (float)(mouse_x - cx);
    *dy = (float)(mouse_y - cy);
  }
  plat_cursor_warp(cx, cy);
  mouse_x = cx;
  mouse_y = cy;
}

void input_cursor_clip(int32_t on) {
  on = on ? 1 : 0;
  if (input_cursor_clipped == on) return;
  input_cursor_clipped = on;
  plat_cursor_clip(on != 0);
}

void input_mouse_release() {
  input_cursor_clipped = 1;  // let go even when the platform was told otherwise behind our back
  input_cursor_clip(0);
  if (input_raw_registered == 1) plat_mouse_relative(false);
  input_raw_registered = 0;
}

// ---- picking ----------------------------------------------------------------------------

static void pick_hud_button() {
  bool aiming = battle_order_mode == 1;
  for (int32_t id = 0; id < UI_HUD_BUTTONS; id++) {
    if (id == 10 && (battle_barrage_calls <= 0 || aiming)) continue;
    if (id == 13 && (aiming || unit_perk_param(unit_selected_perk(), 0) != 1)) continue;
    if ((id == 11 || id == 12) && !battle_overwatch_menu) continue;
    if (id == 7 && !aiming) continue;
    if (id == 8 && (aiming || mission_point_next_to(battle_selected_unit) < 0)) continue;
    // The overwatch choice stands where the objective and perk cards do: they wait until it is
    // answered (their keys still give the order, which closes the choice).
    if ((id == 8 || id == 13) && battle_overwatch_menu) continue;
    float x, y, w, h;
    ui_hud_button_rect(id, &x, &y, &w, &h);
    if (ui_pointer_on_control_px(x, y, w, h)) {
      battle_hover_slot = id;
      return;
    }
  }
}

void input_pick() {
  ui_scale = (float)screen_h * 0.0009259259f;
  cam_update();
  battle_hover_slot = battle_hover_x = battle_hover_y = -1;
  world_hover_valid = 0;
  if (screen_w <= 0 || screen_h <= 0) return;
  // The view ray through the mouse (not normalised).
  float sx = (2.0f * (float)mouse_x / (float)screen_w - 1.0f) * cam_tan_x;
  float sy = (1.0f - 2.0f * (float)mouse_y / (float)screen_h) * cam_tan_y;
  Vec3 dir = vec3_add(cam_forward, vec3_add(vec3_scale(cam_right, sx), vec3_scale(cam_up, sy)));
  Vec3 eye = cam_eye;
  uint32_t state = game_state;
  if (state == WORLD) {
    if (dir.y < -0.01f) {
      Vec3 h = vec3_sub(eye, vec3_scale(dir, eye.y / dir.y));
      // One world cell is 1.5 units and the airship sits at 11.
      int32_t ox = math_floor_int((h.x - 11.0f) * (2.0f / 3.0f) + ship_offset_x + 0.5f);
      int32_t oz = math_floor_int((h.z - 11.0f) * (2.0f / 3.0f) + ship_offset_y + 0.5f);
      world_hover_x = wgen_cell_add(ship_cell_x, ox);
      world_hover_y = wgen_cell_add(ship_cell_y, oz);
      world_hover_valid = math_iabs(ox - cam_focus_cell(0)) <= 8 && math_iabs(oz - cam_focus_cell(1)) <= 8;
      // Where the last frame showed the interface under the pointer nothing of the map is
      // hovered: no cell lights up under it and the cell panel does not describe the cell behind
      // it. A dialog that holds every click on the map holds the whole screen (ui_claim_screen),
      // so beside it no cell is hovered either; nor beside one that opened since that frame,
      // before its first frame draws it.
      if (ui_pointer_on_interface() || wui_screen_hold_opened()) world_hover_valid = 0;
    }
    return;
  }
  if (state != PLAY || ui_menu_open || battle_intro_timer > 0.0f) return;
  if (!battle_deploy_phase) pick_hud_button();
  // Where the last frame showed the interface under the pointer the battle is hidden: no unit or
  // cell is picked there.
  if (ui_pointer_on_interface()) return;
  bool unit_hovered = false;
  if (battle_hover_slot < 0) {
    float best = 30.0f * ui_scale;
    int32_t n = unit_count_bounded();
    for (int32_t i = 0; i < n; i++) {
      const Unit* u = &battle_units[i];
      if (!u->alive || !unit_visible_to_player(u)) continue;
      float px, py;
      if (!gfx_project(bmap_ground_point(u->pos_x, u->pos_z, 1.0f), &px, &py)) continue;
      float d = math_sqrt((px - (float)mouse_x) * (px - (float)mouse_x) + (py - (float)mouse_y) * (py - (float)mouse_y));
      if (d < best) {
        best = d;
        battle_hover_x = u->cell_x;
        battle_hover_y = u->cell_y;
        unit_hovered = true;
      }
    }
  }
  int32_t cx, cz;
  float hx, hz;
  if (!unit_hovered && cam_mouse_ground_hit(&cx, &cz, &hx, &hz)) {
    battle_hover_x = cx;
    battle_hover_y = cz;
  }
}

// ---- the window procedure ---------------------------------------------------------------

const PlatEvent* app_pump_held() { return s_event_held ? &s_held_event : nullptr; }

int32_t app_pump_events(bool (*next)(PlatEvent*)) {
  PlatEvent ev;
  bool keyed = false;
  for (;;) {
    if (s_event_held) {
      ev = s_held_event;
      s_event_held = 0;
    } else if (!next(&ev)) {
      break;
    }
    bool press = ev.kind == PLAT_EVENT_BUTTON_DOWN && ev.button == PLAT_BUTTON_LEFT;
    bool key = ev.kind == PLAT_EVENT_KEY_DOWN && !ev.repeat && !ev.system;
    // One key press a frame, with the characters it types: the keys go to the windows the last
    // frame drew, so the next key or click waits for the frame that shows what this one did (a
    // window it opened takes what is typed after it).
    if (keyed && (key || press)) {
      s_held_event = ev;
      s_event_held = 1;
      return 0;
    }
    app_wndproc(&ev);
    if (press) return 1;
    keyed = keyed || key;
  }
  return 0;
}

// The virtual keys of the mouse buttons (left 1, right 2, middle 4): the first-person modes
// read a button as held in input_keys, as they read the keyboard.
static int32_t button_vk(int32_t button) {
  return button == PLAT_BUTTON_RIGHT ? 2 : button == PLAT_BUTTON_MIDDLE ? 4 : 1;
}

void app_wndproc(const PlatEvent* ev) {
  switch (ev->kind) {
    case PLAT_EVENT_CLOSE:
      // The window is not destroyed: the loop ends and the process exits.
      app_quit = 1;
      break;
    case PLAT_EVENT_FOCUS_LOST:
      // A key held while the window goes to the background must not stay held.
      for (int32_t i = 0; i < 256; i++) input_keys[i] = 0;
      fac_aim_held = 0;
      fac_fire_held = 0;
      input_cursor_clip(0);
      break;
    case PLAT_EVENT_RAW_MOTION:
      if (input_frozen()) break;
      if (game_state == FAC) input_raw_mouse(ev->dx, ev->dy);
      break;
    case PLAT_EVENT_KEY_DOWN: {
      if (ev->system) break;  // Alt combinations and F10 belong to the system
      int32_t vk = ev->key & 0xFF;
      if (!ev->repeat) input_key_down(vk);
      // While the bug report is typed into, keys read as released so the camera stays put.
      input_keys[vk] = ui_report_visible && ui_window_shown(&ui_report_window) ? 0 : 1;
      break;
    }
    case PLAT_EVENT_KEY_UP:
      input_keys[ev->key & 0xFF] = 0;
      break;
    case PLAT_EVENT_CHAR:
      if (input_frozen()) break;
      input_char(ev->ch);
      break;
    case PLAT_EVENT_MOUSE_MOVE:
      mouse_x = ev->x;
      mouse_y = ev->y;
      app_apply_cursor();
      if (input_drag && !input_frozen()) input_drag_camera(ev->x, ev->y);
      break;
    case PLAT_EVENT_BUTTON_DOWN:
      input_keys[button_vk(ev->button)] = 1;
      if (ev->button == PLAT_BUTTON_LEFT) {
        mouse_x = ev->x;
        mouse_y = ev->y;
        left_down();
      } else {
        if (input_frozen()) break;
        input_drag_travel = 0;
        input_drag = 1;
        input_drag_pan = ev->button == PLAT_BUTTON_MIDDLE || ev->shift ? 1 : 0;
        input_drag_start_x = ev->x;
        input_drag_start_y = ev->y;
        plat_mouse_capture(true);
      }
      break;
    case PLAT_EVENT_BUTTON_UP:
      input_keys[button_vk(ev->button)] = 0;
      if (ev->button == PLAT_BUTTON_LEFT) {
        mouse_x = ev->x;
        mouse_y = ev->y;
        if (battle_deploy_phase && battle_deploy_grab >= 0) battle_deploy_release();
        if (!input_drag) plat_mouse_capture(false);
      } else {
        // A right click that barely moved cancels the armed order; a real drag does not.
        if (ev->button == PLAT_BUTTON_RIGHT && input_drag && input_drag_travel < 8 && game_state == PLAY) {
          battle_order_mode = 0;
          battle_overwatch_menu = 0;
        }
        input_drag = 0;
        plat_mouse_capture(false);
      }
      break;
    case PLAT_EVENT_WHEEL: {
      if (input_frozen()) break;
      if (game_state == FAC) {
        input_fac_key(70);
        break;
      }
      float lo, hi;
      input_wheel_limits(game_state, &lo, &hi);
      // 120 per notch: one notch moves the camera 1.6 units.
      cam_dist_target = math_clamp(cam_dist_target - (float)ev->wheel * (1.0f / 75.0f), lo, hi);
      break;
    }
    case PLAT_EVENT_CAPTURE_LOST:
      input_drag = 0;
      break;
    default:
      break;
  }
}
