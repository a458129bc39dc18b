// The SDL window on a real X server (tests/with_xvfb.sh: Xvfb at 1920 x 1080,
// with openbox when NORZA_TEST_WM says so, else no window manager at all),
// checked by what the screen itself shows: full screen and back keep the whole
// picture centred at a whole scale, the window never gets smaller than one
// picture, a scale too large for the desktop is lowered with a word why, and
// the window opens on the X screen the display names.
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool, ...) would rename gtest's own names.
#include <SDL_keycode.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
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

// Threads of this process, from /proc.
int threadCount() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return -1;
}

TEST_P(XWindow, ASoftwareOpenGlLeavesNoThreads) {
  if (*GetParam()) GTEST_SKIP() << "OpenGL asked for by name";
  if (x11::directRenderingOffered(display_)) GTEST_SKIP() << "the server offers direct rendering";
  // A software OpenGL started and dropped would leave its threads, one or
  // more for each core, until the display closes. Without direct rendering
  // none is started; where it is offered (as if, here), the one found to
  // draw in software goes with a new display connection.
  for (bool direct : {false, true}) {
    assumeDirectRenderingForTest(direct);
    const int before = threadCount();
    WindowOptions options;
    options.scale = 1;
    open(options);
    assumeDirectRenderingForTest(false);
    ASSERT_TRUE(pumpUntil([&] { return bool(showsWholePicture()); })) << showsWholePicture().message();
    EXPECT_EQ(rendererNameForTest(*platform_), "software") << "direct rendering offered: " << direct;
    EXPECT_LE(threadCount(), before + 1) << "threads before the window: " << before
                                         << ", direct rendering offered: " << direct;
    platform_->closeWindow();
    platform_.reset();
  }
}

TEST_P(XWindow, AFloodOfKeysLeavesACloseHeard) {
  WindowOptions options;
  options.scale = 1;
  open(options);
  XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
  ASSERT_TRUE(pumpUntil([&] { return platform_->hasFocus() && showsWholePicture(); }));
  // 50,000 key presses from another client, then the close.
  const KeyCode q = XKeysymToKeycode(display_, XK_q);
  for (int i = 0; i < 50'000; ++i) {
    XTestFakeKeyEvent(display_, q, True, CurrentTime);
    XTestFakeKeyEvent(display_, q, False, CurrentTime);
  }
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window_;
  close.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window_, False, NoEventMask, &close);
  XSync(display_, False);
  // The window is pumped as the waiting game pumps it. SDL alone took more
  // than a minute over such a flood before it saw the close.
  std::vector<std::uint8_t> keys;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool open = true;
  while (open && std::chrono::steady_clock::now() < deadline) {
    open = platform_->pumpEvents(keys);
    platform_->waitForEvent(20'000);
  }
  EXPECT_FALSE(open) << "no close within 10 s, after " << keys.size() << " keys";
  EXPECT_TRUE(platform_->closeRequested());
  // The keys passed on: at least what the key buffer holds, in order, and
  // not the whole flood, which the buffer would refuse.
  EXPECT_GE(keys.size(), 255u);
  EXPECT_LT(keys.size(), 50'000u);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), 'q'), static_cast<std::ptrdiff_t>(keys.size()));
}

TEST_P(XWindow, OpensOnTheScreenTheDisplayNames) {
  if (ScreenCount(display_) < 2) GTEST_SKIP() << "needs a display of two screens (tests/with_xvfb.sh)";
  // The same server, its second screen (1280 x 1024) named.
  const std::string first = std::getenv("DISPLAY");
  const std::string second = first.substr(0, first.find('.', first.rfind(':'))) + ".1";
  Display* onSecond = XOpenDisplay(second.c_str());
  ASSERT_NE(onSecond, nullptr) << second;
  ASSERT_EQ(DefaultScreen(onSecond), 1);
  setenv("DISPLAY", second.c_str(), 1);
  struct Case {
    int asked, shown;
    const char* says;
  };
  // The scale fits the second screen's desktop, not the first's.
  const Case cases[] = {{0, 1, ""},
                        {4, 2, "norza95: --scale=4 does not fit the 1280 x 1024 desktop; using --scale=2\n"}};
  for (const Case& c : cases) {
    WindowOptions options;
    options.scale = c.asked;
    ::testing::internal::CaptureStderr();
    platform_ = makeSdlPlatform(options);
    const bool opened = platform_->openWindow("norza95 x test");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.says) << "--scale=" << c.asked;
    ASSERT_TRUE(opened);
    window_ = x11WindowForTest(*platform_);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(onSecond, window_, &attributes));
    EXPECT_EQ(attributes.root, RootWindow(onSecond, 1)) << "--scale=" << c.asked << ": not on screen 1";
    EXPECT_EQ(attributes.width, c.shown * kScreenWidth) << "--scale=" << c.asked;
    platform_->closeWindow();
    platform_.reset();
  }
  setenv("DISPLAY", first.c_str(), 1);
  XCloseDisplay(onSecond);
}

INSTANTIATE_TEST_SUITE_P(Renderers, XWindow, ::testing::Values("", "opengl"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param ? info.param : "AsPlayersGetIt");
                         });

}  // namespace
