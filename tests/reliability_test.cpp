// The program at its edges, as a script calling it meets them: outputs that
// cannot be written, bad output paths, key files that never end, signals,
// a reader of stderr that went away, an X server that goes away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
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

// Waits until ready() holds, for at most 20 s.
template <typename F>
bool eventually(F ready) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Fills a pipe or a FIFO through fd until it takes no more: a reader that
// takes nothing. fd is left blocking.
void fill(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::string block(4096, 'x');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

// Whether the program (not the test's child before it runs the program)
// has file open.
bool opened(pid_t pid, const fs::path& file) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  if (name != "norza95") return false;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    if (fs::read_symlink(entry.path(), ec) == file) return true;
  }
  return false;
}

// What /proc says the process does with a signal: caught, ignored, neither.
char disposition(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  char seen = '-';
  while (std::getline(status, line)) {
    const bool caught = line.rfind("SigCgt:", 0) == 0, ignored = line.rfind("SigIgn:", 0) == 0;
    if ((caught || ignored) && (std::stoull(line.substr(7), nullptr, 16) & (1ull << (signal - 1)))) {
      seen = caught ? 'c' : 'i';
    }
  }
  return seen;
}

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

TEST_F(ReliabilityTest, OutputsWrittenInPlaceNeverHoldTheEndBack) {
  // A FIFO nobody opens, a FIFO or a pipe (as /dev/stdout) whose reader takes
  // nothing: the run ends all the same, with its other outputs written and
  // exit 1; an end signal cuts a write short that would wait for ever.
  const struct {
    const char* what;
    const char* env;
    const char* args;
    const char* blocked;  // the output that cannot be written
    bool readerTakesNothing;
    bool onStdout;
  } cases[] = {
      {"a FIFO without a reader", "", "--headless --keys=1 --dump-text=fifo --dump-state=s.json --record=r.keys",
       "fifo", false, false},
      {"a full FIFO", "", "--headless --keys=1 --dump-text=t.txt --dump-state=s.json --record=fifo --screenshot=p.png",
       "fifo", true, false},
      {"a full pipe as /dev/stdout", "",
       "--headless --keys=1 --dump-text=t.txt --dump-state=s.json --record=/dev/stdout --screenshot=p.png",
       "/dev/stdout", true, true},
      {"a full pipe as /dev/stdout, in a window", kWindowEnv,
       "--keys='1{close}' --dump-text=t.txt --dump-state=s.json --record=/dev/stdout --screenshot=p.png", "/dev/stdout",
       true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"t.txt", "s.json", "r.keys", "p.png", "fifo"}) fs::remove(dir_ / name);
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    int reader = -1, writer = -1;
    if (c.onStdout) {
      int fds[2];
      ASSERT_EQ(::pipe(fds), 0);
      reader = fds[0];
      writer = fds[1];
      fill(writer);
    } else if (c.readerTakesNothing) {
      reader = ::open((dir_ / "fifo").c_str(), O_RDWR | O_CLOEXEC);
      fill(reader);
    }
    std::string shell = command(c.args, c.env);
    if (c.onStdout) {
      shell.insert(0, "exec >&" + std::to_string(writer) + " " + std::to_string(reader) + "<&-; ");
    }
    Child child = Child::start(shell, (dir_ / "stderr").string());
    if (writer >= 0) ::close(writer);
    if (c.readerTakesNothing) {
      // The outputs before the blocked one are written: the run is at its
      // end, waiting on the reader.
      ASSERT_TRUE(eventually([&] { return fs::exists(dir_ / "s.json"); }));
      ::kill(child.pid, SIGTERM);
    }
    EXPECT_EQ(child.wait(), 1) << read(dir_ / "stderr");
    if (reader >= 0) ::close(reader);
    std::string err = read(dir_ / "stderr");
    EXPECT_NE(err.find(std::string("cannot write ") + c.blocked), std::string::npos) << err;
    EXPECT_NE(read(dir_ / "s.json").find("\"rndSeed\""), std::string::npos);
    if (c.readerTakesNothing) {
      EXPECT_EQ(read(dir_ / "p.png").substr(1, 3), "PNG") << "the outputs after it are written too";
    } else {
      EXPECT_NE(read(dir_ / "r.keys").find('1'), std::string::npos);
    }
    EXPECT_EQ(fs::status(dir_ / "fifo").type(), fs::file_type::fifo);
  }
}

TEST_F(ReliabilityTest, TheProcesssOwnDescriptorsAreWrittenAsTheyAreOpen) {
  // /dev/stdout and the like name descriptors the shell opened: appending
  // where they append, at their offset otherwise, never renamed over.
  fs::create_symlink("/dev/stdout", dir_ / "out-link");
  const struct {
    const char* shell;  // NORZA95 is the program's command line
    const char* before;
    const char* after;
  } cases[] = {
      {"NORZA95 --dump-text=/dev/stdout >>log.txt", "old\n", ""},
      {"NORZA95 --dump-text=/dev/stderr 2>>log.txt", "old\n", ""},
      {"NORZA95 --dump-text=/dev/fd/3 3>>log.txt", "old\n", ""},
      {"NORZA95 --dump-text=/proc/self/fd/4 4>>log.txt", "old\n", ""},
      {"NORZA95 --dump-text=out-link >>log.txt", "old\n", ""},
      {"(echo BEFORE; NORZA95 --dump-text=/dev/stdout; echo AFTER) >log.txt", "BEFORE\n", "AFTER\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shell);
    write(dir_ / "log.txt", "old\n");
    struct stat before {};
    ::stat((dir_ / "log.txt").c_str(), &before);
    std::string shell = c.shell;
    shell.replace(shell.find("NORZA95"), 7, "'" NORZA95_BINARY "' --headless --keys=1");
    int status =
        std::system(("cd '" + dir_.string() + "' && export XDG_DATA_HOME=data && exec 2>>stderr && " + shell).c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0) << read(dir_ / "stderr");
    std::string log = read(dir_ / "log.txt");
    EXPECT_EQ(log.rfind(c.before, 0), 0u) << log;
    EXPECT_NE(log.find("ミニシミュレーションゲーム"), std::string::npos) << log;
    EXPECT_EQ(log.size() - log.rfind(c.after), std::string(c.after).size()) << log;
    struct stat after {};
    ::stat((dir_ / "log.txt").c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
    EXPECT_TRUE(fs::is_symlink(dir_ / "out-link"));
    EXPECT_EQ(leftovers({"log.txt", "out-link"}), std::vector<std::string>{});
  }
}

TEST_F(ReliabilityTest, OutputsWrittenInPlaceMayShareTheirFile) {
  // A device or a descriptor named by two outputs takes both in turn.
  const struct {
    const char* redirect;
    bool bothInFile;
  } cases[] = {
      {"--dump-text=/dev/null --dump-state=/dev/null", false},
      {"--dump-text=/dev/stdout --dump-state=/dev/stderr >both 2>&1", true},
      {"--dump-text=/dev/stdout --dump-state=/dev/stderr 2>&1 | cat >both", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.redirect);
    fs::remove(dir_ / "both");
    int status = std::system(
        ("cd '" + dir_.string() + "' && XDG_DATA_HOME=data '" NORZA95_BINARY "' --headless --keys=1 " + c.redirect)
            .c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    if (c.bothInFile) {
      std::string both = read(dir_ / "both");
      EXPECT_NE(both.find("ミニシミュレーションゲーム"), std::string::npos) << both;
      EXPECT_NE(both.find("\"rndSeed\""), std::string::npos) << both;
    }
  }
}

TEST_F(ReliabilityTest, AReplacedOutputKeepsItsModeAndOwner) {
  const struct {
    unsigned mode;
    bool otherOwner;  // root may give the new file the old one's owner
  } cases[] = {{0600, false}, {0640, false}, {0755, false}, {0604, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    if (c.otherOwner && ::geteuid() != 0) continue;
    write(dir_ / "out.txt", "old");
    ::chmod((dir_ / "out.txt").c_str(), c.mode);
    if (c.otherOwner) {
      ASSERT_EQ(::chown((dir_ / "out.txt").c_str(), 65534, 65534), 0);
    }
    // A hard link to the path keeps the old content, as with any rename.
    fs::remove(dir_ / "hard");
    fs::create_hard_link(dir_ / "out.txt", dir_ / "hard");
    Result r = run("--headless --keys=1 --dump-text=out.txt");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "out.txt").c_str(), &st), 0);
    EXPECT_NE(read(dir_ / "out.txt").find("ミニシミュレーションゲーム"), std::string::npos);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    if (c.otherOwner) {
      EXPECT_EQ(st.st_uid, 65534u);
      EXPECT_EQ(st.st_gid, 65534u);
    }
    EXPECT_EQ(read(dir_ / "hard"), "old");
  }
}

TEST_F(ReliabilityTest, OutputsThatCannotBeReplacedAreRefusedBeforeTheRun) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for file attributes and another user";
  fs::create_directories(dir_ / "sticky");
  ::chmod((dir_ / "sticky").c_str(), 01777);
  write(dir_ / "sticky" / "root.txt", "old");
  write(dir_ / "immutable.txt", "old");
  write(dir_ / "append.txt", "old");
  fs::create_directories(dir_ / "locked");
  const bool attributes =
      std::system(("chattr +i '" + (dir_ / "immutable.txt").string() + "' '" + (dir_ / "locked").string() +
                   "' && chattr +a '" + (dir_ / "append.txt").string() + "' 2>/dev/null")
                      .c_str()) == 0;
  constexpr const char* kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
  const struct {
    const char* args;
    const char* env;  // what runs the program
    const char* message;
    bool needsAttributes;
  } cases[] = {
      {"--dump-text=immutable.txt", kNoDisplay, "the file is immutable", true},
      {"--dump-text=append.txt", kNoDisplay, "the file is append-only", true},
      {"--dump-state=locked/s.json", kNoDisplay, "the folder is immutable", true},
      {"--record=sticky/root.txt",
       "setpriv --reuid=65534 --regid=65534 --clear-groups env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
       "another user's file in a sticky folder", false},
      {"--dump-text=/dev/tty", "setsid -w env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "/dev/tty", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    if (c.needsAttributes && !attributes) continue;
    // No display: a run that got as far as the window would say so.
    Result r = run(std::string("--keys=1 ") + c.args, c.env);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  std::system(("chattr -i -a '" + (dir_ / "immutable.txt").string() + "' '" + (dir_ / "locked").string() + "' '" +
               (dir_ / "append.txt").string() + "' 2>/dev/null")
                  .c_str());
  EXPECT_EQ(read(dir_ / "sticky" / "root.txt"), "old");
  EXPECT_EQ(read(dir_ / "immutable.txt"), "old");
}

TEST_F(ReliabilityTest, AFileSizeLimitIsAFailedWrite) {
  // 1 KiB: the record and the text dump fit, the state dump and the picture
  // do not. The shell's own stderr goes through a reader without the limit.
  std::string err = (dir_ / "stderr").string();
  std::string shell =
      "ulimit -f 2; " + command(
                            "--headless --keys=1 --dump-text=t.txt --dump-state=s.json --screenshot=p.png "
                            "--record=r.keys",
                            "");
  std::string line = "(sh -c \"" + shell + "\"; echo \"exit $?\") 2>&1 | cat >'" + err + "'";
  std::system(line.c_str());
  std::string out = read(err);
  EXPECT_NE(out.find("exit 1"), std::string::npos) << out;
  EXPECT_NE(out.find("cannot write s.json: File too large"), std::string::npos) << out;
  EXPECT_NE(out.find("cannot write p.png: File too large"), std::string::npos) << out;
  EXPECT_NE(read(dir_ / "r.keys").find('1'), std::string::npos);
  EXPECT_NE(read(dir_ / "t.txt").find("ミニシミュレーションゲーム"), std::string::npos);
  EXPECT_EQ(leftovers({"t.txt", "r.keys"}), std::vector<std::string>{});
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

TEST_F(ReliabilityTest, SignalsAtTheVeryStartEndTheRunAsACloseOrReportTheFault) {
  // The program is still reading its key script from a pipe when the signal
  // comes: an end signal ends the run as a close, with its outputs and a
  // record that replays; a fault is reported.
  const struct {
    const char* mode;
    int signal;
  } cases[] = {
      {"--headless", SIGINT}, {"--headless", SIGTERM}, {"--headless", SIGHUP}, {"--headless", SIGSEGV}, {"", SIGTERM},
      {"", SIGHUP},           {"", SIGSEGV},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(*c.mode ? "headless " : "window ") + strsignal(c.signal));
    for (const char* name : {"rec", "a.txt", "a.json"}) fs::remove(dir_ / name);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string r = std::to_string(fds[0]), w = std::to_string(fds[1]);
    Child child =
        Child::start(std::string("exec <&").append(r).append(" ").append(r).append("<&- ").append(w).append(">&-; ") +
                         command(std::string(c.mode) + " --clock=10:00:07 --keys-file=- --record=rec --dump-text=a.txt "
                                                       "--dump-state=a.json",
                                 kWindowEnv),
                     (dir_ / "stderr").string());
    ::close(fds[0]);
    const std::string start = "{time 10:00:07}1";
    ASSERT_EQ(::write(fds[1], start.data(), start.size()), static_cast<ssize_t>(start.size()));
    // Only the program reads the pipe: once it is empty, the program is
    // reading the rest of its script.
    ASSERT_TRUE(eventually([&] {
      int unread = -1;
      return ::ioctl(fds[1], FIONREAD, &unread) == 0 && unread == 0;
    }));
    ::kill(child.pid, c.signal);
    const int code = child.wait();
    ::close(fds[1]);
    const std::string err = read(dir_ / "stderr");
    if (c.signal == SIGSEGV) {
      EXPECT_EQ(code, -1) << err;
      EXPECT_NE(err.find("続行不可能なエラーが発生しました"), std::string::npos) << err;
      continue;
    }
    ASSERT_EQ(code, 0) << err;
    std::string record = read(dir_ / "rec");
    EXPECT_NE(record.find("{close"), std::string::npos) << record;
    Result replay = run("--headless --keys-file=rec --dump-state=b.json --dump-text=b.txt");
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(read(dir_ / "a.json"), read(dir_ / "b.json")) << record;
    EXPECT_EQ(read(dir_ / "a.txt"), read(dir_ / "b.txt")) << record;
  }
}

TEST_F(ReliabilityTest, ASignalIgnoredAtStartStaysIgnored) {
  std::string longScript;
  for (int i = 0; i < 200; ++i) longScript += "{wait 10000000}";
  write(dir_ / "long.keys", "1" + longScript);
  const struct {
    int signal;
    const char* name;
  } cases[] = {{SIGHUP, "HUP"}, {SIGINT, "INT"}, {SIGTERM, "TERM"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Child child = Child::start(std::string("trap '' ") + c.name + "; " + command("--headless --keys-file=long.keys"),
                               (dir_ / "stderr").string());
    // The program's end signals are in place (all at once).
    ASSERT_TRUE(child.catches(c.signal == SIGTERM ? SIGINT : SIGTERM));
    EXPECT_EQ(disposition(child.pid, c.signal), 'i');
    for (int other : {SIGHUP, SIGINT, SIGTERM}) {
      if (other != c.signal) {
        EXPECT_EQ(disposition(child.pid, other), 'c') << strsignal(other);
      }
    }
    ::kill(child.pid, c.signal);  // nothing happens
    ::kill(child.pid, c.signal == SIGINT ? SIGTERM : SIGINT);
    EXPECT_EQ(child.wait(), 0) << read(dir_ / "stderr");
  }
}

TEST_F(ReliabilityTest, AFaultOnAFullDiskKeepsTheLastRecord) {
  // A fault writes its record; a second fault, when no byte (or not all of
  // its record) can be written any more, leaves that record as it was.
  fs::path runtime = dir_ / "data" / "Vostrel" / "Q-MORAV V6.3" / "RUNTIME";
  fs::create_directories(runtime);
  std::string old = "MODL=NORZA95\nLINE=1234\nCODE=5\nFUNC=1\nINFO=2\nTIME=2026/12/01 10:00:00\n";
  for (int i = 0; i < 10; ++i)
    old.append("NOTE").append(1, "ABCDEFGHIJ"[i]).append("=").append(100, "abcdefghij"[i]).append("\n");
  write(runtime / "ERROR", old);
  // The fault comes while the run writes its text dump into a FIFO whose
  // reader takes nothing: the run's fault handler is in place then.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  const int reader = ::open((dir_ / "fifo").c_str(), O_RDWR | O_CLOEXEC);
  fill(reader);
  auto fault = [&](const std::string& limit) {
    Child child = Child::start(limit + command("--headless --keys=1 --dump-text=fifo"), (dir_ / "stderr").string());
    ASSERT_TRUE(eventually([&] { return opened(child.pid, dir_ / "fifo"); }));
    ::kill(child.pid, SIGSEGV);
    EXPECT_EQ(child.wait(), -1);
  };
  fault("");
  const std::string first = read(runtime / "ERROR");
  ASSERT_NE(first.find("XCODE=11"), std::string::npos) << first;
  ASSERT_NE(first.find("NOTEJ="), std::string::npos) << first;
  // 0 bytes, then 512 (the old lines alone are longer).
  for (const char* blocks : {"0", "1"}) {
    SCOPED_TRACE(blocks);
    fault(std::string("trap '' XFSZ; ulimit -f ") + blocks + "; ");
    EXPECT_EQ(read(runtime / "ERROR"), first);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(runtime)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"ERROR"});
  }
  ::close(reader);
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
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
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
    // The game an earlier case kept would be named on stderr.
    fs::remove_all(dir_ / "data" / "state");
    Child child =
        Child::start(command(std::string("--clock=10:00:07 --keys='") + c.keys + "' --dump-text=a.txt --record=rec",
                             // SDL's state for a dead display is left as it is
                             // on purpose: the leak checker is told so.
                             "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=" + x->display +
                                 " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0"),
                     (dir_ / "stderr").string());
    // The window is open (its title is on the server); then a while of the
    // run (the exit status and dumps, not this time, are the test).
    ASSERT_TRUE(eventually([&] {
      return std::system(("DISPLAY=" + x->display + " xdotool search --name '^norza95$' >/dev/null 2>&1").c_str()) == 0;
    }));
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
