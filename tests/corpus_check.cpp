// Replays one pinned game of tests/corpus headless and compares it with its
// expectations: the trace key by key, then both dumps in full. A failure
// names the game and the first key where replay and expectation part.
//
//   corpus_check DIR NAME
//
// Exits 0 when everything agrees, 1 on a difference, 2 on a missing or
// unreadable file. It never writes an expectation: tools/record-corpus.sh does.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "corpus_replay.h"

namespace {

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

std::string digestNames(const corpus::TraceLine& e, const corpus::TraceLine& a) {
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
  return out;
}

// The trace key by key; returns false at the first key that differs. Its
// last line holds the digests at the end of the run.
bool compareTrace(const std::string& name, const std::string& expectedText, const std::string& actualText) {
  std::vector<corpus::TraceLine> expected = corpus::parseTrace(expectedText);
  std::vector<corpus::TraceLine> actual = corpus::parseTrace(actualText);
  auto where = [&](const corpus::TraceLine& t) { return t.key + " at " + name + ".keys:" + t.place; };
  for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
    const corpus::TraceLine& e = expected[i];
    const corpus::TraceLine& a = actual[i];
    if (e.raw == a.raw) continue;
    if (a.key == "end" && e.key != "end") {
      std::printf("%s: the replay ended after %zu keys; the expectation reads key #%zu (%s) next\n", name.c_str(), i,
                  i, where(e).c_str());
    } else if (e.key == "end" && a.key != "end") {
      std::printf("%s: the expectation ends after %zu keys; the replay reads key #%zu (%s) too\n", name.c_str(), i, i,
                  where(a).c_str());
    } else if (a.key == "end") {
      std::printf("%s: every key agrees, but at the end of the run the %s differ\n", name.c_str(),
                  digestNames(e, a).c_str());
    } else {
      std::printf("%s: first difference at key #%zu (%s): %s differ\n", name.c_str(), i, where(a).c_str(),
                  digestNames(e, a).c_str());
      if (i > 0) std::printf("  the key before, #%zu (%s), still agreed\n", i - 1, where(actual[i - 1]).c_str());
    }
    std::printf("  expected: %s\n  replayed: %s\n", e.raw.c_str(), a.raw.c_str());
    return false;
  }
  if (expected.size() != actual.size()) {
    std::printf("%s: the trace has %zu lines, the expectation %zu\n", name.c_str(), actual.size(), expected.size());
    return false;
  }
  return true;
}

bool compareDump(const std::string& name, const char* what, const std::string& expected, const std::string& actual) {
  if (expected == actual) return true;
  corpus::LineDifference d = corpus::firstDifference(expected, actual);
  if (d.line == 0) {
    std::printf("%s: the %s differs in its final line break\n", name.c_str(), what);
  } else {
    std::printf("%s: the %s differs from line %d\n  expected: %s\n  replayed: %s\n", name.c_str(), what, d.line,
                d.expected.c_str(), d.actual.c_str());
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: corpus_check DIR NAME\n");
    return 2;
  }
  std::string dir = argv[1], name = argv[2], base = dir + "/" + name;
  std::string keys, state, text, trace;
  const std::pair<const char*, std::string*> files[] = {
      {".keys", &keys}, {".state.json", &state}, {".text", &text}, {".trace", &trace}};
  for (const auto& [suffix, content] : files) {
    if (!readFile(base + suffix, *content)) {
      std::printf("%s: cannot read %s%s (record it with tools/record-corpus.sh)\n", name.c_str(), base.c_str(),
                  suffix);
      return 2;
    }
  }
  corpus::Replay replayed;
  std::vector<corpus::ScriptPlace> places;
  try {
    places = corpus::stepPlaces(keys);
    replayed = corpus::replay(keys);
  } catch (const std::exception& e) {
    std::printf("%s: %s\n", name.c_str(), e.what());
    return 2;
  }
  bool ok = compareTrace(name, trace, corpus::traceText(replayed, places));
  ok &= compareDump(name, "state dump", state, replayed.stateDump);
  ok &= compareDump(name, "text dump", text, replayed.textDump);
  if (ok) std::printf("%s: %zu keys, both dumps agree\n", name.c_str(), replayed.keys.size());
  return ok ? 0 : 1;
}
