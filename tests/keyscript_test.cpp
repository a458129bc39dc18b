/*
 * Checks the conversion between key script text and lists of steps in both directions. The parser
 * tests run tables of scripts through parseKeyScript and compare the resulting steps, or look for
 * a part of the error message when a script is refused. The formatter tests pin the exact text of
 * formatKeyScript, its limits and its line breaks, then feed such text back to the parser and
 * expect the steps they began with. Step lists are built by small helpers and compared as strings
 * made by show.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/keyscript.h"

using console::formatKeyScript;
using console::KeyScriptError;
using console::parseKeyScript;
using console::ScriptStep;
using Kind = ScriptStep::Kind;

namespace {

using Steps = std::vector<ScriptStep>;

ScriptStep key(int code) { return {Kind::Key, code}; }
ScriptStep wait(int n) { return {Kind::Wait, n}; }
// The value is the number of seconds since midnight: at(9, 5, 3) gives 32400 + 300 + 3 = 32703.
ScriptStep at(int h, int m, int s) { return {Kind::Time, h * 3600 + m * 60 + s}; }
// Value 0 is the bare {close}. The numbered form {close N} starts at 1, so the two stay distinct.
const ScriptStep kClose{Kind::Close, 0};

// Steps as short text, so that a failed comparison shows what differs.
std::string show(const Steps& steps) {
  std::string s;
  for (const ScriptStep& st : steps) {
    // The letter is picked by the enumerator's number, so the string must follow the order in
    // which Kind declares its values. A new kind needs a letter here too.
    s += "KWCTB"[static_cast<int>(st.kind)];
    s += std::to_string(st.value) + ' ';
  }
  return s;
}

Steps keys(const std::string& text) {
  Steps s;
  // Going through unsigned char keeps bytes above 127 positive where char is signed. Each byte
  // becomes one key as it stands, so braces are not read as tokens here.
  for (unsigned char c : text) s.push_back(key(c));
  return s;
}

}  // namespace

TEST(KeyScriptParse, GoodScripts) {
  // Line breaks of all three forms give no step, so "a\nb\r\nc\rd\n\n" reads as the four keys
  // abcd, while a raw tab is key 9. Leading zeros are allowed: {key 007} is key 7. A bare {ctrl-c}
  // is key 3, but {ctrl-c 7} is a Break step with value 7.
  const struct {
    std::string script;
    Steps steps;
  } cases[] = {
      {"", {}},
      {"aZ9~", keys("aZ9~")},
      {"a b", keys("a b")},
      {"}", keys("}")},
      {"a}b}", keys("a}b}")},
      {"\t", {key(9)}},
      {"a\nb\r\nc\rd\n\n", keys("abcd")},
      {"{enter}{esc}{tab}{bs}{space}{ctrl-c}{lbrace}", {key(13), key(27), key(9), key(8), key(32), key(3), key('{')}},
      {"{key 0}{key 3}{key 30}{key 255}{key 007}", {key(0), key(3), key(30), key(255), key(7)}},
      {"{wait 0}{wait 1}{wait 10000000}", {wait(0), wait(1), wait(10'000'000)}},
      {"{close}x", {kClose, key('x')}},
      // Where a run ended between two polls, in statements after the last.
      {"{close 1}{close 2000000000}{close 01}{ctrl-c 7}",
       {ScriptStep{Kind::Close, 1}, ScriptStep{Kind::Close, 2'000'000'000}, ScriptStep{Kind::Close, 1},
        ScriptStep{Kind::Break, 7}}},
      {"{time 00:00:00}{time 23:59:59}1{time 10:00:30}", {at(0, 0, 0), at(23, 59, 59), key('1'), at(10, 0, 30)}},
      {"{wait 3}\n1{time 10:00:30}\r\n2{enter}\n", {wait(3), key('1'), at(10, 0, 30), key('2'), key(13)}},
  };
  for (const auto& c : cases) EXPECT_EQ(show(parseKeyScript(c.script)), show(c.steps)) << c.script;
}

TEST(KeyScriptParse, BadScriptsNameTheProblemAndWhere) {
  const struct {
    std::string script;
    std::string message;  // a part of the message
  } cases[] = {
      {"{foo}", "line 1, column 1: unknown token {foo}"},
      {"ab{Enter}", "column 3: unknown token {Enter}"},
      {"{ enter}", "unknown token { enter}"},
      {"{}", "unknown token {}"},
      {"{enter 1}", "takes no argument"},
      {"{close -1}", "bad argument in {close -1}"},
      {"{close 0}", "bad argument in {close 0}: expected {close N}, N = 1..2000000000"},
      {"{close 000}", "bad argument in {close 000}"},
      {"{close 2000000001}", "bad argument"},
      {"{close x}", "bad argument"},
      {"{ctrl-c 0}", "bad argument in {ctrl-c 0}"},
      {"{ctrl-c 2000000001}", "bad argument"},
      {"{ctrl-c  5}", "bad argument"},
      {"{enter 1}", "takes no argument"},
      {"ab\n  {enter", "line 2, column 3: unclosed '{'"},
      {"{", "line 1, column 1: unclosed '{'"},
      {"{ent{enter}", "column 1: unclosed '{'"},
      {"{wait 3\n}", "unclosed '{'"},
      {"\r\n\r\nx{", "line 3, column 2: unclosed"},
      {"a\rb{", "line 2, column 2: unclosed"},
      {"{key 256}", "bad argument in {key 256}"},
      {"{key -1}", "bad argument in {key -1}"},
      {"{key}", "{key} needs an argument"},
      {"{key }", "bad argument"},
      {"{key x}", "bad argument"},
      {"{wait -1}", "bad argument in {wait -1}"},
      {"{wait +1}", "bad argument"},
      {"{wait 10000001}", "bad argument"},
      {"{wait 99999999999999999999999}", "bad argument"},
      {"{wait  3}", "bad argument"},
      {"{wait 3 }", "bad argument"},
      {"{wait3}", "unknown token {wait3}"},
      {"{wait}", "needs an argument"},
      {"{time 24:00:00}", "bad argument in {time 24:00:00}"},
      {"{time 12:60:00}", "bad argument"},
      {"{time 12:00:60}", "bad argument"},
      {"{time 1:00:00}", "bad argument"},
      {"{time 12:00}", "bad argument"},
      {"{time 12-00:00}", "bad argument"},
      {"{time 12:00-00}", "bad argument"},
      {"x\xE3\x81\x82", "line 1, column 2: non-ASCII character U+3042"},  // あ
      {"\xFF", "byte 0xFF is not ASCII"},
      {"\xE3\x81", "byte 0xE3"},  // a cut-off sequence at the end
      {"\x01", "control character 0x01"},
      {std::string("a\0b", 3), "column 2: control character 0x00"},
      {"\x1B", "control character 0x1B"},
      {"\x7F", "control character 0x7F"},
      {"{key \x01}", "bad argument in {key \\x01}"},
      {"{key \xFF}", "bad argument in {key \\xFF}"},
  };
  for (const auto& c : cases) {
    // An exception of another type is not caught here and fails the test, so the table also pins
    // the type thrown.
    try {
      parseKeyScript(c.script);
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const KeyScriptError& e) {
      std::string what = e.what();
      // Searching backwards from position 0 can match only at the very start, which makes this a
      // prefix test.
      EXPECT_EQ(what.rfind("key script: line ", 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
      // The message must stay on one line even when it quotes a script that holds a line break, as
      // "{wait 3\n}" does.
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
}

TEST(KeyScriptFormat, WritesTheReadableForm) {
  // In the text expected below, a break follows {enter}, and the next one comes after {time
  // 09:05:03}, where the line has reached 61 characters; at 46, before that token, it was still
  // being extended.
  EXPECT_EQ(formatKeyScript({}), "");
  EXPECT_EQ(formatKeyScript({key('a'), key('{'), key('}'), key(' '), key(13), key(9), key(27), key(8), key(3), key(0),
                             key(200), wait(5), at(9, 5, 3), kClose}),
            "a{lbrace}} {enter}\n{tab}{esc}{bs}{ctrl-c}{key 0}{key 200}{wait 5}{time 09:05:03}\n{close}\n");
  // Long runs are broken into lines, and a space that ends a line is spelled out.
  std::string line = std::string(59, 'x') + ' ';
  // The line goes on at 59 characters and is closed by the next key. That key is a blank, which
  // would be invisible at the line's end, so it is written as {space}.
  EXPECT_EQ(formatKeyScript(keys(line + "y")), std::string(59, 'x') + "{space}\ny\n");
}

// The parser refuses a wait above 10000000, so 25000000 must come out as 10000000 + 10000000 +
// 5000000. The total is kept but the number of steps is not, which is why the round trips below
// use no longer wait.
TEST(KeyScriptFormat, SplitsWaitsTooLongForOneToken) {
  EXPECT_EQ(show(parseKeyScript(formatKeyScript({wait(25'000'000), key('a')}))),
            show({wait(10'000'000), wait(10'000'000), wait(5'000'000), key('a')}));
}

TEST(KeyScriptFormat, RefusesStepsOutOfRange) {
  // Each value lies just outside its range; 86400 is one second past 23:59:59. Close is refused
  // from -1 down but Break already at 0, because a bare {ctrl-c} reads back as key 3 and not as a
  // Break step.
  for (const ScriptStep& bad : {key(-1), key(256), wait(-1), ScriptStep{Kind::Time, -1}, ScriptStep{Kind::Time, 86400},
                                ScriptStep{Kind::Close, -1}, ScriptStep{Kind::Break, 0}}) {
    EXPECT_THROW(formatKeyScript({bad}), std::invalid_argument) << show({bad});
  }
}

TEST(KeyScriptFormat, RoundTrips) {
  Steps everyCode;
  for (int c = 0; c < 256; ++c) everyCode.push_back(key(c));
  // 130 blanks fill more than one line, so blanks are bound to fall at line ends, where they must
  // be spelled out.
  Steps spaces(130, key(' '));
  // Holds neighbours that are easy to confuse: two Enter keys in a row, a bare close beside a
  // numbered one, and key 3 beside a Break step.
  Steps mixed = {at(0, 0, 0),
                 wait(0),
                 key(13),
                 key(13),
                 wait(10'000'000),
                 at(23, 59, 59),
                 key('{'),
                 kClose,
                 key(3),
                 wait(7),
                 kClose,
                 at(12, 34, 56),
                 ScriptStep{Kind::Close, 417},
                 ScriptStep{Kind::Break, 1},
                 key('q')};
  Steps manyWaits;
  for (int i = 0; i < 40; ++i) {
    manyWaits.push_back(wait(i * 1000));
    // Odd rounds add a blank and even rounds a q, so that tokens of growing length shift where the
    // lines end and what ends them.
    manyWaits.push_back(key(i % 2 ? ' ' : 'q'));
  }
  for (const Steps& steps : {everyCode, spaces, mixed, manyWaits, Steps{key(' ')}}) {
    std::string text = formatKeyScript(steps);
    EXPECT_EQ(show(parseKeyScript(text)), show(steps)) << text;
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      // The assertion leaves the test at once. Going on with npos would make end + 1 wrap to 0 and
      // start the loop over without end.
      ASSERT_NE(end, std::string::npos) << "the text ends with a line break";
      EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
      EXPECT_NE(text[end - 1], ' ') << "no trailing blank";
    }
  }
}

// Arbitrary bytes: the parser either reads steps that survive a round trip or
// throws KeyScriptError, nothing else. Pieces of tokens make the accepted
// scripts hold tokens too.
TEST(KeyScriptParse, ArbitraryBytes) {
  const std::string pieces[] = {"{wait 3}",
                                "{key 25}",
                                "{time 01:02:03}",
                                "{close}",
                                "{enter}",
                                "{",
                                "}",
                                "wait ",
                                "key ",
                                "time ",
                                "enter",
                                "close",
                                "lbrace",
                                "1",
                                "25",
                                "0",
                                ":",
                                "\r",
                                "\n",
                                "\t",
                                " ",
                                "a",
                                "\x01",
                                "\xE3\x81\x82",
                                "\xFF",
                                std::string(1, '\0')};
  // A fixed seed gives the same 5000 texts on every run, so a failure can be repeated.
  std::uint32_t state = 12345;
  // The product wraps modulo 2^32. The low 8 bits are dropped because the low bits of such a
  // generator repeat after short periods, and the callers take small remainders.
  auto next = [&] { return (state = state * 1664525u + 1013904223u) >> 8; };
  int accepted = 0, withTokens = 0;
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    // The length is drawn once, from 0 to 11 pieces; 0 gives the empty script. About one piece in
    // 16 is a single random byte instead of an entry from the table.
    for (std::uint32_t n = next() % 12; n > 0; --n) {
      text += next() % 16 == 0 ? std::string(1, static_cast<char>(next())) : pieces[next() % std::size(pieces)];
    }
    try {
      Steps steps = parseKeyScript(text);
      ++accepted;
      // An unclosed brace is refused, so an accepted text that holds '{' contains at least one
      // whole token.
      if (text.find('{') != std::string::npos) ++withTokens;
      EXPECT_EQ(show(parseKeyScript(formatKeyScript(steps))), show(steps)) << text;
    } catch (const KeyScriptError&) {
    }
  }
  // These floors keep the test from passing emptily: a parser that refused nearly everything would
  // leave nothing to compare.
  EXPECT_GT(accepted, 500);
  EXPECT_GT(withTokens, 200);
}
