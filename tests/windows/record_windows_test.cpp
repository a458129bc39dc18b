// The error record on Windows: the values of the per-user registry key,
// each of its kind (text or number), written by a runtime error's report,
// read back at the next start, and the values a fault adds beside them
// (an access violation, and a stack overflow, which the filter still reports
// on the stack it was guaranteed).
#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <string>

#include "console/errors.h"
#include "console/os.h"
#include "console/os/win32_text.h"
#include "game_fixture.h"

using namespace console;

namespace {

constexpr wchar_t kKey[] = L"Software\\Vostrel\\Q-MORAV V6.3\\RUNTIME\\ERROR";

struct Value {
  DWORD type = REG_NONE;
  std::string text;             // REG_SZ
  unsigned long long number{};  // REG_DWORD, REG_QWORD
  bool present = false;
};

Value readValue(const wchar_t* name) {
  Value v;
  BYTE data[2048];
  DWORD size = sizeof data;
  if (RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_ANY, &v.type, data, &size) != ERROR_SUCCESS) return v;
  v.present = true;
  if (v.type == REG_SZ) {
    std::wstring wide(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
    while (!wide.empty() && wide.back() == L'\0') wide.pop_back();
    v.text = os::narrow(wide);
  } else if (v.type == REG_DWORD) {
    v.number = *reinterpret_cast<const DWORD*>(data);
  } else if (v.type == REG_QWORD) {
    v.number = *reinterpret_cast<const unsigned long long*>(data);
  }
  return v;
}

class RecordWindowsTest : public test::GameTest {
 protected:
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    test::GameTest::SetUp();
  }
};

int lineOfTheError = 0;

void raiseAnError() {
  ImageArray image{};
  lineOfTheError = __LINE__ + 1;
  putImage(0, -9, 0, true, 20, 20, image);
}

}  // namespace

TEST_F(RecordWindowsTest, AnErrorsRecordIsInTheRegistryAndReadBackAtTheNextStart) {
  // A fault's values from an earlier run: a new record has none of them.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD old = 99;
  RegSetValueExW(key, L"XCODE", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old), sizeof old);
  RegCloseKey(key);

  begin("x");
  EXPECT_EQ(test::endOf([] { raiseAnError(); }), EndReason::RuntimeError);

  struct Expected {
    const wchar_t* name;
    DWORD type;
    std::string text;
    unsigned long long number;
  };
  const Expected expected[] = {
      {L"MODL", REG_SZ, "NORZA95", 0},
      {L"LINE", REG_DWORD, "", static_cast<unsigned long long>(lineOfTheError)},
      {L"CODE", REG_DWORD, "", 5},
      {L"FUNC", REG_DWORD, "", 67},
      {L"INFO", REG_DWORD, "", 3},
      {L"MODE", REG_SZ, "独立型", 0},
      {L"RTL", REG_SZ, "V6.30 L10 U002+1", 0},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(os::narrow(e.name));
    const Value v = readValue(e.name);
    ASSERT_TRUE(v.present);
    EXPECT_EQ(v.type, e.type);
    if (e.type == REG_SZ) {
      EXPECT_EQ(v.text, e.text);
    } else {
      EXPECT_EQ(v.number, e.number);
    }
  }
  const Value time = readValue(L"TIME");
  EXPECT_EQ(time.type, static_cast<DWORD>(REG_SZ));
  EXPECT_TRUE(std::regex_match(time.text, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)"))) << time.text;
  EXPECT_FALSE(readValue(L"XCODE").present);

  // The next start reads the record back, as the fault report's base.
  shutdown();
  begin("x");
  const std::string base = readErrorRecordBase(errorRecordFolder());
  EXPECT_EQ(base.rfind("MODL=NORZA95\nLINE=" + std::to_string(lineOfTheError) + "\nCODE=5\nFUNC=67\nINFO=3\nTIME=", 0),
            0u)
      << base;
  EXPECT_NE(base.find("\nMODE=独立型\nRTL=V6.30 L10 U002+1\n"), std::string::npos) << base;
}

// Each fault ends the process with the exception's code; its values join
// the record in the registry.
TEST_F(RecordWindowsTest, AFaultsValuesCarryTheExceptionsAddressAndCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    void (*fault)();
    DWORD code;
  };
  const Case cases[] = {
      {"access violation",
       [] {
         volatile int* volatile nowhere = nullptr;
         *nowhere = 1;
       },
       0xC0000005},
      {"stack overflow",
       [] {
         struct Deep {
           // Deeper while the (always true) test says so: no end the
           // compiler can see, none it can prove missing.
           static int down(volatile int* depth) {
             volatile char room[4096];
             *depth = *depth + 1;
             room[0] = static_cast<char>(*depth);
             return *depth > 0 ? down(depth) + room[0] : 0;
           }
         };
         volatile int depth = 0;
         Deep::down(&depth);
       },
       0xC00000FD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    EXPECT_EXIT(
        {
          locate(0, 1, 1, Where{3333});
          c.fault();
        },
        testing::ExitedWithCode(static_cast<int>(c.code)), "続行不可能なエラーが発生しました NORZA95 \\[3333行\\]");
    EXPECT_EQ(readValue(L"XCODE").number, c.code);
    EXPECT_EQ(readValue(L"XLINE").number, 3333u);
    EXPECT_EQ(readValue(L"XMODL").text, "NORZA95");
    EXPECT_EQ(readValue(L"XMODE").text, "独立型");
    EXPECT_EQ(readValue(L"XRTL").text, "V6.30 L10 U002+1");
    const Value address = readValue(L"XADDR");
    EXPECT_EQ(address.type, static_cast<DWORD>(REG_QWORD));
    EXPECT_NE(address.number, 0u);
  }
}
