// Pinned games: a key script replayed headless in this process, with what
// the game showed and held at every key it read, and the dumps at its end.
// The corpus check, the recorder and the searching player share it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyscript.h"

namespace corpus {

// Where a step of a key script stands in its text (1-based).
struct ScriptPlace {
  int line = 0;
  int column = 0;
};

// The place of every step parseKeyScript makes of text, in the same order.
// Throws console::KeyScriptError as parseKeyScript does.
std::vector<ScriptPlace> stepPlaces(std::string_view text);

// One key the game read: which key of the run it was, its code, the script
// step that delivered it, and digests of the game's tables, of the text
// layer and of the graphics layer's pixels at the poll that delivered it;
// and one digest of what the screen showed during every pause since the key
// before (each pause's length, text layer and pixels, in order).
struct KeyRead {
  int index = 0;
  int code = 0;
  int step = 0;
  std::uint64_t tables = 0;
  std::uint64_t text = 0;
  std::uint64_t pixels = 0;
  std::uint64_t pauses = 0;

  friend bool operator==(const KeyRead&, const KeyRead&) = default;
};

struct Replay {
  std::vector<KeyRead> keys;
  KeyRead end;             // the digests when the run ended (code -1)
  std::string stateDump;   // the --dump-state JSON at the end of the run
  std::string textDump;    // the --dump-text text at the end of the run
  std::string recorded;    // the keys read, as --record writes them (only when asked for)
  std::string screenshot;  // the --screenshot PNG at the end of the run (only when asked for)
  // A digest of the window's picture (text drawn over the graphics) when the
  // run ended (only when asked for).
  std::uint64_t endPicture = 0;
};

// Called at every keyboard poll of the replay, with whether a key is waiting
// (then keys.back() is that key). The game's tables and the runtime's state
// may be read there.
using PollObserver = std::function<void(const Replay& sofar, bool keyWaiting)>;

struct ReplayOptions {
  bool digests = true;      // compute the three digests of every key read
  bool record = false;      // fill Replay::recorded
  bool screenshot = false;  // fill Replay::screenshot
  bool endPicture = false;  // fill Replay::endPicture
  // Every drawing step done as it is taken, as in a window, rather than held
  // back until the pixels are read.
  bool drawAtOnce = false;
  PollObserver observer;
};

// Plays the script headless from program start until the run ends, as
// `norza95 --headless --keys-file` does. The script must set its clock with
// a {time} token before its first key, so that it replays alike anywhere;
// std::invalid_argument otherwise, console::KeyScriptError when it does not
// parse.
Replay replay(std::string_view script, const ReplayOptions& options = {});

// FNV-1a, 64 bits, over bytes; and a four-lane FNV-1a over pairs of 32-bit
// words for the pixels.
std::uint64_t fnv1a(std::string_view bytes);
std::uint64_t fnv1aWords(const std::uint32_t* words, std::size_t count);

// The digests of the running game (valid inside a PollObserver or right after
// a run's end, before shutdown).
std::uint64_t tablesDigest();
std::uint64_t textDigest();
std::uint64_t pixelsDigest();

// A key's code as the trace shows it: the character for printable ASCII,
// else its token.
std::string keyName(int code);

// The trace file: one line per key read,
//   INDEX KEY LINE:COLUMN TABLES TEXT PIXELS PAUSES
// with the four digests in 16 hex digits, and a last line
//   COUNT end - TABLES TEXT PIXELS PAUSES
// with the digests when the run ended (PAUSES: those after the last key).
std::string traceText(const Replay& replay, const std::vector<ScriptPlace>& places);

struct TraceLine {
  int index = 0;
  std::string key;
  std::string place;
  std::string tables, text, pixels, pauses;
  std::string raw;
};
std::vector<TraceLine> parseTrace(std::string_view text);

// The first line at which two texts differ, 1-based, with both lines; 0 when equal.
struct LineDifference {
  int line = 0;
  std::string expected, actual;
};
LineDifference firstDifference(std::string_view expected, std::string_view actual);

// What tells a replayed game from its expectations, as the lines a failure
// prints, naming the game; "" when they agree. The trace is compared key by
// key and stops at the first key that differs (or at the end of the run, its
// last line); a dump is shown from its first differing line.
std::string compareTrace(const std::string& name, const std::string& expected, const std::string& actual);
std::string compareDump(const std::string& name, const char* what, const std::string& expected,
                        const std::string& actual);

}  // namespace corpus
