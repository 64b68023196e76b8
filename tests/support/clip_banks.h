// What the tests serve from the loopback server beside the data file: voice banks, film banks,
// their descriptions and the updater's description, all made at test time. Clips are
// synthesised tones encoded with an IMA-ADPCM encoder of the tests' own, written from the
// codec's definition and independent of the game's decoder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TestServer;

// rate samples per second of a sine at freq Hz, amplitude amp (of 32767), for seconds.
std::vector<int16_t> test_tone(int32_t rate, float freq, float seconds, float amp);
// IMA-ADPCM from predictor 0 and step index 0, two samples per byte, the low nibble first.
std::string test_adpcm_encode(const std::vector<int16_t>& samples);
// FNV-1a of the UTF-16 units of a text, low byte first (the bank's text hash, by its definition).
uint32_t test_text_hash(const std::u16string& text);

// One recorded clip of a bank: its line (voice) or key (film), its samples and, for the voice
// bank, the hash of the text it speaks.
struct TestClip {
  uint32_t line = 0;
  std::vector<int16_t> samples;
  uint32_t hash = 0;
};

// A "DVVC" bank at rate with the given clips in their entries (others empty) and, when any are
// given, a "DVVX" variants table.
std::string test_voice_bank(uint32_t rate, const std::vector<TestClip>& clips, const std::vector<TestClip>& variants = {});
// A "DVFM" bank at rate; a clip's hash is its key.
std::string test_film_bank(uint32_t rate, const std::vector<TestClip>& clips);
// A bank description: the magic, the bank's length, a blank and its SHA-256 in hex.
std::string test_bank_description(const char* magic, const std::string& bank);
// The updater's description of an executable: "DVUP", the build, 0, its size and its SHA-256.
std::string test_update_description(uint32_t build, const std::string& exe);

// Serves a voice bank of language 0 or 1 (its description and the bank) on the server.
void test_serve_voice_bank(TestServer& server, int32_t language, const std::string& bank);
// Serves the film bank and its description.
void test_serve_film_bank(TestServer& server, const std::string& bank);
// Serves a Linux executable and its description for the updater.
void test_serve_update(TestServer& server, uint32_t build, const std::string& exe);

// Points the game at a folder of the test's own: the executable in <dir>/game (with a
// server.txt naming the server, TLS when it serves TLS), the app-data root <dir>/appdata and the
// log in <dir>. The download tests call it before anything reads the server's address.
void test_game_folders(const std::string& dir, const TestServer& server);

// Little-endian u32 written into a byte string.
void test_put_u32(std::string& s, size_t at, uint32_t v);
