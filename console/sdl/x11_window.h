// What the SDL window needs to ask the X server itself: whether a window
// manager runs, and the size an X window really has. SDL keeps its own idea
// of the window's size, which a full-screen switch without a window manager
// leaves wrong. Takes the display and window as SDL's system info hands them
// over, so neither SDL nor Xlib leaks into the callers.
#pragma once

namespace console::x11 {

// Whether a window manager that follows the desktop conventions is running
// (it names its check window on the root window).
bool hasWindowManager(void* display);

// The window's size and position on its parent as the X server has them.
bool geometry(void* display, unsigned long window, int& x, int& y, int& width, int& height);

// Moves and resizes the window at once, and waits until the server has done it.
void moveResize(void* display, unsigned long window, int x, int y, int width, int height);

}  // namespace console::x11
