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
  const KeyFeed& feed = run().feed;
  KeyScriptWriter text = feed.recordText;
  for (const ScriptStep& step : feed.record) text.add(step);
  std::vector<ScriptStep> waits;
  appendWaits(waits, feed.emptyPollsSinceKey);
  for (const ScriptStep& step : waits) text.add(step);
  return text.take();
}

std::vector<ScriptStep> recordedSteps() {
  const KeyFeed& feed = run().feed;
  KeyScriptWriter text = feed.recordText;
  std::vector<ScriptStep> steps = parseKeyScript(text.take());
  steps.insert(steps.end(), feed.record.begin(), feed.record.end());
  return steps;
}

}  // namespace console
