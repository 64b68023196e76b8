// Income of owned buildings: one tick per minute of UTC time, made up for at most eight hours
// after an absence. Each kind pays on the ticks whose number is a multiple of its period, so the
// sums of a catch-up are counted in closed form from one pass over the owned-cell table; only
// the draws (stash items and training) visit the ticks that pay them, and stop as soon as
// nothing more can come of them.
#include "world/update.h"

#include <cstring>

#include "app/app_main.h"
#include "app/clock.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/world.h"

#include <algorithm>

int32_t world_income_counter = 0;
int32_t world_victories = 0;
int32_t world_activity = 0;
int32_t world_resource = 0;
int64_t world_income_clock = 0;
float world_income_timer = 0.0f;

enum { INCOME_STASH_LIMIT = 20 };

static const char16_t* cat(int32_t n) { return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u""; }
static int64_t at_least_1(int32_t v) { return v < 1 ? 1 : v; }
static int32_t shown(int64_t v) { return (int32_t)std::min<int64_t>(v, SQUAD_AMOUNT_MAX); }

// Ticks c + 1 .. c + n whose number is a multiple of p.
static int64_t multiples(int64_t c, int64_t n, int64_t p) {
  auto floor_div = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  return floor_div(c + n, p) - floor_div(c, p);
}

// The owned records of the kinds that draw (items and training), in table order.
static uint16_t s_income_drawing[WORLD_CELL_SLOTS];
static uint8_t s_drawing_kind[WORLD_CELL_SLOTS];

static bool someone_can_train() {
  for (int32_t i = 0; i < squad_count && i < SQUAD_ROSTER_MAX; i++) {
    const Unit& u = squad_roster[i];
    if (u.level <= 7 && u.burning < SQUAD_TRAINING_MAX) return true;
  }
  return false;
}

void world_income_tick() {
  int64_t a = app_time_now(), b = world_income_clock;
  if (a < b) b = a;
  if (a - b > WORLD_CATCHUP_SECONDS) b = a - WORLD_CATCHUP_SECONDS;
  world_income_clock = b;
  int64_t n = (a - b) / WORLD_INCOME_PERIOD;
  if (n <= 0) return;
  world_income_clock = b + n * WORLD_INCOME_PERIOD;
  const int64_t c0 = world_income_counter;
  world_income_counter = (int32_t)((uint32_t)world_income_counter + (uint32_t)n);
  int64_t owned[8] = {};
  int32_t drawing = 0;
  for (int32_t i = 0; i < WORLD_CELL_SLOTS; i++) {
    const OwnedCell& r = world_cells[i];
    if (!r.in_use || !world_is_own_id(r.owner)) continue;
    int32_t kind = world_building_kind(r.x, r.y) & 7;
    owned[kind]++;
    if (kind == BUILDING_ITEMS || kind == BUILDING_TRAINING) {
      s_drawing_kind[drawing] = (uint8_t)kind;
      s_income_drawing[drawing++] = (uint16_t)i;
    }
  }
  const bool offline = !online_mode;
  int64_t money = owned[BUILDING_MONEY] * multiples(c0, n, at_least_1(data_rules[183])) * at_least_1(data_rules[182]);
  int64_t parts = owned[BUILDING_PARTS] * multiples(c0, n, at_least_1(data_rules[184]));
  int64_t resource = owned[BUILDING_RESOURCE] * multiples(c0, n, at_least_1(data_rules[186]));
  int64_t fuel = owned[BUILDING_FUEL] * multiples(c0, n, at_least_1(data_rules[175]));
  if (offline) {
    int64_t third = owned[BUILDING_PARTS] * multiples(c0, n, at_least_1(data_rules[185]));
    profile_words[PROFILE_CURRENCY3] = squad_add_capped(profile_words[PROFILE_CURRENCY3], third, PROFILE_CURRENCY3_MAX);
  }
  // Items and training are drawn at random per paying tick and building, in the order the ticks
  // and the table give. Only the offline client applies them (online the server does, and shows
  // nothing), and the draws stop once the stash is full and nobody can train.
  int64_t items = 0, trainings = 0;
  if (offline && drawing > 0) {
    static const int32_t k_items[6] = {7, 8, 9, 4, 5, 10};
    const int64_t item_period = at_least_1(data_rules[187]);
    bool stash_open = true;  // cleared when the stash refuses an item
    for (int64_t t = 1; t <= n; t++) {
      int64_t tick = c0 + t;
      bool item_tick = tick % item_period == 0, train_tick = tick % WORLD_TRAINING_TICKS == 0;
      if (!item_tick && !train_tick) continue;
      bool items_possible = owned[BUILDING_ITEMS] > 0 && stash_open && squad_stash_len < INCOME_STASH_LIMIT;
      bool training_possible = owned[BUILDING_TRAINING] > 0 && someone_can_train();
      if (!items_possible && !training_possible) break;
      for (int32_t k = 0; k < drawing; k++) {
        int32_t kind = s_drawing_kind[k];
        if (kind == BUILDING_ITEMS && item_tick && stash_open && squad_stash_len < INCOME_STASH_LIMIT) {
          int32_t held = squad_stash_len;
          squad_stash_add(k_items[rng_int(6)]);
          if (squad_stash_len > held) items++;
          else stash_open = false;
        } else if (kind == BUILDING_TRAINING && train_tick && squad_count > 0) {
          // A pick needs a soldier who can still train: an empty roster draws nothing.
          bool any = false;
          for (int32_t i = 0; i < squad_count && i < SQUAD_ROSTER_MAX && !any; i++) any = squad_roster[i].level <= 7;
          if (!any) continue;
          Unit* u = &squad_roster[rng_int(math_imin(squad_count, SQUAD_ROSTER_MAX))];
          if (u->level <= 7) {
            world_add_training(u, 4);
            trainings++;
          }
        }
      }
    }
  }
  if (!offline) money = parts = resource = fuel = 0;
  profile_money = squad_add_capped(profile_money, money, SQUAD_AMOUNT_MAX);
  profile_parts = squad_add_capped(profile_parts, parts, SQUAD_AMOUNT_MAX);
  world_resource = squad_add_capped(world_resource, resource, SQUAD_AMOUNT_MAX);
  // The capacity cuts only what the income adds: fuel the server granted above it stays.
  if (fuel > 0) world_fuel = (int32_t)std::min<int64_t>(world_fuel_capacity(), (int64_t)world_fuel + fuel);
  if (!offline || (money == 0 && parts == 0 && items == 0 && resource == 0 && trainings == 0)) return;
  char16_t line[UI_NOTICE_MAX + 1];
  char16_t* end = line + UI_NOTICE_MAX + 1;
  char16_t* p = wstr_copy_bounded(line, end, cat(1022));
  p = fmt_int_bounded(p, end, shown(money));
  if (parts) p = fmt_int_bounded(wstr_copy_bounded(p, end, cat(1023)), end, shown(parts));
  if (items) p = fmt_int_bounded(wstr_copy_bounded(p, end, cat(1024)), end, shown(items));
  if (resource) p = fmt_int_bounded(wstr_copy_bounded(p, end, cat(1025)), end, shown(resource));
  if (trainings) wstr_copy_bounded(p, end, cat(1026));
  ui_notify(line);
}

void world_income_reset() {
  std::memset(s_income_drawing, 0, sizeof s_income_drawing);
  std::memset(s_drawing_kind, 0, sizeof s_drawing_kind);
  world_activity = 0;
  world_income_clock = 0;
  world_income_counter = 0;
  world_income_timer = 0.0f;
  world_resource = 0;
  world_victories = 0;
}
