// The operating-system seam on POSIX systems (Linux; the web page's
// Emscripten imitates enough of it for the files, see web.cpp).
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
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

// SIGINT, SIGTERM and SIGHUP end the run as a close of the window does.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
// How many end signals arrived, and how many had when the end got under way
// (-1: not yet).
volatile std::sig_atomic_t endSignalsSeen = 0;
volatile std::sig_atomic_t endSignalsAtEnd = -1;

void onEndSignal(int signal) {
  endSignal = signal;
  endSignalsSeen = endSignalsSeen + 1;
}

// An end signal came once the end was under way: waits on outputs give up.
bool outputsCutShort() { return endSignalsAtEnd >= 0 && endSignalsSeen != endSignalsAtEnd; }

// Waits up to timeoutMs (-1: no limit) for events on fd (none: fd < 0),
// unless stop() says to give up. stop() is asked with the end signals held
// back and the wait lets them in, so a signal that comes just before the
// wait still ends it. 1: ready, 0: timed out, -1: failed (errno), -2: given up.
int waitUnless(int fd, short events, int timeoutMs, bool (*stop)()) {
  sigset_t ends, before;
  sigemptyset(&ends);
  for (int signal : kEndSignals) sigaddset(&ends, signal);
  ::pthread_sigmask(SIG_BLOCK, &ends, &before);
  int result = -2;
  if (!stop()) {
    pollfd p{fd, events, 0};
    timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1'000'000L};
    int ready = ::ppoll(fd >= 0 ? &p : nullptr, fd >= 0 ? 1 : 0, timeoutMs < 0 ? nullptr : &limit, &before);
    int error = errno;
    if (ready < 0 && error == EINTR) {
      result = stop() ? -2 : 0;
    } else {
      result = ready < 0 ? -1 : ready > 0 ? 1 : 0;
    }
    errno = error;
  }
  int error = errno;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return result;
}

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
// when there was more than limit, -1 with errno when a read failed, -2 when
// an end signal came while it waited for more.
int readAtMost(int fd, std::size_t limit, std::string& text) {
  char chunk[65536];
  struct stat st {};
  const bool waits = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
  for (;;) {
    // A pipe or a terminal is waited on until it has something, or an end
    // signal comes; a regular file is read as it is.
    if (waits) {
      int ready = waitUnless(fd, POLLIN, -1, endRequested);
      if (ready == -2) return -2;
      if (ready < 0) return -1;
    }
    std::size_t want = std::min(sizeof chunk, limit - text.size() + 1);
    ssize_t n = ::read(fd, chunk, want);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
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
  if (got == -2) {
    result.outcome = ReadOutcome::Interrupted;
  } else if (got < 0 && !options.firstBytesOnly) {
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

// Where an output goes: replaced by a rename within its folder (a regular
// file, or none yet), written in place (a device or a FIFO, opened here), or
// one of the process's own descriptors, written as it is open.
enum class OutputKind { Replaced, InPlace, Descriptor };

struct OutputTarget {
  OutputKind kind = OutputKind::Replaced;
  int descriptor = -1;
  std::string file;    // the path renamed over: a link to a file is followed
  std::string folder;  // where the new file is made
  bool exists = false;
  struct stat old {};  // what is at the path (followed), when something is
  std::string problem;
};

std::string folderOf(const std::string& file) {
  std::string::size_type slash = file.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return file.substr(0, slash);
}

std::string realFolder(const std::string& folder) {
  char* real = ::realpath(folder.c_str(), nullptr);
  std::string resolved = real ? real : "";
  std::free(real);
  return resolved;
}

// The process's own descriptor that path names (/dev/stdout, /dev/fd/3,
// /proc/self/fd/1, a link to one of them), or -1: a name in this process's
// fd folder in /proc, reached through links followed one at a time (a
// descriptor's own entry, a link to what it is open on, is never followed).
int descriptorNamed(const std::string& path) {
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/";
  std::string at = path;
  for (int hop = 0; hop < 40; ++hop) {
    const std::string name = at.substr(at.find_last_of('/') + 1);
    if (!name.empty() && name.size() <= 9 && name.find_first_not_of("0123456789") == std::string::npos) {
      const std::string folder = realFolder(folderOf(at));
      if (folder.rfind(own, 0) == 0) {
        const std::string rest = folder.substr(own.size());
        const bool fdFolder = rest == "fd" || (rest.rfind("task/", 0) == 0 && rest.size() > 8 &&
                                               rest.compare(rest.size() - 3, 3, "/fd") == 0);
        if (fdFolder) return std::stoi(name);
      }
    }
    struct stat link {};
    if (::lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return -1;
    char target[PATH_MAX];
    ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
    if (n <= 0) return -1;
    std::string next(target, static_cast<std::size_t>(n));
    if (next[0] != '/') next = folderOf(at).append("/").append(next);
    at = next;
  }
  return -1;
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
  if (int fd = descriptorNamed(path); fd >= 0) {
    t.kind = OutputKind::Descriptor;
    t.descriptor = fd;
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fstat(fd, &st) != 0) {
      t.problem = path + ": descriptor " + std::to_string(fd) + " is not open";
    } else if (S_ISDIR(st.st_mode)) {
      t.problem = path + " is a folder";
    } else if ((flags & O_ACCMODE) == O_RDONLY) {
      t.problem = path + ": descriptor " + std::to_string(fd) + " is not open for writing";
    }
    return t;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    t.old = st;
    if (S_ISDIR(st.st_mode)) {
      t.problem = path + " is a folder";
    } else if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
      t.kind = OutputKind::InPlace;
      if (::access(path.c_str(), W_OK) != 0) t.problem = path + ": " + why(errno);
    } else if (!S_ISREG(st.st_mode)) {
      t.problem = path + " is neither a regular file nor a device";
    } else {
      t.exists = true;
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

// Writes all of bytes to a descriptor that may make a write wait (a pipe, a
// FIFO, a terminal; opened not to block, where it can be), a piece at a time
// once it takes one, never waiting past an end signal once the end is under
// way. False with errno (EINTR when cut
// short) when a write fails.
bool writeWhenTaken(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    int ready = waitUnless(fd, POLLOUT, 100, outputsCutShort);
    if (ready == -2) {
      errno = EINTR;
      return false;
    }
    if (ready < 0) return false;
    if (ready == 0) continue;
    // At most what a pipe that polls writable takes without waiting.
    ssize_t n = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Opens a device or a FIFO without waiting on it: a FIFO's reader has a
// second to come (less when an end signal cuts the end short).
int openInPlace(const OutputTarget& t) {
  constexpr int kReaderWaitMs = 1'000, kStepMs = 10;
  for (int waited = 0;; waited += kStepMs) {
    int fd = ::open(t.file.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 || errno != ENXIO || !S_ISFIFO(t.old.st_mode)) return fd;
    if (waited >= kReaderWaitMs || waitUnless(-1, 0, kStepMs, outputsCutShort) == -2) {
      errno = ENXIO;
      return -1;
    }
  }
}

// The attribute of path that forbids replacing it (or, for a folder,
// changing its names), "" when none.
std::string lockedAttribute(const std::string& path) {
  struct statx sx {};
  if (::statx(AT_FDCWD, path.c_str(), 0, 0, &sx) != 0) return "";
  auto has = [&sx](std::uint64_t attribute) {
    return (sx.stx_attributes_mask & attribute) != 0 && (sx.stx_attributes & attribute) != 0;
  };
  if (has(STATX_ATTR_IMMUTABLE)) return "immutable";
  if (has(STATX_ATTR_APPEND)) return "append-only";
  return "";
}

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
  if (t.kind == OutputKind::Descriptor) {
    // A regular file never makes a write wait: all of it in one piece (an
    // append stays whole beside other writers' appends).
    // Anything else (a pipe, a terminal) through a description of its own
    // that never blocks, where the system reopens it (not a socket).
    struct stat st {};
    if (::fstat(t.descriptor, &st) == 0 && S_ISREG(st.st_mode)) {
      if (!writeAllBytes(t.descriptor, bytes)) cannotWrite(path, errno);
      return;
    }
    const std::string reopened = "/proc/self/fd/" + std::to_string(t.descriptor);
    const int own = ::open(reopened.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const bool ok = writeWhenTaken(own >= 0 ? own : t.descriptor, bytes);
    const int error = errno;
    if (own >= 0) ::close(own);
    if (!ok) cannotWrite(path, error);
    return;
  }
  if (t.kind == OutputKind::InPlace) {
    int fd = openInPlace(t);
    if (fd < 0 && errno == ENXIO && S_ISFIFO(t.old.st_mode)) {
      throw std::runtime_error("cannot write " + path + ": no reader opened the FIFO");
    }
    if (fd < 0) cannotWrite(path, errno);
    bool ok = writeWhenTaken(fd, bytes);
    int error = errno;
    ::close(fd);
    if (!ok) cannotWrite(path, error);
    return;
  }
  std::string temporary;
  int fd = createUniqueFile(t.folder, t.file, temporary, options.ownerOnly ? 0600 : 0666);
  if (fd < 0) cannotWrite(path, errno);
  if (t.exists) {
    // The new file takes the old one's owner and group where the process
    // may set them (else the group alone, else neither), then its mode,
    // before it holds a byte; never the set-user or set-group bits.
    if ((t.old.st_uid != ::geteuid() || t.old.st_gid != ::getegid()) && ::fchown(fd, t.old.st_uid, t.old.st_gid) != 0) {
      [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), t.old.st_gid);
    }
    ::fchmod(fd, t.old.st_mode & 01777);
  }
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
  if (t.kind == OutputKind::Descriptor) return "";
  if (t.kind == OutputKind::InPlace) {
    // A FIFO may get its reader later; a device must open now (/dev/tty
    // does not without a controlling terminal).
    if (S_ISFIFO(t.old.st_mode)) return "";
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return path + ": " + why(errno);
    ::close(fd);
    return "";
  }
  struct stat folder {};
  if (::stat(t.folder.c_str(), &folder) != 0) return "no folder " + t.folder + " for " + path;
  if (!S_ISDIR(folder.st_mode)) return t.folder + " is not a folder (for " + path + ")";
  if (std::string locked = lockedAttribute(t.folder); !locked.empty()) {
    return "cannot replace files in " + t.folder + " (for " + path + "): the folder is " + locked;
  }
  if (t.exists) {
    if (std::string locked = lockedAttribute(t.file); !locked.empty()) {
      return "cannot replace " + path + ": the file is " + locked;
    }
    // In a sticky folder only the file's owner, the folder's owner and root
    // may rename over a file.
    const uid_t me = ::geteuid();
    if ((folder.st_mode & S_ISVTX) && me != 0 && t.old.st_uid != me && folder.st_uid != me) {
      return "cannot replace " + path + ": another user's file in a sticky folder";
    }
  }
  // The folder must take a new file: try one, as the write will.
  std::string probe;
  int fd = createUniqueFile(t.folder, t.file, probe, 0666);
  if (fd < 0) return "cannot write into " + t.folder + " (for " + path + "): " + why(errno);
  ::close(fd);
  ::unlink(probe.c_str());
  return "";
}

bool sameFile(const std::string& a, const std::string& b) {
  // Two outputs written as they are take their turns.
  if (targetOf(a).kind != OutputKind::Replaced && targetOf(b).kind != OutputKind::Replaced) return false;
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  // Not there yet: the same name in the same folder.
  auto normal = [](const std::string& p) {
    std::string folder = folderOf(p);
    std::string resolved = realFolder(folder);
    if (resolved.empty()) resolved = folder;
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

std::optional<std::filesystem::path> userStateFolder(const std::string& product) {
  std::filesystem::path base;
  // A relative XDG_STATE_HOME is invalid and ignored, as the XDG rules say.
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "state";
  } else {
    return std::nullopt;
  }
  std::error_code ec;
  std::filesystem::create_directories(base, ec);
  std::filesystem::path folder = base / product;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return folder;
}

void GrowingFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

GrowingFile GrowingFile::replace(const std::string& path, std::string_view first) {
  const std::string folder = folderOf(path);
  std::string temporary;
  int fd = createUniqueFile(folder, path, temporary, 0600);
  if (fd < 0) cannotWrite(path, errno);
  bool ok = writeAllBytes(fd, first) && ::fsync(fd) == 0 && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    cannotWrite(path, error);
  }
  syncFolder(folder);
  GrowingFile file;
  file.fd_ = fd;
  return file;
}

void GrowingFile::append(std::string_view bytes) {
  if (fd_ < 0) throw std::runtime_error("cannot write a closed file");
  // The descriptor came from O_EXCL without O_APPEND: it stands at the end.
  if (!writeAllBytes(fd_, bytes) || ::fdatasync(fd_) != 0) {
    throw std::runtime_error(std::string("cannot add to the file: ") + why(errno));
  }
}

std::unique_ptr<HeldLock> HeldLock::take(const std::string& path, std::string& why) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    why = errno == EWOULDBLOCK ? "" : std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<HeldLock>(new HeldLock(fd));
}

HeldLock::~HeldLock() { ::close(fd_); }

bool removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return false;
  syncFolder(folderOf(path));
  return true;
}

std::string renameFile(const std::string& from, const std::string& to) {
  // Never over a file there: a rename that refuses to replace, or where
  // the file system has none, a hard link then the removal of the old name.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    syncFolder(folderOf(to));
    return "";
  }
  if (errno != EINVAL && errno != ENOSYS) return why(errno);
  if (::link(from.c_str(), to.c_str()) != 0) return why(errno);
  if (::unlink(from.c_str()) != 0) {
    int error = errno;
    ::unlink(to.c_str());
    return why(error);
  }
  syncFolder(folderOf(to));
  return "";
}

LocalTime localTimeNow() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

void installEndSignals() {
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  // Calls are restarted: the waits that an end signal must end are polls,
  // which never are, and no output write blocks.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kEndSignals) {
    struct sigaction before {};
    ::sigaction(signal, nullptr, &before);
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

void endUnderWay() { endSignalsAtEnd = endSignalsSeen; }

void letWritesFail() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void setUpStandardStreams() {}

std::vector<std::string> programArguments(int argc, char** argv) {
  return argc > 0 ? std::vector<std::string>(argv, argv + argc) : std::vector<std::string>{};
}

bool isPathSeparator(char c) { return c == '/'; }

}  // namespace console::os
