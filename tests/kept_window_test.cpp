// A kept game continued in a window: the replay is unseen, the picture
// shows once it is over, and from then on the player's keys play the game
// on and are kept after the replayed ones.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "console/kept_record.h"
#include "console/runtime.h"
#include "console/sdl/platform_sdl_test_access.h"
#include "console/session.h"
#include "console_fixture.h"
#include "game/start.h"
#include "game/state.h"

using namespace console;
namespace fs = std::filesystem;

namespace {

constexpr int kClock = 23845;  // the clock the game below was played at, 06:37:25

std::vector<ScriptStep> gameKeys() {
  std::ifstream in(fs::path(NORZA_SOURCE_DIR) / "tests" / "corpus" / "attack-complete.keys");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<ScriptStep> steps = parseKeyScript(text);
  std::erase_if(steps, [](const ScriptStep& s) { return s.kind != ScriptStep::Kind::Key; });
  return steps;
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The first keys of the game headless, kept at path; the picture it ends with.
std::vector<std::uint32_t> keepHeadless(const std::vector<ScriptStep>& keys, const fs::path& path) {
  game::resetTables();
  SessionOptions session;
  session.script = keys;
  session.clockSeconds = kClock;
  session.kept = KeptGame{path.string(), "4.0", {}, ""};
  EXPECT_TRUE(startUp(std::move(session), makeHeadlessPlatform()));
  runProgram(game::programStart);
  std::vector<std::uint32_t> shown = picture(*run().window);
  shutdown();
  game::resetTables();
  return shown;
}

TEST(KeptGameWindow, ReplaysUnseenThenShowsThePictureAndTakesTheKeys) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const fs::path dir = test::testDataHome() / "kept-window";
  fs::create_directories(dir);
  const fs::path path = dir / "kept-game.record";
  const std::vector<ScriptStep> keys = gameKeys();
  constexpr std::size_t kReplayed = 20;
  ASSERT_GT(keys.size(), kReplayed);
  const int next = keys[kReplayed].value;
  ASSERT_TRUE(next >= '0' && next <= '9');
  // What the game played on to its next key would keep and show.
  keepHeadless({keys.begin(), keys.begin() + kReplayed + 1}, dir / "whole.record");
  KeptRecordText whole;
  ASSERT_EQ(parseKeptRecord(readAll(dir / "whole.record"), "4.0", whole), "");
  const std::vector<std::uint32_t> shownAfterReplay = keepHeadless({keys.begin(), keys.begin() + kReplayed}, path);
  KeptRecordText kept;
  ASSERT_EQ(parseKeptRecord(readAll(path), "4.0", kept), "");
  game::resetTables();

  WindowOptions options;
  options.scale = 1;
  std::unique_ptr<Platform> window = makeSdlPlatform(options);
  Platform& sdl = *window;
  SessionOptions session;
  session.script = keptScript(kept);
  session.clockSeconds = kept.header.clockSeconds;
  session.kept = KeptGame{path.string(), "4.0", kept.events, kept.wholeEntries};
  std::uint64_t presentsInReplay = 0;
  std::int64_t livePolls = 0;
  bool live = false, typed = false, readNext = false;
  WindowPicture firstShown;
  session.onKeyPoll = [&](bool waiting) {
    // The replay lasts up to the first poll that finds its keys used up.
    if (!live && (!scriptUsedUp() || waiting)) {
      presentsInReplay = presentCountForTest(sdl);
      return;
    }
    live = true;
    ++livePolls;
    // The first live poll shows the picture; by the next it is there.
    if (livePolls == 2) firstShown = readBackForTest(sdl);
    if (livePolls == 3 && !typed) {
      pushKeyDownForTest(SDLK_0 + (next - '0'), 0, false);
      typed = true;
    }
    if (waiting) readNext = true;
    // A while after the key was read, the window is closed.
    if (readNext && livePolls > 1000) pushQuitForTest();
    if (livePolls > 50'000) pushQuitForTest();  // ten seconds and the key never came: the test fails below
  };
  ASSERT_TRUE(startUp(std::move(session), std::move(window)));
  runProgram(game::programStart);
  const EndReason end = run().endReason;
  shutdown();
  game::resetTables();

  EXPECT_EQ(end, EndReason::WindowClosed);
  EXPECT_EQ(presentsInReplay, 0u);
  EXPECT_EQ(firstShown.pixels, shownAfterReplay);
  EXPECT_TRUE(readNext);
  // The key typed in the window follows the replayed ones in the record,
  // read where and as the game played on would read it.
  KeptRecordText after;
  ASSERT_EQ(parseKeptRecord(readAll(path), "4.0", after), "");
  ASSERT_EQ(after.events.size(), whole.events.size());
  EXPECT_EQ(after.wholeEntries.substr(0, kept.wholeEntries.size()), kept.wholeEntries);
  KeptEvent typedKey = after.events.back(), wholeKey = whole.events.back();
  EXPECT_GT(typedKey.polls, 0);
  typedKey.polls = wholeKey.polls = 0;  // the live wait is as long as it took
  EXPECT_EQ(typedKey, wholeKey);
}

}  // namespace
