// The head-up display's labels of a factory level played together or with a rival squad: the
// team mates' nicks over their heads, the revive prompt and its hold bar, the line while the
// camera follows a team mate, and the rival soldiers' names with their health and the squad's
// status line.
#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "factory/coop.h"
#include "factory/factory.h"
#include "factory/fight.h"
#include "factory/player.h"
#include "factory/rivals.h"
#include "render/gfx.h"
#include "ui/ui.h"

// Texts of the language block: the suffix of a fallen mate, the revive prompt, the line while
// following a mate and its two endings, the rival suffix, the squad's status line.
enum {
  FAC_TEXT_DOWN_SUFFIX = 24160,
  FAC_TEXT_REVIVE_PROMPT = 24172,
  FAC_TEXT_FOLLOWING = 24195,
  FAC_TEXT_CAN_REVIVE = 24210,
  FAC_TEXT_NO_REVIVES = 24232,
  FAC_TEXT_RIVAL_SUFFIX = 24255,
  FAC_TEXT_SQUAD_STATUS = 24270,
  FAC_TEXT_SQUAD_OF = 24285,
  FAC_TEXT_SQUAD_ESCAPING = 24292,
};

namespace {

struct Label {
  char16_t buf[96];
  char16_t* p = buf;
  Label() { buf[0] = 0; }
  Label& s(const char16_t* t) {
    p = wstr_copy_bounded(p, buf + 95, t);
    return *this;
  }
  Label& n(int32_t v) {
    p = fmt_int_bounded(p, buf + 95, v);
    return *this;
  }
};

const char16_t* lang(int32_t pos) { return data_text + pos; }

}  // namespace

void fac_draw_player_labels() {
  if (!fac_coop_on) return;
  float s = ui_scale, W = (float)screen_w, H = (float)screen_h, cx = W / 2.0f;
  int32_t followed = fac_spectated_player();
  for (int32_t i = 0; i < FAC_COOP_PLAYERS; i++) {
    const FacCoopPlayer* c = &fac_coop_players[i];
    if (i == fac_own_index || !c->present || c->health < 0 || i == followed) continue;
    float sx, sy;
    if (!gfx_project(vec3_make(c->unit.pos_x, 2.15f, c->unit.pos_z), &sx, &sy)) continue;
    if (sx < 0.0f || sy < 0.0f || sx > W || sy > H) continue;
    Label t;
    t.s(c->nick);
    if (c->unit.alive)
      ui_text(sx, sy, 15.0f * s, t.buf, 0.55f, 1.0f, 0.75f, 0.9f, 1);
    else
      ui_text(sx, sy, 15.0f * s, t.s(lang(FAC_TEXT_DOWN_SUFFIX)).buf, 1.0f, 0.4f, 0.3f, 0.9f, 1);
  }
  int32_t r = fac_revive_target - 1;
  if (r >= 0 && r < FAC_COOP_PLAYERS) {
    Label t;
    t.s(lang(FAC_TEXT_REVIVE_PROMPT)).s(fac_coop_players[r].nick);
    ui_text(cx, 0.62f * H, 22.0f * s, t.buf, 0.6f, 1.0f, 0.7f, 1.0f, 1);
    if (fac_revive_timer > 0.0f) {
      float need = (float)math_imax(1, fac_rule(1188));
      float w = 200.0f * s * math_fmin(1.0f, fac_revive_timer * 10.0f / need);
      ui_fill_rect(cx - 100.0f * s, 0.62f * H + 30.0f * s, w, 6.0f * s, 0.4f, 1.0f, 0.6f, 0.9f);
    }
  }
  if (followed >= 0 && fac_end_time > 1.0f) {
    const FacCoopPlayer* c = &fac_coop_players[followed];
    Label t;
    t.s(lang(FAC_TEXT_FOLLOWING)).s(c->nick);
    t.s(lang(c->revives_used < fac_rule(1187) ? FAC_TEXT_CAN_REVIVE : FAC_TEXT_NO_REVIVES));
    ui_text(cx, 0.82f * H, 20.0f * s, t.buf, 1.0f, 0.55f, 0.4f, 1.0f, 1);
  }
}

void fac_draw_rival_labels() {
  if (!fac_rivals_active || !fac_rivals_entered) return;
  float s = ui_scale, W = (float)screen_w, H = (float)screen_h, cx = W / 2.0f;
  Vec3 eye = fac_eye_pos();
  float placed_x[FAC_RIVALS_MAX], placed_y[FAC_RIVALS_MAX];
  int32_t placed = 0;
  for (int32_t k = 0; k < FAC_RIVALS_MAX; k++) {
    int32_t slot = fac_rival_slot(k);
    if (slot < 0) continue;
    const Unit* u = &battle_units[slot];
    float dx = u->pos_x - eye.x, dz = u->pos_z - eye.z;
    if (dx * dx + dz * dz > 1024.0f || !fac_line_of_sight(u->pos_x, u->pos_z, 1.6f, eye)) continue;
    float sx, sy;
    if (!gfx_project(vec3_make(u->pos_x, fac_kind_height(u->kind) + 0.35f, u->pos_z), &sx, &sy)) continue;
    if (sx < 0.0f || sy < 0.0f || sx > W || sy > H) continue;
    // Two labels at nearly the same point are stacked.
    for (int32_t j = 0; j < placed;) {
      if (math_fabs(placed_x[j] - sx) < 150.0f * s && math_fabs(placed_y[j] - sy) < 26.0f * s) {
        sy = placed_y[j] - 28.0f * s;
        j = 0;
        continue;
      }
      j++;
    }
    placed_x[placed] = sx, placed_y[placed] = sy, placed++;
    Label t;
    t.s(u->name ? u->name : u"").s(lang(FAC_TEXT_RIVAL_SUFFIX));
    ui_text(sx, sy, 15.0f * s, t.buf, 1.0f, 0.55f, 0.3f, 0.95f, 1);
    ui_fill_rect(sx - 30.0f * s, sy + 22.0f * s, 60.0f * s, 4.0f * s, 0.15f, 0.05f, 0.03f, 0.8f);
    float part = math_clamp((float)u->hp / (float)math_imax(1, u->max_hp), 0.0f, 1.0f);
    ui_fill_rect(sx - 30.0f * s, sy + 22.0f * s, 60.0f * s * part, 4.0f * s, 1.0f, 0.45f, 0.2f, 0.95f);
  }
  int32_t size = math_imax(fac_rival_placed, 0);
  int32_t left = math_imax(0, size - fac_rivals_killed - fac_rivals_escaped);
  Label t;
  t.s(lang(FAC_TEXT_SQUAD_STATUS)).n(left).s(lang(FAC_TEXT_SQUAD_OF)).n(size);
  if (fac_rivals_escaping || fac_rivals_progress > 1.0f) t.s(lang(FAC_TEXT_SQUAD_ESCAPING));
  ui_text(cx, 78.0f * s, 15.0f * s, t.buf, 1.0f, 0.6f, 0.35f, left > 0 ? 0.9f : 0.5f, 1);
}
