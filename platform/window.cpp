// The window front end: shows the framebuffer in an SDL window and turns the
// keys pressed there into BIOS key words. The one file that includes SDL.
#include <SDL.h>

#include "platform/adapter.hpp"
#include "platform/host.hpp"

namespace {

struct windowfrontend : frontend {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  // Stays null until the first present with a non-empty screen creates it, then is reused for each
  // later frame.
  SDL_Texture* texture = nullptr;

  void present() {
    if (screen.width <= 0 || screen.height <= 0) return;
    if (texture == nullptr) {
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  screen.width, screen.height);
      if (texture == nullptr) return;
    }
    void* raw;
    int pitch;
    if (SDL_LockTexture(texture, nullptr, &raw, &pitch) != 0) return;
    for (int y = 0; y < screen.height; ++y) {
      // The pitch counts bytes and may exceed width * 4, so the row is found in bytes before the
      // cast to pixels.
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(raw) + y * pitch);
      for (int x = 0; x < screen.width; ++x)
        row[x] = 0xFF000000u | displaycolour(screen.pixels[y * screen.width + x], false);
    }
    SDL_UnlockTexture(texture);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }

  // False means the window was closed. Escape is queued as 0x011B, scan code 1 above character 27.
  bool handle(const SDL_Event& e) {
    if (e.type == SDL_QUIT) return false;
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) queuekey(0x011B);
    return true;
  }

  // Draws once, then blocks until a key is queued; events that queue none just keep it waiting.
  // False means a close or a failed wait.
  bool waitkey() override {
    present();
    SDL_Event e;
    while (!keyswaiting()) {
      if (!SDL_WaitEvent(&e)) return false;
      if (!handle(e)) return false;
    }
    return true;
  }

  // Drains pending events without blocking. With no result to return, a close leaves by throwing
  // runended, before the frame is drawn.
  void pollkeys() override {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (!handle(e)) throw runended{0};
    present();
  }
};

windowfrontend* open = nullptr;

}  // namespace

frontend* openwindow(std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  auto* w = new windowfrontend;
  w->window = SDL_CreateWindow("TRENDAL", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                               SDL_WINDOW_RESIZABLE);
  if (w->window != nullptr) w->renderer = SDL_CreateRenderer(w->window, -1, 0);
  // Also catches a failed window, which leaves the renderer null. The error text is copied before
  // the cleanup calls can change it.
  if (w->renderer == nullptr) {
    error = SDL_GetError();
    if (w->window != nullptr) SDL_DestroyWindow(w->window);
    delete w;
    SDL_Quit();
    return nullptr;
  }
  open = w;
  return w;
}

// Does nothing when no window is open, so a repeated call is harmless.
void closewindow() {
  if (open == nullptr) return;
  if (open->texture != nullptr) SDL_DestroyTexture(open->texture);
  SDL_DestroyRenderer(open->renderer);
  SDL_DestroyWindow(open->window);
  delete open;
  open = nullptr;
  SDL_Quit();
}
