// What a finished run leaves behind: the window's picture as PNG, and the
// keys it read as a replayable key script (written to their files by
// files.cpp). The character screen as text is text_dump.cpp's.

#include "console/png.h"
#include "console/runtime.h"
#include "console/session.h"

namespace console {

std::string screenshotPng() {
  if (!run().window) return "";
  return encodePng(picture(*run().window).data(), kScreenWidth, kScreenHeight);
}

std::uint32_t rndState() { return run().rndSeed; }

std::string recordedScript() {
  std::vector<ScriptStep> steps = run().feed.record;
  appendWaits(steps, run().feed.emptyPollsSinceKey);
  return formatKeyScript(steps);
}

}  // namespace console
