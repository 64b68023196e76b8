// Class abilities and perks: the ranges and charges of the class abilities, the perk records
// the server keeps in the rules table, the perk actions of order slot 13 and of a click in perk
// mode, the perk upkeep at each side's turn, the cover that perks give, and the hack of kind 25.
// Perks count only in world battles against machines.
#pragma once
#include <cstdint>

struct Unit;

enum {
  PERK_COUNT = 16,     // perk ids 1..16; 0 none
  PERK_FIELDS = 14,    // values of one perk record
  PERK_SMOKE_MAX = 8,  // smoke zones on the map at once
  PERK_ITEMS = 10,     // the item ids that count as perk items
};

// Where the rules table keeps the perks: the switch of the perk system, the ten perk item ids,
// the switch of the perk values, and the records (perks 1..7 at 2356 + 14 x perk, perks 8..16 at
// 2365 + 14 x perk, field 0..13 added). The hero rows (2607 + 5 x hero) follow the last record.
enum {
  RULE_PERKS_ON = 2358,
  RULE_PERK_ITEMS = 2360,
  RULE_PERK_VALUES_ON = 2476,
  RULE_PERK_BASE_LOW = 2356,   // perks 1..7
  RULE_PERK_BASE_HIGH = 2365,  // perks 8..16
};

// A smoke zone a perk-4 soldier laid: its cell and the turns it still lasts.
struct SmokeZone {
  int32_t x, y;
  int32_t turns;
};
// The zones in use are the first battle_smoke_zones (battle.h) of these.
extern SmokeZone battle_smoke[PERK_SMOKE_MAX];
// The player's stock of each perk (index = perk id); a used perk action takes one.
extern int32_t unit_perk_stock[PERK_COUNT + 1];
// Which perk raised the last cover term (1 perk 1, 2 perk 4, 0 none), for the target panel.
extern int32_t unit_perk_cover_applied;

// The hack's marks, kept with the side turns, which count the turns down and give the machine
// back: the machine fights on side 0, and for how many more turns.
extern uint8_t unit_hacked[40];
extern uint8_t unit_hacked_turns[40];

// Clears the smoke zones (battle start).
void battle_perks_reset();

// ---- the perk records ----
// Rules entry 2358 is 1.
int32_t unit_perks_enabled();
// Field 0..13 of perk 1..16 (0 for other ids or fields). Field 0 is 1 for a perk with an action
// of its own, 1..4 its values, 5 the range of its action, 13 the unit kind the perk belongs to.
int32_t unit_perk_param(int32_t perk, int32_t field);
// The unit's perk id 0..16: 0 for machines, other sides, outside world battles, in duels, against
// given enemies and while the bonus slots do not count.
int32_t unit_perk_id(const Unit* u);
// The field when the unit has that perk, its kind is the perk's kind and perk values count.
int32_t unit_perk_value(const Unit* u, int32_t perk, int32_t field);
// The perk of the selected unit (0 when the selection is not a valid slot).
int32_t unit_selected_perk();
// The weapon or the second item is one of the ten perk items.
int32_t unit_has_perk_item(const Unit* u);
// The perk's name, and its description with its values written in (mobility in cells, ",5" for
// a half); returns the end of the text written (at most end - 1 units and the end mark).
const char16_t* unit_perk_name(int32_t perk);
char16_t* unit_perk_text(char16_t* dst, char16_t* end, int32_t perk);

// ---- ranges and charges of the class abilities ----
// Squared cells of the ability throw of kind 18 and of the deployment of kinds 19 and 20.
int32_t unit_ability_throw_range2(const Unit* u);
int32_t unit_deploy_range2(const Unit* u);
// The hack range of kind 25 in cells.
int32_t unit_hack_range(const Unit* u);
// Charges the perks add at the battle's set-up.
int32_t unit_perk_extra_charges(const Unit* u);
// What an owner's perks give the drone or turret it deploys (accuracy, mobility, hit points).
void unit_perk_deploy_traits(const Unit* owner, Unit* unit);

// ---- perk actions ----
// The unit's facing turns its front toward (x, y).
int32_t unit_in_front(const Unit* u, int32_t x, int32_t y);
// (x, y) lies within the selected unit's perk range: radius 1 is the eight neighbours, a larger
// radius a squared distance of at most radius squared.
int32_t unit_in_perk_range(int32_t slot, int32_t x, int32_t y);
// The selected unit has a perk action ready and an action point to use it.
int32_t unit_perk_action_ready();
// Order slot 13: sprint and extra barrage act at once, the others arm perk mode (6).
void unit_perk_action();
// A click on (x, y) in perk mode.
void unit_perk_action_at(int32_t x, int32_t y);
// The perk action of the unit in slot was used: not ready again, one taken from the stock.
void unit_perk_used(int32_t slot);
// The perk upkeep at the start of a side's turn (smoke, sprint recovery, perk-1 facing).
void battle_perk_turn(int32_t side);
// (x, y) lies within the smoke radius of a zone.
int32_t bmap_in_smoke(int32_t x, int32_t y);
// The cover term after perks 1 and 4 for a shooter at (x, y) against the target on (tx, ty).
int32_t unit_perk_cover(int32_t shooter, int32_t x, int32_t y, int32_t target, int32_t tx, int32_t ty, int32_t term);

// ---- the hack of kind 25 ----
// Tries to take the machine over; the chance is unit_hack_chance (unit.h), at most 95.
void unit_hack(int32_t s, int32_t t);
// An incendiary ability throw sets the units around the blast burning (perk 11).
void unit_ability_throw_fire(int32_t slot, int32_t x, int32_t y);
