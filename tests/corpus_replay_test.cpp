// The pinned games' replay: what a failure names, that the digests are the
// ones their names promise, and that the in-process replay is the program's.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "corpus_replay.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error, so a caller that needs the
// contents has to check for that itself.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const fs::path kCorpus = NORZA_CORPUS_DIR;

TEST(CorpusReplay, StepPlacesFollowLinesAndTokens) {
  std::string script = "{time 01:02:03}\r\nab{wait 5}\n{key 30}c\r{enter}";
  std::vector<corpus::ScriptPlace> places = corpus::stepPlaces(script);
  const std::pair<int, int> expected[] = {{1, 1}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 9}, {4, 1}};
  ASSERT_EQ(places.size(), std::size(expected));
  for (std::size_t i = 0; i < places.size(); ++i) {
    EXPECT_EQ(places[i].line, expected[i].first) << "step " << i;
    EXPECT_EQ(places[i].column, expected[i].second) << "step " << i;
  }
}

TEST(CorpusReplay, DigestsAreFnv1a) {
  // The published 64-bit FNV-1a values.
  EXPECT_EQ(corpus::fnv1a(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(corpus::fnv1a("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(corpus::fnv1a("foobar"), 0x85944171f73967e8ull);
  // The pixel digest sees every word, the last odd ones included.
  std::vector<std::uint32_t> pixels(19, 7);
  std::uint64_t all = corpus::fnv1aWords(pixels.data(), pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // One word at a time differs from the all-7 buffer; it is put back below so that the next
    // round again tests a single word.
    pixels[i] = 8;
    EXPECT_NE(corpus::fnv1aWords(pixels.data(), pixels.size()), all) << "word " << i;
    pixels[i] = 7;
  }
}

TEST(CorpusReplay, AScriptWithoutItsClockIsRefused) {
  EXPECT_THROW(corpus::replay("1"), std::invalid_argument);
  // A clock that comes after the first key is refused as well as a missing one.
  EXPECT_THROW(corpus::replay("1{time 10:00:00}2"), std::invalid_argument);
}

// A pinned game with one key changed: the failure names that key, its place
// in the script, and what differs; the dumps at the end differ too.
TEST(CorpusReplay, AChangedKeyIsTheFirstDifference) {
  std::string keys = readFile(kCorpus / "defence-victory.keys");
  ASSERT_FALSE(keys.empty());
  corpus::Replay pinned = corpus::replay(keys);
  std::string trace = corpus::traceText(pinned, corpus::stepPlaces(keys));
  // Stops here on a shorter game, since keys[39] is read below.
  ASSERT_GT(pinned.keys.size(), 40u);
  EXPECT_EQ(corpus::compareTrace("g", trace, trace), "");

  // Turn the 40th key read into a Z: the fleet's moves end there.
  const corpus::KeyRead& key = pinned.keys[39];
  std::vector<corpus::ScriptPlace> places = corpus::stepPlaces(keys);
  corpus::ScriptPlace place = places[static_cast<std::size_t>(key.step)];
  std::istringstream lines(keys);
  std::string changed, line;
  for (int n = 1; std::getline(lines, line); ++n) {
    // Overwrites one character, so the step must be a plain key, not a braced token. The length
    // stays the same, which keeps every later place valid. A key that is already Z becomes 0, so
    // the script really changes.
    if (n == place.line) line[static_cast<std::size_t>(place.column - 1)] = key.code == 'Z' ? '0' : 'Z';
    // getline drops the "\n", so it is added back; a "\r" before it stays in the line. Lines are
    // split at "\n" alone here, so they match stepPlaces only in a script without a lone "\r".
    changed += line + "\n";
  }
  corpus::Replay replayed = corpus::replay(changed);
  std::string failure = corpus::compareTrace("g", trace, corpus::traceText(replayed, corpus::stepPlaces(changed)));
  std::string at = std::to_string(place.line) + ":" + std::to_string(place.column);
  EXPECT_NE(failure.find("g: first difference at key #39 ("), std::string::npos) << failure;
  EXPECT_NE(failure.find("at g.keys:" + at + "): key differ"), std::string::npos) << failure;
  // The report also mentions the key before the difference.
  EXPECT_NE(failure.find("#38"), std::string::npos) << failure;
  EXPECT_NE(corpus::compareDump("g", "state dump", pinned.stateDump, replayed.stateDump), "");
}

TEST(CorpusReplay, EachDigestIsNamedWhenItAloneDiffers) {
  // Each row holds the key's number, the key, its line:column, then the digests of tables, text
  // layer, pixels and the screens during the pauses before it. The end row carries the number of
  // keys read and "-" for a place.
  const std::string base =
      "0 6 2:5 000000000000000a 000000000000000b 000000000000000c 000000000000000d\n"
      "1 {key 30} 2:6 0000000000000001 0000000000000002 0000000000000003 0000000000000007\n"
      "2 end - 0000000000000004 0000000000000005 0000000000000006 0000000000000008\n";
  struct Case {
    const char* replayed;
    const char* says;
  };
  // The first four rows change one digest of key #1 each, in column order. The last ends the run
  // one key early.
  const Case cases[] = {
      {"1 {key 30} 2:6 00000000000000ff 0000000000000002 0000000000000003 0000000000000007",
       "g: first difference at key #1 ({key 30} at g.keys:2:6): tables differ"},
      {"1 {key 30} 2:6 0000000000000001 00000000000000ff 0000000000000003 0000000000000007",
       "g: first difference at key #1 ({key 30} at g.keys:2:6): text layer differ"},
      {"1 {key 30} 2:6 0000000000000001 0000000000000002 00000000000000ff 0000000000000007",
       "g: first difference at key #1 ({key 30} at g.keys:2:6): pixels differ"},
      {"1 {key 30} 2:6 0000000000000001 0000000000000002 0000000000000003 00000000000000ff",
       "g: first difference at key #1 ({key 30} at g.keys:2:6): screens during the pauses before it differ"},
      {"1 end - 0000000000000004 0000000000000005 0000000000000006 0000000000000008",
       "g: the replay ended after 1 keys; the expectation reads key #1 ({key 30} at g.keys:2:6) next"},
  };
  for (const Case& c : cases) {
    std::string replayed = base.substr(0, base.find('\n') + 1) + c.replayed + "\n";
    // A case that is itself an end row closes the trace; the others still need the end row of
    // base.
    if (std::string(c.replayed).find(" end ") == std::string::npos) replayed += base.substr(base.rfind("2 end"));
    std::string failure = corpus::compareTrace("g", base, replayed);
    // Only the first line of the failure is compared, as more text may follow it.
    EXPECT_EQ(failure.substr(0, failure.find('\n')), c.says);
  }
  std::string endOnly = base.substr(0, base.rfind("2 end")) +
                        "2 end - 0000000000000004 0000000000000005 00000000000000ff 0000000000000008\n";
  // 58 is the length of the expected beginning, so the two change together.
  EXPECT_EQ(corpus::compareTrace("g", base, endOnly).substr(0, 58),
            "g: every key agrees, but at the end of the run the pixels ");
}

// The pinned games replay in this process as the program replays them.
TEST(CorpusReplay, TheProgramGivesTheSameDumps) {
  // The process id keeps test runs at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("norza95-corpus-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const char* name : {"defence-empty-sea", "free-placement-redo"}) {
    fs::path keys = kCorpus / (std::string(name) + ".keys");
    // The program runs inside the folder, so the relative dump names land there, and its user data
    // goes there too. Single quotes allow spaces in the paths, but not a single quote.
    std::string command = "cd '" + dir.string() + "' && XDG_DATA_HOME='" + dir.string() +
                          "' '" NORZA95_BINARY "' --headless --keys-file='" + keys.string() +
                          "' --dump-state=s.json --dump-text=t";
    // Stops on a failed run; otherwise the second game could be compared with the dumps the first
    // one left under the same names.
    ASSERT_EQ(std::system(command.c_str()), 0) << name;
    corpus::Replay replayed = corpus::replay(readFile(keys));
    EXPECT_EQ(readFile(dir / "s.json"), replayed.stateDump) << name;
    EXPECT_EQ(readFile(dir / "t"), replayed.textDump) << name;
    // Ties both replays to the pinned state file, so they cannot drift together unnoticed.
    EXPECT_EQ(readFile(kCorpus / (std::string(name) + ".state.json")), replayed.stateDump) << name;
  }
  fs::remove_all(dir);
}

}  // namespace
