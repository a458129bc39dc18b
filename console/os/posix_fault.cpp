// Fatal signals (a segmentation fault, an abort, ...) end in one report: the
// message on stderr, the fault's values added to the error record, then the
// default action of the signal ends the process. The handler runs on its own
// stack and uses only what it can use safely there: fixed buffers prepared
// beforehand, snprintf into them, open, write, rename.

#include "console/os.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "console/held_polls.h"
#include "console/runtime.h"

namespace console::os {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The record's paths are made when the handler is installed; one that does
// not fit its buffer leaves all of them empty, and the handler then writes
// no record (rather than one at a path cut short).
struct FaultState {
  bool installed = false;
  char caption[300] = "norza95";
  char moduleName[64] = "";
  char recordBase[4096] = "";
  char recordDir[4096] = "";
  char recordTemporary[4160] = "";
  char recordFile[4160] = "";
  struct sigaction previous[std::size(kSignals)]{};
};

FaultState fault;
alignas(16) char alternateStack[64 * 1024];

// Returns whether all of text fitted.
bool copyInto(char* buffer, std::size_t size, const std::string& text) {
  return std::snprintf(buffer, size, "%s", text.c_str()) < static_cast<int>(size);
}

// Writes all of text through short writes and interruptions; false when a
// write fails or takes nothing (a full disk, a file-size limit).
bool writeAll(int fd, const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t n = ::write(fd, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

void onFault(int signal, siginfo_t* info, void*) {
  Run* r = runIfAny();
  unsigned line = r ? r->currentLine : 0;
  if (r && heldPolls.taken > 0) line = heldPolls.line;
  const char* module = fault.moduleName[0] ? fault.moduleName : "(モジュール名不明)";
  static char message[512];
  std::snprintf(message, sizeof message, "%s: 続行不可能なエラーが発生しました %s [%u行]\r\n", fault.caption, module,
                line);
  [[maybe_unused]] bool shown = writeAll(STDERR_FILENO, message);

  if (fault.recordFile[0]) {
    ::mkdir(fault.recordDir, 0700);
    // A name of this process's own, made with O_EXCL: never a planted link.
    int fd = ::open(fault.recordTemporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      static char values[1024];
      std::snprintf(values, sizeof values,
                    "XMODL=%s\nXLINE=%u\nXMODE=独立型\nXRTL=V6.30 L10 U002+1\nXADDR=%p\nXCODE=%d\n", fault.moduleName,
                    line, info ? info->si_addr : nullptr, signal);
      // Only a record written whole replaces the old one.
      bool ok = writeAll(fd, fault.recordBase) && writeAll(fd, values) && ::fsync(fd) == 0;
      ok = ::close(fd) == 0 && ok;
      if (ok) {
        ::rename(fault.recordTemporary, fault.recordFile);
      } else {
        ::unlink(fault.recordTemporary);
      }
    }
  }
  // SA_RESETHAND put the default action back: raising again ends the process.
  ::raise(signal);
}

}  // namespace

void installFaultHandler(const std::optional<std::filesystem::path>& recordFolder) {
  fault.recordDir[0] = fault.recordTemporary[0] = fault.recordFile[0] = '\0';
  if (recordFolder) {
    std::filesystem::path dir = *recordFolder / "RUNTIME";
    char unique[64];
    std::snprintf(unique, sizeof unique, ".ERROR.fault-%ld-%08lx.tmp", static_cast<long>(::getpid()),
                  static_cast<unsigned long>(std::random_device{}()));
    bool fits = copyInto(fault.recordDir, sizeof fault.recordDir, dir.string()) &&
                copyInto(fault.recordTemporary, sizeof fault.recordTemporary, (dir / unique).string()) &&
                copyInto(fault.recordFile, sizeof fault.recordFile, (dir / "ERROR").string());
    if (!fits) fault.recordDir[0] = fault.recordTemporary[0] = fault.recordFile[0] = '\0';
  }
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  ::sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    ::sigaction(kSignals[i], &action, &fault.previous[i]);
  }
  fault.installed = true;
}

void removeFaultHandler() {
  if (!fault.installed) return;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    ::sigaction(kSignals[i], &fault.previous[i], nullptr);
  }
  fault.installed = false;
}

void setFaultCaption(const std::string& caption) { copyInto(fault.caption, sizeof fault.caption, caption); }
void setFaultModuleName(const std::string& name) { copyInto(fault.moduleName, sizeof fault.moduleName, name); }
// Whole lines only: what does not fit the buffer is left out from the line
// it cuts, so that the fault's own values start a line of their own.
void setFaultRecordBase(const std::string& text) {
  std::string whole = text;
  if (whole.size() >= sizeof fault.recordBase) {
    const std::size_t lastEnd = whole.rfind('\n', sizeof fault.recordBase - 2);
    whole.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
  }
  copyInto(fault.recordBase, sizeof fault.recordBase, whole);
}

}  // namespace console::os
