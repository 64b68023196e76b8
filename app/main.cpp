// The process entry: everything else starts in app_main.
#include "app/app_main.h"

int main() { return app_main(); }
