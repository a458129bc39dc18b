// The layers as the includes show them: the operating system is reached
// only through console/os/ (and the platform folders that need a system's
// own headers), the game sees nothing of the runtime but console/console.h,
// the run's inner state is the runtime's own and the test side's, and no
// header outside console/sdl/ brings SDL to its includer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What a system header is, by the family it belongs to.
enum class Family { None, Posix, Sdl, X11, Emscripten, Windows };

// Sorts a header by its name alone, and the first match wins. A name no pattern knows, such as
// cstdio, comes out as None, which strayReason lets through from any folder.
Family familyOf(const std::string& header) {
  // Static, so the pattern is compiled once and not for every include scanned. csignal needs its
  // own alternative because it has no .h, while sys/ is anchored only at the start and so takes in
  // sys/stat.h and sys/wait.h alike.
  static const std::regex posix(
      R"(^(unistd|fcntl|signal|csignal|dlfcn|poll|sched|pthread|dirent|termios|spawn|syslog)\.h$|^csignal$|^sys/)");
  // rfind with position 0 can match only at the start, so this is a prefix test: SDL.h passes it,
  // and so would SDL2/SDL.h.
  if (header.rfind("SDL", 0) == 0) return Family::Sdl;
  if (header.rfind("X11/", 0) == 0) return Family::X11;
  if (header.rfind("emscripten", 0) == 0) return Family::Emscripten;
  if (std::regex_search(header, posix)) return Family::Posix;
  // Anchored at both ends, so that io matches io.h alone and not iostream.
  static const std::regex windows(R"(^(windows|winuser|winresrc|imm|mmsystem|shellapi|shlobj|io|process)\.h$)");
  if (std::regex_search(header, windows)) return Family::Windows;
  return Family::None;
}

// Why file (a path from the source root) may not include header (as written
// between the brackets or quotes); "" when it may.
std::string strayReason(const std::string& file, const std::string& header, bool angled) {
  // The folder must be given with its closing slash: "console/os/" then leaves out console/os.h,
  // which has a rule of its own below.
  auto under = [&](const char* folder) { return file.rfind(folder, 0) == 0; };
  // The size is tested first because size() - 2 would wrap round for a shorter path, and compare
  // throws when its start lies past the end.
  const bool isHeader = file.size() > 2 && file.compare(file.size() - 2, 2, ".h") == 0;
  const bool game = under("game/") || under("enemy/") || under("fleet/");
  // Quoted includes are judged by the project's own two rules and return here; the family rules
  // further down see only bracketed ones.
  if (!angled) {
    // For game code this comes before the run-state rule, so enemy/move.cpp including
    // console/run_state.h is given this reason. Its own headers, such as game/state.h, pass.
    if (game && header.rfind("console/", 0) == 0 && header != "console/console.h") {
      return "the game includes nothing of the runtime but console/console.h";
    }
    // The headers of the run's inner state: outside console/, only the test
    // side (tests, tools, benchmarks) looks inside a run; main goes through
    // session.h and the seams.
    static const std::set<std::string> runState = {"console/run_state.h", "console/window_state.h",
                                                   "console/key_feed.h", "console/held_polls.h",
                                                   "console/drawing_queue.h"};
    const bool testSide = under("tests/") || under("tools/") || under("bench/");
    // The console/ prefix covers its subfolders too, so console/os/posix_fault.cpp may include
    // these headers while app/main.cpp may not. A new header of inner state is guarded only once
    // it is in the set above.
    if (runState.count(header) != 0 && !under("console/") && !testSide) {
      return "the run's state is the runtime's own: outside console/ only tests, tools and benchmarks include it";
    }
    return "";
  }
  const Family family = familyOf(header);
  if (family == Family::None) return "";
  // Has to stand before the folder rules: tests/sdl_window.h would otherwise reach the last return
  // and be allowed. A .cpp file in tests/ may still include SDL.
  if ((family == Family::Sdl || family == Family::X11) && isHeader && !under("console/sdl/")) {
    return "no header outside console/sdl/ includes SDL or X11";
  }
  // The platform folders each return their own verdict before the general console/ rule below.
  // With that rule first, even console/os/posix.cpp would be refused fcntl.h.
  if (under("console/os/")) {
    return family == Family::Posix || family == Family::Emscripten || family == Family::Windows
               ? ""
               : "the operating-system layer opens no window";
  }
  if (under("console/win32/")) return family == Family::Windows ? "" : "the Win32 window uses Win32 alone";
  // Besides SDL and X11 this leaves POSIX headers open to the window, as platform_sdl.cpp needs
  // for sys/eventfd.h.
  if (under("console/sdl/")) return family == Family::Emscripten ? "the window is no web page" : "";
  if (under("console/web/")) return family == Family::Emscripten ? "" : "the web page reaches the system through os/";
  // The seam itself names the type of the end signal's flag.
  if (file == "console/os.h" && header == "csignal") return "";
  // Catches what is left of console/ after its platform folders, together with app/ and the game.
  if (under("console/") || under("app/") || game) return "the system is reached through console/os.h";
  // Reached by the test side, for example tests/edges_test.cpp with sys/wait.h.
  return "";
}

struct Stray {
  std::string where;  // file:line
  std::string header;
  std::string reason;
};

// Takes a stream rather than opening the file, so the tests can feed it made-up lines; file serves
// only for the rules and for the place reported. Lines are matched one by one without
// preprocessing, so includes in every #if branch count, whatever the platform.
std::vector<Stray> strayIncludes(const std::string& file, std::istream& text) {
  // Only blanks may come before the #, which keeps out an include behind //. Group 1 is the
  // opening bracket or quote, group 2 the header's name.
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Stray> found;
  std::string line;
  for (int number = 1; std::getline(text, line); ++number) {
    // The match points into line, so the name has to be copied out before the next getline
    // overwrites it.
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    std::string reason = strayReason(file, m[2], m[1] == "<");
    if (!reason.empty()) found.push_back({file + ":" + std::to_string(number), m[2], reason});
  }
  return found;
}

// The paths in the table are only labels and no file is opened. Most rules appear with both a
// refused and an allowed include, so a rule made too strict shows up as well as one made too
// loose.
TEST(IncludeScan, TellsAStrayIncludeFromAnAllowedOne) {
  struct Case {
    const char* file;
    const char* line;
    bool stray;
  };
  const Case cases[] = {
      {"console/errors.cpp", "#include <unistd.h>", true},
      {"console/errors.cpp", "  #  include <sys/stat.h>", true},
      {"console/run.cpp", "#include <csignal>", true},
      {"console/run.cpp", "#include <signal.h>", true},
      {"console/keyboard.cpp", "#include <SDL.h>", true},
      {"console/screen.cpp", "#include <emscripten/html5.h>", true},
      {"console/platform.h", "#include <X11/Xlib.h>", true},
      {"app/options.cpp", "#include <fcntl.h>", true},
      {"app/main_web.cpp", "#include <emscripten.h>", true},
      {"console/run.cpp", "#include <cstdio>", false},
      {"console/run.cpp", "#include \"console/os.h\"", false},
      {"console/os.h", "#include <csignal>", false},
      {"console/os/posix.cpp", "#include <fcntl.h>", false},
      {"console/os/web_fault.cpp", "#include <emscripten.h>", false},
      {"console/os/posix.cpp", "#include <SDL.h>", true},
      {"console/sdl/platform_sdl.cpp", "#include <SDL.h>", false},
      {"console/sdl/platform_sdl.cpp", "#include <sys/eventfd.h>", false},
      {"console/sdl/x11_window.h", "#include <X11/Xlib.h>", false},
      {"console/sdl/platform_sdl.cpp", "#include <emscripten.h>", true},
      {"console/web/platform_web.cpp", "#include <emscripten/html5.h>", false},
      {"console/web/platform_web.cpp", "#include <unistd.h>", true},
      {"console/os/win32.cpp", "#include <windows.h>", false},
      {"console/win32/platform_win32.cpp", "#include <windows.h>", false},
      {"console/win32/platform_win32.cpp", "#include <SDL.h>", true},
      {"console/screen.cpp", "#include <windows.h>", true},
      {"app/main.cpp", "#include <io.h>", true},
      {"tests/sdl_window.h", "#include <SDL.h>", true},
      {"tests/edges_test.cpp", "#include <sys/wait.h>", false},
      {"game/turns.cpp", "#include \"console/console.h\"", false},
      {"enemy/move.cpp", "#include \"console/run_state.h\"", true},
      {"fleet/attack.cpp", "#include \"console/session.h\"", true},
      {"app/main.cpp", "#include \"console/run_state.h\"", true},
      {"app/options.cpp", "#include \"console/window_state.h\"", true},
      {"app/main_web.cpp", "#include \"console/held_polls.h\"", true},
      {"app/state_dump.cpp", "#include \"console/key_feed.h\"", true},
      {"app/main.cpp", "#include \"console/drawing_queue.h\"", true},
      {"app/main.cpp", "#include \"console/session.h\"", false},
      {"console/screen.cpp", "#include \"console/window_state.h\"", false},
      {"console/os/posix_fault.cpp", "#include \"console/run_state.h\"", false},
      {"tests/soak.cpp", "#include \"console/run_state.h\"", false},
      {"tools/corpus_tool.cpp", "#include \"console/key_feed.h\"", false},
      {"bench/console_bench.cpp", "#include \"console/window_state.h\"", false},
      {"game/start.cpp", "#include <unistd.h>", true},
      {"game/start.cpp", "#include \"game/state.h\"", false},
      {"console/run.cpp", "// #include <unistd.h> in a comment", false},
  };
  for (const Case& c : cases) {
    std::istringstream text(std::string("// first line\n") + c.line + "\n");
    std::vector<Stray> found = strayIncludes(c.file, text);
    EXPECT_EQ(!found.empty(), c.stray) << c.file << ": " << c.line;
    // EXPECT_EQ does not end the test, so found may be empty here even for a case marked stray.
    if (!found.empty()) {
      EXPECT_EQ(found[0].where, std::string(c.file) + ":2");
    }
  }
}

TEST(IncludeScan, NoSourceFileIncludesAcrossTheLayers) {
  const fs::path root = NORZA_SOURCE_DIR;
  std::size_t scanned = 0;
  std::vector<Stray> found;
  // A folder missing from the tree makes the iterator throw and the test fail; a new source folder
  // is scanned only once it is listed here.
  for (const char* room : {"console", "app", "game", "enemy", "fleet", "tests", "tools", "bench"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / room)) {
      const fs::path& path = entry.path();
      if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
      std::ifstream in(path);
      // The rules compare prefixes with forward slashes, so the path is made relative to the root
      // and generic on every system.
      for (Stray& s : strayIncludes(fs::relative(path, root).generic_string(), in)) found.push_back(std::move(s));
      ++scanned;
    }
  }
  // The scan saw the tree: the runtime's core, its platforms and the game.
  EXPECT_GT(scanned, 100u);
  // Strays are gathered first and reported one failure each, so a single run lists them all.
  for (const Stray& s : found) ADD_FAILURE() << s.where << ": <" << s.header << "> " << s.reason;
}

}  // namespace
