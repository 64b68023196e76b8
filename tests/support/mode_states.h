// The states of each mode's screen under FAC for the checks that lay them out and play them: the
// factory level (alone offline or online, survival, together with other players), a live race, an
// air match and the crew fight, each entered as a player arrives there (the fuzz targets' seams of
// fuzz/fuzz_modes.h, whose arena, course and level are built once and kept), at a moment of it
// drawn from a seeded source, with the report form over it online.
#pragma once

#include "support/state_check.h"

namespace mode_states {

// The world a mode is entered from, online or offline, with the squad of four and the fuzz targets'
// seams on (their folder, clock, captured sends and kept arena, course and level).
bool enter_world(bool online);

// The frame of the modes as the game draws it: the pick, the interface (the report form over the
// mode's display), the hint, the frame's end.
void mode_frame();
// The generated states of the factory level, the race, air combat and the crew fight.
bool generate_factory(StateRng& rng, StateNotes& notes);
bool generate_race(StateRng& rng, StateNotes& notes);
bool generate_air(StateRng& rng, StateNotes& notes);
bool generate_crew(StateRng& rng, StateNotes& notes);

// The crew fight's scene took the click: an order against a fighter the pointer chose went out
// without a control of the interface taking the click (with scene_before_click).
void crew_before_click();
bool crew_scene_took_click();

}  // namespace mode_states
