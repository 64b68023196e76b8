// The air combat's head-up display over the 3D scene: the order of drawing and every element
// that stands at a fixed place on the screen (the own and target panels, the score line and
// roster, the warnings and notices, the weapons panel, the help line, the start countdown and
// the result panel). What follows objects of the world is in markers.cpp. It reads the match
// and changes nothing but the frame's label list.
#include "aircombat/hud.h"

#include "aircombat/aircombat.h"
#include "aircombat/bots.h"
#include "aircombat/match.h"
#include "aircombat/missiles.h"
#include "aircombat/pools.h"
#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "squad/airship.h"
#include "ui/ui.h"

namespace {

// Language-block texts (byte positions).
enum {
  // Byte positions into text of 16-bit units, so each value must be even; lang halves it.
  L_SEP = 33486,
  L_GO = 69724,
  L_METRES = 69752,
  L_KMH = 71516,
  L_TARGET = 72598,
  L_OWN_DOWN = 72886,
  L_ENEMY_DOWN = 72928,
  L_ME = 73280,
  L_RELOADING = 73552,
  L_CM_RELOADING = 73812,
  L_OWN_PANEL = 74932,
  L_ENEMY_BIG = 74966,
  L_ENEMY = 74982,
  L_SCORE = 74996,
  L_SCORE_END = 75010,
  L_CLASS_1 = 75026,
  L_CLASS_2 = 75030,
  L_CLASS_0 = 75034,
  L_DOWNED = 75038,
  L_ATTACKS = 75048,
  L_FIRE = 75178,
  L_FLARES_NOW = 75332,
  L_FLARES_READY = 75372,
  L_MISSILE_EVADE = 75450,
  L_LOCKED_ON_YOU = 75504,
  L_LOCKING_YOU = 75582,
  L_OVERHEATED = 75614,
  L_NO_SPECIAL = 75668,
  L_FLYING = 75724,
  L_MAG_RELOADING = 75750,
  L_SHELLS = 75786,
  L_LOCK_TO_FIRE = 75820,
  L_CM_READY = 75878,
  L_CEILING = 75908,
  L_HELP = 75930,
  L_HELP_MISSILES = 76156,
  L_HELP_SPECIAL = 76188,
  L_HELP_ONLINE = 76220,
  L_HELP_OFFLINE = 76298,
  L_BRIEF_1 = 76358,
  L_BRIEF_0 = 76490,
  L_BRIEF_2 = 76658,
  L_BRIEF_2_GUNS = 76810,
  L_GET_READY = 76966,
  L_DUEL_WON = 77002,
  L_DUEL_LOST = 77094,
  L_SHOTS = 77192,
  L_HITS = 77224,
  L_VICTORY = 77244,
  L_DRAW = 77258,
  L_DEFEAT = 77270,
  L_TEAMS = 77290,
  L_KILLS = 77302,
  L_DAMAGE = 77332,
  L_EXTRA = 77350,
};

// Catalogue slots of the two bar labels.
enum { CAT_HULL = 2026, CAT_ARMOUR = 2019 };

const char16_t* lang(int32_t byte_at) { return data_text + byte_at / 2; }

// air_draw_hud sets these three before anything is drawn. The helpers below take units and
// multiply by S: at S = 1.5 a margin of 16 becomes 24 pixels.
float S = 1.0f;            // pixels per unit this frame
float W = 0.0f, H = 0.0f;  // the screen in units

void rect(float x, float y, float w, float h, float r, float g, float b, float a) {
  ui_fill_rect(x * S, y * S, w * S, h * S, r, g, b, a);
}
void text(float x, float y, float size, const char16_t* t, float r, float g, float b, float a, int32_t align) {
  ui_text(x * S, y * S, size * S, t, r, g, b, a, align);
}
// Measured at the real pixel size and divided back, so the result can be compared with other
// lengths in units.
float width(float size, const char16_t* t) { return ui_text_width(size * S, t) / S; }
// A panel in units, recorded as drawn where its caller draws it.
void panel(float x, float y, float w, float h, float alpha, UiSite site = UI_HERE) {
  ui_panel(x * S, y * S, w * S, h * S, alpha, site);
}
// The size, from start down in steps of 0.5, at which the text fits the width (never below floor).
float fitted(float start, float floor, float room, const char16_t* t) {
  // At the floor the text may still be wider than the room; it is not cut. The start should lie a
  // multiple of 0.5 above the floor, or the last step goes below it.
  float size = start;
  while (width(size, t) > room && size > floor) size -= 0.5f;
  return size;
}

// A text of parts, bounded by its buffer.
struct Line {
  // Calls chain because each returns the line itself, and p marks where the next part goes. p
  // points into the object's own buffer, so a copied Line would go on writing into the original.
  char16_t b[192];
  char16_t* p = b;
  Line() { b[0] = 0; }
  Line& s(const char16_t* t) {
    p = wstr_copy_bounded(p, b + 191, t);
    return *this;
  }
  Line& n(int32_t v) {
    p = fmt_int_bounded(p, b + 191, v);
    return *this;
  }
};

// Swings between 0.4 and 1.0, with f in radians per second: 12 gives almost two pulses a second.
float pulse(float f) { return 0.7f + 0.3f * math_sin(f * game_time); }

const CombatShip* own() { return &air_ships[0]; }

int32_t live_target() {
  int32_t t = own()->target;
  // Above 0, not from 0: slot 0 is the own ship, and a negative target means none.
  return t > 0 && air_ship_alive(t) ? t : -1;
}

int32_t other_team_kills() { return air_team_kills[own()->team == 0 ? 1 : 0]; }
int32_t own_team_kills() { return air_team_kills[own()->team == 0 ? 0 : 1]; }

// ---- panels ----

void own_panel() {
  const CombatShip* o = own();
  panel(16.0f, 16.0f, 360.0f, 96.0f, 0.82f);
  Line title;
  title.s(lang(L_OWN_PANEL)).s(base_airship_status_word(o->type_class));
  text(30.0f, 22.0f, 18.0f, title.b, 0.55f, 1.0f, 0.7f, 1.0f, 0);
  // Green from a third of the hit points upwards: 100 of 300 is still green, 99 turns the bar red.
  int32_t healthy = 3.0f * o->hp >= o->hp_max;
  ui_value_bar(30.0f, 50.0f, 330.0f, o->hp, o->hp_max, healthy ? 0.3f : 1.0f, healthy ? 0.85f : 0.3f,
               healthy ? 0.3f : 0.3f, catalog_text[CAT_HULL]);
  // The floor of 1 keeps the bar's range above zero for a ship without armour.
  ui_value_bar(30.0f, 74.0f, 330.0f, o->armour, math_fmax(1.0f, o->armour_max), 0.3f, 0.6f, 1.0f,
               catalog_text[CAT_ARMOUR]);
}

void target_panel(int32_t t) {
  const CombatShip* T = &air_ships[t];
  panel(W - 376.0f, 16.0f, 360.0f, 96.0f, 0.82f);
  Line title;
  // With more than two ships the panel is titled as the target; in a duel the title tells a big
  // enemy from an ordinary one.
  title.s(lang(air_ship_count > 2 ? L_TARGET : T->big ? L_ENEMY_BIG : L_ENEMY));
  title.s(lang(L_SEP)).s(base_airship_status_word(T->type_class)).s(lang(L_SEP)).s(T->name);
  // The name's length is not known beforehand, so the title shrinks to the 330 units of the bars
  // below it.
  text(W - 362.0f, 22.0f, fitted(18.0f, 12.5f, 330.0f, title.b), title.b, 1.0f, 0.6f, 0.45f, 1.0f, 0);
  ui_value_bar(W - 362.0f, 50.0f, 330.0f, T->hp, T->hp_max, 1.0f, 0.35f, 0.25f, catalog_text[CAT_HULL]);
  ui_value_bar(W - 362.0f, 74.0f, 330.0f, T->armour, math_fmax(1.0f, T->armour_max), 0.3f, 0.6f, 1.0f,
               catalog_text[CAT_ARMOUR]);
}

void score_line() {
  Line line;
  line.s(lang(L_SCORE)).n(own_team_kills()).s(u" : ").n(other_team_kills()).s(lang(L_SCORE_END));
  if (air_online) {
    // Held at zero once the clock has run out. 125.7 s shows as 2:05, the extra zero coming in
    // below ten seconds.
    int32_t left = math_imax(0, math_trunc_int(air_match_clock));
    line.s(u"   ").n(left / 60).s(left % 60 < 10 ? u":0" : u":").n(left % 60);
  }
  panel(W / 2.0f - 170.0f, 14.0f, 340.0f, 40.0f, 0.8f);
  text(W / 2.0f, 22.0f, 20.0f, line.b, 1.0f, 0.92f, 0.75f, 1.0f, 1);
}

const char16_t* ship_name(int32_t slot) { return slot == 0 ? lang(L_ME) : air_ships[slot].name; }

void roster() {
  float y = 124.0f;
  // The first pass lists the own team, the second the others, and y runs on through both, so the
  // teams stand below each other without gaps.
  for (int32_t pass = 0; pass < 2; pass++) {
    for (int32_t i = 0; i < air_ship_count; i++) {
      const CombatShip* s = &air_ships[i];
      if ((s->team == own()->team) != (pass == 0)) continue;
      float r, g, b;
      air_team_colour(i, &r, &g, &b);
      int32_t alive = air_ship_alive(i);
      float a = alive ? 1.0f : 0.4f;
      panel(16.0f, y, 300.0f, 26.0f, 0.7f);
      int32_t letter = s->type_class == 1 ? L_CLASS_1 : s->type_class == 2 ? L_CLASS_2 : L_CLASS_0;
      text(24.0f, y + 4.0f, 14.0f, lang(letter), r, g, b, a, 0);
      text(42.0f, y + 4.0f, 14.0f, ship_name(i), r, g, b, a, 0);
      rect(150.0f, y + 9.0f, 60.0f, 7.0f, 0.08f, 0.08f, 0.1f, 0.9f);
      float f = math_clamp(s->hp / math_fmax(s->hp_max, 1.0f), 0.0f, 1.0f);
      if (f > 0.0f) rect(150.0f, y + 9.0f, f * 60.0f, 7.0f, r, g, b, a);
      if (!alive) {
        text(218.0f, y + 4.0f, 13.0f, lang(L_DOWNED), 0.7f, 0.7f, 0.7f, 0.8f, 0);
      } else if (air_ship_alive(s->target) &&
                 (s->lock > 0.3f || s->fire_held || s->remote_firing || game_time < s->fire_until)) {
        Line line;
        line.s(lang(L_ATTACKS)).s(ship_name(s->target));
        float tr, tg, tb;
        air_team_colour(s->target, &tr, &tg, &tb);
        if (s->target == 0) text(218.0f, y + 4.0f, 13.0f, line.b, 1.0f, 0.3f, 0.25f, pulse(12.0f), 0);
        else text(218.0f, y + 4.0f, 13.0f, line.b, tr, tg, tb, s->lock >= 1.0f ? pulse(12.0f) : 0.85f, 0);
      }
      y += 28.0f;
    }
  }
}

// ---- warnings, notices, weapons and help ----

void warning_line() {
  const CombatShip* o = own();
  // An incoming missile takes the place of the lock warning. If the nearest one is not homing, the
  // line stays empty.
  if (air_incoming.nearest >= 0) {
    const AirProjectile* p = &air_projectiles[air_incoming.nearest];
    if (p->guidance != AIR_GUIDE_HOMING) return;
    // Close means less than 2.5 s away at the missile's top speed: at 80 units per second, nearer
    // than 200. The text then depends on whether the countermeasure is ready, and only close and
    // ready together gives the large size.
    int32_t close = air_incoming.nearest_dist < 2.5f * p->max_speed, ready = o->cm_cooldown <= 0.0f;
    int32_t which = close && ready ? L_FLARES_NOW : ready ? L_FLARES_READY : L_MISSILE_EVADE;
    text(W / 2.0f, 0.17f * H, close && ready ? 36.0f : 26.0f, lang(which), 1.0f, 0.28f, 0.2f,
         0.6f + 0.4f * math_sin(16.0f * game_time), 1);
    return;
  }
  if (air_match_result != 0) return;
  int32_t best = -1;
  for (int32_t i = 1; i < air_ship_count; i++) {
    const CombatShip* s = &air_ships[i];
    if (!air_ship_alive(i) || !air_ships_hostile(0, i) || s->target != 0) continue;
    // Of the enemies aiming at the own ship, the one with the most advanced lock decides the text;
    // below the threshold of 0.3 nothing is shown.
    if (best < 0 || s->lock > air_ships[best].lock) best = i;
  }
  if (best < 0 || !(air_ships[best].lock > 0.3f)) return;
  int32_t which = air_ships[best].lock >= 1.0f ? L_LOCKED_ON_YOU : L_LOCKING_YOU;
  text(W / 2.0f, 0.17f * H, 22.0f, lang(which), 1.0f, 0.55f, 0.3f, pulse(10.0f), 1);
}

void notice_line() {
  if (!(air_notice_time > game_time - 2.2f) || air_notice_text[0] == 0) return;
  // Full strength for 1.6 s, then gone by 2.2 s, the same limit at which the line above stops
  // drawing.
  float a = 1.0f - math_smoothstep(1.6f, 2.2f, game_time - air_notice_time);
  // Moves down 34 units when the score line is on screen, which is drawn under the same condition.
  float y = 0.1f * H + (air_ship_count > 2 ? 34.0f : 0.0f);
  text(W / 2.0f, y, 26.0f, air_notice_text, air_notice_colour[0], air_notice_colour[1], air_notice_colour[2], a, 1);
}

int32_t heavy_missile_flying() {
  for (int32_t k = 0; k < AIR_PROJECTILES; k++) {
    const AirProjectile* p = &air_projectiles[k];
    if (p->active && p->shooter == 0 && p->kind == AIR_SHOT_HEAVY_MISSILE) return 1;
  }
  return 0;
}

void weapons_panel() {
  const CombatShip* o = own();
  float x0 = W / 2.0f - 264.0f;
  panel(W / 2.0f - 280.0f, H - 118.0f, 560.0f, 64.0f, 0.82f);
  int32_t full = air_magazine(o->type);
  int32_t has = air_has_special(o), c = o->type_class;
  int32_t flying = c == 0 && heavy_missile_flying();
  // Class 2 may fire while its reload runs, as long as shells are left; the other classes need the
  // reload finished too.
  int32_t ready = has && (c == 2 ? o->special_ammo > 0 : o->special_ammo > 0 && o->special_reload <= 0.0f);
  float reload = math_fmax(air_special_reload(o), 0.1f);
  // The share of the reload done: 2 s left of 8 gives 0.75. While a heavy missile flies it stays
  // at 0, because air_fly_ship holds the reload at its full length.
  float progress = !has || flying ? 0.0f : ready ? 1.0f : 1.0f - o->special_reload / reload;
  // Status.
  Line status;
  // The first matching case wins, so overheating hides every other state, and the lock matters
  // only when a shot is ready.
  if (o->overheated) status.s(lang(L_OVERHEATED));
  else if (!has) status.s(lang(L_NO_SPECIAL));
  else if (flying) status.s(lang(L_FLYING));
  else if (!ready) status.s(lang(full > 1 ? L_MAG_RELOADING : L_RELOADING));
  else if (c == 2) status.s(lang(L_SHELLS)).n(o->special_ammo);
  else status.s(lang(o->lock >= 1.0f ? L_FIRE : L_LOCK_TO_FIRE));
  float size = fitted(15.0f, 10.5f, 262.0f, status.b);
  if (o->overheated)
    text(x0, H - 110.0f, size, status.b, 1.0f, 0.45f, 0.3f, 0.6f + 0.4f * math_sin(12.0f * game_time), 0);
  else if (has && !ready) text(x0, H - 110.0f, size, status.b, 1.0f, 0.7f, 0.45f, 1.0f, 0);
  else text(x0, H - 110.0f, size, status.b, 1.0f, 0.85f, 0.45f, 1.0f, 0);
  // Magazine pips: with several shots, the spent ones fill as the reload runs.
  int32_t n = math_imax(1, full);
  // The pips share 250 units with gaps of 6: four of them are (250 - 18) / 4 = 58 wide each.
  float w = (250.0f - 6.0f * (float)(n - 1)) / (float)n;
  for (int32_t j = 0; j < n; j++) {
    float x = x0 + (float)j * (w + 6.0f);
    rect(x, H - 88.0f, w, 8.0f, 0.08f, 0.08f, 0.1f, 0.9f);
    // When shots are left, the spent pips show the running reload and the others are full. When
    // none can be fired, all pips fill together.
    float f = j >= o->special_ammo && ready && full > 1 ? 1.0f - o->special_reload / reload : progress;
    f = math_clamp(f, 0.0f, 1.0f);
    if (f >= 1.0f) rect(x, H - 88.0f, w, 8.0f, 1.0f, 0.6f, 0.2f, 1.0f);
    else if (f > 0.0f) rect(x, H - 88.0f, f * w, 8.0f, 1.0f, 0.4f, 0.2f, 0.7f);
  }
  // Gun heat.
  rect(x0, H - 75.0f, 250.0f, 7.0f, 0.08f, 0.08f, 0.1f, 0.9f);
  float heat = math_clamp(o->gun_heat, 0.0f, 1.0f);
  if (heat > 0.0f) {
    // While the gun works, the bar goes from yellow to orange as the heat rises; red is kept for
    // overheating.
    if (o->overheated) rect(x0, H - 75.0f, heat * 250.0f, 7.0f, 1.0f, 0.25f, 0.2f, 1.0f);
    else rect(x0, H - 75.0f, heat * 250.0f, 7.0f, 1.0f, 0.55f + 0.3f * (1.0f - heat), 0.2f, 1.0f);
  }
  // Countermeasure.
  float cooldown_ms = math_fmax((float)data_rules[3063], 1.0f);
  // The ship counts in seconds and the rule in milliseconds: 5 s left of 20000 gives 0.75. The
  // floor of 1 on the rule prevents a division by zero.
  float frac = o->cm_cooldown > 0.0f ? 1.0f - o->cm_cooldown * 1000.0f / cooldown_ms : 1.0f;
  text(W / 2.0f + 10.0f, H - 110.0f, 15.0f, lang(frac >= 1.0f ? L_CM_READY : L_CM_RELOADING), 0.7f, 0.9f, 1.0f, 1.0f,
       0);
  rect(W / 2.0f + 10.0f, H - 86.0f, 120.0f, 8.0f, 0.08f, 0.08f, 0.1f, 0.9f);
  frac = math_clamp(frac, 0.0f, 1.0f);
  if (frac > 0.0f) rect(W / 2.0f + 10.0f, H - 86.0f, 120.0f * frac, 8.0f, 0.4f, 0.8f, 1.0f, 1.0f);
  // Speed and altitude.
  Line speed;
  // Speed in units per second times 3.6 reads as km/h: 20 shows as 72.
  speed.n(math_trunc_int(o->speed * 3.6f)).s(lang(L_KMH));
  if (o->boost) text(W / 2.0f + 264.0f, H - 112.0f, 16.0f, speed.b, 1.0f, 0.62f, 0.25f, 1.0f, 2);
  else text(W / 2.0f + 264.0f, H - 112.0f, 16.0f, speed.b, 0.9f, 0.92f, 0.95f, 1.0f, 2);
  Line alt;
  alt.n(math_trunc_int(o->alt)).s(lang(L_METRES));
  // Shown from 8 units below the ceiling, the same parameter at which air_fly_ship stops the
  // climb.
  if (o->alt > air_param(29) - 8.0f) alt.s(lang(L_CEILING));
  text(W / 2.0f + 264.0f, H - 88.0f, 16.0f, alt.b, 0.75f, 0.85f, 0.95f, 1.0f, 2);
}

void help_line() {
  if (!(game_time - air_match_start_time < 14.0f) || air_match_result != 0) return;
  const CombatShip* o = own();
  Line help;
  help.s(lang(L_HELP));
  if (air_has_special(o)) help.s(lang(o->type_class == 1 ? L_HELP_MISSILES : L_HELP_SPECIAL));
  help.s(lang(air_online ? L_HELP_ONLINE : L_HELP_OFFLINE));
  // The cave map (to 252 from the left edge) and the ability box (from W - 128) stand beside the
  // line: on a screen narrower than 16:9 the line at full size would run over them, so it is
  // fitted between them, centred as before.
  float side = air_caves_on ? 260.0f : o->ability != 0 ? 136.0f : 15.0f;
  // The margin is taken off both sides because the line is centred: on 1280 units with the cave
  // map, 1280 - 520 = 760 are left for the text.
  text(W / 2.0f, H - 40.0f, fitted(16.0f, 11.5f, W - 2.0f * side, help.b), help.b, 0.75f, 0.8f, 0.85f, 0.9f, 1);
}

// ---- the start and the end ----

void countdown() {
  const CombatShip* o = own();
  int32_t brief = o->type_class == 1   ? L_BRIEF_1
                  : o->type_class == 0 ? L_BRIEF_0
                  : air_has_special(o) ? L_BRIEF_2
                                       : L_BRIEF_2_GUNS;
  const char16_t* B = lang(brief);
  float tw = width(16.0f, B);
  // Wide enough for the text, at least 700, but within the screen, which comes last and so wins on
  // a narrow one.
  float pw = math_fmin(math_fmax(tw + 50.0f, 700.0f), W - 20.0f), y = 0.2f * H;
  panel(W / 2.0f - pw / 2.0f, y, pw, 130.0f, 0.92f);
  text(W / 2.0f, y + 16.0f, 30.0f, lang(L_GET_READY), 1.0f, 0.85f, 0.45f, 1.0f, 1);
  text(W / 2.0f, y + 62.0f, 22.0f, base_airship_status_text(o->type), 0.55f, 1.0f, 0.7f, 1.0f, 1);
  // Shrinks the text only where the screen limited the panel: a text of 900 in a panel of 780 gets
  // 16 * 740 / 900, about 13.2.
  float bsize = tw > 0.0f ? math_fmin(16.0f, 16.0f * (pw - 40.0f) / tw) : 16.0f;
  text(W / 2.0f, y + 98.0f, bsize, B, 0.85f, 0.88f, 0.92f, 1.0f, 1);
  int32_t whole = math_trunc_int(air_countdown);
  float f = air_countdown - (float)whole;
  // Each number starts at about 134 and shrinks quickly to 104: at 2.4 s left the digit is 3, f is
  // 0.4 and the size about 105.9. Subtracting half the size when drawing keeps its middle in
  // place.
  float size = 104.0f + 30.0f * f * f * f;
  char16_t digit[16];
  fmt_int(digit, whole + 1);
  text(W / 2.0f, y + 206.0f - size / 2.0f, size, digit, 1.0f, 0.85f, 0.3f, 1.0f, 1);
}

void result_panel() {
  // The panel stays invisible for 0.3 s after the end and fades in until 1.2 s.
  float a = math_smoothstep(0.3f, 1.2f, game_time - air_match_end_time), y0 = 0.36f * H;
  int32_t win = air_match_result == 1;
  panel(W / 2.0f - 320.0f, y0, 640.0f, 150.0f, 0.9f * a);
  if (win) rect(W / 2.0f - 320.0f, y0, 640.0f, 4.0f, 0.4f, 0.9f, 0.5f, a);
  else rect(W / 2.0f - 320.0f, y0, 640.0f, 4.0f, 1.0f, 0.35f, 0.25f, a);
  // Only an offline duel gets the texts about the two ships and the count of shots and hits; other
  // matches show the team score, the kills and the damage.
  if (air_ship_count == 2 && !air_online) {
    if (win) text(W / 2.0f, y0 + 18.0f, 34.0f, lang(L_ENEMY_DOWN), 0.55f, 1.0f, 0.6f, a, 1);
    else text(W / 2.0f, y0 + 18.0f, 34.0f, lang(L_OWN_DOWN), 1.0f, 0.45f, 0.35f, a, 1);
    text(W / 2.0f, y0 + 74.0f, 18.0f, lang(win ? L_DUEL_WON : L_DUEL_LOST), 0.85f, 0.9f, 0.92f, a, 1);
    Line shots;
    shots.s(lang(L_SHOTS)).n(air_own_shots).s(lang(L_HITS)).n(air_own_hits);
    text(W / 2.0f, y0 + 106.0f, 15.0f, shots.b, 0.65f, 0.75f, 0.8f, a, 1);
    return;
  }
  // Result 3 is a draw and 1 a victory; any other result counts as a defeat.
  int32_t title = air_match_result == 3 ? L_DRAW : win ? L_VICTORY : L_DEFEAT;
  if (win) text(W / 2.0f, y0 + 18.0f, 34.0f, lang(title), 0.55f, 1.0f, 0.6f, a, 1);
  else text(W / 2.0f, y0 + 18.0f, 34.0f, lang(title), 1.0f, 0.75f, 0.4f, a, 1);
  Line line;
  line.s(lang(L_TEAMS)).n(own_team_kills()).s(u" : ").n(other_team_kills());
  line.s(lang(L_KILLS)).n(own()->kills).s(lang(L_DAMAGE)).n(math_trunc_int(own()->damage_dealt));
  text(W / 2.0f, y0 + 70.0f, 18.0f, line.b, 0.85f, 0.9f, 0.92f, a, 1);
  if (air_result_extra >= 0 && air_param(59) < 100.0f) {
    Line extra;
    extra.s(lang(L_EXTRA)).n(air_result_extra).s(u"%");
    text(W / 2.0f, y0 + 104.0f, 16.0f, extra.b, 0.65f, 0.75f, 0.8f, a, 1);
  }
}

}  // namespace

void air_draw_hud() {
  if (!air_combat_active) return;
  S = ui_scale > 0.0f ? ui_scale : 1.0f;
  W = (float)screen_w / S;
  H = (float)screen_h / S;
  // Emptied before the pickups and markers are drawn, so no label of the last frame remains.
  air_label_count = 0;
  air_draw_pickup_hud();
  own_panel();
  int32_t t = live_target();
  if (t >= 0) target_panel(t);
  if (air_ship_count > 2) {
    score_line();
    roster();
  }
  if (air_caves_on) air_draw_cave_map();
  air_draw_markers();
  warning_line();
  notice_line();
  weapons_panel();
  help_line();
  // The result replaces the countdown, and the countdown the start text, so only one of the three
  // stands in the middle.
  if (air_match_result != 0) {
    result_panel();
  } else if (air_countdown > 0.0f) {
    countdown();
  } else if (air_go_time > 0.0f && game_time - air_go_time >= 0.0f && game_time - air_go_time < 1.0f) {
    // Fades out over the first second after air_go_time. The offset 154 is the countdown's 206
    // less half of 104, so the word appears where the last digit stood.
    text(W / 2.0f, 0.2f * H + 154.0f, 104.0f, lang(L_GO), 1.0f, 0.85f, 0.3f, 1.0f - (game_time - air_go_time), 1);
  }
}
