// The result check, the finish and leaving the battle: whether the battle is decided (every
// objective type), what the battle leaves behind in the roster and the profile (survivors back,
// the fallen wounded or replaced, rescued persons joining, campaign rewards and contract events),
// the world battle's report, and the two ways out of the battle state.
#pragma once
#include <cstdint>

enum { BATTLE_RESULT_TEXT_UNITS = 256 };

// The result text of the WIN/LOSE screen (offline campaign and the world report).
extern char16_t battle_result_text[BATTLE_RESULT_TEXT_UNITS];
// Kills made in this battle by each roster row (world battles); the world's event report sends
// them and resets them.
extern int32_t battle_kills_gained[7];
// The flare result kept for the event report: the battle was won with the signal flare secured
// (1) or not (0). The report sends it and clears it.
extern int32_t battle_report_result;
// The loot picked of the last won battle, shown by the end screen.
extern int32_t battle_loot_recorded;
// Battles won in the offline world (the campaign level there follows it).
extern int32_t battle_world_wins;

// The duration in battles of a contract's campaign event: 4 for a tiered contract, else 2.
int32_t battle_result_variant(int32_t tier);
// Applies campaign event `event` for `duration` battles and appends its line to text (bounded
// by end); returns the new end.
char16_t* battle_apply_campaign_event(char16_t* text, char16_t* end, int32_t event, int32_t duration);
// The world battle's end: rewards, the report text, and the way back to the world.
void battle_world_report(int32_t won);
// The end screen's Next (its button, or Enter): finishes the battle. An online engagement is
// reported and its end screen stays up for the server's answer (world_engagement_report) until
// the next finish; every other battle leaves at once. Returns what battle_finish returns.
int32_t battle_leave_end_screen(int32_t won);
// Clears the battle and lines the roster up in the hangar.
void battle_reset_for_base();
