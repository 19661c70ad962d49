// Printing the record: the print job, its preview and the printer set-up.
#include "app/view/srs2_view.h"

// Interim: printing is not built yet.
void CSRS2View::OnFilePrint() {}
void CSRS2View::OnFilePrintPreview() {}
void CSRS2View::OnFilePrintSetup() {}
