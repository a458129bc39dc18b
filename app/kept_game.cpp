#include "app/kept_game.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "console/os.h"
#include "console/session.h"
#include "game/start.h"
#include "game/state.h"

namespace app {

namespace {

void say(const std::string& line) { std::fprintf(stderr, "norza95: %s\n", line.c_str()); }

// Renames the record aside under a name of its own; its new name, or "" when
// it could not be moved (then why is set).
std::string moveAside(const std::string& path, std::string& why) {
  const console::os::LocalTime t = console::os::localTimeNow();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, ".bad-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  for (int n = 1; n <= 100; ++n) {
    std::string aside = path + stamp + (n > 1 ? "-" + std::to_string(n) : "");
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) continue;
    why = console::os::renameFile(path, aside);
    return why.empty() ? aside : "";
  }
  why = "every name beside it is taken";
  return "";
}

// The new files of a record that a run killed while it made them left
// beside it (.kept-game.record.XXXX.tmp); with the lock held, nothing else
// writes there.
void removeLeftovers(const std::string& path) {
  const std::filesystem::path record(path);
  const std::string prefix = "." + record.filename().string() + ".";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(record.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() + 4 && name.ends_with(".tmp")) {
      console::os::removeFile(entry.path().string());
    }
  }
}

// What is wrong with the record at path ("" when it continues), the record
// read into record.
std::string readKeptRecord(const std::string& path, console::KeptRecordText& record) {
  const console::os::ReadResult file =
      console::os::readFile(path, console::os::ReadOptions{.limit = console::kMaxKeptRecordBytes, .refuseLinks = true});
  switch (file.outcome) {
    case console::os::ReadOutcome::Read: break;
    case console::os::ReadOutcome::TooLarge:
      return "it is larger than " + std::to_string(console::kMaxKeptRecordBytes >> 20) + " MiB";
    case console::os::ReadOutcome::NotAFile: return "it is not a regular file";
    case console::os::ReadOutcome::Failed: return "it cannot be read (" + file.reason + ")";
    // Only an end signal cuts a read short: the run ends, nothing is judged.
    case console::os::ReadOutcome::Interrupted: return "its reading was cut short";
  }
  std::string problem = console::parseKeptRecord(file.text, versionNumber(), record);
  if (!problem.empty()) return problem;
  problem = console::checkKeptRecord(record, versionNumber(), game::programStart);
  // The replay leaves the game's tables as it ended; the run starts afresh.
  game::resetTables();
  return problem;
}

}  // namespace

std::optional<std::string> keptRecordPath() {
  std::optional<std::filesystem::path> folder = console::os::userStateFolder("norza95");
  if (!folder) return std::nullopt;
  return (*folder / "kept-game.record").string();
}

KeptStart keptStart(const Options& options) {
  KeptStart start;
  const bool window = !options.headless;
  if (!window && !options.continueGame) return start;
  std::optional<std::string> path = keptRecordPath();
  if (!path) {
    if (options.continueGame) say("no per-user state folder (is HOME set?): no game to continue; a new game starts");
    return start;
  }
  if (window) {
    // The game of a window open meanwhile is that one's to keep.
    std::string why;
    start.lock = console::os::HeldLock::take(*path + ".lock", why);
    if (!start.lock) {
      say(why.empty() ? "another norza95 window keeps its game here; this game is not kept, and none is continued"
                      : "the game cannot be kept (" + why + "); it is not kept, and none is continued");
      return start;
    }
    start.kept = console::KeptGame{*path, versionNumber(), {}, ""};
    removeLeftovers(*path);
  }
  std::error_code ec;
  const bool there = std::filesystem::exists(std::filesystem::symlink_status(*path, ec));
  if (!options.continueGame) {
    if (there) {
      say("a game is kept from an earlier run (norza95 --continue goes on with it); "
          "this new game replaces it at its first key");
    }
    return start;
  }
  if (!there) {
    say("no game is kept to continue; a new game starts");
    return start;
  }
  console::KeptRecordText record;
  std::string problem = readKeptRecord(*path, record);
  // A signal during the replay asks the program to end: nothing is judged.
  if (console::os::endRequested()) return start;
  if (!problem.empty()) {
    std::string why;
    std::string aside = moveAside(*path, why);
    say("the kept game cannot be continued: " + problem + "; " +
        (aside.empty() ? "it could not be moved aside (" + why + ")" : "it is kept as " + aside) +
        "; a new game starts");
    return start;
  }
  if (record.tornTail) say("the kept game's last entry was cut short; it goes on from the key before");
  start.replay = console::keptScript(record);
  start.clockSeconds = record.header.clockSeconds;
  if (window) {
    start.kept = console::KeptGame{*path, versionNumber(), record.events, record.wholeEntries};
  }
  return start;
}

}  // namespace app
