// The window as a module of its own (norza95-window.so), which the program
// loads only when it opens a window, so that a run without one never loads
// SDL and the libraries SDL needs. Its one entry makes the SDL platform.
#include "console/window_module.h"
#include "console/platform.h"

extern "C" console::Platform* norza95WindowPlatform(const console::WindowOptions* options) {
  return console::makeSdlPlatform(*options).release();
}
