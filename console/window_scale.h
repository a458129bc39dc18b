// The window's small decisions, kept apart from SDL so they can be checked
// with plain tables: the starting scale and the clamp of a chosen one, whether SDL fell back to a driver
// without a display, the frame period for a refresh rate, and the pacing of
// empty keyboard polls.
#pragma once

#include <cstdint>

namespace console {

// The largest whole scale whose 640 x 384 picture takes at most 90 % of the
// usable desktop in both directions, which leaves room for panels and window
// decorations; at least 1 however small the desktop.
constexpr int chooseScale(int desktopW, int desktopH) {
  if (desktopW <= 0 || desktopH <= 0) return 1;
  const std::int64_t byWidth = std::int64_t{desktopW} * 9 / (640 * 10);
  const std::int64_t byHeight = std::int64_t{desktopH} * 9 / (384 * 10);
  const std::int64_t scale = byWidth < byHeight ? byWidth : byHeight;
  return scale < 1 ? 1 : static_cast<int>(scale);
}

// The scale asked for on the command line, lowered to the largest whole
// scale whose 640 x 384 picture fits the usable desktop (w x h) in both
// directions; at least 1. An unknown desktop (0 x 0) leaves the request as it is.
constexpr int clampScale(int requested, int desktopW, int desktopH) {
  if (requested < 1) requested = 1;
  if (desktopW <= 0 || desktopH <= 0) return requested;
  const int byWidth = desktopW / 640;
  const int byHeight = desktopH / 384;
  int fits = byWidth < byHeight ? byWidth : byHeight;
  if (fits < 1) fits = 1;
  return requested < fits ? requested : fits;
}

// SDL quietly picks its "offscreen" or "dummy" driver when there is no
// display. That only counts as a window when the user asked for that driver
// by name in SDL_VIDEODRIVER (requested; a comma-separated list, compared
// without regard to case as SDL does; null when unset).
constexpr bool isFallbackDriver(const char* driver, const char* requested) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  auto equalAt = [&](const char* name, const char* begin, const char* end) {
    for (; begin != end; ++begin, ++name) {
      if (*name == '\0' || lower(*name) != lower(*begin)) return false;
    }
    return *name == '\0';
  };
  if (!driver) return false;
  const char* end = driver;
  while (*end) ++end;
  if (!equalAt("offscreen", driver, end) && !equalAt("dummy", driver, end)) return false;
  if (!requested) return true;
  const char* item = requested;
  for (const char* p = requested;; ++p) {
    if (*p == ',' || *p == '\0') {
      if (equalAt(driver, item, p)) return false;
      if (*p == '\0') break;
      item = p + 1;
    }
  }
  return true;
}

// The X screen a display name ([host]:display[.screen], as in $DISPLAY)
// names: the number after the last ':' and its '.'; 0 when it names none
// or is not of that form (null: unset).
constexpr int xScreenOfDisplayName(const char* name) {
  if (!name) return 0;
  const char* colon = nullptr;
  for (const char* p = name; *p; ++p) {
    if (*p == ':') colon = p;
  }
  if (!colon) return 0;
  const char* p = colon + 1;
  if (*p < '0' || *p > '9') return 0;
  while (*p >= '0' && *p <= '9') ++p;
  if (*p != '.') return 0;
  ++p;
  if (*p < '0' || *p > '9') return 0;
  int screen = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    screen = screen * 10 + (*p - '0');
    if (screen > 1'000'000) return 0;
  }
  return *p ? 0 : screen;
}

// The shortest gap between two presents for a display refreshing this many
// times a second; 60 Hz when the rate is unknown (0).
constexpr std::int64_t framePeriodForRefreshRate(int hertz) {
  if (hertz <= 0) hertz = 60;
  return (1'000'000 + hertz / 2) / hertz;
}

// Paces empty keyboard polls against a steady clock. Each poll charges its
// cost to a paced time; while the paced time is ahead of the real clock the
// caller waits the difference, so on average a poll costs its charge in wall
// time whatever the granularity of the system's sleeps. When the real clock
// has run far ahead (the game was busy, or a pause ran), the paced time is
// moved up to it so the following polls do not race to catch up; when the
// paced time has run far ahead (waits cut short by events), it is brought
// back, so that no debt is ever slept in one piece.
class IdlePacer {
 public:
  // Microseconds ahead before waiting: a waiting game wakes about 33 times a
  // second, runs its 150 polls and sleeps again. An arriving key wakes it at
  // once, and a picture held back for its frame slot ends the wait then.
  static constexpr std::int64_t kWaitAbove = 30'000;
  static constexpr std::int64_t kResyncBelow = 50'000;  // microseconds behind before resyncing
  // Microseconds ahead at most, by default: a wait or two.
  static constexpr std::int64_t kMostAhead = 2 * kWaitAbove;
  // The longest single wait: a waiting game looks at its window and at the
  // end signals at least this often.
  static constexpr std::int64_t kLongestWaitMs = 50;
  // The lead of a window whose waits are dear (each one a round trip to the
  // system's server) while the game does nothing but poll: a waiting game
  // then wakes about 4 times a second.
  static constexpr std::int64_t kQuietLead = 250'000;
  // ... and how far ahead such polls may run: nothing of a lead is forgiven
  // before the last of them has waited it off.
  static constexpr std::int64_t kQuietMostAhead = kQuietLead + kWaitAbove;

  // Such a window's lead for a poll that quietAfter more polls doing nothing
  // but poll follow (Platform::idleInWait; -1: no end): the long one while
  // any follow, the usual one for the last, which so waits off the rest.
  static constexpr std::int64_t quietLead(std::int64_t quietAfter) { return quietAfter != 0 ? kQuietLead : kWaitAbove; }

  // mostAhead: how far ahead of the clock the paced time may run (at least
  // kWaitAbove); what is beyond it is forgiven.
  explicit constexpr IdlePacer(std::int64_t mostAhead = kMostAhead) : mostAhead_(mostAhead) {}

  constexpr void start(std::int64_t now) { paced_ = seen_ = now; }

  // Charges one empty poll costing micros at real time now; returns the whole
  // milliseconds to wait (0: none).
  constexpr std::int64_t charge(std::int64_t now, std::int64_t micros) {
    return charge(now, micros, kWaitAbove, mostAhead_);
  }

  // The same with a lead and a most ahead of its own: no wait until the
  // paced time is more than lead ahead of the clock (at least kWaitAbove),
  // and what is beyond mostAhead is forgiven. A long lead makes fewer and
  // longer waits: for a run of polls that do nothing but poll, which may go
  // ahead of the clock as far as they like as long as the last of them
  // waits off the lead.
  constexpr std::int64_t charge(std::int64_t now, std::int64_t micros, std::int64_t lead, std::int64_t mostAhead) {
    if (lead < kWaitAbove) lead = kWaitAbove;
    seen_ = now;
    paced_ += micros;
    std::int64_t ahead = paced_ - now;
    if (ahead > mostAhead) {
      paced_ = now + mostAhead;
      ahead = mostAhead;
    }
    if (ahead > lead) return ahead / 1'000;
    if (ahead < -kResyncBelow) paced_ = now;
    return 0;
  }

  // A key came in a wait: what is more than the usual most ahead is
  // forgiven, as the next charge of a poll of its own would forgive it.
  constexpr void cutShort(std::int64_t now) {
    if (paced_ - now > mostAhead_) paced_ = now + mostAhead_;
  }

  // Charges one empty poll without the clock when charge would neither wait
  // nor move the paced time up: the real clock only moves on, so the paced
  // time is ahead of it by at most what it was ahead of the clock last seen.
  // False, with nothing charged, when the clock is needed.
  constexpr bool chargeUnclocked(std::int64_t micros) { return chargeUnclocked(micros, kWaitAbove); }

  // The same for a charge with a lead of its own.
  constexpr bool chargeUnclocked(std::int64_t micros, std::int64_t lead) {
    if (lead < kWaitAbove) lead = kWaitAbove;
    const std::int64_t atMostAhead = paced_ + micros - seen_;
    if (atMostAhead > lead || atMostAhead < -kResyncBelow) return false;
    paced_ += micros;
    return true;
  }

  // The whole milliseconds to wait at real time now for a charge that asked
  // for waitMs, when the wait must end by wakeBy (the moment a held-back
  // picture may be shown; -1: none): at most kLongestWaitMs, and up to wakeBy
  // rounded up. Rounded down, a moment less than a millisecond away would
  // make no wait at all, and the polls until then would race ahead of the
  // clock, each one charged, none waited.
  static constexpr std::int64_t waitMillis(std::int64_t waitMs, std::int64_t now, std::int64_t wakeBy) {
    if (waitMs > kLongestWaitMs) waitMs = kLongestWaitMs;
    if (wakeBy >= 0) {
      const std::int64_t untilWake = wakeBy > now ? (wakeBy - now + 999) / 1'000 : 0;
      if (untilWake < waitMs) waitMs = untilWake;
    }
    return waitMs > 0 ? waitMs : 0;
  }

  // The real clock was read elsewhere (a pump): the bound above tightens.
  constexpr void saw(std::int64_t now) { seen_ = now; }

  // A pause of this length ran; the real clock moved on by as much.
  constexpr void slept(std::int64_t micros) { paced_ += micros; }

  constexpr std::int64_t paced() const { return paced_; }

 private:
  std::int64_t paced_ = 0;
  std::int64_t seen_ = 0;  // the real clock when last read, never after now
  std::int64_t mostAhead_;
};

}  // namespace console
