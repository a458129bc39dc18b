// Runtime error and break reports: the report printed into the window, the
// key-wait that follows it, and the persistent record of the last error.
#include "console/errors.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "console/os.h"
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

// The record of the last error, rewritten by every report: a small text file
// of NAME=value lines.
void writeErrorRecord() {
  Run& r = run();
  std::optional<std::filesystem::path> folder = errorRecordFolder();
  if (!folder) return;
  const os::LocalTime local = os::localTimeNow();
  char when[64];
  std::snprintf(when, sizeof when, "%d/%02d/%02d %02d:%02d:%02d", local.year, local.month, local.day, local.hour,
                local.minute, local.second);
  std::ostringstream text;
  text << "MODL=" << moduleName() << '\n'
       << "LINE=" << r.errorLine << '\n'
       << "CODE=" << r.errorCode << '\n'
       << "FUNC=" << r.errorLocation / 256 << '\n'
       << "INFO=" << r.errorLocation % 256 << '\n'
       << "TIME=" << when << '\n'
       << "MODE=独立型\n"
       << "RTL=" << kRuntimeVersion << '\n';
  os::replaceErrorRecord(folder, text.str());
  os::setFaultRecordBase(text.str());
}

void printToWindow(std::string_view utf8) { outputBytes(*run().window, sjis::fromUtf8(utf8)); }

// Waits for one key after a report; the keys typed before it do not count.
void keyWait(bool printPrompt) {
  Run& r = run();
  MainWindow& w = *r.window;
  if (printPrompt) printToWindow(kKeyPrompt);
  w.keyBuffer.clear();
  r.feed.typedAhead.clear();
  bool caretWas = w.cursorVisible;
  w.cursorVisible = true;
  repaint(w);
  // The report waits for a key as an empty poll does: what it drew is shown
  // whole now.
  r.answeringKey = false;
  presentIfDirty(true);
  while (!pollForKey(w)) {
    // A closed window ends the program here and now.
    if (!r.windowOpen) throw ProgramEnd{EndReason::WindowClosed};
    pumpMessages();
    if (!w.keyBuffer.empty()) break;
    presentIfDirty(true);
    // A picture held back for its frame slot goes out when the slot comes.
    std::int64_t wait = kReportWaitMicros;
    if (const std::int64_t slot = presentSlotMicros(); slot >= 0) {
      wait = std::clamp<std::int64_t>(slot - r.platform->nowMicros(), 0, wait);
    }
    r.platform->waitForEvent(wait);
  }
  w.cursorVisible = caretWas;
  // The key that ends the wait is part of the run: a replay of the record
  // gets past the report as the run did.
  if (!w.keyBuffer.empty()) recordKey(w.keyBuffer.front());
  w.keyBuffer.clear();
  printToWindow("\r\n");
  presentIfDirty(true);
}

// Shows a report, which starts with a line break: in the window, followed by
// the key-wait (which prints the key prompt first when the report does not
// end with it), or without a window in a message box. The program ends
// after it, however the wait ends.
void showReport(const char* report, bool promptAfterReport) {
  Run& r = run();
  try {
    if (windowTakesText()) {
      printToWindow(report);
      keyWait(promptAfterReport);
    } else if (r.platform) {
      std::string_view text = report;
      text.remove_prefix(2);  // the message box shows no leading line break
      r.platform->messageBox(r.programName + ".EXE", std::string(text), MessageIcon::Warning);
    }
  } catch (const ProgramEnd&) {
    // A close during the key-wait: the program ends all the same.
  }
}

}  // namespace

std::optional<std::filesystem::path> errorRecordFolder() {
  Run* r = runIfAny();
  if (!r || !r->platform) return std::nullopt;
  return r->platform->userDataFolder(kRecordOrganisation, kRecordProduct);
}

std::string readErrorRecordBase(const std::optional<std::filesystem::path>& folder) {
  const std::string text = os::readErrorRecord(folder);
  // Only whole lines the runtime could have written are carried over: a line
  // cut by the bound, or one of any other shape, goes.
  std::string base;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    const std::string_view line(text.data() + at, end - at);
    if (wellFormedRecordLine(line) && line[0] != 'X') {
      base.append(line);
      base += '\n';
    }
    at = end + 1;
  }
  return base;
}

bool wellFormedRecordLine(std::string_view line) {
  constexpr std::size_t kMaxLine = 256;
  if (line.size() > kMaxLine) return false;
  const std::size_t equals = line.find('=');
  if (equals == 0 || equals == std::string_view::npos) return false;
  for (std::size_t i = 0; i < equals; ++i) {
    if (line[i] < 'A' || line[i] > 'Z') return false;
  }
  // The value: UTF-8 without control characters.
  for (std::size_t i = equals + 1; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    if (lead < 0x80) {
      if (lead < 0x20 || lead == 0x7F) return false;
      ++i;
      continue;
    }
    const int extra = lead >= 0xC2 && lead <= 0xDF   ? 1
                      : lead >= 0xE0 && lead <= 0xEF ? 2
                      : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                     : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= line.size()) return false;
    std::uint32_t cp = lead & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(line[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) return false;
      cp = cp << 6 | (b & 0x3Fu);
    }
    const bool minimal = extra == 1 || (extra == 2 && cp >= 0x800) || (extra == 3 && cp >= 0x10000);
    if (!minimal || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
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
  showReport(report, true);
  throw ProgramEnd{EndReason::RuntimeError};
}

void breakReport() {
  Run& r = run();
  if (r.inErrorReport || r.inShutdown) throw ProgramEnd{EndReason::Break};
  r.inErrorReport = true;
  char report[256];
  std::snprintf(report, sizeof report, "%s %s[%u行] %s", "\r\n中断しました", moduleName().c_str(),
                static_cast<unsigned>(r.currentLine), kKeyPrompt);
  showReport(report, false);
  r.ended = true;
  throw ProgramEnd{EndReason::Break};
}

}  // namespace console
