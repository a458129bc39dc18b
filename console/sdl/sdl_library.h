// SDL2 as the window reaches it: loaded by its soname when a window is about
// to open, never linked, so a run without a window (headless, --version,
// --help) starts without SDL and everything it brings (X11, Wayland, the
// sound servers). Every SDL function the window calls is a pointer of the
// table, typed from SDL's own declaration and resolved with the rest when the
// library is loaded: a library that lacks one is not loaded at all.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

// SDL's declaration of the one function of SDL_syswm.h the window calls, as
// that header has it: the header itself brings Xlib's macros (None, Bool,
// Status...) to every includer. Where both are seen (platform_sdl.cpp), a
// declaration that differed would not compile.
struct SDL_SysWMinfo;
extern "C" DECLSPEC SDL_bool SDLCALL SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);

namespace console {

// SDL's soname: the library of SDL 2 whatever its minor version.
inline constexpr const char* kSdlSoname = "libSDL2-2.0.so.0";

// The functions of the table: X(Name) for each SDL_Name the window calls.
#define NORZA_SDL_FUNCTIONS(X)      \
  X(AddEventWatch)                  \
  X(CloseAudioDevice)               \
  X(ComposeCustomBlendMode)         \
  X(CreateRGBSurfaceWithFormatFrom) \
  X(CreateRenderer)                 \
  X(CreateTexture)                  \
  X(CreateWindow)                   \
  X(DelEventWatch)                  \
  X(Delay)                          \
  X(DestroyRenderer)                \
  X(DestroyTexture)                 \
  X(DestroyWindow)                  \
  X(FreeSurface)                    \
  X(GL_GetCurrentContext)           \
  X(GL_GetProcAddress)              \
  X(GetCurrentDisplayMode)          \
  X(GetCurrentVideoDriver)          \
  X(GetDesktopDisplayMode)          \
  X(GetDisplayBounds)               \
  X(GetDisplayUsableBounds)         \
  X(GetHint)                        \
  X(GetQueuedAudioSize)             \
  X(GetRendererInfo)                \
  X(GetScancodeFromKey)             \
  X(GetWindowDisplayIndex)          \
  X(GetWindowFlags)                 \
  X(GetWindowID)                    \
  X(GetWindowPosition)              \
  X(GetWindowSize)                  \
  X(GetWindowWMInfo)                \
  X(HasEvents)                      \
  X(Init)                           \
  X(InitSubSystem)                  \
  X(IntersectRect)                  \
  X(OpenAudioDevice)                \
  X(PauseAudioDevice)               \
  X(PeepEvents)                     \
  X(PumpEvents)                     \
  X(PushEvent)                      \
  X(QueueAudio)                     \
  X(Quit)                           \
  X(QuitSubSystem)                  \
  X(RenderClear)                    \
  X(RenderCopy)                     \
  X(RenderFillRect)                 \
  X(RenderGetScale)                 \
  X(RenderPresent)                  \
  X(RenderReadPixels)               \
  X(RenderSetIntegerScale)          \
  X(RenderSetLogicalSize)           \
  X(SetHint)                        \
  X(SetRenderDrawBlendMode)         \
  X(SetRenderDrawColor)             \
  X(SetWindowFullscreen)            \
  X(SetWindowIcon)                  \
  X(SetWindowMinimumSize)           \
  X(SetWindowTitle)                 \
  X(ShowSimpleMessageBox)           \
  X(StopTextInput)                  \
  X(UpdateTexture)                  \
  X(WaitEventTimeout)

// SDL's functions: sdl.CreateWindow(...) calls SDL_CreateWindow.
struct SdlLibrary {
// NOLINTNEXTLINE(bugprone-macro-parentheses): name is the member declared, not an expression
#define NORZA_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
  NORZA_SDL_FUNCTIONS(NORZA_SDL_POINTER)
#undef NORZA_SDL_POINTER
};

// Loads the library of this soname and resolves every function of the
// table. Without the library, or with one that lacks a function, nullopt,
// and error says which library and why (the loader's own words); nothing is
// left loaded then. A library loaded stays loaded to the end of the process.
std::optional<SdlLibrary> loadSdlLibrary(const char* soname, std::string& error);

// The process's SDL (kSdlSoname), loaded at the first call; null when it
// cannot be, and every later call says the same.
const SdlLibrary* sdlLibrary();
// Why sdlLibrary() is null: "" before the first call and when it loaded.
const std::string& sdlLibraryProblem();

}  // namespace console
