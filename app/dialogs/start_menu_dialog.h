// The start menu: a picture of thirteen buttons shown at start-up and for
// the file-new command; the view acts on the chosen item.
#pragma once

class CSRS2View;

// Runs the start-menu dialog for the view modally with the show-at-start
// option (item 12 toggles it) and returns the chosen item 0..11, or -1.
int RunStartMenuDialog(CSRS2View& view, int& show_start_menu);
