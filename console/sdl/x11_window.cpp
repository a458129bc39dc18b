#include "console/sdl/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace console::x11 {

bool hasWindowManager(void* display) {
  Display* d = static_cast<Display*>(display);
  if (!d) return false;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  // The root names a check window, and the check window names itself: a
  // window manager that died leaves the first without the second.
  auto checkWindow = [&](Window on, Window& found) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(d, on, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data);
    const bool ok = status == Success && type == XA_WINDOW && format == 32 && items == 1 && data;
    if (ok) found = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return ok;
  };
  Window fromRoot = 0, fromSelf = 0;
  if (!checkWindow(DefaultRootWindow(d), fromRoot)) return false;
  // A stale id may name no window any more: catch the error rather than die.
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const bool alive = checkWindow(fromRoot, fromSelf);
  XSync(d, False);
  XSetErrorHandler(previous);
  return alive && fromSelf == fromRoot;
}

bool geometry(void* display, unsigned long window, int& x, int& y, int& width, int& height) {
  Display* d = static_cast<Display*>(display);
  if (!d || !window) return false;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(d, window, &attributes)) return false;
  x = attributes.x;
  y = attributes.y;
  width = attributes.width;
  height = attributes.height;
  return true;
}

void moveResize(void* display, unsigned long window, int x, int y, int width, int height) {
  Display* d = static_cast<Display*>(display);
  if (!d || !window || width <= 0 || height <= 0) return;
  XMoveResizeWindow(d, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(d, False);
}

}  // namespace console::x11
