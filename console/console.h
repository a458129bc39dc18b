// The console runtime as the game sees it: the operations it calls to draw,
// print, read the keyboard, wait, draw random numbers and read its data list.
//
// Every operation is one statement of the game: it first runs the statement
// hook (which keeps the window alive by pumping its events every 11th
// statement) and records the caller's source line, so a failed check reports
// the line of the failing call. Operations take the target window first; the
// game always passes 0, the main window. No operation returns an error: a
// failed check raises a runtime error, whose report ends the program.
//
// Strings passed in are UTF-8 (the game's literals); the runtime turns them
// into Shift-JIS and works on those bytes. Strings handed back (keys, the
// clock, spaces) are single-byte codes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace console {

// Where a call was made: the caller's source line, taken by a default
// argument of every operation (Where::current() in a default argument is
// evaluated at the call).
struct Where {
  static constexpr Where current(std::uint_least32_t line = __builtin_LINE()) { return Where{line}; }
  constexpr std::uint_least32_t line() const { return line_; }
  std::uint_least32_t line_ = 0;
};

// ---- program -------------------------------------------------------------

// One record of the program's constant data list: its source line and its
// comma-separated items.
struct DataRecord {
  std::uint16_t line;
  std::string_view text;
};

// The game's module descriptor: its name for error reports and its data list.
struct Module {
  std::string_view name;
  std::span<const DataRecord> data;
};

// Records the module for error reports and for readData.
void registerModule(const Module& module);
// Ends the program at once; never returns.
[[noreturn]] void endProgram(int exitCode, Where where = Where::current());

// ---- character screen ------------------------------------------------------

enum class Separator { Newline = 0, Comma = 1, Semicolon = 2 };

// One item of a print statement: a string or a number.
class PrintItem {
 public:
  PrintItem(std::string_view text) : text_(text) {}
  PrintItem(const char* text) : text_(text) {}
  PrintItem(const std::string& text) : text_(text) {}
  PrintItem(int value) : number_(value) {}
  PrintItem(double value) : number_(value) {}

  bool isNumber() const { return number_.has_value(); }
  std::string_view text() const { return text_; }
  double number() const { return *number_; }

 private:
  std::string_view text_;
  std::optional<double> number_;
};

void clearScreen(int window, int mode, Where where = Where::current());
// Text colour only, as the game calls it.
void setColor(int window, int textColor, Where where = Where::current());
// The full form: arguments left out keep their setting.
void setColor(int window, std::optional<int> textColor, std::optional<int> backColor, std::optional<int> graphicsColor,
              std::optional<int> textMode, Where where = Where::current());
void locate(int window, int column, int row, Where where = Where::current());
void locate(int window, int column, int row, int cursorVisible, Where where = Where::current());
// One print item with its separator; the game's prints are semicolon-ended.
void printText(int window, const PrintItem& item, Separator separator = Separator::Semicolon,
               Where where = Where::current());
// One number formatted by a field of the format string ("##" and the like).
void printUsing(int window, std::string_view format, double value, Separator separator = Separator::Semicolon,
                Where where = Where::current());
std::string spaces(int count, Where where = Where::current());

// ---- graphics ---------------------------------------------------------------

// One image as captureImage writes it and putImage reads it: a bitmap with its
// header in the memory of a 16-bit integer array. 827 elements hold a 20 x 20
// image at 32 bits per pixel.
using ImageArray = std::array<std::int16_t, 827>;

// Pen styles: 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot, 5 invisible.
inline constexpr int kDefaultStyle = -1;
inline constexpr int kDotted = 2;

void drawLine(int window, double x1, double y1, double x2, double y2, int color, int style = kDefaultStyle,
              Where where = Where::current());
void drawBox(int window, double x1, double y1, double x2, double y2, int color, int style = kDefaultStyle,
             Where where = Where::current());
void fillBox(int window, double x1, double y1, double x2, double y2, int color, int style = kDefaultStyle,
             Where where = Where::current());
void plotPoint(int window, double x, double y, int color, Where where = Where::current());
// With step set, (x2, y2) is relative to (x1, y1).
void captureImage(int window, int x1, int y1, bool step, int x2, int y2, std::span<std::int16_t> image,
                  Where where = Where::current());
void putImage(int window, int x1, int y1, bool step, int x2, int y2, std::span<const std::int16_t> image, int mode = 0,
              Where where = Where::current());

// The whole line and box entry, relative points and drawing functions
// included; drawLine, drawBox and fillBox are its common forms.
struct Shape {
  enum Kind { Line = 0, Box = 1, FilledBox = 2 };
  bool step1 = false;  // (x1, y1) relative to the last point
  double x1 = 0, y1 = 0;
  bool step2 = false;  // (x2, y2) relative to the first point
  double x2 = 0, y2 = 0;
  int function = 0;  // -1 default, 1 background colour, 2 AND, 3 OR, 4 XOR, 5 invert, else copy
  std::optional<int> color;
  Kind kind = Line;
  std::optional<int> paint;
  int style = kDefaultStyle;
  bool firstPointGiven = true;  // else the line starts at the last point
};
void drawShape(int window, const Shape& shape, Where where = Where::current());
void plotPoint(int window, bool step, double x, double y, std::optional<int> color, int function,
               Where where = Where::current());

// ---- keyboard, time, random numbers ------------------------------------------

// One buffered key as a one-byte string, or "" when none is waiting. Never waits.
std::string readKey(int window, Where where = Where::current());
// One poll of a key loop, or many at once: readKey once, or, where the
// polls are certain to find nothing (the empty polls of a scripted wait,
// headless, with no one watching each poll), as many readKey statements as
// may be made at once, most at the most (most < 0: no limit). A loop of
// pollKeys on one line makes the same statements as a loop of readKey on it.
struct PolledKey {
  std::string key;     // "" when the polls found none
  std::int64_t polls;  // the polls made, the one that found the key included
};
PolledKey pollKeys(int window, std::int64_t most, Where where = Where::current());
// The same for a key loop that moves the cursor after every poll: readKey
// then locate(window, column, row), once, or, for polls certain to find
// nothing, as many of the two as may be made at once, most at the most. A
// loop of pollKeysAt makes the same statements as a loop of the two, the
// poll on poll's line and the move on move's.
PolledKey pollKeysAt(int window, std::int64_t most, int column, int row, Where poll = Where::current(),
                     Where move = Where::current());
// Blocks for count x 10 ms; nothing is handled meanwhile.
void pause(int count, Where where = Where::current());
// The local time as "hh:mm:ss".
std::string timeText(Where where = Where::current());
// A number in (0, 1): the next one for x > 0, the last one again for x = 0,
// a reseeded one for x < 0.
double rnd(double x = 1, Where where = Where::current());
void randomize(double seed, Where where = Where::current());

// ---- values and data ----------------------------------------------------------

// Storing a value into an integer: nearest, ties to even; error 6 outside 16 bits.
std::int16_t storeInteger(double value, Where where = Where::current());
// An argument of a runtime operation: nearest, ties away from zero; error 6 outside 16 bits.
std::int16_t roundArgument(double value, Where where = Where::current());
// The integer remainder: truncated division, the sign of the dividend; error 11 for 0.
std::int16_t remainderOf(double dividend, double divisor, Where where = Where::current());
// x ^ y, exact for small whole powers.
double power(double x, double y, Where where = Where::current());

double parseNumber(std::string_view text, Where where = Where::current());
std::string rightText(std::string_view text, int count, Where where = Where::current());
// Reads the next item of the data list into an integer.
void readData(std::int16_t& target, Where where = Where::current());
// The next readData reads the first item of this record (0 = the first).
void restoreData(int record, Where where = Where::current());

}  // namespace console
