// The social panels of the world toolbar: the contact list (friends, requests, blocked players),
// the large group panel with its founding view, members and four further tabs, and the toolbar
// group that draws their icons, answers invitations, hands the frame to the open panel, marks
// friends on the map and shows the small group's box.
//
// Positions are interface units (ui_scale pixels); W is the screen width in units. Every change
// these panels ask for is a request to the server: they never edit the lists they show, they
// wait for the server's next list.
#pragma once
#include <cstdint>

#include "ui/ui.h"

// ---- texts from the server ----
// Copies at most max units of a nick or name the server sent (stopping at its zero), keeping
// only characters the interface font draws, so no colour code or control character of another
// player's text reaches the screen; dst holds max + 1 units.
void wui_social_text(char16_t* dst, const char16_t* src, int32_t max);

// ---- the contact list ----
extern int32_t wui_players_open;
// The selected tab (0 friends, 1 requests, 2 blocked), its page (nine rows a page), the nick
// field with its focus, and the friend armed for removal until the game time.
extern int32_t wui_players_tab;
extern int32_t wui_players_page;
extern char16_t wui_players_nick[12];
extern int32_t wui_players_focus;
extern uint32_t wui_players_armed;
extern float wui_players_armed_until;
// Draws and runs the panel for one frame; always 1 (the panel takes the frame).
int32_t wui_players_panel(float scale, float width);
// Sends MSG_GROUP_REQUEST (40): the sub-command, a player id or 0, and up to 11 units of a nick
// (null: none).
void wui_send_msg40(int32_t sub, int32_t value, const char16_t* nick);
// Appends the last-seen wording of a player offline for that many seconds; returns the new end.
// dst needs room for two catalogue texts and a number.
char16_t* wui_last_seen_text(char16_t* dst, uint32_t seconds);
// A text field drawn as a button: the text with a caret blinking twice a second while it has
// focus, or the hint (catalogue text 1659) while it is empty and without focus; 1 when clicked. It
// is known from one frame to the next by where the code asks for it, whatever it shows.
int32_t wui_text_field(float x, float y, float w, float h, const char16_t* text, int32_t focus, float size,
                       int32_t enabled, UiSite site = UI_HERE);
// The entries of a kind (0 friend, 1 request, 2 blocked) in the contact list.
int32_t wui_contact_count(int32_t kind);

// ---- the large group panel ----
extern int32_t wui_group_open;
// The selected tab 0..4 and the one focus flag of the two text fields: the founding name (out
// of a group) and the invite nick (in a group).
extern int32_t wui_group_tab;
extern int32_t wui_group_focus;
extern char16_t wui_group_name[12];
extern char16_t wui_group_invite[12];
// The eight colours a group's emblem can wear (RGB), as the founding view offers them.
extern const float wui_emblem_colours[8][3];
// The three donation amounts and the window hour chosen on the schedule tab (-1: the group's).
extern int32_t wui_group_donation[3];
extern int32_t wui_group_hour;
// Draws and runs the panel for one frame; always 1.
int32_t wui_group_panel(float scale, float width);
// Tabs 1..4 of a member's panel (treasury, storage, schedule, standing), drawn below the header;
// each ends the frame (1).
int32_t wui_group_tab_page(float C, int32_t tab);
// The bottom of the group panel (units): 760, lower on the schedule tab when its rows of sites
// reach further.
float wui_group_panel_bottom();
// The named site of the server's list with the id (null when none).
const uint8_t* wui_named_site_find(uint32_t id);
// The hour of UTC+3 rounded to the nearest hour, at T seconds since 1970 UTC.
int32_t wui_group_hour_now(uint64_t utc_seconds);

// ---- the world toolbar group ----
// The row list panel is open (its icon toggles it).
extern int32_t wui_list70_open;
// Another airship may be engaged: the flag, the battle variant (1 boarding) and the second
// choice value; cleared when the player chooses.
extern int32_t wui_engage_pending, wui_engage_variant, wui_engage_choice;
// The other airship the player chose to approach from its pop-up (0 none).
extern uint32_t wui_approach_id;
// The engagement choice; always 1.
int32_t wui_engage_dialog(float scale, float width);
// Finishes a pending approach: travel beside the airship, then select it.
void wui_ship_approach_update();

// ---- of the other toolbar panels ----
int32_t wui_exchange_panel(float scale, float width);
int32_t wui_shop_panel(float scale, float width);
int32_t wui_row_list_panel(float scale, float width);
// Sends MSG_PARTNER_COMMAND (46) without a payload: 2 accepts, 3 declines an exchange.
void wui_send_partner_command(int32_t sub, int32_t value);
// The air encounter's panel while one is shown (non-zero when it took the frame).
int32_t air_enc_panel(float scale, float width);
// The private tab of the chat addressed to the nick (also closes the contact list).
void chat_open_private(const char16_t* nick);
