// Storage of the running world battle's kind.
#include "world/encounter.h"

int32_t world_encounter_kind;
