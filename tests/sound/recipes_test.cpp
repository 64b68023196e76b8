// The synthesiser calls and the weapon and impact recipes: which voices a call starts, what it
// leaves of the group settings, and the rendered sound of every recipe (deterministic from the
// cosmetic generator's state, finite, loud but inside the clipper's range). A few renders are
// saved as WAV files with a spectrum picture beside each.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "sound/mixer.h"
#include "sound/recipes.h"
#include "sound/sound.h"
#include "support/sanitized.h"
#include "support/sound_files.h"

// The weapon rows as written: recipe and its item ids.
static const struct {
  SoundWeaponRecipe recipe;
  std::set<int32_t> items;
} WEAPON_ROWS[] = {
    {SND_RIFLE, {0, 15, 31, 48, 49}},
    {SND_HEAVY_RIFLE, {2, 14, 45, 46}},
    {SND_FOUR_ROUND, {4}},
    {SND_DOUBLE_REPORT, {5}},
    {SND_LAUNCHER, {7, 19, 20, 22, 26, 32, 52}},
    {SND_ENERGY, {6, 8, 23, 27, 34, 53}},
    {SND_LIGHT_TRIPLE, {13, 17, 33}},
    {SND_STANDARD, {1, 3, 10, 12, 18, 21, 25, 40, 41, 43, 44, 47, 51}},
    {SND_HEAVY_BLAST, {9, 11, 16, 24, 28, 35, 50}},
    {SND_DOUBLE_SHOT, {29}},
    {SND_FIVE_ROUND, {30, 42}},
    {SND_TWIN_ZAP, {36}},
    {SND_CRACKLE, {37, 38}},
    {SND_CANNON, {39}},
};

TEST(SoundRecipes, EveryWeaponItemHasItsRow) {
  int32_t total = 0;
  for (const auto& row : WEAPON_ROWS) {
    for (int32_t id : row.items) EXPECT_EQ(snd_weapon_recipe_of[id], row.recipe) << "item " << id;
    total += (int32_t)row.items.size();
  }
  EXPECT_EQ(total, SND_WEAPON_ITEMS);
}

// Voices started by one call (the pool is large enough for every single recipe but the
// heaviest rows, which are checked apart).
static int32_t voices_of(const std::function<void()>& call) {
  test_sound_reset(12345);
  call();
  return test_sound_active_voices();
}

TEST(SoundRecipes, VoiceCountsAndTiming) {
  EXPECT_EQ(voices_of([] { snd_gunshot(0, 1, 3000, 120, 0.2f, 0.5f); }), 5);
  EXPECT_EQ(voices_of([] { snd_casing(0); }), 4);
  EXPECT_EQ(voices_of([] { snd_click(0, 2000, 0.2f); }), 2);
  EXPECT_EQ(voices_of([] { snd_thump(0, 0.5f, 1500); }), 4);
  EXPECT_EQ(voices_of([] { snd_reload(); }), 5);
  EXPECT_EQ(voices_of([] { snd_charge_up(); }), 15);
  EXPECT_EQ(voices_of([] { snd_blast(0, 1.0f); }), 3);
  EXPECT_EQ(voices_of([] { snd_blast(2, 1.0f); }), 3);
  EXPECT_EQ(voices_of([] { snd_blast(3, 1.0f); }), 2);
  EXPECT_EQ(voices_of([] { snd_blast(4, 1.0f); }), 2);
  EXPECT_EQ(voices_of([] { snd_blast(9, 1.0f); }), 0);
  EXPECT_EQ(voices_of([] { snd_weapon_fire(36); }), 6);
  EXPECT_EQ(voices_of([] { snd_weapon_fire(39); }), 6);
  EXPECT_EQ(voices_of([] { snd_weapon_fire(9); }), 11);
  EXPECT_EQ(voices_of([] { snd_weapon_fire(37); }), 13);
  // The five-round burst: five bodies of five voices and one casing tinkle of four.
  EXPECT_EQ(voices_of([] { snd_weapon_fire(30); }), 29);

  // Item 12 (and an id outside the table) is the standard burst: three bodies 0.098 s apart
  // and the casing tinkle at 0.42 s.
  for (int32_t id : {12, 54, -1}) {
    EXPECT_EQ(voices_of([id] { snd_weapon_fire(id); }), 19) << id;
    const int32_t expect_delay[19] = {0,     0,     0,     0,     0,     4321,  4321,  4321,  4321,  4321,
                                      8643, 8643, 8643, 8643, 8643, 18522, 18522, 22270, 22270};
    for (int32_t i = 0; i < 19; i++) EXPECT_NEAR(snd_voices[i].start_delay, expect_delay[i], 1) << i;
  }
}

TEST(SoundRecipes, GroupSettingsLeftAsEachCallPromises) {
  struct Case {
    const char* name;
    std::function<void()> call;
    bool keeps_echo;  // the caller's echo send is still in force afterwards
  } cases[] = {
      {"gunshot", [] { snd_gunshot(0.1f, 1, 3000, 120, 0.2f, 0.5f); }, false},
      {"thump", [] { snd_thump(0.1f, 0.5f, 1500); }, false},
      {"click", [] { snd_click(0.1f, 2000, 0.2f); }, true},
      {"casing", [] { snd_casing(0.1f); }, true},
      {"reload", [] { snd_reload(); }, true},
      {"charge", [] { snd_charge_up(); }, true},
      {"blast 0", [] { snd_blast(0, 1.2f); }, false},
      {"blast 1", [] { snd_blast(1, 1.2f); }, false},
      {"blast 4", [] { snd_blast(4, 1.2f); }, false},
      {"fire 39", [] { snd_weapon_fire(39); }, false},
  };
  for (const Case& c : cases) {
    test_sound_reset(12345);
    snd_echo_send = 0.2f;
    snd_delay = 0.3f;
    c.call();
    EXPECT_EQ(snd_delay, 0.0f) << c.name;
    EXPECT_EQ(snd_echo_send, c.keeps_echo ? 0.2f : 0.0f) << c.name;
  }
  // The rumbles use and keep the caller's settings.
  for (int32_t kind : {2, 3}) {
    test_sound_reset(12345);
    snd_echo_send = 0.2f;
    snd_delay = 0.3f;
    snd_blast(kind, 1.0f);
    EXPECT_EQ(snd_delay, 0.3f);
    EXPECT_EQ(snd_echo_send, 0.2f);
    EXPECT_EQ(snd_voices[0].start_delay, 13230);
    EXPECT_FLOAT_EQ(snd_voices[0].echo_send, 0.2f);
  }
}

TEST(SoundRecipes, GunshotsVaryWithinTheirRange) {
  float lo_cut = 1e9f, hi_cut = 0, lo_pitch = 1e9f, hi_pitch = 0, lo_tail = 1e9f, hi_tail = 0;
  test_sound_reset(99);
  for (int32_t n = 0; n < 200; n++) {
    std::memset(snd_voices, 0, sizeof snd_voices);
    snd_gunshot(0, 1, 3000, 100, 0.2f, 0.5f);
    lo_cut = std::fmin(lo_cut, snd_voices[1].cutoff);
    hi_cut = std::fmax(hi_cut, snd_voices[1].cutoff);
    lo_pitch = std::fmin(lo_pitch, snd_voices[3].frequency);
    hi_pitch = std::fmax(hi_pitch, snd_voices[3].frequency);
    lo_tail = std::fmin(lo_tail, snd_voices[4].cutoff);
    hi_tail = std::fmax(hi_tail, snd_voices[4].cutoff);
  }
  EXPECT_GE(lo_cut, 2790.0f);
  EXPECT_LE(hi_cut, 3210.0f);
  EXPECT_GT(hi_cut - lo_cut, 300.0f);
  EXPECT_GE(lo_pitch, 93.0f);
  EXPECT_LE(hi_pitch, 107.0f);
  EXPECT_GE(lo_tail, 1488.0f);
  EXPECT_LE(hi_tail, 1712.0f);
  EXPECT_GT(hi_tail - lo_tail, 200.0f);
}

// ---- renders ----------------------------------------------------------------------------

struct Render {
  const char* name;
  std::function<void()> call;
  bool save;
};

static std::vector<int16_t> render(const Render& r, uint32_t seed) {
  test_sound_reset(seed);
  r.call();
  return test_sound_render(3.0f);
}

TEST(SoundRecipes, RendersAreDeterministicFiniteAndInRange) {
  std::vector<Render> renders = {
      {"gunshot", [] { snd_gunshot(0, 1, 3000, 120, 0.3f, 0.8f); }, false},
      {"reload", [] { snd_reload(); }, true},
      {"charge_up", [] { snd_charge_up(); }, true},
      {"blast0", [] { snd_blast(0, 1.7f); }, true},
      {"blast1", [] { snd_blast(1, 0.8f); }, false},
      {"blast2", [] { snd_blast(2, 1.0f); }, false},
      {"blast3", [] { snd_blast(3, 1.0f); }, false},
      {"blast4", [] { snd_blast(4, 1.0f); }, false},
  };
  for (int32_t r = 0; r < SND_WEAPON_RECIPES; r++) {
    int32_t item = 0;
    while (snd_weapon_recipe_of[item] != r) item++;
    static std::string names[SND_WEAPON_RECIPES];
    names[r] = "fire" + std::to_string(item);
    bool save = item == 0 || item == 6 || item == 9 || item == 30 || item == 39 || item == 37;
    renders.push_back({names[r].c_str(), [item] { snd_weapon_fire(item); }, save});
  }
  // Under the address checker each recipe is rendered once per seed: that a second render with
  // the same seed repeats the first bit for bit is the plain build's check.
  const bool again = !test_fewer_repeats();
  for (const Render& r : renders) {
    std::vector<int16_t> a = render(r, 2024);
    if (again) { EXPECT_EQ(a, render(r, 2024)) << r.name; }
    std::vector<int16_t> c = render(r, 4711);
    EXPECT_NE(a, c) << r.name;
    int32_t peak = 0;
    for (int16_t s : a) peak = std::max(peak, std::abs((int32_t)s));
    EXPECT_GT(peak, 200) << r.name;  // the short rumble is the quietest
    EXPECT_LE(peak, 29881) << r.name;
    for (const SoundVoice& v : snd_voices) EXPECT_TRUE(std::isfinite(v.gain) && std::isfinite(v.filter2)) << r.name;
    for (float e : snd_echo_ring) ASSERT_TRUE(std::isfinite(e)) << r.name;
    // Every voice has ended within the render, so nothing is left to sound.
    EXPECT_EQ(test_sound_active_voices(), 0) << r.name;
    if (r.save) {
      std::string base = std::string("sound_") + r.name;
      EXPECT_TRUE(test_save_wav(base + ".wav", a));
      EXPECT_TRUE(test_save_spectrogram(base + ".png", a));
    }
  }
}
