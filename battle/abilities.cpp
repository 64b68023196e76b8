// Class abilities and perks: the perk records read from the rules table, the ranges and charges
// of the class abilities, the perk actions (sprint, revive, smoke, field heal, stun burst, extra
// barrage), the perk upkeep at the turn starts, the cover of perks 1 and 4 and the hack of kind 25.
#include "battle/abilities.h"

#include <cstring>

#include "app/app_main.h"
#include "app/settings.h"
#include "battle/actions.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/orders.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/net.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "ui/notify.h"

// The live zones fill the first battle_smoke_zones entries without gaps. perk_smoke appends at
// that index and battle_perk_turn closes a gap by moving the last zone into it.
SmokeZone battle_smoke[PERK_SMOKE_MAX];
// Indexed directly by perk number, so entry 0 stands for no perk.
int32_t unit_perk_stock[PERK_COUNT + 1];
// Which rule raised the cover in the latest unit_perk_cover call: 0 none, 1 the shield of perk 1,
// 2 smoke.
int32_t unit_perk_cover_applied = 0;
int32_t battle_smoke_zones = 0;

// Clamped at both ends, so a loop up to this count stays inside battle_units even if the stored
// count is negative or too large.
static int32_t slot_count() { return math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS)); }
static int32_t slot_valid(int32_t i) { return i >= 0 && i < slot_count(); }
static const char16_t* text_at(int32_t pos) { return data_text + pos; }
static Vec3 over(const Unit* u, float h) { return bmap_ground_point(u->pos_x, u->pos_z, h); }
static int32_t chebyshev(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  return math_imax(math_iabs(ax - bx), math_iabs(ay - by));
}
static void error_tone() { snd_tone(160.0f, 120.0f, 0.1f, 0.15f, 2); }
static void burst_at(const Unit* u, int32_t count, float r, float g, float b) {
  float at[3] = {u->pos_x, bmap_ground_height(u->pos_x, u->pos_z) + 1.0f, u->pos_z};
  fx_particles_spawn(at, count, 2.0f, 0.6f, 0.05f, r, g, b, 2.0f, 1.0f);
}
// The square of a range the server's records set, kept within the map's reach so that no value
// of theirs overflows.
static int32_t range_squared(int32_t r) {
  // The clamp must come before the multiplication: the largest result is 64 * 64 = 4096. The sign
  // is lost, so -3 gives 9 just as 3 does.
  r = math_imax(-64, math_imin(r, 64));
  return r * r;
}
static void face_cell(Unit* u, int32_t x, int32_t y) { unit_face_point(u, (float)x + 0.5f, (float)y + 0.5f); }

// Clears the smoke, the cover mark and the per-slot marks. The perk stock and the perk held by
// each slot are left as they are.
void battle_perks_reset() {
  std::memset(battle_smoke, 0, sizeof battle_smoke);
  battle_smoke_zones = 0;
  unit_perk_cover_applied = 0;
  // Each slot's perk marks: a primed perk, a sprint used and its recovery.
  std::memset(unit_perk_primed, 0, sizeof unit_perk_primed);
  std::memset(unit_perk_sprint, 0, sizeof unit_perk_sprint);
  std::memset(unit_perk_countdown, 0, sizeof unit_perk_countdown);
}

// ---- the perk records ----------------------------------------------------------------------

int32_t unit_perks_enabled() { return data_rules[RULE_PERKS_ON] == 1; }

// Perks 1 to 7 and the higher ones lie in two blocks of the rules table, but both are indexed by
// the full perk number: field 1 of perk 8 is at RULE_PERK_BASE_HIGH + PERK_FIELDS * 8 + 1. An
// out-of-range perk or field reads as 0, which callers take as no effect.
int32_t unit_perk_param(int32_t perk, int32_t field) {
  if (perk < 1 || perk > PERK_COUNT || field < 0 || field >= PERK_FIELDS) return 0;
  int32_t base = perk <= 7 ? RULE_PERK_BASE_LOW : RULE_PERK_BASE_HIGH;
  return data_rules[base + PERK_FIELDS * perk + field];
}

// A Unit pointer may point into the squad roster or into the battle's slots, and each has its own
// perk array. The address decides which one is read. Other sides, kinds that are not soldiers, a
// null unit and a stored number out of range all give 0.
int32_t unit_perk_id(const Unit* u) {
  if (!u || !unit_perks_enabled() || !battle_bonus_slots_on()) return 0;
  if (u->side != 0 || !unit_kind_is_soldier(u->kind)) return 0;
  int32_t perk = 0;
  if (u >= squad_roster && u < squad_roster + SQUAD_ROSTER_MAX) {
    perk = squad_perks[u - squad_roster];
  } else {
    int32_t slot = unit_index_of(u);
    if (slot < 0) return 0;
    perk = unit_slot_perk[slot];
  }
  return perk >= 1 && perk <= PERK_COUNT ? perk : 0;
}

// The value of a perk for a unit that really holds it, otherwise 0, so callers can add it without
// a test. Field 13 names the unit kind the perk belongs to, and a holder of another kind gets
// nothing.
int32_t unit_perk_value(const Unit* u, int32_t perk, int32_t field) {
  // The test perk < 1 is needed: unit_perk_id gives 0 for a null unit, so asking for perk 0 would
  // match it and go on to read u->kind.
  if (data_rules[RULE_PERK_VALUES_ON] != 1 || perk < 1 || unit_perk_id(u) != perk) return 0;
  if (u->kind != unit_perk_param(perk, 13)) return 0;
  return unit_perk_param(perk, field);
}

int32_t unit_selected_perk() {
  if (!slot_valid(battle_selected_unit)) return 0;
  return unit_perk_id(&battle_units[battle_selected_unit]);
}

int32_t unit_has_perk_item(const Unit* u) {
  for (int32_t i = 0; i < PERK_ITEMS; i++) {
    int32_t item = data_rules[RULE_PERK_ITEMS + i];
    // A negative item2 is skipped, so it cannot match a rules entry that holds the same negative
    // number.
    if (u->weapon == item || (u->item2 >= 0 && u->item2 == item)) return 1;
  }
  return 0;
}

// ---- ranges and charges --------------------------------------------------------------------

int32_t unit_ability_throw_range2(const Unit* u) {
  // The result is squared: 12 * 12 = 144 without the perk, and with a bonus of 2 it is 14 * 14 =
  // 196.
  return range_squared(unit_perk_value(u, 10, 1) + 12);
}

int32_t unit_deploy_range2(const Unit* u) {
  if (u->kind == 19) {
    int32_t a = unit_perk_value(u, 8, 1);
    // Without a bonus the limit is 4 * 4 + 2 = 18, which still admits an offset of 3 by 3 cells (9
    // + 9). A bonus of 1 gives 25 + 2 = 27.
    return a > 0 ? range_squared(a + 4) + 2 : 18;
  }
  int32_t a = unit_perk_value(u, 13, 2);
  // The same idea with a base of 3 and no extra margin: 9 without a bonus, 16 with a bonus of 1.
  return a > 0 ? range_squared(a + 3) : 9;
}

int32_t unit_hack_range(const Unit* u) {
  // Unlike the two ranges above, this one is returned in plain cells, not squared.
  int32_t base = unit_perk_value(u, 14, 2) + 4 + squad_skill_bonus(u, 39);
  return math_percent_bonus(base, unit_modifier(u, 22));
}

int32_t unit_perk_extra_charges(const Unit* u) {
  // A unit holds at most one perk and unit_perk_value gives 0 for the others, so at most one of
  // these four terms counts.
  return unit_perk_value(u, 15, 2) + unit_perk_value(u, 13, 1) + unit_perk_value(u, 10, 2) + unit_perk_value(u, 9, 1);
}

// The perk is looked up on the owner and the gain is added to the deployed unit. The values are
// added, not set, so a second call for the same unit would stack them.
void unit_perk_deploy_traits(const Unit* owner, Unit* unit) {
  if (unit->kind == 21) {
    unit->accuracy += unit_perk_value(owner, 8, 2);
    unit->mobility += unit_perk_value(owner, 9, 2);
  } else if (unit->kind == 22) {
    int32_t hp = unit_perk_value(owner, 12, 1);
    // Both are raised together, so the bonus does not make the unit look wounded.
    unit->hp += hp;
    unit->max_hp += hp;
    unit->accuracy += unit_perk_value(owner, 12, 2);
  }
}

// ---- perk texts ----------------------------------------------------------------------------

// Each perk's description is a short run of labelled values: the label's text position, the
// field whose value follows, and how the value is written. The labels are shared by the perks.
enum { PV_PLAIN = 0, PV_SIGNED = 1, PV_CELLS = 2, PV_MINUS = 3 };
enum {
  PT_COVER = 4659, PT_MOVE = 4668, PT_REST = 4674, PT_HP = 4690, PT_RADIUS = 4702, PT_TURNS = 4710,
  PT_BARRAGE = 4717, PT_RANGE = 4732, PT_AIM = 4743, PT_USES = 4751, PT_POWER = 4759, PT_BURN = 4769,
  PT_CHANCE = 4785, PT_CONTROL = 4793, PT_COOLDOWN = 4810,
};
// One labelled value of a description. A text of 0 marks the end of a perk's list, which is how
// shorter rows of k_perk_parts stop early.
struct PerkPart {
  int16_t text;
  int8_t field;
  int8_t style;
};
static const PerkPart k_perk_parts[PERK_COUNT + 1][3] = {
    {},
    {{PT_COVER, 1, PV_PLAIN}},                                                 // 1 shield
    {{PT_MOVE, 1, PV_CELLS}, {PT_REST, 4, PV_PLAIN}},                          // 2 sprint
    {{PT_HP, 1, PV_PLAIN}},                                                    // 3 revive
    {{PT_COVER, 1, PV_PLAIN}, {PT_RADIUS, 2, PV_PLAIN}, {PT_TURNS, 3, PV_PLAIN}},  // 4 smoke
    {{PT_HP, 1, PV_SIGNED}},                                                   // 5 field aid
    {{PT_RADIUS, 2, PV_PLAIN}, {PT_TURNS, 1, PV_PLAIN}},                       // 6 stun burst
    {{PT_BARRAGE, 1, PV_SIGNED}},                                              // 7 extra barrage
    {{PT_RANGE, 1, PV_SIGNED}, {PT_AIM, 2, PV_SIGNED}},                        // 8 drone operator
    {{PT_MOVE, 2, PV_CELLS}, {PT_USES, 1, PV_SIGNED}},                         // 9 drone
    {{PT_RANGE, 1, PV_SIGNED}, {PT_USES, 2, PV_SIGNED}},                       // 10 thrower
    {{PT_POWER, 1, PV_SIGNED}, {PT_BURN, 2, PV_PLAIN}},                        // 11 incendiary
    {{PT_HP, 1, PV_SIGNED}, {PT_AIM, 2, PV_SIGNED}},                           // 12 turret
    {{PT_RANGE, 2, PV_PLAIN}, {PT_USES, 1, PV_SIGNED}},                        // 13 turret operator
    {{PT_CHANCE, 1, PV_SIGNED}, {PT_RANGE, 2, PV_SIGNED}},                     // 14 hacker
    {{PT_CONTROL, 1, PV_SIGNED}, {PT_USES, 2, PV_SIGNED}},                     // 15 hacker
    {{PT_AIM, 1, PV_SIGNED}, {PT_COOLDOWN, 2, PV_MINUS}},                      // 16 trooper
};
// The perk names.
static const int16_t k_perk_names[PERK_COUNT + 1] = {0,    4500, 4507, 4514, 4521, 4527, 4537, 4548, 4556,
                                                     4568, 4578, 4593, 4604, 4617, 4629, 4638, 4648};

const char16_t* unit_perk_name(int32_t perk) {
  if (perk < 1 || perk > PERK_COUNT) return data_no_text;
  return text_at(k_perk_names[perk]);
}

// A mobility value in cells: half the value, and ".5" (",5" in Russian) for an odd one.
static char16_t* put_cells(char16_t* dst, char16_t* end, int32_t v) {
  return fmt_fraction_bounded(dst, end, v, 2, cfg_language);
}

// Writes the description at dst and returns the position where it stopped, so that callers can go
// on from there. Nothing is written past end.
char16_t* unit_perk_text(char16_t* dst, char16_t* end, int32_t perk) {
  // With no room left even the terminating zero below would fall outside the buffer.
  if (dst >= end) return dst;
  *dst = 0;
  if (perk < 1 || perk > PERK_COUNT) return dst;
  for (int32_t i = 0; i < 3; i++) {
    const PerkPart& p = k_perk_parts[perk][i];
    if (p.text == 0) break;
    if (i > 0) dst = wstr_copy_bounded(dst, end, text_at(17979));
    dst = wstr_copy_bounded(dst, end, text_at(p.text));
    int32_t v = unit_perk_param(perk, p.field);
    // A negative PV_SIGNED value gets no plus, since the number brings its own minus. PV_CELLS
    // gets a plus in each case: a value of 3 reads "+1.5".
    if ((p.style == PV_SIGNED && v >= 0) || p.style == PV_CELLS) dst = wstr_copy_bounded(dst, end, u"+");
    if (p.style == PV_MINUS) dst = wstr_copy_bounded(dst, end, u"-");
    dst = p.style == PV_CELLS ? put_cells(dst, end, v) : fmt_int_bounded(dst, end, v);
  }
  return dst;
}

// ---- perk actions --------------------------------------------------------------------------

int32_t unit_in_front(const Unit* u, int32_t x, int32_t y) {
  float dx = (float)(x - u->cell_x), dy = (float)(y - u->cell_y);
  // The dot product of the facing direction and the offset, where facing 0 looks along +y. The
  // small threshold leaves out cells exactly to the side and the unit's own cell, whose product is
  // 0.
  return math_sin(u->facing) * dx + math_cos(u->facing) * dy > 0.01f;
}

int32_t unit_in_perk_range(int32_t slot, int32_t x, int32_t y) {
  if (!slot_valid(slot)) return 0;
  const Unit* u = &battle_units[slot];
  int32_t radius = math_imax(1, unit_perk_param(unit_perk_id(u), 5));
  int32_t dx = x - u->cell_x, dy = y - u->cell_y;
  // Radius 1 means the eight neighbours without the unit's own cell. A larger radius is a circle
  // that includes it: at radius 2 an offset of (2, 0) passes with 4 <= 4, and (2, 1) fails with 5.
  if (radius == 1) return (dx != 0 || dy != 0) && chebyshev(x, y, u->cell_x, u->cell_y) <= 1;
  return dx * dx + dy * dy <= range_squared(radius);
}

int32_t unit_perk_action_ready() {
  int32_t s = battle_selected_unit;
  if (!slot_valid(s)) return 0;
  const Unit* u = &battle_units[s];
  int32_t perk = unit_perk_id(u);
  // Perk 1 is left out because it works by itself through unit_perk_cover. For the others field 0
  // must be 1 for the perk to count as an action, and the slot must have been primed.
  return perk > 1 && unit_perk_param(perk, 0) == 1 && unit_perk_primed[s] && u->alive && u->ap >= 1;
}

// Settles one use: the slot is no longer primed and one piece leaves the stock, which stops at 0.
// In online mode the use is also sent out, with the unit's roster row and the perk.
void unit_perk_used(int32_t slot) {
  if (!slot_valid(slot)) return;
  int32_t perk = unit_perk_id(&battle_units[slot]);
  unit_perk_primed[slot] = 0;
  if (perk >= 1 && unit_perk_stock[perk] > 0) unit_perk_stock[perk]--;
  if (online_mode && perk >= 1) item_send_buy(3, unit_slot_row[slot], perk);
}

// Perks 2 and 7 need no target and take effect at once. The others switch order mode 6 on or off,
// and unit_perk_action_at then carries them out on a cell.
void unit_perk_action() {
  int32_t s = battle_selected_unit;
  if (!slot_valid(s)) return;
  Unit* u = &battle_units[s];
  int32_t perk = unit_perk_id(u);
  if (perk == 2) {
    int32_t f1 = unit_perk_param(2, 1);
    u->mobility += f1;
    // This mark makes battle_perk_turn take the extra mobility back at the next turn of side 0.
    // The sprint itself costs no action points.
    unit_perk_sprint[s] = 1;
    unit_perk_used(s);
    char16_t text[FX_TEXT_UNITS];
    char16_t* end = text + FX_TEXT_UNITS;
    char16_t* p = wstr_copy_bounded(text, end, text_at(23474));
    put_cells(p, end, f1);
    fx_text_add(over(u, 2.2f), text, 0.5f, 1.0f, 0.6f);
    burst_at(u, 14, 0.5f, 1.0f, 0.6f);
    snd_tone(500.0f, 900.0f, 0.2f, 0.15f, 0);
    battle_order_mode = 0;
  } else if (perk == 7) {
    u->ap -= 1;
    battle_barrage_calls += unit_perk_param(7, 1);
    unit_perk_used(s);
    fx_text_add(over(u, 2.2f), text_at(23490), 1.0f, 0.8f, 0.3f);
    ui_show_center_banner(text_at(23505));
    Vec3 at = over(u, 2.0f);
    fx_light_add(&at, 0.5f, 1.0f, 0.7f, 0.3f, 8.0f, 5.0f);
    snd_tone(400.0f, 800.0f, 0.3f, 0.2f, 0);
    battle_order_mode = 0;
  } else {
    battle_order_mode = battle_order_mode == 6 ? 0 : 6;
  }
}

// Perk 3: raises the body on the cell; 0 when there is none or a living unit stands on it.
static int32_t perk_revive(Unit* actor, int32_t x, int32_t y) {
  int32_t b = unit_body_at_cell(x, y);
  if (b < 0 || unit_at_cell(x, y) >= 0) return 0;
  Unit* t = &battle_units[b];
  t->alive = 1;
  t->overwatch = 0;
  // Zero stops the fall clock, which update_units advances while it is above zero.
  t->dead_time = 0.0f;
  // At least 1, so that the raised unit is not left without health, and at most its maximum: a
  // value of 5 on a unit with a maximum of 4 gives 4.
  t->hp = math_imin(t->max_hp, math_imax(1, unit_perk_param(3, 1)));
  // A revived unit cannot act until it is given action points again.
  t->ap = 0;
  t->hunker = t->burning = t->stunned = 0;
  fx_text_add(over(t, 2.0f), text_at(23586), 0.5f, 1.0f, 0.6f);
  // The campaign takes the loss back; the battle's own tally keeps the fall.
  base_losses_total = math_imax(0, base_losses_total - 1);
  actor->ap -= 1;
  return 1;
}

// Perk 5: heals a wounded person of side 0 on the cell.
static int32_t perk_field_heal(Unit* actor, int32_t x, int32_t y) {
  int32_t t = unit_at_cell(x, y);
  if (t < 0) return 0;
  Unit* T = &battle_units[t];
  if (T->side != 0 || !unit_kind_is_soldier(T->kind) || T->hp >= T->max_hp) return 0;
  // No more than what is missing: with a value of 4, a unit at 3 of 8 goes to 7 and one at 6 of 8
  // gets 2. The next line keeps a negative value from hurting the patient.
  int32_t amount = math_imin(T->max_hp - T->hp, unit_perk_param(5, 1));
  if (amount < 0) amount = 0;
  T->hp += amount;
  char16_t text[16];
  text[0] = u'+';
  fmt_int(text + 1, amount);
  fx_text_add(over(T, 1.9f), text, 0.4f, 1.0f, 0.4f);
  actor->ap -= 1;
  return 1;
}

// Perk 4: a smoke zone on the cell (the ninth is not laid).
static void perk_smoke(Unit* actor, int32_t x, int32_t y) {
  if (battle_smoke_zones >= 0 && battle_smoke_zones < PERK_SMOKE_MAX) {
    battle_smoke[battle_smoke_zones].x = x;
    battle_smoke[battle_smoke_zones].y = y;
    // battle_perk_turn takes one off at each turn start of side 0, so a zone laid with 3 goes to
    // 2, then 1, and is removed at the third.
    battle_smoke[battle_smoke_zones].turns = unit_perk_param(4, 3);
    battle_smoke_zones++;
  }
  actor->ap -= 1;
}

// Perk 6: stuns every living unit around the cell except bosses, escorted persons and vehicles.
static void perk_stun(Unit* actor, int32_t x, int32_t y) {
  int32_t r = unit_perk_param(6, 2);
  for (int32_t i = 0; i < slot_count(); i++) {
    Unit* v = &battle_units[i];
    // The side is not tested here, so friends within the radius are stunned as well.
    if (!v->alive || v->kind == 9 || v->kind == 17 || unit_kind_is_vehicle(v->kind)) continue;
    if (chebyshev(v->cell_x, v->cell_y, x, y) > r) continue;
    v->stunned = unit_perk_param(6, 1);
    fx_text_add(over(v, 2.0f), text_at(13523), 0.75f, 0.6f, 1.0f);
  }
  // Takes all remaining action points, where the other perks aimed at a cell cost one.
  actor->ap = 0;
}

// Runs the primed perk on a cell. If the perk is not ready or the cell is off the map, aiming
// ends. A wrong cell only shows a message and keeps the mode, so the player can pick another.
void unit_perk_action_at(int32_t x, int32_t y) {
  int32_t s = battle_selected_unit;
  if (!unit_perk_action_ready() || !bmap_in_bounds(x, y)) {
    battle_order_mode = 0;
    return;
  }
  Unit* u = &battle_units[s];
  int32_t perk = unit_perk_id(u);
  if (!unit_in_perk_range(s, x, y)) {
    int32_t radius = math_imax(1, unit_perk_param(perk, 5));
    ui_show_banner(text_at(radius == 1 ? 23524 : 524));
    error_tone();
    return;
  }
  // The unit turns before the effect is tried, so it faces the cell even when the revive or the
  // heal finds nobody to help.
  face_cell(u, x, y);
  switch (perk) {
    case 3:
      if (!perk_revive(u, x, y)) {
        ui_show_banner(text_at(23545));
        error_tone();
        // Returning here skips unit_perk_used, so a failed try costs neither the primed perk nor
        // an action point.
        return;
      }
      break;
    case 4: perk_smoke(u, x, y); break;
    case 5:
      if (!perk_field_heal(u, x, y)) {
        ui_show_banner(text_at(23593));
        error_tone();
        return;
      }
      break;
    case 6: perk_stun(u, x, y); break;
    default: break;
  }
  unit_perk_used(s);
  battle_order_mode = 0;
}

// ---- upkeep and cover ----------------------------------------------------------------------

static void perk_one_faces_enemy(int32_t slot) {
  Unit* u = &battle_units[slot];
  int32_t best = -1, best_d = 0;
  for (int32_t j = 0; j < slot_count(); j++) {
    const Unit* e = &battle_units[j];
    if (!e->alive || e->side == 0 || !unit_visible_to_player(e)) continue;
    int32_t dx = e->cell_x - u->cell_x, dy = e->cell_y - u->cell_y;
    int32_t d = dx * dx + dy * dy;
    // The strict comparison keeps the lowest slot when two enemies are equally near.
    if (best < 0 || d < best_d) {
      best = j;
      best_d = d;
    }
  }
  // With no visible enemy the unit keeps its facing.
  if (best >= 0) unit_face_point(u, battle_units[best].pos_x, battle_units[best].pos_z);
}

// Called with the side whose turn begins. Before an enemy turn the holders of perk 1 turn to the
// nearest visible enemy, because their shield counts only from the front. Before the player's turn
// the smoke ages and the sprints are settled.
void battle_perk_turn(int32_t side) {
  if (!unit_perks_enabled()) return;
  if (side != 0) {
    for (int32_t i = 0; i < slot_count(); i++) {
      if (battle_units[i].alive && unit_perk_id(&battle_units[i]) == 1) perk_one_faces_enemy(i);
    }
    return;
  }
  for (int32_t z = 0; z < battle_smoke_zones && z < PERK_SMOKE_MAX;) {
    battle_smoke[z].turns--;
    if (battle_smoke[z].turns <= 0) {
      // The last zone takes the freed place and z stays put, so the moved zone is aged in the next
      // pass instead of being skipped.
      battle_smoke[z] = battle_smoke[battle_smoke_zones - 1];
      battle_smoke_zones--;
    } else {
      z++;
    }
  }
  // For perk 2, f1 is the sprint's gain, f2 and f3 are the mobility and accuracy lost afterwards,
  // and f4 is how many turns the loss lasts. With f1 = 4 and f2 = 2, a mobility of 10 goes to 14
  // in the sprint, to 8 at the next turn and back to 10 after the recovery.
  int32_t f1 = unit_perk_param(2, 1), f2 = unit_perk_param(2, 2), f3 = unit_perk_param(2, 3);
  int32_t f4 = unit_perk_param(2, 4);
  for (int32_t i = 0; i < slot_count(); i++) {
    Unit* u = &battle_units[i];
    // Running recoveries are counted before new ones are set below. The other way round, a
    // countdown of 1 would end in the same call and the unit would feel no loss.
    if (unit_perk_countdown[i] > 0 && --unit_perk_countdown[i] == 0) {
      u->mobility += f2;
      u->accuracy += f3;
      fx_text_add(over(u, 2.2f), text_at(23455), 0.5f, 1.0f, 0.6f);
    }
    if (unit_perk_sprint[i]) {
      unit_perk_sprint[i] = 0;
      u->mobility = math_imax(2, u->mobility - (f1 + f2));
      u->accuracy -= f3;
      // The recovery always takes at least one turn, so that the loss is never kept for good.
      unit_perk_countdown[i] = (uint8_t)math_imax(1, math_imin(f4, 255));
      fx_text_add(over(u, 2.2f), text_at(23468), 1.0f, 0.6f, 0.3f);
    }
  }
}

int32_t bmap_in_smoke(int32_t x, int32_t y) {
  int32_t r = unit_perk_param(4, 2);
  for (int32_t z = 0; z < battle_smoke_zones && z < PERK_SMOKE_MAX; z++) {
    // A square, not a circle: radius 1 covers 3 by 3 cells. The radius is read from the rules on
    // each call, not stored with the zone.
    if (chebyshev(x, y, battle_smoke[z].x, battle_smoke[z].y) <= r) return 1;
  }
  return 0;
}

// Returns the cover term, raised where a perk gives more and never lowered. The shot comes from
// (x, y) and the target stands on (tx, ty).
int32_t unit_perk_cover(int32_t shooter, int32_t x, int32_t y, int32_t target, int32_t tx, int32_t ty, int32_t term) {
  // Reset before the early return, so that a mark from an earlier shot does not linger.
  unit_perk_cover_applied = 0;
  if (!unit_perks_enabled() || !slot_valid(target)) return term;
  const Unit* T = &battle_units[target];
  if (T->alive && unit_perk_id(T) == 1 && unit_has_perk_item(T) && unit_in_front(T, x, y) &&
      term < unit_perk_param(1, 1)) {
    term = unit_perk_param(1, 1);
    unit_perk_cover_applied = 1;
  }
  // Compared with the term the shield may already have raised, so the larger cover wins and the
  // two do not add up. From a term of 20, a shield of 40 and smoke of 30 give 40 and mark 1; smoke
  // of 50 gives 50 and mark 2.
  if (battle_smoke_zones > 0 && bmap_in_smoke(tx, ty) && term < unit_perk_param(4, 1)) {
    term = unit_perk_param(4, 1);
    unit_perk_cover_applied = 2;
  }
  return term;
}

// ---- the hack ------------------------------------------------------------------------------

void unit_hack(int32_t s, int32_t t) {
  if (!slot_valid(s) || !slot_valid(t)) return;
  Unit* S = &battle_units[s];
  Unit* T = &battle_units[t];
  int32_t chance = unit_hack_chance(S, T);
  // A negative chance means the target cannot be hacked at all. One message is for kinds that
  // never can be, the other for the remaining cases, and nothing is spent.
  if (chance < 0) {
    int32_t k = T->kind;
    int32_t never = unit_kind_is_soldier(k) || k == 9 || k == 24 || unit_kind_is_vehicle(k);
    ui_show_banner(text_at(never ? 891 : 912));
    error_tone();
    return;
  }
  // The charge and the whole turn are paid before the roll, so a failed hack costs the same as a
  // successful one.
  S->charges -= 1;
  S->ap = 0;
  unit_face_point(S, T->pos_x, T->pos_z);
  S->pulse = 0.6f;
  burst_at(T, 18, 0.4f, 0.9f, 1.0f);
  Vec3 at = over(T, 1.5f);
  fx_light_add(&at, 0.5f, 0.4f, 0.9f, 1.0f, 8.0f, 5.0f);
  // Drawn from rng_next and not from the effects generator, because the result decides the battle.
  // With a chance of 35, a roll of 34.9 succeeds and 35.0 fails.
  float roll = 100.0f * rng_next();
  if (roll >= (float)chance) {
    fx_text_add(over(T, 2.2f), text_at(946), 1.0f, 0.5f, 0.3f);
    unit_heard_bits[t] = 1;
    snd_tone(200.0f, 90.0f, 0.3f, 0.25f, 1);
  } else {
    battle_member_took_part(s);
    // The machine forgets its own turn, the unit it watched and the barrage it had announced.
    unit_turn_bits[t] = 0;
    unit_lookat_link[t] = 0;
    unit_barrage_announced[t] = 0;
    T->side = 0;
    T->overwatch = T->hunker = 0;
    T->alerted = 1;
    // The machine changes sides at once but cannot act until it is given action points again.
    T->ap = 0;
    unit_hacked[t] = 1;
    int32_t turns = math_percent_bonus(squad_skill_bonus(S, 40) + unit_perk_value(S, 15, 1) + 2, unit_modifier(S, 23));
    // Capped at 255 because the counter is one byte.
    unit_hacked_turns[t] = (uint8_t)math_imin(turns, 255);
    fx_text_add(over(T, 2.2f), text_at(938), 0.4f, 1.0f, 0.8f);
    snd_tone(900.0f, 1500.0f, 0.3f, 0.25f, 0);
  }
  // Needed after both outcomes: the hacker has turned, and the target may now belong to side 0.
  battle_update_vision();
}

void unit_ability_throw_fire(int32_t slot, int32_t x, int32_t y) {
  if (!slot_valid(slot)) return;
  const Unit* S = &battle_units[slot];
  // Zero unless the thrower holds perk 11, so for other units the throw sets nothing alight.
  int32_t turns = unit_perk_value(S, 11, 2);
  if (turns <= 0) return;
  for (int32_t i = 0; i < slot_count(); i++) {
    Unit* v = &battle_units[i];
    // Unlike the stun burst, the fire spares the thrower's own side.
    if (!v->alive || v->side == S->side || v->kind == 9 || unit_kind_is_vehicle(v->kind)) continue;
    if (chebyshev(v->cell_x, v->cell_y, x, y) > 1) continue;
    // The longer burn stays and burns do not add up: a unit with 3 turns left that is hit for 2
    // keeps 3.
    v->burning = math_imax(v->burning, turns);
  }
}
