// Stand-ins for the race pieces not built yet: the draping of the scene's instances onto the
// course heights.
#include "race/race.h"
#include "race/scenery.h"

void race_drape_instances(int32_t first, int32_t count) {}
