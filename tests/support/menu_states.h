// The main menu's (MENU) and the account screen's (WMENU) states for the checks that lay them out
// and play them: the data's download, the save, the settings, the question of a new game and the
// updater's banner over the menu; the account screen's three forms with their fields, focus,
// status lines, the remembered login and the login's wait; and the frame both are drawn in.
#pragma once
#include <string>

#include "support/state_check.h"

namespace menu_states {

// Puts the program's files in the folder (the executable's path, the per-user data, the server's
// address on a port nothing listens on, so that a login or a download the state's clicks start
// fails at once on this machine) and the opening of folders and pages recorded, not done.
void use_folder(const std::string& folder);
// The server's address file the folder holds for use_folder: written once by the fixture.
void write_server_address(const std::string& folder);

// The frame of the menu screens as the game draws it: the pick, the interface, the hint and the
// updater's banner over it, the frame's end.
void menu_frame();
// The generated state of the main menu and of the account screen.
bool generate_menu(StateRng& rng, StateNotes& notes, const std::string& folder);
bool generate_account(StateRng& rng, StateNotes& notes, const std::string& folder);

}  // namespace menu_states
