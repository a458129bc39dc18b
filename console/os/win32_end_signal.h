// The end signals as an object a wait can take, for the Windows window
// (console/win32/): its waits end at an end signal at once, with no need to
// wake now and then to look at os::endRequested.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace console::os {

// An event that every end signal sets and nothing resets (manual reset):
// nullptr until installEndSignals. One found set while endRequested() is
// false was set for an end signal since taken back (a test's); the waiter
// may reset it.
HANDLE endSignalEvent();

}  // namespace console::os
