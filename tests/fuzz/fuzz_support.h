// What the fuzz targets share: a headless runtime that is started once per
// process and restarted after the program ends, the invariant check that
// aborts, and the window's invariants.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "console/keyscript.h"
#include "console/os.h"
#include "console/runtime.h"
#include "console/session.h"
#include "console/sjis.h"

namespace fuzz {

[[noreturn]] inline void broken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : ::fuzz::broken(#condition, __FILE__, __LINE__))

// Error reports rewrite the runtime's error record in the per-user data
// folder: point it at a folder of this process, removed at exit.
inline void useScratchDataHome() {
  static std::string folder;
  if (!folder.empty()) return;
  char pattern[] = "/tmp/norza95-fuzz-XXXXXX";
  if (!::mkdtemp(pattern)) {
    std::perror("mkdtemp");
    std::abort();
  }
  folder = pattern;
  ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
}

// A fresh headless run with this key script. Without a script the key-wait
// after a report ends at once (the script is used up); every {wait} step
// left would be polled through first.
inline void startRuntime(const std::vector<console::ScriptStep>& script = {}) {
  useScratchDataHome();
  console::shutdown();
  console::SessionOptions options;
  options.programPath = "fuzz";
  options.script = script;
  options.clockSeconds = 0;
  if (!console::startUp(options, console::makeHeadlessPlatform())) {
    std::fprintf(stderr, "the headless runtime did not start\n");
    std::abort();
  }
  // The runtime's own fault report would take the fatal signals away from
  // the sanitizers and libFuzzer, which then write no crash input.
  console::os::removeFaultHandler();
}

// A running runtime whose program has not ended.
inline void ensureRuntime() {
  console::Run* r = console::runIfAny();
  if (!r || r->ended || r->inErrorReport || !r->windowOpen) startRuntime();
}

// The character grid as the printing code must leave it.
inline void checkWindow(const console::MainWindow& w) {
  FUZZ_CHECK(w.cursorColumn >= 0 && w.cursorColumn < console::kColumns);
  FUZZ_CHECK(w.cursorRow >= 0 && w.cursorRow < console::kRows);
  FUZZ_CHECK(w.pendingLeadByte == 0 || console::sjis::isLeadByte(w.pendingLeadByte));
  FUZZ_CHECK(console::textModeOf(static_cast<int>(w.textMode)) == w.textMode);
  FUZZ_CHECK(w.screenPixels.size() == static_cast<std::size_t>(console::kScreenWidth * console::kScreenHeight));
  FUZZ_CHECK(w.graphicsLayer.size() == w.screenPixels.size());
  for (const console::TextRow& row : w.textLayer) {
    for (int c = 0; c < console::kColumns; ++c) {
      using console::ByteKind;
      ByteKind kind = row[c].byteKind;
      FUZZ_CHECK(kind == ByteKind::Single || kind == ByteKind::Lead || kind == ByteKind::Trail);
      if (kind == ByteKind::Lead) FUZZ_CHECK(c + 1 < console::kColumns && row[c + 1].byteKind == ByteKind::Trail);
      if (kind == ByteKind::Trail) FUZZ_CHECK(c > 0 && row[c - 1].byteKind == ByteKind::Lead);
      FUZZ_CHECK(console::textModeOf(static_cast<int>(row[c].mode)) == row[c].mode);
    }
  }
}

inline void checkWindowIfAny() {
  console::Run* r = console::runIfAny();
  if (r && r->window) checkWindow(*r->window);
}

}  // namespace fuzz
