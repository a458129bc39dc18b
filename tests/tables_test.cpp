// The list of shared tables: every table it names is reset by resetTables and,
// unless it is left out, written by the state dump under its key; no variable
// of the game lives outside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "app/state_dump.h"
#include "game/state.h"
#include "game_fixture.h"

using namespace game;

namespace {

// Every byte of a table non-zero (a text points at a text).
template <typename T>
void scribble(T& table) {
  // Arrays are taken apart one element at a time, so a two-dimensional table such as Board passes
  // through two levels of recursion before its numbers are filled.
  if constexpr (std::is_array_v<T>) {
    for (auto& element : table) scribble(element);
  } else if constexpr (std::is_pointer_v<T>) {
    table = "scribbled";
  } else {
    // Padding is filled along with the fields. An int16_t becomes 0x5a5a, or 23130, so a reset
    // that skips even one byte shows up in atStart.
    std::memset(&table, 0x5a, sizeof table);
  }
}

// Whether a table holds what it holds at program start.
template <typename T>
bool atStart(const T& table) {
  if constexpr (std::is_array_v<T>) {
    for (const auto& element : table) {
      if (!atStart(element)) return false;
    }
    return true;
  } else if constexpr (std::is_pointer_v<T>) {
    return table == nullptr;
  } else {
    // Being static matters: static storage is zeroed first, padding included, and memcmp compares
    // padding too.
    static const T zero{};
    return std::memcmp(&table, &zero, sizeof table) == 0;
  }
}

// name is the C++ identifier, used in messages and to search the dump; key is read only for tables
// whose form is not None.
struct Listed {
  const char* name;
  DumpForm form;
  const char* key;
};

std::vector<Listed> listedTables() {
  std::vector<Listed> tables;
#define NORZA_LIST_TABLE(type, name, extents, form, key) tables.push_back({#name, DumpForm::form, key});
  NORZA_GAME_TABLES(NORZA_LIST_TABLE)
#undef NORZA_LIST_TABLE
  return tables;
}

// The keys of the dump's members, in their order: each member starts a line.
std::vector<std::string> dumpKeys(const std::string& dump) {
  std::vector<std::string> keys;
  std::istringstream in(dump);
  // The delimiter re is needed because the pattern itself contains a parenthesis followed by a
  // quote, which would end a plain raw string. Keys must be letters only: one with a digit or
  // underscore would be missing from the result.
  static const std::regex member(R"re(^"([A-Za-z]+)":)re");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, member)) keys.push_back(m[1]);
  }
  return keys;
}

// The numbers of the dump's member key, in the order they are written.
std::vector<int> dumpNumbers(const std::string& dump, const std::string& key) {
  std::size_t at = dump.find("\n\"" + key + "\":");
  // ASSERT_NE cannot be used in a function that returns a value, so a missing key is recorded here
  // and the empty result then fails the caller's checks.
  EXPECT_NE(at, std::string::npos) << key;
  if (at == std::string::npos) return {};
  std::size_t end = dump.find("\n\"", at + 1);
  // The 4 counts the newline, two quotes and colon around the key: for "board" the value starts 9
  // characters after at. For the last member end is npos, and substr cuts the huge length at the
  // end of the dump.
  std::string value = dump.substr(at + key.size() + 4, end - at - key.size() - 4);
  std::vector<int> numbers;
  // Brackets and commas are skipped, so nested rows come out as one flat list. Digits inside a
  // text would be picked up too.
  static const std::regex number("-?[0-9]+");
  for (std::sregex_iterator i(value.begin(), value.end(), number), e; i != e; ++i)
    numbers.push_back(std::stoi(i->str()));
  return numbers;
}

class TablesTest : public test::GameTest {};

TEST_F(TablesTest, ResetTablesPutsEveryListedTableBackToItsStart) {
// The check right after scribbling proves that the table really left its start state; otherwise
// the test could pass without resetTables doing anything.
#define NORZA_SCRIBBLE_TABLE(type, name, extents, form, key) \
  scribble(name);                                            \
  ASSERT_FALSE(atStart(name)) << #name;
  NORZA_GAME_TABLES(NORZA_SCRIBBLE_TABLE)
#undef NORZA_SCRIBBLE_TABLE

  resetTables();

  std::vector<std::string> left;
#define NORZA_CHECK_TABLE(type, name, extents, form, key) \
  if (!atStart(name)) left.push_back(#name);
  NORZA_GAME_TABLES(NORZA_CHECK_TABLE)
#undef NORZA_CHECK_TABLE
  EXPECT_TRUE(left.empty()) << "not reset: " << ::testing::PrintToString(left);
}

TEST_F(TablesTest, DumpWritesEveryDumpedTableOnceInTheListsOrder) {
  std::vector<std::string> expected;
  for (const Listed& t : listedTables()) {
    // Texts are held back for the second loop because the dump writes them last, after rndSeed,
    // whatever their place in the list.
    if (t.form != DumpForm::None && t.form != DumpForm::Text) expected.push_back(t.key);
  }
  expected.push_back("rndSeed");
  for (const Listed& t : listedTables()) {
    if (t.form == DumpForm::Text) expected.push_back(t.key);
  }
  std::string dump = app::stateDumpJson();
  EXPECT_EQ(dumpKeys(dump), expected);
  for (const Listed& t : listedTables()) {
    if (t.form == DumpForm::None) {
      // The search covers the whole dump, not just its keys, so the name of a left-out table must
      // not occur even as part of another word.
      EXPECT_EQ(dump.find(t.name), std::string::npos) << t.name << " is left out of the dump";
    }
  }
}

TEST_F(TablesTest, DumpWritesEachTableInItsForm) {
  Board[3][5] = 305;        // board[row][column]
  Board[46][17] = 4617;     // the last element
  UnitTable[7].range = 77;  // field 7 of slot 7
  UnitTable[48].startRow = 4809;
  EnemyEquipment[4].concentratedAttack = 45;
  ThreatSurvey[16] = -16;
  difficulty = 3;
  grade = "a\"b\\c\x01";

  std::string dump = app::stateDumpJson();
  std::vector<int> board = dumpNumbers(dump, "board");
  ASSERT_EQ(board.size(), std::size_t{kBoardRows} * kBoardColumns);
  // Board is indexed column first but dumped row by row: with 47 columns, column 3 of row 5 is
  // number 5 * 47 + 3 = 238.
  EXPECT_EQ(board[5 * kBoardColumns + 3], 305);
  EXPECT_EQ(board.back(), 4617);
  // Of the 846 numbers 844 must still be 0, so neither value set above may appear in a second
  // place.
  EXPECT_EQ(std::count(board.begin(), board.end(), 0), kBoardRows * kBoardColumns - 2);

  std::vector<int> units = dumpNumbers(dump, "units");
  ASSERT_EQ(units.size(), std::size_t{kSlots} * 10);
  EXPECT_EQ(units[7 * 10 + 7], 77);
  EXPECT_EQ(units.back(), 4809);

  std::vector<int> equipment = dumpNumbers(dump, "equipment");
  ASSERT_EQ(equipment.size(), 36u);
  // Row 0 is dumped as well, so row 4 starts at 24 and its last field is number 29.
  EXPECT_EQ(equipment[4 * 6 + 5], 45);

  std::vector<int> survey = dumpNumbers(dump, "threatSurvey");
  ASSERT_EQ(survey.size(), 17u);
  EXPECT_EQ(survey[16], -16);
  EXPECT_EQ(dumpNumbers(dump, "difficulty"), std::vector<int>{3});

  // Quote, backslash and control character must each be escaped, and the closing brace right after
  // the text shows that grade is the last member.
  EXPECT_NE(dump.find(",\n\"grade\":\"a\\\"b\\\\c\\u0001\"\n}\n"), std::string::npos) << dump;

  grade = nullptr;
  EXPECT_NE(app::stateDumpJson().find(",\n\"grade\":null\n}\n"), std::string::npos);
}

// The variable a line of source declares at namespace scope (column 0 in
// this tree's layout), or "" for a constant, a type, a routine or anything else.
std::string variableDeclaredBy(const std::string& line) {
  // Groups inside the lookahead count too, so the type is group 3 and the name group 4. Indented
  // lines fail on their first character, and routines fail because no parenthesis may come before
  // the semicolon.
  static const std::regex declaration(
      R"re(^(?!(inline |static |extern )*(using|namespace|typedef|template|constexpr|static_assert|enum|struct|class|union|friend|return)\b)(?:inline |static |extern )*([A-Za-z_][A-Za-z0-9_:<>, *&]*?[ *&]+)([A-Za-z_][A-Za-z0-9_]*)(\[[^\]]*\])*( = [^(]*| ?\{[^(]*)?;)re");
  std::smatch m;
  if (!std::regex_search(line, m, declaration)) return "";
  std::string type = std::regex_replace(m[3].str(), std::regex(" +$"), "");
  // A leading const fixes the variable itself only when there is no pointer: "const int" is a
  // constant, "const char*" can be pointed elsewhere, and "const char* const" is caught by its
  // ending, once the trailing blanks are gone.
  bool constant = type.ends_with("const") || (type.starts_with("const ") && type.find('*') == std::string::npos);
  return constant ? "" : m[4].str();
}

TEST(TablesSource, TheScanFindsVariablesAndPassesOverTheRest) {
  struct Case {
    const char* line;
    const char* variable;
  };
  // The scan of the sources passes when it finds nothing, so a pattern that matched nothing would
  // go unnoticed without the eight variables here.
  const Case cases[] = {
      {"inline int16_t strayCount;", "strayCount"},
      {"inline int16_t strayGrid[kBoardColumns][4];", "strayGrid"},
      {"static bool seen = false;", "seen"},
      {"int16_t counter = 0;", "counter"},
      {"std::string lastKey;", "lastKey"},
      {"UnitSlot spare{};", "spare"},
      {"const char* lastName = nullptr;", "lastName"},
      {"std::array<int16_t, 3> marks;", "marks"},
      {"inline constexpr int kSlots = 49;  // slots", ""},
      {"const char* const kNames[] = {\"a\"};", ""},
      {"const int kLimit = 3;", ""},
      {"static_assert(sizeof(UnitSlot) == 20);", ""},
      {"using console::ImageArray;", ""},
      {"enum class Next { Decision, End };", ""},
      {"UnitKind unitKindOf(int slot);", ""},
      {"void resetTables();", ""},
      {"  int16_t local = 0;", ""},
      {"}  // namespace game", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(variableDeclaredBy(c.line), c.variable) << c.line;
}

// A variable of the game declared outside the list would survive resetTables
// and miss the dump: the game's rooms declare none at namespace scope.
TEST(TablesSource, EveryVariableOfTheGameIsInTheList) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  int files = 0;
  for (const char* room : {"game", "enemy", "fleet"}) {
    // Subdirectories are not entered; a room that does not exist makes the iterator throw and
    // fails the test.
    for (const auto& entry : fs::directory_iterator(fs::path(NORZA_SOURCE_DIR) / room)) {
      std::string ext = entry.path().extension();
      if (ext != ".h" && ext != ".cpp") continue;
      ++files;
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);) {
        if (!variableDeclaredBy(line).empty()) found.push_back(entry.path().filename().string() + ": " + line);
      }
    }
  }
  // Guards against an empty result that only means hardly any files were read.
  EXPECT_GT(files, 10);
  EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

}  // namespace
