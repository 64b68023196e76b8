// Fuzz target for the airship's site records the server sends (up to 256 records of 200 bytes
// and their count): the sites list's order and the sites page of the airship base frame that
// draws them. The order names each record below the count once, grouped by the second-group
// flag and then the category; the page keeps its page number within its pages and draws every
// line within its buffer, whatever the cells, kinds, flags and count say.
//
// Input: the count, the page number, a click (a byte to choose it, two for its place), then the
// records.
#include <stdlib.h>

#include <cstdint>
#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "squad/airship.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "fuzz_input.h"
#include "ui/ui.h"

// The page's heading (catalogue text 1481) in the recorded drawing: the page was drawn.
static bool drew_heading() {
  for (const UiFakeOp* t : ui_fake_state.colour_passes())
    if (t->text() == u"SITES") return true;
  return false;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::memcpy(catalog_text[1481], u"SITES", 12);
  fuzz_ui_install();
  wmode = 1;
  // Online, a world save (a site's button leaves for the world) only marks the block for upload.
  online_mode = 1;
  squad_count = 4;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReader in{data, size};
  int32_t count = 0, page = 0;
  uint8_t click[3];
  in.take(&count, 4);
  in.take(&page, 4);
  in.take(click, 3);
  in.take(base_site_records, sizeof base_site_records);
  // Small counts are the common case; the raw word covers the rest, negative included.
  base_site_count = (count & 0x80000000) ? count : (int32_t)((uint32_t)count % (BASE_SITES_MAX + 8));
  base_sites_page = page;

  int32_t order[BASE_SITES_MAX];
  int32_t n = base_sites_order(order);
  int32_t live = base_site_count < 0 ? 0 : base_site_count > BASE_SITES_MAX ? BASE_SITES_MAX : base_site_count;
  if (n != live) abort();
  uint8_t seen[BASE_SITES_MAX] = {};
  int32_t last_key = -1;
  for (int32_t k = 0; k < n; k++) {
    if (order[k] < 0 || order[k] >= live || seen[order[k]]++) abort();
    const uint8_t* r = base_site_records[order[k]];
    int32_t key = (r[SITE_FLAGS] & 1) * 4 + (r[SITE_KIND] & 3);
    if (key < last_key) abort();
    last_key = key;
  }

  // The sites page, with a click on its list when the input asks for one (a site's button goes
  // to the world; the page button turns the page).
  game_state = BASE;
  base_tab = BASE_TAB_SITES;
  mouse_x = 300 + click[1] * 6;
  mouse_y = 240 + click[2] * 3;
  input_click = click[0] & 1;
  ui_fake_clear();
  base_airship_frame();
  input_click = 0;
  if (ui_fake_state.unbalanced != 0 || ui_fake_state.in_batch || !drew_heading()) abort();
  // At least one site a page: the page number is below the count of sites (0 for none).
  if (game_state == BASE && (base_sites_page < 0 || base_sites_page > (n > 0 ? n - 1 : 0))) abort();
  wmode = 1;
  return 0;
}
