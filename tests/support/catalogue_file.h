// The server catalogue texts authored in content/ for the loopback server, read by tests.
#pragma once
#include <cstdint>
#include <map>
#include <string>

// The texts of content/<name> by slot (or language-block position), unescaped (\n and \\), as UTF-16; empty when the file
// cannot be read. Each file is read once per process (the content does not change while the tests
// run): the screen checks install a language many times over.
const std::map<int32_t, std::u16string>& test_read_catalogue(const std::string& name);

// Installs the rules values authored in content/rules.tsv, as the data file the build ships has them.
void test_load_content_rules();

// Installs the content of one language ("ru" or "en") into the live game: the interface language,
// the language block's texts, the server catalogue and the rules values, as the picture tests
// draw with them.
void test_load_content_language(const std::string& lang);
