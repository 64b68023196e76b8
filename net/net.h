// The online client: connection state, the network pump, shutdown, the account form's keys and
// characters, and the loader threads started at start-up.
#pragma once
#include <atomic>
#include <cstdint>
#include "net/outgoing.h"

enum { NET_OFFLINE = 0, NET_CONNECTING = 1, NET_LOGIN_SENT = 2, NET_ONLINE = 3 };

extern int32_t online_mode;      // the player plays online
extern int32_t net_state;        // NET_*
// The number the server's battle report message carries (0 none; cleared when a battle begins).
extern int32_t net_battle_report_number;
extern int32_t net_fail_modal;   // 0 none, 2 failure just reported, 1 failure handled
extern int32_t net_fail_leaving; // 1 while the update step leaves the world after a failure
extern int32_t net_sync_block;   // pending records await acknowledgement

int32_t net_pump_allowed();
void net_pump(float dt);
// Writes the pending records' file; 1 when written or nothing needed writing.
int32_t net_pending_save();
void net_shutdown();
// Puts everything of an online session back as at start-up (the connection must be closed):
// logging out calls it; net/reset.cpp says what it keeps.
void net_reset();
// The same for a session that ends on the account screen (a refusal, the account blocked, its
// progress reset or the account deleted; a login the player left unanswered): the screen keeps
// its form as the player typed it and its status line.
void net_reset_to_account_screen();
void net_send_world_flag(int32_t value);
// The self-updater: removes a left-over old executable and starts the update check thread.
void update_init();
// Starts the update check thread unless a check or download is running.
void update_start();
// Starts the film clip loader thread once.
void dl_film_start();

// ---- the account screen (WMENU): net/account.h holds the rest ----
// The account form's key handler (Tab and Enter).
void acct_form_key(int32_t vk);
// The server's roster lock mask: bit j locks roster row j for battle selection (the members
// stationed in the player's outposts).
extern uint32_t net_roster_lock_mask;

// The updater banner (download progress, failure text) in MENU and WMENU, drawn by the frame
// after the interface each frame.
void update_banner();

// ---- what the interface reads and calls ----
// The account nick: at most 10 typed characters, unit 11 always 0.
enum { ACCT_NICK_UNITS = 12 };
extern char16_t acct_nick[ACCT_NICK_UNITS];
// Sends one framed message (it carries its own header: u16 total length, byte type).
// 1 when it went out; 0 when not connected or the send failed (the connection then fails).
int32_t net_send(const uint8_t* bytes, int32_t length);
// The status line of the account screen and of the connection-lost dialog; never null.
extern const char16_t* net_status_text;
// The self-updater's state (UPDATE_*, net/updater.h): 1, 2 and 3 while an update runs.
extern std::atomic<int32_t> update_state;
// A complete text catalogue is installed.
extern int32_t catalog_ready;
// The catalogue is asked for again (after a language switch).
extern int32_t catalog_rerequest;
// Reads the remembered account file; the result is kept for the account screen in
// acct_remembered.
int32_t acct_load();
extern int32_t acct_remembered;
// The account form's focused field (0 none) and whether the registration form is shown; the
// main menu clears both when it opens the screen.
extern int32_t acct_focus;
extern int32_t acct_register;
// The whole WMENU account screen for the frame, and the design height its form needs.
void acct_screen();
float acct_form_top();

// ---- what the profile upload and the server's block use ----
extern uint32_t account_id;      // the player's id from the login reply
// The payload of the last message 15 (the server's profile block) and its length; the
// length is cleared when a connection starts, the payload is taken at the login reply.
enum { NET_PROFILE_PAYLOAD_MAX = 65532 };
extern uint8_t net_profile_payload[NET_PROFILE_PAYLOAD_MAX];
extern int32_t net_profile_payload_len;
// Seconds until the next profile upload may go; the pump counts it down.
extern float net_upload_timer;
// Outgoing records kept until the server acknowledges them.
extern int32_t net_pending_count;
// The three stat changes (x 10000: max hit points and mobility as percentages, accuracy as an
// amount) the server sent for the veteran of roster row 0..7, with the kind they were made for.
// 0 when there is no such record.
int32_t net_veteran_stat_changes(int32_t row, int32_t* kind, double* changes);
// The server's switch for generated contracts on world events while online.
extern int32_t net_special_contracts;
// The server's choice value (1, 2 or 4) for the level-4 goal reward.
extern int32_t net_goal_choice;
// The request cool-down in seconds: while above 0 world requests are refused. The world update
// lowers it by the frame time.
extern float net_request_cooldown;
// Sends MSG_PLAYER_ACTION ([0] u16 6, [2] 27, [3] action, [4] a, [5] b) while online and not
// cooling down, then cools down for 2 s; otherwise drops it. 1 when sent.
int32_t net_send_action(int32_t action, int32_t a, int32_t b);
enum { PA_UPGRADE_BUILDING = 6, PA_UPGRADE_ITEM = 12, PA_FEATURE_UNLOCKED = 30 };
// Reports the airship's state (the marked soldier among it) to the server.
void net_send_ship_state();
// Appends up to seven non-zero amounts, each followed by its kind's name ("5 fuel"), comma
// separated; returns the end.
char16_t* msg_amounts_text(char16_t* dst, char16_t* end, const int32_t* amounts);
// The server's flag word (bit 1: airship type 6 can be built).
extern int32_t net_server_flags;
// The value of message 115 shown on the airship level panel; negative when none came.
extern int32_t net_value_115;
// The player holds admin rights on the server.
extern int32_t net_admin;
