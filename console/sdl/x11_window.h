// What the SDL window needs to ask the X server itself: whether a window
// manager runs, and the size an X window really has. SDL keeps its own idea
// of the window's size, which a full-screen switch without a window manager
// leaves wrong. Takes the display and window as SDL's system info hands them
// over, so neither SDL nor Xlib leaks into the callers.
//
// Xlib is not linked: its functions are found in the libX11 that SDL
// brought into the process. Where SDL brought none (no SDL yet, SDL without
// X11), every call here does nothing and answers as for no display.
#pragma once

#include <cstddef>

namespace console::x11 {

// Whether Xlib is in the process (SDL loaded it), with every function used here.
bool xlibLoaded();

// Xlib's handler of a broken connection (XSetIOErrorHandler), for every
// display, and a display's own handler that runs after it
// (XSetIOErrorExitHandler). False when Xlib is not loaded.
bool setIOErrorHandler(int (*handler)(void* display));
bool setIOErrorExitHandler(void* display, void (*handler)(void* display, void* data));

// The display's socket (XConnectionNumber), -1 without Xlib.
int connectionNumber(void* display);
// XEventsQueued: the events Xlib holds for the display after mode's step
// (0: none, 1: reading what has come, 2: flushing first); 0 without Xlib.
int eventsQueued(void* display, int mode);

// Whether a window manager that follows the desktop conventions is running
// (it names its check window on the root window).
bool hasWindowManager(void* display);

// The window's size and position on its parent as the X server has them.
bool geometry(void* display, unsigned long window, int& x, int& y, int& width, int& height);

// Moves and resizes the window at once, and waits until the server has done it.
void moveResize(void* display, unsigned long window, int x, int y, int width, int height);

// Whether OpenGL on this display can draw through the hardware: the server
// offers direct rendering (DRI3, DRI2) or a vendor's own GLX (NV-GLX).
// Without any, OpenGL draws in software (Xvfb, a remote display).
bool directRenderingOffered(void* display);

// A flood of keys is kept out of Xlib's queue as it is read. SDL looks
// through all of that queue for each key release it handles (to tell
// auto-repeat), so a queue of many thousand key events costs it minutes,
// and a close behind them waits as long. Once limited, the key presses read
// beyond keepPresses since the last startKeyPump are dropped as they come
// in, with their releases; modifiers' presses and releases, and every other
// event, pass. Presses of Return with Alt held pass up to a larger bound;
// past it they are counted, for the window to toggle full screen as often.
void limitKeyFlood(void* display, std::size_t keepPresses);
struct DroppedKeys {
  std::size_t presses = 0;  // all dropped presses
  std::size_t toggles = 0;  // of them, Alt+Return
};
// Starts the count of presses again, and says what was dropped since the last.
DroppedKeys startKeyPump();
// No more limiting: the filter is taken out of a display that is still
// open, and only forgotten (touchDisplay false) for one that went away.
void unlimitKeyFlood(bool touchDisplay);

}  // namespace console::x11
