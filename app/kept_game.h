// The game a run keeps for the next one, and the one it continues
// (--continue): what the session starts with.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/options.h"
#include "console/kept_record.h"
#include "console/os.h"

namespace app {

struct KeptStart {
  std::optional<console::KeptGame> kept;        // the session's running record (a window's)
  std::vector<console::ScriptStep> replay;      // the continued game's keys, before the script's
  std::optional<int> clockSeconds;              // the continued game's clock at start
  std::unique_ptr<console::os::HeldLock> lock;  // held while the run keeps its game
};

// The kept record's place: kept-game.record in the per-user state folder
// (nullopt without one).
std::optional<std::string> keptRecordPath();

// Looks at the kept record as the options ask: a window keeps the new
// game's record; --continue reads the kept one, replays it headless to see
// that it holds, and continues it. What it finds is said in one line on
// stderr when it matters: a kept game a plain start will replace, none to
// continue, a last key cut short, or a record that cannot be continued (it
// is renamed aside, never removed, and a new game starts). One window at a
// time keeps its game: another one open meanwhile keeps none and says so.
KeptStart keptStart(const Options& options);

}  // namespace app
