// Stand-ins for the online world until it is built: no world runs.
#include "world/cells.h"
#include "net/world_calls.h"
#include "net/handlers.h"
#include "net/net.h"
#include "app/clock.h"
#include "world/world.h"
#include "world/gen.h"
#include "core/text.h"
#include "squad/squad.h"
#include "squad/airship.h"
#include "app/game_state.h"
#include "world/scene/world_reads.h"
#include "world/scene/overlays.h"

int32_t world_popup_open = 0;
int32_t world_flag = 0;
int32_t world_leave_confirm = 0;
int32_t world_attack_ship = -1;
int32_t world_recentre_pending = 0;




// ---- what the squad's save blocks carry of the world: plain values ----
int32_t world_victories = 0;
int32_t world_activity = 0;
int32_t world_resource = 0;
void world_reset_online_state() {}

// ---- what the workshop reads: no action points spent, no objects ----
int32_t world_action_points = 0;
int32_t world_action_point_cap = 30;
int32_t world_ship_cell_of(uint32_t id, int32_t* x, int32_t* y) { return 0; }
int32_t world_ship_record_at(int32_t x, int32_t y, uint8_t* summary, uint32_t* id, const char16_t** name) { return 0; }
// ---- what the airship screens read: no server bonuses, no world objects ----
double world_fuel_efficiency = 0.0;
int32_t world_server_bonus(int32_t k) { return 0; }
const char16_t* world_object_name(int32_t index) { return u""; }
// ---- the world battle's report and the online stock: none until the world message fills them ----
WorldBattleReport world_battle_report;

// ---- what the world panels set for the overlays: nothing is open, pinged or highlighted ----
// Set by the outposts tab and the object placement panels.
WuiHighlightRequest wui_highlight_request = {0, WUI_HIGHLIGHT_CARD, 0, -1.0f};
