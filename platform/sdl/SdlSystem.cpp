/*
 * Starts SDL video, SDL_ttf and SDL_image on demand, each inside the initialiser of a
 * function-local static, which runs once even when threads call together. The result is kept,
 * failure included, so a failed start is logged once and not tried again.
 */
#include "platform/sdl/SdlSystem.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <string>

#include "engine/Log.h"

namespace zv {

bool SdlSystem::video() {
  static const bool ok = [] {
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      Log::error(std::string("SDL video could not start: ") + SDL_GetError() +
                 " (set SDL_VIDEODRIVER=offscreen to run without a display)");
      return false;
    }
    return true;
  }();
  return ok;
}

bool SdlSystem::fonts() {
  static const bool ok = [] {
    if (TTF_Init() != 0) {
      Log::error(std::string("SDL_ttf could not start: ") + TTF_GetError());
      return false;
    }
    return true;
  }();
  return ok;
}

bool SdlSystem::images() {
  static const bool ok = [] {
    const int wanted = IMG_INIT_PNG | IMG_INIT_JPG;
    // IMG_Init returns the formats it has ready, so both bits must be present.
    if ((IMG_Init(wanted) & wanted) != wanted) {
      Log::error(std::string("SDL_image could not start PNG/JPEG support: ") + IMG_GetError());
      return false;
    }
    return true;
  }();
  return ok;
}

}  // namespace zv
