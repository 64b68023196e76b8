// Stand-ins for the rest of the interface until it is built: nothing is drawn or hovered.
#include "ui/ui.h"

int32_t ui_menu_open = 0;
int32_t ui_settings_open = 0;

