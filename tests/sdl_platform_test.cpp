// The SDL window: the starting scale, the driver fallback, idle pacing, and
// an offscreen window that shows pictures and turns queued events into key
// codes (the translation itself: key_translation_test.cpp).
#include <SDL_keycode.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "console/platform.h"
#include "console/sdl/platform_sdl_test_access.h"
#include "console/window_scale.h"

using namespace console;

namespace {

using Codes = std::vector<std::uint8_t>;

TEST(WindowScale, LargestComfortableScale) {
  struct Case {
    int w, h, scale;
  };
  const Case cases[] = {
      {640, 384, 1},   {320, 200, 1},    {0, 0, 1},       {800, 600, 1},   {1024, 768, 1},  {1280, 1024, 1},
      {1366, 768, 1},  {1440, 900, 2},   {1920, 1080, 2}, {1920, 1040, 2}, {2560, 1440, 3}, {3840, 2160, 5},
      {3840, 2100, 4}, {7680, 4320, 10}, {1920, 400, 1},  {5000, 1080, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
  }
}

TEST(WindowScale, FallbackDriverUnlessAskedFor) {
  struct Case {
    const char* driver;
    const char* requested;
    bool fallback;
  };
  const Case cases[] = {
      {"x11", nullptr, false},
      {"wayland", "x11", false},
      {"offscreen", nullptr, true},
      {"dummy", nullptr, true},
      {"offscreen", "offscreen", false},
      {"offscreen", "OFFSCREEN", false},
      {"dummy", "dummy", false},
      {"offscreen", "dummy", true},
      {"offscreen", "", true},
      {"offscreen", "x11,offscreen", false},
      {"offscreen", "offscreen,x11", false},
      {"offscreen", "x11,wayland", true},
      {"offscreen", "offscreenx", true},
      {"offscreen", "offscr", true},
      {nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isFallbackDriver(c.driver, c.requested), c.fallback)
        << (c.driver ? c.driver : "null") << " / " << (c.requested ? c.requested : "null");
  }
}

TEST(WindowScale, TheXScreenADisplayNames) {
  const struct {
    const char* name;
    int screen;
  } cases[] = {
      {nullptr, 0},
      {"", 0},
      {":0", 0},
      {":0.0", 0},
      {":0.1", 1},
      {":12.3", 3},
      {"host:1.2", 2},
      {"host:1", 0},
      {"::1:0.1", 1},
      {"unix/:5.1", 1},
      {":0.", 0},
      {":.1", 0},
      {":0.1x", 0},
      {":0.-1", 0},
      {"0.1", 0},
      {":0.12", 12},
      {":1.99999999999", 0},
      {"h.example:0", 0},
      {"h.example:0.1", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(xScreenOfDisplayName(c.name), c.screen) << (c.name ? c.name : "null");
}

TEST(WindowScale, FramePeriodFromRefreshRate) {
  EXPECT_EQ(framePeriodForRefreshRate(0), 16'667);
  EXPECT_EQ(framePeriodForRefreshRate(-1), 16'667);
  EXPECT_EQ(framePeriodForRefreshRate(60), 16'667);
  EXPECT_EQ(framePeriodForRefreshRate(75), 13'333);
  EXPECT_EQ(framePeriodForRefreshRate(144), 6'944);
}

// A simulated game polling an empty keyboard on a clock whose waits last at
// least as long as asked, rounded up to the system's sleep granularity.
struct PollRun {
  std::int64_t wallMicros = 0;
  int waits = 0;
};

// One empty poll charged as the window charges it: without the clock when
// the pacer can tell no wait is due, else against the clock.
std::int64_t chargePoll(IdlePacer& pacer, std::int64_t now) {
  return pacer.chargeUnclocked(200) ? 0 : pacer.charge(now, 200);
}

PollRun simulatePolls(IdlePacer& pacer, std::int64_t& now, int polls, std::int64_t granularity) {
  PollRun run;
  const std::int64_t start = now;
  for (int i = 0; i < polls; ++i) {
    now += 3;                         // the poll itself
    if (i % 11 == 0) pacer.saw(now);  // the statement hook's pump reads the clock
    if (std::int64_t ms = chargePoll(pacer, now); ms > 0) {
      ++run.waits;
      now += (ms * 1000 + granularity - 1) / granularity * granularity;
    }
  }
  run.wallMicros = now - start;
  return run;
}

TEST(IdlePacing, EachEmptyPollCostsItsChargeOnAverage) {
  for (std::int64_t granularity : {1, 1'000, 4'000, 15'625}) {
    IdlePacer pacer;
    std::int64_t now = 5'000'000;
    pacer.start(now);
    PollRun run = simulatePolls(pacer, now, 10'000, granularity);
    // 10000 polls of 200 us: two seconds, give or take one wait.
    EXPECT_NEAR(static_cast<double>(run.wallMicros), 2'000'000.0,
                static_cast<double>(granularity + IdlePacer::kWaitAbove + 200))
        << "granularity " << granularity;
    EXPECT_GT(run.waits, 0);
  }
}

TEST(IdlePacing, NoBurstAfterBusyTime) {
  IdlePacer pacer;
  std::int64_t now = 0;
  pacer.start(now);
  // Polls enough for a few waits.
  const int polls = static_cast<int>(4 * IdlePacer::kWaitAbove / 200);
  simulatePolls(pacer, now, polls, 1'000);
  now += 3'000'000;  // the game computed for three seconds
  // Pacing resumes at once instead of letting 15000 polls through unpaced.
  PollRun run = simulatePolls(pacer, now, polls, 1'000);
  EXPECT_GT(run.waits, 0);
  EXPECT_GE(run.wallMicros, polls * 200 - IdlePacer::kWaitAbove - 200);
}

TEST(IdlePacing, SmallDelaysAreMadeUpNotForgotten) {
  IdlePacer pacer;
  std::int64_t now = 0;
  pacer.start(now);
  simulatePolls(pacer, now, 50, 1'000);
  now += 20'000;  // a short stall, below the resync threshold
  // The next 100 polls (20 ms of charge) run unpaced while the stall is made up.
  PollRun run = simulatePolls(pacer, now, 100, 1'000);
  EXPECT_EQ(run.waits, 0);
}

TEST(IdlePacing, NoPollThatWouldWaitIsChargedWithoutTheClock) {
  // Random real times between polls (a busy game, a pause, a sleep that
  // overran) and random sightings of the clock (the pumps): a poll that
  // charging against the clock would make wait is never charged without it,
  // nor one that would move the paced time up when the clock was just seen;
  // with the usual lead and with a quiet wait's (its last polls' too).
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "usual");
    std::mt19937 random(17);
    IdlePacer pacer;
    std::int64_t now = 1'000;
    pacer.start(now);
    int unclocked = 0, waits = 0;
    for (int i = 0; i < 200'000; ++i) {
      const int kind = static_cast<int>(random() % 1000);
      now += kind < 990 ? 3 : kind < 997 ? static_cast<std::int64_t>(random() % 40'000) : 200'000;
      const bool seen = random() % 11 == 0;
      if (seen) pacer.saw(now);
      const std::int64_t lead = IdlePacer::quietLead(quiet && random() % 5 != 0 ? -1 : 0);
      IdlePacer clocked = pacer;
      const std::int64_t ms =
          quiet ? clocked.charge(now, 200, lead, IdlePacer::kQuietMostAhead) : clocked.charge(now, 200);
      const bool resynced = clocked.paced() != pacer.paced() + 200;
      if (quiet ? pacer.chargeUnclocked(200, lead) : pacer.chargeUnclocked(200)) {
        ++unclocked;
        ASSERT_EQ(ms, 0) << "poll " << i;
        if (seen) {
          ASSERT_FALSE(resynced) << "poll " << i;
        }
        if (!resynced) {
          ASSERT_EQ(pacer.paced(), clocked.paced()) << "poll " << i;
        }
      } else {
        pacer = clocked;
        if (ms > 0) {
          now += ms * 1'000;
          ++waits;
        }
      }
    }
    EXPECT_GT(unclocked, 100'000);  // most polls need no clock
    EXPECT_GT(waits, 100);
  }
}

// A wait of quiet polls charged as the Win32 window charges them, with the
// lead that the polls still to come allow, each wait as long as asked
// (rounded up to the granularity) unless a key ends it at keyAt.
struct QuietRun {
  int waits = 0;
  std::int64_t longestWait = 0;
  std::int64_t wallMicros = 0;
};

QuietRun simulateQuietWait(IdlePacer& pacer, std::int64_t& now, int polls, bool bounded, std::int64_t granularity,
                           std::int64_t keyAt = -1) {
  QuietRun run;
  const std::int64_t start = now;
  for (int i = 0; i < polls; ++i) {
    now += 3;
    if (i % 11 == 0) pacer.saw(now);
    const std::int64_t lead = IdlePacer::quietLead(bounded ? polls - 1 - i : -1);
    if (pacer.chargeUnclocked(200, lead)) continue;
    const std::int64_t ms = pacer.charge(now, 200, lead, IdlePacer::kQuietMostAhead);
    if (ms <= 0) continue;
    std::int64_t until = now + (ms * 1'000 + granularity - 1) / granularity * granularity;
    if (keyAt >= now && keyAt < until) until = keyAt;
    ++run.waits;
    run.longestWait = std::max(run.longestWait, until - now);
    now = until;
    if (until == keyAt) break;
  }
  run.wallMicros = now - start;
  return run;
}

TEST(IdlePacing, AQuietWaitWakesSeldomKeepsItsPaceAndEndsOnTime) {
  constexpr int kPolls = 10'000;  // two seconds of polls
  for (bool bounded : {true, false}) {
    for (std::int64_t granularity : {1, 1'000, 15'625}) {
      SCOPED_TRACE(std::to_string(granularity) + (bounded ? " us, bounded" : " us, without an end"));
      IdlePacer pacer;
      std::int64_t now = 3'000'000;
      pacer.start(now);
      const QuietRun run = simulateQuietWait(pacer, now, kPolls, bounded, granularity);
      // About one wait per lead, not one per usual lead.
      EXPECT_GE(run.waits, 2 * 1'000'000 / IdlePacer::kQuietLead - 1);
      EXPECT_LE(run.waits, 2 * 1'000'000 / IdlePacer::kQuietLead + 2);
      EXPECT_LE(run.longestWait, IdlePacer::kQuietLead + IdlePacer::kWaitAbove + granularity);
      // The polls keep their pace in wall time.
      EXPECT_NEAR(static_cast<double>(run.wallMicros), kPolls * 200.0,
                  static_cast<double>(IdlePacer::kQuietLead + granularity));
      if (bounded) {
        // What the game does after the last poll comes on time: the lead
        // was waited off down to the usual one.
        EXPECT_LE(pacer.paced() - now, IdlePacer::kWaitAbove);
        EXPECT_NEAR(static_cast<double>(run.wallMicros), kPolls * 200.0,
                    static_cast<double>(IdlePacer::kWaitAbove + granularity + 200));
      }
    }
  }
}

TEST(IdlePacing, AKeyThatEndsAQuietWaitLeavesNoMoreThanTheUsualLead) {
  // The key comes in the middle of a long wait: what the game does next is
  // kept back by no more than a poll of its own would be.
  IdlePacer pacer;
  std::int64_t now = 0;
  pacer.start(now);
  const QuietRun run = simulateQuietWait(pacer, now, 100'000, false, 1, 300'000);
  ASSERT_EQ(now, 300'000);
  EXPECT_GT(pacer.paced() - now, IdlePacer::kMostAhead);  // the lead of the wait cut short
  EXPECT_GT(run.longestWait, IdlePacer::kMostAhead);
  pacer.cutShort(now);
  EXPECT_EQ(pacer.paced() - now, IdlePacer::kMostAhead);
  // A wait's last poll after it waits no more than that.
  EXPECT_EQ(pacer.charge(now, 200, IdlePacer::quietLead(0), IdlePacer::kQuietMostAhead),
            (IdlePacer::kMostAhead + 200) / 1'000);
}

TEST(IdlePacing, PausesKeepThePacedTimeInStep) {
  IdlePacer pacer;
  pacer.start(1'000);
  pacer.slept(30'000);
  EXPECT_EQ(pacer.paced(), 31'000);
  EXPECT_EQ(pacer.charge(31'000, 200), 0);
  // Past the waiting threshold: the whole milliseconds ahead.
  EXPECT_EQ(pacer.charge(31'000, IdlePacer::kWaitAbove), (IdlePacer::kWaitAbove + 200) / 1'000);
}

TEST(IdlePacing, AfterABurstOfKeysThePollsStayPacedAndNoWaitIsLong) {
  // A window answering keys typed every 2 ms for a second (each answer
  // drawn, held back for its frame slot), then a second without keys. The
  // empty polls are charged and wait as the window's idle does: the pacer's
  // wait, cut at the frame slot, a key ending it early. No single wait may
  // keep a waiting game from its window and the end signals for long, and
  // once the keys stop the polls keep their pace in every tenth of a second.
  constexpr std::int64_t kFrame = 16'667, kPoll = 200, kBurstEnd = 1'000'000, kEnd = 2'000'000;
  for (std::int64_t keyGap : {2'000, 700, 16'000}) {
    SCOPED_TRACE(keyGap);
    IdlePacer pacer;
    std::int64_t now = 0, lastPresent = -kFrame, nextKey = 0, longestWait = 0;
    bool dirty = false;
    pacer.start(now);
    std::vector<int> pollsPerTenth(kEnd / 100'000, 0);
    while (now < kEnd) {
      if (nextKey <= now && nextKey < kBurstEnd) {
        // The game reads the key and draws its answer.
        now += 300;
        nextKey += keyGap;
        dirty = true;
        pacer.saw(now);
        continue;
      }
      now += 3;  // the empty poll itself
      if (dirty && now - lastPresent >= kFrame) {
        lastPresent = now;
        dirty = false;
      }
      ++pollsPerTenth[static_cast<std::size_t>(now / 100'000) % pollsPerTenth.size()];
      if (pacer.chargeUnclocked(kPoll)) continue;
      const std::int64_t wakeBy = dirty ? lastPresent + kFrame : -1;
      const std::int64_t ms = IdlePacer::waitMillis(pacer.charge(now, kPoll), now, wakeBy);
      if (ms <= 0) continue;
      std::int64_t until = now + ms * 1'000;
      if (nextKey < kBurstEnd && nextKey < until) until = std::max(now, nextKey);  // a key wakes it
      longestWait = std::max(longestWait, until - now);
      now = until;
    }
    EXPECT_LE(longestWait, IdlePacer::kLongestWaitMs * 1'000);
    // 100 ms of polls of 200 us: 500, give or take a wait.
    for (std::size_t tenth = kBurstEnd / 100'000 + 1; tenth < pollsPerTenth.size(); ++tenth) {
      EXPECT_NEAR(pollsPerTenth[tenth], 500, 200) << "tenth " << tenth;
    }
  }
}

TEST(IdlePacing, AWaitEndsByTheFrameSlotRoundedUpAndIsNeverLong) {
  const struct {
    std::int64_t waitMs, now, wakeBy, expected;
  } cases[] = {
      {30, 1'000, -1, 30},      // no picture held back
      {30, 1'000, 11'000, 10},  // the slot first
      {30, 1'000, 1'400, 1},    // less than a millisecond away: one, not none
      {30, 1'000, 1'000, 0},    // due now: shown before any wait
      {30, 1'000, 500, 0},      // overdue
      {2'000, 0, -1, IdlePacer::kLongestWaitMs},
      {0, 0, 5'000, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IdlePacer::waitMillis(c.waitMs, c.now, c.wakeBy), c.expected)
        << c.waitMs << " ms, now " << c.now << ", wake by " << c.wakeBy;
  }
}

// An SDL window on the offscreen driver, which needs no display. Drawn by the
// software renderer unless the environment names another: that keeps the GL
// libraries out of the process (their allocations outlive SDL_Quit and upset
// the leak checker) and the pictures independent of the machine's GL.
class OffscreenWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
  }

  std::unique_ptr<Platform> open(int scale = 1) {
    WindowOptions options;
    options.scale = scale;
    auto platform = makeSdlPlatform(options);
    EXPECT_TRUE(platform->openWindow("norza95 テスト"));
    drain(*platform);
    return platform;
  }

  static Codes drain(Platform& platform) {
    Codes keys;
    EXPECT_TRUE(platform.pumpEvents(keys));
    return keys;
  }

  // Black with a few distinct pixels, including the corners.
  static std::vector<std::uint32_t> testPicture() {
    std::vector<std::uint32_t> picture(kScreenWidth * kScreenHeight, 0);
    picture[0] = 0xFF0000;
    picture[kScreenWidth - 1] = 0x00FF00;
    picture[(kScreenHeight - 1) * kScreenWidth] = 0x0000FF;
    picture[kScreenWidth * kScreenHeight - 1] = 0xFFFFFF;
    picture[100 * kScreenWidth + 200] = 0x123456;
    picture[101 * kScreenWidth + 200] = 0xABCDEF;
    return picture;
  }
};

TEST_F(OffscreenWindow, ShowsThePicturePixelForPixel) {
  auto platform = open(1);
  std::vector<std::uint32_t> picture = testPicture();
  platform->present(picture.data(), Caret{});
  WindowPicture shown = readBackForTest(*platform);
  ASSERT_EQ(shown.width, kScreenWidth);
  ASSERT_EQ(shown.height, kScreenHeight);
  EXPECT_EQ(shown.pixels, picture);
}

TEST_F(OffscreenWindow, ScalesByWholePixels) {
  auto platform = open(2);
  std::vector<std::uint32_t> picture = testPicture();
  platform->present(picture.data(), Caret{});
  WindowPicture shown = readBackForTest(*platform);
  ASSERT_EQ(shown.width, 2 * kScreenWidth);
  ASSERT_EQ(shown.height, 2 * kScreenHeight);
  for (int y : {0, 1, 200, 201, 202, 203, 767}) {
    for (int x : {0, 1, 400, 401, 1278, 1279}) {
      EXPECT_EQ(shown.pixels[y * shown.width + x], picture[(y / 2) * kScreenWidth + x / 2]) << x << "," << y;
    }
  }
}

TEST_F(OffscreenWindow, CaretShowsOnlyWithFocus) {
  auto platform = open(1);
  std::vector<std::uint32_t> picture(kScreenWidth * kScreenHeight, 0);
  const Caret caret{true, 16, 32, 2, 16};
  auto caretPixels = [&] {
    WindowPicture shown = readBackForTest(*platform);
    int lit = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (shown.pixels[y * kScreenWidth + x] != 0) {
          EXPECT_EQ(shown.pixels[y * kScreenWidth + x], 0xFFFFFFu) << x << "," << y;
          EXPECT_TRUE(x >= 16 && x < 18 && y >= 32 && y < 48) << x << "," << y;
          ++lit;
        }
      }
    }
    return lit;
  };
  pushWindowEventForTest(*platform, TestWindowEvent::FocusLost);
  drain(*platform);
  EXPECT_FALSE(platform->hasFocus());
  platform->present(picture.data(), caret);
  EXPECT_EQ(caretPixels(), 0);

  pushWindowEventForTest(*platform, TestWindowEvent::FocusGained);
  drain(*platform);
  EXPECT_TRUE(platform->hasFocus());
  platform->present(picture.data(), caret);
  EXPECT_EQ(caretPixels(), 2 * 16);
}

TEST_F(OffscreenWindow, CaretInvertsWhatIsUnderIt) {
  // The software renderer has no inverting blend: the caret is drawn from
  // the picture's own pixels, inverted.
  auto platform = open(1);
  pushWindowEventForTest(*platform, TestWindowEvent::FocusGained);
  drain(*platform);
  std::vector<std::uint32_t> picture = testPicture();
  const std::uint32_t under[] = {0x123456, 0xFFFFFF, 0x000000, 0x808000};
  for (int y = 32; y < 48; ++y) {
    for (int x = 16; x < 18; ++x) picture[y * kScreenWidth + x] = under[(y + x) % 4];
  }
  const Caret caret{true, 16, 32, 2, 16};
  platform->present(picture.data(), caret);
  WindowPicture shown = readBackForTest(*platform);
  ASSERT_EQ(shown.pixels.size(), picture.size());
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint32_t p = picture[y * kScreenWidth + x];
      const bool inCaret = x >= 16 && x < 18 && y >= 32 && y < 48;
      ASSERT_EQ(shown.pixels[y * kScreenWidth + x], inCaret ? (~p & 0xFFFFFF) : p) << x << "," << y;
    }
  }
  // At the right edge, cut to the picture.
  platform->present(picture.data(), Caret{true, kScreenWidth - 1, 0, 2, 16});
  shown = readBackForTest(*platform);
  EXPECT_EQ(shown.pixels[kScreenWidth - 1], ~picture[kScreenWidth - 1] & 0xFFFFFF);
  EXPECT_EQ(shown.pixels[kScreenWidth - 2], picture[kScreenWidth - 2]);
}

TEST_F(OffscreenWindow, KeyPressesBecomeCodes) {
  auto platform = open(1);
  pushKeyDownForTest(SDLK_c, KMOD_LCTRL);
  pushKeyDownForTest(SDLK_a, KMOD_LSHIFT);
  pushKeyDownForTest(SDLK_a, KMOD_LSHIFT, true);  // auto-repeat
  pushKeyDownForTest(SDLK_F5, KMOD_NONE);
  pushKeyDownForTest(SDLK_KP_8, KMOD_NONE);
  EXPECT_EQ(drain(*platform), (Codes{3, 'A', 'A', 30}));
  EXPECT_EQ(drain(*platform), Codes{});
}

TEST_F(OffscreenWindow, AltEnterTogglesFullScreenAndGivesNoKey) {
  auto platform = open(1);
  ASSERT_FALSE(isFullscreenForTest(*platform));
  pushKeyDownForTest(SDLK_RETURN, KMOD_LALT);
  pushKeyDownForTest(SDLK_RETURN, KMOD_LALT, true);  // holding it down toggles once
  EXPECT_EQ(drain(*platform), Codes{});
  EXPECT_TRUE(isFullscreenForTest(*platform));
  pushKeyDownForTest(SDLK_KP_ENTER, KMOD_RALT);
  EXPECT_EQ(drain(*platform), Codes{});
  EXPECT_FALSE(isFullscreenForTest(*platform));
}

TEST_F(OffscreenWindow, TogglesReadTogetherMakeOneSwitchOrNoneAndACloseComesFirst) {
  const struct {
    int toggles;
    bool close;
    std::uint64_t switches;
    bool fullscreen;
  } cases[] = {
      {1000, false, 0, false}, {999, false, 1, true}, {1, false, 1, true},
      {999, true, 0, false},   {1, true, 0, false},   {0, true, 0, false},
  };
  for (const auto& c : cases) {
    auto platform = open(1);
    pushKeyDownForTest(SDLK_x, KMOD_NONE);
    for (int i = 0; i < c.toggles; ++i) pushKeyDownForTest(i % 2 ? SDLK_KP_ENTER : SDLK_RETURN, KMOD_LALT);
    if (c.close) pushWindowEventForTest(*platform, TestWindowEvent::Close);
    Codes keys;
    EXPECT_EQ(platform->pumpEvents(keys), !c.close) << c.toggles;
    EXPECT_EQ(keys, Codes{'x'}) << c.toggles;
    EXPECT_EQ(fullscreenSwitchesForTest(*platform), c.switches) << c.toggles << (c.close ? " and a close" : "");
    EXPECT_EQ(isFullscreenForTest(*platform), c.fullscreen) << c.toggles << (c.close ? " and a close" : "");
  }
}

TEST_F(OffscreenWindow, QuitEndsThePumpForGood) {
  auto platform = open(1);
  pushKeyDownForTest(SDLK_x, KMOD_NONE);
  pushQuitForTest();
  pushKeyDownForTest(SDLK_y, KMOD_NONE);
  Codes keys;
  EXPECT_FALSE(platform->pumpEvents(keys));
  EXPECT_EQ(keys, Codes{'x'});
  keys.clear();
  pushKeyDownForTest(SDLK_z, KMOD_NONE);
  EXPECT_FALSE(platform->pumpEvents(keys));
  EXPECT_EQ(keys, Codes{});
}

TEST_F(OffscreenWindow, ClosingTheWindowEndsThePump) {
  auto platform = open(1);
  pushWindowEventForTest(*platform, TestWindowEvent::Close);
  Codes keys;
  EXPECT_FALSE(platform->pumpEvents(keys));
  EXPECT_FALSE(platform->pumpEvents(keys));
}

TEST_F(OffscreenWindow, ClosedByTheProgramDrawsNothing) {
  auto platform = open(1);
  platform->closeWindow();
  std::vector<std::uint32_t> picture = testPicture();
  platform->present(picture.data(), Caret{});  // must not touch the destroyed renderer
  Codes keys;
  EXPECT_TRUE(platform->pumpEvents(keys));
  EXPECT_TRUE(readBackForTest(*platform).pixels.empty());
  // And it opens again.
  ASSERT_TRUE(platform->openWindow("again"));
  platform->present(picture.data(), Caret{});
  EXPECT_EQ(readBackForTest(*platform).pixels, picture);
}

TEST_F(OffscreenWindow, FramePeriodAndClock) {
  auto platform = open(1);
  const std::int64_t period = platform->framePeriodMicros();
  EXPECT_GE(period, 1'000);
  EXPECT_LE(period, 50'000);
  const std::int64_t first = platform->nowMicros();
  EXPECT_GE(first, 0);
  EXPECT_LT(first, 60'000'000);  // counted from construction, not from boot
  EXPECT_GE(platform->nowMicros(), first);
  EXPECT_TRUE(platform->hasKeyboard());
}

TEST(SdlPlatform, UserDataFolderFollowsXdgDataHome) {
  const char* old = std::getenv("XDG_DATA_HOME");
  std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("norza95-sdl-test-" + std::to_string(getpid()));
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  setenv("XDG_DATA_HOME", base.c_str(), 1);

  auto platform = makeSdlPlatform(WindowOptions{});
  std::optional<std::filesystem::path> folder = platform->userDataFolder("norza", "norza95");
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(*folder, base / "norza" / "norza95");
  EXPECT_TRUE(std::filesystem::is_directory(*folder));

  if (saved) {
    setenv("XDG_DATA_HOME", saved->c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  std::filesystem::remove_all(base);
}

}  // namespace
