#include "console/sdl/x11_window.h"

#include <array>
#include <cstdint>

// After the standard headers: Xlibint.h defines min and max as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/keysym.h>
#undef min
#undef max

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

bool directRenderingOffered(void* display) {
  Display* d = static_cast<Display*>(display);
  if (!d) return true;
  for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(d, name, &opcode, &event, &error)) return true;
  }
  return false;
}

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// The filter's state: one display per process. The filter runs inside
// Xlib's reading, with the display locked: it calls nothing of Xlib.
struct KeyFlood {
  Display* display = nullptr;
  WireToEvent convertPress = nullptr, convertRelease = nullptr;
  std::array<bool, 256> modifier{};
  std::array<bool, 256> enter{};
  std::array<std::uint32_t, 256> releasesToDrop{};
  std::size_t keep = 0, presses = 0, toggles = 0;
  DroppedKeys dropped;
};
KeyFlood flood;

// Alt+Return presses kept in one pump: the window toggles full screen for
// the rest by their number alone.
constexpr std::size_t kKeptToggles = 64;

Bool filterKey(Display* d, XEvent* event, xEvent* wire) {
  const bool press = (wire->u.u.type & 0x7F) == KeyPress;
  WireToEvent convert = press ? flood.convertPress : flood.convertRelease;
  if (!convert || !convert(d, event, wire)) return False;
  if (d != flood.display) return True;
  const unsigned code = event->xkey.keycode & 0xFF;
  if (flood.modifier[code]) return True;
  if (press) {
    const bool toggle = flood.enter[code] && (event->xkey.state & Mod1Mask);
    if (toggle ? flood.toggles++ < kKeptToggles : flood.presses++ < flood.keep) return True;
    ++flood.releasesToDrop[code];
    ++flood.dropped.presses;
    if (toggle) ++flood.dropped.toggles;
    return False;
  }
  if (flood.releasesToDrop[code] > 0) {
    --flood.releasesToDrop[code];
    return False;
  }
  return True;
}

}  // namespace

void limitKeyFlood(void* display, std::size_t keepPresses) {
  Display* d = static_cast<Display*>(display);
  if (!d || flood.display) return;
  flood = KeyFlood{};
  flood.display = d;
  flood.keep = keepPresses;
  if (XModifierKeymap* map = XGetModifierMapping(d)) {
    for (int i = 0; i < 8 * map->max_keypermod; ++i) {
      if (map->modifiermap[i]) flood.modifier[map->modifiermap[i]] = true;
    }
    XFreeModifiermap(map);
  }
  for (KeySym sym : {XK_Return, XK_KP_Enter}) {
    if (const KeyCode code = XKeysymToKeycode(d, sym)) flood.enter[code] = true;
  }
  flood.convertPress = XESetWireToEvent(d, KeyPress, filterKey);
  flood.convertRelease = XESetWireToEvent(d, KeyRelease, filterKey);
}

DroppedKeys startKeyPump() {
  const DroppedKeys dropped = flood.dropped;
  flood.dropped = DroppedKeys{};
  flood.presses = flood.toggles = 0;
  return dropped;
}

void unlimitKeyFlood(bool touchDisplay) {
  if (touchDisplay && flood.display && flood.convertPress && flood.convertRelease) {
    XESetWireToEvent(flood.display, KeyPress, flood.convertPress);
    XESetWireToEvent(flood.display, KeyRelease, flood.convertRelease);
  }
  flood = KeyFlood{};
}

}  // namespace console::x11
