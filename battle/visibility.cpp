// Who sees whom: the 40 x 40 visibility matrix with the cells where each unit was last seen,
// the cells the player's side sees, the concealed machines, first sightings, and the rule that
// decides whether an enemy may be shown and targeted.
#include <cstring>

#include "app/game_state.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "core/math.h"
#include "sound/sound.h"

static int32_t visibility_used_count() { return math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS)); }

static int32_t dist2(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  int32_t dx = ax - bx, dy = ay - by;
  return dx * dx + dy * dy;
}

int32_t unit_in_sight_radius(int32_t x, int32_t y, const Unit* b) {
  int32_t r = unit_vision_range(x, y);
  return r * r >= dist2(x, y, b->cell_x, b->cell_y);
}

int32_t unit_sees(const Unit* a, const Unit* b) {
  int32_t i = unit_index_of(a), j = unit_index_of(b);
  if (i < 0 || j < 0 || !a->alive || !b->alive || a->side == b->side) return 0;
  return battle_visibility[i][j] == 1 && unit_in_sight_radius(a->cell_x, a->cell_y, b);
}

int32_t unit_can_see_unit(const Unit* a, int32_t j) {
  if (j < 0 || j >= BATTLE_UNIT_SLOTS) return 0;
  const Unit* t = &battle_units[j];
  if (a->side != 0) {
    // A soldier's stealth module shortens how far machines notice it.
    int32_t stealth = unit_module_stat(t, 7);
    if (stealth > 0) {
      int32_t r = math_imax(1, unit_vision_range(a->cell_x, a->cell_y) - stealth);
      if (dist2(a->cell_x, a->cell_y, t->cell_x, t->cell_y) > r * r) return 0;
    }
  }
  return unit_can_see_cell(a, t->cell_x, t->cell_y);
}

int32_t unit_concealed(const Unit* u) {
  if (u->kind != 23 || !u->alive || u->hit_flash > 0.0f) return 0;
  int32_t slot = unit_index_of(u);
  if (slot >= 0 && unit_reveal_bits[slot] != 0) return 0;
  int32_t n = visibility_used_count();
  for (int32_t i = 0; i < n; i++) {
    const Unit& p = battle_units[i];
    if (p.alive && p.side == 0 && dist2(p.cell_x, p.cell_y, u->cell_x, u->cell_y) < 26) return 0;
  }
  return 1;
}

int32_t unit_seen_by_side(int32_t side, const Unit* u) {
  if (!u->alive) return 0;
  if (u->side != 0 && unit_concealed(u)) return 0;
  int32_t n = visibility_used_count();
  for (int32_t i = 0; i < n; i++) {
    const Unit* p = &battle_units[i];
    if (p->alive && p->side == side && unit_sees(p, u)) return 1;
  }
  return 0;
}

int32_t unit_visible_to_player(const Unit* unit) {
  if (game_state == FAC || unit->side == 0) return 1;
  if (unit_concealed(unit)) return 0;
  if (unit->alive && !unit_seen_by_side(0, unit)) return 0;
  return 1;
}

// The cells the squad sees hang only on where its living members stand and on what the sight
// lines read. The last answer is kept with what it was worked out from and reused while all of
// that is unchanged and the seen layer still holds it: anything else that writes the layer (the
// menu's backdrop, the clearing after a battle) makes the next update work it out afresh.
struct SeenWork {
  int32_t squad_count;
  int32_t squad_cells[2 * BATTLE_UNIT_SLOTS];  // x, y of each living squad unit in slot order
  BmapSightInputs map;
};
static SeenWork s_seen_from, s_seen_probe;
static uint8_t s_seen_answer[BATTLE_CELLS];
static bool s_seen_kept = false;

static void update_seen_cells(int32_t n) {
  SeenWork* w = &s_seen_probe;
  std::memset(w->squad_cells, 0, sizeof w->squad_cells);
  w->squad_count = 0;
  for (int32_t i = 0; i < n; i++) {
    const Unit& p = battle_units[i];
    if (!p.alive || p.side != 0) continue;
    w->squad_cells[2 * w->squad_count] = p.cell_x;
    w->squad_cells[2 * w->squad_count + 1] = p.cell_y;
    w->squad_count++;
  }
  bmap_sight_inputs_take(&w->map);
  if (s_seen_kept && std::memcmp(w, &s_seen_from, sizeof *w) == 0 &&
      std::memcmp(battle_seen, s_seen_answer, sizeof s_seen_answer) == 0)
    return;
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID;
    uint8_t seen = 0;
    for (int32_t i = 0; i < n && !seen; i++) {
      const Unit& p = battle_units[i];
      if (p.alive && p.side == 0 && bmap_sight_line(p.cell_x, p.cell_y, x, y)) seen = 1;
    }
    battle_seen[c] = seen;
  }
  std::memcpy(&s_seen_from, w, sizeof *w);
  std::memcpy(s_seen_answer, battle_seen, sizeof s_seen_answer);
  s_seen_kept = true;
}

void battle_update_vision() {
  int32_t n = visibility_used_count();
  if (battle_duel != 2) {
    for (int32_t i = 0; i < n; i++) {
      const Unit& a = battle_units[i];
      for (int32_t j = 0; j < n; j++) {
        const Unit& b = battle_units[j];
        uint8_t& entry = battle_visibility[i][j];
        if (!a.alive || !b.alive || a.side == b.side) {
          entry = 0;
          continue;
        }
        // Once seen, a target stays seen while it stays inside the observer's radius.
        bool visible = (entry == 1 && unit_in_sight_radius(a.cell_x, a.cell_y, &b)) || unit_can_see_unit(&a, j);
        if (visible) {
          entry = 1;
          battle_visibility_x[i][j] = (uint8_t)b.cell_x;
          battle_visibility_y[i][j] = (uint8_t)b.cell_y;
        } else if (entry == 1) {
          entry = 2;
        }
      }
    }
  }

  update_seen_cells(n);

  bool spoken = false;
  for (int32_t i = 0; i < n; i++) {
    const Unit* u = &battle_units[i];
    uint8_t seen = u->side != 0 && unit_seen_by_side(0, u);
    if (seen && !unit_seen_before[i] && !spoken) {
      spoken = true;
      int32_t listener = voice_pick_listener(i);
      if (listener >= 0) voice_unit_line(listener, 0);
    }
    unit_seen_before[i] = seen;
  }

  ai_update_sight_memory();
}
