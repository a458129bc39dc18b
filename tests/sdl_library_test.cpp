// SDL loaded by its soname: a library that is not there, or one without
// SDL's functions, is not loaded and says why; the platform made without it
// opens no window and does nothing else, and leaves the process's own SDL
// to work as before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/sdl/platform_sdl_test_access.h"
#include "console/sdl/sdl_library.h"
#include "console/session.h"
#include "game_fixture.h"

using namespace console;

namespace {

constexpr const char* kAbsent = "libnorza95-absent.so.0";

TEST(SdlLibrary, ALibraryThatIsNotThereOrIsNotSdlIsNotLoadedAndSaysWhy) {
  struct Case {
    const char* soname;
    const char* said;    // what the error says after the soname
    const char* reason;  // the loader's own words in it
  };
  const Case cases[] = {
      {kAbsent, " could not be loaded (", "cannot open shared object file"},
      // zlib, which the program links anyway: there, but without SDL's functions.
      {"libz.so.1", " could not be loaded: it has no SDL_AddEventWatch (", "undefined symbol: SDL_AddEventWatch"},
  };
  for (const Case& c : cases) {
    std::string error = "left from before";
    EXPECT_FALSE(loadSdlLibrary(c.soname, error).has_value()) << c.soname;
    EXPECT_EQ(error.rfind(std::string(c.soname) + c.said, 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(SdlLibrary, ThePlatformWithoutItOpensNoWindowAndTheProcesssOwnStillDoes) {
  test::testDataHome();
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  std::string problem;
  std::unique_ptr<Platform> none = makeSdlPlatformForTest(WindowOptions{}, kAbsent, problem);
  EXPECT_EQ(problem.rfind(std::string(kAbsent) + " could not be loaded", 0), 0u) << problem;
  EXPECT_FALSE(none->openWindow("norza95"));
  // Everything else answers as a platform whose window never opened.
  std::vector<std::uint8_t> keys;
  EXPECT_TRUE(none->pumpEvents(keys));
  EXPECT_TRUE(keys.empty());
  const std::vector<std::uint32_t> picture(kScreenWidth * kScreenHeight, 0xFFFFFF);
  none->present(picture.data(), Caret{});
  EXPECT_TRUE(readBackForTest(*none).pixels.empty());
  EXPECT_FALSE(isFullscreenForTest(*none));
  EXPECT_EQ(x11WindowForTest(*none), 0u);
  none->beep();
  EXPECT_EQ(beepCountForTest(*none), 0u);
  none->idle(1'000, -1);
  none->waitForEvent(1'000);
  EXPECT_FALSE(none->hasFocus());
  EXPECT_FALSE(none->closeRequested());
  EXPECT_FALSE(none->displayLost());
  none->closeWindow();
  none.reset();

  // A run on it does not start, as without a display, and leaves no run
  // behind: a headless one starts after it.
  EXPECT_FALSE(startUp(SessionOptions{}, makeSdlPlatformForTest(WindowOptions{}, kAbsent, problem)));
  ASSERT_TRUE(startUp(SessionOptions{}, makeHeadlessPlatform()));
  shutdown();
  // The process's own SDL was not touched: it loads, and its window opens.
  ASSERT_NE(sdlLibrary(), nullptr) << sdlLibraryProblem();
  EXPECT_EQ(sdlLibraryProblem(), "");
  std::unique_ptr<Platform> window = makeSdlPlatform(WindowOptions{});
  ASSERT_TRUE(window->openWindow("norza95"));
  window->present(picture.data(), Caret{});
  const WindowPicture shown = readBackForTest(*window);
  ASSERT_EQ(shown.pixels.size(), picture.size());
  EXPECT_EQ(shown.pixels[0], 0xFFFFFFu);
  window->closeWindow();
}

}  // namespace
