// The Win32 window from inside the process, on the test run's screen: its
// placement and client area, and the ways a run ends as a close does (the
// close box, a logoff, an end signal), a pause included. Keys and pictures
// are seen from outside by tests/windows/window_test.sh.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "console/os.h"
#include "console/win32/platform_win32.h"

using namespace console;

namespace {

constexpr wchar_t kWindowClass[] = L"norza95.window";

class Win32PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no screen for the window";
    WindowOptions options;
    options.scale = 1;
    platform_ = makeWin32Platform(options);
    ASSERT_TRUE(platform_->openWindow("norza95"));
    window_ = FindWindowW(kWindowClass, nullptr);
    ASSERT_NE(window_, nullptr);
    os::installEndSignals();
  }
  void TearDown() override {
    // The end signals stay caught until the process exits; each case
    // starts without one.
    os::endSignal = 0;
    if (platform_) platform_->closeWindow();
  }

  // Runs what another program (or the system) does to the window, from
  // another thread, a moment after the pause began.
  template <typename F>
  std::thread soon(F f) {
    return std::thread([f] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      f();
    });
  }

  // A pause of 10 s, and how long it lasted.
  double pauseSeconds() {
    const auto start = std::chrono::steady_clock::now();
    platform_->sleep(10'000'000);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  std::unique_ptr<Platform> platform_;
  HWND window_ = nullptr;
};

TEST_F(Win32PlatformTest, OpensAtTheCornerWithTheClientAreaOfThePicture) {
  RECT outer{}, client{};
  GetWindowRect(window_, &outer);
  GetClientRect(window_, &client);
  EXPECT_EQ(outer.left, 0);
  EXPECT_EQ(outer.top, 0);
  EXPECT_EQ(client.right, kScreenWidth);
  EXPECT_EQ(client.bottom, kScreenHeight);
  wchar_t title[64] = L"";
  GetWindowTextW(window_, title, 64);
  EXPECT_STREQ(title, L"norza95");
  const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
  for (LONG_PTR part : {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME}) EXPECT_EQ(style & part, part);
}

// Each way ends a long pause early and the next pump reports the close.
TEST_F(Win32PlatformTest, ACloseALogoffOrAnEndSignalEndsAPause) {
  struct Case {
    const char* what;
    void (*act)(HWND);
    bool closes;  // the window reports a close (an end signal is the runtime's to see)
  };
  const Case cases[] = {
      {"the close box", [](HWND w) { PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); }, true},
      {"a logoff", [](HWND w) { SendMessageW(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF); }, true},
      // The console's Ctrl+C sets the same flag; Wine delivers no console
      // event that a test could send, so the C library's signal stands in.
      {"SIGINT", [](HWND) { std::raise(SIGINT); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::thread other = soon([act = c.act, w = window_] { act(w); });
    const double seconds = pauseSeconds();
    other.join();
    // Well before the pause's end (the wait ends at the close or the signal).
    EXPECT_LT(seconds, 5.0);
    std::vector<std::uint8_t> keys;
    EXPECT_EQ(platform_->pumpEvents(keys), !c.closes);
    EXPECT_EQ(platform_->closeRequested(), c.closes);
    EXPECT_EQ(os::endRequested(), !c.closes);
  }
}

// The answer to the system's question before a logoff: the program may end.
TEST_F(Win32PlatformTest, ALogoffIsAllowed) {
  LRESULT answer = 0;
  std::thread other([&] { answer = SendMessageW(window_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF); });
  // The question is answered inside the pump.
  std::vector<std::uint8_t> keys;
  while (!platform_->closeRequested()) {
    platform_->waitForEvent(100'000);
    platform_->pumpEvents(keys);
  }
  other.join();
  EXPECT_EQ(answer, TRUE);
}

}  // namespace
