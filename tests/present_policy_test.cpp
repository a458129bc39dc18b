// When the runtime puts its picture on the window: once a key's answer is
// complete (the game is back to polling), never twice within a frame, and a
// busy game's pumps only for a change that has waited more than a frame. A
// window stand-in with a clock the test moves records every present.
#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "console/run_state.h"
#include "console/session.h"
#include "console/window_state.h"
#include "console_fixture.h"

using namespace console;

namespace {

constexpr std::int64_t kFrame = 16'667;

struct Shown {
  std::int64_t at;
  std::vector<std::uint32_t> picture;
};

class ClockedWindow final : public Platform {
 public:
  explicit ClockedWindow(std::vector<Shown>& shown) : shown_(shown) {}
  bool openWindow(const std::string&) override { return true; }
  void closeWindow() override {}
  void present(const std::uint32_t* pixels, const Caret&) override {
    shown_.push_back({now_, std::vector<std::uint32_t>(pixels, pixels + kScreenWidth * kScreenHeight)});
  }
  std::int64_t framePeriodMicros() const override { return kFrame; }
  bool pumpEvents(std::vector<std::uint8_t>&) override {
    now_ += statementCost;
    return true;
  }
  void idle(std::int64_t micros, std::int64_t) override { now_ += micros; }
  void sleep(std::int64_t micros) override {
    sleeps.push_back(micros);
    now_ += micros;
  }
  void waitForEvent(std::int64_t) override {}
  std::int64_t nowMicros() const override { return now_; }
  bool hasKeyboard() const override { return true; }
  bool hasFocus() const override { return false; }
  void beep() override {}
  void messageBox(const std::string&, const std::string&, MessageIcon) override {}
  std::optional<std::filesystem::path> userDataFolder(const std::string&, const std::string&) override {
    return std::nullopt;
  }

  std::int64_t statementCost = 0;  // real time each pump takes, as a busy game spends it
  std::vector<std::int64_t> sleeps;

 private:
  std::vector<Shown>& shown_;
  std::int64_t now_ = 1'000'000;
};

class PresentPolicy : public ::testing::Test {
 protected:
  void SetUp() override {
    test::testDataHome();
    SessionOptions options;
    options.clockSeconds = 36007;
    options.script = parseKeyScript("ab");
    auto platform = std::make_unique<ClockedWindow>(shown_);
    window_ = platform.get();
    ASSERT_TRUE(startUp(options, std::move(platform)));
  }
  void TearDown() override { shutdown(); }

  std::vector<std::uint32_t> screen() const { return picture(*run().window); }

  // No two presents within one frame.
  void expectOnePerFrame() {
    for (std::size_t i = 1; i < shown_.size(); ++i) {
      EXPECT_GE(shown_[i].at - shown_[i - 1].at, kFrame) << "presents " << i - 1 << " and " << i;
    }
  }

  std::vector<Shown> shown_;
  ClockedWindow* window_ = nullptr;
};

TEST_F(PresentPolicy, AKeysAnswerIsShownOnceAndComplete) {
  while (readKey(0).empty()) {
  }
  window_->idle(100'000, -1);  // the player thinks
  const std::size_t before = shown_.size();
  // The answer takes many statements, so the hook pumps many times in it,
  // and it starts on a cleared screen, as a new page does.
  window_->statementCost = 50;
  clearScreen(0, 0);
  for (int row = 0; row < 20; ++row) {
    locate(0, 10, row);
    printText(0, "answer to the key");
  }
  fillBox(0, 0, 340, 600, 380, 9);
  EXPECT_EQ(shown_.size(), before) << "the answer was shown half drawn";
  EXPECT_EQ(readKey(0), "b");
  readKey(0);  // back to waiting
  ASSERT_EQ(shown_.size(), before + 1);
  EXPECT_EQ(shown_.back().picture, screen());
  expectOnePerFrame();
}

TEST_F(PresentPolicy, ClearScreensAndPausesNeverShowTwiceInAFrame) {
  for (int i = 0; i < 6; ++i) {
    clearScreen(0, 0);
    locate(0, 0, i);
    printText(0, "page");
    pause(0);
    clearScreen(0, 0);
    pause(1);
  }
  expectOnePerFrame();
  EXPECT_GE(shown_.size(), 3u);
}

TEST_F(PresentPolicy, APauseShowsWhatWasDrawnWhenItsSlotComes) {
  window_->idle(100'000, -1);
  clearScreen(0, 0);  // shown: the slot is taken for a frame
  const std::size_t before = shown_.size();
  const std::int64_t start = window_->nowMicros();
  locate(0, 5, 5);
  printText(0, "message");
  window_->sleeps.clear();
  pause(100);
  ASSERT_EQ(shown_.size(), before + 1);
  EXPECT_EQ(shown_.back().picture, screen());
  EXPECT_GE(shown_.back().at - shown_[before - 1].at, kFrame);
  EXPECT_LT(shown_.back().at - start, kFrame + 1);
  // The pause lasts what it says, in all.
  std::int64_t slept = 0;
  for (std::int64_t s : window_->sleeps) slept += s;
  EXPECT_EQ(slept, 1'000'000);
  EXPECT_EQ(window_->nowMicros() - start, 1'000'000);
}

TEST_F(PresentPolicy, ABusyGameIsShownOnceItsChangeWaitedAFrame) {
  window_->idle(100'000, -1);
  window_->statementCost = 1'000;  // a millisecond a pump: a long computation
  clearScreen(0, 0);
  std::size_t before = shown_.size();
  locate(0, 0, 0);
  printText(0, "drawing");
  // Statements go on without a poll; within two frames and a pump the
  // change is on screen, not before it has waited a frame.
  const std::int64_t drawnAt = window_->nowMicros();
  while (shown_.size() == before && window_->nowMicros() - drawnAt < 3 * kFrame) spaces(0);
  ASSERT_EQ(shown_.size(), before + 1);
  EXPECT_GT(shown_.back().at - drawnAt, kFrame);
  EXPECT_LE(shown_.back().at - drawnAt, 2 * kFrame + 11 * 1'000);
  expectOnePerFrame();
}

}  // namespace
