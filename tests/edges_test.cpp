// The runtime at its edges, in process: a window run closed or interrupted
// between two polls replays exactly from its record; a pause answers the
// window; the error record survives planted links, odd files and
// concurrent writers; the fault handler is there before the window; a full
// key buffer beeps through audio, never on stderr.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL_keycode.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/state_dump.h"
#include "console/errors.h"
#include "console/os.h"
#include "console/sdl/platform_sdl_test_access.h"
#include "game/frames.h"
#include "game/instructions.h"
#include "game_fixture.h"

using namespace console;
namespace fs = std::filesystem;

namespace {

void useOffscreenWindow() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

struct Outcome {
  EndReason end;
  std::string record, text, state;
  int line;  // the statement the run ended at
};

// Runs f as the game in a fresh runtime: a window (whose events the test
// queued beforehand through prepare) or headless with this script.
template <typename F>
Outcome play(bool window, const std::string& script, F f, const std::function<void()>& prepare = {},
             bool sprites = false) {
  test::testDataHome();
  game::resetTables();
  SessionOptions options;
  options.clockSeconds = 36007;
  options.record = true;
  options.script = parseKeyScript(script);
  EXPECT_TRUE(startUp(options, window ? makeSdlPlatform(WindowOptions{}) : makeHeadlessPlatform()));
  registerModule(Module{"NORZA95", game::pixelData()});
  if (sprites) game::buildSprites();
  if (prepare) prepare();
  Outcome o;
  o.end = test::endOf(f);
  o.record = recordedScript();
  o.text = textDump();
  o.state = app::stateDumpJson();
  o.line = run().currentLine;
  shutdown();
  return o;
}

}  // namespace

TEST(ExactReplay, ACloseOrCtrlCBetweenTwoPollsReplaysToTheSameState) {
  useOffscreenWindow();
  const struct Case {
    const char* where;
    int countdown;  // statements until the pump that sees the end
    std::function<void()> game;
  } cases[] = {
      {"in a key wait", 0, [] { game::waitForKey(); }},
      {"during a pause", 1,
       [] {
         printText(0, "a");
         pause(5);
         for (int i = 0;; ++i) {
           rnd(1);
           if (!readKey(0).empty()) printText(0, "k");
         }
       }},
      {"while drawing", 4,
       [] {
         for (int i = 0;; ++i) {
           fillBox(0, i % 600, 10, i % 600 + 5, 20, 9);
           if (i % 7 == 0) rnd(1);
           if (i == 30) readKey(0);  // a poll in the middle of the animation
         }
       }},
      {"while drawing, later", 9,
       [] {
         for (int i = 0;; ++i) {
           plotPoint(0, i % 640, i % 384, i % 16);
           rnd(1);
         }
       }},
      {"on an instruction page", 3, [] { game::showInstructions(); }},
      {"in an error report", 5,
       [] {
         printText(0, "e");
         locate(0, 100, 0);
       }},
  };
  for (bool ctrlC : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.where) + (ctrlC ? ", Ctrl+C" : ", close"));
      // A key first, then the end arrives while the game runs on; the break
      // report's key-wait ends with the script's last key.
      Outcome window = play(
          true, "x{wait 3}q", c.game,
          [&] {
            run().statementCountdown = c.countdown;
            if (ctrlC) {
              pushKeyDownForTest(SDLK_c, KMOD_LCTRL);
            } else {
              pushQuitForTest();
            }
          },
          true);
      // An end during a report's key-wait still ends the report.
      bool report = std::string(c.where) == "in an error report";
      EXPECT_EQ(window.end, report ? EndReason::RuntimeError : ctrlC ? EndReason::Break : EndReason::WindowClosed);
      Outcome replay = play(false, window.record, c.game, {}, true);
      EXPECT_EQ(replay.end, window.end) << window.record;
      EXPECT_EQ(replay.state, window.state) << window.record;
      EXPECT_EQ(replay.text, window.text) << window.record;
      EXPECT_EQ(replay.line, window.line) << window.record;
      // The record of the replay is the record itself.
      EXPECT_EQ(replay.record, window.record);
    }
  }
}

TEST(ExactReplay, AnEndBetweenPollsIsTakenAtItsStatement) {
  // {close N}: N statements after the last poll, not at the next poll.
  int statements = 0;
  Outcome o = play(false, "{close 25}", [&] {
    for (;; ++statements) spaces(0);
  });
  EXPECT_EQ(o.end, EndReason::WindowClosed);
  EXPECT_EQ(statements, 24);
  EXPECT_EQ(o.record, "{close 25}\n");
  // A poll that comes first takes it as {close} or {ctrl-c}.
  o = play(false, "{close 25}", [] { game::waitForKey(); });
  EXPECT_EQ(o.end, EndReason::WindowClosed);
  EXPECT_EQ(o.record, "{close}\n");
  o = play(false, "{ctrl-c 99}q", [] { game::waitForKey(); });
  EXPECT_EQ(o.end, EndReason::Break);
  EXPECT_EQ(o.record, "{ctrl-c}q\n");
  statements = 0;
  o = play(false, "a{wait 2}{ctrl-c 3}q", [&] {
    for (;; ++statements) {
      if (statements < 3) readKey(0);
      spaces(0);
    }
  });
  EXPECT_EQ(o.end, EndReason::Break);
  EXPECT_EQ(o.record, "a{wait 2}{ctrl-c 3}q\n");
  EXPECT_NE(o.text.find("中断しました"), std::string::npos);
}

TEST(PauseInAWindow, ACloseEndsTheLongestPauseAtOnceAndKeysWaitForTheNextPump) {
  useOffscreenWindow();
  Outcome o = play(
      true, "",
      [] {
        auto start = std::chrono::steady_clock::now();
        EndReason end = test::endOf([] { pause(400); });  // message time 8: 4 s
        EXPECT_EQ(end, EndReason::WindowClosed);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        throw ProgramEnd{end};
      },
      [] { pushQuitForTest(); });
  EXPECT_EQ(o.end, EndReason::WindowClosed);
  EXPECT_EQ(o.record, "{close 1}\n");

  // A close that comes while the pause runs (from another thread, as the
  // window system's would) ends it too, long before its 4 s.
  std::chrono::steady_clock::time_point closedAt, endedAt;
  o = play(true, "", [&] {
    std::thread closer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      closedAt = std::chrono::steady_clock::now();
      pushQuitForTest();
    });
    EndReason end = test::endOf([] { pause(400); });
    endedAt = std::chrono::steady_clock::now();
    closer.join();
    throw ProgramEnd{end};
  });
  EXPECT_EQ(o.end, EndReason::WindowClosed);
  EXPECT_LT(endedAt - closedAt, std::chrono::seconds(2));
  std::printf("a close during a pause ended it after %.1f ms\n",
              std::chrono::duration<double, std::milli>(endedAt - closedAt).count());

  // Keys typed during a pause reach the buffer at the next pump, in order,
  // while the full-screen toggle is handled during the pause itself.
  play(true, "", [] {
    pushKeyDownForTest(SDLK_a, 0);
    pushKeyDownForTest(SDLK_RETURN, KMOD_LALT);
    pushKeyDownForTest(SDLK_b, 0);
    run().statementCountdown = 5;
    pause(10);
    EXPECT_TRUE(isFullscreenForTest(*run().platform));
    EXPECT_TRUE(run().window->keyBuffer.empty());
    run().statementCountdown = 0;
    EXPECT_EQ(readKey(0), "a");
    EXPECT_EQ(readKey(0), "b");
    throw ProgramEnd{EndReason::EndProgram};
  });
}

TEST(ScriptInAWindow, ItsKeysComeBeforeTheKeysTypedBeforeTheFirstPoll) {
  useOffscreenWindow();
  // 4 and 5 are typed before the game polls the keyboard; they reach the
  // runtime at the first statement's pump.
  auto typeEarly = [] {
    pushKeyDownForTest(SDLK_4, 0);
    pushKeyDownForTest(SDLK_5, 0);
  };
  Outcome o = play(
      true, "1{wait 10}2{close 40}",
      [] {
        std::string read;
        for (int i = 0; i < 12; ++i) read += readKey(0);
        EXPECT_EQ(read, "12");
        for (int i = 0; i < 100; ++i) spaces(0);
        throw ProgramEnd{EndReason::EndProgram};
      },
      typeEarly);
  EXPECT_EQ(o.end, EndReason::WindowClosed);
  EXPECT_EQ(o.record, "1{wait 10}2{close 40}\n");
  // Once the script has given its last key, the typed keys follow.
  o = play(
      true, "1{wait 10}",
      [] {
        std::string read;
        for (int i = 0; i < 13; ++i) read += readKey(0);
        EXPECT_EQ(read, "145");
        throw ProgramEnd{EndReason::EndProgram};
      },
      typeEarly);
  EXPECT_EQ(o.record, "145{wait 10}\n");
}

TEST(FullKeyBuffer, BeepsThroughAudioInAWindowAndNeverOnStderr) {
  useOffscreenWindow();
  for (bool window : {true, false}) {
    SCOPED_TRACE(window ? "window" : "headless");
    test::testDataHome();
    ASSERT_TRUE(startUp(SessionOptions{}, window ? makeSdlPlatform(WindowOptions{}) : makeHeadlessPlatform()));
    testing::internal::CaptureStderr();
    for (int i = 0; i < 300; ++i) appendKey('k');
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
    EXPECT_EQ(run().window->keyBuffer.read, 0);
    if (window) {
      EXPECT_GE(beepCountForTest(*run().platform), 1u);
    }
    shutdown();
  }
}

namespace {

class FaultyWindow final : public Platform {
 public:
  std::unique_ptr<Platform> inner = makeHeadlessPlatform();
  bool openWindow(const std::string&) override {
    std::raise(SIGSEGV);  // a fault while the window system starts
    return true;
  }
  void closeWindow() override {}
  void present(const std::uint32_t*, const Caret&) override {}
  std::int64_t framePeriodMicros() const override { return 16'667; }
  bool pumpEvents(std::vector<std::uint8_t>&) override { return true; }
  void idle(std::int64_t, std::int64_t) override {}
  void sleep(std::int64_t) override {}
  void waitForEvent(std::int64_t) override {}
  std::int64_t nowMicros() const override { return 0; }
  bool hasKeyboard() const override { return true; }
  bool hasFocus() const override { return false; }
  void beep() override {}
  void messageBox(const std::string&, const std::string&, MessageIcon) override {}
  std::optional<fs::path> userDataFolder(const std::string& o, const std::string& p) override {
    return inner->userDataFolder(o, p);
  }
};

fs::path recordDir() { return test::testDataHome() / "Vostrel" / "Q-MORAV V6.3" / "RUNTIME"; }

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void raiseOneError() {
  SessionOptions options;
  options.script = parseKeyScript("k");
  startUp(options, makeHeadlessPlatform());
  registerModule(Module{"NORZA95", game::pixelData()});
  test::endOf([] { pause(-1); });
  shutdown();
}

}  // namespace

TEST(FaultReport, AFaultWhileTheWindowOpensIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::testDataHome();
  EXPECT_EXIT(startUp(SessionOptions{}, std::make_unique<FaultyWindow>()), testing::KilledBySignal(SIGSEGV),
              "続行不可能なエラーが発生しました");
}

TEST(EndSignals, OnceTheEndIsUnderWayASignalChangesNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::testDataHome();
  // As main does: the signals caught from the start, a run that ended by
  // itself, its end under way, the runtime shut down; then the signals that
  // come too late to end anything.
  EXPECT_EXIT(
      {
        os::installEndSignals();
        startUp(SessionOptions{}, makeHeadlessPlatform());
        runProgram([] {});
        os::endUnderWay();
        shutdown();
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::raise(signal);
        std::_Exit(exitCode() + 7);
      },
      testing::ExitedWithCode(7), "");
}

TEST(FaultReport, ARecordPathTooLongForTheHandlerWritesNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A folder of 4,090 bytes: its RUNTIME folder's path does not fit.
  fs::path base = fs::temp_directory_path() / ("norza95-long-" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::path folder = base;
  while (folder.string().size() < 3900) folder /= std::string(200, 'd');
  folder /= std::string(4090 - folder.string().size() - 1, 'e');
  ASSERT_EQ(folder.string().size(), 4090u);
  fs::create_directories(folder);
  EXPECT_EXIT(
      {
        os::installFaultHandler(folder);
        std::raise(SIGBUS);
      },
      testing::KilledBySignal(SIGBUS), "続行不可能なエラーが発生しました");
  EXPECT_TRUE(fs::is_empty(folder));
  // Nothing beside it either: no folder of a path cut short.
  std::size_t entries = 0;
  for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) ++entries;
  fs::path relative = folder.lexically_relative(base);
  EXPECT_EQ(entries, static_cast<std::size_t>(std::distance(relative.begin(), relative.end())));
  fs::remove_all(base);
}

TEST(ErrorRecord, PlantedLinksAreNeverFollowedAndOddFilesNeverRead) {
  fs::remove_all(recordDir());
  fs::create_directories(recordDir());
  fs::path victim = test::testDataHome() / "victim";
  std::ofstream(victim) << "precious";
  // A link at the name the temporary file once had, and one at the record.
  fs::create_symlink(victim, recordDir() / "ERROR.tmp");
  fs::create_symlink(victim, recordDir() / "ERROR");
  EXPECT_EQ(readErrorRecordBase(recordDir().parent_path()), "");
  raiseOneError();
  EXPECT_EQ(readAll(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(recordDir() / "ERROR"));
  EXPECT_NE(readAll(recordDir() / "ERROR").find("CODE=5\n"), std::string::npos);
  for (const auto& entry : fs::directory_iterator(recordDir())) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "ERROR" || name == "ERROR.tmp") << name;  // no temporary file left
  }
  // A FIFO, a device and a huge file at the record: start-up neither waits
  // nor reads them whole.
  fs::remove(recordDir() / "ERROR");
  ASSERT_EQ(::mkfifo((recordDir() / "ERROR").c_str(), 0600), 0);
  EXPECT_EQ(readErrorRecordBase(recordDir().parent_path()), "");
  fs::remove(recordDir() / "ERROR");
  fs::create_symlink("/dev/zero", recordDir() / "ERROR");
  EXPECT_EQ(readErrorRecordBase(recordDir().parent_path()), "");
  fs::remove(recordDir() / "ERROR");
  std::ofstream(recordDir() / "ERROR") << "CODE=5\n" << std::string(1 << 20, 'z');
  std::string base = readErrorRecordBase(recordDir().parent_path());
  EXPECT_EQ(base.rfind("CODE=5\n", 0), 0u);
  EXPECT_LE(base.size(), 4097u);
  fs::remove_all(recordDir());
}

TEST(ErrorRecord, ConcurrentReportsLeaveAWholeRecordAtEveryRead) {
  test::testDataHome();
  fs::remove_all(recordDir());
  raiseOneError();
  std::vector<pid_t> children;
  for (int i = 0; i < 6; ++i) {
    pid_t pid = ::fork();
    if (pid == 0) {
      for (int n = 0; n < 40; ++n) raiseOneError();
      ::_exit(0);
    }
    children.push_back(pid);
  }
  int reads = 0, broken = 0;
  auto running = [&] {
    for (pid_t pid : children) {
      if (::waitpid(pid, nullptr, WNOHANG) == 0) return true;
    }
    return false;
  };
  std::string example;
  while (running() || reads < 100) {
    std::string record = readAll(recordDir() / "ERROR");
    ++reads;
    bool whole = record.rfind("MODL=NORZA95\n", 0) == 0 && record.find("CODE=5\n") != std::string::npos &&
                 record.size() > 20 && record.compare(record.size() - 21, 21, "RTL=V6.30 L10 U002+1\n") == 0;
    if (!whole) {
      ++broken;
      example = record;
    }
  }
  for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(broken, 0) << "of " << reads << ", e.g.\n" << example;
  for (const auto& entry : fs::directory_iterator(recordDir())) {
    EXPECT_EQ(entry.path().filename(), "ERROR");
  }
}
