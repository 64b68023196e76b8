// Battle set-up: battle_begin turns the chosen squad and the battle's parameters into a running
// battle (the rules gate, the per-battle resets, the squad's slots, objective, map, points,
// special units, the enemy groups bought from a budget, loot) and opens the first player turn.
#pragma once
#include <cstdint>

enum { BATTLE_GROUPS_MAX = 8, BATTLE_CAMPAIGN_ROWS = 18 };

// One row of the offline campaign: the level's name and texts, its objective, points, turn
// limit and map kind. 40 bytes.
struct CampaignLevel {
  const char16_t* name;
  const char16_t* text1;
  const char16_t* text2;
  int32_t objective;
  int32_t points;
  int32_t turn_limit;  // 0 none
  int32_t map_kind;
};
static_assert(sizeof(CampaignLevel) == 40, "CampaignLevel is a 40-byte row");

// An enemy group: its home and its current target cell (both the first cell at set-up).
struct EnemyGroup {
  int32_t active;
  int32_t home_x, home_y;
  int32_t target_x, target_y;
};

extern const CampaignLevel battle_campaign_levels[BATTLE_CAMPAIGN_ROWS];
extern EnemyGroup battle_groups[BATTLE_GROUPS_MAX];
extern int32_t battle_group_count;
extern int32_t battle_turn_limit;   // 0 none
extern int32_t battle_exit_mode;    // 0 none, 1 the near rows 0..1, 2 the far rows 23..25 in columns 9..16
extern int32_t battle_squad_rows[7];  // roster row of each squad slot
extern int32_t battle_transport_placed;
extern int32_t battle_enemies_placed;  // machines placed by the set-up (a transport counts once)
extern int32_t battle_budget_left;     // the enemy budget left after the groups were bought

// The per-objective table: turn limit, point count, point object code, exit mode, craft mode.
int32_t battle_objective_turn_limit(int32_t obj);
int32_t battle_objective_points(int32_t obj);
int32_t battle_objective_code(int32_t obj);
int32_t battle_objective_exit_mode(int32_t obj);

// 1 when the battle rules are complete (rules entries 303, 544 and 607 are 1) and copies them
// into the combat constants; 0 leaves the constants as they were.
int32_t duel_rules_load();
// The units, every per-slot table the battle rules keep, and the combat and side-turn state of
// the last battle, cleared (a battle begins, or a duel guest's battle is built).
void battle_clear_slot_tables();
// The campaign row of min(level, 18).
const CampaignLevel* battle_campaign_row();
int32_t battle_next_objective();
// The enemy budget and the cap on placed enemies for the difficulty, squad size and objective
// (before the machine-mix roll).
void battle_enemy_budget(int32_t level, int32_t squad, int32_t obj, int32_t* budget, int32_t* cap, int32_t* alerted);
// A machine kind 4..29 bought with at most budget (one draw).
int32_t battle_pick_enemy_kind(int32_t budget);
float battle_machine_mix_weight(int32_t kind);
// The squad's per-slot tables of roster row (row, gear grade, bonus slots, perk, modifiers) and
// the battle stats of the unit in slot.
void battle_slot_from_roster(int32_t slot, int32_t row);
// The loot lying on the map at the start.
void battle_place_loot();
// The duel arena's score point; the opposing player's squad; a captured site's garrison.
void battle_place_score_point();
void battle_place_enemy_squad();
void battle_place_garrison();
// The person to rescue on cell (x, y): a recruit of a soldier kind with the name slot of its kind
// (or of the hero whose special item the world cell asks for), level min(6, enemy level / 2), its
// battle stats, 2 action points, 1 grenade, 1 charge (2 for kind 18). It becomes the battle's
// VIP; none when the kind is not a soldier kind or no slot is free.
struct Unit;
Unit* battle_rescue_person(int32_t x, int32_t y, int32_t kind);
// Whether battle_begin will run: 0, with banner 13633 shown, while the battle rules are
// incomplete. A start asks first, so that a start refused here changes nothing of its own.
int32_t battle_begin_allowed();
// Starts a battle; shows banner 13633 and changes nothing when the battle rules are incomplete.
void battle_begin();
// No battle under way and the squad's auto-play off, as at start-up: a new campaign starts here.
void battle_reset();
