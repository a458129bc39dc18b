// The empty polls of a key script's {wait N} take short paths: each counted
// alone without the general steps, or, headless, counted in bulk while the
// game does nothing but poll. Each case here is played twice, the short paths
// on and off, and everything a poll can change is compared at checkpoints:
// the virtual time, the wait, the statement countdown and the count since
// the last poll, the line, the key buffer, the record, the presents, the
// platform's clock and its calls, and how and where the run ended.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/held_polls.h"
#include "console/os.h"
#include "console/run_state.h"
#include "console/session.h"
#include "console/window_state.h"
#include "console_fixture.h"

using namespace console;

namespace {

// A window with a clock of its own that moves only by what the runtime
// spends, keys and a close that arrive at given pumps, and a log of every
// call that shows the runtime's work.
class StandInWindow final : public Platform {
 public:
  struct Plan {
    std::map<int, std::uint8_t> keysAtPump;  // pump number (from 1) -> key code
    int closeAtPump = 0;                     // 0: never
  };
  StandInWindow(Plan plan, std::vector<std::string>& log) : plan_(std::move(plan)), log_(log) {}

  bool openWindow(const std::string&) override { return true; }
  void closeWindow() override {}
  void present(const std::uint32_t*, const Caret&) override { note("present"); }
  std::int64_t framePeriodMicros() const override { return 16'667; }
  bool pumpEvents(std::vector<std::uint8_t>& keys) override {
    ++pumps_;
    if (auto key = plan_.keysAtPump.find(pumps_); key != plan_.keysAtPump.end()) {
      keys.push_back(key->second);
      note("key " + std::to_string(key->second));
    }
    now_ += 3;  // a pump takes a little real time
    return pumps_ != plan_.closeAtPump;
  }
  void idle(std::int64_t micros, std::int64_t wakeBy) override {
    note("idle " + std::to_string(micros) + " " + std::to_string(wakeBy));
    now_ += micros;
  }
  void sleep(std::int64_t micros) override {
    note("sleep " + std::to_string(micros));
    now_ += micros;
  }
  void waitForEvent(std::int64_t timeout) override { note("wait " + std::to_string(timeout)); }
  std::int64_t nowMicros() const override { return now_; }
  bool hasKeyboard() const override { return true; }
  bool hasFocus() const override { return false; }
  void beep() override { note("beep"); }
  void messageBox(const std::string&, const std::string&, MessageIcon) override {}
  std::optional<std::filesystem::path> userDataFolder(const std::string&, const std::string&) override {
    return std::nullopt;
  }

 private:
  void note(const std::string& what) { log_.push_back(std::to_string(now_) + " " + what); }

  Plan plan_;
  std::vector<std::string>& log_;
  int pumps_ = 0;
  std::int64_t now_ = 500'000;
};

// Everything a poll can change, through run() as any reader sees it.
std::string snapshot(const char* where) {
  const Run& r = run();
  const MainWindow& w = *r.window;
  return std::string(where) + " t=" + std::to_string(r.virtualMicros) +
         " clock=" + std::to_string(r.platform->nowMicros()) + " wait=" + std::to_string(r.feed.waitsLeft) +
         " step=" + std::to_string(r.feed.next) + " empty=" + std::to_string(r.feed.emptyPollsSinceKey) +
         " countdown=" + std::to_string(r.statementCountdown) + " since=" + std::to_string(r.feed.statementsSincePoll) +
         " armed=" + std::to_string(r.feed.armedEndAt) + " line=" + std::to_string(r.currentLine) +
         " answering=" + std::to_string(r.answeringKey) + " cursor=" + std::to_string(w.cursorColumn) + "," +
         std::to_string(w.cursorRow) + " dirty=" + std::to_string(w.dirty) +
         " shown=" + std::to_string(r.lastPresentMicros) + " keys=" + std::to_string(w.keyBuffer.read) + "/" +
         std::to_string(w.keyBuffer.write) + " break=" + std::to_string(r.breakPending);
}

struct Game {
  const char* name;
  const char* script;
  // The game's loop; it calls check() where the test looks, and may stop.
  std::function<void(const std::function<void(const char*)>& check)> loop;
  int checkEvery;            // a checkpoint every so many polls of the loop
  bool held;                 // headless, polls are counted in bulk between the checkpoints
  bool watched = false;      // every poll is watched (SessionOptions::onKeyPoll)
  StandInWindow::Plan plan;  // for the window runs
};

// Ends a window run some polls after its script is used up (a window's
// keyboard never ends the run as a used-up script does headless).
struct Stop {};

struct Played {
  std::vector<std::string> trace;  // checkpoints, then the platform's calls
  int heldSeen = 0;  // checkpoints that found counted polls not yet added, and runs of polls taken at once
};

Played play(const Game& game, bool window, bool shortcuts) {
  test::testDataHome();
  // The end signals caught as main catches them, none come yet.
  os::installEndSignals();
  os::endSignal = 0;
  Played played;
  std::vector<std::string> log;
  SessionOptions options;
  options.clockSeconds = 36007;
  options.record = true;
  options.script = parseKeyScript(game.script);
  if (game.watched) {
    options.onKeyPoll = [&played](bool waiting) {
      played.trace.push_back("watched " + std::to_string(waiting) + " t=" + std::to_string(run().virtualMicros) +
                             " wait=" + std::to_string(run().feed.waitsLeft));
    };
  }
  std::unique_ptr<Platform> platform =
      window ? std::make_unique<StandInWindow>(game.plan, log) : makeHeadlessPlatform();
  EXPECT_TRUE(startUp(options, std::move(platform)));
  run().pollShortcuts = shortcuts;
  int polls = 0, afterScript = 0;
  auto check = [&](const char* where) {
    // Looked at raw: run() itself adds the held polls.
    if (heldPolls.taken > 0) ++played.heldSeen;
    played.trace.push_back(snapshot(where));
  };
  auto poll = [&](bool secondLine) {
    // Two calls on two lines: each poll's statement is its own.
    std::string key = secondLine ? readKey(0) : "";
    if (!secondLine) key = readKey(0);
    if (!key.empty()) {
      check(("key " + key).c_str());
    } else if (++polls % game.checkEvery == 0) {
      check("poll");
    }
    if (window && scriptUsedUp() && ++afterScript > 50) throw Stop{};
  };
  // pollKeys: up to the next checkpoint, or (unbounded) with checkpoints at
  // the keys alone.
  // The move may be on a line of its own, as the poll and the move of the
  // game's blinking prompt are.
  auto pollRun = [&](bool bounded, bool moving, bool moveElsewhere = false) {
    const std::int64_t most = bounded ? game.checkEvery - polls % game.checkEvery : -1;
    const Where move = moveElsewhere ? Where::current(4321) : Where::current();
    PolledKey polled = moving ? pollKeysAt(0, most, 24, 22, Where::current(), move) : pollKeys(0, most);
    EXPECT_GE(polled.polls, 1);
    if (polled.polls > 1) ++played.heldSeen;  // a run of polls taken at once
    polls += static_cast<int>(polled.polls) - (polled.key.empty() ? 0 : 1);
    if (!polled.key.empty()) {
      check(("key " + polled.key).c_str());
    } else if (bounded && polls % game.checkEvery == 0) {
      check("poll");
      // A loop that moves the cursor prints at its counts, as the game's
      // blinking prompt does.
      if (moving) printText(0, "Hit Any Key");
    }
    if (window && scriptUsedUp() && ++afterScript > 50) throw Stop{};
  };
  std::string end = "returned";
  try {
    game.loop([&](const char* where) {
      if (std::string(where) == "poll") {
        poll(false);
      } else if (std::string(where) == "poll on another line") {
        poll(true);
      } else if (std::string(where) == "polls") {
        pollRun(true, false);
      } else if (std::string(where) == "polls without a limit") {
        pollRun(false, false);
      } else if (std::string(where) == "polls moving the cursor") {
        pollRun(true, true);
      } else if (std::string(where) == "polls moving the cursor without a limit") {
        pollRun(false, true);
      } else if (std::string(where) == "polls moving the cursor from another line") {
        pollRun(true, true, true);
      } else {
        check(where);
      }
    });
  } catch (const ProgramEnd& e) {
    end = "ended " + std::to_string(static_cast<int>(e.reason));
  } catch (const Stop&) {
    end = "stopped";
  }
  played.trace.push_back(end + " " + snapshot("end") + " record=" + recordedScript());
  shutdown();
  played.trace.insert(played.trace.end(), log.begin(), log.end());
  return played;
}

// The first difference of two traces, or "".
std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    std::string x = i < a.size() ? a[i] : "(none)", y = i < b.size() ? b[i] : "(none)";
    if (x == y) continue;
    std::string difference = "at " + std::to_string(i) + ":\n  short paths: ";
    difference += x;
    difference += "\n  general:     ";
    difference += y;
    return difference;
  }
  return "";
}

// The game's loops, as check("poll") stands for one readKey.
void pollsOnly(const std::function<void(const char*)>& check) {
  for (;;) check("poll");
}

void pollsAmongOtherStatements(const std::function<void(const char*)>& check) {
  for (int i = 0;; ++i) {
    check("poll");
    locate(0, 24, 22);
    if (i % 50 == 0) printText(0, i % 100 == 0 ? "Hit Any Key" : "           ");
    if (i % 300 == 299) pause(1);
    if (i % 7 == 0) rnd(1);
  }
}

// Polls with a stretch of others in the middle of the wait, some polls
// apart, as an animation between two key checks.
void pollsThenABusyStretch(const std::function<void(const char*)>& check) {
  for (int i = 0;; ++i) {
    check("poll");
    if (i % 400 == 123) {
      for (int k = 0; k < 30; ++k) fillBox(0, k, 10, k + 5, 20, k % 16);
      check("after the stretch");
    }
  }
}

void pollsOnTwoLines(const std::function<void(const char*)>& check) {
  for (int i = 0;; ++i) check(i % 3 == 0 ? "poll on another line" : "poll");
}

// The game's key loops of pollKeys, each call one poll or a run of them.
void pollRuns(const std::function<void(const char*)>& check) {
  for (;;) check("polls");
}

void unboundedPollRuns(const std::function<void(const char*)>& check) {
  for (;;) check("polls without a limit");
}

// The same with a move of the cursor after every poll (pollKeysAt), and a
// print at every checkpoint.
void movingPollRuns(const std::function<void(const char*)>& check) {
  for (;;) check("polls moving the cursor");
}

void unboundedMovingPollRuns(const std::function<void(const char*)>& check) {
  for (;;) check("polls moving the cursor without a limit");
}

void movingPollRunsFromAnotherLine(const std::function<void(const char*)>& check) {
  for (;;) check("polls moving the cursor from another line");
}

void pollsUntilASignal(const std::function<void(const char*)>& check) {
  for (int i = 0;; ++i) {
    check("poll");
    if (i == 777) std::raise(SIGTERM);  // ends the run as a close, at the next pump
  }
}

const Game kGames[] = {
    {"long and short waits",
     "a{wait 5000}b{wait 37}c{wait 1}d{wait 2}e{wait 12}f{wait 11}g{wait 10}h{wait 2345}q",
     pollsOnly,
     997,
     true,
     false,
     {}},
    {"a checkpoint at every poll", "a{wait 300}b{wait 25}c", pollsOnly, 1, false, false, {}},
    {"checkpoints at odd polls", "{wait 1000}x{wait 999}y", pollsOnly, 7, true, false, {}},
    {"other statements between polls",
     "1{wait 2000}2{wait 33}3{wait 700}4",
     pollsAmongOtherStatements,
     97,
     false,
     false,
     {}},
    {"a busy stretch inside a wait", "{wait 3000}z", pollsThenABusyStretch, 211, true, false, {}},
    {"a close between polls after a wait", "k{wait 400}{close 2}", pollsAmongOtherStatements, 101, false, false, {}},
    {"a Ctrl+C between polls after a wait", "k{wait 400}{ctrl-c 3}q", pollsAmongOtherStatements, 101, false, false, {}},
    {"a close at the poll after a wait", "k{wait 400}{close 1}", pollsOnly, 101, true, false, {}},
    {"the script used up in a wait", "k{wait 600}", pollsOnly, 53, true, false, {}},
    {"an end signal in a wait", "{wait 5000}k", pollsUntilASignal, 61, true, false, {}},
    {"polls from two lines", "{wait 5000}k", pollsOnTwoLines, 1000, true, false, {}},
    {"every poll watched", "a{wait 700}b", pollsOnly, 300, false, true, {}},
    {"runs of polls",
     "a{wait 5000}b{wait 37}c{wait 1}d{wait 2}e{wait 12}f{wait 11}g{wait 10}h{wait 2345}q",
     pollRuns,
     997,
     true,
     false,
     {}},
    {"runs of polls, a checkpoint every third poll", "a{wait 500}b{wait 4}c{wait 3}d", pollRuns, 3, true, false, {}},
    {"runs of polls without a limit",
     "a{wait 5000}b{wait 3}c{wait 2}d{wait 2345}{close 1}",
     unboundedPollRuns,
     1,
     true,
     false,
     {}},
    {"runs of polls, the script used up in a wait",
     "k{wait 6}j{wait 60}i{wait 600}",
     unboundedPollRuns,
     1,
     true,
     false,
     {}},
    {"runs of polls, a Ctrl+C after a wait", "k{wait 400}{ctrl-c 1}q", pollRuns, 101, true, false, {}},
    {"runs of polls moving the cursor",
     "a{wait 5000}b{wait 37}c{wait 1}d{wait 2}e{wait 2345}q",
     movingPollRuns,
     97,
     true,
     false,
     {}},
    {"runs of polls moving the cursor, a checkpoint every third poll",
     "a{wait 50}b{wait 3}c",
     movingPollRuns,
     3,
     true,
     false,
     {}},
    {"runs of polls moving the cursor without a limit",
     "a{wait 5000}b{wait 3}c{wait 2}d{wait 2345}{close 1}",
     unboundedMovingPollRuns,
     1,
     true,
     false,
     {}},
    {"runs of polls moving the cursor, a close two statements after a wait",
     "k{wait 400}{close 2}q",
     movingPollRuns,
     101,
     true,
     false,
     {}},
    {"runs of polls moving the cursor, typed keys during a wait",
     "a{wait 3000}b",
     movingPollRuns,
     89,
     true,
     false,
     {{{40, 'x'}, {41, 'y'}, {200, 'z'}}, 0}},
    {"runs of polls moving the cursor from another line, a close two statements after a wait",
     "a{wait 5000}b{wait 37}c{wait 2345}{close 2}q",
     movingPollRunsFromAnotherLine,
     97,
     true,
     false,
     {}},
    {"runs of polls moving the cursor, every poll watched", "a{wait 700}b", movingPollRuns, 300, false, true, {}},
    {"runs of polls, every poll watched", "a{wait 700}b", pollRuns, 300, false, true, {}},
    {"runs of polls, typed keys during a wait",
     "a{wait 3000}b",
     pollRuns,
     89,
     true,
     false,
     {{{40, 'x'}, {41, 'y'}, {200, 'z'}}, 0}},
    // In a window, keys typed during a script's wait come first.
    {"typed keys during a wait", "a{wait 3000}b", pollsOnly, 89, true, false, {{{40, 'x'}, {41, 'y'}, {200, 'z'}}, 0}},
    {"typed keys among other statements",
     "a{wait 3000}b",
     pollsAmongOtherStatements,
     89,
     false,
     false,
     {{{7, 'x'}, {300, 'y'}}, 0}},
    {"a Ctrl+C typed during a wait", "a{wait 3000}b{wait 9}c", pollsOnly, 89, true, false, {{{30, 3}}, 0}},
    {"a close during a wait", "a{wait 3000}b", pollsAmongOtherStatements, 89, false, false, {{}, 150}},
};

TEST(PollPaths, AWaitsEmptyPollsLeaveTheRunAsTheGeneralPollDoes) {
  for (const Game& game : kGames) {
    for (bool window : {false, true}) {
      SCOPED_TRACE(std::string(game.name) + (window ? ", window" : ", headless"));
      Played fast = play(game, window, true);
      Played general = play(game, window, false);
      EXPECT_EQ(firstDifference(fast.trace, general.trace), "");
      EXPECT_GT(fast.trace.size(), 3u);
      EXPECT_EQ(general.heldSeen, 0);
      // Only a platform that only counts time holds polls.
      if (window || !game.held) {
        EXPECT_EQ(fast.heldSeen, 0);
      } else {
        EXPECT_GT(fast.heldSeen, 0);
      }
    }
  }
}

// A window that keeps what each empty poll told it of the polls to come.
class QuietHintsWindow final : public Platform {
 public:
  explicit QuietHintsWindow(std::vector<std::int64_t>& hints) : hints_(hints) {}
  bool openWindow(const std::string&) override { return true; }
  void closeWindow() override {}
  void present(const std::uint32_t*, const Caret&) override {}
  std::int64_t framePeriodMicros() const override { return 16'667; }
  bool pumpEvents(std::vector<std::uint8_t>&) override { return true; }
  // A plain idle is a poll with nothing told: 0.
  void idle(std::int64_t micros, std::int64_t) override {
    hints_.push_back(0);
    now_ += micros;
  }
  void idleInWait(std::int64_t micros, std::int64_t, std::int64_t quietAfter) override {
    hints_.push_back(quietAfter);
    now_ += micros;
  }
  void sleep(std::int64_t micros) override { now_ += micros; }
  void waitForEvent(std::int64_t) override {}
  std::int64_t nowMicros() const override { return now_; }
  bool hasKeyboard() const override { return true; }
  bool hasFocus() const override { return false; }
  void beep() override {}
  void messageBox(const std::string&, const std::string&, MessageIcon) override {}
  std::optional<std::filesystem::path> userDataFolder(const std::string&, const std::string&) override {
    return std::nullopt;
  }

 private:
  std::vector<std::int64_t>& hints_;
  std::int64_t now_ = 0;
};

// Each empty poll of pollKeys and pollKeysAt tells the window how many
// more polls of the same call may follow doing nothing but poll (-1: no
// end), in a {wait N} of the script (either path) and after it; a readKey
// of its own, and so a poll after the wait's call returned, tells nothing.
TEST(PollPaths, AWaitTellsTheWindowHowManyQuietPollsFollow) {
  for (const char* script : {"", "a{wait 50}"}) {
    for (bool shortcuts : {true, false}) {
      SCOPED_TRACE(std::string("script '") + script + "'" + (shortcuts ? ", short paths" : ""));
      test::testDataHome();
      os::installEndSignals();
      os::endSignal = 0;
      std::vector<std::int64_t> hints;
      SessionOptions options;
      options.clockSeconds = 36007;
      options.script = parseKeyScript(script);
      ASSERT_TRUE(startUp(options, std::make_unique<QuietHintsWindow>(hints)));
      run().pollShortcuts = shortcuts;
      if (*script) {
        EXPECT_EQ(readKey(0), "a");
      }
      EXPECT_EQ(pollKeys(0, 3).polls, 1);
      EXPECT_EQ(pollKeys(0, 1).polls, 1);
      EXPECT_EQ(pollKeys(0, -1).polls, 1);
      EXPECT_EQ(pollKeysAt(0, 5, 24, 22).polls, 1);
      EXPECT_EQ(readKey(0), "");
      EXPECT_EQ(pollKeysAt(0, -1, 24, 22).polls, 1);
      shutdown();
      EXPECT_EQ(hints, (std::vector<std::int64_t>{2, 0, -1, 4, 0, -1}));
    }
  }
}

}  // namespace
