// Runtime error and break reports: the report printed into the window, the
// key-wait that follows it, and the persistent record of the last error.
#include "console/errors.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include "console/fault.h"
#include "console/runtime.h"
#include "console/sjis.h"

namespace console {

namespace {

constexpr const char* kKeyPrompt = "\r\n任意のキーを押してください";
constexpr const char* kRecordOrganisation = "Vostrel";
constexpr const char* kRecordProduct = "Q-MORAV V6.3";
constexpr const char* kRuntimeVersion = "V6.30 L10 U002+1";

std::string moduleName() {
  Run& r = run();
  return r.module ? std::string(r.module->name) : std::string();
}

bool windowTakesText() {
  Run& r = run();
  return r.windowOpen && r.window.has_value();
}

// Replaces dir/ERROR with this text in one rename, so that the record is
// never half written; nothing is left behind when it cannot be written.
void replaceRecord(const std::filesystem::path& dir, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return;
  std::filesystem::path temporary = dir / "ERROR.tmp";
  bool written;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    written = static_cast<bool>(out);
  }
  if (written) std::filesystem::rename(temporary, dir / "ERROR", ec);
  if (!written || ec) std::filesystem::remove(temporary, ec);
}

// The record of the last error, rewritten by every report: a small text file
// of NAME=value lines.
void writeErrorRecord() {
  Run& r = run();
  std::optional<std::filesystem::path> folder = errorRecordFolder();
  if (!folder) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char when[64];
  std::snprintf(when, sizeof when, "%d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::ostringstream text;
  text << "MODL=" << moduleName() << '\n'
       << "LINE=" << r.errorLine << '\n'
       << "CODE=" << r.errorCode << '\n'
       << "FUNC=" << r.errorLocation / 256 << '\n'
       << "INFO=" << r.errorLocation % 256 << '\n'
       << "TIME=" << when << '\n'
       << "MODE=独立型\n"
       << "RTL=" << kRuntimeVersion << '\n';
  replaceRecord(*folder / "RUNTIME", text.str());
  setFaultRecordBase(text.str());
}

void printToWindow(std::string_view utf8) { outputBytes(*run().window, sjis::fromUtf8(utf8)); }

// Waits for one key after a report; the keys typed before it do not count.
void keyWait(bool printPrompt) {
  Run& r = run();
  MainWindow& w = *r.window;
  if (printPrompt) printToWindow(kKeyPrompt);
  w.keyBuffer.clear();
  bool caretWas = w.cursorVisible;
  w.cursorVisible = true;
  repaint(w);
  presentIfDirty(true);
  while (!pollForKey(w)) {
    // A closed window ends the program here and now.
    if (!r.windowOpen) throw ProgramEnd{EndReason::WindowClosed};
    pumpMessages();
    if (!w.keyBuffer.empty()) break;
    presentIfDirty(true);
    r.platform->waitForEvent(100'000);
  }
  w.cursorVisible = caretWas;
  // The key that ends the wait is part of the run: a replay of the record
  // gets past the report as the run did.
  if (!w.keyBuffer.empty()) recordKey(w.keyBuffer.front());
  w.keyBuffer.clear();
  printToWindow("\r\n");
  presentIfDirty(true);
}

[[noreturn]] void endAfterReport(EndReason reason) {
  Run& r = run();
  r.terminating = true;
  throw ProgramEnd{reason};
}

}  // namespace

std::optional<std::filesystem::path> errorRecordFolder() {
  Run* r = runIfAny();
  if (!r || !r->platform) return std::nullopt;
  return r->platform->userDataFolder(kRecordOrganisation, kRecordProduct);
}

std::string readErrorRecordBase(const std::optional<std::filesystem::path>& folder) {
  if (!folder) return "";
  std::ifstream in(*folder / "RUNTIME" / "ERROR", std::ios::binary);
  std::string line, base;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != 'X') base += line + '\n';
  }
  return base;
}

void raiseError(int code, int errorLocation, std::optional<std::uint16_t> line) {
  Run& r = run();
  // A second error while reporting (or while shutting down) gets no report.
  if (r.inErrorReport || r.inShutdown || code == 0) throw ProgramEnd{EndReason::RuntimeError};
  r.errorLocation = errorLocation;
  r.errorCode = code;
  r.errorLine = line.value_or(r.currentLine);
  r.inErrorReport = true;
  writeErrorRecord();

  char report[256];
  std::snprintf(report, sizeof report, "\r\n%s [%u行]:エラー[%d]", moduleName().c_str(),
                static_cast<unsigned>(r.errorLine), code);
  try {
    if (windowTakesText()) {
      printToWindow(report);
      keyWait(true);
    } else if (r.platform) {
      // Without a window the report goes to a message box.
      std::string text = report;
      text.erase(0, 2);
      r.platform->messageBox(r.programName + ".EXE", text, MessageIcon::Warning);
    }
  } catch (const ProgramEnd&) {
  }
  endAfterReport(EndReason::RuntimeError);
}

void breakReport() {
  Run& r = run();
  if (r.inErrorReport || r.inShutdown) throw ProgramEnd{EndReason::Break};
  r.inErrorReport = true;
  char report[256];
  std::snprintf(report, sizeof report, "%s %s[%u行] %s", "\r\n中断しました", moduleName().c_str(),
                static_cast<unsigned>(r.currentLine), kKeyPrompt);
  try {
    if (windowTakesText()) {
      printToWindow(report);
      keyWait(false);
    } else if (r.platform) {
      std::string text = report;
      text.erase(0, 2);
      r.platform->messageBox(r.programName + ".EXE", text, MessageIcon::Warning);
    }
  } catch (const ProgramEnd&) {
  }
  r.ended = true;
  endAfterReport(EndReason::Break);
}

}  // namespace console
