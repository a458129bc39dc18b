// The run record: the process-wide state of the running program (its
// platform and window, the key feed, time, the data list, the error and how
// the run ended), how the program ends (ProgramEnd), and run.cpp's statement
// hook, pumping, presenting and window check. Internal to console/; tests,
// tools and benchmarks may include it to look at a run (the game sees only
// console.h, main only session.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/held_polls.h"
#include "console/kept_record.h"
#include "console/kept_replay.h"
#include "console/key_feed.h"
#include "console/platform.h"
#include "console/window_state.h"

namespace console {

enum class EndReason { EndProgram, WindowClosed, Break, RuntimeError, ScriptEnded, MainReturned, DisplayLost };

struct Run {
  std::unique_ptr<Platform> platform;
  std::optional<MainWindow> window;
  bool windowOpen = false;
  bool keysOnlyFromScript = false;  // no keyboard: the run ends with the script

  std::string programName;
  int exitCode = 0;
  bool ended = false;
  bool inShutdown = false;
  std::uint16_t currentLine = 0;
  std::int32_t statementCountdown = 0;
  std::int32_t pumpInterval = 10;
  std::optional<Module> module;

  bool breakEnabled = true;
  bool breakPending = false;

  std::uint32_t rndSeed = 204;

  // Time: every pause and empty poll, counted in microseconds in every mode.
  std::int64_t virtualMicros = 0;
  std::int64_t lastPresentMicros = -1'000'000'000;
  std::int64_t dirtySinceMicros = -1;  // when the unshown change was first seen (-1: none)
  bool answeringKey = false;           // a key was read and no poll has found nothing since
  // The polls of the running pollKeys that may follow the one under way,
  // doing nothing but poll (-1: no end; 0: none, or a plain readKey), for the
  // platform's idle (Platform::idleInWait).
  std::int64_t quietPollsAfter = 0;
  // The clock reads clockBase seconds plus the time since clockBaseAt.
  std::int64_t clockBase = 0;
  std::int64_t clockBaseAt = 0;

  KeyFeed feed;
  // Empty polls of a {wait N} that readKey counted and nothing more, on a
  // platform whose idle time is only counted (Platform::onlyCountsTime), are
  // in heldPolls (held_polls.h): their virtual time, their part of the wait, of
  // the statement countdown and of the empty polls, and their line, are
  // added when run() is next called, which every other statement does first.
  // The short paths of an empty wait poll (tests turn them off to compare
  // them with the general one).
  bool pollShortcuts = true;
  // The running record of the game, when it is kept (kept_record.h), and the
  // switch of a continued game's unseen replay while it lasts.
  std::unique_ptr<KeptRecord> kept;
  ReplayControl* replayControl = nullptr;
  std::function<void(bool keyWaiting)> onKeyPoll;  // SessionOptions::onKeyPoll
  std::function<void(int count)> onPause;          // SessionOptions::onPause

  // The data list's read position: the record it is in, and the offset in
  // that record's text; atRecordStart while it stands on the record's zero byte.
  bool dataSet = false;
  std::size_t dataRecord = 0;
  std::size_t dataOffset = 0;
  bool dataAtRecordStart = true;
  std::uint16_t dataLine = 0;

  int errorCode = 0;
  std::uint16_t errorLine = 0;
  int errorLocation = 0;
  bool inErrorReport = false;
  EndReason endReason = EndReason::MainReturned;
};

// The run record of the running program (made by start-up, released by shutdown).
extern std::unique_ptr<Run> runRecord;
// Adds the counts of the held polls to the run record and ends the holding.
void applyHeldPolls(Run& r);
// The run record, with the counts of its held polls added.
inline Run& run() {
  if (heldPolls.limit != 0) applyHeldPolls(*runRecord);
  return *runRecord;
}
// The run record as it stands (held polls not added: see heldPolls), or null before
// start-up and after shutdown: for the fault handler and the like.
inline Run* runIfAny() { return runRecord.get(); }

// Thrown when the program ends, whichever way; main catches it, runs the
// shutdown sequence and writes the dumps.
struct ProgramEnd {
  EndReason reason;
};

// The statement hook: records the line, pumps every 11th call, runs a pending break.
void statement(const Where& where);
// Drains the window's events into the key buffer; throws ProgramEnd when closed.
void pumpMessages();
// Puts the screen on the window when it changed, at most once per frame:
// atRest (a cleared screen, a report) as soon as a frame slot is free, unless
// the game is still answering a key; otherwise (a pump while the game is
// busy) only once the change has stayed unshown for more than a frame.
void presentIfDirty(bool atRest);
// The same for the game at rest whatever it is doing: waiting for a key
// (an empty poll) or in a pause.
void presentPicture(bool atRest);
// When a held-back picture may be presented, on the platform's clock; -1 when
// nothing is held back.
std::int64_t presentSlotMicros();
// The main window, after the checks every operation makes (error 1000 when gone).
MainWindow& targetWindow(int window, int operation);
// The window was closed (by the user, the script, a signal or the loss of
// the display): recorded, and the program ends without a report.
[[noreturn]] void endAsClosed(EndReason reason = EndReason::WindowClosed);

}  // namespace console
