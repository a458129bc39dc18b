// The key buffer, readKey with scripted keys, the break key, pause, the clock
// and the random generator.
#include <gtest/gtest.h>

#include <cmath>

#include "console/errors.h"
#include "console_fixture.h"

using namespace console;
using test::ConsoleTest;

using KeyboardTest = ConsoleTest;

TEST_F(KeyboardTest, RandomSequenceFromTheInitialSeed) {
  EXPECT_EQ(rnd(1), 620765 / 8388608.0);
  EXPECT_EQ(run().rndSeed, 317832095u);
  EXPECT_EQ(rnd(1), 7771819 / 8388608.0);
  EXPECT_EQ(run().rndSeed, 3979171502u);
  EXPECT_EQ(rnd(0), 7771819 / 8388608.0);  // the last value again
  EXPECT_EQ(rnd(1), 747984 / 8388608.0);
  EXPECT_EQ(run().rndSeed, 382968233u);
}

TEST_F(KeyboardTest, RandomizeMixesIntoTheSeed) {
  randomize(0);
  EXPECT_EQ(run().rndSeed, 204u);
  randomize(7);
  EXPECT_EQ(run().rndSeed, 204u ^ 7u);
  randomize(2.5);  // arguments round half away from zero
  EXPECT_EQ(run().rndSeed, 204u ^ 7u ^ 3u);
  double first = rnd(-1);
  start("");
  EXPECT_EQ(rnd(-1), first);  // a negative argument reseeds from its bits
}

TEST_F(KeyboardTest, ScriptedKeysArriveOnePerEmptyPoll) {
  start("ab{wait 2}c");
  EXPECT_EQ(readKey(0), "a");
  EXPECT_EQ(readKey(0), "b");
  EXPECT_EQ(readKey(0), "");
  EXPECT_EQ(readKey(0), "");
  EXPECT_EQ(readKey(0), "c");
  // The script is used up: the next empty poll ends a headless run.
  EXPECT_EQ(test::endOf([] { readKey(0); }), EndReason::ScriptEnded);
}

// A page says the game waits for the player once the script is used up: after
// its last key and its last wait, not before.
TEST_F(KeyboardTest, ScriptUsedUpAfterItsLastKeyAndWait) {
  start("a{wait 2}b{wait 1}");
  EXPECT_FALSE(scriptUsedUp());
  EXPECT_EQ(readKey(0), "a");
  EXPECT_EQ(readKey(0), "");
  EXPECT_EQ(readKey(0), "");
  EXPECT_FALSE(scriptUsedUp());
  EXPECT_EQ(readKey(0), "b");
  EXPECT_FALSE(scriptUsedUp());
  EXPECT_EQ(readKey(0), "");
  EXPECT_TRUE(scriptUsedUp());
  start("");
  EXPECT_TRUE(scriptUsedUp());
}

TEST_F(KeyboardTest, EmptyPollsAndPausesCostVirtualTime) {
  start("{wait 5}x");
  std::int64_t before = run().platform->nowMicros();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(readKey(0), "");
  EXPECT_EQ(run().platform->nowMicros() - before, 5 * 200);
  EXPECT_EQ(readKey(0), "x");
  EXPECT_EQ(run().platform->nowMicros() - before, 5 * 200);
  pause(250);
  EXPECT_EQ(run().platform->nowMicros() - before, 5 * 200 + 2'500'000);
  pause(0);
  EXPECT_EQ(test::endOf([] { pause(65536); }), EndReason::RuntimeError);
  EXPECT_EQ(run().errorCode, 5);
}

TEST_F(KeyboardTest, ClockReadsTheStartPlusWholeSecondsOfVirtualTime) {
  start("", 9 * 3600 + 5 * 60 + 3);
  EXPECT_EQ(timeText(), "09:05:03");
  pause(99);
  EXPECT_EQ(timeText(), "09:05:03");
  pause(1);
  EXPECT_EQ(timeText(), "09:05:04");
  start("{time 23:59:59}", 0);
  pause(100);
  EXPECT_EQ(timeText(), "00:00:00");
  start("a{time 12:00:00}b", 0);
  EXPECT_EQ(readKey(0), "a");
  EXPECT_EQ(timeText(), "00:00:00");
  EXPECT_EQ(readKey(0), "b");
  EXPECT_EQ(timeText(), "12:00:00");
}

TEST_F(KeyboardTest, BufferHoldsAt255AndDeleteReadsAs127) {
  for (int i = 0; i < 300; ++i) appendKey('k');
  int count = 0;
  while (!window().keyBuffer.empty()) {
    window().keyBuffer.pop();
    ++count;
  }
  EXPECT_EQ(count, 255);
  appendKey(4);
  EXPECT_EQ(readKey(0), "\x7f");
}

TEST_F(KeyboardTest, TheScriptsKeysComeBeforeTheKeysTyped) {
  const struct {
    const char* script;
    const char* typedFirst;  // typed before the first poll
    int pollsBetween;        // polls before the rest is typed
    const char* typedLater;
    const char* read;  // every key read, a '.' for a poll that found none
  } cases[] = {
      {"12", "45", 0, "", "1245"},
      {"12", "45", 1, "6", "12456"},
      // Waits after the script's last key hold nothing back.
      {"1{wait 2}", "4", 0, "", "14.."},
      {"1{wait 2}{time 12:00:00}", "4", 2, "5", "145.."},
      {"{wait 2}1", "4", 0, "", "..14"},
      {"1{wait 2}2", "4", 1, "5", "1..245"},
      {"", "45", 0, "", "45"},
      {"1", "", 1, "45", "145"},
  };
  for (const auto& c : cases) {
    start(c.script);
    for (const char* k = c.typedFirst; *k; ++k) appendKey(static_cast<std::uint8_t>(*k));
    std::string read;
    auto poll = [&] {
      const std::string key = readKey(0);
      read += key.empty() ? "." : key;
    };
    for (int i = 0; i < c.pollsBetween; ++i) poll();
    for (const char* k = c.typedLater; *k; ++k) appendKey(static_cast<std::uint8_t>(*k));
    // Headless, the run ends once the script and the typed keys are used up.
    EXPECT_EQ(test::endOf([&] {
                for (;;) poll();
              }),
              EndReason::ScriptEnded)
        << c.script;
    EXPECT_EQ(read, c.read) << c.script << " typed " << c.typedFirst << " and " << c.typedLater;
  }
  // While the script runs, as many keys wait behind it as the buffer holds.
  start("1");
  for (int i = 0; i < 300; ++i) appendKey('k');
  EXPECT_EQ(readKey(0), "1");
  int typed = 0;
  test::endOf([&] {
    while (readKey(0) == "k") ++typed;
  });
  EXPECT_EQ(typed, 255);
}

TEST_F(KeyboardTest, CtrlCGivesTheBreakReport) {
  start("{ctrl-c}");
  locate(0, 0, 5);
  EXPECT_EQ(test::endOf([] { readKey(0); }), EndReason::Break);
  EXPECT_TRUE(run().ended);
}

TEST_F(KeyboardTest, CloseTokenEndsTheRunAtThePollThatTakesIt) {
  start("a{close}b");
  EXPECT_EQ(readKey(0), "a");
  EXPECT_EQ(test::endOf([] { readKey(0); }), EndReason::WindowClosed);
}

TEST_F(KeyboardTest, ReadKeyOnAnotherTargetIsRefused) {
  EXPECT_EQ(test::endOf([] { readKey(3); }), EndReason::RuntimeError);
  EXPECT_EQ(run().errorCode, 1000);
}

TEST_F(KeyboardTest, RecordingReplaysWaitsKeysAndClockReads) {
  start("{wait 3}1{time 10:00:30}2", 0);
  EXPECT_EQ(readKey(0), "");
  EXPECT_EQ(readKey(0), "");
  EXPECT_EQ(readKey(0), "");
  EXPECT_EQ(readKey(0), "1");
  EXPECT_EQ(readKey(0), "2");
  pause(250);
  EXPECT_EQ(timeText(), "10:00:32");
  std::string recorded = recordedScript();
  std::vector<ScriptStep> steps = parseKeyScript(recorded);
  // Replayed, the same polls give the same keys and the clock the same time.
  start(recorded, 0);
  EXPECT_EQ(readKey(0), "");
  EXPECT_EQ(readKey(0), "");
  EXPECT_EQ(readKey(0), "");
  EXPECT_EQ(readKey(0), "1");
  EXPECT_EQ(readKey(0), "2");
  pause(250);
  EXPECT_EQ(timeText(), "10:00:32") << recorded;
}

TEST_F(KeyboardTest, TheRecordIsWhatWasReadInTheOrderRead) {
  // The record keeps its text as the run goes: a {time} can still go before
  // the last key read, and looking at the record changes nothing of it.
  using Kind = ScriptStep::Kind;
  start(std::string(70, 'a') + "{wait 2}b c{enter}" + std::string(59, 'd') + " {wait 1}e{wait 1}", 0);
  std::vector<ScriptStep> expected = {{Kind::Time, 0}};
  EXPECT_EQ(timeText(), "00:00:00");  // before any key: at the start
  EXPECT_EQ(timeText(), "00:00:00");  // the same token again
  auto read = [&](const std::string& keys) {
    for (char k : keys) {
      ASSERT_EQ(readKey(0), std::string(1, k));
      expected.push_back({Kind::Key, static_cast<unsigned char>(k)});
    }
  };
  read(std::string(70, 'a'));
  EXPECT_EQ(readKey(0), "");
  EXPECT_EQ(readKey(0), "");
  expected.push_back({Kind::Wait, 2});
  const std::string early = recordedScript();
  read("b");
  pause(200);
  EXPECT_EQ(timeText(), "00:00:02");  // a {time} before the b
  pause(100);
  EXPECT_EQ(timeText(), "00:00:03");  // and in its place
  expected.insert(expected.end() - 1, ScriptStep{Kind::Time, 0});
  read(" c\r" + std::string(59, 'd') + " ");
  EXPECT_EQ(readKey(0), "");
  expected.push_back({Kind::Wait, 1});
  read("e");
  EXPECT_EQ(readKey(0), "");
  EXPECT_EQ(recordedSteps(), expected);
  expected.push_back({Kind::Wait, 1});
  EXPECT_EQ(recordedScript(), formatKeyScript(expected));
  EXPECT_EQ(early, formatKeyScript(std::vector<ScriptStep>(expected.begin(), expected.begin() + 72)));
}

TEST_F(KeyboardTest, StatementHookPumpsEveryEleventhStatement) {
  run().statementCountdown = 0;
  int before = run().statementCountdown;
  EXPECT_EQ(before, 0);
  spaces(1);  // pumps, reloads 10
  EXPECT_EQ(run().statementCountdown, 10);
  for (int i = 0; i < 10; ++i) spaces(1);
  EXPECT_EQ(run().statementCountdown, 0);
  clearScreen(0, 0);
  EXPECT_EQ(run().statementCountdown, 0);
}
