// The outgoing message table: every builder's bytes read back through the table's own fields
// (offset and size by name), every byte outside the named fields zero, the length rule of each
// form, and net_send refusing what the table does not allow.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/log.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/pump.h"

namespace {

// Checks outgoing messages against the table that describes them. The first test runs each listed
// builder into a dirty buffer, finds the form by type and sub, and compares the bytes at the
// places the table gives with values encoded independently by the small helpers here. The second
// probes the length limits with zero-filled messages and then checks the table's own rules for
// every form. The last confirms that net_send applies the table, using the global capture switch
// and counter, which it must set before sending and switch off afterwards.
std::string le(uint64_t v, int n) {
  std::string s;
  // Least significant byte first: le(500, 2) gives F4 01.
  for (int i = 0; i < n; i++) s += (char)((v >> (8 * i)) & 0xFF);
  return s;
}
// Writes exactly n 16-bit units, filling with zeros after the text and cutting a longer one. The
// 8-unit nick in 11 units becomes 22 bytes, the last 6 of them zero.
std::string units(const std::u16string& t, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; i++) s += le(i < t.size() ? t[i] : 0, 2);
  return s;
}
// Consecutive byte values: bytes(10, 1) is 1 to 10, the same as the levels array below.
std::string bytes(int n, int first) {
  std::string s;
  for (int i = 0; i < n; i++) s += (char)(first + i);
  return s;
}

// One expected field, found by its exact name in the table. A literal such as "\x00" would become
// an empty string here, so arguments that are zero are left out of the lists and caught by the
// check that unnamed bytes are zero.
struct Want {
  const char* field;
  std::string value;
};

struct Case {
  // A sub of -1 is passed where the case does not pick a form by sub; the card deck needs 0 or 1
  // to tell its two forms apart.
  int type, sub;
  // Writes the whole message into the buffer and returns its length in bytes.
  std::function<int32_t(uint8_t*)> build;
  // An empty list is a real expectation: everything after the three head bytes must be zero.
  std::vector<Want> fields;
};

// Returns a pointer into the form's own field array, or null when the name is missing, so a
// renamed table field makes the test fail instead of going unchecked.
const NetOutField* field_named(const NetOutForm* f, const char* name) {
  for (int32_t i = 0; i < f->field_count; i++)
    if (std::strcmp(f->fields[i].what, name) == 0) return &f->fields[i];
  return nullptr;
}

TEST(OutgoingTable, EveryBuilderWritesItsFormsFields) {
  // All eight bytes differ, so swapped halves or a wrong byte order cannot pass.
  const uint32_t key[2] = {0x89ABCDEFu, 0x01234567u};
  // Each byte is its index plus one, which shows where it came from: in the ship state message,
  // index 29 must arrive as 0x1e, 30 as 0x1f and 31 as 0x20, with no flag bits added.
  const uint8_t summary[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                               17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
  const uint8_t code[12] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L'};
  const uint8_t token[8] = {9, 8, 7, 6, 5, 4, 3, 2};
  const uint8_t ids[6] = {1, 2, 3, 255, 255, 255};
  // The rest is zero, so the expected string is made with an explicit length of 36; otherwise it
  // would end after the third byte.
  const uint8_t counts[36] = {1, 2, 3};
  const uint8_t soldier[3] = {7, 8, 9};
  const int32_t values[4] = {-1, 2, -3, 4};
  // In the order of the expected fields below, from second currency to fuel. 70000 does not fit in
  // 16 bits, so money cut to two bytes would read 4464 and fail.
  const int32_t report[9] = {5000, 0x55, 3, 12, 70000, 600, 700, 80, 90};
  const uint8_t levels[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Paired by index with the seconds below: slot 0 is 4 and 100, slot 1 is 7 and 200.
  const uint8_t slot_bytes[2] = {4, 7};
  const uint32_t slot_seconds[2] = {100, 200};
  const uint16_t recovery[7] = {1, 2, 3, 4, 5, 6, 7};
  // The Cyrillic letters have a nonzero high byte, so a builder that kept just the low byte of
  // each unit would be noticed.
  const std::u16string nick = u"Стрелок7";
  const std::u16string text = u"привет";
  // The builders capture the arrays above by reference, so those must outlive the loop. Arguments
  // have distinct values where possible, to expose swapped fields. The partner payload shows
  // padding: 6 letters and 18 zeros make a field of 24 bytes.
  const std::vector<Case> cases = {
      {MSG_LOGIN, -1, [&](uint8_t* m) { return msg_login(m, key, nick.c_str(), 1, 1); },
       {{"protocol 13", le(13, 4)}, {"key low", le(key[0], 4)}, {"key high", le(key[1], 4)},
        {"nick", units(nick, 11)}, {"language", "\x01"}, {"create the account", "\x01"}}},
      {MSG_SET_PASSWORD_BY_CODE, -1, [&](uint8_t* m) { return msg_set_password_by_code(m, key, nick.c_str(), 1, code); },
       {{"key low", le(key[0], 4)}, {"key high", le(key[1], 4)}, {"nick", units(nick, 11)}, {"language", "\x01"},
        {"code", "ABCDEFGHIJKL"}, {"protocol 13", le(13, 4)}}},
      {MSG_SHIP_STATE, -1, [&](uint8_t* m) { return msg_ship_state(m, -5, 7, summary); },
       {{"cell x", le((uint32_t)-5, 4)}, {"cell y", le(7, 4)}, {"squad summary", std::string((const char*)summary, 29)},
        {"selected members | 0x80", "\x1e"}, {"summary byte 30 | boost 0x40 | step mark 0x20", "\x1f"},
        {"summary byte 31", "\x20"}}},
      {MSG_WORLD_BATTLE_RESULT, -1, [&](uint8_t* m) { return msg_world_battle_result(m, 1, -2, summary); },
       {{"cell x", le(1, 4)}, {"cell y", le((uint32_t)-2, 4)}, {"squad summary", std::string((const char*)summary, 32)}}},
      {MSG_SELECT_OBJECT, -1, [&](uint8_t* m) { return msg_select_object(m, 0x01020304, 9); },
       {{"id", le(0x01020304, 4)}, {"value", "\x09"}}},
      {MSG_DUEL_ANSWER, -1, [&](uint8_t* m) { return msg_byte(m, MSG_DUEL_ANSWER, 2); }, {{"answer", "\x02"}}},
      {MSG_DUEL_RELAY, -1, [&](uint8_t* m) { return msg_payload(m, MSG_DUEL_RELAY, (const uint8_t*)"\x05zz", 3); },
       {{"duel sub-kind", "\x05"}, {"payload", "zz"}}},
      {MSG_SITE_LEVEL_UP, -1, [&](uint8_t* m) { return msg_site_level_up(m, 3, 4, 5, 6); },
       {{"cell x", le(3, 4)}, {"cell y", le(4, 4)}, {"requested level", "\x05"}, {"base building 0 level", "\x06"}}},
      {MSG_CHAT_SAY, -1, [&](uint8_t* m) { return msg_chat_say(m, text.c_str(), 6); }, {{"text units", units(text, 6)}}},
      {MSG_PLAYER_ACTION, -1, [&](uint8_t* m) { return msg_three_bytes(m, MSG_PLAYER_ACTION, 30, 4, 0); },
       {{"action", "\x1e"}, {"a", "\x04"}}},
      {MSG_BASE_REPORT, -1,
       [&](uint8_t* m) { return msg_base_report(m, report, levels, slot_bytes, slot_seconds, recovery); },
       {{"second currency", le(5000, 4)}, {"airship word bits", "\x55"}, {"airship type", "\x03"},
        {"player level", le(12, 2)}, {"money", le(70000, 4)}, {"parts", le(600, 2)}, {"world resource", le(700, 2)},
        {"third currency", le(80, 2)}, {"fuel", le(90, 2)}, {"building levels 0..9", bytes(10, 1)},
        {"slot 0 byte", "\x04"}, {"slot 0 seconds left", le(100, 4)}, {"slot 1 byte", "\x07"},
        {"slot 1 seconds left", le(200, 4)}, {"recovery times 0..6", le(1, 2) + le(2, 2) + le(3, 2) + le(4, 2) +
                                                                    le(5, 2) + le(6, 2) + le(7, 2)}}},
      {MSG_SQUAD_STATS, -1, [&](uint8_t* m) { return msg_squad_stats(m, counts); },
       {{"item counts", std::string((const char*)counts, 36)}}},
      {MSG_DELETE_ACCOUNT, -1, [&](uint8_t* m) { return msg_delete_account(m, nick.c_str()); }, {{"nick", units(nick, 11)}}},
      {MSG_GROUP_REQUEST, -1, [&](uint8_t* m) { return msg_group_request(m, 2, 99, u"Альфа"); },
       {{"sub", "\x02"}, {"value", le(99, 4)}, {"name", units(u"Альфа", 11)}}},
      {MSG_CHAT_TO, -1, [&](uint8_t* m) { return msg_chat_to(m, 3, nick.c_str(), text.c_str(), 6); },
       {{"channel", "\x03"}, {"nick", units(nick, 11)}, {"text units", units(text, 6)}}},
      {MSG_SMALL_GROUP_COMMAND, -1, [&](uint8_t* m) { return msg_small_group_command(m, 7, 0, -1, 2); },
       {{"sub", "\x07"}, {"cell x", le((uint32_t)-1, 4)}, {"cell y", le(2, 4)}}},
      {MSG_PARTNER_COMMAND, -1, [&](uint8_t* m) { return msg_partner_command(m, 4, 0, (const uint8_t*)"abcdef", 6); },
       {{"sub", "\x04"}, {"payload", std::string("abcdef") + std::string(18, '\0')}}},
      {MSG_SPECIAL_MISSION, -1, [&](uint8_t* m) { return msg_two_bytes(m, MSG_SPECIAL_MISSION, 2, 5); },
       {{"sub: 1 request, 2 trial passed, 3 trial failed", "\x02"}, {"roster row", "\x05"}}},
      {MSG_AIR_COMMAND, 5, [&](uint8_t* m) { return msg_payload(m, MSG_AIR_COMMAND, (const uint8_t*)"\x05\x03", 2); },
       {{"sub", "\x05"}, {"value", "\x03"}}},
      {MSG_SHOP, -1, [&](uint8_t* m) { return msg_shop(m, 1, 2, 3, 500, 6, 7); },
       {{"sub", "\x01"}, {"a", "\x02"}, {"b", "\x03"}, {"count", le(500, 2)}, {"value 1", le(6, 4)}, {"value 2", le(7, 4)}}},
      {MSG_LIST_ACTION, -1, [&](uint8_t* m) { return msg_list_action(m, 1, 4); }, {{"action", "\x01"}, {"value", le(4, 4)}}},
      {MSG_GROUP_COMMAND, -1, [&](uint8_t* m) { return msg_group_command(m, 16, 3, u"Клан", 1, 2, 3); },
       {{"sub", "\x10"}, {"value", le(3, 4)}, {"text", units(u"Клан", 11)}, {"emblem colour 1", "\x01"},
        {"emblem colour 2", "\x02"}, {"third emblem value", "\x03"}}},
      {MSG_WORLD_ACTION, -1, [&](uint8_t* m) { return msg_world_action(m, 3, 10, -10, 1, 0x1234, 2, 0xCAFEBABE); },
       {{"sub", "\x03"}, {"cell x", le(10, 4)}, {"cell y", le((uint32_t)-10, 4)}, {"b12", "\x01"}, {"w13", le(0x1234, 2)},
        {"b15", "\x02"}, {"site session value", le(0xCAFEBABE, 4)}}},
      {MSG_NEW_CODE_REQUEST, -1, [&](uint8_t* m) { return msg_new_code_request(m); }, {}},
      {MSG_STATUS, -1, [&](uint8_t* m) { return msg_status(m, 1, 2, 3, 4, 5); },
       {{"kind", "\x01"}, {"first", le(2, 4)}, {"second", le(3, 4)}, {"third", le(4, 4)}, {"squad size 1..8", "\x05"}}},
      {MSG_BUILDING_ACTION, -1, [&](uint8_t* m) { return msg_two_bytes(m, MSG_BUILDING_ACTION, 0, 1); }, {{"b", "\x01"}}},
      {MSG_PRODUCTION_ORDER, -1, [&](uint8_t* m) { return msg_production_order(m, 1, 2, 3); },
       {{"cell x", le(1, 4)}, {"cell y", le(2, 4)}, {"level", "\x03"}}},
      {MSG_ADMIN_LIST, -1, [&](uint8_t* m) { return msg_admin_list(m, 6, 1234); }, {{"action", "\x06"}, {"value", le(1234, 4)}}},
      {MSG_OBJECT_ACTION, -1, [&](uint8_t* m) { return msg_object_action(m, 1, 2, 3, values); },
       {{"a", "\x01"}, {"b", "\x02"}, {"c", "\x03"}, {"value 1", le((uint32_t)-1, 4)}, {"value 2", le(2, 4)},
        {"value 3", le((uint32_t)-3, 4)}, {"value 4", le(4, 4)}}},
      {MSG_MODULE_BUY, -1, [&](uint8_t* m) { return msg_three_bytes(m, MSG_MODULE_BUY, 2, 0, 3); },
       {{"sub", "\x02"}, {"b", "\x03"}}},
      {MSG_ENCOUNTER_QUERY, -1, [&](uint8_t* m) { return msg_encounter_query(m, 2, 5, 6); },
       {{"kind", "\x02"}, {"cell x", le(5, 4)}, {"cell y", le(6, 4)}}},
      {MSG_MOVE_SHIP, -1, [&](uint8_t* m) { return msg_move_ship(m, -7, 8); },
       {{"cell x", le((uint32_t)-7, 4)}, {"cell y", le(8, 4)}}},
      {MSG_SKILL_POINT, -1, [&](uint8_t* m) { return msg_skill_point(m, 1, 2, 13, token, 0xAABBCCDD); },
       {{"kind", "\x01"}, {"roster row", "\x02"}, {"stat", "\x0d"}, {"token", std::string((const char*)token, 8)},
        {"tick + counter", le(0xAABBCCDD, 4)}}},
      {MSG_ENCOUNTER_START, -1, [&](uint8_t* m) { return msg_encounter_start(m, 17, 1, 2, 0x00ABCDEF, 0x0F, 1); },
       {{"kind", "\x11"}, {"cell x", le(1, 4)}, {"cell y", le(2, 4)}, {"extra", le(0x00ABCDEF, 4)},
        {"selected members", "\x0f"}, {"flags", "\x01"}}},
      {MSG_WORLD_EVENT_REPORT, -1, [&](uint8_t* m) { return msg_world_event_report(m, token, 77, 5); },
       {{"token", std::string((const char*)token, 8)}, {"value", le(77, 4)}, {"byte", "\x05"}}},
      {MSG_EVENT_PANEL, -1, [&](uint8_t* m) { return msg_event_panel(m, 1, 2, 3); },
       {{"sub", "\x01"}, {"first", le(2, 4)}, {"second", le(3, 4)}}},
      {MSG_COOP_REQUEST, -1, [&](uint8_t* m) { return msg_coop_request(m, 1, 0x11223344, 2, soldier); },
       {{"sub", "\x01"}, {"event id", le(0x11223344, 4)}, {"slot", "\x02"}, {"soldier bytes", "\x07\x08\x09"}}},
      {MSG_COOP_DATA, -1, [&](uint8_t* m) { return msg_coop_data(m, 4, (const uint8_t*)"xyz", 3); },
       {{"kind", "\x04"}, {"payload", "xyz"}}},
      {MSG_WORLD_EVENT_REPLY, -1, [&](uint8_t* m) { return msg_world_event_reply(m, 1, 0xDEADBEEF); },
       {{"answer", "\x01"}, {"event id", le(0xDEADBEEF, 4)}}},
      {MSG_BUILDING_UPGRADE, -1, [&](uint8_t* m) { return msg_building_upgrade(m, 1, 2, 3); },
       {{"cell x", le(1, 4)}, {"cell y", le(2, 4)}, {"level", "\x03"}}},
      {MSG_CELL_ACTION, -1, [&](uint8_t* m) { return msg_cell_action(m, 11, 1, 2, -4, 5); },
       {{"sub", "\x0b"}, {"value", "\x01"}, {"outpost index", "\x02"}, {"a", le((uint32_t)-4, 4)}, {"b", le(5, 4)}}},
      {MSG_ITEM_BUY, -1, [&](uint8_t* m) { return msg_three_bytes(m, MSG_PERK_REQUEST, 0, 3, 9); },
       {{"a", "\x03"}, {"b", "\x09"}}},
      {MSG_SET_LANGUAGE, -1, [&](uint8_t* m) { return msg_byte(m, MSG_SET_LANGUAGE, 1); }, {{"status", "\x01"}}},
      {MSG_PANEL_COMMAND, -1, [&](uint8_t* m) { return msg_two_bytes(m, MSG_PANEL_COMMAND, 1, 1); },
       {{"a", "\x01"}, {"b", "\x01"}}},
      {MSG_CARD_DECK, 0, [&](uint8_t* m) { return msg_byte(m, MSG_CARD_DECK, 0); }, {}},
      {MSG_CARD_DECK, 1, [&](uint8_t* m) { return msg_card_deck_active(m, ids); },
       {{"sub 1", "\x01"}, {"active card ids", std::string((const char*)ids, 6)}}},
  };
  for (const Case& c : cases) {
    const NetOutForm* form = net_out_form(c.type, c.sub);
    // The form is used right below, so a missing one ends the whole test, including the cases
    // still to come.
    ASSERT_NE(form, nullptr) << "type " << c.type;
    // Must hold the longest message built by the cases; the builders get no buffer size.
    uint8_t m[400];
    // The filler is nonzero so that a byte the builder forgot to write cannot pass as a zero.
    std::memset(m, 0xEE, sizeof m);
    int32_t n = c.build(m);
    std::string where = std::string(form->name) + " (" + std::to_string(c.type) + ")";
    // The first two bytes carry the total length, low byte first. Six chat units give 3 + 2 * 6 =
    // 15, so the bytes are 15 and 0.
    EXPECT_EQ(m[0] | (m[1] << 8), n) << where;
    EXPECT_EQ(m[2], c.type) << where;
    EXPECT_EQ(net_out_allowed(m, n), 1) << where;
    // Every expected field at the table's place; every byte outside them zero.
    std::vector<bool> named((size_t)n, false);
    // The length and type bytes were compared above and are not in the field lists.
    named[0] = named[1] = named[2] = true;
    for (const Want& w : c.fields) {
      const NetOutField* f = field_named(form, w.field);
      ASSERT_NE(f, nullptr) << where << ": no field \"" << w.field << "\"";
      // A size of 0 in the table leaves the length to the message, so it is taken from the
      // expected value. Any other size must match that value exactly.
      size_t size = f->bytes ? f->bytes : w.value.size();
      ASSERT_EQ(size, w.value.size()) << where << ": " << w.field;
      // Must come before the comparison and the marking: both use offsets up to at + size, and
      // named has just n elements.
      ASSERT_LE(f->at + size, (size_t)n) << where << ": " << w.field;
      // Built with an explicit length, so zeros inside a field are compared too.
      EXPECT_EQ(std::string((const char*)m + f->at, size), w.value) << where << ": " << w.field;
      for (size_t i = 0; i < size; i++) named[f->at + i] = true;
    }
    for (int32_t i = 0; i < n; i++)
      if (!named[(size_t)i]) { EXPECT_EQ(m[i], 0) << where << ": byte " << i; }
  }
}

TEST(OutgoingTable, LengthRulesOfTheForms) {
  // Makes a zero-filled message whose head always agrees with its length, so a refusal comes from
  // the form's rule. The length must be at least 3, since the head is written without a check.
  auto allowed = [](int type, int length, int sub = 0) {
    std::string m(length, '\0');
    m[0] = (char)(length & 0xFF);
    // The longest upload, 1655 + 6 * 9558 = 59003, is 0xE67B: 7B goes in byte 0 and E6 here.
    m[1] = (char)(length >> 8);
    m[2] = (char)type;
    // A message of 3 bytes has no room for a sub.
    if (length > 3) m[3] = (char)sub;
    return net_out_allowed((const uint8_t*)m.data(), length);
  };
  // Chat: 80 units at most, whole units only; to a nick 28 + 2n.
  EXPECT_EQ(allowed(MSG_CHAT_SAY, 163), 1);
  // 165 is 3 + 2 * 81, one unit too many.
  EXPECT_EQ(allowed(MSG_CHAT_SAY, 165), 0);
  EXPECT_EQ(allowed(MSG_CHAT_SAY, 164), 0);
  EXPECT_EQ(allowed(MSG_CHAT_TO, 188), 1);
  // 190 is 28 + 2 * 81, again one unit over.
  EXPECT_EQ(allowed(MSG_CHAT_TO, 190), 0);
  // The profile upload: 1655 + 6n up to 9558 entries.
  EXPECT_EQ(allowed(MSG_PROFILE_UPLOAD, 1655 + 6 * 9558), 1);
  EXPECT_EQ(allowed(MSG_PROFILE_UPLOAD, 1655 + 6 * 9558 + 6), 0);
  // One byte more than the empty upload is not a whole entry of 6.
  EXPECT_EQ(allowed(MSG_PROFILE_UPLOAD, 1656), 0);
  // Owned cells: 1..500 pairs.
  EXPECT_EQ(allowed(MSG_OWNED_CELLS, 5 + 4 * 500), 1);
  // 5 bytes would be zero pairs; the shortest list is 5 + 4 = 9.
  EXPECT_EQ(allowed(MSG_OWNED_CELLS, 5), 0);
  // Forms chosen by their sub: the crew fight's squad (9 + 8n, n = 1..7) and action (7).
  EXPECT_EQ(allowed(MSG_CREW_SQUAD, 65, 0), 1);
  // 73 is 9 + 8 * 8, an eighth member, while 65 is the full seven.
  EXPECT_EQ(allowed(MSG_CREW_SQUAD, 73, 0), 0);
  EXPECT_EQ(allowed(MSG_CREW_SQUAD, 7, 1), 1);
  // The length that sub 1 accepts is refused here, because a squad starts at 9 + 8 = 17.
  EXPECT_EQ(allowed(MSG_CREW_SQUAD, 7, 0), 0);
  // The race's short forms, its state and its result.
  EXPECT_EQ(allowed(MSG_RACE, 12, 1), 1);
  EXPECT_EQ(allowed(MSG_RACE, 14, 8), 1);
  EXPECT_EQ(allowed(MSG_RACE, 28, 5), 1);
  // 12 is right for sub 1 but not for sub 5, so the sub has to choose the form before the length
  // is judged.
  EXPECT_EQ(allowed(MSG_RACE, 12, 5), 0);
  EXPECT_EQ(allowed(MSG_RACE, 34, 2), 1);
  EXPECT_EQ(allowed(MSG_RACE, 35, 2), 0);
  EXPECT_EQ(allowed(MSG_RACE, 28, 2), 1);  // a result whose trace overflowed goes without it
  // The air combat: its subs' own lengths; an unknown sub goes nowhere.
  EXPECT_EQ(allowed(MSG_AIR_COMMAND, 12, 6), 1);
  EXPECT_EQ(allowed(MSG_AIR_COMMAND, 20, 8), 1);
  EXPECT_EQ(allowed(MSG_AIR_COMMAND, 21, 8), 0);
  EXPECT_EQ(allowed(MSG_AIR_COMMAND, 5, 3), 0);
  // A type the client never sends, and a head that disagrees with the length.
  EXPECT_EQ(allowed(250, 4), 0);
  // The head says 7 while 6 bytes are passed. It is written by hand because the lambda cannot make
  // the two disagree.
  uint8_t bad[6] = {7, 0, MSG_PLAYER_ACTION, 1, 2, 3};
  EXPECT_EQ(net_out_allowed(bad, 6), 0);
  // Every form's rule is consistent.
  for (int32_t i = 0; i < net_out_form_count; i++) {
    const NetOutForm& f = net_out_forms[i];
    EXPECT_LE(f.min_length, f.max_length) << f.name;
    EXPECT_GE(f.min_length, 3) << f.name;
    // A step of 0 means one fixed length. Otherwise the longest length must be reachable in whole
    // steps: the crew squad runs from 17 to 65 by 8, and 48 divides evenly.
    if (f.step == 0) EXPECT_EQ(f.min_length, f.max_length) << f.name;
    else EXPECT_EQ((f.max_length - f.min_length) % f.step, 0) << f.name;
    // Measured against the longest length, since a field may lie in a part that shorter messages
    // lack. For a field of size 0 this checks just where it starts.
    for (int32_t k = 0; k < f.field_count; k++) EXPECT_LE(f.fields[k].at + f.fields[k].bytes, f.max_length) << f.name;
  }
}

TEST(OutgoingTable, NetSendRefusesWhatTheTableDoesNotAllow) {
  net_test_capture = 1;
  // The counter is global, so it is cleared to count this test's sends alone.
  net_test_sent_count = 0;
  // The head correctly says 8, so the refusal can only come from the form: this type takes 6
  // bytes, as the accepted message below shows.
  uint8_t m[8] = {8, 0, MSG_PLAYER_ACTION, 1, 2, 3, 0, 0};
  EXPECT_EQ(net_send(m, 8), 0);
  EXPECT_EQ(net_test_sent_count, 0);
  uint8_t ok[6];
  // The builder runs while the arguments are evaluated, so the buffer is filled before net_send
  // reads it.
  EXPECT_EQ(net_send(ok, msg_three_bytes(ok, MSG_PLAYER_ACTION, 1, 2, 3)), 1);
  EXPECT_EQ(net_test_sent_count, 1);
  // Capture is global too, and left on it would affect whatever test runs next.
  net_test_capture = 0;
}

}  // namespace
