// The server's text catalogue: 2686 numbered texts, sent at every login in the player's
// language. Catalogue text N is the zero-terminated text in slot N.
#pragma once
#include <cstdint>

enum { CATALOG_SLOTS = 2686, CATALOG_SLOT_UNITS = 512 };

extern char16_t catalog_text[CATALOG_SLOTS][CATALOG_SLOT_UNITS];
