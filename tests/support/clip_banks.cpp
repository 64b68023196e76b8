// Clip banks, descriptions and update descriptions made at test time.
#include "support/clip_banks.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/plat.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

// Builds the binary files the game downloads as byte strings in memory and hands them to the
// loopback server. Samples are packed to four bits each, appended behind fixed headers, and
// located by little-endian offsets that the bank builders fill in as the string grows. The serving
// functions derive each description from the very bytes they serve, so length and hash agree. The
// folder setup changes process-wide state, the environment included, and reads the server's port
// at the time of the call.
void test_put_u32(std::string& s, size_t at, uint32_t v) {
  for (int b = 0; b < 4; b++) s[at + b] = (char)(v >> (8 * b));
}

// The count is cut to a whole number: rate 22050 for 0.5 s gives 11025 samples. Keep amp within
// 32767 so that each value fits 16 bits.
std::vector<int16_t> test_tone(int32_t rate, float freq, float seconds, float amp) {
  std::vector<int16_t> out((size_t)(rate * seconds));
  for (size_t i = 0; i < out.size(); i++)
    out[i] = (int16_t)std::lround(amp * std::sin(2.0 * M_PI * freq * (double)i / rate));
  return out;
}

// The codec's step sizes and index changes, as the IMA recommendation gives them.
static const int k_steps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Bit 3 of a code is only the sign, so both halves are alike: small magnitudes shrink the next
// step, large ones widen it.
static const int k_index_change[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

std::string test_adpcm_encode(const std::vector<int16_t>& samples) {
  std::string out((samples.size() + 1) / 2, '\0');
  int pred = 0, index = 0;
  for (size_t i = 0; i < samples.size(); i++) {
    int step = k_steps[index];
    int diff = samples[i] - pred;
    int code = 0;
    if (diff < 0) {
      code = 8;
      diff = -diff;
    }
    // The three magnitude bits, and the difference the decoder will rebuild from them.
    int rebuilt = step >> 3;
    // From the start state (step 7, rebuilt 0) a sample of 10 sets 4 and leaves 3, then 3 >= 3
    // sets 2 and leaves 0: code 6, rebuilt 7 + 3 = 10, and the index rises by 6.
    if (diff >= step) {
      code |= 4;
      diff -= step;
      rebuilt += step;
    }
    if (diff >= step >> 1) {
      code |= 2;
      diff -= step >> 1;
      rebuilt += step >> 1;
    }
    if (diff >= step >> 2) {
      code |= 1;
      rebuilt += step >> 2;
    }
    // The prediction follows the rebuilt value, not the sample, so the next difference takes in
    // this one's rounding error instead of letting errors add up.
    pred += (code & 8) ? -rebuilt : rebuilt;
    pred = pred > 32767 ? 32767 : pred < -32768 ? -32768 : pred;
    index += k_index_change[code];
    // Keeps the index inside the 89 entries of k_steps.
    index = index < 0 ? 0 : index > 88 ? 88 : index;
    // An odd number of samples leaves the last byte's high nibble zero.
    out[i / 2] = (char)((unsigned char)out[i / 2] | (i & 1 ? code << 4 : code));
  }
  return out;
}

uint32_t test_text_hash(const std::u16string& text) {
  uint32_t h = 2166136261u;
  for (char16_t c : text) {
    h = (h ^ (uint32_t)(c & 0xFF)) * 16777619u;
    h = (h ^ (uint32_t)(c >> 8)) * 16777619u;
  }
  return h;
}

std::string test_voice_bank(uint32_t rate, const std::vector<TestClip>& clips, const std::vector<TestClip>& variants) {
  // 16 header bytes and 792 entries of 12 make 9520, where the audio begins.
  std::string f(9520, '\0');
  std::memcpy(&f[0], "DVVC", 4);
  test_put_u32(f, 4, 1);
  test_put_u32(f, 8, 792);
  test_put_u32(f, 12, rate);
  for (const TestClip& c : clips) {
    // The line must be below 792 to stay in the table. A repeated line overwrites its entry, so
    // the last clip wins.
    size_t at = 16 + 12 * (size_t)c.line;
    // Taken before the audio is appended, so the size is the clip's start.
    test_put_u32(f, at, (uint32_t)f.size());
    test_put_u32(f, at + 4, (uint32_t)c.samples.size());
    test_put_u32(f, at + 8, c.hash);
    f += test_adpcm_encode(c.samples);
  }
  if (variants.empty()) return f;
  std::vector<uint32_t> offsets;
  for (const TestClip& v : variants) {
    offsets.push_back((uint32_t)f.size());
    f += test_adpcm_encode(v.samples);
  }
  uint32_t table = (uint32_t)f.size();
  for (size_t i = 0; i < variants.size(); i++) {
    std::string r(16, '\0');
    // A record names its line itself, so several variants can share one.
    test_put_u32(r, 0, variants[i].line);
    test_put_u32(r, 4, offsets[i]);
    test_put_u32(r, 8, (uint32_t)variants[i].samples.size());
    test_put_u32(r, 12, variants[i].hash);
    f += r;
  }
  // The trailer comes last, so the table can be found from the file's end.
  std::string trailer(12, '\0');
  std::memcpy(&trailer[0], "DVVX", 4);
  test_put_u32(trailer, 4, table);
  test_put_u32(trailer, 8, (uint32_t)variants.size());
  return f + trailer;
}

std::string test_film_bank(uint32_t rate, const std::vector<TestClip>& clips) {
  std::string f(16 + 12 * clips.size(), '\0');
  std::memcpy(&f[0], "DVFM", 4);
  test_put_u32(f, 4, 1);
  test_put_u32(f, 8, (uint32_t)clips.size());
  test_put_u32(f, 12, rate);
  for (size_t i = 0; i < clips.size(); i++) {
    // Entries follow the order of the list, not the clips' line, which is unused here.
    size_t at = 16 + 12 * i;
    test_put_u32(f, at, clips[i].hash);
    test_put_u32(f, at + 4, (uint32_t)f.size());
    test_put_u32(f, at + 8, (uint32_t)clips[i].samples.size());
    f += test_adpcm_encode(clips[i].samples);
  }
  return f;
}

std::string test_bank_description(const char* magic, const std::string& bank) {
  return std::string(magic) + " " + std::to_string(bank.size()) + "  " + test_sha256_hex(bank) + "\n";
}

std::string test_update_description(uint32_t build, const std::string& exe) {
  return "DVUP " + std::to_string(build) + " 0 " + std::to_string(exe.size()) + " " + test_sha256_hex(exe) + "\n";
}

void test_serve_voice_bank(TestServer& server, int32_t language, const std::string& bank) {
  // Any language but 1 takes the plain name.
  std::string name = language == 1 ? "voice-en" : "voice";
  server.set_file("/client/" + name + ".txt", test_bank_description("DVVC", bank));
  server.set_file("/client/" + name + ".dat", bank);
}

void test_serve_film_bank(TestServer& server, const std::string& bank) {
  server.set_file("/client/film.txt", test_bank_description("DVFM", bank));
  server.set_file("/client/film.dat", bank);
}

void test_serve_update(TestServer& server, uint32_t build, const std::string& exe) {
  server.set_file("/client/latest-linux.txt", test_update_description(build, exe));
  server.set_file("/client/dunvarrowick-linux", exe);
}

void test_game_folders(const std::string& dir, const TestServer& server) {
  // Comes before the write of server.txt, which needs the folder; dir itself must already exist.
  mkdir((dir + "/game").c_str(), 0700);
  plat_test_set_exe_path((dir + "/game/dunvarrowick").c_str());
  plat_test_set_appdata_root((dir + "/appdata").c_str());
  setenv("DV_GLDIR", dir.c_str(), 1);
  write_whole_file(dir + "/game/server.txt",
                   "localhost:" + std::to_string(server.port()) + (server.tls() ? " t" : ""));
}
