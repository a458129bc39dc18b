// The norza95 program from the outside: its options, exit codes and dumps.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/png.h"
#include "program_fixture.h"

namespace fs = std::filesystem;

namespace {

using Result = test::ProgramResult;

class ProgramTest : public test::ProgramRunTest {};

}  // namespace

TEST_F(ProgramTest, HeadlessRunStopsAtTheMenuAndWritesAllDumps) {
  Result r = run("--headless --clock=10:00:07 --dump-text=t --dump-state=s.json --screenshot=s.png");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string text = read(dir_ / "t");
  EXPECT_NE(text.find("どちらにしますか ？"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 24);
  std::string state = read(dir_ / "s.json");
  EXPECT_NE(state.find("\"rndSeed\":203"), std::string::npos);
  EXPECT_NE(state.find("\"grade\":null"), std::string::npos);
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels = console::readPng(dir_ / "s.png", w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 384);
}

TEST_F(ProgramTest, OptionsFromTheKeysReachTheStateDump) {
  Result r = run("--headless --clock=10:00:07 --keys=1725 --dump-state=s.json");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string state = read(dir_ / "s.json");
  for (const char* field : {"\"gameType\":2", "\"difficulty\":1", "\"messageTime\":5", "\"pauseLength\":250",
                            "\"completeVictoryThreshold\":30"}) {
    EXPECT_NE(state.find(field), std::string::npos) << field;
  }
  // Stopped at the message-time question, before free placement ran.
  r = run("--headless --clock=10:00:07 --keys=172 --dump-state=s.json");
  EXPECT_NE(read(dir_ / "s.json").find("\"typeKey\":7"), std::string::npos);
}

TEST_F(ProgramTest, RecordedRunReplaysToTheSameState) {
  // The second run ends with the break report at the foot of the screen; the
  // key that ends its wait is recorded too, so the replay also gets to the
  // report's last line feed, which scrolls the screen.
  for (const char* keys : {"x{wait 40}17{wait 3}25", "x171{ctrl-c}q"}) {
    Result r = run(std::string("--headless --clock=11:22:33 --keys='") + keys +
                   "' --record=rec --dump-state=a.json --dump-text=a.txt");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = run("--headless --keys-file=rec --dump-state=b.json --dump-text=b.txt");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(read(dir_ / "a.json"), read(dir_ / "b.json")) << read(dir_ / "rec");
    EXPECT_EQ(read(dir_ / "a.txt"), read(dir_ / "b.txt")) << keys;
  }
}

TEST_F(ProgramTest, BadOptionsAndScriptsExitWith2AndOneLine) {
  const char* cases[] = {"--bogus",          "--keys='{nope}'",   "--keys-file=missing-file",
                         "--clock=25:00:00", "--scale=0",         "--keys='あ'",
                         "--scale=' 2'",     "--scale=+2",        "--scale='2 '",
                         "--scale=02x",      "--keys='{close 0}'"};
  for (const char* args : cases) {
    Result r = run(std::string("--headless ") + args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
  }
}

TEST_F(ProgramTest, HelpAndVersion) {
  EXPECT_EQ(run("--help >help.txt").exitCode, 0);
  EXPECT_NE(read(dir_ / "help.txt").find("--headless"), std::string::npos);
  EXPECT_EQ(run("--version >version.txt").exitCode, 0);
  EXPECT_EQ(read(dir_ / "version.txt").rfind("norza95 ", 0), 0u);
}

TEST_F(ProgramTest, WithoutADisplayTheStartUpMessageAndExitZero) {
  // No display and no driver asked for: SDL's silent fallback counts as no window.
  Result r = run("--keys=1", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("ウィンドウをオープンできません"), std::string::npos) << r.err;
  // The same in English, on a line of its own.
  EXPECT_NE(r.err.find("\nnorza95: no window could be opened (no display"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, WindowRunsAtAnyScaleLookLikeTheHeadlessOne) {
  // The software renderer: the offscreen driver's GL library keeps memory
  // past exit, which the leak checker of the sanitizer build would report.
  const char* env = "SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0";
  Result r = run("--headless --clock=10:00:07 --screenshot=h.png");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  int w, h;
  std::vector<std::uint32_t> headless = console::readPng(dir_ / "h.png", w, h);
  for (const char* window : {"", "--scale=1", "--scale=3", "--fullscreen", "--keypad-digits"}) {
    r = run(std::string("--clock=10:00:07 --keys='{wait 50}{close}' --screenshot=w.png ") + window, env);
    ASSERT_EQ(r.exitCode, 0) << window << ": " << r.err;
    EXPECT_EQ(console::readPng(dir_ / "w.png", w, h), headless) << window;
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 384);
  }
}

TEST_F(ProgramTest, RecordedWindowRunReplaysHeadlessToTheSameState) {
  // A first turn in a window: its pauses take real time, its polls are paced.
  Result r =
      run("--clock=10:00:07 --keys='x1{wait 200}220{wait 500}{close}' "
          "--record=rec --dump-state=window.json",
          "SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software "
          "SDL_FRAMEBUFFER_ACCELERATION=0");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = run("--headless --keys-file=rec --dump-state=replay.json");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(read(dir_ / "window.json"), read(dir_ / "replay.json")) << read(dir_ / "rec");
  EXPECT_NE(read(dir_ / "rec").find("{close"), std::string::npos);
}
