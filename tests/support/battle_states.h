// The battle's states for the checks that lay it out and play it: a battle of the offline
// campaign, of the airship world (offline or online, started as the world starts it or set up
// with any objective, map and level), a duel as its host, its guest or against the machines, each
// piece of the battle screen a player can have up set up through the game's own orders, keys and
// messages, and the end screens that follow; and the generator that draws a whole state from a
// seeded source.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/state_check.h"

namespace battle_states {

// The battle screen's frame as the game draws it (the camera at rest, the pick, the interface
// pass with its hint, the soldier's card and the cursor).
void battle_frame();
// The generated state of the battle or of its end screen.
bool generate(StateRng& rng, StateNotes& notes);

// A unit's label, a soldier's words or an objective point's number that the last recorded frame
// of the battle leaves out as under one of its panels (ui_battle_panels_cover) lies under something
// that frame drew: no box of the least size such a text takes (15 units square) meets what hides
// them and none of the frame's panels, controls and lines of text. hidden_label_boxes gives up to
// `most` places (pixels) where one would be hidden all the same, each a box that holds one; none
// for a frame that did not draw the battle. hidden_label_fault says the first, empty for none.
struct LabelBox {
  float x0, y0, x1, y1;
};
std::vector<LabelBox> hidden_label_boxes(int32_t most);
std::string hidden_label_fault();

// What a click on the field changes: the selection, the armed order and its target, the units
// (a move, a deployment, an order carried out), the actions queued and the camera's focus.
uint64_t field_hash();

}  // namespace battle_states
