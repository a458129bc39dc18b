/*
 * Turns key script text into ScriptStep values and such steps back into text. Parser walks the
 * text once from front to back, makes one step of each plain character or {token}, and throws
 * KeyScriptError with line and column at the first thing it can't read. KeyScriptWriter goes the
 * other way: its methods append to one string and count the current line's length, and take() ends
 * the last line and hands the string over. Both directions share kNamedKeys, and line breaks stand
 * for no key, so the writer may break lines between tokens.
 */
#include "console/keyscript.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace console {

namespace {

using Kind = ScriptStep::Kind;

struct NamedKey {
  std::string_view name;
  int code;
};

// The parser looks up by name, the writer by code. The writer's search keeps the last match, so a
// second name for a code would change what is written.
constexpr NamedKey kNamedKeys[] = {
    {"enter", 13}, {"esc", 27}, {"tab", 9}, {"bs", 8}, {"space", 32}, {"ctrl-c", 3}, {"lbrace", '{'},
};

// A byte shown in a message: printable ASCII as itself, anything else as \xNN,
// so that a message stays one printable line whatever the script holds.
void appendShown(std::string& out, std::string_view bytes) {
  // Exactly 24 bytes are shown whole; a 25th puts "..." in place of itself and the rest.
  constexpr std::size_t kMaxShown = 24;
  std::size_t n = 0;
  for (char c : bytes) {
    if (n++ == kMaxShown) {
      out += "...";
      return;
    }
    // Where char is signed, a byte from 0x80 up would be negative and print with extra F digits;
    // as unsigned it gives two.
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
}

std::string tokenText(std::string_view body) {
  std::string s = "{";
  appendShown(s, body);
  s += '}';
  return s;
}

// Plain decimal digits, at least one; nullopt for anything else or for a
// value above max.
std::optional<int> parseNumber(std::string_view digits, int max) {
  if (digits.empty()) return std::nullopt;
  long long v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // Tested after every digit, so v stops growing just past max and a long run of digits can't
    // overflow it. Leading zeros are accepted.
    if (v > max) return std::nullopt;
  }
  return static_cast<int>(v);
}

// Gives seconds since midnight: "01:02:03" is 3600 + 120 + 3 = 3723. The size test comes first, so
// the fixed positions below exist.
std::optional<int> parseClock(std::string_view t) {
  if (t.size() != 8 || t[2] != ':' || t[5] != ':') return std::nullopt;
  auto two = [&](std::size_t at, int max) -> std::optional<int> { return parseNumber(t.substr(at, 2), max); };
  std::optional<int> h = two(0, 23), m = two(3, 59), s = two(6, 59);
  if (!h || !m || !s) return std::nullopt;
  return *h * 3600 + *m * 60 + *s;
}

// Describes the character starting at text[at] (a byte >= 0x80): its code
// point when it is well-formed UTF-8, else the byte.
std::string describeNonAscii(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  int extra = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
  char buf[64];
  // A sequence cut off by the end of the text is reported as a single byte.
  if (extra > 0 && at + static_cast<std::size_t>(extra) < text.size()) {
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further bytes.
    // E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    std::uint32_t cp = lead & (0x3F >> extra);
    bool ok = true;
    for (int i = 1; i <= extra && ok; ++i) {
      unsigned char b = byte(at + static_cast<std::size_t>(i));
      ok = (b & 0xC0) == 0x80;
      cp = cp << 6 | (b & 0x3F);
    }
    // Refuses a code point written in more bytes than it needs. Two-byte forms need no test, as
    // their lead starts at 0xC2, which already means 0x80 or more.
    bool minimal = extra == 1 || (extra == 2 && cp >= 0x800) || (extra == 3 && cp >= 0x10000);
    if (ok && minimal && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
      std::snprintf(buf, sizeof buf, "non-ASCII character U+%04X (only ASCII may stand for itself)",
                    static_cast<unsigned>(cp));
      return buf;
    }
  }
  std::snprintf(buf, sizeof buf, "byte 0x%02X is not ASCII (only ASCII may stand for itself)", lead);
  return buf;
}

// Holds only a view of the text, which must outlive the parser. Good for one run(), which moves
// the steps out.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::vector<ScriptStep> run() {
    steps_.reserve(stepCount());
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      auto b = static_cast<unsigned char>(c);
      if (c == '\n') {
        newLine(pos_ + 1);
      } else if (c == '\r') {
        // CR LF counts as one line break, a lone CR as one too, so line numbers in messages fit
        // either kind of file.
        newLine(pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n' ? pos_ + 2 : pos_ + 1);
      } else if (c == '{') {
        token();
      } else if (c == '\t' || (b >= 0x20 && b < 0x7F)) {
        steps_.push_back({Kind::Key, b});
        ++pos_;
      } else if (b >= 0x80) {
        fail(pos_, describeNonAscii(text_, pos_));
      } else {
        char buf[64];
        // The same byte is given in hex and in decimal, since {key N} takes decimal: 0x1B is
        // suggested as {key 27}.
        std::snprintf(buf, sizeof buf, "control character 0x%02X (write it as {key %d})", b, b);
        fail(pos_, buf);
      }
    }
    return std::move(steps_);
  }

 private:
  // How many steps the text holds when it is well formed, so that the steps
  // take their room once and a long script costs little more than its steps.
  std::size_t stepCount() const {
    // Counts one for each plain character and one for each token: "ab{wait 5}" gives 3. An
    // unclosed token ends the count, as run() will throw there anyway.
    std::size_t n = 0;
    for (std::size_t i = 0; i < text_.size(); ++i) {
      char c = text_[i];
      if (c == '\n' || c == '\r') continue;
      ++n;
      if (c == '{') {
        std::size_t close = text_.find_first_of("}\n\r", i + 1);
        if (close == std::string_view::npos || text_[close] != '}') break;
        i = close;
      }
    }
    return n;
  }

  void newLine(std::size_t next) {
    pos_ = next;
    lineStart_ = next;
    ++line_;
  }

  // Columns count bytes from 1, so at must lie on the current line, at or after lineStart_.
  [[noreturn]] void fail(std::size_t at, const std::string& what) const {
    throw KeyScriptError("key script: line " + std::to_string(line_) + ", column " +
                         std::to_string(at - lineStart_ + 1) + ": " + what);
  }

  // A token from the '{' at pos_ to its '}'. The search stops at a line break
  // or another '{', so every byte is looked at a bounded number of times.
  void token() {
    std::size_t open = pos_;
    std::size_t close = open + 1;
    while (close < text_.size() && text_[close] != '}') {
      char c = text_[close];
      if (c == '{' || c == '\n' || c == '\r') break;
      ++close;
    }
    // The loop also stops at the end of the text, a line break or another '{'; only a '}' closes
    // the token.
    if (close >= text_.size() || text_[close] != '}') {
      fail(open, "unclosed '{' (a token ends with '}' on the same line; write a '{' key as {lbrace})");
    }
    std::string_view body = text_.substr(open + 1, close - open - 1);
    steps_.push_back(step(open, body));
    pos_ = close + 1;
  }

  // Whole bodies are matched before any argument is split off, so {ctrl-c} is the key with code 3
  // while {ctrl-c 5} is a Break step with value 5. Errors point at the token's '{'.
  ScriptStep step(std::size_t at, std::string_view body) const {
    for (const NamedKey& k : kNamedKeys) {
      if (body == k.name) return {Kind::Key, k.code};
    }
    if (body == "close") return {Kind::Close, 0};

    std::size_t space = body.find(' ');
    std::string_view name = body.substr(0, space);
    // Only the first space separates. In "{key  5}" the argument is " 5", which parseNumber
    // refuses.
    std::string_view arg = space == std::string_view::npos ? std::string_view{} : body.substr(space + 1);
    bool hasArg = space != std::string_view::npos;
    auto require = [&](std::string_view form) {
      if (!hasArg) fail(at, tokenText(body) + " needs an argument: " + std::string(form));
    };
    // Always throws through fail, so no branch that ends in bad() runs on into the next one.
    auto bad = [&](std::string_view form) {
      fail(at, "bad argument in " + tokenText(body) + ": expected " + std::string(form));
    };
    if (name == "key") {
      require("{key N}, N = 0..255");
      if (auto n = parseNumber(arg, 255)) return {Kind::Key, *n};
      bad("{key N}, N = 0..255 in decimal digits after one space");
    }
    if (name == "wait") {
      require("{wait N}, N = 0..10000000");
      if (auto n = parseNumber(arg, kMaxScriptWait)) return {Kind::Wait, *n};
      bad("{wait N}, N = 0..10000000 in decimal digits after one space");
    }
    if (name == "close") {
      // Zero is refused because the value 0 already stands for the plain {close}, matched above.
      if (auto n = parseNumber(arg, kMaxEndStatements); n && *n > 0) return {Kind::Close, *n};
      bad("{close N}, N = 1..2000000000 in decimal digits after one space");
    }
    if (name == "ctrl-c" && hasArg) {
      if (auto n = parseNumber(arg, kMaxEndStatements); n && *n > 0) return {Kind::Break, *n};
      bad("{ctrl-c N}, N = 1..2000000000 in decimal digits after one space");
    }
    if (name == "time") {
      require("{time HH:MM:SS}");
      if (auto t = parseClock(arg)) return {Kind::Time, *t};
      bad("{time HH:MM:SS}, HH 00..23, MM and SS 00..59, two digits each");
    }
    // A known key name gets here only with something after it, such as {enter 2}.
    for (const NamedKey& k : kNamedKeys) {
      if (name == k.name) fail(at, tokenText(body) + ": {" + std::string(k.name) + "} takes no argument");
    }
    fail(at, "unknown token " + tokenText(body));
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t lineStart_ = 0;
  int line_ = 1;
  std::vector<ScriptStep> steps_;
};

}  // namespace

std::vector<ScriptStep> parseKeyScript(std::string_view text) { return Parser(text).run(); }

void KeyScriptWriter::add(const ScriptStep& step) {
  switch (step.kind) {
    case Kind::Key: key(step.value); break;
    case Kind::Wait: wait(step.value); break;
    case Kind::Time: time(step.value); break;
    case Kind::Close: close(step.value); break;
    case Kind::Break: ctrlC(step.value); break;
  }
}

// Ending an unfinished line also lets endLine protect a trailing space. If nothing was added the
// result is empty, without a line break.
std::string KeyScriptWriter::take() {
  if (lineLength_ > 0) endLine();
  lineLength_ = 0;
  return std::move(out_);
}

void KeyScriptWriter::key(int code) {
  if (code < 0 || code > 255) throw std::invalid_argument("key script: key code out of range: " + std::to_string(code));
  // Must come before the printable range, which holds '{' too: written bare, it would open a token
  // when read back.
  if (code == '{') {
    put("{lbrace}");
  } else if (code >= 0x20 && code < 0x7F) {
    out_ += static_cast<char>(code);
    ++lineLength_;
  } else {
    std::string name;
    for (const NamedKey& k : kNamedKeys) {
      if (k.code == code) name = "{" + std::string(k.name) + "}";
    }
    put(name.empty() ? "{key " + std::to_string(code) + "}" : name);
    // Resets lineLength_, so the width test below doesn't add a blank line.
    if (code == 13) endLine();
  }
  // The width is tested after writing, so a line may run over it by part of a token; a token is
  // never split, as the parser needs its '}' on the same line.
  if (lineLength_ >= kLineWidth) endLine();
}

void KeyScriptWriter::wait(int n) {
  if (n < 0) throw std::invalid_argument("key script: negative wait: " + std::to_string(n));
  // Runs at least once, so a wait of 0 is still written as {wait 0}. A wait above kMaxScriptWait
  // becomes several tokens with the same sum, each within what the parser accepts.
  do {
    int part = n < kMaxScriptWait ? n : kMaxScriptWait;
    put("{wait " + std::to_string(part) + "}");
    if (lineLength_ >= kLineWidth) endLine();
    n -= part;
  } while (n > 0);
}

void KeyScriptWriter::time(int seconds) {
  if (seconds < 0 || seconds > 86399) {
    throw std::invalid_argument("key script: time out of range: " + std::to_string(seconds));
  }
  char buf[32];
  // 3723 gives 3723 / 3600 = 1, 62 % 60 = 2 and 3723 % 60 = 3, so {time 01:02:03}.
  std::snprintf(buf, sizeof buf, "{time %02d:%02d:%02d}", seconds / 3600, seconds / 60 % 60, seconds % 60);
  put(buf);
  endLine();
}

void KeyScriptWriter::close(int statements) {
  if (statements < 0 || statements > kMaxEndStatements) {
    throw std::invalid_argument("key script: close statements out of range: " + std::to_string(statements));
  }
  put(statements == 0 ? std::string("{close}") : "{close " + std::to_string(statements) + "}");
  if (lineLength_ >= kLineWidth) endLine();
}

void KeyScriptWriter::ctrlC(int statements) {
  // At least 1, unlike close: the parser refuses {ctrl-c 0}, and a bare {ctrl-c} would read back
  // as a key.
  if (statements < 1 || statements > kMaxEndStatements) {
    throw std::invalid_argument("key script: ctrl-c statements out of range: " + std::to_string(statements));
  }
  put("{ctrl-c " + std::to_string(statements) + "}");
  if (lineLength_ >= kLineWidth) endLine();
}

void KeyScriptWriter::put(const std::string& s) {
  out_ += s;
  lineLength_ += s.size();
}

void KeyScriptWriter::endLine() {
  // Only a space key writes a bare ' '; at the end of a line it could be
  // lost to an editor, so it becomes {space}.
  if (!out_.empty() && out_.back() == ' ') {
    out_.pop_back();
    out_ += "{space}";
  }
  out_ += '\n';
  lineLength_ = 0;
}

// parseKeyScript reads the result back as the same steps, except that a wait above kMaxScriptWait
// comes back as several.
std::string formatKeyScript(const std::vector<ScriptStep>& steps) {
  KeyScriptWriter w;
  for (const ScriptStep& s : steps) w.add(s);
  return w.take();
}

}  // namespace console
