// The outgoing message table and its builders. The table is the one description of every
// message the client sends; net_send checks each message against it, and the tests check each
// builder's bytes against its fields.
#include "net/outgoing.h"

#include <cstring>

#include "net/pump.h"

// ---- the table ----

#define FIELDS(name, ...) static const NetOutField name[] = {__VA_ARGS__};
// Counts the elements of a real array; given a pointer it would divide the pointer's own size and
// give a wrong count.
#define N(a) (int32_t)(sizeof(a) / sizeof((a)[0]))

// Defines the byte layout of the client's outgoing messages and packs values into those layouts.
// Each field entry gives an offset from the start of the message, a byte count (0 when the size
// varies or nothing follows) and a label, and the form table ties these lists to the lengths a
// type, or a type with a sub byte, may have. A builder fills the caller's buffer and returns the
// length to send; net_out_allowed compares the finished bytes with the table. The builders whose
// names end in _close expect the body to be in the buffer already.
FIELDS(f_login, {3, 4, "protocol 13"}, {7, 4, "key low"}, {11, 4, "key high"}, {15, 22, "nick"}, {37, 1, "zero"},
       {38, 1, "language"}, {39, 1, "create the account"})
FIELDS(f_ship_state, {3, 4, "cell x"}, {7, 4, "cell y"}, {11, 29, "squad summary"},
       {40, 1, "selected members | 0x80"}, {41, 1, "summary byte 30 | boost 0x40 | step mark 0x20"},
       {42, 1, "summary byte 31"})
FIELDS(f_battle_result, {3, 4, "cell x"}, {7, 4, "cell y"}, {11, 32, "squad summary"})
FIELDS(f_profile_upload, {3, 1648, "world block"}, {1651, 4, "cell count n"}, {1655, 0, "n cell entries of 6 bytes"})
FIELDS(f_select_object, {3, 4, "id"}, {7, 1, "value"})
FIELDS(f_answer, {3, 1, "answer"})
FIELDS(f_relay, {3, 1, "duel sub-kind"}, {4, 0, "payload"})
FIELDS(f_status_byte, {3, 1, "status"})
FIELDS(f_site_level_up, {3, 4, "cell x"}, {7, 4, "cell y"}, {11, 1, "requested level"}, {12, 1, "base building 0 level"})
FIELDS(f_text, {3, 0, "text units"})
FIELDS(f_pending, {3, 41, "world event record"})
FIELDS(f_player_action, {3, 1, "action"}, {4, 1, "a"}, {5, 1, "b"})
FIELDS(f_base_report, {3, 4, "second currency"}, {7, 1, "airship word bits"}, {8, 1, "airship type"},
       {9, 2, "player level"}, {11, 4, "money"}, {15, 2, "parts"}, {17, 2, "world resource"},
       {19, 2, "third currency"}, {21, 2, "fuel"}, {23, 10, "building levels 0..9"}, {33, 1, "slot 0 byte"},
       {34, 4, "slot 0 seconds left"}, {38, 1, "slot 1 byte"}, {39, 4, "slot 1 seconds left"},
       {43, 14, "recovery times 0..6"})
FIELDS(f_squad_stats, {3, 36, "item counts"})
FIELDS(f_delete_account, {3, 22, "nick"}, {25, 2, "zero unit"})
FIELDS(f_group_request, {3, 1, "sub"}, {4, 4, "value"}, {8, 22, "name"}, {30, 2, "zero unit"})
FIELDS(f_chat_to, {3, 1, "channel"}, {4, 22, "nick"}, {26, 2, "zero unit"}, {28, 0, "text units"})
FIELDS(f_small_group, {3, 1, "sub"}, {4, 4, "value"}, {8, 4, "cell x"}, {12, 4, "cell y"})
FIELDS(f_partner, {3, 1, "sub"}, {4, 4, "value"}, {8, 24, "payload"})
FIELDS(f_special_mission, {3, 1, "sub: 1 request, 2 trial passed, 3 trial failed"}, {4, 1, "roster row"})
FIELDS(f_sub, {3, 1, "sub"})
FIELDS(f_air_byte, {3, 1, "sub"}, {4, 1, "value"})
FIELDS(f_air_result, {3, 1, "sub 6"}, {4, 1, "result"}, {5, 1, "zero"}, {6, 2, "own hp"}, {8, 2, "enemy hp"},
       {10, 1, "own shots"}, {11, 1, "own hits"})
FIELDS(f_air_list, {3, 1, "sub"}, {4, 1, "count or action"}, {5, 0, "entries"})
FIELDS(f_shop, {3, 1, "sub"}, {4, 1, "a"}, {5, 1, "b"}, {6, 2, "count"}, {8, 4, "value 1"}, {12, 4, "value 2"})
FIELDS(f_action_value, {3, 1, "action"}, {4, 4, "value"})
FIELDS(f_group_command, {3, 1, "sub"}, {4, 4, "value"}, {8, 22, "text"}, {30, 2, "zero unit"},
       {32, 1, "emblem colour 1"}, {33, 1, "emblem colour 2"}, {34, 1, "third emblem value"}, {35, 1, "zero"})
FIELDS(f_world_action, {3, 1, "sub"}, {4, 4, "cell x"}, {8, 4, "cell y"}, {12, 1, "b12"}, {13, 2, "w13"},
       {15, 1, "b15"}, {16, 4, "site session value"})
FIELDS(f_password_by_code, {3, 4, "key low"}, {7, 4, "key high"}, {11, 22, "nick"}, {33, 1, "zero"},
       {34, 1, "language"}, {35, 12, "code"}, {47, 4, "protocol 13"})
FIELDS(f_owned_cells, {3, 2, "count j"}, {5, 0, "j pairs of i16 x, i16 y"})
FIELDS(f_status, {3, 1, "kind"}, {4, 4, "first"}, {8, 4, "second"}, {12, 4, "third"}, {16, 1, "squad size 1..8"},
       {17, 1, "zero"})
FIELDS(f_two, {3, 1, "a"}, {4, 1, "b"})
FIELDS(f_cell_level, {3, 4, "cell x"}, {7, 4, "cell y"}, {11, 1, "level"})
FIELDS(f_bug_report, {3, 1, "category"}, {4, 2, "typed units n"}, {6, 0, "n typed units, then the header's units"})
FIELDS(f_object_action, {3, 1, "a"}, {4, 1, "b"}, {5, 1, "c"}, {6, 2, "zero"}, {8, 4, "value 1"}, {12, 4, "value 2"},
       {16, 4, "value 3"}, {20, 4, "value 4"})
FIELDS(f_kind_cell, {3, 1, "kind"}, {4, 4, "cell x"}, {8, 4, "cell y"})
FIELDS(f_cell, {3, 4, "cell x"}, {7, 4, "cell y"})
FIELDS(f_skill_point, {3, 1, "kind"}, {4, 1, "roster row"}, {5, 1, "stat"}, {6, 2, "zero"}, {8, 8, "token"},
       {16, 4, "tick + counter"})
FIELDS(f_encounter_start, {3, 1, "kind"}, {4, 4, "cell x"}, {8, 4, "cell y"}, {12, 4, "extra"},
       {16, 1, "selected members"}, {17, 1, "flags"}, {18, 2, "zero"})
FIELDS(f_event_report, {3, 1, "zero"}, {4, 8, "token"}, {12, 4, "value"}, {16, 1, "byte"}, {17, 3, "zero"})
FIELDS(f_event_panel, {3, 1, "sub"}, {4, 4, "first"}, {8, 4, "second"})
FIELDS(f_coop_request, {3, 1, "sub"}, {4, 4, "event id"}, {8, 1, "slot"}, {9, 3, "soldier bytes"})
FIELDS(f_coop_data, {3, 1, "kind"}, {4, 0, "payload"})
FIELDS(f_three, {3, 1, "sub"}, {4, 1, "a"}, {5, 1, "b"})
FIELDS(f_race_short, {3, 1, "sub"}, {4, 4, "cell x"}, {8, 4, "cell y"}, {12, 2, "b12, b13 of the longer forms"})
FIELDS(f_race_long, {3, 1, "sub"}, {4, 4, "start cell x"}, {8, 4, "start cell y"}, {12, 0, "state or result"})
FIELDS(f_event_reply, {3, 1, "answer"}, {4, 4, "event id"})
FIELDS(f_cell_action, {3, 1, "sub"}, {4, 1, "value"}, {5, 1, "outpost index"}, {6, 2, "zero"}, {8, 4, "a"},
       {12, 4, "b"})
FIELDS(f_crew_squad, {3, 1, "sub 0"}, {4, 4, "enemy airship's player id"}, {8, 1, "members n"},
       {9, 0, "n member entries of 8 bytes"})
FIELDS(f_crew_action, {3, 1, "sub 1"}, {4, 1, "action"}, {5, 1, "target"}, {6, 1, "turn token"})
FIELDS(f_card_active, {3, 1, "sub 1"}, {4, 6, "active card ids"})
FIELDS(f_none, {3, 0, "nothing"})

#define ROW(type, sub, min, max, step, fields) {(uint8_t)(type), #type, (int16_t)(sub), min, max, step, fields, N(fields)}

const NetOutForm net_out_forms[] = {
    ROW(MSG_LOGIN, -1, 40, 40, 0, f_login),
    ROW(MSG_SHIP_STATE, -1, 43, 43, 0, f_ship_state),
    ROW(MSG_WORLD_BATTLE_RESULT, -1, 43, 43, 0, f_battle_result),
    ROW(MSG_PROFILE_UPLOAD, -1, 1655, 59003, 6, f_profile_upload),
    ROW(MSG_SELECT_OBJECT, -1, 8, 8, 0, f_select_object),
    ROW(MSG_DUEL_ANSWER, -1, 4, 4, 0, f_answer),
    ROW(MSG_DUEL_RELAY, -1, 4, 65535, 1, f_relay),
    ROW(MSG_DUEL_STATUS, -1, 4, 4, 0, f_status_byte),
    ROW(MSG_SITE_LEVEL_UP, -1, 13, 13, 0, f_site_level_up),
    ROW(MSG_CHAT_SAY, -1, 5, 163, 2, f_text),
    ROW(MSG_PENDING_RECORD, -1, 44, 44, 0, f_pending),
    ROW(MSG_PLAYER_ACTION, -1, 6, 6, 0, f_player_action),
    ROW(MSG_BASE_REPORT, -1, 57, 57, 0, f_base_report),
    ROW(MSG_SQUAD_STATS, -1, 39, 39, 0, f_squad_stats),
    ROW(MSG_DELETE_ACCOUNT, -1, 27, 27, 0, f_delete_account),
    ROW(MSG_GROUP_REQUEST, -1, 32, 32, 0, f_group_request),
    ROW(MSG_CHAT_TO, -1, 30, 188, 2, f_chat_to),
    ROW(MSG_SMALL_GROUP_COMMAND, -1, 16, 16, 0, f_small_group),
    ROW(MSG_PARTNER_COMMAND, -1, 32, 32, 0, f_partner),
    ROW(MSG_SPECIAL_MISSION, -1, 5, 5, 0, f_special_mission),
    ROW(MSG_AIR_COMMAND, 4, 4, 4, 0, f_sub),
    ROW(MSG_AIR_COMMAND, 5, 5, 5, 0, f_air_byte),
    ROW(MSG_AIR_COMMAND, 6, 12, 12, 0, f_air_result),
    ROW(MSG_AIR_COMMAND, 7, 5, 5, 0, f_air_byte),
    ROW(MSG_AIR_COMMAND, 8, 5, 155, 15, f_air_list),
    ROW(MSG_AIR_COMMAND, 9, 5, 245, 1, f_air_list),
    ROW(MSG_IN_BATTLE, -1, 4, 4, 0, f_status_byte),
    ROW(MSG_SET_WORLD_FLAG, -1, 4, 4, 0, f_status_byte),
    ROW(MSG_SHOP, -1, 16, 16, 0, f_shop),
    ROW(MSG_LIST_ACTION, -1, 8, 8, 0, f_action_value),
    ROW(MSG_GROUP_COMMAND, -1, 36, 36, 0, f_group_command),
    ROW(MSG_WORLD_ACTION, -1, 20, 20, 0, f_world_action),
    ROW(MSG_SET_PASSWORD_BY_CODE, -1, 51, 51, 0, f_password_by_code),
    ROW(MSG_NEW_CODE_REQUEST, -1, 3, 3, 0, f_none),
    ROW(MSG_OWNED_CELLS, -1, 9, 2005, 4, f_owned_cells),
    ROW(MSG_STATUS, -1, 18, 18, 0, f_status),
    ROW(MSG_BUILDING_ACTION, -1, 5, 5, 0, f_two),
    ROW(MSG_PRODUCTION_ORDER, -1, 12, 12, 0, f_cell_level),
    ROW(MSG_ADMIN_LIST, -1, 8, 8, 0, f_action_value),
    ROW(MSG_BUG_REPORT, -1, 6, 65534, 2, f_bug_report),
    ROW(MSG_OBJECT_ACTION, -1, 24, 24, 0, f_object_action),
    ROW(MSG_MODULE_BUY, -1, 6, 6, 0, f_three),
    ROW(MSG_SET_EMBLEM, -1, 4, 4, 0, f_status_byte),
    ROW(MSG_ENCOUNTER_QUERY, -1, 12, 12, 0, f_kind_cell),
    ROW(MSG_STOCK_ACTION, -1, 4, 4, 0, f_status_byte),
    ROW(MSG_MOVE_SHIP, -1, 11, 11, 0, f_cell),
    ROW(MSG_SKILL_POINT, -1, 20, 20, 0, f_skill_point),
    ROW(MSG_ENCOUNTER_START, -1, 20, 20, 0, f_encounter_start),
    ROW(MSG_WORLD_EVENT_REPORT, -1, 20, 20, 0, f_event_report),
    ROW(MSG_EVENT_PANEL, -1, 12, 12, 0, f_event_panel),
    ROW(MSG_COOP_REQUEST, -1, 12, 12, 0, f_coop_request),
    ROW(MSG_COOP_DATA, -1, 4, 65535, 1, f_coop_data),
    ROW(MSG_TASK_ACTION, -1, 4, 4, 0, f_status_byte),
    ROW(MSG_PRODUCTION, -1, 6, 6, 0, f_three),
    ROW(MSG_RACE, 2, 28, 65533, 3, f_race_long),
    ROW(MSG_RACE, 5, 28, 28, 0, f_race_long),
    ROW(MSG_RACE, -1, 12, 14, 1, f_race_short),
    ROW(MSG_WORLD_EVENT_REPLY, -1, 8, 8, 0, f_event_reply),
    ROW(MSG_BUILDING_UPGRADE, -1, 12, 12, 0, f_cell_level),
    ROW(MSG_CELL_ACTION, -1, 16, 16, 0, f_cell_action),
    ROW(MSG_ENERGY_ACTION, -1, 4, 4, 0, f_status_byte),
    ROW(MSG_MODULE_BUY2, -1, 6, 6, 0, f_three),
    ROW(MSG_ITEM_BUY, -1, 6, 6, 0, f_three),
    ROW(MSG_SET_LANGUAGE, -1, 4, 4, 0, f_status_byte),
    ROW(MSG_CREW_SQUAD, 0, 17, 65, 8, f_crew_squad),
    ROW(MSG_CREW_SQUAD, 1, 7, 7, 0, f_crew_action),
    ROW(MSG_PANEL_COMMAND, -1, 5, 5, 0, f_two),
    ROW(MSG_CARD_DECK, 0, 4, 4, 0, f_sub),
    ROW(MSG_CARD_DECK, 1, 10, 10, 0, f_card_active),
};
// Taken from the array itself, so a new row is picked up by both lookups without another edit.
const int32_t net_out_form_count = N(net_out_forms);

// Finds a row by exact type and sub, with -1 naming the general form. Unlike net_out_allowed it
// does not fall back: MSG_RACE with sub 3 gives nullptr here, although such a message is checked
// against the general MSG_RACE row.
const NetOutForm* net_out_form(int32_t type, int32_t sub) {
  for (int32_t i = 0; i < net_out_form_count; i++) {
    const NetOutForm& f = net_out_forms[i];
    if (f.type == type && f.sub == sub) return &f;
  }
  return nullptr;
}

// Tests a length against one row; both limits are inclusive.
static bool length_fits(const NetOutForm& f, int32_t length) {
  if (length < f.min_length || length > f.max_length) return false;
  // With step 0 only min_length passes. Otherwise the length must be the minimum plus whole steps:
  // MSG_CHAT_SAY (5 to 163, step 2) takes 5 and 7 but refuses 6, which would cut a text unit in
  // half.
  return f.step == 0 ? length == f.min_length : (length - f.min_length) % f.step == 0;
}

// Returns 1 when the message's head and length agree with the table, otherwise 0. It looks at the
// type, the length and at most the sub byte; the values of the other fields are not examined.
int32_t net_out_allowed(const uint8_t* m, int32_t length) {
  // The order matters: the pointer and the minimum of 3 are tested before the head is read. The
  // length written in the message must equal the one passed in, so a builder's return value and
  // its header cannot disagree.
  if (!m || length < 3 || length > 65535 || (m[0] | (m[1] << 8)) != length) return 0;
  int32_t type = m[2];
  // A form chosen by its sub byte takes precedence over the type's general form.
  if (length >= 4) {
    // Two separate passes make the order of rows with and without a sub irrelevant. The first row
    // matching the sub byte decides at once: a MSG_RACE message with sub 2 and 12 bytes is refused
    // here because that form starts at 28, even though the general row would take 12.
    for (int32_t i = 0; i < net_out_form_count; i++) {
      const NetOutForm& f = net_out_forms[i];
      if (f.type == type && f.sub >= 0 && f.sub == m[3]) return length_fits(f, length) ? 1 : 0;
    }
  }
  // Reached by three-byte messages, which have no sub byte to look at, and by those whose sub byte
  // has no row of its own.
  for (int32_t i = 0; i < net_out_form_count; i++) {
    const NetOutForm& f = net_out_forms[i];
    if (f.type == type && f.sub < 0) return length_fits(f, length) ? 1 : 0;
  }
  // An unknown type ends here, and so does an unlisted sub of a type without a general row, such
  // as MSG_AIR_COMMAND with sub 3.
  return 0;
}

// ---- little-endian writers ----

static void put_u16(uint8_t* p, uint32_t v) {
  // Only the low 16 bits are kept: 65541 is stored as 5. Callers have to bring larger values into
  // range first.
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
static void put_u32(uint8_t* p, uint32_t v) {
  // Writing byte by byte gives the same order on any processor and needs no alignment, which
  // matters because many fields start at odd offsets such as 3 and 7.
  for (int32_t i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}
// A zeroed message of the length with its head.
static int32_t start(uint8_t* out, int32_t length, int32_t type) {
  // Clearing comes first, since it would otherwise wipe the head. The builders rely on it for the
  // fields they leave alone, such as padding and the unused tail of a nick, so out must have room
  // for the full length.
  std::memset(out, 0, (size_t)length);
  put_u16(out, (uint32_t)length);
  out[2] = (uint8_t)type;
  // The return value lets a message without a body be built by this call alone.
  return length;
}
// Up to 11 units of a zero-terminated text (nullptr: none) at p; the rest stays zero.
static void put_units11(uint8_t* p, const char16_t* text) {
  // The index is tested before the unit is read, so a text of 11 or more units is cut without
  // looking at its twelfth. No terminator is written here; the zero after a full-length text comes
  // from the cleared buffer.
  for (int32_t i = 0; text && i < 11 && text[i]; i++) put_u16(p + 2 * i, text[i]);
}
static void put_units(uint8_t* p, const char16_t* text, int32_t n) {
  // Does not stop at a zero unit, so text must really hold n units.
  for (int32_t i = 0; i < n; i++) put_u16(p + 2 * i, text[i]);
}

// ---- builders ----

int32_t msg_byte(uint8_t* out, int32_t type, int32_t value) {
  // The value is cut to its low byte, so -1 goes out as 255 and 256 as 0. The same holds for the
  // byte fields of the other builders that cast in this way.
  start(out, 4, type);
  out[3] = (uint8_t)value;
  return 4;
}

int32_t msg_two_bytes(uint8_t* out, int32_t type, int32_t a, int32_t b) {
  start(out, 5, type);
  out[3] = (uint8_t)a;
  out[4] = (uint8_t)b;
  return 5;
}

// Serves several types that share the f_three layout; the type argument alone decides which row
// the result is checked against.
int32_t msg_three_bytes(uint8_t* out, int32_t type, int32_t a, int32_t b, int32_t c) {
  start(out, 6, type);
  out[3] = (uint8_t)a;
  out[4] = (uint8_t)b;
  out[5] = (uint8_t)c;
  return 6;
}

int32_t msg_payload(uint8_t* out, int32_t type, const uint8_t* payload, int32_t n) {
  if (n < 0) n = 0;
  // The head's length field has 16 bits, so a payload can be at most 65532 bytes; anything beyond
  // that is cut off.
  if (n > 65535 - 3) n = 65535 - 3;
  start(out, 3 + n, type);
  if (payload && n) std::memmove(out + 3, payload, (size_t)n);
  return 3 + n;
}

// Builds the login request. The protocol number comes before the key, while
// msg_set_password_by_code carries it at the very end, so offsets cannot be shared between the
// two.
int32_t msg_login(uint8_t* out, const uint32_t key[2], const char16_t* nick, int32_t language, int32_t create) {
  start(out, 40, MSG_LOGIN);
  put_u32(out + 3, NET_PROTOCOL);
  put_u32(out + 7, key[0]);
  put_u32(out + 11, key[1]);
  // A nick of 11 units fills bytes 15 to 36 completely, and byte 37 follows as zero.
  put_units11(out + 15, nick);
  out[37] = 0;
  out[38] = (uint8_t)language;
  // Any non-zero create becomes exactly 1.
  out[39] = create ? 1 : 0;
  return 40;
}

int32_t msg_set_password_by_code(uint8_t* out, const uint32_t key[2], const char16_t* nick, int32_t language,
                                 const uint8_t code[12]) {
  start(out, 51, MSG_SET_PASSWORD_BY_CODE);
  put_u32(out + 3, key[0]);
  put_u32(out + 7, key[1]);
  put_units11(out + 11, nick);
  out[33] = 0;
  out[34] = (uint8_t)language;
  // The code is 12 raw bytes without a terminator, filling 35 to 46 right up to the protocol
  // number.
  std::memcpy(out + 35, code, 12);
  put_u32(out + 47, NET_PROTOCOL);
  return 51;
}

// The airship's state and a world battle's result share one form: the cell and the squad summary.
static int32_t cell_and_summary(uint8_t* out, int32_t type, int32_t x, int32_t y, const uint8_t summary[32]) {
  start(out, 43, type);
  put_u32(out + 3, (uint32_t)x);
  put_u32(out + 7, (uint32_t)y);
  // The summary ends exactly at the message's last byte: its bytes 29, 30 and 31 land at 40, 41
  // and 42, which f_ship_state lists as separate fields. Flags shown there must therefore be in
  // the summary before the call.
  std::memcpy(out + 11, summary, 32);
  return 43;
}

int32_t msg_ship_state(uint8_t* out, int32_t x, int32_t y, const uint8_t summary[32]) {
  return cell_and_summary(out, MSG_SHIP_STATE, x, y, summary);
}

int32_t msg_world_battle_result(uint8_t* out, int32_t x, int32_t y, const uint8_t summary[32]) {
  return cell_and_summary(out, MSG_WORLD_BATTLE_RESULT, x, y, summary);
}

// Completes an upload whose world block and cell entries the caller has already written at 3 and
// 1655. It avoids start(), which would clear them. With n = 100 the length is 1655 + 600 = 2255;
// the table's limit of 59003 corresponds to n = 9558.
int32_t msg_profile_upload_close(uint8_t* out, uint32_t n) {
  int32_t length = 1655 + 6 * (int32_t)n;
  put_u16(out, (uint32_t)length);
  out[2] = MSG_PROFILE_UPLOAD;
  put_u32(out + 1651, n);
  return length;
}

// The id sits directly behind the head at offset 3, with the value after it, whereas byte_and_i32
// puts its byte first and the number at 4.
int32_t msg_select_object(uint8_t* out, int32_t id, int32_t value) {
  start(out, 8, MSG_SELECT_OBJECT);
  put_u32(out + 3, (uint32_t)id);
  out[7] = (uint8_t)value;
  return 8;
}

int32_t msg_site_level_up(uint8_t* out, int32_t x, int32_t y, int32_t level, int32_t base_level) {
  start(out, 13, MSG_SITE_LEVEL_UP);
  put_u32(out + 3, (uint32_t)x);
  put_u32(out + 7, (uint32_t)y);
  out[11] = (uint8_t)level;
  out[12] = (uint8_t)base_level;
  return 13;
}

int32_t msg_chat_say(uint8_t* out, const char16_t* text, int32_t n) {
  // 80 units give 3 + 160 = 163 bytes, the table's maximum. With n = 0 only the three-byte head is
  // built, which is under the minimum of 5 and so is not allowed by the table.
  n = n < 0 ? 0 : n > 80 ? 80 : n;
  start(out, 3 + 2 * n, MSG_CHAT_SAY);
  put_units(out + 3, text, n);
  return 3 + 2 * n;
}

int32_t msg_base_report(uint8_t* out, const int32_t values[10], const uint8_t levels[10], const uint8_t slot_bytes[2],
                        const uint32_t slot_seconds[2], const uint16_t recovery[7]) {
  // values: second currency, airship word bits, airship type, level, money, parts, resource,
  // third currency, fuel (the callers clamp them to their fields).
  start(out, 57, MSG_BASE_REPORT);
  put_u32(out + 3, (uint32_t)values[0]);
  out[7] = (uint8_t)values[1];
  out[8] = (uint8_t)values[2];
  // From here the 16-bit fields keep only the low half of each value, so an amount above 65535
  // that was not clamped would wrap to a small number.
  put_u16(out + 9, (uint32_t)values[3]);
  put_u32(out + 11, (uint32_t)values[4]);
  put_u16(out + 15, (uint32_t)values[5]);
  put_u16(out + 17, (uint32_t)values[6]);
  put_u16(out + 19, (uint32_t)values[7]);
  put_u16(out + 21, (uint32_t)values[8]);
  std::memcpy(out + 23, levels, 10);
  // Each slot takes five bytes, a byte and then its seconds: slot 0 uses 33 and 34 to 37, slot 1
  // uses 38 and 39 to 42.
  for (int32_t i = 0; i < 2; i++) {
    out[33 + 5 * i] = slot_bytes[i];
    put_u32(out + 34 + 5 * i, slot_seconds[i]);
  }
  // Seven times of two bytes run from 43 to 56, the last byte of the message.
  for (int32_t i = 0; i < 7; i++) put_u16(out + 43 + 2 * i, recovery[i]);
  return 57;
}

int32_t msg_squad_stats(uint8_t* out, const uint8_t counts[36]) {
  start(out, 39, MSG_SQUAD_STATS);
  // One byte per count; the 36 of them fill everything behind the head, so counts must have the
  // full size.
  std::memcpy(out + 3, counts, 36);
  return 39;
}

int32_t msg_delete_account(uint8_t* out, const char16_t* nick) {
  start(out, 27, MSG_DELETE_ACCOUNT);
  // Bytes 25 and 26 stay zero and so end a nick of the full 11 units.
  put_units11(out + 3, nick);
  return 27;
}

int32_t msg_group_request(uint8_t* out, int32_t sub, int32_t value, const char16_t* name) {
  start(out, 32, MSG_GROUP_REQUEST);
  out[3] = (uint8_t)sub;
  put_u32(out + 4, (uint32_t)value);
  // A null name is accepted and leaves bytes 8 to 31 zero.
  put_units11(out + 8, name);
  return 32;
}

int32_t msg_chat_to(uint8_t* out, int32_t channel, const char16_t* nick, const char16_t* text, int32_t n) {
  // At least one unit is sent, so text needs one readable unit even when n is 0 or negative. The
  // limits give 28 + 2 = 30 and 28 + 160 = 188 bytes, the two ends of the table's range.
  n = n < 1 ? 1 : n > 80 ? 80 : n;
  start(out, 28 + 2 * n, MSG_CHAT_TO);
  out[3] = (uint8_t)channel;
  put_units11(out + 4, nick);
  // The text has a fixed start at 28 however short the nick is, and its end follows from the
  // message length alone, as no terminator is added.
  put_units(out + 28, text, n);
  return 28 + 2 * n;
}

// Fixed-size form: value and both coordinates are always present, whatever sub says.
int32_t msg_small_group_command(uint8_t* out, int32_t sub, int32_t value, int32_t x, int32_t y) {
  start(out, 16, MSG_SMALL_GROUP_COMMAND);
  out[3] = (uint8_t)sub;
  put_u32(out + 4, (uint32_t)value);
  put_u32(out + 8, (uint32_t)x);
  put_u32(out + 12, (uint32_t)y);
  return 16;
}

int32_t msg_partner_command(uint8_t* out, int32_t sub, int32_t value, const uint8_t* payload, int32_t n) {
  start(out, 32, MSG_PARTNER_COMMAND);
  out[3] = (uint8_t)sub;
  put_u32(out + 4, (uint32_t)value);
  // The message is 32 bytes for any n: a shorter payload is followed by zeros and a longer one is
  // cut at 24. A null payload sends 24 zeros.
  n = n < 0 ? 0 : n > 24 ? 24 : n;
  if (payload && n) std::memcpy(out + 8, payload, (size_t)n);
  return 32;
}

int32_t msg_shop(uint8_t* out, int32_t sub, int32_t a, int32_t b, int32_t count, uint32_t value1, uint32_t value2) {
  start(out, 16, MSG_SHOP);
  out[3] = (uint8_t)sub;
  out[4] = (uint8_t)a;
  out[5] = (uint8_t)b;
  // The count has 16 bits; the two values after it are full 32-bit numbers.
  put_u16(out + 6, (uint32_t)count);
  put_u32(out + 8, value1);
  put_u32(out + 12, value2);
  return 16;
}

// Shared form of the list messages. A negative value keeps its bit pattern, so -1 is sent as four
// bytes of 255.
static int32_t byte_and_i32(uint8_t* out, int32_t type, int32_t a, int32_t value) {
  start(out, 8, type);
  out[3] = (uint8_t)a;
  put_u32(out + 4, (uint32_t)value);
  return 8;
}
int32_t msg_list_action(uint8_t* out, int32_t action, int32_t value) {
  return byte_and_i32(out, MSG_LIST_ACTION, action, value);
}
int32_t msg_admin_list(uint8_t* out, int32_t action, int32_t value) {
  return byte_and_i32(out, MSG_ADMIN_LIST, action, value);
}

// One fixed form serves the text and the emblem commands, so the emblem bytes are written whatever
// sub is. Byte 35 stays zero.
int32_t msg_group_command(uint8_t* out, int32_t sub, int32_t value, const char16_t* text, int32_t colour1,
                          int32_t colour2, int32_t third) {
  start(out, 36, MSG_GROUP_COMMAND);
  out[3] = (uint8_t)sub;
  put_u32(out + 4, (uint32_t)value);
  // The text is limited to 11 units like a nick, and bytes 30 and 31 stay zero behind it.
  put_units11(out + 8, text);
  out[32] = (uint8_t)colour1;
  out[33] = (uint8_t)colour2;
  out[34] = (uint8_t)third;
  return 36;
}

int32_t msg_world_action(uint8_t* out, int32_t sub, int32_t x, int32_t y, int32_t b12, int32_t w13, int32_t b15,
                         uint32_t session) {
  start(out, 20, MSG_WORLD_ACTION);
  out[3] = (uint8_t)sub;
  put_u32(out + 4, (uint32_t)x);
  put_u32(out + 8, (uint32_t)y);
  out[12] = (uint8_t)b12;
  // This 16-bit field takes bytes 13 and 14, between two single bytes, so the offsets after it
  // depend on its width.
  put_u16(out + 13, (uint32_t)w13);
  out[15] = (uint8_t)b15;
  put_u32(out + 16, session);
  return 20;
}

// The head is the whole message, with type and length and no body.
int32_t msg_new_code_request(uint8_t* out) { return start(out, 3, MSG_NEW_CODE_REQUEST); }

// Finishes a list whose coordinate pairs already stand from offset 5, which is why nothing is
// cleared. One pair gives 9 bytes and 500 pairs give 2005, the table's limits; j = 0 gives 5 and
// is not allowed by the table.
int32_t msg_owned_cells_close(uint8_t* out, int32_t j) {
  put_u16(out, (uint32_t)(5 + 4 * j));
  out[2] = MSG_OWNED_CELLS;
  put_u16(out + 3, (uint32_t)j);
  return 5 + 4 * j;
}

int32_t msg_status(uint8_t* out, int32_t kind, uint32_t first, uint32_t second, uint32_t third, int32_t squad) {
  start(out, 18, MSG_STATUS);
  out[3] = (uint8_t)kind;
  put_u32(out + 4, first);
  put_u32(out + 8, second);
  put_u32(out + 12, third);
  // The squad size is written as given, without a check against the range named in the table. Byte
  // 17 stays zero.
  out[16] = (uint8_t)squad;
  return 18;
}

// Common form for a cell followed by one byte. The cell starts at 3 here, not at 4 as in messages
// that lead with a kind or sub byte.
static int32_t cell_and_byte(uint8_t* out, int32_t type, int32_t x, int32_t y, int32_t v) {
  start(out, 12, type);
  put_u32(out + 3, (uint32_t)x);
  put_u32(out + 7, (uint32_t)y);
  out[11] = (uint8_t)v;
  return 12;
}
int32_t msg_production_order(uint8_t* out, int32_t x, int32_t y, int32_t level) {
  return cell_and_byte(out, MSG_PRODUCTION_ORDER, x, y, level);
}
int32_t msg_building_upgrade(uint8_t* out, int32_t x, int32_t y, int32_t tier) {
  return cell_and_byte(out, MSG_BUILDING_UPGRADE, x, y, tier);
}

// Finishes a report whose units the caller has already placed from offset 6, typed ones first. The
// category at byte 3 is not touched and must be set by the caller.
int32_t msg_bug_report_close(uint8_t* out, int32_t typed_units, int32_t header_units) {
  // With 10 typed and 20 header units this is 6 + 60 = 66 bytes. The sum of both counts may reach
  // 32764 before the length passes the table's 65534.
  int32_t length = 6 + 2 * (typed_units + header_units);
  put_u16(out, (uint32_t)length);
  out[2] = MSG_BUG_REPORT;
  // Only the typed count is stored; the number of header units follows from the total length.
  put_u16(out + 4, (uint32_t)typed_units);
  return length;
}

int32_t msg_object_action(uint8_t* out, int32_t a, int32_t b, int32_t c, const int32_t values[4]) {
  start(out, 24, MSG_OBJECT_ACTION);
  out[3] = (uint8_t)a;
  out[4] = (uint8_t)b;
  out[5] = (uint8_t)c;
  // The values stand at 8, 12, 16 and 20. Bytes 6 and 7 before them are left zero.
  for (int32_t i = 0; i < 4; i++) put_u32(out + 8 + 4 * i, (uint32_t)values[i]);
  return 24;
}

// The leading kind moves the cell to 4 and 8, so this message cannot use cell_and_byte.
int32_t msg_encounter_query(uint8_t* out, int32_t kind, int32_t x, int32_t y) {
  start(out, 12, MSG_ENCOUNTER_QUERY);
  out[3] = (uint8_t)kind;
  put_u32(out + 4, (uint32_t)x);
  put_u32(out + 8, (uint32_t)y);
  return 12;
}

int32_t msg_move_ship(uint8_t* out, int32_t x, int32_t y) {
  start(out, 11, MSG_MOVE_SHIP);
  put_u32(out + 3, (uint32_t)x);
  put_u32(out + 7, (uint32_t)y);
  return 11;
}

int32_t msg_skill_point(uint8_t* out, int32_t kind, int32_t row, int32_t stat, const uint8_t token[8], uint32_t stamp) {
  start(out, 20, MSG_SKILL_POINT);
  out[3] = (uint8_t)kind;
  out[4] = (uint8_t)row;
  out[5] = (uint8_t)stat;
  // The token is copied as opaque bytes with no change of order. Bytes 6 and 7 in front of it
  // remain zero.
  std::memcpy(out + 8, token, 8);
  put_u32(out + 16, stamp);
  return 20;
}

// Starts like the encounter query, with kind and cell at the same offsets, then adds the extra
// value, members and flags. Bytes 18 and 19 stay zero.
int32_t msg_encounter_start(uint8_t* out, int32_t kind, int32_t x, int32_t y, uint32_t extra, int32_t members,
                            int32_t flags) {
  start(out, 20, MSG_ENCOUNTER_START);
  out[3] = (uint8_t)kind;
  put_u32(out + 4, (uint32_t)x);
  put_u32(out + 8, (uint32_t)y);
  put_u32(out + 12, extra);
  out[16] = (uint8_t)members;
  out[17] = (uint8_t)flags;
  return 20;
}

int32_t msg_world_event_report(uint8_t* out, const uint8_t token[8], uint32_t value, int32_t byte) {
  start(out, 20, MSG_WORLD_EVENT_REPORT);
  // The token begins at 4 and byte 3 is left zero, so this message has no sub or kind in the usual
  // place.
  std::memcpy(out + 4, token, 8);
  put_u32(out + 12, value);
  out[16] = (uint8_t)byte;
  return 20;
}

// Both numbers are sent for any sub, so a caller that needs only one still has to choose a value
// for the other.
int32_t msg_event_panel(uint8_t* out, int32_t sub, uint32_t first, uint32_t second) {
  start(out, 12, MSG_EVENT_PANEL);
  out[3] = (uint8_t)sub;
  put_u32(out + 4, first);
  put_u32(out + 8, second);
  return 12;
}

int32_t msg_coop_request(uint8_t* out, int32_t sub, uint32_t event_id, int32_t slot, const uint8_t soldier[3]) {
  start(out, 12, MSG_COOP_REQUEST);
  out[3] = (uint8_t)sub;
  put_u32(out + 4, event_id);
  out[8] = (uint8_t)slot;
  // Without a soldier the three bytes stay zero and the length remains 12, so the table's single
  // form fits both cases.
  if (soldier) std::memcpy(out + 9, soldier, 3);
  return 12;
}

int32_t msg_coop_data(uint8_t* out, int32_t kind, const uint8_t* payload, int32_t n) {
  if (n < 0) n = 0;
  // One byte less than in msg_payload, because the kind belongs to the fixed part: 4 + 65531 =
  // 65535.
  if (n > 65535 - 4) n = 65535 - 4;
  start(out, 4 + n, MSG_COOP_DATA);
  out[3] = (uint8_t)kind;
  if (payload && n) std::memmove(out + 4, payload, (size_t)n);
  return 4 + n;
}

int32_t msg_world_event_reply(uint8_t* out, int32_t answer, uint32_t event_id) {
  start(out, 8, MSG_WORLD_EVENT_REPLY);
  out[3] = (uint8_t)answer;
  put_u32(out + 4, event_id);
  return 8;
}

// The two numbers start at 8; bytes 6 and 7 are left zero between the outpost index and them.
int32_t msg_cell_action(uint8_t* out, int32_t sub, int32_t value, int32_t outpost, int32_t a, int32_t b) {
  start(out, 16, MSG_CELL_ACTION);
  out[3] = (uint8_t)sub;
  out[4] = (uint8_t)value;
  out[5] = (uint8_t)outpost;
  put_u32(out + 8, (uint32_t)a);
  put_u32(out + 12, (uint32_t)b);
  return 16;
}

int32_t msg_card_deck_active(uint8_t* out, const uint8_t ids[6]) {
  start(out, 10, MSG_CARD_DECK);
  // The sub is fixed at 1, which selects the ten-byte row; with 0 the table would demand a length
  // of 4.
  out[3] = 1;
  std::memcpy(out + 4, ids, 6);
  return 10;
}

int32_t msg_crew_squad(uint8_t* out, uint32_t enemy_id, const uint8_t members[][8], int32_t n) {
  // The count is kept to 1..7, so members must have at least one readable entry even when n is 0,
  // and entries past the seventh are dropped.
  if (n < 1) n = 1;
  if (n > 7) n = 7;
  // Built in a zeroed buffer of the longest form, 65 bytes, as the server expects.
  std::memset(out, 0, 65);
  // Three members give 9 + 24 = 33 bytes, and seven give the full 65. The buffer needs all 65
  // bytes even for a single member, because the clearing above does not depend on n.
  int32_t length = 9 + 8 * n;
  start(out, length, MSG_CREW_SQUAD);
  out[3] = 0;
  put_u32(out + 4, enemy_id);
  out[8] = (uint8_t)n;
  for (int32_t i = 0; i < n; i++) std::memcpy(out + 9 + 8 * i, members[i], 8);
  return length;
}

// Shares its message type with msg_crew_squad; the 1 at byte 3 tells them apart and makes the
// table expect exactly 7 bytes.
int32_t msg_crew_action(uint8_t* out, int32_t action, int32_t target, int32_t token) {
  start(out, 7, MSG_CREW_SQUAD);
  out[3] = 1;
  out[4] = (uint8_t)action;
  out[5] = (uint8_t)target;
  out[6] = (uint8_t)token;
  return 7;
}
