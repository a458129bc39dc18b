// The operating-system seam: all that the runtime and main need from the
// system besides the window (platform.h). Files written whole or not at all,
// bounded reads, the per-user data folder, the local time, the end signals
// and the fault hook. One implementation per system in console/os/
// (posix.cpp, web.cpp); nothing else in console/ or app/ includes a system
// header.
#pragma once

#include <csignal>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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
// once complete; on a failure only that new file is removed. Unless
// replaceWhatIsThere, a link to a file is followed (the link stays), and a
// character device or a FIFO at path (a terminal, /dev/stdout into a pipe)
// is written as it is. Throws std::runtime_error with a one-line message.
void writeWholeFile(const std::string& path, std::string_view bytes, const WholeFileOptions& options = {});
// "" when writeWholeFile could write path (its folder exists and takes new
// files, and it is no folder), else a one-line reason.
std::string outputPathProblem(const std::string& path);
// Whether two paths name the same file (or, for files not there yet, the
// same name in the same folder).
bool sameFile(const std::string& a, const std::string& b);

// ---- bounded reads --------------------------------------------------------------

enum class ReadOutcome {
  Read,      // text holds all of it
  TooLarge,  // more than the limit
  NotAFile,  // neither a regular file nor (when allowed) standard input
  Failed,    // the system refused: reason says why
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
// Sets endSignal to 0 and catches the end signals from now on.
void installEndSignals();
void removeEndSignals();
// A reader of stderr or of an output FIFO that went away is no reason to
// die: the write fails instead.
void ignoreBrokenPipes();

// ---- the fault hook --------------------------------------------------------------

// The report of an unexpected fault (a fatal signal, a trap) that nothing
// handles: the message, and the fault's values added to the error record
// in this folder's RUNTIME/ERROR beside the last error's values.
void installFaultHandler(const std::optional<std::filesystem::path>& recordFolder);
void removeFaultHandler();
// What the handler needs to know, kept up to date by the runtime: the window
// title, the module name and the values of the last error record.
void setFaultCaption(const std::string& caption);
void setFaultModuleName(const std::string& name);
void setFaultRecordBase(const std::string& recordText);

}  // namespace console::os
