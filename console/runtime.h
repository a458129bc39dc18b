// The runtime's own state: the process-wide run record and the main window's
// private data (character grid, graphics layer, key buffer). Internal to
// console/; the game sees only console.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/drawing_queue.h"
#include "console/held_polls.h"
#include "console/kept_record.h"
#include "console/kept_replay.h"
#include "console/keyscript.h"
#include "console/platform.h"

namespace console {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 24;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

// What a cell of the grid holds: a single-byte character, or one half of a
// double-byte character, which is drawn across its two cells from the lead.
enum class ByteKind : std::uint8_t {
  Single = 0,
  Lead = 1,   // the first byte; its trail stands in the next cell
  Trail = 2,  // the second byte; drawn with the lead in the cell before
};

// The text modes, as setColor takes them: bit 0 reverse (an opaque cell in
// the text colour, the glyph in the background colour), bit 2 the bright half
// of the text colours. 2, 3 and anything above 5 are no mode.
enum class TextMode : std::uint8_t { NormalDark = 0, ReverseDark = 1, NormalBright = 4, ReverseBright = 5 };

constexpr bool isReverseMode(TextMode mode) { return mode == TextMode::ReverseDark || mode == TextMode::ReverseBright; }
constexpr bool isBrightMode(TextMode mode) { return mode == TextMode::NormalBright || mode == TextMode::ReverseBright; }
// The mode a setColor number names, or nullopt when it names none.
constexpr std::optional<TextMode> textModeOf(int number) {
  switch (number) {
    case 0: return TextMode::NormalDark;
    case 1: return TextMode::ReverseDark;
    case 4: return TextMode::NormalBright;
    case 5: return TextMode::ReverseBright;
    default: return std::nullopt;
  }
}

// One cell of the character grid.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t color = 7;
  TextMode mode = TextMode::NormalBright;  // the mode it was printed in
  ByteKind byteKind = ByteKind::Single;
};

using TextRow = std::array<Cell, kColumns>;

// The 256-byte ring of typed key codes; holds at most 255.
struct KeyBuffer {
  std::array<std::uint8_t, 256> cells{};
  std::uint8_t read = 0;
  std::uint8_t write = 0;

  bool empty() const { return read == write; }
  bool full() const { return static_cast<std::uint8_t>(write + 1) == read; }
  bool push(std::uint8_t code) {
    if (full()) return false;
    cells[write++] = code;
    return true;
  }
  std::uint8_t front() const { return cells[read]; }
  void pop() { ++read; }
  void clear() { read = write; }
};

struct MainWindow {
  std::array<TextRow, kRows> textLayer{};
  // What the window shows, except that the text cells marked in staleCells
  // are drawn only when a picture is needed: read it through picture().
  std::vector<std::uint32_t> screenPixels;
  std::vector<std::uint32_t> graphicsLayer;  // graphics only, never text
  // Cells whose pixels on the screen are still to be drawn from the graphics
  // layer and their text; bit c of staleCells[r] is cell (c, r).
  std::array<std::array<std::uint64_t, 2>, kRows> staleCells{};
  std::uint32_t staleRows = 0;  // bit r: row r has stale cells

  int cursorColumn = 0, cursorRow = 0;
  int textColorNumber = 7;
  int backColorNumber = 0;
  int graphicsColorNumber = 15;
  TextMode textMode = TextMode::NormalBright;
  int lineWidth = kColumns;
  int regionTop = 0, regionHeight = kRows;
  bool cursorVisible = false;
  // The pending lead byte: the first byte of a double-byte character whose
  // second byte has not been printed yet, the cell it keeps and where the
  // cursor stood after it.
  std::uint8_t pendingLeadByte = 0;
  int pendingColumn = 0, pendingRow = 0;
  int pendingCursorColumn = 0, pendingCursorRow = 0;

  double lastPointX = 0, lastPointY = 0;

  KeyBuffer keyBuffer;
  bool dirty = true;  // the screen changed since it was last presented
  // The drawing not yet done on screenPixels and graphicsLayer (headless,
  // where nothing is shown): every reader of either plane draws it first
  // (picture() and graphicsPixels() do).
  HeldDrawing held;
};

enum class EndReason { EndProgram, WindowClosed, Break, RuntimeError, ScriptEnded, MainReturned, DisplayLost };

// The script keys still to be delivered and the record of what was read.
struct KeyFeed {
  std::vector<ScriptStep> script;
  std::size_t next = 0;
  std::int64_t waitsLeft = 0;  // polls of the current {wait N} still to find nothing

  bool recording = false;
  // The record of what was read: its text, up to the last key read, and
  // the steps from there on (that key, a {time} put before it, the waits
  // and the end after it), which can still change. recordedScript() and
  // recordedSteps() give the whole.
  KeyScriptWriter recordText;
  std::vector<ScriptStep> record;
  std::int64_t emptyPollsSinceKey = 0;
  std::int64_t virtualAtLastKey = 0;
  std::size_t recordTimeSlot = 0;  // where a {time} token for the last key goes

  // Where a run ended between two polls: statements since the last poll
  // (every poll sets it back to 0), and the script's {close N} or
  // {ctrl-c N} that the last poll armed, to take effect at that count.
  std::int64_t statementsSincePoll = 0;
  std::int64_t armedEndAt = 0;  // 0: nothing armed
  bool endRecorded = false;     // the record holds how the run ended

  // Keys typed while the script still has keys to give (a key, {close} or
  // {ctrl-c} at or after next, before keysEnd): they come after its last,
  // in the order typed, as many as the key buffer holds. Waits at the
  // script's end hold nothing back.
  std::size_t keysEnd = 0;
  KeyBuffer typedAhead;
};

struct Run {
  std::unique_ptr<Platform> platform;
  std::optional<MainWindow> window;
  bool windowOpen = false;
  bool keysOnlyFromScript = false;  // no keyboard: the run ends with the script

  std::string programName;
  int exitCode = 0;
  bool ended = false;
  bool inShutdown = false;
  std::uint16_t currentLine = 0;
  std::int32_t statementCountdown = 0;
  std::int32_t pumpInterval = 10;
  std::optional<Module> module;

  bool breakEnabled = true;
  bool breakPending = false;

  std::uint32_t rndSeed = 204;

  // Time: every pause and empty poll, counted in microseconds in every mode.
  std::int64_t virtualMicros = 0;
  std::int64_t lastPresentMicros = -1'000'000'000;
  std::int64_t dirtySinceMicros = -1;  // when the unshown change was first seen (-1: none)
  bool answeringKey = false;           // a key was read and no poll has found nothing since
  // The clock reads clockBase seconds plus the time since clockBaseAt.
  std::int64_t clockBase = 0;
  std::int64_t clockBaseAt = 0;

  KeyFeed feed;
  // Empty polls of a {wait N} that readKey counted and nothing more, on a
  // platform whose idle time is only counted (Platform::onlyCountsTime), are
  // in heldPolls (held_polls.h): their virtual time, their part of the wait, of
  // the statement countdown and of the empty polls, and their line, are
  // added when run() is next called, which every other statement does first.
  // The short paths of an empty wait poll (tests turn them off to compare
  // them with the general one).
  bool pollShortcuts = true;
  // The running record of the game, when it is kept (kept_record.h), and the
  // switch of a continued game's unseen replay while it lasts.
  std::unique_ptr<KeptRecord> kept;
  ReplayControl* replayControl = nullptr;
  std::function<void(bool keyWaiting)> onKeyPoll;  // SessionOptions::onKeyPoll
  std::function<void(int count)> onPause;          // SessionOptions::onPause

  // The data list's read position: the record it is in, and the offset in
  // that record's text; atRecordStart while it stands on the record's zero byte.
  bool dataSet = false;
  std::size_t dataRecord = 0;
  std::size_t dataOffset = 0;
  bool dataAtRecordStart = true;
  std::uint16_t dataLine = 0;

  int errorCode = 0;
  std::uint16_t errorLine = 0;
  int errorLocation = 0;
  bool inErrorReport = false;
  EndReason endReason = EndReason::MainReturned;
};

// The run record of the running program (made by start-up, released by shutdown).
extern std::unique_ptr<Run> runRecord;
// Adds the counts of the held polls to the run record and ends the holding.
void applyHeldPolls(Run& r);
// The run record, with the counts of its held polls added.
inline Run& run() {
  if (heldPolls.limit != 0) applyHeldPolls(*runRecord);
  return *runRecord;
}
// The run record as it stands (held polls not added: see heldPolls), or null before
// start-up and after shutdown: for the fault handler and the like.
inline Run* runIfAny() { return runRecord.get(); }

// Thrown when the program ends, whichever way; main catches it, runs the
// shutdown sequence and writes the dumps.
struct ProgramEnd {
  EndReason reason;
};

// ---- shared internals ----------------------------------------------------------

// The statement hook: records the line, pumps every 11th call, runs a pending break.
void statement(const Where& where);
// Drains the window's events into the key buffer; throws ProgramEnd when closed.
void pumpMessages();
// Puts the screen on the window when it changed, at most once per frame:
// atRest (a cleared screen, a report) as soon as a frame slot is free, unless
// the game is still answering a key; otherwise (a pump while the game is
// busy) only once the change has stayed unshown for more than a frame.
void presentIfDirty(bool atRest);
// The same for the game at rest whatever it is doing: waiting for a key
// (an empty poll) or in a pause.
void presentPicture(bool atRest);
// When a held-back picture may be presented, on the platform's clock; -1 when
// nothing is held back.
std::int64_t presentSlotMicros();
// The main window, after the checks every operation makes (error 1000 when gone).
MainWindow& targetWindow(int window, int operation);

// Text output with the output rules (CR, LF, wrapping, scrolling), no fit rule.
void outputBytes(MainWindow& w, std::string_view sjisBytes);
// Copies the graphics layer to the screen and draws every text row over it.
void repaint(MainWindow& w);
// Brings the picture up to date: draws the text cells still waiting to be
// drawn. Every reader of the screen's pixels calls it first (picture() does).
void bringPictureUpToDate(MainWindow& w);
// The same for the cells that meet the pixel rectangle x0..x1 by y0..y1
// (inclusive, clipped): a drawing operation calls it for the pixels it
// covers before it draws, so that it covers the text printed before it.
// overwritten: the drawing replaces every pixel of the rectangle, so the
// cells wholly inside it need not be drawn at all.
void bringCellsUpToDate(MainWindow& w, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                        bool overwritten = false);
// The window's picture with all its text drawn.
const std::vector<std::uint32_t>& picture(MainWindow& w);
// The graphics layer with all its drawing done.
std::vector<std::uint32_t>& graphicsPixels(MainWindow& w);
void appendKey(std::uint8_t code);
// Adds a key read to the record of the run (when recording).
void recordKey(std::uint8_t code);
// The steps of the record so far (without the empty polls since the last
// key): for the tools that look at it while a run goes.
std::vector<ScriptStep> recordedSteps();
// Records where a close (Close) or a Ctrl+C taken by the statement hook
// (Break) took effect: {close N} or {ctrl-c N}, N statements after the last
// poll ({close} at a poll).
void recordEnd(ScriptStep::Kind kind);
// The window was closed (by the user, the script, a signal or the loss of
// the display): recorded, and the program ends without a report.
[[noreturn]] void endAsClosed(EndReason reason = EndReason::WindowClosed);
// After a poll: arms the script's {close N} or {ctrl-c N} when it is next.
void armScriptEnd();
// At a statement: the armed end, when its statement has come.
void takeArmedEnd();
// Appends {wait} steps for this many empty polls (split where one step cannot hold them).
void appendWaits(std::vector<ScriptStep>& steps, std::int64_t polls);
// One poll of the keyboard: true when a key is waiting in the buffer, after
// the script had its chance to deliver one. Ends a headless run whose script
// is used up.
bool pollForKey(MainWindow& w);

std::uint32_t graphicsColor(int number);

}  // namespace console
