// The error record where records are files (POSIX systems and the web
// page): folder/RUNTIME/ERROR, put in place whole by one rename of a file of
// this process's own, synced first, so that it is the old record or the new
// one, whole, whatever happens.
#include <system_error>

#include "console/os.h"

namespace console::os {

void replaceErrorRecord(const std::optional<std::filesystem::path>& folder, const std::string& text) {
  if (!folder) return;
  const std::filesystem::path dir = *folder / "RUNTIME";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return;
  try {
    writeWholeFile((dir / "ERROR").string(), text,
                   WholeFileOptions{.durable = true, .ownerOnly = true, .replaceWhatIsThere = true});
  } catch (const std::runtime_error&) {
    // No record this time; the report itself is shown all the same.
  }
}

std::string readErrorRecord(const std::optional<std::filesystem::path>& folder) {
  if (!folder) return "";
  // Only a regular file, never waiting on a FIFO, never following a link,
  // and only its first few kilobytes: the record is a dozen short lines.
  return readFile((*folder / "RUNTIME" / "ERROR").string(),
                  ReadOptions{.limit = 4096, .firstBytesOnly = true, .refuseLinks = true})
      .text;
}

}  // namespace console::os
