// The level goal panel at the top of the WORLD screen: the goal of the player's level with its
// chapter, what it asks, how far it has come and what it pays, the claim of a reached goal, the
// camera turned to the goal's cell on a click and the goal's description on hover. The toolbar
// panels to its right place themselves against its right end.
#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/input.h"
#include "app/save_files.h"
#include "app/update.h"
#include "battle/battle.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/net.h"
#include "net/social.h"
#include "race/race.h"
#include "sound/sound.h"
#include "squad/base.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/cells.h"
#include "world/goals.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "worldui/panel_text.h"
#include "worldui/toolbar_panels.h"
#include "worldui/world_screen.h"

using namespace wpanel;

float goal_panel_right = 0.0f;
float goal_tip_bottom = 0.0f;
int32_t goal_focus_state = 0;
float goal_focus_time = 0.0f;
int32_t goal_focus_x = 0, goal_focus_y = 0;
int32_t goal_claim_level = -1;
float goal_claim_time = 0.0f;

namespace {

enum {
  SECOND_SERIES = 28,  // the level where the chapters start counting again
  CHAPTER_LEVELS = 5,
  FOCUS_REACH = 7,     // cells the camera turns to directly
  TEXT_CHAPTER_END = 33486,
  TEXT_UNIT_BUILT = 49856,
  TEXT_UNIT_LEVELS = 49890,
  TEXT_UNIT_OTHER = 49924,
  TEXT_REWARD_X = 49958,
  TEXT_REWARD_CURRENCY3 = 49980,
  TEXT_REWARD_Y = 50002,
  TEXT_CLAIM_ON_ITS_WAY = 27840,
  MILESTONE_EVERY = 5,
};
// A claim the server has not answered is shown as on its way this long at most; then the button
// comes back, as the server may have lost it.
constexpr float CLAIM_WAIT_SECONDS = 15.0f;
// The top of the panel's own row under the toolbar: clear of the icons and of the pulse and the
// label under the service icon.
constexpr float GOAL_SECOND_ROW_TOP = 100.0f;

constexpr float HEADING[3] = {1.0f, 0.88f, 0.5f};

bool service_icon_shown() { return online_mode && net_state == NET_ONLINE && service_known; }

// The size, lowered by 0.5 from start while the text is wider than width; it may end one step
// below the floor.
float shrink(const char16_t* t, float start, float floor, float width) {
  float size = start;
  while (size >= floor && width_of(size, t) > width) size -= 0.5f;
  return size;
}

char16_t* add(char16_t* p, char16_t* end, const char16_t* t) { return wstr_copy_bounded(p, end, t); }

char16_t* add_cell(char16_t* p, char16_t* end, int32_t x, int32_t y) {
  p = fmt_int_bounded(add(p, end, u" ["), end, x);
  p = fmt_int_bounded(add(p, end, u", "), end, y);
  return add(p, end, u"]");
}

// Adds an amount to a profile word, held to its cap: a reward never wraps a total.
void add_capped(int32_t* word, int32_t amount, int64_t cap) {
  int64_t v = (int64_t)*word + amount;
  *word = (int32_t)(v > cap ? cap : v < 0 ? 0 : v);
}

void focus_click(int32_t gx, int32_t gy) {
  input_click = 0;
  goal_focus_time = game_time;
  goal_focus_x = gx;
  goal_focus_y = gy;
  int64_t dx = (int64_t)gx - ship_cell_x, dy = (int64_t)gy - ship_cell_y;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  if ((dx > dy ? dx : dy) <= FOCUS_REACH && world_cell_explored(gx, gy)) {
    wui_focus_cell(gx, gy);
    goal_focus_state = 1;
  } else {
    // Too far for the camera: the cell is selected, so that its panel shows and the server is
    // asked about it.
    wui_selected = 1;
    wui_selected_x = gx;
    wui_selected_y = gy;
    goal_focus_state = 2;
  }
  snd_tone(700.0f, 900.0f, 0.08f, 0.12f, WAVEFORM_SQUARE);
}

}  // namespace

// ---- limits ---------------------------------------------------------------------------------------

float wui_goal_right_limit(float width) {
  int32_t columns = (race_column_shown ? 1 : 0) + (air_queue_button_shown ? 1 : 0) + (service_icon_shown() ? 1 : 0);
  return width - 598.0f - 64.0f * (float)columns;
}

float wui_goal_left_limit(float width) { return math_clamp(wui_goal_right_limit(width) - 400.0f, 390.0f, 460.0f); }

float wui_goal_least_room(float width, float* left) {
  int32_t columns = 1 + (online_mode && data_rules[2874] != 0 ? 1 : 0) + (online_mode && service_known ? 1 : 0);
  float R = width - 598.0f - 64.0f * (float)columns;
  float L = math_clamp(R - 400.0f, 390.0f, 460.0f);
  if (left) *left = L;
  return R - L;
}

float wui_goal_top(float width) {
  // Between the status line and the toolbar the panel needs 360 units, and the status line the
  // width of its widest text; where a narrow screen cannot hold both, the panel stands in a row
  // of its own under the toolbar instead of under its icons, left of the cell panel's column.
  // The row follows only what holds for the whole session: the shape, the language and the
  // toolbar's columns that can come. The race icon comes and goes as the airship passes starts,
  // the numbers and marks of the status line change as it flies: following them, the panel and
  // every line under it would jump between the rows.
  float L = 0.0f;
  bool narrow = wui_goal_least_room(width, &L) < 360.0f || wui_status_line_widest() > L - 30.0f;
  return narrow ? GOAL_SECOND_ROW_TOP : 16.0f;
}

// ---- the goal's sentence ----------------------------------------------------------------------------

char16_t* wui_goal_text(char16_t* dst, char16_t* end, const LevelGoal* goal) {
  int32_t type = goal->type, param = goal->param;
  char16_t* p = dst;
  if (type == 16 || type == 17 || type == 18 || type == 22) {
    const ServerSite* site = world_server_site_for_goal(type);
    if (!site) return add(p, end, cat(948));
    int32_t prefix = type == 17 ? 949 : type == 16 ? 950 : type == 18 ? 951 : 952;
    p = add(add(p, end, cat(prefix)), end, cat(940 + (site->kind & 3)));
    p = add_cell(p, end, site->x, site->y);
    return type == 16 ? add(p, end, cat(953)) : p;
  }
  if (type >= 0 && type <= 15) p = add(p, end, cat(954 + type));
  else if (type >= 19 && type <= 21) p = add(p, end, cat(970 + type - 19));
  else if (type == 23) p = add(p, end, cat(2234));
  switch (type) {
    case 21: {
      const ServerSite* site = world_server_site_for_goal(type);
      int32_t kind = site ? site->kind : 0;
      p = add(p, end, cat(kind >= 1 && kind <= 4 ? 857 + kind - 1 : 857));
      if (site) p = add_cell(p, end, site->x, site->y);
      break;
    }
    case 4:
      if (param >= 0 && param <= 7) p = add(p, end, cat(837 + param));
      break;
    case 12: p = fmt_int_bounded(p, end, param); break;
    case 13: p = add(p, end, cat(915 + (param & 7))); break;
    case 15:
      if (param >= 0 && param < UNIT_KIND_COUNT && data_unit_types[param].name) p = add(p, end, data_unit_types[param].name);
      break;
    default: break;
  }
  return p;
}

// ---- the claim --------------------------------------------------------------------------------------

int32_t wui_goal_claim_waiting() {
  if (goal_claim_level < 0) return 0;
  // The server's answer moves the level on; a refusal or silence ends the wait in time.
  if (!online_mode || profile_words[PROFILE_LEVEL] != goal_claim_level || game_time < goal_claim_time ||
      game_time - goal_claim_time > CLAIM_WAIT_SECONDS) {
    goal_claim_level = -1;
    return 0;
  }
  return 1;
}

int32_t wui_goal_claim() {
  LevelGoal goal;
  profile_goal_for_level(&goal);
  if (world_goal_progress(&goal) < goal.target) return 0;
  int32_t level = profile_words[PROFILE_LEVEL];
  if (online_mode) {
    if (net_request_cooldown > 0.0f || wui_goal_claim_waiting()) return 1;
    if (net_send_action(5, level & 0xFF, level >> 8)) {
      // Nothing changes until the server answers: the player sees that the claim is on its way.
      goal_claim_level = level;
      goal_claim_time = game_time;
      ui_notify(lang(2 * TEXT_CLAIM_ON_ITS_WAY));
    }
    return 1;
  }
  add_capped(&profile_words[PROFILE_MONEY], goal.money, SQUAD_AMOUNT_MAX);
  add_capped(&profile_words[PROFILE_CURRENCY2], goal.currency2, PROFILE_CURRENCY2_MAX);
  add_capped(&profile_words[PROFILE_PARTS], goal.parts, SQUAD_AMOUNT_MAX);
  add_capped(&profile_words[PROFILE_CURRENCY3], goal.currency3, PROFILE_CURRENCY3_MAX);
  static const int32_t k_item_kinds[6] = {7, 8, 9, 4, 5, 10};
  for (int32_t i = 0; i < goal.items; i++) {
    int32_t k = rng_int(6);
    squad_stash_add(k_item_kinds[k]);
  }
  int32_t next = level + 1;
  profile_words[PROFILE_LEVEL] = next;
  profile_words[PROFILE_GOAL_PROGRESS] = 0;
  if (next > SECOND_SERIES && (next - SECOND_SERIES) % MILESTONE_EVERY == 0) ui_notify(cat(983));
  snd_tone(440.0f, 1320.0f, 0.6f, 0.3f, WAVEFORM_SINE);
  save_world();
  return 1;
}

// ---- the panel --------------------------------------------------------------------------------------

int32_t wui_goal_panel(float scale, float width) {
  float W = width, s = ui_scale;
  float R = wui_goal_right_limit(W), L = wui_goal_left_limit(W);
  float w = math_fmax(360.0f, math_fmin(620.0f, R - L));
  float x = math_fmax(L, math_fmin((W - w) / 2.0f, R - w));
  float right = x + w;
  // Every line below keeps its place in the panel when the panel stands in its own row.
  float top = wui_goal_top(W), dy = top - 16.0f;
  goal_panel_right = right;
  goal_tip_bottom = 0.0f;
  if (goal_focus_state == 2 && game_time - goal_focus_time > 5.0f) goal_focus_state = 0;
  ui_panel(x * s, top * s, w * s, 126.0f * s, 0.9f);

  LevelGoal goal;
  profile_goal_for_level(&goal);
  int32_t level = profile_words[PROFILE_LEVEL];
  int32_t progress = world_goal_progress(&goal);
  float room = w - 24.0f;

  Line head;
  if (level > 0) {
    if (level < SECOND_SERIES) head.add(cat(1125)).num((level - 1) / CHAPTER_LEVELS + 1);
    else head.add(cat(1126)).num((level - SECOND_SERIES) / CHAPTER_LEVELS + 1);
    head.add(lang(TEXT_CHAPTER_END));
  }
  head.add(goal_text(goal.title));
  text_at(x + 12.0f, dy + 22.0f, shrink(head.text(), 21.0f, 14.5f, room), head.text(), HEADING, 1.0f, 0);

  Line what;
  what.p = wui_goal_text(what.p, what.end, &goal);
  text_at(x + 12.0f, dy + 49.0f, shrink(what.text(), 18.0f, 12.5f, room), what.text(), NORMAL, 1.0f, 0);

  int32_t gx = 0, gy = 0;
  bool has_cell = world_goal_cell(&gx, &gy);
  Line how;
  if (has_cell && goal.type == 17) {
    const ServerSite* site = world_server_site_for_goal(17);
    how.add(cat(1127)).add(cat(944 + (site ? site->kind & 3 : 0))).add(u": ").num(site ? site->level : 0);
  } else if (has_cell && world_goal_type_marked(goal.type)) {
    int32_t unit = goal.type == 5 || goal.type == 12 ? TEXT_UNIT_BUILT : goal.type == 3 ? TEXT_UNIT_LEVELS : TEXT_UNIT_OTHER;
    how.num(progress).add(u" / ").num(goal.target).add(lang(unit));
    how.direction(axis_delta(gx, ship_cell_x), axis_delta(gy, ship_cell_y));
  } else if (has_cell) {
    how.direction(axis_delta(gx, ship_cell_x), axis_delta(gy, ship_cell_y));
  } else {
    how.num(progress).add(u" / ").num(goal.target);
  }
  text_at(x + 12.0f, dy + 75.0f, shrink(how.text(), 16.0f, 11.5f, room), how.text(), NORMAL, 1.0f, 0);

  if (goal.type == 20) {
    if (ui_button(x, dy + 102.0f, w, 30.0f, cat(1128), 1, 17.0f)) {
      battle_enter_base();
      base_tab = 1;
      return 1;
    }
  } else {
    Line pay;
    pay.add(cat(1129)).num(goal.money).add(cat(1130)).num(goal.currency2);
    if (goal.reward_a != 0) pay.add(lang(TEXT_REWARD_X)).num(goal.reward_a);
    if (goal.currency3 != 0) pay.add(lang(TEXT_REWARD_CURRENCY3)).num(goal.currency3);
    if (goal.reward_c != 0) pay.add(lang(TEXT_REWARD_Y)).num(goal.reward_c);
    text_at(x + 12.0f, dy + 109.0f, 14.0f, pay.text(), GOOD, 1.0f, 0);
    if (progress >= goal.target && wui_goal_claim_waiting()) {
      text_at(right - 12.0f, dy + 109.0f, shrink(lang(2 * TEXT_CLAIM_ON_ITS_WAY), 14.0f, 10.0f, w / 2.0f),
              lang(2 * TEXT_CLAIM_ON_ITS_WAY), HEADING, 1.0f, 2);
    } else if (progress >= goal.target && ui_button(right - 146.0f, dy + 102.0f, 134.0f, 30.0f, cat(1131), 1, 16.0f)) {
      return wui_goal_claim();
    }
  }

  // The panel's upper part turns the camera to the goal's cell; without a cell it only shows the
  // goal's description, which stays under the pointer also in the frame of the click.
  bool over = has_cell ? ui_mouse_in(x, top, w, 84.0f) : ui_mouse_over(x, top, w, 84.0f);
  int32_t turned = 0;
  if (over && has_cell) {
    ui_hover = 1;
    if (input_click) {
      focus_click(gx, gy);
      turned = 1;
    }
  }
  if (over) {
    const char16_t* d = goal_text(goal.description);
    ui_wrap_measure_only = 1;
    float h = ui_text_wrapped(0.0f, 0.0f, room, 17.0f, d, 1.0f, 1.0f, 1.0f);
    ui_wrap_measure_only = 0;
    goal_tip_bottom = dy + h + 166.0f;
    // A hint under the pointer's panel: it takes no click of its own.
    ui_tip_panel(x * s, (dy + 146.0f) * s, w * s, (h + 20.0f) * s, 0.95f);
    ui_text_wrapped(x + 12.0f, dy + 156.0f, room, 17.0f, d, NORMAL[0], NORMAL[1], NORMAL[2]);
  }
  return turned;
}
