/*
 * Turns key reads and clock readings into checked text lines, reads such lines back, and follows a
 * running game against them. parseKeptRecord accepts a record only if every whole line passes its
 * check and the count has no gap; keptScript then turns its events into steps for a replay. In a
 * run, keyRead and clockRead build an event and pass it to meet while entries of the continued
 * record are still to come, and to keep afterwards. The first write goes out with the first new
 * key and carries the old record or a new header; later writes only append.
 */
#include "console/kept_record.h"

#include <array>
#include <cstdio>
#include <stdexcept>

#include "console/os.h"
#include "console/runtime.h"

namespace console {

namespace {

// Must hold no blank: fieldsOf splits the header at spaces, and parseKeptRecord expects exactly
// four fields.
constexpr std::string_view kMagic = "norza95-record";
constexpr int kFormat = 1;

// The usual reflected CRC-32, one table step a byte. The table is built on the first call and
// shared by all later ones.
std::uint32_t crc32(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (char b : bytes) c = table[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Expects seconds within one day: 3661 gives 01:01:01, which clockSecondsOf turns back into 3661.
std::string clockText(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

// Strict on purpose, as it also validates what is read back: 23:59:59 gives 86399, while 24:00:00
// or 1:02:03 gives nullopt.
std::optional<int> clockSecondsOf(std::string_view t) {
  if (t.size() != 8 || t[2] != ':' || t[5] != ':') return std::nullopt;
  int parts[3];
  for (int i = 0; i < 3; ++i) {
    // The digit pairs start at 0, 3 and 6, just past the colons tested above.
    char a = t[static_cast<std::size_t>(i) * 3], b = t[static_cast<std::size_t>(i) * 3 + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
    parts[i] = (a - '0') * 10 + (b - '0');
  }
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
  return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

// A line with its check: the text, a space and the CRC-32 of the text.
std::string checked(const std::string& text) {
  char crc[16];
  std::snprintf(crc, sizeof crc, " %08x\n", static_cast<unsigned>(crc32(text)));
  return text + crc;
}

// The text of a line whose check holds, or nullopt.
std::optional<std::string_view> checkedText(std::string_view line) {
  std::size_t space = line.rfind(' ');
  // Nine is the space and the eight digits that checked() writes; a shorter or longer check is
  // refused.
  if (space == std::string_view::npos || line.size() - space != 9) return std::nullopt;
  std::uint32_t crc = 0;
  for (char c : line.substr(space + 1)) {
    // Lower case only, as %08x writes it, so a check in capitals does not pass.
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    crc = crc << 4 | static_cast<std::uint32_t>(digit);
  }
  std::string_view text = line.substr(0, space);
  if (crc32(text) != crc) return std::nullopt;
  return text;
}

// The fields are views into text, whose bytes must outlive them. Two spaces in a row give an empty
// field, which upsets the field count or fails to parse; empty text gives no fields.
std::vector<std::string_view> fieldsOf(std::string_view text) {
  std::vector<std::string_view> fields;
  while (!text.empty()) {
    std::size_t space = text.find(' ');
    fields.push_back(text.substr(0, space));
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return fields;
}

// Plain decimal digits up to max (or hexadecimal ones), else nullopt.
std::optional<std::int64_t> numberOf(std::string_view digits, std::int64_t max, int radix = 10) {
  if (digits.empty() || digits.size() > 19) return std::nullopt;
  std::int64_t v = 0;
  for (char c : digits) {
    int digit = c >= '0' && c <= '9' ? c - '0' : radix == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    v = v * radix + digit;
    // Tested after every digit, so v is at most max before the next multiplication. With the
    // largest max used here, 2^50, that product stays far from overflowing 64 bits.
    if (v > max) return std::nullopt;
  }
  return v;
}

// Field 0, the sequence number, is not looked at here: parseKeptRecord compares it with the count
// it expects.
std::optional<KeptEvent> eventOf(const std::vector<std::string_view>& f) {
  KeptEvent e;
  if (f.size() == 6 && f[1] == "K") {
    auto polls = numberOf(f[2], std::int64_t{1} << 50), code = numberOf(f[3], 255);
    auto seed = numberOf(f[4], 0xFFFFFFFF, 16), line = numberOf(f[5], 65535);
    if (!polls || !code || !seed || !line || f[4].size() != 8) return std::nullopt;
    e.kind = KeptEvent::Kind::Key;
    e.polls = *polls;
    e.code = static_cast<int>(*code);
    e.seed = static_cast<std::uint32_t>(*seed);
    e.line = static_cast<int>(*line);
    return e;
  }
  if (f.size() == 4 && f[1] == "C") {
    auto base = numberOf(f[2], 86399);
    // The time is parsed only to validate it; the event keeps the text itself, since meet compares
    // text.
    if (!base || !clockSecondsOf(f[3])) return std::nullopt;
    e.kind = KeptEvent::Kind::Clock;
    e.base = static_cast<int>(*base);
    e.text = std::string(f[3]);
    return e;
  }
  return std::nullopt;
}

}  // namespace

// The version must hold no blank, or the header would split into more than four fields and be
// refused when read back.
std::string formatKeptHeader(const KeptHeader& header) {
  return checked(std::string(kMagic) + " " + std::to_string(kFormat) + " " + header.version + " " +
                 clockText(header.clockSeconds));
}

std::string formatKeptEvent(std::size_t sequence, const KeptEvent& event) {
  std::string text = std::to_string(sequence);
  if (event.kind == KeptEvent::Kind::Key) {
    char seed[16];
    std::snprintf(seed, sizeof seed, "%08x", static_cast<unsigned>(event.seed));
    text += " K " + std::to_string(event.polls) + " " + std::to_string(event.code) + " " + seed + " " +
            std::to_string(event.line);
  } else {
    text += " C " + std::to_string(event.base) + " " + event.text;
  }
  return checked(text);
}

// Checks run from the general to the particular: the line's own check and magic, then format, then
// version, then clock. When an entry is damaged or missing, record already holds the events before
// it, but wholeEntries is still empty, so use record only if "" is returned.
std::string parseKeptRecord(std::string_view bytes, const std::string& version, KeptRecordText& record) {
  record = KeptRecordText{};
  if (bytes.empty()) return "it is empty";
  std::size_t end = bytes.find('\n');
  if (end == std::string_view::npos) return "it is cut short in its first line";
  std::optional<std::string_view> header = checkedText(bytes.substr(0, end));
  std::vector<std::string_view> h = header ? fieldsOf(*header) : std::vector<std::string_view>{};
  if (h.size() != 4 || h[0] != kMagic) return "it is no record of a game (its first line is damaged)";
  if (h[1] != std::to_string(kFormat)) return "it is of another format (" + std::string(h[1]) + ")";
  if (h[2] != version) return "it was made by another version (" + std::string(h[2]) + ")";
  std::optional<int> clock = clockSecondsOf(h[3]);
  if (!clock) return "its first line is damaged";
  record.header = KeptHeader{std::string(h[2]), *clock};
  std::size_t at = end + 1;
  while (at < bytes.size()) {
    end = bytes.find('\n', at);
    if (end == std::string_view::npos) {
      // Only an append cut short leaves a line without its end: its entry
      // was never taken as kept.
      record.tornTail = true;
      break;
    }
    const std::size_t sequence = record.events.size() + 1;
    std::optional<std::string_view> text = checkedText(bytes.substr(at, end - at));
    std::vector<std::string_view> f = text ? fieldsOf(*text) : std::vector<std::string_view>{};
    std::optional<KeptEvent> event = f.empty() ? std::nullopt : eventOf(f);
    if (!event) return "it is damaged at entry " + std::to_string(sequence);
    // Compared as text, so 02 does not pass for 2. If entry 3 follows entry 1, the message names
    // entry 2.
    if (f[0] != std::to_string(sequence)) return "entry " + std::to_string(sequence) + " is missing";
    record.events.push_back(*event);
    at = end + 1;
  }
  // After a torn line, at still points to its start, so the copy ends with the line end of the
  // last whole entry and new entries can follow directly.
  record.wholeEntries = std::string(bytes.substr(0, at));
  if (record.tornTail && record.events.empty()) return "it is cut short in its first entry";
  return "";
}

std::vector<ScriptStep> keptScript(const KeptRecordText& record) {
  std::vector<ScriptStep> steps;
  std::size_t timeSlot = 0;  // where the {time} for the last key goes: just before it
  for (const KeptEvent& e : record.events) {
    if (e.kind == KeptEvent::Kind::Key) {
      appendWaits(steps, e.polls);
      timeSlot = steps.size();
      steps.push_back({ScriptStep::Kind::Key, e.code});
    } else {
      ScriptStep token{ScriptStep::Kind::Time, e.base};
      // A later reading after the same key replaces the earlier token: a first key without waits,
      // then readings with base 100 and 200, gives Key, then Time 100 and Key, then Time 200 and
      // Key.
      if (timeSlot > 0 && steps[timeSlot - 1].kind == ScriptStep::Kind::Time) {
        steps[timeSlot - 1] = token;
      } else {
        steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(timeSlot), token);
        // The insertion moved the key up by one; the slot moves along and stays just before it.
        ++timeSlot;
      }
    }
  }
  return steps;
}

// The other members read game_, not the moved-from parameter, so game_ must stay declared first.
// When a record is continued, numbering goes on after its entries: with 12 to replay, the first
// new one is 13.
KeptRecord::KeptRecord(KeptGame game, int clockSeconds)
    : game_(std::move(game)),
      header_{game_.version, clockSeconds},
      sequence_(game_.keptBytes.empty() ? 0 : game_.replay.size()) {}

// Defined here because the header only declares GrowingFile, and the unique_ptr needs the complete
// type to destroy it.
KeptRecord::~KeptRecord() = default;

void KeptRecord::keyRead(std::int64_t polls, int code, std::uint32_t seed, int line) {
  KeptEvent e;
  e.kind = KeptEvent::Kind::Key;
  e.polls = polls;
  e.code = code;
  e.seed = seed;
  e.line = line;
  if (replaying()) {
    meet(e);
  } else {
    keep(e);
  }
}

void KeptRecord::clockRead(int base, const std::string& text) {
  KeptEvent e;
  e.kind = KeptEvent::Kind::Clock;
  e.base = base;
  e.text = text;
  if (replaying()) {
    meet(e);
  } else {
    keep(e);
  }
}

void KeptRecord::meet(const KeptEvent& event) {
  // Valid only while replaying() holds, as both callers check. Counting up first makes met_ the
  // entry's number from 1 for the messages below.
  const KeptEvent& expected = game_.replay[met_++];
  if (event == expected || !problem_.empty()) return;
  const std::string at = std::to_string(met_) + " of " + std::to_string(game_.replay.size());
  if (expected.kind == KeptEvent::Kind::Clock && event.kind == KeptEvent::Kind::Clock) {
    problem_ = "its {time} does not match: the clock reads " + event.text + " at entry " + at + ", the record says " +
               expected.text;
  } else if (expected.kind == KeptEvent::Kind::Clock) {
    problem_ = "it does not replay: the game reads a key where entry " + at + " reads the clock";
  } else if (event.kind == KeptEvent::Kind::Clock) {
    problem_ = "it does not replay: the game reads the clock where entry " + at + " is a key";
  } else {
    char seeds[64];
    std::snprintf(seeds, sizeof seeds, "random state %08x, not %08x", static_cast<unsigned>(event.seed),
                  static_cast<unsigned>(expected.seed));
    // Names one difference only: if both the line and the random state differ, the line is
    // reported.
    problem_ =
        "it does not replay: the key of entry " + at + " meets the game elsewhere (" +
        (event.line != expected.line   ? "line " + std::to_string(event.line) + ", not " + std::to_string(expected.line)
         : event.seed != expected.seed ? std::string(seeds)
                                       : "after another wait") +
        ")";
  }
  // A game that went elsewhere is not this record's: nothing more is met or kept.
  met_ = game_.replay.size();
  // With met_ at the end, later reads go to keep, which returns at once because of this flag.
  keeping_ = false;
}

void KeptRecord::keep(const KeptEvent& event) {
  if (!keeping_ || game_.path.empty()) return;
  // Waiting entries take their numbers here too, so the count has no gap once they are written
  // together.
  std::string entry = formatKeptEvent(++sequence_, event);
  // Until the first key, the entries wait: a run that reads no key leaves
  // the record that was kept before it as it was.
  if (!file_ && event.kind != KeptEvent::Kind::Key) {
    pending_ += entry;
    return;
  }
  // The first write holds the complete file: header or continued record, then the waiting clock
  // entries, then this key. After that only the new entry is written.
  std::string bytes =
      file_ ? entry : (game_.keptBytes.empty() ? formatKeptHeader(header_) : game_.keptBytes) + pending_ + entry;
  // written_ includes the header or continued record, so the limit applies to the whole file. An
  // entry that would pass it is dropped whole, never cut.
  if (written_ + bytes.size() > game_.limit) {
    stopKeeping("the record of this game is full (" + std::to_string(game_.limit) +
                " bytes); the rest of the run is not kept");
    return;
  }
  try {
    if (file_) {
      file_->append(bytes);
    } else {
      file_ = std::make_unique<os::GrowingFile>(os::GrowingFile::replace(game_.path, bytes));
      pending_.clear();
    }
    // Reached only when the write did not throw; a failure ends the keeping, not the game.
    written_ += bytes.size();
  } catch (const std::runtime_error& e) {
    stopKeeping(std::string(e.what()) + "; the game is no longer kept");
  }
}

// file_ is closed but stays set, so gameOver still counts the record as this run's, and calls
// close() on it again.
void KeptRecord::stopKeeping(const std::string& why) {
  keeping_ = false;
  if (file_) file_->close();
  std::fprintf(stderr, "norza95: %s\n", why.c_str());
}

void KeptRecord::gameOver() {
  // Ending while entries are still to come means the replay diverged, so this returns before the
  // removal below and the record stays on disk.
  if (replaying()) {
    if (problem_.empty()) {
      problem_ = "the game ends at entry " + std::to_string(met_) + " of " + std::to_string(game_.replay.size()) +
                 ", before the record does";
    }
    met_ = game_.replay.size();
    keeping_ = false;
    return;
  }
  keeping_ = false;
  if (game_.path.empty()) return;
  // The record goes if it is this game's: made by this run, or continued.
  const bool ours = file_ || !game_.keptBytes.empty();
  if (file_) file_->close();
  // A run that read no key and continued nothing wrote no file, so a record already at this path
  // is left alone.
  if (ours) os::removeFile(game_.path);
}

}  // namespace console
