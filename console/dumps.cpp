// What a finished run leaves behind: the character screen as text, the
// window's picture as PNG, and the keys it read as a replayable key script;
// and how such an output reaches its file without ever leaving it half
// written or touching anything else.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "console/png.h"
#include "console/runtime.h"
#include "console/session.h"
#include "console/sjis.h"

namespace console {

std::string textDump() {
  std::string dump;
  if (!run().window) return dump;
  for (const TextRow& row : run().window->textLayer) {
    std::string bytes;
    for (std::size_t c = 0; c < row.size(); ++c) {
      const Cell& cell = row[c];
      if (cell.byteKind == ByteKind::Lead && c + 1 < row.size() && row[c + 1].byteKind == ByteKind::Trail) {
        bytes += static_cast<char>(cell.character);
        bytes += static_cast<char>(row[++c].character);
      } else if (cell.byteKind == ByteKind::Single) {
        bytes += static_cast<char>(cell.character);
      } else {
        bytes += ' ';  // half of a character whose other half is gone
      }
    }
    std::string line = sjis::toUtf8(bytes);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    dump += line;
    dump += '\n';
  }
  return dump;
}

void writeScreenshot(const std::filesystem::path& file) {
  if (!run().window) return;
  writeOutputFile(file.string(), screenshotPng());
}

std::string screenshotPng() {
  if (!run().window) return "";
  return encodePng(picture(*run().window).data(), kScreenWidth, kScreenHeight);
}

namespace {

std::string why(int error) { return std::strerror(error); }

// Where an output goes: written in place (a device or a FIFO), or a regular
// file (or none yet) replaced by a rename within its folder.
struct OutputTarget {
  bool inPlace = false;
  std::string file;    // the path renamed over: a link to a file is followed
  std::string folder;  // where the new file is made
  std::string problem;
};

std::string folderOf(const std::string& file) {
  std::string::size_type slash = file.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return file.substr(0, slash);
}

OutputTarget targetOf(const std::string& path) {
  OutputTarget t;
  t.file = path;
  if (path.empty()) {
    t.problem = "an empty path";
    return t;
  }
  if (path.back() == '/') {
    t.problem = path + " is a folder";
    return t;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      t.problem = path + " is a folder";
    } else if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
      t.inPlace = true;
      if (::access(path.c_str(), W_OK) != 0) t.problem = path + ": " + why(errno);
    } else if (!S_ISREG(st.st_mode)) {
      t.problem = path + " is neither a regular file nor a device";
    } else {
      struct stat link {};
      if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // The output is the file the link names; the link stays.
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real) {
          t.problem = path + ": " + why(errno);
          return t;
        }
        t.file = real;
        std::free(real);
      }
    }
  } else if (errno != ENOENT) {
    t.problem = path + ": " + why(errno);
  }
  t.folder = folderOf(t.file);
  return t;
}

[[noreturn]] void cannotWrite(const std::string& path, int error) {
  throw std::runtime_error("cannot write " + path + ": " + why(error));
}

}  // namespace

std::string outputPathProblem(const std::string& path) {
  OutputTarget t = targetOf(path);
  if (!t.problem.empty()) return t.problem;
  if (t.inPlace) return "";
  struct stat st {};
  if (::stat(t.folder.c_str(), &st) != 0) return "no folder " + t.folder + " for " + path;
  if (!S_ISDIR(st.st_mode)) return t.folder + " is not a folder (for " + path + ")";
  // The folder must take a new file: try one, as the write will.
  std::string probe;
  int fd = createUniqueFile(t.folder, t.file, probe);
  if (fd < 0) return "cannot write into " + t.folder + " (for " + path + "): " + why(errno);
  ::close(fd);
  ::unlink(probe.c_str());
  return "";
}

bool sameOutput(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  // Not there yet: the same name in the same folder.
  auto normal = [](const std::string& p) {
    std::string folder = folderOf(p);
    char* real = ::realpath(folder.c_str(), nullptr);
    std::string resolved = real ? real : folder;
    std::free(real);
    return resolved + "/" + p.substr(p.find_last_of('/') + 1);
  };
  return normal(a) == normal(b);
}

void writeOutputFile(const std::string& path, std::string_view bytes) {
  OutputTarget t = targetOf(path);
  if (!t.problem.empty()) throw std::runtime_error("cannot write " + t.problem);
  if (t.inPlace) {
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) cannotWrite(path, errno);
    bool ok = writeAllBytes(fd, bytes);
    int error = errno;
    ::close(fd);
    if (!ok) cannotWrite(path, error);
    return;
  }
  std::string temporary;
  int fd = createUniqueFile(t.folder, t.file, temporary);
  if (fd < 0) cannotWrite(path, errno);
  bool ok = writeAllBytes(fd, bytes);
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temporary.c_str(), t.file.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    cannotWrite(path, error);
  }
}

std::uint32_t rndState() { return run().rndSeed; }

std::string recordedScript() {
  const KeyFeed& feed = run().feed;
  KeyScriptWriter text = feed.recordText;
  for (const ScriptStep& step : feed.record) text.add(step);
  std::vector<ScriptStep> waits;
  appendWaits(waits, feed.emptyPollsSinceKey);
  for (const ScriptStep& step : waits) text.add(step);
  return text.take();
}

std::vector<ScriptStep> recordedSteps() {
  const KeyFeed& feed = run().feed;
  KeyScriptWriter text = feed.recordText;
  std::vector<ScriptStep> steps = parseKeyScript(text.take());
  steps.insert(steps.end(), feed.record.begin(), feed.record.end());
  return steps;
}

}  // namespace console
