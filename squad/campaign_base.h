// The offline campaign's base screen: the left column with the money, the five base upgrades
// and the three weapons of the shop; the right column with the next level's briefing, the three
// contract cards and free play; the running campaign events as chips across the top; the squad
// in the hangar between the columns. The screen keeps no state of its own: it reads and changes
// the campaign globals of the squad and starts the next battle.
#pragma once
#include <cstdint>

enum {
  BASE_UPGRADE_TOP_LEVEL = 3,
  BASE_COLUMN_WIDTH = 470,     // each side column, interface units
  BASE_EXPECTED_KINDS = 6,     // machine kinds the briefing names at most
  BASE_LINE_UNITS = 320,       // room of the lines the screen builds
};

// Money and parts the next level of upgrade i costs (event 6 cuts the money to three quarters).
int32_t base_upgrade_money_cost(int32_t i);
int32_t base_upgrade_parts_cost(int32_t i);
// Buys the next level of upgrade i offline (in the world: the building's upgrade). 1 when bought;
// 0 with nothing changed when the level is at the top or money or parts do not cover it.
int32_t base_buy_upgrade(int32_t i);
// Buys one weapon j (4..6) into the stash and saves. 1 when bought, 0 with nothing changed.
int32_t base_buy_weapon(int32_t j);
// One chip per running campaign event at (x, y) units; wrap is the right edge in units that
// starts a new row (0: the chips stack downward).
void base_event_chips(float x, float y, int32_t wrap);
// The machine kinds the next battle may field (at most six, then the "and more" text when the
// difficulty is above 4), joined by ", ", into out (BASE_LINE_UNITS units).
void base_expected_machines(char16_t* out);
// The lines of contract card k into title (the recruit title or the kind name), reward and the
// two event lines; each buffer holds BASE_LINE_UNITS units.
void base_offer_lines(int32_t k, char16_t* reward, char16_t* gain, char16_t* risk);
const char16_t* base_offer_title(int32_t k);
// The campaign event a contract of that mission kind grants when won (risks when lost).
int32_t base_offer_event(int32_t mission_kind, int32_t won);
// The name of an objective type as the briefing shows it.
const char16_t* base_objective_name(int32_t obj);
// The airship base of the world mode, which the screen hands over to while the world runs.
void base_airship_frame();
