// Every handler the two dispatchers of incoming messages call (net/dispatch.cpp), and what the
// connection asks of the subsystems that keep server state when it opens and closes.
//
// Each handler takes the whole message (head included) and its total length, which the
// dispatcher has already checked against the length rule it knows for the type (net/dispatch.cpp
// says which); every further length or count the handler reads it checks itself before use.
// A handler returns 1 when it took the message, 0 when the message is not its own.
#pragma once
#include <cstdint>

// ---- other airships, captured sites and server cell layers ----
int32_t net_on_cell_list(const uint8_t* m, int32_t len);      // 141: 4 + 9n bytes
int32_t net_on_server_grid(const uint8_t* m, int32_t len);    // 140, 142: exactly 10827 bytes
int32_t net_on_state_list(const uint8_t* m, int32_t len);     // 214, 251, 136: 4 + 14n bytes
int32_t net_on_cell_bytes(const uint8_t* m, int32_t len);     // 120: 15, or 4 + 9n bytes
// 11 (world update), 13 (cell taken), 91, 112, 206 (maps and chunk bits), 111 (markers).
int32_t net_on_world_list(const uint8_t* m, int32_t len);

// ---- encounters, world events and site requests ----
// 146, 143, 145, 148: the encounter reply and the site, base and lantern snapshots.
int32_t net_on_encounter_snapshot(const uint8_t* m, int32_t len);
int32_t net_on_engaged_event(const uint8_t* m, int32_t len);     // 188
int32_t net_on_encounter_answer(const uint8_t* m, int32_t len);  // 135: exactly 16 bytes
// 151, 189 (10 bytes), 149, 124, 125, 126: site flags, entries and the side list.
int32_t net_on_world_entry(const uint8_t* m, int32_t len);
int32_t net_on_counters(const uint8_t* m, int32_t len);          // 131: exactly 24 bytes
// 81..86, 113, 123, 161, 162, 167, 168, 169, 189; passes 167..169 to fac_on_message and 189 of 30
// bytes to fac_on_rival_setup (87, the new recovery code, the dispatcher hands to the dialog
// itself: acct_on_new_code, net/recovery_code.h).
int32_t net_on_world_request(const uint8_t* m, int32_t len);
int32_t net_on_world_event(const uint8_t* m, int32_t len);       // 186: at least 16 bytes
int32_t net_on_timed_value(const uint8_t* m, int32_t len);       // 199: exactly 16 bytes
int32_t net_on_air_encounter(const uint8_t* m, int32_t len);     // 56
int32_t net_on_server_route(const uint8_t* m, int32_t len);      // 107

// ---- profile, rules and notices ----
int32_t net_on_stats_block(const uint8_t* m, int32_t len);    // 173
int32_t net_on_server_flags(const uint8_t* m, int32_t len);   // 121: exactly 15 bytes
// 26 (118 bytes), 30 (77), 54 (17), 62 (5), 115 (4), 139 (44), 231 (16), 12, 24 (44 bytes),
// 58, 63, 64, 66, 114, 127, 100, 103, 55, 59, 90, 110, 215.
int32_t net_on_profile_message(const uint8_t* m, int32_t len);

// ---- social, market and administration (the card data, 248, is squad/cards.h's card_receive) ----
int32_t net_on_service_list(const uint8_t* m, int32_t len);  // 243
int32_t net_on_online_list(const uint8_t* m, int32_t len);   // 128: 8..88 bytes, 3 + 5n
int32_t net_on_market(const uint8_t* m, int32_t len);        // 196
int32_t net_on_admin(const uint8_t* m, int32_t len);         // 116..119
// 41, 45, 47, 52, 65, 67, 68, 70, 71, 72, 73, 74, 76, 77, 78, 108, 109, 138, 170 (at least 36
// bytes), 171 (at least 14).
int32_t net_on_social_message(const uint8_t* m, int32_t len);

// ---- server sites, world objects and cell lists ----
// 150 (11 bytes), 92, 175, 194, 101, 106.
int32_t net_on_server_list_message(const uint8_t* m, int32_t len);

// ---- the account screen and the text catalogue ----
int32_t acct_on_login_reply(const uint8_t* m, int32_t len);   // 10: exactly 28 bytes
int32_t acct_on_login_reject(const uint8_t* m, int32_t len);  // 14
int32_t net_on_profile_block(const uint8_t* m, int32_t len);  // 15: kept for the login reply
// 129 (head) and 132 (part): 1 when the bytes were taken, 0 when the catalogue is refused.
int32_t catalog_receive(const uint8_t* m, int32_t len);
// Packed catalogue bytes announced and not yet received.
int32_t catalog_outstanding();
// 0 none, 1 confirming, 2 logging in to delete, 3 deletion sent.
extern int32_t acct_delete_state;
// What the login reply clears of the connection's other state: the lists, requests and flags of
// the world messages (on the account screen), the online-player list with the player's own rank,
// and the received server grids and cell list.
void net_session_reset();
void net_online_list_clear();
void net_grids_clear();

// ---- chat ----
int32_t chat_on_line(const uint8_t* m, int32_t len);    // 22: 31..195 bytes, odd
int32_t chat_on_notice(const uint8_t* m, int32_t len);  // 43

// ---- the modes' own messages ----
int32_t race_on_msg177(const uint8_t* m, int32_t len);   // 177
int32_t crew_on_message(const uint8_t* m, int32_t len);  // 241
int32_t air_on_message(const uint8_t* m, int32_t len);   // 246, 247
int32_t fac_on_message(const uint8_t* m, int32_t len);   // 167, 168, 169
int32_t duel_on_message(const uint8_t* m, int32_t len);  // 16, 17, 18

// ---- what a login reply during play asks of the world ----
// The arrival state of the last travel step is forgotten.
void world_arrival_clear();
// The remembered travel destination is taken back from the profile.
void world_restore_destination();
// A pending encounter waits anew from the airship's cell.
void world_encounter_restart_wait();

// ---- state the server sends again on every connection ----
// At connect: the server flags' 3-bit mode back to 7 and the adviser's tutorial value to -1.
void net_server_flags_on_connect();
// At connect: the site snapshot (3392 bytes) and the base snapshot (2072 bytes).
void net_snapshots_clear();
// At connect: the site-entry and encounter request flags and their values.
void net_requests_clear();
// At close: the world event state list, the other airships (world_ship_count = 0).
void net_world_lists_on_close();
// At close: the outstanding encounter query and its answered flag, the timed value's received
// flag.
void net_requests_on_close();
// At close: the administration list's no-access flag.
void net_admin_on_close();
// At close: the chat input closes and chat_ready clears.
void chat_on_close();
// At close: an air combat or air encounter running on the connection ends.
void duel_leave_air_modes();
// The duel challenge state (0 none, 1 waiting), the seconds the invitation stays open and the
// duel's outcome.
extern int32_t duel_challenge_state;
extern float duel_invite_time;
extern int32_t duel_outcome;

// ---- what the send helpers and the pump read of other parts ----
// A route sent by the server is being flown (no MSG_SHIP_STATE meanwhile).
extern int32_t ship_path_active;
// The 32-byte squad summary of MSG_SHIP_STATE: seven 4-byte member entries, the member count,
// then three bytes.
void world_squad_summary(uint8_t out[32]);
// The airship's boost is on; the pass-through mark of the last travel step.
int32_t world_boost_active();
extern int32_t world_step_pass_through;
// A battle start waits for the world to allow it.
extern int32_t world_battle_deferred;
// The site session value of the current site, sent with every world action.
uint32_t net_site_session_value();
// The factory run has ended (set when an online run reports): the factory session value is
// cleared after the queued actions go, and the flag with it.
extern int32_t fac_run_ended;
void net_factory_session_clear();
// The id of the last world event message, and marking it answered.
extern uint32_t net_world_event_id;
void net_world_event_answered();
// An encounter request awaits its reply or an encounter query is outstanding.
int32_t net_encounter_pending();
// The action-point feature is on (the squad size is reported when it changes).
extern int32_t net_action_points_on;
