// The arrival on a cell once the airship's travel offset has settled: the cell is marked
// visited, whatever lies on it is picked up once, the land around is revealed, goals advance,
// and a first visit to empty land may run into an ambush.
#include "world/ship.h"

#include "app/app_main.h"
#include "app/update.h"
#include "battle/battle.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "render/camera.h"
#include "sound/sound.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "ui/notify.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/goals.h"
#include "world/world.h"

// Kept between arrivals so that crossing from one water cell to the next doesn't repeat the water
// notice.
static int32_t s_on_water;  // the previous arrival was on water

// A text number outside the catalogue gives an empty text instead of reading past the table.
static const char16_t* cat(int32_t n) { return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u""; }

// The number is written from where the copied text ends, and both steps get the same buffer end,
// so a long text can't run past the line.
static void notice_with_number(int32_t text, int32_t n) {
  char16_t line[UI_NOTICE_MAX + 1];
  char16_t* p = wstr_copy_bounded(line, line + UI_NOTICE_MAX + 1, cat(text));
  fmt_int_bounded(p, line + UI_NOTICE_MAX + 1, n);
  ui_notify(line);
}

// The last field tells what was picked up: 1 a find, 2 fuel, 3 action points, 4 supplies; 0 until
// the first pickup.
WorldPickupBurst world_pickup_burst = {-1000.0f, 0, 0, 0};

static void pickup_burst(int32_t x, int32_t y, int32_t kind) { world_pickup_burst = WorldPickupBurst{game_time, x, y, kind}; }

// Gives at most one pickup per call, tried in the order find, fuel, action points, supplies. It
// relies on visited still being 0 and doesn't set it, so the caller must do that afterwards or the
// same pickup would be given again.
void world_arrival_pickup(OwnedCell* r) {
  if (!r || r->visited) return;
  int32_t x = r->x, y = r->y;
  if (world_find_at(x, y)) {
    pickup_burst(x, y, 1);
    world_report_event(8, 1, 0, x, y, 0);
    ui_notify(cat(985));
    profile_goal_advance(7, 1, 0);
    snd_tone(500.0f, 1200.0f, 0.4f, 0.2f, 0);
    return;
  }
  int32_t n = world_fuel_pickup_at(x, y);
  if (n > 0) {
    pickup_burst(x, y, 2);
    world_report_event(10, 1, 0, x, y, 0);
    // Online, the total is left alone here, though the event, notice and goal still go ahead. The
    // sum is made in 64 bits so it can't overflow before the capacity limits it.
    if (!online_mode) world_fuel = (int32_t)math_fmin((float)world_fuel_capacity(), (float)((int64_t)world_fuel + n));
    notice_with_number(986, n);
    profile_goal_advance(7, 1, 0);
    snd_tone(500.0f, 800.0f, 0.2f, 0.18f, 0);
    return;
  }
  n = world_point_cache_at(x, y);
  if (n > 0) {
    pickup_burst(x, y, 3);
    world_report_event(16, 1, 0, x, y, 0);
    if (!online_mode) world_action_points = math_imin(world_action_point_cap, world_action_points + n);
    notice_with_number(987, n);
    profile_goal_advance(7, 1, 0);
    snd_tone(560.0f, 840.0f, 0.2f, 0.16f, 0);
    return;
  }
  n = world_supply_pickup_at(x, y);
  if (n > 0) {
    pickup_burst(x, y, 4);
    world_report_event(9, 1, 0, x, y, 0);
    if (!online_mode) profile_words[PROFILE_CURRENCY3] = squad_add_capped(profile_words[PROFILE_CURRENCY3], n, PROFILE_CURRENCY3_MAX);
    notice_with_number(988, n);
    profile_goal_advance(7, 1, 0);
    snd_tone(700.0f, 1100.0f, 0.2f, 0.18f, 0);
  }
}

void world_arrive() {
  world_compact_cells();
  const int32_t x = ship_cell_x, y = ship_cell_y;
  OwnedCell* r = world_cell_record(x, y, 1);
  // Read before visited is set below; the ambush check at the end needs to know whether this was
  // the first visit.
  bool first = r && !r->visited;
  world_arrival_pickup(r);
  if (r) r->visited = 1;
  // A crate's recruit delivered to this cell has been met by the airship: the delivery is carried
  // out, its beacon goes and the workshop's crates may be delivered again.
  if (base_crate_delivery.crate != 0 && base_crate_delivery.x == x && base_crate_delivery.y == y)
    base_crate_delivery = CrateDelivery{};
  if (world_activity < SQUAD_AMOUNT_MAX) world_activity++;
  battle_bio = world_cell_visual_type(x, y);
  world_reveal_around();
  // Distance from home is the larger of the two axis distances: 3 cells west and 5 north counts as
  // 5. 64 bits keep the subtraction from overflowing, and the result is capped to fit the goal
  // call.
  int64_t hx = (int64_t)x - world_home_x, hy = (int64_t)y - world_home_y;
  if (hx < 0) hx = -hx;
  if (hy < 0) hy = -hy;
  int64_t home = hx > hy ? hx : hy;
  profile_goal_advance(9, (int32_t)(home > INT32_MAX ? INT32_MAX : home), 0);
  if (world_is_goal_home_cell(x, y)) {
    LevelGoal goal;
    profile_goal_for_level(&goal);
    char16_t line[UI_NOTICE_MAX + 1];
    char16_t* p = wstr_copy_bounded(line, line + UI_NOTICE_MAX + 1, cat(1029));
    // The double remainder keeps a negative param in range: -3 gives -3, then 5, so text 920.
    wstr_copy_bounded(p, line + UI_NOTICE_MAX + 1, cat(915 + ((goal.param % 8) + 8) % 8));
    ui_notify(line);
    profile_goal_advance(13, 1, 0);
  }
  snd_tone(500.0f, 620.0f, 0.06f, 0.12f, 0);
  bool water = world_cell_is_water(x, y) != 0;
  if (water && !s_on_water && ui_notice_time <= 0.0f) ui_notify(cat(1030));
  s_on_water = water;
  if (water) return;
  if (!first || world_cell_class(x, y) != CELL_EMPTY || (x == 0 && y == 0)) return;
  int32_t t = profile_airship_type();
  // At building level 5 the base chance is 0.16 - 0.06 = 0.10; airship type 1 halves it to 0.05
  // and type 6 makes it zero.
  float chance = (0.16f - 0.012f * (float)base_building_level(7)) * (t == 1 ? 0.5f : t == 6 ? 0.0f : 1.0f);
  if (rng_next() < chance) {
    world_target_x = x;
    world_target_y = y;
    ship_dest_set = 0;
    world_ambush_timer = 2.1f;
    snd_noise(0.5f, 2600.0f, 2600.0f, 0.3f);
    snd_tone(900.0f, 300.0f, 0.5f, 0.25f, 0);
    cam_focus_x = cam_focus_z = 11.0f;
    ui_notify(cat(1031));
  }
}

// Drops a pending arrival and forgets the water, so the next arrival on water counts as coming
// from land.
void world_arrival_clear() {
  ship_arrival_pending = 0;
  s_on_water = 0;
}
