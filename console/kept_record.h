// The running record of a game: every key the game reads and every reading
// of the clock, kept as they come in the per-user state folder, so that an
// interrupted run can be continued (--continue) by replaying it.
//
// The file is text, one entry a line, grown by appends that are on the disk
// before the game goes on:
//   norza95-record 1 VERSION HH:MM:SS CRC         the header: format, program
//                                                 version, the clock at start
//   SEQ K POLLS CODE SEED LINE CRC                a key read after POLLS empty
//                                                 polls, the random state and
//                                                 the source line at the read
//   SEQ C BASE HH:MM:SS CRC                       the clock read: its text, and
//                                                 the {time} (seconds) that
//                                                 gives it in a replay
// SEQ counts the entries from 1; CRC (8 hex digits) is the CRC-32 of the
// line before its last space. An append cut short leaves a last line
// without its line end: that entry alone is lost. Anything else out of
// place (a bad check, a gap in the count, a line after a bad one) is damage.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyscript.h"

namespace console {

namespace os {
class GrowingFile;
}

// The largest record kept (and read back): far beyond any game.
inline constexpr std::size_t kMaxKeptRecordBytes = std::size_t{8} << 20;

struct KeptEvent {
  enum class Kind { Key, Clock };
  Kind kind = Kind::Key;
  std::int64_t polls = 0;  // Key: the empty polls before it
  int code = 0;            // Key: the key code
  std::uint32_t seed = 0;  // Key: the random generator's state at the read
  int line = 0;            // Key: the source line of the read
  int base = 0;            // Clock: the {time} that makes a replay read text (seconds)
  std::string text;        // Clock: what the clock read, HH:MM:SS

  friend bool operator==(const KeptEvent&, const KeptEvent&) = default;
};

struct KeptHeader {
  std::string version;   // the program's version, no blanks
  int clockSeconds = 0;  // the clock at the program's start
};

// A record as read back.
struct KeptRecordText {
  KeptHeader header;
  std::vector<KeptEvent> events;
  std::string wholeEntries;  // the header and every whole entry, as read
  bool tornTail = false;     // the last entry was cut short and is left out
};

std::string formatKeptHeader(const KeptHeader& header);
std::string formatKeptEvent(std::size_t sequence, const KeptEvent& event);
// Reads a record made by this version. "" when it is sound (a torn last
// entry left out, as tornTail says), else what is wrong, in a few words.
std::string parseKeptRecord(std::string_view bytes, const std::string& version, KeptRecordText& record);
// The key script that replays the events: waits, keys, and the {time}
// tokens that make the clock read as it did.
std::vector<ScriptStep> keptScript(const KeptRecordText& record);

// How a run keeps its record (SessionOptions::kept).
struct KeptGame {
  std::string path;                         // where it is kept; "" writes nothing
  std::string version;                      // the program's version, for the header
  std::vector<KeptEvent> replay;            // what a continued game meets first, in order
  std::string keptBytes;                    // the record it continues, written again before its first new entry
  std::size_t limit = kMaxKeptRecordBytes;  // the most it writes
};

// The record of the running game: meets the events of the record it
// continues one by one, checking each, then keeps the new ones.
class KeptRecord {
 public:
  KeptRecord(KeptGame game, int clockSeconds);
  ~KeptRecord();
  KeptRecord(const KeptRecord&) = delete;
  KeptRecord& operator=(const KeptRecord&) = delete;

  void keyRead(std::int64_t polls, int code, std::uint32_t seed, int line);
  void clockRead(int base, const std::string& text);
  // The program ends through endProgram: the game is over and its record goes.
  void gameOver();

  // Whether events of the continued record are still to come.
  bool replaying() const { return met_ < game_.replay.size(); }
  // What went wrong in the replay ("" while nothing did).
  const std::string& problem() const { return problem_; }

 private:
  void meet(const KeptEvent& event);
  void keep(const KeptEvent& event);
  void stopKeeping(const std::string& why);

  KeptGame game_;
  KeptHeader header_;
  std::size_t met_ = 0;
  std::string problem_;
  std::unique_ptr<os::GrowingFile> file_;
  std::string pending_;  // entries made before the first key, not written yet
  std::size_t written_ = 0;
  std::size_t sequence_ = 0;
  bool keeping_ = true;
};

}  // namespace console
