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
      std::printf("%s: cannot read %s%s (record it with tools/record-corpus.sh)\n", name.c_str(), base.c_str(), suffix);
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
  std::string failure = corpus::compareTrace(name, trace, corpus::traceText(replayed, places)) +
                        corpus::compareDump(name, "state dump", state, replayed.stateDump) +
                        corpus::compareDump(name, "text dump", text, replayed.textDump);
  std::fputs(failure.c_str(), stdout);
  bool ok = failure.empty();
  if (ok) std::printf("%s: %zu keys, both dumps agree\n", name.c_str(), replayed.keys.size());
  return ok ? 0 : 1;
}
