#include "app/view/srs2_view.h"

// Interim: the clock panels are drawn in this file.
void CSRS2View::DrawClocks(int) {}
