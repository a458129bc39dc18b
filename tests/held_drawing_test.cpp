// Drawing held back while nothing reads the pixels changes nothing that can
// be seen: whole games, the pinned ones and a few hundred random ones, are
// played twice, drawn at once as in a window and held back as headless, and
// must end with the same dumps and show the same picture and graphics layer
// wherever one is read (now and then during the game, as a test or a player
// reads it, and at the end, as a screenshot does).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/run_state.h"
#include "console/window_state.h"
#include "corpus_replay.h"
#include "random_script.h"

namespace fs = std::filesystem;

namespace {

struct Played {
  corpus::Replay replay;
  // At every key read: whether the window counts as changed and when it was
  // last presented; at the key reads that read pixels, their digests too.
  std::vector<std::string> reads;
};

// Plays a script drawn at once or held back. Every key read whose index is
// phase modulo every (every 0: none) reads the picture and the layer.
Played play(const std::string& script, bool atOnce, bool digests, int every, int phase) {
  Played played;
  corpus::ReplayOptions options;
  options.digests = digests;
  options.endPicture = true;
  options.drawAtOnce = atOnce;
  options.observer = [&](const corpus::Replay& sofar, bool waiting) {
    if (!waiting) return;
    console::Run& r = console::run();
    const auto index = static_cast<int>(sofar.keys.size()) - 1;
    std::string read = std::to_string(index) + " dirty " + std::to_string(r.window->dirty) + " shown " +
                       std::to_string(r.lastPresentMicros);
    if (every > 0 && index % every == phase) {
      const std::vector<std::uint32_t>& picture = console::picture(*r.window);
      read += " picture " + std::to_string(corpus::fnv1aWords(picture.data(), picture.size())) + " layer " +
              std::to_string(corpus::pixelsDigest());
    }
    played.reads.push_back(std::move(read));
  };
  played.replay = corpus::replay(script, options);
  return played;
}

// The first difference between the two plays, or "".
std::string difference(const Played& atOnce, const Played& held) {
  const corpus::Replay &a = atOnce.replay, &b = held.replay;
  if (a.stateDump != b.stateDump) return "state dumps differ";
  if (a.textDump != b.textDump) return "text dumps differ:\n" + a.textDump + "\n" + b.textDump;
  if (a.endPicture != b.endPicture) return "the pictures at the end differ";
  if (a.end != b.end) return "the digests at the end differ";
  if (a.keys.size() != b.keys.size()) return "different numbers of keys read";
  for (std::size_t k = 0; k < a.keys.size(); ++k) {
    if (a.keys[k] != b.keys[k]) return "the digests of key " + std::to_string(k) + " differ";
  }
  if (atOnce.reads.size() != held.reads.size()) return "different numbers of key reads";
  for (std::size_t k = 0; k < atOnce.reads.size(); ++k) {
    if (atOnce.reads[k] != held.reads[k]) return "key read: " + atOnce.reads[k] + " | " + held.reads[k];
  }
  return "";
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The pinned games three ways: with the digests of every key (the layer read
// at every key and every pause); without them, held from one clear of the
// screen to the next, the picture read every 50th key; and not read at all
// until the end.
TEST(HeldDrawing, PinnedGamesShowWhatTheyShowDrawnAtOnce) {
  struct Way {
    const char* name;
    bool digests;
    int every;
  };
  static constexpr Way kWays[] = {{"digests", true, 0}, {"every 50th key", false, 50}, {"end only", false, 0}};
  int games = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(NORZA_CORPUS_DIR)) {
    if (entry.path().extension() != ".keys") continue;
    ++games;
    const std::string script = readFile(entry.path());
    for (const Way& way : kWays) {
      std::string why =
          difference(play(script, true, way.digests, way.every, 7), play(script, false, way.digests, way.every, 7));
      EXPECT_EQ(why, "") << entry.path().filename() << ", " << way.name;
    }
  }
  EXPECT_GT(games, 10);
}

// Random games of 3,000 keys, fifty in each part, the picture read at about
// seven keys of each.
class HeldDrawingSoak : public ::testing::TestWithParam<int> {};

TEST_P(HeldDrawingSoak, RandomGamesShowWhatTheyShowDrawnAtOnce) {
  for (int g = 0; g < 50; ++g) {
    const auto seed = static_cast<std::uint32_t>(GetParam() * 50 + g + 1);
    const std::string script = test::makeGameScript(seed, 3000);
    const int phase = static_cast<int>(seed % 397);
    std::string why = difference(play(script, true, false, 397, phase), play(script, false, false, 397, phase));
    ASSERT_EQ(why, "") << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, HeldDrawingSoak, ::testing::Range(0, 6));

}  // namespace
