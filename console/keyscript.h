// Key scripts: the text that drives a run's keyboard (--keys, --keys-file) and
// that --record writes back.
//
// Accepted forms (parseKeyScript):
//  - Every printable ASCII character 0x20..0x7E except '{' is one key press with
//    its own code; a plain space is the space key, a '}' outside a token is the
//    '}' key.
//  - A literal TAB character is the tab key (code 9).
//  - CR and LF are ignored (CR LF, LF and a lone CR each end a line for the
//    positions in error messages).
//  - Tokens, lower case, no blanks inside except exactly one space before an
//    argument:
//      {enter} 13   {esc} 27   {tab} 9   {bs} 8   {space} 32
//      {ctrl-c} 3 (the break key)   {lbrace} '{'   {close}
//      {key N}   N = 0..255
//      {wait N}  N = 0..10000000
//      {time HH:MM:SS}  exactly two digits each, HH 00..23, MM and SS 00..59
//      {close N}, {ctrl-c N}  N = 1..2000000000: the window is closed, or
//        Ctrl+C takes effect, at the N-th statement after the poll before the
//        token (the one that took the step before it, or the program's
//        start), where a run ended between two polls: an animation, a
//        pause, a page being drawn. A poll that reaches the token first
//        takes it as {close} or {ctrl-c}.
//    N is plain decimal digits (leading zeros allowed, no sign, no blanks).
//  - Errors: any other byte (other control characters, DEL, anything non-ASCII),
//    an unknown token, a malformed or out-of-range argument, and a '{' without
//    its '}' on the same line.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace console {

struct ScriptStep {
  enum class Kind { Key, Wait, Close, Time, Break };
  Kind kind;
  int value;  // Key: the code 0..255 (3 for {ctrl-c} and for {key 3}); Wait: N >= 0;
              // Time: seconds since midnight 0..86399; Close: 0 (at a poll) or the
              // statements after the last poll; Break ({ctrl-c N}): N >= 1

  friend bool operator==(const ScriptStep&, const ScriptStep&) = default;
};

inline constexpr int kMaxScriptWait = 10'000'000;
inline constexpr int kMaxEndStatements = 2'000'000'000;

struct KeyScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses a whole script. Throws KeyScriptError (and nothing else) with a
// one-line message naming the problem and its 1-based line and column, e.g.
// "key script: line 2, column 5: unknown token {foo}".
std::vector<ScriptStep> parseKeyScript(std::string_view text);

// Writes steps back as script text that parseKeyScript reads to the same steps.
// Printable ASCII is written as itself except '{' ({lbrace}); 13, 27, 9, 8 and
// 3 as {enter} {esc} {tab} {bs} {ctrl-c}, other codes as {key N}. A wait longer
// than kMaxScriptWait is split into several {wait} tokens of the same total.
// A line ends after each {enter}, each {time} and once a line holds 60
// characters; a space key that would end a line is written {space} so that
// editors that strip trailing blanks keep it. Throws std::invalid_argument for
// a step whose value is out of its range.
std::string formatKeyScript(const std::vector<ScriptStep>& steps);

// formatKeyScript one step at a time, for a record that grows as a run goes:
// the text of a step takes a byte or a few where the step itself takes
// eight. take() gives what formatKeyScript gives for all the steps added.
class KeyScriptWriter {
 public:
  // Throws std::invalid_argument as formatKeyScript does.
  void add(const ScriptStep& step);
  std::string take();
  // Room for about this many bytes of text, to grow without copies.
  void reserve(std::size_t bytes) { out_.reserve(bytes); }

 private:
  static constexpr std::size_t kLineWidth = 60;

  void key(int code);
  void wait(int n);
  void time(int seconds);
  void close(int statements);
  void ctrlC(int statements);
  void put(const std::string& s);
  void endLine();

  std::string out_;
  std::size_t lineLength_ = 0;
};

}  // namespace console
