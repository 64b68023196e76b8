// Stand-in for the race piece not built yet: the server's list of race sites that marks a start
// cell as hard.
#include "race/race.h"
#include "race/scenery.h"

int32_t race_start_cell_hard() { return 0; }
