// A QApplication for tests and tools that have no main window of their own:
// created once, offscreen when no display is named.
#pragma once

namespace platform {

// Makes sure a QApplication exists (QT_QPA_PLATFORM=offscreen unless the
// environment chose a platform).
void EnsureApplication();

}  // namespace platform
