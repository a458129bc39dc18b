// The program's outputs (dumps, screenshots, records) reach their files
// through the operating-system seam, whole or not at all.
#include "console/os.h"
#include "console/session.h"

namespace console {

std::string outputPathProblem(const std::string& path) { return os::outputPathProblem(path); }

bool sameOutput(const std::string& a, const std::string& b) { return os::sameFile(a, b); }

void writeOutputFile(const std::string& path, std::string_view bytes) { os::writeWholeFile(path, bytes); }

}  // namespace console
