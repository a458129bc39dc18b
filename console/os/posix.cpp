// The operating-system seam on POSIX systems (Linux; the web page's
// Emscripten imitates enough of it for the files, see web.cpp).
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#include "console/os.h"

namespace console::os {

volatile std::sig_atomic_t endSignal = 0;

namespace {

std::string why(int error) { return std::strerror(error); }

// A new file in folder, named after file with a suffix no other file has,
// made with O_EXCL (so never through a link planted there) and this mode.
// Returns its descriptor, or -1 with errno; name is set to its path.
int createUniqueFile(const std::string& folder, const std::string& file, std::string& name, unsigned mode) {
  static std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  std::string base = file.substr(file.find_last_of('/') + 1);
  if (base.size() > 64) base.resize(64);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%012llx.tmp", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    name = (folder == "/" ? "" : folder) + "/." + base + suffix;
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes all of bytes to fd, through short writes and interruptions; false
// with errno when a write fails.
bool writeAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads fd to its end, keeping at most limit bytes. 1 when all was read, 0
// when there was more than limit, -1 with errno when a read failed.
int readAtMost(int fd, std::size_t limit, std::string& text) {
  char chunk[65536];
  for (;;) {
    std::size_t want = std::min(sizeof chunk, limit - text.size() + 1);
    ssize_t n = ::read(fd, chunk, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) return 1;
    std::size_t take = std::min(static_cast<std::size_t>(n), limit - text.size());
    text.append(chunk, take);
    if (take < static_cast<std::size_t>(n)) return 0;
  }
}

ReadResult readDescriptor(int fd, const ReadOptions& options) {
  ReadResult result;
  int got = readAtMost(fd, options.limit, result.text);
  if (got < 0 && !options.firstBytesOnly) {
    result.outcome = ReadOutcome::Failed;
    result.reason = why(errno);
  } else if (got == 0 && !options.firstBytesOnly) {
    result.outcome = ReadOutcome::TooLarge;
  } else {
    result.outcome = ReadOutcome::Read;
  }
  return result;
}

ReadResult failed(ReadOutcome outcome, std::string reason = "") {
  ReadResult result;
  result.outcome = outcome;
  result.reason = std::move(reason);
  return result;
}

// Where an output goes: written in place (a device or a FIFO), or a regular
// file (or none yet) replaced by a rename within its folder.
struct OutputTarget {
  bool inPlace = false;
  std::string file;    // the path renamed over: a link to a file is followed
  std::string folder;  // where the new file is made
  std::string problem;
};

std::string folderOf(const std::string& file) {
  std::string::size_type slash = file.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return file.substr(0, slash);
}

OutputTarget targetOf(const std::string& path) {
  OutputTarget t;
  t.file = path;
  if (path.empty()) {
    t.problem = "an empty path";
    return t;
  }
  if (path.back() == '/') {
    t.problem = path + " is a folder";
    return t;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      t.problem = path + " is a folder";
    } else if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
      t.inPlace = true;
      if (::access(path.c_str(), W_OK) != 0) t.problem = path + ": " + why(errno);
    } else if (!S_ISREG(st.st_mode)) {
      t.problem = path + " is neither a regular file nor a device";
    } else {
      struct stat link {};
      if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // The output is the file the link names; the link stays.
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real) {
          t.problem = path + ": " + why(errno);
          return t;
        }
        t.file = real;
        std::free(real);
      }
    }
  } else if (errno != ENOENT) {
    t.problem = path + ": " + why(errno);
  }
  t.folder = folderOf(t.file);
  return t;
}

[[noreturn]] void cannotWrite(const std::string& path, int error) {
  throw std::runtime_error("cannot write " + path + ": " + why(error));
}

void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// SIGINT, SIGTERM and SIGHUP end the run as a close of the window does.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previousEndActions[std::size(kEndSignals)];
bool endSignalsInstalled = false;

void onEndSignal(int signal) { endSignal = signal; }

}  // namespace

void writeWholeFile(const std::string& path, std::string_view bytes, const WholeFileOptions& options) {
  OutputTarget t;
  if (options.replaceWhatIsThere) {
    t.file = path;
    t.folder = folderOf(path);
  } else {
    t = targetOf(path);
  }
  if (!t.problem.empty()) throw std::runtime_error("cannot write " + t.problem);
  if (t.inPlace) {
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) cannotWrite(path, errno);
    bool ok = writeAllBytes(fd, bytes);
    int error = errno;
    ::close(fd);
    if (!ok) cannotWrite(path, error);
    return;
  }
  std::string temporary;
  int fd = createUniqueFile(t.folder, t.file, temporary, options.ownerOnly ? 0600 : 0666);
  if (fd < 0) cannotWrite(path, errno);
  bool ok = writeAllBytes(fd, bytes);
  int error = errno;
  if (ok && options.durable && ::fsync(fd) != 0) {
    ok = false;
    error = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temporary.c_str(), t.file.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    cannotWrite(path, error);
  }
  if (options.durable) syncFolder(t.folder);
}

std::string outputPathProblem(const std::string& path) {
  OutputTarget t = targetOf(path);
  if (!t.problem.empty()) return t.problem;
  if (t.inPlace) return "";
  struct stat st {};
  if (::stat(t.folder.c_str(), &st) != 0) return "no folder " + t.folder + " for " + path;
  if (!S_ISDIR(st.st_mode)) return t.folder + " is not a folder (for " + path + ")";
  // The folder must take a new file: try one, as the write will.
  std::string probe;
  int fd = createUniqueFile(t.folder, t.file, probe, 0666);
  if (fd < 0) return "cannot write into " + t.folder + " (for " + path + "): " + why(errno);
  ::close(fd);
  ::unlink(probe.c_str());
  return "";
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  // Not there yet: the same name in the same folder.
  auto normal = [](const std::string& p) {
    std::string folder = folderOf(p);
    char* real = ::realpath(folder.c_str(), nullptr);
    std::string resolved = real ? real : folder;
    std::free(real);
    return resolved + "/" + p.substr(p.find_last_of('/') + 1);
  };
  return normal(a) == normal(b);
}

ReadResult readFile(const std::string& path, const ReadOptions& options) {
  struct stat input {};
  bool haveInput = ::fstat(STDIN_FILENO, &input) == 0;
  // Non-blocking, so that opening a FIFO never waits for a writer.
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (options.refuseLinks ? O_NOFOLLOW : 0);
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) return failed(ReadOutcome::Failed, why(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    return failed(ReadOutcome::Failed, why(error));
  }
  ReadResult result;
  if (S_ISREG(st.st_mode)) {
    if (!options.firstBytesOnly && st.st_size > static_cast<off_t>(options.limit)) {
      ::close(fd);
      return failed(ReadOutcome::TooLarge);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    result = readDescriptor(fd, options);
  } else if (options.standardInputByName && haveInput && !S_ISREG(input.st_mode) && st.st_dev == input.st_dev &&
             st.st_ino == input.st_ino && st.st_rdev == input.st_rdev) {
    result = readDescriptor(STDIN_FILENO, options);  // standard input by another name
  } else {
    result = failed(ReadOutcome::NotAFile);
  }
  ::close(fd);
  return result;
}

ReadResult readStandardInput(const ReadOptions& options) { return readDescriptor(STDIN_FILENO, options); }

std::optional<std::filesystem::path> userDataFolder(const std::string& organisation, const std::string& product) {
  std::filesystem::path base;
  // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return std::nullopt;
  }
  std::filesystem::path folder = base / organisation / product;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::nullopt;
  return folder;
}

LocalTime localTimeNow() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

void installEndSignals() {
  endSignal = 0;
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    ::sigaction(kEndSignals[i], &action, &previousEndActions[i]);
  }
  endSignalsInstalled = true;
}

void removeEndSignals() {
  if (!endSignalsInstalled) return;
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    ::sigaction(kEndSignals[i], &previousEndActions[i], nullptr);
  }
  endSignalsInstalled = false;
}

void ignoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace console::os
