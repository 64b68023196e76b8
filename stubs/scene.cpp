// Stand-ins for the scene until it is built: no unit is the current target and no squad
// member is highlighted.
#include "scene/scene.h"
#include "scene/soldier.h"

int32_t scene_is_target(const Unit* unit) { return 0; }
int32_t draw_unit_highlighted(const Unit* unit) { return 0; }
