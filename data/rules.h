// The rules table: 3079 server-tunable game numbers, loaded from the static data file, updated
// by the server, and read by index in every game module. A few entries only take values in
// their range; eight sections are tracked until the server has sent them whole.
#pragma once
#include <cstdint>

enum { RULES_COUNT = 3079 };

extern int32_t data_rules[RULES_COUNT];

// The eight tracked sections, in this order: 303..501 (gate 303), 544..606 (gate 544),
// 607..612 (gate 607), 633..1021 (no gate), 1060..1088 (gate 1060), 1089..1092 (gate 1089),
// 1093..1095 (gate 1093), 1096..1107 (gate 1096).
enum {
  RULES_SECTION_BATTLE_CONST = 0,
  RULES_SECTION_COMBAT_CONST = 1,
  RULES_SECTION_BATTLE_OPTIONS = 2,
  RULES_SECTION_UNGATED = 3,
  RULES_SECTION_SIGHT = 4,
  RULES_SECTION_ITEM = 5,
  RULES_SECTION_WORLD = 6,
  RULES_SECTION_TERRAIN = 7,
  RULES_SECTION_COUNT = 8
};

// One byte per rules entry: 1 once the server has sent that entry (only the entries of the
// tracked sections are ever marked).
extern uint8_t data_rules_received[RULES_COUNT];
// One switch per tracked section: 1 when the section's gate entry is 1 (always for the section
// without a gate) and every entry of the section has been received.
extern uint8_t data_switch_flags[RULES_SECTION_COUNT];

// First entry, one past the last entry and the gate entry (-1: none) of a tracked section.
struct RulesSection {
  int32_t first;
  int32_t end;
  int32_t gate;
};
extern const RulesSection data_rules_sections[RULES_SECTION_COUNT];

// Stores count little-endian 32-bit values from bytes into the table from index first, entry by
// entry; an entry with a range keeps its old value when the new one is outside it. Then the
// item rows are derived again. Values that would fall outside the table are not stored.
void data_rules_set(int32_t first, const uint8_t* bytes, int32_t count);
// Marks the entries [first, first + count) of each tracked section as received and recomputes
// the eight switches.
void data_rules_mark_received(int32_t first, int32_t count);
// Clears every received mark and every switch (the server is about to send the whole table).
void data_rules_clear_received();
// 1 when the value may be stored at that index (the per-entry ranges).
int32_t data_rules_accepts(int32_t index, int32_t value);

// The three world values, entries 1093 + i (i = 0..2; 0 for any other i).
int32_t data_rules_world(int32_t i);
// 1 when the server's item records for the shop rows 40..53 are in force (entry 1543 is 1).
int32_t data_shop_rows_on();
