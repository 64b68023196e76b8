// Stand-ins for the race pieces not built yet: the draping of the scene's instances onto the
// course heights, and the server's list of race sites that marks a start cell as hard.
#include "race/race.h"
#include "race/scenery.h"

void race_drape_instances(int32_t first, int32_t count) {}
int32_t race_start_cell_hard() { return 0; }
