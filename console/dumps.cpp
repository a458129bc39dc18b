// What a finished run leaves behind: the character screen as text, the
// window's picture as PNG, and the keys it read as a replayable key script.
#include "console/png.h"
#include "console/runtime.h"
#include "console/session.h"
#include "console/sjis.h"

namespace console {

std::string textDump() {
  std::string dump;
  if (!run().window) return dump;
  for (const TextRow& row : run().window->textLayer) {
    std::string bytes;
    for (std::size_t c = 0; c < row.size(); ++c) {
      const Cell& cell = row[c];
      if (cell.byteKind == 1 && c + 1 < row.size() && row[c + 1].byteKind == 2) {
        bytes += static_cast<char>(cell.character);
        bytes += static_cast<char>(row[++c].character);
      } else if (cell.byteKind == 0) {
        bytes += static_cast<char>(cell.character);
      } else {
        bytes += ' ';  // half of a character whose other half is gone
      }
    }
    std::string line = sjis::toUtf8(bytes);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    dump += line;
    dump += '\n';
  }
  return dump;
}

void writeScreenshot(const std::filesystem::path& file) {
  if (!run().window) return;
  writePng(file, picture(*run().window).data(), kScreenWidth, kScreenHeight);
}

std::uint32_t rndState() { return run().rndSeed; }

std::string recordedScript() {
  std::vector<ScriptStep> steps = run().feed.record;
  appendWaits(steps, run().feed.emptyPollsSinceKey);
  if (run().endReason == EndReason::WindowClosed) steps.push_back({ScriptStep::Kind::Close, 0});
  return formatKeyScript(steps);
}

}  // namespace console
