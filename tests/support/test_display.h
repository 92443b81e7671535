// An X display of the test program's own: a private Xvfb, so that test programs run side by side
// (ctest -j) never share windows, focus or screen contents.
#pragma once

namespace tests {

// Starts the display and points DISPLAY at it; gives false, leaving DISPLAY as it was, when no
// Xvfb can be started. Call once, before GTK starts; the display ends with the process.
bool StartOwnDisplay();

}  // namespace tests
