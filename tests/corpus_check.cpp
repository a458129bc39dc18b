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

// The trace key by key; returns false at the first key that differs.
bool compareTrace(const std::string& name, const std::string& expectedText, const std::string& actualText) {
  std::vector<corpus::TraceLine> expected = corpus::parseTrace(expectedText);
  std::vector<corpus::TraceLine> actual = corpus::parseTrace(actualText);
  for (std::size_t i = 0; i < expected.size() || i < actual.size(); ++i) {
    if (i >= actual.size()) {
      const corpus::TraceLine& e = expected[i];
      std::printf("%s: the replay read %zu keys, the expectation %zu: key #%zu (%s at %s.keys:%s) was never read\n",
                  name.c_str(), actual.size(), expected.size(), i, e.key.c_str(), name.c_str(), e.place.c_str());
      return false;
    }
    if (i >= expected.size()) {
      const corpus::TraceLine& a = actual[i];
      std::printf("%s: the replay read %zu keys, the expectation %zu: key #%zu (%s at %s.keys:%s) is one too many\n",
                  name.c_str(), actual.size(), expected.size(), i, a.key.c_str(), name.c_str(), a.place.c_str());
      return false;
    }
    const corpus::TraceLine& e = expected[i];
    const corpus::TraceLine& a = actual[i];
    if (e.raw == a.raw) continue;
    std::printf("%s: first difference at key #%zu (%s at %s.keys:%s): %s differ%s\n", name.c_str(), i,
                a.key.c_str(), name.c_str(), a.place.c_str(), digestNames(e, a).c_str(),
                i > 0 ? "" : " (already at the first key)");
    if (i > 0) {
      std::printf("  the key before, #%zu (%s at %s.keys:%s), still agreed\n", i - 1, actual[i - 1].key.c_str(),
                  name.c_str(), actual[i - 1].place.c_str());
    }
    std::printf("  expected: %s\n  replayed: %s\n", e.raw.c_str(), a.raw.c_str());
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
