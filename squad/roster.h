// The roster screen: the squad standing in the hangar with name tags and selection buttons,
// the soldier panel with the look editor and the item cards, the skill tree view, the veteran
// bar and view, the promotion trial; and the five soldier pages that change one slot of the
// current soldier (weapon, second item, gear grade, modules, perk) with their comparison chips.
#pragma once
#include <cstdint>
#include "net/outgoing.h"

struct Unit;

enum {
  VETERAN_ROWS = 8,            // rows 0..6 the roster members, row 7 the airship
  VETERAN_RECORD_BYTES = 424,
  VETERAN_STATS = 12,
  SQUAD_CARD_SLOTS = 16,
  SQUAD_CHIPS = 8,
  SQUAD_CHIP_UNITS = 40,
  SQUAD_BONUS_TEXT_UNITS = 80,
  LOOK_ROWS = 3,
  SQUAD_TAG_MIN_WIDTH = 96,      // a name tag over a soldier in the hangar is at least this wide (units)
  SQUAD_TOGGLE_MAX_WIDTH = 132,  // a selection button under a soldier is at most this wide (units)
};

// ---- screen state ----
extern int32_t squad_panel_open;
extern int32_t squad_hover_member;       // member under the mouse this frame, -1 none
extern int32_t& squad_skills_open;       // the panel shows the skill tree (Esc closes it)
extern int32_t& squad_veteran_open;
extern int32_t squad_veteran_member;     // veteran row the view shows
extern int32_t squad_veteran_choice;     // chosen veteran stat 0..13, -1 none
extern int32_t squad_recovery_seen;      // mask of recovering members seen last frame
extern int32_t squad_skill_message_counter;  // rises with every message 144
extern float squad_panel_top;            // top of the soldier panel this frame, in units

// ---- the veteran records the server sends (message 143) ----
extern uint8_t squad_veteran_records[VETERAN_ROWS][VETERAN_RECORD_BYTES];
extern uint8_t squad_veteran_token[8];
extern int32_t squad_veteran_avail[3];   // the availability words of the two special choices
extern int32_t squad_veteran_seconds;
extern int32_t squad_veteran_received;
// The members the server highlights (bit i: member i), shown as a small square on the tag.
extern int32_t squad_highlight_mask;

// The look fields the editor changes: bits, choices and the first text of their names.
struct LookRow {
  int32_t shift;
  int32_t choices;
  int32_t label_at;   // language-block text of the row's label
  int32_t names_at;   // language-block text of choice 0; choice k at names_at + k * stride
  int32_t stride;
};
extern const LookRow squad_look_rows[LOOK_ROWS];
// The value a look row shows (the field clamped to the choices) and the value one step away.
int32_t squad_look_value(int32_t look, int32_t row);
int32_t squad_look_step(int32_t look, int32_t row, int32_t step);

// ---- the roster screen ----
void squad_roster_panel(float x, float width);
// 1 when projected; x is -999 when the member cannot be projected. Interface units.
int32_t squad_member_screen_pos(int32_t i, float* x, float* head_y, float* foot_y);
int32_t squad_pick_in_hangar();
// The same with a panel over the hangar (units: left, top, right, bottom; null for none): a
// soldier's click area ends at the panel's bottom edge, and a click on the panel picks nobody.
int32_t squad_pick_in_hangar_below(const float* panel);
// Member i's name tag over his head. Beside a panel (units: left, top, right, bottom; null for
// none) a tag that would meet the panel is not drawn, and a badge that would meet it is left
// off a tag that does not. A badge that would come within a unit of the right edge (units)
// moves up to 5 units further onto its tag.
void squad_name_tag(int32_t i, int32_t highlighted, const float* panel = nullptr, float right = 1e9f);
// How far member i's name tag reaches left and right of the soldier's middle (units): half its
// width, which follows the name. The badge of unspent picks is left out: it comes and goes as
// picks are spent, and a view framed by it would move with it.
void squad_name_tag_reach(int32_t i, float* left, float* right);
const char16_t* squad_class_bonus_text(int32_t cls);
void squad_skills_view(Unit* record, int32_t member, float x, float right);
void squad_veteran_bar(float x, float y, float width, int32_t row);
void squad_veteran_view(float x, float y, float width, int32_t row);
int32_t squad_veteran_stat_open(const uint8_t* record, int32_t a);
int32_t squad_veteran_class(int32_t kind);
// The text of a veteran stat's label (catalogue 2526 + L).
const char16_t* squad_veteran_label(const uint8_t* record, int32_t a);
double squad_veteran_field(const uint8_t* record, int32_t offset);
int32_t squad_can_promote(int32_t i);
void squad_start_promotion(int32_t i);
// The promotion trial's parameters for a level (bounded to the eight rows).
struct PromotionTrial {
  int32_t difficulty, objective, title_number;
};
PromotionTrial squad_promotion_trial(int32_t level);
// Message 144: kind 1 a stat, 2 / 3 the special choices.
void squad_send_skill_point(int32_t kind, int32_t row, int32_t stat);

// ---- the soldier pages ----
struct SquadChip {
  char16_t text[SQUAD_CHIP_UNITS];
  int32_t good;
};
extern SquadChip squad_chips[SQUAD_CHIPS];
extern int32_t squad_chip_count;
extern float squad_page_rect[4];
extern int32_t squad_page_rect_valid;
extern float squad_card_slots[SQUAD_CARD_SLOTS][4];
extern int32_t squad_card_slot_count;

void squad_detail_dispatch(float x, float right);
int32_t squad_member_available(int32_t i);
void squad_cycle_member(int32_t direction);
int32_t squad_page_columns(float width, int32_t n);
int32_t squad_page_frame(float x, float top, float width, float height, const char16_t* title);
void squad_page_footer();
void squad_card_slot(float x, float y, float w, float h);
void squad_chip(const char16_t* text, int32_t delta, int32_t halves, int32_t good);
void squad_compare_grades(int32_t grade_new, int32_t worn);
void squad_compare_items(int32_t item_new, int32_t current);
void squad_compare_modules(int32_t module_new, int32_t fitted);
int32_t item_damage_sum(int32_t item);
// The item candidates of a slot (0 weapon, 1 second item) for the current member, into out.
int32_t squad_item_candidates(int32_t slot, int32_t* out);
// Equips candidate item into the slot of the current member, taking the first stash copy.
void squad_equip_item(int32_t slot, int32_t item);
// Takes the second item off into the stash; 0 (nothing changed) when the stash has no room.
int32_t squad_unequip_item2();
void squad_gear_page(float x, float width);
void squad_item_page(float x, float width);
void squad_module_page(float x, float width);
void squad_perk_page(float x, float width);
