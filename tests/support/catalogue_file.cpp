/*
 * Reads tab-separated content files into maps from number to UTF-16 text and fills the game's
 * text, catalogue and rule tables from them. Each file is parsed once and kept, so later loads
 * only copy from the cached map. Loading a language also reapplies the rules.
 */
#include "support/catalogue_file.h"

#include <cstring>
#include <fstream>
#include <mutex>

#include "app/settings.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"

namespace {

std::map<int32_t, std::u16string> read_catalogue_file(const std::string& name) {
  std::map<int32_t, std::u16string> out;
  std::ifstream in(std::string(DV_TEST_SOURCE_DIR) + "/content/" + name);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t t1 = line.find('\t');
    if (t1 == std::string::npos || t1 == 0) continue;
    size_t t2 = line.find('\t', t1 + 1);
    // Without a second tab the count is huge and substr stops at the line's end; further columns
    // are ignored.
    std::string text = line.substr(t1 + 1, t2 - t1 - 1);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    std::u16string u;
    for (size_t i = 0; i < text.size();) {
      unsigned char c = (unsigned char)text[i];
      char32_t cp;
      if (c < 0x80) cp = c, i += 1;
      else if (i + (c < 0xE0 ? 1 : 2) >= text.size()) break;  // a cut sequence ends the text
      else if (c < 0xE0) cp = (c & 0x1F) << 6 | (text[i + 1] & 0x3F), i += 2;
      else cp = (c & 0x0F) << 12 | (text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F), i += 3;
      if (cp == u'\\' && i < text.size()) {
        char e = text[i++];
        cp = e == 'n' ? u'\n' : (char32_t)e;
      }
      u.push_back((char16_t)cp);
    }
    // The language block's files may give a byte position (b<number>), which is halved.
    std::string at = line.substr(0, t1);
    // Halving turns bytes into 16-bit units: b200 gives key 100. A repeated key keeps its last
    // text.
    out[at[0] == 'b' ? std::stoi(at.substr(1)) / 2 : std::stoi(at)] = u;
  }
  return out;
}

}  // namespace

// The returned reference stays good after the lock is released: map nodes don't move and no entry
// is erased.
const std::map<int32_t, std::u16string>& test_read_catalogue(const std::string& name) {
  static std::mutex lock;
  static std::map<std::string, std::map<int32_t, std::u16string>> read;
  std::lock_guard<std::mutex> held(lock);
  auto it = read.find(name);
  if (it == read.end()) it = read.emplace(name, read_catalogue_file(name)).first;
  return it->second;
}

void test_load_content_language(const std::string& lang) {
  // The interface language follows, as the game's language block follows it.
  cfg_language = lang == "en" ? 1 : 0;
  std::memset(data_text, 0, sizeof data_text);
  // The strict bound leaves room for the terminator: three units at 10 fill 10 to 13.
  for (const auto& [at, text] : test_read_catalogue("texts-" + lang + ".tsv"))
    if (at >= 0 && at + (int32_t)text.size() < (int32_t)(sizeof data_text / sizeof data_text[0]))
      std::memcpy(data_text + at, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  for (int32_t i = 0; i < CATALOG_SLOTS; i++) catalog_text[i][0] = 0;
  for (const auto& [slot, text] : test_read_catalogue("catalogue-" + lang + ".tsv"))
    if (slot >= 0 && slot < CATALOG_SLOTS) wstr_copy(catalog_text[slot], text.substr(0, CATALOG_SLOT_UNITS - 1).c_str());
  test_load_content_rules();
}

// Rules the file doesn't list keep their present values.
void test_load_content_rules() {
  for (const auto& [at, value] : test_read_catalogue("rules.tsv"))
    if (at >= 0 && at < RULES_COUNT) data_rules[at] = std::stoi(std::string(value.begin(), value.end()));
}
