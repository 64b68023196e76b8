// Every message the client sends to the server: its type, its length rule and its layout, in one
// table (net/outgoing.cpp), and the builders that write each message to that layout. Every
// message goes out through net_send, which refuses a type the table does not know or a length
// its rule does not allow, so all senders of the game agree on one wire format.
//
// Each message is a whole MsgHeader message: [0] u16 total length, [2] type, payload from [3];
// little-endian and unaligned. Nicks are 12 UTF-16 units (24 bytes), unit 11 written 0; texts
// are UTF-16 units without a terminator. A builder writes into out (room for the longest form of
// its message) and returns the message's length. Type numbers are those of the client-to-server
// direction: the same number may mean something else from the server.
#pragma once
#include <cstdint>

// ---- message types, client to server ----
enum NetOutType : int32_t {
  MSG_LOGIN = 1,
  MSG_SHIP_STATE = 2,
  MSG_WORLD_BATTLE_RESULT = 3,
  MSG_PROFILE_UPLOAD = 5,
  MSG_SELECT_OBJECT = 6,
  MSG_DUEL_ANSWER = 7,
  MSG_DUEL_RELAY = 8,
  MSG_DUEL_STATUS = 9,
  MSG_SITE_LEVEL_UP = 20,
  MSG_CHAT_SAY = 21,
  MSG_PENDING_RECORD = 25,
  MSG_PLAYER_ACTION = 27,
  MSG_BASE_REPORT = 28,
  MSG_SQUAD_STATS = 29,
  MSG_DELETE_ACCOUNT = 31,
  MSG_GROUP_REQUEST = 40,
  MSG_CHAT_TO = 42,
  MSG_SMALL_GROUP_COMMAND = 44,
  MSG_PARTNER_COMMAND = 46,
  MSG_SPECIAL_MISSION = 53,
  MSG_AIR_COMMAND = 57,
  MSG_IN_BATTLE = 60,
  MSG_SET_WORLD_FLAG = 61,
  MSG_SHOP = 68,
  MSG_LIST_ACTION = 69,
  MSG_GROUP_COMMAND = 75,
  MSG_WORLD_ACTION = 80,
  MSG_SET_PASSWORD_BY_CODE = 88,
  MSG_NEW_CODE_REQUEST = 89,
  MSG_OWNED_CELLS = 93,
  MSG_STATUS = 102,
  MSG_BUILDING_ACTION = 104,
  MSG_PRODUCTION_ORDER = 105,
  MSG_ADMIN_LIST = 116,
  MSG_BUG_REPORT = 117,
  MSG_OBJECT_ACTION = 122,
  MSG_MODULE_BUY = 127,
  MSG_SET_EMBLEM = 128,
  MSG_ENCOUNTER_QUERY = 135,
  MSG_STOCK_ACTION = 137,
  MSG_MOVE_SHIP = 142,
  MSG_SKILL_POINT = 144,
  MSG_ENCOUNTER_START = 146,
  MSG_WORLD_EVENT_REPORT = 147,
  MSG_EVENT_PANEL = 160,
  MSG_COOP_REQUEST = 166,
  MSG_COOP_DATA = 167,
  MSG_TASK_ACTION = 172,
  MSG_PRODUCTION = 174,
  MSG_RACE = 176,
  MSG_WORLD_EVENT_REPLY = 187,
  MSG_BUILDING_UPGRADE = 193,
  MSG_CELL_ACTION = 195,
  MSG_ENERGY_ACTION = 198,
  MSG_MODULE_BUY2 = 216,
  MSG_ITEM_BUY = 218,            // the perk workshop's request: (sub, member, perk)
  MSG_PERK_REQUEST = MSG_ITEM_BUY,
  MSG_SET_LANGUAGE = 229,
  MSG_CREW_SQUAD = 240,
  MSG_PANEL_COMMAND = 242,
  MSG_CARD_DECK = 248,
};

// ---- the table ----

// One field of a layout: its offset, its size in bytes and what it holds. Integer fields of 1,
// 2 or 4 bytes are little-endian; a nick is 24 bytes; other sizes are raw bytes or text units.
struct NetOutField {
  uint16_t at;
  uint16_t bytes;
  const char* what;
};

// One form of one message: the lengths it may have (min + step * n up to max; step 0 and
// min == max for a fixed length) and its fields. A message with several forms (subs of
// different lengths) has a row for each.
struct NetOutForm {
  uint8_t type;
  const char* name;
  int16_t sub;  // the byte at [3] that selects this form, -1 for any
  uint16_t min_length, max_length, step;
  const NetOutField* fields;
  int32_t field_count;
};

extern const NetOutForm net_out_forms[];
extern const int32_t net_out_form_count;

// The form of a message with its sub byte (pass -1 when the message has none); nullptr when the
// table has no such form.
const NetOutForm* net_out_form(int32_t type, int32_t sub);
// 1 when some form of the message's type allows its length (and its sub, where forms are
// chosen by it), and its head says that length; else 0. net_send refuses anything else.
int32_t net_out_allowed(const uint8_t* message, int32_t length);

// ---- builders ----

// [type][byte]: MSG_DUEL_ANSWER, MSG_DUEL_STATUS, MSG_IN_BATTLE, MSG_SET_WORLD_FLAG,
// MSG_SET_EMBLEM, MSG_STOCK_ACTION, MSG_TASK_ACTION, MSG_ENERGY_ACTION, MSG_SET_LANGUAGE,
// MSG_CARD_DECK sub 0. 4 bytes.
int32_t msg_byte(uint8_t* out, int32_t type, int32_t value);
// [type][a][b]: MSG_SPECIAL_MISSION, MSG_BUILDING_ACTION, MSG_PANEL_COMMAND. 5 bytes.
int32_t msg_two_bytes(uint8_t* out, int32_t type, int32_t a, int32_t b);
// [type][a][b][c]: MSG_PLAYER_ACTION, MSG_MODULE_BUY, MSG_PRODUCTION, MSG_MODULE_BUY2,
// MSG_ITEM_BUY. 6 bytes.
int32_t msg_three_bytes(uint8_t* out, int32_t type, int32_t a, int32_t b, int32_t c);
// [type] and the payload (its first byte the sub, where there is one): MSG_DUEL_RELAY,
// MSG_AIR_COMMAND, MSG_RACE, MSG_CREW_SQUAD, MSG_CARD_DECK sub 1. 3 + n bytes.
int32_t msg_payload(uint8_t* out, int32_t type, const uint8_t* payload, int32_t n);

int32_t msg_login(uint8_t* out, const uint32_t key[2], const char16_t* nick, int32_t language, int32_t create);
int32_t msg_set_password_by_code(uint8_t* out, const uint32_t key[2], const char16_t* nick, int32_t language,
                                 const uint8_t code[12]);
int32_t msg_ship_state(uint8_t* out, int32_t x, int32_t y, const uint8_t summary[32]);
int32_t msg_world_battle_result(uint8_t* out, int32_t x, int32_t y, const uint8_t summary[32]);
// The head and cell count around a profile upload whose world block and n cell entries were
// written in place at [3] and [1655]. 1655 + 6n bytes.
int32_t msg_profile_upload_close(uint8_t* out, uint32_t n);
int32_t msg_select_object(uint8_t* out, int32_t id, int32_t value);
int32_t msg_site_level_up(uint8_t* out, int32_t x, int32_t y, int32_t level, int32_t base_level);
int32_t msg_chat_say(uint8_t* out, const char16_t* text, int32_t n);
int32_t msg_base_report(uint8_t* out, const int32_t values[10], const uint8_t levels[10], const uint8_t slot_bytes[2],
                        const uint32_t slot_seconds[2], const uint16_t recovery[7]);
int32_t msg_squad_stats(uint8_t* out, const uint8_t counts[36]);
int32_t msg_delete_account(uint8_t* out, const char16_t* nick);
int32_t msg_group_request(uint8_t* out, int32_t sub, int32_t value, const char16_t* name);
int32_t msg_chat_to(uint8_t* out, int32_t channel, const char16_t* nick, const char16_t* text, int32_t n);
int32_t msg_small_group_command(uint8_t* out, int32_t sub, int32_t value, int32_t x, int32_t y);
int32_t msg_partner_command(uint8_t* out, int32_t sub, int32_t value, const uint8_t* payload, int32_t n);
int32_t msg_shop(uint8_t* out, int32_t sub, int32_t a, int32_t b, int32_t count, uint32_t value1, uint32_t value2);
int32_t msg_list_action(uint8_t* out, int32_t action, int32_t value);
int32_t msg_group_command(uint8_t* out, int32_t sub, int32_t value, const char16_t* text, int32_t colour1,
                          int32_t colour2, int32_t third);
int32_t msg_world_action(uint8_t* out, int32_t sub, int32_t x, int32_t y, int32_t b12, int32_t w13, int32_t b15,
                         uint32_t session);
int32_t msg_new_code_request(uint8_t* out);
// The head and count around j cell pairs written in place at [5]. 5 + 4j bytes.
int32_t msg_owned_cells_close(uint8_t* out, int32_t j);
int32_t msg_status(uint8_t* out, int32_t kind, uint32_t first, uint32_t second, uint32_t third, int32_t squad);
int32_t msg_production_order(uint8_t* out, int32_t x, int32_t y, int32_t level);
int32_t msg_admin_list(uint8_t* out, int32_t action, int32_t value);
// The head around a bug report whose category, count and units were written in place.
int32_t msg_bug_report_close(uint8_t* out, int32_t typed_units, int32_t header_units);
int32_t msg_object_action(uint8_t* out, int32_t a, int32_t b, int32_t c, const int32_t values[4]);
int32_t msg_encounter_query(uint8_t* out, int32_t kind, int32_t x, int32_t y);
int32_t msg_move_ship(uint8_t* out, int32_t x, int32_t y);
int32_t msg_skill_point(uint8_t* out, int32_t kind, int32_t row, int32_t stat, const uint8_t token[8], uint32_t stamp);
int32_t msg_encounter_start(uint8_t* out, int32_t kind, int32_t x, int32_t y, uint32_t extra, int32_t members,
                            int32_t flags);
int32_t msg_world_event_report(uint8_t* out, const uint8_t token[8], uint32_t value, int32_t byte);
int32_t msg_event_panel(uint8_t* out, int32_t sub, uint32_t first, uint32_t second);
int32_t msg_coop_request(uint8_t* out, int32_t sub, uint32_t event_id, int32_t slot, const uint8_t soldier[3]);
int32_t msg_coop_data(uint8_t* out, int32_t kind, const uint8_t* payload, int32_t n);
int32_t msg_world_event_reply(uint8_t* out, int32_t answer, uint32_t event_id);
int32_t msg_building_upgrade(uint8_t* out, int32_t x, int32_t y, int32_t tier);
int32_t msg_cell_action(uint8_t* out, int32_t sub, int32_t value, int32_t outpost, int32_t a, int32_t b);
int32_t msg_card_deck_active(uint8_t* out, const uint8_t ids[6]);
// The crew fight: the crew sent once (sub 0, n = 1..7 member entries of 8 bytes, 9 + 8n bytes,
// written in a zeroed 65-byte buffer: out needs 65 bytes) and one order per own turn (sub 1, 7).
int32_t msg_crew_squad(uint8_t* out, uint32_t enemy_id, const uint8_t members[][8], int32_t n);
int32_t msg_crew_action(uint8_t* out, int32_t action, int32_t target, int32_t token);
