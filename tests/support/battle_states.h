// The battle's states for the checks that lay it out and play it: a battle of the offline
// campaign, of the airship world (offline or online, started as the world starts it or set up
// with any objective, map and level), a duel as its host, its guest or against the machines, each
// piece of the battle screen a player can have up set up through the game's own orders, keys and
// messages, and the end screens that follow; and the generator that draws a whole state from a
// seeded source.
#pragma once
#include <cstdint>

#include "support/state_check.h"

namespace battle_states {

// The battle screen's frame as the game draws it (the camera at rest, the pick, the interface
// pass with its hint, the soldier's card and the cursor).
void battle_frame();
// The generated state of the battle or of its end screen.
bool generate(StateRng& rng, StateNotes& notes);

// What a click on the field changes: the selection, the armed order and its target, the units
// (a move, a deployment, an order carried out), the actions queued and the camera's focus.
uint64_t field_hash();

}  // namespace battle_states
