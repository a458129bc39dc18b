// The key feed: the key script still to be delivered, the record of what
// was read, and the keyboard's routines (keyboard.cpp, the record's steps in
// dumps.cpp) that the rest of the runtime calls. Internal to console/; tests,
// tools and benchmarks may include it to feed keys or read the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/keyscript.h"
#include "console/window_state.h"

namespace console {

// The script keys still to be delivered and the record of what was read.
struct KeyFeed {
  std::vector<ScriptStep> script;
  std::size_t next = 0;
  std::int64_t waitsLeft = 0;  // polls of the current {wait N} still to find nothing

  bool recording = false;
  // The record of what was read: its text, up to the last key read, and
  // the steps from there on (that key, a {time} put before it, the waits
  // and the end after it), which can still change. recordedScript() and
  // recordedSteps() give the whole.
  KeyScriptWriter recordText;
  std::vector<ScriptStep> record;
  std::int64_t emptyPollsSinceKey = 0;
  std::int64_t virtualAtLastKey = 0;
  std::size_t recordTimeSlot = 0;  // where a {time} token for the last key goes

  // Where a run ended between two polls: statements since the last poll
  // (every poll sets it back to 0), and the script's {close N} or
  // {ctrl-c N} that the last poll armed, to take effect at that count.
  std::int64_t statementsSincePoll = 0;
  std::int64_t armedEndAt = 0;  // 0: nothing armed
  bool endRecorded = false;     // the record holds how the run ended

  // Keys typed while the script still has keys to give (a key, {close} or
  // {ctrl-c} at or after next, before keysEnd): they come after its last,
  // in the order typed, as many as the key buffer holds. Waits at the
  // script's end hold nothing back.
  std::size_t keysEnd = 0;
  KeyBuffer typedAhead;
};

// A key typed on the keyboard, into the key buffer (behind the script's keys
// while it has keys left to give); a full buffer beeps.
void appendKey(std::uint8_t code);
// Adds a key read to the record of the run (when recording).
void recordKey(std::uint8_t code);
// The steps of the record so far (without the empty polls since the last
// key): for the tools that look at it while a run goes.
std::vector<ScriptStep> recordedSteps();
// Records where a close (Close) or a Ctrl+C taken by the statement hook
// (Break) took effect: {close N} or {ctrl-c N}, N statements after the last
// poll ({close} at a poll).
void recordEnd(ScriptStep::Kind kind);
// After a poll: arms the script's {close N} or {ctrl-c N} when it is next.
void armScriptEnd();
// At a statement: the armed end, when its statement has come.
void takeArmedEnd();
// Appends {wait} steps for this many empty polls (split where one step cannot hold them).
void appendWaits(std::vector<ScriptStep>& steps, std::int64_t polls);
// One poll of the keyboard: true when a key is waiting in the buffer, after
// the script had its chance to deliver one. Ends a headless run whose script
// is used up.
bool pollForKey(MainWindow& w);

}  // namespace console
