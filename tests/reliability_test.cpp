// The program at its edges, as a script calling it meets them: outputs that
// cannot be written, bad output paths, key files that never end, signals,
// a reader of stderr that went away, an X server that goes away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "program_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kWindowEnv =
    "SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy";

using Result = test::ProgramResult;

class ReliabilityTest : public test::ProgramRunTest {
 protected:
  // Names in dir_ other than the test's own files: what a run left behind.
  std::vector<std::string> leftovers(const std::vector<std::string>& expected) {
    std::vector<std::string> extra;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::string name = entry.path().filename().string();
      if (name == "stderr" || name == "data") continue;
      if (std::find(expected.begin(), expected.end(), name) == expected.end()) extra.push_back(name);
    }
    return extra;
  }
};

// A child process of the test, with its own process id for signals.
struct Child {
  pid_t pid = -1;
  std::string err;

  static Child start(const std::string& shellCommand, const std::string& errFile) {
    Child c;
    c.err = errFile;
    c.pid = ::fork();
    if (c.pid == 0) {
      ::setpgid(0, 0);
      int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 2);
      ::close(fd);
      ::execl("/bin/sh", "sh", "-c", shellCommand.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return c;
  }
  // Waits until the program (not the shell before it) catches this signal:
  // its handlers are in place.
  bool catches(int signal, std::chrono::seconds limit = std::chrono::seconds(20)) const {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
      std::string name;
      std::getline(comm, name);
      if (name != "norza95") {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      std::ifstream status("/proc/" + std::to_string(pid) + "/status");
      std::string line;
      while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
          unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
          if (mask & (1ull << (signal - 1))) return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // The exit code (-1 for a signal), or -2 when it has not ended in time.
  int wait(std::chrono::milliseconds limit = std::chrono::milliseconds(20'000)) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (std::chrono::steady_clock::now() >= until) return -2;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

}  // namespace

// ---- files ------------------------------------------------------------------------------

TEST_F(ReliabilityTest, AFailedOutputLeavesItsPathAsItWas) {
  // A device node at the path (the one that always reports a full disk):
  // the write fails and the node is still there.
  fs::path device = dir_ / "full";
  if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0) {
    Result r = run("--headless --keys=12 --screenshot=full --dump-text=t.txt");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    struct stat st {};
    ASSERT_EQ(::stat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_NE(read(dir_ / "t.txt").find("ＧＡＭＥ ＴＹＰＥ"), std::string::npos) << "the other dumps are written";
    EXPECT_EQ(leftovers({"full", "t.txt"}), std::vector<std::string>{});
  }
  // A regular file whose new content cannot be written (no file may grow:
  // a size limit of 0): the old file stays whole, and nothing else is left
  // in the folder.
  fs::remove(device);
  fs::remove(dir_ / "t.txt");
  for (const char* option : {"--screenshot", "--dump-text", "--dump-state", "--record"}) {
    SCOPED_TRACE(option);
    write(dir_ / "out", "old");
    std::string err = (dir_ / "stderr").string();
    std::string shell =
        "trap '' XFSZ; ulimit -f 0; " + command(std::string("--headless --keys=12 ") + option + "=out", "");
    // stderr through a reader that has no size limit.
    std::string line = "(sh -c \"";
    line.append(shell).append("\"; echo \"exit $?\") 2>&1 | cat >'").append(err).append("'");
    int status = std::system(line.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(read(err).find("exit 1"), std::string::npos) << read(err);
    EXPECT_EQ(read(dir_ / "out"), "old");
    EXPECT_NE(read(err).find("cannot write out"), std::string::npos) << read(err);
    EXPECT_EQ(leftovers({"out"}), std::vector<std::string>{});
  }
}

TEST_F(ReliabilityTest, OutputsReplaceTheirFileWhole) {
  // Over an old file, through a link to a file (the link stays a link), and
  // into a FIFO that a reader drains.
  write(dir_ / "old.txt", std::string(100'000, 'x'));
  write(dir_ / "real.json", "old");
  fs::create_symlink("real.json", dir_ / "link.json");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  std::string fromFifo;
  std::thread reader([&] { fromFifo = read(dir_ / "fifo"); });
  Result r = run("--headless --clock=10:00:07 --dump-text=old.txt --dump-state=link.json --record=fifo");
  reader.join();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(read(dir_ / "old.txt").find('x'), std::string::npos);
  EXPECT_NE(read(dir_ / "old.txt").find("どちらにしますか"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.json"));
  EXPECT_NE(read(dir_ / "real.json").find("\"rndSeed\""), std::string::npos);
  EXPECT_EQ(fromFifo, "{time 10:00:07}\n");
  EXPECT_EQ(leftovers({"old.txt", "real.json", "link.json", "fifo"}), std::vector<std::string>{});
}

TEST_F(ReliabilityTest, BadOutputPathsAreRefusedBeforeAnythingStarts) {
  fs::create_directories(dir_ / "folder");
  write(dir_ / "file", "");
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--screenshot=folder", "is a folder"},
      {"--dump-text=folder/", "is a folder"},
      {"--dump-state=missing/s.json", "no folder missing"},
      {"--record=file/r.keys", "Not a directory"},
      {"--dump-text=/proc/t.txt", "cannot write into /proc"},
      {"--dump-text=a --dump-state=./a", "name the same file"},
      {"--dump-text=file --record=../", "is a folder"},
      {"--screenshot=file --record=file", "name the same file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // No display: a run that got as far as the window would say so.
    Result r = run(std::string("--keys=1 ") + c.args, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ウィンドウ"), std::string::npos) << r.err;
  }
  EXPECT_EQ(read(dir_ / "file"), "");
  EXPECT_EQ(leftovers({"folder", "file"}), std::vector<std::string>{});
}

TEST_F(ReliabilityTest, KeyFilesAreRegularFilesOrStandardInputWithinABound) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  std::string big(16 * 1024 * 1024, 'x');
  big.replace(0, 8, "{ctrl-c}");
  write(dir_ / "16mib.keys", big);
  write(dir_ / "over.keys", big + "x");
  const struct {
    const char* args;
    int exitCode;
    const char* message;
  } cases[] = {
      {"--keys-file=/dev/zero", 2, "not a regular file"},
      {"--keys-file=fifo", 2, "not a regular file"},  // never waits for a writer
      {"--keys-file=.", 2, "not a regular file"},
      {"--keys-file=over.keys", 2, "larger than 16 MiB"},
      {"--keys-file=- </dev/zero", 2, "larger than 16 MiB"},
      {"--keys-file=16mib.keys", 0, ""},
      {"--keys-file=- --dump-text=t <16mib.keys", 0, ""},
      {"--keys-file=/dev/stdin --dump-text=t <16mib.keys", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Result r = run(std::string("--headless ") + c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.exitCode == 2) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
  }
  // Standard input is read as a script: the break report came from it.
  EXPECT_NE(read(dir_ / "t").find("中断しました"), std::string::npos);
  // Through a pipe too.
  int status = std::system(("printf 1725 | (" + command("--headless --keys-file=- --dump-state=s.json") + ")").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(read(dir_ / "s.json").find("\"typeKey\":7"), std::string::npos);
}

TEST_F(ReliabilityTest, ARelativeDataHomeIsIgnored) {
  fs::create_directories(dir_ / "home");
  int status = std::system(("cd '" + dir_.string() + "' && HOME='" + (dir_ / "home").string() +
                            "' XDG_DATA_HOME=relative '" NORZA95_BINARY "' --headless 2>/dev/null")
                               .c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(dir_ / "relative"));
  EXPECT_TRUE(fs::is_directory(dir_ / "home" / ".local" / "share" / "Vostrel"));
}

// ---- signals and pipes ---------------------------------------------------------------------

TEST_F(ReliabilityTest, EndSignalsEndTheRunAsACloseWithItsDumpsAndAnExactRecord) {
  // A headless run with a long script (a while of empty polls: those of the
  // break report's key-wait, made one by one, where the game's own key loops
  // would take a scripted wait in one step), or a window waiting at the menu.
  std::string longScript;
  for (int i = 0; i < 200; ++i) longScript += "{wait 10000000}";
  write(dir_ / "long.keys", "{time 10:00:07}1{ctrl-c}" + longScript);
  const struct {
    const char* mode;
    int signal;
  } cases[] = {
      {"--headless --keys-file=long.keys", SIGINT}, {"--headless --keys-file=long.keys", SIGTERM},
      {"--headless --keys-file=long.keys", SIGHUP}, {"--clock=10:00:07 --keys=1", SIGINT},
      {"--clock=10:00:07 --keys=1", SIGTERM},       {"--clock=10:00:07 --keys=1", SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + strsignal(c.signal));
    fs::remove(dir_ / "rec");
    Child child =
        Child::start(command(std::string(c.mode) + " --record=rec --dump-state=a.json --dump-text=a.txt", kWindowEnv),
                     (dir_ / "stderr").string());
    ASSERT_TRUE(child.catches(c.signal));
    ::kill(child.pid, c.signal);
    EXPECT_EQ(child.wait(), 0) << read(dir_ / "stderr");
    std::string record = read(dir_ / "rec");
    EXPECT_NE(record.find("{close"), std::string::npos) << record;
    Result r = run("--headless --keys-file=rec --dump-state=b.json --dump-text=b.txt");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(read(dir_ / "a.json"), read(dir_ / "b.json")) << record;
    EXPECT_EQ(read(dir_ / "a.txt"), read(dir_ / "b.txt")) << record;
  }
}

TEST_F(ReliabilityTest, AReaderOfStderrThatWentAwayIsNoReasonToDie) {
  // stderr is a pipe nobody reads any more; a failed dump writes to it.
  std::string shell =
      "exec 2>&-; " + command("--headless --dump-text=/dev/full --dump-state=s.json", "") + " 2>&3 3>&-";
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 3);
    ::execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(read(dir_ / "s.json").find("\"rndSeed\""), std::string::npos);
}

// ---- the display going away ------------------------------------------------------------------

namespace {

// An Xvfb of the test's own on a display of its own, stopped at will.
struct XServer {
  pid_t pid = -1;
  std::string display;
  std::string socket;
  std::string lock;

  XServer() = default;
  XServer(XServer&& other) noexcept
      : pid(other.pid),
        display(std::move(other.display)),
        socket(std::move(other.socket)),
        lock(std::move(other.lock)) {
    other.pid = -1;
  }
  XServer& operator=(XServer&&) = delete;

  // A server killed outright leaves its socket and its lock behind.
  void forget() {
    const bool held = lockHolder(lock) == pid;  // else another server's
    ::waitpid(pid, nullptr, 0);
    pid = -1;
    if (!held) return;
    ::unlink(socket.c_str());
    ::unlink(lock.c_str());
  }

  // The server that holds a display's lock file (its pid), or -1.
  static pid_t lockHolder(const std::string& lockFile) {
    std::ifstream in(lockFile);
    long holder = -1;
    return in >> holder ? static_cast<pid_t>(holder) : -1;
  }

  static std::optional<XServer> start(int number) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return std::nullopt;
    XServer x;
    x.display = ":" + std::to_string(number);
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    x.socket = socket;
    x.lock = "/tmp/.X" + std::to_string(number) + "-lock";
    x.pid = ::fork();
    if (x.pid == 0) {
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execlp("Xvfb", "Xvfb", x.display.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Up once it takes a connection.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
      bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      // Ours, not another server's on the same display.
      if (::waitpid(x.pid, nullptr, WNOHANG) != 0) {
        x.pid = -1;
        return std::nullopt;
      }
      if (up && lockHolder(x.lock) == x.pid) return x;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }
  void stop(int signal = SIGTERM) {
    if (pid <= 0) return;
    ::kill(pid, signal);
    if (signal != SIGSTOP) forget();
  }
  ~XServer() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      forget();
    }
  }
};

}  // namespace

TEST_F(ReliabilityTest, ALostDisplayEndsTheRunWithItsDumpsAndOneLine) {
  const struct {
    const char* where;
    const char* keys;
    int waitMs;  // before the server goes
    bool duringClose;
  } cases[] = {
      {"at the menu", "", 300, false},
      // Message time 8: the messages of the deployment wait in pauses of 4 s.
      {"during a pause", "1228", 2500, false},
      {"while the window is being closed", "", 300, true},
  };
  int display = 122;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    // The first display from here that no other server holds.
    std::optional<XServer> x = [&display] {
      for (int tries = 1;; ++tries) {
        std::optional<XServer> server = XServer::start(display++);
        if (server || tries == 40) return server;
      }
    }();
    ASSERT_TRUE(x) << "Xvfb did not start on any display up to :" << display - 1;
    fs::remove(dir_ / "a.txt");
    fs::remove(dir_ / "rec");
    Child child =
        Child::start(command(std::string("--clock=10:00:07 --keys='") + c.keys + "' --dump-text=a.txt --record=rec",
                             // SDL's state for a dead display is left as it is
                             // on purpose: the leak checker is told so.
                             "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=" + x->display +
                                 " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0"),
                     (dir_ / "stderr").string());
    // The run takes SIGTERM once its window is open; then a while of the
    // run (the exit status and dumps, not this time, are the test).
    ASSERT_TRUE(child.catches(SIGTERM));
    std::this_thread::sleep_for(std::chrono::milliseconds(c.waitMs));
    if (c.duringClose) {
      // The server holds still, the run is asked to end, and the server dies
      // once the dumps are written: the close itself meets the dead display.
      x->stop(SIGSTOP);
      ::kill(child.pid, SIGTERM);
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!fs::exists(dir_ / "rec") && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      x->stop(SIGKILL);
    } else {
      x->stop();
    }
    auto lost = std::chrono::steady_clock::now();
    int code = child.wait();
    auto took = std::chrono::steady_clock::now() - lost;
    ASSERT_NE(code, -2) << "still running";
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(code, 1);
    std::string err = read(dir_ / "stderr");
    EXPECT_EQ(err, "norza95: the display went away; the run ended as at a close\n");
    std::string text = read(dir_ / "a.txt");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 24) << text;
    // The record replays to the same screen.
    Result r = run("--headless --keys-file=rec --dump-text=b.txt");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(read(dir_ / "b.txt"), text) << read(dir_ / "rec");
  }
}
