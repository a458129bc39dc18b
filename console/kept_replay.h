// The replay of a continued game in a window (kept_replay.cpp): unseen and
// in virtual time until its last key, then live. Internal to the runtime.
#pragma once

#include <memory>

#include "console/platform.h"

namespace console {

struct Run;

// Ends the replay: from then on the platform behind it waits, shows and
// reads events, its clock going on from the replay's.
class ReplayControl {
 public:
  virtual void goLive() = 0;

 protected:
  ~ReplayControl() = default;
};

// The stand-in for inner while a replay lasts; control is set to its switch.
std::unique_ptr<Platform> makeReplayPlatform(std::unique_ptr<Platform> inner, ReplayControl*& control);

// At the poll that finds the script used up: the picture is shown and the
// keyboard is the player's.
void endReplay(Run& r);

}  // namespace console
