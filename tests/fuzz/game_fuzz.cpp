// The whole program, headless, driven by a key script made from the input:
// the game's tables are checked at every keyboard poll, and the run's record
// must replay to the same tables, screen and end.
//
// The input's first byte sets the clock (and so the first map); every other
// byte is one step of the script:
//   0x20..0x7E       that key ('1' is the key 1)
//   0x00..0x1F       a digit key, '0' + byte % 10
//   0x7F             tab
//   0x80..0xEF       a hex direction, one of 1 3 4 6 7 9
//   0xF0..0xF7       {wait 25} .. {wait 200}: a short pause of the keys
//   0xF8..0xFB       {wait 20000} .. {wait 80000}: long enough for timed waits
//   0xFC, 0xFD, 0xFE {enter}, {esc}, {bs}
//   0xFF n           n = 0: {close}, 1: {ctrl-c}, 2..63: a {time}, else {key n}
// A run ends when the script is used up or after kPollBudget polls.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/state_dump.h"
#include "console/keyscript.h"
#include "console/runtime.h"
#include "console/session.h"
#include "fuzz_support.h"
#include "game/start.h"
#include "game/state.h"
#include "table_invariants.h"

namespace {

using console::ScriptStep;

constexpr long kPollBudget = 200'000;

std::vector<ScriptStep> scriptOf(const std::uint8_t* data, std::size_t size) {
  std::vector<ScriptStep> script;
  if (size == 0) return script;
  // Clock starts spread over the day; the seconds pick the first map.
  script.push_back({ScriptStep::Kind::Time, (data[0] * 3931) % 86400});
  auto key = [&](int code) { script.push_back({ScriptStep::Kind::Key, code}); };
  auto wait = [&](int polls) { script.push_back({ScriptStep::Kind::Wait, polls}); };
  for (std::size_t i = 1; i < size; ++i) {
    int b = data[i];
    if (b >= 0x20 && b <= 0x7E) {
      key(b);
    } else if (b < 0x20) {
      key('0' + b % 10);
    } else if (b == 0x7F) {
      key(9);
    } else if (b <= 0xEF) {
      key("134679"[b % 6]);
    } else if (b <= 0xF7) {
      wait((b - 0xEF) * 25);
    } else if (b <= 0xFB) {
      wait((b - 0xF7) * 20000);
    } else if (b == 0xFC) {
      key(13);
    } else if (b == 0xFD) {
      key(27);
    } else if (b == 0xFE) {
      key(8);
    } else if (i + 1 < size) {
      int n = data[++i];
      if (n == 0) {
        script.push_back({ScriptStep::Kind::Close, 0});
      } else if (n == 1) {
        key(3);
      } else if (n < 64) {
        script.push_back({ScriptStep::Kind::Time, (n * 1373) % 86400});
      } else {
        key(n);
      }
    }
  }
  return script;
}

std::vector<ScriptStep> playedScript;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "%s\nkey script: %s\n", why.c_str(), console::formatKeyScript(playedScript).c_str());
  std::abort();
}

// Keeps a copy of a table and tells whether it changed since the last call.
// The rules need a second look only at a poll that finds a table changed;
// the comparison runs at every poll, so it is left out of the sanitizers'
// and the coverage's instrumentation.
template <std::size_t N>
struct Copy {
  unsigned char kept[N] = {};

  __attribute__((no_sanitize("address", "undefined", "coverage"))) bool keep(const void* table) {
    const auto* now = static_cast<const unsigned char*>(table);
    bool same = true;
    for (std::size_t i = 0; i < N; ++i) {
      same &= kept[i] == now[i];
      kept[i] = now[i];
    }
    return same;
  }
};

struct Checker {
  Copy<sizeof game::Board> board;
  Copy<sizeof game::UnitTable> units;
  Copy<sizeof game::EnemyEquipment> equipment;
  Copy<12 * sizeof(game::int16_t)> values;
  bool checked = false;
  test::TerrainWatch terrain;

  void check() {
    using namespace game;
    const int16_t now[] = {gameType, typeKey,  difficulty, messageTime, pauseLength,   completeVictoryThreshold,
                           hqIntact, enemyCol, enemyRow,   enemyAfloat, fleetStrength, unitCount};
    static_assert(sizeof now == sizeof values.kept);
    // Every copy is brought up to date, whichever changed.
    bool same = board.keep(Board);
    same = units.keep(UnitTable) && same;
    same = equipment.keep(EnemyEquipment) && same;
    same = values.keep(now) && same;
    if (checked && same) return;
    checked = true;
    if (std::string why = test::brokenRule(); !why.empty()) fail("broken rule: " + why);
    if (std::string why = terrain.check(); !why.empty()) fail("broken rule: " + why);
  }
};

// The first line in which two texts differ, from each.
std::string firstDifference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  auto lineOf = [&](const std::string& text) {
    std::size_t begin = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    begin = begin == std::string::npos ? 0 : begin + 1;
    std::size_t end = text.find('\n', at);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  };
  return lineOf(a) + "\nreplayed: " + lineOf(b);
}

struct Outcome {
  console::EndReason end;
  std::string state, text, record;
  std::string screenshot;  // the picture as --screenshot writes it
};

std::string runErrorText() {
  const console::Run& r = console::run();
  return "runtime error " + std::to_string(r.errorCode) + " at line " + std::to_string(r.errorLine);
}

Outcome play(const std::vector<ScriptStep>& script, bool record, int clockSeconds) {
  fuzz::useScratchDataHome();
  console::shutdown();
  game::resetTables();
  Checker checker;
  long polls = 0;
  console::SessionOptions options;
  options.programPath = "fuzz";
  options.script = script;
  options.clockSeconds = clockSeconds;
  options.record = record;
  options.onKeyPoll = [&](bool) {
    const console::Run& r = console::run();
    if (r.inErrorReport) {
      // The break report's key-wait: the tables are as the poll that took
      // the break key found them.
      if (r.errorCode != 0) fail(runErrorText());
    } else {
      checker.check();
    }
    if (++polls > kPollBudget) throw console::ProgramEnd{console::EndReason::ScriptEnded};
  };
  if (!console::startUp(options, console::makeHeadlessPlatform())) fail("the headless runtime did not start");
  console::os::removeFaultHandler();
  console::runProgram(game::programStart);
  Outcome out;
  out.end = console::run().endReason;
  if (out.end == console::EndReason::RuntimeError) fail(runErrorText());
  // Every other end comes at a poll; the last one is not always reported.
  checker.check();
  out.state = app::stateDumpJson();
  out.text = console::textDump();
  out.screenshot = console::screenshotPng();
  if (record) out.record = console::recordedScript();
  fuzz::checkWindowIfAny();
  console::shutdown();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  playedScript = scriptOf(data, size);
  Outcome first = play(playedScript, true, 0);
  // The record must carry the clock itself: the replay starts at another time.
  std::vector<ScriptStep> replay;
  try {
    replay = console::parseKeyScript(first.record);
  } catch (const console::KeyScriptError& e) {
    fail(std::string("the record does not parse: ") + e.what());
  }
  Outcome again = play(replay, false, 43210);
  if (again.end != first.end) fail("the replay ended another way");
  if (again.state != first.state)
    fail("the replay's state dump differs:\n" + firstDifference(first.state, again.state));
  if (again.text != first.text) fail("the replay's screen text differs:\n" + firstDifference(first.text, again.text));
  if (again.screenshot != first.screenshot) fail("the replay's screenshot differs");
  return 0;
}
