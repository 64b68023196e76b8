// The WORLD screen's states for the checks that lay it out and play it: an online world with the
// server's lists around the airship (sites, a building, another airship, a named site, an event, a
// landmark, outposts), and each piece of the screen a player can have open, set up through the
// game's own opening rules; and the generator that draws a whole state from a seeded source.
#pragma once
#include <cstdint>

#include "support/state_check.h"

namespace world_states {

extern const char16_t* const k_nicks[12];
void put_nick(uint8_t* at, const char16_t* nick);
void put_name(char16_t* dst, const char16_t* nick);

// A contact of the kind (0 friend, 1 request, 2 blocked), online or not.
void contact(int kind, uint32_t id, const char16_t* nick, int online);
// The group window's state: a leader's group of twelve with its lines and nine named sites, or,
// outside a group, an invitation to found one.
void set_up_group(bool in_group);
// The market's offers, history and the goods to sell.
void set_up_market();
// The online world around the airship at the origin (see the source for its cells).
void set_up_world();
// One outpost of the player's with members, routes and a log, and three world objects.
void set_up_outposts();
// A small group of n (1..4) members, led by the player or not, with a target to clear or not.
void small_group(int32_t n, bool leading, bool target);
// The alert list open with that many server alerts and server sites to attack.
void alert_list_open(int32_t alerts, int32_t sites);
// The chat ready with n lines of the history, some linking cells.
void chat_lines(int32_t n);
// The timed service known, idle or running, with n log entries.
void service_log(int32_t n, bool active);

// The offline world of that seed at the origin on the WORLD screen, the squad recruited (false: no
// content).
bool offline_world(uint32_t world = 7);
// The same world online and connected, the server's lists of set_up_world around the airship, the
// messages the game sends captured (net_test_sent).
bool online_world(uint32_t world = 7);
void online_world_around();

// The WORLD screen's frame as the game draws it (the camera at rest, the pick, the interface).
void world_frame();
// The generated state of the WORLD screen, online or offline.
bool generate(StateRng& rng, StateNotes& notes, bool online);
// The WORLD screen for the check of its states: its generator, its frame, what the map's click
// changes, its own keys and the ways it is left (the base entered).
StateScreen screen(bool online);

}  // namespace world_states
