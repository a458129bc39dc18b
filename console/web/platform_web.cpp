// The platform in a web page (Emscripten): the picture on an HTML canvas, key
// presses from the canvas's keydown events, and the blocking waits of the
// runtime as real sleeps that hand the thread back to the browser (Asyncify
// unwinds the game's stack into the event loop and winds it back when the
// timer fires). The page around the canvas (index.html) does the layout: the
// scale, the caret's overlay, the status line; this file tells it what
// happens through the hooks on its Module object.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <system_error>

#include "console/os.h"
#include "console/platform.h"
#include "console/web/web_keys.h"
#include "console/window_scale.h"

// ---- the page's side -----------------------------------------------------------

// The JavaScript bodies below are not C++ and keep their own layout:
// clang-format would split === and !== into two tokens.
// clang-format off
// Sizes the canvas and lets the page lay it out (scale 0: the largest whole
// scale that fits the viewport).
EM_JS(void, norza_web_open, (const char* title, int scale), {
  document.title = UTF8ToString(title);
  var canvas = document.getElementById('screen');
  if (!canvas) return;
  canvas.width = 640;
  canvas.height = 384;
  Module.norzaContext = canvas.getContext('2d', {alpha: false});
  if (Module.page && Module.page.windowOpened) Module.page.windowOpened(scale);
});

EM_JS(void, norza_web_close, (), {
  Module.norzaContext = null;
  if (Module.page && Module.page.windowClosed) Module.page.windowClosed();
});

// rgba: 640 x 384 pixels of four bytes in canvas order.
EM_JS(void, norza_web_present, (const unsigned char* rgba, int caretShown, int x, int y, int w, int h), {
  var context = Module.norzaContext;
  if (!context) return;
  var data = new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 384 * 4);
  context.putImageData(new ImageData(data, 640, 384), 0, 0);
  var page = Module.page;
  if (page) {
    page.presents = (page.presents || 0) + 1;
    if (page.showCaret) page.showCaret(caretShown !== 0, x, y, w, h);
  }
});

EM_JS(int, norza_web_has_focus, (), {
  var canvas = document.getElementById('screen');
  return canvas && document.activeElement === canvas && document.hasFocus() ? 1 : 0;
});

// Whether the last wait for input had a picture held back (the page's test
// looks at it to know the canvas shows what the game drew).
EM_JS(void, norza_web_held_back, (int heldBack), {
  if (Module.page) Module.page.heldBack = heldBack !== 0;
});

// Sleeps ms milliseconds, or less when input arrives (interruptible != 0).
EM_ASYNC_JS(void, norza_web_wait, (int ms, int interruptible), {
  await new Promise(function(resolve) {
    var timer = 0;
    function done() {
      clearTimeout(timer);
      if (Module.norzaWake === done) Module.norzaWake = null;
      resolve();
    }
    timer = setTimeout(done, ms);
    if (interruptible) Module.norzaWake = done;
  });
});

// Ends an interruptible wait; its continuation runs after the event handler
// that calls this has returned.
EM_JS(void, norza_web_wake, (), {
  var wake = Module.norzaWake;
  if (wake) wake();
});

// The game waits in the key-wait of an error or break report.
EM_JS(void, norza_web_in_report, (), {
  if (Module.page) Module.page.inReport = true;
});

// The page's setting: the keypad gives digits whatever NumLock says.
EM_JS(int, norza_web_keypad_digits, (), {
  return Module.page && Module.page.keypadDigits ? 1 : 0;
});

EM_JS(void, norza_web_toggle_fullscreen, (), {
  if (Module.page && Module.page.toggleFullscreen) Module.page.toggleFullscreen();
});

EM_JS(void, norza_web_beep, (), {
  try {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    var audio = Module.norzaAudio || (Module.norzaAudio = new Context());
    var tone = audio.createOscillator();
    var gain = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = 880;
    gain.gain.value = 0.05;
    tone.connect(gain);
    gain.connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.08);
  } catch (e) {
  }
});

EM_JS(void, norza_web_message, (const char* caption, const char* text, int error), {
  var c = UTF8ToString(caption), t = UTF8ToString(text);
  console.error(c + ': ' + t);
  if (Module.page && Module.page.message) Module.page.message(c, t, error !== 0);
});

// The folder of the runtime's records lives in memory and is mirrored to the
// browser's localStorage, one entry per file ("norza95:" and the path): the
// files found there are put back at start-up, and every file renamed into
// place (how the records are written) or removed is saved or dropped there.
EM_JS(void, norza_web_mirror_folder, (const char* folderName), {
  var folder = UTF8ToString(folderName);
  var prefix = 'norza95:';
  var storage = null;
  try {
    storage = window.localStorage;
  } catch (e) {
  }
  if (!storage) return;
  var inside = function(path) { return path.indexOf(folder + '/') === 0; };
  if (!Module.norzaMirrored) {
    Module.norzaMirrored = {};
    var rename = FS.rename, unlink = FS.unlink;
    FS.rename = function(from, to) {
      rename(from, to);
      if (!Module.norzaMirrored[folder] || !inside(to)) return;
      try {
        storage.setItem(prefix + to, FS.readFile(to, {encoding: 'utf8'}));
        if (inside(from)) storage.removeItem(prefix + from);
      } catch (e) {
      }
    };
    FS.unlink = function(path) {
      unlink(path);
      if (!Module.norzaMirrored[folder] || !inside(path)) return;
      try {
        storage.removeItem(prefix + path);
      } catch (e) {
      }
    };
  }
  if (Module.norzaMirrored[folder]) return;
  Module.norzaMirrored[folder] = true;
  try {
    for (var i = 0; i < storage.length; ++i) {
      var key = storage.key(i);
      if (key.indexOf(prefix) !== 0) continue;
      var path = key.substring(prefix.length);
      if (!inside(path)) continue;
      FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
      FS.writeFile(path, storage.getItem(key));
    }
  } catch (e) {
  }
});
// clang-format on

namespace console {

namespace {

constexpr const char* kCanvas = "#screen";
// The shortest wait of an idle game, in milliseconds: about ten wake-ups a
// second, each running some 500 empty polls.
constexpr std::int64_t kShortestWaitMs = 100;
constexpr int kPollsPerClockRead = 32;

int millisRoundedUp(std::int64_t micros) {
  if (micros <= 0) return 0;
  const std::int64_t ms = (micros + 999) / 1000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

class WebPlatform final : public Platform {
 public:
  explicit WebPlatform(const WindowOptions& options)
      : options_(options), start_(emscripten_get_now()), rgba_(kScreenWidth * kScreenHeight * 4) {}

  ~WebPlatform() override { closeWindow(); }

  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  bool openWindow(const std::string& title) override {
    norza_web_open(title.c_str(), options_.scale);
    if (!open_) {
      if (emscripten_set_keydown_callback(kCanvas, this, true, &WebPlatform::onKeyDown) != EMSCRIPTEN_RESULT_SUCCESS) {
        return false;
      }
      emscripten_set_focus_callback(kCanvas, this, true, &WebPlatform::onFocus);
      emscripten_set_blur_callback(kCanvas, this, true, &WebPlatform::onFocus);
    }
    open_ = true;
    focus_ = norza_web_has_focus() != 0;
    pending_.clear();
    pacer_.start(nowMicros());
    // Black until the first picture.
    std::fill(rgba_.begin(), rgba_.end(), 0);
    for (std::size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 255;
    norza_web_present(rgba_.data(), 0, 0, 0, 0, 0);
    return true;
  }

  void closeWindow() override {
    if (!open_) return;
    emscripten_set_keydown_callback(kCanvas, nullptr, true, nullptr);
    emscripten_set_focus_callback(kCanvas, nullptr, true, nullptr);
    emscripten_set_blur_callback(kCanvas, nullptr, true, nullptr);
    open_ = false;
    focus_ = false;
    norza_web_close();
  }

  void present(const std::uint32_t* pixels, const Caret& caret) override {
    if (!open_) return;
    // 0x00RRGGBB to the canvas's bytes R, G, B, A.
    unsigned char* out = rgba_.data();
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
      const std::uint32_t p = pixels[i];
      out[0] = static_cast<unsigned char>(p >> 16);
      out[1] = static_cast<unsigned char>(p >> 8);
      out[2] = static_cast<unsigned char>(p);
      out[3] = 255;
      out += 4;
    }
    caret_ = caret;
    norza_web_present(rgba_.data(), caret.shown && focus_, caret.x, caret.y, caret.width, caret.height);
  }

  std::int64_t framePeriodMicros() const override { return framePeriodForRefreshRate(0); }

  bool pumpEvents(std::vector<std::uint8_t>& keys) override {
    keys.insert(keys.end(), pending_.begin(), pending_.end());
    pending_.clear();
    // A page is never closed under the game: leaving it ends everything.
    return true;
  }

  void idle(std::int64_t micros, std::int64_t wakeBy) override {
    // Reading the browser's clock costs more than the rest of a poll: a
    // burst of polls reads it every kPollsPerClockRead polls, and before it
    // waits, so a poll's charge meets a clock at most some microseconds old.
    const bool heldBack = wakeBy >= 0;
    bool fresh = heldBack || ++pollsSinceClock_ >= kPollsPerClockRead;
    if (fresh) {
      lastNow_ = nowMicros();
      pollsSinceClock_ = 0;
    }
    std::int64_t waitMs = pacer_.charge(lastNow_, micros);
    if (heldBack) {
      // A picture waits for its frame: wake for it.
      waitMs = std::min(waitMs, std::max<std::int64_t>(0, wakeBy - lastNow_) / 1'000);
    } else if (waitMs < kShortestWaitMs) {
      // Every wake-up of a page costs the browser far more than a poll, so
      // the polls run in bursts between waits of at least this long; the
      // pacer keeps their average cost, and a key ends a wait at once.
      waitMs = 0;
    } else if (!fresh) {
      lastNow_ = nowMicros();
      pollsSinceClock_ = 0;
      waitMs = std::max<std::int64_t>(0, pacer_.paced() - lastNow_) / 1'000;
    }
    if (heldBack != heldBack_) {
      heldBack_ = heldBack;
      norza_web_held_back(heldBack ? 1 : 0);
    }
    if (waitMs <= 0) return;
    // Input that arrived since the last pump ends the wait before it starts.
    if (!pending_.empty()) return;
    norza_web_wait(waitMs > INT_MAX ? INT_MAX : static_cast<int>(waitMs), 1);
  }

  void sleep(std::int64_t micros) override {
    // A pause handles no input, but the browser gets the thread: the page
    // stays alive, and keys typed meanwhile wait in pending_.
    norza_web_wait(millisRoundedUp(micros), 0);
    pacer_.slept(micros);
  }

  void waitForEvent(std::int64_t timeoutMicros) override {
    // Settled in the report once a wait is not cut short for a picture due.
    if (!inReport_ && timeoutMicros >= kReportWaitMicros) {
      inReport_ = true;
      norza_web_in_report();
    }
    if (!pending_.empty()) return;
    norza_web_wait(millisRoundedUp(timeoutMicros), 1);
  }

  std::int64_t nowMicros() const override {
    return static_cast<std::int64_t>((emscripten_get_now() - start_) * 1'000.0);
  }

  bool hasKeyboard() const override { return true; }
  bool hasFocus() const override { return focus_; }
  void beep() override { norza_web_beep(); }

  void messageBox(const std::string& caption, const std::string& textUtf8, MessageIcon icon) override {
    norza_web_message(caption.c_str(), textUtf8.c_str(), icon == MessageIcon::Error ? 1 : 0);
  }

  std::optional<std::filesystem::path> userDataFolder(const std::string& organisation,
                                                      const std::string& product) override {
    std::optional<std::filesystem::path> folder = os::userDataFolder(organisation, product);
    if (folder) norza_web_mirror_folder(folder->c_str());
    return folder;
  }

 private:
  static EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void* data) {
    auto* self = static_cast<WebPlatform*>(data);
    WebKeyEvent key{event->key,           event->code,        event->ctrlKey != 0,
                    event->shiftKey != 0, event->altKey != 0, event->metaKey != 0};
    const bool keypadDigits = self->options_.keypadDigits || norza_web_keypad_digits() != 0;
    WebKeyResult result = translateWebKey(key, keypadDigits);
    if (result.fullscreenToggle && !event->repeat) norza_web_toggle_fullscreen();
    if (!result.codes.empty()) {
      self->pending_.insert(self->pending_.end(), result.codes.begin(), result.codes.end());
      norza_web_wake();
    }
    return result.taken ? EM_TRUE : EM_FALSE;
  }

  static EM_BOOL onFocus(int type, const EmscriptenFocusEvent*, void* data) {
    auto* self = static_cast<WebPlatform*>(data);
    const bool focus = type == EMSCRIPTEN_EVENT_FOCUS;
    if (focus != self->focus_) {
      self->focus_ = focus;
      // The caret shows only while the canvas has the focus.
      const Caret& c = self->caret_;
      if (self->open_) {
        norza_web_present(self->rgba_.data(), c.shown && focus, c.x, c.y, c.width, c.height);
      }
    }
    return EM_FALSE;
  }

  WindowOptions options_;
  double start_;
  bool open_ = false;
  bool focus_ = false;
  bool heldBack_ = false;
  bool inReport_ = false;
  int pollsSinceClock_ = 0;
  std::int64_t lastNow_ = 0;
  Caret caret_;
  std::vector<unsigned char> rgba_;    // the last picture, in the canvas's byte order
  std::vector<std::uint8_t> pending_;  // key codes typed since the last pump
  // Its polls run ahead by a shortest wait before they wait.
  IdlePacer pacer_{2 * kShortestWaitMs * 1'000};
};

}  // namespace

std::unique_ptr<Platform> makeWebPlatform(const WindowOptions& options) {
  return std::make_unique<WebPlatform>(options);
}

}  // namespace console
