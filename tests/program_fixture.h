// The norza95 program run from the outside, as a script runs it: in a folder
// of the test's own, with its per-user data in that folder's data/ and its
// per-user state (the kept game) in data/state/.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test {

struct ProgramResult {
  int exitCode;  // -1: ended by a signal
  std::string err;
};

class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("norza95-run-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "data");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The shell command that runs the program in dir_ with these arguments
  // (shell-quoted by the caller), with env's variables ("A=1 B=2", or "env
  // -u A ..." to remove some).
  std::string command(const std::string& args, std::string env = "") const {
    if (env.rfind("env ", 0) == 0) env.erase(0, 4);
    return "cd '" + dir_.string() + "' && exec env " + env + " XDG_DATA_HOME='" + (dir_ / "data").string() +
           "' XDG_STATE_HOME='" + (dir_ / "data" / "state").string() + "' '" NORZA95_BINARY "' " + args;
  }
  // Runs that command to its end, its stderr kept.
  ProgramResult run(const std::string& args, const std::string& env = "SDL_VIDEODRIVER=offscreen") const {
    std::string err = (dir_ / "stderr").string();
    int status = std::system(("(" + command(args, env) + ") 2>'" + err + "'").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(err)};
  }
  static std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
  }

  std::filesystem::path dir_;
};

}  // namespace test
