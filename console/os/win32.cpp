// The operating-system seam on Windows: wide paths throughout, files opened
// with CreateFileW (so no C library translates their line ends), a new file
// made with CREATE_NEW beside its target and moved over it with
// MoveFileExW, the same-file test by volume serial number and file index,
// the error record in the per-user registry, the kept game's file and its
// lock in the user's local application data, and the console's Ctrl+C,
// Ctrl+Break and close as the end signals.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: the others build on its types.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <shlobj.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "console/os.h"
#include "console/os/win32_end_signal.h"
#include "console/os/win32_text.h"

namespace console::os {

volatile std::sig_atomic_t endSignal = 0;

namespace {

// A system error in the words the other systems use for the same cause, so
// that messages read alike everywhere.
std::string why(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return "Permission denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "the file is in use by another program";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "No space left on device";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "File exists";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY: return "Invalid argument";
    case ERROR_FILENAME_EXCED_RANGE: return "File name too long";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "Cannot allocate memory";
    default: return "Windows error " + std::to_string(error);
  }
}

// Closes a handle on every way out.
struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h != INVALID_HANDLE_VALUE && h != nullptr; }
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string::size_type lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

std::string folderOf(const std::string& file) {
  const std::string::size_type at = lastSeparator(file);
  if (at == std::string::npos) {
    // "C:name" is name in the current folder of drive C.
    if (file.size() >= 2 && file[1] == ':') return file.substr(0, 2) + ".";
    return ".";
  }
  // The root of a drive or of the current drive keeps its separator.
  if (at == 0 || (at == 2 && file[1] == ':')) return file.substr(0, at + 1);
  return file.substr(0, at);
}

std::string nameOf(const std::string& file) {
  const std::string::size_type at = lastSeparator(file);
  std::string name = at == std::string::npos ? file : file.substr(at + 1);
  if (at == std::string::npos && name.size() >= 2 && name[1] == ':') name.erase(0, 2);
  return name;
}

// Writes all of bytes; false with the error when a write fails.
bool writeAll(HANDLE file, std::string_view bytes, DWORD& error) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
      error = GetLastError();
      if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// A new file in folder, named after file with a suffix no other file has,
// made with CREATE_NEW (so never through a link planted there), shared as
// share says. Sets name; an invalid handle with the error when none can be
// made.
HANDLE createUniqueFile(const std::string& folder, const std::string& file, std::wstring& name, DWORD& error,
                        DWORD share = 0) {
  static std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(GetCurrentProcessId())};
  std::string base = nameOf(file);
  if (base.size() > 64) base.resize(64);
  std::string prefix = folder;
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/') prefix += '\\';
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%012llx.tmp", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    std::string candidate = prefix;
    candidate += '.';
    candidate += base;
    candidate += suffix;
    name = widen(candidate);
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, share, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
  }
  error = ERROR_FILE_EXISTS;
  return INVALID_HANDLE_VALUE;
}

// Where an output goes: written in place (a device such as the console or
// NUL, or a pipe), or a regular file (or none yet) replaced by a move
// within its folder.
struct OutputTarget {
  bool inPlace = false;
  std::string file;    // the path moved over: a link to a file is followed
  std::string folder;  // where the new file is made
  std::string problem;
};

OutputTarget targetOf(const std::string& path, bool followLinks) {
  OutputTarget t;
  t.file = path;
  if (path.empty()) {
    t.problem = "an empty path";
    return t;
  }
  if (path.back() == '/' || path.back() == '\\') {
    t.problem = path + " is a folder";
    return t;
  }
  const std::wstring wide = widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    t.problem = path + " is a folder";
    return t;
  }
  // What stands there, if anything: a disk file, or a device or pipe written
  // as it is.
  Handle existing(CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (existing.valid()) {
    const DWORD type = GetFileType(existing.h);
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
      t.inPlace = true;
      return t;
    }
    if (followLinks && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      // The output is the file the link names; the link stays.
      wchar_t real[32768];
      const DWORD n = GetFinalPathNameByHandleW(existing.h, real, static_cast<DWORD>(std::size(real)), 0);
      if (n > 0 && n < std::size(real)) t.file = narrow(std::wstring(real, n));
    }
  } else {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES) {
      t.problem = path + ": " + why(error);
      return t;
    }
  }
  t.folder = folderOf(t.file);
  return t;
}

[[noreturn]] void cannotWrite(const std::string& path, DWORD error) {
  throw std::runtime_error("cannot write " + path + ": " + why(error));
}

// The identity of an existing file: its volume and its index on it.
bool fileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  Handle h(CreateFileW(widen(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return h.valid() && GetFileInformationByHandle(h.h, &info);
}

std::wstring fullPath(const std::string& path) {
  std::wstring wide = widen(path);
  wchar_t full[32768];
  const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(std::size(full)), full, nullptr);
  if (n == 0 || n >= std::size(full)) return wide;
  return std::wstring(full, n);
}

ReadResult failed(ReadOutcome outcome, std::string reason = "") {
  ReadResult result;
  result.outcome = outcome;
  result.reason = std::move(reason);
  return result;
}

// The error record's key, its values' names and kinds.
constexpr wchar_t kRecordKey[] = L"Software\\Vostrel\\Q-MORAV V6.3\\RUNTIME\\ERROR";

enum class ValueKind { Text, Number, Address };

ValueKind kindOf(const std::string& name) {
  for (const char* number : {"LINE", "CODE", "FUNC", "INFO", "XLINE", "XCODE"}) {
    if (name == number) return ValueKind::Number;
  }
  if (name == "XADDR") return ValueKind::Address;
  return ValueKind::Text;
}

// The record's values in the order a report writes them.
constexpr const char* kRecordNames[] = {"MODL", "LINE",  "CODE",  "FUNC",  "INFO", "TIME",  "MODE",
                                        "RTL",  "XMODL", "XLINE", "XMODE", "XRTL", "XADDR", "XCODE"};

// Console events end the run as a close does. A close of the console, a
// logoff or a shutdown ends the process once the handler returns, so the
// handler waits (a few seconds at most) for the run to finish its outputs:
// until the process exits.
HANDLE endedEvent = nullptr;
bool endSignalsInstalled = false;
// Set by every end signal, for the window's waits.
HANDLE signalledEvent = nullptr;

// How many end signals arrived, and how many had when the end got under way
// (-1: not yet).
volatile LONG endSignalsSeen = 0;
volatile LONG endSignalsAtEnd = -1;

// The thread waiting in a read of standard input or in a write in place,
// and which of the two (none: nullptr). An end signal cancels the read, and
// once the end is under way the write.
HANDLE waitingThread = nullptr;
volatile LONG waitingForWrite = 0;
CRITICAL_SECTION waitingLock;

// The C library's signals that mean the same (raise, or the console's
// events where no handler above takes them).
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGBREAK};

void cancelWaitOn(int signal) {
  endSignal = signal;
  InterlockedIncrement(&endSignalsSeen);
  if (signalledEvent) SetEvent(signalledEvent);
  EnterCriticalSection(&waitingLock);
  const bool cut = !waitingForWrite || endSignalsAtEnd >= 0;
  if (waitingThread && cut) CancelSynchronousIo(waitingThread);
  LeaveCriticalSection(&waitingLock);
}

void onEndSignal(int signal) {
  endSignal = signal;
  InterlockedIncrement(&endSignalsSeen);
  if (signalledEvent) SetEvent(signalledEvent);
  // The C library puts the default action back before it calls a handler.
  std::signal(signal, onEndSignal);
}

BOOL WINAPI onConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: cancelWaitOn(2); return TRUE;       // as SIGINT
    case CTRL_BREAK_EVENT: cancelWaitOn(21); return TRUE;  // as SIGBREAK
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      cancelWaitOn(15);  // as SIGTERM
      if (endedEvent) WaitForSingleObject(endedEvent, 4'000);
      return TRUE;
    default: return FALSE;
  }
}

// Marks this thread as waiting in a read (or a write) that an end signal
// may cancel, while the object lives.
class CancellableWait {
 public:
  explicit CancellableWait(bool write) {
    if (!endSignalsInstalled) return;  // no end signals taken: nothing cancels it
    EnterCriticalSection(&waitingLock);
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &waitingThread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    waitingForWrite = write ? 1 : 0;
    LeaveCriticalSection(&waitingLock);
    active_ = true;
  }
  ~CancellableWait() {
    if (!active_) return;
    EnterCriticalSection(&waitingLock);
    CloseHandle(waitingThread);
    waitingThread = nullptr;
    LeaveCriticalSection(&waitingLock);
  }
  CancellableWait(const CancellableWait&) = delete;
  CancellableWait& operator=(const CancellableWait&) = delete;

 private:
  bool active_ = false;
};

// An end signal came once the end was under way.
bool outputsCutShort() { return endSignalsAtEnd >= 0 && endSignalsSeen != endSignalsAtEnd; }

// Reads a handle to its end, keeping at most the limit. A pipe's writer
// going away is its end. What may wait (a pipe, the console) is cut short
// by an end signal: Interrupted, with what had come.
ReadResult readHandle(HANDLE h, const ReadOptions& options) {
  ReadResult result;
  char chunk[65536];
  const bool waits = GetFileType(h) != FILE_TYPE_DISK;
  std::optional<CancellableWait> wait;
  if (waits) wait.emplace(false);
  auto interrupted = [&result] {
    result.outcome = ReadOutcome::Interrupted;
    return result;
  };
  for (;;) {
    if (waits && endRequested()) return interrupted();
    const std::size_t room = options.limit - result.text.size();
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min(sizeof chunk, room + 1));
    if (!ReadFile(h, chunk, want, &got, nullptr)) {
      const DWORD error = GetLastError();
      if (waits && (error == ERROR_OPERATION_ABORTED || endRequested())) return interrupted();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
      if (options.firstBytesOnly) break;
      return failed(ReadOutcome::Failed, why(error));
    }
    if (got == 0) break;
    const std::size_t take = std::min<std::size_t>(got, room);
    result.text.append(chunk, take);
    if (take < got) {
      if (options.firstBytesOnly) break;
      return failed(ReadOutcome::TooLarge);
    }
  }
  result.outcome = ReadOutcome::Read;
  return result;
}

}  // namespace

void writeWholeFile(const std::string& path, std::string_view bytes, const WholeFileOptions& options) {
  OutputTarget t;
  if (options.replaceWhatIsThere) {
    t.file = path;
    t.folder = folderOf(path);
  } else {
    t = targetOf(path, true);
  }
  if (!t.problem.empty()) throw std::runtime_error("cannot write " + t.problem);
  DWORD error = ERROR_SUCCESS;
  if (t.inPlace) {
    Handle out(CreateFileW(widen(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr));
    if (!out.valid()) cannotWrite(path, GetLastError());
    bool ok;
    {
      // A pipe whose reader takes nothing waits, until an end signal once
      // the end is under way.
      CancellableWait wait(true);
      ok = !outputsCutShort() && writeAll(out.h, bytes, error);
      if (!ok && outputsCutShort()) error = ERROR_OPERATION_ABORTED;
    }
    if (!ok) cannotWrite(path, error);
    return;
  }
  std::wstring temporary;
  HANDLE created = createUniqueFile(t.folder, t.file, temporary, error);
  if (created == INVALID_HANDLE_VALUE) cannotWrite(path, error);
  bool ok;
  {
    Handle out(created);
    ok = writeAll(out.h, bytes, error);
    if (ok && options.durable && !FlushFileBuffers(out.h)) {
      ok = false;
      error = GetLastError();
    }
  }
  // The move replaces a file standing there, and with write-through it is
  // on the disk when it returns.
  if (ok &&
      !MoveFileExW(temporary.c_str(), widen(t.file).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    error = GetLastError();
  }
  if (!ok) {
    DeleteFileW(temporary.c_str());
    cannotWrite(path, error);
  }
}

std::string outputPathProblem(const std::string& path) {
  OutputTarget t = targetOf(path, true);
  if (!t.problem.empty()) return t.problem;
  if (t.inPlace) return "";
  const DWORD attributes = GetFileAttributesW(widen(t.folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "no folder " + t.folder + " for " + path;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return t.folder + " is not a folder (for " + path + ")";
  // The folder must take a new file: try one, as the write will.
  std::wstring probe;
  DWORD error = ERROR_SUCCESS;
  HANDLE h = createUniqueFile(t.folder, t.file, probe, error);
  if (h == INVALID_HANDLE_VALUE) return "cannot write into " + t.folder + " (for " + path + "): " + why(error);
  CloseHandle(h);
  DeleteFileW(probe.c_str());
  return "";
}

bool sameFile(const std::string& a, const std::string& b) {
  // Two outputs written as they are (the console twice, NUL) take their
  // turns.
  if (targetOf(a, true).inPlace && targetOf(b, true).inPlace) return false;
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  if (fileIdentity(a, ia) && fileIdentity(b, ib)) {
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
  }
  // Not there yet: the same name in the same folder, as Windows compares
  // names (without regard to case).
  auto normal = [](const std::string& p) {
    std::wstring folder = fullPath(folderOf(p));
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder + widen(nameOf(p));
  };
  const std::wstring na = normal(a), nb = normal(b);
  return CompareStringOrdinal(na.c_str(), static_cast<int>(na.size()), nb.c_str(), static_cast<int>(nb.size()), TRUE) ==
         CSTR_EQUAL;
}

ReadResult readFile(const std::string& path, const ReadOptions& options) {
  const std::wstring wide = widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return failed(ReadOutcome::NotAFile);
    if (options.refuseLinks && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      return failed(ReadOutcome::Failed, "Too many levels of symbolic links");
    }
  }
  Handle in(CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in.valid()) return failed(ReadOutcome::Failed, why(GetLastError()));
  if (GetFileType(in.h) != FILE_TYPE_DISK) return failed(ReadOutcome::NotAFile);
  LARGE_INTEGER size{};
  if (GetFileSizeEx(in.h, &size) && !options.firstBytesOnly &&
      static_cast<unsigned long long>(size.QuadPart) > options.limit) {
    return failed(ReadOutcome::TooLarge);
  }
  return readHandle(in.h, options);
}

ReadResult readStandardInput(const ReadOptions& options) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (in == nullptr || in == INVALID_HANDLE_VALUE) return failed(ReadOutcome::Failed, "no standard input");
  return readHandle(in, options);
}

// The folder of local application data; not created here, since the
// records this program keeps on Windows are in the registry.
std::optional<std::filesystem::path> userDataFolder(const std::string& organisation, const std::string& product) {
  PWSTR base = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &base);
  if (found != S_OK || !base) {
    CoTaskMemFree(base);
    return std::nullopt;
  }
  std::filesystem::path folder = std::filesystem::path(base) / widen(organisation) / widen(product);
  CoTaskMemFree(base);
  return folder;
}

// The per-user folder of local application data (not roaming: a game
// under way belongs to this machine), product in it, created if needed; the
// folder's own permissions keep it to its user.
std::optional<std::filesystem::path> userStateFolder(const std::string& product) {
  PWSTR base = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &base);
  if (found != S_OK || !base) {
    CoTaskMemFree(base);
    return std::nullopt;
  }
  std::filesystem::path folder = std::filesystem::path(base) / widen(product);
  CoTaskMemFree(base);
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  return folder;
}

// A GrowingFile and a HeldLock hold their handle as a C library descriptor
// (_open_osfhandle), which closes the handle with it.
namespace {

int descriptorOf(HANDLE h) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
  if (fd < 0) CloseHandle(h);
  return fd;
}

// The C library gives the handle back as an integer.
HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }  // NOLINT(performance-no-int-to-ptr)

}  // namespace

void GrowingFile::close() {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
}

GrowingFile GrowingFile::replace(const std::string& path, std::string_view first) {
  std::wstring temporary;
  DWORD error = ERROR_SUCCESS;
  // Shared for deleting, so that the move below may rename it while it is
  // open, and for reading.
  HANDLE h = createUniqueFile(folderOf(path), path, temporary, error, FILE_SHARE_READ | FILE_SHARE_DELETE);
  if (h == INVALID_HANDLE_VALUE) cannotWrite(path, error);
  bool ok = writeAll(h, first, error);
  if (ok && !FlushFileBuffers(h)) {
    ok = false;
    error = GetLastError();
  }
  // With write-through the move is on the disk when it returns.
  if (ok && !MoveFileExW(temporary.c_str(), widen(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    error = GetLastError();
  }
  if (!ok) {
    CloseHandle(h);
    DeleteFileW(temporary.c_str());
    cannotWrite(path, error);
  }
  GrowingFile file;
  file.fd_ = descriptorOf(h);
  if (file.fd_ < 0) throw std::runtime_error("cannot write " + path + ": no descriptor for its handle");
  return file;
}

void GrowingFile::append(std::string_view bytes) {
  if (fd_ < 0) throw std::runtime_error("cannot write a closed file");
  // The handle came from CREATE_NEW and only this writes it: it stands at
  // the end.
  const HANDLE h = handleOf(fd_);
  DWORD error = ERROR_SUCCESS;
  if (!writeAll(h, bytes, error)) throw std::runtime_error("cannot add to the file: " + why(error));
  if (!FlushFileBuffers(h)) throw std::runtime_error("cannot add to the file: " + why(GetLastError()));
}

// The lock is a lock on the lock file's first byte (LockFileEx), which the
// system lets go of when the process ends, however it ends.
std::unique_ptr<HeldLock> HeldLock::take(const std::string& path, std::string& why) {
  HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    why = os::why(GetLastError());
    return nullptr;
  }
  OVERLAPPED at{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const DWORD error = GetLastError();
    why = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? "" : os::why(error);
    CloseHandle(h);
    return nullptr;
  }
  const int fd = descriptorOf(h);
  if (fd < 0) {
    why = "no descriptor for the lock file's handle";
    return nullptr;
  }
  return std::unique_ptr<HeldLock>(new HeldLock(fd));
}

HeldLock::~HeldLock() {
  if (fd_ >= 0) _close(fd_);
}

bool removeFile(const std::string& path) { return DeleteFileW(widen(path).c_str()) != 0; }

std::string renameFile(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move never replaces a file there.
  if (!MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_WRITE_THROUGH)) return why(GetLastError());
  return "";
}

LocalTime localTimeNow() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

void installEndSignals() {
  if (endSignalsInstalled) return;
  endSignalsInstalled = true;
  InitializeCriticalSection(&waitingLock);
  endedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  signalledEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // A console's close waiting in the handler may end the process once the
  // run is over.
  std::atexit([] {
    if (endedEvent) SetEvent(endedEvent);
  });
  for (int signal : kEndSignals) {
    // One ignored when the process started stays ignored.
    if (std::signal(signal, onEndSignal) == SIG_IGN) std::signal(signal, SIG_IGN);
  }
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void endUnderWay() { endSignalsAtEnd = endSignalsSeen; }

HANDLE endSignalEvent() { return signalledEvent; }

// A write to a pipe whose reader went away fails; it raises nothing. A
// drive that is not ready fails the write instead of asking the user.
void letWritesFail() { SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

void setUpStandardStreams() {
  // A program of the window subsystem started from a console has no
  // streams of its own: it takes the console's (a redirected stream it was
  // given stays as it is).
  auto missing = [](DWORD which) {
    HANDLE h = GetStdHandle(which);
    return h == nullptr || h == INVALID_HANDLE_VALUE || GetFileType(h) == FILE_TYPE_UNKNOWN;
  };
  bool haveOut = !missing(STD_OUTPUT_HANDLE), haveErr = !missing(STD_ERROR_HANDLE);
  const bool haveIn = !missing(STD_INPUT_HANDLE);
  if ((!haveOut || !haveErr) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    FILE* reopened = nullptr;
    if (!haveOut) haveOut = freopen_s(&reopened, "CONOUT$", "w", stdout) == 0;
    if (!haveErr) haveErr = freopen_s(&reopened, "CONOUT$", "w", stderr) == 0;
  }
  // The program writes its own line ends. Only streams that are there: the
  // C library calls a missing one's descriptor an invalid argument.
  if (haveOut) _setmode(_fileno(stdout), _O_BINARY);
  if (haveErr) _setmode(_fileno(stderr), _O_BINARY);
  if (haveIn) _setmode(_fileno(stdin), _O_BINARY);
}

std::vector<std::string> programArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

void replaceErrorRecord(const std::optional<std::filesystem::path>& folder, const std::string& text) {
  if (!folder) return;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kRecordKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  // The values of the last record go first: a record of an error has none of
  // a fault's.
  for (const char* name : kRecordNames) RegDeleteValueW(key, widen(name).c_str());
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::string::size_type equals = line.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    const std::string name = line.substr(0, equals), value = line.substr(equals + 1);
    const std::wstring wideName = widen(name);
    switch (kindOf(name)) {
      case ValueKind::Number: {
        const DWORD number = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        RegSetValueExW(key, wideName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
        break;
      }
      case ValueKind::Address: {
        const unsigned long long address = std::strtoull(value.c_str(), nullptr, 16);
        RegSetValueExW(key, wideName.c_str(), 0, REG_QWORD, reinterpret_cast<const BYTE*>(&address), sizeof address);
        break;
      }
      case ValueKind::Text: {
        const std::wstring wideValue = widen(value);
        RegSetValueExW(key, wideName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wideValue.c_str()),
                       static_cast<DWORD>((wideValue.size() + 1) * sizeof(wchar_t)));
        break;
      }
    }
  }
  RegFlushKey(key);
  RegCloseKey(key);
}

std::string readErrorRecord(const std::optional<std::filesystem::path>& folder) {
  if (!folder) return "";
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRecordKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return "";
  std::string text;
  for (const char* name : kRecordNames) {
    DWORD type = 0;
    BYTE data[1024];
    DWORD size = sizeof data - sizeof(wchar_t);
    if (RegQueryValueExW(key, widen(name).c_str(), nullptr, &type, data, &size) != ERROR_SUCCESS) continue;
    std::string value;
    if (type == REG_DWORD && size == sizeof(DWORD)) {
      DWORD number;
      std::memcpy(&number, data, sizeof number);
      value = std::to_string(number);
    } else if (type == REG_QWORD && size == sizeof(unsigned long long)) {
      unsigned long long address;
      std::memcpy(&address, data, sizeof address);
      char hex[32];
      std::snprintf(hex, sizeof hex, "0x%llx", address);
      value = hex;
    } else if (type == REG_SZ) {
      std::wstring wide(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
      while (!wide.empty() && wide.back() == L'\0') wide.pop_back();
      value = narrow(wide);
    } else {
      continue;
    }
    text += std::string(name) + "=" + value + "\n";
  }
  RegCloseKey(key);
  return text;
}

}  // namespace console::os
