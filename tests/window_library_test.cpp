// The window's library seen from outside the program: a run without a window
// never loads SDL (nor the X11 it brings), as the dynamic loader's own trace
// shows; and where SDL cannot be loaded, a window says so in one line while
// the runs without one go on as ever.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kWindowEnv =
    "SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy";

class WindowLibraryTest : public test::ProgramRunTest {
 protected:
  // The loader's trace of the libraries one run loads (LD_DEBUG=libs, in
  // files of its own, not on the program's stderr).
  std::string librariesLoaded(const std::string& args, const std::string& env = "") {
    const fs::path traces = dir_ / "traces";
    fs::remove_all(traces);
    fs::create_directories(traces);
    last_ = run(args + " >/dev/null", env + " LD_DEBUG=libs LD_DEBUG_OUTPUT='" + (traces / "trace").string() + "'");
    std::string all;
    for (const auto& file : fs::directory_iterator(traces)) all += read(file.path());
    return all;
  }

  // The lines of text that start with prefix.
  static std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
  }

  test::ProgramResult last_{};
};

TEST_F(WindowLibraryTest, RunsWithoutAWindowLoadNeitherSdlNorX11) {
  // A game kept by a window, for the check a continued game gets.
  ASSERT_EQ(run("--clock=10:00:07 --keys='172{close}'", kWindowEnv).exitCode, 0);
  for (const char* args : {"--version", "--help", "--headless --keys=1", "--headless --continue --keys=1"}) {
    const std::string trace = librariesLoaded(args);
    EXPECT_EQ(last_.exitCode, 0) << args << ": " << last_.err;
    // The trace is there: it names the C library every run loads.
    ASSERT_NE(trace.find("libc.so.6"), std::string::npos) << args;
    EXPECT_EQ(trace.find("libSDL2"), std::string::npos) << args;
    EXPECT_EQ(trace.find("libX11"), std::string::npos) << args;
  }
  // The same trace of a window about to open (without a display, so none
  // opens) does name SDL.
  const std::string trace = librariesLoaded("--keys=1", "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11");
  EXPECT_NE(trace.find("libSDL2-2.0.so.0"), std::string::npos);
}

TEST_F(WindowLibraryTest, WithoutAUsableSdlAWindowSaysWhyInOneLineAndHeadlessRunsAsBefore) {
  ASSERT_EQ(run("--clock=10:00:07 --keys='172{close}'", kWindowEnv).exitCode, 0);
  ASSERT_EQ(run("--headless --continue --dump-state=kept.json --dump-text=kept.txt").exitCode, 0);
  // The kept keys (game type 1, difficulty 7) replayed.
  ASSERT_NE(read(dir_ / "kept.json").find("\"typeKey\":7"), std::string::npos);
  ASSERT_EQ(run("--headless --clock=10:00:07 --keys=1725 --dump-state=fresh.json").exitCode, 0);

  // In place of SDL, the loader first finds a file that is no library, then
  // a library without SDL's functions (zlib's own).
  Dl_info zlib{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&zlibVersion), &zlib), 0);
  struct Case {
    const char* what;
    const char* reason;  // in the loader's words
  };
  for (const Case& c : {Case{"no library", "file too short"}, Case{"zlib", "undefined symbol: SDL_"}}) {
    const fs::path folder = dir_ / "libraries";
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (std::string(c.what) == "zlib") {
      fs::create_symlink(zlib.dli_fname, folder / "libSDL2-2.0.so.0");
    } else {
      write(folder / "libSDL2-2.0.so.0", "");
    }
    const std::string env = std::string("LD_LIBRARY_PATH='") + folder.string() + "' ";

    for (const char* args : {"--keys=1", "--continue --keys=1"}) {
      test::ProgramResult r = run(args, env + kWindowEnv);
      // As without a display: the start-up message and exit status 0.
      EXPECT_EQ(r.exitCode, 0) << c.what << ", " << args << ": " << r.err;
      EXPECT_NE(r.err.find("ウィンドウをオープンできません"), std::string::npos) << r.err;
      const std::vector<std::string> lines = linesStarting(r.err, "norza95: no window could be opened");
      ASSERT_EQ(lines.size(), 1u) << c.what << ", " << args << ": " << r.err;
      EXPECT_EQ(lines[0].rfind("norza95: no window could be opened: libSDL2-2.0.so.0 could not be loaded", 0), 0u)
          << lines[0];
      EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    }
    // Runs without a window are as they were, the kept game's check
    // included; the window that opened none left the kept game as it was.
    ASSERT_EQ(run("--headless --continue --dump-state=k.json --dump-text=k.txt", env).exitCode, 0) << c.what;
    EXPECT_EQ(read(dir_ / "k.json"), read(dir_ / "kept.json")) << c.what;
    EXPECT_EQ(read(dir_ / "k.txt"), read(dir_ / "kept.txt")) << c.what;
    ASSERT_EQ(run("--headless --clock=10:00:07 --keys=1725 --dump-state=f.json", env).exitCode, 0) << c.what;
    EXPECT_EQ(read(dir_ / "f.json"), read(dir_ / "fresh.json")) << c.what;
    test::ProgramResult version = run("--version >v.txt", env);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(read(dir_ / "v.txt").rfind("norza95 ", 0), 0u);
  }
}

}  // namespace
