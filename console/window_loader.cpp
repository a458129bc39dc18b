// The window's platform from its module, loaded when the first window opens:
// beside the program (a build tree), or where it is installed relative to
// the program's folder. Without it, a platform that opens no window says
// why.
#include <cstdio>
#include <filesystem>

#include "console/os.h"
#include "console/platform.h"
#include "console/window_module.h"

#ifndef NORZA_WINDOW_MODULE_INSTALLED
#define NORZA_WINDOW_MODULE_INSTALLED "../lib/norza95/norza95-window.so"
#endif

namespace console {

namespace {

// Where no window can open: start-up shows its failure message and the
// game does not run.
class NoWindowPlatform final : public Platform {
 public:
  bool openWindow(const std::string&) override { return false; }
  void closeWindow() override {}
  void present(const std::uint32_t*, const Caret&) override {}
  std::int64_t framePeriodMicros() const override { return 16'667; }
  bool pumpEvents(std::vector<std::uint8_t>&) override { return false; }
  void idle(std::int64_t, std::int64_t) override {}
  void sleep(std::int64_t) override {}
  void waitForEvent(std::int64_t) override {}
  std::int64_t nowMicros() const override { return 0; }
  bool hasKeyboard() const override { return false; }
  bool hasFocus() const override { return false; }
  void beep() override {}
  void messageBox(const std::string& caption, const std::string& text, MessageIcon) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }
  std::optional<std::filesystem::path> userDataFolder(const std::string& organisation,
                                                      const std::string& product) override {
    return os::userDataFolder(organisation, product);
  }
};

}  // namespace

std::unique_ptr<Platform> loadWindowPlatform(const WindowOptions& options, std::string& problem) {
  using Entry = Platform* (*)(const WindowOptions*);
  std::optional<std::filesystem::path> program = os::programFile();
  if (!program) {
    problem = "the program's own file is not known, and the window's module is found beside it";
    return std::make_unique<NoWindowPlatform>();
  }
  const std::filesystem::path folder = program->parent_path();
  std::string reason;
  for (const std::filesystem::path& module : {folder / "norza95-window.so", folder / NORZA_WINDOW_MODULE_INSTALLED}) {
    std::error_code error;
    if (!std::filesystem::exists(module, error)) continue;
    if (void* entry = os::loadModuleSymbol(module, kWindowModuleEntry, reason)) {
      return std::unique_ptr<Platform>(reinterpret_cast<Entry>(entry)(&options));
    }
    problem = reason;
    return std::make_unique<NoWindowPlatform>();
  }
  problem = "the window's module is missing (no " +
            (folder / NORZA_WINDOW_MODULE_INSTALLED).lexically_normal().string() + ")";
  return std::make_unique<NoWindowPlatform>();
}

}  // namespace console
