// Key scripts from arbitrary bytes: parseKeyScript throws KeyScriptError and
// nothing else, and what it accepts formats back to text that parses to the
// same steps (and formats to the same text again).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"

using console::ScriptStep;

namespace {

bool inRange(const ScriptStep& s) {
  switch (s.kind) {
    case ScriptStep::Kind::Key: return s.value >= 0 && s.value <= 255;
    case ScriptStep::Kind::Wait: return s.value >= 0 && s.value <= console::kMaxScriptWait;
    case ScriptStep::Kind::Time: return s.value >= 0 && s.value <= 86399;
    case ScriptStep::Kind::Close: return s.value >= 0 && s.value <= console::kMaxEndStatements;
    case ScriptStep::Kind::Break: return s.value >= 1 && s.value <= console::kMaxEndStatements;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptStep> steps;
  try {
    steps = console::parseKeyScript(text);
  } catch (const console::KeyScriptError& e) {
    FUZZ_CHECK(std::string_view(e.what()).rfind("key script: line ", 0) == 0);
    FUZZ_CHECK(std::string_view(e.what()).find('\n') == std::string_view::npos);
    return 0;
  } catch (...) {
    fuzz::broken("parseKeyScript threw something other than KeyScriptError", __FILE__, __LINE__);
  }
  for (const ScriptStep& s : steps) FUZZ_CHECK(inRange(s));
  // Every step costs at least one byte of script.
  FUZZ_CHECK(steps.size() <= size);

  std::string formatted;
  try {
    formatted = console::formatKeyScript(steps);
  } catch (...) {
    fuzz::broken("formatKeyScript rejected steps the parser accepted", __FILE__, __LINE__);
  }
  std::vector<ScriptStep> again;
  try {
    again = console::parseKeyScript(formatted);
  } catch (...) {
    fuzz::broken("the formatted script does not parse", __FILE__, __LINE__);
  }
  FUZZ_CHECK(again == steps);
  FUZZ_CHECK(console::formatKeyScript(again) == formatted);
  // What --record writes keeps no blank at a line's end.
  FUZZ_CHECK(formatted.find(" \n") == std::string::npos);
  FUZZ_CHECK(formatted.empty() || formatted.back() == '\n');
  return 0;
}
