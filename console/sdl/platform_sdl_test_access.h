// Test-only hooks into the SDL window: what the renderer shows, and events put
// on SDL's queue as the system would deliver them. SDL-free, so tests need not
// include SDL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/platform.h"

namespace console {

// The picture area of the window as the renderer draws it (re-rendered from
// the last present, caret included), at the window's pixel resolution:
// 640 x 384 at scale 1. Pixels are 0x00RRGGBB. Empty when the platform is not
// an open SDL window.
struct WindowPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};
WindowPicture readBackForTest(Platform& platform);

// Whether the open SDL window is in desktop full screen, and how many
// switches in or out its Alt+Enter toggles have made (the toggles read in
// one pump make one switch or none).
bool isFullscreenForTest(Platform& platform);
std::uint64_t fullscreenSwitchesForTest(Platform& platform);

// The X window of the open SDL window, 0 when there is none or SDL is not on X.
unsigned long x11WindowForTest(Platform& platform);

// When the SDL platform's present last returned, on the clock of its
// nowMicros (-1 before the first), and how many presents it has made. The
// black frame of openWindow and repaints on expose are not presents.
std::int64_t lastPresentMicrosForTest(Platform& platform);
std::uint64_t presentCountForTest(Platform& platform);

// Windows opened from now on try OpenGL as where the X server offers direct
// rendering, to find out whether it draws in software.
void assumeDirectRenderingForTest(bool assume);

// The name of the renderer the open SDL window draws with ("software",
// "opengl", ...), "" when there is none.
std::string rendererNameForTest(Platform& platform);

// How many beeps the window has queued on its audio device.
std::uint64_t beepCountForTest(Platform& platform);

// An SDL platform on the library of this soname, loaded for it alone (the
// process's own SDL is not touched). Where it cannot be loaded, problem says
// why, and the platform is the one the program gets then: it opens no window.
std::unique_ptr<Platform> makeSdlPlatformForTest(const WindowOptions& options, const char* soname,
                                                 std::string& problem);

// Queues a key press: keycode an SDL_Keycode, mod SDL_Keymod bits.
void pushKeyDownForTest(std::int32_t keycode, std::uint16_t mod, bool repeat = false);
// Queues the application's quit request.
void pushQuitForTest();

enum class TestWindowEvent { FocusGained, FocusLost, Close };
// Queues a window event for the platform's window.
void pushWindowEventForTest(Platform& platform, TestWindowEvent event);

}  // namespace console
