// The operating-system seam in a web page (Emscripten): files live in the
// page's memory file system (the records' folder mirrored to the browser's
// storage by the platform, web/platform_web.cpp), written and read with the
// standard library alone. A page has no end signals and no broken pipes.
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#include "console/os.h"
#include "console/web/page.h"

namespace console::os {

volatile std::sig_atomic_t endSignal = 0;

namespace {

std::filesystem::path uniqueBeside(const std::filesystem::path& file) {
  static std::mt19937_64 random{std::random_device{}()};
  std::string base = file.filename().string();
  if (base.size() > 64) base.resize(64);
  for (;;) {
    std::filesystem::path name =
        file.parent_path() / ("." + base + "." + std::to_string(random() & 0xFFFFFFFFFFFFull) + ".tmp");
    std::error_code ec;
    if (!std::filesystem::exists(name, ec)) return name;
  }
}

ReadResult readStream(std::istream& in, const ReadOptions& options) {
  ReadResult result;
  std::string text(options.limit + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {
    result.reason = "read error";
    if (!options.firstBytesOnly) return result;
  }
  if (text.size() > options.limit) {
    text.resize(options.limit);
    if (!options.firstBytesOnly) {
      result.outcome = ReadOutcome::TooLarge;
      return result;
    }
  }
  result.outcome = ReadOutcome::Read;
  result.text = std::move(text);
  return result;
}

}  // namespace

void writeWholeFile(const std::string& path, std::string_view bytes, const WholeFileOptions&) {
  std::filesystem::path target = path.empty() ? std::filesystem::path(".") : std::filesystem::path(path);
  std::filesystem::path temporary = uniqueBeside(target);
  {
    std::ofstream out(temporary, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      throw std::runtime_error("cannot write " + path);
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw std::runtime_error("cannot write " + path + ": " + ec.message());
  }
}

std::string outputPathProblem(const std::string& path) {
  if (path.empty()) return "an empty path";
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return path + " is a folder";
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
    return "no folder " + folder.string() + " for " + path;
  return "";
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

ReadResult readFile(const std::string& path, const ReadOptions& options) {
  std::error_code ec;
  auto status = options.refuseLinks ? std::filesystem::symlink_status(path, ec) : std::filesystem::status(path, ec);
  ReadResult result;
  if (ec) {
    result.reason = ec.message();
    return result;
  }
  if (!std::filesystem::is_regular_file(status)) {
    result.outcome = ReadOutcome::NotAFile;
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.reason = "cannot open";
    return result;
  }
  return readStream(in, options);
}

ReadResult readStandardInput(const ReadOptions&) {
  ReadResult result;
  result.outcome = ReadOutcome::NotAFile;  // a page has no standard input
  return result;
}

std::optional<std::filesystem::path> userDataFolder(const std::string& organisation, const std::string& product) {
  std::filesystem::path folder = std::filesystem::path("/persist") / organisation / product;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::nullopt;
  return folder;
}

std::optional<std::filesystem::path> userStateFolder(const std::string& product) {
  std::filesystem::path folder = std::filesystem::path("/persist") / "state" / product;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::nullopt;
  // Kept in the browser's storage like the records' folder.
  norza_web_mirror_folder(folder.c_str());
  return folder;
}

void GrowingFile::close() {
  path_.clear();
  content_.clear();
}

// The page's storage holds whole files, mirrored at each rename into the
// folder: every append writes the file whole again (a record of a game is
// some tens of kilobytes).
GrowingFile GrowingFile::replace(const std::string& path, std::string_view first) {
  writeWholeFile(path, first);
  GrowingFile file;
  file.path_ = path;
  file.content_ = std::string(first);
  return file;
}

void GrowingFile::append(std::string_view bytes) {
  if (path_.empty()) throw std::runtime_error("cannot write a closed file");
  content_ += bytes;
  writeWholeFile(path_, content_);
}

// A page runs alone in its tab.
std::unique_ptr<HeldLock> HeldLock::take(const std::string&, std::string&) {
  return std::unique_ptr<HeldLock>(new HeldLock(-1));
}

// Nothing is held (the same declaration as where a descriptor is).
HeldLock::~HeldLock() {}

bool removeFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::remove(path, ec);
}

std::string renameFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (std::filesystem::exists(to, ec)) return "a file of that name is there";
  std::filesystem::rename(from, to, ec);
  return ec ? ec.message() : "";
}

LocalTime localTimeNow() {
  std::time_t t = std::time(nullptr);
  const std::tm* local = std::localtime(&t);  // a page runs on one thread
  if (!local) return {};
  return LocalTime{local->tm_year + 1900, local->tm_mon + 1, local->tm_mday,
                   local->tm_hour,        local->tm_min,     local->tm_sec};
}

void installEndSignals() {}
void endUnderWay() {}
void letWritesFail() {}
void setUpStandardStreams() {}

std::vector<std::string> programArguments(int argc, char** argv) {
  return argc > 0 ? std::vector<std::string>(argv, argv + argc) : std::vector<std::string>{};
}

bool isPathSeparator(char c) { return c == '/'; }

}  // namespace console::os
