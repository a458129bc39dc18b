// The operating-system seam: all that the runtime and main need from the
// system besides the window (platform.h). Files written whole or not at all,
// bounded reads, the per-user data folder, the local time, the end signals
// and the fault hook. One implementation per system in console/os/
// (posix.cpp, web.cpp, win32.cpp); nothing else in console/ or app/ includes a system
// header.
#pragma once

#include <csignal>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace console::os {

// ---- files written whole ------------------------------------------------------

struct WholeFileOptions {
  // Synced, and its folder after the rename, before the write counts as done.
  bool durable = false;
  // Readable by its owner alone (else by all, less the umask).
  bool ownerOnly = false;
  // Always a new file renamed over path: a link or a device standing there
  // is replaced, not followed or written.
  bool replaceWhatIsThere = false;
};

// Writes bytes as path: into a new file beside it, made with O_EXCL under a
// name of its own (never through a link planted there), renamed over path
// once complete; on a failure only that new file is removed. A file replaced
// keeps its mode, and its owner and group where the process may set them.
// Unless replaceWhatIsThere, a link to a file is followed (the link stays),
// and what cannot be replaced is written as it is: a character device or a
// FIFO at path (a terminal, a FIFO with a reader), and the process's own
// descriptors by name (/dev/stdout, /dev/stderr, /dev/fd/N), whatever they
// are open on, at their offset (appending where opened to append). Such a
// write never blocks the end of the run: a FIFO that has no reader within a
// second fails, and a write that waits for a reader that takes nothing is
// cut short by an end signal once the end is under way (endUnderWay). Throws
// std::runtime_error with a one-line message.
void writeWholeFile(const std::string& path, std::string_view bytes, const WholeFileOptions& options = {});
// "" when writeWholeFile could write path, else a one-line reason: a file
// must be replaceable (its folder exists and takes new files, and neither
// the folder's rules nor the file's attributes forbid the rename), a device
// must open for writing, a descriptor must be open for writing.
std::string outputPathProblem(const std::string& path);
// Whether two output paths would write the same file, one output's rename
// undoing the other's write: the same file (or, for files not there yet, the
// same name in the same folder). Two outputs both written as they are (a
// terminal twice, /dev/stdout and /dev/stderr on one pipe) take their turns
// and do not clash.
bool sameFile(const std::string& a, const std::string& b);

// ---- a file that grows ---------------------------------------------------------

// A file written by appends, each one on the disk (its data synced) before
// append returns: a crash or a power cut leaves every append made before
// it, and at most the last one cut short.
class GrowingFile {
 public:
  GrowingFile() = default;
  ~GrowingFile() { close(); }
  GrowingFile(GrowingFile&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)),
        path_(std::exchange(other.path_, {})),
        content_(std::exchange(other.content_, {})) {}
  GrowingFile& operator=(GrowingFile&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = std::exchange(other.fd_, -1);
      path_ = std::exchange(other.path_, {});
      content_ = std::exchange(other.content_, {});
    }
    return *this;
  }
  GrowingFile(const GrowingFile&) = delete;
  GrowingFile& operator=(const GrowingFile&) = delete;

  // Writes first into a new file beside path (made with O_EXCL, owner
  // only), syncs it, renames it over path and syncs the folder, and keeps
  // it open for appends. Throws std::runtime_error with a one-line message.
  static GrowingFile replace(const std::string& path, std::string_view first);
  // Throws std::runtime_error with a one-line message.
  void append(std::string_view bytes);
  bool isOpen() const { return fd_ >= 0 || !path_.empty(); }
  void close();

 private:
  int fd_ = -1;
  std::string path_;     // a system without descriptors: the file,
  std::string content_;  // and all that it holds
};

// A lock on a file of its own, held while the object lives: two runs that
// would keep their games in the same folder take it in turn.
class HeldLock {
 public:
  // Takes the lock on path (made if needed) without waiting; nullptr when
  // another holds it (or it cannot be made: then why is set).
  static std::unique_ptr<HeldLock> take(const std::string& path, std::string& why);
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  explicit HeldLock(int fd) : fd_(fd) {}
  [[maybe_unused]] int fd_;  // -1 where there is nothing to hold
};

// Removes path for good (its folder synced); false when it could not.
bool removeFile(const std::string& path);
// Renames from as to, which must not exist yet; "" when done, else why not.
std::string renameFile(const std::string& from, const std::string& to);

// ---- bounded reads --------------------------------------------------------------

enum class ReadOutcome {
  Read,      // text holds all of it
  TooLarge,  // more than the limit
  NotAFile,  // neither a regular file nor (when allowed) standard input
  Failed,    // the system refused: reason says why
  // An end signal came while the read waited for more (standard input from
  // a pipe or a terminal): text holds what had come.
  Interrupted,
};

struct ReadResult {
  ReadOutcome outcome = ReadOutcome::Failed;
  std::string text;
  std::string reason;
};

struct ReadOptions {
  std::size_t limit = 0;
  // More than the limit is no failure: text holds the first limit bytes.
  bool firstBytesOnly = false;
  // A link at path is refused rather than followed.
  bool refuseLinks = false;
  // A path that names standard input (/dev/stdin, /proc/self/fd/0) reads it.
  bool standardInputByName = false;
};

// Reads the regular file at path, never waiting on a FIFO or a device.
ReadResult readFile(const std::string& path, const ReadOptions& options);
// Reads standard input to its end, up to the limit.
ReadResult readStandardInput(const ReadOptions& options);

// ---- the machine's places and time ------------------------------------------

// The per-user folder for the runtime's own records, organisation/product
// in the user's data folder, created if needed; nullopt when there is none.
std::optional<std::filesystem::path> userDataFolder(const std::string& organisation, const std::string& product);

// The per-user folder for what a run keeps for the next one (a game under
// way): $XDG_STATE_HOME/product, or ~/.local/state/product, created if
// needed, readable by its owner alone; nullopt when there is none.
std::optional<std::filesystem::path> userStateFolder(const std::string& product);

struct LocalTime {
  int year = 0, month = 0, day = 0;  // month and day from 1
  int hour = 0, minute = 0, second = 0;
};
LocalTime localTimeNow();

// ---- the end signals ----------------------------------------------------------

// The number of the end signal that arrived (0: none): SIGINT, SIGTERM or
// SIGHUP, which end a run as a close of the window does. Read inline by the
// held polls of a key wait (keyboard_held.h).
extern volatile std::sig_atomic_t endSignal;
inline bool endRequested() { return endSignal != 0; }
// Catches the end signals from now until the process exits, but for one
// that was ignored when the process started (nohup, trap '' HUP), which
// stays ignored. Called first in main, before anything else runs, so that an
// end signal at any moment ends the run as a close. A wait for the key
// script on standard input ends at one (ReadOutcome::Interrupted).
void installEndSignals();
// The run is over and its outputs are being written: the way the program
// ends is decided, and an end signal from now on only cuts short an output
// write that waits on a reader.
void endUnderWay();
// A reader of stderr or of an output FIFO that went away, or a file-size
// limit, is no reason to die: the write fails instead.
void letWritesFail();

// ---- the error record -----------------------------------------------------------

// The record of the last runtime error as NAME=value lines (a fault's values
// named X...), replaced whole by every report: a file folder/RUNTIME/ERROR
// where records are files, the values of the per-user registry key
// Software\Vostrel\Q-MORAV V6.3\RUNTIME\ERROR on Windows (folder is then
// only asked whether there is a user to keep it for). Nothing happens when
// it cannot be written.
void replaceErrorRecord(const std::optional<std::filesystem::path>& folder, const std::string& text);
// The record as it stands, in the same form; "" when there is none.
std::string readErrorRecord(const std::optional<std::filesystem::path>& folder);

// ---- the process ------------------------------------------------------------------

// The standard streams as the program uses them: on Windows a program of the
// window subsystem writes to the console it was started from (when it has
// no streams of its own), and no stream translates line ends. Nothing to do
// elsewhere.
void setUpStandardStreams();
// argv as UTF-8, the program's path first (on Windows taken from the wide
// command line).
std::vector<std::string> programArguments(int argc, char** argv);
// Whether c ends a folder's name in a path ('/', and '\\' on Windows).
bool isPathSeparator(char c);

// ---- the fault hook --------------------------------------------------------------

// The report of an unexpected fault (a fatal signal, a trap) that nothing
// handles: the message, and the fault's values added to the error record
// in this folder's RUNTIME/ERROR beside the last error's values (no record
// without a folder: main installs it so first, the run again with its
// folder). The record is replaced only by a whole new one.
void installFaultHandler(const std::optional<std::filesystem::path>& recordFolder);
void removeFaultHandler();
// What the handler needs to know, kept up to date by the runtime: the window
// title, the module name and the values of the last error record.
void setFaultCaption(const std::string& caption);
void setFaultModuleName(const std::string& name);
void setFaultRecordBase(const std::string& recordText);

}  // namespace console::os
