// Stand-ins for the parts of the airship combat modes not built yet: the WORLD screen's
// air-combat queue.
#include "aircombat/aircombat.h"
#include "aircombat/flight.h"
#include "aircombat/match.h"
#include "aircombat/pools.h"
#include "factory/modes.h"
#include "net/handlers.h"
#include "net/world_calls.h"

#include <cstring>

int32_t air_enc_pending = 0, air_enc_pending_mode = 0;

// ---- the WORLD screen's air-combat queue: not shown ----
int32_t air_queue_panel(float scale, float W) { return 0; }

int32_t air_column_shown = 0;
