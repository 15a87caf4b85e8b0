// The window front end: the framebuffer in an SDL window at the shape of a
// 4:3 monitor, the keys pressed there as BIOS key words, the speaker as a
// square tone. The one file of the program that calls SDL.
//
// SDL is loaded when the first window opens, not when the program starts:
// a run without a window (--fit, --headless, --help, --version) never maps
// SDL nor the X11, Wayland and sound libraries that SDL brings with it. Its
// calls are looked up by name into the table below, each with the type its
// header declares.
//
// It blocks on SDL's event queue whenever the program waits, so an idle
// program uses no CPU; the screen is shown each time the program waits for
// a key or polls the keyboard. Alt-Enter (full screen) and Ctrl-F5
// (screenshot) belong to the window and never reach the program.
//
// SDL's own signal handlers are left out: SIGHUP, SIGTERM and SIGINT are
// held by the run, and a thread that waits for them wakes the window's wait
// with a quit event, so that a signal ends the run as a closed window does.
#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "host/frontend/frontend.hpp"
#include "host/keys/keys.hpp"
#include "host/picture/picture.hpp"
#include "host/system/system.hpp"
#include "pc/adapter.hpp"

namespace {

// The shared library of Debian's libsdl2-2.0-0 (on Windows the DLL beside
// the program), and the calls of it used here.
#ifdef _WIN32
const char* const SDLLIBRARY = "SDL2.dll";
#else
const char* const SDLLIBRARY = "libSDL2-2.0.so.0";
#endif
// clang-format off
#define SDLCALLS(X) \
  X(CloseAudioDevice) X(CreateRenderer) X(CreateTexture) X(CreateWindow) X(DestroyRenderer) \
  X(DestroyTexture) X(DestroyWindow) X(GetAudioDriver) X(GetDisplayUsableBounds) X(GetError) \
  X(GetNumAudioDrivers) X(GetNumVideoDrivers) \
  X(GetQueuedAudioSize) X(GetRendererOutputSize) X(GetTicks64) X(GetVideoDriver) X(GetWindowFlags) \
  X(Init) X(InitSubSystem) X(LockTexture) X(OpenAudioDevice) X(PauseAudioDevice) X(PollEvent) \
  X(PushEvent) X(QueueAudio) X(Quit) X(RenderClear) X(RenderCopy) X(RenderPresent) X(SetHint) \
  X(SetRenderDrawColor) X(SetTextureScaleMode) X(SetWindowFullscreen) X(SetWindowMinimumSize) \
  X(StopTextInput) X(UnlockTexture) X(WaitEvent) X(WaitEventTimeout) X(WasInit)
// clang-format on
struct sdlcalls {
#define SDLFIELD(name) decltype(&SDL_##name) name = nullptr;
  SDLCALLS(SDLFIELD)
#undef SDLFIELD
};
sdlcalls sdl;

// Loads SDL once; false with the reason when it or one of its calls is missing.
bool loadsdl(std::string& error) {
  static bool loaded = false;
  if (loaded) return true;
  sdlcalls found;
  loaded = loadcalls(
      SDLLIBRARY,
      [&found](void* lib) -> const char* {
#define SDLLOOKUP(name) LOOKUPCALL(lib, found, "SDL_", name)
        SDLCALLS(SDLLOOKUP)
#undef SDLLOOKUP
        return nullptr;
      },
      error);
  if (loaded) sdl = found;
  return loaded;
}

std::string audibledrivers();  // the audio drivers worth trying (below)

constexpr uint32_t AUDIO_RATE = 48000;
constexpr int16_t TONE_LEVEL = 6000;      // a quarter of full scale or so
constexpr uint32_t AUDIO_IDLE_MS = 3000;  // the device closes after this long without a tone

// The screen the adapter draws, before initgraph has sized the framebuffer.
int adapterwidth() { return detectedadapter == adapterkind::herc ? 720 : 640; }

struct windowfrontend : frontend {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texturewidth = 0, textureheight = 0;
  keyentry keys;

  // Speaker: the tone sounding now, and where its square wave stands.
  SDL_AudioDeviceID audio = 0;
  bool audiofailed = false;
  uint16_t frequency = 0;
  uint32_t phase = 0;  // where in the period: 0..AUDIO_RATE-1, high in the first half
  uint64_t lasttone = 0;

  ~windowfrontend() override {
    if (audio != 0) sdl.CloseAudioDevice(audio);
    if (texture != nullptr) sdl.DestroyTexture(texture);
    if (renderer != nullptr) sdl.DestroyRenderer(renderer);
    if (window != nullptr) sdl.DestroyWindow(window);
  }

  // Copies the framebuffer into the texture in the colours it shows as.
  void upload() {
    if (screen.width <= 0 || screen.height <= 0) return;
    if (texture == nullptr || texturewidth != screen.width || textureheight != screen.height) {
      if (texture != nullptr) sdl.DestroyTexture(texture);
      texture = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screen.width,
                                  screen.height);
      if (texture == nullptr) return;
      sdl.SetTextureScaleMode(texture, SDL_ScaleModeNearest);
      texturewidth = screen.width;
      textureheight = screen.height;
    }
    uint32_t shown[16];
    for (int i = 0; i < 16; ++i) shown[i] = 0xFF000000u | displaycolour(static_cast<uint8_t>(i), false);
    void* raw;
    int pitch;
    if (sdl.LockTexture(texture, nullptr, &raw, &pitch) != 0) return;
    for (int y = 0; y < screen.height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(raw) + static_cast<size_t>(y) * pitch);
      const uint8_t* src = &screen.pixels[static_cast<size_t>(y) * screen.width];
      for (int x = 0; x < screen.width; ++x) row[x] = shown[src[x] & 15];
    }
    sdl.UnlockTexture(texture);
  }

  // Draws the texture into the largest 4:3 rectangle of the window, centred,
  // black bars around it.
  void render() {
    int ow = 0, oh = 0;
    sdl.GetRendererOutputSize(renderer, &ow, &oh);
    sdl.SetRenderDrawColor(renderer, 0, 0, 0, 255);
    sdl.RenderClear(renderer);
    if (texture != nullptr && ow > 0 && oh > 0) {
      SDL_Rect dst;
      if (static_cast<int64_t>(ow) * 3 > static_cast<int64_t>(oh) * 4) {
        dst.h = oh;
        dst.w = oh * 4 / 3;
      } else {
        dst.w = ow;
        dst.h = ow * 3 / 4;
      }
      dst.x = (ow - dst.w) / 2;
      dst.y = (oh - dst.h) / 2;
      sdl.RenderCopy(renderer, texture, nullptr, &dst);
    }
    sdl.RenderPresent(renderer);
  }

  void show() {
    upload();
    render();
  }

  // trendal-0001.png upward: the first number whose file is not there yet,
  // taken by an exclusive create, so that two runs never take one name.
  void screenshot() {
    if (screen.width <= 0) return;
    auto name = [](int n) {
      char text[32];
      std::snprintf(text, sizeof text, "trendal-%04d.png", n);
      return std::string(text);
    };
    int last = 0;
    std::string file;
    if (!takefreename(
            name, [](const std::string& f) { return writescreenshot(f, true); }, last, file, 99999) &&
        errno != EEXIST)
      std::fprintf(stderr, "trendal: cannot write the screenshot %s: %s\n", file.c_str(), std::strerror(errno));
  }

  void togglefullscreen() {
    bool full = (sdl.GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    sdl.SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  void keydown(const SDL_KeyboardEvent& k) {
    const uint16_t mod = k.keysym.mod;
    const int modifiers = ((mod & KMOD_SHIFT) != 0 ? modshift : 0) | ((mod & KMOD_CTRL) != 0 ? modctrl : 0) |
                          ((mod & KMOD_ALT) != 0 ? modalt : 0);
    uint16_t word = 0;
    switch (
        keys.press(k.keysym.scancode, modifiers, (mod & KMOD_NUM) != 0, (mod & KMOD_CAPS) != 0, k.repeat != 0, word)) {
      case keyaction::queue: queuekey(word); break;
      case keyaction::fullscreen: togglefullscreen(); break;
      case keyaction::screenshot: screenshot(); break;
      case keyaction::none: break;
    }
  }

  void keyup(const SDL_KeyboardEvent& k) {
    const uint16_t code = keys.release(k.keysym.scancode);
    if (code != 0) queuekey(code);
  }

  // False when the window was closed.
  bool handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: return false;
      case SDL_KEYDOWN: keydown(e.key); break;
      case SDL_KEYUP: keyup(e.key); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) render();
        break;
      default: break;
    }
    return true;
  }

  // Closes an audio device that has been silent for a while, so that an idle
  // window has no audio thread running.
  void idleaudio() {
    if (audio != 0 && frequency == 0 && sdl.GetQueuedAudioSize(audio) == 0 &&
        sdl.GetTicks64() - lasttone >= AUDIO_IDLE_MS) {
      sdl.CloseAudioDevice(audio);
      audio = 0;
    }
  }

  bool waitkey() override {
    show();
    SDL_Event e;
    while (!keyswaiting()) {
      if (audio != 0) {
        // One timed wait so that the device can be closed when the beeps stop.
        if (sdl.WaitEventTimeout(&e, static_cast<int>(AUDIO_IDLE_MS))) {
          if (!handle(e)) return false;
        }
        idleaudio();
        continue;
      }
      if (!sdl.WaitEvent(&e)) return false;
      if (!handle(e)) return false;
    }
    return true;
  }

  void pollkeys() override {
    SDL_Event e;
    while (sdl.PollEvent(&e))
      if (!handle(e)) throw runended{0};
    show();
  }

  bool openaudio() {
    if (audio != 0) return true;
    if (audiofailed) return false;
    // A driver the user names in SDL_AUDIODRIVER is taken as it is; else
    // only those with a sound device to speak to, and none at all (the
    // speaker silent) when there is none.
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) {
      const std::string drivers = audibledrivers();
      if (drivers.empty()) {
        audiofailed = true;
        return false;
      }
      sdl.SetHint(SDL_HINT_AUDIODRIVER, drivers.c_str());
    }
    if (sdl.WasInit(SDL_INIT_AUDIO) == 0 && sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) {
      audiofailed = true;
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(AUDIO_RATE);
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioSpec have{};
    audio = sdl.OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio == 0) {
      audiofailed = true;  // no sound device: the speaker stays silent
      return false;
    }
    sdl.PauseAudioDevice(audio, 0);
    return true;
  }

  void tone(uint16_t hz) override {
    frequency = hz;
    if (hz != 0) openaudio();
    lasttone = sdl.GetTicks64();
  }

  // The tone is queued for exactly the time of the delay, so that a 10 ms
  // beep lasts 10 ms whatever the audio buffering; meanwhile keys come in as
  // the keyboard interrupt would take them.
  void pause(uint16_t ms) override {
    if (frequency != 0 && audio != 0) {
      size_t n = static_cast<size_t>(AUDIO_RATE) * ms / 1000;
      std::vector<int16_t> samples(n);
      for (auto& s : samples) {
        s = phase < AUDIO_RATE / 2 ? TONE_LEVEL : static_cast<int16_t>(-TONE_LEVEL);
        phase = (phase + frequency) % AUDIO_RATE;
      }
      sdl.QueueAudio(audio, samples.data(), static_cast<uint32_t>(samples.size() * sizeof(int16_t)));
    }
    uint64_t end = sdl.GetTicks64() + ms;
    SDL_Event e;
    for (uint64_t now = sdl.GetTicks64(); now < end; now = sdl.GetTicks64()) {
      if (sdl.WaitEventTimeout(&e, static_cast<int>(end - now)) && !handle(e)) throw runended{0};
    }
    lasttone = sdl.GetTicks64();
  }
};

windowfrontend* current = nullptr;
// The signal thread's wake and closewindow take turns, so that no event is
// pushed into an SDL that is quitting.
std::mutex waking;

void wakewindow() {
  std::lock_guard<std::mutex> turn(waking);
  if (current == nullptr) return;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  sdl.PushEvent(&quit);
}

// Whether the folder holds an entry whose name starts with prefix and ends
// with suffix.
bool holds(const std::string& folder, const char* prefix, const char* suffix) {
  std::error_code failed;
  for (const auto& e : std::filesystem::directory_iterator(folder, failed)) {
    const std::string name = e.path().filename().string();
    const size_t p = std::strlen(prefix), q = std::strlen(suffix);
    if (name.size() >= p + q && name.compare(0, p, prefix) == 0 && name.compare(name.size() - q, q, suffix) == 0)
      return true;
  }
  return false;
}

// The audio drivers that have a sound device to speak to. Tried without one,
// ALSA's library prints a page of errors on standard error, and JACK's
// client its failed connection: the beep is silent then, and says nothing.
// The sound servers are there when their socket is; ALSA when a playback
// device is (/dev/snd/pcmC*D*p); OSS when /dev/dsp is. Windows' own
// drivers (WASAPI, DirectSound, winmm) say nothing either way.
std::string audibledrivers() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string run = runtime != nullptr ? runtime : "";
  std::error_code failed;
  auto there = [&failed](const std::string& path) { return !path.empty() && std::filesystem::exists(path, failed); };
  std::string list;
  for (int i = 0; i < sdl.GetNumAudioDrivers(); ++i) {
    const std::string name = sdl.GetAudioDriver(i);
    bool audible = false;
    if (name == "pulseaudio") {
      audible = std::getenv("PULSE_SERVER") != nullptr || (!run.empty() && there(run + "/pulse/native"));
    } else if (name == "pipewire") {
      audible = !run.empty() && there(run + "/pipewire-0");
    } else if (name == "alsa") {
      audible = holds("/dev/snd", "pcmC", "p");
    } else if (name == "dsp") {
      audible = there("/dev/dsp");
    } else if (name == "wasapi" || name == "directsound" || name == "winmm") {
      audible = true;
    }
    if (audible) list += (list.empty() ? "" : ",") + name;
  }
  return list;
}

// The video drivers worth trying: SDL would otherwise fall back to an
// invisible offscreen window when there is no display, and Wayland without
// a runtime folder only prints complaints.
std::string visibledrivers() {
  std::string list;
  bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("XDG_RUNTIME_DIR") != nullptr;
  for (int i = 0; i < sdl.GetNumVideoDrivers(); ++i) {
    std::string name = sdl.GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev" || (name == "wayland" && !wayland)) continue;
    list += (list.empty() ? "" : ",") + name;
  }
  return list;
}

}  // namespace

frontend* openwindow(std::string& error) {
  if (!loadsdl(error)) {
    error = "SDL cannot be loaded (" + error + ")";
    return nullptr;
  }
  sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A driver the user names in SDL_VIDEODRIVER is taken as it is.
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) sdl.SetHint(SDL_HINT_VIDEODRIVER, visibledrivers().c_str());
  if (sdl.Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display found (") + sdl.GetError() + ")";
    sdl.Quit();
    return nullptr;
  }
  // The window opens at a whole multiple of the 4:3 picture that fits the desktop.
  const int w = adapterwidth(), h = w * 3 / 4;
  SDL_Rect usable;
  const int factor = sdl.GetDisplayUsableBounds(0, &usable) == 0 ? openingmultiple(w, h, usable.w, usable.h) : 1;
  auto* f = new windowfrontend;
  f->window = sdl.CreateWindow("TRENDAL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w * factor, h * factor,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (f->window != nullptr) f->renderer = sdl.CreateRenderer(f->window, -1, 0);
  if (f->renderer == nullptr) {
    error = sdl.GetError();
    delete f;
    sdl.Quit();
    return nullptr;
  }
  sdl.SetWindowMinimumSize(f->window, w / 2, h / 2);
  // Keys are read as physical keys; no text input, no input method.
  sdl.StopTextInput();
  f->render();
  {
    std::lock_guard<std::mutex> turn(waking);
    current = f;
  }
  if (!wakeonendsignal(wakewindow))
    std::fprintf(stderr, "trendal: no thread waits for signals: a signal ends the run only once the window closes\n");
  return f;
}

void closewindow() {
  {
    std::lock_guard<std::mutex> turn(waking);
    delete current;
    current = nullptr;
  }
  sdl.Quit();
}
