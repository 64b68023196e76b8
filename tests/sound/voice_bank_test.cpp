// The radio voice bank: its checks, the text hash, the ADPCM decoder against known steps and an
// encoder of the tests' own, the radio band's response, finding a clip by the hash of its text,
// the radio treatment's window and loudness, and the loader against the loopback server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/settings.h"
#include "core/sha256.h"
#include "core/text.h"
#include "net/catalogue.h"
#include "platform/plat.h"
#include "sound/mixer.h"
#include "sound/sound.h"
#include "sound/voice_bank.h"
#include "support/clip_banks.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace {

// Puts a bank into the loaded state as the loader thread would.
void install_bank(std::string& bank, int32_t language = 0) {
  voice_bank_image = (uint8_t*)std::malloc(bank.size());
  std::memcpy(voice_bank_image, bank.data(), bank.size());
  voice_bank_size = (uint32_t)bank.size();
  voice_bank_rate = data_read_u32(voice_bank_image + 12);
  uint32_t table = 0;
  voice_bank_variant_count = voice_bank_variants(voice_bank_image, voice_bank_size, &table);
  voice_bank_variant_table = voice_bank_variant_count ? voice_bank_image + table : nullptr;
  voice_bank_language = language;
  voice_bank_state.store(VOICE_BANK_LOADED);
}

void set_catalogue(int32_t slot, const std::u16string& text) {
  std::memset(catalog_text[slot], 0, sizeof catalog_text[slot]);
  std::memcpy(catalog_text[slot], text.data(), text.size() * 2);
}

// Root mean square of samples[from, to).
double rms(const int16_t* s, int32_t from, int32_t to) {
  double sum = 0;
  for (int32_t i = from; i < to; i++) sum += (double)s[i] * s[i];
  return to > from ? std::sqrt(sum / (to - from)) : 0.0;
}

}  // namespace

// ---- the file -----------------------------------------------------------------------------

TEST(VoiceBank, CheckRefusesEveryBadHeaderOrClip) {
  std::string good = test_voice_bank(8000, {{3, test_tone(8000, 500, 0.1f, 8000), 1}, {4, test_tone(8000, 500, 0.01f, 8000), 2}});
  auto with = [&](size_t at, uint32_t v) {
    std::string b = good;
    test_put_u32(b, at, v);
    return b;
  };
  size_t clip4 = 16 + 12 * 4;
  uint32_t clip4_offset = data_read_u32(good.data() + clip4);
  // The last clip ends exactly at the end of the file; one more sample needs one more byte.
  uint32_t last_samples = data_read_u32(good.data() + clip4 + 4);
  ASSERT_EQ(clip4_offset + (last_samples + 1) / 2, good.size());
  std::string odd_clip = with(clip4 + 4, last_samples + 1);
  struct Case {
    const char* name;
    std::string bytes;
    int32_t want;
  } cases[] = {
      {"valid", good, 1},
      {"rate 4000", with(12, 4000), 1},
      {"rate 48000", with(12, 48000), 1},
      {"rate 3999", with(12, 3999), 0},
      {"rate 48001", with(12, 48001), 0},
      {"791 clips", with(8, 791), 0},
      {"version 2", with(4, 2), 0},
      {"bad magic", "DVVX" + good.substr(4), 0},
      {"clip data one byte past the end", with(clip4 + 4, last_samples + (last_samples % 2 ? 1 : 2)), 0},
      {"one more sample in the same last byte", odd_clip, (int32_t)(last_samples % 2 == 1)},
      {"clip inside the entries", with(clip4, 9519), 0},
      {"400001 samples", with(clip4 + 4, 400001), 0},
      {"offset wrapping past 2^32", with(clip4, 0xFFFFFFF0u), 0},
      {"shorter than the entries", good.substr(0, 9519), 0},
      {"no clips at all", test_voice_bank(8000, {}), 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(voice_bank_check((const uint8_t*)c.bytes.data(), (uint32_t)c.bytes.size()), c.want) << c.name;
  EXPECT_EQ(voice_bank_check(nullptr, 100000), 0);
}

TEST(VoiceBank, VariantsTableIsTakenWholeOrNotAtAll) {
  std::vector<TestClip> variants = {{7, test_tone(8000, 300, 0.05f, 5000), 11}, {9, test_tone(8000, 300, 0.02f, 5000), 12}};
  std::string good = test_voice_bank(8000, {{7, test_tone(8000, 300, 0.05f, 5000), 10}}, variants);
  uint32_t table = data_read_u32(good.data() + good.size() - 8);
  auto with = [&](size_t at, uint32_t v) {
    std::string b = good;
    test_put_u32(b, at, v);
    return b;
  };
  struct Case {
    const char* name;
    std::string bytes;
    int32_t want;
  } cases[] = {
      {"valid", good, 2},
      {"no trailer", test_voice_bank(8000, {{7, test_tone(8000, 300, 0.05f, 5000), 10}}), 0},
      {"clip index 792", with(table, 792), 0},
      {"offset inside the entries", with(table + 4, 9519), 0},
      {"no samples", with(table + 16 + 8, 0), 0},
      {"400001 samples", with(table + 8, 400001), 0},
      {"data reaching into the table", with(table + 16 + 8, 2 * (table - data_read_u32(good.data() + table + 20)) + 1), 0},
      {"table not ending at the trailer", with(good.size() - 8, table + 1), 0},
      {"count above 20000", with(good.size() - 4, 20001), 0},
      {"a file of exactly 9531 bytes", std::string(9519, 'x') + "DVVX" + std::string(8, '\0'), 0},
  };
  for (const Case& c : cases) {
    uint32_t at = 99;
    EXPECT_EQ(voice_bank_variants((const uint8_t*)c.bytes.data(), (uint32_t)c.bytes.size(), &at), c.want) << c.name;
    EXPECT_EQ(at, c.want ? table : 0u) << c.name;
  }
  // An empty table right after the clips is a valid trailer with no variants.
  std::string none = test_voice_bank(8000, {}) + "DVVX" + std::string(8, '\0');
  test_put_u32(none, none.size() - 8, 9520);
  uint32_t at = 0;
  EXPECT_EQ(voice_bank_variants((const uint8_t*)none.data(), (uint32_t)none.size(), &at), 0);
}

TEST(VoiceBank, TextHashIsFnv1aOverTheUtf16Bytes) {
  // The bytes hashed for "abc" are 61 00 62 00 63 00.
  EXPECT_EQ(voice_text_hash(u"abc"), 2921240957u);
  EXPECT_EQ(voice_text_hash(u""), 2166136261u);
  EXPECT_EQ(voice_text_hash(nullptr), 2166136261u);
  for (const char16_t* t : {u"Приём, база", u"Контакт на два часа!", u"x"})
    EXPECT_EQ(voice_text_hash(t), test_text_hash(t)) << (const char*)t;
}

// ---- decoding -----------------------------------------------------------------------------

TEST(VoiceAdpcm, StepsFollowTheCodecTables) {
  struct Step {
    int32_t code, predictor, index;
  } steps[] = {
      {7, 11, 8},    // step 7: 7 + 3 + 1 + 0 = 11; index + 8
      {7, 41, 16},   // step 16: 16 + 8 + 4 + 2 = 30
      {0, 45, 15},   // step 34: only the eighth, 4
      {8, 42, 14},   // step 31: minus 3
      {15, -10, 22}, // step 28: minus 28 + 14 + 7 + 3 = 52
  };
  int32_t p = 0, k = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(voice_adpcm_step(s.code, &p, &k), s.predictor) << s.code;
    EXPECT_EQ(p, s.predictor);
    EXPECT_EQ(k, s.index);
  }
  // The predictor and the step index stay in their ranges.
  p = 32760, k = 88;
  EXPECT_EQ(voice_adpcm_step(7, &p, &k), 32767);
  EXPECT_EQ(k, 88);
  p = -32760, k = 0;
  EXPECT_EQ(voice_adpcm_step(15, &p, &k), -32768);
  EXPECT_EQ(k, 8);
  EXPECT_EQ(voice_adpcm_step(0, &p, &k), -32766);  // step 16: only its eighth, 2
}

TEST(VoiceAdpcm, FiveSamplesTakeThreeBytesAndTheLastHighNibbleIsIgnored) {
  const uint8_t a[3] = {0x77, 0x80, 0x0F}, b[3] = {0x77, 0x80, 0xAF};
  int16_t x[6] = {}, y[6] = {};
  x[5] = y[5] = 1234;
  voice_adpcm_decode(a, 5, x);
  voice_adpcm_decode(b, 5, y);
  const int16_t want[5] = {11, 41, 45, 42, -10};
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(x[i], want[i]) << i;
    EXPECT_EQ(y[i], want[i]) << i;
  }
  EXPECT_EQ(x[5], 1234);  // nothing written past the count
}

TEST(VoiceAdpcm, RoundTripStaysWithinTheCodecsError) {
  struct Case {
    float freq, amp;
  } cases[] = {{440, 12000}, {1200, 20000}, {90, 3000}};
  for (const Case& c : cases) {
    std::vector<int16_t> in = test_tone(8000, c.freq, 0.5f, c.amp);
    std::string coded = test_adpcm_encode(in);
    ASSERT_EQ(coded.size(), (in.size() + 1) / 2);
    std::vector<int16_t> out(in.size());
    voice_adpcm_decode((const uint8_t*)coded.data(), (int32_t)in.size(), out.data());
    // After the step size has adapted (a few dozen samples), the error stays a small part of
    // the signal: IMA-ADPCM keeps about 4 bits of the signal's changes.
    double err = 0, sig = 0, worst = 0;
    for (size_t i = 100; i < in.size(); i++) {
      double e = (double)out[i] - in[i];
      err += e * e;
      sig += (double)in[i] * in[i];
      worst = std::max(worst, std::fabs(e));
    }
    double snr_db = 10.0 * std::log10(sig / err);
    EXPECT_GT(snr_db, 16.0) << c.freq;
    EXPECT_LT(worst, 0.2 * c.amp) << c.freq;
  }
}

// ---- the radio band -----------------------------------------------------------------------

// The section's gain at f from its coefficients, and measured by running a sine through it.
double analytic_gain(const VoiceBiquad& q, double f, double rate) {
  std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / rate), z2 = z1 * z1;
  return std::abs(((double)q.b0 + (double)q.b1 * z1 + (double)q.b2 * z2) / (1.0 + (double)q.a1 * z1 + (double)q.a2 * z2));
}

double measured_gain(VoiceBiquad q, double f, double rate) {
  // The root mean square over the second half second (whole periods of every frequency
  // here), once the section has settled, times the square root of two.
  double sum = 0;
  int n = 0;
  for (int i = 0; i < (int)rate; i++) {
    float y = voice_biquad_run(&q, (float)std::sin(2.0 * M_PI * f * i / rate));
    if (i >= rate / 2) sum += (double)y * y, n++;
  }
  return std::sqrt(2.0 * sum / n);
}

TEST(VoiceFilter, BandEdgesAtTheirCutoffsAndTheVoiceBandPasses) {
  const float rate = 8000;
  VoiceBiquad hp, lp;
  voice_biquad_set(&hp, 1, 300, rate);
  voice_biquad_set(&lp, 0, 2500, rate);
  struct Case {
    const VoiceBiquad* q;
    double f, want;
  } cases[] = {
      {&hp, 300, 0.7071}, {&hp, 3000, 1.0}, {&hp, 1000, 0.9967}, {&hp, 50, 0.02752},
      {&lp, 2500, 0.7071}, {&lp, 100, 1.0}, {&lp, 1000, 0.9971}, {&lp, 3800, 0.01387},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(analytic_gain(*c.q, c.f, rate), c.want, 0.02 * c.want + 0.002) << c.f;
    EXPECT_NEAR(measured_gain(*c.q, c.f, rate), analytic_gain(*c.q, c.f, rate), 0.01) << c.f;
  }
  // The radio's chain of two high-pass and two low-pass sections keeps speech at 1 kHz within
  // a decibel and takes a 60-Hz hum down by more than 40 dB.
  double voice = std::pow(analytic_gain(hp, 1000, rate) * analytic_gain(lp, 1000, rate), 2);
  double hum = std::pow(analytic_gain(hp, 60, rate) * analytic_gain(lp, 60, rate), 2);
  EXPECT_GT(20 * std::log10(voice), -1.0);
  EXPECT_LT(20 * std::log10(hum), -40.0);
}

// ---- playing ------------------------------------------------------------------------------

class VoicePlay : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg_no_voice = 0;
    cfg_language = 0;
    snd_gain = 1.0f;
    snd_pcm[0] = PcmChannel{};
    set_catalogue(5, u"Вижу цель");
    set_catalogue(6, u"Новый текст строки");
  }
  void TearDown() override {
    std::free(voice_bank_image);
    voice_bank_image = nullptr;
    voice_bank_state.store(VOICE_BANK_IDLE);
  }
};

TEST_F(VoicePlay, ClipFoundByTheHashOfItsText) {
  // Line 5 is recorded for its catalogue text (and has a variant too); line 6 was recorded for
  // an older text and has a variant for the new one; line 7 for an older text only.
  std::string bank = test_voice_bank(8000,
                                     {{5, test_tone(8000, 700, 0.1f, 9000), test_text_hash(u"Вижу цель")},
                                      {6, test_tone(8000, 700, 0.2f, 9000), test_text_hash(u"Старый текст")},
                                      {7, test_tone(8000, 700, 0.2f, 9000), test_text_hash(u"Старый текст")}},
                                     {{5, test_tone(8000, 700, 0.3f, 9000), test_text_hash(u"Вижу цель")},
                                      {6, test_tone(8000, 700, 0.25f, 9000), test_text_hash(u"Новый текст строки")}});
  install_bank(bank);
  set_catalogue(7, u"Другой текст");
  const int32_t lead = 8000 / 7, tail = 8000 / 5;
  ASSERT_EQ(lead, 1142);
  ASSERT_EQ(tail, 1600);
  struct Case {
    int32_t line;
    const char16_t* shown;
    int32_t want, samples;
  } cases[] = {
      {5, u"Вижу цель", 1, 800},           // the entry wins over the variant
      {6, u"Новый текст строки", 1, 2000}, // the variant for the shown text
      {6, nullptr, 0, 0},                  // no shown text: no variant is looked for
      {7, u"Другой текст", 0, 0},          // reworded with no recording of the new text
      {8, u"Вижу цель", 0, 0},             // no clip at all
  };
  for (const Case& c : cases) {
    snd_pcm[0] = PcmChannel{};
    EXPECT_EQ(voice_play_clip(c.line, c.shown), c.want) << c.line;
    if (!c.want) {
      EXPECT_EQ(snd_pcm[0].samples, nullptr) << c.line;
      continue;
    }
    EXPECT_EQ(snd_pcm[0].samples, voice_samples);
    EXPECT_EQ(snd_pcm[0].count, lead + c.samples + tail) << c.line;
    EXPECT_FLOAT_EQ(snd_pcm[0].step, 8000.0f / 44100.0f);
    EXPECT_FLOAT_EQ(snd_pcm[0].volume, 3.0f / 32768.0f);
  }
}

TEST_F(VoicePlay, NothingWhenOffOutOfRangeOrNotLoaded) {
  std::string bank = test_voice_bank(8000, {{5, test_tone(8000, 700, 0.1f, 9000), test_text_hash(u"Вижу цель")}});
  install_bank(bank);
  cfg_no_voice = 1;
  EXPECT_EQ(voice_play_clip(5, nullptr), 0);
  cfg_no_voice = 0;
  EXPECT_EQ(voice_play_clip(792, nullptr), 0);
  EXPECT_EQ(voice_play_clip(-1, nullptr), 0);
  voice_bank_state.store(VOICE_BANK_LOADING);
  EXPECT_EQ(voice_play_clip(5, nullptr), 0);
  voice_bank_state.store(VOICE_BANK_LOADED);
  snd_gain = 0.5f;
  EXPECT_EQ(voice_play_clip(5, nullptr), 1);
  EXPECT_FLOAT_EQ(snd_pcm[0].volume, 1.5f / 32768.0f);
}

TEST_F(VoicePlay, ALongClipIsCutToTheBuffer) {
  std::vector<int16_t> longest(VOICE_MAX_SAMPLES, 0);
  std::string bank = test_voice_bank(8000, {{5, longest, test_text_hash(u"Вижу цель")}});
  install_bank(bank);
  ASSERT_EQ(voice_play_clip(5, nullptr), 1);
  EXPECT_EQ(snd_pcm[0].count, VOICE_MAX_SAMPLES);
}

// The channel opens 0.03..0.08 s before the speech (at 8000 Hz, 240..640 samples) with a click;
// before it the output is silent. A quiet recording stays far quieter than a loud one: the
// normalisation never lifts it more than three times.
TEST_F(VoicePlay, RadioOpensBeforeTheSpeechAndQuietStaysQuiet) {
  std::string bank = test_voice_bank(8000, {{5, test_tone(8000, 900, 0.5f, 16000), test_text_hash(u"Вижу цель")},
                                            {6, test_tone(8000, 900, 0.5f, 60), test_text_hash(u"Новый текст строки")}});
  install_bank(bank);
  const int32_t lead = 1142, n = 4000;
  double loud = 0, quiet = 0;
  for (uint32_t tick = 0; tick < 12; tick++) {
    plat_test_set_tick(true, tick * 7919u);
    ASSERT_EQ(voice_play_clip(tick % 2 ? 6 : 5, nullptr), 1);
    int32_t first = 0;
    while (first < lead && voice_samples[first] == 0) first++;
    EXPECT_GE(lead - first, 240) << tick;
    EXPECT_LE(lead - first, 640) << tick;
    int32_t peak = 0;
    for (int32_t i = 0; i < snd_pcm[0].count; i++) peak = std::max(peak, std::abs((int32_t)voice_samples[i]));
    EXPECT_LE(peak, 25000) << tick;
    (tick % 2 ? quiet : loud) += rms(voice_samples, lead + n / 4, lead + 3 * n / 4);
  }
  plat_test_set_tick(false, 0);
  EXPECT_GT(loud, 4.0 * quiet);
}

// ---- the loader ---------------------------------------------------------------------------

class VoiceBankLoader : public ::testing::Test {
 protected:
  TempDir dir;
  TestServer server;
  std::string bank, local_path;

  void SetUp() override {
    ASSERT_TRUE(server.start(true));
    test_game_folders(dir.path, server);
    bank = test_voice_bank(8000, {{5, test_tone(8000, 700, 0.1f, 9000), 77}},
                           {{9, test_tone(8000, 500, 0.05f, 9000), 78}});
    local_path = dir.path + "/appdata/Dunvarrowick/voice.dat";
    cfg_no_voice = 0;
    cfg_language = 0;
    voice_bank_language = 0;
  }
  void TearDown() override {
    std::free(voice_bank_image);
    voice_bank_image = nullptr;
    voice_bank_state.store(VOICE_BANK_IDLE);
    plat_test_set_exe_path(nullptr);
    plat_test_set_appdata_root(nullptr);
  }
  void put_local(const std::string& bytes) {
    mkdir((dir.path + "/appdata").c_str(), 0700);
    mkdir((dir.path + "/appdata/Dunvarrowick").c_str(), 0700);
    write_whole_file(local_path, bytes);
  }
  std::string loaded() const {
    if (voice_bank_state.load() != VOICE_BANK_LOADED) return "";
    return std::string((const char*)voice_bank_image, voice_bank_size);
  }
};

TEST_F(VoiceBankLoader, DownloadsStoresAndLoadsTheDescribedBank) {
  test_serve_voice_bank(server, 0, bank);
  voice_bank_thread();
  EXPECT_EQ(loaded(), bank);
  EXPECT_EQ(voice_bank_rate, 8000u);
  EXPECT_EQ(voice_bank_variant_count, 1);
  EXPECT_EQ(read_whole_file(local_path), bank);
  EXPECT_EQ(server.requests("/client/voice.dat"), 1);
  EXPECT_EQ(server.last_user_agent(), "Dunvarrowick");
}

TEST_F(VoiceBankLoader, AMatchingLocalBankIsUsedWithoutADownload) {
  put_local(bank);
  test_serve_voice_bank(server, 0, bank);
  voice_bank_thread();
  EXPECT_EQ(loaded(), bank);
  EXPECT_EQ(server.requests("/client/voice.txt"), 1);
  EXPECT_EQ(server.requests("/client/voice.dat"), 0);
}

TEST_F(VoiceBankLoader, ALocalBankOtherThanTheServersIsReplacedOnlyByAVerifiedDownload) {
  std::string old_bank = test_voice_bank(8000, {{5, test_tone(8000, 300, 0.1f, 9000), 66}});
  std::string other = bank;
  other[9600] ^= 0x55;  // still a valid bank, another digest
  // When the server's bank cannot be had, the old one stays on disk and plays.
  struct Case {
    const char* name;
    TestAnswer answer;
  } cases[3];
  cases[0].name = "refused";
  cases[0].answer.status = 404;
  cases[1].name = "cut short";
  cases[1].answer.body = bank;
  cases[1].answer.short_body = (long)bank.size() - 10;
  cases[2].name = "wrong digest";
  cases[2].answer.body = other;
  put_local(old_bank);
  server.set_file("/client/voice.txt", test_bank_description("DVVC", bank));
  for (const Case& c : cases) {
    server.set_answer("/client/voice.dat", c.answer);
    voice_bank_thread();
    EXPECT_EQ(loaded(), old_bank) << c.name;
    EXPECT_EQ(read_whole_file(local_path), old_bank) << c.name;
    std::free(voice_bank_image);
    voice_bank_image = nullptr;
  }
  // The verified bank replaces it on disk and is played.
  server.set_file("/client/voice.dat", bank);
  voice_bank_thread();
  EXPECT_EQ(loaded(), bank);
  EXPECT_EQ(read_whole_file(local_path), bank);
}

TEST_F(VoiceBankLoader, WithoutAUsableDescriptionTheLocalBankIsKept) {
  std::string digest = test_sha256_hex(bank);
  struct Case {
    const char* name;
    int status;
    std::string description;
  } cases[] = {
      {"no description", 404, ""},
      {"wrong magic", 200, "DVFM " + std::to_string(bank.size()) + " " + digest},
      {"length 9520", 200, "DVVC 9520 " + digest},
      {"length above the largest bank", 200, "DVVC 50331648 " + digest},
      {"a digit missing", 200, "DVVC " + std::to_string(bank.size()) + " " + digest.substr(1)},
      {"not hexadecimal", 200, "DVVC " + std::to_string(bank.size()) + " " + digest.substr(0, 63) + "g"},
      {"199 bytes", 200, "DVVC " + std::to_string(bank.size()) + " " + digest + std::string(199 - 70, ' ')},
  };
  put_local(bank);
  for (const Case& c : cases) {
    TestAnswer a;
    a.status = c.status;
    a.body = c.description;
    server.set_answer("/client/voice.txt", a);
    server.set_file("/client/voice.dat", "must not be fetched");
    voice_bank_thread();
    EXPECT_EQ(loaded(), bank) << c.name;
    std::free(voice_bank_image);
    voice_bank_image = nullptr;
  }
  EXPECT_EQ(server.requests("/client/voice.dat"), 0);
  // Without a local bank the same answers leave the radio silent.
  plat_delete_file(local_path.c_str());
  voice_bank_thread();
  EXPECT_EQ(voice_bank_state.load(), VOICE_BANK_NONE);
}

TEST_F(VoiceBankLoader, ABadDownloadIsNeitherStoredNorPlayed) {
  std::string other = bank;
  other[9600] ^= 0x55;  // clip data changed: still a valid bank, another digest
  struct Case {
    const char* name;
    TestAnswer answer;
  } cases[3];
  cases[0].name = "wrong digest";
  cases[0].answer.body = other;
  cases[1].name = "one byte short";
  cases[1].answer.body = bank.substr(0, bank.size() - 1);
  cases[2].name = "one byte long";
  cases[2].answer.body = bank + "x";
  for (const Case& c : cases) {
    server.set_file("/client/voice.txt", test_bank_description("DVVC", bank));
    server.set_answer("/client/voice.dat", c.answer);
    voice_bank_thread();
    EXPECT_EQ(voice_bank_state.load(), VOICE_BANK_NONE) << c.name;
    EXPECT_FALSE(plat_file_exists(local_path.c_str())) << c.name;
  }
}

TEST_F(VoiceBankLoader, AFailedStoreStillPlaysFromMemory) {
  test_serve_voice_bank(server, 0, bank);
  plat_test_fail_writes(1);
  voice_bank_thread();
  EXPECT_EQ(loaded(), bank);
  EXPECT_FALSE(plat_file_exists(local_path.c_str()));
}

// A language switch during a load leaves the old bank until the next line is played; that play
// releases it and loads the other language's bank.
TEST_F(VoiceBankLoader, ALanguageSwitchLoadsTheOtherBankAtTheNextLine) {
  std::string english = test_voice_bank(11025, {{5, test_tone(11025, 700, 0.1f, 9000), 79}});
  test_serve_voice_bank(server, 0, bank);
  test_serve_voice_bank(server, 1, english);
  voice_bank_start();
  for (int i = 0; i < 2000 && voice_bank_state.load() == VOICE_BANK_LOADING; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(loaded(), bank);
  cfg_language = 1;
  voice_bank_start();  // already loaded: nothing
  EXPECT_EQ(voice_bank_language, 0);
  EXPECT_EQ(voice_play_clip(5, nullptr), 0);
  for (int i = 0; i < 2000 && voice_bank_state.load() != VOICE_BANK_LOADED; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(voice_bank_language, 1);
  EXPECT_EQ(loaded(), english);
  EXPECT_EQ(read_whole_file(dir.path + "/appdata/Dunvarrowick/voice-en.dat"), english);
}

TEST_F(VoiceBankLoader, OffMeansNoLoad) {
  cfg_no_voice = 1;
  voice_bank_start();
  EXPECT_EQ(voice_bank_state.load(), VOICE_BANK_IDLE);
  EXPECT_EQ(server.requests("/client/voice.txt"), 0);
}
