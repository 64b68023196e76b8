// The bases' states for the checks that lay them out and play them: the airship base of the world
// mode, online and offline, on each of its tabs with their sub-pages, pop-ups and the soldier's
// panel, views and pages, with the server's banner, the result line, the joint events panel and a
// duel's pop-up over it; and the campaign base of the offline campaign with its columns, contracts,
// roster and soldier pages. Each piece is opened as the game opens it.
#pragma once
#include <cstdint>

#include "support/state_check.h"

namespace base_states {

// The base's frame as the game draws it (the camera at rest, the pick, the interface).
void base_frame();
// The generated state of the airship base (the world mode's BASE), online or offline.
bool generate_airship_base(StateRng& rng, StateNotes& notes, bool online);
// The generated state of the campaign base (the offline campaign's BASE).
bool generate_campaign_base(StateRng& rng, StateNotes& notes);

}  // namespace base_states
