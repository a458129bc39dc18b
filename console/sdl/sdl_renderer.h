// The renderer a window of the game draws with: the SDL platform's choice,
// shared with the benchmarks' bare SDL windows so that they are drawn alike.
#pragma once

#include <SDL.h>

namespace console {

// An accelerated renderer for the window; where that is an OpenGL which
// rasterises in software (Mesa's llvmpipe or softpipe: Xvfb, many virtual
// machines), SDL's software renderer instead, unless a renderer was asked
// for by name (SDL_RENDER_DRIVER); the software renderer when no other
// opens. Null when none opens.
// softwareGlStarted, when given, is set when a software OpenGL was started
// and dropped: what it started stays with SDL's display connection.
SDL_Renderer* createRenderer(SDL_Window* window, bool* softwareGlStarted = nullptr);

}  // namespace console
