// Stand-ins for the parts of the factory not built yet: the factory bonus level and the end flag
// of a factory run.
#include "factory/factory.h"
#include "net/handlers.h"

int32_t factory_bonus_level() { return 0; }
int32_t fac_run_ended = 0;
