// Runtime errors: every failed check of the runtime ends in raiseError.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// Operation numbers: an error's location is operation x 256 + the number of
// the check within the operation, counted in the order the checks are made.
namespace op {
inline constexpr int SetColor = 51;
inline constexpr int ClearScreen = 52;
inline constexpr int CaptureImage = 54;
inline constexpr int LineAndBox = 57;
inline constexpr int PlotPoint = 66;
inline constexpr int PutImage = 67;
inline constexpr int ReadKey = 75;
inline constexpr int PrintTarget = 82;
inline constexpr int PrintUsingReal = 96;
inline constexpr int PrintUsingStart = 97;
inline constexpr int ReadData = 136;
inline constexpr int Pause = 142;
inline constexpr int RightText = 155;
inline constexpr int Spaces = 156;
inline constexpr int ParseNumber = 159;
inline constexpr int Locate = 183;
inline constexpr int ArithmeticCheck = 224;
inline constexpr int IntegerDivision = 225;
inline constexpr int Argument16 = 227;
inline constexpr int Argument32 = 228;
inline constexpr int IntegerStore = 247;
}  // namespace op

inline constexpr int location(int operation, int check) { return operation * 256 + check; }

// Reports the error and ends the program; never returns. While a report or
// the shutdown runs, further errors end the program without a second report.
// The line is the current line unless given (data errors give the record's).
[[noreturn]] void raiseError(int code, int location, std::optional<std::uint16_t> line = {});

// The per-user folder that holds the error record (RUNTIME/ERROR in it).
std::optional<std::filesystem::path> errorRecordFolder();
// The values of the record as it stands, but for those of a fault (X...).
// Only whole lines of NAME=value (NAME in capitals, the value UTF-8 without
// control characters, 256 bytes at most) are taken: wellFormedRecordLine.
std::string readErrorRecordBase(const std::optional<std::filesystem::path>& folder);
bool wellFormedRecordLine(std::string_view line);

// Ctrl+C with the break trap enabled: the break report, then the end.
[[noreturn]] void breakReport();

}  // namespace console
