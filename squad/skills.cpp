// The skill tree every soldier climbs with its level, the skill bonuses and lines, and the
// formula that turns a roster record into the battle stats of a soldier, with the stats lines
// of soldiers and items that the roster, the soldier pages, the shops and the workshop share.
#include <cstring>

#include "app/app_main.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/unit.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/net.h"
#include "squad/squad.h"

// For each soldier class and tree level, two choices of kind / amount / name position.
const SkillEntry squad_skill_tree[SKILL_CLASSES][SKILL_TREE_LEVELS][2] = {
    {
        {{ 9,  1,  8519}, { 3,  2,  8526}},  // class 0 level 1
        {{13,  1,  8539}, { 4,  3,  8546}},  // class 0 level 2
        {{ 7,  1,  8558}, {38, 10,  8579}},  // class 0 level 3
        {{11,  1,  8588}, { 5,  1,  8597}},  // class 0 level 4
        {{28,  1,  8612}, {30, 10,  8619}},  // class 0 level 5
        {{15, 12,  8638}, { 1, 12,  8651}},  // class 0 level 6
        {{ 9,  2,  8664}, {30, 18,  8671}},  // class 0 level 7
        {{13,  2,  8683}, {10,  1,  8697}},  // class 0 level 8
    },
    {
        {{ 0,  4,  8712}, { 6,  1,  8727}},  // class 1 level 1
        {{ 9,  1,  8742}, {29,  8,  8756}},  // class 1 level 2
        {{12, 15,  8773}, {22,  1,  8782}},  // class 1 level 3
        {{20, 10,  8795}, { 3,  3,  8804}},  // class 1 level 4
        {{32,  8,  8815}, {27,  1,  8828}},  // class 1 level 5
        {{35, 20,  8841}, { 4,  4,  8860}},  // class 1 level 6
        {{ 6,  2,  8872}, { 0,  7,  8886}},  // class 1 level 7
        {{ 2,  1,  8902}, {29, 15,  8918}},  // class 1 level 8
    },
    {
        {{ 9,  1,  8930}, {15, 15,  8945}},  // class 2 level 1
        {{ 0,  5,  8957}, {29, 12,  8962}},  // class 2 level 2
        {{16, 20,  8973}, { 4,  2,  8985}},  // class 2 level 3
        {{14,  1,  9000}, {36,  2,  9014}},  // class 2 level 4
        {{17,  1,  9022}, {32, 12,  9037}},  // class 2 level 5
        {{ 1, 10,  9049}, {38, 15,  9062}},  // class 2 level 6
        {{ 9,  2,  9068}, {33,  1,  9081}},  // class 2 level 7
        {{14,  2,  9091}, {29, 20,   232}},  // class 2 level 8
    },
    {
        {{ 8,  1,  9108}, { 4,  1,  9121}},  // class 3 level 1
        {{18,  2,  9136}, {26,  1,  9149}},  // class 3 level 2
        {{19,  1,  9161}, {29, 10,  9170}},  // class 3 level 3
        {{37,  4,  9181}, { 3,  1,  9196}},  // class 3 level 4
        {{ 8,  2,  9204}, {31,  1,  9217}},  // class 3 level 5
        {{ 0,  6,  9228}, { 4,  5,  9242}},  // class 3 level 6
        {{18,  4,  9253}, {34,  1,  9260}},  // class 3 level 7
        {{37,  8,  9272}, { 3,  4,  9288}},  // class 3 level 8
    },
    {
        {{ 8,  1,  9301}, {22,  2,  9310}},  // class 4 level 1
        {{21,  1,   151}, {38, 20,  9317}},  // class 4 level 2
        {{ 7,  2,  9332}, {30,  6,  9339}},  // class 4 level 3
        {{ 8,  2,  9353}, { 1,  6,  9369}},  // class 4 level 4
        {{21,  2,  9383}, {28,  2,  9393}},  // class 4 level 5
        {{33,  2,  9404}, {36,  1,  9413}},  // class 4 level 6
        {{ 6,  3,  9421}, {32,  5,  9429}},  // class 4 level 7
        {{21,  3,  9444}, { 0,  8,  9456}},  // class 4 level 8
    },
    {
        {{23,  2,  9465}, {30,  8,  3163}},  // class 5 level 1
        {{24,  8,  9480}, {38, 12,  9488}},  // class 5 level 2
        {{ 8,  1,  9495}, { 0,  3,  9509}},  // class 5 level 3
        {{25,  1,  9517}, {37,  6,  9531}},  // class 5 level 4
        {{23,  4,  9542}, {12,  8,  9554}},  // class 5 level 5
        {{24, 15,  9569}, {15,  8,  9583}},  // class 5 level 6
        {{ 8,  2,   455}, {26,  2,  9592}},  // class 5 level 7
        {{25,  2,  9610}, {10,  3,  9621}},  // class 5 level 8
    },
    {
        {{23,  3,  9640}, {38,  8,  9652}},  // class 6 level 1
        {{24,  6,  9666}, {36,  3,  9677}},  // class 6 level 2
        {{ 8,  1,  9688}, {32,  6,  9704}},  // class 6 level 3
        {{25,  1,  9715}, {29,  6,  9731}},  // class 6 level 4
        {{23,  6,  9737}, { 1,  8,  9751}},  // class 6 level 5
        {{24, 12,  9760}, {15, 10,  9773}},  // class 6 level 6
        {{ 8,  2,  9789}, {30, 12,  9803}},  // class 6 level 7
        {{25,  2,  9813}, {37, 10,  9828}},  // class 6 level 8
    },
    {
        {{39,  1,  9847}, { 4,  6,  9862}},  // class 7 level 1
        {{ 0,  9,  9876}, {38, 14,  9884}},  // class 7 level 2
        {{40,  1,  9898}, {30,  9,  9905}},  // class 7 level 3
        {{ 1, 11,  9919}, {29, 11,  9936}},  // class 7 level 4
        {{39,  2,  9945}, {26,  3,  9963}},  // class 7 level 5
        {{32,  9,  9985}, {15, 11, 10002}},  // class 7 level 6
        {{40,  2, 10014}, { 8,  1, 10030}},  // class 7 level 7
        {{39,  3, 10043}, { 3,  5, 10057}},  // class 7 level 8
    },
};

const SkillEntry* squad_skill_entry(int32_t cls, int32_t level, int32_t choice) {
  if (cls < 0 || cls >= SKILL_CLASSES || level < 1 || level > SKILL_TREE_LEVELS || choice < 1 || choice > 2)
    return nullptr;
  return &squad_skill_tree[cls][level - 1][choice - 1];
}

int32_t squad_skill_choice(const Unit* record, int32_t d) {
  if (d < 0 || d >= SKILL_TREE_LEVELS) return 0;
  return ((uint32_t)record->look >> (12 + 2 * d)) & 3u;
}

int32_t squad_skill_points(const Unit* record) {
  int32_t n = 0;
  for (int32_t d = 0; d < SKILL_TREE_LEVELS && d < record->level; d++) n += squad_skill_choice(record, d) == 0;
  return n;
}

int32_t squad_skill_bonus(const Unit* unit, int32_t kind) {
  if (!unit_kind_is_soldier(unit->kind) || (unit->look >> 12) == 0) return 0;
  int32_t cls = unit_kind_class_index(unit->kind);
  int32_t levels = unit->level < SQUAD_LEVEL_CAP ? unit->level : SQUAD_LEVEL_CAP;
  int32_t sum = 0;
  for (int32_t d = 0; d < levels; d++) {
    int32_t c = squad_skill_choice(unit, d);
    if (c != 1 && c != 2) continue;  // 3 counts as no pick
    const SkillEntry* e = squad_skill_entry(cls, d + 1, c);
    if (e && e->kind == kind) sum += e->amount;
  }
  return sum;
}

// ---- skill lines ---------------------------------------------------------------------------

// Prefix and suffix positions of the plain skill kinds 0..40: a prefix of 0 is "+", a suffix
// of 0 is none and 1 is "%"; show 0 leaves the amount out. Kinds 4, 8, 9 and 23..25 are built
// apart.
struct SkillLineShape {
  int32_t prefix, suffix, show;
};
static const SkillLineShape k_skill_line[41] = {
    {0, 10192, 1},     {0, 10204, 1},     {0, 10220, 1},     {0, 10229, 1},     {0, 11200, 1},
    {10254, 0, 1},     {10290, 0, 1},     {10321, 0, 1},     {0, 0, 1},         {0, 0, 1},
    {10339, 0, 1},     {10389, 0, 1},     {10438, 0, 1},     {10455, 0, 1},     {10483, 0, 1},
    {10511, 10204, 1}, {10530, 10192, 1}, {10567, 0, 0},     {10607, 0, 1},     {10632, 0, 1},
    {10672, 0, 1},     {10693, 0, 1},     {10723, 0, 1},     {0, 10229, 1},     {0, 10192, 1},
    {0, 10220, 1},     {10750, 0, 1},     {10790, 0, 0},     {10821, 0, 1},     {10859, 0, 1},
    {10897, 0, 1},     {10939, 0, 0},     {10964, 10192, 1}, {10985, 0, 1},     {11008, 0, 0},
    {11033, 1, 1},     {11060, 0, 1},     {11089, 0, 1},     {11121, 1, 1},     {0, 11153, 1},
    {0, 11173, 1},
};

void squad_skill_text(char16_t* out, int32_t unit_kind, const SkillEntry* entry) {
  char16_t* end = out + SQUAD_LINE_UNITS;
  out[0] = 0;
  if (!entry || entry->kind < 0 || entry->kind > 40) return;
  int32_t kind = entry->kind, amount = entry->amount;
  int32_t cls = unit_kind_is_soldier(unit_kind) ? unit_kind_class_index(unit_kind) : -1;
  char16_t* p = out;
  if (kind == 8) {
    static const int32_t k_class_text[8] = {0, 0, 0, 10111, 10122, 10143, 10159, 10176};
    if (cls >= 3) p = wstr_copy_bounded(p, end, data_text + k_class_text[cls]);
    fmt_int_bounded(p, end, amount);
    return;
  }
  if (kind == 9) {
    static const int32_t k_class_text[8] = {10068, 10076, 10086, 0, 0, 0, 0, 10103};
    if (cls >= 0 && k_class_text[cls]) p = wstr_copy_bounded(p, end, data_text + k_class_text[cls]);
    p = wstr_copy_bounded(p, end, data_text + (amount > 1 ? 11212 : 11240));
    fmt_int_bounded(p, end, amount);
    return;
  }
  const SkillLineShape& s = k_skill_line[kind];
  if (kind >= 23 && kind <= 25) p = wstr_copy_bounded(p, end, data_text + (unit_kind == 19 ? 11263 : 11271));
  else p = wstr_copy_bounded(p, end, s.prefix ? data_text + s.prefix : u"+");
  if (kind == 4) {
    // Mobility counts half cells: 3 shows as "1.5" ("1,5" in Russian).
    p = fmt_fraction_bounded(p, end, amount, 2, cfg_language);
  } else if (s.show) {
    p = fmt_int_bounded(p, end, amount);
  }
  if (s.suffix == 1) wstr_copy_bounded(p, end, u"%");
  else if (s.suffix) wstr_copy_bounded(p, end, data_text + s.suffix);
}

// ---- stats ---------------------------------------------------------------------------------

// The veteran's stat changes that the server sent for a soldier of level 8 or more: the record
// of the roster row the battle slot came from, or else the first roster row with the same
// name slot and kind whose veteran record carries that kind.
static void squad_add_veteran_changes(Unit* unit) {
  double changes[3];
  int32_t kind = -1;
  int32_t slot = unit_index_of(unit);
  if (slot >= 0) {
    int32_t row = unit_slot_row[slot];
    if (row >= 0 && net_veteran_stat_changes(row, &kind, changes)) unit_add_stat_deltas(unit, changes);
    return;
  }
  int32_t rows = squad_count < 0 ? 0 : squad_count > SQUAD_ROSTER_MAX ? SQUAD_ROSTER_MAX : squad_count;
  for (int32_t i = 0; i < rows; i++) {
    const Unit& r = squad_roster[i];
    if (r.name_index != unit->name_index || r.kind != unit->kind) continue;
    if (net_veteran_stat_changes(i, &kind, changes) && kind == unit->kind) {
      unit_add_stat_deltas(unit, changes);
      return;
    }
  }
}

void squad_unit_stats(Unit* unit, int32_t gear_grade) {
  if (unit->kind < 0 || unit->kind >= UNIT_KIND_COUNT) return;
  const UnitType& t = data_unit_types[unit->kind];
  bool soldier = unit_kind_is_soldier(unit->kind);
  int32_t level = unit->level;
  int32_t grade = soldier ? (int32_t)((uint32_t)unit->look >> 29) : 0;
  bool world_base = wmode && !squad_stats_neutral;

  int32_t accuracy = squad_base_accuracy() + squad_skill_bonus(unit, 0) + t.accuracy + 3 * level + grade;
  int32_t max_hp = squad_skill_bonus(unit, 3) + t.hp + level + grade / 3 + base_upgrade_levels[0];
  int32_t mobility = squad_skill_bonus(unit, 4) + squad_equip_mobility(unit) + t.mobility +
                     (unit->weapon == 10 || unit->weapon == 25 ? 3 : 0) + level / 2;
  if (squad_is_hero(unit)) {
    int32_t h = unit->name_index - SQUAD_HERO_FIRST_SLOT;
    max_hp += data_rules[2607 + 5 * h];
    accuracy += data_rules[2608 + 5 * h];
    mobility += data_rules[2609 + 5 * h];
  }
  if (base_event_active(3)) max_hp += 2;
  if (base_event_active(4)) mobility += 3;
  if (base_event_active(11)) accuracy -= 8;
  if (base_event_active(15) && unit->name_index == base_event_member_slot) max_hp = max_hp - 3 > 2 ? max_hp - 3 : 2;
  if (world_base && profile_airship_type() == 3) max_hp += 1;
  mobility -= 2 * item_gear_grade_stat(gear_grade, 1);
  unit->mobility = mobility > 2 ? mobility : 2;
  unit->max_hp = max_hp;
  unit->hp = max_hp;
  unit->accuracy = accuracy;
  if (world_base && soldier && level >= SQUAD_LEVEL_CAP) squad_add_veteran_changes(unit);
}

void squad_stats_line(char16_t* out, const Unit* record, int32_t gear_grade) {
  char16_t* end = out + SQUAD_LINE_UNITS;
  Unit copy = *record;
  squad_unit_stats(&copy, gear_grade);
  uint8_t slots[2];
  unit_bonus_slots(record, slots);
  unit_add_slot_bonuses(&copy, slots);
  char16_t* p = wstr_copy_bounded(out, end, data_text + 17539);
  p = fmt_int_bounded(p, end, copy.max_hp);
  p = wstr_copy_bounded(p, end, data_text + 17549);
  p = fmt_int_bounded(p, end, copy.accuracy);
  p = wstr_copy_bounded(p, end, data_text + 17562);
  p = fmt_int_bounded(p, end, copy.mobility / 2);
  wstr_copy_bounded(p, end, data_text + 17570);
}

void item_stats_line(char16_t* out, int32_t item) {
  char16_t* end = out + SQUAD_LINE_UNITS;
  out[0] = 0;
  if ((uint32_t)item > (uint32_t)ITEM_ID_MAX) return;
  static const int32_t k_class_name[8] = {1764, 1772, 1780, 1788, 1797, 1805, 1815, 1827};
  static const int32_t k_sub_class_name[5] = {0, 1689, 1707, 1717, 1726};
  const ItemType& it = data_item_types[item];
  int32_t upgrade = wmode ? item_upgrade_levels[item] : 0;
  int32_t lo = it.damage_min + (upgrade == 3 ? 1 : 0), hi = it.damage_max + (upgrade >= 2 ? 1 : 0);
  char16_t* p = wstr_copy_bounded(out, end, data_text + 17469);
  p = fmt_int_bounded(p, end, battle_per_shot_value(item, lo));
  p = wstr_copy_bounded(p, end, u"-");
  p = fmt_int_bounded(p, end, battle_per_shot_value(item, hi));
  if (end - p > 16) {
    Unit probe;
    std::memset(&probe, 0, sizeof probe);
    probe.weapon = item;
    p = unit_shots_suffix(p, &probe);
  }
  p = wstr_copy_bounded(p, end, u", ");
  if (it.item_class >= 0 && it.item_class < 8) p = wstr_copy_bounded(p, end, data_text + k_class_name[it.item_class]);
  if (it.sub_class >= 1 && it.sub_class <= 4) {
    p = wstr_copy_bounded(p, end, u", ");
    p = wstr_copy_bounded(p, end, data_text + k_sub_class_name[it.sub_class]);
  }
  if (item == 39) p = wstr_copy_bounded(p, end, data_text + 17475);
  if (item_is_equipment(item)) {
    int32_t mob = item_equip_stat(item, 9);
    if (mob < 0) {
      p = wstr_copy_bounded(p, end, data_text + 17503);
      fmt_fraction_bounded(p, end, mob == -1 ? 1 : 2, 2, cfg_language);  // half a cell, else a whole one
    } else if (mob > 0) {
      wstr_copy_bounded(p, end, data_text + 17520);
    }
  }
}
