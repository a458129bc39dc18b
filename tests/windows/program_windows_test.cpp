// norza95.exe from outside, on Windows: every pinned game replayed by the
// program with every output compared, the faults that only Windows has
// (text outputs with CRLF line ends, a second run's rename over the first
// run's outputs, two existing outputs taken for one file), the console
// output of a program of the window subsystem, wide paths, and the game
// kept by a window run in the user's local application data.
#include <gtest/gtest.h>

#include <windows.h>
// windows.h first: shlobj.h builds on its types.
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/keyscript.h"
#include "console/os/win32_text.h"
#include "console/png.h"
#include "corpus_replay.h"

namespace fs = std::filesystem;
using console::os::narrow;
using console::os::widen;

namespace {

const fs::path kProgram = NORZA95_BINARY;
const fs::path kCorpus = NORZA_CORPUS_DIR;

struct Ran {
  DWORD exitCode = 0xFFFFFFFF;
  std::string out, err;
};

// Quotes one argument as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& argument) {
  std::wstring q = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"')
      q.append(backslashes * 2 + 1, L'\\');
    else
      q.append(backslashes, L'\\');
    backslashes = 0;
    q += c;
  }
  q.append(backslashes * 2, L'\\');
  return q + L"\"";
}

// Reads a pipe to its end on a thread of its own, so that neither pipe
// fills while the other is read.
DWORD WINAPI drainPipe(LPVOID parameter) {
  auto* pipe = static_cast<std::pair<HANDLE, std::string*>*>(parameter);
  char chunk[4096];
  DWORD n = 0;
  while (ReadFile(pipe->first, chunk, sizeof chunk, &n, nullptr) && n > 0) pipe->second->append(chunk, n);
  return 0;
}

// Runs the program with these arguments (UTF-8) in folder, its standard
// output and error caught, and waits for its end.
Ran runProgram(const std::vector<std::string>& arguments, const fs::path& folder) {
  Ran ran;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  if (!CreatePipe(&outRead, &outWrite, &inherit, 0) || !CreatePipe(&errRead, &errWrite, &inherit, 0)) return ran;
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  std::wstring line = quoted(kProgram.wstring());
  for (const std::string& a : arguments) line += L" " + quoted(widen(a));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION process{};
  const std::wstring where = folder.wstring();
  const BOOL started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, where.c_str(), &startup, &process);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  std::pair<HANDLE, std::string*> outPipe{outRead, &ran.out}, errPipe{errRead, &ran.err};
  HANDLE readers[] = {CreateThread(nullptr, 0, drainPipe, &outPipe, 0, nullptr),
                      CreateThread(nullptr, 0, drainPipe, &errPipe, 0, nullptr)};
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &ran.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  WaitForMultipleObjects(2, readers, TRUE, INFINITE);
  for (HANDLE h : readers) CloseHandle(h);
  CloseHandle(outRead);
  CloseHandle(errRead);
  return ran;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class ProgramWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("norza95-windows-" + std::to_string(rd()));
    ASSERT_TRUE(fs::create_directories(dir_));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

std::vector<std::string> corpusGames() {
  std::vector<std::string> games;
  for (const auto& entry : fs::directory_iterator(kCorpus)) {
    if (entry.path().extension() == ".keys") games.push_back(entry.path().stem().string());
  }
  std::sort(games.begin(), games.end());
  return games;
}

// Every pinned game, replayed by the program: the text dump and the state
// dump byte for byte as pinned (LF line ends, no CR), the record and the
// screenshot's pixels those of the same game replayed in this process; then
// again over the first run's outputs, which are replaced.
TEST_F(ProgramWindowsTest, EveryPinnedGameGivesThePinnedOutputsTwice) {
  const std::vector<std::string> games = corpusGames();
  ASSERT_GE(games.size(), 10u);
  for (const std::string& game : games) {
    SCOPED_TRACE(game);
    const std::string keys = readFile(kCorpus / (game + ".keys"));
    corpus::ReplayOptions options;
    options.digests = false;
    options.record = true;
    options.screenshot = true;
    const corpus::Replay replayed = corpus::replay(keys, options);
    int w = 0, h = 0;
    const std::vector<std::uint32_t> expectedPixels = console::decodePng(replayed.screenshot, w, h);
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE("run " + std::to_string(round));
      const Ran ran = runProgram({"--headless", "--keys-file=" + (kCorpus / (game + ".keys")).string(),
                                  "--dump-text=t.txt", "--dump-state=s.json", "--record=r.keys", "--screenshot=p.png"},
                                 dir_);
      ASSERT_EQ(ran.exitCode, 0u) << ran.err;
      EXPECT_EQ(ran.err, "");
      const std::string text = readFile(dir_ / "t.txt");
      EXPECT_EQ(text.find('\r'), std::string::npos);
      EXPECT_EQ(text, readFile(kCorpus / (game + ".text")));
      EXPECT_EQ(readFile(dir_ / "s.json"), readFile(kCorpus / (game + ".state.json")));
      EXPECT_EQ(readFile(dir_ / "r.keys"), replayed.recorded);
      EXPECT_EQ(console::decodePng(readFile(dir_ / "p.png"), w, h), expectedPixels);
      EXPECT_EQ(w, 640);
      EXPECT_EQ(h, 384);
    }
    // Nothing beside the outputs: no temporary file left behind.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      (void)entry;
      ++files;
    }
    EXPECT_EQ(files, 4u);
  }
}

// Two outputs are one file only when they are: by volume and file index
// for files that exist (a second name made by a hard link included), by
// name without regard to case for files not there yet.
TEST_F(ProgramWindowsTest, TwoOutputsAreOneFileOnlyWhenTheyAre) {
  struct Case {
    const char* what;
    std::string text, state;
    bool same;
  };
  const Case cases[] = {
      {"two existing files", "a.txt", "b.json", false},
      {"one existing, one new", "a.txt", "new.json", false},
      {"the same name", "a.txt", "a.txt", true},
      {"the same name in another case", "a.txt", "A.TXT", true},
      {"through the folder's other name", "a.txt", (dir_ / "." / "a.txt").string(), true},
      {"a hard link", "a.txt", "link.txt", true},
      {"two new names in different cases", "n.txt", "N.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made again for each case: a run replaces its outputs by new files.
    std::error_code ignored;
    for (const char* name : {"a.txt", "b.json", "link.txt", "new.json", "n.txt"}) fs::remove(dir_ / name, ignored);
    writeFile(dir_ / "a.txt", "old a");
    writeFile(dir_ / "b.json", "old b");
    ASSERT_TRUE(CreateHardLinkW((dir_ / "link.txt").wstring().c_str(), (dir_ / "a.txt").wstring().c_str(), nullptr));
    const Ran ran =
        runProgram({"--headless", "--keys={time 10:00:00}", "--dump-text=" + c.text, "--dump-state=" + c.state}, dir_);
    if (c.same) {
      EXPECT_EQ(ran.exitCode, 2u);
      EXPECT_NE(ran.err.find("name the same file"), std::string::npos) << ran.err;
    } else {
      EXPECT_EQ(ran.exitCode, 0u) << ran.err;
      EXPECT_EQ(ran.err, "");
    }
  }
}

// A program of the window subsystem writes its help, its version and its
// option errors to the streams it was given, with LF line ends.
TEST_F(ProgramWindowsTest, HelpVersionAndOptionErrorsReachTheStreams) {
  const Ran help = runProgram({"--help"}, dir_);
  EXPECT_EQ(help.exitCode, 0u);
  EXPECT_EQ(help.out.rfind("Usage: norza95 [OPTION]...\n", 0), 0u) << help.out;
  EXPECT_EQ(help.out.find('\r'), std::string::npos);
  const Ran version = runProgram({"--version"}, dir_);
  EXPECT_EQ(version.exitCode, 0u);
  EXPECT_EQ(version.out, "norza95 4.0\n");
  const Ran wrong = runProgram({"--scale=99"}, dir_);
  EXPECT_EQ(wrong.exitCode, 2u);
  EXPECT_EQ(wrong.err, "norza95: --scale wants a whole number from 1 to 16, not '99'\n");
  EXPECT_EQ(wrong.out, "");
}

// Paths and arguments beyond the system's code page: a folder and a key
// script named in Japanese, read and written by their wide names.
TEST_F(ProgramWindowsTest, WidePathsAndArguments) {
  const fs::path folder = dir_ / fs::path(L"\u6226\u8266");  // "battleship"
  ASSERT_TRUE(fs::create_directories(folder));
  const std::string keys = readFile(kCorpus / "attack-narrow.keys");
  writeFile(folder / fs::path(L"\u9375.keys"), keys);
  const std::string folderUtf8 = narrow(folder.wstring());
  const Ran ran = runProgram({"--headless", "--keys-file=" + folderUtf8 + "\\" + narrow(L"\u9375.keys"),
                              "--dump-text=" + folderUtf8 + "\\" + narrow(L"\u753b\u9762.txt")},
                             dir_);
  ASSERT_EQ(ran.exitCode, 0u) << ran.err;
  EXPECT_EQ(readFile(folder / fs::path(L"\u753b\u9762.txt")), readFile(kCorpus / "attack-narrow.text"));
}

// The folder a run keeps its game in: the user's local application data.
fs::path keptFolder() {
  PWSTR base = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &base) != S_OK) return {};
  fs::path folder = fs::path(base) / L"norza95";
  CoTaskMemFree(base);
  return folder;
}

// The key script of a pinned game split at its k-th key: the keys up to it,
// and the script after it.
std::pair<std::string, std::string> splitAtKey(const std::string& keys, std::size_t k) {
  std::vector<console::ScriptStep> steps = console::parseKeyScript(keys);
  std::erase_if(steps, [](const console::ScriptStep& s) { return s.kind == console::ScriptStep::Kind::Time; });
  std::size_t at = 0;
  for (std::size_t seen = 0; at < steps.size() && seen < k; ++at) {
    if (steps[at].kind == console::ScriptStep::Kind::Key) ++seen;
  }
  const auto cut = steps.begin() + static_cast<std::ptrdiff_t>(at);
  std::string before = console::formatKeyScript(std::vector<console::ScriptStep>(steps.begin(), cut));
  std::string after = console::formatKeyScript(std::vector<console::ScriptStep>(cut, steps.end()));
  std::erase(before, '\n');
  std::erase(after, '\n');
  return {before, after};
}

// A game played in the window and closed is kept, one key on the disk at a
// time, in the user's local application data; --continue without a window
// goes on with it to the same end as the game played without the break, and
// another run in the window while one holds the folder neither keeps nor
// continues a game.
TEST_F(ProgramWindowsTest, AGameClosedInTheWindowIsKeptAndContinued) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no screen for the window";
  const fs::path folder = keptFolder();
  ASSERT_FALSE(folder.empty());
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  const std::string keys = readFile(kCorpus / "attack-narrow.keys");
  const std::string clock = "--clock=06:37:25";
  const std::vector<std::string> outputs = {"--dump-text=t.txt", "--dump-state=s.json"};
  auto dumps = [&] { return readFile(dir_ / "t.txt") + readFile(dir_ / "s.json"); };

  std::vector<std::string> whole = {"--headless", clock, "--keys=" + splitAtKey(keys, 0).second};
  whole.insert(whole.end(), outputs.begin(), outputs.end());
  const Ran played = runProgram(whole, dir_);
  ASSERT_EQ(played.exitCode, 0u) << played.err;
  const std::string expected = dumps();
  ASSERT_FALSE(expected.empty());

  for (std::size_t k : {1u, 9u}) {
    SCOPED_TRACE("closed after key " + std::to_string(k));
    const auto [first, rest] = splitAtKey(keys, k);
    const Ran window = runProgram({clock, "--keys=" + first + "{close}"}, dir_);
    ASSERT_EQ(window.exitCode, 0u) << window.err;
    EXPECT_EQ(window.err, k == 1 ? ""
                                 : "norza95: a game is kept from an earlier run (norza95 --continue goes on "
                                   "with it); this new game replaces it at its first key\n");
    ASSERT_TRUE(fs::exists(folder / "kept-game.record"));
    // Nothing beside the record and its lock: no new file left behind.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_TRUE(entry.path().filename() == L"kept-game.record" || entry.path().filename() == L"kept-game.record.lock")
          << entry.path().string();
      ++files;
    }
    EXPECT_EQ(files, 2u);

    std::vector<std::string> continued = {"--headless", "--continue", clock, "--keys=" + rest};
    continued.insert(continued.end(), outputs.begin(), outputs.end());
    const Ran went = runProgram(continued, dir_);
    ASSERT_EQ(went.exitCode, 0u) << went.err;
    EXPECT_EQ(went.err, "");
    EXPECT_EQ(dumps(), expected);
  }

  // Another window holds the folder's lock (this process, as a run would):
  // a window run neither continues the kept game nor replaces it.
  const std::string before = readFile(folder / "kept-game.record");
  HANDLE lock = CreateFileW((folder / L"kept-game.record.lock").wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  OVERLAPPED at{};
  ASSERT_TRUE(LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at));
  const Ran second = runProgram({clock, "--continue", "--keys=" + splitAtKey(keys, 3).first + "{close}"}, dir_);
  UnlockFileEx(lock, 0, 1, 0, &at);
  CloseHandle(lock);
  EXPECT_EQ(second.exitCode, 0u) << second.err;
  EXPECT_EQ(second.err,
            "norza95: another norza95 window keeps its game here; this game is not kept, and none is continued\n");
  EXPECT_EQ(readFile(folder / "kept-game.record"), before);
  fs::remove_all(folder, ignored);
}

}  // namespace
