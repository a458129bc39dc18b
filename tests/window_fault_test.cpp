// A real (offscreen) window closed or interrupted at the moments a player
// might: during a pause, a key wait, an instruction page, an error report.
// The program ends promptly, without a report for a close.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include "console/errors.h"
#include "console/sdl/platform_sdl_test_access.h"
#include "game/frames.h"
#include "game/instructions.h"
#include "game_fixture.h"

using namespace console;

namespace {

class WindowFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::testDataHome();
    game::resetTables();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    SessionOptions options;
    options.clockSeconds = 36007;
    ASSERT_TRUE(startUp(options, makeSdlPlatform(WindowOptions{})));
    registerModule(Module{"NORZA95", game::pixelData()});
    spaces(0);  // the first statement pumps the window's start-up events
  }
  void TearDown() override { shutdown(); }

  template <typename F>
  EndReason endOf(F f) {
    return test::endOf(f);
  }
  static void buildSpritesOnce() { game::buildSprites(); }
};

}  // namespace

TEST_F(WindowFaultTest, CloseDuringAPauseEndsTheProgramInThePause) {
  pushQuitForTest();
  std::int64_t before = run().virtualMicros;
  int statements = 0;
  EndReason end = endOf([&] {
    pause(20);  // the window answers the close during the pause
    for (;; ++statements) spaces(0);
  });
  EXPECT_EQ(end, EndReason::WindowClosed);
  EXPECT_EQ(run().virtualMicros - before, 200'000);  // the game's time is the pause's
  EXPECT_EQ(statements, 0);
  EXPECT_FALSE(run().windowOpen);
  EXPECT_EQ(run().exitCode, 0);
}

TEST_F(WindowFaultTest, CloseDuringAKeyWaitEndsIt) {
  pushWindowEventForTest(*run().platform, TestWindowEvent::Close);
  EXPECT_EQ(endOf([] { game::waitForKey(); }), EndReason::WindowClosed);
}

TEST_F(WindowFaultTest, CloseDuringAnInstructionPageEndsIt) {
  buildSpritesOnce();
  pushQuitForTest();
  EXPECT_EQ(endOf([] { game::showInstructions(); }), EndReason::WindowClosed);
  EXPECT_EQ(run().errorCode, 0);
}

TEST_F(WindowFaultTest, CloseDuringAnErrorReportEndsItAtOnce) {
  pushQuitForTest();
  run().statementCountdown = 5;  // the report's key-wait is the first to see the close
  EXPECT_EQ(endOf([] { locate(0, 100, 0); }), EndReason::RuntimeError);
  EXPECT_EQ(run().errorCode, 5);
  EXPECT_FALSE(run().windowOpen);
}

TEST_F(WindowFaultTest, CtrlCGivesTheBreakReportWhereverTheGameIs) {
  struct Case {
    const char* where;
    int countdown;  // statements until the pump that sees Ctrl+C
    std::function<void()> run;
  } cases[] = {
      {"in a key wait", 0, [] { game::waitForKey(); }},
      {"during a pause", 1,
       [] {
         pause(5);  // Ctrl+C waits until the pause is over
         for (;;) spaces(0);
       }},
      {"while drawing", 4,
       [] {
         for (int i = 0;; ++i) fillBox(0, i % 600, 10, i % 600 + 5, 20, 9);
       }},
      {"on an instruction page", 0, [] { game::showInstructions(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TearDown();
    SetUp();
    // The report's key-wait empties the buffer first and then takes the
    // script's key, which stands for a key pressed after the report.
    run().feed.script = parseKeyScript("x");
    run().feed.next = 0;
    run().statementCountdown = c.countdown;
    pushKeyDownForTest(SDLK_c, KMOD_LCTRL);
    EXPECT_EQ(endOf(c.run), EndReason::Break);
    EXPECT_TRUE(run().ended);
    EXPECT_EQ(run().exitCode, 0);
    EXPECT_EQ(run().feed.next, 1u);  // the key-wait took its key
    std::string text = textDump();
    EXPECT_NE(text.find("中断しました NORZA95["), std::string::npos) << text;
  }
}
