#include "app/dialogs/start_menu_dialog.h"

// Interim: the start menu is not built yet.
int RunStartMenuDialog(CSRS2View&, int&) { return -1; }
