#include "app/view/srs2_view.h"
#include "app/srs2_doc.h"
#include "records/game_data.h"

// Interim: game start and end are built in this file.
void CSRS2View::OnGameNormal() {}
void CSRS2View::OnGameDojo() {}
int CSRS2View::EndGame(int) {
    SetMode(ModeViewing);
    return 0;
}
