// Stand-ins for the airship combat modes until they are built: none runs.
#include "aircombat/aircombat.h"

int32_t air_combat_active = 0;
int32_t crew_fight_active = 0;
int32_t air_enc_active = 0;

void air_leave() { air_combat_active = 0; }
void crew_leave() { crew_fight_active = 0; }
void air_on_key(int32_t vk) {}
void crew_on_key(int32_t vk) {}
