// The squad, the base and the profile: what start-up and the window procedure use.
#pragma once
#include <cstdint>

#include "battle/unit.h"

enum { SQUAD_ROSTER_MAX = 7, PROFILE_WORDS = 44 };

extern Unit squad_roster[SQUAD_ROSTER_MAX];
// Non-zero when the offline squad file holds a valid squad block; apply 1 also applies it.
int32_t squad_load_save(int32_t apply);
// 1 when the base's soldier detail page consumed the key.
int32_t squad_detail_keys(int32_t vk);
// A panel of the base is open; closing it is Esc's first use there.
extern int32_t base_panel_open;
// The player profile's 40 words and the four after it (40 cooldown, 41 member, 42 money,
// 43 parts); word 34 is the travel destination mark.
int32_t* profile_get();

// ---- what the battle's unit rules read of the squad, the base and the items ----
enum { SQUAD_NAME_COUNT = 12 };
extern int32_t squad_count;                // roster members in use, 4..7
extern int32_t squad_selected[8];          // member chosen for the next battle
extern uint8_t squad_gear_grades[8];       // gear grade 0..3 worn by each member
extern uint8_t squad_module_slots[8][2];   // module kinds 1..8 of each member, 0 empty
extern uint8_t squad_perks[8];             // perk 1..16 of each member, 0 none
// Raised by the battle while it computes the stats of soldiers that are not the player's.
extern int32_t squad_stats_neutral;
extern int32_t base_campaign_level;        // the offline campaign level
// The soldier names, entry n for name slot n.
extern const char16_t* const squad_name_table[SQUAD_NAME_COUNT];
// The sum of the unit's skill-tree bonuses of one kind (0 for a record that is not a person).
int32_t squad_skill_bonus(const Unit* unit, int32_t kind);
// Computes a soldier's max_hp, accuracy and mobility from its kind, level, skills and gear.
void squad_unit_stats(Unit* unit, int32_t gear_grade);
// Seconds until roster member row has recovered from wounds (0 offline).
int32_t squad_recovery_left(int32_t row);
// The 37 battle modifier values (x 10000) of roster row into out and the kind they were made
// for into kind; 0 when the member has no such record.
int32_t squad_member_modifiers(int32_t row, double* out, int32_t* kind);
// 1 while campaign event counter i (of 16) runs.
int32_t base_event_active(int32_t i);
// The rules value of equipment item row 40..53, column 0..19.
int32_t item_equip_stat(int32_t row, int32_t column);
// The built-in values of gear grades 1..3 by column 0..2 (0 for other grades).
int32_t item_gear_grade_stat(int32_t grade, int32_t column);
// The soldier module table value of modules 1..8 (0 for any other module).
int32_t item_module_stat(int32_t module, int32_t column);
// 1 for an item id that can be held or kept in the stash.
int32_t item_is_stockable(int32_t item);

// The open tab of the airship base (the hangar camera takes its view class from it).
extern int32_t base_tab;

// Starts a new offline game and enters the base.
void squad_reset_new_game();
// The airship base's screen for the frame (BASE).
void base_campaign_screen();

// ---- what the interface reads of the contracts and the cards ----
// The current contract slot (cleared on entering the base).
extern int32_t base_contract_slot;
// The group 0..4 of card 0..15 from the rules table; 0 for a bad index or value.
int32_t card_group(int32_t card);

// ---- what the battle's loot pickup calls ----
// Appends an item id to the stash when the item is stockable and the stash has room.
void squad_stash_add(int32_t item);
// Sends the shop message (218) with its three values; a used perk goes as (3, roster row, perk).
void item_send_buy(int32_t a, int32_t b, int32_t c);

// ---- what the battle's set-up and combat rules read of the campaign, the base and the items ----
// One of the three offline contract offers: objective, map kind, tier, marked flag, mission type.
struct CampaignOffer {
  int32_t objective;
  int32_t map_kind;
  int32_t tier;
  int32_t marked;
  int32_t mission_type;
  int32_t spare[3];
};
extern CampaignOffer base_offers[3];
extern int32_t base_offer_chosen;       // 1..3 the chosen offer, 0 a free battle
extern int32_t base_upgrade_levels[5];  // the offline base's upgrades u0..u4 (0..3)
extern int32_t base_kills_total;        // machines destroyed in the campaign
extern int32_t base_losses_total;       // soldiers lost in the campaign
extern uint8_t item_upgrade_levels[54]; // workshop upgrade level 0..3 of each item kind
// The server item table's kind and value of an item id up to 53 (0 without the table).
int32_t item_server_kind(int32_t item);
int32_t item_server_value(int32_t item);
// The value of an active card at its level, 0 when it is not active.
int32_t card_active_value(int32_t card);
// The level 0..10 of base building b (0 when not built).
int32_t base_building_level(int32_t b);
// Keeps at most the largest allowed squad selected; selects the first unlocked member when none is.
void squad_trim_selection();
// 10..99 while recovering from wounds, 100 otherwise.
int32_t squad_health_percent(int32_t row);
// The player's airship type 0..6 (0 outside the world).
int32_t profile_airship_type();
