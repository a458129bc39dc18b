// The kept game: its running record as the runtime writes and reads it, and
// the program continuing a game that was interrupted in every way a run can
// be (a closed window, Ctrl+C, SIGTERM, SIGKILL, a lost display): the
// continued game ends exactly as the same game played without a break.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "console/kept_record.h"
#include "console/os.h"
#include "console/session.h"
#include "console_fixture.h"
#include "game/start.h"
#include "game/state.h"
#include "program_fixture.h"

namespace fs = std::filesystem;
using console::KeptEvent;
using console::KeptRecordText;
using console::ScriptStep;

namespace {

constexpr const char* kWindowEnv =
    "SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy";
// The clock of the game below, as it was played.
constexpr int kClock = 23845;
#define GAME_CLOCK "06:37:25"
constexpr const char* kVersion = "4.0";

// A whole game of type 1 (the pinned game attack-complete, its clock given
// by --clock), ended through N on the result screen.
std::vector<ScriptStep> wholeGame() {
  std::ifstream in(fs::path(NORZA_SOURCE_DIR) / "tests" / "corpus" / "attack-complete.keys");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<ScriptStep> steps = console::parseKeyScript(text);
  std::erase_if(steps, [](const ScriptStep& s) { return s.kind == ScriptStep::Kind::Time; });
  // No more games.
  steps.push_back({ScriptStep::Kind::Key, 'N'});
  return steps;
}

// The script from just after its k-th key (the whole script for k = 0).
std::string afterKeys(const std::vector<ScriptStep>& steps, std::size_t k) {
  std::size_t at = 0;
  for (std::size_t keys = 0; at < steps.size() && keys < k; ++at) {
    if (steps[at].kind == ScriptStep::Kind::Key) ++keys;
  }
  return console::formatKeyScript(
      std::vector<ScriptStep>(steps.begin() + static_cast<std::ptrdiff_t>(at), steps.end()));
}

std::string firstKeys(const std::vector<ScriptStep>& steps, std::size_t k) {
  std::vector<ScriptStep> first;
  for (std::size_t keys = 0; keys < k && first.size() < steps.size(); ++keys) {
    while (steps[first.size()].kind != ScriptStep::Kind::Key) first.push_back(steps[first.size()]);
    first.push_back(steps[first.size()]);
  }
  return console::formatKeyScript(first);
}

std::string quoted(const std::string& script) {
  std::string q = "'";
  for (char c : script) {
    if (c == '\n') continue;
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return q + "'";
}

// Runs the game in this process, headless, keeping its record at path.
void keepHeadless(const std::string& script, const fs::path& path, std::size_t limit = console::kMaxKeptRecordBytes) {
  test::testDataHome();
  game::resetTables();
  console::SessionOptions session;
  session.script = console::parseKeyScript(script);
  session.clockSeconds = kClock;
  session.kept = console::KeptGame{path.string(), kVersion, {}, "", limit};
  ASSERT_TRUE(console::startUp(std::move(session), console::makeHeadlessPlatform()));
  console::runProgram(game::programStart);
  console::shutdown();
  game::resetTables();
}

std::size_t keysIn(const KeptRecordText& record) {
  return static_cast<std::size_t>(std::count_if(record.events.begin(), record.events.end(),
                                                [](const KeptEvent& e) { return e.kind == KeptEvent::Kind::Key; }));
}

// ---- the record itself ----------------------------------------------------------------

TEST(KeptRecordText, ReadsBackWhatWasWrittenAndGivesTheClockAsItRead) {
  KeptEvent clockAtStart{KeptEvent::Kind::Clock, 0, 0, 0, 0, 36007, "10:00:07"};
  KeptEvent one{KeptEvent::Kind::Key, 0, '1', 0xCB, 73, 0, ""};
  KeptEvent two{KeptEvent::Kind::Key, 12'345'678'901, 'N', 0xDEADBEEF, 65535, 0, ""};
  // Read 3 s after the key before it: the {time} before that key is 3 s earlier.
  KeptEvent clockLater{KeptEvent::Kind::Clock, 0, 0, 0, 0, 43197, "12:00:00"};
  KeptEvent clockAgain{KeptEvent::Kind::Clock, 0, 0, 0, 0, 43196, "12:00:01"};
  const std::vector<KeptEvent> events = {clockAtStart, one, two, clockLater, clockAgain};
  std::string bytes = console::formatKeptHeader({kVersion, kClock});
  for (std::size_t i = 0; i < events.size(); ++i) bytes += console::formatKeptEvent(i + 1, events[i]);

  KeptRecordText record;
  ASSERT_EQ(console::parseKeptRecord(bytes, kVersion, record), "");
  EXPECT_EQ(record.events, events);
  EXPECT_EQ(record.header.clockSeconds, kClock);
  EXPECT_EQ(record.wholeEntries, bytes);
  EXPECT_FALSE(record.tornTail);
  // The first clock reading before any key sets the clock at start; the
  // later ones put a {time} before the key they follow, the last one kept.
  std::vector<ScriptStep> expected = {{ScriptStep::Kind::Time, 36007}, {ScriptStep::Kind::Key, '1'}};
  console::appendWaits(expected, 12'345'678'901);
  expected.push_back({ScriptStep::Kind::Time, 43196});
  expected.push_back({ScriptStep::Kind::Key, 'N'});
  EXPECT_EQ(console::keptScript(record), expected);
}

TEST(KeptRecordText, DamageIsToldFromACutShortLastEntry) {
  std::string header = console::formatKeptHeader({kVersion, kClock});
  std::string e1 = console::formatKeptEvent(1, {KeptEvent::Kind::Clock, 0, 0, 0, 0, kClock, GAME_CLOCK});
  std::string e2 = console::formatKeptEvent(2, {KeptEvent::Kind::Key, 0, '1', 0xCB, 73, 0, ""});
  std::string e3 = console::formatKeptEvent(3, {KeptEvent::Kind::Key, 4, '1', 0xCB, 104, 0, ""});
  std::string flipped = e2;
  flipped[2] = 'C';
  const struct {
    const char* what;
    std::string bytes;
    const char* problem;  // "" for a record that is read
    std::size_t events;
    bool torn;
  } cases[] = {
      {"whole", header + e1 + e2 + e3, "", 3, false},
      {"its last entry cut short", header + e1 + e2 + e3.substr(0, 7), "", 2, true},
      {"its last line end lost", header + e1 + e2 + e3.substr(0, e3.size() - 1), "", 2, true},
      {"nothing", "", "it is empty", 0, false},
      {"its first line cut short", header.substr(0, 20), "cut short in its first line", 0, false},
      {"no entry whole", header + e1.substr(0, 5), "cut short in its first entry", 0, true},
      {"a changed byte", header + e1 + flipped + e3, "damaged at entry 2", 0, false},
      {"a changed byte before a cut", header + flipped + e3.substr(0, 4), "damaged at entry 1", 0, false},
      {"an entry left out", header + e1 + e3, "entry 2 is missing", 0, false},
      {"another version", console::formatKeptHeader({"3.9", kClock}) + e1, "another version (3.9)", 0, false},
      {"another format", "norza95-record 2 4.0 10:00:07 00000000\n", "no record of a game", 0, false},
      {"no record", "{time 10:00:07}\n123\n", "no record of a game", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KeptRecordText record;
    std::string problem = console::parseKeptRecord(c.bytes, kVersion, record);
    if (*c.problem) {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
      continue;
    }
    EXPECT_EQ(problem, "");
    EXPECT_EQ(record.events.size(), c.events);
    EXPECT_EQ(record.tornTail, c.torn);
    // What is read is whole: the entries before the cut, byte for byte.
    EXPECT_EQ(record.wholeEntries, c.bytes.substr(0, record.wholeEntries.size()));
    EXPECT_EQ(record.wholeEntries.back(), '\n');
  }
}

// ---- the runtime keeping it --------------------------------------------------------------

class KeptGameRun : public test::ProgramRunTest {
 protected:
  fs::path keptPath() const { return dir_ / "data" / "state" / "norza95" / "kept-game.record"; }
  void SetUp() override {
    ProgramRunTest::SetUp();
    fs::create_directories(keptPath().parent_path());
  }
  KeptRecordText kept() const {
    KeptRecordText record;
    EXPECT_EQ(console::parseKeptRecord(read(keptPath()), kVersion, record), "") << read(keptPath());
    return record;
  }
  // The dumps of a run: state, text and picture.
  std::string dumps(const std::string& args, const std::string& env = "") {
    for (const char* f : {"s.json", "t.txt", "p.png"}) fs::remove(dir_ / f);
    test::ProgramResult r =
        run(args + " --clock=" GAME_CLOCK " --dump-state=s.json --dump-text=t.txt --screenshot=p.png", env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    lastErr_ = r.err;
    return read(dir_ / "s.json") + read(dir_ / "t.txt") + read(dir_ / "p.png");
  }
  std::string lastErr_;
};

TEST_F(KeptGameRun, AGameIsKeptFromItsFirstKeyAndGoesWhenItEndsThroughN) {
  const std::vector<ScriptStep> game = wholeGame();
  // A run that reads no key leaves the kept record as it was.
  write(keptPath(), "an older game");
  keepHeadless("{wait 100}", keptPath());
  EXPECT_EQ(read(keptPath()), "an older game");
  // The first key replaces it: the clock read at start and that key.
  keepHeadless(firstKeys(game, 1), keptPath());
  KeptRecordText record = kept();
  ASSERT_EQ(record.events.size(), 2u);
  EXPECT_EQ(record.events[0].text, GAME_CLOCK);
  EXPECT_EQ(record.events[1].code, '1');
  // Every key the game reads is there as it is read; a game played to its
  // end through N leaves nothing.
  keepHeadless(firstKeys(game, 30), keptPath());
  EXPECT_EQ(keysIn(kept()), 30u);
  keepHeadless(console::formatKeyScript(game), keptPath());
  EXPECT_FALSE(fs::exists(keptPath()));
  EXPECT_EQ(std::distance(fs::directory_iterator(keptPath().parent_path()), fs::directory_iterator()), 0);
}

TEST_F(KeptGameRun, ARecordStopsAtItsBoundAndSaysSo) {
  const std::vector<ScriptStep> game = wholeGame();
  testing::internal::CaptureStderr();
  keepHeadless(firstKeys(game, 40), keptPath(), 1000);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "norza95: the record of this game is full (1000 bytes); the rest of the run is not kept\n");
  EXPECT_LE(fs::file_size(keptPath()), 1000u);
  // What is kept is whole and continues.
  std::size_t keys = keysIn(kept());
  EXPECT_GT(keys, 10u);
  EXPECT_LT(keys, 40u);
  EXPECT_EQ(dumps("--headless --continue --keys=" + quoted(afterKeys(game, keys))),
            dumps("--headless --keys=" + quoted(console::formatKeyScript(game))));
}

TEST_F(KeptGameRun, APlainStartSaysAGameIsKeptAndKeepsItUntilItsFirstKey) {
  const std::vector<ScriptStep> game = wholeGame();
  keepHeadless(firstKeys(game, 12), keptPath());
  const std::string before = read(keptPath());
  test::ProgramResult r = run("--clock=" GAME_CLOCK " --keys='{wait 50}{close}'", kWindowEnv);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err,
            "norza95: a game is kept from an earlier run (norza95 --continue goes on with it); "
            "this new game replaces it at its first key\n");
  EXPECT_EQ(read(keptPath()), before);
  // Headless runs neither say it nor touch it.
  r = run("--headless --keys=1");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read(keptPath()), before);
  // Continued, the window goes on keeping the same game.
  r = run("--continue --keys=" + quoted(firstKeys(console::parseKeyScript(afterKeys(game, 12)), 3)) + "{close}",
          kWindowEnv);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(keysIn(kept()), 15u);
  EXPECT_EQ(read(keptPath()).substr(0, before.size()), before);
}

TEST_F(KeptGameRun, OneWindowAtATimeKeepsItsGame) {
  const std::vector<ScriptStep> game = wholeGame();
  keepHeadless(firstKeys(game, 5), keptPath());
  const std::string before = read(keptPath());
  // Another window holds the folder's lock: this one neither continues nor
  // keeps, and says so.
  std::string why;
  std::unique_ptr<console::os::HeldLock> other = console::os::HeldLock::take(keptPath().string() + ".lock", why);
  ASSERT_TRUE(other) << why;
  for (const char* args : {"--keys=11{close}", "--continue --keys=11{close}"}) {
    SCOPED_TRACE(args);
    test::ProgramResult r = run(args, kWindowEnv);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err,
              "norza95: another norza95 window keeps its game here; this game is not kept, and none is continued\n");
    EXPECT_EQ(read(keptPath()), before);
  }
  // Once it is gone, the next window keeps its game, and clears what a run
  // killed while it made a record's new file left beside it.
  other.reset();
  write(keptPath().parent_path() / ".kept-game.record.0123456789ab.tmp", "half a record");
  test::ProgramResult r = run(
      "--continue --keys=" + quoted(firstKeys(console::parseKeyScript(afterKeys(game, 5)), 1)) + "{close}", kWindowEnv);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(keysIn(kept()), 6u);
  EXPECT_FALSE(fs::exists(keptPath().parent_path() / ".kept-game.record.0123456789ab.tmp"));
}

TEST_F(KeptGameRun, NothingToContinueStartsANewGame) {
  const std::string fresh = dumps("--headless --keys=1100");
  EXPECT_EQ(dumps("--headless --continue --keys=1100"), fresh);
  EXPECT_EQ(lastErr_, "norza95: no game is kept to continue; a new game starts\n");
}

// A record that cannot be continued is said in one line, moved aside whole,
// and a new game starts.
TEST_F(KeptGameRun, ABadRecordIsNeverTrustedInSilence) {
  const std::vector<ScriptStep> game = wholeGame();
  keepHeadless(firstKeys(game, 20), keptPath());
  const std::string good = read(keptPath());
  KeptRecordText record = kept();
  auto rewritten = [&](std::size_t entry, const std::function<void(KeptEvent&)>& change, bool extra = false) {
    std::string bytes = console::formatKeptHeader({kVersion, kClock});
    std::vector<KeptEvent> events = record.events;
    if (extra) events.push_back(KeptEvent{KeptEvent::Kind::Clock, 0, 0, 0, 0, kClock, GAME_CLOCK});
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (i + 1 == entry) change(events[i]);
      bytes += console::formatKeptEvent(i + 1, events[i]);
    }
    return bytes;
  };
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x01;
  const struct {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"a changed byte", flipped, "it is damaged at entry"},
      {"cut in its first line", good.substr(0, 12), "it is cut short in its first line"},
      {"another version", console::formatKeptHeader({"3.9", kClock}) + good.substr(good.find('\n') + 1),
       "it was made by another version (3.9)"},
      {"a key met elsewhere", rewritten(5, [](KeptEvent& e) { e.line += 1; }),
       "it does not replay: the key of entry 5 of 21 meets the game elsewhere (line "},
      {"another random state", rewritten(9, [](KeptEvent& e) { e.seed ^= 1; }),
       "it does not replay: the key of entry 9 of 21 meets the game elsewhere (random state "},
      {"a clock that does not match", rewritten(1, [](KeptEvent& e) { e.text = "06:37:26"; }),
       "its {time} does not match: the clock reads " GAME_CLOCK " at entry 1 of 21, the record says 06:37:26"},
      {"keys run out early",
       rewritten(
           0, [](KeptEvent&) {}, true),
       "its keys run out early"},
      {"too large", std::string(console::kMaxKeptRecordBytes + 1, 'x'), "it is larger than 8 MiB"},
  };
  const std::string fresh = dumps("--headless --keys=1100");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(keptPath().parent_path())) fs::remove(entry.path());
    write(keptPath(), c.bytes);
    EXPECT_EQ(dumps("--headless --continue --keys=1100"), fresh);
    EXPECT_EQ(std::count(lastErr_.begin(), lastErr_.end(), '\n'), 1) << lastErr_;
    EXPECT_EQ(lastErr_.rfind("norza95: the kept game cannot be continued: ", 0), 0u) << lastErr_;
    EXPECT_NE(lastErr_.find(c.says), std::string::npos) << lastErr_;
    EXPECT_NE(lastErr_.find("; a new game starts\n"), std::string::npos) << lastErr_;
    EXPECT_FALSE(fs::exists(keptPath()));
    // Kept aside, whole, under the name the line gives.
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(keptPath().parent_path())) aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(lastErr_.find("it is kept as " + aside[0].string() + ";"), std::string::npos) << lastErr_;
    EXPECT_EQ(aside[0].filename().string().rfind("kept-game.record.bad-", 0), 0u);
    EXPECT_EQ(read(aside[0]), c.bytes);
  }
  // Not a file at all: moved aside too.
  for (const auto& entry : fs::directory_iterator(keptPath().parent_path())) fs::remove(entry.path());
  fs::create_directories(keptPath());
  EXPECT_EQ(dumps("--headless --continue --keys=1100"), fresh);
  EXPECT_NE(lastErr_.find("it is not a regular file"), std::string::npos) << lastErr_;
  EXPECT_FALSE(fs::exists(keptPath()));
}

TEST_F(KeptGameRun, ALastEntryCutShortLosesThatKeyAlone) {
  const std::vector<ScriptStep> game = wholeGame();
  keepHeadless(firstKeys(game, 25), keptPath());
  std::string bytes = read(keptPath());
  write(keptPath(), bytes.substr(0, bytes.size() - 9));
  const std::string whole = dumps("--headless --keys=" + quoted(console::formatKeyScript(game)));
  EXPECT_EQ(dumps("--headless --continue --keys=" + quoted(afterKeys(game, 24))), whole);
  EXPECT_EQ(lastErr_, "norza95: the kept game's last entry was cut short; it goes on from the key before\n");
  // A window continuing it writes the record again without the cut entry.
  test::ProgramResult r =
      run("--continue --keys=" + quoted(firstKeys(console::parseKeyScript(afterKeys(game, 24)), 2)) + "{close}",
          kWindowEnv);
  EXPECT_EQ(keysIn(kept()), 26u) << r.err;
  EXPECT_FALSE(kept().tornTail);
}

TEST_F(KeptGameRun, ASecondGameContinuesWithTheClockItRead) {
  // The whole game in a window, Y for another, whose start reads the real
  // clock to seed it, and some keys of that one.
  std::vector<ScriptStep> steps = wholeGame();
  steps.back().value = 'Y';
  for (char c : std::string("1113")) steps.push_back({ScriptStep::Kind::Key, c});
  test::ProgramResult r = run(
      "--clock=" GAME_CLOCK " --record=rec --keys=" + quoted(console::formatKeyScript(steps)) + "{close}", kWindowEnv);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  KeptRecordText record = kept();
  EXPECT_EQ(std::count_if(record.events.begin(), record.events.end(),
                          [](const KeptEvent& e) { return e.kind == KeptEvent::Kind::Clock; }),
            2);
  const std::string continued = dumps("--headless --continue");
  EXPECT_EQ(lastErr_, "");
  EXPECT_EQ(continued, dumps("--headless --keys-file=rec"));
}

// ---- a game interrupted and continued ------------------------------------------------------

enum class Break { Close, CloseMidway, CtrlC, Term, Kill, LostDisplay };

struct BreakCase {
  const char* name;
  Break way;
};
void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

// A run of the program in the background, in its own process group.
struct Background {
  pid_t pid = -1;
  explicit Background(const std::string& shell, const std::string& errFile) {
    pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);
      int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 2);
      ::close(fd);
      ::execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  // The exit code (-1: a signal), or -2 when it has not ended in time.
  int wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (std::chrono::steady_clock::now() >= until) return -2;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~Background() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

class InterruptedGame : public KeptGameRun, public ::testing::WithParamInterface<BreakCase> {
 protected:
  // Waits until the kept record holds at least this many keys.
  bool keptKeys(std::size_t keys, std::chrono::seconds limit = std::chrono::seconds(60)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      KeptRecordText record;
      if (fs::exists(keptPath()) && console::parseKeptRecord(read(keptPath()), kVersion, record).empty() &&
          keysIn(record) >= keys) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
};

TEST_P(InterruptedGame, ContinuesToTheSameEndAsTheGameWithoutTheBreak) {
  const BreakCase& c = GetParam();
  std::string windowEnv = kWindowEnv;
  if (c.way == Break::LostDisplay) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display: run through tests/with_xvfb.sh";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool";
    windowEnv = "SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0";
  }
  const std::vector<ScriptStep> game = wholeGame();
  const std::string whole = dumps("--headless --keys=" + quoted(console::formatKeyScript(game)));
  const auto gameKeys = static_cast<std::size_t>(
      std::count_if(game.begin(), game.end(), [](const ScriptStep& s) { return s.kind == ScriptStep::Kind::Key; }));
  std::mt19937 rng(2026 + static_cast<unsigned>(c.way));
  // A kill falls anywhere: more rounds of it.
  const int rounds = c.way == Break::Kill ? 5 : 2;
  for (int round = 0; round < rounds; ++round) {
    fs::remove_all(keptPath().parent_path());
    fs::create_directories(keptPath().parent_path());
    // Somewhere in the first half of the game.
    const std::size_t cut = 1 + rng() % (gameKeys / 2);
    const std::string err = (dir_ / "run.err").string();
    std::string interruption;
    switch (c.way) {
      case Break::Close: interruption = "{close}"; break;
      case Break::CloseMidway: interruption = "{close " + std::to_string(1 + rng() % 400) + "}"; break;
      // The report's key ends the run (and is not kept).
      case Break::CtrlC: interruption = "{ctrl-c " + std::to_string(1 + rng() % 400) + "}x"; break;
      default: break;
    }
    SCOPED_TRACE("round " + std::to_string(round) + ", after key " + std::to_string(cut) + " " + interruption);
    if (!interruption.empty()) {
      Background run(command("--clock=" GAME_CLOCK " --keys=" + quoted(firstKeys(game, cut) + interruption), windowEnv),
                     err);
      ASSERT_EQ(run.wait(), 0) << read(err);
    } else {
      // The whole game in the window, broken off at a moment after the cut.
      Background run(command("--clock=" GAME_CLOCK " --keys=" + quoted(console::formatKeyScript(game)), windowEnv),
                     err);
      ASSERT_TRUE(keptKeys(cut)) << read(err);
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 300'000));
      if (c.way == Break::LostDisplay) {
        // The X server drops the program's connection.
        std::string kill = "w=$(timeout 20 xdotool search --sync --pid " + std::to_string(run.pid) +
                           " | head -n 1) && xdotool windowkill $w";
        ASSERT_EQ(std::system(kill.c_str()), 0);
      } else {
        ::kill(run.pid, c.way == Break::Kill ? SIGKILL : SIGTERM);
      }
      const int code = run.wait();
      EXPECT_EQ(code, c.way == Break::Kill ? -1 : c.way == Break::LostDisplay ? 1 : 0) << read(err);
    }
    // Whatever the record holds is whole, and the game goes on from its last key.
    std::size_t keys = 0;
    if (fs::exists(keptPath())) keys = keysIn(kept());
    if (!interruption.empty()) {
      EXPECT_EQ(keys, cut);
    }
    const std::string rest = quoted(afterKeys(game, keys));
    EXPECT_EQ(dumps("--headless --continue --keys=" + rest), whole);
    EXPECT_EQ(lastErr_.find("cannot be continued"), std::string::npos) << lastErr_;
    // In the window too, where the end through N removes the record (a
    // game that went elsewhere is closed rather than left waiting).
    EXPECT_EQ(dumps("--continue --keys=" + rest + "{close}", kWindowEnv), whole);
    EXPECT_FALSE(fs::exists(keptPath()));
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, InterruptedGame,
                         ::testing::Values(BreakCase{"Close", Break::Close},
                                           BreakCase{"CloseMidway", Break::CloseMidway},
                                           BreakCase{"CtrlC", Break::CtrlC}, BreakCase{"SIGTERM", Break::Term},
                                           BreakCase{"SIGKILL", Break::Kill},
                                           BreakCase{"LostDisplay", Break::LostDisplay}),
                         [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

}  // namespace
