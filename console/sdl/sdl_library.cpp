#include "console/sdl/sdl_library.h"

#include <dlfcn.h>

#include <atomic>

namespace console {

namespace {

// The loader's last error, or a plain word where it has none.
std::string loaderError(const char* otherwise) {
  const char* error = ::dlerror();
  return error ? error : otherwise;
}

struct Loaded {
  std::optional<SdlLibrary> library;
  std::string problem;
};

std::atomic<bool> loadTried{false};

const Loaded& processLibrary() {
  static const Loaded loaded = [] {
    loadTried = true;
    Loaded l;
    l.library = loadSdlLibrary(kSdlSoname, l.problem);
    return l;
  }();
  return loaded;
}

}  // namespace

std::optional<SdlLibrary> loadSdlLibrary(const char* soname, std::string& error) {
  error.clear();
  // Its symbols for this process alone: nothing loaded later binds to them.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    error = std::string(soname) + " could not be loaded (" + loaderError("no such library") + ")";
    return std::nullopt;
  }
  SdlLibrary sdl;
  const char* missing = nullptr;
  std::string why;
  // dlsym's null is an error only as dlerror tells it: cleared before each.
#define NORZA_SDL_RESOLVE(name)                                                     \
  if (!missing) {                                                                   \
    ::dlerror();                                                                    \
    sdl.name = reinterpret_cast<decltype(sdl.name)>(::dlsym(handle, "SDL_" #name)); \
    if (!sdl.name) {                                                                \
      missing = "SDL_" #name;                                                       \
      why = loaderError("a null address");                                          \
    }                                                                               \
  }
  NORZA_SDL_FUNCTIONS(NORZA_SDL_RESOLVE)
#undef NORZA_SDL_RESOLVE
  if (missing) {
    ::dlclose(handle);
    error = std::string(soname) + " could not be loaded: it has no " + missing + " (" + why + ")";
    return std::nullopt;
  }
  return sdl;
}

const SdlLibrary* sdlLibrary() {
  const Loaded& loaded = processLibrary();
  return loaded.library ? &*loaded.library : nullptr;
}

const std::string& sdlLibraryProblem() {
  static const std::string none;
  // Asking why loads nothing.
  return loadTried ? processLibrary().problem : none;
}

}  // namespace console
