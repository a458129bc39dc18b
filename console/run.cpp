// Start-up, the statement hook with its message pump, and the four ways the
// program ends.
#include <ctime>

#include "console/errors.h"
#include "console/fault.h"
#include "console/runtime.h"
#include "console/session.h"

namespace console {

namespace {

std::unique_ptr<Run> current;

std::int64_t localSecondsNow() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

}  // namespace

Run* runRecord = nullptr;

std::string programNameFrom(const std::string& path) {
  std::string name = path;
  if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
  if (name.size() > 260) name.resize(260);
  return name;
}

bool startUp(const SessionOptions& options, std::unique_ptr<Platform> platform) {
  current = std::make_unique<Run>();
  runRecord = current.get();
  Run& r = *current;
  r.platform = std::move(platform);
  r.programName = programNameFrom(options.programPath);
  r.pumpInterval = 10;
  r.breakEnabled = true;

  r.feed.script = options.script;
  r.feed.recording = options.record;
  r.onKeyPoll = options.onKeyPoll;
  r.onPause = options.onPause;
  r.clockBase = options.clockSeconds ? *options.clockSeconds : localSecondsNow();
  // {time} tokens before the first key set the clock at program start.
  while (r.feed.next < r.feed.script.size() &&
         r.feed.script[r.feed.next].kind == ScriptStep::Kind::Time) {
    r.clockBase = r.feed.script[r.feed.next++].value;
  }

  if (!r.platform->openWindow(r.programName)) {
    r.platform->messageBox(r.programName + ".EXE", "ウィンドウをオープンできません", MessageIcon::Error);
    current.reset();
  runRecord = nullptr;
    return false;
  }
  r.windowOpen = true;
  r.keysOnlyFromScript = !r.platform->hasKeyboard();
  setFaultCaption(r.programName);
  setFaultModuleName("");
  std::optional<std::filesystem::path> folder = errorRecordFolder();
  setFaultRecordBase(readErrorRecordBase(folder));
  installFaultHandler(folder);
  r.clockBaseAt = r.platform->nowMicros();

  MainWindow& w = r.window.emplace();
  w.graphicsLayer.assign(kScreenWidth * kScreenHeight, graphicsColor(w.backColorNumber));
  w.screenPixels = w.graphicsLayer;
  presentIfDirty(true);
  return true;
}

void runProgram(void (*mainRoutine)()) {
  try {
    mainRoutine();
    // Falling off the main routine's end ends the program like endProgram.
    run().ended = true;
    run().endReason = EndReason::MainReturned;
  } catch (const ProgramEnd& end) {
    run().endReason = end.reason;
  }
}

void shutdown() {
  if (!current) return;
  Run& r = *current;
  r.inShutdown = true;
  removeFaultHandler();
  if (r.windowOpen) {
    r.platform->closeWindow();
    r.windowOpen = false;
  }
  current.reset();
  runRecord = nullptr;
}

int exitCode() { return current ? current->exitCode : 0; }

void registerModule(const Module& module) {
  run().module = module;
  setFaultModuleName(std::string(module.name));
}

void endProgram(int code, Where where) {
  statement(where);
  Run& r = run();
  r.ended = true;
  r.exitCode = code & 0xFFFF;
  throw ProgramEnd{EndReason::EndProgram};
}

void presentIfDirty(bool force) {
  Run& r = run();
  if (!r.windowOpen || !r.window || !r.window->dirty) return;
  std::int64_t now = r.platform->nowMicros();
  if (!force && now - r.lastPresentMicros < r.platform->framePeriodMicros()) return;
  Caret caret;
  MainWindow& w = *r.window;
  if (w.cursorVisible && r.platform->hasFocus()) {
    caret = Caret{true, w.cursorColumn * kCellWidth, w.cursorRow * kCellHeight, 2, kCellHeight};
  }
  // The picture is drawn only for a platform that shows it.
  if (r.platform->showsPictures()) bringPictureUpToDate(w);
  r.platform->present(w.screenPixels.data(), caret);
  w.dirty = false;
  r.lastPresentMicros = now;
}

void pumpMessages() {
  Run& r = run();
  if (!r.windowOpen) return;
  std::vector<std::uint8_t> keys;
  bool open = r.platform->pumpEvents(keys);
  for (std::uint8_t code : keys) appendKey(code);
  if (!open) {
    // The user closed the window: the program ends without a report.
    r.platform->closeWindow();
    r.windowOpen = false;
    throw ProgramEnd{EndReason::WindowClosed};
  }
  if (r.window && r.window->dirty) presentIfDirty(false);
}

void statementDue() {
  Run& r = run();
  if (r.statementCountdown == 0) {
    r.statementCountdown = r.pumpInterval;
    pumpMessages();
  } else {
    --r.statementCountdown;
  }
  if (r.breakEnabled && r.breakPending) {
    r.breakPending = false;
    breakReport();
  }
}

MainWindow& targetWindow(int window, int operation) {
  Run& r = run();
  if (window != 0 || !r.window) raiseError(1000, location(operation, 1));
  return *r.window;
}

}  // namespace console
