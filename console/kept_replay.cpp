// A continued game in a window: its record is replayed unseen, in virtual
// time, before the window shows the picture and takes the player's keys.
// The platform of the window stands behind a stand-in that, while the
// replay lasts, counts time instead of waiting, shows nothing and reads no
// events (keys typed meanwhile stay queued for after it).
#include "console/kept_replay.h"

#include "console/run_state.h"
#include "console/session.h"

namespace console {

namespace {

class ReplayPlatform final : public Platform, public ReplayControl {
 public:
  explicit ReplayPlatform(std::unique_ptr<Platform> inner) : inner_(std::move(inner)) {}

  void goLive() override {
    if (!replaying_) return;
    replaying_ = false;
    offset_ = virtual_ - inner_->nowMicros();
  }

  bool openWindow(const std::string& title) override {
    bool open = inner_->openWindow(title);
    virtual_ = inner_->nowMicros();
    return open;
  }
  void closeWindow() override { inner_->closeWindow(); }
  void present(const std::uint32_t* pixels, const Caret& caret) override {
    if (!replaying_) inner_->present(pixels, caret);
  }
  bool showsPictures() const override { return !replaying_ && inner_->showsPictures(); }
  std::int64_t framePeriodMicros() const override { return inner_->framePeriodMicros(); }
  bool pumpEvents(std::vector<std::uint8_t>& keys) override { return replaying_ || inner_->pumpEvents(keys); }
  void idle(std::int64_t micros, std::int64_t wakeBy) override {
    if (replaying_) {
      virtual_ += micros;
    } else {
      inner_->idle(micros, wakeBy < 0 ? wakeBy : wakeBy - offset_);
    }
  }
  void idleInWait(std::int64_t micros, std::int64_t wakeBy, std::int64_t quietAfter) override {
    if (replaying_) {
      virtual_ += micros;
    } else {
      inner_->idleInWait(micros, wakeBy < 0 ? wakeBy : wakeBy - offset_, quietAfter);
    }
  }
  void sleep(std::int64_t micros) override {
    if (replaying_) {
      virtual_ += micros;
    } else {
      inner_->sleep(micros);
    }
  }
  void waitForEvent(std::int64_t timeoutMicros) override {
    if (!replaying_) inner_->waitForEvent(timeoutMicros);
  }
  std::int64_t nowMicros() const override { return replaying_ ? virtual_ : inner_->nowMicros() + offset_; }
  bool onlyCountsTime() const override { return replaying_ || inner_->onlyCountsTime(); }
  bool hasKeyboard() const override { return inner_->hasKeyboard(); }
  bool hasFocus() const override { return inner_->hasFocus(); }
  void beep() override {
    if (!replaying_) inner_->beep();
  }
  void messageBox(const std::string& caption, const std::string& textUtf8, MessageIcon icon) override {
    inner_->messageBox(caption, textUtf8, icon);
  }
  bool closeRequested() const override { return inner_->closeRequested(); }
  bool displayLost() const override { return inner_->displayLost(); }
  std::optional<std::filesystem::path> userDataFolder(const std::string& organisation,
                                                      const std::string& product) override {
    return inner_->userDataFolder(organisation, product);
  }

 private:
  std::unique_ptr<Platform> inner_;
  bool replaying_ = true;
  std::int64_t virtual_ = 0;  // the time while replaying
  std::int64_t offset_ = 0;   // then: the inner platform's clock plus this
};

}  // namespace

std::unique_ptr<Platform> makeReplayPlatform(std::unique_ptr<Platform> inner, ReplayControl*& control) {
  auto platform = std::make_unique<ReplayPlatform>(std::move(inner));
  control = platform.get();
  return platform;
}

void endReplay(Run& r) {
  if (!r.replayControl) return;
  r.replayControl->goLive();
  r.replayControl = nullptr;
  // What the replay drew was never shown: all of it is shown now, and from
  // here on the window draws at once, as any window does.
  if (r.window) {
    drawHeldSteps(*r.window);
    if (r.platform->showsPictures()) r.window->held.holding = false;
    r.window->dirty = true;
  }
  r.lastPresentMicros = -1'000'000'000;
  r.dirtySinceMicros = -1;
}

std::string checkKeptRecord(const KeptRecordText& record, const std::string& version, void (*mainRoutine)()) {
  SessionOptions session;
  session.script = keptScript(record);
  session.clockSeconds = record.header.clockSeconds;
  session.kept = KeptGame{"", version, record.events, ""};
  if (!startUp(std::move(session), makeHeadlessPlatform())) return "no run could replay it";
  runProgram(mainRoutine);
  const Run& r = run();
  std::string problem = r.kept->problem();
  if (!problem.empty()) {
    // The first thing that went wrong says it.
  } else if (r.inErrorReport) {
    problem = "the game meets a runtime error in its replay";
  } else if (r.endReason != EndReason::ScriptEnded) {
    problem = "the game ends in its replay";
  } else if (r.kept->replaying()) {
    problem = "its keys run out early: the game waits for a key where the record says it read the clock";
  }
  shutdown();
  return problem;
}

}  // namespace console
