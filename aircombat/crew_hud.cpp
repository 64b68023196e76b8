// The crew fight's head-up display: the turn-order list, the bars and floating texts over the
// fighters, the banner, the two fighter panels and the action bar, target choice with the
// mouse, and the result panel whose button leaves the fight. Layout in interface units (1080
// the screen height); the kit's pixel calls get units times the interface scale.
#include "aircombat/aircombat.h"
#include "aircombat/crew_fight.h"
#include "app/app_main.h"
#include "app/input.h"
#include "app/log.h"
#include "app/update.h"
#include "battle/unit.h"
#include "core/math.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "render/gfx.h"
#include "ui/report.h"
#include "ui/ui.h"

namespace {

// Draws the fight's overlay once a frame and, in the same pass, turns mouse clicks into orders.
// crew_draw_hud sets the scale S first, because the drawing and projecting helpers convert with
// it, then draws the turn list, banner and head bars and ends with the waiting text, the result
// panel or the bottom bar. bottom_bar finds the fighter under the mouse, stores it for
// crew_target, and either changes the target mode or sends an order through crew_send_action.
// Apart from the scale, the state it reads and writes is the fight's own.
float S = 1.0f;  // pixels per unit this frame

const char16_t* tx(int32_t unit) { return &data_text[unit]; }

struct Rgb {
  float r, g, b;
};
// Both colour tables are indexed by side, 0 for the own crew and 1 for the enemy.
const Rgb k_stripe[2] = {{0.2f, 0.95f, 0.9f}, {1.0f, 0.78f, 0.28f}};
const Rgb k_name[2] = {{0.55f, 0.95f, 1.0f}, {1.0f, 0.82f, 0.45f}};

// In the calls here, align 0 goes with text that starts at x, 1 with text centred on x and 2 with
// text that ends at x.
void text(float x, float y, float size, const char16_t* t, Rgb c, float a, int32_t align) {
  ui_text(x * S, y * S, size * S, t, c.r, c.g, c.b, a, align);
}
void rect(float x, float y, float w, float h, Rgb c, float a) { ui_fill_rect(x * S, y * S, w * S, h * S, c.r, c.g, c.b, a); }
// The text is measured at its size in pixels and the result divided back, so it compares directly
// with widths in units.
float width(float size, const char16_t* t) { return ui_text_width(size * S, t) / S; }

// A short text built from pieces.
struct Line {
  // Holds 95 units and a terminator; anything longer is cut off. Each call leaves the text
  // terminated and returns the line, so pieces can be chained and b drawn at any point.
  char16_t b[96];
  int32_t n = 0;
  Line() { b[0] = 0; }
  // A null piece adds nothing.
  Line& add(const char16_t* s) {
    while (s && *s && n < 95) b[n++] = *s++;
    b[n] = 0;
    return *this;
  }
  Line& num(int32_t v) {
    char16_t d[12];
    int32_t k = 0;
    // The sign is taken off in unsigned arithmetic, so even the lowest int32_t prints correctly.
    // The digits are gathered lowest first and copied in reverse.
    uint32_t u = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
    do {
      d[k++] = (char16_t)(u'0' + u % 10);
      u /= 10;
    } while (u && k < 11);
    if (v < 0 && n < 95) b[n++] = u'-';
    while (k > 0 && n < 95) b[n++] = d[--k];
    b[n] = 0;
    return *this;
  }
};

bool project(float x, float y, float z, float* sx, float* sy) {
  float px, py;
  // When the point has no place on the screen, sx and sy keep their old values, so callers must
  // test the result or set them beforehand.
  if (!gfx_project(vec3_make(x, y, z), &px, &py)) return false;
  *sx = px / S;
  *sy = py / S;
  return true;
}

}  // namespace

void crew_draw_bar(float x, float y, float w, int32_t value, int32_t max, int32_t side, float scale) {
  rect(x, y, w, 7.0f * scale, Rgb{0.05f, 0.05f, 0.06f}, 0.85f);
  // Without a maximum only the background is drawn, which also avoids a division by zero.
  if (max < 1) return;
  // The share is held to 0..1, so health above the maximum just fills the bar: 15 of 20 fills 42
  // of a bar 56 wide.
  float f = math_clamp((float)value / (float)max, 0.0f, 1.0f);
  Rgb c = side == 0 ? Rgb{0.3f, 0.9f, 1.0f} : Rgb{1.0f, 0.3f, 0.2f};
  if (f > 0.0f) rect(x, y, w * f, 7.0f * scale, c, 0.95f);
}

void crew_draw_side_panel(float x, float y, float w, int32_t i, const char16_t* title) {
  ui_panel(x * S, y * S, w * S, 128.0f * S, 0.92f);
  text(x + 16.0f, y + 10.0f, 14.0f, title, Rgb{0.6f, 0.65f, 0.7f}, 1.0f, 0);
  // crew_acting_fighter and crew_target return -1 for nobody, and the panel then shows its title
  // and a note instead of a fighter.
  if (i < 0 || i >= crew_fighter_count) {
    text(x + w / 2.0f, y + 56.0f, 15.0f, tx(CREW_TX_NO_FIGHTER), Rgb{0.45f, 0.5f, 0.55f}, 1.0f, 1);
    return;
  }
  const CrewFighter* f = &crew_fighters[i];
  int32_t s = f->side & 1;
  rect(x, y, 4.0f, 128.0f, k_stripe[s], 1.0f);
  const char16_t* name = crew_fighter_name(f);
  // The name shrinks in steps of half a unit until it fits between the margins, but not below
  // 14.5; a very long name can still run past them.
  float size = 24.0f;
  while (size > 14.5f && width(size, name) > w - 32.0f) size -= 0.5f;
  text(x + 16.0f, y + 30.0f, size, name, k_name[s], 1.0f, 0);
  int32_t kind = f->kind >= 0 && f->kind < UNIT_KIND_COUNT ? f->kind : 0;
  const char16_t* kind_name = data_unit_types[kind].name ? data_unit_types[kind].name : data_no_text;
  text(x + 16.0f, y + 62.0f, 15.0f, kind_name, Rgb{0.75f, 0.78f, 0.82f}, 1.0f, 0);
  // The bar stops well short of the panel's right side to leave room for the health numbers.
  crew_draw_bar(x + 16.0f, y + 92.0f, w - 110.0f, f->hp, f->max_hp, s, 1.0f);
  Line hp;
  hp.num(math_imax(0, f->hp)).add(u" / ").num(f->max_hp);
  text(x + w - 16.0f, y + 84.0f, 18.0f, hp.b, Rgb{0.9f, 0.92f, 0.95f}, 1.0f, 2);
  // Both marks share one place, so only one is drawn and guarding comes first.
  if (f->status & 1) text(x + w - 16.0f, y + 30.0f, 18.0f, tx(CREW_TX_GUARD), Rgb{0.5f, 0.8f, 1.0f}, 1.0f, 2);
  else if (f->hp < 1) text(x + w - 16.0f, y + 30.0f, 18.0f, tx(CREW_TX_DOWN), Rgb{1.0f, 0.45f, 0.35f}, 1.0f, 2);
}

static void turn_order(float W, float H) {
  int32_t n = crew_order_count;
  if (crew_result != 0 || n <= 0) return;
  // Height left for rows after the space kept for the list's header and for the panels at the
  // bottom.
  float room = H - 234.0f;
  float height = 46.0f;
  int32_t rows = n;
  // A full row takes 51 units, 46 and a gap of 5. If they do not all fit, rows shrink to 32 at the
  // least, and then the list is cut: for 14 fighters in 466 units, 28.3 is raised to 32 and 12
  // rows of 37 remain.
  if ((float)n * 51.0f > room) {
    height = math_fmax(32.0f, room / (float)n - 5.0f);
    int32_t fit = (int32_t)(room / (height + 5.0f));
    if (fit < rows) rows = math_imax(0, fit);
  }
  ui_panel((W - 248.0f) * S, 26.0f * S, 240.0f * S, ((float)rows * (height + 5.0f) + 52.0f) * S, 0.9f);
  // The header names the turn of the state on the screen: while a state's events play back, the
  // turn that state brings, which the centre banner announces as its playback begins (the list
  // takes the state's other values at the playback's end, the header would still name the last).
  Line head;
  head.add(tx(CREW_TX_TURN)).num(crew_playing ? crew_staged.turn : crew_turn_number);
  text(W - 128.0f, 34.0f, 14.0f, head.b, Rgb{0.75f, 0.82f, 0.9f}, 1.0f, 1);
  for (int32_t r = 0; r < rows; r++) {
    int32_t i = crew_order[r];
    // An entry outside the fight leaves its row empty; the rows below keep their places because y
    // follows r.
    if (i >= crew_fighter_count) continue;
    const CrewFighter* f = &crew_fighters[i];
    int32_t s = f->side & 1;
    float y = 70.0f + (float)r * (height + 5.0f);
    rect(W - 238.0f, y, 220.0f, height, s == 0 ? Rgb{0.04f, 0.13f, 0.14f} : Rgb{0.16f, 0.1f, 0.03f}, 0.92f);
    rect(W - 238.0f, y, 4.0f, height, k_stripe[s], 1.0f);
    // The head of the order is framed only between playbacks; while events play, the list still
    // holds the order of the state before.
    if (r == 0 && !crew_playing) {
      rect(W - 238.0f, y, 220.0f, 2.0f, Rgb{1.0f, 0.9f, 0.5f}, 1.0f);
      rect(W - 238.0f, y + height - 2.0f, 220.0f, 2.0f, Rgb{1.0f, 0.9f, 0.5f}, 1.0f);
    }
    const char16_t* name = crew_fighter_name(f);
    // Rows under 40 units use a tighter layout with a smaller name and the bar close to the lower
    // edge. The name shrinks further to fit 130 units, down to 11.5.
    bool tall = height >= 40.0f;
    float size = tall ? 16.0f : 13.5f;
    while (width(size, name) > 130.0f && size > 11.5f) size -= 0.5f;
    text(W - 224.0f, tall ? y + 6.0f : y + 2.0f, size, name, k_name[s], 1.0f, 0);
    crew_draw_bar(W - 224.0f, tall ? y + 32.0f : y + height - 9.0f, 130.0f, f->hp, f->max_hp, s, 1.0f);
    Line hp;
    hp.num(f->hp).add(u"/").num(f->max_hp);
    text(W - 30.0f, y + 0.3f * height, 16.0f, hp.b, Rgb{0.85f, 0.87f, 0.9f}, 1.0f, 2);
  }
}

static void over_heads(float now) {
  for (int32_t i = 0; i < crew_fighter_count; i++) {
    const CrewFighter* f = &crew_fighters[i];
    // A fallen fighter keeps its bar for about 0.6 seconds, long enough to see it run empty.
    if (f->death_time > 0.6f) continue;
    int32_t kind = f->kind >= 0 && f->kind <= UNIT_KIND_MAX ? f->kind : 0;
    // Kinds up to 2.2 high carry the bar 1.8 above the deck, taller ones 2.65.
    float h = unit_kind_height[kind] <= 2.2f ? 1.8f : 2.65f;
    float sx, sy;
    // crew_anchor includes the sway of that side's ship, so the bar rises and falls with its deck.
    if (!project(f->x, crew_anchor(f->side & 1) + h, f->z, &sx, &sy)) continue;
    crew_draw_bar(sx - 28.0f, sy, 56.0f, f->hp, f->max_hp, f->side & 1, 1.0f);
    if (f->status & 1) text(sx, sy - 20.0f, 13.0f, tx(CREW_TX_GUARD), Rgb{0.5f, 0.8f, 1.0f}, 1.0f, 1);
  }
  for (int32_t k = 0; k < crew_log_count; k++) {
    const CrewLogEntry* e = &crew_log[k];
    // Entries are not removed when they expire; they are skipped by age until newer ones push them
    // out of the log.
    float age = now - e->time;
    if (age < 0.0f || age >= 1.3f || e->fighter < 0 || e->fighter >= crew_fighter_count) continue;
    const CrewFighter* f = &crew_fighters[e->fighter];
    float sx, sy;
    // The text climbs 0.8 units per second from 2.3 above the deck. It stays solid for 0.8 seconds
    // and has faded out at 1.3.
    if (!project(f->x, crew_anchor(f->side & 1) + 2.3f + 0.8f * age, f->z, &sx, &sy)) continue;
    float a = 1.0f - math_smoothstep(0.8f, 1.3f, age);
    Line l;
    float size = 28.0f;
    Rgb c{0.8f, 0.82f, 0.35f};
    switch (e->kind) {
      case CREW_LOG_MISS: l.add(tx(CREW_TX_MISS)); break;
      case CREW_LOG_HIT: l.add(u"-").num(e->value), c = {1.0f, 0.45f, 0.35f}; break;
      case CREW_LOG_CRIT: l.add(u"-").num(e->value).add(tx(CREW_TX_CRIT)), size = 34.0f, c = {1.0f, 0.85f, 0.2f}; break;
      case CREW_LOG_HEAL: l.add(u"+").num(e->value), c = {0.4f, 1.0f, 0.5f}; break;
      case CREW_LOG_GUARD: l.add(tx(CREW_TX_GUARD)), c = {0.5f, 0.8f, 1.0f}; break;
      case CREW_LOG_ONCE: l.add(tx(CREW_TX_ONCE_LOG)); break;
      // This continue belongs to the for loop, so an entry of unknown kind draws nothing.
      default: continue;
    }
    text(sx, sy, size, l.b, c, a, 1);
  }
}

static void result_panel(float W, float H) {
  // Whatever is not a victory gets the defeat panel, the result that leads on to boarding
  // included.
  bool won = crew_result == CREW_RESULT_VICTORY;
  float height = won ? 330.0f : 250.0f;
  float T = H / 2.0f - height / 2.0f;
  ui_panel((W / 2.0f - 350.0f) * S, (T - 30.0f) * S, 700.0f * S, height * S, 0.96f);
  rect(W / 2.0f - 350.0f, T - 30.0f, 700.0f, 4.0f, won ? Rgb{0.4f, 0.9f, 0.5f} : Rgb{1.0f, 0.35f, 0.25f}, 1.0f);
  text(W / 2.0f, T - 10.0f, 36.0f, tx(won ? CREW_TX_VICTORY : CREW_TX_DEFEAT),
       won ? Rgb{0.55f, 1.0f, 0.6f} : Rgb{1.0f, 0.45f, 0.35f}, 1.0f, 1);
  const char16_t* button;
  if (won) {
    const CrewReward& r = crew_reward;
    Line a, b, c;
    // num takes a signed value, so the amount is capped before the conversion: 3000000000 is shown
    // as 2000000000, not as a negative number.
    a.add(tx(CREW_TX_REWARD1)).num((int32_t)math_imin((int32_t)(r.v1 > 2000000000u ? 2000000000u : r.v1), 2000000000));
    a.add(tx(CREW_TX_REWARD2)).num(r.v2).add(tx(CREW_TX_REWARD3)).num(r.v3);
    text(W / 2.0f, T + 54.0f, 21.0f, a.b, Rgb{0.92f, 0.94f, 0.96f}, 1.0f, 1);
    b.add(tx(CREW_TX_REWARD4)).num(r.v4);
    // Only the presence of this part of the reward is shown, not its value.
    if (r.v5 != 255) b.add(tx(CREW_TX_REWARD5));
    text(W / 2.0f, T + 88.0f, 21.0f, b.b, Rgb{1.0f, 0.85f, 0.5f}, 1.0f, 1);
    c.add(tx(CREW_TX_REWARD6)).num(r.v6).add(tx(CREW_TX_REWARD7)).num(r.v7);
    text(W / 2.0f, T + 122.0f, 21.0f, c.b, Rgb{0.6f, 0.85f, 1.0f}, 1.0f, 1);
    text(W / 2.0f, T + 160.0f, 16.0f, tx(CREW_TX_VICTORY_NOTE), Rgb{0.65f, 0.78f, 0.84f}, 1.0f, 1);
    button = tx(CREW_TX_VICTORY_BUTTON);
  } else {
    text(W / 2.0f, T + 54.0f, 20.0f, tx(CREW_TX_DEFEAT_LINE), Rgb{0.92f, 0.94f, 0.96f}, 1.0f, 1);
    text(W / 2.0f, T + 84.0f, 18.0f, tx(CREW_TX_DEFEAT_NOTE), Rgb{0.65f, 0.78f, 0.84f}, 1.0f, 1);
    button = tx(CREW_TX_DEFEAT_BUTTON);
  }
  // The button is drawn and tested in one call. For the boarding result the same click also queues
  // the battle, inside crew_leave.
  if (ui_button(W / 2.0f - 150.0f, T + height - 122.0f, 300.0f, 64.0f, button, 1, 24.0f)) crew_leave();
}

static void bottom_bar(float W, float H) {
  int32_t sel = crew_selected;
  // These are the conditions crew_on_key also applies, so mouse and keys take orders at the same
  // times.
  bool can_order = !crew_playing && !crew_awaiting && crew_result == 0 && sel >= 0 && sel < crew_fighter_count &&
                   (crew_fighters[sel].side & 1) == 0;
  // The side a target must be of: -1 any (pointing only), 1 enemies, 0 the own crew.
  int32_t wanted = -1;
  if (can_order && crew_target_mode == 1) wanted = 1;
  if (can_order && crew_target_mode == 2) wanted = crew_special_target(crew_special_kind) == 1 ? 1 : 0;

  // The nearest fighter within 70 units of the mouse wins; at equal distance the earlier one in
  // the list stays.
  float best = 70.0f;
  int32_t found = -1;
  float mx = (float)mouse_x / S, my = (float)mouse_y / S;
  // A fighter that stands under a panel is not pointed at through it: the click there is the
  // panel's (its button's, or nobody's).
  int32_t on_panel = ui_pointer_on_interface();
  for (int32_t i = 0; i < crew_fighter_count && !on_panel; i++) {
    const CrewFighter* f = &crew_fighters[i];
    // The fallen cannot be pointed at. With wanted at -1 either side will do, which serves only to
    // show the fighter in the target panel.
    if (f->hp < 1 || (wanted >= 0 && (f->side & 1) != wanted)) continue;
    float sx, sy;
    // The distance is measured to a point 1 unit above the deck, on the body rather than at the
    // feet.
    if (!project(f->x, crew_anchor(f->side & 1) + 1.0f, f->z, &sx, &sy)) continue;
    float d = math_sqrt((sx - mx) * (sx - mx) + (sy - my) * (sy - my));
    if (d < best) best = d, found = i;
  }
  // Stored even while no order is possible, so crew_target can show the fighter pointed at during
  // a playback or an enemy's turn.
  crew_target_sel = found;
  // The token of a state is a byte, so the starting value -1 equals none of them and the first
  // offer is logged too.
  if (can_order && crew_offered_token != crew_turn_token) {
    // Once a turn, when the order is first offered: who acts, and where the first standing
    // enemy stands on the screen for an attack's click.
    crew_offered_token = crew_turn_token;
    int32_t enemy = -1;
    float ex = -1.0f, ey = -1.0f;
    for (int32_t i = 0; i < crew_fighter_count && enemy < 0; i++) {
      const CrewFighter* f = &crew_fighters[i];
      // project stands last in the test, so it writes ex and ey only for a standing enemy; if no
      // such enemy is on the screen, the log shows -1 for all three.
      if (f->hp >= 1 && (f->side & 1) == 1 && project(f->x, crew_anchor(1) + 1.0f, f->z, &ex, &ey)) enemy = i;
    }
    log_printf("CREW order turn %d fighter=%d enemy=%d x=%d y=%d", crew_turn_number, sel, enemy, (int)ex, (int)ey);
  }
  if (wanted >= 0 && found >= 0) {
    crew_hover = 1;
    ui_hover = 1;
    if (input_click) {
      // The click is used up here. Returning at once matters because can_order was worked out
      // before the order was sent and would still offer the buttons below.
      input_click = 0;
      crew_send_action(crew_target_mode == 1 ? CREW_ACT_ATTACK : CREW_ACT_SPECIAL, found);
      return;
    }
  }
  // A click on empty space during a choice reaches only the cancel button; the frame's end
  // takes it whatever it hit, so it never reaches the world below.

  float p = math_fmin(340.0f, 0.22f * W);
  int32_t acting = crew_acting_fighter();
  bool acting_enemy = acting >= 0 && (crew_fighters[acting].side & 1) != 0;
  crew_draw_side_panel(16.0f, H - 144.0f, p, acting, tx(acting_enemy ? CREW_TX_ENEMY_ACTS : CREW_TX_OWN_ACTS));
  crew_draw_side_panel(W - 16.0f - p, H - 144.0f, p, crew_target(), tx(CREW_TX_TARGET));
  // The middle panel gets what the side panels leave, less 60 for two margins of 16 and two gaps
  // of 14. A width of 1920 gives side panels of 340 and a middle of 1180.
  float c = W - 2.0f * p - 60.0f;
  ui_panel((p + 30.0f) * S, (H - 144.0f) * S, c * S, 128.0f * S, 0.92f);
  float m = p + 30.0f + c / 2.0f;
  if (!can_order) {
    // The enemy's turn is announced only while no own fighter is shown acting, so playing back an
    // own attack leaves the middle empty.
    if ((crew_awaiting || crew_playing) && (acting < 0 || acting_enemy))
      text(m, H - 94.0f, 22.0f, tx(CREW_TX_ENEMY_TURN), Rgb{0.8f, 0.85f, 0.9f}, 1.0f, 1);
    return;
  }
  // While a target is being chosen, the cancel button takes the place of the four actions, so the
  // mouse cannot start another one first.
  if (crew_target_mode != 0) {
    text(m, H - 128.0f, 21.0f, tx(wanted == 1 ? CREW_TX_PICK_ENEMY : CREW_TX_PICK_OWN), Rgb{1.0f, 0.85f, 0.5f}, 1.0f,
         1);
    if (ui_button(m - 110.0f, H - 84.0f, 220.0f, 52.0f, tx(CREW_TX_CANCEL), 1, 20.0f)) crew_target_mode = 0;
    return;
  }
  const CrewFighter* f = &crew_fighters[sel];
  text(m, H - 132.0f, 15.0f, tx(CREW_TX_CHOOSE), Rgb{0.55f, 0.6f, 0.66f}, 1.0f, 1);
  // The 54 units are two inner margins of 12 and three gaps of 10. A middle panel of 1180 gives
  // four buttons of 281.5.
  float b = (c - 54.0f) / 4.0f;
  float N = b >= 170.0f ? 21.0f : 17.0f;
  float y = H - 102.0f;
  if (ui_button(p + 42.0f, y, b, 72.0f, tx(CREW_TX_ATTACK), 1, N)) crew_target_mode = 1;
  // Kind 0 is turned into 8 as well, since crew_special_name would give it an empty label.
  int32_t q = crew_special_kind >= 1 && crew_special_kind <= 8 ? crew_special_kind : 8;
  Line special;
  special.add(crew_special_name(q));
  // The turns still to wait follow the name, as in (2), and the button stays disabled until they
  // reach 0.
  if (f->special_cooldown > 0) special.add(u" (").num(f->special_cooldown).add(u")");
  float ns = (q == 3 || q == 8 || b < 170.0f) ? N - 3.0f : N;
  if (ui_button(p + 52.0f + b, y, b, 72.0f, special.b, f->special_cooldown == 0, ns)) {
    // A special that needs no target is sent by this click; the others only switch the mode, and
    // the next frame shows the prompt.
    if (crew_special_target(q) != 0) crew_target_mode = 2;
    else crew_send_action(CREW_ACT_SPECIAL, 0);
  }
  if (ui_button(p + 62.0f + (c - 54.0f) / 2.0f, y, b, 72.0f, tx(CREW_TX_GUARD), 1, N)) crew_send_action(CREW_ACT_GUARD, 0);
  // Bit 2 of the status means the action was already used in this fight, which disables the button
  // as it does key 4.
  if (ui_button(p + 72.0f + 0.75f * (c - 54.0f), y, b, 72.0f, tx(CREW_TX_ONCE), !(f->status & 4), N))
    crew_send_action(CREW_ACT_ONCE, 0);
}

void crew_draw_hud() {
  // A scale of zero or less is replaced by 1, because sizes and the mouse position are divided by
  // it.
  S = ui_scale > 0.0f ? ui_scale : 1.0f;
  float W = (float)screen_w / S, H = (float)screen_h / S;
  // Cleared before the report test, so no target from an earlier frame survives while a report
  // covers the fight.
  crew_target_sel = -1;
  crew_hover = 0;
  // Returning here also leaves input_click untouched, so the click remains available to the
  // report.
  if (ui_report_visible) return;
  float now = game_time;
  turn_order(W, H);
  float age = now - crew_banner_time;
  // The time 0 means that no banner was raised. The text stays solid for 0.9 seconds and is gone
  // at 1.3.
  if (crew_banner_time > 0.0f && age >= 0.0f && age < 1.3f)
    text(W / 2.0f, 0.3f * H, 46.0f, crew_banner_text, Rgb{1.0f, 0.85f, 0.45f}, 1.0f - math_smoothstep(0.9f, 1.3f, age), 1);
  over_heads(now);
  if (crew_phase == 0) {
    text(W / 2.0f, 0.45f * H, 26.0f, tx(CREW_TX_WAITING), Rgb{0.9f, 0.92f, 0.95f}, 1.0f, 1);
  } else if (crew_phase == 2 && !crew_playing && now - crew_end_time > 0.8f) {
    result_panel(W, H);
  } else {
    bottom_bar(W, H);
  }
  input_click = 0;
}
