// The platform seam: the handful of things the runtime needs from the machine it
// runs on. One implementation opens a real window (SDL2, the only code that
// includes SDL); another keeps everything in memory with virtual time, for
// --headless runs, tests and benchmarks; the third draws on a web page's canvas
// (Emscripten builds only). Nothing above this interface knows which one it is
// talking to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace console {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 384;

// The text caret as the window should overlay it on the picture.
struct Caret {
  bool shown = false;
  int x = 0, y = 0, width = 2, height = 16;
};

enum class MessageIcon { Warning, Error };

// What the window needs from the command line; none of it changes the picture.
struct WindowOptions {
  int scale = 0;              // 0: the largest integer scale that fits the desktop
  bool fullscreen = false;    // desktop (borderless) full screen
  bool keypadDigits = false;  // keypad gives digits whatever NumLock says
  // The window's icon: iconSize x iconSize pixels of 0xAARRGGBB, or none.
  std::vector<std::uint32_t> icon;
  int iconSize = 0;
};

// The longest a report's key-wait waits for an event before it looks again.
inline constexpr std::int64_t kReportWaitMicros = 100'000;

class Platform {
 public:
  virtual ~Platform() = default;

  // Opens the window with the given title and a 640 x 384 client area. Returns
  // false when no window can be shown on this machine (no display).
  virtual bool openWindow(const std::string& title) = 0;
  // Destroys the window; later calls of present and pumpEvents do nothing.
  virtual void closeWindow() = 0;

  // Shows a 640 x 384 picture of 0x00RRGGBB pixels (row-major, top row first)
  // with the caret over it. The window keeps a copy for repainting on expose.
  virtual void present(const std::uint32_t* pixels, const Caret& caret) = 0;
  // Whether present shows the pixels it is given: false headless, where the
  // runtime need not draw the picture for it.
  virtual bool showsPictures() const { return true; }
  // The display's refresh period, the shortest gap between two presents.
  virtual std::int64_t framePeriodMicros() const = 0;

  // Drains the window's event queue without waiting. Key presses become
  // one-byte key codes appended to keys, in order. Returns false once the user
  // has closed the window.
  virtual bool pumpEvents(std::vector<std::uint8_t>& keys) = 0;

  // The game polled the keyboard and found nothing, which costs this many
  // microseconds of idle time: virtual time advances by exactly that; a real
  // window paces such polls against a steady clock and sleeps while it is
  // ahead, waking early when input arrives.
  // A wait it makes ends by wakeBy (on the nowMicros clock; -1: no limit), the
  // moment a held-back picture may be presented.
  virtual void idle(std::int64_t micros, std::int64_t wakeBy) = 0;
  // The same for an empty poll of a wait that the game says goes on for
  // quietAfter more polls doing nothing but poll (-1: until a key comes; 0:
  // none, or not known): a real window may then let its polls run further
  // ahead of the clock and wait longer at a time, as long as the last of
  // them has waited off the lead. By default, idle.
  virtual void idleInWait(std::int64_t micros, std::int64_t wakeBy, std::int64_t quietAfter) {
    (void)quietAfter;
    idle(micros, wakeBy);
  }
  // Blocks for this long (the runtime's pause). The game's keys stay queued
  // for the next pumpEvents, but the window still answers its own events; a
  // close, a lost display or os::endRequested() ends the wait early.
  virtual void sleep(std::int64_t micros) = 0;
  // Blocks until an event is waiting or the timeout passes (key-waits of
  // error reports). The timeout is kReportWaitMicros unless a picture is due
  // sooner: then it ends when the picture may be shown.
  virtual void waitForEvent(std::int64_t timeoutMicros) = 0;
  // Microseconds since start-up on a steady clock (virtual time when headless).
  virtual std::int64_t nowMicros() const = 0;
  // Whether idle only adds to a virtual clock (idle(a) then idle(b) is
  // idle(a + b)) and pumpEvents never finds anything: then the runtime may
  // count a wait's empty polls together and give their time in one idle.
  virtual bool onlyCountsTime() const { return false; }

  // Whether a person can type: false headless, where keys come only from the
  // key script and the run ends when the script is used up.
  virtual bool hasKeyboard() const = 0;
  virtual bool hasFocus() const = 0;
  virtual void beep() = 0;
  // A modal message box; headless (or without a display) it goes to stderr.
  virtual void messageBox(const std::string& caption, const std::string& textUtf8, MessageIcon icon) = 0;
  // The user closed the window (seen by pumpEvents or during a sleep).
  virtual bool closeRequested() const { return false; }
  // The window system went away (the X server died, a remote display
  // dropped): from then on nothing touches it, every call returns at once.
  virtual bool displayLost() const { return false; }
  // The per-user folder for the runtime's own records, created if needed.
  virtual std::optional<std::filesystem::path> userDataFolder(const std::string& organisation,
                                                              const std::string& product) = 0;
};

std::unique_ptr<Platform> makeHeadlessPlatform();
std::unique_ptr<Platform> makeSdlPlatform(const WindowOptions& options);
// The window of a desktop build: SDL's on Linux, the Win32 window on Windows.
std::unique_ptr<Platform> makeDesktopPlatform(const WindowOptions& options);
// Why a desktop platform made here can open no window whatever the display:
// the window's library could not be loaded (its name and the loader's
// reason). "" when nothing is known.
std::string desktopWindowProblem();
// In the web build only: the canvas of the page (web/platform_web.cpp).
std::unique_ptr<Platform> makeWebPlatform(const WindowOptions& options);

}  // namespace console
