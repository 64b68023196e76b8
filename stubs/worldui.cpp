// Stand-ins for the world interface until it is built: no panel or chat takes a key or a
// character, and the modal overlay shows only the bug-report form.
#include "app/app_main.h"
#include "core/text.h"
#include "net/handlers.h"
#include "app/game_state.h"
#include "app/input.h"
#include "net/net.h"
#include "net/recovery_code.h"
#include "ui/report.h"
#include "ui/ui.h"
#include "worldui/worldui.h"
#include "worldui/world_hud.h"
#include "net/world_calls.h"
#include "world/server_lists.h"
#include "world/scene/world_reads.h"
#include "worldui/world_screen.h"


// ---- the world panels the server's messages touch: none is open ----

#include "worldui/world_panels.h"

// ---- drawn by later world panels: nothing is drawn, no lines, no buttons of their own ----
int32_t wui_event_participants(const WorldEvent* e, int32_t* joined, int32_t* bright) {
  *joined = *bright = 0;
  return 0;
}
const char16_t* wui_event_participant_line(const WorldEvent* e, int32_t i) { return u""; }
float wui_route_panel(float x, float y, float w, int32_t cell_x, int32_t cell_y) { return y; }

// ---- the world panels of the toolbar and the right column: none draws or takes a click ----
