// The world interface: the chat, the world panels and their text fields, the admin list and
// the events summary, and the windows they are to the interface kit (which routes keys to those a
// frame draws and closes those it no longer draws).
#pragma once
#include <cstdint>

struct UiWindow;

// ---- the windows of the world interface ----
// Each is drawn with ui_window_drawn as its panel is drawn. Over the screen: the admin list (every
// key; Esc closes its sub-dialog, then the list), the events summary and the joint events panel
// (modal; Esc closes them), the duel's pop-ups, the server's timed question, the air encounter and
// the boarding offer (modal; their answers are the server's, and each ends by its own time or
// answer). Under the toolbar: the exchange, the market, the row list, the group and the contact
// list; the leave confirmation; the own objects, the timed service. On the map: the race panel,
// the details view of the selected cell and its object choices, the dialogs of
// what the airship met and of a point of interest, the outpost search and the abandoning's
// confirmation, and the chat.
extern UiWindow wui_admin_window, wui_summary_window, wui_event_panel_window, wui_duel_window, wui_event_prompt_window,
    wui_engage_window, wui_exchange_window, wui_market_window, wui_row_list_window, wui_group_window,
    wui_players_window, wui_leave_window, wui_objects_window, wui_service_window, wui_race_panel_window,
    wui_details_window, wui_object_dialog_window, wui_poi_window, wui_chat_window, wui_object_choice_window,
    wui_outpost_search_window, wui_outpost_abandon_window;

enum { CHAT_INPUT_MAX = 80 };

extern char16_t chat_input[CHAT_INPUT_MAX + 1];  // zero-terminated
int32_t chat_is_open();
// The open chat's keys: 1 when it consumed the key (nothing while it is closed).
int32_t chat_on_key(int32_t vk);
// Enter opens the closed chat once it is ready and no dialog or duel waits: 1 when it opened.
int32_t chat_open_key(int32_t vk);
// Opens the chat on its private tab addressed to the nick.
void chat_open_private(const char16_t* nick);

// 1 when the panel consumed the key / its text field took the character.
int32_t wui_players_key(int32_t vk);
int32_t wui_shop_key(int32_t vk);
int32_t wui_group_key(int32_t vk);
int32_t wui_players_nick_char(char16_t ch);
int32_t wui_shop_amount_char(char16_t ch);
int32_t wui_group_fields_char(char16_t ch);
// Opens the contact list; 1 when a friend request waits (its tab is selected).
int32_t wui_players_show();
void wui_shop_toggle();
void wui_group_toggle();
void wui_autopilot_toggle();

extern int32_t wui_admin_open;         // the admin list is open
extern int32_t wui_admin_dialog;       // a sub-dialog of the admin list is open
extern int32_t wui_events_summary_open;

// The world-event panel: open in WORLD (or in BASE inside the world); the frame draws it after
// the interface frame, which it holds the click back from.
extern int32_t wui_event_panel_open;
void wui_event_panel();

// ---- screens the interface frame draws ----
// The world screen (WORLD), the events summary popup, the modal overlays of PLAY and FAC (the
// bug report, the admin list; non-zero when one took the frame) and the duel popups of the
// base inside the world (non-zero when one took the frame).
int32_t wui_world_screen();
void wui_events_summary();
int32_t wui_modal_overlay();
int32_t wui_duel_popups();
// One of the duel's popups waits for an answer or for the server (they hold the screen).
bool wui_duel_popup_up();

// ---- duels ----
// Another player's incoming call: the caller's id (0 none), nick and the game time it ends.
extern uint32_t wui_duel_call_id;
extern char16_t wui_duel_call_nick[12];
extern float wui_duel_call_end;
// The server's group call message: on keeps the caller (id and 24-byte nick) for 20 s; off
// forgets the call of that id.
void wui_duel_call_set(int32_t on, uint32_t id, const uint8_t* nick);
// The incoming call's popup (scale = ui_scale, W the screen width in units); 1 when shown.
int32_t wui_duel_call_popup(float scale, float W);
// Challenges the player of another airship to a duel (MSG_SELECT_OBJECT with its id and the
// value); the challenge then waits for the server's pairing, and the world dialog closes.
void wui_send_challenge(uint32_t id, int32_t value);
// The DV_TEST_DUEL_CALL seam as at start-up: the setting is read again at the next popups' frame,
// with no call made yet (the tests' reset between cases).
void wui_duel_test_call_reset();

// ---- the group command message (75) ----
// The two emblem colours and the third emblem value sent with every group command (1, 5, 3
// until the group panel changes them).
extern int32_t wui_group_emblem[3];
// Sends MSG_GROUP_COMMAND: the sub-command, a value and up to 11 units of text (null: none).
void wui_send_msg75(int32_t sub, int32_t value, const char16_t* text);

// ---- what the workshop's stocks page calls ----
// The market: open flag, the selected goods (kind << 8 | index, -1 none) and the total price
// typed for them; the request asks the server for the current tab's list (message 68). The rest
// of the market is in worldui/trade_panels.h.
extern int32_t wui_shop_open;
extern int32_t wui_shop_context;
extern int32_t wui_shop_amount;
void wui_shop_request();
// Sends the world-object message (122) with the sub-action for one 48-byte object record.
void wui_send_object_msg(int32_t sub, const uint8_t* record, int32_t flag, int32_t zero);
// ---- what the airship base frame calls of the world interface ----
// Opens the admin list and asks the server for it.
void wui_admin_list_open();
// After entering the world: the camera goes to the cell.
int32_t wui_focus_cell(int32_t x, int32_t y);
// The outposts page at x, w units wide; its list reaches down to bottom (units; 0: 24 units above
// the screen's bottom).
void wui_outposts_tab(float x, float w, float bottom = 0.0f);
// The world event button of the base frame.
void wui_event_panel_button();

// Closes and empties every world panel, dialog, list and pop-up as at start-up (worldui/reset.cpp):
// logging out and a new session from the account screen call it.
void wui_reset();
// The requests the panels leave for the scene's overlays (a minimap ping, a look at a cell, a
// highlight, the alert list open) as at start-up: part of wui_reset.
void wui_overlay_requests_reset();
