// Runtime error reports, the break report, the error record and the report
// of an unexpected fault.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>

#include "console/errors.h"
#include "game_fixture.h"

using namespace console;

namespace {

std::filesystem::path recordFile() { return test::testDataHome() / "Vostrel" / "Q-MORAV V6.3" / "RUNTIME" / "ERROR"; }

std::string readRecord() {
  std::ifstream in(recordFile(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> dumpLines() {
  std::vector<std::string> lines;
  std::istringstream in(textDump());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ErrorsTest : public test::GameTest {
 protected:
  void SetUp() override {
    test::GameTest::SetUp();
    std::filesystem::remove_all(recordFile().parent_path());
  }
};

}  // namespace

TEST_F(ErrorsTest, ReportAtTheCursorThenTheKeyPromptAndOneKeyEnds) {
  begin("x");
  locate(0, 10, 5);
  ImageArray image{};
  int line = __LINE__ + 1;
  EndReason end = test::endOf([&] { putImage(0, -9, 0, true, 20, 20, image); });
  EXPECT_EQ(end, EndReason::RuntimeError);
  std::vector<std::string> lines = dumpLines();
  EXPECT_EQ(lines[6], "NORZA95 [" + std::to_string(line) + "行]:エラー[5]");
  EXPECT_EQ(lines[7], "任意のキーを押してください");
  // The key ended the wait, which then printed its line break.
  EXPECT_EQ(window().cursorRow, 8);
  EXPECT_EQ(window().cursorColumn, 0);
  EXPECT_EQ(run().feed.next, run().feed.script.size());

  std::string record = readRecord();
  for (const std::string& value :
       std::vector<std::string>{"MODL=NORZA95\n", "LINE=" + std::to_string(line) + "\n", "CODE=5\n", "FUNC=67\n",
                                "INFO=3\n", "MODE=独立型\n", "RTL=V6.30 L10 U002+1\n"}) {
    EXPECT_NE(record.find(value), std::string::npos) << value << " in\n" << record;
  }
  EXPECT_TRUE(std::regex_search(record, std::regex("TIME=\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\n"))) << record;
  EXPECT_FALSE(std::filesystem::exists(recordFile().string() + ".tmp"));
}

namespace {

// Programs that would go on after a statement that reports.
void printAfterAnError() {
  spaces(-1);
  printText(0, "went on");
}
void printAfterABreak() {
  readKey(0);
  printText(0, "went on");
}

}  // namespace

TEST_F(ErrorsTest, NothingRunsAfterAReportAndTheProgramExitsWithZero) {
  struct Case {
    const char* what;
    const char* script;
    void (*program)();
    EndReason end;
    const char* reportStart;
  };
  const Case cases[] = {
      {"runtime error", "k", printAfterAnError, EndReason::RuntimeError, "NORZA95 ["},
      {"break", "{ctrl-c}k", printAfterABreak, EndReason::Break, "中断しました NORZA95["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    begin(c.script);
    runProgram(c.program);
    EXPECT_EQ(run().endReason, c.end);
    std::vector<std::string> lines = dumpLines();
    EXPECT_EQ(lines[1].rfind(c.reportStart, 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "任意のキーを押してください");
    // The key ended the wait, and with it the program: nothing more was printed.
    EXPECT_TRUE(scriptUsedUp());
    EXPECT_EQ(textDump().find("went on"), std::string::npos) << textDump();
    EXPECT_EQ(exitCode(), 0);
  }
}

TEST_F(ErrorsTest, KeysTypedBeforeTheErrorDoNotEndTheKeyWait) {
  begin("b");
  appendKey('a');
  appendKey('a');
  EXPECT_EQ(test::endOf([] { locate(0, 99, 0); }), EndReason::RuntimeError);
  // The buffer was emptied: the wait took the script's "b", not the typed "a".
  EXPECT_EQ(run().feed.next, run().feed.script.size());
  EXPECT_TRUE(window().keyBuffer.empty());
  EXPECT_EQ(window().cursorRow, 3);

  // Without any key the wait runs until the script is used up: no line break.
  begin("");
  appendKey('a');
  EXPECT_EQ(test::endOf([] { locate(0, 99, 0); }), EndReason::RuntimeError);
  EXPECT_EQ(window().cursorRow, 2);
  EXPECT_EQ(window().cursorColumn, 26);  // after the 13 full-width characters of the prompt
}

TEST_F(ErrorsTest, AnErrorDuringAReportGivesNoSecondReport) {
  run().inErrorReport = true;
  EXPECT_EQ(test::endOf([] { setColor(0, 99); }), EndReason::RuntimeError);
  EXPECT_EQ(textDump(), std::string(24, '\n'));
  EXPECT_EQ(run().errorCode, 0);
  EXPECT_FALSE(std::filesystem::exists(recordFile()));
}

TEST_F(ErrorsTest, ClosingTheWindowDuringTheKeyWaitEndsAtOnce) {
  begin("{close}");
  EXPECT_EQ(test::endOf([] { spaces(-1); }), EndReason::RuntimeError);
  EXPECT_FALSE(run().windowOpen);
}

TEST_F(ErrorsTest, BreakReportNamesTheLineOfTheStatement) {
  begin("{ctrl-c}z");
  locate(0, 0, 3);
  int line = __LINE__ + 1;
  EXPECT_EQ(test::endOf([] { readKey(0); }), EndReason::Break);
  std::vector<std::string> lines = dumpLines();
  EXPECT_EQ(lines[4], "中断しました NORZA95[" + std::to_string(line) + "行]");
  EXPECT_EQ(lines[5], "任意のキーを押してください");
  EXPECT_TRUE(run().ended);
  EXPECT_EQ(run().exitCode, 0);
}

TEST_F(ErrorsTest, UnwritableDataFolderStillReports) {
  // A data folder below a plain file cannot be created.
  auto blocker = test::testDataHome() / "blocker";
  std::ofstream(blocker) << "x";
  ::setenv("XDG_DATA_HOME", blocker.c_str(), 1);
  begin("k");
  EXPECT_EQ(test::endOf([] { pause(-1); }), EndReason::RuntimeError);
  ::setenv("XDG_DATA_HOME", test::testDataHome().c_str(), 1);
  EXPECT_EQ(dumpLines()[1], "NORZA95 [" + std::to_string(run().errorLine) + "行]:エラー[5]");
}

TEST_F(ErrorsTest, AFaultInAScriptedWaitReportsTheLineOfItsLastPoll) {
  // Headless, the polls of a wait that follow one another are only counted
  // until another statement runs: the report still names the last poll's line.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  begin("{wait 500}k");
  EXPECT_EXIT(
      {
        for (int i = 0; i < 50; ++i) readKey(0, Where{1111});
        locate(0, 1, 1);          // another statement: the counted polls are added
        readKey(0, Where{1111});  // the poll that starts the counting
        readKey(0, Where{2222});
        if (heldPolls.taken != 1) std::abort();  // the last poll was not the one counted alone
        std::raise(SIGSEGV);
      },
      testing::KilledBySignal(SIGSEGV), "続行不可能なエラーが発生しました NORZA95 \\[2222行\\]");
}

TEST_F(ErrorsTest, FatalSignalGivesTheFaultReportAndItsRecord) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        locate(0, 1, 1, Where{3333});
        std::raise(SIGSEGV);
      },
      testing::KilledBySignal(SIGSEGV), "続行不可能なエラーが発生しました NORZA95 \\[3333行\\]");
  std::string record = readRecord();
  for (const char* value : {"XMODL=NORZA95\n", "XMODE=独立型\n", "XRTL=V6.30 L10 U002+1\n", "XCODE=11\n", "XADDR="}) {
    EXPECT_NE(record.find(value), std::string::npos) << value << " in\n" << record;
  }
  EXPECT_NE(record.find("XLINE="), std::string::npos);
}

TEST_F(ErrorsTest, AnOldRecordCarriesOverOnlyItsWellFormedLines) {
  const std::string longLine = "MODL=" + std::string(5000, 'A') + "\n";
  // Well-formed lines that fill the 4 KiB read exactly: the fault's buffer
  // holds one byte less, so the last of them cannot go whole.
  std::string full;
  while (full.size() + 200 <= 4096) full += "INFO=" + std::string(194, 'i') + "\n";
  full += "LINE=" + std::string(4096 - full.size() - 6, '7') + "\n";
  ASSERT_EQ(full.size(), 4096u);
  const struct {
    const char* what;
    std::string old, carried;
  } cases[] = {
      {"a line of 5,000 bytes", "CODE=5\n" + longLine + "LINE=9\n", "CODE=5\n"},
      {"binary junk", std::string("CODE=5\n\x01\x02\xFF\xFE\x00z\nLINE=7\n", 21), "CODE=5\nLINE=7\n"},
      {"a last line without its end", "CODE=5\nLINE=7", "CODE=5\n"},
      {"names not in capitals, or none", "code=5\n=5\nCODE5\nC-DE=5\nCODE=5\n", "CODE=5\n"},
      {"control characters and CR", "CODE=5\r\nLINE=\t7\nINFO=\x7F\nFUNC=1\n", "FUNC=1\n"},
      {"UTF-8 whole and broken", "MODE=独立型\nMODE=\xE7\x8B\nMODE=\xC0\xAF\nTIME=2026/12/01 10:00:00\n",
       "MODE=独立型\nTIME=2026/12/01 10:00:00\n"},
      {"a fault's own lines", "CODE=5\nXMODL=OLD\nXLINE=1\n", "CODE=5\n"},
      {"the 4 KiB bound", full, full.substr(0, full.rfind('\n', 4094) + 1)},
  };
  for (const auto& c : cases) {
    std::filesystem::create_directories(recordFile().parent_path());
    std::ofstream(recordFile(), std::ios::binary) << c.old;
    begin("x");
    locate(0, 1, 1, Where{4444});
    EXPECT_EXIT(std::raise(SIGSEGV), testing::KilledBySignal(SIGSEGV), "続行不可能なエラーが発生しました") << c.what;
    const std::string record = readRecord();
    EXPECT_EQ(record.substr(0, record.find("XMODL=")), c.carried) << c.what;
    EXPECT_EQ(record.substr(record.find("XMODL=")).rfind("XMODL=NORZA95\nXLINE=4444\n", 0), 0u) << c.what;
  }
}
