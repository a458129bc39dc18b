// The platform with a real window: SDL2 video, a streaming texture scaled by
// whole pixels, key presses translated to the game's key codes, and empty
// polls paced against the steady clock.
//
// Waiting costs next to nothing: the X connection is read only when something
// has arrived on it (while the game is busy its socket is looked at every few
// milliseconds; while it waits, the wait is on that socket alone), a present
// uploads only the rows that changed, and at most one picture goes to the
// screen per refresh (repaints for expose and focus included).
#include <SDL_syswm.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>

#include "console/os.h"
#include "console/platform.h"
#include "console/sdl/platform_sdl_test_access.h"
#include "console/sdl/sdl_keys.h"
#include "console/sdl/sdl_library.h"
#include "console/sdl/sdl_renderer.h"
#include "console/sdl/x11_window.h"
#include "console/window_scale.h"

namespace console {

namespace {

// While the game is busy, the X connection is looked at at most this often
// unless SDL already holds events; a waiting game sleeps on its socket.
constexpr std::int64_t kEventReadInterval = 4'000;
// SDL itself is pumped at least this often, quiet connection or not: it
// hands on some events only some time after they came (a window's focus).
constexpr std::int64_t kSdlPumpInterval = 100'000;
// More keys than one pump hands on, the runtime's buffer (255) refuses.
constexpr std::size_t kKeysPerPump = 256;

int millisRoundedUp(std::int64_t micros) {
  if (micros <= 0) return 0;
  const std::int64_t ms = (micros + 999) / 1000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// Inverts what is under it when drawn in white: the caret stays visible over
// text and background alike. Not every renderer supports it (the software one
// does not); the caret is then plain white.
SDL_BlendMode invertingBlendMode(const SdlLibrary& sdl) {
  return sdl.ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD,
                                    SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
}

// Whether the renderer draws through an OpenGL that rasterises in software
// (Mesa's llvmpipe or softpipe, as on Xvfb and many virtual machines): there
// each frame costs milliseconds of CPU, against a plain copy for SDL's own
// software renderer.
bool openGlInSoftware(const SdlLibrary& sdl, SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (sdl.GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  if (!sdl.GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(sdl.GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  const char* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (std::strstr(name, software)) return true;
  }
  return false;
}

// The X connection's loss. Xlib's default answer to a broken connection is
// exit() from deep inside whatever call met it (or, past its handler, a
// spin in a wait for an event that never comes). Instead its handler only
// marks the display lost and returns, and the platform touches the window
// system no more; the run then ends as at a close, with its dumps. Once the
// window is being closed (the dumps are written by then), a loss ends the
// process at once: nothing that runs after it may wait on the dead display.
// Xlib is reached through the library SDL loaded (x11_window.h).
volatile std::sig_atomic_t xDisplayLost = 0;
volatile std::sig_atomic_t xClosing = 0;
volatile std::sig_atomic_t xOpening = 0;

constexpr char kDisplayLostLine[] = "norza95: the display went away; the run ended as at a close\n";

void leaveAfterLoss() {
  if (!xClosing) return;
  ssize_t ignored = ::write(STDERR_FILENO, kDisplayLostLine, sizeof kDisplayLostLine - 1);
  (void)ignored;
  ::_exit(1);
}

int onXIOError(void*) {
  xDisplayLost = 1;
  leaveAfterLoss();
  // Lost while the window opens, before the run began: nothing is written
  // yet, and nothing may run after this that could touch the display.
  if (xOpening) {
    ssize_t ignored = ::write(STDERR_FILENO, kDisplayLostLine, sizeof kDisplayLostLine - 1);
    (void)ignored;
    ::_exit(1);
  }
  return 0;
}

// The handler is in place before SDL opens its display, for a loss while
// the window opens.
void watchXOpening() { x11::setIOErrorHandler(onXIOError); }

void onXIOErrorExit(void*, void*) {
  xDisplayLost = 1;
  leaveAfterLoss();
  // Returning leaves the connection marked dead; every later Xlib call on it
  // returns at once.
}

// The window's X connection; no display where SDL is not on X11.
struct XConnection {
  void* display = nullptr;
  int fd = -1;
};

XConnection watchXConnection(const SdlLibrary& sdl, SDL_Window* window) {
  XConnection x;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl.GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return x;
  if (!x11::setIOErrorHandler(onXIOError)) return x;
  x.display = info.info.x11.display;
  x11::setIOErrorExitHandler(x.display, onXIOErrorExit);
  x.fd = x11::connectionNumber(x.display);
#else
  (void)sdl;
  (void)window;
#endif
  return x;
}

// Whether the server has closed the connection: a hang-up, or an end of
// file waiting behind whatever it sent last. Only peeks.
bool connectionClosed(int fd) {
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  char byte;
  return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

SDL_Renderer* createRenderer(const SdlLibrary& sdl, SDL_Window* window, bool* softwareGlStarted);

class SdlPlatform final : public Platform {
 public:
  SdlPlatform(const SdlLibrary& sdl, const WindowOptions& options)
      : sdl_(sdl), options_(options), start_(std::chrono::steady_clock::now()) {}

  ~SdlPlatform() override { closeWindow(); }

  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  bool openWindow(const std::string& title) override {
    if (window_) {
      sdl_.SetWindowTitle(window_, title.c_str());
      return true;
    }
    // SIGINT, SIGTERM and SIGHUP are the runtime's: they end the run as a
    // close does, in a window and headless alike.
    sdl_.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // No end-of-poll markers in the queue: the pump reads the queue itself and
    // tells SDL_HasEvents about real events only.
    sdl_.SetHint(SDL_HINT_POLL_SENTINEL, "0");
    // SDL opens a window on the first X screen whatever screen the display
    // names (the displays of every screen start at the same point, and the
    // first holds it). Without XRandR it knows the named screen alone, and
    // the window opens there, at the scale its desktop takes.
    if (xScreenOfDisplayName(std::getenv("DISPLAY")) > 0) sdl_.SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    xDisplayLost = 0;
    xClosing = 0;
    xOpening = 1;
    watchXOpening();
    if (sdl_.Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
      xOpening = 0;
      return false;
    }
    initialised_ = true;
    // An event another thread puts in SDL's queue ends a wait on the X
    // connection too, as it ends SDL's own wait.
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    sdl_.AddEventWatch(&SdlPlatform::wakeOnEvent, this);
    if (isFallbackDriver(sdl_.GetCurrentVideoDriver(), std::getenv("SDL_VIDEODRIVER"))) {
      closeWindow();
      return false;
    }

    sdl_.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    const int scale = options_.scale > 0 ? fittingScale(options_.scale) : desktopScale();
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // At the top-left corner of the screen, as the game has always opened.
    window_ = sdl_.CreateWindow(title.c_str(), 0, 0, kScreenWidth * scale, kScreenHeight * scale, flags);
    bool softwareGl = false;
    if (window_) renderer_ = createRenderer(sdl_, window_, &softwareGl);
    if (softwareGl) {
      // A software OpenGL was started to find it out: its threads (one or
      // more for each core) stay with the display connection. Video starts
      // again on a new one, with SDL's software renderer alone.
      if (renderer_) sdl_.DestroyRenderer(renderer_);
      sdl_.DestroyWindow(window_);
      renderer_ = nullptr;
      window_ = nullptr;
      sdl_.QuitSubSystem(SDL_INIT_VIDEO);
      if (sdl_.InitSubSystem(SDL_INIT_VIDEO) == 0) {
        window_ = sdl_.CreateWindow(title.c_str(), 0, 0, kScreenWidth * scale, kScreenHeight * scale, flags);
        if (window_) renderer_ = sdl_.CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      }
    }
    if (renderer_) {
      sdl_.RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
      sdl_.RenderSetIntegerScale(renderer_, SDL_TRUE);
      createTexture();
    }
    if (!texture_) {
      xOpening = 0;
      closeWindow();
      return false;
    }
    // One whole scale of the picture at least: never cropped while windowed.
    sdl_.SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
    sdl_.StopTextInput();
    setIcon();

    // The only blended drawing is the caret's; a renderer without the
    // inverting blend gets the caret's pixels inverted from the picture.
    invertingBlend_ = sdl_.SetRenderDrawBlendMode(renderer_, invertingBlendMode(sdl_)) == 0;
    if (!invertingBlend_) sdl_.SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    focus_ = (sdl_.GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    closed_ = false;
    havePicture_ = false;
    last_.clear();
    caret_ = Caret{};
    framePeriod_ = refreshPeriod();
    pacer_.start(nowMicros());
    lastEventRead_ = -kEventReadInterval;
    lastSdlPump_ = -kSdlPumpInterval;
    lastShown_ = -framePeriod_;
    // Black until the first picture, at the first pump unless a picture comes first.
    repaintPending_ = true;
    windowed_ = SDL_Rect{0, 0, kScreenWidth * scale, kScreenHeight * scale};
    // Until here a loss ends the process at once (the run has not begun);
    // from here on it ends the run as at a close.
    x_ = watchXConnection(sdl_, window_);
    if (x_.display) x11::limitKeyFlood(x_.display, kKeysPerPump);
    xOpening = 0;
    // Full screen is entered from the window as Alt+Enter enters it, so
    // there is a windowed size to go back to.
    if (options_.fullscreen) setFullscreen(true);
    return true;
  }

  void setIcon() {
    const int n = options_.iconSize;
    if (n <= 0 || options_.icon.size() != static_cast<std::size_t>(n) * n) return;
    SDL_Surface* surface =
        sdl_.CreateRGBSurfaceWithFormatFrom(options_.icon.data(), n, n, 32, n * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    sdl_.SetWindowIcon(window_, surface);
    sdl_.FreeSurface(surface);
  }

  void closeWindow() override {
    if (initialised_) sdl_.DelEventWatch(&SdlPlatform::wakeOnEvent, this);
    if (wakeFd_ >= 0) ::close(wakeFd_);
    wakeFd_ = -1;
    x11::unlimitKeyFlood(!lost());
    if (lost()) {
      // Nothing of it may be touched: the pointers are dropped.
      caretTexture_ = nullptr;
      texture_ = nullptr;
      renderer_ = nullptr;
      window_ = nullptr;
      initialised_ = false;
      focus_ = false;
      havePicture_ = false;
      return;
    }
    xClosing = initialised_ ? 1 : 0;
    if (audio_) sdl_.CloseAudioDevice(audio_);
    audio_ = 0;
    if (caretTexture_) sdl_.DestroyTexture(caretTexture_);
    if (texture_) sdl_.DestroyTexture(texture_);
    if (renderer_) sdl_.DestroyRenderer(renderer_);
    if (window_) sdl_.DestroyWindow(window_);
    caretTexture_ = nullptr;
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (initialised_) sdl_.Quit();
    initialised_ = false;
    xClosing = 0;
    x_ = XConnection{};
    focus_ = false;
    havePicture_ = false;
    repaintPending_ = false;
  }

  void present(const std::uint32_t* pixels, const Caret& caret) override {
    if (!texture_ || lost()) return;
    // Only the rows that differ from the picture shown go to the texture.
    const std::size_t rowBytes = kScreenWidth * sizeof(std::uint32_t);
    int first = 0, end = kScreenHeight;
    if (havePicture_ && last_.size() == static_cast<std::size_t>(kScreenWidth) * kScreenHeight) {
      auto same = [&](int row) {
        const std::size_t at = static_cast<std::size_t>(row) * kScreenWidth;
        return std::memcmp(pixels + at, last_.data() + at, rowBytes) == 0;
      };
      while (first < end && same(first)) ++first;
      while (end > first && same(end - 1)) --end;
      const bool caretSame = caret.shown == caret_.shown &&
                             (!caret.shown || (caret.x == caret_.x && caret.y == caret_.y &&
                                               caret.width == caret_.width && caret.height == caret_.height));
      // The same picture again: the screen already shows it.
      if (first == end && caretSame && !repaintPending_) return;
    } else {
      last_.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    }
    if (first < end) {
      const SDL_Rect rows{0, first, kScreenWidth, end - first};
      const std::size_t at = static_cast<std::size_t>(first) * kScreenWidth;
      sdl_.UpdateTexture(texture_, &rows, pixels + at, static_cast<int>(rowBytes));
      std::memcpy(last_.data() + at, pixels + at, rowBytes * static_cast<std::size_t>(end - first));
    }
    havePicture_ = true;
    caret_ = caret;
    show();
    lastPresentMicros_ = lastShown_;
    ++presentCount_;
  }

  std::int64_t framePeriodMicros() const override { return framePeriod_; }

  bool pumpEvents(std::vector<std::uint8_t>& keys) override {
    // Keys typed during a pause come first, in the order typed.
    keys.insert(keys.end(), heldKeys_.begin(), heldKeys_.end());
    heldKeys_.clear();
    if (closed_ || lost()) return false;
    if (!window_) return true;
    const std::int64_t now = nowMicros();
    pacer_.saw(now);
    if (sdl_.HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
      readEvents(keys);
    } else if (now - lastEventRead_ >= kEventReadInterval) {
      // Read only when the connection holds something (looking is one
      // system call, reading is several) or SDL's own time has come.
      if (now - lastSdlPump_ >= kSdlPumpInterval || xInputWaiting()) {
        readEvents(keys);
      } else {
        lastEventRead_ = now;
      }
    }
    showRepaintIfDue();
    return !closed_ && !lost();
  }

  // Whether the X connection has events for SDL: read already by Xlib, or
  // waiting on the socket. Without the connection's details: always.
  bool xInputWaiting() {
    if (x_.fd < 0) return true;
    // Xlib's queue, then what its connection holds (read without waiting):
    // events read along with a reply wait there, not on the socket.
    constexpr int kQueuedAfterReading = 1;
    return x11::eventsQueued(x_.display, kQueuedAfterReading) > 0;
  }

  // Waits up to ms for input: the X connection's socket alone, once SDL and
  // Xlib hold nothing; what arrives is moved into SDL's queue for the next
  // pump. (SDL's own wait reads the connection several times around it.)
  void waitForInput(int ms) {
    if (x_.fd < 0) {
      sdl_.WaitEventTimeout(nullptr, ms);
      // The wait has read the X connection as it ended.
      lastEventRead_ = lastSdlPump_ = nowMicros();
      return;
    }
    // Marked asleep before SDL's queue is looked at: an event put in it
    // after the look wakes the poll.
    sleeping_.store(true);
    // What was asked of the server goes out before the sleep; what came
    // before it (on the socket, or read already along with a reply) ends it
    // at once.
    constexpr int kQueuedAfterFlush = 2;
    if (sdl_.HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || x11::eventsQueued(x_.display, kQueuedAfterFlush) > 0) {
      sleeping_.store(false);
      if (!sdl_.HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) pumpIntoQueue();
      return;
    }
    pollfd p[2] = {{x_.fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const int ready = ::poll(p, wakeFd_ >= 0 ? 2 : 1, ms);
    sleeping_.store(false);
    if (wakeFd_ >= 0 && p[1].revents) {
      std::uint64_t count;
      ssize_t ignored = ::read(wakeFd_, &count, sizeof count);
      (void)ignored;
      // SDL calls its watches before it queues the event: give the other
      // thread the moment it needs to queue it.
      const std::int64_t until = nowMicros() + 2'000;
      while (!sdl_.HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) && nowMicros() < until) sched_yield();
    }
    if (ready > 0 && p[0].revents) {
      pumpIntoQueue();
    } else if (ready == 0) {
      // Nothing came: the connection is as if read now.
      lastEventRead_ = nowMicros();
    }
  }

  // Reads the X connection into SDL's queue, for the next pump to handle.
  void pumpIntoQueue() {
    pumpSdl();
    lastEventRead_ = lastSdlPump_ = nowMicros();
  }

  // SDL's pump. Key presses beyond what the runtime's buffer takes in one
  // pump were dropped as Xlib read them (x11::limitKeyFlood): they would be
  // refused with a beep anyway. Alt+Return presses dropped still count as
  // full-screen toggles.
  void pumpSdl() {
    sdl_.PumpEvents();
    if (!x_.display) return;
    const x11::DroppedKeys dropped = x11::startKeyPump();
    toggles_ += dropped.toggles;
    if (dropped.presses > dropped.toggles) beep();
  }

  // SDL's event watch: a wait on the X connection ends when another thread
  // queues an event.
  static int SDLCALL wakeOnEvent(void* self, SDL_Event*) {
    auto* platform = static_cast<SdlPlatform*>(self);
    if (platform->sleeping_.load() && platform->wakeFd_ >= 0) {
      const std::uint64_t one = 1;
      ssize_t ignored = ::write(platform->wakeFd_, &one, sizeof one);
      (void)ignored;
    }
    return 0;
  }

  // Reads the X connection into SDL's queue and drains it.
  void readEvents(std::vector<std::uint8_t>& keys) {
    pumpSdl();
    lastEventRead_ = lastSdlPump_ = nowMicros();
    handleEvents(keys);
  }

  // A repaint waits for a free frame slot like any picture.
  void showRepaintIfDue() {
    if (repaintPending_ && !closed_ && !lost() && texture_ && nowMicros() - lastShown_ >= framePeriod_) show();
  }

  // The moment a repaint held back for its frame slot may be made (-1: none).
  std::int64_t repaintDue() const { return repaintPending_ && texture_ ? lastShown_ + framePeriod_ : -1; }

  // Drains SDL's queue: key presses become key codes in keys; the window's
  // own events (close, expose, resize, focus, the full-screen toggle) are
  // handled here.
  void handleEvents(std::vector<std::uint8_t>& keys) {
    bool& repaint = repaintPending_;
    SDL_Event event;
    while (!lost() && sdl_.PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      switch (event.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_WINDOWEVENT: windowEvent(event.window, repaint); break;
        case SDL_KEYDOWN:
          if (!closed_) keyDown(event.key, keys);
          break;
        case SDL_RENDER_TARGETS_RESET: repaint = true; break;
        case SDL_RENDER_DEVICE_RESET:
          // The texture's contents are gone with the device: make it again
          // from the copy of the last picture.
          if (texture_) sdl_.DestroyTexture(texture_);
          if (caretTexture_) sdl_.DestroyTexture(caretTexture_);
          texture_ = nullptr;
          caretTexture_ = nullptr;
          createTexture();
          if (texture_ && havePicture_) {
            sdl_.UpdateTexture(texture_, nullptr, last_.data(), kScreenWidth * sizeof(std::uint32_t));
          }
          repaint = true;
          break;
        default: break;
      }
    }
    // The full-screen toggles of the events read, as one switch or none:
    // each switch may wait on the X server (without a window manager, a
    // tenth of a second), and a close read with them comes first.
    if (toggles_ % 2 == 1 && !closed_ && !lost()) {
      toggleFullscreen();
      ++fullscreenSwitches_;
    }
    toggles_ = 0;
  }

  bool closeRequested() const override { return closed_; }
  bool displayLost() const override { return lost_ || xDisplayLost; }

  void idle(std::int64_t micros, std::int64_t wakeBy) override {
    // Most polls need no wait, and the pacer knows without the clock.
    if (!lost_ && !xDisplayLost && pacer_.chargeUnclocked(micros)) return;
    if (lost()) return;
    const std::int64_t now = nowMicros();
    if (const std::int64_t due = repaintDue(); due >= 0 && (wakeBy < 0 || due < wakeBy)) {
      wakeBy = due;
    }
    // The pacer keeps what was not waited: later polls wait it off, a
    // short wait at a time. An end signal ends the run at the next pump:
    // no wait before it.
    const std::int64_t waitMs = IdlePacer::waitMillis(pacer_.charge(now, micros), now, wakeBy);
    if (waitMs <= 0 || os::endRequested()) return;
    const int ms = static_cast<int>(waitMs);
    // A null event only looks: an arriving key ends the wait and stays queued
    // for the next pumpEvents.
    if (window_) {
      waitForInput(ms);
    } else {
      sdl_.Delay(static_cast<Uint32>(ms));
    }
  }

  // The pause: the game's keys wait for the next pump, but the window keeps
  // answering its own events, and a close, a lost display or a signal ends
  // the wait within a slice.
  void sleep(std::int64_t micros) override {
    const std::int64_t start = nowMicros();
    const std::int64_t end = start + millisRoundedUp(micros) * std::int64_t{1000};
    constexpr int kSliceMs = 20;
    for (;;) {
      if (window_ && !closed_ && !lost()) {
        if (sdl_.HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || nowMicros() - lastSdlPump_ >= kSdlPumpInterval ||
            xInputWaiting()) {
          readEvents(heldKeys_);
          // No more than the runtime's buffer takes wait for the pump.
          if (heldKeys_.size() > kKeysPerPump) {
            heldKeys_.resize(kKeysPerPump);
            beep();
          }
        }
        showRepaintIfDue();
      }
      if (closed_ || lost() || os::endRequested()) {
        pacer_.slept(std::max<std::int64_t>(0, nowMicros() - start));
        return;
      }
      const std::int64_t left = end - nowMicros();
      if (left <= 0) break;
      const int ms = std::min(kSliceMs, millisRoundedUp(left));
      if (window_) {
        waitForInput(ms);
      } else {
        sdl_.Delay(static_cast<Uint32>(ms));
      }
    }
    pacer_.slept(micros);
  }

  void waitForEvent(std::int64_t timeoutMicros) override {
    if (lost()) return;
    const int ms = millisRoundedUp(timeoutMicros);
    if (window_) {
      waitForInput(ms);
    } else {
      sdl_.Delay(static_cast<Uint32>(ms));
    }
  }

  std::int64_t nowMicros() const override {
    // The steady clock itself: read for every empty poll, so no divisions.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
  }

  bool hasKeyboard() const override { return true; }
  bool hasFocus() const override { return focus_; }

  // A short tone through SDL audio (nothing when no audio device opens);
  // a flood of beeps plays as one.
  void beep() override {
    if (lost()) return;
    if (!audioTried_) {
      audioTried_ = true;
      if (sdl_.InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = 22050;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        audio_ = sdl_.OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (audio_) sdl_.PauseAudioDevice(audio_, 0);
      }
    }
    if (!audio_ || sdl_.GetQueuedAudioSize(audio_) > 0) return;
    constexpr int kRate = 22050, kSamples = kRate / 12;  // about 80 ms at 880 Hz
    std::vector<Sint16> tone(kSamples);
    for (int i = 0; i < kSamples; ++i) {
      const double fade = std::min(1.0, std::min(i, kSamples - i) / 200.0);
      tone[i] = static_cast<Sint16>(6000 * fade * std::sin(2 * M_PI * 880.0 * i / kRate));
    }
    if (sdl_.QueueAudio(audio_, tone.data(), static_cast<Uint32>(tone.size() * sizeof(Sint16))) == 0) {
      ++beeps_;
    }
  }

  void messageBox(const std::string& caption, const std::string& textUtf8, MessageIcon icon) override {
    const Uint32 flags = icon == MessageIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    if (sdl_.ShowSimpleMessageBox(flags, caption.c_str(), textUtf8.c_str(), window_) != 0) {
      std::fprintf(stderr, "%s: %s\n", caption.c_str(), textUtf8.c_str());
    }
  }

  // The XDG folder as the headless platform finds it (SDL's own would take
  // a relative XDG_DATA_HOME as it stands).
  std::optional<std::filesystem::path> userDataFolder(const std::string& organisation,
                                                      const std::string& product) override {
    return os::userDataFolder(organisation, product);
  }

  // For the test hooks.
  const SdlLibrary& library() const { return sdl_; }
  SDL_Window* window() const { return window_; }
  std::uint64_t beeps() const { return beeps_; }
  std::int64_t lastPresentMicros() const { return lastPresentMicros_; }
  std::uint64_t presentCount() const { return presentCount_; }
  std::uint64_t fullscreenSwitches() const { return fullscreenSwitches_; }
  std::string rendererName() const {
    SDL_RendererInfo info{};
    return renderer_ && sdl_.GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : "";
  }

  WindowPicture readBack() {
    WindowPicture picture;
    if (!texture_) return picture;
    float scaleX = 1, scaleY = 1;
    sdl_.RenderGetScale(renderer_, &scaleX, &scaleY);
    const int width = static_cast<int>(std::lround(kScreenWidth * scaleX));
    const int height = static_cast<int>(std::lround(kScreenHeight * scaleY));
    picture.pixels.resize(static_cast<std::size_t>(width) * height);
    render();
    const bool read = sdl_.RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, picture.pixels.data(),
                                            width * static_cast<int>(sizeof(std::uint32_t))) == 0;
    sdl_.RenderPresent(renderer_);
    if (!read) return WindowPicture{};
    for (std::uint32_t& p : picture.pixels) p &= 0x00FFFFFF;
    picture.width = width;
    picture.height = height;
    return picture;
  }

 private:
  // Whether the display is gone; looks at the connection itself at most
  // every 100 ms, so that a loss no Xlib call has met yet is seen too.
  bool lost() {
    if (lost_ || xDisplayLost) return lost_ = true;
    if (x_.fd < 0) return false;
    const std::int64_t now = nowMicros();
    if (now - lastConnectionCheck_ < 100'000) return false;
    lastConnectionCheck_ = now;
    if (connectionClosed(x_.fd)) lost_ = true;
    return lost_;
  }

  void createTexture() {
    texture_ =
        sdl_.CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  }

  // The largest comfortable scale on the display the window will open on.
  int desktopScale() const {
    SDL_Rect usable;
    if (sdl_.GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      return chooseScale(usable.w, usable.h);
    }
    SDL_DisplayMode mode;
    if (sdl_.GetDesktopDisplayMode(0, &mode) == 0) return chooseScale(mode.w, mode.h);
    return 1;
  }

  std::int64_t refreshPeriod() const {
    SDL_DisplayMode mode{};
    const int display = sdl_.GetWindowDisplayIndex(window_);
    if (display < 0 || sdl_.GetCurrentDisplayMode(display, &mode) != 0) {
      return framePeriodForRefreshRate(0);
    }
    return framePeriodForRefreshRate(mode.refresh_rate);
  }

  // Puts the last picture on the screen.
  void show() {
    render();
    sdl_.RenderPresent(renderer_);
    lastShown_ = nowMicros();
    repaintPending_ = false;
  }

  // The last picture from the texture, letterboxed in black, with the caret.
  void render() {
    sdl_.SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    sdl_.RenderClear(renderer_);
    if (havePicture_) sdl_.RenderCopy(renderer_, texture_, nullptr, nullptr);
    if (havePicture_ && caret_.shown && focus_) {
      SDL_Rect rect{caret_.x, caret_.y, caret_.width, caret_.height};
      const SDL_Rect screen{0, 0, kScreenWidth, kScreenHeight};
      SDL_Rect visible;
      if (sdl_.IntersectRect(&rect, &screen, &visible)) {
        if (invertingBlend_ || !drawInvertedCaret(visible)) {
          sdl_.SetRenderDrawColor(renderer_, 255, 255, 255, 255);
          sdl_.RenderFillRect(renderer_, &visible);
        }
      }
    }
  }

  // The caret as the inverting blend draws it: the picture's pixels under
  // it inverted, through a small texture of their own.
  bool drawInvertedCaret(const SDL_Rect& visible) {
    if (last_.size() != static_cast<std::size_t>(kScreenWidth) * kScreenHeight) return false;
    if (caretTexture_ && (caretTextureSize_.w < visible.w || caretTextureSize_.h < visible.h)) {
      sdl_.DestroyTexture(caretTexture_);
      caretTexture_ = nullptr;
    }
    if (!caretTexture_) {
      caretTexture_ =
          sdl_.CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, visible.w, visible.h);
      if (!caretTexture_) return false;
      caretTextureSize_ = SDL_Rect{0, 0, visible.w, visible.h};
    }
    std::vector<std::uint32_t> inverted(static_cast<std::size_t>(visible.w) * visible.h);
    for (int y = 0; y < visible.h; ++y) {
      for (int x = 0; x < visible.w; ++x) {
        const std::uint32_t under = last_[static_cast<std::size_t>(visible.y + y) * kScreenWidth + visible.x + x];
        inverted[static_cast<std::size_t>(y) * visible.w + x] = ~under & 0x00FFFFFF;
      }
    }
    const SDL_Rect part{0, 0, visible.w, visible.h};
    if (sdl_.UpdateTexture(caretTexture_, &part, inverted.data(),
                           visible.w * static_cast<int>(sizeof(std::uint32_t))) != 0) {
      return false;
    }
    return sdl_.RenderCopy(renderer_, caretTexture_, &part, &visible) == 0;
  }

  void windowEvent(const SDL_WindowEvent& event, bool& repaint) {
    switch (event.event) {
      case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        focus_ = true;
        repaint = true;
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        focus_ = false;
        repaint = true;
        break;
      case SDL_WINDOWEVENT_EXPOSED: repaint = true; break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        followRealSize();
        repaint = true;
        break;
      case SDL_WINDOWEVENT_MOVED:
        if (!fullscreen()) sdl_.GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        break;
      case SDL_WINDOWEVENT_DISPLAY_CHANGED: framePeriod_ = refreshPeriod(); break;
      default: break;
    }
  }

  void keyDown(const SDL_KeyboardEvent& event, std::vector<std::uint8_t>& keys) {
    const SDL_Keysym& key = event.keysym;
    if (isFullscreenToggle(key.sym, key.mod)) {
      if (!event.repeat) ++toggles_;
      return;
    }
    for (std::uint8_t code : translateKey(key.sym, key.mod, options_.keypadDigits)) {
      keys.push_back(code);
    }
  }

  bool fullscreen() const {
    return (sdl_.GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  }

  void toggleFullscreen() { setFullscreen(!fullscreen()); }

  void setFullscreen(bool on) {
    if (on == fullscreen()) return;
    if (on) {
      sdl_.GetWindowSize(window_, &windowed_.w, &windowed_.h);
      sdl_.GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    }
    sdl_.SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    followRealSize(!on);
    repaintPending_ = true;
  }

  // SDL draws for the size it believes the window has. With a window manager
  // that is the size the window gets. Without one, nobody carries out a
  // full-screen switch: the X window keeps its size while SDL believes the
  // display's, and the picture lands off centre and cut. Then the X window
  // is given the size SDL believes, the whole display or the windowed size
  // again; where even that fails, the window leaves full screen.
  void followRealSize(bool leftFullscreen = false) {
    if (!window_) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl_.GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void* display = info.info.x11.display;
    const unsigned long xWindow = info.info.x11.window;
    if (x11::hasWindowManager(display)) return;
    SDL_Rect want = windowed_;
    if (fullscreen()) {
      want = SDL_Rect{0, 0, 0, 0};
      sdl_.GetWindowSize(window_, &want.w, &want.h);
      SDL_Rect bounds;
      if (sdl_.GetDisplayBounds(std::max(0, sdl_.GetWindowDisplayIndex(window_)), &bounds) == 0) {
        want = bounds;
      }
    }
    int x = 0, y = 0, width = 0, height = 0;
    if (!x11::geometry(display, xWindow, x, y, width, height)) return;
    // A window resized by anyone else: SDL follows it by itself.
    if (!fullscreen() && !leftFullscreen) return;
    if (width == want.w && height == want.h) return;
    x11::moveResize(display, xWindow, want.x, want.y, want.w, want.h);
    if (x11::geometry(display, xWindow, x, y, width, height) && width == want.w && height == want.h) {
      return;
    }
    // Not even that: back to the window, whole.
    if (fullscreen()) sdl_.SetWindowFullscreen(window_, 0);
    x11::moveResize(display, xWindow, windowed_.x, windowed_.y, windowed_.w, windowed_.h);
  }

  // The scale asked for, lowered to what fits the desktop, with a word why.
  // The stand-in drivers without a display have no desktop to fit.
  int fittingScale(int requested) const {
    if (isFallbackDriver(sdl_.GetCurrentVideoDriver(), nullptr)) return requested;
    SDL_Rect usable{0, 0, 0, 0};
    if (sdl_.GetDisplayUsableBounds(0, &usable) != 0) {
      SDL_DisplayMode mode;
      if (sdl_.GetDesktopDisplayMode(0, &mode) == 0) usable = SDL_Rect{0, 0, mode.w, mode.h};
    }
    const int scale = clampScale(requested, usable.w, usable.h);
    if (scale < requested) {
      std::fprintf(stderr, "norza95: --scale=%d does not fit the %d x %d desktop; using --scale=%d\n", requested,
                   usable.w, usable.h, scale);
    }
    return scale;
  }

  const SdlLibrary& sdl_;
  WindowOptions options_;
  std::chrono::steady_clock::time_point start_;

  bool initialised_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool invertingBlend_ = false;          // the renderer draws the caret with the inverting blend
  SDL_Texture* caretTexture_ = nullptr;  // else the caret's inverted pixels go through this one
  SDL_Rect caretTextureSize_{0, 0, 0, 0};

  bool closed_ = false;  // the user closed the window; stays so
  bool lost_ = false;    // the display went away; stays so
  XConnection x_;
  std::int64_t lastConnectionCheck_ = 0;
  std::vector<std::uint8_t> heldKeys_;  // typed during a pause, for the next pump
  bool audioTried_ = false;
  SDL_AudioDeviceID audio_ = 0;
  std::uint64_t beeps_ = 0;
  SDL_Rect windowed_{0, 0, kScreenWidth, kScreenHeight};  // where the window was before full screen
  bool repaintPending_ = false;                           // the window needs the picture again (expose, focus, size)
  std::size_t toggles_ = 0;                               // Alt+Enter presses read and not yet acted on
  std::uint64_t fullscreenSwitches_ = 0;                  // switches made for them, for the tests
  std::int64_t lastShown_ = 0;                            // when a picture last went to the screen
  std::int64_t lastEventRead_ = 0;                        // when the X connection was last read or looked at
  std::int64_t lastSdlPump_ = 0;                          // when SDL's events were last pumped
  int wakeFd_ = -1;                                       // an eventfd that ends a wait on the X connection
  std::atomic<bool> sleeping_{false};                     // the main thread waits on the X connection
  bool focus_ = false;
  bool havePicture_ = false;
  Caret caret_;
  std::vector<std::uint32_t> last_;  // the picture in the texture: for the changed rows, and a device reset

  std::int64_t framePeriod_ = framePeriodForRefreshRate(0);
  IdlePacer pacer_;

  // When present last handed a picture to the renderer, and how many it has.
  std::int64_t lastPresentMicros_ = -1;
  std::uint64_t presentCount_ = 0;
};

}  // namespace

namespace {

bool assumeDirectRendering = false;  // for the tests: as if the server offered it

SDL_Renderer* createRenderer(const SdlLibrary& sdl, SDL_Window* window, bool* softwareGlStarted) {
  const char* askedFor = sdl.GetHint(SDL_HINT_RENDER_DRIVER);
  const bool chosen = askedFor && *askedFor;
  // Where the X server offers no direct rendering, OpenGL can only draw in
  // software: SDL's software renderer at once, without loading OpenGL at all.
  // (A software OpenGL, once started, keeps its threads and memory, a
  // thread for each core, until the display closes.)
  if (!chosen) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!assumeDirectRendering && sdl.GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
        !x11::directRenderingOffered(info.info.x11.display)) {
      sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      if (SDL_Renderer* renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)) return renderer;
    }
  }
  SDL_Renderer* renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  // The software renderer draws on a window surface of its own (framebuffer
  // acceleration off), not on a texture of that same OpenGL.
  if (renderer && !chosen && openGlInSoftware(sdl, renderer)) {
    if (softwareGlStarted) *softwareGlStarted = true;
    sdl.DestroyRenderer(renderer);
    sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  }
  if (!renderer) renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return renderer;
}

// The desktop platform where SDL could not be loaded: no window opens, as
// where SDL finds no display, and nothing else of it does anything.
class NoSdlPlatform final : public Platform {
 public:
  bool openWindow(const std::string&) override { return false; }
  void closeWindow() override {}
  void present(const std::uint32_t*, const Caret&) override {}
  std::int64_t framePeriodMicros() const override { return framePeriodForRefreshRate(0); }
  bool pumpEvents(std::vector<std::uint8_t>&) override { return true; }
  void idle(std::int64_t, std::int64_t) override {}
  void sleep(std::int64_t) override {}
  void waitForEvent(std::int64_t) override {}
  std::int64_t nowMicros() const override {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
  }
  bool hasKeyboard() const override { return true; }
  bool hasFocus() const override { return false; }
  void beep() override {}
  // SDL's message box failing without a display says the same on stderr.
  void messageBox(const std::string& caption, const std::string& textUtf8, MessageIcon) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), textUtf8.c_str());
  }
  std::optional<std::filesystem::path> userDataFolder(const std::string& organisation,
                                                      const std::string& product) override {
    return os::userDataFolder(organisation, product);
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::unique_ptr<Platform> platformOn(const SdlLibrary* sdl, const WindowOptions& options) {
  if (!sdl) return std::make_unique<NoSdlPlatform>();
  return std::make_unique<SdlPlatform>(*sdl, options);
}

SdlPlatform* sdlPlatform(Platform& platform) { return dynamic_cast<SdlPlatform*>(&platform); }

}  // namespace

SDL_Renderer* createRenderer(SDL_Window* window, bool* softwareGlStarted) {
  const SdlLibrary* sdl = sdlLibrary();
  return sdl ? createRenderer(*sdl, window, softwareGlStarted) : nullptr;
}

// SDL is loaded here, as the window is about to open, and not before.
std::unique_ptr<Platform> makeSdlPlatform(const WindowOptions& options) { return platformOn(sdlLibrary(), options); }

std::unique_ptr<Platform> makeDesktopPlatform(const WindowOptions& options) { return makeSdlPlatform(options); }

std::string desktopWindowProblem() { return sdlLibraryProblem(); }

std::unique_ptr<Platform> makeSdlPlatformForTest(const WindowOptions& options, const char* soname,
                                                 std::string& problem) {
  // A library loaded stays loaded: its table too, for the platforms made on it.
  static std::list<SdlLibrary> loaded;
  std::optional<SdlLibrary> sdl = loadSdlLibrary(soname, problem);
  if (!sdl) return platformOn(nullptr, options);
  loaded.push_back(*sdl);
  return platformOn(&loaded.back(), options);
}

WindowPicture readBackForTest(Platform& platform) {
  SdlPlatform* sdl = sdlPlatform(platform);
  return sdl ? sdl->readBack() : WindowPicture{};
}

bool isFullscreenForTest(Platform& platform) {
  SdlPlatform* sdl = sdlPlatform(platform);
  if (!sdl || !sdl->window()) return false;
  return (sdl->library().GetWindowFlags(sdl->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
         SDL_WINDOW_FULLSCREEN_DESKTOP;
}

unsigned long x11WindowForTest(Platform& platform) {
  SdlPlatform* sdl = sdlPlatform(platform);
  if (!sdl || !sdl->window()) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl->library().GetWindowWMInfo(sdl->window(), &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

std::int64_t lastPresentMicrosForTest(Platform& platform) {
  SdlPlatform* sdl = sdlPlatform(platform);
  return sdl ? sdl->lastPresentMicros() : -1;
}

std::uint64_t beepCountForTest(Platform& platform) {
  SdlPlatform* sdl = sdlPlatform(platform);
  return sdl ? sdl->beeps() : 0;
}

std::string rendererNameForTest(Platform& platform) {
  SdlPlatform* sdl = sdlPlatform(platform);
  return sdl ? sdl->rendererName() : "";
}

std::uint64_t presentCountForTest(Platform& platform) {
  SdlPlatform* sdl = sdlPlatform(platform);
  return sdl ? sdl->presentCount() : 0;
}

void assumeDirectRenderingForTest(bool assume) { assumeDirectRendering = assume; }

std::uint64_t fullscreenSwitchesForTest(Platform& platform) {
  SdlPlatform* sdl = sdlPlatform(platform);
  return sdl ? sdl->fullscreenSwitches() : 0;
}

void pushKeyDownForTest(std::int32_t keycode, std::uint16_t mod, bool repeat) {
  const SdlLibrary* sdl = sdlLibrary();
  if (!sdl) return;
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = keycode;
  event.key.keysym.scancode = sdl->GetScancodeFromKey(keycode);
  event.key.keysym.mod = mod;
  sdl->PushEvent(&event);
}

void pushQuitForTest() {
  const SdlLibrary* sdl = sdlLibrary();
  if (!sdl) return;
  SDL_Event event{};
  event.type = SDL_QUIT;
  sdl->PushEvent(&event);
}

void pushWindowEventForTest(Platform& platform, TestWindowEvent which) {
  const SdlLibrary* sdl = sdlLibrary();
  if (!sdl) return;
  SdlPlatform* window = sdlPlatform(platform);
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = window && window->window() ? sdl->GetWindowID(window->window()) : 0;
  switch (which) {
    case TestWindowEvent::FocusGained: event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
    case TestWindowEvent::FocusLost: event.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
    case TestWindowEvent::Close: event.window.event = SDL_WINDOWEVENT_CLOSE; break;
  }
  sdl->PushEvent(&event);
}

}  // namespace console
