// The clock (timeText, kept in every key record so that a replay reads the
// same time) and the random generator (rnd, randomize).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console/errors.h"
#include "console/runtime.h"

namespace console {

std::string timeText(Where where) {
  statement(where);
  Run& r = run();
  std::int64_t elapsed = (r.platform->nowMicros() - r.clockBaseAt) / 1'000'000;
  std::int64_t seconds = ((r.clockBase + elapsed) % 86400 + 86400) % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", static_cast<unsigned>(seconds / 3600),
                static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
  KeyFeed& feed = r.feed;
  if (feed.recording) {
    // A replay must read this same time: put a {time} before the last key
    // read, set back by the virtual time that passes until this read.
    std::int64_t since = (r.virtualMicros - feed.virtualAtLastKey) / 1'000'000;
    std::int64_t base = ((seconds - since) % 86400 + 86400) % 86400;
    ScriptStep token{ScriptStep::Kind::Time, static_cast<int>(base)};
    std::size_t slot = feed.recordTimeSlot;
    if (slot > 0 && feed.record[slot - 1].kind == ScriptStep::Kind::Time) {
      feed.record[slot - 1] = token;
    } else {
      feed.record.insert(feed.record.begin() + static_cast<std::ptrdiff_t>(slot), token);
      ++feed.recordTimeSlot;
    }
    if (r.kept) r.kept->clockRead(static_cast<int>(base), text);
  }
  return text;
}

double rnd(double x, Where where) {
  statement(where);
  Run& r = run();
  float single = static_cast<float>(x);
  std::uint32_t bits;
  std::memcpy(&bits, &single, 4);
  if (bits != 0 && single < 0) r.rndSeed = (bits << 16) | (bits >> 16);
  // x = 0 (all bits clear) takes the result of the current seed again.
  bool step = bits != 0;
  std::uint32_t m;
  for (;;) {
    if (step) r.rndSeed = r.rndSeed * 2058568021u + 1276750819u;
    m = r.rndSeed >> 9;
    if (m != 0) break;
    step = true;
  }
  return m / 8388608.0;
}

void randomize(double seed, Where where) {
  statement(where);
  double rounded = std::round(seed);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
    raiseError(6, location(op::Argument32, 1));
  }
  run().rndSeed ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(rounded));
}

}  // namespace console
