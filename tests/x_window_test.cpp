// The SDL window on a real X server (tests/with_xvfb.sh: Xvfb at 1920 x 1080,
// with openbox when NORZA_TEST_WM says so, else no window manager at all),
// checked by what the screen itself shows: full screen and back keep the whole
// picture centred at a whole scale, the window never gets smaller than one
// picture, and a scale too large for the desktop is lowered with a word why.
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool, ...) would rename gtest's own names.
#include <SDL_keycode.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/platform.h"
#include "console/sdl/platform_sdl_test_access.h"
#include "console/sdl/x11_window.h"

using namespace console;

namespace {

constexpr int kScreenW = 1920, kScreenH = 1080;

struct Marker {
  int x, y;
  std::uint32_t rgb;
};

// Black with a coloured pixel in each corner and two inside.
const Marker kMarkers[] = {
    {0, 0, 0xFF0000},
    {kScreenWidth - 1, 0, 0x00FF00},
    {0, kScreenHeight - 1, 0x0000FF},
    {kScreenWidth - 1, kScreenHeight - 1, 0xFFFFFF},
    {200, 100, 0x123456},
    {201, 100, 0xABCDEF},
};

std::vector<std::uint32_t> markedPicture() {
  std::vector<std::uint32_t> picture(kScreenWidth * kScreenHeight, 0);
  for (const Marker& m : kMarkers) picture[m.y * kScreenWidth + m.x] = m.rgb;
  return picture;
}

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;  // on the screen
  bool operator==(const Geometry&) const = default;
};

// Each test runs with the renderer players get (on Xvfb, whose OpenGL Mesa
// draws in software, SDL's software renderer) and with OpenGL asked for by
// name. The GL libraries' allocations outlive SDL_Quit, so the leak checker
// is off for these tests (tests/CMakeLists.txt).
class XWindow : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display: run through tests/with_xvfb.sh";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (*GetParam()) {
      setenv("SDL_RENDER_DRIVER", GetParam(), 1);
    } else {
      unsetenv("SDL_RENDER_DRIVER");
    }
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    const char* wm = std::getenv("NORZA_TEST_WM");
    withWm_ = wm && *wm;
    // The set-up is what the test claims to run on.
    ASSERT_EQ(x11::hasWindowManager(display_), withWm_);
    ASSERT_EQ(DisplayWidth(display_, DefaultScreen(display_)), kScreenW);
    ASSERT_EQ(DisplayHeight(display_, DefaultScreen(display_)), kScreenH);
  }

  void TearDown() override {
    if (platform_) platform_->closeWindow();
    platform_.reset();
    if (display_) XCloseDisplay(display_);
  }

  void open(const WindowOptions& options) {
    platform_ = makeSdlPlatform(options);
    ASSERT_TRUE(platform_->openWindow("norza95 x test"));
    window_ = x11WindowForTest(*platform_);
    ASSERT_NE(window_, 0u);
    picture_ = markedPicture();
    platform_->present(picture_.data(), Caret{});
  }

  // Pumps the window until the condition holds, waiting on its events; false
  // after ten seconds.
  bool pumpUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::uint8_t> keys;
    while (std::chrono::steady_clock::now() < deadline) {
      platform_->pumpEvents(keys);
      if (condition()) return true;
      platform_->waitForEvent(20'000);
    }
    return false;
  }

  // Where the X server has the window, on the screen.
  Geometry geometry() {
    XSync(display_, False);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window_, &attributes)) return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return Geometry{x, y, attributes.width, attributes.height};
  }

  // Whether the screen shows the whole picture in the window, at the largest
  // whole scale for the window's real size, centred: every marker where it
  // belongs.
  ::testing::AssertionResult showsWholePicture() {
    const Geometry g = geometry();
    if (g.width < kScreenWidth || g.height < kScreenHeight) {
      return ::testing::AssertionFailure() << "window " << g.width << "x" << g.height;
    }
    const int scale = std::min(g.width / kScreenWidth, g.height / kScreenHeight);
    const int left = g.x + (g.width - kScreenWidth * scale) / 2;
    const int top = g.y + (g.height - kScreenHeight * scale) / 2;
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, 0, kScreenW, kScreenH, AllPlanes, ZPixmap);
    if (!image) return ::testing::AssertionFailure() << "no screen image";
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (const Marker& m : kMarkers) {
      // Both ends of the marker's block of scale x scale screen pixels.
      for (int d : {0, scale - 1}) {
        const int x = left + m.x * scale + d, y = top + m.y * scale + d;
        const std::uint32_t shown = x >= 0 && y >= 0 && x < kScreenW && y < kScreenH
                                        ? static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF
                                        : 0xDEAD;
        if (shown != m.rgb && result) {
          result = ::testing::AssertionFailure()
                   << "window " << g.width << "x" << g.height << "+" << g.x << "+" << g.y << " at scale " << scale
                   << ": picture pixel (" << m.x << "," << m.y << ") should be " << std::hex << m.rgb << " at screen ("
                   << std::dec << x << "," << y << "), is " << std::hex << shown;
        }
      }
    }
    XDestroyImage(image);
    return result;
  }

  void pressAltEnter() { pushKeyDownForTest(SDLK_RETURN, KMOD_LALT); }

  Display* display_ = nullptr;
  bool withWm_ = false;
  std::unique_ptr<Platform> platform_;
  unsigned long window_ = 0;
  std::vector<std::uint32_t> picture_;
};

const Geometry kFullScreen{0, 0, kScreenW, kScreenH};

TEST_P(XWindow, FullScreenAndBackKeepTheWholePicture) {
  WindowOptions options;
  options.scale = 2;
  open(options);
  ASSERT_TRUE(pumpUntil([&] { return bool(showsWholePicture()); })) << showsWholePicture().message();
  const Geometry windowed = geometry();
  EXPECT_EQ(windowed.width, 2 * kScreenWidth);
  EXPECT_EQ(windowed.height, 2 * kScreenHeight);

  // Twice there and back: the second switch must work as the first.
  for (int round = 0; round < 2; ++round) {
    pressAltEnter();
    EXPECT_TRUE(pumpUntil([&] { return geometry() == kFullScreen && showsWholePicture(); }))
        << "round " << round << ": " << showsWholePicture().message();
    EXPECT_TRUE(isFullscreenForTest(*platform_));

    pressAltEnter();
    EXPECT_TRUE(pumpUntil([&] {
      const Geometry g = geometry();
      return g.width == windowed.width && g.height == windowed.height && showsWholePicture();
    })) << "round "
        << round << ": " << showsWholePicture().message();
    EXPECT_FALSE(isFullscreenForTest(*platform_));
  }
}

TEST_P(XWindow, StartsInFullScreenWithTheWholePicture) {
  WindowOptions options;
  options.scale = 1;
  options.fullscreen = true;
  open(options);
  EXPECT_TRUE(pumpUntil([&] { return geometry() == kFullScreen && showsWholePicture(); }))
      << showsWholePicture().message();
  // The picture at the largest whole scale the screen takes: 2 on 1920 x 1080.
  pressAltEnter();
  EXPECT_TRUE(pumpUntil([&] {
    const Geometry g = geometry();
    return g.width == kScreenWidth && g.height == kScreenHeight && showsWholePicture();
  })) << showsWholePicture().message();
}

TEST_P(XWindow, NeverSmallerThanOnePicture) {
  WindowOptions options;
  options.scale = 2;
  open(options);
  ASSERT_TRUE(pumpUntil([&] { return bool(showsWholePicture()); }));
  // The size hints every window manager reads.
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(display_, window_, &hints, &supplied));
  ASSERT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, kScreenWidth);
  EXPECT_EQ(hints.min_height, kScreenHeight);
  if (!withWm_) return;  // nobody but a window manager holds a window to its hints

  // A user dragging the border asks the window manager for less than a picture.
  XResizeWindow(display_, window_, 300, 200);
  XSync(display_, False);
  EXPECT_TRUE(pumpUntil([&] {
    const Geometry g = geometry();
    return g.width < 2 * kScreenWidth && showsWholePicture();
  })) << showsWholePicture().message();
  const Geometry g = geometry();
  EXPECT_GE(g.width, kScreenWidth);
  EXPECT_GE(g.height, kScreenHeight);
}

TEST_P(XWindow, ScaleLargerThanTheDesktopIsLowered) {
  struct Case {
    int asked, shown;
    const char* says;
  };
  const Case cases[] = {
      {3, 2, "norza95: --scale=3 does not fit the 1920 x 1080 desktop; using --scale=2\n"},
      {16, 2, "norza95: --scale=16 does not fit the 1920 x 1080 desktop; using --scale=2\n"},
      {2, 2, ""},
      {1, 1, ""},
  };
  for (const Case& c : cases) {
    WindowOptions options;
    options.scale = c.asked;
    ::testing::internal::CaptureStderr();
    open(options);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, c.says) << "--scale=" << c.asked;
    EXPECT_TRUE(pumpUntil([&] {
      const Geometry g = geometry();
      return g.width == c.shown * kScreenWidth && g.height == c.shown * kScreenHeight && showsWholePicture();
    })) << "--scale="
        << c.asked << ": " << showsWholePicture().message();
    // The whole window on the screen: its bottom rows too.
    const Geometry g = geometry();
    EXPECT_LE(g.y + g.height, kScreenH) << "--scale=" << c.asked;
    platform_->closeWindow();
    platform_.reset();
  }
}

TEST_P(XWindow, AKeyFromAnotherClientReachesTheWaitingGame) {
  WindowOptions options;
  options.scale = 1;
  open(options);
  ASSERT_TRUE(pumpUntil([&] { return bool(showsWholePicture()); })) << showsWholePicture().message();
  // The game waits as it does for a key: empty polls, a pump every 11th
  // statement; the polls' pacing sleeps on the connection.
  std::vector<std::uint8_t> keys;
  auto waitOneRound = [&] {
    for (int i = 0; i < 10; ++i) platform_->idle(200, -1);
    platform_->pumpEvents(keys);
  };
  for (int i = 0; i < 100; ++i) waitOneRound();
  ASSERT_TRUE(keys.empty());
  XKeyEvent press{};
  press.type = KeyPress;
  press.display = display_;
  press.window = window_;
  press.root = DefaultRootWindow(display_);
  press.time = CurrentTime;
  press.same_screen = True;
  press.keycode = XKeysymToKeycode(display_, XK_q);
  XSendEvent(display_, window_, True, KeyPressMask, reinterpret_cast<XEvent*>(&press));
  XFlush(display_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (keys.empty() && std::chrono::steady_clock::now() < deadline) waitOneRound();
  EXPECT_EQ(keys, std::vector<std::uint8_t>{'q'});
}

INSTANTIATE_TEST_SUITE_P(Renderers, XWindow, ::testing::Values("", "opengl"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param ? info.param : "AsPlayersGetIt");
                         });

}  // namespace
