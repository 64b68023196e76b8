// The squad between battles: the roster of 4 to 7 soldiers with the player profile behind it,
// the shared stash, the named heroes, the skill tree every soldier climbs with its level, the
// formula that turns a roster record into battle stats, and the small accessors through which
// the rest of the game reads items, modules, gear grades, campaign events and prices.
#pragma once
#include <cstdint>

#include "battle/unit.h"

enum {
  SQUAD_ROSTER_MAX = 7,
  SQUAD_SIZE_MIN = 4,
  SQUAD_SELECT_FLAGS = 8,     // the eighth flag is carried in the blocks but never used
  SQUAD_NAME_COUNT = 12,      // names a new recruit takes in turn (slots 0..11)
  SQUAD_NAME_SLOTS = 24,      // every name slot; 16..23 are the heroes
  SQUAD_HERO_FIRST_SLOT = 16,
  SQUAD_STASH_MAX = 64,       // the world's stash; the campaign's holds 24
  SQUAD_STASH_OFFLINE = 24,
  SQUAD_LEVEL_CAP = 8,        // levels above 8 count as 8
  // The ranges an applied block's numbers are held to, and where the additions that pay
  // rewards stop: every sum the game makes on them then stays far inside 32 bits, so no value
  // can wrap round into one the block's own check refuses.
  SQUAD_AMOUNT_MAX = 999999999,        // money, parts, materials, kills and losses
  SQUAD_CAMPAIGN_LEVEL_MAX = 1000000,  // the story level: one more per won story battle
  SQUAD_TRAINING_MAX = 100,            // training points of a roster member
  BASE_EVENT_TURNS_MAX = 9,            // battles a campaign event runs
  PROFILE_CURRENCY2_MAX = 9999999,     // the profile's second currency; an applied profile clears a larger one
  PROFILE_CURRENCY3_MAX = 99999,       // its third currency, likewise
  SKILL_CLASSES = 8,
  SKILL_TREE_LEVELS = 8,
  ITEM_ID_MAX = 53,
  BASE_UPGRADES = 5,
  BASE_EVENTS = 16,
  BASE_BUILDINGS = 24,
  PROFILE_WORDS = 40,
  PROFILE_RUN_WORDS = 44,     // the profile and the four words stored right behind it
  SQUAD_LINE_UNITS = 160,     // room the skill and stats lines need in their out buffer
};

// ---- the profile: 40 words stored right behind the seven roster records ----
// Word numbers. Words 0..9 and 38..39 are reserved and zero; 17..19 hold twelve level bytes:
// the level of base building b (0..11) is byte 68 + b of the record.
enum {
  PROFILE_LEVEL = 10,            // number of the current level goal, 0..100000
  PROFILE_GOAL_PROGRESS = 11,    // progress toward it
  PROFILE_BUILD2_SLOT = 12,      // construction of category 2: building + 1 (13..24), 0 idle
  PROFILE_BUILD2_END = 13,       // its end on the game clock
  PROFILE_TRAINING_CLOCK = 14,   // the world base's last training tick
  PROFILE_MARK_RK01 = 15,        // "RK01" once the skill picks were reset for the new tree
  PROFILE_MARK_W3L1 = 16,        // "W3L1" once building levels replaced upgrade tiers
  PROFILE_BUILDING_BYTES = 68,   // byte offset of the levels of buildings 0..11
  PROFILE_BUILD0_SLOT = 20,      // construction of category 0: building + 1 (1..5)
  PROFILE_BUILD0_END = 21,
  PROFILE_BUILD1_SLOT = 22,      // construction of category 1: building + 1 (6..12)
  PROFILE_BUILD1_END = 23,
  PROFILE_CURRENCY2 = 24,        // second currency, 0..9999999
  PROFILE_CURRENCY3 = 25,        // third currency (pays for healing), 0..99999
  PROFILE_RECOVERY = 26,         // 26..32: recovery deadline of roster member 0..6
  PROFILE_STAGE = 33,            // migration stage 1..6
  PROFILE_TRAVEL_RESUME = 34,    // when the waiting airship goes on toward its destination
  PROFILE_TRAVEL_DEST = 35,      // that destination: x low 16 bits, y high 16 bits, signed
  PROFILE_AIRSHIP = 36,          // bits 1..6 unlocked types, 8..10 current, 16..18 in construction
  PROFILE_AIRSHIP_END = 37,      // end of the airship construction
  // Behind the profile, not part of it (never in the 160-byte profile image).
  PROFILE_RECRUIT_COOLDOWN = 40,
  PROFILE_CURRENT_MEMBER = 41,
  PROFILE_MONEY = 42,
  PROFILE_PARTS = 43,
};
enum : uint32_t { PROFILE_MARK_RK01_VALUE = 0x524B3031u, PROFILE_MARK_W3L1_VALUE = 0x57334C31u };

extern Unit squad_roster[SQUAD_ROSTER_MAX];
// The profile's 40 words and the four behind it (PROFILE_RECRUIT_COOLDOWN .. PROFILE_PARTS).
extern int32_t profile_words[PROFILE_RUN_WORDS];
int32_t* profile_get();
// The four words behind the profile under their own names.
extern int32_t& profile_recruit_cooldown;
extern int32_t& squad_current_member;  // the member the soldier screens show
extern int32_t& profile_money;
extern int32_t& profile_parts;

// ---- roster and selection ----
extern int32_t squad_count;                            // roster members in use, 4..7
extern int32_t squad_selected[SQUAD_SELECT_FLAGS];     // member chosen for the next battle
// Per member (room for 8): gear grade 0..3 worn, module kinds 1..8 (0 empty), perk 1..16 (0
// none). Not in the save blocks; the server fills them in the world, the workshop pages change
// them, and the battle copies them per slot.
extern uint8_t squad_gear_grades[8];
extern uint8_t squad_module_slots[8][2];
extern uint8_t squad_perks[8];
// Raised by the battle while it computes the stats of soldiers that are not the player's:
// the stats then ignore the world base.
extern int32_t squad_stats_neutral;
// Bit i: member i started a recovery (the world's event report reads it).
extern int32_t squad_recovery_bits;
// Raised when a migration took levels and skill picks away; the next entry into the world
// shows the notice and clears it.
extern int32_t squad_levels_reset_notice;
// The names of name slots 0..23 (the language block's texts).
extern const char16_t* const squad_name_table[SQUAD_NAME_SLOTS];

int32_t squad_max_size();                      // base upgrade 0 + 4
void squad_trim_selection();
int32_t squad_find_marked();                   // first member with look bit 28, or -1
int32_t squad_pick_other_ready(int32_t except);
int32_t squad_recovery_left(int32_t i);        // seconds still to recover (0 offline)
void squad_start_recovery(int32_t i);
int32_t squad_count_wounded(int32_t only_selected);
int32_t squad_recovery_seconds();              // the full recovery time of a wound
int32_t squad_health_percent(int32_t i);       // 100 healthy, else 10..99
int32_t squad_is_hero(const Unit* record);
// The 37 battle modifier values (x 10000) of roster row into out and the kind they were made
// for into kind; 0 when the member has no such record.
int32_t squad_member_modifiers(int32_t row, double* out, int32_t* kind);

// ---- the skill tree ----
// One choice of the tree: a skill kind, its amount and its name (a language-block position).
struct SkillEntry {
  int32_t kind;
  int32_t amount;
  int32_t name_at;
};
// [class 0..7][tree level 0..7][choice 0..1]
extern const SkillEntry squad_skill_tree[SKILL_CLASSES][SKILL_TREE_LEVELS][2];
// The tree entry of a class, level 1..8 and choice 1..2 (null outside).
const SkillEntry* squad_skill_entry(int32_t cls, int32_t level, int32_t choice);
int32_t squad_skill_choice(const Unit* record, int32_t d);   // 2-bit pick at tree level d
int32_t squad_skill_points(const Unit* record);              // unspent picks
// The sum of the amounts of the picked skills of one kind (0 for a record that is not a person).
int32_t squad_skill_bonus(const Unit* unit, int32_t kind);
// The line that describes a skill: prefix, amount and suffix of its kind.
void squad_skill_text(char16_t* out, int32_t unit_kind, const SkillEntry* entry);
// Hit points, max hit points, accuracy and mobility of a soldier record.
void squad_unit_stats(Unit* unit, int32_t gear_grade);
// The stats line (max hit points, accuracy, mobility) of a record with its gear grade.
void squad_stats_line(char16_t* out, const Unit* record, int32_t gear_grade);

// have + add held to 0..limit, added without overflow: the rewards of a battle (money, parts,
// materials, the currencies) and the kill and loss counters.
int32_t squad_add_capped(int32_t have, int64_t add, int32_t limit);

// ---- stash and items ----
extern int32_t squad_stash[SQUAD_STASH_MAX];
extern int32_t squad_stash_len;
int32_t squad_stash_capacity();                // 64 in the world, 24 in the campaign
// Appends id when it is stockable and the stash has room: 1 done, 0 refused.
int32_t squad_stash_add(int32_t id);
int32_t squad_stash_count_item(int32_t id);
int32_t squad_item_holders(int32_t id);
int32_t item_is_equipment(int32_t id);         // 40..53
int32_t item_is_stockable(int32_t item);       // may be held or kept in the stash
// The built-in values of gear grades 1..3 by column 0..2 (0 for other grades).
int32_t item_gear_grade_stat(int32_t grade, int32_t column);
// The rules value of equipment item 40..53, column 0..19.
int32_t item_equip_stat(int32_t row, int32_t column);
// The soldier module table value of modules 1..8 (0 for any other module).
int32_t item_module_stat(int32_t module, int32_t column);
int32_t item_server_kind(int32_t id);
int32_t item_server_value(int32_t id);
int32_t item_rule_value(int32_t i);
int32_t squad_equip_mobility(const Unit* record);
int32_t item_weapon_class(const Unit* record);
int32_t item_weapon_special(const Unit* record);
// The stats line of an item: damage, class, sub-class and mobility notes.
void item_stats_line(char16_t* out, int32_t item);
// The upgrade level 0..3 of each item kind (world mode) and the counter table beside it.
extern uint8_t item_upgrade_levels[ITEM_ID_MAX + 1];
extern uint8_t item_counters[ITEM_ID_MAX + 1];

// ---- economy ----
int32_t item_price(int32_t j);
int32_t base_can_buy_item(int32_t j);

// ---- the campaign base and the profile's base words ----
extern int32_t base_campaign_level;                    // from 1 in a campaign; 0 before one starts
extern int32_t base_upgrade_levels[BASE_UPGRADES];     // 0..3; in the world the tiers of buildings 0..4
extern int32_t base_event_counters[BASE_EVENTS];       // campaign event i runs while above 0
extern int32_t base_event_member_slot;                 // name slot event 15 strikes, -1 none
extern int32_t base_losses_total;
// The note shown on the campaign base screen (the story note of the level reached).
extern const char16_t* base_note_text;
extern int32_t base_kills_total;
int32_t profile_level();
int32_t profile_level_id();
int32_t profile_level_below_12();
int32_t profile_airship_type();
int32_t base_building_level(int32_t b);
int32_t base_event_active(int32_t i);
int32_t squad_base_accuracy();
int32_t base_ship_type_unlocked(int32_t n);
// Equipment bonus k of the equipped modules (24 travel speed in millionths, 25 fuel capacity and
// 27 radar in ten-thousandths of a percent).
double squad_equipment_bonus(int32_t k);

// ---- workshop records the resets clear (their pages build on them) ----
extern int32_t squad_gear_grades_received;
extern int32_t squad_modules_received;
extern int32_t squad_perks_received;
extern uint8_t squad_module_stock[9];          // owned units of module 1..8
extern uint8_t item_module_entry_levels[12];   // upgrade level of gear grades and modules, entries 1..11
extern int32_t base_materials[3];              // the three crafting materials
extern int32_t base_material_counters[3];
extern uint8_t base_airship_parts[5][4];       // parts held of airship types 1..5

// ---- the workshop's stocks, upgrades and requests that the soldier pages use ----
extern uint8_t squad_gear_grade_stock[4];      // owned units of gear grade 1..3
extern uint8_t squad_perk_stock[17];           // owned units of perk 1..16
int32_t squad_gear_grade_free(int32_t grade);  // stock minus what other soldiers wear
int32_t squad_module_free(int32_t module);
int32_t squad_perk_free(int32_t perk);
const char16_t* item_module_name(int32_t module);   // an empty text outside 1..8
// The stats text of a module into out (SQUAD_LINE_UNITS units).
void item_module_stats_text(char16_t* out, int32_t module);
int32_t item_module_can_buy(int32_t module);
int32_t item_can_upgrade(int32_t item);
int32_t item_upgrade_required_level(int32_t n);      // workshop level the n-th upgrade needs
int32_t item_upgrade_cost(int32_t item, int32_t n, int32_t k);  // k 0..2 materials, 3 money
void squad_send_module_action(int32_t sub, int32_t slot, int32_t module);
void squad_send_gear_grade_action(int32_t sub, int32_t grade);
void item_send_perk_request(int32_t sub, int32_t member, int32_t perk);
// The button of a module that needs base building b at the given level: it names the level, and
// its click closes any soldier page and opens the upgrades tab with building b highlighted for
// 4 s. Interface units; 1 on the click frame.
int32_t squad_building_requirement_button(int32_t b, int32_t level, float x, float y, float w, float h);

// ---- the base screens (their shared state: squad/base.h) ----
// The airship base's screen for the frame (BASE).
void base_campaign_screen();
// The group 0..4 of card 0..15 from the rules table; 0 for a bad index or value.
int32_t card_group(int32_t card);

// ---- saves and resets (the blocks themselves: squad/save_blocks.h) ----
// Reads and checks the squad file; apply 1 also takes it into the game. 1 on success; on
// failure the live state is untouched.
int32_t squad_load_save(int32_t apply);
// Starts a new offline game and enters the base.
void squad_reset_new_game();
// The squad and the profile as at start-up, no campaign loaded: logging out leaves nothing of the
// online profile for the menu and the offline game.
void squad_reset();
// Sends the shop message (218) with its three values; a used perk goes as (3, roster row, perk).
void item_send_buy(int32_t a, int32_t b, int32_t c);
// The value of an active card at its level, 0 when it is not active.
int32_t card_active_value(int32_t card);
