/*
 * Opens the window in the initialiser of a function-local static, so a failed attempt is
 * remembered too and is not retried.
 */
#include "bench_window.h"

#include <cstdlib>

#include <SDL.h>

bool OpenBenchWindow(int32_t width, int32_t height) {
  static const bool opened = [width, height] {
    if (std::getenv("DISPLAY") == nullptr || SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0) {
      return false;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    return SDL_SetVideoMode(width, height, 0, SDL_OPENGL) != nullptr;
  }();
  return opened;
}
