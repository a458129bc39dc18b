// The soak's generator of random key scripts: a whole run's keys from a
// seed, with the clock's start in front so that the script replays alike.
#pragma once

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>

namespace test {

// Keys of every kind, mostly the ones the prompts take.
inline std::string makeScript(std::mt19937& rng, int keys) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string script;
  if (pick(8) == 0) {
    script += "2";  // the instruction pages first
    for (int i = 0; i < 11; ++i) script += static_cast<char>('a' + pick(26));
  }
  script += "1";
  script += static_cast<char>('0' + pick(10));  // game type, free placement with 6..9
  script += static_cast<char>('1' + pick(5));   // difficulty
  const char times[] = "0001112349";
  script += times[pick(10)];  // message time, mostly short
  static const char* const kOther[] = {"{esc}",     "{enter}", "{tab}", "{bs}", "{space}",  "{key 30}", "{key 12}",
                                       "{key 200}", "x",       "q",     "!",    "{lbrace}", "}"};
  for (int i = 0; i < keys; ++i) {
    int r = pick(100);
    if (r < 50) {
      script += "134679"[pick(6)];
    } else if (r < 60) {
      script += "05Zz28"[pick(6)];
    } else if (r < 75) {
      script += static_cast<char>('0' + pick(10));
    } else if (r < 82) {
      script += "YNyn"[pick(4)];
    } else if (r < 90) {
      // Long enough now and then for the timed waits to run out.
      script += "{wait " + std::to_string(pick(3) == 0 ? 20000 + pick(80000) : 1 + pick(200)) + "}";
    } else {
      script += kOther[pick(static_cast<int>(std::size(kOther)))];
    }
  }
  // One game in twenty is cut short by a closed window or Ctrl+C, between two keys.
  if (pick(20) == 0) {
    std::size_t at = script.size() * static_cast<std::size_t>(pick(100)) / 100;
    while (at < script.size() && script.find('{', at) > script.find('}', at)) ++at;
    script.insert(at, pick(2) ? "{close}" : "{ctrl-c}");
  }
  return script;
}

// The script of one soak game: its clock as a {time} token, then its keys.
inline std::string makeGameScript(std::uint32_t seed, int keys) {
  std::mt19937 rng(seed);
  std::string keysOfGame = makeScript(rng, keys);
  int clock = static_cast<int>(rng() % 86400);
  char time[32];
  std::snprintf(time, sizeof time, "{time %02d:%02d:%02d}", clock / 3600, clock / 60 % 60, clock % 60);
  return time + keysOfGame;
}

}  // namespace test
