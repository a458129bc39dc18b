/*
 * Plays a key script through the game without a display and turns the run into text that can be
 * compared with a recorded expectation. Hooks that the runtime calls at key polls and pauses take
 * digests of the game tables, the text layer and the graphics layer. The trace built from them has
 * one line per key read and a closing line for the end of the run; the comparison splits both
 * traces by the same rules and reports the first line that differs. Script places let a report
 * point to the line and column of a key. The runtime is reached through the global console::run(),
 * so one replay must finish before the next starts.
 */
#include "corpus_replay.h"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

#include "app/state_dump.h"
#include "console/run_state.h"
#include "console/session.h"
#include "console/window_state.h"
#include "game/start.h"
#include "game/state.h"

namespace corpus {

// Walks the raw text beside parseKeyScript's result, giving each step a line and column that both
// count from 1. "a\r\nb" yields 1:1 and 2:1.
std::vector<ScriptPlace> stepPlaces(std::string_view text) {
  std::vector<console::ScriptStep> steps = console::parseKeyScript(text);
  std::vector<ScriptPlace> places;
  int line = 1;
  std::size_t lineStart = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    char c = text[pos];
    if (c == '\n' || c == '\r') {
      // CR LF is stepped over as a single break, otherwise such files would count two lines for
      // each one.
      pos += c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
      lineStart = pos;
      ++line;
      continue;
    }
    places.push_back({line, static_cast<int>(pos - lineStart) + 1});
    // A braced token is one step, placed at its opening brace: in "{esc}x" the steps stand at
    // columns 1 and 6.
    pos = c == '{' ? text.find('}', pos) + 1 : pos + 1;
  }
  // traceText looks places up by step index, so a differing count would attach keys to the wrong
  // places.
  if (places.size() != steps.size()) throw std::logic_error("key script steps and places disagree");
  return places;
}

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (char c : bytes) {
    // Without the cast, bytes above 127 would be sign-extended where char is signed, and the
    // digest would depend on the platform.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

std::uint64_t fnv1aWords(const std::uint32_t* words, std::size_t count) {
  // Four interleaved FNV-1a lanes over pairs of words, folded together at the
  // end: the same digest everywhere, four times as fast as one lane.
  constexpr std::uint64_t kPrime = 1099511628211ull;
  std::uint64_t lane[4] = {14695981039346656037ull, 14695981039346656037ull ^ 1, 14695981039346656037ull ^ 2,
                           14695981039346656037ull ^ 3};
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    for (int l = 0; l < 4; ++l) {
      // Lane l takes words 2l and 2l+1 of the block, the first as the low half. Shifting rather
      // than reading memory as 64 bits keeps the result independent of byte order.
      std::uint64_t pair = words[i + 2 * l] | std::uint64_t{words[i + 2 * l + 1]} << 32;
      lane[l] = (lane[l] ^ pair) * kPrime;
    }
  }
  // The words left after the last full block of eight all go into lane 0: with 11 words, the last
  // three.
  for (; i < count; ++i) lane[0] = (lane[0] ^ words[i]) * kPrime;
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint64_t l : lane) h = (h ^ l) * kPrime;
  return h;
}

std::uint64_t tablesDigest() { return fnv1a(app::stateDumpJson()); }

// Four bytes per cell, row by row. Changing their order or number changes the text digests, so
// recorded traces would no longer match.
std::uint64_t textDigest() {
  const console::MainWindow& w = *console::run().window;
  std::string cells;
  cells.reserve(console::kRows * console::kColumns * 4);
  for (const console::TextRow& row : w.textLayer) {
    for (const console::Cell& cell : row) {
      cells += static_cast<char>(cell.character);
      cells += static_cast<char>(cell.color);
      cells += static_cast<char>(cell.mode);
      cells += static_cast<char>(cell.byteKind);
    }
  }
  return fnv1a(cells);
}

std::uint64_t pixelsDigest() {
  const std::vector<std::uint32_t>& layer = console::graphicsPixels(*console::run().window);
  return fnv1aWords(layer.data(), layer.size());
}

Replay replay(std::string_view script, const ReplayOptions& options) {
  std::vector<console::ScriptStep> steps = console::parseKeyScript(script);
  bool clockFirst = false;
  // The first Time or Key step decides. A script with neither is refused too.
  for (const console::ScriptStep& step : steps) {
    if (step.kind == console::ScriptStep::Kind::Time) {
      clockFirst = true;
      break;
    }
    if (step.kind == console::ScriptStep::Kind::Key) break;
  }
  if (!clockFirst) throw std::invalid_argument("the key script sets no clock before its first key");

  Replay result;
  // Most keys leave the pixels as they were: the digest is taken again only
  // when the graphics layer changed since the last key.
  std::vector<std::uint32_t> lastLayer;
  std::uint64_t lastPixels = 0;
  auto pixels = [&] {
    const std::vector<std::uint32_t>& layer = console::graphicsPixels(*console::run().window);
    // The saved layer starts empty, so the first call with a non-empty layer computes a digest.
    if (layer != lastLayer) {
      lastLayer = layer;
      lastPixels = pixelsDigest();
    }
    return lastPixels;
  };
  // The pauses since the last key read, folded into one digest.
  std::uint64_t pauses = fnv1a("");
  // Feeds a value in as eight bytes, lowest first, using the FNV-1a step: a count of 3 goes in as
  // one byte 3 and seven zeros.
  auto fold = [&pauses](std::uint64_t value) {
    for (int i = 0; i < 8; ++i) pauses = (pauses ^ ((value >> (8 * i)) & 0xff)) * 1099511628211ull;
  };
  game::resetTables();
  console::SessionOptions session;
  // The steps are moved out here, so anything that inspects them has to come before.
  session.script = std::move(steps);
  session.record = options.record;
  // When waiting is true, the key is still at the front of the buffer, so the digests show the
  // screen as it stood when the key was read, before the program acts on it. This hook and the
  // pause hook hold references to locals of replay and must not be called after it returns.
  session.onKeyPoll = [&](bool waiting) {
    if (waiting) {
      const console::Run& r = console::run();
      KeyRead key;
      key.index = static_cast<int>(result.keys.size());
      key.code = r.window->keyBuffer.front();
      // The feed's next index already points past the step that supplied this key. With next at 0
      // this gives -1, which traceText treats as having no place.
      key.step = static_cast<int>(r.feed.next) - 1;
      if (options.digests) {
        key.tables = tablesDigest();
        key.text = textDigest();
        key.pixels = pixels();
        key.pauses = pauses;
      }
      // Starting afresh here makes each key carry just the pauses between the key before and
      // itself.
      pauses = fnv1a("");
      result.keys.push_back(key);
    }
    // Called on every poll, waiting or not, and after the push, so the observer already sees the
    // new key in the result.
    if (options.observer) options.observer(result, waiting);
  };
  if (options.digests) {
    // Screens shown only during a pause are gone by the next key read; folding them in here lets
    // the trace notice a change in them.
    session.onPause = [&](int count) {
      fold(static_cast<std::uint64_t>(count));
      fold(textDigest());
      fold(pixels());
    };
  }
  if (!console::startUp(session, console::makeHeadlessPlatform())) {
    throw std::runtime_error("the headless platform opened no window");
  }
  // The window exists only once startUp has succeeded, and the setting must be in place before the
  // program draws.
  if (options.drawAtOnce) console::run().window->held.holding = false;
  console::runProgram(game::programStart);
  // What the screen holds when the run ends, drawn after the last key.
  result.end = {static_cast<int>(result.keys.size()), -1, -1};
  if (options.digests && console::run().window) {
    result.end.tables = tablesDigest();
    result.end.text = textDigest();
    result.end.pixels = pixels();
    result.end.pauses = pauses;
  }
  if (options.endPicture && console::run().window) {
    const std::vector<std::uint32_t>& picture = console::picture(*console::run().window);
    result.endPicture = fnv1aWords(picture.data(), picture.size());
  }
  // Dumps, recording and screenshot are taken while the run is still up, so shutdown has to stay
  // last.
  result.stateDump = app::stateDumpJson();
  result.textDump = console::textDump();
  if (options.record) result.recorded = console::recordedScript();
  if (options.screenshot) result.screenshot = console::screenshotPng();
  console::shutdown();
  return result;
}

// The space gets a name because trace lines are split at spaces, and the opening brace because it
// starts a token. Code 65 gives "A", code 30 gives "{key 30}".
std::string keyName(int code) {
  switch (code) {
    case 13: return "{enter}";
    case 27: return "{esc}";
    case 9: return "{tab}";
    case 8: return "{bs}";
    case 32: return "{space}";
    case 3: return "{ctrl-c}";
    case '{': return "{lbrace}";
    default: break;
  }
  if (code > 32 && code < 127) return std::string(1, static_cast<char>(code));
  return "{key " + std::to_string(code) + "}";
}

// Writes seven fields separated by spaces, the number parseTrace expects. The end line uses "end"
// as its key and "-" as its place.
std::string traceText(const Replay& replay, const std::vector<ScriptPlace>& places) {
  std::string out;
  auto append = [&](const KeyRead& key, const std::string& name, const std::string& where) {
    char line[160];
    std::snprintf(line, sizeof line, "%d %s %s %016llx %016llx %016llx %016llx\n", key.index, name.c_str(),
                  where.c_str(), static_cast<unsigned long long>(key.tables), static_cast<unsigned long long>(key.text),
                  static_cast<unsigned long long>(key.pixels), static_cast<unsigned long long>(key.pauses));
    out += line;
  };
  for (const KeyRead& key : replay.keys) {
    ScriptPlace place = key.step >= 0 && static_cast<std::size_t>(key.step) < places.size()
                            ? places[static_cast<std::size_t>(key.step)]
                            : ScriptPlace{};
    append(key, keyName(key.code), std::to_string(place.line) + ":" + std::to_string(place.column));
  }
  append(replay.end, "end", "-");
  return out;
}

namespace {

// The views point into the given text, which must outlive them. A final line break adds no empty
// line: "a\nb" and "a\nb\n" both give two.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) end = text.size();
    out.push_back(text.substr(0, end));
    text.remove_prefix(end < text.size() ? end + 1 : end);
  }
  return out;
}

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    // A token such as {key 30} holds a space of its own.
    if (line[at] == '{' && line.substr(at, end - at).find('}') == std::string_view::npos) {
      // For "{key 30} 2:5" the first space is at 4, inside the token; the end moves to 8, just
      // past the brace. An unclosed brace takes the rest of the line.
      end = line.find('}', at);
      end = end == std::string_view::npos ? line.size() : end + 1;
    }
    out.emplace_back(line.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

}  // namespace

std::vector<TraceLine> parseTrace(std::string_view text) {
  std::vector<TraceLine> out;
  for (std::string_view raw : lines(text)) {
    std::vector<std::string> w = words(raw);
    TraceLine t;
    t.raw = std::string(raw);
    if (w.size() == 7) {
      t.index = std::atoi(w[0].c_str());
      t.key = w[1];
      t.place = w[2];
      t.tables = w[3];
      t.text = w[4];
      t.pixels = w[5];
      t.pauses = w[6];
    } else {
      // A line without exactly seven words keeps its raw text, so compareTrace still notices that
      // it differs.
      t.index = -1;
    }
    out.push_back(std::move(t));
  }
  return out;
}

LineDifference firstDifference(std::string_view expected, std::string_view actual) {
  std::vector<std::string_view> a = lines(expected), b = lines(actual);
  for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
    std::string_view x = i < a.size() ? a[i] : "(no line)";
    std::string_view y = i < b.size() ? b[i] : "(no line)";
    // The sizes are tested as well as the text, since a real line could itself read "(no line)".
    if (i >= a.size() || i >= b.size() || x != y) {
      return {static_cast<int>(i) + 1, std::string(x), std::string(y)};
    }
  }
  return {};
}

namespace {

// mingw's own printf (C99, %zu) checked as such, not as the system's.
#ifdef __MINGW32__
#define NORZA_PRINTF_FORMAT gnu_printf
#else
#define NORZA_PRINTF_FORMAT printf
#endif
// The attribute lets the compiler check the arguments against the format; parameters count from 1,
// so the format is the second and its values start at the third.
void say(std::string& out, const char* format, ...) __attribute__((format(NORZA_PRINTF_FORMAT, 2, 3)));
void say(std::string& out, const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  out += line;
}

// Lists the differing fields, joined by commas. A changed script place counts as a key difference
// even when the key itself is the same.
std::string digestNames(const TraceLine& e, const TraceLine& a) {
  std::string out;
  auto add = [&](bool differs, const char* name) {
    if (!differs) return;
    if (!out.empty()) out += ", ";
    out += name;
  };
  add(e.index != a.index, "key index");
  add(e.key != a.key || e.place != a.place, "key");
  add(e.tables != a.tables, "tables");
  add(e.text != a.text, "text layer");
  add(e.pixels != a.pixels, "pixels");
  add(e.pauses != a.pauses, "screens during the pauses before it");
  return out;
}

}  // namespace

// Returns an empty string when the traces agree. Otherwise it reports the first difference alone,
// because one divergence tends to carry into the digests of later keys.
std::string compareTrace(const std::string& name, const std::string& expectedText, const std::string& actualText) {
  std::string out;
  std::vector<TraceLine> expected = parseTrace(expectedText);
  std::vector<TraceLine> actual = parseTrace(actualText);
  auto where = [&](const TraceLine& t) { return t.key + " at " + name + ".keys:" + t.place; };
  for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
    const TraceLine& e = expected[i];
    const TraceLine& a = actual[i];
    if (e.raw == a.raw) continue;
    // A line's position equals the number of keys before it, so i serves both as the count of keys
    // read and as the number of the next one.
    if (a.key == "end" && e.key != "end") {
      say(out, "%s: the replay ended after %zu keys; the expectation reads key #%zu (%s) next\n", name.c_str(), i, i,
          where(e).c_str());
    } else if (e.key == "end" && a.key != "end") {
      say(out, "%s: the expectation ends after %zu keys; the replay reads key #%zu (%s) too\n", name.c_str(), i, i,
          where(a).c_str());
    } else if (a.key == "end") {
      say(out, "%s: every key agrees, but at the end of the run the %s differ\n", name.c_str(),
          digestNames(e, a).c_str());
    } else {
      say(out, "%s: first difference at key #%zu (%s): %s differ\n", name.c_str(), i, where(a).c_str(),
          digestNames(e, a).c_str());
      if (i > 0) say(out, "  the key before, #%zu (%s), still agreed\n", i - 1, where(actual[i - 1]).c_str());
    }
    say(out, "  expected: %s\n  replayed: %s\n", e.raw.c_str(), a.raw.c_str());
    return out;
  }
  // Reached only when all lines present in both traces agree, so one trace is a shortened form of
  // the other.
  if (expected.size() != actual.size()) {
    say(out, "%s: the trace has %zu lines, the expectation %zu\n", name.c_str(), actual.size(), expected.size());
  }
  return out;
}

std::string compareDump(const std::string& name, const char* what, const std::string& expected,
                        const std::string& actual) {
  std::string out;
  if (expected == actual) return out;
  LineDifference d = firstDifference(expected, actual);
  // Texts that differ although their lines all match, such as "x" and "x\n", can differ only in
  // the last line break, which lines() drops.
  if (d.line == 0) {
    say(out, "%s: the %s differs in its final line break\n", name.c_str(), what);
  } else {
    say(out, "%s: the %s differs from line %d\n  expected: %s\n  replayed: %s\n", name.c_str(), what, d.line,
        d.expected.c_str(), d.actual.c_str());
  }
  return out;
}

}  // namespace corpus
