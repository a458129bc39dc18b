// The held polls of a scripted wait: the empty polls that readKey takes with
// nothing but a count while the game only polls, on a platform whose idle
// time is only counted (Platform::onlyCountsTime). Their virtual time, their
// part of the wait, of the statement countdown and of the empty polls, and
// their line, are added to the run record by applyHeldPolls, which run()
// calls before any other statement looks at the record. Internal to the
// runtime (keyboard.cpp, run.cpp, the fault report and the tests).
#pragma once

#include <cstdint>

namespace console {

struct HeldPolls {
  std::int64_t taken = 0;
  std::int64_t limit = 0;  // polls that may be taken (0: none)
  std::uint16_t line = 0;  // the line of the last one taken
};
extern HeldPolls heldPolls;

}  // namespace console
