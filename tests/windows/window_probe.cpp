// Looks at norza95's window from another process, for the window test
// (tests/windows/window_test.sh):
//
//   window_probe find               waits (10 s at most) for the window and prints
//                                   "X Y CLIENT_W CLIENT_H TITLE": its outer corner,
//                                   its client area and its title
//   window_probe capture FILE.png   writes what the client area shows as PNG
//   window_probe compare CAPTURE.png SCREENSHOT.png
//                                   whether the capture is the screenshot at the
//                                   largest whole scale that fits, centred on black
//
// Exits 0 on success, 1 with a line on stderr otherwise.
#include <windows.h>
// windows.h first: the others build on its types.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "console/os/win32_text.h"
#include "console/png.h"

namespace {

constexpr wchar_t kWindowClass[] = L"norza95.window";

HWND findWindow() {
  for (int i = 0; i < 200; ++i) {
    HWND window = FindWindowW(kWindowClass, nullptr);
    if (window && IsWindowVisible(window)) return window;
    Sleep(50);
  }
  return nullptr;
}

int find() {
  HWND window = findWindow();
  if (!window) {
    std::fprintf(stderr, "window_probe: no norza95 window\n");
    return 1;
  }
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  wchar_t title[256] = L"";
  GetWindowTextW(window, title, 256);
  std::printf("%ld %ld %ld %ld %s\n", outer.left, outer.top, client.right, client.bottom,
              console::os::narrow(title).c_str());
  return 0;
}

int capture(const char* file) {
  HWND window = findWindow();
  if (!window) {
    std::fprintf(stderr, "window_probe: no norza95 window\n");
    return 1;
  }
  RECT client{};
  GetClientRect(window, &client);
  const int w = client.right, h = client.bottom;
  HDC dc = GetDC(window);
  HDC memory = CreateCompatibleDC(dc);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  GdiFlush();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  const auto* source = static_cast<const std::uint32_t*>(bits);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = source[i] & 0xFFFFFF;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, dc);
  console::writePng(file, pixels.data(), w, h);
  return 0;
}

int compare(const char* captureFile, const char* screenshotFile) {
  int cw = 0, ch = 0, sw = 0, sh = 0;
  const std::vector<std::uint32_t> shown = console::readPng(captureFile, cw, ch);
  const std::vector<std::uint32_t> shot = console::readPng(screenshotFile, sw, sh);
  const int scale = std::max(1, std::min(cw / sw, ch / sh));
  const int x0 = (cw - sw * scale) / 2, y0 = (ch - sh * scale) / 2;
  int wrong = 0;
  for (int y = 0; y < ch; ++y) {
    for (int x = 0; x < cw; ++x) {
      const bool inside = x >= x0 && y >= y0 && x < x0 + sw * scale && y < y0 + sh * scale;
      const std::uint32_t want = inside ? shot[static_cast<std::size_t>((y - y0) / scale) * sw + (x - x0) / scale] : 0;
      const std::uint32_t got = shown[static_cast<std::size_t>(y) * cw + x];
      if (got != want && wrong++ == 0) {
        std::fprintf(stderr, "window_probe: %s at (%d, %d) is %06x, not %06x (scale %d, %s)\n", captureFile, x, y, got,
                     want, scale, inside ? "picture" : "border");
      }
    }
  }
  if (wrong > 0) {
    std::fprintf(stderr, "window_probe: %d of %d pixels differ\n", wrong, cw * ch);
    return 1;
  }
  std::printf("%s: the screenshot at scale %d in a %d x %d client area\n", captureFile, scale, cw, ch);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  try {
    if (argc == 2 && std::string(argv[1]) == "find") return find();
    if (argc == 3 && std::string(argv[1]) == "capture") return capture(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "compare") return compare(argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "window_probe: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: window_probe find | capture FILE.png | compare CAPTURE.png SCREENSHOT.png\n");
  return 1;
}
