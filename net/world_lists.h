// The handlers of the other airships, the captured sites and the server's cell layers (their
// tables: net/server_tables.h), the snapshots a server-site battle reads, and what the world
// interface reads of them. The dispatcher calls them through net/handlers.h; the snapshot
// messages reach them through the encounter-and-snapshot handler.
#pragma once
#include <cstdint>

// 143 (exactly 3428 bytes), 145 (exactly 2080), 148 (4 + 8n): 1 when stored.
int32_t net_on_site_snapshot(const uint8_t* m, int32_t len);
int32_t net_on_base_snapshot(const uint8_t* m, int32_t len);
int32_t net_on_lantern_list(const uint8_t* m, int32_t len);

// The time the territory outline last flooded its grid (game time; the world scene floods again
// after a quarter of a second); a new area map sets it to -9 so that the next frame floods.
extern float world_territory_timer;

// What a login reply on the account screen clears: the grids' received flags, the cell list and
// the site list's updated flag.
void net_grids_clear();
