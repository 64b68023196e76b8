// The 24 base buildings: their construction economy (costs, limits, minutes), the start of a
// construction in one of the three category slots, the building-16 fuel conversion message,
// and the building row with its upgrade control that the airship base's pages draw.
#include "squad/base.h"
#include "app/clock.h"

#include "app/app_main.h"
#include "app/input.h"
#include "app/save_files.h"
#include "app/update.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "ui/ui.h"
#include "world/world.h"

int32_t base_supply_cap = 0;
int32_t base_auto_convert = 0;
int32_t base_last_building_action = 0;

static bool building_valid(int32_t b) { return b >= 0 && b < BASE_BUILDING_COUNT; }
static int32_t clamp_i32(int64_t v) { return v > 2147483647 ? 2147483647 : v < -2147483647 ? -2147483647 : (int32_t)v; }

// ---- economy -------------------------------------------------------------------------------

int32_t base_building_category(int32_t b) {
  if (!building_valid(b)) return -1;
  return b < 5 ? 0 : b < 12 ? 1 : 2;
}

int32_t base_building_money_cost(int32_t b) {
  int32_t c = base_building_category(b);
  if (c < 0) return 0;
  int64_t next = base_building_level(b) + 1;
  return clamp_i32(next * next * data_rules[102 + c] + data_rules[101]);
}

int32_t base_building_second_cost(int32_t b) {
  int32_t c = base_building_category(b), level = base_building_level(b);
  if (c < 0) return 0;
  return c == 1 ? 3 * level + 6 : (level + 1) / 2;
}

int32_t base_building_minutes(int32_t n) { return data_rules[105 + math_imin(math_imax(n, 1), 10)]; }

int32_t base_level_rule_index(int32_t n) { return 2 * math_imin(math_imax(n, 1), 5) + 1134; }

int32_t base_building_limit(int32_t b) {
  if (!building_valid(b)) return 0;
  int32_t top = world_module_max_level(b);
  if (b != 10) return top;
  // Building 10 is held to a limit of the airship type: no construction starts at or above it.
  int32_t t = profile_airship_type() % 7;
  int32_t limit = t == 6 ? data_rules[159] : data_rules[65 + t];
  return math_imin(top, math_imax(0, limit));
}

const char16_t* base_building_name(int32_t b) {
  static const int32_t k_language[5] = {1797, 1805, 1815, 1827, 1836};
  if (b >= 0 && b < 5) return data_text + k_language[b];
  if (b >= 5 && b < 10) return catalog_text[792 + b - 5];
  if (b == 10 || b == 11) return catalog_text[833 + b - 10];
  if (b >= 12 && b < 24) return catalog_text[809 + b - 12];
  return u"";
}

const char16_t* base_building_description(int32_t b) {
  if (b >= 0 && b < 5) return catalog_text[802 + b];
  if (b >= 5 && b < 10) return catalog_text[797 + b - 5];
  if (b == 10 || b == 11) return catalog_text[835 + b - 10];
  if (b >= 12 && b < 24) return catalog_text[821 + b - 12];
  return u"";
}

int32_t base_building_slot_busy(int32_t b) {
  int32_t c = base_building_category(b);
  return c < 0 ? 0 : world_upgrade_slot(c)[0];
}

static int32_t second_held(int32_t b) { return base_building_category(b) == 1 ? world_resource : profile_parts; }

int32_t base_can_upgrade_building(int32_t b) {
  if (!building_valid(b) || world_server_managed()) return 0;
  int32_t level = base_building_level(b);
  if (level >= world_module_max_level(b)) return 0;
  if (b == 10 && level >= base_building_limit(b)) return 0;
  if (base_building_slot_busy(b)) return 0;
  if (profile_money < base_building_money_cost(b)) return 0;
  return second_held(b) >= base_building_second_cost(b);
}

int32_t base_upgrade_building(int32_t b) {
  if (!base_can_upgrade_building(b)) return 0;
  if (online_mode) {
    net_send_action(PA_UPGRADE_BUILDING, b, 0);
    return 1;
  }
  profile_money -= base_building_money_cost(b);
  if (base_building_category(b) == 1) world_resource -= base_building_second_cost(b);
  else profile_parts -= base_building_second_cost(b);
  int32_t* slot = world_upgrade_slot(base_building_category(b));
  uint32_t seconds = (uint32_t)math_imax(0, base_building_minutes(base_building_level(b) + 1)) * 60u;
  slot[0] = b + 1;
  slot[1] = (int32_t)(app_server_clock() + seconds);
  snd_tone(300.0f, 500.0f, 0.2f, 0.2f, 1);
  save_game();
  return 1;
}

void base_send_building_action(int32_t sub, int32_t count) {
  uint8_t m[5];
  net_send(m, msg_two_bytes(m, MSG_BUILDING_ACTION, sub, count));
  base_last_building_action = sub;
  net_request_cooldown = 1.0f;
}

// ---- the building row ----------------------------------------------------------------------

enum { ROW_TEXT_UNITS = 256 };

// One line of text in units at (x, y) units.
static void row_text(float x, float y, float size, const char16_t* text, float r, float g, float b) {
  ui_text(x * ui_scale, y * ui_scale, size * ui_scale, text, r, g, b, 1.0f, 0);
}

// The largest size from start down to floor, in steps of 0.5, at which the text fits the width.
static float fit_size(const char16_t* text, float start, float floor, float width) {
  float size = start;
  while (size > floor && ui_text_width(size * ui_scale, text) > width * ui_scale) size -= 0.5f;
  return size;
}

int32_t base_building_upgrade_button(int32_t b, float x, float y, float w, float h) {
  int32_t level = base_building_level(b), c = base_building_category(b);
  if (c < 0) return 0;
  if (level >= world_module_max_level(b)) {
    row_text(x, y + 6.0f, 18.0f, catalog_text[1297], 0.7f, 0.9f, 0.7f);
    return 0;
  }
  bool own = world_upgrade_slot(c)[0] == b + 1;
  if (b == 10 && level >= base_building_limit(b) && !own) {
    row_text(x, y + 6.0f, 18.0f, catalog_text[2283], 0.9f, 0.75f, 0.5f);
    return 0;
  }
  char16_t label[ROW_TEXT_UNITS];
  char16_t* end = label + ROW_TEXT_UNITS - 16;
  if (own) {
    int32_t total = math_imax(1, base_building_minutes(level + 1) * 60);
    int32_t left = world_upgrade_seconds_left(c);
    float done = math_clamp(1.0f - (float)left / (float)total, 0.0f, 1.0f);
    float s = ui_scale;
    ui_fill_rect(x * s, y * s, w * s, h * s, 0.05f, 0.08f, 0.1f, 0.8f);
    ui_fill_rect(x * s, y * s, w * done * s, h * s, 0.2f, 0.55f, 0.75f, 0.9f);
    char16_t* p = wstr_copy_bounded(label, end, catalog_text[world_server_managed() ? 1298 : 1299]);
    fmt_duration(p, left);
    ui_text((x + w * 0.5f) * s, (y + h * 0.5f - 10.0f) * s, 16.0f * s, label, 1.0f, 1.0f, 1.0f, 1.0f, 1);
    return 0;
  }
  char16_t* p = wstr_copy_bounded(label, end, catalog_text[1300]);
  p = fmt_int(p, level + 1);
  p = wstr_copy_bounded(p, end, catalog_text[1301]);
  p = ui_append_checked_number(p, base_building_money_cost(b), profile_money);
  int32_t second = base_building_second_cost(b);
  if (second != 0) {
    p = wstr_copy_bounded(p, end, catalog_text[c == 1 ? 1303 : 1302]);
    p = ui_append_checked_number(p, second, second_held(b));
  }
  p = wstr_copy_bounded(p, end, data_text + 17979);
  if (world_server_managed()) wstr_copy_bounded(p, end, catalog_text[1304]);
  else if (base_building_slot_busy(b)) wstr_copy_bounded(p, end, catalog_text[1305]);
  else fmt_duration(p, base_building_minutes(level + 1) * 60);
  if (ui_button(x, y, w, h, label, base_can_upgrade_building(b), 16.0f)) return base_upgrade_building(b);
  return 0;
}

// The supplies a conversion gives and their unit, in the form the count asks for ("1 supply",
// "2 припаса"), as the game's own catalogue words the unit; a server's own word stays as it is.
static char16_t* put_supplies(char16_t* p, char16_t* end, int32_t supplies) {
  const char16_t* rest;
  p = fmt_int_bounded(p, end, supplies);
  p = wstr_copy_bounded(p, end, catalog_count_lead(1428, supplies, &rest));
  return wstr_copy_bounded(p, end, rest);
}

// The two lines and two buttons of building 16's fuel conversion, drawn whole also in the frame
// of a click on one of the buttons.
static void conversion_controls(float x, float y, float w, int32_t level, float lift) {
  int32_t i = base_level_rule_index(level);
  int32_t fuel = math_imax(1, data_rules[i]), gain = math_imax(1, data_rules[i + 1]);
  char16_t first[ROW_TEXT_UNITS], second[ROW_TEXT_UNITS];
  char16_t* end = first + ROW_TEXT_UNITS - 16;
  char16_t* p = wstr_copy_bounded(first, end, catalog_text[1426]);
  p = fmt_int(p, fuel);
  p = wstr_copy_bounded(p, end, catalog_text[1427]);
  put_supplies(p, end, gain);
  end = second + ROW_TEXT_UNITS - 16;
  if (level < 5) {
    int32_t n = base_level_rule_index(level + 1);
    p = wstr_copy_bounded(second, end, catalog_text[2281]);
    p = fmt_int(p, level + 1);
    p = wstr_copy_bounded(p, end, u": ");
    p = fmt_int(p, math_imax(1, data_rules[n]));
    p = wstr_copy_bounded(p, end, catalog_text[1427]);
    put_supplies(p, end, math_imax(1, data_rules[n + 1]));
  } else {
    wstr_copy_bounded(second, end, catalog_text[2282]);
  }
  bool online = net_state == NET_ONLINE && net_request_cooldown <= 0.0f;
  int64_t supplies = (int64_t)profile_words[PROFILE_CURRENCY3] + gain;
  bool room = base_supply_cap == 0 || supplies <= base_supply_cap;
  float bw = (w - 32.0f) * 0.62f;
  if (ui_button(x + 16.0f, y + 36.0f - lift, bw, 30.0f, first, online && world_fuel >= fuel && room, 14.0f))
    base_send_building_action(BUILDING_CONVERT, 1);
  const char16_t* toggle = catalog_text[base_auto_convert ? 1429 : 1430];
  if (ui_button(x + 24.0f + bw, y + 36.0f - lift, w - 40.0f - bw, 30.0f, toggle, online, 14.0f))
    base_send_building_action(base_auto_convert ? BUILDING_AUTO_OFF : BUILDING_AUTO_ON, 0);
  row_text(x + 16.0f, y + 68.0f - lift, 13.0f, second, 0.75f, 0.85f, 0.9f);
}

void base_building_row(int32_t b, float x, float y, float w, float h) {
  if (!building_valid(b)) return;
  float s = ui_scale;
  bool compact = h < 110.0f;
  float text_lift = compact ? 4.8f : 0.0f, button_lift = compact ? 8.0f : 0.0f;
  ui_panel(x * s, y * s, w * s, h * s, 0.9f);
  if (b == base_highlight_building && game_time < base_highlight_until) {
    float a = 0.55f + 0.45f * math_sin(6.0f * (base_highlight_until - game_time));
    ui_fill_rect(x * s, y * s, w * s, 3.0f * s, 1.0f, 0.8f, 0.3f, a);
    ui_fill_rect(x * s, (y + h - 3.0f) * s, w * s, 3.0f * s, 1.0f, 0.8f, 0.3f, a);
    ui_fill_rect(x * s, y * s, 3.0f * s, h * s, 1.0f, 0.8f, 0.3f, a);
    ui_fill_rect((x + w - 3.0f) * s, y * s, 3.0f * s, h * s, 1.0f, 0.8f, 0.3f, a);
  }
  int32_t level = base_building_level(b), top = world_module_max_level(b);
  row_text(x + 16.0f, y + 10.0f - text_lift, 22.0f, base_building_name(b), 0.85f, 0.95f, 1.0f);
  for (int32_t i = 0; i < top; i++) {
    float px = x + w - 252.0f + 24.0f * (float)i;
    bool lit = i < level;
    ui_fill_rect(px * s, (y + 16.0f - text_lift) * s, 18.0f * s, 10.0f * s, lit ? 0.35f : 0.12f, lit ? 0.85f : 0.16f,
                 lit ? 1.0f : 0.2f, 1.0f);
  }
  if (b == 16 && online_mode && level >= 1) {
    conversion_controls(x, y, w, level, text_lift);
  } else {
    const char16_t* d = base_building_description(b);
    row_text(x + 16.0f, y + 42.0f - text_lift, fit_size(d, 17.0f, 11.5f, w - 32.0f), d, 0.75f, 0.85f, 0.9f);
  }
  base_building_upgrade_button(b, x + 16.0f, y + 70.0f - button_lift, w - 32.0f, 34.0f);
}
