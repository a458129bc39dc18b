// The keyboard buffer and readKey (with the scripted keys of a key script),
// and pause.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console/errors.h"
#include "console/held_polls.h"
#include "console/key_feed.h"
#include "console/os.h"
#include "console/run_state.h"
#include "console/session.h"
#include "console/window_state.h"

namespace console {

HeldPolls heldPolls;

namespace {

constexpr std::int64_t kEmptyPollCost = 200;  // microseconds of idle time per empty poll

enum class Delivery { Key, Nothing, Exhausted };

// The delivery rule: a poll that finds the buffer empty takes the script's
// next key. {time} tokens take effect as the poll reaches them; {close} ends
// the run there, as the pump that follows the close would.
Delivery deliverScriptKey(MainWindow& w) {
  Run& r = run();
  KeyFeed& feed = r.feed;
  if (feed.waitsLeft > 0) {
    --feed.waitsLeft;
    return Delivery::Nothing;
  }
  while (feed.next < feed.script.size()) {
    const ScriptStep& step = feed.script[feed.next++];
    switch (step.kind) {
      case ScriptStep::Kind::Time:
        r.clockBase = step.value;
        r.clockBaseAt = r.platform->nowMicros();
        continue;
      case ScriptStep::Kind::Wait:
        if (step.value == 0) continue;
        feed.waitsLeft = step.value - 1;
        return Delivery::Nothing;
      case ScriptStep::Kind::Close: endAsClosed();
      case ScriptStep::Kind::Break:
        // Reached by a poll before its statement: the Ctrl+C key itself.
        w.keyBuffer.push(3);
        r.breakPending = r.breakEnabled;
        return Delivery::Key;
      case ScriptStep::Kind::Key: {
        auto code = static_cast<std::uint8_t>(step.value);
        w.keyBuffer.push(code);
        if (code == 3) r.breakPending = r.breakEnabled;
        return Delivery::Key;
      }
    }
  }
  return Delivery::Exhausted;
}

void emptyPoll() {
  Run& r = run();
  r.virtualMicros += kEmptyPollCost;
  ++r.feed.emptyPollsSinceKey;
  // What a key drew is on screen before the wait goes back to sleep, or, if
  // the last present was too recent, the sleep ends when it may be shown.
  r.answeringKey = false;
  if (r.window && r.window->dirty) presentPicture(true);
  r.platform->idleInWait(kEmptyPollCost, presentSlotMicros(), r.quietPollsAfter);
}

// A readKey that pollKeys makes, with the polls that may follow it told to
// the platform while it runs. (The record is reached without run(), which
// would add the held polls before readKey takes one more.)
std::string readKeyOfWait(int window, std::int64_t most, Where where) {
  struct Quiet {
    explicit Quiet(std::int64_t after) {
      if (Run* r = runIfAny()) r->quietPollsAfter = after;
    }
    ~Quiet() {
      if (Run* r = runIfAny()) r->quietPollsAfter = 0;
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;
  } quiet(most < 0 ? -1 : std::max<std::int64_t>(0, most - 1));
  return readKey(window, where);
}

}  // namespace

void recordKey(std::uint8_t code) {
  Run& r = run();
  KeyFeed& feed = r.feed;
  if (!feed.recording) return;
  // The last key and its {time} can change no more: to the record's text.
  for (const ScriptStep& step : feed.record) feed.recordText.add(step);
  feed.record.clear();
  // The running record leaves out the keys that end the run (a Ctrl+C, the
  // key that ends a report): a continued game goes on from before them.
  if (r.kept && code != 3 && !r.inErrorReport) {
    r.kept->keyRead(feed.emptyPollsSinceKey, code, r.rndSeed, r.currentLine);
  }
  appendWaits(feed.record, feed.emptyPollsSinceKey);
  feed.emptyPollsSinceKey = 0;
  feed.recordTimeSlot = feed.record.size();
  feed.record.push_back({ScriptStep::Kind::Key, code});
  feed.virtualAtLastKey = run().virtualMicros;
}

void recordEnd(ScriptStep::Kind kind) {
  KeyFeed& feed = run().feed;
  if (!feed.recording || feed.endRecorded) return;
  feed.endRecorded = true;
  appendWaits(feed.record, feed.emptyPollsSinceKey);
  feed.emptyPollsSinceKey = 0;
  int statements = static_cast<int>(std::min<std::int64_t>(feed.statementsSincePoll, kMaxEndStatements));
  if (kind == ScriptStep::Kind::Break) statements = std::max(statements, 1);
  feed.record.push_back({kind, statements});
}

void armScriptEnd() {
  KeyFeed& feed = run().feed;
  feed.armedEndAt = 0;
  if (feed.waitsLeft > 0 || feed.next >= feed.script.size()) return;
  const ScriptStep& step = feed.script[feed.next];
  if ((step.kind == ScriptStep::Kind::Close || step.kind == ScriptStep::Kind::Break) && step.value > 0) {
    feed.armedEndAt = step.value;
  }
}

void takeArmedEnd() {
  Run& r = run();
  KeyFeed& feed = r.feed;
  feed.armedEndAt = 0;
  ScriptStep step = feed.script[feed.next++];
  if (step.kind == ScriptStep::Kind::Close) endAsClosed();
  // Ctrl+C as the statement hook takes it from the keyboard.
  recordEnd(ScriptStep::Kind::Break);
  r.breakPending = false;
  breakReport();
}

void appendWaits(std::vector<ScriptStep>& steps, std::int64_t polls) {
  for (; polls > 0; polls -= kMaxScriptWait) {
    steps.push_back({ScriptStep::Kind::Wait, static_cast<int>(std::min<std::int64_t>(polls, kMaxScriptWait))});
  }
}

void appendKey(std::uint8_t code) {
  Run& r = run();
  if (!r.window) return;
  // The script's keys come first: a key typed while it has keys left to
  // give, or behind one typed so, waits behind them.
  KeyBuffer& typedAhead = r.feed.typedAhead;
  KeyBuffer& into = !typedAhead.empty() || r.feed.next < r.feed.keysEnd ? typedAhead : r.window->keyBuffer;
  if (!into.push(code)) {
    r.platform->beep();
    return;
  }
  if (code == 3 && r.breakEnabled) r.breakPending = true;
}

// Makes sure a key is waiting if the script or the keyboard has one: the
// polling step shared by readKey and the key-waits of the reports. Returns
// false when the poll finds nothing.
namespace {

bool keyWaiting(MainWindow& w) {
  if (!w.keyBuffer.empty()) return true;
  // Once the script has given its last key, the keys typed while it ran,
  // one a poll as the script's own.
  KeyFeed& feed = run().feed;
  if (!feed.typedAhead.empty() && feed.next >= feed.keysEnd) {
    w.keyBuffer.push(feed.typedAhead.front());
    feed.typedAhead.pop();
    return true;
  }
  switch (deliverScriptKey(w)) {
    case Delivery::Key: return true;
    case Delivery::Nothing: return false;
    case Delivery::Exhausted:
      if (run().keysOnlyFromScript) throw ProgramEnd{EndReason::ScriptEnded};
      endReplay(run());
      return false;
  }
  return false;
}

}  // namespace

bool scriptUsedUp() {
  const KeyFeed& feed = run().feed;
  return feed.next >= feed.script.size() && feed.waitsLeft == 0;
}

bool pollForKey(MainWindow& w) {
  // Ends between polls are counted in statements from here.
  run().feed.statementsSincePoll = 0;
  run().feed.armedEndAt = 0;
  bool waiting = keyWaiting(w);
  armScriptEnd();
  if (run().onKeyPoll) run().onKeyPoll(waiting);
  return waiting;
}

namespace {

// Whether this poll can only find nothing and leave the script one poll
// closer to its end: the script is in a {wait N} with more than this poll
// left, no key is buffered and nothing is left to show. (No break is pending
// then: a pending break has its Ctrl+C in the buffer until it is read. No
// {close N} or {ctrl-c N} is armed in a wait: a poll arms one only once its
// wait is over.)
inline bool pollFindsNothing(const Run& r) {
  return r.pollShortcuts && r.feed.waitsLeft > 1 && r.windowOpen && r.window && !r.window->dirty &&
         r.window->keyBuffer.empty() && r.feed.typedAhead.empty();
}

// Such a poll: what pollForKey and emptyPoll do for it, in the same order,
// without their general steps. The game's key waits make millions of them.
inline void takeEmptyWaitPoll(Run& r) {
  KeyFeed& feed = r.feed;
  feed.statementsSincePoll = 0;
  --feed.waitsLeft;
  if (r.onKeyPoll) r.onKeyPoll(false);
  r.virtualMicros += kEmptyPollCost;
  ++feed.emptyPollsSinceKey;
  r.answeringKey = false;
  r.platform->idleInWait(kEmptyPollCost, -1, r.quietPollsAfter);
  // The rest of the wait may be counted alone, if the platform only counts
  // its time and no one looks at each poll. It is, as long as readKey is
  // called again and again with no other statement between: another
  // statement ends it through run().
  if (!r.onKeyPoll && r.platform->onlyCountsTime()) heldPolls.limit = feed.waitsLeft - 1;
}

// The statement countdown after n more statements, the hook pumping at
// every one that finds it at 0.
std::int32_t countdownAfter(std::int32_t countdown, std::int64_t n, std::int32_t interval) {
  if (n <= countdown) return static_cast<std::int32_t>(countdown - n);
  n -= std::int64_t{countdown} + 1;  // up to and with the first pump
  return interval - static_cast<std::int32_t>(n % (std::int64_t{interval} + 1));
}

// readKey after its statement hook.
[[gnu::noinline]] std::string pollAndReadKey(Run& r, int window) {
  if (window != 0) raiseError(window > 0 && window < 64 ? 1000 : 1002, location(op::ReadKey, 1));
  if (!r.windowOpen || !r.window) throw ProgramEnd{EndReason::WindowClosed};
  MainWindow& w = *r.window;
  if (!pollForKey(w)) {
    emptyPoll();
    return "";
  }
  std::uint8_t code = w.keyBuffer.front();
  if (code == 3) {
    if (r.breakEnabled) {
      w.keyBuffer.pop();
      recordKey(3);
      r.breakPending = false;
      breakReport();
    }
    w.keyBuffer.pop();
    return "";
  }
  w.keyBuffer.pop();
  recordKey(code);
  r.answeringKey = true;
  if (code == 4) code = 127;
  return std::string(1, static_cast<char>(code));
}

}  // namespace

void applyHeldPolls(Run& r) {
  const std::int64_t n = heldPolls.taken;
  heldPolls.taken = 0;
  heldPolls.limit = 0;
  if (n == 0) return;
  r.currentLine = heldPolls.line;
  // Every held poll was a statement (its pumps found nothing: the platform
  // has no events, and no end signal had come), reset the count since the
  // last poll (it stays 0) and took one poll of the wait and its idle time.
  r.statementCountdown = countdownAfter(r.statementCountdown, n, r.pumpInterval);
  r.feed.waitsLeft -= n;
  r.virtualMicros += n * kEmptyPollCost;
  r.feed.emptyPollsSinceKey += n;
  r.platform->idle(n * kEmptyPollCost, -1);
}

// A held poll is a count and a compare; every other poll takes the paths
// below.
std::string readKey(int window, Where where) {
  if (heldPolls.taken < heldPolls.limit && window == 0 && !os::endRequested()) {
    ++heldPolls.taken;
    heldPolls.line = static_cast<std::uint16_t>(where.line());
    return {};
  }
  Run& r = run();
  if (window == 0 && r.statementCountdown != 0 && pollFindsNothing(r)) {
    // The statement hook without a pump: the line, and one statement closer
    // to the next pump (the count since the last poll starts again below).
    r.currentLine = static_cast<std::uint16_t>(where.line());
    --r.statementCountdown;
    takeEmptyWaitPoll(r);
    return {};
  }
  statement(where);
  if (window == 0 && pollFindsNothing(r)) {
    takeEmptyWaitPoll(r);
    return {};
  }
  return pollAndReadKey(r, window);
}

PolledKey pollKeys(int window, std::int64_t most, Where where) {
  // What readKey does for a held poll, for every poll the holding allows.
  if (most != 0 && heldPolls.taken < heldPolls.limit && window == 0 && !os::endRequested()) {
    std::int64_t n = heldPolls.limit - heldPolls.taken;
    if (most > 0) n = std::min(n, most);
    heldPolls.taken += n;
    heldPolls.line = static_cast<std::uint16_t>(where.line());
    return {{}, n};
  }
  return {readKeyOfWait(window, most, where), 1};
}

PolledKey pollKeysAt(int window, std::int64_t most, int column, int row, Where poll, Where move) {
  Run& r = run();
  // Polls that can only find nothing, with no one watching each poll and a
  // platform that only counts time: the poll and the move of each, two
  // statements (their pumps find nothing), added at once. The cursor stands
  // where the first move put it.
  if (most != 0 && window == 0 && column >= 0 && column < kColumns && row >= 0 && row < kRows && !r.onKeyPoll &&
      r.platform->onlyCountsTime() && !os::endRequested() && pollFindsNothing(r)) {
    std::int64_t n = r.feed.waitsLeft - 1;
    if (most > 0) n = std::min(n, most);
    r.currentLine = static_cast<std::uint16_t>(move.line());
    r.statementCountdown = countdownAfter(r.statementCountdown, 2 * n, r.pumpInterval);
    r.feed.statementsSincePoll = 1;
    r.feed.waitsLeft -= n;
    r.virtualMicros += n * kEmptyPollCost;
    r.feed.emptyPollsSinceKey += n;
    r.answeringKey = false;
    r.platform->idle(n * kEmptyPollCost, -1);
    r.window->cursorColumn = column;
    r.window->cursorRow = row;
    return {{}, n};
  }
  std::string key = readKeyOfWait(window, most, poll);
  locate(window, column, row, move);
  return {std::move(key), 1};
}

void pause(int count, Where where) {
  statement(where);
  if (count < 0 || count > 65535) raiseError(5, location(op::Pause, 1));
  Run& r = run();
  const std::int64_t length = std::int64_t{count} * 10'000;
  // What was drawn before the pause is on screen during it: at once when a
  // frame slot is free, else when the slot comes, if it comes within the pause.
  presentPicture(true);
  if (r.onPause) r.onPause(count);
  r.virtualMicros += length;
  // The window answers a close at once, even in the middle of a pause: the
  // platform's sleep ends early for it.
  auto endIfAsked = [&r] {
    if (r.platform->displayLost()) endAsClosed(EndReason::DisplayLost);
    if (r.platform->closeRequested() || os::endRequested()) endAsClosed();
  };
  const std::int64_t slot = presentSlotMicros();
  const std::int64_t untilSlot = slot < 0 ? -1 : std::max<std::int64_t>(0, slot - r.platform->nowMicros());
  if (untilSlot >= 0 && untilSlot < length) {
    r.platform->sleep(untilSlot);
    endIfAsked();
    presentPicture(true);
    r.platform->sleep(length - untilSlot);
  } else {
    r.platform->sleep(length);
  }
  endIfAsked();
}

}  // namespace console
