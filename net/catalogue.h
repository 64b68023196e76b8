// The server's text catalogue: 2686 numbered texts, sent at every login in the player's
// language. Catalogue text N is the zero-terminated text in slot N; slots 0..791 are the radio
// lines, whose numbers are also the numbers of the radio voice clips.
//
// The catalogue arrives as one head message (129) and any number of part messages (132)
// carrying packed bytes; once all announced bytes are in, they are unpacked (the program's LZ),
// every record is checked against its slot's limit, and only then are all slots written at
// once. A refused catalogue changes no slot.
#pragma once
#include <cstdint>

enum {
  CATALOG_SLOTS = 2686,
  CATALOG_SLOT_UNITS = 512,          // one slot: at most 511 units and the terminating zero
  CATALOG_PACKED_MAX = 0x30000,      // 196608 packed bytes at most
  CATALOG_UNPACKED_MAX = 0x80000,    // 524288 unpacked bytes at most
  CATALOG_HEAD_SIZE = 20,            // the head's own size field must say this
  CATALOG_HEAD_PAYLOAD_AT = 21,      // where a head's first packed bytes begin
  CATALOG_PART_PAYLOAD_AT = 3,       // where a part's packed bytes begin
  CATALOG_LIMIT_BUILTIN = 255,       // a data-file limit meaning: see the built-in exceptions
  CATALOG_EXCEPTIONS = 9,
  MSG_CATALOGUE_HEAD = 129,
  MSG_CATALOGUE_PART = 132,
};
// Bit 31 of the catalogue's flags: the language may be switched while online.
constexpr uint32_t CATALOG_FLAG_LANGUAGE_ONLINE = 0x80000000u;

extern char16_t catalog_text[CATALOG_SLOTS][CATALOG_SLOT_UNITS];
// The flags word of the installed catalogue (kept whole; bit 31 is the only one read).
extern uint32_t catalog_flags;

// The unit after a count of cells: the catalogue text of the slot (the server's plural) for any
// count but one, which takes the language block's singular unit.
const char16_t* catalog_cells_unit(int32_t count, int32_t slot);
// The unit in a slot after a whole count of an amount ("1 part", "5 parts"; "2 детали"): when
// the slot says an amount kind's unit as the game's own catalogue does, its form for the count
// in the interface language's plural rule, else the slot's text as the server wrote it. "" for
// a bad slot.
const char16_t* catalog_count_unit(int32_t slot, int64_t count);
// The same after an amount given in tenths, which may be shown with a fraction ("0.8 fuel").
const char16_t* catalog_tenths_unit(int32_t slot, int64_t tenths);
// A slot whose text goes on after the unit of a count (" supplies. Raise the depot for more."):
// when it starts with an amount kind's unit as the game's own catalogue says it, that unit's form
// for the count, with *rest set to what follows the unit; otherwise "" with *rest the slot's
// whole text (a bad slot: both ""). Written one after the other they read as the slot would.
const char16_t* catalog_count_lead(int32_t slot, int64_t count, const char16_t** rest);
// The greatest length of a slot's text: the static data file's limit, or for a limit of 255 the
// built-in exception table (a 255 slot not in the table allows no text). 0 for a bad slot.
int32_t catalog_slot_max(int32_t slot);
// Unpacks, checks and installs the complete packed catalogue; 1 installed, 0 refused.
int32_t catalog_install();
// Forgets a reception in progress (a new connection starts clean).
void catalog_reception_reset();
// Forgets the installed catalogue and any reception (start-up state).
void catalog_reset();
