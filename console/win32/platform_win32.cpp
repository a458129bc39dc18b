// The platform with a real window on Windows: one overlapped window drawn
// with GDI, the 640 x 384 picture stretched by whole pixels (nearest pixel)
// and centred on black, key-down messages translated by the shared key
// rules, and empty polls paced against the steady clock.
//
// Waiting costs next to nothing: every wait is one MsgWaitForMultipleObjects
// that input or an end signal ends at once, a game that does nothing but
// poll waits a quarter of a second at a time, and the timer's resolution is
// raised only while short waits are being paced, and put back after a
// second without them.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: the others build on its types.
#include <imm.h>
#include <mmsystem.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/os.h"
#include "console/os/win32_end_signal.h"
#include "console/os/win32_text.h"
#include "console/platform.h"
#include "console/win32/platform_win32.h"
#include "console/win32/win32_keys.h"
#include "console/window_scale.h"

namespace console {

namespace {

constexpr wchar_t kWindowClass[] = L"norza95.window";
// The icon resource the program carries (dist/windows/norza95.rc).
constexpr int kIconResource = 1;
// While the game is busy, the message queue is looked at at most this often:
// every look is a call into the system (under Wine a round trip to its
// server), and a game waiting for a key polls thousands of times a second.
// A waiting game sleeps in MsgWaitForMultipleObjects, which input ends.
constexpr std::int64_t kQueueLookInterval = 4'000;
// Waits shorter than this are made with the timer at 1 ms: one tick of the
// system's default timer (15.6 ms) would about double them. The idle waits
// of a game waiting for a key are longer (the pacer's 30 ms and more) and
// keep the default: the pacer makes up for their ends coming late.
constexpr int kFineWaitMs = 16;
// The timer goes back to its default after this long without a fine wait.
constexpr std::int64_t kFineTimerHold = 1'000'000;

using os::widen;

int millisRoundedUp(std::int64_t micros) {
  if (micros <= 0) return 0;
  const std::int64_t ms = (micros + 999) / 1000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

class Win32Platform final : public Platform {
 public:
  explicit Win32Platform(const WindowOptions& options) : options_(options), start_(std::chrono::steady_clock::now()) {}

  ~Win32Platform() override {
    closeWindow();
    fineTimer(false);
  }

  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  bool openWindow(const std::string& title) override {
    if (window_) {
      SetWindowTextW(window_, widen(title).c_str());
      return true;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &Win32Platform::windowProcedure;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    if (!wc.hIcon) wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hIconSm =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

    const int scale = options_.scale > 0 ? fittingScale(options_.scale) : desktopScale();
    // At the top-left corner of the screen, with a client area of the
    // picture times the scale.
    RECT outer = outerRectFor(kScreenWidth * scale, kScreenHeight * scale, kWindowedStyle);
    window_ = CreateWindowExW(0, kWindowClass, widen(title).c_str(), kWindowedStyle, 0, 0, outer.right - outer.left,
                              outer.bottom - outer.top, nullptr, nullptr, instance, this);
    if (!window_) return false;
    // The window's position is its outer corner: the client area starts
    // where the frame ends, as on every desktop.
    SetWindowPos(window_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // No input method on the game's window: digits and letters reach it as
    // keys on a Japanese system too.
    ImmAssociateContext(window_, nullptr);
    closed_ = false;
    havePicture_ = false;
    caret_ = Caret{};
    framePeriod_ = refreshPeriod();
    pacer_.start(nowMicros());
    pixels_.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
    shown_ = pixels_;
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    SetForegroundWindow(window_);
    focus_ = GetFocus() == window_;
    if (options_.fullscreen) setFullscreen(true);
    return true;
  }

  void closeWindow() override {
    if (window_) {
      HWND w = window_;
      window_ = nullptr;
      DestroyWindow(w);
    }
    focus_ = false;
    havePicture_ = false;
  }

  void present(const std::uint32_t* pixels, const Caret& caret) override {
    if (!window_) return;
    std::memcpy(pixels_.data(), pixels, pixels_.size() * sizeof(std::uint32_t));
    caret_ = caret;
    havePicture_ = true;
    compose();
    HDC dc = GetDC(window_);
    if (dc) {
      draw(dc);
      ReleaseDC(window_, dc);
    }
    ValidateRect(window_, nullptr);
    lastPresentMicros_ = nowMicros();
    ++presentCount_;
  }

  std::int64_t framePeriodMicros() const override { return framePeriod_; }

  bool pumpEvents(std::vector<std::uint8_t>& keys) override {
    const std::size_t had = keys.size();
    // Keys typed during a pause come first, in the order typed.
    keys.insert(keys.end(), heldKeys_.begin(), heldKeys_.end());
    heldKeys_.clear();
    const std::int64_t now = nowMicros();
    pacer_.saw(now);
    relaxTimer(now);
    if (closed_) return false;
    if (!window_) return true;
    if (now - lastDrain_ >= kQueueLookInterval) drain(keys);
    // A key ends the wait it came in: what the game does with it is kept
    // back by no more than the usual lead, however long the wait's.
    if (keys.size() > had) pacer_.cutShort(now);
    return !closed_;
  }

  void idle(std::int64_t micros, std::int64_t wakeBy) override {
    // Most polls need no wait, and the pacer knows without the clock.
    if (pacer_.chargeUnclocked(micros)) return;
    const std::int64_t now = nowMicros();
    waitOff(pacer_.charge(now, micros), now, wakeBy);
  }

  // While more polls follow that do nothing but poll, they may run far
  // ahead of the clock: fewer and longer waits, every one a round trip to
  // the system. The last of them waits off the lead, so that what the game
  // does after them comes on time.
  void idleInWait(std::int64_t micros, std::int64_t wakeBy, std::int64_t quietAfter) override {
    const std::int64_t lead = IdlePacer::quietLead(quietAfter);
    if (pacer_.chargeUnclocked(micros, lead)) return;
    const std::int64_t now = nowMicros();
    waitOff(pacer_.charge(now, micros, lead, IdlePacer::kQuietMostAhead), now, wakeBy);
  }

  // The pause: the game's keys wait for the next pump, but the window keeps
  // answering its own messages, and a close or an end signal ends the wait
  // at once. The queue is looked at when the pause begins and when a wait
  // ends for a message, never after a wait that ran out.
  void sleep(std::int64_t micros) override {
    const std::int64_t start = nowMicros();
    const std::int64_t end = start + millisRoundedUp(micros) * std::int64_t{1000};
    bool look = true;
    for (;;) {
      if (look && window_ && !closed_) drain(heldKeys_);
      if (closed_ || os::endRequested()) {
        pacer_.slept(std::max<std::int64_t>(0, nowMicros() - start));
        return;
      }
      const std::int64_t left = end - nowMicros();
      if (left <= 0) break;
      look = waitForInput(millisRoundedUp(left)) != Woke::Timeout;
    }
    pacer_.slept(micros);
  }

  void waitForEvent(std::int64_t timeoutMicros) override { waitForInput(millisRoundedUp(timeoutMicros)); }

  std::int64_t nowMicros() const override {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
  }

  bool hasKeyboard() const override { return true; }
  bool hasFocus() const override { return focus_; }
  bool closeRequested() const override { return closed_; }

  // The system's default sound.
  void beep() override {
    if (MessageBeep(MB_OK)) ++beeps_;
  }

  void messageBox(const std::string& caption, const std::string& textUtf8, MessageIcon icon) override {
    const UINT type = MB_OK | MB_SETFOREGROUND | (icon == MessageIcon::Error ? MB_ICONERROR : MB_ICONWARNING);
    if (MessageBoxW(window_, widen(textUtf8).c_str(), widen(caption).c_str(), type) == 0) {
      std::fprintf(stderr, "%s: %s\n", caption.c_str(), textUtf8.c_str());
    }
  }

  std::optional<std::filesystem::path> userDataFolder(const std::string& organisation,
                                                      const std::string& product) override {
    return os::userDataFolder(organisation, product);
  }

  HWND window() const { return window_; }
  std::uint64_t beeps() const { return beeps_; }
  std::uint64_t presentCount() const { return presentCount_; }

 private:
  static constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;
  static constexpr DWORD kFullscreenStyle = WS_POPUP;

  static RECT outerRectFor(int clientW, int clientH, DWORD style) {
    RECT r{0, 0, clientW, clientH};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    return r;
  }

  // The usable desktop of the primary monitor (without the task bar).
  static RECT workArea() {
    RECT work{0, 0, 0, 0};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    const POINT origin{0, 0};
    if (GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info)) work = info.rcWork;
    return work;
  }

  // The largest comfortable scale on the desktop the window opens on.
  static int desktopScale() {
    const RECT work = workArea();
    return chooseScale(work.right - work.left, work.bottom - work.top);
  }

  // The scale asked for, lowered to what fits the desktop, with a word why.
  static int fittingScale(int requested) {
    const RECT work = workArea();
    const int w = work.right - work.left, h = work.bottom - work.top;
    const int scale = clampScale(requested, w, h);
    if (scale < requested) {
      std::fprintf(stderr, "norza95: --scale=%d does not fit the %d x %d desktop; using --scale=%d\n", requested, w, h,
                   scale);
    }
    return scale;
  }

  std::int64_t refreshPeriod() const {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY);
    if (GetMonitorInfoW(monitor, &info) && EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode) &&
        mode.dmDisplayFrequency > 1) {
      return framePeriodForRefreshRate(static_cast<int>(mode.dmDisplayFrequency));
    }
    return framePeriodForRefreshRate(0);
  }

  // The picture to show: the last one given, with the caret inverted over
  // it while the window has the focus.
  void compose() {
    shown_ = pixels_;
    if (!caret_.shown || !focus_) return;
    const int x0 = std::max(0, caret_.x), y0 = std::max(0, caret_.y);
    const int x1 = std::min(kScreenWidth, caret_.x + caret_.width);
    const int y1 = std::min(kScreenHeight, caret_.y + caret_.height);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        std::uint32_t& p = shown_[static_cast<std::size_t>(y) * kScreenWidth + x];
        p = ~p & 0x00FFFFFF;
      }
    }
  }

  // The largest whole scale of the picture in the client area, at least one,
  // centred; the rest is black.
  void draw(HDC dc) {
    RECT client{};
    GetClientRect(window_, &client);
    const int cw = client.right, ch = client.bottom;
    int scale = std::min(cw / kScreenWidth, ch / kScreenHeight);
    if (scale < 1) scale = 1;
    const int w = kScreenWidth * scale, h = kScreenHeight * scale;
    const int x = (cw - w) / 2, y = (ch - h) / 2;
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT bands[] = {{0, 0, cw, std::max(0, y)},
                          {0, y + h, cw, ch},
                          {0, std::max(0, y), std::max(0, x), y + h},
                          {x + w, std::max(0, y), cw, y + h}};
    for (const RECT& band : bands) {
      if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, black);
    }
    if (!havePicture_) {
      const RECT all{x, y, x + w, y + h};
      FillRect(dc, &all, black);
      return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kScreenWidth;
    info.bmiHeader.biHeight = -kScreenHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, x, y, w, h, 0, 0, kScreenWidth, kScreenHeight, shown_.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  }

  // Handles every message waiting for the thread; key presses go to keys.
  // Stops at a close or at the session's end, so that the run ends (and
  // writes what it must) before anything more is taken from the queue.
  void drain(std::vector<std::uint8_t>& keys) {
    lastDrain_ = nowMicros();
    keys_ = &keys;
    MSG msg;
    while (!closed_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        closed_ = true;
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    keys_ = nullptr;
  }

  enum class Woke { Message, EndSignal, Timeout };

  // The wait a charge asked for, ended by wakeBy (rounded down) or by input;
  // the pacer keeps what was not waited, and later polls wait it off.
  void waitOff(std::int64_t waitMs, std::int64_t now, std::int64_t wakeBy) {
    if (wakeBy >= 0) waitMs = std::min(waitMs, std::max<std::int64_t>(0, wakeBy - now) / 1'000);
    if (waitMs <= 0) return;
    waitForInput(waitMs > INT_MAX ? INT_MAX : static_cast<int>(waitMs));
  }

  // Waits up to ms, in one wait, for a message (input, a paint, a sent
  // message) or an end signal.
  Woke waitForInput(int ms) {
    if (closed_ || os::endRequested()) return Woke::EndSignal;
    if (ms <= 0) return Woke::Timeout;
    if (ms < kFineWaitMs) {
      fineTimer(true);
      lastFineWait_ = nowMicros();
    }
    HANDLE signal = os::endSignalEvent();
    const DWORD objects = signal ? 1 : 0;
    // Sent messages are handled inside the wait; posted ones end it and wait
    // for the next pump.
    const std::int64_t until = nowMicros() + std::int64_t{ms} * 1000;
    for (;;) {
      const int left = millisRoundedUp(until - nowMicros());
      if (left <= 0) break;
      const DWORD woke = MsgWaitForMultipleObjectsEx(objects, signal ? &signal : nullptr, static_cast<DWORD>(left),
                                                     QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      if (woke == WAIT_OBJECT_0 + objects) {
        // Something came: the next pump takes it at once.
        lastDrain_ = -kQueueLookInterval;
        return Woke::Message;
      }
      if (objects > 0 && woke == WAIT_OBJECT_0) {
        if (os::endRequested()) return Woke::EndSignal;
        // Set for a signal taken back since: the wait goes on.
        ResetEvent(signal);
        continue;
      }
      if (woke != WAIT_TIMEOUT) return Woke::Message;  // a failed wait: look at the queue
      break;
    }
    // Nothing came while it waited: the queue is as if looked at now.
    lastDrain_ = nowMicros();
    return Woke::Timeout;
  }

  void fineTimer(bool on) {
    if (on == fineTimer_) return;
    if (on) {
      fineTimer_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    } else {
      timeEndPeriod(1);
      fineTimer_ = false;
    }
  }

  void relaxTimer(std::int64_t now) {
    if (fineTimer_ && now - lastFineWait_ > kFineTimerHold) fineTimer(false);
  }

  void keyDown(WPARAM wParam, LPARAM lParam) {
    const unsigned vk = static_cast<unsigned>(wParam);
    const bool extended = (lParam & (1 << 24)) != 0;
    KeyMods mods;
    mods.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    mods.ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    mods.alt = (GetKeyState(VK_MENU) & 0x8000) != 0 || (lParam & (1 << 29)) != 0;
    mods.capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
    mods.numLock = (GetKeyState(VK_NUMLOCK) & 1) != 0;
    const KeyPress press = win32KeyPress(vk, extended, MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR), mods);
    if (togglesFullscreen(press)) {
      const bool repeat = (lParam & (1 << 30)) != 0;
      if (!repeat) setFullscreen(!fullscreen_);
      return;
    }
    if (!keys_) return;
    for (std::uint8_t code : keyCodesFor(press, options_.keypadDigits)) keys_->push_back(code);
  }

  // Borderless over the whole monitor the window is on, or back to the
  // window as it was.
  void setFullscreen(bool on) {
    if (on == fullscreen_ || !window_) return;
    if (on) {
      GetWindowRect(window_, &windowed_);
      MONITORINFO info{};
      info.cbSize = sizeof info;
      GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &info);
      const RECT m = info.rcMonitor;
      SetWindowLongPtrW(window_, GWL_STYLE, kFullscreenStyle | WS_VISIBLE);
      SetWindowPos(window_, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                   SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    } else {
      SetWindowLongPtrW(window_, GWL_STYLE, kWindowedStyle | WS_VISIBLE);
      SetWindowPos(window_, nullptr, windowed_.left, windowed_.top, windowed_.right - windowed_.left,
                   windowed_.bottom - windowed_.top, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    fullscreen_ = on;
    InvalidateRect(window_, nullptr, FALSE);
  }

  static LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      // A message's parameters are integers that carry pointers, as Win32 defines them.
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);  // NOLINT(performance-no-int-to-ptr)
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Platform*>(  // NOLINT(performance-no-int-to-ptr)
        GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handle(hwnd, message, wParam, lParam);
  }

  LRESULT handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_CLOSE:
        // The run ends as at a close; the window goes at shutdown, after the
        // dumps.
        closed_ = true;
        return 0;
      case WM_QUERYENDSESSION:
        // The session may end; the run ends now, before the session's end
        // is taken from the queue.
        closed_ = true;
        return TRUE;
      case WM_ENDSESSION:
        if (wParam) closed_ = true;
        return 0;
      case WM_DESTROY: return 0;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc) draw(dc);
        EndPaint(hwnd, &ps);
        return 0;
      }
      case WM_ERASEBKGND: return 1;  // draw paints every pixel
      case WM_SIZE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
      case WM_GETMINMAXINFO: {
        // One whole picture at least while windowed.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);  // NOLINT(performance-no-int-to-ptr)
        const RECT outer = outerRectFor(kScreenWidth, kScreenHeight, kWindowedStyle);
        limits->ptMinTrackSize.x = outer.right - outer.left;
        limits->ptMinTrackSize.y = outer.bottom - outer.top;
        return 0;
      }
      case WM_DPICHANGED: {
        // Per-monitor awareness: the system proposes the size for the new
        // monitor's scale factor, in pixels.
        const RECT* proposed = reinterpret_cast<const RECT*>(lParam);  // NOLINT(performance-no-int-to-ptr)
        SetWindowPos(hwnd, nullptr, proposed->left, proposed->top, proposed->right - proposed->left,
                     proposed->bottom - proposed->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_DISPLAYCHANGE:
        framePeriod_ = refreshPeriod();
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        focus_ = message == WM_SETFOCUS;
        compose();
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        // F10 opens no menu (it is a key like the others); Alt+F4 still
        // closes the window.
        if (message == WM_SYSKEYDOWN && wParam == VK_F4) break;
        keyDown(wParam, lParam);
        return 0;
      case WM_SYSCHAR:
        // Alt with a key gives the game nothing and the system no beep; Alt
        // with Space still opens the system menu.
        if (wParam == L' ') break;
        return 0;
      case WM_SYSCOMMAND:
        // Alt alone does not put the window in menu mode.
        if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == 0) return 0;
        break;
      case WM_CHAR:
      case WM_DEADCHAR:
      case WM_SYSDEADCHAR:
        // The key-down gave the code already.
        return 0;
      default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  WindowOptions options_;
  std::chrono::steady_clock::time_point start_;
  HWND window_ = nullptr;
  bool closed_ = false;  // the user closed the window (or the session ends); stays so
  bool focus_ = false;
  bool fullscreen_ = false;
  RECT windowed_{0, 0, 0, 0};  // where the window was before full screen
  bool havePicture_ = false;
  Caret caret_;
  std::vector<std::uint32_t> pixels_;          // the picture last given
  std::vector<std::uint32_t> shown_;           // ... with the caret over it
  std::vector<std::uint8_t> heldKeys_;         // typed during a pause, for the next pump
  std::vector<std::uint8_t>* keys_ = nullptr;  // where the window procedure puts key codes
  std::int64_t framePeriod_ = framePeriodForRefreshRate(0);
  IdlePacer pacer_;
  std::int64_t lastDrain_ = -kQueueLookInterval;  // when the queue was last drained
  bool fineTimer_ = false;
  std::int64_t lastFineWait_ = 0;
  std::int64_t lastPresentMicros_ = -1;
  std::uint64_t presentCount_ = 0;
  std::uint64_t beeps_ = 0;
};

}  // namespace

std::unique_ptr<Platform> makeWin32Platform(const WindowOptions& options) {
  return std::make_unique<Win32Platform>(options);
}

std::unique_ptr<Platform> makeDesktopPlatform(const WindowOptions& options) { return makeWin32Platform(options); }

// Win32 and GDI are the system's own: nothing to load.
std::string desktopWindowProblem() { return {}; }

}  // namespace console
