// Stand-ins for the server's world lists no message handler fills yet: empty.
#include "world/server_lists.h"

ServerCell world_cell_list_b[WORLD_CELL_LIST_MAX];
int32_t world_cell_list_b_count = 0;
WorldBaseCell world_base_cells[WORLD_BASE_CELLS_MAX];
int32_t world_base_cell_count = 0;
WorldMembership world_membership;
int32_t world_points_fatigue = 0;
int32_t world_points_status = 0;
WorldStatus world_status;
