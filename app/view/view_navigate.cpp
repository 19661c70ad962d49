#include "app/view/srs2_view.h"

// Interim: record navigation is built in this file.
int CSRS2View::StepRecord(int) { return -1; }
void CSRS2View::OnReplayTick() {}
void CSRS2View::RefillKifuWindow() {}
int CSRS2View::PlaceKifuWindow() { return 0; }
void CSRS2View::OnKifuWindow() {}
void CSRS2View::OnKifuFirst() {}
void CSRS2View::OnKifuRewind() {}
void CSRS2View::OnKifuPrev() {}
void CSRS2View::OnKifuStop() {}
void CSRS2View::OnKifuNext() {}
void CSRS2View::OnKifuForward() {}
void CSRS2View::OnKifuLast() {}
