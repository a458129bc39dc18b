// The platform without a window: an in-memory screen and virtual time that
// advances only by what the runtime spends (pauses and empty polls).
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "console/os.h"
#include "console/platform.h"

namespace console {

namespace {

class HeadlessPlatform final : public Platform {
 public:
  bool openWindow(const std::string&) override { return true; }
  void closeWindow() override {}
  void present(const std::uint32_t*, const Caret&) override {}
  bool showsPictures() const override { return false; }
  std::int64_t framePeriodMicros() const override { return 16'667; }
  bool pumpEvents(std::vector<std::uint8_t>&) override { return true; }
  void idle(std::int64_t micros, std::int64_t) override { now_ += micros; }
  void sleep(std::int64_t micros) override { now_ += micros; }
  void waitForEvent(std::int64_t) override {}
  std::int64_t nowMicros() const override { return now_; }
  bool onlyCountsTime() const override { return true; }
  bool hasKeyboard() const override { return false; }
  bool hasFocus() const override { return false; }
  void beep() override {}

  void messageBox(const std::string& caption, const std::string& text, MessageIcon) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }

  // The same folder a desktop session uses.
  std::optional<std::filesystem::path> userDataFolder(const std::string& organisation,
                                                      const std::string& product) override {
    return os::userDataFolder(organisation, product);
  }

 private:
  std::int64_t now_ = 0;
};

}  // namespace

std::unique_ptr<Platform> makeHeadlessPlatform() { return std::make_unique<HeadlessPlatform>(); }

}  // namespace console
