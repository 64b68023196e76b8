// The server's text catalogue; every slot is empty until a catalogue is installed.
#include "net/catalogue.h"

char16_t catalog_text[CATALOG_SLOTS][CATALOG_SLOT_UNITS];
