// Starting, running and ending the runtime: what main and the tests use
// around the game. The game itself includes only console.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/kept_record.h"
#include "console/keyscript.h"
#include "console/platform.h"

namespace console {

struct SessionOptions {
  std::string programPath = "norza95";  // argv[0]: the window title comes from it
  std::vector<ScriptStep> script;       // keys delivered before the real keyboard's
  std::optional<int> clockSeconds;      // the clock's start, seconds since midnight
  bool record = false;                  // keep every key read, for recordedScript()
  // Called at every poll of the keyboard, with whether a key is waiting: the
  // tests and fuzz targets look at the game's tables there. Not for the game.
  std::function<void(bool keyWaiting)> onKeyPoll;
  // Called at every pause, with its length, once what was drawn before it is
  // on screen: what the window shows while the pause lasts. Not for the game.
  std::function<void(int count)> onPause;
  // The running record of the game, kept as it goes (in a window), or the
  // record of a game continued; nullopt keeps none.
  std::optional<KeptGame> kept;
};

// The start-up sequence. Returns false after showing the start-up failure
// message when no window can be opened; the game must not run then.
bool startUp(SessionOptions options, std::unique_ptr<Platform> platform);

// Runs the game's main routine until the program ends, whichever way.
void runProgram(void (*mainRoutine)());

// Shows at once, whatever the frame pacing, the last picture the program
// drew (and no caret): for a window that stays on show after the run, as the
// web page's canvas does.
void presentLastPicture();

// The shutdown sequence: closes the window and releases the runtime.
void shutdown();

int exitCode();
// Whether the window system went away during the run or its shutdown.
bool displayLostAtShutdown();

// What the dumps need, valid until shutdown.
std::string textDump();
std::string screenshotPng();  // the window's picture as PNG bytes ("" without a window)

// Outputs (dumps, screenshots, records). Checked before a run: "" when path
// can take an output (its folder exists and takes new files, and it is no
// folder), else a one-line reason.
std::string outputPathProblem(const std::string& path);
// Whether two output paths name the same file.
bool sameOutput(const std::string& a, const std::string& b);
// Writes bytes as path: into a new file beside it, made with O_EXCL under a
// name of its own, renamed over path once complete; on a failure only that
// new file is removed. A character device or a FIFO at path (a terminal,
// a FIFO with a reader) and the process's own descriptors by name
// (/dev/stdout, /dev/fd/N) are written as they are. Throws std::runtime_error
// with a one-line message. (os::writeWholeFile does it.)
void writeOutputFile(const std::string& path, std::string_view bytes);
std::uint32_t rndState();
std::string recordedScript();

// Replays a kept record headless, as a continued game replays it, with
// mainRoutine: "" when it replays to its end (every key read where and as
// it was, every clock reading the same, the game waiting for a key at the
// end), else what is wrong. Runs the runtime from start-up to shutdown; the
// game's tables must be as at program start, and are left as the replay
// leaves them.
std::string checkKeptRecord(const KeptRecordText& record, const std::string& version, void (*mainRoutine)());

// Whether every step of the key script has been delivered (its waits too):
// from then on keys come only from the keyboard.
bool scriptUsedUp();

}  // namespace console
