// The settings sheet (command 32784, start-menu item 10).
#include "app/view/srs2_view.h"

// Interim: the sheet is not built yet.
void CSRS2View::OnOptions() {}
