// The squad's adviser and its radio panel: twice a second the adviser looks at the world and,
// by a fixed priority, has the radio operator report one thing (a tutorial step, new tasks, a
// point of interest, the wounded, the server's alerts, airships closing in, the goal, events,
// fuel, action points and supplies running low, sites nearby, base upgrades, an idle remark);
// the radio panel at the bottom right types the last message out and links to its cell.
#pragma once
#include <cstdint>

enum {
  ADVISOR_KEYS = 32,      // the ring of things already reported
  ADVISOR_PLAYER_SHIPS = 16,
  ADVISOR_NPC_SHIPS = 24,
};

struct AdvisorPlayerShip {
  uint32_t id;
  int32_t distance;   // the last distance seen (99: none)
  float report_time;  // when it was last reported
};
struct AdvisorNpcShip {
  uint32_t id;        // 0: free slot
  float report_time;  // -1e9: never
  float seen_time;
};

// What the adviser remembers between its ticks.
struct AdvisorState {
  float next_tick;
  uint32_t keys[ADVISOR_KEYS];
  int32_t key_count, key_next;
  int32_t last_wounded;      // -1 at start
  int32_t substate_said;     // the open sub-state has been commented on
  int32_t last_goal;         // level x 2 + the goal's completion, -1 none
  int32_t last_goal_done_level;
  int32_t shortage_level[3]; // fuel, action points, supplies: 0..4
  AdvisorPlayerShip players[ADVISOR_PLAYER_SHIPS];
  AdvisorNpcShip npcs[ADVISOR_NPC_SHIPS];
  float npc_report_time;
  float tutorial_time;       // the last report of the shown tutorial step
  int32_t tutorial_step;     // -1 none shown
};
extern AdvisorState advisor;

// Back to the state of a fresh start.
void wui_advisor_reset();
// One look at the world (only when the game time reached the next tick); at most one message.
void wui_advisor_tick();
// Runs the adviser, then draws the radio panel and takes its click.
void wui_advisor_draw(float scale, float W, float H);
// Puts a text into the panel's first line; after ". " the rest goes to the second line.
void wui_radio_show_text(const char16_t* text);
// A key counts as reported while it is among the last 32 remembered.
bool wui_advisor_reported(uint32_t key);
void wui_advisor_remember(uint32_t key);
// How long the panel of the current message lasts, in seconds.
float wui_radio_panel_seconds();
// The panel with no message held back behind a dialog (part of wui_advisor_reset).
void wui_radio_panel_reset();
