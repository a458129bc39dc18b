/*
 * Reaches Xlib through a table of function pointers taken from the libX11 already in the process,
 * and hides its types behind void* and plain integers. The calls that need Xlib fetch the table
 * through xlib() and give a fixed answer when it or the display is null. The rest is a filter on
 * key events: limitKeyFlood puts filterKey in the place of Xlib's own converters, startKeyPump
 * begins a new count for each pump, and unlimitKeyFlood puts the converters back. The filter's
 * state and the two I/O error handlers are globals with no lock of their own.
 */
#include "console/sdl/x11_window.h"

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <optional>

// After the standard headers: Xlibint.h defines min and max as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/keysym.h>
#undef min
#undef max

namespace console::x11 {

namespace {

// Xlib's functions used here, found in the libX11 already in the process.
#define NORZA_XLIB_FUNCTIONS(X) \
  X(XConnectionNumber)          \
  X(XESetWireToEvent)           \
  X(XEventsQueued)              \
  X(XFree)                      \
  X(XFreeModifiermap)           \
  X(XGetModifierMapping)        \
  X(XGetWindowAttributes)       \
  X(XGetWindowProperty)         \
  X(XInternAtom)                \
  X(XKeysymToKeycode)           \
  X(XMoveResizeWindow)          \
  X(XQueryExtension)            \
  X(XSetErrorHandler)           \
  X(XSetIOErrorExitHandler)     \
  X(XSetIOErrorHandler)         \
  X(XSync)

struct Xlib {
// NOLINTNEXTLINE(bugprone-macro-parentheses): name is the member declared, not an expression
#define NORZA_XLIB_POINTER(name) decltype(&::name) name = nullptr;
  NORZA_XLIB_FUNCTIONS(NORZA_XLIB_POINTER)
#undef NORZA_XLIB_POINTER
};

// Looked for until SDL has brought libX11 in; kept from then on (the
// library stays loaded as long as SDL, to the end of the process).
const Xlib* xlib() {
  // Only a complete table is stored, so a failed look-up is tried again at the next call.
  static std::optional<Xlib> found;
  if (found) return &*found;
  // RTLD_NOLOAD gives a handle only when the library is already mapped. It also takes a reference:
  // kept on success, so the pointers stay valid, and given back below when a function is lacking.
  void* handle = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return nullptr;
  Xlib x;
  bool complete = true;
#define NORZA_XLIB_RESOLVE(name)                                       \
  x.name = reinterpret_cast<decltype(x.name)>(::dlsym(handle, #name)); \
  complete = complete && x.name;
  NORZA_XLIB_FUNCTIONS(NORZA_XLIB_RESOLVE)
#undef NORZA_XLIB_RESOLVE
  if (!complete) {
    ::dlclose(handle);
    return nullptr;
  }
  found = x;
  return &*found;
}

// The callers' handlers take void*, Xlib's take Display*. They are kept here and called through
// the two functions below, which have the signatures Xlib expects.
int (*ioErrorHandler)(void*) = nullptr;
void (*ioErrorExitHandler)(void*, void*) = nullptr;

int onIOError(Display* display) { return ioErrorHandler ? ioErrorHandler(display) : 0; }
void onIOErrorExit(Display* display, void* data) {
  if (ioErrorExitHandler) ioErrorExitHandler(display, data);
}

}  // namespace

bool xlibLoaded() { return xlib() != nullptr; }

bool setIOErrorHandler(int (*handler)(void* display)) {
  const Xlib* lib = xlib();
  if (!lib) return false;
  // Stored before Xlib is told, so that onIOError has its target from the first error on.
  ioErrorHandler = handler;
  lib->XSetIOErrorHandler(onIOError);
  return true;
}

bool setIOErrorExitHandler(void* display, void (*handler)(void* display, void* data)) {
  const Xlib* lib = xlib();
  if (!lib || !display) return false;
  // One pointer serves every display: the handler set last runs for all displays registered here.
  ioErrorExitHandler = handler;
  lib->XSetIOErrorExitHandler(static_cast<Display*>(display), onIOErrorExit, nullptr);
  return true;
}

int connectionNumber(void* display) {
  const Xlib* lib = xlib();
  return lib && display ? lib->XConnectionNumber(static_cast<Display*>(display)) : -1;
}

int eventsQueued(void* display, int mode) {
  const Xlib* lib = xlib();
  return lib && display ? lib->XEventsQueued(static_cast<Display*>(display), mode) : 0;
}

bool hasWindowManager(void* display) {
  Display* d = static_cast<Display*>(display);
  const Xlib* lib = xlib();
  if (!d || !lib) return false;
  // True asks for the atom only if it exists. None means that no client has ever named the
  // property, so no window can carry it.
  const Atom check = lib->XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  // The root names a check window, and the check window names itself: a
  // window manager that died leaves the first without the second.
  auto checkWindow = [&](Window on, Window& found) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status =
        lib->XGetWindowProperty(d, on, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data);
    const bool ok = status == Success && type == XA_WINDOW && format == 32 && items == 1 && data;
    // Xlib returns items of format 32 as an array of long, also where long has 64 bits, so reading
    // a Window here is right.
    if (ok) found = *reinterpret_cast<Window*>(data);
    // Data can come back even when the type or format is not the one wanted, so it is freed
    // whatever ok says.
    if (data) lib->XFree(data);
    return ok;
  };
  Window fromRoot = 0, fromSelf = 0;
  if (!checkWindow(DefaultRootWindow(d), fromRoot)) return false;
  // A stale id may name no window any more: catch the error rather than die.
  XErrorHandler previous = lib->XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const bool alive = checkWindow(fromRoot, fromSelf);
  // The handler is process-wide. XSync brings in any error still on its way while errors are being
  // ignored; restored earlier, the previous handler would get it, and Xlib's default one ends the
  // process.
  lib->XSync(d, False);
  lib->XSetErrorHandler(previous);
  return alive && fromSelf == fromRoot;
}

bool geometry(void* display, unsigned long window, int& x, int& y, int& width, int& height) {
  Display* d = static_cast<Display*>(display);
  const Xlib* lib = xlib();
  if (!d || !lib || !window) return false;
  XWindowAttributes attributes{};
  // On failure the four outputs keep the values the caller gave them.
  if (!lib->XGetWindowAttributes(d, window, &attributes)) return false;
  x = attributes.x;
  y = attributes.y;
  width = attributes.width;
  height = attributes.height;
  return true;
}

void moveResize(void* display, unsigned long window, int x, int y, int width, int height) {
  Display* d = static_cast<Display*>(display);
  const Xlib* lib = xlib();
  // The server answers a width or height of 0 with a BadValue error, and a negative one would
  // become huge as unsigned.
  if (!d || !lib || !window || width <= 0 || height <= 0) return;
  lib->XMoveResizeWindow(d, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  lib->XSync(d, False);
}

bool directRenderingOffered(void* display) {
  Display* d = static_cast<Display*>(display);
  const Xlib* lib = xlib();
  // With nobody to ask the answer is true: false means that a server was asked and offers none of
  // the three.
  if (!d || !lib) return true;
  for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (lib->XQueryExtension(d, name, &opcode, &event, &error)) return true;
  }
  return false;
}

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// The filter's state: one display per process. The filter runs inside
// Xlib's reading, with the display locked: it calls nothing of Xlib.
struct KeyFlood {
  // Not null while the filter is installed.
  Display* display = nullptr;
  // The converters Xlib had before, which filterKey calls and unlimitKeyFlood restores.
  WireToEvent convertPress = nullptr, convertRelease = nullptr;
  // These tables are indexed by keycode, which has 8 bits in X.
  std::array<bool, 256> modifier{};
  std::array<bool, 256> enter{};
  // Dropped presses whose release has not come yet, by keycode.
  std::array<std::uint32_t, 256> releasesToDrop{};
  std::size_t keep = 0, presses = 0, toggles = 0;
  DroppedKeys dropped;
};
KeyFlood flood;

// Alt+Return presses kept in one pump: the window toggles full screen for
// the rest by their number alone.
constexpr std::size_t kKeptToggles = 64;

Bool filterKey(Display* d, XEvent* event, xEvent* wire) {
  // The top bit of the type marks an event sent by another client; without the mask such a press
  // would be taken for a release.
  const bool press = (wire->u.u.type & 0x7F) == KeyPress;
  WireToEvent convert = press ? flood.convertPress : flood.convertRelease;
  // Converted first, because the tests below read the finished event. Returning False tells Xlib
  // not to queue it.
  if (!convert || !convert(d, event, wire)) return False;
  if (d != flood.display) return True;
  const unsigned code = event->xkey.keycode & 0xFF;
  if (flood.modifier[code]) return True;
  if (press) {
    const bool toggle = flood.enter[code] && (event->xkey.state & Mod1Mask);
    // Each kind has its own count, so toggles use up nothing of keep. With keep at 2, the presses
    // that find 0 and 1 pass and the one that finds 2 is dropped.
    if (toggle ? flood.toggles++ < kKeptToggles : flood.presses++ < flood.keep) return True;
    ++flood.releasesToDrop[code];
    ++flood.dropped.presses;
    if (toggle) ++flood.dropped.toggles;
    return False;
  }
  // After three dropped presses of a key, its next three releases are dropped and the fourth
  // passes.
  if (flood.releasesToDrop[code] > 0) {
    --flood.releasesToDrop[code];
    return False;
  }
  return True;
}

}  // namespace

void limitKeyFlood(void* display, std::size_t keepPresses) {
  Display* d = static_cast<Display*>(display);
  const Xlib* lib = xlib();
  // A second call must not install again: XESetWireToEvent would return filterKey as the previous
  // converter, and filterKey would then call itself without end.
  if (!d || !lib || flood.display) return;
  flood = KeyFlood{};
  flood.display = d;
  flood.keep = keepPresses;
  if (XModifierKeymap* map = lib->XGetModifierMapping(d)) {
    // The map has 8 modifiers with max_keypermod slots each; keycode 0 marks an empty slot.
    for (int i = 0; i < 8 * map->max_keypermod; ++i) {
      if (map->modifiermap[i]) flood.modifier[map->modifiermap[i]] = true;
    }
    lib->XFreeModifiermap(map);
  }
  for (KeySym sym : {XK_Return, XK_KP_Enter}) {
    if (const KeyCode code = lib->XKeysymToKeycode(d, sym)) flood.enter[code] = true;
  }
  // Installed last, once the tables are filled: filterKey may not ask Xlib for them itself.
  flood.convertPress = lib->XESetWireToEvent(d, KeyPress, filterKey);
  flood.convertRelease = lib->XESetWireToEvent(d, KeyRelease, filterKey);
}

DroppedKeys startKeyPump() {
  const DroppedKeys dropped = flood.dropped;
  flood.dropped = DroppedKeys{};
  // releasesToDrop is left alone, since the release of a press dropped in this pump may be read
  // only in a later one.
  flood.presses = flood.toggles = 0;
  return dropped;
}

void unlimitKeyFlood(bool touchDisplay) {
  const Xlib* lib = flood.display ? xlib() : nullptr;
  // For a display that went away its structure must not be written to, so only the state below is
  // cleared. Clearing display also lets limitKeyFlood install again.
  if (touchDisplay && lib && flood.convertPress && flood.convertRelease) {
    lib->XESetWireToEvent(flood.display, KeyPress, flood.convertPress);
    lib->XESetWireToEvent(flood.display, KeyRelease, flood.convertRelease);
  }
  flood = KeyFlood{};
}

}  // namespace console::x11
