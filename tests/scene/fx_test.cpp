// The transient effect pools and the duel effect stream: capacities, random replacement,
// what the opponent may see, the stream's room, and reading a received stream back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/battle.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "render/model_kit.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "../battle/battle_map.h"

// A duel host with a machine of side 1 at (10, 10) looking at everything near it.
static void duel_host() {
  // The order matters: the map and both units must be in place before battle_update_vision works
  // out what side 1 sees. Only the stream is emptied here, so a case that does not use the Effects
  // fixture still finds whatever earlier cases left in the pools.
  battle_rules_defaults();
  battle_map_draw({});
  battle_put_unit(0, 0, 2, 2);
  battle_put_unit(5, 1, 10, 10);
  battle_update_vision();
  battle_duel = 1;
  snd_duel_mirror = 1;
  fx_duel_stream_len = 0;
}

// Each effects case starts with empty pools outside a duel, whatever ran before it.
class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    // Zeroing the counts is enough to empty the pools. The old entries stay in the arrays, so a
    // case should read only the slots it has filled.
    fx_particle_count = fx_text_count = fx_tracer_count = fx_light_count = 0;
    battle_duel = 0;
    snd_duel_mirror = 0;
    fx_duel_stream_len = 0;
  }
};

TEST_F(Effects, The25thTextIsDroppedButStillStreamed) {
  duel_host();
  // The pool holds 24 texts, so the last of the 25 calls finds it full. Each call still writes 74
  // bytes to the stream, 25 * 74 = 1850 in all, because the local pool's limit does not decide
  // what the opponent receives.
  for (int i = 0; i < FX_TEXTS + 1; i++) fx_text_add(vec3_make(10.5f, 1.0f, 10.5f), u"a text far longer than twenty-three", 1, 1, 1);
  EXPECT_EQ(fx_text_count, FX_TEXTS);
  EXPECT_EQ(fx_duel_stream_len, (FX_TEXTS + 1) * 74);
  // The stored text keeps 23 characters and a terminator. Index 21 is the last letter of "than",
  // and index 23, where "twenty" would begin, holds the zero.
  EXPECT_EQ(fx_text_pool[0].text[21], u'n');
  EXPECT_EQ(fx_text_pool[0].text[23], 0);
  EXPECT_FLOAT_EQ(fx_text_pool[0].life, 1.8f);
}

TEST_F(Effects, TheSeventhLightReplacesARandomSlotAndDrawsOnce) {
  Vec3 p = vec3_make(1, 1, 1);
  for (int i = 0; i < FX_LIGHTS; i++) fx_light_add(&p, 1.0f, 1, 1, 1, 1, 1);
  // Both generators get known states, so that the draw can be replayed below and a draw from the
  // wrong one would show up.
  rng_fx_state = 777;
  rng_state = 4242;
  fx_light_add(&p, 0.5f, 0.25f, 1, 1, 1, 1);
  EXPECT_EQ(rng_state, 4242u) << "the slot comes from the effects generator";
  uint32_t after = rng_fx_state;
  // Replays the choice of slot from the same seed: a draw of 0.5 times 6 lights would give slot 3.
  // Equal states afterwards prove that fx_light_add drew exactly once.
  rng_fx_state = 777;
  int slot = (int)(rng_fx_next() * (float)FX_LIGHTS);
  EXPECT_EQ(rng_fx_state, after) << "one draw";
  EXPECT_EQ(fx_light_count, FX_LIGHTS);
  EXPECT_FLOAT_EQ(fx_light_pool[slot].r, 0.25f);
  EXPECT_FLOAT_EQ(fx_light_pool[slot].life_total, 0.5f);
}

TEST_F(Effects, PoolsDropWhatDoesNotFit) {
  float pos[3] = {1, 1, 1};
  fx_particles_spawn(pos, FX_PARTICLES + 50, 1, 1, 1, 1, 1, 1, 0, 0);
  EXPECT_EQ(fx_particle_count, FX_PARTICLES);
  Vec3 end = vec3_make(2, 2, 2);
  for (int i = 0; i < FX_TRACERS + 3; i++) fx_tracer_add(vec3_make(0, 0, (float)i), &end, 1, 1, 1, 1, 0.3f);
  EXPECT_EQ(fx_tracer_count, FX_TRACERS);
  // Unlike the lights, a full tracer pool keeps its first entries. Each z0 carries the loop index,
  // so the last slot still holding FX_TRACERS - 1 shows that the three later tracers replaced
  // nothing.
  EXPECT_FLOAT_EQ(fx_tracer_pool[FX_TRACERS - 1].z0, (float)(FX_TRACERS - 1));
}

TEST_F(Effects, ParticlesDrawFiveValuesEach) {
  rng_fx_state = 99;
  rng_state = 4242;
  float pos[3] = {0, 0, 0};
  fx_particles_spawn(pos, 3, 2, 1, 1, 1, 1, 1, 0, 0);
  EXPECT_EQ(rng_state, 4242u) << "particles are only for looks: the effects generator";
  uint32_t after = rng_fx_state;
  rng_fx_state = 99;
  // The declarators are evaluated from left to right, so u1 to u5 follow the order of the draws
  // for particle 0: z speed, y speed, x speed, size, life. Reordering the draws in
  // fx_particles_spawn breaks the checks below.
  float u1 = rng_fx_next(), u2 = rng_fx_next(), u3 = rng_fx_next(), u4 = rng_fx_next(), u5 = rng_fx_next();
  // Three particles take 15 draws: the five above and these ten.
  for (int i = 0; i < 10; i++) rng_fx_next();
  EXPECT_EQ(after, rng_fx_state);
  EXPECT_FLOAT_EQ(fx_particle_pool[0].vx, (u3 - 0.5f) * 2);
  EXPECT_FLOAT_EQ(fx_particle_pool[0].vy, u2 * 2 * 0.7f);
  EXPECT_FLOAT_EQ(fx_particle_pool[0].vz, (u1 - 0.5f) * 2);
  EXPECT_FLOAT_EQ(fx_particle_pool[0].size, u4 + 0.5f);
  EXPECT_FLOAT_EQ(fx_particle_pool[0].life, u5 + 0.4f);
}

TEST(DuelStream, WhatTheOpponentCannotSeeIsNotStreamed) {
  duel_host();
  // The first point is one cell from the machine of side 1. The second lies beside the host's own
  // unit at (2, 2), out of that machine's sight.
  float seen[3] = {10.5f, 0.5f, 11.5f}, hidden[3] = {2.5f, 0.5f, 2.5f};
  fx_particles_spawn(hidden, 2, 1, 1, 1, 1, 1, 1, 0, 0);
  EXPECT_EQ(fx_duel_stream_len, 0);
  fx_particles_spawn(seen, 2, 1, 1, 1, 1, 1, 1, 0, 0);
  EXPECT_EQ(fx_duel_stream_len, 50);
  // Only the duel's host streams.
  battle_duel = 2;
  fx_particles_spawn(seen, 2, 1, 1, 1, 1, 1, 1, 0, 0);
  EXPECT_EQ(fx_duel_stream_len, 50);
}

TEST(DuelStream, AnEventIsWrittenOnlyWhenItFits) {
  duel_host();
  // An event takes two header bytes plus its payload. With 20 bytes it would end at 6012 and is
  // dropped whole, leaving the length alone; with 4 it ends at 5996 and fits.
  fx_duel_stream_len = 5990;
  uint8_t payload[20] = {};
  fx_duel_stream_put(FX_EV_TONE, payload, 20);
  EXPECT_EQ(fx_duel_stream_len, 5990);
  fx_duel_stream_put(FX_EV_SHAKE, payload, 4);
  EXPECT_EQ(fx_duel_stream_len, 5996);
  EXPECT_EQ(fx_duel_stream[5990], FX_EV_SHAKE);
  EXPECT_EQ(fx_duel_stream[5991], 4);
}

TEST(DuelStream, ReadingBackStopsAtARecordThatRunsPastTheEnd) {
  duel_host();
  fx_text_add(vec3_make(10.5f, 1.0f, 10.5f), u"hit", 1, 0, 0);
  Vec3 at = vec3_make(10.5f, 1, 10.5f);
  fx_light_add(&at, 0.5f, 1, 1, 1, 5, 3);
  std::vector<uint8_t> bytes(fx_duel_stream, fx_duel_stream + fx_duel_stream_len);
  // Each size includes the type and length bytes: 2 + 72 for the text and 2 + 36 for the light.
  ASSERT_EQ(bytes.size(), 74u + 38u);
  // A third record that claims 200 bytes with only 3 left.
  bytes.push_back(FX_EV_PARTICLES);
  bytes.push_back(200);
  bytes.insert(bytes.end(), {1, 2, 3});
  int offset = 0;
  DuelEffectRecord rec;
  ASSERT_TRUE(fx_duel_stream_next(bytes.data(), (int)bytes.size(), &offset, &rec));
  EXPECT_EQ(rec.type, FX_EV_TEXT);
  EXPECT_EQ(rec.length, 72);
  ASSERT_TRUE(fx_duel_stream_next(bytes.data(), (int)bytes.size(), &offset, &rec));
  EXPECT_EQ(rec.type, FX_EV_LIGHT);
  EXPECT_FALSE(fx_duel_stream_next(bytes.data(), (int)bytes.size(), &offset, &rec));
  // A failed read leaves the offset at the start of the broken record, 74 + 38 = 112, not past its
  // header.
  EXPECT_EQ(offset, 112);
  // A lone type byte is no record either.
  offset = 0;
  uint8_t one = 5;
  EXPECT_FALSE(fx_duel_stream_next(&one, 1, &offset, &rec));

  // Played on the guest: the text and the light come back.
  battle_duel = 2;
  snd_duel_mirror = 0;
  // The host's own calls above also filled these pools, so they are emptied to make sure that what
  // is counted next came from the bytes.
  fx_text_count = fx_light_count = 0;
  // The result counts the records played. The cut-off third one ends the reading without undoing
  // the first two.
  EXPECT_EQ(fx_duel_effects_play(bytes.data(), (int)bytes.size()), 2);
  ASSERT_EQ(fx_text_count, 1);
  EXPECT_EQ(fx_text_pool[0].text[0], u'h');
  EXPECT_EQ(fx_text_pool[0].text[3], 0);
  EXPECT_EQ(fx_light_count, 1);
}

TEST(DuelStream, ARecordWhoseLengthDoesNotMatchItsTypeIsSkipped) {
  uint8_t payload[20] = {};
  // A tone's payload must be exactly 20 bytes, so 19 is refused and returns 0, although the buffer
  // behind it is large enough.
  DuelEffectRecord tone{FX_EV_TONE, 19, payload};
  EXPECT_EQ(fx_duel_effect_play(&tone), 0);
  tone.length = 20;
  EXPECT_EQ(fx_duel_effect_play(&tone), 1);
  DuelEffectRecord cell{FX_EV_CELL, 4, payload};
  EXPECT_EQ(fx_duel_effect_play(&cell), 0);  // the duel applies map changes itself
}

TEST_F(Effects, AnExplosionAtItsEndDrawsDebrisAtAlphaZeroAndNoFireball) {
  mdl_begin_frame();
  mdl_identity();
  int before = mdl_instance_count;
  // The end time is inclusive: at 0.42 there are still 19 instances, at 0.43 none. mdl_alpha must
  // be back at 1, or whatever is drawn next would inherit the debris' transparency.
  fx_explosion_draw(vec3_make(5, 1, 5), 0.42f, 1.0f);
  int n = mdl_instance_count - before;
  EXPECT_EQ(n, 2 + 8 * 2 + 1);
  EXPECT_FLOAT_EQ(mdl_alpha, 1.0f);
  // Past its end nothing is drawn.
  before = mdl_instance_count;
  fx_explosion_draw(vec3_make(5, 1, 5), 0.43f, 1.0f);
  EXPECT_EQ(mdl_instance_count, before);
}
