// Start-up, the statement hook with its message pump, and the four ways the
// program ends.
#include "console/errors.h"
#include "console/key_feed.h"
#include "console/os.h"
#include "console/run_state.h"
#include "console/session.h"
#include "console/window_state.h"

namespace console {

namespace {

bool displayWasLost = false;

std::int64_t localSecondsNow() {
  os::LocalTime now = os::localTimeNow();
  return now.hour * 3600 + now.minute * 60 + now.second;
}

// The program's name as the window title shows it.
std::string programNameFrom(const std::string& path) {
  std::string name = path;
  for (std::size_t i = name.size(); i > 0; --i) {
    if (os::isPathSeparator(name[i - 1])) {
      name.erase(0, i);
      break;
    }
  }
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
  if (name.size() > 260) name.resize(260);
  return name;
}

}  // namespace

std::unique_ptr<Run> runRecord;

bool startUp(SessionOptions options, std::unique_ptr<Platform> platform) {
  runRecord = std::make_unique<Run>();
  heldPolls = {};
  Run& r = *runRecord;
  r.platform = std::move(platform);
  r.programName = programNameFrom(options.programPath);
  r.pumpInterval = 10;
  r.breakEnabled = true;

  r.feed.script = std::move(options.script);
  for (std::size_t i = 0; i < r.feed.script.size(); ++i) {
    const ScriptStep::Kind kind = r.feed.script[i].kind;
    if (kind != ScriptStep::Kind::Wait && kind != ScriptStep::Kind::Time) r.feed.keysEnd = i + 1;
  }
  r.feed.recording = options.record || options.kept.has_value();
  // A record takes about a byte a key: room for as many as the script gives.
  if (r.feed.recording) r.feed.recordText.reserve(r.feed.keysEnd + r.feed.keysEnd / 50);
  r.onKeyPoll = std::move(options.onKeyPoll);
  r.onPause = std::move(options.onPause);
  r.clockBase = options.clockSeconds ? *options.clockSeconds : localSecondsNow();
  // {time} tokens before the first key set the clock at program start.
  while (r.feed.next < r.feed.script.size() && r.feed.script[r.feed.next].kind == ScriptStep::Kind::Time) {
    r.clockBase = r.feed.script[r.feed.next++].value;
  }
  // A {close N} or {ctrl-c N} first counts from the program's start.
  armScriptEnd();
  if (options.kept) {
    // A continued game in a window replays unseen first.
    if (!options.kept->replay.empty() && r.platform->hasKeyboard()) {
      r.platform = makeReplayPlatform(std::move(r.platform), r.replayControl);
    }
    r.kept = std::make_unique<KeptRecord>(std::move(*options.kept), static_cast<int>(r.clockBase));
  }

  // The fault handler comes first, so that a fault while the window opens
  // is reported too.
  os::setFaultCaption(r.programName);
  os::setFaultModuleName("");
  std::optional<std::filesystem::path> folder = errorRecordFolder();
  os::setFaultRecordBase(readErrorRecordBase(folder));
  os::installFaultHandler(folder);

  if (!r.platform->openWindow(r.programName)) {
    r.platform->messageBox(r.programName + ".EXE", "ウィンドウをオープンできません", MessageIcon::Error);
    os::removeFaultHandler();
    runRecord.reset();
    return false;
  }
  r.windowOpen = true;
  // From here on the run can end as at a close, with its outputs: an end
  // signal that came earlier (main catches them from its start) ends it at
  // the first statement.
  r.keysOnlyFromScript = !r.platform->hasKeyboard();
  r.clockBaseAt = r.platform->nowMicros();

  MainWindow& w = r.window.emplace();
  // Both planes start black, as the background; a window's first present
  // touches them all, a headless run only where it draws.
  if (const std::uint32_t back = graphicsColor(w.backColorNumber); back != 0) {
    std::fill(w.graphicsLayer.begin(), w.graphicsLayer.end(), back);
    w.screenPixels = w.graphicsLayer;
  }
  // Where no picture is shown, nothing is drawn until something reads it.
  w.held.holding = !r.platform->showsPictures();
  if (w.held.holding) w.held.steps.reserve(kMostHeldSteps);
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

void presentLastPicture() {
  if (!runRecord || !runRecord->window) return;
  Run& r = *runRecord;
  MainWindow& w = *r.window;
  if (r.platform->showsPictures()) picture(w);
  r.platform->present(w.screenPixels.data(), Caret{});
  w.dirty = false;
}

void shutdown() {
  if (!runRecord) return;
  Run& r = *runRecord;
  r.inShutdown = true;
  os::removeFaultHandler();
  r.platform->closeWindow();
  r.windowOpen = false;
  displayWasLost = r.platform->displayLost();
  runRecord.reset();
  heldPolls = {};
}

int exitCode() { return runRecord ? runRecord->exitCode : 0; }

bool displayLostAtShutdown() { return displayWasLost; }

void registerModule(const Module& module) {
  run().module = module;
  os::setFaultModuleName(std::string(module.name));
}

void endProgram(int code, Where where) {
  statement(where);
  Run& r = run();
  r.ended = true;
  r.exitCode = code & 0xFFFF;
  // The game is over: its running record is no longer needed.
  if (r.kept) r.kept->gameOver();
  throw ProgramEnd{EndReason::EndProgram};
}

// At most one picture per refresh. A game at rest shows its picture as soon
// as a frame slot is free; a busy game's pumps show it only once it has stayed
// unshown for more than a frame. While the game answers a key (it read one and
// has not polled in vain since), a cleared screen is no rest: the answer is
// shown when the game waits again, not half-drawn.
void presentIfDirty(bool atRest) { presentPicture(atRest && !run().answeringKey); }

void presentPicture(bool atRest) {
  Run& r = run();
  if (!r.windowOpen || !r.window || !r.window->dirty) return;
  const std::int64_t now = r.platform->nowMicros();
  const std::int64_t period = r.platform->framePeriodMicros();
  if (r.dirtySinceMicros < 0) r.dirtySinceMicros = now;
  if (now - r.lastPresentMicros < period) return;
  if (!atRest && now - r.dirtySinceMicros <= period) return;
  Caret caret;
  MainWindow& w = *r.window;
  if (w.cursorVisible && r.platform->hasFocus()) {
    caret = Caret{true, w.cursorColumn * kCellWidth, w.cursorRow * kCellHeight, 2, kCellHeight};
  }
  // The picture is drawn only for a platform that shows it.
  if (r.platform->showsPictures()) picture(w);
  r.platform->present(w.screenPixels.data(), caret);
  w.dirty = false;
  r.lastPresentMicros = now;
  r.dirtySinceMicros = -1;
}

std::int64_t presentSlotMicros() {
  Run& r = run();
  if (!r.windowOpen || !r.window || !r.window->dirty) return -1;
  return r.lastPresentMicros + r.platform->framePeriodMicros();
}

void endAsClosed(EndReason reason) {
  Run& r = run();
  recordEnd(ScriptStep::Kind::Close);
  // The window goes at shutdown, after the dumps: they are written before
  // anything more is asked of the window system.
  r.windowOpen = false;
  throw ProgramEnd{reason};
}

void pumpMessages() {
  Run& r = run();
  if (!r.windowOpen) return;
  std::vector<std::uint8_t> keys;
  bool open = r.platform->pumpEvents(keys);
  for (std::uint8_t code : keys) appendKey(code);
  if (r.platform->displayLost()) endAsClosed(EndReason::DisplayLost);
  // The user closed the window, or a signal asked the program to end: it
  // ends without a report.
  if (!open || os::endRequested()) endAsClosed();
  if (r.window && r.window->dirty) presentIfDirty(false);
}

void statement(const Where& where) {
  Run& r = run();
  r.currentLine = static_cast<std::uint16_t>(where.line());
  if (++r.feed.statementsSincePoll == r.feed.armedEndAt) takeArmedEnd();
  if (r.statementCountdown == 0) {
    r.statementCountdown = r.pumpInterval;
    pumpMessages();
  } else {
    --r.statementCountdown;
  }
  if (r.breakEnabled && r.breakPending) {
    r.breakPending = false;
    recordEnd(ScriptStep::Kind::Break);
    breakReport();
  }
}

MainWindow& targetWindow(int window, int operation) {
  Run& r = run();
  if (window != 0 || !r.window) raiseError(1000, location(operation, 1));
  return *r.window;
}

}  // namespace console
